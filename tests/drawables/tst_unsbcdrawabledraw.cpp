// What the boundary drawable's Draw sends through the recording GL facade:
// the parts of the faces per display, the preview pass, the arrows' array
// check, which stages are re-sent, and the contour lines on both paths.

#include "unsbcfixture.h"

#include "frame/framedocumenthost.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <memory>

namespace
{
// Prepares a boundary drawable, lets it draw through a recorder instead of a real GL context, and
// checks which calls came out. Indexed and array draws are read as mode and count, while display
// lists are read back as the immediate-mode primitives compiled into them. The recorder and both
// shader programs serve the whole run, and the zone is rebuilt for every data row. Since calls
// pile up in the recorder, a test clears them before a step it wants to count alone. Data goes out
// in Draw and not in Prepare, so a count of uploads is taken after drawing.
constexpr qint64 kUnsBCDrawableDrawViewer = 92;
// Kept as doubles because the recorder stores all call arguments that way, so they compare without
// a cast.
constexpr double kPoints = GL_POINTS;
constexpr double kLines = GL_LINES;
constexpr double kTriangles = GL_TRIANGLES;
using Draws = QVector<QPair<double, double>>;

// The first two arguments of glDrawElements are the mode and the index count. The pairs keep the
// order of the calls, so tests can check the sequence of passes too.
Draws ElementDraws(const CRecordingGLFunctions &gl)
{
    Draws draws;
    for (const SGLCall &call : gl.CallsNamed("glDrawElements"))
        draws << qMakePair(call.numbers[0], call.numbers[1]);
    return draws;
}

// The immediate-mode primitives compiled: mode and the positions sent.
struct SPrimitive
{
    double mode = 0;
    QVector<DVector3D> points;
    QVector<double> values;
};

// A glBegin opens a new primitive, and what follows goes to the latest one; calls before the first
// glBegin are skipped. The result has one entry for each glBegin, however often the list around it
// is called later.
QVector<SPrimitive> Primitives(const CRecordingGLFunctions &gl)
{
    QVector<SPrimitive> primitives;
    for (const SGLCall &call : gl.Calls()) {
        if (call.name == "glBegin") {
            primitives << SPrimitive{call.numbers[0], {}, {}};
        } else if (call.name == "glVertex3f" && !primitives.isEmpty()) {
            primitives.last().points << DVector3D(call.numbers[0], call.numbers[1], call.numbers[2]);
        } else if (call.name == "glVertexAttrib1f" && call.numbers[0] == 2.0 && !primitives.isEmpty()) {
            // Holds a value only where one was sent, so this list can be shorter than the points
            // and must not be indexed along with them.
            primitives.last().values << call.numbers[1];
        }
    }
    return primitives;
}

class CUnsBCDrawableDrawLogCapture
{
public:
    // Starts with an empty list, because the lines are static and would still hold those of an
    // earlier capture.
    CUnsBCDrawableDrawLogCapture() { Lines().clear(), m_previous = qInstallMessageHandler(&Handler); }
    ~CUnsBCDrawableDrawLogCapture() { qInstallMessageHandler(m_previous); }
    QStringList Matching(const QString &part) const { return Lines().filter(part); }

private:
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }
    // qWarning() << text quotes it.
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Takes off one pair of enclosing quotes, so the text reads as it was passed; messages
        // streamed without quotes stay as they are.
        const bool quoted = message.size() >= 2 && message.startsWith(QLatin1Char('"')) && message.endsWith(QLatin1Char('"'));
        Lines() << (quoted ? message.mid(1, message.size() - 2) : message);
    }
    QtMessageHandler m_previous = nullptr;
};
} // namespace

class TestUnsBCDrawableDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void overlayDrawsFaceEdges_data();
    void overlayDrawsFaceEdges();
    void nodesWithOutlines_data();
    void nodesWithOutlines();
    void previewDrawsFacesTwice_data();
    void previewDrawsFacesTwice();
    void wireframeSegmentsStayInTheirFaces();
    void outOfStepArrowsDrawNothing_data();
    void outOfStepArrowsDrawNothing();
    void onlyStaleStagesAreSent();
    void switchingPathsSendsEverything();
    void arrowsDrawnFromOneIndexSet();
    void contoursOnBothPaths_data();
    void contoursOnBothPaths();

