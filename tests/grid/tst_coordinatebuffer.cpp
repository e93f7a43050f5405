// Bulk arrays for grids and solutions: every size comes back zero-filled and
// writable to its last byte, whether it takes small pages, huge pages, a
// small-page tail, pages made by several threads or by the first write, alone
// or sharing one allocation with other arrays.

#include "grid/gridio/coordinatebuffer.h"

#include <QtTest>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// The first byte of data that is not value; -1 when all are.
qint64 FirstOther(const unsigned char *data, qint64 bytes, unsigned char value)
{
    for (qint64 n = 0; n < bytes; ++n)
        if (data[n] != value)
            return n;
    return -1;
}
} // namespace

Q_DECLARE_METATYPE(CCoordinateBuffer::Pages)

class TestCoordinateBuffer : public QObject
{
    Q_OBJECT

private slots:
    void allocatesZeroFilled_data();
    void allocatesZeroFilled();
    void movesOwnership();
    void allocatesAlongside_data();
    void allocatesAlongside();
    void allocatesSlices_data();
    void allocatesSlices();
    void refusesNegativeSlice();
};

void TestCoordinateBuffer::allocatesZeroFilled_data()
{
    QTest::addColumn<qint64>("bytes");
    const qint64 mib = qint64(1) << 20;
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("just under the huge-page size") << mib - 1;
    QTest::newRow("from the huge-page size on") << mib;
    QTest::newRow("just over a huge page") << 2 * mib + 1;
    QTest::newRow("small-page tail") << 4 * mib + 4096 + 3;
    QTest::newRow("padded to whole huge pages") << 15 * mib + 5;
    QTest::newRow("several pieces and a part") << 37 * mib + 12345;
}

void TestCoordinateBuffer::allocatesZeroFilled()
{
    QFETCH(qint64, bytes);
    CCoordinateBuffer buffer;
    // Allocated twice, so the second array takes pages the first one dirtied.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(buffer.Allocate(bytes));
        QCOMPARE(buffer.Size(), bytes);
        auto *data = buffer.As<unsigned char>();
        QVERIFY(data);
        if (bytes >= (qint64(1) << 20))
            QCOMPARE(reinterpret_cast<std::uintptr_t>(data) % (std::uintptr_t(2) << 20), std::uintptr_t(0));
        qint64 firstNonZero = -1;
        for (qint64 b = 0; b < bytes && firstNonZero < 0; ++b) {
            if (data[b] != 0)
                firstNonZero = b;
        }
        QCOMPARE(firstNonZero, qint64(-1));
        std::memset(data, 0xA5, size_t(bytes));
        QCOMPARE(data[bytes - 1], static_cast<unsigned char>(0xA5));
    }
    buffer.Free();
    QCOMPARE(buffer.Size(), qint64(0));
    QVERIFY(!buffer.Data());
}

void TestCoordinateBuffer::movesOwnership()
{
    CCoordinateBuffer first;
    QVERIFY(first.Allocate(qint64(3) << 20));
    first.As<double>()[7] = 2.5;
    CCoordinateBuffer second(std::move(first));
    QVERIFY(!first.Data());
    QCOMPARE(second.Size(), qint64(3) << 20);
    QCOMPARE(second.As<double>()[7], 2.5);
    CCoordinateBuffer third;
    QVERIFY(third.Allocate(16));
    third = std::move(second);
    QCOMPARE(third.As<double>()[7], 2.5);
    QCOMPARE(third.Size(), qint64(3) << 20);
}

void TestCoordinateBuffer::allocatesAlongside_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("alongsideBytes");
    const qint64 mib = qint64(1) << 20;
    QTest::newRow("both small") << qint64(24) << qint64(5);
    QTest::newRow("first not a multiple of 64") << qint64(1000) << qint64(4000);
    QTest::newRow("together over the huge-page size") << mib - 8 << qint64(4096);
    QTest::newRow("coordinates and IBLANK, whole huge pages") << qint64(6489600) << qint64(1081600);
    QTest::newRow("small-page tail") << 4 * mib + 3 << mib + 7;
    QTest::newRow("nothing first") << qint64(0) << 3 * mib;
    QTest::newRow("nothing alongside") << 3 * mib << qint64(0);
    QTest::newRow("nothing at all") << qint64(0) << qint64(0);
}

void TestCoordinateBuffer::allocatesAlongside()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, alongsideBytes);
    CCoordinateBuffer first;
    CCoordinateBuffer alongside;
    QVERIFY(alongside.Allocate(64));
    QVERIFY(first.AllocateWith(bytes, alongside, alongsideBytes));
    QCOMPARE(first.Size(), bytes);
    QCOMPARE(alongside.Size(), alongsideBytes);
    QCOMPARE(first.Data() != nullptr, bytes > 0);
    QCOMPARE(alongside.Data() != nullptr, alongsideBytes > 0);
    auto *a = first.As<unsigned char>();
    auto *b = alongside.As<unsigned char>();
    if (a && b) {
        QVERIFY(b >= a + bytes);
        QCOMPARE((b - a) % 64, std::ptrdiff_t(0));
    }
    QCOMPARE(FirstOther(a, bytes, 0), qint64(-1));
    QCOMPARE(FirstOther(b, alongsideBytes, 0), qint64(-1));
    // Neither array may write into the other.
    if (a)
        std::memset(a, 0x11, size_t(bytes));
    if (b)
        std::memset(b, 0x22, size_t(alongsideBytes));
    QCOMPARE(FirstOther(a, bytes, 0x11), qint64(-1));
    // Freeing the first array must leave the second one usable to its end.
    first.Free();
    QVERIFY(!first.Data());
    QCOMPARE(FirstOther(b, alongsideBytes, 0x22), qint64(-1));
    if (b)
        std::memset(b, 0x33, size_t(alongsideBytes));
    CCoordinateBuffer moved(std::move(alongside));
    QCOMPARE(moved.Size(), alongsideBytes);
    if (b)
        QCOMPARE(moved.As<unsigned char>()[alongsideBytes - 1], static_cast<unsigned char>(0x33));
}

