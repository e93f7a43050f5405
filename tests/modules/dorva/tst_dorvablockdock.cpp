// The grid-scale dock of Dorva blocks, offscreen: it serves the blocks of
// Dorva simulations and of unstructured CGNS ones (module 8), which share
// the Dorva block, and no other module's.

#include "../unstructured/unsfixture.h"

#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/dorvaunsblockdatadock.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace
{
// Each simulation gets a viewer id of its own. A test passes the viewer and the simulation id to
// SetActiveSimulation() as a pair, so the two must stay matched.
const qint64 kDorvaBlockDockViewer = 171;
const qint64 kDorvaBlockDockCgnsViewer = 172;
const qint64 kDorvaBlockDockOtherViewer = 173;
// The dock asks only for the simulation's module: a Dorva simulation made
// under module 3 stands for another module's.
const qint64 kDorvaBlockDockOtherModule = 3;

// Creates an item, names it, builds its selectables and returns the one belonging to the given
// viewer. Returns null if the new item can't be looked up; init() checks all four results.
ISelectable *DorvaBlockDockBlock(ISimulation &simulation, qint64 viewer, const QString &name)
{
    const qint64 id = simulation.CreateItem(0, -1, false, -1, -1, 0);
    CItem *block = simulation.GetItem(id, -1);
    if (!block)
        return nullptr;
    block->SetNamePart(name, 0);
    block->CreateSelectables(-1);
    return block->GetSelectable(viewer);
}

// Goes from a selectable back to its block through the item id. The id is looked up in the
// simulation passed in, so pass the one the selectable came from. The cast gives null for an item
// that is not a CUnsBlock, and the tests use the result unchecked.
CUnsBlock *DorvaBlockDockItem(const ISelectable *selectable, const ISimulation *simulation)
{
    return dynamic_cast<CUnsBlock *>(simulation->GetItem(selectable->GetItemId(), -1));
}
} // namespace

// Every test starts from the same state: one simulation per module, four named blocks without a
// scale set by the fixture, and a new dock with nothing selected.
class TestDorvaBlockDock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingBound();
    void servesDorvaAndCgnsBlocks();
    void scaleEdits_data();
    void scaleEdits();
    void otherSelectionsChangeNothing();
    void anotherModuleClosesTheDock();
    void deletedBlockDisablesTheField();

private:
    // Finds the field by its object name, so renaming it in the dock makes this return null.
    QLineEdit *ScaleEdit() const { return m_dock->findChild<QLineEdit *>(QStringLiteral("m_pScaleE")); }
    // QLineEdit::setText() does not emit editingFinished, so the signal is sent by hand. This also
    // gets text past any validator and into a disabled field, which the refusal and deletion tests
    // rely on.
    void Type(const QString &text)
    {
        ScaleEdit()->setText(text);
        emit ScaleEdit()->editingFinished();
    }

    UnsFixture::CEnvironment m_environment;
    // cleanup() does not delete these directly; it only resets the CShown objects they were passed
    // to.
    CDorvaSimulation *m_dorva = nullptr;
    CDorvaSimulation *m_cgns = nullptr;
    CDorvaSimulation *m_other = nullptr;
    std::unique_ptr<UnsFixture::CShown> m_dorvaShown;
    std::unique_ptr<UnsFixture::CShown> m_cgnsShown;
    std::unique_ptr<UnsFixture::CShown> m_otherShown;
    std::unique_ptr<CDorvaUnsBlockDataDock> m_dock;
    ISelectable *m_d1 = nullptr;
    ISelectable *m_d2 = nullptr;
    ISelectable *m_g1 = nullptr;
    ISelectable *m_o1 = nullptr;
};

