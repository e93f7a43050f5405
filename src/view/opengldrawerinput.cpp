// The input of the 3D view widget: its mouse, wheel and key handlers, the
// motion driven by the update timer while input is held, the cursor, and
// the picking, hovering, measuring and selection they start.

#include "view/opengldrawer.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/itempanel.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include "core/annotation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <cmath>

namespace
{
// Passed to ZoomStep in place of an eye position when the zoom isn't tied to the cursor.
const QPointF kWindowCentre(kZoomPointCentre, kZoomPointCentre);

QCursor PixmapCursor(const QString &path, int hotX, int hotY)
{
    // A pixmap that can't be loaded is null, and the plain arrow then stands in for it.
    const QPixmap pixmap(path);
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, hotX, hotY);
}

void ShowStatus(const QString &text)
{
    CWidgetManager::Instance()->ShowStatusMessage(text);
}

// "|d| [ΔX dx , ΔY dy , ΔZ dz]" to 6 significant digits.
QString DistanceText(const DVector3D &d)
{
    // For d = (3, 4, 0) this gives "5 [ΔX 3 , ΔY 4 , ΔZ 0]". The single arg call with four strings
    // fills the places in one pass, so inserted text is never searched for markers again.
    return QStringLiteral("%1 [ΔX %2 , ΔY %3 , ΔZ %4]")
        .arg(QString::number(d.Length(), 'g', 6), QString::number(d.x, 'g', 6), QString::number(d.y, 'g', 6),
             QString::number(d.z, 'g', 6));
}

// The band's pixel corners, smaller first, whichever way it was dragged.
QRect BandPixels(const QRect &band)
{
    // The band's width and height are signed, being cursor minus anchor. A drag from x = 100 to x
    // = 60 has x 100 and width -40, which becomes left 60 and right 100. The two-point QRect
    // counts both corners as inside, so its width is one more than the drag distance.
    const int x0 = band.x();
    const int x1 = band.x() + band.width();
    const int y0 = band.y();
    const int y1 = band.y() + band.height();
    return QRect(QPoint(qMin(x0, x1), qMin(y0, y1)), QPoint(qMax(x0, x1), qMax(y0, y1)));
}
} // namespace

// ---------------------------------------------------------------- input state

template <typename Event> bool COpenGLDrawer::OfferToHovered(Event *event, bool (ISelectable::*hook)(Event *))
{
    ISelectable *hovered = CurrentCandidate();
    return hovered && hovered->AcceptsViewInput() && (hovered->*hook)(event);
}

ISelectable *COpenGLDrawer::CurrentCandidate() const
{
    // The index can be -1, or point past the end once the list has shrunk or is empty, so it is
    // checked here on every read. Callers must expect null.
    if (m_currentCandidate < 0 || m_currentCandidate >= m_hoverCandidates.size())
        return nullptr;
    return m_hoverCandidates.at(int(m_currentCandidate));
}

void COpenGLDrawer::PressAnnotationAt(const QPoint &point)
{
    const qint64 id = HitTestAnnotation(point);
    m_annotations.SetPressed(id);
    // An id of -1 means that no annotation lies under the point; anything still held is let go, so
    // that the next move isn't taken for a legend drag.
    if (id == -1) {
        m_annotations.SetHeld(nullptr);
        return;
    }
    // A legend's place is part of the display: the drag that may follow is
    // one undo step; a press without a move leaves none.
    m_legendDrag.Begin(m_annotations.GetHitSimulationId());
}

// For a release Qt reports the buttons still down, without the released one. Release handling
// therefore calls this only after its interaction checks.
void COpenGLDrawer::SetButtons(Qt::MouseButtons buttons)
{
    m_input.left = buttons.testFlag(Qt::LeftButton);
    m_input.middle = buttons.testFlag(Qt::MiddleButton);
    m_input.right = buttons.testFlag(Qt::RightButton);
}

bool COpenGLDrawer::IsAnyTriggered(std::initializer_list<int> interactions) const
{
    for (const int interaction : interactions) {
        if (IsInteractionTriggered(interaction))
            return true;
    }
    return false;
}

bool COpenGLDrawer::IsHoveringAllowed() const
{
    // Hovering is suspended while a button or a navigation input is held, since the scene then
    // moves under the cursor and each query would soon be out of date.
    return m_active && m_mouseMode == OglMouseMode_Normal && !m_input.AnyButtonHeld() &&
           !IsAnyTriggered({Interaction_Panning, Interaction_Rotate, Interaction_ZoomIn, Interaction_ZoomOut});
}

bool COpenGLDrawer::IsPointInfoWanted() const
{
    if (!m_active)
        return false;
    // Picking mode looks for points only while the view is at rest. The information and measuring
    // interactions ask for them in every mouse mode, even with a button held.
    const bool pointPick =
        m_mouseMode == OglMouseMode_PointPick && !m_input.AnyButtonHeld() &&
        !IsAnyTriggered({Interaction_Panning, Interaction_Rotate, Interaction_ZoomIn, Interaction_ZoomOut});
    return pointPick || IsAnyTriggered({Interaction_PointInformation, Interaction_MeasureDistance});
}

