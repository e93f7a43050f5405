// The kill and revive tables of the phantom docks: rebuilt from the
// phantom's subject lists, filled by drops and the check list, emptied by
// Delete, and the source of the rows dragged to the other table.

#include "modules/kelvo/docks/phantomdatadock.h"
#include "ui_phantomdatadock.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/checklist.h"
#include "ui/runner/dialogrunner.h"

#include <QCursor>
#include <QMenu>
#include <QMimeData>

namespace
{
// What a phantom acts on: zones, bodies and formations.
bool IsPhantomSubjectType(qint64 selectableType)
{
    // EditList offers the same three kinds in its check list; a kind added here for drops belongs
    // there too.
    return selectableType == CKelvoItem::kZoneType || selectableType == CKelvoItem::kBodyType ||
           selectableType == CKelvoItem::kFormationType;
}

qint64 PhantomListOf(qint64 tableId)
{
    // Any id but 0 maps to the revive list, so a caller that must refuse other ids tests the range
    // first, as SlotMouseRelease does.
    return tableId == 0 ? CPhantom::kKillList : CPhantom::kReviveList;
}
} // namespace

CTableWidget *CPhantomDataDock::Table(qint64 list) const
{
    return list == CPhantom::kKillList ? m_form->m_pKillTable : m_form->m_pReviveTable;
}

void CPhantomDataDock::RefreshKillList()
{
    RefreshList(CPhantom::kKillList);
}

void CPhantomDataDock::RefreshReviveList()
{
    RefreshList(CPhantom::kReviveList);
}

void CPhantomDataDock::SlotRefreshRelativeLists()
{
    // There is no visibility test; without a phantom both tables simply end up empty.
    RefreshKillList();
    RefreshReviveList();
}

// Rebuilds one table with its two side lists. Entry n of the cells and entry n of the ids describe
// the same subject, in the phantom's order rather than the order on screen, because the table
// sorts itself. Code that starts from a cell therefore finds its id by the cell's pointer, not by
// its visible row.
void CPhantomDataDock::RefreshList(qint64 list)
{
    QList<QTableWidgetItem *> &rows = list == CPhantom::kKillList ? m_killRows : m_reviveRows;
    QVector<qint64> &ids = list == CPhantom::kKillList ? m_killIds : m_reviveIds;
    CTableWidget *table = Table(list);
    // Cleared before the early return below, so without a phantom no pointer to a deleted cell is
    // left behind.
    rows.clear();
    ids.clear();
    // The old rows' items go with the rows.
    table->setRowCount(0);
    ISimulation *simulation = FindSimulation();
    const CPhantom *phantom = FindPhantomItem();
    if (!simulation || !phantom)
        return;
    const QVector<qint64> subjects = phantom->GetSubjectIds(list);
    table->setRowCount(subjects.size());
    // With sorting on, a cell could move as soon as it is set, and the next setItem would then hit
    // the wrong row.
    table->setSortingEnabled(false);
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    int row = 0;
    for (const qint64 id : subjects) {
        const CItem *item = simulation->GetItem(id, -1);
        // A subject id whose item can't be found gets no row, and row doesn't advance.
        if (!item)
            continue;
        auto *cell = new QTableWidgetItem(item->GetFullName());
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
        if (module)
            cell->setIcon(module->GetCategoryIcon(item->GetSelectableType()));
        // The table owns the cell from here on; the side list only borrows it until the next
        // rebuild.
        table->setItem(row++, 0, cell);
        rows.append(cell);
        ids.append(id);
    }
    table->setSortingEnabled(true);
    // Cuts the rows left unfilled by skipped ids: five subjects with two items missing leave row
    // at 3.
    table->setRowCount(row);
}

void CPhantomDataDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    if (!phantom || !data)
        return;
    const QByteArray bytes = data->data(QLatin1String(kItemPanelMimeType));
    SItemPanelPayload payload;
    qint64 source = 0;
    // Drags of another kind carry no bytes in this format and end here, before any change is
    // opened.
    if (bytes.isEmpty() || !ReadSelectablesPayload(bytes, payload, source))
        return;
    // The source marker may be -1, 0 or 1; rows dragged from these tables carry their list id. The
    // simulation must match because the item ids are looked up in the dock's own simulation.
    if (source < -1 || source > 1 || payload.simulationId != m_simulationId || payload.itemIds.isEmpty())
        return;
    {
        // One change spans the loop, so a drop of many items is undone in one step.
        const CSimulationChange change(simulation);
        for (const qint64 id : qAsConst(payload.itemIds)) {
            // The item's own kind decides: an id of no item would leave a key
            // that nothing removes.
            const CItem *item = simulation->GetItem(id, -1);
            if (item && IsPhantomSubjectType(item->GetSelectableType()))
                phantom->AddSubject(PhantomListOf(tableId), id);
        }
    }
    // Runs after the change has closed and rebuilds both tables, as the rows may have been dragged
    // from the other one.
    RefreshKillList();
    RefreshReviveList();
}

QMimeData *CPhantomDataDock::CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows)
{
    Q_UNUSED(treeId)
    Q_UNUSED(rows)
    return new QMimeData;
}

QMimeData *CPhantomDataDock::CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells)
{
    auto *data = new QMimeData;
    ISimulation *simulation = FindSimulation();
    // Data without the payload format is harmless to drop here: DropMimeData finds no bytes and
    // returns.
    if (!simulation)
        return data;
    const qint64 list = PhantomListOf(tableId);
    const QList<QTableWidgetItem *> &rows = GetRowItems(list);
    const QVector<qint64> &ids = GetRowIds(list);
    SItemPanelPayload payload;
    payload.viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    payload.simulationId = m_simulationId;
    for (QTableWidgetItem *cell : qAsConst(cells)) {
        const int row = rows.indexOf(cell);
        const CItem *item = row >= 0 ? simulation->GetItem(ids.at(row), -1) : nullptr;
        // Skipped before the first append, so the payload's three lists stay the same length and
        // entry n of each describes the same item.
        if (!item)
            continue;
        const ISelectable *selectable = item->GetSelectable(payload.viewerId);
        payload.itemIds.append(item->GetItemId());
        payload.masks.append(item->GetSelectableType());
        // An item with no selectable in the active viewer is still sent, with -1 in that place.
        payload.selectableIds.append(selectable ? selectable->GetSelectableId() : -1);
    }
    // The list id travels as the source marker that DropMimeData reads back.
    data->setData(QLatin1String(kItemPanelMimeType), WriteSelectablesPayload(payload, list));
    return data;
}

void CPhantomDataDock::SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId)
{
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    if (!phantom)
        return;
    const qint64 list = PhantomListOf(tableId);
    Table(list)->clearSelection();
    {
        const CSimulationChange change(simulation);
        const QList<QTableWidgetItem *> &rows = GetRowItems(list);
        const QVector<qint64> ids = GetRowIds(list);
        // Only ids are read through the cells; a cell that isn't among the table's rows is passed
        // over.
        for (QTableWidgetItem *cell : qAsConst(cells)) {
            const int row = rows.indexOf(cell);
            if (row < 0)
                continue;
            phantom->RemoveSubject(CPhantom::kReviveList, ids.at(row));
            phantom->RemoveSubject(CPhantom::kKillList, ids.at(row));
        }
    }
    // Must follow the last use of cells: the rebuild deletes the table's items, and the pointers
    // passed in are among them.
    RefreshList(list);
}

void CPhantomDataDock::SlotMouseRelease(Qt::MouseButton button, qlonglong tableId)
{
    // The range test keeps an unknown id from being taken for the revive table by PhantomListOf.
    if (button != Qt::RightButton || (tableId != 0 && tableId != 1))
        return;
    const bool kill = tableId == 0;
    QAction *select = kill ? m_form->actionSelect_Kill_Items : m_form->actionSelect_Revive_Items;
    // Selecting needs highlighted rows, while the modify entry stays usable on an empty table,
    // where it is a way to add the first subject.
    select->setEnabled(!Table(PhantomListOf(tableId))->selectedItems().isEmpty());
    QMenu menu;
    // The menu shows the form's actions without owning them, so they outlive it; triggering one
    // runs its on_action slot.
    menu.addAction(select);
    menu.addAction(kill ? m_form->actionModify_Killed_Items : m_form->actionModify_Revive_Items);
    DialogRunner::Popup(menu, QCursor::pos());
}

