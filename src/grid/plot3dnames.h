#pragma once
// Names of the variables of a PLOT3D function file: from the "<base>.nam"
// file beside it, else numbered defaults, then edited by the user.

#include <QString>
#include <QStringList>

#include <functional>

class ISolutionFileProbe;

// Shows names for editing under a title and a heading; false when the user
// cancels. The user interface supplies the dialog.
using VariableNameEditor = std::function<bool(const QString &title, const QString &heading, QStringList &names)>;

// The n names the editor starts from: those of "<base>.nam", one a line,
// with "<base>-F<k>" where the file has no line k.
QStringList ReadFunctionVariableNames(const QString &fileName, qint64 variableCount);

// One name per variable of the file, or an empty list (no variables, no
// probe, or the user cancelled). A list that already has a name for every
// variable is returned as it is, without asking the user.
QStringList GetFunctionVariableNames(const QString &fileName, const QStringList &names,
                                     const ISolutionFileProbe *solutions, const VariableNameEditor &editor);
