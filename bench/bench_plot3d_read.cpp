// LIBS: vorna_grid
// Opening a PLOT3D grid as a user waits for it: detection, block dimensions,
// then every block's coordinates and IBLANK values, read together into one
// fresh allocation and held at the end. Four blocks, double precision,
// IBLANK, Fortran record markers; the argument is the block size, from a
// 10 MB to a 1 GB file (the 28 MB and 30 MB cases have arrays just under and
// just over 2 MiB). The file is in the page cache after writing.
// BM_OpenPlot3DGrid gives every repetition fresh memory, as the first read
// in a process has: the memory kept from the last repetition's freed arrays
// is handed back first, and left to itself the C library would hand arrays
// under its adaptive mapping threshold back from the heap it kept, already
// faulted in. BM_ReopenPlot3DGrid reads the grid again after the last read
// was freed, as a time step or a reopened file does: into the kept memory,
// up to its limit (the 1 GB grid is over it and comes fresh). The cold
// variant drops the file (and only it) from the page cache before each
// read. Reported: bytes_per_second over the file size, ms_per_100mb;
// peak_ratio, the peak resident memory the read added over the bytes of
// coordinates and IBLANK values, the kept memory resident before the read
// counted as added; kept_mb, the freed memory kept after a repetition.

#include "benchmemory.h"
#include "grid/gridio/coordinatebuffer.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kBlocks = 4;

struct SShape
{
    qint64 i, j, k;
    qint64 Points() const { return i * j * k; }
};

// Block shapes by case number.
const SShape kShapes[] = {{60, 60, 24},   {64, 65, 61},   {64, 65, 65},
                          {160, 100, 56}, {200, 100, 100}, {200, 200, 223}};

qint64 FileSize(const SShape &s)
{
    return 4 * 3 + 4 * 3 * kBlocks + 8 + kBlocks * (s.Points() * 28 + 8);
}

// Writes the grid once per process and case, little-endian, 4-byte integers and markers.
QString GridFile(int which)
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vorna-bench-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("grid%1.xyz").arg(which));
    const SShape s = kShapes[which];
    if (QFile(path).size() == FileSize(s))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    auto put = [&file](qint32 v) { file.write(reinterpret_cast<const char *>(&v), 4); };
    put(4);
    put(qint32(kBlocks));
    put(4);
    put(qint32(4 * 3 * kBlocks));
    for (int b = 0; b < kBlocks; ++b) {
        put(qint32(s.i));
        put(qint32(s.j));
        put(qint32(s.k));
    }
    put(qint32(4 * 3 * kBlocks));
    const qint64 n = s.Points();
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
    return file.flush() ? path : QString();
}

// Writes the file's dirty pages out and drops its pages from the page cache.
bool DropFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

// What every open does first: format detection and block dimensions, from
// empty caches. False unless the file is the benchmark's grid.
bool DetectFromEmptyCaches(const QString &path, QVector<SBlockSize> *dims)
{
    CGridFileCaches::Instance()->ClearCaches();
    const int code = DetectGridFormat(path, true, true);
    *dims = ReadGridDimensions(path);
    return code == 26 && dims->size() == kBlocks;
}

// The memory a repetition starts from.
enum class EMemory
{
    Fresh,
    KeptFromLastRead
};

// Detects and reads the grid as vorna-gridinfo does: all blocks and IBLANK
// values together. Returns the bytes held, 0 when it fails.
qint64 ReadGrid(const QString &path, CGridIO &io, std::vector<std::unique_ptr<CStructuredBlock>> &blocks,
                std::vector<SIblankValues> &iblank)
{
    QVector<SBlockSize> dims;
    if (!DetectFromEmptyCaches(path, &dims))
        return 0;
    std::vector<CStructuredBlock *> blockPointers;
    for (int b = 0; b < dims.size(); ++b) {
        blocks.push_back(std::make_unique<CStructuredBlock>(path, b, 1, dims[b]));
        blockPointers.push_back(blocks.back().get());
    }
    if (io.ReadStructuredGrids(blockPointers, &iblank) != CGridIO::Loaded)
        return 0;
    qint64 held = 0;
    for (int b = 0; b < dims.size(); ++b) {
        held += dims[b].PointCount() * 24 + iblank[size_t(b)].buffer.Size();
        benchmark::DoNotOptimize(blocks[size_t(b)]->GetDoubleCoordinates(2)[iblank[size_t(b)].count - 1]);
    }
    return held;
}

void OpenGrid(benchmark::State &state, bool cold, EMemory memory)
{
    // A fixed threshold (the library's default) turns its adaptation off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const int which = int(state.range(0));
    const QString path = GridFile(which);
    const qint64 size = QFile(path).size();
    if (path.isEmpty() || size != FileSize(kShapes[which])) {
        state.SkipWithError("could not write the grid file");
        return;
    }
    CGridIO io;
    // Nothing kept from another case.
    CCoordinateBuffer::ReleaseFreedMemory();
    if (memory == EMemory::KeptFromLastRead) {
        std::vector<std::unique_ptr<CStructuredBlock>> blocks;
        std::vector<SIblankValues> iblank;
        if (ReadGrid(path, io, blocks, iblank) == 0) {
            state.SkipWithError("read failed");
            return;
        }
    }
    double peakRatio = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold && !DropFromPageCache(path)) {
            state.SkipWithError("could not drop the file from the page cache");
            return;
        }
        if (memory == EMemory::Fresh)
            CCoordinateBuffer::ReleaseFreedMemory();
        ResetPeak();
        const qint64 before = StatusKb("VmRSS:") * 1024 - CCoordinateBuffer::FreedBytesKept();
        state.ResumeTiming();
        std::vector<std::unique_ptr<CStructuredBlock>> blocks;
        std::vector<SIblankValues> iblank;
        const qint64 held = ReadGrid(path, io, blocks, iblank);
        if (held == 0) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        peakRatio = double(StatusKb("VmHWM:") * 1024 - before) / double(held);
        blocks.clear();
        iblank.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_mb"] = double(size) / 1e6;
    state.counters["array_bytes"] = double(kShapes[which].Points() * 8);
    state.counters["peak_ratio"] = peakRatio;
    state.counters["kept_mb"] = double(CCoordinateBuffer::FreedBytesKept()) / 1e6;
    state.counters["ms_per_100mb"] =
        benchmark::Counter(double(size) / 1e8 * 1e-3, benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}
void BM_OpenPlot3DGrid(benchmark::State &state)
{
    OpenGrid(state, false, EMemory::Fresh);
}
BENCHMARK(BM_OpenPlot3DGrid)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReopenPlot3DGrid(benchmark::State &state)
{
    OpenGrid(state, false, EMemory::KeptFromLastRead);
}
BENCHMARK(BM_ReopenPlot3DGrid)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed part of every open: format detection and block dimensions,
// from empty caches.
void BM_DetectPlot3DGrid(benchmark::State &state)
{
    const QString path = GridFile(0);
    for (auto _ : state) {
        QVector<SBlockSize> dims;
        if (!DetectFromEmptyCaches(path, &dims)) {
            state.SkipWithError("grid not detected");
            return;
        }
    }
}
BENCHMARK(BM_DetectPlot3DGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Up to the 224 MB file: the disk is shared.
void BM_OpenPlot3DGridCold(benchmark::State &state)
{
    OpenGrid(state, true, EMemory::Fresh);
}
BENCHMARK(BM_OpenPlot3DGridCold)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
