// A simulation's solver process run on the loopback server: the solver
// stand-in in the throwaway user's home, started through the real remote
// road into the real simulation manager. States 1, 2, 0; lines in the
// manager while it runs; stopped by its instruction file; words that reach
// the program unchanged; a kill that ends the program (also one that ignores
// TERM, also one that is no child of exec, also one asked before the pid
// line came); a failed connection reported.

#include "../core/plaindoubles.h"
#include "core/services/process.h"
#include "core/services/secretstore.h"
#include "frame/simulationmanager.h"
#include "remote/remotecommandline.h"
#include "remote/remoteconnectionfactory.h"
#include "remote/remotesolverrun.h"
#include "remotetestsupport.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/types.h>

namespace
{
// These tests only need a simulation that owns a process, so CreateItem makes nothing and answers
// -1.
class CRunSimulation : public CPlainSimulation
{
public:
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

CSimulationManager *Runs()
{
    return CSimulationManager::Instance();
}

// The manager signals the states of its simulations through one signal, with the id as the first
// argument and the state as the second. This keeps the states of one simulation in order, repeats
// included. As numbers, a full run reads 1, 2, 0: starting, running, not running.
QList<int> StatesOf(const QSignalSpy &spy, qint64 simulationId)
{
    QList<int> states;
    for (const QList<QVariant> &signal : spy) {
        if (signal.at(0).toLongLong() == simulationId)
            states.append(signal.at(1).value<QProcess::ProcessState>());
    }
    return states;
}

bool HasLine(qint64 simulationId, const QString &line)
{
    return Runs()->GetProcessOutput(simulationId).contains(line);
}

// The number after "<prefix>" on the first line that has it; -1 when none.
qint64 NumberAfter(const QStringList &lines, const QString &prefix)
{
    for (const QString &line : lines) {
        // The prefix has to open the line. "pid " therefore finds the shell's line and passes over
        // "solver pid 77". Text that is no number gives 0, which is why callers ask for more than
        // 1.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toLongLong();
    }
    return -1;
}

// The words the stand-in printed back, in order.
QStringList Arguments(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("arg [")) && line.endsWith(QLatin1Char(']')))
            words.append(line.mid(5, line.size() - 6));
    }
    return words;
}
} // namespace

class TestSolverProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void runsUntilItsInstructionFileSaysStop();
    void commandLineRunsAsBuilt();
    void wordsArriveUnchanged_data();
    void wordsArriveUnchanged();
    void workingDirectoryStartingWithADash_data();
    void workingDirectoryStartingWithADash();
    void killEndsTheProgram_data();
    void killEndsTheProgram();
    void lastLineWithoutItsEnd();
    void chattyRunKeepsEveryLine();
    void failedConnectionIsReported_data();
    void failedConnectionIsReported();

private:
    // Adds a simulation whose process is set to the loopback server, and returns its id. A test
    // may still change the server before it starts the process.
    qint64 AddRun();
    QString Solver() const { return m_sshd.Home() + QStringLiteral("/fakesolver_plain"); }
    bool WriteRemote(const QString &path, const QByteArray &content);

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    QString m_knownHosts;
    // Stays -1 until the server has been added, so that cleanupTestCase removes only what was
    // there.
    qint64 m_serverId = -1;
    // The factories found at the start. Both are global to the program, so cleanupTestCase puts
    // them back.
    RemoteConnections::Factory m_previousConnections;
    CProcess::RemoteRunFactory m_previousRuns;
    // The connection the last remote run made.
    QPointer<IRemoteConnection> m_lastConnection;
    // Made anew for each test, so that counts and the transcript speak of that test alone.
    std::unique_ptr<RemoteTest::CPromptScope> m_prompts;
};

