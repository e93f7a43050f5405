// Grid format codes, the layout descriptor, the file primitives and format
// detection of PLOT3D files in every binary and text variant.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/gridio.h"
#include "plot3dtestfile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Bytes this process has read through read(2) and friends so far.
qint64 BytesReadByProcess()
{
    // This is a Linux file. Where it cannot be opened the result is -1 and the caller skips its
    // check.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "rchar: 5120" gives 5120 once its six leading characters are cut off. The
    // counter includes reads served from the page cache, so a warm cache does not hide them.
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Small blocks that fit the variant: two for a multi-block file, otherwise one, and k = 1 for 2-D.
// The two blocks differ in their dimensions, so a mix-up of blocks shows when the sizes are read
// back.
QVector<SP3dBlock> BlocksFor(const SP3dVariant &v)
{
    const bool single = !v.isDouble;
    const bool wide = v.intSize == 8;
    QVector<SP3dBlock> blocks;
    if (v.is3D) {
        blocks.append(MakeP3dBlock(3, 2, 2, 1, single, wide));
        if (v.multi)
            blocks.append(MakeP3dBlock(4, 1, 3, 2, single, wide));
    } else {
        blocks.append(MakeP3dBlock(3, 2, 1, 3, single, wide));
        if (v.multi)
            blocks.append(MakeP3dBlock(7, 3, 1, 4, single, wide));
    }
    return blocks;
}

// The variant detection reports: 2-D single-precision IBLANK files with
// 8-byte integers have exactly the layout of 2-D double-precision files
// without IBLANK (16 bytes per point, same header), whose codes come first.
SP3dVariant DetectedAs(SP3dVariant v)
{
    // A point takes 2 x 4 + 8 bytes in one layout and 2 x 8 in the other. A single-block file
    // without markers written as code 41 is therefore expected back as 17. In 3-D the sums are 20
    // and 24 bytes, so no such clash arises.
    if (!v.is3D && !v.isDouble && v.iblank && v.intSize == 8) {
        v.isDouble = true;
        v.iblank = false;
    }
    return v;
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and the suffix _data.
// Rows mostly write to the same file name, which works because init clears the caches between
// them.
class TestPlot3D : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. Detection answers from the cache by file name, so
    // without this a row would get the code of the file that stood there before.
    void init() { CGridFileCaches::Instance()->ClearCaches(); }

    void predicates_data();
    void predicates();
    void descriptorFromCode_data();
    void descriptorFromCode();
    void fileIntegers_data();
    void fileIntegers();
    void recordMarkers_data();
    void recordMarkers();
    void byteSwap();

    void detectBinaryVariants_data();
    void detectBinaryVariants();
    void probeOrderBreaksTies_data();
    void probeOrderBreaksTies();
    void detectionReadsHeadersOnly();
    void detectLongHeaders_data();
    void detectLongHeaders();
    void detectText_data();
    void detectText();
    void detectLongText_data();
    void detectLongText();
    void rewrittenTextFileDetectedAfresh();
    void detectUnstructuredKinds_data();
    void detectUnstructuredKinds();
    void cachedCodes();
    void rejectsBrokenHeaders_data();
    void rejectsBrokenHeaders();

private:
    // The directory and what is left in it are removed together with the test object.
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }
};

// Binary codes run in fours: multi-block with markers, single-block with markers, then the same
// two without markers, as in 2, 3, 4 and 5. Text codes run in pairs, multi-block before
// single-block, and never have markers.
void TestPlot3D::predicates_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<bool>("is3D");
    QTest::addColumn<bool>("iblank");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("markers");
    // One row per code group corner, plus the non-PLOT3D codes.
    QTest::newRow("2") << 2 << true << true << false << true << true;
    QTest::newRow("5") << 5 << true << true << false << false << false;
    QTest::newRow("6") << 6 << false << true << false << true << true;
    QTest::newRow("9") << 9 << false << true << false << false << false;
    QTest::newRow("10 text") << 10 << true << true << false << true << false;
    QTest::newRow("13 text") << 13 << false << true << false << false << false;
    QTest::newRow("15") << 15 << true << false << false << false << true;
    QTest::newRow("16") << 16 << true << false << false << true << false;
    QTest::newRow("19") << 19 << false << false << false << false << true;
    QTest::newRow("22 text") << 22 << true << false << false << true << false;
    QTest::newRow("25 text") << 25 << false << false << false << false << false;
    QTest::newRow("26") << 26 << true << true << true << true << true;
    QTest::newRow("31") << 31 << false << true << true << false << true;
    QTest::newRow("33") << 33 << false << true << true << false << false;
    QTest::newRow("34") << 34 << true << false << true << true << true;
    QTest::newRow("37") << 37 << true << false << true << false << false;
    QTest::newRow("38") << 38 << false << false << true << true << true;
    QTest::newRow("41") << 41 << false << false << true << false << false;
    // Code 42 answers like a 3-D double-precision multi-block format without markers, while 45 and
    // 46 answer no to all five questions.
    QTest::newRow("42 cgns") << 42 << true << true << false << true << false;
    QTest::newRow("45 star") << 45 << false << false << false << false << false;
    QTest::newRow("46 ucgns") << 46 << false << false << false << false << false;
    // These codes belong to no group. Codes 1 and 43 lie right beside codes that do answer yes, so
    // a range check that is off by one shows here.
    QTest::newRow("0") << 0 << false << false << false << false << false;
    QTest::newRow("1") << 1 << false << false << false << false << false;
    QTest::newRow("43") << 43 << false << false << false << false << false;
    QTest::newRow("44") << 44 << false << false << false << false << false;
}

