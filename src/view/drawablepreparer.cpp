/*
 * Splits a list of drawables into a group whose heavy step runs on m_pool and a group prepared on
 * the calling thread, with a serial fallback. The first group passes through BeginParallelPrepare,
 * then PrepareInParallel on a worker, then EndParallelPrepare or, after an exception,
 * ResetFailedPrepare. Only the middle step leaves the calling thread.
 */
#include "view/drawablepreparer.h"

#include "core/debuglog.h"
#include "core/services/preferences.h"
#include "core/services/usablecores.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>

namespace
{
// Clears a flag on every way out of a scope.
class CFlagGuard
{
public:
    explicit CFlagGuard(std::atomic<bool> &flag) : m_flag(flag) { m_flag = true; }
    ~CFlagGuard() { m_flag = false; }
    CFlagGuard(const CFlagGuard &) = delete;
    CFlagGuard &operator=(const CFlagGuard &) = delete;

private:
    std::atomic<bool> &m_flag;
};

bool OnApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
} // namespace

void CDrawablePreparer::PrepareSerially(const DrawableList &drawables)
{
    // Cleared here, so that the next parallel failure is logged again.
    m_failureReported = false;
    for (IDrawable *drawable : drawables)
        drawable->Prepare();
}

void CDrawablePreparer::PrepareDrawableArrays(const DrawableList &drawables)
{
    if (drawables.isEmpty()) {
        m_failureReported = false;
        return;
    }
    // A nested call has to leave before the guard below, whose destructor would clear the flag
    // while the outer call is still running.
    if (m_preparing) {
        PrepareSerially(drawables);
        return;
    }
    const CFlagGuard preparing(m_preparing);
    if (!PrepareInParallel(drawables))
        PrepareSerially(drawables);
}

bool CDrawablePreparer::PrepareInParallel(const DrawableList &drawables)
{
    const CPreferences &preferences = *CPreferences::Instance();
    if (!preferences.GetBool(QStringLiteral("Data.UseParallelSurfacePrep"), false))
        return false;
    DrawableList parallel;
    DrawableList serial;
    for (IDrawable *drawable : drawables)
        (drawable->CanPrepareInParallel() ? parallel : serial).append(drawable);
    if (parallel.size() < 2)
        return false;
    qint64 threads = preferences.GetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), 0);
    if (threads < 1)
        threads = UsableCoreCount();
    // With 5 parallel drawables and 8 cores, a setting of 0 gives 5 threads and a setting of 3
    // gives 3.
    threads = std::max<qint64>(1, std::min<qint64>(parallel.size(), threads));
    // Last exit before a drawable is touched, so the serial fallback starts from an unchanged
    // list.
    if (threads <= 1 || !OnApplicationThread())
        return false;

    for (IDrawable *drawable : parallel)
        drawable->BeginParallelPrepare();

    const int previousLimit = m_pool.maxThreadCount();
    m_pool.setMaxThreadCount(int(threads));
    QMutex failedMutex;
    DrawableList failed;
    QVector<QFuture<void>> tasks;
    tasks.reserve(parallel.size());
    for (IDrawable *drawable : parallel) {
        // The mutex and the list are captured by reference; they outlive the tasks because the
        // function waits for every task before it returns.
        tasks.append(QtConcurrent::run(&m_pool, [drawable, &failedMutex, &failed] {
            try {
                drawable->PrepareInParallel();
            } catch (...) {
                const QMutexLocker lock(&failedMutex);
                failed.append(drawable);
            }
        }));
    }
    for (QFuture<void> &task : tasks)
        task.waitForFinished();
    m_pool.setMaxThreadCount(previousLimit);

    if (failed.isEmpty()) {
        m_failureReported = false;
    } else if (!m_failureReported) {
        m_failureReported = true;
        CDebugLog::Instance()->Log(QStringLiteral("prepareDrawableArrays: %1 drawable(s) failed to prepare and "
                                                  "were reset - retrying while they stay dirty")
                                       .arg(failed.size()),
                                   0);
    }
    // The tasks are finished here, so failed can be read without the lock.
    for (IDrawable *drawable : parallel) {
        if (failed.contains(drawable))
            drawable->ResetFailedPrepare();
        else
            drawable->EndParallelPrepare();
    }
    for (IDrawable *drawable : serial)
        drawable->Prepare();
    return true;
}
