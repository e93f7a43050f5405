// The thermal boundary-condition dock of Fenro blocks in the program's main
// window, offscreen: two linked blocks of one grid file, each with the BCs
// "wall1" and "wall2"; double-clicks reach the dock through the selectable
// manager's signal as the window connects it, and the window's tabs switch
// the active simulation.

#include "../../ui/tst_mainwindowdoubles.h"
#include "../unstructured/unsfixture.h"
#include "../unstructured/unstestsimulation.h"
#include "fenrosolverdockwindow.h"

#include "core/prompt.h"
#include "frame/drawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/fenro/fenrobcdatadock.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "selectables/itemselectable.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace
{
// Both ids rest on NewBlock adding "wall1" before "wall2" to an empty block. Swap those calls and
// each key and BC() lookup below addresses the other wall.
const qint64 kFenroBCDockWall1 = 1;
const qint64 kFenroBCDockWall2 = 2;

// Key of a plain BC field in a block, for instance "BC.1.BCSubType" for the first wall.
QString FenroBCDockKey(qint64 bcId, const QString &field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(field);
}

// Key of a physical parameter, one level deeper than a plain field: bcId 2 with "Pressure" gives
// "BC.2.Parameter.Pressure".
QString FenroBCDockParameter(qint64 bcId, const QString &name)
{
    return QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name);
}

// The thirteen parameters in the form's order, with their edits.
const QStringList &FenroBCDockNames()
{
    // The position in this list is an index shared with kFenroBCDockEdits, with the label arrays
    // of labelsAsWritten_data and with the values FenroBCDockSetAll writes. A new parameter has to
    // go in at the same place in all of them.
    static const QStringList names{"Pressure", "Temperature", "Robin_A", "Robin_G", "Qs",    "RadEq", "TInf",
                                   "Conv",     "Hr",          "Lambda",  "NodeX",   "NodeY", "NodeZ"};
    return names;
}

// Object names of the edits, entry n belonging to name n. The size is fixed, so an entry left out
// would become a null pointer at the end instead of a compile error.
const char *const kFenroBCDockEdits[13] = {"m_pPressureE", "m_pTemperatureE", "m_pRobin_AE", "m_pRobin_GE",
                                           "m_pQsE",       "m_pRadEqE",       "m_pTInfE",    "m_pConvE",
                                           "m_pHrE",       "m_pLambdaE",      "m_pNodeXE",   "m_pNodeYE",
                                           "m_pNodeZE"};

// Every parameter of the BC set, parameter n to base + n.
void FenroBCDockSetAll(CUnsBlock *block, qint64 bcId, double base)
{
    // 999999.0 is passed as the default and stands for "not set" in this test, so base + n has to
    // stay clear of it. With base 10 the values run from 10 for Pressure to 22 for NodeZ.
    for (int n = 0; n < FenroBCDockNames().size(); ++n)
        block->SetDouble(FenroBCDockParameter(bcId, FenroBCDockNames().at(n)), base + n, 999999.0);
}

// The parameters the BC has, by name.
QStringList FenroBCDockStored(const CUnsBlock *block, qint64 bcId)
{
    QStringList stored;
    for (const QString &name : FenroBCDockNames()) {
        // The exact comparison of doubles is deliberate: an absent key hands back the very default
        // passed in, with no arithmetic in between. The result keeps the order of
        // FenroBCDockNames, which the comparisons with expected lists depend on.
        if (block->GetDouble(FenroBCDockParameter(bcId, name), 999999.0) != 999999.0)
            stored.append(name);
    }
    return stored;
}
} // namespace

// Qt Test calls init and cleanup around each data row, so every row gets its own window, module,
// simulation, grid file and pair of linked blocks. The settings directory, document host and
// prompt service are members that last for the whole run. Most checks follow one pattern: prepare
// values directly in the blocks, select BCs, operate a widget, then compare the blocks, the form
// and the undo count.
class TestFenroBCDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formAsBuilt();
    // Qt Test pairs a "_data" slot with its test by name, so the two have to be renamed together.
    void labelsAsWritten_data();
    void labelsAsWritten();
    void firstRefreshShowsNothingSelected();
    void doubleClickOpensTheDock();
    void doubleClicksThatChangeNothing_data();
    void doubleClicksThatChangeNothing();
    void sameBCsAgainOnlyShowTheDock();
    void eachSimulationKeepsItsSelection();
    void anotherModuleClosesTheDock();
    void pressureEdits_data();
    void pressureEdits();
    void subTypeEnablesItsParameters_data();
    void subTypeEnablesItsParameters();
    void subTypeChangeIsOneUndoStep();
    void typeChange_data();
    void typeChange();
    void differingSubTypesKeepTheFields();
    void refreshWritesNothing_data();
    void refreshWritesNothing();
    void transparency();
    void colormapRunsTheDialog();
    void header_data();
    void header();
    void multipleSelectionListsTheNames();
    void deletingTheLastBCEmptiesTheForm();

