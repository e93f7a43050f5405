// Restart file sets read into one record: data files, colours, view,
// coordinate surfaces, computational surfaces and rakes, from fixture sets
// written here.

#include "modules/plot3d/restart/fieldviewrestart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{

// Writes bytes under name in dir.
bool WriteFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    // write() returns the number of bytes taken or -1, so a short write counts as failure too.
    // Leaving the function destroys the QFile, which flushes and closes it, so the bytes are on
    // disk before a reader opens the file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A set of one file "case.<extension>", read as the set of "case.dat".
SFieldViewRestart ReadOne(const QTemporaryDir &dir, const QString &extension, const QByteArray &bytes)
{
    SFieldViewRestart restart;
    // QVERIFY contains a plain return and can't be used in a function that returns a value, so a
    // failed fixture ends the whole test program instead.
    if (!WriteFile(QDir(dir.path()), QStringLiteral("case.") + extension, bytes))
        qFatal("cannot write the fixture");
    // The name passed is "case.dat" even when only another extension was written. The other files
    // of the set are found through the base name, so a set without its data file can be read like
    // this.
    restart.Read(QDir(dir.path()).filePath(QStringLiteral("case.dat")));
    return restart;
}

QString Range(int a, int b, int c)
{
    return QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c);
}

// The placing fields of a computational surface, in one line.
QString Describe(const SFieldViewSurface &s)
{
    // The first arg() fills %1. The call with three strings then fills %2 to %4 in a single pass,
    // and the last one fills %5.
    return QStringLiteral("g%1 curr %2 min %3 max %4 plane %5")
        .arg(s.grid)
        .arg(Range(s.currI, s.currJ, s.currK), Range(s.minI, s.minJ, s.minK), Range(s.maxI, s.maxJ, s.maxK))
        .arg(s.directionPlane);
}

QString Describe(const SFieldViewCoordSurface &c)
{
    // Numbers are printed without trailing zeros, so expected lines say "1.5,0,0" and not
    // "1.500000,0.000000,0.000000".
    return QStringLiteral("axis %1 at %2,%3,%4 color %5")
        .arg(c.activeAxis)
        .arg(c.xcur)
        .arg(c.ycur)
        .arg(c.zcur)
        .arg(c.display.color);
}

QString Describe(const SFieldViewRake &r)
{
    // Seeds keep their order in the list. One given by coordinates on grid 3 reads
    // "xyz3:0.5,-1,2", one given by indices on grid 2 reads "ijk2:4,5,6".
    QStringList seeds;
    for (const SFieldViewSeed &s : r.seeds)
        seeds << QStringLiteral("%1%2:%3,%4,%5")
                     .arg(s.isXyz ? "xyz" : "ijk")
                     .arg(s.grid)
                     .arg(s.coords.x)
                     .arg(s.coords.y)
                     .arg(s.coords.z);
    return QStringLiteral("dir %1 color %2 seeds [%3]").arg(r.integrationDirection).arg(r.display.color).arg(seeds.join(' '));
}

// The element type selects the matching Describe overload, so one helper serves surfaces,
// coordinate surfaces and rakes. Comparing lists of lines checks the number and the order of the
// entries as well as their fields.
template <typename T>
QStringList DescribeAll(const QList<T> &list)
{
    QStringList lines;
    for (const T &entry : list)
        lines << Describe(entry);
    return lines;
}

// The line for a surface whose placing fields were never set: current indices 1, limits -1, plane
// 0. The grid is a parameter because it is derived from the wall counts and not from the surface's
// own lines.
QString DefaultSurface(int grid)
{
    return QStringLiteral("g%1 curr 1,1,1 min -1,-1,-1 max -1,-1,-1 plane 0").arg(grid);
}

// "@" in an expected path stands for the set's directory, "#" for another one.
QString Expand(QString text, const QString &setDir, const QString &otherDir)
{
    return text.replace('@', setDir).replace('#', otherDir);
}

} // namespace

// Each test writes its own fixture set into a temporary directory, reads it into a fresh record
// and compares the fields. Qt Test calls a slot ending in _data first and then runs the slot of
// the same name without that ending once for each row, so column names and types in the two must
// agree with the QFETCH lines.
class TestFieldViewRestart : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void dataFile_data();
    void dataFile();
    void dataFileResolution_data();
    void dataFileResolution();
    void chosenFileOtherThanData();
    void probe_data();
    void probe();
    void probeUnreadable();
    void colorFile_data();
    void colorFile();
    void viewFile_data();
    void viewFile();
    void coordSurfaces_data();
    void coordSurfaces();
    void coordSurfaceKeywords();
    void surfaces_data();
    void surfaces();
    void surfaceKeywords();
    void rakes_data();
    void rakes();
    void rakeKeywords();
    void announcedCounts_data();
    void announcedCounts();
    void readerResults_data();
    void readerResults();
    void badInput_data();
    void badInput();
    void longLine();
    void setGridFile_data();
    void setGridFile();
    void normal_data();
    void normal();
};

void TestFieldViewRestart::defaults()
{
    QTemporaryDir dir;
    SFieldViewRestart r;
    // None of the set's files exists here, and Read still returns true: a missing file leaves its
    // part of the record at the defaults checked below.
    QVERIFY(r.Read(QDir(dir.path()).filePath("nothing.dat")));
    // The directory is taken from the chosen path and made absolute, even though the file named
    // there doesn't exist.
    QCOMPARE(r.directory, QDir(dir.path()).absolutePath());
    QCOMPARE(r.geomColor, -1);
    QCOMPARE(r.backColor, -1);
    QCOMPARE(r.colorMapType, 1);
    QCOMPARE(r.zoom, 1.0);
    // Together with the other two axis components, which default to 0, this makes Z the default
    // rotation axis.
    QCOMPARE(r.axisZ, 1.0);
    QCOMPARE(r.scale, 1.0);
    QCOMPARE(r.perspective, true);
    QCOMPARE(r.perspectiveAngle, 40.0);
    QVERIFY(r.colors.isEmpty() && r.gridFiles.isEmpty() && r.qFiles.isEmpty());
    QVERIFY(r.surfaces.isEmpty() && r.coordSurfaces.isEmpty() && r.rakes.isEmpty());
}

