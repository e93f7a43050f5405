/*
 * Turns dragged rows into bytes and back with QDataStream. Both kinds of payload start with a
 * marker that tells them apart, followed by length-prefixed lists written and read by one pair of
 * helpers. The item panel functions are the general selectables functions with the marker fixed,
 * so a change of layout belongs in those.
 */
#include "frame/itempanelpayload.h"

#include "core/boundedread.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
constexpr qint64 kSourceMarker = -1;
constexpr qint64 kAnalysisItemsMarker = -2;

void WriteList(QDataStream &out, const QVector<qint64> &values)
{
    // The count is written as 32 bits and each value as 64, so a list of two takes 4 + 16 = 20
    // bytes.
    out << qint32(values.size());
    for (const qint64 value : values)
        out << value;
}

bool ReadList(QDataStream &in, QVector<qint64> &values)
{
    int count = 0;
    if (!BoundedRead::Count(in, qint64(sizeof(qint64)), count))
        return false;
    values.resize(count);
    for (qint64 &value : values)
        in >> value;
    // One check after the loop is enough, because a stream keeps its first error and later reads
    // do not clear it.
    return in.status() == QDataStream::Ok;
}
} // namespace

QByteArray WriteItemPanelPayload(const SItemPanelPayload &payload)
{
    return WriteSelectablesPayload(payload, kSourceMarker);
}

QByteArray WriteSelectablesPayload(const SItemPanelPayload &payload, qint64 marker)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << marker << payload.viewerId << payload.simulationId;
    WriteList(out, payload.itemIds);
    WriteList(out, payload.masks);
    WriteList(out, payload.selectableIds);
    return bytes;
}

bool ReadItemPanelPayload(const QByteArray &bytes, SItemPanelPayload &payload)
{
    qint64 marker = 0;
    SItemPanelPayload read;
    if (!ReadSelectablesPayload(bytes, read, marker) || marker != kSourceMarker)
        return false;
    payload = read;
    return true;
}

bool ReadSelectablesPayload(const QByteArray &bytes, SItemPanelPayload &payload, qint64 &marker)
{
    QDataStream in(bytes);
    qint64 readMarker = 0;
    // Decoded into locals first, so a failed read leaves the caller's payload and marker as they
    // were.
    SItemPanelPayload read;
    in >> readMarker >> read.viewerId >> read.simulationId;
    if (in.status() != QDataStream::Ok)
        return false;
    if (!ReadList(in, read.itemIds) || !ReadList(in, read.masks) || !ReadList(in, read.selectableIds))
        return false;
    // Receivers may index the three lists together, so unequal lengths are refused here.
    if (read.masks.size() != read.itemIds.size() || read.selectableIds.size() != read.itemIds.size())
        return false;
    marker = readMarker;
    payload = read;
    return true;
}

QByteArray WriteAnalysisItemsPayload(const QVector<qint64> &itemIds)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kAnalysisItemsMarker;
    WriteList(out, itemIds);
    return bytes;
}

bool ReadAnalysisItemsPayload(const QByteArray &bytes, QVector<qint64> &itemIds)
{
    QDataStream in(bytes);
    qint64 marker = 0;
    in >> marker;
    if (in.status() != QDataStream::Ok || marker != kAnalysisItemsMarker)
        return false;
    QVector<qint64> read;
    if (!ReadList(in, read))
        return false;
    itemIds = read;
    return true;
}
