#pragma once
// Pins the calling thread, and the threads it starts from then on, to the
// first cores of the process's affinity while it lives, as taskset does for
// a whole process; the old affinity comes back at the end.

#include <sched.h>

class CCorePinning
{
public:
    explicit CCorePinning(int cores)
    {
        CPU_ZERO(&m_saved);
        m_restore = sched_getaffinity(0, sizeof(m_saved), &m_saved) == 0;
        if (!m_restore)
            return;
        cpu_set_t wanted;
        CPU_ZERO(&wanted);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &wanted);
                ++taken;
            }
        }
        m_pinned = taken == cores && sched_setaffinity(0, sizeof(wanted), &wanted) == 0;
    }
    ~CCorePinning()
    {
        if (m_restore)
            sched_setaffinity(0, sizeof(m_saved), &m_saved);
    }
    CCorePinning(const CCorePinning &) = delete;
    CCorePinning &operator=(const CCorePinning &) = delete;

    // False when the process has fewer cores than asked for.
    bool IsPinned() const { return m_pinned; }

private:
    cpu_set_t m_saved;
    bool m_restore = false;
    bool m_pinned = false;
};
