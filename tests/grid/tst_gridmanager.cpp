// The grid manager over real PLOT3D files: ids, chains, lookups by time,
// transforms and flips, item operations, deferred destruction of released
// chains, the file caches and concurrent use.
#include "core/debuglog.h"
#include "core/services/memorymanager.h"
#include "grid/flippedgrid.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmanager.h"
#include "grid/gridpack.h"
#include "grid/interpgrid.h"
#include "grid/transformgrid.h"
#include "plot3dtestfile.h"

#include <QAtomicInt>
#include <QMutex>
#include <QScopeGuard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <optional>
#include <random>

namespace {

const IVector3D kOne(1, 1, 1);

// Point (i, j, k) of a level file lies at (i - 1 + offset, j - 1, k - 1).
QString WriteLevel(const QTemporaryDir &dir, const QString &name, const IVector3D &dims, double offset)
{
    SP3dVariant v;
    v.marker = 4;
    SP3dBlock b;
    b.i = dims.x;
    b.j = dims.y;
    b.k = dims.z;
    // Each axis array holds one value per point, because the loop below writes all three at the
    // same running index.
    for (auto &axis : b.xyz)
        axis.resize(size_t(b.Points()));
    // The index n only counts up, so the loop nesting fixes the storage order: i fastest, then j,
    // then k. With dims (3, 2, 2), point (3, 2, 2) is written at n = 2 + 3 + 6 = 11 and holds (2 +
    // offset, 1, 1).
    size_t n = 0;
    for (qint64 k = 0; k < b.k; ++k)
        for (qint64 j = 0; j < b.j; ++j)
            for (qint64 i = 0; i < b.i; ++i, ++n) {
                b.xyz[0][n] = double(i) + offset;
                b.xyz[1][n] = double(j);
                b.xyz[2][n] = double(k);
            }
    const QString path = dir.filePath(name);
    // An empty path stands for a failed write; init() tests for it before a test runs.
    if (!WriteBytes(path, BuildPlot3D(v, {b})))
        return QString();
    return path;
}

// A shift along x alone. Elements are stored row by row, so element 3 ends the first row and is
// added to x; the others keep their default identity values.
STransform Translation(double dx)
{
    DMatrix4x4 m;
    m.m[3] = dx;
    return STransform(m);
}

// The memory item is reached through the flip view, so this gives -1 once the grid is no longer
// registered. A test that wants to follow a block past its release must read the id beforehand.
qint64 MemoryIdOf(CGridManager &manager, qint64 gridId)
{
    CFlippedGrid *flip = manager.GetFlippedView(gridId);
    return flip ? flip->GetMemoryItemId() : -1;
}

// This is the memory manager's own count. The grid manager keeps a second one, read with
// GetOutstandingUses(), and both have to return to 0 once a fetched grid is handed back.
qint64 UsesOf(CGridManager &manager, qint64 gridId)
{
    return CMemoryManager::Instance()->GetUseCount(MemoryIdOf(manager, gridId));
}

// The first registered grid of the simulation that the manager or the memory
// manager still counts as in use, or -1.
qint64 GridWithUsesLeft(CGridManager &manager, qint64 simulationId)
{
    // The walk sees only chains still listed in the record. Chains that were released while in use
    // are not among them, so the callers also check GetRetiredChainCount().
    const CSimulationGrid record = manager.GetSimulationRecord(simulationId);
    for (const CItemGrid &item : record.itemGrids())
        for (const CInnerGrid &inner : item.innerGrids())
            for (qint64 id : inner.gridIds())
                if (manager.GetOutstandingUses(id) != 0 || UsesOf(manager, id) != 0)
                    return id;
    return -1;
}

// Waits for each thread to end and deletes it.
void JoinAll(QVector<QThread *> &threads)
{
    // The wait has no time limit, so whatever flag ends the thread's loop must be set before this
    // is called. Deleting comes after waiting because a QThread must not be destroyed while it
    // runs.
    for (QThread *thread : qAsConst(threads)) {
        thread->wait();
        delete thread;
    }
    // The pointers are dangling by now, so none may stay in the caller's vector.
    threads.clear();
}

// Collects the debug log's warnings while alive.
class CWarningCatcher
{
public:
    // Emptying the shared list first lets each test count from zero, whatever an earlier catcher
    // collected.
    CWarningCatcher()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&CWarningCatcher::Handle);
    }
    // The message handler belongs to the whole process, so the earlier one has to come back even
    // when a failed check leaves the test early.
    ~CWarningCatcher() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function as handler, which has no object to store the texts
    // in.
    static QStringList s_messages;

private:
    // Texts are collected and not passed on, so they do not reach the test output. The append
    // takes no lock: use the catcher only where a single thread logs. givenBackTwiceAtOnce()
    // counts with an atomic handler instead.
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &text) { s_messages.append(text); }
    QtMessageHandler m_previous;
};
QStringList CWarningCatcher::s_messages;

// x of point (1, 1, 1) of the item's grid at the time, fetched both ways and
// handed back; NaN when there is none.
double FetchedX(CGridManager &manager, qint64 itemId, double time)
{
    // Both fetches are held at the same time, so a chain found by both carries two uses until the
    // two Dispose() calls below.
    IGrid *grid = manager.GetGrid(1, itemId, 0, time);
    IGrid *itemGrid = manager.GetItemGrid(1, itemId, time);
    const double x = grid ? grid->GetPoint(IVector3D(1, 1, 1)).x : std::nan("");
    const double itemX = itemGrid ? itemGrid->GetPoint(IVector3D(1, 1, 1)).x : std::nan("");
    if (grid)
        grid->Dispose();
    if (itemGrid)
        itemGrid->Dispose();
    // NaN differs from itself, so x != x is true only when no grid came back. Two equal values or
    // two misses pass x on. A disagreement, such as 50 from one call and nothing from the other,
    // gives -1, which no level file contains at this point.
    return x == itemX || (x != x && itemX != itemX) ? x : -1.0;
}

} // namespace

// Every test makes its own manager, so ids start again at 1, but the memory manager, the file
// caches and the debug log are singletons shared by all tests. Whatever a test changes there it
// must put back, or later tests see it.
class TestGridManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before each test function and each data row, so the level
    // files are written afresh every time.
    void init();
    void idsAndChains();
    void lookupByTime_data();
    void lookupByTime();
    void packOrder();
    void sharedTransform();
    void unknownSimulation();
    void setTransformAndFlip();
    void removeBySubId();
    void namesAndRetiming();
    void releaseWhileHeld_data();
    void releaseWhileHeld();
    void releaseUnusedAtOnce();
    void stampedCache();
    void cachesClearedByMemoryManager();
    void preMultiplyExample();
    void threadedStress();
    void lookupFollowsChanges_data();
    void lookupFollowsChanges();
    void lookupPerManager();
    void fetchWhileChanging();
    void handBackOnOtherThread();
    void givenBackTwice();
    void fetchWhileUnloading();
    void givenBackTwiceAtOnce();

