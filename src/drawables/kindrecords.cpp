/*
 * Packs a drawable kind's own fields behind its base record with QDataStream and unpacks them
 * again, and converts point lists to and from JSON arrays. The stream carries no field names or
 * tags, so each writer and its reader must keep the same order and types. The base record passes
 * through as plain bytes and is not interpreted here. Readers work on locals and assign their
 * output arguments last.
 */
#include "drawables/kindrecords.h"

#include "core/boundedread.h"
#include "drawables/drawable.h"

#include <QDataStream>

namespace
{
// The stream's size of one point: three 8-byte doubles, 24 bytes, so a count of 10 needs 240 bytes
// after it.
constexpr qint64 BytesPerPoint = 3 * sizeof(double);
} // namespace

QByteArray SaveIsoSurfaceRecord(const QByteArray &baseRecord, const QByteArray &isoVariable, double isoValue)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << baseRecord << isoVariable << isoValue;
    return bytes;
}

bool ReadIsoSurfaceRecord(const QByteArray &record, QByteArray &baseRecord, QByteArray &isoVariable,
                          double &isoValue)
{
    QDataStream in(record);
    QByteArray base, variable;
    double value = 0.0;
    if (!BoundedRead::Bytes(in, base) || !BoundedRead::Bytes(in, variable))
        return false;
    in >> value;
    // A value cut short shows only in the stream status, so it must be checked before the outputs
    // are assigned.
    if (in.status() != QDataStream::Ok)
        return false;
    baseRecord = base;
    isoVariable = variable;
    isoValue = value;
    return true;
}

QByteArray SavePointCloudRecord(const QByteArray &baseRecord, const QVector<DVector3D> &points)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at four bytes whatever type size() returns. Two points thus take 4
    // + 48 = 52 bytes after the base record.
    out << baseRecord << qint32(points.size());
    for (const DVector3D &point : points)
        out << point.x << point.y << point.z;
    return bytes;
}

bool ReadPointCloudRecord(const QByteArray &record, QByteArray &baseRecord, QVector<DVector3D> &points)
{
    QDataStream in(record);
    QByteArray base;
    int count = 0;
    if (!BoundedRead::Bytes(in, base) || !BoundedRead::Count(in, BytesPerPoint, count))
        return false;
    // Sized only after the count has passed its check, so a corrupt count cannot ask for a huge
    // allocation.
    QVector<DVector3D> read(count);
    for (DVector3D &point : read)
        in >> point.x >> point.y >> point.z;
    if (in.status() != QDataStream::Ok)
        return false;
    baseRecord = base;
    points = read;
    return true;
}

QJsonArray PointListToJson(const QVector<DVector3D> &points)
{
    QJsonArray array;
    for (const DVector3D &point : points)
        array.append(VectorToJson(point));
    return array;
}

QVector<DVector3D> PointListFromJson(const QJsonArray &array)
{
    QVector<DVector3D> points;
    points.reserve(array.size());
    // Each element yields one point, so the list keeps its length and order. An element that is
    // not an array converts to an empty one and becomes (0, 0, 0).
    for (const QJsonValue &value : array)
        points.append(VectorFromJson(value.toArray()));
    return points;
}
