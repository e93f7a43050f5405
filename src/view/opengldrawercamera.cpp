// The camera operations of the 3D view widget: the numbered operations that
// linked views replay, zooming, the fits and the rotation point.

#include "view/opengldrawer.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

// The box to which nothing was added yet.
void ResetBox(DVector3D &min, DVector3D &max)
{
    min = DVector3D(kLargest, kLargest, kLargest);
    max = DVector3D(-kLargest, -kLargest, -kLargest);
}
} // namespace

// Replays an operation that another view sent. The methods called here emit no SignalCameraChange,
// only the input handlers do, so a replay isn't sent on again and linked views can't echo each
// other.
void COpenGLDrawer::SlotCameraChange(CameraOperator_e op, SCameraOperator record)
{
    // Fractions and drag directions become this view's own eye units and
    // screen axes.
    const CPreferences &preferences = *CPreferences::Instance();
    const SOrthoWindow &window = m_camera.GetWindow();
    // The same scaling mouseMoveEvent uses for its own drags. With panX 0.1, sensitivity 1 and a
    // window 40 units wide, dx is 0.1 * 40 * 0.1 = 0.4, so views at different zooms move by the
    // same share of their windows.
    const double dx = record.panX * preferences.GetMouseSensitivity() * window.Width() * 0.1;
    const double dy = record.panY * preferences.GetMouseSensitivity() * window.Height() * 0.1;
    // Crosswise on purpose: a horizontal drag turns about screen axis 1 and a vertical one about
    // axis 0. It must match the axis built in mouseMoveEvent, or linked views would turn
    // differently.
    const DVector3D dragAxis = m_camera.ScreenAxis(1) * record.panX + m_camera.ScreenAxis(0) * record.panY;
    switch (op) {
    case CameraOperator_SetViewMatrix:
        m_camera.SetViewMatrix(record.matrix);
        RequestCameraRedraw();
        break;
    case CameraOperator_Pan:
        Pan(dx, dy);
        break;
    case CameraOperator_DragRotate:
        // The centre comes from the record, so the sender's rotation point is used and not this
        // view's own.
        DragRotate(record.point, dragAxis, record.angle);
        break;
    case CameraOperator_ScreenRotate:
        DragRotate(record.point, m_camera.ScreenAxis(record.screenAxis), record.angle);
        break;
    case CameraOperator_ZoomStep:
        ZoomStep(qint64(record.zoomSteps), record.zoomPoint);
        break;
    case CameraOperator_FitAll:
        FitAll();
        break;
    case CameraOperator_FitSelection:
        FitSelection();
        break;
    case CameraOperator_ZoomBox:
        ZoomBox(record.zoomRect);
        break;
    case CameraOperator_AxisRotate:
        // Unlike the two rotations above, this one turns about this view's own m_rotationPoint;
        // record.point isn't read.
        RotateAboutScreenAxis(record.axisRotationAxis, record.axisRotationAngle);
        break;
    }
}

void COpenGLDrawer::Pan(double dx, double dy)
{
    m_camera.Pan(dx, dy);
    RequestCameraRedraw();
}

void COpenGLDrawer::DragRotate(const DVector3D &centre, const DVector3D &axis, double angle)
{
    m_camera.RotateAbout(centre, axis, angle);
    RequestCameraRedraw();
}

// The axis is a screen axis index from 0 to 2, resolved against the current view matrix at each
// call, so repeated turns follow the view as it rotates.
void COpenGLDrawer::RotateAboutScreenAxis(int axis, double angle)
{
    DragRotate(m_rotationPoint, m_camera.ScreenAxis(axis), angle);
}

void COpenGLDrawer::SetRotationPoint(const DVector3D &point)
{
    m_rotationPoint = point;
    // The shared operator record carries the same centre, because DragRotate records are sent to
    // linked views with m_operator.point. Change both together.
    m_operator.point = point;
    m_rotationPointStamp = Now();
    update();
}

void COpenGLDrawer::ZoomStep(qint64 steps, const QPointF &zoomPoint)
{
    m_camera.ZoomStep(steps, zoomPoint, CPreferences::Instance()->GetZoomSensitivity());
    RequestCameraRedraw();
}

void COpenGLDrawer::ZoomBox(const QRect &band)
{
    // Emitted before the zoom and whatever its result. Callers leaving the zoom box mode must
    // therefore set m_mouseMode first, as mouseReleaseEvent does, or listeners would be told the
    // old mode.
    emit SignalMode(m_mouseMode);
    if (m_camera.ZoomBox(band))
        update();
}

void COpenGLDrawer::FitBox(const DVector3D &min, const DVector3D &max, double margin)
{
    if (m_camera.FitBox(min, max, margin))
        RequestCameraRedraw();
}

