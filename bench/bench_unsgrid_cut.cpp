// LIBS: vorna_grid
// Plane cuts of two 5-million-cell grids, by thread count: all tetrahedra,
// and tetrahedra below prisms. bench/compare_cut_vtk.py cuts the same cells
// with VTK. Besides the wall time, each run reports the process CPU time per
// cut (all threads), which other work on the machine disturbs far less.
// The heap is set up as the application sets it at start, so fresh lists
// reuse the pages the last cut's lists gave back.
#include "grid/cgnsunsgrid.h"
#include "benchheap.h"
#include "cubetetrahedra.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

enum Case_e { Tetrahedra = 0, PrismsOverTetrahedra = 1 };

// A cube of n^3 hexahedra. Tetrahedra: each hexahedron split into six around
// its main diagonal; n = 94 gives 4,983,504 cells on 857,375 points. The mix:
// n = 110, the 48 lowest layers split into six tetrahedra, the others into
// two prisms, 4,985,200 cells on 1,367,631 points.
struct SCaseShape
{
    qint64 n;
    qint64 tetrahedronLayers;
};

SCaseShape ShapeOf(Case_e which)
{
    return which == Tetrahedra ? SCaseShape{94, 94} : SCaseShape{110, 48};
}

std::unique_ptr<CGridCGNS> BuildGrid(Case_e which)
{
    const SCaseShape shape = ShapeOf(which);
    const qint64 n = shape.n;
    auto grid = std::make_unique<CGridCGNS>();
    const qint64 m = n + 1;
    const qint64 points = m * m * m;
    grid->Init(QStringLiteral("bench.cgns"), 1, IVector3D(points, 1, 1), IVector3D(1, 1, 1), false);
    grid->AllocateCoordinates(points);
    grid->SetDimensions(IVector3D(points, 1, 1));
    double *xyz[3] = {grid->GetDoubleCoordinates(0), grid->GetDoubleCoordinates(1), grid->GetDoubleCoordinates(2)};
    for (qint64 k = 0; k < m; ++k)
        for (qint64 j = 0; j < m; ++j)
            for (qint64 i = 0; i < m; ++i) {
                const qint64 p = (k * m + j) * m + i;
                xyz[0][p] = double(i) / n;
                xyz[1][p] = double(j) / n;
                xyz[2][p] = double(k) / n;
            }

    const qint64 layerHexes = n * n;
    const qint64 tetrahedra = 6 * layerHexes * shape.tetrahedronLayers;
    const qint64 prisms = 2 * layerHexes * (n - shape.tetrahedronLayers);
    SCellRecord *records = grid->AllocateCellRecords(tetrahedra + prisms);
    qint64 *nodes = grid->AllocateConnectivity(4 * tetrahedra + 6 * prisms);
    // Prisms: bottom triangles (000, 100, 110) and (000, 110, 010), raised by one layer.
    const qint64 prismBase[2][3] = {{0, 1, 1 + m}, {0, 1 + m, m}};
    qint64 cell = 0;
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < n; ++i) {
                const qint64 base = (k * m + j) * m + i;
                if (k < shape.tetrahedronLayers) {
                    nodes = AddCubeTetrahedra(base, m, nodes, records, cell);
                    continue;
                }
                for (const auto &bottom : prismBase) {
                    for (int v = 0; v < 3; ++v) {
                        nodes[v] = base + bottom[v];
                        nodes[v + 3] = base + bottom[v] + m * m;
                    }
                    records[cell++] = SCellRecord{nodes, 6, CGNS_CODE_PENTA_6, 0};
                    nodes += 6;
                }
            }
    // The points were written through the arrays: the grid is told once.
    grid->SetPoint(0, DVector3D(0, 0, 0));
    return grid;
}

// An oblique plane near the middle of the cube, through no node of either
// grid (a node on the plane gives VTK degenerate triangles that we drop, and
// the counts would differ).
void BenchPlane(double plane[4])
{
    const double length = std::sqrt(1.0 + 0.25 + 0.0625);
    plane[0] = 1.0 / length;
    plane[1] = 0.5 / length;
    plane[2] = 0.25 / length;
    plane[3] = -0.876 / length;
}

struct SCutLists
{
    QVector<DVector3D> points;
    QVector<IVector3D> first, second, triangles;
    QVector<double> weights;
    CPolygonList polygons;
    QVector<qint64> owned;

