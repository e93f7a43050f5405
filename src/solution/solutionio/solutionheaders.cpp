#include "solution/solutionio/solutionheaders.h"

#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"

#include <QFile>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstring>

namespace {

// Reads the block count and every block's header integers. Integers the
// file does not hold read as 0; the block count is bounded by what the file
// can hold, so a damaged header cannot ask for a huge list. A header with a
// dimension or value count beyond what detection accepts (a file rewritten
// since) is refused: its point counts would not even fit an integer.
bool InBounds(qint64 value, qint64 most)
{
    return value >= 0 && value <= most;
}

bool ReadHeader(const QString &fileName, int code, const SGridFileFormat &f, SSolutionFileHeader *header)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const SSolutionCode parts = DecodeSolutionFormat(code);
    const bool markers = !f.ascii && f.recordMarkerSize != 0;
    const int h = SolutionHeaderIntegers(code);

    qint64 n = 1;
    if (parts.multiBlock) {
        if (markers)
            ReadRecordMarker(file, f);
        n = ReadFileInteger(file, f, 1);
        if (markers)
            ReadRecordMarker(file, f);
    }
    if (markers)
        ReadRecordMarker(file, f);
    const qint64 remaining = qMax<qint64>(0, file.size() - file.pos());
    if (n < 1 || n > kMaxSolutionBlocks || n > remaining / (h * qint64(f.intSize)))
        return false;

    header->dims.reserve(int(n));
    for (qint64 b = 0; b < n; ++b) {
        qint64 values[4] = {0, 0, 0, 0};
        for (int v = 0; v < h; ++v)
            values[v] = ReadFileInteger(file, f, 0);
        const IVector3D dims(values[0], values[1], parts.is3D ? values[2] : 1);
        const qint64 functionValues = parts.kind == SolutionKind_Function ? values[h - 1] : 0;
        if (!InBounds(dims.x, kMaxSolutionDimension) || !InBounds(dims.y, kMaxSolutionDimension)
            || !InBounds(dims.z, kMaxSolutionDimension) || !InBounds(functionValues, kMaxFunctionValues))
            return false;
        header->dims.append(dims);
        if (parts.kind == SolutionKind_Function)
            header->functionValues.append(functionValues);
    }
    return true;
}

} // namespace

SGridFileFormat EffectiveSolutionFileFormat(const QString &fileName, int code)
{
    // Only what detection measured is taken from the stored descriptor: the
    // cache is shared with the grid readers, which may have filed a grid
    // layout for the same name.
    SGridFileFormat f = MakeSolutionFileFormat(code);
    SGridFileFormat stored = CGridFileCaches::Instance()->FindDescriptor(fileName);
    // The grid manager empties the descriptor cache on its own schedule,
    // while the code stays cached here: probe the code's layout again, or a
    // big-endian file would be read with its bytes unswapped.
    if (!stored.valid && IsPlot3DSolutionFormat(code) && ProbeSolutionFormat(fileName, code))
        stored = CGridFileCaches::Instance()->FindDescriptor(fileName);
    if (!stored.valid)
        return f;
    f.byteSwap = stored.byteSwap;
    if (stored.intSize == 4 || stored.intSize == 8)
        f.intSize = stored.intSize;
    if (f.recordMarkerSize != 0 && (stored.recordMarkerSize == 4 || stored.recordMarkerSize == 8))
        f.recordMarkerSize = stored.recordMarkerSize;
    return f;
}

bool ReadSolutionFileLayout(const QString &fileName, int code, SSolutionFileLayout *layout)
{
    if (!IsPlot3DSolutionFormat(code))
        return false;
    layout->code = code;
    layout->format = EffectiveSolutionFileFormat(fileName, code);
    CSolutionFileCaches *caches = CSolutionFileCaches::Instance();
    SSolutionFileHeader header;
    if (!caches->FindHeader(fileName, &header)) {
        if (!ReadHeader(fileName, code, layout->format, &header))
            return false;
        caches->StoreHeader(fileName, header);
    }
    layout->dims = header.dims;
    layout->functionValues = header.functionValues;
    return !layout->dims.isEmpty();
}

QVector<IVector3D> ReadSolutionDimensions(const QString &fileName)
{
    const int code = DetectSolutionFormat(fileName);
    if (code == SolutionFormat_StructuredCgns) {
        QMutexLocker lock(&GetCgnsMutex());
        QVector<IVector3D> dims;
        for (const SBlockSize &d : ReadGridDimensions(fileName))
            dims.append(IVector3D(d.i, d.j, d.k));
        return dims;
    }
    SSolutionFileLayout layout;
    if (!ReadSolutionFileLayout(fileName, code, &layout))
        return {};
    return layout.dims;
}

qint64 GetSolutionVariableCount(const QString &fileName)
{
    const int code = DetectSolutionFormat(fileName);
    if (code == SolutionFormat_Unknown)
        return 0;
    if (IsPlot3DSolutionFormat(code) && !IsFunctionFileFormat(code)) {
        SSolutionFileLayout layout;
        layout.code = code;
        return layout.VariableCount(0);
    }
    CSolutionFileCaches *caches = CSolutionFileCaches::Instance();
    qint64 count = caches->FindVariableCount(fileName);
    if (count != 0)
        return count;
    if (code == SolutionFormat_StructuredCgns) {
        QMutexLocker lock(&GetCgnsMutex());
        // The coordinates come first.
        count = ReadCgnsFileFieldNames(fileName.trimmed()).size() + 3;
    } else {
        SSolutionFileLayout layout;
        if (!ReadSolutionFileLayout(fileName, code, &layout))
            return 0;
        count = layout.VariableCount(0);
    }
    caches->StoreVariableCount(fileName, count);
    return count;
}

bool ReadQFileConditions(const QString &fileName, qint64 blockIndex, double conditions[4])
{
    std::fill(conditions, conditions + 4, 0.0);
    const int code = DetectSolutionFormat(fileName);
    SSolutionFileLayout layout;
    if (!IsQFileFormat(code) || !ReadSolutionFileLayout(fileName, code, &layout))
        return false;
    const qint64 offset = layout.ConditionsOffset(blockIndex);
    QFile file(fileName);
    if (offset < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return false;
    const int realSize = layout.format.realSize;
    char raw[4 * 8];
    if (file.read(raw, 4 * realSize) != 4 * realSize)
        return false;
    const bool swap = layout.format.byteSwap != 0;
    for (int n = 0; n < 4; ++n) {
        if (realSize == 8) {
            quint64 bits;
            std::memcpy(&bits, raw + 8 * n, 8);
            if (swap)
                bits = __builtin_bswap64(bits);
            std::memcpy(&conditions[n], &bits, 8);
        } else {
            quint32 bits;
            std::memcpy(&bits, raw + 4 * n, 4);
            if (swap)
                bits = __builtin_bswap32(bits);
            float value;
            std::memcpy(&value, &bits, 4);
            conditions[n] = double(value);
        }
    }
    return true;
}
