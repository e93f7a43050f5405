/*
 * Lists the selectables of one viewer and simulation as paired rows in a category tree and a
 * hierarchy tree, and keeps both in step as selectables come, change and go. Reset lays out bare
 * category rows; SlotSelectableCreated then adds the selectable rows and SlotSelectableDeleted
 * takes them out. m_entries ties a selectable's id to its two rows, and further hashes lead from
 * pointer or row back to the id, so these containers must change together. Counts are adjusted by
 * deltas along the way and recounted in full by UpdateCategoryCounts. The text of the filter edit
 * decides which rows are hidden.
 */
#include "ui/itempanel/itempanel.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/widgets/treewidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>

#include <algorithm>
#include <functional>

namespace
{
const QString kHeaderText = QStringLiteral("Simulation Items");
const QString kUnnamedGroup = QStringLiteral("Unnamed");

// Group names order case-insensitively first, then case-sensitively.
int CompareGroupNames(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Names that differ only in case stay distinct and still get a fixed order: "Alpha" and
    // "alpha" tie in the folded comparison, then the case-sensitive one puts "Alpha" first.
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}
} // namespace

CItemPanel::CItemPanel(QWidget *parent) : IItemPanel(parent)
{
    m_ui.SetupUi(this);
    // Has to follow SetupUi: it links the on_..._... slots to child widgets by object name, and
    // finds only children that exist by now.
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, true);
    // Once: raised at every reset, the headers would grow without end.
    ApplyFontIncreaseToTree(*CPreferences::Instance(), m_ui.m_pCategoryTreeList, true);
    ApplyFontIncreaseToTree(*CPreferences::Instance(), m_ui.m_pHierarchyTreeList, true);
    if (QWidget *mainWindow = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)) {
        // A string-based connect to a slot that is absent fails only at run time with a warning,
        // so the main window is asked first. The signature must match the one in the SLOT below.
        if (mainWindow->metaObject()->indexOfSlot("SlotPopupMenu()") >= 0)
            connect(this, SIGNAL(SignalPopupMenu()), mainWindow, SLOT(SlotPopupMenu()));
    }
}

