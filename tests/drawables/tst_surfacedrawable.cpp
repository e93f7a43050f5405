// The structured surface drawable on small real blocks registered with the
// grid, solution and variable managers: its index space, the index sets of
// its lattice, the geometry, value and threshold stages, the display grid,
// the dirty test and the stage dispatch, and the read-out of a pick.
#include "surfaceblockfixture.h"

#include "../grid/logcollector.h"
#include "core/debuglog.h"
#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "view/viewcamera.h"
#include "view/viewpicker.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <set>

namespace
{
const qint64 kSurfaceDrawableViewer = 41;
const qint64 kItem = 1;

// A sheared lattice: every point distinct, the box easy to predict.
DVector3D Lattice(qint64 i, qint64 j, qint64 k)
{
    // With i, j and k from 1 up, no coordinate is negative, and j leaks into x. So (3, 2, 1) lies
    // at (2.25, 2, 0) and (3, 3, 1) at (2.5, 4, 0), and a wrong axis or index shows up as a wrong
    // coordinate.
    return DVector3D(double(i - 1) + 0.25 * double(j - 1), 2.0 * double(j - 1), 3.0 * double(k - 1));
}

// Gives a braced list a type: a bare list cannot be an operand of <<, and the data rows below
// stream whole index sets.
QVector<quint32> Indices(std::initializer_list<quint32> list)
{
    return QVector<quint32>(list);
}
} // namespace

// Marks the stages drawn, as the drawing does after each upload.
class CProbeSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;

    // Prepare() builds the arrays but leaves these flags false, so a surface stays dirty until it
    // is drawn. Nothing here calls Draw(), so a test that needs a settled surface calls this
    // instead.
    void MarkDrawn()
    {
        m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = m_colorsUpToDate = true;
    }
    // Sets each flag by itself, so that a test can leave exactly one stage stale and ask IsDirty()
    // about it.
    void MarkStages(bool geometry, bool values, bool threshold, bool vectors, bool colours)
    {
        m_geometryUpToDate = geometry;
        m_valuesUpToDate = values;
        m_thresholdUpToDate = threshold;
        m_vectorsUpToDate = vectors;
        m_colorsUpToDate = colours;
    }
    // Overwrites the contents but neither the sizes nor the flags. A following Prepare() that
    // rebuilds a stage removes the -7, one that skips it leaves the -7 in place, so a rebuild can
    // be seen from outside. Lattice() yields no negative coordinate, so the marker cannot be
    // mistaken for real data.
    void Scribble()
    {
        m_positions.fill(DVector3D(-7.0, -7.0, -7.0));
        m_values.fill(-7.0f);
        m_thresholds.fill(DVector3D(-7.0, -7.0, -7.0));
    }
};

// Surfaces are built and queried here but not drawn, so no GL functions are set on them. Grids go
// into m_block and their ids into m_gridIds, and many tests close by checking that
// OutstandingUses() is back at 0, which covers the paths that fetch grids and solutions.
class TestSurfaceDrawable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, while init and cleanup run around
    // each test function and around each row of its table.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the function of the same name. QFETCH and QTEST
    // look columns up by name and type, so a renamed or retyped column must be changed in both
    // places.
    void indexSpace_data();
    void indexSpace();
    void indexSets_data();
    void indexSets();
    void wireframeWalksEveryGridLine_data();
    void wireframeWalksEveryGridLine();
    void oneWideLattice();
    void cylinderNormals();
    void outlinesSkipInteriorPoints();
    void holesKeepDataButLeaveRanges_data();
    void holesKeepDataButLeaveRanges();
    void valuesWithoutSolution_data();
    void valuesWithoutSolution();
    void thresholdTriples();
    void displayGridLogs_data();
    void displayGridLogs();
    void cellGridOneLatticeForEveryStage();
    void cellCentresWithoutCellGrid();
    void pickReport_data();
    void pickReport();
    void pickBetweenNodes_data();
    void pickBetweenNodes();
    void timeChangeRebuildsEveryStage();
    void stageBuiltButNotDrawnIsBuiltAgain();
    void isDirtyExaminesOneFamily_data();
    void isDirtyExaminesOneFamily();
    void indexSetters();

private:
    // Uses handed out by the grid and solution managers and not given back.
    qint64 OutstandingUses() const;

    // Installed by address in initTestCase, so it is a member and lives as long as the test
    // object.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // Ids returned by AddGrid. A grid that is not appended here is left out of the count in
    // OutstandingUses().
    QVector<qint64> m_gridIds;
};

void TestSurfaceDrawable::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSurfaceDrawable::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceDrawableViewer);
    // A failed check in init makes Qt Test skip the test function that would have followed.
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
    // With display lists off, a surface without a vertex array counts as dirty. No vertex array is
    // ever made here, so the checks for a clean surface after MarkDrawn() depend on this setting.
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), true, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    TestLog::Start();
}

void TestSurfaceDrawable::cleanup()
{
    TestLog::Stop();
    m_block.reset();
}

// The solution manager gives one total, the grid manager a count per grid id, hence the loop. Zero
// after a Prepare() or a pick means that whatever was fetched has been given back.
qint64 TestSurfaceDrawable::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

