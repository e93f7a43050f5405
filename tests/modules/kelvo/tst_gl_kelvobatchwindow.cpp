// The Kelvo batch commands that end in a window, run in this process on the
// batch road (modules made and initialised without a window, questions
// answered on the batch side) with a window maker of the test's own: what
// the window shows while the event loop runs, who answers the questions
// before and after the command hands over, and the loop's result once the
// window is closed. The real program is run where only its own window maker
// can show a fault: a file or run that cannot be opened.

#include "../../grid/plot3dtestfile.h"
#include "../../ui/tst_mainwindowdoubles.h"
#include "../../view/gltestsupport.h"
#include "kelvofilebytes.h"
#include "kelvofixture.h"

#include "core/documenthost.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"
#include "selectables/itemselectable.h"
#include "ui/mainwindow/interactivesession.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/simulationfile.h"
#include "ui/uiresources.h"
#include "ui_solverdatadock.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// The build directory macro must expand to a plain string literal, since QStringLiteral joins it
// with the path at compile time and could not take a variable.
const QString kWindowVorna = QStringLiteral(VORNA_BINARY_DIR "/src/app/vorna");
const QString kWindowFakeSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
// The loop's result when the window did not close: the test ends the loop.
constexpr int kWindowStuck = 99;
// Both limits are in milliseconds. This one bounds the event loop of a command run in this
// process, the next one the wait for the real program as a child process.
constexpr int kWindowWatchdogMs = 60000;
constexpr int kWindowProgramMs = 120000;

// The test's side of a command that ends in a window: the main window with
// recording panes, and from the hand-over on the user's answers.
class CWindowTestSession : public IInteractiveSession
{
public:
    // The prompt service and the counter are borrowed, not owned, so both must outlive the
    // session. Nothing is installed here: until the hand-over, questions still go to whichever
    // service was in place before.
    CWindowTestSession(bool withMainWindow, IPromptService *user, int *handOvers)
        : m_user(user), m_handOvers(handOvers)
    {
        // Without this the session has no window and MainWindow() gives null, which is what the
        // solver settings command gets when it shows its dock alone.
        if (withMainWindow)
            m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    }
    ~CWindowTestSession() override
    {
        // The window is destroyed by hand because a member would otherwise go only after this
        // body, when the earlier prompt service is already back. Deferred deletions are flushed
        // for the same reason, since no event loop may run afterwards to do it. A session that
        // never handed over must not install m_previous, which is still null and would take the
        // batch side's service away.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_handedOver)
            Prompt::Install(m_previous);
    }
    CWindowTestSession(const CWindowTestSession &) = delete;
    CWindowTestSession &operator=(const CWindowTestSession &) = delete;

    CMainWindow *MainWindow() const override { return m_window.get(); }
    void HandOverToUser() override
    {
        // A second call must do nothing: it would store the user's own service as the previous
        // one, so the destructor could no longer give the questions back to the batch side, and it
        // would count one hand-over twice.
        if (m_handedOver)
            return;
        m_handedOver = true;
        m_previous = Prompt::Install(m_user);
        // RunCommand polls this counter to learn that the command's own loop is about to run or is
        // running.
        ++*m_handOvers;
    }

private:
    std::unique_ptr<CMainWindow> m_window;
    IPromptService *m_user;
    int *m_handOvers;
    IPromptService *m_previous = nullptr;
    bool m_handedOver = false;
};

// Gives null when no window is registered or the registered widget is of another type, so the
// tests use it both to reach the window and to check that it has gone.
CMainWindow *WindowOfProgram()
{
    return qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
}

// Looks through Qt's own list of top-level widgets, hidden ones included, so it also finds a main
// window that is not registered with the widget manager and that WindowOfProgram() would miss.
bool AnyMainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *widget) { return qobject_cast<const CMainWindow *>(widget); });
}

CKelvoModule *WindowRegistryModule()
{
    return dynamic_cast<CKelvoModule *>(FindModuleById(GetModuleRegistry(), CKelvoModule::kModuleId));
}

// Leaves no simulation behind for the next step: the tests that follow a file writer expect to
// find just the one the command loaded. The deferred deletions are sent by hand because no event
// loop is running at the places that call this.
void CloseEveryViewer()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The titles of the critical boxes asked.
QStringList CriticalTitles(const CScriptedPromptService &prompts)
{
    // Titles stay in the order asked and repeats are kept, so comparing with a list of one title
    // also proves that the box came up only once.
    QStringList titles;
    for (const CScriptedPromptService::SAsked &asked : prompts.Transcript()) {
        if (asked.icon == PromptIcon_Critical)
            titles.append(asked.title);
    }
    return titles;
}

// Deletes what the module made for a window that never adopted it.
void DeleteUnadoptedParts(CKelvoModule &module)
{
    // Call this only while no window owns these parts. A window that had adopted them would delete
    // them as its children, and they would then be deleted twice.
    qDeleteAll(module.GetMenus());
    qDeleteAll(module.GetToolBars());
    qDeleteAll(module.GetDocks());
}

