// The simulation document: item lookup by id and key, removal, duplication,
// values across many items, selectables per viewer, the time table and the
// run state.

#include "documentdoubles.h"

#include <QtTest>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using SimulationIdList = QVector<qint64>;
using KeyList = QVector<QPair<qint64, qint64>>;
// These types need a metatype to be held in test columns. The macro takes the alias names because
// it would split a type with a comma, such as a list of pairs, into two arguments.
Q_DECLARE_METATYPE(SimulationIdList)
Q_DECLARE_METATYPE(KeyList)

namespace
{
// The fake host uses this id as the key for the simulation, its viewers and its process, so a test
// has to enter them under the same one.
const qint64 kSim = 4;

// A simulation registered with its fake host. The host keeps a pointer to the simulation member,
// so a fixture must not be copied or moved; a test that needs a new one creates it in place.
struct SFixture
{
    CFakeHost host;
    CTestSimulation simulation;

    SFixture()
    {
        simulation.SetSimulationId(kSim);
        host.m_simulations.insert(kSim, &simulation);
    }
    // Items of kind 1 with the given (id, key) pairs, in that order.
    void Add(const KeyList &keys)
    {
        for (const auto &key : keys)
            simulation.CreateItem(1, 0, false, -1, key.first, key.second);
    }
    // Id -1 lets the simulation pick the next id. In a fresh fixture the items therefore get the
    // ids 1 to count, and the tests rely on these numbers.
    void AddPlain(int count)
    {
        for (int i = 0; i < count; ++i)
            simulation.CreateItem(1, 0, false, -1, -1, 0);
    }
    // Finds by id alone; a test with several items under one id uses GetItem with the key instead.
    CProbeItem *Item(qint64 id) const { return simulation.Probe(id); }
};

// Reference answer: the first index whose id and key match.
int LinearIndex(const CTestSimulation &simulation, qint64 id, qint64 key)
{
    for (int i = 0; i < simulation.GetItemCount(); ++i) {
        const CItem *item = simulation.ItemAt(i);
        // Key -1 accepts any item with the id, the same rule as in the lookup under test.
        if (item->GetItemId() == id && (key == -1 || item->GetSecondaryKey() == key))
            return i;
    }
    return -1;
}
} // namespace

// Each test builds its own SFixture, so no document state passes from one to the next and the ids
// start at 1 each time.
class TestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void nextItemId();
    void nextItemIdNeverReused_data();
    void nextItemIdNeverReused();
    void indexOfSharedIds_data();
    void indexOfSharedIds();
    void lookupAgreesWithScan_data();
    void lookupAgreesWithScan();
    void factoryIndexKeepsOrder();
    void removingOneOfSharedIdKeepsReferences();
    void removeItemDropsReferences();
    void removeItemsOfKind();
    void removeDescendantItemIds_data();
    void removeDescendantItemIds();
    void itemsText_data();
    void itemsText();
    void itemsTypedValues();
    void itemsCheckState_data();
    void itemsCheckState();
    void setItemsValues();
    void duplicateParentWithTwoChildren();
    void duplicateKeepingParent();
    void duplicateFailures();
    void findItemByReferenceUsesOffset();
    void stepToTime_data();
    void stepToTime();
    void timeToStep_data();
    void timeToStep();
    void timeCodes();
    void addTimeStepKeepsOrder_data();
    void addTimeStepKeepsOrder();
    void emptyTimeTable();
    void runState_data();
    void runState();
    void workingDirectory();
    void nameAndToolTip();
    void simulationIdStampsItems();
    void buildSelectablesFromSourceViewer();
    void defaultDisplayType();
    void refreshItemsUpdatesViewers();
    void selectableAndItemIdConversions();
    void itemKeysAndCounts();
};

void TestSimulation::nextItemId()
{
    SFixture f;
    QCOMPARE(f.simulation.GetNextItemId(), qint64(1));
    f.AddPlain(7);
    // Item 7 is the one left. The next id must be 8, one above the largest, and not 2 as counting
    // the items would give.
    for (qint64 id = 1; id <= 6; ++id)
        f.simulation.RemoveItem(id, 0);
    QCOMPARE(f.simulation.GetItemCount(), 1);
    QCOMPARE(f.simulation.GetNextItemId(), qint64(8));
    // The last one's id is not given again either.
    f.simulation.RemoveItem(7, 0);
    QCOMPARE(f.simulation.GetNextItemId(), qint64(8));
}

