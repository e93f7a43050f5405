// Bulk arrays for grids and solutions: every size comes back zero-filled and
// writable to its last byte, whether it takes small pages, huge pages, a
// small-page tail, pages made by several threads or by the first write, alone
// or sharing one allocation with other arrays; memory of freed arrays is
// kept for the next allocation that fits, cleared again, with one owner at a
// time and no more than the limit kept.

#include "grid/gridio/coordinatebuffer.h"

#include <QtTest>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <thread>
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

constexpr qint64 kMiB = qint64(1) << 20;

// Whether every page of [data, data + bytes) is backed.
bool EveryPageResident(const void *data, qint64 bytes)
{
    const auto first = reinterpret_cast<std::uintptr_t>(data) / 4096 * 4096;
    const auto end = reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes);
    std::vector<unsigned char> resident((end - first + 4095) / 4096);
    if (mincore(reinterpret_cast<void *>(first), end - first, resident.data()) != 0)
        return false;
    for (const unsigned char page : resident)
        if ((page & 1) == 0)
            return false;
    return true;
}

// Whether any page of [data, data + bytes) is still mapped.
bool AnyPageMapped(const void *data, qint64 bytes)
{
    for (qint64 at = 0; at < bytes; at += 4096) {
        unsigned char resident = 0;
        if (mincore(const_cast<char *>(static_cast<const char *>(data)) + at, 4096, &resident) == 0)
            return true;
    }
    return false;
}

// One slice of bytes with the given pages.
bool AllocateOne(CCoordinateBuffer &buffer, qint64 bytes, CCoordinateBuffer::Pages pages)
{
    return CCoordinateBuffer::AllocateSlices({bytes}, {&buffer}, pages);
}
} // namespace

Q_DECLARE_METATYPE(CCoordinateBuffer::Pages)

class TestCoordinateBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts without kept memory.
    void init() { CCoordinateBuffer::ReleaseFreedMemory(); }
    void cleanupTestCase() { CCoordinateBuffer::ReleaseFreedMemory(); }

    void allocatesZeroFilled_data();
    void allocatesZeroFilled();
    void movesOwnership();
    void allocatesAlongside_data();
    void allocatesAlongside();
    void allocatesSlices_data();
    void allocatesSlices();
    void refusesNegativeSlice();
    void reusesFreedMemory_data();
    void reusesFreedMemory();
    void cutsTheSmallestThatFits();
    void oneOwnerAtATime();
    void keepsAtMostTheLimit();
    void tellsWhetherPagesAreMade_data();
    void tellsWhetherPagesAreMade();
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

void TestCoordinateBuffer::reusesFreedMemory_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<CCoordinateBuffer::Pages>("pages");
    const auto populated = CCoordinateBuffer::Pages::Populated;
    const auto onWrite = CCoordinateBuffer::Pages::OnFirstWrite;
    const auto written = CCoordinateBuffer::Pages::WrittenByCaller;
    QTest::newRow("whole huge pages, populated") << 6 * kMiB << populated;
    QTest::newRow("whole huge pages, on first write") << 6 * kMiB << onWrite;
    QTest::newRow("whole huge pages, written by the caller") << 6 * kMiB << written;
    QTest::newRow("small-page tail, populated") << 4 * kMiB + 4096 + 3 << populated;
    QTest::newRow("small-page tail, on first write") << 4 * kMiB + 4096 + 3 << onWrite;
    QTest::newRow("from the huge-page size on") << kMiB << populated;
}

// The memory of a freed array goes to the next one of its size, cleared
// unless its caller writes it all; small arrays are not kept.
void TestCoordinateBuffer::reusesFreedMemory()
{
    QFETCH(qint64, bytes);
    QFETCH(CCoordinateBuffer::Pages, pages);
    CCoordinateBuffer first;
    QVERIFY(AllocateOne(first, bytes, pages));
    void *const data = first.Data();
    std::memset(data, 0xA5, size_t(bytes));
    first.Free();
    QVERIFY(CCoordinateBuffer::FreedBytesKept() >= bytes);
    QVERIFY(CCoordinateBuffer::FreedBytesKept() < bytes + (qint64(2) << 20));

    CCoordinateBuffer second;
    QVERIFY(AllocateOne(second, bytes, pages));
    QCOMPARE(second.Data(), data);
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), qint64(0));
    if (pages != CCoordinateBuffer::Pages::WrittenByCaller)
        QCOMPARE(FirstOther(second.As<unsigned char>(), bytes, 0), qint64(-1));
    std::memset(second.Data(), 0x5A, size_t(bytes));
    second.Free();

    CCoordinateBuffer small;
    QVERIFY(small.Allocate(kMiB - 1));
    CCoordinateBuffer::ReleaseFreedMemory();
    small.Free();
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), qint64(0));
}

