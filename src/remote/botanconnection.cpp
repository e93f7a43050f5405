/*
 * Gives callers a blocking interface to an SSH session that runs in a worker object on its own
 * thread. Requests are posted to the worker's event loop, and the caller sits in a nested event
 * loop until a slot or a cancel calls Finish. Connects are matched to their answers by a
 * generation number and file jobs by a job id, so late answers of a dropped session or an earlier
 * job are told apart. A connect has to succeed before jobs or commands are accepted, and one
 * waited job runs at a time. Command runners work beside the jobs and share their buffered output
 * under a mutex.
 */
#include "remote/botanconnection.h"

#include "core/debuglog.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/taskbusyindicator.h"
#include "remote/sftpjobs.h"
#include "remote/sshsessionworker.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <limits>

namespace
{
// Shorter waits pass without a busy indicator.
constexpr int kBusyDelayMs = 500;
// How long a cancelled upload may take to remove what it wrote before its
// session is cut off.
constexpr int kUploadCleanUpMs = 10000;
// Transfer progress is shown no more often than this.
constexpr int kProgressIntervalMs = 100;

QString ConnectionFailedTitle()
{
    return QStringLiteral("Connection Failed");
}

// Decides how a cancel goes: a waited job of these kinds is asked to stop and clean up, while any
// other wait ends by dropping the session.
bool IsUpload(SftpJobKind_e kind)
{
    return kind == SftpJob_UploadFile || kind == SftpJob_UploadBytes || kind == SftpJob_UploadDirectory;
}

bool IsDownload(SftpJobKind_e kind)
{
    return kind == SftpJob_DownloadFile || kind == SftpJob_DownloadDirectory;
}

// "12.3 MB", "512 bytes".
QString DataSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
} // namespace

CBotanConnection::CBotanConnection(const SRemoteConnectionOptions &options, QObject *parent)
    : IRemoteConnection(parent), m_options(options)
{
    // The timers are single shot because each covers one wait and is started anew for it.
    // m_progressDelay gets no interval here, since SlotJobProgress passes the remaining time on
    // each start.
    m_busyDelay.setSingleShot(true);
    m_busyDelay.setInterval(kBusyDelayMs);
    connect(&m_busyDelay, &QTimer::timeout, this, &CBotanConnection::ShowBusy);
    m_cleanUpLimit.setSingleShot(true);
    m_cleanUpLimit.setInterval(kUploadCleanUpMs);
    connect(&m_cleanUpLimit, &QTimer::timeout, this, [this]() {
        if (m_stopping)
            DropSession();
    });
    m_progressDelay.setSingleShot(true);
    connect(&m_progressDelay, &QTimer::timeout, this, &CBotanConnection::ShowProgress);
}

// The session is dropped first, so that a wait or job still open ends with an outcome. Teardown is
// queued because it has to run on the worker's thread. No quit() is called here, so wait() returns
// only if Teardown brings that thread to its end.
CBotanConnection::~CBotanConnection()
{
    Disconnect();
    if (m_worker) {
        m_worker->RequestAbort(std::numeric_limits<qint64>::max());
        CSshSessionWorker *worker = m_worker;
        QMetaObject::invokeMethod(worker, [worker]() { worker->Teardown(); }, Qt::QueuedConnection);
        m_thread->wait();
        m_worker = nullptr;
    }
}

// The worker and its thread are made on the first connect and reused by later ones. The signals
// are connected before the thread starts, so none can be missed. As the worker lives on another
// thread, Qt queues what it emits from there, and the slots run on the thread of this object,
// where they may touch members without a lock.
void CBotanConnection::EnsureWorker()
{
    if (m_worker)
        return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("ssh session"));
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_worker = new CSshSessionWorker;
    m_worker->moveToThread(m_thread.get());
    connect(m_worker, &CSshSessionWorker::SignalHostKeyQuestion, this, &CBotanConnection::SlotHostKeyQuestion);
    connect(m_worker, &CSshSessionWorker::SignalConnectionFailed, this, &CBotanConnection::SlotConnectionFailed);
    connect(m_worker, &CSshSessionWorker::SignalChannelInitialized, this, &CBotanConnection::SlotChannelInitialized);
    connect(m_worker, &CSshSessionWorker::SignalChannelError, this, &CBotanConnection::SlotChannelError);
    connect(m_worker, &CSshSessionWorker::SignalFileInfoAvailable, this,
            &CBotanConnection::SlotChannelFileInfoAvailable);
    connect(m_worker, &CSshSessionWorker::SignalJobFinished, this, &CBotanConnection::SlotChannelFinished);
    connect(m_worker, &CSshSessionWorker::SignalJobProgress, this, &CBotanConnection::SlotJobProgress);
    connect(m_worker, &CSshSessionWorker::SignalRunnerStarted, this, &CBotanConnection::SlotRunnerProcessStarted);
    connect(m_worker, &CSshSessionWorker::SignalRunnerStandardOutput, this,
            &CBotanConnection::SlotRunnerReadyReadStandardOutput);
    connect(m_worker, &CSshSessionWorker::SignalRunnerStandardError, this,
            &CBotanConnection::SlotRunnerReadyReadStandardError);
    connect(m_worker, &CSshSessionWorker::SignalRunnerClosed, this, &CBotanConnection::SlotRunnerProcessClosed);
    connect(m_worker, &CSshSessionWorker::SignalLogMessage, this,
            [](const QString &text, int level) { CDebugLog::Instance()->Log(text, level); });
    m_thread->start();
}

