/*
 * Drives one libssh session from connecting through host key check, login and SFTP start to file
 * jobs and remote commands. Connect takes the steps in that order, each building on the m_session
 * left by the one before, and reports success or failure unless its generation was aborted. From
 * then on the socket notifier and the pump timer both lead into PumpRunners, which turns command
 * output into signals and notices a lost server. Release is the common way back to the unconnected
 * state and runs before a lost connection is signalled. Abort and stop marks, the host key answer
 * and transfer progress cross threads through atomics or mutexes; the session itself is used on
 * the worker thread.
 */
#include "remote/sshsessionworker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>

namespace
{
// Output read from one runner stream in one pass; the rest waits for the next.
constexpr int kRunnerReadLimit = 1024 * 1024;
// The timer backs up the socket notifier: libssh may already have taken a runner's packets off the
// socket while serving another call, and then the socket has nothing left to announce. It also
// fetches what kRunnerReadLimit left behind.
constexpr int kRunnerPollMs = 100;

// The server key's type and SHA-256 fingerprint ("SHA256:...").
bool ServerKeyFingerprint(ssh_session session, QString *type, QString *fingerprint)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK || !key)
        return false;
    unsigned char *hash = nullptr;
    size_t length = 0;
    // Hash, text and key are separate libssh allocations, each with its own free call. The result
    // is kept in hashed instead of returning at once, so the key is freed on failure too.
    const bool hashed = ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK;
    if (hashed) {
        char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        if (text) {
            *fingerprint = QString::fromLatin1(text);
            ssh_string_free_char(text);
        }
        ssh_clean_pubkey_hash(&hash);
    }
    const char *typeName = ssh_key_type_to_char(ssh_key_type(key));
    *type = QString::fromLatin1(typeName ? typeName : "unknown");
    ssh_key_free(key);
    return hashed && !fingerprint->isEmpty();
}

// Reads what the stream has without waiting; false when the channel failed.
bool ReadAvailable(ssh_channel channel, int isStderr, QByteArray *bytes, bool *drained)
{
    char buffer[32768];
    *drained = false;
    // The limit is tested before each read, so short reads can overshoot it: from 1048575 bytes
    // one more full read ends at 1081343. Leaving the loop here keeps drained false, which tells
    // PumpRunners to keep the runner for another pass.
    while (bytes->size() < kRunnerReadLimit) {
        const int count = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, isStderr);
        if (count == SSH_ERROR) {
            // A closed channel has nothing more to read; anything else failed.
            *drained = ssh_channel_is_closed(channel) != 0;
            return *drained;
        }
        // Zero means nothing is waiting now, and a negative value other than SSH_ERROR carries no
        // bytes either. Drained therefore does not mean the stream has ended; PumpRunners checks
        // that separately.
        if (count <= 0) {
            *drained = true;
            return true;
        }
        bytes->append(buffer, count);
    }
    return true;
}
} // namespace

CSshSessionWorker::CSshSessionWorker()
{
    // As a child of the worker the timer moves with it to another thread. It stays idle until
    // UpdatePumpTimer finds a runner.
    m_pumpTimer = new QTimer(this);
    m_pumpTimer->setInterval(kRunnerPollMs);
    connect(m_pumpTimer, &QTimer::timeout, this, &CSshSessionWorker::PumpRunners);
}

CSshSessionWorker::~CSshSessionWorker()
{
    // Channels and the SFTP session belong to m_session and must go before it. Unlike Release,
    // this emits no signals.
    for (const SRunnerChannel &runner : m_runners)
        ssh_channel_free(runner.channel);
    if (m_sftp)
        sftp_free(m_sftp);
    if (m_session)
        ssh_free(m_session);
}

