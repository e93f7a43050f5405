/*
 * Builds the drawable of an index surface and forwards position, direction and range to it, so
 * that this state exists in one place and is read back from there. Both constructors store the
 * record values, create the drawable and register last. The position and range setters change the
 * drawable first and then have the selectable manager update the selectable. Face numbers are
 * direction times two, plus one for the far end, and are translated with the item's dimensions,
 * which are looked up anew for each use.
 */
#include "selectables/surfaceselectable.h"

#include "core/item.h"
#include "core/services/memoryitem.h"
#include "core/simulation.h"
#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"

#include <algorithm>

namespace
{
// The coordinate-line data filter.
const QVector<qint64> kAnalyzeFilters{0};
} // namespace

CSurfaceSelectable::CSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                       int faceNumber, bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    StoreRecordValues();
    IVector3D dimensions;
    FindItemDimensions(dimensions);
    // Face 3 gives direction 1 and, being odd, the last index there; even faces keep position 1.
    // The range spans the full dimensions.
    const int direction = faceNumber / 2;
    IVector3D position(1, 1, 1);
    if (faceNumber % 2 == 1)
        IndexComponent(position, direction) = IndexComponent(dimensions, direction);
    CreateDrawable(direction, position, IVector3D(1, 1, 1), dimensions);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

CSurfaceSelectable::CSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                       int direction, qint64 position, const IVector3D &rangeStart,
                                       const IVector3D &rangeEnd, bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    StoreRecordValues();
    IVector3D positions(1, 1, 1);
    IndexComponent(positions, direction) = position;
    CreateDrawable(direction, positions, rangeStart, rangeEnd);
    // Registration waits until the drawable exists, since the getters read from it without a null
    // check.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

CSurfaceSelectable::~CSurfaceSelectable()
{
    // The sweep list holds plain pointers, so a surface destroyed while sweeping must leave it or
    // the list would keep a dangling entry.
    SweepingSurfaces().removeAll(this);
}

void CSurfaceSelectable::StoreRecordValues()
{
    SetUnifyType(0);
    SetColumnCount(3);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetCanIntegrateForce(true);
    SetCanIntegrateScalar(true);
    SetBaseMask(1);
    SetBaseDataDockMask(1);
    SetSupportAnnotationColormap(true);
}

void CSurfaceSelectable::CreateDrawable(int direction, const IVector3D &position, const IVector3D &start,
                                        const IVector3D &end)
{
    m_drawable = new CSurfaceDrawable(GetSimulationId(), GetViewerId(), GetItemId(), direction, position, start, end);
    // The selectable disposes of it.
    AddOwnDrawable(m_drawable);
    SetAnalyzeDataFilterList(kAnalyzeFilters);
    // No face is fixed yet, so GetFaceNumber works from the position. A face number stored earlier
    // would be lost here, which is why StoreFaceNumber belongs after construction.
    m_faceNumber = -1;
}

bool CSurfaceSelectable::FindItemDimensions(IVector3D &dimensions) const
{
    // Cleared first, so a caller that ignores the result sees zeros and not old values.
    dimensions = IVector3D();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    if (!item)
        return false;
    dimensions = item->GetDimensions();
    return true;
}

void CSurfaceSelectable::SetDirection(int direction)
{
    // Unlike the position and range setters, this does not update the selectable; SetFaceNumber
    // gets the update from the SetPosition that follows.
    m_drawable->SetNormalDirection(direction);
}

int CSurfaceSelectable::GetDirection() const
{
    return m_drawable->GetNormalDirection();
}

