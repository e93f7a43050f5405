// Loading unstructured grids: the dispatch by format and the reading of one
// zone of a CGNS file, or of every partition a layout file lists, into an
// unstructured grid.

#include "grid/gridio/gridio.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/unscgnscountcache.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "grid/gridio/unscgnszone.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <algorithm>
#include <limits>

namespace {

// Sums over the partitions of one zone. fromCache turns true as soon as one partition's counts
// come from the cache, which is what allows ReadCgnsGrid its second attempt. coordinates is the
// first partition's number and stays -1 until that is known.
struct SPartitionTotals
{
    qint64 vertices = 0;
    qint64 cells = 0;
    int coordinates = -1;
    bool fromCache = false;
};

// Adds up the zone's vertices and cells over all partitions. Returns 0 on success, 3 on a failure,
// and 5 when the first partition has fewer than three coordinate arrays. A cache hit saves opening
// the file; otherwise the file is counted and the result stored, also when useCache is false.
int CountCgnsPartitions(UnsCgns::CPartitionFiles &partitions, int base, int zone, bool useCache,
                        SPartitionTotals *totals)
{
    QMutexLocker lock(&GetCgnsMutex());
    CDebugLog *log = CDebugLog::Instance();
    IStampedFileCache &cache = GetZoneCountCache();
    *totals = SPartitionTotals();
    for (int f = 0; f < partitions.Count(); ++f) {
        const QString &file = partitions.Name(f);
        UnsCgns::SZoneCounts counts;
        if (useCache && cache.FindStampedEntry(file, base, zone, &counts.vertices, &counts.cells, &counts.coordinates)) {
            totals->fromCache = true;
        } else {
            int fileIndex = -1;
            if (!partitions.Open(f, &fileIndex))
                return 3;
            QString error;
            if (!UnsCgns::ReadCgnsZoneCounts(fileIndex, base, zone, &counts, &error)) {
                log->Log(QStringLiteral("%1: %2").arg(file, error), 0);
                return 3;
            }
            cache.StoreStampedEntry(file, base, zone, counts.vertices, counts.cells, counts.coordinates);
        }
        if (counts.coordinates < 0) {
            if (f == 0)
                return 5;
            // Every partition is read with the first one's three coordinates.
            log->Log(QStringLiteral("%1: zone %2 has fewer than three coordinate arrays").arg(file).arg(zone), 0);
            return 3;
        }
        // Partitions of 60 and 40 vertices give 100. A sum beyond qint64 is refused here, before
        // it can serve as an allocation size.
        if (__builtin_add_overflow(totals->vertices, counts.vertices, &totals->vertices)
            || __builtin_add_overflow(totals->cells, counts.cells, &totals->cells)) {
            log->Log(QStringLiteral("The vertex or cell counts of the partitions up to %1 overflow").arg(file), 0);
            return 3;
        }
        if (f == 0)
            totals->coordinates = counts.coordinates;
    }
    return 0;
}

// Reads every partition's coordinates, cells and boundaries; the counts of
// what was read go to readVertices and readCells.
int ReadCgnsPartitions(IUnstructuredGridSink &grid, UnsCgns::CPartitionFiles &partitions, int base, int zone,
                       int coordinateCount, qint64 expectedVertices, UnsCgns::BoundaryMap &boundaries,
                       qint64 *readVertices, qint64 *readCells)
{
    // ReadCgnsGrid already holds this mutex on the same thread when it calls here, so the mutex
    // has to stay recursive.
    QMutexLocker lock(&GetCgnsMutex());
    CDebugLog *log = CDebugLog::Instance();
    double *const xyz[3] = {grid.GetDoubleCoordinates(0), grid.GetDoubleCoordinates(1),
                            grid.GetDoubleCoordinates(2)};
    const bool all[3] = {true, true, true};
    // offset is the grid-wide index of the current partition's first point, cellCounter the next
    // free cell record. Both run on from one partition to the next.
    qint64 offset = 0;
    qint64 cellCounter = 0;
    for (int f = 0; f < partitions.Count(); ++f) {
        const QString &file = partitions.Name(f);
        int fileIndex = -1;
        if (!partitions.Open(f, &fileIndex))
            return 3;
        float version = 0.0f;
        if (Cgns::Version(fileIndex, &version) != Cgns::CG_OK) {
            log->Log(QStringLiteral("failed to get CGNS version: %1").arg(Cgns::GetError()), 2);
            return 3;
        }
        qint64 nv = 0;
        qint64 zoneCells = 0;
        QString error;
        // The size is read from the file again, not taken from the counts, so that stale cached
        // counts show up below or in the caller's comparison.
        if (!UnsCgns::ReadUnstructuredZoneSize(fileIndex, base, zone, &nv, &zoneCells, &error)) {
            log->Log(QStringLiteral("%1: %2").arg(file, error), 0);
            return 3;
        }
        // offset never exceeds expectedVertices, so the subtraction cannot go negative. With 100
        // points allocated and 60 read, a zone of 50 is refused because only 40 are left;
        // otherwise the coordinate read would write past the arrays.
        if (nv < 0 || nv > expectedVertices - offset) {
            log->Log(QStringLiteral("CGNS vertex overflow in %1: zone declares %2 vertices at offset %3, but only %4 "
                                    "were allocated")
                         .arg(file)
                         .arg(nv)
                         .arg(offset)
                         .arg(expectedVertices),
                     2);
            return 3;
        }
        const int status =
            UnsCgns::ReadCgnsZoneCoordinates(fileIndex, coordinateCount, base, zone, nv, offset, xyz, all);
        if (status != 0) {
            log->Log(QStringLiteral("failed to read vertices coordinates from CGNS file: %1").arg(Cgns::GetError()), 2);
            return status;
        }
        // The format is decided for each partition's zone on its own. Both readers add to the same
        // boundary map and move the same cell counter on.
        const bool read = UnsCgns::IsTypedElementFormat(fileIndex, base, zone)
                              ? UnsCgns::ReadBCAndCellsTypedFormat(boundaries, grid, fileIndex, base, zone, offset,
                                                                   nv, &cellCounter, &error)
                              : UnsCgns::ReadBCAndCellsMixedFormat(boundaries, grid, fileIndex, base, zone, offset,
                                                                   nv, &cellCounter, &error);
        if (!read) {
            if (!error.isEmpty())
                log->Log(error, 0);
            log->Log(QStringLiteral("Failed reading bc from file: %1").arg(file), 2);
            return 3;
        }
        offset += nv;
    }
    *readVertices = offset;
    *readCells = cellCounter;
    return 0;
}

// Drops cells and boundaries but leaves the points allocated. The cell count is set separately
// because ResetCells need not touch it.
void ClearGrid(IUnstructuredGridSink &grid)
{
    grid.ResetCells();
    grid.SetCellCount(0);
    grid.SetBoundaries({}, {});
}

} // namespace

