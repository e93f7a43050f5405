#include "grid/gridio/gridio.h"

#include "core/debuglog.h"
#include "core/fanout.h"
#include "core/parallelranges.h"
#include "core/services/taskmanager.h"
#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/probedfile.h"
#include "grid/gridio/textscanner.h"
#include "grid/igrid.h"
#include "grid/savegridtask.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Staging size for byte-swapped reads: small enough to stay in cache, so the
// destination array is written once.
constexpr qint64 kStagingBytes = qint64(256) << 10;
// Arrays over this size are read by several threads, a piece each.
constexpr qint64 kParallelReadPiece = qint64(8) << 20;

void LogGridIO(const QString &text, int level)
{
    CDebugLog::Instance()->Log(text, level);
}

int Plot3DDimensionCount(int code)
{
    return (code >= 2 && code <= 13) || (code >= 26 && code <= 33) ? 3 : 2;
}

// Reads exactly bytes at offset; false on a short read (error 0) or an
// error (its errno).
bool ReadAt(int fd, qint64 offset, void *dest, qint64 bytes, int &error)
{
    auto *out = static_cast<char *>(dest);
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, out, size_t(qMin<qint64>(bytes, qint64(1) << 30)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return false;
        }
        out += got;
        offset += got;
        bytes -= got;
    }
    return true;
}

template<typename Word, typename Swap>
void SwapCopy(const unsigned char *src, Word *dst, qint64 count, Swap swap)
{
    for (qint64 n = 0; n < count; ++n) {
        Word w;
        std::memcpy(&w, src + n * qint64(sizeof(Word)), sizeof(Word));
        dst[n] = swap(w);
    }
}

// The reversal is done while copying out of a small staging buffer so the
// destination is touched once.
bool ReadWordsInOrder(int fd, qint64 offset, unsigned char *out, qint64 count, int wordSize, bool swap, int &error)
{
    const qint64 bytes = count * wordSize;
    if (!swap)
        return ReadAt(fd, offset, out, bytes, error);
    std::unique_ptr<unsigned char[]> staging(new unsigned char[size_t(qMin(bytes, kStagingBytes))]);
    const qint64 wordsPerChunk = kStagingBytes / wordSize;
    for (qint64 done = 0; done < count; done += wordsPerChunk) {
        const qint64 n = qMin(wordsPerChunk, count - done);
        if (!ReadAt(fd, offset + done * wordSize, staging.get(), n * wordSize, error))
            return false;
        if (wordSize == 8)
            SwapCopy(staging.get(), reinterpret_cast<quint64 *>(out + done * 8), n,
                     [](quint64 v) { return __builtin_bswap64(v); });
        else
            SwapCopy(staging.get(), reinterpret_cast<quint32 *>(out + done * 4), n,
                     [](quint32 v) { return __builtin_bswap32(v); });
    }
    return true;
}

// Keeps the first error one of several threads reports.
void KeepFirstError(std::atomic<int> &first, int error)
{
    int none = 0;
    first.compare_exchange_strong(none, error);
}

} // namespace

// Large arrays are read in pieces by several threads, so copying out of the
// page cache and reversing bytes run side by side.
bool ReadWords(int fd, qint64 offset, void *dest, qint64 count, int wordSize, bool swap, int *error)
{
    auto *out = static_cast<unsigned char *>(dest);
    const qint64 wordsPerPiece = kParallelReadPiece / wordSize;
    int failure = 0;
    if (count <= wordsPerPiece) {
        const bool read = ReadWordsInOrder(fd, offset, out, count, wordSize, swap, failure);
        if (!read && error)
            *error = failure;
        return read;
    }
    std::atomic<bool> failed{false};
    std::atomic<int> firstError{0};
    ForEachRange(count, wordsPerPiece, [&](qint64 begin, qint64 end) {
        if (failed.load(std::memory_order_relaxed))
            return;
        int pieceError = 0;
        if (!ReadWordsInOrder(fd, offset + begin * wordSize, out + begin * wordSize, end - begin, wordSize, swap,
                              pieceError)) {
            KeepFirstError(firstError, pieceError);
            failed = true;
        }
    });
    if (failed && error)
        *error = firstError;
    return !failed;
}

