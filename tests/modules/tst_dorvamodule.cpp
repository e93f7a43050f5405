// The Dorva module: its place in the program's registry, its actions, menus
// and toolbars, the kind lists, new and result simulations, the refresh and
// the display-file import.

#include "dorvamodulefixture.h"

#include "app/applicationmodules.h"
#include "frame/moduleregistry.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/dorvaunsblockdatadock.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/plot3d/plot3dmodule.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Shared by init(), which makes this viewer the active one, and by AddActive(), which files
// simulations under it. Tests that look up where a simulation landed compare with the same id, so
// all three have to agree.
constexpr qint64 kDorvaViewer = 611;

using DorvaSlot = void (CUnstructuredModule::*)();

// Separators become "|", so one string list checks both the entries and the grouping of a menu.
// The Simulation menu, for instance, reads "Solver...", "|", "Start Run...", "Stop Run".
QStringList ActionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// The list from toList() picks the QList overload, so this does not call itself. Both overloads
// can exist only where QVector and QList are distinct types in Qt.
QStringList ActionTexts(const QVector<QAction *> &actions)
{
    return ActionTexts(actions.toList());
}

// The data rows name an action by role because they are built without touching a module; the role
// is turned into a pointer here, per module. The map is rebuilt on each call since its pointers
// belong to the module passed in. An unknown role gives a null pointer, which actions() rejects.
QAction *DorvaActionOfRole(const CDorvaModule &module, const QString &role)
{
    const QMap<QString, QAction *> actions{
        {"create coordinate surface", module.CreateCoordinateSurfaceAction()},
        {"create ISO surface", module.CreateISOSurfaceAction()},
        {"create extreme point", module.CreateExtremePointAction()},
        {"create streamline", module.CreateStreamlineAction()},
        {"modify", module.ModifyAction()},
        {"blocks", module.BlocksToggle()},
        {"boundary conditions", module.BCToggle()},
        {"coordinate surfaces", module.CoordinateSurfacesToggle()},
        {"ISO surfaces", module.ISOSurfacesToggle()},
        {"extreme point", module.ExtremePointToggle()},
        {"streamlines", module.StreamlinesToggle()},
        {"import CGNS", module.ImportCgnsAction()},
        {"import display", module.ImportDisplayAction()},
        {"solver", module.SolverAction()},
        {"start run", module.StartRunAction()},
        {"stop run", module.StopRunAction()},
        {"log files", module.LogFilesToggle()},
        {"import STAR CD", module.ImportStarCDAction()},
        {"export input file", module.ExportInputFileAction()},
    };
    return actions.value(role);
}

// The keys are the names used in the "slot" column of actions_data(), so a new slot needs the same
// spelling in both places. Unlike the action map this one can be static: member pointers do not
// depend on a module instance. The casts bring the slots named through CUnstructuredSolverModule
// to the table's single pointer type.
const QMap<QString, DorvaSlot> &DorvaSlots()
{
    static const QMap<QString, DorvaSlot> table{
        {"SlotCreateCoordinateSurface", &CUnstructuredModule::SlotCreateCoordinateSurface},
        {"SlotCreateISOSurface", &CUnstructuredModule::SlotCreateISOSurface},
        {"SlotCreateExtremePoint", &CUnstructuredModule::SlotCreateExtremePoint},
        {"SlotCreateStreamline", &CUnstructuredModule::SlotCreateStreamline},
        {"SlotModify", &CUnstructuredModule::SlotModify},
        {"SlotImportCgns", &CUnstructuredModule::SlotImportCgns},
        {"SlotImportAnalyzeDisp", &CUnstructuredModule::SlotImportAnalyzeDisp},
        {"SlotSolver", static_cast<DorvaSlot>(&CUnstructuredSolverModule::SlotSolver)},
        {"SlotImportStarCD", static_cast<DorvaSlot>(&CUnstructuredSolverModule::SlotImportStarCD)},
    };
    return table;
}

// What a list dialog was given, and the answer it gives.
struct SDorvaListRecord
{
    QString header;
    // Starts at a value the test does not expect, so a caller that skips SetSelectionMode is told
    // apart from one that asks for mode 1.
    int selectionMode = -1;
    QStringList rowPaths;
    QStringList rowNames;
    QStringList rowTimes;
    // Here too -1 means that nothing was marked; row 0 is a real answer, and the one
    // displayImport() expects.
    int markedRow = -1;
    // Works in both directions: SelectRows stores the preselection of the caller here, and the
    // queued dialog function then overwrites it with the rows the user is meant to have chosen.
    // Whoever wants the preselection has to copy it before that.
    QVector<int> selected;
    QString checkText;
    bool checked = false;
    // Kept apart from the preset state above, so a test can answer "checked" and still verify that
    // the box was offered unchecked.
    bool checkAnswer = false;
};

// It is a QDialog so that the factory and the runner can handle it, and an IListDialog so that the
// code under test can fill it. What it is told goes into a record owned by the test, which can
// therefore be read after the dialog is gone; the record has to outlive the dialog.
class CDorvaListDouble : public QDialog, public IListDialog
{
public:
    explicit CDorvaListDouble(SDorvaListRecord &record) : m_record(record) {}

