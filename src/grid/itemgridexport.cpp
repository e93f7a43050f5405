#include "grid/itemgridexport.h"

#include "core/services/memoryitem.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"

bool ExportItemGrids(qint64 simulationId, const QString &path, const QVector<qint64> &itemIds, int formatCode,
                     double time, bool wholeItem)
{
    CGridManager *manager = CGridManager::Instance();
    QVector<IGrid *> fetched;
    QVector<IGrid *> grids;
    for (qint64 itemId : itemIds) {
        IGrid *grid = wholeItem ? manager->GetItemGrid(simulationId, itemId, time)
                                : manager->GetGrid(simulationId, itemId, -1, time);
        fetched.append(grid);
        if (!grid)
            continue;
        // Reading a point makes the grid's arrays current.
        grid->GetPoint(qint64(0));
        grids.append(grid);
    }
    CGridIO writer;
    const bool written = writer.SaveGrids(path, formatCode, grids, {}, {});
    DisposeAll(fetched);
    return written;
}
