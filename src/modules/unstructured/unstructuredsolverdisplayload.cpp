// How an unstructured solver simulation (and the kinds built on it) reads its
// display in one viewer back: display files, chosen or named, with the
// user's overrides, and the binary display state of the simulation file and
// undo. What is stored is matched to what the simulation now holds: blocks
// by name or reference, the post-processing objects by position.

#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/displayfile.h"
#include "core/displaystatebytes.h"
#include "core/item.h"
#include "core/prompt.h"
#include "frame/kindselectables.h"
#include "frame/selectablemanager.h"
#include "frame/viewerdisplayfile.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/storedplane.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/dialogs/displayfileoffer.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"

#include <QJsonArray>

#include <memory>

namespace
{
// The viewer's pane in the main window; null in a batch run or without one.
IOglPane *DisplayLoadPane(qint64 viewerId)
{
    auto *window =
        qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    return window ? window->GetOglViewerByViewerId(viewerId) : nullptr;
}

// Base64 in JSON is ASCII text; anything else decodes to what Latin-1 gives.
QByteArray DisplayLoadBase64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// The match is exact and case-sensitive, on the first name part alone. With duplicates the
// earliest in the list wins: for A, B, B the name B gives the second item. Null when no item has
// the name.
CItem *FirstItemNamed(const QList<CItem *> &items, const QString &name)
{
    for (CItem *item : items) {
        if (item->GetNamePart(0) == name)
            return item;
    }
    return nullptr;
}

// Reloading a block rebuilds its surfaces: only when its look differs.
void LoadBlockState(CItem &block, const QByteArray &state, qint64 viewerId, double version)
{
    // The comparison uses the same SaveDisplayState bytes that WriteDisplayState stores, so an
    // undo step that left this block alone finds them equal and skips the reload.
    if (block.SaveDisplayState(viewerId) != state)
        block.LoadDisplayState(state, viewerId, version);
}

// A coordinate surface's JSON names nothing to cut, and a new one cuts
// nothing yet: it cuts every block, as one made from the menu does.
void CutEveryBlockWhenNone(const ISimulation &simulation, CPlaneIntersector &plane, qint64 viewerId)
{
    // A plane that already cuts something keeps its choice; only an empty one is filled.
    if (!plane.GetSubjects().isEmpty())
        return;
    QVector<qint64> subjects;
    for (qint64 itemId : simulation.GetItemIdsOfKind(CUnstructuredSolverSimulation::kBlockKind)) {
        // The plane wants ids of selectables, not of items, so each block is translated to its
        // first block selectable in this viewer. A block that has none here is left out: three
        // blocks of which one has no selectable give two subjects.
        const SelectableList own = CSelectableManager::Instance()->GetSelectablesOfSubItem(
            viewerId, simulation.GetSimulationId(), itemId, CUnsBlock::kBlockMask);
        if (!own.isEmpty())
            subjects.append(own.first()->GetSelectableId());
    }
    plane.SetSubjects(subjects);
}
} // namespace

bool CUnstructuredSolverSimulation::LoadDisplayFile(const QString &path, qint64 viewerId)
{
    DisplayFile::SViewerLoad load;
    // Without a pane the two camera loaders stay unset, while the display part below is still
    // supplied. The camera may be stored as bytes or as JSON, hence one loader for each.
    if (IOglPane *pane = DisplayLoadPane(viewerId)) {
        load.loadViewState = [pane](const QByteArray &viewState) { pane->LoadState(viewState); };
        load.loadViewJson = [pane](const QJsonObject &viewer) { pane->LoadViewFromJson(viewer); };
    }
    load.applyDisplay = [this, viewerId](const QJsonObject &display, double version) {
        return ApplyViewportDisplay(display, viewerId, version);
    };
    return DisplayFile::LoadViewer(*this, path, viewerId, load);
}

bool CUnstructuredSolverSimulation::ChooseDisplayFile(qint64 viewerId)
{
    // A batch run has nobody to answer the question, so this returns before the offer is made.
    if (Prompt::IsBatchMode(this))
        return false;
    // The chosen path goes through LoadDisplayFile, so a chosen file and a named one are applied
    // in the same way.
    return DisplayFileOffer::ChooseAndLoad(GetString(QStringLiteral("Directory"), QString()), GetDisplayFilePath(),
                                           [this, viewerId](const QString &path) { return LoadDisplayFile(path, viewerId); });
}

