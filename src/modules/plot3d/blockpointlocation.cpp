#include "modules/plot3d/blockpointlocation.h"

#include "core/simulation.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/heldblockgrids.h"
#include "selectables/streamline/zonepointlocation.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
constexpr qint64 kNotFound = CBlock::kNotFound;
// Inside means within 1 + 1000 ulp of 1 in local coordinates.
constexpr double kInsideLimit = 1.0 + 1000.0 * DBL_EPSILON;
constexpr int kNewtonSteps = 15;
// Ranges of at most this many nodes are bounded from their faces on each query.
constexpr qint64 kCachedNodeMinimum = 16;
// The bins list subtrees of at most this many nodes, reached from the root.
constexpr qint64 kPartNodeMaximum = 256;
// A split leaves at least half the nodes of a range on each side, so every
// range above the parts has cached halves: the parts cover every cell.
static_assert(kPartNodeMaximum >= 2 * kCachedNodeMinimum, "parts must be cached ranges");
// Tree nodes of a part fetched before the part says how many it has (two a cache line).
constexpr size_t kNodesFetchedFirst = 16;
static_assert(sizeof(CBlockSearchTree::SNode) == 32, "two nodes a cache line");
static_assert(sizeof(STrilinearCell) == 40 * sizeof(double), "the memo keeps a cell as 40 doubles");
// Bounds of the bins' memory; past them the bins grow coarser.
constexpr size_t kBinEntryBytes = size_t(32) << 20;

qint64 Flat(qint64 i, qint64 j, qint64 k, const SBlockCoordinates &c)
{
    return (k * c.nj + j) * c.ni + i;
}

enum LeafShape_e
{
    LeafNone,
    LeafHexahedron,
    LeafQuadXY, // nk = 1
    LeafQuadXZ, // nj = 1
    LeafQuadYZ, // ni = 1
};

LeafShape_e LeafShape(const SBlockRange &r, const SBlockCoordinates &c)
{
    if (r.i1 == r.i0 + 1 && r.j1 == r.j0 + 1 && r.k1 == r.k0 + 1)
        return LeafHexahedron;
    if (c.nk == 1 && r.k0 == r.k1 && r.i1 == r.i0 + 1 && r.j1 == r.j0 + 1)
        return LeafQuadXY;
    if (c.nj == 1 && r.j0 == r.j1 && r.i1 == r.i0 + 1 && r.k1 == r.k0 + 1)
        return LeafQuadXZ;
    if (c.ni == 1 && r.i0 == r.i1 && r.j1 == r.j0 + 1 && r.k1 == r.k0 + 1)
        return LeafQuadYZ;
    return LeafNone;
}

// Whether the leaf range r of the given shape holds the point.
bool LeafHolds(double x, double y, double z, const SBlockRange &r, const SBlockCoordinates &c, LeafShape_e shape)
{
    const qint64 p = Flat(r.i0, r.j0, r.k0, c), ni = c.ni, plane = c.ni * c.nj;
    switch (shape) {
    case LeafHexahedron: {
        const qint64 corners[8] = {p,         p + 1,         p + ni,         p + ni + 1,
                                   p + plane, p + plane + 1, p + plane + ni, p + plane + ni + 1};
        return BlockPointLocation::IsPointInHexahedron(x, y, z, corners, c.x, c.y, c.z);
    }
    case LeafQuadXY: {
        const qint64 corners[4] = {p, p + 1, p + ni + 1, p + ni};
        return BlockPointLocation::IsPointInQuad2D(x, y, corners, c.x, c.y);
    }
    case LeafQuadXZ: {
        const qint64 corners[4] = {p, p + 1, p + plane + 1, p + plane};
        return BlockPointLocation::IsPointInQuad2D(x, z, corners, c.x, c.z);
    }
    case LeafQuadYZ: {
        const qint64 corners[4] = {p, p + ni, p + plane + ni, p + plane};
        return BlockPointLocation::IsPointInQuad2D(y, z, corners, c.y, c.z);
    }
    case LeafNone:
        break;
    }
    return false;
}

// The trilinear map at local (u, v, w), per coordinate before the point is
// subtracted, and its Jacobian (row per coordinate).
inline void EvaluateTrilinear(const double coefficients[24], double u, double v, double w, double map[3],
                              double m[3][3])
{
    for (int axis = 0; axis < 3; ++axis) {
        const double *c = coefficients + axis * 8;
        map[axis] = c[0] + c[1] * u + c[2] * v + c[3] * w + c[4] * u * v + c[5] * u * w + c[6] * v * w
                    + c[7] * u * v * w;
        m[axis][0] = c[1] + c[4] * v + c[5] * w + c[7] * v * w;
        m[axis][1] = c[2] + c[4] * u + c[6] * w + c[7] * u * w;
        m[axis][2] = c[3] + c[5] * u + c[6] * v + c[7] * u * v;
    }
}

