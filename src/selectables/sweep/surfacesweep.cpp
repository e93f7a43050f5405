/*
 * Sweeps a section through its integer positions while keeping a fractional position of its own.
 * Starting saves direction and position and adds the surface to a shared list; each advance walks
 * the fraction and moves the section when the rounded index changes; stopping restores what was
 * saved.
 */
#include "selectables/surfaceselectable.h"
#include "selectables/sweep/sweepanimation.h"

#include <cmath>

QList<CSurfaceSelectable *> &CSurfaceSelectable::SweepingSurfaces()
{
    // Holds bare pointers without owning them, so a surface must not stay listed beyond its
    // lifetime.
    static QList<CSurfaceSelectable *> surfaces;
    return surfaces;
}

void CSurfaceSelectable::SetAnimating(bool on)
{
    if (m_sweep.sweeping == on)
        return;
    m_sweep.sweeping = on;
    QList<CSurfaceSelectable *> &list = SweepingSurfaces();
    if (on) {
        const int direction = GetDirection();
        const qint64 position = GetPosition(direction);
        m_sweep.current = double(position);
        m_sweep.savedDirection = direction;
        m_sweep.savedPosition = position;
        m_sweep.saved = true;
        if (!list.contains(this))
            list.append(this);
        return;
    }
    list.removeAll(this);
    if (m_sweep.saved) {
        // The saved direction goes back too, since it may have been changed during the sweep.
        SetPosition(m_sweep.savedDirection, m_sweep.savedPosition);
        m_sweep.saved = false;
        m_sweep.current = double(m_sweep.savedPosition);
    }
}

void CSurfaceSelectable::AdvanceAnimation(qint64 ticks)
{
    if (ticks == 0 || m_sweep.upperBound <= m_sweep.lowerBound)
        return;
    const double lower = double(m_sweep.lowerBound);
    const double upper = double(m_sweep.upperBound);
    SSweepWalk walk;
    walk.lower = lower;
    walk.upper = upper;
    walk.step = (upper - lower) * kSweepTickShare * double(m_sweep.speed);
    walk.pingPong = m_sweep.mode == 1;

    const int direction = GetDirection();
    const qint64 position = GetPosition(direction);
    // The fraction carries slow sweeps: bounds 0 and 100 at speed 1 move 0.5 per tick, which an
    // integer position alone would lose.
    double value = m_sweep.current;
    // A position changed elsewhere restarts the sweep from there.
    if (value < lower - 1.0 || value > upper + 1.0 || std::abs(value - double(position)) > 1.5)
        value = double(position);
    m_sweep.current = WalkSweep(walk, value, ticks, m_sweep.forward);

    // Rounds to the nearest index, halves upward: 0.5 gives 1, and 1.0 gives 1 again, so the
    // second tick moves nothing.
    const qint64 index = qBound(m_sweep.lowerBound, qint64(std::floor(m_sweep.current + 0.5)), m_sweep.upperBound);
    if (index != position)
        SetPosition(direction, index);
}
