// The three shader programs on a real context of the views' format: they
// build and link, and known scenes drawn through raw models give known
// pixels.

#include "gltestsupport.h"

#include "core/services/preferences.h"
#include "view/contextglfunctions.h"
#include "view/rawmodel.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

#include <QOpenGLFunctions>

#include <cmath>
#include <limits>

namespace
{
// The arrow test needs this width: its last column starts at 58 and is checked at 58 + 5 = 63, the
// last pixel.
constexpr int kSize = 64;
// Differs from every colour the programs are expected to draw, so an untouched pixel can be told
// from a drawn one.
const QColor kClear(51, 102, 153);
// Expected for values that have no place in the colour map: not a number, infinite, or of
// magnitude 1e30.
const QColor kNan(255, 102, 178);
const QColor kConstant(200, 100, 50);
const QColor kMapLow(255, 0, 0);
const QColor kMapMiddle(0, 255, 0);
const QColor kMapHigh(0, 0, 255);

// One vertex of a test quad.
struct SVertex
{
    // Without defaults, because Quad fills them in. The other defaults describe a plain face
    // vertex that looks towards the viewer.
    float x, y;
    float value = 0.0f;
    float threshold = 0.0f;
    float outline = 0.0f;
    float normal[3] = {0.0f, 0.0f, 1.0f};
};

// Uploads the vertices (quads of four, each as two triangles) into model.
void UploadQuads(CSurfaceRawModel &model, const QVector<SVertex> &vertices)
{
    // One tightly packed array for each attribute. The strides below follow from that: 12 bytes
    // for three floats, 4 bytes for one.
    QVector<float> positions, normals, values, thresholds, outlines;
    for (const SVertex &v : vertices) {
        positions << v.x << v.y << 0.0f;
        normals << v.normal[0] << v.normal[1] << v.normal[2];
        values << v.value;
        // Only the first of the three threshold components is used; the matrix set by the
        // threshold test picks out that one.
        thresholds << v.threshold << 0.0f << 0.0f;
        outlines << v.outline;
    }
    const int count = vertices.size();
    // The first argument is the attribute location, written as a bare number. The
    // attributeLocations test holds the shaders to these numbers.
    model.UploadAttribute(0, 3, 12, count, positions.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(1, 3, 12, count, normals.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(2, 1, 4, count, values.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(3, 3, 12, count, thresholds.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(4, 1, 4, count, outlines.constData(), GL_FLOAT, GL_STATIC_DRAW);
    QVector<quint32> triangles;
    // Adding 3 to first, instead of taking it from count, keeps the unsigned comparison right for
    // an empty list. An incomplete last quad is left out. The second quad of eight vertices gives
    // 4, 5, 6 and 4, 6, 7.
    for (quint32 first = 0; first + 3 < quint32(count); first += 4)
        triangles << first << first + 1 << first + 2 << first << first + 2 << first + 3;
    // List 1 holds the triangles that DrawTriangles draws; the arrow test puts its lines into list
    // 0.
    model.UploadIndices(triangles, 1);
    model.SetIndexCount(1, triangles.size());
}

// A quad from x0 to x1 over the whole height, every vertex like v.
QVector<SVertex> Quad(float x0, float x1, SVertex v)
{
    // The corners run counterclockwise from the bottom left, so 0 and 3 lie at x0 while 1 and 2
    // lie at x1. The threshold test relies on this order when it changes single corners.
    QVector<SVertex> quad;
    for (const auto &corner : {std::make_pair(x0, -1.0f), std::make_pair(x1, -1.0f), std::make_pair(x1, 1.0f),
                               std::make_pair(x0, 1.0f)}) {
        v.x = corner.first;
        v.y = corner.second;
        quad << v;
    }
    return quad;
}

// Normalized device coordinates of the centre of pixel (x, y), rows from
// the top.
QPointF PixelCentre(int x, int y, int size)
{
    // The half moves from the pixel's corner to its centre. Pixel (2, 2) of 64 gives 2.5 / 64 * 2
    // - 1 = -0.921875 across and 0.921875 up.
    return QPointF((x + 0.5) / size * 2.0 - 1.0, 1.0 - (y + 0.5) / size * 2.0);
}
} // namespace

// One offscreen target and one set of programs serve all the tests, so settings made by one test
// last into the next. The drawing tests therefore set the uniforms they depend on before they
// draw.
class TestGlShaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contextHasCompatibilityProfile();
    void attributeLocations_data();
    void attributeLocations();
    void activeUniforms_data();
    void activeUniforms();
    void colourMapValues_data();
    void colourMapValues();
    void thresholdDiscards_data();
    void thresholdDiscards();
    void surfaceLighting_data();
    void surfaceLighting();
    void highlightOnOutlineOnly();
    void vectorSkip();
    void silhouetteRing_data();
    void silhouetteRing();

private:
    CSurfaceShaderProgram *Surface() const;
    // Resets the per-draw uniforms of program to a plain unlit constant
    // colour.
    void PrepareSurfaceProgram(CSurfaceShaderProgram &program);
    QImage DrawSurface(const QVector<SVertex> &vertices);

    CGLTestTarget m_target;
    CContextGLFunctions m_gl;
};

CSurfaceShaderProgram *TestGlShaders::Surface() const
{
    // The manager keeps the program; the cast gives null if the program is of another class.
    return qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
}

void TestGlShaders::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    // The target comes first because it brings the context, and OpenGL functions can be looked up
    // only in a current context.
    QVERIFY(m_target.Create(QSize(kSize, kSize)));
    QVERIFY(m_gl.Initialize());

    // The start-up of a view: programs built, state set, the colour-map
    // texture bound on unit 0.
    CShaderManager::Instance()->CreatePrograms();
    GLuint texture = 0;
    QCOMPARE(ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture),
             ViewStartup_Ok);
    // Checked after the start-up has run, for each of the three programs by its id.
    for (const int id : {1, 2, 3})
        QVERIFY(CShaderManager::Instance()->GetProgram(id)->isLinked());

    // A colour map as the drawables load it: red at the low end, blue at the
    // high end, green between.
    QVector<uchar> texels(1024 * 3, 0);
    // Only the two end texels differ from green, so red or blue in a result means that the value
    // hit the very end of the range.
    for (int i = 0; i < 1024; ++i) {
        const QColor c = i == 0 ? kMapLow : (i == 1023 ? kMapHigh : kMapMiddle);
        texels[3 * i] = uchar(c.red());
        texels[3 * i + 1] = uchar(c.green());
        texels[3 * i + 2] = uchar(c.blue());
    }
    // Fills whichever texture is bound, here the one the start-up left on unit 0. A row is 3072
    // bytes, a multiple of 4, so OpenGL's default row alignment adds no padding.
    m_gl.glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.constData());
    // An error flag stays set until it is read, so this also catches errors of earlier calls.
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
}

