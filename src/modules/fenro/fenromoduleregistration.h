#pragma once
// How the program's module registry gets the Fenro module.

#include <QString>

class IModuleInterface;

namespace FenroModuleRegistration
{
// CFenroModule for id 3, null for every other id.
IModuleInterface *MakeModule(int id, const QString &name);
} // namespace FenroModuleRegistration
