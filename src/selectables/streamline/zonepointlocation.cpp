#include "selectables/streamline/zonepointlocation.h"

#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "grid/gridsearchtree.h"
#include "grid/transformgrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr double kIgnoredDirection = 1e30;
constexpr double kCellTolerance = 1.0e-4;
constexpr int kNewtonIterations = 30;
constexpr double kNewtonStep = 1e-10;

// Index steps from a cell's lowest node to its corners: the eight of a
// hexahedron (i fastest) and the four of a quad in each flat zone.
using SCornerSteps = quint8[3];
constexpr SCornerSteps kHexahedronSteps[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
constexpr SCornerSteps kQuadStepsIJ[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
constexpr SCornerSteps kQuadStepsIK[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
constexpr SCornerSteps kQuadStepsJK[4] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};

// A found cell (lowest node b) counts when there is no hole field or one of
// its corners is a field node; hole values are read at 1-based indices.
bool IsActiveCell(const SZoneSearchData &data, qint64 b, const SCornerSteps *steps, int count)
{
    if (!data.hole)
        return true;
    const qint64 plane = data.ni * data.nj;
    const qint64 k = b / plane, inPlane = b - k * plane;
    const qint64 j = inPlane / data.ni, i = inPlane - j * data.ni;
    for (int c = 0; c < count; ++c)
        if (data.hole->GetValueAt(i + 1 + steps[c][0], j + 1 + steps[c][1], k + 1 + steps[c][2]) == 1.0)
            return true;
    return false;
}

// Whether the box lies inside the zone's nodes.
bool BoxInside(const SZoneIndexBox &box, qint64 ni, qint64 nj, qint64 nk)
{
    return box.i0 >= 0 && box.j0 >= 0 && box.k0 >= 0 && box.i0 <= box.i1 && box.j0 <= box.j1 && box.k0 <= box.k1
           && box.i1 < ni && box.j1 < nj && box.k1 < nk;
}

// The range of one direction: the whole zone's, (0, 0) with one node.
void WholeRange(qint64 n, qint64 &lo, qint64 &hi)
{
    lo = 0;
    hi = n > 1 ? n - 1 : 0;
}

// Whether a node of the box has a value at least value (atLeast) or at most
// value; a NaN node has neither.
bool ZoneBoxHasNodeBeyond(const double *values, const SZoneIndexBox &box, qint64 ni, qint64 nj, double value,
                          bool atLeast)
{
    const qint64 plane = ni * nj;
#ifdef __SSE2__
    const __m128d against = _mm_set1_pd(value);
#endif
    for (qint64 k = box.k0; k <= box.k1; ++k)
        for (qint64 j = box.j0; j <= box.j1; ++j) {
            const double *row = values + ni * j + plane * k;
#ifdef __SSE2__
            if (box.i1 > box.i0) {
                // Two nodes a compare, the last pair overlapping the one
                // before in odd rows; a NaN compares false either way.
                __m128d hits = _mm_setzero_pd();
                const double *last = row + box.i1 - 1;
                if (atLeast) {
                    for (const double *at = row + box.i0; at < last; at += 2)
                        hits = _mm_or_pd(hits, _mm_cmpge_pd(_mm_loadu_pd(at), against));
                    hits = _mm_or_pd(hits, _mm_cmpge_pd(_mm_loadu_pd(last), against));
                } else {
                    for (const double *at = row + box.i0; at < last; at += 2)
                        hits = _mm_or_pd(hits, _mm_cmple_pd(_mm_loadu_pd(at), against));
                    hits = _mm_or_pd(hits, _mm_cmple_pd(_mm_loadu_pd(last), against));
                }
                if (_mm_movemask_pd(hits) != 0)
                    return true;
                continue;
            }
#endif
            bool seen = false;
            for (qint64 i = box.i0; i <= box.i1; ++i)
                seen |= atLeast ? row[i] >= value : row[i] <= value;
            if (seen)
                return true;
        }
    return false;
}

// Whether the box's nodes have values both at most and at least value along
// one axis: the same verdict as value lying within their minimum and
// maximum, settled by the box's corners when they straddle it and otherwise
// by the rows, which then need only show the side the corners lack.
bool ZoneBoxStraddles(const double *values, const SZoneIndexBox &box, qint64 ni, qint64 nj, double value)
{
    bool below = false, above = false;
    const qint64 plane = ni * nj;
    const qint64 is[2] = {box.i0, box.i1}, js[2] = {box.j0, box.j1}, ks[2] = {box.k0, box.k1};
    for (int c = 0; c < 8; ++c) {
        const double v = values[is[c & 1] + ni * js[(c >> 1) & 1] + plane * ks[(c >> 2) & 1]];
        below |= v <= value;
        above |= v >= value;
    }
    if (below && above)
        return true;
    if (below)
        return ZoneBoxHasNodeBeyond(values, box, ni, nj, value, true);
    if (above)
        return ZoneBoxHasNodeBeyond(values, box, ni, nj, value, false);
    return ZoneBoxHasNodeBeyond(values, box, ni, nj, value, true)
           && ZoneBoxHasNodeBeyond(values, box, ni, nj, value, false);
}

// Asks for the box's rows of all three coordinates at once, so that the
// bisection of a small box (a tree leaf) waits on memory once rather than
// row by row; changes nothing the search reads.
void PrefetchZoneBox(const SZoneSearchData &data, const SZoneIndexBox &box)
{
#if defined(__GNUC__)
    const qint64 plane = data.ni * data.nj;
    const double *coordinates[3] = {data.x, data.y, data.z};
    for (qint64 k = box.k0; k <= box.k1; ++k)
        for (qint64 j = box.j0; j <= box.j1; ++j) {
            const qint64 row = data.ni * j + plane * k;
            for (const double *values : coordinates) {
                __builtin_prefetch(values + row + box.i0);
                __builtin_prefetch(values + row + box.i1);
            }
        }
#else
    Q_UNUSED(data)
    Q_UNUSED(box)
#endif
}

// The walk of VisitGridSearchLeaves (depth first, lower half first,
// inclusive bounds, until visit returns true), asking for the upper child
// while the lower one's subtree is walked: the tree is far larger than the
// caches and its nodes lie apart.
template <typename Visit>
bool VisitZoneTreeLeaves(const SGridSearchNode *node, double x, double y, double z, Visit &&visit)
{
    if (!node)
        return false;
    if (x < node->boxMin.x || x > node->boxMax.x || y < node->boxMin.y || y > node->boxMax.y || z < node->boxMin.z
        || z > node->boxMax.z)
        return false;
    const SGridSearchNode *lower = node->children[0].get();
    const SGridSearchNode *upper = node->children[1].get();
    if (!lower && !upper)
        return visit(*node);
#if defined(__GNUC__)
    // A node spans two or three cache lines: its box and, past its index
    // box, its children.
    const auto prefetchNode = [](const SGridSearchNode *n) {
        const char *bytes = reinterpret_cast<const char *>(n);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + offsetof(SGridSearchNode, boxMax) + sizeof(DVector3D) - 1);
        __builtin_prefetch(bytes + offsetof(SGridSearchNode, children));
    };
    if (lower)
        prefetchNode(lower);
    if (upper)
        prefetchNode(upper);
#endif
    return VisitZoneTreeLeaves(lower, x, y, z, visit) || VisitZoneTreeLeaves(upper, x, y, z, visit);
}

SZoneIndexBox WholeBox(const IVector3D &dims)
{
    SZoneIndexBox box;
    WholeRange(dims.x, box.i0, box.i1);
    WholeRange(dims.y, box.j0, box.j1);
    WholeRange(dims.z, box.k0, box.k1);
    return box;
}

// FindCellInBox's bisection; straddles says the box is known to hold the
// point within its nodes' bounds on every axis the box test reads, which
// spares that test at the top.
qint64 BisectZoneBox(double x, double y, double z, const SZoneIndexBox &box, const SZoneSearchData &data,
                     bool straddles);

// One zone as a search reads it: the grid and the hole field at the search's
// time, each lent by the caller or fetched once (and handed back) for every
// box the search looks at in the zone.
class CZoneSearchView
{
public:
    CZoneSearchView(CItem *zone, double time, const IZoneGridSource *held)
    {
        if (!zone)
            return;
        const qint64 simulationId = zone->GetSimulationId();
        const qint64 zoneId = zone->GetItemId();
        m_grid = held ? held->HeldGrid(zone, time) : nullptr;
        if (!m_grid) {
            m_ownedGrid = CGridManager::Instance()->GetItemGrid(simulationId, zoneId, time);
            m_grid = m_ownedGrid;
            // Reading a point loads the grid.
            if (m_grid)
                m_grid->GetPoint(qint64(0));
        }
        if (!m_grid)
            return;
        IStructredSolution *lentHole = nullptr;
        if (held && held->HeldHoles(zone, time, lentHole)) {
            m_data.hole = lentHole;
        } else {
            const qint64 holeVariable =
                CVariableManager::Instance()->FindVariable(simulationId, QStringLiteral("Hole"), 1);
            const IVector3D dims = m_grid->GetDimensions();
            const IVector3D first = m_grid->GetFirstIndex();
            // The grid's own node box: a zone may be larger than any fixed one.
            if (holeVariable >= 0 && dims.x > 0 && dims.y > 0 && dims.z > 0)
                m_ownedHole = CSolutionManager::Instance()->GetSolution(
                    holeVariable, simulationId, zoneId, time, first,
                    IVector3D(first.x + dims.x - 1, first.y + dims.y - 1, first.z + dims.z - 1));
            m_data.hole = dynamic_cast<IStructredSolution *>(m_ownedHole);
        }
        m_data.x = m_grid->GetDoubleCoordinates(0);
        m_data.y = m_grid->GetDoubleCoordinates(1);
        m_data.z = m_grid->GetDoubleCoordinates(2);
        const IVector3D dims = m_grid->GetDimensions();
        m_data.ni = dims.x, m_data.nj = dims.y, m_data.nk = dims.z;
    }
    ~CZoneSearchView()
    {
        if (m_ownedGrid)
            m_ownedGrid->Dispose();
        if (m_ownedHole)
            m_ownedHole->Dispose();
    }
    CZoneSearchView(const CZoneSearchView &) = delete;
    CZoneSearchView &operator=(const CZoneSearchView &) = delete;

    // The cell of the box holding the point, or kNoCell.
    qint64 Find(double x, double y, double z, const SZoneIndexBox &box) const;

private:
    IGrid *m_grid = nullptr;
    IGrid *m_ownedGrid = nullptr;
    ISolution *m_ownedHole = nullptr;
    SZoneSearchData m_data;
};

qint64 CZoneSearchView::Find(double x, double y, double z, const SZoneIndexBox &box) const
{
    const SZoneSearchData &data = m_data;
    if (!m_grid || !data.x || !data.y || !data.z)
        return kNoCell;
    if (data.ni < 1 || data.nj < 1 || data.nk < 1 || !BoxInside(box, data.ni, data.nj, data.nk))
        return kNoCell;

    // The grid's search tree splits as the bisection does and bounds its
    // boxes the same way, so its leaves that hold the point, lower half
    // first, are where the bisection would go. A direction of exactly two
    // nodes bounds the point differently: that zone is bisected from the top.
    const SZoneIndexBox whole = WholeBox(IVector3D(data.ni, data.nj, data.nk));
    const bool wholeZone = box.i0 == whole.i0 && box.i1 == whole.i1 && box.j0 == whole.j0 && box.j1 == whole.j1
                           && box.k0 == whole.k0 && box.k1 == whole.k1;
    // A placed zone's tree would keep the place it was built in: it is
    // bisected on its current arrays instead.
    const bool placed = dynamic_cast<CTransformGrid *>(m_grid) != nullptr;
    if (wholeZone && !placed && data.ni != 2 && data.nj != 2 && data.nk != 2) {
        m_grid->BuildCellSearchTree();
        const IVector3D first = m_grid->GetFirstIndex();
        qint64 found = kNoCell;
        // Boxes start from the largest doubles and take node values; a
        // point strictly between those is inside a box only when nodes
        // reach it from both sides.
        const double big = std::numeric_limits<double>::max();
        const bool numberPoint = std::fabs(x) < big && std::fabs(y) < big && std::fabs(z) < big;
        const auto searchLeaf = [&](const SZoneIndexBox &leafBox) {
            if (BoxInside(leafBox, data.ni, data.nj, data.nk)) {
                PrefetchZoneBox(data, leafBox);
                // The walk reached the leaf because the box of its face
                // nodes holds the point: some node is at most and some at
                // least each of its coordinates.
                found = BisectZoneBox(x, y, z, leafBox, data, numberPoint);
            }
            return found < kNoCell;
        };
        // The binned leaves come in the walk's order after one look-up,
        // where the walk waits on memory at every level.
        if (const CGridLeafBins *bins = m_grid->GetCellSearchBins()) {
            bins->VisitLeaves(DVector3D(x, y, z), [&](qint32, const CGridLeafBins::SLeaf &leaf) {
                const qint64 i0 = qint64(leaf.lo[0]) - first.x, j0 = qint64(leaf.lo[1]) - first.y,
                             k0 = qint64(leaf.lo[2]) - first.z;
                return searchLeaf(SZoneIndexBox{i0, i0 + leaf.extent[0], j0, j0 + leaf.extent[1], k0,
                                                k0 + leaf.extent[2]});
            });
            return found;
        }
        if (const SGridSearchNode *root = m_grid->GetCellSearchTree()) {
            VisitZoneTreeLeaves(root, x, y, z, [&](const SGridSearchNode &leaf) {
                return searchLeaf(SZoneIndexBox{leaf.lo.x - first.x, leaf.hi.x - first.x, leaf.lo.y - first.y,
                                                leaf.hi.y - first.y, leaf.lo.z - first.z, leaf.hi.z - first.z});
            });
            return found;
        }
    }
    return CZoneCellSearch::FindCellInBox(x, y, z, box, data);
}

} // namespace