private:
    // Searches all descendants of the dock and returns null unless both the object name and the
    // type T match. Callers use the result without checking it, so the names passed in have to be
    // those of the form.
    template<typename T>
    T *Child(const char *name) const
    {
        return m_dock->findChild<T *>(QString::fromLatin1(name));
    }
    // The selectable of a BC in the test's viewer. value(0) yields null for an empty list, which
    // init uses to verify that both walls really have selectables.
    ISelectable *BC(const CUnsBlock *block, qint64 bcId) const
    {
        return block->GetBCSelectables(m_viewer, bcId).value(0);
    }
    CUnsBlock *NewBlock(ISimulation *simulation);
    // Through the selectable manager, as the 3-D view reports it.
    void DoubleClick(ISelectable *selectable)
    {
        // Sender and receivers live in one thread, so the slots have run when emit returns and a
        // test can check the dock on the next line.
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(selectable);
    }
    // Both BCs of block A.
    void SelectBoth()
    {
        // Calls the slot directly because the manager's signal carries a single selectable. The
        // order counts: wall1 comes first, and the first BC is the one whose transparency and
        // colormap the dock shows.
        m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{BC(m_a, kFenroBCDockWall1), BC(m_a, kFenroBCDockWall2)});
    }
    // Stands in for a user who types and leaves the field. setText alone does not emit
    // editingFinished, so the signal is sent by hand; sending it again with the same text imitates
    // a second visit to the field.
    void Type(const char *field, const QString &text)
    {
        auto *edit = Child<QLineEdit>(field);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // As the window's tabs do it: the manager, then the window's docks.
    void Activate(qint64 simulationId)
    {
        // The manager has to know the new simulation before the window's slot runs, since the slot
        // takes no argument. The slot is called by name, so a renamed one fails here at run time.
        // A failing QVERIFY leaves this helper only, and the calling test continues.
        CSimulationManager::Instance()->SetActiveSimulation(m_viewer, simulationId);
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "SlotActiveSimulationChanged"));
    }
    // The parameters whose edits are enabled, by name.
    QStringList EnabledParameters() const
    {
        // isEnabled is also false when a parent widget is disabled, so a disabled parameters page
        // gives an empty list whatever the state of the single edits.
        QStringList enabled;
        for (int n = 0; n < FenroBCDockNames().size(); ++n) {
            if (Child<QLineEdit>(kFenroBCDockEdits[n])->isEnabled())
                enabled.append(FenroBCDockNames().at(n));
        }
        return enabled;
    }
    // Writes both linked blocks directly, which adds no undo step. 1 is passed as the default:
    // sub-type 1, Temperature, leaves no key behind, and a later read with default -1 gives -1.
    void SetSubType(qint64 bcId, qint64 subType)
    {
        for (CUnsBlock *block : {m_a, m_b})
            block->SetInt64(FenroBCDockKey(bcId, QStringLiteral("BCSubType")), subType, 1);
    }

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // Replaced by each init, so no grid file is carried over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_module, so that at destruction the module goes first, as it does in
    // cleanup.
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CFenroModule> m_module;
    // Borrowed from the module's docks; this pointer and the simulation and block pointers below
    // are set in init and only reset, not deleted, in cleanup.
    CFenroBCDataDock *m_dock = nullptr;
    qint64 m_viewer = -1;
    // Path of the grid file inside m_dir, shared by every block of a test.
    QString m_grid;
    // Handed to the simulation manager in init; this is a plain reference to it.
    ISimulation *m_fenro = nullptr;
    CUnsBlock *m_a = nullptr;
    CUnsBlock *m_b = nullptr;
};

void TestFenroBCDock::initTestCase()
{
    // Runs once, ahead of the first init, because the window built there already needs the
    // services. If a check fails here, Qt Test runs none of the test functions.
    QVERIFY(m_settingsDir.isValid());
    CFenroSolverDockWindow::InstallServices(m_settingsDir, m_host, &m_prompt);
}

void TestFenroBCDock::cleanupTestCase()
{
    // The installed prompt service is a member of this object, so it is taken out before the
    // object is destroyed.
    Prompt::Install(nullptr);
}

// Builds a block ready for BC selection, or returns null when the created item is not a CUnsBlock;
// callers check for that. All blocks read the same grid file, which is what lets init link two of
// them as having the same shape.
CUnsBlock *TestFenroBCDock::NewBlock(ISimulation *simulation)
{
    auto *block = dynamic_cast<CUnsBlock *>(
        simulation->GetItem(simulation->CreateItem(CFenroSimulation::kBlockKind, -1, false, -1, -1, 0), -1));
    if (!block)
        return nullptr;
    // The order matters: the path is set before the grid is registered, and the BCs exist before
    // the selectables are created, because BC() later looks up one selectable for each of them.
    block->SetGridAbsoluteFileName(m_grid);
    block->RegisterGrid();
    block->AddBC(QStringLiteral("wall1"), 0, false);
    block->AddBC(QStringLiteral("wall2"), 0, false);
    block->CreateSelectables(-1);
    return block;
}

void TestFenroBCDock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_grid = m_dir->filePath(QStringLiteral("slab.cgns"));
    UnsFixture::SZone zone = UnsFixture::BoxZone("Slab");
    // One four-node face per boundary, on nodes 0 to 3 and 4 to 7, so the walls share no node. The
    // names are the ones NewBlock passes to AddBC.
    zone.boundaries = {{"wall1", {{0, 1, 2, 3}}}, {"wall2", {{4, 5, 6, 7}}}};
    QVERIFY(UnsFixture::WriteCgns(m_grid, {zone}));

    // Recording panes take the place of the OpenGL ones and both shader steps do nothing, so the
    // window can be built offscreen.
    SMainWindowServices services;
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CRecordingPane(viewerId, paneId, number, active);
    };
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    m_window = std::make_unique<CMainWindow>(nullptr, services);
    m_module = std::make_unique<CFenroModule>();
    m_module->Initialize();
    // Every dock of the module is registered, as in the program, and the BC dock is picked out on
    // the way. Registration connects it to the window, and without it the double-click and refresh
    // signals of these tests would not arrive.
    for (QDockWidget *dock : m_module->GetDocks()) {
        m_window->RegisterDockWidget(qobject_cast<CDockWidget *>(dock));
        if (auto *bcDock = qobject_cast<CFenroBCDataDock *>(dock))
            m_dock = bcDock;
    }
    QVERIFY(m_dock);
    // Shown: the window's refresh reaches visible docks only.
    m_window->show();
    m_viewer = m_window->GetActiveViewerId();
    // The simulation is made active before the blocks are created. Only the manager is told here;
    // unlike Activate, this does not call the window's slot, so firstRefreshShowsNothingSelected
    // can trigger that itself.
    m_fenro = new CFenroSimulation;
    const qint64 id = CSimulationManager::Instance()->AddSimulation(m_fenro, m_viewer);
    CSimulationManager::Instance()->SetActiveSimulation(m_viewer, id);
    m_a = NewBlock(m_fenro);
    m_b = NewBlock(m_fenro);
    QVERIFY(m_a && m_b);
    // Linking makes an edit of block A reach block B as well. The size of 2 confirms that the link
    // holds, since many tests check both blocks after selecting only A's BCs.
    QVERIFY(m_fenro->LinkItems({m_a->GetItemId(), m_b->GetItemId()}, true));
    QCOMPARE(m_fenro->FindItemsWithSameShape(m_a->GetItemId(), true).size(), 2);
    QVERIFY(BC(m_a, kFenroBCDockWall1) && BC(m_a, kFenroBCDockWall2) && BC(m_b, kFenroBCDockWall1));
    // The dock has to start hidden, or the checks that a double-click opens it would prove
    // nothing.
    QVERIFY(!m_dock->isVisible());
    // Drops whatever was recorded during setup, so that multipleSelectionListsTheNames can expect
    // exactly one message.
    m_prompt.ClearTranscript();
}

