// Geometric queries of a structured block, all written against the
// coordinate accessors so that views overriding them get the same answers.

#include "grid/grid.h"
#include "grid/gridaxis.h"
#include "grid/gridsearchtree.h"
#include "grid/structuredblock.h"

#include "core/parallelranges.h"

#include "core/transform.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace {

const double kGeometryBig = std::numeric_limits<double>::max();

qint64 SampleIndex(qint64 d, qint64 quarters)
{
    return std::min(quarters * (d / 4) + 1, d);
}

qint64 CeilQuarter(qint64 d)
{
    return (d + 3) / 4;
}

} // namespace

bool CGrid::IsRightHanded()
{
    if (IsFlat() || !(GetMinIndex() == IVector3D(1, 1, 1)))
        return true;
    const IVector3D d = GetDimensions();
    const IVector3D s(SampleIndex(d.x, 2), SampleIndex(d.y, 2), SampleIndex(d.z, 2));
    const DVector3D p = GetPoint(s);
    const DVector3D a = GetPoint(s + IVector3D(1, 0, 0)) - p;
    const DVector3D b = GetPoint(s + IVector3D(0, 1, 0)) - p;
    const DVector3D c = GetPoint(s + IVector3D(0, 0, 1)) - p;
    return DotProduct(CrossProduct(a, b), c) >= 0.0;
}

DVector3D CGrid::GetSamplePoint(int which)
{
    const IVector3D d = GetDimensions();
    switch (which) {
    case 0:
        return GetPoint(IVector3D(1, 1, 1));
    case 1:
        return GetPoint(IVector3D(SampleIndex(d.x, 2), SampleIndex(d.y, 2), SampleIndex(d.z, 2)));
    case 2:
        return GetPoint(d);
    case 3:
        return GetPoint(IVector3D(SampleIndex(d.x, 1), SampleIndex(d.y, 2), SampleIndex(d.z, 3)));
    default:
        return DVector3D();
    }
}

QVector<DVector3D> CGrid::GetSamplePoints()
{
    return {GetSamplePoint(0), GetSamplePoint(1), GetSamplePoint(2), GetSamplePoint(3)};
}

QVector<IVector3D> CGrid::GetSampleIndices() const
{
    const IVector3D d = GetDimensions();
    QVector<IVector3D> result;
    if (!(d.y < 2 && d.z < 2))
        result.append(d.z < 2 ? IVector3D(1, 2, 1) : IVector3D(1, 1, 2));
    result.append(IVector3D(d.x, 1, 1));
    result.append(IVector3D(1, d.y, 1));
    result.append(IVector3D(1, 1, d.z));
    result.append(d);
    const qint64 si = std::max<qint64>(CeilQuarter(d.x), 1);
    const qint64 sj = std::max<qint64>(CeilQuarter(d.y), 1);
    const qint64 sk = std::max<qint64>(CeilQuarter(d.z), 1);
    for (qint64 i = 1; i <= d.x; i += si)
        for (qint64 j = 1; j <= d.y; j += sj)
            for (qint64 k = 1; k <= d.z; k += sk)
                result.append(IVector3D(i, j, k));
    return result;
}

DVector3D CGrid::GetCellCentre(const IVector3D &cell, double tolerance)
{
    return GetCellCentre(cell.x, cell.y, cell.z, tolerance);
}

DVector3D CGrid::GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, double tolerance)
{
    static const int corners[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1},
                                      {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    DVector3D kept[8];
    int keptCount = 0;
    DVector3D sum;
    for (const auto &c : corners) {
        const qint64 ci = i + c[0];
        const qint64 cj = j + c[1];
        const qint64 ck = k + c[2];
        if (!IsInside(ci, cj, ck))
            continue;
        DVector3D p;
        GetCoordinates(LinearIndex(ci, cj, ck), p);
        bool duplicate = false;
        for (int n = 0; n < keptCount; ++n) {
            if (std::fabs(p.x - kept[n].x) <= tolerance && std::fabs(p.y - kept[n].y) <= tolerance
                && std::fabs(p.z - kept[n].z) <= tolerance) {
                duplicate = true;
                break;
            }
        }
        if (duplicate)
            continue;
        kept[keptCount++] = p;
        sum += p;
    }
    if (keptCount == 0)
        return DVector3D();
    return sum / keptCount;
}

void CGrid::GetCellCentre(const IVector3D &cell, DVector3D &out, double tolerance)
{
    out = GetCellCentre(cell.x, cell.y, cell.z, tolerance);
}

void CGrid::GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out, double tolerance)
{
    out = GetCellCentre(i, j, k, tolerance);
}

