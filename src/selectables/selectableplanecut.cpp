// The generic plane cut of a selectable: the whole grid of its item.

#include "selectables/selectable.h"

#include "core/item.h"
#include "core/services/memorymanager.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "grid/unstructuredgrid.h"
#include "selectables/planeintersectorgrid.h"

namespace
{
// The lower end lies above the upper one, which marks a range holding no value.
const QPair<double, double> kPlaneCutEmptyRange(1.0, 0.0);

// The grid kind of the selectable's item (0 when there is none) and, for
// kinds 1 and 2, the item's grid at time.
qint64 ItemGrid(const CSelectable &selectable, double time, HeldGrid &grid)
{
    // For a selectable that is not a main one no grid is fetched, so it has neither a cut nor a
    // range.
    if (!selectable.IsMainSelectable())
        return 0;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(selectable.GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(selectable.GetItemId(), -1) : nullptr;
    const qint64 gridType = item ? item->GetGridType() : 0;
    if (gridType == 0)
        return 0;
    grid.reset(CGridManager::Instance()->GetItemGrid(selectable.GetSimulationId(), selectable.GetItemId(), time));
    // A result other than 0 promises a held grid, so the callers dereference it after testing the
    // kind alone.
    return grid ? gridType : 0;
}
} // namespace

// The grid kind selects the cut; with kind 0, or one that is neither 1 nor 2, the output lists are
// not touched.
void CSelectable::CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points,
                               QVector<IVector3D> &nodesA, QVector<IVector3D> &nodesB, QVector<double> &weights,
                               QVector<IVector3D> &triangles, CPolygonList &polylines,
                               QVector<qint64> &nodePoints) const
{
    HeldGrid grid;
    const qint64 gridType = ItemGrid(*this, time, grid);
    const SPlaneCutLists lists{points, nodesA, nodesB, weights, triangles, polylines, nodePoints};
    if (gridType == 1) {
        // The box runs from the grid's first to its last index, so the whole structured grid is
        // cut.
        CutGridBox(*grid, plane, lists, SIndexBox{grid->GetFirstIndex(), grid->GetLastIndex()}, nullptr);
    } else if (gridType == 2) {
        // The cut runs on the base grid and gets the item's grid as its last argument. A base of
        // another class leaves the lists as they were.
        if (auto *base = dynamic_cast<CUnstructuredGrid *>(grid->GetBaseGrid()))
            CutGridBox(*base, plane, lists, SIndexBox{IVector3D(), IVector3D()}, grid.get());
    }
}

QPair<double, double> CSelectable::GetRangeAlongNormal(const DVector3D &normal, double time) const
{
    HeldGrid grid;
    const qint64 gridType = ItemGrid(*this, time, grid);
    // The kind is tested first, since with kind 0 the grid may be null.
    if (gridType == 2 && grid->GetDimensions() == IVector3D(1, 1, 1)) {
        // An unstructured grid that is not in memory reads (1, 1, 1).
        CMemoryManager *memory = CMemoryManager::Instance();
        if (IMemoryItem *stored = memory->GetItem(grid->GetMemoryItemId(), false))
            memory->LoadItem(stored);
        // The dimensions are asked again after the load; if they still read (1, 1, 1) there are no
        // points to project, and the empty range is returned.
        if (grid->GetDimensions() == IVector3D(1, 1, 1))
            return kPlaneCutEmptyRange;
    } else if (gridType != 1 && gridType != 2) {
        return kPlaneCutEmptyRange;
    }
    // The projected range arrives as a point whose x and y become the first and second of the
    // pair.
    const QPointF range = grid->GetProjectedRange(normal, grid->GetFirstIndex(), grid->GetLastIndex());
    return {range.x(), range.y()};
}
