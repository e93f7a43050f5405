// FVBND boundary files: header, type names and face lines as small files,
// resolving faces against blocks, bad files, and the newest file beside a
// grid file.

#include "modules/plot3d/boundary/fvbndfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Faces = QList<SBoundaryFace>;
using Counts = QMap<qint64, IVector3D>;
// Lets the map travel through a test data column. The alias is needed, as the comma in the bare
// map type would split the macro argument. Keys are zero-based block indices, while the grid
// numbers in face lines start at 1.
Q_DECLARE_METATYPE(Counts)

class TestFvbndFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void missingFile();
    void faceLine_data();
    void faceLine();
    void typeNames();
    void resolve_data();
    void resolve();
    void badFiles_data();
    void badFiles();
    void newest_data();
    void newest();
    void newestOfGridFiles();

private:
    QString Write(const QString &name, const QByteArray &bytes);
    bool SetTime(const QString &path, qint64 secondsAgo);

    QTemporaryDir m_dir;
};

// Creates missing parent directories and replaces an earlier file of the same name. Returns the
// full path, or a null string if the file could not be opened or written whole. The file is closed
// on return, so the caller reads complete contents.
QString TestFvbndFile::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Counts back from a fixed moment, not from the clock, so the times are the same in every run. A
// larger secondsAgo is an older file: 50 gives 1699999950 and 10 gives 1699999990.
bool TestFvbndFile::SetTime(const QString &path, qint64 secondsAgo)
{
    QFile file(path);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000 - secondsAgo);
    // setFileTime needs an open file. ReadWrite keeps the contents, where WriteOnly alone would
    // truncate them.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

void TestFvbndFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("major");
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("faces");

    // One type name, the separator and one valid face line; a row that puts a good header in front
    // expects exactly one name and one face. The fields of a face line are type, grid, then
    // minimum and maximum of i, j and k.
    const QByteArray body("inlet\nBOUNDARIES\n1 1 1 1 1 $ 1 $\n");
    QTest::newRow("lower-case header") << QByteArray("fvbnd 1 4\n" + body) << true << QString() << qint64(1)
                                       << qint64(4) << QStringList{"inlet"} << 1;
    // A bad version ends the read: the versions stay 0 and the valid body is not used.
    QTest::newRow("version not a number") << QByteArray("FVBND 1 x\n" + body) << false
                                          << "Invalid FVBND version" << qint64(0) << qint64(0) << QStringList() << 0;
    QTest::newRow("header alone") << QByteArray("FVBND\n" + body) << true << QString() << qint64(0) << qint64(0)
                                  << QStringList{"inlet"} << 1;
    // A version counts only as a pair. The lone 2 is dropped and the result is 0 and 0, not 2 and
    // 0.
    QTest::newRow("header with one version") << QByteArray("FVBND 2\n" + body) << true << QString() << qint64(0)
                                             << qint64(0) << QStringList{"inlet"} << 1;
    // The whole first word has to match; beginning with FVBND is not enough.
    QTest::newRow("longer first word") << QByteArray("FVBNDX 1 4\n" + body) << false
                                       << "Missing FVBND header token" << qint64(0) << qint64(0) << QStringList()
                                       << 0;
    // The header must be the first line with content, it is not searched for further down.
    QTest::newRow("another first word") << QByteArray("BOUNDARIES\nFVBND 1 4\n" + body) << false
                                        << "Missing FVBND header token" << qint64(0) << qint64(0) << QStringList()
                                        << 0;
    QTest::newRow("empty") << QByteArray() << false << "Empty FVBND file" << qint64(0) << qint64(0) << QStringList()
                           << 0;
    // A file holding nothing but blanks and comments counts as empty, even with a header inside a
    // comment.
    QTest::newRow("blank and comments") << QByteArray("\n   \n## FVBND 1 4\n\t## x\n") << false << "Empty FVBND file"
                                        << qint64(0) << qint64(0) << QStringList() << 0;
    QTest::newRow("comments and blanks skipped")
        << QByteArray("## made by hand\n\nFVBND 1 4 ## header\n\ninlet\n## none\nBOUNDARIES\n\n1 1 1 1 1 $ 1 $\n")
        << true << QString() << qint64(1) << qint64(4) << QStringList{"inlet"} << 1;
    // Without the separator all lines after the header are names, the face line included, and the
    // read still succeeds.
    QTest::newRow("no BOUNDARIES line") << QByteArray("FVBND 1 4\ninlet\n1 1 1 1 1 $ 1 $\n") << true << QString()
                                        << qint64(1) << qint64(4) << QStringList{"inlet", "1 1 1 1 1 $ 1 $"} << 0;
    // The separator is a line with that one word, in any case. A name may therefore begin with it.
    QTest::newRow("BOUNDARIES with more fields is a name")
        << QByteArray("FVBND 1 4\nboundaries of wing\nBoundaries\n1 1 1 1 1 $ 1 $\n") << true << QString()
        << qint64(1) << qint64(4) << QStringList{"boundaries of wing"} << 1;
    // One line is a field short and one has a letter as its type. Each is dropped by itself, and
    // neither makes the read fail.
    QTest::newRow("bad face lines skipped")
        << QByteArray("FVBND 1 0\nwall\nBOUNDARIES\n1 1 1 1 1 $ 1\nx 1 1 1 1 $ 1 $\n1 1 1 1 1 $ 1 $\n") << true
        << QString() << qint64(1) << qint64(0) << QStringList{"wall"} << 1;
    // A carriage return left on the line would end up in the name and keep the separator from
    // matching.
    QTest::newRow("CRLF lines") << QByteArray("FVBND 1 4\r\ninlet\r\nBOUNDARIES\r\n1 1 1 1 1 $ 1 $\r\n") << true
                                << QString() << qint64(1) << qint64(4) << QStringList{"inlet"} << 1;
}

void TestFvbndFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    const QString path = Write(QStringLiteral("read.fvbnd"), bytes);
    SFvbndFile file;
    // Left-overs of an earlier read must not survive.
    file.typeNames = QStringList{"stale"};
    file.faces.append(SBoundaryFace());
    file.error = QStringLiteral("stale");
    QCOMPARE(file.Read(path), ok);
    QCOMPARE(file.error, error);
    // The path is expected on failure as well, so a report can name the file that was refused.
    QCOMPARE(file.path, path);
    QTEST(file.majorVersion, "major");
    QTEST(file.minorVersion, "minor");
    QTEST(file.typeNames, "names");
    QTEST(file.faces.size(), "faces");
}

void TestFvbndFile::missingFile()
{
    SFvbndFile file;
    const QString path = m_dir.filePath(QStringLiteral("absent.fvbnd"));
    QVERIFY(!file.Read(path));
    QCOMPARE(file.error, QStringLiteral("File does not exist: %1").arg(path));
    // A directory exists but cannot be opened as a file, which leads to the second message.
    QVERIFY(!file.Read(m_dir.path()));
    QCOMPARE(file.error, QStringLiteral("Cannot open file: %1").arg(m_dir.path()));
}

// In rows with ok false the flip and side values are fillers: faceLine returns before it compares
// them.
void TestFvbndFile::faceLine_data()
{
    QTest::addColumn<qint64>("major");
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<qint64>("side");

    QTest::newRow("eight fields") << qint64(1) << qint64(4) << "1 1 1 1 1 $ 1 $" << true << false << qint64(1);
    QTest::newRow("seven fields") << qint64(1) << qint64(4) << "1 1 1 1 1 $ 1" << false << false << qint64(1);
    // The open end $ is accepted for a maximum only; as a minimum or as the type it makes the line
    // invalid.
    QTest::newRow("$ as imin") << qint64(1) << qint64(4) << "1 1 $ $ 1 $ 1 $" << false << false << qint64(1);
    QTest::newRow("$ as jmin") << qint64(1) << qint64(4) << "1 1 1 1 $ $ 1 $" << false << false << qint64(1);
    QTest::newRow("$ as kmin") << qint64(1) << qint64(4) << "1 1 1 1 1 $ $ $" << false << false << qint64(1);
    QTest::newRow("$ as type") << qint64(1) << qint64(4) << "$ 1 1 1 1 $ 1 $" << false << false << qint64(1);
    // From version 1.4 on, a line of ten fields has the flip flag ninth and the side tenth.
    QTest::newRow("1.4 flip F side -1") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 F -1" << true << false
                                        << qint64(-1);
    // The side is reduced to its sign, and 0 counts as positive: 0 and 7 both give 1, -3 gives -1.
    QTest::newRow("1.4 flip true side 0") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 true 0" << true << true
                                          << qint64(1);
    QTest::newRow("1.4 flip 1 side 7") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 1 7" << true << true
                                       << qint64(1);
    QTest::newRow("1.4 side not integer") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 T x" << false << false
                                          << qint64(1);
    // A single extra field is the side, also in 1.4, which is why the T in the next row is refused
    // and not read as a flip.
    QTest::newRow("1.4 nine fields: side") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 -3" << true << false
                                           << qint64(-1);
    QTest::newRow("1.4 nine fields: T") << qint64(1) << qint64(4) << "2 1 1 $ 1 $ 1 1 T" << false << false
                                        << qint64(1);
    // Major and minor must be compared together. Testing only for a minor of at least 4 would
    // treat 2.0 as older than 1.4.
    QTest::newRow("2.0 flip") << qint64(2) << qint64(0) << "2 1 1 $ 1 $ 1 1 T -1" << true << true << qint64(-1);
    QTest::newRow("1.0 T is no side") << qint64(1) << qint64(0) << "2 1 1 $ 1 $ 1 1 T" << false << false
                                      << qint64(1);
    // Before 1.4 the ninth field is the side and a tenth is ignored, so the T here flips nothing.
    QTest::newRow("1.0 ten fields: side") << qint64(1) << qint64(0) << "2 1 1 $ 1 $ 1 1 -1 T" << true << false
                                          << qint64(-1);
    QTest::newRow("1.3 no flip") << qint64(1) << qint64(3) << "2 1 1 $ 1 $ 1 1 T -1" << false << false
                                 << qint64(1);
    // The number is above 9223372036854775807, the largest 64-bit value; the line has to be
    // refused, not wrapped or cut to fit.
    QTest::newRow("side past 64 bits") << qint64(1) << qint64(0) << "2 1 1 $ 1 $ 1 1 99999999999999999999" << false
                                       << false << qint64(1);
    QTest::newRow("index past 64 bits") << qint64(1) << qint64(0) << "2 1 1 99999999999999999999 1 $ 1 1" << false
                                        << false << qint64(1);
}

