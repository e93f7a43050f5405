// The "Log" page of the solver dock: the log files the solver writes, how
// often each is written and its pairs of a log parameter and a scope.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/solver.h"
#include "ui/widgets/tablewidget.h"

#include <QCursor>

namespace
{
// Cells made by hand have to receive the user's font increase here. The caller owns the new item
// until a table takes it over through setItem.
QTableWidgetItem *NewLogPageItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

// Built from the log's id, not its row: a log with id 7 shown in row 2 uses "Log.7.WriteEvery".
// The row number must not be put into the key directly.
QString LogWriteEveryKey(const CSolver &solver, qint64 log)
{
    return QStringLiteral("Log.%1.WriteEvery").arg(solver.GetLogId(log));
}
} // namespace

// The common way from the table to the record: the result is a log index, or a negative number
// when no simulation or no usable row is there. Callers test for below zero before they use it.
qint64 CSolverDataDock::CurrentLogFile() const
{
    const CKelvoSimulation *simulation = Simulation();
    return simulation ? CurrentEntryRow(m_form->m_pLogFileTable, simulation->GetSolver().GetLogCount()) : -1;
}

void CSolverDataDock::RefreshLogTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const CSolver &solver = simulation->GetSolver();
    // Names are collected in log order, so table row n stands for log n. The current log, renaming
    // and adding rely on this.
    QStringList names;
    for (qint64 n = 0; n < solver.GetLogCount(); ++n)
        names.append(solver.GetLogName(n));
    // The table has to be filled before the two refreshes that follow, since both ask it for the
    // current row.
    FillEntryNames(f.m_pLogFileTable, names);
    RefreshLogDataTab();
    RefreshLogParameterTable();
    f.m_pLogParameterTable->clearSelection();
}

void CSolverDataDock::RefreshLogDataTab()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 log = CurrentLogFile();
    // Without a current log the tab is disabled and its buttons keep their last state, as there is
    // no setting to show.
    f.m_pLogDataTab->setEnabled(log >= 0);
    if (log < 0)
        return;
    const CSolver &solver = simulation->GetSolver();
    // Checking by program sends no click, so nothing is stored.
    switch (solver.GetInt64(LogWriteEveryKey(solver, log), 0)) {
    case 0:
        f.m_pLogWriteEveryIterationCB->setChecked(true);
        break;
    case 1:
        f.m_pLogWriteEveryStepCB->setChecked(true);
        break;
    case 2:
        f.m_pLogWriteEveryCycleCB->setChecked(true);
        break;
    // A stored value other than 0, 1 or 2 matches no button, and the present choice stays visible.
    default:
        break;
    }
}

// Shows the parameter and scope pairs of the current log. Parameters with unknown names are left
// out, so rows and stored entries can drift apart; m_logParameterEntries records which entry each
// row stands for.
void CSolverDataDock::RefreshLogParameterTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    CTableWidget *table = f.m_pLogParameterTable;
    const qint64 log = CurrentLogFile();
    f.m_pLogParametersTab->setEnabled(log >= 0);
    // The module supplies the icons of the scope items. Without it the table is emptied, just as
    // when no log is selected.
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    // Cleared before the early return, so that the row mapping is empty whenever the table is.
    m_logParameterEntries.clear();
    if (log < 0 || !module) {
        table->setRowCount(0);
        return;
    }
    const CSolver &solver = simulation->GetSolver();
    // The two lists belong together by position: scope n applies to parameter n.
    const QStringList parameters = solver.GetLogParameterList(log);
    const QVector<qint64> scopes = solver.GetLogScopeIdList(log);
    const QStringList &names = GetLogParameterNames(2);
    // Cells can be placed only in existing rows, so there is room for all entries at first; the
    // surplus is cut off at the end.
    table->setRowCount(parameters.size());
    for (int entry = 0; entry < parameters.size(); ++entry) {
        if (!names.contains(parameters.at(entry)))
            continue;
        // A parameter without a scope entry reads as the whole simulation.
        const qint64 scopeId = scopes.value(entry, -1);
        // Ids with a keyword of their own show that keyword. Others are looked up as items, and an
        // id that leads to no item is shown as "Global" with the global icon.
        QString text = GetLogScopeKeyword(scopeId);
        const CItem *item = nullptr;
        if (text.isEmpty()) {
            item = simulation->GetItem(scopeId, -1);
            text = item ? item->GetFullName() : QStringLiteral("Global");
        }
        QTableWidgetItem *scope = NewLogPageItem(text);
        scope->setIcon(item ? module->GetCategoryIcon(item->GetSelectableType())
                            : QIcon(QStringLiteral(":/Icons/global.png")));
        // The number of entries accepted so far is the next free row, so the append has to follow
        // the two setItem calls. If entry 1 of three is unknown, entries 0 and 2 land in rows 0
        // and 1 and the mapping holds 0 and 2.
        const int row = m_logParameterEntries.size();
        table->setItem(row, 0, NewLogPageItem(parameters.at(entry)));
        table->setItem(row, 1, scope);
        m_logParameterEntries.append(entry);
    }
    table->setRowCount(m_logParameterEntries.size());
}

