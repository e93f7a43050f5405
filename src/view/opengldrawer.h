#pragma once
// The widget that shows the simulations of one viewer in 3D through an
// orthographic camera: it prepares and draws their drawables, moves its
// camera by numbered operations that linked views replay, and keeps the
// input state its interactions are matched against.

#include "core/geometry.h"
#include "frame/copytransforms.h"
#include "frame/drawable.h"
#include "frame/heldsimulationchange.h"
#include "frame/mainwindowinterface.h"
#include "frame/selectablemanager.h"
#include "view/cameraoperator.h"
#include "view/contextglfunctions.h"
#include "view/displaydemotion.h"
#include "view/drawablepreparer.h"
#include "view/scenepainter.h"
#include "view/selectionoutline.h"
#include "view/viewcamera.h"
#include "view/viewinput.h"
#include "view/viewoverlays.h"
#include "view/viewpicker.h"
#include "view/viewstate.h"

#include <QBrush>
#include <QImage>
#include <QMutex>
#include <QOpenGLWidget>
#include <QRect>
#include <QVector>

#include <initializer_list>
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
    // Where the mouse was last pressed, in widget pixels.
    QPoint GetLastMousePosition() const { return m_cursor; }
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
    // Sets the rotation point from a saved view: neither its stamp nor the
    // operation record changes.
    void RestoreRotationPoint(const DVector3D &point)
    {
        m_rotationPoint = point;
        update();
    }
    void ZoomStep(qint64 steps, const QPointF &zoomPoint);
    // Fits the window to a band of widget pixels; a band under 4 pixels on a
    // side changes nothing.
    void ZoomBox(const QRect &band);
    // The share of the window's width or height that the fits below leave
    // free on either side of what they fit.
    static constexpr double kFitMargin = 0.05;
    // Fits the window around the visible drawables of every selectable of
    // the viewer under every copy transform; nothing changes without any.
    void FitAll();
    // Fits to the selected selectables of the viewer's active simulation.
    void FitSelection();
    // Fits to the visible drawables of the list under the copy transforms of
    // the first one's simulation.
    void FitSelectables(const QList<ISelectable *> &selectables);
    // Fits to the eye box min..max (keeping the aspect ratio, with the
    // margin share free on either side). The fit holds through resizes until
    // the camera moves.
    void FitBox(const DVector3D &min, const DVector3D &max, double margin = 0.0);
    // Fits to the selectables of a simulation whose type passes mask.
    void FitSimulation(qint64 simulationId, qint64 mask);
    // Moves the rotation point to the node under the cursor, else to the
    // centre of the selection of the active simulation, else of every
    // visible drawable of the viewer; unchanged when none has any.
    void FocusRotation();

    // Renders the view into image at scale times the widget size for
    // screenshots: background mode 1 the solid background colour 3, 2
    // transparent, else the normal gradient; the flags choose the overlays.
    // The widget, its view and the render scale are as before afterwards.
    void RenderImage(QImage &image, double scale, int backgroundMode, bool axes, bool annotations, bool scaleBar);
    // The same picture written straight into target (ARGB32 premultiplied)
    // with its top left at pixel at; what falls outside target is left out.
    // False, with target untouched, when nothing could be rendered.
    bool RenderImageInto(QImage &target, const QPoint &at, double scale, int backgroundMode, bool axes,
                         bool annotations, bool scaleBar);
    // The logical and the pixel size of the picture at scale.
    QSize OffScreenFrame(double scale) const;
    QSize OffScreenPixels(double scale) const;
    bool IsOffScreen() const { return m_offScreen; }
    // The most bytes one off-screen tile may take; 0 (the default) takes a
    // quarter of the picture's size, at least 8 MB.
    void SetTileBudget(qint64 bytes) { m_tileBudget = bytes; }

    // The drawable id of the colour bar under point, which becomes the held
    // annotation; -1 without a hit.
    qint64 HitTestAnnotation(const QPoint &point) { return m_annotations.HitTest(point, m_viewerId); }
    // The legend under point becomes the pressed and held one; none lets go.
    void PressAnnotationAt(const QPoint &point);
    CAnnotationOverlay &Annotations() { return m_annotations; }
    const CSelectionOutline &SelectionOutline() const { return m_outline; }

    // Picking, hovering and selection under the cursor and in the rubber
    // band (pixel rectangles of this widget).
    void PickAtCursor(const QRect &pixels);
    const SPickResult &GetPickResult() const { return m_pick; }
    // Picks at the cursor and shows the point text unless measuring.
    void UpdatePointInfo();
    void UpdateHover();
    void SelectAtCursor();
    void SelectOnBox() { SelectInBand(false); }
    void SelectInBox() { SelectInBand(true); }
    QList<ISelectable *> QueryBoxSelectables(const QRect &pixels) const;
    QRect GetRubberBand() const { return m_rubberBand; }
    // Which end of the measuring line was placed last (-1 none yet), and
    // the two ends.
    qint64 GetMeasuringIndex() const { return m_measuringIndex; }
    DVector3D GetMeasuringEnd(int index) const { return m_measuringEnds[index & 1]; }
    void UpdateCursor();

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
    // A drawable came or went in a viewer; this view repaints when it shows
    // that viewer.
    void SlotDrawablesChanged(qint64 viewerId);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    // One frame: background, the scene, then the overlays.
    void paintGL() override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // One frame into painter, whose logical frame is frame: background, the
    // scene as camera sees it, then the overlays.
    void PaintFrame(QPainter &painter, const QRect &frame, const CViewCamera &camera);
    // The native part of a frame: prepares what is out of date (unless only
    // the camera moved) and draws the scene.
    void DrawScene(bool interacting, const CViewCamera &camera);
    // Renders the frame of logical size frame at ratio into the picture
    // rectangle of target (its pixels), tile by tile through one
    // framebuffer of the view's sample count, each tile cleared to clear
    // first. False when no framebuffer could be made.
    bool RenderTiles(QImage &target, const QRect &picture, const QSize &frame, double ratio, const QColor &clear);
    DrawableList CollectDrawablesToPrepare() const;
    void DrawRubberBand(QPainter &painter);
    // The overlays after the native drawing: legends, triads, scale bar and
    // extreme-point markers.
    void DrawOverlays(QPainter &painter, bool interacting, const QSize &frame);
    void DrawRotationAxisOverlay(QPainter &painter, bool interacting);
    // The camera changed: the next paint redraws without preparing drawables
    // unless a full redraw is pending.
    void RequestCameraRedraw();
    // Frees what the view made on its context; the context is current.
    void ReleaseGL();
    void RemoveHoverCandidateAt(int index);
    // Input: the hover candidate that asks for view input sees an event
    // first; true when it consumed it.
    template <typename Event> bool OfferToHovered(Event *event, bool (ISelectable::*hook)(Event *));
    ISelectable *CurrentCandidate() const;
    void SetButtons(Qt::MouseButtons buttons);
    bool IsAnyTriggered(std::initializer_list<int> interactions) const;
    bool IsHoveringAllowed() const;
    bool IsPointInfoWanted() const;
    // One step of the held pans, rotations and zooms (update timer).
    void ApplyHeldMotion();
    void RotateByKey();
    // One zoom step about the window's centre for Zoom In or Zoom Out held.
    void ZoomByHeldKeys();
    void ToggleHover();
    void SelectInBand(bool whollyInside);
    void FinishSelection(qint64 simulationId);
    // Measuring: a press places the next end, a move moves the last one.
    void MeasurePress();
    void MeasureMove();
    void ShowMeasuredDistance();
    // Shows the measuring line exactly while its binding is held.
    void SyncMeasuringLine();
    void ChangeAxis();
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

    QPoint m_cursor;
    QPoint m_globalCursor;
    QPoint m_anchor;
    DVector3D m_dragAxis;
    double m_dragAngle = 0.0;
    double m_screenAngle = 0.0;
    SPickResult m_pick;
    qint64 m_measuringIndex = -1;
    DVector3D m_measuringEnds[2];

    QVector<ISelectable *> m_hoverCandidates;
    qint64 m_currentCandidate = -1;

    CAnnotationOverlay m_annotations;
    // A legend's drag, press to release, is one undo step of its simulation.
    CHeldSimulationChange m_legendDrag;
    CSelectionOutline m_outline{m_gl};
    bool m_offScreen = false;
    QBrush m_offScreenBrush;
    bool m_offScreenAxes = false;
    bool m_offScreenAnnotations = false;
    bool m_offScreenScaleBar = false;
    qint64 m_tileBudget = 0;

    bool m_hasSimulations = false;
    bool m_hasSimulationsDirty = true;
    ClockFunction m_clock = nullptr;
};
