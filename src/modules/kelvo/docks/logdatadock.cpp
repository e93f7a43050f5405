/*
 * Shows the table of one log item and lets the user have its file read again. A double-click binds
 * the dock to a simulation id and an item id, reads the file if the item has no columns yet, and
 * fills the form from the item. Two parallel lists remember the bound item per simulation, and a
 * change of the active simulation rebinds from them. When the bound item is deleted, its identity
 * is kept so that the next refresh can find the rebuilt log by kind, name and file. Item pointers
 * are not stored; each use looks the item up by id.
 */
#include "modules/kelvo/docks/logdatadock.h"
#include "ui_logdatadock.h"

#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/cgns/cgnsconvergenceitem.h"
#include "modules/kelvo/docks/logrowsmodel.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/unstructured/unslogitem.h"

#include <QHeaderView>

namespace
{
constexpr qint64 kLogKelvoModuleId = 0;
constexpr qint64 kLogDorvaModuleId = 2;
constexpr qint64 kLogFenroModuleId = 3;
constexpr qint64 kLogCgnsStructuredModuleId = 7;
constexpr qint64 kLogCgnsUnstructuredModuleId = 8;
// The kinds of the convergence histories of CGNS files.
constexpr qint64 kStructuredHistoryKind = 1000;
constexpr qint64 kUnstructuredHistoryKind = 1001;
constexpr qint64 kCgnsStructuredLogMask = 256;

bool IsHistoryKind(qint64 kind)
{
    return kind == kStructuredHistoryKind || kind == kUnstructuredHistoryKind;
}
} // namespace

CLogDataDock::CLogDataDock(QWidget *parent) : CDockWidget(parent), m_form(std::make_unique<Ui::CLogDataDock>())
{
    // The order matters: setupUi creates the table that takes the model, and ClearForm at the end
    // uses both the form and m_rows.
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    m_rows = new CLogRowsModel(this);
    m_form->m_pLogDataTable->setModel(m_rows);
    m_selectionSimulations.clear();
    m_selectionItems.clear();
    m_simulationId = -1;
    m_logItemId = -1;
    ClearForm();
}

CLogDataDock::~CLogDataDock() = default;

qint64 CLogDataDock::LogMaskOfModule(qint64 moduleId)
{
    switch (moduleId) {
    case kLogKelvoModuleId:
        return CKelvoItem::kLogType;
    case kLogDorvaModuleId:
    case kLogFenroModuleId:
    case kLogCgnsUnstructuredModuleId:
        return CUnsLogItem::kLogMask;
    case kLogCgnsStructuredModuleId:
        return kCgnsStructuredLogMask;
    default:
        return 0;
    }
}

bool CLogDataDock::IsServedLogItem(const ISelectable &selectable)
{
    // A mask of 0 stands for a module not served. It is tested separately so that a selectable
    // whose own mask is 0 does not match it.
    const qint64 mask = LogMaskOfModule(CSimulationManager::Instance()->GetSimulationModuleId(
        selectable.GetSimulationId()));
    return mask != 0 && selectable.GetMask() == mask;
}

CItem *CLogDataDock::FindLogItem() const
{
    ISimulation *simulation =
        m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
    return simulation && m_logItemId != -1 ? simulation->GetItem(m_logItemId, -1) : nullptr;
}

// ---------------------------------------------------------------- form

void CLogDataDock::RefreshAll()
{
    // Shows what the item already holds and reads no file, so a caller that wants fresh rows runs
    // ReadOrTell first. Without an item the form is emptied.
    const CItem *item = FindLogItem();
    if (!item) {
        ClearForm();
        return;
    }
    // Copied while the item still exists, because SlotSelectableDeleted needs these values when
    // the item can no longer be looked up.
    m_shown.simulationId = m_simulationId;
    m_shown.itemId = item->GetItemId();
    m_shown.kind = item->GetKind();
    m_shown.logName = item->GetString(QStringLiteral("LogName"), QString());
    m_shown.fileName = item->GetString(QStringLiteral("FileName"), QString());
    UpdateTitle();
    m_form->m_pFileNameE->setText(item->GetString(QStringLiteral("FileName"), QString()));
    m_rows->SetTable(item->GetLogColumnNames(), item->GetLogRows());
    m_form->m_pLogDataTable->resizeColumnsToContents();
    repaint();
}

