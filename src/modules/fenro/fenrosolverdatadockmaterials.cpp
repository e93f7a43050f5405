// The Materials page of the solver dock: the material count, the materials'
// names and blocks, and for the material chosen in the combo box its property
// tables, permeabilities, porosity and decomposition kinetics. Every key is
// built from the id of the material at the chosen position: ids and positions
// part once a material in the middle was removed.

#include "modules/fenro/fenrosolverdatadock.h"
#include "ui_fenrosolverdatadock.h"

#include "core/filequestion.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/fenro/fenroassignblocksdialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/solverfiles/model/recordentries.h"
#include "modules/solverfiles/model/solverkeys.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace
{
// This name goes both into the keys built by EntryKey and into the "Material.3" style paths given
// to RemoveSubPack, so the two uses must keep naming the same group.
const QString kFenroMaterialsGroup = QStringLiteral("Material");
// The columns of the decomposition kinetics table: "rv" to "gamma".
constexpr int kFenroComponentColumns = 7;

// Takes the material's id, never its table row or combo position. A caller that holds a position
// turns it into an id with GetMaterialId first.
QString FenroMaterialKey(qint64 materialId, const QString &name)
{
    return EntryKey(kFenroMaterialsGroup, materialId, name);
}

QString FenroMaterialKey(qint64 materialId, const char *name)
{
    return FenroMaterialKey(materialId, QString::fromLatin1(name));
}

// A component's values nest below its material: component 2 is read and written under the name
// "AblationComponent.2.ParameterList" of that material. The component id is not the table row;
// GetMaterialAblationComponentId translates between them.
QString FenroComponentListKey(qint64 materialId, qint64 componentId)
{
    return FenroMaterialKey(materialId, QStringLiteral("AblationComponent.%1.ParameterList").arg(componentId));
}

// The block item's full name, or "Block <id>" once the item is gone.
QString FenroMaterialBlockName(const ISimulation &simulation, qint64 blockId)
{
    if (const CItem *block = simulation.GetItem(blockId, -1))
        return block->GetFullName();
    return CFenroSolverDataDock::tr("Block %1").arg(blockId);
}

// Shows the not-set marker as an empty field; StoreMaterialNumber does the reverse and stores the
// marker for empty text. Other values are shortened to six significant digits, so 1234567 reads
// "1.23457e+06". Filling a field does not write the shortened value back, because storing hangs on
// textEdited, which setText does not emit.
QString FenroMaterialNumber(double value)
{
    return value == SolverKeys::kNotSetDouble ? QString() : QString::number(value, 'g', 6);
}

QTableWidgetItem *FenroMaterialTableItem(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    // Only the edit flag is cleared: the cell stays enabled and selectable, and its double click
    // is free for the block dialog instead of opening an editor.
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}
} // namespace

// Pins the table to its content by giving it the same minimum and maximum height. Rows missing up
// to minimumRows count with the default row height. With a header of 24, no rows, a minimum of 2
// and a default of 30, the height is 24 + 2 + 60 + 2 = 88.
void CFenroSolverDataDock::FitTableHeight(QTableWidget *table, int minimumRows)
{
    if (!table)
        return;
    const int rows = table->rowCount();
    int height = table->horizontalHeader()->height() + 2;
    for (int row = 0; row < rows; ++row)
        height += table->rowHeight(row);
    if (rows < minimumRows)
        height += (minimumRows - rows) * table->verticalHeader()->defaultSectionSize();
    height += 2;
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
}

// Fills the page from the simulation. The combo comes before the property fields because refilling
// it sets m_currentMaterial, which refreshCurrentMaterialData reads.
void CFenroSolverDataDock::RefreshMaterials(const CFenroSimulation &simulation)
{
    // Filling widgets emits change signals, and the change handlers return early while this flag
    // is set. The rollback restores the former value rather than false, so the guards nested in
    // the methods called below do not lift this one too soon.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // The number of blocks limits the number of materials. It is kept at 1 or more even without
    // blocks, so the range the count is clamped to is not empty.
    m_blockCount = std::max<qint64>(1, simulation.GetItemIdsOfKind(0).size());
    const CFenroSolver &solver = simulation.GetSolver();
    m_form->m_pMaterialCountE->setText(QString::number(solver.GetMaterialCount()));
    // With a single block the limit is 1, which leaves no count to choose.
    m_form->m_pMaterialCountE->setEnabled(m_blockCount >= 2);
    RefillMaterialCombo(solver);
    refreshMaterialBlocksTable();
    refreshCurrentMaterialData();
}