CItemPanel::~CItemPanel()
{
    // The widgets die after this part of the panel: nothing they signal
    // while going may reach it.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- lookups

ISimulation *CItemPanel::Simulation() const
{
    // Looked up by id on every call instead of being kept, so a simulation that is gone gives null
    // rather than a stale pointer. Callers test the result.
    return CSimulationManager::Instance()->GetSimulation(GetSimulationId());
}

IModuleInterface *CItemPanel::Module() const
{
    const ISimulation *simulation = Simulation();
    return simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
}

ISelectable *CItemPanel::Resolve(qint64 selectableId) const
{
    // Asks the manager by id and follows no stored pointer, which lets UpdateSelectable check that
    // the pointer it was given is still the registered one.
    return CSelectableManager::Instance()->GetSelectable(GetViewerId(), GetSimulationId(), selectableId);
}

// Gives null for category and group rows, as only selectable rows are in the id hashes. The result
// points into m_entries, so use it before that hash changes.
const CItemPanel::SEntry *CItemPanel::EntryOfRow(const QTreeWidgetItem *row, qint64 treeId) const
{
    const auto &rows = treeId == Tree_Category ? m_categoryRowIds : m_hierarchyRowIds;
    const auto id = rows.constFind(row);
    if (id == rows.constEnd())
        return nullptr;
    const auto entry = m_entries.constFind(*id);
    return entry == m_entries.constEnd() ? nullptr : &*entry;
}

// ---------------------------------------------------------------- life cycle

void CItemPanel::SetSimulationId(qint64 simulationId)
{
    // The base class must take the id first: Module() below finds the simulation through
    // GetSimulationId().
    IItemPanel::SetSimulationId(simulationId);
    const IModuleInterface *module = Module();
    const bool refreshable = module && module->HasSimulationActions(simulationId);
    for (QWidget *widget : {static_cast<QWidget *>(m_ui.m_pRefreshSimulationT),
                            static_cast<QWidget *>(m_ui.m_pRefreshSimulationB),
                            static_cast<QWidget *>(m_ui.m_pDispFilesT), static_cast<QWidget *>(m_ui.m_pDispFilesB)})
        widget->setVisible(refreshable);
}

// Rows serve as hash keys by address, and a later row may get the address of a deleted one, so no
// key may outlive its row. The hashes are emptied before the trees delete the rows, so a look-up
// made while the trees clear finds nothing.
void CItemPanel::ClearRows()
{
    m_categoryMasks.clear();
    m_categoryRows.clear();
    m_categoryIcons.clear();
    m_entries.clear();
    m_idOfSelectable.clear();
    m_categoryRowIds.clear();
    m_hierarchyRowIds.clear();
    m_counts.clear();
    m_ui.m_pCategoryTreeList->clear();
    m_ui.m_pHierarchyTreeList->clear();
}

void CItemPanel::PrepareTree(QTreeWidget *tree)
{
    tree->clear();
    // One label: the tree keeps its second column with an empty header.
    tree->setHeaderLabels({kHeaderText});
    tree->header()->show();
}

void CItemPanel::ConnectTree(CTreeWidget *tree)
{
    tree->SetMimeDataSupplier(this);
    // Unique: every reset connects again, and a key must act once.
    connect(tree, &CTreeWidget::SignalDeleteItem, this, &CItemPanel::SlotDeleteItem, Qt::UniqueConnection);
    connect(tree, &CTreeWidget::SignalMouseRelease, this, &CItemPanel::SlotMouseRelease, Qt::UniqueConnection);
    connect(tree, &CTreeWidget::SignalEnterPressed, this, &CItemPanel::SlotEnterPressed, Qt::UniqueConnection);
}

void CItemPanel::Reset()
{
    // Clearing the filter first means the rows that arrive after the reset are added unfiltered.
    // If there was a text, this also runs the filter slot over the old rows, which are still
    // intact here.
    m_ui.m_pFilterE->setText(QString());
    // Marks the changes up to the matching false below as the panel's own, not the user's.
    m_updating = true;
    ClearRows();
    m_ui.m_pCategoryTreeList->SetTreeId(Tree_Category);
    m_ui.m_pHierarchyTreeList->SetTreeId(Tree_Hierarchy);

    PrepareTree(m_ui.m_pCategoryTreeList);
    const ISimulation *simulation = Simulation();
    const IModuleInterface *module = Module();
    if (simulation && module) {
        m_categoryMasks = module->GetCategoryMasks(GetSimulationId());
        // m_categoryMasks, m_categoryRows and the top-level items of the category tree run in
        // parallel: the same index means the same category in all three. Code that adds a category
        // must insert at one position in each.
        for (const qint64 mask : qAsConst(m_categoryMasks)) {
            QTreeWidgetItem *row = CreateCategoryRow(mask, *module);
            m_ui.m_pCategoryTreeList->addTopLevelItem(row);
            m_categoryRows.append(row);
        }
        ConnectTree(m_ui.m_pCategoryTreeList);
    }

    PrepareTree(m_ui.m_pHierarchyTreeList);
    // The hierarchy tree needs no module, since its top level holds selectable rows instead of
    // categories.
    if (simulation) {
        m_ui.m_pHierarchyTreeList->setDragDropMode(QAbstractItemView::NoDragDrop);
        ConnectTree(m_ui.m_pHierarchyTreeList);
    }

    m_updating = false;
    // The page is set directly because setChecked does not emit clicked, so the view buttons'
    // clicked slots do not run from here.
    m_ui.m_pTreeStack->setCurrentIndex(0);
    m_ui.m_pCategoryViewCB->setChecked(true);
    m_ui.m_pHierarchyViewCB->setChecked(false);
}

// ---------------------------------------------------------------- rows

bool CItemPanel::MaskWithin(qint64 mask, qint64 selectionMask)
{
    // Every bit of mask has to be present: 6 lies within 14 (14 & 6 is 6) but not within 4 (4 & 6
    // is 4). A mask of 0 lies within anything.
    return (selectionMask & mask) == mask;
}

// Makes a row that belongs to no tree yet; the caller sets its flags and inserts it. Rows of both
// trees take their column count from the category tree.
QTreeWidgetItem *CItemPanel::NewRow() const
{
    auto *row = new QTreeWidgetItem;
    const qint64 increase = CPreferences::Instance()->FontIncrease(true);
    if (increase != 0) {
        // Set before the row joins its tree, so the tree is told once.
        for (int column = 0; column < m_ui.m_pCategoryTreeList->columnCount(); ++column) {
            QFont font = row->font(column);
            // A font sized in pixels reports a point size of -1 and is left alone. The lower bound
            // keeps a strong decrease valid: 9 points with an increase of -12 would be -3 and
            // becomes 1.
            if (font.pointSize() > 0)
                font.setPointSize(int(std::max<qint64>(1, font.pointSize() + increase)));
            row->setFont(column, font);
        }
    }
    return row;
}

QTreeWidgetItem *CItemPanel::CreateCategoryRow(qint64 mask, const IModuleInterface &module)
{
    QTreeWidgetItem *row = NewRow();
    const QIcon icon = module.GetCategoryIcon(mask);
    // Kept by mask so that the hierarchy rows of this category can show the same icon without
    // asking the module again.
    m_categoryIcons.insert(mask, icon);
    row->setText(0, module.GetCategoryName(mask));
    row->setIcon(0, icon);
    // Without the drag flag, a category row cannot be dragged, unlike the selectable rows that get
    // their flags from RowFlags.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return row;
}

QStringList CItemPanel::ColumnTexts(const ISelectable &selectable) const
{
    // Capped at the tree's columns: a selectable offering five texts for a two-column tree yields
    // two. UpdateRowFont takes its number of columns from this list as well.
    const qint64 n = std::min<qint64>(selectable.GetColumnCount(), m_ui.m_pCategoryTreeList->columnCount());
    QStringList texts;
    for (qint64 i = 0; i < n; ++i)
        texts.append(selectable.GetColumnText(i));
    return texts;
}

void CItemPanel::SetTexts(QTreeWidgetItem *row, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        // Writing only what differs spares the view a change notice per column when
        // UpdateSelectable finds the texts as they were.
        if (row->text(i) != texts.at(i)) {
            row->setText(i, texts.at(i));
            // The whole text on hover, however narrow the column.
            row->setToolTip(i, texts.at(i));
        }
    }
}

