// The "Output", "Table" and "Log" pages of the Fenro solver dock: the entry
// lists of the solver record's result files, probe tables and logs, each
// entry's data and the parameters it requests, chosen in the scope dialog.

#include "modules/fenro/fenrosolverdatadock.h"
#include "ui_fenrosolverdatadock.h"

#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/fenro/fenroscopedialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/solverfiles/model/recordscopes.h"
#include "modules/solverfiles/model/tablepoints.h"
#include "modules/unstructured/unsparameterdrophandler.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <functional>

namespace
{
// The codes of the combos that store a code rather than a position, in
// their items' order.
const QVector<qint64> kFenroOutputTypeCodes{0, 1};
// Reading turns a code into a combo position with indexOf, storing turns a position into a code
// with at. A code missing from the list gives -1, which leaves the combo without a choice.
const QVector<qint64> kFenroTableTypeCodes{0, 1, 2};
// ApplyTableTypeRule compares this and the next constant with the combo's position, not with the
// stored code. That works while the list above holds each code at the position of the same number.
constexpr int kFenroTableTypeRay = 0;
constexpr int kFenroTableTypeBoundary = 2;

// Group "Table", id 4 and key "BCName" give "Table.4.BCName". The id comes from GetSubPackIds; a
// row number would address the wrong entry as soon as an earlier one was removed.
QString FenroEntryKey(const QString &group, qint64 id, const char *key)
{
    return QStringLiteral("%1.%2.%3").arg(group).arg(id).arg(QLatin1String(key));
}

// The text of a parameter's scope column; empty when the scope names an
// item or boundary that no longer exists.
QString FenroScopeText(const ISimulation &simulation, const IVector3D &scope)
{
    // x selects the section, y holds an item id and z is what GetBCName receives for a boundary;
    // the sections from Solve on use neither y nor z. The empty text is more than a blank label:
    // refreshFileParameters leaves such a parameter out of its table, and a section unknown here
    // is left out in the same way.
    switch (scope.x) {
    case FenroHelpSection_Blocks: {
        const CItem *item = simulation.GetItem(scope.y, -1);
        return item ? item->GetFullName() : QString();
    }
    case FenroHelpSection_BoundaryCondition: {
        const CItem *item = simulation.GetItem(scope.y, -1);
        return item ? item->GetBCName(scope.z) : QString();
    }
    case FenroHelpSection_Solve:
        return QStringLiteral("Solver");
    case FenroHelpSection_EnergyEq:
        return QStringLiteral("Ablation Energy Eq System");
    case FenroHelpSection_Gas:
        return QStringLiteral("Ablation Gas System");
    case FenroHelpSection_Decomposition:
        return QStringLiteral("Ablation Decomposition System");
    case FenroHelpSection_GridMovement:
        return QStringLiteral("Ablation Grid Movement System");
    default:
        return QString();
    }
}

// The flags replace the item's defaults, so whatever the caller leaves out is switched off. The
// parameter cells are read-only because their flags lack ItemIsEditable.
QTableWidgetItem *NewFenroEntryItem(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

// The distinct rows of the items, highest first.
QVector<int> FenroRowsDescending(const QList<QTableWidgetItem *> &items)
{
    QVector<int> rows;
    for (const QTableWidgetItem *item : items) {
        // Null items, and items that no longer belong to a table, count as -1 and are dropped. A
        // selection holds one item per cell, so the test below keeps a row from being listed once
        // per column: cells in rows 1, 3, 3 and 0 give 3, 1, 0.
        const int row = item && item->tableWidget() ? item->row() : -1;
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}
} // namespace

// Ties the three pages to their widgets. Until this has run, page.files is null and CurrentEntry
// answers -1, which keeps early signals from storing anything.
void CFenroSolverDataDock::SetUpEntryPages()
{
    Ui::CFenroSolverDataDock &form = *m_form;
    // The pages share the code below. Where they differ, that code compares a page's address with
    // m_logs or m_outputs, so a page has to be passed by reference; a copy would be taken for the
    // Table page.
    m_outputs = {QStringLiteral("Output"), CFenroScopeDialog::EntryKind_Output, Table_OutputFiles,
                 form.m_pOutputFilesTable, form.m_pOutputParametersTable, form.m_pOutputTabWidget, {}};
    m_logs = {QStringLiteral("Log"), CFenroScopeDialog::EntryKind_Log, Table_LogFiles,
              form.m_pLogFilesTable, form.m_pLogParametersTable, form.m_pLogTabWidget, {}};
    m_tables = {QStringLiteral("Table"), CFenroScopeDialog::EntryKind_Table, Table_TableFiles,
                form.m_pTableFilesTable, form.m_pTableParametersTable, form.m_pTableTabWidget, {}};

    // The index in this list becomes the table's id, so the order must follow the values of the
    // Table_ constants that EntryPageOfTable and SlotDeleteItem switch on. A table inserted in the
    // middle would shift the ids after it and send deletions to the wrong page.
    const QList<CTableWidget *> tables = {form.m_pOutputFilesTable, form.m_pOutputParametersTable,
                                          form.m_pLogFilesTable,    form.m_pLogParametersTable,
                                          form.m_pTableFilesTable,  form.m_pTableParametersTable,
                                          form.m_pAblationFilesTable};
    for (int id = 0; id < tables.size(); ++id) {
        tables.at(id)->SetTableId(id);
        connect(tables.at(id), &CTableWidget::SignalDeleteItem, this, &CFenroSolverDataDock::SlotDeleteItem);
    }
    // The lambda reads m_simulationId when it is called, so the handler follows the dock to
    // another simulation; a captured copy would stay with the first one.
    m_parameterDrops = new CParameterDropHandler({Table_OutputParameters, Table_LogParameters},
                                                 [this] { return m_simulationId; }, this);
    for (CTableWidget *table : {form.m_pOutputParametersTable, form.m_pLogParametersTable,
                                form.m_pTableParametersTable})
        table->SetMimeDataHandler(m_parameterDrops);
}

void CFenroSolverDataDock::RefreshEntryPages()
{
    refreshFiles(m_outputs);
    refreshFiles(m_logs);
    refreshFiles(m_tables);
}

// Returns a reference to the member itself, which the address comparisons elsewhere depend on. An
// id that fits neither of the first two pages yields the Table page, so the caller has to check
// the id before acting on the result.
CFenroSolverDataDock::SEntryPage &CFenroSolverDataDock::EntryPageOfTable(qint64 tableId)
{
    switch (tableId) {
    case Table_OutputFiles:
    case Table_OutputParameters:
        return m_outputs;
    case Table_LogFiles:
    case Table_LogParameters:
        return m_logs;
    default:
        return m_tables;
    }
}

// Gives the position of the chosen entry among the ids of its group, or -1 when there is none. A
// result of 0 or more also means that the simulation exists and that GetSubPackIds has an id at
// that position, which callers use without checking again.
int CFenroSolverDataDock::CurrentEntry(const SEntryPage &page) const
{
    // The combos fire while the form is filled, before the pages are set up.
    if (!page.files)
        return -1;
    const CFenroSimulation *simulation = FindSimulation();
    const int row = page.files->currentRow();
    // The table can lag behind the record, so the row is also checked against the number of
    // entries that exist now.
    if (!simulation || row < 0 || row >= simulation->GetSolver().GetSubPackIds(page.group).size())
        return -1;
    return row;
}

// ---- refresh

void CFenroSolverDataDock::refreshFiles(SEntryPage &page)
{
    const CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The data widgets are filled under the flag too: their handlers would
    // otherwise store what is shown (a spin box clamps what it shows).
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CFenroSolver &solver = simulation->GetSolver();
    // Row n shows the entry at position n of this list. CurrentEntry, RenameEntry and
    // SlotDeleteItem rely on that order to get from a row back to an id.
    const QVector<qint64> ids = solver.GetSubPackIds(page.group);
    page.files->setRowCount(ids.size());
    for (int row = 0; row < ids.size(); ++row) {
        const QString name = solver.GetString(FenroEntryKey(page.group, ids.at(row), "Name"),
                                              QStringLiteral("NONAME"));
        page.files->setItem(row, 0,
                            NewFenroEntryItem(name, Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    }
    // The signal this may emit is ignored under the flag, so the data and parameters are refreshed
    // by the direct calls below. A refresh therefore ends on the first entry, whichever one was
    // chosen before.
    if (!ids.isEmpty())
        page.files->setCurrentCell(0, 0);
    refreshFileData(page);
    refreshFileParameters(page);
    page.parameters->clearSelection();
}

// Loads the chosen entry's values into the widgets of its page, or disables the page's tabs when
// no entry is chosen. The defaults given here match those in the storing handlers further down; a
// change to one needs the same change in the other.
void CFenroSolverDataDock::refreshFileData(SEntryPage &page)
{
    const CFenroSimulation *simulation = FindSimulation();
    const int entry = CurrentEntry(page);
    page.tabs->setEnabled(entry >= 0);
    if (entry < 0)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CFenroSolver &solver = simulation->GetSolver();
    const qint64 id = solver.GetSubPackIds(page.group).at(entry);
    // Values are narrowed to int because the spin boxes and combos take no more.
    const auto integer = [&](const char *key, qint64 defaultValue) {
        return static_cast<int>(solver.GetInt64(FenroEntryKey(page.group, id, key), defaultValue));
    };
    Ui::CFenroSolverDataDock &form = *m_form;
    if (&page == &m_logs) {
        form.m_pLogWriteIntervalCB->setCurrentIndex(integer("WriteInterval", 0));
        form.m_pLogWriteToTerminalCB->setCurrentIndex(
            solver.GetBool(FenroEntryKey(page.group, id, "WriteToScreen"), false) ? 1 : 0);
    } else if (&page == &m_outputs) {
        form.m_pOutputWriteIntervalE->setValue(integer("WriteInterval", 200));
        form.m_pOutputPositionStampCB->setCurrentIndex(integer("PositionStamp", 1));
        // The code is turned into a position; an unknown one gives -1 and shows no format, without
        // altering the record.
        form.m_pOutputFileFormatCB->setCurrentIndex(kFenroOutputTypeCodes.indexOf(integer("Type", 0)));
    } else {
        form.m_pTableWriteIntervalE->setValue(integer("WriteInterval", 200));
        form.m_pTablePositionStampCB->setCurrentIndex(integer("PositionStamp", 1));
        form.m_pTableShapeCB->setCurrentIndex(integer("Shape", 0));
        form.m_pTableTypeCB->setCurrentIndex(kFenroTableTypeCodes.indexOf(integer("Type", 0)));
        // A point the file leaves out shows no number, only "Default".
        const QStringList start = TablePointTexts(solver, page.group, id, QStringLiteral("StartingPoint"));
        const QStringList end = TablePointTexts(solver, page.group, id, QStringLiteral("EndPoint"));
        form.m_pStartingPointXE->setText(start.at(0));
        form.m_pStartingPointYE->setText(start.at(1));
        form.m_pStartingPointZE->setText(start.at(2));
        form.m_pEndPointXE->setText(end.at(0));
        form.m_pEndPointYE->setText(end.at(1));
        form.m_pEndPointZE->setText(end.at(2));
        form.m_pBCNameE->setText(solver.GetString(FenroEntryKey(page.group, id, "BCName"), QString()));
    }
}

// Shows those requested parameters whose scope still exists and whose name is in the catalogue.
// The others stay in the record untouched, and shownPositions remembers which position each filled
// row stands for.
void CFenroSolverDataDock::refreshFileParameters(SEntryPage &page)
{
    const CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // Cleared before the early return below, so that no row is left pointing at a position of the
    // entry shown before.
    page.shownPositions.clear();
    const int entry = CurrentEntry(page);
    page.tabs->setEnabled(entry >= 0);
    page.parameters->clearContents();
    if (entry < 0) {
        page.parameters->setRowCount(0);
        return;
    }
    const CFenroSolver &solver = simulation->GetSolver();
    const QStringList parameters = RecordScopes::ParameterList(solver, page.group, entry);
    const QVector<IVector3D> scopes = RecordScopes::ScopeInfoList(solver, page.group, entry);
    const bool log = &page == &m_logs;
    // The table gets a row for each parameter, hidden ones included, and filled rows close up at
    // the top. If the second of three is hidden, rows 0 and 1 show the first and third, row 2
    // stays empty, and shownPositions holds 0 and 2.
    page.parameters->setRowCount(parameters.size());
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The two lists belong together by index. Should their lengths differ, the loop ends with the
    // shorter one.
    for (int position = 0; position < parameters.size() && position < scopes.size(); ++position) {
        const IVector3D &scope = scopes.at(position);
        const QString scopeText = FenroScopeText(*simulation, scope);
        if (scopeText.isEmpty())
            continue;
        const int section = static_cast<int>(scope.x);
        // Logs and plots have separate keyword lists, and the descriptions fetched below must come
        // from the same kind, since the index found in one is used in the other.
        const QStringList &names = log ? GetFenroLogKeywords(section) : GetFenroPlotKeywords(section);
        const int catalogued = names.indexOf(parameters.at(position));
        if (catalogued < 0)
            continue;
        const QStringList &descriptions = log ? GetFenroLogDescriptions(section) : GetFenroPlotDescriptions(section);
        // The next free row is the number of positions recorded so far. The position must be
        // appended after the row is filled, or this row's number would be off by one.
        const int row = page.shownPositions.size();
        QTableWidgetItem *scopeItem = NewFenroEntryItem(scopeText, flags);
        scopeItem->setIcon(GetFenroHelpSectionIcon(section));
        page.parameters->setItem(row, 0, scopeItem);
        page.parameters->setItem(row, 1, NewFenroEntryItem(parameters.at(position), flags));
        page.parameters->setItem(row, 2, NewFenroEntryItem(descriptions.value(catalogued), flags));
        page.shownPositions.append(position);
    }
}

// ---- entries

void CFenroSolverDataDock::AddEntry(SEntryPage &page)
{
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    CFenroSolver &solver = simulation->GetSolver();
    simulation->BeginChange();
    const qint64 position = &page == &m_logs      ? solver.AddLog()
                            : &page == &m_outputs ? solver.AddOutput()
                                                  : solver.AddTable();
    simulation->EndChange(false);
    refreshFiles(page);
    // The refresh has chosen the first entry. Outside the flag, moving to the new row runs
    // SelectEntry, which loads its data; a first entry at row 0 is already current and was loaded
    // by the refresh.
    page.files->setCurrentCell(static_cast<int>(position), 0);
}

// Stores an edited name under the id of the entry in that row. Filling the list also emits
// itemChanged, which is why a refresh in progress counts as having no simulation.
void CFenroSolverDataDock::RenameEntry(SEntryPage &page, QTableWidgetItem *item)
{
    CFenroSimulation *simulation = m_refreshing ? nullptr : FindSimulation();
    if (!simulation || !item)
        return;
    const QVector<qint64> ids = simulation->GetSolver().GetSubPackIds(page.group);
    if (item->row() < 0 || item->row() >= ids.size())
        return;
    const QString key = FenroEntryKey(page.group, ids.at(item->row()), "Name");
    const QString stored = simulation->GetSolver().GetString(key, QStringLiteral("NONAME"));
    const QString text = item->text();
    if (text.isEmpty()) {
        // An empty name is refused and the stored one put back. The flag keeps this setText from
        // calling the handler again.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        item->setText(stored);
        return;
    }
    // itemChanged also reports changes other than text, such as a new font, so an unchanged name
    // must not open a change.
    if (text == stored)
        return;
    simulation->BeginChange();
    simulation->GetSolver().SetString(key, text, QString());
    simulation->EndChange(false);
}

// Loads the entry the user moved to. During a refresh it does nothing, since refreshFiles makes
// the same calls itself once the list is complete.
void CFenroSolverDataDock::SelectEntry(SEntryPage &page)
{
    if (m_refreshing)
        return;
    refreshFileData(page);
    refreshFileParameters(page);
    page.parameters->clearSelection();
}

// Lets the user choose the entry's parameters in the scope dialog and, once accepted, replaces
// both stored lists with the dialog's.
void CFenroSolverDataDock::ChooseParameters(SEntryPage &page)
{
    CFenroSimulation *simulation = FindSimulation();
    const int entry = CurrentEntry(page);
    if (!simulation || entry < 0)
        return;
    CFenroScopeDialog dialog;
    dialog.SetUp(m_simulationId, entry, page.scopeKind, {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the simulation.
    simulation = FindSimulation();
    if (!simulation || CurrentEntry(page) != entry)
        return;
    simulation->BeginChange();
    // Names and scopes match by index, so both lists are written within one change; replacing just
    // one would pair names with foreign scopes.
    RecordScopes::SetParameterList(simulation->GetSolver(), page.group, entry, dialog.GetParameterList());
    RecordScopes::SetScopeInfoList(simulation->GetSolver(), page.group, entry, dialog.GetScopeInfoList());
    simulation->EndChange(false);
    refreshFileParameters(page);
}

// The common path of the entry data handlers. It resolves the chosen entry to a prefix such as
// "Table.4." with the dot included, so a handler only appends its key, and runs the callable
// between BeginChange and EndChange. During a refresh, or without a chosen entry, nothing is
// stored. The callable is not kept, so it may capture the handler's arguments by reference.
template <typename Write>
void CFenroSolverDataDock::StoreEntryValue(const SEntryPage &page, Write write)
{
    if (m_refreshing)
        return;
    CFenroSimulation *simulation = FindSimulation();
    const int entry = CurrentEntry(page);
    if (!simulation || entry < 0)
        return;
    CFenroSolver &solver = simulation->GetSolver();
    const QString prefix =
        QStringLiteral("%1.%2.").arg(page.group).arg(solver.GetSubPackIds(page.group).at(entry));
    simulation->BeginChange();
    write(solver, prefix);
    simulation->EndChange(false);
}

void CFenroSolverDataDock::on_m_pAddOutputFileB_clicked() { AddEntry(m_outputs); }
void CFenroSolverDataDock::on_m_pAddTableFileB_clicked() { AddEntry(m_tables); }
void CFenroSolverDataDock::on_m_pAddLogFileB_clicked() { AddEntry(m_logs); }

// The three remove buttons hand their selected cells to SlotDeleteItem, the slot also connected to
// the tables' own delete signal, so both ways share one behaviour.
void CFenroSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    SlotDeleteItem(m_form->m_pOutputFilesTable->selectedItems(), Table_OutputFiles);
}

void CFenroSolverDataDock::on_m_pRemoveTableFileB_clicked()
{
    SlotDeleteItem(m_form->m_pTableFilesTable->selectedItems(), Table_TableFiles);
}

void CFenroSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    SlotDeleteItem(m_form->m_pLogFilesTable->selectedItems(), Table_LogFiles);
}

void CFenroSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item) { RenameEntry(m_outputs, item); }
void CFenroSolverDataDock::on_m_pTableFilesTable_itemChanged(QTableWidgetItem *item) { RenameEntry(m_tables, item); }
void CFenroSolverDataDock::on_m_pLogFilesTable_itemChanged(QTableWidgetItem *item) { RenameEntry(m_logs, item); }

void CFenroSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged() { SelectEntry(m_outputs); }
void CFenroSolverDataDock::on_m_pTableFilesTable_itemSelectionChanged() { SelectEntry(m_tables); }
void CFenroSolverDataDock::on_m_pLogFilesTable_itemSelectionChanged() { SelectEntry(m_logs); }

void CFenroSolverDataDock::on_m_pAddOutputParameterB_clicked() { ChooseParameters(m_outputs); }
void CFenroSolverDataDock::on_m_pAddTableParameterB_clicked() { ChooseParameters(m_tables); }
void CFenroSolverDataDock::on_m_pAddLogParameterB_clicked() { ChooseParameters(m_logs); }

// ---- entry data

void CFenroSolverDataDock::on_m_pOutputWriteIntervalE_valueChanged(int value)
{
    // valueChanged also fires when refreshFileData sets the box; the flag tested in
    // StoreEntryValue is what keeps that from being stored.
    StoreEntryValue(m_outputs, [value](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), value, 200);
    });
}

void CFenroSolverDataDock::on_m_pOutputPositionStampCB_currentIndexChanged(int position)
{
    // The combo's position is itself the stored value here, unlike the format and type combos, so
    // reordering its items would change the meaning of existing records.
    StoreEntryValue(m_outputs, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("PositionStamp"), position, 1);
    });
}

