#pragma once
// Item panel rows dropped on a Kelvo dock's list: the items of the dock's
// simulation, of the kinds the list takes, in the order they were dragged.
// Every list of the Kelvo item docks that is filled by drag and drop reads
// its drops here.

#include <QVector>
#include <QtGlobal>

class QMimeData;

// The item ids of the dropped rows whose selectable mask is one of masks;
// none for data of another source or simulation, bytes that do not decode,
// or a drop without rows.
QVector<qint64> DroppedItemIds(const QMimeData *data, qint64 simulationId, const QVector<qint64> &masks);
