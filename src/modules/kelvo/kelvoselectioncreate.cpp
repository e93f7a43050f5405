// What the Kelvo module's create actions, the force-overlap dock and the
// run-directory import make out of a viewer's selection: boundary
// conditions, envelopes, surfaces, coordinate surfaces, extreme points,
// forcings, accepted suggestions and zones for grid blocks.

#include "modules/kelvo/kelvosimulation.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/surfaceselectable.h"

#include <QPair>

namespace
{
// Each of these is a single bit, so they can be or-ed into one search mask as in
// kExtremeSubjectTypes. SideOfSelectable compares GetMask with them for equality, so it expects a
// selectable to carry exactly one.
constexpr qint64 kNewSurfaceType = 1;
constexpr qint64 kNewCoordinateSurfaceType = 2;
constexpr qint64 kSelectedBCType = 16;
constexpr qint64 kSelectedFaceType = 64;
constexpr qint64 kNewExtremePointType = 8192;
// Formations, bodies, zones, boundary conditions, surfaces and coordinate
// surfaces: what extreme points search.
constexpr qint64 kExtremeSubjectTypes = CKelvoItem::kFormationType | CKelvoItem::kBodyType |
                                        CKelvoItem::kZoneType | kSelectedBCType | kNewSurfaceType |
                                        kNewCoordinateSurfaceType;
constexpr int kWireframe = 1;
// Faces are numbered 2 * axis for the low end and 2 * axis + 1 for the high end, as
// SideOfSelectable computes them. The low k face is therefore 2 * 2 = 4.
constexpr qint64 kKMinFace = 4;
// Marks an entry that has no range of its own. Node indices start at 1, so -1 cannot be a real
// start.
const IVector3D kNoRange(-1, -1, -1);
const IVector3D kFirstNode(1, 1, 1);

CSelectableManager *CreateRegistry()
{
    return CSelectableManager::Instance();
}

int ZoneDefaultFace()
{
    // A zone selectable names no face, so the preference supplies one, with the k-min face when
    // the preference is not set.
    return int(CPreferences::Instance()->GetInt64(QStringLiteral("Data.DefaultFace"), kKMinFace));
}

qint64 AxisOf(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

qint64 SidePointCount(const IVector3D &minimum, const IVector3D &maximum)
{
    // Both ends belong to the range, hence the + 1 on each axis: (1, 1, 1) to (5, 5, 1) gives 5 *
    // 5 * 1 = 25 points.
    return (maximum.x - minimum.x + 1) * (maximum.y - minimum.y + 1) * (maximum.z - minimum.z + 1);
}

// A surface to make: on a face of a zone, over a range of its own or
// (first component -1) the whole face.
struct SSurfaceEntry
{
    qint64 zoneId = -1;
    int face = 0;
    IVector3D minimum;
    IVector3D maximum;
};

// One side of a new forcing.
struct SNewForcingSide
{
    qint64 zoneId = -1;
    qint64 face = 0;
    IVector3D minimum;
    IVector3D maximum;
};

// The side a selectable stands for; false when it stands for none.
bool SideOfSelectable(const ISimulation &simulation, const ISelectable *s, SNewForcingSide &side)
{
    // The cast gives null both when no item has the id and when the item is not a zone, so one
    // test below covers both.
    const CItem *zone = dynamic_cast<const CZone *>(simulation.GetItem(s->GetItemId(), -1));
    if (!zone)
        return false;
    const IVector3D dims = zone->GetDimensions();
    side.zoneId = zone->GetItemId();
    // May be null here: the zone case does not use it, and each of the other cases tests it before
    // reading a face or range.
    const auto *surface = dynamic_cast<const CSurfaceSelectable *>(s);
    switch (s->GetMask()) {
    case CKelvoItem::kZoneType:
        side.face = kKMinFace;
        // The side takes the node range of the whole zone, from (1, 1, 1) to its dimensions,
        // together with the k-min face.
        side.minimum = kFirstNode;
        side.maximum = dims;
        return true;
    case kSelectedBCType:
        if (!surface)
            return false;
        side.face = surface->GetFaceNumber();
        side.minimum = surface->GetRangeStart();
        side.maximum = surface->GetRangeEnd();
        return true;
    case kSelectedFaceType:
        if (!surface)
            return false;
        side.face = surface->GetFaceNumber();
        side.minimum = kFirstNode;
        side.maximum = dims;
        return true;
    case kNewSurfaceType: {
        if (!surface)
            return false;
        const int direction = surface->GetDirection();
        // This must come before AxisOf, which would answer with the z component for any axis other
        // than 0 and 1.
        if (direction < 0 || direction > 2)
            return false;
        // Only a surface on an end plane of the zone lies on a face.
        const qint64 position = surface->GetPosition(direction);
        // For a zone of 33 x 17 x 9 and direction 1, position 1 gives face 2, position 17 gives
        // face 3 and position 8 is refused. On an axis with a single node both tests would hold,
        // and the low face wins because it is tested first.
        if (position == 1)
            side.face = 2 * direction;
        else if (position == AxisOf(dims, direction))
            side.face = 2 * direction + 1;
        else
            return false;
        side.minimum = surface->GetRangeStart();
        side.maximum = surface->GetRangeEnd();
        return true;
    }
    default:
        return false;
    }
}
} // namespace

// ------------------------------------------------------------ conditions

void CKelvoSimulation::AddBoundaryConditions(qint64 viewerId, int bcType)
{
    const qint64 simulationId = GetSimulationId();
    // Pairs of zone id and face number, gathered in full before any condition is added. Their
    // count later decides between showing one new condition and selecting a group.
    QVector<QPair<qint64, int>> pairs;
    const int defaultFace = ZoneDefaultFace();
    for (const ISelectable *s :
         CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, CKelvoItem::kZoneType)) {
        const QPair<qint64, int> pair(s->GetItemId(), defaultFace);
        // A zone selected together with its own default face would otherwise give the same pair
        // twice: zone 7 and its face 4 count once when the default face is 4.
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
    for (const ISelectable *s : CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, kSelectedFaceType)) {
        const auto *face = dynamic_cast<const CSurfaceSelectable *>(s);
        if (!face)
            continue;
        const QPair<qint64, int> pair(s->GetItemId(), int(face->GetFaceNumber()));
        if (!pairs.contains(pair))
            pairs.append(pair);
    }

