/*
 * Keeps a simulation's items in one list sorted by ascending id, and its solution times in two
 * parallel arrays, times and codes. Lookups search the item list by bisection, so whatever inserts
 * an item has to keep the order, which InsertItem does for the factories. Removals feed marks that
 * GetNextItemId reads, so a removed id is not given out again until the numbering restarts. Time
 * queries go through a 1-based, possibly fractional step: StepOf turns a time or code into a step
 * and ValueAtStep turns a step back into a value. Work on viewers and processes goes through the
 * document host and is skipped when there is none.
 */
#include "core/simulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace
{
// Keys of the simulation's record: a changed string no longer finds the value stored under the old
// one.
const QString kName = QStringLiteral("Name");
const QString kToolTip = QStringLiteral("ToolTip");
const QString kWorkingDirectory = QStringLiteral("Run.WorkingDirectory");

// The common value of the existing items, or multiple when two differ.
template <typename T, typename Getter>
T CommonValue(const ISimulation &simulation, const QVector<qint64> &itemIds, const T &initial,
              const T &multiple, Getter get)
{
    // Ids that name no item are skipped, and when none names one the initial value comes back. The
    // first item found sets the reference, so values 3, 3, 5 end at the third item with multiple.
    T reference = initial;
    bool first = true;
    for (qint64 id : itemIds) {
        const CItem *item = simulation.GetItem(id, -1);
        if (!item)
            continue;
        const T value = get(item);
        if (first) {
            reference = value;
            first = false;
        } else if (!(value == reference)) {
            return multiple;
        }
    }
    return reference;
}
} // namespace

ISimulation::ISimulation(qint64 moduleId) : m_moduleId(moduleId) {}

ISimulation::~ISimulation()
{
    // The derived part is already destroyed here, so virtual calls that an item's destructor makes
    // on the simulation reach this class's versions, not the module's.
    DeleteAllItems();
}

void ISimulation::DeleteAllItems()
{
    // The list is emptied before the first destructor runs, so a lookup made while an item is
    // being deleted finds nothing instead of a pointer to an item already gone.
    const QList<CItem *> items = m_items;
    m_items.clear();
    qDeleteAll(items);
    RestartItemIds();
}

void ISimulation::SetSimulationId(qint64 id)
{
    m_simulationId = id;
    for (CItem *item : qAsConst(m_items))
        item->SetSimulationId(id);
}

void ISimulation::SetName(const QString &name)
{
    // Setting the present name again stores nothing and sends no notification.
    if (name == GetName())
        return;
    SetString(kName, name, QString());
    if (IDocumentHost *host = DocumentHost::Get())
        host->EmitSimulationNameChanged(m_simulationId);
}

QString ISimulation::GetName() const
{
    return GetString(kName, QString());
}

void ISimulation::SetToolTip(const QString &toolTip)
{
    SetString(kToolTip, toolTip, GetName());
}

QString ISimulation::GetToolTip() const
{
    // The fallback is the name at the time of the call, so it follows a later renaming.
    return GetString(kToolTip, GetName());
}

QIcon ISimulation::GetIcon() const
{
    return QIcon();
}

qint64 ISimulation::GetTotalPointCount() const
{
    qint64 total = 0;
    for (const CItem *item : m_items)
        total += item->GetPointCount();
    return total;
}

qint64 ISimulation::GetTotalCellCount() const
{
    qint64 total = 0;
    for (const CItem *item : m_items)
        total += item->GetCellCount();
    return total;
}

QByteArray ISimulation::WriteDataReference() const
{
    return QByteArray();
}

bool ISimulation::MatchesDataReference(const QByteArray &) const
{
    return false;
}

bool ISimulation::LoadModuleData()
{
    return false;
}

void ISimulation::RefreshItems()
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId))
        host->UpdateViewer(viewer, true, true);
}

bool ISimulation::GetDrawableOptionA() const
{
    return true;
}

bool ISimulation::GetDrawableOptionB() const
{
    return true;
}

QString ISimulation::ConfirmClose() const
{
    return QString();
}

