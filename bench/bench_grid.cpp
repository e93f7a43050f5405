// LIBS: vorna_grid
// Coordinate access through IGrid next to a plain loop over the raw arrays,
// cell centres, plane sections and the handedness of a block of about 10
// million points.

#include "grid/gridhandedness.h"
#include "grid/structuredblock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Compares ways of reading the same curved block, from bare arrays to a call for each point, and
// then times cell centres, a plane section and the handedness search on it. The block is built
// once, on first use, and shared by all the benchmarks, none of which writes to its coordinates.
// The reading benchmarks form the same kind of coordinate sum, so the differences in their rates
// come from the access path.
const qint64 kSide = 216; // 216^3 = 10,077,696 points

CGridDoublePrecision *Block()
{
    // The first caller pays for the build, before its timed loop starts.
    static std::unique_ptr<CGridDoublePrecision> block = [] {
        auto grid = std::make_unique<CGridDoublePrecision>();
        grid->Init(QStringLiteral("bench"), 1, IVector3D(kSide, kSide, kSide), IVector3D(1, 1, 1), true);
        grid->AllocateCoordinates(kSide * kSide * kSide);
        double *x = grid->GetDoubleCoordinates(0);
        double *y = grid->GetDoubleCoordinates(1);
        double *z = grid->GetDoubleCoordinates(2);
        for (qint64 n = 0; n < kSide * kSide * kSide; ++n) {
            // i runs fastest, then j, then k: point 1000 is i = 136, j = 4, k = 0.
            const qint64 i = n % kSide, j = (n / kSide) % kSide, k = n / (kSide * kSide);
            // The radius runs from 1 to just under 2 and the angle from 0 to just under 1.5
            // radians, so the block is a bent sector that never reaches the axis.
            const double r = 1.0 + double(i) / double(kSide);
            const double t = 1.5 * double(j) / double(kSide);
            x[n] = r * std::cos(t);
            y[n] = r * std::sin(t);
            // The small share of r tilts the k layers, so they aren't flat in z.
            z[n] = double(k) / double(kSide) + 0.05 * r;
        }
        return grid;
    }();
    return block.get();
}

void RawArrayLoop(benchmark::State &state)
{
    CGridDoublePrecision *grid = Block();
    // Fetched outside the timed loop: this is the baseline without any access cost.
    const double *x = grid->GetDoubleCoordinates(0);
    const double *y = grid->GetDoubleCoordinates(1);
    const double *z = grid->GetDoubleCoordinates(2);
    const qint64 count = grid->GetPointCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 n = 0; n < count; ++n)
            sum += x[n] + y[n] + z[n];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RawArrayLoop)->Unit(benchmark::kMillisecond);

// Bulk readers take the coordinate arrays once through the interface and
// then loop as over raw arrays.
void ArraysThroughIGrid(benchmark::State &state)
{
    IGrid *grid = Block();
    const qint64 count = grid->GetPointCount();
    for (auto _ : state) {
        // Fetched inside the timed loop, so the three calls are counted, but only once per pass
        // over some 10 million points.
        const double *x = grid->GetDoubleCoordinates(0);
        const double *y = grid->GetDoubleCoordinates(1);
        const double *z = grid->GetDoubleCoordinates(2);
        double sum = 0.0;
        for (qint64 n = 0; n < count; ++n)
            sum += x[n] + y[n] + z[n];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ArraysThroughIGrid)->Unit(benchmark::kMillisecond);

void GetPointThroughIGrid(benchmark::State &state)
{
    IGrid *grid = Block();
    const qint64 count = grid->GetPointCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 n = 0; n < count; ++n) {
            // One call per point with a zero-based running index; the gap to the array loops is
            // the price of that call.
            const DVector3D p = grid->GetPoint(n);
            sum += p.x + p.y + p.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(GetPointThroughIGrid)->Unit(benchmark::kMillisecond);

void GetCoordinatesByIJKThroughIGrid(benchmark::State &state)
{
    IGrid *grid = Block();
    for (auto _ : state) {
        double sum = 0.0;
        DVector3D p;
        // These indices start at 1 and include kSide, unlike the running index of GetPoint.
        // Keeping i innermost visits the points in the order they are stored.
        for (qint64 k = 1; k <= kSide; ++k)
            for (qint64 j = 1; j <= kSide; ++j)
                for (qint64 i = 1; i <= kSide; ++i) {
                    grid->GetCoordinates(i, j, k, p);
                    sum += p.x + p.y + p.z;
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * grid->GetPointCount());
}
BENCHMARK(GetCoordinatesByIJKThroughIGrid)->Unit(benchmark::kMillisecond);

void CellCentres(benchmark::State &state)
{
    IGrid *grid = Block();
    for (auto _ : state) {
        DVector3D sum;
        // There is one cell fewer than points along each direction, so the indices stop at 215 and
        // the pass covers 215^3 = 9,938,375 cells.
        for (qint64 k = 1; k < kSide; ++k)
            for (qint64 j = 1; j < kSide; ++j)
                for (qint64 i = 1; i < kSide; ++i)
                    sum += grid->GetCellCentre(i, j, k, 0.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * grid->GetCellCount());
}
BENCHMARK(CellCentres)->Unit(benchmark::kMillisecond);

// Items are the block's cells: the rate at which a block is sectioned.
void IntersectPlane(benchmark::State &state)
{
    IGrid *grid = Block();
    const double plane[4] = {0.3, 0.2, 1.0, -0.8};
    for (auto _ : state) {
        // The outputs start empty in every pass, so the cost of growing them is part of the time
        // and no section adds to the one before.
        QVector<DVector3D> points;
        QVector<IVector3D> first, second, triangles;
        QVector<double> weights;
        CPolygonList polygons;
        QVector<qint64> owned;
        qint64 capacity = 0, count = 0, ownedCapacity = 0, ownedCount = 0;
        grid->IntersectPlane(plane, &points, &first, &second, &weights, &triangles, &polygons, &owned,
                             grid->GetFirstIndex(), grid->GetFirstIndex(), grid->GetLastIndex(), &capacity, &count,
                             &ownedCapacity, &ownedCount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(count);
        // Shows that the plane really cuts the block; a zero here would mean that an empty section
        // was timed.
        state.counters["sectionPoints"] = double(count);
    }
    // Counts all cells of the block, not just those the plane crosses.
    state.SetItemsProcessed(state.iterations() * grid->GetCellCount());
}
BENCHMARK(IntersectPlane)->Unit(benchmark::kMillisecond);

// Items are the block's cells: what a block face's integration adds to
// learn which way the block turns.
void Handedness(benchmark::State &state)
{
    IGrid *grid = Block();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindGridHandedness(*grid));
    // The rate is per cell of the whole block, however many cells the search looks at.
    state.SetItemsProcessed(state.iterations() * grid->GetCellCount());
}
BENCHMARK(Handedness)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
