// The contour lines of a structured surface: levels spread evenly over the
// colormap's range, and segments found by marching over the lattice's quads.

#include "drawables/surfacedrawable.h"

#include "drawables/surfacestagesupport.h"

#include "core/parallelranges.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "solution/workersolutions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace SurfaceStages;

namespace
{
// The levels, with what finds the few a quad's value range can hold
// without trying them all.
class CContourLevels
{
public:
    // The range may run downwards, with maximum below minimum, so the lowest and highest level are
    // taken from both ends of the list rather than assumed to be first and last.
    CContourLevels(qint64 count, double minimum, double maximum)
        : m_levels(ContourLevels(count, minimum, maximum)), m_minimum(minimum), m_span(maximum - minimum),
          m_count(count)
    {
        if (!m_levels.isEmpty()) {
            m_lowest = std::min(m_levels.first(), m_levels.last());
            m_highest = std::max(m_levels.first(), m_levels.last());
        }
        // Window divides by the span, so a zero or non-finite range rules out its shortcut and all
        // levels are offered instead.
        m_evenlySpaced = std::isfinite(m_span) && std::isfinite(minimum) && m_span != 0.0;
    }

    const QVector<double> &Levels() const { return m_levels; }

    // Whether a quad with values in [low, high] meets any level.
    bool Overlaps(double low, double high) const
    {
        // Both ends are inclusive: a quad that merely touches the lowest or highest level still
        // counts.
        return !m_levels.isEmpty() && m_lowest <= high && low <= m_highest;
    }

    // Level numbers first .. last hold every level within [low, high]; the
    // caller still tests each one.
    void Window(double low, double high, qint64 &first, qint64 &last) const
    {
        // The full list is the answer whenever one of the early returns below is taken.
        first = 0;
        last = m_levels.size() - 1;
        if (!m_evenlySpaced)
            return;
        // Inverts the formula in ContourLevels, turning a value into a fractional level number.
        // With count 10 over 0 .. 100, a quad spanning 23 .. 41 gives 2.3 and 4.1, rounded
        // outwards to 2 and 5 and widened to levels 1 .. 6. The caller's own test then keeps
        // levels 3 and 4, that is 30 and 40.
        const double a = (low - m_minimum) / m_span * double(m_count);
        const double b = (high - m_minimum) / m_span * double(m_count);
        if (!std::isfinite(a) || !std::isfinite(b))
            return;
        // Clamped before the conversion; one level of slack each side for
        // the rounding of the levels themselves.
        const double bound = double(m_count) + 1.0;
        // With a downward range a is the larger of the two, so the ends are sorted here. The clamp
        // to -1 .. count + 1 keeps the conversion to qint64 from overflowing when a value lies far
        // outside the range.
        const double from = std::max(-1.0, std::min(bound, std::floor(std::min(a, b))));
        const double to = std::max(-1.0, std::min(bound, std::ceil(std::max(a, b))));
        first = std::max<qint64>(0, qint64(from) - 1);
        last = std::min<qint64>(m_levels.size() - 1, qint64(to) + 1);
    }

private:
    QVector<double> m_levels;
    double m_minimum;
    double m_span;
    qint64 m_count;
    double m_lowest = 0.0;
    double m_highest = 0.0;
    bool m_evenlySpaced = false;
};

// What one lattice row gives the march: position, value, and whether the
// point may be a corner (inside the grid and not a hole).
struct SLatticeRow
{
    // Entry i belongs to lattice column i + 1, since the lattice counts from 1.
    explicit SLatticeRow(qint64 count) : points(size_t(count)), values(size_t(count)), usable(size_t(count)) {}
    std::vector<DVector3D> points;
    std::vector<double> values;
    std::vector<char> usable;
};

// The segments of a run of row pairs, in march order.
struct SContourChunk
{
    // Points and values hold two entries per segment, levels only one; the merge in BuildContours
    // relies on this ratio.
    QVector<DVector3D> points;
    QVector<float> values;
    QVector<qint32> levels; // one per segment
    SChunkBounds bounds;
};

// Row pairs per task of the march.
constexpr qint64 kRowPairsPerTask = 16;
} // namespace

