// The PLOT3D simulation's blocks written as one PLOT3D grid file.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/filequestion.h"
#include "core/selectableinterface.h"
#include "grid/itemgridexport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
// Binary, double precision, 3-D, multi-block, 4-byte record markers.
constexpr int kGridFormat = 2;
} // namespace

bool CPlot3DSimulation::ExportPlot3D(qint64 viewerId, const QString &path, bool useSelection)
{
    QVector<qint64> itemIds;
    if (useSelection) {
        for (const ISelectable *s : GetSelectedBlocks(viewerId))
            itemIds.append(s->GetItemId());
    }
    if (itemIds.isEmpty())
        itemIds = GetItemIdsOfKind(0);
    if (itemIds.isEmpty())
        return false;

    QString target = path;
    if (target.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = QStringLiteral("Select grid file");
        request.filter = QCoreApplication::translate("CPlot3DSimulation", "All Files (*)");
        target = FileQuestion::AskOne(this, request);
        if (target.isEmpty())
            return false;
    }
    if (QFileInfo(target).suffix().isEmpty())
        target = QStringLiteral("%1.x").arg(target);
    // A steady grid serves every time; a series gives its first level.
    return ExportItemGrids(GetSimulationId(), target, itemIds, kGridFormat, 0.0, true);
}
