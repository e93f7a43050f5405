#pragma once
// The vocabulary of the boundary conditions of Dorva blocks: the display
// text of each boundary-condition type, indexed by the value stored in
// "BC.%1.BCType".

#include <QStringList>

// "Wall", "Farfield", "Symmetry", "2D" and an empty text for type 4, which
// marks an imported boundary whose type the user has yet to choose. Built
// once, read-only afterwards.
const QStringList &GetDorvaBCTypeNames();

// The display text of a stored type; empty for a value outside the list.
QString DorvaBCTypeText(qint64 type);
