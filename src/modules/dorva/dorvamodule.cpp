#include "modules/dorva/dorvamodule.h"

#include "modules/dorva/dorvarundialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaspecies.h"
#include "modules/unstructured/unstructuredselection.h"
#include "ui/runner/dialogrunner.h"

CDorvaModule::CDorvaModule() : CUnstructuredSolverModule(kModuleId, QStringLiteral("Dorva"))
{
}

qint64 CDorvaModule::OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId)
{
    Q_UNUSED(bytes)
    Q_UNUSED(viewerId)
    return -1;
}

CDorvaSimulation *CDorvaModule::Dorva(ISimulation *simulation)
{
    return dynamic_cast<CDorvaSimulation *>(simulation);
}

ISimulation *CDorvaModule::CreateSimulation()
{
    return new CDorvaSimulation(GetId());
}

void CDorvaModule::SetSimulationOrigin(ISimulation *simulation, qint64 origin)
{
    if (CDorvaSimulation *dorva = Dorva(simulation))
        dorva->SetSimulationOrigin(origin);
}

qint64 CDorvaModule::GetSimulationOrigin(const ISimulation *simulation) const
{
    const auto *dorva = dynamic_cast<const CDorvaSimulation *>(simulation);
    return dorva ? dorva->GetSimulationOrigin() : GetSetupOrigin();
}

qint64 CDorvaModule::GetSetupOrigin() const
{
    return UnstructuredSelection::kOriginNew;
}

qint64 CDorvaModule::GetResultOrigin() const
{
    return UnstructuredSelection::kOriginResults;
}

void CDorvaModule::LoadModuleResources()
{
    LoadDorvaKeywordHelp();
    LoadDorvaSpeciesDatabase();
}

qint64 CDorvaModule::CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva ? dorva->CreateCoordinateSurfaceSelectable(viewerId, select) : -1;
}

qint64 CDorvaModule::CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva ? dorva->CreateISOSurfaceSelectable(viewerId, select) : -1;
}

qint64 CDorvaModule::CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select)
{
    return simulation ? simulation->CreateExtremePoints(viewerId, select) : -1;
}

qint64 CDorvaModule::CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva ? dorva->CreateStreamlineSelectable(viewerId, select) : -1;
}

bool CDorvaModule::ImportCgns(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->ImportCgnsFileDialog();
}

bool CDorvaModule::ReloadResults(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->ReloadData(true, true);
}

bool CDorvaModule::ReloadAllData(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->ReloadResultsKeepingDisplay();
}

bool CDorvaModule::LoadAdditionalTransientData(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->LoadNewTimeSteps();
}

bool CDorvaModule::ChooseResultFolder(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->AnalyzeResultFolderDialog(true);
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
    Q_UNUSED(simulationId)
}

bool CDorvaModule::ImportStarCD(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->ImportStarCDBoundaries();
}

bool CDorvaModule::ExportInputFile(ISimulation *simulation, const QString &path)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->ExportInputFile(path, true);
}

bool CDorvaModule::StartRun(ISimulation *simulation)
{
    CDorvaSimulation *dorva = Dorva(simulation);
    return dorva && dorva->StartRun();
}
