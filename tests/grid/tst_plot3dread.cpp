// Structured block reading from binary PLOT3D files: direct seeks, byte
// order, IBLANK values, the dimension reader and its cache, and bad files.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "plot3dtestfile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <QtTest>


namespace {

// Text of the messages logged since init() last cleared the list. CaptureMessages() fills it and
// Logged() searches it.
QStringList g_messages;

void CaptureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages.append(text);
}

// Matches a fragment anywhere in a message, so the expected texts in the data rows can be parts of
// longer messages.
bool Logged(const QString &fragment)
{
    for (const QString &m : qAsConst(g_messages))
        if (m.contains(fragment))
            return true;
    return false;
}

// Compares the block's arrays with the written values bit for bit.
bool SameCoordinates(const CStructuredBlock &grid, const SP3dBlock &b, int ndim)
{
    // With ndim 2 the third axis is left out; wholeFile() checks that one separately.
    for (int a = 0; a < ndim; ++a) {
        for (qint64 n = 0; n < b.Points(); ++n) {
            const double expected = b.xyz[a][size_t(n)];
            if (grid.GetPrecision() == 1) {
                // Comparing bytes instead of values tells -0.0 from 0.0 and accepts a NaN that
                // came through unchanged, neither of which == would do.
                if (std::memcmp(&grid.GetDoubleCoordinates(a)[n], &expected, 8) != 0)
                    return false;
            } else {
                // The expected value is rounded to float first, since that is all a single
                // precision file can store.
                const float f = float(expected);
                if (std::memcmp(&grid.GetFloatCoordinates(a)[n], &f, 4) != 0)
                    return false;
            }
        }
    }
    return true;
}

// Five small blocks of 60, 8, 21, 120 and 18 points. Their sizes all differ, so a wrong offset or
// block number leads to other dimensions or other values. Callers pass wideIblank when the file's
// integers take 8 bytes.
QVector<SP3dBlock> FiveBlocks(bool single, bool wideIblank)
{
    QVector<SP3dBlock> blocks;
    const qint64 dims[5][3] = {{3, 4, 5}, {2, 2, 2}, {7, 1, 3}, {5, 6, 4}, {1, 9, 2}};
    for (int b = 0; b < 5; ++b)
        blocks.append(MakeP3dBlock(dims[b][0], dims[b][1], dims[b][2], 10u + unsigned(b), single, wideIblank));
    return blocks;
}

} // namespace

// Tests the PLOT3D reader against files built in memory. A typical slot lets BuildPlot3D() lay out
// known blocks for one variant, writes the bytes into the temporary directory, reads them through
// CGridIO and compares the result with the blocks. Slots with a matching _data() function run once
// per row. The failure tests also look for the expected text among the captured messages, which is
// why they print the whole list when it is not there.
class TestPlot3DRead : public QObject
{
    Q_OBJECT

private slots:
    // The handler replaces the one installed before and does not pass messages on, so library
    // warnings end up in g_messages instead of the test output.
    void initTestCase() { qInstallMessageHandler(CaptureMessages); }
    // Qt Test calls this before every test and every data row. Rows of one test write different
    // files under the same name, so a format code or dimension list left in the caches would be
    // applied to the wrong bytes.
    void init()
    {
        CGridFileCaches::Instance()->ClearCaches();
        g_messages.clear();
    }

    void readsEveryBlockBitExact_data();
    void readsEveryBlockBitExact();
    void blockOffsetOfBigEndianRecords();
    void iblankValuesAsWritten_data();
    void iblankValuesAsWritten();
    void coordinatesWithIblank_data();
    void coordinatesWithIblank();
    void coordinatesWithIblankFailures_data();
    void coordinatesWithIblankFailures();
    void wholeFile_data();
    void wholeFile();
    void wholeFileFailures_data();
    void wholeFileFailures();
    void blocksOfTwoFilesTogether();
    void loadFailures_data();
    void loadFailures();
    void filesChangedAfterDetection_data();
    void filesChangedAfterDetection();
    void dimensionCache();
    void declaredBlocksBeyondTheFile_data();
    void declaredBlocksBeyondTheFile();
    void blockDimensionsOutOfRange();

private:
    // Shared by all tests and removed with its files when the test object is destroyed.
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }
};

void TestPlot3DRead::readsEveryBlockBitExact_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // One variant is changed step by step and copied into each row, so a row keeps every setting
    // made above it. The last row, for instance, is still 2-D and double from the row before.
    // Inserting or moving a row changes those that follow.
    SP3dVariant v;
    v.bigEndian = true;
    v.intSize = 8;
    v.marker = 4;
    QTest::newRow("BE double i8 m4") << v;
    v.iblank = true;
    QTest::newRow("BE double iblank i8 m4") << v;
    v.isDouble = false;
    v.intSize = 4;
    v.marker = 8;
    QTest::newRow("BE single iblank i4 m8") << v;
    v.bigEndian = false;
    v.marker = 0;
    QTest::newRow("LE single iblank plain") << v;
    v.is3D = false;
    v.isDouble = true;
    QTest::newRow("LE 2-D double iblank") << v;
    v.bigEndian = true;
    v.marker = 4;
    v.iblank = false;
    QTest::newRow("BE 2-D double m4") << v;
}

