// Snapshots, the change brackets and undo and redo of a simulation.

#include "undodoubles.h"

#include <QtTest>

namespace
{
const QString kValue = QStringLiteral("Value");

// The getter below reads -1 when nothing is set, so -1 stands for the unset value throughout. One
// test relies on setting -1 giving the same state as never having set anything.
void SetValue(ISimulation &simulation, qint64 value)
{
    simulation.SetInt64(kValue, value, -1);
}

qint64 GetValue(const ISimulation &simulation)
{
    return simulation.GetInt64(kValue, -1);
}

// One recorded edit that sets the value.
void Edit(ISimulation &simulation, qint64 value)
{
    simulation.BeginChange();
    SetValue(simulation, value);
    // False asks for an undo entry. With true the change itself stays, but neither stack is
    // touched.
    simulation.EndChange(false);
}
} // namespace

// Each test builds its own host and simulation, so no stack or counter carries over. The host is
// declared first and is therefore destroyed after the simulation.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void nestedBracketsPushOnce();
    void unrecordedEdits_data();
    void unrecordedEdits();
    void oldestEditDropsAfterTheLimit();
    void undoRedoRestoreExactly_data();
    void undoRedoRestoreExactly();
    void undoAcrossReusedIds();
    void emptyStacksAndNewEdits();
    void entriesEqualToTheRestoredStateAreSkipped();
    void restoreReportsRefusedDisplayState();
    void snapshotHoldsDataThenEachViewersState_data();
    void snapshotHoldsDataThenEachViewersState();
    void unbalancedEndIsHarmless();
    void changesRepaintEveryView();
};

void TestUndo::nestedBracketsPushOnce()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {});

    simulation.BeginChange();
    simulation.BeginChange();
    SetValue(simulation, 1);
    simulation.EndChange(false);
    // The inner end only lowers the depth from 2 to 1. Nothing is pushed and the host hears
    // nothing until the outermost bracket closes.
    QCOMPARE(simulation.GetChangeDepth(), qint64(1));
    QCOMPARE(simulation.GetUndoCount(), 0);
    QCOMPARE(host.m_undoRedoUpdates, 0);
    simulation.EndChange(false);
    QCOMPARE(simulation.GetChangeDepth(), qint64(0));
    QCOMPARE(simulation.GetUndoCount(), 1);
    QCOMPARE(host.m_undoRedoUpdates, 1);

    simulation.Undo();
    // One Undo goes back to the state before the outer bracket, where the value was unset.
    QCOMPARE(GetValue(simulation), qint64(-1));
}

void TestUndo::unrecordedEdits_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("discard");
    QTest::addColumn<qint64>("valueAfter");

    QTest::newRow("no change") << false << false << qint64(1);
    // A discarded change is not rolled back: the value stays 7, it just cannot be undone.
    QTest::newRow("change discarded") << true << true << qint64(7);
    QTest::newRow("no change discarded") << false << true << qint64(1);
}

void TestUndo::unrecordedEdits()
{
    QFETCH(bool, change);
    QFETCH(bool, discard);
    QFETCH(qint64, valueAfter);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {4});
    // Two edits and one Undo leave the value at 1 with one entry on each stack, so both a wrongly
    // added undo entry and a wrongly cleared redo stack would show.
    Edit(simulation, 1);
    Edit(simulation, 2);
    simulation.Undo();
    QCOMPARE(simulation.GetUndoCount(), 1);
    QCOMPARE(simulation.GetRedoCount(), 1);
    // The edits and the Undo above may have raised the counter already, so the test compares with
    // this value instead of 0.
    const int updates = host.m_undoRedoUpdates;

    simulation.BeginChange();
    if (change)
        SetValue(simulation, 7);
    simulation.EndChange(discard);

    QCOMPARE(GetValue(simulation), valueAfter);
    QCOMPARE(simulation.GetUndoCount(), 1);
    QCOMPARE(simulation.GetRedoCount(), 1);
    QCOMPARE(host.m_undoRedoUpdates, updates);
}