void CSshSessionWorker::RequestAbort(qint64 upToGeneration)
{
    qint64 current = m_abortUpTo.load();
    // The mark only rises: with 5 stored, a request for 3 changes nothing. A failed exchange
    // reloads current, so the loop compares again with what another thread has just stored.
    while (current < upToGeneration && !m_abortUpTo.compare_exchange_weak(current, upToGeneration)) {
    }
    {
        QMutexLocker locker(&m_socketMutex);
        // Shutting down wakes a worker blocked on the socket but leaves the descriptor to the
        // session, which closes it later. The generation test keeps a late abort of connection 3
        // from cutting off connection 4.
        if (m_socket >= 0 && m_socketGeneration <= upToGeneration)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    // Taking the mutex after raising the mark closes the gap between the waiter's check and its
    // wait, so this wake-up cannot fall in between.
    QMutexLocker locker(&m_answerMutex);
    m_answerArrived.wakeAll();
}

void CSshSessionWorker::RequestStop(qint64 upToGeneration)
{
    // Raises its mark the same way as RequestAbort but touches no socket, so a running job has to
    // ask IsStopped to learn of it.
    qint64 current = m_stopUpTo.load();
    while (current < upToGeneration && !m_stopUpTo.compare_exchange_weak(current, upToGeneration)) {
    }
}

void CSshSessionWorker::AnswerHostKey(qint64 generation, bool trust)
{
    QMutexLocker locker(&m_answerMutex);
    // The answer is stored with its generation, so a late answer to an earlier question does not
    // count for the current one.
    m_answerGeneration = generation;
    m_answerTrust = trust;
    m_answerArrived.wakeAll();
}

SSftpJobProgress CSshSessionWorker::TakeProgress()
{
    QMutexLocker locker(&m_progressMutex);
    // Clearing the flag and copying the progress under one lock means a report arriving afterwards
    // raises a new signal and is not lost.
    m_progressNoticed = false;
    return m_progress;
}

void CSshSessionWorker::ReportProgress(const SSftpJobProgress &progress)
{
    {
        QMutexLocker locker(&m_progressMutex);
        m_progress = progress;
        // While a notice is pending only the stored value is replaced: three reports before one
        // TakeProgress give one signal and the numbers of the third.
        if (m_progressNoticed)
            return;
        m_progressNoticed = true;
    }
    // Emitted after the lock is released, because a directly connected slot calling TakeProgress
    // would otherwise wait for a mutex its own thread holds.
    emit SignalJobProgress();
}

bool CSshSessionWorker::IsAborted(qint64 generation) const
{
    // Both marks start at -1, so generation 0 counts as neither aborted nor stopped until a
    // request names it.
    return generation <= m_abortUpTo.load();
}

bool CSshSessionWorker::IsStopped(qint64 generation) const
{
    return generation <= m_stopUpTo.load() || IsAborted(generation);
}

QString CSshSessionWorker::HostText(const SSshConnectRequest &request) const
{
    // Follows the known hosts notation: the bare name for port 22, and for port 2222 the form
    // "[name]:2222".
    if (request.port == 22)
        return request.host;
    return QStringLiteral("[%1]:%2").arg(request.host).arg(request.port);
}

QString CSshSessionWorker::SessionError(const QString &fallback) const
{
    const char *text = m_session ? ssh_get_error(m_session) : nullptr;
    if (text && *text)
        return QString::fromUtf8(text);
    return fallback;
}

bool CSshSessionWorker::IsAlive() const
{
    if (!m_session || !ssh_is_connected(m_session))
        return false;
    if (ssh_get_status(m_session) & (SSH_CLOSED | SSH_CLOSED_ERROR))
        return false;
    // A lost socket leaves the session "connected" but in a fatal error.
    return ssh_get_error_code(m_session) != SSH_FATAL;
}

void CSshSessionWorker::Connect(qint64 generation, const SSshConnectRequest &request)
{
    // A session still open from an earlier Connect is dropped first, and its runners are reported
    // closed.
    Release();
    m_generation = generation;
    if (IsAborted(generation))
        return;
    QString error;
    // The order matters: the login runs only after the host key was accepted. The first step to
    // fail ends the chain, so error holds that step's reason.
    const bool opened = OpenSession(request, &error) && CheckHostKey(request, &error)
                        && Authenticate(request, &error);
    // Tested before the result, so an aborted attempt ends without a success or failure signal
    // even if it got through.
    if (IsAborted(generation)) {
        Release();
        return;
    }
    if (!opened) {
        Release();
        emit SignalConnectionFailed(generation, error);
        return;
    }
    m_sftp = sftp_new(m_session);
    if (!m_sftp || sftp_init(m_sftp) != SSH_OK) {
        // The text belongs to the session, so it is copied before Release frees it.
        const QString reason = SessionError(QStringLiteral("the server offers no SFTP service"));
        Release();
        emit SignalChannelError(generation, reason);
        return;
    }
    WatchSocket();
    emit SignalChannelInitialized(generation);
}

bool CSshSessionWorker::OpenSession(const SSshConnectRequest &request, QString *error)
{
    const QString host = HostText(request);
    m_session = ssh_new();
    if (!m_session) {
        *error = QStringLiteral("Cannot connect to %1: out of memory").arg(host);
        return false;
    }
    const QByteArray hostName = request.host.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(request.options.knownHostsFile);
    const QByteArray globalKnownHosts = QFile::encodeName(request.options.globalKnownHostsFile);
    const int port = request.port;
    // A setting of zero or below becomes one second.
    const long timeout = qMax(1, request.options.timeoutSeconds);
    const int off = 0;
    const int on = 1;
    const int quiet = SSH_LOG_NOLOG;
    // The server record is the whole configuration: no ~/.ssh/config.
    bool set = ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &off) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_LOG_VERBOSITY, &quiet) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_HOST, hostName.constData()) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_PORT, &port) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData()) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, globalKnownHosts.constData()) == 0
               && ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout) == 0
               // Without it every request waits for a delayed acknowledgement.
               && ssh_options_set(m_session, SSH_OPTIONS_NODELAY, &on) == 0;
    // Without a name libssh falls back to the local user name, which is what the login messages
    // then say.
    if (set && !user.isEmpty())
        set = ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData()) == 0;
    if (!set) {
        *error = QStringLiteral("Cannot connect to %1: %2").arg(host, SessionError(QStringLiteral("invalid setting")));
        return false;
    }

    // Connecting without blocking lets the time-out and an abort end it.
    ssh_set_blocking(m_session, 0);
    const QDeadlineTimer deadline(qint64(timeout) * 1000);
    int rc = SSH_AGAIN;
    while ((rc = ssh_connect(m_session)) == SSH_AGAIN) {
        if (IsAborted(m_generation)) {
            *error = QStringLiteral("Connecting to %1 was abandoned").arg(host);
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("Cannot connect to %1: no answer within %2 seconds").arg(host).arg(timeout);
            return false;
        }
        // Before a socket exists there is nothing to poll, so the loop just sleeps briefly. With
        // one it wakes on incoming data or after 50 ms, so an abort or the deadline is noticed
        // soon.
        const int socket = ssh_get_fd(m_session);
        if (socket >= 0) {
            pollfd watched{socket, POLLIN, 0};
            ::poll(&watched, 1, 50);
        } else {
            QThread::msleep(20);
        }
    }
    // The later steps do not handle SSH_AGAIN; they count on calls that return only when finished.
    ssh_set_blocking(m_session, 1);
    if (rc != SSH_OK) {
        *error = QStringLiteral("Cannot connect to %1: %2").arg(host, SessionError(QStringLiteral("no connection")));
        return false;
    }
    QMutexLocker locker(&m_socketMutex);
    m_socket = ssh_get_fd(m_session);
    m_socketGeneration = m_generation;
    // An abort that came after the loop's last check found no socket to shut down. Looking again
    // under the mutex that publishes m_socket catches it; the next network call then fails and
    // Connect sees the abort.
    if (IsAborted(m_generation) && m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    return true;
}

