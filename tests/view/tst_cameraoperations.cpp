// The camera's steps: panning, turning about a point, zoom steps about an
// eye point, the zoom box and fitting the window to a box.

#include "view/cameraoperator.h"
#include "view/viewcamera.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace
{
// The field order matters, as the tests fill it by position: {-2.5, 1.5, -1.75, 2.25} is left,
// right, bottom, top.
struct SWindowBox
{
    double left, right, bottom, top;
};

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Compares the window and checks the projection follows it.
bool CameraOperationsWindowIs(const CViewCamera &camera, const SWindowBox &expected)
{
    const SOrthoWindow &window = camera.GetWindow();
    if (!Near(window.left, expected.left) || !Near(window.right, expected.right) ||
        !Near(window.bottom, expected.bottom) || !Near(window.top, expected.top)) {
        // QVERIFY in the caller prints only its expression, so the numbers are reported here.
        qWarning("window %g..%g x %g..%g, expected %g..%g x %g..%g", window.left, window.right, window.bottom,
                 window.top, expected.left, expected.right, expected.bottom, expected.top);
        return false;
    }
    // The projection is rebuilt from the camera's own window, not from the expected one, because
    // QMatrix4x4 compares exactly and a window that is merely near would give other floats. The
    // depth range of -2000 to 2000 is part of what is checked.
    QMatrix4x4 ortho;
    ortho.ortho(float(window.left), float(window.right), float(window.bottom), float(window.top), -2000.0f,
                2000.0f);
    return camera.GetProjectionMatrix() == ortho;
}

// Maps a model point through the view matrix alone, without the window. The result has float
// precision, so callers compare it with tolerances near 1e-5.
QVector3D Eye(const CViewCamera &camera, const DVector3D &p)
{
    return camera.GetViewMatrix().map(QVector3D(float(p.x), float(p.y), float(p.z)));
}

// Makes an inverted box, with its minimum above its maximum, which stands for a box that no point
// was added to.
constexpr double kLargest = std::numeric_limits<double>::max();
} // namespace

// QTest columns need a registered metatype, and the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(SWindowBox)

class TestCameraOperations : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each slot as a test, except those ending in _data, which fill the rows for the
    // slot of the same name.
    void pan();
    void zoomStep_data();
    void zoomStep();
    void rotationsAboutScreenAxisReturn_data();
    void rotationsAboutScreenAxisReturn();
    void rotationKeepsCentreInPlace();
    void rotationMultipliesOnTheRight();
    void screenAxesAreRows();
    void zoomBox_data();
    void zoomBox();
    void zoomBoxBeforeFirstResize();
    void fitBox_data();
    void fitBox();
    void fitBoxLeavesMargin_data();
    void fitBoxLeavesMargin();
    void fitHoldsThroughResizesUntilMoved_data();
    void fitHoldsThroughResizesUntilMoved();
};

// A new camera shows -2..2 both ways. The arguments are in eye units, not fractions of the window:
// 0.5 takes left from -2 to -2.5, and 0.25 takes bottom from -2 to -1.75. The view matrix must
// stay untouched.
void TestCameraOperations::pan()
{
    CViewCamera camera;
    camera.Pan(0.5, 0.25);
    // The scene moves right and down: the window left and up.
    QVERIFY(CameraOperationsWindowIs(camera, {-2.5, 1.5, -1.75, 2.25}));
    QCOMPARE(camera.GetViewMatrix(), QMatrix4x4());
}

