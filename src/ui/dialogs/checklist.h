#pragma once
// The modal dialog in which the user picks a subset of a simulation's
// selectables, grouped by kind, or of a plain list of texts, and hands back
// the ids of the rows checked on OK.

#include "frame/selectablemanager.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class IModuleInterface;
class QTreeWidgetItem;

namespace Ui
{
class CCheckList;
}

// Callers set the window title, call one fill operation, run the dialog
// through the dialog runner and read GetTickedIds when it was accepted. The
// dialog keeps its geometry and column widths in the settings store.
class CCheckList : public QDialog
{
    Q_OBJECT

public:
    explicit CCheckList(QWidget *parent = nullptr);
    ~CCheckList() override;

    // One kind per mask, in the given order: the viewer's selectables of the
    // simulation whose own mask lies within it (-1 all, -2 the module's
    // default mask).
    void SetItems(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline,
                  const QVector<qint64> &masks, const QVector<qint64> &checkedIds,
                  const QVector<qint64> &disabledIds);
    // The selectables whose base mask lies within one of the masks, grouped
    // by their own masks as SetSelectables does.
    void SetSelectablesOfKinds(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline,
                               const QVector<qint64> &masks, const QVector<qint64> &checkedIds,
                               const QVector<qint64> &disabledIds);
    // The given selectables only, one kind per distinct positive mask,
    // ascending.
    void SetSelectables(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline,
                        const SelectableList &selectables, const QVector<qint64> &checkedIds,
                        const QVector<qint64> &disabledIds);
    // What a coordinate surface may cut, checked where it cuts now.
    void SetCoordinateSurfaceItems(const ISelectable &surface);
    // One top-level row per text, its index as its id; a text without a
    // state is checked.
    void SetTexts(bool checkable, const QStringList &texts, const QVector<bool> &checkStates,
                  const QString &headline);

    // The row ids OK handed back: those of checked rows (selected rows when
    // not checkable), in row order. Empty until OK is pressed.
    const QVector<qint64> &GetTickedIds() const { return m_result; }
    // The ids of every row the fill listed, checked or not, in row order.
    const QVector<qint64> &GetListedIds() const { return m_rowIds; }

private slots:
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pTreeWidget_itemChanged(QTreeWidgetItem *item, int column);
    void on_m_pCheckB_clicked();
    void on_m_pUncheckB_clicked();

private:
    struct SKind
    {
        qint64 mask = 0;
        SelectableList selectables;
    };

    // Empties the tree and the row lists and takes the fill's common state.
    void BeginFill(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline);
    void FillKinds(const QVector<SKind> &kinds, const QVector<qint64> &checkedIds,
                   const QVector<qint64> &disabledIds);
    void AddSelectableRow(QTreeWidgetItem *kindRow, const ISelectable &selectable, bool checked, bool disabled);
    void UpdateKindRow(int kindIndex);
    void UpdateKindRows();
    void SetSelectedRowsState(Qt::CheckState state);
    // The viewer's selectables of the simulation whose own positive mask lies
    // within mask (-1 every kind, -2 the module's default mask).
    SelectableList SelectablesOfKind(qint64 mask) const;
    QString KindName(qint64 mask) const;
    const IModuleInterface *Module() const;

    std::unique_ptr<Ui::CCheckList> m_ui;
    qint64 m_simulationId = -1;
    qint64 m_viewerId = -1;
    QVector<qint64> m_result;
    QVector<qint64> m_rowIds;
    QList<QTreeWidgetItem *> m_rowItems;
    QVector<qint64> m_kindIds;
    QList<QTreeWidgetItem *> m_kindItems;
    bool m_checkable = true;
    bool m_busy = false;
};