void TestGlShaders::contextHasCompatibilityProfile()
{
    const QSurfaceFormat format = m_target.Context().format();
    QCOMPARE(format.profile(), QSurfaceFormat::CompatibilityProfile);
    // Pairs compare the major number first and the minor number only when the major ones are
    // equal.
    QVERIFY(format.version() >= qMakePair(2, 1));
    QVERIFY(m_gl.HasCompatibilityFunctions());
    const QString info = ViewStartup::SystemInfo(m_gl);
    // Sections count from 0, so this is the fifth line of the text. It has to go on after its
    // first 23 characters.
    QVERIFY2(!info.section(QLatin1Char('\n'), 4, 4).mid(23).isEmpty(), qPrintable(info));
}

void TestGlShaders::attributeLocations_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<int>("location");

    // These two programs share locations 0 to 3, so one upload layout for position, normal, value
    // and threshold fits both. They differ from 4 on.
    for (const int id : {int(ShaderProgram_Surface), int(ShaderProgram_Vector)}) {
        const char *name = id == ShaderProgram_Surface ? "surface" : "vector";
        QTest::addRow("%s a_position", name) << id << QByteArray("a_position") << 0;
        QTest::addRow("%s a_normal", name) << id << QByteArray("a_normal") << 1;
        QTest::addRow("%s a_value", name) << id << QByteArray("a_value") << 2;
        QTest::addRow("%s a_threshold", name) << id << QByteArray("a_threshold") << 3;
    }
    QTest::newRow("surface a_isOutline") << int(ShaderProgram_Surface) << QByteArray("a_isOutline") << 4;
    QTest::newRow("vector a_vector") << int(ShaderProgram_Vector) << QByteArray("a_vector") << 5;
    QTest::newRow("vector a_ij") << int(ShaderProgram_Vector) << QByteArray("a_ij") << 6;
    QTest::newRow("silhouette a_position") << int(ShaderProgram_Silhouette) << QByteArray("a_position") << 0;
    // Location 1 is the normal in the other two programs. A model made for the silhouette must
    // upload its texture coordinates there.
    QTest::newRow("silhouette a_texCoord") << int(ShaderProgram_Silhouette) << QByteArray("a_texCoord") << 1;
}

