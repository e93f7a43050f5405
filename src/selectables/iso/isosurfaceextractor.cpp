#include "selectables/iso/isosurfaceextractor.h"

#include "grid/igrid.h"
#include "grid/unstructuredgrid.h"
#include "selectables/iso/isocasetable.h"
#include "solution/solution.h"
#include "solution/solutionranges.h"

#include <QtConcurrent>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// Fixed pieces of work, so that the pieces (and the joined result) are the
// same whatever the number of threads.
constexpr int VALUE_BLOCKS_PER_PIECE = 16;
constexpr qint64 CELLS_PER_PIECE = 16384;
constexpr qint64 NODES_PER_PIECE = 65536;

// A structured cut reads the value blocks built once per solution.
const IVector3D VALUE_BLOCK_SIZE(5, 5, 5);

// Unstructured cells of more nodes than a hexahedron are not cut.
constexpr qint32 MAX_CUT_CELL_NODES = 8;
constexpr int MAX_CELL_EDGES = 12;

struct SEdgeTable
{
    int edgeCount;
    int nodeCount;
    int pairs[MAX_CELL_EDGES][2];
};

// Edges of the volume cell types in the order they are tried; the order
// decides the order of a cell's polygon points before they are sorted.
const SEdgeTable *EdgeTableOf(qint64 cellType)
{
    static const SEdgeTable tetrahedron{6, 4, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};
    static const SEdgeTable pyramid{8, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}};
    static const SEdgeTable prism{9, 6, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 3}}};
    static const SEdgeTable hexahedron{
        12, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}};
    switch (cellType) {
    case CELL_TETRAHEDRON:
        return &tetrahedron;
    case CELL_PYRAMID:
        return &pyramid;
    case CELL_PRISM:
        return &prism;
    case CELL_HEXAHEDRON:
        return &hexahedron;
    default:
        return nullptr;
    }
}

struct SStructuredCut
{
    IGrid *grid;
    IStructredSolution *solution;
    double isoValue;
    bool cellCentred;
    double tolerance;
    IVector3D dims;   // of the solution's value array
    IVector3D origin; // the solution's first index
};

// The node of corner c of the cell between layers k - 1 and k.
inline IVector3D CornerNode(qint64 i, qint64 j, qint64 k, int c)
{
    return IVector3D(i + (c & 1), j + ((c >> 1) & 1), k - 1 + ((c >> 2) & 1));
}

// Cuts the cells of one value block, i outermost and k innermost; along k
// each layer's four nodes are read once and serve two cells.
void CutValueBlock(const SStructuredCut &cut, const IVector3D &first, const IVector3D &last, SIsoSurfaceOutput &out)
{
    if (!(first.x < last.x && first.y < last.y && first.z < last.z))
        return;
    const SIsoCaseTable &table = GetIsoCaseTable();
    const double iso = cut.isoValue;
    const qint64 layerStride = cut.dims.x * cut.dims.y;
    DVector3D position[8];
    double value[8];
    for (qint64 i = first.x; i < last.x; ++i) {
        for (qint64 j = first.y; j < last.y; ++j) {
            for (qint64 k = first.z; k <= last.z; ++k) {
                for (int c = 0; c < 4; ++c) {
                    position[c] = position[c + 4];
                    value[c] = value[c + 4];
                }
                for (int c = 0; c < 4; ++c) {
                    const qint64 ni = i + (c & 1);
                    const qint64 nj = j + (c >> 1);
                    if (cut.cellCentred)
                        cut.grid->GetCellCentre(ni, nj, k, position[c + 4], cut.tolerance);
                    else
                        cut.grid->GetPoint(ni, nj, k, position[c + 4]);
                    const qint64 linear =
                        (ni - cut.origin.x) + (nj - cut.origin.y) * cut.dims.x + (k - cut.origin.z) * layerStride;
                    value[c + 4] = cut.solution->GetValue(linear);
                }
                if (k == first.z)
                    continue;
                int caseIndex = 0;
                // A NaN corner compares false and stays unset.
                for (int c = 0; c < 8; ++c)
                    if (iso > value[c])
                        caseIndex |= 1 << c;
                const qint64 count = table.entryCounts[caseIndex];
                const qint64 *entry = table.entryData[caseIndex];
                for (qint64 m = 0; m + 1 < count; m += 2) {
                    const int a = int(entry[m]);
                    const int b = int(entry[m + 1]);
                    const double t = (iso - value[a]) / (value[b] - value[a]);
                    out.Append(position[a] * (1.0 - t) + position[b] * t, CornerNode(i, j, k, a),
                               CornerNode(i, j, k, b), 1.0 - t);
                }
            }
        }
    }
}

