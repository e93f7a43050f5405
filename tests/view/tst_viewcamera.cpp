// The orthographic camera: resizes, applying snapshots to widgets of other
// shapes, a snapshot written and read back unchanged, and the mappings
// between model points and pixels.

#include "view/viewcamera.h"

#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The four sides a test expects, without the depth planes of SOrthoWindow, so they can be written
// as one short braced list.
struct SViewCameraWindowBox
{
    // Braced lists fill these by position, so the order must stay: {2, 4, 10, 12} means x from 2
    // to 4 and y from 10 to 12.
    double left, right, bottom, top;
};

// Checks the window and the projection together, so a window changed without its matrix fails. A
// failing QCOMPARE returns from this helper only: the failure is recorded, but the calling test
// carries on.
void CompareWindow(const CViewCamera &camera, const SViewCameraWindowBox &expected)
{
    const SOrthoWindow &window = camera.GetWindow();
    // QCOMPARE on doubles uses a relative tolerance, which shrinks to nothing at 0, so an expected
    // side of 0.0 has to be met exactly.
    QCOMPARE(window.left, expected.left);
    QCOMPARE(window.right, expected.right);
    QCOMPARE(window.bottom, expected.bottom);
    QCOMPARE(window.top, expected.top);
    QMatrix4x4 ortho;
    ortho.ortho(float(expected.left), float(expected.right), float(expected.bottom), float(expected.top), -2000.0f,
                2000.0f);
    QCOMPARE(camera.GetProjectionMatrix(), ortho);
}

// A snapshot taken from a widget of width x height showing window w x h
// around centre.
SViewState Snapshot(int width, int height, double w, double h, QPointF centre = QPointF(0.0, 0.0))
{
    SViewState state;
    // Pixel rectangle and window size are independent, so a test can pair a rectangle without
    // height with a 2 x 2 window.
    state.rect = QRect(0, 0, width, height);
    state.size = QSizeF(w, h);
    state.centre = centre;
    return state;
}
} // namespace

// Each test builds its own camera, so nothing carries over between slots or data rows. Several
// expectations rest on the window that a first resize gives, such as -2..2 by -1..1 for 800 x 400.
class TestViewCamera : public QObject
{
    Q_OBJECT

private slots:
    void initialCamera();
    void firstResize_data();
    void firstResize();
    void resizeKeepsPixelScaleAndCentre();
    void resizeWithoutAreaChangesNothing_data();
    void resizeWithoutAreaChangesNothing();
    void pendingStateAppliedOnFirstResizeOnly();
    void applyViewState_data();
    void applyViewState();
    void applyViewStateTakesViewIgnoresProjection();
    void viewStateOfCamera();
    void zoomSurvivesWriteReadWrite_data();
    void zoomSurvivesWriteReadWrite();
    void projectToScreen_data();
    void projectToScreen();
    void pixelToEyeInvertsProjection();
    void boxInViewWindow_data();
    void boxInViewWindow();
    void hostileStatesDoNotBreakTheCamera_data();
    void hostileStatesDoNotBreakTheCamera();
};

void TestViewCamera::initialCamera()
{
    const CViewCamera camera;
    CompareWindow(camera, {-2.0, 2.0, -2.0, 2.0});
    QCOMPARE(camera.GetWindow().nearPlane, -2000.0);
    QCOMPARE(camera.GetWindow().farPlane, 2000.0);
    QVERIFY(camera.GetViewMatrix().isIdentity());
    QCOMPARE(camera.GetNormalMatrix(), QMatrix3x3());
    // -1 stands for a camera that has had no size yet, so its first resize has no pixel scale to
    // keep.
    QCOMPARE(camera.GetWidgetWidth(), qint64(-1));
    QCOMPARE(camera.GetWidgetHeight(), qint64(-1));
    QVERIFY(!camera.HasPendingState());
}

void TestViewCamera::firstResize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("halfWidth");
    QTest::addColumn<double>("halfHeight");

    // The longer side keeps the initial half extent of 2 and the shorter one shrinks in
    // proportion: 2 * 400 / 800 = 1.
    QTest::newRow("800 x 400") << 800 << 400 << 2.0 << 1.0;
    QTest::newRow("400 x 800") << 400 << 800 << 1.0 << 2.0;
    QTest::newRow("square") << 300 << 300 << 2.0 << 2.0;
    QTest::newRow("one pixel high") << 1000 << 1 << 2.0 << 0.002;
}

