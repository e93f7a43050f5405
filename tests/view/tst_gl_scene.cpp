// Frames of the view widget on a real display: drawables that draw real
// squares through raw models and the surface program, blended, mirrored and
// selected on top; demotion while the camera moves; and preparation only
// when more than the camera changed.

#include "gltestsupport.h"
#include "squaredrawable.h"
#include "viewdoubles.h"

#include "core/services/preferences.h"
#include "view/opengldrawer.h"
#include "view/rawmodel.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QScreen>

#include <algorithm>
#include <memory>

namespace
{
// Generous: the display is shared with other tests on a loaded machine.
constexpr int kGlSceneTimeoutMs = 60000;
// Pixel has this size written into its factor: 200 pixels over 4 model units is 50 pixels a unit.
// The two must change together.
constexpr int kGlSceneSize = 200;
// Handed to the scene, the drawer and each square, so that they all belong to the same view.
constexpr qint64 kGlSceneViewer = 17;

// Time in milliseconds as the drawer sees it. It moves only when a test adds to it, so waits in
// real time do not count.
qint64 g_glSceneNow = 0;
qint64 FakeClock()
{
    return g_glSceneNow;
}

// The pixel of a model point in a 200 x 200 view of -2..2 both ways.
QPoint Pixel(double x, double y)
{
    // Image rows grow downwards, so y is turned over: (1, 1) gives pixel (150, 50) and (-1, -1)
    // gives (50, 150). The cast cuts off fractions: y = -0.99 gives 149.5 and so row 149.
    return QPoint(int((x + 2.0) * 50.0), int((2.0 - y) * 50.0));
}
} // namespace

// A test adds squares to a fresh scene, takes a frame, and then checks either the pixels of the
// image or the draw records in m_log.
class TestGlScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void translucentOverOpaqueBlends();
    void mirrorCopyDrawnMirrored();
    void selectedCoversNearerUnselected();
    void wireframeDemotionWhileRotating();
    void boundingBoxesWhileRotatingAndAfterWheel();
    void preparationOnlyWhenMoreThanCameraChanged();
    void drawableLeavingRepaintsWithoutInput();

private:
    CSquareDrawable *AddSquare(const QString &name, qint64 simulationId, QRectF square, float z, QColor color);
    QImage Grab();
    // What the display shows of the view now, without painting it anew.
    QImage Screen() const;
    bool Drew(const QString &name) const;
    // Holds the binding that rotates in preset 1: a middle-button drag.
    void HoldRotate(bool held);

    std::unique_ptr<CViewScene> m_scene;
    std::vector<std::unique_ptr<CSquareDrawable>> m_squares;
    std::unique_ptr<COpenGLDrawer> m_drawer;
    // The scene and the squares are given the address of this vector, so tests empty it in place
    // between frames.
    QVector<SDrawRecord> m_log;
};

void TestGlScene::initTestCase()
{
    // A failure here makes Qt Test skip the test functions altogether.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    CShaderManager::Instance()->CreatePrograms();
    CPreferences &preferences = *CPreferences::Instance();
    // HoldRotate depends on this preset: it only fakes a middle-button drag, which has to mean
    // rotation.
    preferences.SetInt64(QStringLiteral("Basic.KeyPreset"), 1, 0);
    preferences.ApplyDisplayPreferences();
}

void TestGlScene::init()
{
    // Set back for each test, since the wheel test moves the clock on by 210.
    g_glSceneNow = 5000000;
    m_log.clear();
    m_scene = std::make_unique<CViewScene>(kGlSceneViewer, &m_log);
    m_drawer = std::make_unique<COpenGLDrawer>();
    m_drawer->SetViewerId(kGlSceneViewer);
    m_drawer->SetClock(&FakeClock);
    m_drawer->resize(kGlSceneSize, kGlSceneSize);
    m_drawer->show();
    // Showing and resizing finish only through window system events. Until the camera has the full
    // width, Pixel would point at the wrong places.
    QVERIFY(QTest::qWaitForWindowExposed(m_drawer.get(), kGlSceneTimeoutMs));
    QVERIFY(QTest::qWaitFor([this] { return m_drawer->GetCamera().GetWidgetWidth() == kGlSceneSize; }, kGlSceneTimeoutMs));
}