void TestPlot3D::predicates()
{
    QFETCH(int, code);
    QFETCH(bool, isDouble);
    QFETCH(bool, is3D);
    QFETCH(bool, iblank);
    QFETCH(bool, multi);
    QFETCH(bool, markers);
    QCOMPARE(IsDoublePrecisionFormat(code), isDouble);
    QCOMPARE(Is3DFormat(code), is3D);
    QCOMPARE(HasIblankFormat(code), iblank);
    QCOMPARE(IsMultiBlockFormat(code), multi);
    QCOMPARE(HasRecordMarkers(code), markers);
}

// The columns are plain int because the descriptor's small fields are converted to int before they
// are compared.
void TestPlot3D::descriptorFromCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("ascii");
    QTest::addColumn<int>("realSize");
    QTest::addColumn<int>("markerSize");
    QTest::addColumn<int>("multi");
    QTest::addColumn<int>("is3D");
    QTest::addColumn<int>("iblank");
    QTest::newRow("3") << 3 << 0 << 8 << 4 << 0 << 1 << 0;
    QTest::newRow("8") << 8 << 0 << 4 << 0 << 1 << 1 << 0;
    QTest::newRow("11 text") << 11 << 1 << 8 << 0 << 0 << 1 << 0;
    QTest::newRow("24 text") << 24 << 1 << 4 << 0 << 1 << 0 << 0;
    QTest::newRow("39") << 39 << 0 << 4 << 4 << 0 << 0 << 1;
    QTest::newRow("36") << 36 << 0 << 8 << 0 << 1 << 0 << 1;
    QTest::newRow("42") << 42 << 0 << 8 << 0 << 1 << 1 << 0;
    QTest::newRow("45") << 45 << 1 << 4 << 0 << 0 << 0 << 0;
}

void TestPlot3D::descriptorFromCode()
{
    QFETCH(int, code);
    QFETCH(int, ascii);
    QFETCH(int, realSize);
    QFETCH(int, markerSize);
    QFETCH(int, multi);
    QFETCH(int, is3D);
    QFETCH(int, iblank);
    // A code tells neither byte order nor integer size nor marker width. FromCode therefore fills
    // in native order, 4-byte integers and, where the code has markers, 4-byte ones. The probed
    // layout of a real file has to come from the cache instead.
    const SGridFileFormat f = SGridFileFormat::FromCode(code);
    QCOMPARE(f.valid, 1);
    QCOMPARE(f.ascii, ascii);
    QCOMPARE(int(f.byteSwap), 0);
    QCOMPARE(int(f.intSize), 4);
    QCOMPARE(int(f.realSize), realSize);
    QCOMPARE(int(f.recordMarkerSize), markerSize);
    QCOMPARE(int(f.multiBlock), multi);
    QCOMPARE(int(f.is3D), is3D);
    QCOMPARE(int(f.iblank), iblank);

    // A default descriptor is marked invalid yet holds usable sizes. The tests of the read
    // primitives build on these defaults and set just the fields they are about.
    const SGridFileFormat d;
    QCOMPARE(d.valid, 0);
    QCOMPARE(int(d.intSize), 4);
    QCOMPARE(int(d.realSize), 8);
    QCOMPARE(int(d.is3D), 1);
    QCOMPARE(int(d.recordMarkerSize), 0);
}

