#pragma once
// The one road to a remote machine: an SSH connection to a configured server,
// file jobs over SFTP whose outcome is a result record, and command runners
// whose output is buffered until their owner reads it in whole lines.
//
// File jobs are synchronous for the caller: the call waits in a nested event
// loop on the GUI thread, so windows keep painting and new calls can arrive
// while it waits (one connection waits for one job at a time and refuses a
// second). A wait longer than half a second shows the task manager's busy
// indicator (a transfer's file, bytes and percentage among it), whose Cancel
// ends it. An upload replaces its remote file only once the whole file has
// arrived. Runners are asynchronous and report through the signals.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/datapack.h"

// Keys of a job's result record (readers use the same defaults, because a
// value equal to its default is not stored).
namespace RemoteResult
{
inline QString JobInfo() { return QStringLiteral("JobInfo"); }             // string, empty
inline QString Success() { return QStringLiteral("Success"); }             // bool, true
inline QString Error() { return QStringLiteral("Error"); }                 // string, empty
inline QString DirectoryList() { return QStringLiteral("DirectoryList"); } // string list, empty
inline QString FileList() { return QStringLiteral("FileList"); }           // string list, empty
inline QString IsDirectory() { return QStringLiteral("IsDirectory"); }     // bool, false
inline QString IsFile() { return QStringLiteral("IsFile"); }               // bool, false
inline QString IsExist() { return QStringLiteral("IsExist"); }             // bool, false
} // namespace RemoteResult

// How a runner ended, the status of SignalRunnerProcessClosed.
enum RunnerCloseStatus_e
{
    RunnerClose_Stopped = 0, // StopRunner
    RunnerClose_Failed = 1,  // the connection failed, the command could not start or died of a signal
    RunnerClose_Normal = 2   // the command exited
};

class IRemoteConnection : public QObject
{
    Q_OBJECT

public:
    explicit IRemoteConnection(QObject *parent = nullptr) : QObject(parent) {}
    ~IRemoteConnection() override = default;

    // Connects to the server with this id under "Remote" of the preferences.
    virtual bool Connect(qint64 serverId) = 0;
    virtual bool ConnectWithPassword(const QString &host, qint64 port, const QString &user,
                                     const QString &password) = 0;
    virtual bool ConnectWithKeyFile(const QString &host, qint64 port, const QString &user,
                                    const QString &keyFile) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // Ends the connect or job waited on, as the Cancel of the wait's progress
    // dialog does: it fails, the session is dropped and WasCancelled holds
    // until the next connect. An upload first stops and removes its
    // temporary file (the old file was never touched) before the wait ends;
    // everything else ends at once, as does a second cancel. Nothing happens
    // while nothing is waited on.
    virtual void CancelWait() = 0;
    // Whether the user cancelled a wait, or gave no password, since the last
    // connect began: the failure that followed is nothing to report.
    virtual bool WasCancelled() const = 0;

    // A copy of the result record; empty for an empty path, when not connected
    // or while another job is waited on.
    virtual CDataPack GetPathInfo(const QString &path) = 0;
    virtual bool IsDirectory(const QString &path) = 0;
    virtual bool IsFile(const QString &path) = 0;
    virtual bool IsExist(const QString &path) = 0;
    virtual CDataPack ListDirectory(const QString &path) = 0;
    virtual bool CreateDirectory(const QString &path, bool recursive) = 0;
    virtual bool RemoveDirectory(const QString &path) = 0;
    // Transfers: -1 when not connected. Waiting: 0 while another job is waited
    // on or when the transfer failed, 1 when it succeeded. Not waiting: the
    // job's id at once, 0 when the job could not be started.
    virtual qint64 UploadDirectory(const QString &localDirectory, const QString &remoteParentDirectory,
                                   bool wait) = 0;
    virtual qint64 DownloadDirectory(const QString &remoteDirectory, const QString &localDirectory,
                                     bool wait) = 0;
    virtual bool CreateFile(const QString &path) = 0;
    virtual bool RemoveFile(const QString &path) = 0;
    virtual qint64 UploadFile(const QString &localFile, const QString &remoteFile, bool wait) = 0;
    // The bytes as they are into the remote file: -1 when not connected or
    // while another job is waited on, 0 when the upload failed, 1 when done.
    virtual qint64 WriteRemoteFile(const QByteArray &content, const QString &remotePath) = 0;
    virtual qint64 DownloadFile(const QString &remoteFile, const QString &localFile, bool wait) = 0;
    virtual bool Rename(const QString &oldPath, const QString &newPath) = 0;

    // Runs one shell command line for the remote account (build it with
    // RemoteCommandLine); the new runner's id, -1 when not connected.
    virtual qint64 RunCommand(const QByteArray &command, bool terminal) = 0;
    // The buffered output up to, not including, its last line break; the rest
    // stays buffered. Once the runner has closed, the rest comes too.
    virtual QByteArray ReadStandardOutput(qint64 runnerId) = 0;
    // All buffered error output, which is then cleared.
    virtual QByteArray ReadStandardError(qint64 runnerId) = 0;
    virtual void StopRunner(qint64 runnerId) = 0;

signals:
    void SignalJobCompleted(qint64 jobId, QString text);
    // Bytes done of the file a transfer is at (total -1: size unknown), a
    // few times a second at most.
    void SignalJobTransferProgress(qint64 jobId, qint64 done, qint64 total);
    void SignalRunnerConnectionError(qint64 runnerId);
    void SignalRunnerProcessStarted(qint64 runnerId);
    void SignalRunnerReadyReadStandardOutput(qint64 runnerId);
    void SignalRunnerReadyReadStandardError(qint64 runnerId);
    // status: a RunnerCloseStatus_e; exitCode: the command's exit status,
    // -1 when there is none (stopped, failed, or ended by a signal).
    void SignalRunnerProcessClosed(qint64 runnerId, int status, int exitCode);
};
