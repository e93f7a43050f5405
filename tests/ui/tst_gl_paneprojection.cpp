// A real 3-D pane tells the projection its view draws with: the pixel the
// streamline pick computes from it for a model point is the pixel the
// view's camera maps that point to.

#include "../view/gltestsupport.h"
#include "core/services/preferences.h"
#include "ui/docks/streamlinepick.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
constexpr int kProjectionTimeoutMs = 60000;
} // namespace

class TestGlPaneProjection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickPixelsAreTheCamerasPixels();
    void viewDirectionAndLastPress();

private:
    QTemporaryDir m_settingsDir;
};

void TestGlPaneProjection::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
}

// Sets an uneven view, then checks the pane's projection twice: field by field against the camera,
// and through the pixels both compute for the same points.
void TestGlPaneProjection::pickPixelsAreTheCamerasPixels()
{
    auto window = std::make_unique<CMainWindow>();
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    auto *pane = dynamic_cast<COglViewerPane *>(window->GetOglViewers().first());
    QVERIFY(pane);
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kProjectionTimeoutMs));

    // Starting from the pane's own state keeps the values of the fields not set below.
    SViewState state = pane->GetViewState();
    // rotate and translate multiply onto the matrix already there, so without the reset the result
    // would depend on the pane's starting view.
    state.view.setToIdentity();
    state.view.rotate(35.0f, 1.0f, 2.0f, 0.5f);
    // Qt multiplies on the right, so a point is first moved by (0.25, -0.5, 1) and then turned by
    // the 35 degrees.
    state.view.translate(0.25f, -0.5f, 1.0f);
    state.centre = QPointF(0.3, -0.2);
    state.size = QSizeF(6.0, 4.0);
    pane->SetViewState(state, 0);

    SPaneProjection projection;
    QVERIFY(pane->GetViewProjection(projection));
    const COpenGLDrawer *view = pane->GetView();
    const CViewCamera &camera = view->GetCamera();
    QCOMPARE(projection.width, view->width());
    QCOMPARE(projection.height, view->height());
    QCOMPARE(projection.view, camera.GetViewMatrix());
    QCOMPARE(projection.left, camera.GetWindow().left);
    QCOMPARE(projection.top, camera.GetWindow().top);
    // The window's vertical axis points up, with top above bottom, while widget pixels count
    // downwards.
    QVERIFY(projection.right > projection.left && projection.top > projection.bottom);

    // Apart from the origin, the points have three different non-zero coordinates, so a swapped
    // axis or a lost sign moves the pixel.
    for (const DVector3D &point : {DVector3D(0, 0, 0), DVector3D(1.25, -0.75, 0.5), DVector3D(-2, 1.5, -1)}) {
        const QPointF pick = StreamlinePick::ProjectToPixel(point, projection);
        const QPoint cameras = camera.ProjectToScreen(point);
        // The camera gives whole pixels and the pick fractions: 120.7 against 120 differs by 0.7
        // and passes, while a full pixel on either axis fails.
        QVERIFY2(std::fabs(pick.x() - cameras.x()) < 1.0 && std::fabs(pick.y() - cameras.y()) < 1.0,
                 qPrintable(QStringLiteral("(%1, %2) against (%3, %4)")
                                .arg(pick.x())
                                .arg(pick.y())
                                .arg(cameras.x())
                                .arg(cameras.y())));
    }

    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Checks the direction by walking along it from one point and projecting both ends with the
// camera, then checks that a mouse press reaches the projection.
void TestGlPaneProjection::viewDirectionAndLastPress()
{
    auto window = std::make_unique<CMainWindow>();
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    auto *pane = dynamic_cast<COglViewerPane *>(window->GetOglViewers().first());
    QVERIFY(pane);
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kProjectionTimeoutMs));

    SViewState state = pane->GetViewState();
    state.view.setToIdentity();
    state.view.rotate(35.0f, 1.0f, 2.0f, 0.5f);
    state.size = QSizeF(6.0, 4.0);
    pane->SetViewState(state, 0);
    SPaneProjection projection;
    QVERIFY(pane->GetViewProjection(projection));
    DVector3D direction;
    QVERIFY(StreamlinePick::ViewDirection(projection, direction));
    // Points along the view direction share one pixel.
    const CViewCamera &camera = pane->GetView()->GetCamera();
    const DVector3D near(0.5, -0.25, 0.1);
    const DVector3D far(near.x + 3.0 * direction.x, near.y + 3.0 * direction.y, near.z + 3.0 * direction.z);
    // One pixel of rounding on a single axis is allowed; a step of one on both axes has length 2
    // and fails.
    QVERIFY((camera.ProjectToScreen(near) - camera.ProjectToScreen(far)).manhattanLength() <= 1);
    // And the eye looks into the scene along it: the eye's z falls.
    const QVector3D eyeNear = camera.GetViewMatrix().map(QVector3D(float(near.x), float(near.y), float(near.z)));
    const QVector3D eyeFar = camera.GetViewMatrix().map(QVector3D(float(far.x), float(far.y), float(far.z)));
    // The shared pixel alone would also hold for the reversed direction; this comparison settles
    // the sign.
    QVERIFY(eyeFar.z() < eyeNear.z());

    QTest::mousePress(pane->GetView(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QTest::mouseRelease(pane->GetView(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // Asked for again, because the projection filled before the press can't hold its position.
    QVERIFY(pane->GetViewProjection(projection));
    QCOMPARE(projection.mouse, QPointF(40, 30));

    // The pane, its view and the camera reference belong to the window, so none of them may be
    // used after this.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VORNA_GL_TEST_MAIN(TestGlPaneProjection)
#include "tst_gl_paneprojection.moc"
