// Crafted unstructured CGNS files and layouts that made the readers read out
// of bounds, allocate gigabytes from counts the file only declares, or
// overflow on file values: each gives a clear error (or the right grid) while
// the reader asks for no more memory than the file stores.

#include "logcollector.h"

#include "core/debuglog.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/unscgnscountcache.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QtTest>

#include <limits>
#include <vector>

namespace {

QString Crafted(const QString &name)
{
    return QStringLiteral(VORNA_TEST_DATA_DIR "/crafted/") + name;
}

// Records the largest count the reader allocates for, then allocates it.
class CRecordingSink : public CUnstructuredGridArrays
{
public:
    using CUnstructuredGridArrays::CUnstructuredGridArrays;

    bool AllocateCoordinates(qint64 count) override
    {
        Record(count);
        return CUnstructuredGridArrays::AllocateCoordinates(count);
    }
    bool AllocateCells(qint64 count) override
    {
        Record(count);
        return CUnstructuredGridArrays::AllocateCells(count);
    }
    qint64 *AllocateConnectivity(qint64 count) override
    {
        Record(count);
        return CUnstructuredGridArrays::AllocateConnectivity(count);
    }
    qint64 Largest() const { return m_largest; }

private:
    void Record(qint64 count) { m_largest = qMax(m_largest, count); }
    qint64 m_largest = 0;
};

// Counts that a file could never back, as if an earlier count had stored them.
class CHugeCountCache : public IStampedFileCache
{
public:
    bool FindStampedEntry(const QString &, qint64, qint64, qint64 *vertices, qint64 *cells, int *coordinates) override
    {
        *vertices = std::numeric_limits<qint64>::max() / 2 + 1;
        *cells = 1;
        *coordinates = 3;
        return true;
    }
    void StoreStampedEntry(const QString &, qint64, qint64, qint64, qint64, int) override {}
};

// Far more than any of the crafted files stores (they hold a few vertices).
constexpr qint64 kSmallAllocation = 64;

} // namespace

class TestCraftedGrids : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestLog::Start();
        CGridFileCaches::Instance()->ClearCaches();
        CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 2; });
    }
    void cleanup() { TestLog::Stop(); }

    void unstructuredCgns_data();
    void unstructuredCgns();
    void partitionSumsOverflow();
};

void TestCraftedGrids::unstructuredCgns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QString>("message");

    // Zone 1 "A_tet" holds one tetrahedron, zone 2 "B_block" is a 2x2x2
    // structured block whose coordinate arrays have three index directions.
    QTest::newRow("unstructured zone before a structured one")
        << QStringLiteral("uns-then-structured.cgns") << 1 << 0 << qint64(4) << QString();
    QTest::newRow("structured zone refused")
        << QStringLiteral("uns-then-structured.cgns") << 2 << 3 << qint64(0)
        << QStringLiteral("Zone 2 of base 1 (B_block) is a structured zone");
    QTest::newRow("vertices declared, four stored")
        << QStringLiteral("declared-vertices.cgns") << 1 << 3 << qint64(0)
        << QStringLiteral("declares 300000000 vertices, but its coordinate CoordinateX does not hold them");
    QTest::newRow("MIXED cells declared, one stored")
        << QStringLiteral("declared-cells-mixed.cgns") << 1 << 3 << qint64(0)
        << QStringLiteral("declares 200000000 cells, but its cell section 'Cells' holds 1 elements");
    QTest::newRow("connectivity declared, not stored")
        << QStringLiteral("hollow-connectivity.cgns") << 1 << 3 << qint64(0)
        << QStringLiteral("declares 400000000 values but stores only");
    QTest::newRow("element range size overflows")
        << QStringLiteral("range-overflow.cgns") << 1 << 3 << qint64(0)
        << QStringLiteral("declares elements 0..9223372036854775807 but stores 4 connectivity values");
    QTest::newRow("count times nodes overflows")
        << QStringLiteral("count-npe-overflow.cgns") << 1 << 3 << qint64(0)
        << QStringLiteral("declares elements 1..4611686018427387904 but stores 4 connectivity values");
    QTest::newRow("partitions declaring 5e18 vertices each")
        << QStringLiteral("sum-overflow.fvlayout") << 1 << 3 << qint64(0)
        << QStringLiteral("declares 5000000000000000000 vertices, but its coordinate CoordinateX does not hold them");
}

void TestCraftedGrids::unstructuredCgns()
{
    QFETCH(QString, file);
    QFETCH(int, zone);
    QFETCH(int, status);
    QFETCH(qint64, points);
    QFETCH(QString, message);

    CRecordingSink grid(Crafted(file), zone);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), status);
    QVERIFY2(grid.Largest() <= kSmallAllocation, qPrintable(QString::number(grid.Largest())));
    QCOMPARE(grid.GetPointCount(), status == 0 ? points : grid.GetPointCount());
    if (status == 0) {
        QCOMPARE(grid.GetCellCount(), qint64(1));
        QCOMPARE(grid.GetCellPoints(0), QVector<qint64>({0, 1, 2, 3}));
    } else {
        QCOMPARE(grid.GetCellCount(), qint64(0));
        QVERIFY2(TestLog::Logged(message), TestLog::All().constData());
    }

    // The nodal reader counts zone 1 of every partition the same way before
    // it allocates the values.
    if (zone != 1)
        return;
    QStringList partitions;
    QVERIFY(BuildCgnsPartitionList(Crafted(file), &partitions));
    std::vector<double> values;
    qint64 count = -1;
    QCOMPARE(io.ReadNodeScalar(partitions, QStringLiteral("X"), values, &count), status == 0);
    QVERIFY(values.capacity() <= size_t(kSmallAllocation));
    QCOMPARE(count, status == 0 ? points : qint64(0));
}

// A sum over partitions is checked too, even where every partition's own
// count was trusted (here from the count cache).
void TestCraftedGrids::partitionSumsOverflow()
{
    CHugeCountCache cache;
    SetZoneCountCache(&cache);
    CRecordingSink grid(Crafted(QStringLiteral("sum-overflow.fvlayout")), 1);
    CGridIO io;
    const int status = io.ReadCgnsGrid(grid);
    SetZoneCountCache(nullptr);
    QCOMPARE(status, int(CGridIO::LoadFailed));
    QCOMPARE(grid.Largest(), qint64(0));
    QVERIFY2(TestLog::Logged(QStringLiteral("counts of the partitions up to")), TestLog::All().constData());
}

QTEST_GUILESS_MAIN(TestCraftedGrids)
#include "tst_craftedgrids.moc"
