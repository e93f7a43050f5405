// The boundary drawable's preparation over small zones written with the
// CGNS library: faces, outline, normals, arrows on the distinct nodes, the
// value, threshold and contour stages, the pick read-out, and the parallel
// preparation against the serial one.

#include "unsbcfixture.h"

#include "core/services/preferences.h"
#include "frame/framedocumenthost.h"
#include "view/drawablepreparer.h"
#include "view/picking/glpicknode.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
// Builds a small zone, makes boundary drawables over it, prepares them and compares their arrays,
// bounds, pick items and legend read-outs with expected literals, or with a second set that was
// prepared serially. A test first creates the zone, whose variableIds it then uses, makes the
// drawable, sets variables and ranges, and calls Prepare after that, because preparation works
// from those settings. OverrideFaces swaps in another face list, so node lists that the zone does
// not hold can be tried as well. The display-list and parallel settings outlive a single test, so
// init and cleanup set them around every data row.
constexpr qint64 kUnsBCDrawableViewer = 91;
using Faces = QVector<QVector<qint64>>;

// Nodes 0..8: a 3 x 3 square at z = 0 with spacing 0.5, id = 3 j + i; node 9
// above node 0.
QVector<DVector3D> SquarePoints()
{
    // The row index j runs in the outer loop, which is what makes the position in the vector equal
    // to the node id: node 5 is j = 1, i = 2 and lies at (1, 0.5, 0). Expected positions below are
    // looked up by id and depend on this.
    QVector<DVector3D> points;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            points << DVector3D(0.5 * i, 0.5 * j, 0.0);
    // Lifts the triangle 0, 1, 9 out of the square's plane, so its normal has no z part and its
    // bounds have a z extent of 1.
    points << DVector3D(0.0, 0.0, 1.0);
    return points;
}

// The result has one value per point in the same order, so a value's index is also its node id.
QVector<double> ValuesOf(const QVector<DVector3D> &points, const std::function<double(const DVector3D &)> &f)
{
    QVector<double> values;
    for (const DVector3D &p : points)
        values << f(p);
    return values;
}

// Log lines written while it lives.
class CLogCapture
{
public:
    // The lines are shared by all captures, so those of an earlier one are dropped first. While
    // the capture lives, messages are stored and not passed on to the previous handler.
    CLogCapture() { s_lines().clear(), m_previous = qInstallMessageHandler(&Handler); }
    // Puts back the handler found at construction, so captures have to end in the reverse order of
    // their start.
    ~CLogCapture() { qInstallMessageHandler(m_previous); }
    QStringList Matching(const QString &part) const { return s_lines().filter(part); }

private:
    // A Qt message handler is a plain function without a context pointer, so it cannot reach an
    // instance; the lines sit in a static that the handler and Matching both use.
    static QStringList &s_lines()
    {
        static QStringList lines;
        return lines;
    }
    // qWarning() << text quotes it.
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // The length test keeps a message that is one lone quote from counting as both the opening
        // and the closing one, which would ask mid for a negative length.
        const bool quoted = message.size() >= 2 && message.startsWith(QLatin1Char('"')) && message.endsWith(QLatin1Char('"'));
        s_lines() << (quoted ? message.mid(1, message.size() - 2) : message);
    }
    QtMessageHandler m_previous = nullptr;
};

// Walks the pick tree depth first and returns a node's own items ahead of those in its below, on
// and above branches. A null node gives an empty list, which ends the recursion and also covers a
// drawable without a tree.
QVector<CGLItem *> PickItems(const SGLPickNode *node)
{
    if (!node)
        return {};
    // Works on a copy, so appending the children's items leaves the tree as it was.
    QVector<CGLItem *> items = node->items;
    for (const SGLPickNode *child : {node->below, node->on, node->above})
        items << PickItems(child);
    return items;
}

// Writes to the process-wide preferences, so a test that turns the parallel path on would affect
// the following ones if cleanup did not turn it off again.
void UseParallel(bool on, qint64 threads)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), on, false);
    preferences->SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), threads, false);
}
} // namespace

// QtTest runs the private slots in the order of their declaration and calls the slot with the
// suffix _data first to fill the rows. Make and MakeZone take arguments and are kept out of the
// slots section, so they are not run as tests.
class TestUnsBCDrawable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void displayTypes();
    void faces_data();
    void faces();
    void outline_data();
    void outline();
    void normals_data();
    void normals();
    void outOfRangeNode();
    void arrows_data();
    void arrows();
    void arrowLimit();
    void missingBoundary();
    void boundaryLookup_data();
    void boundaryLookup();
    void values_data();
    void values();
    void thresholds();
    void vectorsWithoutSolution();
    void contours();
    void legend_data();
    void legend();
    void projectedBounds();
    void parallelMatchesSerial_data();
    void parallelMatchesSerial();
    void failedParallelStepRecovers();

private:
    std::unique_ptr<CTestBoundary> Make(const QString &name, int displayType);
    bool MakeZone(const QVector<SUnsField> &extra = {});

    CFrameDocumentHost m_host;
    std::unique_ptr<CUnsZoneFixture> m_zone;
    // Declared ahead of the two shader programs, which are given its address: members are
    // destroyed in reverse order, so the recorder outlives them.
    CRecordingGLFunctions m_gl;
    std::unique_ptr<CSurfaceShaderProgram> m_surfaceProgram;
    std::unique_ptr<CVectorShaderProgram> m_vectorProgram;
};

void TestUnsBCDrawable::initTestCase()
{
    DocumentHost::Install(&m_host);
}