void CFenroSolverDataDock::on_m_pOutputFileFormatCB_currentIndexChanged(int position)
{
    // An emptied or cleared combo reports -1, for which the code list has no element.
    if (position < 0 || position >= kFenroOutputTypeCodes.size())
        return;
    StoreEntryValue(m_outputs, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Type"), kFenroOutputTypeCodes.at(position), 0);
    });
}

void CFenroSolverDataDock::on_m_pTableWriteIntervalE_valueChanged(int value)
{
    StoreEntryValue(m_tables, [value](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), value, 200);
    });
}

void CFenroSolverDataDock::on_m_pTablePositionStampCB_currentIndexChanged(int position)
{
    StoreEntryValue(m_tables, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("PositionStamp"), position, 1);
    });
}

void CFenroSolverDataDock::on_m_pTableShapeCB_currentIndexChanged(int position)
{
    StoreEntryValue(m_tables, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Shape"), position, 0);
    });
}

// Fits the visible fields to the type's position. Position 0 shows the two points and hides the
// boundary name; position 1 shows both, with the points labelled as a point and a normal; position
// 2 hides the points and shows the name. Only labels and visibility change: a normal is still
// stored under the EndPoint keys.
void CFenroSolverDataDock::ApplyTableTypeRule(int position)
{
    Ui::CFenroSolverDataDock &form = *m_form;
    // The casts give the line edits and labels one common type, without which the compiler could
    // not deduce the type of the braced list.
    for (QWidget *widget : {static_cast<QWidget *>(form.m_pStartingPointXE), static_cast<QWidget *>(form.m_pStartingPointYE),
                            static_cast<QWidget *>(form.m_pStartingPointZE), static_cast<QWidget *>(form.m_pEndPointXE),
                            static_cast<QWidget *>(form.m_pEndPointYE), static_cast<QWidget *>(form.m_pEndPointZE),
                            static_cast<QWidget *>(form.m_pTableXT), static_cast<QWidget *>(form.m_pTableYT),
                            static_cast<QWidget *>(form.m_pTableZT), static_cast<QWidget *>(form.m_pStartingPointT),
                            static_cast<QWidget *>(form.m_pEndPointT)})
        widget->setVisible(position != kFenroTableTypeBoundary);
    form.m_pStartingPointT->setText(position == 1 ? tr("Point") : tr("Starting Point"));
    form.m_pEndPointT->setText(position == 1 ? tr("Normal") : tr("End Point"));
    form.m_pBCNameT->setVisible(position != kFenroTableTypeRay);
    form.m_pBCNameE->setVisible(position != kFenroTableTypeRay);
}

