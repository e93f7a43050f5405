/*
 * Keeps the x, y and z of a structured block in three separate arrays and fetches them when a
 * point is first read. Read sends an unloaded block to the memory manager; Load has a fresh reader
 * allocate and fill the arrays, then publishes them by setting m_count, which stays 0 while there
 * is nothing to read. m_loadMutex makes loads, unloads and factory changes take turns, and
 * m_copyMutex guards the copies in the other precision. SetPoint and the array getters start no
 * load, so they need a block that is already loaded.
 */
#include "grid/structuredblock.h"

#include "core/debuglog.h"
#include "core/largepages.h"
#include "core/services/memorymanager.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <limits>
#include <new>

template <typename T>
CGridBlock<T>::CGridBlock(GridReaderFactory readerFactory)
    : m_readerFactory(std::move(readerFactory))
{
    m_precision = std::is_same<T, double>::value ? 1 : 0;
}

template <typename T>
CGridBlock<T>::~CGridBlock()
{
    // An id of -1 means the manager does not hold this block.
    if (GetMemoryItemId() != -1)
        CMemoryManager::Instance()->UnregisterItem(this);
    FreeArrays();
}

template <typename T>
void CGridBlock<T>::SetReaderFactory(GridReaderFactory readerFactory)
{
    // Load holds this mutex throughout, so a running load finishes with the factory it began with.
    QMutexLocker lock(&m_loadMutex);
    m_readerFactory = std::move(readerFactory);
}

template <typename T>
void CGridBlock<T>::FreeArrays()
{
    // The count drops first, so that whoever looks from here on finds the block unloaded. Pointers
    // handed out earlier by the array getters are invalid afterwards.
    m_count.store(0, std::memory_order_release);
    m_allocated = 0;
    QMutexLocker lock(&m_copyMutex);
    for (int a = 0; a < 3; ++a) {
        m_own[a].reset();
        m_copy[a].reset();
    }
}

// Replaces the arrays with zeroed ones, or leaves none at all if any of the three cannot be had.
// It must not take m_loadMutex: the reader calls it from inside Load, which already holds that
// non-recursive mutex.
template <typename T>
bool CGridBlock<T>::AllocateCoordinates(qint64 count)
{
    FreeArrays();
    if (count < 0)
        return false;
    for (int a = 0; a < 3; ++a) {
        // Left unwritten until advised: searches read these arrays all over,
        // and with small pages most reads also miss the address cache.
        m_own[a].reset(new (std::nothrow) T[size_t(count)]);
        if (!m_own[a] && count > 0) {
            FreeArrays();
            return false;
        }
        const size_t bytes = size_t(count) * sizeof(T);
        // The threshold is 4 MiB per axis: 1048576 points in float, 524288 in double. The advice
        // has to come before the fill, which is the first touch of the pages.
        if (bytes >= (size_t(4) << 20))
            AdviseLargePages(m_own[a].get(), bytes);
        std::fill_n(m_own[a].get(), size_t(count), T(0));
    }
    m_allocated = count;
    // Outside a load (a grid built in memory) the arrays are live at once;
    // a load publishes them when the reader is done.
    if (m_loaderThread.load() != QThread::currentThreadId())
        m_count.store(count, std::memory_order_release);
    return true;
}

template <typename T>
qint64 CGridBlock<T>::GetMemorySize() const
{
    return m_count.load(std::memory_order_acquire) * qint64(3 * sizeof(T));
}

template <typename T>
qint64 CGridBlock<T>::GetFullSize() const
{
    return GetPointCount() * qint64(3 * sizeof(T));
}

