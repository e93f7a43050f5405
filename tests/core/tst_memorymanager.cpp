/*
 * Checks the memory manager's ids, use counts and stamps, its unloading order, loading under a
 * limit and its running total. Small fake items register with a local manager, the test drives
 * loads, uses and unloads through that manager, and the outcome is read from the items' own
 * records and from the manager's total. Items unregister in their destructors, so a manager has to
 * be declared before its items and outlive them. The memory limit and the system memory query are
 * shared by the whole process, so tests that change them put them back. The threaded tests join
 * their threads before they compare totals.
 */
#include "core/services/memorymanager.h"
#include "core/services/preferences.h"
#include "core/services/systemmemory.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <random>

namespace
{
// An item whose Load answers from a script of statuses; 0 fills it.
class CTestItem : public CMemoryItem
{
public:
    // Registering gives the item its id, which the tests read back as soon as the constructor
    // returns. The unload list is optional and is written without a lock, so the tests that run
    // threads pass none.
    CTestItem(CMemoryManager &manager, qint64 fullSize, QVector<qint64> *unloaded = nullptr)
        : m_manager(manager), m_full(fullSize), m_unloaded(unloaded)
    {
        m_manager.RegisterItem(this);
    }
    ~CTestItem()
    {
        // Unregistering belongs in this destructor body: a virtual call made on the item here
        // still reaches CTestItem with its fields alive, which would no longer hold in the base
        // destructor. The total also drops by what the item held, as totalBookkeeping checks.
        m_manager.UnregisterItem(this);
    }

    qint64 GetMemorySize() const override { return m_size.load(); }
    qint64 GetFullSize() const override { return m_full; }
    int Load() override
    {
        // Failed attempts count too, so a test can tell a refused request from one that really
        // called Load.
        ++loads;
        QMutexLocker locker(&m_lock);
        // Statuses are used up from the front, and an exhausted script means success: with {2, 2}
        // the third call returns 0 and fills the item. The lock is needed because concurrentLoads
        // sends several threads into the same item.
        const int status = script.isEmpty() ? 0 : script.takeFirst();
        if (status == 0)
            m_size = m_full;
        return status;
    }
    void Unload() override
    {
        // The id is noted even when the item is already empty, which lets a test see an unload
        // that frees nothing.
        if (m_unloaded)
            m_unloaded->append(GetId());
        m_size = 0;
    }
    void SetLoaded() { m_size = m_full; }

    QVector<int> script;
    std::atomic<int> loads{0};

private:
    CMemoryManager &m_manager;
    std::atomic<qint64> m_size{0};
    qint64 m_full;
    QVector<qint64> *m_unloaded;
    QMutex m_lock;
};

// Empty parts are skipped so that an empty text gives an empty list. Without that it would split
// into one empty part and yield a single 0.
QVector<qint64> ParseList(const QString &text)
{
    QVector<qint64> values;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts))
        values.append(part.trimmed().toLongLong());
    return values;
}

// The unloading order written out literally: n passes, exchanging
// neighbours when the later stamp is not greater.
QVector<int> ExchangeSortOrder(const QVector<qint64> &stamps)
{
    QVector<int> order(stamps.size());
    std::iota(order.begin(), order.end(), 0);
    const int n = order.size();
    // There is no early exit, because neighbours with equal stamps change places again in every
    // pass, so the number of passes decides how ties end up. Two equal stamps are swapped twice
    // and finish as 0,1; with 1,1,2 the pair is swapped three times and finishes as 1,0,2.
    for (int pass = 0; pass < n; ++pass)
        for (int j = 1; j < n; ++j)
            if (stamps[order[j]] <= stamps[order[j - 1]])
                std::swap(order[j], order[j - 1]);
    return order;
}

// The z part of the status is the manager's own running total; x and y are the machine's total and
// available memory.
qint64 Total(CMemoryManager &manager)
{
    return manager.GetMemoryStatus().z;
}

// Sets the memory limit for one scope. The limit lives in the global preferences, so the
// destructor sets it back to 0, meaning no limit, even when a failed QCOMPARE leaves the test
// early. It does not restore an earlier value, so guards must not be nested.
struct SLimitGuard
{
    explicit SLimitGuard(qint64 limit)
    {
        CPreferences::Instance()->SetInt64(QStringLiteral("Data.MemoryLimitByte"), limit, 0);
    }
    ~SLimitGuard() { CPreferences::Instance()->SetInt64(QStringLiteral("Data.MemoryLimitByte"), 0, 0); }
};

// An item that counts its holders (threads between taking a use and giving
// it back) and notes every unload that finds one. Unloading takes a moment,
// as freeing large arrays does, so that a holder that slips in is seen.
class CGuardedItem : public CMemoryItem
{
public:
    // The item starts out full without going through LoadItem, so the manager's total knows
    // nothing of these bytes until the test adds them itself.
    explicit CGuardedItem(CMemoryManager &manager) : m_manager(manager)
    {
        m_manager.RegisterItem(this);
        m_size = kFull;
    }
    ~CGuardedItem() { m_manager.UnregisterItem(this); }

