// Run control of the Dorva module with the stand-in solver: the start and
// stop actions on the active simulation, the stop menu (stop through the
// instruction file, kill, dismissed, a run that ended meanwhile), the icons
// that follow the process-state signals, remote instructions over a
// recording connection, the input-file export and the Star-CD import, the
// batch road, and a whole run from a CGNS grid to its analysed results.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "recordingconnection.h"
#include "runcontrolfixture.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/services/process.h"
#include "modules/dorva/dorvamodule.h"
#include "modules/dorva/dorvarundialog.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace
{
using namespace UnsFixture;
using RecordingRemote::CRecordingConnection;
using RecordingRemote::SConnectionScript;

// The simulation built in init is shown under this id. Cases that show a further simulation take
// the next ids up (98, 99 and 100), so a new case must not reuse one of those by accident.
const qint64 kControlViewer = 97;
const QString kDorvaRunControlFakeSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_dorva");
// An upper limit, not a delay: the waits below end as soon as the state they look for is reached.
constexpr int kWaitMs = 60000;

// A file that is missing or can't be opened reads as empty, so comparing the result with an empty
// array doesn't tell a missing file from an empty one. Cases that care also ask QFileInfo::exists.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both sides of a comparison go through the same size and pixel format, because QImage compares
// formats as well as pixels.
QImage IconImage(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool ShowsIcon(const QAction *action, const QString &resource)
{
    const QImage shown = IconImage(action->icon());
    // Two null images compare equal, so without the null check an action without an icon would
    // match a resource that failed to load.
    return !shown.isNull() && shown == IconImage(QIcon(resource));
}

// The Dorva module with its Star-CD import noted, not run.
class CRunControlModule : public CDorvaModule
{
public:
    bool ImportStarCD(ISimulation *simulation) override
    {
        // The depth is taken during the call, which shows whether the module had already opened a
        // change around the import. It can't be read afterwards, when the change is closed again.
        importDepths.append(simulation->GetChangeDepth());
        return true;
    }
    // One entry per import call, so an empty list also proves that no import was asked for.
    QList<qint64> importDepths;
};

} // namespace

class TestDorvaRunControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startAndStopFromTheActions();
    void startWhileRunningDoesNothing();
    void startIntoAMissingDirectory();
    void stopMenu_data();
    void stopMenu();
    void runEndedWhileTheMenuWasOpen();
    void instructionFileIsReplacedWhole();
    void instructionFileUnwritable();
    void signalOfAnotherSimulation();
    void remoteInstructions_data();
    void remoteInstructions();
    void withoutActiveSimulation_data();
    void withoutActiveSimulation();
    void batchRoadsEndCancelled();
    void exportInputFile_data();
    void exportInputFile();
    void importStarCDInOneChange();
    void wholeRunContinuesAndAnalyses();

private:
    QString RunPath(const QString &name) const { return m_runDirectory + QLatin1Char('/') + name; }
    // Looks the process up by the id of the simulation made in init, so it needs m_shown. A case
    // that shows its own simulation must fetch that one's process itself.
    CProcess *Process() const { return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId()); }
    bool StartDirectly();
    // A process that seems to run on the server, without a runner.
    void PretendRemoteRun(qint64 serverId);
    QStringList Boxes() const;

    // Must stay declared before the two references below, which bind to its members while this
    // object is being constructed.
    CRunEnvironment m_environment;
    CRunWindow &m_window = m_environment.window;
    CScriptedPromptService &m_prompt = m_environment.prompt;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    // Never deleted by this class. cleanup clears it right after m_shown is reset, and it must not
    // be used past that point.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<CRunControlModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Was given the raw pointer of m_runner, so it has to end before the runner does. The
    // declaration order and the resets in cleanup both keep to that.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Connections get a pointer to this script, so what they record can still be read after a
    // connection object is gone.
    SConnectionScript m_script;
    RemoteConnections::Factory m_oldConnections;
};

void TestDorvaRunControl::initTestCase()
{
    InitializeUiResources();
    // Qt needs the type registered by name to carry it through queued connections.
    qRegisterMetaType<QProcess::ProcessState>();
}