void TestSurfaceDrawable::indexSpace_data()
{
    QTest::addColumn<int>("normal");
    QTest::addColumn<IVector3D>("first");
    QTest::addColumn<IVector3D>("last");
    QTest::addColumn<qint64>("uCount");
    QTest::addColumn<qint64>("vCount");
    QTest::addColumn<qint64>("normalCount");
    // Inside the plane a component is first + (u - 1) or first + (v - 1). With first = (2, 3, 4)
    // and constant i, (u, v) = (2, 3) gives j = 3 + 1 = 4 and k = 4 + 2 = 6, while i comes from
    // the position, 7.
    QTest::addColumn<IVector3D>("ijk23"); // of (u, v) = (2, 3)

    // Position (7, 8, 9): only the normal's component is used.
    QTest::newRow("constant i: u along j, v along k")
        << 0 << IVector3D(2, 3, 4) << IVector3D(5, 9, 10) << qint64(7) << qint64(7) << qint64(4) << IVector3D(7, 4, 6);
    // u and v are the two axes after the normal in cyclic order, so constant j gives u along k and
    // v along i, not the other way round. The box's different first values make a swap visible: i
    // = 2 + 2 = 4 and k = 4 + 1 = 5.
    QTest::newRow("constant j: u along k, v along i")
        << 1 << IVector3D(2, 3, 4) << IVector3D(5, 9, 10) << qint64(7) << qint64(4) << qint64(7) << IVector3D(4, 8, 5);
    QTest::newRow("constant k: u along i, v along j")
        << 2 << IVector3D(2, 3, 4) << IVector3D(5, 9, 10) << qint64(4) << qint64(7) << qint64(7) << IVector3D(3, 5, 9);
}

void TestSurfaceDrawable::indexSpace()
{
    QFETCH(int, normal);
    QFETCH(IVector3D, first);
    QFETCH(IVector3D, last);
    CSurfaceDrawable surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, normal, IVector3D(7, 8, 9), first, last);
    QTEST(surface.GetUCount(), "uCount");
    QTEST(surface.GetVCount(), "vCount");
    QTEST(surface.GetNormalCount(), "normalCount");
    QCOMPARE(surface.GetGridSize(), qMakePair(qint32(surface.GetUCount()), qint32(surface.GetVCount())));
    QTEST(surface.GetIJK(2, 3), "ijk23");
    qint64 ijk[3] = {0, 0, 0};
    // FillIJK returns the plane's own index, that is the normal's component of the position (7, 8,
    // 9): 7 for normal 0, 8 for 1 and 9 for 2.
    QCOMPARE(surface.FillIJK(ijk, 2, 3), qint64(7 + normal));
    QCOMPARE(IVector3D(ijk[0], ijk[1], ijk[2]), surface.GetIJK(2, 3));
    // (1, 1) is the box's first corner in the plane.
    IVector3D corner = first;
    // IndexComponent yields a reference, so this replaces the normal's component in place. For
    // normal 1 the corner becomes (2, 8, 4).
    IndexComponent(corner, normal) = 7 + normal;
    QCOMPARE(surface.GetIJK(1, 1), corner);
}

void TestSurfaceDrawable::indexSets_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<QVector<quint32>>("triangles");
    QTest::addColumn<QVector<quint32>>("wireframe");
    QTest::addColumn<QVector<quint32>>("outline");

    // A point's index is row * columns + column, from 0. Both triangles of the cell contain 0 and
    // 3, so the cell is split along that diagonal. The wireframe strip walks the rows 0 1 and 3 2,
    // then from 2 goes up to 0, across to 1 and down to 3.
    QTest::newRow("2 x 2") << qint64(2) << qint64(2) << Indices({1, 3, 0, 2, 3, 0})
                           << Indices({0, 1, 3, 2, 0, 1, 3}) << Indices({0, 1, 3, 2, 0});
    // The rows are walked back and forth: 0 1, 3 2, 4 5. The columns start where that ended: from
    // 5 up through 3 and 1, across to 0, then down through 2 and 4.
    QTest::newRow("3 x 2") << qint64(3) << qint64(2) << Indices({1, 3, 0, 2, 3, 0, 3, 5, 2, 4, 5, 2})
                           << Indices({0, 1, 3, 2, 4, 5, 3, 1, 0, 2, 4}) << Indices({0, 1, 3, 5, 4, 2, 0});
    // On a single row the strip has no other way back, so it retraces its points: 0 1 2, then 1 0.
    // The outline does the same in order to end where it began.
    QTest::newRow("1 x 3") << qint64(1) << qint64(3) << QVector<quint32>() << Indices({0, 1, 2, 1, 0})
                           << Indices({0, 1, 2, 1, 0});
    QTest::newRow("3 x 1") << qint64(3) << qint64(1) << QVector<quint32>() << Indices({0, 1, 2, 1, 0})
                           << Indices({0, 1, 2, 1, 0});
    // A single point gives a strip of one index, with no line in it, and no triangles.
    QTest::newRow("1 x 1") << qint64(1) << qint64(1) << QVector<quint32>() << Indices({0}) << Indices({0});
}

void TestSurfaceDrawable::indexSets()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    // Starts with junk and is then reused for all three sets, so a builder that appended instead
    // of replacing the contents would fail here.
    QVector<quint32> out{99, 98};
    BuildSurfaceTriangles(rows, columns, out);
    QTEST(out, "triangles");
    BuildSurfaceWireframe(rows, columns, out);
    QTEST(out, "wireframe");
    BuildSurfaceOutline(rows, columns, out);
    QTEST(out, "outline");
}

void TestSurfaceDrawable::wireframeWalksEveryGridLine_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    // Both parities of the row count matter. With an even count the row walk ends in the first
    // column, with an odd count in the last, and the column walk has to start from there. The
    // counts of 1 cover the lattices without cells.
    for (qint64 rows : {1, 2, 3, 4, 5, 8})
        for (qint64 columns : {1, 2, 3, 6, 7})
            QTest::addRow("%lld x %lld", rows, columns) << rows << columns;
}

