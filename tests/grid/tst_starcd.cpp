// Star-CD text grids: the vertex file's fixed-width lines, the boundary file
// beside it, and which vertices get read.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// v counts from 0 and the files count from 1, so v = 1 gives 2.25, -4 and 0.002. None of the three
// values is ever 0, and that is what lets the tests take a coordinate of 0.0 as the sign of a
// vertex that was not read.
double StarCDCoord(int axis, qint64 v)
{
    const double n = double(v + 1);
    return axis == 0 ? n + 0.25 : axis == 1 ? -2.0 * n : n * 1.0e-3;
}

// n vertex lines of 64 bytes ("\n") or 65 bytes ("\r\n"); any other length
// pads or cuts the fields before a "\n".
QByteArray VertexFile(qint64 n, int lineLength)
{
    QByteArray bytes;
    for (qint64 v = 0; v < n; ++v) {
        // The number field of 15 characters and three coordinate fields of 16 make 63, so one "\n"
        // completes a 64-byte line and "\r\n" a 65-byte one.
        QByteArray line = QByteArray::number(v + 1).rightJustified(15, ' ');
        for (int axis = 0; axis < 3; ++axis)
            line += QByteArray::number(StarCDCoord(axis, v), 'f', 6).rightJustified(16, ' ');
        // Only 65 selects CR LF. Otherwise the text is fitted to lineLength - 1 characters: 64
        // leaves the 63 as they are, 63 cuts the last digit of z, and 66 appends two spaces.
        if (lineLength == 65)
            line += "\r\n";
        else
            line = line.leftJustified(lineLength - 1, ' ', true) + '\n';
        bytes += line;
    }
    return bytes;
}

// A short write counts as failure too. The QFile closes when the function returns, so the bytes
// are out of its buffer before a reader opens the same path.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

using Faces = QVector<QVector<qint64>>;

} // namespace

// QtTest runs the private slots as tests. A slot with a _data partner runs once per row made
// there, and QFETCH picks up the columns by name, so the names in both must agree.
class TestStarCD : public QObject
{
    Q_OBJECT

private slots:
    void vertexCountFromLines_data();
    void vertexCountFromLines();
    void lineLengthsNeitherForm_data();
    void lineLengthsNeitherForm();
    void handLaidLineEnds_data();
    void handLaidLineEnds();
    void boundaryLines_data();
    void boundaryLines();
    void handLaidCube();
    void boundaryFileName_data();
    void boundaryFileName();
    void missingFiles();
};

// The line length comes from the first line end, never from the file size:
// 4160 bytes are 65 LF lines or 64 CR LF lines.
void TestStarCD::vertexCountFromLines_data()
{
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("6400 bytes, LF") << qint64(100) << 64 << qint64(100);
    QTest::newRow("6500 bytes, CR LF") << qint64(100) << 65 << qint64(100);
    QTest::newRow("4160 bytes, LF") << qint64(65) << 64 << qint64(65);
    QTest::newRow("4160 bytes, CR LF") << qint64(64) << 65 << qint64(64);
}

// Runs one file through detection, the dimension query and the full load, which must agree on the
// vertex count. The boundary line uses vertices 1, 2 and the last one twice, and so decides which
// coordinates the load fills in.
void TestStarCD::vertexCountFromLines()
{
    QFETCH(qint64, lines);
    QFETCH(int, lineLength);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    const QString vrt = dir.filePath(QStringLiteral("grid.vrt"));
    QVERIFY(Write(vrt, VertexFile(lines, lineLength)));
    // The last vertex and the first: reading by seek must land on their lines.
    QVERIFY(Write(dir.filePath(QStringLiteral("grid.bnd")),
                  QByteArray("1 1 2 ") + QByteArray::number(lines) + " " + QByteArray::number(lines) + " 0 wall\n"));
    QCOMPARE(DetectGridFormat(vrt, false, true), int(GridFormat_StarCDText));
    QCOMPARE(ReadGridDimensions(vrt), (QVector<SBlockSize>{{expected, 1, 1}}));

    // The arrays object is given the vertex file's path here, and the reader is then passed only
    // this object.
    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), expected);
    QCOMPARE(grid.GetDimension(0), expected);
    QCOMPARE(grid.GetDimension(1), qint64(1));
    // Indices 0, 1 and expected - 1 are the vertices 1, 2 and N named in the boundary line. For
    // the last one, a wrong line length would shift the read by one byte per line, up to 99 bytes
    // with 100 lines.
    for (qint64 v : {qint64(0), qint64(1), expected - 1}) {
        for (int axis = 0; axis < 3; ++axis)
            QCOMPARE(grid.GetDoubleCoordinates(axis)[v], StarCDCoord(axis, v));
    }
    // A vertex no face uses is not read.
    QCOMPARE(grid.GetDoubleCoordinates(0)[2], 0.0);
}