void TestDorvaBlockDock::init()
{
    m_dorva = new CDorvaSimulation;
    m_dorvaShown = std::make_unique<UnsFixture::CShown>(m_dorva, QList<qint64>{kDorvaBlockDockViewer});
    m_cgns = new CDorvaSimulation(CDorvaUnsBlockDataDock::kCgnsUnstructModuleId);
    m_cgnsShown = std::make_unique<UnsFixture::CShown>(m_cgns, QList<qint64>{kDorvaBlockDockCgnsViewer});
    m_other = new CDorvaSimulation(kDorvaBlockDockOtherModule);
    m_otherShown = std::make_unique<UnsFixture::CShown>(m_other, QList<qint64>{kDorvaBlockDockOtherViewer});
    m_d1 = DorvaBlockDockBlock(*m_dorva, kDorvaBlockDockViewer, QStringLiteral("d1"));
    m_d2 = DorvaBlockDockBlock(*m_dorva, kDorvaBlockDockViewer, QStringLiteral("d2"));
    m_g1 = DorvaBlockDockBlock(*m_cgns, kDorvaBlockDockCgnsViewer, QStringLiteral("g1"));
    m_o1 = DorvaBlockDockBlock(*m_other, kDorvaBlockDockOtherViewer, QStringLiteral("o1"));
    // A failure here makes QtTest skip the test function, so the tests can use the four
    // selectables without checking them.
    QVERIFY(m_d1 && m_d2 && m_g1 && m_o1);
    m_dock = std::make_unique<CDorvaUnsBlockDataDock>();
}

void TestDorvaBlockDock::cleanup()
{
    // Needs the dock alive, so it comes before the reset. The dock then goes before the
    // simulations whose blocks it may still show.
    UnsFixture::WaitForClearButtonFades(m_dock.get());
    m_dock.reset();
    m_otherShown.reset();
    m_cgnsShown.reset();
    m_dorvaShown.reset();
}

void TestDorvaBlockDock::nothingBound()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CDorvaUnsBlockDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: Not Selected"));
    QVERIFY(!ScaleEdit()->isEnabled());
    QCOMPARE(ScaleEdit()->placeholderText(), QStringLiteral("1"));
}

void TestDorvaBlockDock::servesDorvaAndCgnsBlocks()
{
    m_dock->SlotSelectableDoubleClicked(m_d2);
    QVERIFY(m_dock->isVisible());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: d2"));
    // Set directly on the block, not through the dock. The undo count of 1 expected below
    // therefore belongs to the typed edit alone.
    DorvaBlockDockItem(m_g1, m_cgns)->SetScale(0.5);
    m_dock->SlotSelectableDoubleClicked(m_g1);
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: g1"));
    QCOMPARE(ScaleEdit()->text(), QStringLiteral("0.5"));

    // Each simulation shows its own block again, both available.
    m_dock->SetActiveSimulation(kDorvaBlockDockViewer, m_dorva->GetSimulationId());
    QVERIFY(m_dock->IsSimulationAvailable());
    // The dock remembers a block per simulation: d2 returns although g1 was selected after it.
    QCOMPARE(m_dock->GetCurrentBlockId(), m_d2->GetItemId());
    m_dock->SetActiveSimulation(kDorvaBlockDockCgnsViewer, m_cgns->GetSimulationId());
    QVERIFY(m_dock->IsSimulationAvailable());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: g1"));

    // An edit reaches the module-8 simulation's block.
    Type(QStringLiteral("3"));
    QCOMPARE(DorvaBlockDockItem(m_g1, m_cgns)->GetScale(), 3.0);
    QCOMPARE(m_cgns->GetUndoCount(), 1);
    QCOMPARE(m_dorva->GetUndoCount(), 0);
}

void TestDorvaBlockDock::scaleEdits_data()
{
    // The scale column is the block's value after the edit. scaleEdits() starts from 4.0, so a
    // refused text expects 4.0 and no undo step.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("2.5") << QStringLiteral("2.5") << 2.5 << 1;
    QTest::newRow("0 is refused") << QStringLiteral("0") << 4.0 << 0;
    QTest::newRow("-1 is refused") << QStringLiteral("-1") << 4.0 << 0;
    QTest::newRow("abc is refused") << QStringLiteral("abc") << 4.0 << 0;
    // Clearing the field counts as an edit: it takes the scale away and can be undone, hence one
    // step.
    QTest::newRow("empty removes the key") << QString() << CUnsBlock::kNoScale << 1;
}

