// Reading arrays of words straight into their storage: large arrays are read
// in pieces by several threads, each piece byte-reversed on its own. Every
// word must land at its own place with its own bytes, and a file that ends
// early must fail whichever piece it cuts.

#include "grid/gridio/gridio.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <random>
#include <unistd.h>
#include <vector>

// Qt Test runs each private slot once per row of the slot that has its name plus _data. The first
// pair checks the bytes a read delivers, the second the error code reported when it fails.
class TestReadWords : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryWordInPlace_data();
    void readsEveryWordInPlace();
    void tellsWhyAReadFailed_data();
    void tellsWhyAReadFailed();

private:
    // Shared by all rows of both tests and removed with the object, so file names must differ from
    // row to row.
    QTemporaryDir m_dir;
};

void TestReadWords::readsEveryWordInPlace_data()
{
    QTest::addColumn<int>("wordSize");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("missingBytes");
    QTest::addColumn<bool>("expected");
    // Pieces are 8 MiB: 1 Mi doubles or 2 Mi four-byte words.
    const qint64 mi = qint64(1) << 20;
    QTest::newRow("doubles, one piece") << 8 << false << qint64(20) << qint64(1000) << qint64(0) << true;
    // Two full pieces and a third of 512 Ki + 3 words, so the last piece is neither full nor a
    // round size.
    QTest::newRow("doubles, pieces and a part") << 8 << false << qint64(20) << 2 * mi + mi / 2 + 3 << qint64(0) << true;
    QTest::newRow("doubles swapped, pieces and a part") << 8 << true << qint64(20) << 2 * mi + mi / 2 + 3 << qint64(0)
                                                        << true;
    // 2 Mi doubles are exactly 16 MiB, so no shorter piece follows the second one.
    QTest::newRow("doubles swapped, exactly two pieces") << 8 << true << qint64(4) << 2 * mi << qint64(0) << true;
    QTest::newRow("ints, pieces and a part") << 4 << false << qint64(12) << 5 * mi + 7 << qint64(0) << true;
    QTest::newRow("ints swapped, pieces and a part") << 4 << true << qint64(12) << 5 * mi + 7 << qint64(0) << true;
    // Offset 13 is no multiple of the word size, so the words lie unaligned in the file.
    QTest::newRow("ints swapped, odd offset") << 4 << true << qint64(13) << 3 * mi + 1 << qint64(0) << true;
    // The third piece holds 5 words, 40 bytes, of which the file has 39.
    QTest::newRow("file ends one byte early") << 8 << false << qint64(20) << 2 * mi + 5 << qint64(1) << false;
    QTest::newRow("swapped, file ends a word early") << 4 << true << qint64(12) << 5 * mi + 7 << qint64(4) << false;
    // 24 MiB are asked for and 16 MiB + 9 bytes are cut off, so data stops 9 bytes before the end
    // of the first piece and the later pieces find nothing.
    QTest::newRow("file ends inside the first piece") << 8 << true << qint64(20) << 3 * mi << 2 * mi * 8 + 9 << false;
}

void TestReadWords::readsEveryWordInPlace()
{
    QFETCH(int, wordSize);
    QFETCH(bool, swap);
    QFETCH(qint64, offset);
    QFETCH(qint64, count);
    QFETCH(qint64, missingBytes);
    QFETCH(bool, expected);

    const qint64 bytes = count * wordSize;
    // The bytes before the offset are random too, so a read that starts at the wrong place does
    // not match.
    std::vector<unsigned char> file(size_t(offset + bytes - missingBytes));
    // The seed depends only on the row, so a failing row fails again with the same bytes.
    std::mt19937 random(unsigned(count + offset));
    std::generate(file.begin(), file.end(), [&random] { return static_cast<unsigned char>(random()); });
    const QString path = m_dir.filePath(QStringLiteral("words-%1.bin").arg(QTest::currentDataTag()));
    {
        // The scope closes the file, which flushes it, before it is opened again by descriptor.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(reinterpret_cast<const char *>(file.data()), qint64(file.size())), qint64(file.size()));
    }

    // Filled with a marker, so words never written show.
    std::vector<unsigned char> dest(size_t(bytes), 0xEE);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // The result is kept and checked only after the close, because a failing check returns at once
    // and would leave the descriptor open.
    const bool read = ReadWords(fd, offset, dest.data(), count, wordSize, swap);
    ::close(fd);
    QCOMPARE(read, expected);
    // After a failed read nothing is expected of the contents of dest.
    if (!expected)
        return;

    for (qint64 w = 0; w < count; ++w) {
        for (int b = 0; b < wordSize; ++b) {
            // With 4-byte swapped words at offset 12, byte 0 of word 1 must be file[12 + 4 + 3],
            // the last byte of that word in the file.
            const unsigned char want = file[size_t(offset + w * wordSize + (swap ? wordSize - 1 - b : b))];
            if (dest[size_t(w * wordSize + b)] != want)
                QFAIL(qPrintable(QStringLiteral("word %1 byte %2 differs").arg(w).arg(b)));
        }
    }
}

void TestReadWords::tellsWhyAReadFailed_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("error");
    const qint64 mi = qint64(1) << 20;
    // 3 Mi doubles make three pieces, and only the last one is cut, by one word.
    QTest::newRow("end of file") << 3 * mi << false << true << 0;
    QTest::newRow("end of file, swapped") << qint64(1000) << true << true << 0;
    QTest::newRow("memory that cannot be written") << qint64(1000) << false << false << int(EFAULT);
    // errno belongs to a thread, so the cause has to be carried from the thread whose piece failed
    // to the caller.
    QTest::newRow("memory that cannot be written, in pieces") << 3 * mi << false << false << int(EFAULT);
}

// A read into memory the kernel cannot write (as when it has no page to
// back it) fails with EFAULT, a file that ends early with 0.
void TestReadWords::tellsWhyAReadFailed()
{
    QFETCH(qint64, count);
    QFETCH(bool, swap);
    QFETCH(bool, writable);
    QFETCH(int, error);
    const qint64 bytes = count * 8;
    const QString path = m_dir.filePath(QStringLiteral("why-%1.bin").arg(QTest::currentDataTag()));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Only the length matters here. The read-only rows get a complete file, so the end of the
        // file cannot be what fails them.
        QVERIFY(out.resize(writable ? bytes - 8 : bytes));
    }
    // For a page mapped without PROT_WRITE, read() returns EFAULT, whereas a store by the process
    // itself would raise a signal.
    void *dest = mmap(nullptr, size_t(bytes), writable ? PROT_READ | PROT_WRITE : PROT_READ,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(dest != MAP_FAILED);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // -1 is neither of the expected codes, so a failure that leaves the variable unset is noticed.
    int got = -1;
    const bool read = ReadWords(fd, 0, dest, count, 8, swap, &got);
    ::close(fd);
    munmap(dest, size_t(bytes));
    QVERIFY(!read);
    QCOMPARE(got, error);
}

QTEST_GUILESS_MAIN(TestReadWords)
#include "tst_readwords.moc"
