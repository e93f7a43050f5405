// The multi-line drawable through the recording GL facade: values read from
// a real block, the colormap range they leave, lists compiled once, what
// each animation style draws over or instead of the lines, the highlighted
// lines' width, and the tube's triangles.

#include "doubles/recordedprogram.h"
#include "surfaceblockfixture.h"

#include "drawables/linedrawables.h"
#include "drawables/tubedrawing.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "view/picking/glpicknode.h"

#include <QtTest>

#include <cfloat>

namespace
{
// The fixture, the drawables and the simulation time calls all use this one viewer id, so a time
// set for it applies to the lines under test.
constexpr qint64 kMultiLineDrawableViewer = 73;
constexpr qint64 kMultiLineDrawableItem = 4;
constexpr qint64 kMultiLineDrawableOtherItem = 5;

// The pair holds the item first and the cell second. The cell is a zero-based running number with
// i fastest: in 10 x 5 x 4 cells, (4, 3, 3) is 3 + 2 x 10 + 2 x 50 = 123.
SLinePoint At(double x, double y, double z, qint64 item = kMultiLineDrawableItem, qint64 cell = 0)
{
    return SLinePoint(DVector3D(x, y, z), qMakePair(item, cell));
}

// Along x: one line 10 long, one 5 long.
LineList TwoStraightLines()
{
    // The longer line fixes the streak spacing in animationStyles, and its inner point at 4 lies
    // clear of both streaks there, so no streak gains an extra vertex.
    return {{At(0, 0, 0), At(4, 0, 0), At(10, 0, 0)}, {At(0, 1, 0), At(5, 1, 0)}};
}

int ItemsIn(const SGLPickNode *node)
{
    // An item may hang on any node, so all three branches are counted. A null node ends the
    // recursion and makes a missing tree count as 0.
    return node ? node->items.size() + ItemsIn(node->below) + ItemsIn(node->on) + ItemsIn(node->above) : 0;
}

int BeginsOf(const CRecordingGLFunctions &gl, GLenum mode)
{
    int count = 0;
    // Recorded arguments are doubles, whatever type GL takes, so the mode is converted before
    // comparing.
    for (const SGLCall &call : gl.CallsNamed("glBegin"))
        count += call.numbers[0] == double(mode) ? 1 : 0;
    return count;
}

// glCallList calls of list, or of any other list when other is set.
int ListCalls(const CRecordingGLFunctions &gl, quint32 list, bool other = false)
{
    int count = 0;
    // The != turns the match around when other is set: with false a call of this list counts, with
    // true a call of a different one.
    for (const SGLCall &call : gl.CallsNamed("glCallList"))
        count += (call.numbers[0] == double(list)) != other ? 1 : 0;
    return count;
}
} // namespace

// Takes CMultiLineDrawable from its lines to GL calls. The value tests run Prepare on a real block
// and need no GL object; the drawing tests set a recording one before the first Draw. Passing -1
// as the simulation gives lines without field values, which is enough for lists, streaks,
// highlights and tubes. What matters in most drawing tests is a later frame, since the first one
// also records the compiling of the lists.
class TestMultiLineDrawable : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The host is installed by pointer, so it is a member that
    // lives as long as the test object.
    void initTestCase() { DocumentHost::Install(&m_host); }

    void valuesFromTheCellsOfEachZone();
    void valuesFollowTheViewersTime();
    void noValuedPointKeepsTheColormap();
    void geometryBoundsAndPickPoints();
    void listsAreCompiledOnce();
    void thicknessReleasesTheLists();
    void animationStyles_data();
    void animationStyles();
    void streakTubesAreThinnerWhileAnimated();
    void highlightedLines_data();
    void highlightedLines();
    void tubeOfTwoPoints();

private:
    // A frame after the lists exist: the calls of that frame alone.
    void DrawAgain(CMultiLineDrawable &lines, CRecordingGLFunctions &gl)
    {
        // The first frame compiles the lists, and its glBegin and glVertex3f calls would be
        // counted along with the animation's. Clearing after it leaves only what an ordinary later
        // frame sends. The drawable must already have its GL functions.
        lines.Prepare();
        lines.Draw(false);
        gl.ClearCalls();
        lines.Prepare();
        lines.Draw(false);
    }

    CFrameDocumentHost m_host;
};

