/*
 * Finds the format code of a solution file by testing candidate layouts against its size.
 * Detection asks the code cache first, then CGNS, then walks the PLOT3D-style codes in ascending
 * order. For each code, ProbeOpenFile sets up trials of marker size, integer size and byte order,
 * and FitsLayout accepts one only if the header is in range and the bytes it implies add up
 * exactly to the file size. A hit in detection leaves the descriptor in the grid caches and the
 * code in the solution caches, while the direct probes store only the descriptor.
 */
#include "solution/solutionio/solutiondetect.h"

#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstring>

namespace {

// Any intSize other than 8 is taken as 4. Values go through memcpy because the raw buffer has no
// alignment guarantee, and the cast to qint32 keeps the sign, so a negative count stays negative
// and fails the range checks.
void DecodeIntegers(const char *raw, qint64 count, int intSize, bool swap, qint64 *out)
{
    for (qint64 n = 0; n < count; ++n) {
        if (intSize == 8) {
            quint64 v;
            std::memcpy(&v, raw + 8 * n, 8);
            out[n] = qint64(swap ? __builtin_bswap64(v) : v);
        } else {
            quint32 v;
            std::memcpy(&v, raw + 4 * n, 4);
            out[n] = qint32(swap ? __builtin_bswap32(v) : v);
        }
    }
}

// Zero is refused here, although ReadHeader lets a zero dimension through.
bool ValidDimension(qint64 v)
{
    return v >= 1 && v <= kMaxSolutionDimension;
}

// Reads the header of one trial layout and checks the size it implies
// against the file's; stops reading as soon as the header cannot fit.
bool FitsLayout(QIODevice &file, qint64 size, SSolutionFileLayout *layout)
{
    const SGridFileFormat &f = layout->format;
    const qint64 m = f.recordMarkerSize;
    const qint64 si = f.intSize;
    const int h = SolutionHeaderIntegers(layout->code);
    const SSolutionCode parts = DecodeSolutionFormat(layout->code);
    // An earlier trial may have left the device anywhere, so each one rewinds.
    if (!file.seek(0))
        return false;

    qint64 n = 1;
    if (parts.multiBlock) {
        // The block count is a record of its own, so both its markers must hold the size of one
        // integer. A wrong marker size or byte order usually fails here, after a few bytes.
        if (m != 0 && ReadRecordMarker(file, f) != si)
            return false;
        // The fallback of -1 makes an unreadable count fail the range check below.
        n = ReadFileInteger(file, f, -1);
        if (m != 0 && ReadRecordMarker(file, f) != si)
            return false;
        if (n < 1 || n > kMaxSolutionBlocks)
            return false;
    }
    // Every block's header integers lie in the file: a count it cannot hold
    // sizes nothing.
    if (n > size / (h * si))
        return false;
    // The headers, conditions and markers alone, before any point.
    layout->dims.fill(IVector3D(0, 0, 0), int(n));
    layout->functionValues.fill(0, parts.kind == SolutionKind_Function ? int(n) : 0);
    // With zero points everywhere this is the fixed overhead. Two blocks of a 3-D double Q file
    // with 4-byte markers and integers give 12 for the count record, 32 for the header record and
    // 48 per block, 140 in all.
    qint64 expected = layout->FileSize();
    if (expected < 0 || expected > size)
        return false;
    // One record holds the headers of all blocks, so its marker covers them together: 3 * 4 * 2 =
    // 24 for two 3-D blocks without a value count.
    if (m != 0 && ReadRecordMarker(file, f) != h * si * n)
        return false;

    // The buffers are sized for the widest header, four integers of 8 bytes. Reading in chunks
    // keeps them at 16 KiB each, however many blocks there are.
    constexpr qint64 kChunkBlocks = 512;
    char raw[kChunkBlocks * 4 * 8];
    qint64 values[kChunkBlocks * 4];
    for (qint64 first = 0; first < n; first += kChunkBlocks) {
        const qint64 blocks = qMin(kChunkBlocks, n - first);
        const qint64 bytes = blocks * h * si;
        if (file.read(raw, bytes) != bytes)
            return false;
        DecodeIntegers(raw, blocks * h, int(si), f.byteSwap != 0, values);
        for (qint64 x = 0; x < blocks; ++x) {
            const qint64 *header = values + x * h;
            const IVector3D dims(header[0], header[1], parts.is3D ? header[2] : 1);
            if (!ValidDimension(dims.x) || !ValidDimension(dims.y) || !ValidDimension(dims.z))
                return false;
            layout->dims[int(first + x)] = dims;
            if (parts.kind == SolutionKind_Function) {
                const qint64 c = header[h - 1];
                if (c < 1 || c > kMaxFunctionValues)
                    return false;
                layout->functionValues[int(first + x)] = c;
            }
            // BlockDataBytes reads the dimensions and the value count just stored, so both must be
            // set first. Two blocks of 10 x 10 x 10 in the example above add 40000 bytes each,
            // taking 140 to 80140.
            const qint64 data = layout->BlockDataBytes(first + x);
            if (data < 0 || __builtin_add_overflow(expected, data, &expected) || expected > size)
                return false;
        }
    }
    // Leftover bytes rule a layout out just as missing ones do; without this, a file could match a
    // layout that covers only part of it.
    return expected == size;
}

// Tries the integer sizes, marker sizes and byte orders of one code in
// their fixed order; the first fit is stored as the file's descriptor.
bool ProbeOpenFile(QIODevice &file, const QString &fileName, int code)
{
    if (!IsPlot3DSolutionFormat(code))
        return false;
    const qint64 size = file.size();
    SSolutionFileLayout layout;
    layout.code = code;
    // Real size, block layout, dimensionality and IBLANK follow from the code and stay fixed; the
    // trials overwrite only the three fields the code does not determine.
    layout.format = MakeSolutionFileFormat(code);
    auto attempt = [&](int marker, int intSize, int swap) {
        layout.format.recordMarkerSize = quint8(marker);
        layout.format.intSize = quint8(intSize);
        layout.format.byteSwap = quint8(swap);
        if (!FitsLayout(file, size, &layout))
            return false;
        CGridFileCaches::Instance()->StoreDescriptor(fileName, layout.format);
        return true;
    };
    const bool markers = DecodeSolutionFormat(code).markers;
    for (int marker : {4, 8}) {
        for (int intSize : {4, 8}) {
            for (int swap : {0, 1}) {
                if (attempt(markers ? marker : 0, intSize, swap))
                    return true;
            }
        }
        // Without markers the marker size is 0 in every trial, so a second round would repeat the
        // same four layouts.
        if (!markers)
            break;
    }
    return false;
}

bool ProbeLayout(const QString &fileName, bool markers, bool isDouble, bool multiBlock, bool qFile, bool functionFile,
                 bool gridIblank, bool grid, bool is3D)
{
    // The kind is picked by a chain of conditions below, which would silently settle for one if
    // several flags were set, or for the plain grid if none were.
    if (int(qFile) + int(functionFile) + int(gridIblank) + int(grid) != 1)
        return false;
    SSolutionCode parts;
    parts.is3D = is3D;
    parts.isDouble = isDouble;
    parts.kind = qFile ? SolutionKind_Q
                 : functionFile ? SolutionKind_Function
                 : gridIblank ? SolutionKind_GridIblank
                              : SolutionKind_Grid;
    parts.markers = markers;
    parts.multiBlock = multiBlock;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return ProbeOpenFile(file, fileName, EncodeSolutionFormat(parts));
}

} // namespace

