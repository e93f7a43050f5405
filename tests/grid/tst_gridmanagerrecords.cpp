// The grid registry's records: time levels, blends, pack order, inner
// blocks, removal and re-timing, without any grid objects.
#include "grid/gridrecords.h"

#include <QMap>
#include <QtTest>

Q_DECLARE_METATYPE(QVector<double>)

namespace {

// A block whose level i has grid id 10 + i and sub id 100 + i.
CInnerGrid GridManagerRecordsMakeBlock(const QVector<double> &times)
{
    // Times are expected distinct and ascending: a repeated time replaces the earlier level, and
    // unsorted times get sorted, so either would break the link between level i and ids 10 + i and
    // 100 + i.
    CInnerGrid block;
    // The null last argument means that no ids of replaced grids are collected.
    for (int i = 0; i < times.size(); ++i)
        block.addGrid(100 + i, 10 + i, times[i], nullptr);
    return block;
}

} // namespace

// Checks the records through plain grid ids, so no grid has to exist. A slot ending in _data fills
// the table for the slot of the same name, which Qt Test then runs once per row with fresh
// records. The tests climb from one block of time levels (CInnerGrid) through an item's blocks
// (CItemGrid) to the set of items (CSimulationGrid).
class TestGridManagerRecords : public QObject
{
    Q_OBJECT

private slots:
    void interpolatedEntry_data();
    void interpolatedEntry();
    void exactEntry_data();
    void exactEntry();
    void sortedInsertion_data();
    void sortedInsertion();
    void packOrder();
    void innerBlocks();
    void removeBySubId();
    void removeEverything();
    void gridNames();
    void retime_data();
    void retime();
    void retimeEmptiedBlockStartsNewInnerId();
};

// An entry holds two grid ids in x and y and the weight of x in z. Between two levels the weight
// is (upper - t) / (upper - lower); outside the timed range the nearest end level fills both ids
// with weight 1. The level column is the time actually used, after that clamping.
void TestGridManagerRecords::interpolatedEntry_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<double>("t");
    QTest::addColumn<qint64>("sub");
    QTest::addColumn<DVector3D>("entry");
    QTest::addColumn<double>("level");

    const QVector<double> four{0.0, 1.0, 2.0, 3.0};
    // Levels 1 and 2 have ids 11 and 12, and (2 - 1.5) / (2 - 1) gives 0.5.
    QTest::newRow("between 1 and 2") << four << 1.5 << qint64(-1) << DVector3D(11, 12, 0.5) << 1.5;
    // The pair is the interval that ends at t, so id 12 sits in y and x has weight (2 - 2) / 1 =
    // 0. Code that looks only at x would pick the wrong grid here.
    QTest::newRow("on level 2 is a blend of weight 0") << four << 2.0 << qint64(-1) << DVector3D(11, 12, 0.0) << 2.0;
    QTest::newRow("quarter past 0") << four << 0.25 << qint64(-1) << DVector3D(10, 11, 0.75) << 0.25;
    // The first level has no interval ending at it, so it comes back as a plain entry instead of a
    // blend of weight 0.
    QTest::newRow("on level 0") << four << 0.0 << qint64(-1) << DVector3D(10, 10, 1) << 0.0;
    QTest::newRow("before the first") << four << -0.5 << qint64(-1) << DVector3D(10, 10, 1) << 0.0;
    // Level 3 is the last, so time 7 is cut back to 3 and nothing is extrapolated.
    QTest::newRow("after the last") << four << 7.0 << qint64(-1) << DVector3D(13, 13, 1) << 3.0;
    QTest::newRow("on the last") << four << 3.0 << qint64(-1) << DVector3D(13, 13, 1) << 3.0;
    // With several levels a sub id that matches none of them changes nothing; compare the
    // single-level rows below, where it does matter.
    QTest::newRow("sub id plays no part") << four << 1.5 << qint64(555) << DVector3D(11, 12, 0.5) << 1.5;
    QTest::newRow("no time picks the first level") << four << -1.0 << qint64(-1) << DVector3D(10, 10, 1) << 0.0;

    // A level at time -1 is untimed and takes no part in blending. At t = 0 the result is the
    // level at 5 alone, not a mix of -1 and 5; only a request for -1 itself reaches the untimed
    // level.
    const QVector<double> untimedThenFive{-1.0, 5.0};
    QTest::newRow("untimed + 5: t=0") << untimedThenFive << 0.0 << qint64(-1) << DVector3D(11, 11, 1) << 5.0;
    QTest::newRow("untimed + 5: t=9") << untimedThenFive << 9.0 << qint64(-1) << DVector3D(11, 11, 1) << 5.0;
    QTest::newRow("untimed + 5: t=-1") << untimedThenFive << -1.0 << qint64(-1) << DVector3D(10, 10, 1) << -1.0;

    const QVector<double> single{4.0};
    // A lone level answers for any time, and its own time 4 is reported, not the requested 99.
    QTest::newRow("single level, any time") << single << 99.0 << qint64(-1) << DVector3D(10, 10, 1) << 4.0;
    QTest::newRow("single level, own sub id") << single << 0.0 << qint64(100) << DVector3D(10, 10, 1) << 4.0;
    // With one level the sub id is compared, and a mismatch gives the -1 entry. The level time is
    // still reported as 4.
    QTest::newRow("single level, other sub id") << single << 0.0 << qint64(7) << DVector3D(-1, -1, -1) << 4.0;

    // An empty block gives the same -1 entry as a sub id mismatch, so callers must check the ids
    // before using them.
    QTest::newRow("no levels") << QVector<double>() << 1.0 << qint64(-1) << DVector3D(-1, -1, -1) << 0.0;

    const QVector<double> uneven{0.0, 10.0, 40.0};
    // The weight follows the real gap between the levels: (40 - 30) / (40 - 10) = 1/3.
    QTest::newRow("uneven spacing") << uneven << 30.0 << qint64(-1) << DVector3D(11, 12, 1.0 / 3.0) << 30.0;
}