// Leaves the first material chosen. The change handler is muted here, so the caller has to refresh
// the property fields afterwards, or they would go on showing the material chosen before.
void CFenroSolverDataDock::RefillMaterialCombo(const CFenroSolver &solver)
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    QComboBox *combo = m_form->m_pCurrentMaterialCB;
    combo->clear();
    for (qint64 position = 0, count = solver.GetMaterialCount(); position < count; ++position)
        combo->addItem(solver.GetMaterialName(position));
    m_currentMaterial = 0;
    combo->setCurrentIndex(0);
}

// Carries the field edits of the chosen material to the solver: it looks the simulation up afresh,
// turns the chosen position into an id and runs the callable between BeginChange and EndChange.
// The callable has run by the time this returns, so lambdas may capture locals by reference.
// During a refresh, or without a simulation or material, nothing is stored and no change is
// opened.
template <typename Change>
void CFenroSolverDataDock::StoreMaterialChange(Change change)
{
    if (m_refreshing)
        return;
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    const qint64 materialId = simulation->GetSolver().GetMaterialId(m_currentMaterial);
    if (materialId < 0)
        return;
    simulation->BeginChange();
    change(simulation->GetSolver(), materialId);
    simulation->EndChange(false);
}

// Brings the number of materials to the typed one, dropping surplus ones from the end or appending
// new ones. Rebuilding the combo then moves the choice back to the first material.
void CFenroSolverDataDock::on_m_pMaterialCountE_editingFinished()
{
    if (m_refreshing)
        return;
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // Text that is no number counts as 0, which the lower bound makes 1.
    const qint64 wanted = m_form->m_pMaterialCountE->text().trimmed().toLongLong(nullptr, 10);
    // With four blocks, "9" becomes 4 and "-2" becomes 1.
    const qint64 count = std::min(std::max<qint64>(wanted, 1), m_blockCount);
    // The text is written back before the comparison, so a corrected entry shows even when the
    // number of materials stays the same.
    m_form->m_pMaterialCountE->setText(QString::number(count));

    CFenroSolver &solver = simulation->GetSolver();
    const qint64 existing = solver.GetMaterialCount();
    if (count == existing)
        return;
    simulation->BeginChange();
    // Going down from the last position keeps the positions still to be visited valid after each
    // removal: from 5 to 3 materials, positions 4 and then 3 go. The path needs the id, which may
    // differ from the position.
    for (qint64 position = existing - 1; position >= count; --position)
        solver.RemoveSubPack(QStringLiteral("%1.%2").arg(kFenroMaterialsGroup).arg(solver.GetMaterialId(position)));
    // The count is asked again on each pass, so a failed addition has to leave the loop by itself;
    // without the break it would never end.
    while (solver.GetMaterialCount() < count) {
        const qint64 position = solver.AddMaterial();
        if (position < 0)
            break;
        solver.SetMaterialName(position, tr("Material %1").arg(position + 1));
    }
    simulation->EndChange(false);

    RefillMaterialCombo(solver);
    refreshMaterialBlocksTable();
    refreshCurrentMaterialData();
}

// An emptied combo reports -1, which is no material. The new position must be stored before the
// refresh, which reads it from m_currentMaterial.
void CFenroSolverDataDock::on_m_pCurrentMaterialCB_currentIndexChanged(int position)
{
    if (m_refreshing || position < 0)
        return;
    m_currentMaterial = position;
    refreshCurrentMaterialData();
}

// Puts the material at position n into row n, so the cell handlers can pass a row straight to the
// solver's calls that take a position. Without a simulation the table is emptied.
void CFenroSolverDataDock::refreshMaterialBlocksTable()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    QTableWidget *table = m_form->m_pMaterialBlocksTable;
    const CFenroSimulation *simulation = FindSimulation();
    const qint64 count = simulation ? simulation->GetSolver().GetMaterialCount() : 0;
    table->setRowCount(static_cast<int>(count));
    for (int row = 0; row < count; ++row) {
        const CFenroSolver &solver = simulation->GetSolver();
        QStringList blocks;
        for (const qint64 blockId : solver.GetMaterialBlockList(row))
            blocks.append(FenroMaterialBlockName(*simulation, blockId));
        // The name can be edited in place and returns through the cellChanged handler; the block
        // list is read-only and changes through the dialog opened by a double click.
        table->setItem(row, 0, FenroMaterialTableItem(solver.GetMaterialName(row), true));
        table->setItem(row, 1, FenroMaterialTableItem(blocks.join(QStringLiteral(", ")), false));
    }
    FitTableHeight(table, 0);
}

