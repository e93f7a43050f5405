#pragma once
// The grid side of selectable plane cuts: the index box a surface stands
// for, the hand-over of a box to the grid's cut with the sizing of the
// caller's lists afterwards, and the range of plane values over a box.

#include "core/geometry.h"
#include "core/polygonlist.h"

#include <QPair>
#include <QVector>

#include <memory>

class IGrid;

// Hands a grid back to its manager when the holder goes.
struct SGridDisposer
{
    void operator()(IGrid *grid) const;
};
using HeldGrid = std::unique_ptr<IGrid, SGridDisposer>;

// The caller's lists of one cut, in the order ISelectable::CutWithPlane takes them.
struct SPlaneCutLists
{
    QVector<DVector3D> &points;
    QVector<IVector3D> &nodesA;
    QVector<IVector3D> &nodesB;
    QVector<double> &weights;
    QVector<IVector3D> &triangles;
    CPolygonList &polylines;
    QVector<qint64> &nodePoints;
};

// An inclusive box of node indices.
struct SIndexBox
{
    IVector3D first;
    IVector3D last;
};

// The layer at position along direction (0 I, 1 J, 2 K) spanning start to
// end in the two other directions.
SIndexBox SurfaceIndexBox(int direction, qint64 position, const IVector3D &start, const IVector3D &end);

// Cuts box of grid with the plane into the lists, reusing their memory, and
// trims them to what the grid reports: the four per-point lists to the point
// count, the node points to the node count; triangles and polylines stay as
// the grid leaves them. An unstructured grid takes zero corners and the
// item's grid as the source of its points.
void CutGridBox(IGrid &grid, const DVector4D &plane, const SPlaneCutLists &lists, const SIndexBox &box,
                IGrid *source);

// The surface form of the selectables' plane cut and range: the box of the
// item's grid at time; without a grid nothing is cut and the range is
// (1.0, 0.0).
void CutSurfaceWithPlane(qint64 simulationId, qint64 itemId, double time, const SIndexBox &box,
                         const DVector4D &plane, const SPlaneCutLists &lists);
QPair<double, double> SurfaceRangeAlongNormal(qint64 simulationId, qint64 itemId, double time, const SIndexBox &box,
                                              const DVector3D &normal);
