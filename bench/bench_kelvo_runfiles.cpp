// LIBS: vorna_kelvo
// The result files of a Kelvo run and its error words.
//
// BM_RegisterRunFiles: N Q files of one output over 200 zones, listed,
// matched block by block and registered (five variables per zone and file).
// Run with N and 2N: twice the files should take at most 2.2 times as long.
// BM_ErrorScan: the error words of one zone of 10 million cells, 1% of them
// flagged, scanned into cell lists and shown as packs in one viewer; the
// first pass loads the file, later ones scan what the manager holds.
// compare_errorscan_numpy.py times numpy's bit masks on the same words.
// Both report the peak resident memory.

#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"

#include "../tests/modules/kelvo/kelvotestsimulation.h"
#include "modules/kelvo/runresults.h"

#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdlib>

namespace
{
constexpr int kZones = 200;
constexpr qint64 kViewer = 1;
const IVector3D kBlock(2, 1, 1);

// Little-endian, 4-byte integers and markers, single precision.
class CWords
{
public:
    CWords() : m_out(&m_bytes, QIODevice::WriteOnly) { m_out.setByteOrder(QDataStream::LittleEndian); }
    void Int(qint32 v) { m_out << v; }
    void Real(float v) { m_out.writeRawData(reinterpret_cast<const char *>(&v), 4); }
    void RawWord(quint32 v) { m_out << v; }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_out;
};

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray QFileBytes()
{
    CWords w;
    w.Int(4);
    w.Int(kZones);
    w.Int(4);
    w.Int(12 * kZones);
    for (int b = 0; b < kZones; ++b) {
        w.Int(qint32(kBlock.x));
        w.Int(qint32(kBlock.y));
        w.Int(qint32(kBlock.z));
    }
    w.Int(12 * kZones);
    const qint32 points = qint32(kBlock.x * kBlock.y * kBlock.z);
    for (int b = 0; b < kZones; ++b) {
        w.Int(16);
        for (int n = 0; n < 4; ++n)
            w.Real(0.5f);
        w.Int(16);
        w.Int(20 * points);
        for (int n = 0; n < 5 * points; ++n)
            w.Real(1.0f);
        w.Int(20 * points);
    }
    return w.Bytes();
}

struct SRunDirectory
{
    explicit SRunDirectory(int files)
    {
        const QByteArray bytes = QFileBytes();
        for (int n = 0; n < files; ++n)
            WriteFile(dir.filePath(QStringLiteral("global_c-%1.q").arg((n + 1) * 10)), bytes);
        // Files of other outputs the listing passes over.
        for (int n = 0; n < files; ++n)
            WriteFile(dir.filePath(QStringLiteral("global_n-%1.q").arg((n + 1) * 10)), QByteArray("x"));
    }
    QTemporaryDir dir;
};

SKelvoRunOutput BenchOutput()
{
    SKelvoRunOutput output;
    output.name = QStringLiteral("global_c");
    for (int z = 0; z < kZones; ++z) {
        output.zoneNames.append(QStringLiteral("zone%1").arg(z));
        output.start.append(IVector3D(1, 1, 1));
        output.end.append(kBlock);
    }
    return output;
}

void AddZones(CTestKelvoSimulation &simulation, int count, const IVector3D &dims)
{
    for (int z = 0; z < count; ++z) {
        const qint64 id = simulation.CreateItem(0, 0, false, -1, -1, 0);
        auto *zone = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
        zone->SetAnalyzeName(QStringLiteral("zone%1").arg(z));
        zone->SetDimensions(dims);
    }
}

void ReportPeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_RegisterRunFiles(benchmark::State &state)
{
    const int files = int(state.range(0));
    SRunDirectory run(files);
    const QVector<SKelvoRunOutput> outputs{BenchOutput()};
    const QString logPath = run.dir.filePath(QStringLiteral("global.log"));
    for (auto _ : state) {
        state.PauseTiming();
        auto *simulation = new CTestKelvoSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        AddZones(*simulation, kZones, kBlock);
        state.ResumeTiming();
        simulation->RegisterRunFiles(logPath, 0, outputs);
        benchmark::DoNotOptimize(simulation->GetTimeStepCount());
        state.PauseTiming();
        // Closing the simulation releases what it registered.
        CSimulationManager::Instance()->RemoveViewer(kViewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["files"] = files;
    state.counters["registrations/s"] =
        benchmark::Counter(double(kZones) * files * 5, benchmark::Counter::kIsIterationInvariantRate);
    ReportPeakMemory(state);
}
BENCHMARK(BM_RegisterRunFiles)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

// The words as compare_errorscan_numpy.py makes them: every hundredth cell
// flagged, cycling through bits 12 to 31.
quint32 ErrorWord(qint64 n)
{
    return n % 100 == 0 ? (1u << (12 + (n / 100) % 20)) : quint32(n % 4096);
}

void BM_ErrorScan(benchmark::State &state)
{
    const IVector3D dims(250, 200, 200);
    const qint64 cells = dims.x * dims.y * dims.z;
    QTemporaryDir dir;
    {
        CWords w;
        w.Int(4);
        w.Int(1);
        w.Int(4);
        w.Int(16);
        w.Int(qint32(dims.x));
        w.Int(qint32(dims.y));
        w.Int(qint32(dims.z));
        w.Int(1);
        w.Int(16);
        w.Int(qint32(cells * 4));
        for (qint64 n = 0; n < cells; ++n)
            w.RawWord(ErrorWord(n));
        w.Int(qint32(cells * 4));
        WriteFile(dir.filePath(QStringLiteral("global_c.f")), w.Bytes());
        WriteFile(dir.filePath(QStringLiteral("global_c.nam")), QByteArray("vorna.err\n"));
    }
    SKelvoRunOutput output;
    output.name = QStringLiteral("global_c");
    output.location = 2;
    output.zoneNames.append(QStringLiteral("zone0"));
    output.start.append(IVector3D(1, 1, 1));
    output.end.append(dims);

    // The solution manager finds times through the open simulation; each
    // pass also makes the packs of its viewer, as the import does.
    auto *simulation = new CTestKelvoSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
    AddZones(*simulation, 1, dims);
    simulation->RegisterRunFiles(dir.filePath(QStringLiteral("global.log")), 0, {output});
    const qint64 variableId =
        CVariableManager::Instance()->FindVariable(simulationId, QStringLiteral("VORNA.ERR"), 2);
    ISolution *words = variableId == -1 ? nullptr
                                        : CSolutionManager::Instance()->GetSolution(
                                              variableId, simulationId, simulation->GetItemIdsOfKind(0).value(0, -1),
                                              -1.0, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
    if (!words) {
        state.SkipWithError(variableId == -1 ? "no error-code variable" : "no error words");
        CSimulationManager::Instance()->RemoveViewer(kViewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    words->Dispose();
    for (auto _ : state)
        simulation->ReadErrorFile();
    CSimulationManager::Instance()->RemoveViewer(kViewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["cells/s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate);
    ReportPeakMemory(state);
}
BENCHMARK(BM_ErrorScan)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The managers find the open simulations through the frame's host.
    CFrameDocumentHost host;
    DocumentHost::Install(&host);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DocumentHost::Install(nullptr);
    return 0;
}
