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

#include "../tests/core/plaindoubles.h"
#include "core/item.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "../tests/selectables/tst_streamlineselectabledoubles.h"
#include "solution/derivedsolutions.h"
#include "solution/solutionmanager.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSeeds = 100;
constexpr qint64 kViewer = 902;

class CBenchSimulation : public CPlainSimulation
{
public:
    ~CBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    void Add(CItem *item) { InsertItem(item, -1); }
};

// The block dimensions from the grid file's first two records.
QVector<IVector3D> BlockDimensions(const QString &path)
{
    QFile file(path);
    QVector<IVector3D> dims;
    if (!file.open(QIODevice::ReadOnly))
        return dims;
    qint32 head[3] = {0, 0, 0};
    if (file.read(reinterpret_cast<char *>(head), sizeof(head)) != qint64(sizeof(head)) || head[0] != 4
        || head[1] <= 0 || head[1] > 1000)
        return dims;
    const QByteArray record = file.read(4 + 12 * head[1]);
    if (record.size() != 4 + 12 * head[1])
        return dims;
    const auto *values = reinterpret_cast<const qint32 *>(record.constData() + 4);
    for (qint32 b = 0; b < head[1]; ++b)
        dims.append(IVector3D(values[3 * b], values[3 * b + 1], values[3 * b + 2]));
    return dims;
}

// Registers the case's blocks and variables; an error text, empty on success.
QString RegisterCase(CBenchSimulation &simulation, qint64 simulationId, const QString &folder)
{
    const QString grid = folder + QStringLiteral("/medium.xyz");
    const QString q = folder + QStringLiteral("/medium.q");
    const QVector<IVector3D> dims = BlockDimensions(grid);
    if (dims.isEmpty())
        return QStringLiteral("cannot read the blocks of ") + grid;
    VariableIdList conserved;
    for (const char *name : {"R", "RU", "RV", "RW"}) {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(name));
        variable->SetLocation(VariableLocation_Vertex);
        conserved.append(variable->GetId());
    }
    auto *hole = new IVariable(simulationId, true);
    hole->SetName(QStringLiteral("Hole"));
    hole->SetLocation(VariableLocation_Vertex);
    const char *formulas[3] = {"<RU> / <R>", "<RV> / <R>", "<RW> / <R>"};
    const char *names[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c) {
        auto *variable = new CExpressionVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(names[c]));
        variable->SetLocation(VariableLocation_Vertex);
        variable->SetOfferedVariableIds(conserved);
        variable->Compile(QString::fromLatin1(formulas[c]), false, false);
        if (!variable->IsValid())
            return QStringLiteral("the velocity formula does not compile");
    }
    for (int b = 0; b < dims.size(); ++b) {
        auto *item = new CItem;
        item->SetItemId(b + 1);
        item->SetSimulationId(simulationId);
        item->SetKind(0);
        item->SetDimensions(dims[b]);
        simulation.Add(item);
        if (CGridManager::Instance()->AddStructuredGridFile(simulationId, b + 1, 0, grid, b, 0.0, dims[b],
                                                            IVector3D(1, 1, 1))
            < 0)
            return QStringLiteral("the grid of block %1 cannot be registered").arg(b);
        for (int f = 0; f < 4; ++f)
            CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, conserved[f], q, b, f, 0.0, dims[b],
                                                          IVector3D(1, 1, 1), false);
        // Field 3 of an IBLANK grid file: 1 where IBLANK is not 0.
        CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, hole->GetId(), grid, b, 3, 0.0, dims[b],
                                                      IVector3D(1, 1, 1), false);
    }
    return QString();
}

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
    auto *simulation = new CBenchSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
    data.error = RegisterCase(*simulation, simulationId, QString::fromLocal8Bit(folder));
    if (!data.error.isEmpty())
        return data;
    data.selectable = MakeStreamlineSelectable(64, simulationId, kViewer);
    QVector<DVector3D> seeds;
    for (int n = 0; n < kSeeds; ++n) {
        const double t = double(n) / double(kSeeds - 1);
        seeds.append(DVector3D(-4.0, -2.0 + 4.0 * t, 1.0 + 2.0 * t));
    }
    data.selectable->AddSeeds(seeds);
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

} // namespace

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
