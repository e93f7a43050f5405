#include "modules/unstructured/dorvabcselectable.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/model/dorvabctables.h"

namespace
{
// The version a copy reads its source's state with.
constexpr double kCloneVersion = 1.7;

const CItem *BlockOf(qint64 simulationId, qint64 itemId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    return simulation ? simulation->GetItem(itemId, -1) : nullptr;
}

QString BCNameOf(qint64 simulationId, qint64 itemId, qint64 bcIndex)
{
    const CItem *block = BlockOf(simulationId, itemId);
    return block ? block->GetBCName(bcIndex) : QString();
}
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

const CItem *CDorvaBCSelectable::Block() const
{
    return BlockOf(GetSimulationId(), GetItemId());
}

QString CDorvaBCSelectable::GetStatusbarString() const
{
    const CItem *block = Block();
    if (!block)
        return QString();
    return QStringLiteral("Face %1 [%2]")
        .arg(block->GetBCName(GetBCIndex()), DorvaBCTypeText(block->GetBCType(GetBCIndex())));
}

QString CDorvaBCSelectable::GetColumnText(qint64 column) const
{
    const CItem *block = Block();
    if (!block)
        return QString();
    if (column == 0)
        return block->GetBCName(GetBCIndex());
    if (column == 1)
        return DorvaBCTypeText(block->GetBCType(GetBCIndex()));
    return QString();
}

ISelectable *CDorvaBCSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CDorvaBCSelectable(GetMask(), GetSimulationId(), viewerId, itemId, GetBCIndex(), true);
    copy->CopySettingsFrom(this);
    copy->LoadState(SaveState(), kCloneVersion);
    return copy;
}