// The determinant expanded along the first row, with the minors of that row's entries.
inline double JacobianDeterminant(const double m[3][3], double minors[3])
{
    minors[0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    minors[1] = m[1][0] * m[2][2] - m[1][2] * m[2][0];
    minors[2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    return m[0][0] * minors[0] - m[0][1] * minors[1] + m[0][2] * minors[2];
}

enum NewtonStep_e
{
    StepSingular,
    StepConverged,
    StepTaken,
};

// One Newton step from (u, v, w), given the map and Jacobian there.
inline NewtonStep_e NewtonStep(const double map[3], const double m[3][3], const double minors[3], double det,
                               const double p[3], double &u, double &v, double &w)
{
    // A singular map has no inverse: such a cell holds nothing.
    if (det == 0.0 || !std::isfinite(det))
        return StepSingular;
    const double f[3] = {map[0] - p[0], map[1] - p[1], map[2] - p[2]};
    // Cramer's rule for J d = -f.
    const double du = -(f[0] * minors[0] - m[0][1] * (f[1] * m[2][2] - m[1][2] * f[2])
                        + m[0][2] * (f[1] * m[2][1] - m[1][1] * f[2]))
                      / det;
    const double dv = -(m[0][0] * (f[1] * m[2][2] - m[1][2] * f[2]) - f[0] * minors[1]
                        + m[0][2] * (m[1][0] * f[2] - f[1] * m[2][0]))
                      / det;
    const double dw = -(m[0][0] * (m[1][1] * f[2] - f[1] * m[2][1]) - m[0][1] * (m[1][0] * f[2] - f[1] * m[2][0])
                        + f[0] * minors[2])
                      / det;
    u += du;
    v += dv;
    w += dw;
    return std::fabs(du) <= DBL_EPSILON && std::fabs(dv) <= DBL_EPSILON && std::fabs(dw) <= DBL_EPSILON
               ? StepConverged
               : StepTaken;
}

inline bool IsInsideLocally(double u, double v, double w)
{
    return std::fabs(u) <= kInsideLimit && std::fabs(v) <= kInsideLimit && std::fabs(w) <= kInsideLimit;
}

// The verdict after the Newton steps from the taken-th on, starting at (u, v, w).
inline bool NewtonVerdict(const double coefficients[24], const double p[3], double u, double v, double w, int taken)
{
    for (int step = taken; step < kNewtonSteps; ++step) {
        double map[3], m[3][3], minors[3];
        EvaluateTrilinear(coefficients, u, v, w, map, m);
        const double det = JacobianDeterminant(m, minors);
        const NewtonStep_e result = NewtonStep(map, m, minors, det, p, u, v, w);
        if (result == StepSingular)
            return false;
        if (result == StepConverged)
            break;
    }
    return IsInsideLocally(u, v, w);
}

// Calls visit with the flat index of each node on the range's six faces
// (interior nodes are not read; edge nodes come more than once) until it
// returns true; returns whether it did.
template <typename Visit>
bool VisitFaceNodes(const SBlockRange &r, const SBlockCoordinates &c, Visit visit)
{
    for (qint64 k : {r.k0, r.k1})
        for (qint64 j = r.j0; j <= r.j1; ++j)
            for (qint64 i = r.i0; i <= r.i1; ++i)
                if (visit(Flat(i, j, k, c)))
                    return true;
    for (qint64 k = r.k0; k <= r.k1; ++k) {
        for (qint64 j : {r.j0, r.j1})
            for (qint64 i = r.i0; i <= r.i1; ++i)
                if (visit(Flat(i, j, k, c)))
                    return true;
        for (qint64 j = r.j0; j <= r.j1; ++j)
            for (qint64 i : {r.i0, r.i1})
                if (visit(Flat(i, j, k, c)))
                    return true;
    }
    return false;
}

// The box of the nodes on the range's six faces.
void FaceBox(const SBlockRange &r, const SBlockCoordinates &c, double lo[3], double hi[3])
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = HUGE_VAL;
        hi[a] = -HUGE_VAL;
    }
    VisitFaceNodes(r, c, [&](qint64 at) {
        const double v[3] = {c.x[at], c.y[at], c.z[at]};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
        return false;
    });
}

// Two doubles a step (the SSE2 baseline).
typedef double Pair __attribute__((vector_size(16)));
typedef qint64 PairMask __attribute__((vector_size(16)));

Pair LoadPair(const double *v)
{
    Pair values;
    std::memcpy(&values, v, sizeof values);
    return values;
}

// Lanes that remember whether some value was at or below q and some at or
// above it (NaN counts for neither).
struct SStraddleLanes
{
    explicit SStraddleLanes(double q) : limit{q, q} {}
    void Add(Pair values)
    {
        below |= values <= limit;
        above |= values >= limit;
    }
    // A row a pair a step; an odd row's last pair overlaps the one before
    // (a row of one value is a pair of it), which leaves the verdict as it is.
    void AddRow(const double *row, qint64 length)
    {
        if (length < 2) {
            Add(Pair{row[0], row[0]});
            return;
        }
        qint64 i = 0;
        for (; i + 2 < length; i += 2)
            Add(LoadPair(row + i));
        Add(LoadPair(row + length - 2));
    }
    bool Straddle() const { return (below[0] | below[1]) != 0 && (above[0] | above[1]) != 0; }

    Pair limit;
    PairMask below = {0, 0}, above = {0, 0};
};

