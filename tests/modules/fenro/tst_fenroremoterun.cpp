// Fenro runs on the tests' own loopback server: the run directory prepared
// over SFTP (the input file and the machine file as they are made here,
// every failure in its own words), the grid uploaded from the "Start Run"
// dialog of either solver, and a whole run: started from the module, told
// to stop through "fenro.ins", continued from its saved data, killed, and
// its results brought back and analysed.

#include "fenroresultfixture.h"
#include "../dorva/runcontrolfixture.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/services/process.h"
#include "core/services/secretstore.h"
#include "loopbacksshd.h"
#include "modules/dorva/dorvarundialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrorundialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "remote/botanconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "remote/remotesolverrun.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
using namespace UnsFixture;

const qint64 kFenroRemoteViewer = 221;
constexpr int kFenroRemoteWaitMs = 60000;

// Also reads the server's files: the loopback server keeps its home on this machine's disk, so
// what was sent over SFTP can be checked directly. A file that cannot be opened reads as empty.
QByteArray FenroRemoteRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until done() is true or the time is up. QTRY macros return from the function
// they stand in, whereas this gives a result that lambdas, helpers and cleanup() can use.
template<typename Done>
bool FenroRemoteWait(Done done)
{
    const QDeadlineTimer deadline(kFenroRemoteWaitMs);
    // Woken every few milliseconds: done() asks what sends no event here.
    QTimer wake;
    wake.start(5);
    // done() is asked before the deadline is looked at, so a condition already met returns at
    // once, and one met during the last wait still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps until an event arrives. Without the timer above this could block past the
        // deadline when nothing else happens.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
} // namespace

class TestFenroRemoteRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void preparation_data();
    void preparation();
    void preparationFailures_data();
    void preparationFailures();
    void gridUploadFromTheDialog_data();
    void gridUploadFromTheDialog();
    void runStopContinueKillAndResults();