void TestDorvaRunControl::init()
{
    // The solver is a child process and takes its environment when it is launched, so this has to
    // be set before a case starts a run.
    qputenv("FAKESOLVER_INTERVAL_MS", "20");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A folder of its own below the temporary one, so that cases can check its exact content
    // without meeting grids or exported files.
    m_runDirectory = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_module = std::make_unique<CRunControlModule>();
    m_module->Initialize();
    m_simulation = new CTestDorvaSimulation(CDorvaModule::kModuleId);
    GiveTablesAStartPoint(m_simulation->GetSolver());
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kControlViewer});
    const qint64 id = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(id, -1));
    QVERIFY(block);
    // The name comes back in what the run produces: the cases look for save/Wing.sav and for
    // "-name Wing" in the input file.
    block->SetNamePart(QStringLiteral("Wing"), 0);
    // Only the path is set; init puts no grid file there.
    block->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("Wing.cgns")));
    block->AddBC(QStringLiteral("wall"), 0, false);
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), m_runDirectory, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kDorvaRunControlFakeSolver, QString());
    m_simulation->SetInt64(QStringLiteral("Run.ProcessCount"), 2, 1);
    m_window.activeViewer = kControlViewer;
    // The module's actions work on the simulation the window calls active. Cases redirect them by
    // changing this id.
    m_window.activeSimulation = m_shown->SimulationId();
    m_window.terminalUpdates = 0;
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_script = SConnectionScript();
    // The previous factory is kept because the new one captures this object; cleanup puts the old
    // one back.
    m_oldConnections = RemoteConnections::Install(
        [this]() -> std::unique_ptr<IRemoteConnection> { return std::make_unique<CRecordingConnection>(&m_script); });
    // Done last, so that a prompt raised while setting up is not counted by a case that expects
    // none.
    m_prompt.ClearTranscript();
}

void TestDorvaRunControl::cleanup()
{
    if (CProcess *process = Process()) {
        // A pretended remote run has no local program to kill. Setting the state by hand also
        // makes the next condition false, so the kill and the wait are skipped.
        if (process->GetServerId() != -1)
            process->SetState(QProcess::NotRunning);
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            QElapsedTimer timer;
            timer.start();
            // The state changes only while events are handled, so the wait goes through qWait.
            // Tearing down the simulation below with its solver still alive would let the run
            // reach into the next case.
            while (process->GetState() != QProcess::NotRunning && timer.elapsed() < kWaitMs)
                QTest::qWait(10);
            // A run a failed case only pretended has no program to end.
            process->SetState(QProcess::NotRunning);
        }
    }
    RemoteConnections::Install(m_oldConnections);
    CPreferences::Instance()->RemoveSubPack(QStringLiteral("Remote"));
    // The order matters: the scope goes before the runner it points to, and the simulation goes
    // before the module that was created ahead of it.
    m_runnerScope.reset();
    m_runner.reset();
    m_shown.reset();
    m_simulation = nullptr;
    DeleteRunModule(m_module);
    m_dir.reset();
    // The variable belongs to the whole test program and would otherwise stay set for later cases.
    // Only the whole-run case sets it.
    qunsetenv("FAKESOLVER_RESULT_CGNS");
}

// Starts a run without the dialog, so the runner's transcript and the window's terminal counter
// stay untouched. StartRun returns before the program is up, hence the polling. The result is
// false if the start is refused or if Running is not seen within the time limit.
bool TestDorvaRunControl::StartDirectly()
{
    if (!m_simulation->StartRun())
        return false;
    QElapsedTimer timer;
    timer.start();
    while (Process()->GetState() != QProcess::Running && timer.elapsed() < kWaitMs)
        QTest::qWait(10);
    return Process()->GetState() == QProcess::Running;
}

// An id of -1 makes the run look local, any other id like one on that server. The state is set
// last, so whoever reacts to Running already finds the server and the directory in place.
void TestDorvaRunControl::PretendRemoteRun(qint64 serverId)
{
    CProcess *process = Process();
    process->SetServerId(serverId);
    process->SetWorkingDirectory(m_runDirectory);
    process->SetState(QProcess::Running);
}

// Gives each recorded prompt as "title: text", in the order asked, so one comparison checks the
// number, order and wording together.
QStringList TestDorvaRunControl::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

