// The "Output" page of the solver dock: the files the solver writes, each
// with its format and timing, the post-processing parameters it holds and
// the regions of the grid it covers.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "modules/kelvo/dialogs/outputdatatypedialog.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace
{
// Builds each cell the output tables show, so that the font increase from the preferences applies
// to all of them. The item has no table yet; the setItem call that places it hands ownership to
// the table.
QTableWidgetItem *NewOutputPageItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

// Turns a file's position in the list into the key of one of its settings. The key holds the
// output's id and not its position: a file at row 0 whose id is 7 has its type under
// "Output.7.Type".
QString OutputFileKey(const CSolver &solver, qint64 file, const char *name)
{
    return QStringLiteral("Output.%1.%2").arg(solver.GetOutputId(file)).arg(QLatin1String(name));
}

// Both positions are translated to ids here too. Data entry 0 with id 3, in a file with id 7,
// keeps its lower corner under "Output.7.Data.3.IJKMin".
QString OutputDataEntryKey(const CSolver &solver, qint64 file, qint64 data, const char *name)
{
    return QStringLiteral("Output.%1.Data.%2.%3")
        .arg(solver.GetOutputId(file))
        .arg(solver.GetOutputDataId(file, data))
        .arg(QLatin1String(name));
}

// The fallback for both corners of a range. Reads and writes of IJKMin and IJKMax must pass the
// same value, and a record with neither corner reads as the single position (1, 1, 1).
const IVector3D kOutputRangeDefault(1, 1, 1);
} // namespace

// Rebuilds the name column and makes the first row current. Callers must refresh whatever depends
// on the current row themselves, because the selection handler ignores changes made here.
void CSolverDataDock::FillEntryNames(QTableWidget *table, const QStringList &names)
{
    // Placing items and moving the current cell emit the table's change signals. With the flag up,
    // the handlers don't take them for user edits; the rollback restores the earlier value on
    // return, so nested use works.
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    table->setRowCount(names.size());
    for (int n = 0; n < names.size(); ++n)
        table->setItem(n, 0, NewOutputPageItem(names.at(n)));
    if (!names.isEmpty())
        table->setCurrentCell(0, 0);
}

// Tells whether an edited cell holds a name worth storing. An empty text is rejected and the old
// name put back; an unchanged text returns false, which also filters itemChanged signals raised by
// something other than the text, such as a font change.
bool CSolverDataDock::TakeNewName(QTableWidgetItem *item, const QString &oldName)
{
    if (item->text().isEmpty()) {
        // setText emits itemChanged again, so the flag keeps the handler from treating the
        // restored name as a second edit.
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        item->setText(oldName);
        return false;
    }
    return item->text() != oldName;
}

// Returns the table's current row only if the model has an entry for it, otherwise -1. This covers
// an empty table, where currentRow is -1, and a table that still has more rows than the model: row
// 3 with a count of 3 gives -1.
qint64 CSolverDataDock::CurrentEntryRow(const QTableWidget *table, qint64 count)
{
    const qint64 row = table->currentRow();
    return row >= 0 && row < count ? row : -1;
}

// The page's single notion of which file is being edited. The result is an index into the solver's
// outputs, or -1 without a simulation or a valid row, and callers must test for that before
// building a key.
qint64 CSolverDataDock::CurrentOutputFile() const
{
    const CKelvoSimulation *simulation = Simulation();
    return simulation ? CurrentEntryRow(m_form->m_pOutputFilesTable, simulation->GetSolver().GetOutputCount()) : -1;
}

// Rebuilds the whole page from the solver. The file list has to be filled first, since the three
// refreshes after it read the current file from that table.
void CSolverDataDock::RefreshOutputTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const CSolver &solver = simulation->GetSolver();
    QStringList names;
    for (qint64 n = 0; n < solver.GetOutputCount(); ++n)
        names.append(solver.GetOutputName(n));
    FillEntryNames(f.m_pOutputFilesTable, names);
    RefreshOutputDataTab();
    RefreshOutputParameterTable();
    RefreshOutputScopeTable();
    f.m_pOutputParametersTable->clearSelection();
    f.m_pOutputScopeTable->clearSelection();
}

