#pragma once
// An OpenSSH server of the tests' own on 127.0.0.1: a free high port,
// throwaway host and client keys, internal-sftp, no PAM, a log file, and a
// throwaway user with a random password and a temporary home. Everything is
// made as root when started and removed when stopped; only processes this
// server started are ended, by their ids.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

struct SLoopbackSshdOptions
{
    bool sftp = true;          // offer the SFTP subsystem
    QStringList extraConfig;   // further sshd_config lines
    // > 0: files written over SFTP cannot grow past about this many bytes;
    // the server refuses the writes beyond, as on a full disk.
    qint64 sftpFileSizeLimit = 0;
};

class CLoopbackSshd
{
public:
    CLoopbackSshd();
    ~CLoopbackSshd();
    CLoopbackSshd(const CLoopbackSshd &) = delete;
    CLoopbackSshd &operator=(const CLoopbackSshd &) = delete;

    // Why this machine cannot run one (not root, no sshd); empty when it can.
    static QString Unavailable();

    // Starts the server; false with ErrorText() (the log's tail among it)
    // when it is not listening within ten seconds.
    bool Start(const SLoopbackSshdOptions &options = SLoopbackSshdOptions());
    void Stop();
    bool IsRunning() const;
    QString ErrorText() const { return m_error; }

    quint16 Port() const { return m_port; }
    QString User() const { return m_user; }
    QString Password() const { return m_password; }
    QString Home() const;
    // The authorised client key, and one the server does not know.
    QString ClientKeyFile() const;
    QString StrangerKeyFile() const;
    // "SHA256:..." of the host key, as ssh-keygen prints it.
    QString HostKeyFingerprint() const;
    // A known_hosts line for this server: "[127.0.0.1]:port type key"; for
    // another port (a relay in front of it) when one is given.
    QString KnownHostsLine(quint16 port = 0) const;
    // The same host and port with another key of the same type.
    QString ForgedKnownHostsLine() const;
    // A folder for the test's own local files.
    QString LocalScratch() const;

    // The server's log so far, and its size (to look at what came after).
    QByteArray Log() const;
    qint64 LogSize() const;

    // Writes a file into the user's home (path relative to it) owned by the user.
    bool PutFile(const QString &relativePath, const QByteArray &content) const;
    bool MakeDirectory(const QString &relativePath) const;
    // Processes running as the throwaway user.
    QList<pid_t> UserProcesses() const;

private:
    bool Prepare();
    bool StartOnce(const SLoopbackSshdOptions &options, bool *portTaken);
    bool WriteConfig(const SLoopbackSshdOptions &options);
    bool ChownToUser(const QString &path) const;
    void EndProcesses();
    void RemoveUser();

    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<QProcess> m_server;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_userMade = false;
    QString m_error;
};
