// File-backed grids: the concrete grid made on first use, loading from
// PLOT3D and CGNS files, and the memory item reported through every layer.

#include "core/services/memorymanager.h"
#include "grid/flippedgrid.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmask.h"
#include "grid/starcdgrid.h"
#include "grid/structuredblock.h"
#include "grid/transformgrid.h"

#include "unstructuredreaderdouble.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The hand-laid two-block files: block b, point (i, j, 1).
DVector3D GridMaskFixturePoint(int b, qint64 i, qint64 j)
{
    // Block 1, point (2, 1) is (12, 0.5, -0.25). Multiples of a quarter this small are exact in
    // single precision too, so one set of expected values serves both file precisions.
    return DVector3D(double(i + 10 * b), 0.5 * double(j), -0.25 * b);
}

QString Fixture(const QString &name)
{
    // The macro must expand to a string literal, since it is joined to its neighbour at compile
    // time.
    return QStringLiteral(VORNA_TEST_DATA_DIR "/savegrid/") + name;
}

// An item that only takes an id, to see which id the manager hands out next.
class CProbeItem : public CMemoryItem
{
};
} // namespace

// Follows a CGridMask from Init, which only notes file, block and size, through MakeReady, which
// picks and registers the concrete grid, to the first access to a point, which loads the data.
// Wrapping grids are stacked on the mask to check that points and memory ids pass through them.
class TestGridMask : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every row, so a format code stored for a file in one row cannot
    // decide the result of another.
    void init() { CGridFileCaches::Instance()->ClearCaches(); }

    void concreteGridOfTheFileFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("structured");
        QTest::addColumn<int>("precision"); // -1: no concrete grid
        QTest::newRow("double PLOT3D") << Fixture("two_blocks_code2.xyz") << true << 1;
        QTest::newRow("single PLOT3D") << Fixture("two_blocks_code8.xyz") << true << 0;
        // A structured block gets a single-precision grid even when its file cannot be found.
        QTest::newRow("unknown file, structured") << QString("/nonexistent/grid.xyz") << true << 0;
        // The structured flag must agree with the file: a PLOT3D file asked for as an unstructured
        // zone gives no concrete grid.
        QTest::newRow("PLOT3D as an unstructured zone") << Fixture("two_blocks_code2.xyz") << false << -1;
    }

    void concreteGridOfTheFileFormat()
    {
        QFETCH(QString, file);
        QFETCH(bool, structured);
        QFETCH(int, precision);
        CGridMask mask;
        mask.Init(file, 1, IVector3D(3, 2, 1), IVector3D(1, 1, 1), structured);
        mask.SetId(17);
        // Before MakeReady the mask stands in for itself: it is its own base grid, has no points
        // and reports -1 as memory item.
        QVERIFY(!mask.IsReady());
        QCOMPARE(mask.GetBaseGrid(), static_cast<IGrid *>(&mask));
        QCOMPARE(mask.GetPointCount(), qint64(0));
        QCOMPARE(mask.GetMemoryItemId(), qint64(-1));

        mask.MakeReady();
        const qint64 id = mask.GetMemoryItemId();
        // The second call must change nothing. A repeated registration would use up another id,
        // which the probe below would reveal.
        mask.MakeReady();
        CProbeItem probe;
        // The manager hands out consecutive ids, so the probe's id tells how many registrations
        // came before it. It is unregistered at once because it lives on the stack.
        CMemoryManager::Instance()->RegisterItem(&probe);
        CMemoryManager::Instance()->UnregisterItem(&probe);

        // Ready means that the choice has been made, not that it succeeded: this also holds for
        // the row without a concrete grid.
        QVERIFY(mask.IsReady());
        QCOMPARE(mask.GetGridType(), 0);
        IGrid *concrete = mask.GetConcreteGrid();
        if (precision < 0) {
            QVERIFY(!concrete);
            QCOMPARE(id, qint64(-1));
            QVERIFY(mask.GetBlocks().isEmpty());
            // With nothing to forward to, the mask returns a default point.
            QCOMPARE(mask.GetPoint(IVector3D(1, 1, 1)), DVector3D());
            return;
        }
        QVERIFY(concrete);
        // Registered once: the next id went to the probe.
        QCOMPARE(probe.GetId(), id + 1);
        QCOMPARE(CMemoryManager::Instance()->GetItem(id, false), static_cast<IMemoryItem *>(concrete));
        QCOMPARE(mask.GetPrecision(), precision);
        QCOMPARE(concrete->GetPrecision(), precision);
        QCOMPARE(dynamic_cast<CGridDoublePrecision *>(concrete) != nullptr, precision == 1);
        QCOMPARE(dynamic_cast<CGridSinglePrecision *>(concrete) != nullptr, precision == 0);
        // The id was set on the mask before MakeReady and has to reach the concrete grid, as do
        // the file name and block index from Init.
        QCOMPARE(concrete->GetId(), qint64(17));
        QCOMPARE(concrete->GetName(), file);
        QCOMPARE(concrete->GetBlockIndex(), qint64(1));
        QCOMPARE(mask.GetBaseGrid(), concrete);
        QCOMPARE(mask.GetBlocks(), QVector<IGrid *>{concrete});
    }

    void blocksLoadFromTheirFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("viaCgns");
        QTest::newRow("PLOT3D, double with markers") << Fixture("two_blocks_code2.xyz") << false;
        QTest::newRow("PLOT3D, single") << Fixture("two_blocks_code8.xyz") << false;
        QTest::newRow("structured CGNS") << Fixture("two_blocks_code2.xyz") << true;
    }

    void blocksLoadFromTheirFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, viaCgns);
        // Declared outside the branch so that the converted file exists until both blocks have
        // been read.
        QTemporaryDir dir;
        if (viaCgns) {
            const QString tool = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
            // Only the CGNS row needs the tool; the PLOT3D rows run without it.
            if (tool.isEmpty())
                QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
            const QString cgns = dir.filePath("two.cgns");
            QProcess p;
            p.start(tool, {"-u", "-d", file, cgns});
            // False if the tool did not start or needed more than 60 seconds, so the exit code is
            // read only after a finished run.
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            file = cgns;
        }
        for (int b = 0; b < 2; ++b) {
            CGridMask mask;
            mask.Init(file, b, IVector3D(3, 2, 1), IVector3D(1, 1, 1), true);
            mask.MakeReady();
            // The CGNS file is made from the double-precision fixture, so single precision is
            // expected for the code8 file alone.
            QCOMPARE(mask.GetPrecision(), file.endsWith("code8.xyz") ? 0 : 1);
            CFlippedGrid flipped(&mask);
            CTransformGrid placed(&flipped, STransform());
            // Toggled after the outer layer was built, so this also shows that the outer grid asks
            // the flipped one on each access and holds no earlier copy.
            flipped.ToggleMirror(0);
            for (qint64 j = 1; j <= 2; ++j) {
                for (qint64 i = 1; i <= 3; ++i) {
                    QCOMPARE(mask.GetPoint(i, j, 1), GridMaskFixturePoint(b, i, j));
                    // Mirroring the first axis reverses the index, not the coordinate: with three
                    // points, i = 1 reads point 3. The default transform leaves positions as they
                    // are.
                    QCOMPARE(placed.GetPoint(i, j, 1), GridMaskFixturePoint(b, 4 - i, j));
                }
            }
            // Every layer reports the concrete grid's memory item.
            const qint64 id = mask.GetConcreteGrid()->GetMemoryItemId();
            QVERIFY(id > 0);
            QCOMPARE(mask.GetMemoryItemId(), id);
            QCOMPARE(flipped.GetMemoryItemId(), id);
            QCOMPARE(placed.GetMemoryItemId(), id);
            // The base grid is the next layer down, here the flipped grid, whereas the memory id
            // comes from the innermost one.
            QCOMPARE(placed.GetBaseGrid(), static_cast<IGrid *>(&flipped));
        }
    }

    // Covers both ways to learn a file's format: from its content, when no code was stored, and
    // from a code stored earlier.
    void unstructuredZoneGetsTheGridOfItsFile_data()
    {
        QTest::addColumn<QString>("kind"); // of the file and of the grid it should give
        QTest::addColumn<int>("filedCode"); // a code detection filed before, 0 for none
        QTest::newRow("Star-CD vertex file") << "star" << 0;
        QTest::newRow("file filed as unstructured CGNS") << "cgns" << 46;
        QTest::newRow("file filed as Star-CD") << "star" << 45;
        QTest::newRow("structured file") << "none" << 2;
        QTest::newRow("unrecognised file") << "none" << 0;
    }

    void unstructuredZoneGetsTheGridOfItsFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, filedCode);
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("zone"));
        if (kind == "star" && filedCode == 0) {
            // Fixed 64-byte vertex lines starting at vertex 1.
            QByteArray vertices;
            // Each line is 9 + 54 characters plus the line break, which makes the 64 bytes.
            for (int n = 1; n <= 4; ++n)
                vertices += QByteArray::number(n).rightJustified(9) + QByteArray(" 0.0 0.0 0.0").leftJustified(54) + '\n';
            // Closed at the end of this branch, so the vertices are on disk before the mask looks
            // at the file.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(vertices), qint64(vertices.size()));
        } else if (filedCode == 0) {
            file = Fixture("two_blocks_code2.xyz");
        } else {
            // No file is written at this path, so the stored code is all that the choice of grid
            // can rest on.
            CGridFileCaches::Instance()->StoreFormatCode(file, filedCode);
        }

        STestGridData data;
        data.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
        // Star-CD grids hold boundary vertices and no cells.
        if (kind == "cgns")
            data.cells = {{10, {0, 1, 2, 3}, 0}, {10, {1, 2, 3, 4}, 0}};
        data.boundaryNames = QStringList{QStringLiteral("wall")};
        data.boundaryFaces = {{{0, 1, 2}}};
        // Counts the reads made by the test reader, which shows when loading happens. Declared
        // before the mask, so it outlives it.
        int reads = 0;
        data.reads = &reads;

        CGridMask mask(TestReaderFactory(data));
        mask.Init(file, 0, IVector3D(5, 1, 1), IVector3D(1, 1, 1), false);
        mask.SetId(23);
        mask.MakeReady();
        const qint64 id = mask.GetMemoryItemId();
        mask.MakeReady();
        CProbeItem probe;
        CMemoryManager::Instance()->RegisterItem(&probe);
        CMemoryManager::Instance()->UnregisterItem(&probe);

        QVERIFY(mask.IsReady());
        // For an unstructured zone the mask itself keeps reporting type 0 and precision 0, while
        // its concrete grid reports 2 and 1 below.
        QCOMPARE(mask.GetGridType(), 0);
        QCOMPARE(mask.GetPrecision(), 0);
        IGrid *concrete = mask.GetConcreteGrid();
        QCOMPARE(dynamic_cast<CGridStarCDASCII *>(concrete) != nullptr, kind == "star");
        QCOMPARE(dynamic_cast<CGridCGNS *>(concrete) != nullptr, kind == "cgns");
        if (kind == "none") {
            QVERIFY(!concrete);
            QCOMPARE(id, qint64(-1));
            QCOMPARE(mask.GetBaseGrid(), static_cast<IGrid *>(&mask));
            QCOMPARE(mask.GetPoint(IVector3D(2, 1, 1)), DVector3D());
            // Without a concrete grid the reader is not touched, even when a point is requested.
            QCOMPARE(reads, 0);
            return;
        }
        // Made and registered once, not loaded yet.
        QCOMPARE(probe.GetId(), id + 1);
        QCOMPARE(CMemoryManager::Instance()->GetItem(id, false), dynamic_cast<IMemoryItem *>(concrete));
        // MakeReady and the id lookup must not load the zone; that waits for the first point.
        QCOMPARE(reads, 0);
        QCOMPARE(concrete->GetPrecision(), 1);
        QCOMPARE(concrete->GetGridType(), 2);
        QCOMPARE(concrete->GetId(), qint64(23));
        QCOMPARE(concrete->GetName(), file);
        QCOMPARE(mask.GetBaseGrid(), concrete);
        QCOMPARE(mask.GetBlocks(), QVector<IGrid *>{concrete});

        // The zone's data load on first use, through every layer.
        CFlippedGrid flipped(&mask);
        CTransformGrid placed(&flipped, STransform());
        // Indices count from 1, so i = 5 is the last of the five points, (1, 1, 1), and i = 2 is
        // the second.
        QCOMPARE(placed.GetPoint(IVector3D(5, 1, 1)), DVector3D(1, 1, 1));
        QCOMPARE(mask.GetPoint(IVector3D(2, 1, 1)), DVector3D(1, 0, 0));
        // Two points were requested through different layers, yet the zone was read once.
        QCOMPARE(reads, 1);
        QCOMPARE(mask.GetPointCount(), qint64(5));
        // Two cells for the CGNS kind and none for Star-CD.
        QCOMPARE(mask.GetCellCount(), qint64(data.cells.size()));
        QCOMPARE(*mask.GetBoundaryNameList(true), QStringList{QStringLiteral("wall")});
        QCOMPARE(placed.GetMemoryItemId(), id);
    }

    void zoneWithoutAFactoryReadsItsFile()
    {
        // The file reader is the default: a Star-CD zone loads its vertices.
        const QString file = QStringLiteral(VORNA_TEST_DATA_DIR "/starcd/cube.vrt");
        // No reader factory is passed here, unlike in the test above, so the points come from the
        // real file.
        CGridMask mask;
        mask.Init(file, 0, IVector3D(8, 1, 1), IVector3D(1, 1, 1), false);
        mask.SetId(31);
        mask.MakeReady();
        IGrid *concrete = mask.GetConcreteGrid();
        QVERIFY(dynamic_cast<CGridStarCDASCII *>(concrete));
        // Points 1 and 7 are compared, so a shift in the vertex numbering would show.
        QCOMPARE(mask.GetPoint(IVector3D(1, 1, 1)), DVector3D(0.5, -2.0, 0.0));
        QCOMPARE(mask.GetPoint(IVector3D(7, 1, 1)), DVector3D(1.5, -1.0, 3.0));
        QCOMPARE(concrete->GetPointCount(), qint64(8));
    }

    // The size given to Init must match the block in the file. On a mismatch the grid still
    // becomes ready, but its points read as zero and it offers no coordinate array.
    void aBlockThatDoesNotMatchItsFileReadsZeros()
    {
        CGridMask mask;
        // Block 0 of this file is 3 x 2 x 1, as the loading test uses it; here it is declared as 4
        // x 2 x 1.
        mask.Init(Fixture("two_blocks_code2.xyz"), 0, IVector3D(4, 2, 1), IVector3D(1, 1, 1), true);
        mask.MakeReady();
        // The file holds (2, 0.5, 0) at this point, so zeros cannot be mistaken for loaded data.
        QCOMPARE(mask.GetPoint(IVector3D(2, 1, 1)), DVector3D(0, 0, 0));
        QVERIFY(!mask.GetDoubleCoordinates(0));
    }
};

// A QCoreApplication is enough here, as the grids and the converter process need no window system.
QTEST_GUILESS_MAIN(TestGridMask)
#include "tst_gridmask.moc"
