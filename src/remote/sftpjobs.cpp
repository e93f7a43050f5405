#include "remote/sftpjobs.h"

#include "remote/remotepaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <deque>
#include <fcntl.h>
#include <memory>
#include <vector>

namespace
{
using SftpAttributes = std::unique_ptr<sftp_attributes_struct, decltype(&sftp_attributes_free)>;

SftpAttributes Attributes(sftp_attributes attributes)
{
    return SftpAttributes(attributes, &sftp_attributes_free);
}

// Closes the remote file unless Close() already did.
class CSftpFileHandle
{
public:
    explicit CSftpFileHandle(sftp_file file) : m_file(file) {}
    ~CSftpFileHandle()
    {
        if (m_file)
            sftp_close(m_file);
    }
    CSftpFileHandle(const CSftpFileHandle &) = delete;
    CSftpFileHandle &operator=(const CSftpFileHandle &) = delete;

    sftp_file Get() const { return m_file; }
    bool Close()
    {
        if (!m_file)
            return true;
        const int rc = sftp_close(m_file);
        m_file = nullptr;
        return rc == SSH_NO_ERROR;
    }

private:
    sftp_file m_file;
};

// The reason for an SFTP status code; empty for a code without one.
QString SftpStatusText(int code)
{
    switch (code) {
    case SSH_FX_EOF:
        return QStringLiteral("end of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("no such file or directory");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("the server reported a failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("the server did not understand the request");
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("the connection was lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("the server does not support this");
    case SSH_FX_INVALID_HANDLE:
        return QStringLiteral("invalid handle");
    case SSH_FX_NO_SUCH_PATH:
        return QStringLiteral("no such path");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("it already exists");
    case SSH_FX_WRITE_PROTECT:
        return QStringLiteral("the file system is write-protected");
    case SSH_FX_NO_MEDIA:
        return QStringLiteral("no medium");
    default:
        break;
    }
    return QString();
}

QString SessionReason(ssh_session session)
{
    const char *sessionError = ssh_get_error(session);
    if (sessionError && *sessionError)
        return QString::fromUtf8(sessionError);
    return QStringLiteral("the server gave no reason");
}

QString SftpReason(sftp_session sftp)
{
    const QString text = SftpStatusText(sftp_get_error(sftp));
    return text.isEmpty() ? SessionReason(sftp->session) : text;
}

// A job that failed on the server's side: the SFTP status (SSH_FX_FAILURE
// when there is none, as for a lost connection) and the reason.
class CJobFailure
{
public:
    static SSftpJobOutcome Remote(sftp_session sftp, const QString &what)
    {
        SSftpJobOutcome outcome;
        const int code = sftp_get_error(sftp);
        outcome.error = code != SSH_FX_OK ? code : SSH_FX_FAILURE;
        outcome.text = what + QStringLiteral(": ") + SftpReason(sftp);
        return outcome;
    }
    // A status the server sent for a request this file made itself.
    static SSftpJobOutcome Status(int code, const QString &what, const QString &serverText)
    {
        SSftpJobOutcome outcome;
        outcome.error = code;
        QString reason = SftpStatusText(code);
        if (reason.isEmpty())
            reason = serverText.isEmpty() ? QStringLiteral("the server gave no reason") : serverText;
        outcome.text = what + QStringLiteral(": ") + reason;
        return outcome;
    }
    // The channel under the SFTP session failed.
    static SSftpJobOutcome Channel(sftp_session sftp, const QString &what)
    {
        SSftpJobOutcome outcome;
        outcome.error = SSH_FX_CONNECTION_LOST;
        outcome.text = what + QStringLiteral(": ") + SessionReason(sftp->session);
        return outcome;
    }
    static SSftpJobOutcome Local(const QString &text)
    {
        SSftpJobOutcome outcome;
        outcome.error = SSH_FX_FAILURE;
        outcome.text = text;
        return outcome;
    }
};

QString Shown(const QByteArray &remotePath)
{
    return QString::fromUtf8(remotePath);
}

// Requests sent straight onto the session's channel, with ids the session
// hands out, for what the SFTP layer of libssh does not offer: writes of one
// open file with several in flight (libssh sends a write and waits for its
// status before the next, which leaves the link idle for a round trip per
// chunk), and the rename that replaces its target. Every status is read back
// here before the session is used for anything else, so its own requests
// never see them.
class CRawRequests
{
public:
    explicit CRawRequests(sftp_session sftp) : m_sftp(sftp) {}

    // Sends a write of data at offset into file; false when the channel failed.
    bool SendWrite(sftp_file file, const char *data, quint32 size, quint64 offset)
    {
        const ssh_string handle = file->handle;
        const quint32 handleSize = quint32(ssh_string_len(handle));
        QByteArray body;
        body.reserve(int(4 + handleSize + 8 + 4));
        AppendNumber(body, handleSize, 4);
        body.append(static_cast<const char *>(ssh_string_data(handle)), int(handleSize));
        AppendNumber(body, offset, 8);
        AppendNumber(body, size, 4);
        return Send(SSH_FXP_WRITE, body, data, size);
    }

    // Sends the OpenSSH rename that replaces an existing target as rename(2)
    // does (the target's name, never what a link there points to); false
    // when the channel failed.
    bool SendPosixRename(const QByteArray &from, const QByteArray &to)
    {
        QByteArray body;
        AppendString(body, kPosixRename);
        AppendString(body, from);
        AppendString(body, to);
        return Send(SSH_FXP_EXTENDED, body, nullptr, 0);
    }

    int InFlight() const { return int(m_pending.size()); }

    // Reads the status of the oldest request; false when the channel failed
    // or sent something else. status is the server's code, serverText its
    // message, size the bytes of a write (0 for other requests).
    bool ReceiveOne(int *status, QString *serverText, quint32 *size)
    {
        uchar header[9];
        if (m_pending.empty() || !ReadAll(header, sizeof header))
            return false;
        const quint32 length = ReadNumber(header, 4);
        const quint32 id = ReadNumber(header + 5, 4);
        // A status is its type, id, code and two strings; 64 KiB is plenty.
        if (header[4] != SSH_FXP_STATUS || id != m_pending.front().id || length < 1 + 4 + 4 || length > 65536)
            return false;
        QByteArray rest(int(length - 5), Qt::Uninitialized);
        if (!ReadAll(reinterpret_cast<uchar *>(rest.data()), quint32(rest.size())))
            return false;
        *size = m_pending.front().size;
        m_pending.pop_front();
        const auto *body = reinterpret_cast<const uchar *>(rest.constData());
        *status = int(ReadNumber(body, 4));
        serverText->clear();
        if (rest.size() >= 8) {
            const quint32 textSize = ReadNumber(body + 4, 4);
            if (textSize <= quint32(rest.size() - 8))
                *serverText = QString::fromUtf8(rest.constData() + 8, int(textSize));
        }
        return true;
    }

    static constexpr const char *kPosixRename = "posix-rename@openssh.com";

private:
    struct SPending
    {
        quint32 id;
        quint32 size;
    };

    // One packet: its length, type and id, the body, then tail (the data of a write).
    bool Send(quint8 type, const QByteArray &body, const char *tail, quint32 tailSize)
    {
        const quint32 id = ++m_sftp->id_counter;
        QByteArray head;
        head.reserve(4 + 1 + 4 + body.size());
        AppendNumber(head, 1 + 4 + quint64(body.size()) + tailSize, 4);
        head.append(char(type));
        AppendNumber(head, id, 4);
        head.append(body);
        if (!WriteAll(head.constData(), quint32(head.size())) || !WriteAll(tail, tailSize))
            return false;
        m_pending.push_back({id, type == SSH_FXP_WRITE ? tailSize : 0});
        return true;
    }
    static void AppendNumber(QByteArray &bytes, quint64 value, int size)
    {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
    }
    static void AppendString(QByteArray &bytes, const QByteArray &text)
    {
        AppendNumber(bytes, quint64(text.size()), 4);
        bytes.append(text);
    }
    static quint32 ReadNumber(const uchar *bytes, int size)
    {
        quint32 value = 0;
        for (int n = 0; n < size; ++n)
            value = (value << 8) | bytes[n];
        return value;
    }
    bool WriteAll(const char *data, quint32 size)
    {
        return size == 0 || ssh_channel_write(m_sftp->channel, data, size) == int(size);
    }
    bool ReadAll(uchar *data, quint32 size)
    {
        for (quint32 done = 0; done < size;) {
            const int step = ssh_channel_read(m_sftp->channel, data + done, size - done, 0);
            if (step <= 0)
                return false;
            done += quint32(step);
        }
        return true;
    }

    sftp_session m_sftp;
    std::deque<SPending> m_pending;
};

SSftpJobOutcome Cancelled(const QByteArray &remotePath)
{
    return CJobFailure::Local(QStringLiteral("The upload of %1 was cancelled").arg(Shown(remotePath)));
}

// A failure after which the session serves no further request.
bool LostSession(const SSftpJobOutcome &failure)
{
    return failure.error == SSH_FX_CONNECTION_LOST;
}

// A hidden name beside the target that no other upload takes: the rename
// that replaces the target stays in one folder, so it is atomic. Only the
// target's own name and [.0-9a-f] go into it.
QByteArray TemporaryPath(const QByteArray &folder, const QByteArray &name)
{
    // A long name is shortened so the whole stays within 255 bytes.
    QString shown = QString::fromUtf8(name);
    if (shown.size() > 48) {
        shown.truncate(48);
        if (shown.at(shown.size() - 1).isHighSurrogate())
            shown.chop(1);
    }
    const QByteArray unique = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return folder + '.' + shown.toUtf8() + '.' + unique + ".part";
}

// The file source holds written into the open file through writes kept in
// flight; progress(done) after each write the server took.
bool WriteThrough(sftp_session sftp, sftp_file file, QIODevice &source, const QByteArray &remotePath,
                  const std::function<bool()> &stopped, const std::function<void(qint64)> &progress,
                  SSftpJobOutcome *failure)
{
    const QString writing = QStringLiteral("Cannot write %1").arg(Shown(remotePath));
    CRawRequests writes(sftp);
    std::vector<char> buffer(SftpJobs::kUploadChunk);
    quint64 offset = 0;
    qint64 done = 0;
    bool sourceDone = false;
    // The first refusal ends the sending; the writes still in flight are
    // answered before the file is closed.
    bool refused = false;
    while (!sourceDone || writes.InFlight() > 0) {
        while (!sourceDone && !refused && writes.InFlight() < SftpJobs::kUploadDepth) {
            if (stopped()) {
                *failure = Cancelled(remotePath);
                refused = true;
                break;
            }
            const qint64 count = source.read(buffer.data(), qint64(buffer.size()));
            if (count < 0) {
                *failure = CJobFailure::Local(QStringLiteral("Cannot read the local data for %1: %2")
                                                  .arg(Shown(remotePath), source.errorString()));
                refused = true;
                break;
            }
            if (count == 0) {
                sourceDone = true;
                break;
            }
            if (!writes.SendWrite(file, buffer.data(), quint32(count), offset)) {
                *failure = CJobFailure::Channel(sftp, writing);
                return false;
            }
            offset += quint64(count);
        }
        if (writes.InFlight() == 0)
            break;
        int status = SSH_FX_OK;
        QString serverText;
        quint32 size = 0;
        if (!writes.ReceiveOne(&status, &serverText, &size)) {
            *failure = CJobFailure::Channel(sftp, writing);
            return false;
        }
        if (status != SSH_FX_OK && !refused) {
            *failure = CJobFailure::Status(status, writing, serverText);
            refused = true;
        }
        if (!refused) {
            done += qint64(size);
            progress(done);
        }
    }
    return !refused;
}

// Renames the complete temporary file over the target, whether one is there
// or not. A link at the target is replaced, not followed.
bool ReplaceTarget(sftp_session sftp, const QByteArray &temporary, const QByteArray &target,
                   SSftpJobOutcome *failure)
{
    const QString replacing = QStringLiteral("Cannot replace %1").arg(Shown(target));
    if (sftp_extension_supported(sftp, CRawRequests::kPosixRename, "1")) {
        CRawRequests rename(sftp);
        int status = SSH_FX_OK;
        QString serverText;
        quint32 size = 0;
        if (!rename.SendPosixRename(temporary, target) || !rename.ReceiveOne(&status, &serverText, &size)) {
            *failure = CJobFailure::Channel(sftp, replacing);
            return false;
        }
        if (status == SSH_FX_OK)
            return true;
        *failure = CJobFailure::Status(status, replacing, serverText);
        return false;
    }
    // The plain rename of SFTP refuses an existing target: without the
    // extension the old file (never a folder) goes first.
    if (sftp_rename(sftp, temporary.constData(), target.constData()) == 0)
        return true;
    const SftpAttributes old = Attributes(sftp_lstat(sftp, target.constData()));
    if (old && old->type != SSH_FILEXFER_TYPE_DIRECTORY && sftp_unlink(sftp, target.constData()) == 0
        && sftp_rename(sftp, temporary.constData(), target.constData()) == 0)
        return true;
    *failure = CJobFailure::Remote(sftp, replacing);
    return false;
}

// Uploads source into remotePath through a temporary file beside it that
// replaces it only once whole: a stopped or failed upload never touches the
// old file, and removes its temporary file while the session still serves.
bool UploadFrom(sftp_session sftp, QIODevice &source, const QByteArray &remotePath,
                const std::function<bool()> &stopped, const SftpJobs::Progress &progress, SSftpJobOutcome *failure)
{
    const int slash = remotePath.lastIndexOf('/');
    const QByteArray name = remotePath.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        *failure = CJobFailure::Local(QStringLiteral("%1 names no file").arg(Shown(remotePath)));
        return false;
    }
    if (stopped()) {
        *failure = Cancelled(remotePath);
        return false;
    }
    const SftpAttributes old = Attributes(sftp_lstat(sftp, remotePath.constData()));
    if (old && old->type == SSH_FILEXFER_TYPE_DIRECTORY) {
        *failure = CJobFailure::Local(QStringLiteral("%1 is a folder").arg(Shown(remotePath)));
        return false;
    }
    const QByteArray temporary = TemporaryPath(remotePath.left(slash + 1), name);
    // Made new, never opened through a link that may be there.
    CSftpFileHandle file(sftp_open(sftp, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    if (!file.Get()) {
        *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot open %1 for writing").arg(Shown(remotePath)));
        return false;
    }
    const QString shownName = QString::fromUtf8(name);
    const qint64 total = source.size();
    const auto report = [&](qint64 done) {
        if (progress)
            progress(shownName, done, total);
    };
    report(0);
    bool whole = WriteThrough(sftp, file.Get(), source, remotePath, stopped, report, failure);
    if (whole && !file.Close()) {
        *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot finish writing %1").arg(Shown(remotePath)));
        whole = false;
    }
    if (whole && stopped()) {
        *failure = Cancelled(remotePath);
        whole = false;
    }
    if (whole) {
        // The file it replaces keeps its mode (an executable stays one);
        // where the server refuses, the new file keeps the server's default.
        if (old && old->type == SSH_FILEXFER_TYPE_REGULAR && (old->flags & SSH_FILEXFER_ATTR_PERMISSIONS))
            sftp_chmod(sftp, temporary.constData(), old->permissions & 07777);
        if (ReplaceTarget(sftp, temporary, remotePath, failure))
            return true;
    }
    if (!LostSession(*failure)) {
        file.Close();
        sftp_unlink(sftp, temporary.constData());
    }
    return false;
}

// Reads the remote file into sink with several read requests in flight.
bool DownloadInto(sftp_session sftp, const QByteArray &remotePath, QIODevice &sink,
                  const SftpJobs::Progress &progress, SSftpJobOutcome *failure)
{
    CSftpFileHandle file(sftp_open(sftp, remotePath.constData(), O_RDONLY, 0));
    if (!file.Get()) {
        *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot open %1 for reading").arg(Shown(remotePath)));
        return false;
    }
    qint64 total = -1;
    {
        const SftpAttributes attributes = Attributes(sftp_fstat(file.Get()));
        if (attributes && (attributes->flags & SSH_FILEXFER_ATTR_SIZE))
            total = qint64(attributes->size);
    }
    const QString name = RemotePaths::FileName(Shown(remotePath));
    qint64 done = 0;
    if (progress)
        progress(name, done, total);
    struct SPendingRead
    {
        int id;
        quint64 offset;
    };
    std::deque<SPendingRead> pending;
    std::vector<char> buffer(SftpJobs::kDownloadChunk);
    quint64 nextOffset = 0;
    // Replies nobody collects would stay queued in the session. Past the end
    // of the file libssh answers from its end flag without reading the reply:
    // the seek clears that flag.
    const auto dropPending = [&]() {
        while (!pending.empty()) {
            sftp_seek64(file.Get(), 0);
            sftp_async_read(file.Get(), buffer.data(), SftpJobs::kDownloadChunk, uint32_t(pending.front().id));
            pending.pop_front();
        }
    };
    const auto request = [&]() {
        while (pending.size() < size_t(SftpJobs::kDownloadDepth)) {
            const int id = sftp_async_read_begin(file.Get(), SftpJobs::kDownloadChunk);
            if (id < 0)
                return false;
            pending.push_back({id, nextOffset});
            nextOffset += SftpJobs::kDownloadChunk;
        }
        return true;
    };
    if (!request()) {
        *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot read %1").arg(Shown(remotePath)));
        dropPending();
        return false;
    }
    while (!pending.empty()) {
        const SPendingRead head = pending.front();
        pending.pop_front();
        const int count = sftp_async_read(file.Get(), buffer.data(), SftpJobs::kDownloadChunk, uint32_t(head.id));
        if (count < 0) {
            *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot read %1").arg(Shown(remotePath)));
            dropPending();
            return false;
        }
        if (count == 0) {
            dropPending(); // the reads behind it are past the end too
            break;
        }
        if (sink.write(buffer.data(), count) != count) {
            *failure = CJobFailure::Local(QStringLiteral("Cannot write the local copy of %1: %2")
                                              .arg(Shown(remotePath), sink.errorString()));
            dropPending();
            return false;
        }
        done += count;
        if (progress)
            progress(name, done, total);
        if (count < SftpJobs::kDownloadChunk) {
            // A short answer: the reads behind it asked for the wrong offsets.
            dropPending();
            nextOffset = head.offset + quint64(count);
            sftp_seek64(file.Get(), nextOffset);
        }
        if (!request()) {
            *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot read %1").arg(Shown(remotePath)));
            dropPending();
            return false;
        }
    }
    return true;
}

// The remote file into localPath through a temporary file that replaces it
// only when complete: a failed download leaves the old file as it was.
bool DownloadToFile(sftp_session sftp, const QByteArray &remotePath, const QString &localPath,
                    const SftpJobs::Progress &progress, SSftpJobOutcome *failure)
{
    QSaveFile local(localPath);
    if (!local.open(QIODevice::WriteOnly)) {
        *failure = CJobFailure::Local(QStringLiteral("Cannot write %1: %2").arg(localPath, local.errorString()));
        return false;
    }
    if (!DownloadInto(sftp, remotePath, local, progress, failure)) {
        local.cancelWriting();
        return false;
    }
    if (!local.commit()) {
        *failure = CJobFailure::Local(QStringLiteral("Cannot write %1: %2").arg(localPath, local.errorString()));
        return false;
    }
    return true;
}

bool EnsureRemoteDirectory(sftp_session sftp, const QByteArray &remotePath, SSftpJobOutcome *failure)
{
    const SftpAttributes existing = Attributes(sftp_stat(sftp, remotePath.constData()));
    if (existing) {
        if (existing->type == SSH_FILEXFER_TYPE_DIRECTORY)
            return true;
        *failure = CJobFailure::Local(QStringLiteral("%1 exists and is not a directory").arg(Shown(remotePath)));
        return false;
    }
    if (sftp_mkdir(sftp, remotePath.constData(), 0755) != 0) {
        *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot make directory %1").arg(Shown(remotePath)));
        return false;
    }
    return true;
}

QByteArray RemoteChild(const QByteArray &parent, const QByteArray &name)
{
    if (parent.isEmpty() || parent.endsWith('/'))
        return parent + name;
    return parent + '/' + name;
}

bool UploadTree(sftp_session sftp, const QString &localDirectory, const QByteArray &remoteDirectory, int depth,
                const std::function<bool()> &stopped, const SftpJobs::Progress &progress, SSftpJobOutcome *failure)
{
    if (depth > SftpJobs::kMaxDirectoryDepth) {
        *failure = CJobFailure::Local(QStringLiteral("%1 is nested too deeply").arg(localDirectory));
        return false;
    }
    if (!EnsureRemoteDirectory(sftp, remoteDirectory, failure))
        return false;
    const QFileInfoList entries = QDir(localDirectory).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QByteArray remoteChild = RemoteChild(remoteDirectory, entry.fileName().toUtf8());
        if (entry.isDir()) {
            // A linked folder could lead back up the tree.
            if (entry.isSymLink())
                continue;
            if (!UploadTree(sftp, entry.filePath(), remoteChild, depth + 1, stopped, progress, failure))
                return false;
        } else if (entry.isFile()) {
            QFile source(entry.filePath());
            if (!source.open(QIODevice::ReadOnly)) {
                *failure = CJobFailure::Local(
                    QStringLiteral("Cannot read %1: %2").arg(entry.filePath(), source.errorString()));
                return false;
            }
            if (!UploadFrom(sftp, source, remoteChild, stopped, progress, failure))
                return false;
        }
    }
    return true;
}

struct SRemoteEntry
{
    QByteArray name;
    uint8_t type;
};

bool DownloadTree(sftp_session sftp, const QByteArray &remoteDirectory, const QString &localDirectory, int depth,
                  const SftpJobs::Progress &progress, SSftpJobOutcome *failure)
{
    if (depth > SftpJobs::kMaxDirectoryDepth) {
        *failure = CJobFailure::Local(QStringLiteral("%1 is nested too deeply").arg(Shown(remoteDirectory)));
        return false;
    }
    const QFileInfo local(localDirectory);
    if (local.exists() && !local.isDir()) {
        *failure = CJobFailure::Local(QStringLiteral("%1 exists and is not a folder").arg(localDirectory));
        return false;
    }
    if (!QDir().mkpath(localDirectory)) {
        *failure = CJobFailure::Local(QStringLiteral("Cannot make folder %1").arg(localDirectory));
        return false;
    }
    std::vector<SRemoteEntry> entries;
    {
        sftp_dir directory = sftp_opendir(sftp, remoteDirectory.constData());
        if (!directory) {
            *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot list %1").arg(Shown(remoteDirectory)));
            return false;
        }
        while (const SftpAttributes entry = Attributes(sftp_readdir(sftp, directory))) {
            const QByteArray name(entry->name ? entry->name : "");
            if (name == "." || name == "..")
                continue;
            entries.push_back({name, entry->type});
        }
        const bool complete = sftp_dir_eof(directory);
        if (!complete)
            *failure = CJobFailure::Remote(sftp, QStringLiteral("Cannot list %1").arg(Shown(remoteDirectory)));
        sftp_closedir(directory);
        if (!complete)
            return false;
    }
    for (const SRemoteEntry &entry : entries) {
        const QString localName = QString::fromUtf8(entry.name);
        if (!RemotePaths::IsSafeEntryName(localName)) {
            *failure = CJobFailure::Local(
                QStringLiteral("The server listed an entry \"%1\" in %2 that cannot be a file name here")
                    .arg(localName, Shown(remoteDirectory)));
            return false;
        }
        const QByteArray remoteChild = RemoteChild(remoteDirectory, entry.name);
        const QString localChild = QDir(localDirectory).filePath(localName);
        uint8_t type = entry.type;
        if (type == SSH_FILEXFER_TYPE_SYMLINK) {
            // Linked files are copied; linked folders could lead back up the tree.
            const SftpAttributes target = Attributes(sftp_stat(sftp, remoteChild.constData()));
            type = target && target->type == SSH_FILEXFER_TYPE_REGULAR ? SSH_FILEXFER_TYPE_REGULAR
                                                                        : SSH_FILEXFER_TYPE_SPECIAL;
        }
        if (type == SSH_FILEXFER_TYPE_DIRECTORY) {
            if (!DownloadTree(sftp, remoteChild, localChild, depth + 1, progress, failure))
                return false;
        } else if (type == SSH_FILEXFER_TYPE_REGULAR) {
            if (!DownloadToFile(sftp, remoteChild, localChild, progress, failure))
                return false;
        }
    }
    return true;
}

SSftpJobOutcome RunPathInfo(sftp_session sftp, const QString &path)
{
    const SftpAttributes attributes = Attributes(sftp_stat(sftp, path.toUtf8().constData()));
    if (!attributes)
        return CJobFailure::Remote(sftp, QStringLiteral("Cannot look up %1").arg(path));
    SSftpJobOutcome outcome;
    const QString name = RemotePaths::FileName(path);
    if (name == QLatin1String(".."))
        return outcome;
    if (attributes->type == SSH_FILEXFER_TYPE_DIRECTORY)
        outcome.directories.append(name);
    else
        outcome.others.append(name);
    return outcome;
}

SSftpJobOutcome RunListDirectory(sftp_session sftp, const QString &path)
{
    sftp_dir directory = sftp_opendir(sftp, path.toUtf8().constData());
    if (!directory)
        return CJobFailure::Remote(sftp, QStringLiteral("Cannot list %1").arg(path));
    SSftpJobOutcome outcome;
    while (const SftpAttributes entry = Attributes(sftp_readdir(sftp, directory))) {
        const QString name = QString::fromUtf8(entry->name ? entry->name : "");
        if (name == QLatin1String(".."))
            continue;
        if (entry->type == SSH_FILEXFER_TYPE_DIRECTORY)
            outcome.directories.append(name);
        else
            outcome.others.append(name);
    }
    if (!sftp_dir_eof(directory)) {
        const SSftpJobOutcome failed = CJobFailure::Remote(sftp, QStringLiteral("Cannot list %1").arg(path));
        sftp_closedir(directory);
        return failed;
    }
    sftp_closedir(directory);
    return outcome;
}

SSftpJobOutcome RunDownloadDirectory(sftp_session sftp, const QString &remotePath, const QString &localPath,
                                     const SftpJobs::Progress &progress)
{
    char *canonical = sftp_canonicalize_path(sftp, remotePath.toUtf8().constData());
    if (!canonical)
        return CJobFailure::Remote(sftp, QStringLiteral("Cannot look up %1").arg(remotePath));
    const QByteArray remoteDirectory(canonical);
    ssh_string_free_char(canonical);
    const QString name = RemotePaths::FileName(QString::fromUtf8(remoteDirectory));
    if (!RemotePaths::IsSafeEntryName(name))
        return CJobFailure::Local(QStringLiteral("%1 has no name a local folder can take").arg(remotePath));
    SSftpJobOutcome outcome;
    DownloadTree(sftp, remoteDirectory, QDir(localPath).filePath(name), 0, progress, &outcome);
    return outcome;
}
} // namespace

namespace SftpJobs
{
SSftpJobOutcome Run(sftp_session sftp, const SSftpJob &job, const std::function<bool()> &stopped,
                    const Progress &progress)
{
    const QByteArray remote = job.remotePath.toUtf8();
    SSftpJobOutcome outcome;
    switch (job.kind) {
    case SftpJob_PathInfo:
        return RunPathInfo(sftp, job.remotePath);
    case SftpJob_ListDirectory:
        return RunListDirectory(sftp, job.remotePath);
    case SftpJob_CreateDirectory:
        if (sftp_mkdir(sftp, remote.constData(), 0755) != 0)
            return CJobFailure::Remote(sftp, QStringLiteral("Cannot make directory %1").arg(job.remotePath));
        return outcome;
    case SftpJob_RemoveDirectory:
        if (sftp_rmdir(sftp, remote.constData()) != 0)
            return CJobFailure::Remote(sftp, QStringLiteral("Cannot remove directory %1").arg(job.remotePath));
        return outcome;
    case SftpJob_CreateFile: {
        CSftpFileHandle file(sftp_open(sftp, remote.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        if (!file.Get() || !file.Close())
            return CJobFailure::Remote(sftp, QStringLiteral("Cannot create %1").arg(job.remotePath));
        return outcome;
    }
    case SftpJob_RemoveFile:
        if (sftp_unlink(sftp, remote.constData()) != 0)
            return CJobFailure::Remote(sftp, QStringLiteral("Cannot remove %1").arg(job.remotePath));
        return outcome;
    case SftpJob_Rename:
        if (sftp_rename(sftp, remote.constData(), job.secondPath.toUtf8().constData()) != 0)
            return CJobFailure::Remote(
                sftp, QStringLiteral("Cannot rename %1 to %2").arg(job.remotePath, job.secondPath));
        return outcome;
    case SftpJob_UploadFile: {
        QFile source(job.localPath);
        if (!source.open(QIODevice::ReadOnly))
            return CJobFailure::Local(QStringLiteral("Cannot read %1: %2").arg(job.localPath, source.errorString()));
        UploadFrom(sftp, source, remote, stopped, progress, &outcome);
        return outcome;
    }
    case SftpJob_UploadBytes: {
        QByteArray content = job.content;
        QBuffer source(&content);
        source.open(QIODevice::ReadOnly);
        UploadFrom(sftp, source, remote, stopped, progress, &outcome);
        return outcome;
    }
    case SftpJob_DownloadFile:
        DownloadToFile(sftp, remote, job.localPath, progress, &outcome);
        return outcome;
    case SftpJob_UploadDirectory: {
        const QString name = QFileInfo(QDir(job.localPath).absolutePath()).fileName();
        if (name.isEmpty())
            return CJobFailure::Local(QStringLiteral("%1 has no name a remote folder can take").arg(job.localPath));
        UploadTree(sftp, job.localPath, RemoteChild(remote, name.toUtf8()), 0, stopped, progress, &outcome);
        return outcome;
    }
    case SftpJob_DownloadDirectory:
        return RunDownloadDirectory(sftp, job.remotePath, job.localPath, progress);
    }
    return CJobFailure::Local(QStringLiteral("Unknown file job"));
}
} // namespace SftpJobs
