// The vorna-gridinfo tool, run as a separate process.

#include "plot3dtestfile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <numeric>

namespace {

// The line the tool prints for one axis of a block.
template <typename Values>
QString AxisLine(const char *name, const Values &values)
{
    // The caller compares the text at 17 significant digits, enough to tell any two doubles apart,
    // so the sum has to match the tool's to the last bit. Adding in another order, or in single
    // precision, could round differently. The values must not be empty, since the minimum and
    // maximum are dereferenced.
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return QStringLiteral("  %1: min %2 max %3 sum %4\n")
        .arg(QLatin1String(name))
        .arg(QString::number(*std::min_element(values.begin(), values.end()), 'g', 17),
             QString::number(*std::max_element(values.begin(), values.end()), 'g', 17),
             QString::number(sum, 'g', 17));
}

} // namespace

// Qt Test runs each slot once per row of the table filled by the slot of the same name with _data
// added, or once if there is none.
class TestGridInfo : public QObject
{
    Q_OBJECT

private slots:
    void reportsBlocks();
    void reportsCgnsBlocks();
    void reportsAllBeforeAFailure();
    void failsClearly_data();
    void failsClearly();
    void craftedFiles_data();
    void craftedFiles();

private:
    int Run(const QStringList &files, QString *out, QString *err);
    // Shared by the tests, so each file written here needs a name of its own. The directory goes
    // away with the test object.
    QTemporaryDir m_dir;
};