// Whether the range's face nodes hold values of one coordinate on both sides
// of q. The nodes are read row by row in memory order: a whole row on the j
// and k faces, its two ends elsewhere; the lanes are looked at once a plane.
bool FaceNodesStraddle(const SBlockRange &r, const SBlockCoordinates &c, const double *v, double q)
{
    const qint64 length = r.i1 - r.i0 + 1;
    const qint64 rows = r.j1 - r.j0 + 1, planes = r.k1 - r.k0 + 1, rowStep = c.ni, planeStep = c.ni * c.nj;
    const double *const first = v + Flat(r.i0, r.j0, r.k0, c);
    // Rows lie a row or a plane apart, too far for the hardware to fetch
    // ahead: ask for the lines of all of them before the scan waits on any.
    for (qint64 k = 0; k < planes; ++k)
        for (qint64 j = 0; j < rows; ++j) {
            const double *row = first + k * planeStep + j * rowStep;
            __builtin_prefetch(row);
            __builtin_prefetch(row + length - 1);
        }
    SStraddleLanes lanes(q);
    const auto addKFace = [&](const double *plane) {
        for (qint64 j = 0; j < rows; ++j)
            lanes.AddRow(plane + j * rowStep, length);
    };
    addKFace(first);
    if (lanes.Straddle())
        return true;
    for (qint64 k = 1; k < planes - 1; ++k) {
        const double *const plane = first + k * planeStep;
        lanes.AddRow(plane, length);
        for (qint64 j = 1; j < rows - 1; ++j) {
            const double *const row = plane + j * rowStep;
            lanes.Add(Pair{row[0], row[length - 1]});
        }
        if (rows > 1)
            lanes.AddRow(plane + (rows - 1) * rowStep, length);
        if (lanes.Straddle())
            return true;
    }
    if (planes > 1)
        addKFace(first + (planes - 1) * planeStep);
    return lanes.Straddle();
}

// Whether the face box holds the point, without building it: per axis, some
// face node at or below and some at or above the point's coordinate. The
// corners settle most axes; a full scan of one axis proves the point out.
bool FaceBoxHolds(const SBlockRange &r, const SBlockCoordinates &c, const double p[3])
{
    const double *arrays[3] = {c.x, c.y, c.z};
    const qint64 corners[8] = {Flat(r.i0, r.j0, r.k0, c), Flat(r.i1, r.j0, r.k0, c), Flat(r.i0, r.j1, r.k0, c),
                               Flat(r.i1, r.j1, r.k0, c), Flat(r.i0, r.j0, r.k1, c), Flat(r.i1, r.j0, r.k1, c),
                               Flat(r.i0, r.j1, r.k1, c), Flat(r.i1, r.j1, r.k1, c)};
    bool settled[3];
    for (int a = 0; a < 3; ++a) {
        const double *v = arrays[a];
        SStraddleLanes lanes(p[a]);
        for (int n = 0; n < 8; n += 2)
            lanes.Add(Pair{v[corners[n]], v[corners[n + 1]]});
        settled[a] = lanes.Straddle();
    }
    for (int a = 0; a < 3; ++a) {
        if (!settled[a] && !FaceNodesStraddle(r, c, arrays[a], p[a]))
            return false;
    }
    return true;
}

// The largest float at or below v, and the smallest at or above it.
float FloatAtOrBelow(double v)
{
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}

float FloatAtOrAbove(double v)
{
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}

// The next float up and down; NaN (which no comparison passes) past the infinities.
float FloatAbove(float f)
{
    if (f == 0.0f)
        return FLT_TRUE_MIN;
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = f > 0.0f ? bits + 1 : bits - 1;
    std::memcpy(&f, &bits, sizeof bits);
    return f;
}

float FloatBelow(float f)
{
    if (f == 0.0f)
        return -FLT_TRUE_MIN;
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = f > 0.0f ? bits - 1 : bits + 1;
    std::memcpy(&f, &bits, sizeof bits);
    return f;
}

// Whether a box holds the point (a float box: one rounded outward).
template <typename Real>
bool BoxHolds(const Real lo[3], const Real hi[3], double x, double y, double z)
{
    return !(x < lo[0] || x > hi[0] || y < lo[1] || y > hi[1] || z < lo[2] || z > hi[2]);
}

// Past one float step inside every side of a box rounded outward, the exact
// box holds the point too.
bool SurelyInsideFloatBox(const float lo[3], const float hi[3], double x, double y, double z)
{
    return x >= FloatAbove(lo[0]) && x <= FloatBelow(hi[0]) && y >= FloatAbove(lo[1]) && y <= FloatBelow(hi[1])
           && z >= FloatAbove(lo[2]) && z <= FloatBelow(hi[2]);
}

// The split axis (ties: I, then J, then K) and its extent.
int SplitAxis(const SBlockRange &r, qint64 &extent)
{
    const qint64 di = r.i1 - r.i0, dj = r.j1 - r.j0, dk = r.k1 - r.k0;
    int axis = dj > di ? 1 : 0;
    extent = axis == 1 ? dj : di;
    if (dk > extent) {
        axis = 2;
        extent = dk;
    }
    return axis;
}

qint64 SBlockRange::*const kLows[3] = {&SBlockRange::i0, &SBlockRange::j0, &SBlockRange::k0};
qint64 SBlockRange::*const kHighs[3] = {&SBlockRange::i1, &SBlockRange::j1, &SBlockRange::k1};

// Whether an uncached range's box is built from every face node first (the
// reference) or settled from as few nodes as the point allows (same verdict).
enum BoxTest_e
{
    BoxBuilt,
    BoxSettled,
};

