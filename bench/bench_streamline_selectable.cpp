// LIBS: vorna_selectables
// Structured streamlines through the streamline selectable: the medium anchor
// case of bench_streamline (4 blocks, 8 M nodes, IBLANK hole and fringe
// points), the same 100 seeds on the line (-4, -2, 1) -> (-4, 2, 3), traced
// forward by ComputeStreamlines, which loads the zones' grids and velocity
// on the calling thread and runs one job per seed on the global pool, here
// of 1, 2, 4 and 8 threads. The velocity is U, V, W = momentum / density as
// formula variables over the Q file; "Hole" is the grid file's IBLANK read
// as 1 where it is not 0. Counter: points per second.
//
// VORNA_STREAMLINE_BENCH_CASE names the folder with medium.xyz and medium.q
// (gen_plot3d.py --preset medium).

#include "../tests/selectables/tst_streamlineselectabledoubles.h"
#include "core/services/progress.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "solution/derivedsolutions.h"
#include "streamlinecase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 kViewer = 902;

struct SCase
{
    QString error;
    std::unique_ptr<CStreamlineSelectable> selectable;
};

SCase &Case()
{
    static SCase data;
    static bool loaded = false;
    if (loaded)
        return data;
    loaded = true;
    const char *folder = std::getenv("VORNA_STREAMLINE_BENCH_CASE");
    if (!folder) {
        data.error = QStringLiteral("set VORNA_STREAMLINE_BENCH_CASE to the folder of gen_plot3d.py --preset medium");
        return data;
    }
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
    auto *simulation = new CStreamlineBenchSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
    IVector4D variableIds;
    data.error = RegisterStreamlineCase(*simulation, simulationId, QString::fromLocal8Bit(folder), variableIds);
    if (!data.error.isEmpty())
        return data;
    data.selectable = MakeStreamlineSelectable(64, simulationId, kViewer);
    data.selectable->AddSeeds(StreamlineCaseSeeds());
    // The first computation reads the blocks and evaluates the velocity; the
    // timed ones find them in memory, as bench_streamline's prepared context does.
    data.selectable->ComputeStreamlines(1);
    return data;
}

void BM_StreamlineSelectable(benchmark::State &state)
{
    SCase &data = Case();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toLocal8Bit().constData());
        return;
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(int(state.range(0)));
    qint64 points = 0;
    for (auto _ : state) {
        for (const StreamlineTrace &line : data.selectable->ComputeStreamlines(1))
            points += line.size();
    }
    pool->setMaxThreadCount(threads);
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["points_per_run"] = double(points) / double(state.iterations());
}

// The dock's Integrate: the same work in slices with a progress display
// between them, which must cost next to nothing.
void BM_StreamlineSelectableWithProgress(benchmark::State &state)
{
    SCase &data = Case();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toLocal8Bit().constData());
        return;
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(int(state.range(0)));
    qint64 points = 0;
    CScriptedProgress progress;
    for (auto _ : state) {
        bool cancelled = false;
        const auto report = [&progress](qint64 done, qint64) { return progress.SetStep(done); };
        for (const StreamlineTrace &line : data.selectable->ComputeStreamlines(1, report, cancelled))
            points += line.size();
    }
    pool->setMaxThreadCount(threads);
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["points_per_run"] = double(points) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_StreamlineSelectableWithProgress)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StreamlineSelectable)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The selectable and its drawables go before the managers.
    Case().selectable.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