// Gives the tool's exit code, or -1 if it did not start, ran past the minute or crashed. No test
// expects -1, so these cases cannot pass for a clean refusal with code 1. Without a finish, out
// and err keep what they held.
int TestGridInfo::Run(const QStringList &files, QString *out, QString *err)
{
    QProcess p;
    p.start(QStringLiteral(VORNA_BINARY_DIR "/src/tools/gridinfo/vorna-gridinfo"), files);
    if (!p.waitForFinished(60000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    // exitCode means something only after a normal exit.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestGridInfo::reportsBlocks()
{
    // These settings decide the bytes written, and the format code 26 and the byte order expected
    // below belong to this combination. Change them together.
    SP3dVariant v;
    v.iblank = true;
    v.bigEndian = true;
    v.marker = 4;
    v.intSize = 8;
    QVector<SP3dBlock> blocks{MakeP3dBlock(3, 4, 2, 41), MakeP3dBlock(5, 1, 3, 42)};
    const QString path = m_dir.filePath(QStringLiteral("info.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, blocks)));

    QString out, err;
    QCOMPARE(Run({path}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("format code: 26 (")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("big-endian")));
    QVERIFY(out.contains(QStringLiteral("blocks: 2\n")));
    for (int b = 0; b < blocks.size(); ++b) {
        const SP3dBlock &blk = blocks[b];
        QVERIFY(out.contains(QStringLiteral("block %1: %2 x %3 x %4\n").arg(b + 1).arg(blk.i).arg(blk.j).arg(blk.k)));
        const qint64 zeros = std::count(blk.iblank.begin(), blk.iblank.end(), 0);
        const QString iblankLine = QStringLiteral("  iblank zeros: %1\n").arg(zeros);
        // The colon keeps "block 1:" from matching the heading of a block 10.
        const int at = out.indexOf(QStringLiteral("block %1:").arg(b + 1));
        // A block's lines come before the next block's.
        const int next = b + 1 < blocks.size() ? out.indexOf(QStringLiteral("block %1:").arg(b + 2)) : out.size();
        QVERIFY(at > 0 && next > at);
        // A missing line gives -1 and fails the first test. One found only under the next block
        // fails the second, which matters because two blocks may have the same count of zeros.
        QCOMPARE(out.indexOf(iblankLine, at) > at && out.indexOf(iblankLine, at) < next, true);
        const char *names[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a) {
            const QString line = AxisLine(names[a], blk.xyz[a]);
            QVERIFY2(out.indexOf(line, at) > at && out.indexOf(line, at) < next,
                     qPrintable(line + QStringLiteral(" not in its block in ") + out));
        }
    }
}

// A file that fails after a good one: everything reported for the good file
// is written, in order, before the failure (both streams read as one, as on a
// terminal).
void TestGridInfo::reportsAllBeforeAFailure()
{
    SP3dVariant v;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(4, 3, 2, 61), MakeP3dBlock(2, 5, 3, 62)};
    const QString path = m_dir.filePath(QStringLiteral("before-failure.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, blocks)));
    const QString bad = m_dir.filePath(QStringLiteral("after-good.q"));
    QVERIFY(WriteBytes(bad, QByteArray("not a solution")));

    QProcess p;
    // With separate channels readAll would return standard output alone, and the order of report
    // and error could not be compared.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VORNA_BINARY_DIR "/src/tools/gridinfo/vorna-gridinfo"),
            {path, QStringLiteral("--solution"), bad});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAll());
    // Position of the last match. Each search starts from it, so the headings and the x, y and z
    // lines must follow one another in block order, not merely be present.
    int at = 0;
    const char *names[3] = {"x", "y", "z"};
    for (int b = 0; b < blocks.size(); ++b) {
        at = out.indexOf(QStringLiteral("block %1: ").arg(b + 1), at);
        QVERIFY2(at >= 0, qPrintable(out));
        for (int a = 0; a < 3; ++a) {
            const QString line = AxisLine(names[a], blocks[b].xyz[a]);
            const int found = out.indexOf(line, at);
            QVERIFY2(found > at, qPrintable(line + QStringLiteral(" not in order in ") + out));
            at = found;
        }
    }
    // The second file is announced after the last axis line of the first, and its error comes
    // after that.
    at = out.indexOf(QStringLiteral("file: ") + bad, at);
    QVERIFY2(at > 0, qPrintable(out));
    QVERIFY2(out.indexOf(bad + QStringLiteral(": Unrecognised solution file format"), at) > at, qPrintable(out));
}

void TestGridInfo::reportsCgnsBlocks()
{
    // The converter is an optional outside program, so its absence skips the test rather than
    // failing it.
    const QString toCgns = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
    if (toCgns.isEmpty())
        QSKIP("plot3d_to_cgns (cgns-convert) is not installed");
    SP3dVariant v;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(2, 3, 2, 51), MakeP3dBlock(3, 3, 3, 52)};
    const QString source = m_dir.filePath(QStringLiteral("cgns-source.xyz"));
    const QString cgns = m_dir.filePath(QStringLiteral("info.cgns"));
    QVERIFY(WriteBytes(source, BuildPlot3D(v, blocks)));
    QProcess convert;
    convert.start(toCgns, {QStringLiteral("-d"), source, cgns});
    QVERIFY(convert.waitForFinished(60000) && convert.exitCode() == 0);

    QString out, err;
    QCOMPARE(Run({cgns}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("format code: 42 (")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("blocks: 2\n")));
    const auto &z = blocks[1].xyz[2];
    double sum = 0.0;
    for (double value : z)
        sum += value;
    // The source values are the reference here, so they must come through the conversion and the
    // tool's reader unchanged to the last digit.
    const QString line = QStringLiteral("  z: min %1 max %2 sum %3\n")
                             .arg(QString::number(*std::min_element(z.begin(), z.end()), 'g', 17),
                                  QString::number(*std::max_element(z.begin(), z.end()), 'g', 17),
                                  QString::number(sum, 'g', 17));
    // If the heading is missing, the inner search gives -1 and the outer one starts at the last
    // character, where the line cannot fit, so the check still fails.
    QVERIFY2(out.indexOf(line, out.indexOf(QStringLiteral("block 2: 3 x 3 x 3"))) > 0, qPrintable(out));
}

void TestGridInfo::failsClearly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    SP3dVariant v;
    const QByteArray good = BuildPlot3D(v, {MakeP3dBlock(3, 2, 2, 43)});
    QTest::newRow("garbage") << QByteArray("not a grid at all") << "Unrecognised grid file format";
    // Eight bytes short, the file fits no known layout and gets the same message as garbage.
    QTest::newRow("truncated") << good.left(good.size() - 8) << "Unrecognised grid file format";
    // One block of 2 x 1 x 1 points, then two values each for x, y and z. It is recognised as
    // text, hence a message of its own.
    QTest::newRow("text grid") << QByteArray("2 1 1\n0 1\n0 0\n0 0\n") << "Text PLOT3D grids are detected but not read";
    // Empty bytes stand for a file that is never written.
    QTest::newRow("missing") << QByteArray() << "Unrecognised grid file format";
}

void TestGridInfo::failsClearly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Named after the row, so the "missing" row cannot find a file left by an earlier one.
    const QString path = m_dir.filePath(QStringLiteral("bad-%1").arg(QTest::currentDataTag()));
    if (!bytes.isEmpty())
        QVERIFY(WriteBytes(path, bytes));
    QString out, err;
    QCOMPARE(Run({path}, &out, &err), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(err.startsWith(path));
}

// Hand-laid and crafted files: the report names each zone by its own name,
// lists a structured zone beside unstructured ones as not read, and refuses
// counts the file does not back clearly.
void TestGridInfo::craftedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outParts");
    // Empty means that nothing at all may be written to standard error.
    QTest::addColumn<QString>("errPart");
    // The program reads the first zone; the structured one is listed, as
    // zones of other bases are, and is no failure.
    QTest::newRow("unstructured then structured zone")
        << QStringLiteral("crafted/uns-then-structured.cgns") << 0
        << QStringList{"zones: 2\n", "zone 1 (A_tet): 4 points, 1 cells\n  TETRA_4: 1\n",
                       "zone 2 (B_block): not read (a structured zone in an unstructured grid file)\n"}
        << QString();
    // The x values expected are those of 1 to 64, whose sum is 64 * 65 / 2 = 2080, so a lost or
    // repeated line would show in the count or the sum.
    QTest::newRow("CR LF Star-CD lines in a multiple of 64 bytes")
        << QStringLiteral("starcd/crlf64.vrt") << 0
        << QStringList{"zone 1: 64 points, 0 cells\n", "  x: min 1 max 64 sum 2080\n"} << QString();
    QTest::newRow("declared vertices") << QStringLiteral("crafted/declared-vertices.cgns") << 1 << QStringList()
                                       << QStringLiteral("declares 300000000 vertices");
    // 5000000000000000000 still fits a signed 64-bit integer, whose limit is about 9.22e18, but
    // two such counts add up to 1e19 and do not. The error must name the partition file and zone.
    QTest::newRow("partition sums") << QStringLiteral("crafted/sum-overflow.fvlayout") << 1 << QStringList()
                                    << QStringLiteral("part1.cgns: Zone 1 of base 1 declares 5000000000000000000");
}

void TestGridInfo::craftedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outParts);
    QFETCH(QString, errPart);
    QString out, err;
    QCOMPARE(Run({QStringLiteral(VORNA_TEST_DATA_DIR "/") + file}, &out, &err), exitCode);
    // Each part is looked for on its own, so order is checked only within a part that spans
    // several lines.
    for (const QString &part : outParts)
        QVERIFY2(out.contains(part), qPrintable(part + QStringLiteral(" not in ") + out));
    if (!errPart.isEmpty())
        QVERIFY2(err.contains(errPart), qPrintable(err));
    else
        QVERIFY2(err.isEmpty(), qPrintable(err));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestGridInfo)
#include "tst_gridinfo.moc"
