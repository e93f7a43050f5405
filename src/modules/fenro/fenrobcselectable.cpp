/*
 * Gives the general boundary-condition selectable its Fenro type texts and a way to copy itself
 * into another viewer. The copy goes through the ordinary constructor and then receives this
 * object's settings and saved state.
 */
#include "modules/fenro/fenrobcselectable.h"

#include "frame/selectablemanager.h"
#include "modules/fenro/model/fenrooptiontables.h"

namespace
{
// The version a copy reads its source's state with.
constexpr double kFenroCloneVersion = 1.7;
} // namespace

CFenroBCSelectable::CFenroBCSelectable(qint64 selectableType, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                       qint64 bcId, bool registerNow)
    : CUnstructuredBCSelectable(selectableType, simulationId, viewerId, itemId, bcId,
                                BCNameOf(simulationId, itemId, bcId))
{
    // Done last, when the base class is built, because the manager is handed this object's
    // pointer.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

QString CFenroBCSelectable::BCTypeText(qint64 type) const
{
    return GetFenroBCTypeText(type);
}

ISelectable *CFenroBCSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The constructor registers the copy at once, before its settings and state arrive.
    auto *copy = new CFenroBCSelectable(GetMask(), GetSimulationId(), viewerId, itemId, GetBCIndex(), true);
    copy->CopySettingsFrom(this);
    copy->LoadState(SaveState(), kFenroCloneVersion);
    return copy;
}
