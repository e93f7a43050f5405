#pragma once
// Big-endian bytes laid by hand, the way a QDataStream at Qt's defaults
// stores them: the fixtures the filters' writers are held against and their
// readers are fed.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

class CByteLayout
{
public:
    CByteLayout &U32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    CByteLayout &I64(qint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        m_bytes.append(b, 8);
        return *this;
    }
    CByteLayout &F64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToBigEndian(bits, b);
        m_bytes.append(b, 8);
        return *this;
    }
    CByteLayout &Flag(bool v)
    {
        m_bytes.append(v ? '\1' : '\0');
        return *this;
    }
    // A length, then the bytes.
    CByteLayout &Block(const QByteArray &bytes)
    {
        U32(quint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    // A length in bytes, then the UTF-16 code units.
    CByteLayout &Text(const QString &text)
    {
        U32(quint32(text.size() * 2));
        for (const QChar c : text) {
            m_bytes.append(char(c.unicode() >> 8));
            m_bytes.append(char(c.unicode() & 0xFF));
        }
        return *this;
    }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
