#pragma once
// New ids for the numbered sub-records of a record's group ("BC.3",
// "Subject.12"): one above the largest id the group holds or ever held, 1
// for the first. The largest id handed out is kept in the record itself,
// under "LastId.<group>", so that an id removed is not given again, neither
// after the record was saved and loaded nor to a copy of it; a record
// written before that key existed starts from the largest id it holds.

#include <QString>
#include <QtGlobal>

class CDataPack;

// The largest id group holds or was handed out, 0 when there is none.
qint64 LargestSubPackId(const CDataPack &record, const QString &group);

// The next id for group, kept as handed out; -1, with nothing stored, when
// the largest id leaves no next one. The caller makes the sub-record.
qint64 TakeNewSubPackId(CDataPack &record, const QString &group);