qint64 CZoneCellSearch::FindCell(CItem *zone, double x, double y, double z, const SZoneIndexBox &box, double time,
                                 const IZoneGridSource *held)
{
    const CZoneSearchView view(zone, time, held);
    return view.Find(x, y, z, box);
}

qint64 CZoneCellSearch::FindCellInBox(double x, double y, double z, const SZoneIndexBox &box,
                                      const SZoneSearchData &data)
{
    return BisectZoneBox(x, y, z, box, data, false);
}

namespace {

qint64 BisectZoneBox(double x, double y, double z, const SZoneIndexBox &box, const SZoneSearchData &data,
                     bool straddles)
{
    const qint64 ni = data.ni, nj = data.nj, nk = data.nk;
    const qint64 plane = ni * nj;
    const qint64 b = box.i0 + ni * (box.j0 + nj * box.k0);

    if (box.i1 == box.i0 + 1 && box.j1 == box.j0 + 1 && box.k1 == box.k0 + 1) {
        const qint64 corners[8] = {b, b + 1, b + ni, b + ni + 1, b + plane, b + plane + 1, b + plane + ni,
                                   b + plane + ni + 1};
        const double ti = ni == 2 ? kIgnoredDirection : kCellTolerance;
        const double tj = nj == 2 ? kIgnoredDirection : kCellTolerance;
        const double tk = nk == 2 ? kIgnoredDirection : kCellTolerance;
        return CZoneCellSearch::IsPointInCell(x, y, z, corners, data, ti, tj, tk)
                       && IsActiveCell(data, b, kHexahedronSteps, 8)
                   ? b
                   : kNoCell;
    }
    if (nk == 1 && box.k0 == box.k1 && box.i1 == box.i0 + 1 && box.j1 == box.j0 + 1) {
        const qint64 corners[4] = {b, b + 1, b + ni + 1, b + ni};
        return CZoneCellSearch::IsPointInQuad(x, y, corners, data.x, data.y) && IsActiveCell(data, b, kQuadStepsIJ, 4)
                   ? b
                   : kNoCell;
    }
    if (nj == 1 && box.j0 == box.j1 && box.i1 == box.i0 + 1 && box.k1 == box.k0 + 1) {
        const qint64 corners[4] = {b, b + 1, b + 1 + plane, b + plane};
        return CZoneCellSearch::IsPointInQuad(x, z, corners, data.x, data.z) && IsActiveCell(data, b, kQuadStepsIK, 4)
                   ? b
                   : kNoCell;
    }
    if (ni == 1 && box.i0 == box.i1 && box.j1 == box.j0 + 1 && box.k1 == box.k0 + 1) {
        const qint64 corners[4] = {b, b + ni, b + ni + plane, b + plane};
        return CZoneCellSearch::IsPointInQuad(y, z, corners, data.y, data.z) && IsActiveCell(data, b, kQuadStepsJK, 4)
                   ? b
                   : kNoCell;
    }

    // A direction with exactly two nodes bounds nothing along the axis its edge mostly runs.
    bool tested[3] = {true, true, true};
    const qint64 counts[3] = {ni, nj, nk};
    const qint64 steps[3] = {1, ni, plane};
    for (int d = 0; d < 3; ++d) {
        if (counts[d] != 2)
            continue;
        const double e[3] = {std::fabs(data.x[b + steps[d]] - data.x[b]), std::fabs(data.y[b + steps[d]] - data.y[b]),
                             std::fabs(data.z[b + steps[d]] - data.z[b])};
        tested[e[0] >= e[1] && e[0] >= e[2] ? 0 : (e[1] >= e[2] ? 1 : 2)] = false;
    }
    const double *coordinates[3] = {data.x, data.y, data.z};
    const double p[3] = {x, y, z};
    for (int a = 0; a < 3 && !straddles; ++a)
        if (tested[a] && !ZoneBoxStraddles(coordinates[a], box, ni, nj, p[a]))
            return kNoCell;

    const qint64 si = box.i1 - box.i0, sj = box.j1 - box.j0, sk = box.k1 - box.k0;
    if (si < 2 && sj < 2 && sk < 2)
        return kNoCell;
    int direction = sj > si ? 1 : 0;
    if (sk > (direction == 1 ? sj : si))
        direction = 2;
    static qint64 SZoneIndexBox::*const lows[3] = {&SZoneIndexBox::i0, &SZoneIndexBox::j0, &SZoneIndexBox::k0};
    static qint64 SZoneIndexBox::*const highs[3] = {&SZoneIndexBox::i1, &SZoneIndexBox::j1, &SZoneIndexBox::k1};
    qint64 SZoneIndexBox::*const low = lows[direction];
    qint64 SZoneIndexBox::*const high = highs[direction];
    const qint64 from = box.*low, to = box.*high;
    const qint64 middle = (from + to) / 2;
    if (from < middle) {
        SZoneIndexBox lower = box;
        lower.*high = middle;
        const qint64 found = BisectZoneBox(x, y, z, lower, data, false);
        if (found < kNoCell)
            return found;
    }
    if (middle < to) {
        SZoneIndexBox upper = box;
        upper.*low = middle;
        return BisectZoneBox(x, y, z, upper, data, false);
    }
    return kNoCell;
}

} // namespace

