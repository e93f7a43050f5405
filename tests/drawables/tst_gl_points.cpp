// Points and lines on a real context: a point cloud drawn as spheres lights
// the pixels around its projected centres in its wireframe colour, shaded,
// through the display lists and through the batches; a line from one corner
// of the view to the other lights the pixels on the diagonal; and the
// sphere lists are made again for a context that shares nothing with the
// one they were first made in.

#include "../view/gltestsupport.h"

#include "core/services/preferences.h"
#include "drawables/linedrawable.h"
#include "drawables/pointdrawable.h"
#include "drawables/sphereglyphs.h"
#include "frame/framedocumenthost.h"
#include "view/contextglfunctions.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

#include <memory>

namespace
{
constexpr int kGLPointsSize = 64;
const QColor kClear(10, 20, 200);
const QColor kRed(255, 0, 0);

// Sphere centres at (-0.5, -0.5) and (0.5, 0.5) of the view: pixels (16, 48)
// and (48, 16), top row first.
const QVector<DVector3D> kCentres{{-0.5, -0.5, 0.0}, {0.5, 0.5, 0.0}};

bool IsShadedRed(const QImage &image, int x, int y)
{
    const QColor found = image.pixelColor(x, y);
    const bool red = found.red() > 60 && found.green() < 40 && found.blue() < 40;
    if (!red)
        qWarning("pixel (%d, %d) is (%d, %d, %d)", x, y, found.red(), found.green(), found.blue());
    return red;
}

// A context of its own, sharing with nothing, drawing into a frame buffer.
class CUnsharedTarget
{
public:
    bool Create()
    {
        m_context.setFormat(QSurfaceFormat::defaultFormat());
        if (!m_context.create())
            return false;
        m_surface.setFormat(m_context.format());
        m_surface.create();
        if (!m_context.makeCurrent(&m_surface))
            return false;
        m_frameBuffer = std::make_unique<QOpenGLFramebufferObject>(QSize(kGLPointsSize, kGLPointsSize),
                                                                   QOpenGLFramebufferObject::Depth);
        if (!m_frameBuffer->isValid() || !m_frameBuffer->bind())
            return false;
        m_context.functions()->glViewport(0, 0, kGLPointsSize, kGLPointsSize);
        return m_gl.Initialize();
    }
    ~CUnsharedTarget()
    {
        if (m_context.makeCurrent(&m_surface))
            m_frameBuffer.reset();
        m_context.doneCurrent();
    }

    CContextGLFunctions &GL() { return m_gl; }
    QImage Grab() { return m_frameBuffer->toImage(); }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_frameBuffer;
    CContextGLFunctions m_gl;
};

// A program's state for a frame: no transforms, everything opaque.
void StartProgram(CSurfaceShaderProgram &program)
{
    program.Use();
    program.SetProjectionMatrix(QMatrix4x4());
    program.SetViewMatrix(QMatrix4x4());
    program.SetNormalMatrix(QMatrix3x3());
    program.SetModelMatrix(QMatrix4x4());
    program.SetIsPreview(false);
    program.SetAlphaValue(1.0f);
}

void Clear(IGLFunctions &gl)
{
    gl.glClearColor(float(kClear.redF()), float(kClear.greenF()), float(kClear.blueF()), 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace

class TestGLPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cloudSpheres_data();
    void cloudSpheres();
    void diagonalLine();
    void sphereListsFollowTheContext();

private:
    CSurfaceShaderProgram *StartFrame();

    CGLTestTarget m_target;
    CContextGLFunctions m_gl;
    CFrameDocumentHost m_host;
};

void TestGLPoints::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_target.Create(QSize(kGLPointsSize, kGLPointsSize)));
    QVERIFY(m_gl.Initialize());
    CShaderManager::Instance()->CreatePrograms();
    GLuint texture = 0;
    QCOMPARE(ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture),
             ViewStartup_Ok);
}

void TestGLPoints::cleanup()
{
    QVERIFY(m_target.MakeCurrent());
}

CSurfaceShaderProgram *TestGLPoints::StartFrame()
{
    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
    if (!program)
        return nullptr;
    Clear(m_gl);
    m_gl.glEnable(GL_DEPTH_TEST);
    StartProgram(*program);
    return program;
}