void TestSolverProcess::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    m_knownHosts = m_folder.filePath("known_hosts");
    QVERIFY(RemoteTest::Trust(m_sshd, m_knownHosts));
    // Set before AddRemoteServer is handed a password, so that this store is already in place by
    // then.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    m_serverId = CPreferences::Instance()->AddRemoteServer("loopback", "127.0.0.1", m_sshd.Port(), m_sshd.User(), 0,
                                                           m_sshd.Password(), QString());
    QVERIFY(m_serverId > 0);

    // The stand-in, copied into the user's home.
    const QByteArray program = RemoteTest::ReadAll(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_plain");
    QVERIFY(program.size() > 1000);
    QVERIFY(m_sshd.PutFile("fakesolver_plain", program));
    // PutFile is given only a name and bytes, so the right to execute is added here. Group and
    // others get it too, since the user who runs the program need not be the file's owner.
    QVERIFY(QFile::setPermissions(Solver(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));

    const QString knownHosts = m_knownHosts;
    // Remote runs get their connections from here, so they use the test's known hosts file instead
    // of the user's own.
    m_previousConnections = RemoteConnections::Install([this, knownHosts]() -> std::unique_ptr<IRemoteConnection> {
        auto connection = RemoteTest::MakeConnection(knownHosts);
        // The caller becomes the owner of the connection. The QPointer only watches it and turns
        // null when the connection is destroyed.
        m_lastConnection = connection.get();
        return connection;
    });
    // The road the program installs at start-up.
    m_previousRuns = CProcess::InstallRemoteRunFactory(nullptr);
    // Comes after the earlier factory has been saved. The other way round, m_previousRuns would
    // hold the factory installed here.
    CRemoteSolverRun::Install();
}

void TestSolverProcess::cleanupTestCase()
{
    CProcess::InstallRemoteRunFactory(m_previousRuns);
    RemoteConnections::Install(m_previousConnections);
    // The id is still -1 when initTestCase was skipped or failed before it added the server.
    if (m_serverId > 0)
        CPreferences::Instance()->RemoveRemoteServer(m_serverId);
    m_sshd.Stop();
}

void TestSolverProcess::init()
{
    m_prompts = std::make_unique<RemoteTest::CPromptScope>();
}

void TestSolverProcess::cleanup()
{
    for (const qint64 viewerId : Runs()->GetViewerIds())
        Runs()->RemoveViewer(viewerId);
    // The processes go with their connections (and those with their threads).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Goes last, so that anything asked while the processes are being deleted still meets this
    // scope.
    m_prompts.reset();
}

qint64 TestSolverProcess::AddRun()
{
    const qint64 id = Runs()->AddSimulation(new CRunSimulation, 1);
    // The server id is what sends the process down the remote road when it starts.
    Runs()->GetProcess(id)->SetServerId(m_serverId);
    return id;
}

bool TestSolverProcess::WriteRemote(const QString &path, const QByteArray &content)
{
    // A connection of its own, closed when the function returns, so that writing a file does not
    // touch the connection of the run under test.
    CBotanConnection connection(RemoteTest::Options(m_knownHosts));
    return connection.ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()) &&
           connection.WriteRemoteFile(content, path) == 1;
}

