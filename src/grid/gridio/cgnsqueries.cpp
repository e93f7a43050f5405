// Questions the modules and the solution reader ask CGNS files: zones,
// boundaries, flow solutions, nodal field names, and the values of one nodal
// field (or one coordinate) over all partitions of a partitioned result.

#include "grid/gridio/gridio.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsmetadata.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/unscgnscountcache.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "grid/gridio/unscgnszone.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <new>

namespace {

using UnsCgns::CPartitionFile;

void Log(const QString &message, int level)
{
    CDebugLog::Instance()->Log(message, level);
}

// Gives -1 when the count cannot be read, so a loop from 1 to the result simply does not run,
// while a caller that must tell failure from an empty file tests for a negative value.
int BaseCount(int fileIndex)
{
    int nbases = 0;
    return Cgns::NBases(fileIndex, &nbases) == Cgns::CG_OK ? nbases : -1;
}

// Follows the same convention as BaseCount: -1 on failure, which loops treat as no zones and
// CollectBoundaryNames and CheckUnstructuredCgnsZones treat as an error.
int ZoneCount(int fileIndex, int base)
{
    int nzones = 0;
    return Cgns::NZones(fileIndex, base, &nzones) == Cgns::CG_OK ? nzones : -1;
}

bool AllocateValues(std::vector<double> &values, qint64 count)
{
    // A negative count must be refused before the cast below, where it would turn into a huge
    // unsigned size. A count of 0 passes and leaves an empty vector.
    if (count < 0)
        return false;
    try {
        values.assign(size_t(count), 0.0);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        // The vector throws this instead of bad_alloc when the count exceeds its max_size, so both
        // are needed to turn an absurd size into a plain false.
        return false;
    }
    return true;
}

// The fields of the first solution of base 1, zone 1.
QStringList NodeScalarNamesOfOpenFile(int fileIndex)
{
    QStringList names;
    int nfields = 0;
    if (Cgns::NFields(fileIndex, 1, 1, 1, &nfields) == Cgns::CG_OK) {
        // CGNS numbers fields from 1. A field whose info cannot be read is left out, so a position
        // in the returned list need not match the field's number in the file.
        for (int f = 1; f <= nfields; ++f) {
            Cgns::DataType_e type = Cgns::DataTypeNull;
            QString name;
            if (Cgns::FieldInfo(fileIndex, 1, 1, 1, f, &type, &name) == Cgns::CG_OK)
                names.append(name);
        }
    }
    return names;
}

} // namespace

// Adds the file's boundary names to the set if it is an unstructured CGNS grid. The kind comes
// from the cached format code, else from the first zone that is structured or unstructured, else
// from DetectGridFormat. Nothing is reported on failure; the set just gains no names, or only
// those gathered before the failure.
void CGridIO::ScanUnstructuredGridFile(const QString &fileName, QSet<QString> &names)
{
    Log(QStringLiteral("Trying to load grid from %1").arg(fileName), 2);
    CGridFileCaches *caches = CGridFileCaches::Instance();
    const int cached = caches->FindFormatCode(fileName);
    // Code 0 means the kind is not known yet. Any other code except unstructured CGNS ends the
    // scan without opening the file.
    if (cached != 0 && cached != GridFormat_UnstructuredCgns)
        return;

    bool decided = false;
    {
        // The inner block bounds the lock, so the mutex is released before the DetectGridFormat
        // fallback runs.
        QMutexLocker lock(&GetCgnsMutex());
        int fileIndex = -1;
        if (Cgns::Open(fileName, &fileIndex) == Cgns::CG_OK) {
            // The file is open anyway: keep its reference state for later.
            PrimeCgnsMetadata(fileIndex, fileName);
            // A cached unstructured code counts as decided, which skips the zone search and goes
            // straight to collecting the names.
            bool unstructured = cached == GridFormat_UnstructuredCgns;
            decided = unstructured;
            if (!decided) {
                const int nbases = BaseCount(fileIndex);
                for (int b = 1; b <= nbases && !decided; ++b) {
                    const int nzones = ZoneCount(fileIndex, b);
                    for (int z = 1; z <= nzones && !decided; ++z) {
                        Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
                        // An unreadable zone decides nothing; a later zone may still settle the
                        // kind.
                        if (Cgns::ZoneType(fileIndex, b, z, &type) != Cgns::CG_OK)
                            continue;
                        if (type == Cgns::Structured || type == Cgns::Unstructured) {
                            // Setting this stops both loops, so the first structured or
                            // unstructured zone speaks for the whole file, even if later zones are
                            // of the other type.
                            decided = true;
                            unstructured = type == Cgns::Unstructured;
                        }
                    }
                }
                if (decided && cached == 0)
                    caches->StoreFormatCode(fileName, unstructured ? GridFormat_UnstructuredCgns
                                                                   : GridFormat_StructuredCgns);
            }
            // Both calls use the handle that is already open, so they must come before the Close
            // below.
            if (unstructured) {
                CollectBoundaryNames(fileIndex, names);
                FillZoneCountCache(fileIndex, fileName);
            }
            Cgns::Close(fileIndex);
        }
    }
    // Reached undecided when the file did not open or had no zone of a usable type.
    // ReadBoundaryNames then opens the file by itself, which is possible because the handle above
    // is closed by now.
    if (!decided && DetectGridFormat(fileName, false, true) == GridFormat_UnstructuredCgns)
        ReadBoundaryNames(fileName, names);
}

