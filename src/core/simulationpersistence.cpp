// Saving a simulation into bytes, loading bytes back into the live items,
// snapshots of the simulation with its viewers' display state, and the
// snapshot-based undo and redo.

#include "core/simulation.h"

#include "core/boundedread.h"
#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/item.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <limits>

namespace
{
using ItemKey = QPair<qint64, qint64>;

// The smallest item entry: four qint64 and an empty byte array's length.
constexpr qint64 kMinItemEntryBytes = 4 * 8 + 4;

struct SItemEntry
{
    qint64 id = 0;
    qint64 key = 0;
    qint64 kind = 0;
    qint64 subKind = 0;
    QByteArray bytes;
};

qint64 BytesLeft(const QDataStream &in)
{
    return in.device() ? in.device()->bytesAvailable() : 0;
}

// The simulation block: the record and every item entry, with the item id
// offset already added. False for bytes that end early or hold counts or ids
// that cannot be right.
bool ReadSimulationBlock(const QByteArray &bytes, qint64 offset, QByteArray &record, QVector<SItemEntry> &entries)
{
    QDataStream in(bytes);
    BoundedRead::Bytes(in, record);
    qint64 count = -1;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > BytesLeft(in) / kMinItemEntryBytes)
        return false;
    entries.clear();
    entries.reserve(static_cast<int>(count));
    for (qint64 i = 0; i < count; ++i) {
        SItemEntry entry;
        in >> entry.id >> entry.key >> entry.kind >> entry.subKind;
        if (!BoundedRead::Bytes(in, entry.bytes))
            return false;
        // Ids start at 1 (-1 stands for "any" or "next", and a later load
        // could not remove an item below 1); the largest id would leave no id
        // for the next new item. A key of -1 is "any key" to every look-up,
        // so such an item could be neither found again nor removed alone.
        if (__builtin_add_overflow(entry.id, offset, &entry.id) || entry.id < 1
            || entry.id == std::numeric_limits<qint64>::max() || entry.key == -1)
            return false;
        entries.append(entry);
    }
    return true;
}

struct SSnapshot
{
    bool hasData = false;
    QByteArray data;
    QVector<qint64> viewers;
    QVector<QByteArray> states;
};

bool ReadSnapshot(const QByteArray &bytes, bool withData, SSnapshot &snapshot)
{
    QDataStream in(bytes);
    snapshot.hasData = withData;
    if (withData)
        BoundedRead::Bytes(in, snapshot.data);
    qint32 count = -1;
    in >> count;
    // Each viewer takes its id and at least a byte array's length.
    if (in.status() != QDataStream::Ok || count < 0 || count > BytesLeft(in) / 12)
        return false;
    snapshot.viewers.resize(count);
    for (qint32 i = 0; i < count; ++i)
        in >> snapshot.viewers[i];
    snapshot.states.resize(count);
    for (qint32 i = 0; i < count; ++i) {
        if (!BoundedRead::Bytes(in, snapshot.states[i]))
            return false;
    }
    return in.status() == QDataStream::Ok;
}
} // namespace

QByteArray ISimulation::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CDataPack::Save();
    out << static_cast<qint64>(m_items.size());
    for (const CItem *item : m_items) {
        out << item->GetItemId() << item->GetSecondaryKey() << item->GetKind() << item->GetSubKind();
        out << item->Save();
    }
    return bytes;
}

