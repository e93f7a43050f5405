#include "core/fanout.h"
#include "core/parkedthreads.h"
#include "core/services/taskmanager.h"

#include "waituntil.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Runs the items through the pool's fan or on the parked threads.
void RunItems(bool parked, qint64 count, const std::function<void(qint64)> &work)
{
    if (parked)
        ForEachItemOnParkedThreads(count, work);
    else
        ForEachItemFanOut(count, work);
}

// How many threads run one job's items at most: the pool's count, and on the
// parked path no more than the parked threads and the caller, which follow
// the cores this process may use rather than the machine's.
int SideBySideThreads(bool parked)
{
    const int pool = QThreadPool::globalInstance()->maxThreadCount();
    if (!parked)
        return pool;
    return std::min(pool, CTaskManager::Instance()->ParkedThreads().Count() + 1);
}

// Holds every pool thread but the ones to leave free until released.
class CPoolHolder
{
public:
    explicit CPoolHolder(int leaveFree)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int hold = pool->maxThreadCount() - leaveFree;
        for (int h = 0; h < hold; ++h) {
            pool->start([this] {
                ++m_holding;
                WaitUntil([this] { return m_released.load(); });
            });
        }
        m_all = WaitUntil([this, hold] { return m_holding.load() == hold; });
    }
    ~CPoolHolder()
    {
        m_released = true;
        QThreadPool::globalInstance()->waitForDone();
    }
    bool Holding() const { return m_all; }

private:
    std::atomic<int> m_holding{0};
    std::atomic<bool> m_released{false};
    bool m_all = false;
};
} // namespace

class TestFanOut : public QObject
{
    Q_OBJECT

private slots:
    void everyItemOnce_data();
    void everyItemOnce();
    void itemsRunSideBySide_data() { bothPaths(); }
    void itemsRunSideBySide();
    void aFullPoolLeavesTheCaller();
    void aBusyPoolHoldsParkedThreadsNotBack();
    void oneThreadLeavesTheCaller_data() { bothPaths(); }
    void oneThreadLeavesTheCaller();
    void nestedInPoolThreads_data() { bothPaths(); }
    void nestedInPoolThreads();
    void nestedInItems_data() { bothPaths(); }
    void nestedInItems();
    void exceptionAfterEveryItemEnded_data() { bothPaths(); }
    void exceptionAfterEveryItemEnded();
    void lateHelpersFindNothing_data() { bothPaths(); }
    void lateHelpersFindNothing();

private:
    static void bothPaths()
    {
        QTest::addColumn<bool>("parked");
        QTest::newRow("pool fan") << false;
        QTest::newRow("parked threads") << true;
    }
};

void TestFanOut::everyItemOnce_data()
{
    QTest::addColumn<bool>("parked");
    QTest::addColumn<qint64>("count");
    const qint64 threads = QThreadPool::globalInstance()->maxThreadCount();
    for (const bool parked : {false, true}) {
        const char *path = parked ? "parked" : "pool";
        QTest::addRow("%s: none", path) << parked << qint64(0);
        QTest::addRow("%s: one", path) << parked << qint64(1);
        QTest::addRow("%s: fewer than threads", path) << parked << qint64(3);
        QTest::addRow("%s: as many as threads", path) << parked << threads;
        QTest::addRow("%s: one more than threads", path) << parked << threads + 1;
        QTest::addRow("%s: many", path) << parked << qint64(5000);
    }
}

void TestFanOut::everyItemOnce()
{
    QFETCH(bool, parked);
    QFETCH(qint64, count);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<int> outside{0};
        RunItems(parked, count, [&](qint64 item) {
            if (item >= 0 && item < count)
                ++runs[size_t(item)];
            else
                ++outside;
        });
        for (qint64 item = 0; item < count; ++item)
            QCOMPARE(runs[size_t(item)].load(), 1);
        QCOMPARE(outside.load(), 0);
    }
}

// With the pool free, the items of one job run on as many threads as it has:
// every item waits for all the others to have started.
void TestFanOut::itemsRunSideBySide()
{
    QFETCH(bool, parked);
    const int threads = SideBySideThreads(parked);
    std::atomic<int> started{0};
    std::atomic<int> together{0};
    RunItems(parked, threads, [&](qint64) {
        ++started;
        if (WaitUntil([&] { return started.load() == threads; }))
            ++together;
    });
    QCOMPARE(together.load(), threads);
}

