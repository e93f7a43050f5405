// Starting and killing a solver process: here in the working directory with
// the words as given (never through a shell), there through the installed
// remote road; a start while running refused; a failed connection reported
// and back to not running.

#include "core/prompt.h"
#include "core/services/process.h"
#include "warningscope.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Generous: the tests share a loaded machine.
constexpr int kProcessWaitMs = 60000;

// The path is glued together at compile time from adjacent string literals, so VORNA_BINARY_DIR
// must expand to a literal, not to a variable.
QString PlainSolver()
{
    return QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_plain");
}

// Reads the second argument of each recorded signal as the new state and keeps the order of
// arrival. The enum values become plain ints so that a whole run can be compared with one expected
// list.
QList<int> States(const QSignalSpy &spy)
{
    QList<int> states;
    for (const QList<QVariant> &signal : spy)
        states.append(signal.at(1).value<QProcess::ProcessState>());
    return states;
}

// The remote side as the process sees it, scripted.
class CScriptedRemoteRun : public IRemoteSolverRun
{
public:
    // Kept outside the run object, because the process gets that object through a unique_ptr while
    // the test still has to read what happened. The log is only pointed to, so it must outlive
    // every run that writes to it.
    struct SLog
    {
        QStringList programs;
        QStringList lines;
        QList<QByteArray> runs;
        QList<qint64> servers;
        int kills = 0;
    };

    CScriptedRemoteRun(SLog *log, bool connects) : m_log(log), m_connects(connects) {}

    // The call is logged before the word is checked, so even a refused program appears in
    // programs. Refusal means an empty command plus a text in error. The returned command leaves
    // the arguments out: they can only be checked through the log, as in "/remote/run|solver|-a|b
    // c".
    QByteArray CommandForProgram(const QString &workingDirectory, const QString &program,
                                 const QStringList &arguments, QString *error) const override
    {
        m_log->programs.append(workingDirectory + QLatin1Char('|') + program + QLatin1Char('|') +
                               arguments.join(QLatin1Char('|')));
        if (program.contains(QLatin1Char('\n'))) {
            *error = QStringLiteral("refused word");
            return QByteArray();
        }
        return "run " + program.toUtf8();
    }
    QByteArray CommandForLine(const QString &commandLine, QString *) const override
    {
        m_log->lines.append(commandLine);
        return commandLine.toUtf8();
    }
    // Logged whether or not it connects, so the size of runs counts attempts, not successes. The
    // runner id leaves -1 only on a successful connection.
    bool Run(qint64 serverId, const QByteArray &command) override
    {
        m_log->servers.append(serverId);
        m_log->runs.append(command);
        if (m_connects)
            m_runnerId = 7;
        return m_connects;
    }
    // Only counts. No state change follows, so a test that wants the process to end must call
    // SetState itself.
    void Kill() override { ++m_log->kills; }
    qint64 GetRunnerId() const override { return m_runnerId; }

private:
    SLog *m_log;
    bool m_connects;
    qint64 m_runnerId = -1;
};

// Puts the scripted prompts in place for one scope and brings the previous service back in the
// destructor, which also runs when a failed check returns early from the test.
class CPromptInstall
{
public:
    CPromptInstall() { m_previous = Prompt::Install(&service); }
    ~CPromptInstall() { Prompt::Install(m_previous); }
    CScriptedPromptService service;

private:
    IPromptService *m_previous = nullptr;
};

class CRemoteRunInstall
{
public:
    // The lambda copies the log pointer and the flag, so it stays valid after this constructor
    // returns. Every run it makes writes to the same log, and counts therefore add up over several
    // starts.
    CRemoteRunInstall(CScriptedRemoteRun::SLog *log, bool connects)
    {
        m_previous = CProcess::InstallRemoteRunFactory([log, connects](CProcess *) -> std::unique_ptr<IRemoteSolverRun> {
            return std::make_unique<CScriptedRemoteRun>(log, connects);
        });
    }
    ~CRemoteRunInstall() { CProcess::InstallRemoteRunFactory(m_previous); }

private:
    CProcess::RemoteRunFactory m_previous;
};

