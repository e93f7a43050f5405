#include "core/boundedread.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QtEndian>

namespace
{
// The length ahead in the stream when the bytes it promises are there; false
// (with the stream's status set) otherwise.
bool LengthFits(QDataStream &in, bool evenOnly)
{
    if (in.status() != QDataStream::Ok)
        return false;
    QIODevice *device = in.device();
    char head[4];
    if (!device || device->peek(head, 4) != 4) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length == 0xFFFFFFFFu)
        return true;
    if ((evenOnly && length % 2 != 0) || qint64(length) > device->bytesAvailable() - 4) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}
} // namespace

namespace BoundedRead
{
bool String(QDataStream &in, QString &text)
{
    if (!LengthFits(in, true))
        return false;
    in >> text;
    return in.status() == QDataStream::Ok;
}

bool Bytes(QDataStream &in, QByteArray &bytes)
{
    if (!LengthFits(in, false))
        return false;
    in >> bytes;
    return in.status() == QDataStream::Ok;
}
} // namespace BoundedRead