void TestDorvaRunControl::startAndStopFromTheActions()
{
    QAction *start = m_module->StartRunAction();
    QAction *stop = m_module->StopRunAction();
    // Brings the icons and the enabled state in line with the simulation before they are checked;
    // init only builds the module.
    m_module->UpdateActions(kControlViewer, m_shown->SimulationId());
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/start.ico")));
    QVERIFY(!stop->isEnabled());
    // An old instruction file of another content is replaced, not appended to.
    QVERIFY(WriteBytes(RunPath(QStringLiteral("dorva.ins")), "pause\nsomething longer than a stop\n"));

    // Steps are queued before the trigger because the dialog is run inside it: the transcript is
    // already compared on the line after.
    m_runner->QueueDialog([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    });
    start->trigger();
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Start Run")});
    // The trigger returns before the solver is up, so the state has to be awaited, and the icons
    // are checked only after that.
    QTRY_COMPARE_WITH_TIMEOUT(Process()->GetState(), QProcess::Running, kWaitMs);
    QCOMPARE(m_window.terminalUpdates, 1);
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/running.png")));
    QVERIFY(stop->isEnabled());

    m_runner->QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    stop->trigger();
    // The transcript still holds the dialog from the start, so only its last entry is the menu.
    // Its entries are listed in menu order, joined by a bar.
    QCOMPARE(m_runner->Transcript().last(),
             QStringLiteral("menu: Kill Run (without saving data)|Stop Run (save data)"));
    // The whole content is compared, so a remainder of the longer old text would show. The file
    // must be complete by the time the trigger returns.
    QCOMPARE(ReadAll(RunPath(QStringLiteral("dorva.ins"))), QByteArray("stop\n"));
    QTRY_COMPARE_WITH_TIMEOUT(Process()->GetState(), QProcess::NotRunning, kWaitMs);
    // The stand-in saved before it ended, as a clean stop does.
    QVERIFY(QFileInfo(RunPath(QStringLiteral("save/Wing.sav"))).isFile());
    QVERIFY(Process()->GetErrorString().isEmpty());
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/start.ico")));
    QVERIFY(!stop->isEnabled());
    QVERIFY(Boxes().isEmpty());
}

void TestDorvaRunControl::startWhileRunningDoesNothing()
{
    QVERIFY(StartDirectly());
    // The queued answer is bait: it would accept a dialog if one opened. That it is still pending
    // afterwards, with an empty transcript, shows that none did.
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    m_module->StartRunAction()->trigger();
    QVERIFY(m_runner->Transcript().isEmpty());
    QCOMPARE(m_runner->PendingSteps(), 1);
    // Still zero although a run is active, because StartDirectly does not go through the module.
    QCOMPARE(m_window.terminalUpdates, 0);
}

// A typed working directory that is not made yet is refused: nothing runs,
// nothing is written beside the simulation file. Once made, the run lands
// there.
void TestDorvaRunControl::startIntoAMissingDirectory()
{
    const QString caseFolder = m_dir->filePath(QStringLiteral("case"));
    QVERIFY(QDir().mkdir(caseFolder));
    // The simulation file lies in a folder of its own, so a run that fell back to that folder
    // would leave files where the checks below expect none.
    m_simulation->SetFilePath(caseFolder + QStringLiteral("/wing.vorna"));
    const QString typed = m_dir->filePath(QStringLiteral("runA"));
    QString shown;
    QueueTypedDirectoryStart(*m_runner, typed, shown);
    m_module->StartRunAction()->trigger();
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Working Directory: Please set a valid working directory")});
    // The queued step fills this in through the reference. The typed path must still stand there
    // after the refusal, not be replaced by another directory.
    QCOMPARE(shown, typed);
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QCOMPARE(m_window.terminalUpdates, 0);
    QVERIFY(!QFileInfo::exists(typed));
    QVERIFY(QDir(caseFolder).isEmpty());
    QVERIFY(QDir(m_runDirectory).isEmpty());

    // Same typed path as before; the only difference is that the directory now exists.
    QVERIFY(QDir().mkdir(typed));
    m_prompt.ClearTranscript();
    QueueTypedDirectoryStart(*m_runner, typed, shown);
    m_module->StartRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Process()->GetState(), QProcess::Running, kWaitMs);
    QVERIFY(Boxes().isEmpty());
    QCOMPARE(Process()->GetWorkingDirectory(), typed);
    QVERIFY(QFileInfo(typed + QStringLiteral("/inputfile")).isFile());
    QVERIFY(QDir(caseFolder).isEmpty());
}

