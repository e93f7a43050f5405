#pragma once
// A solver process's run on a server: its own connection, connected afresh
// for every run, one runner for the command and the runner's notifications
// handed to the process (state, output in lines, error output).
//
// Every command starts by printing "pid N" (the shell's pid, which exec
// hands to the program): a kill ends that process group by a second command,
// TERM first and KILL after a grace period, because closing the channel
// leaves a program started without a terminal running.

#include "core/services/process.h"

#include <QObject>

#include <memory>

class IRemoteConnection;

class CRemoteSolverRun : public QObject, public IRemoteSolverRun
{
    Q_OBJECT

public:
    explicit CRemoteSolverRun(CProcess *process);
    ~CRemoteSolverRun() override;

    // Gives every solver process one of these for its remote runs.
    static void Install();

    QByteArray CommandForProgram(const QString &workingDirectory, const QString &program,
                                 const QStringList &arguments, QString *error) const override;
    QByteArray CommandForLine(const QString &commandLine, QString *error) const override;
    bool Run(qint64 serverId, const QByteArray &command) override;
    void Kill() override;
    // Drops the connection that Run waits on, which ends the wait at once.
    void CancelStart() override;
    bool WasStartCancelled() const override;
    qint64 GetRunnerId() const override { return m_runnerId; }
    // The pid the run's shell printed, -1 before it came.
    qint64 GetRemotePid() const { return m_pid; }

    // The command that ends process group pid (or the process alone) on the
    // server: TERM, then KILL once graceSeconds passed with it still there.
    static QByteArray KillCommand(qint64 pid, int graceSeconds);
    static constexpr int kKillGraceSeconds = 10;

private slots:
    void SlotRunnerConnectionError(qint64 runnerId);
    void SlotRunnerProcessStarted(qint64 runnerId);
    void SlotRunnerProcessClosed(qint64 runnerId, int status, int exitCode);
    void SlotRunnerReadyReadStandardError(qint64 runnerId);
    void SlotRunnerReadyReadStandardOutput(qint64 runnerId);

private:
    void FindPid(const QByteArray &lines);
    bool SendKill();

    CProcess *m_process;
    std::unique_ptr<IRemoteConnection> m_connection;
    qint64 m_runnerId = -1;
    qint64 m_killRunnerId = -1;
    qint64 m_pid = -1;
    int m_linesLookedAt = 0; // of this run's output, for the pid line
    bool m_connecting = false;
    bool m_killAsked = false;
    // Kill asked before the pid line came: sent once it does.
    bool m_killPending = false;
    // The run's end was asked for: a close without exit code is the kill's.
    bool m_killSent = false;
};
