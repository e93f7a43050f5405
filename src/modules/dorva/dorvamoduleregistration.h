#pragma once
// How the program's module registry gets the Dorva module.

#include <QString>

class IModuleInterface;

namespace DorvaModuleRegistration
{
// CDorvaModule for id 2, null for every other id.
IModuleInterface *MakeModule(int id, const QString &name);
} // namespace DorvaModuleRegistration