// Steps: "+" adds an item with the next id and "-N" removes item N, each
// one undo step; "undo" and "redo" step through them, each giving back the
// bytes the step started or ended with; "reopen" loads the saved bytes
// into a new simulation, "old" drops the kept mark from the record as bytes
// written before it was kept, "rebuild" empties the simulation for a
// rebuild. The ids the additions got, the ids held at the end and the
// record's mark then (0: none).
void TestSimulation::nextItemIdNeverReused_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<SimulationIdList>("made");
    QTest::addColumn<SimulationIdList>("held");
    QTest::addColumn<qint64>("mark");
    // Item 3 still holds the largest id when 2 goes, so the ids in the saved bytes are enough to
    // go on with 4 and no mark is written.
    QTest::newRow("newest never removed") << QStringList{"+", "+", "+", "-2", "reopen", "+"}
                                          << SimulationIdList{1, 2, 3, 4} << SimulationIdList{1, 3, 4} << qint64(0);
    // With item 3 gone the ids held end at 2. The mark 3 in the record is what keeps the next item
    // from getting 3 again.
    QTest::newRow("the newest removed") << QStringList{"+", "+", "+", "-3", "+"} << SimulationIdList{1, 2, 3, 4}
                                        << SimulationIdList{1, 2, 4} << qint64(3);
    // Removing 1 needs no mark while 2 is there; removing 2 writes mark 2, so even an empty
    // simulation goes on with 3.
    QTest::newRow("every one removed") << QStringList{"+", "+", "-1", "-2", "+"} << SimulationIdList{1, 2, 3}
                                       << SimulationIdList{3} << qint64(2);
    QTest::newRow("removed, saved and reopened")
        << QStringList{"+", "+", "-2", "reopen", "+"} << SimulationIdList{1, 2, 3} << SimulationIdList{1, 3}
        << qint64(2);
    QTest::newRow("a removal taken back and redone")
        << QStringList{"+", "+", "-2", "undo", "redo", "+"} << SimulationIdList{1, 2, 3} << SimulationIdList{1, 3}
        << qint64(2);
    // Undo gives back the bytes from before the removal, which had no mark. Item 2 is there again,
    // so 3 follows from the ids held.
    QTest::newRow("a removal taken back")
        << QStringList{"+", "+", "-2", "undo", "+"} << SimulationIdList{1, 2, 3} << SimulationIdList{1, 2, 3}
        << qint64(0);
    // Undo takes item 2 out and leaves no mark in the bytes, yet the next id is 3. The open
    // simulation has to remember the ids it gave out apart from its record.
    QTest::newRow("an addition taken back, then another")
        << QStringList{"+", "+", "undo", "+"} << SimulationIdList{1, 2, 3} << SimulationIdList{1, 3} << qint64(0);
    QTest::newRow("an addition taken back and redone")
        << QStringList{"+", "+", "undo", "redo", "+"} << SimulationIdList{1, 2, 3} << SimulationIdList{1, 2, 3}
        << qint64(0);
    // The undone addition had id 3. When 2 is then removed, the mark must be 3, the largest id
    // given, and not 2; so the reopened simulation goes on with 4.
    QTest::newRow("an addition taken back, a removal kept")
        << QStringList{"+", "+", "+", "undo", "-2", "reopen", "+"} << SimulationIdList{1, 2, 3, 4}
        << SimulationIdList{1, 4} << qint64(3);
    // Here id 3 is given twice. Without the mark a reopened simulation knows just the ids held, 1
    // and 2, and starts right above them.
    QTest::newRow("bytes without the mark start above their ids")
        << QStringList{"+", "+", "+", "-3", "old", "reopen", "+"} << SimulationIdList{1, 2, 3, 3}
        << SimulationIdList{1, 2, 3} << qint64(0);
    // Emptying the simulation for a rebuild also forgets the mark and the ids given, so the
    // rebuilt items are numbered from 1 again.
    QTest::newRow("a rebuild starts again")
        << QStringList{"+", "+", "-2", "rebuild", "+"} << SimulationIdList{1, 2, 1} << SimulationIdList{1}
        << qint64(0);
}

void TestSimulation::nextItemIdNeverReused()
{
    QFETCH(QStringList, steps);
    QFETCH(SimulationIdList, made);
    QFETCH(SimulationIdList, held);
    QFETCH(qint64, mark);
    // Held by pointer so that the reopen step can replace host and simulation together.
    auto f = std::make_unique<SFixture>();
    SimulationIdList ids;
    // The bytes before and after each step that Undo and Redo can reach.
    QList<QPair<QByteArray, QByteArray>> done;
    QList<QPair<QByteArray, QByteArray>> undone;
    for (const QString &step : steps) {
        // Taken anew for each step, because reopen destroys the simulation the reference of the
        // earlier step named.
        ISimulation &simulation = f->simulation;
        if (step == QLatin1String("+") || step.startsWith(QLatin1Char('-'))) {
            const QByteArray before = simulation.Save();
            // The begin and end calls make everything between them one undo step. The bytes are
            // saved outside the pair, so they are the states Undo and Redo must return to.
            simulation.BeginChange();
            if (step == QLatin1String("+"))
                ids.append(simulation.CreateItem(1, 0, false, -1, -1, 0));
            else
                simulation.RemoveItem(step.mid(1).toLongLong(), 0);
            simulation.EndChange(false);
            done.append(qMakePair(before, simulation.Save()));
            // A new change ends the chance to redo, so the test's record of undone steps is
            // emptied along with it.
            undone.clear();
        } else if (step == QLatin1String("undo")) {
            simulation.Undo();
            // The step moves from one list to the other and keeps both byte arrays, so a redo can
            // be checked against the bytes after it. A row must not undo more steps than it made.
            undone.append(done.takeLast());
            QCOMPARE(simulation.Save(), undone.last().first);
        } else if (step == QLatin1String("redo")) {
            simulation.Redo();
            done.append(undone.takeLast());
            QCOMPARE(simulation.Save(), done.last().second);
        } else if (step == QLatin1String("reopen")) {
            // The bytes are taken before the fixture goes. They are all the new simulation gets,
            // so whatever it still knows about earlier ids must be in them.
            const QByteArray bytes = simulation.Save();
            f.reset();
            f = std::make_unique<SFixture>();
            QVERIFY(f->simulation.Load(bytes, 1.0));
            // The undo history is not part of the saved bytes, so the steps before a reopen can no
            // longer be undone.
            done.clear();
            undone.clear();
        } else if (step == QLatin1String("old")) {
            // Writing the default 0 removes the entry instead of storing a zero.
            simulation.SetInt64(QStringLiteral("LastItemId"), 0, 0);
        } else if (step == QLatin1String("rebuild")) {
            // Kind -1 means all kinds. The step is not entered in done, so a row must not undo
            // across it.
            simulation.RemoveItemsOfKind(-1);
        }
    }
    QCOMPARE(ids, made);
    QCOMPARE(f->simulation.GetItemIdsOfKind(-1), held);
    QCOMPARE(f->simulation.GetInt64(QStringLiteral("LastItemId"), 0), mark);
}

void TestSimulation::indexOfSharedIds_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<int>("expected"); // -2: any index holding the id

    // List: (2,0) (5,0) (5,1) (5,2) (6,0) (8,3) (9,0) (9,4) (12,0) (12,1)
    QTest::newRow("middle id, key 0") << qint64(5) << qint64(0) << 1;
    QTest::newRow("middle id, key 1") << qint64(5) << qint64(1) << 2;
    QTest::newRow("middle id, key 2") << qint64(5) << qint64(2) << 3;
    QTest::newRow("middle id, missing key") << qint64(5) << qint64(7) << -1;
    // Three items share id 5, and with key -1 any of the indexes 1 to 3 is a right answer. The
    // test then checks the id found and not the position.
    QTest::newRow("middle id, any key") << qint64(5) << qint64(-1) << -2;
    QTest::newRow("first id") << qint64(2) << qint64(0) << 0;
    QTest::newRow("first id, wrong key") << qint64(2) << qint64(1) << -1;
    QTest::newRow("last id, first of two") << qint64(12) << qint64(0) << 8;
    QTest::newRow("last id, second of two") << qint64(12) << qint64(1) << 9;
    QTest::newRow("last id, any") << qint64(12) << qint64(-1) << -2;
    // Id 8 has just one item, and its key is 3. The lookup must not assume that the items of an id
    // start at key 0.
    QTest::newRow("key other than 0 alone") << qint64(8) << qint64(3) << 5;
    QTest::newRow("second of a pair") << qint64(9) << qint64(4) << 7;
    QTest::newRow("gap") << qint64(7) << qint64(-1) << -1;
    QTest::newRow("below the first") << qint64(1) << qint64(-1) << -1;
    QTest::newRow("above the last") << qint64(13) << qint64(-1) << -1;
}