namespace {

bool PlausibleBlock(const SBlockSize &d)
{
    return d.i >= 1 && d.i <= kMaxPlot3DDimension && d.j >= 1 && d.j <= kMaxPlot3DDimension && d.k >= 1 && d.k <= kMaxPlot3DDimension;
}

QVector<SBlockSize> ReadTextDimensions(const QString &fileName, int code)
{
    CTextScanner scanner;
    if (!scanner.Open(fileName))
        return {};
    qint64 nb = 1;
    if (IsMultiBlockFormat(code) && (!scanner.ReadInteger(&nb) || nb < 1 || nb > 10000))
        return {};
    const int ndim = Is3DFormat(code) ? 3 : 2;
    QVector<SBlockSize> dims;
    for (qint64 b = 0; b < nb; ++b) {
        qint64 d[3] = {1, 1, 1};
        for (int a = 0; a < ndim; ++a) {
            if (!scanner.ReadInteger(&d[a]) || d[a] < 1 || d[a] > kMaxPlot3DDimension)
                return {};
        }
        dims.append({d[0], d[1], d[2]});
    }
    return dims;
}

QVector<SBlockSize> ReadBinaryDimensions(const QString &fileName, int code)
{
    const SGridFileFormat format = EffectiveGridFileFormat(fileName, code);
    // Reads the header in one go, as a buffered file would, with fewer calls.
    CProbedFile header(fileName.trimmed());
    if (!header.IsOpen())
        return {};
    QIODevice &file = header.Reader();
    const bool markers = !format.ascii && format.recordMarkerSize != 0;
    const int ndim = Plot3DDimensionCount(code);

    qint64 count = 1;
    if (markers)
        ReadRecordMarker(file, format);
    if (IsMultiBlockFormat(code)) {
        count = ReadFileInteger(file, format, 1);
        const qint64 remaining = qMax<qint64>(0, file.size() - file.pos());
        const qint64 fit = remaining / qMax<qint64>(1, qint64(format.intSize) * ndim);
        if (count < 1 || count > fit) {
            LogGridIO(QStringLiteral("PLOT3D: %1 declares %2 grids, but only %3 fit in the remaining %4 bytes. "
                               "The format descriptor does not match this file.")
                    .arg(fileName)
                    .arg(count)
                    .arg(fit)
                    .arg(remaining),
                2);
            return {};
        }
        if (markers) {
            ReadRecordMarker(file, format);
            ReadRecordMarker(file, format);
        }
    }
    QVector<SBlockSize> dims;
    dims.reserve(int(count));
    for (qint64 b = 0; b < count; ++b) {
        qint64 d[3] = {1, 1, 1};
        ReadFileIntegers(file, format, ndim, d);
        dims.append({d[0], d[1], d[2]});
    }
    return dims;
}

// A concrete grid as the block reader sees it.
class CGridBlockAccess
{
public:
    explicit CGridBlockAccess(IGrid &grid) : m_grid(grid) {}
    QString GetName() const { return m_grid.GetName(); }
    qint64 GetBlockIndex() const { return m_grid.GetBlockIndex(); }
    int GetPrecision() const { return m_grid.GetPrecision(); }
    SBlockSize GetDimensions() const
    {
        const IVector3D d = m_grid.GetDimensions();
        return {d.x, d.y, d.z};
    }
    void SetDimensions(const SBlockSize &d) { m_grid.SetDimensions(IVector3D(d.i, d.j, d.k)); }
    bool AllocateCoordinates(qint64 n) { return m_grid.AllocateCoordinates(n); }
    double *GetDoubleCoordinates(int axis) { return m_grid.GetDoubleCoordinates(axis); }
    float *GetFloatCoordinates(int axis) { return m_grid.GetFloatCoordinates(axis); }
    IGrid &Grid() { return m_grid; }

private:
    IGrid &m_grid;
};

int ReadCgnsBlock(CStructuredBlock &grid)
{
    return ReadCgnsBlockCoordinates(grid);
}

int ReadCgnsBlock(CGridBlockAccess &grid)
{
    return ReadCgnsBlockCoordinates(grid.Grid());
}

} // namespace

SGridFileFormat EffectiveGridFileFormat(const QString &fileName, int code)
{
    const SGridFileFormat cached = CGridFileCaches::Instance()->FindDescriptor(fileName);
    return cached.valid ? cached : SGridFileFormat::FromCode(code);
}