// Lines of another length, or a file that is not whole lines of the first
// line's length, are no vertex file: not detected, and the reader refuses them.
void TestStarCD::lineLengthsNeitherForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 64 lines of 63 bytes are 4032 bytes, which is also 63 * 64. The size alone would pass for a
    // file of 64-byte lines, so the position of the first line end has to rule it out.
    QTest::newRow("63-byte lines") << VertexFile(64, 63);
    QTest::newRow("66-byte lines") << VertexFile(64, 66);
    // The first line sets the length to 65, but the file has 65 + 63 * 64 = 4097 bytes, which is
    // not a multiple of 65.
    QTest::newRow("CR LF then LF lines") << VertexFile(1, 65) + VertexFile(64, 64).mid(64);
    // 3 * 64 + 60 + 1 = 253 bytes: the first three lines are sound, and only the remainder shows
    // that the fourth is cut.
    QTest::newRow("last line short") << VertexFile(3, 64) + VertexFile(1, 64).left(60) + '\n';
    // The size is a correct 4 * 64 = 256 bytes, but the last byte is a space, so a check of the
    // size against the first line is not enough.
    QTest::newRow("no line end at the end") << VertexFile(4, 64).left(4 * 64 - 1) + ' ';
    // 64 runs of 63 characters without any "\n" give 4032 bytes, a multiple of 64 again, with no
    // first line end to take a length from.
    QTest::newRow("no line end") << VertexFile(1, 64).left(63).repeated(64);
}

void TestStarCD::lineLengthsNeitherForm()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString vrt = dir.filePath(QStringLiteral("odd.vrt"));
    QVERIFY(Write(vrt, bytes));
    // The boundary file is well formed, so a refusal can only come from the vertex file.
    QVERIFY(Write(dir.filePath(QStringLiteral("odd.bnd")), "1 1 2 3 4 0 wall\n"));
    QCOMPARE(DetectGridFormat(vrt, false, true), 0);
    QVERIFY(ReadGridDimensions(vrt).isEmpty());
    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    // ReadStarCDGrid is called directly, past the format detection, so the reader has to refuse
    // the file by its own check and leave the point count at 0.
    QCOMPARE(io.ReadStarCDGrid(grid), int(CGridIO::LoadFailed));
    QCOMPARE(grid.GetPointCount(), qint64(0));
}

// Hand-laid neighbours: 64 vertices with CR LF lines (4160 bytes, a multiple
// of 64 too), 64 with LF lines, 63 with CR LF lines. Vertex v has x = v.
void TestStarCD::handLaidLineEnds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<double>("xSum");
    QTest::addColumn<double>("xMax");
    // 2080 is 1 + 2 + ... + 64 = 64 * 65 / 2, so the sum only comes out if all 64 vertices are
    // read, each from its own line.
    QTest::newRow("64 CR LF") << QStringLiteral("crlf64") << qint64(64) << 2080.0 << 64.0;
    QTest::newRow("64 LF") << QStringLiteral("lf64") << qint64(64) << 2080.0 << 64.0;
    // 63 lines of 65 bytes are 4095 bytes, not a multiple of 64. The sum 1830 = 60 * 61 / 2 and
    // the maximum 60 fit vertices 1 to 60 being read and 61 to 63 staying at 0, while the point
    // count is still 63.
    QTest::newRow("63 CR LF") << QStringLiteral("crlf63") << qint64(63) << 1830.0 << 60.0;
}

