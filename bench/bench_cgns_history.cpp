// LIBS: vorna_cgns HDF5::HDF5
// A long convergence history (200,000 iterations x 30 arrays of doubles)
// read through the metadata cache into a convergence item, the cache emptied
// before each round so the file is read every time; time, the item's peak
// resident growth against the 48 MB of doubles. With VORNA_HISTORY_FILE set
// the file is written there and kept, for compare_cgnshistory_h5py.py.

#include "grid/gridio/cgnsmetadata.h"
#include "modules/cgns/cgnsconvergenceitem.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../tests/grid/cgnsfixtures.h"
#include "benchmemory.h"

#include <vector>

namespace {

constexpr qint64 kIterations = 200000;
constexpr int kArrays = 30;

void WriteHistory(const QString &path)
{
    CgnsFixture::CHdfCgnsWriter writer(path);
    const QByteArray base = writer.Base("Base", 3, 3);
    const QByteArray history = writer.Empty(base, "GlobalConvergenceHistory", "ConvergenceHistory_t");
    std::vector<double> values(size_t(kIterations), 0.0);
    for (int a = 0; a < kArrays; ++a) {
        for (qint64 i = 0; i < kIterations; ++i)
            values[size_t(i)] = (a + 1) * 1e-3 / double(i + 1);
        const QByteArray name = "Residual" + QByteArray::number(a + 1);
        writer.Real8(history, name.constData(), "DataArray_t", {kIterations}, values);
    }
}

void BM_CgnsHistoryIntoItem(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QByteArray given = qgetenv("VORNA_HISTORY_FILE");
    static const QString path = given.isEmpty() ? dir.filePath(QStringLiteral("history.cgns"))
                                                : QString::fromLocal8Bit(given);
    static const bool written = (WriteHistory(path), true);
    Q_UNUSED(written);
    double peakRatio = 0.0;
    for (auto _ : state) {
        ClearCgnsMetadataCache();
        ResetPeak();
        const qint64 before = StatusKb("VmRSS:") * 1024;
        CCgnsConvergenceItem item(1000, 256);
        item.SetString(QStringLiteral("FileName"), path, QString());
        item.SetInt64(QStringLiteral("HistoryIndex"), 0, CCgnsConvergenceItem::kNoHistoryIndex);
        if (!item.LoadHistory() || item.GetLogRowCount() != kIterations) {
            state.SkipWithError("reading the history failed");
            return;
        }
        ClearCgnsMetadataCache();
        const qint64 held = StatusKb("VmRSS:") * 1024 - before;
        peakRatio = double(StatusKb("VmHWM:") * 1024 - before) / double(kIterations * kArrays * 8);
        state.counters["item_ratio"] = double(held) / double(kIterations * kArrays * 8);
    }
    state.counters["peak_ratio"] = peakRatio;
}
BENCHMARK(BM_CgnsHistoryIntoItem)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
