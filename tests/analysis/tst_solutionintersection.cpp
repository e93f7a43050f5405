// Cutting triangles with a plane, stitching the cuts into one polyline and
// resampling it, on hand-made segments and surfaces.

#include "analysis/filters/solutionintersection.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace
{
using namespace IntersectionCurve;

// The tag makes the nodes traceable: tag 3 gives node 6 to the first end and node 7 to the second,
// so a test can tell which end of which segment a curve point came from.
CurveSegment MakeCurveSegment(const DVector3D &a, const DVector3D &b, qint64 tag = 0)
{
    CurveSegment s;
    s.first = a;
    s.second = b;
    s.firstNode1 = s.firstNode2 = 2 * tag;
    s.secondNode1 = s.secondNode2 = 2 * tag + 1;
    return s;
}

// The n-gon of radius r at height z, as segments in the given order; each
// segment runs counter-clockwise unless flipped.
QVector<CurveSegment> PolygonSegments(int n, double r, double z, const QVector<int> &order,
                                      const QVector<bool> &flipped = {})
{
    // The index wraps, so the last side ends on exactly the same coordinates as corner 0 and not
    // on a rounded neighbour at a full turn.
    const auto corner = [&](int k) {
        const double a = 2.0 * M_PI * double(k % n) / double(n);
        return DVector3D(r * std::cos(a), r * std::sin(a), z);
    };
    QVector<CurveSegment> segments;
    for (int i = 0; i < order.size(); ++i) {
        const int k = order.at(i);
        // A list of flips shorter than the order, such as the empty default, leaves the remaining
        // sides unflipped.
        const bool flip = i < flipped.size() && flipped.at(i);
        // The tag is the side's number k and not its place in the order. A flip swaps the points
        // but not the node numbers, so the first end carries 2k either way.
        segments.append(flip ? MakeCurveSegment(corner(k + 1), corner(k), k) : MakeCurveSegment(corner(k), corner(k + 1), k));
    }
    return segments;
}

bool CurveNear(const DVector3D &a, const DVector3D &b)
{
    // Far tighter than the 1e-4 at which stitching joins points, so it checks coordinates and does
    // not hide a wrong join.
    return (a - b).Length() < 1e-12;
}

// The stitching rule written out plainly: every unused segment is tried in
// index order at the tail, then at the head.
QVector<DVector3D> PlainStitch(const QVector<CurveSegment> &segments)
{
    QVector<DVector3D> curve;
    if (segments.isEmpty())
        return curve;
    const auto match = [](const DVector3D &a, const DVector3D &b) {
        const DVector3D d = a - b;
        // Compares the squared length, so 1e-8 here means a distance below 1e-4.
        return d.x * d.x + d.y * d.y + d.z * d.z < 1e-8;
    };
    QVector<bool> used(segments.size(), false);
    // Segment 0 seeds the curve in its own direction, which also decides which loop is followed
    // when there are several.
    used[0] = true;
    curve << segments.at(0).first << segments.at(0).second;
    for (;;) {
        bool grown = false;
        // The search starts again at index 0 after each added segment, so the lowest fitting index
        // wins, including one passed over earlier. Within a segment its first point is tried
        // before its second.
        for (int s = 0; s < segments.size() && !grown; ++s) {
            if (used.at(s))
                continue;
            if (match(segments.at(s).first, curve.last()))
                curve.append(segments.at(s).second), used[s] = grown = true;
            else if (match(segments.at(s).second, curve.last()))
                curve.append(segments.at(s).first), used[s] = grown = true;
        }
        // The head gets its turn only when the tail is stuck, and after any growth the tail is
        // tried first again.
        if (grown)
            continue;
        for (int s = 0; s < segments.size() && !grown; ++s) {
            if (used.at(s))
                continue;
            if (match(segments.at(s).first, curve.first()))
                curve.prepend(segments.at(s).second), used[s] = grown = true;
            else if (match(segments.at(s).second, curve.first()))
                curve.prepend(segments.at(s).first), used[s] = grown = true;
        }
        // Each round uses up one segment or ends here, so the loop stops after at most as many
        // rounds as there are segments.
        if (!grown)
            return curve;
    }
}
} // namespace

