// A remote Dorva run end to end on the tests' own loopback server: the run
// directory, whose name holds a blank and a single quote, is prepared over
// SFTP and the stand-in launcher runs there with the machine file, until its
// instruction file says stop; and the same from the main window's actions:
// the Start Run dialog uploads the grid and checks the server, and the stop
// menu writes the instruction file over SFTP.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "runcontrolfixture.h"

#include "core/services/preferences.h"
#include "core/services/process.h"
#include "core/services/secretstore.h"
#include "loopbacksshd.h"
#include "modules/dorva/dorvamodule.h"
#include "modules/unstructured/unsblock.h"
#include "remote/botanconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "remote/remotesolverrun.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
using namespace UnsFixture;

const qint64 kRemoteRunViewer = 97;
// Each call of WaitUntil gets its own deadline of this length. It is as long as the 60 seconds a
// single connection is given in initTestCase().
constexpr int kRemoteWaitMs = 60000;

// A file that cannot be opened reads as empty, the same as an empty file. The comparisons below
// expect some bytes, so a missing file fails them as a plain mismatch. The server's home is a
// directory on this machine, so its files can be read here without SFTP.
QByteArray ReadRunFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename Done>
bool WaitUntil(Done done)
{
    const QDeadlineTimer deadline(kRemoteWaitMs);
    // Woken every few milliseconds: done() asks what sends no event here.
    QTimer wake;
    wake.start(5);
    // The condition is asked before the deadline, so one that already holds returns true without
    // handling a single event.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // WaitForMoreEvents sleeps until an event arrives. The timer's tick ends that sleep, so
        // the deadline is looked at even when the run sends nothing.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
} // namespace

// Both tests share one server and its entry in the preferences. They stay apart by using a run
// directory and a viewer of their own.
class TestDorvaRemoteRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void launcherRunsInTheRunDirectory();
    void runFromTheWindowUploadsAndStops();

private:
    CRunEnvironment m_environment;
    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    // Stays -1 until the server is in the preferences; cleanupTestCase() removes an entry only for
    // a positive id.
    qint64 m_serverId = -1;
    RemoteConnections::Factory m_previousConnections;
    CProcess::RemoteRunFactory m_previousRuns;
};

// The server has to be up before anything else is prepared: its port, user, password and host key
// line go into the known hosts file and the preferences entry.
void TestDorvaRemoteRun::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    InitializeUiResources();
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    const QString knownHosts = m_folder.filePath(QStringLiteral("known_hosts"));
    QFile trusted(knownHosts);
    QVERIFY(trusted.open(QIODevice::WriteOnly));
    QVERIFY(trusted.write((m_sshd.KnownHostsLine() + QLatin1Char('\n')).toLatin1()) > 0);
    // Closing writes the buffered line out. The connections open the file by name later and would
    // not find the host key in it otherwise.
    trusted.close();
    // Set before the server is added, because AddRemoteServer() is handed the password.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    m_serverId = CPreferences::Instance()->AddRemoteServer(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                                           m_sshd.Port(), m_sshd.User(), 0, m_sshd.Password(),
                                                           QString());
    QVERIFY(m_serverId > 0);

    const QByteArray program = ReadRunFile(QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_dorva"));
    // ReadRunFile() gives no bytes for a program that was not built, so the size check stops here
    // instead of uploading an empty launcher.
    QVERIFY(program.size() > 1000);
    QVERIFY(m_sshd.PutFile(QStringLiteral("fakesolver_dorva"), program));
    // The run starts this file as a program, so it needs the execute bits: read, write and execute
    // for the owner, read and execute for the others. They are set straight on the disk.
    QVERIFY(QFile::setPermissions(m_sshd.Home() + QStringLiteral("/fakesolver_dorva"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther));

    // The path is captured by value because the factory is called long after this method has
    // returned.
    m_previousConnections = RemoteConnections::Install([knownHosts]() -> std::unique_ptr<IRemoteConnection> {
        SRemoteConnectionOptions options;
        options.knownHostsFile = knownHosts;
        // No file of this name is written here, so the line in the tests' own known hosts file is
        // what a connection has to go by.
        options.globalKnownHostsFile = knownHosts + QStringLiteral(".global");
        options.timeoutSeconds = 60;
        return std::make_unique<CBotanConnection>(options);
    });
    // Installing null hands back the factory that was in place, which cleanupTestCase() needs; the
    // run under test is installed after that.
    m_previousRuns = CProcess::InstallRemoteRunFactory(nullptr);
    CRemoteSolverRun::Install();
}

void TestDorvaRemoteRun::cleanupTestCase()
{
    CProcess::InstallRemoteRunFactory(m_previousRuns);
    RemoteConnections::Install(m_previousConnections);
    if (m_serverId > 0)
        CPreferences::Instance()->RemoveRemoteServer(m_serverId);
    m_sshd.Stop();
}

void TestDorvaRemoteRun::launcherRunsInTheRunDirectory()
{
    // Used in a shell command without quoting, this name would split at the blank and open a
    // string at the quote.
    const QString folder = QStringLiteral("wing's run");
    QVERIFY(m_sshd.MakeDirectory(folder));
    const QString directory = m_sshd.Home() + QLatin1Char('/') + folder;

    auto *simulation = new CTestDorvaSimulation;
    CShown shown(simulation, {kRemoteRunViewer});
    const qint64 id = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(id, -1));
    QVERIFY(block);
    block->SetNamePart(QStringLiteral("Wing"), 0);
    block->SetGridAbsoluteFileName(m_folder.filePath(QStringLiteral("Wing.cgns")));
    simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    simulation->SetString(QStringLiteral("Run.WorkingDirectory"), directory, QString());
    simulation->SetString(QStringLiteral("Run.SolverPath"), m_sshd.Home() + QStringLiteral("/fakesolver_dorva"),
                          QString());
    // The two lists belong together by position: the server at index 0 gets the count at index 0.
    // With the entry named "localhost" and the count 2, the machine file must read "localhost
    // slots=2".
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), {m_serverId}, {});
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), {2}, {});
    // The spy is set up before the start so that the first state changes are counted too.
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    CProcess *process = CSimulationManager::Instance()->GetProcess(shown.SimulationId());

    QVERIFY(simulation->StartRun());
    // The second iteration in the output shows that the launcher runs and that its text comes
    // back. The machine file is compared after this, when it must have been written.
    QVERIFY(WaitUntil([&] {
        return CSimulationManager::Instance()->GetProcessOutput(shown.SimulationId()).contains(
            QStringLiteral("iteration 2"));
    }));
    QCOMPARE(ReadRunFile(directory + QStringLiteral("/machinefile")), QByteArray("localhost slots=2\n"));
    QVERIFY(m_sshd.PutFile(folder + QStringLiteral("/dorva.ins"), "stop\n"));
    // Nothing kills the process here. It has to end by itself after reading the instruction file,
    // and it is given the same time as the start.
    QVERIFY(WaitUntil([&] { return process->GetState() == QProcess::NotRunning; }));
    QCOMPARE(ReadRunFile(directory + QStringLiteral("/fakesolver.args")),
             QByteArray("2\nmachinefile\n--f inputfile\ncwd ") + QFile::encodeName(QDir(directory).canonicalPath()) +
                 '\n');
    QVERIFY(QFileInfo(directory + QStringLiteral("/save/Wing.sav")).isFile());
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
    QVERIFY(!states.isEmpty());
}

