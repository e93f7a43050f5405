/*
 * Files each selectable under its viewer, simulation, item and own id, and answers lookups, bulk
 * selection and reference lists from those indexes. Registration stamps a growing rank and records
 * the keys used; removal and refiling work from that record, so the lists stay in registration
 * order even after an item id changes. Bulk selection sets the state on the selectables
 * themselves, then refreshes the viewer and the item panel once. Deletions that also destroy are
 * gathered into batches by a marker object, and a batch ends in one redraw for each viewer it
 * touched.
 */
#include "frame/selectablemanager.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <limits>

CSelectableManager *CSelectableManager::Instance()
{
    // Built on the first call, so the meta type is registered by the time a caller can connect to
    // the signals.
    static CSelectableManager manager;
    return &manager;
}

CSelectableManager::CSelectableManager()
{
    // Queued connections look argument types up by name, so the text has to match the type as the
    // signals spell it.
    qRegisterMetaType<ISelectable *>("ISelectable*");
}

// A linear walk over the viewers. Entries are appended and not removed, so an index stays valid,
// while a reference to an entry may not survive the next append.
int CSelectableManager::IndexOfViewer(qint64 viewerId) const
{
    for (int i = 0; i < m_viewers.size(); ++i) {
        if (m_viewers.at(i).viewerId == viewerId)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- registration

void CSelectableManager::AddSelectable(ISelectable *s)
{
    if (!s)
        return;
    const qint64 viewerId = s->GetViewerId();
    const qint64 simulationId = s->GetSimulationId();
    int v = IndexOfViewer(viewerId);
    if (v < 0) {
        SViewerEntry entry;
        entry.viewerId = viewerId;
        m_viewers.append(entry);
        v = m_viewers.size() - 1;
    }
    // Taken only after the append above, which may move the entries to new memory.
    SViewerEntry &viewer = m_viewers[v];
    // A selectable already filed in this viewer keeps its rank and its places; only the signal
    // goes out again.
    if (!viewer.filed.contains(s)) {
        // The counter is shared by all viewers, so ranks within one viewer can have gaps; only
        // their order matters. The keys are stored because later removal must find the lists used
        // now, whatever the selectable answers by then.
        const SFiled filed{m_nextRank++, s->GetSelectableId(), simulationId, s->GetItemId()};
        viewer.filed.insert(s, filed);
        viewer.selectables.append(s);
        viewer.byId[filed.selectableId].append(s);
        viewer.byItem[filed.itemId].append(s);
        // The id and its list are appended together, so one index serves both vectors.
        int m = viewer.simulationIds.indexOf(simulationId);
        if (m < 0) {
            viewer.simulationIds.append(simulationId);
            viewer.pairs.append(SelectableList());
            m = viewer.simulationIds.size() - 1;
        }
        viewer.pairs[m].append(s);
    }
    emit SignalSelectableCreated(s);
}

// Puts s back at its place in registration order by binary search. Its record must already be in
// viewer.filed, as a missing one would count as rank 0. With ranks 2, 5 and 9 listed, rank 7 goes
// in before the 9.
void CSelectableManager::InsertByRank(SelectableList &list, ISelectable *s, const SViewerEntry &viewer)
{
    const quint64 rank = viewer.filed.value(s).rank;
    const auto at = std::upper_bound(list.begin(), list.end(), rank, [&viewer](quint64 value, ISelectable *listed) {
        return value < viewer.filed.value(listed).rank;
    });
    list.insert(at, s);
}

// Takes s out of a list sorted by rank, trying both ends before a binary search, and returns false
// when s is not in it. The record in viewer.filed must still exist, because the search reads the
// ranks from there.
bool CSelectableManager::RemoveByRank(SelectableList &list, ISelectable *s, const SViewerEntry &viewer)
{
    // A closing simulation goes in the order of registration: no search.
    if (!list.isEmpty() && list.first() == s) {
        list.removeFirst();
        return true;
    }
    if (!list.isEmpty() && list.last() == s) {
        list.removeLast();
        return true;
    }
    const quint64 rank = viewer.filed.value(s).rank;
    const auto at = std::lower_bound(list.begin(), list.end(), rank, [&viewer](ISelectable *listed, quint64 value) {
        return viewer.filed.value(listed).rank < value;
    });
    if (at == list.end() || *at != s)
        return false;
    list.erase(at);
    return true;
}

// Drops s from the list under key, and the key itself with its last selectable. Lookups rely on no
// key having an empty list: GetSelectable takes the first element of a found list without
// checking.
void CSelectableManager::RemoveFromKey(QHash<qint64, SelectableList> &lists, qint64 key, ISelectable *s)
{
    const auto list = lists.find(key);
    if (list == lists.end())
        return;
    list->removeOne(s);
    // remove(), not erase(): erase() walks to the next entry, over every
    // bucket emptied before, which made removing thousands quadratic.
    if (list->isEmpty())
        lists.remove(key);
}

void CSelectableManager::DeleteSelectable(ISelectable *s, bool destroy)
{
    if (!s)
        return;
    if (m_picked == s)
        m_picked = nullptr;
    // Sent while s is still filed, so a directly connected slot can still look it up.
    emit SignalSelectableDeleted(s);
    if (IItemPanel *panel = CSimulationManager::Instance()->GetItemPanel(s->GetViewerId(), s->GetSimulationId()))
        panel->SlotSelectableDeleted(s);

    // Goes by the records and not by the viewer id s reports, so s is found wherever it was filed.
    for (SViewerEntry &viewer : m_viewers) {
        const auto filedAt = viewer.filed.constFind(s);
        if (filedAt == viewer.filed.cend())
            continue;
        // A copy, since the record itself is removed at the end of this pass.
        const SFiled filed = *filedAt;
        RemoveByRank(viewer.selectables, s, viewer);
        RemoveFromKey(viewer.byId, filed.selectableId, s);
        RemoveFromKey(viewer.byItem, filed.itemId, s);
        const int m = viewer.simulationIds.indexOf(filed.simulationId);
        // The last selectable of a simulation takes the simulation's slot with it, out of both
        // vectors at the same index so that they stay parallel.
        if (m >= 0 && RemoveByRank(viewer.pairs[m], s, viewer) && viewer.pairs.at(m).isEmpty()) {
            viewer.pairs.removeAt(m);
            viewer.simulationIds.removeAt(m);
        }
        // Has to come last: both calls to RemoveByRank above read the rank of s from this record.
        viewer.filed.remove(s);
    }
    if (destroy) {
        // Out of the selection at once, as the item panel counts it, while
        // it is still drawn; the view is drawn again once it and its
        // drawables are gone.
        s->SetSelected(false);
        s->SetFlag(false);
        s->DeleteLater();
        // Only a QObject can report its own destruction, so for anything else no redraw is
        // scheduled here.
        if (auto *object = dynamic_cast<QObject *>(s))
            UpdateViewerOnceGone(s->GetViewerId(), object);
    }
}

// Called once for each destroyed selectable, after its deletion was requested. Deleting A, B and C
// queues A, marker, B, C and leaves C as the last one; the marker is reached after A, then waits
// for C, and the viewers are redrawn once.
void CSelectableManager::UpdateViewerOnceGone(qint64 viewerId, QObject *deleted)
{
    if (!m_viewersToUpdate.contains(viewerId))
        m_viewersToUpdate.append(viewerId);
    if (m_goneMarker) {
        m_lastDeleted = deleted;
        return;
    }
    // The first selectable of a batch needs no tracking, as the marker queued behind it is reached
    // only after it is gone.
    m_lastDeleted = nullptr;
    m_goneMarker = new QObject;
    connect(m_goneMarker, &QObject::destroyed, this, &CSelectableManager::GoneMarkerReached);
    m_goneMarker->deleteLater();
}

void CSelectableManager::GoneMarkerReached()
{
    // Cleared first, because UpdateViewersOfDeleted returns at once while a marker is set, and so
    // that the next deletion starts a new batch.
    m_goneMarker = nullptr;
    // Null when the batch had a single selectable or the last one has been destroyed already; in
    // both cases there is nothing left to wait for.
    QObject *last = m_lastDeleted.data();
    m_lastDeleted = nullptr;
    if (last)
        connect(last, &QObject::destroyed, this, &CSelectableManager::UpdateViewersOfDeleted);
    else
        UpdateViewersOfDeleted();
}

void CSelectableManager::UpdateViewersOfDeleted()
{
    // A batch begun meanwhile redraws these viewers too once it is gone.
    if (m_goneMarker)
        return;
    // Copied and cleared before the redraws, so a deletion requested during one of them adds to a
    // fresh list and not to the one being walked.
    const QVector<qint64> viewers = m_viewersToUpdate;
    m_viewersToUpdate.clear();
    for (const qint64 viewerId : viewers)
        CWidgetManager::Instance()->UpdateViewer(viewerId, false, false);
}

// Moves s from the list of its recorded item to that of its current one. The old id comes from the
// record, since s itself already reports the new one. The other indexes do not depend on the item
// and stay as they are.
void CSelectableManager::ItemIdChanged(ISelectable *s)
{
    if (!s)
        return;
    for (SViewerEntry &viewer : m_viewers) {
        const auto filed = viewer.filed.find(s);
        if (filed == viewer.filed.end() || filed->itemId == s->GetItemId())
            continue;
        RemoveFromKey(viewer.byItem, filed->itemId, s);
        filed->itemId = s->GetItemId();
        // Inserted by rank and not appended: s may be older than selectables already listed under
        // the new item.
        InsertByRank(viewer.byItem[filed->itemId], s, viewer);
    }
}

// Compares addresses and reads nothing through the pointer, so it can be asked about an object
// that may already be gone.
bool CSelectableManager::ContainsSelectable(ISelectable *s) const
{
    for (const SViewerEntry &viewer : m_viewers) {
        if (viewer.filed.contains(s))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- lookups

const SelectableList &CSelectableManager::GetSelectablesOfViewer(qint64 viewerId) const
{
    const int v = IndexOfViewer(viewerId);
    // An unknown viewer gives the shared empty list. The reference points into the registry, so a
    // caller that registers or deletes selectables while walking it needs a copy.
    return v < 0 ? m_empty : m_viewers.at(v).selectables;
}

// Viewer -1 is no wildcard here: it is looked up like any other id. Only simulation -1 widens the
// result, to the whole viewer.
const SelectableList &CSelectableManager::GetSelectableList(qint64 viewerId, qint64 simulationId) const
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return m_empty;
    const SViewerEntry &viewer = m_viewers.at(v);
    if (simulationId == -1)
        return viewer.selectables;
    const int m = viewer.simulationIds.indexOf(simulationId);
    return m < 0 ? m_empty : viewer.pairs.at(m);
}

// Viewer -1 tries the viewers in the order they were first registered, and the first hit wins.
// Simulation -1 goes through the id hash, while a given simulation is searched by bisection in its
// own list.
ISelectable *CSelectableManager::GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const
{
    if (viewerId == -1) {
        for (const SViewerEntry &viewer : m_viewers) {
            if (ISelectable *s = GetSelectable(viewer.viewerId, simulationId, selectableId))
                return s;
        }
        return nullptr;
    }
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return nullptr;
    const SViewerEntry &viewer = m_viewers.at(v);
    if (simulationId == -1) {
        const auto found = viewer.byId.constFind(selectableId);
        // With several selectables under one id, the one registered first is returned.
        return found == viewer.byId.cend() ? nullptr : found->first();
    }
    const int m = viewer.simulationIds.indexOf(simulationId);
    if (m < 0)
        return nullptr;
    // The pair's list is in ascending id: selectables register as they are made.
    const SelectableList &list = viewer.pairs.at(m);
    const int n = list.size();
    if (n == 0)
        return nullptr;
    if (list.first()->GetSelectableId() == selectableId)
        return list.first();
    if (list.last()->GetSelectableId() == selectableId)
        return list.last();
    // Both ends have been compared by now, so an id outside their range, or a list with no middle,
    // is settled without a search.
    if (selectableId < list.first()->GetSelectableId() || selectableId > list.last()->GetSelectableId() || n < 3)
        return nullptr;
    int low = 0;
    int high = n - 1;
    // The id can only lie strictly between low and high, so the search ends when they are
    // neighbours. In 3, 5, 8, 12, 20 a search for 10 tests 8, then 12, and stops at low 2 and high
    // 3 with nothing found.
    while (high - low >= 2) {
        const int mid = (low + high) / 2;
        const qint64 id = list.at(mid)->GetSelectableId();
        if (id == selectableId)
            return list.at(mid);
        if (id < selectableId)
            low = mid;
        else
            high = mid;
    }
    return nullptr;
}

// With filter 6, mask 2 passes, mask 3 fails for its bit 1, and mask 0 fails for being below 1.
// Filter -1 lets every mask from 1 up pass.
bool CSelectableManager::PassesMask(qint64 selectableMask, qint64 filter)
{
    return selectableMask >= 1 && (selectableMask & ~filter) == 0;
}

SelectableList CSelectableManager::GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask,
                                                  bool maskResolved) const
{
    if (viewerId == -1) {
        SelectableList all;
        for (const SViewerEntry &viewer : m_viewers)
            all += GetSelectables(viewer.viewerId, simulationId, mask, maskResolved);
        return all;
    }
    // maskResolved has two effects: the mask is used as given, without replacing -2, and further
    // down it is compared with the base mask instead of the current one.
    const qint64 resolved = maskResolved ? mask : ResolveMask(simulationId, mask);
    const SelectableList &list = GetSelectableList(viewerId, simulationId);
    // Returns the list unfiltered, including selectables with a mask below 1, which PassesMask
    // would refuse.
    if (resolved == -1)
        return list;
    SelectableList result;
    for (ISelectable *s : list) {
        if (PassesMask(maskResolved ? s->GetBaseMask() : s->GetMask(), resolved))
            result.append(s);
    }
    return result;
}

SelectableList CSelectableManager::GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                           qint64 mask) const
{
    if (viewerId == -1) {
        SelectableList all;
        for (const SViewerEntry &viewer : m_viewers)
            all += GetSelectablesOfSubItem(viewer.viewerId, simulationId, itemId, mask);
        return all;
    }
    SelectableList result;
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return result;
    const SViewerEntry &viewer = m_viewers.at(v);
    const auto ofItem = viewer.byItem.constFind(itemId);
    if (ofItem == viewer.byItem.cend())
        return result;
    const qint64 resolved = ResolveMask(simulationId, mask);
    for (ISelectable *s : *ofItem) {
        // The item index covers the whole viewer, so other simulations are sorted out here, by the
        // simulation recorded at registration.
        if (simulationId != -1 && viewer.filed.value(s).simulationId != simulationId)
            continue;
        if (resolved == -1 || PassesMask(s->GetMask(), resolved))
            result.append(s);
    }
    return result;
}

SelectableList CSelectableManager::GetSelectablesOfDataFilter(qint64 viewerId, qint64 simulationId,
                                                              qint64 dataFilterId) const
{
    if (viewerId == -1) {
        SelectableList all;
        for (const SViewerEntry &viewer : m_viewers)
            all += GetSelectablesOfDataFilter(viewer.viewerId, simulationId, dataFilterId);
        return all;
    }
    SelectableList result;
    // Mask -1 keeps the type out of it: only the data filter list decides.
    for (ISelectable *s : GetSelectables(viewerId, simulationId, -1, false)) {
        if (s->GetAnalyzeDataFilterList().contains(dataFilterId))
            result.append(s);
    }
    return result;
}

SelectableList CSelectableManager::GetSelectedSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const
{
    if (viewerId == -1) {
        SelectableList all;
        for (const SViewerEntry &viewer : m_viewers)
            all += GetSelectedSelectables(viewer.viewerId, simulationId, mask);
        return all;
    }
    const qint64 resolved = ResolveMask(simulationId, mask);
    SelectableList result;
    for (ISelectable *s : GetSelectableList(viewerId, simulationId)) {
        // Not PassesMask: without its lower limit of 1, a selected selectable with mask 0 is kept
        // under every filter.
        if (s->IsSelected() && (resolved == -1 || (s->GetMask() & ~resolved) == 0))
            result.append(s);
    }
    return result;
}

// Reaches the selectables through the visible drawables and not through the registry's lists, so
// what only hidden drawables offer is left out. SelectAll and InvertSelection build on this.
SelectableList CSelectableManager::CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const
{
    if (viewerId == -1) {
        SelectableList all;
        for (const SViewerEntry &viewer : m_viewers)
            all += CollectSelectables(viewer.viewerId, simulationId, mask);
        return all;
    }
    const qint64 resolved = ResolveMask(simulationId, mask);
    SelectableList result;
    for (IDrawable *d : CDrawableManager::Instance()->GetDrawables(viewerId, simulationId)) {
        if (!d->IsVisible())
            continue;
        for (ISelectable *s : d->GetSelectables(resolved, true)) {
            // Several drawables may offer the same selectable. Without this check InvertSelection
            // would flip it twice and leave it unchanged.
            if (!result.contains(s))
                result.append(s);
        }
    }
    return result;
}

// Expects a mask that has been through ResolveMask. A -2 would be used as plain bits here, and as
// ~-2 is 1, only even masks would pass.
SelectableList CSelectableManager::FilterByMask(const SelectableList &list, qint64 mask)
{
    if (mask == -1)
        return list;
    SelectableList result;
    for (ISelectable *s : list) {
        if (PassesMask(s->GetMask(), mask))
            result.append(s);
    }
    return result;
}

// Values other than -2 pass through unchanged. An unknown simulation or module gives -1, which the
// lookups treat as no filter.
qint64 CSelectableManager::ResolveMask(qint64 simulationId, qint64 mask)
{
    if (mask != -2)
        return mask;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return -1;
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    if (!module)
        return -1;
    return module->GetDefaultMask(simulationId);
}

QVector<qint64> CSelectableManager::GetSelectableIds(const SelectableList &list)
{
    QVector<qint64> ids;
    ids.reserve(list.size());
    for (const ISelectable *s : list)
        ids.append(s->GetSelectableId());
    return ids;
}

// The masks come in the order of their first appearance in the list.
QVector<qint64> CSelectableManager::GetDistinctMasks(const SelectableList &list)
{
    QVector<qint64> masks;
    for (const ISelectable *s : list) {
        if (!masks.contains(s->GetMask()))
            masks.append(s->GetMask());
    }
    return masks;
}

// ---------------------------------------------------------------- aggregates

namespace {

// A bounding box corner over the selectables with the ids: corner reads one
// selectable's, pick keeps one component of two.
template <typename Corner, typename Pick>
DVector3D CombineCorners(const CSelectableManager &manager, const QVector<qint64> &selectableIds, double start,
                         Corner corner, Pick pick)
{
    // The start value must lose against any real corner. Ids that are not found are skipped, so if
    // none is found the result is still this value in all three components.
    DVector3D result(start, start, start);
    for (const qint64 id : selectableIds) {
        const ISelectable *s = manager.GetSelectable(-1, -1, id);
        if (!s)
            continue;
        DVector3D one;
        corner(*s, one);
        result = DVector3D(pick(result.x, one.x), pick(result.y, one.y), pick(result.z, one.z));
    }
    return result;
}

} // namespace

// Works per component: lower corners (1, 5, 2) and (3, 0, 4) give (1, 0, 2), which need not be the
// corner of any one selectable.
DVector3D CSelectableManager::GetBoundingBoxMin(const QVector<qint64> &selectableIds) const
{
    return CombineCorners(
        *this, selectableIds, std::numeric_limits<double>::max(),
        [](const ISelectable &s, DVector3D &lower) { s.GetBoundingBoxMin(lower); },
        [](double a, double b) { return std::min(a, b); });
}

DVector3D CSelectableManager::GetBoundingBoxMax(const QVector<qint64> &selectableIds) const
{
    // lowest() and not min(): for double, min() is the smallest positive value and would win over
    // every negative coordinate.
    return CombineCorners(
        *this, selectableIds, std::numeric_limits<double>::lowest(),
        [](const ISelectable &s, DVector3D &upper) { s.GetBoundingBoxMax(upper); },
        [](double a, double b) { return std::max(a, b); });
}

// An empty list gives a minimum above the maximum, which callers can use to tell that there is no
// range.
QPair<double, double> CSelectableManager::GetValueRange(const SelectableList &list, bool flag)
{
    QPair<double, double> range(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest());
    for (const ISelectable *s : list) {
        // Starts as the range so far, so a selectable that leaves it untouched changes nothing:
        // (2, 7) stays (2, 7).
        QPair<double, double> one(range);
        s->GetValueRange(one, flag);
        range.first = std::min(range.first, one.first);
        range.second = std::max(range.second, one.second);
    }
    return range;
}

QVector<qint64> CSelectableManager::GetVariableIds(const SelectableList &list)
{
    QVector<qint64> ids;
    for (const ISelectable *s : list) {
        QVector<qint64> used;
        s->GetVariableIds(used);
        for (const qint64 id : used) {
            // The id -1 stands for no variable, and an id shared by several selectables is listed
            // once.
            if (id != -1 && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

QPair<double, double> CSelectableManager::GetVariableRange(qint64 viewerId, qint64 simulationId,
                                                          const SelectableList &list)
{
    QPair<double, double> range(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest());
    CVariableManager *variables = CVariableManager::Instance();
    // The ids are distinct, so a variable shown by many selectables is asked for its range once.
    // Ranges (0, 4) and (-1, 2) combine to (-1, 4).
    for (const qint64 id : GetVariableIds(list)) {
        IVariable *variable = variables->GetVariable(id);
        if (!variable)
            continue;
        const ValueRange one = variable->GetValueRange(viewerId, simulationId, -1);
        range.first = std::min(range.first, one.first);
        range.second = std::max(range.second, one.second);
    }
    return range;
}

// ---------------------------------------------------------------- selection

void CSelectableManager::RefreshSelection(qint64 viewerId, qint64 simulationId)
{
    // Callers run this once after their loop, so a bulk change costs one redraw however many
    // selectables it touched. Without an item panel the redraw is all that happens.
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
    if (IItemPanel *panel = CSimulationManager::Instance()->GetItemPanel(viewerId, simulationId))
        panel->UpdateSelection();
}

// Replaces the selection within the viewer and simulation: whatever is not in selected is
// deselected. Entries of selected that are not registered there are not touched.
void CSelectableManager::SetSelected(qint64 viewerId, qint64 simulationId, const SelectableList &selected)
{
    const SelectableList &list = GetSelectableList(viewerId, simulationId);
    if (list.isEmpty())
        return;
    for (ISelectable *s : list)
        s->SetSelected(selected.contains(s));
    RefreshSelection(viewerId, simulationId);
}

void CSelectableManager::Select(qint64 viewerId, qint64 simulationId, ISelectable *s)
{
    // A null s matches no registered selectable, so it clears the selection.
    SetSelected(viewerId, simulationId, SelectableList{s});
}

// Selects by item instead of by selectable. Only main selectables of the given items end up
// selected; the others of those items are deselected along with the rest. Unlike SetSelected, it
// refreshes even when nothing is registered.
void CSelectableManager::SetSelection(qint64 viewerId, qint64 simulationId, const QVector<qint64> &itemIds)
{
    for (ISelectable *s : GetSelectableList(viewerId, simulationId))
        s->SetSelected(s->IsMainSelectable() && itemIds.contains(s->GetItemId()));
    RefreshSelection(viewerId, simulationId);
}

void CSelectableManager::ClearSelection(qint64 viewerId, qint64 simulationId)
{
    // Taken from the registry and not from the drawables, so hidden selectables lose their
    // selection too.
    const SelectableList &list = GetSelectableList(viewerId, simulationId);
    if (list.isEmpty())
        return;
    for (ISelectable *s : list)
        s->SetSelected(false);
    RefreshSelection(viewerId, simulationId);
}

// Adds to the selection: selectables that are hidden or outside the module's default mask keep the
// state they had.
void CSelectableManager::SelectAll(qint64 viewerId, qint64 simulationId)
{
    const SelectableList list = CollectSelectables(viewerId, simulationId, -2);
    if (list.isEmpty())
        return;
    for (ISelectable *s : list)
        s->SetSelected(true);
    RefreshSelection(viewerId, simulationId);
}

// Flips just what CollectSelectables returns for the default mask; a hidden selectable that was
// selected stays selected.
void CSelectableManager::InvertSelection(qint64 viewerId, qint64 simulationId)
{
    const SelectableList list = CollectSelectables(viewerId, simulationId, -2);
    if (list.isEmpty())
        return;
    for (ISelectable *s : list)
        s->SetSelected(!s->IsSelected());
    RefreshSelection(viewerId, simulationId);
}

// The item panel is brought up to date before the signal goes out, so directly connected slots
// find it current.
void CSelectableManager::UpdateSelectable(ISelectable *s)
{
    if (!s)
        return;
    if (IItemPanel *panel = CSimulationManager::Instance()->GetItemPanel(s->GetViewerId(), s->GetSimulationId()))
        panel->UpdateSelectable(s);
    emit SignalUpdateSelectable(s);
}

// Refreshes only the font of the panel row; no signal is sent and no viewer is redrawn.
void CSelectableManager::UpdateSelectableStyle(ISelectable *s)
{
    if (!s)
        return;
    if (IItemPanel *panel = CSimulationManager::Instance()->GetItemPanel(s->GetViewerId(), s->GetSimulationId()))
        panel->UpdateRowFont(s);
}

// ---------------------------------------------------------------- references

QByteArray CSelectableManager::WriteSelectableList(const QVector<qint64> &selectableIds) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count includes ids that cannot be resolved, so each id has to write an entry below, even
    // an empty one.
    out << qint64(selectableIds.size());
    for (const qint64 id : selectableIds) {
        // The id -1 is known to mean no selectable, which spares a search through every viewer.
        const ISelectable *s = id == -1 ? nullptr : GetSelectable(-1, -1, id);
        qint64 mask = 0;
        qint64 viewerId = -1;
        QByteArray simulationReference;
        QByteArray itemReference;
        QByteArray selectableReference;
        if (s) {
            mask = s->GetMask();
            viewerId = s->GetViewerId();
            selectableReference = s->SaveDisplayState();
            if (const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(s->GetSimulationId())) {
                simulationReference = simulation->WriteDataReference();
                if (s->GetItemId() != -1) {
                    if (const CItem *item = simulation->GetItem(s->GetItemId(), -1))
                        itemReference = item->GetReference();
                }
            }
        }
        // ReadSelectableList reads the five fields in this same order. For an id without a
        // selectable they are 0, -1 and three empty arrays, and the reader skips that entry.
        out << mask << viewerId << simulationReference << itemReference << selectableReference;
    }
    return bytes;
}

QVector<qint64> CSelectableManager::ReadSelectableList(const QByteArray &bytes, qint64 viewerId,
                                                       qint64 simulationId) const
{
    // The smallest entry: two 64-bit values and three empty byte arrays.
    constexpr qint64 kMinEntryBytes = 8 + 8 + 3 * 4;
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    // Refuses a count the bytes cannot hold before any entry is read. An entry takes at least 28
    // bytes, so 64 bytes after the 8 of the count allow 2 entries and a count of 3 is rejected.
    if (in.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - 8) / kMinEntryBytes)
        return QVector<qint64>();

    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    QVector<qint64> result;
    for (qint64 i = 0; i < count; ++i) {
        qint64 mask = 0;
        qint64 storedViewer = -1;
        QByteArray simulationReference;
        QByteArray itemReference;
        QByteArray selectableReference;
        in >> mask >> storedViewer >> simulationReference >> itemReference >> selectableReference;
        // An entry cut short discards the whole list, including the ids found so far.
        if (in.status() != QDataStream::Ok)
            return QVector<qint64>();
        if (selectableReference.isEmpty())
            continue;
        // Resolved in the simulation given by the caller; the stored viewer and simulation
        // reference are read only to move the stream on. Without that simulation the search runs
        // over selectables filed under item -1.
        const qint64 itemId = simulation ? simulation->FindItemByReference(itemReference) : -1;
        for (ISelectable *s : GetSelectablesOfSubItem(viewerId, simulationId, itemId, mask)) {
            // Every candidate of the item is offered the stored state, and each one that accepts
            // it is added. One entry can therefore give several ids or none, and the result need
            // not line up with the list that was written.
            if (s->LoadDisplayState(selectableReference))
                result.append(s->GetSelectableId());
        }
    }
    return result;
}
