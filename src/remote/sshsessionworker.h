#pragma once
// The thread side of a remote connection. It owns the libssh session, the
// SFTP channel and the runners' channels and does every bit of network work,
// so the GUI thread never blocks on the server. Requests arrive as queued
// calls from the connection object; results leave as queued signals tagged
// with the connection generation or the job or runner id they belong to.

#include "remote/remoteconnectionfactory.h"
#include "remote/sftpjobs.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <atomic>
#include <vector>

class QSocketNotifier;
class QTimer;

// How far the transfer of one file has come (total -1: size unknown).
struct SSftpJobProgress
{
    qint64 jobId = 0;
    QString file;
    qint64 done = 0;
    qint64 total = -1;
};

struct SSshConnectRequest
{
    QString host;
    int port = 22;
    QString user;
    bool useKeyFile = false;
    QString password; // password login
    QString keyFile;  // key login
    SRemoteConnectionOptions options;
};

class CSshSessionWorker : public QObject
{
    Q_OBJECT

public:
    CSshSessionWorker();
    ~CSshSessionWorker() override;

    // From any thread. Work of every generation up to this one is abandoned:
    // a connect in progress ends, a job waiting on the server fails at once.
    void RequestAbort(qint64 upToGeneration);
    // From any thread. An upload of every generation up to this one stops
    // between writes and removes the file it was writing; nothing is cut off.
    void RequestStop(qint64 upToGeneration);
    // The user's answer to SignalHostKeyQuestion.
    void AnswerHostKey(qint64 generation, bool trust);
    // From any thread: the latest progress of a transfer. Until it is taken
    // no further SignalJobProgress comes, so notices never pile up.
    SSftpJobProgress TakeProgress();

    // On the worker thread.
    void Connect(qint64 generation, const SSshConnectRequest &request);
    void Drop(qint64 generation);
    void RunJob(qint64 jobId, const SSftpJob &job);
    void StartRunner(qint64 runnerId, const QByteArray &command, bool terminal);
    void StopRunner(qint64 runnerId);
    // Releases everything and ends the thread.
    void Teardown();

signals:
    void SignalHostKeyQuestion(qint64 generation, QString host, QString keyType, QString fingerprint);
    void SignalConnectionFailed(qint64 generation, QString text);
    void SignalChannelInitialized(qint64 generation);
    void SignalChannelError(qint64 generation, QString text);
    void SignalFileInfoAvailable(qint64 jobId, QStringList directories, QStringList others);
    void SignalJobFinished(qint64 jobId, int error, QString text);
    // A transfer has come further: TakeProgress tells how far.
    void SignalJobProgress();
    void SignalRunnerStarted(qint64 runnerId);
    void SignalRunnerStandardOutput(qint64 runnerId, QByteArray bytes);
    void SignalRunnerStandardError(qint64 runnerId, QByteArray bytes);
    // exitCode: the command's exit status, -1 when the server sent none
    // (the command was ended by a signal, or never ran).
    void SignalRunnerClosed(qint64 runnerId, int status, int exitCode);
    // For the debug log, which is read on the GUI thread.
    void SignalLogMessage(QString text, int level);

private:
    struct SRunnerChannel
    {
        qint64 id;
        ssh_channel channel;
    };

    bool IsAborted(qint64 generation) const;
    bool IsStopped(qint64 generation) const;
    bool OpenSession(const SSshConnectRequest &request, QString *error);
    bool CheckHostKey(const SSshConnectRequest &request, QString *error);
    bool WaitForHostKeyAnswer(qint64 generation);
    bool RecordHostKey(const QString &knownHostsFile, QString *error);
    bool Authenticate(const SSshConnectRequest &request, QString *error);
    bool AuthenticateWithPassword(const SSshConnectRequest &request, QString *error);
    QString HostText(const SSshConnectRequest &request) const;
    bool IsAlive() const;
    void ReportProgress(const SSftpJobProgress &progress);
    QString SessionError(const QString &fallback) const;
    // Frees the session; runners still open are reported closed (failed).
    void Release();
    void LoseConnection(const QString &text);
    void WatchSocket();
    void PumpRunners();
    void UpdatePumpTimer();

    ssh_session m_session = nullptr;
    sftp_session m_sftp = nullptr;
    qint64 m_generation = -1;
    std::vector<SRunnerChannel> m_runners;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_pumpTimer = nullptr;

    std::atomic<qint64> m_abortUpTo{-1};
    std::atomic<qint64> m_stopUpTo{-1};
    // The session's socket, shut down by RequestAbort from another thread.
    QMutex m_socketMutex;
    int m_socket = -1;
    qint64 m_socketGeneration = -1;

    QMutex m_progressMutex;
    SSftpJobProgress m_progress;
    bool m_progressNoticed = false; // a SignalJobProgress is not taken yet

    QMutex m_answerMutex;
    QWaitCondition m_answerArrived;
    qint64 m_answerGeneration = -1;
    bool m_answerTrust = false;
};
