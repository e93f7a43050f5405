// The view widget without a display: its camera operations and their
// replay in linked views, the fits and Focus Rotation over a scene of
// doubles, the redraw requests, the update timer and the hover candidates.

#include "viewdoubles.h"

#include "core/services/preferences.h"
#include "view/opengldrawer.h"

#include <QCursor>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Given to both the widget and the test scenes, so that the fits and the hover code find the
// scenes' drawables and selectables.
constexpr qint64 kDrawerViewer = 41;

// Time moves only when a test changes this, so stamps and time limits can be checked exactly.
qint64 g_now = 0;
qint64 DrawerFakeClock()
{
    return g_now;
}

// The members are in the order left, right, bottom, top, which the brace initialisers in the rows
// rely on.
struct SDrawerWindowBox
{
    double left, right, bottom, top;
};

// The window of a fit: the tight one grown about its centre, so that the
// fit's margin stays free on either side.
SDrawerWindowBox WithFitMargin(const SDrawerWindowBox &tight)
{
    // The tight extent must fill what remains between two margins. If the margin were 0.1, the
    // factor would be 1 / 0.8 = 1.25: a tight 0..3 becomes -0.375..3.375, and 0.375 is a tenth of
    // the new 3.75.
    const double grow = 1.0 / (1.0 - 2.0 * COpenGLDrawer::kFitMargin);
    const double cx = (tight.left + tight.right) / 2.0;
    const double cy = (tight.bottom + tight.top) / 2.0;
    const double hw = (tight.right - tight.left) / 2.0 * grow;
    const double hh = (tight.top - tight.bottom) / 2.0 * grow;
    return {cx - hw, cx + hw, cy - hh, cy + hh};
}

bool WindowIs(const COpenGLDrawer &drawer, const SDrawerWindowBox &expected)
{
    const SOrthoWindow &w = drawer.GetCamera().GetWindow();
    // The tolerance is absolute for expected values up to 1 and relative beyond: 1e-9 at 0.5, but
    // 5e-8 at 50.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    if (near(w.left, expected.left) && near(w.right, expected.right) && near(w.bottom, expected.bottom) &&
        near(w.top, expected.top))
        return true;
    // The caller's QVERIFY would report only false, so both windows are printed here. The near and
    // far planes are not compared.
    qWarning("window %g..%g x %g..%g, expected %g..%g x %g..%g", w.left, w.right, w.bottom, w.top, expected.left,
             expected.right, expected.bottom, expected.top);
    return false;
}

SCameraOperator Record()
{
    return SCameraOperator();
}
} // namespace

// Lets the box be a test data column. It has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(SDrawerWindowBox)

class TestDrawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newWidget();
    void redrawState();
    void replayedOperations_data();
    void replayedOperations();
    void replayNeverAnnounces();
    void replayUsesOwnWindowAndAxes();
    void fitAll_data();
    void fitAll();
    void fitSelectionAndSimulation();
    void focusRotation_data();
    void focusRotation();
    void setRotationPoint();
    void timerInterval_data();
    void timerInterval();
    void wheelStepIsInteracting();
    void interactionTriggeredByPreset();
    void hoverExitClearsHighlight();
    void deletedHoverCandidate_data();
    void deletedHoverCandidate();
    void pruneHoverCandidates();
    void measuringLineSetUp();

private:
    std::unique_ptr<COpenGLDrawer> m_drawer;
};

void TestDrawer::initTestCase()
{
    // The signal spy needs these types registered to record the arguments of SignalCameraChange.
    qRegisterMetaType<SCameraOperator>();
    qRegisterMetaType<CameraOperator_e>();
}

void TestDrawer::init()
{
    // Far from 0, the stamp of a rotation point that was never set, so a stamp taken from the
    // clock cannot be mistaken for it.
    g_now = 1000000;
    m_drawer = std::make_unique<COpenGLDrawer>();
    m_drawer->SetViewerId(kDrawerViewer);
    m_drawer->SetClock(&DrawerFakeClock);
}

