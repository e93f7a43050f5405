// The pack drawables on a real context, drawn by their own draw pass: a cell
// pack coloured through the GRAY map puts black, grey and white points at
// the centres of its cells, and a polygon pack shades its face in the shade
// colour.

#include "glsurfaceframe.h"
#include "surfaceblockfixture.h"

#include "core/colormaps/colormap.h"
#include "drawables/flatgeometrydrawable.h"
#include "drawables/linedrawables.h"
#include "frame/framedocumenthost.h"

namespace
{
constexpr int kGLPacksSize = 48;
constexpr qint64 kGLPacksViewer = 71;
constexpr qint64 kGLPacksItem = 3;
constexpr int kGLPacksGray = 12;
const QColor kGLPacksClear(10, 20, 200);

// Pixel column of x in -1 .. 1.
int Column(double x)
{
    return int((x + 1.0) * 0.5 * kGLPacksSize);
}
} // namespace

class TestGLPacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsInGray();
    void polygonShaded();

private:
    CGLSurfaceFrame m_frame;
    CContextGLFunctions &m_gl = m_frame.GL();
    CFrameDocumentHost m_host;
};

void TestGLPacks::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLPacksSize));
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Basic.UseDisplayLists"), false, true);
    preferences->ApplyDisplayPreferences();
}

void TestGLPacks::cellsInGray()
{
    // Four nodes along x at -0.75 .. 0.75, two along y and z about 0: cells
    // 1, 2, 3 are centred at x = -0.5, 0, 0.5 on the view's middle row,
    // with the values 0, 1 and 2 of their first nodes.
    const IVector3D dims(4, 2, 2);
    CSurfaceBlockFixture block(kGLPacksViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kGLPacksItem, dims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kGLPacksItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(0.5 * double(i) - 1.25, 0.5 * double(j) - 0.75, 0.5 * double(k) - 0.75);
    }) > 0);
    const QVector<qint64> ids = block.AddFields(
        kGLPacksItem, dims, {{"p", VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return double(i - 1); }}});
    QCOMPARE(ids.size(), 1);

    CCellPackDrawable pack({IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1)}, block.SimulationId(),
                           kGLPacksViewer, kGLPacksItem);
    pack.SetGLFunctions(&m_gl);
    pack.SetScalarVariableId(ids[0]);
    SColormap gray;
    gray.index = kGLPacksGray;
    pack.SetColormap(gray);
    pack.SetColormapRange(qMakePair(0.0, 2.0));

    QVERIFY(m_frame.Begin(ShaderProgram_Surface, kGLPacksClear));
    QVERIFY(pack.IsDirty());
    pack.Prepare();
    pack.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_frame.Grab();

    const int row = kGLPacksSize / 2;
    QVERIFY2(PixelIs(frame, Column(-0.5), row, QColor(0, 0, 0), 12),
             qPrintable(frame.pixelColor(Column(-0.5), row).name()));
    const QColor middle = frame.pixelColor(Column(0.0), row);
    QVERIFY2(middle.red() > 90 && middle.red() < 170 && qAbs(middle.red() - middle.blue()) < 12,
             qPrintable(middle.name()));
    QVERIFY2(PixelIs(frame, Column(0.5), row, QColor(255, 255, 255), 12),
             qPrintable(frame.pixelColor(Column(0.5), row).name()));
    // Points only: between them and away from the row the view stays clear.
    QVERIFY(PixelIs(frame, Column(-0.25), row, kGLPacksClear));
    QVERIFY(PixelIs(frame, Column(0.0), 2, kGLPacksClear));
}

void TestGLPacks::polygonShaded()
{
    const QColor shade(40, 200, 60);
    const QVector<DVector3D> square{DVector3D(-0.5, -0.5, 0), DVector3D(0.5, -0.5, 0), DVector3D(0.5, 0.5, 0),
                                    DVector3D(-0.5, 0.5, 0)};
    CPolygonPackDrawable pack({square}, {{0, 1, 2, 0, 2, 3}}, {QStringLiteral("face")}, -1, kGLPacksViewer, kGLPacksItem);
    pack.SetGLFunctions(&m_gl);
    pack.SetDrawOutlines(false);
    pack.SetDrawShaded(true);
    pack.SetShadeColor(shade);
    pack.SetWireframeColor(QColor(255, 0, 0));

    QVERIFY(m_frame.Begin(ShaderProgram_Surface, kGLPacksClear));
    pack.Prepare();
    pack.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_frame.Grab();

    // Lit, the face keeps the shade's hue: green well above red and blue.
    const QColor inside = frame.pixelColor(kGLPacksSize / 2, kGLPacksSize / 2);
    QVERIFY2(inside.green() > 2 * inside.red() && inside.green() > 2 * inside.blue(), qPrintable(inside.name()));
    QVERIFY(PixelIs(frame, 2, 2, kGLPacksClear));
    QVERIFY(PixelIs(frame, kGLPacksSize - 3, kGLPacksSize / 2, kGLPacksClear));
}

VORNA_GL_TEST_MAIN(TestGLPacks)
#include "tst_gl_packs.moc"
