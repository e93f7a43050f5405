// The Kelvo simulation's answers to the main window, the item panel and the
// 3D view on one viewer's selection: whether Enter, Delete, Duplicate and the
// transforms apply, Enter, Delete and Duplicate themselves, and growing a
// face selection to the faces that continue it.

#include "modules/kelvo/kelvosimulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/prompt.h"
#include "frame/commandwaitcursor.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/simulationselectables.h"
#include "selectables/surfaceadjacency.h"

#include <QCoreApplication>
#include <QPair>

#include <algorithm>

namespace
{
// Each type is a single bit, so types can be joined with | into the masks below, and one
// selectable's type can be tested against a whole group by IsOneOf.
constexpr qint64 kSurfaceType = 1;
constexpr qint64 kCoordinateSurfaceType = 2;
constexpr qint64 kIsoSurfaceType = 4;
constexpr qint64 kPickedEnvelopeType = 8;
constexpr qint64 kPickedBCType = 16;
constexpr qint64 kPickedFaceType = 64;
constexpr qint64 kExtremePointType = 8192;
constexpr qint64 kStreamlineType = 524288;

// Faces and the error cells and force polygons of a run open nothing.
constexpr qint64 kRefusedTypes = kPickedFaceType | 16384 | 32768 | 65536 | 131072;
// Types of which several selected at once still open their editors.
constexpr qint64 kGroupOpenableTypes =
    CKelvoItem::kZoneType | CKelvoItem::kBodyType | CKelvoItem::kFormationType;
// What can still be deleted or duplicated in analysis mode. Vertices are in this group and in the
// set-up group below, so they can be handled in both modes.
constexpr qint64 kPostProcessingTypes = kSurfaceType | kIsoSurfaceType | kCoordinateSurfaceType |
                                        kExtremePointType | kStreamlineType | CKelvoItem::kVertexType;
// Added to the group above when duplicating outside analysis mode. Forcings are not in it, so a
// selection of forcings alone does not enable Duplicate.
constexpr qint64 kSetUpItemTypes = CKelvoItem::kZoneType | CKelvoItem::kBodyType | CKelvoItem::kFormationType |
                                   CKelvoItem::kPhantomType | CKelvoItem::kVertexType | kPickedBCType |
                                   CKelvoItem::kIntegratorType | kPickedEnvelopeType;
// Narrower than the set-up types: boundary conditions, envelopes and integrators cannot be
// transformed by themselves.
constexpr qint64 kTransformableTypes = CKelvoItem::kZoneType | CKelvoItem::kBodyType | CKelvoItem::kFormationType |
                                       CKelvoItem::kPhantomType | CKelvoItem::kVertexType;
// 8096: every type that stands for an item of the simulation.
constexpr qint64 kItemTypes = CKelvoItem::kZoneType | CKelvoItem::kBodyType | CKelvoItem::kFormationType |
                              CKelvoItem::kPhantomType | CKelvoItem::kForcingType | CKelvoItem::kIntegratorType |
                              CKelvoItem::kVertexType;

// Items go in this order of types, so that nothing removed later still
// names one removed before it.
constexpr qint64 kRemovalOrder[] = {CKelvoItem::kForcingType,   CKelvoItem::kIntegratorType,
                                    CKelvoItem::kVertexType,    CKelvoItem::kFormationType,
                                    CKelvoItem::kBodyType,      CKelvoItem::kPhantomType,
                                    CKelvoItem::kZoneType};

CSelectableManager *SelectionRegistry()
{
    return CSelectableManager::Instance();
}

bool IsOneOf(qint64 type, qint64 types)
{
    return CSelectableManager::PassesMask(type, types);
}

// The selectable type of an item of the kind; 0 for kinds without one.
qint64 TypeOfKind(qint64 kind)
{
    // Items carry a kind and selectables a type, which are separate sets of values. Children are
    // found as items, so this turns their kind into the type that the removal order works with. A
    // new kind without a case here yields 0, and AppendChildrenOf then leaves it out.
    switch (kind) {
    case CKelvoItem::kZoneKind:
        return CKelvoItem::kZoneType;
    case CKelvoItem::kBodyKind:
        return CKelvoItem::kBodyType;
    case CKelvoItem::kPhantomKind:
        return CKelvoItem::kPhantomType;
    case CKelvoItem::kFormationKind:
        return CKelvoItem::kFormationType;
    case CKelvoItem::kForcingKind:
        return CKelvoItem::kForcingType;
    case CKelvoItem::kIntegratorKind:
        return CKelvoItem::kIntegratorType;
    case CKelvoItem::kVertexKind:
        return CKelvoItem::kVertexType;
    default:
        return 0;
    }
}

// Asks a Yes/No warning titled "Delete Items"; a batch run, or nobody to
// ask, answers No.
PromptButton_e AskDelete(const CDataPack *record, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QCoreApplication::translate("CKelvoSimulation", "Delete Items");
    message.text = text;
    message.buttons = PromptButton_Yes | PromptButton_No;
    message.defaultButton = PromptButton_No;
    return Prompt::Message(record, message);
}

// An item to delete: its id and the type of its selectable.
struct SDeleteEntry
{
    qint64 itemId = -1;
    // Kept beside the id so that the questions and the removal order need no selectable, which may
    // be gone by then.
    qint64 type = 0;
};

bool ListsItem(const QVector<SDeleteEntry> &entries, qint64 itemId)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [itemId](const SDeleteEntry &entry) { return entry.itemId == itemId; });
}

