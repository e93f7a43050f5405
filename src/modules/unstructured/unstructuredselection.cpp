/*
 * Answers questions about what one viewer has selected of one simulation, and deletes that
 * selection or builds extreme points from it. The queries read the selection through SelectedOf on
 * every call and judge each entry by its mask bits; nothing is remembered between calls. Deletion
 * takes one of two paths: selected blocks are removed as items of the simulation, otherwise the
 * selectables themselves are deleted from the viewer. Creating extreme points gathers their
 * subjects first and only then changes the selection.
 */
#include "modules/unstructured/unstructuredselection.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/commandwaitcursor.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/extremepointselectable.h"

#include <QCoreApplication>

namespace
{
// Coordinate surfaces, ISO surfaces and extreme points.
constexpr qint64 kDerivedMask = UnstructuredSelection::kCoordinateSurfaceMask
                                | UnstructuredSelection::kIsoSurfaceMask
                                | UnstructuredSelection::kExtremePointMask;
// What extreme points search: blocks, boundary conditions, coordinate surfaces.
constexpr qint64 kExtremeSubjects = UnstructuredSelection::kBlockMask | UnstructuredSelection::kBCMask
                                    | UnstructuredSelection::kCoordinateSurfaceMask;

// A mask of -1 sets every bit and serves as "no filter"; callers that pass it look at the masks
// themselves.
SelectableList SelectedOf(const ISimulation &simulation, qint64 viewerId, qint64 mask)
{
    return CSelectableManager::Instance()->GetSelectedSelectables(viewerId, simulation.GetSimulationId(), mask);
}

// Whether mask lies within the bits of within.
bool MaskWithin(qint64 mask, qint64 within)
{
    // With within = 7, a mask of 5 passes (5 & ~7 is 0) and 8 fails. Zero has no bit outside
    // either, so it needs the separate test to be refused.
    return mask > 0 && (mask & ~within) == 0;
}

bool ConfirmDeletion(const ISimulation &simulation, int count)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QCoreApplication::translate("UnstructuredSelection", "Delete Items");
    message.text = QStringLiteral("Would you like to delete the selected items from the simulation? "
                                  "[%1 items selected]")
                       .arg(count);
    message.buttons = PromptButton_Yes | PromptButton_No;
    message.defaultButton = PromptButton_No;
    // Any answer other than Yes, a dismissed box included, counts as a refusal.
    return Prompt::Message(&simulation, message) == PromptButton_Yes;
}
} // namespace

namespace UnstructuredSelection
{
bool IsSingleSelection(const ISimulation &simulation, qint64 viewerId)
{
    return SelectedOf(simulation, viewerId, -1).size() == 1;
}

bool IsUniformSelection(const ISimulation &simulation, qint64 viewerId)
{
    const SelectableList selected = SelectedOf(simulation, viewerId, -1);
    if (selected.isEmpty())
        return false;
    // The first entry is the reference for the rest, so the empty list has to be turned away
    // before this.
    const qint64 mask = selected.first()->GetMask();
    for (const ISelectable *s : selected) {
        if (s->GetMask() != mask)
            return false;
    }
    return true;
}

bool HasSelectedDerivedObjects(const ISimulation &simulation, qint64 viewerId)
{
    for (const ISelectable *s : SelectedOf(simulation, viewerId, -1)) {
        // A mask that mixes a derived bit with another, such as 4 | 1, does not count.
        if (MaskWithin(s->GetMask(), kDerivedMask))
            return true;
    }
    return false;
}

bool HasSelectedBlocks(const ISimulation &simulation, qint64 viewerId)
{
    for (const ISelectable *s : SelectedOf(simulation, viewerId, -1)) {
        if (s->GetMask() == kBlockMask)
            return true;
    }
    return false;
}

bool IsSelectionHighlightAllowed(qint64 origin)
{
    // Every origin other than kOriginNew falls through to the preferences, where either one of the
    // two is enough.
    if (origin == kOriginNew)
        return true;
    const CPreferences *preferences = CPreferences::Instance();
    return preferences->GetHighlightSelectInAnalyze() || preferences->GetHighlightSelectOutline();
}

void DeleteSelected(ISimulation &simulation, qint64 viewerId)
{
    const qint64 simulationId = simulation.GetSimulationId();
    // Each viewer runs its own pass with its own question, so a No for one leaves the others to be
    // asked. Skipping -1 and -2 in the loop keeps the call from recursing without end.
    if (viewerId == -1 || viewerId == -2) {
        for (qint64 viewer : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId)) {
            if (viewer != -1 && viewer != -2)
                DeleteSelected(simulation, viewer);
        }
        return;
    }
    CSelectableManager *manager = CSelectableManager::Instance();
    const SelectableList blocks = SelectedOf(simulation, viewerId, kBlockMask);
    // Blocks take precedence: with a block and an ISO surface selected, only the block's item is
    // removed below.
    if (blocks.isEmpty()) {
        CCommandWaitCursor wait;
        CWidgetManager *widgets = CWidgetManager::Instance();
        // Held back during the loop, the viewer is updated once at the end; the suspension must be
        // lifted on every way out.
        widgets->SuspendViewerUpdates(viewerId, true);
        const QVector<qint64> ids = CSelectableManager::GetSelectableIds(SelectedOf(simulation, viewerId, -1));
        for (qint64 id : ids) {
            // A deletion may take others with it (a parent its children).
            if (ISelectable *s = manager->GetSelectable(viewerId, simulationId, id))
                manager->DeleteSelectable(s, true);
        }
        widgets->SuspendViewerUpdates(viewerId, false);
        widgets->UpdateViewer(viewerId, false, true);
        return;
    }
    if (!ConfirmDeletion(simulation, blocks.size()))
        return;
    CCommandWaitCursor wait;
    // Item ids stay valid across the events the cursor lets run; the
    // selectables may not.
    QVector<qint64> itemIds;
    for (const ISelectable *s : blocks) {
        // Several selected blocks may belong to one item: item ids 4, 4, 7 give 4, 7, so
        // RemoveItem runs once for each.
        if (s->GetMask() == kBlockMask && !itemIds.contains(s->GetItemId()))
            itemIds.append(s->GetItemId());
    }
    for (qint64 itemId : qAsConst(itemIds))
        simulation.RemoveItem(itemId, -1);
    simulation.RefreshItems();
}

qint64 CreateExtremePoints(ISimulation &simulation, qint64 viewerId, bool select)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    const qint64 simulationId = simulation.GetSimulationId();
    QVector<qint64> subjects;
    for (const ISelectable *s : SelectedOf(simulation, viewerId, -1)) {
        if (MaskWithin(s->GetMask(), kExtremeSubjects))
            subjects.append(s->GetSelectableId());
    }
    // A selection of ISO surfaces alone also lands here, since mask 8 lies outside the subjects.
    // Without select the list stays empty.
    if (subjects.isEmpty() && select) {
        subjects = CSelectableManager::GetSelectableIds(
            manager->GetSelectables(viewerId, simulationId, kBlockMask, false));
    }
    auto *points = new CExtremePointSelectable(kExtremePointMask, simulationId, viewerId, -1, true);
    // Set before the announcement and the selection, so that whatever reacts to them finds the
    // subjects in place.
    points->SetSubjects(subjects);
    if (select) {
        points->NotifyDoubleClicked();
        manager->Select(viewerId, simulationId, points);
        simulation.RefreshItems();
    }
    return points->GetSelectableId();
}
} // namespace UnstructuredSelection
