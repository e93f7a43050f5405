// Streamline seeds given by grid indices placed on the blocks of the grid
// file: PLOT3D files laid out by the test in many layouts and written by the
// CGNS conversion tools, against the trilinear blend computed here.

#include "../grid/plot3dtestfile.h"

#include "core/debuglog.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "modules/plot3d/restart/fieldviewdocument.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>


namespace
{

// Each case is one row of the seed table, the input shared by the tests here. RestartWithSeeds
// turns the rows into the first rake of a restart that names a grid file, ResolveSeedCoordinates
// then rewrites that rake in place, and CheckSeeds compares it by position with the values
// Expected computes from the blocks in memory. CheckUnplaced is the counterpart for files that
// must place nothing. Since cases and seeds are matched by position alone, the order of the table
// has to hold from end to end.
struct SSeedCase
{
    // One-based block number; with two blocks in the file, 0 and 3 name no block.
    int grid;
    // One-based, so 1.0 is the first point; values outside the block are allowed and get clamped.
    double i, j, k;
};

// The point at one-based fractional indices, clamped into the block, as the
// sum of the eight corner values weighted by their shares.
double Expected(const SP3dBlock &b, int axis, double i, double j, double k)
{
    // Splits an index into the lower corner of its cell and the share of the upper one. Index 2.25
    // with n = 4 gives s = 1.25, lower 1 and fraction 0.25. Needs n of at least 2, or there is no
    // cell.
    const auto place = [](double index, qint64 n, qint64 &lower, double &fraction) {
        const double s = std::min(std::max(index - 1.0, 0.0), double(n - 1));
        // The cap at n - 2 keeps lower + 1 inside the block. Index 10 with n = 4 is clamped to s =
        // 3, then gives lower 2 and fraction 1, which is exactly the last point.
        lower = std::min(qint64(std::floor(s)), n - 2);
        fraction = s - double(lower);
    };
    qint64 i0, j0, k0;
    double fi, fj, fk;
    place(i, b.i, i0, fi);
    place(j, b.j, j0, fj);
    place(k, b.k, k0, fk);
    double sum = 0.0;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di) {
                // The eight weights add up to 1. For seed 0 in the 3 x 4 x 5 block the fractions
                // are 0.5, 0.25 and 0.75, so the upper corner in all directions weighs 0.09375.
                const double weight = (di ? fi : 1 - fi) * (dj ? fj : 1 - fj) * (dk ? fk : 1 - fk);
                // Points are stored with i running fastest, then j, then k. The lower corner of
                // seed 0 is (0, 1, 3), hence 0 + 3 * (1 + 4 * 3) = 39.
                const qint64 n = (i0 + di) + b.i * ((j0 + dj) + b.j * (k0 + dk));
                sum += weight * b.xyz[axis][size_t(n)];
            }
    return sum;
}

// Tests also pick seeds by number, such as 0 and 3 in nonFiniteIndex, so a new case belongs at the
// end unless those numbers are changed too.
const QList<SSeedCase> &Seeds()
{
    static const QList<SSeedCase> seeds{
        {1, 1.5, 2.25, 4.75}, // inside block 1
        {2, 2.5, 1.25, 1.75}, // inside block 2
        {2, 10.0, -3.0, 2.5}, // past the block in i and k, before it in j: clamped
        {1, 3.0, 4.0, 5.0},   // the last point of block 1
        {0, 1.0, 1.0, 1.0},   // no block 0
        {3, 1.0, 1.0, 1.0},   // past the blocks
    };
    return seeds;
}

// An empty gridFile still gives a list with one entry, the empty name, which unplacedFiles uses.
SFieldViewRestart RestartWithSeeds(const QString &gridFile)
{
    SFieldViewRestart restart;
    restart.gridFiles = QStringList{gridFile};
    SFieldViewRake rake;
    for (const SSeedCase &c : Seeds()) {
        SFieldViewSeed seed;
        seed.grid = c.grid;
        seed.coords = DVector3D(c.i, c.j, c.k);
        rake.seeds.append(seed);
    }
    // A seed that already holds coordinates. If they were mistaken for indices, -7, 8 and 9 would
    // be clamped to a corner of block 1 and x would no longer be -7.
    SFieldViewSeed placed;
    placed.grid = 1;
    placed.coords = DVector3D(-7, 8, 9);
    placed.isXyz = true;
    // Has to stay the last seed: CheckSeeds looks it up with last() and CheckUnplaced cuts it off.
    rake.seeds.append(placed);
    restart.rakes = {rake};
    return restart;
}

