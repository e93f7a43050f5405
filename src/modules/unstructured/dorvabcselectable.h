#pragma once
// CDorvaBCSelectable: a boundary condition of a Dorva block in one viewer.
// Its texts are read from the block at each call, so a renamed or retyped
// boundary condition shows its new name and type at once; its drawable keeps
// the name it was made with.

#include "modules/unstructured/unstructuredbcselectable.h"

class CItem;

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

    // "Face <name> [<type>]"; empty once the simulation or the block is gone.
    QString GetStatusbarString() const override;
    // Column 0 the name, column 1 the type; any other column, or a missing
    // simulation or block, empty.
    QString GetColumnText(qint64 column) const override;
    // A registered copy for the same boundary condition with this one's
    // settings and state.
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    const CItem *Block() const;
};
