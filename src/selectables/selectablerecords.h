#pragma once
// Checks the selectable kinds' record readers share.

#include <QByteArray>

// Whether bytes hold a whole list of selectable references, as the
// selectable manager writes it, so that a record is known sound before any
// of it is applied.
bool IsWholeSelectableList(const QByteArray &bytes);
