#pragma once
// How the program's module registry gets the three CGNS modules.

#include <QString>

class IModuleInterface;

namespace CgnsModuleRegistration
{
// CCgnsModule for id 6, CCgnsStructModule for 7, CCgnsUnstructModule for 8,
// null for every other id.
IModuleInterface *MakeModule(int id, const QString &name);
} // namespace CgnsModuleRegistration
