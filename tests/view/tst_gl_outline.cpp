// The selection ring and the off-screen image on a real display: no mask
// buffer without the preference, the ring's colour and width, the mask
// following the view's size, and an image at twice the size that leaves the
// view as it was.

#include "gltestsupport.h"
#include "squaredrawable.h"

#include "core/services/preferences.h"
#include "view/opengldrawer.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <memory>

namespace
{
// Draws a blue square in a 200 x 200 view, grabs the result and checks single pixels and runs of
// pixels against positions worked out by hand. init builds scene, view and square anew for each
// test, and cleanup takes them down while the view's context is current; in between a test sets
// the square's flags and the outline preference. The off-screen tests render at several scales and
// tile sizes and check that the view keeps its size. The last test calls CSelectionOutline
// directly with a shader program taken away and checks that the GL state is left alone.
constexpr int kGlOutlineTimeoutMs = 60000;
// The window is 4 units wide at this size, so one unit is 50 pixels; the pixel numbers in the
// tests rest on this.
constexpr int kGlOutlineSize = 200;
constexpr qint64 kGlOutlineViewer = 23;
const QColor kFill(0, 0, 255);

void SetOutline(bool on)
{
    // The preference is process-wide: init and cleanup both switch it off, so a test that needs
    // the ring switches it on for itself.
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Display.HighlightSelectOutline"), on, false);
    preferences.ApplyDisplayPreferences();
}

// How many pixels of row y from x on, one after another, have colour.
int RunLength(const QImage &image, int x, int y, const QColor &colour)
{
    int length = 0;
    // The width is tested first, so no pixel outside the image is read. The result is 0 when the
    // first pixel already differs; a ring on columns 150 to 152 gives 3 from x = 150.
    while (x + length < image.width() && PixelIs(image, x + length, y, colour, 3))
        ++length;
    return length;
}
} // namespace

class TestGlOutline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noBufferWithoutPreference();
    void ringColours_data();
    void ringColours();
    void resizeRemakesMask();
    void renderImageAtTwiceTheSize();
    void renderImageSolidBackground();
    void renderImageAcrossTiles_data();
    void renderImageAcrossTiles();
    void renderIntoPartOfATarget();
    void failedPassRestoresBinding_data();
    void failedPassRestoresBinding();

private:
    // Left to the destructor these would go in reverse order, the view before the square; cleanup
    // resets them by hand with the square first.
    std::unique_ptr<CViewScene> m_scene;
    std::unique_ptr<CSquareDrawable> m_square;
    std::unique_ptr<COpenGLDrawer> m_drawer;
};

void TestGlOutline::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    CShaderManager::Instance()->CreatePrograms();
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Display.ShowAxes"), false, true);
    preferences.ApplyDisplayPreferences();
}

void TestGlOutline::init()
{
    SetOutline(false);
    m_scene = std::make_unique<CViewScene>(kGlOutlineViewer);
    m_drawer = std::make_unique<COpenGLDrawer>();
    m_drawer->SetViewerId(kGlOutlineViewer);
    m_drawer->resize(kGlOutlineSize, kGlOutlineSize);
    m_drawer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_drawer.get(), kGlOutlineTimeoutMs));
    QVERIFY(QTest::qWaitFor([this] { return m_drawer->GetCamera().GetWidgetWidth() == kGlOutlineSize; }, kGlOutlineTimeoutMs));
    const qint64 simulation = m_scene->AddSimulation();
    // -1..1 of the -2..2 window: pixels 50 to 149.
    m_square = std::make_unique<CSquareDrawable>("square", kGlOutlineViewer, simulation, nullptr, QRectF(-1, -1, 2, 2), 0.0f,
                                                 kFill);
}

void TestGlOutline::cleanup()
{
    m_drawer->makeCurrent();
    m_square.reset();
    m_scene.reset();
    m_drawer.reset();
    SetOutline(false);
}

void TestGlOutline::noBufferWithoutPreference()
{
    // A selected square would have a ring if the preference were on. With it off not even the mask
    // buffer is made, and column 151, inside the ring's 150 to 152, stays free of the select
    // colour.
    m_square->m_selected = true;
    const QImage image = m_drawer->grabFramebuffer();
    QVERIFY(PixelIs(image, 100, 100, kFill));
    QCOMPARE(m_drawer->SelectionOutline().GetMaskBuffersMade(), 0);
    QVERIFY(m_drawer->SelectionOutline().GetMaskSize().isEmpty());
    QVERIFY(!PixelIs(image, 151, 100, CPreferences::Instance()->GetSelectColor(), 3));
}

