/*
 * Stores, reads and removes secrets through QtKeychain or in a locked in-memory table. Each
 * keychain call creates a one-shot job and passes it to RunJob, which makes the asynchronous job
 * look synchronous by running a local event loop until the job ends or the time is up. The outcome
 * comes back as an SJobResult, whose error text replaces m_lastError on every call. Keychain calls
 * therefore need a QCoreApplication.
 */
#include "core/services/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include <memory>

namespace
{
struct SJobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Runs a keychain job and waits for it at most timeoutMs. The job deletes
// itself when it ends, also after the caller has stopped waiting.
SJobResult RunJob(QKeychain::Job *job, int timeoutMs)
{
    auto result = std::make_shared<SJobResult>();
    // A job that is never started never reaches its self-deletion, so it is deleted by hand.
    // finished stays false, which the callers treat as failure.
    if (!QCoreApplication::instance()) {
        delete job;
        result->errorString = QStringLiteral("no application event loop");
        return *result;
    }
    job->setAutoDelete(true);
    QEventLoop loop;
    // Connected before start, so the answer cannot be missed. The handler copies what it needs out
    // of the job, because the job may be gone once the loop has returned.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job *done) {
        result->finished = true;
        result->error = done->error();
        result->errorString = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            result->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // User input is held back while waiting, but timers and other events still run, so other slots
    // of the program may be called before this returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Only in this case may job still be touched: it has not finished and so has not deleted
    // itself.
    if (!result->finished) {
        // Stop listening: the loop is about to go away.
        QObject::disconnect(job, &QKeychain::Job::finished, &loop, nullptr);
        result->errorString = QStringLiteral("the credential store did not answer");
    }
    return *result;
}
} // namespace

CKeychainSecretStore::CKeychainSecretStore(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

bool CKeychainSecretStore::Write(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    // Without a usable credential store the job fails instead of falling back to storing the
    // secret as plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    const SJobResult result = RunJob(job, m_timeoutMs);
    m_lastError = result.errorString;
    return result.finished && result.error == QKeychain::NoError;
}

bool CKeychainSecretStore::Read(const QString &key, QString *secret)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    const SJobResult result = RunJob(job, m_timeoutMs);
    m_lastError = result.errorString;
    // A key without a secret ends here as well; *secret is left unchanged on every failure.
    if (!result.finished || result.error != QKeychain::NoError)
        return false;
    // A null pointer is allowed and only tests whether the secret can be read.
    if (secret)
        *secret = result.text;
    return true;
}

bool CKeychainSecretStore::Remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    const SJobResult result = RunJob(job, m_timeoutMs);
    m_lastError = result.errorString;
    // Removing a key that has no entry counts as success, since the wanted state is reached;
    // LastError may still hold a text then.
    return result.finished
        && (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound);
}

QString CKeychainSecretStore::LastError() const
{
    return m_lastError;
}

bool CMemorySecretStore::Write(const QString &key, const QString &secret)
{
    QMutexLocker locker(&m_mutex);
    m_secrets.insert(key, secret);
    return true;
}

bool CMemorySecretStore::Read(const QString &key, QString *secret)
{
    // The lock is held until the value is copied out, as the iterator would not survive a change
    // to the table by another thread.
    QMutexLocker locker(&m_mutex);
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        return false;
    if (secret)
        *secret = it.value();
    return true;
}

bool CMemorySecretStore::Remove(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    m_secrets.remove(key);
    return true;
}

// Always empty: a false from Read just means that the key is absent.
QString CMemorySecretStore::LastError() const
{
    return QString();
}