private:
    // A Fenro simulation with the block "Wing" (local grid "wing.grd"), run
    // remotely in the home's folder with the stand-in.
    CFenroSimulation *MakeRemoteSimulation(const QString &folder, const QVector<qint64> &ids,
                                           const QVector<qint64> &counts);
    // An absolute path in the server's home. The same string serves as the remote path in the run
    // settings and as a local path for the checks.
    QString Remote(const QString &relative) const { return m_sshd.Home() + QLatin1Char('/') + relative; }
    QStringList Boxes() const;
    // Whether a process of the server's user runs in the directory.
    bool RunsIn(const QString &directory) const;

    CRunEnvironment m_environment;
    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    // Stays at -1 when initTestCase() ends early, so cleanupTestCase() knows whether there is a
    // server entry to remove.
    qint64 m_serverId = -1;
    // This and the next field hold the factories found at the start, to be put back in
    // cleanupTestCase().
    RemoteConnections::Factory m_previousConnections;
    CProcess::RemoteRunFactory m_previousRuns;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroRemoteRun::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    // Skipping in initTestCase() skips each test of the class, so a machine that cannot run the
    // server does not report failures.
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    InitializeUiResources();
    qRegisterMetaType<QProcess::ProcessState>();
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    // Written after the server has started, because the line comes from the running server. The
    // connections then know its host key without having to ask.
    const QString knownHosts = m_folder.filePath(QStringLiteral("known_hosts"));
    QVERIFY(WriteBytes(knownHosts, (m_sshd.KnownHostsLine() + QLatin1Char('\n')).toLatin1()));
    // Set before the server is added, as the password is handed over there. It is then kept in
    // memory and does not reach the secret store of whoever runs the test.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    m_serverId = CPreferences::Instance()->AddRemoteServer(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                                           m_sshd.Port(), m_sshd.User(), 0, m_sshd.Password(),
                                                           QString());
    QVERIFY(m_serverId > 0);
    const QByteArray program = FenroRemoteRead(QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_fenro"));
    // A program that was not built reads as empty, and this stops the test here instead of at a
    // puzzling failure to start.
    QVERIFY(program.size() > 1000);
    QVERIFY(m_sshd.PutFile(QStringLiteral("fakesolver_fenro"), program));
    // Only the bytes were passed to PutFile(), so the right to execute the program is given
    // separately. Without it the server's user could not start it.
    QVERIFY(QFile::setPermissions(Remote(QStringLiteral("fakesolver_fenro")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther));
    // The length is given because the text contains a zero byte: 15 characters, the zero and 5
    // more make 21. Without it the array would end at the zero, and an upload that cuts binary
    // data short would go unnoticed.
    QVERIFY(WriteBytes(m_folder.filePath(QStringLiteral("wing.grd")), QByteArray("the wing's grid\0bytes", 21)));

    // The path is captured by value, since the factory is called long after this function has
    // returned.
    m_previousConnections = RemoteConnections::Install([knownHosts]() -> std::unique_ptr<IRemoteConnection> {
        SRemoteConnectionOptions options;
        options.knownHostsFile = knownHosts;
        // This file is not created, so the known hosts of the machine itself do not affect the
        // result.
        options.globalKnownHostsFile = knownHosts + QStringLiteral(".global");
        options.timeoutSeconds = 60;
        return std::make_unique<CBotanConnection>(options);
    });
    // Called with null just to get hold of the factory in place, which is returned.
    // CRemoteSolverRun::Install() then sets the one under test.
    m_previousRuns = CProcess::InstallRemoteRunFactory(nullptr);
    CRemoteSolverRun::Install();
}

void TestFenroRemoteRun::cleanupTestCase()
{
    CProcess::InstallRemoteRunFactory(m_previousRuns);
    RemoteConnections::Install(m_previousConnections);
    if (m_serverId > 0)
        CPreferences::Instance()->RemoveRemoteServer(m_serverId);
    // Stopped last, after the factories that make connections to it have been replaced.
    m_sshd.Stop();
}

void TestFenroRemoteRun::init()
{
    m_environment.prompt.ClearTranscript();
}

void TestFenroRemoteRun::cleanup()
{
    // Null when a test ended before it made its simulation; there is nothing to take down then.
    if (m_shown) {
        CProcess *process = CSimulationManager::Instance()->GetProcess(m_shown->SimulationId());
        if (process && process->GetState() != QProcess::NotRunning) {
            process->Kill();
            // The outcome is not checked, so the data below is removed even if the wait runs out.
            FenroRemoteWait([process] { return process->GetState() == QProcess::NotRunning; });
        }
        // Done before m_shown is reset, because the id is taken from it.
        CSolutionManager::Instance()->RemoveItemSolutions(m_shown->SimulationId(), -1, -1);
        CVariableManager::Instance()->RemoveSimulationVariables(m_shown->SimulationId());
    }
    m_shown.reset();
}

CFenroSimulation *TestFenroRemoteRun::MakeRemoteSimulation(const QString &folder, const QVector<qint64> &ids,
                                                           const QVector<qint64> &counts)
{
    auto *simulation = new CFenroSimulation;
    // Without a point for its tables a start brings up a message, as the window test shows. The
    // tests here expect the list of boxes to be empty.
    GiveTablesAStartPoint(simulation->GetSolver());
    // A fixed stamp, so the uploaded input file and an export a minute apart match.
    simulation->SetInputFileClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33)); });
    // Keeps the simulation known to the manager under its id for the rest of the test. Calling
    // this helper again would replace the former one.
    m_shown = std::make_unique<CShown>(simulation, QList<qint64>{kFenroRemoteViewer});
    const qint64 id = simulation->CreateItem(CFenroSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CFenroUnsBlock *>(simulation->GetItem(id, -1));
    block->SetNamePart(QStringLiteral("Wing"), 0);
    block->SetGridAbsoluteFileName(m_folder.filePath(QStringLiteral("wing.grd")));
    // Makes the working directory and the solver path below count as paths on the server and not
    // on this machine.
    simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    simulation->SetString(QStringLiteral("Run.WorkingDirectory"), Remote(folder), QString());
    simulation->SetString(QStringLiteral("Run.SolverPath"), Remote(QStringLiteral("fakesolver_fenro")), QString());
    // The two lists belong together by position: {m_serverId} with {2} means two processes on that
    // one server.
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), ids, {});
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), counts, {});
    // The module's slots take no argument, so the simulation they act on has to be the active one
    // of the active viewer.
    m_environment.window.activeViewer = kFenroRemoteViewer;
    m_environment.window.activeSimulation = m_shown->SimulationId();
    return simulation;
}

