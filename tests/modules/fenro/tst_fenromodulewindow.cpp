// A Fenro run from the program's main window with the stand-in solver: the
// "Start Run" dialog, the solver's lines in the terminal dock, "Stop Run
// (save data)" through "fenro.ins", the next start continuing from the
// saved data, a kill, and the run folder analysed into a result simulation
// with its blocks, walls, steps and convergence log.

#include "fenroresultfixture.h"
#include "fenrowindowpane.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/services/process.h"
#include "frame/framedocumenthost.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrorundialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "selectables/itemselectable.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"
#include "ui/docks/terminaldockwidget.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{
using namespace UnsFixture;

const QString kFenroWindowSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_fenro");
// Upper limit of each wait in this file. The QTRY macros go on as soon as their condition holds,
// so a generous limit costs time only when a check is failing.
constexpr int kFenroWindowWaitMs = 60000;

// A file that is missing or cannot be opened reads as empty, the same as an empty file. The checks
// therefore first compare with known, non-empty content, as with "stop\n" and "iterations ".
QByteArray FenroWindowRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFenroModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void runStopContinueKillAnalyse();

private:
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // Made anew by init() for each test. The run folder lies inside it, so it must outlast the
    // solver process working there.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CFenroModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Holds a bare pointer to m_runner, which makes the order here matter: members die in reverse,
    // so the scope goes before the runner it points to.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestFenroModuleWindow::initTestCase()
{
    InitializeUiResources();
    qRegisterMetaType<QProcess::ProcessState>();
    QVERIFY(m_settingsDir.isValid());
    // Both formats are redirected because a QSettings object may use either. This has to come
    // before the window is built, since the path does not change for QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // The factory is set before the host is installed, so whoever reaches the host through
    // DocumentHost finds it able to create selectables.
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
}

void TestFenroModuleWindow::cleanupTestCase()
{
    // m_prompt is a member of this test object, so the pointer to it is withdrawn before the
    // object is destroyed.
    Prompt::Install(nullptr);
}

void TestFenroModuleWindow::init()
{
    // Set in the test's own environment, which a locally started process inherits at launch. It
    // must therefore be in place before the run starts.
    qputenv("FAKESOLVER_INTERVAL_MS", "20");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SMainWindowServices services;
    // The window gets its panes from this factory, so each pane it asks for is the test's
    // CFenroWindowPane. The two empty shader hooks below leave the window no shader work to do
    // through them.
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CFenroWindowPane(viewerId, paneId, number, active);
    };
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    m_window = std::make_unique<CMainWindow>(nullptr, services);
    m_module = std::make_unique<CFenroModule>();
    m_module->Initialize();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
}

// Takes things down in dependency order: the dialog scope, running solvers, the data of each
// simulation, the viewers, then module and window, and the folder last.
void TestFenroModuleWindow::cleanup()
{
    qunsetenv("FAKESOLVER_RESULT_CGNS");
    m_runnerScope.reset();
    m_runner.reset();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Runs over all simulations known to the manager, because the test leaves two behind: the one
    // it ran and the one made by analysing the folder.
    for (const qint64 simulationId : simulations->GetSimulationIds()) {
        CProcess *process = simulations->GetProcess(simulationId);
        if (process && process->GetState() != QProcess::NotRunning) {
            // A check that fails midway leaves the solver running. It is ended and waited for
            // here, so that nothing still writes into the folder when m_dir removes it.
            process->Kill();
            QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kFenroWindowWaitMs);
        }
        CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
        CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    }
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    // The lists are fetched while the module can still be asked. The menus and tool bars
    // themselves are deleted only after module and window are gone, so neither is left holding a
    // deleted one while it still works.
    const QVector<QMenu *> menus = m_module->GetMenus();
    const QVector<QToolBar *> toolBars = m_module->GetToolBars();
    m_module.reset();
    m_window.reset();
    // Objects given to deleteLater() wait for an event loop to come round. Sending these events
    // now finishes their deletion before the menus and tool bars are deleted by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
    m_dir.reset();
    m_prompt.ClearTranscript();
}