void TestDorvaRunControl::stopMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ends");
    // Serves for two checks: whether dorva.ins is written and whether saved data appears. A kill
    // ends the run with neither, so "ends" alone could not tell it from a stop.
    QTest::addColumn<bool>("instructed");

    QTest::newRow("kill") << CUnstructuredSolverModule::KillRunText() << true << false;
    QTest::newRow("dismissed") << QString() << false << false;
    QTest::newRow("stop") << CUnstructuredSolverModule::StopRunText() << true << true;
}

void TestDorvaRunControl::stopMenu()
{
    QFETCH(QString, entry);
    QFETCH(bool, ends);
    QFETCH(bool, instructed);
    QVERIFY(StartDirectly());
    // An empty entry stands for a menu closed without a choice, which the runner reports as a null
    // action.
    if (entry.isEmpty())
        m_runner->QueueMenu([](QMenu &) -> QAction * { return nullptr; });
    else
        m_runner->QueueMenuEntry(entry);

    m_module->SlotStopRun();
    QCOMPARE(QFileInfo::exists(RunPath(QStringLiteral("dorva.ins"))), instructed);
    if (ends) {
        QTRY_COMPARE_WITH_TIMEOUT(Process()->GetState(), QProcess::NotRunning, kWaitMs);
    } else {
        // That nothing happens can't be awaited, so the case gives a wrong stop some time to show:
        // 200 ms against the interval of 20 ms set in init.
        QTest::qWait(200);
        QCOMPARE(Process()->GetState(), QProcess::Running);
    }
    // Only a clean stop leaves the solver's saved data.
    QCOMPARE(QFileInfo::exists(RunPath(QStringLiteral("save/Wing.sav"))), instructed);
    QVERIFY(Boxes().isEmpty());
}

void TestDorvaRunControl::runEndedWhileTheMenuWasOpen()
{
    QVERIFY(StartDirectly());
    CTestDorvaSimulation *simulation = m_simulation;
    // The run is killed and awaited while the menu is open, and only then is the stop entry
    // chosen. SlotStopRun thus gets a valid choice for a run that is over, and must look at the
    // state again after the menu returns.
    m_runner->QueueMenu([simulation](QMenu &menu) -> QAction * {
        simulation->KillRun();
        QElapsedTimer timer;
        timer.start();
        while (simulation->IsRunning() && timer.elapsed() < kWaitMs)
            QTest::qWait(10);
        for (QAction *action : menu.actions()) {
            if (action->text() == CUnstructuredSolverModule::StopRunText())
                return action;
        }
        return nullptr;
    });
    m_module->SlotStopRun();
    QVERIFY(!m_simulation->IsRunning());
    // A file written now would have no solver to read it and would lie in wait for the next run in
    // this folder.
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("dorva.ins"))));
    QVERIFY(Boxes().isEmpty());
}

void TestDorvaRunControl::instructionFileIsReplacedWhole()
{
    // A reader that opened the old file before the write must still read it
    // whole: the new file takes the old one's place instead of emptying it.
    const QByteArray old("pause\nan older and longer instruction\n");
    QVERIFY(WriteBytes(RunPath(QStringLiteral("dorva.ins")), old));
    QFile reader(RunPath(QStringLiteral("dorva.ins")));
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // With the id -1 the run counts as local, and since no solver really runs, nothing but the
    // module touches the folder.
    PretendRemoteRun(-1);

    m_module->SlotInstructRun({QStringLiteral("stop")});
    QCOMPARE(reader.readAll(), old);
    QCOMPARE(ReadAll(RunPath(QStringLiteral("dorva.ins"))), QByteArray("stop\n"));
    // Also shows that the replacement leaves no temporary file beside the new one.
    QCOMPARE(QDir(m_runDirectory).entryList(QDir::Files), QStringList{QStringLiteral("dorva.ins")});

    // Several instructions, one a line; none writes nothing.
    m_module->SlotInstructRun({QStringLiteral("pause"), QStringLiteral("stop")});
    QCOMPARE(ReadAll(RunPath(QStringLiteral("dorva.ins"))), QByteArray("pause\nstop\n"));
    m_module->SlotInstructRun({});
    QCOMPARE(ReadAll(RunPath(QStringLiteral("dorva.ins"))), QByteArray("pause\nstop\n"));
    Process()->SetState(QProcess::NotRunning);
    // The run is over now, so even a real instruction must leave the file as it was.
    m_module->SlotInstructRun({QStringLiteral("stop")});
    QCOMPARE(ReadAll(RunPath(QStringLiteral("dorva.ins"))), QByteArray("pause\nstop\n"));
    QVERIFY(Boxes().isEmpty());
}