QString ISimulation::UnsavedOrRunningQuestion() const
{
    // Serialises the whole simulation on each call, so the cost grows with its contents. The two
    // flags then pick one of four answers: nothing to ask, run only, unsaved and running, or
    // unsaved only.
    const bool unchanged = GetSavedBytes() == Save();
    const bool running = IsRunning();
    const auto text = [](const char *source) { return QCoreApplication::translate("ISimulation", source); };
    if (unchanged && !running)
        return QString();
    if (unchanged)
        return text("Closing simulation '%1' will terminate its run. Continue?").arg(GetName());
    if (running)
        return text("Simulation '%1' data is not saved. Closing the simulation will also terminate its run. "
                    "Continue?")
            .arg(GetName());
    return text("Simulation '%1' data is not saved. Continue?").arg(GetName());
}

void ISimulation::UpdateModuleSelectables() {}

qint64 ISimulation::GetNextItemId() const
{
    // The last item has the largest id because the list ascends. With ids 1, 2, 5 left and 7
    // removed earlier the result is 8; in an empty simulation without marks it is 0 + 1 = 1.
    const qint64 last = m_items.isEmpty() ? 0 : m_items.last()->GetItemId();
    return std::max({last, m_largestRemovedId, GetInt64(LastItemIdKey(), 0)}) + 1;
}

void ISimulation::KeepRemovedItemId(qint64 itemId)
{
    // Call this after the item has left the list, since the comparison below reads the last id
    // still there. With ids 1 to 5, removing 3 writes nothing to the record because 5 remains;
    // removing 5 next gives mark 5 above last id 4, so 5 is stored and the next id is 6.
    m_largestRemovedId = std::max(m_largestRemovedId, itemId);
    // The record keeps the mark only once it passes every id left: a
    // simulation that never lost its newest item saves the bytes it did.
    const qint64 last = m_items.isEmpty() ? 0 : m_items.last()->GetItemId();
    const qint64 mark = std::max(m_largestRemovedId, GetInt64(LastItemIdKey(), 0));
    if (mark > last)
        SetInt64(LastItemIdKey(), mark, 0);
}

void ISimulation::RestartItemIds()
{
    // Both marks have to go: GetNextItemId takes the larger of them, so one left behind would keep
    // the numbering from starting at 1.
    m_largestRemovedId = 0;
    SetInt64(LastItemIdKey(), 0, 0);
}

int ISimulation::IndexOfItem(qint64 itemId, qint64 secondaryKey) const
{
    // Relies on ascending ids: anything outside the first and last id is ruled out at once. Items
    // may share an id and differ in secondary key, and such items lie next to each other, so the
    // search first finds one of the run and then looks along it for the key.
    const int count = m_items.size();
    if (count == 0 || itemId < m_items.first()->GetItemId() || itemId > m_items.last()->GetItemId())
        return -1;
    auto idAt = [this](int i) { return m_items.at(i)->GetItemId(); };

    int low = 0;
    int high = count - 1;
    int found = -1;
    // Remembers where the run of equal ids was met, which decides the directions in which it has
    // to be walked for the key.
    enum { FromFirst, FromLast, FromMiddle } start = FromMiddle;
    if (idAt(0) == itemId) {
        found = 0;
        start = FromFirst;
    } else if (idAt(high) == itemId) {
        found = high;
        start = FromLast;
    } else {
        // Neither end has the id, so low stays below it and high above it throughout. For ids 1,
        // 3, 4, 7 and id 4 the middle is index 1, low moves there, and the next middle, index 2,
        // matches. For id 5 low ends at 2 and high at 3, and with no index between them the id is
        // absent.
        while (high - low >= 2) {
            const int middle = (low + high) / 2;
            const qint64 id = idAt(middle);
            if (id == itemId) {
                found = middle;
                break;
            }
            if (id < itemId)
                low = middle;
            else
                high = middle;
        }
        if (found < 0)
            return -1;
    }
    // With any key allowed, the item returned is whichever of the run the search met, not
    // necessarily its first.
    if (secondaryKey == -1)
        return found;

    auto keyMatches = [this, secondaryKey](int i) { return m_items.at(i)->GetSecondaryKey() == secondaryKey; };
    switch (start) {
    case FromFirst:
        // The run starts at the list's first entry, so walking forward covers it whole, even when
        // it reaches the last entry.
        for (int i = 0; i < count && idAt(i) == itemId; ++i) {
            if (keyMatches(i))
                return i;
        }
        break;
    case FromLast:
        // The run ends at the list's last entry and did not match the first one, so walking
        // backward covers it.
        for (int i = count - 1; i >= 0 && idAt(i) == itemId; --i) {
            if (keyMatches(i))
                return i;
        }
        break;
    case FromMiddle:
        // The bisection may land inside the run, so both sides are walked from the hit. The bounds
        // low and high hold other ids and end the walk at the latest.
        for (int i = found; i >= low && idAt(i) == itemId; --i) {
            if (keyMatches(i))
                return i;
        }
        for (int i = found + 1; i <= high && idAt(i) == itemId; ++i) {
            if (keyMatches(i))
                return i;
        }
        break;
    }
    return -1;
}