    // Shared by all pairs, not reset for each. When two linked zones are both selected on the same
    // face, the first pair serves both zones and the second finds its targets already here, so
    // neither zone gets a second condition.
    QVector<QPair<qint64, int>> handled;
    for (const auto &pair : qAsConst(pairs)) {
        qint64 lastId = -1;
        for (CItem *linked : FindItemsWithSameShape(pair.first, true)) {
            auto *zone = dynamic_cast<CZone *>(linked);
            const QPair<qint64, int> target(linked->GetItemId(), pair.second);
            // Items that are not zones are passed over and not recorded, so the group pass below
            // sees zones only.
            if (!zone || handled.contains(target))
                continue;
            handled.append(target);
            lastId = zone->AddBC(pair.second, bcType, true);
        }
        // With several pairs the selection is left to the block after the loop, which sets it once
        // for the whole group. An id of -1 means that this pair added nothing to show.
        if (pairs.size() != 1 || lastId == -1)
            continue;
        const auto *own = dynamic_cast<const CZone *>(GetItem(pair.first, -1));
        const QList<CKelvoBCSelectable *> made = own ? own->GetBCSelectables(viewerId, lastId)
                                                     : QList<CKelvoBCSelectable *>();
        if (!made.isEmpty()) {
            made.first()->NotifyDoubleClicked();
            CreateRegistry()->Select(viewerId, simulationId, made.first());
        }
    }

    if (pairs.size() > 1) {
        // Where a zone already had a condition of the type on the face, the
        // older one is the one shown.
        SelectableList shown;
        for (const auto &target : qAsConst(handled)) {
            const auto *zone = dynamic_cast<const CZone *>(GetItem(target.first, -1));
            if (!zone)
                continue;
            for (qint64 id : zone->GetBCIds()) {
                // The condition is found again by face and type, because the handled list keeps no
                // condition ids.
                if (zone->GetBCFaceIndex(id) != target.second || zone->GetBCType(id) != bcType)
                    continue;
                const QList<CKelvoBCSelectable *> own = zone->GetBCSelectables(viewerId, id);
                if (!own.isEmpty())
                    shown.append(own.first());
                // The first match ends the search, so a target contributes at most one selectable
                // to the group.
                break;
            }
        }
        // With nothing to show, the viewer's selection stays as it was; first() also needs a
        // non-empty list.
        if (!shown.isEmpty()) {
            CreateRegistry()->SetSelected(viewerId, simulationId, shown);
            shown.first()->NotifyDoubleClicked();
        }
    }
    RefreshItems();
}

