#pragma once
// The streamline selectable over its two drawable kinds with their drawing
// left empty (their draw passes are not part of these tests).

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/drawableshell.h"
#include "selectables/streamline/streamlineselectable.h"

#include <memory>

template <typename Kind>
class CUndrawn : public TDrawableShell<Kind>
{
public:
    using TDrawableShell<Kind>::TDrawableShell;

    // As a draw pass leaves it.
    void MarkGeometryUpToDate() { this->m_geometryUpToDate = true; }
};

// A streamline selectable of the simulation in the viewer, item id -1.
inline std::unique_ptr<CStreamlineSelectable> MakeStreamlineSelectable(qint64 mask, qint64 simulationId,
                                                                       qint64 viewerId, bool registerNow = true)
{
    return std::make_unique<CStreamlineSelectable>(mask, simulationId, viewerId, -1, registerNow,
                                                   new CUndrawn<CMultiLineDrawable>(simulationId, viewerId, -1),
                                                   new CUndrawn<CPointCloudDrawable>(simulationId, viewerId, -1));
}