void TestSolverProcess::runsUntilItsInstructionFileSaysStop()
{
    // The blank and the apostrophe make a path that only arrives whole if it is quoted for the
    // shell.
    const QString folder = QStringLiteral("run dir's");
    QVERIFY(m_sshd.MakeDirectory(folder));
    const QString directory = m_sshd.Home() + QLatin1Char('/') + folder;
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    process->SetWorkingDirectory(directory);
    // Two views of the same run: the manager's signal, which carries the simulation id, and the
    // process's own, which only has to be counted.
    QSignalSpy state(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QSignalSpy own(process, &CProcess::SignalStateChanged);

    // No number of lines is given, so the run has to last until the instruction file is written
    // below.
    QVERIFY(process->Start(Solver(), {QStringLiteral("--interval-ms"), QStringLiteral("50")}));
    QVERIFY(process->GetRunnerId() > 0);
    // Lines reach the manager while it runs.
    QVERIFY(RemoteTest::WaitFor([&]() { return HasLine(id, QStringLiteral("line 3")); }));
    // The run is still going, so the list must not hold a NotRunning yet.
    QCOMPARE(StatesOf(state, id), (QList<int>{QProcess::Starting, QProcess::Running}));
    const QStringList early = Runs()->GetProcessOutput(id);
    // The shell's pid line stays; exec made it the program's own.
    const qint64 pid = NumberAfter(early, QStringLiteral("pid "));
    // Rules out -1 for a missing line and 0 for text that is no number.
    QVERIFY(pid > 1);
    QCOMPARE(NumberAfter(early, QStringLiteral("solver pid ")), pid);
    QVERIFY2(early.contains(QStringLiteral("solver cwd ") + directory), qPrintable(early.join('\n')));

    // Another runner's notifications change nothing.
    QVERIFY(m_lastConnection);
    const qint64 runnerId = process->GetRunnerId();
    const int signalsBefore = own.size();
    // The signals are emitted on the run's own connection with an id that is not its own. A
    // process that did not compare ids would take the last of them for its own end.
    emit m_lastConnection->SignalRunnerProcessStarted(runnerId + 100);
    emit m_lastConnection->SignalRunnerReadyReadStandardOutput(runnerId + 100);
    emit m_lastConnection->SignalRunnerConnectionError(runnerId + 100);
    emit m_lastConnection->SignalRunnerProcessClosed(runnerId + 100, 0, -1);
    QCOMPARE(own.size(), signalsBefore);
    QCOMPARE(process->GetState(), QProcess::Running);
    QCOMPARE(process->GetRunnerId(), runnerId);

    // The file goes into the run's working directory, over a second connection, while the run is
    // still printing.
    QVERIFY(WriteRemote(directory + QStringLiteral("/solver.ins"), "stop\n"));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    QCOMPARE(StatesOf(state, id), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    // The terminal's last line says how the run ended.
    const QStringList lines = Runs()->GetProcessOutput(id);
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"stopping", "The run ended with exit code 0"}));
    // NotRunning is only what the client was told. The server's process list shows that the
    // program itself is gone.
    QVERIFY(RemoteTest::WaitFor([&]() { return !m_sshd.UserProcesses().contains(pid_t(pid)); }));

    // Closed: no runner, and a kill has nothing to end.
    QCOMPARE(process->GetRunnerId(), qint64(-1));
    const int ended = own.size();
    process->Kill();
    // Leaves time for a late signal; the kill of an ended run must not produce one.
    QTest::qWait(200);
    QCOMPARE(own.size(), ended);
    // An empty transcript means that the user was asked and told nothing during the whole run.
    QVERIFY(m_prompts->Service().Transcript().isEmpty());
}

// A line the caller built with the quoting helper runs as it is; here the
// stand-in's exit code is printed after it.
void TestSolverProcess::commandLineRunsAsBuilt()
{
    QVERIFY(m_sshd.MakeDirectory("line run"));
    QByteArray solver;
    // Each command is built by itself. The "&&" and the ";" are joined on outside the helper,
    // because it would quote them into plain words.
    QVERIFY(RemoteCommandLine::Build({QStringLiteral("cd"), m_sshd.Home() + QStringLiteral("/line run")}, &solver));
    QByteArray run;
    QVERIFY(RemoteCommandLine::Build({Solver(), QStringLiteral("--lines"), QStringLiteral("2"),
                                      QStringLiteral("--interval-ms"), QStringLiteral("10")},
                                     &run));
    const QString line = QString::fromUtf8(solver + " && " + run + "; echo \"exit code $?\"");
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    QSignalSpy state(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(process->StartCommandLine(line));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    QCOMPARE(StatesOf(state, id), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    const QStringList lines = Runs()->GetProcessOutput(id);
    QVERIFY2(lines.contains(QStringLiteral("solver cwd ") + m_sshd.Home() + QStringLiteral("/line run")),
             qPrintable(lines.join('\n')));
    // The first line is printed by the echo. The second reports the whole command line, whose exit
    // code is that of its last command, the echo itself.
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"exit code 0", "The run ended with exit code 0"}));
    QVERIFY(NumberAfter(lines, QStringLiteral("pid ")) > 1);
}

