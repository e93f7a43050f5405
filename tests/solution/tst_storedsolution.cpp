// The stored solutions: clamped reads, converted copies, the Byte kinds,
// the storage-order point search, and loading through the memory manager and
// a reader, including failed, short and concurrent loads.

#include "solutiontestutil.h"

#include "core/services/memorymanager.h"

#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{
// Selects the unsigned integer as wide as T and copies its bits into a T. A cast would convert the
// number instead: 0x3F800000 has to become 1.0f, not 1065353216.0f.
template <typename T>
T FromBits(typename std::conditional<sizeof(T) == 4, quint32, quint64>::type bits)
{
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A Byte solution whose storage holds the given patterns.
template <typename Kind, typename Bits>
std::unique_ptr<Kind> MakeBytes(const IVector3D &dims, const QVector<Bits> &patterns)
{
    using T = typename Kind::Stored;
    return MakeFilled<Kind>(dims, patterns.size(), [&patterns](qint64 m) { return FromBits<T>(patterns[int(m)]); });
}

// Views a solution through its IMemoryItem base, where these tests read its id, its state and
// whether it was loaded once. The result owns nothing and must not outlive the solution.
IMemoryItem *AsItem(ISolution *solution)
{
    return solution;
}
} // namespace

// The Check templates are private and not slots, so Qt Test doesn't run them by themselves; thin
// slots call them for each precision. Stored solutions are filled in place, while lazy ones refer
// to a CMemorySolutionReader whose mode picks success or one kind of failure and whose counter
// shows how often it was asked. In a complete load the reader delivers n + 1 at storage index n,
// so a 0.0 can be told from loaded data.
class TestStoredSolution : public QObject
{
    Q_OBJECT

private:
    template <typename Kind>
    void CheckClampedReads()
    {
        QFETCH(IVector3D, point);
        QFETCH(double, expected);
        // (3, 2, 1) from (1, 1, 1) holding 0 .. 5.
        auto s = MakeStored<Kind>(IVector3D(3, 2, 1), {0, 1, 2, 3, 4, 5});
        IStructredSolution *i = s.get();
        const DVector3D v(expected, expected, expected);
        QCOMPARE(i->GetValueAt(point), expected);
        QCOMPARE(i->GetPointValue(point), expected);
        QCOMPARE(i->GetValueAt(point.x, point.y, point.z), expected);
        QCOMPARE(i->GetVectorAt(point), v);
        QCOMPARE(i->GetPointVector(point), v);
        QCOMPARE(i->GetVectorAt(point.x, point.y, point.z), v);
        DVector3D out;
        i->GetVectorAt(point, out);
        QCOMPARE(out, v);
        // Cleared before the next call, so the result of the previous overload can't pass for the
        // result of this one.
        out = DVector3D();
        i->GetPointVector(point, out);
        QCOMPARE(out, v);
        out = DVector3D();
        i->GetVectorAt(point.x, point.y, point.z, out);
        QCOMPARE(out, v);
    }

    template <typename Kind>
    void CheckLinearReads()
    {
        QFETCH(qint64, index);
        QFETCH(double, expected);
        auto s = MakeStored<Kind>(IVector3D(3, 2, 1), {0, 1, 2, 3, 4, 5});
        ISolution *i = s.get();
        QCOMPARE(i->GetValue(index), expected);
        QCOMPARE(i->GetVector(index), DVector3D(expected, expected, expected));
        DVector3D out;
        i->GetVector(index, out);
        QCOMPARE(out, DVector3D(expected, expected, expected));
    }

private slots:
    // The point (i, j, 1) holds (i - 1) + 3 * (j - 1), and each axis is clamped by itself: (2, 5,
    // 1) becomes (2, 2, 1) and reads 1 + 3 = 4, not the last value 5.
    void clampedReads_data()
    {
        QTest::addColumn<IVector3D>("point");
        QTest::addColumn<double>("expected");
        QTest::newRow("last point") << IVector3D(3, 2, 1) << 5.0;
        QTest::newRow("past i clamps to the last point") << IVector3D(4, 2, 1) << 5.0;
        QTest::newRow("zeros clamp to the first point") << IVector3D(0, 0, 0) << 0.0;
        QTest::newRow("inside") << IVector3D(2, 2, 1) << 4.0;
        QTest::newRow("past j") << IVector3D(2, 5, 1) << 4.0;
        QTest::newRow("past k") << IVector3D(3, 1, 9) << 2.0;
        QTest::newRow("far below") << IVector3D(-50, 2, -3) << 3.0;
    }