void TestGridManagerRecords::interpolatedEntry()
{
    QFETCH(QVector<double>, times);
    QFETCH(double, t);
    QFETCH(qint64, sub);
    QFETCH(DVector3D, entry);
    QFETCH(double, level);

    const CInnerGrid block = GridManagerRecordsMakeBlock(times);
    double levelTime = 0.0;
    // The third argument chooses the lookup: false blends between levels, true (see exactEntry)
    // accepts only a level at the very time or the untimed one.
    const DVector3D got = block.getGridEntry(sub, t, false, &levelTime);
    QCOMPARE(got.x, entry.x);
    QCOMPARE(got.y, entry.y);
    // The weight comes from a division and may be 0, so it is held to an absolute tolerance, and
    // the actual value is printed on failure. The ids are whole numbers and can be compared
    // directly.
    QVERIFY2(qAbs(got.z - entry.z) < 1e-15, qPrintable(QString::number(got.z)));
    QCOMPARE(levelTime, level);
}

// The exact lookup first seeks a level at the requested time, then falls back to the untimed
// level. Whichever level it settles on must also match the sub id, unless that is -1.
void TestGridManagerRecords::exactEntry_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<double>("t");
    QTest::addColumn<qint64>("sub");
    QTest::addColumn<qint64>("gridId");

    // The untimed level comes first here, so time 1 is level 2, with grid id 12 and sub id 102.
    const QVector<double> withUntimed{-1.0, 0.0, 1.0, 2.0};
    QTest::newRow("found, any sub") << withUntimed << 1.0 << qint64(-1) << qint64(12);
    QTest::newRow("found, its sub") << withUntimed << 1.0 << qint64(102) << qint64(12);
    // Sub id 100 belongs to the untimed level, yet that level is not tried, because a level at
    // time 1 exists. The fallback depends on the time alone.
    QTest::newRow("found at the wrong sub: no fallback") << withUntimed << 1.0 << qint64(100) << qint64(-1);
    // No level lies at 1.5, so the untimed level, id 10, answers where the blending lookup would
    // mix 12 and 13.
    QTest::newRow("missing time falls back to untimed") << withUntimed << 1.5 << qint64(-1) << qint64(10);
    QTest::newRow("untimed at the wrong sub") << withUntimed << 1.5 << qint64(101) << qint64(-1);

    const QVector<double> timedOnly{0.0, 1.0, 2.0};
    QTest::newRow("missing time, nothing untimed") << timedOnly << 1.5 << qint64(-1) << qint64(-1);
    QTest::newRow("time 0 exactly") << timedOnly << 0.0 << qint64(-1) << qint64(10);
}