// The bisection; nodes, when given, hold the boxes of the cached ranges.
qint64 Search(double x, double y, double z, const SBlockRange &r, const SBlockCoordinates &c,
              const CBlockSearchTree::SNode *nodes, qint32 node, BoxTest_e boxTest)
{
    const LeafShape_e shape = LeafShape(r, c);
    if (shape != LeafNone)
        return LeafHolds(x, y, z, r, c, shape) ? Flat(r.i0, r.j0, r.k0, c) : kNotFound;
    qint64 extent = 0;
    const int axis = SplitAxis(r, extent);
    // No split shrinks such a range: the plain rule would search it again forever.
    if (extent < 2)
        return kNotFound;
    if (node >= 0) {
        const CBlockSearchTree::SNode &n = nodes[node];
        if (!BoxHolds(n.lo, n.hi, x, y, z))
            return kNotFound;
        const double p[3] = {x, y, z};
        if (!SurelyInsideFloatBox(n.lo, n.hi, x, y, z) && !FaceBoxHolds(r, c, p))
            return kNotFound;
    } else if (boxTest == BoxBuilt) {
        double lo[3], hi[3];
        FaceBox(r, c, lo, hi);
        if (!BoxHolds(lo, hi, x, y, z))
            return kNotFound;
    } else {
        const double p[3] = {x, y, z};
        if (!FaceBoxHolds(r, c, p))
            return kNotFound;
    }
    const qint64 from = r.*kLows[axis], to = r.*kHighs[axis];
    const qint64 middle = (from + to) / 2;
    if (from < middle) {
        SBlockRange lower = r;
        lower.*kHighs[axis] = middle;
        const qint64 found = Search(x, y, z, lower, c, nodes, node >= 0 ? nodes[node].lower : -1, boxTest);
        if (found < kNotFound)
            return found;
    }
    if (middle < to) {
        SBlockRange upper = r;
        upper.*kLows[axis] = middle;
        return Search(x, y, z, upper, c, nodes, node >= 0 ? nodes[node].upper : -1, boxTest);
    }
    return kNotFound;
}

// The values at the block's eight corner nodes.
void CornerValues(const SBlockCoordinates &c, double values[24])
{
    int n = 0;
    for (qint64 k : {qint64(0), c.nk - 1})
        for (qint64 j : {qint64(0), c.nj - 1})
            for (qint64 i : {qint64(0), c.ni - 1}) {
                const qint64 at = Flat(i, j, k, c);
                values[n++] = c.x[at];
                values[n++] = c.y[at];
                values[n++] = c.z[at];
            }
}

bool SameBits(const double *a, const double *b, int count)
{
    return std::equal(a, a + count, b, [](double u, double v) { return std::memcmp(&u, &v, sizeof u) == 0; });
}

CItem *LocateInBlocks(ISimulation *simulation, qint64 radius, double x, double y, double z, CItem *hint,
                      qint64 &cell, double time, const IZoneGridSource *lender)
{
    if (!simulation)
        return nullptr;
    // The caller's grids are borrowed; any other block's grid is held for
    // its own part of this search only.
    CHeldBlockGrids grids(time, lender, 1);
    return CBlock::LocatePoint(grids, *simulation, radius, x, y, z, dynamic_cast<CBlock *>(hint), cell);
}
} // namespace

// ------------------------------------------------------------- plain search

SBlockRange BlockPointLocation::WholeRange(qint64 ni, qint64 nj, qint64 nk)
{
    SBlockRange r;
    r.i1 = ni > 1 ? ni - 1 : 0;
    r.j1 = nj > 1 ? nj - 1 : 0;
    r.k1 = nk > 1 ? nk - 1 : 0;
    return r;
}

bool BlockPointLocation::IsRangeInside(const SBlockRange &r, qint64 ni, qint64 nj, qint64 nk)
{
    return r.i0 >= 0 && r.i0 <= r.i1 && r.i1 < ni && r.j0 >= 0 && r.j0 <= r.j1 && r.j1 < nj && r.k0 >= 0
           && r.k0 <= r.k1 && r.k1 < nk;
}

bool BlockPointLocation::IsPointInTriangle2D(double px, double py, double ax, double ay, double bx, double by,
                                             double cx, double cy)
{
    const double d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
    const double s = (by - cy) * (px - cx) + (cx - bx) * (py - cy);
    const double t = (cy - ay) * (px - cx) + (ax - cx) * (py - cy);
    if (d < 0.0)
        return s <= 0.0 && t <= 0.0 && s + t >= d;
    return s >= 0.0 && t >= 0.0 && s + t <= d;
}

bool BlockPointLocation::IsPointInQuad2D(double x, double y, const qint64 corners[4], const double *xs,
                                         const double *ys)
{
    const double ax = xs[corners[0]], ay = ys[corners[0]];
    return IsPointInTriangle2D(x, y, ax, ay, xs[corners[1]], ys[corners[1]], xs[corners[2]], ys[corners[2]])
           || IsPointInTriangle2D(x, y, ax, ay, xs[corners[2]], ys[corners[2]], xs[corners[3]], ys[corners[3]]);
}

void BlockPointLocation::GatherCorners(const qint64 corners[8], const double *xs, const double *ys, const double *zs,
                                       double values[24])
{
    const double *arrays[3] = {xs, ys, zs};
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 8; ++c)
            values[axis * 8 + c] = arrays[axis][corners[c]];
}

