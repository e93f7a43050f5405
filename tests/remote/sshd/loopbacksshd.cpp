#include "loopbacksshd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const char *const kSshd = "/usr/sbin/sshd";
const char *const kSftpServer = "/usr/lib/openssh/sftp-server";
constexpr int kListenWaitMs = 60000;

// Result of one tool run. exitCode stays -1 when the program could not be started or ran too long;
// output then holds a message made here instead of the program's own text.
struct SToolRun
{
    bool ok = false;
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends. Standard error is merged into the output, so a failed run's
// message can go straight into m_error.
SToolRun RunTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray())
{
    SToolRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(60000)) {
        run.output = program + QStringLiteral(": ") + process.errorString();
        return run;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing the channel gives the program its end of input; one that reads to the end, as
    // chpasswd does, would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        // kill() only sends the signal; the second wait collects the process before the QProcess
        // is destroyed.
        process.kill();
        process.waitForFinished(10000);
        run.output = program + QStringLiteral(" did not finish");
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitCode();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// useradd, userdel and chpasswd fail while another program holds the
// password files' lock (other test runs make users too): try again a while,
// long enough for a machine busy with parallel test runs.
SToolRun RunAccountTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray())
{
    SToolRun run;
    for (int attempt = 0; attempt < 240; ++attempt) {
        run = RunTool(program, arguments, input);
        // Only these three exit codes are tried again. Success, any other code, and the -1 of a
        // tool that did not start or finish return at once.
        if (run.ok || (run.exitCode != 1 && run.exitCode != 10 && run.exitCode != 8))
            return run;
        // 240 attempts with 250 ms between them make about 60 seconds of waiting, plus the time
        // the tool itself takes. After that the last failure is returned.
        QThread::msleep(250);
    }
    return run;
}

// Gives two hex digits for each byte, so 4 bytes make 8 characters. The result holds only 0-9 and
// a-f, which suits both a user name and chpasswd's "name:password" line.
QString RandomHex(int bytes)
{
    QByteArray random(bytes, '\0');
    for (char &byte : random)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(random.toHex());
}

// A port the kernel just handed out, so nothing listened there a moment ago.
quint16 FreeLoopbackPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname then tells which port it chose. The socket is
    // closed before sshd binds, so another program can take the port in between: StartOnce reports
    // that case and Start tries again with a new port. A result of 0 means failure.
    address.sin_port = 0;
    quint16 port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

bool MakeKey(const QString &path, QString *error)
{
    // ssh-keygen asks before it overwrites a key file, and nobody is there to answer, so both
    // halves of an older pair go first.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    const SToolRun run = RunTool(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                  QStringLiteral("-N"), QString(), QStringLiteral("-C"), QStringLiteral("vorna-test"),
                                  QStringLiteral("-f"), path});
    if (!run.ok)
        *error = QStringLiteral("ssh-keygen failed: ") + run.output;
    return run.ok;
}

// Returns the key type and the base64 key, leaving out the trailing comment: "ssh-ed25519 AAAA...
// vorna-test" becomes "ssh-ed25519 AAAA...", the form a known-hosts line needs after the host.
// Empty when the file cannot be read or has fewer than two fields.
QString PublicKeyFields(const QString &keyFile)
{
    QFile file(keyFile + QStringLiteral(".pub"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList fields = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.size() >= 2 ? fields.at(0) + QLatin1Char(' ') + fields.at(1) : QString();
}

struct SProcessEntry
{
    pid_t pid;
    pid_t parent;
    uid_t owner;
};

// One pass over /proc, not an atomic snapshot: processes can start or end while it runs. Entries
// whose stat file is already gone are skipped.
QList<SProcessEntry> ProcessTable()
{
    QList<SProcessEntry> table;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const int close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // Skips the parenthesis and the blank after it. For "42 (a) b) S 7 1" the last parenthesis
        // is the one after b, the rest is "S 7 1", and field 1 gives the parent, 7.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2)
            continue;
        const QFileInfo info(QStringLiteral("/proc/%1").arg(pid));
        table.append({pid, pid_t(fields.at(1).toInt()), uid_t(info.ownerId())});
    }
    return table;
}

// Breadth-first walk from parent to children; root itself is not in the result. The contains()
// check lets each pid in only once, so the walk ends even if the table, read while processes came
// and went, shows a loop.
QList<pid_t> Descendants(const QList<SProcessEntry> &table, pid_t root)
{
    QList<pid_t> found;
    QList<pid_t> queue{root};
    while (!queue.isEmpty()) {
        const pid_t parent = queue.takeFirst();
        for (const SProcessEntry &entry : table) {
            if (entry.parent == parent && !found.contains(entry.pid)) {
                found.append(entry.pid);
                queue.append(entry.pid);
            }
        }
    }
    return found;
}
} // namespace

