// The phantom shapes and their preparation: grid sizes per detail level,
// where the points lie, which parts are drawn, the arrays of each part, the
// bounds and the picking entries.

#include "phantomfixture.h"

#include "../core/plaindoubles.h"

#include "core/item.h"
#include "frame/simulationmanager.h"

#include <QtTest>

#include <cfloat>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A simulation that holds the items a test gives it.
class CItemSimulation : public CPlainSimulation
{
public:
    // Opens InsertItem to the tests, with 0 as its second argument every time. Since CreateItem
    // makes nothing, this is the way an item gets into the simulation here.
    void Add(CItem *item) { InsertItem(item, 0); }
    // Creates no item and answers -1 whatever the arguments.
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// Reads a part back through GetPoint, whose u and v count from 1. v runs fastest, so point (u, v)
// lands at index (u - 1) * vCount + v - 1: in an 18 x 2 grid, (2, 1) is entry 2. The comparisons
// with SPhantomPart::positions rely on this order.
QVector<DVector3D> AllPoints(const CPhantomDrawable &shape, int part)
{
    QVector<DVector3D> points;
    for (int u = 1; u <= shape.GetUCount(part); ++u) {
        for (int v = 1; v <= shape.GetVCount(part); ++v)
            points << shape.GetPoint(u, v, part);
    }
    return points;
}
} // namespace

// Checks the phantom shapes in two steps: first what they answer without preparation (grid sizes,
// GetPoint, HasPart), then what BuildGeometry stores from it (arrays, bounds, pick entries).
// Display type, shading and detail level are set before BuildGeometry, because the stored arrays
// depend on them. The detail level is shared by all shapes and is put back after each test.
class TestPhantomShapes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row. Without it a row at detail 2
    // would leave its finer grid to tests such as ellipseOutline, which count on 37 columns.
    void cleanup() { SetPhantomDetail(0); }

    void gridSizes_data();
    void gridSizes();
    void ringsRepeatTheirFirstPoint_data();
    void ringsRepeatTheirFirstPoint();
    void ellipseOutline();
    void tipsStayFinite_data();
    void tipsStayFinite();
    void cylinderParts_data();
    void cylinderParts();
    void fanParts();
    void fanOfFewCornersExtrudesAlongX();

    void partArrays_data();
    void partArrays();
    void indexSetsFollowTheLattice();
    void normals();
    void outlinesStoreTheBorderOnly();
    void picking_data();
    void picking();
    void boundsCoverEveryPart();
    void projectedBoundsUseWhatIsDrawn();
    void itemTransformPlacesTheShape();
    void fanWithoutCornersBuildsNothing();
};

// Expected grid per shape and detail level. The levels give cylinders 18, 36 or 54 columns,
// ellipses 37, 73 or 109, and ellipsoids 36, 72 or 108 in both directions.
void TestPhantomShapes::gridSizes_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<qint64>("detail");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    // The settings file may hold any number: out of 0..2 it is held there.
    const qint64 details[] = {0, 1, 2, -4, 1000000};
    // The level each entry of details ends up as: -4 is held at 0 and 1000000 at 2. Both arrays
    // must stay the same length as the loop's 5.
    const int used[] = {0, 1, 2, 0, 2};
    for (int i = 0; i < 5; ++i) {
        const qint64 d = details[i];
        const int e = used[i];
        QTest::addRow("cylinder detail %lld", d) << "cylinder" << d << 4 << (e + 1) * 18 << 2;
        QTest::addRow("ellipse detail %lld", d) << "ellipse" << d << 3 << 36 * e + 37 << 2;
        QTest::addRow("ellipsoid detail %lld", d) << "ellipsoid" << d << 1 << (e + 1) * 36 << (e + 1) * 36;
    }
    // The fan ignores the detail level: even at 2 its faces have one column per corner. Five parts
    // are two faces and three walls.
    QTest::newRow("fan faces") << "fan" << qint64(2) << 5 << 3 << 2;
}

