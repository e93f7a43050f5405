/*
 * Plugs Fenro into the shared unstructured solver framework by overriding its hooks. The hooks
 * supply the simulation type, the help catalogue, the docks, the instruction file name and the run
 * dialog. Of the docks made in CreateDocks only the solver dock is remembered, so that
 * ShowSolverDock can reach it later.
 */
#include "modules/fenro/fenromodule.h"

#include "modules/fenro/fenrobcdatadock.h"
#include "modules/fenro/fenrorundialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "modules/fenro/fenrounsblockdatadock.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>

CFenroModule::CFenroModule() : CUnstructuredSolverModule(kModuleId, QStringLiteral("Fenro"))
{
}

void CFenroModule::Initialize()
{
    CUnstructuredSolverModule::Initialize();
    UpdateActionVisibility();
}

void CFenroModule::UpdateActionVisibility()
{
    for (QAction *action : {CreateCoordinateSurfaceAction(), CreateISOSurfaceAction(), CreateExtremePointAction(),
                            CoordinateSurfacesToggle(), ISOSurfacesToggle(), ExtremePointToggle()})
        action->setVisible(true);
}

ISimulation *CFenroModule::CreateSimulation()
{
    return new CFenroSimulation;
}

bool CFenroModule::IsSolverKind(const ISimulation *simulation) const
{
    return dynamic_cast<const CFenroSimulation *>(simulation) != nullptr;
}

void CFenroModule::LoadModuleResources()
{
    LoadFenroHelpCatalogue();
}

void CFenroModule::CreateDocks()
{
    AddOwnDock(new CFenroUnsBlockDataDock);
    AddOwnDock(new CFenroBCDataDock);
    m_solverDock = new CFenroSolverDataDock;
    AddOwnDock(m_solverDock.data());
}

void CFenroModule::OnShowUi(ISimulation *simulation)
{
    CreateCoordinateSurfaceAction()->setVisible(GetSimulationOrigin(simulation) != GetSetupOrigin());
}

QString CFenroModule::GetInstructionFileName() const
{
    return QStringLiteral("fenro.ins");
}

bool CFenroModule::ShowRunDialog(qint64 simulationId)
{
    CFenroRunDialog dialog;
    dialog.SetSimulation(simulationId);
    // With -1 the dialog holds no simulation, so it is not run and the caller gets false, as after
    // a cancel.
    if (dialog.GetSimulationId() == -1)
        return false;
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}

void CFenroModule::ShowSolverDock(qint64 simulationId)
{
    // The QPointer is null before CreateDocks has run and again once the dock is destroyed.
    if (!m_solverDock)
        return;
    // Show first: SetActiveSimulationId returns at once while the dock is hidden.
    m_solverDock->show();
    m_solverDock->SetActiveSimulationId(simulationId);
}
