#pragma once
// Checked reads of a variable description. Descriptions come back from saved
// files, so every length is bounded by the bytes left before anything is
// allocated, and the first failure sticks.

#include <QByteArray>
#include <QDataStream>
#include <QString>

class CDescriptionReader
{
public:
    explicit CDescriptionReader(const QByteArray &bytes);

    bool ReadBool(bool &value);
    bool ReadInt64(qint64 &value);
    bool ReadDouble(double &value);
    // A length-prefixed string; a null one reads as null.
    bool ReadString(QString &value);
    // A length-prefixed byte array; a null one reads as null.
    bool ReadBytes(QByteArray &value);

private:
    bool Ok() const { return m_ok && m_stream.status() == QDataStream::Ok; }
    // Whether the 32-bit length ahead is the null mark or a whole number of
    // units that the bytes left can hold.
    bool LengthFits(quint32 unit);
    template <typename T>
    bool ReadPlain(T &value);

    QDataStream m_stream;
    bool m_ok = true;
};