// Runs before every data row. Both preferences are set before anything is built, and the programs
// get the recorder before they resolve their uniform locations. A test that wants display lists or
// threads switches them on itself afterwards.
void TestUnsBCDrawable::init()
{
    UseDisplayLists(false);
    UseParallel(false, 0);
    m_zone = std::make_unique<CUnsZoneFixture>(kUnsBCDrawableViewer);
    m_surfaceProgram = std::make_unique<CSurfaceShaderProgram>();
    m_surfaceProgram->SetGLFunctions(&m_gl);
    m_surfaceProgram->ResolveUniformLocations();
    m_vectorProgram = std::make_unique<CVectorShaderProgram>();
    m_vectorProgram->SetGLFunctions(&m_gl);
    m_vectorProgram->ResolveUniformLocations();
    // Drops whatever calls the set-up recorded, so a test sees its own calls alone.
    m_gl.ClearCalls();
}

// QtTest runs this after a failed test too. The drawables are locals of the test functions and are
// therefore gone before the zone they refer to is reset.
void TestUnsBCDrawable::cleanup()
{
    m_vectorProgram.reset();
    m_surfaceProgram.reset();
    m_zone.reset();
    UseParallel(false, 0);
    UseDisplayLists(true);
}

// Boundaries "wall" (the square's four quadrilaterals), "inlet" (one
// triangle) and "pair" (two quadrilaterals sharing nodes 1 and 4); fields p =
// x, ref = 3.7 and u = 1.
bool TestUnsBCDrawable::MakeZone(const QVector<SUnsField> &extra)
{
    const QVector<DVector3D> points = SquarePoints();
    // The order here fixes the indices used with variableIds: 0 is p, 1 is ref and 2 is u.
    QVector<SUnsField> fields{{QStringLiteral("p"), ValuesOf(points, [](const DVector3D &p) { return p.x; })},
                              {QStringLiteral("ref"), QVector<double>(points.size(), 3.7)},
                              {QStringLiteral("u"), QVector<double>(points.size(), 1.0)}};
    // Extra fields go last and start at index 3, so adding one does not shift the three above.
    fields << extra;
    // The quadrilaterals all run counter-clockwise seen from +z, which gives them a common normal
    // direction. The result tells whether the zone could be written, so callers wrap the call in
    // QVERIFY.
    return m_zone->Create(points,
                          {{"wall", {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}}},
                           {"inlet", {{0, 1, 9}}},
                           {"pair", {{0, 1, 4, 3}, {1, 2, 5, 4}}}},
                          fields);
}

// The name is not checked here: missingBoundary passes one that the zone lacks. The item is fixed
// to the fixture's, so boundaryLookup, which varies the item, constructs its drawable directly.
// The caller owns the result and has to drop it before the zone goes.
std::unique_ptr<CTestBoundary> TestUnsBCDrawable::Make(const QString &name, int displayType)
{
    auto drawable =
        std::make_unique<CTestBoundary>(m_zone->SimulationId(), kUnsBCDrawableViewer, CUnsZoneFixture::kItem, name);
    drawable->SetGLFunctions(&m_gl);
    drawable->ApplyDisplayType(displayType);
    return drawable;
}

void TestUnsBCDrawable::displayTypes()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("wall"), DisplayType_Wireframe);
    // Both the order and the numeric values of the display types are compared, so reordering the
    // list or renumbering the enumeration fails here.
    QCOMPARE(drawable->GetAllowedDisplayTypes(), QVector<int>({0, 2, 1, 3, 5, 4, 6}));
    QVERIFY(drawable->CanPrepareInParallel());
    QCOMPARE(drawable->GetBCName(), QStringLiteral("wall"));
}

// Vertices are not shared between faces: each kept face adds its corners in order, and the indices
// count those vertices, not node ids. A face of k corners gives k - 2 triangles fanned from its
// first corner and k edges, the last one closing the loop.
void TestUnsBCDrawable::faces_data()
{
    QTest::addColumn<Faces>("faces");
    QTest::addColumn<QVector<qint64>>("nodes");
    QTest::addColumn<QVector<uint>>("triangles");
    QTest::addColumn<QVector<uint>>("lines");

    QTest::newRow("triangle") << Faces{{0, 1, 9}} << QVector<qint64>{0, 1, 9} << QVector<uint>{0, 1, 2}
                              << QVector<uint>{0, 1, 1, 2, 2, 0};
    QTest::newRow("quadrilateral") << Faces{{0, 1, 4, 3}} << QVector<qint64>{0, 1, 4, 3}
                                   << QVector<uint>{0, 1, 2, 0, 2, 3} << QVector<uint>{0, 1, 1, 2, 2, 3, 3, 0};
    // Faces of two, zero and one corners add no vertices at all, so the numbering has no gap: the
    // triangle takes vertices 0 to 2 and the quadrilateral starts at 3, giving the fan 3, 4, 5 and
    // 3, 5, 6.
    QTest::newRow("faces under three nodes skipped")
        << Faces{{0, 1}, {2, 5, 4}, {}, {7}, {0, 1, 4, 3}} << QVector<qint64>{2, 5, 4, 0, 1, 4, 3}
        << QVector<uint>{0, 1, 2, 3, 4, 5, 3, 5, 6} << QVector<uint>{0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 6, 6, 3};
    // Nodes 0, 1 and 2 lie on one line, so the first triangle of the fan has no area. It is kept
    // all the same: five corners give three triangles.
    QTest::newRow("pentagon fanned") << Faces{{0, 1, 2, 5, 4}} << QVector<qint64>{0, 1, 2, 5, 4}
                                     << QVector<uint>{0, 1, 2, 0, 2, 3, 0, 3, 4}
                                     << QVector<uint>{0, 1, 1, 2, 2, 3, 3, 4, 4, 0};
}

