#pragma once
// CFenroBCSelectable: a boundary condition of a Fenro block in one viewer,
// typed with the Fenro boundary types (wall, axis, symmetry, 2D).

#include "modules/unstructured/unstructuredbcselectable.h"

class CFenroBCSelectable : public CUnstructuredBCSelectable
{
public:
    // Named after the block's boundary condition when the simulation and the
    // block exist, else unnamed. A registered one is filed with the
    // selectable manager.
    CFenroBCSelectable(qint64 selectableType, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 bcId,
                       bool registerNow);

    // A registered copy for the same boundary condition with this one's
    // settings and state.
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

protected:
    QString BCTypeText(qint64 type) const override;
};
