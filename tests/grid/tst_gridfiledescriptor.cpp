/*
 * Tests how a data file on disk is turned into a descriptive data pack, and how the names of a
 * solution file's variables are chosen. Each test writes small files into a temporary directory
 * and passes their paths to the code under test. Grid files have real PLOT3D content, while
 * solution files are recognised by a fake probe that goes by suffix, so their bytes do not matter.
 * The grid file caches are shared by the whole process and are emptied before each test.
 */
#include "grid/gridfiledescriptor.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/plot3dnames.h"
#include "plot3dtestfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Solution files by suffix: ".q" files are of code 7 with three variables
// and blocks of 2 x 2 x 2 points.
class CFakeSolutionProbe : public ISolutionFileProbe
{
public:
    // Zero means that the file is not a solution, and the other two methods then report no blocks
    // and no variables.
    int DetectSolutionFormat(const QString &fileName) const override { return fileName.endsWith(".q") ? 7 : 0; }
    QVector<IVector3D> ReadSolutionDimensions(const QString &fileName) const override
    {
        return fileName.endsWith(".q") ? QVector<IVector3D>{IVector3D(2, 2, 2)} : QVector<IVector3D>();
    }
    qint64 GetSolutionVariableCount(const QString &fileName) const override
    {
        return fileName.endsWith(".q") ? variables : 0;
    }
    // Public and not const so that a test can change it between calls. The expected name lists are
    // written for three.
    qint64 variables = 3;
};

QByteArray TwoBlockGrid()
{
    SP3dVariant v; // double, 3-D, multi-block, 4-byte markers: code 2
    v.marker = 4;
    return BuildPlot3D(v, {MakeP3dBlock(3, 2, 1, 1), MakeP3dBlock(2, 2, 2, 2)});
}

// The default single byte is enough to make a file exist without making it a grid, so its kind is
// left to the probe.
bool Touch(const QString &path, const QByteArray &bytes = "x")
{
    return WriteBytes(path, bytes);
}
} // namespace

class TestGridFileDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void init() { CGridFileCaches::Instance()->ClearCaches(); }

    void aGridFileIsDescribedWithItsBlocks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("wing.x");
        QVERIFY(WriteBytes(path, TwoBlockGrid()));
        const CDataPack pack = DescribeDataFile(path);
        QCOMPARE(pack.GetString("FileName", QString()), path);
        // The fallback passed to the getter differs from the expected value, so an entry missing
        // from the pack fails instead of passing by its default.
        QCOMPARE(pack.GetInt64("FileType", 999999), qint64(2));
        QCOMPARE(pack.GetBool("IsValid", false), true);
        // The dimensions of all blocks follow one another in a flat list, three numbers for each
        // block.
        QCOMPARE(pack.GetInt64List("GridDimList", {}), (QVector<qint64>{3, 2, 1, 2, 2, 2}));
        QCOMPARE(pack.GetBool("IsTransient", true), false);
    }

    void anUnknownFileHoldsOnlyItsNameTypeAndValidity()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes7.txt");
        QVERIFY(Touch(path, "neither a grid nor a solution\n"));
        // A numbered neighbour that would form a series with notes7.txt. The pack must not mention
        // it, because the file is of no known type.
        QVERIFY(Touch(dir.filePath("notes8.txt"), "again\n"));
        CFakeSolutionProbe probe;
        const CDataPack pack = DescribeDataFile(path, &probe);
        CDataPack expected;
        expected.SetString("FileName", path, QString());
        expected.SetInt64("FileType", 0, 999999);
        expected.SetBool("IsValid", false, true);
        // Comparing the saved packs as a whole, not entry by entry, also catches an entry that
        // should not be there.
        QCOMPARE(pack.Save(), expected.Save());
    }

    void aSolutionFileTakesTheSolutionCodeAndDimensions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.q");
        QVERIFY(Touch(path));
        CFakeSolutionProbe probe;
        const CDataPack pack = DescribeDataFile(path, &probe);
        QCOMPARE(pack.GetInt64("FileType", 999999), qint64(7));
        QCOMPARE(pack.GetInt64List("GridDimList", {}), (QVector<qint64>{2, 2, 2}));
        // Without the solution side the same file is unknown.
        QCOMPARE(DescribeDataFile(path).GetBool("IsValid", true), false);
    }

    void numberedSeries_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("described");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QVector<qint64>>("numbers");
        // flowX.q has no number, FLOW5.q differs in the case of its prefix and flow4.x in its
        // suffix, so two files remain. They are sorted as text: flow12 precedes flow3 because 1
        // sorts before 3, and the numbers follow that order.
        QTest::newRow("name order, ignoring case")
            << QStringList{"flow3.q", "flow12.q", "flowX.q", "FLOW5.q", "flow4.x"} << "flow12.q"
            << QStringList{"flow12.q", "flow3.q"} << QVector<qint64>{12, 3};
        QTest::newRow("no trailing digits") << QStringList{"grid.q", "grid2.q"} << "grid.q" << QStringList()
                                            << QVector<qint64>();
        // run7.x does not count because of its suffix, and a numbered file with no partner is not
        // reported as a series.
        QTest::newRow("a series of one") << QStringList{"run7.q", "run7.x"} << "run7.q" << QStringList()
                                         << QVector<qint64>();
        // The name is digits throughout, so the shared prefix is empty and 7.q belongs to the
        // series while a1.q, with prefix a, does not. Leading zeros are dropped: 0042 becomes 42.
        QTest::newRow("all digits, empty prefix")
            << QStringList{"0042.q", "7.q", "0042.x", "a1.q", "b.q"} << "0042.q" << QStringList{"0042.q", "7.q"}
            << QVector<qint64>{42, 7};
    }

    void numberedSeries()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, described);
        QFETCH(QStringList, series);
        QFETCH(QVector<qint64>, numbers);
        QTemporaryDir dir;
        // The files must all exist before the description is made, since the series is found by
        // looking at the neighbours of the described file.
        for (const QString &name : files)
            QVERIFY(Touch(dir.filePath(name)));
        QStringList absolute;
        for (const QString &name : series)
            absolute << QFileInfo(dir.filePath(name)).absoluteFilePath();

        CFakeSolutionProbe probe;
        const CDataPack pack = DescribeDataFile(dir.filePath(described), &probe);
        QCOMPARE(pack.GetBool("IsTransient", !series.isEmpty()), !series.isEmpty());
        QCOMPARE(pack.GetStringList("TransientFileList", {}), absolute);
        QCOMPARE(pack.GetInt64List("TransientTimeCodeList", {}), numbers);
    }

    void variableNamesComeFromTheNamFile_data()
    {
        QTest::addColumn<QByteArray>("nam");
        QTest::addColumn<QStringList>("expected");
        // A variable without a line of its own gets the base name, -F and its one-based number, so
        // the third becomes out-F3.
        QTest::newRow("two lines for three variables") << QByteArray("rho\np\n") << QStringList{"rho", "p", "out-F3"};
        // Four lines for three variables: the line ending goes, including the carriage return, but
        // the blanks around rho stay. The empty third line counts as a name, so w is the one left
        // over.
        QTest::newRow("extra lines ignored, blanks kept")
            << QByteArray(" rho \r\nrho u\n\nw\n") << QStringList{" rho ", "rho u", ""};
        QTest::newRow("no file") << QByteArray() << QStringList{"out-F1", "out-F2", "out-F3"};
    }

    void variableNamesComeFromTheNamFile()
    {
        QFETCH(QByteArray, nam);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.q");
        QVERIFY(Touch(path));
        // An empty array stands for a missing file, not for an empty one.
        if (!nam.isEmpty())
            QVERIFY(Touch(dir.filePath("out.nam"), nam));

        CFakeSolutionProbe probe;
        QString title, heading;
        QStringList shown;
        // The names arrive by reference, so what the editor changes is what the caller gets back
        // once it returns true.
        const VariableNameEditor editor = [&](const QString &t, const QString &h, QStringList &names) {
            title = t;
            heading = h;
            shown = names;
            names[0] = "edited";
            return true;
        };
        // One given name for three variables is incomplete, so it is discarded and the list is
        // built afresh: the editor is shown none of it.
        const QStringList result = GetFunctionVariableNames(path, {"only one"}, &probe, editor);
        QCOMPARE(shown, expected);
        QCOMPARE(title, QString("Function out Variables"));
        QCOMPARE(heading, QString("Set variable names"));
        expected[0] = "edited";
        QCOMPARE(result, expected);
    }

    void variableNamesWithoutTheEditor()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.q");
        QVERIFY(Touch(path));
        CFakeSolutionProbe probe;
        bool asked = false;
        const VariableNameEditor cancel = [&](const QString &, const QString &, QStringList &) {
            asked = true;
            return false;
        };
        // A complete list is kept and the user is not asked.
        const QStringList complete{"a", "b", "c"};
        // Three names match the three variables, so the list comes back unchanged even though this
        // editor would cancel.
        QCOMPARE(GetFunctionVariableNames(path, complete, &probe, cancel), complete);
        QVERIFY(!asked);
        // Cancelling gives no names.
        QVERIFY(GetFunctionVariableNames(path, {}, &probe, cancel).isEmpty());
        QVERIFY(asked);
        // A file without variables gives no names either.
        probe.variables = 0;
        QVERIFY(GetFunctionVariableNames(path, {}, &probe, cancel).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGridFileDescriptor)
#include "tst_gridfiledescriptor.moc"