bool ISimulation::Load(const QByteArray &bytes, double version)
{
    const qint64 simulationId = m_simulationId;
    const qint64 offset = m_itemIdOffset;
    const bool merge = m_mergeLoad;
    const int baseIndex = merge ? m_items.size() : 0;

    // The block is read whole first, so that bad bytes change nothing.
    QByteArray record;
    QVector<SItemEntry> entries;
    if (!ReadSimulationBlock(bytes, offset, record, entries)) {
        CDebugLog::Instance()->Log(QStringLiteral("Simulation data are cut off or corrupt"), 0);
        return false;
    }
    // What an item refuses shows only once it is loaded: until every item has
    // taken its bytes, the record, the list and the items loaded in place
    // keep what they held, and RestoreAfterFailedLoad puts it back.
    SLoadRollback rollback;
    rollback.items = m_items;
    const QSet<const CItem *> present(m_items.cbegin(), m_items.cend());
    if (!merge) {
        rollback.hasRecord = true;
        rollback.record = CDataPack::Save();
        if (!CDataPack::Load(record, version)) {
            CDebugLog::Instance()->Log(QStringLiteral("Simulation record is corrupt"), 0);
            return false;
        }
        // Like an item id, the mark must leave an id for the next new item.
        const qint64 mark = GetInt64(LastItemIdKey(), 0);
        if (mark < 0 || mark == std::numeric_limits<qint64>::max()) {
            CDataPack::Load(rollback.record, -1.0);
            CDebugLog::Instance()->Log(QStringLiteral("Simulation record is corrupt"), 0);
            return false;
        }
    }
    // Items the bytes no longer hold go below: the session keeps their ids,
    // while the record keeps the mark the bytes hold, so that an Undo gives
    // back the bytes as they were.
    const qint64 loadedMark = GetInt64(LastItemIdKey(), 0);

    QVector<ItemKey> presentKeys;
    presentKeys.reserve(m_items.size());
    for (const CItem *item : qAsConst(m_items))
        presentKeys.append(qMakePair(item->GetItemId(), item->GetSecondaryKey()));

    QSet<ItemKey> loadedKeys;
    QHash<const CItem *, int> loadedOrder;
    for (int i = 0; i < entries.size(); ++i) {
        const SItemEntry &entry = entries.at(i);
        CItem *item = GetItem(entry.id, entry.key);
        if (item && item->GetKind() == entry.kind && item->GetSubKind() == entry.subKind) {
            if (present.contains(item) && !rollback.itemBytes.contains(item))
                rollback.itemBytes.insert(item, item->Save());
        } else {
            // An item of another kind under the same id and key is replaced,
            // not kept beside the new one: two items with one identity could
            // not be told apart again. It goes without touching the other
            // items' references to its id, which the new item takes over.
            CItem *replaced = item;
            item = nullptr;
            const qint64 createdId =
                CreateItem(entry.kind, entry.subKind, false, baseIndex + i, entry.id, entry.key);
            if (createdId != -1) {
                // The new item sits among those of its id, beside the one it
                // replaces.
                int at = IndexOfItem(entry.id, -1);
                while (at > 0 && m_items.at(at - 1)->GetItemId() == entry.id)
                    --at;
                for (; at >= 0 && at < m_items.size() && m_items.at(at)->GetItemId() == entry.id; ++at) {
                    CItem *candidate = m_items.at(at);
                    if (candidate != replaced && candidate->GetSecondaryKey() == entry.key
                        && !loadedOrder.contains(candidate)) {
                        item = candidate;
                        break;
                    }
                }
            }
            // An entry the factory cannot make is skipped; an item it would
            // have replaced is not in the bytes and goes with the rest below.
            if (!item)
                continue;
            // Out of the list at once, so that no later entry finds it; it is
            // deleted once the load is through (and its address is not
            // reused meanwhile).
            if (replaced)
                rollback.takenOut.append(TakeItemAt(m_items.indexOf(replaced)));
        }
        if (!item->Load(entry.bytes, version) || !item->OffsetItemIds(offset)) {
            CDebugLog::Instance()->Log(
                QStringLiteral("Simulation data are corrupt: item %1 (kind %2) refuses its bytes")
                    .arg(entry.id)
                    .arg(entry.kind),
                0);
            RestoreAfterFailedLoad(rollback);
            return false;
        }
        // The entry's identity is what the list is ordered and searched by.
        item->SetItemId(entry.id);
        item->SetSecondaryKey(entry.key);
        item->SetSimulationId(simulationId);
        item->CheckGrid();
        loadedKeys.insert(qMakePair(entry.id, entry.key));
        loadedOrder.insert(item, i);
    }

    qDeleteAll(rollback.takenOut);
    for (const ItemKey &key : qAsConst(presentKeys)) {
        if (key.first > offset && !loadedKeys.contains(key))
            RemoveItem(key.first, key.second);
    }
    SetInt64(LastItemIdKey(), loadedMark, 0);

    // Ascending ids, and among equal ids the order of the bytes, so that
    // saving again gives the same bytes.
    std::stable_sort(m_items.begin(), m_items.end(), [&loadedOrder](const CItem *a, const CItem *b) {
        if (a->GetItemId() != b->GetItemId())
            return a->GetItemId() < b->GetItemId();
        return loadedOrder.value(a, -1) < loadedOrder.value(b, -1);
    });
    return true;
}

void ISimulation::RestoreAfterFailedLoad(const SLoadRollback &rollback)
{
    // A made item's teardown reaches other items by id, and a kept item may
    // hold that id under another key (a forcing leaving its zones): the kept
    // items go back to their bytes only once the made ones are gone, those
    // the load never reached included.
    QHash<CItem *, QByteArray> untouched;
    for (CItem *item : rollback.items) {
        if (!rollback.itemBytes.contains(item))
            untouched.insert(item, item->Save());
    }
    // Items the load made go; those it replaced come back in their places.
    // They are out of the list first, so that none finds another one gone.
    const QSet<CItem *> kept(rollback.items.cbegin(), rollback.items.cend());
    const QList<CItem *> held = m_items + rollback.takenOut;
    m_items = rollback.items;
    for (CItem *item : held) {
        if (!kept.contains(item))
            delete item;
    }
    for (auto it = rollback.itemBytes.cbegin(); it != rollback.itemBytes.cend(); ++it) {
        it.key()->Load(it.value(), -1.0);
        it.key()->CheckGrid();
    }
    for (auto it = untouched.cbegin(); it != untouched.cend(); ++it) {
        if (it.key()->Save() != it.value())
            it.key()->Load(it.value(), -1.0);
    }
    if (rollback.hasRecord)
        CDataPack::Load(rollback.record, -1.0);
}