void TestGridManagerRecords::exactEntry()
{
    QFETCH(QVector<double>, times);
    QFETCH(double, t);
    QFETCH(qint64, sub);
    QFETCH(qint64, gridId);

    const DVector3D got = GridManagerRecordsMakeBlock(times).getGridEntry(sub, t, true, nullptr);
    QCOMPARE(got.x, double(gridId));
    QCOMPARE(got.y, double(gridId));
    // A hit carries full weight 1 with the same id twice; a miss is -1 in all three parts.
    QCOMPARE(got.z, gridId == -1 ? -1.0 : 1.0);
}

// Levels stay sorted by time whatever the order of adding, and a second grid at the same time
// takes over the level while the old id is handed to the released list.
void TestGridManagerRecords::sortedInsertion_data()
{
    QTest::addColumn<QVector<double>>("added"); // grid i gets id i + 1
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("released");

    QTest::newRow("ascending") << QVector<double>{0, 1, 2} << QVector<double>{0, 1, 2} << QVector<qint64>{1, 2, 3}
                               << QVector<qint64>{};
    QTest::newRow("descending") << QVector<double>{2, 1, 0} << QVector<double>{0, 1, 2}
                                << QVector<qint64>{3, 2, 1} << QVector<qint64>{};
    QTest::newRow("untimed sorts first") << QVector<double>{3, 0, -1} << QVector<double>{-1, 0, 3}
                                         << QVector<qint64>{3, 2, 1} << QVector<qint64>{};
    // Ids follow the order of adding: time 2 was added fifth and so has id 5, though it ends up as
    // the second level.
    QTest::newRow("middle insertions") << QVector<double>{0, 10, 5, 7, 2, 9}
                                       << QVector<double>{0, 2, 5, 7, 9, 10}
                                       << QVector<qint64>{1, 5, 3, 4, 6, 2} << QVector<qint64>{};
    QTest::newRow("replace first") << QVector<double>{0, 1, 0} << QVector<double>{0, 1} << QVector<qint64>{3, 2}
                                   << QVector<qint64>{1};
    QTest::newRow("replace last") << QVector<double>{0, 1, 1} << QVector<double>{0, 1} << QVector<qint64>{1, 3}
                                  << QVector<qint64>{2};
    // The fourth grid lands on time 1, so id 4 takes the place of id 2 and the level count stays
    // at three.
    QTest::newRow("replace middle") << QVector<double>{0, 1, 2, 1} << QVector<double>{0, 1, 2}
                                    << QVector<qint64>{1, 4, 3} << QVector<qint64>{2};
    QTest::newRow("replace only") << QVector<double>{4, 4} << QVector<double>{4} << QVector<qint64>{2}
                                  << QVector<qint64>{1};
}

void TestGridManagerRecords::sortedInsertion()
{
    QFETCH(QVector<double>, added);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, released);

    CInnerGrid block;
    // Collects over the whole series of adds. Sub ids alternate 8 and 7, so in "replace last" and
    // "replace only" the new grid has a different sub id from the one it displaces.
    QVector<qint64> gone;
    for (int i = 0; i < added.size(); ++i)
        block.addGrid(i % 2 ? 7 : 8, i + 1, added[i], &gone); // sub ids differ: replacement ignores them
    QCOMPARE(block.times(), times);
    QCOMPARE(block.gridIds(), ids);
    QCOMPARE(gone, released);
}

