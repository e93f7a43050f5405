#pragma once
// The first lines of an unstructured solver's input file: the program and
// its version, when the file was made, and the simulation it belongs to.

#include <QDateTime>
#include <QString>

// "!VORNA Version <version>", "!Created on dd.MM.yy hh:mm" (whatever the
// locale) and "!Simulation Name: <name>" with every "-" of the name removed,
// each line ended.
QString SolverInputFileHeader(const QString &simulationName, const QDateTime &created);
