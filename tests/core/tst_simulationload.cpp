// Saving a simulation into bytes and loading bytes back into live items.

#include "undodoubles.h"
#include "warningscope.h"

#include <QDataStream>
#include <QtTest>

#include <functional>

namespace
{
QString ValueOf(const ISimulation &simulation, qint64 id, qint64 key)
{
    const CItem *item = simulation.GetItem(id, key);
    return item ? item->GetString(QStringLiteral("Value"), QString()) : QStringLiteral("<none>");
}

// (id, key, kind) of every item in list order.
QString Layout(const ISimulation &simulation)
{
    QStringList parts;
    // Kind -1 asks for items of any kind. The order is kept in the result, so comparing two
    // layouts also checks the order of the list.
    for (const CItem *item : simulation.GetItemsOfKind(-1))
        parts.append(QStringLiteral("%1/%2/%3").arg(item->GetItemId()).arg(item->GetSecondaryKey()).arg(item->GetKind()));
    return parts.join(QLatin1Char(' '));
}

// The simulation bytes with each item entry passed through edit (id, kind and
// the item's own bytes), laid out again.
QByteArray EditEntries(const QByteArray &bytes, const std::function<void(qint64, qint64 &, QByteArray &)> &edit)
{
    // The entries have to be read in the exact order they were saved: id, key, kind, sub kind,
    // bytes. The count is copied as it stands, so an edit can alter an entry but can't add or drop
    // one.
    QDataStream in(bytes);
    QByteArray record;
    qint64 count = 0;
    in >> record >> count;
    QByteArray edited;
    QDataStream out(&edited, QIODevice::WriteOnly);
    out << record << count;
    for (qint64 i = 0; i < count; ++i) {
        qint64 id = 0, key = 0, kind = 0, subKind = 0;
        QByteArray itemBytes;
        in >> id >> key >> kind >> subKind >> itemBytes;
        // The id goes by value and serves to pick an entry; kind and bytes go by reference and are
        // written back. Shortened bytes get a matching new length when streamed out, so the
        // entries after them still read correctly.
        edit(id, kind, itemBytes);
        out << id << key << kind << subKind << itemBytes;
    }
    return edited;
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row.
class TestSimulationLoad : public QObject
{
    Q_OBJECT

private slots:
    void saveLayout();
    void loadMatches_data();
    void loadMatches();
    void loadKeepsLiveItems();
    void badBytesChangeNothing_data();
    void badBytesChangeNothing();
    void everyCutOffIsRefused();
    void refusedItemChangesNothing_data();
    void refusedItemChangesNothing();
    void mergeLoadWithOffset();
};

// Pins the saved format field by field: the simulation's own record, a 64-bit count, then five
// fields per item. A change in order or width breaks this test even if Save and Load still agree
// with each other.
void TestSimulationLoad::saveLayout()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetString(QStringLiteral("Name"), QStringLiteral("Wing"), QString());

    // No items: the record's bytes and a zero count.
    CDataPack record;
    record.SetString(QStringLiteral("Name"), QStringLiteral("Wing"), QString());
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // The cast matters: a plain 0 would be streamed as a 32-bit int and the expected bytes
        // would be four short.
        out << record.Save() << qint64(0);
    }
    QCOMPARE(simulation.Save(), expected);

    simulation.Add(1, QStringLiteral("a"));
    // Kind 2, sub kind 1, id 7, key 3: four different numbers, so two fields swapped in the saved
    // entry would show up below.
    simulation.CreateItem(2, 1, false, -1, 7, 3);
    const QByteArray bytes = simulation.Save();
    QDataStream in(bytes);
    QByteArray storedRecord;
    qint64 count = 0;
    in >> storedRecord >> count;
    QCOMPARE(storedRecord, record.Save());
    QCOMPARE(count, qint64(2));
    // Each row is id, key, kind, sub kind. The first item was added without an id or key and is
    // expected to get id 1 and key 0.
    const qint64 expectedFields[2][4] = {{1, 0, 1, 0}, {7, 3, 2, 1}};
    for (int i = 0; i < 2; ++i) {
        qint64 id = 0, key = 0, kind = 0, subKind = 0;
        QByteArray itemBytes;
        in >> id >> key >> kind >> subKind >> itemBytes;
        QCOMPARE(id, expectedFields[i][0]);
        QCOMPARE(key, expectedFields[i][1]);
        QCOMPARE(kind, expectedFields[i][2]);
        QCOMPARE(subKind, expectedFields[i][3]);
        QCOMPARE(itemBytes, simulation.GetItem(id, key)->Save());
    }
    // The end must be reached with nothing left over, and the status shows that no read ran past
    // it.
    QVERIFY(in.atEnd());
    QCOMPARE(in.status(), QDataStream::Ok);
}

