/*
 * Converts a 64-bit integer triple to a JSON array and back, passing each number read through one
 * saturating truncation.
 */
#include "core/geometryjson.h"

#include <cmath>
#include <limits>

QJsonArray IVector3DToJson(const IVector3D &value)
{
    return QJsonArray{double(value.x), double(value.y), double(value.z)};
}

qint64 TruncatedJsonNumber(double value)
{
    // Converting a double beyond the 64-bit range is undefined: hold it at the limits.
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63 as a double, the first value too large for qint64, hence >= and
    // not >.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

IVector3D IVector3DFromJson(const QJsonArray &array)
{
    if (array.size() < 3)
        return IVector3D();
    return IVector3D(TruncatedJsonNumber(array.at(0).toDouble(0.0)), TruncatedJsonNumber(array.at(1).toDouble(0.0)),
                     TruncatedJsonNumber(array.at(2).toDouble(0.0)));
}