int CGridIO::ReadUnstructuredGrid(IUnstructuredGridSink &grid)
{
    const QString name = grid.GetName();
    const int code = DetectGridFormat(name, false, true);
    CDebugLog::Instance()->Log(QStringLiteral("Trying to load grid from %1").arg(name), 2);
    if (code == GridFormat_StarCDText)
        return ReadStarCDGrid(grid);
    if (code == GridFormat_UnstructuredCgns)
        return ReadCgnsGrid(grid);
    CDebugLog::Instance()->Log(QStringLiteral("Not a supported unstructured grid: %1").arg(name), 0);
    return Unsupported;
}

// Gives a zone's totals over its partitions without filling a grid. The outputs are written on
// success only, and cached counts are taken as they are.
bool CGridIO::CountUnstructuredCgnsZone(const QString &fileName, qint64 blockIndex, qint64 *vertices,
                                        qint64 *cells)
{
    QMutexLocker lock(&GetCgnsMutex());
    QStringList partitions;
    if (!BuildCgnsPartitionList(fileName, &partitions))
        return false;
    SPartitionTotals totals;
    // Zones count from 1: a block index of 0 or -1 becomes zone 1, 5 stays 5, and anything too
    // large for int becomes the largest int instead of wrapping.
    const int zone = int(std::max<qint64>(std::min<qint64>(blockIndex, std::numeric_limits<int>::max()), 1));
    UnsCgns::CPartitionFiles files(partitions);
    if (CountCgnsPartitions(files, 1, zone, true, &totals) != 0)
        return false;
    *vertices = totals.vertices;
    *cells = totals.cells;
    return true;
}

