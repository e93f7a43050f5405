// Binary PLOT3D files written by the save task: byte for byte against
// hand-laid files, and read back by the CGNS conversion tools.

#include "core/services/taskmanager.h"
#include "grid/gridio/gridio.h"
#include "grid/savegridtask.h"
#include "gridtestutil.h"
#include "plot3dtestfile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cgnslib.h>

#include <cstring>

namespace
{
// The points of the hand-laid files: block b, point (i, j, 1).
DVector3D FixturePoint(int b, qint64 i, qint64 j)
{
    // Point (3, 2) of block 1 is (13, 1, -0.25). Such small whole numbers, halves and quarters are
    // exact in a float too, so float and double blocks can be held against the same fixture.
    return DVector3D(double(i + 10 * b), 0.5 * double(j), -0.25 * b);
}

// Gives a 3 x 2 x 1 block with the same points in either precision. The caller owns it and must
// keep it alive while a save uses the raw pointer.
std::unique_ptr<IGrid> MakeFixtureBlock(int b, bool single)
{
    const auto f = [b](qint64 i, qint64 j, qint64) { return FixturePoint(b, i, j); };
    if (!single)
        return MakeBlock(IVector3D(3, 2, 1), f);
    auto grid = std::make_unique<CGridSinglePrecision>();
    grid->Init(QStringLiteral("memory"), 1, IVector3D(3, 2, 1), IVector3D(1, 1, 1), true);
    grid->AllocateCoordinates(6);
    // i runs fastest: n = 4 gives i = 4 % 3 + 1 = 2 and j = 4 / 3 + 1 = 2.
    for (qint64 n = 0; n < 6; ++n)
        grid->SetPoint(n, f(n % 3 + 1, n / 3 + 1, 1));
    return grid;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers must check
// for that where it matters.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the save the way the grid reader does: on the calling thread.
int Save(const QString &path, int code, const QVector<IGrid *> &grids, const QVector<IVector3D> &first = {},
         const QVector<IVector3D> &last = {})
{
    // With first and last left empty, whole blocks are written; otherwise they hold one inclusive
    // index range per grid.
    CGridIO io;
    io.SaveGrids(path, code, grids, first, last);
    return io.GetStatus();
}

// Reads at any alignment but without a bounds check, so the tests compare the size of the array
// first.
template<typename T>
T Value(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}
} // namespace

// Most tests save through CGridIO and inspect the bytes on disk; the refusals run a CSaveGridTask
// directly so that it can be aborted first. Each run writes into a temporary directory of its own.
class TestSaveGridTask : public QObject
{
    Q_OBJECT

private slots:
    void writesTheHandLaidFile_data()
    {
        // The codes used in this class are 2 (double) and 6 (single) with record markers, 4
        // (double) and 8 (single) without.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("singleGrids");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("double with markers") << 2 << false << "two_blocks_code2.xyz";
        QTest::newRow("single without markers") << 8 << false << "two_blocks_code8.xyz";
        QTest::newRow("float blocks widened") << 2 << true << "two_blocks_code2.xyz";
        QTest::newRow("float blocks as they are") << 8 << true << "two_blocks_code8.xyz";
    }

    void writesTheHandLaidFile()
    {
        QFETCH(int, code);
        QFETCH(bool, singleGrids);
        QFETCH(QString, fixture);
        const QByteArray expected = ReadAll(QStringLiteral(VORNA_TEST_DATA_DIR "/savegrid/") + fixture);
        // An unreadable fixture is reported here, not as a difference in the written file.
        QVERIFY(!expected.isEmpty());
        auto a = MakeFixtureBlock(0, singleGrids);
        auto b = MakeFixtureBlock(1, singleGrids);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xyz");
        QCOMPARE(Save(path, code, {a.get(), b.get()}), int(TaskStatusDone));
        const QByteArray written = ReadAll(path);
        QCOMPARE(written.size(), expected.size());
        // Hex text keeps a mismatch readable in the test log.
        QCOMPARE(written.toHex(), expected.toHex());
    }

