#pragma once
// CDorvaBCSelectable: a boundary condition of a Dorva block in one viewer,
// typed with the Dorva boundary-condition types; its drawable keeps the
// name it was made with.

#include "modules/unstructured/unstructuredbcselectable.h"

class CDorvaBCSelectable : public CUnstructuredBCSelectable
{
public:
    // The solution data filter that may analyse a registered one.
    static constexpr qint64 kSolutionDataFilter = 7;

    // Named after the block's boundary condition when the simulation and the
    // block exist, else unnamed. A registered one is filed with the
    // selectable manager.
    CDorvaBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 bcIndex,
                       bool registerNow);

    // A registered copy for the same boundary condition with this one's
    // settings and state.
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

protected:
    QString BCTypeText(qint64 type) const override;
};
