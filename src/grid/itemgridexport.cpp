/*
 * Collects one grid per item, in the order of the ids, before the writer is called, so a missing
 * grid ends the export with no file touched. Both ways out dispose what was fetched.
 */
#include "grid/itemgridexport.h"

#include "core/debuglog.h"
#include "core/services/memoryitem.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"

#include <QCoreApplication>

bool ExportItemGrids(qint64 simulationId, const QString &path, const QVector<qint64> &itemIds, int formatCode,
                     double time, bool wholeItem, QString *error)
{
    CGridManager *manager = CGridManager::Instance();
    QVector<IGrid *> fetched;
    QVector<IGrid *> grids;
    for (qint64 itemId : itemIds) {
        IGrid *grid = wholeItem ? manager->GetItemGrid(simulationId, itemId, time)
                                : manager->GetGrid(simulationId, itemId, -1, time);
        if (!grid) {
            const QString text =
                QCoreApplication::translate("ItemGridExport", "No grid for item %1: nothing written to %2")
                    .arg(itemId)
                    .arg(path);
            CDebugLog::Instance()->Log(text, 0);
            if (error)
                *error = text;
            // This return skips the final clean-up: if the third item has no grid, the first two
            // are given back here.
            DisposeAll(fetched);
            return false;
        }
        fetched.append(grid);
        // Reading a point makes the grid's arrays current.
        grid->GetPoint(qint64(0));
        grids.append(grid);
    }
    CGridIO writer;
    const bool written = writer.SaveGrids(path, formatCode, grids, {}, {});
    // Only after SaveGrids has returned, because grids holds the same pointers as fetched.
    DisposeAll(fetched);
    return written;
}