// Runs the function later on the worker's thread, in the order of posting. It must therefore
// capture by value whatever it needs, as the caller's locals may be gone by then. EnsureWorker
// must have run before.
template <typename Function>
void CBotanConnection::Post(Function function)
{
    QMetaObject::invokeMethod(m_worker, std::move(function), Qt::QueuedConnection);
}

// Blocks the caller but keeps handling events, which is how the worker's queued answers arrive.
// The caller must clear m_finished before it posts its request, or this returns at once. Other
// code can call into this object while the loop runs; StartConnect refuses such calls by m_waiting
// and BeginJob by m_currentJobId.
void CBotanConnection::Wait()
{
    if (m_finished)
        return;
    m_waiting = true;
    m_busyDelay.start();
    m_waitLoop.exec();
    m_busyDelay.stop();
    m_waiting = false;
}

// Runs from the delay timer inside the wait loop. It does nothing when the wait is over, an
// indicator is already up, or the host key question is open. While Exec blocks here the wait loop
// cannot return, so Finish has to close the indicator as well as quit the loop.
void CBotanConnection::ShowBusy()
{
    if (!m_waiting || m_finished || m_busy || m_asking)
        return;
    // Without an installed indicator (batch runs) the wait simply goes on.
    const std::unique_ptr<ITaskBusyIndicator> busy = TaskBusyIndicator::Create([this]() { CancelWait(); });
    if (!busy)
        return;
    busy->SetLabelText(m_waitText);
    busy->SetCancelButtonText(QStringLiteral("Cancel"));
    // Tells the first cancel of an upload from the second. On the first indicator this is false;
    // its Cancel sets m_stopping, so the check after Exec does not cancel again. On the indicator
    // shown during the clean-up it is true, and closing that one drops the session.
    const bool stoppedBefore = m_stopping;
    m_busy = busy.get();
    busy->Exec();
    m_busy = nullptr;
    // Closed another way than by the end of the wait: that is a cancel too,
    // unless its Cancel has just stopped the upload, which now cleans up.
    if (!m_finished && (stoppedBefore || !m_stopping))
        CancelWait();
}

// Ends the current wait, whatever its result. It may run more than once for the same wait, as when
// FailCurrentJob has called it already, and then changes nothing. m_finished is set before the
// indicator closes, so that ShowBusy does not take the closing for a cancel.
void CBotanConnection::Finish()
{
    m_finished = true;
    m_stopping = false;
    m_cleanUpLimit.stop();
    m_busyDelay.stop();
    if (m_busy)
        m_busy->Close();
    if (m_waiting)
        m_waitLoop.quit();
}

// Cancels in two steps for an upload: the first call lets it clean up, a second one drops the
// session. A connect, a download or any other job has no first step, so cancelling it costs the
// whole connection. Calls outside a running wait are ignored.
void CBotanConnection::CancelWait()
{
    if (!m_waiting || m_finished)
        return;
    if (m_stopping) {
        // Cancelled again: the clean-up is not waited for.
        DropSession();
        return;
    }
    CDebugLog::Instance()->Log(QStringLiteral("Waiting for %1 was cancelled").arg(m_serverText), 1);
    // Set before the session is dropped, because DropSession picks the error text of the job by
    // it.
    m_cancelled = true;
    if (m_currentJobId != -1 && m_currentJobUploads)
        StopUpload();
    else
        DropSession();
}

void CBotanConnection::StopUpload()
{
    // The upload stops between writes and removes its temporary file before
    // the wait ends, so the caller may drop the connection at once; the old
    // file was never touched. A server that no longer answers is cut off.
    m_stopping = true;
    // Called directly and not posted: a posted call would run only once the worker's thread is
    // back in its event loop, behind the upload it should stop.
    m_worker->RequestStop(m_generation);
    m_cleanUpLimit.start();
    m_waitText = QStringLiteral("Cancelling the upload to %1...").arg(m_serverText);
    if (m_busy)
        m_busy->SetLabelText(m_waitText);
    // The indicator whose Cancel came here is closing: a new one shows
    // if the clean-up takes a while.
    m_busyDelay.start();
}

// Returns an empty string both when the question is declined and when nothing is typed; Connect
// treats the two alike, as a cancel.
QString CBotanConnection::AskPassword(const QString &name, const QString &user, const QString &host)
{
    SPromptText question;
    question.title = QStringLiteral("Server Password");
    question.label = QStringLiteral("No password is stored for the server \"%1\".\nPassword of %2 on %3:")
                         .arg(name, user, host);
    question.secret = true;
    const SPromptTextAnswer answer = Prompt::Text(nullptr, question);
    return answer.accepted ? answer.text : QString();
}

