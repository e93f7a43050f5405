#pragma once
// Column ids that name variables, in a form that survives a save and a
// reopen of the simulation, where the variables may be numbered afresh: the
// id followed by the variable's description, found again by description.
// The kinds whose columns (or input variables) are variables encode them so.

#include <QByteArray>
#include <QtGlobal>

// The id, then the description of the variable it names (empty for a
// negative id or one that names no variable).
QByteArray EncodeVariableColumnId(qint64 column);
// A negative id comes back as it was; any other is the id of the first
// variable that the description denotes now, -1 when none does. Bytes that
// are cut off or corrupted give -1.
qint64 DecodeVariableColumnId(const QByteArray &encoded);