bool CSshSessionWorker::CheckHostKey(const SSshConnectRequest &request, QString *error)
{
    const QString host = HostText(request);
    QString type;
    QString fingerprint;
    if (!ServerKeyFingerprint(m_session, &type, &fingerprint)) {
        *error = QStringLiteral("Cannot read the host key of %1").arg(host);
        return false;
    }
    switch (ssh_session_is_known_server(m_session)) {
    case SSH_KNOWN_HOSTS_OK:
        return true;
    // A host known only by a key of another type is treated like a changed key: it is refused
    // outright and the user is not asked.
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        *error = QStringLiteral("The host key of %1 has changed: the server now shows the %2 key %3. "
                                "Nothing was sent to it. If the key was replaced on purpose, remove the old "
                                "key of %1 from %4 and connect again.")
                     .arg(host, type, fingerprint, request.options.knownHostsFile);
        return false;
    // NOT_FOUND means there is no known hosts file yet; as with an unknown host, the user decides.
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        break;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        *error = QStringLiteral("Cannot check the host key of %1: %2")
                     .arg(host, SessionError(QStringLiteral("the known hosts cannot be read")));
        return false;
    }
    // The worker thread blocks right after this signal and runs no event loop, so AnswerHostKey
    // must be called directly from another thread; a queued call would not arrive while it waits.
    emit SignalHostKeyQuestion(m_generation, host, type, fingerprint);
    if (!WaitForHostKeyAnswer(m_generation)) {
        *error = QStringLiteral("The host key %1 of %2 was not trusted").arg(fingerprint, host);
        return false;
    }
    // A key that cannot be recorded does not fail the connection; it is only logged, and a later
    // connect may ask again.
    QString recordError;
    if (!RecordHostKey(request.options.knownHostsFile, &recordError))
        emit SignalLogMessage(QStringLiteral("The trusted host key of %1 is not remembered: %2").arg(host, recordError),
                              0);
    return true;
}