void TestPhantomShapes::gridSizes()
{
    QFETCH(QString, shape);
    QFETCH(qint64, detail);
    QFETCH(int, parts);
    QFETCH(int, u);
    QFETCH(int, v);
    SetPhantomDetail(detail);
    const auto drawable = MakeShape(shape);
    QCOMPARE(drawable->GetPartCount(), parts);
    // All parts of the other shapes share one grid size. In a fan only parts 0 and 1, the faces,
    // have the size given in the row; its walls are 2 x 2, which is checked on part 2 below.
    for (int part = 0; part < (shape == QLatin1String("fan") ? 2 : parts); ++part)
        QCOMPARE(drawable->GetGridSize(part), qMakePair(u, v));
    if (shape == QLatin1String("fan"))
        QCOMPARE(drawable->GetGridSize(2), qMakePair(2, 2));
}

void TestPhantomShapes::ringsRepeatTheirFirstPoint_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<qint64>("detail");
    for (const char *shape : {"cylinder", "ellipsoid"}) {
        for (qint64 d = 0; d <= 2; ++d)
            QTest::addRow("%s detail %lld", shape, d) << shape << d;
    }
}

// A ring is closed by storing its first point again as its last column, so 18 columns make 17
// facets. Both ends of that rule are checked: the last point falls on the first, and the one
// before it does not.
void TestPhantomShapes::ringsRepeatTheirFirstPoint()
{
    QFETCH(QString, shape);
    QFETCH(qint64, detail);
    SetPhantomDetail(detail);
    const auto drawable = MakeShape(shape);
    const int last = drawable->GetUCount(0);
    // A row away from the tips: 1 for the cylinder's two rows, 18 for the ellipsoid's 36. At a tip
    // the radius is 0 and the angle below would mean nothing.
    const int v = drawable->GetVCount(0) / 2;
    QVERIFY(IsNear(drawable->GetPoint(last, v, 0), drawable->GetPoint(1, v, 0)));
    // The point before the last is one facet short of a full turn.
    const DVector3D first = drawable->GetPoint(1, v, 0);
    const DVector3D previous = drawable->GetPoint(last - 1, v, 0);
    const double r = std::hypot(first.y, first.z);
    const double angle = std::atan2(previous.z, previous.y);
    QVERIFY(r > 0.0);
    // atan2 answers within -pi..pi, so the last facet's start shows as a small negative angle
    // instead of nearly a full turn. With 18 columns it is -2 pi / 17, about -0.37, and adding one
    // step gives 0.
    QVERIFY(std::fabs(angle + 2.0 * kPi / (last - 1)) < 1e-12);
}

// Follows the outline at detail 0, where 37 columns make 18 steps out and 18 steps back. Column 19
// is therefore the far tip, and columns 10 and 28 lie in the middle of the upper and lower half.
void TestPhantomShapes::ellipseOutline()
{
    const auto ellipse = MakeShape(QStringLiteral("ellipse"));
    // A 2, B 1, span 3: the outline runs over the top to (4, 0) and back.
    QCOMPARE(ellipse->GetPoint(1, 1, 0), DVector3D(0, 0, 0));
    QCOMPARE(ellipse->GetPoint(19, 1, 0), DVector3D(4, 0, 0));
    QCOMPARE(ellipse->GetPoint(37, 1, 0), DVector3D(0, 0, 0));
    QCOMPARE(ellipse->GetPoint(10, 1, 0), DVector3D(2, 1, 0));
    // Row 2 of the wall is the same outline moved along z by the span of 3.
    QCOMPARE(ellipse->GetPoint(28, 2, 0), DVector3D(2, -1, 3));
    QVERIFY(ellipse->GetPoint(5, 1, 0).y > 0.0);
    QVERIFY(ellipse->GetPoint(30, 1, 0).y < 0.0);
    // The caps fan out from the centre, at the base and at the span.
    QCOMPARE(ellipse->GetPoint(7, 1, 1), DVector3D(2, 0, 0));
    // The rim of a cap must equal the wall's points exactly, or a gap could show along the edge.
    QCOMPARE(ellipse->GetPoint(7, 2, 1), ellipse->GetPoint(7, 1, 0));
    QCOMPARE(ellipse->GetPoint(7, 1, 2), DVector3D(2, 0, 3));
    QCOMPARE(ellipse->GetPoint(7, 2, 2), ellipse->GetPoint(7, 2, 0));
    // The ellipse has parts 0 to 2; asking for part 3 gives the origin.
    QCOMPARE(ellipse->GetPoint(7, 2, 3), DVector3D());
}

