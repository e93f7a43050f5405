#pragma once
// CFlippedGrid: a grid seen mirrored along any of its index directions.

#include "grid/gridlayer.h"

#include <atomic>

class CFlippedGrid : public CGridLayer
{
public:
    explicit CFlippedGrid(IGrid *inner);

    // Inverts the mirror flag of axis 0..2.
    void ToggleMirror(int axis);
    bool IsMirrored(int axis) const;
    bool IsAnyAxisMirrored() const { return (m_flags.load(std::memory_order_acquire) & kAnyAxis) != 0; }

    IGrid *GetBaseGrid() override;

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
    // Bits 0-2: mirror i, j, k; bit 3: any axis. One word, so that a reader
    // never sees half a change.
    static constexpr unsigned kAnyAxis = 8;

    IVector3D Mirror(const IVector3D &ijk, unsigned flags) const;
    CDerivedCoordinates::PointSource Source(unsigned flags);

    std::atomic<unsigned> m_flags{0};
};
