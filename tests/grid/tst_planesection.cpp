// Plane sections of structured blocks, edge crossings, polygon ordering and
// triangulation, and the drawables' variable list.

#include "grid/drawvariables.h"
#include "grid/structuredblock.h"

#include "gridtestutil.h"

#include <QtTest>

#include <cmath>

namespace {

// Holds everything one plane cut fills in, so that a test can inspect it afterwards. The first
// four arrays run in parallel, one entry per section point; triangles and owned hold indices into
// points.
struct SPlaneSectionSection
{
    QVector<DVector3D> points;
    QVector<IVector3D> firstEnds;
    QVector<IVector3D> secondEnds;
    QVector<double> weights;
    QVector<IVector3D> triangles;
    CPolygonList polygons;
    QVector<qint64> owned;
    // The arrays may be longer than what is in use: capacity is the allocated length and count the
    // number of valid points. The owned pair does the same for the owned list.
    qint64 capacity = 0;
    qint64 count = 0;
    qint64 ownedCapacity = 0;
    qint64 ownedCount = 0;

    // Cuts the whole block with the plane a*x + b*y + c*z + d = 0. Contents and counters go in as
    // they stand, so a test can preset them to see what a cut leaves alone.
    void Cut(IGrid *grid, const DVector4D &plane)
    {
        const double p[4] = {plane.a, plane.b, plane.c, plane.d};
        DVector3D *pointStorage = nullptr;
        IVector3D *firstStorage = nullptr;
        IVector3D *secondStorage = nullptr;
        double *weightStorage = nullptr;
        qint64 *ownedStorage = nullptr;
        grid->IntersectPlane(p, &points, &firstEnds, &secondEnds, &weights, &triangles, &polygons, &owned,
                             grid->GetFirstIndex(), grid->GetFirstIndex(), grid->GetLastIndex(), &capacity, &count,
                             &ownedCapacity, &ownedCount, &pointStorage, &firstStorage, &secondStorage,
                             &weightStorage, &ownedStorage, nullptr);
        // The raw pointers handed back must be those of the arrays as they are now, since growing
        // an array can move its storage.
        QVERIFY(pointStorage == points.data() && weightStorage == weights.data());
        QVERIFY(ownedCount == 0 || ownedStorage == owned.data());
        QVERIFY(capacity >= count && points.size() >= capacity);
        // Drops the spare entries beyond the counts, so that the tests can use size() and loop
        // over whole arrays.
        points.resize(int(count));
        firstEnds.resize(int(count));
        secondEnds.resize(int(count));
        weights.resize(int(count));
        owned.resize(int(ownedCount));
    }

    // Sums the triangles, so an overlap counts twice and a gap is missing; comparing it with a
    // known area checks the triangulation as a whole.
    double Area() const
    {
        double area = 0.0;
        for (const IVector3D &t : triangles)
            area += TriangleArea(points[int(t.x)], points[int(t.y)], points[int(t.z)]);
        return area;
    }
};

// A polar block: radius 1..2 along i, angle 0..60 degrees along j, z = k - 1.
PointFunction Polar(const IVector3D &dims)
{
    // The sizes are captured by value because the function outlives this call. Both dims.x and
    // dims.y must be at least 2, or the divisions are by zero. With dims.x = 3, i = 2 lies at
    // radius 1.5.
    return [dims](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + double(i - 1) / double(dims.x - 1);
        const double t = M_PI / 3.0 * double(j - 1) / double(dims.y - 1);
        return DVector3D(r * std::cos(t), r * std::sin(t), double(k - 1));
    };
}

} // namespace