// The strip must step only between lattice neighbours, reach every edge of
// the lattice, and the outline every border edge and nothing else.
void TestSurfaceDrawable::wireframeWalksEveryGridLine()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    using Edge = std::pair<quint32, quint32>;
    // Edges are stored as (lower index, higher index). Each point adds only its edge to the next
    // column and the next row, so an edge is entered once and already in that order.
    std::set<Edge> lattice;
    std::set<Edge> border;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < columns; ++c) {
            const quint32 a = quint32(r * columns + c);
            if (c + 1 < columns) {
                lattice.insert({a, a + 1});
                // An edge along a row is on the border only in the first or last row, and below an
                // edge along a column only in the first or last column. In a lattice one point
                // wide every edge is therefore a border edge.
                if (r == 0 || r == rows - 1)
                    border.insert({a, a + 1});
            }
            if (r + 1 < rows) {
                lattice.insert({a, quint32(a + columns)});
                if (c == 0 || c == columns - 1)
                    border.insert({a, quint32(a + columns)});
            }
        }
    // Turns a strip into its set of steps, with the ends sorted so that direction does not matter.
    // Repeated steps collapse: the 3 x 2 wireframe takes 10 steps but covers the lattice's 7
    // edges. A diagonal or a jump would add a pair that the lattice lacks.
    const auto edgesOf = [](const QVector<quint32> &strip) {
        std::set<Edge> edges;
        for (int n = 1; n < strip.size(); ++n)
            edges.insert({std::min(strip[n - 1], strip[n]), std::max(strip[n - 1], strip[n])});
        return edges;
    };

    QVector<quint32> wire;
    BuildSurfaceWireframe(rows, columns, wire);
    // The row walk and the column walk each visit all rows * columns points and share one, the
    // last of the first walk. For 3 x 2 that is 6 + 6 - 1 = 11.
    QCOMPARE(wire.size(), int(2 * rows * columns - 1));
    QVERIFY(edgesOf(wire) == lattice);
    // Every row is walked whole before the columns start.
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 k = 0; k < columns; ++k)
            QCOMPARE(qint64(wire[int(r * columns + k)]) / columns, r);

    QVector<quint32> outline;
    BuildSurfaceOutline(rows, columns, outline);
    // Going round takes 2 * (rows - 1) + 2 * (columns - 1) steps, and a strip has one index more
    // than steps. For 3 x 2 that is 6 steps and 7 indices.
    QCOMPARE(outline.size(), int(2 * (rows + columns) - 3));
    QCOMPARE(outline.first(), quint32(0));
    QCOMPARE(outline.last(), quint32(0));
    QVERIFY(edgesOf(outline) == border);

    QVector<quint32> triangles;
    BuildSurfaceTriangles(rows, columns, triangles);
    // Two triangles of three indices per cell, and no cells when either count is 1.
    QCOMPARE(triangles.size(), int(rows > 1 && columns > 1 ? 6 * (rows - 1) * (columns - 1) : 0));
}

// A lattice one point wide: no triangles and flat normals even when shaded.
void TestSurfaceDrawable::oneWideLattice()
{
    // With constant i, u runs along j and has one point, v runs along k and has four. A normal
    // needs two directions in the surface, so here the fixed (0, 0, 1) is expected.
    const IVector3D dims(3, 1, 4);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Shaded);
    surface.Prepare();
    QCOMPARE(surface.GetPositions().size(), 4);
    QVERIFY(surface.GetTriangleIndices().isEmpty());
    for (const DVector3D &n : surface.GetNormals())
        QCOMPARE(n, DVector3D(0.0, 0.0, 1.0));
    QCOMPARE(surface.GetWireIndices().size(), 2 * 1 * 4 - 1);
    QCOMPARE(surface.GetOutlineIndices().size(), 2 * (1 + 4) - 3);
    // The last point is (u, v) = (1, 4), which is (i, j, k) = (2, 1, 4): the position supplies i =
    // 2, not the box.
    QCOMPARE(surface.GetPositions()[3], Lattice(2, 1, 4));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// On the face r = 1 of a quarter cylinder every vertex normal is parallel
// to the radius through the middle of the cell it is computed from.
void TestSurfaceDrawable::cylinderNormals()
{
    const IVector3D dims(2, 9, 3);
    // Nine points span the quarter turn in eight equal steps of 11.25 degrees.
    const double step = M_PI / 2.0 / 8.0;
    m_gridIds << m_block->AddGrid(kItem, dims, [step](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + 0.5 * double(i - 1);
        const double angle = step * double(j - 1);
        return DVector3D(r * std::cos(angle), r * std::sin(angle), 0.7 * double(k - 1));
    });
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Shaded);
    surface.Prepare();
    const QVector<DVector3D> &normals = surface.GetNormals();
    QCOMPARE(normals.size(), 9 * 3);
    for (qint64 u = 1; u <= 9; ++u) {
        // The normal at u comes from the cell between u and u + 1. The last point has no such cell
        // and uses the one before it, so u = 8 and u = 9 share a normal.
        const qint64 cell = (u == 9 ? 8 : u);
        // A chord is perpendicular to the radius through its middle, so a flat cell's normal
        // points along the middle angle. For the first cell that is half a step, 5.625 degrees,
        // and not the angle of the vertex itself.
        const double angle = step * (double(cell) - 0.5);
        const DVector3D radial(std::cos(angle), std::sin(angle), 0.0);
        for (qint64 v = 1; v <= 3; ++v) {
            const DVector3D &n = normals[int((u - 1) * 3 + v - 1)];
            QVERIFY2(std::fabs(n.Length() - 1.0) < 1e-12, qPrintable(FormatDVector3D(n, ", ")));
            // For two unit vectors the cross product's length is the sine of the angle between
            // them. It vanishes for opposite vectors too, so the normal may point inwards or
            // outwards.
            QVERIFY2(CrossProduct(n, radial).Length() < 1e-12, qPrintable(FormatDVector3D(n, ", ")));
        }
    }
}

