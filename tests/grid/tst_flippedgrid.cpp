/*
 * Checks that a mirrored view of a structured block answers reads as if its indices ran backwards
 * along the toggled axes. The table-driven test asks one point through nine overloads and compares
 * it with the wrapped block's point at the mirrored index. Further tests cover what the wrapper
 * passes through unchanged and the coordinate arrays it derives from its flags. The last one
 * toggles a flag while two threads request arrays, so the wrapper is shared state there and each
 * array must match one setting of the flag throughout.
 */
#include "grid/flippedgrid.h"
#include "layertestutil.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atomic>

namespace
{
// Every point overload of grid at (i, j, k) of a (4, 3, 2) block.
QVector<DVector3D> FlippedGridAllOverloads(IGrid &grid, qint64 i, qint64 j, qint64 k)
{
    // Turns the one-based (i, j, k) into the zero-based linear index, i fastest: (1, 2, 2) gives
    // ((1 * 3) + 1) * 4 + 0 = 16, and the last point (4, 3, 2) gives 23.
    const qint64 n = ((k - 1) * 3 + (j - 1)) * 4 + (i - 1);
    const IVector3D ijk(i, j, k);
    // Prefilled with -1 so that an output overload that writes nothing is noticed: the x values
    // expected in these tests start at 1.
    QVector<DVector3D> p(9, DVector3D(-1, -1, -1));
    p[0] = grid.GetPoint(n);
    p[1] = grid.GetPoint(ijk);
    p[2] = grid.GetPoint(i, j, k);
    grid.GetPoint(n, p[3]);
    grid.GetPoint(ijk, p[4]);
    grid.GetPoint(i, j, k, p[5]);
    grid.GetCoordinates(n, p[6]);
    grid.GetCoordinates(ijk, p[7]);
    grid.GetCoordinates(i, j, k, p[8]);
    return p;
}
} // namespace

