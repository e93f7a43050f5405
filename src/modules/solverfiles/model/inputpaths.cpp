/*
 * Turns a grid file's path into the absolute directory, spelled without blanks, that a solver
 * input file needs. Separators are converted first because the later steps look only for "/".
 */
#include "modules/solverfiles/model/inputpaths.h"

#include <QDir>
#include <QRegularExpression>

namespace
{
bool InputPathStartsAbsolute(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch();
}
} // namespace

QString InputFilePrefixDirectory(const QString &gridPath)
{
    const QString path = QDir::fromNativeSeparators(gridPath);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString directory;
    // For "/grid.x" left(0) would be empty and end up as the current directory; "C:grid.x" has no
    // slash and gives "C:".
    if (slash == 0)
        directory = QStringLiteral("/");
    else if (slash > 0)
        directory = path.left(slash);
    else if (InputPathStartsAbsolute(path))
        directory = path.left(2);
    if (!InputPathStartsAbsolute(directory))
        directory = QDir::current().absoluteFilePath(directory);
    directory = QDir::cleanPath(directory);
    directory.replace(QLatin1Char(' '), QLatin1Char('?'));
    return directory;
}
