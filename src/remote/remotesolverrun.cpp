#include "remote/remotesolverrun.h"

#include "core/debuglog.h"
#include "remote/remotecommandline.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"

#include <QTimer>

namespace
{
// Printed first by every run's shell; its pid stays the program's through exec.
const QByteArray kPidLinePrefix = QByteArrayLiteral("pid ");
const QByteArray kPidEcho = QByteArrayLiteral("echo pid $$; ");
// The pid line comes before anything the program prints; a login script may
// print a few lines ahead of it.
constexpr int kPidLineSearch = 20;
constexpr int kStopAfterKillMs = 2000;
// How long a kill waits for the pid line on a slow server before it can only
// close the channel.
constexpr int kPidWaitMs = 15000;
} // namespace

CRemoteSolverRun::CRemoteSolverRun(CProcess *process) : m_process(process)
{
}

CRemoteSolverRun::~CRemoteSolverRun()
{
    if (m_connection)
        m_connection->disconnect(this);
}

void CRemoteSolverRun::Install()
{
    CProcess::InstallRemoteRunFactory(
        [](CProcess *process) -> std::unique_ptr<IRemoteSolverRun> { return std::make_unique<CRemoteSolverRun>(process); });
}

QByteArray CRemoteSolverRun::CommandForProgram(const QString &workingDirectory, const QString &program,
                                               const QStringList &arguments, QString *error) const
{
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("No program to run is given");
        return QByteArray();
    }
    QByteArray run;
    QString reason;
    if (!RemoteCommandLine::Build(QStringList{program} + arguments, &run, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot run \"%1\" on the server: %2").arg(program, reason);
        return QByteArray();
    }
    QByteArray command = kPidEcho;
    if (!workingDirectory.isEmpty()) {
        if (!RemoteCommandLine::IsQuotable(workingDirectory)) {
            if (error)
                *error = QStringLiteral("The working directory \"%1\" holds a line break or NUL").arg(workingDirectory);
            return QByteArray();
        }
        // "--": a directory that starts with "-" is no option of cd. A
        // relative one is named from the home, "./" first: cd reads a lone
        // "-" as the previous directory even after "--", and CDPATH does not
        // apply.
        const QString directory =
            workingDirectory.startsWith(QLatin1Char('/')) ? workingDirectory : QStringLiteral("./") + workingDirectory;
        command += "cd -- " + RemoteCommandLine::QuoteWord(directory).toUtf8() + " && ";
    }
    return command + "exec " + run;
}

QByteArray CRemoteSolverRun::CommandForLine(const QString &commandLine, QString *error) const
{
    if (commandLine.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("The command line is empty");
        return QByteArray();
    }
    // One command line: the shell would run whatever follows a line break.
    if (!RemoteCommandLine::IsQuotable(commandLine)) {
        if (error)
            *error = QStringLiteral("The command line holds a line break or NUL");
        return QByteArray();
    }
    return kPidEcho + commandLine.toUtf8();
}

QByteArray CRemoteSolverRun::KillCommand(qint64 pid, int graceSeconds)
{
    // Only a number read back as one goes in; the script is a word of its own
    // for sh, whatever the account's login shell is.
    const QString group = QStringLiteral("-%1").arg(pid);
    const QString alone = QString::number(pid);
    const QString script =
        QStringLiteral("kill -TERM %1 2>/dev/null || kill -TERM %2 2>/dev/null; i=0; "
                       "while [ $i -lt %3 ] && { kill -0 %1 2>/dev/null || kill -0 %2 2>/dev/null; }; "
                       "do sleep 1; i=$((i+1)); done; "
                       "kill -KILL %1 2>/dev/null || kill -KILL %2 2>/dev/null; exit 0")
            .arg(group, alone)
            .arg(qMax(graceSeconds, 0));
    QByteArray command;
    RemoteCommandLine::Build({QStringLiteral("sh"), QStringLiteral("-c"), script}, &command);
    return command;
}

bool CRemoteSolverRun::Run(qint64 serverId, const QByteArray &command)
{
    if (!m_connection) {
        m_connection = RemoteConnections::Create();
        if (!m_connection)
            return false;
        IRemoteConnection *connection = m_connection.get();
        connect(connection, &IRemoteConnection::SignalRunnerConnectionError, this,
                &CRemoteSolverRun::SlotRunnerConnectionError);
        connect(connection, &IRemoteConnection::SignalRunnerProcessStarted, this,
                &CRemoteSolverRun::SlotRunnerProcessStarted);
        connect(connection, &IRemoteConnection::SignalRunnerReadyReadStandardOutput, this,
                &CRemoteSolverRun::SlotRunnerReadyReadStandardOutput);
        connect(connection, &IRemoteConnection::SignalRunnerReadyReadStandardError, this,
                &CRemoteSolverRun::SlotRunnerReadyReadStandardError);
        connect(connection, &IRemoteConnection::SignalRunnerProcessClosed, this,
                &CRemoteSolverRun::SlotRunnerProcessClosed);
    }
    // What an earlier run left must not answer for this one while connecting.
    m_runnerId = -1;
    m_killRunnerId = -1;
    m_pid = -1;
    m_linesLookedAt = 0;
    m_killAsked = false;
    m_killPending = false;
    m_killSent = false;

    m_connecting = true;
    const bool connected = m_connection->Connect(serverId);
    m_connecting = false;
    if (!connected)
        return false;
    if (m_killAsked) {
        // Killed while connecting: the run ends before it began.
        m_killAsked = false;
        m_process->SetState(QProcess::NotRunning);
        return true;
    }
    const qint64 runnerId = m_connection->RunCommand(command, false);
    if (runnerId < 0)
        return false;
    m_runnerId = runnerId;
    CDebugLog::Instance()->Log(
        QStringLiteral("Remote server %1, runner %2: %3").arg(serverId).arg(runnerId).arg(QString::fromUtf8(command)),
        1);
    return true;
}