void TestViewCamera::firstResize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, halfWidth);
    QFETCH(double, halfHeight);
    CViewCamera camera;
    QVERIFY(camera.Resize(width, height));
    CompareWindow(camera, {-halfWidth, halfWidth, -halfHeight, halfHeight});
    QCOMPARE(camera.GetWidgetWidth(), qint64(width));
    QCOMPARE(camera.GetWidgetHeight(), qint64(height));
}

void TestViewCamera::resizeKeepsPixelScaleAndCentre()
{
    CViewCamera camera;
    camera.Resize(800, 400);
    // 4 units over 800 pixels and 2 over 400 are both 0.005 units per pixel, the scale that the
    // two resizes below keep.
    camera.SetWindow(1.0, 5.0, 10.0, 12.0);
    QVERIFY(camera.Resize(400, 400));
    // Half the width, the same height, the same centre (3, 11).
    CompareWindow(camera, {2.0, 4.0, 10.0, 12.0});
    // 100 pixels at 0.005 are 0.5 units, so y runs 0.25 to either side of 11. This also needs the
    // 400 x 400 of the previous resize to have been remembered.
    QVERIFY(camera.Resize(400, 100));
    CompareWindow(camera, {2.0, 4.0, 10.75, 11.25});
}

void TestViewCamera::resizeWithoutAreaChangesNothing_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("0 x 100") << 0 << 100;
    QTest::newRow("100 x 0") << 100 << 0;
    QTest::newRow("0 x 0") << 0 << 0;
}

void TestViewCamera::resizeWithoutAreaChangesNothing()
{
    QFETCH(int, width);
    QFETCH(int, height);
    CViewCamera camera;
    camera.Resize(800, 400);
    // The refused size must leave no trace: had a zero been stored, the next resize would have no
    // pixel size to scale from.
    QVERIFY(!camera.Resize(width, height));
    CompareWindow(camera, {-2.0, 2.0, -1.0, 1.0});
    QCOMPARE(camera.GetWidgetWidth(), qint64(800));
    QCOMPARE(camera.GetWidgetHeight(), qint64(400));
    // The next real resize still scales from 800 x 400.
    camera.Resize(400, 400);
    CompareWindow(camera, {-1.0, 1.0, -1.0, 1.0});
}

void TestViewCamera::pendingStateAppliedOnFirstResizeOnly()
{
    CViewCamera camera;
    camera.SetPendingState(Snapshot(200, 100, 4.0, 2.0, QPointF(1.0, 1.0)), -1);
    QVERIFY(camera.HasPendingState());
    CompareWindow(camera, {-2.0, 2.0, -2.0, 2.0});

    QVERIFY(camera.ApplyPendingState(100, 100));
    QVERIFY(!camera.HasPendingState());
    // The snapshot is twice as wide as high, but the widget is square. The height of 2 is kept and
    // the width falls from 4 to 2, both around (1, 1).
    CompareWindow(camera, {0.0, 2.0, 0.0, 2.0});
    QCOMPARE(camera.GetWidgetWidth(), qint64(100));
    QCOMPARE(camera.GetWidgetHeight(), qint64(100));

    // Nothing is pending any more, so the call returns false; applying the old snapshot again
    // would overwrite a view changed since.
    QVERIFY(!camera.ApplyPendingState(50, 50));
    CompareWindow(camera, {0.0, 2.0, 0.0, 2.0});
    // Later resizes scale the applied window.
    camera.Resize(200, 100);
    // The 100 x 100 widget showed 0.02 units per pixel, so 200 pixels are 4 units around x = 1.
    // This works because applying the pending state also stored the widget's size.
    CompareWindow(camera, {-1.0, 3.0, 0.0, 2.0});
}

