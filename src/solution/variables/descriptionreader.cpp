/*
 * Decodes values, strings and byte arrays from a byte buffer through one QDataStream, checking
 * each length prefix against the bytes left before the stream acts on it and refusing every read
 * after the first failure.
 */
#include "solution/variables/descriptionreader.h"

#include <QIODevice>
#include <QtEndian>

namespace
{

constexpr quint32 kNullLength = 0xFFFFFFFFu;

} // namespace

CDescriptionReader::CDescriptionReader(const QByteArray &bytes) : m_stream(bytes)
{
}

template <typename T>
bool CDescriptionReader::ReadPlain(T &value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    m_ok = Ok();
    return m_ok;
}

bool CDescriptionReader::ReadBool(bool &value)
{
    return ReadPlain(value);
}

bool CDescriptionReader::ReadInt64(qint64 &value)
{
    return ReadPlain(value);
}

bool CDescriptionReader::ReadDouble(double &value)
{
    return ReadPlain(value);
}

bool CDescriptionReader::LengthFits(quint32 unit)
{
    // Peeking leaves the length for the stream to read. With 10 bytes available, a string length
    // of 6 passes, 5 is odd, and 8 exceeds the 6 bytes after the prefix.
    char head[4];
    if (!m_ok || m_stream.device()->peek(head, 4) != 4)
        return m_ok = false;
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length != kNullLength && (length % unit != 0 || qint64(length) > m_stream.device()->bytesAvailable() - 4))
        m_ok = false;
    return m_ok;
}

bool CDescriptionReader::ReadString(QString &value)
{
    // UTF-16 code units: an odd length is damage.
    return LengthFits(2) && ReadPlain(value);
}

bool CDescriptionReader::ReadBytes(QByteArray &value)
{
    return LengthFits(1) && ReadPlain(value);
}