class TestFlippedGrid : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this first and then runs mirroredIndices once per row. On an axis of d points,
    // index i maps to d + 1 - i, so i = 1 of 4 reads 4 and j = 1 of 3 reads 3. Toggling an axis
    // twice restores it.
    void mirroredIndices_data()
    {
        QTest::addColumn<QVector<int>>("toggles");
        QTest::addColumn<IVector3D>("asked");
        QTest::addColumn<IVector3D>("inner");
        QTest::newRow("i") << QVector<int>{0} << IVector3D(1, 2, 2) << IVector3D(4, 2, 2);
        QTest::newRow("i, first point") << QVector<int>{0} << IVector3D(1, 1, 1) << IVector3D(4, 1, 1);
        QTest::newRow("j") << QVector<int>{1} << IVector3D(2, 1, 2) << IVector3D(2, 3, 2);
        QTest::newRow("k") << QVector<int>{2} << IVector3D(3, 2, 1) << IVector3D(3, 2, 2);
        QTest::newRow("i and k") << QVector<int>{0, 2} << IVector3D(2, 3, 1) << IVector3D(3, 3, 2);
        QTest::newRow("i twice") << QVector<int>{0, 0} << IVector3D(1, 2, 2) << IVector3D(1, 2, 2);
    }

    void mirroredIndices()
    {
        QFETCH(QVector<int>, toggles);
        QFETCH(IVector3D, asked);
        QFETCH(IVector3D, inner);
        auto block = MakeBlock(IVector3D(4, 3, 2), Tagged);
        CFlippedGrid flipped(block.get());
        for (int axis : toggles)
            flipped.ToggleMirror(axis);
        const DVector3D want = Tagged(inner.x, inner.y, inner.z);
        for (const DVector3D &p : FlippedGridAllOverloads(flipped, asked.x, asked.y, asked.z))
            QCOMPARE(p, want);
        // Derived from the row, so a new row must ask for an index that really moves. The middle j
        // = 2 of 3 maps to itself and would count as not mirrored here.
        const bool mirrored = asked != inner;
        QCOMPARE(flipped.IsAnyAxisMirrored(), mirrored);
        // While an axis is mirrored the wrapper is its own base grid; with no flag set it hands
        // back the wrapped block.
        QCOMPARE(flipped.GetBaseGrid(), mirrored ? static_cast<IGrid *>(&flipped) : block.get());
        // Derived geometry sees the mirrored points.
        QCOMPARE(flipped.GetDoubleCoordinates(0)[0], Tagged(mirrored && toggles.contains(0) ? 4 : 1, 1, 1).x);
    }

    void forwardsWhatItDoesNotChange()
    {
        auto block = MakeBlock(IVector3D(4, 3, 2), Tagged);
        block->Init(QStringLiteral("wing.x"), 3, IVector3D(4, 3, 2), IVector3D(1, 1, 1), true);
        block->AllocateCoordinates(24);
        CFlippedGrid flipped(block.get());
        flipped.ToggleMirror(1);
        QCOMPARE(flipped.GetName(), QString("wing.x"));
        QCOMPARE(flipped.GetBlockIndex(), qint64(3));
        QCOMPARE(flipped.GetPrecision(), 1);
        QCOMPARE(flipped.GetPointCount(), qint64(24));
        // Unlike GetBaseGrid, this still names the wrapped block while an axis is mirrored.
        QCOMPARE(flipped.GetBlocks(), QVector<IGrid *>{block.get()});
        QCOMPARE(flipped.GetDimensions(), IVector3D(4, 3, 2));
    }

    void derivedArraysFollowTheFlags()
    {
        auto block = MakeBlock(IVector3D(4, 3, 2), Tagged);
        CFlippedGrid flipped(block.get());
        flipped.ToggleMirror(0);
        const double *x = flipped.GetDoubleCoordinates(0);
        const float *y = flipped.GetFloatCoordinates(1);
        QVERIFY(x && y);
        for (qint64 n = 0; n < 24; ++n) {
            const IVector3D ijk = flipped.GetIJK(n);
            // With four points along i, 5 - i is the mirrored index: element 0 has i = 1 and must
            // hold the x of point 4.
            QCOMPARE(x[n], Tagged(5 - ijk.x, ijk.y, ijk.z).x);
            QCOMPARE(y[n], float(Tagged(5 - ijk.x, ijk.y, ijk.z).y));
        }
        // Arrays handed out stay as they were; new requests see the new flags.
        flipped.ToggleMirror(0);
        // The old pointer is read after the toggle on purpose: changing a flag must neither free
        // nor rewrite an array already handed out. After ReleaseDerivedArrays below, x and y are
        // not touched again.
        QCOMPARE(x[0], 4.0);
        QCOMPARE(flipped.GetDoubleCoordinates(0)[0], 1.0);
        flipped.ReleaseDerivedArrays();
        QCOMPARE(flipped.GetDoubleCoordinates(0)[3], 4.0);
    }

    void arraysStayWholeWhileTheFlagsChange()
    {
        auto block = MakeBlock(IVector3D(40, 30, 20), Tagged);
        CFlippedGrid flipped(block.get());
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        // Captures the locals by reference, so both futures have to finish before this function
        // returns. That is why the waits come before the final QCOMPARE, which returns on failure.
        auto reader = [&](int axis) {
            while (!stop.load()) {
                // Alternate precisions: neither request may free the other's arrays.
                const double *x = flipped.GetDoubleCoordinates(0);
                const float *xf = flipped.GetFloatCoordinates(axis);
                if (!x || !xf) {
                    ++torn;
                    continue;
                }
                // The first value tells which flag setting the array was built with, and the
                // others must agree. For n = 41, i is 2, so x must be 39 when mirrored and 2 when
                // not.
                const bool mirrored = x[0] == 40.0;
                for (qint64 n = 0; n < 24000; ++n) {
                    const qint64 i = n % 40 + 1;
                    if (x[n] != double(mirrored ? 41 - i : i)) {
                        ++torn;
                        break;
                    }
                }
            }
        };
        QFuture<void> a = QtConcurrent::run(reader, 0);
        QFuture<void> b = QtConcurrent::run(reader, 2);
        for (int n = 0; n < 200; ++n) {
            flipped.ToggleMirror(0);
            QThread::usleep(200);
        }
        stop = true;
        a.waitForFinished();
        b.waitForFinished();
        QCOMPARE(torn.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFlippedGrid)
#include "tst_flippedgrid.moc"