// Follows a cut from triangles to an evenly spaced curve, one stage at a time. SignedDistances()
// gives each point its height over the plane, CutTriangles() turns triangles into loose segments,
// Stitch() joins these into one polyline starting from segment 0, and Resample() spreads a wanted
// number of points along it. AddEdgeCrossing() is checked on single edges, and PlainStitch()
// serves as a slow reference for the joining. No state is shared between tests; the inputs are
// built by hand or from a fixed seed.
class TestSolutionIntersection : public QObject
{
    Q_OBJECT

private slots:
    void edgeCrossings_data();
    void edgeCrossings();
    void nodeIdsComeFromTheExtraction();
    void triangleCuts_data();
    void triangleCuts();
    void distancesUseTheUnitNormal();
    void closedLoopRepeatsItsStart();
    void onlyTheLoopOfTheFirstSegmentIsKept();
    void openChainGrowsAtBothEnds();
    void lowestSegmentWinsAtAnEnd();
    void pointsMatchBelowTheTolerance_data();
    void pointsMatchBelowTheTolerance();
    void stitchingFollowsThePlainRule();
    void resamplingOneFewer();
    void resamplingCopiesTheNearerNodes();
    void resamplingLeavesShortCurves();
};

void TestSolutionIntersection::edgeCrossings_data()
{
    QTest::addColumn<double>("di");
    QTest::addColumn<double>("dj");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("node2");
    QTest::addColumn<double>("factor");
    // With distances di and dj on opposite sides, the crossing lies at di / (di - dj) of the way:
    // 1 / (1 + 3) = 0.25.
    QTest::newRow("plus to minus") << 1.0 << -3.0 << 1 << qint64(1) << 0.25;
    QTest::newRow("minus to plus") << -3.0 << 1.0 << 1 << qint64(1) << 0.75;
    // A first end on the plane counts as a crossing at that node itself, so both node numbers are
    // equal and the factor is 0.
    QTest::newRow("first on the plane") << 0.0 << 2.0 << 1 << qint64(0) << 0.0;
    // Opposite signs take precedence: although the first end is within 1e-12 of the plane, this is
    // an ordinary crossing between two nodes.
    QTest::newRow("first just off the plane") << 5e-13 << -2.0 << 1 << qint64(1) << 5e-13 / (5e-13 + 2.0);
    QTest::newRow("first near the plane, same side") << -5e-13 << -2.0 << 1 << qint64(0) << 0.0;
    // A second end on the plane is not counted. Going round a triangle, that node is the first end
    // of the next edge and is counted there, so it does not appear twice.
    QTest::newRow("second on the plane") << 2.0 << 0.0 << 0 << qint64(-1) << 0.0;
    QTest::newRow("same side") << 1.0 << 2.0 << 0 << qint64(-1) << 0.0;
    // The threshold is strict: a distance of exactly 1e-12 is no longer on the plane.
    QTest::newRow("at the threshold") << 1e-12 << 2.0 << 0 << qint64(-1) << 0.0;
}

void TestSolutionIntersection::edgeCrossings()
{
    QFETCH(double, di);
    QFETCH(double, dj);
    QFETCH(int, count);
    QFETCH(qint64, node2);
    QFETCH(double, factor);
    // The edge starts at the origin, so the expected crossing is simply the far point times the
    // factor.
    const QVector<DVector3D> points{DVector3D(0, 0, 0), DVector3D(4, 8, -4)};
    const QVector<qint64> noIds;
    SIntersectionContext context;
    // The context keeps pointers, so the points and ids have to outlive it. With an empty id list,
    // as here, the point indices themselves serve as node numbers.
    context.points = &points;
    context.nodeIds = &noIds;
    AddEdgeCrossing(context, 0, 1, di, dj);
    QCOMPARE(context.crossings.size(), count);
    if (count == 0)
        return;
    const EdgeCrossing &c = context.crossings.first();
    QCOMPARE(c.node1, qint64(0));
    QCOMPARE(c.node2, node2);
    QVERIFY(std::fabs(c.factor - factor) < 1e-15);
    QVERIFY(CurveNear(c.point, points.at(1) * factor));
}

