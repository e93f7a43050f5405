#pragma once
// The file jobs of a remote connection, run on its worker thread over one
// SFTP session. Names the server reports are outside input: they never name
// anything outside the folder a download writes into. Every transferred file,
// downloaded or uploaded, lands under a temporary name beside it that replaces
// the old file only once it is complete: a stopped or failed transfer leaves
// the old file as it was and, where the connection still serves, no part of
// the new one behind.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libssh/sftp.h>

#include <functional>

enum SftpJobKind_e
{
    SftpJob_PathInfo = 0,
    SftpJob_ListDirectory,
    SftpJob_CreateDirectory,
    SftpJob_RemoveDirectory,
    SftpJob_CreateFile,
    SftpJob_RemoveFile,
    SftpJob_Rename,
    SftpJob_UploadFile,
    SftpJob_UploadBytes,
    SftpJob_DownloadFile,
    SftpJob_UploadDirectory,
    SftpJob_DownloadDirectory
};

struct SSftpJob
{
    SftpJobKind_e kind = SftpJob_PathInfo;
    QString remotePath;  // the path the job is about (old path of a rename, remote parent of a directory upload)
    QString secondPath;  // new path of a rename
    QString localPath;   // local file or directory of a transfer
    QByteArray content;  // bytes of SftpJob_UploadBytes
};

struct SSftpJobOutcome
{
    int error = 0; // 0 done; else the SFTP status code, or SSH_FX_FAILURE for a local failure
    QString text;  // why it failed
    QStringList directories;
    QStringList others;
};

namespace SftpJobs
{
// How far the transfer of one file has come: its name (the last component
// of its remote path), bytes done and its size in bytes (-1 when unknown).
using Progress = std::function<void(const QString &file, qint64 done, qint64 total)>;

// Runs the job to its end. Reported entries go into the outcome's lists
// (".." left out); a failed job may leave entries there, the caller drops them.
// An upload asks stopped() between its writes: once it holds, the upload
// sends no more, removes the temporary file it was writing and fails.
// Transfers call progress (when given) after each piece of a file.
SSftpJobOutcome Run(sftp_session sftp, const SSftpJob &job, const std::function<bool()> &stopped,
                    const Progress &progress = Progress());

// Bytes per write request of an upload and per read request of a download,
// and how many writes an upload and reads a download keep in flight.
constexpr int kUploadChunk = 65536;
constexpr int kUploadDepth = 32;
constexpr int kDownloadChunk = 32768;
constexpr int kDownloadDepth = 64;
// Deeper trees than this are refused rather than followed.
constexpr int kMaxDirectoryDepth = 128;
} // namespace SftpJobs