// The window is scaled by 1 - steps * sensitivity / 500 about the point, so one step at 50 gives
// 0.9 and one step out 1.1. Steps add up rather than compound: two give 0.8, not 0.81.
void TestCameraOperations::zoomStep_data()
{
    QTest::addColumn<qint64>("steps");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<qint64>("sensitivity");
    QTest::addColumn<SWindowBox>("expected");

    // The constant stands for the window's centre on its own axis, so a row can mix it with a real
    // coordinate on the other.
    const QPointF centre(kZoomPointCentre, kZoomPointCentre);
    QTest::newRow("one step in about the centre") << qint64(1) << centre << qint64(50)
                                                  << SWindowBox{-1.8, 1.8, -1.8, 1.8};
    QTest::newRow("one step out") << qint64(-1) << centre << qint64(50) << SWindowBox{-2.2, 2.2, -2.2, 2.2};
    QTest::newRow("about the left edge keeps it") << qint64(1) << QPointF(-2.0, kZoomPointCentre) << qint64(50)
                                                  << SWindowBox{-2.0, 1.6, -1.8, 1.8};
    QTest::newRow("about the top right corner keeps it") << qint64(1) << QPointF(2.0, 2.0) << qint64(50)
                                                         << SWindowBox{-1.6, 2.0, -1.6, 2.0};
    // At a factor of 0.8 about (1, -1), left is 1 - 3 * 0.8 = -1.4, right 1 + 1 * 0.8 = 1.8,
    // bottom -1 - 0.8 = -1.8 and top -1 + 3 * 0.8 = 1.4.
    QTest::newRow("a point keeps its place") << qint64(2) << QPointF(1.0, -1.0) << qint64(50)
                                             << SWindowBox{-1.4, 1.8, -1.8, 1.4};
    QTest::newRow("no steps") << qint64(0) << QPointF(1.0, 1.0) << qint64(50) << SWindowBox{-2.0, 2.0, -2.0, 2.0};
    QTest::newRow("sensitivity scales the step") << qint64(1) << centre << qint64(100)
                                                 << SWindowBox{-1.6, 1.6, -1.6, 1.6};
}

void TestCameraOperations::zoomStep()
{
    QFETCH(qint64, steps);
    QFETCH(QPointF, point);
    QFETCH(qint64, sensitivity);
    QFETCH(SWindowBox, expected);

    CViewCamera camera;
    camera.ZoomStep(steps, point, sensitivity);
    QVERIFY(CameraOperationsWindowIs(camera, expected));
}

// The turns of each row must add up to 360 degrees, since the test expects the starting matrix
// back: 8 * 45 and 72 * 5.
void TestCameraOperations::rotationsAboutScreenAxisReturn_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("turns");
    QTest::addColumn<double>("angle");

    QTest::newRow("8 x 45 about the viewing direction") << 2 << 8 << 45.0;
    QTest::newRow("8 x 45 about screen x") << 0 << 8 << 45.0;
    QTest::newRow("72 x 5 about screen y") << 1 << 72 << 5.0;
}

// Makes a full circle in small turns and measures the drift that builds up. The screen axis is
// read again before each turn. The tilted and shifted start, with a centre away from the origin,
// keeps errors in axis or pivot from cancelling out.
void TestCameraOperations::rotationsAboutScreenAxisReturn()
{
    QFETCH(int, axis);
    QFETCH(int, turns);
    QFETCH(double, angle);

    CViewCamera camera;
    QMatrix4x4 start;
    start.rotate(20.0f, 1.0f, 2.0f, 3.0f);
    start.translate(0.5f, -1.0f, 2.0f);
    camera.SetViewMatrix(start);
    const DVector3D centre(1.0, 2.0, -3.0);
    for (int i = 0; i < turns; ++i)
        camera.RotateAbout(centre, camera.ScreenAxis(axis), angle);
    const float *found = camera.GetViewMatrix().constData();
    // Both arrays have the same column order, so equal indices are the same element. The tolerance
    // is 1e-5, scaled up for elements larger than 1.
    const float *expected = start.constData();
    for (int i = 0; i < 16; ++i)
        QVERIFY2(std::abs(found[i] - expected[i]) < 1e-5f * std::max(1.0f, std::abs(expected[i])),
                 qPrintable(QStringLiteral("element %1: %2 against %3").arg(i).arg(found[i]).arg(expected[i])));
}