// A Kelvo module of its own, initialised without a window as on the batch
// road.
class CLoneKelvoModule
{
public:
    CLoneKelvoModule() { module.Initialize(); }
    // A destructor's body runs before its members are destroyed, so the module is still alive here
    // to name its menus, tool bars and docks.
    ~CLoneKelvoModule() { DeleteUnadoptedParts(module); }
    CLoneKelvoModule(const CLoneKelvoModule &) = delete;
    CLoneKelvoModule &operator=(const CLoneKelvoModule &) = delete;

    CKelvoModule module;
};

// Waits for the program to end, killing it when it does not in time; its
// standard error.
QString WaitForProgram(QProcess &vorna, bool &finished)
{
    // The error output is read only after the program has ended, so that it is whole. After a kill
    // the second wait lets the process really end before its QProcess is destroyed, and what it
    // wrote until then is still returned for the failure message.
    finished = vorna.waitForFinished(kWindowProgramMs);
    if (!finished) {
        vorna.kill();
        vorna.waitForFinished();
    }
    return QString::fromUtf8(vorna.readAllStandardError());
}

// The same viewer id is used when the look is written and when the file is opened again, because
// display settings are held per viewer.
const qint64 kWindowLookViewer = 61;
const QColor kWindowLookColor(200, 30, 40);

// The look and shade colour of each face of each zone in the viewer.
QStringList ZoneFaceLooks(const ISimulation &simulation, qint64 viewerId)
{
    // Each face gives one entry made of its display type and its colour name. A face of type 1 in
    // the colour (200, 30, 40) reads "1 #c81e28", as 200, 30 and 40 are c8, 1e and 28 in
    // hexadecimal.
    QStringList looks;
    for (const CItem *zone : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        for (const ISelectable *face : DocumentHost::Get()->GetSelectablesOfSubItem(
                 viewerId, simulation.GetSimulationId(), zone->GetItemId(), CZone::kFaceType))
            looks.append(QStringLiteral("%1 %2").arg(face->GetDisplayType()).arg(face->GetShadeColor().name()));
    }
    return looks;
}

// What a command's window showed while the event loop ran.
struct SWindowSeen
{
    bool looped = false;
    bool userAnswers = false;
    bool windowShown = false;
    QList<qint64> ids;
    QStringList names;
    QStringList groups;
    qint64 activeSimulation = -1;
    qint64 analysisSimulations = 0;
    // The module's actions are those the batch road made, its menus in the
    // window once each.
    bool actionsOnce = false;
};
} // namespace

// Runs each command through RunCommand with prompt services and a session maker that the test
// controls, then compares what was noted inside the loop with the command's result. The module
// registry, document host and session maker are set up once for all tests, while the folder, the
// prompts and the counters are new for each. The order of the slots matters, since the tests share
// the registry module.
class TestGlKelvoBatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The solver settings come first: a main window, once gone, takes the
    // registry module's docks with it, and this command has its own module.
    void solverSettingsAlone_data();
    void solverSettingsAlone();
    void solverSettingsEditedAlone_data();
    void solverSettingsEditedAlone();
    void solverSettingsRefused_data();
    void solverSettingsRefused();
    void savesKeepTheLook_data();
    void savesKeepTheLook();
    void openInWindow_data();
    void openInWindow();
    void runInWindow();
    void windowRefused_data();
    void windowRefused();
    void withoutWindowMaker_data();
    void withoutWindowMaker();
    void programRefusesBadRun_data();
    void programRefusesBadRun();

private:
    // Runs the command ("vorna", "Kelvo" and the arguments) with inLoop
    // called once the command has handed over and its loop runs; the
    // command's result.
    int RunCommand(CKelvoModule &module, const QStringList &arguments, const std::function<void()> &inLoop);
    // Notes what the window shows, then closes it.
    void SeeAndCloseWindow(SWindowSeen &seen);
    // The window was shown with the batch road's actions and the user's
    // answers, and its close ended the loop with 0.
    static void CheckWindowLoop(int result, const SWindowSeen &seen);
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // A saved set-up simulation whose record holds an OS group of the user.
    QString WriteSimulationFile(const QString &name) const;
    // A run directory written by the stand-in solver for a two-zone set-up.
    QString WriteRunDirectory(const QString &name) const;
    // A file laid by hand with a zone drawn in wireframe and red in a view;
    // look gets its look bytes.
    QString WriteLookedCase(const QString &name, QByteArray &look) const;
    // The real program started in the test's folder on the X display.
    void StartProgram(QProcess &vorna, const QStringList &arguments) const;

    // Lives for the whole run and holds the settings of both this process and the real program,
    // while m_dir is replaced before each test so that no file of one test is seen by the next.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    ModuleMaker m_previousMaker;
    InteractiveSessionMaker m_previousSessionMaker;
    // The batch side's answers stand for the logging service of the batch
    // road; the user's are those of the window's dialogs.
    std::unique_ptr<CScriptedPromptService> m_batchPrompts;
    std::unique_ptr<CScriptedPromptService> m_userPrompts;
    // The two counters tell how far a command got. No session means it refused before asking for a
    // window; a session without a hand-over means it refused after the window was built.
    int m_sessionsMade = 0;
    int m_handOvers = 0;
    // Noted before any window exists. Finding the same pointer later, with the window open, shows
    // that the window took over the module's actions and did not make a second set.
    QAction *m_batchSurfaceAction = nullptr;
};