void TestPhantomShapes::tipsStayFinite_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("a");
    QTest::addColumn<qint64>("detail");
    // Sizes where 1 - x'^2 / a^2 rounds below 0 at a tip, and a zero A.
    for (const char *shape : {"ellipse", "ellipsoid"}) {
        QTest::addRow("%s a 0.1233", shape) << shape << 0.1233 << qint64(0);
        QTest::addRow("%s a 0.7", shape) << shape << 0.7 << qint64(1);
        QTest::addRow("%s a 1e-3 fine", shape) << shape << 1e-3 << qint64(2);
        // With A at 0 the quotient x'^2 / a^2 becomes 0 / 0, which is NaN, unless the shape avoids
        // the division. The whole shape then lies in the plane x = 0.
        QTest::addRow("%s a 0", shape) << shape << 0.0 << qint64(0);
    }
}

// One bad square root at a tip would spread from the point into the facet normals and the bounds,
// so all three are checked for every part. The shapes are built here by hand because the size
// changes from row to row.
void TestPhantomShapes::tipsStayFinite()
{
    QFETCH(QString, shape);
    QFETCH(double, a);
    QFETCH(qint64, detail);
    SetPhantomDetail(detail);
    std::unique_ptr<CPhantomDrawable> drawable;
    if (shape == QLatin1String("ellipse"))
        drawable = std::make_unique<CPickRecorder<CEllipseDrawable>>(1, 2, 3, a, 0.5, 1.0);
    else
        drawable = std::make_unique<CPickRecorder<CEllipsoidDrawable>>(1, 2, 3, a, 0.5);
    // Without shading the normals are a constant, as the normals test shows, and the check on them
    // below would prove nothing.
    drawable->SetDrawShaded(true);
    drawable->BuildGeometry();
    for (int part = 0; part < drawable->GetPartCount(); ++part) {
        for (const DVector3D &p : drawable->GetParts()[part].positions)
            QVERIFY(IsFinite(p));
        for (const DVector3D &n : drawable->GetParts()[part].normals)
            QVERIFY(IsFinite(n));
    }
    QVERIFY(IsFinite(drawable->GetBoundsMin()) && IsFinite(drawable->GetBoundsMax()));
    QCOMPARE(drawable->GetBoundsMax().x, 2.0 * a);
    // QCOMPARE allows doubles a relative error, which shrinks to nothing against 0.0. The near tip
    // therefore has to lie at x = 0 exactly, while the far one may differ from 2 A by rounding.
    QCOMPARE(drawable->GetBoundsMin().x, 0.0);
    // B is 0.5 here. Rounding may leave the highest point a little under it but must not lift it
    // above.
    QVERIFY(drawable->GetBoundsMax().y <= 0.5);
}

