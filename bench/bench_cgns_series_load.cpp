// LIBS: vorna_dorva HDF5::HDF5
// Loading a numbered series of 1,000 unstructured CGNS result files, each
// holding the same static grid (a tetrahedral strip) and 20 vertex fields,
// into a Dorva simulation with LoadCgnsResultSeries. Reports the wall time,
// the CGNS opens per step (each later step's file should be opened once) and
// the peak resident memory of the load. The files are laid out once in the
// 4.x layout. bench/compare_cgns_series_vtk.py times VTK's file-series
// reader reaching its first step on the same files.
//
// Set VORNA_SERIES_DIR to keep the files in that folder (for the script);
// files already there are taken as they are.

#include "modules/dorva/dorvaresultseries.h"
#include "modules/dorva/dorvasimulation.h"

#include "benchmemory.h"
#include "frame/simulationmanager.h"
#include "grid/cgns/cgnslib.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../tests/grid/cgnsfixtures.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kSteps = 1000;
constexpr int kFields = 20;
constexpr qint64 kPoints = 1000;
constexpr qint64 kTets = kPoints - 3;
constexpr qint64 kSeriesViewer = 1;

void WriteStep(const QString &path, int step)
{
    CgnsFixture::CHdfCgnsWriter w(path, 4.4f);
    const QByteArray base = w.Base("Base", 3, 3);
    const QByteArray zone = w.Zone(base, "Strip", "Unstructured", 1, {kPoints, kTets, 0});
    const QByteArray coordinates = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    static const char *const axes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    std::vector<double> values(kPoints);
    for (int axis = 0; axis < 3; ++axis) {
        for (qint64 p = 0; p < kPoints; ++p)
            values[size_t(p)] = double((p + axis) % 4 == 0) + 0.01 * double(p) * (axis == 0);
        w.Real8(coordinates, axes[axis], "DataArray_t", {kPoints}, values);
    }
    std::vector<qint64> tets;
    for (qint64 c = 0; c < kTets; ++c)
        for (qint64 n = 1; n <= 4; ++n)
            tets.push_back(c + n);
    w.Section(zone, "Cells", 10, 1, kTets, std::move(tets), {});
    w.Section(zone, "wall", 5, kTets + 1, kTets + 1, {1, 2, 3}, {});
    const QByteArray solution = w.Empty(zone, "FlowSolution", "FlowSolution_t");
    w.Text(solution, "GridLocation", "GridLocation_t", "Vertex");
    for (int f = 0; f < kFields; ++f) {
        for (qint64 p = 0; p < kPoints; ++p)
            values[size_t(p)] = double(step) + double(f) * 0.001 * double(p);
        const QByteArray name = "Field" + QByteArray::number(f);
        w.Real8(solution, name.constData(), "DataArray_t", {kPoints}, values);
    }
}

struct SSeriesFiles
{
    std::unique_ptr<QTemporaryDir> temporary;
    QMap<qint64, QString> files;
};

SSeriesFiles &SeriesFiles()
{
    static SSeriesFiles series;
    if (!series.files.isEmpty())
        return series;
    QString folder = qEnvironmentVariable("VORNA_SERIES_DIR");
    if (folder.isEmpty()) {
        series.temporary = std::make_unique<QTemporaryDir>();
        folder = series.temporary->path();
    }
    QDir().mkpath(folder);
    for (int step = 1; step <= kSteps; ++step) {
        const QString path = QDir(folder).filePath(QStringLiteral("flow-t%1.cgns").arg(step * 10));
        // A kept folder is written once for all rounds.
        if (!QFileInfo::exists(path))
            WriteStep(path, step);
        series.files.insert(step * 10, path);
    }
    return series;
}

void BM_LoadCgnsResultSeries(benchmark::State &state)
{
    const SSeriesFiles &series = SeriesFiles();
    qint64 opens = 0;
    qint64 peakKb = 0;
    for (auto _ : state) {
        auto *simulation = new CDorvaSimulation;
        const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kSeriesViewer);
        ResetPeak();
        const qint64 before = Cgns::OpenCount();
        const bool loaded = LoadCgnsResultSeries(*simulation, series.files, false, QMap<QString, bool>());
        opens = Cgns::OpenCount() - before;
        peakKb = StatusKb("VmHWM:");
        if (!loaded)
            state.SkipWithError("the series did not load");
        benchmark::DoNotOptimize(simulation->GetTimeStepCount());
        state.PauseTiming();
        CSolutionManager::Instance()->RemoveItemSolutions(id, -1, -1);
        CVariableManager::Instance()->RemoveSimulationVariables(id);
        CSimulationManager::Instance()->RemoveViewer(kSeriesViewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["steps"] = kSteps;
    state.counters["opens/step"] = double(opens) / kSteps;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_LoadCgnsResultSeries)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
