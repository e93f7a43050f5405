/*
 * Reserves storage for a whole number of runs and fills it one run at a time. A reader that finds
 * 0 for its run calls Fill, which takes the next free slot under the lock, copies the nodes and
 * only then publishes the slot. Later readers find it through the atomic without locking.
 */
#include "selectables/streamline/zonenodevalues.h"

#include "core/largepages.h"
#include "solution/solution.h"

#include <algorithm>
#include <new>

// m_ni and m_nj are at least 1 because Fill divides by them, while an empty zone still gets a
// count of 0 and no runs.
CZoneNodeValues::CZoneNodeValues(IStructredSolution *u, IStructredSolution *v, IStructredSolution *w,
                                 IStructredSolution *hole, const IVector3D &dimensions)
    : m_components{u, v, w}
    , m_hole(hole)
    , m_ni(std::max<qint64>(dimensions.x, 1))
    , m_nj(std::max<qint64>(dimensions.y, 1))
    , m_count(std::max<qint64>(dimensions.x, 0) * std::max<qint64>(dimensions.y, 0)
              * std::max<qint64>(dimensions.z, 0))
    , m_velocity(new (std::nothrow) double[size_t(3 * Runs() * kRun)])
    , m_active(new (std::nothrow) unsigned char[size_t(Runs() * kRun)])
    , m_slots(new (std::nothrow) std::atomic<qint64>[size_t(Runs())]())
{
    if (IsValid()) {
        AdviseLargePages(m_velocity.get(), size_t(3 * Runs() * kRun) * sizeof(double));
        AdviseLargePages(m_active.get(), size_t(Runs() * kRun));
    }
}

qint64 CZoneNodeValues::Fill(qint64 run)
{
    QMutexLocker lock(&m_fill);
    // Another thread may have filled the run while this one waited; the lock already orders this
    // read, so relaxed is enough.
    const qint64 filled = m_slots[size_t(run)].load(std::memory_order_relaxed);
    if (filled > 0)
        return filled - 1;
    const qint64 slot = m_used++;
    const qint64 first = run * kRun;
    // The last run can be short: with 100 nodes, run 1 covers 64 to 99.
    const qint64 end = std::min(m_count, first + kRun);
    const qint64 plane = m_ni * m_nj;
    double *velocity = &m_velocity[size_t(3 * slot * kRun)];
    unsigned char *active = &m_active[size_t(slot * kRun)];
    // One solution at a time over the run: derived ones read consecutive nodes ahead.
    for (int c = 0; c < 3; ++c)
        for (qint64 flat = first; flat < end; ++flat)
            velocity[3 * (flat - first) + c] =
                m_components[c] ? m_components[c]->GetValueAt(flat % m_ni + 1, (flat % plane) / m_ni + 1,
                                                              flat / plane + 1)
                                : 0.0;
    // With ni = 4 and nj = 3, flat node 17 is read at (2, 2, 2).
    for (qint64 flat = first; flat < end; ++flat)
        active[flat - first] =
            !m_hole || m_hole->GetValueAt(flat % m_ni + 1, (flat % plane) / m_ni + 1, flat / plane + 1) == 1.0;
    // Must stay last: the release pairs with the acquire in Position, so a reader that sees the
    // slot also sees its values.
    m_slots[size_t(run)].store(slot + 1, std::memory_order_release);
    return slot;
}
