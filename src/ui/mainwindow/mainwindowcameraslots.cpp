/*
 * Turns the main window's view commands into operations on the OpenGL panes. Align, rotate, zoom
 * and fit fill an SCameraOperator and pass it to SendCameraOperation, which hands it to the panes
 * linked with the active one; a camera change reported by one pane goes through SlotCameraChange
 * to the others. Stored views bypass these operations and are set on the panes directly. The
 * remaining slots restore the window layout, set the rotation axis preference, route point picks
 * to one receiver at a time and build the context menu.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/mouseclickreceiver.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dock/dockwidget.h"
#include "ui/mainwindow/cameracommands.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace
{
void EmitCameraChangeIn(IOglPane *pane, CameraOperator_e op, const SCameraOperator &operation)
{
    // The signal is found by name at run time, so renaming it or changing its argument types still
    // compiles but stops the camera commands. The direct connection delivers it before this call
    // returns.
    QMetaObject::invokeMethod(pane->Widget(), "SignalCameraChangeIn", Qt::DirectConnection,
                              Q_ARG(CameraOperator_e, op), Q_ARG(SCameraOperator, operation));
}
} // namespace

// ---- Sending camera operations ----

void CMainWindow::SendCameraOperation(CameraOperator_e op, const SCameraOperator &operation)
{
    for (IOglPane *pane : GetLinkedOglViewers(ActiveOglViewer()))
        EmitCameraChangeIn(pane, op, operation);
}

void CMainWindow::SlotCameraChange(qint64 paneId, CameraOperator_e op, SCameraOperator record)
{
    // The pane that reported the change is skipped, since it already shows it.
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        if (pane->GetPaneId() != paneId && pane->IsLinked())
            EmitCameraChangeIn(pane, op, record);
    }
}

// ---- Align and rotate ----

void CMainWindow::AlignCamera(int axis, qint64 sign)
{
    SCameraOperator operation;
    AlignAxis(operation.matrix, axis, sign);
    SendCameraOperation(CameraOperator_SetViewMatrix, operation);
}

void CMainWindow::SlotAlignXPositive()
{
    AlignCamera(AXIS_X, AXIS_SIGN_POSITIVE);
}

void CMainWindow::SlotAlignXNegative()
{
    AlignCamera(AXIS_X, AXIS_SIGN_NEGATIVE);
}

void CMainWindow::SlotAlignYPositive()
{
    AlignCamera(AXIS_Y, AXIS_SIGN_POSITIVE);
}

void CMainWindow::SlotAlignYNegative()
{
    AlignCamera(AXIS_Y, AXIS_SIGN_NEGATIVE);
}

void CMainWindow::SlotAlignZPositive()
{
    AlignCamera(AXIS_Z, AXIS_SIGN_POSITIVE);
}

void CMainWindow::SlotAlignZNegative()
{
    AlignCamera(AXIS_Z, AXIS_SIGN_NEGATIVE);
}

void CMainWindow::RotateActiveView90(int direction)
{
    const IOglPane *active = ActiveOglViewer();
    if (!active)
        return;
    // The turn starts from the active pane's current view, and the linked panes receive that
    // resulting matrix rather than each turning its own view.
    RotateView90(m_rotationOperation, active->GetViewState().view, direction);
    SendCameraOperation(CameraOperator_SetViewMatrix, m_rotationOperation);
}

void CMainWindow::SlotRotatePlus90Deg()
{
    RotateActiveView90(1);
}

void CMainWindow::SlotRotateMinus90Deg()
{
    RotateActiveView90(-1);
}

// ---- Zoom, fit and reset ----

void CMainWindow::SlotResetView()
{
    // The direction is set before the fit, because what has to fit depends on where the camera
    // looks from.
    AlignCamera(AXIS_Z, AXIS_SIGN_POSITIVE);
    SendCameraOperation(CameraOperator_FitAll, SCameraOperator());
}

void CMainWindow::SlotZoomIn()
{
    SCameraOperator operation;
    operation.zoomSteps = 1.0;
    SendCameraOperation(CameraOperator_ZoomStep, operation);
}

void CMainWindow::SlotZoomOut()
{
    SCameraOperator operation;
    operation.zoomSteps = -1.0;
    SendCameraOperation(CameraOperator_ZoomStep, operation);
}

void CMainWindow::SlotZoomToFit()
{
    SendCameraOperation(CameraOperator_FitAll, SCameraOperator());
}

void CMainWindow::SlotZoomToSelection()
{
    SendCameraOperation(CameraOperator_FitSelection, SCameraOperator());
}

// ---- Mouse modes ----

void CMainWindow::SlotZoomBox(bool checked)
{
    CWidgetManager::Instance()->SetMouseMode(checked ? OglMouseMode_ZoomBox : OglMouseMode_Normal);
}

void CMainWindow::SetActivePaneMouseMode(OglMouseMode_e mode)
{
    if (IOglPane *active = ActiveOglViewer())
        QMetaObject::invokeMethod(active->Widget(), "SignalModeIn", Qt::DirectConnection,
                                  Q_ARG(OglMouseMode_e, mode));
}

void CMainWindow::SlotMouseModeChanged(OglMouseMode_e mode)
{
    Q_UNUSED(mode)
    UpdateZoomBoxCheck();
}

// ---- Camera slots ----

int CMainWindow::SenderIndex(const QVector<QAction *> &actions) const
{
    // sender() is set only while a slot runs from a signal. The position found doubles as the
    // camera slot number, and callers must handle -1.
    return actions.indexOf(qobject_cast<QAction *>(sender()));
}

void CMainWindow::SlotSaveCamera()
{
    const int index = SenderIndex(m_cameraSaveActions);
    const IOglPane *active = ActiveOglViewer();
    if (index < 0 || index >= kCameraSlotCount || !active)
        return;
    // Save action, load action and stored view share one index: the third save action gives index
    // 2, fills m_cameraSlots[2] and enables the third load action. An earlier view in that slot is
    // overwritten.
    m_cameraSlots[size_t(index)] = active->GetViewState();
    if (QAction *load = m_cameraLoadActions.value(index))
        load->setEnabled(true);
}

void CMainWindow::SlotLoadCamera()
{
    const int index = SenderIndex(m_cameraLoadActions);
    if (index < 0 || index >= kCameraSlotCount)
        return;
    // Keep the whole stored area in sight.
    for (IOglPane *pane : GetLinkedOglViewers(ActiveOglViewer()))
        pane->SetViewState(m_cameraSlots[size_t(index)], -1);
}

// ---- Window layout and the rotation axis ----

void CMainWindow::SlotDefaultView()
{
    // restoreState also brings back which docks were shown, so the present visibility is noted
    // first and put back afterwards. isVisibleTo ignores whether the main window itself is on
    // screen.
    QVector<bool> shown;
    shown.reserve(m_registeredDocks.size());
    for (const CDockWidget *dock : qAsConst(m_registeredDocks))
        shown.append(dock->isVisibleTo(this));
    // The version 0 must equal the one m_defaultState was saved with; otherwise restoreState
    // refuses the state and the layout stays as it is.
    restoreState(m_defaultState, 0);
    for (int index = 0; index < m_registeredDocks.size(); ++index)
        m_registeredDocks.at(index)->setVisible(shown.at(index));
}

void CMainWindow::SetRotationAxisVisibility(int value)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetInt64(QStringLiteral("Display.RotationAxisVisibility"), value, 1);
    // The views draw from the cached copy.
    preferences->ApplyDisplayPreferences();
    RedrawAllPanes();
}

void CMainWindow::SlotRotationAxisHide()
{
    SetRotationAxisVisibility(0);
}

void CMainWindow::SlotRotationAxisAlways()
{
    SetRotationAxisVisibility(1);
}

void CMainWindow::SlotRotationAxisOnRotation()
{
    SetRotationAxisVisibility(2);
}

// ---- Picks for the docks ----

void CMainWindow::SlotMouseClickReceiver(IMouseClickReceiver *receiver)
{
    // The window keeps a bare pointer and does not own the receiver. If the receiver is also a
    // QObject, the guard notices its destruction, and the flag tells "destroyed" from "never a
    // QObject". A receiver that is no QObject must therefore hand the picks back with null before
    // it dies.
    m_mouseClickReceiver = receiver;
    auto *object = dynamic_cast<QObject *>(receiver);
    m_mouseClickReceiverGuard = object;
    m_mouseClickReceiverGuarded = object != nullptr;
    SetActivePaneMouseMode(receiver ? OglMouseMode_PointPick : OglMouseMode_Normal);
}

IMouseClickReceiver *CMainWindow::GetMouseClickReceiver() const
{
    // A receiver that has been destroyed is reported as none, but the stored pointer is only
    // cleared by the next pick or registration.
    if (m_mouseClickReceiverGuarded && !m_mouseClickReceiverGuard)
        return nullptr;
    return m_mouseClickReceiver;
}

void CMainWindow::SlotPointSelected(DVector3D point, IVector3D ijk)
{
    if (!m_mouseClickReceiver)
        return;
    if (m_mouseClickReceiverGuarded && !m_mouseClickReceiverGuard) {
        // The receiver was destroyed without giving the picks back.
        SlotMouseClickReceiver(nullptr);
        return;
    }
    m_mouseClickReceiver->PointPicked(point, ijk);
}

// ---- Context menu ----

void CMainWindow::SlotPopupMenu()
{
    QMenu menu;
    const qint64 simulationId = GetActiveSimulationId(-1);
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (IModuleInterface *module =
            simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr)
        module->FillContextMenu(&menu, simulationId);
    // The separator is added only when the module has put in entries of its own, so the menu does
    // not open with one.
    if (!menu.isEmpty())
        menu.addSeparator();
    // Adding the shared menus and the action does not pass ownership, so they outlive this local
    // menu.
    menu.addMenu(m_menuDisplay);
    menu.addSeparator();
    menu.addMenu(m_menuAlign);
    menu.addSeparator();
    menu.addMenu(m_menuTransform);
    menu.addSeparator();
    menu.addAction(m_actions[Action_ToggleLegend]);
    DialogRunner::Popup(menu, QCursor::pos());
}
