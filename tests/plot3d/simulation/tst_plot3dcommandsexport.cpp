// Blocks of a PLOT3D simulation written as one PLOT3D grid file: the file
// byte for byte against one laid out by hand, read back by the CGNS
// library's converter, which blocks go in, the file name, the question for
// it and the failures.

#include "plot3dcommandsfixture.h"

#include <cgnslib.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace
{
// The selection made under this viewer id is the one an export with the same id has to see, so
// Select and ExportPlot3D are both given it.
const qint64 kPlot3DCommandsExportViewer = 61;

// A file that cannot be opened reads as empty bytes, so a missing export fails the comparison with
// Expected instead of stopping here.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order of the blocks counts, because the result is compared byte for byte. Apart from the
// marker, the variant keeps its defaults.
QByteArray Expected(const QVector<SP3dBlock> &blocks)
{
    SP3dVariant variant;
    variant.marker = 4;
    return BuildPlot3D(variant, blocks);
}
} // namespace

class TestPlot3DCommandsExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectedBlocks();
    void readBackByConverter();
    void whichBlocks_data();
    void whichBlocks();
    void fileName_data();
    void fileName();
    void askedForPath();
    void cancelled();
    void withoutBlocks();
    void failedWriteKeepsOldFile();

private:
    // Lives as long as the test object and is declared before the fixture, so it is destroyed
    // after it. Its prompt transcript carries over from test to test until init clears it.
    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    // Block ids in the order init adds them; the tests name blocks by their position here.
    qint64 m_blocks[3] = {-1, -1, -1};
};

void TestPlot3DCommandsExport::init()
{
    m_fixture.reset(new CCommandsFixture({kPlot3DCommandsExportViewer}));
    QVERIFY(m_fixture->IsValid());
    // The three blocks differ in dimensions and place, so a swapped or repeated block changes the
    // bytes of the file.
    m_blocks[0] = m_fixture->AddBlock(IVector3D(3, 4, 2), DVector3D(0, 0, 0), 0.5);
    m_blocks[1] = m_fixture->AddBlock(IVector3D(2, 2, 5), DVector3D(10, 0, 0), 0.25);
    m_blocks[2] = m_fixture->AddBlock(IVector3D(4, 2, 3), DVector3D(-5, 1, 2), 2.0);
    m_environment.prompt.ClearTranscript();
}

void TestPlot3DCommandsExport::cleanup()
{
    // Frees the fixture before init builds the next: reset(new ...) alone would construct the new
    // one while the old still exists.
    m_fixture.reset();
}

void TestPlot3DCommandsExport::selectedBlocks()
{
    // A face of the middle block is selected too; only blocks count.
    m_fixture->Select(kPlot3DCommandsExportViewer, {m_fixture->Main(kPlot3DCommandsExportViewer, m_blocks[2]), m_fixture->Face(kPlot3DCommandsExportViewer, m_blocks[1], 0),
                                m_fixture->Main(kPlot3DCommandsExportViewer, m_blocks[0])});
    const QString path = m_fixture->FilePath(QStringLiteral("selected.x"));
    QVERIFY(m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, path, true));
    // Block 2 was selected before block 0, yet block 0 is expected first: the file follows the
    // order of the blocks, not of the selection.
    QCOMPARE(ReadAll(path), Expected({m_fixture->Grid(m_blocks[0]), m_fixture->Grid(m_blocks[2])}));
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

void TestPlot3DCommandsExport::readBackByConverter()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
    if (tool.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    const QString grid = m_fixture->FilePath(QStringLiteral("all.x"));
    const QString cgns = m_fixture->FilePath(QStringLiteral("all.cgns"));
    QVERIFY(m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, grid, false));
    QProcess process;
    // The flags tell the converter to expect Fortran unformatted records and double precision.
    // They have to match the layout the export writes.
    process.start(tool, {QStringLiteral("-u"), QStringLiteral("-d"), grid, cgns});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    int file = 0;
    QCOMPARE(cg_open(cgns.toLocal8Bit().constData(), CG_MODE_READ, &file), CG_OK);
    int zones = 0;
    QCOMPARE(cg_nzones(file, 1, &zones), CG_OK);
    QCOMPARE(zones, 3);
    // CGNS counts bases and zones from 1, hence zone - 1 as the index: zone 1 is m_blocks[0].
    for (int zone = 1; zone <= zones; ++zone) {
        const SP3dBlock &expected = m_fixture->Grid(m_blocks[zone - 1]);
        // A CGNS name has up to 32 characters plus the terminator. A structured 3D zone fills nine
        // sizes, of which the first three are the node counts.
        char name[33];
        cgsize_t size[9];
        QCOMPARE(cg_zone_read(file, 1, zone, name, size), CG_OK);
        QCOMPARE(qint64(size[0]), expected.i);
        QCOMPARE(qint64(size[1]), expected.j);
        QCOMPARE(qint64(size[2]), expected.k);
        // Both ends of the range are included and start at 1, so this reads the whole zone, 3 * 4
        // * 2 = 24 nodes for the first block.
        cgsize_t low[3] = {1, 1, 1};
        cgsize_t high[3] = {size[0], size[1], size[2]};
        const char *axes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> values(size_t(expected.Points()));
            QCOMPARE(cg_coord_read(file, 1, zone, axes[axis], CGNS_ENUMV(RealDouble), low, high, values.data()),
                     CG_OK);
            // Exact equality on purpose: the doubles have to pass through both files without
            // rounding.
            QVERIFY(values == expected.xyz[axis]);
        }
    }
    cg_close(file);
}

