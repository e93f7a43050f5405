// The Kelvo module's run commands with real processes: "Start Run..." through
// the start dialog, the run actions following the state, the stop menu,
// instructions written to "kelvo.ins" in the run's directory and echoed by
// the stand-in solver, and a whole run that is stopped and continued.

#include "kelvotestsimulation.h"
#include "../../frame/doubles/mainwindowdoubles.h"

#include "core/prompt.h"
#include "core/services/process.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/dialogs/startrundialog.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "selectables/itemselectable.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{
// The viewer the simulation is added under. The window double reports the same id as active and
// cleanup removes that viewer, so these places have to agree.
const qint64 kRunControlViewer = 97;
const QString kRunControlFake = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
// An upper bound, not a delay: the waits below return as soon as their condition holds, so the
// full minute is spent just when something fails.
constexpr int kRunControlWaitMs = 60000;

// The window whose active viewer and simulation the test sets.
class CKelvoRunWindow : public CUpdateLogWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    // The viewer argument is ignored, so one id answers for whichever viewer is asked about. A
    // test sets the field to -1 to stand for no active simulation.
    qint64 GetActiveSimulationId(qint64) const override { return activeSimulation; }

    qint64 activeViewer = -1;
    qint64 activeSimulation = -1;
};

// An unreadable or absent file gives the same empty array as an empty one. Comparing with expected
// bytes is therefore fine, but a test for absence has to ask QFile::exists.
QByteArray RunControlBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Drives the module through its slots and actions and watches the effect from outside: the process
// state and output held by the simulation manager, the files in the run directory, and the
// transcripts of the scripted dialog runner and prompt service. Host, window, prompt and dialog
// registrations are set up once for the whole class, while module, simulation, temporary directory
// and runner are made anew by init for each test function.
class TestKelvoRunControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startRefusals_data();
    void startRefusals();
    void startFromTheAction();
    void startIntoAMissingDirectory();
    void actionsFollowTheState();
    void stateOfAnotherSimulationChangesNothing();
    void killFromTheMenu();
    void stopFromTheMenu();
    void dismissedOrEndedMenuDoesNothing_data();
    void dismissedOrEndedMenuDoesNothing();
    void instructionsFromTheDialog();
    void nothingToWrite_data();
    void nothingToWrite();
    void instructionFileUnwritable();
    void wholeRunStoppedAndContinued();

private:
    // Looked up by id at each call, so init must have set m_shown. The result can be null, which
    // cleanup checks for; WaitForState and the tests dereference it directly.
    CProcess *Process() const { return CSimulationManager::Instance()->GetProcess(m_shown); }
    QString Output() const
    {
        // Joined with newlines so that a test can search for two consecutive output lines as one
        // string, as instructionsFromTheDialog does.
        return CSimulationManager::Instance()->GetProcessOutput(m_shown).join(QLatin1Char('\n'));
    }
    QString InstructionPath() const { return QDir(m_runDirectory).filePath(QStringLiteral("kelvo.ins")); }
    QStringList Boxes() const;
    // Starts the stand-in through the simulation and waits until it runs.
    bool StartDirectly();
    bool WaitForState(QProcess::ProcessState state) const;
    // Queues a start dialog step that presses Start as the form stands.
    void QueueStart();

    CFrameDocumentHost m_host;
    CKelvoRunWindow m_window;
    // Outlives the single test, so init clears its transcript; otherwise Boxes would also list
    // messages from earlier tests.
    CScriptedPromptService m_prompt;
    std::unique_ptr<CKelvoModule> m_module;
    // The parent of the run directory. The grid file name and the record file are placed here,
    // outside the directory whose contents the tests examine.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    // Handed to the simulation manager in init and not deleted here: cleanup removes the viewer
    // and then just drops the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    qint64 m_shown = -1;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Holds a raw pointer to the runner above, so it has to go first. Its place after m_runner
    // gives that order on destruction, and cleanup resets the two the same way.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestKelvoRunControl::initTestCase()
{
    // Makes the enum known to the meta-type system, which an argument type needs when a signal is
    // delivered through a queued connection.
    qRegisterMetaType<QProcess::ProcessState>();
    InitializeUiResources();
    // Checked up front because a failure in initTestCase keeps Qt Test from running the test
    // functions, which would otherwise fail one after another for want of the solver.
    QVERIFY2(QFile::exists(kRunControlFake), qPrintable(kRunControlFake));
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
    Prompt::Install(&m_prompt);
    KelvoModuleRegistration::RegisterDialogs();
}

