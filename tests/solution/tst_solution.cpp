// The structured solution base: index rules, identities, disposal, the point
// search over the index box and the inverse-distance interpolation.

#include "solutiontestutil.h"

#include "core/services/memorymanager.h"
#include "grid/structuredblock.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace
{
// Value 100 i + 10 j + k: the point can be read back from its value.
DVector3D Digits(qint64 i, qint64 j, qint64 k)
{
    // Distinct for every point only while j and k stay within 0 to 9: (1, 2, 1) gives 121, but j =
    // 10 would run into the hundreds of i.
    const double v = 100.0 * double(i) + 10.0 * double(j) + double(k);
    // The three components differ for any non-zero v, so a value taken from the wrong component
    // shows up. The expected points in pointSearch fit v itself, the first one.
    return DVector3D(v, -v, 2 * v);
}

// Notes the pointers in the order they arrive and deletes nothing, so solutions living on the
// stack can be handed to it.
class CRecordingReleaser : public ISolutionReleaser
{
public:
    void ReleaseSolution(ISolution *solution) override { released.append(solution); }
    QVector<ISolution *> released;
};
} // namespace

class TestSolution : public QObject
{
    Q_OBJECT

private slots:
    void indexRules_data()
    {
        QTest::addColumn<IVector3D>("ijk");
        QTest::addColumn<bool>("contained");
        QTest::addColumn<qint64>("linear");
        // Dimensions (4, 3, 2) from start (2, 1, 1): i in 2..5, j in 1..3, k in 1..2.
        QTest::newRow("first point") << IVector3D(2, 1, 1) << true << qint64(0);
        // Offsets from the start are (3, 2, 1), so the index is 3 + 2 * 4 + 1 * 12 = 23, one less
        // than the 24 points.
        QTest::newRow("last point") << IVector3D(5, 3, 2) << true << qint64(23);
        QTest::newRow("first of second layer") << IVector3D(2, 1, 2) << true << qint64(12);
        QTest::newRow("inside") << IVector3D(4, 2, 2) << true << qint64(18);
        // The linear index is not range checked: 4 is also the index of (2, 2, 1). Contains has to
        // be asked first when the point may lie outside.
        QTest::newRow("past i") << IVector3D(6, 1, 1) << false << qint64(4);
        QTest::newRow("before the start i") << IVector3D(1, 1, 1) << false << qint64(-1);
        QTest::newRow("past j") << IVector3D(2, 4, 1) << false << qint64(12);
        QTest::newRow("past k") << IVector3D(2, 1, 3) << false << qint64(24);
        // Offsets (1, 1, -1) give 1 + 4 - 12 = -7.
        QTest::newRow("k zero") << IVector3D(3, 2, 0) << false << qint64(-7);
    }

    void indexRules()
    {
        QFETCH(IVector3D, ijk);
        QFETCH(bool, contained);
        QFETCH(qint64, linear);
        CFieldSolution s(IVector3D(4, 3, 2), IVector3D(2, 1, 1), Digits);
        QCOMPARE(s.Contains(ijk.x, ijk.y, ijk.z), contained);
        QCOMPARE(s.HasValueAt(ijk.x, ijk.y, ijk.z), contained);
        QCOMPARE(s.GetLinearIndex(ijk.x, ijk.y, ijk.z), linear);
        // The way back is tested for contained points only. Outside, the index may belong to
        // another point, as with (6, 1, 1), whose index 4 leads to (2, 2, 1).
        if (contained)
            QCOMPARE(s.IndexToIJK(linear), ijk);
    }

