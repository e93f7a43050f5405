#pragma once
// The module maker the application installs: each module area's maker is
// asked in turn for an id, the first that makes one wins.

#include <QString>

class IModuleInterface;

namespace ApplicationModules
{
// The module of the id, or null for the plain module.
IModuleInterface *MakeModule(int id, const QString &name);
// The batch commands of the module of that name, as its usage lists them;
// empty for a module without batch commands.
QString CommandLineUsage(const QString &name);
} // namespace ApplicationModules