bool CSshSessionWorker::WaitForHostKeyAnswer(qint64 generation)
{
    QMutexLocker locker(&m_answerMutex);
    // There is no time limit here: only an answer for this generation or an abort ends the wait.
    // The loop also absorbs spurious wake-ups and answers to other generations.
    while (m_answerGeneration != generation && !IsAborted(generation))
        m_answerArrived.wait(&m_answerMutex, 200);
    // An abort outweighs a yes that arrived together with it.
    return m_answerGeneration == generation && m_answerTrust && !IsAborted(generation);
}

bool CSshSessionWorker::RecordHostKey(const QString &knownHostsFile, QString *error)
{
    char *entry = nullptr;
    if (ssh_session_export_known_hosts_entry(m_session, &entry) != SSH_OK || !entry) {
        *error = SessionError(QStringLiteral("the key cannot be written out"));
        return false;
    }
    QByteArray line(entry);
    ssh_string_free_char(entry);
    if (!line.endsWith('\n'))
        line.append('\n');

    const QFileInfo info(knownHostsFile);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!folder.mkpath(QStringLiteral("."))) {
            *error = QStringLiteral("cannot make %1").arg(folder.path());
            return false;
        }
        // Only a folder made here is limited to its owner; an existing one keeps its permissions.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray content;
    if (info.exists()) {
        QFile existing(knownHostsFile);
        // A file that exists but cannot be opened ends the attempt; going on would replace all its
        // entries with the new one.
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = existing.errorString();
            return false;
        }
        content = existing.readAll();
        // Without this newline the new entry would run on from an unfinished last line and spoil
        // both.
        if (!content.isEmpty() && !content.endsWith('\n'))
            content.append('\n');
    }
    content.append(line);
    QSaveFile file(knownHostsFile);
    // QSaveFile writes beside the target and replaces it on commit, so a failed write leaves the
    // old entries in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool CSshSessionWorker::Authenticate(const SSshConnectRequest &request, QString *error)
{
    const QString user = request.user.isEmpty() ? QStringLiteral("(local user name)") : request.user;
    if (!request.useKeyFile)
        return AuthenticateWithPassword(request, error);
    ssh_key key = nullptr;
    // No passphrase and no callback are given, so a protected key fails to import instead of
    // prompting.
    if (ssh_pki_import_privkey_file(QFile::encodeName(request.keyFile).constData(), nullptr, nullptr, nullptr, &key)
            != SSH_OK
        || !key) {
        *error = QStringLiteral("Cannot read the private key file %1 (missing, unreadable, not a key, "
                                "or protected by a passphrase)")
                     .arg(request.keyFile);
        return false;
    }
    const int rc = ssh_userauth_publickey(m_session, nullptr, key);
    ssh_key_free(key);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    // SSH_AUTH_ERROR is a failure of the exchange itself; every other result, a partial success
    // included, is reported as a refusal.
    if (rc == SSH_AUTH_ERROR)
        *error = QStringLiteral("Login as %1 failed: %2").arg(user, SessionError(QStringLiteral("connection error")));
    else
        *error = QStringLiteral("The server refused the key %1 for user %2").arg(request.keyFile, user);
    return false;
}