QVector<SBlockSize> ReadGridDimensions(const QString &fileName)
{
    CGridFileCaches *caches = CGridFileCaches::Instance();
    const QVector<SBlockSize> cached = caches->FindBlockDimensions(fileName);
    if (!cached.isEmpty())
        return cached;

    const int code = DetectGridFormat(fileName, true, true);
    QVector<SBlockSize> dims;
    if (code == GridFormat_StructuredCgns) {
        dims = ReadCgnsBlockSizes(fileName.trimmed());
    } else if (code == GridFormat_StarCDText) {
        QFile file(fileName.trimmed());
        const qint64 lineLength = file.open(QIODevice::ReadOnly) ? StarCDVertexLineLength(file) : 0;
        if (lineLength > 0)
            dims.append({file.size() / lineLength, 1, 1});
    } else if (IsTextPlot3DFormat(code)) {
        dims = ReadTextDimensions(fileName.trimmed(), code);
    } else if (IsBinaryPlot3DFormat(code)) {
        dims = ReadBinaryDimensions(fileName, code);
    }
    if (!dims.isEmpty())
        caches->StoreBlockDimensions(fileName, dims);
    return dims;
}

SBlockSize GetBlockDimensions(const QString &fileName, qint64 blockIndex)
{
    const QVector<SBlockSize> dims = ReadGridDimensions(fileName);
    if (blockIndex < 0 || blockIndex >= dims.size())
        return {0, 0, 0};
    return dims.at(int(blockIndex));
}

qint64 Plot3DBlockOffset(int code, const SGridFileFormat &format, const QVector<SBlockSize> &dims, qint64 b)
{
    if (b < 0 || b >= dims.size())
        return -1;
    const qint64 nb = dims.size();
    const qint64 ndim = Plot3DDimensionCount(code);
    const qint64 realSize = IsDoublePrecisionFormat(code) ? 8 : 4;
    const qint64 intSize = format.intSize;
    const bool iblank = HasIblankFormat(code);
    const bool multiBlock = IsMultiBlockFormat(code);

    qint64 offset = intSize * nb * ndim + (multiBlock ? intSize : 0);
    for (qint64 c = 0; c < b; ++c) {
        const SBlockSize &d = dims.at(int(c));
        if (!PlausibleBlock(d))
            return -1;
        offset += d.PointCount() * (realSize * ndim + (iblank ? intSize : 0));
    }
    const qint64 m = format.recordMarkerSize;
    if (!format.ascii && m != 0)
        offset += m * (2 * b + 3) + (multiBlock ? 2 * m : 0);
    return offset;
}

CStructuredBlock::CStructuredBlock(const QString &fileName, qint64 blockIndex, int precision, const SBlockSize &dims)
    : m_fileName(fileName), m_blockIndex(blockIndex), m_precision(precision), m_dims(dims)
{
}

bool CStructuredBlock::AllocateCoordinates(qint64 pointCount)
{
    FreeCoordinates();
    if (pointCount < 0)
        return false;
    const qint64 word = m_precision == 1 ? 8 : 4;
    if (!m_coords.Allocate(3 * pointCount * word))
        return false;
    m_pointCount = pointCount;
    return true;
}

bool CStructuredBlock::AllocateCoordinates(qint64 pointCount, CCoordinateBuffer &alongside, qint64 alongsideBytes)
{
    FreeCoordinates();
    alongside.Free();
    if (pointCount < 0)
        return false;
    const qint64 word = m_precision == 1 ? 8 : 4;
    if (!m_coords.AllocateWith(3 * pointCount * word, alongside, alongsideBytes))
        return false;
    m_pointCount = pointCount;
    return true;
}

bool CStructuredBlock::TakeCoordinates(qint64 pointCount, CCoordinateBuffer &slice)
{
    FreeCoordinates();
    const qint64 word = m_precision == 1 ? 8 : 4;
    if (pointCount < 0 || slice.Size() != 3 * pointCount * word)
        return false;
    m_coords = std::move(slice);
    m_pointCount = pointCount;
    return true;
}

void CStructuredBlock::FreeCoordinates()
{
    m_coords.Free();
    m_pointCount = 0;
}

double *CStructuredBlock::GetDoubleCoordinates(int axis)
{
    return m_precision == 1 && axis >= 0 && axis < 3 && m_coords.Data()
        ? m_coords.As<double>() + qint64(axis) * m_pointCount
        : nullptr;
}