    void SetHeaderLabel(const QString &label) override { m_record.header = label; }
    void SetSelectionMode(int mode) override { m_record.selectionMode = mode; }
    // The three empty setters are there only to satisfy the interface. Rows delivered through them
    // would leave the record empty, so displayImport() passes only if the rows arrive through
    // SetFileRows.
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    void SetFileRows(const QStringList &paths, const QStringList &names, const QStringList &times,
                     int markedRow) override
    {
        m_record.rowPaths = paths;
        m_record.rowNames = names;
        m_record.rowTimes = times;
        m_record.markedRow = markedRow;
    }
    void SelectRows(const QVector<int> &rows) override { m_record.selected = rows; }
    // Returns whatever the record holds at the time of the call, which is how an answer written
    // while the dialog "runs" reaches the caller.
    QVector<int> GetSelectedRows() const override { return m_record.selected; }
    void SetCheckBox(const QString &text, bool checked) override
    {
        m_record.checkText = text;
        m_record.checked = checked;
    }
    bool IsCheckBoxChecked() const override { return m_record.checkAnswer; }

private:
    SDorvaListRecord &m_record;
};

// Aborts the process when a batch command waits for an answer nobody gives.
class CDorvaWatchdog
{
public:
    // A second thread is needed because a main thread stuck in a dialog cannot time itself out. It
    // polls in steps of 100 ms: 60 seconds make 600 rounds, after which the process is ended.
    explicit CDorvaWatchdog(int seconds)
        : m_thread([this, seconds] {
              for (int tenths = 0; tenths < seconds * 10; ++tenths) {
                  if (m_done)
                      return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              // Written before the abort because nothing after it runs; without the message the
              // log would show only a crash.
              std::fputs("a batch command waited for an answer\n", stderr);
              std::abort();
          })
    {
    }
    ~CDorvaWatchdog()
    {
        // The flag has to be set before the join. The thread sees it at its next poll, so the wait
        // is about 100 ms at most; joining first would wait out the whole time limit and end in
        // the abort. Leaving out the join would terminate the program, as a std::thread may not be
        // destroyed while joinable.
        m_done = true;
        m_thread.join();
    }

private:
    // Declared before the thread on purpose: members are initialized in declaration order, and the
    // thread reads this flag as soon as it starts. It is atomic because two threads use it without
    // a lock.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Leaves an empty file, creating its folders first because QFile does not create them. QVERIFY
// needs a function returning void, and on failure it leaves this helper, not the calling test.
void TouchFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

// Qt Test calls the private slots in declaration order and wraps init() and cleanup() around each
// of them, and around each row where a matching _data slot supplies rows. Tests therefore share no
// module, runner or recorded calls.
class TestDorvaModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registryHoldsDorvaAtTwo();
    void actions_data();
    void actions();
    void menusAndToolBars();
    void kindLists();
    void kindTextAndIcon_data();
    void kindTextAndIcon();
    void defaultMask();
    void itemTypeText_data();
    void itemTypeText();
    void newSimulation();
    void showAndHide();
    void openSolutionDirectory_data();
    void openSolutionDirectory();
    void refresh_data();
    void refresh();
    void refreshRefusesSetupSimulations();
    void displayImportWithoutFiles();
    void displayImport_data();
    void displayImport();
    void contextMenu();
    void batchRoadsEndWithDefaults();
    void blockDock();

private:
    // A simulation of the module in the viewer, made active.
    CStepsDorvaSimulation *AddActive(qint64 origin, qint64 steps);

    // cleanup() releases these four explicitly, the scope before the runner it points to and the
    // module before the environment, instead of leaving the order to the destructor.
    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<CScriptedDorvaModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // The runner counts as installed only while this scope lives; batchRoadsEndWithDefaults()
    // resets it early to get a program with no runner.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

// Runs once, ahead of the first init(). The icon checks load ":/Icons/" paths, which Qt can
// resolve only once the resources are registered.
void TestDorvaModule::initTestCase()
{
    InitializeUiResources();
}

// The environment comes first, since the module works inside it, and the runner is set up before
// the scope that refers to it. A new module per row also means that toggles unchecked or
// connections cut by one row are back for the next.
void TestDorvaModule::init()
{
    m_environment = std::make_unique<CModuleEnvironment>();
    m_module = std::make_unique<CScriptedDorvaModule>();
    m_module->Initialize();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    CModuleEnvironment::Window().activeViewer = kDorvaViewer;
}

void TestDorvaModule::cleanup()
{
    // Replaces the list dialog factory with an empty one. The factories registered by the display
    // import tests capture local variables by reference, and those are gone once the test function
    // has returned. Doing it here covers a test that fails halfway as well.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    m_runnerScope.reset();
    m_runner.reset();
    // For blockDock() this is the second call on the same pointer, so DeleteModule has to cope
    // with a module it has already deleted.
    DeleteModule(m_module);
    m_environment.reset();
}

// Gives the simulation the module's own id, so that the module accepts it as one of its kind, and
// the origin decides whether it counts as a setup or a result simulation. The tests use the
// returned pointer but do not delete it.
CStepsDorvaSimulation *TestDorvaModule::AddActive(qint64 origin, qint64 steps)
{
    auto *simulation = new CStepsDorvaSimulation(CDorvaModule::kModuleId);
    simulation->steps = steps;
    // The simulation writes into the same list as the scripted module, so a test sees the calls on
    // both objects in one sequence. The pointer is good only as long as m_module lives.
    simulation->calls = &m_module->calls;
    simulation->SetSimulationOrigin(origin);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kDorvaViewer);
    CModuleEnvironment::Window().activeSimulation = id;
    return simulation;
}

// Fills a registry through the application's real module maker, not the scripted one, so a change
// of ids or names there shows up here. Both makers replaced for this are global and are put back
// at the end.
void TestDorvaModule::registryHoldsDorvaAtTwo()
{
    const ModuleMaker previous = InstallModuleMaker(&ApplicationModules::MakeModule);
    IBlockSelectableMaker *testMaker = CBlock::InstallSelectableMaker(nullptr);
    {
        // The inner block destroys the registry and its modules while the makers they were created
        // with are still installed.
        CModuleRegistry registry;
        CreateModules(registry);
        auto *dorva = dynamic_cast<CDorvaModule *>(FindModuleById(registry, 2));
        QVERIFY(dorva);
        QCOMPARE(dorva->GetName(), QStringLiteral("Dorva"));
        // Compares pointers: the lookup by name has to find the very object found by id, not just
        // another module called Dorva.
        QCOMPARE(FindModuleByName(registry, QStringLiteral("Dorva")), dorva);
        QVERIFY(dynamic_cast<CPlot3DModule *>(FindModuleById(registry, 1)));
        auto *kelvo = dynamic_cast<CKelvoModule *>(FindModuleById(registry, 0));
        QVERIFY(kelvo);
        QCOMPARE(kelvo->GetName(), QStringLiteral("Kelvo"));
    }
    CBlock::InstallSelectableMaker(testMaker);
    InstallModuleMaker(previous);
}

// An empty icon means the action must have none. An empty slot means that none of the slots in
// DorvaSlots() may be connected; it says nothing about connections to other receivers.
void TestDorvaModule::actions_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("slot");
    QTest::newRow("create coordinate surface")
        << "create coordinate surface" << "Coordinate Surface" << "Create coordinate surface"
        << ":/Icons/coordinatesurface_new.png" << false << "SlotCreateCoordinateSurface";
    QTest::newRow("create ISO surface") << "create ISO surface" << "ISO Surface" << "Create ISO surface"
                                        << ":/Icons/multiphase_new.png" << false << "SlotCreateISOSurface";
    QTest::newRow("create extreme point") << "create extreme point" << "Extreme Point" << "Create extreme point"
                                          << ":/Icons/extreme_new.png" << false << "SlotCreateExtremePoint";
    QTest::newRow("create streamline") << "create streamline" << "Streamlines" << "Create Streamlines"
                                       << ":/Icons/Streamlines_new.png" << false << "SlotCreateStreamline";
    QTest::newRow("modify") << "modify" << "Modify" << "Modify" << ":/Icons/edit.png" << false << "SlotModify";
    // The toggles carry no slot name, so the test requires that clicking one is not wired to any
    // command of the table.
    QTest::newRow("blocks") << "blocks" << "Blocks" << "Blocks" << ":/Icons/zone.ico" << true << "";
    QTest::newRow("boundary conditions") << "boundary conditions" << "Boundary Conditions" << "Boundary Conditions"
                                         << ":/Icons/boundary.ico" << true << "";
    QTest::newRow("coordinate surfaces") << "coordinate surfaces" << "Coordinate Surfaces" << "Coordinate Surfaces"
                                         << ":/Icons/coordinatesurface.png" << true << "";
    QTest::newRow("ISO surfaces") << "ISO surfaces" << "ISO Surfaces" << "ISO Surfaces" << ":/Icons/multiphase.png"
                                  << true << "";
    QTest::newRow("extreme point") << "extreme point" << "Extreme Point" << "Extreme Point" << ":/Icons/extreme.png"
                                   << true << "";
    QTest::newRow("streamlines") << "streamlines" << "Streamlines" << "Streamlines" << ":/Icons/Streamlines.png"
                                 << true << "";
    QTest::newRow("log files") << "log files" << "Log Files" << "Log Files" << ":/Icons/log.png" << true << "";
    QTest::newRow("solver") << "solver" << "Solver..." << "Solver..." << ":/Icons/solver.png" << false
                            << "SlotSolver";
    // The run commands belong to the run control, which connects them.
    QTest::newRow("start run") << "start run" << "Start Run..." << "Start Run..." << ":/Icons/start.ico" << false
                               << "";
    QTest::newRow("stop run") << "stop run" << "Stop Run" << "Stop Run" << ":/Icons/stop.ico" << false << "";
    // Text-only actions: Qt's own tool tip, the text without its ellipsis.
    QTest::newRow("import CGNS") << "import CGNS" << "CGNS..." << "CGNS" << "" << false << "SlotImportCgns";
    QTest::newRow("import display") << "import display" << "Analyze Display..." << "Analyze Display" << "" << false
                                    << "SlotImportAnalyzeDisp";
    QTest::newRow("import STAR CD") << "import STAR CD" << "STAR CD..." << "STAR CD" << "" << false
                                    << "SlotImportStarCD";
    QTest::newRow("export input file") << "export input file" << "Input File..." << "Input File" << "" << false
                                       << "";
}