void TestGlOutline::ringColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("highlightColour");
    QTest::newRow("selected") << true << false << false;
    QTest::newRow("highlighted") << false << true << true;
    // When both flags are set the highlight colour wins.
    QTest::newRow("both") << true << true << true;
}

void TestGlOutline::ringColours()
{
    SetOutline(true);
    QFETCH(bool, selected);
    QFETCH(bool, highlighted);
    QFETCH(bool, highlightColour);
    m_square->m_selected = selected;
    m_square->m_highlighted = highlighted;
    const CPreferences &preferences = *CPreferences::Instance();
    const QColor ring = highlightColour ? preferences.GetHighlightColor() : preferences.GetSelectColor();
    const QColor other = highlightColour ? preferences.GetSelectColor() : preferences.GetHighlightColor();
    const QImage image = m_drawer->grabFramebuffer();
    QVERIFY(PixelIs(image, 100, 100, kFill));
    // The square ends at column 149, so the ring fills 150 to 152.
    QCOMPARE(RunLength(image, 150, 100, ring), 3);
    QCOMPARE(RunLength(image, 150, 100, other), 0);
    // Above the square too.
    QVERIFY(PixelIs(image, 100, 48, ring, 3));
    QCOMPARE(m_drawer->SelectionOutline().GetMaskSize(), QSize(kGlOutlineSize, kGlOutlineSize) * m_drawer->devicePixelRatio());
}

void TestGlOutline::resizeRemakesMask()
{
    SetOutline(true);
    m_square->m_selected = true;
    m_drawer->grabFramebuffer();
    QCOMPARE(m_drawer->SelectionOutline().GetMaskBuffersMade(), 1);
    m_drawer->grabFramebuffer();
    // A second frame at the same size reuses the buffer; only the new size further down makes
    // another.
    QCOMPARE(m_drawer->SelectionOutline().GetMaskBuffersMade(), 1);
    m_drawer->resize(240, 160);
    QVERIFY(QTest::qWaitFor([this] { return m_drawer->GetCamera().GetWidgetWidth() == 240; }, kGlOutlineTimeoutMs));
    m_drawer->grabFramebuffer();
    QCOMPARE(m_drawer->SelectionOutline().GetMaskBuffersMade(), 2);
    QCOMPARE(m_drawer->SelectionOutline().GetMaskSize(), QSize(240, 160) * m_drawer->devicePixelRatio());
}

void TestGlOutline::renderImageAtTwiceTheSize()
{
    SetOutline(true);
    m_square->m_selected = true;
    const SViewState before = m_drawer->GetViewState();
    QImage image;
    // The third argument picks the background: 2 leaves it clear, while 1, as in the next test,
    // fills it with the background colour.
    m_drawer->RenderImage(image, 2.0, 2, false, false, false);
    const qreal ratio = m_drawer->devicePixelRatioF();
    QCOMPARE(image.size(), QSize(qRound(400 * ratio), qRound(400 * ratio)));
    QCOMPARE(image.devicePixelRatio(), 1.0);
    QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
    QVERIFY(PixelIs(image, 200, 200, kFill));
    // At a pixel ratio of 1 the square's right edge is at 150 x 2 = 300 and the ring grows with
    // the scale, so it covers 300 to 305 and column 310 is clear again.
    QCOMPARE(RunLength(image, 300, 200, CPreferences::Instance()->GetSelectColor()), 6);
    QCOMPARE(image.pixelColor(310, 200).alpha(), 0);
    // The view is as before.
    QCOMPARE(CPreferences::Instance()->GetRenderScale(), 1.0);
    QCOMPARE(m_drawer->size(), QSize(kGlOutlineSize, kGlOutlineSize));
    QVERIFY(!m_drawer->IsOffScreen());
    QVERIFY(QTest::qWaitFor([this] { return m_drawer->GetCamera().GetWidgetWidth() == kGlOutlineSize; }, kGlOutlineTimeoutMs));
    const SViewState after = m_drawer->GetViewState();
    QCOMPARE(after.centre, before.centre);
    QCOMPARE(after.size, before.size);
    QCOMPARE(after.rect, before.rect);
    const QImage screen = m_drawer->grabFramebuffer();
    QCOMPARE(RunLength(screen, 150, 100, CPreferences::Instance()->GetSelectColor()), 3);
}

