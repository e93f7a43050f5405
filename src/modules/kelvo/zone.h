#pragma once
// CZone: one structured grid block of a Kelvo simulation (kind 0). Here its
// identity and the crop boxes the export cuts it into; the crops are not
// part of the record, the saved bytes or undo.

#include "core/geometry.h"
#include "modules/kelvo/kelvoitem.h"

#include <QVector>

class CZone : public CKelvoItem
{
public:
    CZone();

    // Inclusive index boxes in the zone's own indices, with one board
    // number per box (-1: no board). Lists of different lengths are refused.
    bool SetCrops(const QVector<IVector3D> &minima, const QVector<IVector3D> &maxima, const QVector<qint64> &boards);
    void ClearCrops();
    QVector<IVector3D> GetCropMinima() const { return m_cropMinima; }
    QVector<IVector3D> GetCropMaxima() const { return m_cropMaxima; }
    QVector<qint64> GetCropBoards() const { return m_cropBoards; }
    virtual qint64 GetCropCount() const;
    // More than one crop box: the zone is written as one block per crop.
    virtual bool HasCrops() const;

private:
    QVector<IVector3D> m_cropMinima;
    QVector<IVector3D> m_cropMaxima;
    QVector<qint64> m_cropBoards;
};
