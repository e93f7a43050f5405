// The boundary-condition dock of Dorva blocks, offscreen: two blocks of one
// grid file, linked, each with the BCs "wall" (Wall) and "inlet" (Farfield);
// the BC selectables reach the dock through the selectable manager's
// double-click signal, as the main window connects it.

#include "../unstructured/unsfixture.h"

#include "core/prompt.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace
{
// Each viewer id belongs to one simulation: the first two to m_dorva, the third to m_other, the
// fourth to the simulation that importedBlocksLinkByShape makes. BC() uses the first id unless
// told otherwise.
const qint64 kDorvaBCDockViewer = 181;
const qint64 kDorvaBCDockSecondViewer = 182;
const qint64 kDorvaBCDockOtherViewer = 183;
const qint64 kDorvaBCDockImportViewer = 184;
// A Dorva simulation made under module 3 stands for another module's.
const qint64 kDorvaBCDockOtherModule = 3;
// The BC ids follow the order of the AddBC calls in NewBlock, wall before inlet. Swapping those
// calls would swap the meaning of both constants.
const qint64 kDorvaBCDockWall = 1;
// Named after boundaries of the grid, which give the BCs their faces.
const qint64 kDorvaBCDockFar = 2;

// Linked blocks of one grid form one link group by their own signatures.
using CDorvaBCDockSimulation = CDorvaSimulation;

// Builds the key of a field stored directly under a BC: id 1 and "BCType" give "BC.1.BCType".
QString DorvaBCDockKey(qint64 bcId, const QString &field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(field);
}

// Flow values sit one level deeper than the BC's own fields: id 2 and "Pressure" give
// "BC.2.Parameter.Pressure". A read through DorvaBCDockKey would look at a different key and get
// the default back.
QString DorvaBCDockParameter(qint64 bcId, const QString &name)
{
    return QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name);
}
} // namespace

// Each test gets a new dock and two new simulations from init, so undo counts start at zero and no
// selection carries over. The tests drive the form's widgets, then read the result from the
// blocks, mostly with a default that tells a missing key from a written one.
class TestDorvaBCDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingBound();
    void linkedBlocksShareAnEdit();
    void importedBlocksLinkByShape();
    void pressureEdits_data();
    void pressureEdits();
    void mixedSelectionShows();
    void multipleTitleLinkListsNames();
    void typeChange_data();
    void typeChange();
    void symmetryKeepsSubType();
    void subTypeUnlocksFields_data();
    void subTypeUnlocksFields();
    void flowEntry();
    void distanceFlag();
    void refreshWritesNothing_data();
    void refreshWritesNothing();
    void refreshInsideTypeHandler();
    void transparency();
    void colormapRunsTheDialog();
    void keptSelections();
    void anotherModuleClosesTheDock();
    void deletingTheLastBCEmptiesTheForm();
    void namesAreEscaped();

private:
    // Looks a widget up by object name and type below the dock. findChild returns null when either
    // does not match, and the tests use the result unchecked, so these names must stay in step
    // with the form.
    template<typename T>
    T *Child(const char *name) const
    {
        return m_dock->findChild<T *>(QString::fromLatin1(name));
    }
    CUnsBlock *NewBlock(CDorvaSimulation *simulation, const QString &path);
    // value(0) turns an empty list into a null pointer, which init checks for. The selectable is
    // looked up anew on each call, so no test holds a pointer across a deletion.
    ISelectable *BC(CUnsBlock *block, qint64 bcId, qint64 viewer = kDorvaBCDockViewer) const
    {
        return block->GetBCSelectables(viewer, bcId).value(0);
    }
    // Double-clicks through the selectable manager.
    void DoubleClick(ISelectable *selectable)
    {
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(selectable);
    }
    // setText does not emit editingFinished, so the signal is emitted by hand to stand for Enter
    // or loss of focus. This also reaches the dock's handler when the field is disabled.
    void Type(const char *field, const QString &text)
    {
        auto *edit = Child<QLineEdit>(field);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // The two BCs of block A selected, Wall at 101325 Pa, Farfield at 90000.
    void SelectWallAndFar();

    // Members are destroyed in reverse order of declaration: the dock first, then the shown
    // simulations, the directory and the environment. That is the order cleanup uses too, so keep
    // it when adding a member.
    std::unique_ptr<UnsFixture::CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The test creates both simulations in init and hands them to the CShown objects; it never
    // deletes them itself. The pointers are usable from init until cleanup resets those objects.
    CDorvaSimulation *m_dorva = nullptr;
    CDorvaSimulation *m_other = nullptr;
    std::unique_ptr<UnsFixture::CShown> m_dorvaShown;
    std::unique_ptr<UnsFixture::CShown> m_otherShown;
    std::unique_ptr<CDorvaBCDataDock> m_dock;
    // m_a and m_b are the linked pair in m_dorva; m_o is the block in m_other. They are set anew
    // by each init and must not be used after cleanup.
    CUnsBlock *m_a = nullptr;
    CUnsBlock *m_b = nullptr;
    CUnsBlock *m_o = nullptr;
};

// Qt Test calls this once, ahead of the first init, so the resources are there before any dock is
// built.
void TestDorvaBCDock::initTestCase()
{
    InitializeUiResources();
}