void TestSimulation::indexOfSharedIds()
{
    QFETCH(qint64, id);
    QFETCH(qint64, key);
    QFETCH(int, expected);

    SFixture f;
    f.Add({{2, 0}, {5, 0}, {5, 1}, {5, 2}, {6, 0}, {8, 3}, {9, 0}, {9, 4}, {12, 0}, {12, 1}});
    const int index = f.simulation.IndexOfItem(id, key);
    if (expected == -2) {
        QVERIFY(index >= 0);
        QCOMPARE(f.simulation.ItemAt(index)->GetItemId(), id);
    } else {
        QCOMPARE(index, expected);
    }
    // GetItem must agree with the index: the same item, or null where the index is -1.
    QCOMPARE(f.simulation.GetItem(id, key), index < 0 ? nullptr : f.simulation.ItemAt(index));
}

void TestSimulation::lookupAgreesWithScan_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("seed");
    // The lengths go from a single item to a list where a search takes several steps. Fixed seeds
    // make a failing row repeat exactly.
    for (int length : {1, 2, 3, 5, 17, 64})
        for (int seed : {1, 7})
            QTest::addRow("%d items, seed %d", length, seed) << length << seed;
}

void TestSimulation::lookupAgreesWithScan()
{
    QFETCH(int, length);
    QFETCH(int, seed);

    // Ascending ids with gaps and runs of shared ids, keys 0.. within a run.
    SFixture f;
    KeyList keys;
    qint64 id = 1;
    quint32 state = static_cast<quint32>(seed);
    // A small generator of its own gives the same lists on each platform. The unsigned arithmetic
    // wraps at 32 bits as intended, and the upper bits are used because the low ones repeat
    // quickly.
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    while (keys.size() < length) {
        // The gap is 0 to 2 ids and the run below it 1 to 3 items. The loop may cut the last run
        // short to meet the length exactly.
        id += next() % 3;
        const int run = 1 + next() % 3;
        for (int k = 0; k < run && keys.size() < length; ++k)
            keys.append({id, k});
        // Moves past the run just written, so the next run cannot share its id even when the gap
        // is 0.
        ++id;
    }
    f.Add(keys);

    // The probes start below the first id and end above the last one. Keys within a run reach at
    // most 2, so key 3 is a miss for every id.
    for (qint64 probe = 0; probe <= id + 1; ++probe) {
        for (qint64 key = -1; key <= 3; ++key) {
            const int index = f.simulation.IndexOfItem(probe, key);
            const int expected = LinearIndex(f.simulation, probe, key);
            // With any key allowed, the search and the scan may stop at different items of the
            // same run, so just the presence and the id are compared.
            if (key == -1) {
                QCOMPARE(index >= 0, expected >= 0);
                if (index >= 0)
                    QCOMPARE(f.simulation.ItemAt(index)->GetItemId(), probe);
            } else {
                QCOMPARE(index, expected);
            }
        }
    }
}

void TestSimulation::factoryIndexKeepsOrder()
{
    SFixture f;
    f.Add({{1, 0}, {3, 0}, {5, 0}});
    // Index 0 for id 4 would break the order the lookup relies on.
    f.simulation.CreateItem(1, 0, false, 0, 4, 0);
    // Index 1 happens to be the right place for id 2, between 1 and 3; the order comes out the
    // same as if the index had been ignored.
    f.simulation.CreateItem(1, 0, false, 1, 2, 0);
    SimulationIdList ids;
    for (int i = 0; i < f.simulation.GetItemCount(); ++i)
        ids.append(f.simulation.ItemAt(i)->GetItemId());
    QCOMPARE(ids, SimulationIdList({1, 2, 3, 4, 5}));
    // The item asked for at the wrong index must be found, which the sorted lookup can do just
    // when the order was kept.
    QVERIFY(f.simulation.GetItem(4, 0));
}

void TestSimulation::removingOneOfSharedIdKeepsReferences()
{
    SFixture f;
    f.Add({{1, 0}, {2, 0}, {2, 1}});
    // Writes the stored child list directly, so that item 1 names id 2 without AddChild setting up
    // the link from the other side.
    f.Item(1)->SetInt64List("#ChildIdList", SimulationIdList{2}, SimulationIdList());
    f.Item(1)->AddDependedItem(2);
    // An item with id 2 and key 0 remains. References name the id and not the key, so they still
    // point to something and have to stay.
    f.simulation.RemoveItem(2, 1);
    QCOMPARE(f.simulation.GetItemCount(), 2);
    QCOMPARE(f.Item(1)->GetChildIds(-1, false), SimulationIdList({2}));
    QCOMPARE(f.Item(1)->GetDependedItemIds(), SimulationIdList({2}));
    QVERIFY(f.simulation.GetItem(2, 0));
    QVERIFY(!f.simulation.GetItem(2, 1));

    // Now the last item with id 2 goes, and the child and dependency lists must lose the id.
    f.simulation.RemoveItem(2, 0);
    QVERIFY(f.Item(1)->GetChildIds(-1, false).isEmpty());
    QVERIFY(f.Item(1)->GetDependedItemIds().isEmpty());

    // Unknown id or key: nothing happens.
    f.simulation.RemoveItem(1, 3);
    f.simulation.RemoveItem(9, -1);
    QCOMPARE(f.simulation.GetItemCount(), 1);
}

void TestSimulation::removeItemDropsReferences()
{
    SFixture f;
    f.AddPlain(4);
    f.Item(1)->AddChild(2, false);
    f.Item(2)->AddChild(3, false);
    f.Item(4)->AddDependedItem(2);
    // Items 1, 2 and 3 form a chain, and 4 depends on 2. Removing 2 does not remove its child:
    // item 3 stays and becomes one without a parent.
    f.simulation.RemoveItem(2, -1);
    QVERIFY(!f.Item(1)->GetChildIds(-1, false).contains(2));
    QCOMPARE(f.Item(3)->GetParentId(), qint64(-1));
    QVERIFY(f.Item(4)->GetDependedItemIds().isEmpty());
}