void TestMultiLineDrawable::valuesFromTheCellsOfEachZone()
{
    const IVector3D dims(10, 5, 4);
    CSurfaceBlockFixture block(kMultiLineDrawableViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kMultiLineDrawableItem, dims, QStringLiteral("first"));
    block.Simulation()->AddBlockItem(kMultiLineDrawableOtherItem, dims, QStringLiteral("second"));
    // Node (i, j, k) lies at exactly those coordinates, so a line point's position names the node
    // it sits on.
    const auto node = [](qint64 i, qint64 j, qint64 k) { return DVector3D(double(i), double(j), double(k)); };
    QVERIFY(block.AddGrid(kMultiLineDrawableItem, dims, node) > 0);
    QVERIFY(block.AddGrid(kMultiLineDrawableOtherItem, dims, node) > 0);
    // The field spells out the node: i + 10j + 100k gives 334 at (4, 3, 3) and 111 at (1, 1, 1),
    // so a mixed-up axis would show in the digits.
    const QVector<qint64> ids = block.AddFields(
        kMultiLineDrawableItem, dims, {{"p", VariableLocation_Vertex, false, [](qint64 i, qint64 j, qint64 k) {
                           return double(i + 10 * j + 100 * k);
                       }}});
    QCOMPARE(ids.size(), 1);
    // The other zone has the variable's field with other values.
    block.AddFields(kMultiLineDrawableOtherItem, dims,
                    {{"p", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return -2.0; }}});

    CMultiLineDrawable lines(block.SimulationId(), kMultiLineDrawableViewer, -1);
    lines.SetScalarVariableId(ids[0]);
    // A hand-set range gives way to the values'.
    lines.SetColormapRange(qMakePair(-100.0, 100.0));
    // Cell 123 of 10 x 5 x 4 is (4, 3, 3); cell 0 is (1, 1, 1). The points
    // lie on those cells' first nodes. Item 9 has no grid: 0, out of range.
    lines.SetLines({{At(4, 3, 3, kMultiLineDrawableItem, 123), At(1, 1, 1, kMultiLineDrawableItem, 0)},
                    {At(1, 1, 1, kMultiLineDrawableItem, 0)},
                    {At(2, 2, 2, kMultiLineDrawableOtherItem, 0), At(7, 7, 7, 9, 0)}});
    lines.Prepare();
    // One value for each point, line after line without gaps: two from the first line, one from
    // the second, two from the third. The -2 shows that the point's own item decides which zone is
    // read.
    QCOMPARE(lines.GetValues(), QVector<float>({334.0f, 111.0f, 111.0f, -2.0f, 0.0f}));
    QCOMPARE(lines.GetCachedValueRange(), qMakePair(-2.0, 334.0));
    // The hand-set -100 to 100 is gone after Prepare, and the local minimum has moved along with
    // the range.
    QCOMPARE(lines.GetColormap().minimum, -2.0);
    QCOMPARE(lines.GetColormap().maximum, 334.0);
    QCOMPARE(lines.GetColormap().localMinimum, -2.0);
}

void TestMultiLineDrawable::valuesFollowTheViewersTime()
{
    const IVector3D dims(3, 3, 3);
    CSurfaceBlockFixture block(kMultiLineDrawableViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kMultiLineDrawableItem, dims, QStringLiteral("first"));
    QVERIFY(block.AddGrid(kMultiLineDrawableItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i), double(j), double(k));
    }) > 0);
    // One variable saved at two times with other values at each.
    const QVector<qint64> early = block.AddFields(
        kMultiLineDrawableItem, dims, {{"q", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 10.0; }}}, 1.0);
    const QVector<qint64> late = block.AddFields(
        kMultiLineDrawableItem, dims, {{"q", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 20.0; }}}, 2.0);
    QCOMPARE(early.size(), 1);
    // Both saves share one variable id, so only the viewer's time can decide between 10 and 20.
    QCOMPARE(late, early);

    CSimulationManager *simulations = CSimulationManager::Instance();
    // Set before the lines are made, so the first Prepare must already read the later save.
    simulations->SetSimulationTime(kMultiLineDrawableViewer, block.SimulationId(), 2.0);
    CMultiLineDrawable lines(block.SimulationId(), kMultiLineDrawableViewer, -1);
    lines.SetScalarVariableId(early[0]);
    lines.SetLines({{At(1, 1, 1, kMultiLineDrawableItem, 0), At(2, 2, 2, kMultiLineDrawableItem, 0)}});
    lines.Prepare();
    QCOMPARE(lines.GetValues(), QVector<float>({20.0f, 20.0f}));

    // Stepping back: the lines are stale and read the earlier values.
    simulations->SetSimulationTime(kMultiLineDrawableViewer, block.SimulationId(), 1.0);
    // Nothing has been called on the lines since their Prepare: IsDirty itself has to notice that
    // the viewer's time has moved.
    QVERIFY(lines.IsDirty());
    lines.Prepare();
    QCOMPARE(lines.GetValues(), QVector<float>({10.0f, 10.0f}));
    // A constant field gives a range whose ends are equal.
    QCOMPARE(lines.GetCachedValueRange(), qMakePair(10.0, 10.0));
}