namespace {

// The Newton correction from the residual f and the Jacobian m by Cramer's
// rule, one column replaced by the residual at a time; false for a singular m.
inline bool CellNewtonStep(const double f[3], const double m[3][3], double &dxi, double &deta, double &dzeta)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                       - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                       + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det == 0.0)
        return false;
    dxi = (f[0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (f[1] * m[2][2] - m[1][2] * f[2])
           + m[0][2] * (f[1] * m[2][1] - m[1][1] * f[2]))
          / det;
    deta = (m[0][0] * (f[1] * m[2][2] - m[1][2] * f[2]) - f[0] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * f[2] - f[1] * m[2][0]))
           / det;
    dzeta = (m[0][0] * (m[1][1] * f[2] - f[1] * m[2][1]) - m[0][1] * (m[1][0] * f[2] - f[1] * m[2][0])
             + f[0] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
            / det;
    return true;
}

bool CellCoordinatesWithin(double xi, double eta, double zeta, double ti, double tj, double tk)
{
    return xi >= -(1.0 + ti) && xi <= 1.0 + ti && eta >= -(1.0 + tj) && eta <= 1.0 + tj && zeta >= -(1.0 + tk)
           && zeta <= 1.0 + tk;
}

// One axis's residual f and Jacobian row m at (xi, eta, zeta), from its
// trilinear coefficients c; both forms of the cell test group it this way.
inline void TrilinearRow(const double c[8], double xi, double eta, double zeta, double p, double &f, double &m0,
                         double &m1, double &m2)
{
    f = c[0] + c[1] * xi + c[2] * eta + c[3] * zeta + c[4] * xi * eta + c[5] * xi * zeta + c[6] * eta * zeta
        + c[7] * xi * eta * zeta - p;
    m0 = c[1] + c[4] * eta + c[5] * zeta + c[7] * eta * zeta;
    m1 = c[2] + c[4] * xi + c[6] * zeta + c[7] * xi * zeta;
    m2 = c[3] + c[5] * xi + c[6] * eta + c[7] * xi * eta;
}

