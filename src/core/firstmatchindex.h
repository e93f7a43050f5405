#pragma once
// A hash index from each key of a key list to the position of its first
// occurrence, so that record look-ups need not walk long lists.

#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVector>

// The index holds an implicitly shared copy of the list it was built from.
// Any change to the list that does not go through the index therefore detaches
// the list from that copy, and the index then answers by a linear search
// instead of giving stale positions. Reading it never writes to it.
class CFirstMatchIndex
{
public:
    // The first position of key in keys, -1 when absent.
    int IndexOf(const QStringList &keys, const QString &key) const;

    // Changes to keys that keep the index current.
    void Append(QStringList &keys, const QString &key);
    void RemoveAt(QStringList &keys, int position);

    // Builds the index for keys anew (none for short lists).
    void Rebuild(const QStringList &keys);
    // Whether IndexOf answers from the hash for keys.
    bool IsCurrent(const QStringList &keys) const;

    // Shorter lists are searched linearly: hashing costs more than the walk.
    static constexpr int MinimumIndexedKeys = 16;

private:
    // Open addressing with linear probing: no allocation per key, so that
    // building the index costs little beside loading the record.
    struct SSlot
    {
        uint hash = 0;
        int position = -1; // -1: empty
    };
    struct SData : QSharedData
    {
        QVector<SSlot> table; // a power of two, at most half full
        int used = 0;
        QStringList indexedKeys; // shares its data with the indexed list while nothing else changed it
    };
    static size_t SlotOf(const SData &data, const QStringList &keys, const QString &key, uint hash);
    void Insert(const QStringList &keys, const QString &key, int position);
    void EraseSlot(size_t slot);

    // Null for a list too short to index; copies of a record share it until one changes.
    QSharedDataPointer<SData> d;
};
