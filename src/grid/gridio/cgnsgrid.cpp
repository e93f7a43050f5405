/*
 * Numbers the structured zones of a CGNS file as blocks and reads their sizes, field names and
 * coordinates. ReadCgnsZoneRanges fixes the numbering, and the functions that take a block index
 * or report sizes go through it, so one index means the same zone throughout. The readers given a
 * file name open the file and close it through CCgnsFileCloser, while those given a file index
 * leave it open for their caller. GetCgnsMutex has to be recursive, because these functions call
 * one another with the lock already held. Coordinates go from the library straight into arrays
 * supplied by an ICgnsCoordinateSink.
 */
#include "grid/gridio/cgnsgrid.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>

#include <limits>
#include <new>

namespace {

// Closes an open CGNS file when the scope ends, so no return path leaves it
// open after the lock is gone.
class CCgnsFileCloser
{
public:
    explicit CCgnsFileCloser(int fileIndex) : m_fileIndex(fileIndex) {}
    ~CCgnsFileCloser() { Cgns::Close(m_fileIndex); }
    // A copy would close the same file index a second time.
    CCgnsFileCloser(const CCgnsFileCloser &) = delete;
    CCgnsFileCloser &operator=(const CCgnsFileCloser &) = delete;

private:
    int m_fileIndex;
};

// Only the zone's first flow solution is looked at. A field whose info cannot be read is left out,
// so a name's position in the list need not be its field number. The caller holds the CGNS lock.
QStringList FieldNamesOfZone(int fileIndex, int base, int zone)
{
    QStringList names;
    int nsols = 0;
    if (Cgns::NSols(fileIndex, base, zone, &nsols) != Cgns::CG_OK || nsols < 1)
        return names;
    int nfields = 0;
    if (Cgns::NFields(fileIndex, base, zone, 1, &nfields) != Cgns::CG_OK)
        return names;
    for (int f = 1; f <= nfields; ++f) {
        Cgns::DataType_e type;
        QString name;
        if (Cgns::FieldInfo(fileIndex, base, zone, 1, f, &type, &name) == Cgns::CG_OK)
            names << name.trimmed();
    }
    return names;
}

} // namespace

// The pointers handed out point into the vectors and stay valid only until those are resized or
// destroyed. On failure xyz is not written.
bool CCgnsCoordinateBuffers::Allocate(qint64 pointCount, double *xyz[3])
{
    try {
        x.assign(size_t(pointCount), 0.0);
        y.assign(size_t(pointCount), 0.0);
        z.assign(size_t(pointCount), 0.0);
    } catch (const std::bad_alloc &) {
        // Gives back what the earlier vectors had already obtained, so a failed call leaves all
        // three empty.
        x = {}; y = {}; z = {};
        return false;
    } catch (const std::length_error &) {
        // A count beyond what a vector can ever hold throws length_error instead of bad_alloc and
        // is reported the same way.
        x = {}; y = {}; z = {};
        return false;
    }
    xyz[0] = x.data();
    xyz[1] = y.data();
    xyz[2] = z.data();
    return true;
}

bool OpenCgnsFile(const QString &fileName, int *fileIndex)
{
    QMutexLocker lock(&GetCgnsMutex());
    return Cgns::Open(fileName, fileIndex) == Cgns::CG_OK;
}

// Takes no lock itself, so the caller must still hold GetCgnsMutex here.
void CloseCgnsFile(int fileIndex)
{
    Cgns::Close(fileIndex);
}

