// What the PLOT3D module asks of its simulations: whether they show boundary
// surfaces, and the unify command.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/unifydata.h"
#include "modules/plot3d/block.h"

bool CPlot3DSimulation::HasBoundarySurfaces(const ISimulation *simulation)
{
    if (!dynamic_cast<const CPlot3DSimulation *>(simulation))
        return false;
    for (const CItem *item : simulation->GetItemsOfKind(0)) {
        const auto *block = dynamic_cast<const CBlock *>(item);
        if (block && !block->GetBoundaryFaces().isEmpty())
            return true;
    }
    return false;
}

void CPlot3DSimulation::UnifyItemData(qint64 itemId)
{
    if (const CItem *item = GetItem(itemId, -1))
        UnifyData::CopyToOccurrences(*item, FindItemsWithSameGrid(itemId));
}