void TestGlOutline::renderImageSolidBackground()
{
    QImage image;
    m_drawer->RenderImage(image, 1.0, 1, false, false, false);
    QCOMPARE(image.size(), QSize(kGlOutlineSize, kGlOutlineSize) * m_drawer->devicePixelRatioF());
    const QColor background = CPreferences::Instance()->GetBackgroundColor(3);
    QVERIFY2(PixelIs(image, 2, 2, background),
             qPrintable(image.pixelColor(2, 2).name(QColor::HexArgb) + " " + background.name(QColor::HexArgb)));
    QVERIFY(PixelIs(image, 100, 100, kFill));
    QCOMPARE(m_drawer->size(), QSize(kGlOutlineSize, kGlOutlineSize));
}

void TestGlOutline::renderImageAcrossTiles_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("tileBudget");
    // 256 kB tiles have cores of at most 74 pixels a side, so seams cross
    // both squares and the ring; 0 renders these pictures in a few tiles.
    QTest::newRow("three times, small tiles") << 3 << qint64(256 * 1024);
    QTest::newRow("four times, small tiles") << 4 << qint64(256 * 1024);
    // Single-sample tiles of 1,874,048 bytes have 226-pixel cores: the seam
    // at 452 runs through the ring right of the square (450 to 455).
    QTest::newRow("seam through the ring") << 3 << qint64(32 * 242 * 242);
    QTest::newRow("three times, the view's own tiles") << 3 << qint64(0);
}

// Tile by tile, each square fills its own place (one of them off centre and
// near the top, so a flipped or shifted tile shows) and the ring keeps one
// width on both sides of every seam; elsewhere the picture stays clear.
void TestGlOutline::renderImageAcrossTiles()
{
    QFETCH(int, scale);
    QFETCH(qint64, tileBudget);
    SetOutline(true);
    m_square->m_selected = true;
    // Eye 0.6..1.4 across, 1.1..1.6 up: pixels 130 to 169 and 20 to 44.
    const QColor other(0, 200, 0);
    // Rows count down from eye 2 at 50 pixels a unit: (2 - 1.6) x 50 = 20 is the first row and (2
    // - 1.1) x 50 = 45 the one after the last.
    CSquareDrawable corner("corner", kGlOutlineViewer, m_square->GetSimulationId(), nullptr, QRectF(0.6, 1.1, 0.8, 0.5), 0.0f,
                           other);
    m_drawer->SetTileBudget(tileBudget);
    QImage image;
    m_drawer->RenderImage(image, double(scale), 2, false, false, false);
    m_drawer->SetTileBudget(0);
    // The positions worked out below hold only for a pixel ratio of 1, so another ratio stops
    // here.
    QCOMPARE(m_drawer->devicePixelRatioF(), 1.0);
    QCOMPARE(image.size(), QSize(kGlOutlineSize, kGlOutlineSize) * scale);

    // Takes a rectangle in view pixels and tests it in picture pixels; grow widens it and a
    // negative value shrinks it. QRect's right and bottom are the last pixel inside, hence the +
    // 1. For the big square at scale 3 and grow -2 this accepts columns 152 to 447.
    const auto inside = [&](const QRect &square, int x, int y, int grow) {
        return x >= square.left() * scale - grow && x < (square.right() + 1) * scale + grow &&
               y >= square.top() * scale - grow && y < (square.bottom() + 1) * scale + grow;
    };
    const QRect big(50, 50, 100, 100);
    const QRect small(130, 20, 40, 25);
    // Three pixels per scale, at most six.
    const int ring = std::min(3 * scale, 6);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels near an edge fit none of the three cases and pass: two on either side of the
            // small square's edges, and the zone around the big square's edges that holds the
            // ring, whose width is checked row by row below.
            bool right = true;
            if (inside(big, x, y, -2))
                right = PixelIs(image, x, y, kFill);
            else if (inside(small, x, y, -2))
                right = PixelIs(image, x, y, other);
            else if (!inside(big, x, y, ring + 2) && !inside(small, x, y, 2))
                right = image.pixelColor(x, y).alpha() == 0;
            wrong += right ? 0 : 1;
        }
    }
    QCOMPARE(wrong, 0);
    // The ring rounds its corners; along the sides it has one width.
    const QColor select = CPreferences::Instance()->GetSelectColor();
    // The rows start and end clear of the rounded corners: at scale 3 from 150 + 6 + 2 = 158 to
    // 441. One pixel of difference is allowed.
    for (int y = 50 * scale + ring + 2; y < 150 * scale - ring - 2; ++y)
        QVERIFY2(qAbs(RunLength(image, 150 * scale, y, select) - ring) <= 1, qPrintable(QString::number(y)));
    QCOMPARE(m_drawer->size(), QSize(kGlOutlineSize, kGlOutlineSize));
    m_drawer->makeCurrent();
}

