// The view widget on a real display: its GL start-up, the system
// information, resizes and view states that wait for the widget's size.

#include "gltestsupport.h"

#include "view/opengldrawer.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QOpenGLFunctions>

#include <memory>

namespace
{
// Generous: the display is shared with other tests on a loaded machine.
constexpr int kGlDrawerTimeoutMs = 60000;

// Shows drawer at width x height and waits for its first frame.
bool ShowAt(COpenGLDrawer &drawer, int width, int height)
{
    // The size is set before show, so the widget already asks for it when its window comes up.
    drawer.resize(width, height);
    drawer.show();
    // Asks the camera, not the widget: the widget reports a new size as soon as resize returns,
    // while the camera learns it only when the GL widget handles the resize. qWaitFor runs the
    // event loop between tries, and a window manager that gives another size ends in a timeout and
    // false.
    const auto sized = [&] {
        return drawer.isValid() && drawer.GetCamera().GetWidgetWidth() == width &&
               drawer.GetCamera().GetWidgetHeight() == height;
    };
    return QTest::qWaitForWindowExposed(&drawer, kGlDrawerTimeoutMs) && QTest::qWaitFor(sized, kGlDrawerTimeoutMs);
}

// The stored window is 4 x 2 around (10, -3), twice as wide as high. The tests below fit it to
// other shapes and expect the largest window of the widget's shape that lies inside it: 2 x 2 for
// 100 x 100, 4 x 1 for 400 x 100.
SViewState WideSnapshot()
{
    SViewState state;
    state.rect = QRect(0, 0, 200, 100);
    state.size = QSizeF(4.0, 2.0);
    state.centre = QPointF(10.0, -3.0);
    state.view.rotate(30.0f, 0.0f, 1.0f, 0.0f);
    return state;
}
} // namespace

class TestGlDrawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startupBuildsProgramsAndBindsColourMap();
    void systemInfo();
    void firstResizeAndLaterResize();
    void viewStateWaitsForFirstResize();
    void viewStateOnShownWidget();
    void viewStateBeforeFirstShow();
    void colourMapTextureDeletedWithWidget();
};

void TestGlDrawer::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    CShaderManager::Instance()->CreatePrograms();
}

void TestGlDrawer::startupBuildsProgramsAndBindsColourMap()
{
    COpenGLDrawer drawer;
    QVERIFY(ShowAt(drawer, 320, 200));
    for (const int id : {1, 2, 3})
        QVERIFY(CShaderManager::Instance()->GetProgram(id)->isLinked());

    // The queries below read the current context, and the waiting above may have left another one
    // current.
    drawer.makeCurrent();
    QCOMPARE(drawer.context()->format().profile(), QSurfaceFormat::CompatibilityProfile);
    QVERIFY(drawer.GLFunctions().HasCompatibilityFunctions());
    QOpenGLFunctions *f = drawer.context()->functions();
    const GLuint texture = drawer.GetColormapTexture();
    QVERIFY(texture != 0);
    GLint active = 0;
    f->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // GL_TEXTURE_BINDING_1D reports the active unit's texture, so unit 0 has to be the active one
    // for the next check to mean anything.
    QCOMPARE(active, GLint(GL_TEXTURE0));
    GLint bound = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
    QCOMPARE(GLuint(bound), texture);
    GLint value = 0;
    // glGetTexParameteriv reads from whatever is bound to GL_TEXTURE_1D, here the colour map just
    // confirmed.
    f->glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &value);
    QCOMPARE(value, GLint(GL_LINEAR));
    f->glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &value);
    QCOMPARE(value, GLint(GL_LINEAR));
    f->glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &value);
    QCOMPARE(value, GLint(GL_CLAMP_TO_EDGE));
    // The depth test and the line width are the frames' own by now; the
    // start-up's values are checked on the recorder.
    QCOMPARE(f->glGetError(), GLenum(GL_NO_ERROR));

    // A second view finds the programs linked and starts too.
    COpenGLDrawer second;
    QVERIFY(ShowAt(second, 100, 100));
    QVERIFY(second.GetColormapTexture() != 0);
    QVERIFY(second.GetColormapTexture() != texture);
}

void TestGlDrawer::systemInfo()
{
    COpenGLDrawer unshown;
    // A widget never shown has no context to ask; the six lines are there all the same, and the
    // version line is the bare label.
    const QStringList empty = unshown.GetSystemInfo().split(QLatin1Char('\n'));
    QCOMPARE(empty.size(), 6);
    QCOMPARE(empty.at(3), QStringLiteral("OpenGL Version: "));

    COpenGLDrawer drawer;
    QVERIFY(ShowAt(drawer, 100, 100));
    const QStringList lines = drawer.GetSystemInfo().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("System Info:"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("OpenGL Vendor: ")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("OpenGL Renderer: ")));
    QVERIFY2(lines.at(3).contains(QStringLiteral("Compatibility")), qPrintable(lines.at(3)));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("OpenGL Shader Version: ")));
    // The label with its trailing blank has 23 characters, so a longer line carries a version.
    QVERIFY(lines.at(4).size() > 23);
    QVERIFY(lines.at(5).startsWith(QStringLiteral("Extensions: GL_")));
}

