// The four phantom shapes: their grid sizes, which parts they draw and where
// each grid point lies in the shape's own frame.

#include "drawables/phantomdrawable.h"

#include "core/services/preferences.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Angle of ring point u of count points; the last repeats the first.
double RingAngle(int u, int count)
{
    return count > 1 ? kTwoPi * double(u - 1) / double(count - 1) : 0.0;
}

// Half-width of an ellipse at fraction t (-1..1) of its semi-axis. Rounding
// can push 1 - t^2 a hair below 0 at the tips: that is a tip, not a NaN.
double HalfWidth(double b, double t)
{
    return b * std::sqrt(std::max(0.0, 1.0 - t * t));
}

// Fraction along 0..count-1 steps mapped to -1..1.
double Sweep(int step, int count)
{
    return count > 1 ? 2.0 * double(step) / double(count - 1) - 1.0 : 0.0;
}

DVector3D RingPoint(double x, double r, double theta)
{
    return DVector3D(x, r * std::cos(theta), r * std::sin(theta));
}
} // namespace

int CPhantomDrawable::DetailLevel()
{
    const qint64 detail = CPreferences::Instance()->GetInt64(QStringLiteral("Kelvo.PhantomDetail"), 0);
    return int(std::min<qint64>(std::max<qint64>(detail, 0), 2));
}

DVector3D CPhantomDrawable::GetPoint(int u, int v, int part) const
{
    DVector3D point;
    ComputePoint(point, u, v, part);
    return point;
}

// Cylinder: a ring of (d + 1) 18 points at each end of the axis.

CCylinderDrawable::CCylinderDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId,
                                     const QPair<double, double> &startRadii, const QPair<double, double> &endRadii,
                                     double length)
    : CPhantomDrawable(simulationId, viewerId, itemId, 4), m_valuePair(startRadii), m_secondValuePair(endRadii),
      m_span(length)
{
}

int CCylinderDrawable::GetUCount(int) const
{
    return (DetailLevel() + 1) * 18;
}

int CCylinderDrawable::GetVCount(int) const
{
    return 2;
}

bool CCylinderDrawable::HasPart(int part) const
{
    switch (part) {
    case 0:
        return true;
    case 1:
        // A NaN radius is not 0: the wall is kept.
        return m_valuePair.first != 0.0 || m_secondValuePair.first != 0.0;
    case 2:
        return m_valuePair.first != m_valuePair.second;
    case 3:
        return m_secondValuePair.first != m_secondValuePair.second;
    default:
        return false;
    }
}

void CCylinderDrawable::ComputePoint(DVector3D &out, int u, int v, int part) const
{
    const double theta = RingAngle(u, GetUCount(part));
    const bool atEnd = v == 2;
    switch (part) {
    case 0:
        out = RingPoint(atEnd ? m_span : 0.0, atEnd ? m_secondValuePair.second : m_valuePair.second, theta);
        return;
    case 1:
        out = RingPoint(atEnd ? m_span : 0.0, atEnd ? m_secondValuePair.first : m_valuePair.first, theta);
        return;
    case 2:
        out = RingPoint(0.0, atEnd ? m_valuePair.second : m_valuePair.first, theta);
        return;
    case 3:
        out = RingPoint(m_span, atEnd ? m_secondValuePair.second : m_secondValuePair.first, theta);
        return;
    default:
        out = DVector3D();
        return;
    }
}

// Ellipse: an outline of 36 d + 37 points, over the top from x = 0 to 2A
// and back under the bottom.

CEllipseDrawable::CEllipseDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, double a, double b,
                                   double span)
    : CPhantomDrawable(simulationId, viewerId, itemId, 3), m_span(span)
{
    m_a = a;
    m_b = b;
}

int CEllipseDrawable::GetUCount(int) const
{
    return 36 * DetailLevel() + 37;
}

int CEllipseDrawable::GetVCount(int) const
{
    return 2;
}

bool CEllipseDrawable::HasPart(int part) const
{
    return part >= 0 && part < 3;
}

void CEllipseDrawable::ComputePoint(DVector3D &out, int u, int v, int part) const
{
    if (part < 0 || part > 2) {
        out = DVector3D();
        return;
    }
    const int count = GetUCount(part);
    const int half = (count + 1) / 2;
    // x' is A t: written as a fraction of A, a zero A gives a segment at
    // x = 0 instead of 0 / 0.
    double t;
    double y;
    if (u <= half) {
        t = Sweep(u - 1, half);
        y = HalfWidth(m_b, t);
    } else {
        t = 1.0 - double(u - half) * 2.0 / double(count - half);
        y = -HalfWidth(m_b, t);
    }
    const DVector3D outline(m_a + m_a * t, y, 0.0);
    const DVector3D centre(m_a, 0.0, 0.0);
    const DVector3D lift(0.0, 0.0, m_span);
    switch (part) {
    case 0:
        out = v == 2 ? outline + lift : outline;
        return;
    case 1:
        out = v == 2 ? outline : centre;
        return;
    default:
        out = (v == 2 ? outline : centre) + lift;
        return;
    }
}

// Ellipsoid: (d + 1) 36 rings along x of (d + 1) 36 points each.

CEllipsoidDrawable::CEllipsoidDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, double a, double b)
    : CPhantomDrawable(simulationId, viewerId, itemId, 1)
{
    m_a = a;
    m_b = b;
}

int CEllipsoidDrawable::GetUCount(int) const
{
    return (DetailLevel() + 1) * 36;
}

int CEllipsoidDrawable::GetVCount(int) const
{
    return (DetailLevel() + 1) * 36;
}

bool CEllipsoidDrawable::HasPart(int part) const
{
    return part == 0;
}

void CEllipsoidDrawable::ComputePoint(DVector3D &out, int u, int v, int part) const
{
    if (part != 0) {
        out = DVector3D();
        return;
    }
    const double t = Sweep(v - 1, GetVCount(part));
    out = RingPoint(m_a + m_a * t, HalfWidth(m_b, t), RingAngle(u, GetUCount(part)));
}

// Fan: the polygon as a fan of triangles around its first corner, once at
// the base and once offset by the span, and one quad wall per edge.

CFanDrawable::CFanDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const QVector<DVector3D> &points,
                           double span)
    : CPhantomDrawable(simulationId, viewerId, itemId, points.size() + 2), m_points(points)
{
    m_b = span;
    if (m_points.size() >= 3)
        m_normal = CrossProduct(m_points[2] - m_points[0], m_points[1] - m_points[0]).Normalized();
}

int CFanDrawable::GetUCount(int part) const
{
    return part < 2 ? m_points.size() : 2;
}

int CFanDrawable::GetVCount(int) const
{
    return 2;
}

bool CFanDrawable::HasPart(int part) const
{
    return part >= 0 && part < m_partCount;
}

void CFanDrawable::ComputePoint(DVector3D &out, int u, int v, int part) const
{
    const int n = m_points.size();
    const DVector3D offset = m_normal * m_b;
    out = DVector3D();
    if (part < 0 || n == 0 || u < 1 || u > GetUCount(part))
        return;
    if (part < 2) {
        out = v == 2 ? m_points[u - 1] : m_points[0];
    } else {
        if (part - 2 >= n)
            return;
        out = m_points[(part - 3 + u) % n];
    }
    if (part == 1 || (part >= 2 && v == 2))
        out = out + offset;
}