// A request takes the smallest kept region that holds it; the rest of a
// larger one stays kept from the next huge page on, for the next request.
void TestCoordinateBuffer::cutsTheSmallestThatFits()
{
    CCoordinateBuffer large;
    CCoordinateBuffer middle;
    CCoordinateBuffer small;
    QVERIFY(large.Allocate(20 * kMiB));
    QVERIFY(middle.Allocate(8 * kMiB));
    QVERIFY(small.Allocate(4 * kMiB));
    void *const largeData = large.Data();
    void *const middleData = middle.Data();
    void *const smallData = small.Data();
    // Freed so that the smallest that fits is neither the oldest nor the newest.
    for (CCoordinateBuffer *buffer : {&large, &small, &middle}) {
        std::memset(buffer->Data(), 0xA5, size_t(buffer->Size()));
        buffer->Free();
    }
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 32 * kMiB);

    std::vector<CCoordinateBuffer> taken(4);
    // All of the 4 MiB region: the part past the array is given back.
    QVERIFY(taken[0].Allocate(3 * kMiB + 1));
    QCOMPARE(taken[0].Data(), smallData);
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 28 * kMiB);
    // The 8 MiB region; its last huge page stays kept.
    QVERIFY(taken[1].Allocate(5 * kMiB + 3));
    QCOMPARE(taken[1].Data(), middleData);
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 22 * kMiB);
    // The front of the 20 MiB region, then its rest, not the 2 MiB left.
    QVERIFY(taken[2].Allocate(16 * kMiB));
    QCOMPARE(taken[2].Data(), largeData);
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 6 * kMiB);
    QVERIFY(taken[3].Allocate(4 * kMiB));
    QCOMPARE(taken[3].Data(), static_cast<void *>(static_cast<char *>(largeData) + 16 * kMiB));
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 2 * kMiB);
    // Each cleared, each its own.
    for (size_t n = 0; n < taken.size(); ++n)
        QCOMPARE(FirstOther(taken[n].As<unsigned char>(), taken[n].Size(), 0), qint64(-1));
    for (size_t n = 0; n < taken.size(); ++n)
        std::memset(taken[n].Data(), int(0x10 + n), size_t(taken[n].Size()));
    for (size_t n = 0; n < taken.size(); ++n)
        QCOMPARE(FirstOther(taken[n].As<unsigned char>(), taken[n].Size(), static_cast<unsigned char>(0x10 + n)),
                 qint64(-1));
}