private:
    std::unique_ptr<CTestBoundary> Make(const QString &name, int displayType);
    QVector<double> UniformValues(SurfaceUniform_e uniform) const;

    CFrameDocumentHost m_host;
    CRecordingGLFunctions m_gl;
    std::unique_ptr<CSurfaceShaderProgram> m_surfaceProgram;
    std::unique_ptr<CVectorShaderProgram> m_vectorProgram;
    std::unique_ptr<CUnsZoneFixture> m_zone;
};

// The programs are made once and keep their uniform locations for all tests, so UniformValues can
// compare locations at any time.
void TestUnsBCDrawableDraw::initTestCase()
{
    DocumentHost::Install(&m_host);
    m_surfaceProgram = std::make_unique<CSurfaceShaderProgram>();
    m_vectorProgram = std::make_unique<CVectorShaderProgram>();
    // Both entries are cast to the base class because the elements of a braced list in a range
    // loop must have the same type.
    for (CSurfaceShaderProgram *program : {static_cast<CSurfaceShaderProgram *>(m_surfaceProgram.get()),
                                           static_cast<CSurfaceShaderProgram *>(m_vectorProgram.get())}) {
        program->SetGLFunctions(&m_gl);
        program->ResolveUniformLocations();
    }
}

// Nodes 0..8: a 3 x 3 square at z = 0 with spacing 0.5; node 9 above node 0.
// "pair": two quadrilaterals sharing nodes 1 and 4; "inlet": triangle 0, 1,
// 9. Fields p = x and c (0.1, 0.6, 0.3 on the inlet's nodes).
void TestUnsBCDrawableDraw::init()
{
    UseDisplayLists(false);
    m_zone = std::make_unique<CUnsZoneFixture>(kUnsBCDrawableDrawViewer);
    QVector<DVector3D> points;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            points << DVector3D(0.5 * i, 0.5 * j, 0.0);
    points << DVector3D(0.0, 0.0, 1.0);
    QVector<double> p, c(10, 0.0);
    for (const DVector3D &point : points)
        p << point.x;
    // Nodes away from the inlet stay at 0, so the contour tests depend on these three values
    // alone.
    c[0] = 0.1, c[1] = 0.6, c[9] = 0.3;
    // QtTest skips the test function when init fails, so no test runs on a zone that could not be
    // written. Index 0 of variableIds is p and index 1 is c.
    QVERIFY(m_zone->Create(points, {{"pair", {{0, 1, 4, 3}, {1, 2, 5, 4}}}, {"inlet", {{0, 1, 9}}}},
                           {{QStringLiteral("p"), p}, {QStringLiteral("c"), c}}));
    m_gl.ClearCalls();
}

void TestUnsBCDrawableDraw::cleanup()
{
    m_zone.reset();
    UseDisplayLists(true);
}

// Gives every drawable p as its scalar, and arrows p as their vector variable too, before the
// display type is applied. Tests that need another field set it afterwards.
std::unique_ptr<CTestBoundary> TestUnsBCDrawableDraw::Make(const QString &name, int displayType)
{
    auto drawable = std::make_unique<CTestBoundary>(m_zone->SimulationId(), kUnsBCDrawableDrawViewer, CUnsZoneFixture::kItem, name);
    drawable->SetGLFunctions(&m_gl);
    drawable->SetScalarVariableId(m_zone->variableIds[0]);
    if (displayType == DisplayType_Vector)
        drawable->SetVectorVariableId(m_zone->variableIds[0]);
    drawable->ApplyDisplayType(displayType);
    return drawable;
}

// Returns the values sent to one uniform in call order, so a switch that is turned on and off
// again can be followed. The location is looked up in the surface program.
QVector<double> TestUnsBCDrawableDraw::UniformValues(SurfaceUniform_e uniform) const
{
    QVector<double> values;
    const GLint location = m_surfaceProgram->GetLocation(uniform);
    for (const SGLCall &call : m_gl.CallsNamed("glUniform1f"))
        if (int(call.numbers[0]) == location)
            values << call.numbers[1];
    return values;
}

// Two quadrilaterals have 2 * 4 edges with two ends each, so 16 indices, the shared edge counting
// twice. As triangles they are 2 * 2 * 3 = 12 indices.
void TestUnsBCDrawableDraw::overlayDrawsFaceEdges_data()
{
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<Draws>("draws");
    QTest::newRow("overlay pass: face edges") << true << Draws{qMakePair(kLines, 16.0)};
    QTest::newRow("depth-tested pass: triangles") << false << Draws{qMakePair(kTriangles, 12.0)};
}

