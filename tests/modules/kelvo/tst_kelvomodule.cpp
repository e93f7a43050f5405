// The Kelvo module's frame: its actions, menus, toolbars, categories and
// docks as the main window collects them, the offers narrowed at set-up, and
// what is shown and enabled for a set-up or run-directory simulation, the
// selection and the run.

#include "kelvofixture.h"
#include "kelvoactionmetatype.h"

#include "frame/selectablemanager.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/resourceloaders.h"
#include "modules/kelvo/model/schemetables.h"
#include "selectables/selectable.h"
#include "ui/dock/dockwidget.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace
{
// Builds a real module around a scripted window, simulation and prompt service, and compares what
// it exposes with tables of expected texts, icons, masks and states. A test usually calls Show to
// make a simulation active and Select to fill its selection, then calls the module or triggers one
// of its actions. Menus are flattened to strings and enabled states to named groups, so that
// order, nesting and membership are compared in one go. The managers, the document host and the
// solver offers are shared by the whole process, which is why cleanup puts them back after each
// row.
constexpr qint64 kKelvoModuleViewer = 71;

using KelvoModuleSlot = void (CKelvoModule::*)();

// A Kelvo simulation whose modify check and run state the test sets.
class CKelvoModuleTestSimulation : public CTestKelvoSimulation
{
public:
    // The viewer is ignored: the answer is the flag, whatever is selected.
    bool CanActivateSelection(qint64) override { return canModify; }
    // Records the viewer instead of opening anything, so a test can count the calls and see which
    // viewer they named.
    void ActivateSelection(qint64 viewerId) override { modifiedViewers.append(viewerId); }
    // Reports the flag without any process being started. The manager's process signal is
    // independent of it, and runStateFollowsTheActiveSimulation uses the signal alone.
    bool IsRunning() const override { return running; }

    bool canModify = false;
    bool running = false;
    QVector<qint64> modifiedViewers;
};

// A selectable of a given category, nothing more.
class CKelvoModuleTestPick : public CSelectable
{
public:
    // The mask is what the module sees of the pick. The viewer is fixed, so a pick only suits
    // selections in the test viewer.
    CKelvoModuleTestPick(qint64 mask, qint64 simulationId) : CSelectable(mask, simulationId, kKelvoModuleViewer, -1, true)
    {
    }
    // Null, so a pick cannot be copied to another viewer.
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
};

// A main window whose active viewer and simulation the test chooses.
class CKelvoModuleTestWindow : public CUpdateLogWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    // Gives the same simulation for every viewer asked about.
    qint64 GetActiveSimulationId(qint64) const override { return activeSimulation; }

    qint64 activeViewer = -1;
    // Stays -1 until Show sets it, so before that the module finds no active simulation.
    qint64 activeSimulation = -1;
};

// Lets a data row name its slot as text, which QtTest can print, and still reach the member
// pointer. actions() also walks the whole table to prove that an action is connected to none of
// the others, so a module slot absent from it would escape that check.
const QMap<QString, KelvoModuleSlot> &KelvoModuleSlots()
{
    // SlotInstructRun is overloaded, so qOverload<> has to pick the version without arguments; the
    // other entries are unambiguous.
    static const QMap<QString, KelvoModuleSlot> table{
        {"SlotCreateSurface", &CKelvoModule::SlotCreateSurface},
        {"SlotCreateCoordinateSurface", &CKelvoModule::SlotCreateCoordinateSurface},
        {"SlotCreateISOSurface", &CKelvoModule::SlotCreateISOSurface},
        {"SlotCreateStreamline", &CKelvoModule::SlotCreateStreamline},
        {"SlotCreateVertex", &CKelvoModule::SlotCreateVertex},
        {"SlotCreateExtremePoint", &CKelvoModule::SlotCreateExtremePoint},
        {"SlotCreateEnvelope", &CKelvoModule::SlotCreateEnvelope},
        {"SlotCreateBody", &CKelvoModule::SlotCreateBody},
        {"SlotCreateFormation", &CKelvoModule::SlotCreateFormation},
        {"SlotCreateIntegrator", &CKelvoModule::SlotCreateIntegrator},
        {"SlotCreateForceOverlap", &CKelvoModule::SlotCreateForceOverlap},
        {"SlotCreatePhantom", &CKelvoModule::SlotCreatePhantom},
        {"SlotCreateBC", &CKelvoModule::SlotCreateBC},
        {"SlotModify", &CKelvoModule::SlotModify},
        {"SlotPossibleForceOverlap", &CKelvoModule::SlotPossibleForceOverlap},
        {"SlotUnifyData", &CKelvoModule::SlotUnifyData},
        {"SlotSIT", &CKelvoModule::SlotSIT},
        {"SlotSweepSimulation", &CKelvoModule::SlotSweepSimulation},
        {"SlotSolver", &CKelvoModule::SlotSolver},
        {"SlotStartRun", &CKelvoModule::SlotStartRun},
        {"SlotStopRun", &CKelvoModule::SlotStopRun},
        {"SlotInstructRun", qOverload<>(&CKelvoModule::SlotInstructRun)},
        {"SlotImportPlot3D", &CKelvoModule::SlotImportPlot3D},
        {"SlotImportSimulation", &CKelvoModule::SlotImportSimulation},
        {"SlotImportGlobalLog", &CKelvoModule::SlotImportGlobalLog},
        {"SlotImportAnalyzeDisp", &CKelvoModule::SlotImportAnalyzeDisp},
        {"SlotExportPlot3D", &CKelvoModule::SlotExportPlot3D},
        {"SlotExportInputFile", &CKelvoModule::SlotExportInputFile},
        {"SlotExportPartialInputFile", &CKelvoModule::SlotExportPartialInputFile},
        {"SlotExportSimulation", &CKelvoModule::SlotExportSimulation},
    };
    return table;
}

// Texts of the actions, "|" for a separator, "name>[...]" for a submenu.
QStringList KelvoMenuTree(const QList<QAction *> &actions)
{
    // Calls itself for submenus and joins their entries with commas, so a Phantom submenu reads
    // "Phantom>[Region,Ellipse,Ellipsoid,Cylinder,Fan]". Order, nesting and separators all end up
    // in the text, and one list comparison checks them together.
    QStringList texts;
    for (const QAction *action : actions) {
        if (action->isSeparator())
            texts.append(QStringLiteral("|"));
        else if (action->menu())
            texts.append(action->text() + QStringLiteral(">[") + KelvoMenuTree(action->menu()->actions()).join(',') +
                         QStringLiteral("]"));
        else
            texts.append(action->text());
    }
    return texts;
}

// Adapts the vectors returned by the module's getters to the list that QWidget::actions returns
// and KelvoMenuTree takes.
QStringList KelvoActionTexts(const QVector<QAction *> &actions)
{
    return KelvoMenuTree(actions.toList());
}

