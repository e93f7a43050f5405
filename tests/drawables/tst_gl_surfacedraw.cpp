// A structured surface prepared from a real block and drawn by its own Draw
// on a real context, through display lists and through buffers: a face
// coloured by value through the GRAY map, a hole, and arrows of a uniform
// vector field.

#include "doubles/recordedprogram.h"
#include "glsurfaceframe.h"
#include "surfaceblockfixture.h"

#include "core/colormaps/colormap.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"

namespace
{
constexpr int kGLSurfaceDrawSize = 64;
constexpr qint64 kGLSurfaceDrawViewer = 52;
constexpr qint64 kGLSurfaceDrawItem = 10;
constexpr int kGLSurfaceDrawGray = 12;
const QColor kGLSurfaceDrawClear(10, 20, 200);
// Points along i, j and k. Grid and fields are created with these dimensions and the surface
// covers the same range, so they have to agree.
const IVector3D kGLSurfaceDrawDims(3, 2, 1);

// Three columns by two rows across the view, i along x, j along y.
DVector3D Face(qint64 i, qint64 j, qint64)
{
    // Indices start at 1: i = 1, 2, 3 gives x = -0.9, 0, 0.9.
    return DVector3D(-0.9 + 0.9 * double(i - 1), j == 1 ? -0.9 : 0.9, 0.0);
}

// Arrows along +x wherever there is a solution.
class CArrowSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    // Replaces the direction that the base class would read from the solution, so the arrows do
    // not depend on the field's values. Without a solution the base class still decides.
    DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) override
    {
        return solution ? DVector3D(1.0, 0.0, 0.0) : CSurfaceDrawable::GetVector(u, v, solution);
    }
};

// Image x of a face x, image y of a face y (the image's top is +y).
int PixelX(double x)
{
    // Truncates to the pixel that contains x: -0.9 gives 3, 0 gives 32 and 0.9 gives 60.
    return int((x + 1.0) * 0.5 * kGLSurfaceDrawSize);
}
int GLSurfaceDrawPixelY(double y)
{
    // The same scale with the sign turned: y = 0.9 gives row 3 and y = -0.9 gives row 60.
    return int((1.0 - y) * 0.5 * kGLSurfaceDrawSize);
}
} // namespace

class TestGLSurfaceDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test and each data row, also when a check has failed and left the test
    // early. DrawFrame changes the display list switch outside the surface, so it is put back here
    // for whatever runs next.
    void cleanup();
    void grayFaceOnBothPaths();
    void holeCornerIsDiscarded_data();
    void holeCornerIsDiscarded();
    void arrowsPointAlongTheField();

private:
    // Prepares and draws surface as a view's paint would, on a cleared frame.
    QImage DrawFrame(CSurfaceDrawable &surface, bool displayLists);
    std::unique_ptr<CArrowSurface> MakeSurface(CSurfaceBlockFixture &block, const QVector<qint64> &fields);

    CGLSurfaceFrame m_frame;
    CFrameDocumentHost m_host;
};

void TestGLSurfaceDraw::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLSurfaceDrawSize));
}

void TestGLSurfaceDraw::cleanup()
{
    UseDisplayLists(true);
}

// Selects the path, rebuilds the surface for it, then clears and draws. Failures come back as a
// null image, because QVERIFY cannot be used in a function that returns a value; callers test
// isNull before they look at pixels.
QImage TestGLSurfaceDraw::DrawFrame(CSurfaceDrawable &surface, bool displayLists)
{
    UseDisplayLists(displayLists);
    // The same surface is drawn on both paths in turn. Invalidating makes Prepare build what the
    // newly selected path needs instead of keeping the results of the previous one.
    surface.InvalidateAll();
    if (surface.IsDirty())
        surface.Prepare();
    // The surface names its own program, so shaded faces and arrows can share this function.
    if (!m_frame.Begin(surface.GetShaderProgramId(), kGLSurfaceDrawClear))
        return QImage();
    surface.Draw(false);
    if (m_frame.GL().glGetError() != GL_NO_ERROR)
        return QImage();
    return m_frame.Grab();
}

