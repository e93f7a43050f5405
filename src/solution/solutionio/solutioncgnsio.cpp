// The CGNS side of the solution reader: coordinates and FlowSolution fields
// of structured zones, and node fields of unstructured zones over the files
// of a partitioned result.

#include "solution/solutionio/solutionio.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/gridio.h"
#include "solution/solution.h"
#include "solution/unstructuredsolution.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <algorithm>
#include <new>
#include <vector>

namespace {

void Log(const QString &text)
{
    CDebugLog::Instance()->Log(text, 0);
}

// Doubles staged per slab when a field is converted to single precision.
constexpr qint64 kSlabValues = qint64(1) << 17;

// Reads a range of one coordinate or field of an open zone as doubles.
class CZoneArray
{
public:
    // The zone range and the name are copied, but the file is only referred to by its index, so
    // reads work only while that file stays open.
    CZoneArray(int fileIndex, const SCgnsZoneRange &zone, bool coordinate, const QString &name)
        : m_fileIndex(fileIndex), m_zone(zone), m_coordinate(coordinate), m_name(name)
    {
    }
    // Both corners are one-based and inclusive, and out must have room for every value between
    // them. RealDouble is requested whatever the file stores, so callers handle one type only.
    // Fields are taken from the zone's first flow solution, the same one the caller searches for
    // names.
    bool Read(const qint64 *rmin, const qint64 *rmax, double *out) const
    {
        const int status = m_coordinate ? Cgns::CoordRead(m_fileIndex, m_zone.base, m_zone.zone, m_name,
                                                          Cgns::RealDouble, rmin, rmax, out)
                                        : Cgns::FieldRead(m_fileIndex, m_zone.base, m_zone.zone, 1, m_name,
                                                          Cgns::RealDouble, rmin, rmax, out);
        return status == Cgns::CG_OK;
    }

private:
    int m_fileIndex;
    SCgnsZoneRange m_zone;
    bool m_coordinate;
    QString m_name;
};

// Closes an open CGNS file when the scope ends, or earlier on request.
class CCgnsFileCloser
{
public:
    explicit CCgnsFileCloser(int fileIndex) : m_fileIndex(fileIndex) {}
    ~CCgnsFileCloser() { Close(); }
    // Resetting the index to -1 makes a second call do nothing, so an early Close followed by the
    // destructor closes the file once.
    void Close()
    {
        if (m_fileIndex >= 0)
            CloseCgnsFile(m_fileIndex);
        m_fileIndex = -1;
    }
    // A copy would hold the same index and close the file a second time.
    CCgnsFileCloser(const CCgnsFileCloser &) = delete;
    CCgnsFileCloser &operator=(const CCgnsFileCloser &) = delete;

private:
    int m_fileIndex;
};

// Multiplies the extents and fails on an extent below 1 or on 64-bit overflow. After a failure
// *product holds a partial result and must not be used. Success also tells the callers that no
// extent is zero, which the division in ReadConverted depends on.
bool Product(const qint64 *extents, int count, qint64 *product)
{
    *product = 1;
    for (int d = 0; d < count; ++d) {
        if (extents[d] < 1 || __builtin_mul_overflow(*product, extents[d], product))
            return false;
    }
    return true;
}

// A vertex array stored without rind, read straight into single-precision
// storage slab by slab along the last index direction.
bool ReadConverted(const CZoneArray &array, int indexDim, const qint64 *extent, float *out)
{
    // Slabs are cut along the last direction because the first index runs fastest in the file
    // order, so whole planes are contiguous in out.
    const int last = indexDim - 1;
    qint64 plane = 1;
    for (int d = 0; d < last; ++d)
        plane *= extent[d];
    // As many whole planes as fit in kSlabValues, but at least one, since a single plane may be
    // larger than that. Planes of 100 x 50 = 5000 values give 131072 / 5000 = 26 planes per slab;
    // 60 planes are then read as 1-26, 27-52 and 53-60.
    const qint64 thickness = qMax<qint64>(1, kSlabValues / plane);
    std::vector<double> slab;
    try {
        // A short array needs less than a full slab, so the smaller of the two thicknesses sets
        // the size.
        slab.resize(size_t(plane * qMin(thickness, extent[last])));
    } catch (const std::bad_alloc &) {
        return false;
    }
    qint64 rmin[3] = {1, 1, 1};
    qint64 rmax[3] = {extent[0], extent[1], extent[2]};
    for (qint64 first = 1; first <= extent[last]; first += thickness) {
        rmin[last] = first;
        // The last slab is cut at the extent, so it may hold fewer planes than the others.
        rmax[last] = qMin(extent[last], first + thickness - 1);
        if (!array.Read(rmin, rmax, slab.data()))
            return false;
        const qint64 count = plane * (rmax[last] - first + 1);
        // The copy narrows each double to float. Since first is one-based, the slab starting at
        // plane 27 of the example lands at offset 5000 * 26 = 130000.
        std::copy(slab.data(), slab.data() + count, out + plane * (first - 1));
    }
    return true;
}

// Fills the n values of the block from the buffer of the stored array:
// vertex values at their rind-shifted place, or, for cell-centred data,
// the mean of the cells around each vertex.
template<typename T>
void FromBuffer(const std::vector<double> &buffer, const qint64 *stored, const int *rind, const IVector3D &dims,
                bool cellCentred, const qint64 *cells, T *out)
{
    // The rind array holds a low and a high count per direction; only the low counts shift the
    // position of a value.
    const qint64 ri = rind[0], rj = rind[2], rk = rind[4];
    const qint64 Ri = stored[0], Rj = stored[1];
    // Maps zero-based block indices to the stored array, first index fastest. With 12 x 7 stored
    // values per plane and a low rind of 1 in the first two directions, (0, 0, 0) is read from (0
    // + 1) * 12 + 0 + 1 = 13.
    auto at = [&](qint64 a, qint64 b, qint64 c) { return buffer[size_t(((c + rk) * Rj + b + rj) * Ri + a + ri)]; };
    qint64 m = 0;
    for (qint64 k = 0; k < dims.z; ++k) {
        for (qint64 j = 0; j < dims.y; ++j) {
            for (qint64 i = 0; i < dims.x; ++i, ++m) {
                if (!cellCentred) {
                    out[m] = T(at(i, j, k));
                    continue;
                }
                double sum = 0.0;
                qint64 count = 0;
                // Vertex k touches cells k - 1 and k, clipped to the cells of the zone, so rind
                // cells never enter the mean. With 4 vertices and 3 cells along an axis, vertex 0
                // uses cell 0, vertex 1 uses cells 0 and 1, and vertex 3 uses cell 2. An inner
                // vertex of a 3D block averages 8 cells, a corner just one.
                for (qint64 c = qMax<qint64>(k - 1, 0); c <= qMin(k, cells[2] - 1); ++c)
                    for (qint64 b = qMax<qint64>(j - 1, 0); b <= qMin(j, cells[1] - 1); ++b)
                        for (qint64 a = qMax<qint64>(i - 1, 0); a <= qMin(i, cells[0] - 1); ++a, ++count)
                            sum += at(a, b, c);
                // A vertex with no cell in reach gets 0.0 instead of a division by zero.
                out[m] = T(count > 0 ? sum / double(count) : 0.0);
            }
        }
    }
}

} // namespace