void TestDorvaRunControl::instructionFileUnwritable()
{
    PretendRemoteRun(-1);
    const QString missing = m_dir->filePath(QStringLiteral("gone"));
    // Has to follow PretendRemoteRun, which sets the directory to the existing run folder.
    Process()->SetWorkingDirectory(missing);
    m_module->SlotInstructRun({QStringLiteral("stop")});
    QCOMPARE(Boxes(),
             QStringList{QStringLiteral("Error: Failed to open instruction file for writing (%1/dorva.ins)").arg(missing)});
    // The run goes on; the user may try again or kill it.
    QVERIFY(m_simulation->IsRunning());
    // Ends the pretended run here. Otherwise cleanup would see a local run, try to kill a program
    // that was never started, and might wait for it up to the time limit.
    Process()->SetState(QProcess::NotRunning);
}

void TestDorvaRunControl::signalOfAnotherSimulation()
{
    QAction *start = m_module->StartRunAction();
    QAction *stop = m_module->StopRunAction();
    auto *other = new CTestDorvaSimulation(CDorvaModule::kModuleId);
    // Gets its own viewer and ends with this case, before cleanup takes down the simulation from
    // init.
    CShown shown(other, {kControlViewer + 1});
    m_module->UpdateActions(kControlViewer, m_shown->SimulationId());
    CSimulationManager *manager = CSimulationManager::Instance();

    // The signals are emitted by hand and neither process really changes state, so the icons can
    // only have followed the signal. Running for a simulation that is not active must change
    // nothing.
    emit manager->SignalSimulationProcessStateChanged(shown.SimulationId(), QProcess::Running);
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/start.ico")));
    QVERIFY(!stop->isEnabled());
    // Starting already counts as running for both actions, so a second start is not offered while
    // the program comes up.
    emit manager->SignalSimulationProcessStateChanged(m_shown->SimulationId(), QProcess::Starting);
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/running.png")));
    QVERIFY(stop->isEnabled());
    // The opposite direction: the end of the other run must not take the running icon from the
    // active one.
    emit manager->SignalSimulationProcessStateChanged(shown.SimulationId(), QProcess::NotRunning);
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/running.png")));
    QVERIFY(stop->isEnabled());

    // Switching to the other simulation catches the actions up with its state.
    m_module->UpdateActions(kControlViewer + 1, shown.SimulationId());
    QVERIFY(ShowsIcon(start, QStringLiteral(":/Icons/start.ico")));
    QVERIFY(!stop->isEnabled());
}

void TestDorvaRunControl::remoteInstructions_data()
{
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("uploadRefused");
    // An empty text means success without a message. The %1 stands for the path of the instruction
    // file, which is known only once init has made the temporary folder.
    QTest::addColumn<QString>("box");

    QTest::newRow("written") << true << false << QString();
    QTest::newRow("connection fails") << false << false
                                      << QStringLiteral("Connection: Failed to connect to remote server");
    QTest::newRow("upload fails") << true << true << QStringLiteral("Connection: Failed to create remote file %1");
}

void TestDorvaRunControl::remoteInstructions()
{
    QFETCH(bool, connects);
    QFETCH(bool, uploadRefused);
    QFETCH(QString, box);
    const QString path = RunPath(QStringLiteral("dorva.ins"));
    m_script.connects = connects;
    if (uploadRefused)
        m_script.refusedUpload = path;
    // The server id turns up again in the expected call "connect 3".
    PretendRemoteRun(3);
    m_runner->QueueMenuEntry(CUnstructuredSolverModule::StopRunText());

    m_module->SlotStopRun();
    // QString::arg warns when the text has no place marker, so it is applied only to the row that
    // has one.
    QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{box.contains(QLatin1String("%1")) ? box.arg(path) : box});
    // In the written row the recording connection leaves the file at the same path locally. In
    // both failing rows nothing may be there, which ReadAll reports as empty.
    QCOMPARE(ReadAll(path), box.isEmpty() ? QByteArray("stop\n") : QByteArray());
    // A failed connection must end the attempt, so no write follows it. A refused upload is still
    // recorded as a write, because the refusal comes only from that call.
    QStringList calls{QStringLiteral("connect 3")};
    if (connects)
        calls << QStringLiteral("write %1").arg(path);
    QCOMPARE(m_script.calls, calls);
    // The solver is left running whatever happened.
    QVERIFY(m_simulation->IsRunning());
}

