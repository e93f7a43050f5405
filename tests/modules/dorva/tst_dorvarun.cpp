// Preparing a Dorva run directory and starting the solver: local runs of the
// stand-in solver through the simulation's process, the failures in the order
// the user meets them, the remote preparation over a recording connection
// (directories one level, the input file from memory, the machine file), and
// the remote command line run by a real shell in directories whose names a
// shell would otherwise misread.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "recordingconnection.h"

#include "core/services/preferences.h"
#include "core/services/process.h"
#include "modules/unstructured/results/echofile.h"
#include "modules/unstructured/unsblock.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "remote/remotesolverrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;
using RecordingRemote::CRecordingConnection;
using RecordingRemote::SConnectionScript;
using RecordingRemote::WriteFileBytes;

// startUsesTheKindsPreparation() shows a second simulation and takes the next id, 92, for it.
const qint64 kRunViewer = 91;
// The build defines VORNA_BINARY_DIR as a string literal, which the compiler joins with the rest
// of the path.
const QString kFakeSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_dorva");
// An upper limit of one minute; the waits return as soon as their condition holds.
constexpr int kDorvaRunWaitMs = 60000;

// A file that cannot be opened gives empty bytes, the same as an empty file. A comparison with
// non-empty bytes fails in both cases.
QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The remote run as the process sees it: the command the real runner would
// build is kept, and the run "starts" without a server.
class CRecordingSolverRun : public IRemoteSolverRun
{
public:
    // The list belongs to the caller and must outlive this object.
    explicit CRecordingSolverRun(QList<QPair<qint64, QByteArray>> *runs) : m_runs(runs) {}
    QByteArray CommandForProgram(const QString &directory, const QString &program, const QStringList &arguments,
                                 QString *error) const override
    {
        // The command is built by the real class, so the recorded bytes carry its real quoting.
        return m_real.CommandForProgram(directory, program, arguments, error);
    }
    QByteArray CommandForLine(const QString &line, QString *error) const override
    {
        return m_real.CommandForLine(line, error);
    }
    // Reports success without starting anything, so no later event ends such a run; cleanup() sets
    // the state itself.
    bool Run(qint64 serverId, const QByteArray &command) override
    {
        m_runs->append(qMakePair(serverId, command));
        return true;
    }
    void Kill() override {}
    qint64 GetRunnerId() const override { return -1; }

private:
    QList<QPair<qint64, QByteArray>> *m_runs;
    // Serves the two command builders alone; its own Run() is not called.
    CRemoteSolverRun m_real{nullptr};
};

// A kind with a preparation of its own, which refuses.
class CRefusingPreparation : public CTestDorvaSimulation
{
public:
    // Counts the call and refuses, so a test can tell that StartRun() came through this override
    // and stopped at its answer.
    bool PrepareRunDirectory() override
    {
        ++preparations;
        return false;
    }
    int preparations = 0;
};

// Every box asked, as "title: text".
QStringList Boxes(const CScriptedPromptService &prompt)
{
    // One entry per box, in the order asked. The two-argument arg() fills both places in one pass,
    // so a "%2" inside a title would not be replaced.
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}
} // namespace

class TestDorvaRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void localRunStartsAndStops();
    void continuedRunKeepsOutput();
    void startWhileRunningDoesNothing();
    void missingProgram();
    void startUsesTheKindsPreparation();
    void solverRefusesMalformedInput();
    void localFailures_data();
    void localFailures();
    void unwritableInputFile();

    void remotePreparation_data();
    void remotePreparation();
    void remoteFailures_data();
    void remoteFailures();
    void remoteStartCommand_data();
    void remoteStartCommand();
    void remoteCommandLineInShell_data();
    void remoteCommandLineInShell();