class TestPlaneSection : public QObject
{
    Q_OBJECT

private slots:
    void interpolationWeight_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("weight");
        // The weight is the share of the first end, b / (b - a), so the end nearer to the plane
        // gets more: for -3 and 1 it is 1 / 4 = 0.25.
        QTest::newRow("symmetric") << -1.0 << 1.0 << 0.5;
        QTest::newRow("three quarters from the first end") << -3.0 << 1.0 << 0.25;
        QTest::newRow("reversed signs") << 2.0 << -6.0 << 0.75;
    }

    void interpolationWeight()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        CGridDoublePrecision grid;
        QTEST(grid.InterpolationWeight(a, b), "weight");
    }

    void edgeCrossing_data()
    {
        QTest::addColumn<double>("valueA");
        QTest::addColumn<double>("valueB");
        QTest::addColumn<DVector3D>("point");
        QTest::addColumn<double>("weight");
        // A = (0, 0, 0), B = (4, 8, 0).
        QTest::newRow("A within 1e-9") << 5e-10 << 1.0 << DVector3D(0, 0, 0) << 1.0;
        // An end this close to the plane is taken as the crossing itself. Interpolating would give
        // a weight of about 5e-10 instead of exactly 0.
        QTest::newRow("B within 1e-9") << 1.0 << -5e-10 << DVector3D(4, 8, 0) << 0.0;
        QTest::newRow("both on the plane: A") << 0.0 << 0.0 << DVector3D(0, 0, 0) << 1.0;
        // The weight is 3 / (3 + 1) = 0.75, and 0.75 * A + 0.25 * B = (1, 2, 0).
        QTest::newRow("crossing a quarter of the way") << -1.0 << 3.0 << DVector3D(1, 2, 0) << 0.75;
    }

    void edgeCrossing()
    {
        QFETCH(double, valueA);
        QFETCH(double, valueB);
        CGridDoublePrecision grid;
        QVector<SEdgeCrossing> crossings;
        grid.AddEdgeCrossing(qMakePair(qint64(3), qint64(9)), crossings, valueA, valueB, DVector3D(0, 0, 0),
                             DVector3D(4, 8, 0));
        QCOMPARE(crossings.size(), 1);
        QTEST(crossings[0].point, "point");
        QTEST(crossings[0].weight, "weight");
        QCOMPARE(crossings[0].nodeA, qint64(3));
        QCOMPARE(crossings[0].nodeB, qint64(9));
    }

    void angleOrder()
    {
        SEdgeCrossingContext context{DVector3D(0, 0, 0), DVector3D(0, 0, 1)};
        SEdgeCrossing a, b, c;
        a.point = DVector3D(1, 0, 0);
        b.point = DVector3D(0, 1, 0);
        c.point = DVector3D(2, 0, 0);
        QVERIFY(EdgeCrossingAngleLess(context, a, b));
        QVERIFY(!EdgeCrossingAngleLess(context, b, a));
        // a and c lie on the same ray from the centre, at distances 1 and 2. Only the angle
        // counts, so neither comes before the other, as a sort needs for equal elements.
        QVERIFY(!EdgeCrossingAngleLess(context, a, c));
        QVERIFY(!EdgeCrossingAngleLess(context, c, a));
    }

    void fan_data()
    {
        QTest::addColumn<QVector<qint64>>("polygon");
        QTest::addColumn<QVector<IVector3D>>("triangles");
        // A polygon of n indices gives n - 2 triangles that all share its first index; with fewer
        // than three indices there are none.
        QTest::newRow("triangle") << QVector<qint64>{4, 5, 6} << QVector<IVector3D>{IVector3D(4, 5, 6)};
        QTest::newRow("square") << QVector<qint64>{0, 1, 2, 3}
                                << QVector<IVector3D>{IVector3D(0, 1, 2), IVector3D(0, 2, 3)};
        QTest::newRow("pentagon") << QVector<qint64>{0, 1, 2, 3, 4}
                                  << QVector<IVector3D>{IVector3D(0, 1, 2), IVector3D(0, 2, 3), IVector3D(0, 3, 4)};
        QTest::newRow("two indices") << QVector<qint64>{0, 1} << QVector<IVector3D>();
    }

    void fan()
    {
        QFETCH(QVector<qint64>, polygon);
        // The entry already present shows that the fan is appended: if the list were cleared
        // first, mid(1) would lose a real triangle.
        QVector<IVector3D> triangles{IVector3D(9, 9, 9)};
        FanTriangulate(polygon, triangles);
        QTEST(triangles.mid(1), "triangles");
    }

    void drawVariableList()
    {
        // The flag only sets enabled; the entry with its id and range is there even when the list
        // is disabled.
        const SDrawVariableList list = CreateDrawVariableList(false, 7, QPointF(0, 1));
        QVERIFY(!list.enabled);
        QCOMPARE(list.entries.size(), 1);
        QCOMPARE(list.entries[0].variableId, qint64(7));
        QCOMPARE(list.entries[0].range, QPointF(0, 1));
        QVERIFY(CreateDrawVariableList(true, 2, QPointF(-1, 1)).enabled);
    }

    void triangulateSquare()
    {
        // A square given out of order; the fan starts at the point of largest s.
        const QVector<DVector3D> v = {DVector3D(0, 0, 0), DVector3D(1, 1, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0)};
        CGridDoublePrecision grid;
        QVector<IVector3D> triangles;
        CPolygonList polygons;
        grid.TriangulateSection(v.data(), 0, 4, DVector3D(0, 0, 1), &triangles, &polygons);
        QCOMPARE(polygons.Count(), qint64(1));
        QCOMPARE(triangles.size(), 2);
        // u points from the centre to point 0, so point 0 has the largest s
        // and point 1, opposite, the smallest: the fan (0, a, 1), (0, 1, b).
        QCOMPARE(polygons.At(0, 0), qint64(0));
        // The area below cannot show the sorting by itself: in the order given, the fan (0, 1, 2),
        // (0, 2, 3) also adds up to 1. Point 1 at position 2 does show it.
        QCOMPARE(polygons.At(0, 2), qint64(1));
        double area = 0;
        for (const IVector3D &t : triangles)
            area += TriangleArea(v[int(t.x)], v[int(t.y)], v[int(t.z)]);
        QCOMPARE(area, 1.0);
    }

    // The section of a curvilinear block has the area of the cut cells.
    void areaOnCurvilinearBlock_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<double>("z");
        // Layers lie at whole z, so each of these heights falls strictly between two of them and
        // no corner is on the plane.
        QTest::newRow("coarse, between layers") << IVector3D(3, 4, 3) << 0.37;
        QTest::newRow("fine, near the top") << IVector3D(9, 17, 6) << 4.75;
        QTest::newRow("thin block") << IVector3D(5, 7, 2) << 0.5;
    }

    void areaOnCurvilinearBlock()
    {
        QFETCH(IVector3D, dims);
        QFETCH(double, z);
        auto grid = MakeBlock(dims, Polar(dims));
        SPlaneSectionSection s;
        s.Cut(grid.get(), DVector4D(0, 0, 1, -z));
        const double dt = M_PI / 3.0 / double(dims.y - 1);
        // Cell edges are straight, so the area is that of chords, not arcs. A cell between radii r
        // and R covers 0.5 * sin(dt) * (R * R - r * r); summed along i this leaves 4 - 1. For
        // dims.y = 4, dt is 20 degrees and the sum about 1.539, against 1.571 for the true sector.
        const double expected = double(dims.y - 1) * 0.5 * std::sin(dt) * (4.0 - 1.0);
        QVERIFY2(qAbs(s.Area() - expected) < 1e-12, qPrintable(QString::number(s.Area() - expected)));
        const qint64 cells = (dims.x - 1) * (dims.y - 1);
        // The plane passes through a single layer of cells and cuts each into a quadrilateral,
        // hence two triangles per cell: 6 and 12 for the coarse block.
        QCOMPARE(s.polygons.Count(), cells);
        QCOMPARE(s.triangles.size(), int(2 * cells));
        // Every crossing of the block is owned exactly once.
        QCOMPARE(s.owned.size(), int(dims.x * dims.y));
        // Points can be repeated where cells share an edge. The owned ones must differ pairwise,
        // and the next loop checks that every point coincides with one of them.
        for (int a = 0; a < s.owned.size(); ++a)
            for (int b = a + 1; b < s.owned.size(); ++b)
                QVERIFY(!(s.points[int(s.owned[a])] == s.points[int(s.owned[b])]));
        for (const DVector3D &p : s.points) {
            bool found = false;
            for (qint64 n : s.owned)
                found = found || s.points[int(n)] == p;
            QVERIFY(found);
        }
        // Each point is interpolated from its two ends.
        for (int n = 0; n < s.points.size(); ++n) {
            // The ends are grid indices, not positions, and the weight belongs to the first end.
            const DVector3D again = grid->GetPoint(s.firstEnds[n]) * s.weights[n]
                                    + grid->GetPoint(s.secondEnds[n]) * (1.0 - s.weights[n]);
            QVERIFY((again - s.points[n]).Length() < 1e-12);
            QVERIFY(qAbs(s.points[n].z - z) < 1e-12);
        }
    }

    void cornerOnThePlaneOncePerCell()
    {
        // x + 2y + 4z = 7 meets the lattice 0..2 only at (1, 1, 1).
        auto grid = MakeBlock(IVector3D(3, 3, 3), Lattice(1.0));
        SPlaneSectionSection s;
        s.Cut(grid.get(), DVector4D(1, 2, 4, -7));
        // The eight cells of the block all meet at index (2, 2, 2), which is position (1, 1, 1),
        // and each adds its own copy.
        int copies = 0;
        for (int n = 0; n < s.points.size(); ++n) {
            if (!(s.points[n] == DVector3D(1, 1, 1)))
                continue;
            ++copies;
            QCOMPARE(s.weights[n], 1.0);
            // A corner on the plane is stored as an edge of no length, with both ends the same
            // node and the full weight on the first. Such points stay out of the owned list.
            QCOMPARE(s.firstEnds[n], IVector3D(2, 2, 2));
            QCOMPARE(s.secondEnds[n], IVector3D(2, 2, 2));
            QVERIFY(!s.owned.contains(n));
        }
        QCOMPARE(copies, 8);
    }

    // A twisted cell whose corners alternate sides cuts all twelve edges.
    void twistedCellWithMoreSectionPoints()
    {
        auto grid = MakeBlock(IVector3D(2, 2, 2), [](qint64 i, qint64 j, qint64 k) {
            // Neighbouring corners differ by one in a single index, so the parity of the sum, and
            // with it the side, flips along every edge. The 0.01 * i added to z is too small to
            // change a sign.
            const double side = ((i + j + k) % 2 == 0) ? 1.0 : -1.0;
            return DVector3D(double(i) + 0.1 * double(k), double(j) - 0.2 * double(k), side + 0.01 * double(i));
        });
        SPlaneSectionSection s;
        s.Cut(grid.get(), DVector4D(0, 0, 1, 0));
        QCOMPARE(s.count, qint64(12));
        QCOMPARE(s.polygons.Count(), qint64(1));
        QCOMPARE(s.polygons.Size(0), qint64(12));
        // A single polygon through all 12 points fans into 12 - 2 triangles.
        QCOMPARE(s.triangles.size(), 10);
        for (const IVector3D &t : s.triangles)
            QVERIFY(t.x >= 0 && t.x < 12 && t.y >= 0 && t.y < 12 && t.z >= 0 && t.z < 12);
    }

    void planeMissingTheBlockChangesNothing()
    {
        auto grid = MakeBlock(IVector3D(6, 5, 4), Lattice(1.0));
        SPlaneSectionSection s;
        // Stands for the result of an earlier cut. Capacity and count must agree with the array,
        // as Cut checks its size against them.
        s.points = {DVector3D(1, 2, 3)};
        s.capacity = 1;
        s.count = 1;
        // The block reaches only from z = 0 to z = 3, so the plane z = 10 meets no cell.
        s.Cut(grid.get(), DVector4D(0, 0, 1, -10));
        QCOMPARE(s.count, qint64(1));
        QCOMPARE(s.points, QVector<DVector3D>{DVector3D(1, 2, 3)});
        QVERIFY(s.triangles.isEmpty() && s.polygons.IsEmpty() && s.owned.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlaneSection)
#include "tst_planesection.moc"