void TestSimulation::removeItemsOfKind()
{
    SFixture f;
    // The items get the ids 1 to 5, so kind 2 covers the ids 2 and 5.
    for (qint64 kind : {1, 2, 1, 3, 2})
        f.simulation.CreateItem(kind, 0, false, -1, -1, 0);
    f.Item(1)->AddChild(2, false);
    f.Item(1)->AddChild(5, false);
    f.Item(4)->AddDependedItem(5);
    f.simulation.RemoveItemsOfKind(2);
    QCOMPARE(f.simulation.GetItemIdsOfKind(-1), SimulationIdList({1, 3, 4}));
    QVERIFY(f.Item(1)->GetChildIds(-1, false).isEmpty());
    // The stored list is read as well, so ids left in it would show even if GetChildIds passed
    // over items that are gone.
    QVERIFY(f.Item(1)->GetInt64List("#ChildIdList", SimulationIdList()).isEmpty());
    QVERIFY(f.Item(4)->GetDependedItemIds().isEmpty());
    f.simulation.RemoveItemsOfKind(-1);
    QCOMPARE(f.simulation.GetItemCount(), 0);
}

void TestSimulation::removeDescendantItemIds_data()
{
    QTest::addColumn<SimulationIdList>("given");
    QTest::addColumn<SimulationIdList>("expected");

    // Hierarchy: 1 > 2 > 3; 1 > 4; 5 alone; 6 under 9, which no longer exists.
    QTest::newRow("child, parent, unrelated, parent") << SimulationIdList{2, 1, 5, 1} << SimulationIdList{1, 5};
    // The parent 2 is not in the list, so the check has to climb past it to find that 1 is an
    // ancestor of 3.
    QTest::newRow("grandchild before its grandparent") << SimulationIdList{3, 5, 1} << SimulationIdList{5, 1};
    QTest::newRow("siblings stay") << SimulationIdList{4, 2} << SimulationIdList{4, 2};
    // 3 hangs below 2 and 1, and 4 below 1, but none of these ancestors is listed, so both stay.
    QTest::newRow("middle parent absent from the list") << SimulationIdList{3, 4} << SimulationIdList{3, 4};
    QTest::newRow("missing ids dropped") << SimulationIdList{8, 5, 7} << SimulationIdList{5};
    QTest::newRow("repeats dropped") << SimulationIdList{5, 3, 5, 3} << SimulationIdList{5, 3};
    // 6 is dropped because its parent id 9 is in the list, though no such item exists; 9 is
    // dropped because it is missing. Nothing remains.
    QTest::newRow("gone parent still counts") << SimulationIdList{6, 9} << SimulationIdList{};
    QTest::newRow("empty") << SimulationIdList{} << SimulationIdList{};
}

void TestSimulation::removeDescendantItemIds()
{
    QFETCH(SimulationIdList, given);
    QFETCH(SimulationIdList, expected);

    SFixture f;
    f.AddPlain(6);
    f.Item(1)->AddChild(2, false);
    f.Item(2)->AddChild(3, false);
    f.Item(1)->AddChild(4, false);
    // Sets a parent id that no item has, as the row with the gone parent needs.
    f.Item(6)->SetParent(9, true);
    QCOMPARE(f.simulation.RemoveDescendantItemIds(given), expected);

    // The same through selectables of the items.
    QList<ISelectable *> selectables;
    // A selectable is added for each id given, repeats and missing items included, so both ways
    // must filter the same input alike.
    for (qint64 id : given)
        selectables.append(f.host.Add(0, kSim, 10, id));
    QCOMPARE(f.simulation.GetTopItemIdsOfSelectables(selectables), expected);
}

void TestSimulation::itemsText_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<SimulationIdList>("ids");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one item") << QStringList{"Wing"} << SimulationIdList{1} << "Wing";
    QTest::newRow("same parts") << QStringList{"Wing", "Wing"} << SimulationIdList{1, 2} << "Wing";
    QTest::newRow("different parts") << QStringList{"Wing", "Tail"} << SimulationIdList{1, 2} << "-Multiple-";
    // The ids 7 and 8 do not exist. They are skipped and do not count as a different or empty
    // text.
    QTest::newRow("missing ids skipped") << QStringList{"Wing"} << SimulationIdList{7, 1, 8} << "Wing";
    QTest::newRow("no existing item") << QStringList{"Wing"} << SimulationIdList{7} << "";
    // An existing item with an empty part counts as a value of its own, so it differs from Tail; a
    // missing item would not.
    QTest::newRow("empty against set") << QStringList{"", "Tail"} << SimulationIdList{1, 2} << "-Multiple-";
}

void TestSimulation::itemsText()
{
    QFETCH(QStringList, parts);
    QFETCH(SimulationIdList, ids);

    SFixture f;
    f.AddPlain(parts.size());
    for (int i = 0; i < parts.size(); ++i)
        f.Item(i + 1)->SetNamePart(parts.at(i), 1);
    QTEST(f.simulation.GetItemsText(ids, 1), "expected");
}