void TestFvbndFile::faceLine()
{
    QFETCH(qint64, major);
    QFETCH(qint64, minor);
    QFETCH(QString, line);
    SFvbndFile file;
    // Set before parsing, since the version decides how the fields after the eighth are read.
    file.majorVersion = major;
    file.minorVersion = minor;
    SBoundaryFace face;
    // A marker that shows whether a refused line has written to the face, which must stay as it
    // was.
    face.name = QStringLiteral("untouched");
    // Splits at each single space, so the lines in the table must not have doubled spaces, which
    // would add empty fields.
    const bool ok = file.ParseFaceLine(line.split(QLatin1Char(' ')), face);
    QTEST(ok, "ok");
    if (!ok) {
        QCOMPARE(face.name, QStringLiteral("untouched"));
        return;
    }
    QTEST(face.flipNormal, "flip");
    QTEST(face.side, "side");
    QCOMPARE(face.typeIndex, line.section(QLatin1Char(' '), 0, 0).toLongLong());
}

void TestFvbndFile::typeNames()
{
    // The first name has runs of blanks, a tab and a comment, and must come out with single
    // spaces. The types of the four faces are 1, 2, 0 and 3 for a list of two names.
    const QString path = Write(QStringLiteral("names.fvbnd"),
                               "FVBND 1 4\n  far   field\t wall ## comment\nwall\nBOUNDARIES\n"
                               "1 1 1 1 1 $ 1 $\n2 1 1 1 1 $ 1 $\n0 1 1 1 1 $ 1 $\n3 1 1 1 1 $ 1 $\n");
    SFvbndFile file;
    QVERIFY(file.Read(path));
    QCOMPARE(file.typeNames, QStringList({"far field wall", "wall"}));
    QCOMPARE(file.faces.size(), 4);
    QCOMPARE(file.faces.at(0).name, QStringLiteral("far field wall"));
    QCOMPARE(file.faces.at(1).name, QStringLiteral("wall"));
    // Type numbers start at 1, so 0 and 3 lie outside the list. Such faces are kept, with an empty
    // name.
    QCOMPARE(file.faces.at(2).name, QString());
    QCOMPARE(file.faces.at(3).name, QString());
}

