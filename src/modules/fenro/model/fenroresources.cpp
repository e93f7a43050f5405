/*
 * Holds one process-wide path for the help text, which replaces the built-in resource path while
 * it is not empty.
 */
#include "modules/fenro/model/fenroresources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser must be.
void InitializeFenroModelResources()
{
    // The static makes the lambda run on the first call only.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(fenromodel);
        return true;
    }();
    Q_UNUSED(initialized)
}

namespace
{

QString &InstalledFenroHelpCatalogue()
{
    static QString path;
    return path;
}

} // namespace

namespace FenroResourcePaths
{

QString DefaultHelpCatalogue()
{
    return QStringLiteral(":/modules/fenro/files/fenro_help_file.txt");
}

QString InstallHelpCatalogue(const QString &path)
{
    // Taken as a copy, since the next line overwrites the string a reference would name.
    const QString previous = InstalledFenroHelpCatalogue();
    InstalledFenroHelpCatalogue() = path;
    return previous;
}

QString HelpCatalogue()
{
    const QString &installed = InstalledFenroHelpCatalogue();
    return installed.isEmpty() ? DefaultHelpCatalogue() : installed;
}

} // namespace FenroResourcePaths