    void Cut(CGridCGNS &grid, const double plane[4])
    {
        qint64 capacity = 0, count = 0, ownedCapacity = 0, ownedCount = 0;
        grid.IntersectPlane(plane, &points, &first, &second, &weights, &triangles, &polygons, &owned, IVector3D(),
                            IVector3D(), IVector3D(), &capacity, &count, &ownedCapacity, &ownedCount, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Empties the lists and keeps their memory, as a caller cutting again does.
    void Clear()
    {
        points.clear();
        first.clear();
        second.clear();
        triangles.clear();
        weights.clear();
        polygons.Clear();
        owned.clear();
    }
    double Area() const
    {
        double area = 0.0;
        for (const IVector3D &t : triangles) {
            const DVector3D a = points[int(t.x)], b = points[int(t.y)], c = points[int(t.z)];
            area += 0.5 * CrossProduct(b - a, c - a).Length();
        }
        return area;
    }
};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The grid of a case, built once, and the wall time of its very first cut in
// this process (fresh scratch, fresh lists, cell boxes built), on the
// threads of the benchmark that asked first.
struct SCase
{
    std::unique_ptr<CGridCGNS> grid;
    double firstCutMs = 0.0;
};

SCase &Case(Case_e which)
{
    static SCase cases[2];
    SCase &c = cases[which];
    if (!c.grid) {
        c.grid = BuildGrid(which);
        double plane[4];
        BenchPlane(plane);
        const auto start = std::chrono::steady_clock::now();
        SCutLists lists;
        lists.Cut(*c.grid, plane);
        c.firstCutMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return c;
}

void Report(benchmark::State &state, const SCase &c, const SCutLists &lists, double cpuSeconds)
{
    state.SetItemsProcessed(state.iterations() * c.grid->GetCellCount());
    state.counters["cells"] = double(c.grid->GetCellCount());
    state.counters["polygons"] = double(lists.polygons.Count());
    state.counters["triangles"] = double(lists.triangles.size());
    state.counters["area"] = lists.Area();
    state.counters["cpu_ms"] = 1e3 * cpuSeconds / double(state.iterations());
    state.counters["first_cut_ms"] = c.firstCutMs;
}

// Args: threads, case. Kind of cut: fresh lists every time; the same lists
// cut into again (a plane being dragged); or fresh lists after the points
// changed, so the cut also rebuilds its cell boxes.
enum Kind_e { FreshLists, ReusedLists, ChangedGeometry };

void RunCuts(benchmark::State &state, Kind_e kind)
{
    // Set first: the first cut of the process runs on these threads too.
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    SCase &c = Case(Case_e(state.range(1)));
    CGridCGNS &grid = *c.grid;
    double plane[4];
    BenchPlane(plane);
    SCutLists kept;
    std::unique_ptr<SCutLists> fresh;
    double cpu = 0.0;
    for (auto _ : state) {
        if (kind != ReusedLists) {
            // The last cut's lists go untimed, as VTK's last output goes
            // before its cutter runs in compare_cut_vtk.py.
            state.PauseTiming();
            fresh.reset();
            if (kind == ChangedGeometry)
                grid.SetPoint(0, grid.GetPoint(qint64(0)));
            state.ResumeTiming();
        }
        const double before = ProcessCpuSeconds();
        if (kind == ReusedLists) {
            kept.Clear();
            kept.Cut(grid, plane);
        } else {
            fresh = std::make_unique<SCutLists>();
            fresh->Cut(grid, plane);
            benchmark::DoNotOptimize(fresh->points.data());
        }
        cpu += ProcessCpuSeconds() - before;
    }
    if (fresh)
        kept = *fresh;
    if (kind != ReusedLists && kept.points.isEmpty()) {
        SCutLists last;
        last.Cut(grid, plane);
        kept = last;
    }
    Report(state, c, kept, cpu);
}

void BM_UnstructuredPlaneCut(benchmark::State &state) { RunCuts(state, FreshLists); }
void BM_UnstructuredPlaneCutReusedLists(benchmark::State &state) { RunCuts(state, ReusedLists); }
void BM_UnstructuredPlaneCutChangedGeometry(benchmark::State &state) { RunCuts(state, ChangedGeometry); }

void Arguments(benchmark::internal::Benchmark *b)
{
    for (int which : {Tetrahedra, PrismsOverTetrahedra})
        for (int threads : {1, 2, 4, 8})
            b->Args({threads, which});
    b->ArgNames({"threads", "mix"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_UnstructuredPlaneCut)->Apply(Arguments);
BENCHMARK(BM_UnstructuredPlaneCutReusedLists)->Apply(Arguments);
BENCHMARK(BM_UnstructuredPlaneCutChangedGeometry)->Apply(Arguments);

BENCHMARK_MAIN();
