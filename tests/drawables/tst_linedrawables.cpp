// The line and curve drawables drawn through the recording GL facade, the
// shape of the multi-line drawable, and the list of animated
// multi-line drawables.

#include "doubles/barekinds.h"
#include "doubles/gltrace.h"
#include "doubles/recordedprogram.h"

#include "drawables/linedrawable.h"
#include "drawables/linedrawables.h"

#include <cfloat>

#include <QtTest>

#include <functional>
#include <memory>

// Drives the single line, curve and multi-line drawables without a window: each gets a recording
// GL object, and the checks read back its calls or the drawable's own bounds, flags and pick tree.
// The line goes through Prepare and then Draw, with SetGLFunctions before the first Draw, while
// the curve is drawn without Prepare. The slots build their own drawables but share two pieces of
// state that outlive a slot: the display list preference, which cleanup resets, and the static
// list of animated drawables. The tests that compare that list rely on finding it empty.
class TestLineDrawables : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this after every test function and data row, even when a failed check has
    // returned early, so a row that prefers buffers cannot change the tests that follow.
    void cleanup() { UseDisplayLists(true); }
    void newLineIsTheUnitUpSegment();
    void lineEndsOutsideAreIgnored();
    void lineDrawsFromBuffers_data();
    void lineDrawsFromBuffers();
    void lineDirtyUntilDrawn();
    void linePicksOneSegment();
    void lineProjectedBounds();
    void curveEmitsPairs_data();
    void curveEmitsPairs();
    void curveIsNeverDirtyAndUnpicked();
    void curvePointsAlwaysInvalidate();
    void animatedListHoldsEachOnce();
    void destructorLeavesAnimatedList();
    void linesAndRemoval();
};

void TestLineDrawables::newLineIsTheUnitUpSegment()
{
    CLineDrawable line(-1, -1, -1);
    QCOMPARE(line.GetPoints(), QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(0, 1, 0)}));
    QCOMPARE(line.GetValues(), QVector<float>({0.0f, 0.0f}));
    // A new line starts out stale, so the first Prepare and Draw have work to do although no
    // setter has been called.
    QVERIFY(!line.IsGeometryUpToDate());
    QVERIFY(line.IsDirty());
}

void TestLineDrawables::lineEndsOutsideAreIgnored()
{
    CLineDrawable line(-1, -1, -1);
    // Prepare gives the last check its meaning: a new line already has stale geometry, so without
    // this call the flag would be down whatever SetPoint did.
    line.Prepare();
    // Only 0 and 1 name an end. The values try both sides of that range: -1 just below, 2 just
    // above and 100 far beyond.
    for (qint64 index : {-1, 2, 100})
        line.SetPoint(index, DVector3D(9, 9, 9));
    QCOMPARE(line.GetPoints(), QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(0, 1, 0)}));
    line.SetPoint(1, DVector3D(3, 4, 5));
    QCOMPARE(line.GetPoints().value(1), DVector3D(3, 4, 5));
    QVERIFY(!line.IsGeometryUpToDate());
}

void TestLineDrawables::lineDrawsFromBuffers_data()
{
    QTest::addColumn<bool>("lists");
    // The body expects the same calls for both rows: a single line goes through buffers whichever
    // way the preference stands.
    QTest::newRow("display lists preferred") << true;
    QTest::newRow("buffers preferred") << false;
}