void TestUnsBCDrawable::faces()
{
    QFETCH(Faces, faces);
    QFETCH(QVector<qint64>, nodes);
    QFETCH(QVector<uint>, triangles);
    QFETCH(QVector<uint>, lines);
    QVERIFY(MakeZone());
    // Shaded wireframe is the display that puts points, lines and triangles into the pick tree
    // together, so a single preparation covers all three counts below.
    const auto drawable = Make(QStringLiteral("wall"), DisplayType_ShadedWireframe);
    drawable->OverrideFaces(faces);
    drawable->Prepare();

    QCOMPARE(drawable->VertexNodeIds(), nodes);
    QCOMPARE(drawable->A().triangleIndices, triangles);
    QCOMPARE(drawable->A().wireframeIndices, lines);
    const QVector<DVector3D> points = SquarePoints();
    QVector<DVector3D> expected;
    for (const qint64 node : nodes)
        expected << points[int(node)];
    QCOMPARE(drawable->A().positions, expected);
    QCOMPARE(drawable->A().outlineFlags, QVector<float>(nodes.size(), 0.0f));
    // Zero stands for a face display; arrows report the number of vertices each of them takes, 5
    // or 1.
    QCOMPARE(drawable->VerticesPerNode(), qint64(0));
    // Pick points on every face vertex with the node id, lines of the
    // wireframe, triangles of the shaded faces.
    int points_ = 0, lines_ = 0, triangles_ = 0;
    // A set, because a node that several faces use is picked once per face vertex. In the row with
    // skipped faces node 4 occurs twice, so there are seven points but six distinct ids.
    QSet<qint64> pickedNodes;
    for (CGLItem *item : PickItems(drawable->GetPickTree())) {
        if (auto *point = dynamic_cast<CGLPoint *>(item)) {
            ++points_;
            pickedNodes.insert(point->GetIJK().x);
        } else if (dynamic_cast<CGLLine *>(item)) {
            ++lines_;
        } else if (dynamic_cast<CGLTriangle *>(item)) {
            ++triangles_;
        }
    }
    QCOMPARE(points_, nodes.size());
    QCOMPARE(pickedNodes, QSet<qint64>(nodes.begin(), nodes.end()));
    QCOMPARE(lines_, lines.size() / 2);
    QCOMPARE(triangles_, triangles.size() / 3);
}

// Edges are listed face by face, starting with the one from the last corner to the first, as pairs
// of vertex indices. An edge whose two node ids occur in two faces is left out of both.
void TestUnsBCDrawable::outline_data()
{
    QTest::addColumn<Faces>("faces");
    QTest::addColumn<QVector<uint>>("outline");

    // Vertices 0 to 3 belong to the first face and 4 to 7 to the second. Edge 1-2 joins nodes 1
    // and 4, edge 7-4 joins nodes 4 and 1; both drop out and six of the eight edges remain.
    QTest::newRow("two faces sharing an edge")
        << Faces{{0, 1, 4, 3}, {1, 2, 5, 4}} << QVector<uint>{3, 0, 0, 1, 2, 3, 4, 5, 5, 6, 6, 7};
    QTest::newRow("one face keeps every edge") << Faces{{0, 1, 4, 3}} << QVector<uint>{3, 0, 0, 1, 1, 2, 2, 3};
    // Node 2^32 + 1 agrees with node 1 in its low 32 bits: edges (0, 1) and
    // (0, 2^32 + 1) are different edges.
    QTest::newRow("node ids past 32 bits")
        << Faces{{0, 1, 2}, {0, (qint64(1) << 32) + 1, 3}}
        << QVector<uint>{2, 0, 0, 1, 1, 2, 5, 3, 3, 4, 4, 5};
    // The first face runs along the shared edge from node 1 to 4 (vertices 1-2), the second from 4
    // to 1 (vertices 3-4). The match has to ignore direction, or both would stay in the outline.
    QTest::newRow("edge shared in opposite directions")
        << Faces{{0, 1, 4}, {4, 1, 2}} << QVector<uint>{2, 0, 0, 1, 5, 3, 4, 5};
}

void TestUnsBCDrawable::outline()
{
    QFETCH(Faces, faces);
    QFETCH(QVector<uint>, outline);
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("pair"), DisplayType_Outline);
    drawable->OverrideFaces(faces);
    drawable->Prepare();
    QCOMPARE(drawable->A().outlineIndices, outline);
}

void TestUnsBCDrawable::normals_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<DVector3D>("normal");
    // (0.5, 0, 0) x (0.5, 0.5, 0), not made unit length.
    QTest::newRow("shaded") << int(DisplayType_Shaded) << DVector3D(0.0, 0.0, 0.25);
    // The cross product would give 0.25 in z here as well, so the unit vector shows that a
    // wireframe gets a constant normal and not one computed from the face.
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << DVector3D(0.0, 0.0, 1.0);
}

void TestUnsBCDrawable::normals()
{
    QFETCH(int, displayType);
    QFETCH(DVector3D, normal);
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("pair"), displayType);
    drawable->Prepare();
    // Two faces of four corners give eight vertices, and every corner carries the normal of its
    // own face.
    QCOMPARE(drawable->A().normals, QVector<DVector3D>(8, normal));
}

