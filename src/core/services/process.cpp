/*
 * Runs a solver either as a child QProcess or through an IRemoteSolverRun made by the installed
 * factory, and gives owners one interface for both. A start branches on the server id: -1 leads to
 * StartLocal, while for other ids the remote side first builds the command text, which StartRemote
 * then runs. Output from both kinds enters through the two Receive methods and state changes
 * through SetState, and these emit the signals. The mutex covers only the buffers and the error
 * text, so state and end lines belong to one thread.
 */
#include "core/services/process.h"

#include "core/debuglog.h"
#include "core/prompt.h"
#include "core/services/processoutput.h"

#include <QMutexLocker>

namespace
{
CProcess::RemoteRunFactory &InstalledRemoteRunFactory()
{
    // Built on first use, so it can be installed during static initialisation. It starts empty,
    // which RemoteRun tests for.
    static CProcess::RemoteRunFactory factory;
    return factory;
}
} // namespace

CProcess::CProcess()
{
    // Lets the state argument of SignalStateChanged travel through queued connections.
    qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
}

CProcess::~CProcess()
{
    // Runs while the members still exist; it is empty when the object is deleted without Dispose.
    if (m_beforeDelete)
        m_beforeDelete();
    // The remote side goes first: it reports into this object.
    m_remote.reset();
    if (m_local) {
        // Must precede the kill: the child's last signals would otherwise call SetState and emit
        // from an object being destroyed.
        m_local->disconnect(this);
        if (m_local->state() != QProcess::NotRunning) {
            m_local->kill();
            m_local->waitForFinished(3000);
        }
    }
}

int CProcess::GetProcessState() const
{
    return static_cast<int>(m_state);
}

CProcess::RemoteRunFactory CProcess::InstallRemoteRunFactory(RemoteRunFactory factory)
{
    RemoteRunFactory previous = std::move(InstalledRemoteRunFactory());
    // A process that already made its remote run keeps it, since RemoteRun asks the factory only
    // while m_remote is null.
    InstalledRemoteRunFactory() = std::move(factory);
    return previous;
}

qint64 CProcess::GetRunnerId() const
{
    return m_remote ? m_remote->GetRunnerId() : -1;
}

void CProcess::Kill()
{
    if (m_state == QProcess::NotRunning)
        return;
    // m_remoteRun is tested first because m_local outlives its run. The handler serves a run whose
    // state is fed in through SetState. Kill leaves m_state alone; the end arrives later.
    if (m_remoteRun) {
        if (m_remote)
            m_remote->Kill();
    } else if (m_local && m_local->state() != QProcess::NotRunning) {
        m_local->kill();
    } else if (m_killHandler) {
        m_killHandler();
    }
}

void CProcess::Dispose(std::function<void()> beforeDelete)
{
    if (m_disposed)
        return;
    // Set first, so a repeated call returns at once and its beforeDelete is dropped.
    m_disposed = true;
    m_beforeDelete = std::move(beforeDelete);
    if (m_starting > 0) {
        // StartRemote deletes it once the start has returned.
        m_startCancelled = true;
        if (m_remote)
            m_remote->CancelStart();
        return;
    }
    if (m_state != QProcess::NotRunning)
        Kill();
    deleteLater();
}

bool CProcess::Start(const QString &program, const QStringList &arguments)
{
    if (m_state != QProcess::NotRunning)
        return false;
    if (m_serverId == -1)
        return StartHere(program, arguments);
    // Without a factory both stay empty, so StartRemote finds no refusal and takes the failed
    // connection path.
    QString refusal;
    QByteArray command;
    if (IRemoteSolverRun *remote = RemoteRun())
        command = remote->CommandForProgram(m_workingDirectory, program, arguments, &refusal);
    return StartRemote(command, refusal);
}

