// The solution mode of vorna-gridinfo, run as a separate process: per block
// dimensions and a Q file's conditions, per variable minimum, maximum and
// sum at full precision; one file read both ways; the reader's message and a
// non-zero exit on a file it cannot read.

#include "solutionfiletestutil.h"
#include "../grid/cgnsfixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Seventeen significant digits identify a double uniquely, so two equal texts mean two equal
// values. The price is text such as 0.10000000000000001 for 0.1, and the expected strings have to
// be built with the same precision as the tool's output.
QString Number(double v)
{
    return QString::number(v, 'g', 17);
}

// Builds the expected line from the values themselves. The list must not be empty, because the
// iterators from min_element and max_element are dereferenced unchecked.
QString StatsLine(const QString &name, const std::vector<double> &values)
{
    // Plain left-to-right summation. Floating-point addition depends on order and the sum is
    // compared to the last digit, so another order or a compensated sum could change the expected
    // text.
    double sum = 0.0;
    for (double v : values)
        sum += v;
    // The closing newline is part of the match: without it an expected "sum 1" would also be found
    // in "sum 12".
    return QStringLiteral("  %1: min %2 max %3 sum %4\n")
        .arg(name, Number(*std::min_element(values.begin(), values.end())),
             Number(*std::max_element(values.begin(), values.end())), Number(sum));
}

} // namespace

class TestSolutionFileInfo : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining test functions, which all write into this
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void reportsQFile();
    void readsOneFileBothWays();
    void reportsCgnsFields();
    void failsWithTheReadersMessage_data();
    void failsWithTheReadersMessage();

private:
    int Run(const QStringList &arguments, QString *out, QString *err);
    QTemporaryDir m_dir;
};

