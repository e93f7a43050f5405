// The ISO-surface drawable over hand-made subjects whose nodes carry fields
// registered with the solution and variable managers: what a new drawable
// shows, the geometry and arrow layouts, values, holes and thresholds,
// contour lines, the dirty test and the stage dispatch, one family of
// arrays at a time, drawing on a recording GL, bounds and the pick read-out.
#include "isosurfacefakes.h"
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/vectorglyphs.h"
#include "frame/framedocumenthost.h"
#include "view/recordinggl.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <cfloat>
#include <functional>
#include <memory>

namespace
{
// Ids shared by the tests below. init gives both items a block of 3 x 1 x 1 nodes, so i runs from
// 1 to 3 on either; the second item is there for tests that need two subjects with different
// solutions.
const qint64 kISOSurfaceDrawableViewer = 43;
const qint64 kISOSurfaceDrawableItem = 1;
const qint64 kOtherItem = 2;

// Every primitive filed below node, in filing order per node.
void CollectPicks(const SGLPickNode *node, QVector<const CGLItem *> &out)
{
    // Ends the recursion at a missing child, and also lets a drawable without a pick tree count as
    // having no primitives.
    if (!node)
        return;
    for (const CGLItem *item : node->items)
        out << item;
    CollectPicks(node->below, out);
    CollectPicks(node->on, out);
    CollectPicks(node->above, out);
}

// Tallies by primitive type. hidden overlaps the other three: a hidden triangle counts once in
// triangles and once in hidden, so the fields do not add up to the number of primitives.
struct SPickCounts
{
    int points = 0;
    int lines = 0;
    int triangles = 0;
    int hidden = 0;
};

// Flattens the whole pick tree first and then sorts the items by type, so the counts do not depend
// on how the tree split them between its nodes.
SPickCounts CountPicks(CDrawable &drawable)
{
    QVector<const CGLItem *> items;
    CollectPicks(drawable.GetPickTree(), items);
    SPickCounts counts;
    for (const CGLItem *item : items) {
        counts.points += item->GetType() == GLItemType_Point ? 1 : 0;
        counts.lines += item->GetType() == GLItemType_Line ? 1 : 0;
        counts.triangles += item->GetType() == GLItemType_Triangle ? 1 : 0;
        counts.hidden += item->IsHidden() ? 1 : 0;
    }
    return counts;
}

// Chooses between display lists and vertex buffers. Setting the preference is followed by applying
// the display preferences, and tests that want buffers call this before they make the drawable.
// The preference is global, so init and cleanup both put it back to true; otherwise one test's
// choice would leak into the next.
void ISOSurfaceDrawableUseDisplayLists(bool lists)
{
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), lists, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
}

// Compares component by component with an absolute tolerance of 1e-12. The contour crossings come
// out of divisions such as 0.2 / 0.3, so the last bits may differ from the expected expression.
bool Near(const DVector3D &a, const DVector3D &b)
{
    return qAbs(a.x - b.x) < 1e-12 && qAbs(a.y - b.y) < 1e-12 && qAbs(a.z - b.z) < 1e-12;
}

// Node (i, 1, 1) of a row of n nodes carries values[i - 1].
FieldFunction Row(const QVector<double> &values)
{
    // The list is captured by value because the function outlives the temporary it was built from.
    // QVector::value gives 0.0 for an index outside the list, so a node beyond the row reads as
    // zero instead of asserting.
    return [values](qint64 i, qint64, qint64) { return values.value(int(i - 1)); };
}

// Structured nodes count from 1, matching Row: kNode2 reads values[1]. Passing the same node twice
// with weight 1.0 gives a vertex exactly that node's value.
const IVector3D kNode1(1, 1, 1);
const IVector3D kNode2(2, 1, 1);
const IVector3D kNode3(3, 1, 1);
} // namespace

// The stages' flags as Draw leaves them, without GL.
class CISOProbe : public CISOSurface
{
public:
    using CISOSurface::CISOSurface;
    // Raises the five stage flags that IsDirty depends on in these tests, so that a later Prepare
    // can be checked for what it redoes without a real Draw in between. It must follow a Prepare,
    // since it builds no arrays itself.
    void MarkDrawn()
    {
        m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = m_colorsUpToDate = true;
    }
};

// Most tests take the same path: AddRow registers fields on the nodes, AddSubject and AddVertex
// lay out triangles as runs of three vertices, MakeSurface ties a drawable to them, Prepare fills
// the arrays, and the checks read Arrays, the bounds, the extremes and the pick tree. Tests of
// drawing go on to Draw and read the recorded GL calls. init rebuilds the shared members before
// each test or data row, so no row sees another's fields or subjects.
class TestISOSurfaceDrawable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newDrawableIsShadedMagenta();
    void geometryOfTriangles_data();
    void geometryOfTriangles();
    void valuesBlendTheNodes();
    void colormapRangeFollowsValues_data();
    void colormapRangeFollowsValues();
    void holes_data();
    void holes();
    void unstructuredSubjectsReadByNodeIndex();
    void contours_data();
    void contours();
    void arrowLayout_data();
    void arrowLayout();
    void thresholdTriples();
    void bufferDrawKeepsPreparedThresholds();
    void laterPassDrawsNothing();
    void oneFamilyAtATime_data();
    void oneFamilyAtATime();
    void pendingSubjectsAndTime();
    void emptySubjects();
    void isoSettersRebuildEvenUnchanged_data();
    void isoSettersRebuildEvenUnchanged();
    void pickLegend_data();
    void pickLegend();