void TestViewCamera::applyViewState_data()
{
    QTest::addColumn<SViewState>("state");
    QTest::addColumn<qint64>("fitMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("windowWidth");
    QTest::addColumn<double>("windowHeight");

    const SViewState wide = Snapshot(200, 100, 4.0, 2.0, QPointF(1.0, -1.0));
    // Modes -1 and 0 give the largest window of the widget's shape that fits into the snapshot's:
    // the largest square inside 4 x 2 is 2 x 2.
    QTest::newRow("wide on square") << wide << qint64(-1) << 100 << 100 << 2.0 << 2.0;
    QTest::newRow("wide on wider") << wide << qint64(-1) << 400 << 100 << 4.0 << 1.0;
    QTest::newRow("wide on same shape") << wide << qint64(-1) << 50 << 25 << 4.0 << 2.0;
    QTest::newRow("wide on tall") << wide << qint64(0) << 100 << 200 << 1.0 << 2.0;
    // Mode 1 keeps the width and derives the height, 4 * 100 / 100 = 4, even though that shows
    // more than the snapshot did. Mode 2 keeps the height and derives the width, 2 * 400 / 100 =
    // 8.
    QTest::newRow("fit 1 on square") << wide << qint64(1) << 100 << 100 << 4.0 << 4.0;
    QTest::newRow("fit 2 on wider") << wide << qint64(2) << 400 << 100 << 8.0 << 2.0;

    // Awkward shapes: the kept side must come out exactly.
    const SViewState odd = Snapshot(1280, 717, 3.3333333333, 1.7, QPointF(0.1, 0.2));
    QTest::newRow("fit 1 keeps width exactly") << odd << qint64(1) << 333 << 77 << 3.3333333333 << 3.3333333333 * 77 / 333;
    QTest::newRow("fit 2 keeps height exactly") << odd << qint64(2) << 333 << 77 << 1.7 * 333 / 77 << 1.7;
}

void TestViewCamera::applyViewState()
{
    QFETCH(SViewState, state);
    QFETCH(qint64, fitMode);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, windowWidth);
    QFETCH(double, windowHeight);
    CViewCamera camera;
    camera.Resize(width, height);
    camera.ApplyViewState(state, fitMode, width, height);
    const SOrthoWindow &window = camera.GetWindow();
    if (fitMode == 1)
        QCOMPARE(window.right - window.left, state.size.width());
    if (fitMode == 2)
        QCOMPARE(window.top - window.bottom, state.size.height());
    QVERIFY(qFuzzyCompare(window.Width(), windowWidth));
    QVERIFY(qFuzzyCompare(window.Height(), windowHeight));
    // qFuzzyCompare scales its tolerance by the smaller value, so a centre near 0 would get almost
    // none. Adding 1 to both sides turns an x of 0.1 into 1.1.
    QVERIFY(qFuzzyCompare(window.Centre().x() + 1.0, state.centre.x() + 1.0));
    QVERIFY(qFuzzyCompare(window.Centre().y() + 1.0, state.centre.y() + 1.0));
    // The window is that of the widget's shape (fit modes 1 and 2 included).
    QVERIFY(qFuzzyCompare(window.Width() / window.Height(), double(width) / double(height)));
}

void TestViewCamera::applyViewStateTakesViewIgnoresProjection()
{
    SViewState state = Snapshot(100, 100, 2.0, 2.0);
    state.view.rotate(30.0f, 0.0f, 0.0f, 1.0f);
    // The normal matrix is an inverse transpose, so a scale of 2 becomes 0.5 in it. A plain copy
    // of the view's upper 3 x 3 part would therefore not pass.
    state.view.scale(2.0f);
    // A matrix of nines matches no window, so taking it over would fail the projection check in
    // CompareWindow.
    state.projection = QMatrix4x4(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    CViewCamera camera;
    camera.ApplyViewState(state, -1, 100, 100);
    QCOMPARE(camera.GetViewMatrix(), state.view);
    QCOMPARE(camera.GetNormalMatrix(), state.view.normalMatrix());
    CompareWindow(camera, {-1.0, 1.0, -1.0, 1.0});
}

void TestViewCamera::viewStateOfCamera()
{
    CViewCamera camera;
    camera.Resize(640, 480);
    // 4 x 3 units suit the 4:3 widget. The centre is ((-1 + 3) / 2, (2 + 5) / 2) = (1, 3.5).
    camera.SetWindow(-1.0, 3.0, 2.0, 5.0);
    QMatrix4x4 view;
    view.rotate(45.0f, 1.0f, 0.0f, 0.0f);
    camera.SetViewMatrix(view);
    const SViewState state = camera.GetViewState(QRect(0, 0, 640, 480));
    QCOMPARE(state.view, view);
    QCOMPARE(state.projection, camera.GetProjectionMatrix());
    QCOMPARE(state.centre, QPointF(1.0, 3.5));
    QCOMPARE(state.size, QSizeF(4.0, 3.0));
    QCOMPARE(state.rect, QRect(0, 0, 640, 480));

    // Applied to a widget of the same shape, the snapshot gives the camera
    // back.
    CViewCamera other;
    // 320 x 240 is 4:3 as well, so neither side has to give way and the whole window returns on
    // half the pixels.
    other.ApplyViewState(state, -1, 320, 240);
    QCOMPARE(other.GetWindow().left, -1.0);
    QCOMPARE(other.GetWindow().right, 3.0);
    QCOMPARE(other.GetWindow().bottom, 2.0);
    QCOMPARE(other.GetWindow().top, 5.0);
    QCOMPARE(other.GetViewMatrix(), view);
}

void TestViewCamera::zoomSurvivesWriteReadWrite_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("zoomSteps");
    QTest::newRow("1001 x 733, zoomed in") << 1001 << 733 << 7;
    QTest::newRow("640 x 480, zoomed out") << 640 << 480 << -3;
    QTest::newRow("333 x 77, panned only") << 333 << 77 << 0;
}

