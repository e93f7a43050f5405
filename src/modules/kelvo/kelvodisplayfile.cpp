// Display files of a Kelvo simulation: one written per viewer into the
// simulation's directory, JSON or older binary ones read back into a
// viewer, and the choice among those the directory holds. Users edit these files by hand and move them with their runs, so
// every key is optional, wrong types read as defaults and nothing read is
// trusted.

#include "modules/kelvo/kelvosimulation.h"

#include "core/item.h"
#include "core/prompt.h"
#include "frame/kindselectables.h"
#include "frame/viewerdisplayfile.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/storedplane.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/dialogs/displayfileoffer.h"
#include "view/mainwindowpane.h"
#include "view/oglviewer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QPointF>
#include <QSet>

namespace
{
// The kinds whose looks the file holds, in the writer's order.
constexpr qint64 kKelvoDisplayKinds[] = {CKelvoItem::kZoneKind, CKelvoItem::kPhantomKind,
                                         CKelvoItem::kForcingKind, CKelvoItem::kVertexKind};
constexpr qint64 kKelvoDisplayCoordinateMask = 2;
constexpr qint64 kKelvoDisplayStreamlineMask = 524288;
constexpr qint64 kKelvoDisplayIsoMask = 4;
constexpr qint64 kKelvoDisplayExtremeMask = 8192;

// Base64 text, read as Latin-1. Anything that is not clean Base64 is no
// state at all: false, and the entry is refused as a cut state would be.
bool KelvoDisplayBase64(const QJsonValue &value, QByteArray &bytes)
{
    if (!value.isString())
        return false;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    bytes = decoded.decoded;
    return true;
}

// The items in the writer's order (zones, phantoms, forcings, vertices),
// then every other item in item order: a name written n times matches the
// n-th item of that name as the writer listed them.
QList<CItem *> ItemsInWriterOrder(const ISimulation &simulation)
{
    QList<CItem *> ordered;
    QSet<const CItem *> listed;
    for (qint64 kind : kKelvoDisplayKinds) {
        for (CItem *item : simulation.GetItemsOfKind(kind)) {
            ordered.append(item);
            listed.insert(item);
        }
    }
    for (CItem *item : simulation.GetItemsOfKind(-1)) {
        if (!listed.contains(item))
            ordered.append(item);
    }
    return ordered;
}

CItem *NthItemNamed(const QList<CItem *> &items, const QString &name, int n)
{
    for (CItem *item : items) {
        if (item->GetNamePart(0) == name && n-- == 0)
            return item;
    }
    return nullptr;
}
} // namespace

bool CKelvoSimulation::WriteDisplayFile(qint64 viewerId)
{
    // Batch runs open their simulations without a display.
    if (GetBatchFlag() != 0)
        return false;
    COglViewer *pane = FindMainWindowPane(viewerId);
    if (!pane)
        return false;
    const QJsonObject display = BuildDisplayJson(viewerId);
    const QJsonObject settings = DisplayFile::ViewerUserCustomSettings(display, viewerId, GetSimulationId());
    const QDateTime now = m_displayFileClock ? m_displayFileClock() : QDateTime::currentDateTime();
    return DisplayFile::WriteViewer(*this, GetString(QStringLiteral("Directory"), QString()), now, settings,
                                    pane->SaveViewToJson(), display, QStringLiteral("Kelvo"));
}

bool CKelvoSimulation::LoadDisplayFile(const QString &path, qint64 viewerId)
{
    DisplayFile::SViewerLoad load;
    if (COglViewer *pane = FindMainWindowPane(viewerId)) {
        load.loadViewState = [pane](const QByteArray &viewState) { pane->LoadState(viewState); };
        load.loadViewJson = [pane](const QJsonObject &viewer) { pane->LoadViewFromJson(viewer); };
    }
    load.applyDisplay = [this, viewerId](const QJsonObject &display, double version) {
        return ApplyViewportDisplay(display, viewerId, version);
    };
    return DisplayFile::LoadViewer(*this, path, viewerId, load);
}

bool CKelvoSimulation::ChooseDisplayFile(qint64 viewerId)
{
    // Nobody is there to choose.
    if (GetBatchFlag() != 0 || Prompt::IsBatchMode(this))
        return false;
    return DisplayFileOffer::ChooseAndLoad(GetString(QStringLiteral("Directory"), QString()), GetDisplayFilePath(),
                                           [this, viewerId](const QString &path) { return LoadDisplayFile(path, viewerId); });
}

