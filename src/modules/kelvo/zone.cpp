/*
 * Holds a zone's crop boxes as three parallel lists, set and cleared together so that one index
 * always names the same box in each.
 */
#include "modules/kelvo/zone.h"

CZone::CZone()
{
    SetKind(kZoneKind);
    SetSelectableType(kZoneType);
}

bool CZone::SetCrops(const QVector<IVector3D> &minima, const QVector<IVector3D> &maxima,
                     const QVector<qint64> &boards)
{
    // Tested before anything is assigned, so a refused call leaves the earlier crops in place.
    if (minima.size() != maxima.size() || minima.size() != boards.size())
        return false;
    m_cropMinima = minima;
    m_cropMaxima = maxima;
    m_cropBoards = boards;
    return true;
}

void CZone::ClearCrops()
{
    m_cropMinima.clear();
    m_cropMaxima.clear();
    m_cropBoards.clear();
}

qint64 CZone::GetCropCount() const
{
    return m_cropMinima.size();
}

bool CZone::HasCrops() const
{
    return GetCropCount() > 1;
}