    static constexpr qint64 kFull = 100;
    qint64 GetMemorySize() const override { return m_size.load(); }
    qint64 GetFullSize() const override { return kFull; }
    int Load() override
    {
        m_size = kFull;
        return 0;
    }
    void Unload() override
    {
        // Holders are looked for before and after the delay: the first look finds a use that was
        // already held, the second one that was taken while the unload was running.
        if (holders.load() != 0)
            ++unloadsWhileHeld;
        // The fence only restrains the compiler, so that the otherwise empty loop is not dropped.
        for (int spin = 0; spin < 200; ++spin)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        if (holders.load() != 0)
            ++unloadsWhileHeld;
        m_size = 0;
    }

    // Raised and lowered by the test's threads, not by the manager, so it gives a view of who
    // holds the item that does not depend on the manager's own use count.
    std::atomic<int> holders{0};
    std::atomic<int> unloadsWhileHeld{0};

private:
    CMemoryManager &m_manager;
    std::atomic<qint64> m_size{0};
};

// An item that may be copied, as the value-holding classes may copy theirs.
class CCopyableItem : public CMemoryItem
{
public:
    // The class overrides nothing and registers with no manager, so what is tested is the copying
    // of CMemoryItem itself.
    CCopyableItem() = default;
    CCopyableItem(const CCopyableItem &) = default;
    CCopyableItem &operator=(const CCopyableItem &) = default;
};

class CCacheOwner : public IDataCacheOwner
{
public:
    void ClearDataCaches() override { ++cleared; }
    int cleared = 0;
};
} // namespace

class TestMemoryManager : public QObject
{
    Q_OBJECT

private slots:
    void idsAreNeverReused()
    {
        CMemoryManager manager;
        auto a = std::make_unique<CTestItem>(manager, 10);
        auto b = std::make_unique<CTestItem>(manager, 10);
        auto c = std::make_unique<CTestItem>(manager, 10);
        QCOMPARE(a->GetId(), 1);
        QCOMPARE(b->GetId(), 2);
        QCOMPARE(c->GetId(), 3);
        b.reset();
        // The id of a destroyed item finds nothing, and the next item gets 4 rather than the freed
        // 2. An id kept too long can therefore never reach a different item.
        QCOMPARE(manager.GetItem(2, false), nullptr);
        CTestItem d(manager, 10);
        QCOMPARE(d.GetId(), 4);
        QCOMPARE(manager.GetItem(4, false), static_cast<IMemoryItem *>(&d));
        QCOMPARE(manager.GetUseCount(99), 0);
        manager.AcquireItem(99); // unknown ids are ignored
        manager.ReleaseItem(99);
    }

    // A copy carries the use values of its source and counts its own uses
    // from there on; a copy of a never-counted item counts from nothing.
    void copiesCarryUseValues_data()
    {
        QTest::addColumn<bool>("sourceCounted");
        QTest::addColumn<bool>("targetCounted");
        QTest::addColumn<bool>("byAssignment");
        QTest::newRow("counted, constructed") << true << false << false;
        QTest::newRow("never counted, constructed") << false << false << false;
        QTest::newRow("counted onto counted") << true << true << true;
        QTest::newRow("counted onto never counted") << true << false << true;
        QTest::newRow("never counted onto counted") << false << true << true;
        QTest::newRow("never counted onto never counted") << false << false << true;
    }

    void copiesCarryUseValues()
    {
        QFETCH(bool, sourceCounted);
        QFETCH(bool, targetCounted);
        QFETCH(bool, byAssignment);
        // Nothing reads the use values of an item never counted before it is
        // copied: reading is counting's first step too.
        CCopyableItem source;
        if (sourceCounted) {
            source.SetUseCount(3);
            source.SetUseStamp(17);
            // Copied while an unloading pass looks at the source: the copy
            // is not being unloaded.
            source.UseState().unloadMark.store(true);
        }
        const qint64 count = sourceCounted ? 3 : 0;
        const qint64 stamp = sourceCounted ? 17 : 0;

        // The assignment rows need an existing target to overwrite, with or without use values of
        // its own. The construction rows throw this one away and build the copy straight from the
        // source.
        auto copy = std::make_unique<CCopyableItem>();
        if (targetCounted) {
            copy->SetUseCount(5);
            copy->SetUseStamp(40);
        }
        if (byAssignment)
            *copy = source;
        else
            copy = std::make_unique<CCopyableItem>(source);
        // The mark is read before the counts: it describes a pass over the source, and a copy that
        // inherited it would look as if it were being unloaded itself.
        QVERIFY(!copy->UseState().unloadMark.load());
        QCOMPARE(copy->GetUseCount(), count);
        QCOMPARE(copy->GetUseStamp(), stamp);

        // From here on the two use states must be separate. Writing 9 and 99 to the copy leaves
        // the source at its old values, and writing 11 to the source leaves the copy at 9. If the
        // copy shared the source's state, one of these checks would fail.
        copy->SetUseCount(9);
        copy->SetUseStamp(99);
        QCOMPARE(source.GetUseCount(), count);
        QCOMPARE(source.GetUseStamp(), stamp);
        source.SetUseCount(11);
        QCOMPARE(copy->GetUseCount(), 9);
        *copy = *copy;
        // Assigning an item to itself must not clear or replace its use state while reading from
        // it.
        QCOMPARE(copy->GetUseCount(), 9);
        QCOMPARE(copy->GetUseStamp(), 99);
    }