bool ListsType(const QVector<SDeleteEntry> &entries, qint64 type)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [type](const SDeleteEntry &entry) { return entry.type == type; });
}

// Appends the children of every entry of the type among the first count
// entries, each child once.
void AppendChildrenOf(const ISimulation &simulation, QVector<SDeleteEntry> &entries, int count, qint64 type)
{
    // The count is taken before anything is appended, so children added here are not themselves
    // searched. With two formations holding one body each, count is 2 and the list grows to 4, but
    // only the first two entries are visited. Entries are read by index because append may move
    // the vector's storage.
    for (int n = 0; n < count; ++n) {
        if (entries.at(n).type != type)
            continue;
        const CItem *parent = simulation.GetItem(entries.at(n).itemId, -1);
        if (!parent)
            continue;
        for (qint64 childId : parent->GetChildIds(-1, false)) {
            const CItem *child = simulation.GetItem(childId, -1);
            const qint64 childType = child ? TypeOfKind(child->GetKind()) : 0;
            // A child the user had also selected is already listed and is not added again.
            if (childType != 0 && !ListsItem(entries, childId))
                entries.append({childId, childType});
        }
    }
}

// The distinct (zone id, sub-record id) pairs of the selected boundary
// conditions or envelopes.
template <typename Selectable, typename IdOf>
QVector<QPair<qint64, qint64>> SelectedConditionPairs(qint64 viewerId, qint64 simulationId, qint64 mask, IdOf idOf)
{
    // Returns plain ids rather than pointers, so the callers can change zones while they walk the
    // result without touching a selectable that has gone.
    QVector<QPair<qint64, qint64>> pairs;
    for (ISelectable *s : SelectionRegistry()->GetSelectedSelectables(viewerId, simulationId, mask)) {
        const auto *condition = dynamic_cast<const Selectable *>(s);
        if (!condition)
            continue;
        const QPair<qint64, qint64> pair(s->GetItemId(), idOf(condition));
        // Several selectables may stand for one condition. If zone 7 with condition 2 is met
        // twice, the pair (7, 2) is kept once, so one Duplicate makes one copy.
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
    return pairs;
}

QVector<QPair<qint64, qint64>> SelectedBCPairs(qint64 viewerId, qint64 simulationId)
{
    return SelectedConditionPairs<CKelvoBCSelectable>(viewerId, simulationId, kPickedBCType,
                                                      [](const CKelvoBCSelectable *s) { return s->GetBCId(); });
}

QVector<QPair<qint64, qint64>> SelectedEnvelopePairs(qint64 viewerId, qint64 simulationId)
{
    return SelectedConditionPairs<CKelvoEnvelopeSelectable>(
        viewerId, simulationId, kPickedEnvelopeType,
        [](const CKelvoEnvelopeSelectable *s) { return s->GetEnvelopeId(); });
}
} // namespace

