#pragma once
// A process-wide in-memory map from a 64-bit key to a byte array: the
// transform docks keep their last form entries here between uses.

#include <QByteArray>
#include <QVector>

class CByteArrayStore
{
public:
    static CByteArrayStore *Instance();

    // A copy of the value stored under key, or an empty array.
    QByteArray Find(qint64 key) const;
    // Replaces the value of an existing key or appends key and value.
    void Insert(qint64 key, const QByteArray &value);

    CByteArrayStore() = default;
    CByteArrayStore(const CByteArrayStore &) = delete;
    CByteArrayStore &operator=(const CByteArrayStore &) = delete;

private:
    // Parallel lists in order of first insertion; a key occurs at most once.
    QVector<qint64> m_keys;
    QVector<QByteArray> m_values;
};