bool ProbeSolutionLayoutMarked(const QString &fileName, bool isDouble, bool multiBlock, bool qFile, bool functionFile,
                               bool gridIblank, bool grid, bool is3D)
{
    return ProbeLayout(fileName, true, isDouble, multiBlock, qFile, functionFile, gridIblank, grid, is3D);
}

bool ProbeSolutionLayoutPlain(const QString &fileName, bool isDouble, bool multiBlock, bool qFile, bool functionFile,
                              bool gridIblank, bool grid, bool is3D)
{
    return ProbeLayout(fileName, false, isDouble, multiBlock, qFile, functionFile, gridIblank, grid, is3D);
}

// Takes the code apart and lets ProbeLayout encode it again, which gives the same code back.
// EffectiveSolutionFileFormat relies on the side effect: a successful probe refills the descriptor
// after the grid caches were emptied.
bool ProbeSolutionFormat(const QString &fileName, int code)
{
    if (!IsPlot3DSolutionFormat(code))
        return false;
    const SSolutionCode p = DecodeSolutionFormat(code);
    const bool q = p.kind == SolutionKind_Q;
    const bool function = p.kind == SolutionKind_Function;
    const bool gridIblank = p.kind == SolutionKind_GridIblank;
    const bool grid = p.kind == SolutionKind_Grid;
    if (p.markers)
        return ProbeSolutionLayoutMarked(fileName, p.isDouble, p.multiBlock, q, function, gridIblank, grid, p.is3D);
    return ProbeSolutionLayoutPlain(fileName, p.isDouble, p.multiBlock, q, function, gridIblank, grid, p.is3D);
}