void TestGlScene::cleanup()
{
    // The squares draw through raw models, whose OpenGL objects can be freed only with their
    // context current. The drawer owns that context and therefore goes last.
    m_drawer->makeCurrent();
    m_squares.clear();
    m_scene.reset();
    m_drawer.reset();
}

CSquareDrawable *TestGlScene::AddSquare(const QString &name, qint64 simulationId, QRectF square, float z,
                                        QColor color)
{
    // Constructing the square is enough to get it drawn. The vector keeps ownership; the returned
    // pointer survives later additions, because growing the vector moves the owners and not the
    // squares.
    m_squares.push_back(std::make_unique<CSquareDrawable>(name, kGlSceneViewer, simulationId, &m_log, square, z, color));
    return m_squares.back().get();
}

QImage TestGlScene::Grab()
{
    // Paints a new frame at once, whether or not a repaint was due, and so adds draw records.
    return m_drawer->grabFramebuffer();
}

QImage TestGlScene::Screen() const
{
    // Reads the pixels back from the screen, so another window lying over the view would show up
    // in them.
    return m_drawer->screen()->grabWindow(m_drawer->winId()).toImage();
}

bool TestGlScene::Drew(const QString &name) const
{
    return std::any_of(m_log.cbegin(), m_log.cend(), [&name](const SDrawRecord &draw) { return draw.name == name; });
}

void TestGlScene::HoldRotate(bool held)
{
    // Written straight into the input state without mouse events. It stays held over any number of
    // frames until this is called with false.
    SViewInputState &input = m_drawer->InputState();
    input.middle = held;
    input.dy = held ? 0.2 : 0.0;
}

void TestGlScene::translucentOverOpaqueBlends()
{
    const qint64 simulation = m_scene->AddSimulation();
    // Registered first, drawn last: translucent after opaque.
    AddSquare("glass", simulation, QRectF(-0.5, -0.5, 1.0, 1.0), 1.0f, QColor(0, 0, 255))->m_alpha = 0.5;
    AddSquare("solid", simulation, QRectF(-1.5, -1.5, 3.0, 3.0), 0.0f, QColor(255, 0, 0));
    const QImage image = Grab();
    // Half of blue over half of red is 127.5 in both channels, hence 128 with a tolerance of 3.
    // The red must already be there when the glass is drawn.
    QVERIFY(PixelIs(image, Pixel(0.0, 0.0).x(), Pixel(0.0, 0.0).y(), QColor(128, 0, 128), 3));
    QVERIFY(PixelIs(image, Pixel(-1.0, -1.0).x(), Pixel(-1.0, -1.0).y(), QColor(255, 0, 0)));
}

void TestGlScene::mirrorCopyDrawnMirrored()
{
    const qint64 simulation = m_scene->AddSimulation(TransformList{QMatrix4x4(), CopyMirrorMatrix(0, 0.0)});
    AddSquare("right", simulation, QRectF(0.5, 0.5, 1.0, 1.0), 0.0f, QColor(0, 200, 0));
    const QImage image = Grab();
    QVERIFY(PixelIs(image, Pixel(1.0, 1.0).x(), Pixel(1.0, 1.0).y(), QColor(0, 200, 0)));
    QVERIFY(PixelIs(image, Pixel(-1.0, 1.0).x(), Pixel(-1.0, 1.0).y(), QColor(0, 200, 0)));
    // The gap between the copies, from x = -0.5 to 0.5, stays empty, and so does the place where a
    // copy mirrored in y would be.
    QVERIFY(image.pixelColor(Pixel(0.0, 1.0)) != QColor(0, 200, 0));
    QVERIFY(image.pixelColor(Pixel(1.0, -1.0)) != QColor(0, 200, 0));
}