// Everything the process printed so far.
QByteArray Drain(CProcess &process, QByteArray *collected)
{
    *collected += process.TakeStandardOutput();
    // Returns all text so far, not just the new piece, so a polling check still finds a line that
    // arrived in two parts.
    return *collected;
}
} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startRunsInTheWorkingDirectory();
    void commandLineSplitWithoutShell_data();
    void commandLineSplitWithoutShell();
    void emptyCommandLineRefused();
    void startWhileRunningRefused_data();
    void startWhileRunningRefused();
    void killEndsLocalProgram();
    void remoteStartGoesThroughTheRoad();
    void failedConnectionEndsTheStart_data();
    void failedConnectionEndsTheStart();
    void refusedRemoteWordStartsNothing();
};

void TestProcess::initTestCase()
{
    // When this fails, Qt Test skips the remaining tests, and the message shows the path that was
    // looked for.
    QVERIFY2(QFile::exists(PlainSolver()), qPrintable(PlainSolver()));
}

void TestProcess::startRunsInTheWorkingDirectory()
{
    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CProcess process;
    QCOMPARE(process.GetServerId(), qint64(-1));
    QCOMPARE(process.GetRunnerId(), qint64(-1));
    process.SetWorkingDirectory(folder.path());
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    QVERIFY(process.Start(PlainSolver(), {QStringLiteral("--lines"), QStringLiteral("3"),
                                          QStringLiteral("--interval-ms"), QStringLiteral("10")}));
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, kProcessWaitMs);
    QCOMPARE(States(state), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    QByteArray output;
    // Output is polled for even after the process is reported as not running, so the test doesn't
    // depend on which of the two comes first.
    QTRY_VERIFY_WITH_TIMEOUT(Drain(process, &output).contains("line 3\n"), kProcessWaitMs);
    // The temporary path may lead through a symbolic link; the resolved form is what the solver's
    // line is compared with.
    const QString cwd = QDir(folder.path()).canonicalPath();
    QVERIFY2(output.contains("solver cwd " + cwd.toLocal8Bit() + '\n'), output.constData());
    QVERIFY(process.TakeStandardError().isEmpty());
}

void TestProcess::commandLineSplitWithoutShell_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted blank") << QStringLiteral("\"b c\" d") << QStringList{"b c", "d"};
    // A shell would expand $HOME and *, run id, and cut the line at ; and |. Here only the blanks
    // separate words, which gives four.
    QTest::newRow("shell characters stay") << QStringLiteral("$HOME;x `id` a|b *")
                                           << QStringList{"$HOME;x", "`id`", "a|b", "*"};
    QTest::newRow("single quotes are plain") << QStringLiteral("'a b'") << QStringList{"'a", "b'"};
    // Inside quotes, three quotes in a row stand for one literal quote. Of the four at the end,
    // three give the quote after hi and the last closes the word: say "hi".
    QTest::newRow("quote inside quotes") << QStringLiteral("\"say \"\"\"hi\"\"\"\"") << QStringList{"say \"hi\""};
}

void TestProcess::commandLineSplitWithoutShell()
{
    QFETCH(QString, words);
    QFETCH(QStringList, arguments);

    CProcess process;
    // The program path is quoted so that a blank in the build folder doesn't split it. Both
    // placeholders are filled in one arg call, so a percent sign in the path is not taken for a
    // placeholder.
    QVERIFY(process.StartCommandLine(QStringLiteral("\"%1\" --lines 1 --interval-ms 0 -- %2").arg(PlainSolver(), words)));
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, kProcessWaitMs);
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(Drain(process, &output).contains("line 1\n"), kProcessWaitMs);
    QStringList received;
    for (const QByteArray &line : output.split('\n')) {
        // Strips the 5 characters of "arg [" and the closing bracket: "arg [b c]" has 9
        // characters, so 3 are taken from position 5, giving "b c".
        if (line.startsWith("arg ["))
            received.append(QString::fromLocal8Bit(line.mid(5, line.size() - 6)));
    }
    QCOMPARE(received, arguments);
}

