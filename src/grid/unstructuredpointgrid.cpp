/*
 * Holds the points of an unstructured grid in three double arrays and loads them on demand. A
 * point read goes through EnsureLoaded, which asks the memory manager for the load; Load runs a
 * fresh reader, checks the cells it left, and only then publishes the point count. Until then the
 * loading thread works with m_allocatedCount, and other threads see no points. A failed load is
 * wiped, cells and boundary lists included.
 */
#include "grid/unstructuredpointgrid.h"

#include "core/debuglog.h"
#include "core/services/memorymanager.h"

#include <QThread>

#include <limits>
#include <new>

CUnstructuredPointGrid::CUnstructuredPointGrid(UnstructuredGridReaderFactory readerFactory)
    : m_readerFactory(std::move(readerFactory))
{
    SetPrecision(1);
    m_cellCount = 0;
}

CUnstructuredPointGrid::~CUnstructuredPointGrid()
{
    // Unregistered first, so the manager no longer lists this item when its arrays go.
    CMemoryManager::Instance()->UnregisterItem(this);
    FreeArrays();
}

void CUnstructuredPointGrid::FreeArrays()
{
    TouchGeometry();
    // Withdrawn before the arrays are deleted, so a later check of the count finds the grid
    // unloaded.
    m_loadedCount.store(0, std::memory_order_release);
    m_pointCount = 0;
    delete[] m_x;
    delete[] m_y;
    delete[] m_z;
    m_x = m_y = m_z = nullptr;
    m_allocatedCount = 0;
    // GetFloatCoordinates builds the copies under the same lock.
    QMutexLocker lock(&m_copyMutex);
    for (float *&copy : m_floats) {
        delete[] copy;
        copy = nullptr;
    }
}

bool CUnstructuredPointGrid::AllocateCoordinates(qint64 count)
{
    Unload();
    if (count < 0)
        return false;
    // At least one entry is allocated, so null means failure even for an empty grid; the entries
    // start at zero.
    const size_t n = size_t(qMax<qint64>(count, 1));
    m_x = new (std::nothrow) double[n]();
    m_y = new (std::nothrow) double[n]();
    m_z = new (std::nothrow) double[n]();
    // If any of the three is missing, Unload frees the others.
    if (!m_x || !m_y || !m_z) {
        Unload();
        return false;
    }
    m_allocatedCount = count;
    TouchGeometry();
    // The count becomes visible to other threads only once the load completes.
    if (!IsLoadingThread()) {
        // Outside a load no later step would publish the count, so it is done here.
        m_pointCount = count;
        m_loadedCount.store(count, std::memory_order_release);
    }
    return true;
}

bool CUnstructuredPointGrid::IsLoadingThread() const
{
    return m_loadingThread.load(std::memory_order_acquire) == QThread::currentThread();
}

bool CUnstructuredPointGrid::EnsureLoaded()
{
    if (LoadedPointCount() != 0)
        return true;
    // Calls the reader makes back into the grid end here; asking the manager would start a load
    // from within the load.
    if (IsLoadingThread())
        return m_allocatedCount != 0;
    CMemoryManager *manager = CMemoryManager::Instance();
    IMemoryItem *item = manager->GetItem(GetMemoryItemId(), false);
    // A load that yields no points counts as not loaded.
    return manager->LoadItem(item) == LoadStatusLoaded && LoadedPointCount() != 0;
}

QStringList *CUnstructuredPointGrid::GetBoundaryNameList(bool load)
{
    if (load && LoadedPointCount() == 0)
        EnsureLoaded();
    // Any load has been tried above, so the base is asked for the list alone.
    return CGrid::GetBoundaryNameList(false);
}

QVector<QVector<QVector<qint64>>> *CUnstructuredPointGrid::GetBoundaryElementList(bool load)
{
    if (load && LoadedPointCount() == 0)
        EnsureLoaded();
    return CGrid::GetBoundaryElementList(false);
}

// Counts i fastest, then j, then k. With dimensions 4, 3, 2 and minimum 1, point (2, 3, 2) gives
// ((2 - 1) * 3 - 1 + 3) * 4 - 1 + 2 = 21. The three indices are not checked one by one; ReadPoint
// checks only the result.
qint64 CUnstructuredPointGrid::FlatIndex(qint64 i, qint64 j, qint64 k) const
{
    const IVector3D d = GetDimensions();
    const IVector3D m = GetMinIndex();
    return ((k - m.z) * d.y - m.y + j) * d.x - m.x + i;
}

