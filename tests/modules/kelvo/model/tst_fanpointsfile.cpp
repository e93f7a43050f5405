// The fan points file as outside input: what reads, what is skipped, what
// refuses the file, and files that are no regular file, too big, or hold an
// endless line, refused without blocking or reading them whole.

#include "modules/kelvo/model/fanpointsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
// The smallest complete file: the count, then one point per line. Several rows are made by
// changing it slightly.
const QByteArray kFanSquare = "4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Opening for writing empties the file, so each row replaces the one before. The file closes when
// the function returns, before the reader opens it; a short write counts as a failure.
bool FanFileWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// Each content row is written to a real file in a temporary directory and read back through
// ReadFanPointsFile, checking the status and the points together. The remaining tests give it
// paths that must be refused before any content matters, so a reader that opened or read them
// carelessly would hang here rather than fail.
class TestFanPointsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void contents_data();
    void contents();
    void notRegularFiles_data();
    void notRegularFiles();
    void fileAboveTheBound();

private:
    // Shared by all tests and removed with its contents when the test object goes.
    QTemporaryDir m_dir;
};

void TestFanPointsFile::initTestCase()
{
    // A failure here stops the run before any test uses a path in the directory.
    QVERIFY(m_dir.isValid());
}

void TestFanPointsFile::contents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");

    // The statuses travel as int, so the enum needs no metatype declaration for the data table.
    const int ok = FanPointsRead_Ok;
    const int unknown = FanPointsRead_UnknownType;
    QTest::newRow("square") << kFanSquare << ok << 4;
    QTest::newRow("crlf") << QByteArray(kFanSquare).replace("\n", "\r\n") << ok << 4;
    QTest::newRow("no final line end") << kFanSquare.chopped(1) << ok << 4;
    // The count itself is too small, although three points match it; the row "three points" reads
    // the same ones under a count of 4.
    QTest::newRow("count 3") << QByteArray("3\n0 0 0\n1 0 0\n1 1 0\n") << unknown << 0;
    QTest::newRow("count 4.0") << QByteArray("4.0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n") << unknown << 0;
    QTest::newRow("count a word") << QByteArray("four\n0 0 0\n1 0 0\n1 1 0\n") << unknown << 0;
    QTest::newRow("empty first line") << QByteArray("\n4\n0 0 0\n1 0 0\n1 1 0\n") << unknown << 0;
    QTest::newRow("empty file") << QByteArray() << unknown << 0;
    // 2147483648 is one more than the largest 32-bit int.
    QTest::newRow("count beyond int") << QByteArray("2147483648\n0 0 0\n1 0 0\n1 1 0\n") << unknown << 0;
    // The count limits the points from above only: 6 announced and 4 present is accepted.
    QTest::newRow("count is a bound") << QByteArray("6\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n") << ok << 4;
    QTest::newRow("huge count reserves nothing")
        << QByteArray("2147483647\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n") << ok << 4;
    // The fifth point exceeds the count of 4 and refuses the file instead of being cut off.
    QTest::newRow("more lines than the count") << kFanSquare + "2 2 0\n" << unknown << 0;
    QTest::newRow("runs of blanks") << QByteArray("4\n  0   0 0  \n1 0    0\n1 1 0\n   0 1 0\n") << ok << 4;
    // Five points seem to be missing their form or their number of fields, but a line that does
    // not split at blanks into three parts is passed over. Four good points remain.
    QTest::newRow("commas tabs and four numbers skipped")
        << QByteArray("4\n0 0 0\n1,0,0\n1\t0\t0\n1 0 0 0\n\n1 0 0\n1 1 0\n0 1 0\n") << ok << 4;
    // Three words look like a point, so failing to read them as numbers refuses the file. Comments
    // of other lengths are skipped, as in the next row.
    QTest::newRow("three-word comment") << QByteArray("4\nthe fan points\n0 0 0\n1 0 0\n1 1 0\n") << unknown << 0;
    // No point at all is accepted, while one or two are refused below.
    QTest::newRow("only comments") << QByteArray("4\n# points of the fan\nnone yet\n") << ok << 0;
    QTest::newRow("one point") << QByteArray("4\n0 0 0\n") << unknown << 0;
    QTest::newRow("two points") << QByteArray("4\n0 0 0\n1 0 0\n") << unknown << 0;
    QTest::newRow("three points") << QByteArray("4\n0 0 0\n1 0 0\n1 1 0\n") << ok << 3;
    QTest::newRow("not finite") << QByteArray("4\n0 0 0\n1 0 0\nnan 1 0\n0 1 0\n") << unknown << 0;
    QTest::newRow("endless line") << QByteArray("4\n0 0 0\n") + QByteArray(kFanPointsLineMaxBytes + 10, '1')
                                  << unknown << 0;
    // The three good points before it do not help: an overlong line refuses the file even if it
    // holds only blanks.
    QTest::newRow("long line at the end") << QByteArray("4\n0 0 0\n1 0 0\n1 1 0\n") +
                                                 QByteArray(kFanPointsLineMaxBytes + 10, ' ') + "\n"
                                          << unknown << 0;
}

void TestFanPointsFile::contents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, count);
    const QString path = m_dir.filePath(QStringLiteral("fan.dat"));
    QVERIFY(FanFileWrite(path, bytes));
    // The odd point shows what happened to the vector: it must survive a refusal and must be gone
    // after a successful read, even one that gives no points.
    QVector<DVector3D> points{DVector3D(9, 9, 9)};
    QCOMPARE(int(ReadFanPointsFile(path, points)), status);
    if (status != FanPointsRead_Ok) {
        // Nothing is handed back on a refusal.
        QCOMPARE(points.size(), 1);
        return;
    }
    QCOMPARE(points.size(), count);
    // Every accepted row with points starts with the same three corners, so one check serves them
    // all.
    if (count >= 3) {
        QVERIFY(points.at(0) == DVector3D(0, 0, 0));
        QVERIFY(points.at(1) == DVector3D(1, 0, 0));
        QVERIFY(points.at(2) == DVector3D(1, 1, 0));
    }
}

void TestFanPointsFile::notRegularFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.dat"));
    QTest::newRow("directory") << m_dir.path();
    // Opens without trouble and never ends, so it has to be refused by its kind.
    QTest::newRow("device") << QStringLiteral("/dev/zero");
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.dat"));
    // mkfifo fails when the name is already taken. If it fails anyway, the row is left out rather
    // than failing the test.
    QFile::remove(fifo);
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
        QTest::newRow("fifo") << fifo;
}

void TestFanPointsFile::notRegularFiles()
{
    QFETCH(QString, path);
    QVector<DVector3D> points;
    // Returns at once: a FIFO without a writer would block an open.
    QCOMPARE(ReadFanPointsFile(path, points), FanPointsRead_OpenFailed);
    QVERIFY(points.isEmpty());
}

void TestFanPointsFile::fileAboveTheBound()
{
    const QString path = m_dir.filePath(QStringLiteral("big.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts as a valid square, so its beginning gives no reason for a refusal.
    QVERIFY(file.write(kFanSquare) == kFanSquare.size());
    // Sparse: the size is there without the bytes being written or read.
    QVERIFY(file.resize(kFanPointsFileMaxBytes + 1));
    file.close();
    QVector<DVector3D> points;
    // Too big counts as a wrong type, not as a failed open.
    QCOMPARE(ReadFanPointsFile(path, points), FanPointsRead_UnknownType);
    QVERIFY(points.isEmpty());
}

QTEST_GUILESS_MAIN(TestFanPointsFile)
#include "tst_fanpointsfile.moc"
