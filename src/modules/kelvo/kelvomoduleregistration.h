#pragma once
// How the program's module registry gets the Kelvo module.

#include <QString>

class IModuleInterface;

namespace KelvoModuleRegistration
{
// CKelvoModule for id 0, null for every other id.
IModuleInterface *MakeModule(int id, const QString &name);
} // namespace KelvoModuleRegistration