// Radii are given as inner and outer at the start, then inner and outer at the end. The flags
// stand for the outer wall, the inner wall, the start cap, the end cap and a part that does not
// exist. In these rows the inner wall is dropped when both inner radii are 0, and a cap when its
// inner and outer radius are equal.
void TestPhantomShapes::cylinderParts_data()
{
    QTest::addColumn<double>("inner0");
    QTest::addColumn<double>("outer0");
    QTest::addColumn<double>("inner1");
    QTest::addColumn<double>("outer1");
    QTest::addColumn<QVector<bool>>("drawn");
    // NaN compares unequal to everything, itself included, so it counts both as an inner radius
    // other than 0 and as one that differs from the outer.
    const double nan = std::nan("");
    QTest::newRow("solid") << 0.0 << 1.0 << 0.0 << 2.0 << QVector<bool>{true, false, true, true, false};
    QTest::newRow("tube") << 0.5 << 1.0 << 0.5 << 1.0 << QVector<bool>{true, true, true, true, false};
    QTest::newRow("inner at the end only") << 0.0 << 1.0 << 0.3 << 1.0 << QVector<bool>{true, true, true, true, false};
    QTest::newRow("NaN inner is not 0") << nan << 1.0 << 0.0 << 1.0 << QVector<bool>{true, true, true, true, false};
    QTest::newRow("closed start, open end")
        << 1.0 << 1.0 << 0.5 << 2.0 << QVector<bool>{true, true, false, true, false};
    // The outer wall stays on even when it has shrunk to a line; only the inner wall and the caps
    // depend on the radii.
    QTest::newRow("both ends closed") << 0.0 << 0.0 << 0.0 << 0.0 << QVector<bool>{true, false, false, false, false};
}

void TestPhantomShapes::cylinderParts()
{
    QFETCH(double, inner0);
    QFETCH(double, outer0);
    QFETCH(double, inner1);
    QFETCH(double, outer1);
    QFETCH(QVector<bool>, drawn);
    CCylinderDrawable cylinder(1, 2, 3, qMakePair(inner0, outer0), qMakePair(inner1, outer1), 4.0);
    // The fifth flag asks for part 4, one past the last, which must answer false rather than fail.
    for (int part = 0; part < drawn.size(); ++part)
        QCOMPARE(cylinder.HasPart(part), drawn[part]);
    // Outer wall from the start's outer ring to the end's; caps at each end.
    QCOMPARE(cylinder.GetPoint(1, 1, 0), DVector3D(0, outer0, 0));
    // None of the points compared here lies on the start's inner ring, so the row with a NaN there
    // can go through the same checks as the others.
    QCOMPARE(cylinder.GetPoint(1, 2, 0), DVector3D(4, outer1, 0));
    QCOMPARE(cylinder.GetPoint(1, 2, 2), DVector3D(0, outer0, 0));
    QCOMPARE(cylinder.GetPoint(1, 1, 3), DVector3D(4, inner1, 0));
    // Column 5 is four facets past the first. At detail 0 a ring has 17 facets, so that is 4/17 of
    // a turn, about 84.7 degrees.
    const double angle = 2.0 * kPi * 4.0 / 17.0;
    QVERIFY(IsNear(cylinder.GetPoint(5, 2, 3), DVector3D(4, outer1 * std::cos(angle), outer1 * std::sin(angle))));
}

