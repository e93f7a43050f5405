#pragma once
// The variables a chooser offers for one simulation, in the order it lists
// them, and the lookup of a typed name among them. The variable chooser and
// the main window's typed variable fields share this one rule.

#include "solution/variables/variable.h"

#include <QString>
#include <QStringList>

// The simulation's own listed variables, then the listed comparison
// variables that use the simulation or none; shape -1 takes every shape,
// otherwise only variables of that shape.
VariableIdList GetChooserVariableIds(qint64 simulationId, int shape);
// The two parts of that list. Comparison variables are those of no
// simulation of their own (simulation -1) and those that read several
// simulations; none for simulation -1.
VariableIdList GetChooserOwnVariableIds(qint64 simulationId, int shape);
VariableIdList GetChooserComparisonVariableIds(qint64 simulationId, int shape);

// The first of those whose name equals name ignoring case; -1 when none
// does or name is empty.
qint64 FindChooserVariableByName(qint64 simulationId, int shape, const QString &name);

// The names of the variables those lists offer that come close to a typed
// name which matched none, closest first, at most count of them. Case is
// ignored. Close are: a name whose part before its "[" equals the typed
// name ("Rho" and "Rho[Q]"), a name that starts with it, one whose part
// before the "[" is a slip of the keys away from it (a few letters changed,
// left out, added or swapped), then a name that holds it.
QStringList FindCloseChooserVariableNames(qint64 simulationId, int shape, const QString &name, int count = 5);
