// The zone dock's lists keyed by another item or by a level: excluded
// cutting bodies, interpolation priorities, surface-cut groups and multigrid
// coarsening; their drops, deletions and the excluded bodies' menu.

#include "modules/kelvo/docks/zonedatadock.h"
#include "modules/kelvo/docks/zonedatadockform.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/items/zone.h"
#include "core/selectableinterface.h"
#include "ui/dialogs/checklist.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"
#include "ui/widgets/treewidget.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>

namespace
{
// Handed to GetInt64 and SetInt64 as the value of a missing entry, for priorities and groups
// alike. Reads and writes have to pass the same number, and SlotDeleteTableItem writes it to take
// a priority back.
constexpr qint64 kZoneListUnset = 999999;
// Groups run from 0 to 3, so 4 is the first number that FillSurfaceCutTree passes over. It has to
// stay at or above kSurfaceCutGroupCount: with five groups, a deleted leaf would turn up again in
// the last one.
constexpr qint64 kSurfaceCutOutOfGroups = 4;
constexpr int kSurfaceCutGroupCount = 4;

// A list holds one value per item id, so an item has at most one priority and one group in a zone.
// Item 12 of the surface-cut list is stored under 2D.SurfaceCut.12.Data. The sub-pack names given
// to GetSubPackIds repeat the first two parts and must change together with this pattern.
QString ZoneListKey(const QString &list, qint64 itemId)
{
    return QStringLiteral("2D.%1.%2.Data").arg(list).arg(itemId);
}

QString ExclusiveBodiesList()
{
    return QStringLiteral("ExclusiveBodies");
}

QString InterpolationList()
{
    return QStringLiteral("InterpolationPriority");
}

QString SurfaceCutList()
{
    return QStringLiteral("SurfaceCut");
}

// Directions count from 0 and levels from 1, unlike the rows of the multigrid table.
QString MultigridCoarseKey(int direction, int level)
{
    return QStringLiteral("1D.MultigridCoarse%1_%2").arg(direction).arg(level);
}

QIcon ZoneListIcon(const IModuleInterface *module, qint64 mask)
{
    return module ? module->GetCategoryIcon(mask) : QIcon();
}
} // namespace

// ---------------------------------------------------------------- excluded cutting bodies

void CZoneDataDock::FillCutByBodiesTable()
{
    // While m_refreshing is true, on_m_pCutByBodiesTable_itemChanged returns at once, so filling
    // the table cannot write the displayed states back into the zones. The rollback restores the
    // earlier value on both ways out, the early return included.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CTableWidget *table = m_form->m_pCutByBodiesTable;
    ISimulation *simulation = FindSimulation();
    // Both lists are emptied before the table is, since setRowCount(0) deletes the items that
    // m_bodyRows points to. They are filled in step: an item's position in m_bodyRows is the
    // position of its id in m_bodyIds.
    m_bodyIds.clear();
    m_bodyRows.clear();
    if (!simulation) {
        table->setRowCount(0);
        return;
    }
    const QList<CItem *> bodies = simulation->GetItemsOfKind(CKelvoItem::kBodyKind);
    // With sorting on, a row could move as soon as its item is set, and later items would then
    // land in the wrong rows.
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setRowCount(bodies.size());
    const QIcon icon =
        ZoneListIcon(FindModuleById(GetModuleRegistry(), simulation->GetModuleId()), CKelvoItem::kBodyType);
    for (int row = 0; row < bodies.size(); ++row) {
        const CItem *body = bodies.at(row);
        auto *item = new QTableWidgetItem(icon, body->GetFullName());
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(GetExclusiveBodyState(body->GetItemId()));
        table->setItem(row, 0, item);
        m_bodyIds.append(body->GetItemId());
        m_bodyRows.append(item);
    }
    ApplyBodyFilter();
}

// Rows are hidden, not removed, so both body lists keep their positions and a hidden body keeps
// its check state. The row number is asked from the item itself, which holds even if the rows are
// in another order than the list. An empty filter shows every row.
void CZoneDataDock::ApplyBodyFilter()
{
    const QString filter = m_form->m_pFilterE->text();
    for (int position = 0; position < m_bodyRows.size(); ++position) {
        const QTableWidgetItem *item = m_bodyRows.at(position);
        m_form->m_pCutByBodiesTable->setRowHidden(
            item->row(), !filter.isEmpty() && !item->text().contains(filter, Qt::CaseInsensitive));
    }
}

