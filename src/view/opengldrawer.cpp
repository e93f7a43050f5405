/*
 * Runs one 3D view: it sets up the view's OpenGL resources, tracks input and hover state, and
 * paints frames. Requests for a repaint record in m_redrawState how much work the next frame
 * needs, and DrawScene consumes that record when Qt calls paintGL. A frame goes background, native
 * scene, overlays, rubber band, with the interacting state sampled once so that its parts agree.
 * The update timer covers what input events do not report: a cursor that has left, the end of a
 * wheel step and motion under a held button or key. GL calls need initializeGL to have run and the
 * context to be current.
 */
#include "view/opengldrawer.h"

#include "core/services/preferences.h"
#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>

namespace
{
// Registered by name during static initialisation, so queued signal connections can copy these
// argument types.
const int g_cameraOperatorType = qRegisterMetaType<CameraOperator_e>("CameraOperator_e");
const int g_cameraRecordType = qRegisterMetaType<SCameraOperator>("SCameraOperator");
const int g_mouseModeType = qRegisterMetaType<OglMouseMode_e>("OglMouseMode_e");
} // namespace

COpenGLDrawer::COpenGLDrawer(QWidget *parent)
    : QOpenGLWidget(parent, Qt::WindowFlags()), m_updateTimer(new QTimer(this))
{
    // Without tracking, move events arrive only while a button is pressed, and hovering needs them
    // without one.
    setMouseTracking(true);
    connect(m_updateTimer, &QTimer::timeout, this, &COpenGLDrawer::SlotTimerUpdate);
    m_updateTimer->start(kIdleInterval);
    CSelectableManager *selectables = CSelectableManager::Instance();
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this, &COpenGLDrawer::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalSelectableCreated, this, &COpenGLDrawer::SlotSelectableCreated);
    connect(CDrawableManager::Instance(), &CDrawableManager::SignalDrawablesChanged, this,
            &COpenGLDrawer::SlotDrawablesChanged);
}

COpenGLDrawer::~COpenGLDrawer()
{
    m_updateTimer->stop();
    // The measuring line leaves the drawables' lists below.
    disconnect(CDrawableManager::Instance(), nullptr, this, nullptr);
    // The context goes with the base, after this part of the view is gone:
    // what the view made on it goes first, and the context must not call
    // back.
    if (QOpenGLContext *own = context())
        disconnect(own, nullptr, this, nullptr);
    makeCurrent();
    m_measuringLine.reset();
    ReleaseGL();
    doneCurrent();
}

// Runs again for each new context. The unique connection prevents a duplicate call to ReleaseGL,
// and the direct one runs it before the context is gone rather than from the event loop.
void COpenGLDrawer::initializeGL()
{
    // Must come first: the startup and every later GL call go through this function table.
    m_gl.Initialize();
    // Moving the widget to another window remakes its context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &COpenGLDrawer::ReleaseGL,
            static_cast<Qt::ConnectionType>(Qt::UniqueConnection | Qt::DirectConnection));
    const ViewStartup_e status =
        ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &m_colormapTexture);
    if (status != ViewStartup_Ok)
        ViewStartup::ReportFatal(status, m_gl);
    m_scene.SetColormapTexture(m_colormapTexture);
}

void COpenGLDrawer::ReleaseGL()
{
    if (m_colormapTexture != 0)
        m_gl.glDeleteTextures(1, &m_colormapTexture);
    // Zero marks the texture as gone, so a second call, as from the destructor after the context's
    // own signal, skips the deletion.
    m_colormapTexture = 0;
    m_scene.SetColormapTexture(0);
    m_outline.ReleaseGL();
}

void COpenGLDrawer::resizeGL(int width, int height)
{
    // A widget without area leaves a pending view state waiting for a usable size.
    if (width == 0 || height == 0)
        return;
    m_gl.glViewport(0, 0, width, height);
    // A pending state is fitted to this very size, so the early return keeps Resize from rescaling
    // the fresh window.
    if (m_camera.ApplyPendingState(width, height)) {
        RequestCameraRedraw();
        return;
    }
    m_camera.Resize(width, height);
    update();
}

QString COpenGLDrawer::GetSystemInfo()
{
    makeCurrent();
    return ViewStartup::SystemInfo(m_gl);
}

SViewState COpenGLDrawer::GetViewState() const
{
    return m_camera.GetViewState(rect());
}

void COpenGLDrawer::SetViewState(const SViewState &state, qint64 fitMode)
{
    // Until the first resize the widget's size is provisional, and that
    // resize would rescale a window fitted to it.
    if (rect().width() == 0 || rect().height() == 0 || m_camera.GetWidgetWidth() < 0) {
        m_camera.SetPendingState(state, fitMode);
        return;
    }
    m_camera.ApplyViewState(state, fitMode, width(), height());
    RequestCameraRedraw();
}