private:
    // The directory and the files in it are deleted with the test object, after the last test.
    QTemporaryDir m_dir;
    QString m_level[4];
};

void TestGridManager::init()
{
    QVERIFY(m_dir.isValid());
    // The offsets of 0, 100, 200 and 300 are far larger than the grid's extent of 2 in x. The x of
    // point (1, 1, 1) therefore tells which level was read, and a value in between reveals a
    // blend.
    for (int t = 0; t < 4; ++t) {
        m_level[t] = WriteLevel(m_dir, QStringLiteral("level%1.x").arg(t), IVector3D(3, 2, 2), 100.0 * t);
        QVERIFY(!m_level[t].isEmpty());
    }
}

void TestGridManager::idsAndChains()
{
    CGridManager manager;
    // A probe for an unrelated file. Registering a grid is expected to drop the cached dimensions
    // of all files, not just those of the file being registered.
    CGridFileCaches::Instance()->StoreBlockDimensions(QStringLiteral("other.x"), {SBlockSize()});
    const IVector3D dims(3, 2, 2);
    // Ids start at 1 and advance by two, giving 1, 3 and 5 here; 2 is never registered. Other
    // tests use the literal ids 1 and 3 on the strength of this.
    QCOMPARE(manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, dims, kOne), qint64(1));
    QVERIFY(CGridFileCaches::Instance()->FindBlockDimensions(QStringLiteral("other.x")).isEmpty());
    // The same block again: a chain of its own.
    QCOMPARE(manager.AddStructuredGridFile(1, 2, 0, m_level[0], 0, 0.0, dims, kOne), qint64(3));
    QCOMPARE(manager.AddStructuredGridFile(1, 3, 0, m_level[1], 0, 0.0, dims, kOne), qint64(5));
    QVERIFY(manager.GetFlippedView(1) != manager.GetFlippedView(3));

    // A chain is three objects deep: the transform view wraps the flip view, which wraps the
    // concrete grid. All three answer to one id, and a new chain starts with an identity
    // transform.
    for (qint64 id : {1, 3, 5}) {
        CTransformGrid *transform = manager.GetTransformView(id);
        QVERIFY(transform);
        QCOMPARE(transform->GetId(), id);
        QCOMPARE(transform->GetInnerGrid(), static_cast<IGrid *>(manager.GetFlippedView(id)));
        QCOMPARE(manager.GetFlippedView(id)->GetInnerGrid()->GetId(), id);
        QCOMPARE(transform->GetDimensions(), dims);
        QVERIFY(transform->IsIdentity());
    }
    QVERIFY(!manager.IsRegistered(2));

    // The concrete grid carries the grid id.
    IGrid *grid = manager.GetItemGrid(1, 2, 0.0);
    QVERIFY(grid);
    QCOMPARE(grid->GetId(), qint64(3));
    QCOMPARE(grid->GetName(), m_level[0]);
    QCOMPARE(grid->GetPoint(IVector3D(3, 2, 2)), DVector3D(2, 1, 1));
    grid->Dispose();
}

void TestGridManager::lookupByTime_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("blend");
    QTest::addColumn<double>("x"); // x of point (1, 1, 1)

    // Halfway between level 1 at x = 100 and level 2 at x = 200.
    QTest::newRow("between 1 and 2") << 1.5 << true << 150.0;
    // Hitting an inner level exactly still gives a blend object and thus holds two chains, though
    // the other level contributes nothing to the value.
    QTest::newRow("on 2: a blend of weight 0") << 2.0 << true << 200.0;
    QTest::newRow("on 0") << 0.0 << false << 0.0;
    // Times outside the range are clamped: the nearest end level is returned alone, without
    // extrapolation.
    QTest::newRow("before 0") << -0.5 << false << 0.0;
    QTest::newRow("after 3") << 7.0 << false << 300.0;
}

void TestGridManager::lookupByTime()
{
    QFETCH(double, t);
    QFETCH(bool, blend);
    QFETCH(double, x);

    CGridManager manager;
    qint64 ids[4];
    // Levels are registered latest first, so the lookup cannot pass by relying on the order of
    // registration. The ids array is still indexed by level.
    for (int level = 3; level >= 0; --level)
        ids[level] = manager.AddStructuredGridFile(7, 1, 0, m_level[level], 0, double(level), IVector3D(3, 2, 2), kOne);

    IGrid *grid = manager.GetGrid(7, 1, 0, t);
    QVERIFY(grid);
    QCOMPARE(dynamic_cast<CInterpGrid *>(grid) != nullptr, blend);
    QCOMPARE(grid->GetPoint(IVector3D(1, 1, 1)).x, x);
    // All levels have the same shape, so this point stays 2 further along x than point (1, 1, 1),
    // blended or not.
    QCOMPARE(grid->GetPoint(IVector3D(3, 2, 2)), DVector3D(x + 2, 1, 1));

    // Exactly one use per chain the result holds.
    qint64 total = 0;
    for (qint64 id : ids) {
        QVERIFY(UsesOf(manager, id) <= 1);
        total += UsesOf(manager, id);
    }
    QCOMPARE(total, qint64(blend ? 2 : 1));
    // Handing back the blend object must also hand back both grids inside it; the caller never
    // sees them separately.
    grid->Dispose();
    for (qint64 id : ids) {
        QCOMPARE(UsesOf(manager, id), qint64(0));
        QCOMPARE(manager.GetOutstandingUses(id), qint64(0));
    }
}

void TestGridManager::packOrder()
{
    CGridManager manager;
    const QString b1 = WriteLevel(m_dir, "b1.x", IVector3D(2, 2, 2), 10);
    const QString b2 = WriteLevel(m_dir, "b2.x", IVector3D(3, 2, 2), 20);
    const QString b3 = WriteLevel(m_dir, "b3.x", IVector3D(4, 2, 2), 30);
    // Three blocks of different sizes share one item and one sub id. Since their dimensions differ
    // they are kept side by side rather than replacing each other.
    const qint64 g1 = manager.AddStructuredGridFile(1, 1, 0, b1, 0, 0.0, IVector3D(2, 2, 2), kOne);
    const qint64 g2 = manager.AddStructuredGridFile(1, 1, 0, b2, 0, -1.0, IVector3D(3, 2, 2), kOne);
    const qint64 g3 = manager.AddStructuredGridFile(1, 1, 0, b3, 0, 0.0, IVector3D(4, 2, 2), kOne);

    // Sub id -1 asks for every block of the item, and several blocks come back as one pack.
    IGrid *grid = manager.GetGrid(1, 1, -1, 0.0);
    auto *pack = dynamic_cast<CGridPack *>(grid);
    QVERIFY(pack);
    QVector<qint64> order;
    for (IGrid *part : pack->GetGrids())
        order.append(part->GetId());
    // The order is neither by id nor by registration. The two blocks registered at time 0.0 lead,
    // the later one first, and the block at -1.0 comes last.
    QCOMPARE(order, (QVector<qint64>{g3, g1, g2}));
    for (qint64 id : {g1, g2, g3})
        QCOMPARE(UsesOf(manager, id), qint64(1));
    // One call on the pack releases the use held on each of its three parts.
    grid->Dispose();
    for (qint64 id : {g1, g2, g3})
        QCOMPARE(UsesOf(manager, id), qint64(0));
}

