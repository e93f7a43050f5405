/*
 * Turns an animation step into distances along a streamline by plain arithmetic, keeping no state.
 * MakeClock wraps the step into the period and derives spacing, streak length and offset from it.
 * Locate finds the segment that holds an arc length, and ValueAt blends the values at its two ends
 * by the fraction found.
 */
#include "drawables/streamlineanimation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kStreamTiny = 1e-30;
constexpr qint64 kLongestPeriod = 27;

// step mod period, in 0 .. period - 1 for a negative step too.
qint64 Wrapped(qint64 step, qint64 period)
{
    // In C++ the remainder takes the sign of step, hence the added period: step -3 with period 10
    // gives (10 - 3) % 10 = 7.
    return (period + step % period) % period;
}
} // namespace

namespace StreamlineAnimation
{
qint64 Period(qint64 speed)
{
    return std::max<qint64>(2, kLongestPeriod - speed);
}

SClock MakeClock(double maxLineLength, qint64 streakCount, qint64 gapPercent, qint64 speed, qint64 step,
                 bool downstream)
{
    SClock clock;
    clock.spacing = maxLineLength / double(std::max<qint64>(1, streakCount));
    clock.streakLength = (1.0 - double(gapPercent) / 100.0) * clock.spacing;
    clock.period = Period(speed);
    clock.phase = Wrapped(step, clock.period);
    // Upstream runs the same positions backwards.
    const qint64 travelled = downstream ? clock.phase : clock.period - clock.phase;
    // With spacing 10, period 5 and phase 2, the offset is 4 downstream and 6 upstream.
    clock.offset = double(travelled) * clock.spacing / double(clock.period);
    return clock;
}

SLocation OnSegment(const double *arc, int a, int b, double s)
{
    SLocation where;
    where.lo = a;
    where.hi = b;
    const double span = arc[b] - arc[a];
    where.t = span > kStreamTiny ? (s - arc[a]) / span : 0.0;
    return where;
}

SLocation Locate(const double *arc, int count, double s)
{
    int lo = 0;
    int hi = count - 1;
    // Bisection narrows to one segment. An s beyond either end keeps the first or last segment,
    // with t outside 0 .. 1.
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        if (s >= arc[mid])
            lo = mid;
        else
            hi = mid;
    }
    return OnSegment(arc, lo, hi, s);
}

float ValueAt(const float *values, const SLocation &where)
{
    return float(double(values[where.lo]) * (1.0 - where.t) + double(values[where.hi]) * where.t);
}

qint64 StreakLimit(double length, double spacing)
{
    return qint64(length / spacing) + 2;
}

double SphereFraction(qint64 step, qint64 period, bool downstream)
{
    const qint64 lap = std::max<qint64>(8, 8 * period);
    const double fraction = double(Wrapped(step, lap)) / double(lap);
    return downstream ? fraction : 1.0 - fraction;
}

double TubeDivisor(qint64 moduleId)
{
    return moduleId == 0 || moduleId == 1 || moduleId == 7 ? 4000.0 : 40000.0;
}
} // namespace StreamlineAnimation
