#include "selectables/faceselectable.h"

#include "frame/selectablemanager.h"

CFaceSelectable::CFaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, int faceNumber,
                                 bool registerNow)
    : CSurfaceSelectable(mask, simulationId, viewerId, itemId, faceNumber, false)
{
    // A face goes to no post-processing dock on a double click.
    SetBaseDataDockMask(0);
    SetColumnCount(2);
    StoreFaceNumber(faceNumber);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}
