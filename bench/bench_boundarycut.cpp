// LIBS: vorna_analysis
// The curve where a triangulated boundary meets a plane, as the solution
// filter finds it: signed distances, the cut of every triangle and the
// stitching of the cuts into one polyline. The boundary is a wavy cylinder
// wall of AROUND x RINGS quads split into two triangles each (2 M triangles
// at the defaults), cut by the plane with normal (0.05, 0, 1) through
// (0, 0, 0.5037); compare_boundarycut_vtk.py builds the same triangles for
// VTK. Counters: segments, curve points and curve length.

#include "analysis/filters/solutionintersection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kAround = 2000;
constexpr int kRings = 500;

struct SBoundaryCutCase
{
    QVector<DVector3D> points;
    QVector<qint64> triangles;
};

const SBoundaryCutCase &BoundaryCutCase()
{
    static const SBoundaryCutCase wall = [] {
        SBoundaryCutCase c;
        c.points.reserve(kAround * (kRings + 1));
        for (int k = 0; k <= kRings; ++k) {
            const double z = double(k) / double(kRings);
            for (int j = 0; j < kAround; ++j) {
                const double a = 2.0 * M_PI * double(j) / double(kAround);
                const double r = 1.0 + 0.1 * std::sin(5.0 * a) * std::cos(3.0 * z);
                c.points.append(DVector3D(r * std::cos(a), r * std::sin(a), z));
            }
        }
        c.triangles.reserve(6 * kAround * kRings);
        for (int k = 0; k < kRings; ++k) {
            for (int j = 0; j < kAround; ++j) {
                const qint64 a = qint64(k) * kAround + j, b = qint64(k) * kAround + (j + 1) % kAround;
                c.triangles << a << b << b + kAround << a << b + kAround << a + kAround;
            }
        }
        return c;
    }();
    return wall;
}

void BM_BoundaryCut(benchmark::State &state)
{
    const SBoundaryCutCase &wall = BoundaryCutCase();
    const QVector<qint64> noIds;
    qint64 segments = 0;
    QVector<CurvePoint> curve;
    for (auto _ : state) {
        const QVector<double> d = IntersectionCurve::SignedDistances(wall.points, DVector3D(0.05, 0.0, 1.0),
                                                                     0.5037 / std::sqrt(1.0025));
        const QVector<CurveSegment> cut = IntersectionCurve::CutTriangles(wall.points, noIds, wall.triangles, d);
        curve = IntersectionCurve::Stitch(cut);
        segments = cut.size();
        benchmark::DoNotOptimize(curve.data());
    }
    state.counters["triangles"] = double(wall.triangles.size() / 3);
    state.counters["segments"] = double(segments);
    state.counters["points"] = double(curve.size());
    state.counters["length"] = curve.isEmpty() ? 0.0 : curve.last().arc;
}
BENCHMARK(BM_BoundaryCut)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
