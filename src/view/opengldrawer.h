#pragma once
// The widget that shows the simulations of one viewer in 3D through an
// orthographic camera: it prepares and draws their drawables, moves its
// camera by numbered operations that linked views replay, and keeps the
// input state its interactions are matched against.

#include "core/geometry.h"
#include "frame/copytransforms.h"
#include "frame/drawable.h"
#include "frame/mainwindowinterface.h"
#include "frame/selectablemanager.h"
#include "view/cameraoperator.h"
#include "view/contextglfunctions.h"
#include "view/displaydemotion.h"
#include "view/drawablepreparer.h"
#include "view/scenepainter.h"
#include "view/viewcamera.h"
#include "view/viewinput.h"
#include "view/viewstate.h"

#include <QMutex>
#include <QOpenGLWidget>
#include <QRect>
#include <QVector>

#include <memory>

class QPainter;
class QTimer;

Q_DECLARE_METATYPE(OglMouseMode_e)

class COpenGLDrawer : public QOpenGLWidget
{
    Q_OBJECT

public:
    // What the next paint must do.
    enum RedrawState_e
    {
        RedrawState_Normal = 0,
        RedrawState_CameraOnly = 1, // only the camera moved: drawables need no preparation
        RedrawState_Full = 2
    };

    // Milliseconds since the epoch.
    using ClockFunction = qint64 (*)();

    // Update timer intervals: idle, and while a button or key is held.
    static constexpr int kIdleInterval = 100;
    static constexpr int kHeldInterval = 10;
    // A frame within this many milliseconds of the last wheel event counts
    // as interacting; the timer repaints once after it.
    static constexpr qint64 kWheelInteraction = 200;

    explicit COpenGLDrawer(QWidget *parent = nullptr);
    ~COpenGLDrawer() override;

    // The driver's identification (vendor, renderer, version, shading
    // version, extensions); empty fields before the view's first show.
    QString GetSystemInfo();

    SViewState GetViewState() const;
    // Applies state (fit mode 1 keeps its window width, 2 its height, -1 or
    // any other fills the widget). On a widget without area, or before its
    // first resize, the state waits for the next resize.
    void SetViewState(const SViewState &state, qint64 fitMode = -1);
    // The widget pixel of a model point.
    QPoint ProjectToScreen(const DVector3D &point) const { return m_camera.ProjectToScreen(point); }

    const CViewCamera &GetCamera() const { return m_camera; }
    int GetRedrawState() const { return m_redrawState; }
    // The functions of this view's context, ready from its first show.
    IGLFunctions &GLFunctions() { return m_gl; }
    // The 1D texture the drawables load their colour maps into (0 before the
    // first show).
    GLuint GetColormapTexture() const { return m_colormapTexture; }

    // The viewer this widget shows; set by its frame.
    void SetViewerId(qint64 viewerId) { m_viewerId = viewerId; }
    qint64 GetViewerId() const { return m_viewerId; }
    // Set by the frame while its pane is the active one.
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    OglMouseMode_e GetMouseMode() const { return m_mouseMode; }

    // A full redraw after data changed: the next paint prepares the dirty
    // drawables. immediate paints before returning.
    void Redraw(bool immediate);

    // The main window sets the demotion mode of every view.
    void SetDemotionMode(DemotionMode_e mode) { m_demotion.SetMode(mode); }
    DemotionMode_e GetDemotionMode() const { return m_demotion.GetMode(); }
    bool IsDemotionActive() const { return m_demotion.IsActive(); }

    // The buttons, keys and drag held over the view, written by its input
    // handlers.
    SViewInputState &InputState() { return m_input; }
    // Whether the user's binding of an interaction (Interaction_e) in the
    // preset in use matches the input state.
    bool IsInteractionTriggered(int interaction) const;
    // Panning or a rotation is held, or the last wheel event is recent.
    bool IsInteracting() const;
    // The wheel moved now.
    void RecordWheelEvent() { m_lastWheelStamp = Now(); }
    qint64 GetLastWheelStamp() const { return m_lastWheelStamp; }
    // Clears the hover highlight once the timer finds the cursor outside.
    void SetMouseInside(bool inside) { m_mouseInside = inside; }
    bool IsMouseInside() const { return m_mouseInside; }
    int GetTimerInterval() const;

    // The selectables under the cursor, and the index of the current one
    // (-1 none), written by hovering.
    void SetHoverCandidates(const QVector<ISelectable *> &candidates, qint64 current);
    const QVector<ISelectable *> &GetHoverCandidates() const { return m_hoverCandidates; }
    qint64 GetCurrentCandidate() const { return m_currentCandidate; }
    // Drops the candidates the selectable manager no longer holds.
    void PruneHoverCandidates();