// Applies one Newton step; false for a singular Jacobian. done: every
// correction was within the stopping step.
inline bool ApplyNewtonStep(const double f[3], const double m[3][3], double &xi, double &eta, double &zeta, bool &done)
{
    double dxi, deta, dzeta;
    if (!CellNewtonStep(f, m, dxi, deta, dzeta))
        return false;
    xi -= dxi;
    eta -= deta;
    zeta -= dzeta;
    done = std::fabs(dxi) <= kNewtonStep && std::fabs(deta) <= kNewtonStep && std::fabs(dzeta) <= kNewtonStep;
    return true;
}

#ifdef __SSE2__
// The sign of corner c in coefficient n of the trilinear map: n = 0 all +,
// 1 to 3 the sign of xi, eta, zeta at the corner, 4 to 7 their products.
constexpr bool kCornerAdds[8][8] = {
    {true, false, false, false, true, true, true, false},  {true, true, false, false, false, false, true, true},
    {true, false, true, false, false, true, false, true},  {true, true, true, false, true, false, false, false},
    {true, false, false, true, true, false, false, true},  {true, true, false, true, false, true, false, false},
    {true, false, true, true, false, false, true, false},  {true, true, true, true, true, true, true, true}};

// Writes the x (low lane) and y (high lane) rows of a Newton step: the
// residuals and the Jacobian's columns.
inline void StorePairedRows(__m128d fxy, __m128d m0, __m128d m1, __m128d m2, double f[3], double m[3][3])
{
    _mm_storel_pd(&f[0], fxy);
    _mm_storeh_pd(&f[1], fxy);
    _mm_storel_pd(&m[0][0], m0);
    _mm_storeh_pd(&m[1][0], m0);
    _mm_storel_pd(&m[0][1], m1);
    _mm_storeh_pd(&m[1][1], m1);
    _mm_storel_pd(&m[0][2], m2);
    _mm_storeh_pd(&m[1][2], m2);
}

