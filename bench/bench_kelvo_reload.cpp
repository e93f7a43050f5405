// LIBS: vorna_kelvo
// Opening a Kelvo run directory of 1,000 zones and 10 result steps and
// reloading it in full, as a user who steps through every result does: each
// step's grid and Q values of every zone are read (what the views read to
// make their drawn states), then the run is reloaded and read again. The run
// directory is written once by the solver stand-in of the tests.
//
// Counters: data_MB, the bytes of the grid file and of the result files
// read; peak_MB, the rise of the peak resident size over the open, read,
// reload and read again; peak/data, their ratio (goal: at most 1.3);
// held_after_unload_MB, what the memory manager still holds once it is
// asked to unload what is idle (goal: nothing); open_peak_MB and
// open_held_MB, the peak rise and what the memory manager holds after the
// open and the first read; import_peak_MB, the peak rise of the open alone;
// reload_peak_MB, the peak rise up to the end of the reload, before the
// second read. Run with QT_QPA_PLATFORM=offscreen.

#include "benchmemory.h"
#include "kelvobenchenvironment.h"

#include "../tests/grid/plot3dtestfile.h"
#include "core/services/memorymanager.h"
#include "grid/igrid.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/solver.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int kReloadZones = 1000;
constexpr int kReloadSteps = 10;
constexpr qint64 kReloadSetUpViewer = 61;
constexpr qint64 kReloadViewer = 62;
const IVector3D kReloadBlock(7, 7, 7);
const QStringList kQNames{QStringLiteral("R"), QStringLiteral("RU"), QStringLiteral("RV"), QStringLiteral("RW"),
                          QStringLiteral("RE")};

SP3dBlock ReloadBlock(int zone)
{
    SP3dBlock block;
    block.i = kReloadBlock.x;
    block.j = kReloadBlock.y;
    block.k = kReloadBlock.z;
    for (qint64 k = 0; k < block.k; ++k) {
        for (qint64 j = 0; j < block.j; ++j) {
            for (qint64 i = 0; i < block.i; ++i) {
                block.xyz[0].push_back(10.0 * zone + 0.5 * double(i));
                block.xyz[1].push_back(0.25 * double(j));
                block.xyz[2].push_back(2.0 * double(k));
            }
        }
    }
    return block;
}

// The run directory: the zones' grid file, the input file of a set-up
// simulation and what the stand-in wrote running it for ten steps with a Q
// output at every step.
class CReloadRun
{
public:
    CReloadRun()
    {
        // The vocabulary the input file is checked against, as the solver's
        // help text gives it.
        const QStringList outputNames{QStringLiteral("xyzb"), QStringLiteral("q")};
        SetHelpList(HelpList_OutputParameterNames, 1, outputNames);
        SetHelpList(HelpList_OutputParameterNames, 2, outputNames);
        SetHelpList(HelpList_OutputParameterDescriptions, 2, outputNames);
        runDirectory = QDir::cleanPath(m_dir.filePath(QStringLiteral("run")));
        if (!m_dir.isValid() || !QDir().mkdir(runDirectory))
            std::abort();
        const QString gridFile = QDir::cleanPath(m_dir.filePath(QStringLiteral("zones.x")));
        QVector<SP3dBlock> blocks;
        for (int z = 0; z < kReloadZones; ++z)
            blocks.append(ReloadBlock(z));
        SP3dVariant variant;
        variant.marker = 4;
        if (!WriteBytes(gridFile, BuildPlot3D(variant, blocks)))
            std::abort();
        dataBytes = QFileInfo(gridFile).size();

        auto *simulation = new CCommandFreeKelvoSimulation;
        KelvoFixture::CShown shown(simulation, QList<qint64>{kReloadSetUpViewer});
        for (int z = 0; z < kReloadZones; ++z) {
            if (!KelvoFixture::AddGridZone(*simulation, QStringLiteral("zone%1").arg(z), kReloadBlock, gridFile, z))
                std::abort();
        }
        CSolver &solver = simulation->GetSolver();
        for (qint64 output = 0; output < solver.GetOutputCount(); ++output) {
            const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(output));
            // Only the first output is written: Q on the nodes at every step.
            solver.SetOutputParameterList(output, output == 0 ? QStringList{QStringLiteral("q")} : QStringList());
            solver.SetBool(base + QStringLiteral("WriteOnNodes"), true, true);
            solver.SetInt64(base + QStringLiteral("WriteEvery"), 2, 1);
            solver.SetInt64(base + QStringLiteral("WriteEveryAmount"), 1, 1);
        }
        simulation->SetFilePath(QDir(runDirectory).filePath(QStringLiteral("case.kvs")));
        if (!simulation->PrepareRunDirectory(true) || !RunStandIn())
            std::abort();
        const QFileInfoList results =
            QDir(runDirectory).entryInfoList(QStringList{QStringLiteral("*.q")}, QDir::Files);
        if (results.size() != kReloadSteps)
            std::abort();
        for (const QFileInfo &result : results)
            dataBytes += result.size();
    }

    QString runDirectory;
    qint64 dataBytes = 0;

