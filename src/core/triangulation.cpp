/*
 * Splits triangle areas over the slabs between parallel planes and cuts planar polygons into
 * triangles. For the areas, each corner is first given a slab number, then a front sweeps from the
 * lowest slab to the highest and adds the piece it passes over in each. For polygons, 3-D points
 * can be projected to 2-D first; the triangulation then keeps halving the outline along diagonals
 * until triangles are left, using a list of pending pieces. The convexity test and the
 * triangulation read x and y only, so they need points already in the plane.
 */
#include "core/triangulation.h"

#include <cmath>
#include <utility>

namespace {

// -0.0 counts as negative.
double Sign(double v)
{
    return std::copysign(1.0, v);
}

// Returns k when p lies between planes k and k + 1, -1 when it lies before the first plane and n -
// 1 when beyond the last. With d = (1, 0, 0), offsets 0, -1, -2 and p.x = 1.5 the values are 1.5,
// 0.5, -0.5, so the search ends at slab 1. The offsets must be sorted, as the search relies on a
// single change of sign.
qint64 SlabIndex(qint64 n, const DVector3D &d, const double *offsets, const DVector3D &p)
{
    const double dp = DotProduct(d, p);
    const auto f = [&](qint64 i) { return dp + offsets[i]; };

    const double first = f(0);
    const double last = f(n - 1);
    // A point exactly on an outer plane is counted to the slab inside it, not to the outside.
    if (first == 0.0)
        return 0;
    if (last == 0.0)
        return n - 2;
    // Equal signs at both ends put p outside the planes, and the nearer end tells the side: values
    // -1, -2, -3 give -1, values 3, 2, 1 give n - 1.
    if (Sign(first) == Sign(last))
        return std::fabs(last) > std::fabs(first) ? -1 : n - 1;
    if (n <= 2)
        return 0;

    qint64 lo = 0;
    qint64 hi = n - 1;
    double fhi = last;
    while (lo < hi - 1) {
        const qint64 mid = (lo + hi) / 2;
        const double fmid = f(mid);
        if (fmid == 0.0)
            return mid;
        if (Sign(fmid) == Sign(fhi)) {
            hi = mid;
            fhi = fmid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

// Where the segment l-u crosses the plane with the given offset.
DVector3D Cut(const DVector3D &d, double offset, const DVector3D &l, const DVector3D &u)
{
    const double sL = DotProduct(d, l) + offset;
    const double sU = DotProduct(d, u) + offset;
    // This equals sU / (sU - sL), the weight of l. With sL = -1 and sU = 3 it is 0.75, and 0.75 *
    // -1 + 0.25 * 3 = 0 puts the point on the plane. The two distances must differ.
    const double lambda = sL / (sU - sL) + 1.0;
    return l * lambda + u * (1.0 - lambda);
}

struct SVertex
{
    DVector3D p;
    qint64 slab;
};

} // namespace

void AccumulateAreaPerSlab(qint64 n, const DVector3D &d, const double *offsets, double *areas,
                           const DVector3D &a, const DVector3D &b, const DVector3D &c)
{
    if (n < 2 || !offsets || !areas)
        return;

    const SVertex v[3] = {{a, SlabIndex(n, d, offsets, a)},
                          {b, SlabIndex(n, d, offsets, b)},
                          {c, SlabIndex(n, d, offsets, c)}};

    // No plane separates the corners, so the whole area goes to one slab, or nowhere when the
    // triangle lies outside.
    if (v[0].slab == v[1].slab && v[1].slab == v[2].slab) {
        const qint64 k = v[0].slab;
        if (k >= 0 && k <= n - 2)
            areas[k] += TriangleArea(a, b, c);
        return;
    }

    const qint64 m = std::min(v[0].slab, std::min(v[1].slab, v[2].slab));
    SVertex lower[2];
    SVertex upper[2];
    int lowerCount = 0;
    int upperCount = 0;
    for (const SVertex &x : v) {
        if (x.slab == m)
            lower[lowerCount++] = x;
        else
            upper[upperCount++] = x;
    }
    // A single corner is doubled, so the sweep handles one or two lower corners alike; the front
    // then starts with zero width.
    if (lowerCount == 1)
        lower[1] = lower[0];
    if (upperCount == 1)
        upper[1] = upper[0];

    // Two sides still to sweep: L1-U1 and L2-U2; L1-L2 is the lower boundary.
    DVector3D l1 = lower[0].p;
    DVector3D l2 = lower[1].p;
    SVertex u1 = upper[0];
    SVertex u2 = upper[1];
    const qint64 top = std::max(u1.slab, u2.slab);

    qint64 k = m;
    while (k < top) {
        // The side L1-U1 ends in this slab: the triangle up to U1 is added and the side continues
        // from U1 towards the other upper corner. Since k is still below top, that corner lies in
        // a higher slab.
        if (u1.slab == k) {
            if (k >= 0)
                areas[k] += TriangleArea(l1, l2, u1.p);
            l1 = u1.p;
            u1 = u2;
        } else if (u2.slab == k) {
            if (k >= 0)
                areas[k] += TriangleArea(l1, l2, u2.p);
            l2 = u2.p;
            u2 = u1;
        } else {
            // k + 1 stays within the offsets because k < top <= n - 1. At k = -1 the cut is made
            // at the first plane and the piece before it is not added.
            const DVector3D x1 = Cut(d, offsets[k + 1], l1, u1.p);
            const DVector3D x2 = Cut(d, offsets[k + 1], l2, u2.p);
            if (k >= 0)
                areas[k] += QuadArea(l1, x1, x2, l2);
            l1 = x1;
            l2 = x2;
            ++k;
        }
    }
    // Both remaining corners lie in slab top now. When that is n - 1, the rest is beyond the last
    // plane and is dropped.
    if (k >= 0 && k < n - 1)
        areas[k] += QuadArea(l1, u1.p, u2.p, l2);
}

QVector<DVector3D> ProjectToPolygonPlane(const QVector<DVector3D> &points)
{
    if (points.size() < 3)
        return points;

    // The first three points must not lie on one line, since their two edges give the normal. The
    // points (0, 0, 0), (2, 0, 0), (2, 0, 3) become (0, 0), (2, 0), (2, 3): the first turn comes
    // out counter-clockwise.
    const DVector3D &p0 = points.at(0);
    const DVector3D e1 = points.at(1) - p0;
    const DVector3D e2 = points.at(2) - points.at(1);
    const DVector3D normal = CrossProduct(e1, e2).Normalized();
    const DVector3D u = e1.Normalized();
    const DVector3D v = CrossProduct(normal, u);

    QVector<DVector3D> out;
    out.reserve(points.size());
    for (const DVector3D &p : points) {
        const DVector3D r = p - p0;
        out.append(DVector3D(DotProduct(r, u), DotProduct(r, v), 0.0));
    }
    return out;
}

bool IsConvexPolygon(const QVector<DVector3D> &points)
{
    const int n = points.size();
    if (n < 4)
        return true;
    double first = 0.0;
    for (int i = 0; i < n; ++i) {
        const DVector3D &a = points.at(i);
        const DVector3D &b = points.at((i + 1) % n);
        const DVector3D &c = points.at((i + 2) % n);
        // The sign of the turn at b: +1 for a counter-clockwise one such as (0, 0), (1, 0), (1,
        // 1).
        const double s = Sign((a.y - b.y) * (c.x - b.x) - (c.y - b.y) * (a.x - b.x));
        if (i == 0)
            first = s;
        else if (s != first)
            return false;
    }
    return true;
}

namespace {

// The two lists run in parallel: indices[i] is the caller's number for points[i].
struct SPolygon
{
    QVector<DVector3D> points;
    QVector<qint64> indices;
};

// One cut of the polygon: either the three indices of a finished triangle
// (appended to out) or the two halves to continue with.
bool SplitPolygon(const SPolygon &poly, QVector<qint64> &out, SPolygon &first, SPolygon &second)
{
    const QVector<DVector3D> &p = poly.points;
    const int n = p.size();
    if (n < 3)
        return false;
    if (n == 3) {
        if (!(p[0] == p[1]) && !(p[1] == p[2]) && !(p[0] == p[2]))
            out << poly.indices[0] << poly.indices[1] << poly.indices[2];
        return false;
    }

    // The leftmost vertex, the lower one on a tie, is an extreme point of the outline, so the
    // corner there cannot be a reflex one.
    int k = 0;
    for (int j = 1; j < n; ++j) {
        if (p[j].x < p[k].x || (p[j].x == p[k].x && p[j].y < p[k].y))
            k = j;
    }
    const int prev = (k == 0) ? n - 1 : k - 1;
    const int next = (k + 1) % n;
    const DVector3D &pk = p[k];
    const DVector3D &pp = p[prev];
    const DVector3D &pn = p[next];
    const DVector3D dir = (pn - pp).Normalized();
    const double span = (pn - pp).Length();

    // The vertex inside the corner triangle (or on its side prev-next)
    // farthest from the line prev-next. A vertex on that line but beyond the
    // side is outside the triangle: taking it would cut along a diagonal
    // that leaves the polygon.
    double best = 0.0;
    int c = k;
    for (int j = 0; j < n; ++j) {
        if (j == k || j == prev || j == next)
            continue;
        const DVector3D &pj = p[j];
        // Equal signs against all three sides mean that pj is inside the corner triangle,
        // whichever way the outline runs.
        const double s1 = Sign((pp.y - pk.y) * (pj.x - pk.x) - (pj.y - pk.y) * (pp.x - pk.x));
        const double s2 = Sign((pj.x - pn.x) * (pk.y - pn.y) - (pj.y - pn.y) * (pk.x - pn.x));
        const double s3 = Sign((pn.y - pp.y) * (pj.x - pp.x) - (pj.y - pp.y) * (pn.x - pp.x));
        const DVector3D r = pj - pp;
        const double along = DotProduct(dir, r);
        const DVector3D off = r - dir * along;
        const double dist2 = DotProduct(off, off);
        const bool onSide = dist2 <= 1e-10 && along >= 0.0 && along <= span;
        if (((s1 == s2 && s2 == s3) || onSide) && dist2 >= best) {
            best = dist2;
            c = j;
        }
    }

    // A vertex found inside is joined to k. With none inside, the cut runs from prev to next and
    // takes off the corner at k as a triangle.
    int from = k;
    int to = c;
    if (c == k) {
        from = prev;
        to = next;
    }
    const auto collect = [&](int start, int end, SPolygon &half) {
        half.points.clear();
        half.indices.clear();
        for (int i = start;; i = (i + 1) % n) {
            half.points.append(p[i]);
            half.indices.append(poly.indices[i]);
            if (i == end)
                break;
        }
    };
    // Both halves keep the two ends of the cut: for n = 5, from 0 and to 2 they are 0, 1, 2 and 2,
    // 3, 4, 0. The ends are never neighbours, so each half has fewer vertices than the whole and
    // the splitting comes to an end.
    collect(from, to, first);
    collect(to, from, second);
    return true;
}

} // namespace

QVector<qint64> TriangulatePolygon(const QVector<DVector3D> &points, QVector<qint64> indices)
{
    QVector<qint64> out;
    const int n = points.size();
    if (n < 3)
        return out;
    // Surplus entries are cut off and missing ones filled in: {7, 8} for four points becomes 7, 8,
    // 2, 3.
    indices.resize(std::min(indices.size(), n));
    for (int i = indices.size(); i < n; ++i)
        indices.append(i);

    // Depth first, first half before second, without recursing on the call
    // stack: a long outline must not exhaust it.
    QVector<SPolygon> pending;
    pending.append(SPolygon{points, indices});
    while (!pending.isEmpty()) {
        const SPolygon poly = pending.takeLast();
        SPolygon first;
        SPolygon second;
        if (SplitPolygon(poly, out, first, second)) {
            // The second half goes in first because takeLast returns the newest entry.
            pending.append(std::move(second));
            pending.append(std::move(first));
        }
    }
    return out;
}
