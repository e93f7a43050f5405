// LIBS: vorna_selectables
// Structured streamlines through the medium anchor case (4 blocks of
// 128 x 129 x 121 nodes, 8 M, IBLANK with a hole and fringe points): 100
// seeds on the line (-4, -2, 1) -> (-4, 2, 3), traced forward, one job per
// seed on a pool of 1, 2, 4 and 8 threads. The velocity is U, V, W = momentum
// / density as formula variables over the Q file; "Hole" is the grid file's
// IBLANK read as 1 where it is not 0. Every run starts from a fresh trace
// context (built untimed), so reading the velocity into the zones' node
// values is timed as part of the traces. Counter: points per second.
//
// VORNA_STREAMLINE_BENCH_CASE names the folder with medium.xyz and medium.q
// (gen_plot3d.py --preset medium). VORNA_STREAMLINE_BENCH_DUMP, when set,
// names a file that receives every line after the first run, one
// "seed point x y z zone cell" row per point, for bench/compare_streamline_vtk.py.

#include "../tests/core/plaindoubles.h"
#include "core/item.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/derivedsolutions.h"
#include "solution/solutionmanager.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSeeds = 100;
constexpr qint64 kViewer = 901;

class CBenchSimulation : public CPlainSimulation
{
public:
    ~CBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    void Add(CItem *item) { InsertItem(item, -1); }
};

// The block dimensions from the grid file's first two records.
QVector<IVector3D> ReadBlockDimensions(const QString &path)
{
    QFile file(path);
    QVector<IVector3D> dims;
    if (!file.open(QIODevice::ReadOnly))
        return dims;
    qint32 head[3] = {0, 0, 0};
    if (file.read(reinterpret_cast<char *>(head), 12) != 12 || head[0] != 4 || head[1] <= 0 || head[1] > 1000)
        return dims;
    const qint32 blocks = head[1];
    QByteArray record = file.read(4 + 12 * blocks);
    if (record.size() != 4 + 12 * blocks)
        return dims;
    const auto *values = reinterpret_cast<const qint32 *>(record.constData() + 4);
    for (qint32 b = 0; b < blocks; ++b)
        dims.append(IVector3D(values[3 * b], values[3 * b + 1], values[3 * b + 2]));
    return dims;
}

struct SCase
{
    QString error;
    CBenchSimulation *simulation = nullptr;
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
    const QString grid = QString::fromLocal8Bit(folder) + QStringLiteral("/medium.xyz");
    const QString q = QString::fromLocal8Bit(folder) + QStringLiteral("/medium.q");
    const QVector<IVector3D> dims = ReadBlockDimensions(grid);
    if (dims.isEmpty()) {
        data.error = QStringLiteral("cannot read the blocks of ") + grid;
        return data;
    }
    data.simulation = new CBenchSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(data.simulation, kViewer);
    VariableIdList conserved;
    const char *names[4] = {"R", "RU", "RV", "RW"};
    for (const char *name : names) {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(name));
        variable->SetLocation(VariableLocation_Vertex);
        conserved.append(variable->GetId());
    }
    auto *hole = new IVariable(simulationId, true);
    hole->SetName(QStringLiteral("Hole"));
    hole->SetLocation(VariableLocation_Vertex);
    qint64 velocity[3];
    const char *formulas[3] = {"<RU> / <R>", "<RV> / <R>", "<RW> / <R>"};
    const char *velocityNames[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c) {
        auto *variable = new CExpressionVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(velocityNames[c]));
        variable->SetLocation(VariableLocation_Vertex);
        variable->SetOfferedVariableIds(conserved);
        variable->Compile(QString::fromLatin1(formulas[c]), false, false);
        if (!variable->IsValid()) {
            data.error = QStringLiteral("the velocity formula does not compile");
            return data;
        }
        velocity[c] = variable->GetId();
    }
    for (int b = 0; b < dims.size(); ++b) {
        CItem *item = new CItem;
        item->SetItemId(b + 1);
        item->SetSimulationId(simulationId);
        item->SetKind(0);
        item->SetDimensions(dims[b]);
        data.simulation->Add(item);
        if (CGridManager::Instance()->AddStructuredGridFile(simulationId, b + 1, 0, grid, b, 0.0, dims[b],
                                                            IVector3D(1, 1, 1))
            < 0) {
            data.error = QStringLiteral("the grid of block %1 cannot be registered").arg(b);
            return data;
        }
        for (int f = 0; f < 4; ++f)
            CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, conserved[f], q, b, f, 0.0, dims[b],
                                                          IVector3D(1, 1, 1), false);
        // Field 3 of an IBLANK grid file: 1 where IBLANK is not 0.
        CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, hole->GetId(), grid, b, 3, 0.0, dims[b],
                                                      IVector3D(1, 1, 1), false);
    }
    data.simulationId = simulationId;
    data.variableIds = IVector4D(velocity[0], velocity[1], velocity[2], hole->GetId());
    // Held for the whole benchmark, as a view holds the zones it shows: the
    // grids, and the search trees they build once, stay between runs.
    data.context = NewContext(data, data.error);
    if (!data.context)
        return data;
    for (int n = 0; n < kSeeds; ++n) {
        const double t = double(n) / double(kSeeds - 1);
        data.seeds.append(DVector3D(-4.0, -2.0 + 4.0 * t, 1.0 + 2.0 * t));
    }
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

void BM_StructuredStreamlines(benchmark::State &state)
{
    SCase &data = Case();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toLocal8Bit().constData());
        return;
    }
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
        QVector<QFuture<StreamlineTrace>> jobs;
        for (int s = 0; s < data.seeds.size(); ++s)
            jobs.append(QtConcurrent::run(&pool, [&, s] { return tracer.TraceSeed(s, data.seeds[s], 1, contexts); }));
        QVector<StreamlineTrace> lines;
        for (auto &job : jobs) {
            lines.append(job.result());
            points += lines.last().size();
        }
        if (!dumped) {
            dumped = true;
            DumpLines(lines);
        }
    }
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["points_per_run"] = double(points) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_StructuredStreamlines)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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
