#pragma once
// CTransformGrid: a grid placed in the model by a transform; every point of
// the grid inside is mapped through the transform's matrix.

#include "core/transform.h"
#include "grid/gridlayer.h"

#include <atomic>
#include <memory>

class CTransformGrid : public CGridLayer
{
public:
    CTransformGrid(IGrid *inner, const STransform &transform);

    // Takes the matrix of transform; drops the face data and the coordinate
    // ranges, which depend on it.
    void SetTransform(const STransform &transform);
    STransform GetTransform() const;
    bool IsIdentity() const { return m_identity.load(std::memory_order_acquire); }

    IGrid *GetBaseGrid() override;
    bool Contains(qint64 i, qint64 j, qint64 k) const override { return m_inner->Contains(i, j, k); }
    bool IsInside(qint64 i, qint64 j, qint64 k) const override { return m_inner->IsInside(i, j, k); }

    DVector3D GetPoint(const qint64 &index) override;
    DVector3D GetPoint(const IVector3D &ijk) override;
    DVector3D GetPoint(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetPoint(const qint64 &index, DVector3D &out) override;
    void GetPoint(const IVector3D &ijk, DVector3D &out) override;
    void GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    void GetCoordinates(const qint64 &index, DVector3D &out) override;
    void GetCoordinates(const IVector3D &ijk, DVector3D &out) override;
    void GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;

    float *GetFloatCoordinates(int axis) override;
    double *GetDoubleCoordinates(int axis) override;
    void ReleaseDerivedArrays() override;

private:
    // A transform and the number of its setting; replaced whole, so that a
    // reader on another thread maps with one matrix throughout.
    struct SState
    {
        STransform transform;
        quint64 generation = 0;
    };
    std::shared_ptr<const SState> State() const { return std::atomic_load(&m_state); }
    // Null while the transform is the identity.
    std::shared_ptr<const SState> Placement() const;
    CDerivedCoordinates::PointSource Source(const std::shared_ptr<const SState> &state);

    std::shared_ptr<const SState> m_state;
    std::atomic<bool> m_identity{true};
};
