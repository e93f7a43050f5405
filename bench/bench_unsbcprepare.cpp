// LIBS: vorna_drawables vorna_view
// The face geometry of eight boundaries with 10^6 quadrilaterals in all,
// prepared through the view's parallel preparation at 1, 2, 4 and 8
// threads, with the grid's coordinate arrays read directly or point by
// point. The faces are the cells of the benchmark sheet (surfacesheet.h,
// VORNA_SURFACE_BENCH_SIDE nodes a side, 1001 here by default), split into
// eight bands of rows, one boundary each.
//
// BM_BoundaryGeometry/threads/direct times one preparation of all eight
// with only the geometry stage due (positions, normals, triangles, edges,
// outline, pick tree).

#include "benchheap.h"
#include "surfacesheet.h"
#include "../tests/grid/pointonlygrid.h"

#include "core/services/preferences.h"
#include "drawables/unsbcdrawable.h"
#include "view/drawablepreparer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace
{
using namespace SurfaceSheet;
constexpr int kBoundaries = 8;

// A boundary whose faces are a band of the sheet's cells.
class CBenchBoundary : public CUnsBCDrawable
{
public:
    CBenchBoundary(qint64 simulationId, QVector<QVector<qint64>> faces, bool direct)
        : CUnsBCDrawable(simulationId, kViewer, kItem, QStringLiteral("band")), m_faces_(std::move(faces)),
          m_direct(direct)
    {
        ApplyDisplayType(DisplayType_Wireframe);
    }

    // Only the geometry stage is due at the next preparation.
    void StaleGeometryOnly()
    {
        m_geometryUpToDate = false;
        m_valuesUpToDate = m_thresholdUpToDate = true;
    }
    qint64 VertexCount() const { return m_arrays.positions.size(); }

protected:
    bool BuildFaceContext(double time, SFaceContext &context) override
    {
        CUnsBCDrawable::BuildFaceContext(time, context);
        if (!context.grid)
            return false;
        if (!m_direct) {
            m_layer = std::make_unique<CPointOnlyGrid>(context.grid);
            context.grid = m_layer.get();
        }
        context.polygons = &m_faces_;
        context.polygonCount = m_faces_.size();
        context.vertexCount = 4 * m_faces_.size();
        context.triangleCount = 2 * m_faces_.size();
        return true;
    }

private:
    QVector<QVector<qint64>> m_faces_;
    bool m_direct;
    std::unique_ptr<CGridLayer> m_layer;
};

struct SBoundaryCase : SSheetCase
{
    SBoundaryCase() : SSheetCase(std::getenv("VORNA_SURFACE_BENCH_SIDE") ? Side() : 1001) {}

    // Band b: the cells of rows b (side - 1) / 8 .. (b + 1) (side - 1) / 8.
    QVector<QVector<qint64>> Band(int b) const
    {
        const qint64 cells = side - 1;
        QVector<QVector<qint64>> faces;
        for (qint64 j = b * cells / kBoundaries; j < (b + 1) * cells / kBoundaries; ++j) {
            for (qint64 i = 0; i < cells; ++i) {
                const qint64 a = j * side + i;
                faces.append(QVector<qint64>{a, a + 1, a + 1 + side, a + side});
            }
        }
        return faces;
    }
};

SBoundaryCase &Case()
{
    static SBoundaryCase benchCase;
    return benchCase;
}

void BM_BoundaryGeometry(benchmark::State &state)
{
    SBoundaryCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the case");
        return;
    }
    const qint64 threads = state.range(0);
    const bool direct = state.range(1) != 0;
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Basic.UseDisplayLists"), false, false);
    preferences->SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), true, false);
    preferences->SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), threads, false);
    std::vector<std::unique_ptr<CBenchBoundary>> boundaries;
    DrawableList list;
    for (int b = 0; b < kBoundaries; ++b) {
        boundaries.push_back(std::make_unique<CBenchBoundary>(c.simulationId, c.Band(b), direct));
        list << boundaries.back().get();
    }
    CDrawablePreparer preparer;
    preparer.PrepareDrawableArrays(list);
    qint64 vertices = 0;
    for (auto &boundary : boundaries)
        vertices += boundary->VertexCount();
    for (auto _ : state) {
        for (auto &boundary : boundaries)
            boundary->StaleGeometryOnly();
        preparer.PrepareDrawableArrays(list);
    }
    state.counters["faces"] = double(vertices / 4);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_BoundaryGeometry)
    ->ArgsProduct({{1, 2, 4, 8}, {1, 0}})
    ->ArgNames({"threads", "direct"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
