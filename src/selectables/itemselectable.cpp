/*
 * Sets up an item's selectable with two columns and, on request, files it with the selectable
 * manager.
 */
#include "selectables/itemselectable.h"

#include "frame/selectablemanager.h"

CItemSelectable::CItemSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    SetColumnCount(2);
    // For a derived class this runs before its own constructor body.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

ISelectable *CItemSelectable::CreateRegistered(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId)
{
    // The selectable manager deletes it with its item or its view.
    return new CItemSelectable(mask, simulationId, viewerId, itemId, true);
}
