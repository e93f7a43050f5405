// Drawing the structured surface through the real shader programs over the
// recording GL facade: only stale stages are sent, each family's draw calls
// and passes, the preview, the state version, the switch from display lists
// to buffers, one family at a time when several are switched on, and the
// contour list's blocks.
#include "doubles/recordedprogram.h"
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <memory>

namespace
{
const qint64 kSurfaceDrawViewer = 46;
const qint64 kSurfaceDrawItem = 1;
const IVector3D kSurfaceDrawDims(3, 3, 1);
constexpr double kSurfaceDrawTriangles = GL_TRIANGLES;
constexpr double kLineStrip = GL_LINE_STRIP;
constexpr double kSurfaceDrawPoints = GL_POINTS;

DVector3D SurfaceDrawLattice(qint64 i, qint64 j, qint64)
{
    return DVector3D(double(i), double(j), 0.0);
}

// Vectors from the scalar field's solution, so a file variable serves.
class CDrawProbe : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) override
    {
        return solution ? DVector3D(1.0, 0.0, 0.0) : CSurfaceDrawable::GetVector(u, v, solution);
    }
};

// The attribute locations given buffers, in order.
QVector<int> AttributesSent(const CRecordingGLFunctions &gl)
{
    QVector<int> locations;
    for (const SGLCall &call : gl.CallsNamed("glVertexAttribPointer"))
        locations << int(call.numbers[0]);
    return locations;
}

// (mode, count) of every glDrawElements.
QVector<QPair<double, double>> SurfaceDrawElementDraws(const CRecordingGLFunctions &gl)
{
    QVector<QPair<double, double>> draws;
    for (const SGLCall &call : gl.CallsNamed("glDrawElements"))
        draws << qMakePair(call.numbers[0], call.numbers[1]);
    return draws;
}
} // namespace

class TestSurfaceDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyStaleStagesAreSent();
    void polygonPasses_data();
    void polygonPasses();
    void previewDrawsThePolygonFamilyTwice_data();
    void previewDrawsThePolygonFamilyTwice();
    void listsOffSendsEverything();
    void emptiedIndexSetIsNotDrawn();
    void oneFamilyAtATime_data();
    void oneFamilyAtATime();
    void switchedFamilyBuildsItsOwnArrays();
    void vectorBuffers();
    void contourBuffersSettle();
    void contourListBlocks_data();
    void contourListBlocks();

private:
    std::unique_ptr<CDrawProbe> MakeSurface(int displayType);
    // The values sent to a uniform of the surface program, in order.
    QVector<double> UniformValues(SurfaceUniform_e uniform) const;

    CFrameDocumentHost m_host;
    CRecordingGLFunctions m_gl;
    std::unique_ptr<CSurfaceShaderProgram> m_surfaceProgram;
    std::unique_ptr<CVectorShaderProgram> m_vectorProgram;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    QVector<qint64> m_fields;
};

void TestSurfaceDraw::initTestCase()
{
    DocumentHost::Install(&m_host);
    // Registered with the shader manager under their ids.
    m_surfaceProgram = std::make_unique<CSurfaceShaderProgram>();
    m_vectorProgram = std::make_unique<CVectorShaderProgram>();
    for (CSurfaceShaderProgram *program : {static_cast<CSurfaceShaderProgram *>(m_surfaceProgram.get()),
                                           static_cast<CSurfaceShaderProgram *>(m_vectorProgram.get())}) {
        program->SetGLFunctions(&m_gl);
        program->ResolveUniformLocations();
    }
}

void TestSurfaceDraw::init()
{
    UseDisplayLists(false);
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceDrawViewer);
    QVERIFY(m_block->IsValid());
    QVERIFY(m_block->AddGrid(kSurfaceDrawItem, kSurfaceDrawDims, SurfaceDrawLattice) > 0);
    m_fields = m_block->AddFields(
        kSurfaceDrawItem, kSurfaceDrawDims,
        {{QStringLiteral("a"), VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return double(i); }},
         {QStringLiteral("b"), VariableLocation_Vertex, false, [](qint64, qint64 j, qint64) { return double(j); }}});
    QCOMPARE(m_fields.size(), 2);
    m_gl.ClearCalls();
}

void TestSurfaceDraw::cleanup()
{
    m_block.reset();
    UseDisplayLists(true);
}

std::unique_ptr<CDrawProbe> TestSurfaceDraw::MakeSurface(int displayType)
{
    auto surface = std::make_unique<CDrawProbe>(m_block->SimulationId(), kSurfaceDrawViewer, kSurfaceDrawItem, 2, IVector3D(1, 1, 1),
                                                IVector3D(1, 1, 1), kSurfaceDrawDims);
    surface->SetGLFunctions(&m_gl);
    surface->SetScalarVariableId(m_fields[0]);
    if (displayType == DisplayType_Vector)
        surface->SetVectorVariableId(m_fields[0]);
    surface->SetDisplayType(displayType);
    return surface;
}