void TestPhantomShapes::fanParts()
{
    // Here p2 - p0 is (1, 0, 0) and p1 - p0 is (0, 1, 0), and their cross product is (0, 0, 1).
    // Listing the last two corners the other way round would flip the normal and extrude towards
    // -z.
    const QVector<DVector3D> corners{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    CFanDrawable fan(1, 2, 3, corners, 2.0);
    // (p2 - p0) x (p1 - p0): this outline extrudes along +z.
    QCOMPARE(fan.GetNormal(), DVector3D(0, 0, 1));
    QCOMPARE(fan.GetPartCount(), 5);
    for (int part = 0; part < 5; ++part)
        QVERIFY(fan.HasPart(part));
    QVERIFY(!fan.HasPart(5));
    const DVector3D offset(0, 0, 2);
    // Faces: a fan around the first corner, at the base and offset.
    QCOMPARE(fan.GetPoint(2, 1, 0), corners[0]);
    // Row 1 of a face repeats the first corner in every column, and row 2 holds corner u - 1.
    // Column 3 of row 2 is thus corners[2].
    QCOMPARE(fan.GetPoint(2, 2, 0), corners[1]);
    QCOMPARE(fan.GetPoint(3, 2, 1), corners[2] + offset);
    QCOMPARE(fan.GetPoint(1, 1, 1), corners[0] + offset);
    // Walls: corner k - 2 to k - 1; the third closes the outline.
    QCOMPARE(fan.GetPoint(1, 1, 2), corners[0]);
    QCOMPARE(fan.GetPoint(2, 2, 2), corners[1] + offset);
    QCOMPARE(fan.GetPoint(1, 1, 4), corners[2]);
    // Part 4 starts at corners[2] and would end at corners[3]; the index wraps to corners[0],
    // which closes the outline.
    QCOMPARE(fan.GetPoint(2, 1, 4), corners[0]);
    QCOMPARE(fan.GetPoint(2, 2, 4), corners[0] + offset);
    // A part past the walls lies at the origin.
    QCOMPARE(fan.GetPoint(1, 2, 5), DVector3D());
}

// Two corners span no plane, so there is no cross product to take and the normal falls back to +x.
// Two faces and two walls make four parts.
void TestPhantomShapes::fanOfFewCornersExtrudesAlongX()
{
    CFanDrawable fan(1, 2, 3, {{0, 0, 0}, {0, 1, 0}}, 3.0);
    QCOMPARE(fan.GetNormal(), DVector3D(1, 0, 0));
    QCOMPARE(fan.GetPartCount(), 4);
    // Part 3 is the closing wall, from the second corner back to the first at the origin. Its row
    // 2 adds the depth of 3 along x.
    QCOMPARE(fan.GetPoint(2, 2, 3), DVector3D(3, 0, 0));
}

void TestPhantomShapes::partArrays_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<qint64>("detail");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::newRow("cylinder") << "cylinder" << qint64(0) << 18 << 2;
    QTest::newRow("cylinder very high") << "cylinder" << qint64(2) << 54 << 2;
    QTest::newRow("ellipse high") << "ellipse" << qint64(1) << 73 << 2;
    QTest::newRow("ellipsoid") << "ellipsoid" << qint64(0) << 36 << 36;
    QTest::newRow("fan face") << "fan" << qint64(0) << 3 << 2;
}

// Checks the length of each array against the lattice size. A u x v lattice has (u - 1)(v - 1)
// cells of two triangles. The wireframe strip visits each point twice but shares one between its
// two sweeps, and the outline has 2(u + v) - 4 border points plus the first again. For 18 x 2 that
// makes 102, 71 and 37 indices.
void TestPhantomShapes::partArrays()
{
    QFETCH(QString, shape);
    QFETCH(qint64, detail);
    QFETCH(int, u);
    QFETCH(int, v);
    SetPhantomDetail(detail);
    const auto drawable = MakeShape(shape);
    drawable->SetDrawShaded(true);
    drawable->BuildGeometry();
    const SPhantomPart &part = drawable->GetParts()[0];
    QCOMPARE(part.positions.size(), u * v);
    QCOMPARE(part.normals.size(), u * v);
    QCOMPARE(part.outlineFlags.size(), u * v);
    QCOMPARE(part.triangleIndices.size(), 6 * (u - 1) * (v - 1));
    QCOMPARE(part.wireframeIndices.size(), 2 * u * v - 1);
    QCOMPARE(part.outlineIndices.size(), 2 * (u + v) - 3);
    QCOMPARE(part.positions, AllPoints(*drawable, 0));
    for (int k = 0; k < u * v; ++k) {
        const int i = k / v;
        const int j = k % v;
        // In a lattice of two rows every point is on the border. Only the ellipsoid row has an
        // interior: 140 of its 1296 points are flagged.
        const bool border = i == 0 || i == u - 1 || j == 0 || j == v - 1;
        QCOMPARE(part.outlineFlags[k], border ? 1.0f : 0.0f);
    }
}