void CFenroSolverDataDock::on_m_pMaterialBlocksTable_cellChanged(int row, int column)
{
    if (m_refreshing || column != 0 || row < 0)
        return;
    CFenroSimulation *simulation = FindSimulation();
    const QTableWidgetItem *item = m_form->m_pMaterialBlocksTable->item(row, column);
    // The row is checked against the solver and not the table, which may still show rows the
    // record no longer has.
    if (!simulation || !item || row >= simulation->GetSolver().GetMaterialCount())
        return;
    const QString name = item->text();
    simulation->BeginChange();
    simulation->GetSolver().SetMaterialName(row, name);
    simulation->EndChange(false);
    // The combo lists the materials in the same order as the table, so the row also names its
    // entry. Updating that one text keeps the current choice, which a full refill would reset.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_form->m_pCurrentMaterialCB->setItemText(row, name);
}

void CFenroSolverDataDock::on_m_pMaterialBlocksTable_cellDoubleClicked(int row, int column)
{
    CFenroSimulation *simulation = FindSimulation();
    if (column != 1 || row < 0 || !simulation || row >= simulation->GetSolver().GetMaterialCount())
        return;
    // The simulation and material are remembered by id, because the pointer, the solver reference
    // and the row can all be out of date once the dialog has run its own event loop.
    const qint64 simulationId = m_simulationId;
    const CFenroSolver &solver = simulation->GetSolver();
    const qint64 materialId = solver.GetMaterialId(row);
    QVector<qint64> taken;
    for (qint64 position = 0, count = solver.GetMaterialCount(); position < count; ++position) {
        if (position != row)
            taken += solver.GetMaterialBlockList(position);
    }
    const QVector<qint64> own = solver.GetMaterialBlockList(row);
    QVector<SFenroAssignableBlock> blocks;
    for (const qint64 blockId : simulation->GetItemIdsOfKind(0)) {
        SFenroAssignableBlock block;
        block.id = blockId;
        block.name = FenroMaterialBlockName(*simulation, blockId);
        // The two marks are set independently. If this material lists blocks 1 and 2 and another
        // lists 2 and 3, block 2 carries both marks, block 3 only the second and block 4 neither.
        block.assigned = own.contains(blockId);
        block.otherMaterial = taken.contains(blockId);
        blocks.append(block);
    }

    CFenroAssignBlocksDialog dialog(solver.GetMaterialName(row), blocks, this);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have closed the simulation or changed the
    // materials: the list goes to the material that was asked about.
    simulation = FindSimulation();
    // Comparing the simulation's id matters because another simulation may hold a material with
    // the same id. A negative position means the material itself was removed.
    if (!simulation || m_simulationId != simulationId ||
        GetEntryPosition(simulation->GetSolver(), kFenroMaterialsGroup, materialId) < 0)
        return;
    simulation->BeginChange();
    simulation->GetSolver().SetInt64List(FenroMaterialKey(materialId, "BlockList"), dialog.GetCheckedBlockIds(),
                                         QVector<qint64>());
    simulation->EndChange(false);
    refreshMaterialBlocksTable();
}

void CFenroSolverDataDock::refreshCurrentMaterialData()
{
    const CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CFenroSolver &solver = simulation->GetSolver();
    const qint64 materialId = solver.GetMaterialId(m_currentMaterial);
    if (materialId < 0)
        return;
    Ui::CFenroSolverDataDock &form = *m_form;
    form.m_pVirginTableE->setText(solver.GetString(FenroMaterialKey(materialId, "VirginTable"), QString()));
    form.m_pCharTableE->setText(solver.GetString(FenroMaterialKey(materialId, "CharTable"), QString()));
    form.m_pGasTableE->setText(solver.GetString(FenroMaterialKey(materialId, "GasTable"), QString()));
    form.m_pBTableE->setText(solver.GetString(FenroMaterialKey(materialId, "BTable"), QString()));
    const auto number = [&](const char *name) {
        // With the marker as the default, a missing value and one stored as not set look alike:
        // both give an empty field.
        return FenroMaterialNumber(solver.GetDouble(FenroMaterialKey(materialId, name), SolverKeys::kNotSetDouble));
    };
    form.m_pPermVE->setText(number("PermV"));
    form.m_pPermCE->setText(number("PermC"));
    form.m_pPorosityE->setText(number("Porosity"));
    refreshAblationFileList();
}

