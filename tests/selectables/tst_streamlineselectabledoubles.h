#pragma once
// The streamline selectable over its two drawable kinds with their drawing
// left empty (their draw passes are not part of these tests).

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/drawableshell.h"
#include "selectables/streamline/streamlineselectable.h"

#include <memory>
#include <type_traits>

// Kinds that draw themselves are taken as they are.
template <typename Kind>
using TUndrawnBase = std::conditional_t<std::is_abstract<Kind>::value, TDrawableShell<Kind>, Kind>;

template <typename Kind>
class CUndrawn : public TUndrawnBase<Kind>
{
    using Base = TUndrawnBase<Kind>;

public:
    using Base::Base;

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
