#pragma once
// The modal dialog in which the user picks the (parameter, scope) pairs of
// one log, plot output or table entry of an unstructured solver record: a
// checkable tree of sections, blocks, boundary conditions and parameters.
// This base keeps the tree's check states, the filter and the result; each
// solver's dialog fills the tree from its own catalogue. Callers run the
// dialog through the dialog runner and, when it was accepted, store the two
// parallel result lists in the entry.

#include "core/geometry.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVector>

#include <memory>

class QIcon;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui
{
class CUnsScopeDialog;
}

class CUnsScopeDialog : public QDialog
{
    Q_OBJECT

public:
    // The entry kinds the dialogs are filled for.
    enum EntryKind_e
    {
        EntryKind_Output = 1,
        EntryKind_Log = 3,
        EntryKind_Table = 5
    };

    ~CUnsScopeDialog() override;

    // The checked leaves of the last OK, last leaf first, and their scopes;
    // empty until OK.
    const QStringList &GetParameterList() const { return m_parameterList; }
    const QVector<IVector3D> &GetScopeInfoList() const { return m_scopeInfoList; }

protected:
    // objectName names the dialog (its form is shared).
    CUnsScopeDialog(const QString &objectName, QWidget *parent);

    // Clears the tree and its leaves and holds the check-state updates off
    // until EndTree.
    void BeginTree(const QIcon &windowIcon);
    // A checkable branch, unchecked; a top-level item without parent.
    QTreeWidgetItem *AddBranch(QTreeWidgetItem *parent, const QString &text, const QIcon &icon);
    // One leaf per name (description at the same position) with the scope,
    // checked when chosen holds its name; top-level without parent.
    void AddLeaves(QTreeWidgetItem *parent, const QStringList &names, const QStringList &descriptions,
                   const IVector3D &scope, const QStringList &chosen);
    // Gives the branches their children's states, applies the filter's text,
    // expands the tree and lets user changes through again.
    void EndTree();

private slots:
    void on_m_pCancelB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pDataTree_itemClicked(QTreeWidgetItem *item, int column);
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pCheckB_clicked();
    void on_m_pUncheckB_clicked();

private:
    // Gives the subtree's inner items the common state of their children.
    void RecomputeCheckStates(QTreeWidgetItem *item);
    void SetSubtreeState(QTreeWidgetItem *item, Qt::CheckState state);
    void CheckSelected(Qt::CheckState state);
    // Whether the item stays shown under the filter; hides or shows its
    // subtree accordingly.
    bool ApplyFilter(QTreeWidgetItem *item, const QString &text);
    QTreeWidget *Tree() const;

    std::unique_ptr<Ui::CUnsScopeDialog> m_ui;
    bool m_updating = false;
    QList<QTreeWidgetItem *> m_leafItems;
    QVector<IVector3D> m_leafScopes;
    QStringList m_parameterList;
    QVector<IVector3D> m_scopeInfoList;
};
