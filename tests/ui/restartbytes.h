#pragma once
// Restart-file bytes laid by hand, big-endian, without QDataStream: the
// fixtures the writers are held against and the readers are fed.

#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <cstring>

class CBytes
{
public:
    CBytes &U32(quint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
        return *this;
    }
    CBytes &I32(qint32 value) { return U32(quint32(value)); }
    CBytes &I64(qint64 value)
    {
        char raw[8];
        qToBigEndian(quint64(value), raw);
        m_bytes.append(raw, 8);
        return *this;
    }
    CBytes &F64(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, 8);
        return I64(qint64(bits));
    }
    CBytes &Array(const QByteArray &bytes)
    {
        U32(quint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    CBytes &Null() { return U32(0xFFFFFFFFu); }
    CBytes &Raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    CBytes &Ints(const QVector<qint32> &values)
    {
        U32(quint32(values.size()));
        for (const qint32 value : values)
            I32(value);
        return *this;
    }
    CBytes &Int64s(const QVector<qint64> &values)
    {
        U32(quint32(values.size()));
        for (const qint64 value : values)
            I64(value);
        return *this;
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A leaf splitter holding one pane record.
inline QByteArray LeafBlob(qint64 orientation, const QVector<qint32> &sizes, qint64 kind, qint64 paneId,
                           qint64 viewerId, qint64 value)
{
    return CBytes().I64(orientation).Ints(sizes).I64(1).I64(kind).I64(paneId).I64(viewerId).I64(value).Bytes();
}

// A splitter with two child splitters.
inline QByteArray SplitBlob(qint64 orientation, const QVector<qint32> &sizes, const QByteArray &first,
                            const QByteArray &second)
{
    return CBytes().I64(orientation).Ints(sizes).I64(2).Array(first).Array(second).Bytes();
}

// A per-viewer record of (module id, reference, display state) entries,
// then the time each view showed (-1 for none).
struct SEntryBytes
{
    qint64 moduleId;
    QByteArray reference;
    QByteArray displayState;
    double time = -1.0;
};

// An older build's record ends after the entries.
inline QByteArray ViewerRecord(const QVector<SEntryBytes> &entries, bool withTimes = true)
{
    CBytes record;
    record.I64(entries.size());
    for (const SEntryBytes &entry : entries)
        record.I64(entry.moduleId).Array(entry.reference).Array(entry.displayState);
    if (!withTimes)
        return record.Bytes();
    record.I64(entries.size());
    for (const SEntryBytes &entry : entries)
        record.F64(entry.time);
    return record.Bytes();
}