struct SUnstructuredCut
{
    IGrid *grid;
    ISolution *solution;
    const SCellRecord *records;
    const double *nodeValues;
    qint64 nodeValueCount;
    double isoValue;
};

struct SPolygonPoint
{
    DVector3D position;
    qint64 from;
    qint64 to;
    double weight;
    double angle;
};

// Cuts one cell into a polygon on its crossed edges, ordered by angle about
// the polygon's mean, and appends the polygon's fan.
void CutCell(const SUnstructuredCut &cut, const SCellRecord &record, SIsoSurfaceOutput &out)
{
    // Read through the cell's record: no node array is made per cell.
    if (!record.nodes || record.nodeCount <= 0 || record.nodeCount > MAX_CUT_CELL_NODES)
        return;
    const double iso = cut.isoValue;
    qint64 node[MAX_CUT_CELL_NODES];
    double value[MAX_CUT_CELL_NODES];
    bool above = false;
    bool below = false;
    for (qint32 n = 0; n < record.nodeCount; ++n) {
        node[n] = record.nodes[n] + record.nodeOffset;
        value[n] = node[n] >= 0 && node[n] < cut.nodeValueCount ? cut.nodeValues[node[n]]
                                                                 : cut.solution->GetValue(node[n]);
        above |= value[n] >= iso;
        below |= value[n] < iso;
    }
    if (!above || !below)
        return;
    const SEdgeTable *edges = EdgeTableOf(CellTypeOfCgnsCode(record.elementType));
    // A record shorter than its type has no usable edges.
    if (!edges || record.nodeCount < edges->nodeCount)
        return;

    SPolygonPoint points[MAX_CELL_EDGES];
    int n = 0;
    for (int e = 0; e < edges->edgeCount; ++e) {
        const int a = edges->pairs[e][0];
        const int b = edges->pairs[e][1];
        if ((iso > value[a]) == (iso > value[b]))
            continue;
        const double t = (iso - value[a]) / (value[b] - value[a]);
        DVector3D pa;
        DVector3D pb;
        cut.grid->GetPoint(node[a], pa);
        cut.grid->GetPoint(node[b], pb);
        points[n++] = {pa + (pb - pa) * t, node[a], node[b], 1.0 - t, 0.0};
    }
    if (n < 3)
        return;

    DVector3D centre;
    for (int p = 0; p < n; ++p)
        centre += points[p].position;
    centre = centre * (1.0 / n);
    DVector3D normal;
    for (int p = 0; p < n; ++p)
        normal += CrossProduct(points[p].position - centre, points[(p + 1) % n].position - centre);
    DVector3D u = points[0].position - centre;
    if (u.Length() < 1e-30)
        return;
    u.Normalize();
    const DVector3D w = CrossProduct(normal.Normalized(), u);
    for (int p = 0; p < n; ++p) {
        const DVector3D d = points[p].position - centre;
        points[p].angle = std::atan2(DotProduct(d, w), DotProduct(d, u));
    }
    // The exchange sort keeps the order of equal angles as the extraction always had it.
    for (int p = 0; p < n; ++p)
        for (int q = p + 1; q < n; ++q)
            if (points[p].angle > points[q].angle)
                std::swap(points[p], points[q]);

    for (int m = 1; m + 1 < n; ++m) {
        for (const SPolygonPoint *s : {&points[0], &points[m], &points[m + 1]})
            out.Append(s->position, IVector3D(s->from, 0, 0), IVector3D(s->to, 0, 0), s->weight);
    }
}