// Every seed of a block the file holds placed by the blend, every other one
// left as it was.
void CheckSeeds(const SFieldViewRestart &restart, const QVector<SP3dBlock> &blocks, double tolerance)
{
    const QList<SFieldViewSeed> &seeds = restart.rakes.first().seeds;
    // Guards the at(n) calls below. A failing QCOMPARE leaves only this helper; the calling test
    // goes on, though the failure is recorded.
    QCOMPARE(seeds.size(), Seeds().size() + 1);
    for (int n = 0; n < Seeds().size(); ++n) {
        const SSeedCase &c = Seeds().at(n);
        const SFieldViewSeed &seed = seeds.at(n);
        // Depends on the blocks passed in: with a single block, seeds 1 and 2 ask for a block 2
        // that is absent and must keep their indices.
        if (c.grid < 1 || c.grid > blocks.size()) {
            QVERIFY2(!seed.isXyz, qPrintable(QStringLiteral("seed %1").arg(n)));
            QCOMPARE(seed.coords.x, c.i);
            QCOMPARE(seed.coords.y, c.j);
            QCOMPARE(seed.coords.z, c.k);
            continue;
        }
        QVERIFY2(seed.isXyz, qPrintable(QStringLiteral("seed %1").arg(n)));
        const SP3dBlock &b = blocks.at(c.grid - 1);
        const double got[3] = {seed.coords.x, seed.coords.y, seed.coords.z};
        for (int axis = 0; axis < 3; ++axis) {
            const double want = Expected(b, axis, c.i, c.j, c.k);
            // The tolerance is absolute, in the units of the coordinates.
            if (std::abs(got[axis] - want) > tolerance)
                QFAIL(qPrintable(QStringLiteral("seed %1 axis %2: %3, not %4").arg(n).arg(axis).arg(got[axis]).arg(want)));
        }
    }
    QVERIFY(seeds.last().isXyz);
    QCOMPARE(seeds.last().coords.x, -7.0);
}

// Seeds that must stay as they are.
void CheckUnplaced(const SFieldViewRestart &restart)
{
    // mid() drops the extra seed at the end, whose isXyz was set from the start.
    for (const SFieldViewSeed &seed : restart.rakes.first().seeds.mid(0, Seeds().size()))
        QVERIFY(!seed.isXyz);
}

} // namespace

class TestFieldViewSeeds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layouts_data();
    void layouts();
    void blockWithOnePointDirection();
    void unplacedFiles_data();
    void unplacedFiles();
    void nonFiniteIndex();
    void eachBlockReadOnce();
    void toolOutput_data();
    void toolOutput();

private:
    // Shared by all tests and data rows, so each file written here needs a name of its own.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row, so no row depends on what an
// earlier one left in the caches. The count in eachBlockReadOnce relies on that.
void TestFieldViewSeeds::init()
{
    CGridFileCaches::Instance()->ClearCaches();
}

void TestFieldViewSeeds::layouts_data()
{
    QTest::addColumn<SP3dVariant>("variant");

    SP3dVariant v;
    v.multi = false;
    QTest::newRow("single block, double, no markers") << v;
    v = SP3dVariant();
    QTest::newRow("multi-block, double, no markers") << v;
    // Adds to the defaults restored just above. Without these resets a row would inherit the
    // settings of the rows before it.
    v.isDouble = false;
    v.marker = 4;
    QTest::newRow("multi-block, single, markers") << v;
    v = SP3dVariant();
    v.iblank = true;
    v.marker = 4;
    QTest::newRow("IBLANK, double, markers") << v;
    v = SP3dVariant();
    v.iblank = true;
    v.isDouble = false;
    v.bigEndian = true;
    v.marker = 4;
    QTest::newRow("big-endian, single, IBLANK, markers") << v;
    v = SP3dVariant();
    v.bigEndian = true;
    v.intSize = 8;
    v.marker = 4;
    QTest::newRow("big-endian, 8-byte integers, markers") << v;
    v = SP3dVariant();
    v.multi = false;
    v.iblank = true;
    v.marker = 8;
    QTest::newRow("single block, IBLANK, 8-byte markers") << v;
}

