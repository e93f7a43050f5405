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
// record source that checks stored file names for a reload (the file
// dialog, unshown).
IModuleInterface *MakeModule(int id, const QString &name);
// Registers the module's dialogs with the dialog factories; the interactive
// road only, so that no batch run is handed a dialog.
void RegisterDialogs();
} // namespace Plot3DModuleRegistration