float *CStructuredBlock::GetFloatCoordinates(int axis)
{
    return m_precision == 0 && axis >= 0 && axis < 3 && m_coords.Data()
        ? m_coords.As<float>() + qint64(axis) * m_pointCount
        : nullptr;
}

const double *CStructuredBlock::GetDoubleCoordinates(int axis) const
{
    return const_cast<CStructuredBlock *>(this)->GetDoubleCoordinates(axis);
}

const float *CStructuredBlock::GetFloatCoordinates(int axis) const
{
    return const_cast<CStructuredBlock *>(this)->GetFloatCoordinates(axis);
}

int CGridIO::ReadStructuredGrid(CStructuredBlock &grid)
{
    return ReadBlock(grid, [&grid](qint64 n) { return grid.AllocateCoordinates(n); });
}

int CGridIO::ReadStructuredBlock(IGrid *grid)
{
    if (!grid)
        return LoadFailed;
    CGridBlockAccess access(*grid);
    return ReadBlock(access, [&access](qint64 n) { return access.AllocateCoordinates(n); });
}

bool CGridIO::SaveGrids(const QString &fileName, int formatCode, const QVector<IGrid *> &grids,
                        const QVector<IVector3D> &firstIndices, const QVector<IVector3D> &lastIndices)
{
    m_status = 6;
    auto *task = new CSaveGridTask(this, fileName, formatCode, grids, firstIndices, lastIndices);
    m_status = task->Run();
    CTaskManager::Instance()->RemoveTask(task);
    return m_status == TaskStatusDone;
}

void CGridIO::TaskFinished(qlonglong taskId, TaskStatus_e status)
{
    Q_UNUSED(taskId);
    m_status = status;
}

GridReaderFactory MakeGridFileReaderFactory()
{
    return [] { return std::unique_ptr<IGridReader>(new CGridIO()); };
}

namespace {

// A grid file opened for the reads of its blocks, sized once.
struct SOpenGridFile
{
    QFile file;
    qint64 size = 0;

