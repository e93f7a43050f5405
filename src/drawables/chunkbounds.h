#pragma once
// Partial bounds and value extremes of one chunk of a parallel stage loop;
// merged in chunk order they give what one pass in order gives.

#include "core/geometry.h"

#include <algorithm>
#include <cfloat>

// std::min and std::max keep their first argument on ties (signed zeros
// included), so the running bound goes first.
inline void TakeLower(DVector3D &bound, const DVector3D &p)
{
    bound = DVector3D(std::min(bound.x, p.x), std::min(bound.y, p.y), std::min(bound.z, p.z));
}
inline void TakeUpper(DVector3D &bound, const DVector3D &p)
{
    bound = DVector3D(std::max(bound.x, p.x), std::max(bound.y, p.y), std::max(bound.z, p.z));
}

struct SChunkBounds
{
    DVector3D min{DBL_MAX, DBL_MAX, DBL_MAX};
    DVector3D max{-DBL_MAX, -DBL_MAX, -DBL_MAX};

    bool IsEmpty() const { return min.x == DBL_MAX; }
    void Extend(const DVector3D &p)
    {
        TakeLower(min, p);
        TakeUpper(max, p);
    }
    void Merge(const SChunkBounds &other)
    {
        TakeLower(min, other.min);
        TakeUpper(max, other.max);
    }
    // The lower ends with the lower, the upper with the upper.
    void MergeInto(DVector3D &lower, DVector3D &upper) const
    {
        TakeLower(lower, min);
        TakeUpper(upper, max);
    }
};

// Value extremes with strict tests: the first sample to reach an extreme
// keeps it, with its point.
struct SChunkExtremes
{
    double min = DBL_MAX;
    double max = -DBL_MAX;
    DVector3D minPoint;
    DVector3D maxPoint;

    void TakeMin(double v, const DVector3D &p)
    {
        if (v < min) {
            min = v;
            minPoint = p;
        }
    }
    void TakeMax(double v, const DVector3D &p)
    {
        if (v > max) {
            max = v;
            maxPoint = p;
        }
    }
    void MergeInto(double &lower, DVector3D &lowerPoint, double &upper, DVector3D &upperPoint) const
    {
        if (min < lower) {
            lower = min;
            lowerPoint = minPoint;
        }
        if (max > upper) {
            upper = max;
            upperPoint = maxPoint;
        }
    }
};
