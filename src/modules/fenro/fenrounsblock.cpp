/*
 * Makes a new boundary condition selectable per call from this block's simulation and item ids.
 */
#include "modules/fenro/fenrounsblock.h"

#include "modules/fenro/fenrobcselectable.h"

CUnstructuredBCSelectable *CFenroUnsBlock::NewBCSelectable(qint64 viewerId, qint64 bcId) const
{
    return new CFenroBCSelectable(kBCMask, GetSimulationId(), viewerId, GetItemId(), bcId, true);
}
