// LIBS: vorna_drawables
// Preparation of a structured surface drawn shaded and coloured by one
// variable with holes, on the benchmark sheet (surfacesheet.h).
//
// BM_SurfacePrepare times Prepare with every stage due. BM_SurfaceStages
// times the stages one by one on the same drawable and reports the split
// as counters (seconds per stage): arrays (positions, normals, index sets
// and the pick points), the pick tree's triangles, values, thresholds.

#include "benchheap.h"
#include "surfacesheet.h"

#include "drawables/surfacedrawable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace
{
using namespace SurfaceSheet;

// Exposes the stages to time them one by one.
class CBenchSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    using CSurface::BuildGeometry;
    using CSurface::BuildThresholds;
    using CSurface::BuildValues;
};

struct SBenchCase : SSheetCase
{
    std::unique_ptr<CBenchSurface> MakeSurface() const
    {
        auto surface = std::make_unique<CBenchSurface>(simulationId, kViewer, kItem, 2, IVector3D(1, 1, 1),
                                                       IVector3D(1, 1, 1), IVector3D(side, side, 1));
        surface->SetDisplayType(DisplayType_Shaded);
        surface->SetScalarVariableId(valueId);
        return surface;
    }
};

SBenchCase &Case()
{
    static SBenchCase benchCase;
    return benchCase;
}

void BM_SurfacePrepare(benchmark::State &state)
{
    SBenchCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the case");
        return;
    }
    auto surface = c.MakeSurface();
    surface->Prepare(); // loads grid and solutions once
    for (auto _ : state) {
        surface->InvalidateAll();
        surface->Prepare();
        benchmark::DoNotOptimize(surface->GetPositions().constData());
    }
    state.counters["points"] = double(c.side * c.side);
    state.counters["points_per_s"] =
        benchmark::Counter(double(c.side * c.side), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SurfaceStages(benchmark::State &state)
{
    SBenchCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the case");
        return;
    }
    auto surface = c.MakeSurface();
    surface->Prepare();
    double geometry = 0.0, pickTree = 0.0, values = 0.0, thresholds = 0.0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // The geometry stage shaded and again with points only tells the
        // share of the pick tree's triangles.
        timer.start();
        surface->BuildGeometry();
        const double whole = double(timer.nsecsElapsed()) * 1e-9;
        surface->SetDrawShaded(false);
        surface->SetDrawOutlines(false);
        timer.start();
        surface->BuildGeometry();
        const double pointsOnly = double(timer.nsecsElapsed()) * 1e-9;
        surface->SetDrawShaded(true);
        geometry += pointsOnly;
        pickTree += whole - pointsOnly;
        timer.start();
        surface->BuildValues(1);
        values += double(timer.nsecsElapsed()) * 1e-9;
        timer.start();
        surface->BuildThresholds(1);
        thresholds += double(timer.nsecsElapsed()) * 1e-9;
    }
    const double n = double(state.iterations());
    state.counters["arrays_s"] = geometry / n;
    state.counters["picktree_triangles_s"] = pickTree / n;
    state.counters["values_s"] = values / n;
    state.counters["thresholds_s"] = thresholds / n;
}
} // namespace

BENCHMARK(BM_SurfacePrepare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceStages)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