void CFenroSolverDataDock::on_m_pTableTypeCB_currentIndexChanged(int position)
{
    if (m_refreshing)
        return;
    ApplyTableTypeRule(position);
    if (position < 0 || position >= kFenroTableTypeCodes.size())
        return;
    StoreEntryValue(m_tables, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Type"), kFenroTableTypeCodes.at(position), 0);
    });
}

void CFenroSolverDataDock::on_m_pBCNameE_textEdited(const QString &text)
{
    // textEdited reports typing but not setText, so showing another entry does not come through
    // here.
    StoreEntryValue(m_tables, [&text](CFenroSolver &solver, const QString &prefix) {
        solver.SetString(prefix + QStringLiteral("BCName"), text, QString());
    });
}

// Stores one coordinate as two values: name "StartingPointX" on entry 4 writes
// "Table.4.StartingPointX" and "Table.4.ExistStartingPointX". Typing 0 gives 0.0 with the flag
// true, an emptied field gives 0.0 with the flag false; the number alone could not tell the two
// apart.
void CFenroSolverDataDock::StoreTablePoint(const char *name, const QString &text)
{
    // Empty or unreadable text stores 0.0; the flag tells whether any was typed.
    const double value = text.toDouble();
    // Both values are written in one change, so the number and its flag stay in step.
    StoreEntryValue(m_tables, [name, value, &text](CFenroSolver &solver, const QString &prefix) {
        solver.SetDouble(prefix + QLatin1String(name), value, 0.0);
        solver.SetBool(prefix + QStringLiteral("Exist") + QLatin1String(name), !text.isEmpty(), false);
    });
}