// The cell test with x and y side by side in the two lanes of a register and
// z beside them: every lane sees the operations of the plain test in the
// same order, so the coordinates and the verdict are the same to the bit.
bool IsPointInCellPaired(double x, double y, double z, const qint64 corners[8], const SZoneSearchData &data,
                         double ti, double tj, double tk)
{
    __m128d axy[8];
    double az[8];
    for (int n = 0; n < 8; ++n) {
        axy[n] = _mm_setzero_pd();
        az[n] = 0.0;
    }
    // Unrolled, the signs are constants: no branch per corner and term.
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) {
        const __m128d vxy = _mm_loadh_pd(_mm_load_sd(data.x + corners[c]), data.y + corners[c]);
        const double vz = data.z[corners[c]];
#pragma GCC unroll 8
        for (int n = 0; n < 8; ++n) {
            if (kCornerAdds[c][n]) {
                axy[n] = _mm_add_pd(axy[n], vxy);
                az[n] += vz;
            } else {
                axy[n] = _mm_sub_pd(axy[n], vxy);
                az[n] -= vz;
            }
        }
    }
    const __m128d eighth = _mm_set1_pd(0.125);
    for (int n = 0; n < 8; ++n) {
        axy[n] = _mm_mul_pd(axy[n], eighth);
        az[n] *= 0.125;
    }
    const __m128d pxy = _mm_set_pd(y, x);
    // From the centre every term with xi, eta or zeta is a zero: the first
    // step's residual and Jacobian are the constant and linear coefficients,
    // the same values up to the sign of a zero, which no later step turns
    // into anything but a zero. An infinite or NaN coefficient would make a
    // NaN of its term, so then the first step runs in full.
    __m128d finiteXY = _mm_cmpeq_pd(_mm_setzero_pd(), _mm_setzero_pd());
    bool finiteZ = true;
    for (int n = 1; n < 8; ++n) {
        finiteXY = _mm_and_pd(finiteXY, _mm_cmpeq_pd(_mm_sub_pd(axy[n], axy[n]), _mm_setzero_pd()));
        finiteZ = finiteZ && az[n] - az[n] == 0.0;
    }
    const bool shortFirstStep = finiteZ && _mm_movemask_pd(finiteXY) == 3;
    double xi = 0.0, eta = 0.0, zeta = 0.0;
    if (shortFirstStep) {
        double f[3], m[3][3];
        f[2] = az[0] - z;
        m[2][0] = az[1], m[2][1] = az[2], m[2][2] = az[3];
        StorePairedRows(_mm_sub_pd(axy[0], pxy), axy[1], axy[2], axy[3], f, m);
        bool done = false;
        if (!ApplyNewtonStep(f, m, xi, eta, zeta, done))
            return false;
        if (done)
            return CellCoordinatesWithin(xi, eta, zeta, ti, tj, tk);
    }
    for (int iteration = shortFirstStep ? 1 : 0; iteration < kNewtonIterations; ++iteration) {
        const __m128d vxi = _mm_set1_pd(xi), veta = _mm_set1_pd(eta), vzeta = _mm_set1_pd(zeta);
        // c4 * xi, c7 * xi and c7 * xi * eta as the plain test groups them.
        const __m128d c4xi = _mm_mul_pd(axy[4], vxi), c5xi = _mm_mul_pd(axy[5], vxi);
        const __m128d c6eta = _mm_mul_pd(axy[6], veta), c7xi = _mm_mul_pd(axy[7], vxi);
        const __m128d c7xieta = _mm_mul_pd(c7xi, veta);
        __m128d fxy = _mm_add_pd(axy[0], _mm_mul_pd(axy[1], vxi));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(axy[2], veta));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(axy[3], vzeta));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(c4xi, veta));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(c5xi, vzeta));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(c6eta, vzeta));
        fxy = _mm_add_pd(fxy, _mm_mul_pd(c7xieta, vzeta));
        fxy = _mm_sub_pd(fxy, pxy);
        __m128d m0 = _mm_add_pd(axy[1], _mm_mul_pd(axy[4], veta));
        m0 = _mm_add_pd(m0, _mm_mul_pd(axy[5], vzeta));
        m0 = _mm_add_pd(m0, _mm_mul_pd(_mm_mul_pd(axy[7], veta), vzeta));
        __m128d m1 = _mm_add_pd(axy[2], c4xi);
        m1 = _mm_add_pd(m1, _mm_mul_pd(axy[6], vzeta));
        m1 = _mm_add_pd(m1, _mm_mul_pd(c7xi, vzeta));
        __m128d m2 = _mm_add_pd(axy[3], c5xi);
        m2 = _mm_add_pd(m2, c6eta);
        m2 = _mm_add_pd(m2, c7xieta);

        double f[3], m[3][3];
        TrilinearRow(az, xi, eta, zeta, z, f[2], m[2][0], m[2][1], m[2][2]);
        StorePairedRows(fxy, m0, m1, m2, f, m);
        bool done = false;
        if (!ApplyNewtonStep(f, m, xi, eta, zeta, done))
            return false;
        if (done)
            break;
    }
    return CellCoordinatesWithin(xi, eta, zeta, ti, tj, tk);
}
#endif

} // namespace

