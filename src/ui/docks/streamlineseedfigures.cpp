/*
 * Computes the points of streamline seed shapes: segments, discs made of rings, rectangles in an
 * axis plane and grids across a box, along with node indices and range-checked seed counts. The
 * functions keep no state; results pass between them as arguments. For round shapes RingFrame must
 * succeed first, since its two vectors are what TubeOutline and TubePoints hand to RingPoint.
 * Plane numbers differ: PlacePoint, PlaneAxes and the rectangle functions take 0, 1, 2 as xy, xz,
 * yz, while SeedingPlanePoints takes the number of the axis the plane is normal to.
 */
#include "ui/docks/streamlineseedfigures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kSeedDegreeInRadians = 0.017453292519943295;
constexpr double kSeedFullTurn = 6.283185307179586;
// One outline point per degree: this count and kSeedDegreeInRadians together make exactly one
// turn, so neither can change alone.
constexpr int kSeedOutlinePoints = 360;
} // namespace

namespace StreamlineSeedFigures
{
// Returns a * b + add, or the largest qint64 when either step overflows, so a huge request cannot
// wrap to a small count. For 3 rings of 8 seeds and the centre, 3 * 8 + 1 = 25.
qint64 SeedCountOf(qint64 a, qint64 b, qint64 add)
{
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, add, &sum))
        return std::numeric_limits<qint64>::max();
    return sum;
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN and values out of range
// are handled first, because converting them to an integer is undefined in C++.
qint64 TruncatedCount(double count)
{
    if (std::isnan(count))
        return 0;
    // 2^63 is the first double above the range.
    constexpr double kBeyond = 9223372036854775808.0;
    if (count >= kBeyond)
        return std::numeric_limits<qint64>::max();
    if (count <= -kBeyond)
        return std::numeric_limits<qint64>::min();
    return qint64(count);
}

// Both ends are stored exactly as given, never computed, so rounding cannot move them. From 0 to 8
// with a count of 5 the step is 2 and the loop adds 2, 4 and 6. A count below 2 still returns the
// two ends.
QVector<DVector3D> SegmentPoints(const DVector3D &start, const DVector3D &end, qint64 count)
{
    QVector<DVector3D> points;
    points.append(start);
    if (count >= 2) {
        points.reserve(int(count));
        const DVector3D step = (end - start) / (count - 1);
        for (qint64 i = 1; i <= count - 2; ++i)
            points.append(start + step * double(i));
    }
    points.append(end);
    return points;
}

// Builds two vectors at right angles to the axis and to each other. u always has length 1, but w
// takes the length of the axis, so an axis that is not a unit vector would turn circles into
// ellipses. False, for a zero axis, leaves u and w untouched.
bool RingFrame(const DVector3D &unitAxis, QVector3D &u, QVector3D &w)
{
    const DVector3D &n = unitAxis;
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
        return false;
    DVector3D first;
    // Pairing z with the larger of x and y keeps the length above zero for any nonzero axis. The
    // axis (0, 0, 1) takes the second branch and gives u = (1, 0, 0), w = (0, 1, 0).
    if (std::fabs(n.y) > std::fabs(n.x)) {
        const double length = std::sqrt(n.z * n.z + n.y * n.y);
        first = DVector3D(0.0, n.z / length, -n.y / length);
    } else {
        const double length = std::sqrt(n.z * n.z + n.x * n.x);
        first = DVector3D(n.z / length, 0.0, -n.x / length);
    }
    u = QVector3D(float(first.x), float(first.y), float(first.z));
    w = QVector3D::crossProduct(QVector3D(float(n.x), float(n.y), float(n.z)), u);
    return true;
}

// Angle 0 lies on u and a quarter turn on w. The sum is made in single precision and only then
// widened.
DVector3D RingPoint(const DVector3D &centre, float radius, const QVector3D &u, const QVector3D &w, double angle)
{
    const QVector3D c(float(centre.x), float(centre.y), float(centre.z));
    const QVector3D p = c + radius * (u * float(std::cos(angle)) + w * float(std::sin(angle)));
    return DVector3D::FromFloats(p.x(), p.y(), p.z());
}

QVector<DVector3D> TubeOutline(const DVector3D &centre, double radius, const QVector3D &u, const QVector3D &w)
{
    QVector<DVector3D> points;
    points.reserve(kSeedOutlinePoints);
    // Runs from 0 to 359 degrees, so the first point is not repeated at the end.
    for (int degree = 0; degree < kSeedOutlinePoints; ++degree)
        points.append(RingPoint(centre, float(radius), u, w, degree * kSeedDegreeInRadians));
    return points;
}

// The centre comes first, then the rings from the inside out. Radius 6 with 3 rings of 4 seeds
// gives radii 2, 4 and 6 and 13 points in all.
QVector<DVector3D> TubePoints(const DVector3D &centre, double radius, qint64 subTubes, qint64 seedsPerTube,
                              const QVector3D &u, const QVector3D &w)
{
    QVector<DVector3D> points;
    points.append(centre);
    // Both counts must be positive: a ring without seeds is not walked.
    if (subTubes < 1 || seedsPerTube < 1)
        return points;
    points.reserve(int(subTubes * seedsPerTube + 1));
    const double step = radius / double(subTubes);
    const double turn = kSeedFullTurn / double(seedsPerTube);
    // Starts at 1, since ring 0 would put all its seeds on the centre.
    for (qint64 ring = 1; ring <= subTubes; ++ring) {
        const float r = float(double(ring) * step);
        for (qint64 j = 0; j < seedsPerTube; ++j)
            points.append(RingPoint(centre, r, u, w, double(j) * turn));
    }
    return points;
}

