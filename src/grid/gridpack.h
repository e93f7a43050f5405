#pragma once
// CGridPack: several grids seen as one over the union of their index boxes,
// built for one request and disposed by its user.

#include "grid/grid.h"

class CGridPack : public CGrid
{
public:
    // The pack owns the handles; the first grid answers where boxes overlap.
    explicit CGridPack(const QVector<IGrid *> &grids);
    // Gives every grid back, in order.
    ~CGridPack() override;

    const QVector<IGrid *> &GetGrids() const { return m_grids; }

    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    bool AllocateCoordinates(qint64) override { return false; }
    IGrid *GetBaseGrid() override;
    QStringList *GetBoundaryNameList(bool load) override;
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override;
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
    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;

private:
    // The first grid whose box holds (i, j, k), or null.
    IGrid *Owner(qint64 i, qint64 j, qint64 k) const;

    QVector<IGrid *> m_grids;
};