// Compares the pixels rendered at 16, since QIcon has no equality operator. Two icons that render
// nothing also compare equal, so actions() and categories() first check that the path yields a
// pixmap.
bool SameKelvoIcon(const QIcon &icon, const QString &path)
{
    return icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

// The order matters beyond the menu: actions_data adds the index in this list to Action_Wall to
// get the role, so "Wall" has to come first and the rest has to follow the enumeration.
const QStringList kKelvoBCTypes{"Wall", "Farfield", "Symmetry", "Axis", "Intake", "Periodic",
                                "Emesh", "Omesh", "Pressure Inlet", "None"};
const QStringList kKelvoShapes{"Region", "Ellipse", "Ellipsoid", "Cylinder", "Fan"};
// Serves both the Create menu, after its two submenus, and the Create toolbar, after its two popup
// buttons, so the two have to agree in order.
const QStringList kKelvoCreations{"Body", "Formation", "Envelope", "Surface", "Coordinate Surface", "ISO Surface",
                                  "Streamlines", "Force Overlap", "Integrator", "Vertex", "Extreme Point"};

// The actions UpdateActions decides on, grouped as the rows of its table
// name them; a group counts as enabled when every member is.
QMap<QString, QList<QObject *>> KelvoActionGroups(const CKelvoModule &module)
{
    // Turns roles into QObject pointers, because the groups mix actions with tool buttons and
    // those two classes share no nearer base.
    const auto actions = [&module](std::initializer_list<CKelvoModule::Action_e> roles) {
        QList<QObject *> list;
        for (CKelvoModule::Action_e role : roles)
            list.append(module.GetAction(role));
        return list;
    };
    QList<QObject *> shapes;
    for (QAction *shape : module.GetShapeActions())
        shapes.append(shape);
    // The popup button is a widget with its own enabled state, so it is checked along with the
    // shapes it offers.
    shapes.append(module.GetPhantomButton());
    QList<QObject *> types;
    for (QAction *type : module.GetBCTypeActions()) {
        // Pressure Inlet is a condition type too, but it has a group of its own because it stays
        // disabled when the others are enabled.
        if (type != module.GetAction(CKelvoModule::Action_PressureInlet))
            types.append(type);
    }
    types.append(module.GetBCButton());
    using M = CKelvoModule;
    // The keys are the words used in the rows of updateActions_data. Vertex, Analyze Display and
    // the Plot3D export are in no group, so those rows say nothing about them.
    return {
        {"Surface", actions({M::Action_Surface})},
        {"PostProcessing", actions({M::Action_CoordinateSurface, M::Action_ISOSurface, M::Action_ExtremePoint})},
        {"Streamlines", actions({M::Action_Streamlines})},
        {"Envelope", actions({M::Action_Envelope})},
        {"Items", actions({M::Action_Body, M::Action_Formation, M::Action_Integrator})},
        {"ForceOverlap", actions({M::Action_ForceOverlap})},
        {"Shapes", shapes},
        {"BCTypes", types},
        // Never enabled: no row names it.
        {"PressureInlet", actions({M::Action_PressureInlet})},
        {"Modify", actions({M::Action_Modify})},
        {"Unify", actions({M::Action_Unify})},
        {"Tools", actions({M::Action_PossibleForceOverlap, M::Action_SolutionInterpolation, M::Action_Sweep})},
        {"Solver", actions({M::Action_Solver})},
        {"StartRun", actions({M::Action_StartRun})},
        {"RunOnly", actions({M::Action_StopRun, M::Action_RunInstructions})},
        {"Imports", actions({M::Action_ImportPlot3D, M::Action_ImportSimulation, M::Action_ImportGlobalLog})},
        {"Exports", actions({M::Action_ExportInputFile, M::Action_ExportPartialInputFile, M::Action_ExportSimulation})},
    };
}

// QAction and QWidget each have an isEnabled of their own, so the class has to be found first.
// Only those two kinds may be passed, as the result of the second cast is used unchecked.
bool IsKelvoObjectEnabled(const QObject *object)
{
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->isEnabled();
    return qobject_cast<const QWidget *>(object)->isEnabled();
}
} // namespace


// Window, module and simulation are new for each row, so a check mark or icon changed by one row
// does not reach the next. The host and the prompt service live as long as the test object, so
// their state has to be reset by hand.
class TestKelvoModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void importsAndExportsInTheirLists();
    void familiesInMenuAndButtons();
    void menus();
    void toolBars();
    void categories_data();
    void categories();
    void categoryOfNoSingleBit_data();
    void categoryOfNoSingleBit();
    void simulationCategories_data();
    void simulationCategories();
    void uncheckedToggleLeavesDefaultMask();
    void docksInOrderHidden();
    void setUpNarrowsOffersOnly();
    void initializeLoadsInOrderOnce();
    void showUi_data();
    void showUi();
    void updateActions_data();
    void updateActions();
    void contextMenu_data();
    void contextMenu();
    void itemTypeText_data();
    void itemTypeText();
    void modeQueries();
    void modifyOpensTheActiveViewersSelection();
    void runStateFollowsTheActiveSimulation();
    void commandsWithoutWork_data();
    void commandsWithoutWork();

private:
    // A Kelvo simulation of the mode shown in the test viewer, made active.
    CKelvoModuleTestSimulation *Show(qint64 mode);
    void Select(const QVector<qint64> &masks);

    CFrameDocumentHost m_host;
    // Kept through all rows, so a test that reads the transcript clears it just before the step it
    // watches.
    CScriptedPromptService m_prompt;
    // What was installed before init, handed back by cleanup.
    IDocumentHost *m_previousHost = nullptr;
    std::unique_ptr<CKelvoModuleTestWindow> m_window;
    std::unique_ptr<CKelvoModule> m_module;
    // Not deleted here: Show gives the simulation to the manager, and cleanup clears the pointer
    // once the viewers are removed.
    CKelvoModuleTestSimulation *m_simulation = nullptr;
    // Owns the picks through pointers, since the selection keeps their addresses and a growing
    // vector would move plain elements.
    std::vector<std::unique_ptr<CKelvoModuleTestPick>> m_picks;
};

void TestKelvoModule::init()
{
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    m_previousHost = DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    m_prompt.ClearTranscript();
    m_window = std::make_unique<CKelvoModuleTestWindow>();
    // Registered before the module is built, so that a lookup of the main window during
    // construction or Initialize already finds this one.
    CWidgetManager::Instance()->RegisterWidget(m_window.get(), CWidgetManager::Widget_MainWindow);
    m_module = std::make_unique<CKelvoModule>();
    // Only Initialize runs here. SetUp is left to setUpNarrowsOffersOnly, because it changes
    // offers that are shared by the process.
    m_module->Initialize();
}

void TestKelvoModule::cleanup()
{
    // The picks go first, while the simulation whose id they carry still exists.
    m_picks.clear();
    // Goes through every viewer the manager knows, not only the test viewer, so nothing is carried
    // into the next row.
    for (qint64 viewer : CSimulationManager::Instance()->GetViewerIds())
        CSimulationManager::Instance()->RemoveViewer(viewer);
    m_simulation = nullptr;
    // The module does not delete its menus, toolbars and docks, and they cannot be asked for once
    // it is gone, so the lists are taken first. GetDocks leaves out a dock that was already
    // deleted, as docksInOrderHidden does with one, so nothing is deleted twice.
    const QVector<QMenu *> menus = m_module->GetMenus();
    const QVector<QToolBar *> toolBars = m_module->GetToolBars();
    const QVector<QDockWidget *> docks = m_module->GetDocks();
    m_module.reset();
    // Objects given to deleteLater would otherwise wait for an event loop to pick them up; this
    // destroys them before the next row begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
    qDeleteAll(docks);
    // The window outlives the module and the widgets, which may still look it up while they are
    // destroyed.
    m_window.reset();
    Prompt::Install(nullptr);
    DocumentHost::Install(m_previousHost);
    // Undoes a SetUp. Without it the narrowed lists would remain, and setUpNarrowsOffersOnly could
    // not find the full ones at its start.
    KelvoOffers::Restore();
}

// Creates the simulation, registers it in the test viewer and lets the window report both as
// active. The module id is what makes the module accept it: tests set it to 2 afterwards to turn
// the same simulation into a foreign one.
CKelvoModuleTestSimulation *TestKelvoModule::Show(qint64 mode)
{
    auto *simulation = new CKelvoModuleTestSimulation;
    simulation->SetModuleId(CKelvoModule::kModuleId);
    simulation->SetMode(mode);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kKelvoModuleViewer);
    m_window->activeViewer = kKelvoModuleViewer;
    m_window->activeSimulation = id;
    m_simulation = simulation;
    return simulation;
}

