// Plane sections of a structured block: whole index boxes that the plane
// misses are culled, the rest is split until it is one cell thick and then
// cut cell by cell.

#include "grid/drawvariables.h"
#include "grid/grid.h"
#include "grid/gridaxis.h"

#include <QVarLengthArray>

#include <algorithm>

struct CGrid::SSectionOutput
{
    QVector<DVector3D> *points = nullptr;
    QVector<IVector3D> *firstEnds = nullptr;
    QVector<IVector3D> *secondEnds = nullptr;
    QVector<double> *weights = nullptr;
    QVector<IVector3D> *triangles = nullptr;
    QVector<QVector<qint64>> *polygons = nullptr;
    QVector<qint64> *owned = nullptr;
    IVector3D origin;
    qint64 *capacity = nullptr;
    qint64 *count = nullptr;
    qint64 *ownedCapacity = nullptr;
    qint64 *ownedCount = nullptr;
    IGrid *source = nullptr;

    // Element storage, refreshed whenever the vectors grow.
    DVector3D *pointData = nullptr;
    IVector3D *firstData = nullptr;
    IVector3D *secondData = nullptr;
    double *weightData = nullptr;
    qint64 *ownedData = nullptr;

    // Grows the vectors to at least size entries and refreshes the storage.
    void ResizeParallel(qint64 size)
    {
        if (points->size() < size)
            points->resize(int(size));
        if (firstEnds->size() < size)
            firstEnds->resize(int(size));
        if (secondEnds->size() < size)
            secondEnds->resize(int(size));
        if (weights->size() < size)
            weights->resize(int(size));
        pointData = points->data();
        firstData = firstEnds->data();
        secondData = secondEnds->data();
        weightData = weights->data();
    }

    void ResizeOwned(qint64 size)
    {
        if (owned->size() < size)
            owned->resize(int(size));
        ownedData = owned->data();
    }

    void Append(const DVector3D &p, const IVector3D &first, const IVector3D &second, double w)
    {
        if (*count >= *capacity) {
            *capacity = *capacity == 0 ? 10 : *capacity * 2;
            ResizeParallel(*capacity);
        }
        const qint64 n = (*count)++;
        pointData[n] = p;
        firstData[n] = first;
        secondData[n] = second;
        weightData[n] = w;
    }

    void AppendOwned(qint64 index)
    {
        if (*ownedCount >= *ownedCapacity) {
            *ownedCapacity = *ownedCapacity == 0 ? 10 : *ownedCapacity * 2;
            ResizeOwned(*ownedCapacity);
        }
        ownedData[(*ownedCount)++] = index;
    }
};

int CGrid::IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                          QVector<IVector3D> *secondEnds, QVector<double> *weights, QVector<IVector3D> *triangles,
                          QVector<QVector<qint64>> *polygons, QVector<qint64> *ownedIndices,
                          const IVector3D &origin, const IVector3D &from, const IVector3D &to, qint64 *capacity,
                          qint64 *count, qint64 *ownedCapacity, qint64 *ownedCount, DVector3D **pointStorage,
                          IVector3D **firstStorage, IVector3D **secondStorage, double **weightStorage,
                          qint64 **ownedStorage, IGrid *source)
{
    if (!plane || !points || !firstEnds || !secondEnds || !weights || !triangles || !polygons || !ownedIndices
        || !capacity || !count || !ownedCapacity || !ownedCount || *count < 0 || *ownedCount < 0)
        return 0;

    SSectionOutput out;
    out.points = points;
    out.firstEnds = firstEnds;
    out.secondEnds = secondEnds;
    out.weights = weights;
    out.triangles = triangles;
    out.polygons = polygons;
    out.owned = ownedIndices;
    out.origin = origin;
    out.capacity = capacity;
    out.count = count;
    out.ownedCapacity = ownedCapacity;
    out.ownedCount = ownedCount;
    out.source = source ? source : this;

    // The arrays must hold what the capacities claim before anything is
    // written at the counts.
    *capacity = std::max(*capacity, *count);
    *ownedCapacity = std::max(*ownedCapacity, *ownedCount);
    out.ResizeParallel(*capacity);
    out.ResizeOwned(*ownedCapacity);

    const IVector3D e = to - from;
    if (e.x >= 0 && e.y >= 0 && e.z >= 0 && !(e.x == 0 && e.y == 0 && e.z == 0))
        SectionBox(plane, out, from, to);

    if (pointStorage)
        *pointStorage = out.pointData;
    if (firstStorage)
        *firstStorage = out.firstData;
    if (secondStorage)
        *secondStorage = out.secondData;
    if (weightStorage)
        *weightStorage = out.weightData;
    if (ownedStorage)
        *ownedStorage = out.ownedData;
    return 0;
}

