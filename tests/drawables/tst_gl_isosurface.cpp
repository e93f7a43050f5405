// The ISO surface r = 0.5 of a radial field in a small block, prepared and
// drawn on a real context: magenta where it covers the view's centre,
// following its values through the GRAY map when coloured, and the same
// frame from display lists as from vertex buffers, a blanked part cut away
// on both.

#include "glsurfaceframe.h"
#include "isosurfacefakes.h"
#include "surfaceblockfixture.h"

#include "core/colormaps/colormap.h"
#include "drawables/isosurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "view/shaderprogram.h"

namespace
{
constexpr int kGLISOSurfaceSize = 64;
constexpr qint64 kGLISOSurfaceViewer = 52;
constexpr qint64 kGLISOSurfaceItem = 10;
constexpr int kGLISOSurfaceGray = 12;
const QColor kGLISOSurfaceClear(10, 20, 200);
const IVector3D kBlock(3, 3, 3);

int Brightness(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() + c.green() + c.blue();
}
} // namespace

class TestGLISOSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsAndBuffersAgree_data();
    void listsAndBuffersAgree();

private:
    // Prepares and draws a new surface through the lists or the buffers.
    QImage Render(bool lists, qint64 colourBy, bool cutHoles);

    CGLSurfaceFrame m_frame;
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    CFakeISOSubjects m_subjects;
};

void TestGLISOSurface::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLISOSurfaceSize));
    m_subjects.AddSubject(kGLISOSurfaceItem);
    AddRadialOctahedron(m_subjects, 0);
}

QImage TestGLISOSurface::Render(bool lists, qint64 colourBy, bool cutHoles)
{
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), lists, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
    if (!program)
        return QImage();
    CISOSurface surface(m_block->SimulationId(), kGLISOSurfaceViewer, kGLISOSurfaceItem);
    surface.SetGLFunctions(&m_frame.GL());
    surface.SetSubjects(&m_subjects);
    surface.SetShowHoles(cutHoles);
    if (colourBy != -1) {
        SColormap gray;
        gray.index = kGLISOSurfaceGray;
        surface.SetColormap(gray);
        surface.SetScalarVariableId(colourBy);
    }
    surface.Prepare();

    m_frame.GL().glClearColor(float(kGLISOSurfaceClear.redF()), float(kGLISOSurfaceClear.greenF()), float(kGLISOSurfaceClear.blueF()), 1.0f);
    m_frame.GL().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program->Use();
    program->SetProjectionMatrix(QMatrix4x4());
    program->SetViewMatrix(QMatrix4x4());
    program->SetNormalMatrix(QMatrix3x3());
    program->SetIsPreview(false);
    surface.Draw(false);
    if (m_frame.GL().glGetError() != GL_NO_ERROR)
        return QImage();
    return m_frame.Grab();
}

void TestGLISOSurface::listsAndBuffersAgree_data()
{
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<bool>("cutHoles");
    QTest::newRow("shade colour") << false << false;
    QTest::newRow("GRAY by x") << true << false;
    QTest::newRow("GRAY by x, x > 0 blanked") << true << true;
}

void TestGLISOSurface::listsAndBuffersAgree()
{
    QFETCH(bool, coloured);
    QFETCH(bool, cutHoles);
    m_block = std::make_unique<CSurfaceBlockFixture>(kGLISOSurfaceViewer);
    QVERIFY(m_block->IsValid());
    m_block->Simulation()->AddBlockItem(kGLISOSurfaceItem, kBlock, QStringLiteral("block"));
    // x of node (i, j, k) is i - 2; the nodes right of the centre are blanked.
    const QVector<qint64> ids =
        m_block->AddFields(kGLISOSurfaceItem, kBlock,
                           {{"x", VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return double(i - 2); }},
                            {"iblank", VariableLocation_Vertex, true,
                             [](qint64 i, qint64, qint64) { return i == 3 ? 0.0 : 1.0; }}});
    QCOMPARE(ids.size(), 2);

    const QImage fromLists = Render(true, coloured ? ids[0] : -1, cutHoles);
    const QImage fromBuffers = Render(false, coloured ? ids[0] : -1, cutHoles);
    QVERIFY(!fromLists.isNull() && !fromBuffers.isNull());

    const int middle = kGLISOSurfaceSize / 2;
    const QColor centre = fromLists.pixelColor(middle, middle);
    QVERIFY(PixelIs(fromLists, 2, 2, kGLISOSurfaceClear));
    if (!coloured) {
        // Magenta, dimmed by the light on the slanted faces.
        QVERIFY2(centre.red() > 100 && qAbs(centre.red() - centre.blue()) <= 2 && centre.green() <= 2,
                 qPrintable(centre.name()));
    } else {
        // Gray rising with x across the middle row.
        const int left = Brightness(fromLists, middle - 12, middle);
        const int right = Brightness(fromLists, middle + 12, middle);
        const QColor gray = fromLists.pixelColor(middle - 8, middle);
        QVERIFY2(qAbs(gray.red() - gray.green()) <= 2 && qAbs(gray.green() - gray.blue()) <= 2 && gray.red() > 10,
                 qPrintable(gray.name()));
        QVERIFY2(left < Brightness(fromLists, middle - 4, middle), qPrintable(QString::number(left)));
        if (cutHoles) {
            // The vertex at x = 0.5 is blanked: the faces through it go.
            QVERIFY(PixelIs(fromLists, middle + 12, middle, kGLISOSurfaceClear));
        } else {
            QVERIFY2(Brightness(fromLists, middle + 4, middle) < right, qPrintable(QString::number(right)));
        }
    }
    for (int y = 0; y < kGLISOSurfaceSize; ++y) {
        for (int x = 0; x < kGLISOSurfaceSize; ++x)
            QVERIFY2(PixelIs(fromBuffers, x, y, fromLists.pixelColor(x, y), 1),
                     qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    }
    m_block.reset();
}

VORNA_GL_TEST_MAIN(TestGLISOSurface)
#include "tst_gl_isosurface.moc"