void CFenroSolverDataDock::refreshAblationFileList()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CTableWidget *table = m_form->m_pAblationFilesTable;
    const CFenroSimulation *simulation = FindSimulation();
    const qint64 materialId = simulation ? simulation->GetSolver().GetMaterialId(m_currentMaterial) : -1;
    // Without a simulation the id is -1, so the zero branch is taken and the null pointer is not
    // used; the loop below then has no rows to run through.
    const qint64 rows = materialId < 0 ? 0 : simulation->GetSolver().GetMaterialAblationComponentCount(m_currentMaterial);
    table->setRowCount(static_cast<int>(rows));
    for (int row = 0; row < rows; ++row) {
        const CFenroSolver &solver = simulation->GetSolver();
        const qint64 componentId = solver.GetMaterialAblationComponentId(m_currentMaterial, row);
        const QStringList texts = solver.GetStringList(FenroComponentListKey(materialId, componentId), QStringList());
        // Every cell gets an item, so a short list shows as empty cells.
        for (int column = 0; column < kFenroComponentColumns; ++column)
            table->setItem(row, column, FenroMaterialTableItem(texts.value(column), true));
    }
    // Making the first row current gives the remove button a row to act on. In an empty table the
    // current row is -1, and that button answers with a message.
    if (rows > 0)
        table->setCurrentCell(0, 0);
    FitTableHeight(table, 2);
}

void CFenroSolverDataDock::on_m_pAddAblationFilesB_clicked()
{
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    simulation->BeginChange();
    const qint64 position = simulation->GetSolver().AddAblationComponent(m_currentMaterial);
    simulation->EndChange(false);
    refreshAblationFileList();
    // The refresh has just made the first row current, so the new one is chosen after it. A
    // negative position means nothing was added.
    if (position >= 0)
        m_form->m_pAblationFilesTable->setCurrentCell(static_cast<int>(position), 0);
}

void CFenroSolverDataDock::on_m_pRemoveAblationFilesB_clicked()
{
    CFenroSimulation *simulation = FindSimulation();
    const int row = m_form->m_pAblationFilesTable->currentRow();
    if (row < 0) {
        SPromptMessage message;
        message.icon = PromptIcon_Information;
        message.title = tr("Remove Ablation File");
        message.text = tr("No data row was chosen to be removed.");
        Prompt::Message(simulation, message);
        return;
    }
    if (!simulation)
        return;
    CFenroSolver &solver = simulation->GetSolver();
    simulation->BeginChange();
    const qint64 materialId = solver.GetMaterialId(m_currentMaterial);
    const qint64 componentId = solver.GetMaterialAblationComponentId(m_currentMaterial, row);
    // Either id may be negative when the material or the row has no counterpart in the solver, and
    // a path built from it would name no component.
    if (materialId >= 0 && componentId >= 0)
        solver.RemoveSubPack(FenroMaterialKey(materialId, QStringLiteral("AblationComponent.%1").arg(componentId)));
    simulation->EndChange(false);
    refreshAblationFileList();
}

// The texts of a row are stored as one list under the component's key, so editing one cell
// rewrites all seven. A cell without an item adds an empty text, which keeps the later columns in
// their places.
void CFenroSolverDataDock::on_m_pAblationFilesTable_itemChanged(QTableWidgetItem *item)
{
    if (m_refreshing || !item)
        return;
    const int row = item->row();
    QStringList texts;
    for (int column = 0; column < kFenroComponentColumns; ++column) {
        const QTableWidgetItem *cell = m_form->m_pAblationFilesTable->item(row, column);
        texts.append(cell ? cell->text() : QString());
    }
    const qint64 materialPosition = m_currentMaterial;
    StoreMaterialChange([&](CFenroSolver &solver, qint64 materialId) {
        const qint64 componentId = solver.GetMaterialAblationComponentId(materialPosition, row);
        if (componentId >= 0)
            solver.SetStringList(FenroComponentListKey(materialId, componentId), texts, QStringList());
    });
}