void TestUnsBCDrawable::outOfRangeNode()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("wall"), DisplayType_Shaded);
    SColormap colormap;
    // The range reaches well past the values of p, which run from 0 to 1, so a 5 among the results
    // can only come from the top of the range.
    colormap.SetRange(qMakePair(-1.0, 5.0));
    drawable->SetColormap(colormap);
    drawable->SetScalarVariableId(m_zone->variableIds[0]);
    // The grid has nodes 0 to 9, so 99 is past the end and -3 before the start. The vertex of such
    // a corner stays in place at the origin, which keeps the indices of the face's other corners
    // valid.
    drawable->OverrideFaces({{4, 5, 99}, {-3, 4, 5}});
    drawable->Prepare();
    QCOMPARE(drawable->A().positions,
             QVector<DVector3D>({DVector3D(0.5, 0.5, 0), DVector3D(1, 0.5, 0), DVector3D(0, 0, 0), DVector3D(0, 0, 0),
                                 DVector3D(0.5, 0.5, 0), DVector3D(1, 0.5, 0)}));
    // (0, 0, 0) still grows the bounds.
    QCOMPARE(drawable->GetBoundsMin(), DVector3D(0, 0, 0));
    // Comes from node 5 alone. The minimum checked above differs from node 4's position only
    // through the origin that replaces the bad corners.
    QCOMPARE(drawable->GetBoundsMax(), DVector3D(1, 0.5, 0));
    // No value is read for a node the grid lacks: the top of the range.
    QCOMPARE(drawable->A().values, QVector<float>({0.5f, 1.0f, 5.0f, 5.0f, 0.5f, 1.0f}));
}

// The buffer path repeats each arrow's foot for its five vertices, while the display-list path
// stores the foot once.
void TestUnsBCDrawable::arrows_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<int>("perArrow");
    QTest::newRow("buffers") << false << 5;
    QTest::newRow("display lists") << true << 1;
}

void TestUnsBCDrawable::arrows()
{
    QFETCH(bool, lists);
    QFETCH(int, perArrow);
    // Has to come before Prepare, which lays the arrays out for the path in use at that moment.
    UseDisplayLists(lists);
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("pair"), DisplayType_Vector);
    drawable->SetVectorVariableId(m_zone->variableIds[2]);
    drawable->SetDisplayType(DisplayType_Vector);
    // The pair and the inlet triangle: node 0 is in both.
    drawable->OverrideFaces({{0, 1, 4, 3}, {1, 2, 5, 4}, {0, 9, 1}});
    drawable->Prepare();

    // Distinct nodes in the order in which the faces first mention them: the second face adds only
    // 2 and 5, the third only 9. Eleven corners become seven arrows.
    const QVector<qint64> nodes{0, 1, 4, 3, 2, 5, 9};
    const int G = nodes.size();
    QCOMPARE(drawable->ArrowNodeIds(), nodes);
    QCOMPARE(drawable->VerticesPerNode(), qint64(perArrow));
    const SSurfaceListArrays &a = drawable->A();
    QCOMPARE(a.positions.size(), perArrow * G);
    QCOMPARE(a.arrowCoords.size(), perArrow * G);
    QCOMPARE(a.wireframeIndices.size(), 14 * G);
    // The indices are the same on both paths and count five vertices per arrow. With seven arrows
    // the largest is 34, although the display-list path holds only seven positions.
    QCOMPARE(*std::max_element(a.wireframeIndices.begin(), a.wireframeIndices.end()), uint(5 * G - 1));
    QCOMPARE(a.values.size(), perArrow * G);
    QCOMPARE(a.vectors.size(), perArrow * G);
    QVERIFY(a.triangleIndices.isEmpty());
    const QVector<DVector3D> points = SquarePoints();
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < perArrow; ++c) {
            QCOMPARE(a.positions[g * perArrow + c], points[int(nodes[g])]);
            // The second component is the arrow's number and the third the vertex within the
            // arrow. All vertices of an arrow share the foot as their position, so these numbers
            // are what tells them apart.
            QCOMPARE(a.arrowCoords[g * perArrow + c], DVector3D(-1.0, g, c));
        }
    }
    // Node 0: (0, 0, 0.25) of the quadrilateral plus (0, 0.5, 0) of the
    // triangle, made unit length; node 4 only has the quadrilaterals'.
    const double length = std::sqrt(0.25 * 0.25 + 0.5 * 0.5);
    // The length is about 0.559, so the normal is roughly (0, 0.894, 0.447). The face normals are
    // added before scaling, which gives the larger face more weight.
    QCOMPARE(a.normals[0], DVector3D(0.0, 0.5 / length, 0.25 / length));
    // Node 4 is the third arrow, hence the index 2 * perArrow. Two normals of 0.25 in z add up to
    // 0.5 and become 1.
    QCOMPARE(a.normals[2 * perArrow], DVector3D(0.0, 0.0, 1.0));
    // A pick point at the foot of every arrow.
    QVector<qint64> picked;
    for (CGLItem *item : PickItems(drawable->GetPickTree()))
        if (auto *point = dynamic_cast<CGLPoint *>(item))
            picked << point->GetIJK().x;
    // The tree hands its items out by branch and not by arrow, so both lists are sorted. Comparing
    // lists instead of sets also shows that five buffer vertices still give one pick point.
    std::sort(picked.begin(), picked.end());
    QVector<qint64> sorted = nodes;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(picked, sorted);
}

