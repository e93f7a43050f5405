/*
 * Reads length-prefixed and counted stream forms, first comparing each length or count with the
 * bytes the device still holds. LengthFits peeks at a prefix without consuming it, so Qt's own
 * operator then reads the whole form from the start. Font and PatternBrush walk their form first,
 * seek back and let Qt read it, which needs a seekable device. A failure leaves a status other
 * than Ok in the stream, so later reads fail too.
 */
#include "core/boundedread.h"

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <climits>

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
    // This length marks a null string or array; no bytes follow it.
    if (length == 0xFFFFFFFFu)
        return true;
    // Peeking left the four length bytes unread, hence the 4 taken off: a length of 10 with 12
    // bytes available fails, since only 8 follow the prefix.
    if ((evenOnly && length % 2 != 0) || qint64(length) > device->bytesAvailable() - 4) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

bool Corrupt(QDataStream &in)
{
    // An earlier status is kept, so the first error is the one reported.
    if (in.status() == QDataStream::Ok)
        in.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// Moves over bytes of a fixed-size part of a form.
bool Skip(QDataStream &in, qint64 bytes)
{
    QIODevice *device = in.device();
    if (device->bytesAvailable() < bytes) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return device->seek(device->pos() + bytes) || Corrupt(in);
}

// A QColor's form: a colour-model byte and five 16-bit fields.
const qint64 kColorBytes = 11;
// A QTransform's form: nine doubles.
const qint64 kTransformBytes = 72;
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

bool Slice(QDataStream &in, const QByteArray &source, QByteArray &view)
{
    if (!LengthFits(in, false))
        return false;
    quint32 length = 0;
    in >> length;
    if (length == 0xFFFFFFFFu) {
        view = QByteArray();
        return true;
    }
    const qint64 at = in.device()->pos();
    // The device position serves as an index into source, so the stream must read source itself
    // from its first byte.
    if (at + qint64(length) > qint64(source.size()))
        return Corrupt(in);
    view = QByteArray::fromRawData(source.constData() + at, int(length));
    return Skip(in, length);
}

bool Count(QDataStream &in, qint64 minBytes, int &count)
{
    quint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok)
        return false;
    // The product is formed in 64 bits so that it cannot wrap: 5 elements of 8 bytes need 40 bytes
    // left.
    if (n > quint32(INT_MAX) || qint64(n) * minBytes > in.device()->bytesAvailable())
        return Corrupt(in);
    count = int(n);
    return true;
}

bool Color(QDataStream &in, QColor &color)
{
    if (in.status() != QDataStream::Ok)
        return false;
    char head[1];
    if (in.device()->peek(head, 1) != 1 || in.device()->bytesAvailable() < kColorBytes) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    const qint8 model = qint8(head[0]);
    // The model byte is signed, so bytes from 0x80 up count as negative and are refused as well.
    if (model < qint8(QColor::Invalid) || model > qint8(QColor::ExtendedRgb))
        return Corrupt(in);
    in >> color;
    return in.status() == QDataStream::Ok;
}

// Family and style name, 31 bytes of sizes and flags, then the list of
// families. The form is walked first so that a corrupt length inside it
// cannot make Qt's reader allocate beyond the input.
bool Font(QDataStream &in, QFont &font)
{
    if (in.status() != QDataStream::Ok)
        return false;
    QIODevice *device = in.device();
    const qint64 start = device->pos();
    QString skip;
    if (!String(in, skip) || !String(in, skip))
        return false;
    const qint64 kFixedBytes = 31;
    int families = 0;
    if (!Skip(in, kFixedBytes) || !Count(in, 4, families))
        return false;
    for (int i = 0; i < families; ++i) {
        if (!String(in, skip))
            return false;
    }
    // Qt's reader must stop exactly where the walk stopped; otherwise the two disagree about the
    // form and the read fails.
    const qint64 end = device->pos();
    if (!device->seek(start))
        return Corrupt(in);
    in >> font;
    return (in.status() == QDataStream::Ok && device->pos() == end) || Corrupt(in);
}

bool PatternBrush(QDataStream &in, QBrush &brush)
{
    if (in.status() != QDataStream::Ok)
        return false;
    QIODevice *device = in.device();
    char head[1];
    if (device->peek(head, 1) != 1) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // The first byte is the brush style. Styles beyond the plain patterns bring further data that
    // the fixed walk below, 1 + 11 + 72 bytes, does not cover.
    if (quint8(head[0]) > quint8(Qt::DiagCrossPattern))
        return Corrupt(in);
    const qint64 start = device->pos();
    QColor color;
    if (!Skip(in, 1) || !Color(in, color) || !Skip(in, kTransformBytes))
        return false;
    if (!device->seek(start))
        return Corrupt(in);
    in >> brush;
    return in.status() == QDataStream::Ok;
}
} // namespace BoundedRead