void CGrid::SectionBox(const double plane[4], SSectionOutput &out, const IVector3D &from, const IVector3D &to)
{
    const IVector3D e = to - from;
    if (e.x == 1 || e.y == 1 || e.z == 1) {
        SectionCells(plane, out, from, to);
        return;
    }

    // Does the plane touch the points of the box's six faces?
    bool negative = false;
    bool positive = false;
    bool hit = false;
    for (int f = 0; f < 6 && !hit; ++f) {
        const int a = f / 2;
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        IVector3D p;
        AxisOf(p, a) = f % 2 == 0 ? AxisOf(from, a) : AxisOf(to, a);
        for (qint64 ib = AxisOf(from, b); ib <= AxisOf(to, b) && !hit; ++ib) {
            AxisOf(p, b) = ib;
            for (qint64 ic = AxisOf(from, c); ic <= AxisOf(to, c); ++ic) {
                AxisOf(p, c) = ic;
                DVector3D v;
                out.source->GetCoordinates(LinearIndex(p.x, p.y, p.z), v);
                const double value = plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3];
                negative = negative || value < 0.0;
                positive = positive || value > 0.0;
                if (value == 0.0 || (negative && positive)) {
                    hit = true;
                    break;
                }
            }
        }
    }
    if (!hit)
        return;

    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (AxisOf(e, a) > AxisOf(e, axis))
            axis = a;
    }
    const qint64 middle = (AxisOf(from, axis) + AxisOf(to, axis)) / 2;
    IVector3D lowerTo = to;
    AxisOf(lowerTo, axis) = middle;
    IVector3D upperFrom = from;
    AxisOf(upperFrom, axis) = middle;
    SectionBox(plane, out, from, lowerTo);
    SectionBox(plane, out, upperFrom, to);
}

void CGrid::SectionCells(const double plane[4], SSectionOutput &out, const IVector3D &from, const IVector3D &to)
{
    const IVector3D e = to - from;
    const IVector3D step(e.x != 0 ? 1 : 0, e.y != 0 ? 1 : 0, e.z != 0 ? 1 : 0);
    const IVector3D last(std::max(to.x - 1, from.x), std::max(to.y - 1, from.y), std::max(to.z - 1, from.z));
    const DVector3D normal(plane[0], plane[1], plane[2]);
    const IVector3D &o = out.origin;

    IVector3D corner[8];
    DVector3D point[8];
    double value[8];
    for (qint64 i = from.x; i <= last.x; ++i) {
        for (qint64 j = from.y; j <= last.y; ++j) {
            for (qint64 k = from.z; k <= last.z; ++k) {
                bool anyNonPositive = false;
                bool anyNonNegative = false;
                for (int c = 0; c < 8; ++c) {
                    const int p = c >> 2, q = (c >> 1) & 1, r = c & 1;
                    corner[c] = IVector3D(i + p * step.x, j + q * step.y, k + r * step.z);
                    out.source->GetCoordinates(LinearIndex(corner[c].x, corner[c].y, corner[c].z), point[c]);
                    value[c] = plane[0] * point[c].x + plane[1] * point[c].y + plane[2] * point[c].z + plane[3];
                    anyNonPositive = anyNonPositive || value[c] <= 0.0;
                    anyNonNegative = anyNonNegative || value[c] >= 0.0;
                }

                const qint64 first = *out.count;
                for (int c = 0; c < 8; ++c) {
                    if (value[c] != 0.0)
                        continue;
                    bool seen = false;
                    for (qint64 n = first; n < *out.count && !seen; ++n)
                        seen = out.pointData[n] == point[c];
                    if (!seen)
                        out.Append(point[c], corner[c], corner[c], 1.0);
                }

                if (anyNonPositive && anyNonNegative) {
                    auto edge = [&](int lower, int upper, bool owned) {
                        const double alpha = value[lower];
                        const double beta = value[upper];
                        if (alpha == 0.0 || beta == 0.0 || (alpha < 0.0) == (beta < 0.0))
                            return;
                        const double w = InterpolationWeight(alpha, beta);
                        if (owned)
                            out.AppendOwned(*out.count);
                        out.Append(point[lower] * w + point[upper] * (1.0 - w), corner[lower], corner[upper], w);
                    };
                    for (int q = 0; q < 2; ++q)
                        for (int r = 0; r < 2; ++r)
                            edge(2 * q + r, 4 + 2 * q + r, (q == 1 || j == o.y) && (r == 1 || k == o.z));
                    for (int p = 0; p < 2; ++p)
                        for (int r = 0; r < 2; ++r)
                            edge(4 * p + r, 4 * p + 2 + r, (p == 1 || i == o.x) && (r == 1 || k == o.z));
                    for (int p = 0; p < 2; ++p)
                        for (int q = 0; q < 2; ++q)
                            edge(4 * p + 2 * q, 4 * p + 2 * q + 1, (p == 1 || i == o.x) && (q == 1 || j == o.y));
                }

                const qint64 added = *out.count - first;
                if (added == 3) {
                    out.triangles->append(IVector3D(first, first + 1, first + 2));
                    out.polygons->append({first, first + 1, first + 2});
                } else if (added > 3) {
                    TriangulateSection(out.pointData, first, added, normal, out.triangles, out.polygons);
                }
            }
        }
    }
}

