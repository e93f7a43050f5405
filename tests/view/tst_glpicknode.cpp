// The picking tree: where items land, what a rectangle query returns and the
// screen tests of the primitives.

#include "view/picking/glpicknode.h"

#include <QtTest>

#include <memory>

namespace
{
// Identity view: eye x, y are model x, y.
const DMatrix4x4 kIdentity;

// z defaults to 0, so calls with two arguments give points in the plane z = 0. The rectangle
// corners passed to the queries are made the same way and differ from each other only in x and y.
DVector3D P(double x, double y, double z = 0.0)
{
    return DVector3D(x, y, z);
}
} // namespace

// Qt Test runs each private slot as a test and calls the slot with the suffix _data first to fill
// its rows. The tests share no tree: each builds its own on the stack and hands it items made with
// new, which no test deletes after Insert. Items tested without a tree live on the stack or in a
// smart pointer.
class TestGLPickNode : public QObject
{
    Q_OBJECT

private slots:
    void splitAxisTies_data();
    void splitAxisTies();
    void depthLimitKeepsItems();
    void crossingTriangleGoesToOnPlaneChild();
    void itemCrossingEveryPlaneStopsWhereNoAxisIsLeft();
    void allHiddenTreeAnswersNull();
    void maskSelectsKinds_data();
    void maskSelectsKinds();
    void boxInsideRectReturnsFirstItemUntested();
    void rectInsideLargeTriangle();
    void degenerateTriangleOnlyThroughEdges();
    void edgeCrossingAndSides_data();
    void edgeCrossingAndSides();
    void queryUsesViewMatrix();
    void clearEmptiesTree();
    void nearPoint_data();
    void nearPoint();
};

// Among equally long axes the first in the order x, y, z must win. For extent (1, 2, 2) that is y,
// axis 1, although z is as long.
void TestGLPickNode::splitAxisTies_data()
{
    QTest::addColumn<DVector3D>("extent");
    QTest::addColumn<int>("axis");
    QTest::newRow("cube keeps x") << P(1, 1, 1) << 0;
    QTest::newRow("y ties z keeps y") << P(1, 2, 2) << 1;
    QTest::newRow("x ties z keeps x") << P(2, 1, 2) << 0;
    QTest::newRow("z longest") << P(1, 2, 3) << 2;
}

void TestGLPickNode::splitAxisTies()
{
    QFETCH(DVector3D, extent);
    QFETCH(int, axis);
    SGLPickNode node;
    // SetBounds returns the axis it chose. The box starts at the origin, so the middle is half the
    // extent: (1, 2, 3) splits z at 1.5.
    QCOMPARE(int(node.SetBounds(P(0, 0, 0), extent)), axis);
    QCOMPARE(node.splitValue, (axis == 0 ? extent.x : axis == 1 ? extent.y : extent.z) / 2.0);
}

void TestGLPickNode::depthLimitKeepsItems()
{
    SGLPickNode root;
    // Halving 1024 repeatedly brings a plane down to about 0.0039 after 18 halvings of one axis
    // and to about 0.00195 after 19. Both points therefore stay below every plane, and in the same
    // node, only while the depth limit comes before the planes reach 0.002.
    root.SetBounds(P(0, 0, 0), P(1024, 1024, 1024));
    // Points near the origin keep descending below until the limit.
    root.Insert(new CGLPoint(1, false, P(0.001, 0.001, 0.001), IVector3D(), 0.0));
    root.Insert(new CGLPoint(2, false, P(0.002, 0.002, 0.002), IVector3D(), 0.0));
    const SGLPickNode *node = &root;
    while (node->below)
        node = node->below;
    QCOMPARE(node->depth, SGLPickNode::kDepthLimit);
    // Both items share the last node, and the one inserted first comes first in its list.
    QCOMPARE(node->itemCount, qint64(2));
    QCOMPARE(node->items.at(0)->GetOwnerKey(), qint64(1));
    QVERIFY(!node->above && !node->on);
}