// Adds the boundary names of every zone of every base to the set and stops at the first failure.
// Names found before the failure stay in the set, so the status must be checked before the set is
// taken as complete. The file stays open; closing it is the caller's job.
int CGridIO::CollectBoundaryNames(int fileIndex, QSet<QString> &names)
{
    // ScanUnstructuredGridFile and ReadBoundaryNames already hold this mutex when they call here,
    // so it has to be recursive; a plain mutex would deadlock.
    QMutexLocker lock(&GetCgnsMutex());
    const int nbases = BaseCount(fileIndex);
    if (nbases < 0)
        return LoadFailed;
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = ZoneCount(fileIndex, b);
        if (nzones < 0)
            return LoadFailed;
        for (int z = 1; z <= nzones; ++z) {
            if (!UnsCgns::CollectZoneBoundaryNames(fileIndex, b, z, &names))
                return LoadFailed;
        }
    }
    return Loaded;
}

void CGridIO::GetBoundaryNames(const QString &fileName, int base, int zone, QSet<QString> &names)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFile cgns(fileName);
    // A file that does not open, or a base or zone number out of range, leaves the set untouched,
    // and the caller is not told. A failed count of -1 also ends up here, since any number from 1
    // up exceeds it.
    if (!cgns.IsOpen())
        return;
    // A zone of the same number in another base is another zone.
    if (base < 1 || base > BaseCount(cgns.Index()) || zone < 1 || zone > ZoneCount(cgns.Index(), base))
        return;
    UnsCgns::CollectZoneBoundaryNames(cgns.Index(), base, zone, &names);
}

// Opens the file for CollectBoundaryNames and returns its status, unless closing fails.
int CGridIO::ReadBoundaryNames(const QString &fileName, QSet<QString> &names)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFile cgns(fileName);
    if (!cgns.IsOpen())
        return LoadFailed;
    const int status = CollectBoundaryNames(cgns.Index(), names);
    // A failed close overrides a successful collection with LoadFailed, although the names are
    // already in the set.
    if (!cgns.Close())
        return LoadFailed;
    return status;
}

// Stores vertex, cell and coordinate counts under file name, base and zone for each unstructured
// zone. It is best effort: a zone whose counts cannot be read is logged and gets no entry, and the
// loop goes on.
void CGridIO::FillZoneCountCache(int fileIndex, const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    IStampedFileCache &cache = GetZoneCountCache();
    const int nbases = BaseCount(fileIndex);
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = ZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones; ++z) {
            Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
            if (Cgns::ZoneType(fileIndex, b, z, &type) != Cgns::CG_OK || type != Cgns::Unstructured)
                continue;
            UnsCgns::SZoneCounts counts;
            QString error;
            if (UnsCgns::ReadCgnsZoneCounts(fileIndex, b, z, &counts, &error))
                cache.StoreStampedEntry(fileName, b, z, counts.vertices, counts.cells, counts.coordinates);
            else
                Log(QStringLiteral("%1: %2").arg(fileName, error), 2);
        }
    }
}