void TestGlShaders::attributeLocations()
{
    QFETCH(int, program);
    QFETCH(QByteArray, attribute);
    QFETCH(int, location);
    // An attribute the linker dropped has location -1, so one that is declared but no longer used
    // fails as well.
    QCOMPARE(CShaderManager::Instance()->GetProgram(program)->attributeLocation(attribute.constData()), location);
}

void TestGlShaders::activeUniforms_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("uniform");
    QTest::addColumn<bool>("active");

    // The arrow uniforms belong to the vector program; lighting, outlines
    // and the mask to the surface program.
    const QVector<SurfaceUniform_e> vectorOnly = {SurfaceUniform_VecPlane, SurfaceUniform_VecHeadScale,
                                                  SurfaceUniform_VecBodyScale, SurfaceUniform_VecSkip};
    const QVector<SurfaceUniform_e> surfaceOnly = {
        SurfaceUniform_OutlineColor,  SurfaceUniform_HighlightOutlineOnly, SurfaceUniform_UseOutlineColor,
        SurfaceUniform_MaskMode,      SurfaceUniform_MaskColor,            SurfaceUniform_OutlineSelectMode,
        SurfaceUniform_NormalMatrix,  SurfaceUniform_AlphaValue,           SurfaceUniform_EnableLight};
    // Runs over the whole enumeration, so a uniform added later is expected in both programs until
    // it is put into one of the lists above.
    for (int u = 0; u < SurfaceUniform_Count; ++u) {
        const auto uniform = SurfaceUniform_e(u);
        QTest::addRow("surface %d", u) << int(ShaderProgram_Surface) << u << !vectorOnly.contains(uniform);
        QTest::addRow("vector %d", u) << int(ShaderProgram_Vector) << u << !surfaceOnly.contains(uniform);
    }
}

void TestGlShaders::activeUniforms()
{
    QFETCH(int, program);
    QFETCH(int, uniform);
    QFETCH(bool, active);
    // The vector program is of the same class as the surface program, so the cast must succeed for
    // both ids.
    auto *surface = qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(program));
    QVERIFY(surface);
    // OpenGL gives -1 for a uniform the program does not have, and also for one that the linker
    // found unused.
    QCOMPARE(surface->GetLocation(SurfaceUniform_e(uniform)) != -1, active);
}

void TestGlShaders::PrepareSurfaceProgram(CSurfaceShaderProgram &program)
{
    // Comes first, because uniforms are set on the program in use. The program also stays in use
    // afterwards, which DrawSurface needs.
    program.Use();
    // With identity matrices the vertex positions are already normalized device coordinates: -1 to
    // 1 spans the 64 pixels.
    program.SetProjectionMatrix(QMatrix4x4());
    program.SetViewMatrix(QMatrix4x4());
    program.SetModelMatrix(QMatrix4x4());
    program.SetNormalMatrix(QMatrix3x3());
    QMatrix3x3 noThreshold;
    // A new QMatrix3x3 is the identity, not zero. With zeros the threshold and both its limits are
    // 0, and nothing is discarded.
    noThreshold.fill(0.0f);
    program.SetThresholdMatrix(noThreshold);
    program.SetConstColor(kConstant);
    program.SetAlphaValue(1.0f);
    // Without light the drawn colour equals the constant colour, so tests can compare it directly.
    program.SetEnableLight(0.0f);
    program.SetColorMap(false, 0.0, 1.0);
    // The flags from here on would otherwise keep what the previous test set, such as the
    // highlight of highlightOnOutlineOnly.
    program.SetSelected(false);
    program.SetHighlighted(false);
    program.SetIsPreview(false);
    program.SetHighlightOutlineOnly(false);
    program.SetMaskMode(false);
    program.SetOutlineSelectMode(false);
}