// One line for each message asked so far, as "title: text", for example "Connection: Failed to
// connect to remote server". An empty list means the user was not bothered at all.
QStringList TestFenroRemoteRun::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_environment.prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

bool TestFenroRemoteRun::RunsIn(const QString &directory) const
{
    // Both sides are resolved to canonical paths, so a home reached through a symbolic link still
    // compares equal.
    const QString wanted = QDir(directory).canonicalPath();
    for (pid_t pid : m_sshd.UserProcesses()) {
        // The link in /proc names the directory a process works in. It reads as empty if the
        // process ended in the meantime or may not be looked at; such entries are skipped, which
        // also keeps a missing directory from matching them.
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath();
        if (!cwd.isEmpty() && cwd == wanted)
            return true;
    }
    return false;
}

void TestFenroRemoteRun::preparation_data()
{
    QTest::addColumn<qint64>("method");
    QTest::addColumn<bool>("machineFile");
    // The method decides whether the run needs the file: 0 writes it, while 1 must leave none
    // behind.
    QTest::newRow("method 0: a machine file") << qint64(0) << true;
    QTest::newRow("method 1: none") << qint64(1) << false;
}

void TestFenroRemoteRun::preparation()
{
    QFETCH(qint64, method);
    QFETCH(bool, machineFile);
    // The name contains a space, so each remote path in the preparation has to cope with one.
    const QString folder = QStringLiteral("prepared %1").arg(method);
    QVERIFY(m_sshd.MakeDirectory(folder));
    // A "plot" left by an earlier run counts as made.
    QVERIFY(m_sshd.MakeDirectory(folder + QStringLiteral("/plot")));
    CFenroSimulation *simulation = MakeRemoteSimulation(folder, {m_serverId}, {2});
    simulation->SetInt64(QStringLiteral("Run.ParallelMethod"), method, 0);

    // Only the preparation is called here, so the folder can be looked at before a solver adds
    // files to it.
    QVERIFY(simulation->PrepareRunDirectory());

    for (const char *name : {"save", "plot", "log"})
        QVERIFY2(QFileInfo(Remote(folder) + QLatin1Char('/') + QLatin1String(name)).isDir(), name);
    // The uploaded input file is the one an export writes, byte for byte.
    const QString exported = m_folder.filePath(QStringLiteral("exported %1").arg(method));
    // Written by the same simulation with its fixed clock, so the two files may differ only if the
    // upload changed something.
    QVERIFY(simulation->ExportInputFile(exported, false));
    const QByteArray input = FenroRemoteRead(Remote(folder) + QStringLiteral("/inputfile"));
    // Needed besides the comparison: two files that could not be read would both be empty and
    // count as equal.
    QVERIFY(input.contains("-name Wing"));
    QCOMPARE(input, FenroRemoteRead(exported));
    const QString machinePath = Remote(folder) + QStringLiteral("/machinefile");
    QCOMPARE(QFileInfo::exists(machinePath), machineFile);
    if (machineFile) {
        // Compared twice on purpose: with what the simulation generates, to check the upload, and
        // with the literal text, to check the content itself. One server with a count of 2 gives
        // one line with two slots.
        QCOMPARE(FenroRemoteRead(machinePath), simulation->WriteMachineFile());
        QCOMPARE(FenroRemoteRead(machinePath), QByteArray("localhost slots=2\n"));
    }
    QVERIFY(Boxes().isEmpty());
}

void TestFenroRemoteRun::preparationFailures_data()
{
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("inputWritten");
    // No server has the id 987, so the connection fails before anything is written, hence false
    // for the input file.
    QTest::newRow("no configured server") << QVector<qint64>{987} << QVector<qint64>{2}
                                          << QStringLiteral("Connection: Failed to connect to remote server") << false;
    // The server is real but offers no process, so there is no machine to list. This shows up only
    // after the input file is written, hence true. The %1 stands for the run folder.
    QTest::newRow("every count 0") << QVector<qint64>{-5} << QVector<qint64>{0}
                                   << QStringLiteral("Machine File: Failed to create machine file %1/machinefile")
                                   << true;
}