void CKelvoSimulation::AddEnvelopes(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    const SelectableList zones =
        CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, CKelvoItem::kZoneType);
    // The ids are copied out first, so the loop that changes zones works from ids and looks up
    // each zone anew instead of going through selectables. An id that no longer leads to a zone is
    // skipped.
    QVector<qint64> zoneIds;
    for (const ISelectable *s : zones)
        zoneIds.append(s->GetItemId());
    for (qint64 zoneId : qAsConst(zoneIds)) {
        auto *zone = dynamic_cast<CZone *>(GetItem(zoneId, -1));
        if (!zone)
            continue;
        // From node (1, 1, 1) to the zone's dimensions, both included, so the envelope spans the
        // whole zone.
        const qint64 id = zone->AddEnvelope(kFirstNode, zone->GetDimensions(), true);
        for (CKelvoEnvelopeSelectable *s : zone->GetEnvelopeSelectables(viewerId, id)) {
            s->SetDisplayType(kWireframe, false);
            // With several zones selected, the new envelopes are set to wireframe but the
            // selection is not moved to them.
            if (zoneIds.size() == 1) {
                // Told that it changed, not double-clicked: creating opens no dock.
                CreateRegistry()->UpdateSelectable(s);
                CreateRegistry()->Select(viewerId, simulationId, s);
            }
        }
    }
    RefreshItems();
}

// ------------------------------------------------------------ post-processing

void CKelvoSimulation::AddSurfaces(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    QVector<SSurfaceEntry> entries;
    // Captures the list by reference, so each call also sees the entries appended since the last
    // one. Ranges are not compared: it is called only while the list holds whole-face entries,
    // because the conditions are appended after both loops that use it.
    auto listed = [&entries](qint64 zoneId, int face) {
        for (const SSurfaceEntry &entry : qAsConst(entries)) {
            if (entry.zoneId == zoneId && entry.face == face)
                return true;
        }
        return false;
    };
    const int defaultFace = ZoneDefaultFace();
    for (const ISelectable *s :
         CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, CKelvoItem::kZoneType)) {
        if (!listed(s->GetItemId(), defaultFace))
            entries.append({s->GetItemId(), defaultFace, kNoRange, kNoRange});
    }
    for (const ISelectable *s : CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, kSelectedFaceType)) {
        const auto *face = dynamic_cast<const CSurfaceSelectable *>(s);
        if (face && !listed(s->GetItemId(), int(face->GetFaceNumber())))
            entries.append({s->GetItemId(), int(face->GetFaceNumber()), kNoRange, kNoRange});
    }
    // A condition covers part of its face: always a surface of its own.
    for (const ISelectable *s : CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, kSelectedBCType)) {
        // The condition's own range goes into the entry. Two conditions on one face, or a
        // condition on a face that is itself selected, therefore each give a separate surface.
        if (const auto *bc = dynamic_cast<const CSurfaceSelectable *>(s))
            entries.append({s->GetItemId(), int(bc->GetFaceNumber()), bc->GetRangeStart(), bc->GetRangeEnd()});
    }

    SelectableList made;
    for (const SSurfaceEntry &entry : qAsConst(entries)) {
        // The selectable manager owns what is registered with it.
        auto *surface =
            new CSurfaceSelectable(kNewSurfaceType, simulationId, viewerId, entry.zoneId, entry.face, true);
        // Testing one component is enough, since kNoRange is -1 throughout. Without a range the
        // surface keeps what its constructor set for the face.
        if (entry.minimum.x != -1) {
            surface->SetRangeStarts(entry.minimum);
            surface->SetRangeEnds(entry.maximum);
        }
        const CItem *zone = GetItem(entry.zoneId, -1);
        // A surface whose zone or zone selectable cannot be found is still made and selected; it
        // just hangs under no parent.
        if (ISelectable *parent = zone ? zone->GetSelectable(viewerId) : nullptr)
            surface->SetParent(parent, true);
        surface->SetDisplayType(kWireframe, false);
        made.append(surface);
    }
    // The new surfaces replace the selection in one call, and the last one made is then the one
    // double-clicked. An empty list must not reach last().
    if (!made.isEmpty()) {
        CreateRegistry()->SetSelected(viewerId, simulationId, made);
        made.last()->NotifyDoubleClicked();
    }
    // Surfaces are selectables and no item has changed, so this updates the viewer and leaves out
    // the RefreshItems call that the condition and envelope methods end with.
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

qint64 CKelvoSimulation::AddCoordinateSurface(qint64 viewerId, bool select)
{
    return CreateCoordinateSurfaceSelectable(this, kNewCoordinateSurfaceType, viewerId, select, CKelvoItem::kBodyKind,
                                             CKelvoItem::kBodyType);
}

qint64 CKelvoSimulation::CreateExtremePoints(qint64 viewerId, bool select)
{
    // The or-ed subject mask says which selected types are searched; the body type is passed
    // separately for the case where none of them is selected.
    return CreateExtremePointSelectable(this, kNewExtremePointType, viewerId, select, kExtremeSubjectTypes,
                                        CKelvoItem::kBodyType);
}