void BlockPointLocation::TrilinearCoefficients(const double values[24], double coefficients[24])
{
    // x(u, v, w) = a0 + a1 u + a2 v + a3 w + a4 uv + a5 uw + a6 vw + a7 uvw per
    // coordinate; corner c sits at (c & 1, c >> 1 & 1, c >> 2 & 1) as -1 or 1.
    for (int axis = 0; axis < 3; ++axis) {
        double *a = coefficients + axis * 8;
        std::fill(a, a + 8, 0.0);
        for (int c = 0; c < 8; ++c) {
            const double v = values[axis * 8 + c];
            const double su = (c & 1) ? 1.0 : -1.0, sv = (c & 2) ? 1.0 : -1.0, sw = (c & 4) ? 1.0 : -1.0;
            a[0] += v;
            a[1] += su * v;
            a[2] += sv * v;
            a[3] += sw * v;
            a[4] += su * sv * v;
            a[5] += su * sw * v;
            a[6] += sv * sw * v;
            a[7] += su * sv * sw * v;
        }
        for (int m = 0; m < 8; ++m)
            a[m] *= 0.125;
    }
}

bool BlockPointLocation::IsPointInTrilinearCell(double x, double y, double z, const double coefficients[24])
{
    const double p[3] = {x, y, z};
    return NewtonVerdict(coefficients, p, 0.0, 0.0, 0.0, 0);
}

void BlockPointLocation::PrepareTrilinearCell(const double values[24], STrilinearCell &cell)
{
    TrilinearCoefficients(values, cell.coefficients);
    EvaluateTrilinear(cell.coefficients, 0.0, 0.0, 0.0, cell.centreMap, cell.centreJacobian);
    cell.centreDeterminant = JacobianDeterminant(cell.centreJacobian, cell.centreMinors);
}

bool BlockPointLocation::IsPointInTrilinearCell(double x, double y, double z, const STrilinearCell &cell)
{
    const double p[3] = {x, y, z};
    double u = 0.0, v = 0.0, w = 0.0;
    switch (NewtonStep(cell.centreMap, cell.centreJacobian, cell.centreMinors, cell.centreDeterminant, p, u, v, w)) {
    case StepSingular:
        return false;
    case StepConverged:
        return IsInsideLocally(u, v, w);
    case StepTaken:
        break;
    }
    return NewtonVerdict(cell.coefficients, p, u, v, w, 1);
}

bool BlockPointLocation::IsPointInHexahedron(double x, double y, double z, const qint64 corners[8], const double *xs,
                                             const double *ys, const double *zs)
{
    double values[24], coefficients[24];
    GatherCorners(corners, xs, ys, zs, values);
    TrilinearCoefficients(values, coefficients);
    return IsPointInTrilinearCell(x, y, z, coefficients);
}

qint64 BlockPointLocation::FindCellPlain(double x, double y, double z, const SBlockRange &range,
                                         const SBlockCoordinates &coordinates)
{
    return Search(x, y, z, range, coordinates, nullptr, -1, BoxBuilt);
}

qint64 BlockPointLocation::FindCell(double x, double y, double z, const SBlockRange &range,
                                    const SBlockCoordinates &coordinates)
{
    return Search(x, y, z, range, coordinates, nullptr, -1, BoxSettled);
}

// --------------------------------------------------------------- the tree

CBlockSearchTree::CBlockSearchTree(const SBlockCoordinates &coordinates) : m_coordinates(coordinates)
{
    CornerValues(coordinates, m_cornerValues);
    const SBlockRange whole = BlockPointLocation::WholeRange(coordinates.ni, coordinates.nj, coordinates.nk);
    SBox everywhere;
    for (int a = 0; a < 3; ++a) {
        everywhere.lo[a] = -HUGE_VAL;
        everywhere.hi[a] = HUGE_VAL;
    }
    std::vector<SBox> partBoxes;
    Build(whole, coordinates, everywhere, true, partBoxes);
    if (!m_nodes.empty())
        BuildBins(partBoxes);
}