// Looks the server up in the preferences and connects by its authentication type: 0 is a password,
// 1 a key file, and others are logged and refused. A missing type reads as 0. A missing port also
// reads as 0, which StartConnect rejects with a message. When no password is given, m_cancelled is
// set, which sets this case apart from a failure.
bool CBotanConnection::Connect(qint64 serverId)
{
    m_cancelled = false;
    CPreferences *preferences = CPreferences::Instance();
    if (!preferences->GetSubPackIds(QStringLiteral("Remote")).contains(serverId)) {
        CDebugLog::Instance()->Log(QStringLiteral("No remote server has the id %1").arg(serverId), 1);
        return false;
    }
    const QString group = QStringLiteral("Remote.%1.").arg(serverId);
    const QString name = preferences->GetString(group + QStringLiteral("Name"), QString());
    const QString host = preferences->GetString(group + QStringLiteral("Host"), QString());
    const qint64 port = preferences->GetInt64(group + QStringLiteral("Port"), 0);
    const QString user = preferences->GetString(group + QStringLiteral("User"), QString());
    const qint64 type = preferences->GetInt64(group + QStringLiteral("AuthenticationType"), 0);
    if (type == 0) {
        QString password = preferences->GetRemotePassword(serverId);
        const bool typed = password.isEmpty();
        if (typed) {
            // No credential store kept it: the user types it, and it is kept
            // for this session only, written nowhere.
            password = AskPassword(name, user, host);
            if (password.isEmpty()) {
                CDebugLog::Instance()->Log(
                    QStringLiteral("No password was given for remote server %1; not connecting").arg(serverId), 1);
                m_cancelled = true;
                return false;
            }
        }
        // A typed password is kept only after the connection succeeded. A mistyped one is not
        // remembered, so the next attempt asks again.
        const bool connected = ConnectWithPassword(host, port, user, password);
        if (connected && typed)
            preferences->KeepSessionPassword(serverId, password);
        return connected;
    }
    if (type == 1)
        return ConnectWithKeyFile(host, port, user,
                                  preferences->GetString(group + QStringLiteral("KeyFile"), QString()));
    CDebugLog::Instance()->Log(
        QStringLiteral("Remote server %1 has the unknown authentication type %2").arg(serverId).arg(type), 1);
    return false;
}

bool CBotanConnection::ConnectWithPassword(const QString &host, qint64 port, const QString &user,
                                           const QString &password)
{
    SSshConnectRequest request;
    request.host = host;
    request.user = user;
    request.password = password;
    return StartConnect(request, port);
}

bool CBotanConnection::ConnectWithKeyFile(const QString &host, qint64 port, const QString &user,
                                          const QString &keyFile)
{
    SSshConnectRequest request;
    request.host = host;
    request.user = user;
    request.useKeyFile = true;
    request.keyFile = keyFile;
    return StartConnect(request, port);
}

bool CBotanConnection::StartConnect(const SSshConnectRequest &given, qint64 port)
{
    // The wait loop is shared: a connect cannot start inside another wait.
    if (m_waiting) {
        CDebugLog::Instance()->Log(QStringLiteral("Connecting to %1 refused: this connection is waiting for "
                                                  "the server")
                                       .arg(given.host),
                                   0);
        return false;
    }
    m_cancelled = false;
    if (given.host.trimmed().isEmpty()) {
        Prompt::Critical(nullptr, ConnectionFailedTitle(), QStringLiteral("No host name is given"));
        return false;
    }
    // Taken whole or refused: a port cut to 16 bits would reach another service.
    if (port < 1 || port > 65535) {
        Prompt::Critical(nullptr, ConnectionFailedTitle(),
                         QStringLiteral("The port %1 of %2 is not a TCP port (1 to 65535)").arg(port).arg(given.host));
        return false;
    }
    SSshConnectRequest request = given;
    request.host = given.host.trimmed();
    // The range check above makes this conversion lossless. Without such a check, a port of 65558
    // cut to 16 bits would become 22.
    request.port = int(port);
    request.options = m_options;

    EnsureWorker();
    // m_hasSession is set before the worker answers, so that a cancel during the connect has a
    // session to abort. m_connected stays false until SlotChannelInitialized reports the channel
    // ready. m_finished must be cleared before Wait, which otherwise would not wait.
    m_connected = false;
    m_hasSession = true;
    m_finished = false;
    m_serverText = port == 22 ? request.host : QStringLiteral("%1 port %2").arg(request.host).arg(port);
    m_waitText = QStringLiteral("Connecting to %1...").arg(m_serverText);
    // Each connect gets a new number, and the worker's connection signals carry it back. The slots
    // compare it with m_generation and ignore answers to an earlier attempt.
    const qint64 generation = ++m_generation;
    CDebugLog::Instance()->Log(QStringLiteral("Connecting to %1 port %2 as %3 (%4)")
                                   .arg(request.host)
                                   .arg(port)
                                   .arg(request.user,
                                        request.useKeyFile ? QStringLiteral("key file ") + request.keyFile
                                                           : QStringLiteral("password")),
                               1);
    CSshSessionWorker *worker = m_worker;
    Post([worker, generation, request]() { worker->Connect(generation, request); });
    Wait();
    // Wait also returns after a failure or a cancel, so the result is read from the connection
    // state.
    return IsConnected();
}