void TestUnsBCDrawableDraw::overlayDrawsFaceEdges()
{
    QFETCH(bool, overlay);
    QFETCH(Draws, draws);
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Shaded);
    drawable->Prepare();
    // The same prepared arrays serve both passes; the argument alone decides whether edges or
    // triangles are drawn.
    drawable->Draw(overlay);
    QCOMPARE(ElementDraws(m_gl), draws);
}

void TestUnsBCDrawableDraw::nodesWithOutlines_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

// The nodes are drawn as points from the index sets of the lines, so a vertex comes up once for
// each segment end. The eight face vertices therefore give 16 points, and the six outline segments
// give 12.
void TestUnsBCDrawableDraw::nodesWithOutlines()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Outline);
    drawable->SetNodeVisible(true);
    drawable->SetPreviewVisible(true);
    drawable->Prepare();
    drawable->Draw(false);
    if (lists) {
        // Points on every face vertex; the outline's six segments.
        const QVector<SPrimitive> primitives = Primitives(m_gl);
        // Two primitives are compiled although four lists are called: the preview calls the lists
        // of the first pass again and compiles none of its own.
        QCOMPARE(primitives.size(), 2);
        QCOMPARE(primitives[0].mode, kPoints);
        QCOMPARE(primitives[0].points.size(), 16);
        QCOMPARE(primitives[1].mode, kLines);
        QCOMPARE(primitives[1].points.size(), 12);
        // Nodes and outline, then both again as the preview.
        QCOMPARE(m_gl.CountOf("glCallList"), 4);
    } else {
        // Points on the outline vertices only, the outline; in the preview
        // points on every face vertex.
        QCOMPARE(ElementDraws(m_gl), (Draws{qMakePair(kPoints, 12.0), qMakePair(kLines, 12.0),
                                            qMakePair(kPoints, 16.0), qMakePair(kLines, 12.0)}));
    }
}

void TestUnsBCDrawableDraw::previewDrawsFacesTwice_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestUnsBCDrawableDraw::previewDrawsFacesTwice()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    DMatrix4x4 shift;
    shift.m[3] = 5.0; // row-major: x translation
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Shaded);
    drawable->SetPreviewTransform(STransform(shift));
    drawable->SetPreviewVisible(true);
    drawable->Prepare();
    drawable->Draw(false);
    if (lists)
        QCOMPARE(m_gl.CountOf("glCallList"), 2);
    else
        QCOMPARE(ElementDraws(m_gl), (Draws{qMakePair(kTriangles, 12.0), qMakePair(kTriangles, 12.0)}));
    // The flag goes up for the preview and down again afterwards. Left at 1, it would carry over
    // to whatever the same program draws next.
    QCOMPARE(UniformValues(SurfaceUniform_IsPreview), QVector<double>({1.0, 0.0}));
    const GLint model = m_surfaceProgram->GetLocation(SurfaceUniform_ModelMatrix);
    const QVector<SGLCall> matrices = m_gl.CallsNamed("glUniformMatrix4fv");
    QVERIFY(!matrices.isEmpty());
    // The preview comes second, so the last matrix sent in the frame is its model matrix.
    QCOMPARE(int(matrices.last().numbers[0]), int(model));
    QMatrix4x4 expected;
    expected.translate(5.0f, 0.0f, 0.0f);
    // The first three arguments are location, count and transpose flag, and the 16 elements
    // follow. QMatrix4x4 stores them by column, so the shift of 5 is element 12 here, while the
    // row-major matrix above has it at index 3.
    QCOMPARE(matrices.last().numbers.mid(3), QVector<double>(expected.constData(), expected.constData() + 16));

    // Arrows and contour lines are never previewed.
    for (int type : {int(DisplayType_Vector), int(DisplayType_Contour)}) {
        auto other = Make(QStringLiteral("inlet"), type);
        other->SetPreviewTransform(STransform(shift));
        other->SetPreviewVisible(true);
        other->SetColormapRange(qMakePair(0.0, 1.0));
        other->Prepare();
        m_gl.ClearCalls();
        other->Draw(false);
        // Without this the loop below would also pass for a drawable that sent nothing.
        QVERIFY(m_gl.CountOf("glDrawElements") + m_gl.CountOf("glDrawArrays") + m_gl.CountOf("glCallList") > 0);
        // Arrows and surfaces have separate programs, each with its own location for the flag, so
        // both are looked up.
        for (CSurfaceShaderProgram *program : {static_cast<CSurfaceShaderProgram *>(m_surfaceProgram.get()),
                                               static_cast<CSurfaceShaderProgram *>(m_vectorProgram.get())}) {
            const GLint preview = program->GetLocation(SurfaceUniform_IsPreview);
            for (const SGLCall &call : m_gl.CallsNamed("glUniform1f"))
                QVERIFY(!(int(call.numbers[0]) == preview && call.numbers[1] == 1.0));
        }
    }
}