void CGrid::GetFaceCorners(const IVector3D &cell, int face, DVector3D &p0, DVector3D &p1, DVector3D &p2,
                           DVector3D &p3)
{
    // Corner offsets (di, dj, dk) of p0..p3 per face.
    static const int table[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}};
    DVector3D *out[4] = {&p0, &p1, &p2, &p3};
    if (face < 0 || face > 5) {
        for (DVector3D *p : out)
            GetCoordinates(qint64(0), *p);
        return;
    }
    for (int n = 0; n < 4; ++n) {
        const int *o = table[face][n];
        GetCoordinates(LinearIndex(cell.x + o[0], cell.y + o[1], cell.z + o[2]), *out[n]);
    }
}

QPointF CGrid::GetCoordinateRange(int axis, bool compute)
{
    if (axis < 0 || axis > 2)
        return UnsetRange();
    QPointF range;
    {
        QMutexLocker lock(&m_cacheMutex);
        range = m_ranges[axis];
    }
    if (compute && range == UnsetRange()) {
        ComputeCoordinateRanges();
        QMutexLocker lock(&m_cacheMutex);
        range = m_ranges[axis];
    }
    return range;
}

void CGrid::SetCoordinateRange(int axis, const QPointF &range)
{
    if (axis < 0 || axis > 2)
        return;
    QMutexLocker lock(&m_cacheMutex);
    m_ranges[axis] = range;
}

IVector3D CGrid::GetMinimumIJK(int axis)
{
    if (axis < 0 || axis > 2)
        return GetMinIndex();
    GetCoordinateRange(axis, true);
    QMutexLocker lock(&m_cacheMutex);
    return m_minIJK[axis];
}

IVector3D CGrid::GetMaximumIJK(int axis)
{
    if (axis < 0 || axis > 2)
        return GetMinIndex();
    GetCoordinateRange(axis, true);
    QMutexLocker lock(&m_cacheMutex);
    return m_maxIJK[axis];
}

void CGrid::StoreCoordinateRanges(const std::array<QPointF, 3> &ranges, const std::array<IVector3D, 3> &minIJK,
                                  const std::array<IVector3D, 3> &maxIJK)
{
    QMutexLocker lock(&m_cacheMutex);
    m_ranges = ranges;
    m_minIJK = minIJK;
    m_maxIJK = maxIJK;
}

void CGrid::ComputeCoordinateRanges()
{
    const IVector3D first = GetMinIndex();
    std::array<double, 3> lo{kGeometryBig, kGeometryBig, kGeometryBig};
    std::array<double, 3> hi{-kGeometryBig, -kGeometryBig, -kGeometryBig};
    std::array<IVector3D, 3> minIJK{first, first, first};
    std::array<IVector3D, 3> maxIJK{first, first, first};
    ScanBoxFaces(GetFirstIndex(), GetLastIndex(), [&](const IVector3D &p) {
        if (!IsInside(p.x, p.y, p.z))
            return;
        DVector3D v;
        GetCoordinates(p.x, p.y, p.z, v);
        for (int a = 0; a < 3; ++a) {
            const double c = AxisOf(v, a);
            if (c < lo[a]) {
                lo[a] = c;
                minIJK[a] = p;
            }
            if (c > hi[a]) {
                hi[a] = c;
                maxIJK[a] = p;
            }
        }
    });
    StoreCoordinateRanges({QPointF(lo[0], hi[0]), QPointF(lo[1], hi[1]), QPointF(lo[2], hi[2])}, minIJK, maxIJK);
}

