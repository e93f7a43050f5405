// The creation commands of the "Create" menu and toolbar, and unifying the
// data of an item's occurrences. Each command is one undo step on the
// active Kelvo simulation; a step that changed nothing leaves no entry.

#include "modules/kelvo/kelvomodule.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulationchange.h"
#include "core/unifydata.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/simulationselectables.h"

#include <QDebug>

namespace
{
// The stored type of each boundary-condition action, in family order. The
// model's type tables know no pressure inlet: that action stores nothing.
constexpr int kNoCreatedType = -1;
constexpr int kCreatedBCTypes[CKelvoModule::kBCTypeCount] = {0, 1, 2, 3, 7, 4, 6, 5, kNoCreatedType, 8};

// Position of the sender in the family; -1 outside it.
int PositionInFamily(const QObject *sender, const QVector<QAction *> &family)
{
    for (int i = 0; i < family.size(); ++i) {
        if (family.at(i) && family.at(i) == sender)
            return i;
    }
    return -1;
}

// Runs the operation on the simulation as one undo step.
template <typename Operation>
void RunInUndoStep(CKelvoSimulation *simulation, Operation operation)
{
    if (!simulation)
        return;
    const CSimulationChange change(simulation);
    operation(*simulation);
}

// Makes the new item's selectable in the viewer the simulation's only
// selection there; an item without one stays unselected. Announced as a
// change, not a double click: no dock opens.
void SelectNewItem(CKelvoSimulation &simulation, qint64 viewerId, qint64 itemId)
{
    const CItem *item = itemId == -1 ? nullptr : simulation.GetItem(itemId, -1);
    ISelectable *selectable = item ? item->GetSelectable(viewerId) : nullptr;
    if (!selectable)
        return;
    CSelectableManager *selectables = CSelectableManager::Instance();
    selectables->UpdateSelectable(selectable);
    selectables->Select(viewerId, simulation.GetSimulationId(), selectable);
}

// A new item of the kind (sub-kind -1 but for phantoms), appended under the
// next free id with its selectables, then selected; its id, -1 for none.
qint64 CreateSelectedItem(CKelvoSimulation &simulation, qint64 viewerId, qint64 kind, qint64 subKind = -1)
{
    const qint64 id = simulation.CreateItem(kind, subKind, true, -1, -1, 0);
    SelectNewItem(simulation, viewerId, id);
    return id;
}
} // namespace

void CKelvoModule::SlotCreateSurface()
{
    RunInUndoStep(ActiveKelvoSimulation(),
                  [this](CKelvoSimulation &simulation) { simulation.AddSurfaces(GetActiveViewerId()); });
}

void CKelvoModule::SlotCreateCoordinateSurface()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        simulation.AddCoordinateSurface(GetActiveViewerId(), true);
    });
}

void CKelvoModule::SlotCreateISOSurface()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        CreateISOSurfaceSelectable(&simulation, GetActiveViewerId(), true);
    });
}

void CKelvoModule::SlotCreateStreamline()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        qDebug("Streamlines created");
        CreateStreamlineSelectable(&simulation, GetActiveViewerId(), true);
    });
}

void CKelvoModule::SlotCreateVertex()
{
    RunInUndoStep(ActiveKelvoSimulation(), [](CKelvoSimulation &simulation) {
        simulation.CreateItem(CKelvoItem::kVertexKind, -1, true, -1, -1, 0);
    });
}

void CKelvoModule::SlotCreateExtremePoint()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        simulation.CreateExtremePoints(GetActiveViewerId(), true);
    });
}

void CKelvoModule::SlotCreateEnvelope()
{
    RunInUndoStep(ActiveKelvoSimulation(),
                  [this](CKelvoSimulation &simulation) { simulation.AddEnvelopes(GetActiveViewerId()); });
}

void CKelvoModule::SlotCreateBody()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        const qint64 viewerId = GetActiveViewerId();
        const qint64 id = simulation.CreateItem(CKelvoItem::kBodyKind, -1, true, -1, -1, 0);
        CItem *body = id == -1 ? nullptr : simulation.GetItem(id, -1);
        if (!body)
            return;
        const SelectableList zones = CSelectableManager::Instance()->GetSelectedSelectables(
            viewerId, simulation.GetSimulationId(), CKelvoItem::kZoneType);
        for (const ISelectable *zone : zones)
            body->AddChild(zone->GetItemId(), false);
        SelectNewItem(simulation, viewerId, id);
    });
}

void CKelvoModule::SlotCreateFormation()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        CreateSelectedItem(simulation, GetActiveViewerId(), CKelvoItem::kFormationKind);
    });
}

void CKelvoModule::SlotCreateIntegrator()
{
    RunInUndoStep(ActiveKelvoSimulation(), [this](CKelvoSimulation &simulation) {
        CreateSelectedItem(simulation, GetActiveViewerId(), CKelvoItem::kIntegratorKind);
    });
}

void CKelvoModule::SlotCreateForceOverlap()
{
    RunInUndoStep(ActiveKelvoSimulation(),
                  [this](CKelvoSimulation &simulation) { simulation.AddForcing(GetActiveViewerId()); });
}

void CKelvoModule::SlotCreatePhantom()
{
    const int shape = PositionInFamily(sender(), GetShapeActions());
    RunInUndoStep(ActiveKelvoSimulation(), [this, shape](CKelvoSimulation &simulation) {
        if (shape != -1)
            CreateSelectedItem(simulation, GetActiveViewerId(), CKelvoItem::kPhantomKind, shape);
    });
}

void CKelvoModule::SlotCreateBC()
{
    const int position = PositionInFamily(sender(), GetBCTypeActions());
    const int type = position == -1 ? kNoCreatedType : kCreatedBCTypes[position];
    if (type == kNoCreatedType)
        return;
    RunInUndoStep(ActiveKelvoSimulation(), [this, type](CKelvoSimulation &simulation) {
        simulation.AddBoundaryConditions(GetActiveViewerId(), type);
    });
}

void CKelvoModule::SlotUnifyData()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return;
    const SelectableList selected = CSelectableManager::Instance()->GetSelectedSelectables(
        GetActiveViewerId(), simulation->GetSimulationId(), -1);
    if (selected.size() != 1)
        return;
    const CItem *item = simulation->GetItem(selected.first()->GetItemId(), -1);
    if (!item)
        return;
    const qint64 itemId = item->GetItemId();
    const int occurrences = simulation->FindItemsWithSameShape(itemId, false).size();
    if (occurrences < 2)
        return;

    // Nobody to ask: the occurrences keep their own settings.
    const SPromptMessage question = UnifyData::Question(*item, occurrences);
    // A simulation of a batch run is never asked: the question is logged.
    const PromptButton_e answer = simulation->GetBatchFlag() != 0 ? CLoggingPromptService().AskMessage(question)
                                                                  : Prompt::Message(simulation, question);
    if (answer != PromptButton_Yes)
        return;

    simulation->BeginChange();
    // The question may have run the event loop: look the item up again.
    if (const CItem *source = simulation->GetItem(itemId, -1))
        UnifyData::CopyToOccurrences(*source, simulation->FindItemsWithSameShape(itemId, false));
    simulation->EndChange(false);
    simulation->RefreshItems();
    CWidgetManager::Instance()->RefreshDockWidgets();
}