void TestFenroBCDock::cleanup()
{
    // The edits have clear buttons that fade in and out when their text changes; the animations
    // are left to finish before the dock goes away. m_dock is null when init stopped before
    // finding it.
    if (m_dock)
        UnsFixture::WaitForClearButtonFades(m_dock);
    // The viewers are removed while module, window and dock still exist, so whatever reacts to the
    // removal finds them alive.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    // Collected now because the module can't be asked after its reset, and deleted at the end,
    // once the window that may show them is gone. This works as long as neither the module nor the
    // window deletes them.
    const QVector<QMenu *> menus = m_module->GetMenus();
    const QVector<QToolBar *> toolBars = m_module->GetToolBars();
    m_dock = nullptr;
    m_fenro = nullptr;
    m_a = m_b = nullptr;
    m_module.reset();
    m_window.reset();
    // Objects released with deleteLater would otherwise wait for an event loop and could survive
    // into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
    m_dir.reset();
    m_prompt.ClearTranscript();
}

void TestFenroBCDock::formAsBuilt()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CFenroBCDataDock"));
    {
        // No refresh yet: the form's own title, until the first refresh.
        CFenroBCDataDock fresh;
        QCOMPARE(fresh.windowTitle(), QStringLiteral("Boundary: SYM"));
        QVERIFY(!fresh.IsRefreshing());
        fresh.SlotRefreshAll();
        QVERIFY(fresh.windowTitle().isEmpty());
        QCOMPARE(fresh.findChild<QLabel *>(QStringLiteral("m_pTitleLabel"))->text(),
                 QStringLiteral("Boundary: Not Selected"));
        // The same wait as in cleanup, needed here because this dock is destroyed at the end of
        // the block.
        UnsFixture::WaitForClearButtonFades(&fresh);
    }
    QCOMPARE(Child<QToolBox>("m_pToolBox")->currentIndex(), 0);
    QCOMPARE(Child<QToolBox>("m_pToolBox")->itemText(0), QStringLiteral("Description"));
    QCOMPARE(Child<QToolBox>("m_pToolBox")->itemText(1), QStringLiteral("Boundary Parameters"));
    // The order of the entries is part of the contract: the row is also the stored BCType, with
    // Wall as 0, Axis as 1, Symmetry as 2 and 2D as 3. typeChange relies on it.
    auto *types = Child<QComboBox>("m_pTypeCB");
    QStringList typeTexts;
    for (int n = 0; n < types->count(); ++n)
        typeTexts.append(types->itemText(n));
    QCOMPARE(typeTexts, (QStringList{"Wall", "Axis", "Symmetry", "2D"}));
    QCOMPARE(Child<QPushButton>("m_pCloseB")->text(), QStringLiteral("Close"));
    QCOMPARE(Child<QPushButton>("m_pColormapB")->toolTip(), QStringLiteral("Colormap"));
    QCOMPARE(Child<QPushButton>("m_pColormapB")->size(), QSize(22, 22));
    QCOMPARE(Child<QSpinBox>("m_pTransparencySpinBox")->suffix(), QStringLiteral("%"));
    QCOMPARE(Child<QSlider>("m_pTransparencySlider")->maximum(), 100);
    QCOMPARE(Child<QLabel>("m_pRobinDefinitionT")->text(),
             QStringLiteral("Robin boundary condition of the form: a * T + k * grad(T) = g"));
    QVERIFY(!m_dock->IsRefreshing());
}

void TestFenroBCDock::labelsAsWritten_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edit");
    // Label n belongs to text n and to edit n. The last one, for Node Z, has the object name
    // "m_pNodeYT_2" in the form, and the lookup goes by that name.
    const char *const labels[13] = {"m_pPressureT", "m_pTemperatureT", "m_pRobinAT", "m_pRobinGT", "m_pQsT",
                                    "m_pRadEqT",    "m_pTInfT",        "m_pConvT",   "m_pHrT",     "m_pLambdaT",
                                    "m_pNodeXT",    "m_pNodeYT",       "m_pNodeYT_2"};
    // Compared character for character, spelling included.
    const char *const texts[13] = {"Pressure [Pg]",
                                   "Temperature [Ta]",
                                   "Robin [A]",
                                   "Robin [G]",
                                   "Heat-Flux [Qs]",
                                   "Emissivity [Rad.eq]",
                                   "Embient Tempature [T.inf]",
                                   "Heat Transfer Coefficient [Conv]",
                                   "External Gas Enthalpy [Hr]",
                                   "Blowing-Correction Correlation [Lambda]",
                                   "Boundary Node Displacement [Node X]",
                                   "Boundary Node Displacement [Node Y]",
                                   "Boundary Node Displacement [Node Z]"};
    for (int n = 0; n < 13; ++n)
        QTest::newRow(labels[n]) << QString::fromLatin1(labels[n]) << QString::fromLatin1(texts[n])
                                 << QString::fromLatin1(kFenroBCDockEdits[n]);
}

void TestFenroBCDock::labelsAsWritten()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, edit);
    QCOMPARE(m_dock->findChild<QLabel *>(label)->text(), text);
    // Looked up as CLineEdit, not as QLineEdit, so a plain edit in the form would give null and
    // fail the next check.
    auto *field = m_dock->findChild<CLineEdit *>(edit);
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("Not Set"));
    QVERIFY(field->isClearButtonEnabled());
    // Each flag is tested by itself, so further input hints on the field do no harm.
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    QVERIFY(field->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly));
}

// init has already made the simulation active, so the refresh is the only new event. With no BC
// selected it has to disable the form and leave the dock hidden.
void TestFenroBCDock::firstRefreshShowsNothingSelected()
{
    // The window's tabs refresh every dock.
    Activate(m_fenro->GetSimulationId());
    QVERIFY(m_dock->windowTitle().isEmpty());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QVERIFY(!m_dock->isVisible());
}

