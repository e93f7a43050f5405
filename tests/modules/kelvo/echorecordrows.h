#pragma once
// Rows of the echo readers' tables name a record's keys as text: "Key=value"
// to store before the reader runs, "Key=value" or "Key=absent" to find after
// it. The key's type decides how the text is stored and read back.

#include "core/datapack.h"
#include "core/geometry.h"

#include <QString>
#include <QStringList>

namespace EchoRecordRows
{
enum class EKeyType
{
    Bool,
    Integer,
    Real,
    Text,
    Vector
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
    case EKeyType::Text:
        record.SetString(key, value, value + QLatin1Char('x'));
        break;
    }
}
} // namespace EchoRecordRows