void TestPhantomShapes::indexSetsFollowTheLattice()
{
    // A fan face of four corners is a 4 x 2 lattice.
    CFanDrawable fan(1, 2, 3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0);
    fan.BuildGeometry();
    // Point (u, v) has index 2(u - 1) + v - 1 here, so the first cell is 0, 1, 2, 3 and splits
    // into (1, 3, 0) and (2, 3, 0). The lists are compared in full because the strips depend on
    // order, not just on which points they hold.
    const SPhantomPart &face = fan.GetParts()[0];
    QCOMPARE(face.triangleIndices, QVector<uint>({1, 3, 0, 2, 3, 0, 3, 5, 2, 4, 5, 2, 5, 7, 4, 6, 7, 4}));
    // Rows back and forth, then the columns from where the rows ended.
    QCOMPARE(face.wireframeIndices, QVector<uint>({0, 1, 3, 2, 4, 5, 7, 6, 4, 2, 0, 1, 3, 5, 7}));
    // Closed: first row, last column down, last row back, first column up.
    QCOMPARE(face.outlineIndices, QVector<uint>({0, 1, 3, 5, 7, 6, 4, 2, 0}));
}

// Covers the placeholder normals of an unshaded shape and the facet normals of a shaded one.
// Shading takes effect when the geometry is built, so it is built again after the switch.
void TestPhantomShapes::normals()
{
    const auto cylinder = MakeShape(QStringLiteral("cylinder"));
    cylinder->BuildGeometry();
    for (const DVector3D &n : cylinder->GetParts()[0].normals)
        QCOMPARE(n, DVector3D(0, 0, 1));

    cylinder->SetDrawShaded(true);
    cylinder->BuildGeometry();
    const QVector<DVector3D> &wall = cylinder->GetParts()[0].normals;
    // Each point takes the facet that starts at it (the last ring point the
    // one before it): outward, half a facet on.
    const double step = 2.0 * kPi / 17.0;
    for (int u = 1; u <= 18; ++u) {
        // Columns 1 to 17 each start a facet; column 18 starts none and reuses the last. Column 1
        // points to half a step, about 10.6 degrees, and columns 17 and 18 both to 16.5 steps.
        const double angle = (std::min(u, 17) - 0.5) * step;
        const DVector3D outward(0, std::cos(angle), std::sin(angle));
        QVERIFY2(IsNear(wall[2 * (u - 1)], outward, 1e-9), qPrintable(QString::number(u)));
        QVERIFY(IsNear(wall[2 * (u - 1) + 1], outward, 1e-9));
    }
    // The inner wall of a solid cylinder is a line: its facets are
    // degenerate and give no direction.
    for (const DVector3D &n : cylinder->GetParts()[1].normals)
        QCOMPARE(n, DVector3D());
    // Both caps are wound alike: their normals run down the axis.
    QVERIFY(IsNear(cylinder->GetParts()[2].normals[0], DVector3D(-1, 0, 0)));
    QVERIFY(IsNear(cylinder->GetParts()[3].normals[5], DVector3D(-1, 0, 0)));
}

// With outlines on, the interior points are stored as zeros instead of being left out. The array
// keeps its full length, so the outline indices still address the lattice directly.
void TestPhantomShapes::outlinesStoreTheBorderOnly()
{
    const auto ellipsoid = MakeShape(QStringLiteral("ellipsoid"));
    ellipsoid->SetDisplayType(DisplayType_Outline);
    ellipsoid->BuildGeometry();
    const SPhantomPart &part = ellipsoid->GetParts()[0];
    // GetPoint gives the true position whatever the display type, so these are the values the
    // border entries must match.
    const QVector<DVector3D> points = AllPoints(*ellipsoid, 0);
    for (int k = 0; k < points.size(); ++k) {
        const int i = k / 36;
        const int j = k % 36;
        const bool border = i == 0 || i == 35 || j == 0 || j == 35;
        QCOMPARE(part.positions[k], border ? points[k] : DVector3D());
        QCOMPARE(part.outlineFlags[k], border ? 1.0f : 0.0f);
    }
}