// The faces are numbered 0 to 5 as minimum and maximum of I, J and K in turn, and -1 stands for a
// plane inside the block. The lowest and highest corners are those after each $ has been replaced
// by the block's point count.
void TestFvbndFile::resolve_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<bool>("isFace");
    QTest::addColumn<int>("face");
    QTest::addColumn<IVector3D>("lowest");
    QTest::addColumn<IVector3D>("highest");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("index");

    // Stored under 0, this is the block a face line calls grid 1. Its three counts differ, so a $
    // filled from the wrong direction is noticed.
    const Counts block{{0, IVector3D(10, 20, 30)}};
    QTest::newRow("I-min, $ maxima") << "1 1 1 1 1 $ 1 $" << block << true << 0 << IVector3D(1, 1, 1)
                                     << IVector3D(1, 20, 30) << 0 << qint64(1);
    QTest::newRow("I-max") << "1 1 10 10 1 $ 1 $" << block << true << 1 << IVector3D(10, 1, 1)
                           << IVector3D(10, 20, 30) << 0 << qint64(10);
    // The plane appears only once $ has become 10, so the constant direction must be looked for
    // after the maxima are filled in.
    QTest::newRow("I-max by $") << "1 1 10 $ 1 $ 1 $" << block << true << 1 << IVector3D(10, 1, 1)
                                << IVector3D(10, 20, 30) << 0 << qint64(10);
    QTest::newRow("J-min") << "1 1 1 $ 1 1 1 $" << block << true << 2 << IVector3D(1, 1, 1)
                           << IVector3D(10, 1, 30) << 1 << qint64(1);
    QTest::newRow("J-max") << "1 1 1 $ 20 $ 1 $" << block << true << 3 << IVector3D(1, 20, 1)
                           << IVector3D(10, 20, 30) << 1 << qint64(20);
    QTest::newRow("K-min") << "2 1 1 $ 1 $ 1 1" << block << true << 4 << IVector3D(1, 1, 1)
                           << IVector3D(10, 20, 1) << 2 << qint64(1);
    QTest::newRow("K-max") << "2 1 1 $ 1 $ 30 30" << block << true << 5 << IVector3D(1, 1, 30)
                           << IVector3D(10, 20, 30) << 2 << qint64(30);
    // A face need not cover the whole side: i from 2 to 5 and j from 3 to 7 at k = 30 is still
    // K-max.
    QTest::newRow("part of a face") << "2 1 2 5 3 7 30 $" << block << true << 5 << IVector3D(2, 3, 30)
                                    << IVector3D(5, 7, 30) << 2 << qint64(30);
    // Here i and j are both constant, so the range is an edge. The first constant direction in the
    // order i, j, k decides, which gives I-min.
    QTest::newRow("i before j") << "1 1 1 1 1 1 1 $" << block << true << 0 << IVector3D(1, 1, 1)
                                << IVector3D(1, 1, 30) << 0 << qint64(1);
    QTest::newRow("j before k") << "1 1 1 $ 20 20 30 30" << block << true << 3 << IVector3D(1, 20, 30)
                                << IVector3D(10, 20, 30) << 1 << qint64(20);
    // A plane at i = 5 of 10 is a valid face but on no side of the block, hence isFace true
    // together with -1.
    QTest::newRow("interior i plane") << "1 1 5 5 1 $ 1 $" << block << true << -1 << IVector3D(5, 1, 1)
                                      << IVector3D(5, 20, 30) << 0 << qint64(5);
    QTest::newRow("interior k plane") << "1 1 1 $ 1 $ 12 12" << block << true << -1 << IVector3D(1, 1, 12)
                                      << IVector3D(10, 20, 12) << 2 << qint64(12);
    // With one point in k, $ becomes 1 and k is constant. The plane is both K-min and K-max, and
    // the minimum wins.
    QTest::newRow("2-D block K face") << "1 1 1 $ 1 $ 1 $" << Counts{{0, IVector3D(10, 20, 1)}} << true << 4
                                      << IVector3D(1, 1, 1) << IVector3D(10, 20, 1) << 2 << qint64(1);
    // No direction is constant, so this is a volume and not a face. Direction 0 and index 1 are
    // what the getters give when no plane is found.
    QTest::newRow("no plane") << "1 1 1 $ 1 $ 1 $" << block << false << 0 << IVector3D(1, 1, 1)
                              << IVector3D(10, 20, 30) << 0 << qint64(1);
    // Without a block there is no count to fill in, and the maxima keep -1, the stored form of $.
    QTest::newRow("grid number without block") << "1 2 1 1 1 $ 1 $" << block << false << 0 << IVector3D(1, 1, 1)
                                                << IVector3D(1, -1, -1) << 0 << qint64(1);
    QTest::newRow("grid number 0") << "1 0 1 1 1 $ 1 $" << block << false << 0 << IVector3D(1, 1, 1)
                                   << IVector3D(1, -1, -1) << 0 << qint64(1);
    // Taking 1 from this number to get a zero-based index would overflow a 64-bit integer, so it
    // must be refused before that.
    QTest::newRow("lowest grid number") << "1 -9223372036854775808 1 1 1 $ 1 $" << block << false << 0
                                        << IVector3D(1, 1, 1) << IVector3D(1, -1, -1) << 0 << qint64(1);
    // The counts have to come from the block the line names: j = 4 is the last plane of the second
    // block but an interior one of the first.
    QTest::newRow("second block") << "1 2 1 $ 4 4 1 $" << Counts{{0, IVector3D(10, 20, 30)}, {1, IVector3D(3, 4, 5)}}
                                  << true << 3 << IVector3D(1, 4, 1) << IVector3D(3, 4, 5) << 1 << qint64(4);
    // The maxima are filled in even though the plane is refused, so only isFace tells that the
    // face cannot be used.
    QTest::newRow("plane past the block") << "1 1 11 11 1 $ 1 $" << block << false << 0 << IVector3D(11, 1, 1)
                                          << IVector3D(11, 20, 30) << 0 << qint64(11);
    // Indices start at 1, so a plane at 0 is already outside.
    QTest::newRow("plane at 0") << "1 1 0 0 1 $ 1 $" << block << false << 0 << IVector3D(0, 1, 1)
                                << IVector3D(0, 20, 30) << 0 << qint64(0);
    // The plane itself is valid, but j runs to 21 in a block of 20, and one bad range is enough to
    // refuse the face.
    QTest::newRow("range past the block") << "1 1 1 1 1 21 1 $" << block << false << 0 << IVector3D(1, 1, 1)
                                          << IVector3D(1, 21, 30) << 0 << qint64(1);
    QTest::newRow("negative minimum") << "1 1 1 1 -3 $ 1 $" << block << false << 0 << IVector3D(1, -3, 1)
                                      << IVector3D(1, 20, 30) << 0 << qint64(1);
}