void CFenroSolverDataDock::ClearAblationCells(const QList<QTableWidgetItem *> &cells)
{
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The edit handler stores each emptied cell's row; one step holds them.
    simulation->BeginChange();
    // Storing relies on the itemChanged signal that setText emits. Setting m_refreshing around
    // this loop would mute the handler, and the cells would look empty while the record kept the
    // old texts.
    for (QTableWidgetItem *cell : cells) {
        if (cell)
            cell->setText(QString());
    }
    simulation->EndChange(false);
}

// Stores the text as it stands, neither trimmed nor checked for an existing file. Typed paths and
// browsed ones both end here.
void CFenroSolverDataDock::StoreMaterialPath(QLineEdit *edit, const char *key)
{
    const QString text = edit->text();
    StoreMaterialChange([&](CFenroSolver &solver, qint64 materialId) {
        solver.SetString(FenroMaterialKey(materialId, key), text, QString());
    });
}

void CFenroSolverDataDock::BrowseMaterialPath(QLineEdit *edit, const QString &caption, const char *key)
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = caption;
    const QString path = FileQuestion::AskOne(FindSimulation(), request);
    // An empty answer leaves the field and the record as they were.
    if (path.isEmpty())
        return;
    edit->setText(path);
    // The path is stored explicitly because setText does not emit editingFinished.
    StoreMaterialPath(edit, key);
}

// Runs on each edit, so half-typed numbers are normal and are skipped without a message. Typing
// "1e-5" stores 1, skips "1e" and "1e-", then stores 0.00001. An emptied field stores the not-set
// marker.
void CFenroSolverDataDock::StoreMaterialNumber(const QString &text, const char *key)
{
    double value = SolverKeys::kNotSetDouble;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        bool ok = false;
        value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return;
    }
    StoreMaterialChange([&](CFenroSolver &solver, qint64 materialId) {
        solver.SetDouble(FenroMaterialKey(materialId, key), value, SolverKeys::kNotSetDouble);
    });
}

// The key passed here and in the browse handler must match the one refreshCurrentMaterialData
// reads into this field. The same holds for the other path and number fields below.
void CFenroSolverDataDock::on_m_pVirginTableE_editingFinished()
{
    StoreMaterialPath(m_form->m_pVirginTableE, "VirginTable");
}

void CFenroSolverDataDock::on_m_pVirginTableB_clicked()
{
    BrowseMaterialPath(m_form->m_pVirginTableE, tr("Select Virgin Table Path"), "VirginTable");
}

void CFenroSolverDataDock::on_m_pCharTableE_editingFinished()
{
    StoreMaterialPath(m_form->m_pCharTableE, "CharTable");
}

void CFenroSolverDataDock::on_m_pCharTableB_clicked()
{
    BrowseMaterialPath(m_form->m_pCharTableE, tr("Select Char Table Path"), "CharTable");
}

void CFenroSolverDataDock::on_m_pGasTableE_editingFinished()
{
    StoreMaterialPath(m_form->m_pGasTableE, "GasTable");
}

void CFenroSolverDataDock::on_m_pGasTableB_clicked()
{
    BrowseMaterialPath(m_form->m_pGasTableE, tr("Select Gas Table Path"), "GasTable");
}

void CFenroSolverDataDock::on_m_pBTableE_editingFinished()
{
    StoreMaterialPath(m_form->m_pBTableE, "BTable");
}

void CFenroSolverDataDock::on_m_pBTableB_clicked()
{
    BrowseMaterialPath(m_form->m_pBTableE, tr("Select BTable Path"), "BTable");
}

void CFenroSolverDataDock::on_m_pPermVE_textEdited(const QString &text)
{
    StoreMaterialNumber(text, "PermV");
}

void CFenroSolverDataDock::on_m_pPermCE_textEdited(const QString &text)
{
    StoreMaterialNumber(text, "PermC");
}

void CFenroSolverDataDock::on_m_pPorosityE_textEdited(const QString &text)
{
    StoreMaterialNumber(text, "Porosity");
}
