#include "modules/kelvo/docks/droppeditems.h"

#include "frame/itempanelpayload.h"

#include <QMimeData>

QVector<qint64> DroppedItemIds(const QMimeData *data, qint64 simulationId, const QVector<qint64> &masks)
{
    QVector<qint64> ids;
    if (!data || simulationId == -1)
        return ids;
    SItemPanelPayload payload;
    // The reader refuses another source's marker, counts beyond the bytes
    // and a mask list that does not match the ids.
    const QByteArray bytes = data->data(QLatin1String(kItemPanelMimeType));
    if (bytes.isEmpty() || !ReadItemPanelPayload(bytes, payload) || payload.simulationId != simulationId)
        return ids;
    for (int n = 0; n < payload.itemIds.size(); ++n) {
        if (masks.contains(payload.masks.at(n)))
            ids.append(payload.itemIds.at(n));
    }
    return ids;
}