void TestDrawer::cleanup()
{
    m_drawer.reset();
    CPreferences &preferences = *CPreferences::Instance();
    // A failed check leaves its test early, possibly with preset 1 still set, so the shared
    // preference is put back here and not only in the test that changes it.
    preferences.SetInt64(QStringLiteral("Basic.KeyPreset"), 0, 0);
    preferences.ApplyDisplayPreferences();
}

// This starting state is what later tests expect when an operation should do nothing: a window of
// -2..2 both ways and an identity view matrix.
void TestDrawer::newWidget()
{
    QVERIFY(WindowIs(*m_drawer, {-2.0, 2.0, -2.0, 2.0}));
    QCOMPARE(m_drawer->GetCamera().GetWindow().nearPlane, -2000.0);
    QCOMPARE(m_drawer->GetCamera().GetWindow().farPlane, 2000.0);
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), QMatrix4x4());
    QCOMPARE(m_drawer->GetTimerInterval(), 100);
    QCOMPARE(m_drawer->GetRedrawState(), int(COpenGLDrawer::RedrawState_Normal));
    QVERIFY(m_drawer->hasMouseTracking());
}

// Nothing is painted between the steps, so the state only builds up: camera-only after the pan,
// full after Redraw(), and still full after further camera steps.
void TestDrawer::redrawState()
{
    m_drawer->Pan(0.1, 0.0);
    QCOMPARE(m_drawer->GetRedrawState(), int(COpenGLDrawer::RedrawState_CameraOnly));
    m_drawer->Redraw(false);
    QCOMPARE(m_drawer->GetRedrawState(), int(COpenGLDrawer::RedrawState_Full));
    // A camera step does not hide a pending full redraw.
    m_drawer->ZoomStep(1, QPointF(kZoomPointCentre, kZoomPointCentre));
    m_drawer->DragRotate(DVector3D(), DVector3D(0.0, 1.0, 0.0), 10.0);
    QCOMPARE(m_drawer->GetRedrawState(), int(COpenGLDrawer::RedrawState_Full));
}

void TestDrawer::replayedOperations_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<double>("steps");
    QTest::addColumn<SDrawerWindowBox>("expected");

    // Steps are cut towards zero and each changes the extent by a tenth: 1.7 counts as 1 and gives
    // 2 x 0.9 = 1.8, while -1.2 counts as -1 and gives 2 x 1.1 = 2.2. Rounding down instead would
    // turn -0.5 into a whole step out.
    QTest::newRow("zoom 1.7 steps: one step") << 5 << 1.7 << SDrawerWindowBox{-1.8, 1.8, -1.8, 1.8};
    QTest::newRow("zoom -1.2 steps: one step out") << 5 << -1.2 << SDrawerWindowBox{-2.2, 2.2, -2.2, 2.2};
    QTest::newRow("zoom -0.5 steps: none") << 5 << -0.5 << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
    // 0 and 10 lie just outside the range 1 to 9 that replayNeverAnnounces() runs through; such a
    // number must leave the camera alone.
    QTest::newRow("unknown operation 0") << 0 << 1.0 << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
    QTest::newRow("unknown operation 10") << 10 << 1.0 << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
    QTest::newRow("fit all without drawables") << 6 << 1.0 << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
    QTest::newRow("zoom box before the widget has a size") << 8 << 1.0 << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
}

void TestDrawer::replayedOperations()
{
    QFETCH(int, op);
    QFETCH(double, steps);
    QFETCH(SDrawerWindowBox, expected);

    SCameraOperator record = Record();
    record.zoomSteps = steps;
    // A valid rectangle in every row, so the zoom box row can fail to zoom only because of the
    // widget and not because of its input.
    record.zoomRect = QRect(0, 0, 50, 50);
    m_drawer->SlotCameraChange(CameraOperator_e(op), record);
    QVERIFY(WindowIs(*m_drawer, expected));
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), QMatrix4x4());
}