void TestGlKelvoBatchWindow::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QVERIFY2(QFileInfo(kWindowVorna).isExecutable(), qPrintable(kWindowVorna));
    QVERIFY2(QFileInfo(kWindowFakeSolver).isExecutable(), qPrintable(kWindowFakeSolver));
    InitializeUiResources();
    // Both formats are redirected before the modules are made, because setPath has no effect on
    // QSettings objects that already exist. This keeps the tests away from the settings of whoever
    // runs them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // ZoneFaceLooks later asks this host for the selectables of a zone's faces, so it needs the
    // factory that makes them.
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    m_previousHost = DocumentHost::Install(&m_host);
    // The batch road: the modules made and initialised before any window.
    m_previousMaker = InstallModuleMaker(&KelvoModuleRegistration::MakeModule);
    CreateModules(GetModuleRegistry());
    InitializeModules(GetModuleRegistry());
    QVERIFY(WindowRegistryModule());
    m_batchSurfaceAction = WindowRegistryModule()->GetAction(CKelvoModule::Action_Surface);
    QVERIFY(m_batchSurfaceAction);
    // The lambda reads m_userPrompts when a command asks for a session, not now: the pointer is
    // still empty here and init() puts a new service in it for each test. It also captures this,
    // so the maker must be taken out again before the test object goes.
    m_previousSessionMaker = InteractiveSession::InstallMaker([this](bool withMainWindow) {
        ++m_sessionsMade;
        return std::make_unique<CWindowTestSession>(withMainWindow, m_userPrompts.get(), &m_handOvers);
    });
}

void TestGlKelvoBatchWindow::cleanupTestCase()
{
    // The maker goes first because it refers to this object. The module's parts are deleted while
    // the registry can still find the module, and the host is put back last.
    InteractiveSession::InstallMaker(m_previousSessionMaker);
    if (CKelvoModule *module = WindowRegistryModule())
        DeleteUnadoptedParts(*module);
    InstallModuleMaker(m_previousMaker);
    DocumentHost::Install(m_previousHost);
}

void TestGlKelvoBatchWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_batchPrompts = std::make_unique<CScriptedPromptService>();
    m_userPrompts = std::make_unique<CScriptedPromptService>();
    // The service returned by Install is not kept, because cleanup() uninstalls with null and does
    // not go back to an earlier one.
    Prompt::Install(m_batchPrompts.get());
    m_sessionsMade = 0;
    m_handOvers = 0;
}

void TestGlKelvoBatchWindow::cleanup()
{
    // Viewers are closed while the batch service can still answer. Only then is the service
    // uninstalled, and it is deleted after that, so Prompt never points at a deleted object.
    CloseEveryViewer();
    Prompt::Install(nullptr);
    m_userPrompts.reset();
    m_batchPrompts.reset();
    m_dir.reset();
}

