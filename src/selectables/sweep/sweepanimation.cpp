/*
 * Walks a value across a range one tick at a time, since each tick may wrap or turn.
 */
#include "selectables/sweep/sweepanimation.h"

double WalkSweep(const SSweepWalk &walk, double value, qint64 ticks, bool &forward)
{
    const double lo = walk.lower;
    const double hi = walk.upper;
    double sign = forward ? 1.0 : -1.0;
    if (ticks < 0)
        sign = -sign;
    // Unsigned, so the most negative count has a magnitude too.
    const quint64 count = ticks < 0 ? quint64(0) - quint64(ticks) : quint64(ticks);
    double v = value;
    for (quint64 tick = 0; tick < count; ++tick) {
        v += sign * walk.step;
        if (walk.pingPong) {
            if (v >= hi) {
                // The overshoot is reflected: in 0 to 10, 9.8 plus 0.5 is 10.3 and becomes 9.7,
                // heading down.
                v = hi - (v - hi);
                sign = -1.0;
            }
            if (v <= lo) {
                v = lo + (lo - v);
                sign = 1.0;
            }
        } else if (v > hi) {
            // In loop mode the same 10.3 re-enters at 0.3.
            v = v - hi + lo;
        } else if (v < lo) {
            v = hi - (lo - v);
        }
        if (v > hi)
            v = hi;
        // Written as a negation so that NaN also ends at the lower bound.
        if (!(v > lo))
            v = lo;
    }
    forward = sign > 0.0;
    return v;
}