// Linked views replay each other's steps, so a replay that announced itself could send the same
// step back and forth without end.
void TestDrawer::replayNeverAnnounces()
{
    QSignalSpy announced(m_drawer.get(), &COpenGLDrawer::SignalCameraChange);
    // One record serves all nine operations, so the fields they read are given values that really
    // move or turn the camera; a step without effect might stay silent for that reason alone.
    SCameraOperator record = Record();
    record.panX = 0.3;
    record.panY = -0.2;
    record.angle = 12.0;
    record.screenAxis = 1;
    record.axisRotationAngle = 5.0;
    record.matrix.rotate(10.0f, 0.0f, 1.0f, 0.0f);
    for (int op = 1; op <= 9; ++op)
        m_drawer->SlotCameraChange(CameraOperator_e(op), record);
    QCOMPARE(announced.count(), 0);
}

void TestDrawer::replayUsesOwnWindowAndAxes()
{
    // This view shows a window of 8 x 2 and looks along another direction
    // than the view that sent the steps.
    m_drawer->FitBox(DVector3D(-4.0, -1.0, 0.0), DVector3D(4.0, 1.0, 0.0));
    // FitBox() adds no margin and keeps the window square: the box is 8 wide and 2 high, so the
    // height grows to 8 around the same centre.
    QVERIFY(WindowIs(*m_drawer, {-4.0, 4.0, -4.0, 4.0}));
    QMatrix4x4 own;
    // A quarter turn about z makes this view's screen axes differ from the model's, so a rotation
    // about the sender's axes would give another matrix below.
    own.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    SCameraOperator setView = Record();
    setView.matrix = own;
    m_drawer->SlotCameraChange(CameraOperator_SetViewMatrix, setView);
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), own);

    // A pan by fractions: this window's extent times the sensitivity.
    const double sensitivity = CPreferences::Instance()->GetMouseSensitivity();
    SCameraOperator pan = Record();
    pan.panX = 0.5;
    pan.panY = 0.25;
    m_drawer->SlotCameraChange(CameraOperator_Pan, pan);
    // Both extents are 8, so dx is 0.4 and dy 0.2 times the sensitivity. At a sensitivity of 1 the
    // window would become -4.4..3.6 by -3.8..4.2: a positive panX lowers left and right, a
    // positive panY raises bottom and top.
    const double dx = 0.5 * sensitivity * 8.0 * 0.1;
    const double dy = 0.25 * sensitivity * 8.0 * 0.1;
    QVERIFY(WindowIs(*m_drawer, {-4.0 - dx, 4.0 - dx, -4.0 + dy, 4.0 + dy}));

    // A drag rotation about this view's own screen axes: y x panX + x x panY.
    SCameraOperator drag = Record();
    drag.panX = 1.0;
    drag.panY = 0.0;
    drag.angle = 30.0;
    drag.point = DVector3D(1.0, 0.0, 0.0);
    m_drawer->SlotCameraChange(CameraOperator_DragRotate, drag);
    // Each call multiplies from the right, so a point is first moved by -1 in x, then rotated,
    // moved back and finally seen through the old view.
    QMatrix4x4 expected = own;
    expected.translate(1.0f, 0.0f, 0.0f);
    // Row 1 of the view matrix is the screen's y axis in model coordinates, here (1, 0, 0). With
    // panY at 0 it is the whole rotation axis.
    expected.rotate(30.0f, own(1, 0), own(1, 1), own(1, 2));
    expected.translate(-1.0f, 0.0f, 0.0f);
    QVERIFY(qFuzzyCompare(m_drawer->GetCamera().GetViewMatrix(), expected));
}

void TestDrawer::fitAll_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<DVector3D>("max");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<SDrawerWindowBox>("expected");

    // Seen along z the box covers 0..1 by 0..3. The larger side, 3, sets both extents around the
    // centre (0.5, 1.5), which gives -1..2 by 0..3 before the margin.
    QTest::newRow("fits the box") << true << DVector3D(1.0, 3.0, 1.0) << false << WithFitMargin({-1.0, 2.0, 0.0, 3.0});
    // The mirror image adds -1..0 in x, so the pair covers -1..1. The centre moves to x = 0 while
    // the height of 3 still decides the size.
    QTest::newRow("copies count") << true << DVector3D(1.0, 3.0, 1.0) << true << WithFitMargin({-1.5, 1.5, 0.0, 3.0});
    QTest::newRow("no visible drawable") << false << DVector3D(1.0, 3.0, 1.0) << false
                                         << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
    // The box has no width in x, and one flat direction on screen is enough to leave the window as
    // it was, although the height is 3.
    QTest::newRow("plate seen edge-on") << true << DVector3D(0.0, 3.0, 1.0) << false
                                        << SDrawerWindowBox{-2.0, 2.0, -2.0, 2.0};
}