void CSolverDataDock::RefreshOutputDataTab()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 file = CurrentOutputFile();
    f.m_pOutputDataTab->setEnabled(file >= 0);
    if (file < 0)
        return;
    const CSolver &solver = simulation->GetSolver();
    // The setters see these changes and store what is shown; an unchanged
    // record records no undo entry.
    f.m_pOutputFileTypeCB->setCurrentIndex(int(solver.GetInt64(OutputFileKey(solver, file, "Type"), 0)));
    // Node output is item 0 and the alternative is item 1; the change handler stores index == 0,
    // so the two mappings must stay inverse.
    f.m_pOutputValuesOnCB->setCurrentIndex(solver.GetOutputWriteOnNodes(file) ? 0 : 1);
    f.m_pOutputWriteEveryCB->setCurrentIndex(int(solver.GetOutputWriteEvery(file)));
    f.m_pOutputWriteEveryAmountE->setValue(int(solver.GetOutputWriteEveryAmount(file)));
    f.m_pOutputOverwriteCB->setCurrentIndex(int(solver.GetInt64(OutputFileKey(solver, file, "Overwrite"), 0)));
}

// Lists the file's parameters that have a known name and records in m_outputParameterEntries which
// stored entry each row came from. Rows and stored entries can differ, so a row number must go
// through that list before it is used on the solver's parameters.
void CSolverDataDock::RefreshOutputParameterTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    CTableWidget *table = f.m_pOutputParametersTable;
    const qint64 file = CurrentOutputFile();
    f.m_pOutputParametersTab->setEnabled(file >= 0);
    // Cleared before the early return, so that no row mapping of the previous file survives when
    // no file is current.
    m_outputParameterEntries.clear();
    if (file < 0) {
        table->setRowCount(0);
        return;
    }
    const QStringList &names = GetOutputParameterNames(2);
    const QStringList &descriptions = GetOutputParameterDescriptions(2);
    const QStringList parameters = simulation->GetSolver().GetOutputParameterList(file);
    // Sized for the case that every name is known; the surplus rows are cut once the loop has
    // counted the real ones.
    table->setRowCount(parameters.size());
    for (int entry = 0; entry < parameters.size(); ++entry) {
        // An unknown name is left out of the table but stays in the stored list. With A, X, B
        // stored and X unknown, the rows are A and B and the mapping is 0, 2.
        const int known = names.indexOf(parameters.at(entry));
        if (known < 0)
            continue;
        const int row = m_outputParameterEntries.size();
        table->setItem(row, 0, NewOutputPageItem(parameters.at(entry)));
        // value() yields an empty string if there are fewer descriptions than names.
        table->setItem(row, 1, NewOutputPageItem(descriptions.value(known)));
        m_outputParameterEntries.append(entry);
    }
    table->setRowCount(m_outputParameterEntries.size());
}

// Shows one row per data entry of the current file: the scope in column 0 and what is written for
// it in column 1. Row k is data entry k, with nothing skipped, unlike in the parameter table.
void CSolverDataDock::RefreshOutputScopeTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    CTableWidget *table = f.m_pOutputScopeTable;
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    const qint64 file = CurrentOutputFile();
    f.m_pOutputScopeTab->setEnabled(file >= 0);
    if (file < 0 || !module) {
        table->setRowCount(0);
        return;
    }
    const CSolver &solver = simulation->GetSolver();
    const qint64 count = solver.GetOutputDataCount(file);
    table->setRowCount(int(count));
    for (qint64 k = 0; k < count; ++k) {
        // A scope id of -1 means the entry belongs to no item, and no lookup is made. An id that
        // finds no item gets the global label and icon as well.
        const qint64 scopeId = solver.GetInt64(OutputDataEntryKey(solver, file, k, "ScopeId"), -1);
        const CItem *item = scopeId == -1 ? nullptr : simulation->GetItem(scopeId, -1);
        QTableWidgetItem *scope = NewOutputPageItem(item ? item->GetFullName() : QStringLiteral("global"));
        scope->setIcon(item ? module->GetCategoryIcon(item->GetSelectableType())
                            : QIcon(QStringLiteral(":/Icons/global.png")));
        const IVector3D min = solver.GetIVector3D(OutputDataEntryKey(solver, file, k, "IJKMin"), kOutputRangeDefault);
        const IVector3D max = solver.GetIVector3D(OutputDataEntryKey(solver, file, k, "IJKMax"), kOutputRangeDefault);
        QString what;
        switch (solver.GetInt64(OutputDataEntryKey(solver, file, k, "Type"), 0)) {
        case 0:
            what = QStringLiteral("Entire Grid");
            break;
        case 1:
            // The record may come from a file: a type outside the table has
            // no name.
            what = OptionAt(GetBCTypeNames(), solver.GetInt64(OutputDataEntryKey(solver, file, k, "BCType"), 0));
            break;
        case 2: {
            // A range is flat if its corners agree on at least one axis. (1, 1, 1) - (5, 1, 3) is
            // flat because both y values are 1 and gets icon 1; (1, 1, 1) - (5, 2, 3) gets icon 8.
            // Either replaces the icon chosen from the scope item.
            const bool flat = min.x == max.x || min.y == max.y || min.z == max.z;
            scope->setIcon(module->GetCategoryIcon(flat ? 1 : 8));
            what = QStringLiteral("(%1, %2, %3) - (%4, %5, %6)")
                       .arg(min.x)
                       .arg(min.y)
                       .arg(min.z)
                       .arg(max.x)
                       .arg(max.y)
                       .arg(max.z);
            break;
        }
        default:
            break;
        }
        table->setItem(int(k), 0, scope);
        table->setItem(int(k), 1, NewOutputPageItem(what));
    }
}

