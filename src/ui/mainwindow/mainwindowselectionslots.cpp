/*
 * Carries out the main window's selection commands, the unify mode that copies display settings
 * between items, and the opening of the transform docks. Bulk selection goes through one helper
 * that finds the active viewer and simulation. Unify spans several events: SlotUnify records a
 * source id or a pending state, and SlotSelectionChangedForUnify acts on it at a later selection
 * change. Code that sets up a wait cursor looks simulations and items up again afterwards, because
 * pointers obtained before it may be gone.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/transform.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/docks/transformdatadock.h"
#include "ui/mainwindow/waitcursor.h"

#include <QAction>

// ---- Selection in bulk ----

namespace
{
// Runs a bulk selection change on the active view's active simulation, then
// redraws the view; nothing without an active simulation.
void SelectInActiveView(CMainWindow &window, void (CSelectableManager::*change)(qint64, qint64))
{
    const qint64 viewerId = window.GetActiveViewerId();
    const qint64 simulationId = window.GetActiveSimulationId(viewerId);
    if (simulationId < 0)
        return;
    (CSelectableManager::Instance()->*change)(viewerId, simulationId);
    window.UpdateViewer(viewerId, true, true);
}
} // namespace

void CMainWindow::SlotSelectAll()
{
    SelectInActiveView(*this, &CSelectableManager::SelectAll);
}

void CMainWindow::SlotDeselectAll()
{
    SelectInActiveView(*this, &CSelectableManager::ClearSelection);
}

void CMainWindow::SlotToggleSelection()
{
    SelectInActiveView(*this, &CSelectableManager::InvertSelection);
}

void CMainWindow::SlotSelectAdjacent()
{
    if (!CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId()))
        return;
    CWaitCursor wait;
    // Resolved again: the event pass may have closed the simulation.
    const qint64 viewerId = GetActiveViewerId();
    if (ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId))
        simulation->SelectAdjacent(viewerId);
}

// ---- Unify ----

void CMainWindow::ClearUnify()
{
    // Both fields change together. A source of -1 with pending false is the idle state, in which a
    // selection change copies nothing.
    m_unifySourceId = -1;
    m_unifyPending = false;
}

// The source is kept as an id and looked up on each call, so no item pointer is held between
// events. Callers must handle null.
ISelectable *CMainWindow::UnifySource() const
{
    if (m_unifySourceId < 0)
        return nullptr;
    return CSelectableManager::Instance()->GetSelectable(-1, -1, m_unifySourceId);
}

// With exactly one item selected, that item becomes the source for later selections. With none or
// several, the mode waits for a single pick: three selected items give pending true and source -1.
void CMainWindow::SlotUnify()
{
    if (!m_actions[Action_Unify]->isChecked()) {
        ClearUnify();
        return;
    }
    const QList<ISelectable *> selection = SelectionOfActiveView();
    m_unifyPending = selection.size() != 1;
    m_unifySourceId = m_unifyPending ? -1 : selection.first()->GetSelectableId();
    if (IOglPane *pane = ActiveOglViewer())
        pane->Widget()->setFocus(Qt::OtherFocusReason);
}

void CMainWindow::SlotSelectionChangedForUnify(qlonglong viewerId, qlonglong simulationId)
{
    if (!m_actions[Action_Unify] || !m_actions[Action_Unify]->isChecked())
        return;
    CSelectableManager *selectables = CSelectableManager::Instance();
    const QList<ISelectable *> selection = selectables->GetSelectedSelectables(viewerId, simulationId, -1);
    // Returning here leaves the unify state as it was, so a later selection can still complete the
    // operation.
    if (selection.isEmpty() || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;

    // A stored source gives its display to the selected items. The state is not cleared
    // afterwards, so further selections receive it too until the action is unchecked.
    if (!m_unifyPending) {
        if (!UnifySource())
            return;
        CWaitCursor wait;
        // Everything is resolved again after the event pass.
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
        ISelectable *source = UnifySource();
        if (!simulation || !source)
            return;
        simulation->BeginChange();
        // The selection is read anew, since the pointers in the earlier list date from before the
        // event pass.
        for (ISelectable *target : selectables->GetSelectedSelectables(viewerId, simulationId, -1)) {
            if (target != source)
                source->CopyDisplayTo(target);
        }
        simulation->EndChange(false);
    } else {
        if (selection.size() != 1)
            return;
        // Only the id is carried across the wait cursor.
        const qint64 pickedId = selection.first()->GetSelectableId();
        CWaitCursor wait;
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
        ISelectable *picked = selectables->GetSelectable(viewerId, simulationId, pickedId);
        if (!simulation || !picked)
            return;
        simulation->BeginChange();
        picked->CopyDisplayToAllOfKind();
        simulation->EndChange(false);
        // This direction works once: the pick ends the mode.
        ClearUnify();
        m_actions[Action_Unify]->setChecked(false);
    }
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

// ---- Transform docks ----

void CMainWindow::ShowTransformDock(MainDock_e which)
{
    // The cast gives null for an empty entry as well as for a dock of another type.
    auto *dock = qobject_cast<CTransformDataDock *>(m_mainDocks[which]);
    if (!dock)
        return;
    dock->SetSelectables(SelectionOfActiveView().toVector());
    dock->show();
    dock->raise();
}

void CMainWindow::SlotTranslate()
{
    ShowTransformDock(Dock_Translate);
}

void CMainWindow::SlotRotate()
{
    ShowTransformDock(Dock_Rotate);
}

void CMainWindow::SlotScale()
{
    ShowTransformDock(Dock_Scale);
}

void CMainWindow::SlotMirror()
{
    ShowTransformDock(Dock_Mirror);
}

void CMainWindow::SlotResetTransform()
{
    if (!CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId()))
        return;
    CWaitCursor wait;
    // The viewer is asked for again too, as the active one may have changed.
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId());
    if (!simulation)
        return;
    simulation->BeginChange();
    simulation->TransformSelection(SelectionOfActiveView(), STransform(), false);
    simulation->EndChange(false);
    simulation->RefreshItems();
}