int CGridIO::ReadCgnsGrid(IUnstructuredGridSink &grid)
{
    QMutexLocker lock(&GetCgnsMutex());
    CDebugLog *log = CDebugLog::Instance();
    QStringList partitions;
    if (!BuildCgnsPartitionList(grid.GetName(), &partitions))
        return LoadFailed;
    const int base = 1;
    const int zone = int(std::max<qint64>(grid.GetBlockIndex(), 1));
    // Counted, then read: each partition is opened once for both passes.
    UnsCgns::CPartitionFiles files(partitions);

    // Counts from the cache first; when the read then disagrees with them,
    // they were stale: count from the files and read once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SPartitionTotals totals;
        const int counted = CountCgnsPartitions(files, base, zone, attempt == 0, &totals);
        if (counted != 0)
            return counted;
        if (!grid.AllocateCoordinates(totals.vertices)) {
            log->Log(QStringLiteral("failed to assign memory of %1").arg(totals.vertices), 2);
            return NoMemory;
        }
        grid.SetDimensions(totals.coordinates, 1, 1);
        // Old cells and boundaries refer to the points just replaced, so they go before the new
        // records are allocated.
        ClearGrid(grid);
        if (!grid.AllocateCells(totals.cells)) {
            log->Log(QStringLiteral("failed to assign memory of %1 cells").arg(totals.cells), 2);
            return NoMemory;
        }
        grid.SetCellCount(totals.cells);

        // Declared inside the loop so that faces gathered by a failed first attempt do not turn up
        // twice after the second.
        UnsCgns::BoundaryMap boundaries;
        qint64 readVertices = 0;
        qint64 readCells = 0;
        const int status = ReadCgnsPartitions(grid, files, base, zone, totals.coordinates, totals.vertices,
                                              boundaries, &readVertices, &readCells);
        // Reading less than was counted is not an error to ReadCgnsPartitions, so it is tested
        // here. Reading more is stopped earlier, by the vertex check there and the cell check in
        // ReadCells.
        const bool mismatch = status == 0 && (readVertices != totals.vertices || readCells != totals.cells);
        if ((status != 0 || mismatch) && totals.fromCache && attempt == 0) {
            log->Log(QStringLiteral("Cached zone counts of %1 do not match its files; counting again").arg(grid.GetName()),
                     2);
            continue;
        }
        if (status != 0) {
            ClearGrid(grid);
            return status;
        }
        if (mismatch) {
            log->Log(QStringLiteral("CGNS count mismatch: allocated %1 vertices / %2 cells, read %3 / %4. The "
                                    "zone-count cache is stale for this case.")
                         .arg(totals.vertices)
                         .arg(totals.cells)
                         .arg(readVertices)
                         .arg(readCells),
                     2);
            // With 100 records allocated and 90 filled, the count drops to 90 and the ten empty
            // records stay out of sight.
            if (readCells < totals.cells)
                grid.SetCellCount(readCells);
        }
        QStringList names;
        QVector<QVector<QVector<qint64>>> faces;
        // Names and faces are appended in the same pass because the sink takes them as parallel
        // lists.
        for (auto it = boundaries.constBegin(); it != boundaries.constEnd(); ++it) {
            names.append(it.key());
            faces.append(it.value());
        }
        grid.SetBoundaries(names, faces);
        return Loaded;
    }
    // Never reached in practice: the continue above needs attempt 0, and the second round returns
    // on every path.
    return LoadFailed;
}
