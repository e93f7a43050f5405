/*
 * Computes and stores the gradients of node fields as one array per component and direction, with
 * direction d of component c at index 3c + d. The base class owns the arrays and hands them out;
 * the two Compute methods allocate them and fill them in parallel ranges. On a structured block,
 * differences along the index directions are converted with the inverted metric; on an
 * unstructured mesh, each node gets a weighted least-squares fit over its neighbours. Where the
 * geometry does not determine a derivative, it is zero. A failed Compute leaves the field empty.
 */
#include "solution/gradient/gradientfield.h"

#include "solution/formula/symmetriceigen.h"
#include "core/parallelranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

void CGradientFieldBase::GetGradient(qint64 node, qint32 component, DVector3D &out) const
{
    // Set to zero first, so a field that is not ready or an index out of range yields a zero
    // vector and no error.
    out = DVector3D();
    if (!IsReady() || component < 0 || component >= m_componentCount || node < 0 || node >= m_nodeCount)
        return;
    const size_t first = size_t(3 * component);
    out.x = m_arrays[first].As<double>()[node];
    out.y = m_arrays[first + 1].As<double>()[node];
    out.z = m_arrays[first + 2].As<double>()[node];
}

const double *CGradientFieldBase::GetDerivativeArray(qint32 component, int direction) const
{
    if (!IsReady() || component < 0 || component >= m_componentCount || direction < 0 || direction > 2)
        return nullptr;
    return m_arrays[size_t(3 * component + direction)].As<double>();
}

// Write access for the Compute methods. The cast is legitimate because this method is not const
// and the array belongs to this object; null comes back under the same conditions as from
// GetDerivativeArray.
double *CGradientFieldBase::GetArray(qint32 component, int direction)
{
    return const_cast<double *>(GetDerivativeArray(component, direction));
}

qint64 CGradientFieldBase::GetMemorySize() const
{
    // Counts the derivative values only: 3 components at 1000 nodes give 8 * 3 * 3 * 1000 = 72000
    // bytes. The factor sizeof(double) is converted to qint64 first, so the whole product is
    // formed in 64 bits.
    return IsReady() ? qint64(sizeof(double)) * 3 * m_componentCount * m_nodeCount : 0;
}