// Makes one pick per mask, so {128, 128} selects two separate objects of the same category, and an
// empty list clears the selection. Show has to come first, since the picks take their simulation
// id from m_simulation.
void TestKelvoModule::Select(const QVector<qint64> &masks)
{
    SelectableList selection;
    for (qint64 mask : masks) {
        m_picks.push_back(std::make_unique<CKelvoModuleTestPick>(mask, m_simulation->GetSimulationId()));
        selection.append(m_picks.back().get());
    }
    CSelectableManager::Instance()->SetSelected(kKelvoModuleViewer, m_simulation->GetSimulationId(), selection);
}

void TestKelvoModule::actions_data()
{
    using M = CKelvoModule;
    QTest::addColumn<M::Action_e>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("slot");
    // A null tool tip stands for the text itself, which is what QAction::toolTip returns when none
    // was set. The text also names the row, so two actions with the same text need rows written
    // out by hand.
    const auto row = [](M::Action_e role, const char *text, const char *icon, const char *toolTip, const char *slot) {
        QTest::newRow(text) << role << QString::fromLatin1(text) << QString::fromLatin1(icon)
                            << QString::fromLatin1(toolTip ? toolTip : text) << QString::fromLatin1(slot);
    };
    row(M::Action_Surface, "Surface", ":/Icons/surface_new.png", "Create surface", "SlotCreateSurface");
    row(M::Action_CoordinateSurface, "Coordinate Surface", ":/Icons/coordinatesurface_new.png",
        "Create coordinate surface", "SlotCreateCoordinateSurface");
    row(M::Action_ISOSurface, "ISO Surface", ":/Icons/multiphase_new.png", "Create ISO surface",
        "SlotCreateISOSurface");
    row(M::Action_Streamlines, "Streamlines", ":/Icons/Streamlines_new.png", "Create Streamlines",
        "SlotCreateStreamline");
    row(M::Action_Vertex, "Vertex", ":/Icons/vertex_new.png", "Create vertex", "SlotCreateVertex");
    row(M::Action_ExtremePoint, "Extreme Point", ":/Icons/extreme_new.png", "Create extreme point",
        "SlotCreateExtremePoint");
    row(M::Action_Envelope, "Envelope", ":/Icons/envelope_new.png", "Create envelope", "SlotCreateEnvelope");
    row(M::Action_Body, "Body", ":/Icons/body_new.png", "Create body", "SlotCreateBody");
    row(M::Action_Formation, "Formation", ":/Icons/formation_new.png", "Create formation", "SlotCreateFormation");
    row(M::Action_Integrator, "Integrator", ":/Icons/integrator_new.png", "Create integrator",
        "SlotCreateIntegrator");
    row(M::Action_ForceOverlap, "Force Overlap", ":/Icons/forcing_new.png", "Create force overlap",
        "SlotCreateForceOverlap");
    // The five shapes share one slot and the ten condition types below share another, so within a
    // family the slot column cannot tell the actions apart; text and role do that.
    row(M::Action_Region, "Region", ":/Icons/region.png", nullptr, "SlotCreatePhantom");
    row(M::Action_Ellipse, "Ellipse", ":/Icons/ellipse.png", nullptr, "SlotCreatePhantom");
    row(M::Action_Ellipsoid, "Ellipsoid", ":/Icons/ellipsoid.png", nullptr, "SlotCreatePhantom");
    row(M::Action_Cylinder, "Cylinder", ":/Icons/cylinder.png", nullptr, "SlotCreatePhantom");
    row(M::Action_Fan, "Fan", ":/Icons/fan.png", nullptr, "SlotCreatePhantom");
    // The roles are computed: i = 0 gives Action_Wall and i = 8, "Pressure Inlet", gives
    // Action_Wall + 8. This holds only while the enumeration runs without gaps in the order of
    // kKelvoBCTypes.
    for (int i = 0; i < kKelvoBCTypes.size(); ++i) {
        const QByteArray text = kKelvoBCTypes.at(i).toLatin1();
        row(static_cast<M::Action_e>(M::Action_Wall + i), text.constData(), "", nullptr, "SlotCreateBC");
    }
    row(M::Action_Modify, "Modify", ":/Icons/edit.png", nullptr, "SlotModify");
    row(M::Action_PossibleForceOverlap, "Possible Force Overlap...", ":/Icons/force.png", nullptr,
        "SlotPossibleForceOverlap");
    row(M::Action_Unify, "Unify item data", ":/Icons/unify.png", nullptr, "SlotUnifyData");
    row(M::Action_SolutionInterpolation, "Solution Interpolation Tool...", ":/Icons/interpolation.png", nullptr,
        "SlotSIT");
    row(M::Action_Sweep, "Create Sweep Simulations...", ":/Icons/InputFile.png", nullptr, "SlotSweepSimulation");
    row(M::Action_Solver, "Solver...", ":/Icons/solver.png", nullptr, "SlotSolver");
    row(M::Action_StartRun, "Start Run...", ":/Icons/start.ico", nullptr, "SlotStartRun");
    row(M::Action_StopRun, "Stop Run", ":/Icons/stop.ico", nullptr, "SlotStopRun");
    row(M::Action_RunInstructions, "Run Instructions...", ":/Icons/cmd.png", nullptr, "SlotInstructRun");
    row(M::Action_ImportPlot3D, "Plot3D...", "", nullptr, "SlotImportPlot3D");
    row(M::Action_ImportSimulation, "Simulation...", "", nullptr, "SlotImportSimulation");
    row(M::Action_ImportGlobalLog, "Global.log...", "", nullptr, "SlotImportGlobalLog");
    row(M::Action_ImportAnalyzeDisplay, "Analyze Display...", "", nullptr, "SlotImportAnalyzeDisp");
    // Import and export share the text "Plot3D...", so this row gets a name of its own to keep the
    // two apart in the results. "Simulation..." below is handled the same way.
    QTest::newRow("Plot3D... (export)") << M::Action_ExportPlot3D << "Plot3D..." << "" << "Plot3D..."
                                        << "SlotExportPlot3D";
    row(M::Action_ExportInputFile, "Input File...", "", nullptr, "SlotExportInputFile");
    row(M::Action_ExportPartialInputFile, "Partial Input File...", "", nullptr, "SlotExportPartialInputFile");
    QTest::newRow("Simulation... (export)") << M::Action_ExportSimulation << "Simulation..." << "" << "Simulation..."
                                            << "SlotExportSimulation";
}

void TestKelvoModule::actions()
{
    QFETCH(CKelvoModule::Action_e, role);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, toolTip);
    QFETCH(QString, slot);
    QAction *action = m_module->GetAction(role);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), toolTip);
    QVERIFY(!action->isCheckable());
    QVERIFY(action->isVisible());
    // Enabled because UpdateActions has not run yet. This goes for Pressure Inlet and Stop Run as
    // well, so tests that expect them disabled have to call it first.
    QVERIFY(action->isEnabled());
    QVERIFY(action->shortcut().isEmpty());
    QVERIFY(action->statusTip().isEmpty());
    // An empty path in the row is an expectation too: the action must have no icon at all.
    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
    } else {
        // The resource exists and is the one shown.
        QVERIFY2(!QIcon(icon).pixmap(16).isNull(), qPrintable(icon));
        QVERIFY(SameKelvoIcon(action->icon(), icon));
    }
    // Disconnecting succeeds only for the connection that exists, and once.
    for (auto it = KelvoModuleSlots().cbegin(); it != KelvoModuleSlots().cend(); ++it) {
        // Qt offers no query for a connection between two given objects, but disconnect returns
        // whether it removed one. A true result for another slot would mean that the action is
        // wired to the wrong command.
        if (it.key() != slot)
            QVERIFY2(!disconnect(action, &QAction::triggered, m_module.get(), it.value()), qPrintable(it.key()));
    }
    // This takes the connection off the action, which is harmless only because each row has its
    // own module.
    QVERIFY(disconnect(action, &QAction::triggered, m_module.get(), KelvoModuleSlots().value(slot)));
    QVERIFY(!disconnect(action, &QAction::triggered, m_module.get(), KelvoModuleSlots().value(slot)));
}