// Conditions, envelopes and surfaces are not item types, so they never appear here. An empty
// result is what sends DeleteSelection and DuplicateSelection down their road for those.
QList<ISelectable *> CKelvoSimulation::GetSelectedItemSelectables(qint64 viewerId) const
{
    return SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), kItemTypes);
}

// ------------------------------------------------------------ Enter

bool CKelvoSimulation::CanActivateSelection(qint64 viewerId)
{
    const SelectableList selected = SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    if (selected.isEmpty())
        return false;
    // Comparing each type with the one before it is enough to require a single type throughout.
    // Two zones pass, two phantoms fail the group test, and a zone with a body passes the group
    // test but fails this comparison.
    qint64 previous = selected.first()->GetMask();
    for (const ISelectable *s : selected) {
        const qint64 type = s->GetMask();
        if (IsOneOf(type, kRefusedTypes))
            return false;
        if (selected.size() > 1 && !IsOneOf(type, kGroupOpenableTypes))
            return false;
        if (type != previous)
            return false;
        previous = type;
    }
    return true;
}

void CKelvoSimulation::SelectAdjacent(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    const SelectableList selected = SelectionRegistry()->GetSelectedSelectables(viewerId, simulationId, kPickedFaceType);
    if (selected.isEmpty())
        return;
    // The candidates come from the same viewer and simulation as the selected faces, and the
    // visibility test is handed along so that hidden faces can be told apart while the selection
    // grows.
    const SelectableList faces = SelectionRegistry()->GetSelectables(viewerId, simulationId, kPickedFaceType, false);
    SelectionRegistry()->SetSelected(
        viewerId, simulationId,
        GrowMatchingFaces(selected, faces, [](const ISelectable &face) { return face.IsVisible(false); }));
}

void CKelvoSimulation::ActivateSelection(qint64 viewerId)
{
    if (!CanActivateSelection(viewerId))
        return;
    // Enter takes the same road as a double click: it opens nothing itself, and whoever listens to
    // this signal receives the whole selection.
    emit SelectionRegistry()->SignalSelectableDoubleClicked(
        SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1));
}

// ------------------------------------------------------------ checks

bool CKelvoSimulation::CanDeleteSelection(qint64 viewerId)
{
    const SelectableList selected = SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    if (selected.isEmpty())
        return false;
    // The selection must be of one type, taken from the first entry. Faces are refused in both
    // modes. Outside analysis mode other types pass, while in analysis mode a surface can be
    // deleted but a zone cannot.
    const qint64 type = selected.first()->GetMask();
    for (const ISelectable *s : selected) {
        if (s->GetMask() != type)
            return false;
    }
    if (type == kPickedFaceType)
        return false;
    return !IsAnalysisMode() || IsOneOf(type, kPostProcessingTypes);
}

bool CKelvoSimulation::CanDuplicateSelection(qint64 viewerId)
{
    // One suitable selectable is enough here; unlike Delete, a mixed selection is not refused.
    const qint64 mask = IsAnalysisMode() ? kPostProcessingTypes : (kPostProcessingTypes | kSetUpItemTypes);
    return !SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), mask).isEmpty();
}

bool CKelvoSimulation::CanTransformSelection(qint64 viewerId)
{
    if (IsAnalysisMode())
        return false;
    // Other types selected alongside do not matter as long as one transformable item is among
    // them.
    return !SelectionRegistry()->GetSelectedSelectables(viewerId, GetSimulationId(), kTransformableTypes).isEmpty();
}

// ------------------------------------------------------------ Delete