int TestGlKelvoBatchWindow::RunCommand(CKelvoModule &module, const QStringList &arguments,
                                       const std::function<void()> &inLoop)
{
    // The opens let the event loop run once while the cursor waits: the
    // check waits for the command's own loop.
    QTimer check;
    // Both timers are local and fire only while some event loop runs inside RunBatchCommand. A
    // command that refuses at once returns before either acts, and inLoop is then never called.
    check.setInterval(10);
    connect(&check, &QTimer::timeout, [&check, &inLoop, this] {
        // init() sets the counter to zero, so this works for one RunCommand call per test. A
        // second call in the same test would find the old hand-over and run inLoop too early.
        if (m_handOvers == 0)
            return;
        // The timer is stopped before the call, since inLoop may close windows and ask questions,
        // and a nested event loop would otherwise let the timer call it again.
        check.stop();
        inLoop();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a loop that nobody closed, so a stuck window shows up as the result 99 against an
    // expected 0 instead of hanging the run.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kWindowStuck); });
    check.start();
    watchdog.start(kWindowWatchdogMs);
    // The list has the layout of the program's own arguments: opening a file gives "vorna",
    // "Kelvo", "0", the path, the name and perhaps a group, so the command code is at index 2.
    return module.RunBatchCommand(QStringList{QStringLiteral("vorna"), QStringLiteral("Kelvo")} + arguments);
}

void TestGlKelvoBatchWindow::SeeAndCloseWindow(SWindowSeen &seen)
{
    seen.looped = true;
    // Compares the pointers: the user's service must be the installed one by now, which holds only
    // after HandOverToUser().
    seen.userAnswers = Prompt::Service() == m_userPrompts.get();
    CMainWindow *window = WindowOfProgram();
    seen.windowShown = window && window->isVisible();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 id : simulations->GetSimulationIds()) {
        const ISimulation *simulation = simulations->GetSimulation(id);
        seen.ids.append(id);
        seen.names.append(simulation->GetName());
        seen.groups.append(simulation->GetOSGroup());
        // A simulation of another type gives null here and is simply not counted, though its id,
        // name and group are still noted.
        const auto *kelvo = dynamic_cast<const CKelvoSimulation *>(simulation);
        if (kelvo && kelvo->GetMode() == CKelvoSimulation::kAnalysisMode)
            ++seen.analysisSimulations;
    }
    // Without a window nothing is closed here, and the watchdog has to end the loop.
    if (window) {
        const CKelvoModule *module = WindowRegistryModule();
        const QList<QAction *> bar = window->menuBar()->actions();
        seen.actionsOnce = module->GetAction(CKelvoModule::Action_Surface) == m_batchSurfaceAction &&
                           !module->GetMenus().isEmpty();
        // The count must be exactly 1, so a menu missing from the bar and a menu added twice both
        // turn the flag off. The check above for an empty menu list is needed because this loop
        // would otherwise pass with nothing to look at.
        for (const QMenu *menu : module->GetMenus())
            seen.actionsOnce = seen.actionsOnce && bar.count(menu->menuAction()) == 1;
        // The active viewer must be asked for before the window closes.
        seen.activeSimulation = simulations->GetActiveSimulationId(window->GetActiveViewerId());
        // Closing asks about unsaved changes; the user agrees.
        m_userPrompts->QueueButton(PromptButton_Yes);
        window->close();
    }
}

// A failed check returns only from this function, not from the test that called it. Callers
// therefore ask QTest::currentTestFailed() afterwards and return themselves.
void TestGlKelvoBatchWindow::CheckWindowLoop(int result, const SWindowSeen &seen)
{
    QCOMPARE(result, 0);
    QVERIFY(seen.looped);
    QVERIFY(seen.userAnswers);
    QVERIFY(seen.windowShown);
    QVERIFY(seen.actionsOnce);
}

QString TestGlKelvoBatchWindow::WriteSimulationFile(const QString &name) const
{
    CKelvoModule *module = WindowRegistryModule();
    // The simulation goes through the same module calls as a user's would. It is closed again
    // after saving, so the command under test starts with none loaded. Any failure gives an empty
    // path, which the callers check first.
    const qint64 id = module->NewSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    if (!simulation)
        return QString();
    // A group the file can be given.
    simulation->SetOSGroup(QFileInfo(m_dir->path()).group());
    const QString path = Path(name);
    const bool saved = module->SaveSimulation(path, id);
    CloseEveryViewer();
    return saved ? path : QString();
}

QString TestGlKelvoBatchWindow::WriteRunDirectory(const QString &name) const
{
    const QString directory = QDir::cleanPath(Path(name));
    // The two blocks differ in size, 3x4x2 and 2x3x3, and each zone below is given the size of the
    // block with its own index. A zone tied to the wrong block would not fit its grid.
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 2, 21), MakeP3dBlock(2, 3, 3, 22)};
    const QString gridFile = Path(QStringLiteral("zones.x"));
    SP3dVariant variant;
    variant.marker = 4;
    if (!QDir().mkpath(directory) || !WriteBytes(gridFile, BuildPlot3D(variant, blocks)))
        return QString();
    auto *simulation = dynamic_cast<CKelvoSimulation *>(
        CSimulationManager::Instance()->GetSimulation(WindowRegistryModule()->NewSimulation()));
    if (!simulation)
        return QString();
    for (int z = 0; z < blocks.size(); ++z) {
        const SP3dBlock &block = blocks.at(z);
        CZone *zone = KelvoFixture::AddGridZone(*simulation, QStringLiteral("zone%1").arg(z),
                                                IVector3D(block.i, block.j, block.k), gridFile, z);
        if (!zone)
            return QString();
        // The grid is resolved before the run directory is prepared, and any issue other than -1
        // gives up here, so a later failure in the command cannot come from a bad grid.
        zone->ResolveGrid();
        if (zone->GetGridIssue() != -1)
            return QString();
    }
    // The result is kept so that the viewers are closed on failure too, before the method returns.
    const bool prepared = simulation->PrepareRunDirectoryAt(directory);
    CloseEveryViewer();
    if (!prepared)
        return QString();
    QProcess fake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Two iterations without a pause give the command a finished run to read in as little time as
    // possible.
    environment.insert(QStringLiteral("FAKEKELVO_ITERATIONS"), QStringLiteral("2"));
    environment.insert(QStringLiteral("FAKEKELVO_INTERVAL_MS"), QStringLiteral("0"));
    fake.setProcessEnvironment(environment);
    // The solver is given "input_file" without a path, so it must start in the run directory.
    fake.setWorkingDirectory(directory);
    fake.start(kWindowFakeSolver, {QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                                   QStringLiteral("1"), QStringLiteral("1")});
    const bool finished = fake.waitForFinished(30000);
    if (!finished) {
        fake.kill();
        fake.waitForFinished();
    }
    // The path is returned only if the solver ended in time, did not crash and returned 0. After a
    // kill, finished is still false and the result is empty.
    return finished && fake.exitStatus() == QProcess::NormalExit && fake.exitCode() == 0 ? directory : QString();
}