void TestPlot3D::fileIntegers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("intSize");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<qint64>("expected");
    // Four-byte values must keep their sign when widened to 64 bits: this is -1 and not
    // 4294967295.
    QTest::newRow("minus one 4 bytes") << QByteArray("\xff\xff\xff\xff", 4) << 4 << false << qint64(-1);
    QTest::newRow("negative big-endian 4") << QByteArray("\xff\xff\xff\xfe", 4) << 4 << true << qint64(-2);
    QTest::newRow("little-endian 4") << QByteArray("\x10\x27\x00\x00", 4) << 4 << false << qint64(10000);
    // The value is 2^40 + 5, so it comes out right only if all eight bytes are used. The length is
    // given with the bytes because the text form of a QByteArray would stop at the first zero
    // byte.
    QTest::newRow("big-endian 8") << QByteArray("\x00\x00\x01\x00\x00\x00\x00\x05", 8) << 8 << true
                                  << qint64(0x10000000005LL);
    // Too few bytes for one integer must give the caller's fallback, here -77, and not a value
    // made from the part that was read.
    QTest::newRow("3-byte tail") << QByteArray("\x01\x02\x03", 3) << 4 << false << qint64(-77);
    QTest::newRow("7-byte tail") << QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7) << 8 << false << qint64(-77);
}

void TestPlot3D::fileIntegers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, intSize);
    QFETCH(bool, swap);
    QFETCH(qint64, expected);
    // The descriptor stays marked invalid; the read functions go by its sizes and byte order
    // alone.
    SGridFileFormat f;
    f.intSize = quint8(intSize);
    f.byteSwap = swap ? 1 : 0;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(ReadFileInteger(buffer, f, -77), expected);

    // The array form fails on the first short read and succeeds at once for no values.
    QByteArray twice = bytes + bytes;
    QBuffer both(&twice);
    QVERIFY(both.open(QIODevice::ReadOnly));
    qint64 out[2] = {0, 0};
    // Rows with a short tail still hold one whole integer after doubling. Two 3-byte tails make 6
    // bytes, so the first 4-byte read works and the second finds only 2 bytes.
    const bool whole = bytes.size() == intSize;
    QCOMPARE(ReadFileIntegers(both, f, 2, out), whole);
    if (whole) {
        QCOMPARE(out[0], expected);
        QCOMPARE(out[1], expected);
    }
    // The buffer has no further whole value at this point, so asking for zero values must succeed
    // without reading.
    QVERIFY(ReadFileIntegers(both, f, 0, out));
}

void TestPlot3D::recordMarkers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("markerSize");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<qint64>("consumed");
    // With marker size 0 the answer is -1 and the position stays put, so callers can ask for a
    // marker without checking first whether the file has any.
    QTest::newRow("none reads nothing") << QByteArray("\x0c\0\0\0", 4) << 0 << false << qint64(-1) << qint64(0);
    QTest::newRow("4 little") << QByteArray("\x0c\0\0\0", 4) << 4 << false << qint64(12) << qint64(4);
    QTest::newRow("4 big") << QByteArray("\0\0\0\x0c", 4) << 4 << true << qint64(12) << qint64(4);
    // A negative length is passed on as read. It is up to the caller to refuse it, and -1 alone
    // does not prove a failed read.
    QTest::newRow("4 negative") << QByteArray("\xf4\xff\xff\xff", 4) << 4 << false << qint64(-12) << qint64(4);
    QTest::newRow("8 big") << QByteArray("\0\0\0\0\0\0\0\x18", 8) << 8 << true << qint64(24) << qint64(8);
    // The four bytes present are used up although the read fails, so the position after a failure
    // is not where the marker began.
    QTest::newRow("8 short") << QByteArray("\x18\0\0\0", 4) << 8 << false << qint64(-1) << qint64(4);
    // An unsupported width is refused before anything is read, unlike the short read above.
    QTest::newRow("size 2 refused") << QByteArray("\x0c\0\0\0", 4) << 2 << false << qint64(-1) << qint64(0);
}

void TestPlot3D::recordMarkers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, markerSize);
    QFETCH(bool, swap);
    QFETCH(qint64, expected);
    QFETCH(qint64, consumed);
    SGridFileFormat f;
    f.recordMarkerSize = quint8(markerSize);
    f.byteSwap = swap ? 1 : 0;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(ReadRecordMarker(buffer, f), expected);
    // The position matters as much as the value, since the record's data is read from right behind
    // the marker.
    QCOMPARE(buffer.pos(), consumed);
}

