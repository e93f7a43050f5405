#include "selectables/simulationselectables.h"

#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "selectables/isosurfaceselectable.h"

qint64 CreateISOSurfaceSelectable(ISimulation *simulation, qint64 viewerId, bool select, qint64 mask)
{
    if (!simulation)
        return -1;
    const qint64 simulationId = simulation->GetSimulationId();
    // Registered at construction: the selectable manager holds it from here.
    auto *surface = new CISOSurfaceSelectable(mask, simulationId, viewerId, -1, true);
    const qint64 selectableId = surface->GetSelectableId();
    if (select) {
        surface->SetSubjectItems(simulation->GetItemIdsOfKind(0));
        surface->NotifyDoubleClicked();
        CSelectableManager::Instance()->Select(viewerId, simulationId, surface);
        simulation->RefreshItems();
    }
    return selectableId;
}

void DuplicateSelectedSurfaces(qint64 simulationId, qint64 viewerId, qint64 mask)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    const SelectableList selected = manager->GetSelectedSelectables(viewerId, simulationId, mask);
    if (selected.isEmpty())
        return;
    ISelectable *last = nullptr;
    for (ISelectable *s : selected)
        last = s->CloneForViewer(viewerId, s->GetItemId());
    if (selected.size() == 1 && last) {
        last->NotifyDoubleClicked();
        manager->Select(viewerId, simulationId, last);
    }
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}