void TestFvbndFile::resolve()
{
    QFETCH(QString, line);
    QFETCH(Counts, counts);
    SFvbndFile file;
    file.majorVersion = 1;
    file.minorVersion = 4;
    SBoundaryFace face;
    QVERIFY(file.ParseFaceLine(line.split(QLatin1Char(' ')), face));
    file.faces.append(face);
    file.ResolveFaces(counts);
    // Read back from the list, because ResolveFaces works on the faces the file holds and the
    // local face is only what was appended.
    const SBoundaryFace &resolved = file.faces.first();
    QTEST(resolved.isFace, "isFace");
    // QTEST needs the same type on both sides, and the column holds an int.
    QTEST(int(resolved.face), "face");
    QTEST(IVector3D(resolved.imin, resolved.jmin, resolved.kmin), "lowest");
    QTEST(IVector3D(resolved.imax, resolved.jmax, resolved.kmax), "highest");
    QTEST(resolved.GetConstantDirection(), "direction");
    QTEST(resolved.GetConstantIndex(), "index");
}

void TestFvbndFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("faces");

    QByteArray binary;
    // 131 is odd, so each run of 256 bytes holds every byte value once, line ends and NUL
    // included.
    for (int n = 0; n < 4096; ++n)
        binary.append(char((n * 131 + 7) & 0xff));
    QTest::newRow("binary") << binary << false << 0;
    // Success depends on the header. Garbage after the separator yields no faces but no error
    // either.
    QTest::newRow("binary after the header") << QByteArray("FVBND 1 4\nBOUNDARIES\n" + binary) << true << 0;
    // One 20 MB line of numbers: read from its head only.
    QByteArray longLine("FVBND 1 4\nwall\nBOUNDARIES\n1 1 1 1 1 $ 1 $");
    // The numbers after the eighth field must not spoil the face at the head of the line, and the
    // line after it must still be found, hence two faces.
    longLine.append(QByteArray(" 7").repeated(10 * 1024 * 1024));
    longLine.append("\n1 1 10 10 1 $ 1 $\n");
    QTest::newRow("20 MB line") << longLine << true << 2;
    QByteArray many("FVBND 1 4\nwall\nBOUNDARIES\n");
    const QByteArray line("1 1 1 1 1 $ 1 $\n");
    // Each line is 16 bytes, so about 16 MB are set aside at once instead of growing the array
    // again and again.
    many.reserve(many.size() + line.size() * 1000000);
    for (int n = 0; n < 1000000; ++n)
        many.append(line);
    QTest::newRow("a million faces") << many << true << 1000000;
    QTest::newRow("versions past 64 bits") << QByteArray("FVBND 99999999999999999999 1\n") << false << 0;
    // Needs the array and its size: a QByteArray made from the bare pointer would end at the first
    // NUL. The 1 taken off is the terminator the compiler adds. The space after the second \0
    // keeps the digit that follows out of the octal escape.
    static const char withNul[] = "FVBND 1 4\nwa\0ll\nBOUNDARIES\n1 1 1\0 1 1 $ 1 $\n";
    QTest::newRow("NUL bytes") << QByteArray(withNul, int(sizeof(withNul)) - 1) << true << 0;
}

