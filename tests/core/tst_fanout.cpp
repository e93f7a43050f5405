#include "core/fanout.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Waits until done says so, up to a few seconds; false when it never did.
template <typename Done>
bool WaitUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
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
    void itemsRunSideBySide();
    void aBusyPoolHoldsNothingBack();
    void oneThreadLeavesTheCaller();
    void nestedInPoolThreads();
    void nestedInItems();
    void exceptionAfterEveryItemEnded();
    void lateHelpersFindNothing();
};

void TestFanOut::everyItemOnce_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("none") << qint64(0);
    QTest::newRow("one") << qint64(1);
    QTest::newRow("fewer than threads") << qint64(3);
    QTest::newRow("as many as threads") << qint64(QThreadPool::globalInstance()->maxThreadCount());
    QTest::newRow("one more than threads") << qint64(QThreadPool::globalInstance()->maxThreadCount() + 1);
    QTest::newRow("many") << qint64(5000);
}

void TestFanOut::everyItemOnce()
{
    QFETCH(qint64, count);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<int> outside{0};
        ForEachItemFanOut(count, [&](qint64 item) {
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
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    std::atomic<int> started{0};
    std::atomic<int> together{0};
    ForEachItemFanOut(threads, [&](qint64) {
        ++started;
        if (WaitUntil([&] { return started.load() == threads; }))
            ++together;
    });
    QCOMPARE(together.load(), threads);
}

// The parked threads are apart from the pool: with every pool thread busy,
// the items still run side by side.
void TestFanOut::aBusyPoolHoldsNothingBack()
{
    CPoolHolder holder(0);
    QVERIFY(holder.Holding());
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    std::atomic<int> started{0};
    std::atomic<int> together{0};
    ForEachItemFanOut(threads, [&](qint64) {
        ++started;
        if (WaitUntil([&] { return started.load() == threads; }))
            ++together;
    });
    QCOMPARE(together.load(), threads);
}

// A pool allowed one thread: the caller runs every item.
void TestFanOut::oneThreadLeavesTheCaller()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<int> elsewhere{0};
    QThread *const caller = QThread::currentThread();
    ForEachItemFanOut(50, [&](qint64) {
        if (QThread::currentThread() != caller)
            ++elsewhere;
    });
    pool->setMaxThreadCount(threads);
    QCOMPARE(elsewhere.load(), 0);
}

// Jobs started from pool threads that hold the whole pool end.
void TestFanOut::nestedInPoolThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::atomic<qint64> sum{0};
    std::atomic<int> inside{0};
    for (int t = 0; t < threads; ++t) {
        pool->start([&] {
            ++inside;
            WaitUntil([&] { return inside.load() == threads; });
            ForEachItemFanOut(100, [&](qint64 item) { sum += item; });
        });
    }
    pool->waitForDone();
    QCOMPARE(sum.load(), qint64(threads) * 4950);
}

// Items that start jobs of their own, on the parked threads too, end and
// run every inner item once.
void TestFanOut::nestedInItems()
{
    std::atomic<qint64> sum{0};
    for (int round = 0; round < 20; ++round) {
        ForEachItemFanOut(16, [&](qint64) {
            ForEachItemFanOut(100, [&](qint64 item) { sum += item; });
        });
    }
    QCOMPARE(sum.load(), qint64(20) * 16 * 4950);
}

// An item's exception reaches the caller once no item runs any more; items
// not begun by then are skipped.
void TestFanOut::exceptionAfterEveryItemEnded()
{
    const qint64 count = 4000;
    for (int round = 0; round < 10; ++round) {
        std::atomic<int> running{0};
        std::atomic<int> ran{0};
        bool caught = false;
        try {
            ForEachItemFanOut(count, [&](qint64 item) {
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

// Threads that wake after a job ended must not touch it: what the
// items use is gone by then (address sanitizer builds report a use).
void TestFanOut::lateHelpersFindNothing()
{
    std::atomic<qint64> total{0};
    for (int round = 0; round < 2000; ++round) {
        auto counter = std::make_unique<std::atomic<qint64>>(0);
        ForEachItemFanOut(8, [&counter](qint64 item) { *counter += item; });
        total += counter->load();
    }
    QCOMPARE(total.load(), qint64(2000) * 28);
}

QTEST_GUILESS_MAIN(TestFanOut)
#include "tst_fanout.moc"