// Checks one action per row: its look first, then its wiring. The wiring check cuts the connection
// it finds, which is harmless because the module is thrown away after the row.
void TestDorvaModule::actions()
{
    QFETCH(QString, role);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(QString, slot);
    QAction *action = DorvaActionOfRole(*m_module, role);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->isCheckable(), checkable);
    // The toggles have to start checked; defaultMask() builds on this when it expects all seven
    // kinds at first.
    if (checkable)
        QVERIFY(action->isChecked());
    // QIcon has no equality operator, so both icons are rendered at 16 pixels and the images
    // compared.
    if (icon.isEmpty())
        QVERIFY(action->icon().isNull());
    else
        QCOMPARE(action->icon().pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
    // Disconnecting succeeds only for the connection that exists.
    for (auto it = DorvaSlots().cbegin(); it != DorvaSlots().cend(); ++it) {
        // Tries each slot the action should not have and expects the disconnect to fail. For
        // "solver" that is eight of the nine slots; the ninth, SlotSolver, is tried afterwards and
        // has to succeed. This catches an extra connection as well as a wrong one.
        if (it.key() != slot)
            QVERIFY2(!disconnect(action, &QAction::triggered, m_module.get(), it.value()), qPrintable(it.key()));
    }
    if (!slot.isEmpty())
        QVERIFY(disconnect(action, &QAction::triggered, m_module.get(), DorvaSlots().value(slot)));
}

