// The commands of a PLOT3D simulation on what is selected in one viewer:
// new surfaces, sections, extreme points and streamlines, the adjacent
// faces, the docks' hand-over, delete, duplicate and the enabling queries.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/commandwaitcursor.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "modules/plot3d/block.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/surfaceadjacency.h"
#include "selectables/surfaceselectable.h"

#include <QCoreApplication>
#include <QPair>

#include <algorithm>

namespace
{
// Blocks, surfaces and coordinate surfaces: what extreme points search.
constexpr qint64 kExtremeSubjectMask = 19;
// Surfaces, coordinate surfaces, ISO surfaces and extreme points.
constexpr qint64 kDuplicableMask = 39;

CSelectableManager *Registry()
{
    return CSelectableManager::Instance();
}

// Asks a Yes/No warning; No is also the answer when nobody can be asked.
bool Confirm(const CDataPack *record, const QString &title, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = title;
    message.text = text;
    message.buttons = PromptButton_Yes | PromptButton_No;
    message.defaultButton = PromptButton_No;
    // Any answer other than Yes counts as a refusal.
    return Prompt::Message(record, message) == PromptButton_Yes;
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("CPlot3DSimulation", text);
}
} // namespace

QList<ISelectable *> CPlot3DSimulation::GetSelectedBlocks(qint64 viewerId) const
{
    return Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), CBlock::kBlockMask);
}