// Grows min and max by the visible drawables, once for each transform. The prefix picks the space
// of the box: the view matrix gives eye space for the fits, the identity gives untransformed scene
// space for the rotation point. Returns whether the box changed, so content lying wholly inside
// the box passed in gives false.
bool COpenGLDrawer::ExtendBoundsOfSelectables(const QList<ISelectable *> &selectables,
                                              const TransformList &transforms, const QMatrix4x4 &prefix,
                                              DVector3D &min, DVector3D &max)
{
    const DVector3D startMin = min;
    const DVector3D startMax = max;
    for (const ISelectable *selectable : selectables) {
        for (const IDrawable *drawable : selectable->GetDrawables(false)) {
            if (!drawable->IsVisible())
                continue;
            for (const QMatrix4x4 &transform : transforms)
                drawable->ExtendProjectedBounds(min, max, prefix * transform);
        }
    }
    return min != startMin || max != startMax;
}

void COpenGLDrawer::FitAll()
{
    const CSimulationManager &simulations = *CSimulationManager::Instance();
    DVector3D min;
    DVector3D max;
    ResetBox(min, max);
    for (const qint64 simulationId : simulations.GetSimulationsInViewer(m_viewerId)) {
        // The box is shared by all simulations in this viewer, while the transforms are fetched
        // for each one, since they differ by simulation.
        ExtendBoundsOfSelectables(CSelectableManager::Instance()->GetSelectables(m_viewerId, simulationId, -1, false),
                                  simulations.GetTransforms(m_viewerId, simulationId), m_camera.GetViewMatrix(),
                                  min, max);
    }
    FitBox(min, max, kFitMargin);
}

void COpenGLDrawer::FitSelectables(const QList<ISelectable *> &selectables)
{
    if (selectables.isEmpty())
        return;
    // The transforms of the first selectable's simulation are applied to the whole list, so
    // callers must pass selectables of one simulation only.
    const qint64 simulationId = selectables.first()->GetSimulationId();
    DVector3D min;
    DVector3D max;
    ResetBox(min, max);
    ExtendBoundsOfSelectables(selectables, CSimulationManager::Instance()->GetTransforms(m_viewerId, simulationId),
                              m_camera.GetViewMatrix(), min, max);
    FitBox(min, max, kFitMargin);
}

void COpenGLDrawer::FitSelection()
{
    const ISimulation *active = CSimulationManager::Instance()->GetActiveSimulation(m_viewerId);
    if (!active)
        return;
    FitSelectables(CSelectableManager::Instance()->GetSelectedSelectables(m_viewerId, active->GetSimulationId(), -1));
}

void COpenGLDrawer::FitSimulation(qint64 simulationId, qint64 mask)
{
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    // The mask narrows which selectables count; the other fits pass -1 in its place.
    FitSelectables(CSelectableManager::Instance()->GetSelectables(m_viewerId, simulationId, mask, false));
}

void COpenGLDrawer::FocusRotation()
{
    // A point under the cursor wins over the selection.
    UpdatePointInfo();
    if (m_pick.picked) {
        SetRotationPoint(m_pick.point);
        return;
    }
    const CSimulationManager &simulations = *CSimulationManager::Instance();
    const CSelectableManager &selectables = *CSelectableManager::Instance();
    DVector3D min;
    DVector3D max;
    // Second choice is the centre of the active simulation's selection, third the centre of
    // everything in the viewer. With nothing visible either, the old rotation point stays.
    ResetBox(min, max);
    bool grown = false;
    if (const ISimulation *active = simulations.GetActiveSimulation(m_viewerId)) {
        const qint64 simulationId = active->GetSimulationId();
        grown = ExtendBoundsOfSelectables(selectables.GetSelectedSelectables(m_viewerId, simulationId, -1),
                                          simulations.GetTransforms(m_viewerId, simulationId), QMatrix4x4(), min,
                                          max);
    }
    if (!grown) {
        for (const qint64 simulationId : simulations.GetSimulationsInViewer(m_viewerId)) {
            // Accumulated with |= because a later simulation inside the box of an earlier one
            // returns false, which must not undo the earlier success.
            grown |= ExtendBoundsOfSelectables(selectables.GetSelectables(m_viewerId, simulationId, -1, false),
                                               simulations.GetTransforms(m_viewerId, simulationId), QMatrix4x4(),
                                               min, max);
        }
    }
    if (!grown)
        return;
    // The middle of the box: corners (0, 0, 0) and (4, 2, 6) give (2, 1, 3). The box must have
    // grown before this, or the start values would be averaged.
    m_rotationPoint = (min + max) * 0.5;
    m_operator.point = m_rotationPoint;
    m_rotationPointStamp = Now();
    update();
}
