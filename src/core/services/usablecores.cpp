/*
 * Sizes Qt's global thread pool by the cores the process's affinity mask allows, falling back to
 * the ideal thread count, at least 1, where no mask is read.
 */
#include "core/services/usablecores.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

int UsableCoreCount()
{
#if defined(Q_OS_LINUX)
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        const int count = CPU_COUNT(&cores);
        if (count > 0)
            return count;
    }
#endif
    return std::max(1, QThread::idealThreadCount());
}

void FitGlobalThreadPoolToUsableCores()
{
    QThreadPool::globalInstance()->setMaxThreadCount(UsableCoreCount());
}
