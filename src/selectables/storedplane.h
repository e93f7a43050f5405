#pragma once
// A coordinate surface's plane as display files and display states store it
// beside the surface's own state: the older JSON keys and the binary entry.

#include "core/geometry.h"

#include <QJsonObject>
#include <QPointF>

class CPlaneIntersector;

namespace StoredPlane
{
// "planeNormal" (single precision; all zero when shorter than three), then
// "planeRange" with the value kept inside it, then an unclamped
// "planeValue". Nothing without "planeNormal".
void ApplyOlderKeys(const QJsonObject &element, CPlaneIntersector &plane);
// The same three keys, each applied when present, whether or not the
// element has "planeNormal".
void ApplyEachKey(const QJsonObject &element, CPlaneIntersector &plane);
// The stored normal with the current value, the current normal with the
// stored value, the range, and the value kept inside the range.
void ApplyEntry(CPlaneIntersector &plane, const DVector3D &normal, double value, const QPointF &range);
} // namespace StoredPlane
