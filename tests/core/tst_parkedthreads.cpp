#include "core/parkedthreads.h"

#include "waituntil.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class TestParkedThreads : public QObject
{
    Q_OBJECT

private slots:
    void startWakesAsMany_data();
    void startWakesAsMany();
    void everyStartIsServed();
    void goneWithATaskRunning();
    void goneWhileParked();
    void taskOutlivesItsStarter();
};

void TestParkedThreads::startWakesAsMany_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("wakes");
    QTest::addColumn<int>("ran");
    QTest::newRow("one of four") << 4 << 1 << 1;
    QTest::newRow("two of seven") << 7 << 2 << 2;
    QTest::newRow("all of seven") << 7 << 7 << 7;
    QTest::newRow("more than there are") << 3 << 10 << 3;
    QTest::newRow("none") << 5 << 0 << 0;
}

// A start wakes as many sleeping threads as asked, each runs the task once on
// a thread of its own, and the threads left asleep do not run it when the
// set is torn down.
void TestParkedThreads::startWakesAsMany()
{
    QFETCH(int, threads);
    QFETCH(int, wakes);
    QFETCH(int, ran);
    std::atomic<int> runs{0};
    std::mutex mutex;
    std::set<std::thread::id> ids;
    {
        CParkedThreads parked(threads);
        QCOMPARE(parked.Count(), threads);
        // Let every thread reach its sleep first: a thread not yet asleep
        // takes the start as its own. Generous, for loaded test machines.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        parked.Start(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                ids.insert(std::this_thread::get_id());
                ++runs;
            },
            wakes);
        QVERIFY(WaitUntil([&] { return runs.load() == ran; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QCOMPARE(runs.load(), ran);
    QCOMPARE(int(ids.size()), ran);
    QVERIFY(ids.count(std::this_thread::get_id()) == 0);
}

// Starts in quick succession, each waking every thread: every thread runs
// the newest task it finds, so the last start's task runs on every thread.
void TestParkedThreads::everyStartIsServed()
{
    const int threads = 6;
    CParkedThreads parked(threads);
    for (int round = 0; round < 300; ++round) {
        auto runs = std::make_shared<std::atomic<int>>(0);
        parked.Start([runs] { ++*runs; }, threads);
        if (round % 50 == 49)
            QVERIFY(WaitUntil([&] { return runs->load() == threads; }));
    }
}

// Tearing the set down waits for a task that is running.
void TestParkedThreads::goneWithATaskRunning()
{
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    {
        CParkedThreads parked(2);
        parked.Start(
            [&] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ended = true;
            },
            1);
        QVERIFY(WaitUntil([&] { return started.load(); }));
    }
    QVERIFY(ended.load());
}

// Tearing down a set that never ran anything ends, also straight after it
// was made (threads not yet asleep).
void TestParkedThreads::goneWhileParked()
{
    for (int round = 0; round < 50; ++round)
        CParkedThreads parked(3);
    CParkedThreads none(0);
    QCOMPARE(none.Count(), 0);
    none.Start([] { QFAIL("no thread to run it"); }, 1);
}

// The task is shared: a thread that runs it after the starter's own copy is
// gone still runs a whole task (address sanitizer builds see a use after
// free otherwise).
void TestParkedThreads::taskOutlivesItsStarter()
{
    std::atomic<qint64> total{0};
    {
        CParkedThreads parked(4);
        for (int round = 0; round < 500; ++round) {
            auto value = std::make_shared<qint64>(round);
            parked.Start([value, &total] { total += *value; }, 4);
        }
        QVERIFY(WaitUntil([&] { return total.load() > 0; }));
    }
}

QTEST_GUILESS_MAIN(TestParkedThreads)
#include "tst_parkedthreads.moc"