void TestCameraOperations::rotationKeepsCentreInPlace()
{
    CViewCamera camera;
    const DVector3D centre(1.0, -2.0, 0.5);
    const QVector3D before = Eye(camera, centre);
    // The axis has length 5, so it need not be a unit vector. The point checked below lies 1 unit
    // from the centre at right angles to this axis, so 70 degrees move it 2 * sin(35) = 1.15
    // units, well over the 0.5 asked for.
    camera.RotateAbout(centre, DVector3D(0.0, 3.0, 4.0), 70.0);
    QVERIFY((Eye(camera, centre) - before).length() < 1e-5f);
    // A point off the axis does move.
    QVERIFY((Eye(camera, DVector3D(2.0, -2.0, 0.5)) - Eye(CViewCamera(), DVector3D(2.0, -2.0, 0.5))).length() >
            0.5f);
    // Turning about no axis changes nothing.
    const QMatrix4x4 view = camera.GetViewMatrix();
    // A zero vector has no direction, and the view must come back exactly equal, not just near.
    camera.RotateAbout(centre, DVector3D(), 30.0);
    QCOMPARE(camera.GetViewMatrix(), view);
}

// The order shows because the start has a translation: multiplying on the left would swing (3, 0,
// 0) round to (0, 3, 0), while on the right it stays. The normal matrix must follow the new view
// as well.
void TestCameraOperations::rotationMultipliesOnTheRight()
{
    CViewCamera camera;
    QMatrix4x4 start;
    start.translate(3.0f, 0.0f, 0.0f);
    start.scale(2.0f);
    camera.SetViewMatrix(start);
    camera.RotateAbout(DVector3D(), DVector3D(0.0, 0.0, 1.0), 90.0);
    QMatrix4x4 expected = start;
    expected.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    QCOMPARE(camera.GetViewMatrix(), expected);
    QCOMPARE(camera.GetNormalMatrix(), expected.normalMatrix());
}

// For a pure rotation, row n of the view matrix is the model direction that lands on eye axis n.
// The two different turns make rows and columns differ, so a transposed lookup fails.
void TestCameraOperations::screenAxesAreRows()
{
    CViewCamera camera;
    QMatrix4x4 view;
    view.rotate(30.0f, 0.0f, 0.0f, 1.0f);
    view.rotate(50.0f, 1.0f, 0.0f, 0.0f);
    camera.SetViewMatrix(view);
    for (int axis = 0; axis < 3; ++axis) {
        const DVector3D found = camera.ScreenAxis(axis);
        QCOMPARE(found.x, double(view(axis, 0)));
        QCOMPARE(found.y, double(view(axis, 1)));
        QCOMPARE(found.z, double(view(axis, 2)));
    }
    // An index outside 0..2 gives the zero vector, which RotateAbout takes as no turn.
    QCOMPARE(camera.ScreenAxis(3), DVector3D());
    QCOMPARE(camera.ScreenAxis(-1), DVector3D());
}

void TestCameraOperations::zoomBox_data()
{
    QTest::addColumn<QRect>("band");
    QTest::addColumn<bool>("zooms");

    // A 200 x 100 widget shows -2..2 by -1..1: 0.02 eye units a pixel.
    QTest::newRow("band drawn down and right") << QRect(QPoint(50, 25), QPoint(149, 74)) << true;
    // QRect counts its corner pixels in, so the first band has a width() of 100, but with the
    // corners swapped it is 50 - 149 + 1 = -98. Both must zoom alike.
    QTest::newRow("the same band drawn up and left") << QRect(QPoint(149, 74), QPoint(50, 25)) << true;
    QTest::newRow("3 pixels wide") << QRect(10, 10, 3, 50) << false;
    // Rows 10 to 12 are three pixels although height() gives -1, so the size has to be judged
    // after the corners are put in order.
    QTest::newRow("3 pixels high, drawn up") << QRect(QPoint(10, 12), QPoint(60, 10)) << false;
    // The smallest band that zooms; three pixels in either direction are refused.
    QTest::newRow("4 pixels each way") << QRect(10, 10, 4, 4) << true;
}

