// Value ranges of structured solutions: the compute-on-request rule, the
// index, formula and storage scans with their positions, and sub-blocks with
// their value intervals.

#include "solutiontestutil.h"

#include "solution/solutionranges.h"

#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// The pair (kBig, -kBig), a minimum above its maximum, is how an unset range reads. It can't be
// confused with the range of ordinary data, where the minimum is at most the maximum.
constexpr double kBig = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Compares representations, not numbers: == would accept 0.0 for -0.0, which the storage scan has
// to tell apart, and would reject a NaN against itself.
bool SolutionRangesSameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A plain scan in storage order as the stored kinds define it.
SValueExtremes PlainScan(const QVector<double> &values, bool throughFloat)
{
    SValueExtremes e;
    for (int m = 0; m < values.size(); ++m) {
        // The rounded value takes part in the comparison and becomes the extreme, so with
        // throughFloat set 0.1 is reported as 0.10000000149011612 and 1e300 as infinity.
        const double v = double(float(values[m]));
        const double c = throughFloat ? v : values[m];
        // Strict comparisons keep the first of equal values and its index: for 0.0, -0.0, 1 the
        // minimum stays the positive zero at index 0. A NaN fails both tests and is passed over.
        if (c < e.minimum) {
            e.minimum = c;
            e.minimumAt = m;
        }
        // Not an else branch, because one value can be both extremes: the single value 5 has to
        // give 5 as minimum and as maximum.
        if (c > e.maximum) {
            e.maximum = c;
            e.maximumAt = m;
        }
    }
    return e;
}

// Values of a float solution are floats already.
QVector<double> AsFloats(QVector<double> values)
{
    for (double &v : values)
        v = double(float(v));
    return values;
}
} // namespace