void CLogDataDock::UpdateTitle()
{
    const CItem *item = FindLogItem();
    if (!item) {
        setWindowTitle(tr("Log: Not Selected"));
        return;
    }
    const QString kind = IsHistoryKind(item->GetKind()) ? tr("Convergence") : tr("Log");
    // Both texts go into one arg call, so a log name that itself contains "%1" or "%2" is left as
    // it is. A history named "run" gives "Convergence: run".
    setWindowTitle(QStringLiteral("%1: %2").arg(kind, item->GetString(QStringLiteral("LogName"), QString())));
}

void CLogDataDock::ClearForm()
{
    // Resets the identity as well, so whoever still needs m_shown must copy it before clearing.
    m_shown = SLogIdentity();
    m_form->m_pFileNameE->clear();
    m_rows->Clear();
    setWindowTitle(tr("Log: Not Selected"));
    repaint();
}

// ---------------------------------------------------------------- reading

bool CLogDataDock::ReadAgain(qint64 moduleId, CItem &item)
{
    // Each family of modules has its own item class and read method. An item of an unexpected
    // class fails the cast and counts as a failed read, so the user is told about it too.
    if (moduleId == kLogKelvoModuleId) {
        auto *log = dynamic_cast<CLogItem *>(&item);
        return log && log->LoadFile();
    }
    if (moduleId == kLogDorvaModuleId || moduleId == kLogFenroModuleId) {
        auto *log = dynamic_cast<CUnsLogItem *>(&item);
        return log && log->ReadLogFile();
    }
    // Whatever is neither Kelvo, Dorva nor Fenro ends here, and only kinds 1000 and 1001 are tried
    // as a history.
    auto *history = IsHistoryKind(item.GetKind()) ? dynamic_cast<CCgnsConvergenceItem *>(&item) : nullptr;
    return history && history->LoadHistory();
}

void CLogDataDock::ReadOrTell(ISimulation &simulation, CItem &item)
{
    // A file that could not be read leaves the table as it was: say so
    // rather than show old rows, or none, as if they were read.
    if (ReadAgain(simulation.GetModuleId(), item))
        return;
    SPromptMessage failed;
    failed.icon = PromptIcon_Warning;
    failed.title = tr("Read Error");
    failed.text =
        tr("The log file could not be read:\n%1").arg(item.GetString(QStringLiteral("FileName"), QString()));
    Prompt::Message(&simulation, failed);
}

void CLogDataDock::on_m_pRefreshB_clicked()
{
    ISimulation *simulation =
        m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
    CItem *item = FindLogItem();
    if (!simulation || !item)
        return;
    ReadOrTell(*simulation, *item);
    // Runs after a failed read as well, so the form matches what the item holds at that point.
    RefreshAll();
}

// ---------------------------------------------------------------- binding

void CLogDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!selectable || !IsSimulationAvailable() || !IsServedLogItem(*selectable))
        return;
    // Sent only once the item is accepted, so a double-click on anything else leaves the other
    // docks alone.
    emit SignalCloseExcept(this);
    const qint64 simulationId = selectable->GetSimulationId();
    const qint64 itemId = selectable->GetItemId();
    RememberSelection(simulationId, itemId);
    m_lost = SLogIdentity();
    // A second double-click on the log already bound skips reading and refilling and just brings
    // the dock to the front.
    if (simulationId != m_simulationId || itemId != m_logItemId) {
        m_simulationId = simulationId;
        m_logItemId = itemId;
        // A log that never gave a table is read now, so that a file that
        // cannot be read is told when the log opens, not as an empty table.
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
        CItem *item = FindLogItem();
        if (simulation && item && item->GetLogColumnNames().isEmpty())
            ReadOrTell(*simulation, *item);
        RefreshAll();
    }
    show();
    raise();
}

void CLogDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    // A selection of several items, or an empty one, changes nothing.
    if (selectables.size() == 1 && selectables.first())
        SlotSelectableDoubleClicked(selectables.first());
}

void CLogDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable || !IsServedLogItem(*selectable))
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    const int index = m_selectionSimulations.indexOf(simulationId);
    // Only the remembered log matters: with item 12 remembered for the simulation, deleting item
    // 13 stops here.
    if (index < 0 || m_selectionItems.at(index) != selectable->GetItemId())
        return;
    ForgetSelection(simulationId);
    if (simulationId == m_simulationId) {
        // A refresh of the simulation rebuilds its items: remembered, the
        // log can be taken up again once the refresh is through. The item
        // is already out of its simulation: what was shown tells which log.
        if (m_shown.simulationId == m_simulationId && m_shown.itemId == m_logItemId)
            m_lost = m_shown;
        // With both ids at -1 RefreshAll clears the form and m_shown, which is why m_lost is
        // filled first. The dock is not hidden, since SlotRefreshAll gives up on a hidden one.
        m_simulationId = -1;
        m_logItemId = -1;
        RefreshAll();
    }
}

CItem *CLogDataDock::FindLostLog(ISimulation &simulation, const SLogIdentity &lost)
{
    CItem *found = nullptr;
    for (CItem *item : simulation.GetItemsOfKind(lost.kind)) {
        if (item->GetString(QStringLiteral("LogName"), QString()) != lost.logName
            || item->GetString(QStringLiteral("FileName"), QString()) != lost.fileName)
            continue;
        // The old id wins at once; otherwise the first match is used. If 5 was lost and both 7 and
        // 5 match, the result is 5; if 7 and 9 match, it is 7.
        if (item->GetItemId() == lost.itemId)
            return item;
        if (!found)
            found = item;
    }
    return found;
}

void CLogDataDock::SlotRefreshAll()
{
    // The lost log is taken out before the checks, so each loss gets one attempt: a refresh that
    // finds the dock hidden, bound to another log or without a match drops it for good.
    const SLogIdentity lost = m_lost;
    m_lost = SLogIdentity();
    if (lost.simulationId == -1 || m_simulationId != -1 || isHidden())
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(lost.simulationId);
    CItem *item = simulation ? FindLostLog(*simulation, lost) : nullptr;
    if (!item)
        return;
    m_simulationId = lost.simulationId;
    m_logItemId = item->GetItemId();
    RememberSelection(m_simulationId, m_logItemId);
    RefreshAll();
}

void CLogDataDock::RememberSelection(qint64 simulationId, qint64 itemId)
{
    const int index = m_selectionSimulations.indexOf(simulationId);
    // One entry per simulation: with simulations 4, 9 and items 12, 30, remembering 31 for 9 gives
    // items 12, 31.
    if (index >= 0) {
        m_selectionItems[index] = itemId;
    } else {
        m_selectionSimulations.append(simulationId);
        m_selectionItems.append(itemId);
    }
}

void CLogDataDock::ForgetSelection(qint64 simulationId)
{
    const int index = m_selectionSimulations.indexOf(simulationId);
    if (index < 0)
        return;
    // Both lists lose the same index, or later simulations would be paired with the wrong items.
    m_selectionSimulations.remove(index);
    m_selectionItems.remove(index);
}

void CLogDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = m_selectionSimulations.indexOf(simulationId);
    // A simulation with no remembered log leaves the dock unbound and its form empty, even if it
    // is a served one.
    m_simulationId = index < 0 ? -1 : simulationId;
    m_logItemId = index < 0 ? -1 : m_selectionItems.at(index);
    RefreshAll();
    CSimulationManager *simulations = CSimulationManager::Instance();
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           LogMaskOfModule(simulations->GetSimulationModuleId(simulationId)) != 0);
    // Double-clicks are refused while the simulation is unavailable. CloseDock also forgets a log
    // remembered for it.
    if (!IsSimulationAvailable())
        CloseDock();
}

void CLogDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CLogDataDock::CloseDock()
{
    // Dropped so that a later refresh does not bring back a log the user has closed.
    m_lost = SLogIdentity();
    // Must come before m_simulationId is reset, since that id picks the entry to remove.
    ForgetSelection(m_simulationId);
    m_simulationId = -1;
    m_logItemId = -1;
    hide();
}