// ---------------------------------------------------------------- mouse

void COpenGLDrawer::mousePressEvent(QMouseEvent *event)
{
    m_mouseInside = true;
    setFocus();
    // Offered before any state changes, so a press taken by the selectable moves neither the
    // anchor nor the band.
    if (OfferToHovered(event, &ISelectable::OnViewMousePress))
        return;
    m_cursor = event->pos();
    m_globalCursor = event->globalPos();
    // The anchor is the origin for the drag speed, the rubber band and a legend's movement until
    // the next press.
    m_anchor = m_cursor;
    // Clears the speed left by an earlier drag; otherwise held panning could run at the old speed
    // before the first move arrives.
    m_input.dx = 0.0;
    m_input.dy = 0.0;
    SetButtons(event->buttons());
    m_input.modifiers = event->modifiers();
    PressAnnotationAt(m_cursor);
    // An empty band at the press point, so a click without a drag can't reuse the band of an
    // earlier one.
    m_rubberBand = QRect(m_anchor, QSize(0, 0));
    // Checked last because the match needs the buttons and modifiers stored above.
    if (IsInteractionTriggered(Interaction_MeasureDistance))
        MeasurePress();
}

void COpenGLDrawer::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseInside = true;
    setFocus();
    if (OfferToHovered(event, &ISelectable::OnViewMouseMove))
        return;
    SetButtons(event->buttons());
    m_input.modifiers = event->modifiers();
    const qint64 width = m_camera.GetWidgetWidth();
    const qint64 height = m_camera.GetWidgetHeight();
    // During a drag Qt also delivers moves from outside the widget; these stop here, with the last
    // inside position and speed kept. The size test also guards the divisions by width and height
    // below.
    if (width < 1 || height < 1 || !QRect(0, 0, int(width), int(height)).contains(event->pos()))
        return;
    m_cursor = event->pos();
    m_globalCursor = event->globalPos();
    if (CAnnotation *held = m_annotations.GetHeld()) {
        // The legend moves by the step since the last move, and the anchor then follows. From
        // anchor (10, 10) to cursor (14, 9) the legend shifts by (4, -1); without moving the
        // anchor the next move would add that step again.
        held->SetPosition(held->GetPosition() + m_cursor - m_anchor);
        m_anchor = m_cursor;
        // Later moves are already queued when the cursor has gone on.
        if (QCursor::pos() == m_globalCursor)
            Redraw(true);
        // The move belongs to the legend alone, so it neither hovers nor steers the camera.
        return;
    }

    if (IsHoveringAllowed())
        UpdateHover();
    if (IsPointInfoWanted())
        UpdatePointInfo();
    if ((m_mouseMode == OglMouseMode_ZoomBox && m_input.left) ||
        IsAnyTriggered({Interaction_ZoomBox1, Interaction_ZoomBox2, Interaction_SelectInBox,
                        Interaction_SelectOnBox})) {
        // Width and height keep their sign and go negative when dragging left or up; BandPixels
        // sorts the corners where it matters.
        m_rubberBand = QRect(m_anchor, QSize(m_cursor.x() - m_anchor.x(), m_cursor.y() - m_anchor.y()));
        update();
    }
    if (IsInteractionTriggered(Interaction_MeasureDistance)) {
        // Runs after UpdatePointInfo may already have picked for this move; MeasureMove picks
        // again for itself and puts the distance in the status bar.
        MeasureMove();
    } else if (m_measuringLine && m_measuringLine->IsVisible()) {
        m_measuringLine->SetVisible(false);
        ShowStatus(QString());
        update();
    }

    // Speed grows with the distance from the press point.
    const double fx = double(m_cursor.x() - m_anchor.x()) / double(width);
    const double fy = double(m_cursor.y() - m_anchor.y()) / double(height);
    const double sensitivity = CPreferences::Instance()->GetMouseSensitivity();
    if (m_input.AnyButtonHeld()) {
        // The pan per timer tick in eye units. With fx 0.1, sensitivity 1 and a window 40 wide it
        // is 0.4, applied again on each tick while panning is held, even if the mouse rests.
        m_input.dx = fx * sensitivity * m_camera.GetWindow().Width() * 0.1;
        m_input.dy = fy * sensitivity * m_camera.GetWindow().Height() * 0.1;
    } else {
        m_input.dx = 0.0;
        m_input.dy = 0.0;
    }
    // The record keeps the bare fractions, because SlotCameraChange applies sensitivity and window
    // size itself. Storing dx and dy here would scale them twice.
    m_operator.panX = fx;
    m_operator.panY = fy;
    if (IsInteractionTriggered(Interaction_Rotate)) {
        // Too close to the anchor the axis would have almost no length, so the angle becomes zero
        // and the previous axis is left alone.
        if (std::abs(fx) + std::abs(fy) < 1e-5) {
            m_dragAngle = 0.0;
        } else {
            m_dragAxis = m_camera.ScreenAxis(1) * fx + m_camera.ScreenAxis(0) * fy;
            // The angle grows with the square of the distance, which gives fine control near the
            // anchor. With sensitivity 1, fx 0.1 and fy 0 it is 0.01 * 100 = 1 per tick; at fx 0.2
            // it is 4.
            m_dragAngle = (fx * fx + fy * fy) * sensitivity * 100.0;
        }
        m_operator.angle = m_dragAngle;
    }
    if (IsInteractionTriggered(Interaction_RotateAroundScreen)) {
        // Squaring loses the direction, so the sign of fx is put back: fx -0.2 at sensitivity 1
        // gives -4. Only horizontal distance counts here.
        m_screenAngle = std::abs(fx) >= 1e-5 ? (fx < 0.0 ? -1.0 : 1.0) * fx * fx * sensitivity * 100.0 : 0.0;
        m_operator.axisRotationAngle = m_screenAngle;
        // Must be the same axis index that ApplyHeldMotion uses for its own turn, so that linked
        // views turn alike.
        m_operator.axisRotationAxis = 2;
    }
    UpdateCursor();
}

