#pragma once
// The Kelvo preferences: the executable new simulations start with, whether
// input files are written as two, and the remote/local prefix pairs. Each
// accessor reads the given record, or the process-wide preferences when it
// is null (the preferences dialog passes its working copy). A setter given
// the default removes the key.

#include <QString>
#include <QStringList>

class CPreferences;

QString GetDefaultKelvoExec(const CPreferences *record = nullptr);
void SetDefaultKelvoExec(const QString &path, CPreferences *record = nullptr);

// Whether "Save Input File" writes a solver file and a geometry file
// instead of one combined file.
bool IsSplitInputFile(const CPreferences *record = nullptr);
void SetIsSplitInputFile(bool split, CPreferences *record = nullptr);

// Flattened: remote prefix, local prefix, remote prefix, ...
QStringList GetPrefixTranslationList(const CPreferences *record = nullptr);
void SetPrefixTranslationList(const QStringList &pairs, CPreferences *record = nullptr);