void COpenGLDrawer::RequestCameraRedraw()
{
    // A pending full redraw must not be downgraded: Redraw(false) followed by a camera move stays
    // at 2, otherwise changed drawables would miss their preparation.
    if (m_redrawState != RedrawState_Full)
        m_redrawState = RedrawState_CameraOnly;
    update();
}

void COpenGLDrawer::Redraw(bool immediate)
{
    m_redrawState = RedrawState_Full;
    // repaint() paints before it returns; update() lets Qt merge several requests into one frame.
    if (immediate)
        repaint();
    else
        update();
}

qint64 COpenGLDrawer::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void COpenGLDrawer::SetMeasuringLine(std::unique_ptr<IDrawable> line)
{
    m_measuringLine = std::move(line);
    if (!m_measuringLine)
        return;
    m_measuringLine->SetVisible(false);
    m_measuringLine->SetWireframeColor(Qt::black);
    // The detour through float keeps single precision: 0.1 arrives as about 0.10000000149.
    m_measuringLine->SetLineThickness(double(float(CPreferences::Instance()->GetLineThickness())));
}

// ---------------------------------------------------------------- input state

bool COpenGLDrawer::IsInteractionTriggered(int interaction) const
{
    // Looked up on each call, so a changed binding or preset takes effect at the next query.
    const CPreferences &preferences = *CPreferences::Instance();
    return ViewInput::IsTriggered(preferences.GetBinding(interaction, int(preferences.GetKeyPreset())), m_input,
                                  m_input.modifiers);
}

bool COpenGLDrawer::IsInteracting() const
{
    // For a wheel event at 1000 ms, the view still counts as interacting at 1199 but no longer at
    // 1200.
    return IsInteractionTriggered(Interaction_Panning) || IsInteractionTriggered(Interaction_Rotate) ||
           IsInteractionTriggered(Interaction_RotateAroundScreen) || Now() - m_lastWheelStamp < kWheelInteraction;
}

int COpenGLDrawer::GetTimerInterval() const
{
    return m_updateTimer->interval();
}

void COpenGLDrawer::SlotMode(OglMouseMode_e mode)
{
    m_mouseMode = mode;
}

void COpenGLDrawer::SlotTimerUpdate()
{
    if (m_mouseInside) {
        // The cursor is polled because the check must also work when no further mouse event
        // reaches the view.
        m_mouseInside = QRect(0, 0, width(), height()).contains(mapFromGlobal(QCursor::pos()));
        if (!m_mouseInside) {
            const SelectableList selectables = CSelectableManager::Instance()->GetSelectablesOfViewer(m_viewerId);
            for (ISelectable *selectable : selectables)
                selectable->SetHovered(false);
            CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, false);
        }
    }
    // Ends the interacting state of a wheel step without further input.
    const qint64 sinceWheel = Now() - m_lastWheelStamp;
    // The window from 200 to 349 ms is wider than the 100 ms idle interval, so a punctual timer
    // hits it: ticks at 190 and 290 ms repaint at 290. A stamp of 0 means no wheel event yet.
    if (m_lastWheelStamp >= 1 && sinceWheel >= kWheelInteraction && sinceWheel < 350)
        update();
    if (!m_input.AnyButtonHeld() && m_input.heldKeys.isEmpty()) {
        // Setting the interval restarts a running timer, so it is set only when it differs.
        if (m_updateTimer->interval() != kIdleInterval)
            m_updateTimer->setInterval(kIdleInterval);
        return;
    }
    if (m_updateTimer->interval() != kHeldInterval)
        m_updateTimer->setInterval(kHeldInterval);
    // This tick already applies a step; the following ones come every 10 ms until all buttons and
    // keys are released.
    ApplyHeldMotion();
}

// ---------------------------------------------------------------- hover candidates

void COpenGLDrawer::SlotSelectableCreated(ISelectable *)
{
    m_hasSimulationsDirty = true;
    update();
}

void COpenGLDrawer::SlotSelectableDeleted(ISelectable *selectable)
{
    m_hasSimulationsDirty = true;
    update();
    // Compares pointers without touching the object, and drops the entry so that no dangling
    // candidate remains.
    const int at = m_hoverCandidates.indexOf(selectable);
    if (at >= 0)
        RemoveHoverCandidateAt(at);
}

void COpenGLDrawer::SlotDrawablesChanged(qint64 viewerId)
{
    // A selectable leaves its lists at once, its drawables only when it is
    // destroyed later: the repaint asked for then would still show them.
    if (viewerId == m_viewerId)
        update();
}

void COpenGLDrawer::SetHoverCandidates(const QVector<ISelectable *> &candidates, qint64 current)
{
    m_hoverCandidates = candidates;
    m_currentCandidate = current;
}

void COpenGLDrawer::PruneHoverCandidates()
{
    const CSelectableManager &manager = *CSelectableManager::Instance();
    // Runs backwards so that a removal shifts only entries already checked.
    for (int at = m_hoverCandidates.size() - 1; at >= 0; --at) {
        if (!manager.ContainsSelectable(m_hoverCandidates.at(at)))
            RemoveHoverCandidateAt(at);
    }
}