void TestCameraOperations::zoomBox()
{
    QFETCH(QRect, band);
    QFETCH(bool, zooms);

    CViewCamera camera;
    camera.Resize(200, 100);
    QVERIFY(CameraOperationsWindowIs(camera, {-2.0, 2.0, -1.0, 1.0}));
    QCOMPARE(camera.ZoomBox(band), zooms);
    // A refused band must leave the window as it was.
    if (!zooms) {
        QVERIFY(CameraOperationsWindowIs(camera, {-2.0, 2.0, -1.0, 1.0}));
        return;
    }
    const SOrthoWindow &window = camera.GetWindow();
    // The widget's aspect ratio is kept.
    QVERIFY(Near(window.Width() / window.Height(), 2.0));
    // Matches the large band in both drawing directions. Pixel rows count down, so row 25 is y =
    // 0.5 and row 74 is -0.48, centred on 0.01. A width of 1.98 at an aspect of 2 gives a height
    // of 0.99, hence -0.485 to 0.505.
    if (band.width() == 100 || band.width() == -98) {
        // From pixel 50 to 149 and 25 to 74: 1.98 by 0.98 eye units, wider
        // than the widget, so the width is kept.
        QVERIFY(CameraOperationsWindowIs(camera, {-1.0, 0.98, -0.485, 0.505}));
    }
}

// Without a widget size, pixels can't be turned into eye units, so the band is refused and the
// window stays.
void TestCameraOperations::zoomBoxBeforeFirstResize()
{
    CViewCamera camera;
    QVERIFY(!camera.ZoomBox(QRect(0, 0, 50, 50)));
    QVERIFY(CameraOperationsWindowIs(camera, {-2.0, 2.0, -2.0, 2.0}));
}

void TestCameraOperations::fitBox_data()
{
    QTest::addColumn<DVector3D>("min");
    QTest::addColumn<DVector3D>("max");
    QTest::addColumn<SWindowBox>("expected");

    // The window starts at 4 x 4 around the origin.
    QTest::newRow("tall box: height fits, aspect kept, no margin")
        << DVector3D(0.0, 0.0, -5.0) << DVector3D(1.0, 3.0, 5.0) << SWindowBox{-1.0, 2.0, 0.0, 3.0};
    QTest::newRow("wide box grows the window") << DVector3D(-10.0, 0.0, 0.0) << DVector3D(10.0, 1.0, 0.0)
                                               << SWindowBox{-10.0, 10.0, -9.5, 10.5};
    // The inverted box must be refused before its size is used, as the difference of the two
    // limits overflows.
    QTest::newRow("nothing added") << DVector3D(kLargest, kLargest, kLargest)
                                   << DVector3D(-kLargest, -kLargest, -kLargest)
                                   << SWindowBox{-2.0, 2.0, -2.0, 2.0};
    // A box with no extent on one screen axis is refused even if it has height and depth. Depth
    // alone may be zero, as in the wide box above.
    QTest::newRow("flat in screen x") << DVector3D(1.0, 0.0, 0.0) << DVector3D(1.0, 3.0, 2.0)
                                      << SWindowBox{-2.0, 2.0, -2.0, 2.0};
    QTest::newRow("flat in screen y") << DVector3D(0.0, 1.0, 0.0) << DVector3D(3.0, 1.0, 2.0)
                                      << SWindowBox{-2.0, 2.0, -2.0, 2.0};
}

void TestCameraOperations::fitBox()
{
    QFETCH(DVector3D, min);
    QFETCH(DVector3D, max);
    QFETCH(SWindowBox, expected);

    CViewCamera camera;
    const bool changed = camera.FitBox(min, max);
    // A left edge of exactly -2 marks the rows where nothing changes, so a new row that does
    // change the window needs another left edge.
    QCOMPARE(changed, expected.left != -2.0);
    QVERIFY(CameraOperationsWindowIs(camera, expected));
}

// The fitted side is the box's side divided by 1 - 2 * margin: 3 / 0.9 = 10/3, or 5/3 either side
// of the centre, and 20 / 0.5 = 40. At a margin of 0.5 the divisor is zero, so the fit is refused.
void TestCameraOperations::fitBoxLeavesMargin_data()
{
    QTest::addColumn<DVector3D>("min");
    QTest::addColumn<DVector3D>("max");
    QTest::addColumn<double>("margin");
    QTest::addColumn<SWindowBox>("expected");

    // The window starts at 4 x 4 around the origin; the box fills 90 % of
    // the side it fills.
    QTest::newRow("tall box: 5 % above and below") << DVector3D(0.0, 0.0, 0.0) << DVector3D(1.0, 3.0, 0.0) << 0.05
                                                   << SWindowBox{0.5 - 5.0 / 3.0, 0.5 + 5.0 / 3.0, 1.5 - 5.0 / 3.0,
                                                                 1.5 + 5.0 / 3.0};
    QTest::newRow("wide box: a quarter either side")
        << DVector3D(-10.0, 0.0, 0.0) << DVector3D(10.0, 1.0, 0.0) << 0.25
        << SWindowBox{-20.0, 20.0, -19.5, 20.5};
    QTest::newRow("no room left for the box") << DVector3D(0.0, 0.0, 0.0) << DVector3D(1.0, 3.0, 0.0) << 0.5
                                              << SWindowBox{-2.0, 2.0, -2.0, 2.0};
}

