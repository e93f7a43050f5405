// Structured blocks: index arithmetic, coordinate access, loading through
// the memory manager, memory accounting and concurrent first reads.

#include "core/services/memorymanager.h"
#include "grid/structuredblock.h"

#include "gridtestutil.h"

#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <type_traits>

namespace {

// Atomic because the handler can be entered from several threads at once, as in
// concurrentFirstReads.
QAtomicInt g_invalidIndexMessages;

// Takes the place of the usual message output for the whole run. Messages without the searched
// text are dropped, so a test sees them neither in the count nor in the log.
void CountingHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("Invalid Index")))
        g_invalidIndexMessages.fetchAndAddOrdered(1);
}

// A block registered with the memory manager whose coordinates come from a
// reader double, as the file-backed grid sets one up.
template <typename Block>
std::unique_ptr<Block> MakeLazyBlock(CMemoryGridReader &reader, const IVector3D &dims,
                                     const IVector3D &minIndex = IVector3D(1, 1, 1))
{
    // The block gets its reader from the factory of the double, so callers declare the reader
    // before the block; locals are destroyed in reverse order and the reader then outlives it.
    auto grid = std::make_unique<Block>(reader.Factory());
    // The manager is given a raw pointer; ownership stays with the unique_ptr returned to the
    // test.
    CMemoryManager::Instance()->RegisterItem(grid.get());
    grid->Init(QStringLiteral("lazy.x"), 1, dims, minIndex, true);
    grid->SetId(7);
    return grid;
}