bool HasStructuredFirstCgnsZone(const QString &fileName)
{
    // The CGNS library is not thread-safe, so one lock spans open, query and close.
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = 0;
    if (Cgns::Open(fileName, &fileIndex) != Cgns::CG_OK)
        return false;
    Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
    // The type is compared only if the query succeeded, and the answer is kept in a local so that
    // the file is closed on either outcome.
    const bool structured = Cgns::ZoneType(fileIndex, 1, 1, &type) == Cgns::CG_OK && type == Cgns::Structured;
    Cgns::Close(fileIndex);
    return structured;
}

int DetectSolutionFormat(const QString &fileName)
{
    CSolutionFileCaches *caches = CSolutionFileCaches::Instance();
    // A hit is returned without looking at the file, so a rewritten file keeps its old code until
    // ClearCaches runs.
    const int cached = caches->FindFormatCode(fileName);
    if (cached != 0)
        return cached;
    if (!QFileInfo(fileName).isFile())
        return 0;

    // CGNS gets the trimmed name, but the cache key stays the name as given, because lookups use
    // that form.
    if (HasStructuredFirstCgnsZone(fileName.trimmed())) {
        caches->StoreFormatCode(fileName, SolutionFormat_StructuredCgns);
        return SolutionFormat_StructuredCgns;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    // Every code tries up to eight layouts, each reading the same few header
    // bytes: a small file is read once and probed in memory, so that they
    // cost no system call. Larger files are probed where they lie (not
    // mapped: a solver may rewrite the file meanwhile).
    constexpr qint64 kProbedInMemory = 1 << 20;
    QBuffer copy;
    if (file.size() <= kProbedInMemory) {
        copy.setData(file.readAll());
        copy.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // The buffer is open only if the file was small enough to copy; otherwise the probes read the
    // file itself.
    QIODevice &probed = copy.isOpen() ? static_cast<QIODevice &>(copy) : file;
    // The first fit wins, so the order decides ambiguous files. With 8-byte integers, a 2-D double
    // grid and a 2-D single grid with IBLANK both take 16 bytes per point and have equal sizes;
    // the double grid has the lower code and is tried first.
    for (int code = SolutionFormat_Plot3DFirst; code <= SolutionFormat_Plot3DLast; ++code) {
        if (ProbeOpenFile(probed, fileName, code)) {
            caches->StoreFormatCode(fileName, code);
            return code;
        }
    }
    return 0;
}