void TestGLPickNode::crossingTriangleGoesToOnPlaneChild()
{
    SGLPickNode root;
    // The longest side is x, so the plane is x = 2 and a triangle spanning x 1 to 3 crosses it.
    // The on-plane child keeps the box and the depth but may not split x again. It splits y at 1,
    // and there the triangle, with y from 0.2 to 0.4, goes below to depth 1.
    root.SetBounds(P(0, 0, 0), P(4, 2, 1));
    QCOMPARE(root.splitAxis, qint64(0));
    root.Insert(new CGLTriangle(7, false, P(1, 0.2, 0.2), P(3, 0.2, 0.2), P(3, 0.4, 0.2)));
    QVERIFY(root.on);
    QVERIFY(!root.below && !root.above);
    QCOMPARE(root.on->depth, qint64(0));
    QCOMPARE(root.on->boxMin, root.boxMin);
    QCOMPARE(root.on->boxMax, root.boxMax);
    QCOMPARE(root.on->maySplit[0], qint64(0));
    QCOMPARE(root.on->splitAxis, qint64(1));
    // Below y = 1 it descends from the on-plane child.
    QVERIFY(root.on->below);
    QCOMPARE(root.on->below->depth, qint64(1));
    // The root holds the triangle only through its descendants, so its mask has to cover the whole
    // subtree.
    QCOMPARE(root.typeMask, int(GLItemType_Triangle));
}

void TestGLPickNode::itemCrossingEveryPlaneStopsWhereNoAxisIsLeft()
{
    SGLPickNode root;
    // The diagonal crosses x = 1, y = 1 and z = 1. Each on-plane step uses up one axis, so the
    // line goes through three on-plane children and stays in the third.
    root.SetBounds(P(0, 0, 0), P(2, 2, 2));
    root.Insert(new CGLLine(3, false, P(0, 0, 0), P(2, 2, 2)));
    const SGLPickNode *node = root.on ? root.on->on : nullptr;
    QVERIFY(node && node->on);
    node = node->on;
    QCOMPARE(node->itemCount, qint64(1));
    QCOMPARE(node->maySplit[0] + node->maySplit[1] + node->maySplit[2], qint64(0));
    QVERIFY(!node->on && !node->below && !node->above);
}

void TestGLPickNode::allHiddenTreeAnswersNull()
{
    SGLPickNode root;
    root.SetBounds(P(0, 0, 0), P(1, 1, 1));
    root.Insert(new CGLPoint(1, true, P(0.5, 0.5), IVector3D(), 0.0));
    QVERIFY(root.allHidden);
    // A view matrix full of NaN would make any box test fail; the hidden
    // check must come first.
    DMatrix4x4 nan;
    for (double &m : nan.m)
        m = qQNaN();
    // The rectangle covers the whole unit box, so position cannot be the reason for a null answer.
    const DVector3D lo = P(-10, -10);
    const DVector3D hi = P(10, 10);
    QVERIFY(!root.Query(kIdentity, lo, hi, -1, false));
    QVERIFY(!root.QueryAny(kIdentity, lo, hi, -1, false));
    QVERIFY(root.Query(kIdentity, lo, hi, -1, true));
    root.Insert(new CGLPoint(2, false, P(0.25, 0.25), IVector3D(), 0.0));
    QVERIFY(!root.allHidden);
    // With one visible item in the tree the query has to pass over the hidden point, which was
    // inserted first.
    QCOMPARE(root.Query(kIdentity, lo, hi, -1, false)->GetOwnerKey(), qint64(2));
}

void TestGLPickNode::maskSelectsKinds_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<qint64>("owner");
    QTest::newRow("nodes only") << 1 << qint64(3);
    QTest::newRow("edges only") << 2 << qint64(2);
    QTest::newRow("triangles only") << 4 << qint64(1);
    QTest::newRow("everything") << -1 << qint64(1);
    QTest::newRow("edges and nodes") << 3 << qint64(2);
}

void TestGLPickNode::maskSelectsKinds()
{
    QFETCH(int, mask);
    QFETCH(qint64, owner);
    SGLPickNode root;
    root.SetBounds(P(0, 0, 0), P(10, 10, 10));
    root.Insert(new CGLTriangle(1, false, P(1, 1, 5), P(9, 1, 5), P(5, 9, 5)));
    root.Insert(new CGLLine(2, false, P(1, 1, 5), P(9, 9, 5)));
    root.Insert(new CGLPoint(3, false, P(5, 5, 5), IVector3D(), 0.0));
    // A small rectangle that every primitive touches, not holding a box.
    const CGLItem *hit = root.Query(kIdentity, P(4.9, 4.9), P(5.1, 5.1), mask, false);
    QVERIFY(hit);
    QCOMPARE(hit->GetOwnerKey(), owner);
    QCOMPARE(root.QueryAny(kIdentity, P(4.9, 4.9), P(5.1, 5.1), mask, false), true);
    // Bit 8 belongs to none of the three kinds, so nothing is returned although the rectangle
    // touches all the items.
    QVERIFY(!root.Query(kIdentity, P(4.9, 4.9), P(5.1, 5.1), 8, false));
}

