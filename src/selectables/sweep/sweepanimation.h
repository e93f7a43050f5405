#pragma once
// The tick walk shared by the sweeps of sections and index surfaces: a value
// moved by a fixed step per tick across a range, wrapping to the other end
// (loop) or turning back at the ends (ping-pong).

#include <QtGlobal>

// One sweep's range and step.
struct SSweepWalk
{
    double lower = 0.0;
    double upper = 0.0;
    // Added per tick in the direction of travel.
    double step = 0.0;
    bool pingPong = false;
};

// The share of the range a tick moves per unit of speed: one end to the
// other takes 200 / speed ticks.
constexpr double kSweepTickShare = 0.005;

// Moves value by ticks steps and returns where it ends. A negative count moves
// against the direction of travel. forward is the direction on entry and is
// left as the direction after the last tick.
double WalkSweep(const SSweepWalk &walk, double value, qint64 ticks, bool &forward);