QImage TestGlShaders::DrawSurface(const QVector<SVertex> &vertices)
{
    // Does not choose a program: the caller must have called PrepareSurfaceProgram, and made its
    // own settings after it.
    m_gl.glClearColor(float(kClear.redF()), float(kClear.greenF()), float(kClear.blueF()), 1.0f);
    // The quads all lie at z = 0, so the depth left by an earlier draw has to go along with its
    // colours.
    m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CSurfaceRawModel model;
    UploadQuads(model, vertices);
    model.Bind();
    model.DrawTriangles();
    model.Release();
    return m_target.Grab();
}

void TestGlShaders::colourMapValues_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QColor>("colour");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("NaN") << nan << kNan;
    // Together with 9e29 in the last row this pins down the limit: 1e30 already counts as no
    // value, while 9e29 is still clamped to the high end.
    QTest::newRow("1e30") << 1e30f << kNan;
    QTest::newRow("-1e30") << -1e30f << kNan;
    QTest::newRow("infinity") << inf << kNan;
    QTest::newRow("-infinity") << -inf << kNan;
    QTest::newRow("minimum") << 2.0f << kMapLow;
    QTest::newRow("maximum") << 6.0f << kMapHigh;
    // (4 - 2) / (6 - 2) = 0.5, far from both end texels.
    QTest::newRow("middle") << 4.0f << kMapMiddle;
    QTest::newRow("below the range") << -7.0f << kMapLow;
    QTest::newRow("far above the range") << 9e29f << kMapHigh;
}

void TestGlShaders::colourMapValues()
{
    QFETCH(float, value);
    QFETCH(QColor, colour);
    CSurfaceShaderProgram *program = Surface();
    PrepareSurfaceProgram(*program);
    program->SetColorMap(true, 2.0, 6.0);
    SVertex vertex;
    vertex.value = value;
    const QImage image = DrawSurface(Quad(-1.0f, 1.0f, vertex));
    // The first and last points lie in different triangles of the quad, on either side of the
    // diagonal from bottom left to top right.
    QVERIFY(PixelIs(image, 5, 5, colour));
    QVERIFY(PixelIs(image, kSize / 2, kSize / 2, colour));
    QVERIFY(PixelIs(image, kSize - 3, kSize - 7, colour));
}

void TestGlShaders::thresholdDiscards_data()
{
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<bool>("leftDrawn");
    QTest::addColumn<bool>("rightDrawn");

    // The threshold runs from 0 at the left edge to 1 at the right.
    QTest::newRow("below the minimum") << 0.5f << 2.0f << false << true;
    QTest::newRow("above the maximum") << -1.0f << 0.5f << true << false;
    QTest::newRow("inside") << -1.0f << 2.0f << true << true;
}

void TestGlShaders::thresholdDiscards()
{
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(bool, leftDrawn);
    QFETCH(bool, rightDrawn);
    CSurfaceShaderProgram *program = Surface();
    PrepareSurfaceProgram(*program);
    QMatrix3x3 threshold;
    threshold.fill(0.0f);
    // Column 0 belongs to the first threshold component: row 0 switches it on, row 1 holds its
    // minimum and row 2 its maximum. The zeros elsewhere leave the other two components out.
    threshold(0, 0) = 1.0f;
    threshold(1, 0) = minimum;
    threshold(2, 0) = maximum;
    program->SetThresholdMatrix(threshold);
    QVector<SVertex> quad = Quad(-1.0f, 1.0f, SVertex());
    // Corners 1 and 2 are the right-hand ones, so the value is interpolated from left to right
    // across the quad.
    quad[1].threshold = 1.0f;
    quad[2].threshold = 1.0f;
    const QImage image = DrawSurface(quad);
    // The threshold is 8.5 / 64 = 0.13 here and 56.5 / 64 = 0.88 at the right-hand point. A
    // minimum of 0.5 thus drops the left one only, and a maximum of 0.5 the right one only.
    QVERIFY(PixelIs(image, 8, kSize / 2, leftDrawn ? kConstant : kClear));
    QVERIFY(PixelIs(image, kSize - 8, kSize / 2, rightDrawn ? kConstant : kClear));
}

