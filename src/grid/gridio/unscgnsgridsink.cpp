/*
 * Keeps an unstructured grid in plain memory: three coordinate arrays, one array of cell records,
 * and the connectivity blocks those records point into. A reader allocates points and cells first,
 * then takes a connectivity block, fills it and registers each cell through SetCell. Records hold
 * raw pointers into the blocks and node numbers local to their partition. ResetCells therefore
 * drops blocks and records together, and GetCellPoints adds the partition's offset when it is
 * asked for points.
 */
#include "grid/gridio/unscgnsgridsink.h"

#include <limits>
#include <new>

namespace {

// Zero-filled room for count values. The buffer's pages come zeroed from the
// system and are made at once, rather than cleared here and faulted in one
// by one as the reader fills them.
template<typename T>
bool AllocateZeroed(CCoordinateBuffer &buffer, qint64 count)
{
    // Dividing the limit keeps the product below within qint64: for double the largest count let
    // through is 1152921504606846975, and 8 times that still fits.
    if (count < 0 || quint64(count) > quint64(std::numeric_limits<qint64>::max()) / sizeof(T))
        return false;
    return buffer.Allocate(count * qint64(sizeof(T)));
}

} // namespace

CUnstructuredGridArrays::CUnstructuredGridArrays(const QString &fileName, qint64 blockIndex)
    : m_fileName(fileName), m_blockIndex(blockIndex)
{
}

bool CUnstructuredGridArrays::AllocateCoordinates(qint64 count)
{
    for (auto &axis : m_xyz)
        axis.Free();
    m_pointCount = 0;
    for (auto &axis : m_xyz) {
        if (!AllocateZeroed<double>(axis, count)) {
            for (auto &a : m_xyz)
                a.Free();
            return false;
        }
    }
    m_pointCount = count;
    return true;
}

double *CUnstructuredGridArrays::GetDoubleCoordinates(int axis)
{
    return axis >= 0 && axis < 3 ? m_xyz[axis].As<double>() : nullptr;
}

const double *CUnstructuredGridArrays::GetDoubleCoordinates(int axis) const
{
    return axis >= 0 && axis < 3 ? m_xyz[axis].As<double>() : nullptr;
}

void CUnstructuredGridArrays::SetDimensions(qint64 i, qint64 j, qint64 k)
{
    m_dims[0] = i;
    m_dims[1] = j;
    m_dims[2] = k;
}

void CUnstructuredGridArrays::ResetCells()
{
    m_connectivity.clear();
    m_connectivitySize = 0;
    m_cells.Free();
    m_allocatedCells = 0;
}

bool CUnstructuredGridArrays::AllocateCells(qint64 count)
{
    const bool allocated = AllocateZeroed<SUnstructuredCell>(m_cells, count);
    m_allocatedCells = allocated ? count : 0;
    // A failed allocation leaves both counts at 0, so SetCell and GetCellPoints refuse every
    // index.
    m_cellCount = m_allocatedCells;
    return allocated;
}

qint64 *CUnstructuredGridArrays::AllocateConnectivity(qint64 count)
{
    if (count < 1)
        return nullptr;
    CCoordinateBuffer block;
    if (!AllocateZeroed<qint64>(block, count))
        return nullptr;
    // The vector may move its buffers when it grows, while cells already point into earlier
    // blocks. A buffer must therefore keep its memory address when it is moved.
    m_connectivity.push_back(std::move(block));
    m_connectivitySize += count;
    return m_connectivity.back().As<qint64>();
}

void CUnstructuredGridArrays::SetCell(qint64 cell, const qint64 *nodes, qint32 nodeCount, qint32 elementType,
                                      qint64 nodeOffset)
{
    if (cell < 0 || cell >= m_allocatedCells)
        return;
    m_cells.As<SUnstructuredCell>()[cell] = SUnstructuredCell{nodes, nodeCount, elementType, nodeOffset};
}

void CUnstructuredGridArrays::SetBoundaries(const QStringList &names, const QVector<QVector<QVector<qint64>>> &faces)
{
    m_boundaryNames = names;
    m_boundaryFaces = faces;
}

QVector<qint64> CUnstructuredGridArrays::GetCellPoints(qint64 cell) const
{
    QVector<qint64> points;
    if (cell < 0 || cell >= m_cellCount || cell >= m_allocatedCells)
        return points;
    const SUnstructuredCell &c = m_cells.As<SUnstructuredCell>()[cell];
    // Local nodes 0, 3 and 4 of a partition starting at point 100 come out as 100, 103 and 104. A
    // record that was never set has no nodes and gives an empty list.
    for (qint32 n = 0; n < c.nodeCount && c.nodes; ++n)
        points.append(c.nodeOffset + c.nodes[n]);
    return points;
}

qint64 CUnstructuredGridArrays::GetMemorySize() const
{
    return 3 * m_pointCount * qint64(sizeof(double)) + m_allocatedCells * qint64(sizeof(SUnstructuredCell))
           + m_connectivitySize * qint64(sizeof(qint64));
}