// Applies the groups one after the other and stops with false when the coordinate surfaces,
// streamlines or ISO surfaces fail. Nothing is rolled back: if the streamlines fail, the blocks
// and coordinate surfaces keep what was just loaded, and the later groups are not reached. A
// missing key reads as an empty array, so its group runs with a count of 0.
bool CUnstructuredSolverSimulation::ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version)
{
    using namespace UnstructuredSelection;
    using namespace KindSelectables;
    const qint64 simulationId = GetSimulationId();

    // Blocks: by name, else by the reference the older layout stores.
    const QList<CItem *> items = GetItemsOfKind(-1);
    const QString blocksKey =
        display.contains(QStringLiteral("meshBlocks")) ? QStringLiteral("meshBlocks") : QStringLiteral("blocks");
    for (const QJsonValue &value : display.value(blocksKey).toArray()) {
        const QJsonObject element = value.toObject();
        CItem *block = nullptr;
        if (element.contains(QStringLiteral("blockName")))
            block = FirstItemNamed(items, element.value(QStringLiteral("blockName")).toString());
        // Reached with no block when the name is absent or matches nothing, so an element holding
        // both keys gets a second chance by its reference.
        if (!block && element.contains(QStringLiteral("identification")))
            block = GetItem(FindItemByReference(DisplayLoadBase64(element.value(QStringLiteral("identification")))),
                            -1);
        // An entry for a block the simulation no longer holds is passed over, and the rest of the
        // load goes on.
        if (!block)
            continue;
        const QJsonValue disp = element.value(QStringLiteral("disp"));
        // An object is applied straight away; base64 text holds SaveDisplayState bytes and can
        // first be compared with the block's present look.
        if (disp.isObject())
            block->FromJson(disp.toObject(), viewerId, version);
        else
            LoadBlockState(*block, DisplayLoadBase64(disp), viewerId, version);
    }

    const QJsonArray coordinates = display.value(QStringLiteral("coordinateSurfaces")).toArray();
    if (!ApplyEveryByPosition<CCoordinateSurfaceSelectable>(
            coordinates.size(), viewerId, simulationId, kCoordinateSurfaceMask,
            [&] { return CreateCoordinateSurfaceSelectable(viewerId, false); },
            [&](CCoordinateSurfaceSelectable *s, int n) {
                const QJsonObject element = coordinates.at(n).toObject();
                // The order matters: the older keys lie on the element itself and go in first, so
                // whatever "selectable" holds is applied over them. The cut comes last because it
                // depends on the subjects the plane has after both.
                StoredPlane::ApplyOlderKeys(element, *s->GetIntersector());
                s->FromJson(element.value(QStringLiteral("selectable")).toObject(), version);
                CutEveryBlockWhenNone(*this, *s->GetIntersector(), viewerId);
            }))
        return false;

    // Objects, or the older state bytes as base64 text.
    const QJsonArray streamlines = display.value(QStringLiteral("streamlines")).toArray();
    if (!ApplyEveryByPosition<CStreamlineSelectable>(
            streamlines.size(), viewerId, simulationId, kStreamlineMask,
            [&] { return CreateStreamlineSelectable(viewerId, false); },
            [&](CStreamlineSelectable *s, int n) {
                const QJsonValue element = streamlines.at(n);
                if (element.isObject())
                    s->FromJson(element.toObject(), version);
                else
                    s->LoadState(DisplayLoadBase64(element), version);
            }))
        return false;

    // An entry whose subjects are all gone takes no ISO surface.
    const QJsonArray isos = display.value(QStringLiteral("isoSurfaces")).toArray();
    // Gives the item ids entry n should cut, leaving out subjects that are gone: names A and B
    // with B deleted give the id of A alone.
    const auto isoSubjects = [&](int n) {
        const QJsonObject element = isos.at(n).toObject();
        QVector<qint64> itemIds;
        // The key's presence picks the layout, not its success: when none of the names match, the
        // references are not tried.
        if (element.contains(QStringLiteral("itemNames"))) {
            for (const QJsonValue &name : element.value(QStringLiteral("itemNames")).toArray()) {
                if (const CItem *item = FirstItemNamed(items, name.toString()))
                    itemIds.append(item->GetItemId());
            }
        } else {
            for (const QJsonValue &reference : element.value(QStringLiteral("itemIdentifications")).toArray()) {
                const qint64 itemId = FindItemByReference(DisplayLoadBase64(reference));
                if (itemId != -1)
                    itemIds.append(itemId);
            }
        }
        return itemIds;
    };
    if (!ApplyWithSubjects<CISOSurfaceSelectable>(
            isos.size(), viewerId, simulationId, kIsoSurfaceMask,
            [&] { return CreateISOSurfaceSelectable(viewerId, false); }, isoSubjects,
            [&](CISOSurfaceSelectable *s, const QVector<qint64> &itemIds, int n) {
                // Here n counts stored entries, as in isoSubjects, so if entry 1 of three is
                // skipped, entry 2 still gets its own drawables.
                s->SetSubjectItems(itemIds);
                s->DrawablesFromJson(isos.at(n).toObject().value(QStringLiteral("drawables")).toArray(), version);
            }))
        return false;

    const QJsonArray extremes = display.value(QStringLiteral("extremePoints")).toArray();
    RestoreExtremePoints(*this, viewerId, kExtremePointMask, extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.FromJson(extremes.at(n).toObject(), version);
                         });
    return true;
}

