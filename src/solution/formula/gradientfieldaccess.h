#pragma once
// What a formula reader keeps per cached gradient field: the hold on the
// cache entry and the field's derivative arrays, read node by node by
// CFieldExprCore::GetGradient. The gradient cache creates and fills it.

#include <QtGlobal>

#include <memory>

class IGradientField;
struct SGradientFieldHandle;

// Gives a handle's use back to its cache and frees the handle; the cache
// installs its own release function when it creates the handle.
struct SGradientFieldHandleRelease
{
    void (*release)(SGradientFieldHandle *) = nullptr;
    void operator()(SGradientFieldHandle *handle) const
    {
        if (release)
            release(handle);
    }
};

using GradientFieldHandlePtr = std::unique_ptr<SGradientFieldHandle, SGradientFieldHandleRelease>;

struct SGradientFieldAccess
{
    GradientFieldHandlePtr handle;        // created on first acquisition
    const IGradientField *field = nullptr;
    qint64 nodeCount = 0;
    // Derivative of component c in direction d at 3c + d; null where the
    // field has fewer components.
    const double *derivatives[9] = {};
};
