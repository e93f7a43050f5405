// The display of a PLOT3D simulation in one viewer as a JSON document, the
// "viewportDisp" of display files. Documents come from users' files and from
// other writers, so every key is optional and older key names are read.

#include "frame/kindselectables.h"
#include "modules/plot3d/plot3dsimulation.h"

#include "core/item.h"
#include "modules/plot3d/block.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/storedplane.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QHash>
#include <QJsonArray>
#include <QPointF>

using namespace KindSelectables;

namespace
{
// A missing key or a value that is not text becomes an empty string here and so empty bytes, which
// means a malformed document raises no error at this point.
QByteArray FromBase64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// The items of every kind, in item order, whose first name part is name.
QList<CItem *> ItemsNamed(const QList<CItem *> &items, const QString &name)
{
    // Item order is kept because a caller picks among equal names by position; an empty list means
    // that no item bears the name.
    QList<CItem *> named;
    for (CItem *item : items) {
        if (item->GetNamePart(0) == name)
            named.append(item);
    }
    return named;
}

} // namespace

// Coordinate surfaces and streamlines are written as plain lists with no id, and
// ApplyViewportDisplay hands them out again by position, so the order of each array is part of the
// format. Blocks carry only their first name part, and two blocks of the same name are told apart
// by which comes first.
QJsonObject CPlot3DSimulation::BuildDisplayJson(qint64 viewerId)
{
    const qint64 simulationId = GetSimulationId();
    QJsonArray blocks;
    for (const CItem *block : GetItemsOfKind(0))
        blocks.append(QJsonObject{{QStringLiteral("blockName"), block->GetNamePart(0)},
                                  {QStringLiteral("disp"), block->ToJson(viewerId)}});

    QJsonArray coordinates;
    for (const CCoordinateSurfaceSelectable *s :
         SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kCoordinateSurfaceMask))
        coordinates.append(QJsonObject{{QStringLiteral("selectable"), s->ToJson()}});

    QJsonArray streamlines;
    for (const CStreamlineSelectable *s :
         SelectablesOfKind<CStreamlineSelectable>(viewerId, simulationId, kStreamlineMask))
        streamlines.append(s->ToJson());

    QJsonArray isos;
    for (const CISOSurfaceSelectable *s :
         SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kIsoSurfaceMask)) {
        // A subject whose item can no longer be found is left out, so the list may end up empty.
        // The element is still written, and on reading it yields no subjects.
        QJsonArray names;
        for (qint64 itemId : s->GetSubjectItems()) {
            if (const CItem *item = GetItem(itemId, -1))
                names.append(item->GetNamePart(0));
        }
        isos.append(QJsonObject{{QStringLiteral("itemNames"), names},
                                {QStringLiteral("drawables"), s->DrawablesToJson()}});
    }

    QJsonArray extremes;
    for (const CExtremePointSelectable *s :
         SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kExtremePointMask))
        extremes.append(s->ToJson());

    return QJsonObject{{QStringLiteral("meshBlocks"), blocks},
                       {QStringLiteral("coordinateSurfaces"), coordinates},
                       {QStringLiteral("streamlines"), streamlines},
                       {QStringLiteral("isoSurfaces"), isos},
                       {QStringLiteral("extremePoints"), extremes}};
}