void CGrid::TriangulateSection(const DVector3D *points, qint64 first, qint64 n, const DVector3D &normal,
                               QVector<IVector3D> *triangles, QVector<QVector<qint64>> *polygons)
{
    if (!points || n < 1 || !triangles || !polygons)
        return;
    const DVector3D *v = points + first;
    DVector3D centre;
    for (qint64 m = 0; m < n; ++m)
        centre += v[m];
    centre = centre / n;
    const DVector3D u = (v[0] - centre).Normalized();
    const DVector3D w = CrossProduct(normal, u).Normalized();

    // Sized from the count: a twisted cell can give more points than a
    // convex one ever does.
    const int size = int(n);
    QVarLengthArray<qint64, 16> order(size);
    QVarLengthArray<double, 16> s(size);
    QVarLengthArray<double, 16> t(size);
    for (qint64 m = 0; m < n; ++m) {
        order[int(m)] = m;
        s[int(m)] = DotProduct(v[m], u);
        t[int(m)] = DotProduct(v[m], w);
    }
    // Exchange sort: by s, ties by t.
    for (qint64 pass = 0; pass < n; ++pass) {
        for (qint64 m = 1; m < n; ++m) {
            const qint64 a = order[int(m - 1)];
            const qint64 b = order[int(m)];
            if (s[int(b)] < s[int(a)] || (s[int(b)] == s[int(a)] && t[int(b)] < t[int(a)]))
                std::swap(order[int(m - 1)], order[int(m)]);
        }
    }

    const qint64 left = order[0];
    const qint64 right = order[int(n - 1)];
    const DVector3D toRight = v[right] - v[left];
    QVarLengthArray<qint64, 16> upper;
    QVarLengthArray<qint64, 16> lower;
    for (qint64 m = 1; m < n; ++m) {
        if (n > 1 && m == n - 1)
            break;
        const qint64 x = order[int(m)];
        if (DotProduct(CrossProduct(v[x] - v[left], toRight), normal) >= 0.0)
            upper.append(x);
        else
            lower.append(x);
    }
    if (n > 1)
        upper.append(right);

    QVector<qint64> polygon;
    polygon.reserve(int(n));
    for (int m = upper.size() - 1; m >= 0; --m)
        polygon.append(first + upper[m]);
    polygon.append(first + left);
    for (qint64 x : lower)
        polygon.append(first + x);
    polygons->append(polygon);
    for (int m = 1; m + 1 < polygon.size(); ++m)
        triangles->append(IVector3D(polygon[0], polygon[m], polygon[m + 1]));
}

void CGrid::AddEdgeCrossing(const QPair<qint64, qint64> &edge, QVector<SEdgeCrossing> &crossings, double valueA,
                            double valueB, const DVector3D &pointA, const DVector3D &pointB) const
{
    SEdgeCrossing crossing;
    crossing.nodeA = edge.first;
    crossing.nodeB = edge.second;
    if (valueA >= -1e-9 && valueA <= 1e-9) {
        crossing.point = pointA;
        crossing.weight = 1.0;
    } else if (valueB >= -1e-9 && valueB <= 1e-9) {
        crossing.point = pointB;
        crossing.weight = 0.0;
    } else {
        const double w = InterpolationWeight(valueA, valueB);
        crossing.point = pointA * w + pointB * (1.0 - w);
        crossing.weight = w;
    }
    crossings.append(crossing);
}