// The names passed by these six handlers must begin with the "StartingPoint" and "EndPoint" that
// refreshFileData reads the points by.
void CFenroSolverDataDock::on_m_pStartingPointXE_textEdited(const QString &text)
{
    StoreTablePoint("StartingPointX", text);
}

void CFenroSolverDataDock::on_m_pStartingPointYE_textEdited(const QString &text)
{
    StoreTablePoint("StartingPointY", text);
}

void CFenroSolverDataDock::on_m_pStartingPointZE_textEdited(const QString &text)
{
    StoreTablePoint("StartingPointZ", text);
}

void CFenroSolverDataDock::on_m_pEndPointXE_textEdited(const QString &text)
{
    StoreTablePoint("EndPointX", text);
}

void CFenroSolverDataDock::on_m_pEndPointYE_textEdited(const QString &text)
{
    StoreTablePoint("EndPointY", text);
}

void CFenroSolverDataDock::on_m_pEndPointZE_textEdited(const QString &text)
{
    StoreTablePoint("EndPointZ", text);
}

void CFenroSolverDataDock::on_m_pLogWriteIntervalCB_currentIndexChanged(int position)
{
    StoreEntryValue(m_logs, [position](CFenroSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), position, 0);
    });
}

void CFenroSolverDataDock::on_m_pLogWriteToTerminalCB_currentIndexChanged(int position)
{
    StoreEntryValue(m_logs, [position](CFenroSolver &solver, const QString &prefix) {
        // Item 1 stands for true, the same order refreshFileData uses when it shows the value.
        solver.SetBool(prefix + QStringLiteral("WriteToScreen"), position == 1, false);
    });
}

