// LIBS: vorna_analysis
// The solution filter's stencils on the surfaces of compare_solutionline_vtk.py:
// 10,000 samples over a wavy sheet of 2 million triangles (1000 x 1000
// quads, each split in two), each tied to the triangle that holds its
// projection, once on the straight line between two points of the sheet
// (what the filter samples) and once on the sheet itself, under that line;
// then samples beside the sheet, each tied to its nearest triangle; and
// 10,000 samples taking their 4 nearest among 10^6 scattered points,
// without triangles. Both sides lay out the same points from the same
// formulas. Each runs on one thread (/1) and on the pool at its default
// size (/0).
#include "analysis/filters/surfacestencils.h"
#include "core/services/usablecores.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The pool's size for a run: its argument, 0 for the default.
void SetPoolSize(const benchmark::State &state)
{
    const int threads = int(state.range(0));
    QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : UsableCoreCount());
}

constexpr int kSheetCells = 1000;
constexpr int kSamples = 10000;
constexpr int kCloudPoints = 1000000;

double SheetHeight(double x, double y)
{
    return 0.05 * std::sin(6.0 * x) * std::cos(6.0 * y);
}

struct SSheet
{
    QVector<DVector3D> points;
    QVector<SSourceTriangle> triangles;
};

const SSheet &Sheet()
{
    static const SSheet sheet = [] {
        SSheet s;
        const int n = kSheetCells + 1;
        s.points.reserve(n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = double(i) / kSheetCells, y = double(j) / kSheetCells;
                s.points.append(DVector3D(x, y, SheetHeight(x, y)));
            }
        s.triangles.reserve(2 * kSheetCells * kSheetCells);
        for (int j = 0; j < kSheetCells; ++j)
            for (int i = 0; i < kSheetCells; ++i) {
                const qint64 v00 = qint64(j) * n + i, v10 = v00 + 1, v01 = v00 + n, v11 = v01 + 1;
                s.triangles.append(SSourceTriangle{v00, v10, v11, -1});
                s.triangles.append(SSourceTriangle{v00, v11, v01, -1});
            }
        return s;
    }();
    return sheet;
}

// On the sheet: x and y along the line, z the sheet's height there.
QVector<DVector3D> SheetSamples()
{
    QVector<DVector3D> samples;
    for (int i = 0; i < kSamples; ++i) {
        const double s = double(i) / (kSamples - 1);
        const double x = 0.013 + 0.974 * s, y = 0.021 + 0.958 * s;
        samples.append(DVector3D(x, y, SheetHeight(x, y)));
    }
    return samples;
}

// Between two points, laid out as the filter lays out its samples.
QVector<DVector3D> StraightSamples(const DVector3D &point1, const DVector3D &point2)
{
    QVector<DVector3D> samples;
    for (int i = 0; i < kSamples; ++i) {
        const double s = double(i) / (kSamples - 1);
        samples.append(point1 * (1.0 - s) + point2 * s);
    }
    return samples;
}

// The straight line between the ends of the sheet samples.
QVector<DVector3D> LineSamples()
{
    const QVector<DVector3D> sheet = SheetSamples();
    return StraightSamples(sheet.first(), sheet.last());
}

// Beside the sheet, past its edge at y = 0 and above it.
QVector<DVector3D> BesideSamples()
{
    return StraightSamples(DVector3D(0.02, -0.05, 0.1), DVector3D(0.97, -0.01, -0.1));
}

// The additive recurrence of compare_solutionline_vtk.py.
double Fraction(double v)
{
    return v - std::floor(v);
}

QVector<DVector3D> CloudPoints(int count, double offset)
{
    QVector<DVector3D> points;
    points.reserve(count);
    for (int k = 0; k < count; ++k) {
        const double t = double(k) + offset;
        points.append(DVector3D(Fraction(t * 0.6180339887498949), Fraction(t * 0.7548776662466927),
                                Fraction(t * 0.5698402909980532)));
    }
    return points;
}

void TriangleStencils(benchmark::State &state, const QVector<DVector3D> &samples)
{
    const SSheet &sheet = Sheet();
    qint64 found = 0;
    SetPoolSize(state);
    for (auto _ : state) {
        const SSampleStencils stencils = CSurfaceStencilBuilder(sheet.points, sheet.triangles).Build(samples);
        found = 0;
        for (const TriangleStencil &t : stencils.triangles)
            found += t.found ? 1 : 0;
        benchmark::DoNotOptimize(stencils);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_TriangleStencils(benchmark::State &state)
{
    TriangleStencils(state, LineSamples());
}
BENCHMARK(BM_TriangleStencils)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Samples off the straight line spread the runs each triangle may hold.
void BM_TriangleStencilsOnSheet(benchmark::State &state)
{
    TriangleStencils(state, SheetSamples());
}
BENCHMARK(BM_TriangleStencilsOnSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// No triangle holds a sample: each takes its nearest after clamping.
void BM_TriangleStencilsBeside(benchmark::State &state)
{
    TriangleStencils(state, BesideSamples());
}
BENCHMARK(BM_TriangleStencilsBeside)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NearestPointStencils(benchmark::State &state)
{
    const QVector<DVector3D> cloud = CloudPoints(kCloudPoints, 0.5);
    const QVector<DVector3D> samples = CloudPoints(kSamples, 0.25 + kCloudPoints);
    const QVector<SSourceTriangle> none;
    double checksum = 0.0;
    SetPoolSize(state);
    for (auto _ : state) {
        const SSampleStencils stencils = CSurfaceStencilBuilder(cloud, none).Build(samples);
        checksum = 0.0;
        for (const QVector<SPointWeight> &stencil : stencils.points)
            for (const SPointWeight &entry : stencil)
                checksum += double(entry.point);
        benchmark::DoNotOptimize(stencils);
    }
    state.counters["index_sum"] = checksum;
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_NearestPointStencils)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