    // Opens the file (trimmed name) unless it is open already; false when
    // it cannot be opened.
    bool Open(const QString &name)
    {
        if (file.isOpen())
            return true;
        file.setFileName(name.trimmed());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        size = file.size();
        return true;
    }
};

// Where a block's coordinates lie in a binary PLOT3D file.
struct SBlockPlace
{
    qint64 offset = 0;
    qint64 count = 0;
    int realSize = 8;
    int ndim = 3;
    bool swap = false;
};

// Checks a block against its file (of format code) and finds its
// coordinates in it, the file left open; Loaded or LoadFailed (logged).
template<typename Block>
int LocateBlock(Block &grid, int code, SOpenGridFile &file, SBlockPlace &place)
{
    const QString name = grid.GetName();
    if (IsTextPlot3DFormat(code))
        return CGridIO::LoadFailed;
    if (!IsBinaryPlot3DFormat(code)) {
        // Otherwise an unrecognised file would be reported as a precision
        // or index problem.
        LogGridIO(QStringLiteral("Unrecognised grid file format: %1").arg(name), 0);
        return CGridIO::LoadFailed;
    }

    const bool isDouble = IsDoublePrecisionFormat(code);
    if (isDouble != (grid.GetPrecision() == 1)) {
        LogGridIO(QStringLiteral("Invalid grid precision"), 0);
        return CGridIO::LoadFailed;
    }

    const QVector<SBlockSize> dims = ReadGridDimensions(name);
    const qint64 b = grid.GetBlockIndex();
    if (b < 0 || b >= dims.size()) {
        LogGridIO(QStringLiteral("Invalid File Index: %1 of %2)").arg(b + 1).arg(dims.size()), 0);
        return CGridIO::LoadFailed;
    }
    const SBlockSize block = dims.at(int(b));
    if (block != grid.GetDimensions()) {
        const SBlockSize own = grid.GetDimensions();
        LogGridIO(QStringLiteral("Grid Dimensions dont match %1 %2")
                .arg(name, QStringLiteral("%1 %2 %3").arg(own.i).arg(own.j).arg(own.k)),
            0);
        grid.SetDimensions(block);
        return CGridIO::LoadFailed;
    }

    // Dimensions read after detection may come from a changed file; the
    // point count must not overflow.
    if (!PlausibleBlock(block)) {
        LogGridIO(QStringLiteral("Failed to read from file"), 0);
        return CGridIO::LoadFailed;
    }
    const qint64 n = block.PointCount();
    LogGridIO(QStringLiteral("use fopen to open file %1").arg(name), 2);
    if (!file.Open(name)) {
        LogGridIO(QStringLiteral("Unable to open file"), 0);
        return CGridIO::LoadFailed;
    }

    const SGridFileFormat format = EffectiveGridFileFormat(name, code);
    const int realSize = isDouble ? 8 : 4;
    const int ndim = Plot3DDimensionCount(code);
    const qint64 offset = Plot3DBlockOffset(code, format, dims, b);
    // The block must lie inside the file before anything is allocated, so a
    // header that lies about its sizes cannot ask for a huge allocation.
    if (offset < 0 || offset + n * realSize * ndim > file.size) {
        LogGridIO(QStringLiteral("Failed to read from file"), 0);
        return CGridIO::LoadFailed;
    }
    place.offset = offset;
    place.count = n;
    place.realSize = realSize;
    place.ndim = ndim;
    place.swap = format.byteSwap != 0;
    return CGridIO::Loaded;
}

// Reads the located coordinates into the block's allocated arrays; Loaded
// or LoadFailed (logged).
template<typename Block>
int ReadCoordinates(SOpenGridFile &file, const SBlockPlace &place, Block &grid)
{
    if (!file.file.seek(place.offset)) {
        LogGridIO(QStringLiteral("failed to seek file"), 0);
        return CGridIO::LoadFailed;
    }
    const int fd = file.file.handle();
    for (int axis = 0; axis < place.ndim; ++axis) {
        void *dest = place.realSize == 8 ? static_cast<void *>(grid.GetDoubleCoordinates(axis))
                                         : static_cast<void *>(grid.GetFloatCoordinates(axis));
        if (!ReadWords(fd, place.offset + qint64(axis) * place.count * place.realSize, dest, place.count,
                       place.realSize, place.swap)) {
            LogGridIO(QStringLiteral("Failed to read from file"), 0);
            return CGridIO::LoadFailed;
        }
    }
    return CGridIO::Loaded;
}

} // namespace

template<typename Block, typename Allocate>
int CGridIO::ReadBlock(Block &grid, const Allocate &allocate)
{
    const QString name = grid.GetName();
    const int code = DetectGridFormat(name, true, true);
    LogGridIO(QStringLiteral("Trying to load grid from %1").arg(name), 2);

    if (code == GridFormat_StructuredCgns) {
        // The arrays are sized from the file; a block whose own dimensions
        // differ would index past them.
        const QVector<SBlockSize> dims = ReadGridDimensions(name);
        const qint64 b = grid.GetBlockIndex();
        if (b >= 0 && b < dims.size() && dims.at(int(b)) != grid.GetDimensions()) {
            const SBlockSize own = grid.GetDimensions();
            LogGridIO(QStringLiteral("Grid Dimensions dont match %1 %2")
                    .arg(name, QStringLiteral("%1 %2 %3").arg(own.i).arg(own.j).arg(own.k)),
                0);
            return LoadFailed;
        }
        return ReadCgnsBlock(grid);
    }

    SOpenGridFile file;
    SBlockPlace place;
    const int located = LocateBlock(grid, code, file, place);
    if (located != Loaded)
        return located;
    if (!allocate(place.count)) {
        LogGridIO(QStringLiteral("failed to assign location of %1").arg(place.count), 2);
        return NoMemory;
    }
    return ReadCoordinates(file, place, grid);
}

