/*
 * Decodes the binary display state into its lists, in stored order: blocks, coordinate surfaces,
 * ISO surfaces, extreme points and, optionally, streamlines. Each list's count is checked against
 * the bytes left before its entries are read, so a corrupt count cannot start a huge loop.
 */
#include "core/displaystatebytes.h"

#include "core/boundedread.h"
#include "core/displayfile.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// Smallest stored sizes: a byte array is at least its 4-byte length.
constexpr qint64 kStateBytesSize = 4;
// Three normal components, the value, two range ends and the state's length: 24 + 8 + 16 + 4 = 52
// bytes.
constexpr qint64 kStateCoordinateEntrySize = 3 * 8 + 8 + 2 * 8 + kStateBytesSize;

// A stored count of entries of at least minBytes each, bounded by the bytes
// left.
bool ReadStateCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    const qint64 left = in.device()->bytesAvailable();
    // Dividing avoids the overflow that count * minBytes could hit. With 100 bytes left and 8 per
    // entry, at most 12 entries pass.
    return count <= left / minBytes;
}

// A count of post-processing objects: each becomes a selectable.
bool ReadObjectCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    return ReadStateCount(in, minBytes, count) && count <= DisplayFile::kMaxListEntries;
}

bool ReadStateByteArrays(QDataStream &in, qint64 count, QList<QByteArray> &list)
{
    for (qint64 n = 0; n < count; ++n) {
        QByteArray bytes;
        if (!BoundedRead::Bytes(in, bytes))
            return false;
        list.append(bytes);
    }
    return true;
}

} // namespace

namespace DisplayStateBytes
{
// Entries are appended as they are read, so after false the state may hold the lists up to the
// failure.
bool Parse(const QByteArray &bytes, SDisplayState &state)
{
    QDataStream in(bytes);
    qint64 count = 0;
    if (!ReadStateCount(in, 2 * kStateBytesSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        QByteArray reference;
        QByteArray display;
        if (!BoundedRead::Bytes(in, reference) || !BoundedRead::Bytes(in, display))
            return false;
        state.blocks.append(qMakePair(reference, display));
    }

    if (!ReadObjectCount(in, kStateCoordinateEntrySize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        SCoordinateEntry entry;
        in >> entry.normal >> entry.value >> entry.range;
        if (!BoundedRead::Bytes(in, entry.state))
            return false;
        state.coordinates.append(entry);
    }

    if (!ReadObjectCount(in, 2 * kStateBytesSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        SIsoEntry entry;
        int references = 0;
        if (!BoundedRead::Count(in, kStateBytesSize, references) || !ReadStateByteArrays(in, references, entry.references)
            || !BoundedRead::Bytes(in, entry.state))
            return false;
        state.isos.append(entry);
    }

    if (!ReadObjectCount(in, kStateBytesSize, count) || !ReadStateByteArrays(in, count, state.extremes))
        return false;

    // Data that ends after the extreme points is valid and has no streamlines; a stored count of 0
    // still sets the flag.
    state.hasStreamlines = !in.atEnd();
    if (state.hasStreamlines
        && (!ReadObjectCount(in, kStateBytesSize, count) || !ReadStateByteArrays(in, count, state.streamlines)))
        return false;
    return in.status() == QDataStream::Ok;
}
} // namespace DisplayStateBytes