void TestFieldViewRestart::dataFile_data()
{
    QTest::addColumn<QByteArray>("dat");
    QTest::addColumn<QStringList>("grids");
    QTest::addColumn<QStringList>("qs");
    QTest::addColumn<QVector<int>>("numbers"); // numGrids, datasetDupMode, datasetDupMirrorAxis

    const QVector<int> none{0, 0, 0};
    // A file name is sorted by the data type last seen above it. "/a/early.x" comes before any
    // data type and is dropped, while "/a/g.x" follows type 1 and becomes a grid.
    QTest::newRow("names before any data type add nothing")
        << QByteArray("data_file_restart_version: 1\nfilename: /a/early.x\ndata_type: 1\nfilename: /a/g.x\n")
        << QStringList{"/a/g.x"} << QStringList() << none;
    // A data type stays in force until the next one, so both names after type 1 are grids and only
    // the name after type 2 is a Q file.
    QTest::newRow("grid and Q names by data type")
        << QByteArray("data_type: 1\nfilename: /a/g1.x\nfilename: /a/g2.x\ndata_type: 2\nfilename: /a/q.q\n")
        << QStringList{"/a/g1.x", "/a/g2.x"} << QStringList{"/a/q.q"} << none;
    // Type 3 also ends type 2: without that, the two .fun names would be added to the Q files.
    QTest::newRow("data type 3 drops the names after it")
        << QByteArray("data_type: 2\nfilename: /a/q.q\ndata_type: 3\nfilename: /a/f.fun\nfilename: /a/f2.fun\n")
        << QStringList() << QStringList{"/a/q.q"} << none;
    // File names are cut at the first colon and numbers at the last one. With the number rule,
    // "C:\data\grid.x" would lose its drive letter.
    QTest::newRow("a drive letter keeps everything after the first colon")
        << QByteArray("data_type: 1\nfilename: C:\\data\\grid.x\n") << QStringList{"C:\\data\\grid.x"}
        << QStringList() << none;
    // Quotes are removed from function names in the surface and rake files, but a file name keeps
    // them as part of the name.
    QTest::newRow("file names keep their quotes")
        << QByteArray("data_type: 1\nfilename: \"/a/g.x\"\n") << QStringList{"\"/a/g.x\""} << QStringList()
        << none;
    // The mirror axis is stored one lower than it is written, so 3 in the file becomes 2 in the
    // record. When the line is absent the field stays 0.
    QTest::newRow("counts and duplication, mirror axis minus one")
        << QByteArray("num_grids: 4\ndataset_dup_mode: 2\ndataset_dup_mirror_axis: 3\n") << QStringList()
        << QStringList() << QVector<int>{4, 2, 2};
    // Leading blanks and tabs, trailing blanks and the CR are dropped before matching. NUM_GRIDS
    // in capitals isn't recognised, so 2 is stored and not 7.
    QTest::newRow("indented lines, CR LF, keywords case-sensitive")
        << QByteArray("  data_type: 1\r\n\tfilename: /a/g.x  \r\nNUM_GRIDS: 7\r\nnum_grids: 2\r\n")
        << QStringList{"/a/g.x"} << QStringList() << QVector<int>{2, 0, 0};
    // "9:3" gives 3, the piece after the last colon. "two" doesn't convert and gives 0 without an
    // error.
    QTest::newRow("a number is the last colon piece, unconvertible text 0")
        << QByteArray("num_grids: 9:3\ndataset_dup_mode: two\n") << QStringList() << QStringList()
        << QVector<int>{3, 0, 0};
}

void TestFieldViewRestart::dataFile()
{
    QFETCH(QByteArray, dat);
    QFETCH(QStringList, grids);
    QFETCH(QStringList, qs);
    QFETCH(QVector<int>, numbers);
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, "dat", dat);
    QCOMPARE(r.gridFiles, grids);
    QCOMPARE(r.qFiles, qs);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    QCOMPARE((QVector<int>{r.numGrids, r.datasetDupMode, r.datasetDupMirrorAxis}), numbers);
}

// Entries that name no regular file are looked for in the set's directory.
void TestFieldViewRestart::dataFileResolution_data()
{
    QTest::addColumn<QString>("entry");        // "@": the set's directory, "#": another one
    QTest::addColumn<QStringList>("files");    // regular files made first
    QTest::addColumn<QStringList>("folders");  // directories made first
    QTest::addColumn<QString>("expected");

    // The file name has to be split off at backslashes on every platform, because a set written on
    // Windows may be read elsewhere. "C:\run\grid.x" leaves "grid.x", which is then looked for
    // beside the set.
    QTest::newRow("missing grid found in the chosen directory")
        << "C:\\run\\grid.x" << QStringList{"@/grid.x"} << QStringList() << "@/grid.x";
    QTest::newRow("missing grid with slashes found") << "/gone/run/grid.x" << QStringList{"@/grid.x"}
                                                     << QStringList() << "@/grid.x";
    QTest::newRow("found nowhere stays as written") << "C:\\run\\grid.x" << QStringList() << QStringList()
                                                    << "C:\\run\\grid.x";
    // Both places hold a "grid.x". The written path wins when it names a regular file, and the
    // set's directory is only the fallback.
    QTest::newRow("existing file elsewhere stays") << "#/grid.x" << QStringList{"#/grid.x", "@/grid.x"}
                                                   << QStringList() << "#/grid.x";
    // A name that ends in a separator has no file name: the directory itself
    // would be found.
    QTest::newRow("empty last part never becomes the directory")
        << "C:\\run\\" << QStringList() << QStringList() << "C:\\run\\";
    QTest::newRow("empty last part with slash") << "/gone/run/" << QStringList() << QStringList() << "/gone/run/";
    // The last part "sub" exists beside the set, but as a directory, so it is no match and the
    // entry stays as written.
    QTest::newRow("a directory in the chosen directory is not a grid")
        << "C:\\run\\sub" << QStringList() << QStringList{"@/sub"} << "C:\\run\\sub";
    // Here the written path exists but is a directory. That counts as missing, so the search goes
    // on and finds the regular file in the set's directory.
    QTest::newRow("an existing directory is not a grid") << "#/grid.x" << QStringList{"@/grid.x"}
                                                         << QStringList{"#/grid.x"} << "@/grid.x";
}