// Written into a larger picture at an offset, partly outside it: the part
// inside equals the view's own picture shifted, the rest stays untouched.
void TestGlOutline::renderIntoPartOfATarget()
{
    SetOutline(true);
    m_square->m_selected = true;
    QImage own;
    // Rendered with the view's own tiles, while the target gets small ones: the two have to agree
    // pixel for pixel whatever the tiling.
    m_drawer->RenderImage(own, 2.0, 2, false, false, false);
    QCOMPARE(m_drawer->devicePixelRatioF(), 1.0);
    QCOMPARE(own.size(), QSize(400, 400));

    const QColor marker(10, 20, 30);
    QImage target(500, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(marker);
    // Picture column 100 falls on target column 0 and picture row 0 on target row 50. Of the 400 x
    // 400 picture the target shows columns 100 to 399 on its columns 0 to 299, and rows 0 to 249
    // on its rows 50 to 299.
    const QPoint at(-100, 50);
    m_drawer->SetTileBudget(256 * 1024);
    QVERIFY(m_drawer->RenderImageInto(target, at, 2.0, 2, false, false, false));
    m_drawer->SetTileBudget(0);
    int wrong = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QPoint source = QPoint(x, y) - at;
            const QRgb expected = own.rect().contains(source) ? own.pixel(source) : marker.rgba();
            wrong += target.pixel(x, y) == expected ? 0 : 1;
        }
    }
    QCOMPARE(wrong, 0);

    QImage wrongFormat(50, 50, QImage::Format_RGB888);
    wrongFormat.fill(marker);
    QVERIFY(!m_drawer->RenderImageInto(wrongFormat, QPoint(0, 0), 1.0, 2, false, false, false));
    QCOMPARE(wrongFormat.pixelColor(10, 10), marker);
    m_drawer->makeCurrent();
}

void TestGlOutline::failedPassRestoresBinding_data()
{
    QTest::addColumn<int>("programId");
    QTest::addColumn<bool>("standIn");
    QTest::newRow("no silhouette program") << int(ShaderProgram_Silhouette) << false;
    QTest::newRow("no surface program") << int(ShaderProgram_Surface) << false;
    // Made but never linked: the mask buffer is bound when binding it fails.
    QTest::newRow("surface program that does not bind") << int(ShaderProgram_Surface) << true;
}

void TestGlOutline::failedPassRestoresBinding()
{
    QFETCH(int, programId);
    QFETCH(bool, standIn);
    SetOutline(true);
    m_square->m_selected = true;
    CShaderManager &shaders = *CShaderManager::Instance();
    CShaderProgram *program = shaders.GetProgram(programId);
    QVERIFY(program);
    // With the real program taken out, the lookup by id no longer finds it during Draw. It goes
    // back in before the draw's results are checked, since a failed check returns at once and
    // would leave later tests without it.
    shaders.Unregister(program);
    // A program registers itself under its kind while it lives.
    std::unique_ptr<CSurfaceShaderProgram> unlinked;
    if (standIn) {
        // Constructing it is enough to register it, which the lookup confirms. The pointer is
        // declared outside the if so that the program lives through the draw.
        unlinked = std::make_unique<CSurfaceShaderProgram>();
        QCOMPARE(shaders.GetProgram(programId), unlinked.get());
    }

    m_drawer->makeCurrent();
    IGLFunctions &gl = m_drawer->GLFunctions();
    // A framebuffer of its own and an uneven viewport: a pass that put back the default
    // framebuffer, or a viewport of the full 64 x 48, would show.
    QOpenGLFramebufferObject target(QSize(64, 48));
    QVERIFY(target.bind());
    gl.glViewport(3, 4, 50, 40);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    CSelectionOutline outline(gl);
    const bool drawn = outline.Draw(kGlOutlineViewer, m_drawer->GetCamera(), 0);
    GLint binding = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    // Read before toImage and release, which may change the binding themselves.
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    const QImage image = target.toImage();
    target.release();

    // The unlinked program goes first: its registration ends with its life, and the real one then
    // takes the id back.
    unlinked.reset();
    shaders.Register(programId, program);
    QVERIFY(!drawn);
    QCOMPARE(GLuint(binding), target.handle());
    QCOMPARE(QVector<GLint>({viewport[0], viewport[1], viewport[2], viewport[3]}), QVector<GLint>({3, 4, 50, 40}));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y).alpha() == 0, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
    // The real programs are back: the view outlines again.
    QCOMPARE(RunLength(m_drawer->grabFramebuffer(), 150, 100, CPreferences::Instance()->GetSelectColor()), 3);
}

VORNA_GL_TEST_MAIN(TestGlOutline)
#include "tst_gl_outline.moc"