private:
    // Looked up anew on each call by the simulation's id. It can be null, which cleanup() checks
    // for.
    CProcess *Process() const { return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId()); }
    QString RunPath(const QString &name) const { return m_runDirectory + QLatin1Char('/') + name; }
    // Servers under "Remote": id -> name.
    void ConfigureServers(const QMap<qint64, QString> &servers);
    void SetRemoteRun(const QVector<qint64> &ids, const QVector<qint64> &counts, qint64 method);
    bool WaitForState(QSignalSpy &spy, QProcess::ProcessState state);
    bool WaitForOutput(const QString &text);

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // The recording connections get a pointer to this one script, so a test can set refusals
    // before the run and read the calls after it.
    SConnectionScript m_script;
    // The factories that were in place before init(), kept so that cleanup() can reinstall them.
    RemoteConnections::Factory m_oldConnections;
    CProcess::RemoteRunFactory m_oldRuns;
    // One entry per remote start: the server id and the command bytes.
    QList<QPair<qint64, QByteArray>> m_runs;
};

void TestDorvaRun::init()
{
    // Lets QSignalSpy hold the process state in a QVariant, from which WaitForState() reads it.
    qRegisterMetaType<QProcess::ProcessState>();
    // Set in the test's own environment, which the local solver processes inherit.
    qputenv("FAKESOLVER_INTERVAL_MS", "20");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runDirectory = m_dir->filePath(QStringLiteral("run"));
    // Made here because the preparation creates subdirectories and not the run directory itself.
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_simulation = new CTestDorvaSimulation;
    GiveTablesAStartPoint(m_simulation->GetSolver());
    // A fixed stamp, so an upload and an export a minute apart write the same header.
    m_simulation->SetInputFileClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33)); });
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kRunViewer});
    const qint64 id = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(id, -1));
    QVERIFY(block);
    // The name comes back in the input file, in the echo and in save/Wing.sav, and the tests look
    // for it there.
    block->SetNamePart(QStringLiteral("Wing"), 0);
    // No such grid file is written; the run tests need the path and not the grid.
    block->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("Wing.cgns")));
    block->AddBC(QStringLiteral("wall"), 0, false);
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), m_runDirectory, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kFakeSolver, QString());
    // Differs from the default 1, so the count shows up in the solver's arguments and output.
    m_simulation->SetInt64(QStringLiteral("Run.ProcessCount"), 3, 1);
    // The test object is the same for all tests, so the records of the previous one are dropped.
    m_script = SConnectionScript();
    m_runs.clear();
    // Install() hands back the factory it replaces. The new one captures this object and must not
    // stay installed after the test.
    m_oldConnections = RemoteConnections::Install(
        [this]() -> std::unique_ptr<IRemoteConnection> { return std::make_unique<CRecordingConnection>(&m_script); });
    m_oldRuns = CProcess::InstallRemoteRunFactory([this](CProcess *) -> std::unique_ptr<IRemoteSolverRun> {
        return std::make_unique<CRecordingSolverRun>(&m_runs);
    });
    // Tests compare the whole transcript, so anything asked during setup must not be in it.
    m_environment.prompt.ClearTranscript();
}

void TestDorvaRun::cleanup()
{
    if (CProcess *process = Process()) {
        // A recorded remote run has no program behind it and its Kill() does nothing, so the state
        // is set by hand. A local run is killed and waited for, so that it no longer writes into
        // the directory removed below.
        if (process->GetServerId() != -1)
            process->SetState(QProcess::NotRunning);
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kDorvaRunWaitMs);
        }
    }
    RemoteConnections::Install(m_oldConnections);
    CProcess::InstallRemoteRunFactory(m_oldRuns);
    // The preferences are a single shared instance, so servers left here would appear in the next
    // test.
    CPreferences::Instance()->RemoveSubPack(QStringLiteral("Remote"));
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