// Every point getter ends here. A failed load and a bad index both give a default point, but only
// the bad index is logged here.
void CUnstructuredPointGrid::ReadPoint(qint64 index, DVector3D &out)
{
    if (!EnsureLoaded()) {
        out = DVector3D();
        return;
    }
    // The loading thread reads what it has allocated; everyone else what was published.
    const qint64 count = IsLoadingThread() ? m_allocatedCount : LoadedPointCount();
    if (index >= 0 && index < count) {
        out = DVector3D(m_x[index], m_y[index], m_z[index]);
        return;
    }
    CDebugLog::Instance()->Log(QStringLiteral("Invalid Index"), 0);
    out = DVector3D();
}

DVector3D CUnstructuredPointGrid::GetPoint(const qint64 &index)
{
    DVector3D p;
    ReadPoint(index, p);
    return p;
}

DVector3D CUnstructuredPointGrid::GetPoint(const IVector3D &ijk)
{
    DVector3D p;
    ReadPoint(FlatIndex(ijk.x, ijk.y, ijk.z), p);
    return p;
}

DVector3D CUnstructuredPointGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    DVector3D p;
    ReadPoint(FlatIndex(i, j, k), p);
    return p;
}

void CUnstructuredPointGrid::GetPoint(const qint64 &index, DVector3D &out) { ReadPoint(index, out); }
void CUnstructuredPointGrid::GetPoint(const IVector3D &ijk, DVector3D &out) { ReadPoint(FlatIndex(ijk.x, ijk.y, ijk.z), out); }
void CUnstructuredPointGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    ReadPoint(FlatIndex(i, j, k), out);
}
void CUnstructuredPointGrid::GetCoordinates(const qint64 &index, DVector3D &out) { ReadPoint(index, out); }
void CUnstructuredPointGrid::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    ReadPoint(FlatIndex(ijk.x, ijk.y, ijk.z), out);
}
void CUnstructuredPointGrid::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    ReadPoint(FlatIndex(i, j, k), out);
}

void CUnstructuredPointGrid::SetPoint(qint64 index, const DVector3D &point)
{
    // Checked against the allocated count, since the published one is still 0 while a reader fills
    // the points.
    if (index < 0 || index >= m_allocatedCount || !m_x)
        return;
    m_x[index] = point.x;
    m_y[index] = point.y;
    m_z[index] = point.z;
    TouchGeometry();
}

void CUnstructuredPointGrid::ComputeCoordinateRanges()
{
    // Works from the published count, so it does nothing before the load has completed.
    const qint64 n = LoadedPointCount();
    if (n <= 0)
        return;
    std::array<QPointF, 3> ranges;
    std::array<IVector3D, 3> minIJK, maxIJK;
    const double *axes[3] = {m_x, m_y, m_z};
    for (int a = 0; a < 3; ++a) {
        qint64 lo = 0, hi = 0;
        for (qint64 p = 1; p < n; ++p) {
            // Strict comparisons keep the first of equal extremes. Positions are stored from 1: a
            // lowest value at index 41 is recorded as (42, 1, 1).
            if (axes[a][p] < axes[a][lo])
                lo = p;
            if (axes[a][p] > axes[a][hi])
                hi = p;
        }
        ranges[size_t(a)] = QPointF(axes[a][lo], axes[a][hi]);
        minIJK[size_t(a)] = IVector3D(lo + 1, 1, 1);
        maxIJK[size_t(a)] = IVector3D(hi + 1, 1, 1);
    }
    StoreCoordinateRanges(ranges, minIJK, maxIJK);
}

// Makes the single-precision copy on first request and starts no load. The grid owns it; Unload
// and ReleaseDerivedArrays end its life.
float *CUnstructuredPointGrid::GetFloatCoordinates(int axis)
{
    const qint64 n = LoadedPointCount();
    if (axis < 0 || axis > 2 || n == 0)
        return nullptr;
    QMutexLocker lock(&m_copyMutex);
    if (!m_floats[axis]) {
        float *copy = new (std::nothrow) float[size_t(n)];
        // The slot stays empty, so a later call tries again.
        if (!copy)
            return nullptr;
        const double *source = axis == 0 ? m_x : axis == 1 ? m_y : m_z;
        for (qint64 p = 0; p < n; ++p)
            copy[p] = float(source[p]);
        m_floats[axis] = copy;
    }
    return m_floats[axis];
}

