// Fuzzes the structured block reader, including files whose cached format
// no longer matches their bytes (a file rewritten after detection).

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Compares raw bytes, so equal NaN patterns match while 0.0 and -0.0 differ. The element width
// comes from a's precision alone, so both blocks must have been constructed with the same one, as
// the callers here do.
bool SameCoordinates(const CStructuredBlock &a, const CStructuredBlock &b)
{
    if (a.GetPointCount() != b.GetPointCount())
        return false;
    const size_t bytes = size_t(a.GetPointCount()) * (a.GetPrecision() == 1 ? 8 : 4);
    // With zero points the loop body never runs, so the coordinate pointers of an empty block are
    // not touched and two empty blocks count as equal.
    for (int axis = 0; axis < 3 && bytes > 0; ++axis) {
        const void *x = a.GetPrecision() == 1 ? static_cast<const void *>(a.GetDoubleCoordinates(axis))
                                              : static_cast<const void *>(a.GetFloatCoordinates(axis));
        const void *y = b.GetPrecision() == 1 ? static_cast<const void *>(b.GetDoubleCoordinates(axis))
                                              : static_cast<const void *>(b.GetFloatCoordinates(axis));
        if (std::memcmp(x, y, bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

// Settles a format code first, then reads up to eight blocks in three ways: all together, one by
// one, and one by one with their iblank values. A disagreement between the ways traps, which the
// fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    Q_UNUSED(quiet);
    // One name serves every input of this process; the process id keeps parallel fuzzers apart.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("vorna-fuzz-read-%1.xyz").arg(qint64(getpid())));
    {
        // The inner scope closes the file, flushing its bytes before detection opens it.
        // Truncating keeps the tail of a longer earlier input out.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CGridFileCaches *caches = CGridFileCaches::Instance();
    // The path is reused, so results cached for the previous input must go before detection runs.
    caches->ClearCaches();
    int code = DetectGridFormat(path, true, false);
    if (code == 0 || IsTextPlot3DFormat(code)) {
        // Pretend the file was detected before it changed: a binary code and
        // a layout chosen from the input's size.
        static const int binaryCodes[] = {2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
        // For example, size 100 gives index 4 and so code 6, byteSwap 1 (100 / 32 = 3, odd) and
        // intSize 8 (100 / 64 = 1); a nonzero record marker size becomes 4 (100 / 128 = 0).
        code = binaryCodes[size % 32];
        SGridFileFormat f = SGridFileFormat::FromCode(code);
        f.byteSwap = quint8((size / 32) % 2);
        f.intSize = (size / 64) % 2 ? 8 : 4;
        // A zero marker size stays zero, so a layout without record markers does not gain them.
        if (f.recordMarkerSize)
            f.recordMarkerSize = (size / 128) % 2 ? 8 : 4;
        // Both entries must be stored before the dimensions and blocks are read, since the
        // mismatch under test lies between them and the bytes.
        caches->StoreFormatCode(path, code);
        caches->StoreDescriptor(path, f);
    }
    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    CGridIO io;
    const int precision = IsDoublePrecisionFormat(code) ? 1 : 0;
    // Read together into one allocation, the blocks must come out as the
    // reads per block gave them.
    const bool withIblank = HasIblankFormat(code);
    // Owns the blocks; the raw pointers in blocks stay valid as this vector grows because each
    // block has its own heap allocation.
    std::vector<std::unique_ptr<CStructuredBlock>> held;
    std::vector<CStructuredBlock *> blocks;
    for (int b = 0; b < dims.size() && b < 8; ++b) {
        held.push_back(std::make_unique<CStructuredBlock>(path, b, precision, dims[b]));
        blocks.push_back(held.back().get());
    }
    std::vector<SIblankValues> wholeIblank;
    const bool wholeLoaded = io.ReadStructuredGrids(blocks, withIblank ? &wholeIblank : nullptr) == CGridIO::Loaded;
    // Gathers the outcome of the separate reads, iblank included where the format has it, for
    // comparison with wholeLoaded after the loop.
    bool allLoaded = true;
    for (int b = 0; b < dims.size() && b < 8; ++b) {
        CStructuredBlock grid(path, b, precision, dims[b]);
        const int gridStatus = io.ReadStructuredGrid(grid);
        allLoaded = allLoaded && gridStatus == CGridIO::Loaded;
        // Coordinates are compared only when both reads succeeded; differing outcomes are judged
        // after the loop.
        if (wholeLoaded && gridStatus == CGridIO::Loaded && !SameCoordinates(grid, *blocks[size_t(b)]))
            __builtin_trap();
        if (HasIblankFormat(code)) {
            SIblankValues iblank;
            const int iblankStatus = io.ReadStructuredIblank(path, b, iblank);
            // Read together into one allocation, the block must come out as
            // the two reads apart gave it.
            CStructuredBlock together(path, b, precision, dims[b]);
            SIblankValues values;
            const bool loaded = io.ReadStructuredGrid(together, values) == CGridIO::Loaded;
            // The combined read must succeed exactly when the coordinate read and the iblank read
            // both did.
            if (loaded != (gridStatus == CGridIO::Loaded && iblankStatus == CGridIO::Loaded))
                __builtin_trap();
            if (loaded
                && (!SameCoordinates(grid, together) || values.count != iblank.count || values.width != iblank.width
                    || (values.buffer.Size() > 0
                        && std::memcmp(values.buffer.Data(), iblank.buffer.Data(), size_t(values.buffer.Size())) != 0)))
                __builtin_trap();
            allLoaded = allLoaded && loaded;
            // Entries of wholeIblank are looked at only after a successful joint read.
            const SIblankValues *whole = wholeLoaded ? &wholeIblank[size_t(b)] : nullptr;
            if (whole && loaded
                && (whole->count != values.count || whole->width != values.width
                    || whole->buffer.Size() != values.buffer.Size()
                    || (values.buffer.Size() > 0
                        && std::memcmp(whole->buffer.Data(), values.buffer.Data(), size_t(values.buffer.Size())) != 0)))
                __builtin_trap();
        }
    }
    // Binary files only: other blocks are read one at a time.
    if (IsBinaryPlot3DFormat(code) && !blocks.empty() && wholeLoaded != allLoaded)
        __builtin_trap();
    // A failed joint read must leave every block empty, even those whose own data was readable.
    if (!wholeLoaded)
        for (const CStructuredBlock *block : blocks)
            if (block->GetPointCount() != 0)
                __builtin_trap();
    return 0;
}
