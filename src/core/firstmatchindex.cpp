#include "core/firstmatchindex.h"

#include <QHash>

bool CFirstMatchIndex::IsCurrent(const QStringList &keys) const
{
    // Equal begin iterators mean both lists use the same data: no change
    // bypassed the index, since any write to a shared list detaches it.
    return d && keys.size() == d->indexedKeys.size() && keys.constBegin() == d->indexedKeys.constBegin();
}

size_t CFirstMatchIndex::SlotOf(const SData &data, const QStringList &keys, const QString &key, uint hash)
{
    const SSlot *table = data.table.constData();
    const size_t mask = size_t(data.table.size()) - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const SSlot &slot = table[i];
        if (slot.position < 0 || (slot.hash == hash && keys.at(slot.position) == key))
            return i;
    }
}

int CFirstMatchIndex::IndexOf(const QStringList &keys, const QString &key) const
{
    if (!IsCurrent(keys))
        return keys.indexOf(key);
    const SData &data = *d;
    return data.table.at(int(SlotOf(data, keys, key, qHash(key)))).position;
}

void CFirstMatchIndex::Insert(const QStringList &keys, const QString &key, int position)
{
    const uint hash = qHash(key);
    SSlot &slot = d->table[int(SlotOf(*d, keys, key, hash))];
    // A key already there keeps its earlier position: the first match.
    if (slot.position >= 0)
        return;
    slot.hash = hash;
    slot.position = position;
    ++d->used;
}

void CFirstMatchIndex::EraseSlot(size_t slot)
{
    // Moves later entries of the probe run back so that no search stops early.
    SSlot *table = d->table.data();
    const size_t mask = size_t(d->table.size()) - 1;
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; table[next].position >= 0; next = (next + 1) & mask) {
        const size_t home = table[next].hash & mask;
        const bool homeOutsideGap = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (homeOutsideGap) {
            table[hole] = table[next];
            hole = next;
        }
    }
    table[hole] = SSlot();
    --d->used;
}

void CFirstMatchIndex::Rebuild(const QStringList &keys)
{
    d = nullptr;
    if (keys.size() < MinimumIndexedKeys)
        return;
    d = new SData;
    int size = 64;
    while (size < keys.size() * 2)
        size <<= 1;
    d->table.fill(SSlot(), size);
    for (int i = 0; i < keys.size(); ++i)
        Insert(keys, keys.at(i), i);
    d->indexedKeys = keys;
}

void CFirstMatchIndex::Append(QStringList &keys, const QString &key)
{
    if (!IsCurrent(keys) || (d->used + 1) * 2 > d->table.size()) {
        keys.append(key);
        Rebuild(keys);
        return;
    }
    // Let go of the shared copy first, or the append would copy the list.
    d->indexedKeys = QStringList();
    keys.append(key);
    Insert(keys, key, keys.size() - 1);
    d->indexedKeys = keys;
}

void CFirstMatchIndex::RemoveAt(QStringList &keys, int position)
{
    if (position < 0 || position >= keys.size())
        return;
    if (!IsCurrent(keys) || keys.size() - 1 < MinimumIndexedKeys) {
        keys.removeAt(position);
        Rebuild(keys);
        return;
    }
    d->indexedKeys = QStringList();
    const QString key = keys.at(position);
    const int slot = int(SlotOf(*d, keys, key, qHash(key)));
    keys.removeAt(position);
    for (SSlot &entry : d->table) {
        if (entry.position > position)
            --entry.position;
    }
    // When the first occurrence went, a later copy of the key takes its place.
    if (d->table.at(slot).position == position) {
        const int next = keys.indexOf(key, position);
        if (next >= 0)
            d->table[slot].position = next;
        else
            EraseSlot(size_t(slot));
    }
    d->indexedKeys = keys;
}