    void anIndexRangeWritesItsPointsInOrder()
    {
        auto grid = MakeFixtureBlock(0, false);
        QTemporaryDir dir;
        const QString path = dir.filePath("part.xyz");
        // Both corners are included: i from 2 to 3 and j from 1 to 2, four points.
        QCOMPARE(Save(path, 8, {grid.get()}, {IVector3D(2, 1, 1)}, {IVector3D(3, 2, 1)}), int(TaskStatusDone));
        const QByteArray bytes = ReadAll(path);
        // Block count, three dimensions, then three axes of four floats: 64 bytes, with no markers
        // for code 8.
        QCOMPARE(bytes.size(), 4 + 12 + 3 * 4 * 4);
        QCOMPARE(Value<qint32>(bytes, 0), 1);
        // The dimensions are those of the range, 2 x 2 x 1, not of the 3 x 2 x 1 block.
        QCOMPARE(Value<qint32>(bytes, 4), 2);
        QCOMPARE(Value<qint32>(bytes, 8), 2);
        QCOMPARE(Value<qint32>(bytes, 12), 1);
        const IVector3D order[] = {{2, 1, 1}, {3, 1, 1}, {2, 2, 1}, {3, 2, 1}};
        for (int axis = 0; axis < 3; ++axis) {
            for (int n = 0; n < 4; ++n) {
                const DVector3D p = FixturePoint(0, order[n].x, order[n].y);
                const double want = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                // All x come first, then all y, then all z. The y of the third point is at 16 + (1
                // * 4 + 2) * 4 = 40.
                QCOMPARE(Value<float>(bytes, 16 + (axis * 4 + n) * 4), float(want));
            }
        }
    }

    void doublesAreRoundedForSinglePrecisionCodes()
    {
        // Tenths, thirds and 1e-7 have no exact binary form, so narrowing them to float really
        // rounds.
        const auto f = [](qint64 i, qint64 j, qint64 k) { return DVector3D(0.1 * i, 1.0 / 3.0 * j, 1e-7 * k); };
        auto grid = MakeBlock(IVector3D(2, 2, 2), f);
        QTemporaryDir dir;
        const QString path = dir.filePath("round.xyz");
        QCOMPARE(Save(path, 6, {grid.get()}), int(TaskStatusDone));
        const QByteArray bytes = ReadAll(path);
        // Markers: block count, dimensions, then 3 x 8 floats.
        QCOMPARE(bytes.size(), 12 + 20 + 8 + 96);
        // The first two records take 12 and 20 bytes, so the marker of the coordinate record is at
        // 32 and its data starts at 36. Each axis takes 8 * 4 = 32 bytes.
        QCOMPARE(Value<qint32>(bytes, 32), 96);
        for (qint64 n = 0; n < 8; ++n) {
            const DVector3D p = grid->GetPoint(n);
            QCOMPARE(Value<float>(bytes, 36 + n * 4), float(p.x));
            QCOMPARE(Value<float>(bytes, 36 + 32 + n * 4), float(p.y));
            QCOMPARE(Value<float>(bytes, 36 + 64 + n * 4), float(p.z));
        }
    }

    void refusalsLeaveTheOldFile_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<bool>("inDirectory");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("status");
        // 100 million points fit 32 bits; their 2.4 GB record does not.
        QTest::newRow("record marker too large") << IVector3D(1000, 1000, 100) << true << false << 3;
        // 10^10 points are beyond a 32-bit count.
        QTest::newRow("point count too large") << IVector3D(100000, 100000, 1) << true << false << 3;
        QTest::newRow("coordinates cannot be read") << IVector3D(3, 2, 1) << true << false << 3;
        QTest::newRow("missing directory") << IVector3D(3, 2, 1) << false << false << 3;
        QTest::newRow("aborted") << IVector3D(3, 2, 1) << true << true << 1;
    }

    void refusalsLeaveTheOldFile()
    {
        QFETCH(IVector3D, dims);
        QFETCH(bool, inDirectory);
        QFETCH(bool, abort);
        QFETCH(int, status);
        // A block of a file that is not there: its load fails.
        CGridDoublePrecision grid(MakeGridFileReaderFactory());
        // The dimensions are set by hand rather than read from a file, so the huge rows need no
        // grid of that size.
        grid.Init(QStringLiteral("/nonexistent/grid.xyz"), 0, dims, IVector3D(1, 1, 1), true);
        QTemporaryDir dir;
        const QString path = inDirectory ? dir.filePath("kept.xyz") : dir.filePath("missing/kept.xyz");
        const QByteArray old("the previous grid file");
        if (inDirectory)
            QVERIFY(WriteBytes(path, old));

        CSaveGridTask *task = new CSaveGridTask(nullptr, path, 2, {&grid}, {}, {});
        // Aborting before Run makes the outcome independent of timing.
        if (abort)
            task->Abort();
        QCOMPARE(int(task->Run()), status);
        CTaskManager::Instance()->RemoveTask(task);
        // Deferred deletions normally wait for an event loop, and this test runs none. Sending
        // them by hand lets them happen while the grid the task points to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (inDirectory)
            QCOMPARE(ReadAll(path), old);
        else
            QVERIFY(!QFile::exists(path));
        // Counting the files shows that no partly written one stays beside the old file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), inDirectory ? 1 : 0);
    }

    void noBlocksGiveAnEmptyDimensionRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.xyz");
        QCOMPARE(Save(path, 2, {}), int(TaskStatusDone));
        // A block count of 0 between markers of 4, then a record of length 0, which is just its
        // two markers.
        QCOMPARE(ReadAll(path).toHex(), QByteArray::fromHex("04000000" "00000000" "04000000" "00000000" "00000000").toHex());
    }

    void theCgnsToolsReadTheFileBack_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("options");
        // A PLOT3D file does not describe its own layout, so the options have to match the code:
        // -u for record markers, -d for doubles.
        QTest::newRow("double with markers") << 2 << QStringList{"-u", "-d"};
        QTest::newRow("single without markers") << 8 << QStringList();
        QTest::newRow("double without markers") << 4 << QStringList{"-d"};
    }

    void theCgnsToolsReadTheFileBack()
    {
        QFETCH(int, code);
        QFETCH(QStringList, options);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
        if (tool.isEmpty())
            QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
        // Coordinates that mix indices, and blocks of different shapes, make exchanged axes,
        // indices or blocks show up.
        const auto wave = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(i * 0.75 - 3.0, j * 1.25 + 0.5 * i, k * 2.0 - 0.125 * j);
        };
        const auto other = [](qint64 i, qint64 j, qint64 k) { return DVector3D(-1.0 * i, 4.0 * j, 0.5 * k + i); };
        auto a = MakeBlock(IVector3D(4, 3, 2), wave);
        auto b = MakeBlock(IVector3D(2, 5, 3), other);
        QTemporaryDir dir;
        const QString path = dir.filePath("grid.xyz");
        const QString cgns = dir.filePath("grid.cgns");
        QCOMPARE(Save(path, code, {a.get(), b.get()}), int(TaskStatusDone));
        QProcess p;
        p.start(tool, options + QStringList{path, cgns});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        int fn = 0;
        // CGNS numbers files' bases and zones from 1, hence the literal 1 for the base and the
        // loop over z from 1.
        QCOMPARE(cg_open(QFile::encodeName(cgns).constData(), CG_MODE_READ, &fn), 0);
        int zones = 0;
        QCOMPARE(cg_nzones(fn, 1, &zones), 0);
        QCOMPARE(zones, 2);
        const IGrid *grids[] = {a.get(), b.get()};
        for (int z = 1; z <= 2; ++z) {
            IGrid *grid = const_cast<IGrid *>(grids[z - 1]);
            char name[64];
            cgsize_t size[9];
            QCOMPARE(cg_zone_read(fn, 1, z, name, size), 0);
            const IVector3D d = grid->GetDimensions();
            // A structured zone lists its vertex counts first, then cell and boundary counts; only
            // the vertices are compared.
            QCOMPARE((IVector3D(size[0], size[1], size[2])), d);
            cgsize_t lo[3] = {1, 1, 1};
            cgsize_t hi[3] = {cgsize_t(d.x), cgsize_t(d.y), cgsize_t(d.z)};
            const char *axes[] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
            for (int axis = 0; axis < 3; ++axis) {
                std::vector<double> values(size_t(grid->GetPointCount()));
                // The library converts to the requested type, so float files arrive as doubles as
                // well.
                QCOMPARE(cg_coord_read(fn, 1, z, axes[axis], CGNS_ENUMV(RealDouble), lo, hi, values.data()), 0);
                for (qint64 n = 0; n < grid->GetPointCount(); ++n) {
                    const DVector3D pt = grid->GetPoint(n);
                    const double want = axis == 0 ? pt.x : axis == 1 ? pt.y : pt.z;
                    // For code 8 the expected value takes the same trip through float as the one
                    // in the file.
                    QCOMPARE(values[size_t(n)], code == 8 ? double(float(want)) : want);
                }
            }
        }
        cg_close(fn);
    }
};

// Creates a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestSaveGridTask)
#include "tst_savegridtask.moc"