void TestDorvaRun::ConfigureServers(const QMap<qint64, QString> &servers)
{
    CPreferences *preferences = CPreferences::Instance();
    // Servers from an earlier call go first, so exactly those in the map are configured. An id 1
    // named alpha becomes "Remote.1.Name".
    preferences->RemoveSubPack(QStringLiteral("Remote"));
    for (auto it = servers.cbegin(); it != servers.cend(); ++it)
        preferences->SetString(QStringLiteral("Remote.%1.Name").arg(it.key()), it.value(), QStringLiteral("-"));
}

// The two lists belong together by position: ids {5, 1} with counts {7, 4} give server 5 seven
// processes and server 1 four. An id need not be configured, and several tests rely on that.
void TestDorvaRun::SetRemoteRun(const QVector<qint64> &ids, const QVector<qint64> &counts, qint64 method)
{
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), ids, {});
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), counts, {});
    m_simulation->SetInt64(QStringLiteral("Run.ParallelMethod"), method, 0);
}

bool TestDorvaRun::WaitForState(QSignalSpy &spy, QProcess::ProcessState state)
{
    // Looks through all signals recorded so far, so a state already passed still counts. A test
    // that waits for the same state again must clear the spy first. The state is the second
    // argument of the signal, after the simulation id.
    const auto seen = [&spy, state] {
        for (const QList<QVariant> &arguments : spy) {
            if (arguments.at(1).value<QProcess::ProcessState>() == state)
                return true;
        }
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    // Waiting in slices of 200 ms runs the event loop and looks again after each, so a signal for
    // some other state does not end the wait.
    while (!seen() && timer.elapsed() < kDorvaRunWaitMs)
        spy.wait(200);
    // One last look, in case the state arrived in the final slice.
    return seen();
}

bool TestDorvaRun::WaitForOutput(const QString &text)
{
    const qint64 id = m_shown->SimulationId();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kDorvaRunWaitMs) {
        // The lines are joined with line feeds, so a text within a line is found wherever it
        // stands in the output.
        if (CSimulationManager::Instance()->GetProcessOutput(id).join(QLatin1Char('\n')).contains(text))
            return true;
        // Runs the event loop; without it the solver's output would not be delivered while this
        // loop turns.
        QTest::qWait(20);
    }
    return false;
}

void TestDorvaRun::localRunStartsAndStops()
{
    // A "save" left by an earlier run counts as made; an old input file is replaced.
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("save"))));
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("inputfile")), "old"));
    // Set up before the start, so that Starting is the first state recorded.
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);

    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForState(states, QProcess::Running));
    QCOMPARE(states.first().at(0).toLongLong(), m_shown->SimulationId());
    QCOMPARE(states.first().at(1).value<QProcess::ProcessState>(), QProcess::Starting);
    for (const char *name : {"save", "plot", "log"})
        QVERIFY2(QFileInfo(RunPath(QLatin1String(name))).isDir(), name);
    // The old content "old" does not hold this text, so finding it shows that the file was written
    // anew.
    QVERIFY(ReadFileBytes(RunPath(QStringLiteral("inputfile"))).contains("-name Wing"));
    QCOMPARE(Process()->GetWorkingDirectory(), m_runDirectory);
    QCOMPARE(Process()->GetServerId(), qint64(-1));

    // Waits until the solver has iterated before the stop file is written, so that the run is
    // ended from outside while it is working.
    QVERIFY(WaitForOutput(QStringLiteral("iteration 2")));
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("dorva.ins")), "stop\n"));
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY(!m_simulation->IsRunning());
    QCOMPARE(ReadFileBytes(RunPath(QStringLiteral("fakesolver.args"))),
             QByteArray("3\n--f inputfile\ncwd ") + QFile::encodeName(QDir(m_runDirectory).canonicalPath()) + '\n');
    QVERIFY(QFileInfo(RunPath(QStringLiteral("save/Wing.sav"))).isFile());
    // A run that goes well asks nothing and reports nothing.
    QVERIFY(m_environment.prompt.Transcript().isEmpty());

    // The run's echo reads back with the block and boundary condition written.
    SEchoFile echo;
    // Read after the run has ended, from the newest echo file in the run directory.
    QVERIFY(echo.Read(FindNewestEchoFile(m_runDirectory)));
    QCOMPARE(echo.blocks.size(), 1);
    QCOMPARE(echo.blocks.first().name, QStringLiteral("Wing"));
    QCOMPARE(echo.blocks.first().cgnsPrefix, QStringLiteral("./plot/Wing"));
    QCOMPARE(echo.boundaryConditions.size(), 1);
    QCOMPARE(echo.boundaryConditions.first().name, QStringLiteral("wall"));
}

