// The extremes of a variable over a selectable: the generic walk over the
// children and the nodes of the item's grid, and the walk over a surface's
// own index layer.

#include "selectables/selectable.h"
#include "selectables/surfaceselectable.h"

#include "core/item.h"
#include "core/simulation.h"
#include "drawables/surfacedrawable.h"
#include "frame/simulationmanager.h"
#include "grid/igrid.h"
#include "selectables/nodalfetch.h"
#include "solution/solution.h"
#include "solution/variables/variable.h"

namespace
{
// The time the grids and fields are read at, asked of the simulation manager for the selectable's
// own viewer and simulation.
double ViewerTime(const ISelectable &selectable)
{
    return CSimulationManager::Instance()->GetSimulationTime(selectable.GetViewerId(),
                                                             selectable.GetSimulationId(), false);
}

// Every node of a structured grid, i outermost, all bounds inclusive.
void StructuredExtremes(IGrid &grid, IGrid &positions, const SNodalField &field, const SNodalField &blanking,
                        qint64 selectableId, SExtremeInfo &result)
{
    // The caller only tests the field as a whole, so the structured part is tested before it is
    // dereferenced.
    if (!field.structured)
        return;
    // With first (0, 0, 0) and last (2, 1, 0) the loops visit 3 * 2 * 1 = 6 nodes; a last index
    // below the first on one axis visits none.
    const IVector3D first = grid.GetFirstIndex();
    const IVector3D last = grid.GetLastIndex();
    for (qint64 i = first.x; i <= last.x; ++i)
        for (qint64 j = first.y; j <= last.y; ++j)
            for (qint64 k = first.z; k <= last.z; ++k) {
                const IVector3D node(i, j, k);
                if (!blanking.Passes(node))
                    continue;
                // Value and position share one index but may come from different grids: for
                // cell-centred variables positions can be the grid of centres.
                result.OfferAtNode(field.structured->GetValueAt(i, j, k), positions.GetPoint(i, j, k), node,
                                   selectableId);
            }
}

// Nodes are numbered from 0, and one number addresses the blanking value, the field value and the
// point, so the three must run in the same order.
void UnstructuredExtremes(IGrid &grid, const SNodalField &field, const SNodalField &blanking, qint64 selectableId,
                          SExtremeInfo &result)
{
    const qint64 count = grid.GetPointCount();
    for (qint64 n = 0; n < count; ++n) {
        // Only a blanking value of exactly 1.0 keeps a node; other values, NaN included, drop it.
        // Without a blanking solution no node is dropped.
        if (blanking.solution && !(blanking.solution->GetValue(n) == 1.0))
            continue;
        result.OfferAtNodeNumber(field.solution->GetValue(n), grid.GetPoint(n), n, selectableId);
    }
}
} // namespace

// Merges the extremes of the children, then offers the nodes of the item's own grid to the same
// result.
SExtremeInfo CSelectable::FindExtremes(qint64 variableId) const
{
    SExtremeInfo result(GetSelectableId());
    // The children come first, so each early return below still carries what they found.
    for (const ISelectable *child : GetChildren())
        result.Merge(child->FindExtremes(variableId), child->GetSelectableId());
    if (!CanCalculateScalarExtreme())
        return result;

    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    if (!item || item->GetGridType() == 0 || !IsKnownVariable(variableId))
        return result;

    // One fetch serves grid, field and blanking, so all three belong to the same simulation and
    // time.
    CNodalFetch fetch(GetSimulationId(), ViewerTime(*this));
    IGrid *grid = fetch.ItemGrid(GetItemId());
    const SNodalField field = fetch.Field(variableId, GetItemId());
    if (!grid || !field)
        return result;
    const int location = LocationOfVariable(variableId);
    const SNodalField blanking = fetch.Blanking(location, GetItemId());
    IGrid *positions = grid;
    // Cell-centred values are placed at the centres when that grid can be had, and at the points
    // of the item's grid otherwise.
    if (location == VariableLocation_CellCentre) {
        if (IGrid *centres = fetch.Grid(GetItemId(), 1))
            positions = centres;
    }

    // A grid type other than 1 and 2 adds nothing to the children's extremes.
    if (item->GetGridType() == 1)
        StructuredExtremes(*grid, *positions, field, blanking, GetSelectableId(), result);
    else if (item->GetGridType() == 2)
        UnstructuredExtremes(*grid, field, blanking, GetSelectableId(), result);
    return result;
}

// Holds the surface's direction at its position and walks the other two index directions. Children
// are not asked here.
SExtremeInfo CSurfaceSelectable::FindExtremes(qint64 variableId) const
{
    SExtremeInfo result(GetSelectableId());
    if (!IsKnownVariable(variableId))
        return result;

    CNodalFetch fetch(GetSimulationId(), ViewerTime(*this));
    IGrid *grid = fetch.ItemGrid(GetItemId());
    const SNodalField field = fetch.Field(variableId, GetItemId());
    if (!grid || !field.structured)
        return result;
    const SNodalField blanking = fetch.Blanking(LocationOfVariable(variableId), GetItemId());

    // The two free directions follow cyclically: a = 1 gives b = 2 and c = 0.
    const int a = GetDirection();
    const int b = (a + 1) % 3;
    const int c = (a + 2) % 3;
    const IVector3D start = GetRangeStart();
    const IVector3D end = GetRangeEnd();
    IVector3D node;
    // Set once, as the loops change only components b and c. The range's own component along a is
    // not read.
    IndexComponent(node, a) = GetPosition(a);
    // Both ends are inclusive: with a = 2, a start of (0, 0) and an end of (3, 2) in the free
    // directions, 4 * 3 = 12 nodes are visited.
    for (qint64 nb = IndexComponent(start, b); nb <= IndexComponent(end, b); ++nb) {
        IndexComponent(node, b) = nb;
        for (qint64 nc = IndexComponent(start, c); nc <= IndexComponent(end, c); ++nc) {
            IndexComponent(node, c) = nc;
            if (!blanking.Passes(node))
                continue;
            result.OfferAtNode(field.structured->GetValueAt(node), grid->GetPoint(node), node, GetSelectableId());
        }
    }
    return result;
}