private:
    // A drawable over m_subjects, drawing through m_gl.
    std::unique_ptr<CISOProbe> MakeSurface();
    // A row of n nodes of item with the named fields; their ids in order.
    QVector<qint64> AddRow(qint64 itemId, const QVector<SBlockField> &fields, qint64 n = 3);

    // Installed by address for the whole run, so it is a member of the test object and not a local
    // of initTestCase.
    CFrameDocumentHost m_host;
    // Owns the simulation and its items. MakeSurface and AddRow both dereference it, so neither
    // can be used before init has run.
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // Drawables get the address of this object, not a snapshot made at that moment. init therefore
    // assigns a fresh value to it in place, and it must outlive any drawable made from it.
    CFakeISOSubjects m_subjects;
    CRecordingGLFunctions m_gl;
    // Owned here while the shader manager is handed the raw pointer, so the programs must stay
    // alive for as long as a test may draw.
    std::unique_ptr<CSurfaceShaderProgram> m_surfaceProgram;
    std::unique_ptr<CVectorShaderProgram> m_vectorProgram;
};

void TestISOSurfaceDrawable::initTestCase()
{
    DocumentHost::Install(&m_host);
}

// Builds a fresh fixture, subject list and pair of shader programs. A failed check in here makes
// Qt Test skip the test function, so the tests can rely on a valid m_block without checking it
// again.
void TestISOSurfaceDrawable::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kISOSurfaceDrawableViewer);
    QVERIFY(m_block->IsValid());
    m_block->Simulation()->AddBlockItem(kISOSurfaceDrawableItem, IVector3D(3, 1, 1), QStringLiteral("one"));
    m_block->Simulation()->AddBlockItem(kOtherItem, IVector3D(3, 1, 1), QStringLiteral("two"));
    m_subjects = CFakeISOSubjects();
    ISOSurfaceDrawableUseDisplayLists(true);
    m_gl.ClearCalls();
    m_surfaceProgram = std::make_unique<CSurfaceShaderProgram>();
    // The recording functions go in before the uniform locations are resolved, because resolving
    // is itself GL work and there is no real context here.
    m_surfaceProgram->SetGLFunctions(&m_gl);
    m_surfaceProgram->ResolveUniformLocations();
    m_vectorProgram = std::make_unique<CVectorShaderProgram>();
    m_vectorProgram->SetGLFunctions(&m_gl);
    m_vectorProgram->ResolveUniformLocations();
    CShaderManager::Instance()->Register(ShaderProgram_Surface, m_surfaceProgram.get());
    CShaderManager::Instance()->Register(ShaderProgram_Vector, m_vectorProgram.get());
    // Drops whatever the set-up above recorded, so that call counts in a test start from zero.
    m_gl.ClearCalls();
}

void TestISOSurfaceDrawable::cleanup()
{
    m_surfaceProgram.reset();
    m_vectorProgram.reset();
    m_block.reset();
    ISOSurfaceDrawableUseDisplayLists(true);
}

// Makes a drawable for the first item with its subjects and GL already set. It has prepared
// nothing yet, so a test can still set variables, display type and ranges and have its first
// Prepare take them into account.
std::unique_ptr<CISOProbe> TestISOSurfaceDrawable::MakeSurface()
{
    auto surface = std::make_unique<CISOProbe>(m_block->SimulationId(), kISOSurfaceDrawableViewer, kISOSurfaceDrawableItem);
    surface->SetSubjects(&m_subjects);
    surface->SetGLFunctions(&m_gl);
    return surface;
}

// The returned ids follow the order of fields: with {"c", "blank"}, ids[0] is the scalar to colour
// by and ids[1] the blanking field. The flag in each field marks it as blanking, where a node
// value of 0.0 makes a hole.
QVector<qint64> TestISOSurfaceDrawable::AddRow(qint64 itemId, const QVector<SBlockField> &fields, qint64 n)
{
    return m_block->AddFields(itemId, IVector3D(n, 1, 1), fields);
}

void TestISOSurfaceDrawable::newDrawableIsShadedMagenta()
{
    // Index 5 is in force only while the constructor runs and 17 is set again before the checks. A
    // result of 5 thus shows that the colormap is taken at construction, and an early return from
    // a failed comparison cannot leave the changed preference behind.
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), 5, 17);
    CPreferences::Instance()->ApplyDisplayPreferences();
    CISOSurface surface(m_block->SimulationId(), kISOSurfaceDrawableViewer, kISOSurfaceDrawableItem);
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), 17, 17);
    CPreferences::Instance()->ApplyDisplayPreferences();

    QCOMPARE(surface.GetDisplayType(), int(DisplayType_Shaded));
    QVERIFY(surface.IsDrawShaded());
    QVERIFY(!surface.IsDrawOutlines() && !surface.IsDrawWireframe() && !surface.IsDrawNodes());
    QCOMPARE(surface.GetShadeColor(), QColor(255, 0, 255));
    QCOMPARE(surface.GetColormapIndex(), 5);
    QCOMPARE(surface.GetAllowedDisplayTypes(), QVector<int>({0, 2, 1, 3, 5, 4, 6}));
    QCOMPARE(surface.GetIsoVariableId(), qint64(-1));
    QCOMPARE(surface.GetIsoValue(), 0.0);
    // A new drawable starts out of date, which is what makes its first Prepare build anything at
    // all.
    QVERIFY(!surface.IsGeometryUpToDate() && !surface.IsContoursUpToDate());
}