void TestGlShaders::surfaceLighting_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<double>("brightness");

    // A normal without length has no direction to light from, and gives the full colour.
    QTest::newRow("zero-length normal") << QVector3D(0, 0, 0) << 1.0;
    // The length of 3 must not matter: the normal is normalized before it is used.
    QTest::newRow("facing the eye") << QVector3D(0, 0, 3) << 1.0;
    // As bright as a face towards the eye: surfaces are lit from both sides.
    QTest::newRow("facing away") << QVector3D(0, 0, -1) << 1.0;
    // A share of 0.15 is constant and 0.85 goes with the cosine of the tilt. At 45 degrees that is
    // 0.85 * 0.7071 + 0.15 = 0.751, which turns the red of 200 into 150.
    QTest::newRow("tilted 45 degrees") << QVector3D(1, 0, 1) << 0.85 * std::sqrt(0.5) + 0.15;
    QTest::newRow("edge on") << QVector3D(0, 1, 0) << 0.15;
}

void TestGlShaders::surfaceLighting()
{
    QFETCH(QVector3D, normal);
    QFETCH(double, brightness);
    CSurfaceShaderProgram *program = Surface();
    PrepareSurfaceProgram(*program);
    // Must follow PrepareSurfaceProgram, which switches the light off.
    program->SetEnableLight(1.0f);
    SVertex vertex;
    vertex.normal[0] = normal.x();
    vertex.normal[1] = normal.y();
    vertex.normal[2] = normal.z();
    const QImage image = DrawSurface(Quad(-1.0f, 1.0f, vertex));
    const QColor expected(qRound(kConstant.red() * brightness), qRound(kConstant.green() * brightness),
                          qRound(kConstant.blue() * brightness));
    QVERIFY(PixelIs(image, kSize / 2, kSize / 2, expected));
}

void TestGlShaders::highlightOnOutlineOnly()
{
    // A face (left) and its outline (right), highlighted on the outline
    // only: the face keeps its colour-map colour.
    CSurfaceShaderProgram *program = Surface();
    PrepareSurfaceProgram(*program);
    // The vertices have the value 0, the low end of this range, so a face that is not highlighted
    // is red.
    program->SetColorMap(true, 0.0, 1.0);
    program->SetHighlighted(true);
    program->SetHighlightOutlineOnly(true);
    SVertex outline;
    outline.outline = 1.0f;
    // Eight vertices in one draw: the face fills pixel columns 0 to 31 and the outline 32 to 63.
    // The rule has to tell them apart by the vertex attribute alone.
    const QImage image = DrawSurface(Quad(-1.0f, 0.0f, SVertex()) + Quad(0.0f, 1.0f, outline));
    QVERIFY(PixelIs(image, 8, kSize / 2, kMapLow));
    // The test sets no highlight colour itself; the one from the preferences is expected.
    QVERIFY(PixelIs(image, kSize - 8, kSize / 2, CPreferences::Instance()->GetHighlightColor()));

    // Without the outline-only rule the whole face is highlighted.
    program->SetHighlightOutlineOnly(false);
    const QImage whole = DrawSurface(Quad(-1.0f, 0.0f, SVertex()));
    QVERIFY(PixelIs(whole, 8, kSize / 2, CPreferences::Instance()->GetHighlightColor()));
}