void TestFieldViewRestart::dataFileResolution()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QTemporaryDir setDir;
    QTemporaryDir otherDir;
    // Absolute paths are used because the record's directory is absolute too, and the expected
    // names are compared as text.
    const QString set = QDir(setDir.path()).absolutePath();
    const QString other = QDir(otherDir.path()).absolutePath();
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(Expand(folder, set, other)));
    // The expanded names are absolute, so the default QDir passes them through unchanged and each
    // file lands in the directory its marker stands for.
    for (const QString &file : files)
        QVERIFY(WriteFile(QDir(), Expand(file, set, other), "grid"));
    const QString name = Expand(entry, set, other);
    // The same entry is written once under type 1 and once under type 2, so one fixture checks
    // grids and Q files together.
    const QByteArray dat = "data_type: 1\nfilename: " + name.toLocal8Bit() + "\ndata_type: 2\nfilename: "
                           + name.toLocal8Bit() + "\n";
    const SFieldViewRestart r = ReadOne(setDir, "dat", dat);
    // Q files are resolved the same way.
    QCOMPARE(r.gridFiles, QStringList{Expand(expected, set, other)});
    QCOMPARE(r.qFiles, QStringList{Expand(expected, set, other)});
}

// The chosen file is probed by its own content; the data lines come from the
// ".dat" file of its base name, the other files of the set still count.
void TestFieldViewRestart::chosenFileOtherThanData()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    // This file holds a complete data section of its own. Its name "/from/txt.x" must not turn up
    // in any record below.
    QVERIFY(WriteFile(d, "case.txt", "data_file_restart_version: 2\ndata_type: 1\nfilename: /from/txt.x\n"));
    QVERIFY(WriteFile(d, "case.map", "geom_color: 5\n"));
    QVERIFY(SFieldViewRestart::IsRestartFile(d.filePath("case.txt")));

    // Without "case.dat" no names are read, although the chosen file contains some. The colour
    // from "case.map" shows that the rest of the set was still read.
    SFieldViewRestart withoutData;
    QVERIFY(withoutData.Read(d.filePath("case.txt")));
    QVERIFY(withoutData.gridFiles.isEmpty());
    QVERIFY(withoutData.qFiles.isEmpty());
    QCOMPARE(withoutData.geomColor, 5);

    QVERIFY(WriteFile(d, "case.dat", "data_type: 1\nfilename: /from/dat.x\n"));
    // A new record is used, so the names found now can't be mixed up with the state left by the
    // first read.
    SFieldViewRestart withData;
    QVERIFY(withData.Read(d.filePath("case.txt")));
    QCOMPARE(withData.gridFiles, QStringList{"/from/dat.x"});
    QCOMPARE(withData.geomColor, 5);
}

void TestFieldViewRestart::probe_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");

    const QByteArray filler98 = QByteArray("comment\n").repeated(98);
    QTest::newRow("both keywords") << QByteArray("data_file_restart_version: 1\ndata_type: 1\n") << true;
    QTest::newRow("either order, indented") << QByteArray("  data_type: 2\r\n\tdata_file_restart_version: 1\r\n")
                                            << true;
    QTest::newRow("second keyword on line 100") << "data_file_restart_version: 1\n" + filler98 + "data_type: 1\n"
                                                << true;
    QTest::newRow("second keyword on line 101")
        << "data_file_restart_version: 1\n" + filler98 + "comment\ndata_type: 1\n" << false;
    // A data type alone isn't enough. The probe needs both keywords, in either order.
    QTest::newRow("one keyword only") << QByteArray("data_type: 1\nfilename: x\n") << false;
    QTest::newRow("keywords are case-sensitive") << QByteArray("DATA_FILE_RESTART_VERSION: 1\ndata_type: 1\n")
                                                 << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // The literal contains NUL bytes, the first of them at its very start, so the length has to be
    // passed: without it the array would end there and be empty. Subtracting 1 leaves out the
    // terminator the compiler adds.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01:data_type:\x00", sizeof("\x00\xff\xfe\x01:data_type:\x00") - 1) << false;
}

void TestFieldViewRestart::probe()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QVERIFY(WriteFile(QDir(dir.path()), "case.dat", content));
    QCOMPARE(SFieldViewRestart::IsRestartFile(QDir(dir.path()).filePath("case.dat")), expected);
}

// A directory does not open as a file, also for a user who may read anything.
void TestFieldViewRestart::probeUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("case.dat"));
    QVERIFY(!SFieldViewRestart::IsRestartFile(QDir(dir.path()).filePath("case.dat")));
    // A path that doesn't exist gives the same answer as one that can't be opened.
    QVERIFY(!SFieldViewRestart::IsRestartFile(QDir(dir.path()).filePath("missing.dat")));
}

void TestFieldViewRestart::colorFile_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QStringList>("colors"); // index=#AARRGGBB, "invalid" for an invalid colour
    QTest::addColumn<QVector<int>>("numbers"); // geomColor, backColor, colorMapType, numberOfContours

    // The values of a record whose colour file sets none of these keywords. Rows that test only
    // colour lines use it to show that such lines leave the numbers alone.
    const QVector<int> defaults{-1, -1, 1, 0};
    // A colour line is an index, a colon, a blank and three components. The alpha isn't in the
    // file and comes out as ff.
    QTest::newRow("blank after the colon gives opaque red") << QByteArray("12: 255 0 0\n")
                                                            << QStringList{"12=#ffff0000"} << defaults;
    // Without the blank, "12:255" is one piece, which leaves too few numbers for a colour. The
    // line is skipped without an error.
    QTest::newRow("no blank after the colon gives nothing") << QByteArray("12:255 0 0\n") << QStringList()
                                                            << defaults;
    // Index 3 appears twice and the last line wins: 0 128 0 gives #ff008000. The expected list is
    // in ascending order of index.
    QTest::newRow("a repeated index replaces the earlier colour")
        << QByteArray("3: 1 2 3\n4: 0 0 255\n3: 0 128 0\n") << QStringList{"3=#ff008000", "4=#ff0000ff"}
        << defaults;
    // Any run of blanks and tabs separates the numbers, and text after the third component is
    // ignored. 10, 20 and 30 are 0a, 14 and 1e in hexadecimal.
    QTest::newRow("text after the fourth number, tabs, CR LF")
        << QByteArray("  7:\t10  20\t30 extra\r\n\r\n") << QStringList{"7=#ff0a141e"} << defaults;
    QTest::newRow("three numbers only") << QByteArray("7: 10 20\n") << QStringList() << defaults;
    // QColor accepts components from 0 to 255 only, so 256 makes the colour invalid. The entry is
    // stored all the same, so code that finds an index must still check isValid().
    QTest::newRow("component beyond 255 stores an invalid colour") << QByteArray("2: 256 0 0\n")
                                                                   << QStringList{"2=invalid"} << defaults;
    // back_color 0 is a real value here, distinct from the -1 that means the keyword was absent.
    QTest::newRow("keywords") << QByteArray("geom_color: 4\nback_color: 0\ncolor_map_type: 35\nnumber_of_contours: 12\n")
                              << QStringList() << QVector<int>{4, 0, 35, 12};
    QTest::newRow("colour lines and keywords mixed")
        << QByteArray("color_map_type: 54\n0: 0 0 0\nback_color: 2\n") << QStringList{"0=#ff000000"}
        << QVector<int>{-1, 2, 54, 0};
}