void TestDrawer::fitAll()
{
    QFETCH(bool, visible);
    QFETCH(DVector3D, max);
    QFETCH(bool, mirrored);
    QFETCH(SDrawerWindowBox, expected);

    CViewScene scene(kDrawerViewer);
    // The list holds every placement, the original included, so the identity has to stand next to
    // the mirror matrix.
    TransformList copies{QMatrix4x4()};
    if (mirrored)
        copies << CopyMirrorMatrix(0, 0.0);
    const qint64 simulation = scene.AddSimulation(copies);
    // The hidden box after this one is 100 wide on each side; if it were counted, the window would
    // be far larger than any row expects.
    scene.AddBox("plate", simulation, DVector3D(0.0, 0.0, -1.0), max)->m_visible = visible;
    scene.AddBox("hidden", simulation, DVector3D(-50.0, -50.0, -50.0), DVector3D(50.0, 50.0, 50.0))->m_visible =
        false;
    m_drawer->FitAll();
    QVERIFY(WindowIs(*m_drawer, expected));
}

void TestDrawer::fitSelectionAndSimulation()
{
    CViewScene scene(kDrawerViewer);
    const qint64 first = scene.AddSimulation();
    // The second simulation is mirrored in y, so a fit that ignored its copies would see only half
    // of its height.
    const qint64 second = scene.AddSimulation(TransformList{QMatrix4x4(), CopyMirrorMatrix(1, 0.0)});
    CLoggedDrawable *selected = scene.AddBox("selected", first, DVector3D(0.0, 0.0, 0.0), DVector3D(1.0, 1.0, 0.0));
    scene.AddBox("other", first, DVector3D(-8.0, -8.0, 0.0), DVector3D(8.0, 8.0, 0.0));
    CLoggedDrawable *masked = scene.AddDrawable("masked", second);
    masked->SetBounds(DVector3D(0.0, 0.0, 0.0), DVector3D(2.0, 2.0, 0.0));
    scene.AddSelectable(second, {masked}, 4);

    // Without an active simulation nothing is fitted.
    m_drawer->FitSelection();
    QVERIFY(WindowIs(*m_drawer, {-2.0, 2.0, -2.0, 2.0}));
    CSimulationManager::Instance()->SetActiveSimulation(kDrawerViewer, first);
    // Nothing selected.
    m_drawer->FitSelection();
    QVERIFY(WindowIs(*m_drawer, {-2.0, 2.0, -2.0, 2.0}));
    // The selection flag belongs to the test double, hence the cast from the interface.
    static_cast<CSceneSelectable *>(selected->GetSelectable())->m_selected = true;
    m_drawer->FitSelection();
    // "other" is in the same simulation and 16 wide but not selected, so it must not widen the
    // result.
    QVERIFY(WindowIs(*m_drawer, WithFitMargin({0.0, 1.0, 0.0, 1.0})));

    // The selectables of one kind, under their simulation's copies: the box
    // and its mirror image make 2 x 4, fitted into the 1 x 1 window.
    m_drawer->FitSimulation(second, 4);
    // The copies cover 0..2 by -2..2. The height of 4 decides, so x grows around its centre 1 to
    // -1..3.
    QVERIFY(WindowIs(*m_drawer, WithFitMargin({-1.0, 3.0, -2.0, 2.0})));
    // No selectable of that kind, and no such simulation.
    m_drawer->FitSimulation(second, 1);
    // A fit that finds nothing keeps the window of the last successful fit; it does not return to
    // the starting one.
    QVERIFY(WindowIs(*m_drawer, WithFitMargin({-1.0, 3.0, -2.0, 2.0})));
    m_drawer->FitSimulation(first + second + 100, -1);
    QVERIFY(WindowIs(*m_drawer, WithFitMargin({-1.0, 3.0, -2.0, 2.0})));
}