// Returns the tool's exit code, or -1 if it did not finish normally. Arguments go to the process
// as a list, without a shell, so paths need no quoting.
int TestSolutionFileInfo::Run(const QStringList &arguments, QString *out, QString *err)
{
    QProcess p;
    p.start(QStringLiteral(VORNA_BINARY_DIR "/src/tools/gridinfo/vorna-gridinfo"), arguments);
    // False after 60 seconds and also when the program could not be started; out and err then keep
    // their earlier contents.
    if (!p.waitForFinished(60000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    // The exit code means nothing after a crash, so a crash becomes -1, which matches neither the
    // 0 nor the 1 the tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestSolutionFileInfo::reportsQFile()
{
    const int code = 49;
    const QVector<SSolBlock> blocks{MakeSolBlock(code, 3, 2, 2, 61), MakeSolBlock(code, 2, 2, 1, 62)};
    SSolFileVariant v{code};
    // Byte order and integer size are not part of the format code, so the tool still has to report
    // 49 for this variant.
    v.bigEndian = true;
    v.intSize = 8;
    const QString path = m_dir.filePath(QStringLiteral("info.q"));
    QVERIFY(WriteBytes(path, BuildSolutionFile(v, blocks)));
    QString out, err;
    QCOMPARE(Run({QStringLiteral("--solution"), path}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("solution format code: 49 (Q file, 3-D, double, multi-block, record markers)")),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("big-endian")));
    QVERIFY(out.contains(QStringLiteral("blocks: 2\n")));
    for (int b = 0; b < 2; ++b) {
        const SSolBlock &blk = blocks[b];
        // Blocks are numbered from 1 in the output. The position found anchors the searches below,
        // so lines printed for an earlier block cannot satisfy a later one.
        const int at = out.indexOf(QStringLiteral("block %1: %2 x %3 x %4\n").arg(b + 1).arg(blk.i).arg(blk.j).arg(blk.k));
        QVERIFY2(at >= 0, qPrintable(out));
        const QString conditions = QStringLiteral("  conditions: mach %1 alpha %2 reynolds %3 time %4\n")
                                       .arg(Number(blk.conditions[0]), Number(blk.conditions[1]),
                                            Number(blk.conditions[2]), Number(blk.conditions[3]));
        QVERIFY2(out.indexOf(conditions, at) > at, qPrintable(conditions + out));
        for (int var = 0; var < 5; ++var) {
            const QString line = StatsLine(QStringLiteral("variable %1").arg(var + 1), blk.arrays[size_t(var)]);
            QVERIFY2(out.indexOf(line, at) > at, qPrintable(line + out));
        }
    }
}

// A grid file with IBLANK, once as a grid and once as a solution (code 57:
// x, y, z and IBLANK as variables 1-4).
void TestSolutionFileInfo::readsOneFileBothWays()
{
    SP3dVariant v;
    v.iblank = true;
    v.marker = 4;
    const SP3dBlock block = MakeP3dBlock(4, 3, 2, 63);
    const QString path = m_dir.filePath(QStringLiteral("both.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, {block})));
    QString out, err;
    // The same path is passed twice, first as a plain argument and then after the option, so one
    // run yields both reports.
    QCOMPARE(Run({path, QStringLiteral("--solution"), path}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("format code: 26 (")), qPrintable(out));
    // Must be greater than 0, not merely found: the grid report comes first. Later searches start
    // here to leave that report out.
    const int solution = out.indexOf(QStringLiteral("solution format code: 57 (grid file with IBLANK"));
    QVERIFY2(solution > 0, qPrintable(out));
    QVERIFY(out.indexOf(StatsLine(QStringLiteral("variable 3"), block.xyz[2]), solution) > solution);
    // Any non-zero IBLANK value counts as 1, so the expected sum is the number of points with a
    // non-zero flag.
    std::vector<double> iblank;
    for (qint64 value : block.iblank)
        iblank.push_back(value != 0 ? 1.0 : 0.0);
    QVERIFY(out.indexOf(StatsLine(QStringLiteral("variable 4"), iblank), solution) > solution);
}

// A structured zone and an unstructured zone with node fields, laid out by
// the HDF5 fixture writer.
void TestSolutionFileInfo::reportsCgnsFields()
{
    const QString structured = m_dir.filePath(QStringLiteral("fields.cgns"));
    {
        // The writer lives in its own scope so that it is destroyed before the tool opens the
        // file.
        CgnsFixture::CHdfCgnsWriter w(structured);
        const QByteArray base = w.Base("Base", 3, 3);
        // Sizes in CGNS order: 2x2x2 vertices, 1x1x1 cells, then zeros for the boundary vertices.
        const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
        const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(grid, name, "DataArray_t", {2, 2, 2}, {0, 1, 0, 1, 0, 1, 0, 1});
        const QByteArray sol = w.Empty(zone, "FlowSolution", "FlowSolution_t");
        w.Real8(sol, "Density", "DataArray_t", {2, 2, 2}, {1.5, 2.5, 0.25, 4.0, 1, 2, 3, -4});
    }
    QString out, err;
    QCOMPARE(Run({QStringLiteral("--solution"), structured}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("solution format code: 42 (structured CGNS)")), qPrintable(out));
    // The three coordinates take variables 1 to 3, so the first field is number 4. Its line has
    // minimum -4, maximum 4 and sum 10.25.
    QVERIFY2(out.contains(StatsLine(QStringLiteral("variable 4 (Density)"), {1.5, 2.5, 0.25, 4.0, 1, 2, 3, -4})), qPrintable(out));

    const QString unstructured = m_dir.filePath(QStringLiteral("nodes.cgns"));
    {
        CgnsFixture::CHdfCgnsWriter w(unstructured);
        const QByteArray base = w.Base("Base", 3, 3);
        // An unstructured zone has one size triple: 3 vertices, 1 cell, 0 boundary vertices.
        const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {3, 1, 0});
        const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(grid, name, "DataArray_t", {3}, {0.0, 1.0, 0.0});
        w.Section(zone, "Tri", 5, 1, 1, {1, 2, 3});
        const QByteArray sol = w.Empty(zone, "FlowSolution", "FlowSolution_t");
        w.Real8(sol, "Temperature", "DataArray_t", {3}, {300.0, 310.5, 290.25});
    }
    QCOMPARE(Run({QStringLiteral("--solution"), unstructured}, &out, &err), 0);
    // Node fields are listed by name and node count instead of a variable number; here the sum is
    // 900.75.
    QVERIFY2(out.contains(StatsLine(QStringLiteral("Temperature (3 nodes)"), {300.0, 310.5, 290.25})),
             qPrintable(out));
}

void TestSolutionFileInfo::failsWithTheReadersMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("garbage") << "garbage" << "Unrecognised solution file format";
    // The slot counts from 0 and the zone from 1: slots 0 to 2 are the coordinates, so Density is
    // slot 3. The test replaces %1 with the path of the file.
    QTest::newRow("broken field") << "broken" << "CGNS: failed to read solution slot 3 of zone 1 in '%1'";
}

void TestSolutionFileInfo::failsWithTheReadersMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("%1.sol").arg(kind));
    if (kind == QLatin1String("garbage")) {
        QVERIFY(WriteBytes(path, QByteArray("neither a grid nor a solution")));
    } else {
        CgnsFixture::CHdfCgnsWriter w(path);
        const QByteArray base = w.Base("Base", 3, 3);
        const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
        const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(grid, name, "DataArray_t", {2, 2, 2}, std::vector<double>(8, 0.5));
        const QByteArray sol = w.Empty(zone, "FlowSolution", "FlowSolution_t");
        // One value for a zone of eight vertices: the file is still recognised as CGNS, but
        // reading this field fails.
        w.Real8(sol, "Density", "DataArray_t", {1, 1, 1}, {1.0});
    }
    QString out, err;
    // Exactly 1, so a crash or timeout, reported as -1, does not pass for a handled error.
    QCOMPARE(Run({QStringLiteral("--solution"), path}, &out, &err), 1);
    QVERIFY2(err.startsWith(path), qPrintable(err));
    QVERIFY2(err.contains(message.arg(path)), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestSolutionFileInfo)
#include "tst_solutionfileinfo.moc"