void CZoneDataDock::on_m_pFilterE_textChanged(const QString &)
{
    ApplyBodyFilter();
}

// Folds the selected zones into one check state: the first zone's value is remembered, and the
// first zone that differs ends the search. Values true, true, false give PartiallyChecked; an
// empty selection gives Unchecked.
Qt::CheckState CZoneDataDock::GetExclusiveBodyState(qint64 bodyId) const
{
    bool found = false;
    bool first = false;
    const QString key = ZoneListKey(ExclusiveBodiesList(), bodyId);
    for (const CZone *zone : SelectedZones()) {
        const bool value = zone->GetBool(key, false);
        if (!found) {
            first = value;
            found = true;
        } else if (value != first) {
            return Qt::PartiallyChecked;
        }
    }
    return found && first ? Qt::Checked : Qt::Unchecked;
}

// Writes one value to all selected zones, so ticking a partially checked body makes them agree.
// PartiallyChecked is refused because it only reports differing zones and has no single value to
// store.
void CZoneDataDock::SetExclusiveBody(qint64 bodyId, Qt::CheckState state)
{
    ISimulation *simulation = FindSimulation();
    if (m_zoneIds.isEmpty() || state == Qt::PartiallyChecked || !simulation)
        return;
    const CSimulationChange change(simulation);
    for (CZone *zone : SelectedZones())
        zone->SetBool(ZoneListKey(ExclusiveBodiesList(), bodyId), state == Qt::Checked, false);
}

void CZoneDataDock::on_m_pCutByBodiesTable_itemChanged(QTableWidgetItem *item)
{
    if (m_refreshing)
        return;
    // The item is looked up by pointer, so only items registered by FillCutByBodiesTable can lead
    // to a write.
    const int position = m_bodyRows.indexOf(item);
    if (position < 0)
        return;
    SetExclusiveBody(m_bodyIds.at(position), item->checkState());
}

// The menu needs exactly one selected zone because on_actionModify_Exclusive_Items_triggered edits
// a single zone, whereas a tick in the table goes to all selected ones.
void CZoneDataDock::SlotMouseRelease(Qt::MouseButton button, qlonglong widgetId)
{
    Q_UNUSED(widgetId)
    if (button != Qt::RightButton || m_zoneIds.size() != 1)
        return;
    QMenu menu;
    m_form->actionSelect_Items->setEnabled(!m_form->m_pCutByBodiesTable->selectedItems().isEmpty());
    menu.addAction(m_form->actionSelect_Items);
    menu.addAction(m_form->actionModify_Exclusive_Items);
    DialogRunner::Popup(menu, QCursor::pos());
}

void CZoneDataDock::on_actionSelect_Items_triggered()
{
    if (!FindSimulation())
        return;
    QVector<qint64> ids;
    for (QTableWidgetItem *item : m_form->m_pCutByBodiesTable->selectedItems()) {
        const int position = m_bodyRows.indexOf(item);
        if (position >= 0)
            ids.append(m_bodyIds.at(position));
    }
    CSelectableManager::Instance()->SetSelection(CWidgetManager::Instance()->GetActiveViewerId(), m_simulationId,
                                                 ids);
}