// Order matters throughout: the texts are compared as lists, so moving an entry fails the test
// just as removing one does.
void TestDorvaModule::menusAndToolBars()
{
    const QStringList create{"Coordinate Surface", "ISO Surface", "Extreme Point", "Streamlines"};
    const QVector<QMenu *> menus = m_module->GetMenus();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->title(), QStringLiteral("Create"));
    QCOMPARE(ActionTexts(menus.at(0)->actions()), create);
    QCOMPARE(menus.at(1)->title(), QStringLiteral("Simulation"));
    QCOMPARE(ActionTexts(menus.at(1)->actions()), (QStringList{"Solver...", "|", "Start Run...", "Stop Run"}));

    const QVector<QToolBar *> toolBars = m_module->GetToolBars();
    QCOMPARE(toolBars.size(), 2);
    QCOMPARE(toolBars.at(0)->windowTitle(), QStringLiteral("Create Toolbar"));
    QCOMPARE(toolBars.at(0)->objectName(), QStringLiteral("CreateToolbar"));
    QCOMPARE(ActionTexts(toolBars.at(0)->actions()), create);
    QCOMPARE(toolBars.at(1)->windowTitle(), QStringLiteral("Run Toolbar"));
    QCOMPARE(toolBars.at(1)->objectName(), QStringLiteral("RunToolbar"));
    // The tool bar has Stop before Start, the reverse of the Simulation menu, and no separator or
    // solver entry.
    QCOMPARE(ActionTexts(toolBars.at(1)->actions()), (QStringList{"Stop Run", "Start Run..."}));
    // One area per tool bar, at the same index as in GetToolBars(); the toggle actions below
    // follow that order too.
    QCOMPARE(m_module->GetToolBarAreas(), (QVector<int>{int(Qt::TopToolBarArea), int(Qt::TopToolBarArea)}));
    QCOMPARE(ActionTexts(m_module->GetToolBarToggleActions()), (QStringList{"Create", "Run"}));
    QCOMPARE(ActionTexts(m_module->GetImportActions()), (QStringList{"STAR CD...", "CGNS...", "Analyze Display..."}));
    QCOMPARE(ActionTexts(m_module->GetExportActions()), QStringList{"Input File..."});
}

// Covers the two orders the module keeps for its kinds. The mask actions are indexed by bit
// number, so their order is fixed by the bits; the lists made for a simulation are free to differ.
void TestDorvaModule::kindLists()
{
    // Bit order: the kind bits index the toggles.
    QCOMPARE(ActionTexts(m_module->GetMaskActions()),
             (QStringList{"Blocks", "Boundary Conditions", "Coordinate Surfaces", "ISO Surfaces", "Extreme Point",
                          "Log Files", "Streamlines"}));
    const qint64 id = AddActive(UnstructuredSelection::kOriginNew, 1)->GetSimulationId();
    // Offering order differs from both bit order and creation order.
    QCOMPARE(ActionTexts(m_module->GetSimulationMaskActions(id)),
             (QStringList{"Boundary Conditions", "Blocks", "Coordinate Surfaces", "ISO Surfaces", "Extreme Point",
                          "Streamlines", "Log Files"}));
    // Not parallel to the action list above: the masks start with blocks (1), the actions with
    // Boundary Conditions (2). Both put streamlines (64) before log files (32). Code must not pair
    // the two lists by index.
    QCOMPARE(m_module->GetCategoryMasks(id), (QVector<qint64>{1, 2, 4, 8, 16, 64, 32}));
    // A coordinate surface cuts blocks and boundary conditions.
    QCOMPARE(m_module->GetIntersectionKinds(id), (QVector<qint64>{1, 2}));
    // An id without a simulation yields empty lists, not the lists of the active simulation.
    QVERIFY(m_module->GetSimulationMaskActions(id + 1000).isEmpty());
    QVERIFY(m_module->GetCategoryMasks(id + 1000).isEmpty());
    QVERIFY(m_module->GetIntersectionKinds(id + 1000).isEmpty());
    QVERIFY(!m_module->IsGroupedCategory(2));

    // Without logs, bit 5 is an invisible empty placeholder never offered.
    CFrameworkOnlyModule framework;
    framework.Initialize();
    const QList<QAction *> toggles = framework.GetMaskActions();
    // Still seven entries although there is no log kind. Dropping the placeholder would move
    // Streamlines to index 5, and its bit 64, which is 1 << 6, would no longer find it.
    QCOMPARE(toggles.size(), 7);
    QCOMPARE(toggles.at(5), framework.LogPlaceholder());
    QVERIFY(toggles.at(5)->text().isEmpty());
    QVERIFY(!toggles.at(5)->isVisible());
    QVERIFY(framework.GetCategoryName(32).isEmpty());
    QVERIFY(framework.GetCategoryIcon(32).isNull());
    QCOMPARE(framework.GetCategoryName(64), QStringLiteral("Streamlines"));
}