void TestDorvaRun::continuedRunKeepsOutput()
{
    const qint64 id = m_shown->SimulationId();
    CSimulationManager *manager = CSimulationManager::Instance();
    // Written before the start, so the first run ends without the test having to step in while it
    // works.
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("dorva.ins")), "stop\n"));
    QSignalSpy states(manager, &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY(WaitForOutput(QStringLiteral("starting 3 processes")));

    m_simulation->SetContinueRun(true);
    QVERIFY(m_simulation->IsContinueRun());
    // Without this the NotRunning of the first run would satisfy the next wait at once.
    states.clear();
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY(WaitForOutput(QStringLiteral("continuing 3 processes")));
    // The first run's text must still be there beside the new text.
    QVERIFY(manager->GetProcessOutput(id).join(QLatin1Char('\n')).contains(QStringLiteral("starting 3 processes")));
    // The first two lines are the process count and the solver's argument; the working directory
    // that follows is left out. Continuing adds the solve and load options inside the same single
    // argument.
    QCOMPARE(ReadFileBytes(RunPath(QStringLiteral("fakesolver.args"))).split('\n').mid(0, 2),
             (QList<QByteArray>{"3", "--f inputfile --solve -load.path ./save/"}));

    // A new run starts with an empty terminal.
    m_simulation->SetContinueRun(false);
    states.clear();
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY(WaitForOutput(QStringLiteral("starting 3 processes")));
    const QString output = manager->GetProcessOutput(id).join(QLatin1Char('\n'));
    QVERIFY(!output.contains(QStringLiteral("continuing")));
    // The first run printed the same line, so a terminal that was not emptied would show it twice.
    QCOMPARE(output.count(QStringLiteral("starting 3 processes")), 1);
}

void TestDorvaRun::startWhileRunningDoesNothing()
{
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForState(states, QProcess::Running));
    // The input file and the log directory are taken away during the run, because a second
    // preparation would bring them back and so give itself away.
    QVERIFY(QFile::remove(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(QDir(RunPath(QStringLiteral("log"))).removeRecursively());

    // Starting again still returns true, since a run is under way.
    QVERIFY(m_simulation->StartRun());
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("log"))));
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("dorva.ins")), "stop\n"));
    QVERIFY(WaitForState(states, QProcess::NotRunning));
}

void TestDorvaRun::missingProgram()
{
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), m_dir->filePath(QStringLiteral("no-such-solver")),
                            QString());
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    // Whether the start fails at once or a moment later, nothing stays at Starting.
    m_simulation->StartRun();
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QVERIFY(!Process()->GetErrorString().isEmpty());
    // The terminal must name the program, so that the user sees there what could not be started.
    QVERIFY(WaitForOutput(QStringLiteral("no-such-solver")));
}

void TestDorvaRun::startUsesTheKindsPreparation()
{
    auto *other = new CRefusingPreparation;
    CShown shown(other, {kRunViewer + 1});
    other->SetString(QStringLiteral("Run.WorkingDirectory"), m_runDirectory, QString());
    other->SetString(QStringLiteral("Run.SolverPath"), kFakeSolver, QString());
    // StartRun() must go through the virtual call and give up when it refuses.
    QVERIFY(!other->StartRun());
    QCOMPARE(other->preparations, 1);
    QCOMPARE(CSimulationManager::Instance()->GetProcess(shown.SimulationId())->GetState(), QProcess::NotRunning);
    // The directory stays empty, so the ordinary preparation did not run as well.
    QVERIFY(QDir(m_runDirectory).isEmpty());
}