namespace {

// Where a block's IBLANK values lie in a binary PLOT3D IBLANK file.
struct SIblankPlace
{
    qint64 offset = 0;
    qint64 count = 0;
    int width = 4;
    bool swap = false;
};

// Opens the file and finds the block's IBLANK values in it; Loaded or
// LoadFailed (logged).
int LocateIblank(const QString &fileName, qint64 blockIndex, SOpenGridFile &file, SIblankPlace &place)
{
    const int code = DetectGridFormat(fileName, true, true);
    if (!IsBinaryPlot3DFormat(code) || !HasIblankFormat(code)) {
        LogGridIO(QStringLiteral("No IBLANK values in %1").arg(fileName), 0);
        return CGridIO::LoadFailed;
    }
    const QVector<SBlockSize> dims = ReadGridDimensions(fileName);
    if (blockIndex < 0 || blockIndex >= dims.size()) {
        LogGridIO(QStringLiteral("Invalid File Index: %1 of %2)").arg(blockIndex + 1).arg(dims.size()), 0);
        return CGridIO::LoadFailed;
    }
    if (!file.Open(fileName)) {
        LogGridIO(QStringLiteral("Unable to open file"), 0);
        return CGridIO::LoadFailed;
    }
    const SGridFileFormat format = EffectiveGridFileFormat(fileName, code);
    const SBlockSize block = dims.at(int(blockIndex));
    if (!PlausibleBlock(block) || (format.intSize != 4 && format.intSize != 8)) {
        LogGridIO(QStringLiteral("Failed to read from file"), 0);
        return CGridIO::LoadFailed;
    }
    const qint64 n = block.PointCount();
    const qint64 coordOffset = Plot3DBlockOffset(code, format, dims, blockIndex);
    const qint64 offset = coordOffset + n * (IsDoublePrecisionFormat(code) ? 8 : 4) * Plot3DDimensionCount(code);
    if (coordOffset < 0 || offset + n * format.intSize > file.size) {
        LogGridIO(QStringLiteral("Failed to read from file"), 0);
        return CGridIO::LoadFailed;
    }
    place.offset = offset;
    place.count = n;
    place.width = format.intSize;
    place.swap = format.byteSwap != 0;
    return CGridIO::Loaded;
}

// Reads the values into their allocated buffer; Loaded or LoadFailed (logged).
int ReadIblank(SOpenGridFile &file, const SIblankPlace &place, SIblankValues &values)
{
    if (!ReadWords(file.file.handle(), place.offset, values.buffer.Data(), place.count, place.width, place.swap)) {
        LogGridIO(QStringLiteral("Failed to read from file"), 0);
        return CGridIO::LoadFailed;
    }
    values.width = place.width;
    values.count = place.count;
    return CGridIO::Loaded;
}

} // namespace

int CGridIO::ReadStructuredIblank(const QString &fileName, qint64 blockIndex, SIblankValues &values)
{
    values.count = 0;
    values.buffer.Free();
    SOpenGridFile file;
    SIblankPlace place;
    const int located = LocateIblank(fileName, blockIndex, file, place);
    if (located != Loaded)
        return located;
    if (!values.buffer.Allocate(place.count * place.width)) {
        LogGridIO(QStringLiteral("failed to assign location of %1").arg(place.count), 2);
        return NoMemory;
    }
    const int status = ReadIblank(file, place, values);
    if (status != Loaded)
        values.buffer.Free();
    return status;
}

int CGridIO::ReadStructuredGrid(CStructuredBlock &grid, SIblankValues &iblank)
{
    iblank.count = 0;
    iblank.buffer.Free();
    SOpenGridFile file;
    SIblankPlace place;
    int status = LocateIblank(grid.GetName(), grid.GetBlockIndex(), file, place);
    if (status == Loaded) {
        status = ReadBlock(grid, [&](qint64 n) {
            return grid.AllocateCoordinates(n, iblank.buffer, place.count * place.width);
        });
    }
    if (status == Loaded)
        status = ReadIblank(file, place, iblank);
    if (status != Loaded) {
        grid.FreeCoordinates();
        iblank.buffer.Free();
        iblank.count = 0;
    }
    return status;
}