QVector<double> TestSurfaceDraw::UniformValues(SurfaceUniform_e uniform) const
{
    QVector<double> values;
    const GLint location = m_surfaceProgram->GetLocation(uniform);
    for (const SGLCall &call : m_gl.CallsNamed("glUniform1f"))
        if (int(call.numbers[0]) == location)
            values << call.numbers[1];
    return values;
}

void TestSurfaceDraw::onlyStaleStagesAreSent()
{
    auto surface = MakeSurface(DisplayType_Shaded);
    const qint64 version = surface->GetStateVersion();
    QVERIFY(surface->IsDirty());
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({0, 1, 4, 2, 3}));
    QCOMPARE(m_gl.CountOf("glBufferData"), 8);
    QCOMPARE(surface->GetStateVersion(), version + 1);
    QVERIFY(!surface->IsDirty());

    // Nothing stale: nothing sent, the version stays.
    m_gl.ClearCalls();
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);
    QCOMPARE(surface->GetStateVersion(), version + 1);

    // The colours come from the program's colormap: no buffer.
    SColormap colormap = surface->GetColormap();
    colormap.index = 3;
    surface->SetColormap(colormap);
    QVERIFY(!surface->IsDirty());
    m_gl.ClearCalls();
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);

    // Another variable: its values alone.
    surface->SetScalarVariableId(m_fields[1]);
    QVERIFY(surface->IsDirty());
    m_gl.ClearCalls();
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({2}));
    QCOMPARE(m_gl.CountOf("glBufferData"), 1);
    QCOMPARE(surface->GetStateVersion(), version + 2);
    QCOMPARE(surface->GetValues()[3], 1.0f);
}

void TestSurfaceDraw::polygonPasses_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<double>("mode");
    QTest::addColumn<double>("count");
    // 3 x 3 lattice: 24 triangle indices, a 17-index wireframe strip, a
    // 9-index outline strip.
    QTest::newRow("shaded") << int(DisplayType_Shaded) << false << kSurfaceDrawTriangles << 24.0;
    QTest::newRow("shaded, overlay pass: the wireframe strip") << int(DisplayType_Shaded) << true << kLineStrip << 17.0;
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << false << kLineStrip << 17.0;
    QTest::newRow("outlines") << int(DisplayType_Outline) << false << kLineStrip << 9.0;
    QTest::newRow("nodes: every vertex of the strip") << int(DisplayType_Node) << false << kSurfaceDrawPoints << 17.0;
}

void TestSurfaceDraw::polygonPasses()
{
    QFETCH(int, displayType);
    QFETCH(bool, overlay);
    QFETCH(double, mode);
    QFETCH(double, count);
    auto surface = MakeSurface(displayType);
    surface->Prepare();
    surface->Draw(overlay);
    QCOMPARE(SurfaceDrawElementDraws(m_gl), (QVector<QPair<double, double>>{qMakePair(mode, count)}));
}

void TestSurfaceDraw::previewDrawsThePolygonFamilyTwice_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestSurfaceDraw::previewDrawsThePolygonFamilyTwice()
{
    QFETCH(bool, displayLists);
    UseDisplayLists(displayLists);
    auto surface = MakeSurface(DisplayType_Outline);
    surface->SetNodeVisible(true);
    DMatrix4x4 shift;
    shift.m[3] = 5.0; // row-major: x translation
    surface->SetPreviewTransform(STransform(shift));
    surface->SetPreviewVisible(true);
    surface->Prepare();
    surface->Draw(false);
    // With node-visible the outline's points (index set 2), then its strip;
    // again as the preview.
    if (displayLists) {
        QCOMPARE(m_gl.CountOf("glCallList"), 4);
    } else {
        QCOMPARE(SurfaceDrawElementDraws(m_gl), (QVector<QPair<double, double>>{qMakePair(kSurfaceDrawPoints, 9.0), qMakePair(kLineStrip, 9.0),
                                                                      qMakePair(kSurfaceDrawPoints, 9.0), qMakePair(kLineStrip, 9.0)}));
    }
    QCOMPARE(UniformValues(SurfaceUniform_IsPreview), QVector<double>({1.0, 0.0}));
    // The preview's model matrix: the item's placement, then the shift.
    const GLint model = m_surfaceProgram->GetLocation(SurfaceUniform_ModelMatrix);
    const QVector<SGLCall> matrices = m_gl.CallsNamed("glUniformMatrix4fv");
    QVERIFY(!matrices.isEmpty());
    QCOMPARE(int(matrices.last().numbers[0]), int(model));
    QMatrix4x4 expected;
    expected.translate(5.0f, 0.0f, 0.0f);
    QCOMPARE(matrices.last().numbers.mid(3), QVector<double>(expected.constData(), expected.constData() + 16));

    // Vectors are never drawn as a preview.
    auto arrows = MakeSurface(DisplayType_Vector);
    arrows->SetPreviewTransform(STransform(shift));
    arrows->SetPreviewVisible(true);
    arrows->Prepare();
    m_gl.ClearCalls();
    arrows->Draw(false);
    const GLint preview = m_vectorProgram->GetLocation(SurfaceUniform_IsPreview);
    for (const SGLCall &call : m_gl.CallsNamed("glUniform1f"))
        QVERIFY(!(int(call.numbers[0]) == preview && call.numbers[1] == 1.0));
}