bool CSshSessionWorker::AuthenticateWithPassword(const SSshConnectRequest &request, QString *error)
{
    const QString user = request.user.isEmpty() ? QStringLiteral("(local user name)") : request.user;
    // The "none" request makes the server name its login methods, which ssh_userauth_list needs
    // below. A server that asks for no proof lets the user in right here.
    int rc = ssh_userauth_none(m_session, nullptr);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (rc == SSH_AUTH_ERROR) {
        *error = QStringLiteral("Login as %1 failed: %2").arg(user, SessionError(QStringLiteral("connection error")));
        return false;
    }
    const int methods = ssh_userauth_list(m_session, nullptr);
    QByteArray password = request.password.toUtf8();
    bool tried = false;
    if (methods & SSH_AUTH_METHOD_PASSWORD) {
        tried = true;
        rc = ssh_userauth_password(m_session, nullptr, password.constData());
    }
    // Prompts are tried when the password method was refused or not offered, but not after an
    // error, when the exchange itself has failed.
    if (rc != SSH_AUTH_SUCCESS && rc != SSH_AUTH_ERROR && (methods & SSH_AUTH_METHOD_INTERACTIVE)) {
        tried = true;
        rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
        // The server may ask in several rounds, some without prompts. The limit of eight keeps it
        // from asking forever; if it still wants more, the login counts as refused.
        for (int round = 0; rc == SSH_AUTH_INFO && round < 8; ++round) {
            const int prompts = ssh_userauth_kbdint_getnprompts(m_session);
            for (int i = 0; i < prompts; ++i) {
                char echo = 0;
                ssh_userauth_kbdint_getprompt(m_session, unsigned(i), &echo);
                // Only hidden answers are the password.
                ssh_userauth_kbdint_setanswer(m_session, unsigned(i), echo ? "" : password.constData());
            }
            rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
        }
    }
    // Wiped only here because both login methods read from this copy.
    password.fill('\0');
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (rc == SSH_AUTH_ERROR)
        *error = QStringLiteral("Login as %1 failed: %2").arg(user, SessionError(QStringLiteral("connection error")));
    else if (!tried)
        *error = QStringLiteral("The server accepts no password login for user %1").arg(user);
    else
        *error = QStringLiteral("The server refused the password of user %1").arg(user);
    return false;
}

void CSshSessionWorker::Drop(qint64 generation)
{
    // A queued Drop(3) that arrives after Connect(4) must not close the newer connection.
    if (generation < m_generation)
        return;
    Release();
}

void CSshSessionWorker::Teardown()
{
    Release();
    // Deletion and quit both take effect once control is back in the event loop; Qt carries out
    // pending deferred deletions as the thread finishes.
    deleteLater();
    thread()->quit();
}