void TestGLPoints::cloudSpheres_data()
{
    QTest::addColumn<int>("hidden");
    QTest::newRow("display lists") << 0;
    // Points beyond the view push the count past one list call a sphere.
    QTest::newRow("batches") << CSphereGlyphs::kBatchSpheres;
}

void TestGLPoints::cloudSpheres()
{
    QFETCH(int, hidden);
    QVector<DVector3D> points = kCentres;
    for (int i = 0; i < hidden; ++i)
        points << DVector3D(50.0 + i, 0.0, 0.0);
    CPointCloudDrawable cloud(points, -1, -1, -1);
    cloud.SetGLFunctions(&m_gl);
    cloud.SetWireframeColor(kRed);
    cloud.SetDrawSpheres(true);
    // Radius 0.015 x 20 = 0.3 of the half view: about 9 pixels.
    cloud.SetSphereScale(20.0);
    QVERIFY(StartFrame());
    cloud.Prepare();
    cloud.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_target.Grab();

    for (const QPoint &centre : {QPoint(16, 48), QPoint(48, 16)}) {
        QVERIFY(IsShadedRed(frame, centre.x(), centre.y()));
        QVERIFY(IsShadedRed(frame, centre.x() + 6, centre.y()));
        // Shaded: the rim is darker than the middle, which is not the flat
        // colour either.
        const int middle = frame.pixelColor(centre).red();
        QVERIFY2(middle < 250, qPrintable(QString::number(middle)));
        QVERIFY(frame.pixelColor(centre.x() + 8, centre.y()).red() < middle - 10);
        QVERIFY(PixelIs(frame, centre.x() + 12, centre.y(), kClear));
    }
    QVERIFY(PixelIs(frame, 32, 32, kClear));
    QVERIFY(PixelIs(frame, 16, 16, kClear));
}

void TestGLPoints::diagonalLine()
{
    CLineDrawable line(-1, -1, -1);
    line.SetGLFunctions(&m_gl);
    line.SetPoint(0, DVector3D(-1.0, -1.0, 0.0));
    line.SetPoint(1, DVector3D(1.0, 1.0, 0.0));
    line.SetWireframeColor(QColor(0, 255, 0));
    QVERIFY(StartFrame());
    m_gl.glDisable(GL_DEPTH_TEST);
    line.Prepare();
    line.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_target.Grab();

    // Every column crossed holds a green pixel at, or next to, the diagonal.
    for (int x = 2; x < kGLPointsSize - 2; x += 5) {
        const int y = kGLPointsSize - 1 - x;
        bool lit = false;
        for (int dy = -1; dy <= 1 && !lit; ++dy) {
            const QColor found = frame.pixelColor(x, y + dy);
            lit = found.green() > 200 && found.red() < 40 && found.blue() < 40;
        }
        QVERIFY2(lit, qPrintable(QStringLiteral("column %1").arg(x)));
    }
    QVERIFY(PixelIs(frame, 8, 8, kClear));
    QVERIFY(PixelIs(frame, kGLPointsSize - 8, kGLPointsSize - 8, kClear));
}

void TestGLPoints::sphereListsFollowTheContext()
{
    CSphereGlyphs glyphs;
    auto *shared = StartFrame();
    QVERIFY(shared);
    shared->SetConstColor(kRed);
    shared->SetEnableLight(2.0f);
    glyphs.Draw(*shared, kCentres, nullptr, 0.3, true);
    QVERIFY(IsShadedRed(m_target.Grab(), 16, 48));

    // Twice over: a context sharing nothing, then one made after the first
    // is gone. Each needs lists of its own.
    for (int round = 0; round < 2; ++round) {
        CUnsharedTarget target;
        QVERIFY(target.Create());
        CSurfaceShaderProgram program;
        QVERIFY(program.Build());
        Clear(target.GL());
        target.GL().glEnable(GL_DEPTH_TEST);
        StartProgram(program);
        program.SetConstColor(kRed);
        program.SetEnableLight(2.0f);
        glyphs.Draw(program, kCentres, nullptr, 0.3, true);
        QCOMPARE(target.GL().glGetError(), GLenum(GL_NO_ERROR));
        const QImage frame = target.Grab();
        QVERIFY2(IsShadedRed(frame, 16, 48), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(IsShadedRed(frame, 48, 16));
    }
}

VORNA_GL_TEST_MAIN(TestGLPoints)
#include "tst_gl_points.moc"