void CPhantomDataDock::on_actionSelect_Kill_Items_triggered()
{
    SelectListed(CPhantom::kKillList);
}

void CPhantomDataDock::on_actionSelect_Revive_Items_triggered()
{
    SelectListed(CPhantom::kReviveList);
}

void CPhantomDataDock::on_actionModify_Killed_Items_triggered()
{
    EditList(CPhantom::kKillList);
}

void CPhantomDataDock::on_actionModify_Revive_Items_triggered()
{
    EditList(CPhantom::kReviveList);
}

// Turns the highlighted cells into item ids and makes them the active viewer's selection. Cells
// are matched by pointer, since sorting can put them in another order than the ids.
void CPhantomDataDock::SelectListed(qint64 list)
{
    if (!FindSimulation())
        return;
    const QList<QTableWidgetItem *> &rows = GetRowItems(list);
    const QVector<qint64> &ids = GetRowIds(list);
    QVector<qint64> chosen;
    for (QTableWidgetItem *cell : Table(list)->selectedItems()) {
        const int row = rows.indexOf(cell);
        if (row >= 0)
            chosen.append(ids.at(row));
    }
    CSelectableManager::Instance()->SetSelection(CWidgetManager::Instance()->GetActiveViewerId(), m_simulationId,
                                                 chosen);
}

// Lets the user tick subjects in a dialog and applies only the differences. The list is converted
// from item ids to the viewer's selectable ids for the dialog, and the ticks are converted back
// afterwards with the same viewer id, even if another viewer has become active meanwhile.
void CPhantomDataDock::EditList(qint64 list)
{
    ISimulation *simulation = FindSimulation();
    const CPhantom *phantom = FindPhantomItem();
    if (!phantom)
        return;
    // Remembered to tell, once the dialog closes, whether the dock still shows the same phantom.
    const qint64 simulationId = m_simulationId;
    const qint64 phantomId = m_phantomId;
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    const QVector<qint64> checked = simulation->GetSelectableIds(phantom->GetSubjectIds(list), viewerId);
    CCheckList dialog(nullptr);
    dialog.setWindowTitle(tr("Phantom: %1").arg(phantom->GetFullName()));
    dialog.SetItems(true, simulationId, viewerId, tr("Check Phantom %1 Items").arg(phantom->GetFullName()),
                    {CKelvoItem::kFormationType, CKelvoItem::kBodyType, CKelvoItem::kZoneType}, checked, {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have taken the phantom or moved the dock on.
    simulation = FindSimulation();
    CPhantom *edited = FindPhantomItem();
    // Finding a phantom isn't enough: the dock may now show a different one, which must not
    // receive these ticks.
    if (!edited || m_simulationId != simulationId || m_phantomId != phantomId)
        return;
    const QVector<qint64> ticked = simulation->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
    // Read after the dialog, so the ticks are compared with the table as it stands now.
    const QVector<qint64> rows = GetRowIds(list);
    Table(list)->clearSelection();
    {
        const CSimulationChange change(simulation);
        // With rows 4, 7, 9 and ticks 7, 9, 12, this loop removes 4 and the next adds 12, while 7
        // and 9 aren't touched.
        for (const qint64 id : rows) {
            if (!ticked.contains(id)) {
                edited->RemoveSubject(CPhantom::kReviveList, id);
                edited->RemoveSubject(CPhantom::kKillList, id);
            }
        }
        for (const qint64 id : ticked) {
            if (!rows.contains(id))
                edited->AddSubject(list, id);
        }
    }
    // The removals above reach both lists, so both tables are rebuilt.
    RefreshKillList();
    RefreshReviveList();
}