void TestPlot3DRead::readsEveryBlockBitExact()
{
    QFETCH(SP3dVariant, variant);
    // The blocks are made to suit the variant: single precision values for a single file, wide
    // IBLANK values for 8-byte integers.
    QVector<SP3dBlock> blocks = FiveBlocks(!variant.isDouble, variant.intSize == 8);
    // A 2-D file has no k, so k is folded into j: 3 x 4 x 5 becomes 3 x 20 x 1 and keeps its 60
    // points.
    if (!variant.is3D)
        for (SP3dBlock &b : blocks)
            b = MakeP3dBlock(b.i, b.j * b.k, 1, unsigned(b.i * 31 + b.j), !variant.isDouble);
    const QString path = Path(QStringLiteral("five.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));
    QCOMPARE(DetectGridFormat(path, true, true), variant.Code());

    CGridIO io;
    // Block 3 first: it must not depend on the blocks before it being read.
    for (int b : {3, 0, 4, 1, 2}) {
        const SP3dBlock &want = blocks[b];
        CStructuredBlock grid(path, b, variant.isDouble ? 1 : 0, {want.i, want.j, want.k});
        QCOMPARE(io.ReadStructuredGrid(grid), int(CGridIO::Loaded));
        QCOMPARE(grid.GetPointCount(), want.Points());
        QVERIFY(SameCoordinates(grid, want, variant.is3D ? 3 : 2));
    }
}

void TestPlot3DRead::blockOffsetOfBigEndianRecords()
{
    SP3dVariant v;
    v.bigEndian = true;
    v.intSize = 8;
    v.marker = 4;
    v.iblank = true;
    const QVector<SP3dBlock> blocks = FiveBlocks(false, true);
    const QString path = Path(QStringLiteral("offset.xyz"));
    const QByteArray bytes = BuildPlot3D(v, blocks);
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectGridFormat(path, true, true), 26);

    // Blocks 0 to 2 hold 60 + 8 + 21 = 89 points. Each point takes three 8-byte coordinates and
    // one 8-byte IBLANK value, 32 bytes, which makes 2848 bytes.
    qint64 earlier = 0;
    for (int b = 0; b < 3; ++b)
        earlier += blocks[b].Points() * (3 * 8 + 8);
    // The dimensions take 120 bytes and the block count 8. Eleven 4-byte record markers come
    // before the data: two around the count, two around the dimensions, two around each of three
    // blocks, and the one that opens block 3. With the 2848 bytes of earlier data the offset is
    // 3020.
    const qint64 expected = 8 * 5 * 3 + 8 + earlier + 4 * (2 * 3 + 3) + 2 * 4;
    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    // init() emptied the caches, so the descriptor found here was stored by the calls above;
    // without them there would be no layout to compute from.
    QCOMPARE(Plot3DBlockOffset(26, CGridFileCaches::Instance()->FindDescriptor(path), dims, 3), expected);
    // The first x value of block 3 sits there, big-endian.
    double x0;
    // The bytes are swapped as an integer and then copied into the double, so no double with
    // swapped bytes is ever handled as a number.
    quint64 raw = qFromBigEndian<quint64>(bytes.constData() + expected);
    std::memcpy(&x0, &raw, 8);
    QCOMPARE(x0, blocks[3].xyz[0][0]);
}

void TestPlot3DRead::iblankValuesAsWritten_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // As in the other data functions the variant carries over from row to row; the last row still
    // has the big-endian order and 8-byte markers of the one before.
    SP3dVariant v;
    v.iblank = true;
    v.multi = true;
    v.bigEndian = true;
    v.marker = 4;
    QTest::newRow("4-byte BE, widened with sign") << v;
    v.bigEndian = false;
    v.marker = 0;
    QTest::newRow("4-byte LE") << v;
    v.intSize = 8;
    v.bigEndian = true;
    v.marker = 8;
    QTest::newRow("8-byte BE, large values") << v;
    v.isDouble = false;
    v.intSize = 4;
    QTest::newRow("single 4-byte BE m8") << v;
}