void CRemoteSolverRun::Kill()
{
    if (m_connecting) {
        m_killAsked = true;
        return;
    }
    if (m_runnerId < 0 || !m_connection || m_killRunnerId >= 0 || m_killPending)
        return;
    m_killSent = true;
    if (m_pid < 0 && m_linesLookedAt < kPidLineSearch && m_connection->IsConnected()) {
        // The shell prints its pid first thing; closing the channel now would
        // leave the program running. Wait for the line.
        m_killPending = true;
        const qint64 running = m_runnerId;
        QTimer::singleShot(kPidWaitMs, this, [this, running]() {
            if (m_killPending && m_runnerId == running && m_connection) {
                m_killPending = false;
                m_connection->StopRunner(running);
            }
        });
        return;
    }
    if (SendKill())
        return;
    // No pid, or no way to send a command: closing the channel is all that
    // is left.
    m_connection->StopRunner(m_runnerId);
}

void CRemoteSolverRun::CancelStart()
{
    if (m_connecting && m_connection)
        m_connection->Disconnect();
}

bool CRemoteSolverRun::WasStartCancelled() const
{
    return m_connection && m_connection->WasCancelled();
}

bool CRemoteSolverRun::SendKill()
{
    if (m_pid <= 1 || !m_connection->IsConnected())
        return false;
    const qint64 killRunnerId = m_connection->RunCommand(KillCommand(m_pid, kKillGraceSeconds), false);
    if (killRunnerId < 0)
        return false;
    // The run's runner closes when its program is gone.
    m_killRunnerId = killRunnerId;
    return true;
}

void CRemoteSolverRun::FindPid(const QByteArray &lines)
{
    int pos = 0;
    while (m_pid < 0 && m_linesLookedAt < kPidLineSearch && pos <= lines.size()) {
        int end = lines.indexOf('\n', pos);
        if (end < 0)
            end = lines.size();
        const QByteArray line = lines.mid(pos, end - pos);
        ++m_linesLookedAt;
        if (line.startsWith(kPidLinePrefix)) {
            bool ok = false;
            const qint64 pid = line.mid(kPidLinePrefix.size()).trimmed().toLongLong(&ok);
            if (ok && pid > 1)
                m_pid = pid;
        }
        pos = end + 1;
    }
}

void CRemoteSolverRun::SlotRunnerConnectionError(qint64 runnerId)
{
    if (runnerId != m_runnerId || runnerId < 0)
        return;
    m_process->SetState(QProcess::NotRunning);
}

void CRemoteSolverRun::SlotRunnerProcessStarted(qint64 runnerId)
{
    if (runnerId != m_runnerId || runnerId < 0)
        return;
    m_process->SetState(QProcess::Running);
}

void CRemoteSolverRun::SlotRunnerProcessClosed(qint64 runnerId, int, int exitCode)
{
    if (runnerId < 0)
        return;
    if (runnerId == m_killRunnerId) {
        // The kill is over: whatever still holds the run's channel goes too.
        // Its own end normally comes first; give it a moment to arrive.
        m_killRunnerId = -1;
        const qint64 running = m_runnerId;
        if (running >= 0) {
            QTimer::singleShot(kStopAfterKillMs, this, [this, running]() {
                if (m_runnerId == running && m_connection)
                    m_connection->StopRunner(running);
            });
        }
        return;
    }
    if (runnerId != m_runnerId)
        return;
    const bool killed = m_killSent;
    m_runnerId = -1;
    m_pid = -1;
    m_killPending = false;
    m_killSent = false;
    m_process->ReportRemoteEnd(exitCode, killed);
    m_process->SetState(QProcess::NotRunning);
}

void CRemoteSolverRun::SlotRunnerReadyReadStandardError(qint64 runnerId)
{
    if (runnerId != m_runnerId || runnerId < 0)
        return;
    const QByteArray bytes = m_connection->ReadStandardError(runnerId);
    if (!bytes.isEmpty())
        m_process->ReceiveStandardError(bytes);
}

void CRemoteSolverRun::SlotRunnerReadyReadStandardOutput(qint64 runnerId)
{
    if (runnerId != m_runnerId || runnerId < 0)
        return;
    // Whole lines without the last line break, which is given back so the
    // owner's lines stay whole. Read before the process's lock is taken:
    // the two locks are never held together here.
    const QByteArray lines = m_connection->ReadStandardOutput(runnerId);
    if (lines.isEmpty())
        return;
    if (m_pid < 0 && m_linesLookedAt < kPidLineSearch)
        FindPid(lines);
    m_process->ReceiveStandardOutput(lines + '\n');
    if (m_killPending && m_runnerId == runnerId && (m_pid > 1 || m_linesLookedAt >= kPidLineSearch)) {
        m_killPending = false;
        if (!SendKill())
            m_connection->StopRunner(runnerId);
    }
}
