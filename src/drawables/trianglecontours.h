#pragma once
// Where contour levels cross one triangle of corner values: the walk the
// drawables that contour triangle lists share.

#include "core/geometry.h"

#include <algorithm>
#include <cmath>

namespace TriangleContours
{
// The side of level against value: +1 or -1, a difference of +0 counting
// as +1 and of -0 as -1.
inline int Side(double level, double value)
{
    return int(std::copysign(1.0, level - value));
}

// For every level within vmin..vmax that leaves corners on both sides,
// take(levelIndex, p1, p2) gets the segment from the first pair of corners
// on one side towards the lone corner on the other; take answers false to
// stop. A level that only touches a corner crosses nothing. Ascending
// levels start at the first one reaching vmin and stop past vmax.
template <class Levels, class Take>
void ForEachCrossing(const double (&v)[3], const DVector3D *const (&p)[3], double vmin, double vmax,
                     const Levels &levels, bool ascending, const Take &take)
{
    const int count = int(levels.size());
    const int start = ascending ? int(std::lower_bound(levels.begin(), levels.end(), vmin) - levels.begin()) : 0;
    for (int i = start; i < count; ++i) {
        const double level = levels[i];
        if (ascending && level > vmax)
            break;
        if (!(vmin <= level && level <= vmax))
            continue;
        const int side[3] = {Side(level, v[0]), Side(level, v[1]), Side(level, v[2])};
        if (side[0] == side[1] && side[1] == side[2])
            continue;
        int a = 0, b = 1, lone = 2;
        if (side[0] != side[1]) {
            if (side[1] == side[2])
                a = 1, b = 2, lone = 0;
            else
                a = 2, b = 0, lone = 1;
        }
        const double f1 = (level - v[a]) / (v[lone] - v[a]);
        const double f2 = (level - v[b]) / (v[lone] - v[b]);
        const DVector3D p1 = *p[a] * (1.0 - f1) + *p[lone] * f1;
        const DVector3D p2 = *p[b] * (1.0 - f2) + *p[lone] * f2;
        if (!take(i, p1, p2))
            return;
    }
}
} // namespace TriangleContours
