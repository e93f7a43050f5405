#pragma once
// The property editor of one analysis item: the item's data sources in a
// table (add, remove, rename, colour, visibility in the 3-D views), the
// settings of the selected source's data filter and of the source itself in
// the "Data" tab, and the item's own display settings in the second tab.
//
// Every edit is written into its property pack and announced to the pack's
// owner, whose change signal comes back here to refresh the editor. The
// refreshing flag stops the dock's own filling of its widgets from writing
// back. Two instances exist: one among the main window's docks and one in the
// analysis window.

#include "ui/dock/dockwidget.h"

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>

class CAnalyzeItem;
class CCustomDataWidget;
class CDataFilter;
class CDataPropertyPack;
class QGridLayout;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Frames every property cell with a thin grey line (role-14 data 1) and gives
// the rows a fixed height (-1 keeps Qt's).
class CDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CDelegate(QAbstractItemView *view, int rowHeight, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *m_view;
    int m_rowHeight;
};

class CAnalyzeItemPropertyDock : public CDockWidget
{
    Q_OBJECT

public:
    // The kinds of property pack an editor's cell names (its x).
    enum PropertyKind_e
    {
        Kind_Item = 0,
        Kind_Filter = 1,
        Kind_Source = 2
    };

    explicit CAnalyzeItemPropertyDock(QWidget *parent);
    ~CAnalyzeItemPropertyDock() override;

    // Releases a pick a filter of this dock asked for, forgets the item and
    // hides.
    void CloseDock() override;
    bool HandlesSelectables() override { return false; }
    // Fills the table and both trees from the current item.
    virtual void Rebuild();

    // -1 when it shows no item.
    qint64 GetAnalyzeItemId() const { return m_itemId; }
    // The source whose filter and own settings the data tab shows; -1 none.
    qint64 GetCurrentSourceIndex() const { return m_sourceIndex; }

    // The form's widgets, for the windows that host the dock.
    QTableWidget *GetDataSourceTable() const { return m_pDataSourceTable; }
    QTreeWidget *GetDataTree() const { return m_pDataTree; }
    QTreeWidget *GetItemTree() const { return m_pItemTree; }
    QTabWidget *GetTabWidget() const { return m_pTabWidget; }
    QPushButton *GetAddButton() const { return m_pAddDataB; }
    QPushButton *GetRemoveButton() const { return m_pRemoveDataB; }
    QPushButton *GetCloseButton() const { return m_pCloseB; }
    // The row of a property of that kind and its editor; null when the
    // property has no row.
    QTreeWidgetItem *FindPropertyRow(int kind, const QString &key) const;
    CCustomDataWidget *FindPropertyEditor(int kind, const QString &key) const;

public slots:
    // Shows the dock for the item when it is another, existing one.
    void SlotAnalyzeItemActivated(qlonglong id);
    void SlotRefreshAll();
    void SlotAnalyzeItemDeleted(qlonglong id);
    void SlotAnalyzeItemDataSourceCountChanged(qlonglong id);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong id, const QString &key, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qlonglong id, qlonglong index, const QString &key,
                                                const QString &parameter);
    void SlotFilterPropertyParameterChanged(qlonglong filterId, const QString &key, const QString &parameter);

    // The editors' signals; the cell is (kind, index in the kind's keys).
    void SlotFontChanged(QPoint cell, QFont font);
    void SlotColorChanged(QPoint cell, QColor color);
    void SlotTextChanged(QPoint cell, QString text);
    void SlotIntChanged(QPoint cell, qlonglong value);
    void SlotDoubleChanged(QPoint cell, double value);
    void SlotQPointFChanged(QPoint cell, QPointF value);
    void SlotCheckboxChanged(QPoint cell, bool checked);
    void SlotButtonPressed(QPoint cell);

    void on_m_pCloseB_clicked();
    void on_m_pDataSourceTable_itemSelectionChanged();
    void on_m_pDataSourceTable_itemChanged(QTableWidgetItem *cell);
    void on_m_pDataSourceTable_itemClicked(QTableWidgetItem *cell);
    void on_m_pAddDataB_clicked();
    void on_m_pRemoveDataB_clicked();

private:
    void BuildForm();
    CAnalyzeItem *CurrentItem() const;
    // The filter of the item's source at the index; null when either is gone.
    CDataFilter *SourceFilter(const CAnalyzeItem &item, qint64 index) const;
    // The pack an editor of that kind writes to; null when it is gone.
    CDataPropertyPack *Pack(int kind);
    // The key of the cell's row, with its pack; false when either is gone.
    bool ResolveCell(const QPoint &cell, QString &key, CDataPropertyPack *&pack);
    QStringList &Keys(int kind);
    const QStringList &Keys(int kind) const;
    QVector<QTreeWidgetItem *> &Rows(int kind);
    const QVector<QTreeWidgetItem *> &Rows(int kind) const;

    void FillDataSourceTable();
    void SetVisibleIcon(QTableWidgetItem *cell, bool visible) const;
    void HideSourceControls();
    void RebuildDataTree();
    void RebuildItemTree();
    void RecordCollapsedGroups(QTreeWidget *tree);
    void AddPackRows(QTreeWidget *tree, int kind, const CDataPropertyPack &pack);
    void RestoreCollapsedGroups(QTreeWidget *tree);
    // Shows or hides the row of key and refreshes its editor from property.
    void RefreshRow(int kind, const QString &key, const CDataPropertyPack &pack, const QString &parameter);
    void SelectSourceRow(int row);
    // Types 0 and 6: the user picks selectables, the item does the rest.
    void AddDataFromSelectables(CAnalyzeItem &item, int type, qint64 viewerId, qint64 simulationId);
    // Types 1, 3, 4 and 5: a new filter and the user's column choice.
    void AddDataFromNewFilter(CAnalyzeItem &item, int type, qint64 viewerId, qint64 simulationId);

    QWidget *m_pDockContents = nullptr;
    QStackedWidget *m_pStackWidget = nullptr;
    QWidget *m_pAnalyzeItemPage = nullptr;
    QTabWidget *m_pTabWidget = nullptr;
    QWidget *m_pDataPage = nullptr;
    QWidget *m_pAnalyzeItemTab = nullptr;
    QTableWidget *m_pDataSourceTable = nullptr;
    QPushButton *m_pAddDataB = nullptr;
    QPushButton *m_pRemoveDataB = nullptr;
    QTreeWidget *m_pDataTree = nullptr;
    QTreeWidget *m_pItemTree = nullptr;
    QPushButton *m_pCloseB = nullptr;

    bool m_refreshing = false;
    qint64 m_itemId = -1;
    qint64 m_sourceIndex = -1;
    QStringList m_sourceKeys;
    QVector<QTreeWidgetItem *> m_sourceRows;
    QStringList m_filterKeys;
    QVector<QTreeWidgetItem *> m_filterRows;
    QStringList m_itemKeys;
    QVector<QTreeWidgetItem *> m_itemRows;
    QStringList m_collapsedGroups;
};