    // The dashed line of the distance measurement; the view owns it and
    // makes it invisible, black and as thick as "Display.LineThickness".
    void SetMeasuringLine(std::unique_ptr<IDrawable> line);
    IDrawable *GetMeasuringLine() const { return m_measuringLine.get(); }

    // True when the viewer shows at least one simulation, as of the last
    // paint after a selectable came or went.
    bool HasSimulations() const { return m_hasSimulations; }
    // Milliseconds since the epoch of the last change of the rotation point.
    qint64 GetRotationPointStamp() const { return m_rotationPointStamp; }
    DVector3D GetRotationPoint() const { return m_rotationPoint; }
    // The operation last built from the input; its point follows the
    // rotation point.
    const SCameraOperator &GetCameraOperator() const { return m_operator; }

    // Camera operations; each requests a repaint.
    // Moves the window by eye units; a positive dx moves the scene right.
    void Pan(double dx, double dy);
    void DragRotate(const DVector3D &centre, const DVector3D &axis, double angle);
    // About screen axis 0 x, 1 y or 2 the viewing direction, through the
    // rotation point.
    void RotateAboutScreenAxis(int axis, double angle);
    void SetRotationPoint(const DVector3D &point);
    void ZoomStep(qint64 steps, const QPointF &zoomPoint);
    // Fits the window to a band of widget pixels; a band under 4 pixels on a
    // side changes nothing.
    void ZoomBox(const QRect &band);
    // Fits the window around the visible drawables of every selectable of
    // the viewer under every copy transform; nothing changes without any.
    void FitAll();
    // Fits to the selected selectables of the viewer's active simulation.
    void FitSelection();
    // Fits to the visible drawables of the list under the copy transforms of
    // the first one's simulation.
    void FitSelectables(const QList<ISelectable *> &selectables);
    // Fits to the eye box min..max (keeping the aspect ratio, no margin).
    void FitBox(const DVector3D &min, const DVector3D &max);
    // Fits to the selectables of a simulation whose type passes mask.
    void FitSimulation(qint64 simulationId, qint64 mask);
    // Moves the rotation point to the centre of the selection of the active
    // simulation, else of every visible drawable of the viewer; unchanged
    // when neither has any.
    void FocusRotation();

    // Replaces the clock (tests); null restores the system clock.
    void SetClock(ClockFunction clock) { m_clock = clock; }

signals:
    void SignalCameraChange(CameraOperator_e op, SCameraOperator record);
    void SignalMode(OglMouseMode_e mode);
    void SignalActivated();
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D point, IVector3D ijk);

public slots:
    // Replays an operation, converted with this view's own window,
    // sensitivity and screen axes. Never announces it again.
    void SlotCameraChange(CameraOperator_e op, SCameraOperator record);
    void SlotMode(OglMouseMode_e mode);
    void SlotTimerUpdate();
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableCreated(ISelectable *selectable);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    // One frame: background, the scene, then the overlays.
    void paintGL() override;

private:
    // The native part of a frame: prepares what is out of date (unless only
    // the camera moved) and draws the scene.
    void DrawScene(bool interacting);
    DrawableList CollectDrawablesToPrepare() const;
    void DrawRubberBand(QPainter &painter);
    // The camera changed: the next paint redraws without preparing drawables
    // unless a full redraw is pending.
    void RequestCameraRedraw();
    // Frees what the view made on its context; the context is current.
    void ReleaseGL();
    void RemoveHoverCandidateAt(int index);
    qint64 Now() const;
    // Grows min..max by the visible drawables of the selectables mapped by
    // prefix x each transform; true when the box grew.
    static bool ExtendBoundsOfSelectables(const QList<ISelectable *> &selectables, const TransformList &transforms,
                                          const QMatrix4x4 &prefix, DVector3D &min, DVector3D &max);

    CContextGLFunctions m_gl;
    CScenePainter m_scene{m_gl};
    CDrawablePreparer m_preparer;
    CDisplayDemotion m_demotion;
    CViewCamera m_camera;
    QMutex m_paintMutex;
    bool m_active = false;
    qint64 m_viewerId = -1;
    OglMouseMode_e m_mouseMode = OglMouseMode_Normal;
    QTimer *m_updateTimer = nullptr;
    std::unique_ptr<IDrawable> m_measuringLine;
    int m_redrawState = RedrawState_Normal;
    GLuint m_colormapTexture = 0;

    DVector3D m_rotationPoint;
    qint64 m_rotationPointStamp = 0;
    SCameraOperator m_operator;

    SViewInputState m_input;
    bool m_mouseInside = false;
    QRect m_rubberBand{0, 0, 0, 0};
    qint64 m_lastWheelStamp = 0;

    QVector<ISelectable *> m_hoverCandidates;
    qint64 m_currentCandidate = -1;

    bool m_hasSimulations = false;
    bool m_hasSimulationsDirty = true;
    ClockFunction m_clock = nullptr;
};