// The values travel through the data table as int, which QFETCH can read without the enum being
// registered as a meta type.
enum LoadCase_e
{
    Load_Own,
    Load_BeforeAdd,
    Load_BeforeRemove,
    Load_KindChangedUnderId,
    Load_UnknownKind,
    Load_KeysUnderOneId,
    Load_IntoEmpty
};

void TestSimulationLoad::loadMatches_data()
{
    QTest::addColumn<int>("scenario");
    // The layout expected after the load, as id/key/kind per item. In most rows it equals the
    // source's layout, whatever the target held before.
    QTest::addColumn<QString>("layoutAfter");

    QTest::newRow("own bytes") << int(Load_Own) << "1/0/1 2/0/1 3/0/2";
    QTest::newRow("bytes from before an item was added") << int(Load_BeforeAdd) << "1/0/1 2/0/1 3/0/2";
    QTest::newRow("bytes from before an item was removed") << int(Load_BeforeRemove) << "1/0/1 2/0/1 3/0/2";
    QTest::newRow("other kind under the same id and key") << int(Load_KindChangedUnderId) << "1/0/1 2/0/1 3/0/2";
    // The entry of unknown kind is left out and the load still succeeds, so item 2 is missing here
    // while 1 and 3 arrive.
    QTest::newRow("kind the factory does not know") << int(Load_UnknownKind) << "1/0/1 3/0/2";
    QTest::newRow("several keys under one id") << int(Load_KeysUnderOneId) << "1/0/1 2/0/1 3/0/2 3/1/1 3/2/1";
    QTest::newRow("into an empty simulation") << int(Load_IntoEmpty) << "1/0/1 2/0/1 3/0/2";
}