void TestSolverProcess::wordsArriveUnchanged_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("refused");

    // The word "-a" also looks like an option. It must come back as a plain word, which the "--"
    // before the words sees to.
    QTest::newRow("a blank inside") << QStringList{"-a", "b c"} << false;
    QTest::newRow("quotes") << QStringList{"it's", "\"quoted\"", "'"} << false;
    QTest::newRow("dollar") << QStringList{"$HOME", "$(id -u)", "`id`"} << false;
    QTest::newRow("semicolon") << QStringList{"a;b", ";", "&&", "|"} << false;
    QTest::newRow("globs and an empty word") << QStringList{"*", "?", ""} << false;
    // If the break reached the shell, the text after it would run as a second command and leave a
    // file named "injected".
    QTest::newRow("line break refused") << QStringList{"one\ntouch injected"} << true;
}

void TestSolverProcess::wordsArriveUnchanged()
{
    QFETCH(QStringList, words);
    QFETCH(bool, refused);

    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    QSignalSpy state(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged);
    // One line without a pause, so the run ends by itself. The words under test follow the "--".
    const QStringList arguments =
        QStringList{QStringLiteral("--lines"), QStringLiteral("1"), QStringLiteral("--interval-ms"),
                    QStringLiteral("0"), QStringLiteral("--")} +
        words;
    if (refused) {
        // The refusal comes before the run begins, so not even Starting is signalled. A failed
        // connection, in contrast, signals Starting first.
        QVERIFY(!process->Start(Solver(), arguments));
        QVERIFY(StatesOf(state, id).isEmpty());
        QCOMPARE(process->GetRunnerId(), qint64(-1));
        QVERIFY2(process->GetErrorString().contains(QStringLiteral("line break")), qPrintable(process->GetErrorString()));
        // The reason is not only kept as the error string but also shown among the lines of the
        // run.
        QVERIFY(Runs()->GetProcessOutput(id).contains(process->GetErrorString()));
        // No working directory was set, so the home is where a stray touch would have left its
        // file.
        QVERIFY(!QFile::exists(m_sshd.Home() + QStringLiteral("/injected")));
        QVERIFY(m_prompts->Service().Transcript().isEmpty());
        return;
    }
    QVERIFY(process->Start(Solver(), arguments));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    // The lists must agree in order and number, so a word that was split, expanded or dropped
    // shows up, the empty one included.
    QCOMPARE(Arguments(Runs()->GetProcessOutput(id)), words);
}

void TestSolverProcess::workingDirectoryStartingWithADash_data()
{
    QTest::addColumn<QString>("folder");
    // cd would read these as options: -P alone goes home, "-" to the
    // previous directory.
    QTest::newRow("-P") << "-P";
    QTest::newRow("-") << "-";
    // Read as the end of the options, this would leave cd without a directory, and cd would go
    // home.
    QTest::newRow("--") << "--";
    QTest::newRow("-L run") << "-L run";
}

// A working directory relative to the home that starts with "-" is entered
// as a directory, never read as an option of cd.
void TestSolverProcess::workingDirectoryStartingWithADash()
{
    QFETCH(QString, folder);
    QVERIFY(m_sshd.MakeDirectory(folder));
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    // The bare name, without the home in front. An absolute path would start with a slash and
    // never meet the case.
    process->SetWorkingDirectory(folder);
    QVERIFY(process->Start(Solver(), {QStringLiteral("--lines"), QStringLiteral("1"), QStringLiteral("--interval-ms"),
                                      QStringLiteral("0")}));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    const QStringList lines = Runs()->GetProcessOutput(id);
    QVERIFY2(lines.contains(QStringLiteral("solver cwd ") + m_sshd.Home() + QLatin1Char('/') + folder),
             qPrintable(lines.join('\n')));
}