void TestFenroRemoteRun::preparationFailures()
{
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(QString, box);
    QFETCH(bool, inputWritten);
    const QString folder = QStringLiteral("refused %1").arg(QTest::currentDataTag());
    QVERIFY(m_sshd.MakeDirectory(folder));
    // The server of the test in place of the placeholder.
    QVector<qint64> servers = ids;
    // For example, -5 becomes the id of the test's server, while 987 is left as it is and stays
    // unknown.
    if (servers.first() < 0)
        servers.first() = m_serverId;
    CFenroSimulation *simulation = MakeRemoteSimulation(folder, servers, counts);

    // StartRun() and not just the preparation, to show that a failed preparation also keeps the
    // solver from being started.
    QVERIFY(!simulation->StartRun());

    // The folder is filled in only where the text has a place for it, as QString::arg() warns when
    // there is none.
    QCOMPARE(Boxes(), QStringList{box.contains(QLatin1String("%1")) ? box.arg(Remote(folder)) : box});
    // The files left behind show how far the preparation got: the folders and the input file come
    // before the machine file, and nothing comes before the connection.
    QCOMPARE(QFileInfo::exists(Remote(folder) + QStringLiteral("/inputfile")), inputWritten);
    QCOMPARE(QFileInfo(Remote(folder) + QStringLiteral("/save")).isDir(), inputWritten);
    // Checked at once, since a refused start must not have set the process going even briefly.
    QCOMPARE(CSimulationManager::Instance()->GetProcess(m_shown->SimulationId())->GetState(), QProcess::NotRunning);
}

void TestFenroRemoteRun::gridUploadFromTheDialog_data()
{
    QTest::addColumn<bool>("fenro");
    QTest::newRow("Dorva") << false;
    QTest::newRow("Fenro") << true;
}

void TestFenroRemoteRun::gridUploadFromTheDialog()
{
    QFETCH(bool, fenro);
    const QString folder = QStringLiteral("upload %1").arg(QTest::currentDataTag());
    QVERIFY(m_sshd.MakeDirectory(folder));
    // Held by the common base class, so that the checks after the dialog are the same for both
    // solvers.
    CUnstructuredSolverSimulation *simulation = nullptr;
    if (fenro) {
        simulation = MakeRemoteSimulation(folder, {m_serverId}, {2});
    } else {
        // The helper makes Fenro simulations only, so the same settings are given by hand. The
        // solver path is left out because the dialog is closed without a start.
        simulation = new CDorvaSimulation;
        m_shown = std::make_unique<CShown>(simulation, QList<qint64>{kFenroRemoteViewer});
        const qint64 id = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
        simulation->GetItem(id, -1)->SetGridAbsoluteFileName(m_folder.filePath(QStringLiteral("wing.grd")));
        simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
        simulation->SetString(QStringLiteral("Run.WorkingDirectory"), Remote(folder), QString());
        simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), {m_serverId}, {});
        simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), {2}, {});
    }
    std::unique_ptr<CUnstructuredRunDialog> dialog;
    if (fenro)
        dialog = std::make_unique<CFenroRunDialog>();
    else
        dialog = std::make_unique<CDorvaRunDialog>();
    dialog->SetSimulation(m_shown->SimulationId());
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QString shown;
    // Runs while the dialog is open. In the first row, column 0 holds the upload button and column
    // 1 the remote file name.
    runner.QueueDialog([&shown](QDialog &running) {
        auto *table = running.findChild<QTableWidget *>(QStringLiteral("m_pLocalRemoteGridTable"));
        table->cellWidget(0, 0)->findChild<QPushButton *>()->click();
        // Read straight after the click, so the upload has to be finished and the name entered by
        // the time click() returns. It is copied out because the checks come after the dialog.
        shown = table->cellWidget(0, 1)->findChild<QLineEdit *>()->text();
        // The dialog is cancelled, yet the checks below expect the uploaded grid and its name to
        // remain: the upload takes effect at once and does not wait for a start.
        return int(QDialog::Rejected);
    });
    DialogRunner::Run(*dialog);

    // The upload goes into a "grids" folder below the working directory and keeps the file's own
    // name. That folder was not made by the test.
    const QString remoteGrid = Remote(folder) + QStringLiteral("/grids/wing.grd");
    QCOMPARE(shown, remoteGrid);
    CItem *block = simulation->GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind).first();
    // The name must reach the block as well as the dialog, since the block is what a later run
    // works from.
    QCOMPARE(block->GetString(QStringLiteral("Grid.RemoteFileName"), QString()), remoteGrid);
    QCOMPARE(FenroRemoteRead(remoteGrid), FenroRemoteRead(m_folder.filePath(QStringLiteral("wing.grd"))));
    QVERIFY(Boxes().isEmpty());
}