// Brings a target into the state its row names, loads the source's bytes, and checks that the
// target then matches the source. The factory call count tells items reused in place from items
// made anew.
void TestSimulationLoad::loadMatches()
{
    QFETCH(int, scenario);
    QFETCH(QString, layoutAfter);

    CUndoTestHost host;
    CUndoTestSimulation source;
    // Source and target have different simulation ids, 5 and 6, so the check near the end can tell
    // whether loaded items take the target's id or keep the one in the bytes.
    source.SetSimulationId(5);
    source.SetString(QStringLiteral("Name"), QStringLiteral("source"), QString());
    source.Add(1, QStringLiteral("one"));
    source.Add(1, QStringLiteral("two"));
    source.Add(2, QStringLiteral("three"));
    if (scenario == Load_KeysUnderOneId) {
        source.Add(1, QStringLiteral("three-one"), 3, 1);
        source.Add(1, QStringLiteral("three-two"), 3, 2);
    }
    // Handled apart with an early return: the target lacks item 2 afterwards, so the comparison
    // with the source's bytes further down could not hold.
    if (scenario == Load_UnknownKind) {
        // An entry of kind 9 at id 2.
        const QByteArray patched = EditEntries(source.Save(), [](qint64 id, qint64 &kind, QByteArray &) {
            if (id == 2)
                kind = 9;
        });
        CUndoTestSimulation target;
        target.SetSimulationId(6);
        // Two stale items take ids 1 and 2. Id 1 must receive the value "one", and id 2 must go,
        // because its entry can't be made into an item.
        target.Add(1, QStringLiteral("stale"));
        target.Add(1, QStringLiteral("stale"));
        QVERIFY(target.Load(patched, -1.0));
        QCOMPARE(Layout(target), layoutAfter);
        QCOMPARE(ValueOf(target, 1, 0), QStringLiteral("one"));
        QCOMPARE(ValueOf(target, 3, 0), QStringLiteral("three"));
        QVERIFY(target.IdentitiesUnique());
        return;
    }
    const QByteArray bytes = source.Save();

    CUndoTestSimulation target;
    target.SetSimulationId(6);
    // Number of items the final load may make through the factory. Cases that load once beforehand
    // reset the counter, so that only the second load is counted.
    int expectedCreated = 0;
    switch (scenario) {
    case Load_Own:
    case Load_KeysUnderOneId:
        QVERIFY(target.Load(bytes, -1.0));
        expectedCreated = 0;
        target.m_factoryCalls = 0;
        break;
    case Load_BeforeAdd:
        QVERIFY(target.Load(bytes, -1.0));
        // The extra item isn't in the bytes, so the load must remove it without making anything:
        // the expected count stays 0.
        target.Add(1, QStringLiteral("added later"));
        target.m_factoryCalls = 0;
        break;
    case Load_BeforeRemove:
        QVERIFY(target.Load(bytes, -1.0));
        // Item 2 is in the bytes but no longer in the target, so exactly one item has to be made;
        // 1 and 3 are reused.
        target.RemoveItem(2, 0);
        target.m_factoryCalls = 0;
        expectedCreated = 1;
        break;
    case Load_KindChangedUnderId:
        // Item 3 deleted and an item of another kind under its id, as
        // bytes loaded may bring (a new one takes a new id).
        QVERIFY(target.Load(bytes, -1.0));
        target.RemoveItem(3, 0);
        // The id is passed explicitly to land on 3 again. The newcomer has kind 1 and the bytes
        // say kind 2, so it can't be loaded in place and one item must be made.
        QCOMPARE(target.Add(1, QStringLiteral("newcomer"), 3), qint64(3));
        target.m_factoryCalls = 0;
        expectedCreated = 1;
        break;
    case Load_IntoEmpty:
        // Nothing was loaded before, so all three items come from the factory.
        expectedCreated = 3;
        break;
    }
    QVERIFY(target.Load(bytes, -1.0));

    QCOMPARE(Layout(target), layoutAfter);
    QCOMPARE(target.m_factoryCalls, expectedCreated);
    QVERIFY(target.IdentitiesUnique());
    QCOMPARE(target.GetString(QStringLiteral("Name"), QString()), QStringLiteral("source"));
    QCOMPARE(ValueOf(target, 2, 0), QStringLiteral("two"));
    QCOMPARE(ValueOf(target, 3, 0), QStringLiteral("three"));
    for (const CItem *item : target.GetItemsOfKind(-1))
        QCOMPARE(item->GetSimulationId(), qint64(6));
    // Saving again gives the loaded bytes, but for the simulation id that
    // each item carries.
    source.SetSimulationId(6);
    QCOMPARE(target.Save(), source.Save());
}

// Loading over matching items must fill the existing objects, not replace them, so pointers held
// elsewhere stay valid across a load.
void TestSimulationLoad::loadKeepsLiveItems()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    simulation.Add(1, QStringLiteral("a"));
    simulation.Add(1, QStringLiteral("b"));
    const QByteArray bytes = simulation.Save();
    const CItem *first = simulation.GetItem(1, 0);
    const CItem *second = simulation.GetItem(2, 0);
    // Gives the load something to restore: without this edit the value check below would pass even
    // if the load did nothing.
    simulation.GetItem(2, 0)->SetString(QStringLiteral("Value"), QStringLiteral("edited"), QString());

    QVERIFY(simulation.Load(bytes, -1.0));
    QCOMPARE(simulation.GetItem(1, 0), first);
    QCOMPARE(simulation.GetItem(2, 0), second);
    QCOMPARE(ValueOf(simulation, 2, 0), QStringLiteral("b"));
    QCOMPARE(simulation.Save(), bytes);
}