// Gives the live array, even before the count is published, and starts no load; writes through it
// do not change the geometry stamp.
double *CUnstructuredPointGrid::GetDoubleCoordinates(int axis)
{
    switch (axis) {
    case 0: return m_x;
    case 1: return m_y;
    case 2: return m_z;
    default: return nullptr;
    }
}

void CUnstructuredPointGrid::ReleaseDerivedArrays()
{
    {
        // The inner block releases the lock before ReleaseRevolvedArrays runs.
        QMutexLocker lock(&m_copyMutex);
        for (float *&copy : m_floats) {
            delete[] copy;
            copy = nullptr;
        }
    }
    ReleaseRevolvedArrays();
}

qint64 CUnstructuredPointGrid::GetMemorySize() const
{
    // Three doubles of 8 bytes per point: 1000 loaded points make 24000 bytes. Float copies and
    // cells are not counted.
    return LoadedPointCount() * 24;
}

qint64 CUnstructuredPointGrid::GetFullSize() const
{
    const IVector3D d = GetDimensions();
    const IVector3D m = GetMinIndex();
    // Taken from the index range, both ends included, so it does not depend on the points being
    // loaded.
    return (d.x - m.x + 1) * (d.y - m.y + 1) * (d.z - m.z + 1) * 24;
}

void CUnstructuredPointGrid::Unload()
{
    // Drops points and float copies only; cell records and connectivity remain.
    FreeArrays();
}

// Makes sure that node numbers of a loaded grid can index the coordinate arrays. It runs before
// publication and therefore compares with m_allocatedCount.
int CUnstructuredPointGrid::CheckLoadedCells()
{
    const qint64 cells = GetCellCount();
    if (cells != GetAllocatedCellCount()) {
        CDebugLog::Instance()->Log(QStringLiteral("Grid %1: %2 cells read of the %3 the file declares")
                           .arg(GetName()).arg(cells).arg(GetAllocatedCellCount()), 0);
        return LoadStatusFailed;
    }
    const SCellRecord *records = GetCellRecords();
    for (qint64 c = 0; c < cells; ++c) {
        const SCellRecord &record = records[c];
        bool valid = record.nodes && record.nodeCount > 0;
        for (qint32 i = 0; valid && i < record.nodeCount; ++i) {
            // The sum is what must fit: node 5 with offset 100 is point 105, which is outside a
            // grid of 105 points.
            const qint64 n = record.nodes[i] + record.nodeOffset;
            valid = n >= 0 && n < m_allocatedCount;
        }
        if (!valid) {
            CDebugLog::Instance()->Log(QStringLiteral("Grid %1: cell %2 has no nodes or nodes outside the %3 points")
                               .arg(GetName()).arg(c + 1).arg(m_allocatedCount), 0);
            return LoadStatusFailed;
        }
    }
    return LoadStatusLoaded;
}

int CUnstructuredPointGrid::Load()
{
    QMutexLocker lock(&m_loadMutex);
    // A thread that waited for the lock while another loaded finds the work done.
    if (IsLoadComplete())
        return LoadStatusLoaded;

    // Must be set before the reader runs, or its calls would be taken for those of an outside
    // thread and the count published early.
    m_loadingThread.store(QThread::currentThread(), std::memory_order_release);
    int status = LoadStatusFailed;
    if (m_readerFactory) {
        std::unique_ptr<IUnstructuredGridReader> reader = m_readerFactory();
        if (reader)
            status = reader->ReadUnstructuredGrid(this);
    }
    if (status == LoadStatusLoaded)
        status = CheckLoadedCells();
    m_loadingThread.store(nullptr, std::memory_order_release);
    // The reader wrote through the arrays it was handed.
    TouchGeometry();

    if (status == LoadStatusLoaded) {
        // Written before the release store below, so a thread that acquires the new count also
        // sees the arrays and this value.
        m_pointCount = m_allocatedCount;
        m_loadedCount.store(m_allocatedCount, std::memory_order_release);
    } else {
        // Nothing of a failed load is served: no zero or half-read points, no cells.
        Unload();
        ClearCells();
        // ClearCells leaves the count standing, so it is reset separately.
        m_cellCount = 0;
        CGrid::GetBoundaryNameList(false)->clear();
        CGrid::GetBoundaryElementList(false)->clear();
    }
    return status;
}