namespace {

// Words to read from an open file into memory.
struct SReadPiece
{
    int fd = -1;
    qint64 offset = 0;
    void *dest = nullptr;
    qint64 count = 0;
    int wordSize = 8;
    bool swap = false;
};

// Stretches into memory already backed, at least this long: shorter ones
// would cost more calls than they save in waiting for the slowest thread.
constexpr qint64 kLeastMadeStretch = qint64(256) << 10;

// The stretch of destination memory one thread reads at a time: about a
// quarter of a thread's share, so that threads that start late still get
// some; whole huge pages while the memory is fresh, so that one thread
// faults in each; up to kParallelReadPiece, so that large reads take few
// calls.
qint64 StretchBytes(const std::vector<SReadPiece> &pieces, bool pagesMade)
{
    qint64 totalBytes = 0;
    for (const SReadPiece &piece : pieces)
        totalBytes += piece.count * piece.wordSize;
    const qint64 threads = qMax(1, QThreadPool::globalInstance()->maxThreadCount());
    const qint64 unit = pagesMade ? kLeastMadeStretch : kHugePageBytes;
    const qint64 share = totalBytes / (4 * threads) / unit * unit;
    return qBound(unit, share, kParallelReadPiece);
}

// Cuts the reads where their destination crosses a multiple of stretch
// bytes and returns where each stretch's reads begin in pieces (and
// pieces.size() last). With stretches of whole huge pages, a thread reading
// one faults in, zeroes and fills its pages in one pass, and no two threads
// fault the same page. pieces must be in the order of their destinations.
std::vector<size_t> CutIntoStretches(std::vector<SReadPiece> &pieces, qint64 stretch)
{
    std::vector<SReadPiece> cut;
    std::vector<size_t> starts;
    std::uintptr_t current = 0;
    for (const SReadPiece &whole : pieces) {
        SReadPiece rest = whole;
        while (rest.count > 0) {
            const auto at = reinterpret_cast<std::uintptr_t>(rest.dest);
            const std::uintptr_t index = at / std::uintptr_t(stretch);
            if (starts.empty() || index != current) {
                starts.push_back(cut.size());
                current = index;
            }
            const qint64 room = qint64((index + 1) * std::uintptr_t(stretch) - at);
            // Arrays start 64 bytes apart, so a cut falls between words.
            const qint64 words = qMin(rest.count, qMax<qint64>(1, room / rest.wordSize));
            SReadPiece piece = rest;
            piece.count = words;
            cut.push_back(piece);
            rest.offset += words * rest.wordSize;
            rest.dest = static_cast<char *>(rest.dest) + words * rest.wordSize;
            rest.count -= words;
        }
    }
    starts.push_back(cut.size());
    pieces.swap(cut);
    return starts;
}

// Reads the stretches on several threads; 0, or the errno of a failed read
// (EIO for a short one). Into made pages the parked threads, woken with one
// call, start sooner; into fresh huge pages threads started one after
// another by the pool's fan measured faster.
int ReadStretches(const std::vector<SReadPiece> &pieces, const std::vector<size_t> &starts, bool pagesMade)
{
    std::atomic<int> failure{0};
    const auto readStretch = [&](qint64 stretch) {
        for (size_t p = starts[size_t(stretch)]; p < starts[size_t(stretch) + 1]; ++p) {
            if (failure.load(std::memory_order_relaxed) != 0)
                return;
            const SReadPiece &piece = pieces[p];
            int error = 0;
            if (!ReadWords(piece.fd, piece.offset, piece.dest, piece.count, piece.wordSize, piece.swap, &error)) {
                KeepFirstError(failure, error != 0 ? error : EIO);
            }
        }
    };
    if (pagesMade)
        ForEachItemOnParkedThreads(qint64(starts.size()) - 1, readStretch);
    else
        ForEachItemFanOut(qint64(starts.size()) - 1, readStretch);
    return failure;
}

} // namespace