void TestSurfaceDrawable::outlinesSkipInteriorPoints()
{
    const IVector3D dims(1, 4, 4);
    // The interior points stick far out: only border points may grow the box.
    m_gridIds << m_block->AddGrid(kItem, dims, [](qint64 i, qint64 j, qint64 k) {
        // j and k are the surface's u and v, so this marks the four inner points of the 4 x 4
        // lattice.
        const bool interior = j > 1 && j < 4 && k > 1 && k < 4;
        return DVector3D(interior ? 100.0 : 0.0, double(j), double(k) + double(i));
    });
    const QVector<qint64> ids = m_block->AddFields(
        kItem, dims, {{QStringLiteral("s"), VariableLocation_Vertex, false, [](qint64, qint64 j, qint64 k) {
                           return double(10 * j + k);
                       }}});
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetScalarVariableId(ids[0]);
    surface.SetThresholdEnable(true);
    surface.SetThresholdVariableId(ids[0]);
    // No display type was set, so this pins the default that the rest of the test relies on.
    QCOMPARE(surface.GetDisplayType(), int(DisplayType_Outline));
    surface.Prepare();
    // The arrays keep a slot for each of the 16 points, because the index sets address points by
    // row * columns + column. Skipped points keep a default entry instead of shortening the array.
    QCOMPARE(surface.GetPositions().size(), 16);
    for (qint64 u = 1; u <= 4; ++u)
        for (qint64 v = 1; v <= 4; ++v) {
            const int n = int((u - 1) * 4 + v - 1);
            const bool interior = u > 1 && u < 4 && v > 1 && v < 4;
            QCOMPARE(surface.GetPositions()[n], interior ? DVector3D() : DVector3D(0.0, double(u), double(v) + 1.0));
            QCOMPARE(surface.GetValues()[n], interior ? 0.0f : float(10 * u + v));
            QCOMPARE(surface.GetThresholds()[n].x, interior ? 0.0 : double(10 * u + v));
            QCOMPARE(surface.GetBorderFlags()[n], interior ? 0.0f : 1.0f);
        }
    // The default entries of the skipped points must stay out of the box as well: a (0, 0, 0)
    // among them would pull the minimum in y from 1 to 0.
    QCOMPARE(surface.GetBoundsMin(), DVector3D(0.0, 1.0, 2.0));
    QCOMPARE(surface.GetBoundsMax(), DVector3D(0.0, 4.0, 5.0));
    // The view's box grows by the drawn points only.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // With the identity matrix the projected box equals the box in space. min and max start
    // inverted, so the first point sets both.
    surface.ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min, DVector3D(0.0, 1.0, 2.0));
    QCOMPARE(max, DVector3D(0.0, 4.0, 5.0));
    double value = 0.0;
    surface.GetMaximum(value);
    // The corner u = v = 4 holds 10 * 4 + 4 = 44.
    QCOMPARE(value, 44.0);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::holesKeepDataButLeaveRanges_data()
{
    // A point counts as a hole when its blanking value is anything but 1: zero, a larger number or
    // NaN.
    QTest::addColumn<double>("holeValue");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("two") << 2.0;
}

void TestSurfaceDrawable::holesKeepDataButLeaveRanges()
{
    QFETCH(double, holeValue);
    const IVector3D dims(3, 3, 1);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    // The hole at (3, 3) holds the box's far corner and the largest value;
    // the smallest value 1 is at (1, 2) and again at (2, 1).
    const auto scalar = [](qint64 i, qint64 j, qint64) {
        // The smallest value is planted twice to check how a tie is settled. Elsewhere the values
        // grow with i and j, so without the hole the largest is 32 at (3, 2).
        if ((i == 1 && j == 2) || (i == 2 && j == 1))
            return 1.0;
        return i == 3 && j == 3 ? 1000.0 : double(10 * i + j);
    };
    const auto blanking = [holeValue](qint64 i, qint64 j, qint64) { return i == 3 && j == 3 ? holeValue : 1.0; };
    const QVector<qint64> ids =
        m_block->AddFields(kItem, dims,
                           {{QStringLiteral("s"), VariableLocation_Vertex, false, scalar},
                            {QStringLiteral("IBLANK"), VariableLocation_Vertex, true, blanking}});
    // Constant k: u along i, v along j.
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Shaded);
    surface.SetScalarVariableId(ids[0]);
    surface.Prepare();
    QCOMPARE(surface.GetPositions()[8], Lattice(3, 3, 1));
    QCOMPARE(surface.GetValues()[8], 1000.0f);
    // x = 2.25 comes from (3, 2) and y = 4 from the points with j = 3. Had the hole counted, x
    // would be 2.5.
    QCOMPARE(surface.GetBoundsMax(), DVector3D(2.25, 4.0, 0.0));
    double value = 0.0;
    // GetMaximum returns the place and hands the value back through its argument.
    QCOMPARE(surface.GetMaximum(value), Lattice(3, 2, 1));
    QCOMPARE(value, 32.0);
    // u outer, v inner: (1, 2) comes before (2, 1).
    QCOMPARE(surface.GetMinimum(value), Lattice(1, 2, 1));
    QCOMPARE(value, 1.0);
    // The third component of a threshold entry carries the point's blanking value unchanged, so
    // the hole can still be told apart later.
    QCOMPARE(surface.GetThresholds()[8].z, holeValue);
    QCOMPARE(surface.GetThresholds()[0].z, 1.0);
    // Picking skips the hole's primitives and finds the others.
    const DMatrix4x4 identity;
    const auto pickable = [&surface, &identity](const DVector3D &p) {
        // Narrow in x and y, so that only primitives at the point itself are met, and deep in z,
        // where the surface is flat at 0.
        const DVector3D margin(0.01, 0.01, 10.0);
        return surface.GetPickTree()->Query(identity, p - margin, p + margin, -1, false) != nullptr;
    };
    // (3, 3) is a corner of one cell only, so nothing pickable is left there. (3, 2) also belongs
    // to the cell towards j = 1, which has no hole, and stays pickable.
    QVERIFY(!pickable(Lattice(3, 3, 1)));
    QVERIFY(pickable(Lattice(1, 1, 1)));
    QVERIFY(pickable(Lattice(3, 2, 1)));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::valuesWithoutSolution_data()
{
    QTest::addColumn<bool>("bindToLocal");
    QTest::newRow("colormap's own range") << false;
    QTest::newRow("bound to local values") << true;
}