void CSshSessionWorker::Release()
{
    // The notifier must stop watching before the descriptor is closed. It is deleted later, not at
    // once, because Release can run inside its own activated signal, by way of PumpRunners and
    // LoseConnection.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_pumpTimer->stop();
    std::vector<SRunnerChannel> runners;
    // Emptying m_runners first leaves no freed channels in it, while the local copy keeps the ids
    // for the signals at the end.
    runners.swap(m_runners);
    for (const SRunnerChannel &runner : runners)
        ssh_channel_free(runner.channel);
    if (m_sftp) {
        sftp_free(m_sftp);
        m_sftp = nullptr;
    }
    {
        // Cleared before ssh_free closes the descriptor, so RequestAbort cannot shut down a number
        // the system has since given to something else.
        QMutexLocker locker(&m_socketMutex);
        m_socket = -1;
    }
    if (m_session) {
        if (ssh_is_connected(m_session))
            ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
    // Sent last, when the worker is already fully reset, so a slot finds no half-released session.
    for (const SRunnerChannel &runner : runners)
        emit SignalRunnerClosed(runner.id, RunnerClose_Failed, -1);
}

void CSshSessionWorker::LoseConnection(const QString &text)
{
    // Runners are reported closed before the connection failure. The text must be the caller's own
    // copy, since Release frees the session that error texts come from.
    const qint64 generation = m_generation;
    Release();
    emit SignalConnectionFailed(generation, text);
}

void CSshSessionWorker::WatchSocket()
{
    const int socket = ssh_get_fd(m_session);
    if (socket < 0)
        return;
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CSshSessionWorker::PumpRunners);
}

void CSshSessionWorker::RunJob(qint64 jobId, const SSftpJob &job)
{
    if (!m_sftp || !IsAlive()) {
        emit SignalJobFinished(jobId, SSH_FX_NO_CONNECTION, QStringLiteral("Not connected to the server"));
        return;
    }
    const qint64 generation = m_generation;
    const auto progress = [this, jobId](const QString &file, qint64 done, qint64 total) {
        ReportProgress({jobId, file, done, total});
    };
    // Blocks the worker thread until the job ends; runner output and queued calls wait meanwhile.
    // The generation is captured so that the stop test stays tied to this connection.
    const SSftpJobOutcome outcome = SftpJobs::Run(
        m_sftp, job, [this, generation]() { return IsStopped(generation); }, progress);
    // A job that failed because the connection or the channel went away is
    // answered by that failure (the connection fails the job it waits on),
    // so that the failure is known by the time the job returns.
    if (outcome.error != 0) {
        if (!IsAlive()) {
            LoseConnection(outcome.text);
            return;
        }
        // Here the session still lives but its SFTP channel has ended. The whole connection is
        // released all the same, and a channel error is reported in place of a lost connection.
        if (ssh_channel_is_closed(m_sftp->channel) || ssh_channel_is_eof(m_sftp->channel)) {
            const qint64 generation = m_generation;
            Release();
            emit SignalChannelError(generation, outcome.text);
            return;
        }
    }
    // Sent ahead of the finish signal so that the receiver has the entries when it learns that the
    // job is done.
    if (!outcome.directories.isEmpty() || !outcome.others.isEmpty())
        emit SignalFileInfoAvailable(jobId, outcome.directories, outcome.others);
    emit SignalJobFinished(jobId, outcome.error, outcome.text);
    // While the job ran, libssh may have buffered packets for the runners, and the socket will not
    // announce those again.
    PumpRunners();
}

void CSshSessionWorker::StartRunner(qint64 runnerId, const QByteArray &command, bool terminal)
{
    if (!IsAlive()) {
        emit SignalRunnerStandardError(runnerId, QByteArray("Not connected to the server\n"));
        emit SignalRunnerClosed(runnerId, RunnerClose_Failed, -1);
        return;
    }
    ssh_channel channel = ssh_channel_new(m_session);
    bool started = channel && ssh_channel_open_session(channel) == SSH_OK;
    // The terminal has to be requested before the command starts, as it applies only to what is
    // executed afterwards.
    if (started && terminal)
        started = ssh_channel_request_pty_size(channel, "vt100", 80, 24) == SSH_OK;
    if (started)
        started = ssh_channel_request_exec(channel, command.constData()) == SSH_OK;
    if (!started) {
        const QString reason = SessionError(QStringLiteral("the server refused it"));
        if (channel)
            ssh_channel_free(channel);
        // The reason goes out as error output followed by a failed close, so the receiver handles
        // a command that never started like one that failed.
        emit SignalRunnerStandardError(runnerId, QStringLiteral("Cannot start the command: %1\n").arg(reason).toUtf8());
        emit SignalRunnerClosed(runnerId, RunnerClose_Failed, -1);
        // A refusal leaves the connection in use; only a dead session is given up. This runner was
        // never added to m_runners, so Release does not report it closed a second time.
        if (!IsAlive())
            LoseConnection(SessionError(QStringLiteral("The connection to the server was lost")));
        return;
    }
    m_runners.push_back({runnerId, channel});
    emit SignalRunnerStarted(runnerId);
    PumpRunners();
}

