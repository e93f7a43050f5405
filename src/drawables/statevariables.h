#pragma once
// How the display-state forms name a variable: the JSON form by its name,
// the record by its serialised description.

#include <QByteArray>
#include <QString>

// The listed variable's description, or a null array for -1 or an id the
// variable manager does not hold.
QByteArray VariableDescription(qint64 variableId);
// The listed variable's name, or an empty one.
QString VariableName(qint64 variableId);
// The variable with that description; -1 for an empty or unmatched one.
qint64 VariableIdOfDescription(const QByteArray &description);
// The first variable of the simulation with the name at a constant, vertex
// or cell-centre location, in that order; -1 for an empty or unknown name.
qint64 VariableIdOfName(qint64 simulationId, const QString &name);