// Two triangles have six edges, hence 6 lines in the wireframe rows. The display type decides
// which primitives can be picked; the arrays checked in the test are the same for all four rows.
void TestISOSurfaceDrawable::geometryOfTriangles_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("triangles");
    QTest::newRow("shaded") << int(DisplayType_Shaded) << 0 << 2;
    // A mesh keeps its faces for picking.
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << 6 << 2;
    QTest::newRow("shaded with wireframe") << int(DisplayType_ShadedWireframe) << 6 << 2;
    QTest::newRow("nodes") << int(DisplayType_Node) << 0 << 0;
}

void TestISOSurfaceDrawable::geometryOfTriangles()
{
    QFETCH(int, displayType);
    QFETCH(int, lines);
    QFETCH(int, triangles);
    // Subject 1 has no item: its lists are left out.
    const int first = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    // Its vertices at (99, 99, 99) would show up at once in the positions and in the upper bound
    // if the subject were not skipped.
    const int none = m_subjects.AddSubject(-1);
    const int second = m_subjects.AddSubject(kOtherItem);
    const QVector<DVector3D> p = {DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 3, 0),
                                  DVector3D(1, 1, 1), DVector3D(1, 1, 5), DVector3D(4, 1, 1)};
    // Vertices are added to the three subjects in turn, yet the positions are expected subject by
    // subject: the first triangle whole, then the second.
    for (int v = 0; v < 3; ++v) {
        m_subjects.AddVertex(first, p[v], kNode1, kNode2, 0.5);
        m_subjects.AddVertex(none, DVector3D(99, 99, 99), kNode1, kNode2, 0.5);
        m_subjects.AddVertex(second, p[3 + v], kNode1, kNode2, 0.5);
    }
    auto surface = MakeSurface();
    surface->SetDisplayType(displayType);
    surface->Prepare();

    const SSurfaceListArrays &a = surface->Arrays();
    QCOMPARE(a.positions, p);
    // (p1 - p0) x (p2 - p0), not normalised, on every corner.
    const DVector3D n0(0, 0, 6), n1(0, 12, 0);
    QCOMPARE(a.normals, QVector<DVector3D>({n0, n0, n0, n1, n1, n1}));
    // Three edges per triangle as index pairs, filled for shaded and node display as well, so a
    // change of display type finds them in place.
    QCOMPARE(a.wireframeIndices, QVector<uint>({0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}));
    QCOMPARE(a.outlineFlags, QVector<float>(6, 0.0f));
    // Zero marks arrays without arrows; the arrow layout reports 1 or 5 instead.
    QCOMPARE(surface->GetVerticesPerNode(), qint64(0));
    QCOMPARE(surface->GetBoundsMin(), DVector3D(0, 0, 0));
    QCOMPARE(surface->GetBoundsMax(), DVector3D(4, 3, 5));
    const SPickCounts picks = CountPicks(*surface);
    QCOMPARE(picks.points, 6);
    QCOMPARE(picks.lines, lines);
    QCOMPARE(picks.triangles, triangles);

    // The pick id names the subject by its place in the owner's list.
    QVector<const CGLItem *> items;
    // The id is (subject, vertex within the subject, item). The skipped subject keeps its number,
    // so the second vertex of the last subject is (2, 1, 2) and not (1, 1, 2). The pick read-out
    // finds the subject again through this index, so it must not be renumbered.
    CollectPicks(surface->GetPickTree(), items);
    QVector<IVector3D> pointIds;
    for (const CGLItem *item : items) {
        if (const auto *point = dynamic_cast<const CGLPoint *>(item))
            pointIds << point->GetIJK();
    }
    QVERIFY(pointIds.contains(IVector3D(0, 2, kISOSurfaceDrawableItem)));
    QVERIFY(pointIds.contains(IVector3D(2, 1, kOtherItem)));
}

// The weight belongs to the first node and the rest to the second. A vertex whose item has no
// solution of the variable still needs a value, because the values array runs parallel to the
// positions.
void TestISOSurfaceDrawable::valuesBlendTheNodes()
{
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({0.5, 1.5, 4.0})}});
    QCOMPARE(ids.size(), 1);
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    // 0.25 * 0.5 + 0.75 * 1.5, then the two nodes' own values.
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode1, kNode2, 0.25);
    m_subjects.AddVertex(s, DVector3D(2, 0, 0), kNode1, kNode2, 1.0);
    m_subjects.AddVertex(s, DVector3D(3, 0, 0), kNode1, kNode2, 0.0);
    // No solution of "c" on the other item: the top of the colour range.
    const int bare = m_subjects.AddSubject(kOtherItem);
    for (int v = 0; v < 3; ++v)
        m_subjects.AddVertex(bare, DVector3D(0, v, 7), kNode1, kNode2, 0.5);

    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    // Gives the missing values a known fill: the top of this range, 9.0, lies above every node
    // value and so can be told apart from a blended one.
    surface->SetColormapRange(qMakePair(0.0, 9.0));
    surface->Prepare();
    QCOMPARE(surface->Arrays().values, QVector<float>({1.25f, 0.5f, 1.5f, 9.0f, 9.0f, 9.0f}));
    double value = 0.0;
    // The extremes come with the position of their vertex: 0.5 belongs to the second vertex, at
    // (2, 0, 0).
    QCOMPARE(surface->GetMinimum(value), DVector3D(2, 0, 0));
    QCOMPARE(value, 0.5);
    // The missing values enter the extremes; the first of equal ones stays.
    QCOMPARE(surface->GetMaximum(value), DVector3D(0, 0, 7));
    QCOMPARE(value, 9.0);
    // The local range takes in the fill values too, so its top is 9.0 although the largest blended
    // value is 1.5.
    QCOMPARE(surface->GetColormap().localMinimum, 0.5);
    QCOMPARE(surface->GetColormap().localMaximum, 9.0);
}

