// The vector display of a structured surface: an arrow glyph anchored at
// every lattice point, and the vectors the program shapes the arrows from.

#include "drawables/surfacedrawable.h"

#include "drawables/surfacestagesupport.h"
#include "drawables/vectorglyphs.h"

#include "core/parallelranges.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/workersolutions.h"

#include <vector>

using namespace SurfaceStages;

// Sizes all arrays first, fills them by lattice rows in parallel, then derives normals, bounds and
// pick points from the finished positions. With no grid or an empty lattice it clears the draw
// arrays and returns before any pick point is made.
void CSurface::BuildVectorGeometry()
{
    const STransform transform = BeginStage(SurfaceFamily_Vectors);
    const double tolerance = ItemTolerance();

    HeldList held;
    // Declared after held, so it is destroyed first and can still dispose of the list, on the
    // early return as well.
    SHeldGuard guard{held};
    IGrid *grid = getDisplayGrid(held);
    // The lattice of the value and threshold stages, so that the glyphs pair
    // with their values also on the cell grid.
    const SStageLattice lattice = StageLattice();
    const qint64 count = lattice.Count();
    if (!grid || count == 0) {
        ClearDrawArrays(m_positions, m_wireIndices, m_triangleIndices, &m_outlineIndices);
        return;
    }
    CWorkerSolutions solutions;
    IStructredSolution *holeSolution = GetHoleSolution(lattice, solutions);

    // Stride of the vertex arrays: the vertices of point g start at n * g. The normals and pick
    // points below read the anchor back from that first element.
    const qint64 n = VerticesPerPoint(5);
    const int patternLength = GetArrowLinePattern().size();
    m_positions.resize(int(n * count));
    m_normals.resize(int(n * count));
    m_surfaceCoords.resize(int(n * count));
    m_borderFlags.resize(int(n * count));
    m_borderFlags.fill(0.0f);
    m_wireIndices.resize(int(patternLength * count));
    QVector<char> holes(int(count), 0);
    const SVectorGlyphWriter writer = MakeVectorGlyphWriter(m_positions, m_surfaceCoords, m_wireIndices);

    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    const CLatticePointReader points(*this, grid, tolerance);
    // Taken once before the tasks start, since a non-const data() call on a shared QVector may
    // detach it.
    char *holeFlags = holes.data();
    // One slot per task, rounded up: U = 40 gives 3 slots, and ranges beginning at 0, 16 and 32
    // use slots 0, 1 and 2, so no two tasks share a box.
    std::vector<SChunkBounds> bounds(size_t((U + kRowsPerTask - 1) / kRowsPerTask));
    ForEachRangeReading(solutions, U, kRowsPerTask, [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        IStructredSolution *workerHoles = reader.Own(holeSolution);
        SChunkBounds &box = bounds[size_t(begin / kRowsPerTask)];
        DVector3D anchor;
        for (qint64 u = begin + 1; u <= end; ++u) {
            for (qint64 v = 1; v <= V; ++v) {
                const qint64 g = (u - 1) * V + (v - 1);
                points.Get(u, v, anchor);
                // Without a hole solution no point counts as a hole.
                const bool hole = workerHoles && IsHole(GetValue(u, v, workerHoles));
                holeFlags[g] = hole ? 1 : 0;
                // A hole stays out of the bounds, yet its glyph is still written so that later
                // points keep their offsets.
                if (!hole)
                    box.Extend(anchor);
                WriteVectorGlyph(writer, g, anchor, double(u - 1), double(v - 1));
            }
        }
    });
    SChunkBounds whole;
    for (const SChunkBounds &box : bounds)
        whole.Merge(box);

    // A single row or column has no cell to take a normal from, so it gets a constant one along z.
    if (U >= 2 && V >= 2)
        FillLatticeNormals(m_positions.constData(), n, U, V, m_normals.data());
    else
        m_normals.fill(DVector3D(0.0, 0.0, 1.0));

    SettleBounds(whole, transform);
    // One pick point per anchor, as the vertex stream files GL_POINTS.
    const qint64 owner = GetId();
    const DVector3D *anchors = m_positions.constData();
    GetPickTree()->MakeInOrder(count, count, kPickItemsPerTask, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
        for (qint64 g = begin; g < end; ++g) {
            // Inverts the g of the fill loop: with V = 5, g = 7 gives u = 2, v = 3.
            const IVector3D uv(g / V + 1, g % V + 1, 0);
            out[g] = make.New<CGLPoint>(owner, holeFlags[g] != 0, Placed(anchors[n * g], transform), uv, kNoPickValue);
        }
    });
}

void CSurface::BuildVectors(qint64 verticesPerPoint)
{
    const qint64 n = VerticesPerPoint(verticesPerPoint);
    const SStageLattice lattice = StageLattice();
    if (lattice.Count() == 0)
        return;
    // Sized before the fetch, so the array matches the lattice even when no solution arrives.
    m_vectors.resize(int(n * lattice.Count()));

    CWorkerSolutions solutions;
    IStructredSolution *solution = FetchSolution(GetVectorVariable(), kWholeBlockFirst, kWholeBlockLast, solutions);
    // Without a solution the vectors keep what they held.
    if (!solution)
        return;
    const bool outlines = IsDrawOutlines();
    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    DVector3D *vectors = m_vectors.data();
    ForEachRangeReading(solutions, U, kRowsPerTask, [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        IStructredSolution *workerVectors = reader.Own(solution);
        for (qint64 u = begin + 1; u <= end; ++u) {
            DVector3D *w = vectors + n * (u - 1) * V;
            for (qint64 v = 1; v <= V; ++v, w += n) {
                // With outlines on, only border points are written and interior elements keep
                // their values. The loop header still advances w past them.
                if (outlines && !(u == 1 || u == U || v == 1 || v == V))
                    continue;
                const DVector3D vector = GetVector(u, v, workerVectors);
                // Every vertex of a point carries the same vector.
                for (qint64 k = 0; k < n; ++k)
                    w[k] = vector;
            }
        }
    });
}
