#pragma once
// The arithmetic of the streamline animation on plain arrays: the clock
// (spacing, streak length, period, offset), locating an arc length on a
// line, cutting a streak out of a line, and where the moving markers are.
// Nothing here touches GL.

#include "core/geometry.h"

#include <QVector>

#include <algorithm>

namespace StreamlineAnimation
{
// What one frame of the animation shares over all lines.
struct SClock
{
    // Distance between two streaks, and the length of one.
    double spacing = 0.0;
    double streakLength = 0.0;
    // Ticks a streak takes to advance one spacing, and where in that run
    // the frame is.
    qint64 period = 2;
    qint64 phase = 0;
    // How far the streaks have moved from their rest positions.
    double offset = 0.0;
};

// Ticks per spacing: faster speeds give shorter periods, never below 2.
qint64 Period(qint64 speed);
SClock MakeClock(double maxLineLength, qint64 streakCount, qint64 gapPercent, qint64 speed, qint64 step,
                 bool downstream);

// A place on a line: between points lo and hi at fraction t.
struct SLocation
{
    int lo = 0;
    int hi = 0;
    double t = 0.0;
};
// The place at s on the segment from point a to point b of arc, the
// cumulative lengths; t is 0 on a segment of no length.
SLocation OnSegment(const double *arc, int a, int b, double s);
// arc holds the cumulative lengths of count >= 2 points, non-decreasing.
SLocation Locate(const double *arc, int count, double s);
float ValueAt(const float *values, const SLocation &where);
// points[i] is the position of point i.
template <typename Points>
DVector3D PointAt(const Points &points, const SLocation &where)
{
    return points[where.lo] * (1.0 - where.t) + points[where.hi] * where.t;
}

// Streak numbers run from -1 to this minus 1 on a line of length.
qint64 StreakLimit(double length, double spacing);

// The piece [s0, s1] of a line (0 <= s0 < s1 <= its length): the line's
// own points inside it, with interpolated end points where the piece cuts
// a segment. values may be null; outValues is then left alone.
template <typename Points>
void CutStreak(const Points &points, const float *values, const double *arc, int count, double s0, double s1,
               QVector<DVector3D> &outPoints, QVector<float> &outValues)
{
    outPoints.clear();
    outValues.clear();
    const auto addAt = [&](int a, int b, double s) {
        const SLocation where = OnSegment(arc, a, b, s);
        outPoints.append(PointAt(points, where));
        if (values)
            outValues.append(ValueAt(values, where));
    };
    // The first point at or past s0, found by bisection rather than by
    // walking from the line's start: many streaks share a long line.
    int j = int(std::lower_bound(arc, arc + count, s0) - arc);
    if (j >= count)
        return;
    if (j >= 1 && s0 > arc[j - 1])
        addAt(j - 1, j, s0);
    for (; j < count && arc[j] <= s1; ++j) {
        outPoints.append(points[j]);
        if (values)
            outValues.append(values[j]);
    }
    if (j < count && j >= 1)
        addAt(j - 1, j, s1);
}

// The fraction of its line the single sphere has run at step: it takes
// max(8, 8 period) ticks for the whole line.
double SphereFraction(qint64 step, qint64 period, bool downstream);

// The tube radius divides the diagonal by this for the simulation's module
// (-1: no simulation).
double TubeDivisor(qint64 moduleId);
} // namespace StreamlineAnimation