void TestDorvaRun::solverRefusesMalformedInput()
{
    // The stand-in must refuse what a real solver could not read, or the run
    // tests would pass on any input file.
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("save"))));
    // The save directory exists, so the refusal comes from this text. It has a boundary condition
    // but no "--uns" block, unlike the input used further down.
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("inputfile")), "--parallel\n--bc\n\t-name wall\n"));
    QProcess solver;
    solver.setWorkingDirectory(m_runDirectory);
    // Two arguments: the process count, and the options as one text, as StartRun() passes them.
    solver.start(kFakeSolver, {QStringLiteral("2"), QStringLiteral("--f inputfile")});
    QVERIFY(solver.waitForFinished(kDorvaRunWaitMs));
    QCOMPARE(solver.exitCode(), 2);
    // Nor does a continued run go on without the save entry.
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("inputfile")), "--parallel\n--uns\n\t-name Wing\n"));
    // This input is well formed and the save directory is empty, so the different exit code, 4
    // instead of 2, belongs to the missing save entry.
    solver.start(kFakeSolver, {QStringLiteral("2"), QStringLiteral("--f inputfile --solve -load.path ./save/")});
    QVERIFY(solver.waitForFinished(kDorvaRunWaitMs));
    QCOMPARE(solver.exitCode(), 4);
}

void TestDorvaRun::localFailures_data()
{
    // The directories are made in the order save, plot, log. With a file named plot in the way,
    // save exists afterwards, log does not, and the box names plot.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("made");

    // A file where a directory belongs stops the preparation at that name.
    QTest::newRow("save") << QStringLiteral("save") << QStringLiteral("save") << QStringList();
    QTest::newRow("plot") << QStringLiteral("plot") << QStringLiteral("plot") << QStringList{QStringLiteral("save")};
    QTest::newRow("log") << QStringLiteral("log") << QStringLiteral("log")
                         << QStringList{QStringLiteral("save"), QStringLiteral("plot")};
    // The run directory itself is never made.
    QTest::newRow("no run directory") << QString() << QStringLiteral("save") << QStringList();
}

void TestDorvaRun::localFailures()
{
    QFETCH(QString, blocker);
    QFETCH(QString, failing);
    QFETCH(QStringList, made);
    // An empty blocker means that the run directory itself is removed, so making save, the first
    // name, fails.
    if (blocker.isEmpty()) {
        QVERIFY(QDir(m_runDirectory).removeRecursively());
    } else {
        QVERIFY(WriteFileBytes(RunPath(blocker), "a file"));
    }

    QVERIFY(!m_simulation->StartRun());
    // The whole list is compared: one box for the first failure and none for the steps after it.
    QCOMPARE(Boxes(m_environment.prompt),
             QStringList{QStringLiteral("Create Directory: Failed to create directory %1").arg(RunPath(failing))});
    QCOMPARE(m_environment.prompt.Transcript().first().icon, PromptIcon_Critical);
    for (const QString &name : {QStringLiteral("save"), QStringLiteral("plot"), QStringLiteral("log")})
        QCOMPARE(QFileInfo(RunPath(name)).isDir(), made.contains(name));
    // The input file comes after the directories and must not be written when one of them fails.
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("inputfile"))));
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
}

void TestDorvaRun::unwritableInputFile()
{
    // A directory of that name keeps a file from being opened for writing there.
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(!m_simulation->StartRun());
    const QStringList boxes = Boxes(m_environment.prompt);
    QVERIFY(!boxes.isEmpty());
    // Other boxes may come first, so the last one is compared.
    QCOMPARE(boxes.last(),
             QStringLiteral("Input File: Failed to create input file %1").arg(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("fakesolver.args"))));
}

