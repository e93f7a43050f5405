// LIBS: vorna_selectables
// The cell index and the unstructured tracer on 4,983,504 tetrahedra (a cube
// of 94^3 hexahedra, each cut into six around its main diagonal, as the
// unstructured cut benchmark builds it): the index build, one million point
// queries (candidates, then the first cell that holds the point) on 1 and 8
// threads, and 100 streamlines of a solid-body rotation traced on 1 to 8
// threads. bench/compare_index_vtk.py times VTK's static cell locator on the
// same cells and points.
#include "core/datapack.h"
#include "grid/cgnsunsgrid.h"
#include "cubetetrahedra.h"
#include "selectables/streamline/cellspatialindex.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/unstructuredsolution.h"

#include <benchmark/benchmark.h>

#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Cubes along one edge. The mesh has 95 nodes per edge, 857,375 in all, and a node spacing of
// 1/94.
constexpr qint64 kCells = 94;
constexpr int kQueries = 1000000;

std::unique_ptr<CGridCGNS> BuildTetrahedra()
{
    const qint64 n = kCells, m = n + 1, points = m * m * m;
    auto grid = std::make_unique<CGridCGNS>();
    grid->Init(QStringLiteral("bench.cgns"), 1, IVector3D(points, 1, 1), IVector3D(1, 1, 1), false);
    grid->AllocateCoordinates(points);
    grid->SetDimensions(IVector3D(points, 1, 1));
    double *xyz[3] = {grid->GetDoubleCoordinates(0), grid->GetDoubleCoordinates(1), grid->GetDoubleCoordinates(2)};
    // Node p unpacks with x fastest, then y, then z: p = 9121 gives i = 1, j = 96 % 95 = 1, k = 1,
    // so the node lies at 1/94 on each axis. The cube loop below packs its first corner with the
    // same order, and the two must agree.
    for (qint64 p = 0; p < points; ++p) {
        xyz[0][p] = double(p % m) / n;
        xyz[1][p] = double((p / m) % m) / n;
        xyz[2][p] = double(p / (m * m)) / n;
    }
    const qint64 tetrahedra = 6 * n * n * n;
    SCellRecord *records = grid->AllocateCellRecords(tetrahedra);
    qint64 *nodes = grid->AllocateConnectivity(4 * tetrahedra);
    qint64 cell = 0;
    // The indices stop at n - 1, so a cube's far corners, one node further on each axis, still
    // exist. The returned pointer is where the next cube's node ids go.
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < n; ++i)
                nodes = AddCubeTetrahedra((k * m + j) * m + i, m, nodes, records, cell);
    grid->SetPoint(0, DVector3D(0, 0, 0));
    return grid;
}

// Query point q: fractional parts of q times three irrational steps, as the comparison script makes them.
DVector3D QueryPoint(int q)
{
    // A point depends on q alone, so jobs can make their points in any order without a shared
    // generator. For example, q = 2 gives about (0.510, 0.140, 0.764).
    const double a = 0.7548776662466927, b = 0.5698402909980532, c = 0.3819660112501051;
    return DVector3D(std::fmod(q * a, 1.0), std::fmod(q * b, 1.0), std::fmod(q * c, 1.0));
}

// Grid, index and velocity built once and shared by the benchmarks. The index and the trace
// context hold plain pointers into objects that the unique_ptr members own.
struct SCase
{
    std::unique_ptr<CGridCGNS> grid;
    SCellSpatialIndex index;
    std::vector<std::unique_ptr<CSolutionCGNS>> velocity;
    SUnstructuredTraceContext context;