// m and n are the in-plane coordinates in axis order, c the fixed one. An unknown plane leaves the
// point unchanged.
bool PlacePoint(int plane, float m, float n, float c, DVector3D &point)
{
    switch (plane) {
    case 0:
        point = DVector3D::FromFloats(m, n, c);
        return true;
    case 1:
        point = DVector3D::FromFloats(m, c, n);
        return true;
    case 2:
        point = DVector3D::FromFloats(c, m, n);
        return true;
    default:
        return false;
    }
}

// Gives the directions of m, n and c in PlacePoint's numbering. The order follows these roles, so
// for plane 1 the set x, z, y is left-handed.
QVector<DVector3D> PlaneAxes(int plane)
{
    const DVector3D x(1.0, 0.0, 0.0);
    const DVector3D y(0.0, 1.0, 0.0);
    const DVector3D z(0.0, 0.0, 1.0);
    switch (plane) {
    case 0:
        return {x, y, z};
    case 1:
        return {x, z, y};
    case 2:
        return {y, z, x};
    default:
        return {};
    }
}

QVector<DVector3D> RectangleCorners(int plane, double mMin, double mMax, double nMin, double nMax, double c)
{
    if (plane < 0 || plane > 2)
        return {};
    // The corners go round the rectangle, so neighbours in the list share an edge.
    const DVector3D byPlane[3][4] = {{{mMax, nMin, c}, {mMax, nMax, c}, {mMin, nMax, c}, {mMin, nMin, c}},
                                     {{mMax, c, nMin}, {mMax, c, nMax}, {mMin, c, nMax}, {mMin, c, nMin}},
                                     {{c, mMax, nMin}, {c, mMax, nMax}, {c, mMin, nMax}, {c, mMin, nMin}}};
    return {byPlane[plane][0], byPlane[plane][1], byPlane[plane][2], byPlane[plane][3]};
}

QVector<DVector3D> RectanglePoints(int plane, qint64 rows, qint64 cols, double mStart, double mEnd, double nStart,
                                   double nEnd, double c)
{
    QVector<DVector3D> points;
    if (rows < 1 || cols < 1 || plane < 0 || plane > 2)
        return points;
    points.reserve(int(rows * cols));
    // Dividing by the counts leaves the end values out: 0 to 10 in 5 columns gives 0, 2, 4, 6, 8.
    // SeedingPlanePoints divides by one less and reaches 10.
    const double dN = (nEnd - nStart) / double(rows);
    const double dM = (mEnd - mStart) / double(cols);
    const float m0 = float(mStart);
    const float n0 = float(nStart);
    const float cf = float(c);
    for (qint64 r = 0; r < rows; ++r) {
        const float n = float(double(r) * dN) + n0;
        for (qint64 k = 0; k < cols; ++k) {
            const float m = float(double(k) * dM) + m0;
            DVector3D point;
            PlacePoint(plane, m, n, cf, point);
            points.append(point);
        }
    }
    return points;
}

QVector<DVector3D> SeedingPlanePoints(int axis, qint64 rows, qint64 cols, const DVector3D &boxMin,
                                      const DVector3D &boxMax, double position)
{
    rows = std::max<qint64>(rows, 1);
    cols = std::max<qint64>(cols, 1);
    // Column axis u and row axis v of each plane.
    const double minimum[3] = {boxMin.x, boxMin.y, boxMin.z};
    const double maximum[3] = {boxMax.x, boxMax.y, boxMax.z};
    // Any axis other than 0 or 1 is treated as z. Columns then run along y, x, x and rows along z,
    // z, y for planes 0, 1 and 2.
    const int plane = (axis == 0 || axis == 1) ? axis : 2;
    const int uAxis = plane == 0 ? 1 : 0;
    const int vAxis = plane == 2 ? 1 : 2;
    // A single column or row gets step 0 and sits at the box minimum, which also avoids a division
    // by zero.
    const double du = cols > 1 ? (maximum[uAxis] - minimum[uAxis]) / double(cols - 1) : 0.0;
    const double dv = rows > 1 ? (maximum[vAxis] - minimum[vAxis]) / double(rows - 1) : 0.0;
    QVector<DVector3D> points;
    points.reserve(int(std::min<qint64>(rows * cols, std::numeric_limits<int>::max())));
    for (qint64 r = 0; r < rows; ++r) {
        const double v = double(r) * dv + minimum[vAxis];
        for (qint64 k = 0; k < cols; ++k) {
            const double u = double(k) * du + minimum[uAxis];
            double c[3] = {0.0, 0.0, 0.0};
            c[plane] = position;
            c[uAxis] = u;
            c[vAxis] = v;
            points.append(DVector3D(c[0], c[1], c[2]));
        }
    }
    return points;
}

// Indices count from 1. Dimension 9 with increment 3 gives 1, 4, 7 and then 10 clamped to 9;
// dimension 10 with increment 4 gives 1, 5, 9, without the last node.
QVector<qint64> PlaneNodeIndices(qint64 dimension, qint64 increment)
{
    QVector<qint64> indices;
    if (increment < 1 || dimension < 1)
        return indices;
    const qint64 end = dimension / increment;
    for (qint64 m = 0; m <= end; ++m) {
        const qint64 index = std::min(1 + m * increment, dimension);
        // With the last step clamped to the dimension an index may repeat:
        // a repeated node would give a repeated seed and line.
        if (indices.isEmpty() || indices.last() != index)
            indices.append(index);
    }
    return indices;
}
} // namespace StreamlineSeedFigures