void TestISOSurfaceDrawable::colormapRangeFollowsValues_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("span");
    // The range set by hand gives way, though not bound to the local one.
    QTest::newRow("spread") << QVector<double>{2.0, 7.0, 4.0} << 2.0 << 7.0 << 5.0 + DBL_EPSILON;
    // Equal values would leave a range of zero width, so the range set by hand, -10 to 10, stays
    // in force and the span is its 20. In the row above the values 2, 7 and 4 replace it with 2 to
    // 7 and a span of 5.
    QTest::newRow("all equal") << QVector<double>{3.0, 3.0, 3.0} << -10.0 << 10.0 << 20.0 + DBL_EPSILON;
}

void TestISOSurfaceDrawable::colormapRangeFollowsValues()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, span);
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row(values)}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    // Both ends are the same node, so the three vertices carry the row's values unblended.
    m_subjects.AddVertex(s, DVector3D(0, 0, 0), kNode1, kNode1, 1.0);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode2, kNode2, 1.0);
    m_subjects.AddVertex(s, DVector3D(0, 1, 0), kNode3, kNode3, 1.0);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->SetColormapRange(qMakePair(-10.0, 10.0));
    // Makes sure the row tests what it claims: the range follows the values even though binding to
    // the local range is off.
    QVERIFY(!surface->IsColormapBindToLocal());
    surface->Prepare();
    const SColormap colormap = surface->GetColormap();
    QCOMPARE(colormap.minimum, minimum);
    QCOMPARE(colormap.maximum, maximum);
    QCOMPARE(colormap.span, span);
}

void TestISOSurfaceDrawable::holes_data()
{
    QTest::addColumn<bool>("showHoles");
    QTest::newRow("holes shown") << true;
    QTest::newRow("holes not shown") << false;
}

// The first two vertices blend 1.0 and 2.0 to 1.5, the third reads 9.0 from the blanked node. With
// holes shown, the third drops out of bounds and extremes, which leaves (1, 0, 0) and 1.5;
// otherwise it counts like the others and gives (5, 5, 5) and 9.0.
void TestISOSurfaceDrawable::holes()
{
    QFETCH(bool, showHoles);
    // Node 3 is blanked: a vertex touching it is a hole, whatever its weight.
    const QVector<qint64> ids =
        AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({1.0, 2.0, 9.0})},
                       {"blank", VariableLocation_Vertex, true, Row({1.0, 1.0, 0.0})}});
    QCOMPARE(ids.size(), 2);
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    m_subjects.AddVertex(s, DVector3D(0, 0, 0), kNode1, kNode2, 0.5);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode2, kNode1, 0.5);
    m_subjects.AddVertex(s, DVector3D(5, 5, 5), kNode3, kNode2, 1.0);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->SetShowHoles(showHoles);
    surface->Prepare();

    QCOMPARE(surface->GetBoundsMax(), showHoles ? DVector3D(1, 0, 0) : DVector3D(5, 5, 5));
    double maximum = 0.0;
    surface->GetMaximum(maximum);
    QCOMPARE(maximum, showHoles ? 1.5 : 9.0);
    const SPickCounts picks = CountPicks(*surface);
    // The hole point and the triangle through it.
    QCOMPARE(picks.hidden, showHoles ? 2 : 0);
    // The third row of the triples is the blanking value, else the top of
    // the colour range.
    const double upper = surface->GetEffectiveColormapRange().second;
    QCOMPARE(surface->Arrays().thresholds.value(2).z, showHoles ? 0.0 : upper);
    QCOMPARE(surface->Arrays().thresholds.value(0).z, showHoles ? 1.0 : upper);
}

void TestISOSurfaceDrawable::unstructuredSubjectsReadByNodeIndex()
{
    // The first subject's item decides: unstructured, so node (n, 0, 0)
    // reads the value at index n of the second subject's solution too.
    m_block->Simulation()->GetItem(kISOSurfaceDrawableItem, -1)->SetGridType(2);
    const QVector<qint64> ids = AddRow(kOtherItem, {{"c", VariableLocation_Vertex, false, Row({10.0, 20.0, 30.0})}});
    m_subjects.AddSubject(kISOSurfaceDrawableItem);
    const int s = m_subjects.AddSubject(kOtherItem);
    // Indices count from 0 here, unlike the structured nodes. The first vertex blends indices 0
    // and 2: 0.25 * 10 + 0.75 * 30 = 25. The other two have weight 1.0 and read 20 and 30 straight
    // from their first node.
    m_subjects.AddVertex(s, DVector3D(0, 0, 0), IVector3D(0, 0, 0), IVector3D(2, 0, 0), 0.25);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), IVector3D(1, 0, 0), IVector3D(1, 0, 0), 1.0);
    m_subjects.AddVertex(s, DVector3D(0, 1, 0), IVector3D(2, 0, 0), IVector3D(0, 0, 0), 1.0);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->Prepare();
    QCOMPARE(surface->Arrays().values, QVector<float>({25.0f, 20.0f, 30.0f}));
}

