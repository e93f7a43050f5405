// Cutting a triangulated surface with a plane, stitching the cuts into one
// polyline and resampling it.

#include "analysis/filters/solutionintersection.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace
{
// Endpoints are hashed into cubes a little wider than the match distance,
// so every match of a point lies in its cube or one of the 26 around it.
constexpr double kCurveCellWidth = 1.5e-4;
// Key of one cube in the endpoint hash. Equality and qHash must use the same three fields, or
// equal cubes would land in different buckets.
struct SCurveCell
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 z = 0;
    bool operator==(const SCurveCell &o) const { return x == o.x && y == o.y && z == o.z; }
};

// QHash finds this overload through the key's namespace. The calls inside need the leading ::
// because this function hides the global qHash. The differing multipliers keep swapped coordinates
// from hashing alike.
uint qHash(const SCurveCell &cell, uint seed = 0)
{
    return ::qHash(cell.x, seed) ^ (::qHash(cell.y, seed) * 31u) ^ (::qHash(cell.z, seed) * 1031u);
}

qint64 CurveCellIndex(double v)
{
    // Far or non-finite coordinates share the outermost cells; the exact
    // distance test still decides.
    constexpr double kLimit = 4.0e18;
    // Floor, not truncation, keeps the cells equally wide across zero: 4.0e-4 gives 2 and -1.0e-5
    // gives -1, where truncation would merge both sides of zero into cell 0.
    const double cell = std::floor(v / kCurveCellWidth);
    // Written as a negated comparison so that NaN ends here too. The limit stays well below the
    // qint64 maximum, so the cast is defined and the neighbour steps of one in Find cannot
    // overflow.
    if (!(cell > -kLimit))
        return qint64(-kLimit);
    if (!(cell < kLimit))
        return qint64(kLimit);
    return qint64(cell);
}

SCurveCell CurveCellOf(const DVector3D &p)
{
    return SCurveCell{CurveCellIndex(p.x), CurveCellIndex(p.y), CurveCellIndex(p.z)};
}

bool CurvePointsMatch(const DVector3D &a, const DVector3D &b)
{
    const DVector3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < IntersectionCurve::kMatchSquared;
}

// The arc stays 0.0 until ComputeArcs runs over the stitched curve.
CurvePoint CurveStart(const CurveSegment &s)
{
    return CurvePoint{s.first, s.firstNode1, s.firstNode2, s.firstFactor, 0.0};
}

CurvePoint CurveEnd(const CurveSegment &s)
{
    return CurvePoint{s.second, s.secondNode1, s.secondNode2, s.secondFactor, 0.0};
}

// Segment ends by cell, each list in segment order.
class CCurveEndIndex
{
public:
    // Keeps a reference to the segments, so the vector must outlive the index and stay unchanged
    // while it is in use.
    explicit CCurveEndIndex(const QVector<CurveSegment> &segments) : m_segments(segments), m_used(segments.size(), false)
    {
        m_cells.reserve(segments.size() * 2);
        for (int s = 0; s < segments.size(); ++s) {
            m_cells[CurveCellOf(segments.at(s).first)].append(s);
            const SCurveCell second = CurveCellOf(segments.at(s).second);
            QVector<int> &list = m_cells[second];
            // A short segment can have both ends in one cube; it is listed there once. As s only
            // grows, checking the last entry is enough.
            if (list.isEmpty() || list.last() != s)
                list.append(s);
        }
    }

    // Must be called before the next Find, which would otherwise return the same segment again.
    void MarkUsed(int segment) { m_used[segment] = true; }