// Pins the order in which entries come out, which differs from the order in which the blocks were
// made.
void TestGridManagerRecords::packOrder()
{
    // Blocks 1 and 3 timed, block 2 untimed.
    CItemGrid item;
    const IVector3D one(1, 1, 1);
    const qint64 b1 = item.getInnerId(IVector3D(2, 2, 2), one);
    const qint64 b2 = item.getInnerId(IVector3D(3, 3, 3), one);
    const qint64 b3 = item.getInnerId(IVector3D(4, 4, 4), one);
    QVERIFY(item.addGrid(0, b1, 1, 0.0, nullptr));
    QVERIFY(item.addGrid(0, b2, 3, -1.0, nullptr));
    QVERIFY(item.addGrid(0, b3, 5, 0.0, nullptr));
    QVERIFY(item.addGrid(0, b1, 7, 1.0, nullptr));
    QVERIFY(item.addGrid(0, b3, 9, 1.0, nullptr));

    // Sub id -1 matches any grid. Each block gives one entry for time 0.5.
    const GridEntryList entries = item.getGridEntries(-1, 0.5, false);
    QCOMPARE(entries.size(), 3);
    // The timed blocks come first, the later one (b3) before the earlier (b1), and the untimed b2
    // closes the list. Both blends have weight (1 - 0.5) / 1 = 0.5.
    QCOMPARE(entries[0], DVector3D(5, 9, 0.5));
    QCOMPARE(entries[1], DVector3D(1, 7, 0.5));
    QCOMPARE(entries[2], DVector3D(3, 3, 1));

    // Several items in item order.
    CSimulationGrid sim;
    // Item 4 is registered before item 2, and its entry is expected first: items keep the order of
    // registration and are not sorted by id.
    sim.addGrid(4, 0, IVector3D(2, 2, 2), one, 1, -1.0, nullptr);
    sim.addGrid(2, 0, IVector3D(2, 2, 2), one, 3, -1.0, nullptr);
    QCOMPARE(sim.getGridEntries(-1, -1, 0.0, false), (GridEntryList{DVector3D(1, 1, 1), DVector3D(3, 3, 1)}));
    // The first argument picks one item, with -1 for all of them; an unknown item gives an empty
    // list, not an error.
    QCOMPARE(sim.getGridEntries(2, -1, 0.0, false), (GridEntryList{DVector3D(3, 3, 1)}));
    QVERIFY(sim.getGridEntries(9, -1, 0.0, false).isEmpty());
}

// Both vectors together identify a block. A pair not seen before makes a new block with the next
// id, counting from 1, and a known pair returns the id it already has.
void TestGridManagerRecords::innerBlocks()
{
    CItemGrid item;
    QCOMPARE(item.getInnerId(IVector3D(5, 5, 5), IVector3D(1, 1, 1)), qint64(1));
    QCOMPARE(item.getInnerId(IVector3D(5, 5, 4), IVector3D(1, 1, 1)), qint64(2));
    QCOMPARE(item.getInnerId(IVector3D(5, 5, 5), IVector3D(1, 1, 2)), qint64(3));
    QCOMPARE(item.getInnerId(IVector3D(5, 5, 5), IVector3D(1, 1, 1)), qint64(1));
    QCOMPARE(item.innerIds(), (QVector<qint64>{1, 2, 3}));

    // The debug log quotes its messages on the warning channel.
    QTest::ignoreMessage(QtWarningMsg,
                         "\"CItemGrid::addGrid: innerId 9 NOT FOUND in list of 3, subId=4 gridId=11 time=2.5\"");
    // An inner id has to come from getInnerId first: addGrid refuses an unknown one and makes no
    // block for it. The expected warning must be announced before this call, and the test fails if
    // it does not appear.
    QVERIFY(!item.addGrid(4, 9, 11, 2.5, nullptr));
    // The three blocks exist but hold no levels, and such blocks are left out of the list instead
    // of giving -1 entries.
    QVERIFY(item.getGridEntries(-1, 2.5, false).isEmpty());
}

