#pragma once
// CInterpGrid: two grids of neighbouring time levels blended by a weight,
// built for one request and disposed by its user.

#include "grid/derivedcoordinates.h"
#include "grid/grid.h"

class CInterpGrid : public CGrid
{
public:
    // w weighs grid A, 1 - w grid B. The blend owns the two handles.
    CInterpGrid(IGrid *gridA, IGrid *gridB, double w);
    // Gives both grids back (A, then B).
    ~CInterpGrid() override;

    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    bool AllocateCoordinates(qint64) override { return false; }
    IGrid *GetBaseGrid() override { return m_a->GetBaseGrid(); }
    int GetPrecision() const override { return m_a->GetPrecision(); }
    bool IsFlat() const override { return m_a->IsFlat(); }
    qint64 GetPointCount() const override { return m_a->GetPointCount(); }
    qint64 GetCellCount() const override { return m_a->GetCellCount(); }
    QStringList *GetBoundaryNameList(bool load) override { return m_a->GetBoundaryNameList(load); }
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override
    {
        return m_a->GetBoundaryElementList(load);
    }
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
    void SetPoint(qint64, const DVector3D &) override {}

    QVector<IGrid *> GetBlocks() override;
    // Blended like the points.
    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;

private:
    DVector3D Blend(const DVector3D &a, const DVector3D &b) const;
    // Reads the point of grid b, then of grid a, with read(grid, out) and
    // blends the two.
    template <typename Read>
    DVector3D BlendRead(Read read)
    {
        DVector3D a, b;
        read(m_b, b);
        read(m_a, a);
        return Blend(a, b);
    }

    IGrid *m_a;
    IGrid *m_b;
    double m_w;
    double m_complement;
    CDerivedCoordinates m_arrays;
};