void TestSolverProcess::killEndsTheProgram_data()
{
    QTest::addColumn<bool>("ignoresTerm");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<bool>("beforeItsPid");

    QTest::newRow("program that ends on TERM") << false << false << false;
    QTest::newRow("program that ignores TERM") << true << false << false;
    // Here the shell stays and the program runs below it with a pid of its own, so ending only the
    // pid the shell reported would not be enough.
    QTest::newRow("program a child of the shell") << false << true << false;
    QTest::newRow("killed before its pid came") << false << false << true;
}

void TestSolverProcess::killEndsTheProgram()
{
    QFETCH(bool, ignoresTerm);
    QFETCH(bool, commandLine);
    QFETCH(bool, beforeItsPid);

    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    QSignalSpy state(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged);
    // Like a solver that writes its log to a file, it would outlive its closed
    // channel.
    QStringList arguments{QStringLiteral("--interval-ms"), QStringLiteral("50"),
                          QStringLiteral("--ignore-closed-output")};
    if (ignoresTerm)
        arguments.append(QStringLiteral("--ignore-term"));
    if (commandLine) {
        // Something after the program keeps the shell from handing over to it.
        QByteArray run;
        QVERIFY(RemoteCommandLine::Build(QStringList{Solver()} + arguments, &run));
        QVERIFY(process->StartCommandLine(QString::fromUtf8(run + "; echo after")));
    } else {
        QVERIFY(process->Start(Solver(), arguments));
    }
    pid_t solverPid = -1;
    if (beforeItsPid) {
        // Nothing has come back yet: the kill waits for the shell's pid line.
        QVERIFY(Runs()->GetProcessOutput(id).isEmpty());
        // Nothing between Start and this call waits for events, so no output has been handled and
        // the program's pid is not yet known on this side.
        process->Kill();
    } else {
        QVERIFY(RemoteTest::WaitFor([&]() { return HasLine(id, QStringLiteral("line 2")); }));
        // Takes the program's own line and not the shell's: the two pids differ when the program
        // is a child of the shell.
        solverPid = pid_t(NumberAfter(Runs()->GetProcessOutput(id), QStringLiteral("solver pid ")));
        QVERIFY(solverPid > 1);
        // Shows that the process list does contain the program while it runs. Otherwise its
        // absence after the kill would prove nothing.
        QVERIFY(m_sshd.UserProcesses().contains(solverPid));
        process->Kill();
    }
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    if (beforeItsPid) {
        // exec hands the shell's pid to the program, if it got that far.
        solverPid = pid_t(NumberAfter(Runs()->GetProcessOutput(id), QStringLiteral("pid ")));
        QVERIFY2(solverPid > 1, qPrintable(Runs()->GetProcessOutput(id).join('\n')));
    } else {
        // Checked for the later kill only. Lines had already come by then, so Running must have
        // been signalled before the end.
        QCOMPARE(StatesOf(state, id), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    }
    // The end of the run as the client sees it does not prove that the program died, above all for
    // one that ignores TERM. So the server's process list is asked too.
    QVERIFY2(RemoteTest::WaitFor([&]() { return !m_sshd.UserProcesses().contains(solverPid); }),
             qPrintable(QStringLiteral("pid %1 still runs").arg(solverPid)));
    QCOMPARE(process->GetRunnerId(), qint64(-1));
    // In the row with the child program, this line would mean that the shell outlived the kill and
    // went on to the echo.
    QVERIFY(!Runs()->GetProcessOutput(id).contains(QStringLiteral("after")));
    if (!beforeItsPid)
        QCOMPARE(Runs()->GetProcessOutput(id).last(), QStringLiteral("The run was killed (the server gave no exit code)"));
    const int ended = StatesOf(state, id).size();
    // A second kill, after the end, must not signal another state.
    process->Kill();
    QTest::qWait(200);
    QCOMPARE(StatesOf(state, id).size(), ended);
}

// The stand-in's last words have no line end: they are a line of their own
// when the run ends, already there when the end is announced.
void TestSolverProcess::lastLineWithoutItsEnd()
{
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    // Filled inside the slot, at the moment the end is signalled. Reading the output after the
    // wait would not show whether the last line came before or after the signal.
    QStringList atTheEnd;
    // The manager lives on after this test. The connection ends with this object, which is
    // destroyed before atTheEnd, so the slot is not called with locals that are gone.
    QObject context;
    connect(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged, &context,
            [&](qlonglong simulationId, QProcess::ProcessState state) {
                if (simulationId == id && state == QProcess::NotRunning)
                    atTheEnd = Runs()->GetProcessOutput(id);
            });
    QVERIFY(process->Start(Solver(), {QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--interval-ms"),
                                      QStringLiteral("0"), QStringLiteral("--tail"), QStringLiteral("no end")}));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    QCOMPARE(atTheEnd.mid(atTheEnd.size() - 4),
             (QStringList{"line 1", "line 2", "no end", "The run ended with exit code 0"}));
    // Nothing may be added once the end has been announced.
    QCOMPARE(Runs()->GetProcessOutput(id), atTheEnd);
}

void TestSolverProcess::chattyRunKeepsEveryLine()
{
    // So many lines without a pause arrive in many pieces, and a line cut between two of them must
    // be put together again.
    const int total = 30000;
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    QVERIFY(process->Start(Solver(), {QStringLiteral("--lines"), QString::number(total), QStringLiteral("--interval-ms"),
                                      QStringLiteral("0")}));
    QVERIFY(RemoteTest::WaitFor([&]() { return process->GetState() == QProcess::NotRunning; }));
    const QStringList lines = Runs()->GetProcessOutput(id);
    QCOMPARE(lines.size(), total + 4);
    for (int i = 0; i < total; ++i)
        QCOMPARE(lines.at(3 + i), QStringLiteral("line %1").arg(i + 1));
    QCOMPARE(lines.last(), QStringLiteral("The run ended with exit code 0"));
}

void TestSolverProcess::failedConnectionIsReported_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("server not configured") << false;
    QTest::newRow("nobody listening") << true;
}