void TestFvbndFile::badFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = Write(QStringLiteral("bad.fvbnd"), bytes);
    SFvbndFile file;
    QTEST(file.Read(path), "ok");
    QTEST(file.faces.size(), "faces");
    // Nothing is compared afterwards; the point is that resolving gets through whatever was read,
    // from no faces to a million.
    file.ResolveFaces(Counts{{0, IVector3D(10, 20, 30)}});
}

void TestFvbndFile::newest_data()
{
    QTest::addColumn<QStringList>("files");
    // Paired with the files by position, so both lists must have the same length.
    QTest::addColumn<QList<qint64>>("secondsAgo");
    QTest::addColumn<QString>("newest");

    QTest::newRow("none") << QStringList() << QList<qint64>() << QString();
    QTest::newRow("one") << QStringList{"a.fvbnd"} << QList<qint64>{50} << "a.fvbnd";
    // This row and the next swap the ages, so neither the first nor the last name can win by its
    // place alone.
    QTest::newRow("newer wins") << QStringList{"a.fvbnd", "b.fvbnd"} << QList<qint64>{50, 10} << "b.fvbnd";
    QTest::newRow("older loses") << QStringList{"a.fvbnd", "b.fvbnd"} << QList<qint64>{10, 50} << "a.fvbnd";
    // The search goes down into subdirectories and ignores the case of the suffix.
    QTest::newRow("upper case in a subdirectory") << QStringList{"a.fvbnd", "sub/B.FVBND"} << QList<qint64>{50, 10}
                                                  << "sub/B.FVBND";
    // Both ignored files are newer than the expected one, so a loose suffix match would pick the
    // wrong file.
    QTest::newRow("other suffixes ignored") << QStringList{"a.fvbnd", "b.fvbnd.bak", "c.txt"}
                                            << QList<qint64>{50, 10, 5} << "a.fvbnd";
}

