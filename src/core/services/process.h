#pragma once
// One simulation's solver process: a local program started with an argument
// list (never through a shell), or a runner elsewhere that hands its output
// and state in. Output is buffered, within a bound, until the owner takes it.

#include "core/documenthost.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>

class CProcess : public QObject, public ISolverProcess
{
    Q_OBJECT

public:
    CProcess();
    ~CProcess() override;

    // 0 not running, 1 starting, 2 running.
    int GetProcessState() const override;
    QProcess::ProcessState GetState() const { return m_state; }
    // Kills the local program or stops the runner; nothing when not running.
    void Kill() override;

    // Starts program with arguments in workingDirectory (empty: the current
    // one). False when a run is still going.
    bool StartLocal(const QString &program, const QStringList &arguments, const QString &workingDirectory);

    // The bytes buffered since the last call; the buffer is emptied. Output
    // nobody takes is bounded (ProcessOutput::AppendBounded).
    QByteArray TakeStandardError();
    QByteArray TakeStandardOutput();
    static constexpr int kMaxBufferedBytes = 8 * 1024 * 1024;

    // Why the local program failed (it did not start, or its output could
    // not be read); empty while nothing failed. The reason also goes to the
    // error output and the debug log.
    QString GetErrorString() const;

    // The side of a runner that is not a local program.
    void ReceiveStandardError(const QByteArray &bytes);
    void ReceiveStandardOutput(const QByteArray &bytes);
    void SetState(QProcess::ProcessState state);
    void SetKillHandler(std::function<void()> handler) { m_killHandler = std::move(handler); }

signals:
    // The id argument is -1: receivers identify the process by its sender.
    void SignalStateChanged(qint64 id, QProcess::ProcessState state);
    void SignalReadyReadStandardError(qint64 id);
    void SignalReadyReadStandardOutput(qint64 id);

private:
    void ReportLocalError(QProcess::ProcessError error);

    mutable QMutex m_mutex;
    QString m_errorString;
    QByteArray m_standardError;
    QByteArray m_standardOutput;
    QProcess::ProcessState m_state = QProcess::NotRunning;
    QProcess *m_local = nullptr;
    std::function<void()> m_killHandler;
};
