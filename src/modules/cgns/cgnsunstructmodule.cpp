/*
 * Routes the commands of the unstructured module to the simulation class that carries them out,
 * and adds convergence histories to its toggles and categories. The command methods cast the
 * simulation first, so one of an unsuitable class leads to -1 or false instead of a call.
 * ReloadAllData goes further than the other commands: it also rereads the histories and
 * reschedules streamlines. The convergence toggle is not created here; SetUpLogToggleAction picks
 * it from the module's mask actions, and until then the name and icon lookups fall back to the
 * base class.
 */
#include "modules/cgns/cgnsunstructmodule.h"

#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridio/cgnsmetadata.h"
#include "modules/cgns/cgnsunstructsimulation.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvaunsblockdatadock.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaspecies.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QAction>
#include <QFileInfo>

namespace
{
const char *const kUnstructuredConvergenceIcon = ":/Icons/plotter.png";

// Gives null for a null pointer or a simulation of another class. ReloadAllData and
// SimulationWithHistory need this narrower type for the histories, while the other commands accept
// any CDorvaSimulation.
CCgnsUnstructSimulation *AsCgnsUnstruct(ISimulation *simulation)
{
    return dynamic_cast<CCgnsUnstructSimulation *>(simulation);
}

CDorvaSimulation *AsDorvaOfCgns(ISimulation *simulation)
{
    return dynamic_cast<CDorvaSimulation *>(simulation);
}
} // namespace

CCgnsUnstructModule::CCgnsUnstructModule() : CUnstructuredModule(kModuleId, QStringLiteral("CGNS Unstructured"))
{
}

bool CCgnsUnstructModule::CanSaveSimulation(qint64 simulationId) const
{
    Q_UNUSED(simulationId)
    return false;
}

bool CCgnsUnstructModule::CanSaveSimulationAs(qint64 simulationId) const
{
    Q_UNUSED(simulationId)
    return false;
}

ISimulation *CCgnsUnstructModule::CreateSimulation()
{
    return new CCgnsUnstructSimulation;
}

void CCgnsUnstructModule::SetSimulationOrigin(ISimulation *simulation, qint64 origin)
{
    // A simulation of another class is left as it is, without any report to the caller.
    if (CDorvaSimulation *dorva = AsDorvaOfCgns(simulation))
        dorva->SetSimulationOrigin(origin);
}

qint64 CCgnsUnstructModule::GetSimulationOrigin(const ISimulation *simulation) const
{
    const auto *dorva = dynamic_cast<const CDorvaSimulation *>(simulation);
    // Without a CDorvaSimulation the answer is the set-up origin, so such a simulation is treated
    // as new and not as one holding results.
    return dorva ? dorva->GetSimulationOrigin() : GetSetupOrigin();
}

qint64 CCgnsUnstructModule::GetSetupOrigin() const
{
    return UnstructuredSelection::kOriginNew;
}

qint64 CCgnsUnstructModule::GetResultOrigin() const
{
    return UnstructuredSelection::kOriginResults;
}

void CCgnsUnstructModule::LoadModuleResources()
{
    LoadDorvaKeywordHelp();
    LoadDorvaSpeciesDatabase();
}

void CCgnsUnstructModule::CreateDocks()
{
    AddOwnDock(new CDorvaUnsBlockDataDock);
    AddOwnDock(new CDorvaBCDataDock);
}

qint64 CCgnsUnstructModule::CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    // A return of -1 means that no surface was made; the other Create methods use the same value
    // when the simulation does not fit.
    return dorva ? dorva->CreateCoordinateSurfaceSelectable(viewerId, select) : -1;
}

qint64 CCgnsUnstructModule::CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva ? dorva->CreateISOSurfaceSelectable(viewerId, select) : -1;
}

qint64 CCgnsUnstructModule::CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select)
{
    // The call goes through ISimulation itself, so only null has to be ruled out and no cast is
    // needed.
    return simulation ? simulation->CreateExtremePoints(viewerId, select) : -1;
}

qint64 CCgnsUnstructModule::CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva ? dorva->CreateStreamlineSelectable(viewerId, select) : -1;
}

bool CCgnsUnstructModule::ImportCgns(ISimulation *simulation)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva && dorva->ImportCgnsFileDialog();
}

bool CCgnsUnstructModule::ReloadResults(ISimulation *simulation)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva && dorva->ReloadData(true, true);
}

bool CCgnsUnstructModule::LoadAdditionalTransientData(ISimulation *simulation)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva && dorva->LoadNewTimeSteps();
}