// A block's number is its position in this list. If base 1 holds a structured, an unstructured and
// a structured zone and base 2 one structured zone, blocks 0, 1 and 2 are zones 1 and 3 of base 1
// and zone 1 of base 2. Zones that are skipped take no number.
QVector<SCgnsZoneRange> ReadCgnsZoneRanges(int fileIndex)
{
    QMutexLocker lock(&GetCgnsMutex());
    QVector<SCgnsZoneRange> ranges;
    int nbases = 0;
    if (Cgns::NBases(fileIndex, &nbases) != Cgns::CG_OK)
        return ranges;
    for (int base = 1; base <= nbases; ++base) {
        int nzones = 0;
        if (Cgns::NZones(fileIndex, base, &nzones) != Cgns::CG_OK)
            continue;
        for (int zone = 1; zone <= nzones; ++zone) {
            Cgns::ZoneType_e type;
            if (Cgns::ZoneType(fileIndex, base, zone, &type) != Cgns::CG_OK || type != Cgns::Structured)
                continue;
            // The library packs vertex counts, cell counts and boundary vertex counts by the
            // zone's index dimension. A 2-D zone of 5 x 4 vertices starts 5, 4, 4, 3, which must
            // become the block size 5, 4, 1 and not 5, 4, 4.
            qint64 size[9] = {};
            QString name;
            int indexDim = 0;
            if (Cgns::ZoneRead(fileIndex, base, zone, &name, size) != Cgns::CG_OK
                || Cgns::IndexDim(fileIndex, base, zone, &indexDim) != Cgns::CG_OK)
                continue;
            SCgnsZoneRange range;
            range.base = base;
            range.zone = zone;
            // Only the zone's own directions are vertex counts; a 2-D zone's
            // third size value is already a cell count.
            for (int i = 0; i < indexDim && i < 3; ++i)
                range.size[size_t(i)] = qMax<qint64>(size[i], 1);
            ranges.append(range);
        }
    }
    return ranges;
}

QVector<std::array<qint64, 3>> ReadCgnsGridDimensions(const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    QVector<std::array<qint64, 3>> sizes;
    int fileIndex = 0;
    if (!OpenCgnsFile(fileName, &fileIndex))
        return sizes;
    // Declared after the lock, hence destroyed before it: the file is closed while the mutex is
    // still held.
    CCgnsFileCloser closer(fileIndex);
    for (const SCgnsZoneRange &range : ReadCgnsZoneRanges(fileIndex))
        sizes.append(range.size);
    return sizes;
}

