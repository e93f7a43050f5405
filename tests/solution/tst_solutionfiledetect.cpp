// Solution format detection on files laid out by the test writer: every
// code in both byte orders with 4- and 8-byte integers and markers is found
// and reads back bit-exact; exact sizes, block-count bounds, no caching of
// failures, and headers only.

#include "solutionfiletestutil.h"

#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

qint64 BytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Two blocks for the multi-block layouts (function files with 3 and 4
// values per point), one otherwise. Blocks this small make other layouts
// fit the same bytes by chance; odd sizes keep every code apart.
QVector<SSolBlock> BlocksOf(int code)
{
    const SSolFileCode c{code};
    QVector<SSolBlock> blocks{MakeSolBlock(code, 9, 7, 5, unsigned(code), 3)};
    if (c.IsMultiBlock())
        blocks.append(MakeSolBlock(code, 5, 13, 3, unsigned(code) + 1000, 4));
    return blocks;
}

// The code a file of another code is found as when both layouts have the
// same bytes: lower codes are tried first. A 2-D single-precision grid with
// IBLANK and 8-byte integers stores 16 bytes per point in a 2-integer
// header, as a 2-D double grid does.
int FoundAs(const SSolFileVariant &v)
{
    const SSolFileCode c{v.code};
    if (!c.Is3D() && !c.IsDouble() && c.HasIblank() && v.intSize == 8)
        return v.code - 16 + 4;
    return v.code;
}

} // namespace

class TestSolutionFileDetect : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        CSolutionFileCaches::Instance()->ClearCaches();
        CGridFileCaches::Instance()->ClearCaches();
    }

    void everyVariantIsFoundAndReadsBack_data();
    void everyVariantIsFoundAndReadsBack();
    void exactSizeOnly_data();
    void exactSizeOnly();
    void blockCountBound_data();
    void blockCountBound();
    void failuresAreNotCached();
    void gridFileIsAlsoASolutionFile();
    void headersOnly();

private:
    QTemporaryDir m_dir;
};

void TestSolutionFileDetect::everyVariantIsFoundAndReadsBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("intSize");
    QTest::addColumn<int>("marker");
    QTest::addColumn<bool>("bigEndian");
    for (int code = SolutionFormat_Plot3DFirst; code <= SolutionFormat_Plot3DLast; ++code) {
        const SSolFileCode c{code};
        for (int marker : {4, 8}) {
            for (int intSize : {4, 8}) {
                for (bool bigEndian : {false, true}) {
                    QTest::addRow("%d int%d %s %s", code, intSize,
                                  c.HasMarkers() ? (marker == 4 ? "m4" : "m8") : "plain",
                                  bigEndian ? "BE" : "LE")
                        << code << intSize << marker << bigEndian;
                }
            }
            if (!c.HasMarkers())
                break;
        }
    }
}

