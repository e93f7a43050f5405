#pragma once
// CGridMask: the file-backed grid registered for one block or zone of a grid
// file. On first use it detects the file's format and creates the concrete
// grid that holds the data, then forwards to it.

#include "grid/grid.h"
#include "grid/unstructuredgridreader.h"

#include <atomic>

class CGridMask : public CGrid
{
public:
    // unstructuredReaders makes the reader of an unstructured zone's file
    // for each load of its concrete grid; without one such loads fail.
    explicit CGridMask(UnstructuredGridReaderFactory unstructuredReaders = {});
    // Deletes the concrete grid, which unregisters itself.
    ~CGridMask() override;

    // The grid holding the data; null before MakeReady or when none fits.
    IGrid *GetConcreteGrid() const { return m_concrete.load(std::memory_order_acquire); }

    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    bool AllocateCoordinates(qint64 count) override;
    IGrid *GetBaseGrid() override;
    bool IsFlat() const override;
    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    QStringList *GetBoundaryNameList(bool load) override;
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override;
    bool Contains(qint64 i, qint64 j, qint64 k) const override;
    bool IsInside(qint64 i, qint64 j, qint64 k) const override;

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

    QVector<IGrid *> GetBlocks() override;
    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;

    // The memory manager knows the concrete grid, not the mask.
    qint64 GetMemoryItemId() const override;

private:
    UnstructuredGridReaderFactory m_unstructuredReaders;
    std::atomic<IGrid *> m_concrete{nullptr};
    bool m_creationAllowed = true;
};