void TestFenroBCDock::doubleClickOpensTheDock()
{
    // Stored before the click, since the dock reads the values when it takes over a selection.
    // Pressure stays unset to show that an absent parameter gives an empty edit.
    m_a->SetDouble(FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Temperature")), 1500.0, 999999.0);
    // One emission marks an accepted double-click. doubleClicksThatChangeNothing uses a count of 0
    // as the sign of an ignored one.
    QSignalSpy closing(m_dock, &CDockWidget::SignalCloseExcept);
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QVERIFY(m_dock->isVisible());
    QCOMPARE(closing.count(), 1);
    QCOMPARE(m_dock->GetCurrentSimulationId(), m_fenro->GetSimulationId());
    QCOMPARE(m_dock->GetCurrentViewerId(), m_viewer);
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall1"));
    QVERIFY(m_dock->windowTitle().isEmpty());
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentText(), QStringLiteral("Wall"));
    // The block has no BCSubType key, and the absent key reads as sub-type 1, Temperature.
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QStringLiteral("Temperature"));
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->count(), 5);
    QCOMPARE(Child<QLineEdit>("m_pTemperatureE")->text(), QStringLiteral("1500"));
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QString());
    // Filling the widgets changes their values as well, and none of that may be recorded as an
    // edit.
    QCOMPARE(m_fenro->GetUndoCount(), 0);
}

void TestFenroBCDock::doubleClicksThatChangeNothing_data()
{
    // The rows carry words and not selectables, because Qt Test calls the data function before
    // init, when no block exists yet.
    QTest::addColumn<QString>("clicked");
    QTest::newRow("a BC of another module") << QStringLiteral("other module");
    QTest::newRow("a block") << QStringLiteral("block");
    QTest::newRow("a BC with a block") << QStringLiteral("mixed");
    QTest::newRow("nothing") << QStringLiteral("empty");
}

void TestFenroBCDock::doubleClicksThatChangeNothing()
{
    QFETCH(QString, clicked);
    // A simulation of another module in the same viewer. Its block uses the same grid and has
    // "wall1" under the same id, so its BC differs from a Fenro one in nothing but the simulation
    // it belongs to.
    auto *dorva = new CUnsTestSimulation;
    CSimulationManager::Instance()->AddSimulation(dorva, m_viewer);
    auto *dorvaBlock = dorva->Block(dorva->CreateItem(0, -1, false, -1, -1, 0));
    QVERIFY(dorvaBlock);
    dorvaBlock->SetGridAbsoluteFileName(m_grid);
    dorvaBlock->RegisterGrid();
    dorvaBlock->AddBC(QStringLiteral("wall1"), 0, false);
    dorvaBlock->CreateSelectables(-1);
    QVERIFY(BC(dorvaBlock, kFenroBCDockWall1));

    // Start from wall2, since the refused selections contain wall1 or nothing: if wall2 is still
    // selected afterwards, the click was really ignored. The spy is created after this click so as
    // not to count it.
    DoubleClick(BC(m_a, kFenroBCDockWall2));
    QSignalSpy closing(m_dock, &CDockWidget::SignalCloseExcept);
    // The first two cases go through the manager's signal; the other two need a list of two or of
    // none, which the signal can't carry, so they call the slot.
    if (clicked == QLatin1String("other module"))
        DoubleClick(BC(dorvaBlock, kFenroBCDockWall1));
    else if (clicked == QLatin1String("block"))
        DoubleClick(m_a->GetSelectable(m_viewer));
    else if (clicked == QLatin1String("mixed"))
        m_dock->SlotSelectableDoubleClicked(
            QVector<ISelectable *>{BC(m_a, kFenroBCDockWall1), m_a->GetSelectable(m_viewer)});
    else
        m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>());
    QCOMPARE(closing.count(), 0);
    // A selection entry is a pair of block item id and BC id.
    QCOMPARE(m_dock->GetSelection(), (QVector<SBCPair>{{m_a->GetItemId(), kFenroBCDockWall2}}));
    QCOMPARE(m_dock->GetKeptSelection(dorva->GetSimulationId()), QVector<SBCPair>());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall2"));
}

void TestFenroBCDock::sameBCsAgainOnlyShowTheDock()
{
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    m_dock->hide();
    // Changed behind the dock's back: the same BCs again do not refresh.
    m_a->SetDouble(FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Pressure")), 2.0, 999999.0);
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QVERIFY(m_dock->isVisible());
    // The block now holds 2 but the edit is still empty, which proves that the second double-click
    // showed the dock without reading the block again.
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QString());
    // Another BC does.
    DoubleClick(BC(m_a, kFenroBCDockWall2));
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QStringLiteral("2"));
}

void TestFenroBCDock::eachSimulationKeepsItsSelection()
{
    SelectBoth();
    // Created through the module this time. Its block is not linked to the others, so the two
    // simulations share nothing but the dock.
    const qint64 second = m_module->NewSimulation();
    ISimulation *other = CSimulationManager::Instance()->GetSimulation(second);
    QVERIFY(other);
    CUnsBlock *c = NewBlock(other);
    QVERIFY(c);
    // Nothing kept for the new simulation: empty and disabled.
    Activate(second);
    QVERIFY(m_dock->GetSelection().isEmpty());
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
    // Available although nothing is selected: this depends on the active simulation being a Fenro
    // one, not on the selection.
    QVERIFY(m_dock->IsSimulationAvailable());
    DoubleClick(BC(c, kFenroBCDockWall2));
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall2"));

    // Back and forth: each simulation shows what was being edited there.
    Activate(m_fenro->GetSimulationId());
    QCOMPARE(m_dock->GetSelection().size(), 2);
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: <a href='show'>Multiple Selection</a>"));
    QVERIFY(Child<QComboBox>("m_pTypeCB")->isEnabled());
    Activate(second);
    // The BC of the second simulation returns without another double-click.
    QCOMPARE(m_dock->GetSelection(), (QVector<SBCPair>{{c->GetItemId(), kFenroBCDockWall2}}));

    // Close forgets them all.
    Child<QPushButton>("m_pCloseB")->click();
    QVERIFY(!m_dock->isVisible());
    // This simulation had two BCs kept before the dock was closed, so an empty selection shows
    // that closing clears the other simulations' selections too, not just the active one's.
    Activate(m_fenro->GetSimulationId());
    QVERIFY(m_dock->GetSelection().isEmpty());
}