void TestDrawer::focusRotation_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("selectedVisible");
    QTest::addColumn<DVector3D>("expected");

    // A selected box around (1, 1, 1) and an unselected one around (7, 7, 7):
    // together around (4, 4, 4).
    QTest::newRow("the selection's centre") << true << true << true << DVector3D(1.0, 1.0, 1.0);
    // The visible boxes span 0..8 on every axis, so the centre is 4.
    QTest::newRow("nothing selected: every visible drawable") << true << false << true << DVector3D(4.0, 4.0, 4.0);
    QTest::newRow("no active simulation: every visible drawable")
        << false << true << true << DVector3D(4.0, 4.0, 4.0);
    // A hidden selection does not count, so the point falls back to the visible drawables, here
    // the box from 6 to 8.
    QTest::newRow("selection hidden: the rest") << true << true << false << DVector3D(7.0, 7.0, 7.0);
}

void TestDrawer::focusRotation()
{
    QFETCH(bool, active);
    QFETCH(bool, select);
    QFETCH(bool, selectedVisible);
    QFETCH(DVector3D, expected);

    CViewScene scene(kDrawerViewer);
    const qint64 simulation = scene.AddSimulation();
    CLoggedDrawable *chosen = scene.AddBox("chosen", simulation, DVector3D(0.0, 0.0, 0.0), DVector3D(2.0, 2.0, 2.0));
    chosen->m_visible = selectedVisible;
    static_cast<CSceneSelectable *>(chosen->GetSelectable())->m_selected = select;
    scene.AddBox("rest", simulation, DVector3D(6.0, 6.0, 6.0), DVector3D(8.0, 8.0, 8.0));
    if (active)
        CSimulationManager::Instance()->SetActiveSimulation(kDrawerViewer, simulation);

    // Differs from the value set in init(), so the stamp checked below must have been read during
    // the call.
    g_now = 1234;
    m_drawer->FocusRotation();
    QCOMPARE(m_drawer->GetRotationPoint(), expected);
    QCOMPARE(m_drawer->GetCameraOperator().point, expected);
    QCOMPARE(m_drawer->GetRotationPointStamp(), qint64(1234));
    // The view is not moved.
    QVERIFY(WindowIs(*m_drawer, {-2.0, 2.0, -2.0, 2.0}));
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), QMatrix4x4());
}

void TestDrawer::setRotationPoint()
{
    {
        // Nothing visible in the viewer: the point stays.
        CViewScene scene(kDrawerViewer);
        // The scene lives only in this block and is gone before the point is set by hand. With its
        // one box hidden, the point keeps its starting value and the stamp stays 0, so a focus
        // that finds nothing leaves no trace.
        const qint64 simulation = scene.AddSimulation();
        scene.AddBox("hidden", simulation, DVector3D(0.0, 0.0, 0.0), DVector3D(2.0, 2.0, 2.0))->m_visible = false;
        m_drawer->FocusRotation();
        QCOMPARE(m_drawer->GetRotationPoint(), DVector3D());
        QCOMPARE(m_drawer->GetRotationPointStamp(), qint64(0));
    }
    g_now = 777;
    m_drawer->SetRotationPoint(DVector3D(1.0, 2.0, 3.0));
    QCOMPARE(m_drawer->GetRotationPoint(), DVector3D(1.0, 2.0, 3.0));
    QCOMPARE(m_drawer->GetCameraOperator().point, DVector3D(1.0, 2.0, 3.0));
    QCOMPARE(m_drawer->GetRotationPointStamp(), qint64(777));

    // Rotations about a screen axis pass through it.
    m_drawer->RotateAboutScreenAxis(2, 90.0);
    // The view started as the identity and a rotation leaves the points on its axis in place, so
    // the rotation point must map to itself. The small distance allows for float rounding.
    const QVector3D eye = m_drawer->GetCamera().GetViewMatrix().map(QVector3D(1.0f, 2.0f, 3.0f));
    QVERIFY((eye - QVector3D(1.0f, 2.0f, 3.0f)).length() < 1e-5f);
    QCOMPARE(m_drawer->GetRedrawState(), int(COpenGLDrawer::RedrawState_CameraOnly));
}