void CKelvoSimulation::DeleteSelection(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    // -1 stands for every viewer of the simulation. Each is handled by its own call, with its own
    // questions, in ascending order of id. Without a document host the list is empty and nothing
    // is deleted.
    if (viewerId == -1) {
        const IDocumentHost *host = DocumentHost::Get();
        QList<qint64> viewers = host ? host->GetViewersOfSimulation(simulationId) : QList<qint64>();
        std::sort(viewers.begin(), viewers.end());
        for (qint64 viewer : qAsConst(viewers)) {
            // Passing -1 on would enter this branch again and recurse without end.
            if (viewer != -1)
                DeleteSelection(viewer);
        }
        return;
    }

    const SelectableList items = GetSelectedItemSelectables(viewerId);
    // With no item selected, everything goes without a question. A single selected item is enough
    // to skip this branch, and then only items are deleted.
    if (items.isEmpty()) {
        CCommandWaitCursor wait;
        CWidgetManager *widgets = CWidgetManager::Instance();
        widgets->SuspendViewerUpdates(viewerId, true);
        DeleteSelectedBoundaryConditions(viewerId);
        DeleteSelectedEnvelopes(viewerId);
        // Read only now, so that it holds what is still selected after the conditions and
        // envelopes have been removed.
        const QVector<qint64> ids = CSelectableManager::GetSelectableIds(
            SelectionRegistry()->GetSelectedSelectables(viewerId, simulationId, -1));
        for (qint64 id : ids) {
            // A deletion may take others with it (a parent its children).
            if (ISelectable *s = SelectionRegistry()->GetSelectable(viewerId, simulationId, id))
                SelectionRegistry()->DeleteSelectable(s, true);
        }
        // Drawing is allowed again before the update is asked for, so the viewer shows all the
        // deletions in one go.
        widgets->SuspendViewerUpdates(viewerId, false);
        widgets->UpdateViewer(viewerId, false, true);
        return;
    }

    const QString question =
        QStringLiteral("Would you like to delete the selected items from the simulation? [%1 items selected]")
            .arg(items.size());
    // No is also the answer of a batch run, so no items are deleted there.
    if (AskDelete(this, question) == PromptButton_No)
        return;

    // Item ids stay valid across the events the cursor lets run and the
    // questions below; the selectables may not.
    QVector<SDeleteEntry> entries;
    for (const ISelectable *s : items) {
        // An item selected through more than one selectable gets one entry.
        if (!ListsItem(entries, s->GetItemId()))
            entries.append({s->GetItemId(), s->GetMask()});
    }
    CCommandWaitCursor wait;

    // Formations are asked about before bodies, because the bodies appended here must be in the
    // list when the next question looks for them. For one formation holding one body with two
    // zones, two answers of Yes grow the list from 1 to 2 to 4 entries. In the other order those
    // zones would be missed.
    if (ListsType(entries, CKelvoItem::kFormationType) &&
        AskDelete(this, QStringLiteral("Would you like to also delete the bodies and phantoms inside the "
                                       "formations?")) == PromptButton_Yes)
        AppendChildrenOf(*this, entries, entries.size(), CKelvoItem::kFormationType);
    if (ListsType(entries, CKelvoItem::kBodyType) &&
        AskDelete(this, QStringLiteral("Would you like to also delete the zones inside the bodies?")) ==
            PromptButton_Yes)
        AppendChildrenOf(*this, entries, entries.size(), CKelvoItem::kBodyType);

    // The outer loop runs over the types, so the order of the entries does not matter: a list of
    // zone, body, formation is removed as formation, body, zone.
    for (qint64 type : kRemovalOrder) {
        for (const SDeleteEntry &entry : qAsConst(entries)) {
            // An entry may have gone since it was listed, through an earlier removal or while
            // events ran, so its presence is checked just before.
            if (entry.type == type && IndexOfItem(entry.itemId, -1) >= 0)
                RemoveItem(entry.itemId, -1);
        }
    }
    RefreshItems();
}