void TestUnsBCDrawableDraw::wireframeSegmentsStayInTheirFaces()
{
    // Display lists send the positions through the recorder, which makes the segments' end points
    // readable; the buffer path would show index counts only.
    UseDisplayLists(true);
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Wireframe);
    drawable->Prepare();
    drawable->Draw(false);
    // The node list is compiled too; the lines are the wireframe's.
    QVector<SPrimitive> lines;
    for (const SPrimitive &primitive : Primitives(m_gl))
        if (primitive.mode == kLines)
            lines << primitive;
    QCOMPARE(lines.size(), 1);
    const QVector<DVector3D> &ends = lines[0].points;
    QCOMPARE(ends.size(), 16);
    // Each segment is an edge of one face: both ends in x <= 0.5 or both in
    // x >= 0.5; the shared edge x = 0.5 comes twice.
    int shared = 0;
    for (int s = 0; s < 8; ++s) {
        const DVector3D &a = ends[2 * s], &b = ends[2 * s + 1];
        // A segment running from one face into the other would join x = 0 with x = 1. The next
        // check rules out diagonals such as (0, 0) to (0.5, 0.5). The coordinates are multiples of
        // 0.5 and exact as floats, so they can be compared directly.
        QVERIFY((a.x <= 0.5 && b.x <= 0.5) || (a.x >= 0.5 && b.x >= 0.5));
        QVERIFY(a.x == b.x || a.y == b.y);
        if (a.x == 0.5 && b.x == 0.5)
            ++shared;
    }
    QCOMPARE(shared, 2);
}

void TestUnsBCDrawableDraw::outOfStepArrowsDrawNothing_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestUnsBCDrawableDraw::outOfStepArrowsDrawNothing()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Vector);
    drawable->Prepare();
    // One vector fewer than there are arrow vertices. Drawing with such arrays would read past the
    // end of the shorter one, so the draw has to refuse before it compiles or sends anything.
    drawable->MutableArrays().vectors.removeLast();
    CUnsBCDrawableDrawLogCapture log;
    drawable->Draw(false);
    drawable->Draw(false);
    // The second draw meets the same mismatch and stays silent.
    QCOMPARE(log.Matching(QStringLiteral("out of step")).size(), 1);
    QCOMPARE(m_gl.CountOf("glDrawElements") + m_gl.CountOf("glCallList") + m_gl.CountOf("glNewList"), 0);
    QVERIFY(drawable->IsDirty());
    // The next preparation brings the arrays back in step.
    drawable->Prepare();
    drawable->Draw(false);
    QVERIFY(m_gl.CountOf("glDrawElements") + m_gl.CountOf("glCallList") > 0);
    QVERIFY(!drawable->IsDirty());
}

void TestUnsBCDrawableDraw::onlyStaleStagesAreSent()
{
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Shaded);
    // Taken before the first draw. The version goes up by one for a draw that sends something,
    // however many stages it sends, and stays put for one that sends nothing.
    const qint64 version = drawable->GetStateVersion();
    drawable->Prepare();
    drawable->Draw(false);
    // Positions, normals, outline flags, three index sets, values,
    // thresholds.
    QCOMPARE(m_gl.CountOf("glBufferData"), 8);
    QCOMPARE(drawable->GetStateVersion(), version + 1);
    QVERIFY(!drawable->IsDirty());

    m_gl.ClearCalls();
    drawable->SetColormapRange(qMakePair(-3.0, 3.0));
    // The test leaves open whether a new range makes the drawable dirty; what counts is that no
    // array is sent again for it.
    if (drawable->IsDirty())
        drawable->Prepare();
    drawable->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);
    QCOMPARE(drawable->GetStateVersion(), version + 1);

    m_gl.ClearCalls();
    drawable->SetThresholdVariableId(m_zone->variableIds[1]);
    QVERIFY(drawable->IsDirty());
    drawable->Prepare();
    drawable->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 1);
    // The second argument of glBufferData is the size in bytes. Eight vertices with one DVector3D
    // each are the thresholds, so the single upload is the stage whose variable changed.
    QCOMPARE(m_gl.CallsNamed("glBufferData").first().numbers.value(1), double(8 * sizeof(DVector3D)));
    QCOMPARE(drawable->GetStateVersion(), version + 2);
}