void TestFieldViewRestart::colorFile()
{
    QFETCH(QByteArray, map);
    QFETCH(QStringList, colors);
    QFETCH(QVector<int>, numbers);
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, "map", map);
    QStringList actual;
    // Validity is tested apart from the text because name() returns a hex string for an invalid
    // colour as well. The HexArgb form also shows the alpha.
    for (auto it = r.colors.cbegin(); it != r.colors.cend(); ++it)
        actual << QStringLiteral("%1=%2").arg(it.key()).arg(it->isValid() ? it->name(QColor::HexArgb) : "invalid");
    QCOMPARE(actual, colors);
    QCOMPARE((QVector<int>{r.geomColor, r.backColor, r.colorMapType, r.numberOfContours}), numbers);
}

void TestFieldViewRestart::viewFile_data()
{
    QTest::addColumn<QByteArray>("gvc");
    QTest::addColumn<QByteArray>("vct");
    // zoom, angle, axisX..Z, translationX..Z, scale, perspective, perspectiveAngle
    QTest::addColumn<QVector<double>>("expected");

    const QVector<double> defaults{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 40};
    // In angle_axis the angle comes first and the axis after it, so "0.5 1 0 0" is the angle 0.5
    // about X.
    const QByteArray full("zoom: 2.5\nangle_axis: 0.5 1 0 0\ntranslation: 1 2 3\nscale: 0.25\n"
                          "perspective: 0\nperspective_angle: 30\n");
    QTest::newRow("every keyword") << full << QByteArray() << QVector<double>{2.5, 0.5, 1, 0, 0, 1, 2, 3, 0.25, 0, 30};
    // The .vct file is ignored as a whole and not merged in: its scale of 9 doesn't appear,
    // although the .gvc file sets no scale.
    QTest::newRow(".gvc read, .vct not, when both exist")
        << QByteArray("zoom: 3\n") << QByteArray("zoom: 4\nscale: 9\n")
        << QVector<double>{3, 0, 0, 0, 1, 0, 0, 0, 1, 1, 40};
    QTest::newRow(".vct without .gvc") << QByteArray() << QByteArray("zoom: 4\n")
                                       << QVector<double>{4, 0, 0, 0, 1, 0, 0, 0, 1, 1, 40};
    // A list with too few pieces is dropped entirely, so angle and axis can't end up half updated.
    QTest::newRow("angle_axis with three numbers changes nothing") << QByteArray("angle_axis: 0.5 1 0\n")
                                                                   << QByteArray() << defaults;
    QTest::newRow("translation with two numbers changes nothing") << QByteArray("translation: 1 2\n")
                                                                  << QByteArray() << defaults;
    QTest::newRow("a number is the last colon piece") << QByteArray("zoom: 1:2\n") << QByteArray()
                                                      << QVector<double>{2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 40};
    // Text that doesn't convert still overwrites the field: scale goes from its default 1 to 0. In
    // the list, "a" becomes the angle 0 and the axis is 1 2 3.
    QTest::newRow("unconvertible text is 0, list pieces too")
        << QByteArray("scale: big\nangle_axis: a 1 2 3\n") << QByteArray()
        << QVector<double>{1, 0, 1, 2, 3, 0, 0, 0, 0, 1, 40};
    // "perspective_angle:" does not start with "perspective:", so the flag is untouched.
    QTest::newRow("perspective_angle is its own keyword") << QByteArray("perspective_angle: 0\n") << QByteArray()
                                                          << QVector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0};
    QTest::newRow("a later line overwrites") << QByteArray("zoom: 2\nzoom: 5\n") << QByteArray()
                                             << QVector<double>{5, 0, 0, 0, 1, 0, 0, 0, 1, 1, 40};
}

void TestFieldViewRestart::viewFile()
{
    QFETCH(QByteArray, gvc);
    QFETCH(QByteArray, vct);
    QFETCH(QVector<double>, expected);
    QTemporaryDir dir;
    const QDir d(dir.path());
    // An empty column means that the file is not written at all, which is how the rows choose
    // between .gvc only, .vct only and both.
    if (!gvc.isEmpty())
        QVERIFY(WriteFile(d, "case.gvc", gvc));
    if (!vct.isEmpty())
        QVERIFY(WriteFile(d, "case.vct", vct));
    SFieldViewRestart r;
    QVERIFY(r.Read(d.filePath("case.dat")));
    // The flag is turned into 1.0 or 0.0 so that all eleven values fit in one vector, in the order
    // of the expected column.
    const QVector<double> actual{r.zoom, r.angle, r.axisX, r.axisY, r.axisZ, r.translationX,
                                 r.translationY, r.translationZ, r.scale, r.perspective ? 1.0 : 0.0,
                                 r.perspectiveAngle};
    QCOMPARE(actual, expected);
}

void TestFieldViewRestart::coordSurfaces_data()
{
    QTest::addColumn<QByteArray>("crd");
    QTest::addColumn<QStringList>("expected");

    const QString none("axis 0 at 0,0,0 color 0");
    // The announced count decides the size of the list. The one block ends with the file and fills
    // the first entry, and two default entries make up the three.
    QTest::newRow("three announced, one block: the last two default")
        << QByteArray("number_of_surfaces: 3\nactive_axis: 4\nxcur: 1.5\ncolor: 2\n")
        << QStringList{"axis 4 at 1.5,0,0 color 2", none, none};
    // After two closed blocks the count is met, so the last active_axis line is never read. The
    // blank line inside the first block doesn't end it.
    QTest::newRow("blocks end at the closing line, empty lines skipped")
        << QByteArray("number_of_surfaces: 2\nactive_axis: 5\n\nycur: -2\ncolormap_atts_restart_version: 1\n"
                      "active_axis: 6\nzcur: 7\ncolormap_atts_restart_version: 1\nactive_axis: 4\n")
        << QStringList{"axis 5 at 0,-2,0 color 0", "axis 6 at 0,0,7 color 0"};
    // Axis 6 and colour 3 stand before the count line and are lost, so the only surface has just
    // its xcur.
    QTest::newRow("lines before the count are skipped")
        << QByteArray("active_axis: 6\ncolor: 3\nnumber_of_surfaces: 1\nxcur: 2\n")
        << QStringList{"axis 0 at 2,0,0 color 0"};
    QTest::newRow("no count line, nothing read") << QByteArray("active_axis: 4\n") << QStringList();
    QTest::newRow("count 0, nothing read") << QByteArray("number_of_surfaces: 0\nactive_axis: 4\n")
                                           << QStringList();
    // A negative count is treated like 0 and gives an empty list.
    QTest::newRow("negative count, nothing read") << QByteArray("number_of_surfaces: -3\n") << QStringList();
}

