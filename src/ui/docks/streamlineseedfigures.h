#pragma once
// The points of the streamline dock's seeding figures: a segment, the rings
// of a tube and a grid on a rectangle in a coordinate plane, with the
// outlines that preview them. Ring and rectangle points are computed in
// single precision, as the views draw them, and widened to double.

#include "core/geometry.h"

#include <QVector3D>
#include <QVector>

namespace StreamlineSeedFigures
{
// a x b + add in 64 bits; a result that does not fit is the largest count,
// so that the seed-count guard refuses it instead of seeing a wrapped value.
qint64 SeedCountOf(qint64 a, qint64 b, qint64 add);
// A typed count truncated toward zero; beyond the 64-bit range it is the
// nearer limit, and a NaN is 0.
qint64 TruncatedCount(double count);

// count points from start to end, both included, equally spaced; the two
// ends for a count below 2.
QVector<DVector3D> SegmentPoints(const DVector3D &start, const DVector3D &end, qint64 count);

// Two perpendicular unit vectors in the plane normal to the unit axis:
// angle 0 along u, 90 degrees along w. False for a zero axis.
bool RingFrame(const DVector3D &unitAxis, QVector3D &u, QVector3D &w);
// The point at angle (radians) on the ring of radius around centre.
DVector3D RingPoint(const DVector3D &centre, float radius, const QVector3D &u, const QVector3D &w, double angle);
// The tube's outer ring at every whole degree.
QVector<DVector3D> TubeOutline(const DVector3D &centre, double radius, const QVector3D &u, const QVector3D &w);
// The centre, then rings 1 to subTubes at radius i x radius / subTubes
// with seedsPerTube points each, every ring starting at angle 0.
QVector<DVector3D> TubePoints(const DVector3D &centre, double radius, qint64 subTubes, qint64 seedsPerTube,
                              const QVector3D &u, const QVector3D &w);

// The coordinate planes "XY", "XZ" and "YZ" (0, 1, 2): m and n along the
// plane's first and second axis, c on its constant axis. False for another
// plane index.
bool PlacePoint(int plane, float m, float n, float c, DVector3D &point);
// The unit vectors of the plane's M, N and constant axes; empty for
// another plane index.
QVector<DVector3D> PlaneAxes(int plane);
// The outline (mMax, nMin), (mMax, nMax), (mMin, nMax), (mMin, nMin).
QVector<DVector3D> RectangleCorners(int plane, double mMin, double mMax, double nMin, double nMax, double c);
// rows x cols points, row by row, from the start edges in steps of the span
// over the count (the end edges are not reached); none when either count
// is below 1.
QVector<DVector3D> RectanglePoints(int plane, qint64 rows, qint64 cols, double mStart, double mEnd, double nStart,
                                   double nEnd, double c);

// rows x cols points spread over the box's extent on the axis plane (0 X, 1
// Y, 2 Z; any other counts as Z) at position, both edges included, row by
// row; one row or column lies on the minimum. Counts below 1 count as 1.
QVector<DVector3D> SeedingPlanePoints(int axis, qint64 rows, qint64 cols, const DVector3D &boxMin,
                                      const DVector3D &boxMax, double position);
// The node indices 1, 1 + increment, ... up to dimension, ending on
// dimension when it is a multiple of increment; each index once. None for
// an increment below 1.
QVector<qint64> PlaneNodeIndices(qint64 dimension, qint64 increment);
} // namespace StreamlineSeedFigures