// The check takes a bare count, so the limit can be tried without a boundary of that size.
void TestUnsBCDrawable::arrowLimit()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("pair"), DisplayType_Vector);
    CLogCapture log;
    // The limit itself is still accepted and logs nothing; one vertex more is refused with a
    // message that names the boundary, the count and the limit.
    QVERIFY(drawable->ArrowVerticesFit(89478485));
    QVERIFY(log.Matching(QStringLiteral("CUnsBCDrawable")).isEmpty());
    QVERIFY(!drawable->ArrowVerticesFit(89478486));
    QCOMPARE(log.Matching(QStringLiteral("CUnsBCDrawable")),
             QStringList(QStringLiteral("CUnsBCDrawable: BC 'pair' would need 89478486 arrow vertices, past the "
                                        "89478485 a Qt container holds - not drawing its vectors")));
}

// A name the grid lacks is not treated as a failed preparation: the arrays stay empty, and the
// following Draw settles the drawable.
void TestUnsBCDrawable::missingBoundary()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("nowhere"), DisplayType_Wireframe);
    QVERIFY(drawable->IsDirty());
    drawable->Prepare();
    QVERIFY(drawable->A().positions.isEmpty());
    QVERIFY(drawable->A().values.isEmpty());
    QVERIFY(drawable->A().thresholds.isEmpty());
    // The bounds keep their starting value, so merging them into a larger box by minimum does not
    // change that box.
    QCOMPARE(drawable->GetBoundsMin(), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    // Prepare does not clear the flag, Draw does. If Draw left it set with nothing to send, a
    // missing boundary would be prepared again for each frame.
    QVERIFY(drawable->IsDirty());
    drawable->Draw(false);
    QVERIFY(!drawable->IsDirty());
}

// The vertex count is the sum of the corners of all faces, not the number of distinct nodes:
// "wall" uses nine nodes but counts 16. Its triangle count is 4 * (4 - 2) = 8.
void TestUnsBCDrawable::boundaryLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("gridHeld");
    QTest::addColumn<qint64>("polygons");
    QTest::addColumn<qint64>("vertices");
    QTest::addColumn<qint64>("triangles");

    const qint64 item = CUnsZoneFixture::kItem;
    QTest::newRow("four quadrilaterals") << "wall" << item << true << true << qint64(4) << qint64(16) << qint64(8);
    QTest::newRow("one triangle") << "inlet" << item << true << true << qint64(1) << qint64(3) << qint64(1);
    QTest::newRow("last boundary") << "pair" << item << true << true << qint64(2) << qint64(8) << qint64(4);
    QTest::newRow("unknown name keeps the grid held")
        << "nowhere" << item << false << true << qint64(0) << qint64(0) << qint64(0);
    // Here and in the next row there is no grid to look in, so the lookup gives the caller nothing
    // to release, unlike the row with an unknown name.
    QTest::newRow("no item") << "wall" << qint64(-1) << false << false << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("item without a grid") << "wall" << qint64(99) << false << false << qint64(0) << qint64(0)
                                         << qint64(0);
}

// The lookup over a grid written by the CGNS library: counts over the
// boundary's own section, the grid held for the caller even when the name is
// not among the grid's boundaries.
void TestUnsBCDrawable::boundaryLookup()
{
    QFETCH(QString, name);
    QFETCH(qint64, itemId);
    QFETCH(bool, found);
    QFETCH(bool, gridHeld);
    QFETCH(qint64, polygons);
    QFETCH(qint64, vertices);
    QFETCH(qint64, triangles);
    QVERIFY(MakeZone());
    CTestBoundary drawable(m_zone->SimulationId(), kUnsBCDrawableViewer, itemId, name);
    SFaceContext context;
    QCOMPARE(drawable.LookUpBoundary(0.0, context), found);
    QCOMPARE(context.grid != nullptr, gridHeld);
    QCOMPARE(context.polygons != nullptr, found);
    QCOMPARE(context.polygonCount, polygons);
    QCOMPARE(context.vertexCount, vertices);
    QCOMPARE(context.triangleCount, triangles);
    // The caller releases the grid whenever the pointer is set and must not go by the return
    // value: the lookup of "nowhere" returns false and still hands over a held grid.
    if (context.grid)
        context.grid->Dispose();
}

void TestUnsBCDrawable::values_data()
{
    QTest::addColumn<QVector<double>>("field");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<DVector3D>("minPoint");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<DVector3D>("maxPoint");
    // Nodes 0, 1, 4, 3 of the face.
    auto field = [](double n0, double n1, double n3, double n4) {
        // The nodes off the face hold 100, so reading a wrong node would show up at once as a
        // maximum of 100.
        QVector<double> values(10, 100.0);
        values[0] = n0, values[1] = n1, values[3] = n3, values[4] = n4;
        return values;
    };
    QTest::newRow("distinct") << field(2, 5, -1, 3) << QVector<float>{2, 5, 3, -1} << -1.0 << DVector3D(0, 0.5, 0)
                              << 5.0 << DVector3D(0.5, 0, 0);
    // Nodes 4 and 3 both hold 1. Node 4 comes first in the face, so its point is reported although
    // its id is the larger one.
    QTest::newRow("ties keep the earlier") << field(4, 4, 1, 1) << QVector<float>{4, 4, 1, 1} << 1.0
                                           << DVector3D(0.5, 0.5, 0) << 4.0 << DVector3D(0, 0, 0);
    // The NaN is on the first vertex. If it were taken as the starting extreme, every later
    // comparison with it would be false and neither 2 nor 7 would be found.
    QTest::newRow("NaN changes neither") << field(qQNaN(), 2, 7, 3) << QVector<float>{float(qQNaN()), 2, 3, 7}
                                         << 2.0 << DVector3D(0.5, 0, 0) << 7.0 << DVector3D(0, 0.5, 0);
}

