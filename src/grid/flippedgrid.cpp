/*
 * Shows the inner grid with chosen index directions reversed, without changing its data. Each
 * point accessor reads the flags once, then passes the index through or turns it round with
 * Mirror. A linear index is first split into i, j, k, because mirroring works per direction. The
 * coordinate arrays are built through the same mapping and tagged with the flags, so a toggle
 * leads to a new set on the next request.
 */
#include "grid/flippedgrid.h"

CFlippedGrid::CFlippedGrid(IGrid *inner) : CGridLayer(inner)
{
}

void CFlippedGrid::ToggleMirror(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    unsigned flags = m_flags.load(std::memory_order_acquire);
    unsigned next;
    // A failed exchange reloads flags and the new value is worked out again, so toggles from two
    // threads are both kept. The any-axis bit follows the other three: toggling axis 1 takes 0 to
    // 10, and toggling it again takes 10 back to 0. Hence zero is the one unmirrored value, and
    // the accessors need only test for it.
    do {
        next = flags ^ (1u << axis);
        next = (next & 7u) ? (next | kAnyAxis) : (next & ~kAnyAxis);
    } while (!m_flags.compare_exchange_weak(flags, next, std::memory_order_acq_rel));
}

bool CFlippedGrid::IsMirrored(int axis) const
{
    return axis >= 0 && axis <= 2 && (m_flags.load(std::memory_order_acquire) & (1u << axis)) != 0;
}

IGrid *CFlippedGrid::GetBaseGrid()
{
    // While mirrored, the grid names itself as base; giving the inner block would let
    // SCoordinateReader read its arrays directly and miss the mirroring.
    return IsAnyAxisMirrored() ? this : m_inner->GetBaseGrid();
}

// With first index 1 and 5 points, 1 becomes 5 and 4 becomes 2. Applying it twice gives the index
// back.
IVector3D CFlippedGrid::Mirror(const IVector3D &ijk, unsigned flags) const
{
    IVector3D m = ijk;
    if (flags & 1u)
        m.x = m_minIndex.x + m_dims.x - ijk.x;
    if (flags & 2u)
        m.y = m_minIndex.y + m_dims.y - ijk.y;
    if (flags & 4u)
        m.z = m_minIndex.z + m_dims.z - ijk.z;
    return m;
}

DVector3D CFlippedGrid::GetPoint(const qint64 &index)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        return m_inner->GetPoint(index);
    return m_inner->GetPoint(Mirror(GetIJK(index), flags));
}

DVector3D CFlippedGrid::GetPoint(const IVector3D &ijk)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        return m_inner->GetPoint(ijk);
    return m_inner->GetPoint(Mirror(ijk, flags));
}

DVector3D CFlippedGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        return m_inner->GetPoint(i, j, k);
    return m_inner->GetPoint(Mirror(IVector3D(i, j, k), flags));
}

void CFlippedGrid::GetPoint(const qint64 &index, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        m_inner->GetPoint(index, out);
    else
        m_inner->GetPoint(Mirror(GetIJK(index), flags), out);
}

void CFlippedGrid::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    m_inner->GetPoint(flags ? Mirror(ijk, flags) : ijk, out);
}

void CFlippedGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        m_inner->GetPoint(i, j, k, out);
    else
        m_inner->GetPoint(Mirror(IVector3D(i, j, k), flags), out);
}

void CFlippedGrid::GetCoordinates(const qint64 &index, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        m_inner->GetCoordinates(index, out);
    else
        m_inner->GetCoordinates(Mirror(GetIJK(index), flags), out);
}

void CFlippedGrid::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    m_inner->GetCoordinates(flags ? Mirror(ijk, flags) : ijk, out);
}

void CFlippedGrid::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    if (!flags)
        m_inner->GetCoordinates(i, j, k, out);
    else
        m_inner->GetCoordinates(Mirror(IVector3D(i, j, k), flags), out);
}

// The returned function keeps a pointer to this grid, so it must not outlive it.
CDerivedCoordinates::PointSource CFlippedGrid::Source(unsigned flags)
{
    // One set of flags for the whole array, whatever changes meanwhile.
    return [this, flags](qint64 n, DVector3D &out) {
        if (!flags)
            m_inner->GetCoordinates(n, out);
        else
            m_inner->GetCoordinates(Mirror(GetIJK(n), flags), out);
    };
}

float *CFlippedGrid::GetFloatCoordinates(int axis)
{
    // The same value tags the set and drives the source; two separate reads could file an array
    // under flags it was not built with.
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    return m_arrays.GetFloat(axis, flags, GetPointCount(), Source(flags));
}

double *CFlippedGrid::GetDoubleCoordinates(int axis)
{
    const unsigned flags = m_flags.load(std::memory_order_acquire);
    return m_arrays.GetDouble(axis, flags, GetPointCount(), Source(flags));
}

void CFlippedGrid::ReleaseDerivedArrays()
{
    ReleaseOwnArrays();
}
