/*
 * Checks a grid that shows the weighted mean of two others, w * A + (1 - w) * B, both point by
 * point and through its coordinate arrays. The first case reads one point in nine ways for each
 * data row, then the last point and the arrays. The second looks at what a blend reports about its
 * inputs and itself. After Dispose the log must show one release for each input slot.
 */
#include "grid/interpgrid.h"
#include "layertestutil.h"

#include <QtTest>

class TestInterpGrid : public QObject
{
    Q_OBJECT

private slots:
    void blendsEveryPointOverload_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<DVector3D>("expected");
        // At the first point A is (0, 0, 0) and B is (4, 8, 0), so w = 0.25 gives 0.75 * (4, 8, 0)
        // = (3, 6, 0).
        QTest::newRow("quarter") << 0.25 << DVector3D(3, 6, 0);
        QTest::newRow("all A") << 1.0 << DVector3D(0, 0, 0);
        QTest::newRow("all B") << 0.0 << DVector3D(4, 8, 0);
    }

    void blendsEveryPointOverload()
    {
        QFETCH(double, w);
        QFETCH(DVector3D, expected);
        CDisposalLog log;
        auto a = MakeBlock(IVector3D(2, 2, 1), [](qint64 i, qint64 j, qint64) {
            return DVector3D(double(i - 1), double(j - 1), 0);
        });
        auto b = MakeBlock(IVector3D(2, 2, 1), [](qint64 i, qint64 j, qint64) {
            return DVector3D(4.0 * i, 8.0 * j, 0);
        });
        auto *blend = new CInterpGrid(a.get(), b.get(), w);
        const qint64 zero = 0;
        const IVector3D first(1, 1, 1);
        // No row expects this fill, so an overload that leaves its out-parameter alone fails.
        QVector<DVector3D> p(9, DVector3D(-1, -1, -1));
        p[0] = blend->GetPoint(zero);
        p[1] = blend->GetPoint(first);
        p[2] = blend->GetPoint(1, 1, 1);
        blend->GetPoint(zero, p[3]);
        blend->GetPoint(first, p[4]);
        blend->GetPoint(1, 1, 1, p[5]);
        blend->GetCoordinates(zero, p[6]);
        blend->GetCoordinates(first, p[7]);
        blend->GetCoordinates(1, 1, 1, p[8]);
        for (const DVector3D &point : p)
            QCOMPARE(point, expected);
        // The arrays are blended like the points.
        QCOMPARE(blend->GetDoubleCoordinates(0)[0], expected.x);
        QCOMPARE(blend->GetFloatCoordinates(1)[0], float(expected.y));
        const DVector3D last = blend->GetPoint(IVector3D(2, 2, 1));
        // Array 1 holds y, and entry 3 is the last of the 2 * 2 * 1 points; with w = 0.25 it is
        // 0.25 * 1 + 0.75 * 16 = 12.25.
        QCOMPARE(blend->GetDoubleCoordinates(1)[3], last.y);
        QCOMPARE(last, DVector3D(1, 1, 0) * w + DVector3D(8, 16, 0) * (1 - w));

        blend->Dispose();
        QCOMPARE(log.released, (QVector<IGrid *>{a.get(), b.get()}));
    }

    void blocksAndReadiness()
    {
        CDisposalLog log;
        auto a = MakeBlock(IVector3D(2, 2, 2), Tagged);
        auto b = MakeBlock(IVector3D(2, 2, 2), Tagged);
        CInterpGrid *same = new CInterpGrid(a.get(), a.get(), 0.5);
        // One grid in both slots makes a single entry, so callers walking the blocks meet it once.
        QCOMPARE(same->GetBlocks(), QVector<IGrid *>{a.get()});
        same->Dispose();
        CInterpGrid *two = new CInterpGrid(a.get(), b.get(), 0.5);
        QCOMPARE(two->GetBlocks(), (QVector<IGrid *>{a.get(), b.get()}));
        QVERIFY(two->IsReady());
        QCOMPARE(two->GetBaseGrid(), static_cast<IGrid *>(a.get()));
        QCOMPARE(two->GetMemoryItemId(), qint64(-1));
        QVERIFY(!two->AllocateCoordinates(8));
        two->Dispose();
        // Two releases come from same, which holds a in both slots, and one from two.
        QCOMPARE(log.Count(a.get()), 3);
        QCOMPARE(log.Count(b.get()), 1);
    }
};

QTEST_GUILESS_MAIN(TestInterpGrid)
#include "tst_interpgrid.moc"
