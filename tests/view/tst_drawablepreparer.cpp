// Preparing a view's drawables: serially in list order, or split around
// worker steps on the view's pool; failed worker steps reset, logged once
// until a clean call, and retried.

#include "../core/corepinning.h"
#include "../frame/doubles/plaindrawable.h"
#include "../grid/logcollector.h"

#include "core/services/preferences.h"
#include "core/services/usablecores.h"
#include "view/drawablepreparer.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Only the part of the logged line that follows the count, so filtering on it finds a failure line
// whatever the number of drawables in it.
const QString kFailureLine = QStringLiteral("drawable(s) failed to prepare and were reset");

// What the doubles did, in order, across threads.
class CJournal
{
public:
    void Add(const QString &entry)
    {
        const QMutexLocker lock(&m_mutex);
        m_entries << entry;
    }
    QStringList Entries() const
    {
        const QMutexLocker lock(&m_mutex);
        // The copy is made while the lock is held, so a caller compares a list that no longer
        // changes.
        return m_entries;
    }
    void Clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    // Mutable so that the const Entries() can lock it.
    mutable QMutex m_mutex;
    QStringList m_entries;
};

// Holds each worker step until the expected number have started, so that
// they are seen side by side however late the pool's threads are scheduled;
// gives up after a minute (the steps did not run at once).
class CPreparerStartGate
{
public:
    explicit CPreparerStartGate(int expected) : m_expected(expected) {}
    void Arrive()
    {
        // Waiting releases this mutex, so later arrivals can get in and raise the count. With
        // three expected, the first two block here and the third finds the count met and leaves at
        // once, its wakeAll() letting the others check again. The count is not set back, so one
        // gate serves one round of steps.
        const QMutexLocker lock(&m_mutex);
        ++m_arrived;
        m_allArrived.wakeAll();
        // Fixed once before the loop: an early wake-up goes back to waiting for what is left of
        // the minute instead of starting a new one.
        const QDeadlineTimer deadline(60000);
        while (m_arrived < m_expected && m_allArrived.wait(&m_mutex, deadline)) {
        }
    }

private:
    QMutex m_mutex;
    QWaitCondition m_allArrived;
    const int m_expected;
    int m_arrived = 0;
};

// Logs every preparation step; its worker step notes its thread and the
// pool's limit, and throws while told to.
class CPreparedDrawable : public CPlainDrawable
{
public:
    // The journal and the preparer are held by reference and must outlive the drawable.
    CPreparedDrawable(const QString &name, bool parallel, CJournal &journal, const CDrawablePreparer &preparer)
        : CPlainDrawable(0, 1, 1), m_name(name), m_parallel(parallel), m_journal(journal), m_preparer(preparer)
    {
    }

    bool CanPrepareInParallel() const override { return m_parallel; }
    void Prepare() override
    {
        // Written before the nested call runs, so the outer entry stands ahead of the entries the
        // nested call adds.
        m_journal.Add(m_name + QStringLiteral(" prepare"));
        m_preparedOn = QThread::currentThread();
        if (m_nested)
            m_nested();
    }
    void BeginParallelPrepare() override { m_journal.Add(m_name + QStringLiteral(" begin")); }
    // Adds nothing to the journal: steps on several threads have no fixed order, and the tests
    // compare the whole list of entries exactly.
    void PrepareInParallel() override
    {
        m_workerThread = QThread::currentThread();
        // Read during the step, because the limit seen after the call is the earlier one again.
        m_poolLimit = m_preparer.Pool().maxThreadCount();
        if (m_gate)
            m_gate->Arrive();
        // Long enough for the other tasks to start meanwhile.
        QThread::msleep(50);
        // Thrown only after the gate and the pause, so a failing step has still run next to the
        // others.
        if (m_throws)
            throw std::runtime_error("no grid");
    }
    void EndParallelPrepare() override { m_journal.Add(m_name + QStringLiteral(" end")); }
    void ResetFailedPrepare() override { m_journal.Add(m_name + QStringLiteral(" reset")); }

    QString m_name;
    bool m_parallel;
    bool m_throws = false;
    std::function<void()> m_nested;
    // Not owned; null means the step does not wait for others.
    CPreparerStartGate *m_gate = nullptr;
    // Stays null until a worker step runs, which lets the tests use null as proof that the
    // drawable was prepared serially.
    QThread *m_workerThread = nullptr;
    QThread *m_preparedOn = nullptr;
    int m_poolLimit = 0;

private:
    CJournal &m_journal;
    const CDrawablePreparer &m_preparer;
};
} // namespace