// Creates a block on the given grid file with both BCs, links it and makes its selectables.
// Returns null if the created item is not an unstructured block, which init reports as a failure.
CUnsBlock *TestDorvaBCDock::NewBlock(CDorvaSimulation *simulation, const QString &path)
{
    auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(simulation->CreateItem(0, -1, false, -1, -1, 0), -1));
    if (!block)
        return nullptr;
    // The path comes before RegisterGrid, which takes no argument and has only the block itself to
    // learn the file from.
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    // The number after the name is the BC type, the same as the index in the dock's type box: 0
    // for Wall, 1 for Farfield.
    block->AddBC(QStringLiteral("wall"), 0, false);
    block->AddBC(QStringLiteral("inlet"), 1, false);
    block->SetLinked(true);
    // Comes after both AddBC calls, so that the BCs exist when the selectables are made; the tests
    // double-click the BC selectables, not only the block's.
    block->CreateSelectables(-1);
    return block;
}

void TestDorvaBCDock::init()
{
    // What a failed init left behind would close the new simulations.
    m_dock.reset();
    m_otherShown.reset();
    m_dorvaShown.reset();
    m_environment = std::make_unique<UnsFixture::CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(UnsFixture::WriteCgns(path, {UnsFixture::BoxZone()}));
    m_dorva = new CDorvaBCDockSimulation;
    // The simulation is shown in its viewers before NewBlock makes selectables for them. The
    // second viewer serves keptSelections, which needs one simulation with selections in two
    // viewers.
    m_dorvaShown = std::make_unique<UnsFixture::CShown>(
        m_dorva, QList<qint64>{kDorvaBCDockViewer, kDorvaBCDockSecondViewer});
    m_other = new CDorvaBCDockSimulation(kDorvaBCDockOtherModule);
    m_otherShown = std::make_unique<UnsFixture::CShown>(m_other, QList<qint64>{kDorvaBCDockOtherViewer});
    // All three blocks use the same grid file. A value that reaches m_b but not m_o therefore
    // shows that linking stops at the simulation, not that the grids differ.
    m_a = NewBlock(m_dorva, path);
    m_b = NewBlock(m_dorva, path);
    m_o = NewBlock(m_other, path);
    QVERIFY(m_a && m_b && m_o);
    QVERIFY(BC(m_a, kDorvaBCDockWall) && BC(m_a, kDorvaBCDockFar) && BC(m_o, kDorvaBCDockWall, kDorvaBCDockOtherViewer));
    // The group counts the block asked about, so two means m_a and m_b. Without this check a
    // failed link would show up later as a puzzling error in the edit tests.
    QCOMPARE(m_dorva->FindItemsWithSameShape(m_a->GetItemId(), true).size(), 2);
    m_dock = std::make_unique<CDorvaBCDataDock>();
    // The slot also has an overload for a list of selectables; the signature in the string picks
    // the one for a single selectable. The connection ends when the dock is destroyed, so repeated
    // init calls do not pile up connections.
    connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDoubleClicked(ISelectable *)), m_dock.get(),
            SLOT(SlotSelectableDoubleClicked(ISelectable *)));
    // Lets the dock drop a selectable from its selection when the manager deletes it;
    // deletingTheLastBCEmptiesTheForm depends on this.
    connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable *)), m_dock.get(),
            SLOT(SlotSelectableDeleted(ISelectable *)));
    // Building the blocks must leave no undo step, since the tests compare absolute counts after
    // their edits.
    QCOMPARE(m_dorva->GetUndoCount(), 0);
}

void TestDorvaBCDock::cleanup()
{
    // The dock is null here if init gave up before creating it.
    if (m_dock)
        UnsFixture::WaitForClearButtonFades(m_dock.get());
    // Objects released with deleteLater are destroyed now, while the dock and the simulations they
    // may refer to still exist. No event loop runs between tests to do it later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dock goes before the simulations because its selection refers to their blocks and BCs.
    m_dock.reset();
    m_otherShown.reset();
    m_dorvaShown.reset();
    m_dir.reset();
    m_environment.reset();
}

// Writes the pressures straight into both linked blocks, so they start out equal, and leaves the
// undo count at zero. What a test counts afterwards comes from the dock alone.
void TestDorvaBCDock::SelectWallAndFar()
{
    for (CUnsBlock *block : {m_a, m_b}) {
        block->SetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Pressure")), 101325.0, 999999.0);
        block->SetDouble(DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("Pressure")), 90000.0, 999999.0);
    }
    // The manager's double-click signal carries one selectable, so a multiple selection goes
    // directly to the list overload of the slot.
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{BC(m_a, kDorvaBCDockWall), BC(m_a, kDorvaBCDockFar)});
}

// Pins the form before any double-click: type box and flow page disabled, first page open, and the
// four BC types already filled in.
void TestDorvaBCDock::nothingBound()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CDorvaBCDataDock"));
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
    QVERIFY(m_dock->windowTitle().isEmpty());
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QCOMPARE(Child<QToolBox>("m_pToolBox")->currentIndex(), 0);
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->count(), 4);
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->placeholderText(), QStringLiteral("Not Set"));
}