void TestStarCD::handLaidLineEnds()
{
    QFETCH(QString, name);
    QFETCH(qint64, points);
    QFETCH(double, xSum);
    QFETCH(double, xMax);
    const QString vrt = QStringLiteral(VORNA_TEST_DATA_DIR "/starcd/%1.vrt").arg(name);
    QCOMPARE(DetectGridFormat(vrt, false, true), int(GridFormat_StarCDText));
    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), points);
    const double *x = grid.GetDoubleCoordinates(0);
    // The start value 0.0 makes accumulate add in double; an int 0 would cut each partial sum to
    // an integer. The values are small whole numbers, so the sum is exact.
    QCOMPARE(std::accumulate(x, x + points, 0.0), xSum);
    QCOMPARE(*std::max_element(x, x + points), xMax);
}

void TestStarCD::boundaryLines_data()
{
    // "faces" holds one list of faces per entry of "names", in the same order. Face indices and
    // "readVertices" count from 0, one less than the numbers in the boundary text.
    QTest::addColumn<QByteArray>("bnd");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<Faces>>("faces");
    QTest::addColumn<QVector<qint64>>("readVertices");

    // The first line has five parts and yields neither a name nor a face, and its vertices 1 to 3
    // stay unread. The second has eight parts, so the name is "inlet" and not the seventh part,
    // "0".
    QTest::newRow("five parts ignored, eighth part names")
        << QByteArray("1 1 2 3 wall\n2 4 5 6 7 1 0 inlet\n")
        << QStringList{"inlet"} << QVector<Faces>{{{3, 4, 5, 6}}} << QVector<qint64>{3, 4, 5, 6};
    // With 10 vertices the valid numbers are 1 to 10. Line one loses its 0 and keeps 2, 3, 4; line
    // two loses 11 and keeps 1, 2, 3; line three keeps only 2 and 3, too few for a face. The
    // non-numeric "a" and "b" after the vertices do no harm.
    QTest::newRow("out-of-range numbers left out")
        << QByteArray("1 0 2 3 4 a b wall\n2 1 2 3 11 0 wall\n3 0 11 2 3 0 wall\n")
        << QStringList{"wall"} << QVector<Faces>{{{1, 2, 3}, {0, 1, 2}}} << QVector<qint64>{0, 1, 2, 3};
    // 5 and 6 come before the "x" and are read as indices 4 and 5, while 7 comes after it and is
    // not. The second line shows that a repeated vertex stays in the face, giving {0, 1, 2, 2}.
    QTest::newRow("non-integer drops the face, earlier indices still read")
        << QByteArray("1 5 6 x 7 0 wall\n2 1 2 3 3 0 wall\n")
        << QStringList{"wall"} << QVector<Faces>{{{0, 1, 2, 2}}} << QVector<qint64>{0, 1, 2, 4, 5};
    QTest::newRow("names in order of first appearance, same name adds")
        << QByteArray("  1 1 2 3 4 0 zeta  \n\n2 5 6 7 8 0 alpha\n3 2 3 4 5 0 zeta\n")
        << QStringList{"zeta", "alpha"} << QVector<Faces>{{{0, 1, 2, 3}, {1, 2, 3, 4}}, {{4, 5, 6, 7}}}
        << QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7};
    // The name is still listed, with an empty face list, and the two valid vertices are still
    // read.
    QTest::newRow("two valid indices are no face")
        << QByteArray("1 1 2 0 0 0 wall\n") << QStringList{"wall"} << QVector<Faces>{{}} << QVector<qint64>{0, 1};
}

void TestStarCD::boundaryLines()
{
    QFETCH(QByteArray, bnd);
    QFETCH(QStringList, names);
    QFETCH(QVector<Faces>, faces);
    QFETCH(QVector<qint64>, readVertices);
    QTemporaryDir dir;
    const QString vrt = dir.filePath(QStringLiteral("grid.vrt"));
    const qint64 n = 10;
    QVERIFY(Write(vrt, VertexFile(n, 64)));
    QVERIFY(Write(dir.filePath(QStringLiteral("grid.bnd")), bnd));

    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    QCOMPARE(io.ReadStarCDGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetBoundaryNames(), names);
    QCOMPARE(grid.GetBoundaryFaces(), faces);
    for (qint64 v = 0; v < n; ++v) {
        // Both directions are checked: a vertex in the list must have its written coordinates, and
        // one outside it must be exactly 0.0 on all three axes.
        const bool read = readVertices.contains(v);
        for (int axis = 0; axis < 3; ++axis)
            QCOMPARE(grid.GetDoubleCoordinates(axis)[v], read ? StarCDCoord(axis, v) : 0.0);
    }
}

