// LIBS: vorna_drawables
// The contour and vector stages of a structured surface on the benchmark
// sheet (surfacesheet.h, 2000 x 2000 by default).
//
// BM_SurfaceContours/levels times the contour stage (the march, its arrays
// and its pick entries) with 16 and 512 levels over the value's range;
// counters: segments. BM_SurfaceVectors times the vector stages of the
// buffer path (five vertices per glyph): anchors, glyph attributes and
// indices, normals, pick points, then the vectors. compare_lines_vtk.py runs
// these next to vtkContourFilter and vtkGlyph3D on the same sheet.

#include "surfacesheet.h"

#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "solution/solution.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace
{
using namespace SurfaceSheet;

// The stages in reach; the vector of a point is (value, 1, 0).
class CBenchSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    using CSurface::BuildContours;
    using CSurface::BuildVectorGeometry;
    using CSurface::BuildVectors;

    DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) override
    {
        if (!solution)
            return CSurfaceDrawable::GetVector(u, v, solution);
        return DVector3D(solution->GetValueAt(GetIJK(u, v)), 1.0, 0.0);
    }
};

SSheetCase &Case()
{
    static SSheetCase benchCase;
    return benchCase;
}

std::unique_ptr<CBenchSurface> MakeSurface(const SSheetCase &c, int displayType)
{
    auto surface = std::make_unique<CBenchSurface>(c.simulationId, kViewer, kItem, 2, IVector3D(1, 1, 1),
                                                   IVector3D(1, 1, 1), IVector3D(c.side, c.side, 1));
    surface->SetScalarVariableId(c.valueId);
    surface->SetVectorVariableId(c.valueId);
    surface->SetDisplayType(displayType);
    return surface;
}

void BM_SurfaceContours(benchmark::State &state)
{
    SSheetCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the case");
        return;
    }
    auto surface = MakeSurface(c, DisplayType_Contour);
    surface->SetContourCount(state.range(0));
    // The value stage loads the data and sets the colormap's range to the
    // values' extremes, as a first preparation does.
    surface->SetColormapBindToLocal(true);
    surface->Prepare();
    for (auto _ : state) {
        surface->BuildContours();
        benchmark::DoNotOptimize(surface->GetPositions().constData());
    }
    state.counters["levels"] = double(state.range(0) + 1);
    state.counters["segments"] = double(surface->GetPositions().size() / 2);
}

void BM_SurfaceVectors(benchmark::State &state)
{
    SSheetCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the case");
        return;
    }
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), false, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    auto surface = MakeSurface(c, DisplayType_Vector);
    surface->Prepare();
    for (auto _ : state) {
        surface->BuildVectorGeometry();
        surface->BuildVectors(5);
        benchmark::DoNotOptimize(surface->GetVectors().constData());
    }
    state.counters["glyphs"] = double(c.side * c.side);
}
} // namespace

BENCHMARK(BM_SurfaceContours)->Arg(16)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceVectors)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
