#include "modules/dorva/dorvamodule.h"

#include "modules/dorva/dorvarundialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaspecies.h"
#include "ui/runner/dialogrunner.h"

CDorvaModule::CDorvaModule() : CUnstructuredSolverModule(kModuleId, QStringLiteral("Dorva"))
{
}

CDorvaModule::~CDorvaModule()
{
    if (m_solverDock && !m_solverDock->parent())
        delete m_solverDock.data();
}

void CDorvaModule::CreateDocks()
{
    m_solverDock = new CDorvaSolverDataDock;
    m_docks.append(m_solverDock.data());
}

ISimulation *CDorvaModule::CreateSimulation()
{
    return new CDorvaSimulation(GetId());
}

bool CDorvaModule::IsSolverKind(const ISimulation *simulation) const
{
    return dynamic_cast<const CDorvaSimulation *>(simulation) != nullptr;
}

void CDorvaModule::LoadModuleResources()
{
    LoadDorvaKeywordHelp();
    LoadDorvaSpeciesDatabase();
}

QString CDorvaModule::GetInstructionFileName() const
{
    return QStringLiteral("dorva.ins");
}

bool CDorvaModule::ShowRunDialog(qint64 simulationId)
{
    CDorvaRunDialog dialog;
    dialog.SetSimulation(simulationId);
    if (dialog.GetSimulationId() == -1)
        return false;
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}

void CDorvaModule::ShowSolverDock(qint64 simulationId)
{
    if (!m_solverDock)
        return;
    m_solverDock->show();
    m_solverDock->SetSimulation(simulationId);
}