// The union over the structured zones, in the order the names first turn up; the set only makes
// the duplicate test quick.
QStringList ReadCgnsFieldNames(int fileIndex)
{
    QMutexLocker lock(&GetCgnsMutex());
    QStringList names;
    QSet<QString> seen;
    for (const SCgnsZoneRange &range : ReadCgnsZoneRanges(fileIndex)) {
        for (const QString &name : FieldNamesOfZone(fileIndex, range.base, range.zone)) {
            if (name.isEmpty() || seen.contains(name))
                continue;
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

QStringList ReadCgnsFileFieldNames(const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = 0;
    if (!OpenCgnsFile(fileName, &fileIndex))
        return {};
    CCgnsFileCloser closer(fileIndex);
    return ReadCgnsFieldNames(fileIndex);
}

QStringList ReadCgnsZoneFieldNames(int fileIndex, qint64 blockIndex)
{
    QMutexLocker lock(&GetCgnsMutex());
    const QVector<SCgnsZoneRange> ranges = ReadCgnsZoneRanges(fileIndex);
    // Checked before the narrowing to int below, so a large 64-bit index cannot wrap round to a
    // valid block.
    if (blockIndex < 0 || blockIndex >= ranges.size())
        return {};
    const SCgnsZoneRange &range = ranges[int(blockIndex)];
    return FieldNamesOfZone(fileIndex, range.base, range.zone);
}

SStructuredCgnsSummary InspectStructuredCgnsFile(const QString &fileName)
{
    QMutexLocker lock(&GetCgnsMutex());
    SStructuredCgnsSummary summary;
    int fileIndex = 0;
    if (!OpenCgnsFile(fileName.trimmed(), &fileIndex))
        return summary;
    CCgnsFileCloser closer(fileIndex);
    // Set before any zone is read, so a file that opens but has no structured zone can be told
    // from one that does not open.
    summary.opened = true;
    const QVector<SCgnsZoneRange> ranges = ReadCgnsZoneRanges(fileIndex);
    for (const SCgnsZoneRange &range : ranges)
        summary.sizes.append(range.size);
    summary.fieldNames = ReadCgnsFieldNames(fileIndex);
    if (!ranges.isEmpty()) {
        int cellDim = 0;
        int physDim = 0;
        // The dimensions come from the base of block 0 only; if the read fails they stay 0.
        if (Cgns::BaseRead(fileIndex, ranges.first().base, nullptr, &cellDim, &physDim) == Cgns::CG_OK) {
            summary.cellDim = cellDim;
            summary.physDim = physDim;
        }
    }
    return summary;
}

int ReadStructuredCgnsBlock(const QString &fileName, qint64 blockIndex, ICgnsCoordinateSink &sink,
                            std::array<qint64, 3> *dims)
{
    QMutexLocker lock(&GetCgnsMutex());
    CDebugLog *log = CDebugLog::Instance();
    int fileIndex = 0;
    if (!OpenCgnsFile(fileName, &fileIndex)) {
        log->Log(QStringLiteral("Failed to open structured CGNS file: %1").arg(fileName), 0);
        log->Log(Cgns::GetError(), 0);
        return 3;
    }
    CCgnsFileCloser closer(fileIndex);

    const QVector<SCgnsZoneRange> ranges = ReadCgnsZoneRanges(fileIndex);
    if (blockIndex < 0 || blockIndex >= ranges.size()) {
        log->Log(QStringLiteral("Structured CGNS: block %1 is out of range (%2 structured zones) in '%3'")
                     .arg(blockIndex).arg(ranges.size()).arg(fileName), 0);
        return 3;
    }
    const SCgnsZoneRange &range = ranges[int(blockIndex)];
    qint64 size[9] = {};
    QString zoneName;
    int indexDim = 0;
    if (Cgns::ZoneRead(fileIndex, range.base, range.zone, &zoneName, size) != Cgns::CG_OK
        || Cgns::IndexDim(fileIndex, range.base, range.zone, &indexDim) != Cgns::CG_OK) {
        log->Log(QStringLiteral("Failed to read structured CGNS zone %1 of base %2")
                     .arg(range.zone).arg(range.base), 0);
        return 3;
    }

    // All three arrays are required, for a 2-D zone too: a missing one fails the probe below with
    // status 3.
    static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    const qint64 rmin[3] = {1, 1, 1};
    qint64 rmax[3] = {1, 1, 1};
    qint64 count = 1;
    for (int i = 0; i < indexDim; ++i) {
        // Dividing by the running count keeps the test itself from overflowing. Both factors are
        // at least 1, so there is no division by zero, and the factor 64 leaves room for turning
        // the point count into bytes.
        rmax[i] = qMax<qint64>(size[i], 1);
        // Guard the product; no real block comes near this.
        if (rmax[i] > std::numeric_limits<qint64>::max() / 64 / count) {
            log->Log(QStringLiteral("Failed to read structured CGNS zone %1 of base %2")
                         .arg(range.zone).arg(range.base), 0);
            return 3;
        }
        count *= rmax[i];
    }
    // Written before any coordinate is read, so dims can be filled even when the call then returns
    // 2 or 3.
    if (dims)
        *dims = range.size;

    auto coordinateFailure = [&](int axis) {
        log->Log(QStringLiteral("Failed to read structured CGNS coordinate %1 for zone %2 of base %3")
                     .arg(QLatin1String(names[axis])).arg(range.zone).arg(range.base), 0);
        log->Log(Cgns::GetError(), 0);
        return 3;
    };
    // Read one value of each array before allocating: this checks the stored
    // arrays against the declared zone size, so a damaged size never turns
    // into a huge allocation.
    for (int axis = 0; axis < 3; ++axis) {
        double probe = 0.0;
        if (Cgns::CoordRead(fileIndex, range.base, range.zone, QLatin1String(names[axis]),
                            Cgns::RealDouble, rmin, rmin, &probe) != Cgns::CG_OK)
            return coordinateFailure(axis);
    }

    double *xyz[3] = {nullptr, nullptr, nullptr};
    // The sink must supply room for count doubles in each of the three arrays, since the reads
    // below fill the full range from rmin to rmax.
    if (!sink.Allocate(count, xyz))
        return 2;
    // A failure here can leave the sink partly filled, so its contents count only when the status
    // is 0.
    for (int axis = 0; axis < 3; ++axis) {
        if (Cgns::CoordRead(fileIndex, range.base, range.zone, QLatin1String(names[axis]),
                            Cgns::RealDouble, rmin, rmax, xyz[axis]) != Cgns::CG_OK)
            return coordinateFailure(axis);
    }
    return 0;
}