// The names asked for by bit are not always the toggle texts: bit 1 gives "Unstructured Blocks"
// where the toggle says "Blocks", and bit 16 gives the plural "Extreme Points".
void TestDorvaModule::kindTextAndIcon_data()
{
    QTest::addColumn<qint64>("bit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::newRow("1") << qint64(1) << "Unstructured Blocks" << ":/Icons/zone.ico";
    QTest::newRow("2") << qint64(2) << "Boundary Conditions" << ":/Icons/boundary.ico";
    QTest::newRow("4") << qint64(4) << "Coordinate Surfaces" << ":/Icons/coordinatesurface.png";
    QTest::newRow("8") << qint64(8) << "ISO Surfaces" << ":/Icons/multiphase.png";
    QTest::newRow("16") << qint64(16) << "Extreme Points" << ":/Icons/extreme.png";
    QTest::newRow("32") << qint64(32) << "Log Files" << ":/Icons/log.png";
    QTest::newRow("64") << qint64(64) << "Streamlines" << ":/Icons/Streamlines.png";
    // 12 is 4 + 8, two kinds at once. Only a single bit names a kind, so the answer is empty and
    // not the name of the lower or higher one.
    QTest::newRow("two bits") << qint64(12) << "" << "";
    // 128 is 1 << 7, a valid single bit whose index 7 lies just past the seven kinds, so it
    // catches a missing upper bound check.
    QTest::newRow("past the lists") << qint64(128) << "" << "";
    QTest::newRow("zero") << qint64(0) << "" << "";
    // Has all bits set, including the sign bit, and must not be turned into an index.
    QTest::newRow("negative") << qint64(-1) << "" << "";
}

void TestDorvaModule::kindTextAndIcon()
{
    QFETCH(qint64, bit);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QCOMPARE(m_module->GetCategoryName(bit), text);
    if (icon.isEmpty())
        QVERIFY(m_module->GetCategoryIcon(bit).isNull());
    else
        QCOMPARE(m_module->GetCategoryIcon(bit).pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
}

// The default mask is the sum of the bits whose toggles are checked. From 127, all seven,
// unchecking boundary conditions takes away 2 and leaves 125; unchecking log files takes away
// another 32 and leaves 93.
void TestDorvaModule::defaultMask()
{
    const qint64 id = AddActive(UnstructuredSelection::kOriginNew, 1)->GetSimulationId();
    QCOMPARE(m_module->GetDefaultMask(id), qint64(127));
    m_module->BCToggle()->setChecked(false);
    QCOMPARE(m_module->GetDefaultMask(id), qint64(125));
    m_module->LogFilesToggle()->setChecked(false);
    QCOMPARE(m_module->GetDefaultMask(id), qint64(93));

    // A simulation of another module shows nothing of this one's kinds.
    auto *foreign = new CDorvaSimulation(8);
    const qint64 foreignId = CSimulationManager::Instance()->AddSimulation(foreign, kDorvaViewer);
    QCOMPARE(m_module->GetDefaultMask(foreignId), qint64(0));

    CFrameworkOnlyModule framework;
    framework.Initialize();
    // 95 is 127 without the log bit 32, so the hidden placeholder adds nothing. The simulation
    // made with module id 8 belongs to this module, which is why the two modules answer the other
    // way round for the two ids.
    QCOMPARE(framework.GetDefaultMask(foreignId), qint64(95));
    QCOMPARE(framework.GetDefaultMask(id), qint64(0));
}

// These kinds are plain numbers counted from 0, not the bits used for the masks; a number with no
// text falls back to "Unknown".
void TestDorvaModule::itemTypeText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("block") << 0 << "Block";
    QTest::newRow("log") << 1 << "Log";
    QTest::newRow("other") << 2 << "Unknown";
}

void TestDorvaModule::itemTypeText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(m_module->GetItemTypeText(kind), text);
}

