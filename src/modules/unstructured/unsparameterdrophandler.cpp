/*
 * Filters item-panel drops by table id, payload and simulation; a drop that passes every test
 * changes nothing here.
 */
#include "modules/unstructured/unsparameterdrophandler.h"

#include "frame/itempanelpayload.h"

#include <QMimeData>

#include <utility>

CParameterDropHandler::CParameterDropHandler(QVector<qint64> acceptedTableIds, std::function<qint64()> simulationId,
                                             QObject *parent)
    : QObject(parent), m_acceptedTableIds(std::move(acceptedTableIds)), m_simulationId(std::move(simulationId))
{
}

void CParameterDropHandler::DropMimeData(qint64 tableId, const QMimeData *data)
{
    if (!m_acceptedTableIds.contains(tableId))
        return;
    // Null data and data without the item-panel format both end as empty bytes.
    const QByteArray bytes = data ? data->data(kItemPanelMimeType) : QByteArray();
    if (bytes.isEmpty())
        return;
    SItemPanelPayload payload;
    // An unreadable payload stops the test before the simulation callback runs.
    if (!ReadItemPanelPayload(bytes, payload) || payload.simulationId != m_simulationId())
        return;
    // What dropped items should add to a request is not settled: nothing.
}