// Display lists first, then buffers: the missing vertex array makes the
// surface dirty and everything is built and sent again.
void TestSurfaceDraw::listsOffSendsEverything()
{
    UseDisplayLists(true);
    auto surface = MakeSurface(DisplayType_Shaded);
    surface->Prepare();
    surface->Draw(false);
    QVERIFY(!surface->IsDirty());
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);

    UseDisplayLists(false);
    QVERIFY(surface->IsDirty());
    m_gl.ClearCalls();
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({0, 1, 4, 2, 3}));
    QCOMPARE(m_gl.CountOf("glGenVertexArrays"), 1);
    QVERIFY(!surface->IsDirty());
}

// A surface narrowed to one row has no triangles: the set's old buffer must
// not be drawn with its old count.
void TestSurfaceDraw::emptiedIndexSetIsNotDrawn()
{
    auto surface = MakeSurface(DisplayType_Shaded);
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(SurfaceDrawElementDraws(m_gl), (QVector<QPair<double, double>>{qMakePair(kSurfaceDrawTriangles, 24.0)}));
    surface->SetIndexSpace(kSurfaceDrawItem, IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(3, 1, 1));
    surface->Prepare();
    QVERIFY(surface->GetTriangleIndices().isEmpty());
    m_gl.ClearCalls();
    surface->Draw(false);
    QCOMPARE(m_gl.CountOf("glDrawElements"), 0);
}

void TestSurfaceDraw::oneFamilyAtATime_data()
{
    QTest::addColumn<bool>("outlines");
    QTest::addColumn<bool>("vectors");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("program");
    QTest::newRow("outlines over vectors and contours")
        << true << true << int(CSurface::SurfaceFamily_Polygons) << int(ShaderProgram_Surface);
    QTest::newRow("vectors over contours") << false << true << int(CSurface::SurfaceFamily_Vectors)
                                           << int(ShaderProgram_Vector);
    QTest::newRow("contours") << false << false << int(CSurface::SurfaceFamily_Contours)
                              << int(ShaderProgram_Surface);
}

// Flags restored together switch several families on; the first by
// precedence is built, sent and drawn alone.
void TestSurfaceDraw::oneFamilyAtATime()
{
    QFETCH(bool, outlines);
    QFETCH(bool, vectors);
    QFETCH(int, family);
    QFETCH(int, program);
    auto surface = MakeSurface(DisplayType_Contour);
    surface->SetColormapRange(qMakePair(1.0, 3.0));
    surface->SetVectorVariableId(m_fields[0]);
    surface->ApplyDisplayType(DisplayType_Contour);
    surface->SetDrawContours(true);
    surface->SetDrawVectors(vectors);
    surface->SetDrawOutlines(outlines);
    QCOMPARE(int(surface->ShownFamily()), family);
    QCOMPARE(surface->GetShaderProgramId(), program);
    surface->Prepare();
    surface->Draw(false);
    QVERIFY(!surface->IsDirty());
    QCOMPARE(m_gl.CountOf("glGenVertexArrays"), 1);
    switch (family) {
    case CSurface::SurfaceFamily_Polygons:
        // The lattice's arrays, its outline strip drawn.
        QCOMPARE(surface->GetPositions().size(), 9);
        QCOMPARE(SurfaceDrawElementDraws(m_gl), (QVector<QPair<double, double>>{qMakePair(kLineStrip, 9.0)}));
        break;
    case CSurface::SurfaceFamily_Vectors:
        QCOMPARE(surface->GetPositions().size(), 45);
        QCOMPARE(SurfaceDrawElementDraws(m_gl), (QVector<QPair<double, double>>{qMakePair(double(GL_LINES), 9.0 * 14.0)}));
        break;
    default:
        QCOMPARE(m_gl.CountOf("glDrawElements"), 0);
        QCOMPARE(m_gl.CountOf("glDrawArrays"), 1);
        break;
    }
}

