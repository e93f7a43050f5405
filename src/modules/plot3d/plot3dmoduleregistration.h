#pragma once
// How the program's module registry gets the PLOT3D module: the maker the
// application installs before the registry is filled.

#include <QString>

class IModuleInterface;

namespace Plot3DModuleRegistration
{
// CPlot3DModule for id 1, null for every other id. Making it also installs
// what the module's simulations need: the blocks' face and surface
// selectable maker, the zone search of the structured simulations and the
// record source that describes stored file names for a reload.
IModuleInterface *MakeModule(int id, const QString &name);
} // namespace Plot3DModuleRegistration