void CSolverDataDock::on_m_pAddOutputFileB_clicked()
{
    qint64 row = -1;
    // The new row is known only inside the edit, so the lambda hands it out through the captured
    // variable. A false result leaves the page as it is.
    if (!EditSolver([&](CSolver &solver) { row = solver.AddOutput(true); }))
        return;
    RefreshOutputTable();
    // Runs after the refresh, which leaves row 0 current. Moving to the new row triggers the
    // selection handler, and that loads the new file's settings into the other tabs.
    if (row >= 0)
        m_form->m_pOutputFilesTable->setCurrentCell(int(row), 0);
}

void CSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    SlotDeleteItem(m_form->m_pOutputFilesTable->selectedItems(), Table_OutputFiles);
}

// Stores a name typed into the file list. Fills made by the page itself are skipped through
// m_refreshing.
void CSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item)
{
    const CKelvoSimulation *simulation = Simulation();
    if (m_refreshing || !item || !simulation)
        return;
    const qint64 file = item->row();
    // The row is checked against the solver before it is used as an output index.
    if (file < 0 || file >= simulation->GetSolver().GetOutputCount())
        return;
    if (!TakeNewName(item, simulation->GetSolver().GetOutputName(file)))
        return;
    const QString text = item->text();
    EditSolver([&](CSolver &solver) { solver.SetOutputName(file, text); });
}

// Reloads the dependent tabs when another file is selected. During a fill it does nothing, because
// RefreshOutputTable makes the same calls once the list is complete.
void CSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged()
{
    if (m_refreshing)
        return;
    RefreshOutputDataTab();
    RefreshOutputParameterTable();
    RefreshOutputScopeTable();
    m_form->m_pOutputParametersTable->clearSelection();
    m_form->m_pOutputScopeTable->clearSelection();
}

void CSolverDataDock::on_m_pOutputFileTypeCB_currentIndexChanged(int index)
{
    const qint64 file = CurrentOutputFile();
    // A combo shown a stored value it has no item for reports -1.
    if (m_refreshing || file < 0 || index < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetInt64(OutputFileKey(solver, file, "Type"), index, 0); });
}

void CSolverDataDock::on_m_pOutputValuesOnCB_currentIndexChanged(int index)
{
    const qint64 file = CurrentOutputFile();
    if (m_refreshing || file < 0 || index < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetBool(OutputFileKey(solver, file, "WriteOnNodes"), index == 0, true); });
}

void CSolverDataDock::on_m_pOutputWriteEveryCB_currentIndexChanged(int index)
{
    Ui_CSolverDataDock &f = *m_form;
    // The amount applies only to item 2. This comes before the early returns so that the fields
    // also follow the combo when nothing is to be stored, as with index -1.
    f.m_pOutputWriteEveryAmountT->setEnabled(index == 2);
    f.m_pOutputWriteEveryAmountE->setEnabled(index == 2);
    const qint64 file = CurrentOutputFile();
    if (m_refreshing || file < 0 || index < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetInt64(OutputFileKey(solver, file, "WriteEvery"), index, 1); });
}

void CSolverDataDock::on_m_pOutputWriteEveryAmountE_valueChanged(int value)
{
    const qint64 file = CurrentOutputFile();
    if (file < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetInt64(OutputFileKey(solver, file, "WriteEveryAmount"), value, 1); });
}

void CSolverDataDock::on_m_pOutputOverwriteCB_currentIndexChanged(int index)
{
    const qint64 file = CurrentOutputFile();
    if (file < 0 || index < 0)
        return;
    EditSolver([&](CSolver &solver) { solver.SetInt64(OutputFileKey(solver, file, "Overwrite"), index, 0); });
}

