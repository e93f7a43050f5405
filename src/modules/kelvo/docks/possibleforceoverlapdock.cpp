/*
 * Binds the dock to one Kelvo simulation and turns its suggested forcings into a list to search,
 * filter, preview and accept. SetActiveSimulation stores the ids and refreshes; SlotRefreshData
 * and the search and create slots end in FillList, which rebuilds the rows from the simulation's
 * current suggestions. Rows carry no candidate id, so the selection and create slots use the row
 * number as the candidate index and first ask RowsMatchCandidates whether that holds. The
 * simulation is looked up by id through FindSimulation at each use, because a prompt or the event
 * loop can outlive it.
 */
#include "modules/kelvo/docks/possibleforceoverlapdock.h"
#include "ui_possibleforceoverlapdock.h"

#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "ui/dialogs/checklist.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"

#include <QApplication>
#include <QScopedValueRollback>

#include <cmath>

namespace
{
constexpr qint64 kOverlapKelvoModuleId = 0;
// Accepted candidates put the side with fewer cells first and project.
constexpr int kOverlapFewerCellsFirst = 1;
constexpr qint64 kOverlapProjectMethod = 2;
} // namespace

CPossibleForceOverlapDock::CPossibleForceOverlapDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CPossibleForceOverlapDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Init();
}

// Defined here, where the form class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CPossibleForceOverlapDock::~CPossibleForceOverlapDock() = default;

// Puts the dock in its unbound state: -1 stands for no simulation and no viewer. The constructor
// calls it after setupUi, since it writes to the form's widgets.
void CPossibleForceOverlapDock::Init()
{
    m_simulationId = -1;
    m_viewerId = -1;
    m_form->m_pForcingList->setColumnCount(2);
    m_form->m_pForcingList->setHeaderLabels({tr("Force Overlap"), QString()});
    m_subsetOn = false;
    m_zoneSubset.clear();
    m_form->m_pZonesSubSetCB->setChecked(false);
    m_filling = false;
}

// Returns null when the dock is unbound, when the id no longer finds a simulation, or when the one
// found is not a Kelvo simulation, so a caller tests a single pointer for all three.
CKelvoSimulation *CPossibleForceOverlapDock::FindSimulation() const
{
    if (m_simulationId == -1)
        return nullptr;
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
}

// Compares counts only. With five candidates, one of which lost a zone, FillList makes four rows;
// 4 != 5, so row 3 may be candidate 4 and the callers must not index by row.
bool CPossibleForceOverlapDock::RowsMatchCandidates(const CKelvoSimulation &simulation) const
{
    return m_form->m_pForcingList->topLevelItemCount() == simulation.GetSuggestedForcingCount();
}

// ---------------------------------------------------------------- list

void CPossibleForceOverlapDock::SlotRefreshData()
{
    // Searching needs a simulation, so the button follows the lookup. Without one the list is
    // emptied here, as FillList is not reached.
    if (FindSimulation()) {
        m_form->m_pSearchB->setEnabled(true);
        FillList();
        return;
    }
    m_form->m_pForcingList->clear();
    m_form->m_pSearchB->setEnabled(false);
    m_form->m_pCreateB->setEnabled(false);
}

void CPossibleForceOverlapDock::FillList()
{
    QTreeWidget *list = m_form->m_pForcingList;
    list->clear();
    // A new list has no selection to create from.
    m_form->m_pCreateB->setEnabled(false);
    const CKelvoSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // Raised while rows are added, so that the filter slot leaves a half-built list alone; the
    // rollback restores the old value on leaving the function.
    const QScopedValueRollback<bool> filling(m_filling, true);
    for (int n = 0; n < simulation->GetSuggestedForcingCount(); ++n) {
        const CForcing *candidate = simulation->GetSuggestedForcing(n);
        // Zone 0 of a candidate fills the first column and zone 1 the second. If either item is
        // gone the candidate gets no row, which is what makes the row count fall short.
        const CItem *keep = simulation->GetItem(candidate->GetZoneId(0), -1);
        const CItem *remove = simulation->GetItem(candidate->GetZoneId(1), -1);
        if (!keep || !remove)
            continue;
        // Passing the list as parent appends the row and hands it to the list, which deletes it on
        // clear(). The filter is applied at once, so a refill respects text that was typed
        // earlier.
        auto *row = new QTreeWidgetItem(list, QStringList{keep->GetFullName(), remove->GetFullName()});
        row->setHidden(!MatchesFilter(*row));
    }
}

