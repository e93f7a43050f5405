#pragma once
// CContainerItemDock: what the editors of the Kelvo container items (bodies
// and formations) share. Each edits the containers last double-clicked in a
// simulation, notes per simulation which ones it showed there and follows the
// active simulation. Its table lists the children of the single container
// shown; children come in by drops from the item panel or the check-list
// dialog and leave by Delete or the dialog. Every change is one undo step of
// the simulation.
//
// Ids only: the simulation and the items are looked up again at every use,
// so an edit aimed at something already gone does nothing. The table sorts
// its rows, so a row leads to its child through its cell, never its number.

#include "ui/dock/dockwidget.h"
#include "ui/dock/mimedatainterfaces.h"

#include <QList>
#include <QString>
#include <QVector>

class CItem;
class CTableWidget;
class ISimulation;
class QAction;
class QTableWidgetItem;

class CContainerItemDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT

public:
    // What sets one kind of container apart.
    struct SContainerKind
    {
        // The selectable mask of the container and its title's word.
        qint64 mask = 0;
        QString titleWord;
        // The masks of the items a drop may put inside.
        QVector<qint64> dropMasks;
        // The item kinds and masks the check-list dialog offers, and its
        // headline.
        QVector<qint64> offeredKinds;
        QVector<qint64> offeredMasks;
        QString dialogHeadline;
        // Rows get the module's icon of the child's kind.
        bool rowIcons = false;
        // OK in the dialog leaves children of kinds it did not offer.
        bool keepsUnofferedChildren = false;
    };

    // The simulation and the containers being edited, -1 and none when empty.
    qint64 GetSimulationId() const { return m_simulationId; }
    const QVector<qint64> &GetCurrentIds() const { return m_currentIds; }
    // Parallel: the child each row of the table shows and its cell.
    const QVector<qint64> &GetInsideIds() const { return m_insideIds; }
    const QList<QTableWidgetItem *> &GetInsideCells() const { return m_insideCells; }
    bool IsRefreshing() const { return m_refreshing; }

    bool HandlesSelectables() override { return true; }
    // Forgets what the dock showed in its simulation and hides.
    void CloseDock() override;
    // Moves to the containers last shown in the simulation (or none) and
    // closes when the simulation is not a Kelvo one.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // Adds the dropped items of the kinds the container takes that are not
    // inside yet, in one undo step.
    void DropMimeData(qint64 tableId, const QMimeData *data) override;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    // Delete or Backspace over chosen cells: their children leave.
    void SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId);
    // A right-button release over the table opens its menu.
    void SlotMouseRelease(Qt::MouseButton button, qlonglong tableId);
    // From the window: only while shown.
    void SlotRefreshAll();

protected:
    CContainerItemDock(const SContainerKind &kind, QWidget *parent);

    // The table of children, its two context-menu actions; once, from the
    // constructor of the derived dock. Not owned.
    void SetInsideTable(CTableWidget *table, QAction *selectItems, QAction *modifyInside);

    // Shows the current containers; run directly by the dock's operations.
    virtual void RefreshAll() = 0;
    // The field that takes the focus when the dock takes containers.
    virtual QWidget *NameField() const = 0;

    ISimulation *FindSimulation() const;
    // The container of the single current id, null when there are several
    // or it has gone.
    CItem *SingleContainer() const;
    // A set-up simulation: one opened from a run's results is not edited.
    bool IsResultsOnly() const;
    // "<word>: Not Selected", "<word>: Multiple Selection" or "<word>: " and
    // the single container's full name.
    QString TitleText() const;
    void UpdateTitle();
    // Rebuilds the table from the single container's children.
    void RefreshInside();
    // No rows, both lists empty.
    void ClearInside();

    // The children of the selected rows, handed to the active view's
    // selection.
    void SelectInsideItems();
    // The check-list dialog over the kinds offered, then one undo step.
    void ModifyInside();

    bool m_refreshing = false;

private:
    void NoteShown(qint64 simulationId, const QVector<qint64> &ids);
    void ForgetNoted(qint64 simulationId);
    // The children shown by the given cells, in their order, once each.
    QVector<qint64> InsideIdsOf(const QList<QTableWidgetItem *> &cells) const;

    const SContainerKind m_kind;
    // The containers last shown per simulation, parallel lists.
    QVector<qint64> m_notedSimulationIds;
    QVector<QVector<qint64>> m_notedLists;
    qint64 m_simulationId = -1;
    QVector<qint64> m_currentIds;
    QList<QTableWidgetItem *> m_insideCells;
    QVector<qint64> m_insideIds;
    CTableWidget *m_insideTable = nullptr;
    QAction *m_selectItems = nullptr;
    QAction *m_modifyInside = nullptr;
};