void TestKelvoRunControl::cleanupTestCase()
{
    // Registering an empty factory under the same name takes the place of the real one, so neither
    // dialog can be created by name after this class is done.
    DialogFactories::Register(QLatin1String(kKelvoStartRunDialogName), DialogFactory());
    DialogFactories::Register(QStringLiteral("CInstructionDialog"), DialogFactory());
    // Both services are members of this object, so the global pointers to them are cleared before
    // it is destroyed.
    Prompt::Install(nullptr);
    DocumentHost::Install(nullptr);
}

void TestKelvoRunControl::init()
{
    qputenv("FAKEKELVO_INTERVAL_MS", "20");
    qunsetenv("FAKEKELVO_ITERATIONS");
    qunsetenv("FAKEKELVO_RECORD");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Cleaned because tests compare this path as text with the process's working directory and
    // with the recorded "cwd" line.
    m_runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("run")));
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_module = std::make_unique<CKelvoModule>();
    m_module->Initialize();
    m_simulation = new CTestKelvoSimulation;
    m_shown = CSimulationManager::Instance()->AddSimulation(m_simulation, kRunControlViewer);
    for (int z = 0; z < 2; ++z) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
        QVERIFY(zone);
        zone->SetNamePart(z == 0 ? QStringLiteral("Wing") : QStringLiteral("Flap"), 0);
        zone->SetDimensions(IVector3D(3, 4, 2));
        // The grid file is named but not written by this test; the two zones refer to its blocks 0
        // and 1.
        zone->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("grid.x")));
        zone->SetGridFileIndex(z);
    }
    // Placing the case file in the run directory makes that directory the one a run uses when no
    // other is typed. The path alone counts as saved here, and an empty path is what startRefusals
    // uses for a simulation never saved.
    m_simulation->SetFilePath(QDir(m_runDirectory).filePath(QStringLiteral("case.kvs")));
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kRunControlFake, QString());
    m_window.activeViewer = kRunControlViewer;
    m_window.activeSimulation = m_shown;
    // The window double is shared by the tests, so its counter has to start from zero again for
    // the exact counts checked later.
    m_window.terminalRuns = 0;
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    // Cleared last, so that a message raised by the set-up itself is not counted against the test.
    m_prompt.ClearTranscript();
}

void TestKelvoRunControl::cleanup()
{
    // A failed check returns from a test function at once and can leave the solver running, so the
    // process is ended here, before its simulation and its directory are taken away.
    if (CProcess *process = Process()) {
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kRunControlWaitMs);
        }
    }
    m_runnerScope.reset();
    m_runner.reset();
    CSimulationManager::Instance()->RemoveViewer(kRunControlViewer);
    // Objects released with deleteLater would otherwise wait for the event loop; sending the
    // events here destroys them before the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_simulation = nullptr;
    m_window.activeSimulation = -1;
    if (m_module) {
        // The lists are fetched while the module still exists, because the widgets in them are
        // deleted after it. The guard around this covers an init that failed before the module was
        // made.
        const QVector<QMenu *> menus = m_module->GetMenus();
        const QVector<QToolBar *> toolBars = m_module->GetToolBars();
        const QVector<QDockWidget *> docks = m_module->GetDocks();
        m_module.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(menus);
        qDeleteAll(toolBars);
        qDeleteAll(docks);
    }
    // Removes the directory from disk, which is why it comes after the process has ended.
    m_dir.reset();
    qunsetenv("FAKEKELVO_INTERVAL_MS");
    qunsetenv("FAKEKELVO_RECORD");
}

// Gives each message as "title: text", the form in which the tests write their expectations.
QStringList TestKelvoRunControl::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

// Polls every 10 ms with qWait, which keeps processing events so that the process can report its
// changes. The state is read once more after the loop, so a change at the very end of the wait
// still counts. It returns a bool because the QTRY macros return from the enclosing function
// without a value.
bool TestKelvoRunControl::WaitForState(QProcess::ProcessState state) const
{
    QElapsedTimer timer;
    timer.start();
    while (Process()->GetState() != state && timer.elapsed() < kRunControlWaitMs)
        QTest::qWait(10);
    return Process()->GetState() == state;
}

// Goes past the start dialog and the module's slot, so the runner's transcript stays empty and a
// test can compare it with just the dialogs and menus it opens afterwards. If StartRun refuses,
// the wait is skipped.
bool TestKelvoRunControl::StartDirectly()
{
    return m_simulation->StartRun() && WaitForState(QProcess::Running);
}

