// A section through a small block, coloured by a field linear along x
// through the GRAY map, drawn on a real context: the grey at known points
// is the field's, and the display lists and the vertex buffers give the
// same frame.

#include "glsurfaceframe.h"
#include "coordinatesurfacefixture.h"

#include "core/colormaps/colormap.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "view/shaderprogram.h"

namespace
{
constexpr int kGLCoordinateSurfaceSize = 64;
constexpr qint64 kGLCoordinateSurfaceViewer = 52;
constexpr int kGLCoordinateSurfaceGray = 12;
const QColor kGLCoordinateSurfaceClear(10, 20, 200);

// A square across the view: its left edge on the nodes (1, 1, 1) of item
// 10 (p = 11), its right edge on (3, 1, 1) (p = 31).
CFakePlaneCut SquareCut()
{
    // The fake cut holds fixed geometry, so each frame starts from the same four corners and two
    // triangles, with nothing sliced from the block.
    CFakePlaneCut cut;
    CFakePlaneCut::SSubject square;
    square.id = 110;
    // With the identity matrices set in DrawFrame these are clip coordinates. Stopping at 0.9
    // leaves a border of clear colour: the square spans pixel positions 3.2 to 60.8 of 64.
    square.points = {DVector3D(-0.9, -0.9, 0), DVector3D(0.9, -0.9, 0), DVector3D(0.9, 0.9, 0),
                     DVector3D(-0.9, 0.9, 0)};
    square.nodesA = {IVector3D(1, 1, 1), IVector3D(3, 1, 1), IVector3D(3, 1, 1), IVector3D(1, 1, 1)};
    // Both end nodes of each point are the same, so a blend between them gives that node's own
    // value whichever end the weight favours.
    square.nodesB = square.nodesA;
    square.weights = {1.0, 1.0, 1.0, 1.0};
    square.triangles = {IVector3D(0, 1, 2), IVector3D(0, 2, 3)};
    square.polylines = {{0, 1, 2, 3}};
    cut.Add(square);
    return cut;
}
} // namespace

// Each frame is built from scratch by DrawFrame. The buffer frame is checked against the field
// first and then serves as the reference for the list frame, so the two draws differ only in the
// display list preference.
class TestGLCoordinateSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void greyFollowsTheField();

private:
    QImage DrawFrame(bool lists);

    CGLSurfaceFrame m_frame;
    CFrameDocumentHost m_host;
};

void TestGLCoordinateSurface::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLCoordinateSurfaceSize));
}

// DrawFrame changes a preference on a shared instance, so display lists are switched on again at
// the end, whichever path was drawn last.
void TestGLCoordinateSurface::cleanupTestCase()
{
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), true, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
}

// Returns a null image when the block, the program or the draw fails, which the caller must test
// before reading pixels.
QImage TestGLCoordinateSurface::DrawFrame(bool lists)
{
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), lists, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    CCutBlocks blocks(kGLCoordinateSurfaceViewer);
    if (!blocks.IsValid())
        return QImage();
    // The section is handed the address of this local. Declared before the section, it is
    // destroyed after it.
    CFakePlaneCut cut = SquareCut();
    CCoordinateSurfaceDrawable section(blocks.SimulationId(), kGLCoordinateSurfaceViewer, 1);
    section.SetPlaneCut(&cut);
    section.SetGLFunctions(&m_frame.GL());
    section.SetDisplayType(DisplayType_Shaded);
    section.SetScalarVariableId(blocks.pId);
    SColormap gray;
    gray.index = kGLCoordinateSurfaceGray;
    // The ends match the values at the square's left and right edges, so the whole map is spread
    // across it: 11 is black, 31 white and 21 halfway.
    gray.SetRange(qMakePair(11.0, 31.0));
    section.SetColormap(gray);
    section.SetColormapRange(qMakePair(11.0, 31.0));

    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
    if (!program)
        return QImage();
    m_frame.GL().glClearColor(float(kGLCoordinateSurfaceClear.redF()), float(kGLCoordinateSurfaceClear.greenF()), float(kGLCoordinateSurfaceClear.blueF()), 1.0f);
    m_frame.GL().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program->Use();
    program->SetProjectionMatrix(QMatrix4x4());
    program->SetViewMatrix(QMatrix4x4());
    program->SetNormalMatrix(QMatrix3x3());
    program->SetIsPreview(false);
    section.Prepare();
    section.Draw(false);
    // An unchanged clear frame raises no GL error, so the section must also report its geometry as
    // up to date.
    if (m_frame.GL().glGetError() != GL_NO_ERROR || !section.IsGeometryUpToDate())
        return QImage();
    return m_frame.Grab();
}

void TestGLCoordinateSurface::greyFollowsTheField()
{
    const QImage fromBuffers = DrawFrame(false);
    QVERIFY(!fromBuffers.isNull());
    const QImage fromLists = DrawFrame(true);
    QVERIFY(!fromLists.isNull());

    // Pixel x covers view coordinate (x + 0.5) / 32 - 1, where the field
    // has run (that + 0.9) / 1.8 of its way from black to white.
    const int row = kGLCoordinateSurfaceSize / 2;
    // All five columns lie inside the square. Column 8 gives a fraction of about 0.092 and grey
    // 23; column 32 gives 0.509 and grey 130.
    for (const int x : {8, 24, 32, 40, 55}) {
        const double fraction = ((x + 0.5) / 32.0 - 1.0 + 0.9) / 1.8;
        const int grey = qRound(255.0 * fraction);
        QVERIFY2(PixelIs(fromBuffers, x, row, QColor(grey, grey, grey), 4),
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(x).arg(fromBuffers.pixelColor(x, row).name()).arg(grey)));
    }
    // The centre of this corner pixel is at -0.984, outside the square's edge at -0.9.
    QVERIFY(PixelIs(fromBuffers, 0, 0, kGLCoordinateSurfaceClear));
    for (int y = 0; y < kGLCoordinateSurfaceSize; ++y) {
        for (int x = 0; x < kGLCoordinateSurfaceSize; ++x)
            QVERIFY2(PixelIs(fromLists, x, y, fromBuffers.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    }
}

VORNA_GL_TEST_MAIN(TestGLCoordinateSurface)
#include "tst_gl_coordinatesurface.moc"