// Returns count + 1 levels with both ends of the range included: count 4 over 0 .. 1 gives 0,
// 0.25, 0.5, 0.75 and 1. A count below 1 gives none, and a range of no width gives the same level
// count + 1 times.
QVector<double> ContourLevels(qint64 count, double minimum, double maximum)
{
    QVector<double> levels;
    if (count < 1)
        return levels;
    levels.reserve(int(count + 1));
    for (qint64 i = 1; i <= count + 1; ++i)
        levels.append(double(i - 1) / double(count) * (maximum - minimum) + minimum);
    return levels;
}

// Cuts one quad at one level and returns the number of segments, each taking two consecutive
// entries of out. The corners must follow each other round the quad, because edges are taken
// between neighbouring indices. Values must not be NaN.
int MarchContourQuad(const DVector3D corners[4], const double values[4], double level, DVector3D out[8])
{
    int sign[4];
    // A corner exactly at the level gives a difference of +0 and so counts with those below it; no
    // corner is left undecided. If two quads share an edge lying at the level, with one rising
    // from it and the other falling away, only the rising one draws it.
    for (int k = 0; k < 4; ++k)
        sign[k] = std::copysign(1.0, level - values[k]) > 0.0 ? 1 : -1;
    // The crossing on the edge from corner x to corner y.
    const auto crossing = [&](int x, int y) {
        // Used only on edges whose ends differ in sign, so their values differ and the divisor is
        // not zero. Values 2 and 6 with level 3 give t = 0.25.
        const double t = (level - values[x]) / (values[y] - values[x]);
        return corners[x] * (1.0 - t) + corners[y] * t;
    };
    // Trying each corner as the start lets three sign patterns cover all rotations of the quad.
    for (int a = 0; a < 4; ++a) {
        const int p = (a + 1) % 4;
        const int q = (a + 2) % 4;
        const int w = (a + 3) % 4;
        // Two neighbours lie on each side, so the line crosses the quad between opposite edges:
        // values 0, 0, 1, 1 at level 0.5 are cut on edges 1-2 and 0-3.
        if (sign[a] == sign[p] && sign[p] != sign[q] && sign[q] == sign[w]) {
            out[0] = crossing(q, p);
            out[1] = crossing(a, w);
            return 1;
        }
        // One corner differs from the other three, and the line cuts it off across its two edges.
        if (sign[a] != sign[p] && sign[p] == sign[q] && sign[q] == sign[w]) {
            out[0] = crossing(a, p);
            out[1] = crossing(a, w);
            return 1;
        }
        // The signs alternate, as for values 0, 1, 0, 1 at level 0.5, and all four edges are
        // crossed. The crossings are joined into a closed ring of four segments, which is why out
        // needs room for eight points.
        if (sign[a] != sign[p] && sign[p] != sign[q] && sign[q] != sign[w]) {
            const DVector3D ap = crossing(a, p);
            const DVector3D qp = crossing(q, p);
            const DVector3D qw = crossing(q, w);
            const DVector3D aw = crossing(a, w);
            out[0] = ap, out[1] = qp;
            out[2] = qp, out[3] = qw;
            out[4] = qw, out[5] = aw;
            out[6] = aw, out[7] = ap;
            return 4;
        }
    }
    // All four corners are on one side. This includes a level equal to the quad's largest value.
    return 0;
}

// Holes are looked up at the same location as the colouring variable, so both are read on the same
// lattice; without a colouring variable the vertex location is used. A null result means that no
// point is treated as a hole.
IStructredSolution *CSurface::GetContourHoleSolution(const SStageLattice &lattice, CWorkerSolutions &solutions)
{
    CVariableManager *variables = CVariableManager::Instance();
    const qint64 coloring = GetColoringVariable();
    const IVariable *variable = coloring == -1 ? nullptr : variables->GetVariable(coloring);
    const int location = variable ? variable->GetLocation() : int(VariableLocation_Vertex);
    const IVariable *hole = variables->FindVariableByLocation(GetSimulationId(), location);
    if (!hole || hole->GetId() == -1)
        return nullptr;
    return FetchSolution(hole->GetId(), GetIJK(1, 1), GetIJK(lattice.u, lattice.v), solutions);
}