void COpenGLDrawer::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseInside = true;
    // Tested before the hovered selectable gets its offer, so a drag begun on a legend also ends
    // with it when the cursor is over something else.
    if (m_annotations.GetPressed() != -1 || m_annotations.GetHeld()) {
        // A legend drag ends here; nothing else sees this release.
        m_annotations.SetPressed(-1);
        m_annotations.SetHeld(nullptr);
        m_legendDrag.End();
        return;
    }
    if (OfferToHovered(event, &ISelectable::OnViewMouseRelease))
        return;
    m_input.modifiers = event->modifiers();
    // The matches below see the buttons held before the release.
    if (m_mouseMode == OglMouseMode_Normal && IsInteractionTriggered(Interaction_Select))
        SelectAtCursor();
    if (m_mouseMode == OglMouseMode_ZoomBox && m_input.left) {
        // A band under 4 pixels in either direction counts as a slip: no zoom happens and the mode
        // stays on for another try. Since the sizes are signed, their absolute values are
        // compared.
        if (std::abs(m_rubberBand.width()) >= 4 && std::abs(m_rubberBand.height()) >= 4) {
            // Set before ZoomBox, which announces m_mouseMode to its listeners.
            m_mouseMode = OglMouseMode_Normal;
            ZoomBox(m_rubberBand);
            // The view zooms itself first and then sends the band, so linked views replay the same
            // rectangle.
            m_operator.zoomRect = m_rubberBand;
            emit SignalCameraChange(CameraOperator_ZoomBox, m_operator);
        }
        m_input.dx = 0.0;
        m_input.dy = 0.0;
        SetButtons(event->buttons());
        UpdateCursor();
        update();
        return;
    }
    if (m_mouseMode == OglMouseMode_PointPick && IsInteractionTriggered(Interaction_Select) && m_pick.picked)
        emit SignalPointSelected(m_pick.point, m_pick.ijk);
    if (IsInteractionTriggered(Interaction_ZoomToFit))
        FitAll();
    if (m_active && IsInteractionTriggered(Interaction_SelectInBox))
        SelectInBox();
    if (m_active && IsInteractionTriggered(Interaction_SelectOnBox))
        SelectOnBox();
    if (IsInteractionTriggered(Interaction_ChangeAxis))
        ChangeAxis();
    if (m_active && IsInteractionTriggered(Interaction_PopupMenu)) {
        const ISelectable *hovered = CurrentCandidate();
        // A menu opened on an already selected item keeps the whole selection, so its actions can
        // apply to several items. Otherwise the item under the cursor is selected first.
        if (!hovered || !hovered->IsSelected())
            SelectAtCursor();
        emit SignalPopupMenu();
    }
    if (IsAnyTriggered({Interaction_ZoomBox1, Interaction_ZoomBox2})) {
        ZoomBox(m_rubberBand);
        m_operator.zoomRect = m_rubberBand;
        emit SignalCameraChange(CameraOperator_ZoomBox, m_operator);
    }
    // Stops the held motion. This match has to come before SetButtons, which forgets the button
    // that made the interaction match.
    if (IsAnyTriggered({Interaction_ZoomBox1, Interaction_ZoomBox2, Interaction_SelectInBox, Interaction_SelectOnBox,
                        Interaction_Panning, Interaction_Rotate, Interaction_ZoomIn, Interaction_ZoomOut})) {
        m_input.dx = 0.0;
        m_input.dy = 0.0;
    }
    SetButtons(event->buttons());
    // Needs the new button state: if measuring was tied to the released button, the line is hidden
    // now.
    SyncMeasuringLine();
    UpdateCursor();
    update();
}