bool CCgnsUnstructModule::ChooseResultFolder(ISimulation *simulation)
{
    CDorvaSimulation *dorva = AsDorvaOfCgns(simulation);
    return dorva && dorva->AnalyzeResultFolderDialog(false);
}

bool CCgnsUnstructModule::ReloadAllData(ISimulation *simulation)
{
    CCgnsUnstructSimulation *cgns = AsCgnsUnstruct(simulation);
    if (!cgns)
        return false;
    // The outcome is kept for the return value only. Histories and streamlines are refreshed below
    // even if the results could not be reloaded.
    const bool reloaded = cgns->ReloadResultsKeepingDisplay();

    QString folder = cgns->GetString(QStringLiteral("Directory"), QString());
    const QFileInfo directory(folder);
    // "Directory" may hold the path of a file, in which case its folder is used: /runs/case.cgns
    // becomes /runs. A folder, or a path that does not exist, is passed on unchanged.
    if (directory.isFile())
        folder = directory.absolutePath();
    // Histories that grew since the last read are shown whole.
    ClearCgnsMetadataCache();
    // The histories are read after the cache has been cleared and before the items are updated; in
    // another order the items would be built from the old histories.
    cgns->LoadConvergenceHistories(folder);
    cgns->UpdateConvergenceItems();

    const qint64 simulationId = cgns->GetSimulationId();
    for (qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId)) {
        const SelectableList streamlines = CSelectableManager::Instance()->GetSelectables(
            viewerId, simulationId, UnstructuredSelection::kStreamlineMask, false);
        for (ISelectable *selectable : streamlines) {
            auto *streamline = dynamic_cast<CStreamlineSelectable *>(selectable);
            // Streamlines computed from the earlier results are scheduled again in every viewer of
            // the simulation. One without seeds has no starting points to compute from and is
            // passed over.
            if (streamline && streamline->GetSeedCount() > 0)
                streamline->ScheduleCompute();
        }
    }
    return reloaded;
}

void CCgnsUnstructModule::SetUpLogToggleAction()
{
    // The bit index of the convergence mask is used as a position in the toggle list, so the order
    // of GetMaskActions must follow the order of the mask bits. An index outside the list leaves
    // the member null, and the name and icon lookups then treat the mask like any other.
    const int position = GetBitIndex(kConvergenceKind);
    const QList<QAction *> toggles = GetMaskActions();
    m_convergenceToggle = position >= 0 && position < toggles.size() ? toggles.at(position) : nullptr;
    if (!m_convergenceToggle)
        return;
    m_convergenceToggle->setIcon(QIcon(QLatin1String(kUnstructuredConvergenceIcon)));
    m_convergenceToggle->setText(tr("Convergence History"));
    m_convergenceToggle->setCheckable(true);
    m_convergenceToggle->setChecked(true);
}

const CCgnsUnstructSimulation *CCgnsUnstructModule::SimulationWithHistory(qint64 simulationId) const
{
    // Null covers an id that leads to no simulation of the CGNS class as well as one without
    // histories, so callers can use the result as a plain yes or no.
    const auto *simulation = AsCgnsUnstruct(OwnSimulation(simulationId));
    return simulation && simulation->HasConvergenceHistory() ? simulation : nullptr;
}

QList<QAction *> CCgnsUnstructModule::GetSimulationMaskActions(qint64 simulationId) const
{
    QList<QAction *> offered = CUnstructuredModule::GetSimulationMaskActions(simulationId);
    // An empty base list is returned as it is, so the convergence toggle does not appear where the
    // base offers nothing; GetCategoryMasks holds to the same rule.
    if (!offered.isEmpty() && m_convergenceToggle && SimulationWithHistory(simulationId))
        offered.append(m_convergenceToggle);
    return offered;
}

QVector<qint64> CCgnsUnstructModule::GetCategoryMasks(qint64 simulationId) const
{
    QVector<qint64> masks = CUnstructuredModule::GetCategoryMasks(simulationId);
    if (!masks.isEmpty() && SimulationWithHistory(simulationId))
        masks.append(kConvergenceKind);
    return masks;
}

QString CCgnsUnstructModule::GetCategoryName(qint64 mask) const
{
    if (mask == kConvergenceKind && m_convergenceToggle)
        return tr("Convergence History");
    return CUnstructuredModule::GetCategoryName(mask);
}

QIcon CCgnsUnstructModule::GetCategoryIcon(qint64 mask) const
{
    // The icon comes from the toggle itself, so the category and the action show the same picture
    // even if the toggle's icon is changed later.
    if (mask == kConvergenceKind && m_convergenceToggle)
        return m_convergenceToggle->icon();
    return CUnstructuredModule::GetCategoryIcon(mask);
}