int CGridIO::ReadStructuredGrids(const std::vector<CStructuredBlock *> &blocks, std::vector<SIblankValues> *iblank)
{
    for (CStructuredBlock *block : blocks)
        block->FreeCoordinates();
    if (iblank) {
        iblank->clear();
        iblank->resize(blocks.size());
    }
    // Every block is checked, and the bytes it needs known, before the one
    // allocation is made.
    const size_t arraysPerBlock = iblank ? 2 : 1;
    std::vector<SBlockPlace> places(blocks.size());
    std::vector<SIblankPlace> iblankPlaces(blocks.size());
    std::vector<qint64> bytes;
    bytes.reserve(blocks.size() * arraysPerBlock);
    // Each file is opened and sized once, for the checks of all its blocks
    // and the reads (a file per block could run out of descriptors).
    std::map<QString, SOpenGridFile> files;
    std::vector<SOpenGridFile *> blockFiles(blocks.size());
    for (size_t n = 0; n < blocks.size(); ++n) {
        CStructuredBlock &grid = *blocks[n];
        const int code = DetectGridFormat(grid.GetName(), true, true);
        LogGridIO(QStringLiteral("Trying to load grid from %1").arg(grid.GetName()), 2);
        SOpenGridFile &file = files[grid.GetName().trimmed()];
        blockFiles[n] = &file;
        int status = LoadFailed;
        if (iblank) {
            status = LocateIblank(grid.GetName(), grid.GetBlockIndex(), file, iblankPlaces[n]);
            if (status != Loaded)
                return status;
        }
        if (code == GridFormat_StructuredCgns) {
            LogGridIO(QStringLiteral("CGNS blocks are read one at a time: %1").arg(grid.GetName()), 0);
            return LoadFailed;
        }
        status = LocateBlock(grid, code, file, places[n]);
        if (status != Loaded)
            return status;
        bytes.push_back(3 * places[n].count * places[n].realSize);
        if (iblank)
            bytes.push_back(iblankPlaces[n].count * iblankPlaces[n].width);
    }
    std::vector<CCoordinateBuffer> slices(bytes.size());
    std::vector<CCoordinateBuffer *> slicePointers;
    for (CCoordinateBuffer &slice : slices)
        slicePointers.push_back(&slice);
    // The read makes the huge pages as it fills them, and writes every byte
    // but a 2-D block's third axis, cleared below.
    if (!CCoordinateBuffer::AllocateSlices(bytes, slicePointers, CCoordinateBuffer::Pages::WrittenByCaller)) {
        LogGridIO(QStringLiteral("failed to assign location of %1 blocks").arg(blocks.size()), 2);
        return NoMemory;
    }

    // A file that changed since its checks reads short.
    std::vector<SReadPiece> pieces;
    // The slices share one allocation.
    const bool pagesMade = std::any_of(slices.begin(), slices.end(),
                                       [](const CCoordinateBuffer &slice) { return slice.PagesMade(); });
    int status = Loaded;
    for (size_t n = 0; n < blocks.size() && status == Loaded; ++n) {
        CStructuredBlock &grid = *blocks[n];
        const int fd = blockFiles[n]->file.handle();
        const SBlockPlace &place = places[n];
        if (!grid.TakeCoordinates(place.count, slices[n * arraysPerBlock])) {
            status = LoadFailed;
            break;
        }
        for (int axis = place.ndim; axis < 3; ++axis) {
            void *unread = place.realSize == 8 ? static_cast<void *>(grid.GetDoubleCoordinates(axis))
                                               : static_cast<void *>(grid.GetFloatCoordinates(axis));
            std::memset(unread, 0, size_t(place.count * place.realSize));
        }
        for (int axis = 0; axis < place.ndim; ++axis) {
            void *dest = place.realSize == 8 ? static_cast<void *>(grid.GetDoubleCoordinates(axis))
                                             : static_cast<void *>(grid.GetFloatCoordinates(axis));
            pieces.push_back({fd, place.offset + qint64(axis) * place.count * place.realSize, dest, place.count,
                              place.realSize, place.swap});
        }
        if (iblank) {
            const SIblankPlace &at = iblankPlaces[n];
            SIblankValues &values = (*iblank)[n];
            values.buffer = std::move(slices[n * arraysPerBlock + 1]);
            values.width = at.width;
            values.count = at.count;
            pieces.push_back({fd, at.offset, values.buffer.Data(), at.count, at.width, at.swap});
        }
    }
    if (status == Loaded) {
        const std::vector<size_t> stretches = CutIntoStretches(pieces, StretchBytes(pieces, pagesMade));
        const int failure = ReadStretches(pieces, stretches, pagesMade);
        if (failure == EFAULT) {
            // The kernel could not back a page of the allocation.
            LogGridIO(QStringLiteral("failed to assign location of %1 blocks").arg(blocks.size()), 2);
            status = NoMemory;
        } else if (failure != 0) {
            LogGridIO(QStringLiteral("Failed to read from file"), 0);
            status = LoadFailed;
        }
    }
    if (status != Loaded) {
        for (CStructuredBlock *block : blocks)
            block->FreeCoordinates();
        if (iblank) {
            for (SIblankValues &values : *iblank) {
                values.buffer.Free();
                values.count = 0;
            }
        }
    }
    return status;
}

const std::array<qint64, 8> &CGridIO::GetCellFaceCountTable()
{
    static const std::array<qint64, 8> table = {0, 0, 1, 1, 4, 5, 5, 6};
    return table;
}