// The preparer is one object for the whole run, while the journal and the drawables start empty
// for each test. What it remembers of a failure therefore carries over: a test that expects its
// first failure to be logged needs the call before it to have been clean.
class TestDrawablePreparer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serial_data();
    void serial();
    void parallelOnPool();
    void poolFollowsTheAffinity();
    void failedWorkerStepResetAndLoggedOnce();
    void nestedCallPreparesSerially();
    void emptyListClearsFailure();

private:
    CPreparedDrawable *Add(const QString &name, bool parallel);
    DrawableList All() const;
    static void SetPreferences(bool parallel, qint64 threads);

    CJournal m_journal;
    // Declared, like the journal, before the drawables that refer to it, so it is destroyed after
    // them.
    CDrawablePreparer m_preparer;
    std::vector<std::unique_ptr<CPreparedDrawable>> m_drawables;
};

void TestDrawablePreparer::init()
{
    m_journal.Clear();
    m_drawables.clear();
    TestLog::Start();
}

void TestDrawablePreparer::cleanup()
{
    TestLog::Stop();
    // The preferences are one shared instance, so without this a test's thread settings would
    // reach the tests after it.
    SetPreferences(false, 0);
}

// A thread count of 0 stands for the default, which follows the cores the process may use.
void TestDrawablePreparer::SetPreferences(bool parallel, qint64 threads)
{
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), parallel, false);
    preferences.SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), threads, 0);
}

// The pointer stays valid until init() clears the list: the vector may move its unique_ptrs as it
// grows, but not the drawables they own.
CPreparedDrawable *TestDrawablePreparer::Add(const QString &name, bool parallel)
{
    m_drawables.push_back(std::make_unique<CPreparedDrawable>(name, parallel, m_journal, m_preparer));
    return m_drawables.back().get();
}

// Keeps the order of adding, on which the expected journals rest.
DrawableList TestDrawablePreparer::All() const
{
    DrawableList list;
    for (const auto &drawable : m_drawables)
        list << drawable.get();
    return list;
}

// Each row has one reason for staying serial and leaves the other conditions favourable, for
// example three capable drawables with the preference on but a single thread.
void TestDrawablePreparer::serial_data()
{
    QTest::addColumn<bool>("preference");
    QTest::addColumn<qint64>("threads");
    QTest::addColumn<int>("parallelCapable");

    QTest::newRow("preference off") << false << qint64(0) << 3;
    QTest::newRow("one drawable can prepare in parallel") << true << qint64(0) << 1;
    QTest::newRow("one thread") << true << qint64(1) << 3;
    QTest::newRow("none can") << true << qint64(4) << 0;
}

void TestDrawablePreparer::serial()
{
    QFETCH(bool, preference);
    QFETCH(qint64, threads);
    QFETCH(int, parallelCapable);

    SetPreferences(preference, threads);
    // The first parallelCapable drawables can use a worker: with 1, drawable "0" can and "1" to
    // "3" cannot.
    for (int i = 0; i < 4; ++i)
        Add(QString::number(i), i < parallelCapable);
    m_preparer.PrepareDrawableArrays(All());
    QCOMPARE(m_journal.Entries(), (QStringList{"0 prepare", "1 prepare", "2 prepare", "3 prepare"}));
    for (const auto &drawable : m_drawables) {
        QCOMPARE(drawable->m_preparedOn, QThread::currentThread());
        QCOMPARE(drawable->m_workerThread, nullptr);
    }
    QVERIFY(!m_preparer.IsPreparing());
}

void TestDrawablePreparer::parallelOnPool()
{
    // The gate waits for three steps at once; with fewer cores the default thread count would be
    // too small to fill it, and each step would sit out the minute.
    if (UsableCoreCount() < 3)
        QSKIP("needs at least three usable cores");
    SetPreferences(true, 0);
    const int earlierLimit = m_preparer.Pool().maxThreadCount();
    CPreparerStartGate gate(3);
    Add("a", true)->m_gate = &gate;
    Add("plain", false);
    Add("b", true)->m_gate = &gate;
    Add("c", true)->m_gate = &gate;
    m_preparer.PrepareDrawableArrays(All());

    // All begin steps come first and all end steps after the workers, both in list order. "plain"
    // was added second but comes last, since drawables without a worker step wait until the
    // parallel ones have ended.
    QCOMPARE(m_journal.Entries(),
             (QStringList{"a begin", "b begin", "c begin", "a end", "b end", "c end", "plain prepare"}));
    QSet<QThread *> workers;
    for (const QString &name : QStringList{"a", "b", "c"}) {
        const auto &drawable = *std::find_if(m_drawables.begin(), m_drawables.end(),
                                             [&](const auto &d) { return d->m_name == name; });
        QVERIFY(drawable->m_workerThread);
        QVERIFY(drawable->m_workerThread != QThread::currentThread());
        // The limit is the number of tasks, not of cores: a machine with eight cores also shows 3
        // here.
        QCOMPARE(drawable->m_poolLimit, 3);
        workers.insert(drawable->m_workerThread);
    }
    // Three tasks, side by side.
    QCOMPARE(workers.size(), 3);
    // The limit set for the call is put back once it is over.
    QCOMPARE(m_preparer.Pool().maxThreadCount(), earlierLimit);
    QVERIFY(!m_preparer.IsPreparing());
}