QString TestGlKelvoBatchWindow::WriteLookedCase(const QString &name, QByteArray &look) const
{
    CKelvoModule *module = WindowRegistryModule();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 id = module->NewSimulation();
    auto *simulation = dynamic_cast<CKelvoSimulation *>(simulations->GetSimulation(id));
    if (!simulation ||
        !KelvoFixture::AddGridZone(*simulation, QStringLiteral("Wing"), IVector3D(4, 3, 2),
                                   Path(QStringLiteral("wing.x")), 0))
        return QString();
    // The zone must be in a viewer first: its selectable and the display state written below both
    // belong to this viewer.
    simulations->AddSimulationToViewer(id, kWindowLookViewer, -1);
    ISelectable *zone = simulation->GetItemsOfKind(CKelvoItem::kZoneKind).first()->GetSelectable(kWindowLookViewer);
    if (!zone)
        return QString();
    zone->SetDisplayType(1, true);
    zone->SetShadeColor(kWindowLookColor, true);
    // The bytes are taken after the type and colour are set and before the viewer closes. They go
    // into the file and back to the caller, who later compares them with what a command saved.
    look = simulation->WriteDisplayState(kWindowLookViewer);
    const QString path = Path(name);
    // Assembling the file by hand gives known camera bytes and a known rotation point (1, 2, 3),
    // so the test can tell whether a save carried them over.
    const bool written = KelvoFileBytes::WriteAll(
        path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulation->Save(), look,
                                        KelvoFileBytes::DefaultCameraBytes(), DVector3D(1.0, 2.0, 3.0)));
    CloseEveryViewer();
    return written ? path : QString();
}

void TestGlKelvoBatchWindow::solverSettingsAlone_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<bool>("withGroup");

    // Two rows cover both ways of closing and both argument forms, with and without a group.
    QTest::newRow("closed by its button") << true << false;
    QTest::newRow("window closed, group given") << false << true;
}

void TestGlKelvoBatchWindow::solverSettingsAlone()
{
    QFETCH(bool, closeButton);
    QFETCH(bool, withGroup);
    const QString path = WriteSimulationFile(QStringLiteral("wing.vorna"));
    QVERIFY(!path.isEmpty());
    // The module's dock is shown as a window of its own here, so it comes from a separate module
    // and not from the one whose docks a main window takes over.
    CLoneKelvoModule lone;
    CKelvoModule &module = lone.module;
    auto *dock = qobject_cast<CSolverDataDock *>(module.GetSolverDock());
    QVERIFY(dock);

    bool looped = false;
    bool userAnswers = false;
    bool shownAlone = false;
    bool standAlone = false;
    bool pagesGone = false;
    bool noMainWindow = false;
    qint64 dockSimulation = -1;
    qint64 loaded = -1;
    QStringList arguments{QStringLiteral("1"), path};
    if (withGroup)
        arguments.append(QStringLiteral("cfd"));
    // The lambda only notes values and the checks follow after the command. A failed QVERIFY
    // inside would return from the lambda alone and leave the dock open until the watchdog fires.
    const int result = RunCommand(module, arguments, [&] {
        looped = true;
        userAnswers = Prompt::Service() == m_userPrompts.get();
        shownAlone = dock->isVisible() && dock->isWindow();
        standAlone = dock->GetFlagA();
        const Ui_CSolverDataDock &form = dock->Form();
        // indexOf gives -1 for a page that is not in the tool box. The count is checked as well,
        // since an empty box would also lack the two pages.
        pagesGone = form.m_pToolBox->indexOf(form.m_pOutput) == -1 && form.m_pToolBox->indexOf(form.m_pLog) == -1 &&
                    form.m_pToolBox->count() > 0;
        noMainWindow = !WindowOfProgram() && !AnyMainWindow();
        dockSimulation = dock->GetSimulationId();
        const QList<qint64> ids = CSimulationManager::Instance()->GetSimulationIds();
        // Anything but exactly one simulation gives -2, which fails the later check that the id is
        // not negative.
        loaded = ids.size() == 1 ? ids.first() : -2;
        if (closeButton)
            dock->Form().m_pCloseB->click();
        else
            dock->close();
    });

    QCOMPARE(result, 0);
    QVERIFY(looped);
    QVERIFY(userAnswers);
    QVERIFY(shownAlone);
    QVERIFY(standAlone);
    QVERIFY(pagesGone);
    QVERIFY(noMainWindow);
    QVERIFY(loaded >= 0);
    QCOMPARE(dockSimulation, loaded);
    QCOMPARE(m_sessionsMade, 1);
    // The only questions allowed in this test are the user's; the batch side must not have been
    // asked anything, not even while loading.
    QVERIFY(m_batchPrompts->Transcript().isEmpty());
    // The questions are the batch side's again.
    QCOMPARE(Prompt::Service(), m_batchPrompts.get());
}

using PromptAnswers = QList<int>;

