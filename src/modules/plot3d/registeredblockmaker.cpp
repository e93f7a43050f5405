/*
 * Each call allocates a new selectable with new and hands it to the caller, and the maker itself
 * keeps no state. Faces are created under CBlock's face mask and constant-index surfaces under its
 * surface mask, and both come back through the CSurfaceSelectable base pointer.
 */
#include "modules/plot3d/registeredblockmaker.h"

#include "selectables/faceselectable.h"

CSurfaceSelectable *CRegisteredBlockSelectableMaker::MakeFace(qint64 simulationId, qint64 viewerId, qint64 itemId,
                                                              int face)
{
    return new CFaceSelectable(CBlock::kFaceMask, simulationId, viewerId, itemId, face, true);
}

CSurfaceSelectable *CRegisteredBlockSelectableMaker::MakeSurface(qint64 simulationId, qint64 viewerId, qint64 itemId,
                                                                 int direction, qint64 position,
                                                                 const IVector3D &lowest, const IVector3D &highest)
{
    return new CSurfaceSelectable(CBlock::kSurfaceMask, simulationId, viewerId, itemId, direction, position, lowest,
                                  highest, true);
}
