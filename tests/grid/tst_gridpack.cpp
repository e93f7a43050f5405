/*
 * Checks a grid put together from several blocks, which answers for the box enclosing all of them.
 * Each case makes its blocks, hands raw pointers to a pack, queries the pack and then disposes of
 * it, while the smart pointers go on holding the blocks. The disposal log records the releases
 * that a Dispose passes on. Points are addressed by one-based index triples or by flat numbers
 * from zero, with i running fastest.
 */
#include "grid/gridpack.h"
#include "grid/interpgrid.h"
#include "layertestutil.h"

#include <QtTest>

class TestGridPack : public QObject
{
    Q_OBJECT

private slots:
    void unionBoxAndPointOwners()
    {
        CDisposalLog log;
        auto first = MakeBlockAt(IVector3D(1, 1, 1), IVector3D(10, 10, 10), Tagged);
        auto second = MakeBlockAt(IVector3D(11, 1, 1), IVector3D(10, 5, 10), [](qint64 i, qint64 j, qint64 k) {
            return Tagged(i, j, k) + DVector3D(0.5, 0, 0);
        });
        auto *pack = new CGridPack({first.get(), second.get()});
        QCOMPARE(pack->GetMinIndex(), IVector3D(1, 1, 1));
        // The box is the union: i runs 1..20 over both blocks and j 1..10 from the first alone.
        // Its 2000 points are more than the 1000 + 500 the blocks hold.
        QCOMPARE(pack->GetDimensions(), IVector3D(20, 10, 10));
        QCOMPARE(pack->GetPointCount(), qint64(2000));
        QCOMPARE(pack->GetPrecision(), 1);

        const DVector3D fromSecond = Tagged(15, 3, 4) + DVector3D(0.5, 0, 0);
        QCOMPARE(pack->GetPoint(IVector3D(15, 3, 4)), fromSecond);
        QCOMPARE(pack->GetPoint(15, 3, 4), fromSecond);
        // The strides are those of the union box, not of the second block: (3 * 10 + 2) * 20 + 14
        // = 654.
        const qint64 n = ((4 - 1) * 10 + (3 - 1)) * 20 + (15 - 1);
        QCOMPARE(pack->GetPoint(n), fromSecond);
        DVector3D out;
        pack->GetCoordinates(n, out);
        QCOMPARE(out, fromSecond);
        QCOMPARE(pack->GetPoint(IVector3D(3, 3, 4)), Tagged(3, 3, 4));

        // Outside every box: zero by value, the out-parameter untouched.
        QCOMPARE(pack->GetPoint(IVector3D(15, 8, 4)), DVector3D(0, 0, 0));
        DVector3D untouched(7, 7, 7);
        pack->GetPoint(15, 8, 4, untouched);
        QCOMPARE(untouched, DVector3D(7, 7, 7));
        // Inside means within a block, not within the union: at i = 15 only the second block
        // counts, and its j ends at 5.
        QVERIFY(pack->IsInside(15, 5, 10));
        QVERIFY(!pack->IsInside(15, 6, 10));

        pack->Dispose();
        QCOMPARE(log.released, (QVector<IGrid *>{first.get(), second.get()}));
    }

    void overlapsAnswerFromTheFirstAndBlocksAreListedOnce()
    {
        CDisposalLog log;
        auto a = MakeBlockAt(IVector3D(1, 1, 1), IVector3D(3, 3, 3), Tagged);
        auto b = MakeBlockAt(IVector3D(1, 1, 1), IVector3D(3, 3, 3), [](qint64, qint64, qint64) {
            return DVector3D(-1, -1, -1);
        });
        auto *blend = new CInterpGrid(a.get(), b.get(), 0.5);
        auto *pack = new CGridPack({b.get(), blend, a.get()});
        QCOMPARE(pack->GetPoint(IVector3D(2, 3, 1)), DVector3D(-1, -1, -1));
        // The blend leads to a and b again; the list keeps the order of first appearance.
        QCOMPARE(pack->GetBlocks(), (QVector<IGrid *>{b.get(), a.get()}));
        QCOMPARE(pack->GetBaseGrid(), static_cast<IGrid *>(b.get()));
        pack->Dispose();
        // One release comes from the pack directly, the other through the blend, which releases
        // both its inputs.
        QCOMPARE(log.Count(a.get()), 2);
        QCOMPARE(log.Count(b.get()), 2);
    }

    void precisionIsDoubleAsSoonAsOneGridIs()
    {
        CDisposalLog log;
        auto single = std::make_unique<CGridSinglePrecision>();
        single->Init(QStringLiteral("memory"), 0, IVector3D(2, 2, 2), IVector3D(4, 4, 4), true);
        auto *alone = new CGridPack({single.get()});
        QCOMPARE(alone->GetPrecision(), 0);
        QCOMPARE(alone->GetMinIndex(), IVector3D(4, 4, 4));
        QCOMPARE(alone->GetDimensions(), IVector3D(2, 2, 2));
        alone->Dispose();
        auto dbl = MakeBlockAt(IVector3D(1, 1, 1), IVector3D(2, 2, 2), Tagged);
        auto *both = new CGridPack({single.get(), dbl.get()});
        QCOMPARE(both->GetPrecision(), 1);
        // The blocks cover 4..5 and 1..2 on each axis, so the union is 1..5, gap included.
        QCOMPARE(both->GetDimensions(), IVector3D(5, 5, 5));
        both->Dispose();
    }
};

QTEST_GUILESS_MAIN(TestGridPack)
#include "tst_gridpack.moc"
