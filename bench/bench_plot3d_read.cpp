// LIBS: vorna_grid
// Opening a PLOT3D grid as a user waits for it: detection, block dimensions,
// then every block's coordinates and IBLANK values into fresh arrays. The
// grid is 8 million points in 4 blocks, double precision, IBLANK, Fortran
// record markers (224 MB); the file is in the page cache after writing.
// Reported as bytes_per_second over the file size.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kI = 200, kJ = 100, kK = 100, kBlocks = 4;

// Writes the grid once per process, little-endian, 4-byte integers and markers.
QString GridFile()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vorna-bench-XXXXXX")));
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("grid.xyz"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    auto put = [&file](qint32 v) { file.write(reinterpret_cast<const char *>(&v), 4); };
    put(4);
    put(qint32(kBlocks));
    put(4);
    put(qint32(4 * 3 * kBlocks));
    for (int b = 0; b < kBlocks; ++b) {
        put(qint32(kI));
        put(qint32(kJ));
        put(qint32(kK));
    }
    put(qint32(4 * 3 * kBlocks));
    const qint64 n = kI * kJ * kK;
    std::vector<double> xyz(static_cast<size_t>(n));
    std::vector<qint32> iblank(static_cast<size_t>(n));
    for (int b = 0; b < kBlocks; ++b) {
        const qint32 record = qint32(n * (3 * 8 + 4));
        put(record);
        for (int a = 0; a < 3; ++a) {
            for (qint64 p = 0; p < n; ++p)
                xyz[size_t(p)] = double(p % 997) * 0.5 + a + b;
            file.write(reinterpret_cast<const char *>(xyz.data()), n * 8);
        }
        for (qint64 p = 0; p < n; ++p)
            iblank[size_t(p)] = p % 13 == 0 ? 0 : 1;
        file.write(reinterpret_cast<const char *>(iblank.data()), n * 4);
        put(record);
    }
    return path;
}

void BM_OpenPlot3DGrid(benchmark::State &state)
{
    const QString path = GridFile();
    const qint64 size = QFile(path).size();
    if (path.isEmpty() || size != 224000000 + 4 * 8 + 12 + 48 + 8) {
        state.SkipWithError("could not write the grid file");
        return;
    }
    CGridIO io;
    for (auto _ : state) {
        CGridFileCaches::Instance()->ClearCaches();
        const int code = DetectGridFormat(path, true, true);
        const QVector<SBlockSize> dims = ReadGridDimensions(path);
        if (code != 26 || dims.size() != kBlocks) {
            state.SkipWithError("grid not detected");
            return;
        }
        std::vector<std::unique_ptr<CStructuredBlock>> blocks;
        std::vector<CCoordinateBuffer> iblank(static_cast<size_t>(dims.size()));
        for (int b = 0; b < dims.size(); ++b) {
            blocks.push_back(std::make_unique<CStructuredBlock>(path, b, 1, dims[b]));
            qint64 count = 0;
            if (io.ReadStructuredGrid(*blocks.back()) != CGridIO::Loaded
                || io.ReadStructuredIblank(path, b, iblank[size_t(b)], &count) != CGridIO::Loaded) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(blocks.back()->GetDoubleCoordinates(2)[count - 1]);
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_OpenPlot3DGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