// Collects pairs of item id and face number first and makes one surface per distinct pair. With
// default face 4, selecting block 7 together with its face 4 gives one surface, not two.
void CPlot3DSimulation::CreateSurfaces(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    // Face 4 is used when the preference has no value.
    const int defaultFace = int(CPreferences::Instance()->GetInt64(QStringLiteral("Data.DefaultFace"), 4));
    QVector<QPair<qint64, int>> pairs;
    for (const ISelectable *s : GetSelectedBlocks(viewerId)) {
        const QPair<qint64, int> pair(s->GetItemId(), defaultFace);
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
    for (const ISelectable *s : Registry()->GetSelectedSelectables(viewerId, simulationId, CBlock::kFaceMask)) {
        const auto *face = dynamic_cast<const CSurfaceSelectable *>(s);
        if (!face)
            continue;
        const QPair<qint64, int> pair(s->GetItemId(), int(face->GetFaceNumber()));
        if (!pairs.contains(pair))
            pairs.append(pair);
    }

    SelectableList made;
    for (const auto &pair : qAsConst(pairs)) {
        auto *surface =
            new CSurfaceSelectable(CBlock::kSurfaceMask, simulationId, viewerId, pair.first, pair.second, true);
        const CItem *block = GetItem(pair.first, -1);
        // A block may have no selectable in this viewer; its surface is then made without a
        // parent.
        if (ISelectable *parent = block ? block->GetSelectable(viewerId) : nullptr)
            surface->SetParent(parent, true);
        surface->SetDisplayType(1, false);
        made.append(surface);
    }
    // The old selection is replaced only if something was made. The last new surface is then
    // reported as double-clicked, as if the user had opened it.
    if (!made.isEmpty()) {
        Registry()->SetSelected(viewerId, simulationId, made);
        made.last()->NotifyDoubleClicked();
    }
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

qint64 CPlot3DSimulation::CreateCoordinateSurface(qint64 viewerId, bool select)
{
    return CreateCoordinateSurfaceSelectable(this, kCoordinateSurfaceMask, viewerId, select, 0, CBlock::kBlockMask);
}

qint64 CPlot3DSimulation::CreateExtremePoints(qint64 viewerId, bool select)
{
    // The subject mask 19 is 16 + 2 + 1, so ISO surfaces (4) and existing extreme points (32) are
    // not among the subjects.
    return CreateExtremePointSelectable(this, kExtremePointMask, viewerId, select, kExtremeSubjectMask,
                                        CBlock::kBlockMask);
}

qint64 CPlot3DSimulation::CreateStreamline(qint64 viewerId, bool select)
{
    return CreateStreamlineSelectable(this, viewerId, select, kStreamlineMask);
}

void CPlot3DSimulation::SelectAdjacent(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    const SelectableList selected = Registry()->GetSelectedSelectables(viewerId, simulationId, CBlock::kFaceMask);
    if (selected.isEmpty())
        return;
    // The candidates are all faces of the simulation in this viewer; the predicate below limits
    // the growth to visible ones. The grown list then replaces the selection.
    const SelectableList faces = Registry()->GetSelectables(viewerId, simulationId, CBlock::kFaceMask, false);
    Registry()->SetSelected(viewerId, simulationId,
                            GrowMatchingFaces(selected, faces, [](const ISelectable &face) { return face.IsVisible(false); }));
}

void CPlot3DSimulation::ActivateSelection(qint64 viewerId)
{
    // The same test that enables the command guards it here, so a mixed selection or one with a
    // face sends no signal. Otherwise the whole selection goes out in a single signal.
    if (!CanActivateSelection(viewerId))
        return;
    emit Registry()->SignalSelectableDoubleClicked(
        Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1));
}

void CPlot3DSimulation::DeleteSelection(qint64 viewerId)
{
    // Viewer -1 stands for every viewer that shows the simulation. Each is handled by its own call
    // and may ask its own question, so refusing in one does not stop the others. Skipping -1
    // inside the loop keeps the recursion from going on without end, and without a host nothing is
    // deleted.
    if (viewerId == -1) {
        IDocumentHost *host = DocumentHost::Get();
        for (qint64 viewer : host ? host->GetViewersOfSimulation(GetSimulationId()) : QList<qint64>()) {
            if (viewer != -1)
                DeleteSelection(viewer);
        }
        return;
    }
    const qint64 simulationId = GetSimulationId();
    const SelectableList blocks = GetSelectedBlocks(viewerId);
    // Selected blocks take precedence: this branch always returns, so other selected objects are
    // not deleted by the same call unless they go with their block.
    if (!blocks.isEmpty()) {
        const QString text =
            QStringLiteral("Would you like to delete the selected items from the simulation? [%1 items selected]")
                .arg(blocks.size());
        if (!Confirm(this, Tr("Delete Items"), text))
            return;
        // Item ids stay valid across the events; the selectables may not.
        QVector<qint64> itemIds;
        for (const ISelectable *s : blocks)
            itemIds.append(s->GetItemId());
        // The wait cursor starts after the question has been answered, and the item list is
        // refreshed once after the last removal.
        CCommandWaitCursor wait;
        for (qint64 itemId : qAsConst(itemIds))
            RemoveItem(itemId, -1);
        RefreshItems();
        return;
    }

    // Only boundary surfaces lead to a question here, and the number shown counts them alone. The
    // deletion below takes everything selected in the viewer, whatever its kind.
    const int boundaries =
        Registry()->GetSelectedSelectables(viewerId, simulationId, CBlock::kBoundaryMask).size();
    if (boundaries > 0) {
        const QString text =
            QStringLiteral("Would you like to delete the selected boundary surfaces? [%1 items selected]")
                .arg(boundaries);
        if (!Confirm(this, Tr("Delete Boundary Surfaces"), text))
            return;
    }

    CCommandWaitCursor wait;
    CWidgetManager *widgets = CWidgetManager::Instance();
    // Updates are held back while objects go one by one and must be released again before the
    // single update at the end; a return added in between would leave the viewer suspended.
    widgets->SuspendViewerUpdates(viewerId, true);
    // Ids are collected instead of pointers because a pointer may dangle once an earlier deletion
    // has removed its object. Each id is looked up again just before use.
    const QVector<qint64> ids =
        CSelectableManager::GetSelectableIds(Registry()->GetSelectedSelectables(viewerId, simulationId, -1));
    for (qint64 id : ids) {
        // A deletion may take others with it (a parent its children).
        if (ISelectable *s = Registry()->GetSelectable(viewerId, simulationId, id))
            Registry()->DeleteSelectable(s, true);
    }
    widgets->SuspendViewerUpdates(viewerId, false);
    widgets->UpdateViewer(viewerId, false, true);
}

void CPlot3DSimulation::DuplicateSelection(qint64 viewerId)
{
    // Blocks are duplicated as items, reduced to the top item ids of the selection; selected
    // surfaces are handled separately afterwards.
    for (qint64 itemId : GetTopItemIdsOfSelectables(GetSelectedBlocks(viewerId)))
        DuplicateItem(itemId, false);
    DuplicateSelectedSurfaces(GetSimulationId(), viewerId);
}

// True for any number of blocks, or for exactly one object of another kind that is not a face. Two
// blocks pass; two surfaces fail, and so does a block with a surface.
bool CPlot3DSimulation::CanActivateSelection(qint64 viewerId)
{
    const SelectableList selected = Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    if (selected.isEmpty())
        return false;
    const qint64 mask = selected.first()->GetMask();
    for (const ISelectable *s : selected) {
        if (s->GetMask() == CBlock::kFaceMask || s->GetMask() != mask)
            return false;
    }
    return mask == CBlock::kBlockMask || selected.size() == 1;
}

// Unlike activation, any number of objects may be selected, but they must share one kind, so a
// block together with a surface is refused. Testing the first mask for a face is enough, since the
// loop rejects any mask that differs from it.
bool CPlot3DSimulation::CanDeleteSelection(qint64 viewerId)
{
    const SelectableList selected = Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    if (selected.isEmpty())
        return false;
    const qint64 mask = selected.first()->GetMask();
    if (mask == CBlock::kFaceMask)
        return false;
    for (const ISelectable *s : selected) {
        if (s->GetMask() != mask)
            return false;
    }
    return true;
}

bool CPlot3DSimulation::CanDuplicateSelection(qint64 viewerId)
{
    // The mask 39 is 32 + 4 + 2 + 1, and one match is enough, whatever else is selected.
    return !Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), kDuplicableMask).isEmpty();
}

bool CPlot3DSimulation::CanTransformSelection(qint64 viewerId)
{
    // A surface or face moves with its block, the item behind it; what stands
    // on no block (sections, streamlines) has nothing to move.
    const SelectableList selected = Registry()->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    // One object that stands on a block is enough, so a streamline selected beside a face does not
    // disable the command. An empty selection gives false.
    return std::any_of(selected.cbegin(), selected.cend(), [this](const ISelectable *s) {
        return dynamic_cast<const CBlock *>(GetItem(s->GetItemId(), -1)) != nullptr;
    });
}