void TestGlShaders::vectorSkip()
{
    auto *program = qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Vector));
    QVERIFY(program);
    // Also sets uniforms that the vector program does not have, such as the mask mode. OpenGL
    // ignores values set at location -1.
    PrepareSurfaceProgram(*program);
    program->SetVecPlane(0.0f);
    program->SetVecBodyScale(1.0f);
    // A head scale of 0 leaves the bare line, so the pixels to expect are just those of the shaft.
    program->SetVecHeadScale(0.0f);
    program->SetVecSkip(2.0f);

    // Arrows of 4 pixels pointing right, each at its own place: (I, J,
    // pixel x, pixel y, drawn).
    struct SArrow
    {
        int i, j, x, y;
        bool drawn;
    };
    QVector<SArrow> arrows;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j)
            arrows.append({i, j, 2 + 8 * i, 2 + 8 * j, i % 3 == 0 && j % 3 == 0});
    // An index of -1 does not hold an arrow back, though it is no multiple of 3: the other index,
    // here 3, decides. The two dropped arrows fail by their 1 and their 4. Column 58 is clear of
    // the grid, whose last arrows end at 54.
    arrows.append({-1, 3, 58, 10, true});
    arrows.append({-2, 1, 58, 20, false});
    arrows.append({3, -1, 58, 30, true});
    arrows.append({4, -5, 58, 40, false});

    QVector<float> positions, vectors, ij, zeros, values;
    QVector<quint32> lines;
    // One pixel is 2 / 64 wide in normalized device coordinates, so 4 pixels are 0.125.
    const float arrowLength = 4.0f * 2.0f / kSize;
    for (const SArrow &arrow : arrows) {
        const QPointF base = PixelCentre(arrow.x, arrow.y, kSize);
        // Both vertices of an arrow get the same base position and the same vector. Only the role,
        // 0 or 1, lets the shader tell the two ends of the line apart.
        for (int role = 0; role < 2; ++role) {
            // Taken before the position is appended, so it is the index of the vertex about to be
            // added.
            lines << quint32(positions.size() / 3);
            positions << float(base.x()) << float(base.y()) << 0.0f;
            vectors << arrowLength << 0.0f << 0.0f;
            ij << float(arrow.i) << float(arrow.j) << float(role);
            zeros << 0.0f << 0.0f << 0.0f;
            values << 0.0f;
        }
    }
    // There is one value for each vertex, while the other arrays hold three floats: 53 arrows make
    // 106 vertices.
    const int count = values.size();
    CSurfaceRawModel model;
    model.UploadAttribute(0, 3, 12, count, positions.constData(), GL_FLOAT, GL_STATIC_DRAW);
    // Normals and thresholds share this array, as both are three zeros for each vertex.
    model.UploadAttribute(1, 3, 12, count, zeros.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(2, 1, 4, count, values.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(3, 3, 12, count, zeros.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(5, 3, 12, count, vectors.constData(), GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(6, 3, 12, count, ij.constData(), GL_FLOAT, GL_STATIC_DRAW);
    // Lines go into list 0, which DrawElements with GL_LINES draws below.
    model.UploadIndices(lines, 0);
    model.SetIndexCount(0, lines.size());

    m_gl.glClearColor(float(kClear.redF()), float(kClear.greenF()), float(kClear.blueF()), 1.0f);
    m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    model.Bind();
    model.DrawElements(GL_LINES);
    model.Release();
    const QImage image = m_target.Grab();

    for (const SArrow &arrow : arrows) {
        const QColor expected = arrow.drawn ? kConstant : kClear;
        // Two pixels on is the middle of the shaft. Five pixels on is past the tip, but still
        // short of the next arrow 8 pixels away.
        QVERIFY2(PixelIs(image, arrow.x + 2, arrow.y, expected),
                 qPrintable(QStringLiteral("arrow I %1, J %2").arg(arrow.i).arg(arrow.j)));
        // Nothing beyond the tip.
        QVERIFY(PixelIs(image, arrow.x + 5, arrow.y, kClear));
    }
}

void TestGlShaders::silhouetteRing_data()
{
    QTest::addColumn<float>("thickness");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<int>("reach");

    // A thickness above 6 is cut off there, so the seventh pixel out must stay clear although 10
    // was asked for.
    QTest::newRow("thickness 10 stops at 6 pixels") << 10.0f << false << 6;
    QTest::newRow("thickness 3") << 3.0f << false << 3;
    QTest::newRow("highlighted, thickness 2") << 2.0f << true << 2;
}

void TestGlShaders::silhouetteRing()
{
    QFETCH(float, thickness);
    QFETCH(bool, highlighted);
    QFETCH(int, reach);

    // A mask the size of the target with a covered square of 16 pixels.
    constexpr int first = 24;
    constexpr int last = 39;
    QVector<uchar> mask(kSize * kSize * 4, 0);
    for (int y = first; y <= last; ++y)
        for (int x = first; x <= last; ++x)
            mask[4 * (y * kSize + x) + (highlighted ? 1 : 0)] = 255;
    QOpenGLFunctions *f = m_target.Context().functions();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    // Unit 1 keeps the colour map on unit 0 bound for the other tests. For the same reason unit 0
    // is made active again after the upload.
    f->glActiveTexture(GL_TEXTURE1);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    // Without a filter that needs no mipmaps the texture would be incomplete, as only level 0 is
    // uploaded. Taking the nearest texel also keeps the edge of the mask sharp, so the reach can
    // be checked to the pixel.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, mask.constData());
    f->glActiveTexture(GL_TEXTURE0);

    auto *program =
        qobject_cast<CSilhouetteShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Silhouette));
    QVERIFY(program);
    program->Use();
    // The number of the texture unit chosen above, not the name of the texture.
    program->SetMaskTexture(1);
    // The step from one texel to the next in texture coordinates. Mask and target have the same
    // size, so it is also one pixel on the target.
    program->SetTexelSize(1.0f / kSize, 1.0f / kSize);
    program->SetThickness(thickness);
    const QColor select(255, 0, 255);
    const QColor highlight(255, 255, 0);
    program->SetSelectColor(select);
    program->SetHighlightColor(highlight);

    // Covers the whole target, and the coordinates below run from 0 to 1 with it, so each pixel
    // falls on its own texel of the mask.
    const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const float coordinates[] = {0, 0, 1, 0, 1, 1, 0, 1};
    CSurfaceRawModel quad;
    quad.UploadAttribute(0, 3, 12, 4, positions, GL_FLOAT, GL_STATIC_DRAW);
    quad.UploadAttribute(1, 2, 8, 4, coordinates, GL_FLOAT, GL_STATIC_DRAW);
    quad.UploadIndices({0, 1, 2, 0, 2, 3}, 1);
    quad.SetIndexCount(1, 6);
    m_gl.glClearColor(float(kClear.redF()), float(kClear.greenF()), float(kClear.blueF()), 1.0f);
    m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    quad.Bind();
    quad.DrawTriangles();
    quad.Release();
    const QImage image = m_target.Grab();
    // Deleted only after the image has been read back. Deleting it also unbinds it from the
    // current context.
    f->glDeleteTextures(1, &texture);

    const QColor ring = highlighted ? highlight : select;
    // (24 + 39) / 2 = 31, a line through the square that serves as the row for the left and right
    // sides and as the column for the top and bottom.
    const int row = (first + last) / 2;
    // The covered pixels stay clear; the ring reaches exactly reach pixels
    // out on every side.
    QVERIFY(PixelIs(image, row, row, kClear));
    QVERIFY(PixelIs(image, first, row, kClear));
    for (int d = 1; d <= reach; ++d) {
        QVERIFY(PixelIs(image, first - d, row, ring));
        QVERIFY(PixelIs(image, last + d, row, ring));
        QVERIFY(PixelIs(image, row, first - d, ring));
        QVERIFY(PixelIs(image, row, last + d, ring));
    }
    // One pixel further out the ring must have ended. With the loop above this fixes its width
    // exactly; for a reach of 3 the left side is drawn at 21 to 23 and clear at 20.
    QVERIFY(PixelIs(image, first - reach - 1, row, kClear));
    QVERIFY(PixelIs(image, last + reach + 1, row, kClear));
    QVERIFY(PixelIs(image, row, first - reach - 1, kClear));
    QVERIFY(PixelIs(image, row, last + reach + 1, kClear));
}

VORNA_GL_TEST_MAIN(TestGlShaders)
#include "tst_gl_shaders.moc"