CLoopbackSshd::CLoopbackSshd() = default;

CLoopbackSshd::~CLoopbackSshd()
{
    Stop();
}

// Returns the reason why the server cannot run here, or an empty string when the checks pass.
// Start uses the text as its error.
QString CLoopbackSshd::Unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("the loopback sshd needs root (it makes a throwaway user)");
    if (!QFileInfo(QString::fromLatin1(kSshd)).isExecutable())
        return QStringLiteral("no %1 (package openssh-server)").arg(QString::fromLatin1(kSshd));
    for (const char *tool : {"ssh-keygen", "useradd", "userdel", "chpasswd"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin")}).isEmpty())
            return QStringLiteral("no %1").arg(QString::fromLatin1(tool));
    }
    return QString();
}

// This and the path getters below return an empty string while there is no temporary folder, that
// is before Start and after Stop.
QString CLoopbackSshd::Home() const
{
    return m_base ? m_base->filePath(QStringLiteral("home")) : QString();
}

// The private key whose public half Prepare copies into authorized_keys, so the server accepts it
// for the throwaway user.
QString CLoopbackSshd::ClientKeyFile() const
{
    return m_base ? m_base->filePath(QStringLiteral("client_key")) : QString();
}

// A valid key pair that Prepare puts in no authorized_keys file, for logins the server has to
// refuse.
QString CLoopbackSshd::StrangerKeyFile() const
{
    return m_base ? m_base->filePath(QStringLiteral("stranger_key")) : QString();
}

// A folder beside the home. It is not handed to the throwaway user, so it stays with the account
// running the test.
QString CLoopbackSshd::LocalScratch() const
{
    return m_base ? m_base->filePath(QStringLiteral("local")) : QString();
}

// Throwaway users of runs that died before they could remove them: their
// temporary home is gone (a live run makes its home before its user).
static void ReapStaleUsers()
{
    // Names are collected first and removed after endpwent: userdel rewrites the database this
    // loop is reading, and getpwent may reuse its entry on the next call.
    QStringList stale;
    ::setpwent();
    while (const passwd *entry = ::getpwent()) {
        const QString name = QString::fromLatin1(entry->pw_name);
        const QString home = QString::fromLocal8Bit(entry->pw_dir);
        // Name prefix, description and home path must all match before an account counts as one of
        // ours; the missing home then tells a dead run from one still in use.
        if (name.startsWith(QLatin1String("vornat")) && QString::fromLocal8Bit(entry->pw_gecos) == QLatin1String("VORNA loopback test")
            && home.startsWith(QDir::tempPath() + QStringLiteral("/vorna-sshd-")) && !QFileInfo::exists(home))
            stale.append(name);
    }
    ::endpwent();
    for (const QString &name : stale)
        RunAccountTool(QStringLiteral("userdel"), {name});
}