void TestKelvoModule::importsAndExportsInTheirLists()
{
    QCOMPARE(KelvoActionTexts(m_module->GetImportActions()),
             (QStringList{"Plot3D...", "Simulation...", "Global.log...", "Analyze Display..."}));
    QCOMPARE(KelvoActionTexts(m_module->GetExportActions()),
             (QStringList{"Plot3D...", "Input File...", "Partial Input File...", "Simulation..."}));
    // Both lists contain "Plot3D..." and "Simulation...", so equal texts would not reveal an
    // import action placed among the exports. Comparing the pointers does.
    QCOMPARE(m_module->GetImportActions().first(), m_module->GetAction(CKelvoModule::Action_ImportPlot3D));
    QCOMPARE(m_module->GetExportActions().last(), m_module->GetAction(CKelvoModule::Action_ExportSimulation));
}

// Checks that the menu and the popup buttons hold the very same action objects as the getters
// return, not copies with equal texts. An action disabled once is therefore disabled wherever it
// is offered.
void TestKelvoModule::familiesInMenuAndButtons()
{
    const QVector<QAction *> types = m_module->GetBCTypeActions();
    const QVector<QAction *> shapes = m_module->GetShapeActions();
    QCOMPARE(KelvoActionTexts(types), kKelvoBCTypes);
    QCOMPARE(KelvoActionTexts(shapes), kKelvoShapes);

    QMenu *bcMenu = m_module->GetBCMenu();
    QVERIFY(bcMenu);
    QCOMPARE(bcMenu->actions().toVector(), types);
    QVERIFY(SameKelvoIcon(bcMenu->icon(), QStringLiteral(":/Icons/boundary.ico")));

    struct SButton
    {
        QToolButton *button;
        QVector<QAction *> actions;
        const char *toolTip;
        const char *statusTip;
        const char *icon;
    };
    const SButton buttons[] = {
        {m_module->GetBCButton(), types, "Define Boundary Condition", "Define selected face(s) as boundary condition",
         ":/Icons/boundary_new.png"},
        {m_module->GetPhantomButton(), shapes, "Add Phantom", "Add phantom body", ":/Icons/phantom_new.png"},
    };
    for (const SButton &expected : buttons) {
        QVERIFY(expected.button);
        QCOMPARE(expected.button->actions().toVector(), expected.actions);
        // With InstantPopup a click anywhere on the button opens the list, so the button has no
        // default command of its own.
        QCOMPARE(expected.button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(expected.button->toolTip(), QString::fromLatin1(expected.toolTip));
        QCOMPARE(expected.button->statusTip(), QString::fromLatin1(expected.statusTip));
        QVERIFY(SameKelvoIcon(expected.button->icon(), QString::fromLatin1(expected.icon)));
    }
}

void TestKelvoModule::menus()
{
    const QVector<QMenu *> menus = m_module->GetMenus();
    QCOMPARE(menus.size(), 3);
    QStringList titles;
    for (const QMenu *menu : menus)
        titles.append(menu->title());
    QCOMPARE(titles, (QStringList{"Create", "Tools", "Simulation"}));

    // The expectation is put together from the shared lists: two submenus followed by the eleven
    // creations.
    const QStringList create = QStringList{"Boundary Condition>[" + kKelvoBCTypes.join(',') + "]",
                                           "Phantom>[" + kKelvoShapes.join(',') + "]"} +
                               kKelvoCreations;
    QCOMPARE(KelvoMenuTree(menus.at(0)->actions()), create);
    // The submenu has to be the menu GetBCMenu returns, not a second one with the same entries.
    QCOMPARE(menus.at(0)->actions().at(0)->menu(), m_module->GetBCMenu());
    QVERIFY(SameKelvoIcon(menus.at(0)->actions().at(1)->icon(), QStringLiteral(":/Icons/phantom.png")));
    QCOMPARE(KelvoMenuTree(menus.at(1)->actions()),
             (QStringList{"Unify item data", "Possible Force Overlap...", "Solution Interpolation Tool...",
                          "Create Sweep Simulations..."}));
    QCOMPARE(KelvoMenuTree(menus.at(2)->actions()),
             (QStringList{"Solver...", "|", "Start Run...", "Stop Run", "Run Instructions..."}));
    // Nothing of the module's menus offers Modify, an import or an export.
    for (const QMenu *menu : menus) {
        // Looks only at the menus' own entries, not into submenus. The const_cast is needed
        // because contains takes the list's element type, a pointer to a non-const action.
        for (const QAction *action : menu->actions()) {
            QVERIFY(action != m_module->GetAction(CKelvoModule::Action_Modify));
            QVERIFY(!m_module->GetImportActions().contains(const_cast<QAction *>(action)));
        }
    }
}

void TestKelvoModule::toolBars()
{
    const QVector<QToolBar *> toolBars = m_module->GetToolBars();
    QCOMPARE(toolBars.size(), 2);
    QCOMPARE(m_module->GetToolBarAreas(), (QVector<int>{4, 4}));
    QCOMPARE(toolBars.at(0)->windowTitle(), QStringLiteral("Create Toolbar"));
    // QMainWindow::saveState identifies toolbars by object name, so a renamed one would lose a
    // position stored that way.
    QCOMPARE(toolBars.at(0)->objectName(), QStringLiteral("CreateToolbar"));
    QCOMPARE(toolBars.at(1)->windowTitle(), QStringLiteral("Run Toolbar"));
    QCOMPARE(toolBars.at(1)->objectName(), QStringLiteral("RunToolbar"));
    const QVector<QAction *> toggles = m_module->GetToolBarToggleActions();
    QCOMPARE(KelvoActionTexts(toggles), (QStringList{"Create", "Run"}));
    for (const QAction *toggle : toggles) {
        // These toggles show or hide whole toolbars and begin checked, in step with toolbars that
        // are shown at first.
        QVERIFY(toggle->isCheckable());
        QVERIFY(toggle->isChecked());
    }

    // The two popup buttons first, then the creations.
    const QList<QAction *> created = toolBars.at(0)->actions();
    QCOMPARE(created.size(), 2 + kKelvoCreations.size());
    // A widget in a toolbar is represented by an action, and it is shown or hidden through that
    // action. The module hands it out separately from the button, and showUi tests its visibility.
    QCOMPARE(created.at(0), m_module->GetBCButtonAction());
    QCOMPARE(created.at(1), m_module->GetPhantomButtonAction());
    QCOMPARE(toolBars.at(0)->widgetForAction(created.at(0)), m_module->GetBCButton());
    QCOMPARE(toolBars.at(0)->widgetForAction(created.at(1)), m_module->GetPhantomButton());
    // The first two entries are the popup buttons checked above, so the texts are compared from
    // index 2 on.
    QCOMPARE(KelvoMenuTree(created.mid(2)), kKelvoCreations);
    // Stop before start, unlike the menu.
    QCOMPARE(KelvoMenuTree(toolBars.at(1)->actions()),
             (QStringList{"Stop Run", "Start Run...", "|", "Run Instructions..."}));
}

void TestKelvoModule::categories_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("name");
    const struct
    {
        // The toggle's text and the category's name are separate strings that often agree but need
        // not: the "Warnings" toggle belongs to "Solver Warning Cells".
        const char *toggle;
        const char *icon;
        const char *name;
    } rows[] = {
        {"Surfaces", ":/Icons/surface.ico", "Surfaces"},
        {"Coordinate Surfaces", ":/Icons/coordinatesurface.png", "Coordinate Surfaces"},
        {"ISO Surfaces", ":/Icons/multiphase.png", "ISO Surfaces"},
        {"Envelopes", ":/Icons/envelope.ico", "Envelopes"},
        {"Boundary Conditions", ":/Icons/boundary.ico", "Boundary Conditions"},
        {"Phantoms", ":/Icons/phantom.png", "Phantoms"},
        {"Faces", ":/Icons/Face.ico", "Faces"},
        {"Zones", ":/Icons/zone.ico", "Zones"},
        {"Bodies", ":/Icons/body.ico", "Bodies"},
        {"Formations", ":/Icons/formation.ico", "Formations"},
        {"Force Overlap", ":/Icons/force.png", "Force Overlap"},
        {"Integrators", ":/Icons/integrator.png", "Integrators"},
        {"Vertex", ":/Icons/vertex.png", "Vertexs"},
        {"Extreme Point", ":/Icons/extreme.png", "Extreme Points"},
        {"Warnings", ":/Icons/warning.png", "Solver Warning Cells"},
        {"Errors", ":/Icons/cancel.png", "Interpolation Error Cells"},
        {"Interpolation", ":/Icons/interp.jpeg", "Used Interpolation Cells"},
        {"Polygon Overlap", ":/Icons/overlap.png", "Polygon Overlap"},
        {"Log Files", ":/Icons/log.png", "Log Files"},
        {"Streamline", ":/Icons/Streamlines.png", "Streamlines"},
    };
    // The position in the table is the bit: Surfaces is 1, Zones in the eighth row is 128 and
    // Streamline in the twentieth is 524288. A row inserted in the middle would shift every later
    // mask, along with the literal masks used by the other tests.
    qint64 mask = 1;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << mask << QString::fromLatin1(row.toggle) << QString::fromLatin1(row.icon)
                                << QString::fromLatin1(row.name);
        mask <<= 1;
    }
}