void TestDorvaModule::newSimulation()
{
    QVERIFY(m_module->CanCreateSimulation());
    QVERIFY(m_module->CanAnalyze());
    QVERIFY(m_module->HandlesSimulationFiles());
    const qint64 id = m_module->NewSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    QVERIFY(simulation);
    // The cast gives both arguments of QCOMPARE the same pointer type, which its template needs.
    QCOMPARE(simulation, static_cast<ISimulation *>(m_module->lastMade));
    QCOMPARE(simulation->GetModuleId(), qint64(2));
    // NewSimulation() takes no viewer, so the simulation has to end up in the one the window
    // reports as active.
    QCOMPARE(CSimulationManager::Instance()->GetViewersOfSimulation(id), QList<qint64>{kDorvaViewer});
    QCOMPARE(m_module->GetSimulationOrigin(simulation), UnstructuredSelection::kOriginNew);
    QVERIFY(m_module->CanSaveSimulation(id));
    QVERIFY(m_module->CanSaveSimulationAs(id));
    // A new simulation is no result simulation: nothing to refresh.
    QVERIFY(!m_module->HasSimulationActions(id));
    // Even bytes the simulation has just written are refused here, with -1 as the sign of failure.
    QCOMPARE(m_module->OpenSimulationFromBytes(simulation->WriteDataReference(), kDorvaViewer), qint64(-1));
}

void TestDorvaModule::showAndHide()
{
    const qint64 id = AddActive(UnstructuredSelection::kOriginNew, 1)->GetSimulationId();
    // Hiding first makes the checks after ShowUi() meaningful, as they would otherwise pass if it
    // did nothing.
    m_module->HideUi();
    QVERIFY(!m_module->ModifyAction()->isVisible());
    QVERIFY(!m_module->ImportStarCDAction()->isVisible());
    m_module->ShowUi(id);
    // A QMenu is itself visible only while popped up, so its menu action is what tells whether the
    // menu is offered.
    for (QMenu *menu : m_module->GetMenus())
        QVERIFY(menu->menuAction()->isVisible());
    for (QAction *action : m_module->GetImportActions() + m_module->GetExportActions())
        QVERIFY2(action->isVisible(), qPrintable(action->text()));
    for (QAction *toggle : m_module->GetMaskActions())
        QVERIFY2(toggle->isVisible(), qPrintable(toggle->text()));
    QVERIFY(m_module->SolverAction()->isVisible());

    // Another module's simulation hides everything again.
    auto *foreign = new CDorvaSimulation(8);
    m_module->ShowUi(CSimulationManager::Instance()->AddSimulation(foreign, kDorvaViewer));
    QVERIFY(!m_module->ModifyAction()->isVisible());
    QVERIFY(!m_module->BCToggle()->isVisible());
}

// Each row lists the steps that may run before the opening ends. A cancelled choice stops after
// the first step, whatever the readable flag says, and a failed read stops before the items are
// refreshed.
void TestDorvaModule::openSolutionDirectory_data()
{
    QTest::addColumn<bool>("folderChosen");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("read") << true << true << QStringList{"choose folder", "reload results", "refresh items"};
    QTest::newRow("cancelled") << false << true << QStringList{"choose folder"};
    QTest::newRow("unreadable") << true << false << QStringList{"choose folder", "reload results"};
}

