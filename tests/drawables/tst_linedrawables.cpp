// The shapes of the curve, cell-pack and multi-line drawables, and the list
// of animated multi-line drawables.

#include "doubles/barekinds.h"

#include "drawables/linedrawables.h"

#include <QtTest>

#include <memory>

class TestLineDrawables : public QObject
{
    Q_OBJECT

private slots:
    void curvePointsAlwaysInvalidate();
    void cellsKeepTheFirstCell();
    void animatedListHoldsEachOnce();
    void destructorLeavesAnimatedList();
    void linesAndRemoval();
};

void TestLineDrawables::curvePointsAlwaysInvalidate()
{
    CBare<CCurveDrawable> curve;
    const QVector<DVector3D> points{{0, 0, 0}, {1, 1, 1}};
    curve.SetPoints(points);
    curve.SetPoints(curve.GetPoints());
    QCOMPARE(curve.GetPoints(), points);
    QCOMPARE(curve.m_invalidations, 2);
}

void TestLineDrawables::cellsKeepTheFirstCell()
{
    CBare<CCellPackDrawable> pack;
    QCOMPARE(pack.GetFirstCell(), nullptr);
    pack.SetCells({IVector3D(2, 3, 4), IVector3D(5, 6, 7)});
    QVERIFY(pack.GetFirstCell());
    QCOMPARE(*pack.GetFirstCell(), IVector3D(2, 3, 4));
    QCOMPARE(pack.GetFirstCell(), pack.GetCells().constData());
    // Its own list again: the pointer stays on the held data.
    pack.SetCells(pack.GetCells());
    QCOMPARE(pack.GetFirstCell(), pack.GetCells().constData());
    pack.SetCells({});
    QCOMPARE(pack.GetFirstCell(), nullptr);
    QCOMPARE(pack.m_invalidations, 3);
}

void TestLineDrawables::animatedListHoldsEachOnce()
{
    CBare<CMultiLineDrawable> first;
    CBare<CMultiLineDrawable> second;
    first.SetAnimated(true);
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
    lines.SetLines({{a, b}, {b}, {a}});
    QCOMPARE(lines.m_invalidations, 1);
    lines.RemoveLineAt(1);
    QCOMPARE(lines.GetLines(), LineList({{a, b}, {a}}));
    QCOMPARE(lines.m_invalidations, 1);
    CBare<CMultiLineDrawable> empty;
    empty.RemoveLineAt(0);
    QVERIFY(empty.GetLines().isEmpty());
}

QTEST_GUILESS_MAIN(TestLineDrawables)
#include "tst_linedrawables.moc"