Qt::ItemFlags CItemPanel::RowFlags(bool enabled)
{
    // A row outside the active mask loses only the enabled flag; Qt then keeps the user from
    // selecting or dragging it although the other two flags stay set.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (enabled)
        flags |= Qt::ItemIsEnabled;
    return flags;
}

int CItemPanel::InsertPosition(const QTreeWidgetItem *parent, qint64 order) const
{
    // Children stay ordered by item order, so the first greater one is found
    // by bisection; rows without selectable count as 0.
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const SEntry *entry = EntryOfRow(parent->child(mid), Tree_Category);
        if ((entry ? entry->order : 0) > order)
            high = mid;
        else
            low = mid + 1;
    }
    // Equal orders keep their order of arrival, as the new row goes behind them. With children of
    // order 1, 3, 3, 7 and a new 3, low and high go 0-4, 3-4, 3-3, so it lands at 3, just before
    // the 7.
    return low;
}

void CItemPanel::SlotSelectableCreated(ISelectable *selectable)
{
    // A repeated announcement is ignored here by pointer and below by id, so a selectable never
    // gets a second pair of rows.
    if (!selectable || m_idOfSelectable.contains(selectable))
        return;
    if (selectable->GetViewerId() != GetViewerId() || selectable->GetSimulationId() != GetSimulationId())
        return;
    const qint64 selectableId = selectable->GetSelectableId();
    if (m_entries.contains(selectableId))
        return;

    const qint64 mask = selectable->GetMask();
    IModuleInterface *module = Module();
    int category = m_categoryMasks.indexOf(mask);
    if (category < 0) {
        if (!module)
            return;
        // The module is asked again because it may list categories it did not have at the last
        // reset. A selectable whose mask is still not listed gets no rows.
        const QVector<qint64> moduleMasks = module->GetCategoryMasks(GetSimulationId());
        const int listed = moduleMasks.indexOf(mask);
        if (listed < 0)
            return;
        // After the present rows of the masks the module lists before it.
        int position = 0;
        // An absent mask has index -1 and so adds 0 to the maximum. If the module lists 1, 2, 4, 8
        // and only 1 and 8 have rows, mask 4 gets position 1 from mask 1, nothing from mask 2, and
        // its row goes between the two.
        for (int i = 0; i < listed; ++i)
            position = std::max(position, m_categoryMasks.indexOf(moduleMasks.at(i)) + 1);
        QTreeWidgetItem *row = CreateCategoryRow(mask, *module);
        m_ui.m_pCategoryTreeList->insertTopLevelItem(position, row);
        // The same position as the tree row above, so that masks, rows and top-level items stay
        // parallel.
        m_categoryMasks.insert(position, mask);
        m_categoryRows.insert(position, row);
        category = position;
    }
    if (!Simulation())
        return;

    const bool enabled = MaskWithin(mask, CWidgetManager::Instance()->GetActiveDefaultMask());
    const QStringList texts = ColumnTexts(*selectable);

    SEntry entry;
    entry.selectable = selectable;
    entry.mask = mask;
    entry.order = selectable->GetItemOrder();
    // Goes with the AddToCounts of +1 below. On deletion the flag tells whether there is still
    // something to subtract.
    entry.counted = true;

    QTreeWidgetItem *categoryRow = m_categoryRows.at(category);
    QTreeWidgetItem *parent = categoryRow;
    if (module && module->IsGroupedCategory(mask))
        parent = FindOrCreateGroupRow(categoryRow, GetGroupName(selectable));

    QTreeWidgetItem *row = NewRow();
    row->setFlags(RowFlags(enabled));
    SetTexts(row, texts);
    entry.categoryRow = row;

    QTreeWidgetItem *hierarchyRow = NewRow();
    hierarchyRow->setFlags(RowFlags(enabled));
    hierarchyRow->setIcon(0, m_categoryIcons.value(mask));
    SetTexts(hierarchyRow, texts);
    entry.hierarchyRow = hierarchyRow;

    // The hash stores a copy, so both row pointers must be in the entry by now. It is filled
    // before the rows join their trees because IsRowVisible finds a row through its id.
    m_entries.insert(selectableId, entry);
    m_idOfSelectable.insert(selectable, selectableId);
    m_categoryRowIds.insert(row, selectableId);
    m_hierarchyRowIds.insert(hierarchyRow, selectableId);

    // New rows are visible; only a filter hides them. Asking a tree about a
    // row is not free, so without a filter it is not asked.
    const bool filtered = !m_ui.m_pFilterE->text().isEmpty();
    parent->insertChild(InsertPosition(parent, entry.order), row);
    if (filtered) {
        SetRowHidden(row, !IsRowVisible(Tree_Category, selectableId));
        if (parent != categoryRow)
            UpdateGroupRowVisibility(parent);
    }
    // A row just made is not selected, hence the 0. The counts have to be right before
    // RetextCategory writes them into the texts.
    AddToCounts(categoryRow, parent, 1, 0);
    RetextCategory(mask);

    // A parent that is not listed, or not listed yet, puts the row at the top level for now.
    const auto parentEntry = m_idOfSelectable.constFind(selectable->GetParent());
    if (selectable->GetParent() && parentEntry != m_idOfSelectable.constEnd())
        m_entries.value(*parentEntry).hierarchyRow->addChild(hierarchyRow);
    else
        m_ui.m_pHierarchyTreeList->addTopLevelItem(hierarchyRow);
    if (filtered)
        SetRowHidden(hierarchyRow, !IsRowVisible(Tree_Hierarchy, selectableId));

    // Selectables may arrive in any order: a child listed before its parent stands at the top
    // level until the parent comes and collects it here.
    const QList<ISelectable *> children = selectable->GetChildren();
    for (ISelectable *child : children) {
        const auto childId = m_idOfSelectable.constFind(child);
        if (childId != m_idOfSelectable.constEnd())
            m_ui.m_pHierarchyTreeList->MoveItem(m_entries.value(*childId).hierarchyRow, hierarchyRow);
    }
    if (filtered)
        UpdateAncestorVisibility(hierarchyRow);
}

