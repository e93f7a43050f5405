// PLOT3D files written by the CGNS conversion tools (an independent writer)
// read back with the coordinates that went in.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "plot3dtestfile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Sends grids through the external plot3d_to_cgns and cgns_to_plot3d programs and checks that
// format detection, dimension reading and block reading give back the numbers that went in.
// initTestCase() looks both programs up first, and the two test slots start them through Run()
// inside one shared temporary directory. Each slot writes a source file from blocks it keeps in
// memory, converts it, and compares what CGridIO loads with those same blocks. Both slots empty
// the grid file caches before they start, so a code or dimension list from an earlier case cannot
// answer for a new file.
class TestPlot3DConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsToolOutput_data();
    void readsToolOutput();
    void readsCgnsFromTool();

private:
    bool Run(const QString &tool, const QStringList &args);
    QTemporaryDir m_dir;
    QString m_toCgns;
    QString m_toPlot3D;
};

bool TestPlot3DConvert::Run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(tool, args);
    // False covers a program that could not be started as well as one still running after 60
    // seconds; the QProcess destructor then kills what is left.
    if (!p.waitForFinished(60000))
        return false;
    // A crash is tested apart from the exit code, because the exit code means nothing unless the
    // program ended normally.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void TestPlot3DConvert::initTestCase()
{
    // findExecutable() searches PATH and returns an empty string when there is no match. A skip
    // inside initTestCase() skips every test of the class, so the slots can use both paths
    // unchecked.
    m_toCgns = QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
    m_toPlot3D = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (m_toCgns.isEmpty() || m_toPlot3D.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
}

void TestPlot3DConvert::readsToolOutput_data()
{
    QTest::addColumn<QStringList>("options");
    // The format code that detection must report for the tool's output. The last row adds -s and
    // still expects code 2 and the same three blocks as the row without it.
    QTest::addColumn<int>("code");
    QTest::newRow("double binary") << QStringList{"-d"} << 4;
    QTest::newRow("single binary") << QStringList{} << 8;
    QTest::newRow("double Fortran") << QStringList{"-u", "-d"} << 2;
    QTest::newRow("single Fortran") << QStringList{"-u"} << 6;
    QTest::newRow("double text") << QStringList{"-f", "-d"} << 10;
    QTest::newRow("double Fortran single block") << QStringList{"-u", "-d", "-s"} << 2;
}

void TestPlot3DConvert::readsToolOutput()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    CGridFileCaches::Instance()->ClearCaches();

    // Our own layout goes in through the tool's reader, so the tool also
    // checks the fixture.
    SP3dVariant in;
    in.multi = true;
    QVector<SP3dBlock> blocks;
    // 12, 24 and 10 points, with i, j and k arranged differently in each block, so blocks in the
    // wrong order or swapped axes show up in the dimension check already.
    blocks << MakeP3dBlock(3, 2, 2, 23) << MakeP3dBlock(2, 3, 4, 24) << MakeP3dBlock(5, 1, 2, 25);
    const QString source = m_dir.filePath(QStringLiteral("source.xyz"));
    const QString cgns = m_dir.filePath(QStringLiteral("grid.cgns"));
    // The row name becomes part of the file name with its blanks replaced, for example
    // out-double-binary.xyz, so each row writes its own output.
    const QString out = m_dir.filePath(QStringLiteral("out-%1.xyz").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(WriteBytes(source, BuildPlot3D(in, blocks)));
    // The CGNS file has the same name in every row; removing it makes sure that the second tool
    // reads this row's conversion and not a leftover.
    QFile::remove(cgns);
    QVERIFY(Run(m_toCgns, {QStringLiteral("-d"), source, cgns}));
    QVERIFY(Run(m_toPlot3D, options + QStringList{cgns, out}));

    QCOMPARE(DetectGridFormat(out, true, true), code);
    const QVector<SBlockSize> dims = ReadGridDimensions(out);
    QCOMPARE(dims.size(), blocks.size());
    for (int b = 0; b < blocks.size(); ++b)
        QCOMPARE(dims[b], (SBlockSize{blocks[b].i, blocks[b].j, blocks[b].k}));
    if (IsTextPlot3DFormat(code))
        return;   // text grids are detected and measured, not read

    // Precision and axis count follow from the expected code, which the detection above has just
    // confirmed, so one loop serves the single and the double rows.
    const bool isDouble = IsDoublePrecisionFormat(code);
    const int ndim = Is3DFormat(code) ? 3 : 2;
    CGridIO io;
    for (int b = 0; b < blocks.size(); ++b) {
        // Precision 1 selects the double arrays and 0 the float arrays. Only the matching getter
        // is used below.
        CStructuredBlock grid(out, b, isDouble ? 1 : 0, dims[b]);
        QCOMPARE(io.ReadStructuredGrid(grid), int(CGridIO::Loaded));
        for (int a = 0; a < ndim; ++a) {
            for (qint64 n = 0; n < blocks[b].Points(); ++n) {
                // A single precision file cannot hold the source double exactly, so the float
                // branch rounds the source value before comparing.
                const double want = blocks[b].xyz[a][size_t(n)];
                if (isDouble)
                    QCOMPARE(grid.GetDoubleCoordinates(a)[n], want);
                else
                    QCOMPARE(grid.GetFloatCoordinates(a)[n], float(want));
            }
        }
    }
}

void TestPlot3DConvert::readsCgnsFromTool()
{
    CGridFileCaches::Instance()->ClearCaches();
    SP3dVariant in;
    const QVector<SP3dBlock> blocks{MakeP3dBlock(3, 2, 2, 31), MakeP3dBlock(4, 3, 2, 32)};
    const QString source = m_dir.filePath(QStringLiteral("cgns-source.xyz"));
    const QString cgns = m_dir.filePath(QStringLiteral("structured.cgns"));
    QVERIFY(WriteBytes(source, BuildPlot3D(in, blocks)));
    QVERIFY(Run(m_toCgns, {QStringLiteral("-d"), source, cgns}));

    // Structured CGNS: suppressed without allowStructured, yet cached.
    QCOMPARE(DetectGridFormat(cgns, false, true), 0);
    // This lookup has to come before the next detection, which allows structured grids and could
    // itself put the code into the cache.
    QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(cgns), 42);
    QCOMPARE(DetectGridFormat(cgns, true, true), 42);
    const QVector<SBlockSize> dims = ReadGridDimensions(cgns);
    QCOMPARE(dims.size(), blocks.size());
    CGridIO io;
    for (int b = 0; b < blocks.size(); ++b) {
        QCOMPARE(dims[b], (SBlockSize{blocks[b].i, blocks[b].j, blocks[b].k}));
        CStructuredBlock grid(cgns, b, 1, dims[b]);
        QCOMPARE(io.ReadStructuredGrid(grid), int(CGridIO::Loaded));
        for (int a = 0; a < 3; ++a)
            for (qint64 n = 0; n < blocks[b].Points(); ++n)
                QCOMPARE(grid.GetDoubleCoordinates(a)[n], blocks[b].xyz[a][size_t(n)]);
    }
    // Block numbers start at 0, so 2 is one past the last of the two blocks. The dimensions are
    // those of a real block, which leaves the index as the reason for the failure.
    CStructuredBlock missing(cgns, 2, 1, dims[0]);
    QCOMPARE(io.ReadStructuredGrid(missing), int(CGridIO::LoadFailed));
}

QTEST_GUILESS_MAIN(TestPlot3DConvert)
#include "tst_plot3dconvert.moc"
