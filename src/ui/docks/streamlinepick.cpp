#include "ui/docks/streamlinepick.h"

#include <cmath>

namespace
{
constexpr float kSingularW = 1e-5f;

// The projection's terms in the form the vertex loop reads them.
struct SPickTerms
{
    explicit SPickTerms(const SPaneProjection &projection)
        : m(projection.view.constData()), left(projection.left), width(projection.right - projection.left),
          bottom(projection.bottom), height(projection.top - projection.bottom), pixelsX(projection.width),
          pixelsY(projection.height)
    {
    }

    // The view's matrix is column-major: row r of column c is m[4 c + r].
    QPointF Pixel(const DVector3D &point) const
    {
        const float x = float(point.x);
        const float y = float(point.y);
        const float z = float(point.z);
        const float eyeX = x * m[0] + y * m[4] + z * m[8] + m[12];
        const float eyeY = x * m[1] + y * m[5] + z * m[9] + m[13];
        const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
        if (std::fabs(w) <= kSingularW)
            return QPointF(-1.0, -1.0);
        const double u = double(eyeX / w);
        const double v = double(eyeY / w);
        return QPointF((u - left) / width * pixelsX, (1.0 - (v - bottom) / height) * pixelsY);
    }

    const float *m;
    double left;
    double width;
    double bottom;
    double height;
    double pixelsX;
    double pixelsY;
};
} // namespace

namespace StreamlinePick
{
QPointF ProjectToPixel(const DVector3D &point, const SPaneProjection &projection)
{
    return SPickTerms(projection).Pixel(point);
}

SNearestLine FindNearestLine(const LineList &lines, const SPaneProjection &projection, const QPointF &pixel)
{
    const SPickTerms terms(projection);
    const double mx = pixel.x();
    const double my = pixel.y();
    SNearestLine best;
    for (int line = 0; line < lines.size(); ++line) {
        for (const SLinePoint &vertex : lines.at(line)) {
            const QPointF at = terms.Pixel(vertex.first);
            const double dx = at.x() - mx;
            const double dy = at.y() - my;
            const double d2 = dx * dx + dy * dy;
            if (d2 < best.distance2) {
                best.distance2 = d2;
                best.line = line;
            }
        }
    }
    return best;
}
} // namespace StreamlinePick