void TestSolutionIntersection::nodeIdsComeFromTheExtraction()
{
    const QVector<DVector3D> points{DVector3D(0, 0, -1), DVector3D(0, 0, 1), DVector3D(1, 0, 0)};
    const QVector<qint64> ids{40, 41, 42};
    SIntersectionContext context;
    context.points = &points;
    context.nodeIds = &ids;
    AddEdgeCrossing(context, 0, 1, -1.0, 1.0);
    // The first end lies on the plane, so both ids are those of point 2, which is 42.
    AddEdgeCrossing(context, 2, 0, 0.0, -1.0);
    QCOMPARE(context.crossings.size(), 2);
    QCOMPARE(context.crossings.at(0).node1, qint64(40));
    QCOMPARE(context.crossings.at(0).node2, qint64(41));
    QCOMPARE(context.crossings.at(1).node1, qint64(42));
    QCOMPARE(context.crossings.at(1).node2, qint64(42));
}

// Triangle (0, 1, 2) against the plane z = 0; the third vertex's height
// varies.
void TestSolutionIntersection::triangleCuts_data()
{
    QTest::addColumn<QVector<double>>("heights");
    QTest::addColumn<int>("segments");
    QTest::addColumn<DVector3D>("first");
    QTest::addColumn<DVector3D>("second");
    // Two crossings make a segment, in the order of the edges 0-1, 1-2, 2-0. Here edges 0-1 and
    // 2-0 are cut in the middle, at (1, 0, 0) and (0, 1, 0).
    QTest::newRow("across") << QVector<double>{-1, 1, 1} << 1 << DVector3D(1, 0, 0) << DVector3D(0, 1, 0);
    // Vertex 0 counts through edge 0-1, and edge 1-2 is cut at (1, 1, 0). Edge 2-0 only ends on
    // the plane and adds nothing.
    QTest::newRow("through a vertex") << QVector<double>{0, 1, -1} << 1 << DVector3D(0, 0, 0)
                                      << DVector3D(1, 1, 0);
    // Vertices 0 and 1 each count once as the start of an edge, so the edge in the plane becomes
    // the segment.
    QTest::newRow("one edge in the plane") << QVector<double>{0, 0, 1} << 1 << DVector3D(0, 0, 0)
                                           << DVector3D(2, 0, 0);
    // All three vertices count, and three crossings give no segment.
    QTest::newRow("flat in the plane") << QVector<double>{0, 0, 0} << 0 << DVector3D() << DVector3D();
    QTest::newRow("touching at one vertex") << QVector<double>{0, 1, 1} << 0 << DVector3D() << DVector3D();
    QTest::newRow("above") << QVector<double>{1, 2, 3} << 0 << DVector3D() << DVector3D();
}

void TestSolutionIntersection::triangleCuts()
{
    QFETCH(QVector<double>, heights);
    QFETCH(int, segments);
    QFETCH(DVector3D, first);
    QFETCH(DVector3D, second);
    const QVector<DVector3D> points{DVector3D(0, 0, heights[0]), DVector3D(2, 0, heights[1]),
                                    DVector3D(0, 2, heights[2])};
    // With a unit normal along z and no offset, the distances are the heights themselves.
    const QVector<double> d = SignedDistances(points, DVector3D(0, 0, 1), 0.0);
    const QVector<CurveSegment> cut = CutTriangles(points, {}, {0, 1, 2}, d);
    QCOMPARE(cut.size(), segments);
    if (segments == 0)
        return;
    QVERIFY2(CurveNear(cut.first().first, first), qPrintable(QStringLiteral("%1 %2 %3").arg(cut.first().first.x).arg(cut.first().first.y).arg(cut.first().first.z)));
    QVERIFY(CurveNear(cut.first().second, second));
}