// No free pool thread: the caller runs every item, without waiting for
// helpers that cannot start.
void TestFanOut::aFullPoolLeavesTheCaller()
{
    CPoolHolder holder(0);
    QVERIFY(holder.Holding());
    std::atomic<int> elsewhere{0};
    QThread *const caller = QThread::currentThread();
    ForEachItemFanOut(50, [&](qint64) {
        if (QThread::currentThread() != caller)
            ++elsewhere;
    });
    QCOMPARE(elsewhere.load(), 0);
}

// The parked threads are apart from the pool: with every pool thread busy,
// the items still run side by side.
void TestFanOut::aBusyPoolHoldsParkedThreadsNotBack()
{
    CPoolHolder holder(0);
    QVERIFY(holder.Holding());
    const int threads = SideBySideThreads(true);
    std::atomic<int> started{0};
    std::atomic<int> together{0};
    ForEachItemOnParkedThreads(threads, [&](qint64) {
        ++started;
        if (WaitUntil([&] { return started.load() == threads; }))
            ++together;
    });
    QCOMPARE(together.load(), threads);
}

// A pool allowed one thread: the caller runs every item.
void TestFanOut::oneThreadLeavesTheCaller()
{
    QFETCH(bool, parked);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<int> elsewhere{0};
    QThread *const caller = QThread::currentThread();
    RunItems(parked, 50, [&](qint64) {
        if (QThread::currentThread() != caller)
            ++elsewhere;
    });
    pool->setMaxThreadCount(threads);
    QCOMPARE(elsewhere.load(), 0);
}

// Jobs started from pool threads that hold the whole pool end.
void TestFanOut::nestedInPoolThreads()
{
    QFETCH(bool, parked);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::atomic<qint64> sum{0};
    std::atomic<int> inside{0};
    for (int t = 0; t < threads; ++t) {
        pool->start([&] {
            ++inside;
            WaitUntil([&] { return inside.load() == threads; });
            RunItems(parked, 100, [&](qint64 item) { sum += item; });
        });
    }
    pool->waitForDone();
    QCOMPARE(sum.load(), qint64(threads) * 4950);
}

// Items that start jobs of their own, on helper threads too, end and run
// every inner item once.
void TestFanOut::nestedInItems()
{
    QFETCH(bool, parked);
    std::atomic<qint64> sum{0};
    for (int round = 0; round < 20; ++round) {
        RunItems(parked, 16, [&](qint64) { RunItems(parked, 100, [&](qint64 item) { sum += item; }); });
    }
    QCOMPARE(sum.load(), qint64(20) * 16 * 4950);
}

// An item's exception reaches the caller once no item runs any more; items
// not begun by then are skipped.
void TestFanOut::exceptionAfterEveryItemEnded()
{
    QFETCH(bool, parked);
    const qint64 count = 4000;
    for (int round = 0; round < 10; ++round) {
        std::atomic<int> running{0};
        std::atomic<int> ran{0};
        bool caught = false;
        try {
            RunItems(parked, count, [&](qint64 item) {
                ++ran;
                if (item == 5)
                    throw std::runtime_error("item 5");
                ++running;
                std::this_thread::sleep_for(std::chrono::microseconds(item % 3 == 0 ? 200 : 20));
                --running;
            });
        } catch (const std::runtime_error &error) {
            caught = QByteArray(error.what()) == "item 5";
        }
        QVERIFY(caught);
        QCOMPARE(running.load(), 0);
        QVERIFY(ran.load() < count);
    }
}

// Helpers that start after a job ended must not touch it: what the items
// use is gone by then (address sanitizer builds report a use).
void TestFanOut::lateHelpersFindNothing()
{
    QFETCH(bool, parked);
    std::atomic<qint64> total{0};
    for (int round = 0; round < 2000; ++round) {
        auto counter = std::make_unique<std::atomic<qint64>>(0);
        RunItems(parked, 8, [&counter](qint64 item) { *counter += item; });
        total += counter->load();
    }
    QCOMPARE(total.load(), qint64(2000) * 28);
}

QTEST_GUILESS_MAIN(TestFanOut)
#include "tst_fanout.moc"