void CSurfaceSelectable::SetPositions(const IVector3D &position)
{
    m_drawable->SetPlaneIndex(position);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetPosition(int direction, qint64 index)
{
    m_drawable->SetPlaneIndexComponent(direction, index);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CSurfaceSelectable::GetPosition(int direction) const
{
    return IndexComponent(m_drawable->GetPlaneIndex(), direction);
}

IVector3D CSurfaceSelectable::GetPositions() const
{
    return m_drawable->GetPlaneIndex();
}

void CSurfaceSelectable::SetRangeStart(int direction, qint64 index)
{
    // The direction is checked before it is used as a component index. An unchanged value returns
    // early and spares the update.
    if (direction < 0 || direction > 2 || IndexComponent(m_drawable->GetStart(), direction) == index)
        return;
    m_drawable->SetIndex(direction, index);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetRangeStarts(const IVector3D &start)
{
    if (start == m_drawable->GetStart())
        return;
    m_drawable->SetIndices(start);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

IVector3D CSurfaceSelectable::GetRangeStart() const
{
    return m_drawable->GetStart();
}

void CSurfaceSelectable::SetRangeEnd(int direction, qint64 index)
{
    if (direction < 0 || direction > 2 || IndexComponent(m_drawable->GetEnd(), direction) == index)
        return;
    // The drawable calls the range's end its dimension and the start its index.
    m_drawable->SetDimension(direction, index);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetRangeEnds(const IVector3D &end)
{
    if (end == m_drawable->GetEnd())
        return;
    m_drawable->SetDimensions(end);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

IVector3D CSurfaceSelectable::GetRangeEnd() const
{
    return m_drawable->GetEnd();
}

DVector3D CSurfaceSelectable::GetXYZ() const
{
    return Record().GetDVector3D(QStringLiteral("XYZ"), DVector3D());
}

void CSurfaceSelectable::SetFaceNumber(qint64 face)
{
    // Stored before the checks, so the face is fixed even while the item cannot be found and the
    // surface stays where it is.
    m_faceNumber = face;
    IVector3D dimensions;
    if (!FindItemDimensions(dimensions) || face < 0 || face > 5)
        return;
    const int direction = int(face / 2);
    // With dimensions (33, 17, 9), face 5 gives direction 2 and position 9, while face 4 gives
    // position 1.
    const qint64 position = face % 2 == 1 ? IndexComponent(dimensions, direction) : 1;
    SetDirection(direction);
    SetPosition(direction, position);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CSurfaceSelectable::GetFaceNumber() const
{
    // A fixed number wins over the position, even if the surface has been moved since.
    if (m_faceNumber != -1)
        return m_faceNumber;
    IVector3D dimensions;
    if (!FindItemDimensions(dimensions))
        return -1;
    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    // Tested first, so in a direction with a single layer, where 1 is also the last index, the
    // surface counts as the lower face.
    if (p == 1)
        return 2 * d;
    if (p == IndexComponent(dimensions, d))
        return 2 * d + 1;
    return -1;
}

void CSurfaceSelectable::SetDisplayOnNodes(bool onNodes, bool includeSubItems)
{
    IVector3D nodeLimit;
    if (!FindItemDimensions(nodeLimit))
        return;
    const bool current = m_drawable->IsDisplayOnNodes();
    if (current == onNodes)
        return;
    IVector3D cellLimit;
    // There is one cell fewer than nodes, but a direction with a single node layer keeps index 1.
    for (int d = 0; d < 3; ++d)
        IndexComponent(cellLimit, d) = std::max<qint64>(IndexComponent(nodeLimit, d) - 1, 1);
    const IVector3D oldLimit = current ? nodeLimit : cellLimit;
    const IVector3D newLimit = onNodes ? nodeLimit : cellLimit;
    // Going from 33 nodes to 32 cells, index 33 becomes 32 while 10 stays 10. Only indices exactly
    // at the old limit move.
    const auto moved = [&](IVector3D triple) {
        for (int d = 0; d < 3; ++d) {
            if (IndexComponent(triple, d) == IndexComponent(oldLimit, d))
                IndexComponent(triple, d) = IndexComponent(newLimit, d);
        }
        return triple;
    };
    const IVector3D start = moved(GetRangeStart());
    const IVector3D end = moved(GetRangeEnd());
    const IVector3D position = moved(GetPositions());
    SetRangeStarts(start);
    SetRangeEnds(end);
    SetPositions(position);
    // The drawables switch after the indices have been converted, and the signal follows when both
    // agree.
    for (IDrawable *drawable : GetDrawables(includeSubItems))
        drawable->SetDisplayOnNodes(onNodes);
    emit CSelectableManager::Instance()->SignalSelectableDisplayOnNodes(this);
}

bool CSurfaceSelectable::MatchesFaceOf(const CSurfaceSelectable *other) const
{
    if (!other)
        return false;
    const qint64 f1 = GetFaceNumber();
    const qint64 f2 = other->GetFaceNumber();
    if (f1 == -1 || f2 == -1)
        return false;
    // Both grids are taken at the time of this surface's viewer and simulation, even if the other
    // surface belongs to a different one.
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    QVector<IGrid *> grids;
    grids.append(CGridManager::Instance()->GetItemGrid(GetSimulationId(), GetItemId(), time));
    grids.append(CGridManager::Instance()->GetItemGrid(other->GetSimulationId(), other->GetItemId(), time));
    bool match = false;
    if (grids[0] && grids[1]) {
        // Each of the four edges of one face is tried against each of the other's, up to 16
        // comparisons, stopping at the first match.
        for (qint64 o1 = 0; o1 < 4 && !match; ++o1)
            for (qint64 o2 = 0; o2 < 4 && !match; ++o2)
                match = grids[0]->FaceEdgesMatch(int(f1), o1, grids[1], int(f2), o2);
    }
    // Reached with or without a match, so the fetched grids are handed back either way.
    DisposeAll(grids);
    return match;
}
