#pragma once
// The index triples of display documents as JSON arrays of three numbers.

#include "core/geometry.h"

#include <QJsonArray>

QJsonArray IVector3DToJson(const IVector3D &value);
// (0, 0, 0) for fewer than three elements; each element read as a number
// (0.0 when it is none) and truncated toward zero, saturating at the 64-bit
// limits (a not-a-number reads 0).
IVector3D IVector3DFromJson(const QJsonArray &array);
// One number of a document truncated toward zero the same way.
qint64 TruncatedJsonNumber(double value);
