/*
 * Keeps a tree of analysis items in step with the installed item manager: creation, deletion,
 * renaming and selection there arrive as slots that add, drop, relabel or select a row. Rows hang
 * under category rows sorted by view kind, and a category is removed with its last child. Two
 * pairs of parallel vectors, ids with item rows and kinds with category rows, tie rows to data, so
 * both halves of a pair must change together. In the other direction, activating or selecting a
 * row makes the item emit its own signal, and a drag is packed as item ids.
 */
#include "ui/analysis/analysisdatadock.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "core/namelists.h"
#include "frame/itempanelpayload.h"
#include "ui/widgets/treewidget.h"

#include <QGridLayout>
#include <QMimeData>

namespace
{
// View kind of items that sit under no category row.
constexpr qint64 kNoCategoryKind = 2;
} // namespace

CAnalysisDataDock::CAnalysisDataDock(QWidget *parent)
    : QDockWidget(parent)
{
    BuildForm();
    m_pExplorerTree->clear();
    m_pExplorerTree->SetMimeDataSupplier(this);
    m_pExplorerTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pExplorerTree, &QWidget::customContextMenuRequested, this,
            &CAnalysisDataDock::SlotCustomContextMenuRequested);
    connect(m_pExplorerTree, &QTreeWidget::itemActivated, this,
            &CAnalysisDataDock::on_m_pExplorerTree_itemActivated);
    connect(m_pExplorerTree, &QTreeWidget::itemSelectionChanged, this,
            &CAnalysisDataDock::on_m_pExplorerTree_itemSelectionChanged);
    // The manager is optional. With none installed at this moment the tree still works, but rows
    // then appear only when the slots are called directly.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemCreated, this,
                &CAnalysisDataDock::SlotAnalyzeItemCreated);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
                &CAnalysisDataDock::SlotAnalyzeItemDeleted);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemSelected, this,
                &CAnalysisDataDock::SlotAnalyzeItemSelected);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
                &CAnalysisDataDock::SlotAnalyzeItemNameChanged);
    }
    m_selectionGuard = false;
}

CAnalysisDataDock::~CAnalysisDataDock()
{
    // Cutting the manager off first keeps its signals from reaching slots that would touch the
    // rows being deleted below.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        disconnect(manager, nullptr, this, nullptr);
    // Rows of items without a category never joined the tree, so it does not
    // own them.
    for (QTreeWidgetItem *row : qAsConst(m_itemRows)) {
        if (!row->treeWidget() && !row->parent())
            delete row;
    }
}

void CAnalysisDataDock::BuildForm()
{
    setObjectName(QStringLiteral("CAnalysisDataDock"));
    resize(298, 442);
    setWindowTitle(tr("Analysis Data"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *layout = new QGridLayout(contents);
    layout->setObjectName(QStringLiteral("gridLayout"));
    m_pExplorerTree = new CTreeWidget(contents);
    m_pExplorerTree->setObjectName(QStringLiteral("m_pExplorerTree"));
    m_pExplorerTree->setColumnCount(1);
    m_pExplorerTree->setHeaderHidden(true);
    m_pExplorerTree->setRootIsDecorated(true);
    // Rows can be dragged out but not dropped here, so a user cannot reorder them. The sorted
    // insertion of categories relies on that order.
    m_pExplorerTree->setDragDropMode(QAbstractItemView::DragOnly);
    m_pExplorerTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_pExplorerTree, 0, 0);
    setWidget(contents);
}

QTreeWidgetItem *CAnalysisDataDock::FindItemRow(qint64 id) const
{
    const int index = m_itemIds.indexOf(id);
    return index < 0 ? nullptr : m_itemRows.at(index);
}

QTreeWidgetItem *CAnalysisDataDock::FindCategoryRow(qint64 kind) const
{
    const int index = m_categoryKinds.indexOf(kind);
    return index < 0 ? nullptr : m_categoryRows.at(index);
}

// Looks the item up by id on each call instead of holding a pointer, so a row whose item is gone
// yields null rather than a dangling pointer. A category row is not in m_itemRows and yields null
// too.
CAnalyzeItem *CAnalysisDataDock::RowItem(const QTreeWidgetItem *row) const
{
    const int index = m_itemRows.indexOf(const_cast<QTreeWidgetItem *>(row));
    if (index < 0)
        return nullptr;
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_itemIds.at(index)) : nullptr;
}

// Row order here is the order in which items were listed, not the order on screen: with items 7
// and then 3 listed and both selected, 7 is returned even if 3 stands higher in the tree.
CAnalyzeItem *CAnalysisDataDock::FirstSelectedItem() const
{
    for (const QTreeWidgetItem *row : m_itemRows) {
        if (!row->isSelected())
            continue;
        if (CAnalyzeItem *item = RowItem(row))
            return item;
    }
    return nullptr;
}

qint64 CAnalysisDataDock::RowKind(const QTreeWidgetItem *row) const
{
    const int index = m_categoryRows.indexOf(const_cast<QTreeWidgetItem *>(row));
    return index < 0 ? kNoCategoryKind : m_categoryKinds.at(index);
}