void TestLineDrawables::lineDrawsFromBuffers()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    SRecordedProgram recorded;
    CLineDrawable line(-1, -1, -1);
    line.SetGLFunctions(&recorded.gl);
    line.SetPoint(0, DVector3D(1, 2, 3));
    line.SetWireframeColor(QColor(0, 0, 255));
    line.Prepare();
    // Two draws follow one Prepare. The second must reuse what the first uploaded, which is why
    // two glDrawArrays calls are expected below but only one upload of each buffer.
    line.Draw(false);
    line.Draw(false);
    const CRecordingGLFunctions &gl = recorded.gl;
    // Counts cannot be negative, so a sum of 0 rules out both display lists and immediate mode.
    QCOMPARE(gl.CountOf("glNewList") + gl.CountOf("glBegin"), 0);
    // The numbers picked are attribute, component count, type and stride; number 3, the normalized
    // flag, is passed over. Type 5130 is GL_DOUBLE and 5126 is GL_FLOAT, so the strides are 3 x 8
    // = 24 and 1 x 4 = 4 bytes.
    QStringList pointers;
    for (const SGLCall &call : gl.CallsNamed("glVertexAttribPointer"))
        pointers << QStringLiteral("%1 %2 %3 %4").arg(call.numbers[0]).arg(call.numbers[1]).arg(call.numbers[2]).arg(call.numbers[4]);
    // Ends as doubles, values as floats on attribute 4, uploaded once.
    QCOMPARE(pointers, QStringList({QStringLiteral("0 3 5130 24"), QStringLiteral("4 1 5126 4")}));
    QStringList sizes;
    for (const SGLCall &call : gl.CallsNamed("glBufferData"))
        sizes << QString::number(call.numbers[1]);
    // Sizes in bytes: two ends of three doubles make 2 x 3 x 8 = 48, and two float values make 2 x
    // 4 = 8.
    QCOMPARE(sizes, QStringList({QStringLiteral("48"), QStringLiteral("8")}));
    QCOMPARE(GLTrace(gl).filter(QStringLiteral("glDrawArrays")),
             QStringList({QStringLiteral("glDrawArrays %1, 0, 2").arg(GL_LINES),
                          QStringLiteral("glDrawArrays %1, 0, 2").arg(GL_LINES)}));
    // QColor(0, 0, 255) has full alpha by default, so as fractions it is 0, 0, 1, 1. The location
    // comes from the recorded program, so the check does not depend on a fixed number.
    const QString blue = QStringLiteral("glUniform4f %1, 0, 0, 1, 1").arg(recorded.program.GetLocation(SurfaceUniform_ConstColor));
    QVERIFY(GLTrace(gl).contains(blue));
    QVERIFY(line.GetModel() && line.GetModel()->HasGeometry());
    QVERIFY(!line.IsDirty());
}

void TestLineDrawables::lineDirtyUntilDrawn()
{
    SRecordedProgram recorded;
    CLineDrawable line(-1, -1, -1);
    line.SetGLFunctions(&recorded.gl);
    line.Prepare();
    line.Draw(false);
    QVERIFY(!line.IsDirty());
    // Moving an end after a finished frame must raise the flag again, and only another Prepare and
    // Draw lower it.
    line.SetPoint(0, DVector3D(2, 2, 2));
    QVERIFY(line.IsDirty());
    line.Prepare();
    line.Draw(false);
    QVERIFY(!line.IsDirty());
    // Two buffers, ends and values, for each of the two uploads. Moving one end therefore sends
    // the values again as well.
    QCOMPARE(recorded.gl.CountOf("glBufferData"), 4);
}