// Four bands over 0 to 1 are 0.25 wide. The corners hold 0.1, 0.6 and 0.3, so the levels 0.25 and
// 0.5 cut the triangle while 0.75 lies above its largest value. Each segment has two ends, so a
// level appears twice in the expected values.
void TestISOSurfaceDrawable::contours_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<double>("blankedCorner");
    QTest::addColumn<QVector<float>>("levels");
    QTest::newRow("four bands") << qint64(4) << 1.0 << QVector<float>{0.25f, 0.25f, 0.5f, 0.5f};
    QTest::newRow("corner in a hole") << qint64(4) << 0.0 << QVector<float>();
    QTest::newRow("no bands") << qint64(0) << 1.0 << QVector<float>();
}

void TestISOSurfaceDrawable::contours()
{
    QFETCH(qint64, count);
    QFETCH(double, blankedCorner);
    QFETCH(QVector<float>, levels);
    const QVector<qint64> ids =
        AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({0.1, 0.6, 0.3})},
                       {"blank", VariableLocation_Vertex, true, Row({1.0, 1.0, blankedCorner})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    const DVector3D p0(0, 0, 0), p1(4, 0, 0), p2(0, 8, 0);
    m_subjects.AddVertex(s, p0, kNode1, kNode1, 1.0);
    m_subjects.AddVertex(s, p1, kNode2, kNode2, 1.0);
    m_subjects.AddVertex(s, p2, kNode3, kNode3, 1.0);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->SetDisplayType(DisplayType_Contour);
    // Together with the range set next this fixes the levels; a count of zero gives no segments
    // but still leaves the extremes of the corners.
    surface->SetContourCount(count);
    surface->SetColormapRange(qMakePair(0.0, 1.0));
    // Contours leave holes out even while holes are not shown.
    surface->SetShowHoles(false);
    surface->Prepare();

    const SSurfaceListArrays &a = surface->Arrays();
    QCOMPARE(surface->GetArraysFamily(), CISOSurface::Family_Contour);
    QCOMPARE(a.values, levels);
    QCOMPARE(a.positions.size(), levels.size());
    // Segments have no face to take a normal from, but the array keeps its length so that it stays
    // parallel to the positions.
    QCOMPARE(a.normals, QVector<DVector3D>(levels.size(), DVector3D()));
    double minimum = 0.0, maximum = 0.0;
    surface->GetMinimum(minimum);
    surface->GetMaximum(maximum);
    // One blanked corner takes the whole triangle out, its two good corners included. Nothing then
    // enters the extremes and they keep their starting values, the minimum above the maximum,
    // which callers can meet.
    if (blankedCorner == 0.0) {
        QCOMPARE(minimum, DBL_MAX);
        QCOMPARE(maximum, -DBL_MAX);
    } else {
        QCOMPARE(minimum, 0.1);
        QCOMPARE(maximum, 0.6);
    }
    QCOMPARE(CountPicks(*surface).lines, levels.size() / 2);
    // Without segments there are no positions, and the index accesses below would run past the
    // end.
    if (levels.isEmpty())
        return;
    // Level 0.25: corners 1 and 2 below it, corner 0 alone above.
    QVERIFY(Near(a.positions[0], p1 + (p0 - p1) * 0.7));
    // From p2 at 0.3 towards p0 at 0.1 the level lies (0.3 - 0.25) / 0.2 = 0.25 of the way, at (0,
    // 6, 0). The end before it runs from p1 at 0.6: (0.6 - 0.25) / 0.5 = 0.7, at (1.2, 0, 0).
    QVERIFY(Near(a.positions[1], p2 + (p0 - p2) * 0.25));
    // Level 0.5: corners 2 and 0 on one side, corner 1 alone.
    QVERIFY(Near(a.positions[2], p2 + (p1 - p2) * (2.0 / 3.0)));
    // From p0 at 0.1 to p1 at 0.6: (0.5 - 0.1) / 0.5 = 0.8, at (3.2, 0, 0). The other end goes
    // from 0.3 to 0.6, so 0.2 / 0.3 gives the two thirds above.
    QVERIFY(Near(a.positions[3], p0 + (p1 - p0) * 0.8));
    // The bounds enclose the segments and not the triangle, whose corners reach (4, 8, 0).
    QVERIFY(Near(surface->GetBoundsMax(), DVector3D(3.2, 6, 0)));
}

// Buffers repeat each glyph's vertex five times, once for each point of the arrow that the indices
// can name; display lists store it once.
void TestISOSurfaceDrawable::arrowLayout_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<qint64>("copies");
    QTest::newRow("vertex buffers") << false << qint64(5);
    QTest::newRow("display lists") << true << qint64(1);
}