void TestPlot3D::byteSwap()
{
    unsigned char words[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Arguments are the data, the number of words and the word size: two words of eight bytes,
    // each reversed within itself.
    ByteSwapArray(words, 2, 8);
    const unsigned char swapped8[16] = {8, 7, 6, 5, 4, 3, 2, 1, 16, 15, 14, 13, 12, 11, 10, 9};
    QVERIFY(std::memcmp(words, swapped8, 16) == 0);
    // Works on the result of the first swap, so 8 7 6 5 turns back into 5 6 7 8 while the two
    // halves of each 8-byte word stay exchanged.
    ByteSwapArray(words, 4, 4);
    const unsigned char swapped4[16] = {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12};
    QVERIFY(std::memcmp(words, swapped4, 16) == 0);
    // Word size 2 must leave the bytes alone, which is why the expected array is the same as
    // before.
    ByteSwapArray(words, 4, 2);
    QVERIFY(std::memcmp(words, swapped4, 16) == 0);
}

void TestPlot3D::detectBinaryVariants_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // The bits of group pick the layout: bit 0 makes it 2-D, bit 1 single precision, bit 2 adds
    // IBLANK. Group 5 is 2-D double with IBLANK. With the inner loops this gives 8 x 2 x 3 x 2 x 2
    // = 192 rows.
    for (int group = 0; group < 8; ++group) {
        for (int multi = 0; multi < 2; ++multi) {
            for (int marker : {0, 4, 8}) {
                for (int intSize : {4, 8}) {
                    for (int big = 0; big < 2; ++big) {
                        SP3dVariant v;
                        v.is3D = (group & 1) == 0;
                        v.isDouble = (group & 2) == 0;
                        v.iblank = (group & 4) != 0;
                        v.multi = multi != 0;
                        v.marker = marker;
                        v.intSize = intSize;
                        v.bigEndian = big != 0;
                        // Several rows share one code, which does not tell marker width, integer
                        // size or byte order. The name spells these out so that each row stays
                        // distinct.
                        const QString name = QStringLiteral("%1 %2 %3 %4 %5 m%6 i%7 %8")
                                                 .arg(v.Code())
                                                 .arg(v.is3D ? "3d" : "2d", v.isDouble ? "double" : "single",
                                                      v.iblank ? "iblank" : "plain", v.multi ? "multi" : "single-block")
                                                 .arg(marker)
                                                 .arg(intSize)
                                                 .arg(big ? "BE" : "LE");
                        QTest::newRow(qPrintable(name)) << v;
                    }
                }
            }
        }
    }
}

void TestPlot3D::detectBinaryVariants()
{
    QFETCH(SP3dVariant, variant);
    const QVector<SP3dBlock> blocks = BlocksFor(variant);
    const QByteArray bytes = BuildPlot3D(variant, blocks);
    const QString path = Path(QStringLiteral("variant.xyz"));
    QVERIFY(WriteBytes(path, bytes));

    // Code, real size and IBLANK are compared with the variant as detection sees it. The other
    // fields are the same in both layouts and are compared with the variant as written.
    const SP3dVariant seen = DetectedAs(variant);
    QCOMPARE(DetectGridFormat(path, true, false), seen.Code());
    // The descriptor is there because the detection just above stored it under this path, so the
    // order of the two calls matters.
    const SGridFileFormat f = CGridFileCaches::Instance()->FindDescriptor(path);
    QCOMPARE(f.valid, 1);
    QCOMPARE(f.ascii, 0);
    // Big-endian means swapped, which assumes that the test runs on a little-endian machine.
    QCOMPARE(int(f.byteSwap), variant.bigEndian ? 1 : 0);
    QCOMPARE(int(f.intSize), variant.intSize);
    QCOMPARE(int(f.realSize), seen.isDouble ? 8 : 4);
    QCOMPARE(int(f.recordMarkerSize), variant.marker);
    QCOMPARE(int(f.multiBlock), variant.multi ? 1 : 0);
    QCOMPARE(int(f.is3D), variant.is3D ? 1 : 0);
    QCOMPARE(int(f.iblank), seen.iblank ? 1 : 0);

    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    QCOMPARE(dims.size(), blocks.size());
    for (int b = 0; b < blocks.size(); ++b)
        QCOMPARE(dims[b], (SBlockSize{blocks[b].i, blocks[b].j, blocks[b].k}));

    // One byte more or less and no probe accepts the file.
    for (const QByteArray &changed : {QByteArray(bytes + QByteArray(1, 0)), bytes.left(bytes.size() - 1)}) {
        // The path is the same as before, so the code found for the intact file would be returned
        // again if the caches were not cleared.
        CGridFileCaches::Instance()->ClearCaches();
        QVERIFY(WriteBytes(path, changed));
        QCOMPARE(DetectGridFormat(path, true, true), 0);
    }
}

