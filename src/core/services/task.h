#pragma once
// Tasks: units of work with an id and a result that report back to the
// object that created them, optionally run on the global thread pool.

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class ITaskBusyIndicator;

// The result of a task.
enum TaskStatus_e : int
{
    TaskStatusDone = 0,    // the work finished
    TaskStatusAborted = 1, // the abort flag was set
    TaskStatusFailed = 3   // the file did not open or a write came up short
};
Q_DECLARE_METATYPE(TaskStatus_e)

// Anything that creates tasks and is told their results.
class CTaskCreator : public QObject
{
    Q_OBJECT

public:
    explicit CTaskCreator(QObject *parent = nullptr);

public slots:
    virtual void TaskFinished(qlonglong taskId, TaskStatus_e status);
};

// The base of every task. The constructor registers the task with the task
// manager, which owns it from then on.
class CTask : public CTaskCreator
{
    Q_OBJECT

public:
    explicit CTask(CTaskCreator *creator);
    ~CTask() override;

    qint64 GetTaskId() const { return m_id; }
    bool IsAborted() const { return m_abort.load(std::memory_order_acquire); }

public slots:
    virtual void Abort();

public:
    virtual void Start() = 0;
    virtual void ShowProgressDialog();
    virtual void SetCancelButtonText(const QString &text);
    virtual void SetLabelText(const QString &text);
    virtual void SetWaitForFinish(bool wait);

protected slots:
    void watchFinished();

protected:
    // Runs work on the global thread pool under the watcher and blocks until
    // it is done; then shows the busy dialog or runs the wait loop as asked.
    void RunOnPool(std::function<TaskStatus_e()> work);

    std::atomic<bool> m_abort{false};

private:
    QPointer<CTaskCreator> m_creator;
    qint64 m_id = 0;
    QFutureWatcher<TaskStatus_e> m_watcher;
    QFuture<TaskStatus_e> m_future;
    std::unique_ptr<ITaskBusyIndicator> m_dialog;
    bool m_showDialog = false;
    QEventLoop m_waitLoop;
    bool m_waitForFinish = false;
};