void TestMultiLineDrawable::noValuedPointKeepsTheColormap()
{
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetColormapRange(qMakePair(1.0, 2.0));
    // Taken before Prepare as the reference. Without a simulation no point has a value, so there
    // is no range to hand over and the colormap must stay at 1 to 2.
    const double span = lines.GetColormap().span;
    lines.SetLines(TwoStraightLines());
    lines.Prepare();
    // The five zeros, three and two points, only fill the array. They do not turn the colormap
    // into 0 to 0.
    QCOMPARE(lines.GetValues(), QVector<float>(5, 0.0f));
    QCOMPARE(lines.GetColormap().minimum, 1.0);
    QCOMPARE(lines.GetColormap().maximum, 2.0);
    QCOMPARE(lines.GetColormap().span, span);
    QVERIFY(std::isfinite(lines.GetColormap().span));
}

void TestMultiLineDrawable::geometryBoundsAndPickPoints()
{
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    // The second line is a single point, too short to draw, yet it counts for the bounds: the
    // maximum z of 5 comes from it alone.
    lines.SetLines({{At(0, 2, -1), At(3, -4, 0)}, {At(1, 1, 5)}});
    lines.Prepare();
    QCOMPARE(lines.GetBoundsMin(), DVector3D(0, -4, -1));
    QCOMPARE(lines.GetBoundsMax(), DVector3D(3, 2, 5));
    // One pick item for each point, 2 + 1, rather than one for each segment.
    QCOMPARE(ItemsIn(lines.GetPickTree()), 3);
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    QMatrix4x4 view;
    view.translate(10, 0, 0);
    lines.ExtendProjectedBounds(min, max, view);
    // The shift moves x from 0..3 to 10..13 and leaves y and z as they were.
    QCOMPARE(min, DVector3D(10, -4, -1));
    QCOMPARE(max, DVector3D(13, 2, 5));
    QVERIFY(!lines.CanDrawSimplified());
}

void TestMultiLineDrawable::listsAreCompiledOnce()
{
    SRecordedProgram recorded;
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetGLFunctions(&recorded.gl);
    lines.SetLines(TwoStraightLines());
    QVERIFY(lines.IsDirty());
    lines.Prepare();
    lines.Draw(false);
    // One of the two is the wireframe list fetched below. A drawn frame also clears the dirty
    // flag.
    QCOMPARE(recorded.gl.CountOf("glNewList"), 2);
    QVERIFY(!lines.IsDirty());
    const quint32 wireframe = lines.GetDisplayList(CDrawable::DisplayList_Wireframe);

    recorded.gl.ClearCalls();
    lines.Prepare();
    lines.Draw(false);
    QCOMPARE(recorded.gl.CountOf("glNewList"), 0);
    // The later frame replays the compiled list once in place of compiling it again.
    QCOMPARE(ListCalls(recorded.gl, wireframe), 1);

    // New values alone make both lists stale, though no point has moved.
    lines.InvalidateValues();
    QVERIFY(lines.IsDirty());
    recorded.gl.ClearCalls();
    lines.Prepare();
    lines.Draw(false);
    QCOMPARE(recorded.gl.CountOf("glNewList"), 2);
    QVERIFY(!lines.IsDirty());
}

void TestMultiLineDrawable::thicknessReleasesTheLists()
{
    SRecordedProgram recorded;
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetGLFunctions(&recorded.gl);
    lines.SetLines(TwoStraightLines());
    lines.Prepare();
    lines.Draw(false);
    recorded.gl.ClearCalls();
    lines.SetLineThickness(4.0);
    // The lists go at once, inside SetLineThickness, not at the next frame. The stored name must
    // be reset as well, or a later Draw could call a deleted list.
    QCOMPARE(recorded.gl.CountOf("glDeleteLists"), 2);
    QCOMPARE(lines.GetDisplayList(CDrawable::DisplayList_Wireframe), CDrawable::kNoList);
    QVERIFY(lines.IsDirty());
    lines.Prepare();
    lines.Draw(false);
    // The width has to reach GL again after the rebuild. Taking last() relies on at least one
    // glLineWidth call since the clearing.
    QVERIFY(recorded.gl.CallsNamed("glLineWidth").last().numbers[0] == 4.0);
}