// To be called before the start is triggered, since the dialog runs inside that call. If the
// button is missing or its click is refused, the result is not Accepted and the step answers
// Rejected, so the caller sees a run that did not start.
void TestKelvoRunControl::QueueStart()
{
    m_runner->QueueDialog([](QDialog &dialog) {
        if (QPushButton *start = dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB")))
            start->click();
        return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

void TestKelvoRunControl::startRefusals_data()
{
    // The state column is a keyword that the test function turns into a set-up; boxes holds the
    // exact messages expected, and an empty list stands for a silent refusal.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("no active simulation") << QStringLiteral("none") << QStringList();
    QTest::newRow("run directory") << QStringLiteral("analysis") << QStringList();
    QTest::newRow("never saved") << QStringLiteral("unsaved")
                                 << QStringList{QStringLiteral(
                                        "Simulation Not Saved: Please save the simulation before starting a run")};
    QTest::newRow("dialog cancelled") << QStringLiteral("cancelled") << QStringList();
}

void TestKelvoRunControl::startRefusals()
{
    QFETCH(QString, state);
    QFETCH(QStringList, boxes);
    if (state == QLatin1String("none"))
        m_window.activeSimulation = -1;
    else if (state == QLatin1String("analysis"))
        m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    else if (state == QLatin1String("unsaved"))
        m_simulation->SetFilePath(QString());
    else
        m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    // Whatever the row, the process is looked up through m_shown, so the checks below also work
    // when the window reports no active simulation.
    m_module->SlotStartRun();
    QCOMPARE(Boxes(), boxes);
    // One entry for the cancelled row and none for the others shows that those three are refused
    // before the dialog opens.
    QCOMPARE(m_runner->Transcript().size(), state == QLatin1String("cancelled") ? 1 : 0);
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QCOMPARE(m_window.terminalRuns, 0);
    // A refusal also has to come before the run directory is prepared, so no input file may have
    // been exported.
    QVERIFY(!QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("input_file"))));
}

void TestKelvoRunControl::startFromTheAction()
{
    QueueStart();
    m_module->GetAction(CKelvoModule::Action_StartRun)->trigger();
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Start Run")});
    QVERIFY(WaitForState(QProcess::Running));
    QCOMPARE(m_window.terminalRuns, 1);
    // The dialog was accepted as it stood, so the run lands in the folder of the case file.
    QCOMPARE(Process()->GetWorkingDirectory(), m_runDirectory);

    // Running: a second start asks nothing.
    m_module->SlotStartRun();
    // No further step is queued; the transcript still holding one entry shows that no second
    // dialog was opened.
    QCOMPARE(m_runner->Transcript().size(), 1);
}

// A typed working directory that is not made yet is refused; nothing runs in
// the simulation file's folder instead. Once made, the run lands there.
void TestKelvoRunControl::startIntoAMissingDirectory()
{
    const QString typed = QDir::cleanPath(m_dir->filePath(QStringLiteral("runA")));
    const QDir caseFolder(m_runDirectory);
    // A snapshot for comparing later. Hidden entries are included so that a dot file left behind
    // would be noticed too.
    const QStringList caseEntries = caseFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString shown;
    // Both lambdas capture locals by reference. That works because the queued step runs inside
    // trigger(), while those locals are still alive.
    const auto queueTypedStart = [&] {
        m_runner->QueueDialog([&](QDialog &dialog) {
            auto *directory = dialog.findChild<QLineEdit *>(QStringLiteral("m_pWorkingDirectoryE"));
            auto *start = dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"));
            if (!directory || !start)
                return int(QDialog::Rejected);
            directory->setText(typed);
            start->click();
            // Read after the click, to show that a refusal leaves the typed text in the field for
            // correcting.
            shown = directory->text();
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };

    queueTypedStart();
    m_module->GetAction(CKelvoModule::Action_StartRun)->trigger();
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Invalid Directory: Please set the working directory")});
    QCOMPARE(shown, typed);
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QCOMPARE(m_window.terminalRuns, 0);
    QVERIFY(!QFileInfo::exists(typed));
    QCOMPARE(caseFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), caseEntries);
    // The fallback text is one that nobody would store, so getting it back means the key was never
    // written: a refused directory is not remembered in the simulation.
    QVERIFY(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QStringLiteral("<absent>")) ==
            QStringLiteral("<absent>"));

    QVERIFY(QDir().mkdir(typed));
    // Drops the refusal recorded above, so the later check for no messages speaks of the second
    // attempt alone.
    m_prompt.ClearTranscript();
    queueTypedStart();
    m_module->GetAction(CKelvoModule::Action_StartRun)->trigger();
    QVERIFY(WaitForState(QProcess::Running));
    QVERIFY(Boxes().isEmpty());
    QCOMPARE(Process()->GetWorkingDirectory(), typed);
    QVERIFY(QFileInfo(QDir(typed).filePath(QStringLiteral("input_file"))).isFile());
    QCOMPARE(caseFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), caseEntries);
}

void TestKelvoRunControl::actionsFollowTheState()
{
    QAction *start = m_module->GetAction(CKelvoModule::Action_StartRun);
    QAction *stop = m_module->GetAction(CKelvoModule::Action_StopRun);
    QAction *instruct = m_module->GetAction(CKelvoModule::Action_RunInstructions);
    // QIcon has no comparison of its own, so icons are compared as images rendered at one fixed
    // size.
    const QImage startIcon = QIcon(QStringLiteral(":/Icons/start.ico")).pixmap(16).toImage();
    const QImage runningIcon = QIcon(QStringLiteral(":/Icons/running.png")).pixmap(16).toImage();
    // Guards the comparisons below. If neither resource could be loaded, both images would be null
    // and equal, and the checks would pass without proving anything.
    QVERIFY(startIcon != runningIcon);

    QVERIFY(StartDirectly());
    QCOMPARE(start->icon().pixmap(16).toImage(), runningIcon);
    QVERIFY(stop->isEnabled());
    QVERIFY(instruct->isEnabled());

    m_simulation->KillRun();
    QVERIFY(WaitForState(QProcess::NotRunning));
    // The first check polls because the actions may be updated after the process state has
    // changed. The two after it read at once, so all three changes are expected to come together.
    QTRY_VERIFY_WITH_TIMEOUT(!stop->isEnabled(), kRunControlWaitMs);
    QVERIFY(!instruct->isEnabled());
    QCOMPARE(start->icon().pixmap(16).toImage(), startIcon);
}

void TestKelvoRunControl::stateOfAnotherSimulationChangesNothing()
{
    // No process is started here: the manager's signal is emitted by hand, and the stop action,
    // disabled first, shows whether the module reacted.
    QAction *stop = m_module->GetAction(CKelvoModule::Action_StopRun);
    stop->setEnabled(false);
    emit CSimulationManager::Instance()->SignalSimulationProcessStateChanged(m_shown + 1, QProcess::Running);
    QVERIFY(!stop->isEnabled());
    // Of this simulation, but under another module's id.
    m_simulation->SetModuleId(CKelvoSimulation::kKelvoModuleId + 7);
    emit CSimulationManager::Instance()->SignalSimulationProcessStateChanged(m_shown, QProcess::Running);
    QVERIFY(!stop->isEnabled());
    m_simulation->SetModuleId(CKelvoSimulation::kKelvoModuleId);
    emit CSimulationManager::Instance()->SignalSimulationProcessStateChanged(m_shown, QProcess::Running);
    // The counterpart to the two refusals: the same signal with matching ids does enable the
    // action, so the earlier checks did not pass merely because nothing was connected.
    QVERIFY(stop->isEnabled());
}

void TestKelvoRunControl::killFromTheMenu()
{
    QVERIFY(StartDirectly());
    m_runner->QueueMenuEntry(QStringLiteral("Kill Run (without saving data)"));
    m_module->SlotStopRun();
    // The transcript lists the menu's entries in order, kill first and stop second. The menu test
    // below relies on that order when it picks entry 1.
    QCOMPARE(m_runner->Transcript(),
             QStringList{QStringLiteral("menu: Kill Run (without saving data)|Stop Run (save restart)")});
    QVERIFY(WaitForState(QProcess::NotRunning));
    // A killed run is told nothing and saves nothing, unlike the stop tested next.
    QVERIFY(!QFile::exists(InstructionPath()));
    QVERIFY(!QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("restart/fake.load"))));
}