void TestSurfaceDrawable::valuesWithoutSolution()
{
    QFETCH(bool, bindToLocal);
    const IVector3D dims(2, 3, 2);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 2, IVector3D(1, 1, 2), IVector3D(1, 1, 1), dims);
    surface.SetColormapRange(qMakePair(-2.0, 5.0));
    surface.SetColormapBindToLocal(bindToLocal);
    // Read after the range and the binding are set, so the comparison at the end shows what
    // Prepare() alone does to the span.
    const double spanBefore = surface.GetColormap().span;
    surface.Prepare();
    QCOMPARE(surface.GetValues().size(), 6);
    for (float v : surface.GetValues())
        QCOMPARE(v, 5.0f);
    double value = 0.0;
    surface.GetMinimum(value);
    QCOMPARE(value, 5.0);
    surface.GetMaximum(value);
    QCOMPARE(value, 5.0);
    const SColormap colormap = surface.GetColormap();
    QCOMPARE(colormap.localMinimum, 5.0);
    QCOMPARE(colormap.localMaximum, 5.0);
    // Binding copies the local range over the colormap's own. All values are 5, so the range
    // shrinks to 5..5, while the span is left alone.
    QCOMPARE(colormap.minimum, bindToLocal ? 5.0 : -2.0);
    QCOMPARE(colormap.maximum, 5.0);
    QCOMPARE(colormap.span, spanBefore);
}

void TestSurfaceDrawable::thresholdTriples()
{
    const IVector3D dims(3, 2, 2);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    const QVector<qint64> ids = m_block->AddFields(
        kItem, dims, {{QStringLiteral("t"), VariableLocation_Vertex, false, [](qint64 i, qint64 j, qint64 k) {
                           return double(100 * i + 10 * j + k);
                       }}});
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 1, IVector3D(1, 2, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Wireframe);
    surface.SetColormapRange(qMakePair(0.0, 9.0));
    surface.SetThresholdVariableId(ids[0]);
    surface.Prepare();
    // Off: no threshold solution, so both components take the fallback.
    QCOMPARE(surface.GetThresholds().size(), 6);
    // A threshold entry is (first variable, second variable, blanking). The fallback is the
    // colormap's maximum, 9, and a grid without a blanking field gives 1.
    QCOMPARE(surface.GetThresholds()[0], DVector3D(9.0, 9.0, 1.0));

    surface.SetThresholdEnable(true);
    surface.InvalidateThreshold();
    surface.Prepare();
    // Constant j at 2: u along k, v along i; the second entry is missing.
    QCOMPARE(surface.GetThresholds()[0], DVector3D(121.0, 9.0, 1.0));
    // Entry 5 is u = 2, v = 3, since (2 - 1) * 3 + 3 - 1 = 5. That is k = 2 and i = 3 at j = 2, so
    // the field gives 300 + 20 + 2.
    QCOMPARE(surface.GetThresholds()[5], DVector3D(322.0, 9.0, 1.0));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::displayGridLogs_data()
{
    QTest::addColumn<bool>("withCellGrid");
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<bool>("onNodes");
    QTest::addColumn<QString>("message"); // empty: none
    // Sub-id 1 holds the cell grid and sub-id 0 the nodes. Finding the cell grid leaves a trace,
    // while falling back to the nodes, as in the next row, is silent.
    QTest::newRow("cell grid") << true << kItem << false
                               << QStringLiteral("getDisplayGrid: found cell grid (subId=1) for item 1");
    QTest::newRow("cells, no cell grid") << false << kItem << false << QString();
    QTest::newRow("nodes with a cell grid") << true << kItem << true << QString();
    // Item 5 has no grid at all, so the miss is traced. %1 is filled in later with the simulation
    // id, which is not known to be fixed here.
    QTest::newRow("no grid") << false << qint64(5) << true
                             << QStringLiteral("getDisplayGrid: subId=0 NULL for simId=%1 item=5 timeCode=0.5");
    QTest::newRow("item -1") << false << qint64(-1) << true << QString();
}

void TestSurfaceDrawable::displayGridLogs()
{
    QFETCH(bool, withCellGrid);
    QFETCH(qint64, itemId);
    QFETCH(bool, onNodes);
    QFETCH(QString, message);
    const IVector3D dims(3, 3, 3);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    if (withCellGrid)
        m_gridIds << m_block->AddGrid(kItem, IVector3D(2, 2, 2), Lattice, 1);
    // The message for the missing grid quotes this time as timeCode=0.5.
    CSimulationManager::Instance()->SetSimulationTime(kSurfaceDrawableViewer, m_block->SimulationId(), 0.5);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, itemId, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayOnNodes(onNodes);
    // Traces: nothing at the default debug level, the line from level 2 on.
    TestLog::Messages().clear();
    surface.Prepare();
    QVERIFY2(TestLog::Messages().filter(QStringLiteral("getDisplayGrid")).isEmpty(), TestLog::All().constData());
    // The same setup again, so the only difference from the silent run above is the debug level.
    CProbeSurface traced(m_block->SimulationId(), kSurfaceDrawableViewer, itemId, 0, IVector3D(1, 1, 1),
                         IVector3D(1, 1, 1), dims);
    traced.SetDisplayOnNodes(onNodes);
    CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 2; });
    TestLog::Messages().clear();
    traced.Prepare();
    // Restored before any check: a failing QVERIFY or QCOMPARE returns from the function at once
    // and would otherwise leave the level raised for the tests that follow.
    CDebugLog::Instance()->SetLevelFunction(nullptr);
    const QStringList relevant = TestLog::Messages().filter(QStringLiteral("getDisplayGrid"));
    if (message.isEmpty()) {
        QVERIFY2(relevant.isEmpty(), TestLog::All().constData());
    } else {
        // Geometry and value stages each fetch the grid; the debug channel
        // quotes the text, and nothing follows it (no time stamp).
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(m_block->SimulationId()) : message;
        QCOMPARE(relevant.size(), 2);
        QCOMPARE(relevant.first(), QStringLiteral("\"%1\"").arg(expected));
    }
    // The cell grid is used only if it exists, the display is not on nodes and the item is a real
    // one.
    QCOMPARE(surface.UsesCellGrid(), withCellGrid && !onNodes && itemId != -1);
    const bool hasGrid = itemId == kItem;
    QCOMPARE(surface.GetPositions().isEmpty(), !hasGrid);
    QCOMPARE(surface.GetWireIndices().isEmpty(), !hasGrid);
    QCOMPARE(OutstandingUses(), qint64(0));
}