void TestMultiLineDrawable::animationStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("staticLines");
    QTest::addColumn<int>("streaks");
    QTest::addColumn<int>("dotRuns");
    QTest::addColumn<int>("spheres");
    // Two streaks a spacing of 5 on lines 10 and 5 long, at rest: streaks
    // [0, 3] and [5, 8] on the first line, [0, 3] on the second; their
    // centres at 1.5 and 6.5, and 1.5.
    QTest::newRow("none") << 0 << true << 0 << 0 << 0;
    // The spacing is 10 / 2 = 5 and a streak fills 60 percent of it, 3. The short line is 5 long,
    // so a streak starting at 5 has no room there: two streaks on the first line and one on the
    // second make three.
    QTest::newRow("streaks hide the lines") << 1 << false << 3 << 0 << 0;
    // The lines stay visible under this style, and the streak count plays no part: two lines, two
    // spheres.
    QTest::newRow("one sphere a line on top") << 2 << true << 0 << 0 << 2;
    QTest::newRow("dots, one run a line") << 3 << false << 0 << 2 << 0;
    // One sphere for each streak, at its centre, so three here as well, this time in place of the
    // lines.
    QTest::newRow("rows of spheres") << 4 << false << 0 << 0 << 3;
    QTest::newRow("above the styles nothing moves") << 5 << true << 0 << 0 << 0;
}

void TestMultiLineDrawable::animationStyles()
{
    QFETCH(int, style);
    QFETCH(bool, staticLines);
    QFETCH(int, streaks);
    QFETCH(int, dotRuns);
    QFETCH(int, spheres);
    SRecordedProgram recorded;
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetGLFunctions(&recorded.gl);
    lines.SetLines(TwoStraightLines());
    lines.SetStreakCount(2);
    lines.SetAnimationStyle(style);
    // The static lines are now a single list call, so a GL_LINE_STRIP seen in this frame belongs
    // to a streak.
    DrawAgain(lines, recorded.gl);
    const quint32 wireframe = lines.GetDisplayList(CDrawable::DisplayList_Wireframe);
    QCOMPARE(ListCalls(recorded.gl, wireframe), staticLines ? 1 : 0);
    QCOMPARE(BeginsOf(recorded.gl, GL_LINE_STRIP), streaks);
    QCOMPARE(BeginsOf(recorded.gl, GL_POINTS), dotRuns);
    // Any list called other than the wireframe is counted as a sphere.
    QCOMPARE(ListCalls(recorded.gl, wireframe, true), spheres);
    if (streaks) {
        // The first streak runs from the line's start to 3, through (0, 0, 0).
        const QVector<SGLCall> vertices = recorded.gl.CallsNamed("glVertex3f");
        // Three streaks of two ends each. The inner point at 4 lies between [0, 3] and [5, 8], so
        // it adds no vertex.
        QCOMPARE(vertices.size(), 2 + 2 + 2);
        QCOMPARE(vertices[0].numbers, QVector<double>({0, 0, 0}));
        QCOMPARE(vertices[1].numbers, QVector<double>({3, 0, 0}));
    }
}

void TestMultiLineDrawable::streakTubesAreThinnerWhileAnimated()
{
    SRecordedProgram recorded;
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetGLFunctions(&recorded.gl);
    lines.SetLines({{At(0, 0, 0), At(10, 0, 0)}});
    // One streak without a gap covers the whole line of 10, so the tube has a single segment and
    // its vertex count gives the sides directly.
    lines.SetStreakCount(1);
    lines.SetStreakGapPercent(0);
    lines.SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Streaks);
    lines.SetDrawTubes(true);
    lines.SetLineThickness(1.0);
    // Radius thickness x diagonal / divisor: 1 x 10 / 40000 in full.
    const auto radiusOfTheFrame = [&](int &sides) {
        DrawAgain(lines, recorded.gl);
        const QVector<SGLCall> vertices = recorded.gl.CallsNamed("glVertex3f");
        // One streak over the whole line: one segment of 2 x sides triangles.
        sides = vertices.size() / 6;
        // The line runs along x, so a vertex's distance from the axis is taken from y and z.
        return std::hypot(vertices[0].numbers[1], vertices[0].numbers[2]);
    };
    int sides = 0;
    // The call also fills sides, so it must come before the comparison of sides. The expected
    // radius is 10 / 40000 = 0.00025; while animated it falls to 0.6 of that, 0.00015, with half
    // the sides.
    QVERIFY(std::fabs(radiusOfTheFrame(sides) - 10.0 / 40000.0) < 1e-9);
    QCOMPARE(sides, 12);
    lines.SetAnimated(true);
    QVERIFY(std::fabs(radiusOfTheFrame(sides) - 0.6 * 10.0 / 40000.0) < 1e-9);
    QCOMPARE(sides, 6);
    lines.SetAnimated(false);
}

