/*
 * Keeps one process-wide set of resource paths. Install replaces the set as a whole, and Current
 * reads it and fills the gaps from Defaults. InitializeDorvaModelResources registers the
 * compiled-in data and must have run before a ":/modules/dorva" path is opened.
 */
#include "modules/dorva/model/dorvaresources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser must be.
void InitializeDorvaModelResources()
{
    // The initialiser of a function-local static runs once, on the first call, so later calls skip
    // the registration.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(dorvamodel);
        return true;
    }();
    Q_UNUSED(initialized)
}

namespace
{

SDorvaResourcePaths &InstalledDorvaResourcePaths()
{
    static SDorvaResourcePaths paths;
    return paths;
}

} // namespace

namespace DorvaResourcePaths
{

SDorvaResourcePaths Defaults()
{
    SDorvaResourcePaths paths;
    paths.keywordHelp = QStringLiteral(":/modules/dorva/files/vorna_help_2_75.txt");
    paths.speciesDatabase = QStringLiteral(":/modules/dorva/files/thermo.inp");
    return paths;
}

SDorvaResourcePaths Install(const SDorvaResourcePaths &paths)
{
    const SDorvaResourcePaths previous = InstalledDorvaResourcePaths();
    InstalledDorvaResourcePaths() = paths;
    return previous;
}

SDorvaResourcePaths Current()
{
    SDorvaResourcePaths paths = InstalledDorvaResourcePaths();
    const SDorvaResourcePaths defaults = Defaults();
    // Gaps are filled in the copy only, so the installed set keeps its empty members and Install
    // later returns them as they were given.
    if (paths.keywordHelp.isEmpty())
        paths.keywordHelp = defaults.keywordHelp;
    if (paths.speciesDatabase.isEmpty())
        paths.speciesDatabase = defaults.speciesDatabase;
    return paths;
}

} // namespace DorvaResourcePaths