// Removal by sub id reaches into every block of the item, drops blocks that become empty, and
// drops the item with its last grid.
void TestGridManagerRecords::removeBySubId()
{
    CSimulationGrid sim;
    const IVector3D one(1, 1, 1);
    sim.addGrid(1, 10, IVector3D(3, 3, 3), one, 1, 0.0, nullptr);
    sim.addGrid(1, 20, IVector3D(3, 3, 3), one, 3, 1.0, nullptr);
    sim.addGrid(1, 20, IVector3D(4, 4, 4), one, 5, 0.0, nullptr);

    QVector<qint64> released;
    sim.removeItemGrids(1, 20, &released);
    // Blocks are walked from last to first, so id 5 of the second block is released before id 3 of
    // the first.
    QCOMPARE(released, (QVector<qint64>{5, 3}));
    QVERIFY(sim.hasItem(1));
    // The second block held only sub id 20 and is gone; the first keeps id 1, which has sub id 10.
    QCOMPARE(sim.itemGrids()[0].innerIds(), QVector<qint64>{1});
    QCOMPARE(sim.allGridIds(), QVector<qint64>{1});

    released.clear();
    sim.removeItemGrids(77, -1, &released); // unknown item
    QVERIFY(released.isEmpty());
    sim.removeItemGrids(1, 10, &released);
    QCOMPARE(released, QVector<qint64>{1});
    QVERIFY(!sim.hasItem(1));
}

// With -1 for both item and sub id everything goes. The released ids run backwards through items
// and levels: item 2 gives 5 then 3, and item 1 gives 1.
void TestGridManagerRecords::removeEverything()
{
    CSimulationGrid sim;
    const IVector3D one(1, 1, 1);
    sim.addGrid(1, 0, IVector3D(3, 3, 3), one, 1, 0.0, nullptr);
    sim.addGrid(2, 0, IVector3D(3, 3, 3), one, 3, 0.0, nullptr);
    sim.addGrid(2, 0, IVector3D(3, 3, 3), one, 5, 1.0, nullptr);
    QVector<qint64> released;
    sim.removeItemGrids(-1, -1, &released);
    QCOMPARE(released, (QVector<qint64>{5, 3, 1}));
    QVERIFY(sim.itemIds().isEmpty());
}

// Names are listed block by block and in time order within a block, not in the order of
// registration.
void TestGridManagerRecords::gridNames()
{
    CSimulationGrid sim;
    const IVector3D one(1, 1, 1);
    // Two blocks of three levels, registered out of order.
    const QVector<double> times{2.0, 0.0, 1.0};
    // The first block gets ids 1, 3, 5 at times 2, 0, 1, which sort to 3, 5, 1; the second gets 7,
    // 9, 11, which sort to 9, 11, 7.
    qint64 id = 1;
    for (const IVector3D &dims : {IVector3D(3, 3, 3), IVector3D(4, 4, 4)}) {
        for (double t : times) {
            sim.addGrid(1, 0, dims, one, id, t, nullptr);
            id += 2;
        }
    }
    // A resolver fills in the name and returns true, or returns false when it has none for that
    // id.
    const GridNameResolver resolve = [](qint64 gridId, QString *name) {
        if (gridId == 9)
            return false; // no views
        *name = QStringLiteral("g%1").arg(gridId);
        return true;
    };
    // Grid 9 has no name and yields an empty string, so later names keep the position of their
    // level.
    QCOMPARE(sim.getItemGridNames(1, resolve),
             (QStringList{"g3", "g5", "g1", "", "g11", "g7"}));
    QVERIFY(sim.getItemGridNames(2, resolve).isEmpty());
}