void TestMultiLineDrawable::highlightedLines_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<double>("width");
    // The rows fit the larger of 5 and three times the thickness: 3 x 1 gives way to 5, while 3 x
    // 2 = 6 and 3 x 3 = 9 stand.
    QTest::newRow("thin lines take 5") << 1.0 << 5.0;
    QTest::newRow("thickness 2 takes 6") << 2.0 << 6.0;
    QTest::newRow("thickness 3 takes 9") << 3.0 << 9.0;
}

void TestMultiLineDrawable::highlightedLines()
{
    QFETCH(double, thickness);
    QFETCH(double, width);
    SRecordedProgram recorded;
    CMultiLineDrawable lines(-1, kMultiLineDrawableViewer, -1);
    lines.SetGLFunctions(&recorded.gl);
    lines.SetLineThickness(thickness);
    // Line 1 has one point; 7 and -1 are not lines.
    lines.SetLines({{At(0, 0, 0), At(1, 0, 0), At(2, 0, 0)}, {At(5, 5, 5)}, {At(0, 1, 0), At(1, 1, 0)}});
    lines.SetHighlightedLines({0, 1, 7, -1});
    DrawAgain(lines, recorded.gl);
    QCOMPARE(BeginsOf(recorded.gl, GL_LINE_STRIP), 1);
    QCOMPARE(recorded.gl.CountOf("glVertex3f"), 3);
    QVector<double> widths;
    for (const SGLCall &call : recorded.gl.CallsNamed("glLineWidth"))
        widths << call.numbers[0];
    // The order matters: the wide setting comes first and the plain thickness last, so the
    // highlight's width does not stay behind in the GL state.
    QCOMPARE(widths, QVector<double>({width, thickness}));
}

void TestMultiLineDrawable::tubeOfTwoPoints()
{
    SRecordedProgram recorded;
    const DVector3D points[] = {DVector3D(0, 0, 0), DVector3D(0, 0, 2)};
    const float values[] = {3.0f, 3.0f};
    // The program remembers the last value sent. Forgetting it makes sure that the first 3.0 goes
    // out, so the count of 1 below holds.
    recorded.program.ForgetCurrentValue();
    DrawTube(recorded.gl, &recorded.program, points, values, 2, 0.5, 12);
    const QVector<SGLCall> vertices = recorded.gl.CallsNamed("glVertex3f");
    // One segment of 12 sides, two triangles a side and three vertices a triangle: 12 x 2 x 3 =
    // 72.
    QCOMPARE(vertices.size(), 72);
    for (const SGLCall &v : vertices) {
        // Each vertex sits on the ring around one of the two points. A cap would need a vertex on
        // the axis, which the radius check would reject. The tolerance allows for single
        // precision.
        QVERIFY(v.numbers[2] == 0.0 || v.numbers[2] == 2.0);
        QVERIFY(std::fabs(std::hypot(v.numbers[0], v.numbers[1]) - 0.5) < 1e-6);
    }
    // A normal with every vertex; the unchanged value only once.
    int normals = 0;
    int valuesSent = 0;
    for (const SGLCall &call : recorded.gl.Calls()) {
        // Attribute 1 carries the normal and attribute 2 the value.
        normals += call.name == "glVertexAttrib3f" && call.numbers[0] == 1.0 ? 1 : 0;
        valuesSent += call.name == "glVertexAttrib1f" && call.numbers[0] == 2.0 ? 1 : 0;
    }
    QCOMPARE(normals, 72);
    QCOMPARE(valuesSent, 1);
    // No program, one point or no radius: nothing.
    recorded.gl.ClearCalls();
    // Each call breaks one condition and keeps the others valid, so each is tested alone.
    DrawTube(recorded.gl, nullptr, points, values, 2, 0.5, 12);
    DrawTube(recorded.gl, &recorded.program, points, values, 1, 0.5, 12);
    DrawTube(recorded.gl, &recorded.program, points, values, 2, 0.0, 12);
    QVERIFY(recorded.gl.Calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestMultiLineDrawable)
#include "tst_multilinedrawable.moc"
