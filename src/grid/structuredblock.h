#pragma once
// The two concrete structured blocks: three coordinate arrays of float or
// double, loaded on first use through the memory manager and the grid-file
// reader, with converted copies in the other precision made on request.

#include "grid/grid.h"
#include "grid/gridreader.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <type_traits>

template <typename T>
class CGridBlock : public CGrid
{
    static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "float or double blocks only");
    using Other = typename std::conditional<std::is_same<T, float>::value, double, float>::type;

public:
    // The factory makes the reader of each load; without one a load fails.
    explicit CGridBlock(GridReaderFactory readerFactory = GridReaderFactory());
    // Unregisters the block from the memory manager and frees its arrays.
    ~CGridBlock() override;

    void SetReaderFactory(GridReaderFactory readerFactory);
    // Points in the arrays; 0 while not loaded.
    qint64 GetLoadedPointCount() const { return m_count.load(std::memory_order_acquire); }

    bool AllocateCoordinates(qint64 count) override;
    DVector3D GetPoint(const qint64 &index) override;
    DVector3D GetPoint(const IVector3D &ijk) override;
    DVector3D GetPoint(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetPoint(const qint64 &index, DVector3D &out) override;
    void GetPoint(const IVector3D &ijk, DVector3D &out) override;
    void GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    void GetCoordinates(const qint64 &index, DVector3D &out) override;
    void GetCoordinates(const IVector3D &ijk, DVector3D &out) override;
    void GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    void SetPoint(qint64 index, const DVector3D &point) override;
    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;
    void ComputeCoordinateRanges() override;

    qint64 GetMemorySize() const override;
    qint64 GetFullSize() const override;
    int Load() override;
    void Unload() override;

private:
    void Read(qint64 index, DVector3D &out);
    qint64 Linear(qint64 i, qint64 j, qint64 k) const
    {
        return ((k - m_minIndex.z) * m_dims.y + (j - m_minIndex.y)) * m_dims.x + (i - m_minIndex.x);
    }
    bool LoadThroughManager();
    void FreeArrays();
    T *OwnArray(int axis);
    Other *ConvertedArray(int axis);

    std::unique_ptr<T[]> m_own[3];
    std::unique_ptr<Other[]> m_copy[3];
    // Published only once the arrays hold the whole block, so that readers
    // on other threads see either nothing or everything.
    std::atomic<qint64> m_count{0};
    // Allocated by the reader during a load, not yet published.
    qint64 m_allocated = 0;
    std::atomic<Qt::HANDLE> m_loaderThread{nullptr};
    QMutex m_loadMutex;
    QMutex m_copyMutex;
    GridReaderFactory m_readerFactory;
};

class CGridSinglePrecision : public CGridBlock<float>
{
public:
    explicit CGridSinglePrecision(GridReaderFactory readerFactory = GridReaderFactory());
};

class CGridDoublePrecision : public CGridBlock<double>
{
public:
    explicit CGridDoublePrecision(GridReaderFactory readerFactory = GridReaderFactory());
};

extern template class CGridBlock<float>;
extern template class CGridBlock<double>;