bool CZoneCellSearch::IsPointInCell(double x, double y, double z, const qint64 corners[8], const SZoneSearchData &data,
                                    double ti, double tj, double tk)
{
    if (!data.x || !data.y || !data.z)
        return false;
#ifdef __SSE2__
    return IsPointInCellPaired(x, y, z, corners, data, ti, tj, tk);
#else
    const double *coordinates[3] = {data.x, data.y, data.z};
    // Corner c sits at (i, j, k) offsets (c & 1, c >> 1 & 1, c >> 2 & 1).
    double a[3][8] = {};
    for (int axis = 0; axis < 3; ++axis) {
        for (int c = 0; c < 8; ++c) {
            const double v = coordinates[axis][corners[c]];
            const double sx = (c & 1) ? 1.0 : -1.0;
            const double sy = (c & 2) ? 1.0 : -1.0;
            const double sz = (c & 4) ? 1.0 : -1.0;
            a[axis][0] += v;
            a[axis][1] += sx * v;
            a[axis][2] += sy * v;
            a[axis][3] += sz * v;
            a[axis][4] += sx * sy * v;
            a[axis][5] += sx * sz * v;
            a[axis][6] += sy * sz * v;
            a[axis][7] += sx * sy * sz * v;
        }
        for (double &coefficient : a[axis])
            coefficient *= 0.125;
    }
    const double p[3] = {x, y, z};
    double xi = 0.0, eta = 0.0, zeta = 0.0;
    for (int iteration = 0; iteration < kNewtonIterations; ++iteration) {
        double f[3], m[3][3];
        for (int axis = 0; axis < 3; ++axis)
            TrilinearRow(a[axis], xi, eta, zeta, p[axis], f[axis], m[axis][0], m[axis][1], m[axis][2]);
        bool done = false;
        if (!ApplyNewtonStep(f, m, xi, eta, zeta, done))
            return false;
        if (done)
            break;
    }
    return CellCoordinatesWithin(xi, eta, zeta, ti, tj, tk);
#endif
}