// Closing the window of edited settings asks first: Save writes the file,
// Discard leaves it, Cancel keeps the window open. Unchanged, it closes
// unasked.
void TestGlKelvoBatchWindow::solverSettingsEditedAlone_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<PromptAnswers>("answers");
    QTest::addColumn<double>("savedMach");

    QTest::newRow("unchanged: no question") << false << true << PromptAnswers() << 0.4;
    QTest::newRow("edited, saved by the button") << true << true << PromptAnswers{PromptButton_Save} << 0.8;
    QTest::newRow("edited, discarded at the window's close")
        << true << false << PromptAnswers{PromptButton_Discard} << 0.4;
    // The first close is answered with Cancel and the dock must stay. The second is answered with
    // Save, so two questions are asked and the file then holds 0.8.
    QTest::newRow("edited, cancelled, then saved at the window's close")
        << true << false << PromptAnswers{PromptButton_Cancel, PromptButton_Save} << 0.8;
}

void TestGlKelvoBatchWindow::solverSettingsEditedAlone()
{
    QFETCH(bool, edited);
    QFETCH(bool, closeButton);
    QFETCH(PromptAnswers, answers);
    QFETCH(double, savedMach);
    const QString path = WriteSimulationFile(QStringLiteral("wing.vorna"));
    QVERIFY(!path.isEmpty());
    CLoneKelvoModule lone;
    auto *dock = qobject_cast<CSolverDataDock *>(lone.module.GetSolverDock());
    QVERIFY(dock);

    bool looped = false;
    // Starts true so that rows without a Cancel pass; only a Cancel that fails to keep the dock
    // open and on the same simulation turns it off.
    bool keptOpen = true;
    const int result = RunCommand(lone.module, {QStringLiteral("1"), path}, [&] {
        looped = true;
        auto *simulation = dynamic_cast<CKelvoSimulation *>(
            CSimulationManager::Instance()->GetSimulation(dock->GetSimulationId()));
        if (!simulation)
            return;
        if (edited) {
            simulation->BeginChange();
            simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 0.8, 0.4);
            simulation->EndChange(false);
        }
        // Each answer needs one attempt to close. The unchanged row has no answers but must still
        // close the dock once, hence the minimum of 1.
        for (int n = 0; n < std::max(1, answers.size()); ++n) {
            // The answer is queued before the close that asks for it. The unchanged row queues
            // none, as no question is expected there.
            if (n < answers.size())
                m_userPrompts->QueueButton(PromptButton_e(answers.at(n)));
            if (closeButton)
                dock->Form().m_pCloseB->click();
            else
                dock->close();
            // value() gives a default past the end of the list where at() would assert, which
            // matters for the unchanged row.
            if (answers.value(n) == PromptButton_Cancel)
                keptOpen = keptOpen && dock->isVisible() && dock->GetSimulationId() == simulation->GetSimulationId();
        }
    });

    QCOMPARE(result, 0);
    QVERIFY(looped);
    QVERIFY(keptOpen);
    // As many questions as answers: this catches a question in the unchanged row as well as a
    // missing or repeated one in the others.
    QCOMPARE(m_userPrompts->Transcript().size(), answers.size());
    for (const CScriptedPromptService::SAsked &asked : m_userPrompts->Transcript())
        QVERIFY2(asked.text.contains(QLatin1String("changed")), qPrintable(asked.text));
    // Reads the file again through another module, so the value compared is the one on disk and
    // not the one in the edited simulation. The discarded edit must read 0.4 here, the saved one
    // 0.8.
    const qint64 reread = WindowRegistryModule()->LoadSimulationFile(path, -1, 1, QString());
    const auto *saved = dynamic_cast<const CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(reread));
    QVERIFY(saved);
    QCOMPARE(saved->GetSolver().GetDouble(QStringLiteral("Flow.Mach"), 0.4), savedMach);
    CloseEveryViewer();
}

void TestGlKelvoBatchWindow::solverSettingsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no such file") << "missing.vorna" << QByteArray();
    // Empty bytes mean that no file is written at all, so the first row tests a missing file and
    // this one a file that exists but cannot be read as a simulation.
    QTest::newRow("not a simulation") << "text.vorna" << QByteArray("no simulation here\n");
}

void TestGlKelvoBatchWindow::solverSettingsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    if (!bytes.isEmpty())
        QVERIFY(KelvoFileBytes::WriteAll(Path(file), bytes));
    CLoneKelvoModule lone;
    bool looped = false;

    const int result = RunCommand(lone.module, {QStringLiteral("1"), Path(file)}, [&looped] { looped = true; });

    QCOMPARE(result, 1);
    QVERIFY(!looped);
    // The file is tried before a session is asked for, unlike the commands that open the main
    // window, where windowRefused() expects one session to have been made.
    QCOMPARE(m_sessionsMade, 0);
    QVERIFY(!lone.module.GetSolverDock()->isVisible());
    QCOMPARE(CriticalTitles(*m_batchPrompts), QStringList{QStringLiteral("Open Simulation")});
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
}

