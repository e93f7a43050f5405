/*
 * Wraps another grid and passes point and coordinate queries straight to it, while answering null
 * for both array getters. Code that tries the arrays first finds none and has to ask for each
 * point, which yields the inner grid's own values by the other path.
 */
#pragma once
// A grid that offers its points only one at a time: no coordinate arrays,
// so readers take their point-by-point road.

#include "grid/gridlayer.h"

class CPointOnlyGrid : public CGridLayer
{
public:
    explicit CPointOnlyGrid(IGrid *inner) : CGridLayer(inner) {}
    // Null whatever the axis and whatever the inner grid holds, so double and float grids look
    // alike through this layer.
    double *GetDoubleCoordinates(int) override { return nullptr; }
    float *GetFloatCoordinates(int) override { return nullptr; }
    void ReleaseDerivedArrays() override {}
    DVector3D GetPoint(const qint64 &index) override { return m_inner->GetPoint(index); }
    DVector3D GetPoint(const IVector3D &ijk) override { return m_inner->GetPoint(ijk); }
    DVector3D GetPoint(const qint64 &i, const qint64 &j, const qint64 &k) override { return m_inner->GetPoint(i, j, k); }
    void GetPoint(const qint64 &index, DVector3D &out) override { m_inner->GetPoint(index, out); }
    void GetPoint(const IVector3D &ijk, DVector3D &out) override { m_inner->GetPoint(ijk, out); }
    void GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override
    {
        m_inner->GetPoint(i, j, k, out);
    }
    void GetCoordinates(const qint64 &index, DVector3D &out) override { m_inner->GetCoordinates(index, out); }
    void GetCoordinates(const IVector3D &ijk, DVector3D &out) override { m_inner->GetCoordinates(ijk, out); }
    void GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override
    {
        m_inner->GetCoordinates(i, j, k, out);
    }
};