void TestUndo::oldestEditDropsAfterTheLimit()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    // Runs from 0 to 100 inclusive, which makes 101 edits, one more than the stack holds.
    for (qint64 value = 0; value <= 100; ++value)
        Edit(simulation, value);
    QCOMPARE(simulation.GetUndoCount(), 100);

    // 101 edits: the first (from unset to 0) can no longer be undone.
    for (int i = 0; i < 100; ++i)
        simulation.Undo();
    // The entries left hold the values 99 down to 0. The dropped one held the unset state, so -1
    // can no longer be reached.
    QCOMPARE(GetValue(simulation), qint64(0));
    QCOMPARE(simulation.GetUndoCount(), 0);
    // Undo with an empty stack must change neither the value nor the redo stack, which still holds
    // its 100 entries.
    simulation.Undo();
    QCOMPARE(GetValue(simulation), qint64(0));
    QCOMPARE(simulation.GetRedoCount(), 100);

    for (int i = 0; i < 100; ++i)
        simulation.Redo();
    QCOMPARE(GetValue(simulation), qint64(100));
}

// Selects the case in undoRedoRestoreExactly. The table carries it as an int, so the enum needs no
// meta-type declaration.
enum Edit_e
{
    Edit_Record,
    Edit_AddItem,
    Edit_RemoveItem,
    Edit_ItemData,
    Edit_FirstViewer,
    Edit_SecondViewer,
    Edit_DataAndViewers
};

void TestUndo::undoRedoRestoreExactly_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("record") << int(Edit_Record);
    QTest::newRow("item added") << int(Edit_AddItem);
    QTest::newRow("item removed") << int(Edit_RemoveItem);
    QTest::newRow("item data") << int(Edit_ItemData);
    QTest::newRow("display in the first viewer") << int(Edit_FirstViewer);
    QTest::newRow("display in the second viewer") << int(Edit_SecondViewer);
    QTest::newRow("data and every viewer") << int(Edit_DataAndViewers);
}

void TestUndo::undoRedoRestoreExactly()
{
    QFETCH(int, edit);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(2);
    host.Show(&simulation, {10, 20, 30});
    // The items get the ids 1, 2 and 3 in the order they are added, and the cases below address
    // them by these ids. This setup runs outside a bracket, so it leaves no undo entry.
    simulation.Add(1, QStringLiteral("a"));
    simulation.Add(2, QStringLiteral("b"));
    simulation.Add(1, QStringLiteral("c"));
    simulation.m_display = {{10, "ten"}, {20, "twenty"}, {30, "thirty"}};
    // Save() and m_display are kept and compared separately, so that a loss of display state is
    // not hidden by correct data, or the reverse.
    const QByteArray before = simulation.Save();
    const QMap<qint64, QByteArray> displayBefore = simulation.m_display;

    simulation.BeginChange();
    switch (edit) {
    case Edit_Record:
        SetValue(simulation, 5);
        break;
    case Edit_AddItem:
        simulation.Add(2, QStringLiteral("d"));
        break;
    case Edit_RemoveItem:
        // Takes out "b", the middle one of the three, so Undo has to bring back a removed item
        // while its neighbours still exist.
        simulation.RemoveItem(2, 0);
        break;
    case Edit_ItemData:
        // Item 3 is "c". Only the item's own data changes; the number of items stays the same.
        simulation.GetItem(3, 0)->SetString(QStringLiteral("Value"), QStringLiteral("changed"), QString());
        break;
    case Edit_FirstViewer:
        // Only display state changes here, with no change to the simulation's data, and it must
        // still be enough to push an entry.
        simulation.m_display[10] = "ten changed";
        break;
    case Edit_SecondViewer:
        simulation.m_display[20] = "twenty changed";
        break;
    case Edit_DataAndViewers:
        SetValue(simulation, 9);
        simulation.RemoveItem(1, 0);
        // Changes the state of all three viewers along with the data, and one entry has to cover
        // everything.
        for (auto it = simulation.m_display.begin(); it != simulation.m_display.end(); ++it)
            it.value() += " changed";
        break;
    }
    simulation.EndChange(false);
    QCOMPARE(simulation.GetUndoCount(), 1);
    const QByteArray after = simulation.Save();
    const QMap<qint64, QByteArray> displayAfter = simulation.m_display;

    simulation.Undo();
    // The saved bytes must match exactly, not just the values that were edited.
    QCOMPARE(simulation.Save(), before);
    QCOMPARE(simulation.m_display, displayBefore);
    QVERIFY(simulation.IdentitiesUnique());
    QCOMPARE(simulation.GetUndoCount(), 0);
    QCOMPARE(simulation.GetRedoCount(), 1);

    // Redo must reach the edited state in full and move the entry back to the undo stack, so the
    // counts swap again.
    simulation.Redo();
    QCOMPARE(simulation.Save(), after);
    QCOMPARE(simulation.m_display, displayAfter);
    QCOMPARE(simulation.GetUndoCount(), 1);
    QCOMPARE(simulation.GetRedoCount(), 0);
}

