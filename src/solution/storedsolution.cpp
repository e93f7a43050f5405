/*
 * Keeps a structured solution's values in one array and serves point reads, value searches and
 * range scans from it. A read first maps its point to a storage position; when no values are
 * published, it loads them through the memory manager, and a reader made by the factory fills the
 * array. Load publishes the value count last, and reads test that count. While the reader runs,
 * its thread is recorded, so that it can allocate and unload without taking the load lock a second
 * time. The reading layer turns each stored value into a double.
 */
#include "solution/storedsolution.h"

#include "core/debuglog.h"
#include "core/services/memorymanager.h"

#include <QMutexLocker>
#include <QThread>

#include <cstdint>
#include <limits>
#include <new>

template <typename T>
TStoredSolution<T>::TStoredSolution(SolutionReaderFactory readerFactory)
    : m_readerFactory(std::move(readerFactory))
{
    m_precision = std::is_same<T, double>::value ? 1 : 0;
    CMemoryManager::Instance()->RegisterItem(this);
}

template <typename T>
TStoredSolution<T>::~TStoredSolution()
{
    // Unregistering comes first, so the manager no longer lists the solution when its arrays are
    // freed.
    CMemoryManager::Instance()->UnregisterItem(this);
    FreeStorage();
}

template <typename T>
void TStoredSolution<T>::SetReaderFactory(SolutionReaderFactory readerFactory)
{
    // The load in progress on this thread holds the lock already.
    if (InLoadOnThisThread()) {
        m_readerFactory = std::move(readerFactory);
        return;
    }
    QMutexLocker lock(&m_loadMutex);
    m_readerFactory = std::move(readerFactory);
}

template <typename T>
bool TStoredSolution<T>::InLoadOnThisThread() const
{
    // The recorded thread is null between loads, so this holds only inside the reader call that
    // Load makes, on the thread making it.
    return m_loaderThread.load() == QThread::currentThreadId();
}

template <typename T>
void TStoredSolution<T>::FreeStorage()
{
    // The count drops to 0 before the memory goes, so a read that starts from here on takes the
    // loading path instead of using the old array.
    m_count.store(0, std::memory_order_release);
    m_allocated = 0;
    m_values.Free();
    QMutexLocker lock(&m_copyMutex);
    m_copy.reset();
}

template <typename T>
bool TStoredSolution<T>::Allocate(qint64 count)
{
    FreeStorage();
    // Dividing the limit keeps the byte count below from overflowing. A refused count still leaves
    // the solution empty, because the old storage is already freed.
    if (count < 0 || count > std::numeric_limits<qint64>::max() / qint64(sizeof(T)))
        return false;
    if (!m_values.Allocate(count * qint64(sizeof(T))))
        return false;
    m_allocated = count;
    // Outside a load (values made in memory) the storage is live at once;
    // a load publishes it when the reader is done.
    if (!InLoadOnThisThread())
        m_count.store(count, std::memory_order_release);
    return true;
}

template <typename T>
void TStoredSolution<T>::SetValues(const qint32 *values, qint64 count)
{
    if (!values)
        return;
    T *storage = m_values.As<T>();
    // Bounded by the allocated count, since the published one is still 0 while a reader writes.
    // With 100 values allocated and 120 given, the last 20 are ignored; a negative count writes
    // nothing.
    const qint64 n = std::min(count, m_allocated);
    for (qint64 m = 0; m < n; ++m)
        storage[m] = T(values[m]);
}

template <typename T>
T *TStoredSolution<T>::OwnStorage()
{
    // The reader fills the storage before it is published; everyone else
    // gets it only once it is whole.
    if (GetValueCount() == 0 && !InLoadOnThisThread())
        return nullptr;
    return m_values.As<T>();
}

// Builds the copy on the first request and returns the same array until ReleaseConvertedData or
// FreeStorage drops it; the pointer must not be used after that. It starts no load: a solution
// without published values gives null, as does a failed allocation. The lock keeps two threads
// from building a copy each.
template <typename T>
typename TStoredSolution<T>::Other *TStoredSolution<T>::ConvertedCopy()
{
    const qint64 count = GetValueCount();
    if (count == 0)
        return nullptr;
    QMutexLocker lock(&m_copyMutex);
    if (!m_copy) {
        std::unique_ptr<Other[]> copy(new (std::nothrow) Other[size_t(count)]);
        if (!copy)
            return nullptr;
        // A double outside the float range becomes an infinity.
        for (qint64 m = 0; m < count; ++m)
            copy[m] = Other(Values()[m]);
        m_copy = std::move(copy);
    }
    return m_copy.get();
}

// For float storage the pointer is the storage itself, so writes through it change the solution;
// for double storage it is the separate copy.
template <typename T>
float *TStoredSolution<T>::GetFloatData()
{
    if constexpr (std::is_same<T, float>::value)
        return OwnStorage();
    else
        return ConvertedCopy();
}

template <typename T>
double *TStoredSolution<T>::GetDoubleData()
{
    if constexpr (std::is_same<T, double>::value)
        return OwnStorage();
    else
        return ConvertedCopy();
}