// With candidates A, B, C and current index 1, removing A or B gives 0 (B or A respectively),
// while removing C leaves 1. An index of -1 stays -1, since no valid index is below it.
void COpenGLDrawer::RemoveHoverCandidateAt(int index)
{
    m_hoverCandidates.removeAt(index);
    // The current index follows its candidate; removing the current one
    // makes the one before it current (none when it was the first).
    if (index <= m_currentCandidate)
        --m_currentCandidate;
}

// ---------------------------------------------------------------- painting

void COpenGLDrawer::paintGL()
{
    // The mutex is not recursive: painting this view again from inside PaintFrame would deadlock.
    const QMutexLocker lock(&m_paintMutex);
    QPainter painter(this);
    PaintFrame(painter, rect(), m_camera);
}

void COpenGLDrawer::PaintFrame(QPainter &painter, const QRect &frame, const CViewCamera &camera)
{
    // Without a pen the rectangle is pure fill, with no outline at the frame's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_offScreen ? m_offScreenBrush : CPreferences::Instance()->GetBackgroundBrush());
    painter.drawRect(frame);

    const bool interacting = IsInteracting();
    // Must precede DrawScene, which asks the demotion whether to draw boxes only.
    m_demotion.Update(m_viewerId, interacting);
    // Raw GL calls belong between begin and end, which hand the GL state over from the painter and
    // back.
    painter.beginNativePainting();
    DrawScene(interacting, camera);
    painter.endNativePainting();

    // With depth testing on, the scene's depth values could hide parts of the overlays.
    m_gl.glDisable(GL_DEPTH_TEST);
    painter.setPen(Qt::SolidLine);
    // Recounted here rather than in the slots, so many selectable changes cost one pass. Negative
    // ids do not count: a list of just -1 gives false, -1 and 3 give true.
    if (m_hasSimulationsDirty) {
        const QList<qint64> &simulations = CSimulationManager::Instance()->GetSimulationsInViewer(m_viewerId);
        m_hasSimulations = std::any_of(simulations.begin(), simulations.end(), [](qint64 id) { return id >= 0; });
        m_hasSimulationsDirty = false;
    }
    DrawOverlays(painter, interacting, frame.size());
    DrawRubberBand(painter);
}

void COpenGLDrawer::DrawScene(bool interacting, const CViewCamera &camera)
{
    // Clears depth alone, because the background is already in the colour buffer.
    m_gl.glClear(GL_DEPTH_BUFFER_BIT);
    m_gl.glEnable(GL_DEPTH_TEST);
    m_gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_gl.glEnable(GL_BLEND);
    // Taken and reset before the preparation, so a redraw requested during it survives for the
    // next frame.
    const int redrawState = m_redrawState;
    m_redrawState = RedrawState_Normal;
    // Normal frames, such as those Qt asks for itself, prepare too; only a pure camera move skips
    // it.
    if (redrawState != RedrawState_CameraOnly)
        m_preparer.PrepareDrawableArrays(CollectDrawablesToPrepare());
    // Boxes replace the whole scene, so the measuring line and the selection outline are left out
    // as well.
    if (m_demotion.DrawsBoxesOnly(interacting)) {
        m_scene.DrawBoundingBoxes(m_viewerId, camera);
        return;
    }
    // The measuring line goes to the surface pass alone, so it is not passed in twice.
    m_scene.DrawProgramPasses(m_viewerId, ShaderProgram_Surface, camera, m_measuringLine.get());
    m_scene.DrawProgramPasses(m_viewerId, ShaderProgram_Vector, camera, nullptr);
    m_outline.Draw(m_viewerId, camera, m_colormapTexture);
}

DrawableList COpenGLDrawer::CollectDrawablesToPrepare() const
{
    DrawableList dirty;
    for (const qint64 simulationId : CSimulationManager::Instance()->GetSimulationsInViewer(m_viewerId)) {
        for (IDrawable *drawable : CDrawableManager::Instance()->GetDrawables(m_viewerId, simulationId)) {
            // A forced drawable is prepared even while hidden; a merely dirty one waits until it
            // is visible.
            if (drawable->IsPrepareForced() || (drawable->IsVisible() && drawable->IsDirty()))
                dirty.append(drawable);
        }
    }
    return dirty;
}

void COpenGLDrawer::DrawRubberBand(QPainter &painter)
{
    // The band shows for a left drag in zoom box mode or while one of the four box bindings
    // matches.
    const bool zoomBoxDrag = m_mouseMode == OglMouseMode_ZoomBox && m_input.left;
    if (!zoomBoxDrag && !IsInteractionTriggered(Interaction_ZoomBox1) &&
        !IsInteractionTriggered(Interaction_ZoomBox2) && !IsInteractionTriggered(Interaction_SelectInBox) &&
        !IsInteractionTriggered(Interaction_SelectOnBox))
        return;
    painter.setPen(QPen(Qt::white, 1.0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubberBand);
}