void CItemPanel::SlotSelectableDeleted(ISelectable *selectable)
{
    // The pointer serves only as a key in this method and is not followed, so the deletion does
    // not depend on the state the object is in.
    const auto found = m_idOfSelectable.find(selectable);
    if (found == m_idOfSelectable.end())
        return;
    const qint64 selectableId = *found;
    m_idOfSelectable.erase(found);
    // Taken out as a copy, since the row pointers are needed below after the entry has left the
    // hash.
    const SEntry entry = m_entries.take(selectableId);
    // Deleting a selected row changes the trees' selection; that is no
    // choice of the user's.
    const QScopedValueRollback<bool> quiet(m_updating, true);

    QTreeWidgetItem *row = entry.categoryRow;
    QTreeWidgetItem *parent = row->parent();
    m_categoryRowIds.remove(row);
    m_hierarchyRowIds.remove(entry.hierarchyRow);
    // Must come before the row is deleted, because the row's own selection state tells whether the
    // selected count drops too.
    if (entry.counted) {
        const int category = m_categoryMasks.indexOf(entry.mask);
        if (category >= 0)
            AddToCounts(m_categoryRows.at(category), parent, -1, row->isSelected() ? -1 : 0);
    }
    delete row;
    // An emptied group goes away with its last row, while a category row stays and is merely
    // retexted to its plain name.
    if (parent && IsGroupRow(parent)) {
        if (parent->childCount() > 0)
            UpdateGroupRowVisibility(parent);
        else
            RemoveGroupRowIfEmpty(parent);
    }
    RetextCategory(entry.mask);

    // The children go to the row's parent, taken from the last, so they
    // arrive in reverse order.
    QTreeWidgetItem *hierarchyRow = entry.hierarchyRow;
    // Deleting a tree item deletes every item below it, and those rows belong to selectables that
    // are still listed, so they are moved out before the delete.
    QTreeWidgetItem *hierarchyParent = hierarchyRow->parent();
    for (int i = hierarchyRow->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = hierarchyRow->takeChild(i);
        if (hierarchyParent)
            hierarchyParent->addChild(child);
        else
            m_ui.m_pHierarchyTreeList->addTopLevelItem(child);
    }
    delete hierarchyRow;
    // Without the row, the ancestors may no longer have a matching child.
    if (hierarchyParent && m_hierarchyRowIds.contains(hierarchyParent)) {
        SetRowHidden(hierarchyParent, !IsRowVisible(Tree_Hierarchy, m_hierarchyRowIds.value(hierarchyParent)));
        UpdateAncestorVisibility(hierarchyParent);
    }
}

