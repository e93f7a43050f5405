#pragma once
// The state records of the drawable kinds that add fields of their own: the
// base record nested as one byte array, then the kind's fields. The readers
// check every count against the bytes left and answer false, filling
// nothing, for a record that is cut short or malformed.

#include "core/geometry.h"

#include <QByteArray>
#include <QJsonArray>
#include <QVector>

// The ISO surface: the ISO variable's description (null for none) and value.
QByteArray SaveIsoSurfaceRecord(const QByteArray &baseRecord, const QByteArray &isoVariable, double isoValue);
bool ReadIsoSurfaceRecord(const QByteArray &record, QByteArray &baseRecord, QByteArray &isoVariable,
                          double &isoValue);

// The point cloud: a 32-bit count, then x, y and z of each point.
QByteArray SavePointCloudRecord(const QByteArray &baseRecord, const QVector<DVector3D> &points);
bool ReadPointCloudRecord(const QByteArray &record, QByteArray &baseRecord, QVector<DVector3D> &points);

// The point cloud's "xyzList": one [x, y, z] per point; an element of fewer
// than three entries reads as (0, 0, 0).
QJsonArray PointListToJson(const QVector<DVector3D> &points);
QVector<DVector3D> PointListFromJson(const QJsonArray &array);