bool CZoneCellSearch::IsPointInQuad(double u, double v, const qint64 corners[4], const double *us, const double *vs)
{
    const double au = us[corners[0]], av = vs[corners[0]];
    return IsPointInTriangle(u, v, au, av, us[corners[1]], vs[corners[1]], us[corners[2]], vs[corners[2]])
           || IsPointInTriangle(u, v, au, av, us[corners[2]], vs[corners[2]], us[corners[3]], vs[corners[3]]);
}

bool CZoneCellSearch::IsPointInTriangle(double u, double v, double au, double av, double bu, double bv, double cu,
                                        double cv)
{
    const double d = (av - cv) * (cu - bu) + (au - cu) * (bv - cv);
    const double s = (cu - bu) * (v - cv) + (bv - cv) * (u - cu);
    const double t = (cv - av) * (u - cu) + (au - cu) * (v - cv);
    if (d < 0.0)
        return s <= 0.0 && t <= 0.0 && s + t >= d;
    return s >= 0.0 && t >= 0.0 && s + t <= d;
}

namespace {
// Read by the trace jobs without a lock.
std::atomic<ZoneSearchFunction> g_moduleZoneSearches[16];
} // namespace

void RegisterModuleZoneSearch(qint64 moduleId, ZoneSearchFunction search)
{
    if (moduleId >= 0 && moduleId < 16)
        g_moduleZoneSearches[moduleId].store(search);
}

