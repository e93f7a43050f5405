#pragma once
// The display text of the boundary conditions of Dorva blocks, indexed by
// the value stored in "BC.%1.BCType" (the names are the option table's
// GetDorvaBCTypeNames).

#include <QString>

// The display text of a stored type; empty for a value outside the list.
QString DorvaBCTypeText(qint64 type);