bool CGradientFieldBase::Allocate(qint64 nodeCount, qint32 componentCount)
{
    // Old contents go first, so old and new arrays are not held at the same time and every failure
    // below leaves an empty field.
    Clear();
    if (nodeCount < 1 || componentCount < 1)
        return false;
    // Keeps the byte count passed to the buffers from overflowing.
    if (nodeCount > std::numeric_limits<qint64>::max() / qint64(sizeof(double)))
        return false;
    try {
        m_arrays.resize(size_t(3 * componentCount));
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
    for (CCoordinateBuffer &array : m_arrays) {
        if (!array.Allocate(nodeCount * qint64(sizeof(double)))) {
            Clear();
            return false;
        }
    }
    // The counts are set only after every array was allocated, so they do not describe a partly
    // built field.
    m_nodeCount = nodeCount;
    m_componentCount = componentCount;
    return true;
}

void CGradientFieldBase::Clear()
{
    // Swapping with an empty vector gives the storage back; clear() would keep the vector's
    // capacity.
    std::vector<CCoordinateBuffer>().swap(m_arrays);
    m_nodeCount = 0;
    m_componentCount = 0;
}

namespace
{
inline DVector3D Cross(const DVector3D &a, const DVector3D &b)
{
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline double Dot(const DVector3D &a, const DVector3D &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline double Length(const DVector3D &a)
{
    return std::sqrt(Dot(a, a));
}

// Inverts the metric whose rows are a, b and c. Row 0 of m is (b x c) / volume, which gives 1 when
// multiplied by a and 0 by b or c: it is the gradient of the first index direction, and rows 1 and
// 2 are those of the other two. This is the transpose of the usual inverse, and Compute relies on
// that order.
inline bool Invert3x3(const DVector3D &a, const DVector3D &b, const DVector3D &c, double *m)
{
    const DVector3D bc = Cross(b, c);
    const double volume = Dot(a, bc);
    const double scale = Length(a) * Length(b) * Length(c);
    // The volume is compared with the product of the edge lengths, so the test depends on the
    // cell's shape and not on its size. A cell with edges of 1e-3 has volume 1e-9 and passes when
    // they are perpendicular, because the scale is 1e-9 as well.
    if (scale < 1e-30 || std::fabs(volume) < 1e-9 * scale) {
        std::fill(m, m + 9, 0.0);
        return false;
    }
    const DVector3D ca = Cross(c, a);
    const DVector3D ab = Cross(a, b);
    const double inv = 1.0 / volume;
    m[0] = bc.x * inv, m[1] = bc.y * inv, m[2] = bc.z * inv;
    m[3] = ca.x * inv, m[4] = ca.y * inv, m[5] = ca.z * inv;
    m[6] = ab.x * inv, m[7] = ab.y * inv, m[8] = ab.z * inv;
    return true;
}

// The inverse of a plate's 2 x 2 metric (u along the first, v along the
// second in-plane index direction) placed at rows/columns (ra, rb) x (ca, cb)
// of m; m stays zero for a degenerate cell.
inline void InvertPlate(double ua, double ub, double va, double vb, int ra, int rb, int ca, int cb, double *m)
{
    const double det = ua * vb - va * ub;
    const double scale = std::sqrt(ua * ua + ub * ub) * std::sqrt(va * va + vb * vb);
    if (scale < 1e-30 || std::fabs(det) < 1e-9 * scale)
        return;
    // Row ra is the gradient of the first in-plane index direction, as in Invert3x3. With u = (2,
    // 0) and v = (0, 4) det is 8, and the entries are 4 / 8 = 0.5 and 2 / 8 = 0.25 on the
    // diagonal.
    m[3 * ra + ca] = vb / det;
    m[3 * ra + cb] = -va / det;
    m[3 * rb + ca] = -ub / det;
    m[3 * rb + cb] = ua / det;
}

// Which index directions of a block have at least two nodes and so allow a difference.
enum BlockShape_e
{
    ShapeVolume,
    ShapePlateXY,
    ShapePlateXZ,
    ShapePlateYZ,
    ShapeNone
};

BlockShape_e ShapeOf(qint64 ni, qint64 nj, qint64 nk)
{
    if (ni >= 2 && nj >= 2 && nk >= 2)
        return ShapeVolume;
    if (nk == 1 && ni >= 2 && nj >= 2)
        return ShapePlateXY;
    if (nj == 1 && ni >= 2 && nk >= 2)
        return ShapePlateXZ;
    if (ni == 1 && nj >= 2 && nk >= 2)
        return ShapePlateYZ;
    // Blocks with fewer than two such directions, a line or a single node, end here; their metric
    // stays zero and so do their gradients.
    return ShapeNone;
}
} // namespace

// Makes the inversion available outside this file, whose own version has internal linkage.
bool InvertMetric3x3(const DVector3D &a, const DVector3D &b, const DVector3D &c, double *out)
{
    return Invert3x3(a, b, c, out);
}

bool CStructuredGradientField::Compute(qint64 ni, qint64 nj, qint64 nk, const double *x, const double *y,
                                       const double *z, const double *const *components, qint32 componentCount)
{
    // Reset before any check, so a failed call does not keep the dimensions of an earlier block.
    m_dimensions = IVector3D();
    // Tested by division, since the product itself could overflow. The extents are checked first,
    // which also rules out dividing by zero.
    const bool sane = ni >= 1 && nj >= 1 && nk >= 1 && ni <= std::numeric_limits<qint64>::max() / nj
                      && ni * nj <= std::numeric_limits<qint64>::max() / nk;
    if (!sane || !x || !y || !z || !components || componentCount < 1) {
        Clear();
        return false;
    }
    const qint64 count = ni * nj * nk;
    if (!Allocate(count, componentCount))
        return false;
    m_dimensions = IVector3D(ni, nj, nk);

    std::vector<double *> out(static_cast<size_t>(3 * componentCount));
    // The array addresses are collected once, so the inner loops need no checked lookup; the tasks
    // only read this table.
    for (qint32 c = 0; c < componentCount; ++c)
        for (int d = 0; d < 3; ++d)
            out[size_t(3 * c + d)] = GetArray(c, d);
    const BlockShape_e shape = ShapeOf(ni, nj, nk);
    const qint64 plane = ni * nj;

    // One task per run of (j, k) rows; every node is written by one task only.
    const qint64 rows = nj * nk;
    // A task covers about 16384 nodes whatever the row length: ni = 100 gives 163 rows, and rows
    // longer than 16384 go one at a time.
    const qint64 rowsPerChunk = std::max<qint64>(1, (qint64(1) << 14) / ni);
    ForEachRange(rows, rowsPerChunk, [&](qint64 firstRow, qint64 endRow) {
        for (qint64 row = firstRow; row < endRow; ++row) {
            const qint64 j = row % nj;
            const qint64 k = row / nj;
            // Node (i, j, k) is stored at i + ni * (j + nj * k), and row = j + nj * k.
            const qint64 base = row * ni;
            // Neighbour offsets along j and k: one-sided at the ends, none
            // (a zero difference) along an axis of extent 1.
            const qint64 jPlus = j < nj - 1 ? ni : 0;
            const qint64 jMinus = j > 0 ? ni : 0;
            const qint64 kPlus = k < nk - 1 ? plane : 0;
            const qint64 kMinus = k > 0 ? plane : 0;
            for (qint64 i = 0; i < ni; ++i) {
                const qint64 n = base + i;
                // At either end of the row the missing neighbour is replaced by the node itself.
                const qint64 ip = n + (i < ni - 1 ? 1 : 0);
                const qint64 im = n - (i > 0 ? 1 : 0);
                const qint64 jp = n + jPlus, jm = n - jMinus;
                const qint64 kp = n + kPlus, km = n - kMinus;
                // Coordinates and values are differenced over the same pair of nodes, so the step
                // width cancels and no division by 2 is needed. With x = 0, 1, 3 and f = 2x, the
                // middle node has a coordinate difference of 3 and a value difference of 6, hence
                // slope 2.
                const DVector3D rXi(x[ip] - x[im], y[ip] - y[im], z[ip] - z[im]);
                const DVector3D rEta(x[jp] - x[jm], y[jp] - y[jm], z[jp] - z[jm]);
                const DVector3D rZeta(x[kp] - x[km], y[kp] - y[km], z[kp] - z[km]);
                // Zero from the start, because InvertPlate returns without writing for a
                // degenerate cell and ShapeNone does not write at all.
                double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
                switch (shape) {
                case ShapeVolume:
                    Invert3x3(rXi, rEta, rZeta, m);
                    break;
                case ShapePlateXY:
                    // Only x and y enter, and the third row and column of m stay zero, so the z
                    // derivative is zero. The other two plates leave out y and x in the same way.
                    InvertPlate(rXi.x, rXi.y, rEta.x, rEta.y, 0, 1, 0, 1, m);
                    break;
                case ShapePlateXZ:
                    InvertPlate(rXi.x, rXi.z, rZeta.x, rZeta.z, 0, 2, 0, 2, m);
                    break;
                case ShapePlateYZ:
                    InvertPlate(rEta.y, rEta.z, rZeta.y, rZeta.z, 1, 2, 1, 2, m);
                    break;
                case ShapeNone:
                    break;
                }
                for (qint32 c = 0; c < componentCount; ++c) {
                    const double *f = components[c];
                    double *const *g = &out[size_t(3 * c)];
                    // A missing component gets zero gradients, and the others are still computed.
                    if (!f) {
                        g[0][n] = g[1][n] = g[2][n] = 0.0;
                        continue;
                    }
                    const double fXi = f[ip] - f[im];
                    const double fEta = f[jp] - f[jm];
                    const double fZeta = f[kp] - f[km];
                    // Chain rule: each index difference times the matching row of m, summed per
                    // direction.
                    g[0][n] = fXi * m[0] + fEta * m[3] + fZeta * m[6];
                    g[1][n] = fXi * m[1] + fEta * m[4] + fZeta * m[7];
                    g[2][n] = fXi * m[2] + fEta * m[5] + fZeta * m[8];
                }
            }
        }
    });
    return true;
}

namespace
{
// A = w dd^T accumulated as its upper triangle.
struct SNormalMatrix
{
    double a00 = 0, a01 = 0, a02 = 0, a11 = 0, a12 = 0, a22 = 0;

    void Full(double *a) const
    {
        a[0] = a00, a[1] = a01, a[2] = a02;
        a[3] = a01, a[4] = a11, a[5] = a12;
        a[6] = a02, a[7] = a12, a[8] = a22;
    }
};

constexpr int kMaxComponents = 3;

// g = A^-1 b per component; a rank-deficient A is inverted only along its
// well-determined eigen-directions; anything unsolvable leaves g zero.
void SolveNormalEquations(const SNormalMatrix &normal, const double (*b)[3], double (*g)[3], qint32 count)
{
    double a[9];
    normal.Full(a);
    double values[3];
    // The largest value is zero when no neighbour contributed, as for an isolated node.
    if (!SymmetricEigenvalues3x3(a, values) || !(values[0] > 0.0))
        return;
    // Relative to the largest value. Neighbours that all lie in a plane or on a line leave one or
    // two eigenvalues at about zero, and dividing by those would blow up rounding errors.
    const double threshold = values[0] * 1e-12;
    if (!(values[1] > threshold && values[2] > threshold)) {
        double mu[3], vectors[9];
        if (!SymmetricEigenpairs3x3(a, values, mu, vectors))
            return;
        for (int k = 0; k < 3; ++k) {
            if (!(mu[k] > threshold && mu[k] > 0.0))
                continue;
            const double *e = vectors + 3 * k;
            for (qint32 c = 0; c < count; ++c) {
                // The part of b along e, divided by its eigenvalue. For neighbours at (1, 0, 0)
                // and (0, 2, 0) with differences 3 and 4, A is diag(1, 1, 0) and b is (3, 2, 0); z
                // is skipped and g becomes (3, 2, 0).
                const double s = (e[0] * b[c][0] + e[1] * b[c][1] + e[2] * b[c][2]) / mu[k];
                g[c][0] += e[0] * s, g[c][1] += e[1] * s, g[c][2] += e[2] * s;
            }
        }
        return;
    }
    // Full rank: the inverse is formed from cofactors once and applied to every component.
    const double c00 = a[4] * a[8] - a[5] * a[7];
    const double c01 = a[5] * a[6] - a[3] * a[8];
    const double c02 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (det == 0.0 || !std::isfinite(det))
        return;
    const double inv[9] = {c00 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
                           c01 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
                           c02 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
    for (qint32 c = 0; c < count; ++c)
        for (int d = 0; d < 3; ++d)
            g[c][d] = inv[3 * d] * b[c][0] + inv[3 * d + 1] * b[c][1] + inv[3 * d + 2] * b[c][2];
}
} // namespace

bool CUnstructuredGradientField::Compute(qint64 nodeCount, const double *x, const double *y, const double *z,
                                         const double *const *components, qint32 componentCount,
                                         const qint64 *offsets, const qint64 *neighbours)
{
    // Neighbours of node n are neighbours[offsets[n]] up to but not including offsets[n + 1], so
    // offsets needs nodeCount + 1 entries. A null neighbour list is accepted only when the final
    // offset is 0, meaning no neighbours at all.
    if (nodeCount < 1 || !x || !y || !z || !components || !offsets || componentCount < 1
        || (!neighbours && offsets[nodeCount] != 0)) {
        Clear();
        return false;
    }
    if (!Allocate(nodeCount, componentCount))
        return false;

    std::vector<double *> out(static_cast<size_t>(3 * componentCount));
    for (qint32 c = 0; c < componentCount; ++c)
        for (int d = 0; d < 3; ++d)
            out[size_t(3 * c + d)] = GetArray(c, d);

    ForEachRange(nodeCount, qint64(1) << 13, [&](qint64 first, qint64 end) {
        // Components are handled in groups of at most three so that the
        // per-node sums stay in fixed-size arrays.
        for (qint32 group = 0; group < componentCount; group += kMaxComponents) {
            const qint32 inGroup = std::min<qint32>(kMaxComponents, componentCount - group);
            for (qint64 n = first; n < end; ++n) {
                const double px = x[n], py = y[n], pz = z[n];
                SNormalMatrix a;
                double b[kMaxComponents][3] = {};
                const qint64 from = offsets[n], to = offsets[n + 1];
                for (qint64 e = from; e < to; ++e) {
                    const qint64 m = neighbours[e];
                    // Neighbour numbers outside the mesh are skipped, not treated as an error.
                    if (m < 0 || m >= nodeCount)
                        continue;
                    const double dx = x[m] - px, dy = y[m] - py, dz = z[m] - pz;
                    const double length2 = dx * dx + dy * dy + dz * dz;
                    // Leaves out the node itself and coincident nodes, whose weight would be
                    // infinite, and also NaN distances, for which the comparison is false.
                    if (!(length2 > 0.0))
                        continue;
                    // With the inverse squared distance, every neighbour adds a matrix of trace 1
                    // whatever its distance, so A does not depend on the mesh's length unit and
                    // the relative rank test in SolveNormalEquations works at any scale.
                    const double w = 1.0 / length2;
                    a.a00 += w * dx * dx, a.a01 += w * dx * dy, a.a02 += w * dx * dz;
                    a.a11 += w * dy * dy, a.a12 += w * dy * dz, a.a22 += w * dz * dz;
                    for (qint32 c = 0; c < inGroup; ++c) {
                        const double *f = components[group + c];
                        const double df = f ? w * (f[m] - f[n]) : 0.0;
                        b[c][0] += df * dx, b[c][1] += df * dy, b[c][2] += df * dz;
                    }
                }
                // Must start at zero: the solver adds to g on its rank-deficient path and leaves
                // it untouched when it gives up.
                double g[kMaxComponents][3] = {};
                SolveNormalEquations(a, b, g, inGroup);
                for (qint32 c = 0; c < inGroup; ++c)
                    for (int d = 0; d < 3; ++d)
                        out[size_t(3 * (group + c) + d)][n] = g[c][d];
            }
        }
    });
    return true;
}
