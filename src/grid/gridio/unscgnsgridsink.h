#pragma once
// What the unstructured grid readers fill: points, cell records pointing into
// connectivity blocks, and named boundaries as lists of faces. The grid
// classes implement it; CUnstructuredGridArrays keeps everything in plain
// arrays for tools and tests.

#include "grid/gridio/coordinatebuffer.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <vector>

class IUnstructuredGridSink
{
public:
    virtual ~IUnstructuredGridSink() = default;

    virtual QString GetName() const = 0;
    virtual qint64 GetBlockIndex() const = 0;

    // Frees the old arrays and allocates zero-filled x, y and z of count
    // points; false when the memory is not there.
    virtual bool AllocateCoordinates(qint64 count) = 0;
    virtual double *GetDoubleCoordinates(int axis) = 0;
    virtual void SetDimensions(qint64 i, qint64 j, qint64 k) = 0;

    // Frees every connectivity block and cell record.
    virtual void ResetCells() = 0;
    // Zero-filled records for count cells; sets the cell count. False when
    // the memory is not there.
    virtual bool AllocateCells(qint64 count) = 0;
    virtual qint64 GetCellCount() const = 0;
    virtual void SetCellCount(qint64 count) = 0;
    // A block of count node numbers kept until ResetCells; null for
    // count < 1 or when the memory is not there.
    virtual qint64 *AllocateConnectivity(qint64 count) = 0;
    // Cell `cell` (below the allocated count): nodes point into a block and
    // are 0-based within the cell's partition, whose first point is nodeOffset.
    virtual void SetCell(qint64 cell, const qint64 *nodes, qint32 nodeCount, qint32 elementType,
                         qint64 nodeOffset) = 0;

    // Replaces the boundaries: names and, parallel to them, their faces (a
    // face is a list of grid-wide point indices).
    virtual void SetBoundaries(const QStringList &names, const QVector<QVector<QVector<qint64>>> &faces) = 0;
};

// One cell as CUnstructuredGridArrays keeps it.
struct SUnstructuredCell
{
    const qint64 *nodes = nullptr;
    qint32 nodeCount = 0;
    qint32 elementType = 0;
    qint64 nodeOffset = 0;
};

class CUnstructuredGridArrays : public IUnstructuredGridSink
{
public:
    explicit CUnstructuredGridArrays(const QString &fileName = QString(), qint64 blockIndex = 0);

    QString GetName() const override { return m_fileName; }
    qint64 GetBlockIndex() const override { return m_blockIndex; }

    bool AllocateCoordinates(qint64 count) override;
    double *GetDoubleCoordinates(int axis) override;
    void SetDimensions(qint64 i, qint64 j, qint64 k) override;

    void ResetCells() override;
    bool AllocateCells(qint64 count) override;
    qint64 GetCellCount() const override { return m_cellCount; }
    void SetCellCount(qint64 count) override { m_cellCount = count; }
    qint64 *AllocateConnectivity(qint64 count) override;
    void SetCell(qint64 cell, const qint64 *nodes, qint32 nodeCount, qint32 elementType, qint64 nodeOffset) override;

    void SetBoundaries(const QStringList &names, const QVector<QVector<QVector<qint64>>> &faces) override;

    qint64 GetPointCount() const { return m_pointCount; }
    const double *GetDoubleCoordinates(int axis) const;
    qint64 GetDimension(int axis) const { return m_dims[axis]; }
    const SUnstructuredCell *GetCells() const { return m_cells.As<SUnstructuredCell>(); }
    // The cell's grid-wide point indices.
    QVector<qint64> GetCellPoints(qint64 cell) const;
    const QStringList &GetBoundaryNames() const { return m_boundaryNames; }
    const QVector<QVector<QVector<qint64>>> &GetBoundaryFaces() const { return m_boundaryFaces; }
    // Bytes held by points, cell records and connectivity.
    qint64 GetMemorySize() const;

private:
    QString m_fileName;
    qint64 m_blockIndex = 0;
    qint64 m_pointCount = 0;
    qint64 m_dims[3] = {0, 0, 0};
    CCoordinateBuffer m_xyz[3];
    CCoordinateBuffer m_cells; // SUnstructuredCell values; all-zero bytes are an empty cell

    qint64 m_allocatedCells = 0;
    qint64 m_cellCount = 0;
    std::vector<CCoordinateBuffer> m_connectivity;
    qint64 m_connectivitySize = 0;
    QStringList m_boundaryNames;
    QVector<QVector<QVector<qint64>>> m_boundaryFaces;
};
