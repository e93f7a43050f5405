/*
 * Owns the registered tasks in a mutex-guarded list and creates the shared parked threads on first
 * request.
 */
#include "core/services/taskmanager.h"

#include "core/parkedthreads.h"
#include "core/services/task.h"
#include "core/services/usablecores.h"

#include <QMutexLocker>

CTaskManager *CTaskManager::Instance()
{
    static CTaskManager manager;
    return &manager;
}

CTaskManager::~CTaskManager()
{
    QMutexLocker lock(&m_mutex);
    // Deleting a task waits for its running work, so this can block.
    for (CTask *task : qAsConst(m_tasks))
        delete task;
    m_tasks.clear();
}

void CTaskManager::AddTask(CTask *task)
{
    if (!task)
        return;
    QMutexLocker lock(&m_mutex);
    m_tasks.append(task);
}

void CTaskManager::RemoveTask(CTask *task)
{
    QMutexLocker lock(&m_mutex);
    const int at = m_tasks.indexOf(task);
    // A task no longer listed is ignored, so a second call does not schedule another deletion.
    if (at < 0)
        return;
    m_tasks.remove(at);
    // Deferred because the task calls this from its own watchFinished and must outlive that call.
    task->deleteLater();
}

QVector<CTask *> CTaskManager::GetTasks() const
{
    QMutexLocker lock(&m_mutex);
    // The list is a snapshot; its tasks may be deleted once the lock is released.
    return m_tasks;
}

CParkedThreads &CTaskManager::ParkedThreads()
{
    std::call_once(m_parkedStarted,
                   [this] { m_parked = std::make_unique<CParkedThreads>(UsableCoreCount() - 1); });
    return *m_parked;
}