void CAnalysisDataDock::SlotAnalyzeItemCreated(qlonglong id)
{
    // A repeated id would leave two rows for one item, and the lookups would find just the first.
    if (m_itemIds.contains(id))
        return;
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    const CAnalyzeItem *item = manager ? manager->GetAnalyzeItem(id) : nullptr;
    if (!item)
        return;

    const qint64 kind = GetAnalyzeItemViewKind(item->GetType());
    QTreeWidgetItem *level = nullptr;
    if (kind != kNoCategoryKind) {
        const int childCount = m_pExplorerTree->topLevelItemCount();
        int position = childCount;
        QTreeWidgetItem *match = nullptr;
        // Category rows are kept in ascending kind, so the search can stop at the first larger
        // one. With kinds 0 and 3 shown, kind 1 stops at index 1 and goes between them; kind 5
        // meets no larger one and keeps position 2, the end.
        for (int i = 0; i < childCount; ++i) {
            QTreeWidgetItem *child = m_pExplorerTree->topLevelItem(i);
            const qint64 childKind = RowKind(child);
            if (childKind == kind) {
                match = child;
                break;
            }
            if (kind < childKind) {
                position = i;
                break;
            }
        }
        if (!match) {
            match = new QTreeWidgetItem;
            match->setText(0, GetAnalyzeViewKindNames().value(int(kind)));
            match->setIcon(0, GetAnalyzeViewKindIcon(kind));
            // Without the selectable and drag flags a category can be neither selected nor
            // dragged.
            match->setFlags(Qt::ItemIsEnabled);
            m_pExplorerTree->insertTopLevelItem(position, match);
            m_categoryRows.append(match);
            m_categoryKinds.append(kind);
        }
        level = match;
    }

    auto *row = new QTreeWidgetItem;
    row->setText(0, item->GetDisplayName());
    row->setIcon(0, GetAnalyzeItemTypeIcon(item->GetType()));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // A row of kind 2 has no level and stays outside the tree, yet it is indexed below like the
    // others so that its deletion and renaming still work.
    if (level)
        level->addChild(row);
    m_itemRows.append(row);
    m_itemIds.append(id);
    for (QTreeWidgetItem *ancestor = row->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
}

void CAnalysisDataDock::SlotAnalyzeItemDeleted(qlonglong id)
{
    const int index = m_itemIds.indexOf(id);
    if (index < 0)
        return;
    QTreeWidgetItem *row = m_itemRows.at(index);
    // The index entries go before the row does: taking a selected row out of the tree can fire the
    // selection slot, which walks m_itemRows and must not meet a row that is about to be deleted.
    m_itemRows.remove(index);
    m_itemIds.remove(index);

    // Climbs from the item row to its category. Removing the last of a category's rows leaves
    // childCount at 0, so the second pass removes the category with its kind entry; if one sibling
    // remains, the loop ends after the first pass.
    while (row) {
        QTreeWidgetItem *parent = row->parent();
        if (parent)
            parent->removeChild(row);
        else if (row->treeWidget())
            m_pExplorerTree->takeTopLevelItem(m_pExplorerTree->indexOfTopLevelItem(row));
        const int categoryIndex = m_categoryRows.indexOf(row);
        if (categoryIndex >= 0) {
            m_categoryRows.remove(categoryIndex);
            m_categoryKinds.remove(categoryIndex);
        }
        delete row;
        row = parent && parent->childCount() == 0 ? parent : nullptr;
    }
}

void CAnalysisDataDock::SlotAnalyzeItemNameChanged(qlonglong id)
{
    QTreeWidgetItem *row = FindItemRow(id);
    if (const CAnalyzeItem *item = row ? RowItem(row) : nullptr)
        row->setText(0, item->GetDisplayName());
}

void CAnalysisDataDock::SlotAnalyzeItemSelected(qlonglong id)
{
    QTreeWidgetItem *row = FindItemRow(id);
    if (!row)
        return;
    // Both calls below can fire itemSelectionChanged at once. Without the guard, the manager's
    // selection would be sent back as if the user had made it.
    m_selectionGuard = true;
    m_pExplorerTree->clearSelection();
    row->setSelected(true);
    m_selectionGuard = false;
}

void CAnalysisDataDock::SlotCustomContextMenuRequested(const QPoint &)
{
    // The pointer position is not used: the menu belongs to the first selected item, and with
    // nothing selected nothing happens.
    if (CAnalyzeItem *item = FirstSelectedItem())
        item->FillContextMenu();
}

void CAnalysisDataDock::on_m_pExplorerTree_itemActivated(QTreeWidgetItem *row, int)
{
    if (CAnalyzeItem *item = RowItem(row))
        emit item->SignalItemActivated(item->GetId());
}

void CAnalysisDataDock::on_m_pExplorerTree_itemSelectionChanged()
{
    if (m_selectionGuard)
        return;
    // With several rows selected just one item is reported, and an emptied selection reports
    // nothing.
    if (CAnalyzeItem *item = FirstSelectedItem())
        emit item->SignalItemSelected(item->GetId());
}

QMimeData *CAnalysisDataDock::CreateMimeData(qint64, QList<QTreeWidgetItem *> rows)
{
    QVector<qint64> ids;
    ids.reserve(rows.size());
    for (QTreeWidgetItem *row : qAsConst(rows)) {
        const int index = m_itemRows.indexOf(row);
        // An unlisted row is sent as -1 instead of being skipped, so the ids keep the positions of
        // the dragged rows, for example 4, -1, 9.
        ids.append(index < 0 ? -1 : m_itemIds.at(index));
    }
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kItemPanelMimeType), WriteAnalysisItemsPayload(ids));
    return data;
}

// The supplier interface asks for a table variant as well. This dock has no table, so it answers
// with an empty but non-null object.
QMimeData *CAnalysisDataDock::CreateMimeData(qint64, QList<QTableWidgetItem *>)
{
    return new QMimeData;
}
