/*
 * Runs a unit of work and reports its result to the creator. A task takes an id and registers with
 * CTaskManager on construction; RunOnPool starts the work on the global pool and blocks until it
 * is done. The watcher's signal then leads to watchFinished, which settles the status, closes the
 * dialog, tells the creator and has the manager delete the task.
 */
#include "core/services/task.h"

#include "core/services/taskbusyindicator.h"
#include "core/services/taskmanager.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Task ids grow by one per task over the whole run, whichever thread
// constructs them.
std::atomic<qint64> g_nextTaskId{1};

// Registering the type lets a status be passed through queued signal connections.
const int g_statusTypeId = qRegisterMetaType<TaskStatus_e>("TaskStatus_e");

} // namespace

CTaskCreator::CTaskCreator(QObject *parent) : QObject(parent)
{
    Q_UNUSED(g_statusTypeId);
}

void CTaskCreator::TaskFinished(qlonglong taskId, TaskStatus_e status)
{
    Q_UNUSED(taskId);
    Q_UNUSED(status);
}

CTask::CTask(CTaskCreator *creator) : m_creator(creator)
{
    // The watcher reports through posted events, so watchFinished runs only when this thread
    // processes events, not inside waitForFinished.
    connect(&m_watcher, &QFutureWatcher<TaskStatus_e>::finished, this, &CTask::watchFinished);
    m_id = g_nextTaskId.fetch_add(1);
    CTaskManager::Instance()->AddTask(this);
}

CTask::~CTask()
{
    // A task deleted while its work still runs must not leave the work
    // writing into a destroyed object.
    if (m_future.isStarted())
        m_future.waitForFinished();
}

// Does nothing here, so the cancel button has an effect only for tasks that override this.
void CTask::Abort()
{
}

void CTask::ShowProgressDialog()
{
    // Stays null when no indicator factory is installed, so each use of m_dialog checks it first.
    // The text setters have no effect before this call.
    if (!m_dialog)
        m_dialog = TaskBusyIndicator::Create([this] { Abort(); });
    m_showDialog = true;
}

void CTask::SetCancelButtonText(const QString &text)
{
    if (m_dialog)
        m_dialog->SetCancelButtonText(text);
}

void CTask::SetLabelText(const QString &text)
{
    if (m_dialog)
        m_dialog->SetLabelText(text);
}

void CTask::SetWaitForFinish(bool wait)
{
    m_waitForFinish = wait;
}

void CTask::RunOnPool(std::function<TaskStatus_e()> work)
{
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
    m_watcher.setFuture(m_future);
    m_future.waitForFinished();
    m_abort.store(false, std::memory_order_release);
    if (m_showDialog && m_dialog)
        m_dialog->Exec();
    if (m_waitForFinish)
        m_waitLoop.exec();
}

void CTask::watchFinished()
{
    // A future may end without a result, and reading one then would be invalid, so that case
    // counts as failed.
    const TaskStatus_e result = m_watcher.future().resultCount() > 0 ? m_watcher.future().result() : TaskStatusFailed;
    const TaskStatus_e status = IsAborted() ? TaskStatusAborted : result;
    disconnect(&m_watcher, &QFutureWatcher<TaskStatus_e>::finished, this, &CTask::watchFinished);
    if (m_showDialog && m_dialog) {
        m_dialog->Close();
        m_dialog.reset();
    }
    if (m_waitForFinish)
        m_waitLoop.exit();
    // The pointer turns null by itself when the creator is destroyed first. The creator is told
    // before RemoveTask, which schedules this task's deletion.
    if (m_creator) {
        m_creator->TaskFinished(m_id, status);
        m_creator.clear();
    }
    CTaskManager::Instance()->RemoveTask(this);
}
