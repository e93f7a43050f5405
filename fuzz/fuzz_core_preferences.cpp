// Fuzzes the preferences record as a settings file holds it: whatever the
// bytes, no password stays in the record once it is taken in, the cached
// display values are read from it, and a new remote server never takes the id
// of a stored one.

#include "fuzz_core_checks.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"

#include <QSet>

namespace
{
using FuzzCore::Require;

std::unique_ptr<CPreferences> NewRecord()
{
    auto record = std::make_unique<CPreferences>();
    record->SetSecretStore(std::make_shared<CMemorySecretStore>());
    return record;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);

    // The stored record as an edited copy would hand it over.
    CDataPack stored;
    if (!stored.Load(bytes, -1.0))
        return 0;
    auto record = NewRecord();
    record->CopyFrom(stored);
    Require(record->TakeSubPackStrings(QStringLiteral("Remote"), QStringLiteral("Password")).isEmpty());
    record->ApplyDisplayPreferences();
    for (qint64 i = 0; i < 4; ++i)
        record->GetBackgroundColor(i);
    record->FontIncrease(true);

    const QVector<qint64> ids = record->GetSubPackIds(QStringLiteral("Remote"));
    const QStringList groups = record->GetSubPackNames(QStringLiteral("Remote"));
    const qint64 id = record->AddRemoteServer(QStringLiteral("new"), QStringLiteral("host"), 22, QStringLiteral("u"),
                                              0, QStringLiteral("secret"), QString());
    if (id == -1) {
        Require(record->GetSubPackNames(QStringLiteral("Remote")) == groups);
    } else {
        Require(!ids.contains(id));
        Require(record->GetRemotePassword(id) == QStringLiteral("secret"));
    }
    Require(record->TakeSubPackStrings(QStringLiteral("Remote"), QStringLiteral("Password")).isEmpty());
    return 0;
}