void TestGridManager::sharedTransform()
{
    CGridManager manager;
    const QString a = WriteLevel(m_dir, "a.x", IVector3D(2, 2, 2), 0);
    const QString b = WriteLevel(m_dir, "b.x", IVector3D(3, 2, 2), 0);
    // Registered at -1.0, these two blocks are still found by the lookups at time 0.0 below. They
    // get the ids 1 and 3, which the later checks use.
    manager.AddStructuredGridFile(1, 1, 0, a, 0, -1.0, IVector3D(2, 2, 2), kOne);
    manager.AddStructuredGridFile(1, 1, 0, b, 0, -1.0, IVector3D(3, 2, 2), kOne);
    manager.SetItemTransform(1, 1, Translation(5.0));

    // One common transform: GetGrid leaves it to the caller, GetItemGrid applies it.
    IGrid *plain = manager.GetGrid(1, 1, -1, 0.0);
    IGrid *placed = manager.GetItemGrid(1, 1, 0.0);
    for (IGrid *grid : {plain, placed}) {
        auto *pack = dynamic_cast<CGridPack *>(grid);
        QVERIFY(pack);
        QCOMPARE(pack->GetGrids().size(), 2);
        for (IGrid *part : pack->GetGrids()) {
            const bool isView = dynamic_cast<CTransformGrid *>(part) != nullptr;
            // Parts of the placed pack are transform views, parts of the plain one are not. Both
            // files start at x = 0, so the first point reads 0 in the plain pack and 5 in the
            // placed one.
            QCOMPARE(isView, grid == placed);
            QCOMPARE(part->GetPoint(IVector3D(1, 1, 1)).x, grid == placed ? 5.0 : 0.0);
        }
    }
    QCOMPARE(manager.GetItemTransform(1, 1, 0.0).matrix, Translation(5.0).matrix);
    plain->Dispose();
    placed->Dispose();

    // Transforms equal to six significant digits count as the same.
    manager.GetTransformView(3)->SetTransform(Translation(5.0 + 1e-9));
    QVERIFY(manager.HaveSameTransform({DVector3D(1, 1, 1), DVector3D(3, 3, 1)}));

    // Different transforms: each grid comes in its own frame.
    manager.GetTransformView(3)->SetTransform(Translation(-1.0));
    QVERIFY(!manager.HaveSameTransform({DVector3D(1, 1, 1), DVector3D(3, 3, 1)}));
    // The blocks now sit at +5 and -1. No single transform describes the item, so the caller gets
    // identity, and GetGrid has to apply each block's own transform through its view.
    QVERIFY(manager.GetItemTransform(1, 1, 0.0).isIdentity);
    IGrid *mixed = manager.GetGrid(1, 1, -1, 0.0);
    auto *pack = dynamic_cast<CGridPack *>(mixed);
    QVERIFY(pack);
    for (IGrid *part : pack->GetGrids())
        QVERIFY(dynamic_cast<CTransformGrid *>(part));
    mixed->Dispose();
    QCOMPARE(UsesOf(manager, 1) + UsesOf(manager, 3), qint64(0));
}

void TestGridManager::unknownSimulation()
{
    CGridManager manager;
    // Simulation 4 holds item 2 only. Items 1 and 3 asked for below are missing on purpose, as is
    // simulation 9.
    manager.AddStructuredGridFile(4, 2, 0, m_level[0], 0, 0.0, IVector3D(3, 2, 2), kOne);
    CWarningCatcher catcher;
    // Lookups that find nothing are traces: silent at the default level.
    QVERIFY(!manager.GetGrid(9, 1, 0, 0.0));
    QVERIFY(!manager.GetGrid(4, 1, 0, 2.5));
    QVERIFY(CWarningCatcher::s_messages.isEmpty());
    // Raising the level makes the traces visible, so the checks below can tell which lookups write
    // one.
    CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 1; });
    // The log is a singleton and a failed check returns at once, so the level is reset by a guard
    // rather than by a last statement. Otherwise later tests would run with traces on.
    const auto defaultLevel = qScopeGuard([] { CDebugLog::Instance()->SetLevelFunction(nullptr); });
    // Even at the raised level neither this failed GetItemGrid nor the GetGrid with an unmatched
    // sub id writes a trace, which the empty list confirms.
    QVERIFY(!manager.GetItemGrid(9, 1, 0.0));
    QVERIFY(!manager.GetGrid(4, 2, 55, 0.0)); // a single level serves only its own sub id
    QVERIFY(CWarningCatcher::s_messages.isEmpty());
    QVERIFY(!manager.GetGrid(9, 1, 0, 0.0));
    QCOMPARE(CWarningCatcher::s_messages.size(), 1);
    QVERIFY(CWarningCatcher::s_messages[0].contains("getGrid: simulation 9 NOT FOUND in list of 1"));
    QVERIFY(!manager.GetGrid(4, 1, 0, 2.5));
    QCOMPARE(CWarningCatcher::s_messages.size(), 2);
    QVERIFY(CWarningCatcher::s_messages[1].contains(
        "getGrid: gridIdList EMPTY for simId=4 itemId=1 subId=0 time=2.5, simListSize=1"));
    QVERIFY(!manager.GetGrid(4, 3, 0, 2.5)); // other items are not logged
    QCOMPARE(CWarningCatcher::s_messages.size(), 2);
}