// Keys are 1-based base and zone numbers. A zone that cannot be read has no entry, and a file that
// does not open gives an empty map, the same as a file without zones.
QMap<SCgnsZoneKey, QString> CGridIO::GetZoneNames(const QString &fileName)
{
    QMap<SCgnsZoneKey, QString> names;
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFile cgns(fileName);
    if (!cgns.IsOpen())
        return names;
    const int nbases = BaseCount(cgns.Index());
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = ZoneCount(cgns.Index(), b);
        for (int z = 1; z <= nzones; ++z) {
            QString name;
            // ZoneRead fills up to nine sizes, three each for vertices, cells and boundary
            // vertices of a 3-D structured zone. They are not used here, but the array must have
            // room for them.
            qint64 size[9];
            if (Cgns::ZoneRead(cgns.Index(), b, z, &name, size) == Cgns::CG_OK)
                names.insert({b, z}, name);
        }
    }
    return names;
}

// Checks the zones of one base in order and stops at the first fault, which it describes in *fault
// with zone number, name and cause. Each zone must be readable, have readable counts, have its
// coordinates and store them in double precision. On true, *fault is left in its default state.
bool CGridIO::CheckUnstructuredCgnsZones(const QString &fileName, int base, SCgnsZoneFault *fault)
{
    QMutexLocker lock(&GetCgnsMutex());
    *fault = SCgnsZoneFault();
    CPartitionFile cgns(fileName);
    if (!cgns.IsOpen()) {
        fault->cause = QStringLiteral("Cannot open the file: %1").arg(Cgns::GetError());
        return false;
    }
    if (base < 1 || base > BaseCount(cgns.Index()))
        return true;
    const int nzones = ZoneCount(cgns.Index(), base);
    if (nzones < 0) {
        fault->cause = QStringLiteral("Cannot read the zones of base %1: %2").arg(base).arg(Cgns::GetError());
        return false;
    }
    int cellDim = 0;
    int physDim = 3;
    // The dimension only serves to explain a missing coordinate further down. If the base cannot
    // be read it is put back to 3, so that no message blames a dimension that was never read.
    if (Cgns::BaseRead(cgns.Index(), base, nullptr, &cellDim, &physDim) != Cgns::CG_OK)
        physDim = 3;
    for (int z = 1; z <= nzones; ++z) {
        QString name;
        qint64 size[9];
        if (Cgns::ZoneRead(cgns.Index(), base, z, &name, size) != Cgns::CG_OK) {
            *fault = {z, QString(), QStringLiteral("Zone %1 of base %2: %3").arg(z).arg(base).arg(Cgns::GetError())};
            return false;
        }
        UnsCgns::SZoneCounts counts;
        QString error;
        if (!UnsCgns::ReadCgnsZoneCounts(cgns.Index(), base, z, &counts, &error)) {
            *fault = {z, name, error};
            return false;
        }
        // This comes before the precision check, which is about coordinates that exist.
        const QString missing = UnsCgns::MissingCoordinate(cgns.Index(), base, z);
        if (!missing.isEmpty()) {
            QString cause = QStringLiteral("Zone %1 of base %2 has no coordinate %3").arg(z).arg(base).arg(missing);
            // With a physical dimension of 2, the cause for zone 4 of base 1 ends with "; its base
            // is 2-D, and only 3-D zones are read", which tells the user why the coordinate is
            // absent.
            if (physDim < 3)
                cause += QStringLiteral("; its base is %1-D, and only 3-D zones are read").arg(physDim);
            *fault = {z, name, cause};
            return false;
        }
        Cgns::DataType_e type = Cgns::DataTypeNull;
        const QString inexact = UnsCgns::CoordinateNotInDouble(cgns.Index(), base, z, &type);
        if (!inexact.isEmpty()) {
            // The text keeps its own %1 for the coordinate name. It is filled separately before
            // the parts are joined, so the zone and base numbers cannot land in it.
            const QString how = type == Cgns::RealSingle ? QStringLiteral("stores %1 in single precision")
                                                         : QStringLiteral("does not store %1 in double precision");
            const QString cause = QStringLiteral("Zone %1 of base %2 ").arg(z).arg(base) + how.arg(inexact)
                                  + QStringLiteral("; only double precision is read");
            *fault = {z, name, cause};
            return false;
        }
    }
    return true;
}