void TestKelvoModule::categories()
{
    QFETCH(qint64, mask);
    QFETCH(QString, toggle);
    QFETCH(QString, icon);
    QFETCH(QString, name);
    const QList<QAction *> toggles = m_module->GetMaskActions();
    QCOMPARE(toggles.size(), CKelvoModule::kCategoryCount);
    // Turns the mask into a position in the toggle list, for example 128 into 7, so the toggles
    // have to stand in bit order.
    const int bit = m_module->GetBitIndex(mask);
    QAction *action = toggles.at(bit);
    QCOMPARE(action->text(), toggle);
    QCOMPARE(action->toolTip(), toggle);
    QVERIFY(action->isCheckable());
    // All toggles begin checked, which is why simulationCategories can expect every offered bit in
    // the default mask.
    QVERIFY(action->isChecked());
    QVERIFY2(!QIcon(icon).pixmap(16).isNull(), qPrintable(icon));
    QVERIFY(SameKelvoIcon(action->icon(), icon));
    QCOMPARE(m_module->GetCategoryName(mask), name);
    QVERIFY(SameKelvoIcon(m_module->GetCategoryIcon(mask), icon));
    // The main window connects the toggles; the module does not.
    for (auto it = KelvoModuleSlots().cbegin(); it != KelvoModuleSlots().cend(); ++it)
        QVERIFY(!disconnect(action, &QAction::triggered, m_module.get(), it.value()));
}

void TestKelvoModule::categoryOfNoSingleBit_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::newRow("two bits") << qint64(3);
    // 1048576 is 1 shifted by 20, the first bit beyond the twenty categories, so it catches a
    // bound that is off by one.
    QTest::newRow("the bit past the last") << qint64(1048576);
    QTest::newRow("far past") << (qint64(1) << 40);
    QTest::newRow("none") << qint64(0);
    // As a signed number -1 has every bit set, so it also covers the negative case.
    QTest::newRow("every") << qint64(-1);
}

void TestKelvoModule::categoryOfNoSingleBit()
{
    QFETCH(qint64, mask);
    // QString treats null and empty as equal, so an empty name passes as well.
    QCOMPARE(m_module->GetCategoryName(mask), QString());
    QVERIFY(m_module->GetCategoryIcon(mask).isNull());
}

void TestKelvoModule::simulationCategories_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QVector<qint64>>("masks");
    QTest::addColumn<QStringList>("toggles");
    // The bits of the offered toggles, all checked at first.
    QTest::addColumn<qint64>("defaultMask");
    // The order is compared too, and it is not numeric. The eleven masks add up to 532409; the
    // expected default mask is 64 more, because the toggles below also offer Faces, which this
    // list leaves out.
    const QVector<qint64> setUpMasks{512, 256, 128, 32, 16, 8, 1, 2048, 4096, 1024, 524288};
    const QStringList setUpToggles{"Surfaces",   "Envelopes",  "Boundary Conditions", "Phantoms",
                                   "Faces",      "Zones",      "Bodies",              "Formations",
                                   "Force Overlap", "Vertex",  "Integrators",         "Streamline"};
    QTest::newRow("set-up") << CKelvoSimulation::kSetUpMode << setUpMasks << setUpToggles << qint64(532473);
    // A run directory offers everything from set-up and eight more. With Faces that makes all
    // twenty categories, hence 1048575, which is 2 to the power of 20 less 1.
    QTest::newRow("run directory")
        << CKelvoSimulation::kAnalysisMode
        << setUpMasks + QVector<qint64>{2, 4, 8192, 262144, 32768, 16384, 65536, 131072}
        << setUpToggles + QStringList{"Warnings",  "Errors",      "Interpolation", "Polygon Overlap",
                                      "Log Files", "Coordinate Surfaces", "ISO Surfaces", "Extreme Point"}
        << qint64(1048575);
}

void TestKelvoModule::simulationCategories()
{
    QFETCH(qint64, mode);
    QFETCH(QVector<qint64>, masks);
    QFETCH(QStringList, toggles);
    QFETCH(qint64, defaultMask);
    const qint64 id = Show(mode)->GetSimulationId();
    QCOMPARE(m_module->GetCategoryMasks(id), masks);
    QCOMPARE(KelvoMenuTree(m_module->GetSimulationMaskActions(id)), toggles);
    // Built from the offered toggles that are checked, and not from the category masks compared
    // above.
    QCOMPARE(m_module->GetDefaultMask(id), defaultMask);

    // Absent, or of another module: nothing.
    QVERIFY(m_module->GetCategoryMasks(id + 1).isEmpty());
    QVERIFY(m_module->GetSimulationMaskActions(id + 1).isEmpty());
    // The simulation still exists under the same id, so the empty answers below can only come from
    // the module id.
    m_simulation->SetModuleId(2);
    QVERIFY(m_module->GetCategoryMasks(id).isEmpty());
    QVERIFY(m_module->GetSimulationMaskActions(id).isEmpty());
    QCOMPARE(m_module->GetDefaultMask(id), qint64(0));
}

void TestKelvoModule::uncheckedToggleLeavesDefaultMask()
{
    const qint64 id = Show(CKelvoSimulation::kSetUpMode)->GetSimulationId();
    const qint64 all = m_module->GetDefaultMask(id);
    // Index 7 is the Zones toggle, whose bit is 128. Unchecking it has to remove that bit and
    // nothing else.
    m_module->GetMaskActions().at(7)->setChecked(false);
    QCOMPARE(m_module->GetDefaultMask(id), all & ~qint64(128));
    // A toggle the simulation does not offer counts with or without its check.
    QVERIFY(!(all & 2));
    // Index 1 is Coordinate Surfaces, bit 2, which only a run directory offers.
    m_module->GetMaskActions().at(1)->setChecked(false);
    QCOMPARE(m_module->GetDefaultMask(id), all & ~qint64(128));
}

