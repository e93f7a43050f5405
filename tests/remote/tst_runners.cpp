// Command runners: ids that are never reused, whole lines of standard output,
// error output as it came, a last line without its line break delivered at
// the close, stopping that ends the remote command, the terminal, and command
// lines quoted for the remote shell.

#include "remote/remotecommandline.h"
#include "remotetestsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace
{
// The command lines of the throwaway user's processes.
QStringList UserCommandLines(const CLoopbackSshd &sshd)
{
    QStringList lines;
    for (const pid_t pid : sshd.UserProcesses()) {
        QByteArray line = RemoteTest::ReadAll(QString("/proc/%1/cmdline").arg(pid));
        // The kernel ends each argument with a zero byte, so "sleep\0601\0" becomes "sleep 601 "
        // here and trimmed() drops the last blank.
        line.replace('\0', ' ');
        lines.append(QString::fromLocal8Bit(line.trimmed()));
    }
    return lines;
}

bool RunnersRuns(const CLoopbackSshd &sshd, const QString &command)
{
    // The whole command line has to match. A shell that merely carries "sleep 601" among its own
    // arguments does not count as the command running.
    return UserCommandLines(sshd).contains(command);
}

// Everything one runner reports, read the way the solver process reads it.
struct SRunnerLog
{
    // One entry for each ready signal, empty reads included; NonEmpty() takes those out before a
    // comparison.
    QList<QByteArray> outputReads;
    QByteArray errors;
    bool started = false;
    // Counted instead of flagged, so a second close for the same runner would not go unnoticed.
    int closes = 0;
    int status = -1;
};

// Takes the id that RunCommand returned, so it can only be connected afterwards. The tests
// therefore rely on the start and the output being announced after RunCommand has returned, while
// WaitFor waits.
void Record(IRemoteConnection *connection, qint64 runnerId, SRunnerLog *log)
{
    QObject::connect(connection, &IRemoteConnection::SignalRunnerProcessStarted, connection,
                     [=](qint64 id) { log->started = log->started || id == runnerId; });
    QObject::connect(connection, &IRemoteConnection::SignalRunnerReadyReadStandardOutput, connection, [=](qint64 id) {
        // Reads from inside the slot, one read per signal. Signals of other runners are passed
        // over and their output stays unread.
        if (id == runnerId)
            log->outputReads.append(connection->ReadStandardOutput(id));
    });
    QObject::connect(connection, &IRemoteConnection::SignalRunnerReadyReadStandardError, connection, [=](qint64 id) {
        if (id == runnerId)
            log->errors += connection->ReadStandardError(id);
    });
    QObject::connect(connection, &IRemoteConnection::SignalRunnerProcessClosed, connection, [=](qint64 id, int status) {
        if (id == runnerId) {
            ++log->closes;
            log->status = status;
        }
    });
}

// A ready signal may come when no whole line is there yet, and such a read is empty. The price is
// that an empty output line cannot be told from a read that found nothing.
QList<QByteArray> NonEmpty(const QList<QByteArray> &reads)
{
    QList<QByteArray> kept;
    for (const QByteArray &read : reads) {
        if (!read.isEmpty())
            kept.append(read);
    }
    return kept;
}
} // namespace

class TestRunners : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void idsAndStop();
    void outputInWholeLines();
    void errorOutputWhole();
    void lastLineDeliveredAtClose();
    void exitEndsNormally();
    void terminal_data();
    void terminal();
    void quotedWordsReachTheProgram();
    void lostConnectionClosesRunner();

private:
    // Declared before m_connection, so that the connection is destroyed first and the server last.
    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    std::unique_ptr<CBotanConnection> m_connection;
};

void TestRunners::initTestCase()
{
    // A text here is the reason why the server cannot run on this machine. Skipping in
    // initTestCase skips the test functions too.
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts")));
}

void TestRunners::cleanupTestCase()
{
    // The connection goes first, while its server still answers.
    m_connection.reset();
    m_sshd.Stop();
}

