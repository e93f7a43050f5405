/*
 * Gives the program what it needs of this module through three free functions: a module object
 * chosen by id, a usage text chosen by exact name, and a creator for each of the module's dialogs.
 * RegisterDialogs builds no dialog itself; it hands over functions that build one for a given
 * parent.
 */
#include "modules/kelvo/kelvomoduleregistration.h"

#include "modules/kelvo/dialogs/cfldialog.h"
#include "modules/kelvo/dialogs/instructiondialog.h"
#include "modules/kelvo/dialogs/outputdatatypedialog.h"
#include "modules/kelvo/dialogs/startrundialog.h"
#include "modules/kelvo/dialogs/sweepsimulationdialog.h"
#include "modules/kelvo/kelvomodule.h"
#include "ui/runner/dialogfactories.h"

namespace KelvoModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    // The id alone decides, so a wrong name with the right id still gives a module.
    Q_UNUSED(name)
    return id == CKelvoModule::kModuleId ? new CKelvoModule : nullptr;
}

QString CommandLineUsage(const QString &name)
{
    return name == QLatin1String("Kelvo") ? CKelvoModule::CommandLineUsage() : QString();
}

void RegisterDialogs()
{
    DialogFactories::Register(QLatin1String(kKelvoStartRunDialogName),
                              [](QWidget *parent) { return std::make_unique<CStartRunDialog>(parent); });
    DialogFactories::Register(QLatin1String(kKelvoInstructionDialogName),
                              [](QWidget *parent) { return std::make_unique<CInstructionDialog>(parent); });
    DialogFactories::Register(QLatin1String(kKelvoCFLDialogName),
                              [](QWidget *parent) { return std::make_unique<CCFLDialog>(parent); });
    DialogFactories::Register(QLatin1String(kKelvoOutputDataTypeDialogName),
                              [](QWidget *parent) { return std::make_unique<COutputDataTypeDialog>(parent); });
    // A creator is given only a parent, so -1 goes in first and SlotSweepSimulation sets the
    // simulation afterwards.
    DialogFactories::Register(QLatin1String(kKelvoSweepSimulationDialogName),
                              [](QWidget *parent) { return std::make_unique<CSweepSimulationDialog>(-1, parent); });
}
} // namespace KelvoModuleRegistration