void TestFenroBCDock::anotherModuleClosesTheDock()
{
    // Added but not made active, so the first double-click below still meets an active Fenro
    // simulation.
    auto *dorva = new CUnsTestSimulation;
    CSimulationManager::Instance()->AddSimulation(dorva, m_viewer);
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QVERIFY(m_dock->isVisible());
    Activate(dorva->GetSimulationId());
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // Ignored until a Fenro simulation is active again; closing forgot the
    // selection.
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QVERIFY(!m_dock->isVisible());
    Activate(m_fenro->GetSimulationId());
    QVERIFY(m_dock->GetSelection().isEmpty());
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    QVERIFY(m_dock->isVisible());
}

void TestFenroBCDock::pressureEdits_data()
{
    QTest::addColumn<QString>("typed");
    // -1: the key is absent.
    QTest::addColumn<double>("wall1");
    QTest::addColumn<double>("wall2");
    QTest::addColumn<int>("undoSteps");
    // "-Multiple-" is what the edit shows for differing values. Leaving the field with that text
    // must keep both pressures instead of storing something common.
    QTest::newRow("untouched") << QStringLiteral("-Multiple-") << 101325.0 << 90000.0 << 0;
    // Two BCs on two linked blocks take the value, four writes in all, yet they count as one undo
    // step.
    QTest::newRow("a number") << QStringLiteral("95000") << 95000.0 << 95000.0 << 1;
    // An empty edit removes the key from both BCs, which is an edit of its own and can be undone.
    QTest::newRow("emptied") << QString() << -1.0 << -1.0 << 1;
    // Text that is no number changes no value and adds no step, but it stays in the field.
    QTest::newRow("no number") << QStringLiteral("hot") << 101325.0 << 90000.0 << 0;
}

void TestFenroBCDock::pressureEdits()
{
    QFETCH(QString, typed);
    QFETCH(double, wall1);
    QFETCH(double, wall2);
    QFETCH(int, undoSteps);
    const QString pressure1 = FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Pressure"));
    const QString pressure2 = FenroBCDockParameter(kFenroBCDockWall2, QStringLiteral("Pressure"));
    // Different pressures for the two walls, equal on both blocks, so that the form has to show
    // "-Multiple-".
    for (CUnsBlock *block : {m_a, m_b}) {
        block->SetDouble(pressure1, 101325.0, 999999.0);
        block->SetDouble(pressure2, 90000.0, 999999.0);
    }
    SelectBoth();
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QStringLiteral("-Multiple-"));
    Type("m_pPressureE", typed);
    // The linked block takes the edit too.
    for (CUnsBlock *block : {m_a, m_b}) {
        // Read with default -1.0, which no row uses as a pressure, so an absent key can't be
        // mistaken for a stored value.
        QCOMPARE(block->GetDouble(pressure1, -1.0), wall1);
        QCOMPARE(block->GetDouble(pressure2, -1.0), wall2);
    }
    QCOMPARE(m_fenro->GetUndoCount(), undoSteps);
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), typed);
    // The common value once more: no second step.
    Type("m_pPressureE", typed);
    QCOMPARE(m_fenro->GetUndoCount(), undoSteps);
}

void TestFenroBCDock::subTypeEnablesItsParameters_data()
{
    QTest::addColumn<QString>("subType");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QStringList>("offered");
    // Every sub-type offers the node displacements. The lists follow the order of FenroBCDockNames
    // because the comparison of string lists depends on order.
    const QStringList nodes{"NodeX", "NodeY", "NodeZ"};
    QTest::newRow("Temperature") << QStringLiteral("Temperature") << qint64(1)
                                 << QStringList{"Pressure", "Temperature"} + nodes;
    QTest::newRow("Heat Flux") << QStringLiteral("Heat Flux") << qint64(2) << QStringList{"Pressure", "Qs"} + nodes;
    QTest::newRow("Convection") << QStringLiteral("Convection") << qint64(3)
                                << QStringList{"Pressure", "RadEq", "TInf", "Conv", "Hr", "Lambda"} + nodes;
    QTest::newRow("Robin") << QStringLiteral("Robin") << qint64(4) << QStringList{"Robin_A", "Robin_G"} + nodes;
    QTest::newRow("Radiation") << QStringLiteral("Radiation") << qint64(5)
                               << QStringList{"Pressure", "RadEq", "TInf"} + nodes;
}

void TestFenroBCDock::subTypeEnablesItsParameters()
{
    QFETCH(QString, subType);
    QFETCH(qint64, code);
    QFETCH(QStringList, offered);
    // Walls of two other sub-types, every parameter set: no sub-type shows.
    SetSubType(kFenroBCDockWall1, code == 2 ? 3 : 2);
    SetSubType(kFenroBCDockWall2, code == 5 ? 3 : 5);
    for (CUnsBlock *block : {m_a, m_b}) {
        // The same values on both walls, so the edits can show numbers and not "-Multiple-".
        FenroBCDockSetAll(block, kFenroBCDockWall1, 10.0);
        FenroBCDockSetAll(block, kFenroBCDockWall2, 10.0);
    }
    SelectBoth();
    auto *subTypes = Child<QComboBox>("m_pSubTypeCB");
    QCOMPARE(subTypes->currentIndex(), -1);
    subTypes->setCurrentIndex(subTypes->findText(subType));
    QCOMPARE(EnabledParameters(), offered);
    for (CUnsBlock *block : {m_a, m_b}) {
        for (const qint64 bc : {kFenroBCDockWall1, kFenroBCDockWall2}) {
            // Temperature, code 1, is the default and is stored as an absent key, hence the -1.
            QCOMPARE(block->GetInt64(FenroBCDockKey(bc, QStringLiteral("BCSubType")), -1), code == 1 ? -1 : code);
            // The parameters the new sub-type doesn't offer are gone from the blocks, not just
            // disabled in the form.
            QCOMPARE(FenroBCDockStored(block, bc), offered);
        }
    }
    for (int n = 0; n < FenroBCDockNames().size(); ++n) {
        const QString shown = Child<QLineEdit>(kFenroBCDockEdits[n])->text();
        // With Heat Flux, for instance, Pressure shows 10, Qs at index 4 shows 14 and the nodes
        // show 20 to 22, while the other edits are empty.
        QCOMPARE(shown, offered.contains(FenroBCDockNames().at(n)) ? QString::number(10 + n) : QString());
    }
    QCOMPARE(m_fenro->GetUndoCount(), 1);
    // A refresh shows the same.
    m_dock->SlotRefreshAll();
    QCOMPARE(subTypes->currentText(), subType);
    QCOMPARE(EnabledParameters(), offered);
}

