// LIBS: vorna_drawables
// A phantom's geometry stage as the view runs it whenever the phantom is
// moved or the time changes: an ellipsoid at each detail level (36, 72 and
// 108 points each way) and a cylinder at the finest, shaded (normals,
// triangles and their picking) or as outlines only. Reports grid points per
// second.

#include "core/services/preferences.h"
#include "drawables/phantomdrawable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{
void Prepare(benchmark::State &state, CPhantomDrawable &shape)
{
    const qint64 detail = state.range(0);
    CPreferences::Instance()->SetInt64(QStringLiteral("Kelvo.PhantomDetail"), detail, 0);
    shape.SetDisplayType(state.range(1) != 0 ? DisplayType_Shaded : DisplayType_Outline);
    qint64 points = 0;
    for (int part = 0; part < shape.GetPartCount(); ++part)
        points += qint64(shape.GetUCount(part)) * shape.GetVCount(part);
    for (auto _ : state) {
        shape.BuildGeometry();
        benchmark::DoNotOptimize(shape.GetParts().constData());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void EllipsoidGeometry(benchmark::State &state)
{
    CEllipsoidDrawable ellipsoid(-1, -1, -1, 2.0, 1.0);
    Prepare(state, ellipsoid);
}

void CylinderGeometry(benchmark::State &state)
{
    CCylinderDrawable cylinder(-1, -1, -1, qMakePair(0.5, 1.0), qMakePair(0.25, 2.0), 3.0);
    Prepare(state, cylinder);
}
} // namespace

// Arguments: detail level, shaded (1) or outlines (0).
BENCHMARK(EllipsoidGeometry)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(CylinderGeometry)->Args({2, 1})->Unit(benchmark::kMicrosecond);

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