// The name and code lists run in parallel: the file names[i] moves to time codes[i]. In the first
// row "a" goes to 30 and "c" to 10, so the levels are sorted anew as 5, 3, 1.
void TestGridManagerRecords::retime_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<qint64>>("codes");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("released");

    // Levels: id 1 "a" at 0, id 3 "b" at 1, id 5 "c" at 2.
    QTest::newRow("new times") << QStringList{"a", "b", "c"} << QVector<qint64>{30, 20, 10}
                               << QVector<double>{10, 20, 30} << QVector<qint64>{5, 3, 1} << QVector<qint64>{};
    // Only "c" and "a" are listed, so id 3 ("b") is released.
    QTest::newRow("unlisted file dropped") << QStringList{"c", "a"} << QVector<qint64>{5, 6}
                                           << QVector<double>{5, 6} << QVector<qint64>{5, 1} << QVector<qint64>{3};
    // "b" stands at positions 0 and 2; it takes code 7 from the first, and the 9 is ignored.
    QTest::newRow("first position wins") << QStringList{"b", "a", "b", "c"} << QVector<qint64>{7, 8, 9, 10}
                                         << QVector<double>{7, 8, 10} << QVector<qint64>{3, 1, 5}
                                         << QVector<qint64>{};
    // Both "a" and "b" go to time 4: the earlier old level ("a") stays.
    QTest::newRow("same new time") << QStringList{"a", "b", "c"} << QVector<qint64>{4, 4, 9}
                                   << QVector<double>{4, 9} << QVector<qint64>{1, 5} << QVector<qint64>{3};
    QTest::newRow("nothing listed") << QStringList{} << QVector<qint64>{} << QVector<double>{}
                                    << QVector<qint64>{} << QVector<qint64>{5, 3, 1};
    // "c" is at position 2 but there are only two codes, so it is treated like an unlisted file.
    QTest::newRow("name without a code") << QStringList{"a", "b", "c"} << QVector<qint64>{1, 2}
                                         << QVector<double>{1, 2} << QVector<qint64>{1, 3} << QVector<qint64>{5};
}

void TestGridManagerRecords::retime()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<qint64>, codes);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, released);

    const QMap<qint64, QString> files{{1, "a"}, {3, "b"}, {5, "c"}};
    const GridNameResolver resolve = [&](qint64 gridId, QString *name) {
        if (!files.contains(gridId))
            return false;
        *name = files.value(gridId);
        return true;
    };

    CSimulationGrid sim;
    sim.addGrid(1, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 1, 0.0, nullptr);
    sim.addGrid(1, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 3, 1.0, nullptr);
    sim.addGrid(1, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 5, 2.0, nullptr);

    QVector<qint64> gone;
    // Unlike removeItemGrids, which drops an item along with its last grid, re-timing leaves the
    // item in place.
    sim.retimeGrids(names, codes, resolve, &gone);
    QCOMPARE(gone, released);
    QVERIFY(sim.hasItem(1)); // items stay even when emptied
    // An emptied block is dropped, so there would be no first block to index below.
    if (times.isEmpty()) {
        QVERIFY(sim.itemGrids()[0].isEmpty());
        return;
    }
    const CInnerGrid &block = sim.itemGrids()[0].innerGrids()[0];
    QCOMPARE(block.times(), times);
    QCOMPARE(block.gridIds(), ids);
}

// Once re-timing has emptied a block, the block is forgotten, and asking for the same pair of
// vectors makes a new one.
void TestGridManagerRecords::retimeEmptiedBlockStartsNewInnerId()
{
    const GridNameResolver resolve = [](qint64 gridId, QString *name) {
        *name = gridId == 1 ? "keep" : "drop";
        return true;
    };
    CItemGrid item;
    const IVector3D one(1, 1, 1);
    QVERIFY(item.addGrid(0, item.getInnerId(IVector3D(3, 3, 3), one), 1, 0.0, nullptr));
    QVERIFY(item.addGrid(0, item.getInnerId(IVector3D(4, 4, 4), one), 3, 0.0, nullptr));
    QVector<qint64> gone;
    // Only "keep" is listed, so grid 3, the sole level of the second block, is released and its
    // block goes with it.
    item.retimeGrids({"keep"}, {0}, resolve, &gone);
    QCOMPARE(gone, QVector<qint64>{3});
    QCOMPARE(item.innerIds(), QVector<qint64>{1});
    // Only block 1 is left, so the number 2 is free and is handed out again.
    QCOMPARE(item.getInnerId(IVector3D(4, 4, 4), one), qint64(2));
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestGridManagerRecords)
#include "tst_gridmanagerrecords.moc"