void CItemPanel::UpdateSelectable(ISelectable *selectable)
{
    const auto found = m_idOfSelectable.constFind(selectable);
    if (found == m_idOfSelectable.constEnd())
        return;
    const qint64 selectableId = *found;
    // The id may meanwhile stand for another object or for none; such a pointer is not read for
    // texts or parent.
    if (Resolve(selectableId) != selectable || !Simulation())
        return;
    const QScopedValueRollback<bool> quiet(m_updating, true);
    // A reference into the hash: nothing called below inserts into or removes from m_entries,
    // which would put it at risk.
    SEntry &entry = m_entries[selectableId];
    const QStringList texts = ColumnTexts(*selectable);
    QTreeWidgetItem *row = entry.categoryRow;
    SetTexts(row, texts);

    const IModuleInterface *module = Module();
    const int category = m_categoryMasks.indexOf(entry.mask);
    const bool grouped = module && module->IsGroupedCategory(entry.mask) && category >= 0;
    if (grouped) {
        QTreeWidgetItem *categoryRow = m_categoryRows.at(category);
        QTreeWidgetItem *group = FindOrCreateGroupRow(categoryRow, GetGroupName(selectable));
        QTreeWidgetItem *former = row->parent();
        if (former != group) {
            // Read while the row is still in the tree. The counts move from group to group and the
            // category's come out even: with a category at 2 / 5, groups at 1 / 3 and 1 / 2 and a
            // selected row moving, the groups become 0 / 2 and 2 / 3 and the category goes through
            // 1 / 4 back to 2 / 5.
            const int selected = row->isSelected() ? 1 : 0;
            if (entry.counted)
                AddToCounts(categoryRow, former, -1, -selected);
            former->removeChild(row);
            group->addChild(row);
            if (entry.counted)
                AddToCounts(categoryRow, group, 1, selected);
            // Only after the row has left can its former group be empty. The category row itself
            // is not a group row and is never removed here.
            if (IsGroupRow(former))
                RemoveGroupRowIfEmpty(former);
        }
    }
    SetRowHidden(row, !IsRowVisible(Tree_Category, selectableId));
    // The group's visibility is taken from its rows, so it follows the SetRowHidden above. An
    // ungrouped category needs no new text, as an update leaves its counts alone.
    if (grouped) {
        UpdateGroupRowVisibility(row->parent());
        RetextCategory(entry.mask);
    }

    SetTexts(entry.hierarchyRow, texts);
    SetRowHidden(entry.hierarchyRow, !IsRowVisible(Tree_Hierarchy, selectableId));
    // Followed again on each update because a selectable may have got another parent; newParent
    // stays null when there is none or it is not listed.
    const auto parentId = m_idOfSelectable.constFind(selectable->GetParent());
    QTreeWidgetItem *newParent = nullptr;
    if (selectable->GetParent() && parentId != m_idOfSelectable.constEnd())
        newParent = m_entries.value(*parentId).hierarchyRow;
    m_ui.m_pHierarchyTreeList->MoveItem(entry.hierarchyRow, newParent);
}

void CItemPanel::UpdateRowFont(ISelectable *selectable)
{
    const auto found = m_idOfSelectable.constFind(selectable);
    if (found == m_idOfSelectable.constEnd())
        return;
    const SEntry &entry = m_entries[*found];
    const int weight = selectable->IsHovered() ? QFont::Bold : QFont::Normal;
    const int n = ColumnTexts(*selectable).size();
    for (QTreeWidgetItem *row : {entry.categoryRow, entry.hierarchyRow}) {
        for (int column = 0; column < n; ++column) {
            // Starts from the row's present font and changes only the weight, so the size set by
            // NewRow survives hovering.
            QFont font = row->font(column);
            font.setWeight(weight);
            row->setFont(column, font);
        }
    }
}