CItem *ISimulation::GetItem(qint64 itemId, qint64 secondaryKey) const
{
    const int index = IndexOfItem(itemId, secondaryKey);
    return index < 0 ? nullptr : m_items.at(index);
}

QList<CItem *> ISimulation::GetItemsOfKind(qint64 kind) const
{
    QList<CItem *> items;
    for (CItem *item : m_items) {
        if (kind == -1 || item->GetKind() == kind)
            items.append(item);
    }
    return items;
}

QList<CItem *> ISimulation::FindItemsByKey(qint64 kind, const QByteArray &key) const
{
    QList<CItem *> items;
    // Items without a match key would otherwise all match each other through an empty key.
    if (key.isEmpty())
        return items;
    for (CItem *item : m_items) {
        if (item->GetKind() == kind && item->GetMatchKey() == key)
            items.append(item);
    }
    return items;
}

QVector<qint64> ISimulation::GetItemIdsOfKind(qint64 kind) const
{
    QVector<qint64> ids;
    for (const CItem *item : GetItemsOfKind(kind))
        ids.append(item->GetItemId());
    return ids;
}

QList<QPoint> ISimulation::GetItemKeysOfKind(qint64 kind) const
{
    QList<QPoint> keys;
    for (const CItem *item : GetItemsOfKind(kind))
        keys.append(QPoint(static_cast<int>(item->GetItemId()), static_cast<int>(item->GetSecondaryKey())));
    return keys;
}

void ISimulation::RemoveItemsOfKind(qint64 kind)
{
    QVector<qint64> removed;
    // Walks from the end, so that taking an item out does not shift the indices still to be
    // visited.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        CItem *item = m_items.at(i);
        if (kind != -1 && item->GetKind() != kind)
            continue;
        removed.append(item->GetItemId());
        m_items.removeAt(i);
        delete item;
    }
    // With kind -1 the list is empty by now and the numbering can restart. Otherwise the largest
    // removed id is enough, since the marks only ever compare against a maximum.
    if (kind == -1)
        RestartItemIds();
    else if (!removed.isEmpty())
        KeepRemovedItemId(*std::max_element(removed.cbegin(), removed.cend()));
    // References are dropped only after the deletions, so the calls reach surviving items alone.
    for (qint64 id : qAsConst(removed)) {
        for (CItem *item : qAsConst(m_items))
            item->RemoveReferencesTo(id);
    }
}

void ISimulation::RemoveItem(qint64 itemId, qint64 secondaryKey)
{
    const int index = IndexOfItem(itemId, secondaryKey);
    if (index < 0)
        return;
    // The item leaves the list before its destructor runs. The mark is updated afterwards because
    // it is compared with the last id that remains.
    delete m_items.takeAt(index);
    KeepRemovedItemId(itemId);
    // Another item under the same id keeps the references alive.
    if (IndexOfItem(itemId, -1) >= 0)
        return;
    for (CItem *item : qAsConst(m_items))
        item->RemoveReferencesTo(itemId);
}