void TestGridManager::setTransformAndFlip()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    // Item 1 gets three time levels and item 2 a single one, so that one call can show how a
    // transform is spread over both kinds.
    const qint64 l0 = manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, dims, kOne);
    const qint64 l1 = manager.AddStructuredGridFile(1, 1, 0, m_level[1], 0, 1.0, dims, kOne);
    const qint64 l2 = manager.AddStructuredGridFile(1, 1, 0, m_level[2], 0, 2.0, dims, kOne);
    const qint64 only = manager.AddStructuredGridFile(1, 2, 0, m_level[3], 0, 3.0, dims, kOne);

    // Item -1 addresses all items of the simulation. Within an item with several levels only the
    // first level's grid takes the transform; the other two stay at identity.
    manager.SetItemTransform(1, -1, Translation(2.0));
    QVERIFY(!manager.GetTransformView(l0)->IsIdentity());
    QVERIFY(manager.GetTransformView(l1)->IsIdentity());
    QVERIFY(manager.GetTransformView(l2)->IsIdentity());
    QVERIFY(!manager.GetTransformView(only)->IsIdentity());

    // The pointer can be kept across the toggles because flipping changes the registered view in
    // place and does not replace the chain.
    CFlippedGrid *flip = manager.GetFlippedView(only);
    // Each call inverts one axis on its own. Over the next calls the mirrored set goes {0}, {0,
    // 1}, {1} and back to empty.
    manager.ToggleItemFlip(1, 2, 0);
    QVERIFY(flip->IsMirrored(0) && flip->IsAnyAxisMirrored());
    manager.ToggleItemFlip(1, 2, 1);
    manager.ToggleItemFlip(1, 2, 0);
    QVERIFY(!flip->IsMirrored(0) && flip->IsMirrored(1) && flip->IsAnyAxisMirrored());
    manager.ToggleItemFlip(1, 2, 1);
    QVERIFY(!flip->IsAnyAxisMirrored());
    manager.ToggleItemFlip(1, 2, 3); // no such axis
    QVERIFY(!flip->IsAnyAxisMirrored());

    // A flipped grid is handed out as the flip view, mirrored in i.
    manager.ToggleItemFlip(1, 2, 0);
    // Clears the shift of 2 set on all items above, so the x read below shows the effect of the
    // flip alone.
    manager.SetItemTransform(1, 2, STransform());
    IGrid *grid = manager.GetGrid(1, 2, -1, 0.0);
    QCOMPARE(grid, static_cast<IGrid *>(flip));
    // Level 3 runs from x = 300 to 302 along i, so in the mirrored grid i = 1 reads the point
    // stored at i = 3.
    QCOMPARE(grid->GetPoint(IVector3D(1, 1, 1)).x, 302.0);
    QCOMPARE(UsesOf(manager, only), qint64(1));
    grid->Dispose();
    QCOMPARE(UsesOf(manager, only), qint64(0));
}

void TestGridManager::removeBySubId()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    const qint64 a = manager.AddStructuredGridFile(1, 1, 10, m_level[0], 0, 0.0, dims, kOne);
    const qint64 b = manager.AddStructuredGridFile(1, 1, 20, m_level[1], 0, 1.0, dims, kOne);
    // Only the grid with sub id 20 goes. The item survives because the grid with sub id 10 is
    // still in it.
    manager.RemoveItemGrids(1, 1, 20);
    QVERIFY(manager.IsRegistered(a));
    QVERIFY(!manager.IsRegistered(b));
    QVERIFY(manager.GetSimulationRecord(1).hasItem(1));
    // With -1 for both item and sub id everything in the simulation is removed, but the simulation
    // itself stays known, with an empty item list.
    manager.RemoveItemGrids(1, -1, -1);
    QVERIFY(!manager.IsRegistered(a));
    QCOMPARE(manager.GetSimulationIds(), QVector<qint64>{1});
    QVERIFY(manager.GetSimulationRecord(1).itemIds().isEmpty());
}

void TestGridManager::namesAndRetiming()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    QVector<qint64> ids;
    for (int level = 0; level < 3; ++level)
        ids.append(manager.AddStructuredGridFile(1, 1, 0, m_level[level], 0, double(level), dims, kOne));
    QCOMPARE(manager.GetItemGridNames(1, 1), (QStringList{m_level[0], m_level[1], m_level[2]}));
    // An unknown item or simulation gives an empty list, not an error.
    QVERIFY(manager.GetItemGridNames(1, 9).isEmpty());
    QVERIFY(manager.GetItemGridNames(8, 1).isEmpty());

    // level1 is not listed; level2 listed twice takes its first code.
    manager.RetimeGrids(1, {m_level[2], m_level[0], m_level[2]}, {50, 60, 70});
    QVERIFY(!manager.IsRegistered(ids[1]));
    const CInnerGrid &block = manager.GetSimulationRecord(1).itemGrids()[0].innerGrids()[0];
    QCOMPARE(block.times(), (QVector<double>{50, 60}));
    // After retiming the ids are ordered by the new times, so level 2 now comes before level 0.
    QCOMPARE(block.gridIds(), (QVector<qint64>{ids[2], ids[0]}));
    QCOMPARE(manager.GetItemGridNames(1, 1), (QStringList{m_level[2], m_level[0]}));
    for (qint64 id : {ids[0], ids[2]})
        QCOMPARE(UsesOf(manager, id), qint64(0));

    IGrid *grid = manager.GetGrid(1, 1, 0, 55.0);
    QVERIFY(grid);
    QCOMPARE(grid->GetPoint(IVector3D(1, 1, 1)).x, 100.0); // half of level 2 and level 0
    grid->Dispose();
}

void TestGridManager::releaseWhileHeld_data()
{
    QTest::addColumn<int>("view"); // 0 concrete, 1 flip view, 2 transform view
    QTest::addColumn<int>("release"); // 0 remove item, 1 replace level, 2 retime away

    // Three kinds of view times three ways of releasing give nine rows.
    for (int view = 0; view < 3; ++view) {
        const char *viewName[] = {"concrete", "flip view", "transform view"};
        QTest::newRow(qPrintable(QString("%1, removed").arg(viewName[view]))) << view << 0;
        QTest::newRow(qPrintable(QString("%1, replaced").arg(viewName[view]))) << view << 1;
        QTest::newRow(qPrintable(QString("%1, retimed away").arg(viewName[view]))) << view << 2;
    }
}

void TestGridManager::releaseWhileHeld()
{
    QFETCH(int, view);
    QFETCH(int, release);

    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    const qint64 id = manager.AddStructuredGridFile(1, 1, 0, m_level[1], 0, 0.0, dims, kOne);
    // These settings decide which object of the chain the lookup hands out: mirroring in k gives
    // the flip view, a shift gives the transform view, and neither gives the concrete grid.
    if (view == 1)
        manager.ToggleItemFlip(1, 1, 2);
    if (view == 2)
        manager.SetItemTransform(1, 1, Translation(1000.0));

    IGrid *held = manager.GetItemGrid(1, 1, 0.0);
    QVERIFY(held);
    QCOMPARE(dynamic_cast<CFlippedGrid *>(held) != nullptr, view == 1);
    QCOMPARE(dynamic_cast<CTransformGrid *>(held) != nullptr, view == 2);
    // Read before the release, since the flip view cannot be looked up by id afterwards.
    const qint64 memoryId = MemoryIdOf(manager, id);
    QVERIFY(memoryId > 0);
    // The value depends on the view: (101, 0, 1) from the concrete grid, (101, 0, 0) when mirrored
    // in k, and (1101, 0, 1) when shifted by 1000. It must read the same after the release.
    const DVector3D before = held->GetPoint(IVector3D(2, 1, 2));

    // Each branch drops the grid in its own way: removing the item, registering another file with
    // the same dimensions at the same time, or retiming with a list that does not name its file.
    if (release == 0)
        manager.RemoveItemGrids(1, 1, -1);
    else if (release == 1)
        manager.AddStructuredGridFile(1, 1, 0, m_level[2], 0, 0.0, dims, kOne);
    else
        manager.RetimeGrids(1, {m_level[3]}, {0});

    // The id disappears at once, while the objects live on as a retired chain that still counts
    // the caller's one use.
    QVERIFY(!manager.IsRegistered(id));
    QCOMPARE(manager.GetRetiredChainCount(), 1);
    QCOMPARE(CMemoryManager::Instance()->GetUseCount(memoryId), qint64(1));
    // Everything the caller can reach is still alive (the sanitizer checks).
    QCOMPARE(held->GetPoint(IVector3D(2, 1, 2)), before);
    QCOMPARE(held->GetName(), m_level[1]);

    // The last hand-back destroys the retired chain and takes its memory item out of the memory
    // manager.
    held->Dispose();
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    QCOMPARE(CMemoryManager::Instance()->GetItem(memoryId, false), nullptr);
}

