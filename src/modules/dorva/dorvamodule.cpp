/*
 * Plugs the Dorva solver into the unstructured solver framework: it supplies the simulation, the
 * docks, the keyword help with the species, and the run dialog.
 */
#include "modules/dorva/dorvamodule.h"

#include "modules/dorva/dorvarundialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/dorvaunsblockdatadock.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaspecies.h"
#include "ui/runner/dialogrunner.h"

CDorvaModule::CDorvaModule() : CUnstructuredSolverModule(kModuleId, QStringLiteral("Dorva"))
{
}

ISimulation *CDorvaModule::CreateSimulation()
{
    return new CDorvaSimulation(GetId());
}

bool CDorvaModule::IsSolverKind(const ISimulation *simulation) const
{
    // Classes derived from CDorvaSimulation pass the cast too; a null pointer gives false.
    return dynamic_cast<const CDorvaSimulation *>(simulation) != nullptr;
}

void CDorvaModule::LoadModuleResources()
{
    LoadDorvaKeywordHelp();
    LoadDorvaSpeciesDatabase();
}

void CDorvaModule::CreateDocks()
{
    AddOwnDock(new CDorvaUnsBlockDataDock);
    AddOwnDock(new CDorvaBCDataDock);
    m_solverDock = new CDorvaSolverDataDock;
    AddOwnDock(m_solverDock.data());
}

QString CDorvaModule::GetInstructionFileName() const
{
    return QStringLiteral("dorva.ins");
}

bool CDorvaModule::ShowRunDialog(qint64 simulationId)
{
    CDorvaRunDialog dialog;
    dialog.SetSimulation(simulationId);
    // An id of -1 after SetSimulation means the dialog holds no simulation, so it is not opened.
    if (dialog.GetSimulationId() == -1)
        return false;
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}

void CDorvaModule::ShowSolverDock(qint64 simulationId)
{
    if (!m_solverDock)
        return;
    // Shown first, because the dock ignores SetSimulation while it is hidden.
    m_solverDock->show();
    m_solverDock->SetSimulation(simulationId);
}