void TestISOSurfaceDrawable::arrowLayout()
{
    QFETCH(bool, lists);
    QFETCH(qint64, copies);
    ISOSurfaceDrawableUseDisplayLists(lists);
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({1.0, 3.0, 5.0})},
                                               {"v", VariableLocation_Vertex, false, Row({2.0, 4.0, 6.0})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    const QVector<DVector3D> p = {DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 5, 0)};
    m_subjects.AddVertex(s, p[0], kNode1, kNode2, 0.5);
    m_subjects.AddVertex(s, p[1], kNode2, kNode3, 1.0);
    m_subjects.AddVertex(s, p[2], kNode3, kNode1, 0.25);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->SetVectorVariableId(ids[1]);
    // The vector variable alone selects the arrow family, already before Prepare has built any
    // arrays.
    QCOMPARE(surface->GetActiveFamily(), CISOSurface::Family_Vector);
    surface->Prepare();

    const SSurfaceListArrays &a = surface->Arrays();
    QCOMPARE(surface->GetVerticesPerNode(), copies);
    QCOMPARE(a.positions.size(), int(3 * copies));
    // The index offset is 5 per glyph in both layouts. With display lists the indices therefore do
    // not address the arrays directly: glyph 2 starts at index 10 while there are just three
    // vertices.
    const QVector<qint64> &pattern = GetArrowLinePattern();
    QCOMPARE(a.wireframeIndices.size(), 3 * pattern.size());
    // The unit edges' cross product: (1, 0, 0) x (0, 1, 0).
    const QVector<float> values = {2.0f, 3.0f, 2.0f};
    const QVector<DVector3D> vectors = {DVector3D(3, 3, 3), DVector3D(4, 4, 4), DVector3D(3, 3, 3)};
    for (int g = 0; g < 3; ++g) {
        for (int e = 0; e < pattern.size(); ++e)
            QCOMPARE(a.wireframeIndices[g * pattern.size() + e], uint(pattern[e] + 5 * g));
        for (int c = 0; c < copies; ++c) {
            const int v = int(g * copies + c);
            QCOMPARE(a.positions[v], p[g]);
            // The copies of a glyph agree in everything but this: y is the glyph and z the copy,
            // which is what tells the five points of one arrow apart.
            QCOMPARE(a.arrowCoords[v], DVector3D(0, g, c));
            // The raw edges (2, 0, 0) and (0, 5, 0) would give (0, 0, 10). Arrow normals come from
            // unit edges, unlike those of the surface family.
            QCOMPARE(a.normals[v], DVector3D(0, 0, 1));
            QCOMPARE(a.values[v], values[g]);
            QCOMPARE(a.vectors[v], vectors[g]);
        }
    }
    // The vectors leave the values' extremes standing.
    double minimum = 0.0, maximum = 0.0;
    surface->GetMinimum(minimum);
    surface->GetMaximum(maximum);
    QCOMPARE(minimum, 2.0);
    // The largest vector component is 4, so a maximum of 3 shows that filling the vectors did not
    // touch it.
    QCOMPARE(maximum, 3.0);
    // One pick point per glyph, whichever number of copies the layout holds.
    QCOMPARE(CountPicks(*surface).points, 3);

    // Bounds walk the arrow indices back to each glyph's first copy.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // The identity matrix leaves positions as they are. min and max start inverted because the
    // call extends what it is given instead of replacing it.
    surface->ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min, DVector3D(0, 0, 0));
    QCOMPARE(max, DVector3D(2, 5, 0));
}

// A triple holds the values the cut is made on and not its outcome: x is the threshold variable, z
// the blanking value, and a row without a solution takes the top of the colour range. Hence 2, 5
// and 1 are stored as they are, though 5 and 1 lie outside the range of 2 to 4.
void TestISOSurfaceDrawable::thresholdTriples()
{
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"t", VariableLocation_Vertex, false, Row({1.0, 3.0, 5.0})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    m_subjects.AddVertex(s, DVector3D(0, 0, 0), kNode1, kNode2, 0.5);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode3, kNode3, 1.0);
    m_subjects.AddVertex(s, DVector3D(0, 1, 0), kNode1, kNode1, 1.0);
    auto surface = MakeSurface();
    surface->SetShowHoles(false);
    surface->SetThresholdVariableId(ids[0]);
    surface->SetThresholdRange(qMakePair(2.0, 4.0));
    surface->Prepare();
    const double upper = surface->GetEffectiveColormapRange().second;
    // Disabled: no row has a solution.
    QCOMPARE(surface->Arrays().thresholds.value(0), DVector3D(upper, upper, upper));

    // Puts the drawable in the state after a draw, so that the second Prepare has the threshold
    // stage to redo and not everything.
    surface->MarkDrawn();
    surface->SetThresholdEnable(true);
    // Drops the threshold flag, so that the next Prepare fills the triples again with the variable
    // now enabled.
    surface->InvalidateThreshold();
    surface->Prepare();
    QCOMPARE(surface->Arrays().thresholds,
             QVector<DVector3D>({DVector3D(2, upper, upper), DVector3D(5, upper, upper), DVector3D(1, upper, upper)}));
}