// An empty filter matches all rows; otherwise one of the two zone names must contain the text, in
// any case. "win" keeps a row that reads "Body" and "LeftWing".
bool CPossibleForceOverlapDock::MatchesFilter(const QTreeWidgetItem &row) const
{
    const QString text = m_form->m_pFilterE->text();
    return text.isEmpty() || row.text(0).contains(text, Qt::CaseInsensitive) ||
           row.text(1).contains(text, Qt::CaseInsensitive);
}

void CPossibleForceOverlapDock::on_m_pFilterE_textChanged(const QString &text)
{
    Q_UNUSED(text)
    if (m_filling)
        return;
    // Rows are hidden, not removed: taking them out would shift the row numbers that serve as
    // candidate indices.
    QTreeWidget *list = m_form->m_pForcingList;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setHidden(!MatchesFilter(*list->topLevelItem(row)));
}

void CPossibleForceOverlapDock::on_m_pForcingList_itemSelectionChanged()
{
    // Walks all candidates instead of only the selected ones, so that a row just deselected also
    // gets its drawing hidden. When rows and candidates do not line up, no drawing is touched and
    // nothing can be created.
    CKelvoSimulation *simulation = FindSimulation();
    if (!simulation || !RowsMatchCandidates(*simulation)) {
        m_form->m_pCreateB->setEnabled(false);
        return;
    }
    QTreeWidget *list = m_form->m_pForcingList;
    bool anySelected = false;
    for (int n = 0; n < simulation->GetSuggestedForcingCount(); ++n) {
        const QTreeWidgetItem *row = list->topLevelItem(n);
        const bool selected = row && row->isSelected();
        anySelected = anySelected || selected;
        const qint64 itemId = simulation->GetSuggestedForcing(n)->GetItemId();
        for (ISelectable *s : CSelectableManager::Instance()->GetSelectablesOfSubItem(-1, m_simulationId, itemId, -1)) {
            // Only forcing drawings: an item of another kind may carry the id.
            if (!dynamic_cast<CKelvoForcingSelectable *>(s))
                continue;
            s->SetVisible(selected, true);
            s->SetSelected(selected);
        }
    }
    m_form->m_pCreateB->setEnabled(anySelected);
    // One refresh after the loop covers all the drawings changed above.
    simulation->RefreshItems();
}

// ---------------------------------------------------------------- search

