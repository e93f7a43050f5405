#include "analysis/filters/surfacestencils.h"

#include "core/parallelranges.h"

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

constexpr double kStencilEps = std::numeric_limits<double>::epsilon();

bool StencilFinite(const DVector3D &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sum of |components|: never below the length, and without a root.
double StencilSpan(const DVector3D &v)
{
    return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

// |u| . |v| componentwise: a bound on u . v for any u within |u| per axis.
double StencilAbsDot(const DVector3D &u, const DVector3D &v)
{
    return std::fabs(u.x) * std::fabs(v.x) + std::fabs(u.y) * std::fabs(v.y) + std::fabs(u.z) * std::fabs(v.z);
}

// Narrows [lo, hi] to the s where w0 + s * ws lies within the inside
// tolerance widened by slack; false when that cannot be worked out.
bool StencilNarrow(double w0, double ws, double slack, double &lo, double &hi)
{
    if (!std::isfinite(w0) || !std::isfinite(ws) || !std::isfinite(slack))
        return false;
    const double low = -1e-6 - slack;
    const double high = 1.000001 + slack;
    if (ws == 0.0) {
        if (w0 < low || w0 > high) {
            lo = 1.0;
            hi = 0.0;
        }
        return true;
    }
    double s1 = (low - w0) / ws;
    double s2 = (high - w0) / ws;
    if (ws < 0.0)
        std::swap(s1, s2);
    if (std::isnan(s1) || std::isnan(s2))
        return false;
    lo = std::max(lo, s1);
    hi = std::min(hi, s2);
    return true;
}

// Which sample is the next not yet given a triangle, skipping given ones
// (the sentinel count stands for none).
class CStencilOpenSamples
{
public:
    explicit CStencilOpenSamples(int count) : m_next(size_t(count) + 1)
    {
        for (size_t i = 0; i < m_next.size(); ++i)
            m_next[i] = int(i);
    }
    int From(int i)
    {
        while (m_next[size_t(i)] != i) {
            m_next[size_t(i)] = m_next[size_t(m_next[size_t(i)])];
            i = m_next[size_t(i)];
        }
        return i;
    }
    void Close(int i) { m_next[size_t(i)] = i + 1; }

private:
    std::vector<int> m_next;
};

// How many triangles a thread's run of the triangle pass takes: enough runs
// to share among the threads, each long enough to outweigh its own record of
// the samples. Depends on the triangles alone.
qint64 StencilTriangleRun(qint64 triangles)
{
    return std::max<qint64>(64, (triangles + 63) / 64);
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

// The source points in a uniform grid of bins, sorted by bin with a
// counting sort (linear in the points): the K nearest of a sample come from
// the bins around it, ring by ring, until no bin outside the rings can hold
// a nearer point. Equal distances go to the lower index.
class CSurfaceStencilBuilder::CPointIndex
{
public:
    explicit CPointIndex(const QVector<DVector3D> &points) : m_points(points)
    {
        const int n = points.size();
        std::vector<int> finite;
        finite.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            const DVector3D &p = points.at(k);
            if (!StencilFinite(p)) {
                m_loose.push_back(k);
                continue;
            }
            if (finite.empty()) {
                m_lo = m_hi = p;
            } else {
                m_lo = DVector3D(std::min(m_lo.x, p.x), std::min(m_lo.y, p.y), std::min(m_lo.z, p.z));
                m_hi = DVector3D(std::max(m_hi.x, p.x), std::max(m_hi.y, p.y), std::max(m_hi.z, p.z));
            }
            finite.push_back(k);
        }
        if (finite.empty())
            return;
        // About one bin for every two points, over the axes the points
        // spread along (a flat cloud gets one layer).
        const double extent[3] = {m_hi.x - m_lo.x, m_hi.y - m_lo.y, m_hi.z - m_lo.z};
        const double widest = std::max({extent[0], extent[1], extent[2]});
        double volume = 1.0;
        int spread = 0;
        for (double e : extent) {
            if (e > 1e-6 * widest) {
                volume *= e;
                ++spread;
            }
        }
        const double target = std::max(1.0, double(finite.size()) / 2.0);
        const double size = spread > 0 ? std::pow(volume / target, 1.0 / spread) : 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double e = extent[axis];
            m_dims[axis] = 1;
            if (e > 1e-6 * widest && size > 0.0)
                m_dims[axis] = int(std::min(std::max(std::ceil(e / size), 1.0), 4096.0));
            m_scale[axis] = e > 0.0 ? double(m_dims[axis]) / e : 0.0;
            m_width[axis] = e > 0.0 ? e / double(m_dims[axis]) : 0.0;
        }
        const size_t bins = size_t(m_dims[0]) * size_t(m_dims[1]) * size_t(m_dims[2]);
        std::vector<quint32> binOf(finite.size());
        m_start.assign(bins + 1, 0);
        for (size_t k = 0; k < finite.size(); ++k) {
            int cell[3];
            Cell(points.at(finite[k]), cell);
            binOf[k] = quint32(Bin(cell[0], cell[1], cell[2]));
            ++m_start[binOf[k] + 1];
        }
        for (size_t b = 1; b < m_start.size(); ++b)
            m_start[b] += m_start[b - 1];
        m_sorted.resize(finite.size());
        std::vector<quint32> fill(m_start.begin(), m_start.end() - 1);
        for (size_t k = 0; k < finite.size(); ++k)
            m_sorted[fill[binOf[k]]++] = finite[k];
        const double far = std::max({std::fabs(m_lo.x), std::fabs(m_lo.y), std::fabs(m_lo.z), std::fabs(m_hi.x),
                                     std::fabs(m_hi.y), std::fabs(m_hi.z)});
        // A point's bin comes from rounded arithmetic: it may lie this far
        // outside its bin.
        m_slop = 1e-9 * (far + widest);
    }

    // The indices of the count nearest points, nearest first.
    std::vector<size_t> Nearest(const DVector3D &sample, size_t count) const
    {
        SNearest nearest{sample, count, {}};
        for (int k : m_loose)
            nearest.Measure(m_points, k);
        if (m_sorted.empty() || !StencilFinite(sample)) {
            for (int k : m_sorted)
                nearest.Measure(m_points, k);
            return nearest.Indices();
        }
        int centre[3];
        Cell(sample, centre);
        int rings = 0;
        for (int axis = 0; axis < 3; ++axis)
            rings = std::max({rings, centre[axis], m_dims[axis] - 1 - centre[axis]});
        const double q[3] = {sample.x, sample.y, sample.z};
        const double lo[3] = {m_lo.x, m_lo.y, m_lo.z};
        for (int r = 0; r <= rings; ++r) {
            VisitRing(centre, r, nearest);
            // How near a point outside the rings can be.
            double gap = std::numeric_limits<double>::infinity();
            for (int axis = 0; axis < 3; ++axis) {
                if (centre[axis] - r > 0)
                    gap = std::min(gap, q[axis] - (lo[axis] + (centre[axis] - r) * m_width[axis]));
                if (centre[axis] + r < m_dims[axis] - 1)
                    gap = std::min(gap, lo[axis] + (centre[axis] + r + 1) * m_width[axis] - q[axis]);
            }
            gap -= m_slop;
            if (nearest.best.size() == count && gap > 0.0 && nearest.best.back().first < gap * gap * (1.0 - 1e-9))
                break;
        }
        return nearest.Indices();
    }

private:
    struct SNearest
    {
        DVector3D sample;
        size_t count;
        // (squared distance, index), nearest first.
        std::vector<std::pair<double, int>> best;

        void Measure(const QVector<DVector3D> &points, int k)
        {
            const DVector3D d = points.at(k) - sample;
            const std::pair<double, int> entry(StencilDot(d, d), k);
            if (std::isnan(entry.first) || count == 0)
                return;
            if (best.size() == count && !(entry < best.back()))
                return;
            if (best.size() == count)
                best.pop_back();
            best.insert(std::upper_bound(best.begin(), best.end(), entry), entry);
        }
        std::vector<size_t> Indices() const
        {
            std::vector<size_t> indices;
            for (const auto &entry : best)
                indices.push_back(size_t(entry.second));
            return indices;
        }
    };

    void Cell(const DVector3D &p, int cell[3]) const
    {
        const double q[3] = {p.x - m_lo.x, p.y - m_lo.y, p.z - m_lo.z};
        for (int axis = 0; axis < 3; ++axis) {
            const double c = std::floor(q[axis] * m_scale[axis]);
            cell[axis] = int(std::min(std::max(c, 0.0), double(m_dims[axis] - 1)));
        }
    }

    size_t Bin(int i, int j, int k) const { return (size_t(k) * size_t(m_dims[1]) + size_t(j)) * size_t(m_dims[0]) + size_t(i); }

    void VisitBin(int i, int j, int k, SNearest &nearest) const
    {
        const size_t bin = Bin(i, j, k);
        for (quint32 e = m_start[bin]; e < m_start[bin + 1]; ++e)
            nearest.Measure(m_points, m_sorted[e]);
    }

    // The bins r steps from the centre (in the largest of the three
    // directions), inside the grid.
    void VisitRing(const int centre[3], int r, SNearest &nearest) const
    {
        const int k0 = std::max(centre[2] - r, 0), k1 = std::min(centre[2] + r, m_dims[2] - 1);
        const int j0 = std::max(centre[1] - r, 0), j1 = std::min(centre[1] + r, m_dims[1] - 1);
        const int i0 = std::max(centre[0] - r, 0), i1 = std::min(centre[0] + r, m_dims[0] - 1);
        for (int k = k0; k <= k1; ++k) {
            for (int j = j0; j <= j1; ++j) {
                if (std::abs(k - centre[2]) == r || std::abs(j - centre[1]) == r) {
                    for (int i = i0; i <= i1; ++i)
                        VisitBin(i, j, k, nearest);
                    continue;
                }
                if (centre[0] - r >= 0)
                    VisitBin(centre[0] - r, j, k, nearest);
                if (r > 0 && centre[0] + r < m_dims[0])
                    VisitBin(centre[0] + r, j, k, nearest);
            }
        }
    }

    const QVector<DVector3D> &m_points;
    std::vector<int> m_loose;
    std::vector<int> m_sorted;
    std::vector<quint32> m_start;
    DVector3D m_lo, m_hi;
    int m_dims[3] = {1, 1, 1};
    double m_scale[3] = {0, 0, 0};
    double m_width[3] = {0, 0, 0};
    double m_slop = 0.0;
};

CSurfaceStencilBuilder::CSurfaceStencilBuilder(const QVector<DVector3D> &sourcePoints,
                                               const QVector<SSourceTriangle> &triangles, qint64 nearestCount)
    : m_points(sourcePoints), m_triangles(triangles), m_nearestCount(nearestCount)
{
}

CSurfaceStencilBuilder::~CSurfaceStencilBuilder() = default;

bool CSurfaceStencilBuilder::Frame(qint64 j, STriangleFrame &frame) const
{
    const qint64 n = m_points.size();
    const SSourceTriangle &t = m_triangles.at(int(j));
    frame.usable = t.a >= 0 && t.b >= 0 && t.c >= 0 && t.a < n && t.b < n && t.c < n;
    if (!frame.usable)
        return false;
    frame.a = m_points.at(int(t.a));
    frame.b = m_points.at(int(t.b));
    frame.c = m_points.at(int(t.c));
    frame.e0 = frame.c - frame.a;
    frame.e1 = frame.b - frame.a;
    frame.d00 = StencilDot(frame.e0, frame.e0);
    frame.d01 = StencilDot(frame.e1, frame.e0);
    frame.d11 = StencilDot(frame.e1, frame.e1);
    frame.det = frame.d11 * frame.d00 - frame.d01 * frame.d01;
    return true;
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

// The usable triangles with area in a tree of boxes: the nearest triangle
// after clamping for a sample that no triangle holds, without measuring
// every triangle. A box holds every point its triangle's clamping can
// give, so a box farther than the best distance so far holds no better
// triangle; equal distances go to the lower index, as in index order.
class CSurfaceStencilBuilder::CTriangleTree
{
public:
    // Every triangle, or with regions only those whose boxes meet one.
    CTriangleTree(const CSurfaceStencilBuilder &builder, const std::vector<SRegion> &regions) : m_builder(builder)
    {
        SRegion all;
        if (!regions.empty()) {
            all = regions.front();
            for (const SRegion &region : regions) {
                all.lo = DVector3D(std::min(all.lo.x, region.lo.x), std::min(all.lo.y, region.lo.y),
                                   std::min(all.lo.z, region.lo.z));
                all.hi = DVector3D(std::max(all.hi.x, region.hi.x), std::max(all.hi.y, region.hi.y),
                                   std::max(all.hi.z, region.hi.z));
            }
        }
        const auto meets = [](const SFloatBox &box, const SRegion &region) {
            return box.lo[0] <= region.hi.x && box.hi[0] >= region.lo.x && box.lo[1] <= region.hi.y
                   && box.hi[1] >= region.lo.y && box.lo[2] <= region.hi.z && box.hi[2] >= region.lo.z;
        };
        // Boxed on the pool in runs of index, joined in index order.
        struct SRunBoxes
        {
            std::vector<qint64> order, loose;
            std::vector<SFloatBox> boxes;
        };
        const qint64 count = builder.m_triangles.size();
        const qint64 per = StencilTriangleRun(count);
        std::vector<SRunBoxes> runs(static_cast<size_t>((count + per - 1) / per));
        ForEachRange(qint64(runs.size()), 1, [&](qint64 begin, qint64 end) {
            for (qint64 run = begin; run < end; ++run) {
                SRunBoxes &boxed = runs[size_t(run)];
                for (qint64 j = run * per; j < std::min(count, (run + 1) * per); ++j) {
                    STriangleFrame frame;
                    if (!builder.Frame(j, frame) || std::fabs(frame.det) < 1e-12)
                        continue;
                    const double largest =
                        std::max({std::fabs(frame.a.x), std::fabs(frame.a.y), std::fabs(frame.a.z),
                                  std::fabs(frame.b.x), std::fabs(frame.b.y), std::fabs(frame.b.z),
                                  std::fabs(frame.c.x), std::fabs(frame.c.y), std::fabs(frame.c.z)});
                    // Coordinates beyond what the boxes hold, or that are not
                    // numbers, are measured for every sample rather than boxed.
                    if (largest <= 1e30) {
                        const SFloatBox box = TriangleBox(frame);
                        if (!regions.empty()
                            && (!meets(box, all)
                                || std::none_of(regions.begin(), regions.end(),
                                                [&](const SRegion &region) { return meets(box, region); })))
                            continue;
                        boxed.order.push_back(j);
                        boxed.boxes.push_back(box);
                    } else {
                        boxed.loose.push_back(j);
                    }
                }
            }
        });
        size_t boxedCount = 0;
        for (const SRunBoxes &boxed : runs)
            boxedCount += boxed.order.size();
        m_order.reserve(boxedCount);
        m_boxes.reserve(boxedCount);
        for (SRunBoxes &boxed : runs) {
            m_order.insert(m_order.end(), boxed.order.begin(), boxed.order.end());
            m_boxes.insert(m_boxes.end(), boxed.boxes.begin(), boxed.boxes.end());
            m_loose.insert(m_loose.end(), boxed.loose.begin(), boxed.loose.end());
            boxed = SRunBoxes();
        }
        if (!m_order.empty()) {
            SortAlongCurve();
            m_nodes.reserve(m_order.size() / 2 + 2);
            m_nodes.resize(1);
            Split(0, 0, m_order.size());
        }
    }

    bool Nearest(const DVector3D &p, qint64 seed, TriangleStencil &stencil) const
    {
        SBest best;
        STriangleFrame frame;
        if (seed >= 0 && seed < m_builder.m_triangles.size() && m_builder.Frame(seed, frame)
            && std::fabs(frame.det) >= 1e-12)
            Measure(p, seed, best);
        for (qint64 j : m_loose)
            Measure(p, j, best);
        std::vector<size_t> stack;
        if (!m_nodes.empty())
            stack.push_back(0);
        while (!stack.empty()) {
            const SNode &node = m_nodes[stack.back()];
            stack.pop_back();
            if (Farther(p, node.box, best))
                continue;
            if (node.left == 0) {
                for (size_t k = node.first; k < node.first + node.count; ++k)
                    Measure(p, m_order[k], best);
                continue;
            }
            const size_t left = node.left, right = node.left + 1;
            const bool leftFirst = BoxDistance(p, m_nodes[left].box) <= BoxDistance(p, m_nodes[right].box);
            stack.push_back(leftFirst ? right : left);
            stack.push_back(leftFirst ? left : right);
        }
        if (best.triangle < 0)
            return false;
        stencil = TriangleStencil{best.triangle, best.wb, best.wc, best.wa, true};
        return true;
    }

private:
    struct SBox
    {
        double lo[3] = {0, 0, 0};
        double hi[3] = {0, 0, 0};
    };
    // A box in floats, rounded outwards: half the memory for millions.
    struct SFloatBox
    {
        float lo[3] = {0, 0, 0};
        float hi[3] = {0, 0, 0};
    };
    struct SNode
    {
        SBox box;
        size_t first = 0;
        size_t count = 0;
        // The first of two children, side by side; 0 for a leaf.
        size_t left = 0;
    };
    struct SBest
    {
        qint64 triangle = -1;
        double distance = std::numeric_limits<double>::max();
        double wb = 0.0, wc = 0.0, wa = 0.0;
    };

    static SFloatBox TriangleBox(const STriangleFrame &frame)
    {
        SFloatBox box;
        const DVector3D *corners[3] = {&frame.a, &frame.b, &frame.c};
        for (int axis = 0; axis < 3; ++axis) {
            const auto at = [axis](const DVector3D &v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
            double lo = at(*corners[0]), hi = lo, size = 0.0;
            for (const DVector3D *corner : corners) {
                lo = std::min(lo, at(*corner));
                hi = std::max(hi, at(*corner));
                size += std::fabs(at(*corner));
            }
            // The weighted point of the clamping is rounded, and weights
            // within the inside tolerance reach a little past the edges:
            // widen by far more than either.
            const double margin = 64.0 * kStencilEps * size + 4e-6 * (hi - lo);
            box.lo[axis] = FloatBelow(lo - margin);
            box.hi[axis] = FloatAbove(hi + margin);
        }
        return box;
    }

    static float FloatBelow(double v)
    {
        const float f = float(v);
        return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
    }

    static float FloatAbove(double v)
    {
        const float f = float(v);
        return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
    }

    static SBox Widened(const SFloatBox &box)
    {
        SBox wide;
        for (int axis = 0; axis < 3; ++axis) {
            wide.lo[axis] = box.lo[axis];
            wide.hi[axis] = box.hi[axis];
        }
        return wide;
    }

    static double BoxDistance(const DVector3D &p, const SBox &box)
    {
        const double q[3] = {p.x, p.y, p.z};
        double sum = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double d = q[axis] < box.lo[axis] ? box.lo[axis] - q[axis]
                                                    : (q[axis] > box.hi[axis] ? q[axis] - box.hi[axis] : 0.0);
            sum += d * d;
        }
        return sum;
    }

    // Surely farther than the best so far (a box at the same distance may
    // still hold a lower index).
    static bool Farther(const DVector3D &p, const SBox &box, const SBest &best)
    {
        return best.triangle >= 0 && BoxDistance(p, box) * (1.0 - 1e-9) > best.distance;
    }

    void Measure(const DVector3D &p, qint64 j, SBest &best) const
    {
        STriangleFrame frame;
        m_builder.Frame(j, frame);
        double wb = 0.0, wc = 0.0, wa = 0.0;
        const double distance = ClosestPointOnTriangle(p, frame.a, frame.b, frame.c, wb, wc, wa);
        if (!(distance < std::numeric_limits<double>::max()))
            return;
        if (best.triangle < 0 || distance < best.distance || (distance == best.distance && j < best.triangle))
            best = SBest{j, distance, wb, wc, wa};
    }

    // Orders the triangles along a space-filling curve through their
    // centres, so that runs of them lie close together: halving a run then
    // splits space, without a search for the split.
    void SortAlongCurve()
    {
        const auto centre = [](const SFloatBox &box, int axis) {
            return 0.5 * (double(box.lo[axis]) + double(box.hi[axis]));
        };
        double lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis)
            lo[axis] = hi[axis] = centre(m_boxes.front(), axis);
        for (const SFloatBox &box : m_boxes) {
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(lo[axis], centre(box, axis));
                hi[axis] = std::max(hi[axis], centre(box, axis));
            }
        }
        // 10 bits an axis, interleaved.
        const auto spread = [](quint32 v) {
            v = (v | (v << 16)) & 0x030000FFu;
            v = (v | (v << 8)) & 0x0300F00Fu;
            v = (v | (v << 4)) & 0x030C30C3u;
            v = (v | (v << 2)) & 0x09249249u;
            return v;
        };
        std::vector<std::pair<quint32, quint32>> keys(m_order.size());
        for (size_t k = 0; k < m_order.size(); ++k) {
            quint32 key = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const double extent = hi[axis] - lo[axis];
                const double unit = extent > 0.0 ? (centre(m_boxes[k], axis) - lo[axis]) / extent : 0.0;
                key |= spread(quint32(std::min(std::max(unit, 0.0), 1.0) * 1023.0)) << axis;
            }
            keys[k] = {key, quint32(k)};
        }
        // Least significant digit first, 15 bits a pass.
        std::vector<std::pair<quint32, quint32>> swap(keys.size());
        for (int shift = 0; shift < 30; shift += 15) {
            std::vector<size_t> start(32769, 0);
            for (const auto &key : keys)
                ++start[((key.first >> shift) & 32767u) + 1];
            for (size_t d = 1; d < start.size(); ++d)
                start[d] += start[d - 1];
            for (const auto &key : keys)
                swap[start[(key.first >> shift) & 32767u]++] = key;
            keys.swap(swap);
        }
        std::vector<qint64> order(m_order.size());
        std::vector<SFloatBox> boxes(m_boxes.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            order[k] = m_order[keys[k].second];
            boxes[k] = m_boxes[keys[k].second];
        }
        m_order.swap(order);
        m_boxes.swap(boxes);
    }

    // Fills the node at slot over m_order[first, first + count), halved
    // until a leaf holds at most 8; boxes from the leaves up.
    void Split(size_t slot, size_t first, size_t count)
    {
        m_nodes[slot].first = first;
        m_nodes[slot].count = count;
        SBox box;
        if (count <= 8) {
            box = Widened(m_boxes[first]);
            for (size_t k = first + 1; k < first + count; ++k)
                Merge(box, Widened(m_boxes[k]));
        } else {
            const size_t half = count / 2;
            const size_t children = m_nodes.size();
            m_nodes.resize(children + 2);
            m_nodes[slot].left = children;
            Split(children, first, half);
            Split(children + 1, first + half, count - half);
            box = m_nodes[children].box;
            Merge(box, m_nodes[children + 1].box);
        }
        m_nodes[slot].box = box;
    }

    static void Merge(SBox &box, const SBox &other)
    {
        for (int axis = 0; axis < 3; ++axis) {
            box.lo[axis] = std::min(box.lo[axis], other.lo[axis]);
            box.hi[axis] = std::max(box.hi[axis], other.hi[axis]);
        }
    }

    const CSurfaceStencilBuilder &m_builder;
    // The boxed triangles and their boxes, in the order of the tree's
    // leaves.
    std::vector<qint64> m_order;
    std::vector<SFloatBox> m_boxes;
    std::vector<qint64> m_loose;
    std::vector<SNode> m_nodes;
};

