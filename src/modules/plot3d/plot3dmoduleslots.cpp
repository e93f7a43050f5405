// The PLOT3D module's commands: the create and edit commands on the active
// simulation, unify, the imports and the analyse and reload roads.

#include "modules/plot3d/plot3dmodule.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulationchange.h"
#include "core/unifydata.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dmodulewindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/simulationselectables.h"
#include "ui/dialogs/displayfileoffer.h"
#include "ui/mainwindow/waitcursor.h"

#include <algorithm>

namespace
{
// Goes by class alone, without the module id test of ActiveOwnSimulation, so a PLOT3D simulation
// created by a derived module is accepted too. No active simulation, or one of another class,
// gives null, which the callers test.
CPlot3DSimulation *ActivePlot3DSimulation()
{
    const qint64 id = CWidgetManager::Instance()->GetActiveSimulationId();
    return dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
}
} // namespace

CPlot3DSimulation *CPlot3DModule::NewPlot3DSimulation() const
{
    // Passing GetId() rather than kModuleId is what lets OwnSimulation recognise the simulation
    // later, also in a module derived with another id.
    return new CPlot3DSimulation(GetId());
}

qint64 CPlot3DModule::Register(CPlot3DSimulation *simulation, qint64 viewerId) const
{
    return CSimulationManager::Instance()->AddSimulation(simulation, viewerId == -1 ? GetActiveViewerId() : viewerId);
}

bool CPlot3DModule::ImportInUndoStep(CPlot3DSimulation &simulation)
{
    // Has to be a named local: it lives until the function returns and so spans the whole dialog,
    // while a temporary would be gone before the import starts.
    const CSimulationChange change(&simulation);
    return simulation.ImportWithDialog();
}

// SelectionCommand is a plain function pointer, so the slots can pass only lambdas without
// captures; simulation and viewer arrive as arguments. The command's return value is not used.
void CPlot3DModule::RunCreateCommand(SelectionCommand command)
{
    CPlot3DSimulation *simulation = ActivePlot3DSimulation();
    if (!simulation)
        return;
    const CSimulationChange change(simulation);
    command(*simulation, GetActiveViewerId());
}

void CPlot3DModule::SlotCreateSurface()
{
    RunCreateCommand([](CPlot3DSimulation &simulation, qint64 viewerId) {
        simulation.CreateSurfaces(viewerId);
        // Only fills the signature. The explicit qint64 makes the lambda's return type match
        // SelectionCommand, without which it would not convert.
        return qint64(-1);
    });
}

void CPlot3DModule::SlotCreateCoordinateSurface()
{
    RunCreateCommand([](CPlot3DSimulation &simulation, qint64 viewerId) {
        return simulation.CreateCoordinateSurface(viewerId, true);
    });
}

void CPlot3DModule::SlotCreateISOSurface()
{
    RunCreateCommand([](CPlot3DSimulation &simulation, qint64 viewerId) {
        return CreateISOSurfaceSelectable(&simulation, viewerId, true);
    });
}

void CPlot3DModule::SlotCreateExtremePoint()
{
    RunCreateCommand([](CPlot3DSimulation &simulation, qint64 viewerId) {
        return simulation.CreateExtremePoints(viewerId, true);
    });
}

void CPlot3DModule::SlotCreateStreamline()
{
    RunCreateCommand([](CPlot3DSimulation &simulation, qint64 viewerId) {
        return simulation.CreateStreamline(viewerId, true);
    });
}

void CPlot3DModule::SlotModify()
{
    if (CPlot3DSimulation *simulation = ActivePlot3DSimulation())
        simulation->ActivateSelection(GetActiveViewerId());
}

void CPlot3DModule::SlotUnifyData()
{
    CPlot3DSimulation *simulation = ActivePlot3DSimulation();
    if (!simulation)
        return;
    // The selection is read again here and must be a single selectable; the size test also keeps
    // first() off an empty list.
    const SelectableList selected = CSelectableManager::Instance()->GetSelectedSelectables(
        GetActiveViewerId(), simulation->GetSimulationId(), -1);
    if (selected.size() != 1)
        return;
    const CItem *item = simulation->GetItem(selected.first()->GetItemId(), -1);
    if (!item)
        return;
    const qint64 itemId = item->GetItemId();
    // The question is asked only from two occurrences on; with a count of 1 the command ends
    // without a prompt.
    const int occurrences = simulation->FindItemsWithSameGrid(itemId).size();
    if (occurrences < 2)
        return;

    // Nobody to ask: the blocks keep their own settings.
    if (Prompt::Message(simulation, UnifyData::Question(*item, occurrences)) != PromptButton_Yes)
        return;

    // The change is opened only after the user has agreed, so a refusal leaves none behind. Items
    // and dock widgets are refreshed once it is closed.
    simulation->BeginChange();
    simulation->UnifyItemData(itemId);
    simulation->EndChange(false);
    simulation->RefreshItems();
    CWidgetManager::Instance()->RefreshDockWidgets();
}