void TestUndo::undoAcrossReusedIds()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(3);
    host.Show(&simulation, {});
    simulation.Add(1, QStringLiteral("one"));
    simulation.Add(1, QStringLiteral("two"));
    simulation.Add(1, QStringLiteral("three"));
    // Gives item 3 extra data, which is read back through SaveExtraData after the Undo to show
    // that it is restored too.
    simulation.GetItem(3, 0)->SetString(QStringLiteral("Link.Data"), QStringLiteral("settings of three"), QString());
    simulation.Add(2, QStringLiteral("four"));
    // Id 4 has now been used and given up, so the next free id is 5 although the highest id left
    // is 3.
    simulation.RemoveItem(4, 0);
    const QByteArray before = simulation.Save();

    // A new item does not take a deleted one's id; one of another kind
    // that comes under that id (as bytes loaded may bring) replaces it.
    simulation.BeginChange();
    simulation.RemoveItem(3, 0);
    QCOMPARE(simulation.GetNextItemId(), qint64(5));
    // The third argument asks for id 3 explicitly. Without it the item would be due the next id,
    // 5.
    QCOMPARE(simulation.Add(2, QStringLiteral("newcomer"), 3), qint64(3));
    simulation.EndChange(false);
    const QByteArray after = simulation.Save();

    simulation.Undo();
    QVERIFY(simulation.IdentitiesUnique());
    QCOMPARE(simulation.GetItemCount(), 3);
    // Id 3 now belongs to the newcomer of kind 2, so Undo cannot just refill the item found under
    // that id; it has to end up with one of kind 1, with the old value and extra data.
    const CItem *restored = simulation.GetItem(3, 0);
    QVERIFY(restored);
    QCOMPARE(restored->GetKind(), qint64(1));
    QCOMPARE(restored->GetString(QStringLiteral("Value"), QString()), QStringLiteral("three"));
    QCOMPARE(restored->SaveExtraData(), QByteArray("settings of three"));
    QCOMPARE(simulation.Save(), before);

    // The same swap in the other direction: kind 1 gives way to kind 2 under the same id.
    simulation.Redo();
    QVERIFY(simulation.IdentitiesUnique());
    QCOMPARE(simulation.GetItem(3, 0)->GetKind(), qint64(2));
    QCOMPARE(simulation.Save(), after);
}

void TestUndo::emptyStacksAndNewEdits()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    // Both calls find empty stacks and must leave everything as it was.
    simulation.Undo();
    simulation.Redo();
    QCOMPARE(simulation.GetUndoCount(), 0);
    QCOMPARE(simulation.GetRedoCount(), 0);
    QCOMPARE(GetValue(simulation), qint64(-1));

    Edit(simulation, 1);
    Edit(simulation, 2);
    simulation.Undo();
    QCOMPARE(simulation.GetRedoCount(), 1);
    // A new edit clears the redo stack, since the undone value 2 no longer follows from the
    // current state. The undo stack then holds the unset state and the value 1.
    Edit(simulation, 3);
    QCOMPARE(simulation.GetRedoCount(), 0);
    QCOMPARE(simulation.GetUndoCount(), 2);
    // There is nothing left to redo, so the value stays 3.
    simulation.Redo();
    QCOMPARE(GetValue(simulation), qint64(3));
    simulation.Undo();
    QCOMPARE(GetValue(simulation), qint64(1));
}

void TestUndo::entriesEqualToTheRestoredStateAreSkipped()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    Edit(simulation, 1);
    // A discarded edit back to the start, then a recorded one: the two
    // entries on the stack hold the same state.
    simulation.BeginChange();
    // Setting -1 brings back the state before the first edit, but as a discarded change it pushes
    // nothing. The Edit to 5 then pushes this same state a second time.
    SetValue(simulation, -1);
    simulation.EndChange(true);
    Edit(simulation, 5);
    QCOMPARE(simulation.GetUndoCount(), 2);

    simulation.Undo();
    QCOMPARE(GetValue(simulation), qint64(-1));
    // One Undo uses up both entries. If the second one stayed, the next Undo would appear to do
    // nothing.
    QCOMPARE(simulation.GetUndoCount(), 0);

    simulation.Redo();
    QCOMPARE(GetValue(simulation), qint64(5));
}