template <typename T>
void TStoredSolution<T>::ReleaseConvertedData()
{
    QMutexLocker lock(&m_copyMutex);
    m_copy.reset();
}

template <typename T>
qint64 TStoredSolution<T>::GetMemorySize() const
{
    return GetValueCount() * qint64(sizeof(T));
}

// Follows from the dimensions alone: 10 x 20 x 30 floats give 24,000 bytes, loaded or not. Load
// compares this with GetMemorySize to see whether there is work to do.
template <typename T>
qint64 TStoredSolution<T>::GetFullSize() const
{
    return PointCount() * qint64(sizeof(T));
}

// Returns 0 on success, 2 when the reader reported 2, and 3 for every other failure. A thread that
// waited here for another's successful load finds the sizes equal and reads nothing. A solution
// without points has both sizes 0 and needs no reader.
template <typename T>
int TStoredSolution<T>::Load()
{
    QMutexLocker lock(&m_loadMutex);
    if (GetFullSize() == GetMemorySize())
        return 0;
    std::unique_ptr<ISolutionReader> reader = m_readerFactory ? m_readerFactory() : nullptr;
    if (!reader) {
        CDebugLog::Instance()->Log(QStringLiteral("No solution reader for %1").arg(m_name), 0);
        return 3;
    }

    // Set only around the reader call; Allocate, Unload, SetReaderFactory and OwnStorage use it to
    // recognise calls that come from the reader.
    m_loaderThread.store(QThread::currentThreadId());
    int status = reader->ReadStructuredSolution(this);
    m_loaderThread.store(nullptr);

    // A reader's success is not enough: 5,999 values for 10 x 20 x 30 points count as a failure.
    // If they were published, the two sizes would never match and every later Load would read
    // again.
    if (status == 0 && m_allocated != PointCount()) {
        CDebugLog::Instance()->Log(QStringLiteral("Solution %1 of block %2 of %3 holds %4 values instead of %5")
                                       .arg(m_fieldIndex)
                                       .arg(m_blockIndex)
                                       .arg(m_name)
                                       .arg(m_allocated)
                                       .arg(PointCount()),
                                   0);
        status = 3;
    }
    if (status != 0) {
        // A partly filled storage must never be served as values.
        FreeStorage();
        return status == 2 ? 2 : 3;
    }
    // The release store pairs with the acquire in GetValueCount: a thread that sees the new count
    // also sees the values written before it.
    m_count.store(m_allocated, std::memory_order_release);
    return 0;
}

template <typename T>
void TStoredSolution<T>::Unload()
{
    // The load in progress on this thread holds the lock already.
    if (InLoadOnThisThread()) {
        FreeStorage();
        return;
    }
    QMutexLocker lock(&m_loadMutex);
    FreeStorage();
}

template <typename T>
bool TStoredSolution<T>::LoadThroughManager()
{
    return CMemoryManager::Instance()->LoadItem(this) == 0;
}

template <typename T>
qint64 TStoredSolution<T>::EnsureValues()
{
    const qint64 count = GetValueCount();
    if (count != 0 || !LoadThroughManager())
        return count;
    // Read again, because the first count was taken before the load published anything.
    return GetValueCount();
}

// The slow path of StorageIndex. After the load the position is tried as given, and the indexes
// are clamped only when it lies outside the storage. The last check yields -1, which ValueAt reads
// as 0.0.
template <typename T>
qint64 TStoredSolution<T>::LoadOrClamp(qint64 i, qint64 j, qint64 k)
{
    const qint64 count = EnsureValues();
    if (count == 0)
        return -1;
    qint64 m = Linear(i, j, k);
    if (m >= 0 && m < count)
        return m;
    ClampToIndexBox(i, j, k);
    m = Linear(i, j, k);
    return m >= 0 && m < count ? m : -1;
}

template <typename T>
qint64 TStoredSolution<T>::LoadOrClamp(qint64 index)
{
    const qint64 count = EnsureValues();
    if (count == 0)
        return -1;
    if (index >= 0 && index < count)
        return index;
    // An index outside the storage becomes a point, so that the other overload can clamp it axis
    // by axis.
    const IVector3D p = IndexToIJK(index);
    return LoadOrClamp(p.x, p.y, p.z);
}

// The definitions live in this source file and the header declares both types extern, so they must
// be instantiated here to link.
template class TStoredSolution<float>;
template class TStoredSolution<double>;

// There is one scalar per point, repeated in all three components; when the values cannot be
// loaded the result is (0, 0, 0).
template <typename Base, typename Value>
DVector3D TStoredReads<Base, Value>::GetVector(const qint64 &index)
{
    const double v = ValueAt(this->StorageIndex(index));
    return DVector3D(v, v, v);
}

template <typename Base, typename Value>
void TStoredReads<Base, Value>::GetVector(const qint64 &index, DVector3D &out)
{
    const double v = ValueAt(this->StorageIndex(index));
    out = DVector3D(v, v, v);
}

template <typename Base, typename Value>
double TStoredReads<Base, Value>::GetValue(const qint64 &index)
{
    return ValueAt(this->StorageIndex(index));
}

