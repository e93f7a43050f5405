#pragma once
// The selectables one simulation has in one viewer, as rows of two trees: by
// category in the module's order (with named groups and selected / total
// counts) and by parent selectable; filtered as the user types.

#include "frame/itempanel.h"
#include "ui/dock/mimedatainterfaces.h"
#include "ui/itempanel/itempanelform.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QVector>

#include <functional>

class IModuleInterface;
class ISimulation;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

class CItemPanel : public IItemPanel, public IMimeDataSupplier
{
    Q_OBJECT

public:
    // Tree ids that travel with every signal of the two trees.
    enum TreeId_e
    {
        Tree_Hierarchy = 0,
        Tree_Category = 1
    };
    // Item data of a group row's first column.
    static constexpr int kGroupNameRole = Qt::UserRole;
    static constexpr int kGroupMarkerRole = Qt::UserRole + 1;

    explicit CItemPanel(QWidget *parent = nullptr);
    ~CItemPanel() override;

    // Shows the actions row only when the module can refresh the simulation.
    void SetSimulationId(qint64 simulationId) override;
    void Reset() override;
    void UpdateSelection() override;
    void UpdateSelectable(ISelectable *selectable) override;
    void UpdateRowFont(ISelectable *selectable) override;
    void ApplyDefaultMask() override;
    // Re-counts and re-texts the category row of mask and its group rows;
    // -1 does every category.
    void UpdateCategoryCounts(qint64 mask);

    // The dragged selectable rows of a tree; tables are not the panel's.
    QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) override;
    QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) override;

signals:
    void SignalPopupMenu();

public slots:
    void SlotSelectableCreated(ISelectable *selectable) override;
    void SlotSelectableDeleted(ISelectable *selectable) override;
    // The right button asks the main window for its context menu.
    void SlotMouseRelease(Qt::MouseButton button, qlonglong treeId);
    // Delete or Backspace: the simulation deletes the viewer's selection.
    void SlotDeleteItem(QList<QTreeWidgetItem *> rows, qlonglong treeId);
    // Return: the simulation opens the viewer's selection.
    void SlotEnterPressed();

private slots:
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pCategoryTreeList_itemSelectionChanged();
    void on_m_pHierarchyTreeList_itemSelectionChanged();
    void on_m_pCategoryTreeList_itemClicked(QTreeWidgetItem *row, int column);
    void on_m_pCategoryTreeList_itemDoubleClicked(QTreeWidgetItem *row, int column);
    void on_m_pHierarchyTreeList_itemDoubleClicked(QTreeWidgetItem *row, int column);
    void on_actionCategory_View_triggered();
    void on_m_pCategoryViewCB_clicked();
    void on_actionHierarchy_View_triggered();
    void on_m_pHierarchyViewCB_clicked();
    void on_m_pRefreshSimulationB_clicked();
    void on_m_pDispFilesB_clicked();

