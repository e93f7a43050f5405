#pragma once
// The file the Fenro model ships as a compiled-in resource (the help text of
// the solver's parameters) and where its loader reads it. The default is the
// resource; tests point the loader at fixtures of their own.

#include <QString>

namespace FenroResourcePaths
{
// ":/modules/fenro/files/fenro_help_file.txt"
QString DefaultHelpCatalogue();
// Installs the help text the loader reads (empty: the default) and returns
// the path it replaces. GUI thread only.
QString InstallHelpCatalogue(const QString &path);
// The installed path, or the default.
QString HelpCatalogue();
} // namespace FenroResourcePaths

// Registers the library's resources; a static link keeps them only when
// something calls this. Cheap after the first call.
void InitializeFenroModelResources();
