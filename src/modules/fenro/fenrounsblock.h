#pragma once
// CFenroUnsBlock: one grid block of a Fenro simulation with its boundary
// conditions ("BC.%1.Name", "BC.%1.BCType" of the Fenro boundary types,
// "BC.%1.BCSubType" of the thermal sub-types, default 1). It is the
// unstructured block in everything but the selectables of its boundary
// conditions, which show the Fenro types.

#include "modules/unstructured/unsblock.h"

class CFenroUnsBlock : public CUnsBlock
{
protected:
    CUnstructuredBCSelectable *NewBCSelectable(qint64 viewerId, qint64 bcId) const override;
};
