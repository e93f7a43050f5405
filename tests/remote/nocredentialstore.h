#pragma once
// A system without a credential store: nothing can be kept in it.

#include "core/services/secretstore.h"

class CNoCredentialStore : public ISecretStore
{
public:
    bool Write(const QString &, const QString &) override { return false; }
    bool Read(const QString &, QString *) override { return false; }
    bool Remove(const QString &) override { return false; }
    QString LastError() const override { return QStringLiteral("no credential store on this system"); }
};