    // The lowest unused segment with an end matching p, -1 for none;
    // firstMatches tells whether its first point matched.
    int Find(const DVector3D &p, bool &firstMatches)
    {
        const SCurveCell centre = CurveCellOf(p);
        int best = -1;
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                for (qint64 dz = -1; dz <= 1; ++dz) {
                    // find, unlike operator[], does not insert an empty list for each empty
                    // neighbour cube.
                    const auto found = m_cells.find(SCurveCell{centre.x + dx, centre.y + dy, centre.z + dz});
                    if (found == m_cells.end())
                        continue;
                    QVector<int> &list = found.value();
                    // Used segments are dropped on the way; the list stays in order.
                    int kept = 0;
                    for (int k = 0; k < list.size(); ++k) {
                        const int s = list.at(k);
                        if (m_used.at(s))
                            continue;
                        // kept never exceeds k, so compacting in place overwrites no entry that is
                        // still to be read.
                        list[kept++] = s;
                        if ((best == -1 || s < best)
                            && (CurvePointsMatch(m_segments.at(s).first, p)
                                || CurvePointsMatch(m_segments.at(s).second, p)))
                            best = s;
                    }
                    list.resize(kept);
                }
            }
        }
        // When both ends match, the first one wins and the caller goes on to the second. With no
        // match, firstMatches is left untouched.
        if (best != -1)
            firstMatches = CurvePointsMatch(m_segments.at(best).first, p);
        return best;
    }

private:
    const QVector<CurveSegment> &m_segments;
    QVector<bool> m_used;
    QHash<SCurveCell, QVector<int>> m_cells;
};
} // namespace