    SCase()
    {
        grid = BuildTetrahedra();
        index.grid = grid.get();
        index.itemId = 1;
        index.Build();
        const qint64 points = grid->GetPointCount();
        for (int c = 0; c < 3; ++c) {
            std::vector<double> values(size_t(points), 0.0);
            for (qint64 p = 0; p < points; ++p) {
                const DVector3D at = grid->GetPoint(p);
                // Rotation about the axis x = y = 0.5 at one radian per time unit, with a steady
                // climb of 0.05 along z. At (0.55, 0.5, z) the velocity is (0, 0.05, 0.05).
                values[size_t(p)] = c == 0 ? -(at.y - 0.5) : (c == 1 ? at.x - 0.5 : 0.05);
            }
            velocity.push_back(std::make_unique<CSolutionCGNS>());
            velocity.back()->Init(QStringList{QStringLiteral("bench.cgns")}, QStringLiteral("velocity"), 0, c);
            velocity.back()->SetValueCount(points);
            velocity.back()->AdoptValues(std::move(values));
        }
        context.index = &index;
        context.u = velocity[0].get(), context.v = velocity[1].get(), context.w = velocity[2].get();
        context.ready = true;
    }
    // The body runs before the members are destroyed, so the pointers are cleared while the grid
    // and the solutions still exist.
    ~SCase()
    {
        // Built here, not borrowed from the managers: nothing to hand back.
        context.u = context.v = context.w = nullptr;
        index.grid = nullptr;
    }
};

SCase &Case()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the set-up is
    // not measured.
    static SCase data;
    return data;
}

void BM_IndexBuild(benchmark::State &state)
{
    SCase &data = Case();
    for (auto _ : state) {
        SCellSpatialIndex index;
        index.grid = data.grid.get();
        index.Build();
        benchmark::DoNotOptimize(index.nodes.data());
        // Cleared before the local index is destroyed at the end of the pass; the grid still
        // belongs to the shared case.
        index.grid = nullptr;
    }
    state.counters["cells_per_s"] =
        benchmark::Counter(double(data.grid->GetCellCount()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_IndexQuery(benchmark::State &state)
{
    SCase &data = Case();
    const int threads = int(state.range(0));
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::atomic<qint64> found{0};
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the hits of the last pass and not a sum over
        // passes.
        found = 0;
        QVector<QFuture<void>> jobs;
        // Chunk c takes queries c, c + 64, c + 128 and so on, 15,625 each. The chunk number is
        // captured by value because the loop moves on before a job runs.
        for (int chunk = 0; chunk < 64; ++chunk)
            jobs.append(QtConcurrent::run(&pool, [&, chunk] {
                double weights[8];
                qint64 ids[8];
                qint64 hits = 0;
                for (int q = chunk; q < kQueries; q += 64)
                    hits += CStreamlineTracer::FindIndexedCell(data.index, 1e-6, QueryPoint(q), weights, ids) >= 0;
                // Added once per job, so the threads do not contend for the atomic on every query.
                found += hits;
            }));
        for (auto &job : jobs)
            job.waitForFinished();
    }
    state.counters["queries_per_s"] =
        benchmark::Counter(double(kQueries) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["found"] = double(found.load());
}

void BM_UnstructuredTrace(benchmark::State &state)
{
    SCase &data = Case();
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    CDataPack record;
    record.SetInt64(QStringLiteral("MaxSteps"), 2000, 20000);
    const CStreamlineTracer tracer(record);
    SStreamlineTraceContexts contexts;
    contexts.unstructured = &data.context;
    qint64 points = 0;
    for (auto _ : state) {
        QVector<QFuture<StreamlineTrace>> jobs;
        for (int s = 0; s < 100; ++s) {
            // Seeds run from (0.55, 0.5, 0.02) to (0.946, 0.5, 0.119). Their radii, 0.05 to 0.446,
            // stay below 0.5, so the exact circles keep inside the cube's sides.
            const DVector3D seed(0.55 + 0.004 * s, 0.5, 0.02 + 0.001 * s);
            jobs.append(QtConcurrent::run(&pool, [&, seed, s] { return tracer.TraceSeed(s, seed, 1, contexts); }));
        }
        // Taking a result blocks until its job is done, so no job outlives the locals it refers
        // to.
        for (auto &job : jobs)
            points += job.result().size();
    }
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is needed because the work runs on pool threads, which the calling thread's CPU time
// would miss.
BENCHMARK(BM_IndexQuery)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnstructuredTrace)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