// Builds a shaded surface over the whole block with a GRAY map from 0 to 1. fields must not be
// empty, and its first entry becomes the scalar. The caller owns the result and declares it after
// the block, so the surface is destroyed before the block whose simulation it refers to.
std::unique_ptr<CArrowSurface> TestGLSurfaceDraw::MakeSurface(CSurfaceBlockFixture &block,
                                                              const QVector<qint64> &fields)
{
    auto surface = std::make_unique<CArrowSurface>(block.SimulationId(), kGLSurfaceDrawViewer, kGLSurfaceDrawItem, 2, IVector3D(1, 1, 1),
                                                   IVector3D(1, 1, 1), kGLSurfaceDrawDims);
    surface->SetGLFunctions(&m_frame.GL());
    surface->SetScalarVariableId(fields[0]);
    surface->SetDisplayType(DisplayType_Shaded);
    SColormap gray;
    gray.index = kGLSurfaceDrawGray;
    gray.SetRange(qMakePair(0.0, 1.0));
    surface->SetColormap(gray);
    surface->SetColormapRange(qMakePair(0.0, 1.0));
    return surface;
}

// The field runs 0, 0.5, 1 along i, so the face goes from black to white from left to right.
// Unlike a test that fills the arrays by hand, this one takes positions and values from the block
// through Prepare.
void TestGLSurfaceDraw::grayFaceOnBothPaths()
{
    CSurfaceBlockFixture block(kGLSurfaceDrawViewer);
    QVERIFY(block.IsValid());
    QVERIFY(block.AddGrid(kGLSurfaceDrawItem, kGLSurfaceDrawDims, Face) > 0);
    const QVector<qint64> fields = block.AddFields(
        kGLSurfaceDrawItem, kGLSurfaceDrawDims,
        {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return 0.5 * double(i - 1); }}});
    auto surface = MakeSurface(block, fields);

    const QImage fromLists = DrawFrame(*surface, true);
    QVERIFY(!fromLists.isNull());
    // Asked before the second frame, which invalidates the surface. It shows that the first frame
    // really built a list, so the comparison is between two different paths.
    QVERIFY(surface->GetDisplayList(CDrawable::DisplayList_Shaded) != CDrawable::kNoList);
    const QImage fromBuffers = DrawFrame(*surface, false);
    QVERIFY(!fromBuffers.isNull());

    const int middle = kGLSurfaceDrawSize / 2;
    // One pixel inside the left edge: pixel 4 has the value 0.023, a grey of about 6.
    QVERIFY2(PixelIs(fromLists, PixelX(-0.9) + 1, middle, QColor(0, 0, 0), 12),
             qPrintable(fromLists.pixelColor(PixelX(-0.9) + 1, middle).name()));
    // Two pixels inside the right edge: pixel 58 has the value 0.96, a grey of about 245, still
    // within 12 of white.
    QVERIFY2(PixelIs(fromLists, PixelX(0.9) - 2, middle, QColor(255, 255, 255), 12),
             qPrintable(fromLists.pixelColor(PixelX(0.9) - 2, middle).name()));
    QVERIFY(PixelIs(fromLists, 0, 0, kGLSurfaceDrawClear));
    for (int y = 0; y < kGLSurfaceDrawSize; ++y)
        for (int x = 0; x < kGLSurfaceDrawSize; ++x)
            QVERIFY2(PixelIs(fromBuffers, x, y, fromLists.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
}

void TestGLSurfaceDraw::holeCornerIsDiscarded_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::newRow("display lists") << true;
    QTest::newRow("buffers") << false;
}

