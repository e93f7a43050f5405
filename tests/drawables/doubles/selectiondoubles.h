#pragma once
// A selectable whose selected and hovered flags a test sets, and a
// simulation that shows neither selection nor hover.

#include "../../core/plaindoubles.h"

// Without relatives: its lineage is itself.
class CFlagSelectable : public CPlainSelectable
{
public:
    explicit CFlagSelectable(qint64 id = 1, qint64 simulationId = 1, qint64 viewerId = 2, qint64 itemId = 3)
        : CPlainSelectable(id, simulationId, viewerId, itemId, 1)
    {
    }
    QList<ISelectable *> GetLineage(qint64, bool) const override { return {const_cast<CFlagSelectable *>(this)}; }
    bool IsSelected() const override { return m_selected; }
    bool IsHovered() const override { return m_hovered; }
    bool m_selected = false;
    bool m_hovered = false;
};

class CHidingSimulation : public CPlainSimulation
{
public:
    bool IsSelectionShown() const override { return false; }
    bool IsHighlightShown() const override { return false; }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};