void COpenGLDrawer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OfferToHovered(event, &ISelectable::OnViewDoubleClick))
        return;
    if (!m_active)
        emit SignalActivated();
    // Qt sends a double click in place of the second press, so the state that mousePressEvent
    // would store is set here as well.
    SetButtons(event->buttons());
    m_input.modifiers = event->modifiers();
    PressAnnotationAt(event->pos());
    if (CAnnotation *held = m_annotations.GetHeld()) {
        if (held->Edit()) {
            // Keys held when the edit began are dropped, as their releases may have gone elsewhere
            // during it and they would then count as held for good.
            m_input.heldKeys.clear();
            UpdateCursor();
            Redraw(true);
        }
    } else if (m_mouseMode == OglMouseMode_Normal && IsInteractionTriggered(Interaction_Select)) {
        SelectAtCursor();
        // Asked for again after selecting, because SelectAtCursor prunes the candidates and the
        // current one may have changed or gone.
        if (ISelectable *hovered = CurrentCandidate())
            hovered->NotifyDoubleClicked();
    }
    update();
}

void COpenGLDrawer::wheelEvent(QWheelEvent *event)
{
    if (OfferToHovered(event, &ISelectable::OnViewWheel))
        return;
    RecordWheelEvent();
    const CPreferences &preferences = *CPreferences::Instance();
    qint64 direction = event->angleDelta().y() < 0 ? -1 : 1;
    // The flip is applied before the record is filled, so linked views get the final direction and
    // don't flip it again.
    if (preferences.GetFlipZoomDirection())
        direction = -direction;
    const QPointF zoomPoint = preferences.GetZoomOnMouse() ? m_camera.PixelToEye(event->position()) : kWindowCentre;
    ZoomStep(direction, zoomPoint);
    // The point is in eye terms, not pixels, so views of other widget sizes can use it directly.
    m_operator.zoomPoint = zoomPoint;
    m_operator.zoomSteps = double(direction);
    emit SignalCameraChange(CameraOperator_ZoomStep, m_operator);
}

// ---------------------------------------------------------------- keys

void COpenGLDrawer::keyPressEvent(QKeyEvent *event)
{
    if (OfferToHovered(event, &ISelectable::OnViewKeyPress))
        return;
    m_input.modifiers = event->modifiers();
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape leaves any special mouse mode and forgets all held keys. The checks below still
        // run, but with an empty key list.
        m_mouseMode = OglMouseMode_Normal;
        emit SignalMode(OglMouseMode_Normal);
        m_input.heldKeys.clear();
    } else if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) {
        // Modifier keys are tracked through m_input.modifiers and stay out of heldKeys; otherwise
        // Ctrl with another key would count as two keys and fail the tests for a single one.
        return;
    } else if (!m_input.heldKeys.contains(key)) {
        m_input.heldKeys.append(key);
    }
    // A copy, because calls below such as RotateByKey can clear heldKeys. Return and Delete are
    // judged by what was held when the event came in.
    const QVector<int> held = m_input.heldKeys;
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(m_viewerId);
    if (held.size() == 1 && (held.first() == Qt::Key_Return || held.first() == Qt::Key_Enter) && simulation) {
        // Cleared before the activation, which may take the focus and with it the key's release.
        m_input.heldKeys.clear();
        if (simulation->CanActivateSelection(m_viewerId))
            simulation->ActivateSelection(m_viewerId);
        return;
    }
    if (IsInteractionTriggered(Interaction_ZoomToFit))
        FitAll();
    if (IsInteractionTriggered(Interaction_ZoomToSelection))
        FitSelection();
    // Zooms one step at once on the key press; while the key is held, ApplyHeldMotion adds further
    // steps.
    ZoomByHeldKeys();
    RotateByKey();
    if (held.size() == 1 && (held.first() == Qt::Key_Delete || held.first() == Qt::Key_Backspace)) {
        m_input.heldKeys.clear();
        SimulationEdit::DeleteSelection(simulation, m_viewerId);
    }
    if (IsInteractionTriggered(Interaction_ToggleHover))
        ToggleHover();
    UpdateCursor();
    if (IsInteractionTriggered(Interaction_ChangeAxis))
        ChangeAxis();
    // Reads the live list and not the copy, so a key list cleared by an earlier branch no longer
    // matches.
    const bool fullStop = m_input.heldKeys.size() == 1 && m_input.heldKeys.first() == Qt::Key_Period;
    if (fullStop || IsInteractionTriggered(Interaction_FocusRotation)) {
        FocusRotation();
        m_input.heldKeys.clear();
    }
}

void COpenGLDrawer::keyReleaseEvent(QKeyEvent *event)
{
    if (OfferToHovered(event, &ISelectable::OnViewKeyRelease))
        return;
    m_input.modifiers = event->modifiers();
    m_mouseInside = true;
    // The counterpart of the append in keyPressEvent; held zooming and panning by this key stop at
    // the next timer tick.
    m_input.heldKeys.removeAll(event->key());
    SyncMeasuringLine();
    UpdateCursor();
}