void TestGridManager::releaseUnusedAtOnce()
{
    CGridManager manager;
    const qint64 id = manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, IVector3D(3, 2, 2), kOne);
    IGrid *grid = manager.GetGrid(1, 1, 0, 0.0);
    QVERIFY(grid);
    // The cast selects the overload that takes a running point index instead of an (i, j, k)
    // triple.
    grid->GetPoint(qint64(0)); // loaded
    const qint64 memoryId = MemoryIdOf(manager, id);
    grid->Dispose();
    // Handing a grid back does not drop its memory item; the item stays until the grid is
    // released.
    QVERIFY(CMemoryManager::Instance()->GetItem(memoryId, false));
    // With no uses left the chain is destroyed directly, without waiting in the retired list.
    manager.ReleaseGrid(id);
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    QVERIFY(!manager.GetFlippedView(id));
    QCOMPARE(CMemoryManager::Instance()->GetItem(memoryId, false), nullptr);
    manager.ReleaseGrid(id); // twice: nothing
    manager.ReleaseGrid(12345);
}

void TestGridManager::stampedCache()
{
    CGridManager manager;
    const QString path = m_dir.filePath("stamped.cgns");
    {
        // The inner scope closes the file, so the content is on disk before the manager looks at
        // it. The same holds for the append further down.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // The parts are joined with the unit separator. The literal is split because a hex escape
    // takes in all hex digits that follow, so writing 2 right after 1f would make it part of the
    // escape.
    QCOMPARE(CGridManager::MakeStampedKey("f", 2, 3), QString("f\x1f" "2\x1f" "3"));
    qint64 a = 0, b = 0;
    int c = 0;
    QVERIFY(!manager.FindStampedEntry(path, 1, 2, a, b, c));
    manager.StoreStampedEntry(path, 1, 2, 10, 20, 30);
    QVERIFY(manager.FindStampedEntry(path, 1, 2, a, b, c));
    QCOMPARE(a, qint64(10));
    QCOMPARE(b, qint64(20));
    QCOMPARE(c, 30);
    // Both numbers are part of the key, so another second number misses even though file and first
    // number match.
    QVERIFY(!manager.FindStampedEntry(path, 1, 3, a, b, c));

    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("more");
    }
    // Appending grows the file from 3 to 7 bytes, so the entry stored for the shorter file no
    // longer counts. Storing again replaces it with the new values.
    QVERIFY(!manager.FindStampedEntry(path, 1, 2, a, b, c));
    manager.StoreStampedEntry(path, 1, 2, 11, 21, 31);
    QVERIFY(manager.FindStampedEntry(path, 1, 2, a, b, c));
    QCOMPARE(a, qint64(11));
    QVERIFY(QFile::remove(path));
    // An entry is not served once its file is gone, although nothing removed it explicitly.
    QVERIFY(!manager.FindStampedEntry(path, 1, 2, a, b, c));
}

void TestGridManager::cachesClearedByMemoryManager()
{
    CGridManager manager;
    const QString path = m_level[0];
    manager.StoreStampedEntry(path, 0, 0, 1, 2, 3);
    CGridFileCaches::Instance()->StoreFormatCode(path, 2);
    // The file is unchanged, so the misses below can only come from this call, which empties both
    // the manager's stamped entries and the shared format codes.
    CMemoryManager::Instance()->UnloadUnused();
    qint64 a, b;
    int c;
    QVERIFY(!manager.FindStampedEntry(path, 0, 0, a, b, c));
    // A format code of 0 means that none is cached.
    QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(path), 0);
}

void TestGridManager::preMultiplyExample()
{
    DMatrix4x4 scale;
    scale.m[0] = scale.m[5] = scale.m[10] = 2.0;
    STransform t(scale);
    // The argument is applied after the existing transform, so a point at x = 3 goes to 2 * 3 + 1
    // = 7. In the opposite order the shift would be doubled and the first row would end in 2.
    t.PreMultiply(Translation(1.0));
    const double rows[16] = {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (int n = 0; n < 16; ++n)
        QCOMPARE(t.matrix.m[n], rows[n]);
    QVERIFY(!t.isIdentity);
    // Combining two identities must keep the flag set.
    STransform identity;
    identity.PreMultiply(STransform());
    QVERIFY(identity.isIdentity);
}

// Preparation threads look grids up, read them and give them back while the
// GUI thread registers, replaces, flips, places, re-times and removes.
void TestGridManager::threadedStress()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    for (int level = 0; level < 4; ++level)
        manager.AddStructuredGridFile(1, 1, 0, m_level[level], 0, double(level), dims, kOne);

    std::atomic<bool> stop{false};
    std::atomic<qint64> lookups{0};
    // Worker threads only count failures. The checks run on the main thread after the join, since
    // a failing check just returns from its function and would leave the threads running.
    QAtomicInt failures;
    QVector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([&, t] {
            std::mt19937 rng{unsigned(t)};
            // The range reaches beyond both ends of levels 0 to 3, so single levels as well as
            // blends are fetched.
            std::uniform_real_distribution<double> time(-1.0, 4.0);
            while (!stop.load()) {
                IGrid *grid = (t % 2) ? manager.GetGrid(1, 1, -1, time(rng)) : manager.GetItemGrid(1, -1, time(rng));
                // A missing grid is legitimate here: the main thread empties the item for a moment
                // before registering its levels again.
                if (!grid)
                    continue;
                const DVector3D p = grid->GetPoint(IVector3D(1, 1, 1));
                // Only y and z are tested, because x depends on the level, the blend and the
                // current shift. Point (1, 1, 1) has y and z at 0, or at 1 when mirrored, and
                // blending stays between the two.
                if (!(p.y >= 0.0 && p.y <= 1.0 && p.z >= 0.0 && p.z <= 1.0))
                    failures.ref();
                grid->Dispose();
                ++lookups;
            }
        }));
        threads.last()->start();
    }

    std::mt19937 rng(99);
    // The second condition keeps the changes going until the workers have finished enough lookups,
    // so a slow start cannot make the test pass without any overlap.
    for (int round = 0; round < 300 || lookups.load() < 200; ++round) {
        const int level = int(rng() % 4);
        switch (round % 6) {
        case 0:
            manager.AddStructuredGridFile(1, 1, 0, m_level[level], 0, double(level), dims, kOne);
            break;
        case 1:
            manager.ToggleItemFlip(1, 1, int(rng() % 3));
            break;
        case 2:
            manager.SetItemTransform(1, -1, Translation(double(rng() % 3)));
            break;
        case 3:
            // Reverses the time order: level 0 moves to 3 and level 3 to 0. A later registration
            // of a level at its own time then replaces whatever sits there.
            manager.RetimeGrids(1, {m_level[0], m_level[1], m_level[2], m_level[3]}, {3, 2, 1, 0});
            break;
        case 4:
            manager.RemoveItemGrids(1, 1, -1);
            for (int l = 0; l < 4; ++l)
                manager.AddStructuredGridFile(1, 1, 0, m_level[l], 0, double(l), dims, kOne);
            break;
        default:
            manager.AddStructuredGridFile(1, 2, 0, m_level[level], 0, -1.0, IVector3D(3, 2, 2), kOne);
            // Unloading runs against the readers too, so blocks may have to be read from their
            // files again in the middle of the test.
            CMemoryManager::Instance()->UnloadUnused();
            break;
        }
    }
    // Set before joining, because the workers leave their loops only on this flag.
    stop.store(true);
    JoinAll(threads);
    QCOMPARE(failures.loadRelaxed(), 0);
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    QCOMPARE(GridWithUsesLeft(manager, 1), qint64(-1));
}