void TestPlot3D::probeOrderBreaksTies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");

    // A 1x1x1 single-precision 3-D file also adds up as a 1x1 2-D double file.
    SP3dVariant single3D;
    // Both readings need 24 bytes: three integers and three floats, or two integers and two
    // doubles. The first two integers are 1 either way, so the size alone cannot decide and the
    // order of the probes does.
    single3D.isDouble = false;
    single3D.multi = false;
    QTest::newRow("3-D single 1x1x1 is 9, not 17")
        << BuildPlot3D(single3D, {MakeP3dBlock(1, 1, 1, 5, true)}) << 9;

    // A 1x1 2-D double file whose first coordinate's low word reads as 1 is
    // also a valid 1x1x1 3-D single file; the lower code wins.
    SP3dVariant double2D;
    double2D.is3D = false;
    double2D.multi = false;
    SP3dBlock flat = MakeP3dBlock(1, 1, 1, 6);
    // A double just above 1.0 whose low word is 1. In a little-endian file that word comes first,
    // right after the two dimensions, where a 3-D reading expects k. The file then reads as 1 x 1
    // x 1.
    const quint64 bits = 0x3FF0000000000001ULL;
    std::memcpy(&flat.xyz[0][0], &bits, 8);
    QTest::newRow("2-D double crafted is 9") << BuildPlot3D(double2D, {flat}) << 9;
    // The low word of exactly 1.0 is 0, so the 3-D reading finds k = 0 and is refused, which
    // leaves the 2-D code.
    flat.xyz[0][0] = 1.0;
    QTest::newRow("2-D double plain is 17") << BuildPlot3D(double2D, {flat}) << 17;
}

void TestPlot3D::probeOrderBreaksTies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    const QString path = Path(QStringLiteral("tie.xyz"));
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectGridFormat(path, true, true), expected);
}

