#pragma once
// The analysis window's list of analysis items, grouped by view kind: it
// mirrors the item manager's selection, turns activation and selection in the
// tree into the items' own signals and is the drag source of analysis items.

#include "ui/dock/mimedatainterfaces.h"

#include <QDockWidget>
#include <QVector>

class CTreeWidget;
class CAnalyzeItem;
class QTreeWidgetItem;

class CAnalysisDataDock : public QDockWidget, public IMimeDataSupplier
{
    Q_OBJECT

public:
    explicit CAnalysisDataDock(QWidget *parent = nullptr);
    ~CAnalysisDataDock() override;

    CTreeWidget *GetExplorerTree() const { return m_pExplorerTree; }
    // The row of a listed item; null for any other id.
    QTreeWidgetItem *FindItemRow(qint64 id) const;
    // The category row of a view kind; null when none is shown.
    QTreeWidgetItem *FindCategoryRow(qint64 kind) const;

    // IMimeDataSupplier
    QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) override;
    QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) override;

public slots:
    void SlotAnalyzeItemCreated(qlonglong id);
    void SlotAnalyzeItemDeleted(qlonglong id);
    void SlotAnalyzeItemNameChanged(qlonglong id);
    void SlotAnalyzeItemSelected(qlonglong id);
    void SlotCustomContextMenuRequested(const QPoint &position);
    void on_m_pExplorerTree_itemActivated(QTreeWidgetItem *row, int column);
    void on_m_pExplorerTree_itemSelectionChanged();

private:
    void BuildForm();
    // The item of a listed row that still exists; null otherwise.
    CAnalyzeItem *RowItem(const QTreeWidgetItem *row) const;
    // The first selected item row, in row order, whose item exists.
    CAnalyzeItem *FirstSelectedItem() const;
    // The category kind of a row; 2 for a row that is no category row.
    qint64 RowKind(const QTreeWidgetItem *row) const;

    CTreeWidget *m_pExplorerTree = nullptr;
    bool m_selectionGuard = false;
    // The tree owns the rows; these only index them.
    QVector<qint64> m_itemIds;
    QVector<QTreeWidgetItem *> m_itemRows;
    QVector<qint64> m_categoryKinds;
    QVector<QTreeWidgetItem *> m_categoryRows;
};
