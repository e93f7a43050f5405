#pragma once
// The drag data of item panel rows: the (viewer, simulation) pair and, per
// dragged selectable, its item id, mask and selectable id. Docks and analysis
// panes that take such drops decode it here.

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// A type of our own: Qt's item views read their standard row type as theirs.
inline constexpr char kItemPanelMimeType[] = "application/x-vorna-item-panel-rows";

struct SItemPanelPayload
{
    qint64 viewerId = -1;
    qint64 simulationId = -1;
    // Parallel, one entry per dragged selectable.
    QVector<qint64> itemIds;
    QVector<qint64> masks;
    QVector<qint64> selectableIds;
};

// -1, viewer id, simulation id, then the three lists, each a qint32 count
// and its qint64 values.
QByteArray WriteItemPanelPayload(const SItemPanelPayload &payload);
// The same layout under another marker (a table id of the phantom docks).
QByteArray WriteSelectablesPayload(const SItemPanelPayload &payload, qint64 marker);
// False for bytes that are not such a payload: a wrong marker, a count
// beyond the bytes left, lists of unequal length or a short stream.
bool ReadItemPanelPayload(const QByteArray &bytes, SItemPanelPayload &payload);
// The same layout whatever the marker (0 from the zone dock, a table id from
// the phantom docks); the marker is handed back, not compared.
bool ReadSelectablesPayload(const QByteArray &bytes, SItemPanelPayload &payload, qint64 &marker);

// Dragged analysis items: -2, then one list of item ids (-1 for a row that
// maps to no item), under the same MIME type.
QByteArray WriteAnalysisItemsPayload(const QVector<qint64> &itemIds);
// False for bytes that are not such a payload: another marker, a count
// beyond the bytes left or a short stream.
bool ReadAnalysisItemsPayload(const QByteArray &bytes, QVector<qint64> &itemIds);
