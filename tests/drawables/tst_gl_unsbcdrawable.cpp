// A square boundary of four quadrilaterals, coloured by a node field running
// 0 -> 1 along x through the GRAY map, drawn on a real context: black on its
// left edge, white on its right, a threshold cuts the left faces away, and
// display lists and vertex buffers give the same frame.

#include "glsurfaceframe.h"
#include "unsbcfixture.h"

#include "core/colormaps/colormap.h"
#include "frame/framedocumenthost.h"
#include "view/shaderprogram.h"

namespace
{
constexpr int kGLUnsBCDrawableSize = 64;
constexpr qint64 kGLUnsBCDrawableViewer = 93;
constexpr int kGray = 12;
const QColor kGLUnsBCDrawableClear(10, 20, 200);
} // namespace

class TestGLUnsBCDrawable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void greyFollowsTheField();
    void thresholdCutsTheLeftFaces();
    void arrowsPointAlongTheField();

private:
    QImage DrawFrame(bool lists, bool threshold);

    CGLSurfaceFrame m_frame;
    CFrameDocumentHost m_host;
};

void TestGLUnsBCDrawable::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLUnsBCDrawableSize));
}

void TestGLUnsBCDrawable::cleanupTestCase()
{
    UseDisplayLists(true);
}

// Nodes 3 j + i at x, y = -0.9, 0, 0.9; p = (x + 0.9) / 1.8.
QImage TestGLUnsBCDrawable::DrawFrame(bool lists, bool threshold)
{
    UseDisplayLists(lists);
    CUnsZoneFixture zone(kGLUnsBCDrawableViewer);
    QVector<DVector3D> points;
    QVector<double> p;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            points << DVector3D(-0.9 + 0.9 * i, -0.9 + 0.9 * j, 0.0);
            p << (0.5 * i);
        }
    }
    points << DVector3D(0.0, 0.0, 0.5);
    p << 0.5;
    if (!zone.Create(points, {{"square", {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}}}},
                     {{QStringLiteral("p"), p}}))
        return QImage();
    CUnsBCDrawable boundary(zone.SimulationId(), kGLUnsBCDrawableViewer, CUnsZoneFixture::kItem, QStringLiteral("square"));
    boundary.SetGLFunctions(&m_frame.GL());
    boundary.ApplyDisplayType(DisplayType_Shaded);
    boundary.SetScalarVariableId(zone.variableIds[0]);
    SColormap gray;
    gray.index = kGray;
    gray.SetRange(qMakePair(0.0, 1.0));
    boundary.SetColormap(gray);
    boundary.SetColormapRange(qMakePair(0.0, 1.0));
    if (threshold) {
        boundary.SetThresholdVariableId(zone.variableIds[0]);
        boundary.SetThresholdRange(qMakePair(0.5, 1.0));
        boundary.SetThresholdEnable(true);
    }
    CSurfaceShaderProgram *program = m_frame.Begin(ShaderProgram_Surface, kGLUnsBCDrawableClear);
    if (!program)
        return QImage();
    boundary.Prepare();
    boundary.Draw(false);
    if (m_frame.GL().glGetError() != GL_NO_ERROR || !boundary.IsGeometryUpToDate())
        return QImage();
    return m_frame.Grab();
}

