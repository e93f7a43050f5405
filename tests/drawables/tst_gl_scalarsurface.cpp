// A surface coloured by value through the GRAY map on a real context: its
// display list and its vertex buffers give the same frame, black at the
// minimum and white at the maximum, and a threshold cuts away the same part
// of both.

#include "glsurfaceframe.h"
#include "kindprobe.h"
#include "surfaceblockfixture.h"

#include "core/colormaps/colormap.h"
#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "drawables/surfacelists.h"
#include "frame/framedocumenthost.h"
#include "view/rawmodel.h"

namespace
{
constexpr int kGLScalarSurfaceSize = 64;
constexpr qint64 kGLScalarSurfaceViewer = 51;
constexpr qint64 kGLScalarSurfaceItem = 10;
constexpr int kGLScalarSurfaceGray = 12;
const QColor kGLScalarSurfaceClear(10, 20, 200);

// Three columns by two rows across the view, the value rising from 0 at the
// left edge to 1 at the right; the threshold component follows the value
// and no point is a hole.
class CGradientSurface : public CKindProbe<CSurfaceDrawable>
{
public:
    // The last vector gives the 3 x 2 x 1 points that the loops below fill in. Point (column, row)
    // gets index 3 * row + column, which the triangle list relies on.
    explicit CGradientSurface(qint64 simulationId)
        : CKindProbe<CSurfaceDrawable>(simulationId, kGLScalarSurfaceViewer, kGLScalarSurfaceItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                                       IVector3D(3, 2, 1))
    {
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Gives 0, 0.5 and 1 at x = -0.9, 0 and 0.9, so the value at any x on the surface
                // is (x + 0.9) / 1.8.
                const double value = column * 0.5;
                m_positions << DVector3D(-0.9 + column * 0.9, row == 0 ? -0.9 : 0.9, 0.0);
                m_normals << DVector3D(0, 0, 1);
                m_values << float(value);
                m_thresholds << DVector3D(value, 0.0, 1.0);
                m_borderFlags << 0.0f;
            }
        }
        // Two cells, two triangles each.
        m_triangleIndices = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
        SetTimeCode(0.0);
    }
};
} // namespace

class TestGLScalarSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsAndBuffersAgree_data();
    void listsAndBuffersAgree();

private:
    CSurfaceShaderProgram *StartFrame(CGradientSurface &surface);

    CGLSurfaceFrame m_frame;
    // Bound to m_frame's functions, so m_frame must stay declared above it: members are
    // initialised in order of declaration.
    CContextGLFunctions &m_gl = m_frame.GL();
    CFrameDocumentHost m_host;
};

void TestGLScalarSurface::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    // The host is handed over by address and is a member, so it lives as long as this test object.
    // It is installed before the fixtures are made.
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLScalarSurfaceSize));
}

// Clears the frame, then passes the surface's current settings to the program, so colormap and
// threshold must be set before this call. Returns null if the frame could not be begun. It leaves
// the check to the caller, since QVERIFY expands to a plain return and cannot be used in a
// function with a result.
CSurfaceShaderProgram *TestGLScalarSurface::StartFrame(CGradientSurface &surface)
{
    CSurfaceShaderProgram *program = m_frame.Begin(ShaderProgram_Surface, kGLScalarSurfaceClear);
    if (program)
        surface.ApplyUniforms();
    return program;
}

void TestGLScalarSurface::listsAndBuffersAgree_data()
{
    // Name and type must match the QFETCH in the test, which runs once for each row below.
    QTest::addColumn<bool>("threshold");
    QTest::newRow("whole surface") << false;
    QTest::newRow("upper half of the values") << true;
}