void TestFieldViewRestart::coordSurfaces()
{
    QFETCH(QByteArray, crd);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QCOMPARE(DescribeAll(ReadOne(dir, "crd", crd).coordSurfaces), expected);
}

void TestFieldViewRestart::coordSurfaceKeywords()
{
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, "crd",
                                        "number_of_surfaces: 2\n"
                                        "scalar_fn: \"pressure [plot3d]\"\nscalar_minmax: -1 2.5\n"
                                        "thresh_fn: density [plot3d]\nthresh_minmax: 0.5 0.75\nthresh_flag: 1\n"
                                        "vector_fn: \"velocity [plot3d]\"\nvisible_flag: 1\ndisplay_type: 3\n"
                                        "color: 9\ntransparency: 0.4\nshow_mesh_flag: 2\nline_type: 1.5\n"
                                        "vector_skip: 4\nvec_length_scale: 0.1\nvec_head_scale: 0.2\n"
                                        "number_of_contours: 16\ncolormap_atts_restart_version: 1\n"
                                        "scalar_minmax: 7\nthresh_flag: 0\n");
    // QCOMPARE leaves the test when it fails, so the size check protects the indexing below.
    QCOMPARE(r.coordSurfaces.size(), 2);
    const SFieldViewDisplay &d = r.coordSurfaces[0].display;
    // The quotes around the name are removed. The threshold function further down is written
    // without quotes and is stored just the same.
    QCOMPARE(d.scalarFunction, QString("pressure [plot3d]"));
    QCOMPARE(d.scalarMin, -1.0);
    QCOMPARE(d.scalarMax, 2.5);
    QCOMPARE(d.thresholdFunction, QString("density [plot3d]"));
    QCOMPARE(d.thresholdMin, 0.5);
    QCOMPARE(d.thresholdMax, 0.75);
    QCOMPARE(d.thresholdOn, true);
    QCOMPARE(d.vectorFunction, QString("velocity [plot3d]"));
    QCOMPARE(d.visible, true);
    QCOMPARE(d.displayType, 3);
    QCOMPARE(d.color, 9);
    QCOMPARE(d.transparency, 0.4);
    // The file says 2 here, so the flag is on for a value other than 1 as well.
    QCOMPARE(d.showMesh, true);
    QCOMPARE(d.lineThickness, 1.5);
    QCOMPARE(d.vectorSkip, 4);
    QCOMPARE(d.vectorLengthScale, 0.1);
    QCOMPARE(d.vectorHeadScale, 0.2);
    QCOMPARE(d.numberOfContours, 16);
    // A pair with one piece changes nothing.
    QCOMPARE(r.coordSurfaces[1].display.scalarMin, 0.0);
    QCOMPARE(r.coordSurfaces[1].display.scalarMax, 0.0);
    QCOMPARE(r.coordSurfaces[1].display.thresholdOn, false);
}