void CGrid::GetBoundingBox(const IVector3D &from, const IVector3D &to, DVector3D &min, DVector3D &max,
                           double margin)
{
    min = DVector3D(kGeometryBig, kGeometryBig, kGeometryBig);
    max = DVector3D(-kGeometryBig, -kGeometryBig, -kGeometryBig);
    ScanBoxFaces(from, to, [&](const IVector3D &p) {
        if (!IsInside(p.x, p.y, p.z))
            return;
        DVector3D v;
        GetCoordinates(p.x, p.y, p.z, v);
        for (int a = 0; a < 3; ++a) {
            const double c = AxisOf(v, a);
            if (c - margin < AxisOf(min, a))
                AxisOf(min, a) = c - margin;
            if (c + margin > AxisOf(max, a))
                AxisOf(max, a) = c + margin;
        }
    });
}

QPointF CGrid::GetProjectedRange(const DVector3D &direction, const IVector3D &from, const IVector3D &to)
{
    double lo = kGeometryBig;
    double hi = -kGeometryBig;
    ScanBoxFaces(from, to, [&](const IVector3D &p) {
        const double s = DotProduct(GetPoint(p.x, p.y, p.z), direction);
        if (s < lo)
            lo = s;
        if (s > hi)
            hi = s;
    });
    return QPointF(lo, hi);
}

bool CGrid::BuildRevolvedCoordinates(int axis, qint64 segments, bool asDouble)
{
    if (!(GetMinIndex() == IVector3D(1, 1, 1)) || segments < 1)
        return false;
    const IVector3D d = GetDimensions();
    const IVector3D n(d.x == 1 ? segments + 1 : d.x, d.y == 1 ? segments + 1 : d.y, d.z == 1 ? segments + 1 : d.z);
    const int r = d.x == 1 ? 0 : (d.y == 1 ? 1 : 2);
    const qint64 count = n.x * n.y * n.z;
    if (count <= 0)
        return false;

    // Zero-filled, so that positions a partial revolution leaves out read 0.
    std::array<std::unique_ptr<double[]>, 3> dbl;
    std::array<std::unique_ptr<float[]>, 3> flt;
    for (int a = 0; a < 3; ++a) {
        if (asDouble)
            dbl[a].reset(new (std::nothrow) double[size_t(count)]());
        else
            flt[a].reset(new (std::nothrow) float[size_t(count)]());
        if (asDouble ? !dbl[a] : !flt[a])
            return false;
    }

    auto store = [&](IVector3D pos, qint64 rIndex, const DVector3D &v) {
        AxisOf(pos, r) = rIndex;
        const qint64 at = ((pos.z - 1) * n.y + (pos.y - 1)) * n.x + (pos.x - 1);
        for (int a = 0; a < 3; ++a) {
            if (asDouble)
                dbl[a][at] = AxisOf(v, a);
            else
                flt[a][at] = float(AxisOf(v, a));
        }
    };

    const qint64 q = segments / 4;
    for (qint64 k = 1; k <= d.z; ++k) {
        for (qint64 j = 1; j <= d.y; ++j) {
            for (qint64 i = 1; i <= d.x; ++i) {
                const IVector3D pos(i, j, k);
                const DVector3D p = GetPoint(pos);
                for (qint64 m = 1; m < q; ++m) {
                    DVector3D v = RotatePointAboutAxis(double(m) / double(q) * M_PI / 2.0, axis, p);
                    for (qint64 t = 0; t < 4; ++t) {
                        store(pos, m + 1 + t * q, v);
                        v = RotateQuarterTurn(axis, v);
                    }
                }
                DVector3D v = p;
                for (qint64 t = 0; t <= 4; ++t) {
                    store(pos, 1 + t * q, v);
                    v = RotateQuarterTurn(axis, v);
                }
            }
        }
    }

    QMutexLocker lock(&m_cacheMutex);
    if (asDouble)
        m_revolvedDouble = std::move(dbl);
    else
        m_revolvedFloat = std::move(flt);
    return true;
}

float *CGrid::GetRevolvedFloatCoordinates(int axis)
{
    if (axis < 0 || axis > 2)
        return nullptr;
    QMutexLocker lock(&m_cacheMutex);
    return m_revolvedFloat[axis].get();
}