void TestKelvoModule::docksInOrderHidden()
{
    const QVector<QDockWidget *> docks = m_module->GetDocks();
    QCOMPARE(docks.size(), 16);
    // The order is that of KelvoDock_e, as the loop converts the position into a slot. Ellipse is
    // at index 3, the slot deleted further down.
    const QStringList names{"CBCDataDock",        "CBodyDataDock",   "CCylinderDataDock",  "CEllipseDataDock",
                            "CEllipsoidDataDock", "CEnvelopeDataDock", "CFanDataDock",     "CForcingDataDock",
                            "CFormationDataDock", "CIntegratorDataDock", "CLogDataDock",   "CPossibleForceOverlapDock",
                            "CRegionDataDock",    "CVertexDataDock", "CZoneDataDock",      "CSolverDataDock"};
    for (int slot = 0; slot < docks.size(); ++slot) {
        auto *dock = qobject_cast<CDockWidget *>(docks.at(slot));
        QVERIFY(dock);
        QCOMPARE(dock, m_module->GetDock(static_cast<KelvoDock_e>(slot)));
        QCOMPARE(dock->objectName(), names.at(slot));
        // Each slot is its own dock class, never a stand-in.
        QCOMPARE(QString::fromLatin1(dock->metaObject()->className()), names.at(slot));
        // Without a parent a dock belongs to nobody until a window takes it over, and that is why
        // cleanup has to delete the docks itself.
        QVERIFY(!dock->parent());
        QVERIFY(!dock->isVisible());
    }
    QCOMPARE(m_module->GetSolverDock(), qobject_cast<CDockWidget *>(docks.last()));
    // The count is one past the last slot and has to give null rather than read beyond the list.
    QVERIFY(!m_module->GetDock(KelvoDock_Count));

    // A dock its new owner deleted leaves the list, and hiding the module's
    // interface does not reach it.
    delete docks.at(3);
    // The list is fetched again because the local one still holds the deleted pointer. GetDocks
    // skips the gap, while the slot itself answers null.
    QCOMPARE(m_module->GetDocks().size(), 15);
    QVERIFY(!m_module->GetDock(KelvoDock_Ellipse));
    m_module->HideUi();
}

void TestKelvoModule::setUpNarrowsOffersOnly()
{
    // Before SetUp the offers equal the whole table. This also depends on cleanup having restored
    // them after earlier rows.
    QCOMPARE(KelvoOffers::ConvectionFlux(), GetConvectionFluxOrder());
    m_module->SetUp();
    const QVector<int> fluxes = KelvoOffers::ConvectionFlux();
    const QVector<int> transport = KelvoOffers::TransportModel();
    const QVector<int> constants = KelvoOffers::ChemicalEquillibrium();
    // A second call has to change nothing, so the lists saved after the first one are compared
    // with those after this one.
    m_module->SetUp();

    QCOMPARE(KelvoOffers::ConvectionFlux(), fluxes);
    QCOMPARE(KelvoOffers::TransportModel(), transport);
    QCOMPARE(KelvoOffers::ChemicalEquillibrium(), constants);
    // The table's order with 4, 6 and 11 taken out; the remaining values keep their places
    // relative to each other.
    QCOMPARE(fluxes, (QVector<int>{0, 1, 2, 14, 12, 3, 5, 7, 8, 9, 10, 13}));
    QCOMPARE(transport, (QVector<int>{1, 0, 2}));
    QCOMPARE(constants, (QVector<int>{0, 1, 2}));
    QCOMPARE(KelvoOffers::NeqScheme(), QVector<int>{0});

    // The tables stay whole: what was stored still writes and reads back.
    QCOMPARE(GetConvectionFluxOrder(), (QVector<int>{0, 1, 2, 14, 12, 4, 3, 5, 6, 7, 8, 9, 10, 11, 13}));
    QCOMPARE(GetTransportModelOrder().size(), 4);
    QCOMPARE(GetNeqSchemeOrder().size(), 7);
    bool found = false;
    // Value 4 is no longer offered, yet its keyword still has to be found, or a simulation stored
    // with it could not be read back.
    QCOMPARE(OptionValueOfKeyword(GetConvectionFluxOrder(), GetConvectionFluxKeywords(),
                                  QStringLiteral("ausm.jcam13"), &found),
             qint64(4));
    QVERIFY(found);
    // The whole table still lists 3, so the value is kept. ListedOrFirst would replace it with the
    // first entry if the narrowed offers were used here.
    QCOMPARE(ListedOrFirst(GetTransportModelOrder(), 3), qint64(3));
}

void TestKelvoModule::initializeLoadsInOrderOnce()
{
    // Each loader that cannot open its file says so: the help texts' before
    // the species'.
    QTemporaryDir dir;
    // The paths lead into an empty temporary directory, so opening any of the files fails and each
    // loader reports it through the prompt service.
    SKelvoResourcePaths missing;
    missing.speciesDatabase = dir.filePath(QStringLiteral("thermo.inp"));
    missing.solverHelp = dir.filePath(QStringLiteral("kelvo_help.txt"));
    missing.componentHelp = dir.filePath(QStringLiteral("zult_help.txt"));
    const SKelvoResourcePaths previous = KelvoResourcePaths::Install(missing);
    m_prompt.ClearTranscript();
    CKelvoModule module;
    module.Initialize();
    // Put back before the first check, because a failing QCOMPARE returns at once and would leave
    // the changed paths to the tests that follow.
    KelvoResourcePaths::Install(previous);
    QStringList texts;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript()) {
        QCOMPARE(asked.title, QStringLiteral("Read Error"));
        texts.append(asked.text);
    }
    // The number of messages may vary, so only the first and the last are pinned. At least two are
    // needed for the order to mean anything.
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join('|')));
    QCOMPARE(texts.last(), QStringLiteral("Failed to load ZuLT components"));
    QCOMPARE(texts.first(), QStringLiteral("Failed to load kelvo help file"));

    // A second run builds nothing further and connects nothing twice.
    QAction *surface = module.GetAction(CKelvoModule::Action_Surface);
    const QVector<QMenu *> menus = module.GetMenus();
    // The pointers taken beforehand are compared afterwards: rebuilt actions or menus would have
    // other addresses, and the counts would have grown.
    module.Initialize();
    QCOMPARE(module.GetAction(CKelvoModule::Action_Surface), surface);
    QCOMPARE(module.GetMenus(), menus);
    QCOMPARE(module.GetMaskActions().size(), CKelvoModule::kCategoryCount);
    QCOMPARE(module.GetDocks().size(), 16);
    QVERIFY(disconnect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged,
                       &module, &CKelvoModule::SlotSimulationProcessStateChanged));
    QVERIFY(!disconnect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged,
                        &module, &CKelvoModule::SlotSimulationProcessStateChanged));
    // cleanup looks after m_module only, so the widgets of this local module are deleted here.
    qDeleteAll(module.GetMenus());
    qDeleteAll(module.GetToolBars());
    qDeleteAll(module.GetDocks());
}

void TestKelvoModule::showUi_data()
{
    QTest::addColumn<QString>("simulation");
    QTest::newRow("set-up") << "set-up";
    QTest::newRow("run directory") << "run directory";
    QTest::newRow("absent") << "absent";
    QTest::newRow("another module's") << "other";
}