void TestDorvaBCDock::linkedBlocksShareAnEdit()
{
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    QVERIFY(m_dock->isVisible());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall"));
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentIndex(), 0);
    QCOMPARE(Child<QComboBox>("m_pFlowEntryCB")->currentText(), QStringLiteral("Mach"));
    Type("m_pMachE", QStringLiteral("0.8"));
    // A read default of 0.0 cannot pass for the 0.8 expected, so a missing key fails here for
    // either block.
    for (CUnsBlock *block : {m_a, m_b})
        QCOMPARE(block->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Mach")), 0.0), 0.8);
    // One edit is one undo step, even though it wrote to two blocks.
    QCOMPARE(m_dorva->GetUndoCount(), 1);
    // The other BC and the other module's block stay as they were.
    QCOMPARE(m_a->GetDouble(DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("Mach")), -1.0), -1.0);
    // Getting the default -1.0 back shows that the key was never written, which is stricter than
    // finding some other Mach value.
    QCOMPARE(m_o->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Mach")), -1.0), -1.0);

    // An unlinked block keeps its own values.
    m_b->SetLinked(false);
    Type("m_pMachE", QStringLiteral("0.5"));
    QCOMPARE(m_a->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Mach")), 0.0), 0.5);
    QCOMPARE(m_b->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Mach")), 0.0), 0.8);
}

// Covers blocks made by the CGNS import instead of NewBlock: they must link by shape without their
// grids being loaded, and a dock edit must follow that link.
void TestDorvaBCDock::importedBlocksLinkByShape()
{
    // Two zones of one shape and a third with one point more, in one file.
    UnsFixture::SZone larger = UnsFixture::BoxZone("C");
    // One extra point is enough to give this zone another shape and another grid signature, while
    // its boundaries stay those of the box.
    larger.points.append(DVector3D(1.0, 1.5, 2.0));
    const QString path = m_dir->filePath(QStringLiteral("three.cgns"));
    QVERIFY(UnsFixture::WriteCgns(path, {UnsFixture::BoxZone("A"), UnsFixture::BoxZone("B"), larger}));
    auto *imported = new CDorvaSimulation;
    const UnsFixture::CShown shown(imported, {kDorvaBCDockImportViewer});
    QVERIFY(imported->ImportCgnsFile(path));
    QList<CUnsBlock *> blocks;
    for (CItem *item : imported->GetItemsOfKind(0))
        blocks.append(dynamic_cast<CUnsBlock *>(item));
    QCOMPARE(blocks.size(), 3);
    // The import reads no grid for the signatures.
    for (const CUnsBlock *block : qAsConst(blocks)) {
        QVERIFY(block);
        QVERIFY(!UnsFixture::IsGridLoaded(*block));
    }
    // Linking waits until the checks above have shown that the import alone loads no grid.
    for (CUnsBlock *block : qAsConst(blocks))
        block->SetLinked(true);

    const QVector<qint64> ids{blocks.at(0)->GetItemId(), blocks.at(1)->GetItemId()};
    QList<CItem *> group = imported->FindItemsWithSameShape(ids.at(0), true);
    QCOMPARE(group.size(), 2);
    QCOMPARE(group.at(0)->GetItemId(), ids.at(0));
    QCOMPARE(group.at(1)->GetItemId(), ids.at(1));
    // The larger block is linked as well but finds only itself, so shape decides the group, not
    // the link flag alone.
    QCOMPARE(imported->FindItemsWithSameShape(blocks.at(2)->GetItemId(), true).size(), 1);
    // The same points: one grid as well; the larger one's differs.
    QCOMPARE(imported->FindItemsWithSameGrid(ids.at(0)).size(), 2);
    QVERIFY(blocks.at(2)->GetGridSignature() != blocks.at(0)->GetGridSignature());

    // A BC edit on the first block reaches the second, not the third.
    // The wall (type 0, the default) of the imported boundaries.
    qint64 wall = -1;
    // Takes the first BC whose type is 0. The default of 0 matters: a wall may have no stored
    // BCType, and such a BC must count as a wall. The id depends on the import, so it is searched
    // for rather than assumed.
    for (qint64 bcId : blocks.at(0)->GetBCIds()) {
        if (wall < 0 && blocks.at(0)->GetInt64(DorvaBCDockKey(bcId, QStringLiteral("BCType")), 0) == 0)
            wall = bcId;
    }
    QVERIFY(wall > 0);
    DoubleClick(BC(blocks.at(0), wall, kDorvaBCDockImportViewer));
    QVERIFY(m_dock->isVisible());
    Type("m_pMachE", QStringLiteral("0.7"));
    const QString mach = DorvaBCDockParameter(wall, QStringLiteral("Mach"));
    QCOMPARE(blocks.at(0)->GetDouble(mach, 0.0), 0.7);
    QCOMPARE(blocks.at(1)->GetDouble(mach, 0.0), 0.7);
    QCOMPARE(blocks.at(2)->GetDouble(mach, -1.0), -1.0);
    QCOMPARE(imported->GetUndoCount(), 1);
}

// The wall and far columns hold the pressure expected after the edit. -1 stands for a removed key,
// because the test reads with -1.0 as default.
void TestDorvaBCDock::pressureEdits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("wall");
    QTest::addColumn<double>("far");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("95000 writes both") << QStringLiteral("95000") << 95000.0 << 95000.0 << 1;
    // The marker that the form itself shows for differing values must not be taken as input, or
    // leaving the field untouched would overwrite both pressures.
    QTest::newRow("-Multiple- writes nothing") << QStringLiteral("-Multiple-") << 101325.0 << 90000.0 << 0;
    QTest::newRow("abc writes nothing") << QStringLiteral("abc") << 101325.0 << 90000.0 << 0;
    QTest::newRow("empty removes the key") << QString() << -1.0 << -1.0 << 1;
}

void TestDorvaBCDock::pressureEdits()
{
    QFETCH(QString, typed);
    QFETCH(double, wall);
    QFETCH(double, far);
    QFETCH(int, undoSteps);
    SelectWallAndFar();
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QStringLiteral("-Multiple-"));
    Type("m_pPressureE", typed);
    // The field keeps what was typed even when it is rejected, so "abc" stays visible although the
    // blocks still hold 101325 and 90000.
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), typed);
    for (CUnsBlock *block : {m_a, m_b}) {
        QCOMPARE(block->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Pressure")), -1.0), wall);
        QCOMPARE(block->GetDouble(DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("Pressure")), -1.0), far);
    }
    QCOMPARE(m_dorva->GetUndoCount(), undoSteps);
    // The common value once more: no second step.
    Type("m_pPressureE", typed);
    QCOMPARE(m_dorva->GetUndoCount(), undoSteps);
}

