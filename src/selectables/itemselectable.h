#pragma once
// CItemSelectable: the selectable of a simulation item with no geometry of
// its own here; every item gets one per view, and the item kinds with
// shapes derive theirs from it.

#include "selectables/selectable.h"

class CItemSelectable : public CSelectable
{
public:
    CItemSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow);

    // A registered item selectable, as the document host hands items theirs.
    static ISelectable *CreateRegistered(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
};
