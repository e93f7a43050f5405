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

// One subject's extraction: three vertices per triangle and, per vertex,
// the two grid nodes of its edge and the weight of the first. Null lists
// read as empty.
struct SDrawableSubjectLists
{
    const QVector<DVector3D> *positions = nullptr;
    const QVector<IVector3D> *firstNodes = nullptr;
    const QVector<IVector3D> *secondNodes = nullptr;
    const QVector<double> *weights = nullptr;
};

// The grid items an ISO surface is extracted from, and their extraction.
class IDrawableSubjects
{
public:
    virtual ~IDrawableSubjects() = default;
    // One item id per subject, in subject order; -1 for a subject without one.
    virtual QVector<qint64> GetSubjectItemIds() const = 0;
    // The lists of subject s; they stay as they are until the next extraction.
    virtual SDrawableSubjectLists GetSubjectLists(int s) const = 0;
    // Subjects whose extraction is out of date, and their extraction.
    virtual qint64 CountPendingSubjects() const = 0;
    virtual void ComputePendingSubjects() = 0;
};