qint64 ISimulation::FindItemByReference(const QByteArray &bytes) const
{
    // A reference names an id: only the items of that id, which the
    // ascending list keeps together, can match. Readers resolve thousands of
    // references, so the list is never walked for one.
    QDataStream in(bytes);
    qint64 id = 0;
    in >> id;
    qint64 shifted = 0;
    // Bytes too short to hold an id, or a sum beyond 64 bits, match nothing. With an offset of
    // 100, a reference to id 5 looks for item 105.
    if (in.status() != QDataStream::Ok || __builtin_add_overflow(id, m_itemIdOffset, &shifted))
        return -1;
    // Gives the first item of the id, so the loop sees the whole run of equal ids and stops at the
    // first other id.
    auto item = std::lower_bound(m_items.cbegin(), m_items.cend(), shifted,
                                 [](const CItem *listed, qint64 value) { return listed->GetItemId() < value; });
    for (; item != m_items.cend() && (*item)->GetItemId() == shifted; ++item) {
        if ((*item)->MatchesReference(bytes, m_itemIdOffset))
            return shifted;
    }
    return -1;
}

qint64 ISimulation::DuplicateItem(qint64 itemId, bool keepParent)
{
    // The list holds pointers, so the source pointer stays good while the factory and the
    // recursion below add items to the list.
    CItem *source = GetItem(itemId, -1);
    if (!source)
        return -1;
    // Selectables are held back until the copy has its data and children; they are made near the
    // end.
    const qint64 newId = CreateItem(source->GetKind(), source->GetSubKind(), false, -1, -1, 0);
    if (newId == -1)
        return -1;
    CItem *copy = GetItem(newId, -1);
    if (!copy)
        return -1;
    copy->CopyFrom(*source);
    // Sets the new id again after CopyFrom, so that the copy is listed under its own id whatever
    // was copied, as the ascending order requires.
    copy->SetItemId(newId);
    copy->CheckGrid();

    if (!keepParent) {
        copy->SetParent(-1, false);
    } else {
        const qint64 parentId = copy->GetParentId();
        if (parentId != -1) {
            // The copy names the source's parent, but that parent does not list the copy yet, so
            // the link is completed from its side.
            if (CItem *parent = GetItem(parentId, -1))
                parent->AddChild(newId, false);
        }
    }

    // The copy's child ids are read first and then cleared, so that it does not share children
    // with the source. Each child is duplicated without a parent and attached here. If item 4 has
    // the childless children 5 and 6 and no larger id was used, the copy becomes 7 and its
    // children 8 and 9.
    const QVector<qint64> children = copy->GetChildIds(-1, false);
    copy->RemoveAllChildren(true);
    for (qint64 childId : children) {
        const qint64 childCopy = DuplicateItem(childId, false);
        copy->AddChild(childCopy, false);
    }

    copy->CreateSelectables(-1);
    // Each viewer keeps its own display state, so the source's state is carried over viewer by
    // viewer, after the selectables have been made.
    if (IDocumentHost *host = DocumentHost::Get()) {
        for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId))
            copy->LoadDisplayState(source->SaveDisplayState(viewer), viewer, 1.7);
    }
    return newId;
}

void ISimulation::SetItemsNamePart(const QVector<qint64> &itemIds, qint64 index, const QString &text)
{
    // An id that names no item is skipped, here and in the setters below, so the remaining items
    // still get the value. Where several items share an id, only the one that GetItem finds is
    // changed.
    for (qint64 id : itemIds) {
        if (CItem *item = GetItem(id, -1))
            item->SetNamePart(text, index);
    }
}

void ISimulation::SetItemsBool(const QVector<qint64> &itemIds, const QString &key, bool value, bool defaultValue)
{
    for (qint64 id : itemIds) {
        if (CItem *item = GetItem(id, -1))
            item->SetBool(key, value, defaultValue);
    }
}

void ISimulation::SetItemsInt64(const QVector<qint64> &itemIds, const QString &key, qint64 value,
                                qint64 defaultValue)
{
    for (qint64 id : itemIds) {
        if (CItem *item = GetItem(id, -1))
            item->SetInt64(key, value, defaultValue);
    }
}

void ISimulation::SetItemsDouble(const QVector<qint64> &itemIds, const QString &key, double value,
                                 double defaultValue)
{
    for (qint64 id : itemIds) {
        if (CItem *item = GetItem(id, -1))
            item->SetDouble(key, value, defaultValue);
    }
}

void ISimulation::SetItemsString(const QVector<qint64> &itemIds, const QString &key, const QString &value,
                                 const QString &defaultValue)
{
    for (qint64 id : itemIds) {
        if (CItem *item = GetItem(id, -1))
            item->SetString(key, value, defaultValue);
    }
}