double *CGrid::GetRevolvedDoubleCoordinates(int axis)
{
    if (axis < 0 || axis > 2)
        return nullptr;
    QMutexLocker lock(&m_cacheMutex);
    return m_revolvedDouble[axis].get();
}

void CGrid::ReleaseRevolvedArrays()
{
    QMutexLocker lock(&m_cacheMutex);
    for (auto &a : m_revolvedFloat)
        a.reset();
    for (auto &a : m_revolvedDouble)
        a.reset();
}

QVector<DVector3D> CGrid::GetPointNormals(const IVector3D &point, int axis)
{
    QVector<DVector3D> normals;
    if (axis < 0 || axis > 2 || !IsInside(point.x, point.y, point.z))
        return normals;
    const int a1 = (axis + 1) % 3;
    const int a2 = (axis + 2) % 3;
    const DVector3D p0 = GetPoint(point);
    IVector3D d;
    AxisOf(d, a1) = 1;

    auto neighbour = [&](const IVector3D &offset, DVector3D &out) {
        const IVector3D q = point + offset;
        if (!IsInside(q.x, q.y, q.z))
            return false;
        out = GetPoint(q);
        return true;
    };

    DVector3D e;
    bool hasE = neighbour(d, e);
    for (int turn = 0; turn < 4; ++turn) {
        const qint64 old1 = AxisOf(d, a1);
        const qint64 old2 = AxisOf(d, a2);
        AxisOf(d, a1) = -old2;
        AxisOf(d, a2) = old1;
        DVector3D e2;
        const bool hasE2 = neighbour(d, e2);
        if (hasE && hasE2) {
            const DVector3D n = CrossProduct(e2 - p0, e - p0).Normalized();
            if (n.Length() > 0.0)
                normals.append(n);
        }
        e = e2;
        hasE = hasE2;
    }
    return normals;
}

SGridSearchNode *CGrid::GetCellSearchTree()
{
    QMutexLocker lock(&m_cacheMutex);
    return m_searchTree.get();
}