void TestLineDrawables::linePicksOneSegment()
{
    CLineDrawable line(-1, -1, -1);
    // Neither end is a corner of the box, so the bounds must be taken axis by axis: the minimum
    // (-1, -2, 0) has x and z from the second end and y from the first.
    line.SetPoint(0, DVector3D(1, -2, 3));
    line.SetPoint(1, DVector3D(-1, 5, 0));
    line.Prepare();
    QCOMPARE(line.GetBoundsMin(), DVector3D(-1, -2, 0));
    QCOMPARE(line.GetBoundsMax(), DVector3D(1, 5, 3));
    // Twice: the tree is rebuilt, not added to.
    line.InvalidateGeometry();
    line.Prepare();
    SGLPickNode *tree = line.GetPickTree();
    QVector<const CGLItem *> items;
    // A std::function, because the lambda calls itself by name, which a variable declared with
    // auto could not do in its own initializer. It visits all three children, as the segment may
    // hang below, on or above any node.
    std::function<void(const SGLPickNode *)> collect = [&](const SGLPickNode *node) {
        if (!node)
            return;
        for (const CGLItem *item : node->items)
            items << item;
        collect(node->below);
        collect(node->on);
        collect(node->above);
    };
    collect(tree);
    // A failed QCOMPARE leaves the slot, so items[0] is read only when there is exactly one item.
    QCOMPARE(items.size(), 1);
    const auto *segment = dynamic_cast<const CGLLine *>(items[0]);
    QVERIFY(segment);
    QCOMPARE(segment->GetA(), DVector3D(1, -2, 3));
    QCOMPARE(segment->GetB(), DVector3D(-1, 5, 0));
    QCOMPARE(segment->GetAttributeA(), IVector3D(1, 1, 1));
    DVector3D point;
    // Starting at (5, 5, 5), with the value at 0, shows that GetLegendText writes both: they come
    // back as (0, 0, 0) and DBL_MAX. The point returned is the segment's first end, not its
    // middle.
    IVector3D ijk(5, 5, 5);
    QString name;
    double value = 0.0;
    QString text;
    line.GetLegendText(segment, point, ijk, name, value, text);
    QCOMPARE(point, DVector3D(1, -2, 3));
    QCOMPARE(ijk, IVector3D(0, 0, 0));
    QCOMPARE(value, DBL_MAX);
}

void TestLineDrawables::lineProjectedBounds()
{
    CLineDrawable line(-1, -1, -1);
    QMatrix4x4 view;
    // A quarter turn about z takes (x, y) to (-y, x). Qt uses an exact sine and cosine for 90
    // degrees, so no rounding enters the expected corners.
    view.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    // The box starts inside out, so the first point replaces both corners and the result holds
    // nothing but the line's own ends. The line was not prepared: the bounds come from its points
    // directly.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    line.ExtendProjectedBounds(min, max, view);
    // (0, 1, 0) turns to (-1, 0, 0).
    QCOMPARE(min, DVector3D(-1, 0, 0));
    QCOMPARE(max, DVector3D(0, 0, 0));
}

void TestLineDrawables::curveEmitsPairs_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("drawn");
    // The text for point i, (i, 2i, 0), must follow the same formula as the points built in
    // curveEmitsPairs.
    const auto vertex = [](int i) { return QStringLiteral("glVertex3f %1, %2, 0").arg(i).arg(2 * i); };
    const QString begin = QStringLiteral("glBegin %1").arg(GL_LINES);
    const QString end = QStringLiteral("glEnd");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("one point") << 1 << QStringList();
    // GL_LINES takes its vertices in pairs, so n points give 2 x (n - 1) vertices and each inner
    // point appears twice: three points are sent as 0, 1, 1, 2. Below two points not even an empty
    // glBegin is expected.
    QTest::newRow("two points") << 2 << QStringList({begin, vertex(0), vertex(1), end});
    // Open: no segment back from the last point to the first.
    QTest::newRow("three points") << 3 << QStringList({begin, vertex(0), vertex(1), vertex(1), vertex(2), end});
}

void TestLineDrawables::curveEmitsPairs()
{
    QFETCH(int, count);
    QFETCH(QStringList, drawn);
    SRecordedProgram recorded;
    QVector<DVector3D> points;
    for (int i = 0; i < count; ++i)
        points << DVector3D(i, 2 * i, 0);
    CCurveDrawable curve(points, -1, -1, -1);
    curve.SetGLFunctions(&recorded.gl);
    curve.Draw(false);
    const QStringList trace = GLTrace(recorded.gl);
    int first = 0;
    // Skips the state calls before the first glBegin. From there the trace must match to its very
    // end, so nothing may follow glEnd. Without a glBegin the index reaches the size and mid gives
    // an empty list, as the first two rows expect.
    while (first < trace.size() && !trace[first].startsWith(QLatin1String("glBegin")))
        ++first;
    QCOMPARE(trace.mid(first), drawn);
    QCOMPARE(recorded.gl.CountOf("glNewList") + recorded.gl.CountOf("glBufferData"), 0);
}