QString ISimulation::GetItemsText(const QVector<qint64> &itemIds, qint64 index) const
{
    return CommonValue<QString>(*this, itemIds, QString(), QStringLiteral("-Multiple-"),
                                [index](const CItem *item) { return item->GetNamePart(index); });
}

QString ISimulation::GetItemsString(const QVector<qint64> &itemIds, const QString &key,
                                    const QString &defaultValue, const QString &multipleValue) const
{
    return CommonValue<QString>(*this, itemIds, defaultValue, multipleValue, [&](const CItem *item) {
        return item->GetString(key, defaultValue);
    });
}

qint64 ISimulation::GetItemsInt64(const QVector<qint64> &itemIds, const QString &key, qint64 defaultValue,
                                  qint64 multipleValue) const
{
    return CommonValue<qint64>(*this, itemIds, defaultValue, multipleValue,
                               [&](const CItem *item) { return item->GetInt64(key, defaultValue); });
}

double ISimulation::GetItemsDouble(const QVector<qint64> &itemIds, const QString &key, double defaultValue,
                                   double multipleValue) const
{
    return CommonValue<double>(*this, itemIds, defaultValue, multipleValue,
                               [&](const CItem *item) { return item->GetDouble(key, defaultValue); });
}

int ISimulation::GetItemsCheckState(const QVector<qint64> &itemIds, const QString &key, bool defaultValue) const
{
    // 1 stands for "differ"; the values themselves map to 0 and 2.
    const int state = CommonValue<int>(*this, itemIds, defaultValue ? 2 : 0, 1, [&](const CItem *item) {
        // The mapping follows Qt::CheckState, unchecked 0 and checked 2. Items that are all
        // checked give 2, one checked and one unchecked give 1, and no items at all give the
        // default's state.
        return item->GetBool(key, defaultValue) ? 2 : 0;
    });
    return state;
}

DVector3D ISimulation::GetItemsDVector3D(const QVector<qint64> &itemIds, const QString &key,
                                         const DVector3D &defaultValue, const DVector3D &multipleValue) const
{
    return CommonValue<DVector3D>(*this, itemIds, defaultValue, multipleValue,
                                  [&](const CItem *item) { return item->GetDVector3D(key, defaultValue); });
}

void ISimulation::BuildSelectables(qint64 viewerId, qint64 sourceViewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId)) {
            // An id of -1 would start this same loop again without end.
            if (viewer != -1)
                BuildSelectables(viewer, sourceViewerId);
        }
        return;
    }
    if (sourceViewerId == -1) {
        for (CItem *item : qAsConst(m_items))
            item->CreateSelectables(viewerId);
        return;
    }
    // Ids are collected first and looked up again before each deletion, so a selectable that
    // already went together with an earlier one is skipped instead of being used through a stale
    // pointer.
    QVector<qint64> ids;
    for (ISelectable *s : host->GetSelectables(viewerId, m_simulationId, -1, false))
        ids.append(s->GetSelectableId());
    for (qint64 id : qAsConst(ids)) {
        if (ISelectable *s = host->GetSelectable(viewerId, m_simulationId, id))
            host->DeleteSelectable(s, true);
    }
    for (ISelectable *s : host->GetSelectables(sourceViewerId, m_simulationId, -1, false))
        s->CloneForViewer(viewerId, s->GetItemId());
    // Parents are attached in a pass of their own, once the clones exist, so the order of cloning
    // does not matter.
    for (CItem *item : qAsConst(m_items))
        item->AttachSelectableToParent(viewerId);
}

QVector<qint64> ISimulation::GetModuleSelectableIds(qint64) const
{
    return QVector<qint64>();
}