bool CSurfaceStencilBuilder::TryTriangle(const DVector3D &sample, qint64 previous, const TriangleStencil &holding,
                                         const TriangleStencil &nearest, TriangleStencil &stencil) const
{
    double wb = 0.0, wc = 0.0, wa = 0.0;
    STriangleFrame frame;
    if (previous >= 0 && previous < m_triangles.size() && Frame(previous, frame)
        && Inside(frame, sample, wb, wc, wa)) {
        stencil = TriangleStencil{previous, wb, wc, wa, true};
        return true;
    }
    if (holding.found) {
        stencil = holding;
        return true;
    }
    stencil = nearest;
    return nearest.found;
}

std::vector<TriangleStencil> CSurfaceStencilBuilder::NearestTriangles(const QVector<DVector3D> &samples,
                                                                      const std::vector<TriangleStencil> &holding) const
{
    const int count = samples.size();
    std::vector<TriangleStencil> nearest(static_cast<size_t>(count));
    if (std::all_of(holding.begin(), holding.end(), [](const TriangleStencil &stencil) { return stencil.found; }))
        return nearest;
    if (!m_tree)
        m_tree = std::make_unique<CTriangleTree>(*this, std::vector<SRegion>());
    // A sample that no triangle holds takes the nearest (the lowest index on
    // a tie) whichever triangle the search measures first: the sample
    // before's, which a sample that just left it usually lies nearest to,
    // only narrows the search. A triangle without area has zero weights,
    // which would measure the distance to the origin: it takes no part.
    ForEachRange(count, 256, [&](qint64 begin, qint64 end) {
        for (qint64 i = begin; i < end; ++i) {
            if (holding[size_t(i)].found)
                continue;
            qint64 seed = -1;
            if (i > begin && nearest[size_t(i - 1)].found)
                seed = nearest[size_t(i - 1)].triangle;
            else if (i > 0 && holding[size_t(i - 1)].found)
                seed = holding[size_t(i - 1)].triangle;
            m_tree->Nearest(samples.at(int(i)), seed, nearest[size_t(i)]);
        }
    });
    return nearest;
}

