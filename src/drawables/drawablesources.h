#pragma once
// What drawables shown for other selectables learn from their owners, which
// live in a higher layer: the plane cut of a section and the subject items
// of an ISO surface.

#include "core/geometry.h"
#include "core/polygonlist.h"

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

    // The cut itself, one list per subject (the subject's index in
    // GetSubjectSelectableIds): the cut points, the two grid nodes of the
    // edge each lies on ((i, j, k), or the linear node index first on other
    // grids) and its weight t (q = t q(A) + (1 - t) q(B)), the triangles and
    // closed outline polylines over the points, and the points vector arrows
    // stand on. A cut that has cut nothing holds none.
    virtual const QVector<QVector<DVector3D>> &GetPoints() const { return NoLists<DVector3D>(); }
    virtual const QVector<QVector<IVector3D>> &GetNodesA() const { return NoLists<IVector3D>(); }
    virtual const QVector<QVector<IVector3D>> &GetNodesB() const { return NoLists<IVector3D>(); }
    virtual const QVector<QVector<double>> &GetWeights() const { return NoLists<double>(); }
    virtual const QVector<QVector<IVector3D>> &GetTriangles() const { return NoLists<IVector3D>(); }
    virtual const QVector<CPolygonList> &GetPolylines() const
    {
        static const QVector<CPolygonList> none;
        return none;
    }
    virtual const QVector<QVector<qint64>> &GetNodePoints() const { return NoLists<qint64>(); }
    // Subjects not cut yet, and cutting them.
    virtual qint64 CountPendingItems() const { return 0; }
    virtual void IntersectPendingItems() {}

private:
    template <typename T>
    static const QVector<QVector<T>> &NoLists()
    {
        static const QVector<QVector<T>> none;
        return none;
    }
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
    // The drawable's display state was read back with this ISO variable and
    // value; the owner cuts on what it was read with from then on.
    virtual void IsoStateRestored(qint64 variableId, double value)
    {
        Q_UNUSED(variableId)
        Q_UNUSED(value)
    }
};
