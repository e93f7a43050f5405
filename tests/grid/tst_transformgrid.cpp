/*
 * Checks a grid that shows another grid's points through a transform. The tests stack a
 * CTransformGrid on a CFlippedGrid on a small tagged block and compare what comes out at the top
 * with the block's own points plus the shift. They also cover cached ranges and coordinate arrays
 * after the transform is replaced, including while other threads read them. The wrappers take
 * plain pointers, so the block is declared first, then the flipped grid, then the placed one, and
 * they are destroyed in reverse.
 */
#include "grid/flippedgrid.h"
#include "grid/transformgrid.h"
#include "layertestutil.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atomic>

namespace
{
STransform TransformGridTranslation(const DVector3D &v)
{
    STransform t;
    t.PreTranslate(v);
    // The flag is worked out from the matrix after the shift, so a translation by (0, 0, 0) counts
    // as the identity, which the "identity" row relies on.
    t.isIdentity = t.matrix.IsIdentity();
    return t;
}

double Component(const DVector3D &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Fetches one point through nine overloads: three return it and six write to an argument, each
// group by linear index, by index triple and by three numbers.
QVector<DVector3D> AllOverloads(IGrid &grid, qint64 n)
{
    const IVector3D ijk = grid.GetIJK(n);
    // The x values expected in these tests are never -1, so an overload that leaves its argument
    // untouched is noticed.
    QVector<DVector3D> p(9, DVector3D(-1, -1, -1));
    p[0] = grid.GetPoint(n);
    p[1] = grid.GetPoint(ijk);
    p[2] = grid.GetPoint(ijk.x, ijk.y, ijk.z);
    grid.GetPoint(n, p[3]);
    grid.GetPoint(ijk, p[4]);
    grid.GetPoint(ijk.x, ijk.y, ijk.z, p[5]);
    grid.GetCoordinates(n, p[6]);
    grid.GetCoordinates(ijk, p[7]);
    grid.GetCoordinates(ijk.x, ijk.y, ijk.z, p[8]);
    return p;
}
} // namespace

class TestTransformGrid : public QObject
{
    Q_OBJECT

private slots:
    void pointsAreMapped_data()
    {
        QTest::addColumn<DVector3D>("shift");
        QTest::newRow("identity") << DVector3D(0, 0, 0);
        QTest::newRow("x by 1") << DVector3D(1, 0, 0);
        QTest::newRow("all axes") << DVector3D(-2.5, 4, 0.125);
    }

    void pointsAreMapped()
    {
        QFETCH(DVector3D, shift);
        auto block = MakeBlock(IVector3D(4, 3, 2), Tagged);
        CFlippedGrid flipped(block.get());
        CTransformGrid placed(&flipped, TransformGridTranslation(shift));
        const bool identity = shift == DVector3D(0, 0, 0);
        QCOMPARE(placed.IsIdentity(), identity);
        // With the identity, the base grid is the block itself, past both wrappers. With a real
        // shift it has to be the placed grid, or callers going to the base would lose the shift.
        QCOMPARE(placed.GetBaseGrid(), identity ? static_cast<IGrid *>(block.get()) : &placed);
        for (qint64 n = 0; n < 24; ++n) {
            for (const DVector3D &p : AllOverloads(placed, n))
                QCOMPARE(p, block->GetPoint(n) + shift);
            // n % 3 takes the axes in turn, so the 24 points give eight array checks per axis.
            QCOMPARE(placed.GetDoubleCoordinates(int(n % 3))[n], Component(block->GetPoint(n) + shift, int(n % 3)));
        }
        // With the identity the arrays are those of the grid inside.
        QCOMPARE(placed.GetDoubleCoordinates(1) == flipped.GetDoubleCoordinates(1), identity);
    }