void TestGlScene::selectedCoversNearerUnselected()
{
    const qint64 simulation = m_scene->AddSimulation();
    CSquareDrawable *selected =
        AddSquare("selected far", simulation, QRectF(-1.0, -1.0, 2.0, 2.0), -1.0f, QColor(0, 255, 0));
    selected->m_displayType = 1;
    selected->m_selected = true;
    AddSquare("plain near", simulation, QRectF(-1.5, -1.5, 3.0, 3.0), 1.0f, QColor(255, 0, 0));
    const QImage image = Grab();
    // Both squares cover the centre, and the red one is nearer by its z of 1 against -1. At x =
    // -1.25 only the red one reaches, which shows that it was drawn too.
    QVERIFY(PixelIs(image, Pixel(0.0, 0.0).x(), Pixel(0.0, 0.0).y(), QColor(0, 255, 0)));
    QVERIFY(PixelIs(image, Pixel(-1.25, 0.0).x(), Pixel(-1.25, 0.0).y(), QColor(255, 0, 0)));
}

void TestGlScene::wireframeDemotionWhileRotating()
{
    const qint64 simulation = m_scene->AddSimulation();
    AddSquare("shaded", simulation, QRectF(-1.0, -1.0, 1.0, 1.0), 0.0f, Qt::red)->m_displayType = 2;
    AddSquare("contours", simulation, QRectF(0.0, 0.0, 1.0, 1.0), 0.0f, Qt::blue)->m_displayType = 4;
    // Keeps its default display type, which the check below expects to be 2.
    CSquareDrawable *fixed = AddSquare("not simplified", simulation, QRectF(0.0, -1.0, 1.0, 1.0), 0.0f, Qt::green);
    fixed->m_simplifiable = false;
    m_drawer->SetDemotionMode(DemotionMode_Wireframe);
    // Gives the last type drawn for each name and empties the log, so the next call sees later
    // frames only. A square that was not drawn yields 0, which matches none of the expected types.
    const auto drawnTypes = [this] {
        QMap<QString, int> types;
        for (const SDrawRecord &draw : m_log)
            types.insert(draw.name, draw.displayType);
        m_log.clear();
        return types;
    };

    HoldRotate(true);
    Grab();
    // The very first frame of the rotation must already be demoted.
    QVERIFY(m_drawer->IsDemotionActive());
    QMap<QString, int> types = drawnTypes();
    QCOMPARE(types.value("shaded"), 1);
    QCOMPARE(types.value("contours"), 4);
    QCOMPARE(types.value("not simplified"), 2);
    // Still rotating: still wireframe.
    Grab();
    QCOMPARE(drawnTypes().value("shaded"), 1);

    HoldRotate(false);
    Grab();
    QVERIFY(!m_drawer->IsDemotionActive());
    types = drawnTypes();
    // Type 2 comes back by itself: nothing here sets it again.
    QCOMPARE(types.value("shaded"), 2);
    QCOMPARE(types.value("contours"), 4);
}

void TestGlScene::boundingBoxesWhileRotatingAndAfterWheel()
{
    const qint64 simulation = m_scene->AddSimulation();
    // Edges through pixel centres: 0.01 is half a pixel.
    CSquareDrawable *square = AddSquare("square", simulation, QRectF(-0.99, -0.99, 1.98, 1.98), 0.0f, Qt::blue);
    // The square itself was constructed blue, so red pixels can only come from its box.
    square->m_color = Qt::red;
    m_drawer->SetDemotionMode(DemotionMode_BoundingBox);
    const auto redNear = [](const QImage &image, QPoint pixel) {
        // Looks two rows up and down, since a thin line may land on a neighbouring row.
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor found = image.pixelColor(pixel + QPoint(0, dy));
            if (found.red() > 200 && found.green() < 60 && found.blue() < 60)
                return true;
        }
        return false;
    };

    HoldRotate(true);
    QImage image = Grab();
    // No record means that the square was not drawn at all.
    QVERIFY(m_log.isEmpty());
    // The box's lower edge, in its line colour; nothing inside it.
    QVERIFY(redNear(image, Pixel(0.0, -0.99)));
    QVERIFY(image.pixelColor(Pixel(0.0, 0.0)) != QColor(Qt::blue));
    QVERIFY(!redNear(image, Pixel(0.0, 0.0)));

    HoldRotate(false);
    image = Grab();
    QCOMPARE(m_log.size(), 1);
    QVERIFY(PixelIs(image, Pixel(0.0, 0.0).x(), Pixel(0.0, 0.0).y(), QColor(Qt::blue)));

    // A wheel step: boxes until the timer's repaint 200 to 350 ms later.
    m_log.clear();
    m_drawer->RecordWheelEvent();
    g_glSceneNow += 150;
    Grab();
    QVERIFY(m_log.isEmpty());
    m_drawer->SlotTimerUpdate();
    // Gives a repaint asked for too soon the time to arrive. The fake clock stands at 150
    // meanwhile, short of the 200 needed; the next 60 take it to 210.
    QTest::qWait(50);
    QVERIFY(m_log.isEmpty());
    g_glSceneNow += 60;
    m_drawer->SlotTimerUpdate();
    QVERIFY(QTest::qWaitFor([this] { return !m_log.isEmpty(); }, kGlSceneTimeoutMs));
}