// True marks a structured zone, false an unstructured one. Zones of another type or with an
// unreadable type have no entry, so callers should test for the key: a default lookup would give
// false and look like unstructured.
QMap<SCgnsZoneKey, bool> CGridIO::GetStructuredZoneFlags(const QString &fileName)
{
    QMap<SCgnsZoneKey, bool> flags;
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFile cgns(fileName);
    if (!cgns.IsOpen())
        return flags;
    const int nbases = BaseCount(cgns.Index());
    for (int b = 1; b <= nbases; ++b) {
        const int nzones = ZoneCount(cgns.Index(), b);
        for (int z = 1; z <= nzones; ++z) {
            Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
            if (Cgns::ZoneType(cgns.Index(), b, z, &type) != Cgns::CG_OK)
                continue;
            if (type == Cgns::Structured || type == Cgns::Unstructured)
                flags.insert({b, z}, type == Cgns::Structured);
        }
    }
    return flags;
}

// True as soon as one zone in any base has at least one solution. Bases, zones or solution counts
// that cannot be read count as having none.
bool CGridIO::HasFlowSolution(const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = -1;
    if (Cgns::Open(fileName, &fileIndex) != Cgns::CG_OK) {
        Log(QStringLiteral("HasFlowSolution: Failed to open file: %1").arg(fileName), 0);
        return false;
    }
    bool found = false;
    const int nbases = BaseCount(fileIndex);
    for (int b = 1; b <= nbases && !found; ++b) {
        const int nzones = ZoneCount(fileIndex, b);
        for (int z = 1; z <= nzones && !found; ++z) {
            int nsols = 0;
            // The flag is assigned on each pass, but both loop conditions test it, so a later zone
            // cannot reset a true result.
            found = Cgns::NSols(fileIndex, b, z, &nsols) == Cgns::CG_OK && nsols > 0;
        }
    }
    Cgns::Close(fileIndex);
    return found;
}

// Returns the nodal field names of an unstructured CGNS file and an empty list for any other kind.
// A file with a known format code skips the combined open and goes through DetectGridFormat and
// ReadNodeScalarNames instead.
QStringList CGridIO::GetScalarNames(const QString &fileName)
{
    Log(QStringLiteral("Trying to load scalar names from %1").arg(fileName), 2);
    CGridFileCaches *caches = CGridFileCaches::Instance();
    if (caches->FindFormatCode(fileName) == 0) {
        // A file seen for the first time: one open decides its kind and
        // reads the names, so a series of results costs one open per step.
        QMutexLocker lock(&GetCgnsMutex());
        int fileIndex = -1;
        if (Cgns::Open(fileName, &fileIndex) == Cgns::CG_OK) {
            const int code = CgnsGridCodeOfOpenFile(fileIndex);
            const QStringList names =
                code == GridFormat_UnstructuredCgns ? NodeScalarNamesOfOpenFile(fileIndex) : QStringList();
            Cgns::Close(fileIndex);
            // Code 0 means the open file did not reveal its kind; nothing is stored then and the
            // general detection below decides. For a structured file the code is stored and the
            // empty list returned.
            if (code != 0) {
                caches->StoreFormatCode(fileName, code);
                return names;
            }
        }
    }
    if (DetectGridFormat(fileName, false, true) == GridFormat_UnstructuredCgns)
        return ReadNodeScalarNames(fileName);
    return {};
}

// Opens the file only for its names. A failed close discards the names already read, so an empty
// list can mean a failure as well as a file without fields.
QStringList CGridIO::ReadNodeScalarNames(const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = -1;
    if (Cgns::Open(fileName, &fileIndex) != Cgns::CG_OK) {
        Log(QStringLiteral("failed to open CGNS file: %1").arg(Cgns::GetError()), 2);
        return {};
    }
    const QStringList names = NodeScalarNamesOfOpenFile(fileIndex);
    if (Cgns::Close(fileIndex) != Cgns::CG_OK) {
        Log(QStringLiteral("failed to close CGNS file: %1").arg(Cgns::GetError()), 2);
        return {};
    }
    return names;
}