void TestKelvoModule::showUi()
{
    QFETCH(QString, simulation);
    const bool runDirectory = simulation == QLatin1String("run directory");
    Show(runDirectory ? CKelvoSimulation::kAnalysisMode : CKelvoSimulation::kSetUpMode);
    qint64 id = m_simulation->GetSimulationId();
    // No simulation is added after the one from Show, so the next id is absent.
    if (simulation == QLatin1String("absent"))
        id += 1;
    else if (simulation == QLatin1String("other"))
        m_simulation->SetModuleId(2);
    // The expectation for the module's whole interface. Absent and foreign simulations have to
    // leave everything hidden.
    const bool shown = simulation == QLatin1String("set-up") || runDirectory;
    // Start from everything hidden, as after another module's simulation.
    m_module->HideUi();

    m_module->ShowUi(id);

    // A menu's isVisible tells whether it is popped up at the moment. Whether the menu bar offers
    // it is the visibility of its menuAction.
    for (const QMenu *menu : m_module->GetMenus())
        QCOMPARE(menu->menuAction()->isVisible(), shown);
    // isHidden reports the explicit state and does not depend on a parent window being on the
    // screen.
    for (const QToolBar *toolBar : m_module->GetToolBars())
        QCOMPARE(!toolBar->isHidden(), shown);
    for (const QAction *action : m_module->GetToolBarToggleActions() + m_module->GetImportActions() +
                                     m_module->GetExportActions())
        QCOMPARE(action->isVisible(), shown);
    // Empty for an absent or foreign simulation, so in those rows every toggle is expected to be
    // hidden.
    const QList<QAction *> offered = m_module->GetSimulationMaskActions(id);
    for (QAction *toggle : m_module->GetMaskActions())
        QCOMPARE(toggle->isVisible(), shown && offered.contains(toggle));

    using M = CKelvoModule;
    const auto visible = [this](M::Action_e role) { return m_module->GetAction(role)->isVisible(); };
    // These three work on results, so only a run directory shows them. The five in the next loop
    // build a simulation up and are shown only at set-up.
    for (M::Action_e role : {M::Action_CoordinateSurface, M::Action_ISOSurface, M::Action_ExtremePoint})
        QCOMPARE(visible(role), shown && runDirectory);
    for (M::Action_e role : {M::Action_Envelope, M::Action_Body, M::Action_Formation, M::Action_Integrator,
                             M::Action_ForceOverlap})
        QCOMPARE(visible(role), shown && !runDirectory);
    // Hidden with their toolbar otherwise.
    if (shown) {
        QCOMPARE(m_module->GetBCButtonAction()->isVisible(), !runDirectory);
        QCOMPARE(m_module->GetPhantomButtonAction()->isVisible(), !runDirectory);
    }
    // Left as they are: shown with the module.
    for (M::Action_e role : {M::Action_Streamlines, M::Action_Surface, M::Action_Vertex, M::Action_Region,
                             M::Action_Wall, M::Action_Solver, M::Action_StartRun, M::Action_Modify})
        QCOMPARE(visible(role), shown);
}

void TestKelvoModule::updateActions_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QVector<qint64>>("selection");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("canModify");
    QTest::addColumn<QStringList>("enabled");
    const qint64 setUp = CKelvoSimulation::kSetUpMode;
    const qint64 run = CKelvoSimulation::kAnalysisMode;
    // These two groups are expected in every row, whatever the mode, the selection or the run
    // state.
    const QStringList always{"Streamlines", "Solver"};
    const QStringList setUpBase = always + QStringList{"Items", "Shapes", "Tools", "StartRun", "Imports", "Exports"};
    // At set-up the two go together, for a selection of zones, conditions or faces. In a run
    // directory Surface can be enabled without the condition types, as the row with two zones
    // shows.
    const QStringList faces{"Surface", "BCTypes"};
    QTest::newRow("set-up, nothing") << setUp << QVector<qint64>{} << false << false << setUpBase;
    // Force Overlap needs exactly two: the rows with three zones and with one zone lose it but
    // keep Envelope. Modify appears exactly in the rows where canModify is true.
    QTest::newRow("set-up, two zones") << setUp << QVector<qint64>{128, 128} << false << true
                                       << setUpBase + faces + QStringList{"Envelope", "ForceOverlap", "Modify"};
    QTest::newRow("set-up, three zones") << setUp << QVector<qint64>{128, 128, 128} << false << true
                                         << setUpBase + faces + QStringList{"Envelope", "Modify"};
    // Unify needs exactly one selected object, here a zone; the rows for a single body and a
    // single formation have it as well.
    QTest::newRow("set-up, one zone") << setUp << QVector<qint64>{128} << false << true
                                      << setUpBase + faces + QStringList{"Envelope", "Modify", "Unify"};
    // A mixed selection enables nothing beyond the base, although a zone alone and a pair of
    // conditions each enable more.
    QTest::newRow("set-up, zone and condition") << setUp << QVector<qint64>{128, 16} << false << false << setUpBase;
    // Two conditions allow a force overlap just as two zones do, but no envelope.
    QTest::newRow("set-up, two conditions") << setUp << QVector<qint64>{16, 16} << false << false
                                            << setUpBase + faces + QStringList{"ForceOverlap"};
    QTest::newRow("set-up, one face") << setUp << QVector<qint64>{64} << false << false << setUpBase + faces;
    QTest::newRow("set-up, one body") << setUp << QVector<qint64>{256} << false << true
                                      << setUpBase + QStringList{"Unify", "Modify"};
    QTest::newRow("set-up, one formation") << setUp << QVector<qint64>{512} << false << false
                                           << setUpBase + QStringList{"Unify"};
    QTest::newRow("set-up, one phantom") << setUp << QVector<qint64>{32} << false << false << setUpBase;
    // Stop Run and Run Instructions are added, while Start Run stays enabled during the run.
    QTest::newRow("set-up, running") << setUp << QVector<qint64>{} << true << false << setUpBase + QStringList{"RunOnly"};
    QTest::newRow("run directory, nothing") << run << QVector<qint64>{} << false << false
                                            << always + QStringList{"PostProcessing"};
    // A run directory keeps the run commands disabled even while the simulation reports that it is
    // running.
    QTest::newRow("run directory, two zones, running") << run << QVector<qint64>{128, 128} << true << true
                                                       << always + QStringList{"PostProcessing", "Surface", "Modify"};
    QTest::newRow("run directory, one body") << run << QVector<qint64>{256} << false << false
                                             << always + QStringList{"PostProcessing"};
}

void TestKelvoModule::updateActions()
{
    QFETCH(qint64, mode);
    QFETCH(QVector<qint64>, selection);
    QFETCH(bool, running);
    QFETCH(bool, canModify);
    QFETCH(QStringList, enabled);
    CKelvoModuleTestSimulation *simulation = Show(mode);
    // Both flags have to be set before UpdateActions, which reads the state once and is not told
    // of later changes to these plain fields.
    simulation->running = running;
    simulation->canModify = canModify;
    Select(selection);
    // Start from the opposite of what is expected.
    const QMap<QString, QList<QObject *>> groups = KelvoActionGroups(*m_module);
    // An action that UpdateActions forgets keeps the opposite state and fails below, where a
    // matching start would hide it. The property is set by name because "enabled" exists in both
    // QAction and QWidget.
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        for (QObject *member : group.value())
            member->setProperty("enabled", !enabled.contains(group.key()));
    }

    m_module->UpdateActions(kKelvoModuleViewer, simulation->GetSimulationId());

    // Each member is compared by itself, so a group expected to be disabled may not contain a
    // single enabled action. The message gives the key of the group that failed.
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        for (const QObject *member : group.value())
            QVERIFY2(IsKelvoObjectEnabled(member) == enabled.contains(group.key()), qPrintable(group.key()));
    }
    // The icon follows the running flag in both modes, including the run directory, where the run
    // commands remain disabled.
    QVERIFY(SameKelvoIcon(m_module->GetAction(CKelvoModule::Action_StartRun)->icon(),
                          running ? QStringLiteral(":/Icons/running.png") : QStringLiteral(":/Icons/start.ico")));
}

void TestKelvoModule::contextMenu_data()
{
    QTest::addColumn<QVector<qint64>>("selection");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QStringList>("entries");
    // The part shared by every selection. Formation, Force Overlap and the phantoms, which the
    // Create menu offers, do not appear in the context menu.
    const QStringList tail = QStringList{"Boundary Condition>[" + kKelvoBCTypes.join(',') + "]"} +
                             QStringList{"Envelope", "Surface", "Coordinate Surface", "ISO Surface", "Integrator",
                                         "Streamlines", "Vertex", "Extreme Point", "|"};
    // Modify is listed although canModify is false in all of these rows, so its entry does not
    // depend on the modify check.
    QTest::newRow("nothing selected") << QVector<qint64>{} << true
                                      << QStringList{"Modify", "|", "Body", "|"} + tail;
    // Unify comes with a separator of its own and only for a single zone, the case in which
    // updateActions expects it to be enabled.
    QTest::newRow("one zone") << QVector<qint64>{128} << true
                              << QStringList{"Modify", "|", "Unify item data", "|", "Body", "|"} + tail;
    QTest::newRow("two zones") << QVector<qint64>{128, 128} << true
                               << QStringList{"Modify", "|", "Body", "|"} + tail;
    QTest::newRow("absent simulation") << QVector<qint64>{} << false << QStringList{};
}