// For an 18 x 2 part the full wireframe strip has 2 * 36 - 1 = 71 entries and the triangles 6 * 17
// = 102. The last three columns say which of the kinds a display type files for picking.
void TestPhantomShapes::picking_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("triangles");
    // One cylinder part (18 x 2): every point, or the border loop's 37.
    QTest::newRow("outline") << int(DisplayType_Outline) << 37 << 37 << 0;
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << 36 << 71 << 0;
    QTest::newRow("shaded") << int(DisplayType_Shaded) << 36 << 0 << 102;
    QTest::newRow("shaded wireframe") << int(DisplayType_ShadedWireframe) << 36 << 71 << 102;
    QTest::newRow("nodes") << int(DisplayType_Node) << 36 << 0 << 0;
}

void TestPhantomShapes::picking()
{
    QFETCH(int, displayType);
    QFETCH(int, points);
    QFETCH(int, lines);
    QFETCH(int, triangles);
    CPickRecorder<CCylinderDrawable> cylinder(1, 2, 3, qMakePair(0.0, 1.0), qMakePair(0.0, 1.0), 2.0);
    cylinder.SetDisplayType(displayType);
    cylinder.BuildGeometry();
    // Every part is filed, drawn or not.
    QCOMPARE(cylinder.m_picks.size(), 4 * (points + lines + triangles));
    // A part files its points first, then its lines, then its triangles. The offsets in the three
    // loops below follow that order.
    const QVector<SPickVertex> first = cylinder.m_picks.mid(0, points + lines + triangles);
    const SPhantomPart &part = cylinder.Part(0);
    for (int k = 0; k < points; ++k) {
        QCOMPARE(first[k].mode, qint64(GL_POINTS));
        // With outlines the loop is filed backwards.
        const uint vertex = displayType == DisplayType_Outline ? part.outlineIndices[points - 1 - k] : uint(k);
        QCOMPARE(first[k].point, part.positions[int(vertex)]);
    }
    for (int k = 0; k < lines; ++k) {
        QCOMPARE(first[points + k].mode, qint64(GL_LINE_STRIP));
        const QVector<uint> &strip = displayType == DisplayType_Outline ? part.outlineIndices : part.wireframeIndices;
        QCOMPARE(first[points + k].point, part.positions[int(strip[k])]);
    }
    for (int k = 0; k < triangles; ++k) {
        QCOMPARE(first[points + lines + k].mode, qint64(GL_TRIANGLES));
        QCOMPARE(first[points + lines + k].point, part.positions[int(part.triangleIndices[k])]);
    }
}

void TestPhantomShapes::boundsCoverEveryPart()
{
    // The inner wall is not drawn (both inner radii 0) but still counts;
    // the ellipsoid's hidden interior counts with outlines on.
    CCylinderDrawable cylinder(1, 2, 3, qMakePair(0.0, 1.0), qMakePair(0.0, 3.0), 2.0);
    cylinder.BuildGeometry();
    // Seventeen facets put no point straight opposite the first. The nearest is 10.6 degrees off
    // and reaches y = -2.949, which explains the tolerance of 0.06. The first point itself lies at
    // y = 3, so the maximum is met without one.
    QVERIFY(IsNear(cylinder.GetBoundsMin(), DVector3D(0, -3, -3), 0.06));
    QVERIFY(IsNear(cylinder.GetBoundsMax(), DVector3D(2, 3, 3), 0.05));
    QCOMPARE(cylinder.GetBoundsMax().y, 3.0);

    const auto ellipsoid = MakeShape(QStringLiteral("ellipsoid"));
    ellipsoid->SetDisplayType(DisplayType_Outline);
    ellipsoid->BuildGeometry();
    QVERIFY(IsNear(ellipsoid->GetBoundsMin(), DVector3D(0, -1, -1), 0.01));
    QVERIFY(IsNear(ellipsoid->GetBoundsMax(), DVector3D(4, 1, 1), 0.01));
}