void TestLineDrawables::curveIsNeverDirtyAndUnpicked()
{
    CCurveDrawable curve({{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}, -1, -1, -1);
    // Unlike the single line, a curve is not dirty even before its first frame.
    QVERIFY(!curve.IsDirty());
    curve.Prepare();
    // After Prepare there is a root node, but it is empty and has no children, so picking finds
    // nothing on a curve.
    QVERIFY(curve.GetPickTree()->items.isEmpty());
    QVERIFY(!curve.GetPickTree()->below && !curve.GetPickTree()->on && !curve.GetPickTree()->above);
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    curve.ExtendProjectedBounds(min, max, QMatrix4x4());
    QCOMPARE(min, DVector3D(0, 0, 0));
    // The far corner mixes points: x = 2 is from the last one, y and z from the middle one.
    QCOMPARE(max, DVector3D(2, 1, 1));
}

void TestLineDrawables::curvePointsAlwaysInvalidate()
{
    CBare<CCurveDrawable> curve;
    const QVector<DVector3D> points{{0, 0, 0}, {1, 1, 1}};
    curve.SetPoints(points);
    // Setting the points the curve already has still counts as a change: there is no shortcut for
    // equal data, hence two invalidations.
    curve.SetPoints(curve.GetPoints());
    QCOMPARE(curve.GetPoints(), points);
    QCOMPARE(curve.m_invalidations, 2);
}

void TestLineDrawables::animatedListHoldsEachOnce()
{
    CBare<CMultiLineDrawable> first;
    CBare<CMultiLineDrawable> second;
    first.SetAnimated(true);
    // The repeated call must not add a second entry. The list keeps the order in which the
    // drawables were switched on.
    first.SetAnimated(true);
    second.SetAnimated(true);
    QCOMPARE(CMultiLineDrawable::AnimatedDrawables(),
             QList<CMultiLineDrawable *>({&first, &second}));
    first.SetAnimated(false);
    QCOMPARE(CMultiLineDrawable::AnimatedDrawables(), QList<CMultiLineDrawable *>({&second}));
    QVERIFY(!first.IsAnimated());
    second.SetAnimated(false);
    QVERIFY(CMultiLineDrawable::AnimatedDrawables().isEmpty());
    // Animation does not touch the shape.
    QCOMPARE(first.m_invalidations + second.m_invalidations, 0);
}

void TestLineDrawables::destructorLeavesAnimatedList()
{
    // Held by pointer so that reset() picks the moment of destruction, between the two looks at
    // the list. The drawable is still animated then, so the destructor has to take it out.
    auto lines = std::make_unique<CBare<CMultiLineDrawable>>();
    lines->SetAnimated(true);
    QCOMPARE(CMultiLineDrawable::AnimatedDrawables().size(), 1);
    lines.reset();
    QVERIFY(CMultiLineDrawable::AnimatedDrawables().isEmpty());
}

void TestLineDrawables::linesAndRemoval()
{
    CBare<CMultiLineDrawable> lines;
    const SLinePoint a{DVector3D(0, 0, 0), qMakePair(qint64(7), qint64(11))};
    const SLinePoint b{DVector3D(1, 0, 0), qMakePair(qint64(7), qint64(12))};
    // The middle line is the only one holding just b, so the comparison after RemoveLineAt(1)
    // shows that the right one went and the others kept their order.
    lines.SetLines({{a, b}, {b}, {a}});
    QCOMPARE(lines.m_invalidations, 1);
    lines.RemoveLineAt(1);
    QCOMPARE(lines.GetLines(), LineList({{a, b}, {a}}));
    // Still 1, from SetLines: removing a line does not invalidate the geometry by itself.
    QCOMPARE(lines.m_invalidations, 1);
    CBare<CMultiLineDrawable> empty;
    // On an empty list even index 0 is out of range and must be ignored.
    empty.RemoveLineAt(0);
    QVERIFY(empty.GetLines().isEmpty());
}

// Makes a main with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLineDrawables)
#include "tst_linedrawables.moc"