void TestCoordinateBuffer::allocatesSlices_data()
{
    QTest::addColumn<QVector<qint64>>("sizes");
    QTest::addColumn<CCoordinateBuffer::Pages>("pages");
    const qint64 mib = qint64(1) << 20;
    const auto populated = CCoordinateBuffer::Pages::Populated;
    const auto onWrite = CCoordinateBuffer::Pages::OnFirstWrite;
    QTest::newRow("two") << QVector<qint64>{123, 64} << populated;
    QTest::newRow("small, none a multiple of 64") << QVector<qint64>{24, 5, 1000, 7} << populated;
    QTest::newRow("empty ones between") << QVector<qint64>{9, 0, 300, 0, 0, 41, 0, 70} << populated;
    QTest::newRow("small, pages on first write") << QVector<qint64>{24, 5, 1000, 7} << onWrite;
    // Four blocks of coordinates and IBLANK, as a 10 MB file holds them.
    const QVector<qint64> fourBlocks{2073600, 345600, 2073600, 345600, 2073600, 345600, 2073600, 345600};
    QTest::newRow("four blocks, whole huge pages") << fourBlocks << populated;
    QTest::newRow("four blocks, pages on first write") << fourBlocks << onWrite;
    const QVector<qint64> tail{3 * mib + 3, mib + 7, 4 * mib + 4096 + 1};
    QTest::newRow("small-page tail") << tail << populated;
    QTest::newRow("small-page tail, huge pages on first write") << tail << onWrite;
}

// Every slice is zero-filled, writable to its last byte without touching
// another, and stays usable after all the others are freed.
void TestCoordinateBuffer::allocatesSlices()
{
    QFETCH(QVector<qint64>, sizes);
    QFETCH(CCoordinateBuffer::Pages, pages);
    std::vector<CCoordinateBuffer> buffers(size_t(sizes.size()));
    std::vector<CCoordinateBuffer *> slices;
    for (CCoordinateBuffer &buffer : buffers) {
        QVERIFY(buffer.Allocate(32));
        slices.push_back(&buffer);
    }
    QVERIFY(CCoordinateBuffer::AllocateSlices(std::vector<qint64>(sizes.begin(), sizes.end()), slices, pages));
    const unsigned char *start = nullptr;
    const unsigned char *end = nullptr;
    for (int n = 0; n < sizes.size(); ++n) {
        const auto *data = buffers[size_t(n)].As<unsigned char>();
        QCOMPARE(buffers[size_t(n)].Size(), sizes[n]);
        QCOMPARE(data != nullptr, sizes[n] > 0);
        if (!data)
            continue;
        // In order, apart, each a multiple of 64 bytes from the first.
        if (!start)
            start = data;
        QVERIFY(!end || data >= end);
        QCOMPARE((data - start) % 64, std::ptrdiff_t(0));
        end = data + sizes[n];
        QCOMPARE(FirstOther(data, sizes[n], 0), qint64(-1));
    }
    for (int n = 0; n < sizes.size(); ++n)
        if (sizes[n] > 0)
            std::memset(buffers[size_t(n)].Data(), 0x40 + n, size_t(sizes[n]));
    for (int n = 0; n < sizes.size(); ++n)
        QCOMPARE(FirstOther(buffers[size_t(n)].As<unsigned char>(), sizes[n], static_cast<unsigned char>(0x40 + n)),
                 qint64(-1));
    // The first slice outlives all the others, and the last all but it.
    const int last = sizes.size() - 1;
    for (int n = 1; n < last; ++n)
        buffers[size_t(n)].Free();
    CCoordinateBuffer kept(std::move(buffers[size_t(last)]));
    QCOMPARE(FirstOther(buffers[0].As<unsigned char>(), sizes[0], 0x40), qint64(-1));
    buffers[0].Free();
    QCOMPARE(FirstOther(kept.As<unsigned char>(), sizes[last], static_cast<unsigned char>(0x40 + last)), qint64(-1));
    if (sizes[last] > 0)
        kept.As<unsigned char>()[sizes[last] - 1] = 1;
}

// A negative size allocates nothing and leaves every slice empty.
void TestCoordinateBuffer::refusesNegativeSlice()
{
    CCoordinateBuffer first;
    CCoordinateBuffer second;
    QVERIFY(first.Allocate(100));
    QVERIFY(second.Allocate(100));
    QVERIFY(!CCoordinateBuffer::AllocateSlices({64, -1}, {&first, &second}));
    QVERIFY(!first.Data() && !second.Data());
    QCOMPARE(first.Size() + second.Size(), qint64(0));
    // Sizes whose sum overflows.
    const qint64 half = std::numeric_limits<qint64>::max() / 2;
    QVERIFY(!CCoordinateBuffer::AllocateSlices({half, half}, {&first, &second}));
    QVERIFY(!first.Data() && !second.Data());
}

QTEST_GUILESS_MAIN(TestCoordinateBuffer)
#include "tst_coordinatebuffer.moc"