void TestDorvaModule::openSolutionDirectory()
{
    QFETCH(bool, folderChosen);
    QFETCH(bool, readable);
    QFETCH(QStringList, calls);
    m_module->folderChosen = folderChosen;
    m_module->readable = readable;
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();

    // The text names no folder; the module asks.
    const qint64 id = m_module->OpenSolutionDirectory(QStringLiteral("/no/such/folder"), -1);

    QCOMPARE(m_module->calls, calls);
    // Both failures have to look alike from outside: -1 is returned and the list of simulations is
    // as before, so a simulation added for the reading must not stay behind.
    if (!folderChosen || !readable) {
        QCOMPARE(id, qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
        return;
    }
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    QVERIFY(simulation);
    QCOMPARE(m_module->GetSimulationOrigin(simulation), UnstructuredSelection::kOriginResults);
    QVERIFY(m_module->HasSimulationActions(id));
    QCOMPARE(CSimulationManager::Instance()->GetViewersOfSimulation(id), QList<qint64>{kDorvaViewer});
}

// The number of steps decides the road. With none or one the module reloads at once and shows no
// menu; with two it asks. An empty entry together with one menu stands for a menu that is
// dismissed, which returns false and loads nothing.
void TestDorvaModule::refresh_data()
{
    QTest::addColumn<qint64>("steps");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("menus");
    QTest::newRow("one step") << qint64(1) << "" << true << QStringList{"reload all", "refresh items"} << 0;
    QTest::newRow("no step") << qint64(0) << "" << true << QStringList{"reload all", "refresh items"} << 0;
    QTest::newRow("two steps, new ones") << qint64(2) << "Load additional transient data" << true
                                         << QStringList{"load new steps", "refresh items"} << 1;
    QTest::newRow("two steps, all") << qint64(2) << "Reload all simulations' data" << true
                                    << QStringList{"reload all", "refresh items"} << 1;
    QTest::newRow("two steps, dismissed") << qint64(2) << "" << false << QStringList() << 1;
}

void TestDorvaModule::refresh()
{
    QFETCH(qint64, steps);
    QFETCH(QString, entry);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    QFETCH(int, menus);
    const qint64 id = AddActive(UnstructuredSelection::kOriginResults, steps)->GetSimulationId();
    // With nothing queued the runner has no choice to make from the menu; that is how the
    // dismissed row works. In the rows with fewer than two steps an empty queue is simply not
    // used.
    if (!entry.isEmpty())
        m_runner->QueueMenuEntry(entry);

    QCOMPARE(m_module->CreateTransientDataMenu(id), result);

    QCOMPARE(m_module->calls, calls);
    QCOMPARE(m_runner->Transcript().size(), menus);
    // The transcript keeps the menu as it was offered, so both entries and their order are
    // checked, whichever was picked.
    if (menus > 0)
        QCOMPARE(m_runner->Transcript().first(),
                 QStringLiteral("menu: Load additional transient data|Reload all simulations' data"));
}

void TestDorvaModule::refreshRefusesSetupSimulations()
{
    // Two steps are used because a result simulation with two would get the menu. The empty
    // transcript at the end therefore shows that the origin is tested before the menu comes up.
    const qint64 id = AddActive(UnstructuredSelection::kOriginNew, 2)->GetSimulationId();
    QVERIFY(!m_module->CreateTransientDataMenu(id));
    QVERIFY(!m_module->CreateTransientDataMenu(id + 1000));
    QVERIFY(m_module->calls.isEmpty());
    QVERIFY(m_runner->Transcript().isEmpty());
}

void TestDorvaModule::displayImportWithoutFiles()
{
    QTemporaryDir directory;
    // The folder is not empty but holds no .disp file, so the search has to look at the file type
    // and not just for files.
    TouchFile(directory.filePath(QStringLiteral("sub/view.txt")));
    CStepsDorvaSimulation *simulation = AddActive(UnstructuredSelection::kOriginResults, 1);
    simulation->SetDirectory(directory.path());
    // Counts dialogs as they are built. The transcript alone would miss one that was made and then
    // dropped without being run.
    int made = 0;
    DialogFactories::Register(QLatin1String(kListDialogName), [&made](QWidget *) {
        ++made;
        return std::unique_ptr<QDialog>(new QDialog);
    });
    m_module->ImportDisplayAction()->trigger();
    QCOMPARE(made, 0);
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(m_module->calls.isEmpty());
}

// The "%1" stands for the temporary folder, which is known only when the test runs. Accepting
// loads the chosen file; with the box checked, the results are reloaded after that and the items
// refreshed last. The rejected row has the box checked too, and still nothing may happen.
void TestDorvaModule::displayImport_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("readData");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("accepted") << int(QDialog::Accepted) << false
                              << QStringList{"load %1/a/2026-03-01~analyze.disp 1"};
    QTest::newRow("accepted, read data")
        << int(QDialog::Accepted) << true
        << QStringList{"load %1/a/2026-03-01~analyze.disp 1", "reload all", "refresh items"};
    QTest::newRow("rejected") << int(QDialog::Rejected) << true << QStringList();
}

void TestDorvaModule::displayImport()
{
    QFETCH(int, result);
    QFETCH(bool, readData);
    QFETCH(QStringList, calls);
    QTemporaryDir directory;
    const QString root = directory.path();
    // Two files carry a date in their names and one does not, and they lie in different folders,
    // so search, sorting and naming are all covered by one set.
    for (const char *name : {"a/2026-03-01~analyze.disp", "sub/2026-03-02~analyze.disp", "b.disp"})
        TouchFile(root + QLatin1Char('/') + QLatin1String(name));
    QFile undated(root + QStringLiteral("/b.disp"));
    QVERIFY(undated.open(QIODevice::ReadWrite));
    // QFile can set the time only while the file is open, hence the reopening above. Without a
    // fixed time the file would carry the moment of the test run, and its place in the list would
    // depend on the calendar; March 3 puts it ahead of both dated names.
    QVERIFY(undated.setFileTime(QDateTime(QDate(2026, 3, 3), QTime(0, 0)), QFileDevice::FileModificationTime));
    undated.close();
    CStepsDorvaSimulation *simulation = AddActive(UnstructuredSelection::kOriginResults, 1);
    simulation->SetDirectory(root);
    // Makes b.disp the current display file. As it is also the newest, the marked row and the
    // preselected row are both expected to be 0.
    simulation->SetDisplayFilePath(root + QStringLiteral("/b.disp"));
    SDorvaListRecord record;
    record.checkAnswer = readData;
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [&record](QWidget *) { return std::make_unique<CDorvaListDouble>(record); });
    // The accepted row: the last one.
    QVector<int> offeredSelection;
    // Plays the user while the dialog runs. The preselection is saved before the answer overwrites
    // it in the record. Row 2 of the sorted list is "a/2026-03-01~analyze.disp", the path that the
    // expected load call names.
    m_runner->QueueDialog([&record, &offeredSelection, result](QDialog &) {
        offeredSelection = record.selected;
        record.selected = {2};
        return result;
    });

    m_module->ImportDisplayAction()->trigger();

    QCOMPARE(m_runner->Transcript(), QStringList{"dialog: Import Analyze Display"});
    QCOMPARE(record.header, QStringLiteral("Available Display Files"));
    QCOMPARE(record.selectionMode, 1);
    QCOMPARE(offeredSelection, QVector<int>{0});
    QCOMPARE(record.checkText, QStringLiteral("Read Data (Refresh)"));
    // Holds in the rows that answer "checked" as well, because the answer is stored in its own
    // field.
    QVERIFY(!record.checked);
    // Newest first: the undated file by the time it was written, the dated
    // ones by their names; those of other cases with their folder.
    QCOMPARE(record.rowNames, (QStringList{"b.disp", "sub/2026-03-02~analyze.disp", "a/2026-03-01~analyze.disp"}));
    QCOMPARE(record.rowTimes, (QStringList{"2026-03-03 00:00:00", "2026-03-02 00:00:00", "2026-03-01 00:00:00"}));
    QCOMPARE(record.markedRow, 0);
    // The loop variable is a reference, so the folder is filled into the expected list itself.
    for (QString &call : calls)
        call = call.arg(root);
    QCOMPARE(m_module->calls, calls);
}

