#include "solution/solutionio/solutionio.h"

#include "core/debuglog.h"
#include "grid/gridio/gridio.h"
#include "solution/solution.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

void LogSolutionIO(const QString &text)
{
    CDebugLog::Instance()->Log(text, 0);
}

// What a read of variable v of a PLOT3D-style block takes from the file.
enum Source_e
{
    SourceReals,  // the stored real array at the stored index
    SourceIblank, // the IBLANK integers, as 0 or 1
    SourceOnes,   // no array: every value 1.0 (IBLANK of a grid without one)
    SourceZeros,  // no array: every value 0.0 (z of a 2-D grid)
    SourceNone    // not a variable of the file
};

Source_e SourceOf(const SSolutionFileLayout &layout, qint64 b, qint64 v)
{
    const qint64 stored = layout.StoredReals(b);
    switch (DecodeSolutionFormat(layout.code).kind) {
    case SolutionKind_Q:
    case SolutionKind_Function:
        return v >= 0 && v < stored ? SourceReals : SourceNone;
    case SolutionKind_GridIblank:
    case SolutionKind_Grid:
        if (v >= 0 && v < stored)
            return SourceReals;
        if (v >= stored && v < 3)
            return SourceZeros;
        if (v == 3)
            return IsGridIblankSolutionFormat(layout.code) ? SourceIblank : SourceOnes;
        return SourceNone;
    }
    return SourceNone;
}

template<typename T>
void Fill(T *values, qint64 n, double value)
{
    std::fill(values, values + n, T(value));
}

// Reads n IBLANK integers of the given size at offset into the storage as 0
// (blanked) or 1, through a small staging buffer. Whether an integer is 0
// does not depend on its byte order.
template<typename T>
bool ReadIblank(int fd, qint64 offset, int size, T *values, qint64 n)
{
    constexpr qint64 kChunk = 32768;
    std::unique_ptr<qint64[]> staging(new qint64[size_t(qMin(n, kChunk))]);
    for (qint64 done = 0; done < n; done += kChunk) {
        const qint64 count = qMin(kChunk, n - done);
        if (!ReadWords(fd, offset + done * size, staging.get(), count, size, false))
            return false;
        const auto *raw = reinterpret_cast<const unsigned char *>(staging.get());
        for (qint64 m = 0; m < count; ++m) {
            bool set = false;
            for (int byte = 0; byte < size; ++byte)
                set = set || raw[m * size + byte] != 0;
            values[done + m] = set ? T(1) : T(0);
        }
    }
    return true;
}

} // namespace

int CSolutionIO::ReadStructuredSolution(IStructredSolution *solution)
{
    if (!solution)
        return LoadFailed;
    const QString name = solution->GetName();
    const int code = DetectSolutionFormat(name);
    if (code == SolutionFormat_Unknown)
        return LoadFailed;

    const qint64 b = solution->GetBlockIndex();
    const qint64 v = solution->GetFieldIndex();
    const bool isDouble = solution->GetPrecision() == 1;
    if (IsDoublePrecisionSolutionFormat(code) != isDouble) {
        LogSolutionIO(QStringLiteral("Invalid solution precision"));
        return LoadFailed;
    }

    SSolutionFileLayout layout;
    const bool cgns = code == SolutionFormat_StructuredCgns;
    const QVector<IVector3D> dims =
        cgns ? ReadSolutionDimensions(name) : (ReadSolutionFileLayout(name, code, &layout) ? layout.dims : QVector<IVector3D>());
    if (b < 0 || b >= dims.size()) {
        LogSolutionIO(QStringLiteral("Invalid File Index: %1 of %2").arg(b + 1).arg(dims.size()));
        return LoadFailed;
    }
    const IVector3D block = dims.at(int(b));
    if (block != solution->GetDimensions()) {
        LogSolutionIO(QStringLiteral("Warning: Solution Dimensions dont match"));
        return LoadFailed;
    }
    if (cgns)
        return ReadCgnsStructuredSolution(solution, name, b, v, block, isDouble);

    // Dimensions read after detection may come from a changed file; the
    // point count must not overflow.
    if (block.x < 1 || block.x > kMaxSolutionDimension || block.y < 1 || block.y > kMaxSolutionDimension
        || block.z < 1 || block.z > kMaxSolutionDimension) {
        LogSolutionIO(QStringLiteral("Failed to read from file"));
        return LoadFailed;
    }
    const qint64 n = block.x * block.y * block.z;

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        LogSolutionIO(QStringLiteral("Unable to open file"));
        return LoadFailed;
    }
    // The whole block must lie inside the file before anything is
    // allocated, so a header that lies about its sizes cannot ask for a huge
    // allocation.
    const qint64 end = layout.BlockDataEnd(b);
    if (end < 0 || end > file.size()) {
        LogSolutionIO(QStringLiteral("Failed to read from file"));
        return LoadFailed;
    }
    const Source_e source = SourceOf(layout, b, v);
    if (source == SourceNone) {
        LogSolutionIO(QStringLiteral("Invalid Solution Index: %1 of %2").arg(v + 1).arg(layout.VariableCount(b)));
        return LoadFailed;
    }

    double *doubles = nullptr;
    float *floats = nullptr;
    if (!AllocateStorage(solution, n, isDouble, &doubles, &floats))
        return NoMemory;

    if (source == SourceOnes || source == SourceZeros) {
        const double value = source == SourceOnes ? 1.0 : 0.0;
        if (doubles)
            Fill(doubles, n, value);
        else
            Fill(floats, n, value);
        return Loaded;
    }

    const qint64 offset = layout.VariableOffset(b, source == SourceIblank ? layout.StoredReals(b) : v);
    if (offset < 0) {
        LogSolutionIO(QStringLiteral("failed to seek file"));
        return LoadFailed;
    }
    const int fd = file.handle();
    bool read = false;
    if (source == SourceIblank) {
        const int size = layout.format.intSize;
        read = doubles ? ReadIblank(fd, offset, size, doubles, n) : ReadIblank(fd, offset, size, floats, n);
    } else {
        void *dest = doubles ? static_cast<void *>(doubles) : static_cast<void *>(floats);
        read = ReadWords(fd, offset, dest, n, layout.format.realSize, layout.format.byteSwap != 0);
    }
    if (!read) {
        LogSolutionIO(QStringLiteral("Failed to read from file"));
        return LoadFailed;
    }
    return Loaded;
}

bool CSolutionIO::AllocateStorage(IStructredSolution *solution, qint64 count, bool isDouble, double **doubles,
                                  float **floats)
{
    if (!solution->Allocate(count))
        return false;
    *doubles = isDouble ? solution->GetDoubleData() : nullptr;
    *floats = isDouble ? nullptr : solution->GetFloatData();
    return *doubles || *floats;
}

SolutionReaderFactory MakeSolutionFileReaderFactory()
{
    return [] { return std::unique_ptr<ISolutionReader>(new CSolutionIO()); };
}