// With the cell grid the thresholds lie on the same lattice as positions and
// values, sampled at the same indices.
void TestSurfaceDrawable::cellGridOneLatticeForEveryStage()
{
    const IVector3D dims(4, 4, 3);
    const IVector3D cells(3, 3, 2);
    const auto centre = [](qint64 i, qint64 j, qint64 k) {
        // Differs from Lattice() at the same indices, so the positions tell which of the two grids
        // was sampled.
        return DVector3D(double(i) - 0.5, double(j) - 0.5, double(k) - 0.5);
    };
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    m_gridIds << m_block->AddGrid(kItem, cells, centre, 1);
    const auto cellValue = [](qint64 i, qint64 j, qint64 k) { return double(100 * i + 10 * j + k); };
    const QVector<qint64> ids = m_block->AddFields(kItem, cells,
                                                   {{QStringLiteral("c"), VariableLocation_CellCentre, false, cellValue},
                                                    {QStringLiteral("cb"), VariableLocation_CellCentre, true,
                                                     [](qint64, qint64, qint64) { return 1.0; }}});
    // The cell-space face: the last cell layer, the whole cell range.
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 2, IVector3D(1, 1, 2), IVector3D(1, 1, 1),
                          IVector3D(4, 4, 2));
    surface.SetDisplayOnNodes(false);
    surface.SetDisplayType(DisplayType_Shaded);
    surface.SetScalarVariableId(ids[0]);
    surface.SetThresholdEnable(true);
    surface.SetThresholdVariableId(ids[0]);
    surface.Prepare();
    QVERIFY(surface.UsesCellGrid());
    // The box reaches 4 in i and j, but the cell grid has only 3 there, so the lattice is cut to 3
    // x 3. Positions, values and thresholds must all be cut alike, because they share one index
    // per point.
    QCOMPARE(surface.GetPositions().size(), 9);
    QCOMPARE(surface.GetValues().size(), 9);
    QCOMPARE(surface.GetThresholds().size(), 9);
    for (qint64 u = 1; u <= 3; ++u)
        for (qint64 v = 1; v <= 3; ++v) {
            const int n = int((u - 1) * 3 + v - 1);
            QCOMPARE(surface.GetPositions()[n], centre(u, v, 2));
            QCOMPARE(surface.GetValues()[n], float(cellValue(u, v, 2)));
            // Only the first threshold variable is set, so the second component is the colormap's
            // maximum.
            QCOMPARE(surface.GetThresholds()[n], DVector3D(cellValue(u, v, 2), surface.GetColormap().maximum, 1.0));
        }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::cellCentresWithoutCellGrid()
{
    const IVector3D dims(3, 3, 3);
    m_gridIds << m_block->AddGrid(kItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(2.0 * double(i), 3.0 * double(j), 5.0 * double(k));
    });
    m_block->Simulation()->AddBlockItem(kItem, dims, QStringLiteral("block"));
    // The box is in cells: 2 x 2 x 2 cells between the 3 x 3 x 3 nodes, which gives 4 points on
    // the face.
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                          IVector3D(2, 2, 2));
    surface.SetDisplayOnNodes(false);
    surface.Prepare();
    QVERIFY(!surface.UsesCellGrid());
    QCOMPARE(surface.GetPositions().size(), 4);
    // Cell (1, 2, 2) of the node lattice: its centre.
    QCOMPARE(surface.GetPositions()[3], DVector3D(3.0, 7.5, 12.5));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::pickReport_data()
{
    QTest::addColumn<bool>("itemThree");
    QTest::addColumn<bool>("itemReference");
    QTest::addColumn<QString>("label");
    // The value at the picked point is -3, yet it names item 3: the sign is ignored in the search
    // and kept in the brackets.
    QTest::newRow("item 3 named") << true << true << QStringLiteral(": wing @ left [-3]");
    QTest::newRow("no item 3") << false << true << QStringLiteral(": None");
    QTest::newRow("plain variable") << true << false << QString();
}

void TestSurfaceDrawable::pickReport()
{
    QFETCH(bool, itemThree);
    QFETCH(bool, itemReference);
    const IVector3D dims(2, 3, 4);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    const QVector<qint64> ids = m_block->AddFields(
        kItem, dims, {{QStringLiteral("owner"), VariableLocation_Vertex, false, [](qint64 i, qint64 j, qint64 k) {
                           return i == 2 && j == 2 && k == 3 ? -3.0 : 7.0;
                       }}});
    // This flag decides whether a value is read as an item's id, and so whether a label is
    // written.
    CVariableManager::Instance()->GetVariable(ids[0])->SetItemReference(itemReference);
    if (itemThree) {
        CItem *item = m_block->Simulation()->AddBlockItem(3, dims, QStringLiteral("wing"));
        item->SetNamePartCount(2);
        item->SetNamePart(QStringLiteral("left"), 1);
    }
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1), dims);
    // The hit carries lattice indices (u, v) = (2, 3), not an IJK. On the plane i = 2 they become
    // j = 2 and k = 3, the one point where the field is -3.
    const CGLPoint hit(surface.GetId(), false, DVector3D(1.0, 2.0, 3.0), IVector3D(2, 3, 0), 0.0);

    DVector3D point;
    IVector3D ijk;
    // The two strings start with text so that the checks show they are cleared, not merely left
    // alone.
    QString name = QStringLiteral("stale");
    double value = 0.0;
    QString label = QStringLiteral("stale");
    // Geometric colour: only the point and the IJK.
    surface.GetLegendText(&hit, point, ijk, name, value, label);
    QCOMPARE(point, DVector3D(1.0, 2.0, 3.0));
    QCOMPARE(ijk, IVector3D(2, 2, 3));
    QVERIFY(name.isEmpty());
    QVERIFY(label.isEmpty());
    // DBL_MAX stands for "no value" when no variable colours the surface.
    QCOMPARE(value, DBL_MAX);

    surface.SetScalarVariableId(ids[0]);
    // Prepare() has not been called, so the value is read from the solution for this pick and not
    // from the surface's arrays.
    surface.GetLegendText(&hit, point, ijk, name, value, label);
    QCOMPARE(name, QStringLiteral("owner"));
    QCOMPARE(value, -3.0);
    QTEST(label, "label");
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::pickBetweenNodes_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("itemReference");
    QTest::newRow("shaded") << int(DisplayType_Shaded) << false;
    QTest::newRow("mesh only") << int(DisplayType_Wireframe) << false;
    QTest::newRow("shaded, values naming items") << int(DisplayType_Shaded) << true;
}