void TestFvbndFile::newest()
{
    QFETCH(QStringList, files);
    QFETCH(QList<qint64>, secondsAgo);
    QFETCH(QString, newest);
    // A directory for each row, since files left by another row would join the search.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int n = 0; n < files.size(); ++n) {
        const QString path = dir.filePath(files.at(n));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closed before SetTime opens the file again, so that nothing pending on this handle can
        // change the time set there.
        file.close();
        QVERIFY(SetTime(path, secondsAgo.at(n)));
    }
    // The grid file is never created: only the directory in its path matters to the search.
    const QString grid = dir.filePath(QStringLiteral("grid.x"));
    const QString expected = newest.isEmpty() ? QString() : QFileInfo(dir.filePath(newest)).absoluteFilePath();
    QCOMPARE(FindNewestFvbndFile(grid), expected);
}

void TestFvbndFile::newestOfGridFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Equally new files: whichever the walk finds first is kept.
    for (const QString &name : {QStringLiteral("a.fvbnd"), QStringLiteral("b.fvbnd")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(SetTime(dir.filePath(name), 20));
    }
    // The order of the walk is not assumed. The listing shows which file comes first, and the
    // newest must be that one, so a later file replaces it only if it is strictly newer.
    const QList<QFileInfo> listed = ListFvbndFiles(dir.filePath(QStringLiteral("grid.x")));
    QCOMPARE(listed.size(), 2);
    QCOMPARE(FindNewestFvbndFile(dir.filePath(QStringLiteral("grid.x"))), listed.first().absoluteFilePath());
    // Two grid files sharing one boundary file, and a directory without one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    // The shared file appears once in the result, and the empty directory adds no entry, which
    // also shows that the search does not climb to the parent directory.
    const QStringList paths = FindNewestFvbndFiles({dir.filePath(QStringLiteral("grid1.x")),
                                                    dir.filePath(QStringLiteral("empty/grid.x")),
                                                    dir.filePath(QStringLiteral("grid2.x"))});
    QCOMPARE(paths, QStringList{listed.first().absoluteFilePath()});
    // A directory that does not exist gives an empty list, the same as one without boundary files.
    QVERIFY(ListFvbndFiles(dir.filePath(QStringLiteral("absent/grid.x"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestFvbndFile)
#include "tst_fvbndfile.moc"