void TestProcess::emptyCommandLineRefused()
{
    CProcess process;
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    CWarningScope warnings;
    // Blanks alone count as empty. The refusal comes before any state change, and its text is
    // found both in the error string and, with a line end, in standard error.
    QVERIFY(!process.StartCommandLine(QStringLiteral("   ")));
    QVERIFY(state.isEmpty());
    QCOMPARE(process.GetState(), QProcess::NotRunning);
    QCOMPARE(process.GetErrorString(), QStringLiteral("The command line is empty"));
    QCOMPARE(process.TakeStandardError(), QByteArray("The command line is empty\n"));
}

void TestProcess::startWhileRunningRefused_data()
{
    QTest::addColumn<qint64>("serverId");
    QTest::newRow("here") << qint64(-1);
    QTest::newRow("there") << qint64(4);
}

void TestProcess::startWhileRunningRefused()
{
    QFETCH(qint64, serverId);

    CScriptedRemoteRun::SLog log;
    CRemoteRunInstall install(&log, true);
    CProcess process;
    process.SetServerId(serverId);
    QVERIFY(process.Start(PlainSolver(), {QStringLiteral("--interval-ms"), QStringLiteral("20")}));
    if (serverId == -1) {
        QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::Running, kProcessWaitMs);
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(Drain(process, &output).contains("solver pid"), kProcessWaitMs);
    } else {
        // The scripted run never reports back, so the test plays the remote side and announces the
        // running state.
        process.SetState(QProcess::Running);
    }
    // An accepted start drops old output, as the remote test below shows. This text surviving
    // proves that the refused starts return before that clearing.
    process.ReceiveStandardOutput("kept\n");
    process.ReceiveStandardError("kept too\n");

    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    QVERIFY(!process.Start(PlainSolver(), {}));
    QVERIFY(!process.StartCommandLine(PlainSolver()));
    QVERIFY(state.isEmpty());
    QCOMPARE(process.GetState(), QProcess::Running);
    // Only contains, because the local solver may print more lines in between; standard error
    // holds nothing else and is compared exactly.
    QVERIFY(process.TakeStandardOutput().contains("kept\n"));
    QCOMPARE(process.TakeStandardError(), QByteArray("kept too\n"));
    // The one remote run belongs to the first, accepted start; neither refused start got as far as
    // the road.
    QCOMPARE(log.runs.size(), serverId == -1 ? 0 : 1);

    process.Kill();
    // A local kill shows its effect only once the event loop has run, so it is waited for. The
    // remote kill is counted at once.
    if (serverId == -1)
        QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, kProcessWaitMs);
    else
        QCOMPARE(log.kills, 1);
}

void TestProcess::killEndsLocalProgram()
{
    CProcess process;
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    QVERIFY(process.Start(PlainSolver(), {QStringLiteral("--interval-ms"), QStringLiteral("20")}));
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::Running, kProcessWaitMs);
    process.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, kProcessWaitMs);
    // A killed program goes through the same three states as one that ends by itself.
    QCOMPARE(States(state), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    // Nothing runs: a second kill does nothing.
    process.Kill();
    QCOMPARE(state.size(), 3);
}