void TestFenroModuleWindow::runStopContinueKillAnalyse()
{
    // A new simulation of a CGNS grid whose "outer" boundary the user made
    // a wall; every step of the run leaves a copy of the grid with its
    // temperature.
    const QString grid = m_dir->filePath(QStringLiteral("capsule.cgns"));
    SZone zone = BoxZone("Capsule");
    // One boundary for each way of getting a type: "outer" is set by the user, "inner_WALL" says
    // it in its name, and "seam" has neither. The numbers are indices into the eight corners of
    // the box, four to a face.
    zone.boundaries = {{"outer", {{0, 1, 2, 3}}}, {"inner_WALL", {{4, 5, 6, 7}}}, {"seam", {{0, 3, 7, 4}}}};
    QVERIFY(FenroResultFixture::WriteResult(grid, 1, {zone}));
    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 id = m_module->NewSimulation();
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    auto *simulation = dynamic_cast<CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    QVERIFY(simulation->ImportCgnsFile(grid));
    auto *block = dynamic_cast<CFenroUnsBlock *>(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).value(0));
    QVERIFY(block);
    for (qint64 bc : block->GetBCIds()) {
        // Type 0 is the wall type the analysis at the end expects to find again for "outer". The
        // other two boundaries keep what the import gave them.
        if (block->GetBCName(bc) == QLatin1String("outer"))
            block->SetBCType(bc, 0);
    }
    // Taken from the block instead of being written out, because the solver names its save file
    // after it.
    const QString blockName = block->GetNamePart(0);
    qputenv("FAKESOLVER_RESULT_CGNS", QFile::encodeName(grid));
    const QString run = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(run));
    CProcess *process = CSimulationManager::Instance()->GetProcess(id);
    auto *terminal = m_window->findChild<CTerminalDockWidget *>();
    QVERIFY(terminal);

    // Fills in and starts the dialog for both runs. QLineEdit::setText() does not emit
    // editingFinished(), so the signal is sent by hand; otherwise the dialog would not be told
    // that the text is complete.
    const auto startStep = [run](QDialog &dialog) {
        auto *directory = dialog.findChild<QLineEdit *>(QStringLiteral("m_pWorkingDirectoryE"));
        auto *solver = dialog.findChild<QLineEdit *>(QStringLiteral("m_pSolverPathE"));
        directory->setText(run);
        emit directory->editingFinished();
        solver->setText(kFenroWindowSolver);
        emit solver->editingFinished();
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    };
    // Answers are queued before the action is triggered, because the dialog runs inside trigger()
    // and takes its answer there.
    m_runner->QueueDialog(startStep);
    m_module->StartRunAction()->trigger();
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Start Run")});
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::Running, kFenroWindowWaitMs);
    QVERIFY(m_module->StopRunAction()->isEnabled());
    // The solver's lines reach the terminal dock.
    QTRY_VERIFY_WITH_TIMEOUT(terminal->GetText().contains(QStringLiteral("iteration 2")), kFenroWindowWaitMs);
    QCOMPARE(terminal->GetSimulationId(), id);
    // Waits for the layout of step 2, so at least two steps exist before the run is stopped. The
    // grid has a single block, hence exactly one file.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(run + QStringLiteral("/plot")).entryList({"*-t2.fvlayout"}).size() == 1,
                             kFenroWindowWaitMs);

    // Stop with the data saved: "stop" in "fenro.ins", a clean end.
    m_runner->QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    m_module->StopRunAction()->trigger();
    // The transcript lists the entries offered, joined by "|", so this checks that both ways of
    // ending a run were on the menu and not just the chosen one.
    QCOMPARE(m_runner->Transcript().last(),
             QStringLiteral("menu: Kill Run (without saving data)|Stop Run (save data)"));
    // Read without waiting: the file must already be written when the triggered action returns.
    // Only the end of the process, below, takes time.
    QCOMPARE(FenroWindowRead(run + QStringLiteral("/fenro.ins")), QByteArray("stop\n"));
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kFenroWindowWaitMs);
    QCOMPARE(QDir(run + QStringLiteral("/save")).entryList(QDir::Files), QStringList{blockName + ".sav"});
    QVERIFY(!m_module->StopRunAction()->isEnabled());
    // The stand-in leaves the stop behind; the next run must not find it.
    QVERIFY(QFile::remove(run + QStringLiteral("/fenro.ins")));
    const QString savePath = run + QStringLiteral("/save/") + blockName + QStringLiteral(".sav");
    // Kept to be compared after the kill: equal bytes then show that the second run did not write
    // its save file again.
    const QByteArray saved = FenroWindowRead(savePath);
    QVERIFY(saved.startsWith("iterations "));

    // The next start finds the saved data and continues; a kill ends it.
    m_runner->QueueDialog(startStep);
    // The second start asks two things, the dialog and then whether to continue, so two answers
    // are queued in advance.
    m_runner->QueueMenuEntry(CFenroRunDialog::ContinueText());
    m_module->StartRunAction()->trigger();
    QVERIFY(m_runner->Transcript().contains(QStringLiteral("menu: Continue Simulation|Restart Simulation")));
    QVERIFY(simulation->IsContinueRun());
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::Running, kFenroWindowWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(terminal->GetText().contains(QStringLiteral("continuing")), kFenroWindowWaitMs);
    // Continuing keeps the first run's lines.
    QVERIFY(terminal->GetText().contains(QStringLiteral("starting")));
    m_runner->QueueMenuEntry(CUnstructuredSolverModule::KillRunText());
    m_module->StopRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kFenroWindowWaitMs);
    // Killed: nothing asked it to stop, and it saved nothing.
    QVERIFY(!QFileInfo::exists(run + QStringLiteral("/fenro.ins")));
    QCOMPARE(FenroWindowRead(savePath), saved);
    // Each start only told of the boundaries left untyped and of the record's
    // own table, a ray without a point.
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        QVERIFY2(asked.text.contains(QLatin1String("leaves out these boundary conditions"))
                     || asked.text.endsWith(QLatin1String("tables of type ray without a point, so the solver has "
                                                          "no ray to write them along:\ntable")),
                 qPrintable(asked.text));

    // The run folder analysed into a new result simulation.
    m_prompt.QueueFiles({run});
    // Answers the question asked while the folder is analysed. It is queued beforehand for the
    // same reason as the dialogs.
    m_prompt.QueueButton(PromptButton_No);
    const qint64 analysedId = m_module->OpenSolutionDirectory(QString(), -1);
    auto *analysed =
        dynamic_cast<CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(analysedId));
    QVERIFY(analysed);
    QCOMPARE(analysed->GetName(), QStringLiteral("run-Fenro"));
    // A lower bound, as the number of steps depends on how far each run got before it was ended.
    QVERIFY(analysed->GetTimeStepCount() >= 2);
    const QList<CItem *> blocks = analysed->GetItemsOfKind(CFenroSimulation::kBlockKind);
    QCOMPARE(blocks.size(), 1);
    const auto *result = dynamic_cast<const CFenroUnsBlock *>(blocks.first());
    QVERIFY(result);
    QMap<QString, qint64> types;
    for (qint64 bc : result->GetBCIds())
        types.insert(result->GetBCName(bc), result->GetInt64(QStringLiteral("BC.%1.BCType").arg(bc), 0));
    // "outer" a wall by the run's echo, "inner_WALL" by its name.
    QCOMPARE(types.value(QStringLiteral("outer")), qint64(0));
    QCOMPARE(types.value(QStringLiteral("inner_WALL")), qint64(0));
    // The counterpart to the two walls: a boundary that neither the echo nor its name makes a wall
    // stays at 4.
    QCOMPARE(types.value(QStringLiteral("seam")), qint64(4));
    const QList<CItem *> logs = analysed->GetItemsOfKind(CFenroSimulation::kLogKind);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.first()->GetNamePart(0), QStringLiteral("convergence"));
}

QTEST_MAIN(TestFenroModuleWindow)
#include "tst_fenromodulewindow.moc"