// Lets the user pick several parameters from a two-column list. Callers use the returned rows as
// indexes into names; an empty result means either a cancel or an accepted dialog with nothing
// selected.
QVector<int> CSolverDataDock::PickHelpParameters(const QString &icon, const QString &title, const QStringList &names,
                                                 const QStringList &descriptions)
{
    CListDialog dialog(this);
    dialog.setWindowIcon(QIcon(icon));
    dialog.setWindowTitle(title);
    dialog.SetColumnCount(2);
    dialog.SetHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Description")});
    dialog.SetRows(names, 0, false);
    // The columns must be as long as each other.
    QStringList texts = descriptions.mid(0, names.size());
    while (texts.size() < names.size())
        texts.append(QString());
    dialog.SetRows(texts, 1, false);
    dialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.SetFilterEnabled(true, false);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return {};
    return dialog.GetSelectedRows();
}

void CSolverDataDock::on_m_pAddOutputParameterB_clicked()
{
    const qint64 file = CurrentOutputFile();
    if (file < 0)
        return;
    // The same list that RefreshOutputParameterTable checks names against, so whatever is picked
    // here also shows up in the table.
    const QStringList &names = GetOutputParameterNames(2);
    const QVector<int> rows = PickHelpParameters(QStringLiteral(":/Icons/save.png"),
                                                 QStringLiteral("Choose desired output parameters"), names,
                                                 GetOutputParameterDescriptions(2));
    if (rows.isEmpty())
        return;
    EditSolver([&](CSolver &solver) {
        QStringList parameters = solver.GetOutputParameterList(file);
        for (int row : rows) {
            const QString name = names.value(row);
            // value() gives an empty string for a row outside the list, which is dropped, and a
            // name the file already has isn't added twice. New names go to the end, so existing
            // entries keep their positions.
            if (!name.isEmpty() && !parameters.contains(name))
                parameters.append(name);
        }
        solver.SetOutputParameterList(file, parameters);
    });
    RefreshOutputParameterTable();
}

void CSolverDataDock::on_m_pAddOutputGlobalScopeB_clicked()
{
    const qint64 file = CurrentOutputFile();
    if (file < 0)
        return;
    COutputDataTypeDialog dialog(this);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The entry is added and filled within one edit. AddOutputData returns its index, which the
    // setters need, and scope id -1 is what the scope table shows as global.
    EditSolver([&](CSolver &solver) {
        const qint64 k = solver.AddOutputData(file);
        solver.SetOutputDataScopeId(file, k, -1);
        solver.SetOutputDataType(file, k, dialog.GetBoundaryFlag());
        solver.SetOutputDataBCType(file, k, dialog.GetBCType());
    });
    RefreshOutputScopeTable();
}

// Adds data entries for dropped items and grid ranges to the current file. The three range lists
// run in parallel, with position r in each describing the same range. The dialog is shown once and
// its answer applies to every item; a drop with ranges only asks nothing.
void CSolverDataDock::AddOutputScopes(const QVector<qint64> &itemIds, const QVector<qint64> &rangeItemIds,
                                      const QVector<IVector3D> &rangeMins, const QVector<IVector3D> &rangeMaxs)
{
    if (itemIds.isEmpty() && rangeItemIds.isEmpty())
        return;
    const qint64 file = CurrentOutputFile();
    if (file < 0)
        return;
    qint64 type = 0;
    qint64 bcType = 0;
    if (!itemIds.isEmpty()) {
        // Asked before the step opens: a cancel stores nothing, the ranges
        // of the same drop included.
        COutputDataTypeDialog dialog(this);
        if (DialogRunner::Run(dialog) != QDialog::Accepted)
            return;
        type = dialog.GetBoundaryFlag();
        bcType = dialog.GetBCType();
    }
    // Only ranges complete in all three lists are added: 3 ids with 2 lower and 3 upper corners
    // give 2 entries.
    const int ranges = std::min({rangeItemIds.size(), rangeMins.size(), rangeMaxs.size()});
    EditSolver([&](CSolver &solver) {
        for (qint64 id : itemIds) {
            const qint64 k = solver.AddOutputData(file);
            solver.SetOutputDataScopeId(file, k, id);
            solver.SetOutputDataType(file, k, type);
            solver.SetOutputDataBCType(file, k, bcType);
        }
        for (int r = 0; r < ranges; ++r) {
            const qint64 k = solver.AddOutputData(file);
            solver.SetOutputDataScopeId(file, k, rangeItemIds.at(r));
            // Type 2 is the case in which the scope table reads the two corners, so a range never
            // uses the type chosen in the dialog.
            solver.SetOutputDataType(file, k, 2);
            solver.SetIVector3D(OutputDataEntryKey(solver, file, k, "IJKMin"), rangeMins.at(r), kOutputRangeDefault);
            solver.SetIVector3D(OutputDataEntryKey(solver, file, k, "IJKMax"), rangeMaxs.at(r), kOutputRangeDefault);
        }
    });
    RefreshOutputScopeTable();
}