// Allocates count points twice, writing every value in between, and says
// whether each allocation started with all three arrays at zero.
template <typename Block>
bool CoordinatesStartZero(qint64 count)
{
    // One block serves both rounds, so the second allocation has to clear the ones written during
    // the first.
    Block grid;
    for (int round = 0; round < 2; ++round) {
        if (!grid.AllocateCoordinates(count))
            return false;
        for (int a = 0; a < 3; ++a) {
            // Picks the array of the block's own precision, since the other getter would return a
            // converted copy. The two branches return different pointer types, which a single
            // lambda can only do with if constexpr.
            auto *values = [&] {
                if constexpr (std::is_same<Block, CGridDoublePrecision>::value)
                    return grid.GetDoubleCoordinates(a);
                else
                    return grid.GetFloatCoordinates(a);
            }();
            // With a count of 0 a null pointer is accepted, and the loop below never reads it.
            if (count > 0 && !values)
                return false;
            for (qint64 n = 0; n < count; ++n) {
                if (values[n] != 0)
                    return false;
                // Dirties the memory for the next round. It also exposes overlapping arrays,
                // because the check of the next axis would then meet a 1.
                values[n] = 1;
            }
        }
    }
    return true;
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qInstallMessageHandler(CountingHandler); }
    // QtTest calls this before each row as well as each test, so a message count never carries
    // over.
    void init() { g_invalidIndexMessages.storeRelaxed(0); }

    void newBlockDefaults()
    {
        CGridDoublePrecision grid;
        QCOMPARE(grid.GetId(), qint64(-1));
        QCOMPARE(grid.GetDimensions(), IVector3D(0, 0, 0));
        QCOMPARE(grid.GetMinIndex(), IVector3D(1, 1, 1));
        QCOMPARE(grid.GetPrecision(), 1);
        QCOMPARE(grid.GetGridType(), 0);
        QVERIFY(grid.IsStructured());
        // A block with no points is not flat, although none of its dimensions exceeds 1.
        QVERIFY(!grid.IsFlat());
        const double big = std::numeric_limits<double>::max();
        // The range of no points is inverted, with the largest double as its low end and the
        // negative of it as its high end, so the first real value can replace both.
        QCOMPARE(grid.GetCoordinateRange(0, false), QPointF(big, -big));
        QCOMPARE(grid.GetBlocks(), QVector<IGrid *>{&grid});
        QVERIFY(grid.GetBaseGrid() == &grid);
        CGridSinglePrecision single;
        QCOMPARE(single.GetPrecision(), 0);
    }

    // The grid id and the memory-item id share a name but never a value.
    void gridIdAndMemoryItemIdStayApart()
    {
        CMemoryGridReader reader;
        auto grid = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(2, 2, 2));
        // Replaces the 7 set by the helper. The calls below show that the pointer type selects the
        // id: GetId through IMemoryItem gives the manager's id, through the block it gives 1234.
        grid->SetId(1234);
        IMemoryItem *item = grid.get();
        QVERIFY(item->GetId() != 1234);
        QCOMPARE(item->GetId(), grid->GetMemoryItemId());
        QVERIFY(CMemoryManager::Instance()->GetItem(item->GetId(), false) == item);
        QCOMPARE(grid->GetId(), qint64(1234));
    }

    void counts_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("cells");
        QTest::addColumn<qint64>("edges");
        QTest::addColumn<qint64>("faces");
        QTest::addColumn<IVector3D>("cellDims");
        QTest::addColumn<bool>("flat");
        // Edges are summed per direction: 4*4*3 + 5*3*3 + 5*4*2 = 48 + 45 + 40 = 133. Faces
        // likewise: 5*3*2 + 4*4*2 + 4*3*3 = 30 + 32 + 36 = 98.
        QTest::newRow("5x4x3") << IVector3D(5, 4, 3) << qint64(60) << qint64(24) << qint64(133) << qint64(98)
                               << IVector3D(4, 3, 2) << false;
        // A direction with a single point still counts as one cell, so cells are 4*1*2 = 8. The
        // edges include that direction too: 12 along i, 5*1*3 = 15 along j and 10 along k make 37.
        QTest::newRow("5x1x3 single j layer") << IVector3D(5, 1, 3) << qint64(15) << qint64(8) << qint64(37)
                                              << qint64(30) << IVector3D(4, 1, 2) << true;
        QTest::newRow("5x5x1 flat") << IVector3D(5, 5, 1) << qint64(25) << qint64(16) << qint64(65) << qint64(56)
                                    << IVector3D(4, 4, 1) << true;
        // Has the same cells and cell dimensions as the 5x5x1 row; the flat flag must therefore
        // come from the point dimensions, not from the cell dimensions.
        QTest::newRow("5x5x2 volume") << IVector3D(5, 5, 2) << qint64(50) << qint64(16) << qint64(105)
                                      << qint64(72) << IVector3D(4, 4, 1) << false;
    }

    void counts()
    {
        QFETCH(IVector3D, dims);
        CGridDoublePrecision grid;
        grid.Init(QStringLiteral("g"), 1, dims, IVector3D(1, 1, 1), true);
        QTEST(grid.GetPointCount(), "points");
        QTEST(grid.GetCellCount(), "cells");
        QTEST(grid.GetEdgeCount(), "edges");
        QTEST(grid.GetFaceCount(), "faces");
        QTEST(grid.GetCellDimensions(), "cellDims");
        QTEST(grid.IsFlat(), "flat");
        QCOMPARE(grid.IsVolume(), !grid.IsFlat());
    }

    void coordinatesStartZero_data()
    {
        QTest::addColumn<bool>("doubles");
        QTest::addColumn<qint64>("count");
        QTest::newRow("doubles, none") << true << qint64(0);
        QTest::newRow("doubles, a few") << true << qint64(5);
        // Large enough to be asked for large pages.
        QTest::newRow("doubles, many") << true << qint64(700000);
        QTest::newRow("floats, a few") << false << qint64(5);
        // Twice the count of the doubles row at half the size per value, so both rows ask for
        // 5,600,000 bytes per array.
        QTest::newRow("floats, many") << false << qint64(1400000);
    }

    void coordinatesStartZero()
    {
        QFETCH(bool, doubles);
        QFETCH(qint64, count);
        QVERIFY(doubles ? CoordinatesStartZero<CGridDoublePrecision>(count)
                        : CoordinatesStartZero<CGridSinglePrecision>(count));
    }

    void indexArithmetic_data()
    {
        QTest::addColumn<IVector3D>("minIndex");
        QTest::newRow("from one") << IVector3D(1, 1, 1);
        QTest::newRow("from zero") << IVector3D(0, 0, 0);
        QTest::newRow("shifted") << IVector3D(3, -2, 5);
    }

    void indexArithmetic()
    {
        QFETCH(IVector3D, minIndex);
        const IVector3D dims(5, 4, 3);
        // Each coordinate depends on one index alone, so no two points are equal and a mix-up of
        // indices cannot pass unnoticed.
        auto grid = MakeBlock(dims, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, 10 * j, 100 * k); });
        // Set after the points are filled in: it only renumbers them. The linear order stays, so
        // with (3, -2, 5) point 0 is (3, -2, 5), point 5 is (3, -1, 5) and the last point is (7,
        // 1, 7).
        grid->SetMinIndex(minIndex);
        QCOMPARE(grid->GetIJK(0), minIndex);
        QCOMPARE(grid->GetIJK(dims.x), minIndex + IVector3D(0, 1, 0));
        QCOMPARE(grid->GetIJK(dims.x * dims.y), minIndex + IVector3D(0, 0, 1));
        QCOMPARE(grid->GetLastIndex(), minIndex + dims - IVector3D(1, 1, 1));
        QCOMPARE(grid->GetFirstIndex(), minIndex);
        QVERIFY(grid->Contains(grid->GetLastIndex().x, grid->GetLastIndex().y, grid->GetLastIndex().z));
        QVERIFY(!grid->Contains(grid->GetLastIndex().x + 1, minIndex.y, minIndex.z));
        QVERIFY(!grid->IsInside(minIndex.x, minIndex.y - 1, minIndex.z));
        QCOMPARE(grid->MirrorIndex(0, minIndex.x), minIndex.x + dims.x - minIndex.x);
        // Every point reads the same by linear index and by its (i, j, k).
        for (qint64 n = 0; n < grid->GetPointCount(); ++n) {
            const IVector3D ijk = grid->GetIJK(n);
            QCOMPARE(grid->GetPoint(ijk), grid->GetPoint(n));
            QCOMPARE(grid->GetPoint(ijk.x, ijk.y, ijk.z), grid->GetPoint(n));
        }
        // Cell index counts cells from the minimum index, i fastest.
        const IVector3D last = grid->GetLastIndex();
        QCOMPARE(grid->GetCellIndex(minIndex.x, minIndex.y, minIndex.z), qint64(0));
        // A cell is named by its lowest corner, so the last cell starts one before the last point
        // on each axis. Counted from the minimum that is (3, 2, 1), and (1 * 3 + 2) * 4 + 3 = 23
        // of 24 cells.
        QCOMPARE(grid->GetCellIndex(last.x - 1, last.y - 1, last.z - 1), grid->GetCellCount() - 1);
        // One step in j skips a row of cells, which is 4 long for 5 points.
        QCOMPARE(grid->GetCellIndex(minIndex.x, minIndex.y + 1, minIndex.z), qint64(4));
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 0);
    }

    void mirrorIndexOfTenPoints()
    {
        CGridDoublePrecision grid;
        grid.Init(QString(), 0, IVector3D(10, 2, 2), IVector3D(1, 1, 1), true);
        // On ten points counted from 1 the mirror of i is 11 - i, so the ends change places. On
        // the two points of axis 1 it is 3 - j.
        QCOMPARE(grid.MirrorIndex(0, 1), qint64(10));
        QCOMPARE(grid.MirrorIndex(0, 10), qint64(1));
        QCOMPARE(grid.MirrorIndex(1, 1), qint64(2));
    }

    // A read outside the loaded arrays logs and gives zeros, by every form.
    void invalidIndex_data()
    {
        QTest::addColumn<int>("form");
        // The order has to match the case numbers in invalidIndex, since the row number is all
        // that links a name to the call it describes.
        const char *names[] = {"GetPoint(n)",        "GetPoint(ijk)",         "GetPoint(i,j,k)",
                               "GetPoint(n,out)",    "GetPoint(ijk,out)",     "GetPoint(i,j,k,out)",
                               "GetCoordinates(n)",  "GetCoordinates(ijk)",   "GetCoordinates(i,j,k)"};
        for (int form = 0; form < 9; ++form)
            QTest::newRow(names[form]) << form;
    }

    void invalidIndex()
    {
        QFETCH(int, form);
        auto grid = MakeBlock(IVector3D(5, 4, 3), Lattice(1.0));
        const qint64 n = grid->GetPointCount();     // one past the end
        // Here i and j are valid and k is one layer too far: 3 * 5 * 4 = 60, which equals n. All
        // nine forms therefore miss by the same single point.
        const IVector3D ijk(1, 1, 4);               // linear index n
        // Starts at a value other than zero, so an output form that returns without writing fails
        // the comparison.
        DVector3D out(7, 7, 7);
        switch (form) {
        case 0: out = grid->GetPoint(n); break;
        case 1: out = grid->GetPoint(ijk); break;
        case 2: out = grid->GetPoint(ijk.x, ijk.y, ijk.z); break;
        case 3: grid->GetPoint(n, out); break;
        case 4: grid->GetPoint(ijk, out); break;
        case 5: grid->GetPoint(ijk.x, ijk.y, ijk.z, out); break;
        case 6: grid->GetCoordinates(n, out); break;
        case 7: grid->GetCoordinates(ijk, out); break;
        default: grid->GetCoordinates(ijk.x, ijk.y, ijk.z, out); break;
        }
        QCOMPARE(out, DVector3D(0, 0, 0));
        // Exactly one message per read: a form that passes its request on to another must not log
        // a second time.
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 1);
        // The last point itself is fine.
        QCOMPARE(grid->GetPoint(n - 1), DVector3D(4, 3, 2));
        // The cast selects the linear-index overload. A negative index has to be caught as well as
        // one past the end, which brings the count to 2.
        grid->GetPoint(qint64(-1));
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 2);
    }

    void memorySizeAndSingleRead_data()
    {
        QTest::addColumn<bool>("isDouble");
        QTest::addColumn<qint64>("bytes");
        // 1000 points with three coordinates each take 3000 * 8 = 24000 bytes as doubles and 3000
        // * 4 = 12000 as floats.
        QTest::newRow("double") << true << qint64(24000);
        QTest::newRow("single") << false << qint64(12000);
    }

    void memorySizeAndSingleRead()
    {
        QFETCH(bool, isDouble);
        QFETCH(qint64, bytes);
        CMemoryGridReader reader;
        std::unique_ptr<CGrid> grid;
        if (isDouble)
            grid = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(10, 10, 10));
        else
            grid = MakeLazyBlock<CGridSinglePrecision>(reader, IVector3D(10, 10, 10));
        QCOMPARE(grid->GetMemorySize(), qint64(0));
        QCOMPARE(grid->GetFullSize(), bytes);
        // Asking for an array does not start a load. It returns null on an unloaded block, whereas
        // GetPoint below loads the block first.
        QVERIFY(!grid->GetFloatCoordinates(0));
        QVERIFY(!grid->GetDoubleCoordinates(0));
        QCOMPARE(grid->GetMemorySize(), qint64(0));

        QCOMPARE(grid->GetPoint(qint64(999)), CMemoryGridReader::Expected(999));
        QCOMPARE(grid->GetPoint(IVector3D(1, 1, 1)), CMemoryGridReader::Expected(0));
        QCOMPARE(grid->GetMemorySize(), bytes);
        QCOMPARE(reader.calls.loadRelaxed(), 1);
        // Load reports success with 0 and leaves a loaded block as it is, so the reader is still
        // at one call.
        QCOMPARE(grid->Load(), 0);
        QCOMPARE(reader.calls.loadRelaxed(), 1);

        // Unloading gives the memory back but keeps the block usable: the next GetPoint runs the
        // reader a second time.
        grid->Unload();
        QCOMPARE(grid->GetMemorySize(), qint64(0));
        QCOMPARE(grid->GetPoint(qint64(5)), CMemoryGridReader::Expected(5));
        QCOMPARE(reader.calls.loadRelaxed(), 2);
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 0);
    }

    // A block whose minimum index is not 1 still counts its own points and
    // is read once.
    void fullSizeWithShiftedMinimumIndex()
    {
        CMemoryGridReader reader;
        auto grid = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(4, 3, 2), IVector3D(0, 0, 0));
        QCOMPARE(grid->GetFullSize(), qint64(24 * 24));
        // Counted from zero, (3, 2, 1) is the last of the 24 points: (1 * 3 + 2) * 4 + 3 = 23.
        QCOMPARE(grid->GetPoint(IVector3D(3, 2, 1)), CMemoryGridReader::Expected(23));
        QCOMPARE(grid->Load(), 0);
        QCOMPARE(reader.calls.loadRelaxed(), 1);
    }

    void failedLoadLeavesBlockUnloaded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("callsAfterSecondRead");
        // Out of memory is worth another try; a failed read is final.
        QTest::newRow("out of memory") << int(CMemoryGridReader::OutOfMemory) << 2;
        QTest::newRow("short read") << int(CMemoryGridReader::Failed) << 1;
        QTest::newRow("too few points") << int(CMemoryGridReader::ShortCount) << 1;
    }

    void failedLoadLeavesBlockUnloaded()
    {
        QFETCH(int, mode);
        CMemoryGridReader reader;
        reader.mode = CMemoryGridReader::Mode_e(mode);
        auto grid = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(6, 5, 4));
        // A read whose load fails gives zeros just like an invalid index, but without the message;
        // the zero count at the end of the test tells the two apart.
        QCOMPARE(grid->GetPoint(qint64(3)), DVector3D(0, 0, 0));
        QCOMPARE(grid->GetLoadedPointCount(), qint64(0));
        QCOMPARE(grid->GetMemorySize(), qint64(0));
        QVERIFY(!grid->GetDoubleCoordinates(0));
        QCOMPARE(reader.calls.loadRelaxed(), 1);
        QCOMPARE(grid->GetPoint(qint64(3)), DVector3D(0, 0, 0));
        // The second GetPoint calls the reader again after running out of memory, giving 2 calls.
        // After the other failures the block remembers the result and stays at 1.
        QTEST(reader.calls.loadRelaxed(), "callsAfterSecondRead");
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 0);
    }

    void blockWithoutReaderFails()
    {
        CGridDoublePrecision grid;
        grid.Init(QStringLiteral("none.x"), 1, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
        // The default constructor supplies no reader, so Load has nothing to call and returns a
        // code other than the 0 of success.
        QCOMPARE(grid.Load(), 3);
        QCOMPARE(grid.GetLoadedPointCount(), qint64(0));
    }

    void convertedCopies()
    {
        CMemoryGridReader reader;
        auto dbl = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(3, 1, 1));
        QVERIFY(!dbl->GetFloatCoordinates(1)); // not loaded: nothing made
        // This read is what loads the block. SetPoint comes after it and before the first
        // successful float request, so the copy is made from the changed values.
        dbl->GetPoint(qint64(0));
        dbl->SetPoint(1, DVector3D(0.1, 1.0 / 3.0, 1e300));
        float *f = dbl->GetFloatCoordinates(1);
        QVERIFY(f);
        QCOMPARE(f[1], float(1.0 / 3.0));
        QVERIFY(dbl->GetFloatCoordinates(1) == f); // kept
        QCOMPARE(dbl->GetMemorySize(), qint64(3 * 24)); // copies not counted
        // 1e300 is far beyond the range of a float, so getting it back shows that the block's own
        // doubles are returned and not values that went through the float copy.
        QCOMPARE(dbl->GetDoubleCoordinates(2)[1], 1e300);
        dbl->ReleaseDerivedArrays();
        QVERIFY(dbl->GetDoubleCoordinates(0)); // own arrays stay

        CMemoryGridReader reader2;
        auto single = MakeLazyBlock<CGridSinglePrecision>(reader2, IVector3D(3, 1, 1));
        single->GetPoint(qint64(0));
        single->SetPoint(2, DVector3D(0.1, 2.5, -3.0));
        // The block stores floats, so 0.1 comes back as the nearest float widened to double, not
        // as 0.1 itself. 2.5 and -3.0 are exact in both types.
        QCOMPARE(single->GetPoint(qint64(2)), DVector3D(double(0.1f), 2.5, -3.0));
        double *d = single->GetDoubleCoordinates(0);
        QVERIFY(d);
        QCOMPARE(d[2], double(0.1f));
        single->SetPoint(3, DVector3D(1, 1, 1)); // past the end: ignored
        QCOMPARE(single->GetPoint(qint64(2)).y, 2.5);
    }

    // Threads reading a block while it loads see the whole data or nothing.
    void concurrentFirstReads_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("load succeeds") << int(CMemoryGridReader::Complete);
        QTest::newRow("load fails") << int(CMemoryGridReader::Failed);
    }

    void concurrentFirstReads()
    {
        QFETCH(int, mode);
        // Which threads meet the load half done depends on timing, so the race is repeated with a
        // fresh reader and block each round.
        for (int round = 0; round < 20; ++round) {
            CMemoryGridReader reader;
            reader.mode = CMemoryGridReader::Mode_e(mode);
            // Longer than the largest start delay of 7 ms, so late threads can arrive while the
            // reader is still at work.
            reader.delayMs = 10;
            auto grid = MakeLazyBlock<CGridDoublePrecision>(reader, IVector3D(40, 30, 20));
            const qint64 count = grid->GetPointCount();
            std::atomic<int> wrong{0};
            std::atomic<int> zeros{0};
            QVector<int> threads(8);
            std::iota(threads.begin(), threads.end(), 0);
            // Blocks until all eight items are done, which is why the lambda may capture locals by
            // reference and the counters can be checked right after it.
            QtConcurrent::blockingMap(threads, [&](int t) {
                // Staggered starts: some threads arrive while the reader is mid-way.
                QThread::msleep(unsigned(t));
                // Thread t reads points t, t + 97, t + 194 and so on. The offsets stay below 97,
                // so no point is read by two threads.
                for (qint64 n = t; n < count; n += 97) {
                    const DVector3D p = grid->GetPoint(n);
                    // Zeros are counted apart because they are the proper answer when the load
                    // fails. This needs a reader whose expected points are never all zero,
                    // including point 0, which thread 0 reads.
                    if (p == DVector3D(0, 0, 0))
                        ++zeros;
                    else if (!(p == CMemoryGridReader::Expected(n)))
                        ++wrong;
                }
            });
            QCOMPARE(wrong.load(), 0);
            if (mode == CMemoryGridReader::Complete) {
                QCOMPARE(zeros.load(), 0);
                QCOMPARE(grid->GetLoadedPointCount(), count);
            } else {
                QCOMPARE(grid->GetLoadedPointCount(), qint64(0));
            }
            // Holds for both modes: threads that arrive during the load share its result, and a
            // failed read is not tried again by the reads that follow.
            QCOMPARE(reader.calls.loadRelaxed(), 1);
        }
        QCOMPARE(g_invalidIndexMessages.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