void TestFenroRemoteRun::runStopContinueKillAndResults()
{
    // The space and the apostrophe are deliberate: the folder name ends up in a command on the
    // server, which breaks if the name is not quoted properly.
    const QString folder = QStringLiteral("capsule's run");
    QVERIFY(m_sshd.MakeDirectory(folder));
    const QString run = Remote(folder);
    // Every iteration leaves a copy of this result, as a remote run is told
    // nothing by the test's environment.
    const QString fixture = m_folder.filePath(QStringLiteral("fixture.cgns"));
    QVERIFY(FenroResultFixture::WriteResult(fixture, 1));
    QVERIFY(m_sshd.PutFile(folder + QStringLiteral("/result.cgns"), FenroRemoteRead(fixture)));
    CFenroSimulation *simulation = MakeRemoteSimulation(folder, {m_serverId}, {2});
    // The run's echo makes "side" a wall whatever its name.
    auto *block = dynamic_cast<CFenroUnsBlock *>(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).first());
    block->AddBC(QStringLiteral("side"), 0, false);
    auto module = std::make_unique<CFenroModule>();
    module->Initialize();
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    // One process object serves both runs, so the pointer is fetched once and stays in use until
    // the kill has been checked.
    CProcess *process = CSimulationManager::Instance()->GetProcess(m_shown->SimulationId());
    const qint64 id = m_shown->SimulationId();
    // Fetches the output anew on each call, so that the waits below see lines as they arrive.
    const auto output = [id] { return CSimulationManager::Instance()->GetProcessOutput(id).join(QLatin1Char('\n')); };

    // Started from the module: the grid uploaded, then Start.
    runner.QueueDialog([](QDialog &dialog) {
        // Upload first, start second: the grid must be on the server and its remote name known
        // before the run is prepared.
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pLocalRemoteGridTable"));
        table->cellWidget(0, 0)->findChild<QPushButton *>()->click();
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    });
    module->SlotStartRun();
    // The messages are passed along as the failure text, so a start that was refused says why.
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join(QLatin1Char('\n'))));
    QVERIFY(FenroRemoteWait([&] { return output().contains(QStringLiteral("iteration 2")); }));
    QCOMPARE(m_environment.window.terminalUpdates, 1);
    QCOMPARE(FenroRemoteRead(run + QStringLiteral("/fakesolver.args")),
             QByteArray("2\nmachinefile\n--f inputfile\ncwd ") + QFile::encodeName(QDir(run).canonicalPath()) + '\n');
    // Step 2 has to be there before the stop, as the analysis at the end asks for at least two
    // steps.
    QVERIFY(FenroRemoteWait([&] { return QFileInfo::exists(run + QStringLiteral("/plot/Wing-t2.fvlayout")); }));

    // Stop with the data saved: written on the server.
    runner.QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    module->SlotStopRun();
    // Read without waiting: the file has to be on the server when the slot returns.
    QCOMPARE(FenroRemoteRead(run + QStringLiteral("/fenro.ins")), QByteArray("stop\n"));
    QVERIFY(FenroRemoteWait([&] { return process->GetState() == QProcess::NotRunning; }));
    QVERIFY(QFileInfo(run + QStringLiteral("/save/Wing.sav")).isFile());
    // Removed as in the window test; a stop left lying there would end the next run as well.
    QVERIFY(QFile::remove(run + QStringLiteral("/fenro.ins")));

    // The next start continues from the saved data; a kill ends it there.
    runner.QueueDialog([](QDialog &dialog) {
        // No upload this time. The block still has the remote name of its grid from the first
        // start.
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    });
    runner.QueueMenuEntry(CFenroRunDialog::ContinueText());
    module->SlotStartRun();
    QVERIFY(runner.Transcript().contains(QStringLiteral("menu: Continue Simulation|Restart Simulation")));
    QVERIFY(FenroRemoteWait([&] { return output().contains(QStringLiteral("continuing 2 processes")); }));
    // Makes sure that the check can find the solver at all. Otherwise its absence after the kill
    // would prove nothing.
    QVERIFY(RunsIn(run));
    runner.QueueMenuEntry(CUnstructuredSolverModule::KillRunText());
    module->SlotStopRun();
    QVERIFY(FenroRemoteWait([&] { return process->GetState() == QProcess::NotRunning; }));
    // The state above is only this side's view of the run. The solver's own process on the server
    // must be gone too, which may take a moment longer.
    QVERIFY(FenroRemoteWait([&] { return !RunsIn(run); }));
    QVERIFY(!QFileInfo::exists(run + QStringLiteral("/fenro.ins")));
    QVERIFY(Boxes().isEmpty());
    // The module is taken down before the results are read, so the analysis works from the folder
    // alone.
    DeleteRunModule(module);

    // The results brought back and analysed.
    QTemporaryDir local;
    QVERIFY(local.isValid());
    // Made by the factory installed in initTestCase(), so it uses the test's known hosts file as
    // well.
    std::unique_ptr<IRemoteConnection> connection = RemoteConnections::Create();
    QVERIFY(connection->Connect(m_serverId));
    // The run folder is recreated by name inside the local one, which is why the analysis below
    // opens local.filePath(folder).
    QCOMPARE(connection->DownloadDirectory(run, local.path(), true), qint64(1));
    connection.reset();
    auto *analysed = new CFenroSimulation;
    // Shown in a viewer of its own, as the simulation that was run is still open in the other.
    CShown analysedShown(analysed, {kFenroRemoteViewer + 1});
    m_environment.prompt.QueueButton(PromptButton_No);
    QVERIFY(analysed->AnalyzeResultFolder(local.filePath(folder), true));
    // At least two, because the first run reached step 2; how many more there are depends on
    // timing.
    QVERIFY(analysed->GetTimeStepCount() >= 2);
    const QList<CItem *> blocks = analysed->GetItemsOfKind(CFenroSimulation::kBlockKind);
    QCOMPARE(blocks.size(), 1);
    const auto *result = dynamic_cast<const CFenroUnsBlock *>(blocks.first());
    QVERIFY(result);
    QMap<QString, qint64> types;
    for (qint64 bc : result->GetBCIds())
        types.insert(result->GetBCName(bc), result->GetInt64(QStringLiteral("BC.%1.BCType").arg(bc), 0));
    QCOMPARE(types.value(QStringLiteral("side")), qint64(0));
    QCOMPARE(types.value(QStringLiteral("wall")), qint64(0));
    // Neither the run's echo nor its name makes "inlet" a wall, so it shows that the rule does not
    // catch everything.
    QCOMPARE(types.value(QStringLiteral("inlet")), qint64(4));
    const QList<CItem *> logs = analysed->GetItemsOfKind(CFenroSimulation::kLogKind);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.first()->GetNamePart(0), QStringLiteral("convergence"));
    // cleanup() knows just the simulation in m_shown, so the data of this second one is removed
    // here, while its id can still be asked for.
    CSolutionManager::Instance()->RemoveItemSolutions(analysedShown.SimulationId(), -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(analysedShown.SimulationId());
}

QTEST_MAIN(TestFenroRemoteRun)
#include "tst_fenroremoterun.moc"