// Threads allocating and freeing at once never share memory: each finds its
// array cleared and keeps what it wrote until it frees it.
void TestCoordinateBuffer::oneOwnerAtATime()
{
    CCoordinateBuffer one;
    QVERIFY(one.Allocate(4 * kMiB));
    void *const data = one.Data();
    one.Free();
    CCoordinateBuffer first;
    CCoordinateBuffer second;
    QVERIFY(first.Allocate(4 * kMiB));
    QVERIFY(second.Allocate(4 * kMiB));
    QCOMPARE(first.Data(), data);
    QVERIFY(second.Data() != data);

    constexpr int kThreads = 6;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults]() {
            const auto mark = static_cast<unsigned char>(0x20 + t);
            for (int round = 0; round < 40; ++round) {
                CCoordinateBuffer buffer;
                const qint64 bytes = (1 + (round + t) % 3) * kMiB + 4096 * t;
                if (!buffer.Allocate(bytes) || FirstOther(buffer.As<unsigned char>(), bytes, 0) != -1) {
                    ++faults;
                    return;
                }
                std::memset(buffer.Data(), mark, size_t(bytes));
                std::this_thread::yield();
                if (FirstOther(buffer.As<unsigned char>(), bytes, mark) != -1)
                    ++faults;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(faults.load(), 0);
}

// No more than 256 MiB is kept: the oldest regions are unmapped to make
// room, a region over the limit on its own is unmapped at once, and
// releasing unmaps the rest.
void TestCoordinateBuffer::keepsAtMostTheLimit()
{
    const auto pages = CCoordinateBuffer::Pages::WrittenByCaller;
    std::vector<CCoordinateBuffer> buffers(5);
    std::vector<void *> data;
    for (CCoordinateBuffer &buffer : buffers) {
        QVERIFY(AllocateOne(buffer, 64 * kMiB, pages));
        data.push_back(buffer.Data());
    }
    for (CCoordinateBuffer &buffer : buffers)
        buffer.Free();
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 256 * kMiB);
    QVERIFY(!AnyPageMapped(data[0], 64 * kMiB));
    for (size_t n = 1; n < data.size(); ++n)
        QVERIFY(AnyPageMapped(data[n], 64 * kMiB));

    CCoordinateBuffer over;
    QVERIFY(AllocateOne(over, 257 * kMiB, pages));
    void *const overData = over.Data();
    over.Free();
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 256 * kMiB);
    QVERIFY(!AnyPageMapped(overData, 257 * kMiB));

    // A newer region pushes out the oldest kept.
    CCoordinateBuffer newer;
    QVERIFY(AllocateOne(newer, 100 * kMiB, pages));
    newer.Free();
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), 228 * kMiB);
    QVERIFY(!AnyPageMapped(data[1], 64 * kMiB));
    QVERIFY(!AnyPageMapped(data[2], 64 * kMiB));
    QVERIFY(AnyPageMapped(data[3], 64 * kMiB));

    CCoordinateBuffer::ReleaseFreedMemory();
    QCOMPARE(CCoordinateBuffer::FreedBytesKept(), qint64(0));
    QVERIFY(!AnyPageMapped(data[3], 64 * kMiB));
    QVERIFY(!AnyPageMapped(data[4], 64 * kMiB));
}


void TestCoordinateBuffer::tellsWhetherPagesAreMade_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<CCoordinateBuffer::Pages>("pages");
    QTest::addColumn<bool>("reused");
    QTest::addColumn<bool>("made");
    const auto populated = CCoordinateBuffer::Pages::Populated;
    const auto onWrite = CCoordinateBuffer::Pages::OnFirstWrite;
    const auto written = CCoordinateBuffer::Pages::WrittenByCaller;
    QTest::newRow("small, from the heap") << kMiB / 2 << populated << false << false;
    QTest::newRow("fresh, populated") << 6 * kMiB << populated << false << true;
    QTest::newRow("fresh, small-page tail populated") << 4 * kMiB + 4096 + 3 << populated << false << true;
    QTest::newRow("fresh, on first write") << 6 * kMiB << onWrite << false << false;
    QTest::newRow("fresh, written by the caller") << 6 * kMiB << written << false << false;
    QTest::newRow("kept, written by the caller") << 6 * kMiB << written << true << true;
    QTest::newRow("kept, on first write") << 4 * kMiB + 4096 + 3 << onWrite << true << true;
    QTest::newRow("kept, populated") << 6 * kMiB << populated << true << true;
}

// Arrays said to have their pages made have every page backed, in every
// slice, and keep saying so when moved; fresh ones left to the first write
// have none of their huge pages yet.
void TestCoordinateBuffer::tellsWhetherPagesAreMade()
{
    QFETCH(qint64, bytes);
    QFETCH(CCoordinateBuffer::Pages, pages);
    QFETCH(bool, reused);
    QFETCH(bool, made);
    if (reused) {
        CCoordinateBuffer earlier;
        QVERIFY(AllocateOne(earlier, 2 * bytes, CCoordinateBuffer::Pages::Populated));
    }
    CCoordinateBuffer first;
    CCoordinateBuffer second;
    QVERIFY(CCoordinateBuffer::AllocateSlices({bytes / 2, bytes - bytes / 2}, {&first, &second}, pages));
    QCOMPARE(first.PagesMade(), made);
    QCOMPARE(second.PagesMade(), made);
    if (made) {
        QVERIFY(EveryPageResident(first.Data(), first.Size()));
        QVERIFY(EveryPageResident(second.Data(), second.Size()));
    } else if (bytes >= kMiB) {
        QVERIFY(!EveryPageResident(first.Data(), 2 * kMiB));
    }
    CCoordinateBuffer moved(std::move(second));
    QCOMPARE(moved.PagesMade(), made);
    QVERIFY(!second.PagesMade());
    first.Free();
    QVERIFY(!first.PagesMade());
}

QTEST_GUILESS_MAIN(TestCoordinateBuffer)
#include "tst_coordinatebuffer.moc"
