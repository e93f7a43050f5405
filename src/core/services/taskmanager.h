#pragma once
// The process-wide list of live tasks; it owns the tasks in the list, and
// the threads parked for short fan-out jobs.

#include <QMutex>
#include <QVector>

#include <memory>
#include <mutex>

class CParkedThreads;
class CTask;

class CTaskManager
{
public:
    static CTaskManager *Instance();

    // Appends a task; the manager owns it from then on.
    void AddTask(CTask *task);
    // Takes a listed task out of the list and deletes it once control is
    // back in the event loop; a task not in the list is left alone.
    void RemoveTask(CTask *task);
    // The live tasks in order of construction.
    QVector<CTask *> GetTasks() const;
    // One thread less than the usable cores, started on first use and
    // joined when the manager goes.
    CParkedThreads &ParkedThreads();

    CTaskManager(const CTaskManager &) = delete;
    CTaskManager &operator=(const CTaskManager &) = delete;

private:
    CTaskManager() = default;
    ~CTaskManager();

    // Declared first, so joined after the tasks are gone.
    std::once_flag m_parkedStarted;
    std::unique_ptr<CParkedThreads> m_parked;
    mutable QMutex m_mutex;
    QVector<CTask *> m_tasks;
};