void TestFenroBCDock::subTypeChangeIsOneUndoStep()
{
    const QString pressure = FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Pressure"));
    const QString temperature = FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Temperature"));
    const QString nodeX = FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("NodeX"));
    for (CUnsBlock *block : {m_a, m_b}) {
        block->SetDouble(pressure, 101325.0, 999999.0);
        block->SetDouble(temperature, 300.0, 999999.0);
        // Robin offers NodeX but neither Pressure nor Temperature, so the change has to keep this
        // value and remove the other two.
        block->SetDouble(nodeX, 0.5, 999999.0);
    }
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    auto *subTypes = Child<QComboBox>("m_pSubTypeCB");
    subTypes->setCurrentIndex(subTypes->findText(QStringLiteral("Robin")));
    for (CUnsBlock *block : {m_a, m_b}) {
        QCOMPARE(block->GetInt64(FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("BCSubType")), -1), qint64(4));
        QCOMPARE(FenroBCDockStored(block, kFenroBCDockWall1), (QStringList{"NodeX"}));
    }
    QCOMPARE(m_fenro->GetUndoCount(), 1);
    // One undo: the sub-type and its parameters come back together.
    m_fenro->Undo();
    for (CUnsBlock *block : {m_a, m_b}) {
        // The key was absent before the change, so the undo has to remove it again and not store a
        // 1.
        QCOMPARE(block->GetInt64(FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("BCSubType")), -1), qint64(-1));
        QCOMPARE(FenroBCDockStored(block, kFenroBCDockWall1), (QStringList{"Pressure", "Temperature", "NodeX"}));
    }
    QCOMPARE(m_fenro->GetUndoCount(), 0);
}

void TestFenroBCDock::typeChange_data()
{
    QTest::addColumn<qint64>("startType");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("subTypeRow");
    // "BC.%1.BCSubType" afterwards, -1 when absent (Temperature).
    QTest::addColumn<qint64>("subTypeAfter");
    const QStringList nodes{"NodeX", "NodeY", "NodeZ"};
    // Leaving Wall keeps the stored sub-type at 4, although the row is hidden and its parameters
    // are removed.
    QTest::newRow("Wall to Axis") << qint64(0) << 1 << QStringList() << false << qint64(4);
    QTest::newRow("Wall to Symmetry") << qint64(0) << 2 << QStringList() << false << qint64(4);
    // 2D has no sub-type but still offers the node displacements, so the parameters page stays
    // enabled.
    QTest::newRow("Wall to 2D") << qint64(0) << 3 << nodes << false << qint64(4);
    // Switching to Wall doesn't return to the stored Robin. It selects Temperature, whose key is
    // absent, and keeps the parameters of that sub-type.
    QTest::newRow("Axis to Wall picks Temperature")
        << qint64(1) << 0 << QStringList{"Pressure", "Temperature"} + nodes << true << qint64(-1);
}

void TestFenroBCDock::typeChange()
{
    QFETCH(qint64, startType);
    QFETCH(int, index);
    QFETCH(QStringList, offered);
    QFETCH(bool, subTypeRow);
    QFETCH(qint64, subTypeAfter);
    const QString typeKey = FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("BCType"));
    SetSubType(kFenroBCDockWall1, 4);
    for (CUnsBlock *block : {m_a, m_b}) {
        // 0 is the default, so a row that starts as Wall stores no BCType key; the check after the
        // undo expects -1 for it.
        block->SetInt64(typeKey, startType, 0);
        FenroBCDockSetAll(block, kFenroBCDockWall1, 1.0);
    }
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    Child<QComboBox>("m_pTypeCB")->setCurrentIndex(index);
    for (CUnsBlock *block : {m_a, m_b}) {
        // The row number is the type code, and row 0, Wall, again leaves no key.
        QCOMPARE(block->GetInt64(typeKey, -1), index == 0 ? qint64(-1) : qint64(index));
        QCOMPARE(block->GetInt64(FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("BCSubType")), -1), subTypeAfter);
        QCOMPARE(FenroBCDockStored(block, kFenroBCDockWall1), offered);
    }
    QCOMPARE(m_fenro->GetUndoCount(), 1);
    QVERIFY(!m_dock->IsRefreshing());
    // The refresh signal is at the end of the loop body: the first pass checks the form as the
    // change left it, the second checks it after a refresh. Both have to agree.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(EnabledParameters(), offered);
        // isVisibleTo asks whether the row would show inside the dock, so the answer doesn't
        // depend on the dock itself being on screen.
        QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->isVisibleTo(m_dock), subTypeRow);
        QCOMPARE(Child<QWidget>("m_pFlowConditionPage")->isEnabled(), !offered.isEmpty());
        for (int n = 0; n < FenroBCDockNames().size(); ++n) {
            const QString shown = Child<QLineEdit>(kFenroBCDockEdits[n])->text();
            QCOMPARE(shown, offered.contains(FenroBCDockNames().at(n)) ? QString::number(1 + n) : QString());
        }
        if (subTypeRow)
            QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QStringLiteral("Temperature"));
        // The window's refresh shows the same.
        emit m_window->SignalRefreshDockWidgets();
    }
    // One undo takes the whole change back.
    m_fenro->Undo();
    QCOMPARE(m_a->GetInt64(typeKey, -1), startType == 0 ? qint64(-1) : startType);
    // All thirteen parameters are back, including those the new type had removed.
    QCOMPARE(FenroBCDockStored(m_a, kFenroBCDockWall1), FenroBCDockNames());
    QCOMPARE(m_a->GetInt64(FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("BCSubType")), -1), qint64(4));
}

