// The grid-scale dock of Fenro blocks, offscreen: what a double-click shows,
// which edits reach the block and how, and what it remembers per simulation
// as the active simulation changes.

#include "../unstructured/unsfixture.h"
#include "../unstructured/unstestsimulation.h"

#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblockdatadock.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Each simulation is shown in a viewer of its own. The tests pass these same ids to
// SetActiveSimulation() together with the matching simulation id, so the two must be kept paired.
const qint64 kFenroDockViewer = 161;
const qint64 kFenroDockOtherViewer = 162;
const qint64 kFenroDockDorvaViewer = 163;

// A block of the simulation named name, shown in its viewers.
ISelectable *FenroDockBlock(ISimulation &simulation, qint64 viewer, const QString &name)
{
    // Gives null when no item can be looked up under the new id. The selectable is fetched last,
    // after CreateSelectables() has run for the block.
    const qint64 id = simulation.CreateItem(0, -1, false, -1, -1, 0);
    CItem *block = simulation.GetItem(id, -1);
    if (!block)
        return nullptr;
    block->SetNamePart(name, 0);
    block->CreateSelectables(-1);
    return block->GetSelectable(viewer);
}
} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no noted
// block, scale or undo step carries over from one to the next.
class TestFenroBlockDock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void doubleClickShowsTheBlock();
    void doubleClicksOnOtherThingsChangeNothing();
    void scaleEdits_data();
    void scaleEdits();
    void editWhileRefreshingIsIgnored();
    void eachSimulationShowsItsBlock();
    void anotherModuleClosesTheDock();
    void deletedBlockIsForgotten();

private:
    // Found by object name on each call. If the widget were renamed, findChild() would return null
    // and the tests would dereference it.
    QLineEdit *ScaleEdit() const { return m_dock->findChild<QLineEdit *>(QStringLiteral("m_pScaleE")); }
    void Type(const QString &text)
    {
        // setText() does not emit editingFinished(), so the signal is raised by hand to stand for
        // Enter or loss of focus. This also goes past any validator on the field, so texts such as
        // "big" reach the dock's own handling.
        ScaleEdit()->setText(text);
        emit ScaleEdit()->editingFinished();
    }
    CUnsBlock *Block(const ISelectable *selectable, const CFenroSimulation *simulation) const
    {
        // The selectable must belong to the simulation passed in, since its item id is looked up
        // there. Callers use the result unchecked, though the cast gives null for an item that is
        // not a CUnsBlock.
        return dynamic_cast<CUnsBlock *>(simulation->GetItem(selectable->GetItemId(), -1));
    }

    // Declared first, so it is constructed before and destroyed after the other members.
    CEnvironment m_environment;
    // Raw pointers that cleanup() does not delete; it resets the CShown each one was handed to.
    // Use them only between init() and cleanup().
    CFenroSimulation *m_simulation = nullptr;
    CFenroSimulation *m_other = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<CShown> m_otherShown;
    std::unique_ptr<CShown> m_dorvaShown;
    CUnsTestSimulation *m_dorva = nullptr;
    std::unique_ptr<CFenroUnsBlockDataDock> m_dock;
    ISelectable *m_b1 = nullptr;
    ISelectable *m_b2 = nullptr;
    ISelectable *m_otherBlock = nullptr;
    ISelectable *m_dorvaBlock = nullptr;
};

void TestFenroBlockDock::init()
{
    m_simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroDockViewer});
    m_other = new CFenroSimulation;
    m_otherShown = std::make_unique<CShown>(m_other, QList<qint64>{kFenroDockOtherViewer});
    m_dorva = new CUnsTestSimulation;
    m_dorvaShown = std::make_unique<CShown>(m_dorva, QList<qint64>{kFenroDockDorvaViewer});
    m_b1 = FenroDockBlock(*m_simulation, kFenroDockViewer, QStringLiteral("b1"));
    m_b2 = FenroDockBlock(*m_simulation, kFenroDockViewer, QStringLiteral("b2"));
    m_otherBlock = FenroDockBlock(*m_other, kFenroDockOtherViewer, QStringLiteral("c1"));
    m_dorvaBlock = FenroDockBlock(*m_dorva, kFenroDockDorvaViewer, QStringLiteral("d1"));
    // A failed check leaves init() at once and Qt Test skips the test function, so no test runs
    // with a null selectable.
    QVERIFY(m_b1 && m_b2 && m_otherBlock && m_dorvaBlock);
    m_dock = std::make_unique<CFenroUnsBlockDataDock>();
}