void TestGLPickNode::boxInsideRectReturnsFirstItemUntested()
{
    // A triangle whose own test would fail: it sits wholly outside the
    // rectangle, but its node's box does not.
    SGLPickNode root;
    root.SetBounds(P(0, 0, 0), P(1, 1, 1));
    // Kept at the root.
    root.maySplit[0] = root.maySplit[1] = root.maySplit[2] = 0;
    root.Insert(new CGLTriangle(5, false, P(2, 2), P(3, 2), P(2, 3)));
    // The rectangle covers the node's box, 0 to 1, so the item is returned without its own test.
    // That test, with the rectangle ending at 1.5, fails because the triangle starts at x = 2.
    const CGLItem *hit = root.Query(kIdentity, P(-1, -1), P(2, 2), -1, false);
    QVERIFY(hit);
    QCOMPARE(hit->GetOwnerKey(), qint64(5));
    QVERIFY(!hit->HitsPickRect(kIdentity, P(-1, -1), P(1.5, 1.5)));
    // Partly covered, the same item is tested and misses.
    QVERIFY(!root.Query(kIdentity, P(0.5, 0.5), P(1.5, 1.5), -1, false));
}

void TestGLPickNode::rectInsideLargeTriangle()
{
    // The sloping edge is x + y = 100. The first rectangle has sums of 20 to 22 and meets no edge
    // or corner, so only a containment check can find it. The second starts at 120, outside the
    // triangle though within its bounding box.
    const CGLTriangle large(1, false, P(0, 0), P(100, 0), P(0, 100));
    QVERIFY(large.HitsPickRect(kIdentity, P(10, 10), P(11, 11)));
    QVERIFY(!large.HitsPickRect(kIdentity, P(60, 60), P(61, 61)));
    SGLPickNode root;
    root.SetBounds(P(0, 0, 0), P(100, 100, 0));
    root.Insert(new CGLTriangle(1, false, P(0, 0), P(100, 0), P(0, 100)));
    QVERIFY(root.Query(kIdentity, P(10, 10), P(11, 11), 4, false));
}

void TestGLPickNode::degenerateTriangleOnlyThroughEdges()
{
    // Two corners coincide, which leaves a segment from (0, 0) to (10, 0) with no area.
    const CGLTriangle degenerate(1, false, P(0, 0), P(0, 0), P(10, 0));
    // The rectangle holds no end and no edge crosses it although it lies
    // within the segment's span.
    QVERIFY(!degenerate.HitsPickRect(kIdentity, P(4, 1), P(5, 2)));
    // The edge crosses the rectangle's sides.
    QVERIFY(degenerate.HitsPickRect(kIdentity, P(4, -1), P(5, 1)));
    // An end inside.
    QVERIFY(degenerate.HitsPickRect(kIdentity, P(9, -1), P(11, 1)));
    // Even a point on the collapsed triangle does not count as inside, so the hits above come from
    // the edges and ends alone.
    QVERIFY(!PickGeometry::PointInTriangle(P(5, 0), P(0, 0), P(0, 0), P(10, 0)));
}

void TestGLPickNode::edgeCrossingAndSides_data()
{
    QTest::addColumn<DVector3D>("a");
    QTest::addColumn<DVector3D>("b");
    QTest::addColumn<bool>("hit");
    // Rectangle (0, 0) .. (1, 1).
    QTest::newRow("end inside") << P(0.5, 0.5) << P(5, 5) << true;
    QTest::newRow("crosses through") << P(-1, 0.5) << P(2, 0.5) << true;
    QTest::newRow("crosses diagonally") << P(-1, 1.3) << P(1.3, -1) << true;
    QTest::newRow("passes beside") << P(-1, 2) << P(2, 2) << false;
    // This segment follows x + y = 0.3 and passes through (0, 0.3) and (0.3, 0). Neither end is
    // inside, so the crossing alone must give the hit.
    QTest::newRow("cuts the corner") << P(-0.2, 0.5) << P(0.5, -0.2) << true;
    QTest::newRow("misses the corner") << P(-1, -0.5) << P(-0.5, -1) << false;
    // Touching counts: a segment running exactly along x = 1 hits, while the next row, 0.01
    // further out, misses.
    QTest::newRow("lies along a side") << P(1, -1) << P(1, 2) << true;
    QTest::newRow("parallel beside a side") << P(1.01, -1) << P(1.01, 2) << false;
    QTest::newRow("on the side line through an end") << P(1, 0.5) << P(1, 2) << true;
}