// A view's state written to a display file, read back into a view of the
// same size and written again: the zoom and the centre come back bit for
// bit, however many times that is done.
void TestViewCamera::zoomSurvivesWriteReadWrite()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, zoomSteps);
    const QRect rect(0, 0, width, height);
    CViewCamera camera;
    camera.Resize(width, height);
    camera.Pan(0.1234567, -0.0987654);
    camera.ZoomStep(zoomSteps, QPointF(0.31, 0.17), 37);
    const SViewState first = camera.GetViewState(rect);
    // QCOMPARE on doubles allows a small difference, so the bit patterns are compared as integers.
    // memcpy reads them without breaking the aliasing rules.
    const auto bits = [](double value) {
        quint64 pattern = 0;
        std::memcpy(&pattern, &value, sizeof(pattern));
        return pattern;
    };
    QJsonObject written = ViewState::ToJson(first);
    // Each round reads what the round before wrote but is compared with the first state, so an
    // error that builds up slowly shows as well as a sudden one.
    for (int round = 0; round < 5; ++round) {
        SViewState read;
        QVERIFY(ViewState::FromJson(written, read));
        CViewCamera next;
        next.Resize(width, height);
        // Snapshot and widget have the same shape, so the size has to be taken over as it is.
        // Rescaling it by a rounded ratio could change the last bits.
        next.ApplyViewState(read, -1, width, height);
        // A layout that sets the size the view has changes nothing.
        next.Resize(width, height);
        const SViewState again = next.GetViewState(rect);
        QCOMPARE(bits(again.size.width()), bits(first.size.width()));
        QCOMPARE(bits(again.size.height()), bits(first.size.height()));
        QCOMPARE(bits(again.centre.x()), bits(first.centre.x()));
        QCOMPARE(bits(again.centre.y()), bits(first.centre.y()));
        written = ViewState::ToJson(again);
    }
}

void TestViewCamera::projectToScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<QPoint>("pixel");

    // 800 x 400 pixels show 4 x 2 units, which is 200 pixels per unit, with y running down from
    // the top.
    QTest::newRow("centre") << 800 << 400 << DVector3D(0.0, 0.0, 0.0) << QPoint(400, 200);
    QTest::newRow("centre of odd size") << 801 << 401 << DVector3D(0.0, 0.0, 0.0) << QPoint(400, 200);
    QTest::newRow("top left corner") << 800 << 400 << DVector3D(-2.0, 1.0, 0.0) << QPoint(0, 0);
    // One past the last pixel in both directions: the result is not clamped to the widget.
    QTest::newRow("bottom right corner") << 800 << 400 << DVector3D(2.0, -1.0, 0.0) << QPoint(800, 400);
    QTest::newRow("depth is ignored") << 800 << 400 << DVector3D(1.0, 0.5, 1e5) << QPoint(600, 100);
    // -0.0049 * 200 is -0.98, which becomes 0. Rounding down would give -1.
    QTest::newRow("left of the window truncates toward zero") << 800 << 400 << DVector3D(-2.0049, 0.0, 0.0)
                                                              << QPoint(0, 200);
    // -0.0125 * 200 is -2.5, cut to -2, so negative pixels are ordinary results for points outside
    // the window.
    QTest::newRow("further left") << 800 << 400 << DVector3D(-2.0125, 0.0, 0.0) << QPoint(-2, 200);
}