void TestSolverProcess::failedConnectionIsReported()
{
    QFETCH(bool, configured);

    // An id that was not given to any server here. The other row replaces it with a real entry
    // whose port is dead.
    qint64 serverId = 4242;
    if (configured) {
        // A port that was free a moment ago: nothing answers there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        serverId = CPreferences::Instance()->AddRemoteServer("gone", "127.0.0.1", port, m_sshd.User(), 0,
                                                             m_sshd.Password(), QString());
    }
    const qint64 id = AddRun();
    CProcess *process = Runs()->GetProcess(id);
    // Replaces the loopback server that AddRun had set.
    process->SetServerId(serverId);
    QSignalSpy state(Runs(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(!process->Start(Solver(), {}));
    // Starting is signalled before the connection is tried. When that fails the state goes
    // straight back, with no Running in between.
    QCOMPARE(StatesOf(state, id), (QList<int>{QProcess::Starting, QProcess::NotRunning}));
    QCOMPARE(process->GetRunnerId(), qint64(-1));
    // Counts prompts with exactly this title. "Connection Failed" is another title and is counted
    // separately below.
    QCOMPARE(m_prompts->Count("Connection"), 1);
    QCOMPARE(m_prompts->TextOf("Connection"), QStringLiteral("Failed to connect to remote server"));
    // The connection's own message comes first when it had one to give.
    QCOMPARE(m_prompts->Count("Connection Failed"), configured ? 1 : 0);
    // The preferences are shared by all the tests, so the entry must not stay behind.
    if (configured)
        CPreferences::Instance()->RemoveRemoteServer(serverId);
}

QTEST_GUILESS_MAIN(TestSolverProcess)
#include "tst_solverprocess.moc"
