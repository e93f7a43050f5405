/*
 * Serves two grids as one whose points are the weighted mean of theirs. Each point read fetches
 * the same index from both through BlendRead and mixes the pair in Blend, while the whole-array
 * getters fill their arrays by calling GetCoordinates point by point. Both grids are held from
 * construction until the destructor disposes them.
 */
#include "grid/interpgrid.h"

CInterpGrid::CInterpGrid(IGrid *gridA, IGrid *gridB, double w)
    : m_a(gridA), m_b(gridB), m_w(w), m_complement(1.0 - w)
{
    // The index layout comes from grid A alone, so grid B must share it for one index to name
    // matching points in both.
    m_dims = gridA->GetDimensions();
    m_minIndex = gridA->GetMinIndex();
}

CInterpGrid::~CInterpGrid()
{
    m_a->Dispose();
    m_b->Dispose();
}

void CInterpGrid::Dispose()
{
    // Deletion runs the destructor, which hands both grids back; the object must live on the heap
    // and not be used afterwards.
    delete this;
}

void CInterpGrid::MakeReady()
{
    m_a->MakeReady();
    m_b->MakeReady();
}

bool CInterpGrid::IsReady() const
{
    return m_a->IsReady() && m_b->IsReady();
}

bool CInterpGrid::Contains(qint64 i, qint64 j, qint64 k) const
{
    // A blended point needs a value from each side, so an index missing from either grid is
    // refused.
    return m_a->Contains(i, j, k) && m_b->Contains(i, j, k);
}

bool CInterpGrid::IsInside(qint64 i, qint64 j, qint64 k) const
{
    return m_a->IsInside(i, j, k) && m_b->IsInside(i, j, k);
}

DVector3D CInterpGrid::Blend(const DVector3D &a, const DVector3D &b) const
{
    // With m_w = 0.25, a.x = 2 and b.x = 6 the result is 2 * 0.25 + 6 * 0.75 = 5.
    return DVector3D(a.x * m_w + b.x * m_complement, a.y * m_w + b.y * m_complement, a.z * m_w + b.z * m_complement);
}

DVector3D CInterpGrid::GetPoint(const qint64 &index)
{
    return BlendRead([&](IGrid *grid, DVector3D &p) { p = grid->GetPoint(index); });
}

DVector3D CInterpGrid::GetPoint(const IVector3D &ijk)
{
    return BlendRead([&](IGrid *grid, DVector3D &p) { p = grid->GetPoint(ijk); });
}

DVector3D CInterpGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return BlendRead([&](IGrid *grid, DVector3D &p) { p = grid->GetPoint(i, j, k); });
}

void CInterpGrid::GetPoint(const qint64 &index, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetPoint(index, p); });
}

void CInterpGrid::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetPoint(ijk, p); });
}

void CInterpGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetPoint(i, j, k, p); });
}

void CInterpGrid::GetCoordinates(const qint64 &index, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetCoordinates(index, p); });
}

void CInterpGrid::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetCoordinates(ijk, p); });
}

void CInterpGrid::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    out = BlendRead([&](IGrid *grid, DVector3D &p) { grid->GetCoordinates(i, j, k, p); });
}

QVector<IGrid *> CInterpGrid::GetBlocks()
{
    QVector<IGrid *> blocks = m_a->GetBlocks();
    // Grid A's blocks keep their order in front; a block that both grids use is listed once.
    for (IGrid *block : m_b->GetBlocks()) {
        if (!blocks.contains(block))
            blocks.append(block);
    }
    return blocks;
}

float *CInterpGrid::GetFloatCoordinates(int axis)
{
    // The count is grid A's, and each n is a linear point index read from both grids.
    return m_arrays.GetFloat(axis, 0, GetPointCount(),
                             [this](qint64 n, DVector3D &out) { GetCoordinates(n, out); });
}

double *CInterpGrid::GetDoubleCoordinates(int axis)
{
    return m_arrays.GetDouble(axis, 0, GetPointCount(),
                              [this](qint64 n, DVector3D &out) { GetCoordinates(n, out); });
}

void CInterpGrid::ReleaseDerivedArrays()
{
    m_arrays.Release();
    ReleaseRevolvedArrays();
}