void TestSimulation::itemsTypedValues()
{
    SFixture f;
    f.AddPlain(3);
    f.simulation.SetItemsString({1, 2}, "Label", "a", "");
    f.simulation.SetItemsInt64({1, 2, 3}, "Count", 4, 0);
    f.simulation.SetItemsDouble({1, 2}, "Scale", 0.5, 1.0);
    // Differs from 0.5 by one part in ten million, so a comparison with a tolerance would take the
    // two as equal.
    f.Item(3)->SetDouble("Scale", 0.5000001, 1.0);
    f.Item(1)->SetDVector3D("Origin", DVector3D(1, 2, 3), DVector3D());
    f.Item(2)->SetDVector3D("Origin", DVector3D(1, 2, 3), DVector3D());

    QCOMPARE(f.simulation.GetItemsString({1, 2}, "Label", "", "-Multiple-"), QString("a"));
    // Item 3 has no label, so it counts with the default "", which differs from a and gives the
    // text for several values.
    QCOMPARE(f.simulation.GetItemsString({1, 3}, "Label", "", "-Multiple-"), QString("-Multiple-"));
    QCOMPARE(f.simulation.GetItemsString({}, "Label", "dflt", "-Multiple-"), QString("dflt"));
    QCOMPARE(f.simulation.GetItemsInt64({1, 2, 3}, "Count", 0, 999999), qint64(4));
    // No item has id 9, so no value is found and the default 7 comes back, not the 999999 for
    // differing values.
    QCOMPARE(f.simulation.GetItemsInt64({9}, "Count", 7, 999999), qint64(7));
    QCOMPARE(f.simulation.GetItemsDouble({1, 2}, "Scale", 1.0, 999999.0), 0.5);
    QCOMPARE(f.simulation.GetItemsDouble({1, 3}, "Scale", 1.0, 999999.0), 999999.0); // exact compare
    QCOMPARE(f.simulation.GetItemsDVector3D({1, 2}, "Origin", DVector3D(), DVector3D(9, 9, 9)), DVector3D(1, 2, 3));
    // Item 3 has no origin stored and counts with the zero vector, so the two items differ.
    QCOMPARE(f.simulation.GetItemsDVector3D({1, 3}, "Origin", DVector3D(), DVector3D(9, 9, 9)), DVector3D(9, 9, 9));
}

void TestSimulation::itemsCheckState_data()
{
    QTest::addColumn<QList<bool>>("values");
    QTest::addColumn<bool>("defaultValue");
    // The numbers are those of Qt::CheckState: 0 unchecked, 1 partially checked, 2 checked.
    QTest::addColumn<int>("expected");

    QTest::newRow("true, true, false") << QList<bool>{true, true, false} << false << 1;
    QTest::newRow("all true") << QList<bool>{true, true} << false << 2;
    QTest::newRow("all false") << QList<bool>{false, false} << true << 0;
    // Without items the default decides between checked and unchecked; a partial state needs at
    // least two different values.
    QTest::newRow("no items, default true") << QList<bool>{} << true << 2;
    QTest::newRow("no items, default false") << QList<bool>{} << false << 0;
}

void TestSimulation::itemsCheckState()
{
    QFETCH(QList<bool>, values);
    QFETCH(bool, defaultValue);

    SFixture f;
    f.AddPlain(values.size());
    SimulationIdList ids;
    for (int i = 0; i < values.size(); ++i) {
        f.Item(i + 1)->SetBool("Shown", values.at(i), !values.at(i)); // stored either way
        ids.append(i + 1);
    }
    QTEST(f.simulation.GetItemsCheckState(ids, "Shown", defaultValue), "expected");
}

void TestSimulation::setItemsValues()
{
    SFixture f;
    f.AddPlain(2);
    // Id 5 does not exist. It is passed over, and the items before it are still written.
    f.simulation.SetItemsNamePart({1, 2, 5}, 2, "Tip");
    f.simulation.SetItemsBool({2}, "Flag", true, false);
    QCOMPARE(f.Item(1)->GetNamePart(2), QString("Tip"));
    QCOMPARE(f.Item(2)->GetNamePart(2), QString("Tip"));
    QVERIFY(!f.Item(1)->GetBool("Flag", false));
    QVERIFY(f.Item(2)->GetBool("Flag", false));
    // Writing the default removes the key.
    f.simulation.SetItemsString({1}, "Label", "", "");
    // The text absent comes back as the default, so the key is gone; a stored empty text would be
    // returned as empty.
    QCOMPARE(f.Item(1)->GetString("Label", "absent"), QString("absent"));
}

void TestSimulation::duplicateParentWithTwoChildren()
{
    SFixture f;
    f.host.m_viewers.insert(kSim, {10, 30});
    f.AddPlain(3);
    f.Item(1)->SetContainer(true);
    f.Item(1)->AddChild(2, false);
    f.Item(1)->AddChild(3, false);
    f.Item(1)->SetNamePart("Folder", 0);
    f.Item(2)->SetString("Colour", "red", "");
    // The copies are numbered above this item's id, so they become 10, 11 and 12 and not 4, 5 and
    // 6.
    f.simulation.CreateItem(2, 0, false, -1, 9, 0); // an unrelated item with the largest id

    const qint64 copy = f.simulation.DuplicateItem(1, false);
    QCOMPARE(copy, qint64(10));
    // Four items and the three copies. The unrelated item is not copied along.
    QCOMPARE(f.simulation.GetItemCount(), 7);
    // The children are copied depth first after the parent.
    QCOMPARE(f.Item(10)->GetChildIds(-1, false), SimulationIdList({11, 12}));
    QCOMPARE(f.Item(10)->GetParentId(), qint64(-1));
    QCOMPARE(f.Item(11)->GetParentId(), qint64(10));
    QCOMPARE(f.Item(12)->GetParentId(), qint64(10));
    QCOMPARE(f.Item(10)->GetNamePart(0), QString("Folder"));
    QCOMPARE(f.Item(11)->GetString("Colour", ""), QString("red"));
    // The copy's own two children are counted, so the description has to be set after they have
    // been attached.
    QCOMPARE(f.Item(10)->GetDescription(), QString("2 Item(s)"));
    // The source is untouched.
    QCOMPARE(f.Item(1)->GetChildIds(-1, false), SimulationIdList({2, 3}));
    QCOMPARE(f.Item(2)->GetParentId(), qint64(1));

    // Selectables in every viewer, hooked up, and the display state passed on.
    for (qint64 viewer : {10, 30}) {
        QVERIFY(f.Item(10)->GetSelectable(viewer));
        QCOMPARE(f.Item(11)->GetSelectable(viewer)->GetParent(), f.Item(10)->GetSelectable(viewer));
        // The loaded state names the source item and the viewer. Copy 10 gets the state of 1 and
        // copy 12 that of 3, each taken from the same viewer it is loaded into.
        QCOMPARE(f.Item(10)->m_loadedStates.value(viewer),
                 QByteArray("state of 1 in ") + QByteArray::number(viewer));
        QCOMPARE(f.Item(12)->m_loadedStates.value(viewer),
                 QByteArray("state of 3 in ") + QByteArray::number(viewer));
    }
    QCOMPARE(f.Item(10)->m_loadedVersion, 1.7);
}