// The commands that save a file they opened for its data only write its
// look back as they read it: the zones are drawn as before at the next open.
void TestGlKelvoBatchWindow::savesKeepTheLook_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the file
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");

    QTest::newRow("solver settings edited and saved") << QStringList{QStringLiteral("1")} << "Flow.Mach" << 0.8;
    QTest::newRow("flow conditions")
        << QStringList{QStringLiteral("4"), QStringLiteral("3.5"), QStringLiteral("999999"),
                       QStringLiteral("999999"), QStringLiteral("999999")}
        << "Flow.Alpha" << 3.5;
}

void TestGlKelvoBatchWindow::savesKeepTheLook()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    QFETCH(double, value);
    QByteArray look;
    const QString path = WriteLookedCase(QStringLiteral("looked.vorna"), look);
    QVERIFY(!path.isEmpty());
    // Guards the comparison further down: an empty or tiny look could match without showing that
    // anything was kept.
    QVERIFY(look.size() > 40);
    CLoneKelvoModule lone;
    auto *dock = qobject_cast<CSolverDataDock *>(lone.module.GetSolverDock());
    QVERIFY(dock);
    // The path goes right after the command code, so the flow conditions row becomes "4", the
    // path, "3.5" and the remaining figures.
    arguments.insert(1, path);

    // This runs only if the command hands over. Otherwise the arguments alone have to make the
    // change, as 3.5 does for Flow.Alpha.
    const int result = RunCommand(lone.module, arguments, [&] {
        auto *simulation = dynamic_cast<CKelvoSimulation *>(
            CSimulationManager::Instance()->GetSimulation(dock->GetSimulationId()));
        if (!simulation)
            return;
        simulation->BeginChange();
        simulation->GetSolver().SetDouble(key, value, 0.4);
        simulation->EndChange(false);
        m_userPrompts->QueueButton(PromptButton_Save);
        dock->Form().m_pCloseB->click();
    });

    QCOMPARE(result, 0);
    SimulationFile::SFields fields;
    QCOMPARE(SimulationFile::Read(path, QStringLiteral("Kelvo"), SimulationFile::ReadExtent_Whole, fields),
             SimulationFile::Read_Ok);
    // The look must come back byte for byte, although the command opened the file without drawing
    // it. The camera bytes and the z of the rotation point (1, 2, 3) are checked in the same way.
    QCOMPARE(fields.displayBytes, look);
    QCOMPARE(fields.viewBytes, KelvoFileBytes::DefaultCameraBytes());
    QCOMPARE(fields.rotationPoint.z, 3.0);

    // Opened whole in a view: the settings saved, the zone drawn as before.
    const SimulationFile::SFormat format{QStringLiteral("Kelvo"), 1.0, 1.0};
    const qint64 id = SimulationFile::Open(path, -1, kWindowLookViewer, format,
                                           [] { return new CKelvoSimulation; });
    const auto *reopened = dynamic_cast<const CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(reopened);
    // The fallback 0.0 differs from both expected values, 0.8 and 3.5, so a setting missing from
    // the file fails here.
    QCOMPARE(reopened->GetSolver().GetDouble(key, 0.0), value);
    const QStringList looks = ZoneFaceLooks(*reopened, kWindowLookViewer);
    // One zone with six faces gives six entries. The count is checked first because the loop below
    // would pass on an empty list.
    QCOMPARE(looks.size(), 6);
    for (const QString &face : looks)
        QCOMPARE(face, QStringLiteral("1 ") + kWindowLookColor.name());
    CloseEveryViewer();
}

void TestGlKelvoBatchWindow::openInWindow_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("group given") << QStringList{"cfd"} << QStringList{"Wing A"} << QStringList{"cfd"};
    // The saved file holds the group of the test's folder, so an empty group in the window shows
    // that the command sets the group itself and does not keep the recorded one.
    QTest::newRow("no group: empty") << QStringList() << QStringList{"Wing A"} << QStringList{""};
}

void TestGlKelvoBatchWindow::openInWindow()
{
    QFETCH(QStringList, extra);
    QFETCH(QStringList, names);
    QFETCH(QStringList, groups);
    const QString path = WriteSimulationFile(QStringLiteral("wing.vorna"));
    QVERIFY(!path.isEmpty());
    SWindowSeen seen;

    // The registry's module is used here because SeeAndCloseWindow looks for that module's menus
    // in the main window and for the action noted in initTestCase().
    const int result = RunCommand(*WindowRegistryModule(),
                                  QStringList{QStringLiteral("0"), path, QStringLiteral("Wing A")} + extra,
                                  [&seen, this] { SeeAndCloseWindow(seen); });

    CheckWindowLoop(result, seen);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seen.names, names);
    QCOMPARE(seen.groups, groups);
    QVERIFY(CriticalTitles(*m_batchPrompts).isEmpty());
    QCOMPARE(m_sessionsMade, 1);
    QVERIFY(!WindowOfProgram());
}

