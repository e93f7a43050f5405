#pragma once
// The structured solutions that hold their values: one contiguous array of
// floats or doubles, i fastest, loaded on first read through the memory
// manager and the solution reader, with a converted copy in the other
// precision made on request. The Byte kinds read each stored 4 or 8 bytes
// as an unsigned integer.

#include "grid/gridio/coordinatebuffer.h"
#include "solution/solution.h"
#include "solution/solutionranges.h"
#include "solution/solutionreader.h"

#include <QMutex>

#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>

template <typename T>
class TStoredSolution : public CSolution
{
    static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "float or double storage only");
    using Other = typename std::conditional<std::is_same<T, float>::value, double, float>::type;

public:
    using Stored = T;

    // Registers the solution with the memory manager. The factory makes the
    // reader of each load; without one a load fails.
    explicit TStoredSolution(SolutionReaderFactory readerFactory);
    // Unregisters the solution and frees its arrays.
    ~TStoredSolution() override;

    void SetReaderFactory(SolutionReaderFactory readerFactory);
    // Values in the storage; 0 while not loaded.
    qint64 GetValueCount() const { return m_count.load(std::memory_order_acquire); }

    // Writes count integers from the start of the storage; never past its end.
    void SetValues(const qint32 *values, qint64 count) override;
    float *GetFloatData() override;
    double *GetDoubleData() override;
    void ReleaseConvertedData() override;
    // Frees everything, then makes uninitialised storage for count values.
    bool Allocate(qint64 count) override;

    qint64 GetMemorySize() const override;
    qint64 GetFullSize() const override;
    int Load() override;
    void Unload() override;

protected:
    // The storage position a read of (i, j, k) or of a linear index gives
    // after loading and clamping into the index box; -1 when there is none.
    // The common case (loaded, inside) stays inline; the rest is out of line.
    qint64 StorageIndex(qint64 i, qint64 j, qint64 k)
    {
        const qint64 m = Linear(i, j, k);
        if (quint64(m) < quint64(m_count.load(std::memory_order_acquire)))
            return m;
        return LoadOrClamp(i, j, k);
    }
    qint64 StorageIndex(qint64 index)
    {
        if (quint64(index) < quint64(m_count.load(std::memory_order_acquire)))
            return index;
        return LoadOrClamp(index);
    }
    // The value count, loading the values first when there are none; 0
    // when the load failed.
    qint64 EnsureValues();
    const T *Values() const { return m_values.As<T>(); }
    // Loads through the memory manager; true when the values are there (or
    // the solution has none to load).
    bool LoadThroughManager();

private:
    qint64 LoadOrClamp(qint64 i, qint64 j, qint64 k);
    qint64 LoadOrClamp(qint64 index);
    qint64 PointCount() const { return m_dimensions.x * m_dimensions.y * m_dimensions.z; }
    bool InLoadOnThisThread() const;
    void FreeStorage();
    T *OwnStorage();
    Other *ConvertedCopy();

    // Huge-page backed when large: the reader's copy then touches fewer pages.
    CCoordinateBuffer m_values;
    std::unique_ptr<Other[]> m_copy;
    // Published only once the storage holds every value, so that readers on
    // other threads see either nothing or everything.
    std::atomic<qint64> m_count{0};
    // Allocated by the reader during a load, not yet published.
    qint64 m_allocated = 0;
    std::atomic<Qt::HANDLE> m_loaderThread{nullptr};
    // Held by a load. The reader may unload the solution from inside its
    // load: the loading thread then owns the storage and takes no lock. Not
    // a recursive mutex, which would allocate for every registered solution.
    QMutex m_loadMutex;
    QMutex m_copyMutex;
    SolutionReaderFactory m_readerFactory;
};

extern template class TStoredSolution<float>;
extern template class TStoredSolution<double>;

// How each kind turns a stored value into the value it reads, and how its
// range scan compares.
struct SFloatValues
{
    static double Of(float v) { return double(v); }
    static SValueExtremes Extremes(const float *values, qint64 count) { return FindValueExtremes(values, count); }
};

struct SDoubleValues
{
    static double Of(double v) { return v; }
    // Compared through the nearest floats, so the extremes are those floats.
    static SValueExtremes Extremes(const double *values, qint64 count)
    {
        return FindValueExtremesThroughFloat(values, count);
    }
};

// The Byte kinds read each stored value's bytes as an unsigned integer, as
// its nearest double (patterns at or above 2^63 stay positive). They compare
// the integers they read, not the bit patterns as floating-point numbers, so
// that ranges and point searches agree with reads.
template <typename Stored, typename Bits>
struct TBitsValues
{
    static_assert(sizeof(Stored) == sizeof(Bits), "one pattern per stored value");
    static double Of(Stored v)
    {
        Bits bits;
        std::memcpy(&bits, &v, sizeof bits);
        return double(bits);
    }
    static SValueExtremes Extremes(const Stored *values, qint64 count)
    {
        return FindValueExtremes(count, [values](qint64 m) { return Of(values[m]); });
    }
};
using SBits32Values = TBitsValues<float, quint32>;
using SBits64Values = TBitsValues<double, quint64>;

// The reads, point search and range scan of a storage kind, with the value
// conversion Value applied to each stored value.
template <typename Base, typename Value>
class TStoredReads : public Base
{
public:
    explicit TStoredReads(SolutionReaderFactory readerFactory) : Base(std::move(readerFactory)) {}

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    // Walks the storage in storage order, every stored value once.
    qint64 FindPointsInRanges(const QVector<QPointF> &intervals, QVector<IVector3D> &points) override;
    // The storage scan: all three components get the same range.
    void ComputeRanges() override;

private:
    double ValueAt(qint64 m) const { return m < 0 ? 0.0 : Value::Of(this->Values()[m]); }
    double Read(qint64 i, qint64 j, qint64 k) { return ValueAt(this->StorageIndex(i, j, k)); }
};

extern template class TStoredReads<TStoredSolution<float>, SFloatValues>;
extern template class TStoredReads<TStoredSolution<double>, SDoubleValues>;

class CSolutionSinglePrecision : public TStoredReads<TStoredSolution<float>, SFloatValues>
{
public:
    explicit CSolutionSinglePrecision(SolutionReaderFactory readerFactory = SolutionReaderFactory());
};

class CSolutionDoublePrecision : public TStoredReads<TStoredSolution<double>, SDoubleValues>
{
public:
    explicit CSolutionDoublePrecision(SolutionReaderFactory readerFactory = SolutionReaderFactory());
};

extern template class TStoredReads<CSolutionSinglePrecision, SBits32Values>;
extern template class TStoredReads<CSolutionDoublePrecision, SBits64Values>;

// Each stored 4 bytes read as an unsigned 32-bit integer.
class CSolutionByteSinglePrecision : public TStoredReads<CSolutionSinglePrecision, SBits32Values>
{
public:
    explicit CSolutionByteSinglePrecision(SolutionReaderFactory readerFactory = SolutionReaderFactory());
};

// Each stored 8 bytes read as an unsigned 64-bit integer, as its nearest double.
class CSolutionByteDoublePrecision : public TStoredReads<CSolutionDoublePrecision, SBits64Values>
{
public:
    explicit CSolutionByteDoublePrecision(SolutionReaderFactory readerFactory = SolutionReaderFactory());
};