// Runs work(0 .. count - 1) on Qt's global pool, the calling thread taking
// part, and returns when every piece is done; in order on the calling thread
// unless parallel.
template <typename Work>
void ForEachPiece(int count, const Work &work, bool parallel = true)
{
    if (!parallel) {
        for (int piece = 0; piece < count; ++piece)
            work(piece);
        return;
    }
    std::vector<int> pieces(static_cast<size_t>(qMax(count, 0)));
    std::iota(pieces.begin(), pieces.end(), 0);
    QtConcurrent::blockingMap(pieces, [&work](int piece) { work(piece); });
}

template <typename T>
void CopyInto(const QVector<T> &from, T *to)
{
    if (!from.isEmpty())
        std::memcpy(static_cast<void *>(to), from.constData(), size_t(from.size()) * sizeof(T));
}

} // namespace

void SIsoSurfaceOutput::Clear()
{
    positions.resize(0);
    fromNodes.resize(0);
    toNodes.resize(0);
    weights.resize(0);
}

void SIsoSurfaceOutput::Append(const DVector3D &position, const IVector3D &from, const IVector3D &to, double weight)
{
    positions.append(position);
    fromNodes.append(from);
    toNodes.append(to);
    weights.append(weight);
}

void CIsoSurfaceExtractor::Extract(const SIsoSubjectInput &input, SIsoSurfaceOutput &out)
{
    if (!input.grid || !input.solution) {
        out.Clear();
        return;
    }
    if (input.itemGridType == 2) {
        auto *grid = dynamic_cast<CUnstructuredGrid *>(input.grid);
        if (!grid)
            grid = dynamic_cast<CUnstructuredGrid *>(input.grid->GetBaseGrid());
        if (!grid) {
            out.Clear();
            return;
        }
        ExtractUnstructured(*grid, *input.solution, input.isoValue, out);
        return;
    }
    auto *solution = dynamic_cast<IStructredSolution *>(input.solution);
    if (!solution) {
        out.Clear();
        return;
    }
    ExtractStructured(*input.grid, *solution, input.isoValue, input.cellCentred, input.cellPointTolerance, out);
}

void CIsoSurfaceExtractor::ExtractStructured(IGrid &grid, IStructredSolution &solution, double isoValue,
                                             bool cellCentred, double tolerance, SIsoSurfaceOutput &out)
{
    solution.BuildSubBlocks(VALUE_BLOCK_SIZE);
    const QVector<qint64> blocks = solution.FindSubBlocks(isoValue);
    const QVector<IVector3D> *firsts = solution.GetSubBlockFirstData();
    const QVector<IVector3D> *lasts = solution.GetSubBlockLastData();
    if (blocks.isEmpty() || !firsts || !lasts) {
        out.Clear();
        return;
    }
    const IVector3D gridFirst = grid.GetFirstIndex();
    IVector3D gridLast = grid.GetLastIndex();
    // Cell-centred values sit one short of the last node in each direction.
    if (cellCentred)
        gridLast = gridLast - IVector3D(1, 1, 1);
    if (!(gridFirst.x < gridLast.x && gridFirst.y < gridLast.y)) {
        out.Clear();
        return;
    }

    const SStructuredCut cut{&grid,       &solution, isoValue, cellCentred, tolerance, solution.GetDimensions(),
                             solution.GetStartIndex()};
    const int pieceCount = (blocks.size() + VALUE_BLOCKS_PER_PIECE - 1) / VALUE_BLOCKS_PER_PIECE;
    PreparePieces(pieceCount);
    ForEachPiece(
        pieceCount,
        [&](int piece) {
            const int end = qMin(blocks.size(), (piece + 1) * VALUE_BLOCKS_PER_PIECE);
            for (int b = piece * VALUE_BLOCKS_PER_PIECE; b < end; ++b) {
                const qint64 block = blocks[b];
                if (block < 0 || block >= firsts->size() || block >= lasts->size())
                    continue;
                CutValueBlock(cut, (*firsts)[int(block)], (*lasts)[int(block)], m_pieces[size_t(piece)]);
            }
        },
        ReadsFromSeveralThreads(&solution));
    JoinPieces(pieceCount, out);
}