    void settingTheTransformDropsRangesAndMovesTheArrays()
    {
        auto block = MakeBlock(IVector3D(4, 3, 2), Tagged);
        CFlippedGrid flipped(block.get());
        CTransformGrid placed(&flipped, STransform());
        QCOMPARE(placed.GetCoordinateRange(0, true), QPointF(1, 4));
        const double *before = placed.GetDoubleCoordinates(0);
        placed.SetTransform(TransformGridTranslation(DVector3D(1, 0, 0)));
        // Passing false asks for the range without computing it. The minimum is then the largest
        // double, the mark of an empty range, which shows that SetTransform dropped the old (1,
        // 4).
        QCOMPARE(placed.GetCoordinateRange(0, false).x(), std::numeric_limits<double>::max());
        QCOMPARE(placed.GetCoordinateRange(0, true), QPointF(2, 5));
        QCOMPARE(placed.GetBaseGrid(), static_cast<IGrid *>(&placed));
        const double *after = placed.GetDoubleCoordinates(0);
        QCOMPARE(after[0], 2.0);
        // The array handed out before the change still holds its old value, so a caller in the
        // middle of a loop keeps consistent data.
        QCOMPARE(before[0], 1.0);
        // Both precisions may be held at once: the float request leaves
        // the doubles handed out before alone.
        const float *single = placed.GetFloatCoordinates(2);
        // Point 23 is the last of 4 * 3 * 2 and lies in the second k layer, where z is 200; the
        // shift in x leaves it alone.
        QCOMPARE(single[23], 200.0f);
        QCOMPARE(after[3], 5.0);
        placed.ReleaseDerivedArrays();
        // Released arrays are rebuilt on the next request. The pointers taken earlier are not used
        // after the release.
        QCOMPARE(placed.GetDoubleCoordinates(0)[0], 2.0);
    }

    void forwardsNamesAndTheMemoryItem()
    {
        auto block = MakeBlock(IVector3D(2, 2, 2), Tagged);
        block->Init(QStringLiteral("rotor.g"), 2, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
        block->SetMemoryItemId(41);
        CFlippedGrid flipped(block.get());
        CTransformGrid placed(&flipped, TransformGridTranslation(DVector3D(0, 1, 0)));
        QCOMPARE(placed.GetName(), QString("rotor.g"));
        QCOMPARE(placed.GetBlockIndex(), qint64(2));
        QCOMPARE(placed.GetMemoryItemId(), qint64(41));
        QCOMPARE(flipped.GetMemoryItemId(), qint64(41));
        // The id 41 is made up for this test, so it is taken off again before the block is
        // destroyed.
        block->SetMemoryItemId(-1);
    }

    void arraysStayWholeWhileTheTransformChanges()
    {
        auto block = MakeBlock(IVector3D(20, 15, 10), Tagged);
        CFlippedGrid flipped(block.get());
        CTransformGrid placed(&flipped, TransformGridTranslation(DVector3D(1, 0, 0)));
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        // The reader with single set also requests floats, so both precisions are built while the
        // transform changes. Of the floats only the pointer is checked; the values are compared on
        // the doubles.
        auto reader = [&](bool single) {
            while (!stop.load()) {
                const double *x = placed.GetDoubleCoordinates(0);
                const float *y = single ? placed.GetFloatCoordinates(0) : nullptr;
                if (!x || (single && !y)) {
                    ++torn;
                    continue;
                }
                // Whatever the shift, it is the same for every point.
                const double shift = x[0] - 1.0;
                for (qint64 n = 0; n < 3000; ++n) {
                    if (x[n] != double(n % 20 + 1) + shift) {
                        ++torn;
                        break;
                    }
                }
            }
        };
        QFuture<void> a = QtConcurrent::run(reader, false);
        QFuture<void> b = QtConcurrent::run(reader, true);
        for (int n = 0; n < 40; ++n) {
            // n % 7 is 0 six times in the 40 rounds, so the grid also switches between the
            // identity and a real shift under the readers.
            placed.SetTransform(TransformGridTranslation(DVector3D(n % 7, 0, 0)));
            QThread::msleep(1);
        }
        // The readers loop until this is set, so it has to come before the waits. The comparison
        // comes last because a failing QCOMPARE returns at once and would destroy the grids while
        // threads still use them.
        stop = true;
        a.waitForFinished();
        b.waitForFinished();
        QCOMPARE(torn.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransformGrid)
#include "tst_transformgrid.moc"