void TestFieldViewRestart::surfaces_data()
{
    QTest::addColumn<QByteArray>("cmp");
    QTest::addColumn<QStringList>("expected");

    const QByteArray close("colormap_atts_restart_version: 1\n");
    // The dataset line opens the first surface and each of the three closing lines opens another,
    // so this text always gives four surfaces. The rows put different wall counts in front of it.
    const QByteArray four = "dataset: 1\n" + close + close + close;
    // Walls are handed out in file order. Surfaces 0 and 1 use up the two walls of grid 0, surface
    // 2 takes the one wall of grid 1, and surface 3 lies beyond the total of 3 and falls back to
    // grid 0.
    QTest::newRow("walls per grid 2 and 1: grids 0, 0, 1, then 0")
        << "num_of_walls_per_grid: 2\nnum_of_walls_per_grid: 1\n" + four
        << QStringList{DefaultSurface(0), DefaultSurface(0), DefaultSurface(1), DefaultSurface(0)};
    // Grids 0 and 1 own nothing but still take up their numbers. The first two surfaces therefore
    // belong to grid 2, the third to grid 3, and the fourth is past the end.
    QTest::newRow("counts below 1 own no wall")
        << "num_of_walls_per_grid: 0\nnum_of_walls_per_grid: -5\nnum_of_walls_per_grid: 2\n"
           "num_of_walls_per_grid: 1\n" + four
        << QStringList{DefaultSurface(2), DefaultSurface(2), DefaultSurface(3), DefaultSurface(0)};
    // The counts come from the file: a huge one must not be expanded.
    QTest::newRow("a huge wall count is summed, never expanded")
        << "num_of_walls_per_grid: 2000000000\nnum_of_walls_per_grid: 2000000000\n" + four
        << QStringList{DefaultSurface(0), DefaultSurface(0), DefaultSurface(0), DefaultSurface(0)};
    // The second surface is on grid 1 although the counts come after it, so grids can be given out
    // only once the whole file has been read.
    QTest::newRow("walls lines after the start line count too")
        << "dataset: 1\n" + close + "num_of_walls_per_grid: 1\nnum_of_walls_per_grid: 1\n"
        << QStringList{DefaultSurface(0), DefaultSurface(1)};
    // Each curr line completes one direction and moves on to the next, I, then J, then K. The
    // fourth group of 7, 8 and 10 has no direction left and is dropped, but direction_plane after
    // it still counts. A "*" is stored as -1, the same as a limit that was never given.
    QTest::newRow("four curr lines fill three; min * stores -1")
        << QByteArray("min: *\nmax: 9\ncurr: 2\nmin: 1\nmax: *\ncurr: 3\nmin: 4\nmax: 5\ncurr: 6\n"
                      "min: 7\nmax: 8\ncurr: 10\ndirection_plane: 3\n")
        << QStringList{"g0 curr 2,3,6 min -1,1,4 max 9,-1,5 plane 3"};
    // Without the reset, the min and curr of the second surface would go into J, because the first
    // surface has already filled I.
    QTest::newRow("a closing line resets the directions")
        << QByteArray("min: 2\ncurr: 4\n" "colormap_atts_restart_version: 1\nmin: 3\ncurr: 5\ndirection_plane: 1\n")
        << QStringList{"g0 curr 4,1,1 min 2,-1,-1 max -1,-1,-1 plane 0", "g0 curr 5,1,1 min 3,-1,-1 max -1,-1,-1 plane 1"};
    // A closing line can also be the line that starts the surfaces. It then ends a first surface
    // with no lines of its own, and min: 2 belongs to the second one, which takes the wall of grid
    // 1.
    QTest::newRow("starting with the closing line: the first surface is the default one")
        << QByteArray("num_of_walls_per_grid: 1\nnum_of_walls_per_grid: 1\n"
                      "colormap_atts_restart_version: 1\nmin: 2\ndirection_plane: 2\n")
        << QStringList{DefaultSurface(0), "g1 curr 1,1,1 min 2,-1,-1 max -1,-1,-1 plane 2"};
    // A closing line opens the next surface even when nothing follows it, so a file that ends with
    // one has a default surface at the end.
    QTest::newRow("n closing lines after the start give n + 1 surfaces")
        << "min: 1\n" + close + close
        << QStringList{"g0 curr 1,1,1 min 1,-1,-1 max -1,-1,-1 plane 0", DefaultSurface(0), DefaultSurface(0)};
    // Only the dataset line starts a surface here. The curr and direction_plane lines above it are
    // dropped and not kept for the first surface.
    QTest::newRow("lines before the start line are not read")
        << QByteArray("curr: 5\ndirection_plane: 1\ndataset: 1\n") << QStringList{DefaultSurface(0)};
    // Neither curr nor a wall count starts a surface, so the list stays empty, although one wall
    // is announced.
    QTest::newRow("no start line, no surface") << QByteArray("curr: 5\nnum_of_walls_per_grid: 1\n") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestFieldViewRestart::surfaces()
{
    QFETCH(QByteArray, cmp);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QCOMPARE(DescribeAll(ReadOne(dir, "cmp", cmp).surfaces), expected);
}

void TestFieldViewRestart::surfaceKeywords()
{
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, "cmp",
                                        "dataset: 1\nstart_grid: 4\nnumber_of_contours: 20\n"
                                        "contour_filled: 1\ncolor: 3\nuse_local_scalar_minmax: 1\n"
                                        "vector_display_type: 2\nvector_skip_value: 8\nvector_skip: 5\n"
                                        "display_type: 4\nvisibility: 1\nline_thickness: 2.5\ntransparency: 0.3\n"
                                        "thresh_switch: 1\nscalar_funct: \"x-momentum [plot3d]\"\n"
                                        "vector_funct: velocity [plot3d]\nthresh_funct: \"density\"\n"
                                        "scalar_min_max: 0.5 1.5\nthresh_min_max: -2 2\nshow_mesh: 1\n"
                                        "vector_len_scale: 0.7\nvector_head_scale: 0.9\n"
                                        "local_scalar_min_max: 3 4\n");
    QCOMPARE(r.surfaces.size(), 1);
    const SFieldViewDisplay &d = r.surfaces[0].display;
    QCOMPARE(d.numberOfContours, 20);
    QCOMPARE(d.color, 3);
    QCOMPARE(d.useLocalScalarRange, true);
    QCOMPARE(d.vectorDisplayType, 2);
    // The text also has vector_skip_value: 8 just before vector_skip: 5. The two begin alike, and
    // the record has to end up with 5.
    QCOMPARE(d.vectorSkip, 5);
    QCOMPARE(d.displayType, 4);
    QCOMPARE(d.visible, true);
    QCOMPARE(d.lineThickness, 2.5);
    QCOMPARE(d.transparency, 0.3);
    QCOMPARE(d.thresholdOn, true);
    QCOMPARE(d.scalarFunction, QString("x-momentum [plot3d]"));
    QCOMPARE(d.vectorFunction, QString("velocity [plot3d]"));
    QCOMPARE(d.thresholdFunction, QString("density"));
    // local_scalar_min_max: 3 4 stands later in the text and contains this keyword. A match
    // anywhere in the line, and not at its start, would replace 0.5 and 1.5 with 3 and 4.
    QCOMPARE(d.scalarMin, 0.5);
    QCOMPARE(d.scalarMax, 1.5);
    QCOMPARE(d.thresholdMin, -2.0);
    QCOMPARE(d.thresholdMax, 2.0);
    QCOMPARE(d.showMesh, true);
    QCOMPARE(d.vectorLengthScale, 0.7);
    QCOMPARE(d.vectorHeadScale, 0.9);
}

void TestFieldViewRestart::rakes_data()
{
    QTest::addColumn<QByteArray>("stl");
    QTest::addColumn<QStringList>("expected");

    // The seed with "*" is skipped without leaving a gap, so the next one becomes the first in the
    // list. Direction 2 is the default of a rake that doesn't set it.
    QTest::newRow("a grid of * adds no seed")
        << QByteArray("num_rakes: 1\nseed_ijk: * 1 2 3\nseed_ijk: 2 4 5 6\n")
        << QStringList{"dir 2 color 0 seeds [ijk2:4,5,6]"};
    // seed_xyz adds no seed of its own but rewrites the last one, grid included: the second seed
    // changes from indices on grid 1 to coordinates on grid 3, and the first stays as it was.
    QTest::newRow("seed_xyz right after seed_ijk replaces that seed")
        << QByteArray("num_rakes: 1\nseed_ijk: 1 1 1 1\nseed_ijk: 1 2 2 2\nseed_xyz: 3 0.5 -1 2\n")
        << QStringList{"dir 2 color 0 seeds [ijk1:1,1,1 xyz3:0.5,-1,2]"};
    QTest::newRow("seed_xyz with no seed before changes nothing")
        << QByteArray("num_rakes: 1\nseed_xyz: 1 0.5 1 2\n") << QStringList{"dir 2 color 0 seeds []"};
    // A short seed_ijk line adds nothing. The two bad seed_xyz lines, one with "*" as its grid and
    // one with three pieces, leave the seed before them in its index form.
    QTest::newRow("seed lines with three pieces or a * xyz change nothing")
        << QByteArray("num_rakes: 1\nseed_ijk: 1 2 3\nseed_ijk: 1 1 1 1\nseed_xyz: * 5 5 5\nseed_xyz: 1 5 5\n")
        << QStringList{"dir 2 color 0 seeds [ijk1:1,1,1]"};
    // num_seeds is not the count that sizes the list, so only num_rakes decides that there are two
    // rakes. The first sets direction 0, and the second shows the default 2.
    QTest::newRow("two announced, one block: the second default")
        << QByteArray("num_seeds: 1\nnum_rakes: 2\nintegration_direction: 0\ncolor: 4\nseed_ijk: 1 1 2 3\n")
        << QStringList{"dir 0 color 4 seeds [ijk1:1,2,3]", "dir 2 color 0 seeds []"};
    // The third block is not read because two rakes were announced and both are complete.
    QTest::newRow("rakes end at the closing line")
        << QByteArray("num_rakes: 2\ncolor: 1\ncolormap_atts_restart_version: 1\n\ncolor: 2\n"
                      "colormap_atts_restart_version: 1\ncolor: 3\n")
        << QStringList{"dir 2 color 1 seeds []", "dir 2 color 2 seeds []"};
    QTest::newRow("no count line, nothing read") << QByteArray("color: 1\n") << QStringList();
    QTest::newRow("count 0, nothing read") << QByteArray("num_rakes: 0\ncolor: 1\n") << QStringList();
}