private:
    // One listed selectable. The pointer is only followed once the selectable
    // manager confirms the id is still registered.
    struct SEntry
    {
        ISelectable *selectable = nullptr;
        qint64 mask = 0;
        qint64 order = 0;
        QTreeWidgetItem *categoryRow = nullptr;
        QTreeWidgetItem *hierarchyRow = nullptr;
        // Whether the category's and group's counts include the entry.
        bool counted = false;
        // Set by RefreshRegistration; read through Registered.
        ISelectable *registered = nullptr;
        quint64 registrationPass = 0;
    };
    struct SCounts
    {
        qint64 selected = 0;
        qint64 total = 0;
    };

    ISimulation *Simulation() const;
    IModuleInterface *Module() const;
    // The registered selectable of a listed id, or null.
    ISelectable *Resolve(qint64 selectableId) const;
    void RefreshRegistration();
    ISelectable *Registered(const SEntry &entry) const;
    bool IsRowOfSelected(const QTreeWidgetItem *row, qint64 treeId) const;
    void CountCategory(qint64 mask);
    const SEntry *EntryOfRow(const QTreeWidgetItem *row, qint64 treeId) const;
    void ClearRows();
    void ConnectTree(CTreeWidget *tree);
    void PrepareTree(QTreeWidget *tree);

    // Rows.
    QTreeWidgetItem *CreateCategoryRow(qint64 mask, const IModuleInterface &module);
    QTreeWidgetItem *NewRow() const;
    QStringList ColumnTexts(const ISelectable &selectable) const;
    static void SetTexts(QTreeWidgetItem *row, const QStringList &texts);
    static bool MaskWithin(qint64 mask, qint64 selectionMask);
    static Qt::ItemFlags RowFlags(bool enabled);
    int InsertPosition(const QTreeWidgetItem *parent, qint64 order) const;

    // Groups.
    static QString GetGroupName(ISelectable *selectable);
    static bool IsGroupRow(const QTreeWidgetItem *row);
    QTreeWidgetItem *FindOrCreateGroupRow(QTreeWidgetItem *categoryRow, const QString &name);
    void RemoveGroupRowIfEmpty(QTreeWidgetItem *row);
    static void UpdateGroupRowVisibility(QTreeWidgetItem *row);

    // Visibility.
    bool RowMatchesFilter(const QTreeWidgetItem *row) const;
    bool IsRowVisible(int view, qint64 selectableId) const;
    // Hides the hierarchy rows below parent (null: the top level) by the
    // filter; true when one of them stays visible.
    bool ApplyFilterToHierarchy(QTreeWidgetItem *parent, const QModelIndex &parentIndex);
    static void SetChildHidden(QTreeWidget *tree, int row, const QModelIndex &parent, bool hidden);
    void UpdateAncestorVisibility(QTreeWidgetItem *row);
    static void SetRowHidden(QTreeWidgetItem *row, bool hidden);

    // Counts.
    // Adjusts the counts of a category row and of a group row (or none).
    void AddToCounts(QTreeWidgetItem *categoryRow, QTreeWidgetItem *group, int total, int selected);
    void RetextCategory(qint64 mask);
    static QString CountText(const QString &name, const SCounts &counts);

    // Selection.
    static bool IsControlHeld();
    // The selectables a selection change visits: with Control the panel's
    // own, else every one of the pair.
    QList<ISelectable *> SelectablesToVisit(bool control) const;
    // Sets each visited selectable's flag by chosen(selectable, its category
    // row or null), mirrors the result into both trees and finishes the change.
    void ApplySelection(bool control,
                        const std::function<bool(ISelectable *, const QTreeWidgetItem *)> &chosen);
    // A double-click on an enabled selectable row is the selectable's; on a
    // row of a selection of several, the whole selection's (the click that
    // opened the double-click narrowed it to the row: it is put back).
    void NotifyDoubleClicked(QTreeWidgetItem *row, qint64 treeId);
    // Notes the selection a click is about to change.
    void NoteSelectionBeforeChange();
    void ShowView(int page);
    // The display files below directory, sorted; empty when cancelled.
    static QStringList FindDisplayFiles(const QString &directory, bool &cancelled);
    // The display file chosen from the offered ones; empty for none, with
    // skipped set when the user skipped the list.
    QString ChooseOfferedDisplayFile(const QString &directory, const QStringList &paths, const QString &current,
                                     bool &skipped) const;
    QString AskDisplayFile(const QString &directory) const;


    CItemPanelForm m_ui;
    QVector<qint64> m_categoryMasks;
    QVector<QTreeWidgetItem *> m_categoryRows;
    QHash<qint64, QIcon> m_categoryIcons;
    QHash<qint64, SEntry> m_entries;
    quint64 m_registrationPass = 0;
    QHash<const ISelectable *, qint64> m_idOfSelectable;
    QHash<const QTreeWidgetItem *, qint64> m_categoryRowIds;
    QHash<const QTreeWidgetItem *, qint64> m_hierarchyRowIds;
    QHash<const QTreeWidgetItem *, SCounts> m_counts;
    bool m_updating = false;
    // The selectables selected before the last change the user made in the
    // trees, and when it was made.
    QVector<qint64> m_selectionBeforeChange;
    QElapsedTimer m_sinceSelectionChange;
};

// The maker the simulation manager uses for every (viewer, simulation) pair.
ItemPanelFactory CreateItemPanelFactory();
