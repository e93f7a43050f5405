// The picking primitives a drawable files from its vertex stream: which
// primitives each primitive mode makes, their vertex order, hidden flags,
// placement and the ids they carry.

#include "doubles/testdrawable.h"

#include <QtTest>

#include <algorithm>

namespace
{
// Vertex v sits at (v, 2 v, 3 v) with the triple (v, 2^62 + v, -v).
DVector3D PointOf(qint64 v)
{
    return DVector3D(double(v), 2.0 * double(v), 3.0 * double(v));
}

// The 2^62 offset makes the triple sensitive to a detour through double. Doubles near 2^62 are
// 1024 apart, so 2^62 + 3 would come back as 2^62 and no longer compare equal.
IVector3D IJKOf(qint64 v)
{
    return IVector3D(v, (qint64(1) << 62) + v, -v);
}

// Walks the tree depth first, taking a node's own items before its three subtrees. Items are
// appended, so the caller passes an empty list, and a null node ends the recursion.
void Collect(const SGLPickNode *node, QVector<const CGLItem *> &items)
{
    if (!node)
        return;
    for (const CGLItem *item : node->items)
        items.append(item);
    Collect(node->below, items);
    Collect(node->on, items);
    Collect(node->above, items);
}

// "P a", "L a b" or "T a b c" by vertex number, "+h" when hidden, sorted.
// Fails the test when a primitive's point, triple or owner does not match.
QStringList Describe(CDrawable &drawable)
{
    QVector<const CGLItem *> items;
    Collect(drawable.GetPickTree(), items);
    QStringList described;
    // Reads the vertex number back from the triple's first component, then checks the whole point
    // and triple against it. Point (3, 6, 9) with (3, 2^62 + 3, -3) gives "3", while a corner that
    // paired one vertex's point with another's triple gives "?".
    const auto vertex = [](const DVector3D &point, const IVector3D &ijk) {
        const qint64 v = ijk.x;
        return point == PointOf(v) && ijk == IJKOf(v) ? QString::number(v) : QStringLiteral("?");
    };
    for (const CGLItem *item : items) {
        QString text;
        if (const auto *point = dynamic_cast<const CGLPoint *>(item))
            text = QStringLiteral("P ") + vertex(point->GetPosition(), point->GetIJK());
        else if (const auto *line = dynamic_cast<const CGLLine *>(item))
            text = QStringLiteral("L %1 %2").arg(vertex(line->GetA(), line->GetAttributeA()),
                                                 vertex(line->GetB(), line->GetAttributeB()));
        else if (const auto *triangle = dynamic_cast<const CGLTriangle *>(item))
            text = QStringLiteral("T %1 %2 %3")
                       .arg(vertex(triangle->GetA(), triangle->GetAttributeA()),
                            vertex(triangle->GetB(), triangle->GetAttributeB()),
                            vertex(triangle->GetC(), triangle->GetAttributeC()));
        if (item->IsHidden())
            text += QStringLiteral("+h");
        if (item->GetOwnerKey() != drawable.GetId())
            text += QStringLiteral(" foreign");
        described.append(text);
    }
    // Sorting makes the result independent of the tree's shape and insertion order. Expected lists
    // must therefore be in string order too, with L before P before T.
    std::sort(described.begin(), described.end());
    return described;
}

// Feeds "4 4 4h ..." (a mode per vertex, h for hidden) as vertices 0, 1, ...
void Feed(CDrawable &drawable, const QString &stream)
{
    // Numbering restarts at 0 on each call, so tests that continue a stream add the later vertices
    // by hand.
    qint64 v = 0;
    for (const QString &token : stream.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool hidden = token.endsWith(QLatin1Char('h'));
        // Text that is not a number converts to 0, which is the point mode, so a mistyped token
        // would add a point instead of failing.
        const qint64 mode = token.left(hidden ? token.size() - 1 : token.size()).toLongLong();
        drawable.AddPickVertex(PointOf(v), IJKOf(v), mode, STransform(), hidden);
        ++v;
    }
}

void PrepareTree(CDrawable &drawable)
{
    drawable.GetPickTree()->Clear();
    // The box holds vertices 0 to 20, since vertex 20 sits at (20, 40, 60).
    drawable.GetPickTree()->SetBounds(DVector3D(-1, -1, -1), DVector3D(20, 40, 60));
    drawable.ResetPickVertices();
}
} // namespace

class TestDrawablePicking : public QObject
{
    Q_OBJECT

private slots:
    void stream_data();
    void stream();
    void resetRestartsTheRing();
    void pickPointsStandOutsideTheStream();
    void pointsArePlacedByTheTransform_data();
    void pointsArePlacedByTheTransform();
    void segmentTouchingThePlaneStraddlesIt();
};