void TestCameraOperations::fitBoxLeavesMargin()
{
    QFETCH(DVector3D, min);
    QFETCH(DVector3D, max);
    QFETCH(double, margin);
    QFETCH(SWindowBox, expected);

    CViewCamera camera;
    QCOMPARE(camera.FitBox(min, max, margin), expected.left != -2.0);
    QVERIFY(CameraOperationsWindowIs(camera, expected));
}

// The number picks the case in the test's switch; 0 matches none of them and leaves the fit alone.
void TestCameraOperations::fitHoldsThroughResizesUntilMoved_data()
{
    QTest::addColumn<int>("move");
    QTest::addColumn<bool>("holds");
    QTest::newRow("nothing else") << 0 << true;
    QTest::newRow("pan") << 1 << false;
    QTest::newRow("zoom step") << 2 << false;
    QTest::newRow("rotation") << 3 << false;
    QTest::newRow("zoom box") << 4 << false;
    QTest::newRow("view matrix") << 5 << false;
}

void TestCameraOperations::fitHoldsThroughResizesUntilMoved()
{
    QFETCH(int, move);
    QFETCH(bool, holds);
    // A model 8 wide and 4 high fitted into a widget of 800 x 400; then a
    // dock takes half of the widget's width.
    CViewCamera camera;
    QVERIFY(camera.Resize(800, 400));
    const DVector3D min(-4.0, -2.0, 0.0);
    const DVector3D max(4.0, 2.0, 0.0);
    QVERIFY(camera.FitBox(min, max, 0.05));
    switch (move) {
    case 1:
        camera.Pan(0.1, 0.0);
        break;
    case 2:
        // Even a step this small, a factor of 0.998, must end the hold.
        camera.ZoomStep(1, QPointF(kZoomPointCentre, kZoomPointCentre), 1);
        break;
    case 3:
        camera.RotateAbout(DVector3D(), DVector3D(0.0, 0.0, 1.0), 1.0);
        break;
    case 4:
        QVERIFY(camera.ZoomBox(QRect(10, 10, 780, 380)));
        break;
    case 5:
        // A new camera's view is already the identity, so setting the matrix counts as a move
        // whatever its value.
        camera.SetViewMatrix(QMatrix4x4());
        break;
    default:
        break;
    }
    QCOMPARE(camera.IsFitHeld(), holds);
    // Copied rather than referenced, so the coming Resize can't change it.
    const SOrthoWindow before = camera.GetWindow();
    QVERIFY(camera.Resize(400, 400));
    const SOrthoWindow &after = camera.GetWindow();
    // The fit made the window 8 / 0.9 = 8.89 wide and 4.44 high. A held fit is redone for the
    // square widget and keeps the 8.89 width. Otherwise half the pixels show half the width, 4.44
    // in the plain pan case, and the model is cut off.
    if (holds) {
        // The box fills 90 % of the narrower window's width, centred.
        QVERIFY(CameraOperationsWindowIs(camera, SWindowBox{-4.0 / 0.9, 4.0 / 0.9, -4.0 / 0.9, 4.0 / 0.9}));
        QVERIFY(camera.IsFitHeld());
    } else {
        // The pixel scale and the centre stay.
        QVERIFY(Near(after.Width(), before.Width() / 2.0));
        QVERIFY(Near(after.Height(), before.Height()));
        QVERIFY(Near(after.Centre().x(), before.Centre().x()));
    }
}

// Needs no display, as the camera is tested without a widget. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCameraOperations)
#include "tst_cameraoperations.moc"