void TestDorvaRun::remotePreparation_data()
{
    // The test lists servers 5, 1, 2, 3 with counts 7, 4, 0, 2. Servers 5 and 2 drop out, which
    // leaves 4 slots for alpha and 2 for gamma. An empty value means that no machine file is
    // uploaded.
    QTest::addColumn<qint64>("method");
    QTest::addColumn<QByteArray>("machineFile");

    // Server 2 runs nothing, server 5 is no longer configured.
    QTest::newRow("method 0") << qint64(0) << QByteArray("alpha slots=4\ngamma slots=2\n");
    QTest::newRow("method 2") << qint64(2) << QByteArray("alpha slots=4\ngamma slots=2\n");
    QTest::newRow("method 1: none") << qint64(1) << QByteArray();
}

void TestDorvaRun::remotePreparation()
{
    QFETCH(qint64, method);
    QFETCH(QByteArray, machineFile);
    ConfigureServers({{1, QStringLiteral("alpha")}, {2, QStringLiteral("beta")}, {3, QStringLiteral("gamma")}});
    SetRemoteRun({5, 1, 2, 3}, {7, 4, 0, 2}, method);
    // One directory is there beforehand, yet the expected calls still hold its mkdir: an existing
    // directory is asked for like the others and does not stop the preparation.
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("plot"))));
    // A left-over file tells the rows apart: it is replaced when a machine file is uploaded and
    // stays as it was with method 1.
    QVERIFY(WriteFileBytes(RunPath(QStringLiteral("machinefile")), "stale slots=1\n"));

    QVERIFY(m_simulation->PrepareRunDirectory());
    // Server 5 is listed first but not configured, so the connection goes to server 1, the next in
    // the list.
    QStringList expected{QStringLiteral("connect 1"), QStringLiteral("mkdir %1").arg(RunPath(QStringLiteral("save"))),
                         QStringLiteral("mkdir %1").arg(RunPath(QStringLiteral("plot"))),
                         QStringLiteral("mkdir %1").arg(RunPath(QStringLiteral("log"))),
                         QStringLiteral("write %1").arg(RunPath(QStringLiteral("inputfile")))};
    if (!machineFile.isEmpty())
        expected << QStringLiteral("write %1").arg(RunPath(QStringLiteral("machinefile")));
    // The order counts: connect, the three directories, the input file, and the machine file last.
    QCOMPARE(m_script.calls, expected);
    QVERIFY(m_environment.prompt.Transcript().isEmpty());

    // The uploaded input file is the one an export writes.
    QVERIFY(m_simulation->ExportInputFile(m_dir->filePath(QStringLiteral("exported")), false));
    // The recording connection puts uploads at the same path on this machine, so both files can be
    // read locally.
    QCOMPARE(ReadFileBytes(RunPath(QStringLiteral("inputfile"))),
             ReadFileBytes(m_dir->filePath(QStringLiteral("exported"))));
    QCOMPARE(ReadFileBytes(RunPath(QStringLiteral("machinefile"))),
             machineFile.isEmpty() ? QByteArray("stale slots=1\n") : machineFile);
}

