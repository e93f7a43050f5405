// Bulk arrays for grids and solutions: every size comes back zero-filled and
// writable to its last byte, whether it takes small pages, huge pages, a
// small-page tail or pages made by several threads.

#include "grid/gridio/coordinatebuffer.h"

#include <QtTest>
#include <cstdint>
#include <cstring>

class TestCoordinateBuffer : public QObject
{
    Q_OBJECT

private slots:
    void allocatesZeroFilled_data();
    void allocatesZeroFilled();
    void movesOwnership();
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

QTEST_GUILESS_MAIN(TestCoordinateBuffer)
#include "tst_coordinatebuffer.moc"
