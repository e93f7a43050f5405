#pragma once
// The modal dialog in which the user picks the (parameter, scope) pairs of
// one log, plot output or table entry of a Dorva solver record: a checkable
// tree of sections, blocks, boundary conditions and parameters. Callers
// build the tree, run the dialog through the dialog runner and, when it was
// accepted, store the two parallel result lists in the entry.

#include "core/geometry.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVector>

#include <memory>

class QTreeWidgetItem;

namespace Ui
{
class CDorvaScopeDialog;
}

class CDorvaScopeDialog : public QDialog
{
    Q_OBJECT

public:
    // The entry kinds BuildTree takes.
    enum EntryKind_e
    {
        EntryKind_Output = 1,
        EntryKind_Log = 3,
        EntryKind_Table = 5
    };

    explicit CDorvaScopeDialog(QWidget *parent = nullptr);
    ~CDorvaScopeDialog() override;

    // Fills the tree for the entry at entryIndex of the kind's group, with
    // the pairs it already holds checked. An unknown simulation leaves the
    // tree empty.
    void BuildTree(qint64 simulationId, qint64 entryIndex, int entryKind);

    // The checked leaves of the last OK, last leaf first, and their scopes;
    // empty until OK.
    const QStringList &GetParameterList() const { return m_parameterList; }
    const QVector<IVector3D> &GetScopeInfoList() const { return m_scopeInfoList; }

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

    std::unique_ptr<Ui::CDorvaScopeDialog> m_ui;
    bool m_updating = false;
    QList<QTreeWidgetItem *> m_leafItems;
    QVector<IVector3D> m_leafScopes;
    QStringList m_parameterList;
    QVector<IVector3D> m_scopeInfoList;
};
