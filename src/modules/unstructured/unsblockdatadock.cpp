/*
 * Shows and edits the scale of one block, held as a pair of ids with -1 for none. A double click
 * notes the block and makes it current, activating a simulation recalls the block noted for it,
 * and deleting a noted block's selectable drops the note. SlotRefreshAll carries data from the
 * block to the field, and the editing slot carries it back through SetScale.
 */
#include "modules/unstructured/unsblockdatadock.h"
#include "ui_unsblockdatadock.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/unstructured/unsblock.h"

#include <QScopedValueRollback>

#include <cmath>

namespace
{
// The cast gives null for an item of another class too, so one null check covers every failed
// lookup.
CUnsBlock *FindUnsBlock(qint64 simulationId, qint64 blockId)
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    return simulation ? dynamic_cast<CUnsBlock *>(simulation->GetItem(blockId, -1)) : nullptr;
}
} // namespace

CUnsBlockDataDock::CUnsBlockDataDock(const QVector<qint64> &moduleIds, const QString &objectName, QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CUnsBlockDataDock>()), m_moduleIds(moduleIds)
{
    m_form->setupUi(this);
    setObjectName(objectName);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    m_form->m_pScaleE->clear();
    // Both ids are still -1 here, so the dock starts with its scale widgets disabled.
    SlotRefreshAll();
}

CUnsBlockDataDock::~CUnsBlockDataDock() = default;

bool CUnsBlockDataDock::IsOwnModule(qint64 simulationId) const
{
    return m_moduleIds.contains(CSimulationManager::Instance()->GetSimulationModuleId(simulationId));
}

bool CUnsBlockDataDock::IsBlockOfModule(const ISelectable *selectable) const
{
    // The mask test keeps out the selectables of boundary conditions, which belong to the same
    // simulations.
    return selectable && selectable->GetMask() == CUnsBlock::kBlockMask && IsOwnModule(selectable->GetSimulationId());
}

void CUnsBlockDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

void CUnsBlockDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.size() != 1 || !IsBlockOfModule(selectables.first()))
        return;
    const ISelectable *block = selectables.first();
    emit SignalCloseExcept(this);
    const qint64 simulationId = block->GetSimulationId();
    const qint64 blockId = block->GetItemId();
    // One index serves both lists, so every insertion and removal must touch the two together.
    const int noted = m_notedSimulations.indexOf(simulationId);
    if (noted >= 0) {
        m_notedBlocks[noted] = blockId;
    } else {
        m_notedSimulations.append(simulationId);
        m_notedBlocks.append(blockId);
    }
    if (simulationId != m_simulationId || blockId != m_blockId) {
        m_simulationId = simulationId;
        m_blockId = blockId;
        SlotRefreshAll();
    }
    show();
}

void CUnsBlockDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!IsBlockOfModule(selectable))
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    const int noted = m_notedSimulations.indexOf(simulationId);
    if (noted < 0 || m_notedBlocks.at(noted) != selectable->GetItemId())
        return;
    m_notedSimulations.removeAt(noted);
    m_notedBlocks.removeAt(noted);
    // When another simulation is current, only the note goes and the display stays as it is.
    if (simulationId == m_simulationId) {
        m_simulationId = -1;
        m_blockId = -1;
        SlotRefreshAll();
    }
}

void CUnsBlockDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int noted = m_notedSimulations.indexOf(simulationId);
    // With block 12 noted for simulation 5, activating 5 gives the ids 5 and 12; activating 7,
    // which has no note, gives -1 and -1.
    m_simulationId = noted >= 0 ? simulationId : -1;
    m_blockId = noted >= 0 ? m_notedBlocks.at(noted) : -1;
    SlotRefreshAll();
    const bool available = IsOwnModule(simulationId);
    SetSimulationAvailable(available);
    if (!available)
        CloseDock();
}

void CUnsBlockDataDock::CloseDock()
{
    m_simulationId = -1;
    m_blockId = -1;
    m_notedSimulations.clear();
    m_notedBlocks.clear();
    hide();
}

void CUnsBlockDataDock::SlotRefreshAll()
{
    const CUnsBlock *block = FindUnsBlock(m_simulationId, m_blockId);
    m_form->m_pScaleT->setEnabled(block != nullptr);
    m_form->m_pScaleE->setEnabled(block != nullptr);
    if (!block) {
        setWindowTitle(tr("Block: Not Selected"));
        return;
    }
    {
        // While this is set, the editing slot ignores signals, so filling the field cannot write
        // back to the block. The rollback restores the flag when the scope ends.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        const double scale = block->GetScale();
        // Six significant digits: 0.123456789 shows as 0.123457.
        m_form->m_pScaleE->setText(scale == CUnsBlock::kNoScale ? QString() : QString::number(scale, 'g', 6));
    }
    setWindowTitle(QStringLiteral("Block: %1").arg(block->GetNamePart(0)));
}

// setupUi connects this slot through its name, built from the widget's object name and the signal,
// so renaming either one breaks the link silently.
void CUnsBlockDataDock::on_m_pScaleE_editingFinished()
{
    if (m_refreshing)
        return;
    const QString text = m_form->m_pScaleE->text();
    double scale = CUnsBlock::kNoScale;
    if (!text.isEmpty()) {
        bool ok = false;
        scale = text.toDouble(&ok);
        // "inf" reads as a number above 0 but scales no grid.
        if (!ok || !std::isfinite(scale))
            return;
    }
    // "0" and "-2" stop here, while an empty field passes with kNoScale, 999999.
    if (!(scale > 0.0))
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    CUnsBlock *block = FindUnsBlock(m_simulationId, m_blockId);
    if (!simulation || !block)
        return;
    // Every early return lies above this call, so a change once begun is also ended.
    simulation->BeginChange();
    block->SetScale(scale);
    simulation->EndChange(false);
}

void CUnsBlockDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