void TestDorvaBlockDock::scaleEdits()
{
    QFETCH(QString, typed);
    QFETCH(double, scale);
    QFETCH(int, undoSteps);
    CUnsBlock *block = DorvaBlockDockItem(m_d1, m_dorva);
    block->SetScale(4.0);
    m_dock->SlotSelectableDoubleClicked(m_d1);
    QCOMPARE(ScaleEdit()->text(), QStringLiteral("4"));
    Type(typed);
    QCOMPARE(block->GetScale(), scale);
    QCOMPARE(m_dorva->GetUndoCount(), undoSteps);
    // Holds for refused text too: after "0" the field still reads "0" while the block keeps 4.0.
    QCOMPARE(ScaleEdit()->text(), typed);
    // The second argument is the fallback, so getting -1.0 back shows that the key is gone and not
    // merely set to some default.
    if (scale == CUnsBlock::kNoScale)
        QCOMPARE(block->GetDouble(QStringLiteral("Grid.Scale"), -1.0), -1.0);
}

void TestDorvaBlockDock::otherSelectionsChangeNothing()
{
    m_dock->SlotSelectableDoubleClicked(m_d1);
    // Created after the first selection, so only close requests caused by the later ones are
    // counted.
    QSignalSpy closing(m_dock.get(), &CDockWidget::SignalCloseExcept);
    CUnsBlock *block = DorvaBlockDockItem(m_d1, m_dorva);
    block->AddBC(QStringLiteral("wall"), 0, true);
    // value(0) gives null on an empty list, which the next check catches.
    ISelectable *bc = block->GetBCSelectables(kDorvaBlockDockViewer, 1).value(0);
    QVERIFY(bc);
    // Three selections the dock must ignore: a boundary condition of the bound block, two blocks
    // at once, and a block of module 3.
    m_dock->SlotSelectableDoubleClicked(bc);
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{m_d1, m_d2});
    m_dock->SlotSelectableDoubleClicked(m_o1);
    QCOMPARE(closing.count(), 0);
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: d1"));
    QCOMPARE(m_dock->GetCurrentBlockId(), m_d1->GetItemId());
}

void TestDorvaBlockDock::anotherModuleClosesTheDock()
{
    m_dock->SlotSelectableDoubleClicked(m_d1);
    m_dock->SetActiveSimulation(kDorvaBlockDockOtherViewer, m_other->GetSimulationId());
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // Unlike a switch between Dorva and CGNS simulations, a visit to another module drops the
    // remembered block, so d1 does not come back.
    m_dock->SetActiveSimulation(kDorvaBlockDockViewer, m_dorva->GetSimulationId());
    QCOMPARE(m_dock->GetCurrentBlockId(), qint64(-1));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: Not Selected"));
}

void TestDorvaBlockDock::deletedBlockDisablesTheField()
{
    m_dock->SlotSelectableDoubleClicked(m_d1);
    QVERIFY(ScaleEdit()->isEnabled());
    // Only the dock is told of the deletion. The block stays in the simulation, so its scale can
    // still be read below.
    m_dock->SlotSelectableDeleted(m_d1);
    QVERIFY(!ScaleEdit()->isEnabled());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Block: Not Selected"));
    // Typing into the disabled field reaches no block.
    Type(QStringLiteral("2"));
    QCOMPARE(DorvaBlockDockItem(m_d1, m_dorva)->GetScale(), CUnsBlock::kNoScale);
    QCOMPARE(m_dorva->GetUndoCount(), 0);
}

QTEST_MAIN(TestDorvaBlockDock)
#include "tst_dorvablockdock.moc"