void CItemPanel::ApplyDefaultMask()
{
    const IModuleInterface *module = Module();
    // Without a module the mask is 0, which disables each row whose own mask has any bit set.
    // Category and group rows are not in m_entries and keep their flags.
    const qint64 selectionMask = module ? module->GetDefaultMask(GetSimulationId()) : 0;
    for (const SEntry &entry : qAsConst(m_entries)) {
        const Qt::ItemFlags flags = RowFlags(selectionMask == -1 || MaskWithin(entry.mask, selectionMask));
        entry.categoryRow->setFlags(flags);
        entry.hierarchyRow->setFlags(flags);
    }
}

// ---------------------------------------------------------------- groups

QString CItemPanel::GetGroupName(ISelectable *selectable)
{
    // The group comes from the first column's text, trimmed: "  Bolts " and "Bolts" share one
    // group, and blank texts all meet under the unnamed one.
    const QString name = selectable ? selectable->GetColumnText(0).trimmed() : QString();
    return name.isEmpty() ? kUnnamedGroup : name;
}

bool CItemPanel::IsGroupRow(const QTreeWidgetItem *row)
{
    // Selectable and category rows carry no marker; their missing data converts to 0, so only rows
    // made by FindOrCreateGroupRow pass.
    return row && row->data(0, kGroupMarkerRole).toInt() == 1;
}

QTreeWidgetItem *CItemPanel::FindOrCreateGroupRow(QTreeWidgetItem *categoryRow, const QString &name)
{
    if (!categoryRow)
        return nullptr;
    int position = -1;
    int lastGroup = -1;
    for (int i = 0; i < categoryRow->childCount(); ++i) {
        QTreeWidgetItem *child = categoryRow->child(i);
        if (!IsGroupRow(child))
            continue;
        // Compared by the stored name and not by the shown text, to which RetextCategory appends
        // the counts.
        const QString childName = child->data(0, kGroupNameRole).toString();
        if (childName == name)
            return child;
        lastGroup = i;
        if (position < 0 && CompareGroupNames(childName, name) > 0)
            position = i;
    }
    // No group sorts after the new name, so it goes behind the last group, or to the very front
    // when there is none.
    if (position < 0)
        position = lastGroup + 1;

    QTreeWidgetItem *group = NewRow();
    group->setData(0, kGroupNameRole, name);
    group->setData(0, kGroupMarkerRole, 1);
    group->setText(0, name);
    group->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    categoryRow->insertChild(position, group);
    return group;
}

// Deletes the row it is given when that has no children, so the caller must not use the pointer
// afterwards. The counts go first, as a new row at the same address would inherit them.
void CItemPanel::RemoveGroupRowIfEmpty(QTreeWidgetItem *row)
{
    if (!row || row->childCount() > 0)
        return;
    m_counts.remove(row);
    if (QTreeWidgetItem *parent = row->parent())
        parent->removeChild(row);
    delete row;
}

void CItemPanel::UpdateGroupRowVisibility(QTreeWidgetItem *row)
{
    if (!IsGroupRow(row))
        return;
    // One visible child is enough; a group without any is hidden. The children's own hidden state
    // has to be up to date before this is called.
    bool visible = false;
    for (int i = 0; i < row->childCount() && !visible; ++i)
        visible = !row->child(i)->isHidden();
    SetRowHidden(row, !visible);
}

// ---------------------------------------------------------------- visibility

void CItemPanel::SetRowHidden(QTreeWidgetItem *row, bool hidden)
{
    // Asking first spares the view a change notice for every unchanged row.
    if (row->isHidden() != hidden)
        row->setHidden(hidden);
}

