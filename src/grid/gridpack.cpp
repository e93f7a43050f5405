/*
 * Answers the grid interface for several grids by passing calls on to them. The constructor joins
 * their index boxes into one; a point lookup then asks Owner for the first grid that holds the
 * index and lets that grid answer. Readiness and disposal concern the whole list, while boundary
 * data, the base grid and the raw coordinate arrays come from the first grid alone.
 */
#include "grid/gridpack.h"

#include <limits>

CGridPack::CGridPack(const QVector<IGrid *> &grids) : m_grids(grids)
{
    const qint64 start = std::numeric_limits<qint32>::max();
    IVector3D lo(start, start, start);
    IVector3D hi(0, 0, 0);
    m_precision = 0;
    for (IGrid *grid : m_grids) {
        // Boxes are joined by their inclusive corners, hence the minus one here and the plus one
        // below. Grids starting at i = 1 and i = 5 with 5 and 4 points have tops 5 and 8, so the
        // pack spans 1 to 8, which is 8 points.
        const IVector3D m = grid->GetMinIndex();
        const IVector3D top = m + grid->GetDimensions() - IVector3D(1, 1, 1);
        lo = IVector3D(qMin(lo.x, m.x), qMin(lo.y, m.y), qMin(lo.z, m.z));
        hi = IVector3D(qMax(hi.x, top.x), qMax(hi.y, top.y), qMax(hi.z, top.z));
        if (grid->GetPrecision() == 1)
            m_precision = 1;
    }
    m_minIndex = lo;
    m_dims = hi - lo + IVector3D(1, 1, 1);
}

CGridPack::~CGridPack()
{
    for (IGrid *grid : qAsConst(m_grids))
        grid->Dispose();
}

void CGridPack::Dispose()
{
    // The pack must have been made with new, and nothing may touch it after this call.
    delete this;
}

void CGridPack::MakeReady()
{
    for (IGrid *grid : qAsConst(m_grids))
        grid->MakeReady();
}

bool CGridPack::IsReady() const
{
    for (IGrid *grid : m_grids) {
        if (!grid->IsReady())
            return false;
    }
    return true;
}

IGrid *CGridPack::GetBaseGrid()
{
    return m_grids.isEmpty() ? this : m_grids.first()->GetBaseGrid();
}

QStringList *CGridPack::GetBoundaryNameList(bool load)
{
    return m_grids.isEmpty() ? CGrid::GetBoundaryNameList(load) : m_grids.first()->GetBoundaryNameList(load);
}

QVector<QVector<QVector<qint64>>> *CGridPack::GetBoundaryElementList(bool load)
{
    return m_grids.isEmpty() ? CGrid::GetBoundaryElementList(load) : m_grids.first()->GetBoundaryElementList(load);
}

IGrid *CGridPack::Owner(qint64 i, qint64 j, qint64 k) const
{
    // The joined box can have gaps between the grids, so an index inside it may still have no
    // owner.
    for (IGrid *grid : m_grids) {
        if (grid->IsInside(i, j, k))
            return grid;
    }
    return nullptr;
}

bool CGridPack::IsInside(qint64 i, qint64 j, qint64 k) const
{
    return Owner(i, j, k) != nullptr;
}

DVector3D CGridPack::GetPoint(const qint64 &index)
{
    return GetPoint(GetIJK(index));
}

DVector3D CGridPack::GetPoint(const IVector3D &ijk)
{
    IGrid *grid = Owner(ijk.x, ijk.y, ijk.z);
    return grid ? grid->GetPoint(ijk) : DVector3D();
}

DVector3D CGridPack::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    IGrid *grid = Owner(i, j, k);
    return grid ? grid->GetPoint(i, j, k) : DVector3D();
}

void CGridPack::GetPoint(const qint64 &index, DVector3D &out)
{
    const IVector3D ijk = GetIJK(index);
    GetPoint(ijk.x, ijk.y, ijk.z, out);
}

void CGridPack::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    // In a gap out keeps what the caller had in it, where the returning overloads give a default
    // vector.
    if (IGrid *grid = Owner(ijk.x, ijk.y, ijk.z))
        grid->GetPoint(ijk, out);
}

void CGridPack::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (IGrid *grid = Owner(i, j, k))
        grid->GetPoint(i, j, k, out);
}

void CGridPack::GetCoordinates(const qint64 &index, DVector3D &out)
{
    const IVector3D ijk = GetIJK(index);
    GetCoordinates(ijk.x, ijk.y, ijk.z, out);
}

void CGridPack::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    if (IGrid *grid = Owner(ijk.x, ijk.y, ijk.z))
        grid->GetCoordinates(ijk, out);
}

void CGridPack::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (IGrid *grid = Owner(i, j, k))
        grid->GetCoordinates(i, j, k, out);
}

QVector<IGrid *> CGridPack::GetBlocks()
{
    QVector<IGrid *> blocks;
    for (IGrid *grid : qAsConst(m_grids)) {
        for (IGrid *block : grid->GetBlocks()) {
            // A block shared by several grids is listed once, at its first place.
            if (!blocks.contains(block))
                blocks.append(block);
        }
    }
    return blocks;
}

float *CGridPack::GetFloatCoordinates(int axis)
{
    // The array covers the first grid's points only; those of the others are reached through
    // GetPoint or GetCoordinates.
    return m_grids.isEmpty() ? nullptr : m_grids.first()->GetFloatCoordinates(axis);
}

double *CGridPack::GetDoubleCoordinates(int axis)
{
    return m_grids.isEmpty() ? nullptr : m_grids.first()->GetDoubleCoordinates(axis);
}

void CGridPack::ReleaseDerivedArrays()
{
    if (!m_grids.isEmpty())
        m_grids.first()->ReleaseDerivedArrays();
}
