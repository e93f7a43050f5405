#pragma once
// Numbered entries of a solver record: a group ("Output", "Log",
// "Output.3.Data") holds one sub-record per entry, named by the entry's id
// in decimal. An entry exists through a placeholder string under its "Junk"
// key (some records spell it "junk"), so it outlives every other key of it. Positions count the
// integer-named sub-records of the group in their order; a new entry's id is
// the largest entry id plus one (0 for the first, never negative), so it
// names no entry that exists, also in a loaded record whose ids are out of
// order, and a removed entry's id is not handed out again while a larger
// one exists.

#include <QString>
#include <QtGlobal>

class CDataPack;

// The number of integer-named sub-records of group.
qint64 GetEntryCount(const CDataPack &record, const QString &group);

// The id of the entry at position, -1 when position is negative or not
// below the count.
qint64 GetEntryId(const CDataPack &record, const QString &group, qint64 position);

// The position of the entry with id, -1 when the group has none.
qint64 GetEntryPosition(const CDataPack &record, const QString &group, qint64 id);

// "<group>.<id>.<name>": the key of name in the entry with id.
QString EntryKey(const QString &group, qint64 id, const QString &name);

// Appends an entry with id (largest id, or -1) + 1 by storing "Junk" under
// its placeholder key (default the empty string) and returns its position; -1,
// with nothing stored, when the largest id leaves no next one.
qint64 AddEntry(CDataPack &record, const QString &group, const QString &placeholder = QStringLiteral("Junk"));
