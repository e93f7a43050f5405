// The unstructured half of CStreamlineTracer: cell to cell through face
// neighbours and the cell index, velocity interpolated over the cell.
#include "selectables/streamline/streamlinetracer.h"

#include "core/datapack.h"
#include "grid/unstructuredpointgrid.h"
#include "selectables/streamline/cellspatialindex.h"
#include "solution/solution.h"

#include <algorithm>
#include <cmath>

namespace {

// Every Contains call here uses this value, so the current cell, neighbour and index tests accept
// a point by the same margin.
constexpr double kTolerance = 1e-6;
// A speed below this ends the trace, which also keeps the step length's division by the speed away
// from zero.
constexpr double kStoppedSpeed = 1e-30;

// Per cell type: the cell node each hexahedron corner takes.
constexpr int kCornerNodes[4][8] = {
    {0, 1, 2, 2, 3, 3, 3, 3}, // tetrahedron
    {0, 1, 2, 3, 4, 4, 4, 4}, // pyramid
    {0, 1, 2, 2, 3, 4, 5, 5}, // prism
    {0, 1, 2, 3, 4, 5, 6, 7}, // hexahedron
};
// How many nodes each row of kCornerNodes needs: its highest entry plus one.
constexpr int kNodeCounts[4] = {4, 5, 6, 8};

// One grid's cells and points as the cell builder reads them, looked up once
// per trace or query rather than once per cell.
struct SCellSource
{
    IGrid *grid = nullptr;
    const CUnstructuredGrid *cells = nullptr;
    qint64 points = 0;
    // The point arrays when the grid is itself the point grid; otherwise
    // points are read through the grid.
    const double *xyz[3] = {nullptr, nullptr, nullptr};

    explicit SCellSource(IGrid *source) : grid(source), cells(AsUnstructuredGrid(source))
    {
        if (!cells)
            return;
        points = grid->GetPointCount();
        if (dynamic_cast<CUnstructuredPointGrid *>(grid))
            for (int a = 0; a < 3; ++a)
                xyz[a] = grid->GetDoubleCoordinates(a);
        // Either all three arrays are used or none, so Build can decide by testing xyz[0] alone.
        if (!xyz[0] || !xyz[1] || !xyz[2])
            xyz[0] = xyz[1] = xyz[2] = nullptr;
    }

    // Fails for an unsupported type, too few nodes or a node outside the grid. By then nodeIds may
    // be partly overwritten, so it must not be used after false; hexahedron is set only on
    // success.
    bool Build(qint64 cell, SCellHexahedron &hexahedron, qint64 nodeIds[8]) const
    {
        if (!cells)
            return false;
        const qint64 type = cells->GetCellType(cell);
        if (type < CELL_TETRAHEDRON || type > CELL_HEXAHEDRON)
            return false;
        // The row in both tables, which relies on the four cell type values following one another
        // in the tables' order.
        const int shape = int(type - CELL_TETRAHEDRON);
        qint64 nodes[8];
        if (ReadCellNodes(*cells, cell, nodes, 8) < kNodeCounts[shape])
            return false;
        DVector3D corners[8];
        for (int c = 0; c < 8; ++c) {
            const qint64 node = nodes[kCornerNodes[shape][c]];
            nodeIds[c] = node;
            if (node < 0 || node >= points)
                return false;
            if (xyz[0])
                corners[c] = DVector3D(xyz[0][node], xyz[1][node], xyz[2][node]);
            else
                grid->GetPoint(node, corners[c]);
        }
        hexahedron.Set(corners);
        return true;
    }
};

} // namespace

// What one trace carries from sample to sample: the cell last found, with its corners and nodes,
// so that a next point in the same cell needs no search.
struct CStreamlineTracer::SUnstructuredState
{
    const SUnstructuredTraceContext *context = nullptr;
    SCellSource source;
    CUnstructuredGrid *cells = nullptr;
    qint64 cell = -1;
    SCellHexahedron hexahedron;
    qint64 nodeIds[8] = {};
    double weights[8] = {};
    DVector3D local;
    // The face-neighbour buffer the grid grows as needed.
    qint64 *neighbours = nullptr;
    qint64 capacity = 0;

    explicit SUnstructuredState(IGrid *grid) : source(grid), cells(AsUnstructuredGrid(grid)) {}
    // A copy would free the neighbour buffer twice.
    SUnstructuredState(const SUnstructuredState &) = delete;
    SUnstructuredState &operator=(const SUnstructuredState &) = delete;
    ~SUnstructuredState() { delete[] neighbours; }
};

bool CStreamlineTracer::BuildCellHexahedron(IGrid *grid, qint64 cell, SCellHexahedron &hexahedron, qint64 nodeIds[8])
{
    return SCellSource(grid).Build(cell, hexahedron, nodeIds);
}

// Candidates are built and tested directly in the caller's nodeIds and weights, so rejected ones
// overwrite both; they are meaningful only when the result is not -1.
qint64 CStreamlineTracer::FindIndexedCell(const SCellSpatialIndex &index, double tolerance, const DVector3D &point,
                                          double weights[8], qint64 nodeIds[8])
{
    const SCellSource source(index.grid);
    SCellHexahedron hexahedron;
    qint64 found = -1;
    index.VisitCandidateCells(point, [&](qint64 cell) {
        DVector3D local;
        if (!source.Build(cell, hexahedron, nodeIds)
            || !hexahedron.Contains(tolerance, point, local, weights))
            return false;
        found = cell;
        return true;
    });
    return found;
}