void CBotanConnection::Disconnect()
{
    DropSession();
}

// Common end for Disconnect, cancels and the clean-up time limit. It can be called without a
// session: the worker is then left alone and only the local state is reset.
void CBotanConnection::DropSession()
{
    if (m_worker && m_hasSession) {
        // Kept from before the increment below. With generation 3 current, the worker is told to
        // abort and drop 3, m_generation becomes 4 and the next connect uses 5, so a late report
        // for 3 matches nothing.
        const qint64 generation = m_generation;
        CSshSessionWorker *worker = m_worker;
        // A job or connect still waiting on the server ends now, not at a time-out.
        worker->RequestAbort(generation);
        Post([worker, generation]() { worker->Drop(generation); });
        ++m_generation; // whatever the old session still reports is stale
    }
    m_hasSession = false;
    m_connected = false;
    {
        // From here on bytes and close reports for these runners are ignored, so no closed signal
        // follows for them. What they had buffered stays, and its complete lines can still be
        // read.
        QMutexLocker locker(&m_outputMutex);
        for (SRunner &runner : m_runners)
            runner.live = false;
    }
    if (m_currentJobId != -1)
        FailCurrentJob(m_cancelled ? QStringLiteral("The job was cancelled")
                                   : QStringLiteral("The connection was closed while the job ran"));
    // A connect waits without a job id, so FailCurrentJob has not ended its wait. After a job this
    // second Finish does no harm.
    if (m_waiting)
        Finish();
}

bool CBotanConnection::IsConnected() const
{
    return m_connected;
}

// --- connection notifications ------------------------------------------------

void CBotanConnection::SlotHostKeyQuestion(qint64 generation, const QString &host, const QString &keyType,
                                           const QString &fingerprint)
{
    // The worker gets an answer in each case, and for an outdated generation or a dropped session
    // it is no, without asking the user.
    bool trust = false;
    if (generation == m_generation && m_hasSession) {
        // Keeps ShowBusy from putting an indicator over the question. The box handles events while
        // it is open, so the session may have ended by the time it closes; that is why the delay
        // is restarted only if the wait still goes on.
        m_asking = true;
        m_busyDelay.stop();
        SPromptMessage question;
        question.icon = PromptIcon_Warning;
        question.title = QStringLiteral("Unknown Host Key");
        question.text = QStringLiteral("The server %1 is not known yet. Its %2 key has the fingerprint\n%3\n"
                                       "Connect and remember this key? Answer Yes only if this is the key "
                                       "of your server.")
                            .arg(host, keyType, fingerprint);
        question.buttons = PromptButton_Yes | PromptButton_No;
        question.defaultButton = PromptButton_No;
        trust = Prompt::Message(nullptr, question) == PromptButton_Yes;
        m_asking = false;
        if (m_waiting && !m_finished)
            m_busyDelay.start();
    }
    if (m_worker)
        m_worker->AnswerHostKey(generation, trust);
}

void CBotanConnection::SlotConnectionFailed(qint64 generation, const QString &text)
{
    if (generation != m_generation)
        return;
    CDebugLog::Instance()->Log(QStringLiteral("Connection failed: %1").arg(text), 1);
    // Lost while a cancelled upload cleaned up: the user chose to end it.
    const bool tell = !m_stopping;
    m_hasSession = false;
    m_connected = false;
    // The job waited on gets no other answer: it fails, and the next may start.
    if (m_currentJobId != -1)
        FailCurrentJob(text);
    // The wait ends first: no busy indicator stays over the box.
    Finish();
    if (tell)
        Prompt::Critical(nullptr, ConnectionFailedTitle(), text);
}

// The only place that sets m_connected. A queued success of a session that was dropped meanwhile
// carries an old generation and is ignored.
void CBotanConnection::SlotChannelInitialized(qint64 generation)
{
    if (generation != m_generation)
        return;
    m_connected = true;
    Finish();
}

void CBotanConnection::SlotChannelError(qint64 generation, const QString &text)
{
    if (generation != m_generation)
        return;
    CDebugLog::Instance()->Log(QStringLiteral("SFTP channel error: %1").arg(text), 1);
    // Read before FailCurrentJob and Finish, as both clear m_stopping. When the channel breaks
    // during the clean-up of a cancelled upload, the user has already chosen to end it and sees no
    // box.
    const bool tell = !m_stopping;
    m_hasSession = false;
    m_connected = false;
    if (m_currentJobId != -1)
        FailCurrentJob(text);
    Finish();
    if (tell)
        Prompt::Critical(nullptr, QStringLiteral("Channel Error"), QStringLiteral("Got Channel Error"));
}

// --- file jobs ---------------------------------------------------------------

bool CBotanConnection::BeginJob(const QString &jobInfo)
{
    // Admits one waited job at a time, which also refuses calls made from event handlers while
    // another job waits. After a true result the caller must go on with StartJob or
    // FailCurrentJob. The name lists are cleared here because the answers of the job are appended
    // to them.
    if (!IsConnected() || m_currentJobId != -1)
        return false;
    m_finished = false;
    m_directoryNames.clear();
    m_otherNames.clear();
    m_result.SetString(RemoteResult::JobInfo(), jobInfo, QString());
    return true;
}