void COpenGLDrawer::RotateByKey()
{
    int axis = -1;
    for (const int interaction : {Interaction_RotateScreenX, Interaction_RotateScreenY, Interaction_RotateScreenZ}) {
        if (IsInteractionTriggered(interaction)) {
            // The index is taken from the distance between enumerators, so the three RotateScreen
            // values must stay consecutive in the order X, Y, Z. The first match wins.
            axis = interaction - Interaction_RotateScreenX;
            break;
        }
    }
    if (axis < 0)
        return;
    // Ctrl gives a fine turn of 5 degrees, otherwise it is 45. Page Up asks for the angle, with
    // this value as the suggestion, and Page Down turns the other way.
    double angle = m_input.modifiers.testFlag(Qt::ControlModifier) ? 5.0 : 45.0;
    if (m_input.heldKeys.contains(Qt::Key_PageUp)) {
        SPromptNumber request;
        request.title = tr("Custom Rotation");
        request.label = tr("Angle [deg]");
        request.value = angle;
        request.minimum = -360.0;
        request.maximum = 360.0;
        request.decimals = 5;
        // Cleared before the prompt opens, since key releases go to the prompt and the view would
        // otherwise go on seeing these keys as held.
        m_input.heldKeys.clear();
        const SPromptNumberAnswer answer = Prompt::Number(nullptr, request);
        if (!answer.accepted)
            return;
        angle = answer.value;
    } else if (m_input.heldKeys.contains(Qt::Key_PageDown)) {
        angle = -angle;
    }
    // The record takes the final angle, after prompt or sign change, so linked views turn by the
    // same amount without asking.
    m_operator.axisRotationAxis = axis;
    m_operator.axisRotationAngle = angle;
    RotateAboutScreenAxis(axis, angle);
    emit SignalCameraChange(CameraOperator_AxisRotate, m_operator);
}

void COpenGLDrawer::ChangeAxis()
{
    // Picks afresh so that the result belongs to the current cursor position. If nothing is hit,
    // the old rotation point stays.
    UpdatePointInfo();
    if (!m_pick.picked)
        return;
    // Removes the point text that UpdatePointInfo has just written.
    ShowStatus(QString());
    SetRotationPoint(m_pick.point);
}

// ---------------------------------------------------------------- held motion

void COpenGLDrawer::ApplyHeldMotion()
{
    // In this mode a drag draws the band, and a moving camera would shift the scene beneath it.
    if (m_mouseMode == OglMouseMode_ZoomBox)
        return;
    const CPreferences &preferences = *CPreferences::Instance();
    const double keyboard = preferences.GetKeyboardSensitivity();
    const SOrthoWindow &window = m_camera.GetWindow();
    if (IsInteractionTriggered(Interaction_Panning)) {
        // Uses the speed stored by the last mouse move; m_operator holds the matching fractions
        // from that same move.
        Pan(m_input.dx, m_input.dy);
        emit SignalCameraChange(CameraOperator_Pan, m_operator);
        return;
    }
    const bool left = IsInteractionTriggered(Interaction_PanningLeft);
    const bool right = IsInteractionTriggered(Interaction_PanningRight);
    const bool up = IsInteractionTriggered(Interaction_PanningUp);
    const bool down = IsInteractionTriggered(Interaction_PanningDown);
    if (left || right || up || down) {
        // With opposite keys held, left wins over right and up over down. Horizontal and vertical
        // keys combine into a diagonal.
        const double stepX = left ? 1.0 : (right ? -1.0 : 0.0);
        const double stepY = up ? 1.0 : (down ? -1.0 : 0.0);
        Pan(stepX * keyboard * 0.2 * window.Width() * 0.1, stepY * keyboard * 0.2 * window.Height() * 0.1);
        // Linked views scale pan fractions by their mouse sensitivity and
        // window: these fractions give them the same step.
        SCameraOperator record;
        record.point = m_rotationPoint;
        const double mouse = preferences.GetMouseSensitivity();
        // A zero sensitivity can't be divided by, and a linked view would multiply any fraction by
        // it anyway. With keyboard 1 and mouse 2 the fraction is 0.2 / 2 = 0.1; the receiver gets
        // 0.1 * 2 * width * 0.1, which is the 0.02 * width panned here.
        if (mouse != 0.0) {
            record.panX = stepX * keyboard * 0.2 / mouse;
            record.panY = stepY * keyboard * 0.2 / mouse;
        }
        emit SignalCameraChange(CameraOperator_Pan, record);
        return;
    }
    if (IsInteractionTriggered(Interaction_Rotate)) {
        DragRotate(m_rotationPoint, m_dragAxis, m_dragAngle);
        emit SignalCameraChange(CameraOperator_DragRotate, m_operator);
        return;
    }
    // A key acts like a mouse held at a fixed 0.2 of the widget from the anchor, so the angle
    // formula is that of a drag with the keyboard sensitivity in place of the mouse one.
    const double a = IsInteractionTriggered(Interaction_RotateLeft)
                         ? 0.2
                         : (IsInteractionTriggered(Interaction_RotateRight) ? -0.2 : 0.0);
    const double b = IsInteractionTriggered(Interaction_RotateUp)
                         ? 0.2
                         : (IsInteractionTriggered(Interaction_RotateDown) ? -0.2 : 0.0);
    if (a != 0.0 || b != 0.0) {
        // One direction gives 0.04 * 100 = 4 at sensitivity 1, two together give 8.
        const double angle = (a * a + b * b) * keyboard * 100.0;
        // Screen axes from the view matrix's rows, as for every other
        // rotation and as a linked view rebuilds them from the record.
        DragRotate(m_rotationPoint, m_camera.ScreenAxis(1) * a + m_camera.ScreenAxis(0) * b, angle);
        // A record of its own, so the fractions and angle that the last mouse move left in
        // m_operator aren't overwritten.
        SCameraOperator record;
        record.panX = a;
        record.panY = b;
        record.angle = angle;
        record.point = m_rotationPoint;
        emit SignalCameraChange(CameraOperator_DragRotate, record);
    }
    if (IsInteractionTriggered(Interaction_RotateAroundScreen)) {
        // The angle was set by the last mouse move, together with the copy in m_operator that is
        // sent next.
        RotateAboutScreenAxis(2, m_screenAngle);
        emit SignalCameraChange(CameraOperator_AxisRotate, m_operator);
        return;
    }
    ZoomByHeldKeys();
}