void TestUnsBCDrawableDraw::switchingPathsSendsEverything()
{
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Shaded);
    drawable->Prepare();
    drawable->Draw(false);
    QVERIFY(!drawable->IsDirty());
    const qint64 version = drawable->GetStateVersion();

    UseDisplayLists(true);
    // No input has changed, but the data on the GPU is in the form of the other path, so the
    // switch alone makes the drawable stale.
    QVERIFY(drawable->IsDirty());
    drawable->Prepare();
    m_gl.ClearCalls();
    drawable->Draw(false);
    QVERIFY(m_gl.CountOf("glNewList") >= 1);
    QCOMPARE(m_gl.CountOf("glCallList"), 1);
    QCOMPARE(drawable->GetStateVersion(), version + 1);

    UseDisplayLists(false);
    QVERIFY(drawable->IsDirty());
    drawable->Prepare();
    m_gl.ClearCalls();
    drawable->Draw(false);
    // Coming back sends all eight buffers again; those of the first draw are not taken up once
    // more.
    QCOMPARE(m_gl.CountOf("glBufferData"), 8);
    QCOMPARE(ElementDraws(m_gl), (Draws{qMakePair(kTriangles, 12.0)}));
}

// The arrows share one index set of 6 * 14 = 84 entries, so their number does not raise the number
// of draw calls.
void TestUnsBCDrawableDraw::arrowsDrawnFromOneIndexSet()
{
    auto drawable = Make(QStringLiteral("pair"), DisplayType_Vector);
    drawable->Prepare();
    drawable->Draw(false);
    // Six distinct nodes, 14 indices an arrow, one call.
    QCOMPARE(ElementDraws(m_gl), (Draws{qMakePair(kLines, 84.0)}));
    QVERIFY(!drawable->IsDirty());
}

void TestUnsBCDrawableDraw::contoursOnBothPaths_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestUnsBCDrawableDraw::contoursOnBothPaths()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    auto drawable = Make(QStringLiteral("inlet"), DisplayType_Contour);
    drawable->SetScalarVariableId(m_zone->variableIds[1]);
    drawable->SetContourCount(4);
    drawable->SetColormapRange(qMakePair(0.0, 1.0));
    drawable->Prepare();
    // Read after Prepare, so the step checked below belongs to the draw alone.
    const qint64 version = drawable->GetStateVersion();
    drawable->Draw(false);
    QCOMPARE(drawable->GetStateVersion(), version + 1);
    if (lists) {
        const QVector<SPrimitive> primitives = Primitives(m_gl);
        QCOMPARE(primitives.size(), 1);
        QCOMPARE(primitives[0].mode, kLines);
        // The inlet is crossed by the levels 0.25 and 0.5, with one segment of two points for
        // each.
        QCOMPARE(primitives[0].points.size(), 4);
        // "a_value" only when it changes.
        QCOMPARE(primitives[0].values, QVector<double>({0.25, 0.5}));
        QCOMPARE(m_gl.CountOf("glCallList"), 1);
    } else {
        // Contour lines use their vertices in plain order and need no index set. The third
        // argument is the vertex count, again two segments with two ends.
        const QVector<SGLCall> arrays = m_gl.CallsNamed("glDrawArrays");
        QCOMPARE(arrays.size(), 1);
        QCOMPARE(arrays.first().numbers.value(0), kLines);
        QCOMPARE(arrays.first().numbers.value(2), 4.0);
        // Positions, normals, outline flags, values.
        QCOMPARE(m_gl.CountOf("glBufferData"), 4);
    }
    // Nothing stale: drawn again without re-sending.
    m_gl.ClearCalls();
    QVERIFY(!drawable->IsDirty());
    drawable->Draw(false);
    // Covers both paths at once: a second draw neither fills a buffer nor compiles a list, and the
    // version stays where the first draw put it.
    QCOMPARE(m_gl.CountOf("glBufferData") + m_gl.CountOf("glNewList"), 0);
    QCOMPARE(drawable->GetStateVersion(), version + 1);
}

QTEST_MAIN(TestUnsBCDrawableDraw)
#include "tst_unsbcdrawabledraw.moc"