void TestSolutionIntersection::distancesUseTheUnitNormal()
{
    const QVector<DVector3D> points{DVector3D(1, 2, 3), DVector3D(-1, 0, 5)};
    // The normal has length 4 and the offset is measured along its unit vector: 3 - 2 = 1 and 5 -
    // 2 = 3. Without scaling the first would be 12 - 2 = 10.
    const QVector<double> d = SignedDistances(points, DVector3D(0, 0, 4), 2.0);
    QCOMPARE(d, QVector<double>({1.0, 3.0}));
    // A zero normal has no direction, so the result is empty instead of a list of invalid numbers.
    QVERIFY(SignedDistances(points, DVector3D(0, 0, 0), 1.0).isEmpty());
    // Indices outside the points skip their triangle only.
    const QVector<DVector3D> square{DVector3D(0, 0, -1), DVector3D(1, 0, 1), DVector3D(0, 1, 1)};
    // The first triangle names point 7 and the second point -1; the third is valid and is still
    // cut, into one segment.
    const QVector<CurveSegment> cut =
        CutTriangles(square, {}, {0, 1, 7, -1, 1, 2, 0, 1, 2}, SignedDistances(square, DVector3D(0, 0, 1), 0.0));
    QCOMPARE(cut.size(), 1);
}

void TestSolutionIntersection::closedLoopRepeatsItsStart()
{
    // Out of order and partly reversed: the loop still closes back on
    // segment 0's first point.
    const QVector<CurveSegment> segments =
        PolygonSegments(6, 2.0, 0.5, {2, 4, 0, 5, 1, 3}, {false, true, false, true, false, false});
    const QVector<CurvePoint> curve = Stitch(segments);
    // Six sides give seven points, as the start is repeated at the end.
    QCOMPARE(curve.size(), 7);
    QVERIFY(CurveNear(curve.first().point, curve.last().point));
    QVERIFY(CurveNear(curve.at(0).point, segments.at(0).first));
    QVERIFY(CurveNear(curve.at(1).point, segments.at(0).second));
    // A hexagon of radius 2 has sides of 2.
    for (int k = 0; k < curve.size(); ++k)
        QVERIFY(std::fabs(curve.at(k).arc - 2.0 * k) < 1e-12);
}

void TestSolutionIntersection::onlyTheLoopOfTheFirstSegmentIsKept()
{
    // Three sides of the large square; the missing side follows at the very end, so the loop can
    // close only if the search reaches past the small one.
    QVector<CurveSegment> segments = PolygonSegments(4, 5.0, 0.0, {1, 0, 2});
    QVector<CurveSegment> other = PolygonSegments(5, 1.0, 0.0, {0, 1, 2, 3, 4});
    // The two loops interleave in index order.
    QVector<CurveSegment> mixed{segments[0], other[0], other[1], segments[1], other[2], segments[2], other[3], other[4]};
    mixed.append(PolygonSegments(4, 5.0, 0.0, {3}));
    const QVector<CurvePoint> curve = Stitch(mixed);
    QCOMPARE(curve.size(), 5);
    // The large square has radius 5 and the pentagon radius 1, so the distance from the centre
    // shows which loop a point belongs to.
    for (const CurvePoint &p : curve)
        QVERIFY(std::fabs(std::hypot(p.point.x, p.point.y) - 5.0) < 1e-12);
}

void TestSolutionIntersection::openChainGrowsAtBothEnds()
{
    // Segment 0 sits in the middle of the chain a-b-c-d-e.
    const DVector3D a(0, 0, 0), b(1, 0, 0), c(2, 0, 0), d(3, 0, 0), e(3, 1, 0);
    // The curve starts as b-c. The tail takes segment 3 to d and then segment 2 backwards to e;
    // with the tail stuck, the head takes segment 1 to a.
    const QVector<CurveSegment> segments{MakeCurveSegment(b, c, 0), MakeCurveSegment(b, a, 1),
                                         MakeCurveSegment(e, d, 2), MakeCurveSegment(c, d, 3)};
    const QVector<CurvePoint> curve = Stitch(segments);
    const QVector<DVector3D> expected{a, b, c, d, e};
    QCOMPARE(curve.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k)
        QVERIFY(CurveNear(curve.at(k).point, expected.at(k)));
    // The node tags travel with their points.
    QCOMPARE(curve.first().node1, qint64(3));
    QCOMPARE(curve.last().node1, qint64(4));
    QVERIFY(std::fabs(curve.last().arc - 4.0) < 1e-12);
}