void TestFenroBCDock::differingSubTypesKeepTheFields()
{
    // Robin for wall1 and Convection for wall2. wall1 is selected alone first, so the form has a
    // known set of enabled edits before the mixed selection.
    SetSubType(kFenroBCDockWall1, 4);
    SetSubType(kFenroBCDockWall2, 3);
    DoubleClick(BC(m_a, kFenroBCDockWall1));
    const QStringList robin{"Robin_A", "Robin_G", "NodeX", "NodeY", "NodeZ"};
    QCOMPARE(EnabledParameters(), robin);
    SelectBoth();
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentText(), QStringLiteral("Wall"));
    QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentIndex(), -1);
    // 0 lies outside the sub-type codes 1 to 5 and means that the selected walls have none in
    // common.
    QCOMPARE(m_dock->GetCommonBCSubType(), 0);
    // Without a common sub-type there is no new set to offer, so the edits enabled for wall1 stay
    // as they were.
    QCOMPARE(EnabledParameters(), robin);
    // Differing types: no type selected, the parameters page disabled.
    m_a->SetBCType(kFenroBCDockWall2, 2);
    m_dock->SlotRefreshAll();
    QCOMPARE(m_dock->GetSelectedBCType(), CUnsBCDataDock::kNoCommonType);
    QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentIndex(), -1);
    QVERIFY(!Child<QComboBox>("m_pSubTypeCB")->isVisibleTo(m_dock));
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    QCOMPARE(m_fenro->GetUndoCount(), 0);
}

void TestFenroBCDock::refreshWritesNothing_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("subType1");
    QTest::addColumn<qint64>("subType2");
    QTest::newRow("Temperature walls") << qint64(0) << qint64(1) << qint64(1);
    QTest::newRow("Robin walls") << qint64(0) << qint64(4) << qint64(4);
    QTest::newRow("walls of two sub-types") << qint64(0) << qint64(2) << qint64(5);
    QTest::newRow("2D") << qint64(3) << qint64(1) << qint64(1);
    QTest::newRow("Symmetry") << qint64(2) << qint64(1) << qint64(1);
}

void TestFenroBCDock::refreshWritesNothing()
{
    QFETCH(qint64, type);
    QFETCH(qint64, subType1);
    QFETCH(qint64, subType2);
    SetSubType(kFenroBCDockWall1, subType1);
    SetSubType(kFenroBCDockWall2, subType2);
    for (CUnsBlock *block : {m_a, m_b}) {
        for (const qint64 bc : {kFenroBCDockWall1, kFenroBCDockWall2}) {
            // All thirteen parameters are set, also those the type or sub-type doesn't offer. If
            // the dock took its own filling of the combo boxes for a user's choice, it would
            // remove some of them and the saved bytes would differ.
            block->SetBCType(bc, type);
            FenroBCDockSetAll(block, bc, 5.0);
        }
    }
    // Taken after the preparation and before the selection, so it covers the first filling of the
    // form as well as the refresh.
    const QByteArray before = m_fenro->Save();
    SelectBoth();
    emit m_window->SignalRefreshDockWidgets();
    QCOMPARE(m_fenro->Save(), before);
    QCOMPARE(m_fenro->GetUndoCount(), 0);
    QVERIFY(!m_dock->IsRefreshing());
}

void TestFenroBCDock::transparency()
{
    SelectBoth();
    auto *slider = Child<QSlider>("m_pTransparencySlider");
    auto *spin = Child<QSpinBox>("m_pTransparencySpinBox");
    // Opacity of the first drawable of a BC, the opposite of the form's transparency: 40 percent
    // in the form is 0.6 here.
    const auto opacity = [this](const CUnsBlock *block, qint64 bcId) {
        return BC(block, bcId)->GetDrawables(false).first()->GetAlphaValue();
    };
    QCOMPARE(slider->value(), 0);
    const QByteArray before = m_fenro->Save();
    // Held: the spin box follows, the view waits for the release.
    slider->setSliderDown(true);
    slider->setValue(30);
    slider->setValue(40);
    QCOMPARE(spin->value(), 40);
    // Still fully opaque at 40 percent, because the slider is held down.
    QCOMPARE(opacity(m_a, kFenroBCDockWall1), 1.0);
    slider->setSliderDown(false);
    // Compared with a tolerance, as the percentage is converted to a floating-point fraction. Both
    // selected walls take the value.
    QVERIFY(qAbs(opacity(m_a, kFenroBCDockWall1) - 0.6) < 1e-9);
    QVERIFY(qAbs(opacity(m_a, kFenroBCDockWall2) - 0.6) < 1e-9);
    // The spin box applies at once.
    spin->setValue(75);
    QCOMPARE(slider->value(), 75);
    QVERIFY(qAbs(opacity(m_a, kFenroBCDockWall2) - 0.25) < 1e-9);
    // Display state only: the linked block's BCs keep theirs, the record
    // and the undo stack are untouched.
    QCOMPARE(opacity(m_b, kFenroBCDockWall1), 1.0);
    QCOMPARE(m_fenro->GetUndoCount(), 0);
    QCOMPARE(m_fenro->Save(), before);
    // The refresh shows the first BC's transparency, rounded.
    BC(m_a, kFenroBCDockWall1)->SetAlphaPercent(67, false);
    m_dock->SlotRefreshAll();
    // An opacity of 67 percent leaves 33. In floating point 1 - 0.67 can fall just short of 0.33,
    // and cutting off the decimals would then show 32.
    QCOMPARE(slider->value(), 33);
    QCOMPARE(spin->value(), 33);
}