namespace {

using UnsCgns::CPartitionFiles;

// Only the first partition is asked, and its answer stands for all of them. *count is written on
// success only.
int CoordinateCount(CPartitionFiles &files, int *count, int base, int zone)
{
    int fileIndex = -1;
    if (files.Count() < 1 || !files.Open(0, &fileIndex))
        return CGridIO::LoadFailed;
    int ncoords = 0;
    // Three coordinates are the minimum, so a zone with only two is Unsupported, as is one whose
    // count cannot be read.
    if (Cgns::NCoords(fileIndex, base, zone, &ncoords) != Cgns::CG_OK || ncoords < 3)
        return CGridIO::Unsupported;
    *count = ncoords;
    return CGridIO::Loaded;
}

// Adds up the counts of the same base and zone in each partition. On failure the totals hold only
// a partial sum and must not be used. An empty list gives Loaded with both totals 0.
int SumPartitionCounts(CPartitionFiles &files, qint64 *vertices, qint64 *cells, int base, int zone,
                       int *firstCoordinates)
{
    *vertices = 0;
    *cells = 0;
    for (int f = 0; f < files.Count(); ++f) {
        const QString &file = files.Name(f);
        int fileIndex = -1;
        if (!files.Open(f, &fileIndex))
            return CGridIO::LoadFailed;
        UnsCgns::SZoneCounts counts;
        QString error;
        if (!UnsCgns::ReadCgnsZoneCounts(fileIndex, base, zone, &counts, &error)) {
            Log(QStringLiteral("%1: %2").arg(file, error), 0);
            return CGridIO::LoadFailed;
        }
        // The pointer may be null. Only the first partition's coordinate count is reported, so
        // differing counts in later partitions go unnoticed here.
        if (firstCoordinates && f == 0)
            *firstCoordinates = counts.coordinates;
        // The builtin reports a sum that does not fit in 64 bits, where a plain signed addition
        // would be undefined behaviour. It still stores the wrapped result, hence the failure
        // status.
        if (__builtin_add_overflow(*vertices, counts.vertices, vertices)
            || __builtin_add_overflow(*cells, counts.cells, cells)) {
            Log(QStringLiteral("The vertex or cell counts of the partitions up to %1 overflow").arg(file), 0);
            return CGridIO::LoadFailed;
        }
    }
    return CGridIO::Loaded;
}

// Lays the partitions' vertices one after another in the target arrays and records where each
// begins. Partitions of 100, 50 and 70 vertices with a capacity of 220 get offsets 0, 100 and 150.
// The list order therefore fixes the vertex numbering and must be the same in every pass over the
// same data.
int ReadPartitionCoordinates(CPartitionFiles &files, int base, int zone, int coordinateCount,
                             QHash<QString, qint64> &offsets, double *const xyz[3], const bool components[3],
                             qint64 capacity)
{
    qint64 offset = 0;
    for (int f = 0; f < files.Count(); ++f) {
        const QString &file = files.Name(f);
        int fileIndex = -1;
        if (!files.Open(f, &fileIndex))
            return CGridIO::LoadFailed;
        qint64 nv = 0;
        qint64 cells = 0;
        QString error;
        // The size is read again from the file, independent of the sum that the arrays were
        // allocated from, which is why the capacity check follows.
        if (!UnsCgns::ReadUnstructuredZoneSize(fileIndex, base, zone, &nv, &cells, &error)) {
            Log(QStringLiteral("%1: %2").arg(file, error), 0);
            return CGridIO::LoadFailed;
        }
        // Comparing with the remaining room avoids the overflow that offset + nv could cause. With
        // capacity 150 and offset 100, a zone of 60 vertices is refused because 60 > 50. Accepted
        // zones always fit, so the difference does not drop below zero.
        if (nv < 0 || nv > capacity - offset) {
            Log(QStringLiteral("CGNS vertex overflow in %1: zone declares %2 vertices at offset %3, but only %4 "
                               "were allocated")
                    .arg(file)
                    .arg(nv)
                    .arg(offset)
                    .arg(capacity),
                2);
            return CGridIO::LoadFailed;
        }
        const int status =
            UnsCgns::ReadCgnsZoneCoordinates(fileIndex, coordinateCount, base, zone, nv, offset, xyz, components);
        if (status != CGridIO::Loaded) {
            Log(QStringLiteral("failed to read vertices coordinates from CGNS file: %1").arg(Cgns::GetError()), 2);
            return status;
        }
        // Recorded only after a successful read, so after a failure the map lacks the failing
        // partition and those behind it. A file listed twice keeps only its last offset.
        offsets.insert(file, offset);
        offset += nv;
    }
    return CGridIO::Loaded;
}

int LoadPartitions(CPartitionFiles &files, IUnstructuredGridSink &grid, qint64 vertexCount, int base, int zone,
                   QHash<QString, qint64> &offsets)
{
    if (!grid.AllocateCoordinates(vertexCount)) {
        Log(QStringLiteral("failed to assign memory of %1").arg(vertexCount), 2);
        return CGridIO::NoMemory;
    }
    int coordinates = 0;
    if (CoordinateCount(files, &coordinates, base, zone) != CGridIO::Loaded)
        return CGridIO::Unsupported;
    grid.SetDimensions(coordinates, 1, 1);
    const bool all[3] = {true, true, true};
    // The pointers are fetched only after AllocateCoordinates has succeeded, since they are to
    // address vertexCount values each.
    double *const xyz[3] = {grid.GetDoubleCoordinates(0), grid.GetDoubleCoordinates(1),
                            grid.GetDoubleCoordinates(2)};
    return ReadPartitionCoordinates(files, base, zone, coordinates, offsets, xyz, all, vertexCount);
}

} // namespace