void TestSolutionIntersection::lowestSegmentWinsAtAnEnd()
{
    // Three segments leave the tail (1, 0, 0): segment 1 by its second
    // point, segment 2 by its first. The lower index wins even though it
    // matches by its second point.
    const DVector3D tail(1, 0, 0);
    const QVector<CurveSegment> segments{MakeCurveSegment(DVector3D(0, 0, 0), tail, 0),
                                         MakeCurveSegment(DVector3D(1, 5, 0), tail, 1),
                                         MakeCurveSegment(tail, DVector3D(1, -5, 0), 2)};
    const QVector<CurvePoint> curve = Stitch(segments);
    // Segment 2 stays unused: once segment 1 is joined, their common point lies inside the curve
    // and no longer at an end.
    QCOMPARE(curve.size(), 3);
    QVERIFY(CurveNear(curve.at(2).point, DVector3D(1, 5, 0)));
}

void TestSolutionIntersection::pointsMatchBelowTheTolerance_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("points");
    QTest::newRow("touching") << 0.0 << 3;
    QTest::newRow("well inside") << 5e-5 << 3;
    // This row and the next lie on either side of the joining distance of 1e-4.
    QTest::newRow("just inside") << 0.99e-4 << 3;
    QTest::newRow("just outside") << 1.01e-4 << 2;
    QTest::newRow("far") << 1e-2 << 2;
}

void TestSolutionIntersection::pointsMatchBelowTheTolerance()
{
    QFETCH(double, gap);
    QFETCH(int, points);
    // The gap runs diagonally, across the hashing cells.
    const DVector3D tail(0.99995, 0.00005, 0.00005);
    // Dividing by the root of 3 gives the step the length of the gap while it moves equally along
    // all three axes.
    const DVector3D step = DVector3D(1, 1, 1) * (gap / std::sqrt(3.0));
    const QVector<CurveSegment> segments{MakeCurveSegment(DVector3D(0, 0, 0), tail, 0),
                                         MakeCurveSegment(tail + step, DVector3D(2, 0, 0), 1)};
    // Joined, the curve has three points, because the two near-equal ones are kept as one;
    // otherwise it is segment 0 alone with two.
    QCOMPARE(Stitch(segments).size(), points);
}

// Segments of shuffled grids of triangles cut by slanted planes: the hashed
// stitching gives the same curve as the plain rule.
void TestSolutionIntersection::stitchingFollowsThePlainRule()
{
    // A fixed seed, so that a failing round can be repeated.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 20; ++round) {
        const int n = 12;
        QVector<DVector3D> points;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                points.append(DVector3D(double(i) / n, double(j) / n, 0.3 * std::sin(double(i + j))));
        QVector<qint64> triangles;
        QVector<QVector<qint64>> cells;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // The corners of one grid cell: a, b to its right, c above it and d diagonally
                // across. Rows hold n + 1 points, so c is a + 13. Both triangles share the
                // diagonal a-d.
                const qint64 a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                cells.append({a, b, d});
                cells.append({a, d, c});
            }
        }
        // Shuffling the triangles changes the order of the segments, on which the choice of the
        // next one depends.
        std::shuffle(cells.begin(), cells.end(), random);
        for (const QVector<qint64> &t : cells)
            triangles += t;
        // The z part is fixed at 0.2, so the normal cannot become zero, which would leave no
        // distances at all.
        const DVector3D normal(random.generateDouble() - 0.5, random.generateDouble() - 0.5, 0.2);
        const QVector<double> d = SignedDistances(points, normal, 0.02 * (round % 5));
        const QVector<CurveSegment> segments = CutTriangles(points, {}, triangles, d);
        // A plane that misses the surface gives nothing to compare, and the round is skipped.
        if (segments.isEmpty())
            continue;
        const QVector<CurvePoint> curve = Stitch(segments);
        const QVector<DVector3D> plain = PlainStitch(segments);
        QCOMPARE(curve.size(), plain.size());
        // The coordinates are compared for exact equality: both sides only copy end points of
        // segments, so any difference means another segment or end was chosen.
        for (int k = 0; k < plain.size(); ++k)
            QVERIFY(curve.at(k).point.x == plain.at(k).x && curve.at(k).point.y == plain.at(k).y
                    && curve.at(k).point.z == plain.at(k).z);
    }
}