void TestSimulation::duplicateKeepingParent()
{
    SFixture f;
    f.AddPlain(3);
    f.Item(1)->AddChild(2, false);
    f.Item(2)->AddChild(3, false);
    // With true the copy goes under the source's parent. The source is in the middle of the chain
    // 1, 2, 3, so the copy needs both a link upward and a copied child.
    const qint64 copy = f.simulation.DuplicateItem(2, true);
    QCOMPARE(copy, qint64(4));
    QCOMPARE(f.Item(4)->GetParentId(), qint64(1));
    // The new sibling is added after the source in the parent's list; without this entry the
    // parent would not know the copy.
    QCOMPARE(f.Item(1)->GetChildIds(-1, false), SimulationIdList({2, 4}));
    QCOMPARE(f.Item(4)->GetChildIds(-1, false), SimulationIdList({5}));
    QCOMPARE(f.Item(5)->GetParentId(), qint64(4));
    // The original child stays with the original parent, and the copy 4 has its own child 5.
    QCOMPARE(f.Item(3)->GetParentId(), qint64(2));
}

void TestSimulation::duplicateFailures()
{
    SFixture f;
    f.AddPlain(1);
    QCOMPARE(f.simulation.DuplicateItem(5, false), qint64(-1));
    f.simulation.CreateItem(1, 0, false, -1, -1, 0);
    // The kind is changed after the item exists, so the source is found but its copy cannot be
    // created. The count below shows that nothing half made remains.
    f.Item(2)->SetKind(9); // a kind the factory refuses
    QCOMPARE(f.simulation.DuplicateItem(2, false), qint64(-1));
    QCOMPARE(f.simulation.GetItemCount(), 2);
}

void TestSimulation::findItemByReferenceUsesOffset()
{
    SFixture f;
    f.AddPlain(3);
    f.Item(2)->SetNamePart("Wing", 0);
    // The reference is a byte array that carries enough of the item to recognise it later, also in
    // another simulation, as the second fixture below does.
    const QByteArray reference = f.Item(2)->GetReference();
    QCOMPARE(f.simulation.FindItemByReference(reference), qint64(2));
    QCOMPARE(f.simulation.FindItemByReference(QByteArray("junk")), qint64(-1));
    // Another item under the same id: found although the first of the id
    // does not match.
    f.Add({{2, 7}});
    f.simulation.GetItem(2, 7)->SetNamePart("Tail", 0);
    // The search has to go through all items that share id 2. It returns the id, so the caller
    // does not learn which key matched.
    QCOMPARE(f.simulation.FindItemByReference(f.simulation.GetItem(2, 7)->GetReference()), qint64(2));
    // The id and the kind match item 2 but the name does not, so the id alone must not be enough.
    CItem renamed;
    renamed.SetItemId(2);
    renamed.SetKind(1);
    renamed.SetNamePart("Fin", 0);
    QCOMPARE(f.simulation.FindItemByReference(renamed.GetReference()), qint64(-1));

    // Items pasted with ids shifted by 10 are still found with the offset.
    SFixture g;
    g.AddPlain(12);
    g.Item(12)->SetNamePart("Wing", 0);
    // Item 2 exists in this simulation but is not named Wing, so the reference does not match
    // without an offset.
    QCOMPARE(g.simulation.FindItemByReference(reference), qint64(-1));
    // The offset is added to the id in the reference: 2 + 10 = 12, the item with the matching
    // name.
    g.simulation.SetItemIdOffset(10);
    QCOMPARE(g.simulation.FindItemByReference(reference), qint64(12));
}

void TestSimulation::stepToTime_data()
{
    // Steps count from 1 and may lie between two entries; the time is then interpolated between
    // the neighbours.
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("time");

    // Times 1, 2, 4.
    QTest::newRow("step 1") << 1.0 << 1.0;
    QTest::newRow("step 2") << 2.0 << 2.0;
    // Halfway between the second time 2 and the third time 4 is 3.
    QTest::newRow("step 2.5") << 2.5 << 3.0;
    QTest::newRow("step 1.25") << 1.25 << 1.25;
    QTest::newRow("step 3") << 3.0 << 4.0;
    // Steps outside the table give the nearest end instead of extending the line beyond it.
    QTest::newRow("beyond the last") << 7.5 << 4.0;
    QTest::newRow("below the first") << 0.2 << 1.0;
    QTest::newRow("negative") << -3.0 << 1.0;
}

void TestSimulation::stepToTime()
{
    QFETCH(double, step);
    QFETCH(double, time);

    SFixture f;
    // The largest time goes in first, so the rows also rely on the table sorting its entries.
    f.simulation.AddTimeStep(4.0, 40);
    f.simulation.AddTimeStep(1.0, 10);
    f.simulation.AddTimeStep(2.0, 20);
    QCOMPARE(f.simulation.GetTimeAtStep(step), time);
}

void TestSimulation::timeToStep_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("step");

    // The reverse of the row for step 2.5: time 3 is halfway between 2 and 4, the second and third
    // entries.
    QTest::newRow("time 3 between") << 3.0 << 2.5;
    QTest::newRow("time 2 on an entry") << 2.0 << 2.0;
    QTest::newRow("time 4 the last") << 4.0 << 3.0;
    QTest::newRow("time 1 the first") << 1.0 << 1.0;
    QTest::newRow("time 1.5") << 1.5 << 1.5;
    QTest::newRow("time 9 beyond") << 9.0 << 3.0;
    // -1 stands for a time that is not set and leads to the first step.
    QTest::newRow("time -1 unset") << -1.0 << 1.0;
    // Before the first time is the first step, not the last.
    QTest::newRow("time 0.5 before") << 0.5 << 1.0;
}

void TestSimulation::timeToStep()
{
    QFETCH(double, time);
    QFETCH(double, step);

    SFixture f;
    f.simulation.AddTimeStep(1.0, 10);
    f.simulation.AddTimeStep(2.0, 20);
    f.simulation.AddTimeStep(4.0, 40);
    QCOMPARE(f.simulation.GetStepAtTime(time), step);
    // And back, inside the table.
    if (time >= 1.0 && time <= 4.0)
        QCOMPARE(f.simulation.GetTimeAtStep(f.simulation.GetStepAtTime(time)), time);
}

