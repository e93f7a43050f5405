/*
 * Builds records about PLOT3D data files and answers questions from them. Describe probes a file
 * and stores the verdict of IsFormatValid in the record; IsUsable reads that verdict back, and
 * Summary and SeriesTimeCodes pass over records that fail it. Block numbers are zero-based and
 * measured against the count that BlockCount derives from the grid dimensions. Everything is kept
 * in the record, so the functions share no other state.
 */
#include "modules/plot3d/plot3dfilerecords.h"

#include "grid/gridfiledescriptor.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "solution/solutionio/solutionformat.h"

#include <algorithm>

namespace
{
// The grid codes: the PLOT3D variants and, as 42, structured CGNS.
constexpr qint64 kFirstGridCode = 2;
constexpr qint64 kLastGridCode = 42;
} // namespace

namespace Plot3DFileRecords
{
CDataPack Describe(const QString &path, Plot3DFileRole_e role)
{
    const CSolutionFileProbe probe;
    CDataPack record = DescribeDataFile(path, &probe);
    record.SetBool(QStringLiteral("IsValid"), IsFormatValid(record, role), true);
    return record;
}

bool IsFormatValid(const CDataPack &record, Plot3DFileRole_e role)
{
    // A record without a file type reads as 0, which lies below the grid range and so is no grid.
    const qint64 code = record.GetInt64(QStringLiteral("FileType"), 0);
    switch (role) {
    case Plot3DFileRole_Grid:
        return code >= kFirstGridCode && code <= kLastGridCode;
    case Plot3DFileRole_Q:
        return IsQFileFormat(int(code));
    case Plot3DFileRole_Function:
        return IsFunctionFileFormat(int(code));
    }
    return false;
}

// A record that was never given a verdict counts as valid, so the file name alone decides for it.
bool IsUsable(const CDataPack &record)
{
    return record.GetBool(QStringLiteral("IsValid"), true) && !FileName(record).isEmpty();
}

QString FileName(const CDataPack &record)
{
    return record.GetString(QStringLiteral("FileName"), QString());
}

// Each block takes three dimensions: 6 values make 2 blocks, and an incomplete triple is dropped
// by the integer division.
qint64 BlockCount(const CDataPack &record)
{
    return record.GetInt64List(QStringLiteral("GridDimList"), QVector<qint64>()).size() / 3;
}

QVector<qint64> AllBlocks(const CDataPack &record)
{
    QVector<qint64> blocks;
    const qint64 count = BlockCount(record);
    blocks.reserve(int(count));
    for (qint64 b = 0; b < count; ++b)
        blocks.append(b);
    return blocks;
}

// With 4 blocks the indices 0 to 3 pass, while -1 and 4 fail. An empty index list passes.
bool PicksExistingBlocks(const CDataPack &grid)
{
    const qint64 blocks = BlockCount(grid);
    const QVector<qint64> indices = grid.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>());
    return std::all_of(indices.cbegin(), indices.cend(),
                       [blocks](qint64 index) { return index >= 0 && index < blocks; });
}

QString BadBlockIndexTitle()
{
    return QStringLiteral("Grid File");
}

QString BadBlockIndexText(const QString &gridFile)
{
    return QStringLiteral("Block index exceeds grid size in %1").arg(gridFile);
}

// A grid with 2 of 5 blocks picked and 3 series files gives its name, a tab and "(2 / 5 grids, 3
// transient files)".
QString Summary(const CDataPack &record, Plot3DFileRole_e role)
{
    if (!IsUsable(record))
        return QString();
    const QString count =
        role == Plot3DFileRole_Grid
            ? QStringLiteral("%1 / %2 grids")
                  .arg(record.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>()).size())
                  .arg(BlockCount(record))
            : QStringLiteral("%1 grids").arg(BlockCount(record));
    const int seriesFiles = record.GetStringList(QStringLiteral("TransientFileList"), QStringList()).size();
    const QString series = seriesFiles == 0 ? QString() : QStringLiteral(", %1 transient files").arg(seriesFiles);
    // One call with all three texts fills the placeholders in a single pass, so a "%2" inside a
    // file name stays as it is.
    return QStringLiteral("%1\t(%2%3)").arg(FileName(record), count, series);
}

// Codes keep the order in which they are first met and are not sorted: 10, 20 and then 20, 30 give
// 10, 20, 30. A list of fewer than two codes is no series and adds nothing.
QVector<qint64> SeriesTimeCodes(const QList<CDataPack> &records)
{
    QVector<qint64> codes;
    for (const CDataPack &record : records) {
        if (!IsUsable(record))
            continue;
        const QVector<qint64> series =
            record.GetInt64List(QStringLiteral("TransientTimeCodeList"), QVector<qint64>());
        if (series.size() < 2)
            continue;
        for (qint64 code : series) {
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}
} // namespace Plot3DFileRecords
