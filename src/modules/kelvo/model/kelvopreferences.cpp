/*
 * Maps each Kelvo preference to a key and a default in CPreferences. Getters and setters first
 * pass their record through Record, which puts the process-wide instance in place of a null
 * pointer.
 */
#include "modules/kelvo/model/kelvopreferences.h"

#include "core/services/preferences.h"

namespace
{
const QString kDefaultKelvoExec = QStringLiteral("Kelvo.DefaultKelvoExec");
const QString kIsSplitInputFile = QStringLiteral("KELVO.IsSplitInputFile");
const QString kPrefixTranslationList = QStringLiteral("KELVO.PrefixTranslationList");

// Two overloads keep constness: getters can work on a const record, setters need a writable one.
const CPreferences *Record(const CPreferences *record)
{
    return record ? record : CPreferences::Instance();
}

CPreferences *Record(CPreferences *record)
{
    return record ? record : CPreferences::Instance();
}
} // namespace

QString GetDefaultKelvoExec(const CPreferences *record)
{
    return Record(record)->GetString(kDefaultKelvoExec, QString());
}

void SetDefaultKelvoExec(const QString &path, CPreferences *record)
{
    Record(record)->SetString(kDefaultKelvoExec, path, QString());
}

bool IsSplitInputFile(const CPreferences *record)
{
    // This default must equal the one in the setter. Storing the default removes the key, so with
    // differing defaults a stored true could read back as false.
    return Record(record)->GetBool(kIsSplitInputFile, true);
}

void SetIsSplitInputFile(bool split, CPreferences *record)
{
    Record(record)->SetBool(kIsSplitInputFile, split, true);
}

QStringList GetPrefixTranslationList(const CPreferences *record)
{
    return Record(record)->GetStringList(kPrefixTranslationList, QStringList());
}

void SetPrefixTranslationList(const QStringList &pairs, CPreferences *record)
{
    Record(record)->SetStringList(kPrefixTranslationList, pairs, QStringList());
}