void CPlot3DModule::SlotImportPlot3D()
{
    if (CPlot3DSimulation *simulation = ActivePlot3DSimulation())
        ImportInUndoStep(*simulation);
}

void CPlot3DModule::SlotImportAnalyzeDisp()
{
    CPlot3DSimulation *simulation = ActivePlot3DSimulation();
    if (!simulation)
        return;
    // The reload finds the simulation again by this id, and through OwnSimulation, so it does
    // nothing for a simulation of another module. It runs only if the import reports success.
    const qint64 simulationId = simulation->GetSimulationId();
    if (DisplayFileOffer::ImportAnalyzeDisplay(*simulation, GetActiveViewerId()))
        CreateTransientDataMenu(simulationId);
}

void CPlot3DModule::SlotImportFieldViewRestart()
{
    // Unlike the other imports this one tests the module id: with another module's simulation
    // active it starts a new simulation rather than filling that one.
    if (CPlot3DSimulation *simulation = ActiveOwnSimulation()) {
        ImportInUndoStep(*simulation);
        return;
    }
    // No simulation of this module is active: the import starts a new one,
    // which stays registered when the dialog is cancelled.
    CPlot3DSimulation *simulation = NewPlot3DSimulation();
    // The simulation is registered first because activating it needs the id that registering
    // returns. The main window is told before the dialog opens, so the import already runs on the
    // active simulation.
    const qint64 viewerId = GetActiveViewerId();
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    CSimulationManager::Instance()->SetActiveSimulation(viewerId, id);
    Plot3DModuleWindow::NotifyActiveSimulationChanged();
    ImportInUndoStep(*simulation);
}

void CPlot3DModule::SlotExportPlot3D()
{
    if (CPlot3DSimulation *simulation = ActivePlot3DSimulation())
        simulation->ExportPlot3D(GetActiveViewerId(), QString(), true);
}

qint64 CPlot3DModule::OpenSolutionDirectory(const QString &directory, qint64 viewerId)
{
    Q_UNUSED(directory)
    ClearDataCaches();
    CPlot3DSimulation *simulation = NewPlot3DSimulation();
    const qint64 id = Register(simulation, viewerId);
    {
        // The inner block ends the wait cursor before the import dialog opens.
        CWaitCursor waitCursor;
        simulation->RefreshItems();
    }
    if (!simulation->ImportWithDialog())
        return id;
    simulation->RefreshItems();
    QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(id);
    // Sorting makes the display file question come in ascending viewer id, whatever order the
    // manager returns.
    std::sort(viewers.begin(), viewers.end());
    bool displayLoaded = false;
    // The call stands left of || so that it runs for every viewer. With viewers 1 and 2 and the
    // operands swapped, a file loaded for viewer 1 would skip the question for viewer 2.
    for (qint64 viewer : qAsConst(viewers))
        displayLoaded = simulation->ChooseDisplayFile(viewer) || displayLoaded;
    // A chosen display file brings its camera along: a fit would replace the
    // zoom it restored.
    if (!displayLoaded)
        Plot3DModuleWindow::FitViewersOfSimulation(
            id, CPlot3DSimulation::HasBoundarySurfaces(simulation) ? CBlock::kBoundaryMask : -1);
    return id;
}

bool CPlot3DModule::CreateTransientDataMenu(qint64 simulationId)
{
    CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    if (!simulation)
        return false;
    // Cached data is dropped before the reload, so that the files are read anew.
    ClearDataCaches();
    CWaitCursor waitCursor;
    simulation->ReloadData();
    // The main window is notified only from two time steps on; with one step just the items are
    // refreshed.
    if (simulation->GetTimeStepCount() > 1)
        Plot3DModuleWindow::NotifyActiveSimulationChanged();
    simulation->RefreshItems();
    return true;
}