void TestSimulation::timeCodes()
{
    SFixture f;
    f.simulation.AddTimeStep(1.0, 100);
    f.simulation.AddTimeStep(2.0, 200);
    f.simulation.AddTimeStep(4.0, 400);
    // Steps 2 and 3 have the codes 200 and 400, so step 2.5 lies at 300. The uneven spacing would
    // reveal a conversion that worked from the times' range alone.
    QCOMPARE(f.simulation.GetTimeCodeAtStep(2.5), 300.0);
    QCOMPARE(f.simulation.GetTimeCodeAtTime(3.0), 300.0);
    QCOMPARE(f.simulation.GetTimeCodeAtTime(0.5), 100.0);
    QCOMPARE(f.simulation.GetStepAtTimeCode(300.0), 2.5);
    // Goes from code to time through the position between the entries: 300 is halfway from 200 to
    // 400, so the time is halfway from 2 to 4.
    QCOMPARE(f.simulation.GetTimeAtTimeCode(300.0), 3.0);
    QCOMPARE(f.simulation.GetSolutionTime(400.0), 4.0);
    QCOMPARE(f.simulation.GetTimeRange(), qMakePair(1.0, 4.0));
}

void TestSimulation::addTimeStepKeepsOrder_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("expectedTimes");
    QTest::addColumn<SimulationIdList>("expectedCodes");

    // Codes are the position in the input, from 1.
    QTest::newRow("ascending") << QVector<double>{1, 2, 3} << QVector<double>{1, 2, 3} << SimulationIdList{1, 2, 3};
    QTest::newRow("descending") << QVector<double>{3, 2, 1} << QVector<double>{1, 2, 3} << SimulationIdList{3, 2, 1};
    // The second 2.0 adds no entry of its own; it overwrites code 1 with code 2, so each time
    // occurs once.
    QTest::newRow("same time replaces the code")
        << QVector<double>{2.0, 2.0} << QVector<double>{2.0} << SimulationIdList{2};
    // -1 is the value for no time, so it must not become an entry. The code 2 shows that the
    // position in the input still counts.
    QTest::newRow("-1 ignored") << QVector<double>{-1.0, 5.0} << QVector<double>{5.0} << SimulationIdList{2};
    // NaN compares false with every number, so it has no place in a sorted table and would upset
    // the search.
    QTest::newRow("NaN ignored") << QVector<double>{std::nan(""), 5.0} << QVector<double>{5.0} << SimulationIdList{2};
    // The time 3 comes at positions 4 and 6 and keeps the later code 6. Eight inputs therefore
    // give seven entries, with 0.5 from position 7 in front.
    QTest::newRow("mixed") << QVector<double>{5, 1, 9, 3, 7, 3, 0.5, 8}
                           << QVector<double>{0.5, 1, 3, 5, 7, 8, 9} << SimulationIdList{7, 2, 6, 1, 5, 8, 3};
}

void TestSimulation::addTimeStepKeepsOrder()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, expectedTimes);
    QFETCH(SimulationIdList, expectedCodes);

    SFixture f;
    for (int i = 0; i < times.size(); ++i)
        f.simulation.AddTimeStep(times.at(i), i + 1);
    QCOMPARE(f.simulation.GetTimeStepCount(), qint64(expectedTimes.size()));
    for (int i = 0; i < expectedTimes.size(); ++i) {
        // A whole step lands exactly on an entry, so the values can be read back without
        // interpolation.
        QCOMPARE(f.simulation.GetTimeAtStep(i + 1), expectedTimes.at(i));
        QCOMPARE(f.simulation.GetTimeCodeAtStep(i + 1), double(expectedCodes.at(i)));
    }
}

void TestSimulation::emptyTimeTable()
{
    SFixture f;
    QCOMPARE(f.simulation.GetTimeStepCount(), qint64(0));
    // Without entries there is nothing to clamp to or interpolate between, so the conversions and
    // both ends of the range give -1.
    QCOMPARE(f.simulation.GetTimeAtStep(1.0), -1.0);
    QCOMPARE(f.simulation.GetTimeCodeAtStep(1.0), -1.0);
    QCOMPARE(f.simulation.GetStepAtTime(3.0), -1.0);
    QCOMPARE(f.simulation.GetStepAtTimeCode(3.0), -1.0);
    QCOMPARE(f.simulation.GetTimeRange(), qMakePair(-1.0, -1.0));
}

void TestSimulation::runState_data()
{
    QTest::addColumn<bool>("hasProcess");
    // The numbers are those of QProcess::ProcessState: 0 not running, 1 starting, 2 running. A
    // starting process already counts as a run.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("running");

    QTest::newRow("no process") << false << 0 << false;
    QTest::newRow("not running") << true << 0 << false;
    QTest::newRow("starting") << true << 1 << true;
    QTest::newRow("running") << true << 2 << true;
}

void TestSimulation::runState()
{
    QFETCH(bool, hasProcess);
    QFETCH(int, state);
    QFETCH(bool, running);

    SFixture f;
    CFakeProcess process;
    process.m_state = state;
    if (hasProcess)
        f.host.m_processes.insert(kSim, &process);
    QCOMPARE(f.simulation.IsRunning(), running);
    QCOMPARE(f.simulation.GetProcess(), hasProcess ? &process : nullptr);
    // Having nothing to stop counts as success too, so a caller need not ask IsRunning first.
    QVERIFY(f.simulation.KillRun());
    // Kill reaches the process just when it is starting or running; one that has ended is left
    // alone.
    QCOMPARE(process.m_kills, running ? 1 : 0);
}

void TestSimulation::workingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString run = dir.filePath("run");
    // The directory has to exist on disk, because a path that leads nowhere is answered with an
    // empty text.
    QVERIFY(QDir().mkpath(run));

    SFixture f;
    QCOMPARE(f.simulation.GetWorkingDirectory(), QString());
    f.simulation.SetString("Run.WorkingDirectory", run, "");
    QCOMPARE(f.simulation.GetWorkingDirectory(), run);

    f.simulation.SetString("Run.WorkingDirectory", dir.filePath("missing"), "");
    QCOMPARE(f.simulation.GetWorkingDirectory(), QString());
    // A directory asked for but missing is not swapped for the file's.
    f.simulation.SetFilePath(run + "/../case.vorna");
    QCOMPARE(f.simulation.GetWorkingDirectory(), QString());
    // The empty text equals the default and removes the entry. Just now, with no directory asked
    // for, may the file's own folder be used.
    f.simulation.SetString("Run.WorkingDirectory", QString(), "");
    // The file path went through "run/..", so the result must be the cleaned absolute path. The
    // file itself is not there; its folder is enough.
    QCOMPARE(f.simulation.GetWorkingDirectory(), QDir(dir.path()).absolutePath());
    // The folder gone does not exist, so the fallback is checked on disk like a directory that was
    // set.
    f.simulation.SetFilePath(dir.filePath("gone/case.vorna"));
    QCOMPARE(f.simulation.GetWorkingDirectory(), QString());
}