void TestDorvaRunControl::withoutActiveSimulation_data()
{
    // An index into the list of actions in the case below, so the rows and that list have to keep
    // the same order.
    QTest::addColumn<int>("action");
    QTest::newRow("solver") << 0;
    QTest::newRow("start") << 1;
    QTest::newRow("stop") << 2;
    QTest::newRow("star cd") << 3;
    QTest::newRow("input file") << 4;
}

void TestDorvaRunControl::withoutActiveSimulation()
{
    QFETCH(int, action);
    // A real run is active in the simulation from init, so an action that wrongly fell back to it
    // would have something to disturb.
    QVERIFY(StartDirectly());
    m_window.activeSimulation = 424242;
    const QList<QAction *> actions{m_module->SolverAction(), m_module->StartRunAction(), m_module->StopRunAction(),
                                   m_module->ImportStarCDAction(), m_module->ExportInputFileAction()};
    // Qt can ignore a trigger on a disabled action. Enabling it by hand makes sure the slot is
    // reached and has to cope by itself.
    m_module->StopRunAction()->setEnabled(true);
    actions.at(action)->trigger();
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(m_prompt.Transcript().isEmpty());
    QVERIFY(m_module->importDepths.isEmpty());
    QCOMPARE(Process()->GetState(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("dorva.ins"))));
}

void TestDorvaRunControl::batchRoadsEndCancelled()
{
    // Takes the place of the scripted runner from init for this case. Without a runner no dialog
    // or menu can be shown, and both slots must treat that as cancelled.
    CDialogRunnerScope none(nullptr);
    m_module->SlotStartRun();
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("inputfile"))));

    // Works without a runner too, since it asks nothing. The stop that follows then has a real run
    // it must leave alone.
    QVERIFY(StartDirectly());
    m_module->SlotStopRun();
    QCOMPARE(Process()->GetState(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("dorva.ins"))));
    QVERIFY(m_prompt.Transcript().isEmpty());
}

void TestDorvaRunControl::exportInputFile_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestDorvaRunControl::exportInputFile()
{
    QFETCH(bool, chosen);
    const QString path = m_dir->filePath(QStringLiteral("exported.inp"));
    // An empty list is the answer of a user who cancels the file prompt.
    m_prompt.QueueFiles(chosen ? QStringList{path} : QStringList());
    m_module->ExportInputFileAction()->trigger();

    const QList<CScriptedPromptService::SAsked> &asked = m_prompt.Transcript();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().kind, QStringLiteral("files"));
    QCOMPARE(asked.first().title, QStringLiteral("Save Input File"));
    QCOMPARE(QFileInfo::exists(path), chosen);
    if (!chosen) {
        // Cancelling is silent: the file prompt stays the only one, with no message about an
        // export after it.
        QCOMPARE(asked.size(), 1);
        return;
    }
    // The name is that of the block made in init, so the file describes the active simulation.
    QVERIFY(ReadAll(path).contains("-name Wing"));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).title, QStringLiteral("Export Input File"));
    QVERIFY(asked.at(1).text.contains(path));
}