void TestSolutionIntersection::resamplingOneFewer()
{
    // Ten sides make a closed curve of eleven points, the last in the same place as the first.
    const QVector<CurvePoint> curve = Stitch(PolygonSegments(10, 1.0, 0.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(curve.size(), 11);
    const QVector<CurvePoint> fewer = Resample(curve, 10);
    QCOMPARE(fewer.size(), 10);
    const double length = curve.last().arc;
    QVERIFY(std::fabs(fewer.last().arc - length) < 1e-12);
    QVERIFY(CurveNear(fewer.first().point, curve.first().point));
    QVERIFY(CurveNear(fewer.last().point, curve.last().point));
    // Ten points leave nine equal steps, measured along the original polyline and not straight
    // from point to point: a length of about 6.18 gives steps of about 0.687.
    for (int k = 1; k < fewer.size(); ++k)
        QVERIFY(std::fabs(fewer.at(k).arc - fewer.at(k - 1).arc - length / 9.0) < 1e-12);
}

void TestSolutionIntersection::resamplingCopiesTheNearerNodes()
{
    // Straight chain 0-1-3 (arcs 0, 1, 3) with tagged nodes; four points
    // at arcs 0, 1, 2, 3.
    QVector<CurvePoint> curve{CurvePoint{DVector3D(0, 0, 0), 10, 11, 0.1, 0.0},
                              CurvePoint{DVector3D(1, 0, 0), 20, 21, 0.2, 0.0},
                              CurvePoint{DVector3D(3, 0, 0), 30, 31, 0.3, 0.0}};
    // The points are written with an arc of 0, so the arcs have to be computed before resampling,
    // which places its points by them.
    ComputeArcs(curve);
    const QVector<CurvePoint> out = Resample(curve, 4);
    QCOMPARE(out.size(), 4);
    // The point at arc 2 lies exactly halfway between the nodes at 1 and 3, and the tie goes to
    // the later one, so 30 appears twice.
    const QVector<qint64> nodes{10, 20, 30, 30};
    const QVector<double> factors{0.1, 0.2, 0.3, 0.3};
    for (int k = 0; k < 4; ++k) {
        QVERIFY(CurveNear(out.at(k).point, DVector3D(double(k), 0, 0)));
        QCOMPARE(out.at(k).node1, nodes.at(k));
        QCOMPARE(out.at(k).node2, nodes.at(k) + 1);
        QCOMPARE(out.at(k).factor, factors.at(k));
    }
    // Six points at arcs 0, 0.6, 1.2, 1.8, 2.4, 3: along each span the
    // nodes switch at its middle.
    const QVector<CurvePoint> six = Resample(curve, 6);
    QCOMPARE(six.size(), 6);
    // The first span switches at arc 0.5, so 0.6 already takes node 20. The second switches at 2,
    // so 1.2 and 1.8 keep 20 and 2.4 takes 30.
    const QVector<qint64> sixNodes{10, 20, 20, 20, 30, 30};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(six.at(k).node1, sixNodes.at(k));
}

void TestSolutionIntersection::resamplingLeavesShortCurves()
{
    QVector<CurvePoint> still{CurvePoint{DVector3D(1, 1, 1), 1, 1, 0.0, 0.0},
                              CurvePoint{DVector3D(1, 1, 1), 2, 2, 0.0, 0.0}};
    ComputeArcs(still);
    // Both points coincide, so the curve has no length to divide, and it comes back with its two
    // points instead of five.
    QCOMPARE(Resample(still, 5).size(), 2);
    // A single point has no span and is returned as it is.
    QCOMPARE(Resample(still.mid(0, 1), 5).size(), 1);
}

// Nothing here draws or opens a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestSolutionIntersection)
#include "tst_solutionintersection.moc"