// Looks for point in the current cell, then in its face neighbours, then through the whole index,
// and moves the state to the cell found. When no cell holds the point it returns false and
// state.cell stays as it was.
bool CStreamlineTracer::SampleUnstructuredVelocity(SUnstructuredState &state, const DVector3D &point,
                                                   DVector3D &velocity) const
{
    // The point's own local coordinates: weights there, unclamped, keep a
    // point just outside the cell on the trilinear field rather than on the
    // cell's face.
    DVector3D exact;
    bool inside = state.cell >= 0
                  && state.hexahedron.Contains(kTolerance, point, state.local, state.weights, &exact);
    if (!inside) {
        qint64 found = -1;
        if (state.cell >= 0 && state.cells) {
            const qint64 count = state.cells->GetCellNeighbours(state.cell, &state.neighbours, &state.capacity);
            // Neighbours are tried in scratch variables, so the state's own corners and nodes stay
            // intact until a cell is accepted.
            SCellHexahedron across;
            qint64 ids[8];
            for (qint64 n = 0; n < count && found < 0; ++n) {
                const qint64 neighbour = state.neighbours[n];
                DVector3D local;
                double weights[8];
                if (neighbour >= 0 && state.source.Build(neighbour, across, ids)
                    && across.Contains(kTolerance, point, local, weights))
                    found = neighbour;
            }
        }
        if (found < 0) {
            double weights[8];
            qint64 ids[8];
            found = FindIndexedCell(*state.context->index, kTolerance, point, weights, ids);
        }
        if (found < 0)
            return false;
        state.cell = found;
        // The searches above kept only the cell number; its corners and nodes are built again, now
        // into the state.
        if (!state.source.Build(found, state.hexahedron, state.nodeIds))
            return false;
        state.local = DVector3D();
        inside = state.hexahedron.Contains(kTolerance, point, state.local, state.weights, &exact);
    }
    double exactWeights[8];
    if (inside)
        SCellHexahedron::Weights(exact, exactWeights);
    // The exact coordinates are used only after a passed test; otherwise the weights held in the
    // state are taken.
    const double *weights = inside ? exactWeights : state.weights;
    const SUnstructuredTraceContext &context = *state.context;
    velocity = DVector3D();
    // Repeated corners add up: in a tetrahedron corners 4 to 7 all take node 3, whose velocity
    // therefore counts with the sum of those four weights.
    for (int c = 0; c < 8; ++c) {
        const qint64 node = state.nodeIds[c];
        velocity += DVector3D(context.u->GetValue(node), context.v->GetValue(node), context.w->GetValue(node))
                    * weights[c];
    }
    return true;
}

// The result is empty when the context is incomplete or start lies in no cell. Otherwise it begins
// with start and grows by one point per completed step, up to MaxSteps points.
StreamlineTrace CStreamlineTracer::TraceUnstructured(const DVector3D &start, bool forward,
                                                     const SUnstructuredTraceContext &context) const
{
    StreamlineTrace result;
    if (!context.index || !context.index->grid || !context.u || !context.v || !context.w)
        return result;
    const SCellSpatialIndex &index = *context.index;
    SUnstructuredState state(index.grid);
    state.context = &context;
    state.cell = FindIndexedCell(index, kTolerance, start, state.weights, state.nodeIds);
    if (state.cell < 0 || !state.source.Build(state.cell, state.hexahedron, state.nodeIds))
        return result;
    state.local = DVector3D();
    state.hexahedron.Contains(kTolerance, start, state.local, state.weights);

    const qint64 N = std::max<qint64>(m_record.GetInt64(QStringLiteral("MaxSteps"), 20000), 1);
    const qint64 S = std::max<qint64>(m_record.GetInt64(QStringLiteral("StepsPerCell"), 5), 1);
    // The largest step in time: with the default of 5 steps per cell, 0.05 / 5 = 0.01.
    const double h0 = 0.05 / double(S);
    ReserveTracePoints(result, N);
    DVector3D P = start;
    for (qint64 step = 0; step < N; ++step) {
        // state.cell is the cell of P here: the index search placed it for the start, the sample
        // at the end of the previous step for later points.
        result.append(qMakePair(P, qMakePair(index.itemId, state.cell)));
        DVector3D k1, k2, k3, k4, unused;
        if (!SampleUnstructuredVelocity(state, P, k1))
            break;
        const double s = k1.Length();
        if (s < kStoppedSpeed)
            break;
        // The cell's box diagonal, read before the stage samples below can move the state to
        // another cell. Without a box L stays 0 and the step falls to 1e-8.
        double L = 0.0;
        if (size_t(state.cell) < index.cellBoxes.size()) {
            const SCellBox &box = index.cellBoxes[size_t(state.cell)];
            L = DVector3D(box.bounds[3] - box.bounds[0], box.bounds[4] - box.bounds[1], box.bounds[5] - box.bounds[2])
                    .Length();
        }
        // Aims at 1/S of the diagonal per step. With S = 5, L = 0.2 and s = 10 the step is 0.2 /
        // 10 / 5 = 0.004; with s = 1 it would be 0.04 and is cut to 0.01.
        double h = std::min(h0, std::max(1e-8, L / s / double(S)));
        if (!forward)
            h = -h;
        // Each stage starts from the cell the one before ended in. A stage point in no cell ends
        // the trace at P.
        if (!SampleUnstructuredVelocity(state, P + k1 * (h / 2.0), k2)
            || !SampleUnstructuredVelocity(state, P + k2 * (h / 2.0), k3)
            || !SampleUnstructuredVelocity(state, P + k3 * h, k4))
            break;
        const DVector3D next = P + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (h / 6.0);
        // The velocity is discarded: the call moves the state to the cell of next, and ends the
        // trace before a point outside the grid is recorded.
        if (!SampleUnstructuredVelocity(state, next, unused))
            break;
        P = next;
    }
    return result;
}