// The slots build their own solutions, so ranges kept in one test can't reach the next.
// CFieldSolution takes its values from a callback, MakeStored fills storage, and MakeLazy leaves
// the loading to a reader, so the same range calls are checked over computed, stored and loaded
// values. A slot whose name ends in _data supplies the rows for the slot of the same name without
// it.
class TestSolutionRanges : public QObject
{
    Q_OBJECT

private slots:
    void unsetPairRule_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("zero and tiny") << 0.0 << 1e-13 << true;
        QTest::newRow("zero and small") << 0.0 << 2e-12 << false;
        // The two numbers differ by about 1e287, so an absolute tolerance alone would reject them;
        // measured against their size the difference is 1e-13. The next row, at 1e-11, is already
        // too far apart.
        QTest::newRow("relative 1e-13") << 1e300 << 1e300 * (1 + 1e-13) << true;
        QTest::newRow("relative 1e-11") << 1.0 << 1.0 + 1e-11 << false;
        QTest::newRow("largest and infinity") << kBig << kInf << false;
        QTest::newRow("NaN") << kNaN << kNaN << false;
        QTest::newRow("opposite signs") << 1.0 << -1.0 << false;
    }

    void unsetPairRule()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, equal);
        QCOMPARE(RangeValuesEqual(a, b), equal);
        QCOMPARE(RangeValuesEqual(b, a), equal);
    }

    void unsetPair()
    {
        QVERIFY(IsUnsetSolutionRange(QPointF(kBig, -kBig)));
        QVERIFY(IsUnsetSolutionRange(QPointF(kBig * (1 - 1e-14), -kBig)));
        // Both ends have to match: a block filled with the largest double has the legitimate range
        // (kBig, kBig).
        QVERIFY(!IsUnsetSolutionRange(QPointF(kBig, kBig)));
        QVERIFY(!IsUnsetSolutionRange(QPointF(0, 0)));
        QVERIFY(!IsUnsetSolutionRange(QPointF(kBig, -1e308)));
    }

    void computedOnRequestOnly()
    {
        int reads = 0;
        // The callback counts its calls, which makes a scan visible. Over i and j from 1 to 2 the
        // components are i, j and 7, so the ranges are (1, 2), (1, 2) and (7, 7).
        CFieldSolution s(IVector3D(2, 2, 1), IVector3D(1, 1, 1), [&reads](qint64 i, qint64 j, qint64) {
            ++reads;
            return DVector3D(double(i), double(j), 7.0);
        });
        const QPointF unset = s.GetRange(1, false);
        QCOMPARE(unset.x(), kBig);
        QCOMPARE(unset.y(), -kBig);
        QCOMPARE(reads, 0);

        QCOMPARE(s.GetRange(1, true), QPointF(1, 2));
        QVERIFY(reads > 0);
        const int afterCompute = reads;
        // All three were computed at once, and are kept.
        QCOMPARE(s.GetRange(0, false), QPointF(1, 2));
        QCOMPARE(s.GetRange(2, false), QPointF(7, 7));
        QCOMPARE(s.GetRange(0, true), QPointF(1, 2));
        QCOMPARE(reads, afterCompute);

        // A range that has been set wins over the data, even with computing allowed, because it
        // takes an unset pair to start a scan.
        s.SetRange(0, QPointF(-5, 5));
        QCOMPARE(s.GetRange(0, true), QPointF(-5, 5));
        QCOMPARE(s.GetRange(1, true), QPointF(1, 2));
        QCOMPARE(reads, afterCompute);
        // A pair set back to (nearly) unset is computed again on request.
        s.SetRange(0, QPointF(kBig * (1 - 1e-14), -kBig));
        QCOMPARE(s.GetRange(0, true), QPointF(1, 2));
        QVERIFY(reads > afterCompute);

        QCOMPARE(s.GetRange(3, true).x(), kBig);
        QCOMPARE(s.GetMinPosition(-1), IVector3D(1, 1, 1));
    }

    void positionsComputeWhenUnset()
    {
        // Over i = 4, 5, 6 the components are 0, 1, 0, then -4, -5, -6, then 4, 5, 6. No range is
        // requested first, so the position call itself has to start the scan; the final GetRange
        // without computing shows that the ranges were kept.
        CFieldSolution s(IVector3D(3, 1, 1), IVector3D(4, 1, 1), [](qint64 i, qint64, qint64) {
            return DVector3D(double(i % 2), -double(i), double(i));
        });
        QCOMPARE(s.GetMinPosition(0), IVector3D(4, 1, 1)); // first of two zeros
        QCOMPARE(s.GetMaxPosition(0), IVector3D(5, 1, 1));
        QCOMPARE(s.GetMinPosition(1), IVector3D(6, 1, 1));
        QCOMPARE(s.GetMaxPosition(2), IVector3D(6, 1, 1));
        QCOMPARE(s.GetRange(1, false), QPointF(-6, -4));
    }

    // i outermost, k innermost: of two equal maxima at (1, 2, 1) and
    // (2, 1, 1) the first visited is (1, 2, 1), although (2, 1, 1) comes
    // first in storage order.
    void indexScanOrder()
    {
        CFieldSolution s(IVector3D(2, 2, 2), IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64 k) {
            const bool top = (i == 1 && j == 2 && k == 1) || (i == 2 && j == 1 && k == 1);
            return DVector3D(top ? 9.0 : 0.0, top ? -9.0 : 0.0, 0.0);
        });
        s.ComputeRanges();
        QCOMPARE(s.GetMaxPosition(0), IVector3D(1, 2, 1));
        QCOMPARE(s.GetMinPosition(1), IVector3D(1, 2, 1));
        QCOMPARE(s.GetMinPosition(0), IVector3D(1, 1, 1));
    }

    // The two scans differ in what they skip. Both pass over NaN, but the index scan keeps
    // infinities and leaves the unset pair when it finds no value, while the formula scan counts
    // finite values only and then falls back to (0, 0). Without a value, both positions are the
    // first point.
    void indexAndFormulaScans_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QPointF>("indexRange");
        QTest::addColumn<IVector3D>("indexMin");
        QTest::addColumn<IVector3D>("indexMax");
        QTest::addColumn<QPointF>("formulaRange");
        QTest::addColumn<IVector3D>("formulaMin");
        QTest::addColumn<IVector3D>("formulaMax");
        const IVector3D first(1, 1, 1);
        QTest::newRow("NaN first is ignored") << QVector<double>{kNaN, 2, 1, 2} << QPointF(1, 2) << IVector3D(3, 1, 1)
                                              << IVector3D(2, 1, 1) << QPointF(1, 2) << IVector3D(3, 1, 1)
                                              << IVector3D(2, 1, 1);
        QTest::newRow("all NaN") << QVector<double>{kNaN, kNaN, kNaN, kNaN} << QPointF(kBig, -kBig) << first << first
                                 << QPointF(0, 0) << first << first;
        QTest::newRow("infinities") << QVector<double>{kInf, 1, -kInf, 2} << QPointF(-kInf, kInf) << IVector3D(3, 1, 1)
                                    << first << QPointF(1, 2) << IVector3D(2, 1, 1) << IVector3D(4, 1, 1);
        QTest::newRow("only infinities") << QVector<double>{kInf, kInf, -kInf, kNaN} << QPointF(-kInf, kInf)
                                         << IVector3D(3, 1, 1) << first << QPointF(0, 0) << first << first;
        // The largest doubles are finite, so both scans have to report them although they equal
        // the ends of the unset pair. Of equal values the first gives the position, i = 1 for the
        // maximum and i = 3 for the minimum.
        QTest::newRow("largest doubles") << QVector<double>{kBig, kBig, -kBig, -kBig} << QPointF(-kBig, kBig)
                                         << IVector3D(3, 1, 1) << first << QPointF(-kBig, kBig) << IVector3D(3, 1, 1)
                                         << first;
    }

    void indexAndFormulaScans()
    {
        QFETCH(QVector<double>, values);
        QFETCH(QPointF, indexRange);
        QFETCH(IVector3D, indexMin);
        QFETCH(IVector3D, indexMax);
        QFETCH(QPointF, formulaRange);
        QFETCH(IVector3D, formulaMin);
        QFETCH(IVector3D, formulaMax);
        auto s = MakeListSolution(IVector3D(4, 1, 1), values);
        s->ComputeIndexScanRanges();
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(s->GetRange(c, false).x(), indexRange.x());
            QCOMPARE(s->GetRange(c, false).y(), indexRange.y());
            QCOMPARE(s->GetMinPosition(c), indexMin);
            QCOMPARE(s->GetMaxPosition(c), indexMax);
        }
        // Runs on the same solution, so the formula scan must replace ranges and positions that
        // are already set; for the infinities row (-infinity, infinity) turns into (1, 2).
        s->ComputeFormulaScanRanges();
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(s->GetRange(c, false).x(), formulaRange.x());
            QCOMPARE(s->GetRange(c, false).y(), formulaRange.y());
            QCOMPARE(s->GetMinPosition(c), formulaMin);
            QCOMPARE(s->GetMaxPosition(c), formulaMax);
        }
    }

    void storageScan()
    {
        auto floats = MakeStored<CSolutionSinglePrecision>(IVector3D(4, 1, 1), {3, 1, 2, 1});
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(floats->GetRange(c, true), QPointF(1, 3));
            QCOMPARE(floats->GetMinPosition(c), IVector3D(2, 1, 1));
            QCOMPARE(floats->GetMaxPosition(c), IVector3D(1, 1, 1));
        }

        // Compared through the nearest float: the range holds that float.
        auto doubles = MakeStored<CSolutionDoublePrecision>(IVector3D(1, 1, 1), {0.1});
        const QPointF r = doubles->GetRange(0, true);
        QCOMPARE(r.x(), 0.10000000149011612);
        QCOMPARE(r.y(), 0.10000000149011612);
        QCOMPARE(doubles->GetRange(2, false).x(), 0.10000000149011612);

        // Two doubles with one nearest float: the first is the extreme.
        auto twins = MakeStored<CSolutionDoublePrecision>(IVector3D(3, 1, 1), {1.0, 1.0 + 1e-12, 1.0 - 1e-12});
        QCOMPARE(twins->GetMaxPosition(0), IVector3D(1, 1, 1));
        QCOMPARE(twins->GetMinPosition(0), IVector3D(1, 1, 1));
    }

    // The fast scan against a plain loop, over sizes around its block and
    // lane widths, with NaN, zeros of both signs, infinities and doubles
    // outside the float range placed at awkward positions.
    void storageScanMatchesPlainLoop_data()
    {
        QTest::addColumn<QVector<double>>("values");
        auto row = [](const char *name, const QVector<double> &v) { QTest::newRow(name) << v; };
        row("one value", {5});
        row("one NaN", {kNaN});
        // In this row and the next, zeros of opposite sign tie for an extreme. The first
        // occurrence decides: the minimum here is 0.0, and the maximum of the next row is -0.0.
        row("zero then negative zero", {0.0, -0.0, 1});
        row("negative zero then zero", {-0.0, 0.0, -1, -1, 0.0});
        row("only +infinity", {kInf, kInf, kNaN});
        row("only -infinity", {-kInf, kNaN, -kInf});
        // -1e300 and -kBig both round to -infinity, so the minimum is at index 2. Comparing the
        // doubles would choose -kBig at index 4.
        row("largest doubles become infinities", {kBig, 1e300, -1e300, 3, -kBig});
        // 3.4028235677973366e38 lies halfway between the largest float and 2^128, and rounding to
        // even takes it to infinity. The next row stops at the largest float itself, so its
        // extremes stay finite.
        row("just past the float range", {3.4028235677973366e38, 3.4028236e38, -3.4028235677973366e38, 0});
        row("float range limits", {3.4028234663852886e38, -3.4028234663852886e38, 1e-45, -1e-46});

        std::mt19937_64 random(20240611);
        std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
        // The sizes sit just below, at and above 8 and 4096. 8193 leaves one value after two full
        // runs of 4096, so a very short tail is covered too.
        const int sizes[] = {7, 8, 9, 15, 17, 4095, 4096, 4097, 8193, 20000};
        for (int size : sizes) {
            QVector<double> v(size);
            for (double &x : v)
                x = uniform(random);
            QTest::addRow("random %d", size) << v;
            // Extremes repeated, last in the last block, first at a block end.
            QVector<double> w = v;
            w[size - 1] = -5000;
            w[size / 2] = -5000;
            w[size > 4096 ? 4095 : 0] = 5000;
            w[size - 2] = 5000;
            for (int m = 0; m < size; m += 3)
                w[m] = kNaN;
            // Written again because the loop above may have replaced it: with 7 values the last
            // index, 6, is a multiple of 3.
            w[size - 1] = -5000;
            QTest::addRow("repeated extremes, NaN every third, %d", size) << w;
            QVector<double> n(size, kNaN);
            n[size - 1] = 1.5;
            QTest::addRow("NaN but the last, %d", size) << n;
            QVector<double> z(size, 0.0);
            z[size / 3] = -0.0;
            z[size - 1] = -0.0;
            QTest::addRow("zeros, %d", size) << z;
        }
    }

    void storageScanMatchesPlainLoop()
    {
        QFETCH(QVector<double>, values);
        const IVector3D dims(values.size(), 1, 1);
        auto doubles = MakeStored<CSolutionDoublePrecision>(dims, values);
        auto floats = MakeStored<CSolutionSinglePrecision>(dims, values);
        // expected and kinds are matched by index. The double solution rounds while scanning and
        // so gets throughFloat; the float solution was rounded when it was filled.
        const SValueExtremes expected[2] = {PlainScan(values, true), PlainScan(AsFloats(values), false)};
        CSolution *kinds[2] = {doubles.get(), floats.get()};
        for (int kind = 0; kind < 2; ++kind) {
            CSolution *s = kinds[kind];
            const SValueExtremes &e = expected[kind];
            const QPointF r = s->GetRange(0, true);
            // Bit for bit: the sign of a zero extreme is that of its first occurrence.
            QVERIFY2(SolutionRangesSameBits(r.x(), e.minimum), qPrintable(QStringLiteral("%1 %2").arg(r.x()).arg(e.minimum)));
            QVERIFY2(SolutionRangesSameBits(r.y(), e.maximum), qPrintable(QStringLiteral("%1 %2").arg(r.y()).arg(e.maximum)));
            QCOMPARE(s->GetMinPosition(1), s->IndexToIJK(e.minimumAt));
            QCOMPARE(s->GetMaxPosition(2), s->IndexToIJK(e.maximumAt));
        }
    }

    // Byte solutions report the range of the integers they read.
    void byteRanges()
    {
        QVector<double> patterns = {1.0, 2.0, -1.0}; // bits 0x3F800000, 0x40000000, 0xBF800000
        auto s = MakeStored<CSolutionByteSinglePrecision>(IVector3D(3, 1, 1), patterns);
        // Read as unsigned integers, the patterns put -1.0 on top, because its sign bit is the
        // highest bit. The order of the floats themselves would put the maximum at i = 2.
        QCOMPARE(s->GetRange(0, true), QPointF(1065353216.0, 3212836864.0));
        QCOMPARE(s->GetMinPosition(0), IVector3D(1, 1, 1));
        QCOMPARE(s->GetMaxPosition(0), IVector3D(3, 1, 1));

        auto wide = MakeStored<CSolutionByteDoublePrecision>(IVector3D(2, 1, 1), {-1.0, 1.0});
        // -1.0 is 0xBFF0000000000000.
        QCOMPARE(wide->GetRange(1, true), QPointF(4607182418800017408.0, 13830554455654793216.0));
        QCOMPARE(wide->GetMaxPosition(1), IVector3D(1, 1, 1));
    }

    void rangeLoadsTheValues()
    {
        // The reader supplies n + 1 at storage index n, hence 1 to 27. Asking for the range causes
        // the load, and the position comes from the same scan, so the reader runs once.
        CMemorySolutionReader reader;
        auto s = MakeLazy<CSolutionDoublePrecision>(reader, IVector3D(3, 3, 3));
        QCOMPARE(s->GetRange(0, true), QPointF(1, 27));
        QCOMPARE(s->GetMaxPosition(0), IVector3D(3, 3, 3));
        QCOMPARE(reader.calls.loadRelaxed(), 1);
    }

    // A solution that cannot load keeps its ranges unset; status 2 is tried
    // again on the next request.
    void failedLoadKeepsRangesUnset()
    {
        CMemorySolutionReader reader;
        reader.mode = CMemorySolutionReader::FailedSpace;
        auto s = MakeLazy<CSolutionSinglePrecision>(reader, IVector3D(2, 2, 1));
        // A failed request must not disturb a range that was set by hand. Once the load succeeds,
        // the scan writes all three components, so (-1, 1) gives way to (1, 4).
        s->SetRange(2, QPointF(-1, 1));
        QVERIFY(IsUnsetSolutionRange(s->GetRange(0, true)));
        QCOMPARE(s->GetRange(2, false), QPointF(-1, 1));
        QCOMPARE(s->GetMinPosition(0), IVector3D(1, 1, 1));

        reader.mode = CMemorySolutionReader::Complete;
        QCOMPARE(s->GetRange(0, true), QPointF(1, 4));
        QCOMPARE(s->GetRange(2, false), QPointF(1, 4));
        QCOMPARE(s->GetMaxPosition(0), IVector3D(2, 2, 1));

        CMemorySolutionReader broken;
        broken.mode = CMemorySolutionReader::FailedShort;
        auto failed = MakeLazy<CSolutionSinglePrecision>(broken, IVector3D(2, 2, 1));
        QVERIFY(IsUnsetSolutionRange(failed->GetRange(1, true)));
        QVERIFY(IsUnsetSolutionRange(failed->GetRange(1, true)));
        QCOMPARE(broken.calls.loadRelaxed(), 1);
    }

    void emptyStoredSolution()
    {
        CSolutionDoublePrecision s;
        s.Init(QStringLiteral("empty"), 0, 0, IVector3D(0, 4, 4), IVector3D(2, 3, 4));
        QVERIFY(IsUnsetSolutionRange(s.GetRange(0, true)));
        QCOMPARE(s.GetMinPosition(0), IVector3D(2, 3, 4));
        QCOMPARE(s.GetValueAt(IVector3D(2, 3, 4)), 0.0);
    }

    void subBlocks()
    {
        // Value i + 10 j on (9, 9, 1); the column i = 9, j <= 5 holds only
        // the unset value, and one NaN sits in sub-block 0.
        CFieldSolution s(IVector3D(9, 9, 1), IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64) {
            if (i == 9 && j <= 5)
                return DVector3D(999999.0, 0, 0);
            if (i == 2 && j == 2)
                return DVector3D(kNaN, 0, 0);
            const double v = double(i + 10 * j);
            return DVector3D(v, 0, 0);
        });
        QVERIFY(!s.GetSubBlockFirstData());
        QVERIFY(s.FindSubBlocks(11).isEmpty());
        // Neighbours share their border points: along i they cover 1 to 5, 5 to 9 and 9 to 9. The
        // count along an axis is its length divided by the size, plus one, so 9 / 4 + 1 = 3 for i
        // and j and 1 / 4 + 1 = 1 for k make 9 sub-blocks.
        s.BuildSubBlocks(IVector3D(4, 4, 4));
        QVERIFY(s.GetSubBlockFirstData());
        QCOMPARE(s.GetSubBlockFirstData()->size(), 9);
        QCOMPARE(s.GetSubBlockLastData()->size(), 9);
        QCOMPARE(s.GetSubBlockFirst(0), IVector3D(1, 1, 1));
        QCOMPARE(s.GetSubBlockLast(0), IVector3D(5, 5, 1));
        QCOMPARE(s.GetSubBlockFirst(1), IVector3D(5, 1, 1));
        QCOMPARE(s.GetSubBlockLast(1), IVector3D(9, 5, 1));
        QCOMPARE(s.GetSubBlockFirst(2), IVector3D(9, 1, 1));
        QCOMPARE(s.GetSubBlockLast(2), IVector3D(9, 5, 1));
        QCOMPARE(s.GetSubBlockFirst(3), IVector3D(1, 5, 1));
        QCOMPARE(s.GetSubBlockFirst(8), IVector3D(9, 9, 1));
        QCOMPARE(s.GetSubBlockLast(8), IVector3D(9, 9, 1));
        QCOMPARE(s.GetSubBlockFirst(9), IVector3D(1, 1, 1));
        QCOMPARE(s.GetSubBlockLast(-1), IVector3D(0, 0, 0));

        // Sub-block 0 spans 11 .. 55; 1 spans 15 .. 58 (its i = 9 column is unset).
        QCOMPARE(s.FindSubBlocks(11), (QVector<qint64>{0}));
        // 55 is the value at (5, 5, 1), the corner shared by these four sub-blocks. The search
        // tests intervals and not single values, which is why 58.5, which no point holds, still
        // finds 3 and 4.
        QCOMPARE(s.FindSubBlocks(55), (QVector<qint64>{0, 1, 3, 4}));
        QCOMPARE(s.FindSubBlocks(58.5), (QVector<qint64>{3, 4}));
        // The all-unset sub-block 2 keeps the empty interval (1, 0).
        for (double v : {0.0, 0.5, 1.0, 999999.0, 19.0})
            QVERIFY(!s.FindSubBlocks(v).contains(2));
        QVERIFY(s.FindSubBlocks(999999.0).isEmpty());

        // Built once: another size changes nothing.
        s.BuildSubBlocks(IVector3D(2, 2, 2));
        QCOMPARE(s.GetSubBlockFirstData()->size(), 9);
    }

    void subBlocksOfStoredValues()
    {
        auto s = MakeStored<CSolutionSinglePrecision>(IVector3D(3, 1, 1), {4, 999999.0, -2});
        s->BuildSubBlocks(IVector3D(1, 1, 1));
        // Counts 4 x 2 x 2; the first row of sub-blocks is (1)-(2), (2)-(3), (3)-(3), (4)-(3).
        QCOMPARE(s->GetSubBlockFirstData()->size(), 16);
        QCOMPARE(s->FindSubBlocks(4), (QVector<qint64>{0}));
        QCOMPARE(s->FindSubBlocks(-2), (QVector<qint64>{1, 2}));
        QCOMPARE(s->GetSubBlockFirst(3), IVector3D(4, 1, 1));
        QCOMPARE(s->GetSubBlockLast(3), IVector3D(3, 1, 1));
    }

    void subBlockIntervalsMatchAPlainScan_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<IVector3D>("start");
        QTest::addColumn<IVector3D>("size");
        QTest::newRow("sizes divide the block") << IVector3D(10, 10, 10) << IVector3D(1, 1, 1) << IVector3D(5, 5, 5);
        QTest::newRow("uneven, from (3, 2, 5)") << IVector3D(13, 7, 11) << IVector3D(3, 2, 5) << IVector3D(5, 5, 5);
        QTest::newRow("flat in i") << IVector3D(1, 9, 17) << IVector3D(1, 1, 1) << IVector3D(4, 4, 4);
        QTest::newRow("a size per axis") << IVector3D(12, 8, 9) << IVector3D(1, 1, 1) << IVector3D(3, 2, 4);
    }

    // The intervals are built from rows, in parallel for stored values; they
    // must select the sub-blocks that a scan of each sub-block selects.
    void subBlockIntervalsMatchAPlainScan()
    {
        QFETCH(IVector3D, dims);
        QFETCH(IVector3D, start);
        QFETCH(IVector3D, size);
        const qint64 count = dims.x * dims.y * dims.z;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> uniform(-5.0, 5.0);
        QVector<double> values;
        for (qint64 m = 0; m < count; ++m) {
            const double v = uniform(random);
            values.append(m % 17 == 0 ? 999999.0 : m % 23 == 0 ? kNaN : m == 5 ? kInf : m == 8 ? -kInf : v);
        }
        auto stored = MakeStored<CSolutionDoublePrecision>(dims, values);
        stored->Init(QStringLiteral("values"), 0, 0, dims, start);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // Raises the pool to at least 4 threads so that rows can be scanned in parallel on a small
        // machine too. The old limit is put back before a check can leave the function.
        pool->setMaxThreadCount(qMax(threads, 4));
        stored->BuildSubBlocks(size);
        pool->setMaxThreadCount(threads);
        const QVector<IVector3D> *firsts = stored->GetSubBlockFirstData();
        const QVector<IVector3D> *lasts = stored->GetSubBlockLastData();
        QVERIFY(firsts && lasts);

        QVector<QPointF> intervals;
        for (int b = 0; b < firsts->size(); ++b) {
            const IVector3D f = firsts->at(b);
            const IVector3D l = lasts->at(b);
            double lo = kBig;
            double hi = -kBig;
            for (qint64 k = f.z; k <= l.z; ++k)
                for (qint64 j = f.y; j <= l.y; ++j)
                    for (qint64 i = f.x; i <= l.x; ++i) {
                        // i runs fastest. With the block 13 x 7 x 11 from (3, 2, 5), the point (4,
                        // 3, 5) has index 1 + 13 * (1 + 7 * 0) = 14.
                        const double v = values[int((i - start.x) + dims.x * ((j - start.y) + dims.y * (k - start.z)))];
                        if (v == 999999.0)
                            continue;
                        lo = v < lo ? v : lo;
                        hi = v > hi ? v : hi;
                    }
            // Covers sub-blocks without points, where the loops do not run, as well as those
            // holding just unset values or NaN. With the lower end above the upper one, no probe
            // matches.
            intervals.append(hi >= lo ? QPointF(lo, hi) : QPointF(1.0, 0.0));
        }
        QVector<double> probes{-kInf, kInf, 999999.0, 0.0, 1.0};
        for (double v : values)
            probes << v << v + 1e-3;
        for (double v : probes) {
            QVector<qint64> expected;
            for (int b = 0; b < intervals.size(); ++b)
                if (intervals[b].x() <= v && v <= intervals[b].y())
                    expected.append(b);
            // The vectors are compared whole, so FindSubBlocks also has to return the indexes in
            // ascending order and without repeats.
            QVERIFY2(stored->FindSubBlocks(v) == expected, qPrintable(QString::number(v)));
        }
    }

    void subBlocksNeedASize()
    {
        CFieldSolution s(IVector3D(4, 4, 4), IVector3D(1, 1, 1), [](qint64, qint64, qint64) { return DVector3D(); });
        // A size of 0 along one axis builds nothing and does not use up the one build either: the
        // valid call after it gives 3 x 3 x 3 = 27 sub-blocks.
        s.BuildSubBlocks(IVector3D(0, 4, 4));
        QVERIFY(!s.GetSubBlockFirstData());
        s.BuildSubBlocks(IVector3D(2, 2, 2));
        QCOMPARE(s.GetSubBlockFirstData()->size(), 27);
    }
};

QTEST_GUILESS_MAIN(TestSolutionRanges)
#include "tst_solutionranges.moc"
