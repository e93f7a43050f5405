/*
 * Calls chain in the order the fields lie in the record, each appending big-endian bytes to one
 * shared array that Get returns.
 */
#pragma once
// Builds expected records field by field, independently of QDataStream.

#include <QByteArray>
#include <QtEndian>

#include <cstring>

class CByteLayout
{
public:
    CByteLayout &Int64(qint64 value) { return Raw(qToBigEndian(value)); }
    CByteLayout &UInt32(quint32 value) { return Raw(qToBigEndian(value)); }
    CByteLayout &Int32(qint32 value) { return Raw(qToBigEndian(value)); }
    CByteLayout &UInt16(quint16 value) { return Raw(qToBigEndian(value)); }
    CByteLayout &Bool(bool value) { return Raw(quint8(value ? 1 : 0)); }
    CByteLayout &Double(double value)
    {
        // The bit pattern is swapped as an integer, since a byte-swapped double may not survive
        // being handled as a floating-point value.
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Raw(qToBigEndian(bits));
    }
    // Colour kind 1 (RGB), alpha, red, green, blue as 16 bits, then the pad.
    CByteLayout &Color(quint8 r, quint8 g, quint8 b)
    {
        Raw(quint8(1));
        // Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 0xff the full 0xffff.
        return UInt16(0xffff).UInt16(quint16(r * 0x101)).UInt16(quint16(g * 0x101)).UInt16(quint16(b * 0x101)).UInt16(0);
    }
    // An empty array gives a zero length, unlike the all-ones length of NullBytes.
    CByteLayout &Bytes(const QByteArray &bytes)
    {
        UInt32(quint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    CByteLayout &NullBytes() { return UInt32(0xffffffffu); }
    QByteArray Get() const { return m_bytes; }

private:
    // Copies memory as it lies, so wider values must arrive already swapped.
    template <typename T> CByteLayout &Raw(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), int(sizeof value));
        return *this;
    }
    QByteArray m_bytes;
};