void TestFieldViewSeeds::layouts()
{
    QFETCH(SP3dVariant, variant);
    // The three directions have different point counts, so mixing them up gives wrong points
    // instead of passing unnoticed.
    QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 5, 11, !variant.isDouble)};
    if (variant.multi)
        blocks.append(MakeP3dBlock(4, 3, 2, 12, !variant.isDouble));
    // The row name becomes the file name, with spaces turned into underscores, which keeps the
    // rows apart in the shared directory.
    const QString path = m_dir.filePath(QStringLiteral("%1.x").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));
    // Checked first, so that a layout that is not recognized shows up here and not as a seed left
    // unplaced.
    QCOMPARE(DetectGridFormat(path, true, false), variant.Code());

    SFieldViewRestart restart = RestartWithSeeds(path);
    restart.ResolveSeedCoordinates();
    CheckSeeds(restart, blocks, 1e-9);
}

void TestFieldViewSeeds::blockWithOnePointDirection()
{
    SP3dVariant variant;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 5, 21), MakeP3dBlock(4, 1, 2, 22)};
    const QString path = m_dir.filePath(QStringLiteral("flat-block.x"));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));

    SFieldViewRestart restart = RestartWithSeeds(path);
    restart.ResolveSeedCoordinates();
    const QList<SFieldViewSeed> &seeds = restart.rakes.first().seeds;
    // Block 1 is placed; block 2 has one point in j and no cell to blend in.
    QVERIFY(seeds.at(0).isXyz);
    // The three numbers repeat seed 0 of the table and must change with it.
    QCOMPARE(seeds.at(0).coords.x, Expected(blocks[0], 0, 1.5, 2.25, 4.75));
    QVERIFY(!seeds.at(1).isXyz);
    QVERIFY(!seeds.at(2).isXyz);
    // Besides the flag, the index itself must survive the refused placement.
    QCOMPARE(seeds.at(1).coords.x, 2.5);
}

void TestFieldViewSeeds::unplacedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // False only for the missing file, whose path is then never created.
    QTest::addColumn<bool>("written");

    SP3dVariant twoD;
    twoD.is3D = false;
    SP3dBlock flat = MakeP3dBlock(3, 4, 1, 31);
    QTest::newRow("2-D file") << BuildPlot3D(twoD, {flat, flat}) << true;

    QByteArray text("2 2 2\n");
    // A complete text block: 2 x 2 x 2 points with three coordinates make 24 numbers, eight to a
    // line.
    for (int n = 0; n < 24; ++n)
        text += QByteArray::number(n) + (n % 8 == 7 ? "\n" : " ");
    QTest::newRow("text file") << text << true;

    SP3dVariant v;
    const QByteArray whole = BuildPlot3D(v, {MakeP3dBlock(3, 4, 5, 32), MakeP3dBlock(4, 3, 2, 33)});
    // The cut falls in the last block, yet the seeds of block 1, whose coordinates are complete,
    // must stay unplaced too.
    QTest::newRow("cut in the coordinates") << whole.left(whole.size() - 100) << true;

    // A header that claims blocks of 10^15 points in a file of a few bytes.
    CP3dBytes huge(v);
    // The header gives the number of blocks, then three point counts for each: 100000 cubed is
    // 10^15 points.
    huge.Int(2, 4);
    for (int b = 0; b < 2; ++b)
        for (int d = 0; d < 3; ++d)
            huge.Int(100000, 4);
    huge.Bytes().append(QByteArray(64, '\0'));
    QTest::newRow("header of huge blocks") << huge.Bytes() << true;

    QTest::newRow("not a grid file") << QByteArray("hello, world\n") << true;
    QTest::newRow("missing file") << QByteArray() << false;
}

void TestFieldViewSeeds::unplacedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, written);
    const QString path = m_dir.filePath(QStringLiteral("%1.x").arg(QTest::currentDataTag()).replace(' ', '_'));
    if (written)
        QVERIFY(WriteBytes(path, bytes));
    SFieldViewRestart restart = RestartWithSeeds(path);
    restart.ResolveSeedCoordinates();
    CheckUnplaced(restart);
    QCOMPARE(restart.rakes.first().seeds.first().coords.x, 1.5);

    // A restart whose only grid file name is empty must come through in the same way.
    SFieldViewRestart none = RestartWithSeeds(QString());
    none.ResolveSeedCoordinates();
    CheckUnplaced(none);
}