// With the default thread count the pool takes the process's cores, not the
// machine's: pinned to two, four drawables run two at a time.
void TestDrawablePreparer::poolFollowsTheAffinity()
{
    const CCorePinning pinning(2);
    if (!pinning.IsPinned())
        QSKIP("needs two usable cores");
    SetPreferences(true, 0);
    // No gate here: two threads can bring only two of the four steps to it at a time, so a gate
    // for four would never fill.
    for (const QString &name : QStringList{"a", "b", "c", "d"})
        Add(name, true);
    m_preparer.PrepareDrawableArrays(All());
    for (const auto &drawable : m_drawables) {
        QVERIFY(drawable->m_workerThread);
        QCOMPARE(drawable->m_poolLimit, 2);
    }
}

void TestDrawablePreparer::failedWorkerStepResetAndLoggedOnce()
{
    SetPreferences(true, 2);
    CPreparedDrawable *failing = Add("bad", true);
    failing->m_throws = true;
    Add("good", true);
    const auto failureLines = [] { return TestLog::Messages().filter(kFailureLine); };

    m_preparer.PrepareDrawableArrays(All());
    // The exception does not reach the caller. The failed drawable gets a reset in place of its
    // end step, at its own position in the list, and the other one still ends normally.
    QCOMPARE(m_journal.Entries(), (QStringList{"bad begin", "good begin", "bad reset", "good end"}));
    QCOMPARE(failureLines().size(), 1);
    QVERIFY(failureLines().first().contains(QStringLiteral("prepareDrawableArrays: 1 drawable(s) failed to prepare "
                                                           "and were reset - retrying while they stay dirty")));
    QVERIFY(m_preparer.IsFailureReported());

    // Still failing: tried again, not logged again.
    m_journal.Clear();
    m_preparer.PrepareDrawableArrays(All());
    QCOMPARE(m_journal.Entries(), (QStringList{"bad begin", "good begin", "bad reset", "good end"}));
    // The log is not cleared between the calls, so the count covers the whole test and 1 means
    // that the second failure added nothing.
    QCOMPARE(failureLines().size(), 1);

    // A clean call, then a new failure is logged again.
    failing->m_throws = false;
    m_preparer.PrepareDrawableArrays(All());
    QVERIFY(!m_preparer.IsFailureReported());
    failing->m_throws = true;
    m_preparer.PrepareDrawableArrays(All());
    QCOMPARE(failureLines().size(), 2);
}

void TestDrawablePreparer::nestedCallPreparesSerially()
{
    SetPreferences(true, 0);
    // Both inner drawables could use workers and the preference is on, so only the nesting can
    // make this call serial.
    CPreparedDrawable *inner = Add("inner", true);
    Add("other inner", true);
    DrawableList innerList{m_drawables.at(0).get(), m_drawables.at(1).get()};
    CPreparedDrawable *outer = Add("outer", false);
    bool preparingAfterNested = false;
    outer->m_nested = [&] {
        m_preparer.PrepareDrawableArrays(innerList);
        preparingAfterNested = m_preparer.IsPreparing();
    };
    // The inner drawables are not in this list; their journal entries can come only from the
    // nested call.
    m_preparer.PrepareDrawableArrays(DrawableList{outer});
    QCOMPARE(m_journal.Entries(), (QStringList{"outer prepare", "inner prepare", "other inner prepare"}));
    QCOMPARE(inner->m_workerThread, nullptr);
    // The end of the inner call must not clear the flag while the outer call is still running.
    QVERIFY(preparingAfterNested);
    QVERIFY(!m_preparer.IsPreparing());
}

void TestDrawablePreparer::emptyListClearsFailure()
{
    SetPreferences(true, 2);
    Add("bad", true)->m_throws = true;
    Add("good", true);
    m_preparer.PrepareDrawableArrays(All());
    QVERIFY(m_preparer.IsFailureReported());
    // A call with nothing to prepare counts as clean, so the next failure would be logged again.
    m_preparer.PrepareDrawableArrays(DrawableList());
    QVERIFY(!m_preparer.IsFailureReported());
}

// Runs without a GUI application, as no widget is created here.
QTEST_GUILESS_MAIN(TestDrawablePreparer)
#include "tst_drawablepreparer.moc"
