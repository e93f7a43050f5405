// LIBS: vorna_core
// Throughput of the hot geometry paths: mapping points through a placement,
// sharing triangle areas among slabs, and triangulating small faces.

#include "core/geometry.h"
#include "core/triangulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Times three geometry routines on inputs made before the timed loop, so only the routine and its
// driving loop are measured. Each result is handed to DoNotOptimize to keep the compiler from
// dropping the work, and the rates count points, triangles or polygon corners.
static void BM_MapPoints(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<DVector3D> points(n);
    for (int i = 0; i < n; ++i)
        points[i] = DVector3D(i * 0.001, std::sin(i * 0.01), std::cos(i * 0.02));
    DMatrix4x4 m;
    m.Rotate(0.4, DVector3D(1, 2, 3));
    m.Scale(1.5);
    m.Translate(DVector3D(1, -2, 3));
    std::vector<DVector3D> out(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            out[i] = m.Map(points[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MapPoints)->Arg(1 << 16)->Arg(1 << 20);

static void BM_AreaPerSlab(benchmark::State &state)
{
    const int planes = int(state.range(0));
    std::vector<double> offsets(planes);
    // Evenly spaced and descending: 10 planes give 0, -1, ... -9, and 1000 planes a step of 0.01.
    for (int i = 0; i < planes; ++i)
        offsets[i] = -i * (10.0 / planes);
    // One slab lies between each two neighbouring planes. The sums carry on over the iterations,
    // as only the time matters.
    std::vector<double> areas(planes - 1, 0.0);
    const int triangles = 10000;
    for (auto _ : state) {
        for (int t = 0; t < triangles; ++t) {
            // Starts cycle through 0 to 9.9, so the triangles fall into different slabs.
            const double x = (t % 100) * 0.1;
            AccumulateAreaPerSlab(planes, DVector3D(1, 0, 0), offsets.data(), areas.data(), DVector3D(x, 0, 0),
                                  DVector3D(x + 0.3, 0.2, 0), DVector3D(x + 0.1, 0.3, 0.1));
        }
        benchmark::DoNotOptimize(areas.data());
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_AreaPerSlab)->Arg(10)->Arg(1000);

static void BM_TriangulateStar(benchmark::State &state)
{
    const int spikes = int(state.range(0));
    QVector<DVector3D> star;
    // Radii alternate between tip and notch in steps of pi / spikes; the last corner stops one
    // step short of the first, so none is repeated.
    for (int i = 0; i < 2 * spikes; ++i) {
        const double r = (i % 2 == 0) ? 2.0 : 0.8;
        const double a = 3.14159265358979323846 * i / spikes;
        star.append(DVector3D(r * std::cos(a), r * std::sin(a), 0.0));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TriangulatePolygon(star, QVector<qint64>()));
    state.SetItemsProcessed(state.iterations() * star.size());
}
BENCHMARK(BM_TriangulateStar)->Arg(4)->Arg(50);

BENCHMARK_MAIN();