void TestGLPickNode::edgeCrossingAndSides()
{
    QFETCH(DVector3D, a);
    QFETCH(DVector3D, b);
    QFETCH(bool, hit);
    const CGLLine line(1, false, a, b);
    QCOMPARE(line.HitsPickRect(kIdentity, P(0, 0), P(1, 1)), hit);
    // Swapping the ends must not change the answer, whichever end the crossing test starts from.
    const CGLLine reversed(1, false, b, a);
    QCOMPARE(reversed.HitsPickRect(kIdentity, P(0, 0), P(1, 1)), hit);
}

void TestGLPickNode::queryUsesViewMatrix()
{
    // Rotated a quarter turn about z and shifted: model (10, 0) lands at eye
    // (0, 10) + (5, 0).
    DMatrix4x4 view;
    // The order matters: the shift is made after the turn, in eye space. Point i at model (i, 0.5)
    // turns to (-0.5, i) and ends at eye (4.5, i).
    view.Rotate(M_PI / 2.0, P(0, 0, 1));
    view.Translate(P(5, 0, 0));
    SGLPickNode root;
    root.SetBounds(P(0, -1, -1), P(20, 1, 1));
    for (int i = 0; i <= 20; ++i)
        root.Insert(new CGLPoint(i, false, P(i, 0.5, 0), IVector3D(i, 1, 1), double(i)));
    // Only i = 10 has an eye y between 9.9 and 10.1.
    const CGLItem *hit = root.Query(view, P(4, 9.9), P(5, 10.1), 1, false);
    QVERIFY(hit);
    QCOMPARE(hit->GetOwnerKey(), qint64(10));
    // The untransformed point 10 would lie in this rectangle, but in eye space every point has x =
    // 4.5, so the query must find nothing.
    QVERIFY(!root.Query(view, P(10, 0), P(11, 1), 1, false));
}

void TestGLPickNode::clearEmptiesTree()
{
    SGLPickNode root;
    root.SetBounds(P(0, 0, 0), P(8, 8, 8));
    // Every second point is hidden, so the flags and the type mask have something to reset.
    for (int i = 0; i < 100; ++i)
        root.Insert(new CGLPoint(i, i % 2 == 0, P(i % 8, (i / 8) % 8, i % 5), IVector3D(), 0.0));
    root.Clear();
    QVERIFY(!root.below && !root.on && !root.above);
    QCOMPARE(root.itemCount, qint64(0));
    QVERIFY(root.allHidden);
    QCOMPARE(root.typeMask, 0);
    // Clear drops items and children but keeps the box.
    QCOMPARE(root.boxMax, P(8, 8, 8));
    // Hidden items are asked for as well, so any item left behind would show.
    QVERIFY(!root.Query(kIdentity, P(-100, -100), P(100, 100), -1, true));
    QVERIFY(!root.QueryAny(kIdentity, P(-100, -100), P(100, 100), -1, true));
}

void TestGLPickNode::nearPoint_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<DVector3D>("centre");
    QTest::addColumn<bool>("near");
    // The distance is exactly 1, equal to the radius, and counts as near.
    QTest::newRow("point within") << 1 << P(0.6, 0.8) << true;
    QTest::newRow("point outside") << 1 << P(0.8, 0.8) << false;
    QTest::newRow("line beside the middle") << 2 << P(5, 0.9) << true;
    // The centre lies on the line's extension but 1.5 past its end, so distance is measured to the
    // segment.
    QTest::newRow("line past the end") << 2 << P(11.5, 0) << false;
    // The nearest edge is 2 away, more than the radius; being inside is what makes it near.
    QTest::newRow("triangle inside") << 4 << P(2, 2) << true;
    QTest::newRow("triangle near an edge") << 4 << P(5, -0.5) << true;
    QTest::newRow("triangle far") << 4 << P(20, 20) << false;
}

void TestGLPickNode::nearPoint()
{
    QFETCH(int, kind);
    QFETCH(DVector3D, centre);
    QFETCH(bool, near);
    // The item never enters a tree, so the test itself must free it.
    std::unique_ptr<CGLItem> item;
    if (kind == 1)
        item.reset(new CGLPoint(1, false, P(0, 0), IVector3D(), 0.0));
    else if (kind == 2)
        item.reset(new CGLLine(1, false, P(0, 0), P(10, 0)));
    else
        item.reset(new CGLTriangle(1, false, P(0, 0), P(10, 0), P(0, 10)));
    QCOMPARE(item->IsNearPoint(kIdentity, centre, 1.0), near);
}

// The GUILESS main creates no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestGLPickNode)
#include "tst_glpicknode.moc"
