/*
 * Turns a drag's payload into the ids of selectables that can integrate a scalar. The acceptance
 * test runs the same decoding, so it agrees with what the drop itself would yield.
 */
#include "analysis/surfacedrop.h"

#include "core/selectableinterface.h"
#include "frame/itempanelpayload.h"
#include "frame/selectablemanager.h"

#include <QMimeData>

QVector<qint64> DecodeIntegrableSurfaces(const QMimeData *mimeData)
{
    if (!mimeData)
        return {};
    const QByteArray bytes = mimeData->data(QString::fromLatin1(kItemPanelMimeType));
    if (bytes.isEmpty())
        return {};
    SItemPanelPayload payload;
    qint64 marker = 0;
    // A payload without item ids is refused even when it lists selectables.
    if (!ReadSelectablesPayload(bytes, payload, marker) || payload.itemIds.isEmpty())
        return {};
    const CSelectableManager *manager = CSelectableManager::Instance();
    if (!manager)
        return {};
    QVector<qint64> ids;
    for (const qint64 id : payload.selectableIds) {
        // Ids are looked up in the payload's own view and simulation.
        const ISelectable *selectable = manager->GetSelectable(payload.viewerId, payload.simulationId, id);
        if (selectable && selectable->CanIntegrateScalar())
            ids.append(id);
    }
    return ids;
}

bool AcceptsIntegrableSurfaces(const QMimeData *mimeData)
{
    return !DecodeIntegrableSurfaces(mimeData).isEmpty();
}
