// A shaded polygon pack on a real context: drawn through its display list
// and through its vertex buffers, it gives the same frame.

#include "doubles/barekinds.h"
#include "../view/gltestsupport.h"

#include "core/services/preferences.h"
#include "drawables/flatgeometrydrawable.h"
#include "view/contextglfunctions.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

namespace
{
// The view is 2 units wide, so one unit is 24 pixels. The pixel positions checked below are
// fractions of this size.
constexpr int kSize = 48;
const QColor kGLPolygonPackClear(10, 20, 30);
const QColor kShade(200, 160, 40);

// Two quads across the view whose corners lean different ways, so that
// lighting varies over the picture.
class CPack : public CBare<CPolygonPackDrawable>
{
public:
    CPack()
    {
        const double corners[2][2] = {{-0.9, -0.05}, {0.05, 0.9}};
        for (const auto &span : corners) {
            // Taken before the four corners are appended, so it is the index of this quad's first
            // corner: 0 for the left quad, 4 for the right one, whose triangles are then 4 5 6 and
            // 4 6 7.
            const uint base = uint(m_positions.size());
            m_positions << DVector3D(span[0], -0.9, 0) << DVector3D(span[1], -0.9, 0) << DVector3D(span[1], 0.9, 0)
                        << DVector3D(span[0], 0.9, 0);
            // One unit normal per corner, in the same order as the positions.
            m_normals << DVector3D(0, 0, 1) << DVector3D(0.8, 0, 0.6) << DVector3D(0, 0.6, 0.8)
                      << DVector3D(-0.6, 0, 0.8);
            m_outlineFlags << 0.0f << 0.0f << 0.0f << 0.0f;
            m_wireframeIndices << base << base + 1 << base + 1 << base + 2;
            m_triangleIndices << base << base + 1 << base + 2 << base << base + 2 << base + 3;
        }
    }
    // The pointer stays owned by the pack. It may be null until UploadGeometry has run, so the
    // test checks it before use.
    CSurfaceRawModel *Model() { return m_model.get(); }
};
} // namespace

class TestGLPolygonPack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listAndBuffersDrawAlike();

private:
    void StartFrame(CSurfaceShaderProgram &program);

    // Declared before m_gl, so it is destroyed after it. Both outlive the pack, which is local to
    // the test.
    CGLTestTarget m_target;
    CContextGLFunctions m_gl;
};

void TestGLPolygonPack::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    QVERIFY(m_target.Create(QSize(kSize, kSize)));
    // Display lists do not exist in a core profile, so the list half of the comparison needs a
    // compatibility context.
    QCOMPARE(m_target.Context().format().profile(), QSurfaceFormat::CompatibilityProfile);
    QVERIFY(m_gl.Initialize());
    CShaderManager::Instance()->CreatePrograms();
    GLuint texture = 0;
    QCOMPARE(ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture),
             ViewStartup_Ok);
}

// Puts the context into the same state before either draw, so that a difference between the two
// frames can come only from the way the geometry is submitted. Identity matrices make the pack's
// positions clip coordinates: x = -0.9 lands at (-0.9 + 1) * 24 = 2.4 pixels.
void TestGLPolygonPack::StartFrame(CSurfaceShaderProgram &program)
{
    m_gl.glClearColor(float(kGLPolygonPackClear.redF()), float(kGLPolygonPackClear.greenF()), float(kGLPolygonPackClear.blueF()), 1.0f);
    // Depth goes too: both draws lie at z = 0, and depths left by the first could reject the
    // second.
    m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The program has to be current before its uniforms are set.
    program.Use();
    program.SetProjectionMatrix(QMatrix4x4());
    program.SetViewMatrix(QMatrix4x4());
    program.SetModelMatrix(QMatrix4x4());
    program.SetNormalMatrix(QMatrix3x3());
    ClearThresholdMatrix(&program);
    program.SetConstColor(kShade);
    program.SetAlphaValue(1.0f);
    program.SetEnableLight(1.0f);
    program.SetColorMap(false, 0.0, 1.0);
    program.SetSelected(false);
    program.SetHighlighted(false);
    program.SetIsPreview(false);
}

void TestGLPolygonPack::listAndBuffersDrawAlike()
{
    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
    QVERIFY(program && program->isLinked());
    CPack pack;
    pack.SetGLFunctions(&m_gl);

    StartFrame(*program);
    pack.BuildShadedList();
    const quint32 list = pack.GetDisplayList(CDrawable::DisplayList_Shaded);
    // glGenLists reports failure as 0, while kNoList marks a list that was not built.
    QVERIFY(list != CDrawable::kNoList && list != 0);
    m_gl.glCallList(list);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage fromList = m_target.Grab();

    // Without a fresh clear, the list's picture would remain and hide a buffer draw that produced
    // nothing.
    StartFrame(*program);
    pack.UploadGeometry();
    QVERIFY(pack.Model() && pack.Model()->HasGeometry());
    pack.Model()->Bind();
    pack.Model()->DrawTriangles();
    pack.Model()->Release();
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage fromBuffers = m_target.Grab();

    // Both drew the lit quads: the gap between them and the border stay
    // clear, and the shading varies across a quad.
    QVERIFY(PixelIs(fromList, kSize / 2, kSize / 2, kGLPolygonPackClear));
    // Pixel 0 has its centre at 0.5 / 24 - 1 = -0.98, outside the quads' edge at -0.9.
    QVERIFY(PixelIs(fromList, 0, 0, kGLPolygonPackClear));
    const QColor left = fromList.pixelColor(kSize / 4, kSize / 2);
    QVERIFY(left != kGLPolygonPackClear);
    // Pixels (6, 12) and (18, 36) both lie in the left quad, near opposite corners with different
    // normals, so flat shading would fail here.
    QVERIFY(fromList.pixelColor(kSize / 8, kSize / 4) != fromList.pixelColor(kSize * 3 / 8, kSize * 3 / 4));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            QVERIFY2(PixelIs(fromBuffers, x, y, fromList.pixelColor(x, y), 1), qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    }
}

VORNA_GL_TEST_MAIN(TestGLPolygonPack)
#include "tst_gl_polygonpack.moc"