    // Threads taking the first uses of a fresh item at once all count on
    // the same use state.
    void firstUsesAtOnceAllCount()
    {
        CMemoryManager manager;
        constexpr int kThreads = 8;
        constexpr int kRounds = 200;
        for (int round = 0; round < kRounds; ++round) {
            // Each round needs a new item, since only the first uses of an item can race to set up
            // its use state. The window is small, hence the many rounds.
            CTestItem item(manager, 10);
            std::atomic<int> ready{0};
            std::vector<std::unique_ptr<QThread>> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back(QThread::create([&] {
                    // A starting gate: each thread reports in and then spins until all eight are
                    // there, so the first uses come as close together as possible. The item and
                    // the counter are captured by reference, so the threads have to be joined
                    // before the round ends.
                    ++ready;
                    while (ready.load() < kThreads)
                        ;
                    manager.AcquireHeldItem(&item);
                }));
                threads.back()->start();
            }
            for (auto &thread : threads)
                QVERIFY(thread->wait(60000));
            // If two threads had each set up a use state, the uses counted on the one that was
            // lost would be missing and the count would stay below 8.
            QCOMPARE(manager.GetUseCount(item.GetId()), qint64(kThreads));
            for (int t = 0; t < kThreads; ++t)
                manager.ReleaseHeldItem(&item);
            QCOMPARE(manager.GetUseCount(item.GetId()), 0);
        }
    }

    // AcquireItem by id, or AcquireHeldItem by a holder of the item: the
    // same counts and stamps.
    void stampsAndRenumbering_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("by id") << false;
        QTest::newRow("held") << true;
    }

    void stampsAndRenumbering()
    {
        QFETCH(bool, held);
        // The limit of 6 for the stamp counter brings on a renumbering after a handful of takes.
        // Stamps start at 1 and go up by one with every take, whichever item it is for.
        CMemoryManager manager(6);
        CTestItem a(manager, 1), b(manager, 1), c(manager, 1);
        const auto acquire = [&](CTestItem &item) {
            if (held)
                manager.AcquireHeldItem(&item);
            else
                manager.AcquireItem(item.GetId());
        };
        acquire(a);
        QCOMPARE(a.GetUseStamp(), 1);
        QCOMPARE(manager.GetUseCount(a.GetId()), 1);
        acquire(b);
        QCOMPARE(b.GetUseStamp(), 2);
        manager.GetItem(c.GetId(), true);
        QCOMPARE(c.GetUseStamp(), 3);
        acquire(a);
        QCOMPARE(a.GetUseStamp(), 4);
        // This take leaves the counter at 6 but GetItem never renumbers.
        manager.GetItem(b.GetId(), true);
        QCOMPARE(b.GetUseStamp(), 5);
        QCOMPARE(a.GetUseStamp(), 4);
        // The counter is at the limit; the next acquire takes stamp 6 and renumbers.
        acquire(c);
        // Renumbering sets every item to 1, including the one whose take caused it, and the next
        // take gets 2. The earlier order of a, b and c is given up: they are now ties.
        QCOMPARE(a.GetUseStamp(), 1);
        QCOMPARE(b.GetUseStamp(), 1);
        QCOMPARE(c.GetUseStamp(), 1);
        acquire(b);
        QCOMPARE(b.GetUseStamp(), 2);
        // GetItem with true counts as a use as well as giving a stamp, so b has two acquires and
        // one GetItem, which makes 3. Renumbering changed the stamps but not the counts.
        QCOMPARE(manager.GetUseCount(b.GetId()), 3);
        if (held)
            manager.ReleaseHeldItem(&b);
        else
            manager.ReleaseItem(b.GetId());
        QCOMPARE(manager.GetUseCount(b.GetId()), 2);
        QCOMPARE(manager.GetUseCount(a.GetId()), 2);
    }

    // A held use, like one by id, keeps the item from being unloaded, and
    // the unloading passes leave the counts alone.
    void heldUseBlocksUnloading()
    {
        CMemoryManager manager;
        QVector<qint64> unloaded;
        CTestItem a(manager, 10, &unloaded), b(manager, 20, &unloaded);
        // LoadItem takes no use of its own, so both items are loaded but idle at this point.
        for (CTestItem *item : {&a, &b})
            QCOMPARE(manager.LoadItem(item), 0);
        manager.AcquireHeldItem(&a);
        // Far more is asked for than the 30 bytes loaded, yet only b goes, because a is held. The
        // result is true because something was freed, even though the request was not met.
        QVERIFY(manager.FreeMemory(1000, true));
        QCOMPARE(unloaded, QVector<qint64>{b.GetId()});
        // Unloading everything idle also unloads an empty item again.
        manager.UnloadUnused();
        QCOMPARE(unloaded, (QVector<qint64>{b.GetId(), b.GetId()}));
        QCOMPARE(a.GetMemorySize(), 10);
        QCOMPARE(manager.GetUseCount(a.GetId()), 1);
        manager.ReleaseHeldItem(&a);
        QCOMPARE(manager.GetUseCount(a.GetId()), 0);
        manager.UnloadUnused();
        // The last pass reaches a, now idle, and then b once more, which is still empty. Unloading
        // an empty item takes nothing off the total, so it ends at exactly 0.
        QCOMPARE(unloaded, (QVector<qint64>{b.GetId(), b.GetId(), a.GetId(), b.GetId()}));
        QCOMPARE(Total(manager), 0);
    }

    // Threads take and give back held uses while another loads and unloads
    // under a tight limit: no unload may find a holder, every use is given
    // back, the total stays exact, and no stamp from before a renumbering
    // outlives it.
    void heldUsesWhileUnloading()
    {
        // With a stamp limit of 64 the many thousands of uses below force frequent renumbering
        // while other threads are taking stamps.
        CMemoryManager manager(64);
        SLimitGuard guard(3 * CGuardedItem::kFull);
        std::vector<std::unique_ptr<CGuardedItem>> items;
        for (int i = 0; i < 6; ++i)
            items.push_back(std::make_unique<CGuardedItem>(manager));
        // The items filled themselves on construction, so their 6 * 100 = 600 bytes are reported
        // by hand. That is twice the limit of 300, so the loads below also have to free memory.
        manager.AddToTotal(qint64(items.size()) * CGuardedItem::kFull);

        std::atomic<bool> stop{false};
        std::atomic<qint64> uses{0};
        std::atomic<int> lostWhileHeld{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                std::mt19937 random(unsigned(t + 1));
                while (!stop.load()) {
                    CGuardedItem &item = *items[random() % items.size()];
                    // The order matters: the use is taken before holders goes up, and holders goes
                    // down before the use is given back. The other way round, an unload that is
                    // perfectly allowed could find a holder and be reported as an error.
                    manager.AcquireHeldItem(&item);
                    ++item.holders;
                    // The item may have been unloaded before the use was taken, so it is loaded
                    // again under that use. From then on it has to stay full, which the repeated
                    // looks check.
                    if (item.GetMemorySize() == 0)
                        manager.LoadItem(&item);
                    for (int look = 0; look < 20; ++look)
                        if (item.GetMemorySize() != CGuardedItem::kFull)
                            ++lostWhileHeld;
                    --item.holders;
                    manager.ReleaseHeldItem(&item);
                    ++uses;
                }
            }));
            threads.back()->start();
        }
        // Rounds 0, 16, 32 and so on unload everything idle, the rounds between ask for more than
        // all items hold. Loading everything again afterwards gives the next round something to
        // take away.
        threads.emplace_back(QThread::create([&] {
            for (int round = 0; !stop.load(); ++round) {
                if (round % 16 == 0)
                    manager.UnloadUnused();
                else
                    manager.FreeMemory(1000, true);
                for (auto &item : items)
                    manager.LoadItem(item.get());
            }
        }));
        threads.back()->start();

        QElapsedTimer clock;
        clock.start();
        // Both conditions have to be met: a fast machine still runs for 1.5 seconds, and a slow
        // one goes on until 20000 uses have been made.
        while (clock.elapsed() < 1500 || uses.load() < 20000)
            QThread::msleep(20);
        stop.store(true);
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));

        int unloadsWhileHeld = 0;
        qint64 held = 0;
        qint64 newest = 0;
        for (const auto &item : items) {
            unloadsWhileHeld += item->unloadsWhileHeld.load();
            held += item->GetMemorySize();
            QCOMPARE(manager.GetUseCount(item->GetId()), 0);
            newest = std::max(newest, item->GetUseStamp());
        }
        QCOMPARE(unloadsWhileHeld, 0);
        QCOMPARE(lostWhileHeld.load(), 0);
        QCOMPARE(Total(manager), held);
        // The probe takes the next stamp, which must be newer than all the others; a stamp left
        // over from before a renumbering would be larger. If the probe's own take hits the limit
        // and renumbers, it ends up with 1, and the stamps read just before may then be greater,
        // so that case is let through.
        CTestItem probe(manager, 1);
        manager.AcquireItem(probe.GetId());
        QVERIFY2(newest < probe.GetUseStamp() || probe.GetUseStamp() == 1,
                 qPrintable(QStringLiteral("stamp %1 after %2").arg(probe.GetUseStamp()).arg(newest)));
        manager.ReleaseItem(probe.GetId());
    }

    void unloadOrder_data()
    {
        QTest::addColumn<QString>("stamps");
        QTest::addColumn<QString>("order"); // positions
        // The order column lists positions in the stamps column, the first to be unloaded first:
        // for 5,3,9 the 3 at position 1 goes first, then position 0, then 2.
        QTest::newRow("distinct stamps") << "5,3,9" << "1,0,2";
        QTest::newRow("all equal, three") << "1,1,1" << "0,1,2";
        QTest::newRow("all equal, two") << "1,1" << "0,1";
        QTest::newRow("pair before larger") << "1,1,2" << "1,0,2";
        // The first pass carries the 3 to the end and gives 1,2,3,0, the second gives 1,3,2,0. The
        // two 1s at the front then change places in each of the last two passes, which brings them
        // back to 1,3.
        QTest::newRow("tie behind larger") << "3,1,2,1" << "1,3,2,0";
        QTest::newRow("run of three around a smaller one") << "3,3,1,3" << "2,1,3,0";
        QTest::newRow("empty") << "" << "";
    }

    void unloadOrder()
    {
        QFETCH(QString, stamps);
        QFETCH(QString, order);
        const QVector<qint64> values = ParseList(stamps);
        QVector<int> expected;
        for (qint64 v : ParseList(order))
            expected.append(int(v));
        // The literal procedure is checked against the table first. That also shows it fit to
        // serve as the reference for the random cases below.
        QCOMPARE(ExchangeSortOrder(values), expected);
        QCOMPARE(CMemoryManager::UnloadOrder(values), expected);
    }

    // Many ties (stamps from a small range) against the literal procedure.
    void unloadOrderMatchesExchangeSort_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("range");
        // Counts run from 2 to 56 and ranges from 1 to 5. Seed 8, for instance, gives 1 * 9 + 2 =
        // 11 stamps with a range of 3 + 1 = 4.
        for (int seed = 1; seed <= 40; ++seed)
            QTest::addRow("seed %d", seed) << seed << (seed % 7) * 9 + 2 << (seed % 5) + 1;
        QTest::newRow("large, few values") << 99 << 600 << 4;
        QTest::newRow("large, renumbered") << 100 << 600 << 1;
        QTest::newRow("large, distinct") << 101 << 600 << 1000000;
    }

    void unloadOrderMatchesExchangeSort()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QFETCH(int, range);
        std::mt19937 random(seed);
        // Both ends are included, so a range of 1 draws zeros and ones and nearly every stamp is
        // tied, while a range of 1000000 leaves ties among 600 stamps unlikely.
        std::uniform_int_distribution<qint64> stamp(0, range);
        QVector<qint64> stamps(count);
        for (qint64 &s : stamps)
            s = stamp(random);
        QCOMPARE(CMemoryManager::UnloadOrder(stamps), ExchangeSortOrder(stamps));
    }

    void freeMemoryUnloadsIdleOldestFirst()
    {
        CMemoryManager manager;
        QVector<qint64> unloaded;
        CTestItem a(manager, 100, &unloaded), b(manager, 100, &unloaded), c(manager, 100, &unloaded);
        CTestItem used(manager, 100, &unloaded), empty(manager, 100, &unloaded);
        for (CTestItem *item : {&a, &b, &c, &used})
            QCOMPARE(manager.LoadItem(item), 0);
        QCOMPARE(Total(manager), 400);
        a.SetUseStamp(5);
        b.SetUseStamp(3);
        c.SetUseStamp(9);
        // Both used and empty get the oldest stamp, so they would be first in line if the freeing
        // did not pass over held items and items with nothing loaded.
        used.SetUseStamp(0);
        used.SetUseCount(1);
        empty.SetUseStamp(0);

        QVERIFY(!manager.FreeMemory(0, true));
        QVERIFY(!manager.FreeMemory(-5, true));
        QVERIFY(unloaded.isEmpty());

        // The oldest idle item, b, gives 100 bytes, less than the 150 asked for, so a follows.
        // After 200 the freeing stops and c stays, leaving 400 - 200 = 200.
        QVERIFY(manager.FreeMemory(150, true));
        QCOMPARE(unloaded, (QVector<qint64>{b.GetId(), a.GetId()}));
        QCOMPARE(Total(manager), 200);

        unloaded.clear();
        // Falling short still counts as success as long as something was freed: only c is left to
        // go. The same request afterwards returns false, since only the held item still has
        // memory.
        QVERIFY(manager.FreeMemory(10000, true));
        QCOMPARE(unloaded, (QVector<qint64>{c.GetId()}));
        QCOMPARE(Total(manager), 100);
        QVERIFY(!manager.FreeMemory(10000, true));
    }

    void loadItemShortCuts()
    {
        CMemoryManager manager;
        QSignalSpy loaded(&manager, &CMemoryManager::MemoryItemLoaded);
        CTestItem failed(manager, 10);
        // State 3 marks a load that failed for good, so the manager answers with it and never
        // calls Load. An item with a full size of 0 counts as loaded at once, and a null pointer
        // is answered with 3. None of the three sends the signal.
        failed.SetState(3);
        QCOMPARE(manager.LoadItem(&failed), 3);
        QCOMPARE(failed.loads.load(), 0);
        CTestItem nothing(manager, 0);
        QCOMPARE(manager.LoadItem(&nothing), 0);
        QCOMPARE(nothing.loads.load(), 0);
        QCOMPARE(manager.LoadItem(nullptr), 3);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!nothing.WasLoadedOnce());
    }

    void failedLoadIsFinal()
    {
        CMemoryManager manager;
        QSignalSpy loaded(&manager, &CMemoryManager::MemoryItemLoaded);
        CTestItem item(manager, 10);
        // The script holds just one failure, so a second call to Load would succeed. That the
        // second request still returns 3 shows that the answer comes from the stored state. The
        // signal is sent for the failed load too, with the status as its second argument.
        item.script = {3};
        QCOMPARE(manager.LoadItem(&item), 3);
        QCOMPARE(item.GetState(), 3);
        QCOMPARE(item.loads.load(), 1);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(1).toLongLong(), 3);
        QVERIFY(item.WasLoadedOnce());
        QCOMPARE(manager.LoadItem(&item), 3);
        QCOMPARE(item.loads.load(), 1);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(Total(manager), 0);
    }

    void limitFreesBeforeLoading_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("unloaded"); // item letters, in order
        // Loaded: a 100 (stamp 4), b 100 (stamp 2), c 100 (stamp 3): total 300.
        QTest::newRow("no limit") << qint64(0) << "";
        // What is freed is the amount by which the current total exceeds the limit; the size of
        // the item about to be loaded is not added. With 300 loaded, a limit of 250 asks for 50
        // bytes and b alone covers it, 150 asks for 150 and takes b and c, and 1 asks for 299 and
        // takes all three.
        QTest::newRow("below total by 50") << qint64(250) << "b";
        QTest::newRow("below total by 150") << qint64(150) << "bc";
        QTest::newRow("tiny") << qint64(1) << "bca";
        QTest::newRow("at total") << qint64(300) << "";
    }

    void limitFreesBeforeLoading()
    {
        QFETCH(qint64, limit);
        QFETCH(QString, unloaded);
        CMemoryManager manager;
        QVector<qint64> order;
        CTestItem a(manager, 100, &order), b(manager, 100, &order), c(manager, 100, &order);
        CTestItem next(manager, 500, &order);
        for (CTestItem *item : {&a, &b, &c})
            QCOMPARE(manager.LoadItem(item), 0);
        a.SetUseStamp(4);
        b.SetUseStamp(2);
        c.SetUseStamp(3);
        // The limit is set only after the first three loads, so that those cannot push each other
        // out.
        SLimitGuard guard(limit);
        QCOMPARE(manager.LoadItem(&next), 0);
        QString letters;
        // The ids of a, b and c follow one another, so the distance from a's id gives the letter.
        for (qint64 id : order)
            letters += QChar('a' + int(id - a.GetId()));
        QCOMPARE(letters, unloaded);
        // The new 500 bytes stay loaded even where they exceed the limit. With a limit of 250 the
        // total ends at 300 - 100 + 500 = 700.
        QCOMPARE(Total(manager), 300 - 100 * unloaded.size() + 500);
    }

    void outOfMemoryRetriesAfterFreeing()
    {
        CMemoryManager manager;
        QVector<qint64> order;
        CTestItem a(manager, 40, &order), b(manager, 40, &order), c(manager, 40, &order), d(manager, 40, &order);
        for (CTestItem *item : {&a, &b, &c, &d})
            QCOMPARE(manager.LoadItem(item), 0);
        a.SetUseStamp(1);
        b.SetUseStamp(2);
        c.SetUseStamp(3);
        d.SetUseStamp(4);
        CTestItem big(manager, 50, &order);
        // Held, because a retry that succeeds is followed by one more freeing, and an idle big
        // could be unloaded by it right after loading.
        big.SetUseCount(1);
        big.script = {2, 2, 0};
        QCOMPARE(manager.LoadItem(&big), 0);
        // Each freeing frees at least 50 bytes: a and b, then c and d; the
        // second retry succeeds and nothing idle is left for the final freeing.
        QCOMPARE(big.loads.load(), 3);
        QCOMPARE(order, (QVector<qint64>{a.GetId(), b.GetId(), c.GetId(), d.GetId()}));
        QCOMPARE(Total(manager), 50);
    }

    void successfulRetryFreesAFurtherFullSize()
    {
        CMemoryManager manager;
        QVector<qint64> order;
        CTestItem a(manager, 60, &order), b(manager, 60, &order), c(manager, 60, &order);
        for (CTestItem *item : {&a, &b, &c})
            QCOMPARE(manager.LoadItem(item), 0);
        a.SetUseStamp(3);
        b.SetUseStamp(1);
        c.SetUseStamp(2);
        CTestItem big(manager, 50);
        big.SetUseCount(1);
        // The first attempt fails and b is unloaded, its 60 bytes covering the 50 needed. The
        // retry succeeds, and another 50 bytes are then asked for, which takes c. So 180 - 60 + 50
        // - 60 = 110 remain, made up of a and big.
        big.script = {2, 0};
        QCOMPARE(manager.LoadItem(&big), 0);
        QCOMPARE(order, (QVector<qint64>{b.GetId(), c.GetId()}));
        QCOMPARE(Total(manager), 60 + 50);
    }

    void outOfMemoryWithNothingToFree()
    {
        CMemoryManager manager;
        CTestItem item(manager, 10);
        // With nothing to unload there is no retry within the same request, so each request uses
        // up one entry. The item gets state 6, which, unlike 3, does not block later requests: the
        // second one fails on the remaining 2 and the third finds the script empty and succeeds.
        item.script = {2, 2};
        QCOMPARE(manager.LoadItem(&item), 2);
        QCOMPARE(item.loads.load(), 1);
        QCOMPARE(item.GetState(), 6);
        QCOMPARE(Total(manager), 0);
        // Not final: the next request tries again.
        QCOMPARE(manager.LoadItem(&item), 2);
        QCOMPARE(manager.LoadItem(&item), 0);
        QCOMPARE(Total(manager), 10);
    }

    void totalBookkeeping()
    {
        CMemoryManager manager;
        manager.AddToTotal(30);
        QCOMPARE(Total(manager), 30);
        // 30 - 50 would be -20; the total is held at 0 instead.
        manager.AddToTotal(-50);
        QCOMPARE(Total(manager), 0);
        auto item = std::make_unique<CTestItem>(manager, 70);
        QCOMPARE(manager.LoadItem(item.get()), 0);
        // Loading what is already there adds nothing.
        QCOMPARE(manager.LoadItem(item.get()), 0);
        QCOMPARE(Total(manager), 70);
        // Destroying a loaded item unregisters it, and its 70 bytes leave the total without any
        // call to Unload by the test.
        item.reset();
        QCOMPARE(Total(manager), 0);
    }

    void unloadUnused()
    {
        CMemoryManager manager;
        CCacheOwner owner;
        manager.AddCacheOwner(&owner);
        QVector<qint64> order;
        CTestItem a(manager, 10, &order), b(manager, 20, &order), c(manager, 30, &order);
        for (CTestItem *item : {&a, &b, &c})
            QCOMPARE(manager.LoadItem(item), 0);
        manager.AcquireItem(b.GetId());
        manager.UnloadUnused();
        QCOMPARE(order, (QVector<qint64>{a.GetId(), c.GetId()}));
        QCOMPARE(b.GetMemorySize(), 20);
        QCOMPARE(Total(manager), 20);
        QCOMPARE(owner.cleared, 1);
        // The manager keeps a plain pointer to the owner, and the owner, declared later, is
        // destroyed first, so it is taken off the list by hand. The second pass shows that a
        // removed owner is no longer called.
        manager.RemoveCacheOwner(&owner);
        manager.UnloadUnused();
        QCOMPARE(owner.cleared, 1);
    }

    // Data about to be replaced: only the listed items that nobody holds go,
    // unknown ids are passed over, and no cache is emptied.
    void unloadIdleItems_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("unloaded");
        QTest::addColumn<qint64>("total");
        // With sizes of 10, 20 and 30 the total tells which items are left: when b is held and a
        // and c go, 20 remain.
        QTest::newRow("all idle") << "abc" << "" << "abc" << qint64(0);
        QTest::newRow("one held") << "abc" << "b" << "ac" << qint64(20);
        QTest::newRow("one listed") << "b" << "" << "b" << qint64(40);
        QTest::newRow("listed one held") << "b" << "b" << "" << qint64(60);
        QTest::newRow("none listed") << "" << "" << "" << qint64(60);
    }

    void unloadIdleItems()
    {
        QFETCH(QString, listed);
        QFETCH(QString, held);
        QFETCH(QString, unloaded);
        QFETCH(qint64, total);
        CMemoryManager manager;
        CCacheOwner owner;
        manager.AddCacheOwner(&owner);
        QVector<qint64> order;
        CTestItem a(manager, 10, &order), b(manager, 20, &order), c(manager, 30, &order);
        const QMap<QChar, CTestItem *> items{{'a', &a}, {'b', &b}, {'c', &c}};
        for (CTestItem *item : items)
            QCOMPARE(manager.LoadItem(item), 0);
        for (const QChar letter : held)
            manager.AcquireItem(items.value(letter)->GetId());
        // An id never given out, and one of an item gone.
        QVector<qint64> ids{c.GetId() + 1000};
        {
            // Going out of scope unregisters this item, so its id was once valid but now belongs
            // to nothing.
            CTestItem gone(manager, 5);
            ids.append(gone.GetId());
        }
        for (const QChar letter : listed)
            ids.append(items.value(letter)->GetId());

        manager.UnloadIdleItems(ids);

        QVector<qint64> expected;
        for (const QChar letter : unloaded)
            expected.append(items.value(letter)->GetId());
        QCOMPARE(order, expected);
        // Every item is looked at, including those not listed, which must still be full.
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            QCOMPARE(it.value()->GetMemorySize(), unloaded.contains(it.key()) ? 0 : it.value()->GetFullSize());
        QCOMPARE(Total(manager), total);
        // Unlike UnloadUnused, this call leaves the data caches alone.
        QCOMPARE(owner.cleared, 0);
        manager.RemoveCacheOwner(&owner);
    }

    void concurrentLoads()
    {
        CMemoryManager manager;
        constexpr int Threads = 8;
        constexpr int ItemsPerThread = 50;
        CTestItem shared(manager, 1000);
        shared.SetUseCount(1);
        std::vector<std::unique_ptr<CTestItem>> items;
        for (int i = 0; i < Threads * ItemsPerThread; ++i) {
            items.push_back(std::make_unique<CTestItem>(manager, i + 1));
            items.back()->SetUseCount(1);
        }
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                for (int i = 0; i < ItemsPerThread; ++i) {
                    // Each thread works on its own block of 50 items, thread 1 on 50 to 99 for
                    // example, so the shared item is the only one loaded by several threads.
                    CTestItem *item = items[size_t(t * ItemsPerThread + i)].get();
                    manager.AcquireItem(item->GetId());
                    if (manager.LoadItem(item) != 0 || manager.LoadItem(&shared) != 0)
                        ++failures;
                    manager.ReleaseItem(item->GetId());
                    // The pair cancels out, so it changes the result only if an update of the
                    // total is lost between threads. Adding first also keeps the total clear of
                    // its floor at 0.
                    manager.AddToTotal(1);
                    manager.AddToTotal(-1);
                }
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        QCOMPARE(failures.load(), 0);
        const qint64 n = Threads * ItemsPerThread;
        // The items have sizes 1 to 400, which add up to 400 * 401 / 2 = 80200. The shared item
        // adds its 1000 just once, although Load ran for it on each of the 400 requests.
        QCOMPARE(Total(manager), n * (n + 1) / 2 + 1000);
        QCOMPARE(shared.loads.load(), Threads * ItemsPerThread);
        for (const auto &item : items)
            QCOMPARE(manager.GetUseCount(item->GetId()), 1);
    }

    void concurrentLoadsUnderPressure()
    {
        // Loads under a tight limit unload each other's idle items while
        // other threads take and give back uses; the total must stay exact.
        CMemoryManager manager;
        SLimitGuard guard(300);
        constexpr int Threads = 6;
        std::vector<std::unique_ptr<CTestItem>> items;
        for (int i = 0; i < 60; ++i)
            items.push_back(std::make_unique<CTestItem>(manager, 100));
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                for (int round = 0; round < 40; ++round) {
                    // Steps of 3 through 60 items visit 20 of them, each twice in 40 rounds.
                    // Threads whose numbers differ by 3 move over the same 20, such as thread 0
                    // starting at item 0 and thread 3 at item 21, so they compete for them.
                    CTestItem *item = items[size_t((t * 7 + round * 3) % items.size())].get();
                    manager.AcquireItem(item->GetId());
                    manager.LoadItem(item);
                    manager.ReleaseItem(item->GetId());
                }
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        qint64 held = 0;
        for (const auto &item : items)
            held += item->GetMemorySize();
        // Which items remain loaded depends on the timing, so only the agreement between the total
        // and the real sizes can be checked.
        QCOMPARE(Total(manager), held);
    }

    void memoryStatus_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::newRow("usual") << QByteArray("MemTotal:       16318028 kB\nMemFree:  1 kB\nMemAvailable:    9000000 kB\n")
                               << qint64(16318028) * 1024 << qint64(9000000) * 1024;
        QTest::newRow("no available line") << QByteArray("MemTotal: 2048 kB\n") << qint64(2048 * 1024) << qint64(0);
        // Text in place of a number, a negative value and stray bytes that are not valid UTF-8 all
        // have to come out as 0. The next row does the same for a number too large for 64 bits.
        QTest::newRow("garbage") << QByteArray("MemTotal: lots\nMemAvailable: -5 kB\n\xff\xfe") << qint64(0) << qint64(0);
        QTest::newRow("overflow") << QByteArray("MemTotal: 99999999999999999999 kB\n") << qint64(0) << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0);
    }

    void memoryStatus()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        const SSystemMemory parsed = SystemMemory::ParseMemInfo(meminfo);
        QCOMPARE(parsed.total, total);
        QCOMPARE(parsed.available, available);
    }

    void memoryStatusUsesTheQuery()
    {
        CMemoryManager manager;
        manager.AddToTotal(123);
        SystemMemory::SetQueryFunction([] { return SSystemMemory{8000, 3000}; });
        const IVector3D status = manager.GetMemoryStatus();
        // The fake query is taken out before the comparison, because a failing QCOMPARE returns at
        // once and would leave it in place for later tests.
        SystemMemory::SetQueryFunction(nullptr);
        QCOMPARE(status, IVector3D(8000, 3000, 123));
        // The real figures differ from machine to machine, so only their signs and their relation
        // to each other are checked.
        const SSystemMemory machine = SystemMemory::QueryOperatingSystem();
        QVERIFY(machine.total > 0);
        QVERIFY(machine.available > 0 && machine.available <= machine.total);
    }
};

QTEST_GUILESS_MAIN(TestMemoryManager)
#include "tst_memorymanager.moc"