void TestUnsBCDrawable::values()
{
    QFETCH(QVector<double>, field);
    QFETCH(QVector<float>, values);
    QFETCH(double, minimum);
    QFETCH(DVector3D, minPoint);
    QFETCH(double, maximum);
    QFETCH(DVector3D, maxPoint);
    QVERIFY(MakeZone({{QStringLiteral("s"), field}}));
    const auto drawable = Make(QStringLiteral("wall"), DisplayType_Shaded);
    // Index 3 is the field "s" that was passed to MakeZone as an extra.
    drawable->SetScalarVariableId(m_zone->variableIds[3]);
    drawable->OverrideFaces({{0, 1, 4, 3}});
    drawable->Prepare();

    const QVector<float> &got = drawable->A().values;
    QCOMPARE(got.size(), values.size());
    // NaN is unequal to itself, so comparing the vectors as a whole would fail in the NaN row even
    // when they match.
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == values[i] || (std::isnan(got[i]) && std::isnan(values[i])), qPrintable(QString::number(i)));
    double value = 0.0;
    // The point is returned and the value written through the argument, so each value is checked
    // right after its own call, before the next one overwrites it.
    QCOMPARE(drawable->GetMinimum(value), minPoint);
    QCOMPARE(value, minimum);
    QCOMPARE(drawable->GetMaximum(value), maxPoint);
    QCOMPARE(value, maximum);
    QCOMPARE(drawable->GetColormap().localMinimum, minimum);
    QCOMPARE(drawable->GetColormap().localMaximum, maximum);
}

void TestUnsBCDrawable::thresholds()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("inlet"), DisplayType_Shaded);
    SColormap colormap;
    colormap.SetRange(qMakePair(0.0, 8.0));
    drawable->SetColormap(colormap);
    drawable->Prepare();
    // Without a scalar variable every value is the top of the range.
    QCOMPARE(drawable->A().values, QVector<float>(3, 8.0f));
    QCOMPARE(drawable->A().thresholds, QVector<DVector3D>(3, DVector3D(8, 8, 8)));

    drawable->SetThresholdVariableId(m_zone->variableIds[0]);
    drawable->SetThresholdEnable(true);
    // None of the node values 0, 0.5 and 0 lies in this range, yet they are stored below:
    // preparation copies the variable and does not test it against the range.
    drawable->SetThresholdRange(qMakePair(0.2, 0.4));
    drawable->InvalidateThreshold();
    drawable->Prepare();
    // The first component now holds p at nodes 0, 1 and 9. The other two stay at the top of the
    // colormap range, as all three did before a threshold variable was set.
    QCOMPARE(drawable->A().thresholds,
             QVector<DVector3D>({DVector3D(0, 8, 8), DVector3D(0.5, 8, 8), DVector3D(0, 8, 8)}));
}

void TestUnsBCDrawable::vectorsWithoutSolution()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("pair"), DisplayType_Vector);
    // A variable with no solution on this item.
    auto *loose = new IVariable(m_zone->SimulationId(), true);
    loose->SetName(QStringLiteral("loose"));
    m_zone->variableIds << loose->GetId();
    drawable->SetVectorVariableId(loose->GetId());
    drawable->SetDisplayType(DisplayType_Vector);
    drawable->Prepare();
    // Six distinct nodes with five vertices each, so the feet are prepared even though there are
    // no vectors to go with them.
    QCOMPARE(drawable->A().positions.size(), 5 * 6);
    QVERIFY(drawable->A().vectors.isEmpty());

    CLogCapture log;
    drawable->Draw(false);
    drawable->Draw(false);
    // Two draws give a single line, so a frame loop does not flood the log while the arrays wait
    // for their next preparation.
    QCOMPARE(log.Matching(QStringLiteral("out of step")),
             QStringList(QStringLiteral("CUnsBCDrawable: vector arrays are out of step with the 30 arrow vertices of "
                                        "BC 'pair' - re-preparing them")));
    // The draw marks the vector stage stale again, and the drawable stays dirty so that it gets
    // prepared once more.
    QVERIFY(!drawable->IsVectorsUpToDate());
    QVERIFY(drawable->IsDirty());
    // Nothing of the arrows reached the GPU.
    QVERIFY(drawable->VectorModel().NeedsCreate());
}

void TestUnsBCDrawable::contours()
{
    // The inlet's nodes 0, 1 and 9 get 0.1, 0.6 and 0.3; levels outside 0.1 to 0.6 cross none of
    // its edges.
    QVector<double> c(10, 0.0);
    c[0] = 0.1, c[1] = 0.6, c[9] = 0.3;
    QVERIFY(MakeZone({{QStringLiteral("c"), c}}));
    const auto drawable = Make(QStringLiteral("inlet"), DisplayType_Contour);
    drawable->SetScalarVariableId(m_zone->variableIds[3]);
    drawable->SetDisplayType(DisplayType_Contour);
    drawable->SetContourCount(4);
    // The levels are spread over this range and not over the field's own minimum and maximum,
    // which is why they fall on 0.25 and 0.5.
    drawable->SetColormapRange(qMakePair(0.0, 1.0));
    drawable->Prepare();

    QCOMPARE(drawable->BuiltGroup(), CUnsBCDrawable::Group_Contours);
    // Level 0.25 crosses edges 1-0 and 9-0; level 0.5 edges 9-1 and 0-1.
    const QVector<DVector3D> &p = drawable->A().positions;
    // Two levels cross the triangle, each with one segment of two end points. On edge 0-1, level
    // 0.25 lies at (0.25 - 0.1) / 0.5 = 0.3 of the length, so x = 0.15.
    QCOMPARE(p.size(), 4);
    const QVector<DVector3D> expected{DVector3D(0.15, 0, 0), DVector3D(0, 0, 0.75), DVector3D(1.0 / 3, 0, 1.0 / 3),
                                      DVector3D(0.4, 0, 0)};
    // The crossing at one third has no exact binary form, so positions are compared with a
    // tolerance. The levels 0.25 and 0.5 are exact and are compared directly.
    for (int i = 0; i < 4; ++i)
        QVERIFY2((p[i] - expected[i]).Length() < 1e-12, qPrintable(QString::number(i)));
    QCOMPARE(drawable->A().values, QVector<float>({0.25f, 0.25f, 0.5f, 0.5f}));

    // A picked end point reads the level's value.
    for (CGLItem *item : PickItems(drawable->GetPickTree())) {
        if (!dynamic_cast<CGLPoint *>(item))
            continue;
        DVector3D point;
        IVector3D ijk;
        QString name, text;
        double value = 0.0;
        drawable->GetLegendText(item, point, ijk, name, value, text);
        QCOMPARE(name, QStringLiteral("c"));
        QVERIFY(value == 0.25 || value == 0.5);
    }
}