void TestDorvaRemoteRun::runFromTheWindowUploadsAndStops()
{
    const QString folder = QStringLiteral("window run");
    QVERIFY(m_sshd.MakeDirectory(folder));
    const QString directory = m_sshd.Home() + QLatin1Char('/') + folder;
    const QString localGrid = m_folder.filePath(QStringLiteral("wing.grd"));
    // The content only has to be recognisable, since the test compares the uploaded copy byte by
    // byte.
    QVERIFY(WriteBytes(localGrid, "the grid's bytes"));

    auto *simulation = new CTestDorvaSimulation;
    CShown shown(simulation, {kRemoteRunViewer + 1});
    const qint64 id = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(id, -1));
    QVERIFY(block);
    block->SetNamePart(QStringLiteral("Wing"), 0);
    block->SetGridAbsoluteFileName(localGrid);
    simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    simulation->SetString(QStringLiteral("Run.WorkingDirectory"), directory, QString());
    simulation->SetString(QStringLiteral("Run.SolverPath"), m_sshd.Home() + QStringLiteral("/fakesolver_dorva"),
                          QString());
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), {m_serverId}, {});
    simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), {2}, {});
    // The module's slots are called without an id, so the window has to name the viewer and the
    // simulation before they run.
    m_environment.window.activeViewer = kRemoteRunViewer + 1;
    m_environment.window.activeSimulation = shown.SimulationId();
    auto module = std::make_unique<CDorvaModule>();
    module->Initialize();
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    CProcess *process = CSimulationManager::Instance()->GetProcess(shown.SimulationId());

    QString shownGrid;
    // The script is queued before SlotStartRun() opens the dialog. It clicks the button in the
    // first row, reads the path shown beside it and only then presses Start, while the dialog's
    // widgets are still in use.
    runner.QueueDialog([&shownGrid](QDialog &dialog) {
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pLocalRemoteGridTable"));
        table->cellWidget(0, 0)->findChild<QPushButton *>()->click();
        shownGrid = table->cellWidget(0, 1)->findChild<QLineEdit *>()->text();
        dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"))->click();
        return dialog.result();
    });
    module->SlotStartRun();
    // The upload goes into "grids" below the run directory and keeps the local file's name. The
    // dialog, the block and the server's disk must agree on this path.
    const QString remoteGrid = directory + QStringLiteral("/grids/wing.grd");
    QCOMPARE(shownGrid, remoteGrid);
    QCOMPARE(block->GetString(QStringLiteral("Grid.RemoteFileName"), QString()), remoteGrid);
    QCOMPARE(ReadRunFile(remoteGrid), QByteArray("the grid's bytes"));
    QVERIFY(WaitUntil([&] {
        return CSimulationManager::Instance()->GetProcessOutput(shown.SimulationId()).contains(
            QStringLiteral("iteration 2"));
    }));
    QCOMPARE(m_environment.window.terminalUpdates, 1);

    runner.QueueMenuEntry(CUnstructuredSolverModule::StopRunText());
    module->SlotStopRun();
    // Read without waiting: the instruction file has to be complete when SlotStopRun() returns.
    // The wait that follows is for the launcher to notice it.
    QCOMPARE(ReadRunFile(directory + QStringLiteral("/dorva.ins")), QByteArray("stop\n"));
    QVERIFY(WaitUntil([&] { return process->GetState() == QProcess::NotRunning; }));
    QVERIFY(QFileInfo(directory + QStringLiteral("/save/Wing.sav")).isFile());
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
    DeleteRunModule(module);
}

QTEST_MAIN(TestDorvaRemoteRun)
#include "tst_dorvaremoterun.moc"