    void clampedReads() { CheckClampedReads<CSolutionSinglePrecision>(); }
    // Qt Test finds the rows by name, so the double slots need their own _data functions; these
    // pass on the rows of the single-precision slots.
    void clampedReadsDouble_data() { clampedReads_data(); }
    void clampedReadsDouble() { CheckClampedReads<CSolutionDoublePrecision>(); }

    // A linear index isn't clamped as a number. It is split into i, j, k first, and each of them
    // is clamped: 7 gives 7 % 3 + 1 = 2, then 7 / 3 % 2 + 1 = 1, then 7 / 6 + 1 = 2, so the read
    // returns 1 and not the last value 5.
    void linearReads_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << qint64(4) << 4.0;
        QTest::newRow("last") << qint64(5) << 5.0;
        // 7 decomposes to (2, 1, 2), clamped to (2, 1, 1).
        QTest::newRow("past the end") << qint64(7) << 1.0;
        // -1 decomposes to (0, 1, 1), clamped to the first point.
        QTest::newRow("minus one") << qint64(-1) << 0.0;
        // 100 decomposes to (2, 2, 17), clamped to (2, 2, 1).
        QTest::newRow("far past the end") << qint64(100) << 4.0;
    }

    void linearReads() { CheckLinearReads<CSolutionSinglePrecision>(); }
    void linearReadsDouble_data() { linearReads_data(); }
    void linearReadsDouble() { CheckLinearReads<CSolutionDoublePrecision>(); }

    void precisions()
    {
        QCOMPARE(CSolutionSinglePrecision().GetPrecision(), 0);
        QCOMPARE(CSolutionDoublePrecision().GetPrecision(), 1);
        QCOMPARE(CSolutionByteSinglePrecision().GetPrecision(), 0);
        QCOMPARE(CSolutionByteDoublePrecision().GetPrecision(), 1);
    }

    void emptyDataIsNullAndLoadsNothing()
    {
        CMemorySolutionReader reader;
        auto single = MakeLazy<CSolutionSinglePrecision>(reader, IVector3D(3, 2, 1));
        auto dbl = MakeLazy<CSolutionDoublePrecision>(reader, IVector3D(3, 2, 1));
        // The pointer getters report what is in memory and do not start a load, unlike the value
        // reads; asking for the converted type first changes nothing.
        QVERIFY(!single->GetDoubleData());
        QVERIFY(!single->GetFloatData());
        QVERIFY(!dbl->GetFloatData());
        QVERIFY(!dbl->GetDoubleData());
        QCOMPARE(reader.calls.loadRelaxed(), 0);
        QCOMPARE(single->GetMemorySize(), qint64(0));
    }

    void convertedCopies()
    {
        auto dbl = MakeStored<CSolutionDoublePrecision>(IVector3D(3, 1, 1), {1e300, 0.1, -2.5});
        float *f = dbl->GetFloatData();
        QVERIFY(f);
        QVERIFY(std::isinf(f[0]) && f[0] > 0);
        QCOMPARE(f[1], 0.1f);
        QCOMPARE(f[2], -2.5f);
        QCOMPARE(dbl->GetFloatData(), f); // kept
        QCOMPARE(dbl->GetValueAt(IVector3D(2, 1, 1)), 0.1); // reads stay on the storage
        // Drops just the converted copy, so f is not used after this point and the next
        // GetFloatData call has to make the copy anew.
        dbl->ReleaseConvertedData();
        QVERIFY(dbl->GetDoubleData()); // the storage stays
        QCOMPARE(dbl->GetFloatData()[1], 0.1f);

        // 16777217 is 2^24 + 1, which a float can't hold, so it is stored as 16777216. The double
        // copy widens the stored floats, so neither that loss nor the one in 0.1 is undone.
        auto single = MakeStored<CSolutionSinglePrecision>(IVector3D(2, 1, 1), {0.1, 16777217.0});
        const double *d = single->GetDoubleData();
        QVERIFY(d);
        QCOMPARE(d[0], double(0.1f));
        QCOMPARE(d[1], 16777216.0);
        QCOMPARE(single->GetValueAt(IVector3D(1, 1, 1)), double(0.1f));
    }

    void byteReads_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<quint64>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("integer");
        // The pattern is read as an unsigned integer, so 0xFFFFFFFF gives 4294967295 and not -1,
        // and the bits of a NaN are an ordinary number.
        QTest::newRow("4 bytes of 1.0f") << false << quint64(0x3F800000u) << 1065353216.0 << qint64(1065353216);
        QTest::newRow("4 bytes all set") << false << quint64(0xFFFFFFFFu) << 4294967295.0 << qint64(4294967295LL);
        QTest::newRow("4 bytes of a NaN") << false << quint64(0x7FC00000u) << 2143289344.0 << qint64(2143289344);
        QTest::newRow("8 bytes of 1.0") << true << quint64(0x3FF0000000000000ull) << 4607182418800017408.0
                                        << qint64(4607182418800017408LL);
        // 2^64 - 1 reads as its nearest double, 2^64; the integer read stays
        // at the top of the 64-bit range.
        QTest::newRow("8 bytes all set") << true << ~quint64(0) << 1.8446744073709552e19
                                         << std::numeric_limits<qint64>::max();
        // 2^63 is exact as a double but one more than the largest qint64, so the integer read is
        // held at the maximum and does not turn negative.
        QTest::newRow("8 bytes, top bit only") << true << (quint64(1) << 63) << 9223372036854775808.0
                                               << std::numeric_limits<qint64>::max();
    }

    void byteReads()
    {
        QFETCH(bool, wide);
        QFETCH(quint64, pattern);
        QFETCH(double, value);
        QFETCH(qint64, integer);
        std::unique_ptr<CSolution> s;
        if (wide)
            s = MakeBytes<CSolutionByteDoublePrecision, quint64>(IVector3D(2, 1, 1), {0, pattern});
        else
            s = MakeBytes<CSolutionByteSinglePrecision, quint32>(IVector3D(2, 1, 1), {0, quint32(pattern)});
        QCOMPARE(s->GetValueAt(IVector3D(2, 1, 1)), value);
        QCOMPARE(s->GetValueAt(IVector3D(7, 1, 1)), value); // clamped like the base kinds
        QCOMPARE(s->GetValue(1), value);
        QCOMPARE(s->GetVectorAt(IVector3D(2, 1, 1)), DVector3D(value, value, value));
        QCOMPARE(s->GetIntegerValue(IVector3D(2, 1, 1)), integer);
        QCOMPARE(s->GetValueAt(IVector3D(1, 1, 1)), 0.0);
    }

    void setValuesConvertsAndStaysInside()
    {
        auto s = MakeStored<CSolutionSinglePrecision>(IVector3D(2, 2, 1), {9, 9, 9, 9});
        const qint32 values[6] = {1, -2, 3, 16777217, 77, 88};
        // More integers than storage: only the storage is written.
        s->SetValues(values, 6);
        QCOMPARE(s->GetValue(0), 1.0);
        QCOMPARE(s->GetValue(1), -2.0);
        QCOMPARE(s->GetValue(2), 3.0);
        QCOMPARE(s->GetValue(3), 16777216.0);
        s->SetValues(values + 4, 1);
        QCOMPARE(s->GetValue(0), 77.0);
        QCOMPARE(s->GetValue(1), -2.0);

        CSolutionDoublePrecision empty;
        empty.SetValues(values, 6); // no storage: nothing written
        QCOMPARE(empty.GetMemorySize(), qint64(0));
    }

    void allocate()
    {
        CSolutionDoublePrecision s;
        s.Init(QStringLiteral("memory"), 0, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1));
        QVERIFY(s.Allocate(2));
        QCOMPARE(s.GetMemorySize(), qint64(16));
        // A refused request also gives up the 16 bytes held before, so no storage of an earlier
        // size remains.
        QVERIFY(!s.Allocate(-1));
        QCOMPARE(s.GetMemorySize(), qint64(0));
        QVERIFY(!s.GetDoubleData());
        // This many doubles need more bytes than a qint64 can count. The request has to fail; a
        // wrapped product could look like a small, valid size.
        QVERIFY(!s.Allocate(std::numeric_limits<qint64>::max()));
        QCOMPARE(s.GetMemorySize(), qint64(0));
    }

    // Stored kinds report their points in storage order (i fastest), unlike
    // the base scan with i outermost.
    void storageOrderPointSearch()
    {
        auto s = MakeStored<CSolutionDoublePrecision>(IVector3D(2, 2, 1), {0, 5, 5, std::nan("")});
        // The vector is longer than the result. The two hits are written from the front, its size
        // stays 10 and the entries behind them keep their -1.
        QVector<IVector3D> points(10, IVector3D(-1, -1, -1));
        QCOMPARE(s->FindPointsInRange(QPointF(4, 6), points), qint64(2));
        QCOMPARE(points.size(), 10);
        QCOMPARE(points.mid(0, 3), (QVector<IVector3D>{{2, 1, 1}, {1, 2, 1}, {-1, -1, -1}}));

        const double inf = std::numeric_limits<double>::infinity();
        QVector<IVector3D> all;
        QCOMPARE(s->FindPointsInRanges({QPointF(-inf, inf)}, all), qint64(3)); // NaN matches nothing
        QVector<IVector3D> untouched(2, IVector3D(7, 7, 7));
        QCOMPARE(s->FindPointsInRanges({}, untouched), qint64(0));
        QCOMPARE(s->FindPointsInRanges({QPointF(6, 7)}, untouched), qint64(0));
        QCOMPARE(untouched, QVector<IVector3D>(2, IVector3D(7, 7, 7)));

        // A stored double is compared as it is, not through a float.
        auto fine = MakeStored<CSolutionDoublePrecision>(IVector3D(1, 1, 1), {0.1});
        QCOMPARE(fine->FindPointsInRange(QPointF(0.1, 0.1), all), qint64(1));
    }

    // The Byte kinds compare the integers they read.
    void bytePointSearch()
    {
        auto s = MakeBytes<CSolutionByteSinglePrecision, quint32>(IVector3D(3, 1, 1), {0x3F800000u, 1u, 7u});
        QVector<IVector3D> points;
        QCOMPARE(s->FindPointsInRange(QPointF(1e9, 2e9), points), qint64(1));
        QCOMPARE(points.at(0), IVector3D(1, 1, 1));
        QCOMPARE(s->FindPointsInRange(QPointF(0.5, 1.5), points), qint64(1));
        QCOMPARE(points.at(0), IVector3D(2, 1, 1));
    }

    void lazyLoad()
    {
        CMemorySolutionReader reader;
        auto s = MakeLazy<CSolutionDoublePrecision>(reader, IVector3D(4, 3, 2));
        // The full size follows from the dimensions and the width of a value, 24 * 8 bytes, and is
        // known before loading; the memory size is what is held now.
        QCOMPARE(s->GetFullSize(), qint64(24 * 8));
        QCOMPARE(s->GetMemorySize(), qint64(0));
        QCOMPARE(s->GetValueAt(IVector3D(2, 1, 1)), 2.0);
        QCOMPARE(s->GetMemorySize(), qint64(24 * 8));
        QCOMPARE(s->GetValue(23), 24.0);
        QCOMPARE(reader.calls.loadRelaxed(), 1);
        QVERIFY(AsItem(s.get())->WasLoadedOnce());

        auto single = MakeLazy<CSolutionByteSinglePrecision>(reader, IVector3D(4, 3, 2));
        QCOMPARE(single->GetFullSize(), qint64(24 * 4));
        QCOMPARE(single->GetValue(0), 1065353216.0); // the bytes of 1.0f
        QCOMPARE(single->GetMemorySize(), qint64(24 * 4));
    }

    // An unloaded solution loads again on its next read.
    void unloadAndReload()
    {
        CMemorySolutionReader reader;
        auto s = MakeLazy<CSolutionSinglePrecision>(reader, IVector3D(5, 2, 1));
        QCOMPARE(s->GetValue(9), 10.0);
        QVERIFY(s->GetDoubleData());
        CMemoryManager::Instance()->UnloadUnused();
        QCOMPARE(s->GetMemorySize(), qint64(0));
        // These getters must not reload: the reader's count of 2 below leaves room for just the
        // first load and the one caused by the value read.
        QVERIFY(!s->GetFloatData());
        QVERIFY(!s->GetDoubleData());
        QCOMPARE(s->GetValue(9), 10.0);
        QCOMPARE(reader.calls.loadRelaxed(), 2);

        // Held: the manager leaves it loaded.
        const qint64 id = AsItem(s.get())->GetId();
        // Acquiring the item protects it from UnloadUnused: the 10 floats, 40 bytes, stay. The
        // release at the end balances the acquire, so the item doesn't remain held.
        CMemoryManager::Instance()->AcquireItem(id);
        CMemoryManager::Instance()->UnloadUnused();
        QCOMPARE(s->GetMemorySize(), qint64(5 * 2 * 4));
        CMemoryManager::Instance()->ReleaseItem(id);
    }

    void destructionUnregisters()
    {
        qint64 id = -1;
        {
            // The solution is registered without a call from the test, and the end of this scope
            // destroys it; the id is saved outside to look it up afterwards.
            CSolutionSinglePrecision s;
            id = AsItem(&s)->GetId();
            QVERIFY(CMemoryManager::Instance()->GetItem(id, false));
        }
        QVERIFY(!CMemoryManager::Instance()->GetItem(id, false));
    }

    // Whatever fails after the storage was allocated, the solution stays
    // empty: no partly read storage is ever served as values.
    void failedLoads_data()
    {
        QTest::addColumn<int>("mode");
        // Tells whether a later read may call the reader again. Lack of memory or space and an
        // unload can pass, so they are retried; a short read, a wrong count or missing storage
        // marks the solution as failed.
        QTest::addColumn<bool>("retried");
        QTest::newRow("out of memory before allocating") << int(CMemorySolutionReader::OutOfMemory) << true;
        QTest::newRow("short read after allocating, status 3") << int(CMemorySolutionReader::FailedShort) << false;
        QTest::newRow("status 2 after allocating") << int(CMemorySolutionReader::FailedSpace) << true;
        // The reader reports success here and in the next row, so the status alone isn't enough:
        // the storage has to match the expected count.
        QTest::newRow("one value too few, status 0") << int(CMemorySolutionReader::ShortCount) << false;
        QTest::newRow("nothing allocated, status 0") << int(CMemorySolutionReader::NoAllocate) << false;
        QTest::newRow("reader unloads inside the load") << int(CMemorySolutionReader::Unloads) << true;
    }

    void failedLoads()
    {
        QFETCH(int, mode);
        QFETCH(bool, retried);
        CMemorySolutionReader reader;
        reader.mode = CMemorySolutionReader::Mode_e(mode);
        auto s = MakeLazy<CSolutionDoublePrecision>(reader, IVector3D(6, 2, 1));
        // Value 0 was written by the readers that fill half before failing.
        QCOMPARE(s->GetValue(0), 0.0);
        QCOMPARE(s->GetValueAt(IVector3D(1, 1, 1)), 0.0);
        QCOMPARE(s->GetVector(0), DVector3D(0, 0, 0));
        QCOMPARE(s->GetMemorySize(), qint64(0));
        QVERIFY(!s->GetDoubleData());
        QVERIFY(!s->GetFloatData());
        const int calls = reader.calls.loadRelaxed();
        QVERIFY(calls >= 1);

        // Status 2 is tried again on the next read; status 3 marks the
        // solution failed for good.
        reader.mode = CMemorySolutionReader::Complete;
        if (retried) {
            QCOMPARE(s->GetValue(3), 4.0);
            QVERIFY(reader.calls.loadRelaxed() > calls);
            QCOMPARE(s->GetMemorySize(), s->GetFullSize());
        } else {
            QCOMPARE(s->GetValue(3), 0.0);
            QCOMPARE(reader.calls.loadRelaxed(), calls);
            QCOMPARE(AsItem(s.get())->GetState(), int(ItemStateFailed));
        }
    }

    void noReader()
    {
        CSolutionSinglePrecision s;
        s.Init(QStringLiteral("nowhere.q"), 0, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
        QCOMPARE(s.GetValueAt(IVector3D(1, 1, 1)), 0.0);
        QCOMPARE(s.GetMemorySize(), qint64(0));
        QCOMPARE(AsItem(&s)->GetState(), int(ItemStateFailed));
    }

    // While the reader fills the storage, no other thread sees a count or
    // the storage.
    void nothingVisibleMidLoad()
    {
        CMemorySolutionReader reader;
        QSemaphore allocated;
        QSemaphore proceed;
        reader.allocated = &allocated;
        reader.proceed = &proceed;
        auto s = MakeLazy<CSolutionDoublePrecision>(reader, IVector3D(10, 10, 10));
        // The load runs in a pool thread and is stopped between allocated and proceed, so this
        // thread can look at the solution while its storage exists but isn't complete.
        QFuture<double> first = QtConcurrent::run([&s]() { return s->GetValue(999); });
        allocated.acquire();
        // Results are collected first and checked after proceed is released. A failing check
        // returns from the function at once, which would destroy the solution, the reader and the
        // semaphores while the other thread still uses them. These four calls must not wait for
        // the load either, or both threads would be stuck.
        const qint64 countMidLoad = s->GetValueCount();
        const qint64 sizeMidLoad = s->GetMemorySize();
        const bool doublesMidLoad = s->GetDoubleData() != nullptr;
        const bool floatsMidLoad = s->GetFloatData() != nullptr;
        proceed.release();
        QCOMPARE(first.result(), 1000.0);
        QCOMPARE(countMidLoad, qint64(0));
        QCOMPARE(sizeMidLoad, qint64(0));
        QVERIFY(!doublesMidLoad);
        QVERIFY(!floatsMidLoad);
        QCOMPARE(s->GetValueCount(), qint64(1000));
        QCOMPARE(reader.calls.loadRelaxed(), 1);
    }

    // Threads reading an unloaded solution at once: one read of the file,
    // and every value seen is whole.
    void concurrentFirstReads_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("load succeeds") << int(CMemorySolutionReader::Complete);
        QTest::newRow("load fails") << int(CMemorySolutionReader::FailedShort);
    }

    void concurrentFirstReads()
    {
        QFETCH(int, mode);
        for (int round = 0; round < 10; ++round) {
            CMemorySolutionReader reader;
            reader.mode = CMemorySolutionReader::Mode_e(mode);
            reader.delayMs = 10;
            auto s = MakeLazy<CSolutionSinglePrecision>(reader, IVector3D(40, 30, 20));
            const qint64 count = 40 * 30 * 20;
            // Counted here and checked after the map, because a failing QCOMPARE inside the lambda
            // would only leave the lambda. Several threads write the counters, so they are atomic.
            std::atomic<int> wrong{0};
            std::atomic<int> zeros{0};
            QVector<int> threads(8);
            std::iota(threads.begin(), threads.end(), 0);
            QtConcurrent::blockingMap(threads, [&](int t) {
                // Staggered starts: some threads arrive while the reader is mid-way.
                QThread::msleep(unsigned(t));
                // The tasks start at their own index and step by 97. Odd ones read by linear index
                // and even ones by point, so both paths race for the load.
                for (qint64 n = t; n < count; n += 97) {
                    const double v = t % 2 ? s->GetValue(n) : s->GetValueAt(s->IndexToIJK(n));
                    // 0.0 is what a failed load reads as, so zeros are counted apart from wrong
                    // values. They are allowed when the load fails and must be absent when it
                    // succeeds.
                    if (v == 0.0)
                        ++zeros;
                    else if (v != reader.Expected(n))
                        ++wrong;
                }
            });
            QCOMPARE(wrong.load(), 0);
            if (mode == CMemorySolutionReader::Complete) {
                QCOMPARE(zeros.load(), 0);
                QCOMPARE(s->GetValueCount(), count);
            } else {
                QCOMPARE(s->GetValueCount(), qint64(0));
            }
            // Holds in both modes: threads arriving during the load don't start their own, and the
            // failure with status 3 isn't tried again.
            QCOMPARE(reader.calls.loadRelaxed(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestStoredSolution)
#include "tst_storedsolution.moc"