void TestSolutionFileDetect::everyVariantIsFoundAndReadsBack()
{
    QFETCH(int, code);
    QFETCH(int, intSize);
    QFETCH(int, marker);
    QFETCH(bool, bigEndian);
    const SSolFileVariant v{code, intSize, marker, bigEndian};
    const QVector<SSolBlock> blocks = BlocksOf(code);
    const QString path = m_dir.filePath(QStringLiteral("%1.sol").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(WriteBytes(path, BuildSolutionFile(v, blocks)));

    const int found = FoundAs(v);
    QCOMPARE(DetectSolutionFormat(path), found);
    const SGridFileFormat f = CGridFileCaches::Instance()->FindDescriptor(path);
    QCOMPARE(int(f.valid), 1);
    QCOMPARE(int(f.byteSwap), bigEndian ? 1 : 0);
    QCOMPARE(int(f.intSize), intSize);
    QCOMPARE(int(f.recordMarkerSize), SSolFileCode{code}.HasMarkers() ? marker : 0);
    if (found != code)
        return; // the same bytes are read as the other layout

    QVector<IVector3D> dims;
    for (const SSolBlock &b : blocks)
        dims.append(IVector3D(b.i, b.j, b.k));
    QCOMPARE(ReadSolutionDimensions(path), dims);
    const SSolFileCode c{code};
    for (int b = 0; b < blocks.size(); ++b) {
        const int variables = c.IsGridKind() ? (c.HasIblank() ? 4 : 3) : int(blocks[b].arrays.size());
        for (int var = 0; var < variables; ++var) {
            const auto solution = MakeFileSolution(path, c.IsDouble(), b, var, dims[b]);
            QCOMPARE(solution->Load(), 0);
            QVERIFY2(HeldValues(*solution) == ExpectedVariable(code, blocks[b], var),
                     qPrintable(QStringLiteral("block %1 variable %2").arg(b).arg(var)));
        }
        double conditions[4];
        QCOMPARE(ReadQFileConditions(path, b, conditions), c.IsQ());
        for (int n = 0; c.IsQ() && n < 4; ++n)
            QCOMPARE(conditions[n], blocks[b].conditions[n]);
    }
}

void TestSolutionFileDetect::exactSizeOnly_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("code");
    QTest::newRow("364 bytes") << 0 << 52;
    QTest::newRow("one byte less") << -1 << 0;
    QTest::newRow("one byte more") << 1 << 0;
}

// A single-block 3-D double Q file without markers of 2x2x2 points:
// 3 * 4 + 4 * 8 + 5 * 8 * 8 = 364 bytes.
void TestSolutionFileDetect::exactSizeOnly()
{
    QFETCH(int, change);
    QByteArray bytes = BuildSolutionFile(SSolFileVariant{52}, {MakeSolBlock(52, 2, 2, 2, 3)});
    QCOMPARE(bytes.size(), 364);
    if (change < 0)
        bytes.chop(1);
    else if (change > 0)
        bytes.append('\0');
    const QString path = m_dir.filePath(QStringLiteral("q-%1.q").arg(change));
    QVERIFY(WriteBytes(path, bytes));
    QTEST(DetectSolutionFormat(path), "code");
}

void TestSolutionFileDetect::blockCountBound_data()
{
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<int>("code");
    QTest::newRow("10000 blocks pass") << qint64(10000) << 57;
    QTest::newRow("10001 blocks are refused") << qint64(10001) << 0;
}

// A marked multi-block 3-D double grid with IBLANK of one-point blocks.
void TestSolutionFileDetect::blockCountBound()
{
    QFETCH(qint64, blocks);
    SP3dVariant v;
    v.marker = 4;
    CP3dBytes out(v);
    out.Marker(4);
    out.Int(blocks, 4);
    out.Marker(4);
    out.Marker(12 * blocks);
    for (qint64 b = 0; b < blocks; ++b) {
        out.Int(1, 4);
        out.Int(1, 4);
        out.Int(1, 4);
    }
    out.Marker(12 * blocks);
    for (qint64 b = 0; b < blocks; ++b) {
        out.Marker(28);
        for (int a = 0; a < 3; ++a)
            out.Real(double(b + a));
        out.Int(1, 4);
        out.Marker(28);
    }
    const QString path = m_dir.filePath(QStringLiteral("blocks-%1.q").arg(blocks));
    QVERIFY(WriteBytes(path, out.Bytes()));
    QTEST(DetectSolutionFormat(path), "code");
}

void TestSolutionFileDetect::failuresAreNotCached()
{
    QByteArray bytes = BuildSolutionFile(SSolFileVariant{52}, {MakeSolBlock(52, 2, 2, 2, 4)});
    const QString path = m_dir.filePath(QStringLiteral("later.q"));
    QVERIFY(WriteBytes(path, bytes.left(100)));
    QCOMPARE(DetectSolutionFormat(path), 0);
    QCOMPARE(CSolutionFileCaches::Instance()->FindFormatCode(path), 0);
    // The file is complete now; asking again probes again.
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectSolutionFormat(path), 52);
    QCOMPARE(CSolutionFileCaches::Instance()->FindFormatCode(path), 52);
    QCOMPARE(DetectSolutionFormat(m_dir.filePath(QStringLiteral("missing.q"))), 0);
    QCOMPARE(DetectSolutionFormat(m_dir.path()), 0);
}