template <typename T>
int CGridBlock<T>::Load()
{
    QMutexLocker lock(&m_loadMutex);
    // Checked under the lock, so a thread that waited for another's load returns here instead of
    // reading again. A block without points counts as loaded.
    if (GetMemorySize() == GetFullSize())
        return 0;
    std::unique_ptr<IGridReader> reader = m_readerFactory ? m_readerFactory() : nullptr;
    if (!reader) {
        CDebugLog::Instance()->Log(QStringLiteral("No grid reader for %1").arg(m_fileName), 0);
        return 3;
    }

    // Marks this thread as the loader: AllocateCoordinates then holds back the count, and OwnArray
    // hands out the unpublished arrays. The reader must therefore call both on this thread.
    m_loaderThread.store(QThread::currentThreadId());
    int status = reader->ReadStructuredBlock(this);
    m_loaderThread.store(nullptr);

    // A reader may report success with the wrong number of points. Publishing them would keep
    // GetMemorySize different from GetFullSize, so the block would never count as loaded.
    if (status == 0 && m_allocated != GetPointCount()) {
        CDebugLog::Instance()->Log(QStringLiteral("Grid block %1 of %2 holds %3 points instead of %4")
                                       .arg(m_blockIndex)
                                       .arg(m_fileName)
                                       .arg(m_allocated)
                                       .arg(GetPointCount()),
                                   0);
        status = 3;
    }
    if (status != 0) {
        // Never leave a half-read block serving zeros.
        FreeArrays();
        // Status 2 reaches the caller unchanged; every other failure becomes 3.
        return status == 2 ? 2 : 3;
    }
    // The release store pairs with the acquire loads of m_count: a thread that sees the new count
    // also sees the coordinates written before it.
    m_count.store(m_allocated, std::memory_order_release);
    return 0;
}

template <typename T>
void CGridBlock<T>::Unload()
{
    // Waits for a running load to end, so a reader must not call this during its own load.
    QMutexLocker lock(&m_loadMutex);
    FreeArrays();
}

template <typename T>
bool CGridBlock<T>::LoadThroughManager()
{
    CMemoryManager *manager = CMemoryManager::Instance();
    return manager->LoadItem(manager->GetItem(GetMemoryItemId(), false)) == 0;
}

// Serves all the point getters and sets out on every path, to a default DVector3D when the load
// fails or the index is out of range.
template <typename T>
void CGridBlock<T>::Read(qint64 index, DVector3D &out)
{
    qint64 count = m_count.load(std::memory_order_acquire);
    if (count == 0) {
        if (!LoadThroughManager()) {
            out = DVector3D();
            return;
        }
        // The local count is still the 0 from before the load; without a second look every index
        // would be refused.
        count = m_count.load(std::memory_order_acquire);
    }
    if (index >= 0 && index < count) {
        out.x = double(m_own[0][index]);
        out.y = double(m_own[1][index]);
        out.z = double(m_own[2][index]);
        return;
    }
    CDebugLog::Instance()->Log(QStringLiteral("Invalid Index"), 0);
    out = DVector3D();
}

template <typename T>
DVector3D CGridBlock<T>::GetPoint(const qint64 &index)
{
    DVector3D p;
    Read(index, p);
    return p;
}

template <typename T>
DVector3D CGridBlock<T>::GetPoint(const IVector3D &ijk)
{
    DVector3D p;
    // With dims 4 x 3 x 2 and indices from 1, (2, 3, 2) becomes ((1 * 3) + 2) * 4 + 1 = 21. Read
    // checks only this number, so each of i, j and k must lie within the block.
    Read(Linear(ijk.x, ijk.y, ijk.z), p);
    return p;
}

template <typename T>
DVector3D CGridBlock<T>::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    DVector3D p;
    Read(Linear(i, j, k), p);
    return p;
}

template <typename T>
void CGridBlock<T>::GetPoint(const qint64 &index, DVector3D &out)
{
    Read(index, out);
}

template <typename T>
void CGridBlock<T>::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    Read(Linear(ijk.x, ijk.y, ijk.z), out);
}

template <typename T>
void CGridBlock<T>::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    Read(Linear(i, j, k), out);
}

template <typename T>
void CGridBlock<T>::GetCoordinates(const qint64 &index, DVector3D &out)
{
    Read(index, out);
}

template <typename T>
void CGridBlock<T>::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    Read(Linear(ijk.x, ijk.y, ijk.z), out);
}

template <typename T>
void CGridBlock<T>::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    Read(Linear(i, j, k), out);
}

template <typename T>
void CGridBlock<T>::SetPoint(qint64 index, const DVector3D &point)
{
    // An unloaded block has count 0, so the write is dropped silently and nothing is loaded.
    const qint64 count = m_count.load(std::memory_order_acquire);
    if (index < 0 || index >= count)
        return;
    m_own[0][index] = T(point.x);
    m_own[1][index] = T(point.y);
    m_own[2][index] = T(point.z);
}