template <typename Base, typename Value>
DVector3D TStoredReads<Base, Value>::GetVectorAt(const IVector3D &point)
{
    const double v = Read(point.x, point.y, point.z);
    return DVector3D(v, v, v);
}

template <typename Base, typename Value>
DVector3D TStoredReads<Base, Value>::GetPointVector(const IVector3D &point)
{
    const double v = Read(point.x, point.y, point.z);
    return DVector3D(v, v, v);
}

template <typename Base, typename Value>
DVector3D TStoredReads<Base, Value>::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    const double v = Read(i, j, k);
    return DVector3D(v, v, v);
}

template <typename Base, typename Value>
void TStoredReads<Base, Value>::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    const double v = Read(point.x, point.y, point.z);
    out = DVector3D(v, v, v);
}

template <typename Base, typename Value>
void TStoredReads<Base, Value>::GetPointVector(const IVector3D &point, DVector3D &out)
{
    const double v = Read(point.x, point.y, point.z);
    out = DVector3D(v, v, v);
}

template <typename Base, typename Value>
void TStoredReads<Base, Value>::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    const double v = Read(i, j, k);
    out = DVector3D(v, v, v);
}

template <typename Base, typename Value>
double TStoredReads<Base, Value>::GetValueAt(const IVector3D &point)
{
    return Read(point.x, point.y, point.z);
}

template <typename Base, typename Value>
double TStoredReads<Base, Value>::GetPointValue(const IVector3D &point)
{
    return Read(point.x, point.y, point.z);
}

template <typename Base, typename Value>
double TStoredReads<Base, Value>::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return Read(i, j, k);
}

// Returns how many points match and writes them to the front of the list. The list grows when too
// short but never shrinks, so the caller must go by the returned count: 3 matches in a list of 10
// leave the last 7 entries as they were.
template <typename Base, typename Value>
qint64 TStoredReads<Base, Value>::FindPointsInRanges(const QVector<QPointF> &intervals, QVector<IVector3D> &points)
{
    if (intervals.isEmpty())
        return 0;
    const qint64 count = this->EnsureValues();
    // Fetched after EnsureValues, since a load replaces the storage.
    const auto *values = this->Values();
    auto matches = [&](qint64 m) {
        const double v = Value::Of(values[m]);
        // Both ends are included, and a value in several intervals counts once: 1.0 matches [0, 1]
        // and [1, 2] but gives one point. NaN matches nothing.
        for (const QPointF &interval : intervals)
            if (interval.x() <= v && v <= interval.y())
                return true;
        return false;
    };
    qint64 found = 0;
    // Counting first lets the list be sized once, before the second pass writes through a raw
    // pointer.
    for (qint64 m = 0; m < count; ++m)
        found += matches(m) ? 1 : 0;
    if (found == 0)
        return 0;
    if (points.size() < found)
        points.resize(int(found));
    IVector3D *out = points.data();
    for (qint64 m = 0; m < count; ++m)
        if (matches(m))
            *out++ = this->IndexToIJK(m);
    return found;
}

template <typename Base, typename Value>
void TStoredReads<Base, Value>::ComputeRanges()
{
    // A solution that cannot load keeps its ranges as they were.
    if (this->GetValueCount() == 0 && !this->LoadThroughManager())
        return;
    const qint64 count = this->GetValueCount();
    const SValueExtremes e = Value::Extremes(this->Values(), count);
    const QPointF range(e.minimum, e.maximum);
    // Without values there is no extreme to locate, so both positions fall back to the start
    // index.
    const IVector3D minPosition = count > 0 ? this->IndexToIJK(e.minimumAt) : this->m_startIndex;
    const IVector3D maxPosition = count > 0 ? this->IndexToIJK(e.maximumAt) : this->m_startIndex;
    this->StoreRanges({range, range, range}, {minPosition, minPosition, minPosition},
                      {maxPosition, maxPosition, maxPosition});
}

template class TStoredReads<TStoredSolution<float>, SFloatValues>;
template class TStoredReads<TStoredSolution<double>, SDoubleValues>;
// These two stack a second reading layer on the finished float and double solutions: storage and
// loading are inherited, while reads, search and scan are replaced.
template class TStoredReads<CSolutionSinglePrecision, SBits32Values>;
template class TStoredReads<CSolutionDoublePrecision, SBits64Values>;

CSolutionSinglePrecision::CSolutionSinglePrecision(SolutionReaderFactory readerFactory)
    : TStoredReads(std::move(readerFactory))
{
}

CSolutionDoublePrecision::CSolutionDoublePrecision(SolutionReaderFactory readerFactory)
    : TStoredReads(std::move(readerFactory))
{
}

// A stored float 1.0 has the bit pattern 0x3F800000 and so reads as 1065353216, while GetFloatData
// still hands out the float 1.0.
CSolutionByteSinglePrecision::CSolutionByteSinglePrecision(SolutionReaderFactory readerFactory)
    : TStoredReads(std::move(readerFactory))
{
}

CSolutionByteDoublePrecision::CSolutionByteDoublePrecision(SolutionReaderFactory readerFactory)
    : TStoredReads(std::move(readerFactory))
{
}
