#pragma once
// What drawables shown for other selectables learn from their owners, which
// live in a higher layer: the plane cut of a section and the subject items
// of an ISO surface.

#include "core/geometry.h"

#include <QVector>

// The plane cut a section drawable shows.
class IDrawablePlaneCut
{
public:
    virtual ~IDrawablePlaneCut() = default;
    // The selectables the plane cuts, by selectable id.
    virtual QVector<qint64> GetSubjectSelectableIds() const = 0;
    // The plane's normal, any length.
    virtual DVector3D GetPlaneNormal() const = 0;
};

// The grid items an ISO surface is extracted from.
class IDrawableSubjects
{
public:
    virtual ~IDrawableSubjects() = default;
    virtual QVector<qint64> GetSubjectItemIds() const = 0;
};