void TestKelvoRunControl::stopFromTheMenu()
{
    QVERIFY(StartDirectly());
    // Pending instructions the solver has not taken yet are replaced.
    m_module->SlotInstructRun({QStringLiteral("cfl 3"), QStringLiteral("p3d")});
    m_runner->QueueMenuEntry(QStringLiteral("Stop Run (save restart)"));
    m_module->GetAction(CKelvoModule::Action_StopRun)->trigger();
    // Exactly "stop" and nothing of "cfl 3" or "p3d": the file is rewritten, not appended to.
    QCOMPARE(RunControlBytes(InstructionPath()), QByteArray("stop\n"));
    QVERIFY(WaitForState(QProcess::NotRunning));
    QVERIFY(QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("restart/fake.load"))));
    // Polled because the last output lines may arrive after the process is already seen as ended.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("instruction: stop")), kRunControlWaitMs);
}

void TestKelvoRunControl::dismissedOrEndedMenuDoesNothing_data()
{
    QTest::addColumn<bool>("endsWhileOpen");

    QTest::newRow("dismissed") << false;
    QTest::newRow("run ended while open") << true;
}

void TestKelvoRunControl::dismissedOrEndedMenuDoesNothing()
{
    QFETCH(bool, endsWhileOpen);
    QVERIFY(StartDirectly());
    CProcess *process = Process();
    // Returning null from the step stands for a menu closed without a choice. In the other row the
    // process is killed while the menu is open, with events processed until it has ended, and only
    // then is an entry chosen.
    m_runner->QueueMenu([&](QMenu &menu) -> QAction * {
        if (!endsWhileOpen)
            return nullptr;
        process->Kill();
        QElapsedTimer timer;
        timer.start();
        while (process->GetState() != QProcess::NotRunning && timer.elapsed() < kRunControlWaitMs)
            QTest::qWait(10);
        // Entry 1 is the stop command. Choosing it after the run has ended must not leave a "stop"
        // in the directory.
        return menu.actions().value(1);
    });
    m_module->SlotStopRun();
    QVERIFY(!QFile::exists(InstructionPath()));
    QCOMPARE(process->GetState() == QProcess::NotRunning, endsWhileOpen);
}

