/*
 * Gives each variable of a function file a name. A caller's list of the right length wins;
 * otherwise numbered defaults, overlaid with the lines of a neighbouring .nam file, go through the
 * optional editor callback.
 */
#include "grid/plot3dnames.h"

#include "grid/gridfiledescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QStringList ReadFunctionVariableNames(const QString &fileName, qint64 variableCount)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    QStringList names;
    for (qint64 k = 1; k <= variableCount; ++k)
        names.append(QStringLiteral("%1-F%2").arg(base).arg(k));

    QFile file(info.dir().filePath(QStringLiteral("%1.nam").arg(base)));
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream in(&file);
    // Stops at the shorter of the two: for wing.f with 3 variables and a .nam holding Mach and Cp,
    // the result is Mach, Cp, wing-F3.
    for (int line = 0; line < names.size() && !in.atEnd(); ++line)
        names[line] = in.readLine();
    return names;
}

QStringList GetFunctionVariableNames(const QString &fileName, const QStringList &names,
                                     const ISolutionFileProbe *solutions, const VariableNameEditor &editor)
{
    const qint64 n = solutions ? solutions->GetSolutionVariableCount(fileName) : 0;
    if (n <= 0)
        return {};
    // Only an exact match counts; a shorter or longer list is dropped, not padded or cut.
    if (names.size() == n)
        return names;

    QStringList edited = ReadFunctionVariableNames(fileName, n);
    if (!editor)
        return edited;
    const QString base = QFileInfo(fileName).completeBaseName();
    if (!editor(QStringLiteral("Function %1 Variables").arg(base), QStringLiteral("Set variable names"), edited))
        return {};
    return edited;
}
