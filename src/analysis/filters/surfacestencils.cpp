#include "analysis/filters/surfacestencils.h"

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
double StencilDot(const DVector3D &u, const DVector3D &v)
{
    return u.x * v.x + u.y * v.y + u.z * v.z;
}

// t limited to at most 1, and 0 unless it is above 0 (a NaN too).
double StencilClampUnit(double t)
{
    t = std::min(t, 1.0);
    return t > 0.0 ? t : 0.0;
}

double StencilEdgeShare(double num, double other)
{
    const double sum = num + other;
    return StencilClampUnit(sum <= 0.0 ? 0.5 : num / sum);
}
} // namespace

bool ComputeBarycentric(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c, double &wb,
                        double &wc, double &wa)
{
    const DVector3D e0 = c - a;
    const DVector3D e1 = b - a;
    const DVector3D e2 = p - a;
    const double d00 = StencilDot(e0, e0);
    const double d01 = StencilDot(e1, e0);
    const double d02 = StencilDot(e2, e0);
    const double d12 = StencilDot(e2, e1);
    const double d11 = StencilDot(e1, e1);
    const double det = d11 * d00 - d01 * d01;
    if (std::fabs(det) < 1e-12) {
        wb = wc = wa = 0.0;
        return false;
    }
    wb = (d12 * d00 - d02 * d01) / det;
    wc = (d11 * d02 - d12 * d01) / det;
    wa = 1.0 - wb - wc;
    const auto inside = [](double w) { return w >= -1e-6 && w <= 1.000001; };
    return inside(wb) && inside(wc) && inside(wa);
}

double ClosestPointOnTriangle(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c,
                              double &wb, double &wc, double &wa)
{
    if (!ComputeBarycentric(p, a, b, c, wb, wc, wa)) {
        if (wa < 0.0) {
            const double t = StencilEdgeShare(wb, wc);
            wb = t;
            wc = 1.0 - t;
            wa = 0.0;
        } else if (wb < 0.0) {
            const double t = StencilEdgeShare(wa, wc);
            wa = t;
            wc = 1.0 - t;
            wb = 0.0;
        } else if (wc < 0.0) {
            const double t = StencilEdgeShare(wa, wb);
            wa = t;
            wb = 1.0 - t;
            wc = 0.0;
        }
    }
    const DVector3D q = c * wc + b * wb + a * wa;
    const DVector3D d = p - q;
    return StencilDot(d, d);
}

// The source points in a k-d tree: the K nearest of a sample without
// visiting every point.
class CSurfaceStencilBuilder::CPointIndex
{
public:
    explicit CPointIndex(const QVector<DVector3D> &points)
        : m_cloud{points}, m_tree(3, m_cloud, nanoflann::KDTreeSingleIndexAdaptorParams(16))
    {
    }

    // The indices of the count nearest points, nearest first.
    std::vector<size_t> Nearest(const DVector3D &sample, size_t count) const
    {
        std::vector<size_t> indices(count);
        std::vector<double> distances(count);
        const double query[3] = {sample.x, sample.y, sample.z};
        indices.resize(m_tree.knnSearch(query, count, indices.data(), distances.data()));
        return indices;
    }

private:
    struct SCloud
    {
        const QVector<DVector3D> &points;
        size_t kdtree_get_point_count() const { return size_t(points.size()); }
        double kdtree_get_pt(size_t index, size_t axis) const
        {
            const DVector3D &p = points.at(int(index));
            return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
        }
        template <class Box>
        bool kdtree_get_bbox(Box &) const
        {
            return false;
        }
    };
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, SCloud>, SCloud, 3, size_t>;

    SCloud m_cloud;
    Tree m_tree;
};

CSurfaceStencilBuilder::CSurfaceStencilBuilder(const QVector<DVector3D> &sourcePoints,
                                               const QVector<SSourceTriangle> &triangles, qint64 nearestCount)
    : m_points(sourcePoints), m_triangles(triangles), m_nearestCount(nearestCount)
{
}

CSurfaceStencilBuilder::~CSurfaceStencilBuilder() = default;

void CSurfaceStencilBuilder::PrepareTriangles() const
{
    if (!m_frames.empty() || m_triangles.isEmpty())
        return;
    const qint64 n = m_points.size();
    m_frames.resize(size_t(m_triangles.size()));
    for (int j = 0; j < m_triangles.size(); ++j) {
        const SSourceTriangle &t = m_triangles.at(j);
        STriangleFrame &frame = m_frames[size_t(j)];
        frame.usable = t.a >= 0 && t.b >= 0 && t.c >= 0 && t.a < n && t.b < n && t.c < n;
        if (!frame.usable)
            continue;
        frame.a = m_points.at(int(t.a));
        frame.b = m_points.at(int(t.b));
        frame.c = m_points.at(int(t.c));
        frame.e0 = frame.c - frame.a;
        frame.e1 = frame.b - frame.a;
        frame.d00 = StencilDot(frame.e0, frame.e0);
        frame.d01 = StencilDot(frame.e1, frame.e0);
        frame.d11 = StencilDot(frame.e1, frame.e1);
        frame.det = frame.d11 * frame.d00 - frame.d01 * frame.d01;
    }
}

