/*
 * Applies plane cuts and range queries to part of an item's grid, given as a box of indices; for a
 * surface, SurfaceIndexBox makes that box one layer thick. Each query fetches the grid for its
 * item and time and holds it while it is used. Without a grid, the cut leaves the caller's lists
 * untouched and the range comes back as (1.0, 0.0), which counts as empty.
 */
#include "selectables/planeintersectorgrid.h"

#include "grid/gridmanager.h"
#include "grid/igrid.h"

namespace
{
// Empty (count 0) or exactly count long; shrinking keeps the capacity.
template <typename T>
void TrimTo(QVector<T> &list, qint64 count)
{
    list.resize(count > 0 ? int(count) : 0);
}
} // namespace

void SGridDisposer::operator()(IGrid *grid) const
{
    if (grid)
        grid->Dispose();
}

SIndexBox SurfaceIndexBox(int direction, qint64 position, const IVector3D &start, const IVector3D &end)
{
    SIndexBox box{start, end};
    // Direction 1 at position 5 turns the box (1, 1, 1) to (9, 9, 9) into (1, 5, 1) to (9, 5, 9).
    // Any direction other than 0 and 1 fixes z.
    switch (direction) {
    case 0:
        box.first.x = box.last.x = position;
        break;
    case 1:
        box.first.y = box.last.y = position;
        break;
    default:
        box.first.z = box.last.z = position;
        break;
    }
    return box;
}

void CutGridBox(IGrid &grid, const DVector4D &plane, const SPlaneCutLists &lists, const SIndexBox &box,
                IGrid *source)
{
    // The capacity is the current length of the point list, not its reserved memory. It also
    // stands for nodesA, nodesB and weights, so those must be at least as long on entry.
    qint64 capacity = lists.points.size();
    qint64 count = 0;
    qint64 nodeCapacity = lists.nodePoints.size();
    qint64 nodeCount = 0;
    DVector3D *pointStorage = capacity > 0 ? lists.points.data() : nullptr;
    IVector3D *firstStorage = capacity > 0 ? lists.nodesA.data() : nullptr;
    IVector3D *secondStorage = capacity > 0 ? lists.nodesB.data() : nullptr;
    double *weightStorage = capacity > 0 ? lists.weights.data() : nullptr;
    qint64 *nodeStorage = nodeCapacity > 0 ? lists.nodePoints.data() : nullptr;
    const double coefficients[4] = {plane.a, plane.b, plane.c, plane.d};
    grid.IntersectPlane(coefficients, &lists.points, &lists.nodesA, &lists.nodesB, &lists.weights, &lists.triangles,
                        &lists.polylines, &lists.nodePoints, box.first, box.first, box.last, &capacity, &count,
                        &nodeCapacity, &nodeCount, &pointStorage, &firstStorage, &secondStorage, &weightStorage,
                        &nodeStorage, source);
    // The lists may be longer than the number of entries the grid reports, so they are cut to the
    // counts; afterwards the four point lists share one length. Triangles and polylines have no
    // count and stay as the grid left them.
    TrimTo(lists.points, count);
    TrimTo(lists.nodesA, count);
    TrimTo(lists.nodesB, count);
    TrimTo(lists.weights, count);
    TrimTo(lists.nodePoints, nodeCount);
}

void CutSurfaceWithPlane(qint64 simulationId, qint64 itemId, double time, const SIndexBox &box,
                         const DVector4D &plane, const SPlaneCutLists &lists)
{
    HeldGrid grid(CGridManager::Instance()->GetItemGrid(simulationId, itemId, time));
    if (grid)
        CutGridBox(*grid, plane, lists, box, nullptr);
}

QPair<double, double> SurfaceRangeAlongNormal(qint64 simulationId, qint64 itemId, double time, const SIndexBox &box,
                                              const DVector3D &normal)
{
    HeldGrid grid(CGridManager::Instance()->GetItemGrid(simulationId, itemId, time));
    if (!grid)
        return {1.0, 0.0};
    // The point only carries the two ends of the range in x and y; it is not a position.
    const QPointF range = grid->GetProjectedRange(normal, box.first, box.last);
    return {range.x(), range.y()};
}