void TestISOSurfaceDrawable::bufferDrawKeepsPreparedThresholds()
{
    ISOSurfaceDrawableUseDisplayLists(false);
    AddRow(kISOSurfaceDrawableItem, {{"blank", VariableLocation_Vertex, true, Row({1.0, 1.0, 0.0})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    m_subjects.AddVertex(s, DVector3D(0, 0, 0), kNode1, kNode1, 1.0);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode2, kNode2, 1.0);
    m_subjects.AddVertex(s, DVector3D(9, 9, 9), kNode3, kNode3, 1.0);
    auto surface = MakeSurface();
    surface->Prepare();
    const QVector<DVector3D> prepared = surface->Arrays().thresholds;
    // Confirms that the hole is in the prepared triples; without it, comparing them after Draw
    // would prove little.
    QCOMPARE(prepared.value(2).z, 0.0);
    surface->Draw(false);

    // The triples go up as prepared, so the hole is cut on the buffers too.
    QCOMPARE(surface->Arrays().thresholds, prepared);
    const QVector<SGLCall> draws = m_gl.CallsNamed("glDrawArrays");
    QCOMPARE(draws.size(), 1);
    // All three vertices are submitted, the hole among them. The geometry is not trimmed, so the
    // cut rests on the triples that go up with it.
    QCOMPARE(draws[0].numbers, QVector<double>({GL_TRIANGLES, 0, 3}));
    // A first-pass draw settles the stages, and the drawable stays clean until something changes.
    QVERIFY(surface->IsGeometryUpToDate() && surface->IsValuesUpToDate() && surface->IsThresholdUpToDate());
    QVERIFY(!surface->IsDirty());
    // The hole stays out of the projected bounds.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    surface->ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(max, DVector3D(1, 0, 0));
}

void TestISOSurfaceDrawable::laterPassDrawsNothing()
{
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    AddRadialOctahedron(m_subjects, s);
    auto surface = MakeSurface();
    surface->Prepare();
    m_gl.ClearCalls();
    // The argument marks a later pass. It must neither issue GL calls nor raise the stage flags;
    // if it did, the first pass would take the geometry as done and skip building its display
    // list.
    surface->Draw(true);
    QCOMPARE(m_gl.Calls().size(), 0);
    QVERIFY(!surface->IsGeometryUpToDate());
    surface->Draw(false);
    QVERIFY(surface->IsGeometryUpToDate());
    QVERIFY(surface->GetDisplayList(CDrawable::DisplayList_Shaded) != CDrawable::kNoList);
}

void TestISOSurfaceDrawable::oneFamilyAtATime_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("vertex buffers") << false;
    QTest::newRow("display lists") << true;
}

// Triangles and contour segments share one set of arrays, so a single family can be held at a
// time. Shaded wins while both are asked for, and turning it off or on has to make the drawable
// dirty, or the old family's arrays would be drawn as the new one.
void TestISOSurfaceDrawable::oneFamilyAtATime()
{
    QFETCH(bool, lists);
    ISOSurfaceDrawableUseDisplayLists(lists);
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({0.1, 0.6, 0.3})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    const QVector<DVector3D> p = {DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(0, 8, 0)};
    m_subjects.AddVertex(s, p[0], kNode1, kNode1, 1.0);
    m_subjects.AddVertex(s, p[1], kNode2, kNode2, 1.0);
    m_subjects.AddVertex(s, p[2], kNode3, kNode3, 1.0);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);
    surface->SetColormapBindToLocal(true);
    // Shaded and contours at once, as a display state can ask.
    surface->SetDrawContours(true);
    QVERIFY(surface->IsContoursShown() && surface->IsDrawShaded());

    surface->Prepare();
    QCOMPARE(surface->GetArraysFamily(), CISOSurface::Family_Surface);
    QCOMPARE(surface->Arrays().positions, p);
    surface->Draw(false);
    QVERIFY(!surface->IsDirty());
    // The contours were asked for but not drawn, so no list may exist for them.
    QCOMPARE(surface->GetDisplayList(CDrawable::DisplayList_Contours), CDrawable::kNoList);
    // The sum covers both rows: one glDrawArrays with buffers, or one glCallList with display
    // lists.
    QCOMPARE(m_gl.CountOf("glDrawArrays") + m_gl.CountOf("glCallList"), 1);

    // Contours alone: the arrays are rebuilt as segments.
    surface->SetDrawShaded(false);
    QVERIFY(surface->IsDirty());
    surface->Prepare();
    QCOMPARE(surface->GetArraysFamily(), CISOSurface::Family_Contour);
    QVERIFY(surface->Arrays().positions.size() > 0 && surface->Arrays().positions != p);
    m_gl.ClearCalls();
    surface->Draw(false);
    // Segments reach GL by a different call on each path: through glBegin while a list is
    // compiled, through glDrawArrays from buffers. The first argument is the primitive type in
    // both, so one check serves.
    const QVector<SGLCall> draws = m_gl.CallsNamed(lists ? "glBegin" : "glDrawArrays");
    QVERIFY(!draws.isEmpty());
    QCOMPARE(draws[0].numbers.value(0), double(GL_LINES));

    // And back: the triangles again, not the segments.
    surface->SetDrawShaded(true);
    QVERIFY(surface->IsDirty());
    surface->Prepare();
    QCOMPARE(surface->Arrays().positions, p);
    // The triangle edges have to come back as well, not just the positions, since the contour pass
    // replaced the arrays as a whole.
    QCOMPARE(surface->Arrays().wireframeIndices, QVector<uint>({0, 1, 1, 2, 2, 0}));
}

void TestISOSurfaceDrawable::pendingSubjectsAndTime()
{
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    AddRadialOctahedron(m_subjects, s);
    // Subjects that still await extraction force a Prepare. Preparing runs the extraction once,
    // which clears the demand, so the second Prepare further down must leave the count at 1.
    m_subjects.pending = 1;
    auto surface = MakeSurface();
    QVERIFY(surface->IsPrepareForced());
    surface->Prepare();
    QCOMPARE(m_subjects.extractions, 1);
    QVERIFY(!surface->IsPrepareForced());
    surface->MarkDrawn();
    QVERIFY(!surface->IsDirty());
    surface->Prepare();
    QCOMPARE(m_subjects.extractions, 1);

    // A viewer that does not show the simulation answers -1 for its time;
    // a drawable never prepared holds -1 too, so time alone changes nothing.
    CISOProbe unseen(m_block->SimulationId() + 1000, kISOSurfaceDrawableViewer, kISOSurfaceDrawableItem);
    CFakeISOSubjects none;
    unseen.SetSubjects(&none);
    unseen.Prepare();
    unseen.MarkDrawn();
    QCOMPARE(unseen.GetTimeCode(), -1.0);
    QVERIFY(!unseen.IsDirty());
    unseen.Prepare();
    QCOMPARE(none.extractions, 0);
    // The flags raised by MarkDrawn survive the second Prepare; had the time counted as changed,
    // the geometry would be out of date again.
    QVERIFY(unseen.IsGeometryUpToDate());
}