// Called from both the key press and the timer tick. The zoom always goes about the window centre,
// even when the wheel is set to zoom on the cursor.
void COpenGLDrawer::ZoomByHeldKeys()
{
    for (const int interaction : {Interaction_ZoomIn, Interaction_ZoomOut}) {
        if (!IsInteractionTriggered(interaction))
            continue;
        const qint64 steps = interaction == Interaction_ZoomIn ? 1 : -1;
        ZoomStep(steps, kWindowCentre);
        // Both fields are written on each step, because the wheel shares this record and may have
        // left a cursor point in it.
        m_operator.zoomSteps = double(steps);
        m_operator.zoomPoint = kWindowCentre;
        emit SignalCameraChange(CameraOperator_ZoomStep, m_operator);
    }
}

// ---------------------------------------------------------------- cursor

void COpenGLDrawer::UpdateCursor()
{
    // The branches are ordered by priority, since several can hold at once: an input that drags or
    // draws a band comes before the passive picking and hovering cursors.
    if (m_mouseMode == OglMouseMode_ZoomBox || IsAnyTriggered({Interaction_ZoomBox1, Interaction_ZoomBox2}))
        setCursor(Qt::CrossCursor);
    else if (IsInteractionTriggered(Interaction_SelectInBox) && m_active)
        setCursor(PixmapCursor(QStringLiteral(":/Icons/inbox.png"), 0, 0));
    else if (IsInteractionTriggered(Interaction_SelectOnBox) && m_active)
        setCursor(PixmapCursor(QStringLiteral(":/Icons/onbox.png"), 0, 0));
    else if (IsInteractionTriggered(Interaction_Panning))
        setCursor(Qt::ClosedHandCursor);
    else if (IsInteractionTriggered(Interaction_Rotate))
        setCursor(PixmapCursor(QStringLiteral(":/Icons/rotatecursor.png"), 0, 0));
    else if (IsInteractionTriggered(Interaction_RotateAroundScreen))
        setCursor(PixmapCursor(QStringLiteral(":/Icons/rotatescreencursor.png"), 0, 0));
    else if (IsPointInfoWanted() && !m_pick.picked)
        setCursor(PixmapCursor(QStringLiteral(":/Icons/pointsearch.png"), 8, 7));
    else if (IsPointInfoWanted())
        setCursor(PixmapCursor(QStringLiteral(":/Icons/pointhover.png"), 9, 9));
    else if (IsHoveringAllowed() && m_hoverCandidates.size() >= 2)
        setCursor(PixmapCursor(QStringLiteral(":/Icons/multiple.png"), 0, 0));
    else
        unsetCursor();
}

// ---------------------------------------------------------------- picking

void COpenGLDrawer::PickAtCursor(const QRect &pixels)
{
    // The result goes into m_pick, which the handlers read afterwards; it describes the cursor
    // position of the last call, not the present one.
    ViewPicker::PickAtCursor(m_viewerId, m_camera, pixels, m_pick);
}

QList<ISelectable *> COpenGLDrawer::QueryBoxSelectables(const QRect &pixels) const
{
    return ViewPicker::QueryBoxSelectables(m_viewerId, m_camera, pixels);
}