void TestPlot3D::detectionReadsHeadersOnly()
{
    // A sparse file of some 56 GB: 4 blocks of 500 million points, double
    // precision, IBLANK, big-endian, 8-byte record markers.
    SP3dVariant v;
    v.iblank = true;
    v.marker = 8;
    v.bigEndian = true;
    // One block takes 14,000,000,000 bytes, more than a 32-bit record length can hold, so this
    // also checks that the size sums are done in 64 bits.
    const qint64 i = 1000, j = 1000, k = 500, nb = 4;
    CP3dBytes header(v);
    header.Marker(4);
    header.Int(nb, 4);
    header.Marker(4);
    // The dimensions record is 4 blocks x 3 dimensions x 4 bytes = 48 bytes long.
    header.Marker(4 * 3 * nb);
    for (int b = 0; b < nb; ++b) {
        header.Int(i, 4);
        header.Int(j, 4);
        header.Int(k, 4);
    }
    header.Marker(4 * 3 * nb);
    // A point takes three doubles and a 4-byte IBLANK value, 28 bytes, and each block adds an
    // opening and a closing marker of 8 bytes.
    const qint64 total = header.Bytes().size() + nb * (i * j * k * 28 + 16);
    const QString path = Path(QStringLiteral("huge.xyz"));
    {
        // The inner scope closes the file before detection looks at it, so the header is flushed
        // and the size is final.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(header.Bytes()), qint64(header.Bytes().size()));
        // Growing the file writes no data. The unwritten part reads as zeros, the blocks' own
        // record markers included, so detection has to accept the blocks by the file size and not
        // by those markers.
        if (!file.resize(total))
            QSKIP("The temporary file system cannot hold a sparse file this large");
    }
    // Taken after the file is written. The difference below also contains the small reads of the
    // counter file itself, which the limit easily allows for.
    const qint64 before = BytesReadByProcess();
    if (before < 0)
        QSKIP("No per-process I/O accounting here");
    QCOMPARE(DetectGridFormat(path, true, true), 26);
    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    const qint64 read = BytesReadByProcess() - before;
    QCOMPARE(dims.size(), 4);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    QCOMPARE(dims[3], (SBlockSize{i, j, k}));
    // Buffered header reads of every trial, against a file of 56 GB.
    QVERIFY2(read < (qint64(8) << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    // Removed at once and not left until the directory goes. If a check above fails first, the
    // directory still takes care of it.
    QFile::remove(path);
}

void TestPlot3D::detectLongHeaders_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // 0 leaves the file whole, 1 sets a dimension to zero far into the header, 2 cuts the file off
    // within the header.
    QTest::addColumn<int>("fault");
    SP3dVariant v;
    v.marker = 4;
    QTest::newRow("LE i4 m4") << v << 0;
    QTest::newRow("LE i4 m4, a zero dimension deep in the header") << v << 1;
    QTest::newRow("LE i4 m4, cut inside the header") << v << 2;
    v.marker = 0;
    v.intSize = 8;
    v.bigEndian = true;
    QTest::newRow("BE i8 plain") << v << 0;
    QTest::newRow("BE i8 plain, a zero dimension deep in the header") << v << 1;
    // The variant keeps its 8-byte big-endian integers and double precision from the rows above. A
    // 2-D double layout with IBLANK has no twin, so the test can expect the variant's own code.
    v.is3D = false;
    v.iblank = true;
    v.marker = 8;
    QTest::newRow("BE 2-D iblank i8 m8") << v << 0;
}

// Headers of thousands of blocks, longer than the part of the file the
// probes share after one read, detected and sized as written.
void TestPlot3D::detectLongHeaders()
{
    QFETCH(SP3dVariant, variant);
    QFETCH(int, fault);
    constexpr int kBlocks = 5000;
    QVector<SP3dBlock> blocks;
    // The dimensions repeat with a period of 30 blocks, so a header read from a position that is
    // off by one block or one value gives wrong sizes.
    for (int b = 0; b < kBlocks; ++b)
        blocks.append(MakeP3dBlock(1 + b % 3, 1 + b % 5, variant.is3D ? 1 + b % 2 : 1, unsigned(b), !variant.isDouble,
                                   variant.intSize == 8));
    QByteArray bytes = BuildPlot3D(variant, blocks);
    const int ndim = variant.is3D ? 3 : 2;
    // Two records, the block count and the dimensions, each between two markers. For 4-byte
    // integers and markers this is 16 + 4 + 5000 x 12 = 60,020 bytes.
    const int header = (variant.marker ? 4 * variant.marker + variant.intSize : variant.intSize)
        + kBlocks * ndim * variant.intSize;
    QVERIFY(header > 3 * (16 << 10));
    if (fault == 1) {
        // The first dimension of block 4000, past the first reads.
        const int at = header - (variant.marker ? variant.marker : 0) - (kBlocks - 4000) * ndim * variant.intSize;
        // All bytes of the integer are cleared, so the value is zero in either byte order.
        for (int n = 0; n < variant.intSize; ++n)
            bytes[at + n] = 0;
    } else if (fault == 2) {
        bytes.truncate(header - 100);
    }
    const QString path = Path(QStringLiteral("long.xyz"));
    QVERIFY(WriteBytes(path, bytes));
    if (fault != 0) {
        QCOMPARE(DetectGridFormat(path, true, true), 0);
        // A refused file has no sizes to compare.
        return;
    }
    QCOMPARE(DetectGridFormat(path, true, true), variant.Code());
    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    QCOMPARE(dims.size(), kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        QCOMPARE(dims[b], (SBlockSize{blocks[b].i, blocks[b].j, blocks[b].k}));
}

void TestPlot3D::detectText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    // Blocks of two points and one point need 3 x 3 = 9 numbers after the dimensions, and exactly
    // nine follow.
    QTest::newRow("3-D multi") << QByteArray("2\n2 1 1\n1 1 1\n0 1\n0 0\n0 0\n5.5\n6\n7\n") << 10;
    QTest::newRow("3-D single") << QByteArray(" 2 1 1\n 0.0 1.0e0\n 0 0\n -1 -2\n") << 11;
    // Text grids in 2-D hold three coordinates for each point as well, so these blocks of two
    // points and one point again need nine numbers.
    QTest::newRow("2-D multi") << QByteArray("2\n2 1\n1 1\n0 1\n0 0\n0 0\n5\n6\n7\n") << 22;
    QTest::newRow("2-D single") << QByteArray("3 1\n0 1 2\n0 0 0\n0 0 0\n") << 23;
    // One number more than the dimensions call for rules the file out, while the words in the next
    // row do no harm.
    QTest::newRow("trailing number") << QByteArray(" 2 1 1\n 0.0 1.0\n 0 0\n -1 -2\n 9\n") << 0;
    QTest::newRow("trailing words pass") << QByteArray(" 2 1 1\n 0.0 1.0\n 0 0\n -1 -2\n end\n") << 11;
    // 2 x 1 x 5 points need 30 numbers and the file has 29.
    QTest::newRow("too few numbers") << (QByteArray(" 2 1 5\n") + QByteArray("0.5 ").repeated(29)) << 0;
    QTest::newRow("dimension too large") << QByteArray("32001 1 1\n") << 0;
    QTest::newRow("block count zero") << QByteArray("0\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // The last number must count even if the file ends right behind it, without a blank or line
    // end.
    QTest::newRow("ends in its last digit") << QByteArray("1 1\n0 0 7") << 23;
    QTest::newRow("ends inside a number") << QByteArray("1 1\n0 0 7.") << 23;
}

void TestPlot3D::detectText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    static int serial = 0;
    // A fresh name per row: the accepted-text list remembers names.
    const QString path = Path(QStringLiteral("text%1.xyz").arg(++serial));
    QVERIFY(WriteBytes(path, text));
    QCOMPARE(DetectGridFormat(path, true, true), expected);
}

void TestPlot3D::detectLongText_data()
{
    QTest::addColumn<int>("extraNumbers");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole") << 0 << 11;
    QTest::newRow("a trailing number") << 1 << 0;
    QTest::newRow("one number short") << -1 << 0;
}

// Text grids longer than the first bytes detection reads and keeps: the
// text probes read those, then the rest of the file. The first read ends
// inside a number, so one split between the two shows as a wrong count.
void TestPlot3D::detectLongText()
{
    QFETCH(int, extraNumbers);
    QFETCH(int, expected);
    constexpr int kPoints = 3000;
    // Three coordinates for each point make 9000 numbers, and extraNumbers moves the count off by
    // one in either direction.
    const int numbers = 3 * kPoints + extraNumbers;
    // k of 2, so no count of numbers also reads as a 2-D grid.
    QByteArray text = QByteArray::number(kPoints / 2) + " 1 2\n";
    for (int n = 0; n < numbers; ++n)
        text += QByteArray::number(1.0 + n * 0.001, 'f', 6) + (n % 6 == 5 ? "\n" : " ");
    constexpr int kFirstRead = 16 << 10;
    QVERIFY(text.size() > 3 * kFirstRead);
    // The dimension line and each number with its separator take 9 bytes, so the number at byte
    // 16,380 is 2.819000 and the first read ends after "2.81". Taken apart it would count as two
    // numbers.
    QVERIFY(QChar(text[kFirstRead - 1]).isDigit() && QChar(text[kFirstRead]).isDigit());
    static int serial = 0;
    const QString path = Path(QStringLiteral("long-text%1.xyz").arg(++serial));
    QVERIFY(WriteBytes(path, text));
    QCOMPARE(DetectGridFormat(path, true, true), expected);
    // Detection has just remembered this path. Clearing makes the probe read the file again, so
    // its own answer is compared.
    CGridFileCaches::Instance()->ClearCaches();
    QCOMPARE(ProbePlot3DText(path, false, true), expected != 0);
}

// A text grid rewritten in place is detected afresh once the caches are
// cleared: the memory of accepted text files goes with them.
void TestPlot3D::rewrittenTextFileDetectedAfresh()
{
    const QString path = Path(QStringLiteral("single-text.xyz"));
    QVERIFY(WriteBytes(path, QByteArray("2 1 1\n0 1\n0 0\n0 0\n")));
    QCOMPARE(DetectGridFormat(path, true, true), 11);
    QVERIFY(IsAcceptedTextGridFile(path));

    QVERIFY(WriteBytes(path, QByteArray("no longer a grid\n")));
    // The old code is still returned because a cached answer is not checked against the content of
    // the file.
    QCOMPARE(DetectGridFormat(path, true, true), 11);
    CGridFileCaches::Instance()->ClearCaches();
    QVERIFY(!IsAcceptedTextGridFile(path));
    QCOMPARE(DetectGridFormat(path, true, true), 0);

    // The refusal just before is not remembered: the valid content is detected without clearing
    // the caches again.
    QVERIFY(WriteBytes(path, QByteArray("2 1 1\n0 1\n0 0\n0 0\n")));
    QCOMPARE(DetectGridFormat(path, true, true), 11);
}

void TestPlot3D::detectUnstructuredKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowUnstructured");
    QTest::addColumn<int>("expected");
    QByteArray star;
    // A line is a vertex number right-aligned in 9 columns, 54 columns for the coordinates and a
    // line end, 64 bytes in all.
    for (int n = 1; n <= 3; ++n)
        star += QByteArray::number(n).rightJustified(9) + QByteArray(" 1.0 2.0 3.0").leftJustified(54) + '\n';
    QByteArray star2 = star;
    // Column 9 holds the last digit of the first vertex number, so the file now starts at vertex
    // 2.
    star2[8] = '2';
    QByteArray crlf = star;
    crlf.replace('\n', "\r\n");
    QTest::newRow("star-cd") << star << true << 45;
    QTest::newRow("star-cd crlf") << crlf << true << 45;
    QTest::newRow("star-cd not allowed") << star << false << 0;
    QTest::newRow("star-cd first vertex 2") << star2 << true << 0;
    // One blank more makes 193 bytes, no longer a whole number of 64-byte lines.
    QTest::newRow("star-cd size off") << QByteArray(star + " ") << true << 0;
    // The file named on the second line is never created, so the kind is told from the layout file
    // alone.
    QTest::newRow("layout") << QByteArray("FIELDVIEW LAYOUT 1\na.cgns\n") << true << 46;
    QTest::newRow("layout not allowed") << QByteArray("FIELDVIEW LAYOUT 1\na.cgns\n") << false << 0;
    QTest::newRow("layout wrong") << QByteArray("FIELDVIEW LAYOUT 2\n") << true << 0;
}