void TestISOSurfaceDrawable::isoSettersRebuildEvenUnchanged_data()
{
    QTest::addColumn<bool>("variable");
    QTest::newRow("held ISO value") << false;
    QTest::newRow("held ISO variable") << true;
}

// The selectables re-send the held value after new subjects; each call must
// rebuild, so neither setter compares with what it holds.
void TestISOSurfaceDrawable::isoSettersRebuildEvenUnchanged()
{
    QFETCH(bool, variable);
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    AddRadialOctahedron(m_subjects, s);
    auto surface = MakeSurface();
    surface->SetIsoVariableId(3);
    surface->SetIsoValue(0.5);
    surface->Prepare();
    // Prepare and Draw together bring the drawable to a clean state. Otherwise the dirty check
    // after the setter would pass whatever the setter did.
    surface->Draw(false);
    QVERIFY(!surface->IsDirty());
    QVERIFY(surface->IsGeometryUpToDate());

    if (variable)
        surface->SetIsoVariableId(3);
    else
        surface->SetIsoValue(0.5);
    QVERIFY(surface->IsDirty());
    QVERIFY(!surface->IsGeometryUpToDate());
    QCOMPARE(surface->GetIsoVariableId(), qint64(3));
    QCOMPARE(surface->GetIsoValue(), 0.5);
}

// A subject with no vertices is valid input. The bounds keep their inverted start, nothing is
// drawn, and extending the projected bounds leaves the caller's box alone; letting the inverted
// box in would spoil the bounds of a whole scene.
void TestISOSurfaceDrawable::emptySubjects()
{
    m_subjects.AddSubject(kISOSurfaceDrawableItem);
    auto surface = MakeSurface();
    surface->Prepare();
    QVERIFY(surface->Arrays().positions.isEmpty());
    QCOMPARE(surface->GetBoundsMin(), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    surface->Draw(false);
    QCOMPARE(m_gl.CountOf("glCallList"), 0);
    DVector3D min(1, 2, 3), max(4, 5, 6);
    surface->ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min, DVector3D(1, 2, 3));
    QCOMPARE(max, DVector3D(4, 5, 6));
}

// The index must lie in the list and the subject there must still belong to the item in the id.
// Index 1 holds kOtherItem, so an id that pairs it with the first item is stale and gets no
// answer. A subject without the variable does answer, with DBL_MAX as its value and not with the
// colour range's top that the arrays use.
void TestISOSurfaceDrawable::pickLegend_data()
{
    QTest::addColumn<IVector3D>("pickId");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<double>("value");
    QTest::newRow("vertex of the coloured subject") << IVector3D(0, 0, kISOSurfaceDrawableItem) << true << 1.25;
    QTest::newRow("subject without the variable") << IVector3D(1, 0, kOtherItem) << true << DBL_MAX;
    QTest::newRow("subject no longer in the list") << IVector3D(1, 0, kISOSurfaceDrawableItem) << false << -5.0;
    QTest::newRow("subject index past the list") << IVector3D(7, 0, kISOSurfaceDrawableItem) << false << -5.0;
}

void TestISOSurfaceDrawable::pickLegend()
{
    QFETCH(IVector3D, pickId);
    QFETCH(bool, answered);
    QFETCH(double, value);
    const QVector<qint64> ids = AddRow(kISOSurfaceDrawableItem, {{"c", VariableLocation_Vertex, false, Row({0.5, 1.5, 4.0})}});
    const int s = m_subjects.AddSubject(kISOSurfaceDrawableItem);
    m_subjects.AddVertex(s, DVector3D(1, 0, 0), kNode1, kNode2, 0.25);
    const int other = m_subjects.AddSubject(kOtherItem);
    m_subjects.AddVertex(other, DVector3D(2, 0, 0), kNode1, kNode2, 0.5);
    auto surface = MakeSurface();
    surface->SetScalarVariableId(ids[0]);

    // The position (7, 8, 9) matches no vertex, so finding it in point shows that it comes from
    // the picked primitive. Nothing has been prepared either: the value is read through the
    // subject list and not from the arrays.
    const CGLPoint picked(surface->GetId(), false, DVector3D(7, 8, 9), pickId, 999999.0);
    DVector3D point;
    // These starting values are the control: an unanswered pick must leave name, value and text as
    // they were, and ijk is not written in any row.
    const IVector3D untouched(-3, -3, -3);
    IVector3D ijk = untouched;
    QString name = QStringLiteral("before");
    double read = -5.0;
    QString text = QStringLiteral("before");
    surface->GetLegendText(&picked, point, ijk, name, read, text);
    QCOMPARE(point, DVector3D(7, 8, 9));
    QCOMPARE(ijk, untouched);
    QCOMPARE(read, value);
    QCOMPARE(name, answered ? QStringLiteral("c") : QStringLiteral("before"));
    QCOMPARE(text, answered ? QString() : QStringLiteral("before"));
}

// The class is declared in this source file, so the moc output is included right after; without it
// the Q_OBJECT members would not link.
QTEST_MAIN(TestISOSurfaceDrawable)
#include "tst_isosurfacedrawable.moc"