// Sends the job and returns when its outcome is in m_result. Waited jobs and transfers that run
// unwaited draw their ids from the same counter, so an answer matches no other job.
void CBotanConnection::StartJob(const SSftpJob &job)
{
    const qint64 jobId = ++m_lastJobId;
    // Stored before the worker can answer for it.
    m_currentJobId = jobId;
    m_currentJobUploads = IsUpload(job.kind);
    m_currentJobDownloads = IsDownload(job.kind);
    m_waitText = QStringLiteral("Waiting for %1...").arg(m_serverText);
    CDebugLog::Instance()->Log(QStringLiteral("Remote job %1 %2: %3")
                                   .arg(jobId)
                                   .arg(m_result.GetString(RemoteResult::JobInfo(), QString()), job.remotePath),
                               2);
    CSshSessionWorker *worker = m_worker;
    Post([worker, jobId, job]() { worker->RunJob(jobId, job); });
    Wait();
}

// Fills m_result for the caller. The three path flags are meant for a reply about one path: one
// directory and no other entry sets IsDirectory and IsExist, while two entries leave all three
// false. On failure the names gathered so far are left out, so the flags are false too.
void CBotanConnection::SetOutcome(bool success, const QString &error)
{
    const QStringList directories = success ? m_directoryNames : QStringList();
    const QStringList others = success ? m_otherNames : QStringList();
    m_result.SetBool(RemoteResult::Success(), success, true);
    m_result.SetString(RemoteResult::Error(), error, QString());
    m_result.SetStringList(RemoteResult::DirectoryList(), directories, QStringList());
    m_result.SetStringList(RemoteResult::FileList(), others, QStringList());
    m_result.SetBool(RemoteResult::IsDirectory(), directories.size() == 1 && others.isEmpty(), false);
    m_result.SetBool(RemoteResult::IsFile(), directories.isEmpty() && others.size() == 1, false);
    m_result.SetBool(RemoteResult::IsExist(), directories.size() + others.size() == 1, false);
}

// Gives the waited job a failure in place of the worker's answer; an answer that still comes no
// longer matches the id. Transfer also uses it between BeginJob and StartJob, when the id is still
// -1 and nothing waits yet.
void CBotanConnection::FailCurrentJob(const QString &text)
{
    SetOutcome(false, text);
    m_currentJobId = -1;
    Finish();
}

// Appends and does not replace, so the names of one job may come in several batches before
// SlotChannelFinished uses them.
void CBotanConnection::SlotChannelFileInfoAvailable(qint64 jobId, const QStringList &directories,
                                                    const QStringList &others)
{
    if (jobId != m_currentJobId)
        return;
    m_directoryNames += directories;
    m_otherNames += others;
}

void CBotanConnection::SlotChannelFinished(qint64 jobId, int error, const QString &text)
{
    // Transfers started without waiting end here too. Nobody waits for their outcome, so a failure
    // is only logged.
    if (jobId != m_currentJobId) {
        if (error != 0)
            CDebugLog::Instance()->Log(QStringLiteral("Transfer %1 failed: %2").arg(jobId).arg(text), 0);
        return;
    }
    SetOutcome(error == 0, text);
    // Cleared before DropSession, which would otherwise replace the outcome just set with a
    // cancelled failure. An upload that completed before the stop took effect thus keeps its
    // success.
    m_currentJobId = -1;
    // A cancelled upload has cleaned up: the session goes, as for any cancel.
    if (m_stopping)
        DropSession();
    Finish();
}

// Limits how often progress is shown. If it was last shown 30 ms ago, the timer starts with the
// remaining 70 ms, and further signals return at once until it fires. The lower bound of 1 covers
// the moment when the whole interval has just passed. The signal carries no numbers, so skipped
// ones lose nothing: ShowProgress takes the current state from the worker.
void CBotanConnection::SlotJobProgress()
{
    if (m_progressDelay.isActive())
        return;
    if (m_progressTaken.isValid() && !m_progressTaken.hasExpired(kProgressIntervalMs)) {
        // The latest is taken then, what came meanwhile among it.
        m_progressDelay.start(int(qMax<qint64>(1, kProgressIntervalMs - m_progressTaken.elapsed())));
        return;
    }
    ShowProgress();
}

// Passes the progress of any job on to listeners, but changes the wait text only for the transfer
// being waited on. During the clean-up of a cancelled upload the text stays, so that late progress
// does not overwrite the cancelling message.
void CBotanConnection::ShowProgress()
{
    if (!m_worker)
        return;
    const SSftpJobProgress progress = m_worker->TakeProgress();
    m_progressTaken.start();
    emit SignalJobTransferProgress(progress.jobId, progress.done, progress.total);
    if (progress.jobId != m_currentJobId || m_stopping || !(m_currentJobUploads || m_currentJobDownloads))
        return;
    m_waitText = TransferText(progress.file, progress.done, progress.total);
    if (m_busy)
        m_busy->SetLabelText(m_waitText);
}