// The value 3.7 leads to item 3 and not 4, so the fraction is cut off and not rounded. The text
// after the name shows the value unchanged.
void TestUnsBCDrawable::legend_data()
{
    QTest::addColumn<bool>("ownVariable");
    QTest::addColumn<bool>("itemThree");
    QTest::addColumn<QString>("text");
    QTest::newRow("names item 3") << true << true << QStringLiteral(": three [3.7]");
    QTest::newRow("no such item") << true << false << QStringLiteral(": None");
    QTest::newRow("viewer's variable") << false << true << QStringLiteral(": three [3.7]");
}

void TestUnsBCDrawable::legend()
{
    QFETCH(bool, ownVariable);
    QFETCH(bool, itemThree);
    QFETCH(QString, text);
    QVERIFY(MakeZone());
    const qint64 ref = m_zone->variableIds[1];
    CVariableManager::Instance()->GetVariable(ref)->SetItemReference(true);
    if (itemThree)
        m_zone->block.Simulation()->AddBlockItem(3, IVector3D(1, 1, 1), QStringLiteral("three"));
    const auto drawable = Make(QStringLiteral("inlet"), DisplayType_Shaded);
    // Without a variable of its own the drawable uses the one stored in the simulation under its
    // viewer's number, so the key has to carry the same viewer id that Make passes on.
    if (ownVariable)
        drawable->SetScalarVariableId(ref);
    else
        m_zone->block.Simulation()->SetInt64(QStringLiteral("viewerVariable.%1").arg(kUnsBCDrawableViewer), ref, -1);
    drawable->Prepare();

    const DVector3D at(0.5, 0, 0);
    // The hit carries a value of its own that occurs nowhere in the field; the result has to come
    // from node 1, which the first index names.
    CGLPoint hit(drawable->GetId(), false, at, IVector3D(1, 0, 0), 999999.0);
    DVector3D point;
    // Starting numbers that no pick would produce, so the check below shows that the call leaves
    // the indices untouched for a boundary.
    IVector3D ijk(-5, -5, -5);
    QString name, valueText;
    double value = 0.0;
    drawable->GetLegendText(&hit, point, ijk, name, value, valueText);
    QCOMPARE(point, at);
    QCOMPARE(ijk, IVector3D(-5, -5, -5));
    QCOMPARE(name, QStringLiteral("ref"));
    // QCOMPARE allows doubles a relative difference of about 1e-12. A value that went through a
    // float would be off by about 1e-8, so this one was read in double precision.
    QCOMPARE(value, 3.7);
    QCOMPARE(valueText, text);
}

void TestUnsBCDrawable::projectedBounds()
{
    QVERIFY(MakeZone());
    const auto drawable = Make(QStringLiteral("inlet"), DisplayType_Wireframe);
    // An inverted box, which any point replaces at once. A drawable that has not been prepared has
    // no points and must leave it as it is.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    drawable->ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min.x, DBL_MAX);
    drawable->Prepare();
    QMatrix4x4 view;
    view.translate(1, 2, 3);
    // The view shifts the points before they are merged: the inlet spans (0, 0, 0) to (0.5, 0, 1),
    // which becomes (1, 2, 3) to (1.5, 2, 4).
    drawable->ExtendProjectedBounds(min, max, view);
    QCOMPARE(min, DVector3D(1, 2, 3));
    QCOMPARE(max, DVector3D(1.5, 2, 4));

    // Arrows: only their feet count.
    drawable->SetVectorVariableId(m_zone->variableIds[2]);
    drawable->SetDisplayType(DisplayType_Vector);
    drawable->Prepare();
    QCOMPARE(drawable->VerticesPerNode(), qint64(5));
    // The box is opened again first, because the bounds only grow and would otherwise keep the
    // shifted extent from above.
    min = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX), max = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    drawable->ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min, DVector3D(0, 0, 0));
    QCOMPARE(max, DVector3D(0.5, 0, 1));
}

void TestUnsBCDrawable::parallelMatchesSerial_data()
{
    QTest::addColumn<bool>("directArrays");
    QTest::newRow("direct coordinate arrays") << true;
    QTest::newRow("points through the grid") << false;
}