bool CUnstructuredSolverSimulation::ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    using namespace UnstructuredSelection;
    using namespace KindSelectables;
    // No bytes means no display was stored, which counts as success and leaves the viewer as it
    // is.
    if (bytes.isEmpty())
        return true;
    // Read whole first: cut or corrupt bytes change nothing.
    DisplayStateBytes::SDisplayState state;
    // WriteDisplayState answers -1 with saved bytes, but there is no viewer to apply them to, so
    // reading refuses it.
    if (viewerId == -1 || !DisplayStateBytes::Parse(bytes, state))
        return false;
    const qint64 simulationId = GetSimulationId();

    for (const auto &entry : qAsConst(state.blocks)) {
        // A reference that finds no block drops only its own entry.
        if (CItem *block = GetItem(FindItemByReference(entry.first), -1))
            LoadBlockState(*block, entry.second, viewerId, version);
    }

    ApplyByPosition<CCoordinateSurfaceSelectable>(
        state.coordinates.size(), viewerId, simulationId, kCoordinateSurfaceMask,
        [&] { return CreateCoordinateSurfaceSelectable(viewerId, false); },
        [&](CCoordinateSurfaceSelectable *s, int n) {
            const DisplayStateBytes::SCoordinateEntry &entry = state.coordinates.at(n);
            CPlaneIntersector *plane = s->GetIntersector();
            // The plane is set before the surface's own state, as they were written. Widening the
            // normal to double does not bring back digits lost on writing: 0.1 returns as about
            // 0.1000000015.
            StoredPlane::ApplyEntry(*plane, DVector3D(entry.normal.x(), entry.normal.y(), entry.normal.z()),
                                    entry.value, entry.range);
            s->LoadState(entry.state, version);
        });

    // Does for the bytes what its namesake does for JSON, by reference only; -1 marks a subject no
    // longer found.
    const auto isoSubjects = [&](int n) {
        QVector<qint64> itemIds;
        for (const QByteArray &reference : state.isos.at(n).references) {
            const qint64 itemId = FindItemByReference(reference);
            if (itemId != -1)
                itemIds.append(itemId);
        }
        return itemIds;
    };
    ApplyWithSubjects<CISOSurfaceSelectable>(
        state.isos.size(), viewerId, simulationId, kIsoSurfaceMask,
        [&] { return CreateISOSurfaceSelectable(viewerId, false); }, isoSubjects,
        [&](CISOSurfaceSelectable *s, const QVector<qint64> &itemIds, int n) {
            // Subjects first and then the look, the same order as when loading from JSON.
            s->SetSubjectItems(itemIds);
            s->LoadState(state.isos.at(n).state, version);
        });

    RestoreExtremePoints(*this, viewerId, kExtremePointMask, state.extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.LoadState(state.extremes.at(n), version);
                         });
    // Streamlines are not part of the state: they stay as they are.
    return true;
}