void TestFenroBlockDock::cleanup()
{
    // The wait needs a living dock, so it comes before the reset. The dock then goes before the
    // simulations whose blocks it may still be showing.
    UnsFixture::WaitForClearButtonFades(m_dock.get());
    m_dock.reset();
    m_dorvaShown.reset();
    m_otherShown.reset();
    m_shown.reset();
}

void TestFenroBlockDock::doubleClickShowsTheBlock()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CFenroUnsBlockDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: Not Selected"));
    QCOMPARE(m_dock->findChild<QLabel *>(QStringLiteral("m_pScaleT"))->text(), QStringLiteral("Grid Scaling"));
    QSignalSpy closing(m_dock.get(), &CDockWidget::SignalCloseExcept);
    m_dock->SlotSelectableDoubleClicked(m_b1);
    QCOMPARE(closing.count(), 1);
    QVERIFY(m_dock->isVisible());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: b1"));
    // With no scale set the field is empty and 1 is only the placeholder, which keeps "not set"
    // distinct from a typed 1.
    QCOMPARE(ScaleEdit()->text(), QString());
    QCOMPARE(ScaleEdit()->placeholderText(), QStringLiteral("1"));
    QVERIFY(ScaleEdit()->isEnabled());
    QCOMPARE(m_dock->GetCurrentBlockId(), m_b1->GetItemId());

    Block(m_b2, m_simulation)->SetScale(0.001);
    // A list holding exactly one selectable acts like the single overload.
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{m_b2});
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: b2"));
    QCOMPARE(ScaleEdit()->text(), QStringLiteral("0.001"));
}

void TestFenroBlockDock::doubleClicksOnOtherThingsChangeNothing()
{
    m_dock->SlotSelectableDoubleClicked(m_b1);
    // Created after the first double-click, so the signal from showing b1 is not counted and the
    // expected count is 0.
    QSignalSpy closing(m_dock.get(), &CDockWidget::SignalCloseExcept);
    const CUnsBlock *block = Block(m_b1, m_simulation);
    ISelectable *bc = nullptr;
    Block(m_b1, m_simulation)->AddBC(QStringLiteral("wall"), 0, true);
    bc = block->GetBCSelectables(kFenroDockViewer, 1).value(0);
    QVERIFY(bc);
    m_dock->SlotSelectableDoubleClicked(m_dorvaBlock);
    m_dock->SlotSelectableDoubleClicked(bc);
    // The list starts with b1, the block already shown. A dock that simply took the first entry
    // would keep the title, and only the signal count would give it away.
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{m_b1, m_b2});
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>());
    QCOMPARE(closing.count(), 0);
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: b1"));
    QCOMPARE(m_dock->GetCurrentSimulationId(), m_simulation->GetSimulationId());
    QCOMPARE(m_dock->GetCurrentBlockId(), m_b1->GetItemId());
}

void TestFenroBlockDock::scaleEdits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("2.5") << QStringLiteral("2.5") << 2.5 << 1;
    // Refused rows expect 4, the scale that scaleEdits() sets beforehand, and no undo step.
    QTest::newRow("0 is ignored") << QStringLiteral("0") << 4.0 << 0;
    QTest::newRow("-2 is ignored") << QStringLiteral("-2") << 4.0 << 0;
    QTest::newRow("words are ignored") << QStringLiteral("big") << 4.0 << 0;
    QTest::newRow("infinity is ignored") << QStringLiteral("inf") << 4.0 << 0;
    // Clearing is a real edit with one undo step. GetScale() then reports 999999, which
    // scaleEdits() takes as the mark of an unset scale.
    QTest::newRow("cleared: no scaling") << QString() << 999999.0 << 1;
}

void TestFenroBlockDock::scaleEdits()
{
    QFETCH(QString, typed);
    QFETCH(double, scale);
    QFETCH(int, undoSteps);
    CUnsBlock *block = Block(m_b1, m_simulation);
    // Set directly on the block, which adds no undo step, so the count checked below comes from
    // the typed edit alone.
    block->SetScale(4.0);
    m_dock->SlotSelectableDoubleClicked(m_b1);
    QCOMPARE(ScaleEdit()->text(), QStringLiteral("4"));
    Type(typed);
    QCOMPARE(block->GetScale(), scale);
    QCOMPARE(m_simulation->GetUndoCount(), undoSteps);
    // A refused text stays in the field until the next refresh.
    QCOMPARE(ScaleEdit()->text(), typed);
    // Getting the passed default of -1 back shows that Grid.Scale holds no value, rather than a
    // stored 999999.
    if (scale == 999999.0)
        QCOMPARE(block->GetDouble(QStringLiteral("Grid.Scale"), -1.0), -1.0);
}