void TestKelvoRunControl::instructionsFromTheDialog()
{
    QVERIFY(StartDirectly());
    m_runner->QueueDialog([](QDialog &dialog) {
        dialog.findChild<QCheckBox *>(QStringLiteral("m_pCFLCB"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("m_pCFLE"))->setText(QStringLiteral("2.50"));
        dialog.findChild<QCheckBox *>(QStringLiteral("m_pP3DCB"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
        return dialog.result();
    });
    m_module->GetAction(CKelvoModule::Action_RunInstructions)->trigger();
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Simulation Instructions")});
    // The CFL text goes to the file as typed: "2.50" is not shortened to "2.5".
    QCOMPARE(RunControlBytes(InstructionPath()), QByteArray("cfl 2.50\np3d\n"));
    // Both lines are searched as one string, so they must be echoed next to each other and in the
    // order written.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("instruction: cfl 2.50\ninstruction: p3d")),
                             kRunControlWaitMs);

    // A second set replaces the first.
    m_module->SlotInstructRun({QStringLiteral("iters 5")});
    QCOMPARE(RunControlBytes(InstructionPath()), QByteArray("iters 5\n"));
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("instruction: iters 5")), kRunControlWaitMs);
}

void TestKelvoRunControl::nothingToWrite_data()
{
    QTest::addColumn<QString>("state");

    QTest::newRow("dialog cancelled") << QStringLiteral("cancelled");
    QTest::newRow("nothing ticked") << QStringLiteral("empty");
    QTest::newRow("run directory simulation") << QStringLiteral("analysis");
    QTest::newRow("not running") << QStringLiteral("stopped");
}

void TestKelvoRunControl::nothingToWrite()
{
    QFETCH(QString, state);
    if (state != QLatin1String("stopped"))
        QVERIFY(StartDirectly());
    if (state == QLatin1String("cancelled"))
        m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    else if (state == QLatin1String("empty"))
        m_runner->QueueDialog([](QDialog &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
            return dialog.result();
        });
    else if (state == QLatin1String("analysis"))
        m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    // Called without instructions, the slot asks through the dialog. The stopped and analysis rows
    // queue no dialog step, as they are to be refused earlier.
    m_module->SlotInstructRun();
    // These two states must also refuse instructions handed over ready-made, a path on which no
    // dialog could have stopped them.
    if (state == QLatin1String("stopped") || state == QLatin1String("analysis"))
        m_module->SlotInstructRun({QStringLiteral("p3d")});
    QVERIFY(!QFile::exists(InstructionPath()));
    QVERIFY(m_prompt.Transcript().isEmpty());
}

