#include "ui/docks/streamlinepick.h"

#include <cmath>

namespace
{
constexpr float kSingularW = 1e-5f;

// The projection's terms in the form the vertex loop reads them: the window
// is mapped to pixels by one scale per axis.
struct SPickTerms
{
    explicit SPickTerms(const SPaneProjection &projection)
        : m(projection.view.constData()),
          // An orthographic view's last row is (0, 0, 0, 1): w is exactly 1 for every finite vertex.
          affine(m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f), left(projection.left),
          bottom(projection.bottom), scaleX(projection.width / (projection.right - projection.left)),
          scaleY(projection.height / (projection.top - projection.bottom)), pixelsY(projection.height)
    {
    }

    // The view's matrix is column-major: row r of column c is m[4 c + r].
    template <bool Affine>
    void Pixel(const DVector3D &point, double &pixelX, double &pixelY) const
    {
        const float x = float(point.x);
        const float y = float(point.y);
        const float z = float(point.z);
        float eyeX = x * m[0] + y * m[4] + z * m[8] + m[12];
        float eyeY = x * m[1] + y * m[5] + z * m[9] + m[13];
        if (!Affine) {
            const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
            if (std::fabs(w) <= kSingularW) {
                pixelX = -1.0;
                pixelY = -1.0;
                return;
            }
            eyeX /= w;
            eyeY /= w;
        }
        pixelX = (double(eyeX) - left) * scaleX;
        pixelY = pixelsY - (double(eyeY) - bottom) * scaleY;
    }

    // The smallest squared distance of the line's vertices to (mx, my), or
    // best when none is smaller.
    template <bool Affine>
    double NearestOf(const QVector<SLinePoint> &line, double mx, double my, double best) const
    {
        for (const SLinePoint &vertex : line) {
            double px = 0.0;
            double py = 0.0;
            Pixel<Affine>(vertex.first, px, py);
            const double dx = px - mx;
            const double dy = py - my;
            const double d2 = dx * dx + dy * dy;
            best = d2 < best ? d2 : best;
        }
        return best;
    }

    const float *m;
    bool affine;
    double left;
    double bottom;
    double scaleX;
    double scaleY;
    double pixelsY;
};
} // namespace

namespace StreamlinePick
{
QPointF ProjectToPixel(const DVector3D &point, const SPaneProjection &projection)
{
    const SPickTerms terms(projection);
    double x = 0.0;
    double y = 0.0;
    if (terms.affine)
        terms.Pixel<true>(point, x, y);
    else
        terms.Pixel<false>(point, x, y);
    return QPointF(x, y);
}

SNearestLine FindNearestLine(const LineList &lines, const SPaneProjection &projection, const QPointF &pixel)
{
    const SPickTerms terms(projection);
    SNearestLine best;
    for (int line = 0; line < lines.size(); ++line) {
        // A line replaces the best only when strictly nearer, so the first of equals stays.
        const double nearest = terms.affine ? terms.NearestOf<true>(lines.at(line), pixel.x(), pixel.y(), best.distance2)
                                            : terms.NearestOf<false>(lines.at(line), pixel.x(), pixel.y(), best.distance2);
        if (nearest < best.distance2) {
            best.distance2 = nearest;
            best.line = line;
        }
    }
    return best;
}
} // namespace StreamlinePick

bool StreamlinePick::ViewDirection(const SPaneProjection &projection, DVector3D &direction)
{
    // The depth row of the column-major matrix; the eye looks along its minus.
    const float *m = projection.view.constData();
    const DVector3D row(-double(m[2]), -double(m[6]), -double(m[10]));
    const double length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    if (length < 1e-12)
        return false;
    direction = DVector3D(row.x / length, row.y / length, row.z / length);
    return true;
}

bool IntersectRayTriangle(const DVector3D &direction, const DVector3D &origin, const DVector3D &p0,
                          const DVector3D &p1, const DVector3D &p2, double &t)
{
    const auto dot = [](const DVector3D &a, const DVector3D &b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const auto cross = [](const DVector3D &a, const DVector3D &b) {
        return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const DVector3D e1(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
    const DVector3D e2(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
    const DVector3D q = cross(direction, e2);
    const double det = dot(e1, q);
    if (std::fabs(det) < 1e-20)
        return false;
    const DVector3D s(origin.x - p0.x, origin.y - p0.y, origin.z - p0.z);
    const double u = dot(s, q) / det;
    if (u < -1e-10 || u > 1.0000000001)
        return false;
    const DVector3D r = cross(s, e1);
    const double v = dot(direction, r) / det;
    if (v < -1e-10 || u + v > 1.0000000001)
        return false;
    t = dot(e2, r) / det;
    return true;
}