namespace IntersectionCurve
{
// Handles the directed edge from i to j. A vertex on the plane is reported only by the edge that
// starts at it, so a triangle walked a-b, b-c, c-a gets it once.
void AddEdgeCrossing(SIntersectionContext &context, qint64 i, qint64 j, double di, double dj)
{
    const QVector<DVector3D> &points = *context.points;
    const auto id = [&](qint64 v) {
        return context.nodeIds && !context.nodeIds->isEmpty() ? context.nodeIds->at(int(v)) : v;
    };
    if ((di > 0.0 && dj < 0.0) || (di < 0.0 && dj > 0.0)) {
        // Weight of j: di = 1 and dj = -3 give t = 0.25, a point a quarter of the way from i to j.
        const double t = di / (di - dj);
        context.crossings.append(
            EdgeCrossing{points.at(int(j)) * t + points.at(int(i)) * (1.0 - t), id(i), id(j), t});
    } else if (std::fabs(di) < kOnPlane) {
        // Both node ids are the vertex itself, so the factor of 0.0 has no effect on which node is
        // meant.
        context.crossings.append(EdgeCrossing{points.at(int(i)), id(i), id(i), 0.0});
    }
}

// offset is measured along the unit normal: normal (0, 0, 2) and offset 3 put a point at z = 5 at
// distance 2. A zero or non-finite normal gives an empty list, from which CutTriangles makes no
// segments.
QVector<double> SignedDistances(const QVector<DVector3D> &points, const DVector3D &normal, double offset)
{
    QVector<double> distances;
    const double length = normal.Length();
    if (!(length > 0.0) || !std::isfinite(length))
        return distances;
    const DVector3D n = normal * (1.0 / length);
    distances.reserve(points.size());
    for (const DVector3D &p : points)
        distances.append(DotProduct(n, p) - offset);
    return distances;
}

QVector<CurveSegment> CutTriangles(const QVector<DVector3D> &points, const QVector<qint64> &nodeIds,
                                   const QVector<qint64> &triangles, const QVector<double> &distances)
{
    QVector<CurveSegment> segments;
    if (distances.size() != points.size())
        return segments;
    // A node id list that does not cover the points cannot be trusted.
    const QVector<qint64> noIds;
    // The context holds plain pointers, so noIds has to live as long as it does. An empty id list
    // makes AddEdgeCrossing use point indices as ids.
    SIntersectionContext context;
    context.points = &points;
    context.nodeIds = nodeIds.size() == points.size() ? &nodeIds : &noIds;
    context.distances = distances;
    const qint64 n = points.size();
    for (int t = 0; t + 2 < triangles.size(); t += 3) {
        const qint64 a = triangles.at(t), b = triangles.at(t + 1), c = triangles.at(t + 2);
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
            continue;
        context.crossings.clear();
        AddEdgeCrossing(context, a, b, distances.at(int(a)), distances.at(int(b)));
        AddEdgeCrossing(context, b, c, distances.at(int(b)), distances.at(int(c)));
        AddEdgeCrossing(context, c, a, distances.at(int(c)), distances.at(int(a)));
        // Two crossings make a segment: two cut edges, a vertex and the opposite edge, or two
        // vertices on the plane. One crossing is a mere touch at a corner, and three mean that the
        // triangle lies in the plane.
        if (context.crossings.size() != 2)
            continue;
        const EdgeCrossing &p = context.crossings.at(0);
        const EdgeCrossing &q = context.crossings.at(1);
        segments.append(CurveSegment{p.point, q.point, p.node1, p.node2, p.factor, q.node1, q.node2, q.factor});
    }
    return segments;
}

// Starts from segment 0 and adds the far end of each matching segment. Segments AB, CB, DA give
// the tail A, B, C, then the head D, and so D, A, B, C. A closed loop ends with its starting point
// repeated. Segments not linked to the first are left out.
QVector<CurvePoint> Stitch(const QVector<CurveSegment> &segments)
{
    QVector<CurvePoint> curve;
    if (segments.isEmpty())
        return curve;
    CCurveEndIndex ends(segments);
    ends.MarkUsed(0);
    // Grown at both ends; the head part is kept reversed.
    QVector<CurvePoint> head;
    QVector<CurvePoint> tail{CurveStart(segments.at(0)), CurveEnd(segments.at(0))};
    for (;;) {
        bool first = false;
        int s = ends.Find(tail.last().point, first);
        if (s != -1) {
            ends.MarkUsed(s);
            tail.append(first ? CurveEnd(segments.at(s)) : CurveStart(segments.at(s)));
            continue;
        }
        // The tail is extended until nothing matches; only then does the front grow, from the
        // tail's first point while the head is still empty.
        const CurvePoint &front = head.isEmpty() ? tail.first() : head.last();
        s = ends.Find(front.point, first);
        if (s == -1)
            break;
        ends.MarkUsed(s);
        head.append(first ? CurveEnd(segments.at(s)) : CurveStart(segments.at(s)));
    }
    curve.reserve(head.size() + tail.size());
    for (int k = head.size() - 1; k >= 0; --k)
        curve.append(head.at(k));
    curve += tail;
    ComputeArcs(curve);
    return curve;
}

// Points (0,0,0), (3,4,0), (3,10,0) get arcs 0, 5 and 11. Resample relies on these values, so they
// must be current when it is called.
void ComputeArcs(QVector<CurvePoint> &curve)
{
    double arc = 0.0;
    for (int k = 0; k < curve.size(); ++k) {
        if (k > 0)
            arc += (curve.at(k).point - curve.at(k - 1).point).Length();
        curve[k].arc = arc;
    }
}

QVector<CurvePoint> Resample(const QVector<CurvePoint> &curve, qint64 count)
{
    const int n = curve.size();
    // A curve of fewer than two points, or of almost no length, is returned as it is, whatever the
    // count.
    if (n < 2)
        return curve;
    const double length = curve.last().arc;
    if (length < kOnPlane)
        return curve;
    const qint64 m = std::max<qint64>(count, 0);
    QVector<CurvePoint> out;
    out.reserve(int(m));
    int j = 0;
    for (qint64 k = 0; k < m; ++k) {
        // Length 10 and count 5 give 0, 2.5, 5, 7.5 and 10, both ends included. A single sample
        // sits at the start, which also avoids dividing by zero.
        const double s = m < 2 ? 0.0 : double(k) * length / double(m - 1);
        // s grows with k, so the search goes on from the last span.
        while (j < n - 2 && !(s <= curve.at(j + 1).arc))
            ++j;
        const CurvePoint &a = curve.at(j);
        const CurvePoint &b = curve.at(j + 1);
        const double span = b.arc - a.arc;
        // Coinciding neighbours have no span to divide by, so the sample takes the first of them.
        const double f = span <= 1e-15 ? 0.0 : (s - a.arc) / span;
        // Positions can be blended, but node pairs of two different edges cannot, so the sample
        // takes the nodes and factor of the nearer curve point. Between arcs 2 and 4, s = 2.5
        // gives f = 0.25 and keeps a's nodes.
        const CurvePoint &nearer = f >= 0.5 ? b : a;
        out.append(CurvePoint{b.point * f + a.point * (1.0 - f), nearer.node1, nearer.node2, nearer.factor, s});
    }
    return out;
}
} // namespace IntersectionCurve