// Compares the projected box of one shape in two display types, to show that the points in use
// decide it and not the full shape as in boundsCoverEveryPart. The view moves x by 10, so the
// shape's 0..4 becomes 10..14.
void TestPhantomShapes::projectedBoundsUseWhatIsDrawn()
{
    // The ellipsoid's border is its seam at angle 0, in the half plane
    // z = 0, y >= 0.
    const auto ellipsoid = MakeShape(QStringLiteral("ellipsoid"));
    QMatrix4x4 view;
    view.translate(10, 0, 0);
    for (const bool outlines : {true, false}) {
        // The geometry is built again on each pass, because the display type decides which
        // positions are stored.
        ellipsoid->SetDisplayType(outlines ? DisplayType_Outline : DisplayType_Wireframe);
        ellipsoid->BuildGeometry();
        // Starts from an inverted box, so that the first point replaces both corners.
        DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
        DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
        ellipsoid->ExtendProjectedBounds(min, max, view);
        QCOMPARE(min.x, 10.0);
        QCOMPARE(max.x, 14.0);
        if (outlines) {
            QVERIFY(std::fabs(min.y) < 1e-6 && std::fabs(min.z) < 1e-6 && std::fabs(max.z) < 1e-6);
            QVERIFY(std::fabs(max.y - 1.0) < 0.01);
        } else {
            // Once the whole surface is used the box reaches to the other side of the axis in y
            // and both ways in z.
            QVERIFY(min.y < -0.99 && min.z < -0.99 && max.z > 0.99);
        }
    }
}

// A shape finds its item through the simulation and item numbers it was given, and takes over that
// item's grid transform. Numbers that lead nowhere must leave it at the identity.
void TestPhantomShapes::itemTransformPlacesTheShape()
{
    auto *simulation = new CItemSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, 2);
    auto *item = new CItem;
    item->SetItemId(30);
    DMatrix4x4 moved;
    moved.Translate(DVector3D(5, 0, 0));
    item->SetGridTransform(moved);
    simulation->Add(item);

    CEllipsoidDrawable placed(simulationId, 2, 30, 2.0, 1.0);
    QCOMPARE(placed.GetItemTransform().matrix, moved);
    placed.BuildGeometry();
    // The bounds are in the world, the points in the shape's frame.
    QVERIFY(std::fabs(placed.GetBoundsMin().x - 5.0) < 1e-12);
    QVERIFY(std::fabs(placed.GetBoundsMax().x - 9.0) < 1e-12);
    // The first stored point is the near tip, still at x = 0 although the bounds begin at 5.
    // Adding the item's move to the positions too would apply it twice.
    QCOMPARE(placed.GetParts()[0].positions[0].x, 0.0);

    CEllipsoidDrawable orphan(simulationId, 2, 31, 2.0, 1.0);
    QVERIFY(orphan.GetItemTransform().isIdentity);
    // No simulation is found under this number, which must end the same way as the missing item 31
    // above.
    CEllipsoidDrawable lost(simulationId + 100, 2, 30, 2.0, 1.0);
    QVERIFY(lost.GetItemTransform().isIdentity);
}

void TestPhantomShapes::fanWithoutCornersBuildsNothing()
{
    CFanDrawable fan(1, 2, 3, {}, 1.0);
    // Shading makes the build go through the normals as well, so that step also has to cope with
    // no points.
    fan.SetDrawShaded(true);
    fan.BuildGeometry();
    // The two faces count as parts even without corners; there are no walls, since each wall
    // belongs to a corner.
    QCOMPARE(fan.GetPartCount(), 2);
    for (const SPhantomPart &part : fan.GetParts()) {
        QVERIFY(part.positions.isEmpty());
        QVERIFY(part.wireframeIndices.isEmpty() && part.outlineIndices.isEmpty() && part.triangleIndices.isEmpty());
    }
    // With no point to take in, the minimum stays at its starting value of DBL_MAX, which marks
    // the box as empty.
    QCOMPARE(fan.GetBoundsMin().x, DBL_MAX);
}

QTEST_MAIN(TestPhantomShapes)
#include "tst_phantomshapes.moc"