// ComputeBarycentric over a prepared triangle: the same operations in the
// same order, so the same weights to the last bit.
bool CSurfaceStencilBuilder::Inside(const STriangleFrame &frame, const DVector3D &p, double &wb, double &wc,
                                    double &wa) const
{
    if (std::fabs(frame.det) < 1e-12) {
        wb = wc = wa = 0.0;
        return false;
    }
    const DVector3D e2 = p - frame.a;
    const double d02 = StencilDot(e2, frame.e0);
    const double d12 = StencilDot(e2, frame.e1);
    wb = (d12 * frame.d00 - d02 * frame.d01) / frame.det;
    wc = (frame.d11 * d02 - d12 * frame.d01) / frame.det;
    wa = 1.0 - wb - wc;
    const auto inside = [](double w) { return w >= -1e-6 && w <= 1.000001; };
    return inside(wb) && inside(wc) && inside(wa);
}

bool CSurfaceStencilBuilder::TryTriangle(const DVector3D &sample, qint64 previous, TriangleStencil &stencil) const
{
    PrepareTriangles();
    double wb = 0.0, wc = 0.0, wa = 0.0;
    if (previous >= 0 && previous < qint64(m_frames.size()) && m_frames[size_t(previous)].usable
        && Inside(m_frames[size_t(previous)], sample, wb, wc, wa)) {
        stencil = TriangleStencil{previous, wb, wc, wa, true};
        return true;
    }
    qint64 best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    double bestB = 0.0, bestC = 0.0, bestA = 0.0;
    for (qint64 j = 0; j < qint64(m_frames.size()); ++j) {
        // The previous sample's triangle takes part in the nearest search: a
        // sample that just left it usually lies nearest to it.
        const STriangleFrame &frame = m_frames[size_t(j)];
        if (!frame.usable)
            continue;
        if (Inside(frame, sample, wb, wc, wa)) {
            stencil = TriangleStencil{j, wb, wc, wa, true};
            return true;
        }
        // A triangle without area has zero weights, which would measure the
        // distance to the origin: it takes no part in the nearest search.
        if (std::fabs(frame.det) < 1e-12)
            continue;
        const double distance = ClosestPointOnTriangle(sample, frame.a, frame.b, frame.c, wb, wc, wa);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = j;
            bestB = wb;
            bestC = wc;
            bestA = wa;
        }
    }
    if (best < 0)
        return false;
    stencil = TriangleStencil{best, bestB, bestC, bestA, true};
    return true;
}

QVector<SPointWeight> CSurfaceStencilBuilder::NearestPoints(const DVector3D &sample, bool &exact) const
{
    exact = false;
    QVector<SPointWeight> stencil;
    const qint64 n = m_points.size();
    const qint64 count = std::min<qint64>(n, std::max<qint64>(m_nearestCount, 0));
    if (count == 0)
        return stencil;
    if (!m_index)
        m_index = std::make_unique<CPointIndex>(m_points);
    double sum = 0.0;
    for (size_t k : m_index->Nearest(sample, size_t(count))) {
        const DVector3D d = m_points.at(int(k)) - sample;
        const double d2 = StencilDot(d, d);
        if (d2 < 1e-12) {
            exact = true;
            stencil = {SPointWeight{qint64(k), 1.0}};
            break;
        }
        const double weight = 1.0 / std::sqrt(d2);
        stencil.append(SPointWeight{qint64(k), weight});
        sum += weight;
    }
    if (!exact && sum > 0.0) {
        for (SPointWeight &entry : stencil)
            entry.weight /= sum;
    }
    return stencil;
}

SSampleStencils CSurfaceStencilBuilder::Build(const QVector<DVector3D> &samples) const
{
    SSampleStencils out;
    const int count = samples.size();
    out.triangles.resize(count);
    out.points.resize(count);
    out.exact.fill(false, count);
    qint64 previous = -1;
    for (int i = 0; i < count; ++i) {
        TriangleStencil stencil;
        if (!m_triangles.isEmpty() && TryTriangle(samples.at(i), i >= 1 ? previous : -1, stencil))
            previous = stencil.triangle;
        out.triangles[i] = stencil;
        if (!stencil.found && !m_points.isEmpty()) {
            bool exact = false;
            out.points[i] = NearestPoints(samples.at(i), exact);
            out.exact[i] = exact;
        }
    }
    return out;
}