void ISimulation::InsertTimeStep(double time, qint64 code, qint64 low, qint64 high)
{
    // A NaN time has no place in an ordered table and would never end the
    // search below.
    if (std::isnan(time))
        return;
    const qint64 count = m_times.size();
    // An empty range means append without a search; the caller then answers for the order.
    if (low > high || count == 0) {
        m_times.append(time);
        m_timeCodes.append(code);
        return;
    }
    // Limits the range to valid indices: with 5 entries, low -2 and high 9 become 0 and 4.
    low = qBound<qint64>(0, low, count - 1);
    high = qBound<qint64>(low, high, count - 1);
    while (true) {
        // A time that is already present takes the new code and the table keeps its length.
        if (time == m_times.at(low)) {
            m_timeCodes[low] = code;
            return;
        }
        if (time == m_times.at(high)) {
            m_timeCodes[high] = code;
            return;
        }
        // Stays -1 while the place is unknown. A time outside the range goes directly at its edge,
        // so a caller that narrows the range has to bracket the right place.
        qint64 at = -1;
        if (time < m_times.at(low))
            at = low;
        else if (time > m_times.at(high))
            at = high + 1;
        else if (high - low <= 1)
            at = high;
        if (at >= 0) {
            // Both arrays get their entry at the same index; a step reads the time and the code of
            // one entry only while they stay parallel.
            m_times.insert(static_cast<int>(at), time);
            m_timeCodes.insert(static_cast<int>(at), code);
            return;
        }
        // The range spans at least two steps here, so the middle lies strictly inside and each
        // round shrinks it. Inserting 1.5 into 0, 1, 2, 3 moves low to 1, then high to 2, and the
        // time goes in at index 2.
        const qint64 middle = (low + high) / 2;
        if (m_times.at(middle) >= time)
            high = middle;
        else
            low = middle;
    }
}

void ISimulation::AddTimeStep(double time, qint64 code)
{
    // The time queries answer -1.0 for a missing entry, so it cannot also be a time in the table.
    if (time == -1.0)
        return;
    // On an empty table the range is 0 to -1, which takes the append branch.
    InsertTimeStep(time, code, 0, m_times.size() - 1);
}

namespace
{
// Linear interpolation over values at a 1-based, possibly fractional step;
// -1.0 for a missing entry.
double ValueAtStep(const QVector<double> &values, double step)
{
    const int count = values.size();
    if (count == 0)
        return -1.0;
    const double x = step - 1.0;
    // A NaN would pass through to the conversion to int below, which has no defined result for it.
    if (std::isnan(x))
        return -1.0;
    // Limits the value while it is still a double, so huge or infinite steps cannot overflow the
    // int. Steps before the first entry give the first value, steps beyond the last the last one.
    const int lo = static_cast<int>(qBound(0.0, std::floor(x), static_cast<double>(count - 1)));
    const int hi = static_cast<int>(qBound(0.0, std::ceil(x), static_cast<double>(count - 1)));
    if (lo != hi) {
        // For values 10, 20, 40 and step 2.25, x is 1.25, lo 1, hi 2 and f 0.25, which gives 0.75
        // * 20 + 0.25 * 40 = 25. Equal indices, from a whole or limited step, skip this and the
        // division by zero it would bring.
        const double f = (x - lo) / (hi - lo);
        return (1.0 - f) * values.at(lo) + f * values.at(hi);
    }
    return values.at(lo);
}

QVector<double> CodesAsDoubles(const QVector<qint64> &codes)
{
    // A double holds integers exactly up to 2^53 in magnitude; larger codes may be rounded.
    QVector<double> values;
    values.reserve(codes.size());
    for (qint64 code : codes)
        values.append(static_cast<double>(code));
    return values;
}
} // namespace

double ISimulation::GetTimeAtStep(double step) const
{
    return ValueAtStep(m_times, step);
}

double ISimulation::GetTimeCodeAtStep(double step) const
{
    // Codes are interpolated like times: codes 100 and 200 give 150 at step 1.5.
    return ValueAtStep(CodesAsDoubles(m_timeCodes), step);
}

double ISimulation::GetTimeCodeAtTime(double time) const
{
    // The step links the two arrays: with times 0 and 1 and codes 100 and 200, time 0.25 is step
    // 1.25 and code 125.
    return GetTimeCodeAtStep(GetStepAtTime(time));
}

double ISimulation::StepOf(const QVector<double> &values, double value)
{
    const int count = values.size();
    if (count == 0)
        return -1.0;
    // Before the first entry is step 1: the step is shown to the user (time
    // index columns), and the last step would name a time never reached.
    if (value == -1.0 || value <= values.first())
        return 1.0;
    // Scans entry by entry instead of bisecting, because codes are ordered by their times and need
    // not ascend; the first exact hit or enclosing pair wins. For values 10, 20, 40, value 25 lies
    // in the second gap: 2 + 5 / 20 = 2.25, the step that ValueAtStep turns back into 25.
    for (int i = 1; i < count; ++i) {
        if (value == values.at(i))
            return i + 1.0;
        if (value > values.at(i - 1) && value < values.at(i))
            return i + (value - values.at(i - 1)) / (values.at(i) - values.at(i - 1));
    }
    return count;
}

