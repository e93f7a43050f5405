#pragma once
// The texts the selectable kinds share in the hover read-out and the item
// panel: an item's columns and its status text.

#include <QString>
#include <QtGlobal>

// Column 0 the item's full name, column 1 its description, while the column
// is below columnCount; a single blank otherwise or without the item.
QString GetItemColumnText(qint64 simulationId, qint64 itemId, qint64 column, qint64 columnCount);
// "<item type>: <full name>"; empty without the simulation or the item.
QString GetItemStatusText(qint64 simulationId, qint64 itemId);
