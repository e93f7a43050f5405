#pragma once
// Hand-laid record bytes for the selectable record tests: big-endian
// integers and doubles, byte arrays with their 32-bit length (null as
// 0xFFFFFFFF), colours and strings as Qt 5's stream lays them out, written
// byte by byte rather than through a stream.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstring>

namespace Bytes
{
inline QByteArray U32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

inline QByteArray I64(qint64 value)
{
    const quint64 bits = quint64(value);
    return U32(quint32(bits >> 32)) + U32(quint32(bits & 0xffffffffu));
}

inline QByteArray F64(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return I64(qint64(bits));
}

inline QByteArray Bool(bool value)
{
    return QByteArray(1, value ? '\1' : '\0');
}

inline QByteArray Array(const QByteArray &content)
{
    if (content.isNull())
        return U32(0xffffffffu);
    return U32(quint32(content.size())) + content;
}

inline QByteArray Null()
{
    return U32(0xffffffffu);
}

inline QByteArray U16(quint16 value)
{
    return QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xff));
}

// A colour of the RGB model: the model byte, alpha, red, green, blue and
// a padding word, each channel spread over 16 bits.
inline QByteArray Rgb(int red, int green, int blue, int alpha = 255)
{
    return QByteArray(1, '\1') + U16(quint16(alpha * 257)) + U16(quint16(red * 257)) + U16(quint16(green * 257))
           + U16(quint16(blue * 257)) + U16(0);
}

inline QByteArray String(const QString &text)
{
    QByteArray bytes = U32(quint32(text.size() * 2));
    for (const QChar c : text)
        bytes += U16(c.unicode());
    return bytes;
}

// An item's reference: its id, its kind and its full name.
inline QByteArray ItemReference(qint64 itemId, qint64 kind, const QString &fullName)
{
    return I64(itemId) + I64(kind) + String(fullName);
}
} // namespace Bytes
