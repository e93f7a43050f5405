// Sweeping solver parameters into a series of simulations.

#include "modules/kelvo/kelvomodule.h"

#include "modules/kelvo/dialogs/sweepsimulationdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>

#include <memory>

void CKelvoModule::SlotSweepSimulation()
{
    const std::unique_ptr<QDialog> dialog =
        DialogFactories::Create(QLatin1String(kKelvoSweepSimulationDialogName), nullptr);
    auto *sweep = dynamic_cast<CSweepSimulationDialog *>(dialog.get());
    if (!sweep)
        return;
    sweep->SetSimulationId(GetActiveSimulationId());
    // The five lists run in parallel, one entry for each parameter: index 0 is Mach, stored as
    // "Flow.Mach", with 0.4, 2 and 0. A new parameter needs an entry at the same index in all
    // five.
    sweep->SetParameters({tr("Mach"), tr("Alpha"), tr("Beta"), tr("Height")},
                         {QStringLiteral("Flow.Mach"), QStringLiteral("Flow.Alpha"), QStringLiteral("Flow.Beta"),
                          QStringLiteral("Flow.Height")},
                         {0.4, 0.0, 0.0, 0.0}, {2, 2, 2, 1}, {0, -1, -1, -1});
    // The result is not looked at, as nothing is left to do here once the dialog closes.
    DialogRunner::Run(*dialog);
}
