#pragma once
// CGridLayer: the common part of the views that sit in front of another grid
// of the same chain (mirroring, placement): what they pass through unchanged.

#include "grid/derivedcoordinates.h"
#include "grid/grid.h"

class CGridLayer : public CGrid
{
public:
    // Takes the inner grid's dimensions and minimum index; the inner grid
    // is not owned.
    explicit CGridLayer(IGrid *inner);

    IGrid *GetInnerGrid() const { return m_inner; }

    void Dispose() override { m_inner->Dispose(); }
    void MakeReady() override { m_inner->MakeReady(); }
    bool IsReady() const override { return m_inner->IsReady(); }
    bool AllocateCoordinates(qint64 count) override { return m_inner->AllocateCoordinates(count); }
    QString GetName() const override { return m_inner->GetName(); }
    qint64 GetBlockIndex() const override { return m_inner->GetBlockIndex(); }
    int GetPrecision() const override { return m_inner->GetPrecision(); }
    bool IsFlat() const override { return m_inner->IsFlat(); }
    qint64 GetPointCount() const override { return m_inner->GetPointCount(); }
    qint64 GetCellCount() const override { return m_inner->GetCellCount(); }
    QStringList *GetBoundaryNameList(bool load) override { return m_inner->GetBoundaryNameList(load); }
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override
    {
        return m_inner->GetBoundaryElementList(load);
    }
    QVector<IGrid *> GetBlocks() override { return m_inner->GetBlocks(); }
    void SetPoint(qint64, const DVector3D &) override {}
    // The id of the concrete grid behind the chain.
    qint64 GetMemoryItemId() const override { return m_inner->GetMemoryItemId(); }

protected:
    // Frees the layer's own arrays and the converted copies of the CGrid part.
    void ReleaseOwnArrays();

    IGrid *const m_inner;
    CDerivedCoordinates m_arrays;
};
