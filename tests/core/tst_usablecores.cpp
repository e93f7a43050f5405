// The usable core count follows the process's CPU affinity (as taskset sets
// it), and the pools sized after it start no more threads than that.

#include "core/fanout.h"
#include "core/parkedthreads.h"
#include "core/services/taskmanager.h"
#include "core/services/usablecores.h"

#include "corepinning.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

class TestUsableCores : public QObject
{
    Q_OBJECT

private slots:
    void countFollowsTheAffinity_data();
    void countFollowsTheAffinity();
    void poolsStartNoMoreThreadsThanCores();
};

void TestUsableCores::countFollowsTheAffinity_data()
{
    QTest::addColumn<int>("cores");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

void TestUsableCores::countFollowsTheAffinity()
{
    QFETCH(int, cores);
    const CCorePinning pinning(cores);
    if (!pinning.IsPinned())
        QSKIP("the process has fewer cores than the row asks for");
    QCOMPARE(UsableCoreCount(), cores);
}

// The task manager's parked threads (started on first use) and Qt's global
// pool once start-up has fitted it: two threads at most on two cores, the
// caller included, whatever the machine has.
void TestUsableCores::poolsStartNoMoreThreadsThanCores()
{
    const CCorePinning pinning(2);
    if (!pinning.IsPinned())
        QSKIP("the process has fewer than two cores");
    QCOMPARE(UsableCoreCount(), 2);

    QCOMPARE(CTaskManager::Instance()->ParkedThreads().Count() + 1, 2);

    FitGlobalThreadPoolToUsableCores();
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 2);
    QMutex mutex;
    QSet<QThread *> threads;
    ForEachItemFanOut(256, [&](qint64) {
        const QMutexLocker lock(&mutex);
        threads.insert(QThread::currentThread());
    });
    QVERIFY2(threads.size() <= 2, qPrintable(QString::number(threads.size())));
}

QTEST_GUILESS_MAIN(TestUsableCores)
#include "tst_usablecores.moc"