void CPossibleForceOverlapDock::on_m_pSearchB_clicked()
{
    const double angle = m_form->m_pAngleToleranceE->value();
    // An empty or blank entry falls back to the placeholder, so the value shown in grey is the one
    // the search uses.
    QString text = m_form->m_pDistanceToleranceE->text().trimmed();
    if (text.isEmpty())
        text = m_form->m_pDistanceToleranceE->placeholderText();
    bool ok = false;
    const double distance = text.toDouble(&ok);
    if (!ok || !std::isfinite(distance) || distance < 0.0) {
        SPromptMessage invalid;
        invalid.icon = PromptIcon_Critical;
        invalid.title = tr("Invalid Data");
        invalid.text = tr("The entered distance tolerance is not valid");
        Prompt::Message(FindSimulation(), invalid);
        return;
    }
    CKelvoSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = tr("Search Duration");
    question.text = tr("This action might require a significant amount of time\nContinue?");
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    if (Prompt::Message(simulation, question) != PromptButton_Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending events run, so the cursor and the closed prompt are painted before the search
    // occupies this thread.
    QCoreApplication::processEvents();
    // The question's loop may have closed the simulation.
    if (CKelvoSimulation *searched = FindSimulation())
        searched->SearchPossibleForceOverlaps(angle, distance, m_subsetOn ? m_zoneSubset : QVector<qint64>());
    // Runs even if the simulation has gone; FillList then just leaves an empty list.
    FillList();
    QApplication::restoreOverrideCursor();
}

void CPossibleForceOverlapDock::on_m_pZonesSubSetCB_clicked(bool checked)
{
    CWidgetManager *widgets = CWidgetManager::Instance();
    const qint64 simulationId = widgets->GetActiveSimulationId();
    const qint64 viewerId = widgets->GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return;
    // Set before the dialog opens, so cancelling keeps the option on together with the subset
    // stored before. Unticking leaves m_zoneSubset in place, and the next dialog starts from it.
    m_subsetOn = checked;
    if (!checked)
        return;
    // The subset is stored as item ids while the check list works with selectable ids of a viewer,
    // so ids are converted here and back again after the dialog.
    const QVector<qint64> ticked = simulation->GetSelectableIds(m_zoneSubset, viewerId);
    CCheckList dialog(nullptr);
    dialog.setWindowTitle(tr("Possible Force Overlap"));
    dialog.SetItems(true, simulationId, viewerId, tr("Select Zones' Subset To Examine"), {CKelvoItem::kZoneType},
                    ticked, {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Looked up again because the simulation may have been closed while the dialog ran.
    ISimulation *chosenIn = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (chosenIn)
        m_zoneSubset = chosenIn->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
}

// ---------------------------------------------------------------- create

void CPossibleForceOverlapDock::on_m_pCreateB_clicked()
{
    CKelvoSimulation *simulation = FindSimulation();
    if (!simulation || !RowsMatchCandidates(*simulation))
        return;
    // Collects row numbers in ascending order; RowsMatchCandidates has just confirmed that they
    // serve as candidate indices.
    QVector<qint64> rows;
    QTreeWidget *list = m_form->m_pForcingList;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected())
            rows.append(row);
    }
    if (rows.isEmpty())
        return;
    // One undo step, so that an undo takes back exactly these items.
    {
        const CSimulationChange change(simulation);
        simulation->AcceptSuggestedForcings(rows, kOverlapFewerCellsFirst, kOverlapProjectMethod);
    }
    // Refills after the change scope has ended, so the list shows what the simulation still
    // suggests.
    FillList();
}

// ---------------------------------------------------------------- binding

void CPossibleForceOverlapDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    auto *simulation = dynamic_cast<CKelvoSimulation *>(simulations->GetSimulation(simulationId));
    if (!simulation || simulation->GetModuleId() != kOverlapKelvoModuleId) {
        SetSimulationAvailable(false);
        CloseDock();
        return;
    }
    SetSimulationAvailable(true);
    // A different viewer or simulation starts afresh: empty filter, subset off, and the stored
    // subset preset to all items of the zone kind. For the same pair the user's filter and subset
    // are kept and the suggestions are pruned before the refresh.
    if (viewerId != m_viewerId || simulationId != m_simulationId) {
        // Emptied before the ids change, so the old rows are never read against the new
        // simulation's candidates.
        m_form->m_pForcingList->clear();
        m_viewerId = viewerId;
        m_simulationId = simulationId;
        m_form->m_pFilterE->clear();
        m_zoneSubset = simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind);
        m_subsetOn = false;
        m_form->m_pZonesSubSetCB->setChecked(false);
    } else {
        simulation->PrunePossibleForceOverlaps();
    }
    SlotRefreshData();
}

void CPossibleForceOverlapDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CPossibleForceOverlapDock::CloseDock()
{
    // Hides every candidate's drawing through the selection slot.
    m_form->m_pForcingList->clearSelection();
    // Reset only after the selection is cleared: the selection slot finds the simulation through
    // this id and would hide nothing once it is -1.
    m_simulationId = -1;
    m_viewerId = -1;
    hide();
}