void TestSurfaceDrawable::pickBetweenNodes()
{
    QFETCH(int, displayType);
    QFETCH(bool, itemReference);
    // The plane K = 1 of cells 1 wide and 2 high at z = 0, coloured by a
    // field that is bilinear in x and y, so exact inside every cell.
    const IVector3D dims(4, 4, 2);
    const auto point = [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), 2.0 * double(j - 1), double(k - 1));
    };
    // The product x * y makes the field differ from a plain linear one, so interpolating with the
    // wrong weights inside a cell gives a wrong value.
    const auto field = [](double x, double y) { return x * y + x + 3.0 * y; };
    m_gridIds << m_block->AddGrid(kItem, dims, point);
    const QVector<qint64> ids = m_block->AddFields(
        kItem, dims, {{QStringLiteral("P"), VariableLocation_Vertex, false, [&](qint64 i, qint64 j, qint64 k) {
                           const DVector3D p = point(i, j, k);
                           return field(p.x, p.y);
                       }}});
    CVariableManager::Instance()->GetVariable(ids[0])->SetItemReference(itemReference);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 2, IVector3D(1, 1, 1),
                          IVector3D(1, 1, 1), dims);
    surface.SetVisible(true);
    surface.SetDisplayType(displayType);
    surface.SetScalarVariableId(ids[0]);
    surface.Prepare();

    // Looking down z at x -0.5..3.5, y -0.5..6.5: the pixel lies between the
    // nodes, well away from each of them.
    CViewCamera camera;
    camera.Resize(400, 700);
    // The window is 4 by 7 units on 400 by 700 pixels, so a pixel is 0.01 wide. The cursor is then
    // 37 and 71 pixels away from node (1, 2), the nearest one.
    camera.SetWindow(-0.5, 3.5, -0.5, 6.5);
    const QPoint cursor = camera.ProjectToScreen(DVector3D(1.37, 2.71, 0.0));
    SPickResult pick;
    ViewPicker::PickAtCursor(kSurfaceDrawableViewer, camera, ViewPicker::PickRect(cursor), pick);

    QVERIFY(pick.picked);
    QCOMPARE(pick.variableName, QStringLiteral("P"));
    QCOMPARE(pick.point.z, 0.0);
    if (itemReference) {
        // No number to interpolate: the nearest node, its own point and value.
        QCOMPARE(pick.point, DVector3D(1.0, 2.0, 0.0));
        QCOMPARE(pick.ijk, IVector3D(2, 2, 1));
        QCOMPARE(pick.value, field(1.0, 2.0));
        // A value that names an item is reported as text too, whereas an interpolated number
        // leaves the text empty.
        QVERIFY(!pick.valueText.isEmpty());
    } else {
        // The value at the point reported, not at a node near it.
        QVERIFY(std::abs(pick.point.x - 1.37) < 0.02 && std::abs(pick.point.y - 2.71) < 0.02);
        // Compared with the field at the point reported, not at the cursor, so the pixel rounding
        // drops out and the tolerance can be tight.
        QVERIFY2(std::abs(pick.value - field(pick.point.x, pick.point.y)) < 1e-9,
                 qPrintable(QStringLiteral("%1 at (%2, %3)")
                                .arg(pick.value, 0, 'g', 12)
                                .arg(pick.point.x, 0, 'g', 12)
                                .arg(pick.point.y, 0, 'g', 12)));
        QVERIFY(pick.valueText.isEmpty());
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::timeChangeRebuildsEveryStage()
{
    const IVector3D dims(2, 2, 2);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice, 0, 0.0);
    // The same item and sub-id at time 1, with every coordinate doubled, so the positions show
    // which time was read.
    m_gridIds << m_block->AddGrid(kItem, dims, [](qint64 i, qint64 j, qint64 k) { return Lattice(i, j, k) * 2.0; },
                                  0, 1.0);
    const SBlockField early{QStringLiteral("s"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 1.0; }};
    SBlockField late = early;
    late.value = [](qint64, qint64, qint64) { return 2.0; };
    // The one id is used at both times: the field added for time 1 has the same name, and the
    // values checked at the end are found under this id.
    const qint64 variableId = m_block->AddFields(kItem, dims, {early}, 0.0)[0];
    m_block->AddFields(kItem, dims, {late}, 1.0);
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetSimulationTime(kSurfaceDrawableViewer, m_block->SimulationId(), 0.0);

    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Shaded);
    surface.SetScalarVariableId(variableId);
    QVERIFY(surface.IsDirty());
    surface.Prepare();
    QCOMPARE(surface.GetTimeCode(), 0.0);
    QCOMPARE(surface.GetPositions()[3], Lattice(2, 2, 2));
    QCOMPARE(surface.GetValues()[3], 1.0f);
    surface.MarkDrawn();
    QVERIFY(!surface.IsDirty());

    simulations->SetSimulationTime(kSurfaceDrawableViewer, m_block->SimulationId(), 1.0);
    // No setter was called on the surface. IsDirty() itself notices that the viewer's time differs
    // from the time it was built for.
    QVERIFY(surface.IsDirty());
    surface.Prepare();
    QCOMPARE(surface.GetTimeCode(), 1.0);
    // The arrays are already those of time 1, but the flags turn true only on drawing, so the
    // stages still count as waiting to be sent.
    QVERIFY(!surface.IsGeometryUpToDate() && !surface.IsValuesUpToDate() && !surface.IsThresholdUpToDate());
    QCOMPARE(surface.GetPositions()[3], Lattice(2, 2, 2) * 2.0);
    QCOMPARE(surface.GetValues()[3], 2.0f);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceDrawable::stageBuiltButNotDrawnIsBuiltAgain()
{
    const IVector3D dims(2, 2, 2);
    m_gridIds << m_block->AddGrid(kItem, dims, Lattice);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetDisplayType(DisplayType_Wireframe);
    surface.Prepare();
    // Built but not drawn is still dirty. The next Prepare() therefore builds again and overwrites
    // the scribbled entries.
    QVERIFY(surface.IsDirty());
    surface.Scribble();
    surface.Prepare();
    QCOMPARE(surface.GetPositions()[3], Lattice(1, 2, 2));
    QCOMPARE(surface.GetThresholds()[3].z, 1.0);

    // Drawn stages stay as they are.
    surface.MarkDrawn();
    QVERIFY(!surface.IsDirty());
    surface.Scribble();
    surface.Prepare();
    QCOMPARE(surface.GetPositions()[3], DVector3D(-7.0, -7.0, -7.0));
}

