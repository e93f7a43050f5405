// The state record, the identity record and the drawable JSON of the
// selectable base: the records' bytes, a record equal to the current state,
// a count that does not match, cut records and drawables that refuse (which
// leave every drawable as it was), item references that name an item, none
// or one that is gone, the JSON array and its length.
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectablestatebytes.h"
#include "selectables/itemselectable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace
{
const qint64 kSelectableStateViewer = 71;
// Never reset, so drawables of different tests and data rows don't share an id in the drawable
// manager.
qint64 s_nextDrawableId = 7100;

// Holds its display state as a few bytes; refuses the state "bad", and
// refuses "half" after taking it, as a drawable applies the rest of a record
// whose legend part it refuses.
class CStateDrawable : public CTrackedDrawable
{
public:
    using CTrackedDrawable::CTrackedDrawable;
    QByteArray SaveState() const override { return state; }
    // "bad" is turned away before a member changes, while "half" is stored and counted before
    // false is returned. A caller that wants the old state back must therefore reload the refusing
    // drawable too.
    bool LoadState(const QByteArray &bytes, double version) override
    {
        if (bytes == "bad")
            return false;
        state = bytes;
        lastVersion = version;
        // Counts each state taken, including "half" and the old states given back after a refusal,
        // so a test can tell an untouched drawable from a restored one.
        ++loads;
        return bytes != "half";
    }
    // Fills the caller's object and also returns a copy of it.
    QJsonObject ToJson(QJsonObject &object) const override
    {
        object.insert(QStringLiteral("state"), QString::fromLatin1(state));
        return object;
    }
    // An object without "state" is refused before anything changes. Loads from JSON are not added
    // to the load counter.
    bool FromJson(const QJsonObject &object, double version) override
    {
        if (!object.contains(QStringLiteral("state")))
            return false;
        state = object.value(QStringLiteral("state")).toString().toLatin1();
        lastVersion = version;
        return true;
    }

    QByteArray state;
    double lastVersion = 0.0;
    int loads = 0;
};

// Registers the drawable under the owner's own viewer and simulation, then attaches it to the
// owner. The state is assigned directly rather than loaded, so the load counter still stands at 0
// when a test begins.
CStateDrawable *SelectableStateAddDrawable(CTestSelectable &owner, const QByteArray &state)
{
    auto *drawable = new CStateDrawable(s_nextDrawableId++, owner.GetViewerId(), owner.GetSimulationId());
    CDrawableManager::Instance()->AddDrawable(owner.GetViewerId(), owner.GetSimulationId(), drawable);
    owner.AddOwnDrawable(drawable);
    drawable->state = state;
    return drawable;
}

// The count is written apart from the list so that a test can make the two disagree. It takes 8
// bytes, and each state a 4-byte length and its bytes; a null state is only the length marker
// 0xffffffff. Record(2, {"one", QByteArray()}) is thus 8 + 7 + 4 = 19 bytes.
QByteArray Record(qint64 count, const QList<QByteArray> &states)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    for (const QByteArray &state : states)
        out << state;
    return bytes;
}
} // namespace

class TestSelectableState : public QObject
{
    Q_OBJECT

private slots:
    // The host is a member, so the installed pointer stays valid for all test functions.
    void initTestCase() { DocumentHost::Install(&m_host); }
    // Runs after every data row. Deferred deletions are posted events, and no event loop runs
    // between the rows to deliver them, so they are sent here.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void record();
    void loadRecord_data();
    void loadRecord();
    void cutRecords();
    void json();
    void identityRecord();
    void identityTest_data();
    void identityTest();

private:
    CFrameDocumentHost m_host;
};

void TestSelectableState::record()
{
    CTestSelectable owner(1, 3, kSelectableStateViewer, 5, false);
    SelectableStateAddDrawable(owner, "one");
    SelectableStateAddDrawable(owner, QByteArray());
    QCOMPARE(owner.SaveState(), Record(2, {"one", QByteArray()}));
    // A child's drawables are not part of the owner's record.
    CTestSelectable child(1, 3, kSelectableStateViewer, 6, false);
    SelectableStateAddDrawable(child, "child");
    owner.AddChild(&child, false);
    QCOMPARE(owner.SaveState(), Record(2, {"one", QByteArray()}));
    // Undoes the link while both objects exist; the child, declared later, is destroyed first.
    owner.RemoveChild(&child);
}