qint32 CBlockSearchTree::Build(const SBlockRange &range, const SBlockCoordinates &c, SBox reach, bool collecting,
                               std::vector<SBox> &partBoxes)
{
    const auto narrow = [&reach](const double lo[3], const double hi[3]) {
        for (int a = 0; a < 3; ++a) {
            reach.lo[a] = std::max(reach.lo[a], lo[a]);
            reach.hi[a] = std::min(reach.hi[a], hi[a]);
        }
    };
    const auto reachable = [&reach] {
        return reach.lo[0] <= reach.hi[0] && reach.lo[1] <= reach.hi[1] && reach.lo[2] <= reach.hi[2];
    };
    qint64 extent = 0;
    const int axis = SplitAxis(range, extent);
    const qint64 nodes = (range.i1 - range.i0 + 1) * (range.j1 - range.j0 + 1) * (range.k1 - range.k0 + 1);
    const LeafShape_e shape = LeafShape(range, c);
    // Ranges above the parts halve into cached ranges only (see kPartNodeMaximum).
    if (shape != LeafNone || extent < 2 || nodes <= kCachedNodeMinimum)
        return -1;
    const qint32 at = qint32(m_nodes.size());
    m_nodes.emplace_back();
    double lo[3], hi[3];
    FaceBox(range, c, lo, hi);
    for (int a = 0; a < 3; ++a) {
        m_nodes.back().lo[a] = FloatAtOrBelow(lo[a]);
        m_nodes.back().hi[a] = FloatAtOrAbove(hi[a]);
    }
    narrow(lo, hi);
    if (at == 0)
        m_rootBox = reach;
    qint64 part = -1;
    if (collecting && nodes <= kPartNodeMaximum) {
        if (reachable()) {
            part = qint64(m_parts.size());
            m_parts.push_back({range, at, 0});
            partBoxes.push_back(reach);
        }
        collecting = false;
    }
    const qint64 from = range.*kLows[axis], to = range.*kHighs[axis];
    const qint64 middle = (from + to) / 2;
    if (from < middle) {
        SBlockRange lower = range;
        lower.*kHighs[axis] = middle;
        const qint32 child = Build(lower, c, reach, collecting, partBoxes);
        m_nodes[size_t(at)].lower = child;
    }
    if (middle < to) {
        SBlockRange upper = range;
        upper.*kLows[axis] = middle;
        const qint32 child = Build(upper, c, reach, collecting, partBoxes);
        m_nodes[size_t(at)].upper = child;
    }
    if (part >= 0)
        m_parts[size_t(part)].nodeCount = qint32(m_nodes.size()) - at;
    return at;
}

void CBlockSearchTree::BuildBins(const std::vector<SBox> &partBoxes)
{
    for (int a = 0; a < 3; ++a) {
        const double extent = m_rootBox.hi[a] - m_rootBox.lo[a];
        // An empty or unbounded root: the walk from the root stays.
        if (!(extent >= 0.0) || !std::isfinite(extent))
            return;
    }
    static_assert(offsetof(SBox, hi) == offsetof(SBox, lo) + 3 * sizeof(double), "sides in a row");
    const qint64 maxEntries = qint64(kBinEntryBytes / (sizeof(SBinEntry) + sizeof(qint32)));
    m_bins.Build(partBoxes.empty() ? nullptr : partBoxes.front().lo, sizeof(SBox), qint64(partBoxes.size()),
                 HUGE_VAL, maxEntries);
    if (m_bins.EntryCount() > maxEntries) {
        m_bins = CBoxBins();
        return; // even one bin would not do: the walk from the root stays
    }
    m_binEntries.resize(size_t(m_bins.EntryCount()));
    for (size_t e = 0; e < m_binEntries.size(); ++e) {
        const qint32 part = m_bins.Item(quint32(e));
        const SBox &box = partBoxes[size_t(part)];
        SBinEntry &entry = m_binEntries[e];
        for (int a = 0; a < 3; ++a) {
            entry.lo[a] = FloatAtOrBelow(box.lo[a]);
            entry.hi[a] = FloatAtOrAbove(box.hi[a]);
        }
        entry.part = part;
        entry.node = m_parts[size_t(part)].node;
    }
    m_partBoxes = partBoxes;
    m_hasBins = true;
}

bool CBlockSearchTree::Matches(const SBlockCoordinates &c) const
{
    if (c.x != m_coordinates.x || c.y != m_coordinates.y || c.z != m_coordinates.z || c.ni != m_coordinates.ni
        || c.nj != m_coordinates.nj || c.nk != m_coordinates.nk)
        return false;
    double values[24];
    CornerValues(c, values);
    return SameBits(values, m_cornerValues, 24);
}

qint64 CBlockSearchTree::FindCell(double x, double y, double z, const SBlockRange &range,
                                  const SBlockCoordinates &c) const
{
    const SBlockRange whole = BlockPointLocation::WholeRange(c.ni, c.nj, c.nk);
    const bool isWhole = range.i0 == whole.i0 && range.i1 == whole.i1 && range.j0 == whole.j0
                         && range.j1 == whole.j1 && range.k0 == whole.k0 && range.k1 == whole.k1;
    if (!isWhole || !HasBins()) {
        // The root is cached only when the whole range is bounded at all.
        return Search(x, y, z, range, c, m_nodes.data(), isWhole && !m_nodes.empty() ? 0 : -1, BoxSettled);
    }
    // The walk from the root reaches the parts whose shared box holds the
    // point, in the order the bin lists them.
    if (!BoxHolds(m_rootBox.lo, m_rootBox.hi, x, y, z))
        return kNotFound;
    quint32 first, last;
    m_bins.EntriesAt(x, y, z, first, last);
    const SBinEntry *entry = m_binEntries.data() + first;
    const SBinEntry *const end = m_binEntries.data() + last;
    for (; entry != end; ++entry) {
        if (!BoxHolds(entry->lo, entry->hi, x, y, z))
            continue;
        // The descent reads the part's nodes level by level; they lie in a
        // row from the entry's node: fetch the first ones with the part, the
        // rest once the part tells how many.
        const SPart *part = m_parts.data() + entry->part;
        __builtin_prefetch(part);
        const SNode *subtree = m_nodes.data() + entry->node;
        const SNode *const soon = m_nodes.data() + std::min(size_t(entry->node) + kNodesFetchedFirst, m_nodes.size());
        for (const SNode *line = subtree; line < soon; line += 2)
            __builtin_prefetch(line);
        if (!SurelyInsideFloatBox(entry->lo, entry->hi, x, y, z)) {
            const SBox &box = m_partBoxes[size_t(entry->part)];
            if (!BoxHolds(box.lo, box.hi, x, y, z))
                continue;
        }
        for (const SNode *line = soon; line < subtree + part->nodeCount; line += 2)
            __builtin_prefetch(line);
        const qint64 found = Search(x, y, z, part->range, c, m_nodes.data(), part->node, BoxSettled);
        if (found < kNotFound)
            return found;
    }
    return kNotFound;
}