// ------------------------------------------------------------ forcings

void CKelvoSimulation::AddForcing(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    // The mask -1 asks for selectables of every type. A further selected object of any sort
    // therefore counts too and makes the size differ from 2.
    const SelectableList selected = CreateRegistry()->GetSelectedSelectables(viewerId, simulationId, -1);
    if (selected.size() != 2)
        return;
    SNewForcingSide sides[2];
    // Both sides are resolved before an item is created, so a selection that cannot serve leaves
    // no half-filled forcing in the item list.
    for (int side = 0; side < 2; ++side) {
        if (!SideOfSelectable(*this, selected.at(side), sides[side]))
            return;
    }

    // The selectables are held back here (false) and made by the explicit call further down, once
    // both sides are set. Otherwise they would be built from a forcing that has no zones yet.
    const qint64 id = CreateItem(CKelvoItem::kForcingKind, -1, false, -1, -1, 0);
    auto *forcing = dynamic_cast<CForcing *>(GetItem(id, -1));
    if (!forcing)
        return;
    // Side 0 is the first selectable in the order the registry returned them, side 1 the second.
    for (int side = 0; side < 2; ++side)
        forcing->SetZone(side, sides[side].zoneId, sides[side].face, sides[side].minimum, sides[side].maximum);
    // The viewer -1 makes selectables for all viewers, but only the one in the calling viewer is
    // selected afterwards.
    forcing->CreateSelectables(-1);
    if (ISelectable *s = forcing->GetSelectable(viewerId)) {
        CreateRegistry()->UpdateSelectable(s);
        CreateRegistry()->Select(viewerId, simulationId, s);
    }
}

void CKelvoSimulation::AcceptSuggestedForcings(const QVector<qint64> &positions, int orderFlag,
                                               qint64 overlapMethod)
{
    // Positions name the list as it stands now; taking entries out below
    // must not move what a later position names.
    QVector<CForcing *> accepted;
    for (qint64 position : positions) {
        CForcing *forcing =
            position >= 0 && position < GetSuggestedForcingCount() ? GetSuggestedForcing(int(position)) : nullptr;
        // The first position outside the list ends the collecting, while those before it are still
        // accepted. With three suggestions, positions 2, 5, 0 accept only the one at 2.
        if (!forcing)
            break;
        if (!accepted.contains(forcing))
            accepted.append(forcing);
    }

    const qint64 simulationId = GetSimulationId();
    for (CForcing *candidate : qAsConst(accepted)) {
        // The index is looked up again for each candidate, because every removal moves the later
        // entries down. For positions 0 and 2, the second candidate sits at index 1 by the time it
        // is taken.
        int index = -1;
        for (int n = 0; n < GetSuggestedForcingCount(); ++n) {
            if (GetSuggestedForcing(n) == candidate)
                index = n;
        }
        // An index still at -1 gives null here and the candidate is skipped.
        std::unique_ptr<CForcing> forcing = TakeSuggestedForcing(index);
        if (!forcing)
            continue;
        forcing->SetSuggest(false);

        // The old id is kept because the registered selectables can only be found under it. They
        // are moved to the new id before the forcing itself changes.
        const qint64 oldId = forcing->GetItemId();
        const qint64 newId = GetNextItemId();
        for (ISelectable *s : CreateRegistry()->GetSelectablesOfSubItem(-1, simulationId, oldId, -1)) {
            // Only the suggestion's own: an item may carry the same id.
            if (!dynamic_cast<CKelvoForcingSelectable *>(s))
                continue;
            s->SetItemId(newId);
            s->SetSelected(false);
        }
        forcing->SetItemId(newId);
        forcing->SetSimulationId(simulationId);
        // After release() the unique_ptr is null and the item list owns the forcing, so the steps
        // below go through this plain pointer.
        CForcing *placed = forcing.get();
        InsertItem(forcing.release(), GetItemCount());

        const qint64 points0 = SidePointCount(placed->GetZoneIJKMin(0), placed->GetZoneIJKMax(0));
        const qint64 points1 = SidePointCount(placed->GetZoneIJKMin(1), placed->GetZoneIJKMax(1));
        // With 25 points on side 0 and 81 on side 1, flag 0 swaps them and flag 1 leaves them.
        // Equal counts, or any other flag, keep the order.
        if ((orderFlag == 0 && points0 < points1) || (orderFlag == 1 && points0 > points1))
            placed->SwapZones();
        placed->SetOverlapMethod(overlapMethod);
    }
}