void TestViewCamera::projectToScreen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(DVector3D, point);
    QFETCH(QPoint, pixel);
    CViewCamera camera;
    camera.Resize(width, height);
    QCOMPARE(camera.ProjectToScreen(point), pixel);
}

void TestViewCamera::pixelToEyeInvertsProjection()
{
    CViewCamera camera;
    camera.Resize(800, 400);
    QMatrix4x4 view;
    view.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    camera.SetViewMatrix(view);
    // The model x axis points up the screen after the rotation.
    QCOMPARE(camera.ProjectToScreen(DVector3D(0.5, 0.0, 0.0)), QPoint(400, 100));
    QCOMPARE(camera.PixelToEye(QPointF(0.0, 0.0)), QPointF(-2.0, 1.0));
    QCOMPARE(camera.PixelToEye(QPointF(800.0, 400.0)), QPointF(2.0, -1.0));
    // Undoes the projection alone. The pixel of the model point (0.5, 0, 0) gives the eye point
    // (0, 0.5), with the view's rotation still in it.
    QCOMPARE(camera.PixelToEye(QPointF(400.0, 100.0)), QPointF(0.0, 0.5));

    // Without width there is no scale to divide by, and the answer is (-1, -1). The window without
    // height below gives the same.
    camera.SetWindow(1.0, 1.0, -1.0, 1.0);
    QCOMPARE(camera.ProjectToScreen(DVector3D()), QPoint(-1, -1));
    camera.SetWindow(-1.0, 1.0, 2.0, 2.0);
    QCOMPARE(camera.ProjectToScreen(DVector3D()), QPoint(-1, -1));
}

void TestViewCamera::boxInViewWindow_data()
{
    QTest::addColumn<DVector3D>("min");
    QTest::addColumn<DVector3D>("max");
    QTest::addColumn<QMatrix4x4>("matrix");
    QTest::addColumn<bool>("inside");

    const QMatrix4x4 identity;
    QMatrix4x4 shifted;
    shifted.translate(10.0f, 0.0f, 0.0f);
    QMatrix4x4 turned;
    turned.rotate(90.0f, 0.0f, 0.0f, 1.0f);

    // Window -1..1 by -1..1.
    QTest::newRow("inside") << DVector3D(-0.5, -0.5, 0) << DVector3D(0.5, 0.5, 0) << identity << true;
    // The box's corners lie outside the window, so the check has to look for overlap, not for a
    // corner inside.
    QTest::newRow("around the window") << DVector3D(-5, -5, -5) << DVector3D(5, 5, 5) << identity << true;
    // A shared edge counts as inside; a box starting at 1.001 is out, as a later row shows.
    QTest::newRow("touching the right edge") << DVector3D(1, 0, 0) << DVector3D(2, 1, 0) << identity << true;
    QTest::newRow("left of it") << DVector3D(-3, 0, 0) << DVector3D(-1.001, 1, 0) << identity << false;
    QTest::newRow("right of it") << DVector3D(1.001, 0, 0) << DVector3D(3, 1, 0) << identity << false;
    QTest::newRow("below it") << DVector3D(0, -3, 0) << DVector3D(1, -1.5, 0) << identity << false;
    QTest::newRow("above it") << DVector3D(0, 1.5, 0) << DVector3D(1, 3, 0) << identity << false;
    QTest::newRow("far in depth still counts") << DVector3D(0, 0, 1e6) << DVector3D(0.1, 0.1, 2e6) << identity
                                               << true;
    QTest::newRow("moved out by the matrix") << DVector3D(-0.5, -0.5, 0) << DVector3D(0.5, 0.5, 0) << shifted
                                             << false;
    QTest::newRow("moved in by the matrix") << DVector3D(-10.5, -0.5, 0) << DVector3D(-9.5, 0.5, 0) << shifted
                                            << true;
    // The turn takes (x, y) to (-y, x), so y from 2 to 3 becomes x from -3 to -2, left of the
    // window.
    QTest::newRow("turned out to the left") << DVector3D(0.2, 2.0, 0) << DVector3D(0.5, 3.0, 0) << turned << false;
    QTest::newRow("turned, x becomes y") << DVector3D(0.2, -0.5, 0) << DVector3D(0.5, 0.5, 0) << turned << true;
    // A minimum above the maximum makes the box empty. It counts as inside even at 100, far from
    // the window.
    QTest::newRow("empty in x, far away") << DVector3D(101, 100, 0) << DVector3D(100, 101, 0) << identity << true;
    QTest::newRow("empty in y, far away") << DVector3D(100, 101, 0) << DVector3D(101, 100, 0) << identity << true;
}