double ISimulation::GetStepAtTime(double time) const
{
    return StepOf(m_times, time);
}

double ISimulation::GetTimeAtTimeCode(double code) const
{
    return GetTimeAtStep(GetStepAtTimeCode(code));
}

double ISimulation::GetStepAtTimeCode(double code) const
{
    return StepOf(CodesAsDoubles(m_timeCodes), code);
}

double ISimulation::GetSolutionTime(double code) const
{
    return GetTimeAtTimeCode(code);
}

bool ISimulation::GetModuleFlag() const
{
    return false;
}

QPair<double, double> ISimulation::GetTimeRange() const
{
    // Without times both ends are -1.0.
    return qMakePair(GetTimeAtStep(1.0), GetTimeAtStep(static_cast<double>(GetTimeStepCount())));
}

qint64 ISimulation::CreateExtremePoints(qint64 viewerId, bool select)
{
    Q_UNUSED(viewerId)
    Q_UNUSED(select)
    return -1;
}

void ISimulation::FillForceReferenceValues(CDataPack *) {}

void ISimulation::PrepareDataFilter(IForceDataFilter *) {}

QVector<qint64> ISimulation::GetDefaultIntersectedItems(qint64) const
{
    return {};
}

bool ISimulation::HasGradientVariables() const
{
    return false;
}

double ISimulation::GetGamma() const
{
    return 1.4;
}

double ISimulation::GetGasConstant() const
{
    return 287.22;
}

bool ISimulation::IsGasPropertySeeded() const
{
    return false;
}

double ISimulation::GetFreeStreamPressure() const
{
    // With density 1 this makes gamma * pressure / density equal to 1. GetGamma is virtual, so a
    // kind that overrides it changes this pressure too.
    return 1.0 / GetGamma();
}

double ISimulation::GetFreeStreamDensity() const
{
    return 1.0;
}

double ISimulation::GetFreeStreamVelocity() const
{
    return 1.0;
}

bool ISimulation::IsFreeStreamSeeded() const
{
    return false;
}

void ISimulation::SetDefaultDisplayType(ISelectable *selectable)
{
    if (!selectable)
        return;
    const CItem *item = GetItem(selectable->GetItemId(), -1);
    // A selectable whose item cannot be found is treated like one not marked "Is2D".
    const bool is2D = item && item->GetBool(QStringLiteral("Is2D"), false);
    selectable->SetDisplayType(is2D ? 1 : 2, false);
}

ISolverProcess *ISimulation::GetProcess() const
{
    IDocumentHost *host = DocumentHost::Get();
    return host ? host->GetProcess(m_simulationId) : nullptr;
}

bool ISimulation::IsRunning() const
{
    const ISolverProcess *process = GetProcess();
    return process && process->GetProcessState() != 0;
}

bool ISimulation::KillRun()
{
    if (IsRunning())
        GetProcess()->Kill();
    return true;
}

QString ISimulation::GetWorkingDirectory() const
{
    // A relative directory is tested against the process's current directory and returned as
    // stored, not made absolute.
    const QString directory = GetString(kWorkingDirectory, QString());
    // A directory asked for but missing is not swapped for the file's: the
    // run would land where the user did not put it.
    if (!directory.isEmpty())
        return QFileInfo(directory).isDir() ? directory : QString();
    if (m_filePath.isEmpty())
        return QString();
    const QDir dir = QFileInfo(m_filePath).absoluteDir();
    return dir.exists() ? QDir::cleanPath(dir.absolutePath()) : QString();
}

QVector<qint64> ISimulation::GetItemIdsOfSelectables(const QVector<qint64> &selectableIds, qint64 viewerId) const
{
    QVector<qint64> ids;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return ids;
    for (qint64 id : selectableIds) {
        if (const ISelectable *s = host->GetSelectable(viewerId, m_simulationId, id))
            ids.append(s->GetItemId());
    }
    return ids;
}

