#pragma once
// Per-axis access to index and point triples, for code that loops over the
// three directions of a structured block.

#include "core/geometry.h"

inline qint64 AxisOf(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

inline qint64 &AxisOf(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

inline double AxisOf(const DVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

inline double &AxisOf(DVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Visits the two end layers (or the single layer) of [from, to] along each
// axis a, with b = (a + 1) mod 3 and c = (a + 2) mod 3 running inside them.
// Points on the box's edges are visited more than once.
template <typename Visit>
void ScanBoxFaces(const IVector3D &from, const IVector3D &to, Visit &&visit)
{
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        qint64 step = AxisOf(to, a) - AxisOf(from, a);
        if (step == 0)
            step = 1;
        IVector3D p;
        for (qint64 ia = AxisOf(from, a); ia <= AxisOf(to, a); ia += step) {
            AxisOf(p, a) = ia;
            for (qint64 ib = AxisOf(from, b); ib <= AxisOf(to, b); ++ib) {
                AxisOf(p, b) = ib;
                for (qint64 ic = AxisOf(from, c); ic <= AxisOf(to, c); ++ic) {
                    AxisOf(p, c) = ic;
                    visit(p);
                }
            }
        }
    }
}