namespace {

// Corner c of cell (i, j, k) is the point (i + (c & 1), j + (c >> 1 & 1), k + (c >> 2 & 1)).
constexpr int kCorners = 8;

// Whether point lies in the trilinear cell of the corners, found by Newton's
// method on the cell's local coordinates.
bool PointInHexahedron(const DVector3D p[kCorners], const DVector3D &point)
{
    // x(xi, eta, zeta) = 0.125 * (a0 + a1 xi + a2 eta + a3 zeta + a4 xi eta
    //                   + a5 eta zeta + a6 xi zeta + a7 xi eta zeta)
    DVector3D a[8];
    for (int c = 0; c < kCorners; ++c) {
        const double sx = (c & 1) ? 1.0 : -1.0;
        const double sy = (c & 2) ? 1.0 : -1.0;
        const double sz = (c & 4) ? 1.0 : -1.0;
        a[0] += p[c];
        a[1] += p[c] * sx;
        a[2] += p[c] * sy;
        a[3] += p[c] * sz;
        a[4] += p[c] * (sx * sy);
        a[5] += p[c] * (sy * sz);
        a[6] += p[c] * (sx * sz);
        a[7] += p[c] * (sx * sy * sz);
    }
    for (DVector3D &v : a)
        v = v * 0.125;

    double xi = 0.0, eta = 0.0, zeta = 0.0;
    for (int iteration = 0; iteration < 15; ++iteration) {
        const DVector3D f = a[0] + a[1] * xi + a[2] * eta + a[3] * zeta + a[4] * (xi * eta) + a[5] * (eta * zeta)
                            + a[6] * (xi * zeta) + a[7] * (xi * eta * zeta) - point;
        const DVector3D dxi = a[1] + a[4] * eta + a[6] * zeta + a[7] * (eta * zeta);
        const DVector3D deta = a[2] + a[4] * xi + a[5] * zeta + a[7] * (xi * zeta);
        const DVector3D dzeta = a[3] + a[5] * eta + a[6] * xi + a[7] * (xi * eta);
        // Solve [dxi deta dzeta] * delta = -f by Cramer's rule.
        const double det = DotProduct(dxi, CrossProduct(deta, dzeta));
        const DVector3D rhs = f * -1.0;
        const double d0 = DotProduct(rhs, CrossProduct(deta, dzeta)) / det;
        const double d1 = DotProduct(dxi, CrossProduct(rhs, dzeta)) / det;
        const double d2 = DotProduct(dxi, CrossProduct(deta, rhs)) / det;
        xi += d0;
        eta += d1;
        zeta += d2;
        const double eps = 2.220446049250313e-16;
        if (std::fabs(d0) <= eps && std::fabs(d1) <= eps && std::fabs(d2) <= eps)
            break;
    }
    const double limit = 1.000000000000222;
    return std::fabs(xi) <= limit && std::fabs(eta) <= limit && std::fabs(zeta) <= limit;
}

// How far OutsideCorners widens bounds [lo, hi]; it grows as the bounds
// widen, so bounds holding a cell's widen to hold the cell's widened ones.
double CornerMargin(double lo, double hi)
{
    return 1e-9 * (hi - lo) + 1e-12 * std::max(std::fabs(lo), std::fabs(hi));
}

// True when point lies clearly outside the bounds of the corners, so that
// the cell cannot hold it. The trilinear image of the slightly widened local
// cube that PointInHexahedron accepts leaves the corners' bounds by about
// 1e-12 of their extent; the margin is far wider, so no cell it rejects
// would have been found. NaN rejects nothing.

bool OutsideCorners(const DVector3D p[kCorners], const DVector3D &point)
{
    for (int a = 0; a < 3; ++a) {
        double lo = AxisOf(p[0], a), hi = lo;
        for (int c = 1; c < kCorners; ++c) {
            const double v = AxisOf(p[c], a);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        const double margin = CornerMargin(lo, hi);
        const double q = AxisOf(point, a);
        if (q < lo - margin || q > hi + margin)
            return true;
    }
    return false;
}

// The points of a search-tree leaf, read once for all its cells.
class CLeafPoints
{
public:
    // Leaves span at most 4 cells a side; a flat side still reads one layer on.
    static constexpr qint64 MaxSide = 5;

    bool Load(IGrid &grid, const IVector3D &lo, const IVector3D &hi)
    {
        m_lo = lo;
        m_cells = IVector3D(std::max<qint64>(hi.x - lo.x, 1), std::max<qint64>(hi.y - lo.y, 1),
                            std::max<qint64>(hi.z - lo.z, 1));
        if (m_cells.x >= MaxSide || m_cells.y >= MaxSide || m_cells.z >= MaxSide)
            return false;
        DVector3D p;
        for (qint64 k = 0; k <= m_cells.z; ++k)
            for (qint64 j = 0; j <= m_cells.y; ++j)
                for (qint64 i = 0; i <= m_cells.x; ++i) {
                    grid.GetPoint(m_lo.x + i, m_lo.y + j, m_lo.z + k, p);
                    double *slot = m_points[Slot(i, j, k)];
                    slot[0] = p.x;
                    slot[1] = p.y;
                    slot[2] = p.z;
                }
        return true;
    }
    const IVector3D &Cells() const { return m_cells; }
    // The corners of the leaf's cell (i, j, k), counted from the leaf's first index.
    void Corners(qint64 i, qint64 j, qint64 k, DVector3D p[kCorners]) const
    {
        for (int c = 0; c < kCorners; ++c) {
            const double *slot = m_points[Slot(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
            p[c] = DVector3D(slot[0], slot[1], slot[2]);
        }
    }

private:
    static int Slot(qint64 i, qint64 j, qint64 k) { return int((k * MaxSide + j) * MaxSide + i); }

    IVector3D m_lo;
    IVector3D m_cells;
    // Plain doubles: filled before use, so not cleared on every query.
    double m_points[MaxSide * MaxSide * MaxSide][3];
};

} // namespace

// Bounds of a leaf's layers of cells, so that a point is tried only in the
// few cells whose layers along all three index axes may hold it.
struct SLeafLayers
{
    // Per index axis and layer, the bounds on coordinate[axis] of the
    // layer's points, widened by CornerMargin and rounded outward to float.
    // A layer's points include each of its cells' corners, so a point outside
    // them is outside every cell of the layer by OutsideCorners' test.
    float bounds[3][CLeafPoints::MaxSide - 1][2];
    // The coordinate that changes most along the index axis in the leaf.
    quint8 coordinate[3];
    // False for leaves with a flat side: their extra layer is read through
    // the accessor, as before.
    bool usable;
};

// What FindCell searches with. Layer bounds, like the tree's boxes, are taken
// once when the tree is built; they exist only for plain blocks, whose
// arrays FindCell reads directly.
struct SCellLocator
{
    const SGridSearchNode *tree = nullptr;      // walked when there are no bins
    std::unique_ptr<const CGridLeafBins> bins; // the tree's leaves
    // By leaf number, or empty; first touched by the threads that fill them.
    TLargeVector<SLeafLayers> layers;
    bool doubleBlock = false;                  // else a float block (when layers exist)
};

namespace {

float FloatBelow(double v)
{
    if (std::isnan(v))
        return -std::numeric_limits<float>::infinity();
    float f = float(v);
    if (double(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float FloatAbove(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::infinity();
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// A plain block's coordinate arrays by (i, j, k), as its accessor reads them.
template <typename T>
struct SBlockArrays
{
    const T *xyz[3] = {nullptr, nullptr, nullptr};
    IVector3D first;
    qint64 rowStride = 0;
    qint64 planeStride = 0;

    // Whether the block's arrays are whole; a block not loaded is read
    // through its accessor, which loads it.
    bool Attach(CGridBlock<T> &block)
    {
        if (block.GetLoadedPointCount() != block.GetPointCount() || block.GetPointCount() == 0)
            return false;
        for (int a = 0; a < 3; ++a) {
            if constexpr (std::is_same<T, double>::value)
                xyz[a] = block.GetDoubleCoordinates(a);
            else
                xyz[a] = block.GetFloatCoordinates(a);
            if (!xyz[a])
                return false;
        }
        first = block.GetMinIndex();
        rowStride = block.GetDimensions().x;
        planeStride = rowStride * block.GetDimensions().y;
        return true;
    }
    qint64 Index(qint64 i, qint64 j, qint64 k) const
    {
        return (k - first.z) * planeStride + (j - first.y) * rowStride + (i - first.x);
    }
    DVector3D Point(qint64 n) const { return DVector3D(double(xyz[0][n]), double(xyz[1][n]), double(xyz[2][n])); }
};

template <typename T>
void MakeLeafLayers(const SBlockArrays<T> &arrays, const CGridLeafBins::SLeaf &leaf, SLeafLayers &layers)
{
    layers.usable = false;
    for (int a = 0; a < 3; ++a)
        if (leaf.extent[a] < 1 || leaf.extent[a] >= CLeafPoints::MaxSide)
            return;
    const qint64 first = arrays.Index(leaf.lo[0], leaf.lo[1], leaf.lo[2]);
    const qint64 strides[3] = {1, arrays.rowStride, arrays.planeStride};
    for (int a = 0; a < 3; ++a) {
        const qint64 far = first + leaf.extent[a] * strides[a];
        int coordinate = 0;
        double change = -1.0;
        for (int c = 0; c < 3; ++c) {
            const double d = std::fabs(double(arrays.xyz[c][far]) - double(arrays.xyz[c][first]));
            if (d > change) {
                change = d;
                coordinate = c;
            }
        }
        layers.coordinate[a] = quint8(coordinate);
        // The extremes of each index plane across axis a; NaN values are
        // skipped (a cell with one is never found).
        const T *values = arrays.xyz[coordinate];
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        double planeLo[CLeafPoints::MaxSide], planeHi[CLeafPoints::MaxSide];
        for (qint64 plane = 0; plane <= leaf.extent[a]; ++plane) {
            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            for (qint64 u = 0; u <= leaf.extent[b]; ++u)
                for (qint64 w = 0; w <= leaf.extent[c]; ++w) {
                    const double v = double(values[first + plane * strides[a] + u * strides[b] + w * strides[c]]);
                    lo = v < lo ? v : lo;
                    hi = v > hi ? v : hi;
                }
            planeLo[plane] = lo;
            planeHi[plane] = hi;
        }
        for (qint64 layer = 0; layer < leaf.extent[a]; ++layer) {
            const double lo = std::min(planeLo[layer], planeLo[layer + 1]);
            const double hi = std::max(planeHi[layer], planeHi[layer + 1]);
            // Empty, infinite or overflowing bounds come out NaN or infinite
            // and reject nothing.
            const double margin = CornerMargin(lo, hi);
            layers.bounds[a][layer][0] = FloatBelow(lo - margin);
            layers.bounds[a][layer][1] = FloatAbove(hi + margin);
        }
    }
    layers.usable = true;
}

template <typename T, typename Block>
bool MakeLayers(IGrid *grid, SCellLocator &locator)
{
    if (typeid(*grid) != typeid(Block))
        return false;
    SBlockArrays<T> arrays;
    if (!arrays.Attach(*static_cast<Block *>(grid)))
        return false;
    const CGridLeafBins &bins = *locator.bins;
    locator.layers.resize(size_t(bins.LeafCount()));
    ForEachRange(bins.LeafCount(), 4096, [&](qint64 begin, qint64 end) {
        for (qint64 n = begin; n < end; ++n)
            MakeLeafLayers(arrays, bins.Leaf(qint32(n)), locator.layers[size_t(n)]);
    });
    locator.doubleBlock = std::is_same<T, double>::value;
    return true;
}

// The first cell of the leaf, in i, j, k order, that holds point, trying only
// cells whose three layers may hold it; the same cell as trying them all.
template <typename T>
bool FindInLayers(const SBlockArrays<T> &arrays, const CGridLeafBins::SLeaf &leaf, const SLeafLayers &layers,
                  const DVector3D &point, IVector3D &found)
{
    unsigned masks[3];
    for (int a = 0; a < 3; ++a) {
        // A NaN point is in no layer; no cell holds it anyway.
        const double q = AxisOf(point, layers.coordinate[a]);
        unsigned mask = 0;
        for (int layer = 0; layer < leaf.extent[a]; ++layer)
            if (q >= double(layers.bounds[a][layer][0]) && q <= double(layers.bounds[a][layer][1]))
                mask |= 1u << layer;
        if (!mask)
            return false;
        masks[a] = mask;
    }
    const qint64 offsets[kCorners] = {0,
                                      1,
                                      arrays.rowStride,
                                      arrays.rowStride + 1,
                                      arrays.planeStride,
                                      arrays.planeStride + 1,
                                      arrays.planeStride + arrays.rowStride,
                                      arrays.planeStride + arrays.rowStride + 1};
    DVector3D corners[kCorners];
    for (unsigned mi = masks[0]; mi; mi &= mi - 1)
        for (unsigned mj = masks[1]; mj; mj &= mj - 1)
            for (unsigned mk = masks[2]; mk; mk &= mk - 1) {
                const IVector3D cell(leaf.lo[0] + __builtin_ctz(mi), leaf.lo[1] + __builtin_ctz(mj),
                                     leaf.lo[2] + __builtin_ctz(mk));
                const qint64 base = arrays.Index(cell.x, cell.y, cell.z);
                for (int c = 0; c < kCorners; ++c)
                    corners[c] = arrays.Point(base + offsets[c]);
                if (OutsideCorners(corners, point) || !PointInHexahedron(corners, point))
                    continue;
                found = cell;
                return true;
            }
    return false;
}

// FindCell's index over tree (which must outlive it), from grid's points.
std::shared_ptr<const SCellLocator> BuildCellLocator(IGrid *grid, const SGridSearchNode *tree)
{
    auto locator = std::make_shared<SCellLocator>();
    locator->tree = tree;
    locator->bins = CGridLeafBins::Build(tree);
    if (locator->bins && !MakeLayers<double, CGridDoublePrecision>(grid, *locator))
        MakeLayers<float, CGridSinglePrecision>(grid, *locator);
    return locator;
}

} // namespace

void CGrid::BuildCellSearchTree()
{
    {
        QMutexLocker lock(&m_cacheMutex);
        if (m_searchTree)
            return;
    }
    // Built without the lock: reading the points may load the block.
    std::unique_ptr<SGridSearchNode> tree = BuildGridSearchTree(this, GetFirstIndex(), GetLastIndex());
    std::shared_ptr<const SCellLocator> locator = BuildCellLocator(this, tree.get());
    QMutexLocker lock(&m_cacheMutex);
    if (!m_searchTree) {
        m_searchTree = std::move(tree);
        m_cellLocator = std::move(locator);
    }
}

const CGridLeafBins *CGrid::GetCellSearchBins() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_cellLocator ? m_cellLocator->bins.get() : nullptr;
}

IVector3D CGrid::FindCell(const DVector3D &point)
{
    const IVector3D none(-1, -1, -1);
    const SCellLocator *locator = nullptr;
    {
        QMutexLocker lock(&m_cacheMutex);
        locator = m_cellLocator.get();
    }
    if (!locator)
        return none;
    IVector3D found = none;
    CLeafPoints leafPoints;
    DVector3D corners[kCorners];
    // The cells of the leaf from lo over extent, read through the accessor.
    auto findInLeaf = [&](const IVector3D &lo, const IVector3D &hi) {
        const bool cached = leafPoints.Load(*this, lo, hi);
        // Cells in i, then j, then k order; a flat side still holds one layer of cells.
        const IVector3D &cells = leafPoints.Cells();
        for (qint64 i = 0; i < cells.x; ++i)
            for (qint64 j = 0; j < cells.y; ++j)
                for (qint64 k = 0; k < cells.z; ++k) {
                    const IVector3D cell(lo.x + i, lo.y + j, lo.z + k);
                    if (cached) {
                        leafPoints.Corners(i, j, k, corners);
                        if (OutsideCorners(corners, point) || !PointInHexahedron(corners, point))
                            continue;
                    } else if (!IsPointInCell(point, cell.x, cell.y, cell.z)) {
                        continue;
                    }
                    found = cell;
                    return true;
                }
        return false;
    };
    if (!locator->bins) {
        VisitGridSearchLeaves(locator->tree, point,
                              [&](const SGridSearchNode &leaf) { return findInLeaf(leaf.lo, leaf.hi); });
        return found;
    }
    auto findThroughAccessor = [&](qint32, const CGridLeafBins::SLeaf &leaf) {
        const IVector3D lo(leaf.lo[0], leaf.lo[1], leaf.lo[2]);
        return findInLeaf(lo, lo + IVector3D(leaf.extent[0], leaf.extent[1], leaf.extent[2]));
    };
    auto findWithLayers = [&](auto &arrays) {
        locator->bins->VisitLeaves(point, [&](qint32 number, const CGridLeafBins::SLeaf &leaf) {
            const SLeafLayers &layers = locator->layers[size_t(number)];
            return layers.usable ? FindInLayers(arrays, leaf, layers, point, found)
                                 : findThroughAccessor(number, leaf);
        });
    };
    if (!locator->layers.empty()) {
        // The type was checked when the layers were made.
        if (locator->doubleBlock) {
            SBlockArrays<double> arrays;
            if (arrays.Attach(*static_cast<CGridDoublePrecision *>(this))) {
                findWithLayers(arrays);
                return found;
            }
        } else {
            SBlockArrays<float> arrays;
            if (arrays.Attach(*static_cast<CGridSinglePrecision *>(this))) {
                findWithLayers(arrays);
                return found;
            }
        }
    }
    locator->bins->VisitLeaves(point, findThroughAccessor);
    return found;
}

bool CGrid::IsPointInCell(const DVector3D &point, qint64 i, qint64 j, qint64 k)
{
    DVector3D p[kCorners];
    for (int c = 0; c < kCorners; ++c)
        p[c] = GetPoint(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
    return PointInHexahedron(p, point);
}
