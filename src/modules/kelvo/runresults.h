#pragma once
// The result files a Kelvo run leaves beside its echo: PLOT3D grid, Q and
// function files named by output and step. Only headers and the short
// variable-name files are read here; the managers load the data on demand.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One output of the echo as the file registration needs it.
struct SKelvoRunOutput
{
    QString name;
    // 1 nodes, 2 cell centres.
    int location = 1;
    QStringList zoneNames;
    QVector<IVector3D> start;
    QVector<IVector3D> end;
    bool hasParameterList = false;
    QStringList parameters;
    bool isCombined = true;
};

namespace KelvoRunFiles
{
// The kind of a result file by its suffix, compared exactly: 0 "nam", 1 "q",
// 2 "xyzb", 3 "xyz"; -1 for any other suffix.
int KindOfSuffix(const QString &suffix);

// How a base name continues an output's pattern.
struct SNameForm
{
    // The base name is the pattern or continues it with "-".
    bool belongs = false;
    // The longest non-negative integer tail after the pattern; -1 without.
    qint64 step = -1;
    // The pattern alone, or the pattern, "-" and the step.
    bool exact = false;
    QString stepText;
};
SNameForm ReadNameForm(const QString &baseName, const QString &pattern);

// Whether a name file of a separated output is one of its per-parameter
// forms: pattern, "-", a parameter, then nothing, or one character and the
// step text.
bool IsSeparatedForm(const QString &baseName, const QString &pattern, const QStringList &parameters,
                     const QString &stepText);
} // namespace KelvoRunFiles

// The index from which the names that start with prefix follow one another
// in names (sorted case-sensitively), searched between lower and upper by
// bisection: the first whose name starts with prefix or sorts after it,
// upper + 1 when none does.
int FindFirstWithPrefix(const QString &prefix, const QStringList &names, int lower, int upper);
