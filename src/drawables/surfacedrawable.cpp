// The constant-index surface: its index space in the block and the setters
// that move it.

#include "drawables/surfacedrawable.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solution.h"

#include <cfloat>

// The normal must be 0, 1 or 2; u and v are the next two axes in cyclic order. Normal 0 gives u =
// y and v = z, normal 1 gives u = z and v = x. Position and box are stored unchecked.
CSurfaceDrawable::CSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, qint32 normal,
                                   const IVector3D &position, const IVector3D &first, const IVector3D &last)
    : CSurface(simulationId, viewerId, itemId), m_normal(normal), m_position(position), m_first(first),
      m_last(last)
{
    AllowValueDisplayTypes();
}

// Replaces item, plane and box together and keeps the normal. The single invalidation follows the
// last assignment.
void CSurfaceDrawable::SetIndexSpace(qint64 itemId, const IVector3D &position, const IVector3D &first,
                                     const IVector3D &last)
{
    SetItemId(itemId);
    m_position = position;
    m_first = first;
    m_last = last;
    InvalidateAll();
}

QPair<qint32, qint32> CSurfaceDrawable::GetGridSize() const
{
    return qMakePair(qint32(GetUCount()), qint32(GetVCount()));
}

// Both ends of the box count: a start of 3 and an end of 7 give 5 points.
qint64 CSurfaceDrawable::GetUCount() const
{
    const int du = UDirection();
    return IndexComponent(m_last, du) - IndexComponent(m_first, du) + 1;
}

qint64 CSurfaceDrawable::GetVCount() const
{
    const int dv = VDirection();
    return IndexComponent(m_last, dv) - IndexComponent(m_first, dv) + 1;
}

qint64 CSurfaceDrawable::GetNormalCount() const
{
    return IndexComponent(m_last, m_normal) - IndexComponent(m_first, m_normal) + 1;
}

// Starts from the plane position, so the normal component is the constant index, then overwrites
// the other two; u and v count from 1. With normal 2, position z = 4 and start (3, 2, 1), the
// point u = 1, v = 5 is (3, 6, 4).
IVector3D CSurfaceDrawable::GetIJK(qint64 u, qint64 v) const
{
    IVector3D ijk = m_position;
    const int du = UDirection();
    const int dv = VDirection();
    IndexComponent(ijk, du) = IndexComponent(m_first, du) + u - 1;
    IndexComponent(ijk, dv) = IndexComponent(m_first, dv) + v - 1;
    return ijk;
}

qint64 CSurfaceDrawable::FillIJK(qint64 ijk[3], qint64 u, qint64 v) const
{
    const IVector3D p = GetIJK(u, v);
    ijk[0] = p.x;
    ijk[1] = p.y;
    ijk[2] = p.z;
    return IndexComponent(m_position, m_normal);
}

bool CSurfaceDrawable::GetPointInto(DVector3D &point, qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance)
{
    if (!grid) {
        point = DVector3D();
        ok = false;
        return false;
    }
    const IVector3D ijk = GetIJK(u, v);
    // While the cell grid is in use its own points are read; otherwise a cell display takes the
    // centre from the grid passed. The tolerance matters only for the centre.
    if (IsDisplayOnNodes() || m_usesCellGrid)
        grid->GetPoint(ijk, point);
    else
        grid->GetCellCentre(ijk, point, tolerance);
    // The point is written before this test, so callers must go by ok and not by the coordinates.
    ok = grid->Contains(ijk.x, ijk.y, ijk.z);
    return ok;
}

DVector3D CSurfaceDrawable::GetPoint(qint64 u, qint64 v, bool &ok, IGrid *grid, double tolerance)
{
    DVector3D point;
    GetPointInto(point, u, v, ok, grid, tolerance);
    return point;
}

double CSurfaceDrawable::GetValue(qint64 u, qint64 v, IStructredSolution *solution)
{
    if (solution)
        return solution->GetValueAt(GetIJK(u, v));
    return GetEffectiveColormapRange().second;
}

DVector3D CSurfaceDrawable::GetVector(qint64 u, qint64 v, IStructredSolution *solution)
{
    if (solution)
        return solution->GetVectorAt(GetIJK(u, v));
    return DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
}

STransform CSurfaceDrawable::GetItemTransform() const
{
    return CGridManager::Instance()->GetItemTransform(GetSimulationId(), GetItemId(), GetTimeCode());
}

// Without the simulation or the item the result is a default triple, which SetDimension then takes
// as its upper limit.
IVector3D CSurfaceDrawable::ItemDimensions() const
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    return item ? item->GetDimensions() : IVector3D();
}

// A new normal turns u and v to other axes, while plane position and box are kept for all three
// directions.
void CSurfaceDrawable::SetNormalDirection(qint32 normal)
{
    if (normal == m_normal)
        return;
    m_normal = normal;
    InvalidateAll();
}

void CSurfaceDrawable::SetPlaneIndexComponent(int direction, qint64 index)
{
    if (direction < 0 || direction > 2 || IndexComponent(m_position, direction) == index)
        return;
    // Stored for any direction, so the index is there when the normal changes later. Off the
    // normal nothing is invalidated, as GetIJK overwrites those components.
    IndexComponent(m_position, direction) = index;
    if (direction == m_normal)
        InvalidateAll();
}

void CSurfaceDrawable::SetPlaneIndex(const IVector3D &position)
{
    for (int d = 0; d < 3; ++d)
        SetPlaneIndexComponent(d, IndexComponent(position, d));
}

// An index outside the range is dropped silently and the old start stays.
void CSurfaceDrawable::SetIndex(int direction, qint64 index)
{
    if (direction < 0 || direction > 2 || IndexComponent(m_first, direction) == index || index < 1
        || index > IndexComponent(m_last, direction))
        return;
    IndexComponent(m_first, direction) = index;
    if (direction != m_normal)
        InvalidateAll();
}

// Each start is checked against the current end. To move a box from 1..5 to 6..10, call
// SetDimensions first, or the start of 6 is refused; moving back down, set the start first.
void CSurfaceDrawable::SetIndices(const IVector3D &first)
{
    for (int d = 0; d < 3; ++d)
        SetIndex(d, IndexComponent(first, d));
}

void CSurfaceDrawable::SetDimension(int direction, qint64 index)
{
    // The item's size is looked up last, only for an index that passed the cheaper tests.
    if (direction < 0 || direction > 2 || IndexComponent(m_last, direction) == index
        || index < IndexComponent(m_first, direction) || index > IndexComponent(ItemDimensions(), direction))
        return;
    IndexComponent(m_last, direction) = index;
    if (direction != m_normal)
        InvalidateAll();
}

void CSurfaceDrawable::SetDimensions(const IVector3D &last)
{
    for (int d = 0; d < 3; ++d)
        SetDimension(d, IndexComponent(last, d));
}
