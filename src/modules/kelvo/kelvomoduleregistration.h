#pragma once
// How the program's module registry gets the Kelvo module.

#include <QString>

class IModuleInterface;

namespace KelvoModuleRegistration
{
// CKelvoModule for id 0, null for every other id.
IModuleInterface *MakeModule(int id, const QString &name);
// The batch commands' usage of the module of that name; empty for another
// name.
QString CommandLineUsage(const QString &name);
// Registers the run and solver-settings dialogs with the dialog factories; the interactive road
// only, so that no batch run is handed a dialog.
void RegisterDialogs();
} // namespace KelvoModuleRegistration