void TestDorvaRunControl::importStarCDInOneChange()
{
    m_module->ImportStarCDAction()->trigger();
    // A depth of 1 shows that the import ran inside exactly one open change, and the 0 below that
    // the change was closed again.
    QCOMPARE(m_module->importDepths, QList<qint64>{1});
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

void TestDorvaRunControl::wholeRunContinuesAndAnalyses()
{
    // A new simulation whose blocks come from a CGNS grid; every step of the
    // run leaves a copy of that file as its result.
    auto *simulation = new CTestDorvaSimulation(CDorvaModule::kModuleId);
    CShown shown(simulation, {kControlViewer + 2});
    m_window.activeSimulation = shown.SimulationId();
    const QString grid = m_dir->filePath(QStringLiteral("wing.cgns"));
    QVERIFY(WriteCgns(grid, {BoxZone("Wing")}));
    QVERIFY(simulation->ImportCgnsFile(grid));
    QCOMPARE(simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).size(), 1);
    // The name is read back from the import instead of being assumed, because the names of the
    // saved files below are built from it.
    const QString blockName = simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).first()->GetNamePart(0);
    QVERIFY(!blockName.isEmpty());
    // Set before the first start, since the solver takes over the environment at launch. Both runs
    // of this case use it.
    qputenv("FAKESOLVER_RESULT_CGNS", QFile::encodeName(grid));
    const QString run = m_dir->filePath(QStringLiteral("wholerun"));
    QVERIFY(QDir().mkdir(run));
    // The Process helper would return the process of the simulation from init, not of this one.
    CProcess *process = CSimulationManager::Instance()->GetProcess(shown.SimulationId());

    const auto startStep = [run](QDialog &dialog) {
        auto *directory = dialog.findChild<QLineEdit *>(QStringLiteral("m_pWorkingDirectoryE"));
        auto *solver = dialog.findChild<QLineEdit *>(QStringLiteral("m_pSolverPathE"));
        directory->setText(run);
        // QLineEdit does not emit editingFinished on setText, so it is emitted by hand, as if the
        // user had left the field.
        emit directory->editingFinished();
        solver->setText(kDorvaRunControlFakeSolver);
        emit solver->editingFinished();
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    };
    m_runner->QueueDialog(startStep);
    m_module->StartRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::Running, kWaitMs);
    // Waits for a plot file of step 2 before stopping, so that the folder holds enough steps for
    // the time-step check at the end.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(run + QStringLiteral("/plot")).entryList({"*-t2.fvlayout"}).size() == 1, kWaitMs);
    m_runner->QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    m_module->StopRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(QDir(run + QStringLiteral("/save")).entryList(QDir::Files), QStringList{blockName + QStringLiteral(".sav")});

    // The stand-in leaves its instruction file behind; a new run must not
    // find the old stop.
    QVERIFY(QFile::remove(run + QStringLiteral("/dorva.ins")));

    // The next start finds the saved data and continues from it.
    m_runner->QueueDialog(startStep);
    // Queued behind the dialog step, because the question comes up only after the start button has
    // been clicked.
    m_runner->QueueMenuEntry(CDorvaRunDialog::ContinueText());
    m_module->StartRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::Running, kWaitMs);
    QVERIFY(m_runner->Transcript().contains(QStringLiteral("menu: Continue Simulation|Restart Simulation")));
    // The solver writes this file itself and may do so after the state is Running, hence the wait.
    // The load path is what tells the continued run from the first one.
    QTRY_VERIFY_WITH_TIMEOUT(ReadAll(run + QStringLiteral("/fakesolver.args")).contains("--solve -load.path ./save/"),
                             kWaitMs);
    m_runner->QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    m_module->StopRunAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kWaitMs);
    // One for each of the two starts through the module.
    QCOMPARE(m_window.terminalUpdates, 2);

    // The run folder reads back as a result simulation of the same block.
    auto *analysed = new CTestDorvaSimulation(CDorvaModule::kModuleId);
    CShown analysedShown(analysed, {kControlViewer + 3});
    m_prompt.ClearTranscript();
    // Answers a question raised during the analysis. It has to be queued before the call, which
    // does not return until it is answered.
    m_prompt.QueueButton(PromptButton_No);
    QVERIFY(analysed->AnalyzeResultFolder(run, true));
    const QList<CItem *> blocks = analysed->GetItemsOfKind(CDorvaSimulation::kBlockKind);
    QCOMPARE(blocks.size(), 1);
    // Only the beginning has to match, so the analysis may add to the block name.
    QVERIFY(blocks.first()->GetNamePart(0).startsWith(blockName));
    QVERIFY(analysed->GetTimeStepCount() >= 2);
}

QTEST_MAIN(TestDorvaRunControl)
#include "tst_dorvaruncontrol.moc"
