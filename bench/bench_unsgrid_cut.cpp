// LIBS: vorna_grid
// Plane cut of a 5-million-cell tetrahedral grid: cells per second, by thread
// count. bench/compare_cut_vtk.py cuts the same cells with VTK.
#include "grid/cgnsunsgrid.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A cube of n^3 hexahedra, each split into six tetrahedra around its main
// diagonal; n = 94 gives 4,983,504 cells on 857,375 points.
constexpr qint64 N = 94;

std::unique_ptr<CGridCGNS> BuildGrid()
{
    auto grid = std::make_unique<CGridCGNS>();
    const qint64 m = N + 1;
    const qint64 points = m * m * m;
    grid->Init(QStringLiteral("bench.cgns"), 1, IVector3D(points, 1, 1), IVector3D(1, 1, 1), false);
    grid->AllocateCoordinates(points);
    grid->SetDimensions(IVector3D(points, 1, 1));
    for (qint64 k = 0; k < m; ++k)
        for (qint64 j = 0; j < m; ++j)
            for (qint64 i = 0; i < m; ++i)
                grid->SetPoint((k * m + j) * m + i, DVector3D(double(i) / N, double(j) / N, double(k) / N));

    const qint64 cells = 6 * N * N * N;
    SCellRecord *records = grid->AllocateCellRecords(cells);
    qint64 *nodes = grid->AllocateConnectivity(4 * cells);
    static const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    const qint64 step[3] = {1, m, m * m};
    qint64 cell = 0;
    for (qint64 k = 0; k < N; ++k)
        for (qint64 j = 0; j < N; ++j)
            for (qint64 i = 0; i < N; ++i) {
                const qint64 base = (k * m + j) * m + i;
                for (const auto &a : axes) {
                    const int c = 3 - a[0] - a[1];
                    qint64 *t = nodes + 4 * cell;
                    t[0] = base;
                    t[1] = base + step[a[0]];
                    t[2] = base + step[a[0]] + step[a[1]];
                    t[3] = base + step[a[0]] + step[a[1]] + step[c];
                    records[cell] = SCellRecord{t, 4, 10, 0};
                    ++cell;
                }
            }
    return grid;
}

CGridCGNS &Grid()
{
    static std::unique_ptr<CGridCGNS> grid = BuildGrid();
    return *grid;
}

// An oblique plane through the middle of the cube.
void BenchPlane(double plane[4])
{
    const double length = std::sqrt(1.0 + 0.25 + 0.0625);
    plane[0] = 1.0 / length;
    plane[1] = 0.5 / length;
    plane[2] = 0.25 / length;
    plane[3] = -0.875 / length;
}

struct SCutLists
{
    QVector<DVector3D> points;
    QVector<IVector3D> first, second, triangles;
    QVector<double> weights;
    QVector<QVector<qint64>> polygons;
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
        polygons.clear();
        owned.clear();
    }
};

void Report(benchmark::State &state, CGridCGNS &grid, qint64 polygons)
{
    state.SetItemsProcessed(state.iterations() * grid.GetCellCount());
    state.counters["cells"] = double(grid.GetCellCount());
    state.counters["polygons"] = double(polygons);
}

// Fresh output lists on every cut: their first touch is part of the time.
void BM_UnstructuredPlaneCut(benchmark::State &state)
{
    CGridCGNS &grid = Grid();
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    double plane[4];
    BenchPlane(plane);
    qint64 polygons = 0;
    for (auto _ : state) {
        SCutLists lists;
        lists.Cut(grid, plane);
        polygons = lists.polygons.size();
        benchmark::DoNotOptimize(lists.points.data());
    }
    Report(state, grid, polygons);
}

// The same output lists cut into again and again (a plane being dragged).
void BM_UnstructuredPlaneCutReusedLists(benchmark::State &state)
{
    CGridCGNS &grid = Grid();
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    double plane[4];
    BenchPlane(plane);
    SCutLists lists;
    for (auto _ : state) {
        lists.Clear();
        lists.Cut(grid, plane);
        benchmark::DoNotOptimize(lists.points.data());
    }
    Report(state, grid, lists.polygons.size());
}

} // namespace

BENCHMARK(BM_UnstructuredPlaneCut)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnstructuredPlaneCutReusedLists)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