QString CBotanConnection::TransferText(const QString &file, qint64 done, qint64 total) const
{
    const QString what = m_currentJobUploads ? QStringLiteral("Uploading %1 to %2").arg(file, m_serverText)
                                             : QStringLiteral("Downloading %1 from %2").arg(file, m_serverText);
    // A negative total means that the size is not known, so only the amount done is shown.
    if (total < 0)
        return QStringLiteral("%1\n%2").arg(what, DataSize(done));
    // A total of 0 counts as complete, which also avoids dividing by zero. Otherwise the division
    // cuts down: 5 of 40 bytes gives 500 / 40 = 12. The bounds keep the figure within 0 to 100
    // even if more than the total was moved.
    const qint64 percent = total > 0 ? qBound<qint64>(0, done * 100 / total, 100) : 100;
    // One arg() for all: a % in a file name is no place marker.
    return QStringLiteral("%1\n%2 of %3 (%4 %)")
        .arg(what, DataSize(done), DataSize(total), QString::number(percent));
}

CDataPack CBotanConnection::RunRecordJob(const QString &jobInfo, const SSftpJob &job)
{
    if (!BeginJob(jobInfo))
        return CDataPack();
    StartJob(job);
    // Returned by value, so the caller's record does not change when a later job overwrites
    // m_result.
    return m_result;
}

bool CBotanConnection::RunBoolJob(const QString &jobInfo, const SSftpJob &job)
{
    // A refused job returns false without a look at m_result, which then still belongs to an
    // earlier job or to the one now running.
    if (!BeginJob(jobInfo))
        return false;
    StartJob(job);
    return m_result.GetBool(RemoteResult::Success(), true);
}

CDataPack CBotanConnection::GetPathInfo(const QString &path)
{
    if (path.isEmpty())
        return CDataPack();
    SSftpJob job;
    job.kind = SftpJob_PathInfo;
    job.remotePath = path;
    return RunRecordJob(QStringLiteral("pathInfo"), job);
}

// This and the two checks below send a new question to the server on each call. Their false also
// covers a question that failed or could not be asked, because the connection was down or busy.
bool CBotanConnection::IsDirectory(const QString &path)
{
    return GetPathInfo(path).GetBool(RemoteResult::IsDirectory(), false);
}

bool CBotanConnection::IsFile(const QString &path)
{
    return GetPathInfo(path).GetBool(RemoteResult::IsFile(), false);
}

bool CBotanConnection::IsExist(const QString &path)
{
    return GetPathInfo(path).GetBool(RemoteResult::IsExist(), false);
}

CDataPack CBotanConnection::ListDirectory(const QString &path)
{
    SSftpJob job;
    job.kind = SftpJob_ListDirectory;
    job.remotePath = path;
    return RunRecordJob(QStringLiteral("listDirectory"), job);
}

// A directory that exists already counts as success, while anything else under that name is a
// failure. The recursive form calls the plain one for each level from the top down; when a level
// fails, those created before it stay.
bool CBotanConnection::CreateDirectory(const QString &path, bool recursive)
{
    // Checked here because GetPathInfo returns an empty record when it cannot ask, and that would
    // read as a path that does not exist.
    if (!IsConnected() || m_currentJobId != -1)
        return false;
    if (!recursive) {
        // "x/" names x: a file x is found as such, not as a missing folder.
        QString lookup = path;
        while (lookup.size() > 1 && lookup.endsWith(QLatin1Char('/')))
            lookup.chop(1);
        const CDataPack info = GetPathInfo(lookup);
        if (info.GetBool(RemoteResult::IsExist(), false))
            return info.GetBool(RemoteResult::IsDirectory(), false);
        SSftpJob job;
        job.kind = SftpJob_CreateDirectory;
        job.remotePath = path;
        return RunBoolJob(QStringLiteral("createDirectory"), job);
    }
    const QString trimmed = path.trimmed();
    // A relative path stays relative (to the login directory).
    QString prefix = trimmed.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // Empty parts are skipped, so "/srv//a" creates "/srv/" and then "/srv/a/". A path with no
    // parts, such as "/" or an empty one, returns true without asking the server.
    const QStringList parts = trimmed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        prefix += part + QLatin1Char('/');
        if (!CreateDirectory(prefix, false))
            return false;
    }
    return true;
}

bool CBotanConnection::RemoveDirectory(const QString &path)
{
    SSftpJob job;
    job.kind = SftpJob_RemoveDirectory;
    job.remotePath = path;
    return RunBoolJob(QStringLiteral("removeDirectory"), job);
}

bool CBotanConnection::CreateFile(const QString &path)
{
    SSftpJob job;
    job.kind = SftpJob_CreateFile;
    job.remotePath = path;
    return RunBoolJob(QStringLiteral("createFile"), job);
}

bool CBotanConnection::RemoveFile(const QString &path)
{
    SSftpJob job;
    job.kind = SftpJob_RemoveFile;
    job.remotePath = path;
    return RunBoolJob(QStringLiteral("removeFile"), job);
}

bool CBotanConnection::Rename(const QString &oldPath, const QString &newPath)
{
    SSftpJob job;
    job.kind = SftpJob_Rename;
    job.remotePath = oldPath;
    job.secondPath = newPath;
    return RunBoolJob(QStringLiteral("rename"), job);
}