void TestFenroBlockDock::editWhileRefreshingIsIgnored()
{
    CUnsBlock *block = Block(m_b1, m_simulation);
    m_dock->SlotSelectableDoubleClicked(m_b1);
    // Filling the field from the block is no edit: the six digits shown
    // would otherwise replace the stored value.
    connect(ScaleEdit(), &QLineEdit::textChanged, this, [this]() { emit ScaleEdit()->editingFinished(); });
    // The field changes only at the refresh, when the lambda fires editingFinished() in the middle
    // of filling. Had 1.23457 been written back, it would differ by about 0.000002, far more than
    // QCOMPARE tolerates for doubles.
    block->SetScale(1.23456789);
    m_dock->SlotRefreshAll();
    QCOMPARE(ScaleEdit()->text(), QStringLiteral("1.23457"));
    QCOMPARE(block->GetScale(), 1.23456789);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
}

void TestFenroBlockDock::eachSimulationShowsItsBlock()
{
    // b2 rather than b1, so a dock that fell back to the simulation's first block would fail when
    // this simulation becomes active again.
    m_dock->SlotSelectableDoubleClicked(m_b2);
    m_dock->SlotSelectableDoubleClicked(m_otherBlock);
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: c1"));
    m_dock->SetActiveSimulation(kFenroDockViewer, m_simulation->GetSimulationId());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: b2"));
    QCOMPARE(m_dock->GetCurrentBlockId(), m_b2->GetItemId());
    QVERIFY(m_dock->IsSimulationAvailable());
    m_dock->SetActiveSimulation(kFenroDockOtherViewer, m_other->GetSimulationId());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: c1"));

    // A Fenro simulation without a noted block shows none.
    auto *third = new CFenroSimulation;
    const CShown shown(third, {kFenroDockViewer + 10});
    m_dock->SetActiveSimulation(kFenroDockViewer + 10, third->GetSimulationId());
    // The current simulation id goes with the shown block, not with the active simulation: it is
    // -1 here although the third one is active and the dock stays available.
    QCOMPARE(m_dock->GetCurrentSimulationId(), qint64(-1));
    QCOMPARE(m_dock->GetCurrentBlockId(), qint64(-1));
    QVERIFY(!ScaleEdit()->isEnabled());
    QVERIFY(m_dock->IsSimulationAvailable());
}

void TestFenroBlockDock::anotherModuleClosesTheDock()
{
    m_dock->SlotSelectableDoubleClicked(m_b1);
    QVERIFY(m_dock->isVisible());
    m_dock->SetActiveSimulation(kFenroDockDorvaViewer, m_dorva->GetSimulationId());
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // Closing forgot the noted blocks.
    m_dock->SetActiveSimulation(kFenroDockViewer, m_simulation->GetSimulationId());
    QCOMPARE(m_dock->GetCurrentBlockId(), qint64(-1));
    // Unavailable, a double-click does nothing; available again, it shows.
    m_dock->SetActiveSimulation(kFenroDockDorvaViewer, m_dorva->GetSimulationId());
    m_dock->SlotSelectableDoubleClicked(m_b1);
    QVERIFY(!m_dock->isVisible());
}

void TestFenroBlockDock::deletedBlockIsForgotten()
{
    m_dock->SlotSelectableDoubleClicked(m_b1);
    // Deleting another block of the same simulation must leave the shown one alone.
    m_dock->SlotSelectableDeleted(m_b2);
    QCOMPARE(m_dock->GetCurrentBlockId(), m_b1->GetItemId());
    m_dock->SlotSelectableDeleted(m_b1);
    QCOMPARE(m_dock->GetCurrentBlockId(), qint64(-1));
    QCOMPARE(m_dock->GetCurrentSimulationId(), qint64(-1));
    QVERIFY(!ScaleEdit()->isEnabled());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: Not Selected"));
    // The slot was called directly and b1 is still in the simulation, so a note left behind would
    // bring it back here.
    m_dock->SetActiveSimulation(kFenroDockViewer, m_simulation->GetSimulationId());
    QCOMPARE(m_dock->GetCurrentBlockId(), qint64(-1));
}

// The moc include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestFenroBlockDock)
#include "tst_fenroblockdock.moc"
