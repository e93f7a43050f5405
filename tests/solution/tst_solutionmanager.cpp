// The solution registry: registration, release, removal, re-timing, the
// file caches, lookups by time and index range, derived inputs and threads.

#include "../grid/plot3dtestfile.h"
#include "grid/gridmanager.h"
#include "solution/compositesolutions.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/unstructuredsolution.h"
#include "solutionmanagertestutil.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// An item that names itself across simulations by a key of the test's.
class CKeyedItem : public CItem
{
public:
    QByteArray GetMatchKey() const override { return key; }
    QByteArray key;
};

class CKeyedSimulation : public CTestSimulation
{
public:
    // The item takes over the simulation's id, so SetSimulationId has to run before this;
    // OpenKeyed sees to that. Tests give items in two simulations the same key to make them
    // counterparts.
    void AddKeyed(qint64 itemId, qint64 kind, const QByteArray &key)
    {
        auto *item = new CKeyedItem;
        item->SetItemId(itemId);
        item->SetKind(kind);
        item->key = key;
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, -1);
    }
};

// A variable host whose simulations are CKeyedSimulation objects. Ownership stays in m_keyed,
// while the inherited m_simulations map holds plain pointers for lookup by id.
class CSolutionHost : public CVariableHost
{
public:
    CSolutionHost() : CVariableHost(QList<qint64>()) {}
    CKeyedSimulation *OpenKeyed(qint64 simulationId)
    {
        // The objects sit behind unique_ptr, so the pointers in the map and those returned stay
        // valid when the vector grows.
        m_keyed.push_back(std::make_unique<CKeyedSimulation>());
        m_keyed.back()->SetSimulationId(simulationId);
        m_simulations.insert(simulationId, m_keyed.back().get());
        return m_keyed.back().get();
    }

private:
    std::vector<std::unique_ptr<CKeyedSimulation>> m_keyed;
};

// A file variable whose shape and validity the test sets.
class CTunableVariable : public IVariable
{
public:
    // The name is set before Register, so the variable enters the registry already named. The
    // using-declarations below open two setters to the tests.
    CTunableVariable(qint64 simulationId, const QString &name) : IVariable(simulationId, false)
    {
        SetName(name);
        Register();
    }
    using IVariable::SetShape;
    using IVariable::SetValid;
};

const IVector3D kDims(2, 2, 2);

} // namespace

class TestSolutionManager : public QObject
{
    Q_OBJECT

private:
    // The manager is declared after the host, and cleanup() resets it first, so it does not
    // outlive the simulations and variables it works with.
    std::unique_ptr<CSolutionHost> m_host;
    std::unique_ptr<CSolutionManager> m_manager;
    CTunableVariable *m_pressure = nullptr;
    IVariable *m_density = nullptr;

    CSolutionManager &Manager() { return *m_manager; }
    // Registers one file level with most arguments fixed. The file name doubles as the data: the
    // reader factory set in init() turns the name "3" into the value 3.0, so a test can tell from
    // a value which file was used. The name need not exist on disk.
    void Add(qint64 item, qint64 variable, const QString &file, double time, const IVector3D &dims = kDims,
             const IVector3D &min = kOne, qint64 simulation = 1)
    {
        Manager().AddSolutionFile(simulation, item, variable, file, 0, 0, time, dims, min, false);
    }
    // The default -2 stands for the pressure variable. It cannot be -1, because tests pass -1 as
    // an unknown variable. A result that is not null carries a use, which the caller hands back
    // with Dispose.
    ISolution *Get(double time, qint64 variable = -2, qint64 item = 1, const IVector3D &a = kOne,
                   const IVector3D &b = kFar)
    {
        return Manager().GetSolution(variable == -2 ? m_pressure->GetId() : variable, 1, item, time, a, b);
    }
    // Reads the times of one inner block from the registry record. An item that is not registered,
    // a variable without blocks and a block index past the end all give an empty list, so a test
    // comparing times fails cleanly instead of indexing out of range.
    QVector<double> Times(qint64 item, qint64 variable, int block = 0)
    {
        const CSimulationSolution record = Manager().GetSimulationRecord(1);
        const int i = record.itemIds().indexOf(item);
        if (i < 0)
            return {};
        const CItemGrid *blocks = record.itemSolutions()[i].blocksOf(variable);
        return blocks && block < blocks->innerGrids().size() ? blocks->innerGrids()[block].times() : QVector<double>();
    }

private slots:
    // A new manager for each test makes solution ids start at 1 again, which lets the tests use
    // literal ids. The host and its two simulations come first, then the manager, then the
    // variables.
    void init()
    {
        m_host = std::make_unique<CSolutionHost>();
        m_host->OpenKeyed(1);
        m_host->OpenKeyed(2);
        m_manager = std::make_unique<CSolutionManager>();
        m_manager->SetReaderFactory(FunctionReaderFactory(NumberOfName));
        m_pressure = new CTunableVariable(1, QStringLiteral("p"));
        m_density = AddFileVariable(1, QStringLiteral("rho"));
    }