void TestFieldViewRestart::rakes()
{
    QFETCH(QByteArray, stl);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QCOMPARE(DescribeAll(ReadOne(dir, "stl", stl).rakes), expected);
}

void TestFieldViewRestart::rakeKeywords()
{
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, "stl",
                                        "num_rakes: 1\nnum_seeds: 3\nvisibility: 1\nline_thickness: 3\n"
                                        "transparency: 0.5\nscalar_fn: \"Pressure [Plot3D]\"\n"
                                        "scalar_min_max: 1 2\nvector_fn: \"velocity [plot3d]\"\n"
                                        "number_of_contours: 8\n");
    QCOMPARE(r.rakes.size(), 1);
    const SFieldViewDisplay &d = r.rakes[0].display;
    QCOMPARE(d.visible, true);
    QCOMPARE(d.lineThickness, 3.0);
    QCOMPARE(d.transparency, 0.5);
    // The name is stored as written, in its own case and untranslated. Only the quotes are gone.
    QCOMPARE(d.scalarFunction, QString("Pressure [Plot3D]"));
    QCOMPARE(d.scalarMin, 1.0);
    QCOMPARE(d.scalarMax, 2.0);
    QCOMPARE(d.vectorFunction, QString("velocity [plot3d]"));
    QCOMPARE(d.numberOfContours, 8);
}

// Announced counts come from the file: up to the bound they are met exactly,
// above it only the blocks the file holds are read, and the log says why.
void TestFieldViewRestart::announcedCounts_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("expected");

    // Above the bound the announced number isn't used as the size: one block in the file gives one
    // entry and not two billion.
    QTest::newRow("coordinate surfaces, huge count, one block") << "crd" << 2000000000 << 1 << 1;
    QTest::newRow("coordinate surfaces, huge count, no block") << "crd" << 2000000000 << 0 << 0;
    // 100001 is the first count above the bound, so the list has the two blocks present and isn't
    // filled up. With 100000, in the next row, it is.
    QTest::newRow("coordinate surfaces, one above the bound") << "crd" << 100001 << 2 << 2;
    QTest::newRow("coordinate surfaces, at the bound, filled up") << "crd" << 100000 << 1 << 100000;
    QTest::newRow("rakes, huge count, three blocks") << "stl" << 2000000000 << 3 << 3;
    QTest::newRow("rakes, at the bound, filled up") << "stl" << 100000 << 2 << 100000;
}

void TestFieldViewRestart::announcedCounts()
{
    QFETCH(QString, extension);
    QFETCH(int, announced);
    QFETCH(int, blocks);
    QFETCH(int, expected);
    const bool rakes = extension == "stl";
    QByteArray bytes = (rakes ? "num_rakes: " : "number_of_surfaces: ") + QByteArray::number(announced) + "\n";
    // Block b gets colour b + 1. No block then has the default colour 0, and a block that is lost
    // or out of order shows up in the comparison below.
    for (int b = 0; b < blocks; ++b)
        bytes += "color: " + QByteArray::number(b + 1) + "\ncolormap_atts_restart_version: 1\n";
    // The expectation must be registered before the read that logs the warning. Qt Test also fails
    // the test if the message never comes, so this checks that the warning is given.
    if (announced > SFieldViewRestart::MaxAnnouncedBlocks)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("announces \\d+ blocks, more than 100000"));
    QTemporaryDir dir;
    const SFieldViewRestart r = ReadOne(dir, extension, bytes);
    const int count = rakes ? r.rakes.size() : r.coordSurfaces.size();
    QCOMPARE(count, expected);
    // The smaller of the two counts keeps the index inside both the list and the blocks that were
    // written.
    for (int b = 0; b < qMin(blocks, count); ++b)
        QCOMPARE(rakes ? r.rakes[b].display.color : r.coordSurfaces[b].display.color, b + 1);
    // More entries than blocks means that the rest was filled up, and the last entry has to be a
    // default one with colour 0.
    if (count > blocks)
        QCOMPARE(rakes ? r.rakes.last().display.color : r.coordSurfaces.last().display.color, 0);
}

// Each reader: false when its file cannot be opened, nothing changed; true otherwise.
void TestFieldViewRestart::readerResults_data()
{
    QTest::addColumn<int>("reader");
    // The row number is an index into the readers array of the test, so this limit must match the
    // number of entries there. A higher one would read past its end.
    for (int reader = 0; reader < 6; ++reader)
        QTest::newRow(QByteArray::number(reader).constData()) << reader;
}

void TestFieldViewRestart::readerResults()
{
    QFETCH(int, reader);
    using Reader = bool (SFieldViewRestart::*)(const QString &);
    // All six readers are public members with the same signature, so one test can call each
    // through a member pointer and check the same contract.
    const Reader readers[] = {&SFieldViewRestart::ReadDataFile,         &SFieldViewRestart::ReadColorFile,
                              &SFieldViewRestart::ReadViewFile,         &SFieldViewRestart::ReadCoordSurfaceFile,
                              &SFieldViewRestart::ReadSurfaceFile,      &SFieldViewRestart::ReadRakeFile};
    QTemporaryDir dir;
    const QDir d(dir.path());
    SFieldViewRestart r;
    QVERIFY(!(r.*readers[reader])(d.filePath("missing")));
    QVERIFY(!(r.*readers[reader])(dir.path())); // a directory does not open as a file
    // The file mixes lines meant for different readers. The result says only whether the file
    // could be opened, so lines a reader doesn't know must not turn it into false.
    QVERIFY(WriteFile(d, "some.txt", "number_of_surfaces: 1\nnum_rakes: 1\nmin: 1\nzoom: 2\n"));
    QVERIFY((r.*readers[reader])(d.filePath("some.txt")));
}