void TestDorvaRun::remoteFailures_data()
{
    // The call count shows how far the preparation came: 1 for the connection, 4 with the three
    // directories, 5 with the input file, 6 with the machine file. A refused plot therefore stops
    // at 3.
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("refusedDirectory");
    QTest::addColumn<QString>("refusedUpload");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("callCount");

    const QString connection = QStringLiteral("Connection: Failed to connect to remote server");
    // Neither id is configured, so there is nothing to connect to and no call is made.
    QTest::newRow("no listed server exists")
        << QVector<qint64>{8, 9} << QVector<qint64>{1, 1} << true << QString() << QString() << connection << 0;
    QTest::newRow("server refuses") << QVector<qint64>{1} << QVector<qint64>{2} << false << QString() << QString()
                                    << connection << 1;
    QTest::newRow("plot refused") << QVector<qint64>{1} << QVector<qint64>{2} << true << QStringLiteral("plot")
                                  << QString() << QStringLiteral("Create Directory: Failed to create directory %1/plot")
                                  << 3;
    QTest::newRow("input upload fails")
        << QVector<qint64>{1} << QVector<qint64>{2} << true << QString() << QStringLiteral("inputfile")
        << QStringLiteral("Input File: Failed to create input file %1/inputfile") << 5;
    const QString machineFile = QStringLiteral("Machine File: Failed to create machine file %1/machinefile");
    // No server is left to write a line for, so the failure comes before the upload and the count
    // stays at 5, against 6 when the upload itself fails.
    QTest::newRow("every count 0") << QVector<qint64>{1, 2} << QVector<qint64>{0, 0} << true << QString()
                                   << QString() << machineFile << 5;
    QTest::newRow("machine upload fails")
        << QVector<qint64>{1} << QVector<qint64>{2} << true << QString() << QStringLiteral("machinefile")
        << machineFile << 6;
    // The name of server 4 contains a blank and is turned down before the machine file is
    // uploaded.
    QTest::newRow("unsafe server name") << QVector<qint64>{4} << QVector<qint64>{2} << true << QString() << QString()
                                        << machineFile << 5;
}

void TestDorvaRun::remoteFailures()
{
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(bool, connects);
    QFETCH(QString, refusedDirectory);
    QFETCH(QString, refusedUpload);
    QFETCH(QString, box);
    QFETCH(int, callCount);
    ConfigureServers({{1, QStringLiteral("alpha")}, {2, QStringLiteral("beta")}, {4, QStringLiteral("evil host")}});
    SetRemoteRun(ids, counts, 0);
    m_script.connects = connects;
    if (!refusedDirectory.isEmpty())
        m_script.refusedDirectory = RunPath(refusedDirectory);
    if (!refusedUpload.isEmpty())
        m_script.refusedUpload = RunPath(refusedUpload);

    QVERIFY(!m_simulation->StartRun());
    // The connection text has no place for a path, and arg() would print a warning on it.
    const QString expected = box.contains(QLatin1String("%1")) ? box.arg(m_runDirectory) : box;
    QCOMPARE(Boxes(m_environment.prompt), QStringList{expected});
    QCOMPARE(m_script.calls.size(), callCount);
    // A failed preparation must not go on to start anything on the server.
    QVERIFY(m_runs.isEmpty());
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    // Without a server the run must not fall back to preparing the directory on this machine.
    if (callCount == 0)
        QVERIFY(QDir(m_runDirectory).isEmpty());
}

void TestDorvaRun::remoteStartCommand_data()
{
    QTest::addColumn<bool>("continued");
    QTest::addColumn<QString>("solverArguments");

    // The options reach the remote launcher as one quoted word, just as they are one argument in a
    // local run.
    QTest::newRow("new") << false << QStringLiteral("'--f inputfile'");
    QTest::newRow("continued") << true << QStringLiteral("'--f inputfile --solve -load.path ./save/'");
}

void TestDorvaRun::remoteStartCommand()
{
    QFETCH(bool, continued);
    QFETCH(QString, solverArguments);
    ConfigureServers({{1, QStringLiteral("alpha")}, {3, QStringLiteral("gamma")}});
    // Server 5 is not configured, so the run goes to server 3, the first in the list that exists,
    // and not to the lowest id. The process count is 2 + 4 = 6; the 9 of server 5 is left out.
    SetRemoteRun({5, 3, 1}, {9, 2, 4}, 0);
    // The blank in the path shows that the program is quoted.
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), QStringLiteral("/opt/mpi run/launch"), QString());
    m_simulation->SetContinueRun(continued);

    QVERIFY(m_simulation->StartRun());
    QCOMPARE(m_runs.size(), 1);
    QCOMPARE(m_runs.first().first, qint64(3));
    QCOMPARE(Process()->GetServerId(), qint64(3));
    QCOMPARE(Process()->GetWorkingDirectory(), m_runDirectory);
    // The shell prints its own process id, and exec then replaces it with the solver, which keeps
    // that id. The && keeps the solver from starting when the directory cannot be entered.
    const QString expected = QStringLiteral("echo pid $$; cd -- '%1' && exec '/opt/mpi run/launch' '6' machinefile %2")
                                 .arg(m_runDirectory, solverArguments);
    QCOMPARE(QString::fromUtf8(m_runs.first().second), expected);
}