// Vectors drawn, then the flags switched one by one to the shaded face and
// a new variable chosen: the face must not be compiled from the glyph
// indices, which run five times past the points.
void TestSurfaceDraw::switchedFamilyBuildsItsOwnArrays()
{
    UseDisplayLists(true);
    auto surface = MakeSurface(DisplayType_Vector);
    surface->Prepare();
    surface->Draw(false);
    QVERIFY(!surface->IsDirty());
    surface->SetDrawVectors(false);
    surface->SetDrawShaded(true);
    surface->SetScalarVariableId(m_fields[1]);
    QVERIFY(surface->IsDirty());
    surface->Prepare();
    QCOMPARE(surface->GetWireIndices().size(), 17);
    QCOMPARE(surface->GetTriangleIndices().size(), 24);
    m_gl.ClearCalls();
    surface->Draw(false);
    QVERIFY(surface->GetDisplayList(CDrawable::DisplayList_Shaded) != CDrawable::kNoList);
    QVERIFY(!surface->IsDirty());
}

void TestSurfaceDraw::vectorBuffers()
{
    auto surface = MakeSurface(DisplayType_Vector);
    const qint64 version = surface->GetStateVersion();
    surface->Prepare();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({0, 1, 4, 6, 2, 3, 5}));
    QCOMPARE(surface->GetStateVersion(), version + 1);
    QVERIFY(!surface->IsDirty());
    // A new vector variable: the vectors alone.
    surface->SetVectorVariableId(m_fields[1]);
    surface->Prepare();
    m_gl.ClearCalls();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({5}));
    QCOMPARE(surface->GetStateVersion(), version + 2);
}

// The contour lines once sent leave the surface clean, and their thresholds
// (one per lattice point) never go to the segments' model.
void TestSurfaceDraw::contourBuffersSettle()
{
    auto surface = MakeSurface(DisplayType_Contour);
    surface->SetColormapRange(qMakePair(1.0, 3.0));
    surface->SetContourCount(4);
    const qint64 version = surface->GetStateVersion();
    surface->Prepare();
    QVERIFY(!surface->GetPositions().isEmpty());
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({0, 1, 4, 2}));
    const QVector<SGLCall> draws = m_gl.CallsNamed("glDrawArrays");
    QCOMPARE(draws.size(), 1);
    QCOMPARE(draws[0].numbers, QVector<double>({double(GL_LINES), 0.0, double(surface->GetPositions().size())}));
    QCOMPARE(surface->GetStateVersion(), version + 1);
    QVERIFY(!surface->IsDirty());

    // A new count: the lines again, whole.
    surface->SetContourCount(2);
    QVERIFY(surface->IsDirty());
    surface->Prepare();
    m_gl.ClearCalls();
    surface->Draw(false);
    QCOMPARE(AttributesSent(m_gl), QVector<int>({0, 1, 4, 2}));
    QCOMPARE(surface->GetStateVersion(), version + 2);
    QVERIFY(!surface->IsDirty());
}

void TestSurfaceDraw::contourListBlocks_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("blocks");
    // 4 segments, 8 end points.
    QTest::newRow("the whole list") << qint64(2147483647) << 1;
    QTest::newRow("odd limit rounds down to whole segments") << qint64(5) << 2;
    QTest::newRow("one segment per block") << qint64(1) << 4;
}

void TestSurfaceDraw::contourListBlocks()
{
    QFETCH(qint64, limit);
    QFETCH(int, blocks);
    UseDisplayLists(true);
    auto surface = MakeSurface(DisplayType_Contour);
    // Values 1, 2, 3 row by row, levels 1, 2, 3: two segments along row 1
    // at level 1 and two along row 2 at level 2.
    surface->SetColormapRange(qMakePair(1.0, 3.0));
    surface->SetContourCount(2);
    surface->Prepare();
    const QVector<float> values = surface->GetValues();
    QCOMPARE(values, QVector<float>({1, 1, 1, 1, 2, 2, 2, 2}));
    m_gl.ClearCalls();
    surface->BuildContourList(limit);
    QCOMPARE(m_gl.CountOf("glBegin"), blocks);
    // Every block holds whole segments, and "a_value" goes out only when
    // it changes.
    int inBlock = 0;
    QVector<double> sent;
    for (const SGLCall &call : m_gl.Calls()) {
        if (call.name == "glBegin") {
            QCOMPARE(call.numbers[0], double(GL_LINES));
            inBlock = 0;
        } else if (call.name == "glVertex3f") {
            ++inBlock;
        } else if (call.name == "glEnd") {
            QCOMPARE(inBlock % 2, 0);
        } else if (call.name == "glVertexAttrib1f" && call.numbers[0] == 2.0) {
            sent << call.numbers[1];
        }
    }
    QCOMPARE(m_gl.CountOf("glVertex3f"), 8);
    QCOMPARE(sent, QVector<double>({1.0, 2.0}));
}

QTEST_GUILESS_MAIN(TestSurfaceDraw)
#include "tst_surfacedraw.moc"