void TestSimulationLoad::badBytesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset");

    // Builds a block whose count is independent of the number of ids, so the two can disagree. The
    // entries share one item's bytes and the kind 1; just the id differs between them.
    auto block = [](qint64 count, const QList<qint64> &ids, qint64 key = 0, qint64 lastItemId = 0) {
        CDataPack record;
        record.SetInt64(QStringLiteral("LastItemId"), lastItemId, 0);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << record.Save() << count;
        CUndoTestItem item;
        for (qint64 id : ids)
            out << id << key << qint64(1) << qint64(0) << item.Save();
        return bytes;
    };
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("record only") << QByteArray::fromHex("00000000") << qint64(0);
    QTest::newRow("negative count") << block(-1, {}) << qint64(0);
    // One entry against the largest possible count: the load must refuse this without first trying
    // to make room for that many items.
    QTest::newRow("count beyond the bytes") << block(Q_INT64_C(0x7fffffffffffffff), {1}) << qint64(0);
    QTest::newRow("one entry fewer than counted") << block(3, {1, 2}) << qint64(0);
    // The id is 15 below the largest qint64. Adding the offset 100 overflows, while in the next
    // row adding 15 lands exactly on the largest value, which fits but leaves no id to follow it.
    QTest::newRow("id overflows with the offset") << block(1, {Q_INT64_C(0x7ffffffffffffff0)}) << qint64(100);
    QTest::newRow("largest id leaves no next id") << block(1, {Q_INT64_C(0x7ffffffffffffff0)}) << qint64(15);
    // The first entry is good and the second is not, so refusing must also keep the good one from
    // taking effect.
    QTest::newRow("id 0") << block(2, {1, 0}) << qint64(0);
    QTest::newRow("id -1") << block(1, {-1}) << qint64(0);
    // -5 plus the offset 3 is -2, still below 1: the range holds for the id after the shift.
    QTest::newRow("id below 1 with the offset") << block(1, {-5}) << qint64(3);
    // -1 is "any key" to every look-up: such an item could be neither found
    // again nor removed alone.
    QTest::newRow("key -1") << block(1, {1}, -1) << qint64(0);
    QTest::newRow("largest removed id leaves no next id")
        << block(1, {1}, 0, Q_INT64_C(0x7fffffffffffffff)) << qint64(0);
    QTest::newRow("largest removed id below 0") << block(1, {1}, 0, -2) << qint64(0);
    QTest::newRow("record not a record") << QByteArray::fromHex("00000003ffffff0000000000000000") << qint64(0);
}

// Each row must be refused as a whole, with the simulation's saved bytes unchanged and exactly one
// warning that mentions "corrupt".
void TestSimulationLoad::badBytesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetString(QStringLiteral("Name"), QStringLiteral("kept"), QString());
    simulation.Add(1, QStringLiteral("a"));
    simulation.Add(2, QStringLiteral("b"));
    simulation.SetItemIdOffset(offset);
    // Taken after the offset is set, so the comparison below shows just what the load did.
    const QByteArray before = simulation.Save();

    CWarningScope warnings;
    QVERIFY(!simulation.Load(bytes, -1.0));
    QCOMPARE(simulation.Save(), before);
    QCOMPARE(CWarningScope::Warnings().size(), 1);
    QVERIFY(CWarningScope::Warnings().first().contains(QStringLiteral("corrupt")));
}

// Cuts a good block at each length from 0 to one byte short of whole. One target serves all
// lengths, so a change left behind by any refused load fails the comparison.
void TestSimulationLoad::everyCutOffIsRefused()
{
    CUndoTestHost host;
    CUndoTestSimulation source;
    source.SetString(QStringLiteral("Name"), QStringLiteral("cut"), QString());
    source.Add(1, QStringLiteral("a"));
    source.Add(2, QStringLiteral("b"));
    const QByteArray bytes = source.Save();

    CUndoTestSimulation target;
    target.Add(1, QStringLiteral("untouched"));
    const QByteArray before = target.Save();
    CWarningScope warnings;
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY2(!target.Load(bytes.left(length), -1.0), qPrintable(QString::number(length)));
        QCOMPARE(target.Save(), before);
    }
}

// Unlike the rows of bad bytes, these cases have a block that reads well from outside; the refusal
// comes from a single item, after others may already have been loaded, made or removed.
enum RefusalCase_e
{
    Refuse_InPlace,
    Refuse_NewItem,
    Refuse_ReplacingOtherKind,
    Refuse_CutItemBytes,
    Refuse_AfterARemoval,
    Refuse_ChildIdOverflowsInMerge,
    Refuse_AfterAMadeItemSharingAnIdReachesALoadedItem,
    Refuse_AfterAMadeItemSharingAnIdReachesALaterItem
};