void CZoneDataDock::on_actionModify_Exclusive_Items_triggered()
{
    CZone *zone = SingleZone();
    if (!zone)
        return;
    // Plain ids are kept across the dialog instead of relying on the zone pointer. The ticks are
    // dropped afterwards unless the same zone of the same simulation is still the single one.
    const qint64 simulationId = m_simulationId;
    const qint64 zoneId = zone->GetItemId();
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    // The zone stores item ids while the dialog shows selectable ids, so this list is converted on
    // the way in and the ticks are converted back on the way out. Both conversions use the viewer
    // id taken before the dialog opened.
    const QVector<qint64> excluded = zone->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies"));
    CCheckList dialog(nullptr);
    dialog.setWindowTitle(tr("Zone: %1").arg(zone->GetFullName()));
    dialog.SetItems(true, simulationId, viewerId, tr("Check Zone Exclusive Items"), {CKelvoItem::kBodyType},
                    FindSimulation()->GetSelectableIds(excluded, viewerId), {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have taken the zone or moved the dock on.
    zone = SingleZone();
    if (!zone || m_simulationId != simulationId || zone->GetItemId() != zoneId)
        return;
    ISimulation *simulation = FindSimulation();
    const QVector<qint64> ticked = simulation->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
    m_form->m_pCutByBodiesTable->clearSelection();
    {
        // Listed bodies without a tick are written as false, and ticked ones are written as true
        // only if they were not in the earlier list. With 3 and 5 excluded before and 5 and 8
        // ticked, 3 becomes false, 8 becomes true and 5 is not written. The change ends with this
        // block, before the table is read again.
        const CSimulationChange change(simulation);
        for (const qint64 bodyId : qAsConst(m_bodyIds)) {
            if (!ticked.contains(bodyId))
                zone->SetBool(ZoneListKey(ExclusiveBodiesList(), bodyId), false, false);
        }
        for (const qint64 bodyId : ticked) {
            if (!excluded.contains(bodyId))
                zone->SetBool(ZoneListKey(ExclusiveBodiesList(), bodyId), true, false);
        }
    }
    FillCutByBodiesTable();
}

// ---------------------------------------------------------------- interpolation priorities

void CZoneDataDock::FillInterpolationPriorityTable()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CTableWidget *table = m_form->m_pInterpolationPriorityTable;
    ISimulation *simulation = FindSimulation();
    const CZone *zone = SingleZone();
    // Editing needs a single zone and a LockValue of 0. Without a single zone the table is also
    // left empty.
    table->setEnabled(zone && LockValue() == 0);
    m_interpolationIds.clear();
    m_interpolationCells.clear();
    table->setSortingEnabled(false);
    table->setRowCount(0);
    if (!zone)
        return;
    const QVector<qint64> ids = zone->GetSubPackIds(QStringLiteral("2D.InterpolationPriority"));
    table->setRowCount(ids.size());
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    int row = 0;
    // An id whose item is gone is skipped, so row can fall behind the ids and the spare rows are
    // cut off at the end. Five ids with two items gone fill rows 0 to 2 and leave a table of three
    // rows.
    for (const qint64 id : ids) {
        const CItem *item = simulation->GetItem(id, -1);
        if (!item)
            continue;
        const qint64 priority = zone->GetInt64(ZoneListKey(InterpolationList(), id), kZoneListUnset);
        auto *name = new QTableWidgetItem(ZoneListIcon(module, item->GetSelectableType()), item->GetFullName());
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *value = new QTableWidgetItem(QString::number(priority));
        value->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        table->setItem(row, 0, name);
        table->setItem(row, 1, value);
        // The id goes in twice, once for each cell, to keep the two lists parallel: row 3 owns
        // positions 6 and 7. An edit or a deletion can then find the item from either cell.
        m_interpolationIds << id << id;
        m_interpolationCells << name << value;
        ++row;
    }
    table->setRowCount(row);
}

// Shared by the priorities and the surface-cut groups. It writes to all selected zones, although
// the two fill methods show the values of a single zone only.
void CZoneDataDock::SetZoneListValue(const QString &list, qint64 itemId, qint64 value)
{
    ISimulation *simulation = FindSimulation();
    if (m_zoneIds.isEmpty() || !simulation)
        return;
    const CSimulationChange change(simulation);
    for (CZone *zone : SelectedZones()) {
        // A zone is kept out of its own list. With zones 4 and 9 selected, a value for item 4 is
        // written to zone 9 alone.
        if (zone->GetItemId() != itemId)
            zone->SetInt64(ZoneListKey(list, itemId), value, kZoneListUnset);
    }
}

void CZoneDataDock::SetInterpolationPriority(qint64 itemId, qint64 priority)
{
    SetZoneListValue(InterpolationList(), itemId, priority);
}

void CZoneDataDock::on_m_pInterpolationPriorityTable_itemChanged(QTableWidgetItem *item)
{
    if (m_refreshing)
        return;
    bool ok = false;
    // The whole trimmed text has to be a base-10 integer; 2.5 or an empty cell fails the
    // conversion and nothing is written to the zones.
    const qint64 priority = item->text().trimmed().toLongLong(&ok, 10);
    const int position = m_interpolationCells.indexOf(item);
    if (!ok || position < 0 || m_interpolationIds.at(position) == -1)
        return;
    SetInterpolationPriority(m_interpolationIds.at(position), priority);
}

void CZoneDataDock::SlotDeleteTableItem(QList<QTableWidgetItem *> items, qlonglong widgetId)
{
    Q_UNUSED(widgetId)
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // One row can arrive as two items, its name and its value, which share an id, so each id is
    // collected once. The ids are gathered first because the refill at the end deletes the items
    // that were passed in.
    QVector<qint64> ids;
    for (QTableWidgetItem *item : items) {
        const int position = m_interpolationCells.indexOf(item);
        if (position >= 0 && !ids.contains(m_interpolationIds.at(position)))
            ids.append(m_interpolationIds.at(position));
    }
    {
        // This change spans all the ids and encloses the ones that SetZoneListValue opens for each
        // of them. It closes before the table is refilled.
        const CSimulationChange change(simulation);
        for (const qint64 id : ids)
            SetInterpolationPriority(id, kZoneListUnset);
    }
    FillInterpolationPriorityTable();
}

// ---------------------------------------------------------------- surface-cut groups

void CZoneDataDock::FillSurfaceCutTree()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CTreeWidget *tree = m_form->m_pSurfaceCutTree;
    // Groups start out expanded, and a row from the previous fill hands on its state, so a refill
    // after a drop does not reopen a group the user closed. The pointer is searched for in the
    // tree before it is read, since a row the tree no longer holds may have been deleted.
    QVector<bool> expanded(kSurfaceCutGroupCount, true);
    for (int group = 0; group < m_groupRows.size() && group < kSurfaceCutGroupCount; ++group) {
        QTreeWidgetItem *row = m_groupRows.at(group);
        if (tree->indexOfTopLevelItem(row) >= 0)
            expanded[group] = row->isExpanded();
    }
    tree->clear();
    m_groupRows.clear();
    m_leafRows.clear();
    m_leafIds.clear();
    const QStringList names = GetSurfaceCutNames();
    // The group rows are made even without a single zone, so the disabled tree still shows its
    // headings. A row's position in m_groupRows is the stored group number, which the leaf loop
    // below and DropGroup both rely on.
    for (int group = 0; group < kSurfaceCutGroupCount; ++group) {
        auto *row = new QTreeWidgetItem(tree, {names.value(group)});
        row->setFlags(Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
        QFont font = row->font(0);
        font.setWeight(75);
        row->setFont(0, font);
        row->setExpanded(expanded.at(group));
        m_groupRows.append(row);
    }
    ISimulation *simulation = FindSimulation();
    const CZone *zone = SingleZone();
    tree->setEnabled(zone && LockValue() == 0);
    if (!zone)
        return;
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    for (const qint64 id : zone->GetSubPackIds(QStringLiteral("2D.SurfaceCut"))) {
        const CItem *item = simulation->GetItem(id, -1);
        if (!item)
            continue;
        const qint64 group = zone->GetInt64(ZoneListKey(SurfaceCutList(), id), kZoneListUnset);
        // The 4 written by SlotDeleteTreeItem and the unset 999999 both end here, so an item
        // outside the groups gets no leaf even if its id is still listed. The test also keeps the
        // index into m_groupRows in range.
        if (group < 0 || group >= kSurfaceCutGroupCount)
            continue;
        auto *leaf = new QTreeWidgetItem(m_groupRows.at(int(group)), {item->GetFullName()});
        leaf->setIcon(0, ZoneListIcon(module, item->GetSelectableType()));
        leaf->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        m_leafRows.append(leaf);
        m_leafIds.append(id);
    }
}

void CZoneDataDock::SetSurfaceCutGroup(qint64 itemId, qint64 group)
{
    SetZoneListValue(SurfaceCutList(), itemId, group);
}

void CZoneDataDock::SlotDeleteTreeItem(QList<QTreeWidgetItem *> items, qlonglong widgetId)
{
    Q_UNUSED(widgetId)
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    QVector<qint64> ids;
    for (QTreeWidgetItem *item : items) {
        const int position = m_leafRows.indexOf(item);
        if (position >= 0 && !ids.contains(m_leafIds.at(position)))
            ids.append(m_leafIds.at(position));
    }
    {
        const CSimulationChange change(simulation);
        // A deleted leaf gets a number outside the groups, not kZoneListUnset as in the
        // interpolation table.
        for (const qint64 id : ids)
            SetSurfaceCutGroup(id, kSurfaceCutOutOfGroups);
    }
    FillSurfaceCutTree();
}

// Gives the group under the drop, or -1 for none. A group row is found directly, and its null
// parent is not in the list; a leaf is not in the list, so its parent decides. A drop on a leaf of
// group 2 compares -1 with 2 and gives 2.
int CZoneDataDock::DropGroup() const
{
    QTreeWidgetItem *target = m_form->m_pSurfaceCutTree->GetDropTarget();
    if (!target)
        return -1;
    return std::max(m_groupRows.indexOf(target), m_groupRows.indexOf(target->parent()));
}

// Packs the dragged leaves for DropMimeData; group rows are not in m_leafRows and drop out. The
// returned object has no parent, so the caller has to take it over.
QMimeData *CZoneDataDock::CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows)
{
    Q_UNUSED(treeId)
    SItemPanelPayload payload;
    payload.viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    payload.simulationId = m_simulationId;
    ISimulation *simulation = FindSimulation();
    for (QTreeWidgetItem *row : rows) {
        const int position = m_leafRows.indexOf(row);
        if (position < 0)
            continue;
        // A leaf whose item or selectable is gone is left out, keeping the
        // three lists of one length.
        const CItem *item = simulation ? simulation->GetItem(m_leafIds.at(position), -1) : nullptr;
        const ISelectable *selectable = item ? item->GetSelectable(payload.viewerId) : nullptr;
        if (!selectable)
            continue;
        payload.itemIds.append(m_leafIds.at(position));
        payload.masks.append(selectable->GetMask());
        payload.selectableIds.append(selectable->GetSelectableId());
    }
    auto *data = new QMimeData;
    // The 0 is the marker that DropMimeData demands before it accepts data in this form.
    data->setData(QLatin1String(kItemPanelMimeType), WriteSelectablesPayload(payload, 0));
    return data;
}