    // Tears down in the order manager, variables, host. The file caches are shared by the whole
    // process and outlive the manager, so they are emptied by hand.
    void cleanup()
    {
        m_manager.reset();
        RemoveAllVariables();
        m_host.reset();
        CSolutionFileCaches::Instance()->ClearCaches();
    }

    // Ids run on across items: the third file belongs to item 2 and still gets id 3.
    void registrationGivesIdsFromOne()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "1", 0.0);
        Add(1, p, "2", 1.0);
        Add(2, p, "3", 0.0);
        for (qint64 id : {1, 2, 3})
            QVERIFY(Manager().IsRegistered(id));
        QVERIFY(!Manager().IsRegistered(4));
        QCOMPARE(Manager().PeekSolution(3)->GetName(), QStringLiteral("3"));
    }

    // Pressure, item and block shape stay the same, so a second file at time 0.0 takes the place
    // of the first. An unused solution is gone at once, so neither registration nor Peek finds id
    // 1. The newcomer gets id 2; the old id is not reused.
    void levelAtAHeldTimeReplacesTheOld()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "1", 0.0);
        Add(1, p, "2", 0.0);
        QVERIFY(!Manager().IsRegistered(1));
        QVERIFY(!Manager().PeekSolution(1));
        QCOMPARE(Times(1, p), QVector<double>{0.0});

        // A used level lives on until its last hand-back.
        ISolution *held = Manager().AcquireSolution(2);
        QVERIFY(held);
        Add(1, p, "3", 0.0);
        QVERIFY(!Manager().IsRegistered(2));
        QVERIFY(Manager().PeekSolution(2));
        // Solution 2 is out of the registry but still in use, so it counts as retired and Peek can
        // find it. Its Dispose below is what finally removes it, leaving the file "3" as the one
        // solution.
        QCOMPARE(Manager().GetRetiredCount(), 1);
        held->Dispose();
        QVERIFY(!Manager().PeekSolution(2));
        QCOMPARE(Manager().GetSolutionCount(), 1);
    }

    // An inner block is told by its dimensions and minimum corner together. Files "1" and "3"
    // share dimensions but start at different corners, and "1" and "2" share the corner but not
    // the dimensions, so these make blocks 1, 2 and 3. File "4" repeats the shape of "2" at time
    // 1.0 and joins block 2 as a second level.
    void innerBlocksAreNumberedPerVariable()
    {
        const qint64 p = m_pressure->GetId();
        const qint64 r = m_density->GetId();
        Add(1, p, "1", 0.0, IVector3D(2, 2, 2), kOne);
        Add(1, p, "2", 0.0, IVector3D(2, 2, 3), kOne);
        Add(1, p, "3", 0.0, IVector3D(2, 2, 2), IVector3D(1, 1, 3));
        Add(1, p, "4", 1.0, IVector3D(2, 2, 3), kOne);
        Add(1, r, "5", 0.0, IVector3D(2, 2, 3), kOne);
        const CSimulationSolution record = Manager().GetSimulationRecord(1);
        const CItemSolution &item = record.itemSolutions().first();
        QCOMPARE(item.blocksOf(p)->innerIds(), (QVector<qint64>{1, 2, 3}));
        QCOMPARE(item.blocksOf(p)->innerGrids()[1].times(), (QVector<double>{0.0, 1.0}));
        // Density has the shape of pressure block 2, yet its numbering starts at 1 because each
        // variable counts its own blocks.
        QCOMPARE(item.blocksOf(r)->innerIds(), QVector<qint64>{1});
        QCOMPARE(record.variableIds(), (QVector<qint64>{p, r}));
    }

    // Levels are kept sorted by time whatever the order of registration. The untimed mark -1.0
    // sorts ahead of 0.0 as a plain number.
    void untimedLevelSortsFirst()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "1", 5.0);
        Add(1, p, "2", 0.0);
        Add(1, p, "3", -1.0);
        QCOMPARE(Times(1, p), (QVector<double>{-1.0, 0.0, 5.0}));
    }

    void registrationEmptiesTheDimensionCachesOnly()
    {
        CSolutionFileCaches *caches = CSolutionFileCaches::Instance();
        SSolutionFileHeader header;
        header.dims = {IVector3D(2, 2, 2)};
        for (const QString &file : {QStringLiteral("a.q"), QStringLiteral("b.q")}) {
            caches->StoreFormatCode(file, 49);
            caches->StoreHeader(file, header);
            caches->StoreVariableCount(file, 5);
        }
        // Registering a.q also drops the header and variable count held for b.q: these caches are
        // emptied as a whole, not for the one file. The format code stays. A lookup that finds
        // nothing gives 0 for the count and for the code.
        Add(1, m_pressure->GetId(), "a.q", 0.0);
        SSolutionFileHeader found;
        QVERIFY(!caches->FindHeader(QStringLiteral("b.q"), &found));
        QCOMPARE(caches->FindVariableCount(QStringLiteral("b.q")), qint64(0));
        QCOMPARE(caches->FindFormatCode(QStringLiteral("b.q")), 49);
        // The memory manager's emptying takes the format codes too.
        CMemoryManager::Instance()->ClearDataCaches();
        QCOMPARE(caches->FindFormatCode(QStringLiteral("b.q")), 0);
    }

    // Solutions are registered for scalar file variables. A vector, a derived variable and the
    // unknown ids -1 and 999 are passed over without an error.
    void vectorDerivedAndUnknownVariablesAreIgnored()
    {
        auto *vector = new CTunableVariable(1, QStringLiteral("v"));
        vector->SetShape(1);
        CTestVariable *derived = AddDerived(1, QStringLiteral("d"), {m_pressure});
        for (qint64 id : {vector->GetId(), derived->GetId(), qint64(-1), qint64(999)})
            Add(1, id, "1", 0.0);
        QCOMPARE(Manager().GetSolutionCount(), 0);
        // Not even an empty simulation record may remain. Once a solution has been accepted, the
        // record does stay, as storageHandBackReleasesTheMasksUse checks.
        QVERIFY(Manager().GetSimulationIds().isEmpty());
    }

    void hasSolutionAnswersPerKind()
    {
        IVariable *x = AddFileVariable(1, QStringLiteral("x"));
        x->SetGridCoordinate(true);
        // A grid coordinate counts as available for item 77, which has nothing registered, because
        // its values come from the grid and not from a solution file. Other file variables need a
        // solution of their own at that item, as the pressure and density checks show.
        QVERIFY(Manager().HasSolution(x->GetId(), 77));
        QVERIFY(!Manager().HasSolution(m_pressure->GetId(), 1));
        Add(1, m_pressure->GetId(), "1", 0.0);
        QVERIFY(Manager().HasSolution(m_pressure->GetId(), 1));
        QVERIFY(!Manager().HasSolution(m_density->GetId(), 1));
        QVERIFY(!Manager().HasSolution(-1, 1));
    }

    void staleFileVariablesGoWithTheirSolutions()
    {
        Add(1, m_pressure->GetId(), "1", 0.0);
        Add(1, m_density->GetId(), "2", 0.0);
        const qint64 density = m_density->GetId();
        // Density loses its one solution here, and that is what makes it stale. The order matters:
        // before this removal both variables still have solutions and both would be kept.
        Manager().RemoveItemSolutions(1, 1, density);
        Variables()->RemoveStaleFileVariables(1);
        QVERIFY(Variables()->GetVariable(m_pressure->GetId()));
        QVERIFY(!Variables()->GetVariable(density));
        // The variable is gone, so the pointer is cleared to keep later code from using it.
        m_density = nullptr;
    }

    // The list pairs names with new times. "b" appears twice, with 10 and 30, and the first entry
    // counts. So c moves to 5, b to 10 and a to 20, and the levels are sorted anew by these times.
    void retimingGivesAFileListedTwiceItsFirstCode()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "a", 0.0);
        Add(1, p, "b", 1.0);
        Add(1, p, "c", 2.0);
        Add(1, p, "d", 3.0, IVector3D(3, 3, 3));
        QVector<qint64> told;
        Manager().SetRetimeHook([&told](qint64 simulationId) { told.append(simulationId); });
        Manager().RetimeSolutions(1, {"b", "a", "b", "c"}, {10, 20, 30, 5});
        QCOMPARE(Times(1, p), (QVector<double>{5.0, 10.0, 20.0}));
        // The block whose only file is not listed goes with it.
        QCOMPARE(Manager().GetSimulationRecord(1).itemSolutions().first().blocksOf(p)->innerIds(), QVector<qint64>{1});
        // File "d" had the only level of the 3 x 3 x 3 block, so its solution, id 4, leaves the
        // registry together with block 2.
        QVERIFY(!Manager().IsRegistered(4));
        // The hook runs once for the whole call, not once for each moved level.
        QCOMPARE(told, QVector<qint64>{1});
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
        QCOMPARE(Manager().GetItemSolutionNames(1, 1), (QStringList{"c", "b", "a"}));
    }

    void storageHandBackReleasesTheMasksUse()
    {
        Add(1, m_pressure->GetId(), "3", 0.0);
        // Peek returns the registered object without taking a use. Acquire returns a different
        // object that holds the data; the two are tied by a shared memory item id, and the use is
        // counted there.
        ISolution *mask = Manager().PeekSolution(1);
        ISolution *storage = Manager().AcquireSolution(1);
        QVERIFY(storage && storage != mask);
        QCOMPARE(mask->GetMemoryItemId(), storage->GetMemoryItemId());
        QCOMPARE(CMemoryManager::Instance()->GetUseCount(storage->GetMemoryItemId()), qint64(1));
        QCOMPARE(storage->GetValue(0), 3.0);
        // With -1 for item and variable the whole simulation is removed. The solution is still in
        // use, so it is retired and can still be found.
        Manager().RemoveItemSolutions(1, -1, -1);
        QVERIFY(Manager().PeekSolution(1));
        // The use is handed back through the storage object and not the registered one. It must
        // still reach the registered solution, or that would stay retired forever.
        storage->Dispose();
        QCOMPARE(Manager().GetSolutionCount(), 0);
        QCOMPARE(Manager().GetSimulationIds(), QVector<qint64>{1});
    }

    // Levels 0 to 3 carry the values 10 to 13. Time 1.5 lies halfway between 11 and 12 and gives
    // 11.5. Time 2.0 hits an inner level and still gives a blend, with weight 0.0 and value 12. At
    // or before the first level and past the last one, the end level is returned unblended.
    void lookupByTime_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("blend");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("value");
        QTest::newRow("between") << 1.5 << true << 0.5 << 11.5;
        QTest::newRow("on a level") << 2.0 << true << 0.0 << 12.0;
        QTest::newRow("first") << 0.0 << false << 1.0 << 10.0;
        QTest::newRow("before") << -0.5 << false << 1.0 << 10.0;
        QTest::newRow("after") << 7.0 << false << 1.0 << 13.0;
    }

    void lookupByTime()
    {
        QFETCH(double, time);
        QFETCH(bool, blend);
        QFETCH(double, weight);
        QFETCH(double, value);
        for (int level = 0; level < 4; ++level)
            Add(1, m_pressure->GetId(), QString::number(10 + level), double(level));
        ISolution *solution = Get(time);
        QVERIFY(solution);
        auto *interp = dynamic_cast<CInterpSolution *>(solution);
        QCOMPARE(interp != nullptr, blend);
        // The weight is compared for blends alone; the 1.0 in the other rows is not checked.
        if (interp)
            QCOMPARE(interp->GetWeight(), weight);
        QCOMPARE(solution->GetValue(0), value);
        solution->Dispose();
        // Disposing of the blend must also give back the uses of the levels it was made from.
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
    }

    // The untimed level is returned for exactly -1.0. Another negative time such as -7.0 goes to
    // the timed level, and that one, being the only timed level, serves all times before and after
    // 5.0.
    void untimedAndTimedLevel()
    {
        Add(1, m_pressure->GetId(), "1", -1.0);
        Add(1, m_pressure->GetId(), "5", 5.0);
        for (double t : {-7.0, 0.0, 5.0, 9.0}) {
            ISolution *s = Get(t);
            QCOMPARE(s->GetValue(0), 5.0);
            s->Dispose();
        }
        ISolution *untimed = Get(-1.0);
        QCOMPARE(untimed->GetValue(0), 1.0);
        untimed->Dispose();
    }

    // With one level there is nothing to blend, so the time does not matter; even the untimed
    // request -1.0 gets the level at 2.0.
    void singleLevelServesEveryTime()
    {
        Add(1, m_pressure->GetId(), "4", 2.0);
        for (double t : {-1.0, 0.0, 2.0, 100.0}) {
            ISolution *s = Get(t);
            QVERIFY(!dynamic_cast<CInterpSolution *>(s));
            QCOMPARE(s->GetValue(0), 4.0);
            s->Dispose();
        }
    }

    // Three blocks of two layers lie one behind the other at k = 1, 3 and 5. The timed blocks come
    // first in reverse order, "3" then "1", and the untimed "2" follows.
    void packPutsTimedBlocksFirstLastFirst()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "1", 0.0, kDims, IVector3D(1, 1, 1));
        Add(1, p, "2", -1.0, kDims, IVector3D(1, 1, 3));
        Add(1, p, "3", 0.0, kDims, IVector3D(1, 1, 5));
        ISolution *s = Get(0.0);
        auto *pack = dynamic_cast<CSolutionPack *>(s);
        QVERIFY(pack);
        QStringList names;
        for (ISolution *source : pack->GetSourceSolutions())
            names.append(source->GetName());
        QCOMPARE(names, (QStringList{"3", "1", "2"}));
        QCOMPARE(pack->GetDimensions(), IVector3D(2, 2, 6));
        // Indices count from 1 across the whole pack. k = 4 falls in the block that starts at k =
        // 3, which is file "2", although that one stands last in the source list.
        QCOMPARE(pack->GetValueAt(1, 1, 4), 2.0);
        // The pack holds one use for each of its three sources, and disposing of it returns all of
        // them.
        QCOMPARE(Manager().GetOutstandingUses(), qint64(3));
        s->Dispose();
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
    }

    void cornersPickTheBlockThatCoversThem()
    {
        const qint64 p = m_pressure->GetId();
        Add(1, p, "1", 0.0, IVector3D(5, 5, 8), IVector3D(1, 1, 1));
        Add(1, p, "2", 0.0, IVector3D(5, 5, 8), IVector3D(1, 1, 9));
        // Block "2" spans k = 9 to 16 and contains k = 10 to 12 by itself, so it is returned
        // directly and not wrapped in a pack. The full range below needs both blocks.
        ISolution *one = Get(0.0, -2, 1, IVector3D(2, 2, 10), IVector3D(3, 3, 12));
        QVERIFY(!dynamic_cast<CSolutionPack *>(one));
        QCOMPARE(one->GetName(), QStringLiteral("2"));
        one->Dispose();
        ISolution *all = Get(0.0, -2, 1, kOne, kFar);
        QVERIFY(dynamic_cast<CSolutionPack *>(all));
        all->Dispose();
        // Both cover the corners at equal cost: the later entry wins.
        const SolutionEntryList entries{DVector3D(1, 1, 1), DVector3D(2, 2, 1)};
        // This block spans k = 1 to 16 and must be registered before the selection below, which
        // weighs it against the first one for corners that both contain.
        Add(1, p, "3", 0.0, IVector3D(5, 5, 16), IVector3D(1, 1, 1));
        const SolutionEntryList covering{DVector3D(1, 1, 1), DVector3D(3, 3, 1)};
        QCOMPARE(Manager().SelectEntryByIndexRange(covering, IVector3D(2, 2, 2), IVector3D(3, 3, 3)),
                 SolutionEntryList{DVector3D(3, 3, 1)});
        // The first block ends at k = 8 and the second starts at k = 9, so neither covers k = 1 to
        // 16 alone. The list comes back unchanged, leaving the caller to combine them.
        QCOMPARE(Manager().SelectEntryByIndexRange(entries, IVector3D(1, 1, 1), IVector3D(1, 1, 16)), entries);
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
    }

    void gridCoordinateReadsTheItemsGridWithoutAnyFile()
    {
        QTemporaryDir dir;
        SP3dVariant v;
        v.marker = 4;
        SP3dBlock b;
        b.i = 3;
        b.j = 4;
        b.k = 5;
        for (auto &axis : b.xyz)
            axis.resize(size_t(b.Points()));
        size_t n = 0;
        // Each node's coordinates equal its own indices, with i running fastest, so the expected
        // value at a point can be read off its index: x at (3, 4, 5) is 3.0. The block has 3 x 4 x
        // 5 = 60 points.
        for (qint64 k = 1; k <= b.k; ++k)
            for (qint64 j = 1; j <= b.j; ++j)
                for (qint64 i = 1; i <= b.i; ++i, ++n) {
                    b.xyz[0][n] = double(i);
                    b.xyz[1][n] = double(j);
                    b.xyz[2][n] = double(k);
                }
        const QString path = dir.filePath(QStringLiteral("g.x"));
        QVERIFY(WriteBytes(path, BuildPlot3D(v, {b})));
        auto *x = new CTunableVariable(1, QStringLiteral("x"));
        x->SetGridCoordinate(true);
        // Without a grid for the item, the coordinate lookup gives null. The same call succeeds
        // once the grid is registered, though no solution file ever is.
        QVERIFY(!Manager().GetSolution(x->GetId(), 1, 1, 0.0, kOne, kFar));
        CGridManager *grids = CGridManager::Instance();
        QVERIFY(grids->AddStructuredGridFile(1, 1, 0, path, 0, 0.0, IVector3D(3, 4, 5), kOne) > 0);
        ISolution *s = Manager().GetSolution(x->GetId(), 1, 1, 0.0, kOne, kFar);
        auto *grid = dynamic_cast<CSolutionGrid *>(s);
        QVERIFY(grid);
        QCOMPARE(grid->GetValueAt(3, 4, 5), 3.0);
        // The result carries the whole position and not just x, so one solution serves scalar and
        // vector reads.
        QCOMPARE(grid->GetVectorAt(IVector3D(2, 3, 4)), DVector3D(2, 3, 4));
        s->Dispose();
        // The grid manager is a singleton that cleanup() does not touch, so the grid has to be
        // removed here or later tests would find it. The solution using it is handed back first.
        grids->RemoveItemGrids(1, -1, -1);
        QCOMPARE(Manager().GetSolutionCount(), 0);
    }

    // One part of the key is wrong at a time: the variable, the item, then the simulation, first
    // one that is open but empty and then one that was never opened. The invalid variable comes
    // last because it stays invalid for the rest of the test.
    void unknownCasesGiveNull()
    {
        Add(1, m_pressure->GetId(), "1", 0.0);
        QVERIFY(!Get(0.0, -1));
        QVERIFY(!Get(0.0, 999));
        QVERIFY(!Get(0.0, -2, 5));
        QVERIFY(!Manager().GetSolution(m_pressure->GetId(), 2, 1, 0.0, kOne, kFar));
        QVERIFY(!Manager().GetSolution(m_pressure->GetId(), 9, 1, 0.0, kOne, kFar));
        m_pressure->SetValid(false);
        QVERIFY(!Get(0.0));
    }

    // Plays the case where another thread takes a solution away between choosing it and acquiring
    // it. Acquire must answer null, and a second release of the same id or handing back a null
    // pointer must do no harm.
    void registeredSolutionGoneMidLookupGivesNull()
    {
        Add(1, m_pressure->GetId(), "1", 0.0);
        Manager().ReleaseSolution(1);
        QVERIFY(!Manager().AcquireSolution(1));
        Manager().ReleaseSolution(1);
        Manager().DisposeSolution(nullptr);
    }

    void derivedInputsAreResolvedAndPassedOn()
    {
        const qint64 p = m_pressure->GetId();
        for (int level = 0; level < 2; ++level)
            Add(1, p, QString::number(10 * level), double(level));
        IVariable *remote = AddFileVariable(2, QStringLiteral("q"));
        Add(4, remote->GetId(), "7", 0.0, kDims, kOne, 2);
        auto *own = static_cast<CKeyedSimulation *>(m_host->GetSimulation(1));
        auto *other = static_cast<CKeyedSimulation *>(m_host->GetSimulation(2));
        own->AddKeyed(1, 3, "wing");
        other->AddKeyed(3, 3, "tail");
        other->AddKeyed(4, 3, "wing");
        // An input pairs a variable id with a time; a negative time means the time of the request.
        // Pressure is 0 at time 0 and 10 at time 1, so the fixed 0.5 gives 5.0 and the request's
        // 0.75 gives 7.5. The third input belongs to simulation 2, where the key "wing" leads from
        // item 1 to item 4, whose file gives 7.0.
        auto *derived = new CTestVariable(1, QStringLiteral("d"),
                                          {SVariableInput(double(p), 0.5), SVariableInput(double(p), -1.0),
                                           SVariableInput(double(remote->GetId()), -1.0)},
                                          true);

        QVector<SSolutionInputKey> keys;
        QVector<double> values;
        bool structured = false;
        // The inputs pass to the factory, which must dispose of them itself. Returning null from
        // here makes the whole lookup null, yet the captured keys and values can still be checked.
        Manager().SetDerivedSolutionFactory([&](SDerivedSolutionRequest &request) -> ISolution * {
            keys = request.inputKeys;
            structured = request.structured;
            values.clear();
            for (ISolution *input : request.inputs) {
                values.append(input->GetValue(0));
                input->Dispose();
            }
            return nullptr;
        });
        QVERIFY(!Get(0.75, derived->GetId()));
        QCOMPARE(values, (QVector<double>{5.0, 7.5, 7.0}));
        QCOMPARE(keys.size(), 3);
        QCOMPARE(keys[0].time, 0.5);
        // The keys carry the resolved time 0.75, not the -1.0 the input was declared with.
        QCOMPARE(keys[1].time, 0.75);
        QCOMPARE(keys[2].simulationId, qint64(2));
        QCOMPARE(keys[2].itemId, qint64(4));
        QVERIFY(structured);
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));

        // An empty key matches nothing: the inputs obtained go back.
        Add(2, p, "3", 0.0);
        own->AddKeyed(2, 3, QByteArray());
        other->AddKeyed(5, 3, QByteArray());
        values.clear();
        QVERIFY(!Get(0.75, derived->GetId(), 2));
        QVERIFY(values.isEmpty());
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));

        // Without a factory the inputs go back too.
        Manager().SetDerivedSolutionFactory(nullptr);
        QVERIFY(!Get(0.75, derived->GetId()));
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
    }

    // Two blocks at each of four times make the lookups build packs and blends while the main
    // thread replaces, removes and re-times the same levels. What counts is that no use is lost,
    // not which values the threads see.
    void threadsLookUpWhileTheRegistryChanges()
    {
        const qint64 p = m_pressure->GetId();
        for (int level = 0; level < 4; ++level) {
            Add(1, p, QString::number(level), double(level));
            Add(1, p, QString::number(level), double(level), kDims, IVector3D(1, 1, 3));
        }
        std::atomic<bool> stop{false};
        std::atomic<int> lookups{0};
        QVector<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&, t] {
                int n = 0;
                while (!stop.load()) {
                    // Steps through 0.0 to 3.75 in quarters, on levels and between them. Adding t
                    // shifts the threads against each other, so they do not all ask for the same
                    // times in step.
                    const double time = 0.25 * double((n++ + t) % 16);
                    // Null is a normal answer here, since the item's solutions may just have been
                    // removed.
                    if (ISolution *s = Manager().GetSolution(p, 1, 1, time, kOne, kFar)) {
                        s->GetValue(0);
                        s->Dispose();
                    }
                    ++lookups;
                }
            }));
            threads.last()->start();
        }
        for (int round = 0; round < 40; ++round) {
            // Times run from 0 to 4 and names from "0" to "3", so most rounds replace a held
            // level, while 4.0 can add one past the first four.
            Add(1, p, QString::number(round % 4), double(round % 5));
            if (round % 7 == 0)
                Manager().RemoveItemSolutions(1, 1, -1);
            // Reverses the order of time: file "0" moves to 3 and file "3" to 0. In round 0 this
            // follows the removal, so it also meets an item without levels.
            if (round % 5 == 0)
                Manager().RetimeSolutions(1, {"0", "1", "2", "3"}, {3, 2, 1, 0});
            QThread::msleep(1);
        }
        // Waits for 200 lookups in total, so that a slow start of the threads cannot let the test
        // end with hardly any overlap.
        while (lookups.load() < 200)
            QThread::msleep(1);
        stop = true;
        // The threads use locals of this function by reference, so they must have finished before
        // it returns. For the same reason no check macro stands between their start and this loop:
        // a failing one would return early with the threads still running.
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        // With the threads finished, all uses must be back and all replaced solutions gone. A
        // count left over means that a lookup and a change to the registry lost track of a use.
        QCOMPARE(Manager().GetOutstandingUses(), qint64(0));
        QCOMPARE(Manager().GetRetiredCount(), 0);
        Manager().RemoveItemSolutions(1, -1, -1);
        QCOMPARE(Manager().GetSolutionCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSolutionManager)
#include "tst_solutionmanager.moc"