void TestDorvaBCDock::mixedSelectionShows()
{
    SelectWallAndFar();
    // Wall is type 0 and Farfield type 1, so there is no common type. The type box shows no entry,
    // and the boxes that depend on the type are hidden, while the flow page stays usable for both
    // BCs.
    QCOMPARE(m_dock->GetSelectedBCType(), CUnsBCDataDock::kNoCommonType);
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentIndex(), -1);
    QVERIFY(!Child<QComboBox>("m_pSubTypeCB")->isVisibleTo(m_dock.get()));
    QVERIFY(!Child<QComboBox>("m_pIsDistanceCB")->isVisibleTo(m_dock.get()));
    QVERIFY(Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(),
             QStringLiteral("Boundary: <a href='show'>Multiple Selection</a>"));
    // Pressure is set on both BCs with different values, Mach on neither; the dock must keep these
    // two cases apart, since one shows "-Multiple-" and the other "Not Set".
    QCOMPARE(m_dock->GetCommonBCParameter(QStringLiteral("Pressure")), CUnsBCDataDock::kDiffers);
    QCOMPARE(m_dock->GetCommonBCParameter(QStringLiteral("Mach")), CUnsBCDataDock::kNotSet);
    // Equal defaults count as a common value: 1 for the sub-type, 2 for the distance flag.
    QCOMPARE(m_dock->GetCommonBCSubType(), 1);
    QCOMPARE(m_dock->GetCommonIsDistance(), 2);
    // Only the inlet changes, to 1, while the wall keeps the default 2, so the common value
    // becomes -1. No refresh comes between, which shows that the getter reads the blocks and not
    // the widgets.
    m_b->SetInt64(DorvaBCDockKey(kDorvaBCDockFar, QStringLiteral("IsDistance")), 1, 2);
    m_a->SetInt64(DorvaBCDockKey(kDorvaBCDockFar, QStringLiteral("IsDistance")), 1, 2);
    QCOMPARE(m_dock->GetCommonIsDistance(), -1);
}

void TestDorvaBCDock::multipleTitleLinkListsNames()
{
    SelectWallAndFar();
    // "show" is the href in the title that mixedSelectionShows checks. Emitting the signal stands
    // for a click on the link.
    emit Child<QLabel>("m_pTitleLabel")->linkActivated(QStringLiteral("show"));
    // The environment's prompt records the message, so the test can read its text. The names come
    // in the order of the selection.
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Selected Items"));
    QCOMPARE(asked.first().text, QStringLiteral("Selected Boundary Conditions:\nwall\ninlet"));
}

void TestDorvaBCDock::typeChange_data()
{
    QTest::addColumn<qint64>("storedSubType");
    // Keys after Wall -> Farfield: the sub-type (-1: removed) and whether
    // the stored mass flow went.
    QTest::addColumn<qint64>("subTypeAfter");
    QTest::addColumn<bool>("massFlowRemoved");
    // Sub-type 3 is a wall's "No Slip (Fully Resolved)". Losing it on the way to Farfield also
    // takes the stored mass flow along.
    QTest::newRow("no slip becomes default") << qint64(3) << qint64(-1) << true;
    // Here -1 means that no sub-type was set. With nothing to reset, the mass flow of 2.5 must
    // survive.
    QTest::newRow("from default only the type") << qint64(-1) << qint64(-1) << false;
}