void TestDorvaModule::contextMenu()
{
    const qint64 id = AddActive(UnstructuredSelection::kOriginNew, 1)->GetSimulationId();
    QMenu menu;
    // An id without a simulation has to leave the menu untouched; the same menu is then filled for
    // the valid id, so leftovers would show in the list below.
    m_module->FillContextMenu(&menu, id + 1000);
    QVERIFY(menu.actions().isEmpty());
    m_module->FillContextMenu(&menu, id);
    // Of the four create commands only the coordinate surface is offered here, and the menu ends
    // with a separator.
    QCOMPARE(ActionTexts(menu.actions()), (QStringList{"Modify", "|", "Coordinate Surface", "|"}));

    // Modify follows the single selection; nothing is selected here.
    m_module->UpdateActions(kDorvaViewer, id);
    QVERIFY(!m_module->ModifyAction()->isEnabled());
    // Creating does not depend on a selection, so it stays enabled where Modify is not.
    QVERIFY(m_module->CreateStreamlineAction()->isEnabled());
}

void TestDorvaModule::batchRoadsEndWithDefaults()
{
    // Nobody to ask: no runner, the prompt gives the default answers.
    m_runnerScope.reset();
    QVERIFY(!DialogRunner::Installed());
    Prompt::Install(nullptr);
    // The plain class is used because the scripted one answers the folder question from its own
    // flags, and here the real road has to be taken.
    CDorvaModule module;
    module.Initialize();
    QTemporaryDir directory;
    {
        // Lives only for this block, so the clean-up below is not timed. A check that fails inside
        // also leaves the block, and the destructor then stops the thread.
        CDorvaWatchdog watchdog(60);
        const qint64 id = module.NewSimulation();
        QVERIFY(id >= 0);
        // The folder choice is refused at once: nothing is left behind.
        const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();
        QCOMPARE(module.OpenSolutionDirectory(QString(), -1), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
        const QString path = directory.filePath(QStringLiteral("case.vorna"));
        // Saving and opening again gives a second simulation under its own id, which keeps the
        // setup origin; the refusal to refresh below relies on that.
        QVERIFY(module.SaveSimulation(path, id));
        const qint64 opened = module.OpenSimulation(path, -1);
        QVERIFY(opened >= 0);
        // A setup simulation has nothing to refresh; a two-step result
        // simulation's menu chooses nothing.
        QVERIFY(!module.CreateTransientDataMenu(opened));
        CStepsDorvaSimulation *result = AddActive(UnstructuredSelection::kOriginResults, 2);
        QVERIFY(!module.CreateTransientDataMenu(result->GetSimulationId()));
    }
    // Puts back the prompt of the environment, which was taken out above, before cleanup() takes
    // the environment down.
    Prompt::Install(&m_environment->prompt);
    // No event loop runs in a test function, so objects waiting for deleteLater() are deleted only
    // when their events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QVector<QMenu *> menus = module.GetMenus();
    const QVector<QToolBar *> toolBars = module.GetToolBars();
    // This module lives on the stack and does not pass through DeleteModule, and no main window
    // has taken its menus and tool bars, so the test deletes them itself.
    qDeleteAll(menus);
    qDeleteAll(toolBars);
}

void TestDorvaModule::blockDock()
{
    const QVector<QDockWidget *> docks = m_module->GetDocks();
    // The block dock, the boundary-condition dock, then the solver dock.
    QCOMPARE(docks.size(), 3);
    QVERIFY(qobject_cast<CDorvaUnsBlockDataDock *>(docks.first()));
    QCOMPARE(docks.first()->objectName(), QStringLiteral("CDorvaUnsBlockDataDock"));
    QVERIFY(qobject_cast<CDorvaBCDataDock *>(docks.at(1)));
    QCOMPARE(docks.at(1)->objectName(), QStringLiteral("CDorvaBCDataDock"));
    QVERIFY(qobject_cast<CDorvaSolverDataDock *>(docks.at(2)));

    // A dock no main window took goes with the module; a taken one stays.
    QPointer<QDockWidget> loose = docks.first();
    QPointer<QDockWidget> looseBC = docks.at(1);
    DeleteModule(m_module);
    QVERIFY(loose.isNull());
    QVERIFY(looseBC.isNull());
    QWidget owner;
    auto taken = std::make_unique<CScriptedDorvaModule>();
    taken->Initialize();
    QPointer<QDockWidget> adopted = taken->GetDocks().first();
    // Setting a parent stands in for a main window that takes the dock. The owner is declared
    // before the module and outlives it, and it deletes the adopted dock when the test returns.
    adopted->setParent(&owner);
    DeleteModule(taken);
    QVERIFY(!adopted.isNull());
}

// Supplies main(), with the application object that the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDorvaModule)
#include "tst_dorvamodule.moc"