// The sections are applied in a fixed order: blocks, coordinate surfaces, streamlines, ISO
// surfaces, extreme points. An absent section reads as an empty array. Block elements that match
// no item are passed over, while a failed step for coordinate surfaces, streamlines or ISO
// surfaces returns false at once; what was applied before it stays applied.
bool CPlot3DSimulation::ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version)
{
    const qint64 simulationId = GetSimulationId();
    CSelectableManager *manager = CSelectableManager::Instance();

    // Blocks. Copies share their original's name, so the n-th element of a
    // name goes to the n-th item of that name.
    const QList<CItem *> items = GetItemsOfKind(-1);
    // Counts the elements already met for each name, starting from 0. With two items named "wing",
    // the first "wing" element takes index 0 and the second index 1; a third asks for index 2,
    // gets null and has to fall back on its identification.
    QHash<QString, int> seen;
    // The older key is read only when "meshBlocks" is absent; an empty "meshBlocks" array still
    // wins over a filled "blocks".
    const QString blocksKey =
        display.contains(QStringLiteral("meshBlocks")) ? QStringLiteral("meshBlocks") : QStringLiteral("blocks");
    for (const QJsonValue &value : display.value(blocksKey).toArray()) {
        const QJsonObject element = value.toObject();
        CItem *block = nullptr;
        if (element.contains(QStringLiteral("blockName"))) {
            const QString name = element.value(QStringLiteral("blockName")).toString();
            block = ItemsNamed(items, name).value(seen[name]++, nullptr);
        }
        // The reference is tried for elements without a name and also for those whose name found
        // no item, so a renamed block can still be matched. An element that fails both ways is
        // skipped.
        if (!block && element.contains(QStringLiteral("identification")))
            block = GetItem(FindItemByReference(FromBase64(element.value(QStringLiteral("identification")))), -1);
        if (!block)
            continue;
        // The look comes in two forms: an object goes to FromJson without any comparison, and
        // anything else is taken as state bytes in base64 text.
        const QJsonValue disp = element.value(QStringLiteral("disp"));
        if (disp.isObject()) {
            block->FromJson(disp.toObject(), viewerId, version);
            continue;
        }
        // Reloading a block rebuilds its surfaces: only when its look differs.
        const QByteArray bytes = FromBase64(disp);
        if (block->SaveDisplayState(viewerId) != bytes)
            block->LoadDisplayState(bytes, viewerId, version);
    }

    // Coordinate surfaces.
    const QJsonArray coordinateElements = display.value(QStringLiteral("coordinateSurfaces")).toArray();
    // The order of the three steps matters. Older keys lie on the element itself and are applied
    // first, so whatever the nested "selectable" object sets has the last word. The subject test
    // follows because it judges what both have left in the plane.
    const auto applyCoordinate = [&](CCoordinateSurfaceSelectable *s, int n) {
        const QJsonObject element = coordinateElements.at(n).toObject();
        CPlaneIntersector *plane = s->GetIntersector();
        StoredPlane::ApplyOlderKeys(element, *plane);
        s->FromJson(element.value(QStringLiteral("selectable")).toObject(), version);
        // A surface that names nothing to cut cuts every block.
        if (plane->GetSubjects().isEmpty()) {
            QVector<qint64> subjects;
            for (qint64 itemId : GetItemIdsOfKind(0)) {
                // The plane's subjects are selectable ids, not item ids, so each block is
                // translated to its first block selectable in this viewer. A block that has none
                // here is left out of the cut.
                const SelectableList own =
                    manager->GetSelectablesOfSubItem(viewerId, simulationId, itemId, CBlock::kBlockMask);
                if (!own.isEmpty())
                    subjects.append(own.first()->GetSelectableId());
            }
            plane->SetSubjects(subjects);
        }
    };
    // A false result ends the restore here, before streamlines, ISO surfaces and extreme points
    // are touched.
    if (!ApplyEveryByPosition<CCoordinateSurfaceSelectable>(
            coordinateElements.size(), viewerId, simulationId, kCoordinateSurfaceMask,
            [&] { return CreateCoordinateSurface(viewerId, false); }, applyCoordinate))
        return false;

    // Streamlines: objects, or the state bytes as base64 text.
    const QJsonArray streamlineElements = display.value(QStringLiteral("streamlines")).toArray();
    const auto applyStreamline = [&](CStreamlineSelectable *s, int n) {
        const QJsonValue element = streamlineElements.at(n);
        if (element.isObject())
            s->FromJson(element.toObject(), version);
        else
            s->LoadState(FromBase64(element), version);
    };
    if (!ApplyEveryByPosition<CStreamlineSelectable>(streamlineElements.size(), viewerId, simulationId,
                                                     kStreamlineMask,
                                                     [&] { return CreateStreamline(viewerId, false); },
                                                     applyStreamline))
        return false;

    // ISO surfaces: an element whose subjects are all gone takes none.
    const QJsonArray isoElements = display.value(QStringLiteral("isoSurfaces")).toArray();
    // Gives the item ids that element n is to be drawn on. "itemNames" decides whenever the key
    // exists, even with an empty array; the older "itemIdentifications" references are read only
    // without it. Entries that resolve to no item are dropped, so the result can be shorter than
    // the list in the document.
    const auto isoSubjects = [&](int n) {
        const QJsonObject element = isoElements.at(n).toObject();
        QVector<qint64> itemIds;
        if (element.contains(QStringLiteral("itemNames"))) {
            for (const QJsonValue &name : element.value(QStringLiteral("itemNames")).toArray()) {
                const QList<CItem *> named = ItemsNamed(items, name.toString());
                // A name stands for the first item that bears it; unlike the mesh blocks, no count
                // of repeated names is kept here.
                if (!named.isEmpty())
                    itemIds.append(named.first()->GetItemId());
            }
        } else {
            for (const QJsonValue &reference : element.value(QStringLiteral("itemIdentifications")).toArray()) {
                const qint64 itemId = FindItemByReference(FromBase64(reference));
                if (itemId != -1)
                    itemIds.append(itemId);
            }
        }
        return itemIds;
    };
    // The n passed to the last lambda has to be the element's position in isoElements, not a count
    // of surfaces made, because the drawables are looked up with it after elements without
    // subjects were passed over.
    const bool isosApplied = ApplyWithSubjects<CISOSurfaceSelectable>(
        isoElements.size(), viewerId, simulationId, kIsoSurfaceMask,
        [&] { return CreateISOSurfaceSelectable(this, viewerId, false); }, isoSubjects,
        [&](CISOSurfaceSelectable *s, const QVector<qint64> &itemIds, int n) {
            s->SetSubjectItems(itemIds);
            s->DrawablesFromJson(isoElements.at(n).toObject().value(QStringLiteral("drawables")).toArray(), version);
        });
    if (!isosApplied)
        return false;

    // Extreme points: one the manager cannot return is skipped.
    const QJsonArray extremes = display.value(QStringLiteral("extremePoints")).toArray();
    // No result is taken from this step, so extreme points cannot turn the outcome into false.
    RestoreExtremePoints(*this, viewerId, kExtremePointMask, extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.FromJson(extremes.at(n).toObject(), version);
                         });
    return true;
}