CItem *LocatePointNearHint(ISimulation *simulation, qint64 halfWidth, double x, double y, double z, CItem *hintZone,
                           qint64 &hintCell, double time, const IZoneGridSource *held)
{
    if (!simulation)
        return nullptr;
    const qint64 moduleId = simulation->GetModuleId();
    if (moduleId >= 0 && moduleId < 16) {
        if (ZoneSearchFunction search = g_moduleZoneSearches[moduleId].load())
            return search(simulation, halfWidth, x, y, z, hintZone, hintCell, time, held);
    }
    if (hintZone) {
        const CZoneSearchView view(hintZone, time, held);
        const IVector3D dims = hintZone->GetDimensions();
        // A hint outside the zone's cells names no cell of it.
        if (hintCell >= 0 && hintCell < kNoCell && dims.x > 0 && dims.y > 0 && dims.z > 0
            && hintCell < dims.x * dims.y * dims.z) {
            // Every step splits its hint: two divisions, in 32 bits when the
            // plane fits (a hint that names a cell always does), neither
            // waiting for the other: the hint over ni is j + nj * k.
            const qint64 plane = dims.x * dims.y;
            qint64 i, j, k;
            if (plane <= qint64(std::numeric_limits<quint32>::max())) {
                const quint32 cell32 = quint32(hintCell), plane32 = quint32(plane), ni32 = quint32(dims.x);
                const quint32 k32 = cell32 / plane32, row32 = cell32 / ni32;
                i = qint64(cell32 - row32 * ni32), j = qint64(row32 - k32 * quint32(dims.y)), k = qint64(k32);
            } else {
                k = hintCell / plane;
                const qint64 inPlane = hintCell - k * plane;
                j = inPlane / dims.x, i = inPlane - j * dims.x;
            }
            const auto cellRange = [](qint64 n, qint64 at, qint64 &lo, qint64 &hi) {
                lo = n > 1 ? at : 0;
                hi = n > 1 ? at + 1 : 0;
            };
            SZoneIndexBox cell;
            cellRange(dims.x, i, cell.i0, cell.i1);
            cellRange(dims.y, j, cell.j0, cell.j1);
            cellRange(dims.z, k, cell.k0, cell.k1);
            hintCell = view.Find(x, y, z, cell);
            if (hintCell < kNoCell)
                return hintZone;
            const auto windowRange = [halfWidth](qint64 n, qint64 at, qint64 &lo, qint64 &hi) {
                lo = n > 1 ? std::max<qint64>(at - halfWidth, 0) : 0;
                hi = n > 1 ? std::min<qint64>(at + halfWidth + 1, n - 1) : 0;
            };
            SZoneIndexBox window;
            windowRange(dims.x, i, window.i0, window.i1);
            windowRange(dims.y, j, window.j0, window.j1);
            windowRange(dims.z, k, window.k0, window.k1);
            hintCell = view.Find(x, y, z, window);
            if (hintCell < kNoCell)
                return hintZone;
        }
        hintCell = view.Find(x, y, z, WholeBox(dims));
        if (hintCell < kNoCell)
            return hintZone;
    }
    for (CItem *zone : simulation->GetItemsOfKind(0)) {
        if (zone == hintZone)
            continue;
        const CZoneSearchView view(zone, time, held);
        hintCell = view.Find(x, y, z, WholeBox(zone->GetDimensions()));
        if (hintCell < kNoCell)
            return zone;
    }
    return nullptr;
}