void TestDrawablePicking::stream_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("primitives");
    // Vertices 3 and 4 begin a second triangle that is never completed, so nothing is filed for
    // them.
    QTest::newRow("triangles") << "4 4 4 4 4" << QStringList{"T 0 1 2"};
    QTest::newRow("two triangles") << "4 4 4 4 4 4" << QStringList{"T 0 1 2", "T 3 4 5"};
    // From the third vertex on, each vertex makes a triangle with itself first and then the two
    // before it, oldest first. The order is not flipped on alternate triangles.
    QTest::newRow("triangle strip") << "5 5 5 5" << QStringList{"T 2 0 1", "T 3 1 2"};
    QTest::newRow("line strip") << "3 3 3" << QStringList{"L 0 1", "L 1 2"};
    QTest::newRow("lines") << "1 1 1 1 1" << QStringList{"L 0 1", "L 2 3"};
    // A point vertex also breaks a pending line. If it did not, vertices 0 and 2 would pair up as
    // "L 0 2".
    QTest::newRow("lines and points alternating") << "1 0 1 0 1 0" << QStringList{"P 1", "P 3", "P 5"};
    QTest::newRow("line loop and fan add nothing") << "2 2 2 6 6 6" << QStringList{};
    // If the mode 2 vertex were merely skipped, vertex 3 would complete a triangle with 0 and 1.
    QTest::newRow("a line loop vertex restarts the ring") << "4 4 2 4 4 4" << QStringList{"T 3 4 5"};
    QTest::newRow("a fan vertex restarts the strip") << "5 5 6 5 5 5" << QStringList{"T 5 3 4"};
    // The flag stays with its own pair and does not carry over to segment 2 3.
    QTest::newRow("one hidden end hides the segment") << "1 1h 1 1" << QStringList{"L 0 1+h", "L 2 3"};
    QTest::newRow("one hidden corner hides the triangle") << "4 4 4h" << QStringList{"T 0 1 2+h"};
    QTest::newRow("hidden point") << "0h 0" << QStringList{"P 0+h", "P 1"};
}

void TestDrawablePicking::stream()
{
    QFETCH(QString, stream);
    QFETCH(QStringList, primitives);
    CTestDrawable drawable;
    PrepareTree(drawable);
    Feed(drawable, stream);
    QCOMPARE(Describe(drawable), primitives);
}

void TestDrawablePicking::resetRestartsTheRing()
{
    CTestDrawable drawable;
    PrepareTree(drawable);
    Feed(drawable, "4 4");
    // Without this reset, vertex 2 would complete "T 0 1 2" and vertices 3 and 4 would be left
    // over.
    drawable.ResetPickVertices();
    drawable.AddPickVertex(PointOf(2), IJKOf(2), 4, STransform(), false);
    drawable.AddPickVertex(PointOf(3), IJKOf(3), 4, STransform(), false);
    drawable.AddPickVertex(PointOf(4), IJKOf(4), 4, STransform(), false);
    QCOMPARE(Describe(drawable), QStringList{"T 2 3 4"});
}

void TestDrawablePicking::pickPointsStandOutsideTheStream()
{
    CTestDrawable drawable;
    PrepareTree(drawable);
    Feed(drawable, "4 4");
    // Added between the second and third corners to show that it takes no place in the pending
    // triangle and that its hidden flag does not spread to it.
    drawable.AddPickPoint(PointOf(9), IJKOf(9), STransform(), 2.5, true);
    drawable.AddPickVertex(PointOf(2), IJKOf(2), 4, STransform(), false);
    QCOMPARE(Describe(drawable), QStringList({"P 9+h", "T 0 1 2"}));
    QVector<const CGLItem *> items;
    Collect(drawable.GetPickTree(), items);
    for (const CGLItem *item : items) {
        if (const auto *point = dynamic_cast<const CGLPoint *>(item))
            QCOMPARE(point->GetValue(), 2.5);
    }
}

void TestDrawablePicking::pointsArePlacedByTheTransform_data()
{
    QTest::addColumn<STransform>("transform");
    QTest::addColumn<DVector3D>("placed");
    // 0.1 and 1/3 have no exact double, and 1e-300 disappears when added to 2, so needless
    // arithmetic could show up in the exact comparison. The test body repeats this value, and the
    // two must stay equal.
    const DVector3D awkward(0.1, 1e-300, 1.0 / 3.0);
    QTest::newRow("identity") << STransform() << awkward;
    DMatrix4x4 shift;
    shift.Translate(DVector3D(1, 2, 3));
    QTest::newRow("translation") << STransform(shift) << DVector3D(1.1, 2.0, 1.0 / 3.0 + 3.0);
}

void TestDrawablePicking::pointsArePlacedByTheTransform()
{
    QFETCH(STransform, transform);
    QFETCH(DVector3D, placed);
    const DVector3D awkward(0.1, 1e-300, 1.0 / 3.0);
    CTestDrawable drawable;
    PrepareTree(drawable);
    drawable.AddPickVertex(awkward, IVector3D(), 0, transform, false);
    drawable.AddPickPoint(awkward, IVector3D(), transform, 1.0, false);
    QVector<const CGLItem *> items;
    Collect(drawable.GetPickTree(), items);
    // Both calls place a point at the same position, and both must be kept.
    QCOMPARE(items.size(), 2);
    for (const CGLItem *item : items) {
        const auto *point = dynamic_cast<const CGLPoint *>(item);
        QVERIFY(point);
        // Exact: nothing is computed for the identity.
        if (transform.isIdentity)
            QVERIFY(point->GetPosition() == placed);
        else
            QVERIFY((point->GetPosition() - placed).Length() < 1e-12);
    }
}

void TestDrawablePicking::segmentTouchingThePlaneStraddlesIt()
{
    CTestDrawable drawable;
    PrepareTree(drawable);
    drawable.AddPickVertex(DVector3D(0, 0, 0), IVector3D(), 1, STransform(), false);
    drawable.AddPickVertex(DVector3D(2, 0, 0), IVector3D(), 1, STransform(), false);
    QVector<const CGLItem *> items;
    Collect(drawable.GetPickTree(), items);
    QCOMPARE(items.size(), 1);
    // The segment spans x from 0 to 2, so its far end just touches the plane at 2. The result is 0
    // rather than the other end's -2.
    QCOMPARE(items.first()->SplitDistance(0, 2.0), 0.0);
    // Here both ends lie below the plane, at -3 and -1, and the farther distance is returned.
    QCOMPARE(items.first()->SplitDistance(0, 3.0), -3.0);
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in a
// source file, not a header.
QTEST_MAIN(TestDrawablePicking)
#include "tst_drawablepicking.moc"
