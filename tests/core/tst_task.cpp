/*
 * Checks how a task runs its work on a pool thread and reports a status to its creator through the
 * event loop. A scripted task returns a preset result, a recording creator stores each report, and
 * a loop-driven indicator takes the place of a modal dialog. The tests share the process-wide task
 * manager, id counter and indicator factory, so each one removes its tasks or lets them finish,
 * and flushes deferred deletes before it ends. The id test relies on running before the others.
 */
#include "core/services/task.h"
#include "core/services/taskbusyindicator.h"
#include "core/services/taskmanager.h"

#include <QPointer>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace
{
// Records what its tasks report.
class CRecordingCreator : public CTaskCreator
{
    Q_OBJECT

public:
    void TaskFinished(qlonglong taskId, TaskStatus_e status) override
    {
        reports.append({taskId, status});
    }
    // Needs no lock, since reports are delivered through the event loop of the test's own thread.
    QVector<QPair<qlonglong, TaskStatus_e>> reports;
};

// Runs a scripted result on the pool and notes the thread it ran on.
class CScriptedTask : public CTask
{
    Q_OBJECT

public:
    CScriptedTask(CTaskCreator *creator, TaskStatus_e result) : CTask(creator), m_result(result) {}

    // Only raises the inherited flag. The scripted work never reads it, so an abort shows up in
    // the reported status and not in the work itself.
    void Abort() override { m_abort.store(true); }
    void Start() override
    {
        RunOnPool([this] {
            workThread = QThread::currentThread();
            return m_result;
        });
    }

    // Atomic because the pool thread writes it and the test thread reads it; null means the work
    // has not run.
    std::atomic<QThread *> workThread{nullptr};

private:
    TaskStatus_e m_result;
};

// A modal indicator stand-in: Exec runs a nested loop until Close, as a
// dialog does; it can press its cancel button on entry.
struct SIndicatorLog
{
    int made = 0;
    int execs = 0;
    int closes = 0;
    // Raised in the constructor and lowered in the destructor, so 0 after a run proves the
    // indicator is gone.
    int alive = 0;
    QString label;
    bool cancelOnExec = false;
};

class CLoopIndicator : public ITaskBusyIndicator
{
public:
    // Holds the log by reference, so the log must outlive the indicator, whose destructor still
    // writes to it.
    CLoopIndicator(SIndicatorLog &log, std::function<void()> onCancel) : m_log(log), m_onCancel(std::move(onCancel))
    {
        ++m_log.made;
        ++m_log.alive;
    }
    ~CLoopIndicator() override { --m_log.alive; }
    void SetCancelButtonText(const QString &) override {}
    void SetLabelText(const QString &text) override { m_log.label = text; }
    void Exec() override
    {
        ++m_log.execs;
        if (m_log.cancelOnExec)
            m_onCancel();
        // Close may already have come, for instance through the cancel callback. Quitting a loop
        // that is not running has no effect, so without this flag the loop would start afterwards
        // and wait for a quit that has passed.
        if (!m_closed)
            m_loop.exec();
    }
    void Close() override
    {
        ++m_log.closes;
        m_closed = true;
        m_loop.quit();
    }

private:
    SIndicatorLog &m_log;
    std::function<void()> m_onCancel;
    QEventLoop m_loop;
    bool m_closed = false;
};

void FlushDeferredDeletes()
{
    // Naming the event type makes Qt carry out pending deleteLater calls here; processEvents alone
    // would leave them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

class TestTask : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: no task exists yet in this process.
    void idsCountFromOneInConstructionOrder()
    {
        CRecordingCreator creator;
        QVector<CTask *> tasks;
        for (int n = 0; n < 3; ++n)
            tasks.append(new CScriptedTask(&creator, TaskStatusDone));
        QCOMPARE(tasks.at(0)->GetTaskId(), qint64(1));
        QCOMPARE(tasks.at(1)->GetTaskId(), qint64(2));
        QCOMPARE(tasks.at(2)->GetTaskId(), qint64(3));
        QCOMPARE(CTaskManager::Instance()->GetTasks(), tasks);
        for (CTask *task : tasks)
            CTaskManager::Instance()->RemoveTask(task);
        FlushDeferredDeletes();
        QVERIFY(CTaskManager::Instance()->GetTasks().isEmpty());
        // Ids are never handed out twice.
        auto *next = new CScriptedTask(&creator, TaskStatusDone);
        // The manager's list is empty by now, so 4 shows that ids follow a running count and not
        // the list size.
        QCOMPARE(next->GetTaskId(), qint64(4));
        CTaskManager::Instance()->RemoveTask(next);
        FlushDeferredDeletes();
    }

    void removeDeletesListedTasksOnlyOnceBackInTheEventLoop()
    {
        CRecordingCreator creator;
        QPointer<CTask> task = new CScriptedTask(&creator, TaskStatusDone);
        CTaskManager::Instance()->RemoveTask(task);
        QVERIFY(!CTaskManager::Instance()->GetTasks().contains(task.data()));
        // The task has left the list but still exists, so code still running inside it could
        // return first.
        QVERIFY(!task.isNull());
        FlushDeferredDeletes();
        QVERIFY(task.isNull());

    }

    void startRunsOnThePoolAndReportsToTheCreator_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("abortAfterStart");
        QTest::addColumn<int>("reported");
        QTest::newRow("done") << int(TaskStatusDone) << false << int(TaskStatusDone);
        QTest::newRow("failed") << int(TaskStatusFailed) << false << int(TaskStatusFailed);
        QTest::newRow("aborted before the result is taken") << int(TaskStatusDone) << true << int(TaskStatusAborted);
    }

    void startRunsOnThePoolAndReportsToTheCreator()
    {
        QFETCH(int, result);
        QFETCH(bool, abortAfterStart);
        QFETCH(int, reported);
        CRecordingCreator creator;
        QPointer<CScriptedTask> task = new CScriptedTask(&creator, TaskStatus_e(result));
        // Copied now, because the task may be deleted while the wait below runs the event loop.
        const qint64 id = task->GetTaskId();
        task->Start();
        // The work is done when Start returns; the result arrives through
        // the event loop.
        QVERIFY(task->workThread.load() != nullptr);
        // No events have been handled since Start, so the result is still pending. That makes the
        // abort row predictable: the script returned Done, yet the flag is raised before the
        // result is taken.
        QVERIFY(creator.reports.isEmpty());
        if (abortAfterStart)
            task->Abort();
        QTRY_COMPARE_WITH_TIMEOUT(creator.reports.size(), 1, 60000);
        QCOMPARE(creator.reports.first().first, qlonglong(id));
        QCOMPARE(int(creator.reports.first().second), reported);
        QVERIFY(!CTaskManager::Instance()->GetTasks().contains(task.data()));
        FlushDeferredDeletes();
        QVERIFY(task.isNull());
    }

    void waitForFinishReturnsOnlyAfterTheReport()
    {
        CRecordingCreator creator;
        auto *task = new CScriptedTask(&creator, TaskStatusFailed);
        task->SetWaitForFinish(true);
        task->Start();
        QCOMPARE(creator.reports.size(), 1);
        QCOMPARE(int(creator.reports.first().second), int(TaskStatusFailed));
        FlushDeferredDeletes();
    }

    void busyIndicatorShowsUntilTheReport_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("reported");
        QTest::newRow("no indicator installed (batch)") << false << false << int(TaskStatusDone);
        QTest::newRow("indicator closes on the report") << true << false << int(TaskStatusDone);
        QTest::newRow("its cancel button aborts") << true << true << int(TaskStatusAborted);
    }

    void busyIndicatorShowsUntilTheReport()
    {
        QFETCH(bool, installed);
        QFETCH(bool, cancel);
        QFETCH(int, reported);
        SIndicatorLog log;
        log.cancelOnExec = cancel;
        TaskBusyIndicatorFactory factory;
        if (installed)
            factory = [&log](std::function<void()> onCancel) -> std::unique_ptr<ITaskBusyIndicator> {
                return std::make_unique<CLoopIndicator>(log, std::move(onCancel));
            };
        // The lambda refers to the local log, so the previous factory is kept and put back at the
        // end of the test.
        const TaskBusyIndicatorFactory previous = TaskBusyIndicator::InstallFactory(factory);

        CRecordingCreator creator;
        auto *task = new CScriptedTask(&creator, TaskStatusDone);
        task->ShowProgressDialog();
        task->SetLabelText(QStringLiteral("Saving grids"));
        task->Start();
        // With an indicator Start returns only after the report; without one
        // the report comes through the event loop.
        if (installed)
            QCOMPARE(creator.reports.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(creator.reports.size(), 1, 60000);
        QCOMPARE(int(creator.reports.first().second), reported);
        QCOMPARE(log.made, installed ? 1 : 0);
        QCOMPARE(log.execs, installed ? 1 : 0);
        QCOMPARE(log.closes, installed ? 1 : 0);
        QCOMPARE(log.label, installed ? QStringLiteral("Saving grids") : QString());
        QCOMPARE(log.alive, 0);
        FlushDeferredDeletes();
        TaskBusyIndicator::InstallFactory(previous);
    }

    void aCreatorDeletedBeforeTheResultIsNotCalled()
    {
        auto *creator = new CRecordingCreator;
        QPointer<CScriptedTask> task = new CScriptedTask(creator, TaskStatusDone);
        task->Start();
        // Start has left the result pending and no event has run, so the creator is gone before
        // delivery. With nobody to record a report, the wait watches the manager's list instead.
        delete creator;
        QTRY_VERIFY_WITH_TIMEOUT(!CTaskManager::Instance()->GetTasks().contains(task.data()), 60000);
        FlushDeferredDeletes();
        QVERIFY(task.isNull());
    }
};

QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