void TestGridManager::lookupFollowsChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("held"); // a grid fetched before is held across the change
    QTest::addColumn<double>("x"); // NaN: no grid

    // Before: a blend halfway between level 0 at 0 and level 1 at 7.
    QTest::newRow("replaced") << 0 << false << 150.0;
    QTest::newRow("replaced while held") << 0 << true << 150.0;
    QTest::newRow("removed") << 1 << false << std::nan("");
    QTest::newRow("removed while held") << 1 << true << std::nan("");
    // Level 1 moves from 7 to 4, so its weight at 3.5 is 3.5 / 4 = 0.875. No chain is released,
    // yet the blend must be worked out anew.
    QTest::newRow("retimed, nothing released") << 2 << false << 87.5;
    // Only level 1 remains, now at time 0, and it serves every time by itself.
    QTest::newRow("retimed away") << 3 << false << 100.0;
    // Only level 0's chain is released, yet the lookup finds nothing rather than falling back to
    // level 1.
    QTest::newRow("released by id") << 4 << false << std::nan("");
    QTest::newRow("released by id while held") << 4 << true << std::nan("");
    // The new level 2 sits exactly at the requested time and so supplies the whole value.
    QTest::newRow("level added, nothing released") << 5 << false << 200.0;
    // A change to another item must leave this one's result as it was.
    QTest::newRow("other item added") << 6 << false << 50.0;
}

// Repeated lookups are answered from a memo; every change of the records
// or of the registered chains must be seen by the next lookup.
void TestGridManager::lookupFollowsChanges()
{
    QFETCH(int, change);
    QFETCH(bool, held);
    QFETCH(double, x);

    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    const qint64 id = manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, dims, kOne);
    manager.AddStructuredGridFile(1, 1, 0, m_level[1], 0, 7.0, dims, kOne);
    QCOMPARE(FetchedX(manager, 1, 3.5), 50.0);
    // The first fetch fills the memo and this one can be served from it, so a stale entry is in
    // place when the change happens.
    QCOMPARE(FetchedX(manager, 1, 3.5), 50.0);
    // The blend holds both chains across the change, so a chain released meanwhile has to be
    // retired instead of destroyed.
    IGrid *kept = held ? manager.GetGrid(1, 1, 0, 3.5) : nullptr;

    CWarningCatcher catcher; // an emptied item is logged
    switch (change) {
    case 0:
        manager.AddStructuredGridFile(1, 1, 0, m_level[2], 0, 0.0, dims, kOne);
        break;
    case 1:
        manager.RemoveItemGrids(1, 1, -1);
        break;
    case 2:
        manager.RetimeGrids(1, {m_level[0], m_level[1]}, {0, 4});
        break;
    case 3:
        manager.RetimeGrids(1, {m_level[1]}, {0});
        break;
    case 4:
        manager.ReleaseGrid(id);
        break;
    case 5:
        manager.AddStructuredGridFile(1, 1, 0, m_level[2], 0, 3.5, dims, kOne);
        break;
    default:
        manager.AddStructuredGridFile(1, 2, 0, m_level[3], 0, 0.0, dims, kOne);
        break;
    }
    // The first pass must notice the change, and the second must get the same answer from the
    // renewed memo.
    for (int repeat = 0; repeat < 2; ++repeat) {
        const double fetched = FetchedX(manager, 1, 3.5);
        // NaN compares unequal to everything, itself included, so a missing grid needs its own
        // check.
        if (std::isnan(x))
            QVERIFY2(std::isnan(fetched), qPrintable(QString::number(fetched)));
        else
            QCOMPARE(fetched, x);
    }
    if (kept) {
        // Still the grid from before the change.
        QCOMPARE(kept->GetPoint(IVector3D(1, 1, 1)).x, 50.0);
        kept->Dispose();
    }
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    // Ids are odd and at most three chains are made here, so ids up to 11 cover them all. Those
    // never given out have no uses either.
    for (qint64 gridId = 1; gridId < 12; gridId += 2)
        QCOMPARE(manager.GetOutstandingUses(gridId), qint64(0));
}

// A manager made where an earlier one lived, with the same ids and the same
// number of changes, must not see the earlier one's lookups.
void TestGridManager::lookupPerManager()
{
    const IVector3D dims(3, 2, 2);
    // The optional builds its value in its own storage, so both managers sit at the same address.
    // A memo told apart by address, ids and change count alone would mix them up.
    std::optional<CGridManager> manager;
    manager.emplace();
    manager->AddStructuredGridFile(1, 2, 0, m_level[2], 0, 0.0, dims, kOne);
    manager->AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, dims, kOne);
    QCOMPARE(FetchedX(*manager, 1, 0.0), 0.0);
    manager.reset();

    manager.emplace();
    manager->AddStructuredGridFile(1, 1, 0, m_level[1], 0, 0.0, dims, kOne);
    manager->AddStructuredGridFile(1, 2, 0, m_level[3], 0, 0.0, dims, kOne);
    // An entry left over from the first manager would give level 0's x = 0 here.
    QCOMPARE(FetchedX(*manager, 1, 0.0), 100.0);
    QCOMPARE(FetchedX(*manager, 2, 0.0), 300.0);
}

