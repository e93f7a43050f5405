/*
 * Checks the functions that share a triangle's area among parallel slabs, project a planar polygon
 * into 2-D, tell convex outlines from concave ones and cut outlines into triangles. Expected
 * values are worked by hand or come from the small helpers at the top, which use simpler methods
 * such as clipping, shoelace sums and a crossing-number test. Qt Test runs a slot that has a
 * matching _data slot once per table row, and QFETCH reads the row's columns by name. The slots
 * share no state, so they can run in any order. One test chains the functions: it projects a 3-D
 * face, triangulates the projection and applies the indices to the original points.
 */
#include "core/triangulation.h"

#include <QtTest>

#include <cmath>

typedef QVector<DVector3D> Points;
typedef QVector<double> Doubles;
typedef QVector<qint64> Indices;

namespace {

const double kTriangulationPi = 3.14159265358979323846;

Points P2(std::initializer_list<std::pair<double, double>> xy)
{
    Points out;
    for (const auto &p : xy)
        out.append(DVector3D(p.first, p.second, 0.0));
    return out;
}

// Twice the signed area of a 2-D polygon (shoelace).
double SignedArea2(const Points &p)
{
    double s = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        const DVector3D &a = p[i];
        const DVector3D &b = p[(i + 1) % p.size()];
        // For the unit square taken counter-clockwise the terms are 0, 1, 1 and 0, so the result
        // is 2; taken clockwise it is -2. The callers use the sign as the orientation.
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

// Area of a planar polygon in 3-D.
double PolygonArea3(const Points &p)
{
    // The cross products are added as vectors before the length is taken, so for a closed outline
    // the parts that depend on where the origin lies cancel out. The result has no sign and says
    // nothing about orientation.
    DVector3D sum;
    for (int i = 0; i < p.size(); ++i)
        sum += CrossProduct(p[i], p[(i + 1) % p.size()]);
    return 0.5 * sum.Length();
}

// Crossing-number test; points on the boundary may go either way.
bool Inside(const Points &poly, double x, double y)
{
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too. An empty
    // polygon never enters the loop and contains nothing.
    for (int i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const DVector3D &a = poly[i];
        const DVector3D &b = poly[j];
        // The first condition is true only if the edge's ends lie on different sides of height y,
        // so a horizontal edge never reaches the division by b.y - a.y. Using > for both ends
        // makes a vertex exactly at height y count as below for both of its edges.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The part of a polygon where s * (d . x + offset) >= 0.
Points ClipHalfSpace(const Points &poly, const DVector3D &d, double offset, double s)
{
    Points out;
    for (int i = 0; i < poly.size(); ++i) {
        const DVector3D &a = poly[i];
        const DVector3D &b = poly[(i + 1) % poly.size()];
        const double fa = s * (DotProduct(d, a) + offset);
        const double fb = s * (DotProduct(d, b) + offset);
        // Points on the plane itself are kept, so a polygon that only touches the plane yields a
        // piece with no area.
        if (fa >= 0.0)
            out.append(a);
        if ((fa >= 0.0) != (fb >= 0.0)) {
            // The two values have different signs here, so the divisor is not zero and t lies
            // between 0 and 1. With fa = 0.5 and fb = -1.5, t is 0.25, a quarter of the way from a
            // to b. If one end lies on the plane, that point is added twice, which adds nothing to
            // the area.
            const double t = fa / (fa - fb);
            out.append(a + (b - a) * t);
        }
    }
    return out;
}

// The corners run counter-clockwise for a positive r, starting at the angle phase in radians.
Points Regular(int n, double r, double phase)
{
    Points out;
    for (int i = 0; i < n; ++i)
        out.append(DVector3D(r * std::cos(phase + 2 * kTriangulationPi * i / n), r * std::sin(phase + 2 * kTriangulationPi * i / n), 0.0));
    return out;
}

Points Star(int spikes, double outer, double inner)
{
    Points out;
    // Outer and inner corners alternate in steps of pi / spikes, so a star with 5 spikes has 10
    // vertices, and its inner ones are reflex when the inner radius is small enough.
    for (int i = 0; i < 2 * spikes; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = kTriangulationPi * i / spikes;
        out.append(DVector3D(r * std::cos(a), r * std::sin(a), 0.0));
    }
    return out;
}

// Works on its own copy, so the caller's outline stays as it was. Reversing the order flips the
// sign of SignedArea2 but keeps the shape.
Points Reversed(Points p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

class TestTriangulation : public QObject
{
    Q_OBJECT

private slots:
    void slabExample();
    void slabAreas_data();
    void slabAreas();
    void projection_data();
    void projection();
    void convexity_data();
    void convexity();
    void triangulate_data();
    void triangulate();
    void triangulateIndexList();
    void triangulateInPlane();
    void triangulateLongOutline();
};

void TestTriangulation::slabExample()
{
    // Three planes bound two slabs. Plane k is where d . x + offsets[k] is 0, so these are x = 0,
    // x = 1 and x = 2.
    const double offsets[] = {0.0, -1.0, -2.0};
    double areas[] = {0.0, 0.0};
    AccumulateAreaPerSlab(3, DVector3D(1, 0, 0), offsets, areas, DVector3D(0, 0, 0), DVector3D(2, 0, 0),
                          DVector3D(0, 1, 0));
    // The triangle has area 1 and its height at x is 1 - x / 2. From x = 0 to 1 that adds up to
    // 0.75, which leaves 0.25 for the second slab.
    QVERIFY(std::fabs(areas[0] - 0.75) < 1e-15);
    QVERIFY(std::fabs(areas[1] - 0.25) < 1e-15);

    // Adds, never clears.
    AccumulateAreaPerSlab(3, DVector3D(1, 0, 0), offsets, areas, DVector3D(0, 0, 0), DVector3D(2, 0, 0),
                          DVector3D(0, 1, 0));
    QVERIFY(std::fabs(areas[0] - 1.5) < 1e-15);
    QVERIFY(std::fabs(areas[1] - 0.5) < 1e-15);

    // Too few planes for a slab: nothing is touched.
    double untouched = 7.0;
    AccumulateAreaPerSlab(1, DVector3D(1, 0, 0), offsets, &untouched, DVector3D(0, 0, 0),
                          DVector3D(2, 0, 0), DVector3D(0, 1, 0));
    QCOMPARE(untouched, 7.0);
}

void TestTriangulation::slabAreas_data()
{
    QTest::addColumn<DVector3D>("d");
    QTest::addColumn<Doubles>("offsets");
    QTest::addColumn<DVector3D>("a");
    QTest::addColumn<DVector3D>("b");
    QTest::addColumn<DVector3D>("c");

    const DVector3D x(1, 0, 0);
    // With d along x these are the planes x = 0, 1, 2 and 3, so there are three slabs.
    const Doubles unit = {0.0, -1.0, -2.0, -3.0};
    QTest::newRow("before the first plane") << x << unit << DVector3D(-3, 0, 0) << DVector3D(-2, 0, 0)
                                            << DVector3D(-2.5, 4, 1);
    QTest::newRow("beyond the last plane") << x << unit << DVector3D(3.5, 0, 0) << DVector3D(7, 1, 0)
                                           << DVector3D(4, 2, 2);
    QTest::newRow("inside one slab") << x << unit << DVector3D(1.2, 0, 0) << DVector3D(1.8, 3, 0)
                                     << DVector3D(1.5, 0, 5);
    QTest::newRow("spanning slabs 0 to 2") << x << unit << DVector3D(0.2, 0, 0) << DVector3D(2.9, 1, 0)
                                           << DVector3D(1.4, -2, 3);
    // The parts at x < 0 and x > 3 belong to no slab, so the shares add up to less than the whole
    // triangle.
    QTest::newRow("sticking out on both sides") << x << unit << DVector3D(-1, 0, 0) << DVector3D(5, 1, 0)
                                                << DVector3D(2, 4, 0);
    QTest::newRow("one vertex per slab") << x << unit << DVector3D(0.5, 0, 0) << DVector3D(2.5, 0, 1)
                                         << DVector3D(1.5, 3, 0);
    QTest::newRow("two low, one high") << x << unit << DVector3D(0.1, 0, 0) << DVector3D(0.9, 2, 0)
                                       << DVector3D(2.7, 1, 1);
    QTest::newRow("one low, two high") << x << unit << DVector3D(0.1, 0, 0) << DVector3D(2.9, 2, 0)
                                       << DVector3D(2.7, -1, 1);
    // The vertices sit at x = 1, 2 and 3, exactly on planes, so slab 0 must get nothing and no
    // part may be counted twice.
    QTest::newRow("vertices on interior planes") << x << unit << DVector3D(1, 0, 0) << DVector3D(2, 1, 0)
                                                 << DVector3D(3, -1, 2);
    QTest::newRow("edge along a plane") << x << unit << DVector3D(1, 0, 0) << DVector3D(1, 2, 0)
                                        << DVector3D(2.5, 1, 0);
    QTest::newRow("descending offsets") << x << Doubles{3.0, 1.5, 0.0, -1.5, -3.0} << DVector3D(-2, 0, 0)
                                        << DVector3D(2.5, 1, 0) << DVector3D(0, 3, 1);
    // With d pointing to negative x, the same kind of falling offsets gives the planes x = 3, 1,
    // -1 and -3.
    QTest::newRow("decreasing planes") << DVector3D(-1, 0, 0) << Doubles{3.0, 1.0, -1.0, -3.0}
                                       << DVector3D(-2, 0, 0) << DVector3D(2.5, 1, 0) << DVector3D(0, 3, 1);
    const double h = std::sqrt(0.5);
    // The slabs differ widely in width: the one between -1.7 and -1.75 is only 0.05 wide, its
    // neighbours 1.3 and 1.15.
    QTest::newRow("tilted direction, uneven planes")
        << DVector3D(h, h, 0) << Doubles{0.3, -0.1, -0.4, -1.7, -1.75, -2.9}
        << DVector3D(-0.5, 0, 0.2) << DVector3D(3, 0.5, -1) << DVector3D(0.5, 2.5, 1.5);
    QTest::newRow("two planes") << DVector3D(0, 0, 1) << Doubles{1.0, -1.0} << DVector3D(0, 0, -2)
                                << DVector3D(1, 0, 2) << DVector3D(0, 1, 0.5);
    // Two vertices coincide, so the area is zero although the triangle still reaches across three
    // slabs.
    QTest::newRow("degenerate triangle") << x << unit << DVector3D(0.5, 0, 0) << DVector3D(0.5, 0, 0)
                                         << DVector3D(2.5, 1, 0);
}

// Each slab's share is checked against the triangle clipped to the slab.
void TestTriangulation::slabAreas()
{
    QFETCH(DVector3D, d);
    QFETCH(Doubles, offsets);
    QFETCH(DVector3D, a);
    QFETCH(DVector3D, b);
    QFETCH(DVector3D, c);

    const int n = offsets.size();
    // The areas must start at zero because the function adds to what is there.
    Doubles areas(n - 1, 0.0);
    AccumulateAreaPerSlab(n, d, offsets.constData(), areas.data(), a, b, c);

    const Points triangle = {a, b, c};
    for (int k = 0; k < n - 1; ++k) {
        // Inside the slab, f_k and f_k+1 have opposite signs.
        const double s = (offsets[k] > offsets[k + 1]) ? 1.0 : -1.0;
        const Points piece =
            ClipHalfSpace(ClipHalfSpace(triangle, d, offsets[k], s), d, offsets[k + 1], -s);
        // A piece with fewer than three points encloses no area; this is the usual result for a
        // slab the triangle does not reach.
        const double expected = piece.size() < 3 ? 0.0 : PolygonArea3(piece);
        QVERIFY2(std::fabs(areas[k] - expected) < 1e-12,
                 qPrintable(QStringLiteral("slab %1: %2 vs %3").arg(k).arg(areas[k], 0, 'g', 15).arg(expected, 0, 'g', 15)));
    }
}

void TestTriangulation::projection_data()
{
    QTest::addColumn<Points>("points");
    const double h = std::sqrt(0.5);
    QTest::newRow("already flat") << Points{DVector3D(1, 1, 0), DVector3D(3, 1, 0), DVector3D(3, 4, 0), DVector3D(1, 4, 0)};
    // The points lie in the upright plane y = x + 1. The step (h, h) has length 1, so the
    // pentagon's sides are not stretched by the tilt.
    QTest::newRow("tilted pentagon") << Points{DVector3D(1, 2, 3), DVector3D(1 + h, 2 + h, 3), DVector3D(1 + h, 2 + h, 4),
                                               DVector3D(1, 2, 5), DVector3D(1 - h, 2 - h, 4)};
    // All points have x = 0, so simply dropping z would squash the square to a line.
    QTest::newRow("vertical square") << Points{DVector3D(0, 5, 0), DVector3D(0, 5, 2), DVector3D(0, 7, 2), DVector3D(0, 7, 0)};
}

void TestTriangulation::projection()
{
    QFETCH(Points, points);
    const Points q = ProjectToPolygonPlane(points);
    QCOMPARE(q.size(), points.size());
    // These checks pin the frame: the first point is the origin and the second lies on the
    // positive x axis.
    QCOMPARE(q[0], DVector3D(0, 0, 0));
    QVERIFY(q[1].x > 0.0);
    QVERIFY(std::fabs(q[1].y) < 1e-15);
    for (int i = 0; i < q.size(); ++i) {
        // A flat result that keeps the distance between every pair has the right shape except for
        // a possible mirror image, which the check of the first turn rules out.
        QCOMPARE(q[i].z, 0.0);
        // A rigid motion: every distance is kept.
        for (int j = 0; j < q.size(); ++j)
            QVERIFY(std::fabs((q[i] - q[j]).Length() - (points[i] - points[j]).Length()) < 1e-12);
    }
    // The first turn is counter-clockwise in the plane's own axes.
    QVERIFY(SignedArea2({q[0], q[1], q[2]}) > 0.0);
}

void TestTriangulation::convexity_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<bool>("convex");
    QTest::newRow("triangle") << P2({{0, 0}, {5, 1}, {2, 3}}) << true;
    // Fewer than three points cannot turn both ways, so they count as convex.
    QTest::newRow("two points") << P2({{0, 0}, {5, 1}}) << true;
    QTest::newRow("square") << P2({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) << true;
    // All turns go right here and left in the row above; the direction must not matter as long as
    // it stays the same.
    QTest::newRow("square clockwise") << P2({{0, 0}, {0, 1}, {1, 1}, {1, 0}}) << true;
    QTest::newRow("notched") << P2({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}}) << false;
    QTest::newRow("L shape") << P2({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}) << false;
    QTest::newRow("hexagon") << Regular(6, 2.0, 0.3) << true;
    QTest::newRow("star") << Star(5, 2.0, 0.8) << false;
    // The outline crosses itself and makes two turns each way, so it is not convex although it has
    // only four points.
    QTest::newRow("bow tie") << P2({{0, 0}, {1, 1}, {1, 0}, {0, 1}}) << false;
}

void TestTriangulation::convexity()
{
    QFETCH(Points, points);
    QFETCH(bool, convex);
    QCOMPARE(IsConvexPolygon(points), convex);
    // Leaving out the z coordinate changes nothing.
    Points lifted = points;
    // The heights -1, 2, 5 and so on lift the square out of any single plane, so a result that
    // took z into account could differ.
    for (int i = 0; i < lifted.size(); ++i)
        lifted[i].z = 3.0 * i - 1.0;
    QCOMPARE(IsConvexPolygon(lifted), convex);
}

void TestTriangulation::triangulate_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("area");
    // A polygon with n vertices gives n - 2 triangles. A count of -1 leaves the number unchecked,
    // and an area of 0 with a positive count asks the test to work out the area itself.
    QTest::addColumn<int>("triangles");

    QTest::newRow("square") << P2({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) << 1.0 << 2;
    QTest::newRow("square clockwise") << P2({{0, 0}, {0, 1}, {1, 1}, {1, 0}}) << 1.0 << 2;
    QTest::newRow("triangle") << P2({{0, 0}, {4, 0}, {0, 3}}) << 6.0 << 1;
    // The 2 by 2 square has area 4 and the notch, a triangle with base 2 and height 1, takes away
    // 1.
    QTest::newRow("notched") << P2({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}}) << 3.0 << 3;
    QTest::newRow("L shape") << P2({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}) << 3.0 << 4;
    QTest::newRow("L shape clockwise") << Reversed(P2({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})) << 3.0 << 4;
    // The base of 5 by 1 and three teeth of 1 by 2 make 5 + 6 = 11, and 12 vertices give 10
    // triangles.
    QTest::newRow("comb") << P2({{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})
                          << 11.0 << 10;
    QTest::newRow("hexagon") << Regular(6, 2.0, 0.3) << 1.5 * std::sqrt(3.0) * 4.0 << 4;
    // Star: 10 triangles (centre, outer, inner) of area r R sin(pi/5) / 2.
    QTest::newRow("star") << Star(5, 2.0, 0.8) << 10 * 0.5 * 2.0 * 0.8 * std::sin(kTriangulationPi / 5) << 8;
    QTest::newRow("star clockwise") << Reversed(Star(7, 3.0, 1.0)) << 14 * 0.5 * 3.0 * std::sin(kTriangulationPi / 7) << 12;
    // The points (1,0) and (1,2) lie in the middle of straight sides. They still count as
    // vertices, so six points give four triangles.
    QTest::newRow("points on the edges") << P2({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}}) << 4.0 << 4;
    QTest::newRow("repeated vertex") << P2({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}) << 1.0 << -1;
    // (-1,-5) lies on the line through (-1,5) and (-1,-3), the neighbours
    // of the first corner cut, beyond that side.
    QTest::newRow("vertex in line with a corner's side") << P2({{-1, 5}, {-4, 1}, {-1, -3}, {-1, -5}, {1, -4}}) << 22.0 << 3;
    // Vertices (4,2) and (3,3) lie on the line through the corner's
    // neighbours (5,1) and (6,0) of the second cut, beyond that side.
    QTest::newRow("spiral-like") << P2({{0, 0}, {6, 0}, {6, 6}, {1, 6}, {1, 2}, {4, 2}, {4, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 5}, {5, 5}, {5, 1}, {0, 1}})
                                 << 0.0 << 12;
    QTest::newRow("collinear") << P2({{0, 0}, {1, 0}, {2, 0}, {3, 0}}) << 0.0 << -1;
    QTest::newRow("triangle with coincident points") << P2({{0, 0}, {1, 1}, {0, 0}}) << 0.0 << 0;
    QTest::newRow("two points") << P2({{0, 0}, {1, 1}}) << 0.0 << 0;
    QTest::newRow("empty") << Points() << 0.0 << 0;
}

void TestTriangulation::triangulate()
{
    QFETCH(Points, points);
    QFETCH(double, area);
    QFETCH(int, triangles);

    // Only the spiral row has area 0 together with a positive count; the other rows with area 0
    // really enclose nothing.
    if (area == 0.0 && triangles > 0)
        area = std::fabs(SignedArea2(points)) / 2.0; // shoelace for the spiral

    // Without an index list the result holds positions in points, which the checks below use
    // directly.
    const Indices result = TriangulatePolygon(points, Indices());
    QCOMPARE(result.size() % 3, 0);
    if (triangles >= 0)
        QCOMPARE(result.size() / 3, triangles);

    const double orientation = SignedArea2(points);
    double sum = 0.0;
    for (int t = 0; t < result.size(); t += 3) {
        for (int i = 0; i < 3; ++i)
            QVERIFY(result[t + i] >= 0 && result[t + i] < points.size());
        const Points tri = {points[result[t]], points[result[t + 1]], points[result[t + 2]]};
        const double twice = SignedArea2(tri);
        sum += std::fabs(twice) / 2.0;
        // For a flat triangle the sign is rounding noise and the centroid may lie on the outline,
        // where Inside can go either way, so both checks are skipped. Its area still counts in the
        // sum.
        if (std::fabs(twice) > 1e-12) {
            // Same orientation as the polygon, and inside it.
            QVERIFY2((twice > 0) == (orientation > 0), qPrintable(QStringLiteral("triangle %1").arg(t / 3)));
            // The centroid lies strictly inside its triangle, so a triangle laid across a notch
            // shows up here.
            const double cx = (tri[0].x + tri[1].x + tri[2].x) / 3.0;
            const double cy = (tri[0].y + tri[1].y + tri[2].y) / 3.0;
            QVERIFY2(Inside(points, cx, cy), qPrintable(QStringLiteral("triangle %1 outside").arg(t / 3)));
        }
    }
    // The sum uses absolute areas, so overlaps cannot cancel against gaps by sign. The tolerance
    // is relative for areas above 1 and fixed at 1e-12 below that.
    QVERIFY2(std::fabs(sum - area) < 1e-12 * std::max(1.0, area),
             qPrintable(QStringLiteral("%1 vs %2").arg(sum, 0, 'g', 15).arg(area, 0, 'g', 15)));
}

void TestTriangulation::triangulateIndexList()
{
    const Points square = P2({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Pins the exact order, not just the cover: the corner at position 0 is cut first with its
    // neighbours 3 and 1, then 1, 2, 3 remains. The index list below only relabels these
    // positions.
    QCOMPARE(TriangulatePolygon(square, Indices()), (Indices{3, 0, 1, 1, 2, 3}));
    QCOMPARE(TriangulatePolygon(square, Indices{10, 20, 30, 40}), (Indices{40, 10, 20, 20, 30, 40}));
    // Missing entries default to the position.
    QCOMPARE(TriangulatePolygon(square, Indices{7}), (Indices{3, 7, 1, 1, 2, 3}));
    // The fourth entry has no point and is ignored. A lone triangle keeps the order of its
    // vertices.
    QCOMPARE(TriangulatePolygon(P2({{0, 0}, {1, 0}, {0, 1}}), Indices{5, 6, 7, 8}), (Indices{5, 6, 7}));
}

// Project a 3-D face into its plane and triangulate the projection: the
// triangles of the original points cover the face's area.
void TestTriangulation::triangulateInPlane()
{
    const Points flat = P2({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    DMatrix4x4 place;
    // Turning and moving keep areas, so the face still has the L shape's area of 3.
    place.Rotate(0.9, DVector3D(1, 2, -0.5));
    place.Translate(DVector3D(10, -3, 7));
    Points face;
    for (const DVector3D &p : flat)
        face.append(place.Map(p));

    const Points projected = ProjectToPolygonPlane(face);
    QVERIFY(!IsConvexPolygon(projected));
    const Indices result = TriangulatePolygon(projected, Indices());
    // Six vertices give four triangles of three indices each.
    QCOMPARE(result.size(), 12);
    double sum = 0.0;
    // The projection keeps the number and order of the points, so its indices are valid for the
    // 3-D face as well.
    for (int t = 0; t < result.size(); t += 3)
        sum += TriangleArea(face[result[t]], face[result[t + 1]], face[result[t + 2]]);
    QVERIFY(std::fabs(sum - 3.0) < 1e-12);
}

void TestTriangulation::triangulateLongOutline()
{
    // Many points: must neither exhaust the stack nor lose area.
    const Points circle = Regular(3000, 1.0, 0.0);
    const Indices result = TriangulatePolygon(circle, Indices());
    QCOMPARE(result.size(), 3 * 2998);
    double sum = 0.0;
    for (int t = 0; t < result.size(); t += 3)
        sum += TriangleArea(circle[result[t]], circle[result[t + 1]], circle[result[t + 2]]);
    // The tolerance is wider than in the other tests because rounding errors from 2998 triangles
    // add up.
    QVERIFY(std::fabs(sum - std::fabs(SignedArea2(circle)) / 2.0) < 1e-9);
}

// The test class is defined in this .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestTriangulation)
#include "tst_triangulation.moc"