void TestUndo::restoreReportsRefusedDisplayState()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(4);
    host.Show(&simulation, {1});
    // The snapshot below is taken with this text as the viewer's state; restoring it later is
    // expected to fail.
    simulation.m_display[1] = "refuse";
    const QByteArray snapshot = simulation.CreateSnapshot();
    simulation.m_display[1] = "other";
    QVERIFY(!simulation.IsCurrentState(snapshot));
    QVERIFY(!simulation.RestoreSnapshot(snapshot));
    // The refused state is reported through the return value and the viewer keeps the state it
    // had.
    QCOMPARE(simulation.m_display.value(1), QByteArray("other"));

    // A snapshot that is one byte short must also be reported as a failure.
    QVERIFY(!simulation.RestoreSnapshot(snapshot.left(snapshot.size() - 1)));
    // Empty bytes never match, since even a simulation without viewers writes its record and a
    // viewer count.
    QVERIFY(!simulation.IsCurrentState(QByteArray()));
}

void TestUndo::snapshotHoldsDataThenEachViewersState_data()
{
    QTest::addColumn<QList<qint64>>("viewers");
    QTest::addColumn<QList<QByteArray>>("states");
    QTest::newRow("no viewer") << QList<qint64>() << QList<QByteArray>();
    // QDataStream writes a null byte array with the length 0xFFFFFFFF, unlike an empty one with
    // length 0, so the snapshot has to keep the two apart.
    QTest::newRow("one viewer, no state") << QList<qint64>{2} << QList<QByteArray>{QByteArray()};
    QTest::newRow("two viewers") << QList<qint64>{2, 7}
                                 << QList<QByteArray>{QByteArray(70000, 'a'), QByteArray("b")};
}

// The bytes in their order: the record, the viewer count, the viewers, then
// each viewer's state; nothing else, whatever room the writing took.
void TestUndo::snapshotHoldsDataThenEachViewersState()
{
    QFETCH(QList<qint64>, viewers);
    QFETCH(QList<QByteArray>, states);
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(3);
    Edit(simulation, 12);
    host.Show(&simulation, viewers);
    // The two lists run in parallel: states holds one entry for each viewer.
    for (int n = 0; n < viewers.size(); ++n)
        simulation.m_display[viewers.at(n)] = states.at(n);

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // The cast fixes the count at 4 bytes whatever type size() returns. With two viewers, the
    // count and the 8-byte ids take 4 + 16 = 20 bytes, and the states follow, each with a 4-byte
    // length in front.
    out << simulation.Save() << qint32(viewers.size());
    for (qint64 viewer : viewers)
        out << viewer;
    for (const QByteArray &state : states)
        out << state;
    const QByteArray snapshot = simulation.CreateSnapshot();
    QCOMPARE(snapshot, expected);
    QVERIFY(simulation.IsCurrentState(snapshot));
}

void TestUndo::unbalancedEndIsHarmless()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.EndChange(false);
    // The depth must stay at 0. At -1, the next BeginChange would only bring it back to 0 and the
    // brackets would no longer line up, which the Edit below would show.
    QCOMPARE(simulation.GetChangeDepth(), qint64(0));
    Edit(simulation, 1);
    QCOMPARE(simulation.GetUndoCount(), 1);
}

void TestUndo::changesRepaintEveryView()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {3, 5});

    // A recorded change, Undo and Redo each repaint both views at once.
    Edit(simulation, 1);
    // Each view is listed once, in the order given to Show. The list keeps growing, so it is
    // cleared before each further step.
    QCOMPARE(host.m_redrawnViewers, (QList<qint64>{3, 5}));
    host.m_redrawnViewers.clear();
    simulation.Undo();
    QCOMPARE(host.m_redrawnViewers, (QList<qint64>{3, 5}));
    host.m_redrawnViewers.clear();
    simulation.Redo();
    QCOMPARE(host.m_redrawnViewers, (QList<qint64>{3, 5}));

    // A bracket that changed nothing repaints nothing.
    host.m_redrawnViewers.clear();
    simulation.BeginChange();
    simulation.EndChange(false);
    QVERIFY(host.m_redrawnViewers.isEmpty());
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