// Each row starts from two drawables in the states "a" and "b". The "loads" column adds up the
// states both have taken, including the old ones put back. For "x", "bad" the first takes "x" and
// then "a" again, which makes 2. For "x", "half" both take the new state and both take the old one
// back, which makes 4.
void TestSelectableState::loadRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("loads");

    QTest::newRow("new states") << Record(2, {"x", "y"}) << true << QByteArray("x") << QByteArray("y") << 2;
    QTest::newRow("the current state: nothing done") << Record(2, {"a", "b"}) << true << QByteArray("a")
                                                     << QByteArray("b") << 0;
    // The count is checked against the drawables before any of them is loaded, hence 0 loads
    // although the first two states would fit.
    QTest::newRow("one more than the drawables") << Record(3, {"x", "y", "z"}) << false << QByteArray("a")
                                                 << QByteArray("b") << 0;
    QTest::newRow("one fewer") << Record(1, {"x"}) << false << QByteArray("a") << QByteArray("b") << 0;
    // The first drawable takes its old state back.
    QTest::newRow("second drawable refuses") << Record(2, {"x", "bad"}) << false << QByteArray("a")
                                             << QByteArray("b") << 2;
    // Both take their old states back.
    QTest::newRow("second drawable refuses what it half took")
        << Record(2, {"x", "half"}) << false << QByteArray("a") << QByteArray("b") << 4;
    // An empty record lacks even the count, so it is a failure and not a record with nothing to
    // do.
    QTest::newRow("empty") << QByteArray() << false << QByteArray("a") << QByteArray("b") << 0;
}

void TestSelectableState::loadRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    CTestSelectable owner(1, 3, kSelectableStateViewer, 5, false);
    CStateDrawable *first = SelectableStateAddDrawable(owner, "a");
    CStateDrawable *second = SelectableStateAddDrawable(owner, "b");
    // The version passed here must reach the drawables. In the rows that are undone, the last load
    // of the first drawable is the restoring one, so the check below covers its version as well.
    QCOMPARE(owner.LoadState(bytes, 1.7), result);
    QTEST(first->state, "first");
    QTEST(second->state, "second");
    QTEST(first->loads + second->loads, "loads");
    if (first->loads > 0)
        QCOMPARE(first->lastVersion, 1.7);
    // However often the record is loaded again, nothing more happens.
    if (result) {
        // Taken after the first load. Both calls below bring the state the drawables already have,
        // so neither may raise it.
        const int loads = first->loads + second->loads;
        QVERIFY(owner.LoadState(bytes, 1.7));
        QVERIFY(owner.LoadState(owner.SaveState(), 1.7));
        QCOMPARE(first->loads + second->loads, loads);
    }
}

void TestSelectableState::cutRecords()
{
    CTestSelectable owner(1, 3, kSelectableStateViewer, 5, false);
    CStateDrawable *first = SelectableStateAddDrawable(owner, "a");
    CStateDrawable *second = SelectableStateAddDrawable(owner, "b");
    const QByteArray bytes = Record(2, {"first state", "second state"});
    // The full record has 8 + 15 + 16 = 39 bytes, so the lengths 0 to 38 are tried. At 23 bytes
    // the first state is complete, yet it must not be applied: the whole record is read before a
    // drawable is touched.
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY(!owner.LoadState(bytes.left(length), 1.0));
        QCOMPARE(first->loads + second->loads, 0);
    }
    // A length that claims more than is there.
    QByteArray lying = Record(2, {"a"});
    QDataStream out(&lying, QIODevice::Append);
    // Stands where the length of the second state belongs and announces 2147483647 bytes, with
    // none following.
    out << quint32(0x7fffffff);
    QVERIFY(!owner.LoadState(lying, 1.0));
    QCOMPARE(first->loads + second->loads, 0);
}

void TestSelectableState::json()
{
    CTestSelectable owner(1, 3, kSelectableStateViewer, 5, false);
    CStateDrawable *first = SelectableStateAddDrawable(owner, "a");
    CStateDrawable *second = SelectableStateAddDrawable(owner, "b");
    // The array has one object per drawable, in the order in which they were added.
    const QJsonArray array = owner.DrawablesToJson();
    QCOMPARE(array, QJsonArray({QJsonObject{{QStringLiteral("state"), QStringLiteral("a")}},
                                QJsonObject{{QStringLiteral("state"), QStringLiteral("b")}}}));
    // Changed behind the owner's back, so that the load below has something to put right.
    first->state = "changed";
    QVERIFY(owner.DrawablesFromJson(array, 2.0));
    QCOMPARE(first->state, QByteArray("a"));
    QCOMPARE(second->lastVersion, 2.0);
    // The length must match; nothing is applied otherwise.
    first->state = "changed";
    QVERIFY(!owner.DrawablesFromJson(QJsonArray{array.at(0)}, 1.0));
    QCOMPARE(first->state, QByteArray("changed"));
    // An empty array is a wrong length too, since the owner has two drawables.
    QVERIFY(!owner.DrawablesFromJson(QJsonArray(), 1.0));
    // A drawable that refuses its object stops the rest.
    QVERIFY(!owner.DrawablesFromJson(QJsonArray{QJsonObject(), array.at(1)}, 1.0));
}