void TestSimulation::nameAndToolTip()
{
    SFixture f;
    f.simulation.SetName("Wing");
    // Setting the same name again must not tell the host; the list below holds one change for two
    // calls.
    f.simulation.SetName("Wing");
    QCOMPARE(f.host.m_nameChanges, QList<qint64>({kSim}));
    QCOMPARE(f.simulation.GetName(), QString("Wing"));
    // Without a tool tip of its own the simulation shows its name.
    QCOMPARE(f.simulation.GetToolTip(), QString("Wing"));
    f.simulation.SetToolTip("Wing, run 2");
    QCOMPARE(f.simulation.GetToolTip(), QString("Wing, run 2"));
    f.simulation.SetName("");
    QCOMPARE(f.host.m_nameChanges.size(), 2);
}

void TestSimulation::simulationIdStampsItems()
{
    SFixture f;
    f.AddPlain(2);
    // The items carry the simulation's id themselves, so a change has to reach those that already
    // exist.
    f.simulation.SetSimulationId(12);
    QCOMPARE(f.Item(1)->GetSimulationId(), qint64(12));
    QCOMPARE(f.Item(2)->GetSimulationId(), qint64(12));
    QCOMPARE(f.simulation.GetSimulationId(), qint64(12));
}

void TestSimulation::buildSelectablesFromSourceViewer()
{
    SFixture f;
    f.AddPlain(2);
    f.Item(1)->AddChild(2, false);
    f.host.m_viewers.insert(kSim, {10});
    // Source viewer -1 means there is none, so the selectables are made from the items alone.
    f.simulation.BuildSelectables(10, -1);
    f.host.Add(0, kSim, 20, 1); // a stale selectable in the target viewer
    f.host.m_viewers.insert(kSim, {10, 20});

    // Builds viewer 20 after the model of viewer 10. What viewer 20 held before is deleted first,
    // or item 1 would have two selectables there.
    f.simulation.BuildSelectables(20, 10);
    QCOMPARE(f.host.GetSelectables(20, kSim, -1, false).size(), 2);
    ISelectable *parent = f.Item(1)->GetSelectable(20);
    ISelectable *child = f.Item(2)->GetSelectable(20);
    QVERIFY(parent && child && parent != f.Item(1)->GetSelectable(10));
    // The parent has to be the one in the same viewer; a link into viewer 10 would tie the two
    // viewers together.
    QCOMPARE(child->GetParent(), parent);
    QCOMPARE(f.host.m_deleted.size(), 1);
}

void TestSimulation::defaultDisplayType()
{
    SFixture f;
    f.AddPlain(2);
    f.Item(2)->SetBool("Is2D", true, false);
    CFakeSelectable *plain = f.host.Add(0, kSim, 10, 1);
    CFakeSelectable *flat = f.host.Add(0, kSim, 10, 2);
    // No item has id 5. The selectable is treated like one of an item without the 2D flag and gets
    // type 2.
    CFakeSelectable *orphan = f.host.Add(0, kSim, 10, 5);
    f.simulation.SetDefaultDisplayType(plain);
    f.simulation.SetDefaultDisplayType(flat);
    f.simulation.SetDefaultDisplayType(orphan);
    QCOMPARE(plain->m_displayType, 2);
    QCOMPARE(flat->m_displayType, 1);
    QCOMPARE(orphan->m_displayType, 2);
}

void TestSimulation::refreshItemsUpdatesViewers()
{
    SFixture f;
    f.host.m_viewers.insert(kSim, {30, 10});
    f.simulation.RefreshItems();
    // Each viewer is updated once, in ascending order of the ids, although they were entered as
    // 30, 10.
    QCOMPARE(f.host.m_viewerUpdates, QList<qint64>({10, 30}));
}

void TestSimulation::selectableAndItemIdConversions()
{
    SFixture f;
    f.AddPlain(3);
    f.host.m_viewers.insert(kSim, {10});
    f.simulation.BuildSelectables(10, -1);
    const qint64 s1 = f.Item(1)->GetSelectable(10)->GetSelectableId();
    const qint64 s3 = f.Item(3)->GetSelectable(10)->GetSelectableId();
    // The result follows the order of the ids asked for, and the missing item 9 leaves no gap.
    QCOMPARE(f.simulation.GetSelectableIds({3, 9, 1}, 10), SimulationIdList({s3, s1}));
    // The unknown 777 is skipped, but the repeated s3 gives its item twice; repeats are not
    // removed here.
    QCOMPARE(f.simulation.GetItemIdsOfSelectables({s3, 777, s1, s3}, 10), SimulationIdList({3, 1, 3}));
    // The selectable belongs to viewer 10, so asking in viewer 20 finds nothing.
    QCOMPARE(f.simulation.GetItemIdsOfSelectables({s1}, 20), SimulationIdList());
}

void TestSimulation::itemKeysAndCounts()
{
    SFixture f;
    f.simulation.CreateItem(1, 0, false, -1, 3, 0);
    f.simulation.CreateItem(2, 0, false, -1, 3, 1);
    f.simulation.CreateItem(2, 0, false, -1, 6, 0);
    // Each point holds the id in x and the key in y, which keeps items with a shared id apart
    // where a plain id list could not.
    QCOMPARE(f.simulation.GetItemKeysOfKind(2), QList<QPoint>({QPoint(3, 1), QPoint(6, 0)}));
    QCOMPARE(f.simulation.GetItemIdsOfKind(1), SimulationIdList({3}));
    QCOMPARE(f.simulation.GetItemsOfKind(-1).size(), 3);
    QCOMPARE(f.simulation.GetTotalPointCount(), qint64(0));
    // The factory refuses kind -1, which elsewhere means all kinds; CreateItem reports this with
    // -1 instead of an id.
    QCOMPARE(f.simulation.CreateItem(-1, 0, false, -1, -1, 0), qint64(-1));
}

QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
