#pragma once
// Rows of the echo readers' tables name a record's keys as text: "Key=value"
// to store before the reader runs, "Key=value" or "Key=absent" to find after
// it. The key's type decides how the text is stored and read back.

#include "core/datapack.h"
#include "core/geometry.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace EchoRecordRows
{
enum class EKeyType
{
    Bool,
    Integer,
    Real,
    Text,
    Vector,
    Point
};

// What the record holds under key as text, "absent" without the key: read
// with two defaults, a key that is there answers both the same. Vectors read
// as "x,y,z".
inline QString Stored(const CDataPack &record, const QString &key, EKeyType type)
{
    const QString absent = QStringLiteral("absent");
    switch (type) {
    case EKeyType::Bool: {
        const bool a = record.GetBool(key, false);
        return a != record.GetBool(key, true) ? absent : QString(a ? "true" : "false");
    }
    case EKeyType::Integer: {
        const qint64 a = record.GetInt64(key, -123456);
        return a != record.GetInt64(key, -654321) ? absent : QString::number(a);
    }
    case EKeyType::Real: {
        const double a = record.GetDouble(key, -123456.0);
        return a != record.GetDouble(key, -654321.0) ? absent : QString::number(a);
    }
    case EKeyType::Vector: {
        const DVector3D a = record.GetDVector3D(key, DVector3D(-123456.0, 0.0, 0.0));
        if (a.x != record.GetDVector3D(key, DVector3D(-654321.0, 0.0, 0.0)).x)
            return absent;
        return QStringLiteral("%1,%2,%3").arg(a.x).arg(a.y).arg(a.z);
    }
    case EKeyType::Point: {
        const QPointF a = record.GetPointF(key, QPointF(-123456.0, 0.0));
        if (a != record.GetPointF(key, QPointF(-654321.0, 0.0)))
            return absent;
        return QStringLiteral("%1,%2").arg(a.x()).arg(a.y());
    }
    case EKeyType::Text:
        break;
    }
    const QString a = record.GetString(key, QStringLiteral("<a>"));
    return a != record.GetString(key, QStringLiteral("<b>")) ? absent : a;
}

// Stores the value (in the key's type) with a default other than the value,
// so that it is there whatever it is.
inline void Store(CDataPack &record, const QString &key, const QString &value, EKeyType type)
{
    switch (type) {
    case EKeyType::Bool:
        record.SetBool(key, value == QLatin1String("true"), value != QLatin1String("true"));
        break;
    case EKeyType::Integer:
        record.SetInt64(key, value.toLongLong(), value.toLongLong() + 1);
        break;
    case EKeyType::Real:
        record.SetDouble(key, value.toDouble(), value.toDouble() + 1.0);
        break;
    case EKeyType::Vector: {
        const QStringList parts = value.split(QLatin1Char(','));
        const DVector3D vector(parts.value(0).toDouble(), parts.value(1).toDouble(), parts.value(2).toDouble());
        record.SetDVector3D(key, vector, DVector3D(vector.x + 1.0, vector.y, vector.z));
        break;
    }
    case EKeyType::Point: {
        const QStringList parts = value.split(QLatin1Char(','));
        const QPointF point(parts.value(0).toDouble(), parts.value(1).toDouble());
        record.SetPointF(key, point, QPointF(point.x() + 1.0, point.y()));
        break;
    }
    case EKeyType::Text:
        record.SetString(key, value, value + QLatin1Char('x'));
        break;
    }
}

// The lines of a row's snippet.
inline QStringList Lines(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list.append(QString::fromLatin1(line));
    return list;
}

// The record an entry's name ("Key", or "Zone:Key" in some tables) points
// at, with the key within it; null for none.
using RecordOfEntry = std::function<CDataPack *(const QString &name, QString *key)>;
using TypeOfKey = std::function<EKeyType(const QString &key)>;

// Stores every "name=value" entry; false when a name points at no record.
inline bool StoreEntries(const QStringList &entries, const RecordOfEntry &record, const TypeOfKey &type)
{
    for (const QString &entry : entries) {
        QString key;
        CDataPack *target = record(entry.section(QLatin1Char('='), 0, 0), &key);
        if (!target)
            return false;
        Store(*target, key, entry.section(QLatin1Char('='), 1), type(key));
    }
    return true;
}

// "name: held, not expected" for every entry the records do not hold as
// given; empty when all do.
inline QStringList MismatchedEntries(const QStringList &entries, const RecordOfEntry &record, const TypeOfKey &type)
{
    QStringList mismatches;
    for (const QString &entry : entries) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString expected = entry.section(QLatin1Char('='), 1);
        QString key;
        const CDataPack *target = record(name, &key);
        const QString held = target ? Stored(*target, key, type(key)) : QStringLiteral("no record");
        if (held != expected)
            mismatches.append(QStringLiteral("%1: %2, not %3").arg(name, held, expected));
    }
    return mismatches;
}
} // namespace EchoRecordRows