// Variables 0 to 2 select the coordinates and 3 onwards the fields, so variable 5 is the third
// field name. The zone and array are checked first; then vertex data without rind are read
// directly into the solution's storage, while everything else passes through a buffer and
// FromBuffer.
int CSolutionIO::ReadCgnsStructuredSolution(IStructredSolution *solution, const QString &fileName,
                                            qint64 blockIndex, qint64 variable, const IVector3D &dims, bool isDouble)
{
    if (!solution || variable < 0)
        return LoadFailed;
    // Held across the CGNS calls below, and released early only on the buffered path.
    QMutexLocker lock(&GetCgnsMutex());
    const qint64 blockExtent[3] = {dims.x, dims.y, dims.z};
    qint64 n = 0;
    if (!Product(blockExtent, 3, &n))
        return LoadFailed;

    const QString file = fileName.trimmed();
    int fileIndex = -1;
    if (!OpenCgnsFile(file, &fileIndex)) {
        Log(QStringLiteral("CGNS: cannot open '%1'").arg(file));
        return LoadFailed;
    }
    // Declared after the lock, so on every early return the file is closed before the mutex is
    // released.
    CCgnsFileCloser closer(fileIndex);
    const QVector<SCgnsZoneRange> zones = ReadCgnsZoneRanges(fileIndex);
    if (blockIndex < 0 || blockIndex >= zones.size()) {
        Log(QStringLiteral("CGNS: block %1 is out of range (%2 structured zones) in '%3'")
                .arg(blockIndex)
                .arg(zones.size())
                .arg(file));
        return LoadFailed;
    }
    const SCgnsZoneRange zone = zones.at(int(blockIndex));
    // ZoneRead fills vertex counts first, then cell counts, each indexDim entries long. A 2D zone
    // of 11 x 6 vertices starts with 11, 6, 10, 5, which is why the cell counts are found at
    // indexDim + d.
    qint64 size[9] = {};
    int indexDim = 0;
    if (Cgns::ZoneRead(fileIndex, zone.base, zone.zone, nullptr, size) != Cgns::CG_OK
        || Cgns::IndexDim(fileIndex, zone.base, zone.zone, &indexDim) != Cgns::CG_OK || indexDim < 1
        || indexDim > 3) {
        Log(QStringLiteral("CGNS: cannot read zone %1 of '%2'").arg(zone.zone).arg(file));
        return LoadFailed;
    }
    // The buffer is indexed by the block's dimensions.
    if (IVector3D(zone.size[0], zone.size[1], zone.size[2]) != dims) {
        Log(QStringLiteral("Warning: Solution Dimensions dont match"));
        return LoadFailed;
    }
    // Cell counts follow the vertex counts of the zone's own directions.
    qint64 cells[3] = {1, 1, 1};
    // Directions the zone does not have keep one cell, so the averaging loops still run once along
    // them.
    for (int d = 0; d < indexDim; ++d)
        cells[d] = qMax<qint64>(size[indexDim + d], 1);

    const bool coordinate = variable < 3;
    int rind[6] = {0, 0, 0, 0, 0, 0};
    const Cgns::SPathStep path[2] = {{QStringLiteral("Zone_t"), zone.zone},
                                     {coordinate ? QStringLiteral("GridCoordinates_t") : QStringLiteral("FlowSolution_t"), 1}};
    // A node that cannot be reached or gives no rind counts as having none; the refill also clears
    // anything written before the failure.
    if (Cgns::Goto(fileIndex, zone.base, path, 2) != Cgns::CG_OK || Cgns::RindRead(rind) != Cgns::CG_OK)
        std::fill(rind, rind + 6, 0);

    QString arrayName;
    bool cellCentred = false;
    if (coordinate) {
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        arrayName = QLatin1String(names[variable]);
    } else {
        const QStringList names = ReadCgnsFieldNames(fileIndex);
        if (variable - 3 >= names.size()) {
            Log(QStringLiteral("CGNS: solution index %1 is out of range in '%2'").arg(variable).arg(file));
            return LoadFailed;
        }
        const QString wanted = names.at(int(variable - 3));
        int nfields = 0;
        bool found = Cgns::NFields(fileIndex, zone.base, zone.zone, 1, &nfields) == Cgns::CG_OK;
        // Stops at the first match. The comparison trims the stored name, but arrayName keeps it
        // exactly as stored, because the read looks the array up by that name. A failed query
        // clears found and ends the search as well.
        for (int f = 1; found && f <= nfields && arrayName.isEmpty(); ++f) {
            Cgns::DataType_e type = Cgns::DataTypeNull;
            QString stored;
            found = Cgns::FieldInfo(fileIndex, zone.base, zone.zone, 1, f, &type, &stored) == Cgns::CG_OK;
            if (found && stored.trimmed() == wanted)
                arrayName = stored;
        }
        Cgns::GridLocation_e location = Cgns::Vertex;
        if (!found || arrayName.isEmpty()
            || Cgns::SolInfo(fileIndex, zone.base, zone.zone, 1, nullptr, &location) != Cgns::CG_OK) {
            Log(QStringLiteral("CGNS: no field '%1' in zone %2 of base %3 in '%4'")
                    .arg(wanted)
                    .arg(zone.zone)
                    .arg(zone.base)
                    .arg(file));
            return LoadFailed;
        }
        // Any location other than Vertex takes the averaging path.
        cellCentred = location != Cgns::Vertex;
    }

    const auto readFailure = [&] {
        Log(QStringLiteral("CGNS: failed to read solution slot %1 of zone %2 in '%3'")
                .arg(variable)
                .arg(zone.zone)
                .arg(file));
        return int(LoadFailed);
    };
    const qint64 *extent = cellCentred ? cells : blockExtent;
    // The stored size is the core size plus the rind on both sides: 10 vertices with a rind of 1
    // at each end make 12. Negative rind counts and overflowing sums are rejected as read
    // failures.
    qint64 stored[3] = {extent[0], extent[1], extent[2]};
    bool rindless = true;
    for (int d = 0; d < indexDim; ++d) {
        if (rind[2 * d] < 0 || rind[2 * d + 1] < 0 || __builtin_add_overflow(stored[d], rind[2 * d], &stored[d])
            || __builtin_add_overflow(stored[d], rind[2 * d + 1], &stored[d]))
            return readFailure();
        rindless = rindless && rind[2 * d] == 0 && rind[2 * d + 1] == 0;
    }
    // One value first: the access layer checks the stored array against
    // the zone, so a damaged size never turns into a huge allocation.
    const CZoneArray array(fileIndex, zone, coordinate, arrayName);
    const qint64 first[3] = {1, 1, 1};
    double probe = 0.0;
    if (!array.Read(first, first, &probe))
        return readFailure();

    if (!cellCentred && rindless) {
        // Vertex data without rind go straight into the storage.
        double *doubles = nullptr;
        float *floats = nullptr;
        if (!AllocateStorage(solution, n, isDouble, &doubles, &floats))
            return NoMemory;
        // Double storage receives the values directly; single-precision storage is filled through
        // slabs. The storage already exists if this read fails, so the return code decides whether
        // its contents count.
        const bool read = doubles ? array.Read(first, stored, doubles) : ReadConverted(array, indexDim, stored, floats);
        return read ? int(Loaded) : readFailure();
    }

    qint64 total = 0;
    if (!Product(stored, 3, &total))
        return readFailure();
    std::vector<double> buffer;
    try {
        buffer.assign(size_t(total), 0.0);
    } catch (const std::bad_alloc &) {
        return NoMemory;
    }
    if (!array.Read(first, stored, buffer.data()))
        return readFailure();
    // Closing is itself a CGNS call and must come before the unlock. The conversion after it works
    // on memory alone, so other readers need not wait for it.
    closer.Close();
    lock.unlock();

    double *doubles = nullptr;
    float *floats = nullptr;
    // Allocated only after the buffer was read, so a failed read on this path leaves the
    // solution's storage alone.
    if (!AllocateStorage(solution, n, isDouble, &doubles, &floats))
        return NoMemory;
    if (doubles)
        FromBuffer(buffer, stored, rind, dims, cellCentred, cells, doubles);
    else
        FromBuffer(buffer, stored, rind, dims, cellCentred, cells, floats);
    return Loaded;
}