void TestSimulationLoad::refusedItemChangesNothing_data()
{
    QTest::addColumn<int>("scenario");

    QTest::newRow("item loaded in place refuses its bytes") << int(Refuse_InPlace);
    QTest::newRow("new item refuses its bytes") << int(Refuse_NewItem);
    QTest::newRow("item replacing one of another kind refuses") << int(Refuse_ReplacingOtherKind);
    QTest::newRow("item bytes cut off inside a whole block") << int(Refuse_CutItemBytes);
    QTest::newRow("refusal in bytes that no longer hold an item") << int(Refuse_AfterARemoval);
    QTest::newRow("child id overflows with the merge offset") << int(Refuse_ChildIdOverflowsInMerge);
    // A made item under a kept one's id, with another key, goes in the
    // rollback: what it takes from the items it reaches is the kept one's.
    QTest::newRow("made item sharing an id reaches an item loaded in place")
        << int(Refuse_AfterAMadeItemSharingAnIdReachesALoadedItem);
    QTest::newRow("made item sharing an id reaches an item not yet loaded")
        << int(Refuse_AfterAMadeItemSharingAnIdReachesALaterItem);
}

// Checks the rollback: when one item refuses, values, links, list order and the live objects
// themselves must all be as they were before the load.
void TestSimulationLoad::refusedItemChangesNothing()
{
    QFETCH(int, scenario);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(2);
    host.Show(&simulation, {});
    simulation.SetString(QStringLiteral("Name"), QStringLiteral("kept"), QString());
    simulation.Add(1, QStringLiteral("a"));
    simulation.Add(1, QStringLiteral("b"));
    simulation.Add(2, QStringLiteral("c"));
    // Item 2 depends on item 1 or 3, as a forcing on its zone.
    const qint64 reached = scenario == Refuse_AfterAMadeItemSharingAnIdReachesALaterItem ? 3 : 1;
    simulation.GetItem(2, 0)->SetInt64(QStringLiteral("DependsOn"), reached, -1);
    // The link is set from both ends. In the two cases with a made item 2/5, that item depends on
    // the same target under the same id 2, so undoing it must not take away the entry that belongs
    // to 2/0.
    simulation.GetItem(reached, 0)->AddDependedItem(2);
    // Kept as pointers: equal bytes alone would not show that an item had been deleted and rebuilt
    // during the rollback.
    const QList<CItem *> itemsBefore = simulation.GetItemsOfKind(-1);
    const QByteArray before = simulation.Save();

    // The bytes to load: the simulation as it is, changed as each case needs,
    // with a first item that loads well before the refusal.
    CUndoTestSimulation source;
    QVERIFY(source.Load(before, -1.0));
    source.SetString(QStringLiteral("Name"), QStringLiteral("changed"), QString());
    // Item 1 loads before the refusal, so its new value must be undone as well.
    source.GetItem(1, 0)->SetString(QStringLiteral("Value"), QStringLiteral("changed"), QString());
    const QString refuse = QStringLiteral("RefuseLoad");
    switch (scenario) {
    case Refuse_InPlace:
        // The flag is stored in the item and so travels in its saved bytes; the refusal comes when
        // those bytes are loaded into the simulation under test.
        source.GetItem(2, 0)->SetBool(refuse, true, false);
        break;
    case Refuse_NewItem:
        source.GetItem(source.Add(1, QStringLiteral("new")), 0)->SetBool(refuse, true, false);
        break;
    case Refuse_ReplacingOtherKind:
        source.RemoveItem(3, 0);
        QCOMPARE(source.Add(1, QStringLiteral("other kind"), 3), qint64(3));
        source.GetItem(3, 0)->SetBool(refuse, true, false);
        break;
    case Refuse_AfterARemoval:
        // Item 2 is absent from the bytes and item 3 refuses. The item that the load would drop
        // must still be there afterwards, as the same object.
        source.RemoveItem(2, 0);
        source.GetItem(3, 0)->SetBool(refuse, true, false);
        break;
    case Refuse_AfterAMadeItemSharingAnIdReachesALoadedItem:
        source.GetItem(source.Add(1, QStringLiteral("same id"), 2, 5), 5)->SetInt64(QStringLiteral("DependsOn"), 1, -1);
        source.GetItem(3, 0)->SetBool(refuse, true, false);
        break;
    case Refuse_AfterAMadeItemSharingAnIdReachesALaterItem:
        // Item 2/5 depends on item 3, whose turn has not come when the refusal by 2/6 ends the
        // load.
        source.GetItem(source.Add(1, QStringLiteral("same id"), 2, 5), 5)->SetInt64(QStringLiteral("DependsOn"), 3, -1);
        source.GetItem(source.Add(1, QStringLiteral("refused"), 2, 6), 6)->SetBool(refuse, true, false);
        break;
    case Refuse_ChildIdOverflowsInMerge:
        source.GetItem(2, 0)->SetInt64List(QStringLiteral("#ChildIdList"), {Q_INT64_C(0x7ffffffffffffffe)}, {});
        simulation.SetMergeLoad(true);
        // With three items the next id is 4, so the offset is 3. The items' own ids become 4 to 6
        // and fit, but the child id is one below the largest qint64 and overflows: only the list
        // inside item 2 is at fault.
        simulation.SetItemIdOffset(simulation.GetNextItemId() - 1);
        break;
    default:
        break;
    }
    QByteArray bytes = source.Save();
    if (scenario == Refuse_CutItemBytes) {
        // Item 2's own bytes lose their end; the block around them stays whole.
        bytes = EditEntries(bytes, [](qint64 id, qint64 &, QByteArray &itemBytes) {
            if (id == 2)
                itemBytes.chop(3);
        });
    }

    CWarningScope warnings;
    QVERIFY(!simulation.Load(bytes, -1.0));
    QCOMPARE(simulation.Save(), before);
    QVERIFY(simulation.GetItemsOfKind(-1) == itemsBefore);
    QCOMPARE(CWarningScope::Warnings().size(), 1);
    const QString warning = CWarningScope::Warnings().first();
    QVERIFY2(warning.contains(QStringLiteral("corrupt")), qPrintable(warning));

    // What was put back takes a good load as before.
    simulation.SetMergeLoad(false);
    // Merge mode and offset are put back first; otherwise the load below would add to the items
    // instead of replacing them.
    simulation.SetItemIdOffset(0);
    source.RemoveItemsOfKind(-1);
    // The emptied source gives id 1 to its new item. It has kind 2 where the simulation has kind
    // 1, so this load must replace item 1 and remove 2 and 3.
    source.Add(2, QStringLiteral("only"));
    QVERIFY(simulation.Load(source.Save(), -1.0));
    QCOMPARE(Layout(simulation), QStringLiteral("1/0/2"));
    QCOMPARE(ValueOf(simulation, 1, 0), QStringLiteral("only"));
}