void TestRunners::init()
{
    // A fresh connection object for each test: runner ids start at 1.
    m_connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    // When this fails, Qt Test does not run the test function, so the tests can take a live
    // connection for granted.
    QVERIFY(m_connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
}

void TestRunners::idsAndStop()
{
    QSignalSpy closed(m_connection.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    QSignalSpy started(m_connection.get(), &IRemoteConnection::SignalRunnerProcessStarted);
    QCOMPARE(m_connection->RunCommand("sleep 601", false), qint64(1));
    QCOMPARE(m_connection->RunCommand("sleep 602", false), qint64(2));
    QVERIFY(RemoteTest::WaitFor([&]() { return started.count() == 2; }));
    // The start signal speaks for the runner; this asks the server's process list. Without it the
    // later check that "sleep 601" is gone could pass before the command had even begun.
    QVERIFY(RemoteTest::WaitFor([&]() { return RunnersRuns(m_sshd, "sleep 601") && RunnersRuns(m_sshd, "sleep 602"); }));

    m_connection->StopRunner(1);
    // There is no wait before this line: StopRunner has to announce the close before it returns.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toLongLong(), qint64(1));
    QCOMPARE(closed.at(0).at(1).toInt(), int(RunnerClose_Stopped));
    // Stopping a runner that has ended, or an id that was never given out, must be without effect.
    // The close count further down is still 1.
    m_connection->StopRunner(1);
    m_connection->StopRunner(99);
    // Runner 1 has ended, yet the next id is 3: a free id is not handed out again.
    QCOMPARE(m_connection->RunCommand("sleep 603", false), qint64(3));
    // Stopping ended the command on the server; the other still runs.
    QVERIFY2(RemoteTest::WaitFor([&]() { return !RunnersRuns(m_sshd, "sleep 601"); }),
             qPrintable(UserCommandLines(m_sshd).join(", ")));
    QVERIFY(RunnersRuns(m_sshd, "sleep 602"));
    // Gives a late second close of runner 1 time to arrive before the count is checked.
    QTest::qWait(300);
    QCOMPARE(closed.count(), 1);
    m_connection->StopRunner(2);
    m_connection->StopRunner(3);
    QCOMPARE(closed.count(), 3);
    QVERIFY(RemoteTest::WaitFor([&]() { return !RunnersRuns(m_sshd, "sleep 602") && !RunnersRuns(m_sshd, "sleep 603"); }));
}

void TestRunners::outputInWholeLines()
{
    // The second half waits for a file, so the two halves arrive apart.
    SRunnerLog log;
    // The server first sends "line1\nli" and, once the file is there, "ne2\n". The reads must give
    // "line1" and then "line2", with the "li" kept back in between.
    const qint64 id = m_connection->RunCommand(
        "printf 'line1\\nli'; while [ ! -e go ]; do sleep 0.05; done; printf 'ne2\\n'", false);
    QVERIFY(id > 0);
    Record(m_connection.get(), id, &log);
    QVERIFY(RemoteTest::WaitFor([&]() { return !NonEmpty(log.outputReads).isEmpty(); }));
    QCOMPARE(NonEmpty(log.outputReads), QList<QByteArray>{"line1"});
    QVERIFY(m_connection->ReadStandardOutput(id).isEmpty()); // "li" waits for its line break
    // The loop only asks whether the file exists, so empty content is enough to let it go on.
    QVERIFY(m_sshd.PutFile("go", ""));
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    QCOMPARE(NonEmpty(log.outputReads), (QList<QByteArray>{"line1", "line2"}));
    QCOMPARE(log.status, int(RunnerClose_Normal));
    QVERIFY(m_connection->ReadStandardOutput(id).isEmpty());
}

void TestRunners::errorOutputWhole()
{
    const qint64 id = m_connection->RunCommand("printf 'e1\\npartial' >&2", false);
    QSignalSpy closed(m_connection.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    // Nothing is read until the runner has closed, so its error output must still be there
    // afterwards. It comes as one block with its line break inside, unlike standard output, which
    // is handed out in lines.
    QVERIFY(RemoteTest::WaitFor([&]() { return closed.count() == 1; }));
    QCOMPARE(m_connection->ReadStandardError(id), QByteArray("e1\npartial"));
    QVERIFY(m_connection->ReadStandardError(id).isEmpty());
    QVERIFY(m_connection->ReadStandardOutput(id).isEmpty());
}

void TestRunners::lastLineDeliveredAtClose()
{
    SRunnerLog log;
    const qint64 id = m_connection->RunCommand("printf 'a\\nb'", false);
    Record(m_connection.get(), id, &log);
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    QVERIFY(log.started);
    // The reads "a" and "b" are joined with the break that was taken off "a". The "b" never got a
    // break of its own and must still have been delivered by the time the close is seen.
    QCOMPARE(NonEmpty(log.outputReads).join('\n'), QByteArray("a\nb"));
    QVERIFY(m_connection->ReadStandardOutput(id).isEmpty());
}

void TestRunners::exitEndsNormally()
{
    SRunnerLog log;
    const qint64 id = m_connection->RunCommand("echo out; echo err >&2; exit 3", false);
    Record(m_connection.get(), id, &log);
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    // The command exits with 3 and the status is still normal: it tells how the runner ended, not
    // the command's exit code.
    QCOMPARE(log.status, int(RunnerClose_Normal));
    QCOMPARE(NonEmpty(log.outputReads), QList<QByteArray>{"out"});
    QCOMPARE(log.errors, QByteArray("err\n"));
}

void TestRunners::terminal_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("vt100 terminal, 24 rows, 80 columns") << true << QByteArray("vt100|24 80|tty");
    QTest::newRow("no terminal") << false << QByteArray("none");
}

void TestRunners::terminal()
{
    QFETCH(bool, terminal);
    QFETCH(QByteArray, expected);
    SRunnerLog log;
    // The shell tests whether its standard input is a terminal. stty prints rows before columns,
    // hence "24 80" in the expected text.
    const qint64 id = m_connection->RunCommand(
        "if [ -t 0 ]; then printf '%s|%s|tty\\n' \"$TERM\" \"$(stty size)\"; else echo none; fi", terminal);
    Record(m_connection.get(), id, &log);
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    // A terminal sends a line break as "\r\n", so the "\r" is removed before comparing.
    QCOMPARE(NonEmpty(log.outputReads).join('\n').replace('\r', ""), expected);
}

void TestRunners::quotedWordsReachTheProgram()
{
    // Unquoted, the shell would change these words: split the blank, run the id commands, expand
    // the star, end the command at the semicolon and lose the empty word.
    const QStringList words{"a b", "it's", "$(id -u)", "`id`", "*", ";", "\\", ""};
    QByteArray line;
    // printf repeats its format for each further word, which gives one bracketed line per word.
    // The empty word prints as "[]", so NonEmpty() does not drop it.
    QVERIFY(RemoteCommandLine::Build(QStringList{"printf", "[%s]\\n"} + words, &line));
    SRunnerLog log;
    const qint64 id = m_connection->RunCommand(line, false);
    Record(m_connection.get(), id, &log);
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    QStringList expected;
    for (const QString &word : words)
        expected.append("[" + word + "]");
    QCOMPARE(QString::fromUtf8(NonEmpty(log.outputReads).join('\n')), expected.join('\n'));
}

void TestRunners::lostConnectionClosesRunner()
{
    // The relay stands between client and server, so the link can be cut while the server itself
    // keeps running.
    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    // The client will see the relay's port instead of the server's, so the known hosts file is
    // prepared for that port as well.
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    RemoteTest::CPromptScope prompts;
    QVERIFY(m_connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    SRunnerLog log;
    const qint64 id = m_connection->RunCommand("echo begun; sleep 604", false);
    Record(m_connection.get(), id, &log);
    // The cut must hit a command that is under way; "begun" proves that it is.
    QVERIFY(RemoteTest::WaitFor([&]() { return NonEmpty(log.outputReads) == QList<QByteArray>{"begun"}; }));
    relay.Cut();
    QVERIFY(RemoteTest::WaitFor([&]() { return log.closes == 1; }));
    QCOMPARE(log.status, int(RunnerClose_Failed));
    QVERIFY(RemoteTest::WaitFor([&]() { return prompts.Count("Connection Failed") == 1; }));
    QVERIFY(!m_connection->IsConnected());
    // Without a connection no runner is made, and -1 stands in place of an id.
    QCOMPARE(m_connection->RunCommand("true", false), qint64(-1));
}

QTEST_GUILESS_MAIN(TestRunners)
#include "tst_runners.moc"