void TestGlDrawer::firstResizeAndLaterResize()
{
    COpenGLDrawer drawer;
    QVERIFY(ShowAt(drawer, 800, 400));
    // The shorter side spans -1 to 1 and the other follows the aspect: 800 / 400 = 2 gives -2 to 2
    // across, and the square widget further down gives -1 to 1 both ways.
    SOrthoWindow window = drawer.GetCamera().GetWindow();
    QCOMPARE(window.left, -2.0);
    QCOMPARE(window.right, 2.0);
    QCOMPARE(window.bottom, -1.0);
    QCOMPARE(window.top, 1.0);

    drawer.resize(400, 400);
    // The resize reaches the camera through the event loop, so the width is polled before the
    // window is read.
    QTRY_COMPARE_WITH_TIMEOUT(drawer.GetCamera().GetWidgetWidth(), qint64(400), kGlDrawerTimeoutMs);
    window = drawer.GetCamera().GetWindow();
    QCOMPARE(window.left, -1.0);
    QCOMPARE(window.right, 1.0);
    QCOMPARE(window.bottom, -1.0);
    QCOMPARE(window.top, 1.0);
    QCOMPARE(drawer.ProjectToScreen(DVector3D()), QPoint(200, 200));
}

void TestGlDrawer::viewStateWaitsForFirstResize()
{
    COpenGLDrawer drawer;
    drawer.resize(0, 0);
    drawer.SetViewState(WideSnapshot(), -1);
    QCOMPARE(drawer.GetRedrawState(), int(COpenGLDrawer::RedrawState_Normal));
    // Had the state been applied, its centre at 10 would have put the left edge at 8 or beyond; -2
    // shows that the camera is untouched.
    QCOMPARE(drawer.GetCamera().GetWindow().left, -2.0);
    QVERIFY(drawer.GetCamera().HasPendingState());

    // Applied to the 100 x 100 widget: a 2 x 2 window around the stored
    // centre, once only.
    QVERIFY(ShowAt(drawer, 100, 100));
    QVERIFY(!drawer.GetCamera().HasPendingState());
    const SViewState applied = drawer.GetViewState();
    QCOMPARE(applied.centre, QPointF(10.0, -3.0));
    QCOMPARE(applied.size, QSizeF(2.0, 2.0));
    QCOMPARE(applied.view, WideSnapshot().view);
    QCOMPARE(applied.rect, QRect(0, 0, 100, 100));

    drawer.resize(200, 100);
    QTRY_COMPARE_WITH_TIMEOUT(drawer.GetCamera().GetWidgetWidth(), qint64(200), kGlDrawerTimeoutMs);
    QCOMPARE(drawer.GetViewState().size, QSizeF(4.0, 2.0));
    QCOMPARE(drawer.GetViewState().centre, QPointF(10.0, -3.0));
}

void TestGlDrawer::viewStateOnShownWidget()
{
    COpenGLDrawer drawer;
    QVERIFY(ShowAt(drawer, 400, 100));
    drawer.SetViewState(WideSnapshot(), -1);
    QCOMPARE(drawer.GetRedrawState(), int(COpenGLDrawer::RedrawState_CameraOnly));
    const SViewState applied = drawer.GetViewState();
    QCOMPARE(applied.size, QSizeF(4.0, 1.0));
    QCOMPARE(applied.rect, QRect(0, 0, 400, 100));
    // Just off the centre in eye space, mapped back into the model.
    const QVector3D model = applied.view.inverted().map(QVector3D(10.001f, -3.001f, 0.0f));
    // The widget shows 400 / 4 = 100 pixels per unit, so 0.001 to the right and down is a tenth of
    // a pixel: about (200.1, 50.1). The offset keeps float noise from tipping the result to 199 or
    // 49.
    QCOMPARE(drawer.ProjectToScreen(DVector3D(model.x(), model.y(), model.z())), QPoint(200, 50));
}

void TestGlDrawer::viewStateBeforeFirstShow()
{
    // Before its first resize the widget has only a provisional size; the
    // state fits the size it is shown at.
    COpenGLDrawer drawer;
    drawer.resize(640, 480);
    drawer.SetViewState(WideSnapshot(), -1);
    QVERIFY(ShowAt(drawer, 400, 100));
    // The same 4 x 1 as for a widget already on screen at this size; the 640 x 480 leaves no
    // trace.
    QCOMPARE(drawer.GetViewState().size, QSizeF(4.0, 1.0));
    QCOMPARE(drawer.GetViewState().centre, QPointF(10.0, -3.0));
}

void TestGlDrawer::colourMapTextureDeletedWithWidget()
{
    // A separate target with its own context outlives the widget, so the texture can still be
    // asked about after the widget is gone.
    CGLTestTarget probe;
    QVERIFY(probe.Create(QSize(4, 4)));
    auto drawer = std::make_unique<COpenGLDrawer>();
    QVERIFY(ShowAt(*drawer, 50, 50));
    const GLuint texture = drawer->GetColormapTexture();
    QVERIFY(probe.MakeCurrent());
    QOpenGLFunctions *f = probe.Context().functions();
    // Textures are shared between the views' contexts.
    QVERIFY(f->glIsTexture(texture));
    drawer.reset();
    // Destroying the widget can change the current context, so the probe is made current again
    // before asking.
    QVERIFY(probe.MakeCurrent());
    QVERIFY(!f->glIsTexture(texture));
}

VORNA_GL_TEST_MAIN(TestGlDrawer)
#include "tst_gl_drawer.moc"