int CSolutionIO::ReadUnstructuredSolution(CSolutionCGNS *solution)
{
    return ReadNodeField(solution, nullptr);
}

int CSolutionIO::ReadUnstructuredSolutionWithGrid(CSolutionCGNS *solution, IUnstructuredGridSink &grid)
{
    return ReadNodeField(solution, &grid);
}

// Shared by both public readers; a null grid means that just the values are wanted. An empty file
// list gives NothingToRead, which callers can tell apart from a failed read.
int CSolutionIO::ReadNodeField(CSolutionCGNS *solution, IUnstructuredGridSink *grid)
{
    if (!solution)
        return LoadFailed;
    const QStringList files = solution->GetFileNames();
    if (files.isEmpty())
        return NothingToRead;
    const QString field = solution->GetFieldName();
    CGridIO io;
    std::vector<double> values;
    qint64 count = 0;
    const bool read = grid ? io.ReadNodeScalarWithGrid(files, field, values, &count, *grid)
                           : io.ReadNodeScalar(files, field, values, &count);
    // A failed partition leaves the array partly written: never values.
    if (!read || count < 0 || quint64(count) != values.size()) {
        Log(QStringLiteral("Failed to read the node values of '%1' from %2").arg(field, files.join(QStringLiteral(", "))));
        return LoadFailed;
    }
    // Reached only once the count agrees with the array, so a failed read leaves the solution's
    // count and values untouched. The vector is moved from in the next step and must not be used
    // after it.
    solution->SetValueCount(count);
    solution->AdoptValues(std::move(values));
    return Loaded;
}