void TestKelvoModule::contextMenu()
{
    QFETCH(QVector<qint64>, selection);
    QFETCH(bool, present);
    QFETCH(QStringList, entries);
    const qint64 id = Show(CKelvoSimulation::kSetUpMode)->GetSimulationId();
    Select(selection);
    // Brings the enabled states in line with the selection before the menu is filled. Actions of a
    // new module are all enabled, so without this Unify would look available for any selection.
    m_module->UpdateActions(kKelvoModuleViewer, id);
    QMenu menu;
    // For an absent simulation the menu has to stay empty, without even a separator.
    m_module->FillContextMenu(&menu, present ? id : id + 1);
    QCOMPARE(KelvoMenuTree(menu.actions()), entries);
}

void TestKelvoModule::itemTypeText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The position is the item kind, from 0 for Zone to 8 for Vertex. The two extra rows, -1 and
    // 9, lie just outside the range on either side.
    const QStringList texts{"Zone", "Body", "Collar", "Phantom", "Formation", "Forcing", "Log", "Integrator", "Vertex"};
    for (int kind = 0; kind < texts.size(); ++kind)
        QTest::addRow("%d", kind) << kind << texts.at(kind);
    QTest::newRow("-1") << -1 << "Unknown";
    QTest::newRow("9") << 9 << "Unknown";
}

void TestKelvoModule::itemTypeText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(m_module->GetItemTypeText(kind), text);
}

void TestKelvoModule::modeQueries()
{
    const qint64 id = Show(CKelvoSimulation::kSetUpMode)->GetSimulationId();
    QVERIFY(m_module->CanSaveSimulation(id));
    QVERIFY(m_module->CanSaveSimulationAs(id));
    QVERIFY(!m_module->HasSimulationActions(id));
    // The mode is changed on the live simulation, so the module has to ask for it at each query
    // and may not remember an earlier answer.
    m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(!m_module->CanSaveSimulation(id));
    QVERIFY(!m_module->CanSaveSimulationAs(id));
    QVERIFY(m_module->HasSimulationActions(id));
    // Covers an id that was never given out and the usual value for none.
    for (const qint64 other : {id + 1, qint64(-1)}) {
        QVERIFY(!m_module->CanSaveSimulation(other));
        QVERIFY(!m_module->HasSimulationActions(other));
    }
    // The mode is still the run directory's, for which the answer was true above, so only the
    // module id can make it false. Before the saving check the mode goes back to set-up for the
    // same reason.
    m_simulation->SetModuleId(2);
    QVERIFY(!m_module->HasSimulationActions(id));
    m_simulation->SetMode(CKelvoSimulation::kSetUpMode);
    QVERIFY(!m_module->CanSaveSimulation(id));
}

// Follows the action from trigger to ActivateSelection. The Modify action is still enabled because
// UpdateActions has not run; a disabled action would ignore trigger. The call arrives although
// canModify is false.
void TestKelvoModule::modifyOpensTheActiveViewersSelection()
{
    CKelvoModuleTestSimulation *simulation = Show(CKelvoSimulation::kSetUpMode);
    m_module->GetAction(CKelvoModule::Action_Modify)->trigger();
    QCOMPARE(simulation->modifiedViewers, QVector<qint64>{kKelvoModuleViewer});
    // The viewer stays active and only its simulation is gone. The recorded list must not grow, so
    // the second trigger has to end without a call.
    m_window->activeSimulation = -1;
    m_module->GetAction(CKelvoModule::Action_Modify)->trigger();
    QCOMPARE(simulation->modifiedViewers.size(), 1);
}

void TestKelvoModule::runStateFollowsTheActiveSimulation()
{
    const qint64 id = Show(CKelvoSimulation::kSetUpMode)->GetSimulationId();
    // In a new module Stop Run is enabled, so the first check below would fail without this
    // update.
    m_module->UpdateActions(kKelvoModuleViewer, id);
    QAction *start = m_module->GetAction(CKelvoModule::Action_StartRun);
    QAction *stop = m_module->GetAction(CKelvoModule::Action_StopRun);
    QAction *instruct = m_module->GetAction(CKelvoModule::Action_RunInstructions);
    CSimulationManager *manager = CSimulationManager::Instance();

    // Another simulation's run changes nothing here.
    emit manager->SignalSimulationProcessStateChanged(id + 1, QProcess::Running);
    QVERIFY(!stop->isEnabled());
    QVERIFY(SameKelvoIcon(start->icon(), QStringLiteral(":/Icons/start.ico")));

    // Starting already counts as running, so the run can be stopped before the process is up. The
    // simulation's own running flag stays false throughout, which shows that the state is taken
    // from the signal.
    for (const QProcess::ProcessState state : {QProcess::Starting, QProcess::Running}) {
        emit manager->SignalSimulationProcessStateChanged(id, state);
        QVERIFY(stop->isEnabled());
        QVERIFY(instruct->isEnabled());
        QVERIFY(SameKelvoIcon(start->icon(), QStringLiteral(":/Icons/running.png")));
    }
    // Has to undo everything the running state changed, including the icon.
    emit manager->SignalSimulationProcessStateChanged(id, QProcess::NotRunning);
    QVERIFY(!stop->isEnabled());
    QVERIFY(!instruct->isEnabled());
    QVERIFY(SameKelvoIcon(start->icon(), QStringLiteral(":/Icons/start.ico")));

    // Nor does a run of a simulation of another module that is active.
    m_simulation->SetModuleId(2);
    emit manager->SignalSimulationProcessStateChanged(id, QProcess::Running);
    QVERIFY(!stop->isEnabled());
}

void TestKelvoModule::commandsWithoutWork_data()
{
    // These commands are offered like any other, but triggering them is expected to have no
    // effect. The test pins that down from every side a user could notice.
    QTest::addColumn<CKelvoModule::Action_e>("role");
    QTest::newRow("Possible Force Overlap...") << CKelvoModule::Action_PossibleForceOverlap;
    QTest::newRow("Solution Interpolation Tool...") << CKelvoModule::Action_SolutionInterpolation;
    QTest::newRow("Partial Input File...") << CKelvoModule::Action_ExportPartialInputFile;
}

void TestKelvoModule::commandsWithoutWork()
{
    QFETCH(CKelvoModule::Action_e, role);
    CKelvoModuleTestSimulation *simulation = Show(CKelvoSimulation::kSetUpMode);
    // Two zones are the selection for which Force Overlap is enabled, so an empty or unsuitable
    // selection cannot be the reason why nothing happens.
    Select({128, 128});
    const QByteArray before = simulation->Save();
    CScriptedDialogRunner runner;
    // Routes dialogs to the recording runner until the function ends. The runner is declared
    // first, so it is destroyed after the scope that refers to it.
    CDialogRunnerScope scope(&runner);
    m_prompt.ClearTranscript();

    // UpdateActions has not run, so the action is enabled and the trigger really reaches its slot.
    m_module->GetAction(role)->trigger();

    QVERIFY(runner.Transcript().isEmpty());
    QVERIFY(m_prompt.Transcript().isEmpty());
    QCOMPARE(simulation->GetUndoCount(), 0);
    // The saved bytes would reveal a change made without an undo step, which the count above
    // cannot show.
    QCOMPARE(simulation->Save(), before);
    for (const QDockWidget *dock : m_module->GetDocks())
        QVERIFY(!dock->isVisible());
}

// QTEST_MAIN creates the application object before any test runs, which widgets, icons and pixmaps
// need.
QTEST_MAIN(TestKelvoModule)
#include "tst_kelvomodule.moc"