void TestDrawer::timerInterval_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("key");

    // A key of 0 means that no key is held.
    QTest::newRow("left button") << true << 0;
    QTest::newRow("pan key") << false << int(Qt::Key_Left);
}

void TestDrawer::timerInterval()
{
    QFETCH(bool, button);
    QFETCH(int, key);

    // A reference into the widget: the changes below act as if real events had set them.
    SViewInputState &input = m_drawer->InputState();
    input.left = button;
    if (key != 0)
        input.heldKeys << key;
    // The interval changes only on a tick. The first tick with input held goes from 100 to 10, the
    // second shows that it stays there, and the first tick after the release goes back to 100.
    m_drawer->SlotTimerUpdate();
    QCOMPARE(m_drawer->GetTimerInterval(), 10);
    m_drawer->SlotTimerUpdate();
    QCOMPARE(m_drawer->GetTimerInterval(), 10);

    input.left = false;
    input.heldKeys.clear();
    m_drawer->SlotTimerUpdate();
    QCOMPARE(m_drawer->GetTimerInterval(), 100);
}

void TestDrawer::wheelStepIsInteracting()
{
    QVERIFY(!m_drawer->IsInteracting());
    m_drawer->RecordWheelEvent();
    QCOMPARE(m_drawer->GetLastWheelStamp(), g_now);
    QVERIFY(m_drawer->IsInteracting());
    // The wheel counts as interaction for less than 200 clock units: at 199 it still does, and one
    // more unit ends it.
    g_now += 199;
    QVERIFY(m_drawer->IsInteracting());
    g_now += 1;
    QVERIFY(!m_drawer->IsInteracting());
}

void TestDrawer::interactionTriggeredByPreset()
{
    // Preset 1 rotates with a middle-button drag and pans with a left one.
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetInt64(QStringLiteral("Basic.KeyPreset"), 1, 0);
    preferences.ApplyDisplayPreferences();
    SViewInputState &input = m_drawer->InputState();
    // A held button alone triggers nothing; the drag counts only once dy gives it some movement.
    input.middle = true;
    QVERIFY(!m_drawer->IsInteractionTriggered(Interaction_Rotate));
    QVERIFY(!m_drawer->IsInteracting());
    input.dy = -0.5;
    QVERIFY(m_drawer->IsInteractionTriggered(Interaction_Rotate));
    QVERIFY(m_drawer->IsInteracting());
    QVERIFY(!m_drawer->IsInteractionTriggered(Interaction_Panning));

    // Preset 0 rotates with Control held: the same drag no longer does.
    preferences.SetInt64(QStringLiteral("Basic.KeyPreset"), 0, 0);
    preferences.ApplyDisplayPreferences();
    // The input state is untouched since preset 1, so only the changed preset can make the
    // difference.
    QVERIFY(!m_drawer->IsInteractionTriggered(Interaction_Rotate));
}

void TestDrawer::hoverExitClearsHighlight()
{
    CViewScene scene(kDrawerViewer);
    const qint64 simulation = scene.AddSimulation();
    auto *hovered = static_cast<CSceneSelectable *>(
        scene.AddBox("hovered", simulation, DVector3D(), DVector3D(1.0, 1.0, 1.0))->GetSelectable());
    hovered->m_hovered = true;
    m_drawer->resize(100, 100);

    // The cursor far outside the widget.
    QCursor::setPos(m_drawer->mapToGlobal(QPoint(5000, 5000)));
    // Some platforms ignore setPos(); with the cursor still over the widget there would be no exit
    // to detect.
    if (m_drawer->rect().contains(m_drawer->mapFromGlobal(QCursor::pos())))
        QSKIP("the platform does not move the cursor");
    // The widget does not yet take the mouse to be inside, so this tick sees no change from inside
    // to outside and leaves the highlight alone.
    m_drawer->SlotTimerUpdate();
    QVERIFY(hovered->m_hovered);

    m_drawer->SetMouseInside(true);
    // Now the flag says inside while the cursor is outside. That change is what clears both the
    // flag and the highlight.
    m_drawer->SlotTimerUpdate();
    QVERIFY(!m_drawer->IsMouseInside());
    QVERIFY(!hovered->m_hovered);
}