void TestGlKelvoBatchWindow::runInWindow()
{
    const QString directory = WriteRunDirectory(QStringLiteral("runs/run3"));
    QVERIFY(!directory.isEmpty());
    SWindowSeen seen;

    const int result = RunCommand(*WindowRegistryModule(), {QStringLiteral("5"), directory, QStringLiteral("Run Three")},
                                  [&seen, this] { SeeAndCloseWindow(seen); });

    CheckWindowLoop(result, seen);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seen.names, QStringList{QStringLiteral("Run Three")});
    // The run must be loaded as one simulation in analysis mode, and the window's active viewer
    // must show it, so the user sees the run without choosing it first.
    QCOMPARE(seen.analysisSimulations, qint64(1));
    QCOMPARE(seen.ids.size(), 1);
    QCOMPARE(seen.activeSimulation, seen.ids.first());
    QVERIFY(m_batchPrompts->Transcript().isEmpty());
    QVERIFY(!WindowOfProgram());
}

void TestGlKelvoBatchWindow::windowRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");

    QTest::newRow("file that cannot be opened") << "0" << "missing" << "Open Simulation";
    // An empty title means that some critical box must have come up but its title is left open.
    QTest::newRow("no such directory") << "5" << "missing" << "";
    QTest::newRow("directory without a run") << "5" << "empty" << "";
}

void TestGlKelvoBatchWindow::windowRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    // This path is only created in the "empty" case. In the other rows nothing exists there, which
    // serves as a missing file for code 0 and as a missing directory for code 5.
    const QString target = Path(QStringLiteral("run"));
    if (kind == QLatin1String("empty"))
        QVERIFY(QDir().mkpath(target));
    bool looped = false;

    const int result = RunCommand(*WindowRegistryModule(), {code, target, QStringLiteral("name")},
                                  [&looped] { looped = true; });

    // A script is told at once, on the batch side, and no window waits.
    QCOMPARE(result, 1);
    QVERIFY(!looped);
    QCOMPARE(m_handOvers, 0);
    // The window was built and is gone again, with nothing left open.
    QCOMPARE(m_sessionsMade, 1);
    QVERIFY(!WindowOfProgram());
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    const QStringList titles = CriticalTitles(*m_batchPrompts);
    QVERIFY(!titles.isEmpty());
    if (!title.isEmpty())
        QCOMPARE(titles, QStringList{title});
}

void TestGlKelvoBatchWindow::withoutWindowMaker_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("open in a window") << "0";
    QTest::newRow("solver settings") << "1";
    QTest::newRow("run in a window") << "5";
}

void TestGlKelvoBatchWindow::withoutWindowMaker()
{
    QFETCH(QString, code);
    // The file is a valid one, so for the codes that open a file the refusal comes from the lack
    // of a window maker and not from the file.
    const QString path = WriteSimulationFile(QStringLiteral("wing.vorna"));
    QVERIFY(!path.isEmpty());
    const InteractiveSessionMaker installed = InteractiveSession::InstallMaker(InteractiveSessionMaker());
    CLoneKelvoModule lone;
    bool looped = false;

    const int result = RunCommand(lone.module, {code, path, QStringLiteral("name")},
                                  [&looped] { looped = true; });

    // The maker is put back before the checks, since a failed check leaves the function at once
    // and the tests after it would then have no window maker.
    InteractiveSession::InstallMaker(installed);
    QCOMPARE(result, 1);
    QVERIFY(!looped);
}

void TestGlKelvoBatchWindow::programRefusesBadRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The names are relative because the program is started in the test's folder. "norun" exists
    // there as an empty directory, while "gone.vorna" is never made.
    QTest::newRow("run directory that is none")
        << QStringList{"5", "norun", "name"} << "Failed to open the run directory";
    QTest::newRow("solver settings of no file") << QStringList{"1", "gone.vorna"} << "Open Simulation";
    QTest::newRow("window on no file") << QStringList{"0", "gone.vorna", "Wing"} << "gone.vorna";
}

void TestGlKelvoBatchWindow::programRefusesBadRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("norun")));
    QProcess vorna;
    StartProgram(vorna, arguments);
    QVERIFY(vorna.waitForStarted());
    bool finished = false;
    const QString err = WaitForProgram(vorna, finished);
    QVERIFY(finished);
    // The exit code means something only after a normal exit, so a crash is ruled out first. The
    // later checks print the program's error output when they fail.
    QCOMPARE(vorna.exitStatus(), QProcess::NormalExit);
    QVERIFY2(vorna.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
}

void TestGlKelvoBatchWindow::StartProgram(QProcess &vorna, const QStringList &arguments) const
{
    QProcessEnvironment env = GLChildEnvironment();
    // The child process does not share this process's QSettings paths, so the settings folder is
    // handed to it through the environment.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settingsDir.path());
    vorna.setProcessEnvironment(env);
    vorna.setWorkingDirectory(m_dir->path());
    // QProcess passes the program name itself, so the list starts at "Kelvo", whereas RunCommand
    // has to put "vorna" in front.
    vorna.start(kWindowVorna, QStringList{QStringLiteral("Kelvo")} + arguments);
}

// The include below this line brings in the meta-object code, which a Q_OBJECT class declared in a
// source file needs; it must follow the class.
VORNA_GL_TEST_MAIN(TestGlKelvoBatchWindow)
#include "tst_gl_kelvobatchwindow.moc"