void TestGLUnsBCDrawable::greyFollowsTheField()
{
    const QImage fromBuffers = DrawFrame(false, false);
    QVERIFY(!fromBuffers.isNull());
    const QImage fromLists = DrawFrame(true, false);
    QVERIFY(!fromLists.isNull());

    // Pixel x covers view coordinate (x + 0.5) / 32 - 1, where the field
    // has run (that + 0.9) / 1.8 of its way from black to white.
    const int row = kGLUnsBCDrawableSize / 2 + 5;
    for (const int x : {4, 16, 40, 59}) {
        const double fraction = ((x + 0.5) / 32.0 - 1.0 + 0.9) / 1.8;
        const int grey = qRound(255.0 * fraction);
        QVERIFY2(PixelIs(fromBuffers, x, row, QColor(grey, grey, grey), 4),
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(x).arg(fromBuffers.pixelColor(x, row).name()).arg(grey)));
    }
    // Almost black at the left edge, almost white at the right.
    QVERIFY(fromBuffers.pixelColor(4, row).red() < 16);
    QVERIFY(fromBuffers.pixelColor(58, row).red() > 240);
    QVERIFY(PixelIs(fromBuffers, 0, 0, kGLUnsBCDrawableClear));
    for (int y = 0; y < kGLUnsBCDrawableSize; ++y) {
        for (int x = 0; x < kGLUnsBCDrawableSize; ++x)
            QVERIFY2(PixelIs(fromLists, x, y, fromBuffers.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    }
}

void TestGLUnsBCDrawable::thresholdCutsTheLeftFaces()
{
    for (const bool lists : {false, true}) {
        const QImage frame = DrawFrame(lists, true);
        QVERIFY(!frame.isNull());
        const int row = kGLUnsBCDrawableSize / 2 + 5;
        // Left of x = 0 the field is below the threshold's 0.5.
        for (const int x : {4, 16, 28})
            QVERIFY2(PixelIs(frame, x, row, kGLUnsBCDrawableClear), qPrintable(QStringLiteral("%1").arg(x)));
        for (const int x : {40, 59}) {
            const double fraction = ((x + 0.5) / 32.0 - 1.0 + 0.9) / 1.8;
            const int grey = qRound(255.0 * fraction);
            QVERIFY2(PixelIs(frame, x, row, QColor(grey, grey, grey), 4), qPrintable(QStringLiteral("%1").arg(x)));
        }
    }
}

// One quadrilateral in the lower left; the field (0.1, 0.1, 0.1) at every
// node: arrows reach up and right of the nodes, never down and left.
void TestGLUnsBCDrawable::arrowsPointAlongTheField()
{
    for (const bool lists : {false, true}) {
        UseDisplayLists(lists);
        CUnsZoneFixture zone(kGLUnsBCDrawableViewer);
        const QVector<DVector3D> points{DVector3D(-0.6, -0.6, 0), DVector3D(-0.3, -0.6, 0), DVector3D(-0.3, -0.3, 0),
                                        DVector3D(-0.6, -0.3, 0)};
        QVERIFY(zone.Create(points, {{"quad", {{0, 1, 2, 3}}}}, {{QStringLiteral("u"), QVector<double>(4, 0.1)}}));
        CUnsBCDrawable boundary(zone.SimulationId(), kGLUnsBCDrawableViewer, CUnsZoneFixture::kItem, QStringLiteral("quad"));
        boundary.SetGLFunctions(&m_frame.GL());
        boundary.SetVectorVariableId(zone.variableIds[0]);
        boundary.ApplyDisplayType(DisplayType_Vector);
        boundary.SetWireframeColor(Qt::white);
        // Arrows of 0.3 along x and y.
        boundary.SetVectorBodyScale(3000.0);
        QVERIFY(m_frame.Begin(ShaderProgram_Vector, kGLUnsBCDrawableClear));
        boundary.Prepare();
        boundary.Draw(false);
        QCOMPARE(m_frame.GL().glGetError(), GLenum(GL_NO_ERROR));
        const QImage frame = m_frame.Grab();
        // Pixel (x, y) covers view coordinates ((x + 0.5) / 32 - 1, 1 - (y + 0.5) / 32).
        int beyond = 0, behind = 0;
        for (int y = 0; y < kGLUnsBCDrawableSize; ++y) {
            for (int x = 0; x < kGLUnsBCDrawableSize; ++x) {
                if (PixelIs(frame, x, y, kGLUnsBCDrawableClear, 8))
                    continue;
                const double vx = (x + 0.5) / 32.0 - 1.0;
                const double vy = 1.0 - (y + 0.5) / 32.0;
                if (vx > -0.2 && vy > -0.2)
                    ++beyond;
                if (vx < -0.7 || vy < -0.7)
                    ++behind;
            }
        }
        QVERIFY2(beyond > 0, lists ? "lists" : "buffers");
        QCOMPARE(behind, 0);
    }
}

VORNA_GL_TEST_MAIN(TestGLUnsBCDrawable)
#include "tst_gl_unsbcdrawable.moc"