// ---- deleting

void CFenroSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId)
{
    // Handled ahead of the rest because this table's cells are emptied while its rows stay, and
    // ClearAblationCells opens and closes a change of its own.
    if (tableId == Table_AblationComponents) {
        // The components table stores its emptied rows itself.
        ClearAblationCells(items);
        return;
    }
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The rows are worked out before anything is removed, since the refresh at the end replaces
    // the table's items and leaves these pointers useless.
    const QVector<int> rows = FenroRowsDescending(items);
    SEntryPage &page = EntryPageOfTable(tableId);
    simulation->BeginChange();
    switch (tableId) {
    case Table_OutputFiles:
    case Table_LogFiles:
    case Table_TableFiles: {
        CFenroSolver &solver = simulation->GetSolver();
        // The ids are read once, before the first removal. Read again inside the loop, the list
        // would have shrunk and a row could name a different entry.
        const QVector<qint64> ids = solver.GetSubPackIds(page.group);
        for (int row : rows) {
            if (row < ids.size())
                solver.RemoveSubPack(QStringLiteral("%1.%2").arg(page.group).arg(ids.at(row)));
        }
        break;
    }
    case Table_OutputParameters:
    case Table_LogParameters:
    case Table_TableParameters:
        DeleteParameterRows(page, rows);
        break;
    default:
        break;
    }
    simulation->EndChange(false);
    // The tables are rebuilt after the change is closed, so they show the finished state. Removing
    // entries reloads the whole page; removing parameters reloads just the parameter table and
    // keeps the chosen entry.
    if (tableId == Table_OutputFiles || tableId == Table_LogFiles || tableId == Table_TableFiles)
        refreshFiles(page);
    else if (tableId == Table_OutputParameters || tableId == Table_LogParameters || tableId == Table_TableParameters)
        refreshFileParameters(page);
}