namespace
{
const qint64 kSelectableStateMask = 8;

// A simulation with the item 3 ("Wing @ Upper", kind 2) open in the viewer.
struct SItemSimulation
{
    // The tree is handed to the simulation manager, and only the id is kept here for closing it
    // again. The two name parts appear in the item's reference joined as "Wing @ Upper".
    SItemSimulation()
    {
        auto *tree = new CTreeSimulation;
        CItem *item = tree->Add(3, -1);
        item->SetKind(2);
        item->SetNamePartCount(2);
        item->SetNamePart(QStringLiteral("Wing"), 0);
        item->SetNamePart(QStringLiteral("Upper"), 1);
        simulationId = CSimulationManager::Instance()->AddSimulation(tree, kSelectableStateViewer);
    }
    ~SItemSimulation() { CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kSelectableStateViewer); }
    qint64 simulationId = -1;
};
} // namespace

void TestSelectableState::identityRecord()
{
    // Declared before the selectables, so it is destroyed after them and the simulation is still
    // open when they go.
    SItemSimulation simulation;
    const QByteArray wing = Bytes::ItemReference(3, 2, QStringLiteral("Wing @ Upper"));
    CItemSelectable ofItem(kSelectableStateMask, simulation.simulationId, kSelectableStateViewer, 3, false);
    // The record is the 64-bit mask followed by the item reference as a byte array with its length
    // in front.
    QCOMPARE(ofItem.SaveDisplayState(), QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Array(wing)));
    // No item, an item the simulation lacks, a simulation that is not open:
    // the reference is null.
    CItemSelectable withoutItem(kSelectableStateMask, simulation.simulationId, kSelectableStateViewer, -1, false);
    QCOMPARE(withoutItem.SaveDisplayState(), QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Null()));
    CItemSelectable ofMissingItem(kSelectableStateMask, simulation.simulationId, kSelectableStateViewer, 42, false);
    QCOMPARE(ofMissingItem.SaveDisplayState(), QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Null()));
    CItemSelectable ofClosedSimulation(kSelectableStateMask, simulation.simulationId + 100, kSelectableStateViewer, 3, false);
    QCOMPARE(ofClosedSimulation.SaveDisplayState(), QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Null()));
}

// The mask must be equal, and the item the reference leads to must be the selectable's own. A
// reference that is null, empty or names a vanished item counts as no item, so it fits a
// selectable with item -1 and no other. A record that can't be read to its end is refused in
// either case.
void TestSelectableState::identityTest_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<bool>("accepted");

    const QByteArray wing = Bytes::Array(Bytes::ItemReference(3, 2, QStringLiteral("Wing @ Upper")));
    const QByteArray gone = Bytes::Array(Bytes::ItemReference(99, 2, QStringLiteral("Tail")));
    QTest::newRow("own item") << QByteArray(Bytes::I64(kSelectableStateMask) + wing) << qint64(3) << true;
    QTest::newRow("item, asked without item") << QByteArray(Bytes::I64(kSelectableStateMask) + wing) << qint64(-1) << false;
    // 8 | 1 is 9: one additional bit is enough for a refusal, even with the right item.
    QTest::newRow("other mask") << QByteArray(Bytes::I64(kSelectableStateMask | 1) + wing) << qint64(3) << false;
    QTest::newRow("null reference, without item") << QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Null()) << qint64(-1) << true;
    QTest::newRow("null reference, with item") << QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::Null()) << qint64(3) << false;
    QTest::newRow("empty reference, without item") << QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::U32(0)) << qint64(-1) << true;
    QTest::newRow("vanished item, without item") << QByteArray(Bytes::I64(kSelectableStateMask) + gone) << qint64(-1) << true;
    QTest::newRow("vanished item, with item") << QByteArray(Bytes::I64(kSelectableStateMask) + gone) << qint64(3) << false;
    // A missing reference is not a null one: the selectable has no item, and the record is still
    // refused.
    QTest::newRow("mask only") << Bytes::I64(kSelectableStateMask) << qint64(-1) << false;
    QTest::newRow("reference cut short") << QByteArray(Bytes::I64(kSelectableStateMask) + wing).chopped(1) << qint64(3) << false;
    // Asked without an item, so that an unreadable reference taken for "no item" would be accepted
    // and fail the row.
    QTest::newRow("length past the end") << QByteArray(Bytes::I64(kSelectableStateMask) + Bytes::U32(0x7fffffff)) << qint64(-1) << false;
    QTest::newRow("empty") << QByteArray() << qint64(-1) << false;
}

void TestSelectableState::identityTest()
{
    QFETCH(QByteArray, record);
    QFETCH(qint64, itemId);
    SItemSimulation simulation;
    CItemSelectable selectable(kSelectableStateMask, simulation.simulationId, kSelectableStateViewer, itemId, false);
    QTEST(selectable.LoadDisplayState(record), "accepted");
}

// The moc output included below is needed because the Q_OBJECT class is defined in a source file;
// it must follow the class.
QTEST_MAIN(TestSelectableState)
#include "tst_selectablestate.moc"