void TestPlot3DRead::iblankValuesAsWritten()
{
    QFETCH(SP3dVariant, variant);
    const QVector<SP3dBlock> blocks = FiveBlocks(!variant.isDouble, variant.intSize == 8);
    const QString path = Path(QStringLiteral("iblank.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));
    CGridIO io;
    // Nothing has detected this file yet and the caches are empty, so the first read must find out
    // the format by itself.
    for (int b = 0; b < blocks.size(); ++b) {
        SIblankValues values;
        QCOMPARE(io.ReadStructuredIblank(path, b, values), int(CGridIO::Loaded));
        QCOMPARE(values.count, blocks[b].Points());
        // Held at the file's width, not widened.
        QCOMPARE(values.width, variant.intSize);
        // The buffer must be exactly as large as the values need: the 60 points of block 0 take
        // 240 bytes at width 4 and 480 at width 8.
        QCOMPARE(values.buffer.Size(), values.count * variant.intSize);
        for (qint64 n = 0; n < values.count; ++n)
            QCOMPARE(values.At(n), blocks[b].iblank[size_t(n)]);
    }
    // Makes sure that the data contains a negative value at all. A 4-byte -1 widened without its
    // sign would come out as 4294967295, and without such a value the comparison above could not
    // notice.
    QVERIFY(std::find(blocks[0].iblank.begin(), blocks[0].iblank.end(), -1) != blocks[0].iblank.end());
}

void TestPlot3DRead::coordinatesWithIblank_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // The k size of an enlarged block 1, or 0 to keep the five small blocks. With 65 the block has
    // 64 x 65 x 65 = 270400 points, which at 28 bytes each for coordinates and IBLANK is about 7.5
    // million bytes.
    QTest::addColumn<qint64>("bigK");
    SP3dVariant v;
    v.iblank = true;
    v.multi = true;
    v.bigEndian = true;
    v.marker = 4;
    QTest::newRow("double, 4-byte BE") << v << qint64(0);
    v.isDouble = false;
    v.intSize = 8;
    v.marker = 8;
    QTest::newRow("single, 8-byte BE") << v << qint64(0);
    v.isDouble = true;
    v.intSize = 4;
    v.bigEndian = false;
    v.marker = 4;
    // Coordinates and IBLANK of the large block fill whole huge pages together.
    QTest::newRow("double, 4-byte LE, a 7 MB block") << v << qint64(65);
}

// The shared allocation must give the same values as reading coordinates and
// IBLANK apart, with neither array overlapping the other.
void TestPlot3DRead::coordinatesWithIblank()
{
    QFETCH(SP3dVariant, variant);
    QFETCH(qint64, bigK);
    QVector<SP3dBlock> blocks = FiveBlocks(!variant.isDouble, variant.intSize == 8);
    if (bigK > 0)
        blocks[1] = MakeP3dBlock(64, 65, bigK, 77u, !variant.isDouble, variant.intSize == 8);
    const QString path = Path(QStringLiteral("together.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));
    CGridIO io;
    // The block that may be enlarged is read first and the others out of file order, so no read
    // can lean on the position the previous one ended at.
    for (int b : {1, 4, 0, 3, 2}) {
        const SP3dBlock &want = blocks[b];
        CStructuredBlock grid(path, b, variant.isDouble ? 1 : 0, {want.i, want.j, want.k});
        SIblankValues values;
        QCOMPARE(io.ReadStructuredGrid(grid, values), int(CGridIO::Loaded));
        QCOMPARE(grid.GetPointCount(), want.Points());
        QVERIFY(SameCoordinates(grid, want, 3));
        QCOMPARE(values.count, want.Points());
        QCOMPARE(values.width, variant.intSize);
        QCOMPARE(values.buffer.Size(), values.count * variant.intSize);
        for (qint64 n = 0; n < values.count; ++n)
            QCOMPARE(values.At(n), want.iblank[size_t(n)]);
        // The values outlive the coordinates they were allocated with.
        grid.FreeCoordinates();
        QCOMPARE(values.At(values.count - 1), want.iblank.back());
    }
}

void TestPlot3DRead::coordinatesWithIblankFailures_data()
{
    QTest::addColumn<bool>("iblank");
    QTest::addColumn<qint64>("i");
    QTest::addColumn<QString>("message");
    // Block 2 is 7 x 1 x 3, so the first row asks for the right dimensions and fails on the
    // missing IBLANK alone. The second asks for i = 8 and fails on the dimensions.
    QTest::newRow("file without IBLANK") << false << qint64(7) << "No IBLANK values";
    QTest::newRow("dimensions differ") << true << qint64(8) << "Grid Dimensions dont match";
}

// A failed read leaves neither coordinates nor values behind, even when the
// block held some before.
void TestPlot3DRead::coordinatesWithIblankFailures()
{
    QFETCH(bool, iblank);
    QFETCH(qint64, i);
    QFETCH(QString, message);
    SP3dVariant v;
    v.iblank = iblank;
    v.multi = true;
    const QString path = Path(QStringLiteral("togetherfail.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, FiveBlocks(false, false))));
    CStructuredBlock grid(path, 2, 1, {i, 1, 3});
    // The block and the IBLANK set start out filled, with 5 points and with 16 values in 64 bytes.
    // The empty state checked at the end therefore has to come from the failed read.
    QVERIFY(grid.AllocateCoordinates(5));
    SIblankValues values;
    QVERIFY(values.buffer.Allocate(64));
    values.count = 16;
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrid(grid, values), int(CGridIO::LoadFailed));
    QVERIFY2(Logged(message), qPrintable(g_messages.join(QLatin1Char('|'))));
    QCOMPARE(grid.GetPointCount(), qint64(0));
    QVERIFY(!grid.GetDoubleCoordinates(0));
    QCOMPARE(values.count, qint64(0));
    QVERIFY(!values.buffer.Data());
}

void TestPlot3DRead::wholeFile_data()
{
    QTest::addColumn<SP3dVariant>("variant");
    // Whether the caller asks for IBLANK values, which is separate from whether the file has them.
    // The row that leaves them unread checks that the reader steps over them to reach the next
    // block.
    QTest::addColumn<bool>("withIblank");
    QTest::addColumn<qint64>("bigK");
    SP3dVariant v;
    v.marker = 4;
    QTest::newRow("double, no IBLANK") << v << false << qint64(0);
    v.iblank = true;
    v.bigEndian = true;
    QTest::newRow("double, 4-byte BE IBLANK") << v << true << qint64(0);
    QTest::newRow("double, IBLANK left unread") << v << false << qint64(0);
    v.isDouble = false;
    v.intSize = 8;
    v.marker = 8;
    QTest::newRow("single, 8-byte BE IBLANK") << v << true << qint64(0);
    v.is3D = false;
    v.isDouble = true;
    v.intSize = 4;
    v.bigEndian = false;
    QTest::newRow("2-D double, IBLANK") << v << true << qint64(0);
    // Into memory a freed array left dirty, the unread third axis too.
    QTest::newRow("2-D double, IBLANK, a 7 MB block") << v << true << qint64(65);
    v.is3D = true;
    v.marker = 4;
    // Past the huge-page size, a block in the middle of the allocation.
    QTest::newRow("double, IBLANK, a 7 MB block") << v << true << qint64(65);
    // Arrays read by several threads in pieces, byte-swapped.
    v.bigEndian = true;
    // 64 x 65 x 260 gives 1081600 points, so one array of doubles takes 8652800 bytes, just over
    // the 8388608 of 8 MiB. A smaller bigK, such as the 65 used above, would not get there.
    QTest::newRow("double, BE IBLANK, arrays over 8 MiB") << v << true << qint64(260);
}

// All blocks read into one allocation must come out as the reads per block
// give them, each array in its own slice, each outliving the others.
void TestPlot3DRead::wholeFile()
{
    QFETCH(SP3dVariant, variant);
    QFETCH(bool, withIblank);
    QFETCH(qint64, bigK);
    QVector<SP3dBlock> want = FiveBlocks(!variant.isDouble, variant.intSize == 8);
    // Enlarging comes before the 2-D folding below, so the large block is folded too: 64 x 65 x 65
    // becomes 64 x 4225 x 1.
    if (bigK > 0)
        want[2] = MakeP3dBlock(64, 65, bigK, 77u, !variant.isDouble, variant.intSize == 8);
    if (!variant.is3D)
        for (SP3dBlock &b : want)
            b = MakeP3dBlock(b.i, b.j * b.k, 1, unsigned(b.i * 31 + b.j), !variant.isDouble, variant.intSize == 8);
    const QString path = Path(QStringLiteral("whole.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, want)));
    const int precision = variant.isDouble ? 1 : 0;
    const int ndim = variant.is3D ? 3 : 2;

    // held owns the blocks, while blocks lists the same objects in the same order as the plain
    // pointers that ReadStructuredGrids() takes.
    std::vector<std::unique_ptr<CStructuredBlock>> held;
    std::vector<CStructuredBlock *> blocks;
    for (int b = 0; b < want.size(); ++b) {
        held.push_back(std::make_unique<CStructuredBlock>(
            path, b, precision, SBlockSize{want[b].i, want[b].j, want[b].k}));
        blocks.push_back(held.back().get());
    }
    // The read may take memory a freed array left dirty.
    CCoordinateBuffer::ReleaseFreedMemory();
    {
        // 48 MiB is more than the largest row needs, about 30 million bytes. The buffer is filled
        // with a non-zero pattern and freed at the end of this scope. If the read gets that memory
        // back, any part it should have zeroed but did not will differ below.
        CCoordinateBuffer dirty;
        QVERIFY(dirty.Allocate(qint64(48) << 20));
        std::memset(dirty.Data(), 0xA5, size_t(dirty.Size()));
    }
    // Arrays held from before are let go.
    QVERIFY(blocks[1]->AllocateCoordinates(3));
    // Starts with one filled entry on purpose. When IBLANK is requested the list must grow to one
    // entry per block; when it is not, the list must keep its size of 1.
    std::vector<SIblankValues> iblank(1);
    QVERIFY(iblank[0].buffer.Allocate(64));
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrids(blocks, withIblank ? &iblank : nullptr), int(CGridIO::Loaded));
    QCOMPARE(iblank.size(), withIblank ? size_t(want.size()) : size_t(1));

    const qint64 word = variant.isDouble ? 8 : 4;
    // Start and end address of every coordinate and IBLANK slice, collected for the overlap check
    // after the loop.
    QVector<QPair<const char *, const char *>> ranges;
    for (int b = 0; b < want.size(); ++b) {
        // Reads the same block on its own as the reference. It lives for one pass of the loop, so
        // its addresses must not go into ranges.
        CStructuredBlock single(path, b, precision, {want[b].i, want[b].j, want[b].k});
        QCOMPARE(io.ReadStructuredGrid(single), int(CGridIO::Loaded));
        QCOMPARE(blocks[size_t(b)]->GetPointCount(), want[b].Points());
        QVERIFY(SameCoordinates(*blocks[size_t(b)], want[b], ndim));
        // The start of the x array stands for all three axes. The comparison and the range below
        // run on from it over 3 x points x word bytes, so y and z must follow x without a gap:
        // 1440 bytes for the 60 points of block 0 in double.
        const void *first = precision == 1 ? static_cast<const void *>(blocks[size_t(b)]->GetDoubleCoordinates(0))
                                           : static_cast<const void *>(blocks[size_t(b)]->GetFloatCoordinates(0));
        const void *apart = precision == 1 ? static_cast<const void *>(single.GetDoubleCoordinates(0))
                                           : static_cast<const void *>(single.GetFloatCoordinates(0));
        // All three arrays, the unread third one of a 2-D block zero as apart.
        QCOMPARE(std::memcmp(first, apart, size_t(3 * want[b].Points() * word)), 0);
        const auto *coordinates = static_cast<const char *>(first);
        ranges.append(qMakePair(coordinates, coordinates + 3 * want[b].Points() * word));
        if (!withIblank)
            continue;
        SIblankValues values;
        QCOMPARE(io.ReadStructuredIblank(path, b, values), int(CGridIO::Loaded));
        const SIblankValues &together = iblank[size_t(b)];
        QCOMPARE(together.count, values.count);
        QCOMPARE(together.width, values.width);
        QCOMPARE(together.buffer.Size(), values.buffer.Size());
        QCOMPARE(std::memcmp(together.buffer.Data(), values.buffer.Data(), size_t(values.buffer.Size())), 0);
        const auto *data = static_cast<const char *>(together.buffer.Data());
        ranges.append(qMakePair(data, data + together.buffer.Size()));
    }
    // Once the ranges are sorted by start address, comparing each with its neighbour is enough to
    // find an overlap between any two. Touching ends are allowed.
    std::sort(ranges.begin(), ranges.end());
    for (int r = 1; r < ranges.size(); ++r)
        QVERIFY(ranges[r - 1].second <= ranges[r].first);

    // Every array but the last block's IBLANK values is let go; those stay whole.
    const SP3dBlock &last = want.back();
    // The coordinates of every block go first and then all IBLANK buffers but the last, which must
    // then hold the shared memory by itself.
    for (CStructuredBlock *block : blocks)
        block->FreeCoordinates();
    if (withIblank) {
        // Written as b + 1 < size, because size() - 1 would wrap around to a huge unsigned number
        // for an empty list.
        for (size_t b = 0; b + 1 < iblank.size(); ++b)
            iblank[b].buffer.Free();
        for (qint64 n = 0; n < last.Points(); ++n)
            QCOMPARE(iblank.back().At(n), last.iblank[size_t(n)]);
    }
}

void TestPlot3DRead::wholeFileFailures_data()
{
    // Selects the damage done in wholeFileFailures(): 0 a wrong i for the last block, 1 no IBLANK
    // in the file, 2 a shortened file, 3 single precision for block 1, 4 a block number past the
    // end for block 2.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("withIblank");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("last block's dimensions differ") << 0 << true << 3 << "Grid Dimensions dont match";
    QTest::newRow("file without IBLANK") << 1 << true << 3 << "No IBLANK values";
    QTest::newRow("short file") << 2 << false << 3 << "Failed to read from file";
    QTest::newRow("short file, IBLANK") << 2 << true << 3 << "Failed to read from file";
    QTest::newRow("single block over a double file") << 3 << false << 3 << "Invalid grid precision";
    // The message counts from 1, so block number 5 in a file of five blocks is reported as 6 of 5.
    QTest::newRow("block past the end") << 4 << true << 3 << "Invalid File Index: 6 of 5)";
}

// A block that cannot be read fails the whole read with the status of its
// own read and leaves no block or IBLANK set holding anything.
void TestPlot3DRead::wholeFileFailures()
{
    QFETCH(int, fault);
    QFETCH(bool, withIblank);
    QFETCH(int, status);
    QFETCH(QString, message);
    SP3dVariant v;
    // Only fault 1 leaves IBLANK out of the file. The short file has it even in the row that does
    // not request it.
    v.iblank = fault != 1;
    v.marker = 4;
    const QVector<SP3dBlock> want = FiveBlocks(false, false);
    QByteArray bytes = BuildPlot3D(v, want);
    const QString path = Path(QStringLiteral("wholefail.xyz"));
    QVERIFY(WriteBytes(path, bytes));
    // Detecting now puts the code into the cache while the file is still whole, so the later
    // failure comes from reading and not from detection.
    QCOMPARE(DetectGridFormat(path, true, true), v.Code());
    // Cut into the last block's coordinates after detection.
    if (fault == 2) {
        // Behind the last block's coordinates lie 18 IBLANK values of 4 bytes and a 4-byte marker,
        // 76 bytes in all. Cutting 100 also takes 24 bytes, the last three z values, so the read
        // fails with and without IBLANK.
        bytes.chop(100);
        QVERIFY(WriteBytes(path, bytes));
    }
    // Builds block b with the selected fault in it. It is used for the joint read and again for
    // the single reads, so both meet the same fault.
    auto makeBlock = [&](int b) {
        SBlockSize dims{want[b].i, want[b].j, want[b].k};
        if (fault == 0 && b == want.size() - 1)
            dims.i += 1;
        // Only the number is wrong here; the dimensions remain those of block 2.
        const qint64 index = fault == 4 && b == 2 ? 5 : b;
        return std::make_unique<CStructuredBlock>(path, index, fault == 3 && b == 1 ? 0 : 1, dims);
    };

    std::vector<std::unique_ptr<CStructuredBlock>> held;
    std::vector<CStructuredBlock *> blocks;
    for (int b = 0; b < want.size(); ++b) {
        held.push_back(makeBlock(b));
        blocks.push_back(held.back().get());
        // Each block holds 4 points beforehand, so the blocks ahead of the faulty one and those
        // behind it must all be emptied by the failure.
        QVERIFY(blocks.back()->AllocateCoordinates(4));
    }
    // Two filled sets for five blocks, so the list does not have the right length to begin with.
    // The checks below go over whatever entries are left after the read.
    std::vector<SIblankValues> iblank(2);
    for (SIblankValues &values : iblank) {
        QVERIFY(values.buffer.Allocate(64));
        values.count = 16;
    }
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrids(blocks, withIblank ? &iblank : nullptr), status);
    QVERIFY2(Logged(message), qPrintable(g_messages.join(QLatin1Char('|'))));
    for (const CStructuredBlock *block : blocks) {
        QCOMPARE(block->GetPointCount(), qint64(0));
        QVERIFY(!block->GetDoubleCoordinates(0) && !block->GetFloatCoordinates(0));
    }
    for (const SIblankValues &values : iblank) {
        // Sets that were handed to the read must be emptied. When a null pointer was passed
        // instead, the 16 values and their buffer must be untouched.
        QCOMPARE(values.count, withIblank ? qint64(0) : qint64(16));
        QCOMPARE(!values.buffer.Data(), withIblank);
    }
    // Block by block, fresh blocks fail the same way.
    int apart = CGridIO::Loaded;
    // Stops at the first block that fails, so apart holds the status of the faulty block and not
    // that of a good one after it.
    for (int b = 0; b < want.size(); ++b) {
        const std::unique_ptr<CStructuredBlock> block = makeBlock(b);
        SIblankValues values;
        apart = withIblank ? io.ReadStructuredGrid(*block, values) : io.ReadStructuredGrid(*block);
        if (apart != CGridIO::Loaded)
            break;
    }
    QCOMPARE(apart, status);
}

// Blocks of two files in turn, one file named with blanks around it once:
// each file is opened once for all its blocks, and every block must come
// from its own file and place.
void TestPlot3DRead::blocksOfTwoFilesTogether()
{
    SP3dVariant first;
    first.iblank = true;
    first.marker = 4;
    // Starts as a copy of the first variant and then differs in precision, byte order, integer
    // size and marker size. Applying one file's layout to the other would give wrong values.
    SP3dVariant second = first;
    second.isDouble = false;
    second.bigEndian = true;
    second.intSize = 8;
    second.marker = 8;
    const QVector<SP3dBlock> firstBlocks = FiveBlocks(false, false);
    QVector<SP3dBlock> secondBlocks = FiveBlocks(true, true);
    // Past a huge page, so that pieces of both files share the allocation's pages.
    secondBlocks[1] = MakeP3dBlock(64, 65, 70, 5u, true, true);
    const QString firstPath = Path(QStringLiteral("first.xyz"));
    const QString secondPath = Path(QStringLiteral("second.xyz"));
    QVERIFY(WriteBytes(firstPath, BuildPlot3D(first, firstBlocks)));
    QVERIFY(WriteBytes(secondPath, BuildPlot3D(second, secondBlocks)));

    // One requested block: the file name as passed to the reader, the precision, the expected
    // content and the block's number in its file. The block pointer refers into firstBlocks or
    // secondBlocks, which must not change while the list is in use.
    struct SWanted
    {
        QString name;
        int precision;
        const SP3dBlock *block;
        qint64 index;
    };
    // The position in the request differs from the number in the file for most entries: position 0
    // asks for block 3 of the first file. Results must follow the request order, not the file
    // order.
    const QVector<SWanted> wanted = {{firstPath, 1, &firstBlocks[3], 3},
                                     {secondPath, 0, &secondBlocks[1], 1},
                                     {firstPath, 1, &firstBlocks[0], 0},
                                     {QStringLiteral(" ") + secondPath + QStringLiteral("  "), 0, &secondBlocks[4], 4},
                                     {secondPath, 0, &secondBlocks[0], 0},
                                     {firstPath, 1, &firstBlocks[4], 4}};
    std::vector<std::unique_ptr<CStructuredBlock>> held;
    std::vector<CStructuredBlock *> blocks;
    for (const SWanted &w : wanted) {
        held.push_back(std::make_unique<CStructuredBlock>(w.name, w.index, w.precision,
                                                          SBlockSize{w.block->i, w.block->j, w.block->k}));
        blocks.push_back(held.back().get());
    }
    // Starts empty; the read has to create one entry per requested block, in the same order as
    // blocks.
    std::vector<SIblankValues> iblank;
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrids(blocks, &iblank), int(CGridIO::Loaded));
    for (int b = 0; b < wanted.size(); ++b) {
        const SP3dBlock &want = *wanted[b].block;
        QVERIFY2(SameCoordinates(*blocks[size_t(b)], want, 3), qPrintable(QString::number(b)));
        QCOMPARE(iblank[size_t(b)].count, want.Points());
        for (qint64 n = 0; n < want.Points(); ++n)
            QCOMPARE(iblank[size_t(b)].At(n), want.iblank[size_t(n)]);
    }
}

void TestPlot3DRead::loadFailures_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<qint64>("block");
    QTest::addColumn<qint64>("i");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The i dimension the grid must report after the failed load. It equals the requested i unless
    // the dimensions are what failed; then the file's value replaces it, 7 instead of the 8 asked
    // for.
    QTest::addColumn<qint64>("dimsAfter");
    // The grid is 3 x 1 x 3 while block 0 is 3 x 4 x 5, so the dimensions are wrong too. Expecting
    // the precision message fixes which of the two is reported.
    QTest::newRow("single grid over double file") << 0 << qint64(0) << qint64(3) << 3 << "Invalid grid precision"
                                                  << qint64(3);
    QTest::newRow("block past the end") << 1 << qint64(5) << qint64(1) << 3 << "Invalid File Index: 6 of 5)"
                                        << qint64(1);
    // Block -1 appears as 0 in the message, which counts from 1.
    QTest::newRow("negative block") << 1 << qint64(-1) << qint64(3) << 3 << "Invalid File Index: 0 of 5)"
                                    << qint64(3);
    QTest::newRow("dimensions differ") << 1 << qint64(2) << qint64(8) << 3 << "Grid Dimensions dont match" << qint64(7);
}

void TestPlot3DRead::loadFailures()
{
    QFETCH(int, precision);
    QFETCH(qint64, block);
    QFETCH(qint64, i);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(qint64, dimsAfter);
    SP3dVariant v;
    const QString path = Path(QStringLiteral("fail.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, FiveBlocks(false, false))));
    CStructuredBlock grid(path, block, precision, {i, 1, 3});
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrid(grid), status);
    QVERIFY2(Logged(message), qPrintable(g_messages.join(QLatin1Char('|'))));
    QCOMPARE(grid.GetDimensions().i, dimsAfter);
    QCOMPARE(grid.GetPointCount(), qint64(0));
    // A dimension mismatch leaves the grid with the file's dimensions: the next load passes.
    if (message.startsWith(QLatin1String("Grid Dimensions")))
        QCOMPARE(io.ReadStructuredGrid(grid), int(CGridIO::Loaded));
}

void TestPlot3DRead::filesChangedAfterDetection_data()
{
    // Selects how the file is altered, and through that which block the test then tries to load.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated") << 0 << "Failed to read from file";
    // A block count that cannot be true yields no dimensions at all, so block 4 is reported as 5
    // of 0.
    QTest::newRow("block count beyond the file") << 1 << "Invalid File Index: 5 of 0)";
    QTest::newRow("negative block count") << 2 << "Invalid File Index: 5 of 0)";
    QTest::newRow("dimension overflows") << 3 << "Failed to read from file";
    QTest::newRow("not a grid any more") << 4 << "Unrecognised grid file format";
    QTest::newRow("point count overflows") << 5 << "Failed to read from file";
}

void TestPlot3DRead::filesChangedAfterDetection()
{
    QFETCH(int, change);
    QFETCH(QString, message);
    SP3dVariant v;
    v.marker = 4;
    const QVector<SP3dBlock> blocks = FiveBlocks(false, false);
    const QString path = Path(QStringLiteral("changed.xyz"));
    QByteArray bytes = BuildPlot3D(v, blocks);
    QVERIFY(WriteBytes(path, bytes));
    // The garbage case is left undetected: with code 2 in the cache the read would have no need to
    // recognise the file again, and the expected message comes from that step.
    if (change != 4)
        QCOMPARE(DetectGridFormat(path, true, true), 2);

    // The file is rewritten behind the cached code and descriptor.
    auto put32 = [&bytes](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    if (change == 0)
        bytes.chop(100);
    else if (change == 1)
        put32(4, 1000000000u);
    else if (change == 2)
        put32(4, 0xfffffff0u);
    else if (change == 3)
        put32(16, 0x7fffffffu);
    else if (change == 5)
        for (int at : {16, 20, 24})
            put32(at, 0x7fffffffu);
    else
        bytes = QByteArray("garbage");
    QVERIFY(WriteBytes(path, bytes));

    // Changes 3 and 5 alter the dimensions of block 0, so that block is loaded. The others load
    // block 4, the last one, whose data the truncation cuts into.
    const bool first = change == 3 || change == 5;
    const SP3dBlock &want = blocks[first ? 0 : 4];
    // The grid asks for the same altered dimensions that the file now declares. Otherwise the load
    // would stop at the dimension mismatch and not reach the sizes under test. In change 5 the
    // product of the three is near 10^28, far past the 64-bit limit of about 9.2 x 10^18.
    const SBlockSize own = change == 3 ? SBlockSize{0x7fffffff, want.j, want.k}
                         : change == 5 ? SBlockSize{0x7fffffff, 0x7fffffff, 0x7fffffff}
                                       : SBlockSize{want.i, want.j, want.k};
    CStructuredBlock grid(path, first ? 0 : 4, 1, own);
    CGridIO io;
    QCOMPARE(io.ReadStructuredGrid(grid), int(CGridIO::LoadFailed));
    QVERIFY2(Logged(message), qPrintable(g_messages.join(QLatin1Char('|'))));
    QCOMPARE(grid.GetPointCount(), qint64(0));
}

void TestPlot3DRead::dimensionCache()
{
    SP3dVariant v;
    const QString path = Path(QStringLiteral("cache.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, FiveBlocks(false, false))));
    CGridFileCaches *caches = CGridFileCaches::Instance();
    QCOMPARE(ReadGridDimensions(path).size(), 5);
    // Looks into the cache directly, to show that the read before it stored its list there.
    QCOMPARE(caches->FindBlockDimensions(path).size(), 5);

    // Rewritten with two blocks: the cached list still answers ...
    QVector<SP3dBlock> two = FiveBlocks(false, false).mid(0, 2);
    QVERIFY(WriteBytes(path, BuildPlot3D(v, two)));
    QCOMPARE(ReadGridDimensions(path).size(), 5);
    // ... until a grid registration empties every file's block dimensions;
    // the format code stays cached.
    caches->ClearBlockDimensions();
    QCOMPARE(caches->FindFormatCode(path), 4);
    QCOMPARE(ReadGridDimensions(path).size(), 2);
    // The cached list now has two entries, and block 1 is the 2 x 2 x 2 one that was kept.
    QCOMPARE(GetBlockDimensions(path, 1), (SBlockSize{2, 2, 2}));
}

void TestPlot3DRead::declaredBlocksBeyondTheFile_data()
{
    QTest::addColumn<int>("beyond");
    QTest::newRow("as many as fit") << 0;
    QTest::newRow("one more") << 1;
}

// A file rewritten after detection to declare more blocks than its first
// block's bytes: the dimension read takes as many as fit in what is left
// after the block count, and refuses one more.
void TestPlot3DRead::declaredBlocksBeyondTheFile()
{
    QFETCH(int, beyond);
    SP3dVariant v;
    const QString path = Path(QStringLiteral("declares.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, FiveBlocks(false, false))));
    // Puts the format code and the five blocks of the intact file into the caches before it is
    // replaced.
    QCOMPARE(ReadGridDimensions(path).size(), 5);
    QByteArray bytes = BuildPlot3D(v, FiveBlocks(false, false).mid(0, 1));
    // What is left after the 4-byte count, divided by the 12 bytes of one block's three
    // dimensions. The 60 points of the first block alone give 1440 bytes, enough for 120 such
    // triples.
    const qint32 fit = qint32((bytes.size() - 4) / 12);
    // With more than five, a correct answer cannot be mistaken for the old cached list.
    QVERIFY(fit > 5);
    const qint32 declared = fit + beyond;
    std::memcpy(bytes.data(), &declared, 4);
    QVERIFY(WriteBytes(path, bytes));
    // Without this the cached list of five would answer. The format code is kept, so the altered
    // file is not judged anew.
    CGridFileCaches::Instance()->ClearBlockDimensions();
    // One block too many gives an empty list, not a shortened one.
    QCOMPARE(ReadGridDimensions(path).size(), beyond == 0 ? fit : 0);
}

void TestPlot3DRead::blockDimensionsOutOfRange()
{
    SP3dVariant v;
    const QString path = Path(QStringLiteral("range.xyz"));
    QVERIFY(WriteBytes(path, BuildPlot3D(v, FiveBlocks(false, false))));
    // A number outside 0 to 4 gives zero dimensions, just below the range as well as just above
    // it. The call for block 4 then shows that the last valid one still works.
    QCOMPARE(GetBlockDimensions(path, -1), (SBlockSize{0, 0, 0}));
    QCOMPARE(GetBlockDimensions(path, 5), (SBlockSize{0, 0, 0}));
    QCOMPARE(GetBlockDimensions(path, 4), (SBlockSize{1, 9, 2}));
    // A file that does not exist gives an empty list, and looking it up in the cache afterwards
    // finds nothing either.
    QVERIFY(ReadGridDimensions(Path(QStringLiteral("missing.xyz"))).isEmpty());
    QVERIFY(CGridFileCaches::Instance()->FindBlockDimensions(Path(QStringLiteral("missing.xyz"))).isEmpty());
}

// Provides a main() with a core application and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlot3DRead)
#include "tst_plot3dread.moc"