// Bad bytes in every file of the set: no crash, no hang, numbers kept as read.
void TestFieldViewRestart::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray binary;
    // 131 is odd, so the values run through all 256 bytes before they repeat, and 4096 bytes hold
    // each of them 16 times. The sequence starts 7, 138, 13 and is the same in every run, so a
    // failure can be repeated.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) % 256));
    QTest::newRow("binary") << binary;
    QTest::newRow("nan and infinities") << QByteArray("data_type: 1\nfilename: nan\nnum_grids: nan\nzoom: nan\n"
                                                      "scale: inf\nnumber_of_surfaces: 1\nxcur: nan\nmin: nan\n"
                                                      "num_rakes: 1\nseed_ijk: 1 nan inf -inf\n");
    QTest::newRow("CR only line ends") << QByteArray("data_type: 1\rfilename: x\rnumber_of_surfaces: 2\rmin: 1\r");
    // The text has NUL bytes inside, so it is kept as an array whose size is known. sizeof counts
    // the terminator as well, hence the minus 1.
    static const char nul[] = "number_of_surfaces: 1\0\nnum_rakes: \0 1\nmin: \0\n";
    QTest::newRow("NUL bytes") << QByteArray(nul, sizeof(nul) - 1);
    QTest::newRow("colons only") << QByteArray(":::::\n: : :\nmin:\ncurr:\nseed_ijk:\nseed_xyz:\n");
    // The mirror axis is the lowest 32-bit int, and since this field is stored one lower than
    // written, the row covers the case where the subtraction would leave the range.
    QTest::newRow("numbers beyond int") << QByteArray("number_of_surfaces: 99999999999999999999\n"
                                                      "num_rakes: -99999999999\ndataset_dup_mirror_axis: -2147483648\n"
                                                      "num_of_walls_per_grid: 2147483647\nmin: 1\n"
                                                      "99999999999: 1 2 3\n");
}

void TestFieldViewRestart::badInput()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The same bytes go into every kind of file, so each reader meets lines that belong to the
    // others. A .vct file would not be read, because .gvc exists.
    for (const char *extension : {"dat", "map", "gvc", "crd", "cmp", "stl"})
        QVERIFY(WriteFile(d, QStringLiteral("case.") + extension, bytes));
    SFieldViewRestart r;
    // The answer doesn't matter for these bytes. The call only has to return.
    SFieldViewRestart::IsRestartFile(d.filePath("case.dat"));
    QVERIFY(r.Read(d.filePath("case.dat")));
    // The other rows are done once Read has returned true. This one also checks that values which
    // are not finite reach the record unchanged.
    if (QTest::currentDataTag() == QLatin1String("nan and infinities")) {
        QVERIFY(std::isnan(r.zoom));
        QVERIFY(std::isinf(r.scale));
        // value(0) returns a default entry when the list is empty, so a missing surface fails the
        // check instead of reading out of bounds. isnan is needed because NaN is unequal even to
        // itself.
        QVERIFY(std::isnan(r.coordSurfaces.value(0).xcur));
        QCOMPARE(r.rakes.value(0).seeds.size(), 1);
        // Indexing is allowed here because the line above has just established that there is one
        // seed. In "1 nan inf -inf" the 1 is the grid, so x is NaN and z is minus infinity.
        QVERIFY(std::isnan(r.rakes[0].seeds[0].coords.x));
        QVERIFY(std::isinf(r.rakes[0].seeds[0].coords.z) && r.rakes[0].seeds[0].coords.z < 0);
    }
}

// A line of 100 MB is read through, and the lines after it still count.
void TestFieldViewRestart::longLine()
{
    QTemporaryDir dir;
    {
        // The inner scope destroys the QFile, which flushes and closes it, before Read opens the
        // same path.
        QFile file(QDir(dir.path()).filePath("case.map"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A chunk is 1 << 20 = 1048576 digits, and a hundred of them form one line of 104857600.
        // Writing it in pieces keeps the test from holding the whole line in memory.
        const QByteArray chunk(1 << 20, '7');
        file.write("geom_color: ");
        for (int i = 0; i < 100; ++i)
            file.write(chunk);
        file.write("\nback_color: 3\n");
    }
    SFieldViewRestart r;
    QVERIFY(r.Read(QDir(dir.path()).filePath("case.dat")));
    QCOMPARE(r.geomColor, 0); // beyond int: unconvertible
    // This value shows that reading picked up again at the right place after the long line.
    QCOMPARE(r.backColor, 3);
}

void TestFieldViewRestart::setGridFile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // With no grid to replace, the name becomes the first entry.
    QTest::newRow("empty list") << QStringList() << QStringList{"/sim/grid.x"};
    // Only the first entry changes. The other grids keep their names and places.
    QTest::newRow("replaces the first") << QStringList{"/a.x", "/b.x"} << QStringList{"/sim/grid.x", "/b.x"};
}

void TestFieldViewRestart::setGridFile()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    SFieldViewRestart r;
    r.gridFiles = before;
    r.SetGridFile("/sim/grid.x");
    QCOMPARE(r.gridFiles, after);
}

void TestFieldViewRestart::normal_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QJsonArray>("expected");
    QTest::newRow("X") << 4 << QJsonArray{1.0, 0.0, 0.0};
    QTest::newRow("Y") << 5 << QJsonArray{0.0, 1.0, 0.0};
    QTest::newRow("Z") << 6 << QJsonArray{0.0, 0.0, 1.0};
    // Every code other than 4, 5 and 6 gives the Y direction, and that includes the 0 of a surface
    // whose file sets no axis.
    QTest::newRow("default 0") << 0 << QJsonArray{0.0, 1.0, 0.0};
    QTest::newRow("unknown 7") << 7 << QJsonArray{0.0, 1.0, 0.0};
}

void TestFieldViewRestart::normal()
{
    QFETCH(int, axis);
    QFETCH(QJsonArray, expected);
    // Only the axis code is set. The position and the display fields stay at their defaults and
    // play no part in the expected direction.
    SFieldViewCoordSurface c;
    c.activeAxis = axis;
    QCOMPARE(c.Normal(), expected);
}

// The macro sets up a core application without a GUI, so the tests run without a display. QColor
// works as a plain value and needs no window system.
QTEST_GUILESS_MAIN(TestFieldViewRestart)
#include "tst_fieldviewrestart.moc"