bool CProcess::StartCommandLine(const QString &commandLine)
{
    if (m_state != QProcess::NotRunning)
        return false;
    if (m_serverId == -1) {
        // Double quotes group words: solver "my file.txt" -n 4 gives the program solver and the
        // arguments my file.txt, -n and 4. A line of spaces gives no words.
        const QStringList words = QProcess::splitCommand(commandLine);
        if (words.isEmpty()) {
            Refuse(QStringLiteral("The command line is empty"));
            return false;
        }
        return StartHere(words.first(), words.mid(1));
    }
    QString refusal;
    QByteArray command;
    if (IRemoteSolverRun *remote = RemoteRun())
        command = remote->CommandForLine(commandLine, &refusal);
    return StartRemote(command, refusal);
}

IRemoteSolverRun *CProcess::RemoteRun()
{
    if (!m_remote && InstalledRemoteRunFactory())
        m_remote = InstalledRemoteRunFactory()(this);
    return m_remote.get();
}

bool CProcess::StartHere(const QString &program, const QStringList &arguments)
{
    ClearBuffers();
    return StartLocal(program, arguments, m_workingDirectory);
}

bool CProcess::StartRemote(const QByteArray &command, const QString &refusal)
{
    // A refused command returns before the state moves, so owners see no Starting.
    if (!refusal.isEmpty()) {
        Refuse(refusal);
        return false;
    }
    ClearBuffers();
    {
        QMutexLocker lock(&m_mutex);
        m_errorString.clear();
    }
    // Set before SetState emits, so a Kill from a slot or during the wait reaches the remote side.
    m_remoteRun = true;
    m_startCancelled = false;
    SetState(QProcess::Starting);
    // Connecting waits with the event loop running; a kill asked meanwhile is
    // the remote side's to honour, and so is a cancel of a dispose.
    ++m_starting;
    // A missing remote side or an empty command counts as a failed start without connecting.
    const bool started = m_remote && !command.isEmpty() && m_remote->Run(m_serverId, command);
    --m_starting;
    if (m_disposed && m_starting == 0) {
        // Posted from here, not from inside the wait: it is carried out once
        // this start's callers have returned to the event loop.
        deleteLater();
        if (m_state != QProcess::NotRunning)
            Kill();
    }
    if (started)
        return true;
    if (m_startCancelled || (m_remote && m_remote->WasStartCancelled())) {
        CDebugLog::Instance()->Log(QStringLiteral("Start on remote server %1 cancelled").arg(m_serverId), 1);
        SetState(QProcess::NotRunning);
        return false;
    }
    const QString text = QStringLiteral("Failed to connect to remote server");
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = text;
    }
    CDebugLog::Instance()->Log(QStringLiteral("Failed to connect to remote server %1").arg(m_serverId), 0);
    // Nothing runs: owners must not go on treating the run as started.
    SetState(QProcess::NotRunning);
    Prompt::Critical(nullptr, QStringLiteral("Connection"), text);
    return false;
}

void CProcess::ClearBuffers()
{
    QMutexLocker lock(&m_mutex);
    m_standardError.clear();
    m_standardOutput.clear();
}

void CProcess::Refuse(const QString &reason)
{
    {
        // The lock ends with this block because ReceiveStandardError takes the same non-recursive
        // mutex; holding it on would deadlock.
        QMutexLocker lock(&m_mutex);
        m_errorString = reason;
    }
    CDebugLog::Instance()->Log(reason, 0);
    ReceiveStandardError(reason.toLocal8Bit() + '\n');
}

bool CProcess::StartLocal(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    if (m_state != QProcess::NotRunning)
        return false;
    m_remoteRun = false;
    // The child is created and connected once, then reused; connecting at each start would deliver
    // every signal several times.
    if (!m_local) {
        m_local = new QProcess(this);
        connect(m_local, &QProcess::stateChanged, this, &CProcess::SetState);
        connect(m_local, &QProcess::errorOccurred, this, &CProcess::ReportLocalError);
        connect(m_local, &QProcess::readyReadStandardError, this,
                [this]() { ReceiveStandardError(m_local->readAllStandardError()); });
        connect(m_local, &QProcess::readyReadStandardOutput, this,
                [this]() { ReceiveStandardOutput(m_local->readAllStandardOutput()); });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_errorString.clear();
    }
    m_local->setWorkingDirectory(workingDirectory);
    // Returning true means only that the start was requested; a program that cannot be started is
    // reported through ReportLocalError.
    m_local->start(program, arguments, QIODevice::ReadOnly);
    return true;
}