    void indexToIJK_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<IVector3D>("start");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<IVector3D>("ijk");
        QTest::newRow("last") << IVector3D(4, 3, 2) << IVector3D(2, 1, 1) << qint64(23) << IVector3D(5, 3, 2);
        QTest::newRow("second layer") << IVector3D(4, 3, 2) << IVector3D(2, 1, 1) << qint64(12) << IVector3D(2, 1, 2);
        // C division and remainder: the parts keep the sign of the index.
        QTest::newRow("minus one") << IVector3D(3, 2, 1) << IVector3D(1, 1, 1) << qint64(-1) << IVector3D(0, 1, 1);
        // A layer holds 6 points: -4 / 6 is 0 with remainder -4, then -4 / 3 is -1 with remainder
        // -1. Added to the start (1, 1, 1) this gives (0, 0, 1).
        QTest::newRow("minus four") << IVector3D(3, 2, 1) << IVector3D(1, 1, 1) << qint64(-4) << IVector3D(0, 0, 1);
        // 7 / 6 is 1 with remainder 1, so the result lies one layer past the only one. Nothing is
        // clamped to the dimensions.
        QTest::newRow("past the end") << IVector3D(3, 2, 1) << IVector3D(1, 1, 1) << qint64(7) << IVector3D(2, 1, 2);
        // With a zero dimension there is nothing to divide by, so the start comes back whatever
        // the index is.
        QTest::newRow("no points") << IVector3D(0, 2, 1) << IVector3D(3, 1, 1) << qint64(5) << IVector3D(3, 1, 1);
    }

    void indexToIJK()
    {
        QFETCH(IVector3D, dims);
        QFETCH(IVector3D, start);
        QFETCH(qint64, index);
        QFETCH(IVector3D, ijk);
        CFieldSolution s(dims, start, Digits);
        QCOMPARE(s.IndexToIJK(index), ijk);
    }

    void stridesAndBox()
    {
        CFieldSolution s(IVector3D(4, 3, 2), IVector3D(2, 1, 1), Digits);
        QCOMPARE(s.GetStride(0), qint64(1));
        QCOMPARE(s.GetStride(1), qint64(4));
        QCOMPARE(s.GetStride(2), qint64(12));
        // An axis number above 2 is answered with the stride of k.
        QCOMPARE(s.GetStride(7), qint64(12));
        QCOMPARE(s.GetIndexMin(), IVector3D(2, 1, 1));
        QCOMPARE(s.GetIndexMax(), IVector3D(5, 3, 2));
        QVERIFY(s.HasIndexRange());

        // New dimensions change the index rules but not the clamping box.
        s.SetDimensions(IVector3D(10, 10, 10));
        QCOMPARE(s.GetDimensions(), IVector3D(10, 10, 10));
        QCOMPARE(s.GetIndexMin(), IVector3D(2, 1, 1));
        QCOMPARE(s.GetIndexMax(), IVector3D(5, 3, 2));
        QCOMPARE(s.GetStride(2), qint64(100));
        // Contains follows the new dimensions from the old start: i now runs from 2 to 2 + 10 - 1
        // = 11, and j and k run to 10, although the box still ends at (5, 3, 2).
        QVERIFY(s.Contains(11, 10, 10));
    }

    // The box is kept only once the dimensions move away from it: later new
    // dimensions leave it, the point scan walks it, and Init makes a new one.
    void boxKeptAcrossNewDimensions()
    {
        CFieldSolution s(IVector3D(4, 3, 2), IVector3D(2, 1, 1), Digits);
        s.SetDimensions(IVector3D(10, 10, 10));
        s.SetDimensions(IVector3D(3, 3, 3));
        QCOMPARE(s.GetIndexMin(), IVector3D(2, 1, 1));
        QCOMPARE(s.GetIndexMax(), IVector3D(5, 3, 2));
        // An interval is a QPointF with the lower bound in x and the upper bound in y.
        const QPointF everything(-1e300, 1e300);
        QVector<IVector3D> points;
        // 4 * 3 * 2 = 24 points of the kept box. The current dimensions (3, 3, 3) would give 27.
        QCOMPARE(s.FindPointsInRange(everything, points), qint64(24));
        QCOMPARE(points.first(), IVector3D(2, 1, 1));
        QCOMPARE(points.last(), IVector3D(5, 3, 2));

        s.Init(QStringLiteral("field"), 0, 0, IVector3D(2, 2, 3), IVector3D(1, 1, 1));
        QCOMPARE(s.GetIndexMin(), IVector3D(1, 1, 1));
        QCOMPARE(s.GetIndexMax(), IVector3D(2, 2, 3));
        QCOMPARE(s.FindPointsInRange(everything, points), qint64(12));
        // The list still has the 24 entries of the search before, since a search does not shrink
        // it. The last point found is therefore entry 11, not last().
        QCOMPARE(points.at(11), IVector3D(2, 2, 3));
    }

    void newSolutionDefaults()
    {
        CFieldSolution s(IVector3D(2, 2, 2), IVector3D(1, 1, 1), Digits);
        QCOMPARE(s.GetId(), qint64(-1));
        QCOMPARE(s.GetPrecision(), 1);
        QCOMPARE(s.GetBlockIndex(), qint64(0));
        // A solution derived from nothing else is its own base and its own single source.
        QCOMPARE(s.GetBaseSolution(), static_cast<ISolution *>(&s));
        QCOMPARE(s.GetSourceSolutions(), QVector<ISolution *>{&s});
        QVERIFY(!s.GetFloatData());
        QVERIFY(!s.GetDoubleData());
        // This kind computes its values on request, so it refuses storage and has no data arrays,
        // yet counts as ready from the start.
        QVERIFY(!s.Allocate(8));
        QVERIFY(s.IsReady());
        // A kind that holds no values is never registered.
        QCOMPARE(static_cast<IMemoryItem &>(s).GetId(), qint64(-1));
    }

    void integerValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("negative truncates toward zero") << -2.7 << qint64(-2);
        QTest::newRow("positive truncates toward zero") << 2.7 << qint64(2);
        QTest::newRow("zero") << -0.0 << qint64(0);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        // Converting a double outside the qint64 range is undefined in C++, so such values have to
        // be caught before the cast. They end at the nearest limit.
        QTest::newRow("2^64") << 18446744073709551616.0 << std::numeric_limits<qint64>::max();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << std::numeric_limits<qint64>::min();
        // The lowest qint64 is exact as a double, so this value is still in range and the limit is
        // its true result.
        QTest::newRow("-2^63") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
    }

    void integerValue()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        CFieldSolution s(IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                         [value](qint64, qint64, qint64) { return DVector3D(value, 0, 0); });
        QCOMPARE(s.GetIntegerValue(IVector3D(1, 1, 1)), expected);
    }

    // The solution id and the memory-item id live apart although both are
    // called GetId / SetId.
    void idsStayApart()
    {
        CSolutionDoublePrecision s;
        const qint64 memoryId = static_cast<IMemoryItem &>(s).GetId();
        // A kind that can hold values gets a positive id from the memory manager on construction,
        // unlike the computed field in newSolutionDefaults, which stays at -1.
        QVERIFY(memoryId > 0);
        QCOMPARE(CMemoryManager::Instance()->GetItem(memoryId, false), static_cast<IMemoryItem *>(&s));

        s.SetId(42);
        QCOMPARE(s.GetId(), qint64(42));
        QCOMPARE(static_cast<ISolution &>(s).GetId(), qint64(42));
        QCOMPARE(s.GetMemoryItemId(), memoryId);
        QCOMPARE(static_cast<IMemoryItem &>(s).GetId(), memoryId);

        // Setting the id through the memory interface must leave the solution id alone, just as
        // SetId(42) above left the memory id alone.
        static_cast<IMemoryItem &>(s).SetId(memoryId + 1000);
        QCOMPARE(s.GetId(), qint64(42));
        // Put back before s goes out of scope, so that it ends its life under the id it was
        // registered with.
        static_cast<IMemoryItem &>(s).SetId(memoryId);
    }

    void disposeGoesToTheReleaser()
    {
        CFieldSolution s(IVector3D(1, 1, 1), IVector3D(1, 1, 1), Digits);
        s.Dispose(); // none installed: nothing happens
        CRecordingReleaser releaser;
        CSolution::SetSolutionReleaser(&releaser);
        s.Dispose();
        // The releaser is a local object while the installed pointer is static. It is taken out
        // before the comparison because a failing QCOMPARE returns at once and would leave the
        // pointer dangling.
        CSolution::SetSolutionReleaser(nullptr);
        // One entry: the first Dispose, made with no releaser installed, is not caught up on
        // later.
        QCOMPARE(releaser.released, QVector<ISolution *>{&s});
    }

    void pointSearch_data()
    {
        QTest::addColumn<QVector<QPointF>>("intervals");
        QTest::addColumn<QVector<IVector3D>>("expected");
        // Values 100 i + 10 j + k over (1..2, 1..2, 1..2).
        QTest::newRow("no interval") << QVector<QPointF>() << QVector<IVector3D>();
        QTest::newRow("nothing matches") << QVector<QPointF>{{0, 100}} << QVector<IVector3D>();
        // i outermost, then j, k innermost.
        QTest::newRow("i outermost, k innermost")
            << QVector<QPointF>{{112, 212}}
            << QVector<IVector3D>{{1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {2, 1, 1}, {2, 1, 2}};
        QTest::newRow("bounds included") << QVector<QPointF>{{111, 111}, {222, 222}}
                                         << QVector<IVector3D>{{1, 1, 1}, {2, 2, 2}};
        // 111 and 112 lie in both intervals but each point is entered once, so the count is 2 and
        // not 4.
        QTest::newRow("overlapping intervals count a point once")
            << QVector<QPointF>{{110, 113}, {111, 112}} << QVector<IVector3D>{{1, 1, 1}, {1, 1, 2}};
        QTest::newRow("reversed interval is empty") << QVector<QPointF>{{222, 111}} << QVector<IVector3D>();
    }

    void pointSearch()
    {
        QFETCH(QVector<QPointF>, intervals);
        QFETCH(QVector<IVector3D>, expected);
        CFieldSolution s(IVector3D(2, 2, 2), IVector3D(1, 1, 1), Digits);
        // Ten marker entries are more than the eight points of the field, so each row leaves some
        // untouched and writing past the reported count would be seen.
        const QVector<IVector3D> before(10, IVector3D(-9, -9, -9));
        QVector<IVector3D> points = before;
        QCOMPARE(s.FindPointsInRanges(intervals, points), qint64(expected.size()));
        // Written from the first entry on, never shrunk.
        QCOMPARE(points.size(), 10);
        QCOMPARE(points.mid(0, expected.size()), expected);
        QCOMPARE(points.mid(expected.size()), before.mid(expected.size()));
    }

    void pointSearchGrowsAShortList()
    {
        CFieldSolution s(IVector3D(3, 1, 1), IVector3D(1, 1, 1), Digits);
        // One entry for three matches: the search has to enlarge the list itself.
        QVector<IVector3D> points(1);
        QCOMPARE(s.FindPointsInRange(QPointF(0, 1000), points), qint64(3));
        QCOMPARE(points, (QVector<IVector3D>{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}));
    }

    void pointSearchSkipsNaN()
    {
        CFieldSolution s(IVector3D(2, 1, 1), IVector3D(1, 1, 1), [](qint64 i, qint64, qint64) {
            return DVector3D(i == 1 ? std::nan("") : 5.0, 0, 0);
        });
        QVector<IVector3D> points;
        const double inf = std::numeric_limits<double>::infinity();
        // Even an interval without finite bounds leaves out NaN, because every ordered comparison
        // with NaN is false.
        QCOMPARE(s.FindPointsInRange(QPointF(-inf, inf), points), qint64(1));
        QCOMPARE(points.at(0), IVector3D(2, 1, 1));
    }

    void interpolation()
    {
        // Unit lattice: grid point (i, j, k) at (i - 1, j - 1, k - 1).
        CGridDoublePrecision grid;
        const IVector3D dims(3, 3, 3);
        grid.Init(QStringLiteral("memory"), 0, dims, IVector3D(1, 1, 1), true);
        grid.AllocateCoordinates(27);
        // i runs fastest: n = 14 becomes (2, 1, 1). The integer divisions are meant to drop the
        // remainder.
        for (qint64 n = 0; n < 27; ++n)
            grid.SetPoint(n, DVector3D(double(n % 3), double((n / 3) % 3), double(n / 9)));
        // The value is the index i, which on this lattice is x + 1, so exact results can be worked
        // out by hand.
        CFieldSolution s(dims, IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), 0, 0);
        });

        // On a grid point of the cell whose base is asked about: that point's value.
        QCOMPARE(s.InterpolateAt(DVector3D(2, 2, 2), IVector3D(2, 2, 2), &grid), 3.0);
        // On a grid point outside that cell: the value at the point asked about.
        QCOMPARE(s.InterpolateAt(DVector3D(0, 0, 0), IVector3D(2, 1, 1), &grid), 2.0);

        // Inside the cell of base (1, 1, 1): trilinear, exact for the linear field.
        const DVector3D p(0.25, 0.5, 0.5);
        QCOMPARE(s.InterpolateAt(p, IVector3D(1, 1, 1), &grid), 1.25);

        // A grid point that is no cell's base (the last in i): inverse-distance
        // weights over its neighbourhood, (2..3) x (1..2) x (1..2).
        const DVector3D q(1.75, 0.5, 0.5);
        double weights = 0.0;
        double values = 0.0;
        for (int k = 1; k <= 2; ++k)
            for (int j = 1; j <= 2; ++j)
                for (int i = 2; i <= 3; ++i) {
                    // q coincides with no grid point, so no length is zero. They are 0.75 for i =
                    // 3 and about 1.03 for i = 2.
                    const double w = 1.0 / (q - DVector3D(i - 1, j - 1, k - 1)).Length();
                    weights += w;
                    values += w * i;
                }
        // About 2.58, where trilinear interpolation would give 2.75, so the comparison tells the
        // two methods apart.
        QCOMPARE(s.InterpolateAt(q, IVector3D(3, 1, 1), &grid), values / weights);

        // Without a grid, or without points in the solution as below, the result is 0.
        QCOMPARE(s.InterpolateAt(p, IVector3D(1, 1, 1), nullptr), 0.0);
        CFieldSolution empty(IVector3D(0, 0, 0), IVector3D(1, 1, 1), Digits);
        QCOMPARE(empty.InterpolateAt(p, IVector3D(1, 1, 1), &grid), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestSolution)
#include "tst_solution.moc"