void TestProcess::remoteStartGoesThroughTheRoad()
{
    CScriptedRemoteRun::SLog log;
    CRemoteRunInstall install(&log, true);
    CProcess process;
    process.SetServerId(3);
    process.SetWorkingDirectory(QStringLiteral("/remote/run"));
    // Left over from before the start, to show below that starting empties the output.
    process.ReceiveStandardOutput("old\n");
    QSignalSpy state(&process, &CProcess::SignalStateChanged);

    QVERIFY(process.Start(QStringLiteral("solver"), {QStringLiteral("-a"), QStringLiteral("b c")}));
    QCOMPARE(log.programs, QStringList{"/remote/run|solver|-a|b c"});
    QCOMPARE(log.servers, QList<qint64>{3});
    QCOMPARE(log.runs, QList<QByteArray>{"run solver"});
    // A successful connection alone leaves the process starting; running has to be reported by the
    // remote side.
    QCOMPARE(States(state), QList<int>{QProcess::Starting});
    QVERIFY(process.TakeStandardOutput().isEmpty());
    QCOMPARE(process.GetRunnerId(), qint64(7));

    // The remote side reports through the seam; a kill goes to it.
    process.SetState(QProcess::Running);
    process.Kill();
    QCOMPARE(log.kills, 1);
    process.SetState(QProcess::NotRunning);
    process.Kill();
    QCOMPARE(log.kills, 1);

    // Unlike a local command line, this one is not split: the whole text, with its quotes and &&,
    // reaches the remote side unchanged.
    QVERIFY(process.StartCommandLine(QStringLiteral("cd '/x' && 'solver'")));
    QCOMPARE(log.lines, QStringList{"cd '/x' && 'solver'"});
    QCOMPARE(log.runs.last(), QByteArray("cd '/x' && 'solver'"));
}

void TestProcess::failedConnectionEndsTheStart_data()
{
    QTest::addColumn<bool>("road");
    QTest::newRow("connection failed") << true;
    QTest::newRow("no remote road installed") << false;
}

void TestProcess::failedConnectionEndsTheStart()
{
    QFETCH(bool, road);

    CScriptedRemoteRun::SLog log;
    // Held by pointer because only one row installs a road. The other row removes whatever was
    // installed and keeps it in none, to be put back at the end.
    std::unique_ptr<CRemoteRunInstall> install;
    CProcess::RemoteRunFactory none;
    if (road)
        install = std::make_unique<CRemoteRunInstall>(&log, false);
    else
        none = CProcess::InstallRemoteRunFactory(nullptr);
    CPromptInstall prompts;
    CWarningScope warnings;
    CProcess process;
    process.SetServerId(2);
    QSignalSpy state(&process, &CProcess::SignalStateChanged);

    QVERIFY(!process.Start(QStringLiteral("solver"), {}));
    // Starting is announced before the connection is tried, so a failure has to be followed by
    // NotRunning for listeners to see the start end.
    QCOMPARE(States(state), (QList<int>{QProcess::Starting, QProcess::NotRunning}));
    QCOMPARE(process.GetState(), QProcess::NotRunning);
    QCOMPARE(process.GetRunnerId(), qint64(-1));
    QCOMPARE(prompts.service.Transcript().size(), 1);
    QCOMPARE(prompts.service.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(prompts.service.Transcript().first().title, QStringLiteral("Connection"));
    QCOMPARE(prompts.service.Transcript().first().text, QStringLiteral("Failed to connect to remote server"));
    QCOMPARE(process.GetErrorString(), QStringLiteral("Failed to connect to remote server"));

    // Not left running: the next start is tried again.
    QVERIFY(!process.StartCommandLine(QStringLiteral("solver")));
    // Two state changes for each of the two failed starts.
    QCOMPARE(state.size(), 4);
    // With a road both attempts reach Run and fail there; without one there is nothing to call,
    // yet the user sees the same message.
    QCOMPARE(log.runs.size(), road ? 2 : 0);
    if (!road)
        CProcess::InstallRemoteRunFactory(none);
}

void TestProcess::refusedRemoteWordStartsNothing()
{
    CScriptedRemoteRun::SLog log;
    CRemoteRunInstall install(&log, true);
    CWarningScope warnings;
    CProcess process;
    process.SetServerId(2);
    QSignalSpy state(&process, &CProcess::SignalStateChanged);
    // The line break makes the scripted road refuse the word. The command is built before Starting
    // is announced, so unlike a failed connection this leaves no state change and no run.
    QVERIFY(!process.Start(QStringLiteral("sol\nver"), {}));
    QVERIFY(state.isEmpty());
    QVERIFY(log.runs.isEmpty());
    QCOMPARE(process.GetErrorString(), QStringLiteral("refused word"));
    QCOMPARE(process.TakeStandardError(), QByteArray("refused word\n"));
}

// No window system is needed, but a core application is: the process signals and the timed waits
// depend on its event loop.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
