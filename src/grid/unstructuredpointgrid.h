#pragma once
// CUnstructuredPointGrid: the double-precision point storage, loading and
// point accessors that the CGNS and the Star-CD grid share.

#include "grid/unstructuredgrid.h"
#include "grid/unstructuredgridreader.h"

#include <QMutex>

#include <atomic>

class CUnstructuredPointGrid : public CUnstructuredGrid
{
public:
    explicit CUnstructuredPointGrid(UnstructuredGridReaderFactory readerFactory);
    ~CUnstructuredPointGrid() override;

    bool AllocateCoordinates(qint64 count) override;
    // The loaded points (while loading, to the loading thread: the allocated ones).
    qint64 GetPointCount() const override { return IsLoadingThread() ? m_allocatedCount : LoadedPointCount(); }
    QStringList *GetBoundaryNameList(bool load) override;
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override;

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
    void ComputeCoordinateRanges() override;

    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;

    qint64 GetMemorySize() const override;
    qint64 GetFullSize() const override;
    int Load() override;
    void Unload() override;

    // Points served to readers of the grid: 0 until a load has completed.
    qint64 LoadedPointCount() const { return m_loadedCount.load(std::memory_order_acquire); }

protected:
    // Whether a load has nothing left to do (checked under the load mutex).
    virtual bool IsLoadComplete() const = 0;
    // Loads through the memory manager when nothing is loaded; true when points are there.
    bool EnsureLoaded();
    // Index of (i, j, k) in the point arrays.
    qint64 FlatIndex(qint64 i, qint64 j, qint64 k) const;
    bool IsLoadingThread() const;
    qint64 AllocatedPointCount() const { return m_allocatedCount; }

private:
    // Checks what the reader left: every cell record filled with nodes inside the points.
    int CheckLoadedCells();
    void ReadPoint(qint64 index, DVector3D &out);
    void FreeArrays();

    UnstructuredGridReaderFactory m_readerFactory;
    double *m_x = nullptr;
    double *m_y = nullptr;
    double *m_z = nullptr;
    float *m_floats[3] = {nullptr, nullptr, nullptr};
    qint64 m_allocatedCount = 0;
    std::atomic<qint64> m_loadedCount{0};
    std::atomic<void *> m_loadingThread{nullptr};
    QMutex m_loadMutex;
    QMutex m_copyMutex;
};
