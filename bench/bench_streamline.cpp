// LIBS: vorna_selectables
// Structured streamlines through the medium anchor case (4 blocks of
// 128 x 129 x 121 nodes, 8 M, IBLANK with a hole and fringe points): 100
// seeds on the line (-4, -2, 1) -> (-4, 2, 3), traced forward, one job per
// seed on a pool of 1, 2, 4 and 8 threads. The velocity is U, V, W = momentum
// / density as formula variables over the Q file; "Hole" is the grid file's
// IBLANK read as 1 where it is not 0. Every run starts from a fresh trace
// context (built untimed), so reading the velocity into the zones' node
// values is timed as part of the traces; the Warm runs keep one context, its
// node values filled by an untimed first run. Counter: points per second.
//
// VORNA_STREAMLINE_BENCH_CASE names the folder with medium.xyz and medium.q
// (gen_plot3d.py --preset medium). VORNA_STREAMLINE_BENCH_DUMP, when set,
// names a file that receives every line after the first run, one
// "seed point x y z zone cell" row per point, for bench/compare_streamline_vtk.py.

#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/derivedsolutions.h"
#include "streamlinecase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 kViewer = 901;

struct SCase
{
    QString error;
    CStreamlineBenchSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    IVector4D variableIds;
    std::unique_ptr<SStructuredTraceContext> context;
    CDataPack record;
    QVector<DVector3D> seeds;
};

SCase g_case;
bool g_loaded = false;

// A frozen context over every zone, as each computation starts with one:
// the node values the jobs read are filled afresh. Null on an error.
std::unique_ptr<SStructuredTraceContext> NewContext(const SCase &data, QString &error)
{
    auto context = std::make_unique<SStructuredTraceContext>();
    context->simulation = data.simulation;
    context->simulationId = data.simulationId;
    context->variableIds = data.variableIds;
    for (CItem *zone : data.simulation->GetItemsOfKind(0))
        if (!CStreamlineTracer::GetZoneEntry(*context, zone)) {
            error = QStringLiteral("zone %1 has no grid or velocity").arg(zone->GetItemId());
            return nullptr;
        }
    context->frozen = true;
    return context;
}

SCase &Case()
{
    SCase &data = g_case;
    if (g_loaded)
        return data;
    g_loaded = true;
    const char *folder = std::getenv("VORNA_STREAMLINE_BENCH_CASE");
    if (!folder) {
        data.error = QStringLiteral("set VORNA_STREAMLINE_BENCH_CASE to the folder of gen_plot3d.py --preset medium");
        return data;
    }
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
    data.simulation = new CStreamlineBenchSimulation;
    data.simulationId = CSimulationManager::Instance()->AddSimulation(data.simulation, kViewer);
    data.error = RegisterStreamlineCase(*data.simulation, data.simulationId, QString::fromLocal8Bit(folder),
                                        data.variableIds);
    if (!data.error.isEmpty())
        return data;
    // Held for the whole benchmark, as a view holds the zones it shows: the
    // grids, and the search trees they build once, stay between runs.
    data.context = NewContext(data, data.error);
    if (!data.context)
        return data;
    data.seeds = StreamlineCaseSeeds();
    return data;
}

void DumpLines(const QVector<StreamlineTrace> &lines)
{
    const char *path = std::getenv("VORNA_STREAMLINE_BENCH_DUMP");
    if (!path)
        return;
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (int s = 0; s < lines.size(); ++s)
        for (int p = 0; p < lines[s].size(); ++p) {
            const auto &point = lines[s][p];
            out << s << ' ' << p << ' ' << QString::number(point.first.x, 'g', 17) << ' '
                << QString::number(point.first.y, 'g', 17) << ' ' << QString::number(point.first.z, 'g', 17) << ' '
                << point.second.first << ' ' << point.second.second << '\n';
        }
    out.flush();
    file.commit();
}

// One forward line per seed, one job each on the pool.
QVector<StreamlineTrace> TraceAll(QThreadPool &pool, const CStreamlineTracer &tracer, const SCase &data,
                                  const SStreamlineTraceContexts &contexts)
{
    QVector<QFuture<StreamlineTrace>> jobs;
    for (int s = 0; s < data.seeds.size(); ++s)
        jobs.append(QtConcurrent::run(&pool, [&, s] { return tracer.TraceSeed(s, data.seeds[s], 1, contexts); }));
    QVector<StreamlineTrace> lines;
    for (auto &job : jobs)
        lines.append(job.result());
    return lines;
}

qint64 CountPoints(const QVector<StreamlineTrace> &lines)
{
    qint64 points = 0;
    for (const StreamlineTrace &line : lines)
        points += line.size();
    return points;
}

// Skips the benchmark with the reason when its case could not be made.
bool CaseReady(benchmark::State &state, const SCase &data)
{
    if (data.error.isEmpty())
        return true;
    state.SkipWithError(data.error.toLocal8Bit().constData());
    return false;
}

void ReportPoints(benchmark::State &state, qint64 points)
{
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["points_per_run"] = double(points) / double(state.iterations());
}

void BM_StructuredStreamlines(benchmark::State &state)
{
    SCase &data = Case();
    if (!CaseReady(state, data))
        return;
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    const CStreamlineTracer tracer(data.record);
    SStreamlineTraceContexts contexts;
    std::unique_ptr<SStructuredTraceContext> context;
    qint64 points = 0;
    static bool dumped = false;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        context.reset();
        context = NewContext(data, error);
        if (!context) {
            state.SkipWithError(error.toLocal8Bit().constData());
            return;
        }
        contexts.structured = context.get();
        state.ResumeTiming();
        const QVector<StreamlineTrace> lines = TraceAll(pool, tracer, data, contexts);
        points += CountPoints(lines);
        if (!dumped) {
            dumped = true;
            DumpLines(lines);
        }
    }
    ReportPoints(state, points);
}

// The same traces over one context kept from run to run, so the velocity
// is already in the zones' node values, as a tracer whose velocity arrays
// exist before it is timed has it.
void BM_StructuredStreamlinesWarm(benchmark::State &state)
{
    SCase &data = Case();
    if (!CaseReady(state, data))
        return;
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    const CStreamlineTracer tracer(data.record);
    SStreamlineTraceContexts contexts;
    contexts.structured = data.context.get();
    TraceAll(pool, tracer, data, contexts);
    qint64 points = 0;
    for (auto _ : state)
        points += CountPoints(TraceAll(pool, tracer, data, contexts));
    ReportPoints(state, points);
}

} // namespace

BENCHMARK(BM_StructuredStreamlines)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StructuredStreamlinesWarm)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The zones' grids and solutions go back before the managers go.
    g_case.context.reset();
    return 0;
}
