/*
 * Sweeps an index surface by moving its intersector's offset. Starting notes the offset and lists
 * the surface as animating, each batch of ticks walks the offset between the sweep bounds, and
 * stopping puts the noted offset back.
 */
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/sweep/sweepanimation.h"

void CCoordinateSurfaceSelectable::SetAnimating(bool on)
{
    // A repeated start would otherwise save an offset already moved by the sweep.
    if (m_sweep.animating == on)
        return;
    m_sweep.animating = on;
    QList<CCoordinateSurfaceSelectable *> &list = AnimatingSurfaces();
    if (on) {
        if (m_intersector) {
            m_sweep.savedOffset = m_intersector->GetOffset();
            m_sweep.saved = true;
        }
        if (!list.contains(this))
            list.append(this);
        return;
    }
    list.removeAll(this);
    if (m_sweep.saved && m_intersector) {
        m_intersector->SetOffset(m_sweep.savedOffset);
        m_sweep.saved = false;
    }
}

void CCoordinateSurfaceSelectable::AdvanceAnimation(qint64 ticks)
{
    if (!m_intersector || ticks == 0 || m_sweep.lowerBound >= m_sweep.upperBound)
        return;
    SSweepWalk walk;
    walk.lower = m_sweep.lowerBound;
    walk.upper = m_sweep.upperBound;
    // Bounds 0 and 10 at speed 2 give 10 * 0.005 * 2 = 0.1 per tick.
    walk.step = (m_sweep.upperBound - m_sweep.lowerBound) * kSweepTickShare * double(m_sweep.speed);
    walk.pingPong = m_sweep.mode == 1;
    m_intersector->SetOffset(WalkSweep(walk, m_intersector->GetOffset(), ticks, m_sweep.forward));
}
