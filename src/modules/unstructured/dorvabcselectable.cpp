/*
 * Gives a boundary condition of a Dorva block its type texts, its registration and its way of
 * being copied into another viewer. The base class receives a name looked up once, at
 * construction.
 */
#include "modules/unstructured/dorvabcselectable.h"

#include "frame/selectablemanager.h"
#include "modules/dorva/model/dorvabctables.h"

namespace
{
// The version a copy reads its source's state with.
constexpr double kDorvaCloneVersion = 1.7;
} // namespace

CDorvaBCSelectable::CDorvaBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                       qint64 bcIndex, bool registerNow)
    : CUnstructuredBCSelectable(mask, simulationId, viewerId, itemId, bcIndex,
                                BCNameOf(simulationId, itemId, bcIndex))
{
    if (!registerNow)
        return;
    CSelectableManager::Instance()->AddSelectable(this);
    SetAnalyzeDataFilterList({kSolutionDataFilter});
}

QString CDorvaBCSelectable::BCTypeText(qint64 type) const
{
    return DorvaBCTypeText(type);
}

ISelectable *CDorvaBCSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The caller supplies the viewer and item, this object the rest; the copy is already
    // registered when its settings and state are filled in.
    auto *copy = new CDorvaBCSelectable(GetMask(), GetSimulationId(), viewerId, itemId, GetBCIndex(), true);
    copy->CopySettingsFrom(this);
    copy->LoadState(SaveState(), kDorvaCloneVersion);
    return copy;
}
