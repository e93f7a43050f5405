#pragma once
// Makes a block's faces and constant-index surfaces as the program's own
// registered face and surface selectables.

#include "modules/plot3d/block.h"

class CRegisteredBlockSelectableMaker : public IBlockSelectableMaker
{
public:
    CSurfaceSelectable *MakeFace(qint64 simulationId, qint64 viewerId, qint64 itemId, int face) override;
    CSurfaceSelectable *MakeSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                                    qint64 position, const IVector3D &lowest, const IVector3D &highest) override;
};