int CGridIO::ReadCgnsCoordinateCount(const QString &fileName, int *count, int base, int zone)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFiles files({fileName});
    return CoordinateCount(files, count, base, zone);
}

// The mutex is held for the whole sum, so no other thread that honours it can use CGNS between two
// partitions.
int CGridIO::SumCgnsPartitionCounts(qint64 *vertices, qint64 *cells, const QStringList &partitions, int base,
                                    int zone, int *firstCoordinates)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFiles files(partitions);
    return SumPartitionCounts(files, vertices, cells, base, zone, firstCoordinates);
}

// The capacity is counted in vertices and must not exceed the length of any array selected in
// components. Offsets are added to the caller's map, which is not cleared first.
int CGridIO::ReadCgnsPartitionCoordinates(const QStringList &partitions, int base, int zone, int coordinateCount,
                                          QHash<QString, qint64> &offsets, double *x, double *y, double *z,
                                          const bool components[3], qint64 capacity)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFiles files(partitions);
    double *const xyz[3] = {x, y, z};
    return ReadPartitionCoordinates(files, base, zone, coordinateCount, offsets, xyz, components, capacity);
}

// vertexCount is both the size to allocate and the limit for reading, so it must cover the sum
// over all partitions, as SumCgnsPartitionCounts gives it. If it is too small, the load fails at
// the first partition that does not fit, with the earlier ones already in the grid.
int CGridIO::LoadPartitionGrid(IUnstructuredGridSink &grid, qint64 vertexCount, const QStringList &partitions,
                               int base, int zone, QHash<QString, qint64> &offsets)
{
    QMutexLocker lock(&GetCgnsMutex());
    CPartitionFiles files(partitions);
    return LoadPartitions(files, grid, vertexCount, base, zone, offsets);
}