bool CItemPanel::RowMatchesFilter(const QTreeWidgetItem *row) const
{
    // With an empty filter a row whose texts are all empty would still fail, so the callers treat
    // the empty filter as a match before asking.
    const QString filter = m_ui.m_pFilterE->text();
    const int columns = m_ui.m_pCategoryTreeList->columnCount();
    for (int i = 0; i < columns; ++i) {
        const QString text = row->text(i);
        if (!text.isEmpty() && text.contains(filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool CItemPanel::IsRowVisible(int view, qint64 selectableId) const
{
    if (m_ui.m_pFilterE->text().isEmpty())
        return true;
    const auto entry = m_entries.constFind(selectableId);
    if (entry == m_entries.constEnd())
        return false;
    const QTreeWidgetItem *row = view == Tree_Category ? entry->categoryRow : entry->hierarchyRow;
    if (RowMatchesFilter(row))
        return true;
    // In the category tree a row stands for itself. In the hierarchy a row must also show when any
    // descendant matches, or the match would be out of reach below a hidden parent.
    if (view != Tree_Hierarchy)
        return false;
    for (int i = 0; i < row->childCount(); ++i) {
        const auto childId = m_hierarchyRowIds.constFind(row->child(i));
        if (childId != m_hierarchyRowIds.constEnd() && IsRowVisible(Tree_Hierarchy, *childId))
            return true;
    }
    return false;
}

void CItemPanel::SetChildHidden(QTreeWidget *tree, int row, const QModelIndex &parent, bool hidden)
{
    if (tree->isRowHidden(row, parent) != hidden)
        tree->setRowHidden(row, parent, hidden);
}

bool CItemPanel::ApplyFilterToHierarchy(QTreeWidgetItem *parent, const QModelIndex &parentIndex)
{
    QTreeWidget *tree = m_ui.m_pHierarchyTreeList;
    const bool unfiltered = m_ui.m_pFilterE->text().isEmpty();
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    bool anyVisible = false;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = parent ? parent->child(i) : tree->topLevelItem(i);
        const QModelIndex index = tree->model()->index(i, 0, parentIndex);
        // The recursion comes before the row's own test, so the rows below are set even if this
        // one matches by itself. With the filter "bolt", a row "Frame" over a child "Bolt 7" does
        // not match but stays visible through it.
        const bool childVisible = row->childCount() > 0 && ApplyFilterToHierarchy(row, index);
        const bool visible = unfiltered || childVisible || RowMatchesFilter(row);
        SetChildHidden(tree, i, parentIndex, !visible);
        anyVisible = anyVisible || visible;
    }
    return anyVisible;
}

void CItemPanel::UpdateAncestorVisibility(QTreeWidgetItem *row)
{
    if (!row || row->isHidden() || !Simulation())
        return;
    // Each ancestor is judged afresh by IsRowVisible, which looks through its descendants again,
    // so the cost grows with depth and with the size of the branches.
    for (QTreeWidgetItem *ancestor = row->parent(); ancestor; ancestor = ancestor->parent()) {
        const auto id = m_hierarchyRowIds.constFind(ancestor);
        if (id == m_hierarchyRowIds.constEnd())
            return;
        SetRowHidden(ancestor, !IsRowVisible(Tree_Hierarchy, *id));
    }
}

void CItemPanel::on_m_pFilterE_textChanged(const QString &text)
{
    // Rows are reached by position: asking a tree about a row by its item
    // searches the row's siblings, which many rows make slow.
    QTreeWidget *categories = m_ui.m_pCategoryTreeList;
    const QAbstractItemModel *model = categories->model();
    const auto shown = [&text, this](const QTreeWidgetItem *row) { return text.isEmpty() || RowMatchesFilter(row); };
    // Category rows are not hidden themselves, even when nothing below them matches; only their
    // groups and selectable rows are.
    for (int c = 0; c < categories->topLevelItemCount(); ++c) {
        QTreeWidgetItem *categoryRow = categories->topLevelItem(c);
        const QModelIndex categoryIndex = model->index(c, 0);
        for (int i = 0; i < categoryRow->childCount(); ++i) {
            QTreeWidgetItem *row = categoryRow->child(i);
            if (!IsGroupRow(row)) {
                SetChildHidden(categories, i, categoryIndex, !shown(row));
                continue;
            }
            // A group whose name matches shows all its rows.
            const bool named = !text.isEmpty()
                               && row->data(0, kGroupNameRole).toString().contains(text, Qt::CaseInsensitive);
            const QModelIndex groupIndex = model->index(i, 0, categoryIndex);
            bool anyVisible = false;
            for (int j = 0; j < row->childCount(); ++j) {
                const bool visible = named || shown(row->child(j));
                SetChildHidden(categories, j, groupIndex, !visible);
                anyVisible = anyVisible || visible;
            }
            // Decided after the group's rows, since it depends on whether one of them is shown. A
            // group whose name matches but which holds no rows is hidden too.
            SetChildHidden(categories, i, categoryIndex, !anyVisible);
        }
    }
    ApplyFilterToHierarchy(nullptr, QModelIndex());
}

// ---------------------------------------------------------------- counts

QString CItemPanel::CountText(const QString &name, const SCounts &counts)
{
    return QStringLiteral("%1 (%2 / %3)").arg(name).arg(counts.selected).arg(counts.total);
}

void CItemPanel::AddToCounts(QTreeWidgetItem *categoryRow, QTreeWidgetItem *group, int total, int selected)
{
    // The subscript creates zero counts for a row seen for the first time, so callers need not
    // prepare anything.
    SCounts &counts = m_counts[categoryRow];
    counts.total += total;
    counts.selected += selected;
    if (group && group != categoryRow) {
        // The category's reference is finished with by now, because this subscript may insert and
        // thereby move the hash's contents.
        SCounts &groupCounts = m_counts[group];
        groupCounts.total += total;
        groupCounts.selected += selected;
    }
}

void CItemPanel::RetextCategory(qint64 mask)
{
    const int category = m_categoryMasks.indexOf(mask);
    const IModuleInterface *module = Module();
    if (category < 0 || !module)
        return;
    QTreeWidgetItem *categoryRow = m_categoryRows.at(category);
    const QString name = module->GetCategoryName(mask);
    // A category without children shows only its name; otherwise selected comes before total, as
    // in "Beams (2 / 5)". Without a module the method has already returned and the old text
    // stands.
    categoryRow->setText(0, categoryRow->childCount() == 0 ? name : CountText(name, m_counts.value(categoryRow)));
    if (!module->IsGroupedCategory(mask))
        return;
    for (int g = 0; g < categoryRow->childCount(); ++g) {
        QTreeWidgetItem *group = categoryRow->child(g);
        if (!IsGroupRow(group))
            continue;
        const QString groupName = group->data(0, kGroupNameRole).toString();
        const QString text = group->childCount() == 0 ? groupName : CountText(groupName, m_counts.value(group));
        if (group->text(0) != text)
            group->setText(0, text);
    }
}

// One walk of the manager's list instead of a look-up per row: with tens of
// thousands of rows the look-ups dominated selecting all.
void CItemPanel::RefreshRegistration()
{
    // A new pass number stands for clearing every entry's mark.
    ++m_registrationPass;
    // The pointers come from the manager's current list and not from the entries, so a marked
    // entry holds one that was registered at the time of this pass.
    for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectableList(GetViewerId(), GetSimulationId())) {
        const auto entry = m_entries.find(selectable->GetSelectableId());
        if (entry != m_entries.end()) {
            entry->registered = selectable;
            entry->registrationPass = m_registrationPass;
        }
    }
}

ISelectable *CItemPanel::Registered(const SEntry &entry) const
{
    // An entry the latest pass did not reach gives null, also one added since then: it starts with
    // pass 0 and a null pointer.
    return entry.registrationPass == m_registrationPass ? entry.registered : nullptr;
}

bool CItemPanel::IsRowOfSelected(const QTreeWidgetItem *row, qint64 treeId) const
{
    const SEntry *entry = EntryOfRow(row, treeId);
    const ISelectable *selectable = entry ? Registered(*entry) : nullptr;
    // Follows the marked pointer, so it relies on a RefreshRegistration made shortly before, with
    // no selectable deleted in between.
    return selectable && selectable->IsSelected();
}

void CItemPanel::UpdateCategoryCounts(qint64 mask)
{
    // One pass serves all the categories counted below, so the manager's list is walked once
    // however many there are.
    RefreshRegistration();
    if (mask != -1) {
        CountCategory(mask);
        return;
    }
    const QVector<qint64> masks = m_categoryMasks;
    for (const qint64 each : masks)
        CountCategory(each);
}

// A full count from the marks of RefreshRegistration: rows of selectables the
// manager has dropped meanwhile leave the counts here.
void CItemPanel::CountCategory(qint64 mask)
{
    const int category = m_categoryMasks.indexOf(mask);
    if (!Simulation() || !Module() || category < 0)
        return;
    QTreeWidgetItem *categoryRow = m_categoryRows.at(category);

    SCounts categoryCounts;
    // Starts with the category and adds its groups as they are met. For groups with 1 of 3 and 0
    // of 2 rows selected, the category has no direct rows, the groups store 1 / 3 and 0 / 2, and
    // the sums give the category 1 / 5.
    QVector<QTreeWidgetItem *> pending{categoryRow};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *parent = pending.takeLast();
        SCounts direct;
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *row = parent->child(i);
            const auto id = m_categoryRowIds.constFind(row);
            // A row without an id stands for no selectable, so it is a group whose children are
            // counted in a later round.
            if (id == m_categoryRowIds.constEnd()) {
                pending.append(row);
                continue;
            }
            SEntry &entry = m_entries[*id];
            // Recorded in the entry so that a later deletion or change of group does not subtract
            // a row this count left out.
            entry.counted = Registered(entry) != nullptr;
            if (!entry.counted)
                continue;
            ++direct.total;
            direct.selected += row->isSelected() ? 1 : 0;
        }
        categoryCounts.total += direct.total;
        categoryCounts.selected += direct.selected;
        if (parent != categoryRow)
            m_counts[parent] = direct;
    }
    // Replaces whatever the deltas of AddToCounts had added up to, so a full count also sets a new
    // base for them.
    m_counts[categoryRow] = categoryCounts;
    RetextCategory(mask);
}

ItemPanelFactory CreateItemPanelFactory()
{
    // The panel is made without a parent, so Qt does not delete it until the caller gives it one;
    // until then it is the caller's to delete.
    return []() -> IItemPanel * { return new CItemPanel; };
}