void TestFieldViewSeeds::nonFiniteIndex()
{
    SP3dVariant v;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 5, 41)};
    const QString path = m_dir.filePath(QStringLiteral("nan.x"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, blocks)));
    SFieldViewRestart restart = RestartWithSeeds(path);
    // Seed 0 gets a NaN in j and seed 3 an infinity in k, both on a block that exists. Infinity
    // must be refused, not clamped to the last point as a finite index such as 10.0 is.
    restart.rakes.first().seeds[0].coords.y = std::numeric_limits<double>::quiet_NaN();
    restart.rakes.first().seeds[3].coords.z = std::numeric_limits<double>::infinity();
    restart.ResolveSeedCoordinates();
    QVERIFY(!restart.rakes.first().seeds.at(0).isXyz);
    QVERIFY(!restart.rakes.first().seeds.at(3).isXyz);
}

namespace
{
// Global because a Qt message handler is a plain function and cannot carry state of its own.
int g_blockReads = 0;

// Recognizes a read by the text of its log message, so rewording that message makes the count 0
// and fails the test. Other messages are swallowed while this handler is installed.
void CountBlockReads(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("Trying to load grid from")))
        ++g_blockReads;
}
} // namespace

// Five seeds on two blocks: each block is read from the file once.
void TestFieldViewSeeds::eachBlockReadOnce()
{
    SP3dVariant v;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 5, 61), MakeP3dBlock(4, 3, 2, 62)};
    const QString path = m_dir.filePath(QStringLiteral("counted.x"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, blocks)));
    SFieldViewRestart restart = RestartWithSeeds(path);
    // The copy asks for the same two blocks again. Four seeds in each rake name an existing block,
    // so reading once per rake would count 4 and once per seed 8.
    restart.rakes.append(restart.rakes.first());

    g_blockReads = 0;
    CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 2; });
    // Handler and level function are global. Both are taken away before the first check, because a
    // failing QCOMPARE returns at once and would leave them in place for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(CountBlockReads);
    restart.ResolveSeedCoordinates();
    qInstallMessageHandler(previous);
    CDebugLog::Instance()->SetLevelFunction(nullptr);
    QCOMPARE(g_blockReads, 2);
    CheckSeeds(restart, blocks, 1e-9);
}

void TestFieldViewSeeds::toolOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("double binary") << QStringList{"-d"};
    QTest::newRow("single Fortran") << QStringList{"-u"};
    QTest::newRow("double Fortran single block") << QStringList{"-u", "-d", "-s"};
}

void TestFieldViewSeeds::toolOutput()
{
    QFETCH(QStringList, options);
    const QString toCgns = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
    const QString toPlot3D = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (toCgns.isEmpty() || toPlot3D.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    // True only if the tool started, ended within 60 seconds without crashing and returned 0. It
    // runs in the temporary directory, so files it names relatively land there.
    const auto run = [this](const QString &tool, const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(tool, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };

    // The options steer the second tool only; here they also decide the precision and the number
    // of the blocks to expect.
    const bool single = !options.contains("-d");
    const bool oneBlock = options.contains("-s");
    QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 5, 51, single)};
    if (!oneBlock)
        blocks.append(MakeP3dBlock(4, 3, 2, 52, single));
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    const QString source = m_dir.filePath(tag + QStringLiteral("-source.xyz"));
    const QString cgns = m_dir.filePath(tag + QStringLiteral(".cgns"));
    const QString out = m_dir.filePath(tag + QStringLiteral("-out.xyz"));
    // The source has the default layout in every row. The layout being tested is the one
    // cgns_to_plot3d writes at the end of the chain.
    QVERIFY(WriteBytes(source, BuildPlot3D(SP3dVariant(), blocks)));
    QVERIFY(run(toCgns, {QStringLiteral("-d"), source, cgns}));
    QVERIFY(run(toPlot3D, options + QStringList{cgns, out}));

    SFieldViewRestart restart = RestartWithSeeds(out);
    restart.ResolveSeedCoordinates();
    CheckSeeds(restart, blocks, 1e-9);
}

// Runs without a GUI, so no display is needed. The include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFieldViewSeeds)
#include "tst_fieldviewseeds.moc"
