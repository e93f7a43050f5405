// Starting, instructing and stopping the solver of the active simulation.
// A Kelvo run is always local; instructions reach it only through the file
// "kelvo.ins" in the directory it was started in.

#include "modules/kelvo/kelvomodule.h"

#include "core/prompt.h"
#include "core/services/process.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/dialogs/instructiondialog.h"
#include "modules/kelvo/dialogs/startrundialog.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/solverruncontrol.h"

#include <QDialog>
#include <QDir>

#include <memory>

void CKelvoModule::SlotStartRun()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || simulation->IsAnalysisMode() || simulation->IsRunning())
        return;
    if (simulation->GetFilePath().isEmpty()) {
        Prompt::Critical(nullptr, tr("Simulation Not Saved"), tr("Please save the simulation before starting a run"));
        return;
    }
    // Only the id is carried across the dialog. The pointer could dangle once the event loop has
    // run, so it is looked up again below.
    const qint64 simulationId = simulation->GetSimulationId();
    const std::unique_ptr<QDialog> dialog =
        DialogFactories::Create(QLatin1String(kKelvoStartRunDialogName), nullptr);
    auto *startRun = dynamic_cast<CStartRunDialog *>(dialog.get());
    // A missing dialog and one of another class both give null here, and the command ends without
    // a message.
    if (!startRun)
        return;
    startRun->SetSimulation(simulationId);
    // Still -1 after SetSimulation means the dialog did not take the simulation, so it is not
    // shown.
    if (startRun->GetSimulationId() == -1)
        return;
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    // The dialog waited: the simulation may have been closed meanwhile.
    simulation = FindKelvoSimulation(simulationId);
    // StartRun also returns true for a run that is already going, so the terminal dock is updated
    // in that case too.
    if (!simulation || !simulation->StartRun())
        return;
    CWidgetManager::Instance()->UpdateTerminalDock();
}

void CKelvoModule::SlotStopRun()
{
    const CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || !simulation->IsRunning())
        return;
    const qint64 simulationId = simulation->GetSimulationId();
    const SolverRunControl::StopChoice_e choice = SolverRunControl::ChooseStop(
        simulationId, tr("Kill Run (without saving data)"), tr("Stop Run (save restart)"));
    // A kill acts on the process at once, after a fresh lookup because the question may have
    // outlived the simulation. A stop only writes the line "stop" to the instruction file, and the
    // solver ends the run itself.
    if (choice == SolverRunControl::StopChoice_Kill) {
        if (CKelvoSimulation *current = FindKelvoSimulation(simulationId))
            current->KillRun();
    } else if (choice == SolverRunControl::StopChoice_Stop) {
        SlotInstructRun({QStringLiteral("stop")});
    }
}

void CKelvoModule::SlotInstructRun()
{
    // An empty list makes the other overload ask the user for the instructions.
    SlotInstructRun(QStringList());
}

void CKelvoModule::SlotInstructRun(const QStringList &instructions)
{
    const CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || simulation->IsAnalysisMode() || !simulation->IsRunning())
        return;
    const qint64 simulationId = simulation->GetSimulationId();
    QStringList lines = instructions;
    // Given instructions skip the dialog: {"stop"} goes straight to the file, while an empty list
    // opens the dialog first.
    if (lines.isEmpty()) {
        const std::unique_ptr<QDialog> dialog =
            DialogFactories::Create(QLatin1String(kKelvoInstructionDialogName), nullptr);
        auto *instruct = dynamic_cast<CInstructionDialog *>(dialog.get());
        if (!instruct || DialogRunner::Run(*dialog) != QDialog::Accepted)
            return;
        lines = instruct->GetInstructions();
        // The dialog waited: the run may have ended meanwhile.
        simulation = FindKelvoSimulation(simulationId);
        if (!simulation || !simulation->IsRunning())
            return;
    }
    // The dialog can be accepted with nothing in it; the instruction file is then left untouched.
    if (lines.isEmpty())
        return;
    const auto *process = dynamic_cast<const CProcess *>(simulation->GetProcess());
    if (!process)
        return;
    // The directory the run was started in, whatever the settings say now.
    const QString path = QStringLiteral("%1%2kelvo.ins").arg(process->GetWorkingDirectory(), QDir::separator());
    SolverRunControl::WriteInstructionFile(path, lines);
}