void TestDorvaBCDock::typeChange()
{
    QFETCH(qint64, storedSubType);
    QFETCH(qint64, subTypeAfter);
    QFETCH(bool, massFlowRemoved);
    const QString subTypeKey = DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCSubType"));
    const QString massFlowKey = DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("MassFlowRate"));
    for (CUnsBlock *block : {m_a, m_b}) {
        block->SetInt64(subTypeKey, storedSubType, -1);
        block->SetDouble(massFlowKey, 2.5, 999999.0);
    }
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    // A changed index makes the combo box emit its signal at once, so the dock has handled the
    // change by the time this call returns.
    Child<QComboBox>("m_pTypeCB")->setCurrentIndex(1);
    for (CUnsBlock *block : {m_a, m_b}) {
        QCOMPARE(block->GetInt64(DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCType")), -1), qint64(1));
        QCOMPARE(block->GetInt64(subTypeKey, -1), subTypeAfter);
        QCOMPARE(block->GetDouble(massFlowKey, -1.0), massFlowRemoved ? -1.0 : 2.5);
    }
    // Type, sub-type and mass flow change in two blocks, yet form a single undo step; the Undo
    // below relies on that.
    QCOMPARE(m_dorva->GetUndoCount(), 1);
    QVERIFY(!m_dock->IsRefreshing());
    QVERIFY(Child<QComboBox>("m_pSubTypeCB")->isVisibleTo(m_dock.get()));
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->count(), 13);
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QStringLiteral("Default"));
    QVERIFY(!Child<QComboBox>("m_pIsDistanceCB")->isVisibleTo(m_dock.get()));
    // One undo takes the whole change back.
    m_dorva->Undo();
    // Reading -1 and not 0 shows that undo removes the BCType key again: NewBlock's wall has type
    // 0 without a stored key.
    QCOMPARE(m_a->GetInt64(DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCType")), -1), qint64(-1));
    QCOMPARE(m_a->GetInt64(subTypeKey, -1), storedSubType);
    QCOMPARE(m_a->GetDouble(massFlowKey, -1.0), 2.5);
}

// Counterpart of typeChange: going from Wall to type 2 leaves the stored sub-type 3 alone. Only
// the form changes, hiding the sub-type box and disabling the flow page.
void TestDorvaBCDock::symmetryKeepsSubType()
{
    const QString subTypeKey = DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCSubType"));
    m_a->SetInt64(subTypeKey, 3, 1);
    m_b->SetInt64(subTypeKey, 3, 1);
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    QVERIFY(Child<QComboBox>("m_pIsDistanceCB")->isVisibleTo(m_dock.get()));
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QStringLiteral("No Slip (Fully Resolved)"));
    Child<QComboBox>("m_pTypeCB")->setCurrentIndex(2);
    QCOMPARE(m_a->GetInt64(DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCType")), -1), qint64(2));
    QCOMPARE(m_a->GetInt64(subTypeKey, -1), qint64(3));
    QVERIFY(!Child<QComboBox>("m_pSubTypeCB")->isVisibleTo(m_dock.get()));
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    // The type handler and the full refresh both set the enabled state of the page, so the check
    // is repeated after a refresh to catch a difference between them.
    m_dock->SlotRefreshAll();
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QCOMPARE(m_dorva->GetUndoCount(), 1);
}

// The code column is the value stored for a sub-type, which is not its position in the box. The
// two flags say which fields the sub-type leaves enabled; the angles follow the Mach flag.
void TestDorvaBCDock::subTypeUnlocksFields_data()
{
    QTest::addColumn<QString>("subType");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<bool>("massFlow");
    QTest::addColumn<bool>("mach");
    QTest::newRow("Outlet") << QStringLiteral("Outlet") << qint64(12) << true << true;
    QTest::newRow("Stagnation-Inlet") << QStringLiteral("Stagnation-Inlet") << qint64(16) << false << false;
    QTest::newRow("Riemann") << QStringLiteral("Riemann") << qint64(5) << false << true;
}

void TestDorvaBCDock::subTypeUnlocksFields()
{
    QFETCH(QString, subType);
    QFETCH(qint64, code);
    QFETCH(bool, massFlow);
    QFETCH(bool, mach);
    DoubleClick(BC(m_a, kDorvaBCDockFar));
    auto *subTypes = Child<QComboBox>("m_pSubTypeCB");
    // The entry is found by its text, so the test does not depend on the order of the sub-types.
    subTypes->setCurrentIndex(subTypes->findText(subType));
    QCOMPARE(m_b->GetInt64(DorvaBCDockKey(kDorvaBCDockFar, QStringLiteral("BCSubType")), -1), code);
    QCOMPARE(m_dorva->GetUndoCount(), 1);
    // The first pass sees what the sub-type handler set, the second what SlotRefreshAll made of
    // the stored sub-type.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(Child<QLineEdit>("m_pMassFlowRateE")->isEnabled(), massFlow);
        QCOMPARE(Child<QLineEdit>("m_pMachE")->isEnabled(), mach);
        QCOMPARE(Child<QLineEdit>("m_pAlphaE")->isEnabled(), mach);
        QCOMPARE(Child<QLineEdit>("m_pBetaE")->isEnabled(), mach);
        // A refresh shows the same.
        m_dock->SlotRefreshAll();
    }
    if (massFlow) {
        Type("m_pMassFlowRateE", QStringLiteral("1.5"));
        QCOMPARE(m_b->GetDouble(DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("MassFlowRate")), -1.0), 1.5);
        m_dock->SlotRefreshAll();
        QCOMPARE(Child<QLineEdit>("m_pMassFlowRateE")->text(), QStringLiteral("1.5"));
    }
}