// Searches on worker threads fetch and hand back one item's grid over and
// over while the GUI thread replaces, removes and retimes it. A fetch that no
// change overlapped must see the latest change; nothing may be left held.
void TestGridManager::fetchWhileChanging()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    manager.AddStructuredGridFile(1, 3, 0, m_level[0], 0, 0.0, dims, kOne);

    // Odd while a change is under way; the expected x is valid when even.
    std::atomic<int> version{0};
    std::atomic<int> expectedLevel{0};
    std::atomic<bool> stop{false};
    std::atomic<qint64> checked{0};
    QAtomicInt stale;
    QAtomicInt unreadable;
    QVector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([&, t] {
            while (!stop.load()) {
                // The version is read before the expected level and again after the fetch. If both
                // readings are the same even number, no change overlapped and x can be held
                // against the level.
                const int before = version.load();
                const int level = expectedLevel.load();
                IGrid *grid = (t % 2) ? manager.GetGrid(1, 3, 0, 0.0) : manager.GetItemGrid(1, 3, 0.0);
                // Without a grid x is -1. That is allowed during a change, but counts as stale
                // when no change was under way.
                const double x = grid ? grid->GetPoint(IVector3D(1, 1, 1)).x : -1.0;
                // Lookups at time 0.0 hit a level exactly, so even with a second level at 7.0
                // there is no blend and only the four file values can appear.
                if (grid && !(x == 0.0 || x == 100.0 || x == 200.0 || x == 300.0))
                    unreadable.ref();
                if (grid)
                    grid->Dispose();
                if (before % 2 == 0 && version.load() == before) {
                    if (x != 100.0 * level)
                        stale.ref();
                    ++checked;
                }
            }
        }));
        threads.last()->start();
    }

    for (int round = 1; round < 600 || checked.load() < 2000; ++round) {
        const int level = round % 4;
        // Makes the version odd before the first change, so a reader that overlaps any part of it
        // discards its result.
        version.fetch_add(1);
        switch (round % 3) {
        case 0:
            manager.AddStructuredGridFile(1, 3, 0, m_level[level], 0, 0.0, dims, kOne);
            break;
        case 1:
            manager.RemoveItemGrids(1, 3, -1);
            manager.AddStructuredGridFile(1, 3, 0, m_level[level], 0, 0.0, dims, kOne);
            break;
        default:
            // The new level first joins the old one at 7.0. Retiming then moves it to 0 and
            // releases the old one, whose file is not listed.
            manager.AddStructuredGridFile(1, 3, 0, m_level[level], 0, 7.0, dims, kOne);
            manager.RetimeGrids(1, {m_level[level]}, {0});
            break;
        }
        // Stored before the version turns even again; the other way round, a reader could pair an
        // even version with the previous level.
        expectedLevel.store(level);
        version.fetch_add(1);
        QThread::yieldCurrentThread();
    }
    stop.store(true);
    JoinAll(threads);
    QCOMPARE(stale.loadRelaxed(), 0);
    QCOMPARE(unreadable.loadRelaxed(), 0);
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    QCOMPARE(manager.GetSimulationRecord(1).itemGrids().size(), 1);
    QCOMPARE(GridWithUsesLeft(manager, 1), qint64(-1));
}

// Grids fetched on two threads are handed back on a third while the GUI
// thread replaces and removes the item.
void TestGridManager::handBackOnOtherThread()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    manager.AddStructuredGridFile(1, 3, 0, m_level[0], 0, 0.0, dims, kOne);

    QMutex queueMutex;
    QVector<IGrid *> queue;
    // Two separate flags, because the fetchers must have ended before the returning thread is told
    // to finish. Otherwise a grid queued late would never be handed back.
    std::atomic<bool> stopFetching{false};
    std::atomic<bool> stopHandingBack{false};
    std::atomic<qint64> handedBack{0};
    QAtomicInt unreadable;
    QVector<QThread *> fetchers;
    for (int t = 0; t < 2; ++t) {
        fetchers.append(QThread::create([&] {
            while (!stopFetching.load()) {
                // Between removal and registration there is no grid to fetch; the thread then
                // simply tries again.
                if (IGrid *grid = manager.GetGrid(1, 3, 0, 0.0)) {
                    QMutexLocker lock(&queueMutex);
                    queue.append(grid);
                }
            }
        }));
        fetchers.last()->start();
    }
    QThread *returner = QThread::create([&] {
        for (;;) {
            // Read before the swap: once it is set the fetchers are done, so
            // an empty queue then stays empty.
            const bool lastRound = stopHandingBack.load();
            QVector<IGrid *> taken;
            {
                QMutexLocker lock(&queueMutex);
                // Swapping empties the queue in one step, so the lock is not held while points are
                // read and grids are handed back.
                taken.swap(queue);
            }
            if (taken.isEmpty() && lastRound)
                return;
            for (IGrid *grid : qAsConst(taken)) {
                const double x = grid->GetPoint(IVector3D(1, 1, 1)).x;
                if (!(x == 0.0 || x == 100.0 || x == 200.0 || x == 300.0))
                    unreadable.ref();
                grid->Dispose();
                ++handedBack;
            }
        }
    });
    returner->start();

    for (int round = 1; round < 400 || handedBack.load() < 2000; ++round) {
        const int level = round % 4;
        // Odd rounds remove the item first and even rounds replace the grid directly, so both ways
        // of releasing meet grids waiting in the queue.
        if (round % 2)
            manager.RemoveItemGrids(1, 3, -1);
        manager.AddStructuredGridFile(1, 3, 0, m_level[level], 0, 0.0, dims, kOne);
        QThread::yieldCurrentThread();
    }
    // The order matters: stop and join the fetchers, then let the returning thread drain what is
    // left and end.
    stopFetching.store(true);
    JoinAll(fetchers);
    stopHandingBack.store(true);
    returner->wait();
    delete returner;

    QCOMPARE(unreadable.loadRelaxed(), 0);
    QCOMPARE(manager.GetRetiredChainCount(), 0);
    // Every round ends with a registration, so the item has exactly one block with one grid and
    // the indexing is valid.
    const qint64 id = manager.GetSimulationRecord(1).itemGrids()[0].innerGrids()[0].gridIds()[0];
    QCOMPARE(manager.GetOutstandingUses(id), qint64(0));
    QCOMPARE(UsesOf(manager, id), qint64(0));
}