void TestKelvoRunControl::instructionFileUnwritable()
{
    QVERIFY(StartDirectly());
    // The directory the run was started in, not the one set now.
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), m_dir->path(), QString());
    m_module->SlotInstructRun({QStringLiteral("cfl 1")});
    QCOMPARE(RunControlBytes(InstructionPath()), QByteArray("cfl 1\n"));
    QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath(QStringLiteral("kelvo.ins"))));

    // Its place taken by a directory: the write fails and says where.
    QVERIFY(QFile::remove(InstructionPath()));
    // A directory of the same name makes the open fail whatever the user's rights, whereas a
    // read-only flag would not hold back a privileged user.
    QVERIFY(QDir(m_runDirectory).mkdir(QStringLiteral("kelvo.ins")));
    m_module->SlotInstructRun({QStringLiteral("cfl 2")});
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Error: Failed to open instruction file for writing (%1)")
                                      .arg(InstructionPath())});
    QVERIFY(QFileInfo(InstructionPath()).isDir());
    // Failing to write an instruction must not disturb the run itself.
    QVERIFY(m_simulation->IsRunning());
}

void TestKelvoRunControl::wholeRunStoppedAndContinued()
{
    const QString record = m_dir->filePath(QStringLiteral("record.txt"));
    qputenv("FAKEKELVO_RECORD", QFile::encodeName(record));
    QueueStart();
    m_module->SlotStartRun();
    QVERIFY(WaitForState(QProcess::Running));
    // Waits for real progress, so that the order of output checked at the end has an iteration
    // line before the instructions.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("iteration 1 residual")), kRunControlWaitMs);

    m_module->SlotInstructRun({QStringLiteral("cfl 2.5")});
    // The echo is awaited before stopping, because the stop replaces the file and could otherwise
    // wipe out "cfl 2.5" before the solver has read it.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("instruction: cfl 2.5")), kRunControlWaitMs);
    m_runner->QueueMenuEntry(QStringLiteral("Stop Run (save restart)"));
    m_module->SlotStopRun();
    QVERIFY(WaitForState(QProcess::NotRunning));
    QVERIFY(QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("restart/fake.load"))));
    // The stop left in "kelvo.ins" does not end the continued run.
    QCOMPARE(RunControlBytes(InstructionPath()), QByteArray("stop\n"));

    // Without this the wait for "cwd " below could be satisfied by the record of the first start.
    QVERIFY(QFile::remove(record));
    QueueStart();
    // This start is also met by a menu, which the first one was not; its step is queued after that
    // of the start dialog.
    m_runner->QueueMenuEntry(CStartRunDialog::ContinueText());
    m_module->SlotStartRun();
    QVERIFY(WaitForState(QProcess::Running));
    // "cwd" is the last line of the expected record, so once it is there the arguments before it
    // have been written.
    QTRY_VERIFY_WITH_TIMEOUT(RunControlBytes(record).contains("cwd "), kRunControlWaitMs);
    QCOMPARE(QString::fromLocal8Bit(RunControlBytes(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-sim"),
                          QStringLiteral("load"), QStringLiteral("./restart/"), QStringLiteral("-parallel"),
                          QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("cwd ") + m_runDirectory}));
    // The output of both runs is kept together, and the continued run numbers its iterations from
    // 1 again, hence two matches.
    QTRY_VERIFY_WITH_TIMEOUT(Output().count(QStringLiteral("iteration 1 residual")) == 2, kRunControlWaitMs);
    QCOMPARE(Process()->GetState(), QProcess::Running);
    QCOMPARE(m_window.terminalRuns, 2);

    // The terminal shows the lines in the order the stand-in printed them.
    const QString output = Output();
    // indexOf finds the first run's iteration and lastIndexOf the second's, so the checks pin down
    // this order: iteration, "cfl 2.5", stop, iteration of the continued run.
    const int instructed = output.indexOf(QStringLiteral("instruction: cfl 2.5"));
    const int stopped = output.indexOf(QStringLiteral("instruction: stop"));
    QVERIFY(output.indexOf(QStringLiteral("iteration 1 residual")) < instructed);
    QVERIFY(instructed < stopped);
    QVERIFY(stopped < output.lastIndexOf(QStringLiteral("iteration 1 residual")));
    QCOMPARE(m_runner->Transcript().filter(QStringLiteral("menu: Continue")).size(), 1);
}

// The test class is declared in a source file, so its meta-object code has to be included at the
// end of that same file.
QTEST_MAIN(TestKelvoRunControl)
#include "tst_kelvoruncontrol.moc"