private:
    bool RunStandIn() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKEKELVO_ITERATIONS"), QString::number(kReloadSteps));
        environment.insert(QStringLiteral("FAKEKELVO_INTERVAL_MS"), QStringLiteral("0"));
        QProcess standIn;
        standIn.setProcessEnvironment(environment);
        standIn.setWorkingDirectory(runDirectory);
        standIn.start(QStringLiteral(VORNA_FAKE_KELVO),
                      {QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                       QStringLiteral("1"), QStringLiteral("1")});
        return standIn.waitForFinished(600000) && standIn.exitStatus() == QProcess::NormalExit &&
               standIn.exitCode() == 0;
    }

    QTemporaryDir m_dir;
};

CReloadRun &ReloadRun()
{
    KelvoBenchEnvironment();
    static CReloadRun run;
    return run;
}

// Every zone's grid and Q values at every step, loaded as the drawn states
// load them and handed back; the sum of one value of each keeps the reads.
double ReadEveryStep(CKelvoSimulation &simulation)
{
    const qint64 simulationId = simulation.GetSimulationId();
    QVector<qint64> variables;
    for (const QString &name : kQNames)
        variables.append(CVariableManager::Instance()->FindVariable(simulationId, name, 1));
    if (variables.contains(-1) || simulation.GetTimeStepCount() != kReloadSteps)
        std::abort();
    double sum = 0.0;
    const IVector3D last = kReloadBlock;
    for (qint64 step = 1; step <= kReloadSteps; ++step) {
        const double time = simulation.GetTimeAtStep(double(step));
        for (const qint64 zoneId : simulation.GetItemIdsOfKind(CKelvoItem::kZoneKind)) {
            IGrid *grid = CGridManager::Instance()->GetItemGrid(simulationId, zoneId, time);
            if (!grid)
                std::abort();
            sum += grid->GetPoint(qint64(0)).x;
            grid->Dispose();
            for (const qint64 variable : qAsConst(variables)) {
                ISolution *solution = CSolutionManager::Instance()->GetSolution(
                    variable, simulationId, zoneId, time, IVector3D(1, 1, 1), last);
                auto *values = dynamic_cast<IStructredSolution *>(solution);
                if (!values)
                    std::abort();
                sum += values->GetValueAt(last);
                solution->Dispose();
            }
        }
    }
    return sum;
}

void BM_OpenAndReloadRun(benchmark::State &state)
{
    const CReloadRun &run = ReloadRun();
    double peakMb = 0.0;
    double heldMb = 0.0;
    double openPeakMb = 0.0;
    double openHeldMb = 0.0;
    double importPeakMb = 0.0;
    double reloadPeakMb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        CMemoryManager::Instance()->UnloadUnused();
        const qint64 startKb = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        auto *simulation = new CCommandFreeKelvoSimulation;
        simulation->SetMode(CKelvoSimulation::kAnalysisMode);
        auto shown = std::make_unique<KelvoFixture::CShown>(simulation, QList<qint64>{kReloadViewer});
        simulation->SetString(QStringLiteral("Directory"), run.runDirectory, QString());
        if (!simulation->ImportRunDirectory(true))
            state.SkipWithError("the run directory did not open");
        importPeakMb = double(StatusKb("VmHWM:") - startKb) / 1024.0;
        benchmark::DoNotOptimize(ReadEveryStep(*simulation));
        openPeakMb = double(StatusKb("VmHWM:") - startKb) / 1024.0;
        openHeldMb = double(CMemoryManager::Instance()->GetMemoryStatus().z) / (1024.0 * 1024.0);
        if (!simulation->ReloadRunData())
            state.SkipWithError("the run directory did not reload");
        reloadPeakMb = double(StatusKb("VmHWM:") - startKb) / 1024.0;
        // The selectables the reload replaced go once control is back in
        // the event loop, before the views draw the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(ReadEveryStep(*simulation));
        state.PauseTiming();
        peakMb = double(StatusKb("VmHWM:") - startKb) / 1024.0;
        CMemoryManager::Instance()->UnloadUnused();
        heldMb = double(CMemoryManager::Instance()->GetMemoryStatus().z) / (1024.0 * 1024.0);
        shown.reset();
        state.ResumeTiming();
    }
    const double dataMb = double(run.dataBytes) / (1024.0 * 1024.0);
    state.counters["zones"] = kReloadZones;
    state.counters["steps"] = kReloadSteps;
    state.counters["data_MB"] = dataMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak/data"] = peakMb / dataMb;
    state.counters["held_after_unload_MB"] = heldMb;
    state.counters["open_peak_MB"] = openPeakMb;
    state.counters["open_held_MB"] = openHeldMb;
    state.counters["import_peak_MB"] = importPeakMb;
    state.counters["reload_peak_MB"] = reloadPeakMb;
}
} // namespace

BENCHMARK(BM_OpenAndReloadRun)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
