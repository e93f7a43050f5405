#pragma once
// The process-wide list of live tasks; it owns the tasks in the list.

#include <QMutex>
#include <QVector>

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

    CTaskManager(const CTaskManager &) = delete;
    CTaskManager &operator=(const CTaskManager &) = delete;

private:
    CTaskManager() = default;
    ~CTaskManager();

    mutable QMutex m_mutex;
    QVector<CTask *> m_tasks;
};