void TestDorvaBCDock::flowEntry()
{
    DoubleClick(BC(m_a, kDorvaBCDockFar));
    // QToolBox hides all pages but the current one, and isVisibleTo is false for a field on a
    // hidden page. Without this switch the checks for visible fields would fail for the wrong
    // reason.
    Child<QToolBox>("m_pToolBox")->setCurrentIndex(1);
    const QString key = DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("FlowConditionEntry"));
    QCOMPARE(Child<QComboBox>("m_pFlowEntryCB")->currentIndex(), 0);
    QVERIFY(Child<QLineEdit>("m_pMachE")->isVisibleTo(m_dock.get()));
    QVERIFY(!Child<QLineEdit>("m_pUE")->isVisibleTo(m_dock.get()));
    // The stored entry is not the box index: index 2 is written as 3.0, index 1 as 1.0. A refresh
    // has to map the value back to the index.
    Child<QComboBox>("m_pFlowEntryCB")->setCurrentIndex(2);
    QCOMPARE(m_a->GetDouble(key, -1.0), 3.0);
    QCOMPARE(m_b->GetDouble(key, -1.0), 3.0);
    QCOMPARE(m_dorva->GetUndoCount(), 1);
    for (const char *shown : {"m_pUE", "m_pVE", "m_pWE", "m_pPressureE", "m_pTemperatureE", "m_pTurbIntensityE"})
        QVERIFY2(Child<QWidget>(shown)->isVisibleTo(m_dock.get()), shown);
    for (const char *hidden : {"m_pMachE", "m_pVelocityE", "m_pAlphaE", "m_pBetaE"})
        QVERIFY2(!Child<QWidget>(hidden)->isVisibleTo(m_dock.get()), hidden);
    // Velocity TAS stores 1.0; the refresh reads the stored entry back.
    Child<QComboBox>("m_pFlowEntryCB")->setCurrentIndex(1);
    QCOMPARE(m_a->GetDouble(key, -1.0), 1.0);
    m_dock->SlotRefreshAll();
    QCOMPARE(Child<QComboBox>("m_pFlowEntryCB")->currentIndex(), 1);
    QVERIFY(Child<QLineEdit>("m_pVelocityE")->isVisibleTo(m_dock.get()));
    QVERIFY(Child<QLineEdit>("m_pAlphaE")->isVisibleTo(m_dock.get()));
}

void TestDorvaBCDock::distanceFlag()
{
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    const QString key = DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("IsDistance"));
    QCOMPARE(Child<QComboBox>("m_pIsDistanceCB")->currentText(), QStringLiteral("Default"));
    Child<QComboBox>("m_pIsDistanceCB")->setCurrentIndex(1);
    QCOMPARE(m_a->GetInt64(key, -1), qint64(1));
    QCOMPARE(m_b->GetInt64(key, -1), qint64(1));
    // Index 2 is "Default" and removes the key, so the read gives its own default of -1. Setting
    // and removing count as one undo step each.
    Child<QComboBox>("m_pIsDistanceCB")->setCurrentIndex(2);
    QCOMPARE(m_a->GetInt64(key, -1), qint64(-1));
    QCOMPARE(m_dorva->GetUndoCount(), 2);
}

void TestDorvaBCDock::refreshWritesNothing_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("nothing selected") << QString();
    QTest::newRow("wall") << QStringLiteral("wall");
    QTest::newRow("wall and far") << QStringLiteral("mixed");
    QTest::newRow("symmetry") << QStringLiteral("symmetry");
    QTest::newRow("outlet with U, V, W") << QStringLiteral("outlet");
}

// Brings the dock into one of several states and checks that filling the form from the blocks is
// not mistaken for user edits, which the widgets' change signals could cause.
void TestDorvaBCDock::refreshWritesNothing()
{
    QFETCH(QString, state);
    // The states are stored directly in the block before the double-click, so the dock meets them
    // as existing data and the undo count stays at zero.
    if (state == QLatin1String("symmetry"))
        m_a->SetBCType(kDorvaBCDockWall, 2);
    if (state == QLatin1String("outlet")) {
        m_a->SetInt64(DorvaBCDockKey(kDorvaBCDockFar, QStringLiteral("BCSubType")), 12, 1);
        m_a->SetDouble(DorvaBCDockParameter(kDorvaBCDockFar, QStringLiteral("FlowConditionEntry")), 3.0, 999999.0);
    }
    if (state == QLatin1String("mixed"))
        SelectWallAndFar();
    else if (state == QLatin1String("outlet"))
        DoubleClick(BC(m_a, kDorvaBCDockFar));
    else if (!state.isEmpty())
        DoubleClick(BC(m_a, kDorvaBCDockWall));
    // Taken after the selection is made, so the comparison covers the refresh alone. The undo
    // count below also covers the double-click.
    const QByteArray before = m_dorva->Save();
    m_dock->SlotRefreshAll();
    QCOMPARE(m_dorva->Save(), before);
    QCOMPARE(m_dorva->GetUndoCount(), 0);
    QVERIFY(!m_dock->IsRefreshing());
}