void TestStarCD::handLaidCube()
{
    const QString vrt = QStringLiteral(VORNA_TEST_DATA_DIR "/starcd/cube.vrt");
    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(8));
    QCOMPARE(grid.GetBoundaryNames(), (QStringList{"bottom", "top", "sides"}));
    // Seen from outside the cube, the corners 0, 3, 2, 1 run so that the normal points down. The
    // order is compared as well, so a reader that sorted or turned the corners would fail.
    QCOMPARE(grid.GetBoundaryFaces()[0], Faces({{0, 3, 2, 1}}));
    QCOMPARE(grid.GetBoundaryFaces()[2].size(), 4);
    QCOMPARE(grid.GetBoundaryFaces()[2][3], QVector<qint64>({3, 0, 4, 7}));
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int v = 0; v < 8; ++v) {
        // The file holds the unit cube moved by 0.5 in x and by -2 in y and stretched by 3 in z. A
        // different change per axis makes swapped columns show.
        QCOMPARE(grid.GetDoubleCoordinates(0)[v], corners[v][0] + 0.5);
        QCOMPARE(grid.GetDoubleCoordinates(1)[v], corners[v][1] - 2.0);
        QCOMPARE(grid.GetDoubleCoordinates(2)[v], corners[v][2] * 3.0);
    }
}

void TestStarCD::boundaryFileName_data()
{
    QTest::addColumn<QString>("vertexName");
    QTest::addColumn<QString>("boundaryName");
    QTest::newRow("vrt extension") << QStringLiteral("D/grid.vrt") << QStringLiteral("D/grid.bnd");
    // Only the last extension is replaced; cutting at the first dot would give "case.bnd".
    QTest::newRow("two dots keep the first") << QStringLiteral("D/case.v2.vrt") << QStringLiteral("D/case.v2.bnd");
    QTest::newRow("no extension") << QStringLiteral("D/grid") << QStringLiteral("D/grid.bnd");
}

// The test creates neither the folder D nor a file in it, so the name has to follow from the path
// text alone.
void TestStarCD::boundaryFileName()
{
    QFETCH(QString, vertexName);
    QFETCH(QString, boundaryName);
    QTemporaryDir dir;
    QCOMPARE(CGridIO::StarCDBoundaryFileName(dir.filePath(vertexName)), dir.filePath(boundaryName));
}

void TestStarCD::missingFiles()
{
    QTemporaryDir dir;
    const QString vrt = dir.filePath(QStringLiteral("lonely.vrt"));
    QVERIFY(Write(vrt, VertexFile(3, 64)));
    CUnstructuredGridArrays grid(vrt);
    CGridIO io;
    // Without a boundary file there is nothing to show, but the load succeeds.
    QCOMPARE(io.ReadStarCDGrid(grid), int(CGridIO::Loaded));
    // The count comes from the vertex file, so it is 3 although no face asks for a vertex and the
    // coordinates stay 0.
    QCOMPARE(grid.GetPointCount(), qint64(3));
    QVERIFY(grid.GetBoundaryNames().isEmpty());
    QCOMPARE(grid.GetDoubleCoordinates(0)[0], 0.0);

    CUnstructuredGridArrays absent(dir.filePath(QStringLiteral("absent.vrt")));
    QCOMPARE(io.ReadStarCDGrid(absent), int(CGridIO::LoadFailed));
    // Not a vertex file at all: the load dispatch refuses it.
    CUnstructuredGridArrays other(dir.filePath(QStringLiteral("absent.vrt")));
    // The same absent path gives LoadFailed from the Star-CD reader but Unsupported here, because
    // the dispatch finds no format to hand it to.
    QCOMPARE(io.ReadUnstructuredGrid(other), int(CGridIO::Unsupported));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it
// supplies the meta-object code for a Q_OBJECT class declared in a .cpp.
QTEST_GUILESS_MAIN(TestStarCD)
#include "tst_starcd.moc"