// ------------------------------------------------------ the coefficient memo

namespace
{
quint64 BitsOf(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double FromBits(quint64 bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The members of a cell (const or not) in the order the memo keeps them.
template <typename Cell, typename Visit>
void ForEachCellMember(Cell &cell, Visit visit)
{
    visit(cell.coefficients, 24);
    visit(cell.centreMap, 3);
    visit(&cell.centreJacobian[0][0], 3);
    visit(&cell.centreJacobian[1][0], 3);
    visit(&cell.centreJacobian[2][0], 3);
    visit(cell.centreMinors, 3);
    visit(&cell.centreDeterminant, 1);
}
} // namespace

bool CHexahedronMemo::Find(const double values[24], STrilinearCell &cell) const
{
    const quint64 before = m_sequence.load(std::memory_order_acquire);
    if (before == 0 || (before & 1) != 0)
        return false;
    for (int n = 0; n < 24; ++n) {
        if (m_values[n].load(std::memory_order_relaxed) != BitsOf(values[n]))
            return false;
    }
    // Member by member: a copy through a buffer costs more than the lookup.
    const std::atomic<quint64> *from = m_cell;
    const auto load = [&from](double *to, int count) {
        for (int n = 0; n < count; ++n)
            to[n] = FromBits((from++)->load(std::memory_order_relaxed));
    };
    ForEachCellMember(cell, load);
    // The reads above come before the second look at the sequence.
    std::atomic_thread_fence(std::memory_order_acquire);
    return m_sequence.load(std::memory_order_relaxed) == before;
}

void CHexahedronMemo::Remember(const double values[24], const STrilinearCell &cell)
{
    quint64 sequence = m_sequence.load(std::memory_order_relaxed);
    if ((sequence & 1) != 0 || !m_sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed))
        return;
    // A reader that sees any of the stores below sees the odd sequence after them.
    std::atomic_thread_fence(std::memory_order_release);
    for (int n = 0; n < 24; ++n)
        m_values[n].store(BitsOf(values[n]), std::memory_order_relaxed);
    std::atomic<quint64> *to = m_cell;
    const auto store = [&to](const double *from, int count) {
        for (int n = 0; n < count; ++n)
            (to++)->store(BitsOf(from[n]), std::memory_order_relaxed);
    };
    ForEachCellMember(cell, store);
    m_sequence.store(sequence + 2, std::memory_order_release);
}

// ------------------------------------------------------ the block's searches

std::shared_ptr<const CBlockSearchTree> CBlock::SearchTreeFor(const SBlockCoordinates &coordinates) const
{
    QMutexLocker lock(&m_searchTreeMutex);
    if (!m_searchTree || !m_searchTree->Matches(coordinates))
        m_searchTree = std::make_shared<const CBlockSearchTree>(coordinates);
    return m_searchTree;
}

void CBlock::DropSearchTree()
{
    QMutexLocker lock(&m_searchTreeMutex);
    m_searchTree.reset();
}

qint64 CBlock::FindCellIn(double x, double y, double z, const SBlockRange &range, const SBlockCoordinates &c) const
{
    // A point that compares false with everything would pass every box.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return kNotFound;
    if (!BlockPointLocation::IsRangeInside(range, c.ni, c.nj, c.nk))
        return kNotFound;
    // Smaller ranges (a hinted cell and its neighbourhood) are cheaper to bound directly.
    const SBlockRange whole = BlockPointLocation::WholeRange(c.ni, c.nj, c.nk);
    if (range.i0 != whole.i0 || range.i1 != whole.i1 || range.j0 != whole.j0 || range.j1 != whole.j1
        || range.k0 != whole.k0 || range.k1 != whole.k1)
        return BlockPointLocation::FindCell(x, y, z, range, c);
    return SearchTreeFor(c)->FindCell(x, y, z, range, c);
}

qint64 CBlock::FindCellInHintCell(double x, double y, double z, const SBlockRange &range,
                                  const SBlockCoordinates &c) const
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return kNotFound;
    if (!BlockPointLocation::IsRangeInside(range, c.ni, c.nj, c.nk) || LeafShape(range, c) != LeafHexahedron)
        return FindCellIn(x, y, z, range, c);
    // Points along a path fall in one cell many times in a row: its
    // coefficients are worked out once.
    const qint64 p = Flat(range.i0, range.j0, range.k0, c), ni = c.ni, plane = c.ni * c.nj;
    const qint64 corners[8] = {p,         p + 1,         p + ni,         p + ni + 1,
                               p + plane, p + plane + 1, p + plane + ni, p + plane + ni + 1};
    double values[24];
    STrilinearCell cell;
    BlockPointLocation::GatherCorners(corners, c.x, c.y, c.z, values);
    if (!m_hexahedronMemo.Find(values, cell)) {
        BlockPointLocation::PrepareTrilinearCell(values, cell);
        m_hexahedronMemo.Remember(values, cell);
    }
    return BlockPointLocation::IsPointInTrilinearCell(x, y, z, cell) ? p : kNotFound;
}

