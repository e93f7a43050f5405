#pragma once
// The chooser of a simulation's variables: a grouped, sorted and filterable
// tree from which the user picks one, and where calculated variables are
// created, edited or shown, and variables deleted with what derives from
// them.

#include "solution/variables/variable.h"
#include "ui/dialogs/variabledialoginterface.h"

#include <QDialog>
#include <QList>

class QAction;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CVariableDialog : public QDialog, public IVariableDialog
{
    Q_OBJECT

public:
    explicit CVariableDialog(QWidget *parent = nullptr);
    ~CVariableDialog() override;

    void SetShapeFilter(qint64 shape) override;
    void SetSimulationId(qint64 simulationId) override;
    void SetManageMode(bool manage) override;
    void SetNoneButtonVisible(bool visible) override;
    qint64 GetSelectedVariableId() const override { return m_chosenVariableId; }

    // Chooses the first row whose name equals the item's text ignoring
    // case; without one the choice stays as it was.
    void SelectVariableOfItem(const QTreeWidgetItem *item);
    void RebuildVariableTree();

    // The variable rows in the order they were added, and their ids.
    VariableIdList GetRowIds() const { return m_rowIds; }
    QList<QTreeWidgetItem *> GetRowItems() const { return m_rowItems; }

private slots:
    void on_m_pCreateB_clicked();
    void on_m_pEditB_clicked();
    void on_m_pDeleteB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pVariableTree_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_m_pVariableTree_itemSelectionChanged();

private:
    void BuildForm();
    // The id of the one selected variable row; -1 for none, several, a
    // separator or the "Compare" node.
    qint64 SelectedRowId() const;
    void CreateOrEditVariable(qint64 variableId);
    void AddRows(const VariableIdList &ids, QTreeWidgetItem *compareNode);

    QLineEdit *m_pFilterE = nullptr;
    QTreeWidget *m_pVariableTree = nullptr;
    QPushButton *m_pDeleteB = nullptr;
    QPushButton *m_pEditB = nullptr;
    QPushButton *m_pCreateB = nullptr;
    QPushButton *m_pCloseB = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;
    QPushButton *m_pNoneB = nullptr;
    QGridLayout *m_pBottomL = nullptr;
    QAction *m_pConstantA = nullptr;
    QAction *m_pCellCenterA = nullptr;
    QAction *m_pVertexA = nullptr;

    qint64 m_simulationId = -1;
    qint64 m_chosenVariableId = -1;
    VariableIdList m_rowIds;
    QList<QTreeWidgetItem *> m_rowItems;
    qint64 m_shapeFilter = -1;
};