// Common path of the transfers. The result is -1 without a connection and 0 when the transfer is
// refused. Otherwise a waited one gives 1 for success or 0 for failure, and an unwaited one its
// job id, so a 1 has to be read by the mode used. A refusal text is a problem found locally: it
// becomes the job's error when waiting and a log entry when not.
qint64 CBotanConnection::Transfer(const QString &jobInfo, const SSftpJob &job, bool wait, const QString &refusal)
{
    if (!IsConnected())
        return -1;
    if (!wait) {
        if (!refusal.isEmpty()) {
            CDebugLog::Instance()->Log(QStringLiteral("Transfer not started: %1").arg(refusal), 0);
            return 0;
        }
        // m_currentJobId is left alone, so this transfer can be queued while a waited job runs and
        // does not block the next one.
        const qint64 jobId = ++m_lastJobId;
        CSshSessionWorker *worker = m_worker;
        Post([worker, jobId, job]() { worker->RunJob(jobId, job); });
        return jobId;
    }
    if (!BeginJob(jobInfo))
        return 0;
    // A job that cannot start fails now instead of being waited on for ever.
    if (!refusal.isEmpty()) {
        FailCurrentJob(refusal);
        return 0;
    }
    StartJob(job);
    return m_result.GetBool(RemoteResult::Success(), true) ? 1 : 0;
}

qint64 CBotanConnection::UploadFile(const QString &localFile, const QString &remoteFile, bool wait)
{
    SSftpJob job;
    job.kind = SftpJob_UploadFile;
    job.localPath = localFile;
    job.remotePath = remoteFile;
    const QFileInfo local(localFile);
    const QString refusal = local.isFile() && local.isReadable()
                                ? QString()
                                : QStringLiteral("Cannot read the local file %1").arg(localFile);
    return Transfer(QStringLiteral("uploadFile"), job, wait, refusal);
}

qint64 CBotanConnection::DownloadFile(const QString &remoteFile, const QString &localFile, bool wait)
{
    SSftpJob job;
    job.kind = SftpJob_DownloadFile;
    job.remotePath = remoteFile;
    job.localPath = localFile;
    const QFileInfo local(localFile);
    QString refusal;
    // The empty name is tested on its own because isDir() is false for it. An existing file is
    // accepted as the target.
    if (localFile.isEmpty() || local.isDir())
        refusal = QStringLiteral("%1 is not a local file name").arg(localFile);
    else if (!local.absoluteDir().exists())
        refusal = QStringLiteral("The local folder %1 does not exist").arg(local.absolutePath());
    return Transfer(QStringLiteral("downloadFile"), job, wait, refusal);
}

qint64 CBotanConnection::UploadDirectory(const QString &localDirectory, const QString &remoteParentDirectory,
                                         bool wait)
{
    SSftpJob job;
    job.kind = SftpJob_UploadDirectory;
    job.localPath = localDirectory;
    job.remotePath = remoteParentDirectory;
    const QString refusal = QFileInfo(localDirectory).isDir()
                                ? QString()
                                : QStringLiteral("The local folder %1 does not exist").arg(localDirectory);
    return Transfer(QStringLiteral("uploadDirectory"), job, wait, refusal);
}

qint64 CBotanConnection::DownloadDirectory(const QString &remoteDirectory, const QString &localDirectory, bool wait)
{
    SSftpJob job;
    job.kind = SftpJob_DownloadDirectory;
    job.remotePath = remoteDirectory;
    job.localPath = localDirectory;
    const QString refusal = QFileInfo(localDirectory).isDir()
                                ? QString()
                                : QStringLiteral("The local folder %1 does not exist").arg(localDirectory);
    return Transfer(QStringLiteral("downloadDirectory"), job, wait, refusal);
}

// Waits for the upload, so the result is 1 or 0 once the job could begin. Unlike the other
// transfers it returns -1, not 0, while another waited job runs. Its kind counts as an upload, so
// a cancel lets it clean up.
qint64 CBotanConnection::WriteRemoteFile(const QByteArray &content, const QString &remotePath)
{
    if (!IsConnected() || m_currentJobId != -1)
        return -1;
    // The bytes go as they are: no text conversion can alter them on the way.
    SSftpJob job;
    job.kind = SftpJob_UploadBytes;
    job.remotePath = remotePath;
    job.content = content;
    return Transfer(QStringLiteral("uploadFile"), job, true, QString());
}

// --- runners -----------------------------------------------------------------

CBotanConnection::SRunner *CBotanConnection::FindRunner(qint64 runnerId)
{
    // Ids are 1, 2, 3... in the order of the entries.
    if (runnerId < 1 || runnerId > m_runners.size())
        return nullptr;
    // Id 3 is entry 2, which holds only as long as entries are not removed or reordered. The
    // callers hold m_outputMutex, and must do so for as long as they use the pointer, since
    // appending a runner may move the entries.
    return &m_runners[int(runnerId - 1)];
}