void TestViewCamera::boxInViewWindow()
{
    QFETCH(DVector3D, min);
    QFETCH(DVector3D, max);
    QFETCH(QMatrix4x4, matrix);
    QFETCH(bool, inside);
    QCOMPARE(IsBoxInViewWindow(min, max, matrix, -1.0, 1.0, -1.0, 1.0), inside);
}

void TestViewCamera::hostileStatesDoNotBreakTheCamera_data()
{
    QTest::addColumn<SViewState>("state");
    QTest::addColumn<bool>("windowWithoutArea");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    // The one row with a fixed answer in the loop: a window of size zero projects to (-1, -1). In
    // the other rows the calls merely have to return.
    QTest::newRow("zero size") << Snapshot(100, 100, 0.0, 0.0) << true;
    QTest::newRow("NaN size") << Snapshot(100, 100, nan, nan) << false;
    QTest::newRow("huge size") << Snapshot(100, 100, huge, huge) << false;
    QTest::newRow("infinite size") << Snapshot(100, 100, std::numeric_limits<double>::infinity(), 1.0) << false;
    QTest::newRow("NaN centre") << Snapshot(100, 100, 1.0, 1.0, QPointF(nan, nan)) << false;
    QTest::newRow("huge centre") << Snapshot(100, 100, 1.0, 1.0, QPointF(huge, -huge)) << false;
    QTest::newRow("rect without height") << Snapshot(100, 0, 2.0, 2.0) << false;
    QTest::newRow("rect without area") << Snapshot(0, 0, 2.0, 2.0) << false;
    QTest::newRow("null rect") << [] {
        SViewState state;
        state.rect = QRect();
        return state;
    }() << false;
    SViewState farCorners = Snapshot(100, 100, 2.0, 2.0);
    // Right minus left is 4000000000, more than a 32-bit int holds, so the width cannot be worked
    // out in int. The bottom also lies above the top.
    farCorners.rect = QRect(QPoint(-2000000000, 5), QPoint(2000000000, -2000000000));
    QTest::newRow("rect corners beyond int distance") << farCorners << false;
    SViewState nanView = Snapshot(100, 100, 1.0, 1.0);
    // The constructor takes its values row by row, so the NaN sits at row 0, column 0 and spoils
    // the x of a transformed point.
    nanView.view = QMatrix4x4(float(nan), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    QTest::newRow("NaN view matrix") << nanView << false;
}

void TestViewCamera::hostileStatesDoNotBreakTheCamera()
{
    QFETCH(SViewState, state);
    QFETCH(bool, windowWithoutArea);
    CViewCamera camera;
    camera.Resize(640, 480);
    // The camera is not rebuilt between the modes, so each later one starts from whatever the
    // broken state left behind.
    for (const qint64 fitMode : {qint64(-1), qint64(1), qint64(2)}) {
        camera.ApplyViewState(state, fitMode, 640, 480);
        const QPoint pixel = camera.ProjectToScreen(DVector3D(1.0, 2.0, 3.0));
        if (windowWithoutArea)
            QCOMPARE(pixel, QPoint(-1, -1));
        // The results of these three calls are not compared; they have to cope with zero, infinite
        // or NaN input and return.
        camera.PixelToEye(QPointF(10.0, 10.0));
        camera.GetViewState(QRect(0, 0, 640, 480));
        IsBoxInViewWindow(DVector3D(), DVector3D(1, 1, 1), camera.GetViewMatrix(), camera.GetWindow().left,
                          camera.GetWindow().right, camera.GetWindow().bottom, camera.GetWindow().top);
    }
    // A resize after a broken state neither crashes nor hangs; a good state
    // repairs the camera.
    camera.Resize(320, 200);
    // 3.2 x 2 units on 320 x 200 pixels are 0.01 units per pixel in both directions. The snapshot
    // replaces the view matrix too, which the NaN view row needs before a point projects to a
    // usable pixel again.
    camera.ApplyViewState(Snapshot(320, 200, 3.2, 2.0), -1, 320, 200);
    QCOMPARE(camera.ProjectToScreen(DVector3D(0.0, 0.0, 0.0)), QPoint(160, 100));
}

QTEST_GUILESS_MAIN(TestViewCamera)
#include "tst_viewcamera.moc"
