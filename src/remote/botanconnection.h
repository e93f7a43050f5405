#pragma once
// The remote connection on libssh. One worker thread per connection object
// owns the SSH session (its SFTP channel and the runners' channels); this
// object lives on the GUI thread, waits for file jobs in a nested event loop
// and receives the worker's results as queued signals.
//
// A wait longer than half a second shows the task manager's busy indicator,
// with the file, bytes and percentage of a transfer. Its Cancel ends the wait
// and drops the session, and the failure is then the user's choice
// (WasCancelled), nothing to report. A cancelled upload first stops and
// removes its temporary file, while the session still serves; a second
// Cancel, or a server that does not answer within ten seconds, cuts it off.
//
// Host keys are checked against the known-hosts files before anything of the
// user is sent: an unknown key is shown with its SHA-256 fingerprint and
// trusted only when the user says so (No is the default, and the answer where
// nobody can be asked); a changed key is refused.

#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

class CSshSessionWorker;
class ITaskBusyIndicator;
class QThread;
struct SSftpJob;
struct SSshConnectRequest;

class CBotanConnection : public IRemoteConnection
{
    Q_OBJECT

public:
    explicit CBotanConnection(const SRemoteConnectionOptions &options = SRemoteConnectionOptions::Defaults(),
                              QObject *parent = nullptr);
    ~CBotanConnection() override;

    bool Connect(qint64 serverId) override;
    bool ConnectWithPassword(const QString &host, qint64 port, const QString &user,
                             const QString &password) override;
    bool ConnectWithKeyFile(const QString &host, qint64 port, const QString &user, const QString &keyFile) override;
    void Disconnect() override;
    bool IsConnected() const override;
    void CancelWait() override;
    bool WasCancelled() const override { return m_cancelled; }

    CDataPack GetPathInfo(const QString &path) override;
    bool IsDirectory(const QString &path) override;
    bool IsFile(const QString &path) override;
    bool IsExist(const QString &path) override;
    CDataPack ListDirectory(const QString &path) override;
    bool CreateDirectory(const QString &path, bool recursive) override;
    bool RemoveDirectory(const QString &path) override;
    qint64 UploadDirectory(const QString &localDirectory, const QString &remoteParentDirectory, bool wait) override;
    qint64 DownloadDirectory(const QString &remoteDirectory, const QString &localDirectory, bool wait) override;
    bool CreateFile(const QString &path) override;
    bool RemoveFile(const QString &path) override;
    qint64 UploadFile(const QString &localFile, const QString &remoteFile, bool wait) override;
    qint64 WriteRemoteFile(const QByteArray &content, const QString &remotePath) override;
    qint64 DownloadFile(const QString &remoteFile, const QString &localFile, bool wait) override;
    bool Rename(const QString &oldPath, const QString &newPath) override;

    qint64 RunCommand(const QByteArray &command, bool terminal) override;
    QByteArray ReadStandardOutput(qint64 runnerId) override;
    QByteArray ReadStandardError(qint64 runnerId) override;
    void StopRunner(qint64 runnerId) override;

    const SRemoteConnectionOptions &Options() const { return m_options; }

private slots:
    void SlotConnectionFailed(qint64 generation, const QString &text);
    void SlotHostKeyQuestion(qint64 generation, const QString &host, const QString &keyType,
                             const QString &fingerprint);
    void SlotChannelInitialized(qint64 generation);
    void SlotChannelError(qint64 generation, const QString &text);
    void SlotChannelFileInfoAvailable(qint64 jobId, const QStringList &directories, const QStringList &others);
    void SlotChannelFinished(qint64 jobId, int error, const QString &text);
    void SlotJobProgress();
    void SlotRunnerProcessStarted(qint64 runnerId);
    void SlotRunnerReadyReadStandardOutput(qint64 runnerId, const QByteArray &bytes);
    void SlotRunnerReadyReadStandardError(qint64 runnerId, const QByteArray &bytes);
    void SlotRunnerProcessClosed(qint64 runnerId, int status, int exitCode);

private:
    struct SRunner
    {
        qint64 id = 0;
        bool live = true;    // not stopped, not closed, not released
        bool closed = false; // its last partial line may be read
        QByteArray output;
        QByteArray errors;
    };

    bool StartConnect(const SSshConnectRequest &request, qint64 port);
    // Asks for the password of a server that has none stored; empty when the
    // user gave none.
    static QString AskPassword(const QString &name, const QString &user, const QString &host);
    void EnsureWorker();
    template <typename Function>
    void Post(Function function);
    void Wait();
    // Shows the busy indicator over a wait that goes on; its Cancel ends it.
    void ShowBusy();
    void Finish();
    // Drops the session; a job or connect waiting on the server ends now.
    void DropSession();
    // Lets the upload waited on stop and remove what it wrote; the wait goes on.
    void StopUpload();
    // Takes the worker's latest progress and shows it.
    void ShowProgress();
    QString TransferText(const QString &file, qint64 done, qint64 total) const;
    bool BeginJob(const QString &jobInfo);
    void StartJob(const SSftpJob &job);
    void SetOutcome(bool success, const QString &error);
    void FailCurrentJob(const QString &text);
    CDataPack RunRecordJob(const QString &jobInfo, const SSftpJob &job);
    bool RunBoolJob(const QString &jobInfo, const SSftpJob &job);
    qint64 Transfer(const QString &jobInfo, const SSftpJob &job, bool wait, const QString &refusal);
    SRunner *FindRunner(qint64 runnerId);
    // Appends to the live runner's channel buffer; false when the runner is gone.
    bool AppendRunnerBytes(qint64 runnerId, QByteArray SRunner::*channel, const QByteArray &bytes);
    void CloseRunner(qint64 runnerId, int status, int exitCode);

    SRemoteConnectionOptions m_options;
    std::unique_ptr<QThread> m_thread;
    CSshSessionWorker *m_worker = nullptr; // deleted on its own thread when that ends
    qint64 m_generation = 0;
    bool m_hasSession = false;
    bool m_connected = false;
    qint64 m_currentJobId = -1;
    bool m_currentJobUploads = false;
    bool m_currentJobDownloads = false;
    // The user cancelled the upload waited on, which now cleans up.
    bool m_stopping = false;
    QTimer m_cleanUpLimit;
    // Progress is taken a few times a second at most: when it was last and
    // the wait for the next.
    QElapsedTimer m_progressTaken;
    QTimer m_progressDelay;
    qint64 m_lastJobId = 0;
    CDataPack m_result;
    bool m_finished = false;
    bool m_waiting = false;
    bool m_cancelled = false;
    // A question to the user is open: no busy indicator over it.
    bool m_asking = false;
    QString m_serverText; // host and port, for the busy indicator
    QString m_waitText;
    QEventLoop m_waitLoop;
    QTimer m_busyDelay;
    ITaskBusyIndicator *m_busy = nullptr; // while the indicator is shown
    QStringList m_directoryNames;
    QStringList m_otherNames;
    QVector<SRunner> m_runners;
    QMutex m_outputMutex;
};