// Removes the parameters behind the given rows from both lists of the chosen entry. It opens no
// change itself and must be called between BeginChange and EndChange, as SlotDeleteItem does.
void CFenroSolverDataDock::DeleteParameterRows(SEntryPage &page, const QVector<int> &rows)
{
    const int entry = CurrentEntry(page);
    if (entry < 0)
        return;
    // The pointer needs no test here, because CurrentEntry gives -1 when there is no simulation.
    CFenroSolver &solver = FindSimulation()->GetSolver();
    QStringList parameters = RecordScopes::ParameterList(solver, page.group, entry);
    QVector<IVector3D> scopes = RecordScopes::ScopeInfoList(solver, page.group, entry);
    // A filled row stands for the position it shows: parameters hidden
    // before it do not move it, and the empty rows at the bottom stand for
    // none.
    QVector<int> positions;
    for (int row : rows) {
        if (row < page.shownPositions.size())
            positions.append(page.shownPositions.at(row));
    }
    // Removal must go from the highest position down, as each one shifts those behind it. For
    // positions 1 and 4, removing 1 first would move the other to 3, and the wrong parameter would
    // go.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    for (int position : qAsConst(positions)) {
        // Each list is checked by itself, so a record whose two lists differ in length does not
        // lead to a removal past the end of the shorter one.
        if (position < parameters.size())
            parameters.removeAt(position);
        if (position < scopes.size())
            scopes.removeAt(position);
    }
    RecordScopes::SetParameterList(solver, page.group, entry, parameters);
    RecordScopes::SetScopeInfoList(solver, page.group, entry, scopes);
}

// Refreshes the parameter tables when something in the dock's own simulation is deleted.
// Parameters whose item can no longer be found drop out of view, while the record keeps them;
// shownPositions is rebuilt along with the rows. A hidden dock does nothing here.
void CFenroSolverDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!isVisible() || !selectable || selectable->GetSimulationId() != m_simulationId)
        return;
    // Every page: a deletion may follow a row only while its table shows
    // the record.
    refreshFileParameters(m_outputs);
    refreshFileParameters(m_logs);
    refreshFileParameters(m_tables);
}