void CKelvoSimulation::DeleteSelectedBoundaryConditions(qint64 viewerId)
{
    // All targets are gathered before the first removal, so that the search for linked zones sees
    // them unchanged.
    QVector<QPair<qint64, qint64>> targets;
    for (const auto &selected : SelectedBCPairs(viewerId, GetSimulationId())) {
        // A linked zone keeps the same conditions as every zone linked to it.
        for (const CItem *linked : FindItemsWithSameShape(selected.first, true)) {
            const QPair<qint64, qint64> pair(linked->GetItemId(), selected.second);
            // Linked zones that are both selected find each other. With zones 3 and 5 linked and
            // condition 2 picked on both, the targets are (3, 2) and (5, 2), not four pairs.
            if (!targets.contains(pair))
                targets.append(pair);
        }
    }
    for (const auto &pair : qAsConst(targets)) {
        // The cast gives null for an item that is no longer there as well as for one that is not a
        // zone.
        if (auto *zone = dynamic_cast<CZone *>(GetItem(pair.first, -1)))
            zone->RemoveBC(pair.second);
    }
}

void CKelvoSimulation::DeleteSelectedEnvelopes(qint64 viewerId)
{
    // Unlike boundary conditions, an envelope is removed from the picked zone only; linked zones
    // are not searched.
    for (const auto &pair : SelectedEnvelopePairs(viewerId, GetSimulationId())) {
        if (auto *zone = dynamic_cast<CZone *>(GetItem(pair.first, -1)))
            zone->RemoveEnvelope(pair.second);
    }
}

// ------------------------------------------------------------ Duplicate

void CKelvoSimulation::DuplicateSelection(qint64 viewerId)
{
    // The ids are settled before the first copy is made, so the loop below does not depend on
    // selectables while items are being added.
    const QVector<qint64> topItems = GetTopItemIdsOfSelectables(GetSelectedItemSelectables(viewerId));
    // Without items all four kinds are tried in turn, so a mixed selection of surfaces, conditions
    // and envelopes is duplicated together.
    if (topItems.isEmpty()) {
        DuplicateSelectedSurfaces(viewerId);
        DuplicateSelectedBoundaryConditions(viewerId);
        DuplicateSelectedEnvelopes(viewerId);
        DuplicateSelectedCoordinateSurfaces(viewerId);
        return;
    }
    for (qint64 itemId : topItems)
        DuplicateItem(itemId, false);
}

void CKelvoSimulation::DuplicateSelectedBoundaryConditions(qint64 viewerId)
{
    // The pairs are fixed before any copy exists, so a new condition cannot be picked up and
    // copied again.
    const QVector<QPair<qint64, qint64>> pairs = SelectedBCPairs(viewerId, GetSimulationId());
    for (const auto &pair : pairs) {
        if (auto *zone = dynamic_cast<CZone *>(GetItem(pair.first, -1)))
            zone->DuplicateBC(pair.second);
    }
    RefreshItems();
}

void CKelvoSimulation::DuplicateSelectedEnvelopes(qint64 viewerId)
{
    const QVector<QPair<qint64, qint64>> pairs = SelectedEnvelopePairs(viewerId, GetSimulationId());
    for (const auto &pair : pairs) {
        if (auto *zone = dynamic_cast<CZone *>(GetItem(pair.first, -1)))
            zone->DuplicateEnvelope(pair.second);
    }
    // One refresh serves all the copies, and it also runs when no envelope was selected.
    RefreshItems();
}

// The leading :: in the call is needed: without it the name would find this member, which takes
// one argument, instead of the free function.
void CKelvoSimulation::DuplicateSelectedSurfaces(qint64 viewerId)
{
    ::DuplicateSelectedSurfaces(GetSimulationId(), viewerId, kSurfaceType);
}

// Differs from the surfaces above only in the type passed on, so each call copies its own kind of
// surface.
void CKelvoSimulation::DuplicateSelectedCoordinateSurfaces(qint64 viewerId)
{
    ::DuplicateSelectedSurfaces(GetSimulationId(), viewerId, kCoordinateSurfaceType);
}
