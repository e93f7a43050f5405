#include "frame/itempanelpayload.h"

#include "core/boundedread.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
constexpr qint64 kSourceMarker = -1;

void WriteList(QDataStream &out, const QVector<qint64> &values)
{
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
    return in.status() == QDataStream::Ok;
}
} // namespace

QByteArray WriteItemPanelPayload(const SItemPanelPayload &payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kSourceMarker << payload.viewerId << payload.simulationId;
    WriteList(out, payload.itemIds);
    WriteList(out, payload.masks);
    WriteList(out, payload.selectableIds);
    return bytes;
}

bool ReadItemPanelPayload(const QByteArray &bytes, SItemPanelPayload &payload)
{
    QDataStream in(bytes);
    qint64 marker = 0;
    SItemPanelPayload read;
    in >> marker >> read.viewerId >> read.simulationId;
    if (in.status() != QDataStream::Ok || marker != kSourceMarker)
        return false;
    if (!ReadList(in, read.itemIds) || !ReadList(in, read.masks) || !ReadList(in, read.selectableIds))
        return false;
    if (read.masks.size() != read.itemIds.size() || read.selectableIds.size() != read.itemIds.size())
        return false;
    payload = read;
    return true;
}