// Makes the folder, then the keys, then the user, and leaves a partial result behind when a step
// fails; Start calls Stop to clear it. The folder with its home has to come before useradd, or a
// parallel run's ReapStaleUsers could take the new user for a stale one.
bool CLoopbackSshd::Prepare()
{
    ReapStaleUsers();
    m_base = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorna-sshd-XXXXXX"));
    if (!m_base->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder: ") + m_base->errorString();
        return false;
    }
    // The user passes through it to its home.
    QFile::setPermissions(m_base->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QDir base(m_base->path());
    if (!base.mkpath(QStringLiteral("home/.ssh")) || !base.mkpath(QStringLiteral("local"))) {
        m_error = QStringLiteral("cannot make the home folder");
        return false;
    }
    // host_key is the server's own and forged_host_key only supplies a wrong known-hosts line; the
    // other two are for logins.
    for (const char *key : {"host_key", "forged_host_key", "client_key", "stranger_key"}) {
        if (!MakeKey(base.filePath(QString::fromLatin1(key)), &m_error))
            return false;
    }
    if (!QFile::copy(ClientKeyFile() + QStringLiteral(".pub"), base.filePath(QStringLiteral("home/.ssh/authorized_keys")))) {
        m_error = QStringLiteral("cannot write authorized_keys");
        return false;
    }

    // A random name keeps parallel runs apart: "vornat" plus 8 hex digits. The prefix must stay in
    // step with the one ReapStaleUsers looks for, as must the description passed to useradd below.
    m_user = QStringLiteral("vornat") + RandomHex(4);
    m_password = RandomHex(12);
    // -M stops useradd from making the home, which already exists at the path given with -d.
    const SToolRun added = RunAccountTool(QStringLiteral("useradd"),
                                          {QStringLiteral("-r"), QStringLiteral("-M"), QStringLiteral("-d"), Home(),
                                           QStringLiteral("-s"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                           QStringLiteral("VORNA loopback test"), m_user});
    if (!added.ok) {
        m_error = QStringLiteral("useradd failed: ") + added.output;
        return false;
    }
    // Set as soon as the account exists, so that a failure in any later step still has Stop remove
    // it.
    m_userMade = true;
    const passwd *entry = ::getpwnam(m_user.toLatin1().constData());
    if (!entry) {
        m_error = QStringLiteral("the new user %1 is not in the password database").arg(m_user);
        return false;
    }
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
    // The password goes in through standard input, not as an argument, because arguments show in
    // the process list.
    const SToolRun password =
        RunAccountTool(QStringLiteral("chpasswd"), {}, (m_user + QLatin1Char(':') + m_password + QLatin1Char('\n')).toLatin1());
    if (!password.ok) {
        m_error = QStringLiteral("chpasswd failed: ") + password.output;
        return false;
    }
    // mkpath and copy ran as root, so root owns these until now. sshd in its default strict mode
    // ignores authorized_keys when the file or the folders above it belong to another ordinary
    // user or are writable by others; the permissions set below serve the same check.
    if (!ChownToUser(Home()) || !ChownToUser(Home() + QStringLiteral("/.ssh"))
        || !ChownToUser(Home() + QStringLiteral("/.ssh/authorized_keys"))) {
        m_error = QStringLiteral("cannot give the home folder to %1").arg(m_user);
        return false;
    }
    QFile::setPermissions(Home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(Home() + QStringLiteral("/.ssh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(Home() + QStringLiteral("/.ssh/authorized_keys"), QFile::ReadOwner | QFile::WriteOwner);
    // The privilege-separation folder sshd insists on.
    if (!QDir(QStringLiteral("/run/sshd")).exists() && !QDir().mkpath(QStringLiteral("/run/sshd"))) {
        m_error = QStringLiteral("cannot make /run/sshd");
        return false;
    }
    return true;
}

// Writes sshd_config for the current m_port and user, so StartOnce calls it again for every port
// it tries.
bool CLoopbackSshd::WriteConfig(const SLoopbackSshdOptions &options)
{
    QStringList lines{
        QStringLiteral("Port %1").arg(m_port),
        QStringLiteral("ListenAddress 127.0.0.1"),
        QStringLiteral("HostKey %1").arg(m_base->filePath(QStringLiteral("host_key"))),
        QStringLiteral("PidFile %1").arg(m_base->filePath(QStringLiteral("sshd.pid"))),
        QStringLiteral("UsePAM no"),
        QStringLiteral("PasswordAuthentication yes"),
        QStringLiteral("KbdInteractiveAuthentication no"),
        QStringLiteral("PubkeyAuthentication yes"),
        QStringLiteral("AuthorizedKeysFile .ssh/authorized_keys"),
        QStringLiteral("PermitRootLogin no"),
        QStringLiteral("AllowUsers %1").arg(m_user),
        QStringLiteral("UseDNS no"),
        QStringLiteral("PrintMotd no"),
        QStringLiteral("PrintLastLog no"),
        QStringLiteral("MaxStartups 100"),
        QStringLiteral("MaxSessions 100"),
        QStringLiteral("LogLevel DEBUG1"),
    };
    // A size limit needs the separate sftp-server program, started through a small wrapper script;
    // without one, sshd's built-in internal-sftp serves and no extra program is needed.
    if (options.sftp && options.sftpFileSizeLimit > 0) {
        // The user's shell starts it: the limit holds for the SFTP server
        // alone, which gets an error instead of the signal that would end it.
        const QString wrapper = m_base->filePath(QStringLiteral("limited-sftp"));
        QFile script(wrapper);
        if (!QFileInfo(QString::fromLatin1(kSftpServer)).isExecutable()
            || !script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot offer %1 with a file size limit").arg(QString::fromLatin1(kSftpServer));
            return false;
        }
        // Both the ignored signal and the limit survive exec, so they hold for the SFTP server
        // that replaces the shell. ulimit -f counts blocks of 512 bytes: a limit of 1048576 gives
        // 2048, while 100 would round down to 0 and is raised to 1 block.
        script.write(QStringLiteral("#!/bin/sh\ntrap '' XFSZ\nulimit -f %1\nexec %2\n")
                         .arg(qMax<qint64>(1, options.sftpFileSizeLimit / 512))
                         .arg(QString::fromLatin1(kSftpServer))
                         .toLatin1());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        lines.append(QStringLiteral("Subsystem sftp %1").arg(wrapper));
    } else if (options.sftp) {
        lines.append(QStringLiteral("Subsystem sftp internal-sftp"));
    }
    // These come last, and sshd keeps the first value it reads for most keywords: extra lines can
    // add settings but mostly cannot replace those above.
    lines += options.extraConfig;
    QFile file(m_base->filePath(QStringLiteral("sshd_config")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write sshd_config");
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return true;
}

// Returns true at once when the server already runs; the options given are then not applied. To
// change them, call Stop first.
bool CLoopbackSshd::Start(const SLoopbackSshdOptions &options)
{
    m_error = Unavailable();
    if (!m_error.isEmpty())
        return false;
    if (IsRunning())
        return true;
    // Done once until Stop: a Start after a failed StartOnce finds the folder and reuses its keys
    // and user.
    if (!m_base && !Prepare()) {
        const QString error = m_error;
        Stop();
        m_error = error;
        return false;
    }
    // Only a lost race for the port is worth another attempt, with a new port and a new config.
    // Other failures would repeat, so they end the loop, and m_error keeps the last reason.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        if (StartOnce(options, &portTaken))
            return true;
        if (!portTaken)
            return false;
    }
    return false;
}

// One attempt on one port. *portTaken is written only after sshd was started and did not come to
// listen; earlier returns leave the caller's false, which means no retry.
bool CLoopbackSshd::StartOnce(const SLoopbackSshdOptions &options, bool *portTaken)
{
    m_port = FreeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    if (!WriteConfig(options))
        return false;
    const QString config = m_base->filePath(QStringLiteral("sshd_config"));
    // sshd's test mode reports a bad line, for example from extraConfig, directly and without
    // waiting for a server that cannot come up.
    const SToolRun checked = RunTool(QString::fromLatin1(kSshd), {QStringLiteral("-t"), QStringLiteral("-f"), config});
    if (!checked.ok) {
        m_error = QStringLiteral("sshd -t refused the configuration: ") + checked.output;
        return false;
    }
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // The file is truncated when the process starts, so the searches in the log below see only
    // this attempt.
    m_server->setStandardOutputFile(m_base->filePath(QStringLiteral("sshd.log")));
    // -D keeps sshd in the foreground, so the QProcess stands for the server itself, and -e sends
    // its log to standard error, which the merged channels carry into sshd.log.
    const QStringList arguments{QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config};
    // A test that dies takes its server along (setpriv execs sshd in place).
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        m_server->start(QString::fromLatin1(kSshd), arguments);
    else
        m_server->start(setpriv, QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("TERM"),
                                             QString::fromLatin1(kSshd)} + arguments);
    if (!m_server->waitForStarted(30000)) {
        m_error = QStringLiteral("sshd did not start: ") + m_server->errorString();
        m_server.reset();
        return false;
    }
    // The log line, not a trial connection, shows readiness, so no extra connection appears in the
    // log the tests read. The final dot ends the number: port 4000 does not match 40001.
    const QByteArray listening = QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(m_port).toLatin1();
    // A loaded machine (parallel sanitizer builds and tests) can take many
    // seconds to start a server; a dead server ends the wait at once.
    const QDeadlineTimer deadline(kListenWaitMs);
    while (!deadline.hasExpired()) {
        if (Log().contains(listening))
            return true;
        if (m_server->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    const QByteArray log = Log();
    *portTaken = log.contains("Address already in use");
    const QList<QByteArray> lines = log.split('\n');
    // Quotes at most the last 20 lines; qMax keeps the start at 0 for a shorter log.
    m_error = QStringLiteral("sshd is not listening on port %1 after %2 seconds; the end of its log:\n%3")
                  .arg(m_port)
                  .arg(kListenWaitMs / 1000)
                  .arg(QString::fromLocal8Bit(lines.mid(qMax(0, lines.size() - 20)).join('\n')));
    // Not Stop: the folder and the user are kept for the next attempt.
    EndProcesses();
    return false;
}

bool CLoopbackSshd::IsRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

// The order matters. userdel refuses a user who still has processes, and the home must outlast the
// user, because a parallel run treats a user without a home as stale. Calling it twice, or before
// Start, does no work.
void CLoopbackSshd::Stop()
{
    EndProcesses();
    RemoveUser();
    m_base.reset();
    m_port = 0;
}

void CLoopbackSshd::EndProcesses()
{
    if (!m_server && !m_userMade)
        return;
    const pid_t server = m_server ? pid_t(m_server->processId()) : 0;
    // The server's connection processes and whatever runs as the throwaway
    // user, each ended by its id.
    const auto ours = [&]() {
        // Must be read while the server still lives: once it ends, its children get another parent
        // and can no longer be found from its pid. The search by owner adds processes that have
        // already left the server's tree.
        const QList<SProcessEntry> table = ProcessTable();
        QList<pid_t> pids = server > 0 ? Descendants(table, server) : QList<pid_t>();
        for (const SProcessEntry &entry : table) {
            if (m_userMade && entry.owner == m_uid && !pids.contains(entry.pid))
                pids.append(entry.pid);
        }
        return pids;
    };
    for (const pid_t pid : ours())
        ::kill(pid, SIGTERM);
    if (m_server) {
        // The server is not among its own descendants, so it gets its SIGTERM here, and SIGKILL if
        // it has not ended after 10 seconds.
        m_server->terminate();
        if (!m_server->waitForFinished(10000)) {
            m_server->kill();
            m_server->waitForFinished(10000);
        }
        m_server.reset();
    }
    // Gives the user's remaining processes up to 10 seconds to act on SIGTERM. The table is read
    // anew each round, so processes started meanwhile count too; what is left afterwards gets
    // SIGKILL.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QList<pid_t> left;
        for (const SProcessEntry &entry : ProcessTable()) {
            if (m_userMade && entry.owner == m_uid)
                left.append(entry.pid);
        }
        if (left.isEmpty())
            return;
        QThread::msleep(50);
    }
    for (const SProcessEntry &entry : ProcessTable()) {
        if (m_userMade && entry.owner == m_uid)
            ::kill(entry.pid, SIGKILL);
    }
}

void CLoopbackSshd::RemoveUser()
{
    if (!m_userMade)
        return;
    const SToolRun removed = RunAccountTool(QStringLiteral("userdel"), {m_user});
    if (!removed.ok)
        qWarning("userdel %s failed: %s", qPrintable(m_user), qPrintable(removed.output));
    // Cleared even when userdel failed, so this object does not try again. Once the home is gone,
    // ReapStaleUsers of a later run picks the account up.
    m_userMade = false;
}

QString CLoopbackSshd::HostKeyFingerprint() const
{
    if (!m_base)
        return QString();
    const SToolRun run = RunTool(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"),
                                  m_base->filePath(QStringLiteral("host_key.pub"))});
    // ssh-keygen -l prints size, fingerprint, comment and type, as in "256 SHA256:... vorna-test
    // (ED25519)", so field 1 is the fingerprint.
    const QStringList fields = run.output.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return run.ok && fields.size() >= 2 ? fields.at(1) : QString();
}

// Known-hosts files write a host on a port other than 22 as [host]:port. A port of 0 stands for
// the server's own; a relay passes its own port, since that is what the client connects to. Needs
// the folder that Start makes.
QString CLoopbackSshd::KnownHostsLine(quint16 port) const
{
    return QStringLiteral("[127.0.0.1]:%1 %2").arg(port ? port : m_port).arg(PublicKeyFields(m_base->filePath(QStringLiteral("host_key"))));
}

// Same host and port with the key type the server uses, but a key it does not hold, so a client
// given this line sees a changed host key.
QString CLoopbackSshd::ForgedKnownHostsLine() const
{
    return QStringLiteral("[127.0.0.1]:%1 %2")
        .arg(m_port)
        .arg(PublicKeyFields(m_base->filePath(QStringLiteral("forged_host_key"))));
}

QByteArray CLoopbackSshd::Log() const
{
    if (!m_base)
        return QByteArray();
    QFile file(m_base->filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 CLoopbackSshd::LogSize() const
{
    return m_base ? QFileInfo(m_base->filePath(QStringLiteral("sshd.log"))).size() : 0;
}

bool CLoopbackSshd::ChownToUser(const QString &path) const
{
    return ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
}

// mkpath runs as root, so each level is handed over in turn: for "a/b" first home/a, then
// home/a/b. Folders that already exist are accepted and handed over as well.
bool CLoopbackSshd::MakeDirectory(const QString &relativePath) const
{
    if (!m_base)
        return false;
    const QString home = Home();
    if (!QDir(home).mkpath(relativePath))
        return false;
    // Every folder from the home down belongs to the user.
    QString path = home;
    for (const QString &part : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (!ChownToUser(path))
            return false;
    }
    return true;
}

bool CLoopbackSshd::PutFile(const QString &relativePath, const QByteArray &content) const
{
    const QString folder = QFileInfo(relativePath).path();
    // path() gives "." for a bare file name, which lies directly in the home and needs no folder;
    // "docs/a.txt" gives "docs". An existing file is overwritten.
    if (folder != QLatin1String(".") && !MakeDirectory(folder))
        return false;
    const QString path = Home() + QLatin1Char('/') + relativePath;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return ChownToUser(path);
}

// Found by owner, so it includes processes that detached from their session, but not server
// processes still running as root.
QList<pid_t> CLoopbackSshd::UserProcesses() const
{
    QList<pid_t> pids;
    if (!m_userMade)
        return pids;
    for (const SProcessEntry &entry : ProcessTable()) {
        if (entry.owner == m_uid)
            pids.append(entry.pid);
    }
    return pids;
}
