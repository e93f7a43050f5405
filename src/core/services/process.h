#pragma once
// One simulation's solver process: a local program started with an argument
// list (never through a shell), or a run on a configured server through the
// remote road the program installs. Output is buffered, within a bound,
// until the owner takes it; the state follows QProcess's three states for
// both kinds, so owners never need to know where the solver runs.

#include "core/documenthost.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

class CProcess;

// A run on a server as the process needs it: the remote library makes these
// (it owns the connection, the quoting of command lines and the runner's
// notifications, which it hands to the process through the seam below).
class IRemoteSolverRun
{
public:
    virtual ~IRemoteSolverRun() = default;
    // The command line that runs program with arguments in workingDirectory
    // (none: the account's home); empty with a reason in error when a word
    // cannot be passed to the server's shell.
    virtual QByteArray CommandForProgram(const QString &workingDirectory, const QString &program,
                                         const QStringList &arguments, QString *error) const = 0;
    // The command line for a line the caller built (its words quoted); empty
    // with a reason in error when it is no single line.
    virtual QByteArray CommandForLine(const QString &commandLine, QString *error) const = 0;
    // Connects afresh to the server and runs the command; false when the
    // connection failed and nothing runs.
    virtual bool Run(qint64 serverId, const QByteArray &command) = 0;
    // Ends the run's program on the server; its end then arrives as usual.
    virtual void Kill() = 0;
    // Stops waiting for the server while Run connects: Run then returns
    // false soon, without telling the user. Nothing otherwise.
    virtual void CancelStart() {}
    // Whether the user cancelled the last Run's wait for the server (or gave
    // no password): its failure is then nothing to report.
    virtual bool WasStartCancelled() const { return false; }
    // The connection's id of the current run's runner, -1 when none.
    virtual qint64 GetRunnerId() const = 0;
};

class CProcess : public QObject, public ISolverProcess
{
    Q_OBJECT

public:
    using RemoteRunFactory = std::function<std::unique_ptr<IRemoteSolverRun>(CProcess *process)>;

    CProcess();
    ~CProcess() override;

    // Installs how remote runs are made from now on and returns the factory it
    // replaces. Without one a remote start fails as a failed connection does.
    // GUI thread only.
    static RemoteRunFactory InstallRemoteRunFactory(RemoteRunFactory factory);

    // 0 not running, 1 starting, 2 running.
    int GetProcessState() const override;
    QProcess::ProcessState GetState() const { return m_state; }

    // -1 runs on this machine; otherwise the id of a server under "Remote".
    void SetServerId(qint64 serverId) { m_serverId = serverId; }
    qint64 GetServerId() const { return m_serverId; }
    // Where the program runs (here, or on the server); empty: the current
    // directory here, the account's home there.
    void SetWorkingDirectory(const QString &directory) { m_workingDirectory = directory; }
    QString GetWorkingDirectory() const { return m_workingDirectory; }
    // The remote runner of the current run, -1 when there is none.
    qint64 GetRunnerId() const;

    // Starts program with arguments where the server id says, in the working
    // directory; each word reaches the program unchanged. Refused (false,
    // nothing changed) while a run is going; false also when the start failed
    // at once (the reason in the error output, a failed connection told to
    // the user), and then the state is 0 again. Both empty the buffers.
    virtual bool Start(const QString &program, const QStringList &arguments);
    // Starts a command line the caller built: here split into program and
    // arguments without a shell, there given to the account's shell as it is.
    virtual bool StartCommandLine(const QString &commandLine);
    // Kills the local program or ends the remote one; nothing when not running.
    void Kill() override;

    // True while Start or StartCommandLine waits for its server; the event
    // loop runs meanwhile, so the process can be closed from under it.
    bool IsStarting() const { return m_starting > 0; }
    // Ends the process for good, in place of deleting it: a run is killed,
    // and the object deletes itself from the event loop, running beforeDelete
    // first. A start that waits for its server is cancelled, and the deletion
    // waits until that start has returned (no prompt tells of the cancelled
    // connection), so nothing is deleted while a call on it runs. The owner
    // disconnects from the process first and forgets it.
    void Dispose(std::function<void()> beforeDelete = nullptr);

    // Starts program with arguments in workingDirectory (empty: the current
    // one). False when a run is still going.
    bool StartLocal(const QString &program, const QStringList &arguments, const QString &workingDirectory);

    // The bytes buffered since the last call; the buffer is emptied. Output
    // nobody takes is bounded (ProcessOutput::AppendBounded).
    QByteArray TakeStandardError();
    QByteArray TakeStandardOutput();
    static constexpr int kMaxBufferedBytes = 8 * 1024 * 1024;

    // Why the last start failed (the local program did not start or its
    // output could not be read, the remote command was refused or could not
    // be run); empty while nothing failed. The reason also goes to the error
    // output (a failed connection only to the user) and the debug log.
    QString GetErrorString() const;

    // One line saying how the last run ended (its exit code, the signal that
    // ended it), given once when the state has gone back to 0 after the run
    // was running; empty otherwise, and after it was taken.
    QString TakeEndLine();

    // The side of a runner that is not a local program.
    void ReceiveStandardError(const QByteArray &bytes);
    void ReceiveStandardOutput(const QByteArray &bytes);
    // How a remote run ended, told before its state goes to 0: its exit code
    // (-1 when the server gave none) and whether a kill was sent.
    void ReportRemoteEnd(int exitCode, bool killed);
    void SetState(QProcess::ProcessState state);
    void SetKillHandler(std::function<void()> handler) { m_killHandler = std::move(handler); }

signals:
    // The id argument is -1: receivers identify the process by its sender.
    void SignalStateChanged(qint64 id, QProcess::ProcessState state);
    void SignalReadyReadStandardError(qint64 id);
    void SignalReadyReadStandardOutput(qint64 id);

private:
    IRemoteSolverRun *RemoteRun();
    bool StartHere(const QString &program, const QStringList &arguments);
    bool StartRemote(const QByteArray &command, const QString &refusal);
    void ClearBuffers();
    void Refuse(const QString &reason);
    void ReportLocalError(QProcess::ProcessError error);

    // Guards the buffers and the error text. Lock order: the simulation
    // manager's output lock, then this one, then a connection's; nothing here
    // waits on the manager while holding it.
    mutable QMutex m_mutex;
    QString m_errorString;
    QByteArray m_standardError;
    QByteArray m_standardOutput;
    QProcess::ProcessState m_state = QProcess::NotRunning;
    qint64 m_serverId = -1;
    QString m_workingDirectory;
    QProcess *m_local = nullptr;
    std::unique_ptr<IRemoteSolverRun> m_remote;
    bool m_remoteRun = false; // the current or last run is the remote one
    QString m_endLine;
    QString m_remoteEndLine;
    int m_starting = 0;       // starts waiting for their server
    bool m_startCancelled = false;
    bool m_disposed = false;
    std::function<void()> m_beforeDelete;
    std::function<void()> m_killHandler;
};