// A second hand-back of one fetch is logged and changes no count.
void TestGridManager::givenBackTwice()
{
    CGridManager manager;
    const qint64 id = manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, IVector3D(3, 2, 2), kOne);
    IGrid *grid = manager.GetGrid(1, 1, 0, 0.0);
    QVERIFY(grid);
    grid->GetPoint(qint64(0));
    CWarningCatcher catcher;
    grid->Dispose();
    QVERIFY(CWarningCatcher::s_messages.isEmpty());
    // The chain is still registered, so the object still exists and can detect the surplus call.
    grid->Dispose();
    QCOMPARE(CWarningCatcher::s_messages.size(), 1);
    QVERIFY(CWarningCatcher::s_messages[0].contains("given back more often than handed out"));
    QCOMPARE(manager.GetOutstandingUses(id), qint64(0));
    QCOMPARE(UsesOf(manager, id), qint64(0));

    // Counting goes on as before.
    IGrid *again = manager.GetGrid(1, 1, 0, 0.0);
    // Had the surplus call pushed the count to -1, this fetch would bring it only to 0.
    QCOMPARE(manager.GetOutstandingUses(id), qint64(1));
    QCOMPARE(UsesOf(manager, id), qint64(1));
    again->Dispose();
    QCOMPARE(manager.GetOutstandingUses(id), qint64(0));
    QCOMPARE(UsesOf(manager, id), qint64(0));
    QCOMPARE(CWarningCatcher::s_messages.size(), 1);
}

// Threads fetch two blocks and read every point while the GUI thread unloads
// whatever is idle: a fetched block is never unloaded under its reader, and
// every use is given back.
void TestGridManager::fetchWhileUnloading()
{
    CGridManager manager;
    const IVector3D dims(3, 2, 2);
    manager.AddStructuredGridFile(1, 1, 0, m_level[1], 0, 0.0, dims, kOne);
    manager.AddStructuredGridFile(1, 2, 0, m_level[2], 0, 0.0, dims, kOne);

    std::atomic<bool> stop{false};
    std::atomic<qint64> reads{0};
    QAtomicInt wrong;
    QVector<QThread *> threads;
    for (int t = 0; t < 3; ++t) {
        threads.append(QThread::create([&, t] {
            for (int n = 0; !stop.load(); ++n) {
                // Each thread alternates between the two items, and the offset t makes
                // neighbouring threads start on different ones.
                const qint64 itemId = 1 + (n + t) % 2;
                IGrid *grid = manager.GetGrid(1, itemId, 0, 0.0);
                // Nothing is removed or replaced in this test, so a missing grid is an error here.
                if (!grid) {
                    wrong.ref();
                    continue;
                }
                // Reading the block four times keeps it held longer, giving the unloading more
                // chances to fall in the middle.
                for (int round = 0; round < 4; ++round)
                    for (qint64 k = 1; k <= 2; ++k)
                        for (qint64 j = 1; j <= 2; ++j)
                            for (qint64 i = 1; i <= 3; ++i) {
                                const DVector3D p = grid->GetPoint(IVector3D(i, j, k));
                                // Item 1 uses level 1 and item 2 level 2, so the item id gives the
                                // offset: point (3, 2, 2) of item 2 is (202, 1, 1).
                                if (p != DVector3D(double(i - 1) + 100.0 * itemId, double(j - 1), double(k - 1)))
                                    wrong.ref();
                            }
                grid->Dispose();
                ++reads;
            }
        }));
        threads.last()->start();
    }

    int freeing = 0;
    QElapsedTimer clock;
    clock.start();
    // All three minimums must be met: a second of running, 2000 complete reads and 100 calls that
    // really freed something.
    while (clock.elapsed() < 1000 || reads.load() < 2000 || freeing < 100) {
        // Asks for 2^40 bytes, far more than these two small blocks take up, so everything idle
        // has to go.
        if (CMemoryManager::Instance()->FreeMemory(qint64(1) << 40, true))
            ++freeing;
    }
    stop.store(true);
    JoinAll(threads);
    QCOMPARE(wrong.loadRelaxed(), 0);
    QCOMPARE(GridWithUsesLeft(manager, 1), qint64(-1));
    QCOMPARE(manager.GetRetiredChainCount(), 0);
}

namespace {
// Atomic because two threads may log at the same moment. Other messages are ignored so that they
// cannot disturb the count.
std::atomic<int> s_handBackWarnings{0};
void CountHandBackWarnings(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("given back more often than handed out")))
        ++s_handBackWarnings;
}
} // namespace

// One fetched grid given back on two threads at once, each of which handed
// back that block before: one hand-back counts, the other is logged, and the
// manager's and the memory manager's counts both end at 0 every time.
void TestGridManager::givenBackTwiceAtOnce()
{
    CGridManager manager;
    const qint64 id = manager.AddStructuredGridFile(1, 1, 0, m_level[0], 0, 0.0, IVector3D(3, 2, 2), kOne);
    constexpr int kRounds = 2000;
    // Each round the main thread publishes a grid and then raises the round number. Both workers
    // hand that grid back and add to done, and the main thread waits for them before it goes on.
    std::atomic<IGrid *> shared{nullptr};
    std::atomic<int> round{0};
    std::atomic<int> done{0};
    s_handBackWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(&CountHandBackWarnings);
    QVector<QThread *> threads;
    for (int t = 0; t < 2; ++t) {
        threads.append(QThread::create([&] {
            // A fetch and hand-back of its own, so that each thread has already used this block
            // before the contested rounds begin.
            if (IGrid *grid = manager.GetGrid(1, 1, 0, 0.0))
                grid->Dispose();
            ++done;
            for (int seen = 1; seen <= kRounds; ++seen) {
                // Busy waiting without yielding lets both threads leave the loop as close together
                // as possible, so that their calls collide.
                while (round.load() < seen)
                    ;
                shared.load()->Dispose();
                ++done;
            }
        }));
        threads.last()->start();
    }
    // Counted rather than checked in the loop, because returning early would leave the workers
    // spinning for a round that never comes.
    int unbalanced = 0;
    for (int r = 1; r <= kRounds; ++r) {
        // Each worker adds one for its first fetch and one per round, so 2 * r means that round r
        // - 1 is over; for r = 1 it means that both first fetches are done.
        while (done.load() < 2 * r)
            QThread::yieldCurrentThread();
        if (manager.GetOutstandingUses(id) != 0 || UsesOf(manager, id) != 0)
            ++unbalanced;
        // The grid is stored before the round number, because the workers read the pointer as soon
        // as the number changes.
        shared.store(manager.GetGrid(1, 1, 0, 0.0));
        round.store(r);
    }
    // The last round needs its own wait: 2 * (2000 + 1) = 4002 counts in all.
    while (done.load() < 2 * (kRounds + 1))
        QThread::yieldCurrentThread();
    JoinAll(threads);
    // Put back before the final checks, which return from the function when they fail.
    qInstallMessageHandler(previous);
    if (manager.GetOutstandingUses(id) != 0 || UsesOf(manager, id) != 0)
        ++unbalanced;
    QCOMPARE(unbalanced, 0);
    // Exactly one surplus hand-back per round: fewer would mean that both calls were counted, more
    // that both were refused.
    QCOMPARE(s_handBackWarnings.load(), kRounds);
}

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestGridManager)
#include "tst_gridmanager.moc"