void COpenGLDrawer::UpdatePointInfo()
{
    const bool wasPicked = m_pick.picked;
    PickAtCursor(ViewPicker::PickRect(m_cursor));
    // The cursor shape depends on whether a point is picked, so it is renewed only when that
    // flips.
    if (wasPicked != m_pick.picked)
        UpdateCursor();
    // While measuring, the status bar belongs to the distance text, which this would overwrite.
    if (!IsInteractionTriggered(Interaction_MeasureDistance))
        ShowStatus(ViewPicker::PointText(m_pick, true));
}

void COpenGLDrawer::UpdateHover()
{
    // The query comes first and the cursor is compared after it, so a result made stale by
    // movement during the query is dropped before it touches the hover state.
    const QList<ISelectable *> found = QueryBoxSelectables(ViewPicker::PickRect(m_cursor));
    // A later move is already queued.
    if (QCursor::pos() != m_globalCursor)
        return;
    // Must come before the old list is used: the loop below calls its members, and
    // CurrentCandidate reads from it.
    PruneHoverCandidates();
    const QVector<ISelectable *> candidates = found.toVector();
    // Same items in the same order: the highlight and the choice made with ToggleHover stay, and
    // no redraw is needed.
    if (candidates == m_hoverCandidates)
        return;
    ISelectable *previous = CurrentCandidate();
    for (ISelectable *candidate : qAsConst(m_hoverCandidates))
        candidate->SetHovered(false);
    // The current item is kept if it is still under the cursor. With B current in [A, B] and a new
    // list [B, C] the index becomes 0, still B; if B is gone, the first item takes over.
    const int at = previous ? candidates.indexOf(previous) : -1;
    m_currentCandidate = at < 0 ? 0 : at;
    QString text;
    if (!candidates.isEmpty()) {
        ISelectable *current = candidates.at(int(m_currentCandidate));
        current->SetHovered(true);
        text = current->GetStatusbarString();
    }
    // Stored after the old items were unmarked. For an empty list the index is 0, which
    // CurrentCandidate turns into null.
    m_hoverCandidates = candidates;
    CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, false);
    update();
    ShowStatus(text);
}

void COpenGLDrawer::ToggleHover()
{
    PruneHoverCandidates();
    const int count = m_hoverCandidates.size();
    if (count < 2)
        return;
    // Steps to the next candidate and wraps round: of three, index 2 goes to 0. The lower bound of
    // -1 makes an unset index start at 0.
    m_currentCandidate = (qMax<qint64>(m_currentCandidate, -1) + 1) % count;
    for (int i = 0; i < count; ++i)
        m_hoverCandidates.at(i)->SetHovered(i == m_currentCandidate);
    CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, false);
    update();
    ShowStatus(m_hoverCandidates.at(int(m_currentCandidate))->GetStatusbarString());
}

// ---------------------------------------------------------------- selection

void COpenGLDrawer::SelectAtCursor()
{
    const qint64 simulationId = CSimulationManager::Instance()->GetActiveSimulationId(m_viewerId);
    const SelectableList &all = CSelectableManager::Instance()->GetSelectableList(m_viewerId, simulationId);
    if (all.isEmpty())
        return;
    // Removes outdated candidates first, so that the current one can be compared and changed
    // below.
    PruneHoverCandidates();
    ISelectable *current = CurrentCandidate();
    if (!m_input.modifiers.testFlag(Qt::ControlModifier)) {
        // Without Ctrl just the current candidate ends up selected. If there is none, nothing
        // equals null and a click on empty space clears the selection.
        for (ISelectable *selectable : all)
            selectable->SetSelected(selectable == current);
    } else if (current) {
        // With Ctrl only the item under the cursor flips, and a click on empty space leaves the
        // selection alone.
        current->SetSelected(!current->IsSelected());
    }
    FinishSelection(simulationId);
}