// Marches over the quads in parallel, with each task collecting segments in its own chunk. The
// chunks are then joined in order into the vertex arrays, and the pick tree is filled from those.
// The result therefore does not depend on which task finishes first.
void CSurface::BuildContours()
{
    const STransform transform = BeginStage(SurfaceFamily_Contours);

    HeldList held;
    SHeldGuard guard{held};
    IGrid *grid = getDisplayGrid(held);
    // The lattice of the value stage, also on the cell grid.
    const SStageLattice lattice = StageLattice();
    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    std::vector<SContourChunk> chunks;
    // A lattice with fewer than two rows or columns has no quads. The chunks stay empty, and the
    // steps below then empty the arrays.
    if (U >= 2 && V >= 2) {
        CWorkerSolutions solutions;
        IStructredSolution *valueSolution = FetchSolution(GetColoringVariable(), GetIJK(1, 1), GetIJK(U, V), solutions);
        IStructredSolution *holeSolution = GetContourHoleSolution(lattice, solutions);
        // The range the colours are drawn over; a range bound to the local
        // values is the user's choice and stays.
        const QPair<double, double> range = GetEffectiveColormapRange();
        const CContourLevels levels(GetContourCount(), range.first, range.second);

        // Reads one whole row through the worker's own solutions, taken from its reader. A point
        // is usable only if it was found in the grid and is not a hole.
        const auto fetchRow = [&](qint64 u, SLatticeRow &row, CWorkerSolutions::CReader &reader) {
            IStructredSolution *workerValues = reader.Own(valueSolution);
            IStructredSolution *workerHoles = reader.Own(holeSolution);
            bool ok = false;
            for (qint64 v = 1; v <= V; ++v) {
                const size_t i = size_t(v - 1);
                GetPointInto(row.points[i], u, v, ok, grid, 0.0);
                row.values[i] = GetValue(u, v, workerValues);
                const bool hole = workerHoles && IsHole(GetValue(u, v, workerHoles));
                row.usable[i] = ok && !hole ? 1 : 0;
            }
        };
        // Rounds up so that a partial run gets a chunk too: 34 rows make 33 pairs and (33 + 15) /
        // 16 = 3 chunks.
        if (!levels.Levels().isEmpty())
            chunks.resize(size_t((U - 1 + kRowPairsPerTask - 1) / kRowPairsPerTask));
        const qint64 rowPairs = levels.Levels().isEmpty() ? 0 : U - 1;
        ForEachRangeReading(solutions, rowPairs, kRowPairsPerTask, [&](qint64 begin, qint64 end,
                                                                        CWorkerSolutions::CReader &reader) {
            // Ranges begin at multiples of kRowPairsPerTask, so each has a chunk to itself and can
            // append without a lock.
            SContourChunk &chunk = chunks[size_t(begin / kRowPairsPerTask)];
            SLatticeRow lower(V);
            SLatticeRow upper(V);
            fetchRow(begin + 1, lower, reader);
            DVector3D segments[8];
            // Pair r joins rows r and r + 1. The range 16 .. 32 covers rows 17 to 33, and the next
            // range reads row 33 again as its first lower row.
            for (qint64 r = begin + 1; r <= end; ++r) {
                fetchRow(r + 1, upper, reader);
                for (qint64 c = 2; c <= V; ++c) {
                    const size_t before = size_t(c - 2);
                    const size_t at = size_t(c - 1);
                    // One unusable corner drops the whole quad; no partial cell is contoured.
                    if (!(lower.usable[before] && upper.usable[before] && upper.usable[at] && lower.usable[at]))
                        continue;
                    // The order goes round the quad, as MarchContourQuad needs, and X below must
                    // list its corners in the same order as f.
                    const double f[4] = {lower.values[before], upper.values[before], upper.values[at],
                                         lower.values[at]};
                    // No level crosses a missing value.
                    if (std::isnan(f[0]) || std::isnan(f[1]) || std::isnan(f[2]) || std::isnan(f[3]))
                        continue;
                    const double fmin = std::min(std::min(f[0], f[1]), std::min(f[2], f[3]));
                    const double fmax = std::max(std::max(f[0], f[1]), std::max(f[2], f[3]));
                    if (!levels.Overlaps(fmin, fmax))
                        continue;
                    const DVector3D X[4] = {lower.points[before], upper.points[before], upper.points[at],
                                            lower.points[at]};
                    qint64 first = 0;
                    qint64 last = 0;
                    levels.Window(fmin, fmax, first, last);
                    for (qint64 l = first; l <= last; ++l) {
                        const double L = levels.Levels()[int(l)];
                        // Window gives a few levels too many, so each is checked against the
                        // quad's actual range.
                        if (!(fmin <= L && L <= fmax))
                            continue;
                        const int made = MarchContourQuad(X, f, L, segments);
                        for (int s = 0; s < 2 * made; ++s) {
                            chunk.points.append(segments[s]);
                            chunk.values.append(float(L));
                            chunk.bounds.Extend(segments[s]);
                        }
                        for (int s = 0; s < made; ++s)
                            chunk.levels.append(qint32(l));
                    }
                }
                // The upper row becomes the next lower one without being read again, and the old
                // lower row's storage is overwritten by the next fetch.
                std::swap(lower, upper);
            }
        });
    }

    // The chunks in march order, each copied into its own slice.
    std::vector<int> offsets(chunks.size() + 1, 0);
    // Running totals give each chunk its start: chunks of 4, 0 and 6 points begin at 0, 4 and 4,
    // and the total is 10.
    for (size_t c = 0; c < chunks.size(); ++c)
        offsets[c + 1] = offsets[c] + chunks[c].points.size();
    const int endPoints = offsets.back();
    m_positions.resize(endPoints);
    m_values.resize(endPoints);
    QVector<qint32> segmentLevels(endPoints / 2);
    DVector3D *positionsOut = m_positions.data();
    float *valuesOut = m_values.data();
    qint32 *levelsOut = segmentLevels.data();
    // The slices do not overlap, so the chunks can be copied in parallel.
    ForEachRange(qint64(chunks.size()), 1, [&](qint64 begin, qint64 end) {
        for (qint64 c = begin; c < end; ++c) {
            const SContourChunk &chunk = chunks[size_t(c)];
            const int at = offsets[size_t(c)];
            std::copy(chunk.points.cbegin(), chunk.points.cend(), positionsOut + at);
            std::copy(chunk.values.cbegin(), chunk.values.cend(), valuesOut + at);
            // There is one level for two end points, so the slice starts at half the offset, which
            // is always even.
            std::copy(chunk.levels.cbegin(), chunk.levels.cend(), levelsOut + at / 2);
        }
    });
    SChunkBounds whole;
    for (const SContourChunk &chunk : chunks)
        whole.Merge(chunk.bounds);
    // Flags and normals are the same for all end points but must match m_positions in length.
    m_borderFlags.resize(endPoints);
    m_borderFlags.fill(0.0f);
    m_normals.resize(endPoints);
    m_normals.fill(DVector3D(0.0, 0.0, 1.0));

    SettleBounds(whole, transform);
    // As the vertex stream files them: per segment its first end point,
    // the line, its second end point; the points carry the level.
    const qint64 owner = GetId();
    const qint64 segmentCount = endPoints / 2;
    const DVector3D *points = m_positions.constData();
    const float *values = m_values.constData();
    // Segment s owns slots 3s to 3s + 2, so tasks fill the output independently and the order
    // stays fixed.
    GetPickTree()->MakeInOrder(3 * segmentCount, segmentCount, kPickItemsPerTask, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
        for (qint64 s = begin; s < end; ++s) {
            // The level number travels in the first index of the tag, shared by the line and both
            // its end points.
            const IVector3D tag(levelsOut[s], 0, 0);
            // m_positions keeps the points as marched; only the pick items get placed coordinates.
            const DVector3D a = Placed(points[2 * s], transform);
            const DVector3D b = Placed(points[2 * s + 1], transform);
            out[3 * s] = make.New<CGLPoint>(owner, false, a, tag, double(values[2 * s]));
            out[3 * s + 1] = make.New<CGLLine>(owner, false, a, b, tag, tag);
            out[3 * s + 2] = make.New<CGLPoint>(owner, false, b, tag, double(values[2 * s + 1]));
        }
    });
}