// Draws one surface twice with the same settings, first from its display list and then from a
// separate buffer model. The absolute colours are checked on the list's frame; the pixel by pixel
// comparison then extends them to the buffers.
void TestGLScalarSurface::listsAndBuffersAgree()
{
    QFETCH(bool, threshold);
    CSurfaceBlockFixture block(kGLScalarSurfaceViewer);
    QVERIFY(block.IsValid());
    // The field is 0 everywhere and serves to supply a variable id. The gradient drawn comes from
    // the arrays filled in the surface's constructor, as Prepare is not called here.
    const QVector<qint64> ids = block.AddFields(
        kGLScalarSurfaceItem, IVector3D(3, 2, 1), {{"p", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 0.0; }}});
    QCOMPARE(ids.size(), 1);

    CGradientSurface surface(block.SimulationId());
    surface.SetGLFunctions(&m_gl);
    surface.SetDrawShaded(true);
    surface.SetShowHoles(false);
    surface.SetScalarVariableId(ids[0]);
    surface.SetGeometricColor(false);
    SColormap gray;
    gray.index = kGLScalarSurfaceGray;
    gray.SetRange(qMakePair(0.0, 1.0));
    surface.SetColormap(gray);
    surface.SetColormapRange(qMakePair(0.0, 1.0));
    surface.SetThresholdVariableId(ids[0]);
    surface.SetThresholdEnable(threshold);
    // Set in both cases, but it takes effect in the row that enables the threshold. The lower
    // bound 0.5 is the value at x = 0, so the left half goes.
    surface.SetThresholdRange(qMakePair(0.5, 1.0));

    QVERIFY(StartFrame(surface));
    surface.BuildShadedList();
    const quint32 list = surface.GetDisplayList(CDrawable::DisplayList_Shaded);
    QVERIFY(list != CDrawable::kNoList && list != 0);
    m_gl.glCallList(list);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage fromList = m_frame.Grab();

    QVERIFY(StartFrame(surface));
    // Values and thresholds are uploaded separately from the geometry, and the draw needs all
    // three to match the list: colours come from the values, the cut from the thresholds.
    CSurfaceRawModel model(&m_gl);
    surface.UploadGeometry(model);
    surface.UploadValues(model);
    surface.UploadThresholds(model);
    QVERIFY(model.HasGeometry());
    model.Bind();
    model.DrawTriangles();
    model.Release();
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage fromBuffers = m_frame.Grab();

    // The quad spans pixels 3 .. 60; the left edge holds the minimum.
    const int left = 4;
    // Pixel 59 has its centre at 59.5 / 32 - 1 = 0.859, where the value is 0.977 and the grey
    // about 249. Pixel 4 mirrors it with a grey of about 6. The tolerance of 12 covers both.
    const int right = kGLScalarSurfaceSize - 5;
    const int middle = kGLScalarSurfaceSize / 2;
    if (threshold) {
        QVERIFY(PixelIs(fromList, left, middle, kGLScalarSurfaceClear));
        // Pixel 28 is at x = -0.109 with the value 0.44, just under the threshold. This shows that
        // the cut runs close to the middle and not merely at the edge.
        QVERIFY(PixelIs(fromList, kGLScalarSurfaceSize / 2 - 4, middle, kGLScalarSurfaceClear));
    } else {
        QVERIFY2(PixelIs(fromList, left, middle, QColor(0, 0, 0), 12),
                 qPrintable(fromList.pixelColor(left, middle).name()));
    }
    QVERIFY2(PixelIs(fromList, right, middle, QColor(255, 255, 255), 12),
             qPrintable(fromList.pixelColor(right, middle).name()));
    QVERIFY(PixelIs(fromList, 0, 0, kGLScalarSurfaceClear));
    // Covers the background as well, so a cut that differs between the two paths shows up as a
    // mismatch.
    for (int y = 0; y < kGLScalarSurfaceSize; ++y) {
        for (int x = 0; x < kGLScalarSurfaceSize; ++x)
            QVERIFY2(PixelIs(fromBuffers, x, y, fromList.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    }
}

VORNA_GL_TEST_MAIN(TestGLScalarSurface)
#include "tst_gl_scalarsurface.moc"
