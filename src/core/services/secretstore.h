#pragma once
// Where secrets such as remote-server passwords are kept outside the settings
// store: the platform's credential store, or memory only.

#include <QHash>
#include <QMutex>
#include <QString>

class ISecretStore
{
public:
    virtual ~ISecretStore() = default;

    // Each returns false when the store could not do it; error() tells why.
    virtual bool Write(const QString &key, const QString &secret) = 0;
    // false also when the key holds no secret.
    virtual bool Read(const QString &key, QString *secret) = 0;
    virtual bool Remove(const QString &key) = 0;
    virtual QString LastError() const = 0;
};

// The platform credential store (Secret Service, KWallet, Keychain, Windows
// credentials). Each call waits at most the given time so that a missing or
// hanging store never blocks the caller for long.
class CKeychainSecretStore : public ISecretStore
{
public:
    explicit CKeychainSecretStore(const QString &service, int timeoutMs = 5000);

    bool Write(const QString &key, const QString &secret) override;
    bool Read(const QString &key, QString *secret) override;
    bool Remove(const QString &key) override;
    QString LastError() const override;

private:
    QString m_service;
    int m_timeoutMs;
    QString m_lastError;
};

// Secrets held in this process only, gone when it ends.
class CMemorySecretStore : public ISecretStore
{
public:
    bool Write(const QString &key, const QString &secret) override;
    bool Read(const QString &key, QString *secret) override;
    bool Remove(const QString &key) override;
    QString LastError() const override;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_secrets;
};