qint64 CBlock::FindCellInRange(double x, double y, double z, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0,
                               qint64 k1, double time) const
{
    // One grid, at the caller's time, for the whole search.
    CHeldBlockGrids grids(time);
    SBlockCoordinates c;
    if (!grids.CoordinatesOf(*this, c))
        return kNotFound;
    SBlockRange range;
    range.i0 = i0, range.i1 = i1, range.j0 = j0, range.j1 = j1, range.k0 = k0, range.k1 = k1;
    return FindCellIn(x, y, z, range, c);
}

bool CBlock::IsPointInCell(double x, double y, double z, const qint64 corners[8], double time) const
{
    CHeldBlockGrids grids(time);
    SBlockCoordinates c;
    if (!grids.CoordinatesOf(*this, c))
        return false;
    const qint64 count = c.ni * c.nj * c.nk;
    for (int n = 0; n < 8; ++n) {
        if (corners[n] < 0 || corners[n] >= count)
            return false;
    }
    return BlockPointLocation::IsPointInHexahedron(x, y, z, corners, c.x, c.y, c.z);
}

CBlock *CBlock::LocatePoint(ISimulation &simulation, qint64 radius, double x, double y, double z, CBlock *hint,
                            qint64 &cell, double time)
{
    // Each block's grid goes back before the next block's is fetched.
    CHeldBlockGrids grids(time, nullptr, 1);
    return LocatePoint(grids, simulation, radius, x, y, z, hint, cell);
}

CBlock *CBlock::LocatePoint(CHeldBlockGrids &grids, ISimulation &simulation, qint64 radius, double x, double y,
                            double z, CBlock *hint, qint64 &cell)
{
    // Each block's grid is held once for all the searches in it.
    if (hint) {
        SBlockCoordinates held;
        const bool usable = grids.CoordinatesOf(*hint, held);
        using Finder = qint64 (CBlock::*)(double, double, double, const SBlockRange &,
                                          const SBlockCoordinates &) const;
        const auto searchWith = [&](Finder find, const SBlockRange &r) {
            cell = usable ? (hint->*find)(x, y, z, r, held) : kNotFound;
            return cell < kNotFound;
        };
        const auto search = [&](const SBlockRange &r) { return searchWith(&CBlock::FindCellIn, r); };
        const auto searchCell = [&](const SBlockRange &r) { return searchWith(&CBlock::FindCellInHintCell, r); };
        const IVector3D n = hint->GetDimensions();
        qint64 plane = 0;
        if (cell < kNotFound && n.x > 0 && n.y > 0 && n.z > 0 && !__builtin_mul_overflow(n.x, n.y, &plane)) {
            // The flat index splits with two divisions: row (j, k), then k.
            const qint64 row = cell / n.x, k = row / n.y;
            const qint64 i = cell - row * n.x, j = row - k * n.y;
            // A radius beyond any block's size reaches the same nodes.
            const qint64 r = qBound(-(qint64(1) << 40), radius, qint64(1) << 40);
            const auto cellRange = [](qint64 count, qint64 at, qint64 &lo, qint64 &hi) {
                lo = count == 1 ? 0 : at;
                hi = count == 1 ? 0 : at + 1;
            };
            const auto aroundRange = [r](qint64 count, qint64 at, qint64 &lo, qint64 &hi) {
                lo = count == 1 ? 0 : (at < r ? 0 : at - r);
                hi = count == 1 ? 0 : std::min(at + r + 1, count - 1);
            };
            SBlockRange own, around;
            cellRange(n.x, i, own.i0, own.i1);
            cellRange(n.y, j, own.j0, own.j1);
            cellRange(n.z, k, own.k0, own.k1);
            if (searchCell(own))
                return hint;
            aroundRange(n.x, i, around.i0, around.i1);
            aroundRange(n.y, j, around.j0, around.j1);
            aroundRange(n.z, k, around.k0, around.k1);
            if (search(around))
                return hint;
        }
        if (search(BlockPointLocation::WholeRange(n.x, n.y, n.z)))
            return hint;
    }
    for (CItem *item : simulation.GetItemsOfKind(0)) {
        CBlock *block = dynamic_cast<CBlock *>(item);
        if (!block || block == hint)
            continue;
        const IVector3D n = block->GetDimensions();
        SBlockRange whole;
        whole.i1 = n.x > 1 ? n.x - 1 : 0;
        whole.j1 = n.y > 1 ? n.y - 1 : 0;
        whole.k1 = n.z > 1 ? n.z - 1 : 0;
        SBlockCoordinates c;
        cell = grids.CoordinatesOf(*block, c) ? block->FindCellIn(x, y, z, whole, c) : kNotFound;
        if (cell < kNotFound)
            return block;
    }
    cell = kNotFound;
    return nullptr;
}

void CBlock::RegisterZoneSearch()
{
    // The PLOT3D and the structured CGNS simulations.
    RegisterModuleZoneSearch(1, &LocateInBlocks);
    RegisterModuleZoneSearch(7, &LocateInBlocks);
}