// The scalar is 0.5 everywhere, so a drawn pixel is grey 128 and a missing one shows the clear
// colour. p is listed first because MakeSurface takes the first field as the scalar; IBLANK is 0
// at i = 3, j = 2 and 1 elsewhere.
void TestGLSurfaceDraw::holeCornerIsDiscarded()
{
    QFETCH(bool, displayLists);
    CSurfaceBlockFixture block(kGLSurfaceDrawViewer);
    QVERIFY(block.IsValid());
    QVERIFY(block.AddGrid(kGLSurfaceDrawItem, kGLSurfaceDrawDims, Face) > 0);
    // The top right corner is a hole.
    const QVector<qint64> fields = block.AddFields(
        kGLSurfaceDrawItem, kGLSurfaceDrawDims,
        {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 0.5; }},
         {QStringLiteral("IBLANK"), VariableLocation_Vertex, true,
          [](qint64 i, qint64 j, qint64) { return i == 3 && j == 2 ? 0.0 : 1.0; }}});
    auto surface = MakeSurface(block, fields);
    const QImage image = DrawFrame(*surface, displayLists);
    QVERIFY(!image.isNull());
    // Beside the hole: nothing; the far cell: drawn in the middle grey.
    QVERIFY2(PixelIs(image, PixelX(0.9) - 3, GLSurfaceDrawPixelY(0.9) + 3, kGLSurfaceDrawClear),
             qPrintable(image.pixelColor(PixelX(0.9) - 3, GLSurfaceDrawPixelY(0.9) + 3).name()));
    // Pixel (6, 57), three pixels inside the corner opposite the hole. It guards against the hole
    // removing the whole face.
    QVERIFY2(PixelIs(image, PixelX(-0.9) + 3, GLSurfaceDrawPixelY(-0.9) - 3, QColor(128, 128, 128), 12),
             qPrintable(image.pixelColor(PixelX(-0.9) + 3, GLSurfaceDrawPixelY(-0.9) - 3).name()));
}

// A field of (1, 0, 0): each anchor's arrow leaves it towards +x, on both
// paths alike.
void TestGLSurfaceDraw::arrowsPointAlongTheField()
{
    CSurfaceBlockFixture block(kGLSurfaceDrawViewer);
    QVERIFY(block.IsValid());
    QVERIFY(block.AddGrid(kGLSurfaceDrawItem, kGLSurfaceDrawDims, Face) > 0);
    const QVector<qint64> fields = block.AddFields(
        kGLSurfaceDrawItem, kGLSurfaceDrawDims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 0.5; }}});
    auto surface = MakeSurface(block, fields);
    // Supplies the variable id that arrows need. The direction is the one CArrowSurface::GetVector
    // returns, not the value of p.
    surface->SetVectorVariableId(fields[0]);
    surface->SetGeometricColor(true);
    // White stands out from the blue clear colour, and geometric colour keeps the GRAY map out of
    // the picture.
    surface->SetWireframeColor(Qt::white);
    // Arrows 0.2 long: about six pixels.
    surface->SetVectorBodyScale(200.0);
    // MakeSurface asked for a shaded display, so this confirms that the surface now selects the
    // arrow program, which DrawFrame relies on.
    QCOMPARE(surface->GetShaderProgramId(), int(ShaderProgram_Vector));

    const QImage fromLists = DrawFrame(*surface, true);
    QVERIFY(!fromLists.isNull());
    const QImage fromBuffers = DrawFrame(*surface, false);
    QVERIFY(!fromBuffers.isNull());
    for (const QImage &image : {fromLists, fromBuffers}) {
        // The anchors of the middle column, at the top and the bottom row.
        for (const double y : {-0.9, 0.9}) {
            // The anchor is at column 32 and its arrow covers about 0.2 * 32 = 6 pixels, so column
            // 35 lies on it and column 29 behind it. The arrow from the left anchor ends near
            // column 10 and cannot reach column 29.
            const int ax = PixelX(0.0);
            const int ay = GLSurfaceDrawPixelY(y);
            QVERIFY2(!PixelIs(image, ax + 3, ay, kGLSurfaceDrawClear), qPrintable(QStringLiteral("+x of (0, %1)").arg(y)));
            QVERIFY2(PixelIs(image, ax - 3, ay, kGLSurfaceDrawClear), qPrintable(QStringLiteral("-x of (0, %1)").arg(y)));
        }
    }
    // The probes above test a few pixels in each image; this requires the two paths to agree over
    // the whole frame.
    for (int y = 0; y < kGLSurfaceDrawSize; ++y)
        for (int x = 0; x < kGLSurfaceDrawSize; ++x)
            QVERIFY2(PixelIs(fromBuffers, x, y, fromLists.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
}

VORNA_GL_TEST_MAIN(TestGLSurfaceDraw)
#include "tst_gl_surfacedraw.moc"