void TestDorvaBCDock::refreshInsideTypeHandler()
{
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    // A refresh that arrives while the type handler refills the sub-types.
    int nested = 0;
    connect(Child<QComboBox>("m_pSubTypeCB"), qOverload<int>(&QComboBox::currentIndexChanged), this, [&] {
        // Only the first signal starts a refresh. The refresh may change the sub-type box itself,
        // and without the counter that would call back in here again.
        if (nested++ == 0)
            m_dock->SlotRefreshAll();
    });
    Child<QComboBox>("m_pTypeCB")->setCurrentIndex(1);
    // Makes sure the nested refresh really happened; otherwise the checks below would prove
    // nothing about it.
    QVERIFY(nested > 0);
    QVERIFY(!m_dock->IsRefreshing());
    QCOMPARE(m_a->GetInt64(DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("BCType")), -1), qint64(1));
    QCOMPARE(m_dorva->GetUndoCount(), 1);
    // Edits after it are written.
    Type("m_pPressureE", QStringLiteral("1000"));
    QCOMPARE(m_a->GetDouble(DorvaBCDockParameter(kDorvaBCDockWall, QStringLiteral("Pressure")), -1.0), 1000.0);
    QCOMPARE(m_dorva->GetUndoCount(), 2);
}

void TestDorvaBCDock::transparency()
{
    SelectWallAndFar();
    auto *slider = Child<QSlider>("m_pTransparencySlider");
    auto *spin = Child<QSpinBox>("m_pTransparencySpinBox");
    // Transparency in percent and alpha run in opposite directions: 30 on the slider gives an
    // alpha of 0.7.
    const auto opacity = [this](qint64 bcId) {
        return BC(m_a, bcId)->GetDrawables(false).first()->GetAlphaValue();
    };
    QCOMPARE(slider->value(), 0);
    const QByteArray before = m_dorva->Save();
    // While the slider is held down, a new value moves the spin box but leaves the drawables
    // alone; letting go applies it. The alpha is therefore still 1.0 before setSliderDown(false).
    slider->setSliderDown(true);
    slider->setValue(30);
    QCOMPARE(spin->value(), 30);
    QCOMPARE(opacity(kDorvaBCDockWall), 1.0);
    slider->setSliderDown(false);
    // Compared with a tolerance because 0.7 has no exact binary form.
    QVERIFY(qAbs(opacity(kDorvaBCDockWall) - 0.7) < 1e-9);
    QVERIFY(qAbs(opacity(kDorvaBCDockFar) - 0.7) < 1e-9);
    spin->setValue(50);
    QVERIFY(qAbs(opacity(kDorvaBCDockFar) - 0.5) < 1e-9);
    // Display state only; the linked block's BCs in the view keep theirs.
    QCOMPARE(BC(m_b, kDorvaBCDockWall)->GetDrawables(false).first()->GetAlphaValue(), 1.0);
    QCOMPARE(m_dorva->GetUndoCount(), 0);
    QCOMPARE(m_dorva->Save(), before);
    // The refresh shows the first BC's transparency.
    slider->setValue(0);
    // An opacity of 80 percent shows as a transparency of 20. The inlet stays fully opaque, so the
    // 20 can only come from the wall, the first BC selected.
    BC(m_a, kDorvaBCDockWall)->SetAlphaPercent(80, false);
    m_dock->SlotRefreshAll();
    QCOMPARE(slider->value(), 20);
    QCOMPARE(spin->value(), 20);
}