void TestFenroBCDock::colormapRunsTheDialog()
{
    CScriptedDialogRunner runner;
    // Puts the scripted runner in place for this test. It is declared after the runner, so it ends
    // first and the runner is still alive at that moment.
    const CDialogRunnerScope scope(&runner);
    bool colormapDialog = false;
    // Runs in place of the user when the dialog opens: it notes the dialog's type and cancels, so
    // nothing is applied. The flag is captured by reference and is set during the click below.
    runner.QueueDialog([&colormapDialog](QDialog &dialog) {
        colormapDialog = dynamic_cast<CColormapDialog *>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    SelectBoth();
    auto *button = Child<QPushButton>("m_pColormapB");
    QCOMPARE(button->iconSize(), QSize(18, 18));
    const IDrawable *drawable = BC(m_a, kFenroBCDockWall1)->GetDrawables(false).first();
    // Builds the expected icon from the BC's own colormap, at the button's icon size of 18 by 18.
    const QImage bar = drawable->GetColormap()
                           .CreateBarPixmap(18)
                           .scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .toImage();
    // Images of different pixel formats are never equal, so the icon is converted to the format of
    // the expected bar first.
    QCOMPARE(button->icon().pixmap(QSize(18, 18)).toImage().convertToFormat(bar.format()), bar);
    button->click();
    QVERIFY(colormapDialog);
    // The queued step was used, so exactly the one expected dialog ran.
    QCOMPARE(runner.PendingSteps(), 0);
    // The first BC alone is the view's selection the dialog edits.
    const auto selected =
        CSelectableManager::Instance()->GetSelectedSelectables(m_viewer, m_fenro->GetSimulationId(), -1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first(), BC(m_a, kFenroBCDockWall1));
    QCOMPARE(m_fenro->GetUndoCount(), 0);
}

void TestFenroBCDock::header_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("name");
    // "html" is the raw text of the label, "shown" is what a reader sees once it is rendered. An
    // empty name leaves the BC as "wall1".
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << 0 << QString() << QStringLiteral("Boundary: Not Selected")
                          << QStringLiteral("Boundary: Not Selected");
    QTest::newRow("one") << 1 << QString() << QStringLiteral("Boundary: wall1") << QStringLiteral("Boundary: wall1");
    QTest::newRow("two") << 2 << QString() << QStringLiteral("Boundary: <a href='show'>Multiple Selection</a>")
                         << QStringLiteral("Boundary: Multiple Selection");
    // Names come from grid files: shown as they are, never as markup.
    QTest::newRow("markup in the name") << 1 << QStringLiteral("<b>x</b> & y")
                                        << QStringLiteral("Boundary: &lt;b&gt;x&lt;/b&gt; &amp; y")
                                        << QStringLiteral("Boundary: <b>x</b> & y");
}

void TestFenroBCDock::header()
{
    QFETCH(int, selected);
    QFETCH(QString, name);
    QFETCH(QString, html);
    QFETCH(QString, shown);
    // Renamed before the selection, since the header is written when the dock takes over the BC.
    if (!name.isEmpty())
        m_a->SetString(FenroBCDockKey(kFenroBCDockWall1, QStringLiteral("Name")), name, QString());
    if (selected == 1)
        DoubleClick(BC(m_a, kFenroBCDockWall1));
    else if (selected == 2)
        SelectBoth();
    else
        Activate(m_fenro->GetSimulationId());
    auto *label = Child<QLabel>("m_pTitleLabel");
    QCOMPARE(label->text(), html);
    // The format is fixed to rich text. With automatic detection, a text holding entities but no
    // tags might be shown literally, as "&lt;b&gt;".
    QCOMPARE(label->textFormat(), Qt::RichText);
    // Renders the label's text as Qt would, so the markup row proves that the escaped name reads
    // exactly as it was entered.
    QTextDocument document;
    document.setHtml(label->text());
    QCOMPARE(document.toPlainText(), shown);
    QVERIFY(m_dock->windowTitle().isEmpty());
}

void TestFenroBCDock::multipleSelectionListsTheNames()
{
    SelectBoth();
    // Imitates a click on the header's link; "show" is the target in its markup.
    emit Child<QLabel>("m_pTitleLabel")->linkActivated(QStringLiteral("show"));
    const auto &asked = m_prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Selected Items"));
    QCOMPARE(asked.first().text, QStringLiteral("Selected Boundary Conditions:\nwall1\nwall2"));
}

void TestFenroBCDock::deletingTheLastBCEmptiesTheForm()
{
    // Different pressures, so the edit can show a plain 8 only after wall1 has left the selection.
    for (CUnsBlock *block : {m_a, m_b}) {
        block->SetDouble(FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Pressure")), 7.0, 999999.0);
        block->SetDouble(FenroBCDockParameter(kFenroBCDockWall2, QStringLiteral("Pressure")), 8.0, 999999.0);
    }
    SelectBoth();
    // The dock has to drop the deleted BC by itself and show the remaining one. The selectable is
    // looked up afresh for each deletion, so no pointer to a deleted one is used.
    CSelectableManager::Instance()->DeleteSelectable(BC(m_a, kFenroBCDockWall1), true);
    QCOMPARE(m_dock->GetSelection().size(), 1);
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: wall2"));
    QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QStringLiteral("8"));
    CSelectableManager::Instance()->DeleteSelectable(BC(m_a, kFenroBCDockWall2), true);
    QVERIFY(m_dock->GetSelection().isEmpty());
    // With its last BC gone the dock is tied to no simulation, and -1 stands for that.
    QCOMPARE(m_dock->GetCurrentSimulationId(), qint64(-1));
    QCOMPARE(Child<QLabel>("m_pTitleLabel")->text(), QStringLiteral("Boundary: Not Selected"));
    QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
    QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
    for (const char *edit : kFenroBCDockEdits)
        QVERIFY2(Child<QLineEdit>(edit)->text().isEmpty(), edit);
    // Without BCs the widgets write nothing until BCs show again.
    QVERIFY(m_dock->IsRefreshing());
    Type("m_pPressureE", QStringLiteral("5"));
    QCOMPARE(m_fenro->GetUndoCount(), 0);
    // Block B still has its wall1, so selecting it fills the form again and releases the lock.
    DoubleClick(BC(m_b, kFenroBCDockWall1));
    QVERIFY(!m_dock->IsRefreshing());
    Type("m_pPressureE", QStringLiteral("5"));
    // The block held 7 before, so 5 shows that the same typing that was ignored above now reaches
    // it.
    QCOMPARE(m_b->GetDouble(FenroBCDockParameter(kFenroBCDockWall1, QStringLiteral("Pressure")), 0.0), 5.0);
    QCOMPARE(m_fenro->GetUndoCount(), 1);
}

// Generates main with an application object for widgets. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFenroBCDock)
#include "tst_fenrobcdock.moc"