std::vector<TriangleStencil> CSurfaceStencilBuilder::HoldingTriangles(const QVector<DVector3D> &samples) const
{
    const int count = samples.size();
    std::vector<TriangleStencil> holding(static_cast<size_t>(count));
    SChord chord;
    for (int i = 0; i < count; ++i) {
        // A sample that is not a number projects into no triangle.
        if (!StencilFinite(samples.at(i)))
            continue;
        if (chord.first < 0)
            chord.first = i;
        chord.last = i;
        ++chord.finite;
    }
    if (chord.finite == 0)
        return holding;

    // The samples of a line lie on the chord from the first to the last, at
    // even steps; each weight of a triangle is then affine along the chord,
    // and the samples its projection can hold form one run. How far the
    // samples stray from the chord, and rounding, only widen the runs: every
    // sample in a run is still tried exactly, and no sample outside it can
    // pass.
    chord.origin = samples.at(chord.first);
    chord.direction = samples.at(chord.last) - chord.origin;
    chord.span = chord.last > chord.first ? double(chord.last - chord.first) : 1.0;
    DVector3D stray(0, 0, 0);
    DVector3D largest(std::fabs(chord.origin.x) + std::fabs(chord.direction.x),
                      std::fabs(chord.origin.y) + std::fabs(chord.direction.y),
                      std::fabs(chord.origin.z) + std::fabs(chord.direction.z));
    for (int i = chord.first; i <= chord.last; ++i) {
        const DVector3D &p = samples.at(i);
        if (!StencilFinite(p))
            continue;
        const DVector3D d = p - (chord.origin + chord.direction * (double(i - chord.first) / chord.span));
        stray.x = std::max(stray.x, std::fabs(d.x));
        stray.y = std::max(stray.y, std::fabs(d.y));
        stray.z = std::max(stray.z, std::fabs(d.z));
        largest.x = std::max(largest.x, std::fabs(p.x));
        largest.y = std::max(largest.y, std::fabs(p.y));
        largest.z = std::max(largest.z, std::fabs(p.z));
    }
    stray.x += 8.0 * kStencilEps * largest.x;
    stray.y += 8.0 * kStencilEps * largest.y;
    stray.z += 8.0 * kStencilEps * largest.z;
    chord.stray = stray;
    chord.strayLength = StencilSpan(stray);
    chord.end = samples.at(chord.last);

    // The triangles in runs of index, each run on the pool with its own
    // record of taken samples: a run finds, for each sample, its lowest
    // triangle that holds it, and the lowest run that found one wins. The
    // runs' bounds do not depend on the threads, nor does the result on the
    // runs' bounds.
    const qint64 triangleCount = m_triangles.size();
    const qint64 per = StencilTriangleRun(triangleCount);
    const qint64 runs = (triangleCount + per - 1) / per;
    std::vector<std::vector<std::pair<int, TriangleStencil>>> found(static_cast<size_t>(runs));
    ForEachRange(runs, 1, [&](qint64 begin, qint64 end) {
        for (qint64 run = begin; run < end; ++run)
            HoldInRun(samples, chord, run * per, std::min(triangleCount, (run + 1) * per), found[size_t(run)]);
    });
    for (const auto &held : found) {
        for (const auto &entry : held) {
            TriangleStencil &stencil = holding[size_t(entry.first)];
            if (!stencil.found)
                stencil = entry.second;
        }
    }
    return holding;
}