void TestDorvaBCDock::colormapRunsTheDialog()
{
    CScriptedDialogRunner runner;
    // The scope puts the runner in place for as long as it lives. It is declared after the runner
    // and so ends before it.
    const CDialogRunnerScope scope(&runner);
    bool colormapDialog = false;
    // The step is queued before the click because the dialog runs inside the click. It notes the
    // dialog's type and rejects it, so nothing is changed.
    runner.QueueDialog([&colormapDialog](QDialog &dialog) {
        colormapDialog = dynamic_cast<CColormapDialog *>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    SelectWallAndFar();
    Child<QPushButton>("m_pColormapB")->click();
    QVERIFY(colormapDialog);
    // No step left over means that the click opened a dialog and used up the queued answer.
    QCOMPARE(runner.PendingSteps(), 0);
    // The first BC alone is the view's selection the dialog edits.
    const auto selected =
        CSelectableManager::Instance()->GetSelectedSelectables(kDorvaBCDockViewer, m_dorva->GetSimulationId(), -1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first(), BC(m_a, kDorvaBCDockWall));
    // Unanswered, as in a batch run: the dialog is rejected, nothing waits.
    Child<QPushButton>("m_pColormapB")->click();
    QCOMPARE(runner.Transcript().size(), 2);
    QCOMPARE(m_dorva->GetUndoCount(), 0);
}

void TestDorvaBCDock::keptSelections()
{
    DoubleClick(BC(m_a, kDorvaBCDockFar, kDorvaBCDockSecondViewer));
    QCOMPARE(m_dock->GetCurrentViewerId(), kDorvaBCDockSecondViewer);
    // A simulation without a kept selection: empty, disabled.
    m_dock->SetActiveSimulation(kDorvaBCDockViewer, -1);
    QVERIFY(!m_dock->isVisible());
    // The selection was made in the second viewer. The first viewer shows none for the same
    // simulation, so selections are kept per viewer and not per simulation alone.
    m_dock->SetActiveSimulation(kDorvaBCDockViewer, m_dorva->GetSimulationId());
    QVERIFY(m_dock->GetSelection().isEmpty());
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());

    DoubleClick(BC(m_a, kDorvaBCDockFar));
    // A second double-click replaces the selection instead of adding to it, even though both
    // blocks are linked.
    DoubleClick(BC(m_b, kDorvaBCDockWall));
    QCOMPARE(m_dock->GetSelection().size(), 1);
    QCOMPARE(m_dock->GetSelection().first().itemId, m_b->GetItemId());
    // Switching back and forth brings the kept selection back.
    m_dock->SetActiveSimulation(kDorvaBCDockViewer, m_dorva->GetSimulationId());
    QCOMPARE(m_dock->GetSelection().first().bcId, kDorvaBCDockWall);
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall"));
    QVERIFY(Child<QComboBox>("m_pTypeCB")->isEnabled());
    // Close forgets it.
    Child<QPushButton>("m_pCloseB")->click();
    QVERIFY(!m_dock->isVisible());
    m_dock->SetActiveSimulation(kDorvaBCDockViewer, m_dorva->GetSimulationId());
    QVERIFY(m_dock->GetSelection().isEmpty());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
}

void TestDorvaBCDock::anotherModuleClosesTheDock()
{
    // Counts how often the dock asks the others to close. It must do so only when it takes over a
    // selection, so a double-click that it ignores leaves the count alone.
    QSignalSpy closing(m_dock.get(), &CDockWidget::SignalCloseExcept);
    DoubleClick(BC(m_o, kDorvaBCDockWall, kDorvaBCDockOtherViewer));
    QCOMPARE(closing.count(), 0);
    QVERIFY(!m_dock->isVisible());
    // Block selectables, or a list with one, change nothing.
    DoubleClick(m_a->GetSelectable(kDorvaBCDockViewer));
    m_dock->SlotSelectableDoubleClicked(
        QVector<ISelectable *>{BC(m_a, kDorvaBCDockWall), m_a->GetSelectable(kDorvaBCDockViewer)});
    QCOMPARE(closing.count(), 0);

    DoubleClick(BC(m_a, kDorvaBCDockWall));
    QCOMPARE(closing.count(), 1);
    m_dock->SetActiveSimulation(kDorvaBCDockOtherViewer, m_other->GetSimulationId());
    QVERIFY(!m_dock->isVisible());
    // With a simulation of module 3 active, the dock is hidden and also reports that it has
    // nothing to work on, which is why the next double-click has no effect.
    QVERIFY(!m_dock->IsSimulationAvailable());
    // Ignored until a simulation of its modules is active again.
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    QVERIFY(!m_dock->isVisible());
    m_dock->SetActiveSimulation(kDorvaBCDockViewer, m_dorva->GetSimulationId());
    // Neither the selection made before the switch nor the ignored double-click comes back; a new
    // double-click is needed.
    QVERIFY(m_dock->GetSelection().isEmpty());
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    QVERIFY(m_dock->isVisible());
}

void TestDorvaBCDock::deletingTheLastBCEmptiesTheForm()
{
    SelectWallAndFar();
    // The dock learns of the deletion through the connection made in init. With the wall gone, the
    // title and pressure change from the multiple form to the inlet's own values.
    CSelectableManager::Instance()->DeleteSelectable(BC(m_a, kDorvaBCDockWall), true);
    QCOMPARE(m_dock->GetSelection().size(), 1);
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: inlet"));
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QStringLiteral("90000"));
    CSelectableManager::Instance()->DeleteSelectable(BC(m_a, kDorvaBCDockFar), true);
    QVERIFY(m_dock->GetSelection().isEmpty());
    // When the last BC goes, the dock also lets go of its simulation; -1 stands for none.
    QCOMPARE(m_dock->GetCurrentSimulationId(), qint64(-1));
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QVERIFY(Child<QLineEdit>("m_pPressureE")->text().isEmpty());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
    // The signal arrives although the page is disabled, so the handler itself must cope with an
    // empty selection and write nothing.
    Type("m_pPressureE", QStringLiteral("5"));
    QCOMPARE(m_dorva->GetUndoCount(), 0);
}

void TestDorvaBCDock::namesAreEscaped()
{
    const QString name = QStringLiteral("<b>x</b> & y");
    // The name is stored unescaped; escaping belongs to the label alone, where the title can hold
    // markup such as the multiple-selection link.
    m_a->SetString(DorvaBCDockKey(kDorvaBCDockWall, QStringLiteral("Name")), name, QString());
    DoubleClick(BC(m_a, kDorvaBCDockWall));
    auto *label = Child<QLabel>("m_pTitleLabel");
    QCOMPARE(label->text(), QStringLiteral("Boundary: &lt;b&gt;x&lt;/b&gt; &amp; y"));
    // Reads the label's text as HTML, as a rich-text label does, and expects the original name
    // back. This would catch a name escaped twice as well as one not escaped.
    QTextDocument shown;
    shown.setHtml(label->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("Boundary: ") + name);
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestDorvaBCDock)
#include "tst_dorvabcdock.moc"