void TestDrawer::deletedHoverCandidate_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("the current one: the one before it") << 1 << qint64(1) << qint64(0);
    // -1 means no current candidate, even though two candidates remain in the list.
    QTest::newRow("the first and current: none") << 0 << qint64(0) << qint64(-1);
    QTest::newRow("after the current: unchanged") << 2 << qint64(0) << qint64(0);
    // Removing index 0 moves the candidate at 2 down to 1, and the index has to move with it to
    // keep naming the same object.
    QTest::newRow("before the current: follows its candidate") << 0 << qint64(2) << qint64(1);
    // A removed value of -1 picks the extra selectable that was never handed to the view.
    QTest::newRow("not a candidate: unchanged") << -1 << qint64(1) << qint64(1);
}

void TestDrawer::deletedHoverCandidate()
{
    QFETCH(int, removed);
    QFETCH(qint64, current);
    QFETCH(qint64, expected);

    CViewScene scene(kDrawerViewer);
    const qint64 simulation = scene.AddSimulation();
    QVector<ISelectable *> candidates;
    for (int i = 0; i < 3; ++i)
        candidates << scene.AddSelectable(simulation, {});
    CSceneSelectable *outsider = scene.AddSelectable(simulation, {});
    m_drawer->SetHoverCandidates(candidates, current);
    // Taken before the deletion and afterwards only compared as a pointer, in the rows where
    // another selectable was deleted.
    ISelectable *currentCandidate = candidates.at(int(current));

    // Deleting a selectable tells every view.
    CSelectableManager::Instance()->DeleteSelectable(removed < 0 ? outsider : candidates.at(removed), false);
    QCOMPARE(m_drawer->GetCurrentCandidate(), expected);
    if (removed >= 0)
        candidates.removeAt(removed);
    QCOMPARE(m_drawer->GetHoverCandidates(), candidates);
    // Skipped when the current candidate itself was deleted: there is no old object to find again,
    // and the expected index may be -1.
    if (removed != current)
        QCOMPARE(m_drawer->GetHoverCandidates().at(int(expected)), currentCandidate);
}

void TestDrawer::pruneHoverCandidates()
{
    CViewScene scene(kDrawerViewer);
    const qint64 simulation = scene.AddSimulation();
    CSceneSelectable *a = scene.AddSelectable(simulation, {});
    CSceneSelectable *b = scene.AddSelectable(simulation, {});
    CSceneSelectable *c = scene.AddSelectable(simulation, {});
    m_drawer->SetHoverCandidates({a, b, c}, 2);
    // Gone from the manager without the view hearing of it.
    QObject::disconnect(CSelectableManager::Instance(), nullptr, m_drawer.get(), nullptr);
    CSelectableManager::Instance()->DeleteSelectable(a, false);
    a->m_registered = false;
    m_drawer->PruneHoverCandidates();
    QCOMPARE(m_drawer->GetHoverCandidates(), (QVector<ISelectable *>{b, c}));
    // Index 2 was c; with a gone from the front, c is at 1 and stays the current candidate.
    QCOMPARE(m_drawer->GetCurrentCandidate(), qint64(1));
}

void TestDrawer::measuringLineSetUp()
{
    auto line = std::make_unique<CPlainDrawable>(1, -1, -1);
    // Colour and thickness start at values unlike the expected ones, so the checks below show that
    // SetMeasuringLine() really replaced them.
    line->m_color = Qt::red;
    line->m_lineThickness = 7.0;
    // Taken before the move, since line is null once ownership has passed on.
    CPlainDrawable *raw = line.get();
    m_drawer->SetMeasuringLine(std::move(line));
    QCOMPARE(m_drawer->GetMeasuringLine(), raw);
    QVERIFY(!raw->m_visible);
    QCOMPARE(raw->m_color, QColor(Qt::black));
    // The expected value takes the same detour through float as the stored one. A thickness such
    // as 1.1 changes slightly in float and would not equal the original double.
    QCOMPARE(raw->m_lineThickness, double(float(CPreferences::Instance()->GetLineThickness())));
}

// The tests create a widget, which needs a full QApplication.
QTEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