QByteArray CProcess::TakeStandardError()
{
    QMutexLocker lock(&m_mutex);
    QByteArray bytes;
    // Swapping under the lock hands over the whole buffer and empties it in one step, so bytes
    // arriving meanwhile are neither lost nor taken twice.
    bytes.swap(m_standardError);
    return bytes;
}

QByteArray CProcess::TakeStandardOutput()
{
    QMutexLocker lock(&m_mutex);
    QByteArray bytes;
    bytes.swap(m_standardOutput);
    return bytes;
}

void CProcess::ReceiveStandardError(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        ProcessOutput::AppendBounded(m_standardError, bytes, kMaxBufferedBytes);
    }
    // Emitted after the lock is released: a directly connected slot may call TakeStandardError,
    // which locks the same mutex.
    emit SignalReadyReadStandardError(-1);
}

void CProcess::ReceiveStandardOutput(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        ProcessOutput::AppendBounded(m_standardOutput, bytes, kMaxBufferedBytes);
    }
    emit SignalReadyReadStandardOutput(-1);
}

QString CProcess::TakeEndLine()
{
    QString line;
    line.swap(m_endLine);
    return line;
}

void CProcess::ReportRemoteEnd(int exitCode, bool killed)
{
    // An exit code wins over the kill flag: (0, true) reports exit code 0, (-1, true) a kill and
    // (-1, false) a closed connection. The line is only stored until SetState publishes it.
    if (exitCode >= 0)
        m_remoteEndLine = QStringLiteral("The run ended with exit code %1").arg(exitCode);
    else if (killed)
        m_remoteEndLine = QStringLiteral("The run was killed (the server gave no exit code)");
    else
        m_remoteEndLine = QStringLiteral("The run ended without an exit code (its connection closed)");
}

void CProcess::SetState(QProcess::ProcessState state)
{
    if (state == m_state)
        return;
    // Worked out before m_state is overwritten. Going from Starting straight to NotRunning is no
    // end, so a failed start leaves no end line.
    const bool ended = state == QProcess::NotRunning && m_state == QProcess::Running;
    m_state = state;
    if (state == QProcess::Starting)
        m_endLine.clear();
    if (ended) {
        // QProcess knows the exit before it says it is not running; a kill
        // shows as the signal that ended the program.
        if (!m_remoteRun && m_local) {
            m_endLine = m_local->exitStatus() == QProcess::NormalExit
                            ? QStringLiteral("The run ended with exit code %1").arg(m_local->exitCode())
                            : QStringLiteral("The run was ended by signal %1").arg(m_local->exitCode());
        } else {
            m_endLine = m_remoteEndLine;
        }
    }
    // Cleared at each change of state, so ReportRemoteEnd must be called after Running is set and
    // before NotRunning; an earlier report would be lost.
    m_remoteEndLine.clear();
    emit SignalStateChanged(-1, state);
}

QString CProcess::GetErrorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorString;
}

void CProcess::ReportLocalError(QProcess::ProcessError error)
{
    // A crash or a kill shows in the state; a program that never started, or
    // whose output cannot be read, would otherwise leave no trace.
    if (error == QProcess::Crashed || error == QProcess::Timedout)
        return;
    // Passing both values to one arg call fills the places in a single pass, so a "%2" within the
    // program's path is not replaced.
    const QString text = error == QProcess::FailedToStart
        ? QStringLiteral("Failed to start \"%1\": %2").arg(m_local->program(), m_local->errorString())
        : QStringLiteral("\"%1\": %2").arg(m_local->program(), m_local->errorString());
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = text;
    }
    CDebugLog::Instance()->Log(text, 0);
    ReceiveStandardError(text.toLocal8Bit() + '\n');
}