bool CKelvoSimulation::ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version)
{
    using namespace KindSelectables;
    const qint64 simulationId = GetSimulationId();

    // Items. After Duplicate two items share a name: the n-th entry of a
    // name goes to the n-th item of it.
    const QList<CItem *> items = ItemsInWriterOrder(*this);
    QHash<QString, int> seen;
    const QString itemsKey =
        display.contains(QStringLiteral("meshBlocks")) ? QStringLiteral("meshBlocks") : QStringLiteral("blocks");
    for (const QJsonValue &value : display.value(itemsKey).toArray()) {
        const QJsonObject element = value.toObject();
        CItem *item = nullptr;
        if (element.contains(QStringLiteral("blockName"))) {
            const QString name = element.value(QStringLiteral("blockName")).toString();
            item = NthItemNamed(items, name, seen[name]++);
        }
        QByteArray reference;
        if (!item && KelvoDisplayBase64(element.value(QStringLiteral("identification")), reference))
            item = GetItem(FindItemByReference(reference), -1);
        if (!item)
            continue;
        const QJsonValue disp = element.value(QStringLiteral("disp"));
        if (disp.isObject()) {
            item->FromJson(disp.toObject(), viewerId, version);
            continue;
        }
        // Reloading rebuilds the item's selectables: only when its look differs.
        QByteArray state;
        if (KelvoDisplayBase64(disp, state) && item->SaveDisplayState(viewerId) != state)
            item->LoadDisplayState(state, viewerId, version);
    }

    // Coordinate surfaces: the plane keys, each on its own, then the
    // surface's JSON; one that cuts nothing then cuts every body.
    const QJsonArray coordinates = display.value(QStringLiteral("coordinateSurfaces")).toArray();
    if (!ApplyEveryByPosition<CCoordinateSurfaceSelectable>(
            coordinates.size(), viewerId, simulationId, kKelvoDisplayCoordinateMask,
            [&] {
                return CreateCoordinateSurfaceSelectable(this, kKelvoDisplayCoordinateMask, viewerId, false,
                                                         CKelvoItem::kBodyKind, CKelvoItem::kBodyType);
            },
            [&](CCoordinateSurfaceSelectable *s, int n) {
                const QJsonObject element = coordinates.at(n).toObject();
                CPlaneIntersector *plane = s->GetIntersector();
                StoredPlane::ApplyEachKey(element, *plane);
                s->FromJson(element.value(QStringLiteral("selectable")).toObject(), version);
                if (plane->GetSubjects().isEmpty())
                    plane->SetSubjects(
                        FirstSelectableOfEachItem(*this, viewerId, CKelvoItem::kBodyKind, CKelvoItem::kBodyType));
            }))
        return false;

    // Streamlines: objects, or the older state bytes as Base64 text.
    const QJsonArray streamlines = display.value(QStringLiteral("streamlines")).toArray();
    if (!ApplyEveryByPosition<CStreamlineSelectable>(
            streamlines.size(), viewerId, simulationId, kKelvoDisplayStreamlineMask,
            [&] { return CreateStreamlineSelectable(this, viewerId, false, kKelvoDisplayStreamlineMask); },
            [&](CStreamlineSelectable *s, int n) {
                const QJsonValue element = streamlines.at(n);
                QByteArray state;
                if (element.isObject())
                    s->FromJson(element.toObject(), version);
                else if (KelvoDisplayBase64(element, state))
                    s->LoadState(state, version);
            }))
        return false;

    // ISO surfaces, by subject names or, in older files, references; the
    // surface stays when its subjects are gone.
    const QJsonArray isos = display.value(QStringLiteral("isoSurfaces")).toArray();
    const QList<CItem *> inItemOrder = GetItemsOfKind(-1);
    if (!ApplyEveryByPosition<CISOSurfaceSelectable>(
            isos.size(), viewerId, simulationId, kKelvoDisplayIsoMask,
            [&] { return CreateISOSurfaceSelectable(this, viewerId, false, kKelvoDisplayIsoMask); },
            [&](CISOSurfaceSelectable *s, int n) {
                const QJsonObject element = isos.at(n).toObject();
                QVector<qint64> itemIds;
                if (element.contains(QStringLiteral("itemNames"))) {
                    for (const QJsonValue &name : element.value(QStringLiteral("itemNames")).toArray()) {
                        if (const CItem *item = NthItemNamed(inItemOrder, name.toString(), 0))
                            itemIds.append(item->GetItemId());
                    }
                } else {
                    for (const QJsonValue &text : element.value(QStringLiteral("itemIdentifications")).toArray()) {
                        QByteArray reference;
                        const qint64 itemId =
                            KelvoDisplayBase64(text, reference) ? FindItemByReference(reference) : -1;
                        if (itemId != -1)
                            itemIds.append(itemId);
                    }
                }
                s->SetSubjectItems(itemIds);
                s->DrawablesFromJson(element.value(QStringLiteral("drawables")).toArray(), version);
            }))
        return false;

    // Extreme points: one that cannot be had is skipped.
    const QJsonArray extremes = display.value(QStringLiteral("extremePoints")).toArray();
    RestoreExtremePoints(*this, viewerId, kKelvoDisplayExtremeMask, extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.FromJson(extremes.at(n).toObject(), version);
                         });
    return true;
}