void TestSurfaceDrawable::isDirtyExaminesOneFamily_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("drawVectors");
    QTest::addColumn<int>("outOfDate"); // bit 0 geometry, 1 values, 2 threshold, 3 vectors, 4 colours
    QTest::addColumn<bool>("dirty");
    // The column is a bit mask of stale stages, so 2 means the values alone and 8 the vectors
    // alone.
    QTest::newRow("polygons, values stale") << int(DisplayType_Shaded) << false << 2 << true;
    QTest::newRow("polygons, vectors stale") << int(DisplayType_Shaded) << false << 8 << false;
    // Both families are switched on, but polygons come before vectors, so the stale vectors are
    // not looked at.
    QTest::newRow("polygons over vectors") << int(DisplayType_Shaded) << true << 8 << false;
    QTest::newRow("vectors, vectors stale") << int(DisplayType_Vector) << false << 8 << true;
    // Stale colours matter to contours but not to vectors, and stale thresholds do not matter to
    // contours. The rows from here on fix that difference.
    QTest::newRow("vectors, colours stale") << int(DisplayType_Vector) << false << 16 << false;
    QTest::newRow("contours, colours stale") << int(DisplayType_Contour) << false << 16 << true;
    QTest::newRow("contours, threshold stale") << int(DisplayType_Contour) << false << 4 << false;
}

void TestSurfaceDrawable::isDirtyExaminesOneFamily()
{
    QFETCH(int, displayType);
    QFETCH(bool, drawVectors);
    QFETCH(int, outOfDate);
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                          IVector3D(2, 2, 2));
    // No grid or field is added in this test, so nothing gets built from these ids. Only the flags
    // set below matter.
    surface.SetScalarVariableId(5);
    surface.SetVectorVariableId(6);
    surface.SetDisplayType(displayType);
    surface.SetDrawVectors(drawVectors || displayType == DisplayType_Vector);
    // Switching the vectors on beside the polygons must not change the reported display type, or
    // the row would test another family.
    QCOMPARE(surface.GetDisplayType(), displayType);
    // Prepared once at the viewer's time, then the stages as the row says.
    surface.Prepare();
    // A set bit means stale and a flag means up to date, hence the negation. A mask of 8 gives
    // false for the vectors and true for the rest.
    surface.MarkStages(!(outOfDate & 1), !(outOfDate & 2), !(outOfDate & 4), !(outOfDate & 8), !(outOfDate & 16));
    QTEST(surface.IsDirty(), "dirty");
}

void TestSurfaceDrawable::indexSetters()
{
    const IVector3D dims(5, 6, 7);
    m_block->Simulation()->AddBlockItem(kItem, dims, QStringLiteral("block"));
    CProbeSurface surface(m_block->SimulationId(), kSurfaceDrawableViewer, kItem, 1, IVector3D(1, 3, 1), IVector3D(1, 1, 1), dims);
    const auto stale = [&surface] { return !surface.IsGeometryUpToDate(); };

    surface.MarkDrawn();
    // Out-of-range requests are dropped whole: the start and end checked below show no trace of 0,
    // 6 or 8.
    surface.SetIndex(0, 0); // below 1
    surface.SetIndex(0, 6); // beyond the end
    surface.SetDimension(2, 8); // beyond the item
    surface.SetIndex(1, 2); // along the normal: stored, nothing rebuilt
    QVERIFY(!stale());
    QCOMPARE(surface.GetStart(), IVector3D(1, 2, 1));
    // i lies in the plane here, so a new end changes the lattice and the geometry has to be built
    // again.
    surface.SetDimension(0, 4);
    QVERIFY(stale());
    QCOMPARE(surface.GetEnd(), IVector3D(4, 6, 7));

    surface.MarkDrawn();
    // The 9 is stored, as the check below shows, but only the normal's component places the plane,
    // so nothing needs rebuilding.
    surface.SetPlaneIndexComponent(0, 9); // not the normal
    QVERIFY(!stale());
    surface.SetPlaneIndexComponent(1, 4);
    QVERIFY(stale());
    QCOMPARE(surface.GetPlaneIndex(), IVector3D(9, 4, 1));

    surface.MarkDrawn();
    // The normal is 1 already, and setting the same direction again must not cost a rebuild.
    surface.SetNormalDirection(1);
    QVERIFY(!stale());
    // Replaces item, position and box in one call, so the geometry goes stale once for the whole
    // change.
    surface.SetIndexSpace(2, IVector3D(1, 1, 3), IVector3D(2, 2, 2), IVector3D(3, 3, 3));
    QVERIFY(stale());
    QCOMPARE(surface.GetItemId(), qint64(2));
    QCOMPARE(surface.GetStart(), IVector3D(2, 2, 2));
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestSurfaceDrawable)
#include "tst_surfacedrawable.moc"
