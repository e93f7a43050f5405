/*
 * Creates the iso surface, streamline, coordinate surface and extreme point selectables of a
 * viewer, copies selected surfaces and restores saved extreme points. The create functions return
 * the new selectable's id, or -1 without a simulation. The new object registers itself in its
 * constructor, so it is reached through the selectable manager afterwards and is not deleted here.
 * With select set, a new selectable is given its subjects where its kind has them, is notified of
 * a double click and then becomes the viewer's selection.
 */
#include "selectables/simulationselectables.h"

#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/kindselectables.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"

// Without select the surface is only registered: it gets no subject items here and the items are
// not refreshed.
qint64 CreateISOSurfaceSelectable(ISimulation *simulation, qint64 viewerId, bool select, qint64 mask)
{
    if (!simulation)
        return -1;
    const qint64 simulationId = simulation->GetSimulationId();
    // Registered at construction: the selectable manager holds it from here.
    auto *surface = new CISOSurfaceSelectable(mask, simulationId, viewerId, -1, true);
    const qint64 selectableId = surface->GetSelectableId();
    if (select) {
        // The subjects are set before the notification and the selection, so whatever these two
        // set off finds the surface complete.
        surface->SetSubjectItems(simulation->GetItemIdsOfKind(0));
        surface->NotifyDoubleClicked();
        CSelectableManager::Instance()->Select(viewerId, simulationId, surface);
        simulation->RefreshItems();
    }
    return selectableId;
}

qint64 CreateStreamlineSelectable(ISimulation *simulation, qint64 viewerId, bool select, qint64 mask)
{
    if (!simulation)
        return -1;
    const qint64 simulationId = simulation->GetSimulationId();
    // Registered at construction, its drawables owned by it.
    auto *streamline = new CStreamlineSelectable(
        mask, simulationId, viewerId, -1, true, new TOwnableDrawable<CMultiLineDrawable>(simulationId, viewerId, -1),
        new TOwnableDrawable<CPointCloudDrawable>(simulationId, viewerId, -1));
    const qint64 selectableId = streamline->GetSelectableId();
    if (select) {
        streamline->NotifyDoubleClicked();
        CSelectableManager::Instance()->Select(viewerId, simulationId, streamline);
    }
    // Refreshed whether or not the streamline is selected, unlike for the iso surface.
    simulation->RefreshItems();
    return selectableId;
}

void DuplicateSelectedSurfaces(qint64 simulationId, qint64 viewerId, qint64 mask)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    // The list is taken before the first copy is made, so the copies are not copied in turn.
    const SelectableList selected = manager->GetSelectedSelectables(viewerId, simulationId, mask);
    if (selected.isEmpty())
        return;
    ISelectable *last = nullptr;
    for (ISelectable *s : selected)
        last = s->CloneForViewer(viewerId, s->GetItemId());
    // Only a single copy takes over the selection. With several, last is merely the final one, and
    // the selection is not changed here.
    if (selected.size() == 1 && last) {
        last->NotifyDoubleClicked();
        manager->Select(viewerId, simulationId, last);
    }
    // The viewer is updated once, after all copies exist.
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

qint64 CreateCoordinateSurfaceSelectable(ISimulation *simulation, qint64 type, qint64 viewerId, bool select,
                                         qint64 itemKind, qint64 itemType)
{
    if (!simulation)
        return -1;
    CSelectableManager *manager = CSelectableManager::Instance();
    const qint64 simulationId = simulation->GetSimulationId();
    auto *surface = new CCoordinateSurfaceSelectable(type, simulationId, viewerId, -1, true);
    const qint64 selectableId = surface->GetSelectableId();
    // Without select the surface has no subjects from here and its plane is not reset, so the
    // caller has to supply both.
    if (!select)
        return selectableId;

    QVector<qint64> subjects;
    for (const ISelectable *s : manager->GetSelectedSelectables(viewerId, simulationId, -1)) {
        // The surface is already registered at this point and must not become a subject of its own
        // cut. Selected kinds that cannot be cut by a plane are left out.
        if (s != surface && s->SupportsPlaneIntersection())
            subjects.append(s->GetSelectableId());
    }
    // itemKind and itemType count only here, when nothing usable is selected.
    if (subjects.isEmpty())
        subjects = FirstSelectableOfEachItem(*simulation, viewerId, itemKind, itemType);
    CPlaneIntersector *intersector = surface->GetIntersector();
    // The subjects go in before the plane is reset, so the reset works on the new subjects and not
    // on an empty list.
    intersector->SetSubjects(subjects);
    intersector->ResetPlane();
    surface->NotifyDoubleClicked();
    manager->Select(viewerId, simulationId, surface);
    simulation->RefreshItems();
    return selectableId;
}

// Gives at most one id for each item, in item order. Of three items where the second has no
// selectable in this viewer, two ids come back.
QVector<qint64> FirstSelectableOfEachItem(const ISimulation &simulation, qint64 viewerId, qint64 itemKind,
                                          qint64 itemType)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    QVector<qint64> subjects;
    for (qint64 itemId : simulation.GetItemIdsOfKind(itemKind)) {
        const SelectableList own =
            manager->GetSelectablesOfSubItem(viewerId, simulation.GetSimulationId(), itemId, itemType);
        if (!own.isEmpty())
            subjects.append(own.first()->GetSelectableId());
    }
    return subjects;
}

qint64 CreateExtremePointSelectable(ISimulation *simulation, qint64 type, qint64 viewerId, bool select,
                                    qint64 subjectMask, qint64 fallbackMask)
{
    if (!simulation)
        return -1;
    CSelectableManager *manager = CSelectableManager::Instance();
    const qint64 simulationId = simulation->GetSimulationId();
    // The selection is read before the new points exist, so they cannot be among their own
    // subjects.
    QVector<qint64> subjects =
        CSelectableManager::GetSelectableIds(manager->GetSelectedSelectables(viewerId, simulationId, subjectMask));
    // The wider fallback applies only when the points are to be selected; otherwise the list may
    // stay empty for the caller to fill.
    if (subjects.isEmpty() && select) {
        subjects = CSelectableManager::GetSelectableIds(
            manager->GetSelectables(viewerId, simulationId, fallbackMask, false));
    }
    auto *points = new CExtremePointSelectable(type, simulationId, viewerId, -1, true);
    // Set with or without select, so subjects that were selected beforehand are kept in both
    // cases.
    points->SetSubjects(subjects);
    if (select) {
        points->NotifyDoubleClicked();
        manager->Select(viewerId, simulationId, points);
    }
    simulation->RefreshItems();
    return points->GetSelectableId();
}

void RestoreExtremePoints(ISimulation &simulation, qint64 viewerId, qint64 mask, int count,
                          const std::function<void(CExtremePointSelectable &, int)> &read)
{
    // The callback that creates missing points asks for them unselected, so it does not request a
    // change of the viewer's selection.
    KindSelectables::ApplyByPosition<CExtremePointSelectable>(
        count, viewerId, simulation.GetSimulationId(), mask,
        [&] { return simulation.CreateExtremePoints(viewerId, false); },
        [&](CExtremePointSelectable *points, int n) {
            // The order matters: the record is read first, the extremes still pending are then
            // computed from what it set, and the point drawables are updated last, from the
            // finished extremes.
            read(*points, n);
            points->ComputePendingExtremes();
            points->UpdatePointDrawables();
        });
}