void CIsoSurfaceExtractor::ExtractUnstructured(CUnstructuredGrid &grid, ISolution &solution, double isoValue,
                                               SIsoSurfaceOutput &out)
{
    // The point count first: asking it loads a grid whose data is not in memory.
    const qint64 nodeCount = qMax<qint64>(0, grid.GetPointCount());
    const qint64 cellCount = qMin(grid.GetCellCount(), grid.GetAllocatedCellCount());
    const SCellRecord *records = grid.GetCellRecords();
    if (!records || cellCount <= 0) {
        out.Clear();
        return;
    }

    // Every node's value is read once before the cells are cut.
    if (qint64(m_nodeValues.size()) < nodeCount)
        m_nodeValues.resize(size_t(nodeCount));
    double *values = m_nodeValues.data();
    // A derived solution is read on this thread only: its reads share one scratch.
    const bool parallel = ReadsFromSeveralThreads(&solution);
    const int nodePieces = int(qMin<qint64>((nodeCount + NODES_PER_PIECE - 1) / NODES_PER_PIECE,
                                            std::numeric_limits<int>::max()));
    ForEachPiece(
        nodePieces,
        [&](int piece) {
            const qint64 end = qMin(nodeCount, (piece + 1) * NODES_PER_PIECE);
            for (qint64 n = qint64(piece) * NODES_PER_PIECE; n < end; ++n)
                values[n] = solution.GetValue(n);
        },
        parallel);

    const SUnstructuredCut cut{&grid, &solution, records, values, nodeCount, isoValue};
    const qint64 pieces64 = (cellCount + CELLS_PER_PIECE - 1) / CELLS_PER_PIECE;
    const int pieceCount = int(qMin<qint64>(pieces64, std::numeric_limits<int>::max()));
    const qint64 cellsPerPiece = (cellCount + pieceCount - 1) / pieceCount;
    PreparePieces(pieceCount);
    // Cells read the solution directly for nodes beyond the values read above.
    ForEachPiece(
        pieceCount,
        [&](int piece) {
            const qint64 end = qMin(cellCount, (piece + 1) * cellsPerPiece);
            for (qint64 cell = piece * cellsPerPiece; cell < end; ++cell)
                CutCell(cut, records[cell], m_pieces[size_t(piece)]);
        },
        parallel);
    JoinPieces(pieceCount, out);
}

void CIsoSurfaceExtractor::PreparePieces(int count)
{
    if (int(m_pieces.size()) < count)
        m_pieces.resize(size_t(count));
    for (int p = 0; p < count; ++p)
        m_pieces[size_t(p)].Clear();
}

void CIsoSurfaceExtractor::JoinPieces(int count, SIsoSurfaceOutput &out)
{
    std::vector<int> offsets(size_t(count) + 1, 0);
    for (int p = 0; p < count; ++p)
        offsets[size_t(p) + 1] = offsets[size_t(p)] + m_pieces[size_t(p)].VertexCount();
    const int total = offsets.back();
    // Resized straight from the last result: only growth beyond it is written twice.
    out.positions.resize(total);
    out.fromNodes.resize(total);
    out.toNodes.resize(total);
    out.weights.resize(total);
    DVector3D *positions = out.positions.data();
    IVector3D *fromNodes = out.fromNodes.data();
    IVector3D *toNodes = out.toNodes.data();
    double *weights = out.weights.data();
    ForEachPiece(count, [&](int p) {
        const SIsoSurfaceOutput &piece = m_pieces[size_t(p)];
        const int at = offsets[size_t(p)];
        CopyInto(piece.positions, positions + at);
        CopyInto(piece.fromNodes, fromNodes + at);
        CopyInto(piece.toNodes, toNodes + at);
        CopyInto(piece.weights, weights + at);
    });
}