void TestDorvaRun::remoteCommandLineInShell_data()
{
    // The directory names hold characters that a shell would split, expand or run. In the last row
    // the directory is not made, so the command must fail without running any part of the name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    QTest::newRow("blank") << QStringLiteral("my run") << true;
    QTest::newRow("single quote") << QStringLiteral("it's") << true;
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << true;
    QTest::newRow("dollar") << QStringLiteral("$HOME x") << true;
    QTest::newRow("semicolon") << QStringLiteral("a; touch pwned") << true;
    QTest::newRow("backquote") << QStringLiteral("`touch pwned`") << true;
    QTest::newRow("missing") << QStringLiteral("gone; touch pwned") << false;
}

void TestDorvaRun::remoteCommandLineInShell()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    // The account's shell starts in its home; the run must happen in the
    // named directory or not at all.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home));
    const QString directory = m_dir->filePath(name);
    if (exists) {
        QVERIFY(QDir().mkdir(directory));
        // The command line starts the solver and prepares nothing, so the test lays out the
        // directories and files itself.
        QVERIFY(QDir().mkdir(directory + QStringLiteral("/save")));
        QVERIFY(QDir().mkdir(directory + QStringLiteral("/log")));
        QVERIFY(WriteFileBytes(directory + QStringLiteral("/inputfile"), "--parallel\n--uns\n\t-name Wing\n"));
        QVERIFY(WriteFileBytes(directory + QStringLiteral("/machinefile"), "alpha slots=2\n"));
    }
    // A static function, so the line is built here without a simulation.
    const QString line =
        CDorvaSimulation::RemoteRunCommandLine(directory, kFakeSolver, 2, QStringLiteral("--f inputfile"));
    QVERIFY(!line.isEmpty());
    QString error;
    const QByteArray command = CRemoteSolverRun(nullptr).CommandForLine(line, &error);
    QVERIFY2(!command.isEmpty(), qPrintable(error));

    QProcess shell;
    shell.setWorkingDirectory(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FAKESOLVER_INTERVAL_MS"), QStringLiteral("10"));
    shell.setProcessEnvironment(environment);
    // Written before the shell starts, so the solver finds it and ends without help.
    if (exists)
        QVERIFY(WriteFileBytes(directory + QStringLiteral("/dorva.ins"), "stop\n"));
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(command)});
    QVERIFY(shell.waitForFinished(kDorvaRunWaitMs));
    // Exit code 0 is expected exactly when the directory exists; otherwise cd fails, exec is
    // skipped, and the shell returns a failure.
    QCOMPARE(shell.exitCode() == 0, exists);
    // Neither the solver nor a piece of the directory name may have run in the home directory.
    QVERIFY(QDir(home).isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("pwned"))));
    if (exists) {
        // The remote form has "machinefile" between the count and the options. The recorded
        // working directory shows that the unusual name was entered exactly as written.
        QCOMPARE(ReadFileBytes(directory + QStringLiteral("/fakesolver.args")),
                 QByteArray("2\nmachinefile\n--f inputfile\ncwd ") + QFile::encodeName(QDir(directory).canonicalPath())
                     + '\n');
        QVERIFY(QFileInfo(directory + QStringLiteral("/save/Wing.sav")).isFile());
    }
}

QTEST_MAIN(TestDorvaRun)
#include "tst_dorvarun.moc"