template <typename T>
T *CGridBlock<T>::OwnArray(int axis)
{
    if (axis < 0 || axis > 2)
        return nullptr;
    // The reader fills the arrays before they are published; everyone else
    // gets them only once they are whole.
    if (m_count.load(std::memory_order_acquire) == 0 && m_loaderThread.load() != QThread::currentThreadId())
        return nullptr;
    return m_own[axis].get();
}

// Makes the copy of one axis on first request and returns the same one until ReleaseDerivedArrays
// or FreeArrays drops it. During a load even the reader gets null, as the count is not yet
// published.
template <typename T>
typename CGridBlock<T>::Other *CGridBlock<T>::ConvertedArray(int axis)
{
    if (axis < 0 || axis > 2)
        return nullptr;
    const qint64 count = m_count.load(std::memory_order_acquire);
    if (count == 0)
        return nullptr;
    // Held while the copy is filled, so that two threads asking at once share one copy and neither
    // sees it half done.
    QMutexLocker lock(&m_copyMutex);
    if (m_copy[axis])
        return m_copy[axis].get();
    std::unique_ptr<Other[]> copy(new (std::nothrow) Other[size_t(count)]);
    if (!copy)
        return nullptr;
    const T *source = m_own[axis].get();
    for (qint64 n = 0; n < count; ++n)
        copy[n] = Other(source[n]);
    m_copy[axis] = std::move(copy);
    return m_copy[axis].get();
}

template <typename T>
float *CGridBlock<T>::GetFloatCoordinates(int axis)
{
    // The choice must be made at compile time: the two calls return pointers to different types,
    // and only one of them converts to the return type.
    if constexpr (std::is_same<T, float>::value)
        return OwnArray(axis);
    else
        return ConvertedArray(axis);
}

template <typename T>
double *CGridBlock<T>::GetDoubleCoordinates(int axis)
{
    if constexpr (std::is_same<T, double>::value)
        return OwnArray(axis);
    else
        return ConvertedArray(axis);
}

template <typename T>
void CGridBlock<T>::ReleaseDerivedArrays()
{
    {
        // The lock covers only the copies and ends before the base class call; the block's own
        // arrays stay.
        QMutexLocker lock(&m_copyMutex);
        for (auto &copy : m_copy)
            copy.reset();
    }
    ReleaseRevolvedArrays();
}

template <typename T>
void CGridBlock<T>::ComputeCoordinateRanges()
{
    const double big = std::numeric_limits<double>::max();
    double lo[3] = {big, big, big};
    double hi[3] = {-big, -big, -big};
    qint64 loAt[3] = {0, 0, 0};
    qint64 hiAt[3] = {0, 0, 0};
    const qint64 count = m_count.load(std::memory_order_acquire);
    for (int a = 0; a < 3 && count > 0; ++a) {
        const T *v = m_own[a].get();
        for (qint64 n = 0; n < count; ++n) {
            const double c = double(v[n]);
            // Strict comparisons keep the first of equal values: 3, 1, 1, 5 gives the minimum 1 at
            // point 1 and the maximum 5 at point 3. NaN fails both tests and is passed over.
            if (c < lo[a]) {
                lo[a] = c;
                loAt[a] = n;
            }
            if (c > hi[a]) {
                hi[a] = c;
                hiAt[a] = n;
            }
        }
    }
    std::array<QPointF, 3> ranges;
    std::array<IVector3D, 3> minIJK;
    std::array<IVector3D, 3> maxIJK;
    for (int a = 0; a < 3; ++a) {
        ranges[a] = QPointF(lo[a], hi[a]);
        // An unloaded block keeps its ranges unset, its triples at the start.
        minIJK[a] = count > 0 ? GetIJK(loAt[a]) : GetMinIndex();
        maxIJK[a] = count > 0 ? GetIJK(hiAt[a]) : GetMinIndex();
    }
    StoreCoordinateRanges(ranges, minIJK, maxIJK);
}

// The member definitions live in this source file and the header declares these instantiations
// extern, so both must be made here.
template class CGridBlock<float>;
template class CGridBlock<double>;

CGridSinglePrecision::CGridSinglePrecision(GridReaderFactory readerFactory)
    : CGridBlock<float>(std::move(readerFactory))
{
}

CGridDoublePrecision::CGridDoublePrecision(GridReaderFactory readerFactory)
    : CGridBlock<double>(std::move(readerFactory))
{
}