// In merge mode the loaded items join the present ones under shifted ids, and the simulation keeps
// its own record.
void TestSimulationLoad::mergeLoadWithOffset()
{
    CUndoTestHost host;
    CUndoTestSimulation other;
    other.SetString(QStringLiteral("Name"), QStringLiteral("other"), QString());
    other.Add(1, QStringLiteral("parent"));
    other.Add(1, QStringLiteral("child"));
    // The child list names item 2 by its id in these bytes, so it has to shift along with the
    // items.
    other.GetItem(1, 0)->SetInt64List(QStringLiteral("#ChildIdList"), {2}, {});
    const QByteArray bytes = other.Save();

    CUndoTestSimulation simulation;
    simulation.SetSimulationId(3);
    simulation.SetString(QStringLiteral("Name"), QStringLiteral("mine"), QString());
    simulation.Add(1, QStringLiteral("first"));
    simulation.Add(2, QStringLiteral("second"));
    simulation.SetMergeLoad(true);
    // The next id is 3, so the offset is 2: loaded ids 1 and 2 become 3 and 4, directly after the
    // present items, and the child list {2} becomes {4}.
    simulation.SetItemIdOffset(simulation.GetNextItemId() - 1);
    QVERIFY(simulation.Load(bytes, -1.0));

    QCOMPARE(Layout(simulation), QStringLiteral("1/0/1 2/0/2 3/0/1 4/0/1"));
    QCOMPARE(simulation.GetString(QStringLiteral("Name"), QString()), QStringLiteral("mine"));
    QCOMPARE(ValueOf(simulation, 1, 0), QStringLiteral("first"));
    QCOMPARE(ValueOf(simulation, 3, 0), QStringLiteral("parent"));
    QCOMPARE(ValueOf(simulation, 4, 0), QStringLiteral("child"));
    QCOMPARE(simulation.GetItem(3, 0)->GetInt64List(QStringLiteral("#ChildIdList"), {}), QVector<qint64>{4});

    // The same merge again finds its items and changes nothing.
    const QByteArray merged = simulation.Save();
    // The offset is still 2, not worked out again from the grown simulation, so the entries map to
    // 3 and 4 once more and meet the items made by the first merge.
    QVERIFY(simulation.Load(bytes, -1.0));
    QCOMPARE(simulation.Save(), merged);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSimulationLoad)
#include "tst_simulationload.moc"