QVector<qint64> ISimulation::GetSelectableIds(const QVector<qint64> &itemIds, qint64 viewerId) const
{
    QVector<qint64> ids;
    for (qint64 id : itemIds) {
        const CItem *item = GetItem(id, -1);
        // Items missing or without a selectable in this viewer are left out, so the result can be
        // shorter than itemIds and its positions need not correspond.
        const ISelectable *s = item ? item->GetSelectable(viewerId) : nullptr;
        if (s)
            ids.append(s->GetSelectableId());
    }
    return ids;
}

QVector<qint64> ISimulation::GetTopItemIdsOfSelectables(const QList<ISelectable *> &selectables) const
{
    QVector<qint64> ids;
    for (const ISelectable *s : selectables) {
        // Several selectables can belong to one item; it is listed once, at its first place.
        if (s && !ids.contains(s->GetItemId()))
            ids.append(s->GetItemId());
    }
    return RemoveDescendantItemIds(ids);
}

void ISimulation::TransformSelection(const QList<ISelectable *> &selectables, const STransform &transform,
                                     bool compose)
{
    // ApplyToTree hands the transform on to the children, so an item selected together with one of
    // its ancestors would be moved twice if it were not filtered out first.
    for (qint64 id : GetTopItemIdsOfSelectables(selectables)) {
        if (CItem *item = GetItem(id, -1))
            item->ApplyToTree(transform, compose);
    }
    RefreshItems();
}

bool ISimulation::HasAncestorIn(const CItem *item, const QVector<qint64> &ids) const
{
    // Parent chains from loaded bytes may loop: stop at the first repeat.
    QSet<qint64> seen;
    // The item's own id counts as seen, so a chain that leads back to it ends without making it
    // its own ancestor.
    seen.insert(item->GetItemId());
    qint64 parentId = item->GetParentId();
    while (parentId != -1 && !seen.contains(parentId)) {
        if (ids.contains(parentId))
            return true;
        seen.insert(parentId);
        const CItem *parent = GetItem(parentId, -1);
        if (!parent)
            break;
        parentId = parent->GetParentId();
    }
    return false;
}

QVector<qint64> ISimulation::RemoveDescendantItemIds(const QVector<qint64> &itemIds) const
{
    // Each pass keeps the survivors in reverse; two passes give the order back.
    auto pass = [this](const QVector<qint64> &ids) {
        QVector<qint64> kept;
        for (qint64 id : ids) {
            const CItem *item = GetItem(id, -1);
            // Ancestors are looked up among all the ids of the pass, not only those kept so far,
            // so a child listed before its parent is dropped too. For 5, 2, 5, 3 with 3 a child of
            // 2, the first pass gives 2, 5 and the second 5, 2.
            if (!item || kept.contains(id) || HasAncestorIn(item, ids))
                continue;
            kept.prepend(id);
        }
        return kept;
    };
    return pass(pass(itemIds));
}

int ISimulation::InsertItem(CItem *item, int listIndex)
{
    const qint64 id = item->GetItemId();
    const int count = m_items.size();
    // The index is tested before the neighbours are read, so none is read out of bounds. Equal
    // neighbours are allowed, since items with different secondary keys may share an id. For ids
    // 1, 3, 5, putting 4 at index 1 fails on the right neighbour 3 and it goes to index 2 instead.
    // An index of -1 also takes the sorted place.
    const bool fits = listIndex >= 0 && listIndex <= count &&
                      (listIndex == 0 || m_items.at(listIndex - 1)->GetItemId() <= id) &&
                      (listIndex == count || m_items.at(listIndex)->GetItemId() >= id);
    if (!fits) {
        // The lookup relies on ascending ids: put the item after those with
        // smaller or equal ids.
        listIndex = static_cast<int>(
            std::upper_bound(m_items.cbegin(), m_items.cend(), id,
                             [](qint64 value, const CItem *other) { return value < other->GetItemId(); }) -
            m_items.cbegin());
    }
    m_items.insert(listIndex, item);
    return listIndex;
}

CItem *ISimulation::TakeItemAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The caller owns the item from here on. Unlike RemoveItem, this neither marks the id as
    // removed nor drops other items' references to it.
    return m_items.takeAt(index);
}