// Shared by the three buttons. The numbers they pass must agree with the cases in
// RefreshLogDataTab, or a reopened page would mark a different button than the one clicked.
void CSolverDataDock::SetLogWriteEvery(qint64 value)
{
    const qint64 log = CurrentLogFile();
    if (log < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetInt64(LogWriteEveryKey(solver, log), value, 0); });
}

void CSolverDataDock::on_m_pLogWriteEveryIterationCB_clicked()
{
    SetLogWriteEvery(0);
}

void CSolverDataDock::on_m_pLogWriteEveryStepCB_clicked()
{
    SetLogWriteEvery(1);
}

void CSolverDataDock::on_m_pLogWriteEveryCycleCB_clicked()
{
    SetLogWriteEvery(2);
}

void CSolverDataDock::on_m_pAddLogFileB_clicked()
{
    // Filled in from inside the edit, which works because the edit runs before EditSolver returns.
    // It stays -1 if no row was assigned.
    qint64 row = -1;
    if (!EditSolver([&](CSolver &solver) { row = solver.AddLog(); }))
        return;
    // The new row exists in the table only after this refresh, so selecting it has to wait until
    // then.
    RefreshLogTable();
    if (row >= 0)
        m_form->m_pLogFileTable->setCurrentCell(int(row), 0);
}

void CSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    SlotDeleteItem(m_form->m_pLogFileTable->selectedItems(), Table_LogFiles);
}

void CSolverDataDock::on_m_pLogFileTable_itemChanged(QTableWidgetItem *item)
{
    // Cells written by program send this signal too, and the refresh flag keeps them from being
    // taken for a renaming.
    const CKelvoSimulation *simulation = Simulation();
    if (m_refreshing || !item || !simulation)
        return;
    const qint64 log = item->row();
    // A row past the last log has no record behind it and is ignored.
    if (log < 0 || log >= simulation->GetSolver().GetLogCount())
        return;
    // Gets the stored name to compare with or go back to; if it reports no new name, the record is
    // left alone. The text is read from the cell afterwards, not before.
    if (!TakeNewName(item, simulation->GetSolver().GetLogName(log)))
        return;
    const QString text = item->text();
    EditSolver([&](CSolver &solver) {
        solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(log)), text, QString());
    });
}

void CSolverDataDock::on_m_pLogFileTable_itemSelectionChanged()
{
    if (m_refreshing)
        return;
    // Both tabs describe the current log, so a new selection reloads them together, and a
    // parameter selection made for the previous log is dropped.
    RefreshLogDataTab();
    RefreshLogParameterTable();
    m_form->m_pLogParameterTable->clearSelection();
}

void CSolverDataDock::AddLogParameters(const QVector<qint64> &scopeIds)
{
    if (scopeIds.isEmpty())
        return;
    // Checked before the picker opens, so the user is not asked to choose parameters that could
    // not be stored.
    const qint64 log = CurrentLogFile();
    if (log < 0)
        return;
    const QStringList &names = GetLogParameterNames(2);
    // The picker answers with positions in the name list it was given, so the same list must be
    // used to turn them back into names.
    const QVector<int> rows = PickHelpParameters(QStringLiteral(":/Icons/log.png"),
                                                 QStringLiteral("Choose desired log parameters"), names,
                                                 GetLogParameterDescriptions(2));
    if (rows.isEmpty())
        return;
    // Adds one entry for each combination of chosen parameter and scope: two parameters and three
    // scopes give six. A name and its scope are appended in the same step, so both lists grow by
    // the same amount, and existing entries are kept.
    EditSolver([&](CSolver &solver) {
        QStringList parameters = solver.GetLogParameterList(log);
        QVector<qint64> scopes = solver.GetLogScopeIdList(log);
        for (int row : rows) {
            for (qint64 scopeId : scopeIds) {
                parameters.append(names.value(row));
                scopes.append(scopeId);
            }
        }
        solver.SetLogParameterList(log, parameters);
        solver.SetLogScopeIdList(log, scopes);
    });
    RefreshLogParameterTable();
}

void CSolverDataDock::on_m_pAddGlobalLogScopeB_clicked()
{
    SPromptMenu menu;
    // The order of these texts is what the scope id is computed from: "All Bodies" at position 2
    // gives -1 - 2 = -3. A new text in the middle would shift the ids of those after it.
    menu.entries = QStringList{QStringLiteral("Global"), QStringLiteral("All Zones"), QStringLiteral("All Bodies"),
                               QStringLiteral("All Formations")};
    menu.position = QCursor::pos();
    const int chosen = Prompt::Menu(nullptr, menu);
    if (chosen < 0 || chosen >= menu.entries.size())
        return;
    // -1 the whole simulation, -2 to -4 all zones, bodies, formations.
    AddLogParameters({-1 - chosen});
}
