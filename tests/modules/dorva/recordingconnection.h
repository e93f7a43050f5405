/*
 * Serves a remote-connection interface from the local disk, so code that makes directories and
 * sends files can run without a server. A test owns an SConnectionScript and passes its address to
 * CRecordingConnection, which reads its refusals from there and appends its call lines to it.
 * Connect has to succeed first: path queries, listings, directory creation, uploads and writes all
 * look at m_connected. Connecting, listing, making directories, uploading and writing leave a line
 * before the outcome is decided, so a refused attempt shows up too.
 */
#pragma once
// A remote connection whose "server" is this machine's file tree: it records
// every call as a line of the script and makes directories and files as
// asked, unless the script refuses the connection or one path.

#include "remote/remoteconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace RecordingRemote
{
// What the recording connection did and how it is to answer.
struct SConnectionScript
{
    // In call order, for example "connect 3", "mkdir -p /a/b", "upload /l/x /r/x" and "write
    // /r/y".
    QStringList calls;
    bool connects = true;
    // Compared as plain text with the path asked for, so "/a/b/" does not match "/a/b".
    QString refusedDirectory;
    // Holds for both UploadFile and WriteRemoteFile, compared as plain text with the remote path.
    QString refusedUpload;
};

// Replaces what an existing file held, and gives false when the file cannot be opened or fewer
// bytes were taken than given. The parent directory must exist.
inline bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class CRecordingConnection : public IRemoteConnection
{
public:
    // The script is not owned and must outlive the connection.
    explicit CRecordingConnection(SConnectionScript *script) : m_script(script) {}

    bool Connect(qint64 serverId) override
    {
        m_script->calls << QStringLiteral("connect %1").arg(serverId);
        // As a real connection: no configured server has a negative id.
        m_connected = m_script->connects && serverId >= 0;
        return m_connected;
    }
    bool ConnectWithPassword(const QString &, qint64, const QString &, const QString &) override { return false; }
    bool ConnectWithKeyFile(const QString &, qint64, const QString &, const QString &) override { return false; }
    void Disconnect() override { m_connected = false; }
    bool IsConnected() const override { return m_connected; }
    void CancelWait() override {}
    bool WasCancelled() const override { return false; }
    CDataPack GetPathInfo(const QString &path) override
    {
        CDataPack info;
        // Leaves before any of the three answers is set, unlike a path that does not exist, for
        // which all three are set to false.
        if (!m_connected || path.isEmpty())
            return info;
        const QFileInfo file(path);
        info.SetBool(RemoteResult::IsDirectory(), file.isDir(), false);
        info.SetBool(RemoteResult::IsFile(), file.isFile(), false);
        info.SetBool(RemoteResult::IsExist(), file.exists(), false);
        return info;
    }
    bool IsDirectory(const QString &path) override { return m_connected && QFileInfo(path).isDir(); }
    bool IsFile(const QString &path) override { return m_connected && QFileInfo(path).isFile(); }
    bool IsExist(const QString &path) override { return m_connected && QFileInfo::exists(path); }
    CDataPack ListDirectory(const QString &path) override
    {
        m_script->calls << QStringLiteral("list %1").arg(path);
        CDataPack listing;
        if (!m_connected)
            return listing;
        const QDir directory(path);
        listing.SetStringList(RemoteResult::DirectoryList(), directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                              QStringList());
        listing.SetStringList(RemoteResult::FileList(), directory.entryList(QDir::Files), QStringList());
        return listing;
    }
    bool CreateDirectory(const QString &path, bool recursive) override
    {
        m_script->calls << QStringLiteral("mkdir%1 %2").arg(recursive ? QStringLiteral(" -p") : QString(), path);
        if (!m_connected || path == m_script->refusedDirectory)
            return false;
        // A directory that is already there counts as made, which QDir::mkdir alone would report
        // as a failure. Without recursive the parent must exist.
        return QFileInfo(path).isDir() || (recursive ? QDir().mkpath(path) : QDir().mkdir(path));
    }
    bool RemoveDirectory(const QString &) override { return false; }
    qint64 UploadDirectory(const QString &, const QString &, bool) override { return 0; }
    qint64 DownloadDirectory(const QString &, const QString &, bool) override { return 0; }
    bool CreateFile(const QString &) override { return false; }
    bool RemoveFile(const QString &) override { return false; }
    // Gives -1 without a connection, 0 when nothing was copied and 1 after a copy. A call that
    // does not wait is recorded but copies nothing.
    qint64 UploadFile(const QString &localFile, const QString &remoteFile, bool wait) override
    {
        m_script->calls << QStringLiteral("upload %1 %2").arg(localFile, remoteFile);
        if (!m_connected)
            return -1;
        if (!wait || remoteFile == m_script->refusedUpload)
            return 0;
        // QFile::copy does not overwrite, so an earlier upload to the same path has to go first.
        QFile::remove(remoteFile);
        return QFile::copy(localFile, remoteFile) ? 1 : 0;
    }
    qint64 WriteRemoteFile(const QByteArray &content, const QString &remotePath) override
    {
        m_script->calls << QStringLiteral("write %1").arg(remotePath);
        if (!m_connected)
            return -1;
        if (remotePath == m_script->refusedUpload)
            return 0;
        return WriteFileBytes(remotePath, content) ? 1 : 0;
    }
    qint64 DownloadFile(const QString &, const QString &, bool) override { return 0; }
    bool Rename(const QString &, const QString &) override { return false; }
    qint64 RunCommand(const QByteArray &, bool) override { return -1; }
    QByteArray ReadStandardOutput(qint64) override { return QByteArray(); }
    QByteArray ReadStandardError(qint64) override { return QByteArray(); }
    void StopRunner(qint64) override {}

private:
    SConnectionScript *m_script;
    bool m_connected = false;
};
} // namespace RecordingRemote