void COpenGLDrawer::SelectInBand(bool whollyInside)
{
    const qint64 simulationId = CSimulationManager::Instance()->GetActiveSimulationId(m_viewerId);
    const SelectableList &all = CSelectableManager::Instance()->GetSelectableList(m_viewerId, simulationId);
    if (all.isEmpty())
        return;
    const QRect band = BandPixels(m_rubberBand);
    // This finds everything that touches the band, including items that reach beyond it.
    QList<ISelectable *> inside = QueryBoxSelectables(band);
    if (whollyInside) {
        const int w = int(m_camera.GetWidgetWidth());
        const int h = int(m_camera.GetWidgetHeight());
        const int xl = band.left();
        const int xr = band.right();
        const int yt = band.top();
        const int yb = band.bottom();
        // Left, right, top and bottom of the band, together covering the rest of the widget. For a
        // band from (100, 50) to (300, 200) in 800 x 600 they are 100 x 600, 500 x 600, 200 x 50
        // and 200 x 400. An item found in one of them reaches outside the band and is dropped.
        const QRect outside[4] = {QRect(0, 0, xl, h), QRect(xr, 0, w - xr, h), QRect(xl, 0, xr - xl, yt),
                                  QRect(xl, yb, xr - xl, h - yb)};
        for (const QRect &region : outside) {
            // Once nothing is left to drop, the remaining queries are skipped.
            if (inside.isEmpty())
                break;
            // An empty region holds nothing.
            if (region.width() < 1 || region.height() < 1)
                continue;
            for (ISelectable *touched : QueryBoxSelectables(region))
                inside.removeAll(touched);
        }
    }
    if (!m_input.modifiers.testFlag(Qt::ControlModifier)) {
        for (ISelectable *selectable : all)
            selectable->SetSelected(inside.contains(selectable));
    } else {
        // With Ctrl the band only adds; items already selected stay so, even those inside it.
        for (ISelectable *selectable : qAsConst(inside))
            selectable->SetSelected(true);
    }
    // A band selection is done after one use, so the view returns to normal mode even when the
    // band held nothing.
    m_mouseMode = OglMouseMode_Normal;
    emit SignalMode(OglMouseMode_Normal);
    UpdateCursor();
    FinishSelection(simulationId);
}

// The common end of both kinds of selection. It must run after the last SetSelected, because the
// panel and the signal's receivers read the selection as it stands then.
void COpenGLDrawer::FinishSelection(qint64 simulationId)
{
    // The window's edit actions and toolbars follow the new selection.
    CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, true);
    update();
    if (IItemPanel *panel = CSimulationManager::Instance()->GetItemPanel(m_viewerId, simulationId))
        panel->UpdateSelection();
    emit CSelectableManager::Instance()->SignalSelectionChanged(m_viewerId, simulationId);
}

// ---------------------------------------------------------------- measuring

void COpenGLDrawer::MeasurePress()
{
    UpdatePointInfo();
    if (!m_pick.picked)
        return;
    if (m_measuringIndex < 0) {
        // The first point sets both ends, so the first distance is zero and no end is left
        // undefined.
        m_measuringEnds[0] = m_measuringEnds[1] = m_pick.point;
        m_measuringIndex = 0;
    } else {
        m_measuringIndex = 1 - m_measuringIndex;
        m_measuringEnds[m_measuringIndex] = m_pick.point;
    }
    ShowMeasuredDistance();
    CWidgetManager::Instance()->UpdateTerminalDock();
    const qint64 simulationId = CSimulationManager::Instance()->GetActiveSimulationId(m_viewerId);
    // A negative id means there is no active simulation whose output could take the line; the
    // status bar still shows the distance.
    if (simulationId >= 0) {
        const DVector3D d = m_measuringEnds[1 - m_measuringIndex] - m_measuringEnds[m_measuringIndex];
        CSimulationManager::Instance()->AppendProcessOutput(
            simulationId, QStringLiteral("%1, Distance from prev. point: %2")
                              .arg(ViewPicker::PointText(m_pick, false), DistanceText(d)));
    }
    update();
}

void COpenGLDrawer::MeasureMove()
{
    UpdatePointInfo();
    if (m_pick.picked) {
        if (m_measuringIndex < 0) {
            m_measuringEnds[0] = m_measuringEnds[1] = m_pick.point;
            m_measuringIndex = 0;
        } else {
            // Only the end named by m_measuringIndex follows the cursor; the other one stays
            // fixed, and the line stretches between them.
            m_measuringEnds[m_measuringIndex] = m_pick.point;
        }
        ShowMeasuredDistance();
    } else if (m_measuringLine && m_measuringLine->IsVisible()) {
        // Off the geometry there is nothing to measure to, so line and text vanish. Both ends are
        // kept and the line returns with the next picked point.
        m_measuringLine->SetVisible(false);
        ShowStatus(QString());
    }
}

void COpenGLDrawer::ShowMeasuredDistance()
{
    if (m_measuringLine) {
        m_measuringLine->SetPoint(0, m_measuringEnds[0]);
        m_measuringLine->SetPoint(1, m_measuringEnds[1]);
        m_measuringLine->SetVisible(true);
    }
    // Fixed end minus moving end, so the signs of ΔX, ΔY and ΔZ depend on which end moves, but the
    // length doesn't. The index must be 0 or 1 here; both callers set it before the call.
    const DVector3D d = m_measuringEnds[1 - m_measuringIndex] - m_measuringEnds[m_measuringIndex];
    ShowStatus(QStringLiteral("Distance: %1").arg(DistanceText(d)));
    update();
}

void COpenGLDrawer::SyncMeasuringLine()
{
    const bool wanted = IsInteractionTriggered(Interaction_MeasureDistance);
    // When the line already matches, nothing happens; without this test each key or button release
    // would wipe the status text.
    if (!m_measuringLine || m_measuringLine->IsVisible() == wanted)
        return;
    m_measuringLine->SetVisible(wanted);
    ShowStatus(QString());
    update();
}