// Cells carry no data of their own: DropMimeData finds no bytes under kItemPanelMimeType and
// returns.
QMimeData *CZoneDataDock::CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells)
{
    Q_UNUSED(tableId)
    Q_UNUSED(cells)
    return new QMimeData;
}

// ---------------------------------------------------------------- drops

void CZoneDataDock::DropMimeData(qint64 widgetId, const QMimeData *data)
{
    const QByteArray bytes = data ? data->data(QLatin1String(kItemPanelMimeType)) : QByteArray();
    if (bytes.isEmpty())
        return;
    SItemPanelPayload payload;
    // Starts at -1 so that the 0 asked for below has to come from the data itself.
    qint64 marker = -1;
    // All targets take the item panel's format. The surface-cut tree also takes its own leaves,
    // which is how a leaf is moved to another group.
    const bool read = ReadItemPanelPayload(bytes, payload) ||
                      (widgetId == kSurfaceCutTreeId && ReadSelectablesPayload(bytes, payload, marker) && marker == 0);
    ISimulation *simulation = FindSimulation();
    if (!read || payload.simulationId != m_simulationId || payload.itemIds.isEmpty() || !simulation)
        return;
    // Picks the ids whose mask equals one of the given types. For ids 7, 8, 9 with masks body,
    // zone, body, asking for bodies gives 7 and 9. The loop stops at the shorter list, so uneven
    // lists are not read past their end.
    const auto taken = [&payload](std::initializer_list<qint64> masks) {
        QVector<qint64> ids;
        for (int n = 0; n < payload.itemIds.size() && n < payload.masks.size(); ++n) {
            if (std::find(masks.begin(), masks.end(), payload.masks.at(n)) != masks.end())
                ids.append(payload.itemIds.at(n));
        }
        return ids;
    };
    switch (widgetId) {
    case kCutByBodiesTableId: {
        {
            const CSimulationChange change(simulation);
            for (const qint64 id : taken({CKelvoItem::kBodyType}))
                SetExclusiveBody(id, Qt::Checked);
        }
        FillCutByBodiesTable();
        break;
    }
    case kInterpolationTableId: {
        {
            const CSimulationChange change(simulation);
            // A dropped item gets priority 1, and one already in the list goes back to 1.
            for (const qint64 id : taken({CKelvoItem::kZoneType, CKelvoItem::kBodyType, CKelvoItem::kFormationType}))
                SetInterpolationPriority(id, 1);
        }
        FillInterpolationPriorityTable();
        break;
    }
    case kSurfaceCutTreeId: {
        // The target is settled before anything is written, so a drop outside the groups leaves
        // both the zones and the tree alone.
        const int group = DropGroup();
        if (group < 0)
            return;
        {
            const CSimulationChange change(simulation);
            for (const qint64 id : taken({CKelvoItem::kZoneType, CKelvoItem::kBodyType, CKelvoItem::kFormationType}))
                SetSurfaceCutGroup(id, group);
        }
        FillSurfaceCutTree();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- multigrid and crops

void CZoneDataDock::FillMultigridTable()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    QTableWidget *table = m_form->m_pMultigridTable;
    ISimulation *simulation = FindSimulation();
    // Without a simulation this is 0, so the loop that uses the simulation pointer does not run.
    const qint64 levels =
        simulation ? simulation->GetItemsInt64(m_zoneIds, QStringLiteral("1D.MultigridLevel"), 0, 0) : 0;
    table->horizontalHeader()->setVisible(true);
    table->verticalHeader()->setVisible(true);
    table->setRowCount(0);
    table->setRowCount(int(levels));
    for (int level = 1; level <= levels; ++level) {
        for (int direction = 0; direction < 3; ++direction) {
            // When the zones differ, the state matches neither test and the cell stays without an
            // icon.
            const int state = simulation->GetItemsCheckState(m_zoneIds, MultigridCoarseKey(direction, level), true);
            auto *cell = new QTableWidgetItem;
            if (state == Qt::Checked)
                cell->setIcon(QIcon(QStringLiteral(":/Icons/ok.png")));
            else if (state == Qt::Unchecked)
                cell->setIcon(QIcon(QStringLiteral(":/Icons/cancel.png")));
            cell->setFlags(Qt::ItemIsEnabled);
            table->setItem(level - 1, direction, cell);
        }
    }
}

void CZoneDataDock::on_m_pMultigridTable_itemClicked(QTableWidgetItem *item)
{
    ISimulation *simulation = FindSimulation();
    if (!item || !simulation)
        return;
    // Reverses the layout of FillMultigridTable: a click on row 2, column 1 edits
    // 1D.MultigridCoarse1_3.
    const QString key = MultigridCoarseKey(item->column(), item->row() + 1);
    // Differing zones count as not checked, so the first click sets them all to true and the next
    // one sets them all to false.
    const bool wasChecked = simulation->GetItemsCheckState(m_zoneIds, key, true) == Qt::Checked;
    {
        const CSimulationChange change(simulation);
        simulation->SetItemsBool(m_zoneIds, key, !wasChecked, true);
    }
    item->setIcon(QIcon(wasChecked ? QStringLiteral(":/Icons/cancel.png") : QStringLiteral(":/Icons/ok.png")));
}

// Takes the largest limit among the selected zones, with 2 as the floor and as the result for an
// empty selection. Limits of 3 and 5 give 5.
qint64 CZoneDataDock::GetCropLimit(int direction) const
{
    qint64 limit = 2;
    const QString name = QStringLiteral("CropLimit%1").arg(direction);
    for (const CZone *zone : SelectedZones())
        limit = std::max(limit, zone->GetIntOption(QStringLiteral("1D"), name, 2));
    return limit;
}