void TestGlScene::preparationOnlyWhenMoreThanCameraChanged()
{
    const qint64 simulation = m_scene->AddSimulation();
    CSquareDrawable *square = AddSquare("square", simulation, QRectF(-1.0, -1.0, 2.0, 2.0), 0.0f, Qt::blue);
    CSquareDrawable *hidden = AddSquare("hidden", simulation, QRectF(-1.0, -1.0, 2.0, 2.0), 0.0f, Qt::blue);
    hidden->m_visible = false;
    hidden->m_dirty = true;
    // Gets the first frame out of the way before the visible square becomes dirty.
    Grab();
    square->m_dirty = true;

    m_drawer->Pan(0.1, 0.0);
    Grab();
    // Still dirty, but a pan changes only the camera, so the square has to wait for Redraw.
    QCOMPARE(square->m_prepareCount, 0);
    m_drawer->Redraw(false);
    Grab();
    QCOMPARE(square->m_prepareCount, 1);
    // Hidden and dirty: left alone until forced.
    QCOMPARE(hidden->m_prepareCount, 0);
    // Being forced is enough: no Redraw comes before this frame, and the visible square is not
    // prepared again.
    hidden->m_forced = true;
    Grab();
    QCOMPARE(hidden->m_prepareCount, 1);
    QCOMPARE(square->m_prepareCount, 1);
}

void TestGlScene::drawableLeavingRepaintsWithoutInput()
{
    const qint64 simulation = m_scene->AddSimulation();
    AddSquare("staying", simulation, QRectF(-1.5, -1.5, 1.0, 1.0), 0.0f, QColor(255, 0, 0));
    AddSquare("leaving", simulation, QRectF(0.5, 0.5, 1.0, 1.0), 0.0f, QColor(0, 0, 255));
    // From here on frames come from the event loop. Grab would paint by itself and hide a repaint
    // that nobody asked for.
    m_drawer->update();
    QVERIFY(QTest::qWaitFor([this] { return Drew("leaving"); }, kGlSceneTimeoutMs));
    const QPoint leaving = Pixel(1.0, 1.0);
    // A draw is logged before its frame reaches the display, so the screen is waited for
    // separately.
    QVERIFY(QTest::qWaitFor([&] { return PixelIs(Screen(), leaving.x(), leaving.y(), QColor(0, 0, 255)); },
                            kGlSceneTimeoutMs));

    // A deleted selectable's drawables go only after the repaint the
    // deletion asked for: their going must ask for one more.
    m_log.clear();
    m_drawer->makeCurrent();
    // Destroys the square added last, "leaving", with the context current for its OpenGL objects.
    m_squares.pop_back();
    m_drawer->doneCurrent();
    // A new record of the other square proves that a repaint took place, though the test neither
    // called update nor touched the input.
    QVERIFY(QTest::qWaitFor([this] { return Drew("staying"); }, 20000));
    QVERIFY(!Drew("leaving"));
    QVERIFY(QTest::qWaitFor([&] { return Screen().pixelColor(leaving) != QColor(0, 0, 255); }, 20000));
    const QPoint staying = Pixel(-1.0, -1.0);
    QVERIFY(PixelIs(Screen(), staying.x(), staying.y(), QColor(255, 0, 0)));
}

VORNA_GL_TEST_MAIN(TestGlScene)
#include "tst_gl_scene.moc"
