#pragma once
// The files the Dorva model ships as compiled-in resources (the help text of
// the solver's parameters, the thermodynamic database, the section icons)
// and where its loaders read them. The defaults are the resources; tests
// point the loaders at fixtures of their own.

#include <QString>

struct SDorvaResourcePaths
{
    QString keywordHelp;     // ":/modules/dorva/files/vorna_help_2_75.txt"
    QString speciesDatabase; // ":/modules/dorva/files/thermo.inp"
};

namespace DorvaResourcePaths
{
SDorvaResourcePaths Defaults();
// Installs paths (empty members fall back to the defaults) and returns the
// set it replaces. GUI thread only.
SDorvaResourcePaths Install(const SDorvaResourcePaths &paths);
// The installed set with every empty member filled by its default.
SDorvaResourcePaths Current();
} // namespace DorvaResourcePaths

// Registers the library's resources; a static link keeps them only when
// something calls this. Cheap after the first call.
void InitializeDorvaModelResources();