namespace {

// The nodal read shared by ReadNodeScalar and ReadNodeScalarWithGrid; the
// grid, when given, has the partitions' coordinates loaded first. Each
// partition is opened once for all passes.
bool ReadNodeValues(const QStringList &partitions, const QString &fieldName, std::vector<double> &values,
                    qint64 *count, IUnstructuredGridSink *grid)
{
    QMutexLocker lock(&GetCgnsMutex());
    // Cleared first, so a failure before the allocation leaves an empty vector and a count of 0.
    // After a later failure the vector keeps its full size with zeros where nothing was read, so
    // only the return value tells whether the values are usable.
    values.clear();
    *count = 0;
    if (partitions.isEmpty())
        return false;
    CPartitionFiles files(partitions);
    int coordinates = -1;
    qint64 vertices = 0;
    qint64 cells = 0;
    // This pass sizes the vector and also fetches the first partition's coordinate count for the
    // axis case below.
    if (SumPartitionCounts(files, &vertices, &cells, 1, 1, &coordinates) != CGridIO::Loaded)
        return false;
    if (!AllocateValues(values, vertices)) {
        Log(QStringLiteral("failed to assign memory of %1").arg(vertices), 2);
        return false;
    }
    *count = vertices;
    if (grid) {
        // These offsets are not needed afterwards: the value passes walk the partitions in the
        // same order, so value i belongs to vertex i of the grid.
        QHash<QString, qint64> offsets;
        LoadPartitions(files, *grid, vertices, 1, 1, offsets);
    }

    // The names X, Y and Z, in exactly this spelling, mean a coordinate instead of a stored field.
    // A lowercase "x" is looked up as an ordinary field.
    const int axis = fieldName == QLatin1String("X") ? 0
                     : fieldName == QLatin1String("Y") ? 1
                     : fieldName == QLatin1String("Z") ? 2
                                                       : -1;
    if (axis >= 0) {
        if (coordinates < 3)
            return false;
        // Only the wanted axis is selected and given a target, so the coordinate goes straight
        // into the result vector. For "Y" that is component 1, and the other two pointers stay
        // null.
        bool components[3] = {false, false, false};
        components[axis] = true;
        double *xyz[3] = {nullptr, nullptr, nullptr};
        xyz[axis] = values.data();
        QHash<QString, qint64> offsets;
        return ReadPartitionCoordinates(files, 1, 1, coordinates, offsets, xyz, components, vertices)
               == CGridIO::Loaded;
    }

    qint64 offset = 0;
    for (int f = 0; f < files.Count(); ++f) {
        const QString &file = files.Name(f);
        int fileIndex = -1;
        if (!files.Open(f, &fileIndex))
            return false;
        qint64 nv = 0;
        qint64 zoneCells = 0;
        QString error;
        if (!UnsCgns::ReadUnstructuredZoneSize(fileIndex, 1, 1, &nv, &zoneCells, &error)) {
            Log(QStringLiteral("Failed reading vertices amount: ") + error, 2);
            return false;
        }
        // The same guard as for coordinates: the vector was sized by the earlier count, and a zone
        // that now declares more vertices would be written past its end.
        if (nv < 0 || nv > vertices - offset) {
            Log(QStringLiteral("Failed reading scalars vertices values: %1 declares %2 vertices at offset %3, but "
                               "only %4 were counted")
                    .arg(file)
                    .arg(nv)
                    .arg(offset)
                    .arg(vertices),
                2);
            return false;
        }
        // CGNS ranges start at 1 and include both ends, so 50 vertices are read as 1 to 50. An
        // unstructured zone uses only the first index.
        const qint64 rmin[3] = {1, 1, 1};
        const qint64 rmax[3] = {nv, 1, 1};
        // An empty partition is skipped because its range would run from 1 to 0. For the others,
        // RealDouble names the type in memory, so the library converts a field stored in single
        // precision.
        if (nv > 0
            && Cgns::FieldRead(fileIndex, 1, 1, 1, fieldName, Cgns::RealDouble, rmin, rmax, values.data() + offset)
                   != Cgns::CG_OK) {
            Log(QStringLiteral("Failed reading scalars vertices values: ") + Cgns::GetError(), 2);
            return false;
        }
        offset += nv;
    }
    return true;
}

} // namespace

bool CGridIO::ReadNodeScalar(const QStringList &partitions, const QString &fieldName, std::vector<double> &values,
                             qint64 *count)
{
    return ReadNodeValues(partitions, fieldName, values, count, nullptr);
}

// The grid receives the coordinates of base 1, zone 1 of each partition, the same zones the values
// come from. The result reports on the values alone.
bool CGridIO::ReadNodeScalarWithGrid(const QStringList &partitions, const QString &fieldName,
                                     std::vector<double> &values, qint64 *count, IUnstructuredGridSink &grid)
{
    return ReadNodeValues(partitions, fieldName, values, count, &grid);
}
