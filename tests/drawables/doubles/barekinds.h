#pragma once
// The drawable kinds with their preparation and drawing left empty, so that
// a test reaches their shape setters and builders alone; each counts the
// times the whole drawable was invalidated and marks stages up to date on
// demand.

#include "drawables/drawable.h"

template <typename Kind>
class CBare : public Kind
{
public:
    CBare() : Kind(1, 2, 3) {}

    void InvalidateAll() override
    {
        ++m_invalidations;
        Kind::InvalidateAll();
    }
    void MarkGeometryUpToDate() { this->m_geometryUpToDate = true; }

    void Prepare() override {}
    void Draw(bool) override {}
    void ExtendProjectedBounds(DVector3D &, DVector3D &, const QMatrix4x4 &) const override {}
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}

    int m_invalidations = 0;
};