namespace
{
// An 9 x 9 sheet of nodes, bumped in z, with eight boundaries of one row of
// quadrilaterals each, and p = x + 2 y.
bool MakeSheet(CUnsZoneFixture &zone)
{
    QVector<DVector3D> points;
    // The bump runs from 0 to 0.4 in an uneven pattern, so normals vary over the sheet and
    // mixed-up faces or rows would show in the comparison.
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i)
            points << DVector3D(i, j, 0.1 * ((i * 7 + j * 3) % 5));
    QVector<SUnsBoundary> boundaries;
    for (int row = 0; row < 8; ++row) {
        SUnsBoundary b;
        b.name = QByteArray("row") + QByteArray::number(row);
        for (int i = 0; i < 8; ++i) {
            // The lower left node of the quadrilateral; adding 9 goes one row up. Row 1 starts
            // with 9, 10, 19, 18, so neighbouring rows share a line of nodes.
            const qint64 a = 9 * row + i;
            b.faces << QVector<qint64>{a, a + 1, a + 10, a + 9};
        }
        boundaries << b;
    }
    return zone.Create(points, boundaries,
                       {{QStringLiteral("p"), ValuesOf(points, [](const DVector3D &p) { return p.x + 2 * p.y; })}});
}
} // namespace

// Prepares two sets of eight equally configured drawables over one zone, the first one by one and
// the second through the preparer, and requires exactly equal arrays.
void TestUnsBCDrawable::parallelMatchesSerial()
{
    QFETCH(bool, directArrays);
    QVERIFY(MakeSheet(*m_zone));
    std::vector<std::unique_ptr<CTestBoundary>> serial, parallel;
    DrawableList list;
    for (int row = 0; row < 8; ++row) {
        for (auto *set : {&serial, &parallel}) {
            set->push_back(Make(QStringLiteral("row%1").arg(row), DisplayType_ShadedWireframe));
            set->back()->SetScalarVariableId(m_zone->variableIds[0]);
            set->back()->SetThresholdVariableId(m_zone->variableIds[0]);
            set->back()->SetThresholdEnable(true);
            set->back()->HideDirectArrays(!directArrays);
        }
        // The list holds plain pointers, and the vector keeps ownership. They stay valid when the
        // vector grows, because that moves the owning pointers and not the drawables.
        list << parallel.back().get();
    }
    for (auto &drawable : serial)
        drawable->Prepare();
    // Switched on after the serial set is done, so that set was prepared with the parallel setting
    // off, as init left it.
    UseParallel(true, 4);
    CDrawablePreparer preparer;
    preparer.PrepareDrawableArrays(list);
    QVERIFY(!preparer.IsFailureReported());

    for (int row = 0; row < 8; ++row) {
        const CTestBoundary &s = *serial[size_t(row)];
        const CTestBoundary &p = *parallel[size_t(row)];
        // Eight quadrilaterals with four corners each. The literal size keeps two empty results
        // from passing as equal.
        QCOMPARE(p.A().positions.size(), 32);
        QCOMPARE(p.A().positions, s.A().positions);
        QCOMPARE(p.A().normals, s.A().normals);
        QCOMPARE(p.A().triangleIndices, s.A().triangleIndices);
        QCOMPARE(p.A().wireframeIndices, s.A().wireframeIndices);
        QCOMPARE(p.A().outlineIndices, s.A().outlineIndices);
        QCOMPARE(p.A().values, s.A().values);
        QCOMPARE(p.A().thresholds, s.A().thresholds);
        QCOMPARE(p.VertexNodeIds(), s.VertexNodeIds());
        QCOMPARE(p.GetBoundsMin(), s.GetBoundsMin());
        QCOMPARE(p.GetBoundsMax(), s.GetBoundsMax());
    }
}

// An exception in one drawable's step must stay with that drawable, and the next round must be
// able to prepare it again.
void TestUnsBCDrawable::failedParallelStepRecovers()
{
    QVERIFY(MakeSheet(*m_zone));
    std::vector<std::unique_ptr<CTestBoundary>> drawables;
    DrawableList list;
    for (int row = 0; row < 3; ++row) {
        drawables.push_back(Make(QStringLiteral("row%1").arg(row), DisplayType_Wireframe));
        list << drawables.back().get();
    }
    CTestBoundary &failing = *drawables[1];
    failing.ThrowOnce();
    UseParallel(true, 4);
    CDrawablePreparer preparer;
    {
        // The inner scope ends the capture right after the round, so messages of the failure are
        // held back and the usual handler is in place for the checks.
        CLogCapture log;
        preparer.PrepareDrawableArrays(list);
    }
    QVERIFY(failing.IsPrepareFailed());
    QVERIFY(failing.A().positions.isEmpty());
    QVERIFY(failing.IsDirty());
    QCOMPARE(drawables[0]->A().positions.size(), 32);
    // Nothing is drawn while failed.
    m_gl.ClearCalls();
    // Unlike a missing boundary, a failed preparation stays dirty after Draw, which sends nothing
    // at all. That keeps the drawable due for another attempt.
    failing.Draw(false);
    QVERIFY(m_gl.Calls().isEmpty());
    QVERIFY(failing.IsDirty());

    // ThrowOnce lets this second round pass, and the same preparer is used again, so a failure
    // does not block its later rounds.
    preparer.PrepareDrawableArrays(list);
    QVERIFY(!failing.IsPrepareFailed());
    QCOMPARE(failing.A().positions.size(), 32);
    // Row 1 begins at node 9 * 1 + 0, which shows that the recovered drawable holds its own
    // boundary.
    QCOMPARE(failing.VertexNodeIds().first(), qint64(9));
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it; without that the meta-object would be missing at link time.
QTEST_MAIN(TestUnsBCDrawable)
#include "tst_unsbcdrawable.moc"