void CSshSessionWorker::StopRunner(qint64 runnerId)
{
    // An unknown id, such as that of a runner that has already ended, changes nothing. A stopped
    // runner gets no SignalRunnerClosed.
    for (auto it = m_runners.begin(); it != m_runners.end(); ++it) {
        if (it->id != runnerId)
            continue;
        // Closing the channel alone leaves a command without a terminal running.
        if (IsAlive() && ssh_channel_is_open(it->channel))
            ssh_channel_request_send_signal(it->channel, "TERM");
        ssh_channel_free(it->channel);
        m_runners.erase(it);
        break;
    }
    UpdatePumpTimer();
}

void CSshSessionWorker::PumpRunners()
{
    // A timer or notifier event may still arrive after Release.
    if (!m_session)
        return;
    bool failed = false;
    // The index advances only when the runner stays. After erasing entry 1 of three, the former
    // entry 2 sits at 1 and is looked at next.
    for (size_t i = 0; i < m_runners.size();) {
        const SRunnerChannel runner = m_runners[i];
        QByteArray output;
        QByteArray errors;
        bool outputDrained = false;
        bool errorsDrained = false;
        // The read stands left of the || so that it runs even when an earlier stream has already
        // failed.
        failed = !ReadAvailable(runner.channel, 0, &output, &outputDrained) || failed;
        failed = !ReadAvailable(runner.channel, 1, &errors, &errorsDrained) || failed;
        if (!output.isEmpty())
            emit SignalRunnerStandardOutput(runner.id, output);
        if (!errors.isEmpty())
            emit SignalRunnerStandardError(runner.id, errors);
        const bool ended = ssh_channel_is_eof(runner.channel) || ssh_channel_is_closed(runner.channel);
        // Both streams must be drained first, since freeing the channel would discard what the
        // read limit left. On a dead session the runner stays in the list, and Release reports it
        // failed.
        if (outputDrained && errorsDrained && ended && IsAlive()) {
            // The exit status follows the end of the output; waiting for it
            // also takes in the packets a read at the end no longer looks at.
            const int exitStatus = ssh_channel_get_exit_status(runner.channel);
            ssh_channel_free(runner.channel);
            m_runners.erase(m_runners.begin() + qint64(i));
            // A status of 3 is still a normal close with exit code 3; a negative one means none
            // was received and becomes a failed close with -1.
            emit SignalRunnerClosed(runner.id, exitStatus >= 0 ? RunnerClose_Normal : RunnerClose_Failed,
                                    exitStatus >= 0 ? exitStatus : -1);
            continue;
        }
        ++i;
    }
    // Lets the session see a server that went away while nothing runs.
    if (m_runners.empty() && m_sftp)
        ssh_channel_poll(m_sftp->channel, 0);
    // Checked after the loop, so output that had already arrived is passed on before the remaining
    // runners are reported closed.
    if (!IsAlive()) {
        LoseConnection(SessionError(QStringLiteral("The connection to the server was lost")));
        return;
    }
    if (failed)
        emit SignalLogMessage(QStringLiteral("Reading a command's output failed: %1")
                                  .arg(SessionError(QStringLiteral("no reason given"))),
                              1);
    UpdatePumpTimer();
}

void CSshSessionWorker::UpdatePumpTimer()
{
    // A running timer is left alone: starting it again would reset its interval, and steady socket
    // traffic could then keep it from firing.
    if (m_runners.empty())
        m_pumpTimer->stop();
    else if (!m_pumpTimer->isActive())
        m_pumpTimer->start();
}
