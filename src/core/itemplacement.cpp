/*
 * Makes the selectables that show an item rebuild their drawables and update in the viewers, and
 * does nothing without a document host.
 */
#include "core/itemplacement.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"

void AnnouncePlacementChange(const CItem &item)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, item.GetSimulationId(), item.GetItemId(), -1)) {
        s->InvalidateDrawables();
        host->UpdateSelectable(s);
    }
}
