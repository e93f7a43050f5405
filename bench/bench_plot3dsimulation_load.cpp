// LIBS: vorna_plot3d
// The PLOT3D data loading of a transient Q series: LoadData of 200 blocks
// with N Q files (every block's five Q variables registered per file), then
// the same load again, as a reload does (every file already registered:
// nothing is registered twice, the managers re-time what they hold). Run
// with N and 2N files: twice the files should take about twice the time.
#include "modules/plot3d/plot3dsimulation.h"

#include "frame/simulationmanager.h"
#include "solution/solutionmanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace
{
constexpr int kBlocks = 200;
constexpr qint64 kViewer = 1;

// A binary PLOT3D word stream: little-endian, 4-byte integers and markers.
class CWords
{
public:
    CWords() : m_out(&m_bytes, QIODevice::WriteOnly) { m_out.setByteOrder(QDataStream::LittleEndian); }
    void Int(qint32 v) { m_out << v; }
    void Real(float v) { m_out.writeRawData(reinterpret_cast<const char *>(&v), 4); }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_out;
};

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Multi-block, 3-D, single precision, with record markers: kBlocks blocks of
// 2 x 1 x 1 nodes; a Q file adds the four conditions and five values a node.
QByteArray Plot3DFile(bool q)
{
    const qint32 points = 2;
    CWords w;
    w.Int(4), w.Int(kBlocks), w.Int(4);
    w.Int(12 * kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        w.Int(2), w.Int(1), w.Int(1);
    w.Int(12 * kBlocks);
    const int arrays = q ? 5 : 3;
    for (int b = 0; b < kBlocks; ++b) {
        if (q) {
            w.Int(16);
            for (float c : {0.5f, 2.0f, 1e6f, 0.0f})
                w.Real(c);
            w.Int(16);
        }
        w.Int(4 * points * arrays);
        for (int n = 0; n < points * arrays; ++n)
            w.Real(float(n + b));
        w.Int(4 * points * arrays);
    }
    return w.Bytes();
}

struct SSeries
{
    QTemporaryDir dir;
    QString grid;
    QStringList qFiles;
    QVector<qint64> codes;
};

// The grid and the largest series, written once; smaller runs take a prefix.
SSeries &Series(int files)
{
    static std::unique_ptr<SSeries> series;
    if (!series || series->qFiles.size() < files) {
        series = std::make_unique<SSeries>();
        series->grid = series->dir.filePath(QStringLiteral("grid.x"));
        Write(series->grid, Plot3DFile(false));
        const QByteArray q = Plot3DFile(true);
        for (int n = 0; n < files; ++n) {
            const QString path = series->dir.filePath(QStringLiteral("flow%1.q").arg(n + 1, 5, 10, QLatin1Char('0')));
            Write(path, q);
            series->qFiles.append(path);
            series->codes.append(n + 1);
        }
    }
    return *series;
}

void BM_LoadAndReloadQSeries(benchmark::State &state)
{
    const int files = int(state.range(0));
    SSeries &series = Series(4000);
    CDataPack grid;
    grid.SetString(QStringLiteral("FileName"), series.grid, QString());
    QVector<qint64> indices;
    QVector<IVector3D> dims;
    for (int b = 0; b < kBlocks; ++b) {
        indices.append(b);
        dims.append(IVector3D(2, 1, 1));
    }
    grid.SetInt64List(QStringLiteral("FileIndexList"), indices, QVector<qint64>());
    grid.SetInt64List(QStringLiteral("GridDimList"), grid.FlattenIVector3DList(dims), QVector<qint64>());
    grid.SetBool(QStringLiteral("IsTransient"), false, true);
    CDataPack q;
    q.SetString(QStringLiteral("FileName"), series.qFiles.first(), QString());
    q.SetStringList(QStringLiteral("TransientFileList"), series.qFiles.mid(0, files), QStringList());
    q.SetInt64List(QStringLiteral("TransientTimeCodeList"), series.codes.mid(0, files), QVector<qint64>());

    for (auto _ : state) {
        auto *simulation = new CPlot3DSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        simulation->LoadData(grid, q, {}, true, false);
        simulation->LoadData(grid, q, {}, true, false);
        benchmark::DoNotOptimize(simulation->GetTimeStepCount());
        state.PauseTiming();
        CSimulationManager::Instance()->RemoveViewer(kViewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["files"] = files;
    state.counters["registrations/s"] =
        benchmark::Counter(double(kBlocks) * files * 5, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadAndReloadQSeries)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kSecond)->Iterations(1);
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