// A grid file with IBLANK is a solution file of the grid-with-IBLANK kind:
// its coordinates and IBLANK read as variables 0-3.
void TestSolutionFileDetect::gridFileIsAlsoASolutionFile()
{
    SP3dVariant v;
    v.iblank = true;
    v.marker = 4;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 2, 2, 21), MakeP3dBlock(2, 2, 2, 22)};
    const QString path = m_dir.filePath(QStringLiteral("grid.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, blocks)));
    QCOMPARE(DetectSolutionFormat(path), 57);
    const IVector3D dims(2, 2, 2);
    for (int var = 0; var < 4; ++var) {
        const auto solution = MakeFileSolution(path, true, 1, var, dims);
        QCOMPARE(solution->Load(), 0);
        std::vector<double> expected;
        if (var < 3)
            expected = blocks[1].xyz[var];
        else
            for (qint64 value : blocks[1].iblank)
                expected.push_back(value != 0 ? 1.0 : 0.0);
        QCOMPARE(HeldValues(*solution), expected);
    }
}

// A sparse Q file of some 32 GB (4 blocks of 200 million points, double,
// big-endian, 8-byte markers): detection and the header readers read
// headers only.
void TestSolutionFileDetect::headersOnly()
{
    const int code = 49;
    const qint64 ni = 2000, nj = 1000, nk = 100, nb = 4;
    SP3dVariant v;
    v.marker = 8;
    v.bigEndian = true;
    CP3dBytes header(v);
    header.Marker(4);
    header.Int(nb, 4);
    header.Marker(4);
    header.Marker(12 * nb);
    for (int b = 0; b < nb; ++b) {
        header.Int(ni, 4);
        header.Int(nj, 4);
        header.Int(nk, 4);
    }
    header.Marker(12 * nb);
    const qint64 record = ni * nj * nk * 5 * 8;
    const qint64 size = header.Bytes().size() + nb * (8 + 32 + 8 + 8 + record + 8);
    const QString path = m_dir.filePath(QStringLiteral("huge.q"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(header.Bytes()), qint64(header.Bytes().size()));
        file.close();
        if (::truncate(QFile::encodeName(path).constData(), off_t(size)) != 0)
            QSKIP("The temporary file system cannot hold a sparse file this large");
    }
    // The record markers around each block's conditions and data.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        qint64 at = header.Bytes().size();
        for (int b = 0; b < nb; ++b) {
            CP3dBytes markers(v);
            markers.Marker(32);
            markers.Real(0.5 + b);
            markers.Real(2.0);
            markers.Real(1e6);
            markers.Real(double(b));
            markers.Marker(32);
            markers.Marker(record);
            QVERIFY(file.seek(at));
            file.write(markers.Bytes());
            QVERIFY(file.seek(at + markers.Bytes().size() + record));
            CP3dBytes closing(v);
            closing.Marker(record);
            file.write(closing.Bytes());
            at += markers.Bytes().size() + record + 8;
        }
        QCOMPARE(at, size);
    }
    const qint64 before = BytesReadByProcess();
    if (before < 0)
        QSKIP("No per-process I/O accounting here");
    QCOMPARE(DetectSolutionFormat(path), code);
    QCOMPARE(ReadSolutionDimensions(path).size(), 4);
    QCOMPARE(GetSolutionVariableCount(path), qint64(5));
    double conditions[4];
    QVERIFY(ReadQFileConditions(path, 3, conditions));
    QCOMPARE(conditions[0], 3.5);
    QCOMPARE(conditions[3], 3.0);
    const qint64 read = BytesReadByProcess() - before;
    QVERIFY2(read < (qint64(1) << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

QTEST_GUILESS_MAIN(TestSolutionFileDetect)
#include "tst_solutionfiledetect.moc"