void TestPlot3D::detectUnstructuredKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowUnstructured);
    QFETCH(int, expected);
    const QString path = Path(QStringLiteral("unstructured.dat"));
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectGridFormat(path, true, allowUnstructured), expected);
}

void TestPlot3D::cachedCodes()
{
    SP3dVariant v;
    v.bigEndian = true;
    v.intSize = 8;
    v.marker = 4;
    const QString path = Path(QStringLiteral("cached.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, BlocksFor(v))));

    // Surrounding blanks: opened trimmed, cached under the name as given,
    // with the probed layout.
    const QString blanks = QStringLiteral("  ") + path + QStringLiteral(" ");
    // The default variant is a 3-D double multi-block file, and with markers its code is 2.
    QCOMPARE(DetectGridFormat(blanks, true, true), 2);
    CGridFileCaches *caches = CGridFileCaches::Instance();
    QCOMPARE(caches->FindFormatCode(blanks), 2);
    // The trimmed name is a different key and has no entry yet; 0 stands for not found.
    QCOMPARE(caches->FindFormatCode(path), 0);
    QCOMPARE(int(caches->FindDescriptor(blanks).byteSwap), 1);
    QCOMPARE(int(caches->FindDescriptor(blanks).intSize), 8);

    // Stores the code under the plain path too, which the calls after the removal rely on.
    QCOMPARE(DetectGridFormat(path, true, true), 2);
    // Answered from the cache: the file is gone, and the flags still filter.
    QVERIFY(QFile::remove(path));
    QCOMPARE(DetectGridFormat(path, true, true), 2);
    // The flag is applied to the cached code as well, so a structured code is held back when the
    // caller does not allow it.
    QCOMPARE(DetectGridFormat(path, false, true), 0);
    caches->ClearCaches();
    QCOMPARE(DetectGridFormat(path, true, true), 0);
    // The failed detection must leave no entry behind, neither a code nor a valid descriptor.
    QCOMPARE(caches->FindFormatCode(path), 0);
    QCOMPARE(caches->FindDescriptor(path).valid, 0);
}

void TestPlot3D::rejectsBrokenHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    SP3dVariant marked;
    marked.marker = 4;
    const QVector<SP3dBlock> blocks = BlocksFor(marked);
    // Bytes 0 to 11 are the block count between its markers, 12 to 15 the opening marker of the
    // dimensions record with the value 2 x 3 x 4 = 24, and the dimensions start at byte 16. The
    // offsets below depend on this.
    const QByteArray good = BuildPlot3D(marked, blocks);

    QByteArray badMarker = good;
    badMarker[12] = 25;   // opening marker of the dimensions record
    QTest::newRow("wrong dimensions marker") << badMarker;
    QByteArray badCount = good;
    badCount[4] = char(0xff);
    badCount[5] = char(0xff);
    badCount[6] = char(0xff);
    badCount[7] = char(0xff);   // block count -1
    QTest::newRow("negative block count") << badCount;
    QByteArray zeroDim = good;
    zeroDim[16] = 0;   // first dimension of block 1
    QTest::newRow("zero dimension") << zeroDim;
    QByteArray hugeDim = good;
    // With the four bytes set, the first dimension reads as 0x40000000 = 1,073,741,824, which a
    // size computation has to refuse without overflowing into a match.
    hugeDim[16] = 0;
    hugeDim[17] = 0;
    hugeDim[18] = 0;
    hugeDim[19] = 0x40;
    QTest::newRow("huge dimension") << hugeDim;
    // Forty bytes end right behind the last dimension, before the closing marker of that record.
    QTest::newRow("header only") << good.left(40);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << QByteArray::fromHex("deadbeef00000001ffffffff7f000000");
}

void TestPlot3D::rejectsBrokenHeaders()
{
    QFETCH(QByteArray, bytes);
    const QString path = Path(QStringLiteral("broken.xyz"));
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectGridFormat(path, true, true), 0);
    // A refused file must give an empty list of sizes and not the blocks read up to the broken
    // place.
    QVERIFY(ReadGridDimensions(path).isEmpty());
}

// Runs without a GUI application. The slots are found through the meta object, and as the class is
// declared in a source file its generated code has to be included below.
QTEST_GUILESS_MAIN(TestPlot3D)
#include "tst_plot3d.moc"