// Returns the id at once; the start, the output and the end are reported later by signals. The
// runner is entered in the list before the request is posted, so the first answer finds it.
// Runners take no job id and can run beside file jobs.
qint64 CBotanConnection::RunCommand(const QByteArray &command, bool terminal)
{
    if (!IsConnected())
        return -1;
    SRunner runner;
    {
        QMutexLocker locker(&m_outputMutex);
        runner.id = m_runners.isEmpty() ? 1 : m_runners.last().id + 1;
        m_runners.append(runner);
    }
    const qint64 runnerId = runner.id;
    CSshSessionWorker *worker = m_worker;
    Post([worker, runnerId, command, terminal]() { worker->StartRunner(runnerId, command, terminal); });
    return runnerId;
}

// Hands out complete lines and keeps an unfinished one for later. From "one\ntwo\nthr" it returns
// "one\ntwo" without the last break and keeps "thr". An empty result can mean that no line is
// complete yet, or that a single empty line was read. Bytes are given out once.
QByteArray CBotanConnection::ReadStandardOutput(qint64 runnerId)
{
    QMutexLocker locker(&m_outputMutex);
    SRunner *runner = FindRunner(runnerId);
    if (!runner)
        return QByteArray();
    if (runner->closed) {
        // Nothing more comes: a last line without its line break is whole.
        QByteArray rest;
        rest.swap(runner->output);
        if (rest.endsWith('\n'))
            rest.chop(1);
        return rest;
    }
    const int lastBreak = runner->output.lastIndexOf('\n');
    if (lastBreak < 0)
        return QByteArray();
    const QByteArray lines = runner->output.left(lastBreak);
    runner->output.remove(0, lastBreak + 1);
    return lines;
}

// Unlike standard output, this is not held back to whole lines: all bytes so far are returned and
// the buffer is left empty.
QByteArray CBotanConnection::ReadStandardError(qint64 runnerId)
{
    QMutexLocker locker(&m_outputMutex);
    SRunner *runner = FindRunner(runnerId);
    if (!runner)
        return QByteArray();
    QByteArray errors;
    errors.swap(runner->errors);
    return errors;
}

// Reports the runner as closed without waiting for the worker, with -1 as exit code. When the
// worker reports the end later, the runner is no longer live and the report is ignored. The lock
// covers only the check, because CloseRunner takes the same mutex.
void CBotanConnection::StopRunner(qint64 runnerId)
{
    {
        QMutexLocker locker(&m_outputMutex);
        const SRunner *runner = FindRunner(runnerId);
        if (!runner || !runner->live)
            return;
    }
    if (m_worker) {
        CSshSessionWorker *worker = m_worker;
        Post([worker, runnerId]() { worker->StopRunner(runnerId); });
    }
    CloseRunner(runnerId, RunnerClose_Stopped, -1);
}

// Used by both StopRunner and the worker's report; the live check lets only the first of them emit
// the closed signal. Setting closed before the output signal lets the reader fetch a last line
// that has no line break. The signals are sent after the lock is released, since a receiver will
// typically read the output, which locks again.
void CBotanConnection::CloseRunner(qint64 runnerId, int status, int exitCode)
{
    bool rest = false;
    {
        QMutexLocker locker(&m_outputMutex);
        SRunner *runner = FindRunner(runnerId);
        if (!runner || !runner->live)
            return;
        runner->live = false;
        runner->closed = true;
        rest = !runner->output.isEmpty();
    }
    if (rest)
        emit SignalRunnerReadyReadStandardOutput(runnerId);
    emit SignalRunnerProcessClosed(runnerId, status, exitCode);
}

// A start report that arrives after the runner was stopped is dropped, so listeners do not see a
// start after the close.
void CBotanConnection::SlotRunnerProcessStarted(qint64 runnerId)
{
    {
        QMutexLocker locker(&m_outputMutex);
        const SRunner *runner = FindRunner(runnerId);
        if (!runner || !runner->live)
            return;
    }
    emit SignalRunnerProcessStarted(runnerId);
}

// Adds bytes to the buffer chosen by the member pointer, output or errors. A false result means
// the runner is unknown or no longer live; the bytes are dropped and the slots emit no signal.
bool CBotanConnection::AppendRunnerBytes(qint64 runnerId, QByteArray SRunner::*channel, const QByteArray &bytes)
{
    QMutexLocker locker(&m_outputMutex);
    SRunner *runner = FindRunner(runnerId);
    if (!runner || !runner->live)
        return false;
    (runner->*channel).append(bytes);
    return true;
}

// The signal follows each piece of data, even one that completes no line, so a reader must expect
// an empty result from ReadStandardOutput.
void CBotanConnection::SlotRunnerReadyReadStandardOutput(qint64 runnerId, const QByteArray &bytes)
{
    if (AppendRunnerBytes(runnerId, &SRunner::output, bytes))
        emit SignalRunnerReadyReadStandardOutput(runnerId);
}

void CBotanConnection::SlotRunnerReadyReadStandardError(qint64 runnerId, const QByteArray &bytes)
{
    if (AppendRunnerBytes(runnerId, &SRunner::errors, bytes))
        emit SignalRunnerReadyReadStandardError(runnerId);
}

void CBotanConnection::SlotRunnerProcessClosed(qint64 runnerId, int status, int exitCode)
{
    CloseRunner(runnerId, status, exitCode);
}