QByteArray ISimulation::CreateSnapshot()
{
    const QByteArray data = IsDataInSnapshot() ? Save() : QByteArray();
    IDocumentHost *host = DocumentHost::Get();
    const QList<qint64> viewers = host ? host->GetViewersOfSimulation(m_simulationId) : QList<qint64>();
    QList<QByteArray> states;
    for (qint64 viewer : viewers)
        states.append(WriteDisplayState(viewer));
    // Sized once: a snapshot of a large run is held through a whole import,
    // and growing into it would leave up to as much again unused.
    qint64 size = sizeof(quint32) + data.size() + sizeof(qint32) + viewers.size() * qint64(sizeof(qint64));
    for (const QByteArray &state : qAsConst(states))
        size += sizeof(quint32) + state.size();
    QByteArray snapshot;
    snapshot.reserve(int(qMin<qint64>(size, std::numeric_limits<int>::max())));
    QDataStream out(&snapshot, QIODevice::WriteOnly);
    if (IsDataInSnapshot())
        out << data;
    out << static_cast<qint32>(viewers.size());
    for (qint64 viewer : viewers)
        out << viewer;
    for (const QByteArray &state : qAsConst(states))
        out << state;
    return snapshot;
}

bool ISimulation::IsCurrentState(const QByteArray &snapshot)
{
    SSnapshot stored;
    if (!ReadSnapshot(snapshot, IsDataInSnapshot(), stored))
        return false;
    if (stored.hasData && stored.data != Save())
        return false;
    // Viewers that no longer show the simulation have no state to compare.
    IDocumentHost *host = DocumentHost::Get();
    const QList<qint64> viewers = host ? host->GetViewersOfSimulation(m_simulationId) : QList<qint64>();
    for (int i = 0; i < stored.viewers.size(); ++i) {
        const qint64 viewer = stored.viewers.at(i);
        if (viewers.contains(viewer) && WriteDisplayState(viewer) != stored.states.at(i))
            return false;
    }
    return true;
}

bool ISimulation::RestoreSnapshot(const QByteArray &snapshot)
{
    SSnapshot stored;
    if (!ReadSnapshot(snapshot, IsDataInSnapshot(), stored))
        return false;
    if (stored.hasData) {
        // Snapshot ids are the simulation's own: no offset, no merging, even
        // if a merge left its settings behind.
        const qint64 offset = m_itemIdOffset;
        const bool merge = m_mergeLoad;
        m_itemIdOffset = 0;
        m_mergeLoad = false;
        const bool loaded = Load(stored.data, -1.0);
        m_itemIdOffset = offset;
        m_mergeLoad = merge;
        if (!loaded)
            return false;
    }
    return RestoreDisplayStates(stored.viewers, stored.states);
}

bool ISimulation::RestoreDisplayStates(const QVector<qint64> &viewers, const QVector<QByteArray> &states)
{
    IDocumentHost *host = DocumentHost::Get();
    const QList<qint64> showing = host ? host->GetViewersOfSimulation(m_simulationId) : QList<qint64>();
    for (int i = 0; i < viewers.size() && i < states.size(); ++i) {
        const qint64 viewer = viewers.at(i);
        if (!showing.contains(viewer) || WriteDisplayState(viewer) == states.at(i))
            continue;
        if (!ReadDisplayState(states.at(i), viewer, -1.0))
            return false;
    }
    return true;
}

namespace
{
// A change of the scene shows at once in every view of the simulation, not at
// the view's next redraw; the commands refresh the controls themselves.
void RedrawViewersAfterChange(qint64 simulationId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (const qint64 viewerId : host->GetViewersOfSimulation(simulationId))
        host->UpdateViewer(viewerId, false, false);
}
} // namespace

void ISimulation::BeginChange()
{
    if (m_history.Enter())
        m_history.SetPending(CreateSnapshot());
}

void ISimulation::EndChange(bool discard)
{
    if (!m_history.Leave() || !m_history.HasPending())
        return;
    if (discard) {
        m_history.ClearPending();
        return;
    }
    if (CreateSnapshot() == m_history.GetPending()) {
        m_history.ClearPending();
        return;
    }
    m_history.CommitPending();
    if (IDocumentHost *host = DocumentHost::Get()) {
        host->UpdateUndoRedoActions();
        host->SimulationChanged(m_simulationId);
    }
    RedrawViewersAfterChange(m_simulationId);
}

void ISimulation::Undo()
{
    QList<QByteArray> &undo = m_history.UndoStack();
    if (undo.isEmpty())
        return;
    m_history.RedoStack().append(CreateSnapshot());
    RestoreSnapshot(undo.takeLast());
    // An entry equal to the restored state would make the next Undo do nothing.
    while (!undo.isEmpty() && IsCurrentState(undo.last()))
        undo.removeLast();
    RedrawViewersAfterChange(m_simulationId);
}

void ISimulation::Redo()
{
    QList<QByteArray> &redo = m_history.RedoStack();
    if (redo.isEmpty())
        return;
    m_history.UndoStack().append(CreateSnapshot());
    RestoreSnapshot(redo.takeLast());
    while (!redo.isEmpty() && IsCurrentState(redo.last()))
        redo.removeLast();
    RedrawViewersAfterChange(m_simulationId);
}