void CSurfaceStencilBuilder::HoldInRun(const QVector<DVector3D> &samples, const SChord &chord, qint64 begin,
                                       qint64 end, std::vector<std::pair<int, TriangleStencil>> &held) const
{
    const int count = samples.size();
    CStencilOpenSamples open(count);
    for (int i = 0; i < count; ++i) {
        if (!StencilFinite(samples.at(i)))
            open.Close(i);
    }
    const int first = chord.first, last = chord.last;
    const double span = chord.span;
    int remaining = chord.finite;
    for (qint64 j = begin; j < end && remaining > 0; ++j) {
        STriangleFrame frame;
        if (!Frame(j, frame) || std::fabs(frame.det) < 1e-12)
            continue;
        const DVector3D toOrigin = chord.origin - frame.a;
        const double g0 = StencilDot(toOrigin, frame.e0);
        const double g1 = StencilDot(toOrigin, frame.e1);
        const double g0s = StencilDot(chord.direction, frame.e0);
        const double g1s = StencilDot(chord.direction, frame.e1);
        // Rounding apart, the weights of the chord at its start and their
        // change along it.
        const double inverse = 1.0 / frame.det;
        const double wb0 = (g1 * frame.d00 - g0 * frame.d01) * inverse;
        const double wbs = (g1s * frame.d00 - g0s * frame.d01) * inverse;
        const double wc0 = (frame.d11 * g0 - g1 * frame.d01) * inverse;
        const double wcs = (frame.d11 * g0s - g1s * frame.d01) * inverse;

        // Bounds on how far a sample's weights can be from the chord's.
        const double reach = std::max(StencilSpan(toOrigin), StencilSpan(chord.end - frame.a)) + chord.strayLength;
        const double n0 = StencilSpan(frame.e0), n1 = StencilSpan(frame.e1);
        const double off0 = StencilAbsDot(chord.stray, frame.e0) + 8.0 * kStencilEps * reach * n0;
        const double off1 = StencilAbsDot(chord.stray, frame.e1) + 8.0 * kStencilEps * reach * n1;
        const double m0 = reach * n0, m1 = reach * n1;
        const double absInverse = std::fabs(inverse), d01 = std::fabs(frame.d01);
        const double sizeB = (m1 * frame.d00 + m0 * d01) * absInverse;
        const double sizeC = (frame.d11 * m0 + d01 * m1) * absInverse;
        const double slackB = 2.0 * ((frame.d00 * off1 + d01 * off0) * absInverse + 8.0 * kStencilEps * sizeB);
        const double slackC = 2.0 * ((frame.d11 * off0 + d01 * off1) * absInverse + 8.0 * kStencilEps * sizeC);
        const double slackA = slackB + slackC + 16.0 * kStencilEps * (1.0 + sizeB + sizeC);

        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        int from = first, to = last;
        if (StencilNarrow(wb0, wbs, slackB, lo, hi) && StencilNarrow(wc0, wcs, slackC, lo, hi)
            && StencilNarrow(1.0 - wb0 - wc0, -wbs - wcs, slackA, lo, hi)) {
            lo = std::max(lo, -1.0);
            hi = std::min(hi, 2.0);
            if (!(lo <= hi))
                continue;
            from = int(std::max<qint64>(first, first + qint64(std::floor(lo * span)) - 1));
            to = int(std::min<qint64>(last, first + qint64(std::ceil(hi * span)) + 1));
            if (from > to)
                continue;
        }
        for (int i = open.From(from); i <= to; i = open.From(i + 1)) {
            double wb = 0.0, wc = 0.0, wa = 0.0;
            if (Inside(frame, samples.at(i), wb, wc, wa)) {
                held.emplace_back(i, TriangleStencil{j, wb, wc, wa, true});
                open.Close(i);
                --remaining;
            }
        }
    }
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

bool CSurfaceStencilBuilder::MissRegions(const QVector<DVector3D> &samples,
                                         const std::vector<TriangleStencil> &holding,
                                         std::vector<SRegion> &regions) const
{
    regions.clear();
    const int count = samples.size();
    // The nearest held sample before and after each.
    std::vector<int> before(size_t(count), -1), after(size_t(count), -1);
    for (int i = 0, last = -1; i < count; ++i) {
        before[size_t(i)] = last;
        if (holding[size_t(i)].found)
            last = i;
    }
    for (int i = count - 1, last = -1; i >= 0; --i) {
        after[size_t(i)] = last;
        if (holding[size_t(i)].found)
            last = i;
    }
    std::vector<SRegion> spheres;
    for (int i = 0; i < count; ++i) {
        // A sample that is not a number has no nearest triangle at all.
        if (holding[size_t(i)].found || !StencilFinite(samples.at(i)))
            continue;
        const int b = before[size_t(i)], a = after[size_t(i)];
        const int k = b >= 0 && (a < 0 || i - b <= a - i) ? b : a;
        if (k < 0)
            return false;
        // The distance to a triangle near it bounds its nearest distance.
        STriangleFrame frame;
        Frame(holding[size_t(k)].triangle, frame);
        double wb = 0.0, wc = 0.0, wa = 0.0;
        const DVector3D &p = samples.at(i);
        const double d2 = ClosestPointOnTriangle(p, frame.a, frame.b, frame.c, wb, wc, wa);
        if (!(d2 < std::numeric_limits<double>::max()))
            return false;
        const double reach = std::sqrt(d2) * (1.0 + 1e-6) + 1e-9 * (StencilSpan(p) + std::sqrt(d2));
        spheres.push_back(SRegion{p - DVector3D(reach, reach, reach), p + DVector3D(reach, reach, reach)});
    }
    if (spheres.empty())
        return false;
    // A few boxes, each around a run of misses in sample order.
    const size_t per = (spheres.size() + 31) / 32;
    for (size_t first = 0; first < spheres.size(); first += per) {
        SRegion run = spheres[first];
        for (size_t k = first + 1; k < std::min(spheres.size(), first + per); ++k) {
            const SRegion &sphere = spheres[k];
            run.lo = DVector3D(std::min(run.lo.x, sphere.lo.x), std::min(run.lo.y, sphere.lo.y),
                               std::min(run.lo.z, sphere.lo.z));
            run.hi = DVector3D(std::max(run.hi.x, sphere.hi.x), std::max(run.hi.y, sphere.hi.y),
                               std::max(run.hi.z, sphere.hi.z));
        }
        regions.push_back(run);
    }
    return true;
}

SSampleStencils CSurfaceStencilBuilder::Build(const QVector<DVector3D> &samples) const
{
    SSampleStencils out;
    const int count = samples.size();
    out.triangles.resize(count);
    out.points.resize(count);
    out.exact.fill(false, count);
    std::vector<TriangleStencil> holding, nearest;
    m_tree.reset();
    if (!m_triangles.isEmpty()) {
        holding = HoldingTriangles(samples);
        // Most samples of a line lie in a triangle: the few that do not
        // need only the triangles near them.
        std::vector<SRegion> regions;
        if (MissRegions(samples, holding, regions))
            m_tree = std::make_unique<CTriangleTree>(*this, regions);
        nearest = NearestTriangles(samples, holding);
    }
    TriangleStencil *triangles = out.triangles.data();
    qint64 previous = -1;
    bool pointsNeeded = false;
    for (int i = 0; i < count; ++i) {
        TriangleStencil stencil;
        if (!holding.empty()
            && TryTriangle(samples.at(i), i >= 1 ? previous : -1, holding[size_t(i)], nearest[size_t(i)], stencil))
            previous = stencil.triangle;
        triangles[i] = stencil;
        pointsNeeded = pointsNeeded || !stencil.found;
    }
    if (!pointsNeeded || m_points.isEmpty() || m_nearestCount <= 0)
        return out;
    // Each sample's nearest points on its own, on the pool.
    if (!m_index)
        m_index = std::make_unique<CPointIndex>(m_points);
    QVector<SPointWeight> *points = out.points.data();
    std::vector<char> exact(static_cast<size_t>(count), 0);
    ForEachRange(count, 256, [&](qint64 begin, qint64 end) {
        for (qint64 i = begin; i < end; ++i) {
            if (triangles[i].found)
                continue;
            bool isExact = false;
            points[i] = NearestPoints(samples.at(int(i)), isExact);
            exact[size_t(i)] = isExact ? 1 : 0;
        }
    });
    for (int i = 0; i < count; ++i)
        out.exact[i] = exact[size_t(i)] != 0;
    return out;
}
