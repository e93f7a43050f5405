// LIBS: vorna_drawables
// Filing a triangulated surface into a drawable's picking tree through its
// vertex stream, as every kind does in its geometry stage: 10^5 to 10^7
// triangles of a wavy lattice, three vertices each in triangle mode under the
// identity transform. Reports primitives per second (wall time) and the heap
// bytes the tree holds per primitive (glibc's count; 0 under a sanitizer).
// Its triangles are those compare_pick_vtk.py hands to vtkStaticCellLocator.

#include "drawables/drawable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>

namespace
{
// The least kind: all it does is take pick vertices.
class CBenchDrawable : public CDrawable
{
public:
    CBenchDrawable() : CDrawable(-1, -1, -1, 2) {}
    void Draw(bool) override {}
    void ExtendProjectedBounds(DVector3D &, DVector3D &, const QMatrix4x4 &) const override {}
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}
};

// A side x side lattice of points on [0, 1]^2, two triangles per quad.
qint64 SideFor(qint64 triangles)
{
    return qint64(std::ceil(std::sqrt(double(triangles) / 2.0))) + 1;
}

DVector3D Lattice(qint64 i, qint64 j, qint64 side)
{
    const double x = double(i) / double(side - 1);
    const double y = double(j) / double(side - 1);
    return DVector3D(x, y, 0.05 * std::sin(12.0 * x) * std::cos(9.0 * y));
}

// Files exactly count triangles; returns how many were filed.
qint64 Fill(CDrawable &drawable, qint64 count)
{
    const qint64 side = SideFor(count);
    const STransform identity;
    drawable.GetPickTree()->Clear();
    drawable.GetPickTree()->SetBounds(DVector3D(0, 0, -0.05), DVector3D(1, 1, 0.05));
    drawable.ResetPickVertices();
    qint64 filed = 0;
    const auto vertex = [&](qint64 i, qint64 j) {
        drawable.AddPickVertex(Lattice(i, j, side), IVector3D(i + 1, j + 1, 1), 4, identity, false);
    };
    for (qint64 j = 0; j + 1 < side && filed < count; ++j) {
        for (qint64 i = 0; i + 1 < side && filed < count; ++i) {
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            if (++filed == count)
                break;
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
            ++filed;
        }
    }
    return filed;
}

void BM_AddPickVertexTriangles(benchmark::State &state)
{
    const qint64 count = state.range(0);
    double bytesPerPrimitive = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        auto drawable = std::make_unique<CBenchDrawable>();
        const qint64 filed = Fill(*drawable, count);
        state.PauseTiming();
        bytesPerPrimitive = double(mallinfo2().uordblks - before) / double(filed);
        benchmark::DoNotOptimize(drawable->GetPickTree()->itemCount);
        drawable.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes_per_primitive"] = bytesPerPrimitive;
}
BENCHMARK(BM_AddPickVertexTriangles)
    ->RangeMultiplier(10)
    ->Range(100000, 10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