void TestPlot3DCommandsExport::whichBlocks_data()
{
    // The rows hold positions in m_blocks rather than ids, because Qt Test calls this function
    // before init has added the blocks.
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<bool>("useSelection");
    QTest::addColumn<QVector<int>>("written");

    // Asking for the selection while nothing is selected falls back to all blocks.
    QTest::newRow("nothing selected") << QVector<int>() << true << QVector<int>{0, 1, 2};
    QTest::newRow("selection ignored") << QVector<int>{1} << false << QVector<int>{0, 1, 2};
    QTest::newRow("one block") << QVector<int>{1} << true << QVector<int>{1};
}

void TestPlot3DCommandsExport::whichBlocks()
{
    QFETCH(QVector<int>, selected);
    QFETCH(bool, useSelection);
    QFETCH(QVector<int>, written);
    SelectableList list;
    for (int n : selected)
        list.append(m_fixture->Main(kPlot3DCommandsExportViewer, m_blocks[n]));
    m_fixture->Select(kPlot3DCommandsExportViewer, list);
    QVector<SP3dBlock> grids;
    for (int n : written)
        grids.append(m_fixture->Grid(m_blocks[n]));
    const QString path = m_fixture->FilePath(QStringLiteral("which.x"));
    QVERIFY(m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, path, useSelection));
    QCOMPARE(ReadAll(path), Expected(grids));
}

void TestPlot3DCommandsExport::fileName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");

    // ".x" is added only to a name without a suffix; the dot in "case.v2" belongs to the directory
    // and does not count as one.
    QTest::newRow("no suffix") << "out" << "out.x";
    QTest::newRow("own suffix") << "out.grid" << "out.grid";
    QTest::newRow("dotted directory") << "case.v2/out" << "case.v2/out.x";
}

void TestPlot3DCommandsExport::fileName()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QVERIFY(QDir(m_fixture->FilePath(QString())).mkpath(QStringLiteral("case.v2")));
    QVERIFY(m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, m_fixture->FilePath(given), true));
    QVERIFY(QFile::exists(m_fixture->FilePath(written)));
    // The name without the suffix must not be left behind as a second file.
    if (given != written)
        QVERIFY(!QFile::exists(m_fixture->FilePath(given)));
}

void TestPlot3DCommandsExport::askedForPath()
{
    const QString path = m_fixture->FilePath(QStringLiteral("chosen"));
    // The answer has to be queued before the export, which asks because its path is empty. It has
    // no suffix, so ".x" is added to a chosen name too.
    m_environment.prompt.QueueFiles({path});
    QVERIFY(m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, QString(), true));
    QCOMPARE(m_environment.prompt.Transcript().size(), 1);
    QCOMPARE(m_environment.prompt.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(m_environment.prompt.Transcript().first().title, QStringLiteral("Select grid file"));
    QCOMPARE(ReadAll(path + QStringLiteral(".x")).size(), Expected({m_fixture->Grid(m_blocks[0]),
                                                                    m_fixture->Grid(m_blocks[1]),
                                                                    m_fixture->Grid(m_blocks[2])})
                                                               .size());
}

void TestPlot3DCommandsExport::cancelled()
{
    // No answer is queued, so the question comes back without a file and the export gives up.
    QVERIFY(!m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, QString(), true));
    QCOMPARE(m_environment.prompt.Transcript().size(), 1);
    // The three files are the fixture's own, one "block<id>.x" for each block; a fourth would come
    // from the export.
    QCOMPARE(QDir(m_fixture->FilePath(QString())).entryList({QStringLiteral("*.x")}, QDir::Files).size(), 3);
}

void TestPlot3DCommandsExport::withoutBlocks()
{
    m_fixture.reset();
    m_fixture.reset(new CCommandsFixture({kPlot3DCommandsExportViewer}));
    // With no block to write the export fails before it asks for a path, although none was given.
    QVERIFY(!m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, QString(), true));
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

void TestPlot3DCommandsExport::failedWriteKeepsOldFile()
{
    const QString path = m_fixture->FilePath(QStringLiteral("kept.x"));
    QVERIFY(WriteBytes(path, QByteArray("old grid")));
    // The first block's grid file is cut short: its coordinates cannot be read.
    const QString blockFile = m_fixture->FilePath(QStringLiteral("block%1.x").arg(m_blocks[0]));
    // The 24 nodes of this block have 72 coordinates, which need 288 bytes even at four bytes
    // each, so 40 bytes cannot hold them.
    QVERIFY(WriteBytes(blockFile, ReadAll(blockFile).left(40)));
    // Without this the export could take the grid from memory and never meet the shortened file.
    CGridManager::Instance()->ClearCaches();
    QVERIFY(!m_fixture->Simulation()->ExportPlot3D(kPlot3DCommandsExportViewer, path, false));
    QCOMPARE(ReadAll(path), QByteArray("old grid"));
}

QTEST_MAIN(TestPlot3DCommandsExport)
#include "tst_plot3dcommandsexport.moc"
