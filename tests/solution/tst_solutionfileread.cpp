// Reading PLOT3D-style solutions: the reader's checks and messages word for
// word, grid files read as solutions, function files whose blocks hold
// different value counts, and bad files (truncated, rewritten, huge
// dimensions): a clear status and log line, nothing allocated first.

#include "solutionfiletestutil.h"
#include "../grid/logcollector.h"

#include "grid/gridfiledescriptor.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/plot3dnames.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A solution whose storage cannot be had: the reader must not touch it.
class CNoStorageSolution : public CSolutionDoublePrecision
{
public:
    // Counts the call and refuses it, so a test can tell from the counter whether Load got as far
    // as asking for storage, and from the status how it took the refusal.
    bool Allocate(qint64 count) override
    {
        ++allocations;
        return false;
    }
    int allocations = 0;
};

} // namespace

class TestSolutionFileRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Both caches are process-wide singletons and messages() writes the same two.q for each of its
    // rows, so entries left from an earlier row must go before the next one reads. The log starts
    // empty too, which the tests that count messages rely on.
    void init()
    {
        CSolutionFileCaches::Instance()->ClearCaches();
        CGridFileCaches::Instance()->ClearCaches();
        TestLog::Start();
    }
    void cleanup() { TestLog::Stop(); }

    void gridVariableThreeOfAGridFile_data();
    void gridVariableThreeOfAGridFile();
    void messages_data();
    void messages();
    void precisionIsCheckedBeforeDimensions();
    void functionBlocksWithTheirOwnCounts();
    void layoutSurvivesTheGridCaches_data();
    void layoutSurvivesTheGridCaches();
    void changedFilesFailBeforeAllocating_data();
    void changedFilesFailBeforeAllocating();
    void storageThatCannotBeHad();
    void unknownFileIsAQuietFailure();
    void describesSolutionFiles();

private:
    // Returns an empty path when writing fails. Callers pass the result on unchecked, so a failed
    // write shows up as a failing load or detection further down. Writing to a name already in the
    // directory replaces that file's content.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return WriteBytes(path, bytes) ? path : QString();
    }
    QTemporaryDir m_dir;
};

void TestSolutionFileRead::gridVariableThreeOfAGridFile_data()
{
    QTest::addColumn<bool>("iblank");
    QTest::newRow("grid without IBLANK: 1.0 everywhere") << false;
    QTest::newRow("grid with IBLANK: 0 where 0, 1 elsewhere") << true;
}

// Index 3 of a grid file yields blanking values, not a coordinate. The grid has 4 x 3 x 2 = 24
// points and one block, written without a block count since multi is false.
void TestSolutionFileRead::gridVariableThreeOfAGridFile()
{
    QFETCH(bool, iblank);
    SP3dVariant v;
    v.iblank = iblank;
    v.multi = false;
    const SP3dBlock block = MakeP3dBlock(4, 3, 2, 31);
    const QString path = Write(QStringLiteral("grid-%1.xyz").arg(iblank), BuildPlot3D(v, {block}));
    const auto solution = MakeFileSolution(path, true, 0, 3, IVector3D(4, 3, 2));
    QCOMPARE(solution->Load(), 0);
    const std::vector<double> values = HeldValues(*solution);
    QCOMPARE(values.size(), size_t(24));
    // With IBLANK the result is reduced to 0.0 or 1.0: a nonzero flag such as 2 must come out as
    // 1.0, not as 2.0. Without IBLANK the first half of the condition holds for all points, so 1.0
    // is expected throughout.
    for (size_t n = 0; n < values.size(); ++n)
        QCOMPARE(values[n], !iblank || block.iblank[n] != 0 ? 1.0 : 0.0);
}

// Each row spoils one argument of a load that would otherwise fit the two-block file written in
// messages(). Block and variable are counted from 0 in the call but from 1 in the message, so
// block 2 reads as "3 of 2" and block -1 as "0 of 2".
void TestSolutionFileRead::messages_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<qint64>("block");
    QTest::addColumn<qint64>("variable");
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<QString>("message");
    const IVector3D first(3, 2, 2);
    QTest::newRow("precision") << 0 << qint64(0) << qint64(0) << first << "Invalid solution precision";
    QTest::newRow("block 2 of two") << 1 << qint64(2) << qint64(0) << first << "Invalid File Index: 3 of 2";
    QTest::newRow("block -1") << 1 << qint64(-1) << qint64(0) << first << "Invalid File Index: 0 of 2";
    // 2 x 3 x 2 has the same 12 points as the block's 3 x 2 x 2, so comparing point counts would
    // let it through; the dimensions have to match axis by axis.
    QTest::newRow("dimensions") << 1 << qint64(0) << qint64(0) << IVector3D(2, 3, 2)
                                << "Warning: Solution Dimensions dont match";
    // Block 1 measures 2 x 2 x 2, so these dimensions pass and the load gets as far as the
    // variable check.
    QTest::newRow("variable 5 of 5") << 1 << qint64(1) << qint64(5) << IVector3D(2, 2, 2)
                                     << "Invalid Solution Index: 6 of 5";
    QTest::newRow("variable -1") << 1 << qint64(0) << qint64(-1) << first << "Invalid Solution Index: 0 of 5";
}

void TestSolutionFileRead::messages()
{
    QFETCH(int, precision);
    QFETCH(qint64, block);
    QFETCH(qint64, variable);
    QFETCH(IVector3D, dims);
    QFETCH(QString, message);
    const int code = 49;
    const QString path = Write(QStringLiteral("two.q"), BuildSolutionFile(SSolFileVariant{code},
                                                                         {MakeSolBlock(code, 3, 2, 2, 1),
                                                                          MakeSolBlock(code, 2, 2, 2, 2)}));
    const auto solution = MakeFileSolution(path, precision == 1, block, variable, dims);
    QCOMPARE(solution->Load(), 3);
    // Exactly one message: the first failed check ends the load, and no later check adds its own
    // line.
    QCOMPARE(TestLog::Messages().size(), 1);
    QVERIFY2(TestLog::Logged(message), TestLog::All().constData());
    QCOMPARE(solution->GetMemorySize(), qint64(0));
}

void TestSolutionFileRead::precisionIsCheckedBeforeDimensions()
{
    const int code = 65; // single precision
    const QString path = Write(QStringLiteral("single.q"), BuildSolutionFile(SSolFileVariant{code},
                                                                            {MakeSolBlock(code, 2, 2, 2, 3)}));
    // The dimensions and indices fit the file and just the double-precision request is wrong, so
    // the one message must come from the precision check.
    const auto solution = MakeFileSolution(path, true, 0, 0, IVector3D(2, 2, 2));
    QCOMPARE(solution->Load(), 3);
    QCOMPARE(TestLog::Messages().size(), 1);
    QVERIFY(TestLog::Logged(QStringLiteral("Invalid solution precision")));
    SSolutionFileHeader header;
    // No header in the cache shows that precision is judged from the format code alone, before the
    // header has been read.
    QVERIFY(!CSolutionFileCaches::Instance()->FindHeader(path, &header));
}

// Block 0 holds 2 values per point and block 1 holds 4: each block is read
// by its own count.
void TestSolutionFileRead::functionBlocksWithTheirOwnCounts()
{
    const int code = 69; // 3-D single function file, markers, multi-block
    const QVector<SSolBlock> blocks{MakeSolBlock(code, 3, 3, 2, 41, 2), MakeSolBlock(code, 2, 2, 3, 42, 4)};
    SSolFileVariant v{code};
    v.bigEndian = true;
    const QString path = Write(QStringLiteral("counts.f"), BuildSolutionFile(v, blocks));
    QCOMPARE(DetectSolutionFormat(path), code);
    // Asked without a block, the count is that of block 0. It cannot serve as the limit for block
    // 1, which holds 4.
    QCOMPARE(GetSolutionVariableCount(path), qint64(2));
    // Variables 2 and 3 are the telling ones: they lie past block 0's count of 2 and would be
    // refused if that count were applied to the whole file. Correct values also need the 2 arrays
    // of block 0 to be skipped by their own size.
    for (int var = 0; var < 4; ++var) {
        const auto solution = MakeFileSolution(path, false, 1, var, IVector3D(2, 2, 3));
        QCOMPARE(solution->Load(), 0);
        QCOMPARE(HeldValues(*solution), blocks[1].arrays[size_t(var)]);
    }
    // The same index 2 that block 1 accepts is out of range in block 0, and the message names
    // block 0's count.
    const auto beyond = MakeFileSolution(path, false, 0, 2, IVector3D(3, 3, 2));
    QCOMPARE(beyond->Load(), 3);
    QVERIFY(TestLog::Logged(QStringLiteral("Invalid Solution Index: 3 of 2")));
}

void TestSolutionFileRead::layoutSurvivesTheGridCaches_data()
{
    QTest::addColumn<int>("intSize");
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("big-endian") << 4 << true;
    QTest::newRow("8-byte integers") << 8 << false;
}

// The grid manager empties the descriptor cache while the solution caches
// keep the code and header: later reads still use the layout that fits the
// file, not the code's defaults.
void TestSolutionFileRead::layoutSurvivesTheGridCaches()
{
    QFETCH(int, intSize);
    QFETCH(bool, bigEndian);
    const int code = 49;
    const QVector<SSolBlock> blocks{MakeSolBlock(code, 3, 2, 2, 51), MakeSolBlock(code, 2, 3, 2, 52)};
    SSolFileVariant v{code};
    v.intSize = intSize;
    v.bigEndian = bigEndian;
    const QString path = Write(QStringLiteral("kept-%1.q").arg(intSize), BuildSolutionFile(v, blocks));
    const IVector3D dims(2, 3, 2);
    // This load fills both sets of caches: the descriptor on the grid side, the code and header on
    // the solution side.
    const auto first = MakeFileSolution(path, true, 1, 0, dims);
    QCOMPARE(first->Load(), 0);
    QCOMPARE(HeldValues(*first), blocks[1].arrays[0]);

    // Just the grid side is emptied. The loads below therefore start from a cached code and header
    // with no descriptor, the state in which a wrong byte order or integer size could slip in.
    CGridFileCaches::Instance()->ClearCaches();
    for (int var = 1; var < 5; ++var) {
        const auto solution = MakeFileSolution(path, true, 1, var, dims);
        QCOMPARE(solution->Load(), 0);
        QCOMPARE(HeldValues(*solution), blocks[1].arrays[size_t(var)]);
    }
    double conditions[4];
    // The flow conditions are read by a separate function, which has to find the layout again as
    // well. Block 1 is asked for, so block 0 must be stepped over correctly.
    QVERIFY(ReadQFileConditions(path, 1, conditions));
    QCOMPARE(conditions[2], blocks[1].conditions[2]);
}

void TestSolutionFileRead::changedFilesFailBeforeAllocating_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated after detection") << "truncate" << "Failed to read from file";
    QTest::newRow("removed after detection") << "remove" << "Unable to open file";
    QTest::newRow("huge dimensions after detection") << "huge" << "Failed to read from file";
    // A header no detection would accept reads as a file without blocks.
    QTest::newRow("dimensions beyond the bounds") << "bounds" << "Invalid File Index: 1 of 0";
}

// The header is read and cached, then the file changes under the caches:
// the read fails with its message before any storage is asked for.
void TestSolutionFileRead::changedFilesFailBeforeAllocating()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    const int code = 51; // 3-D double Q, no markers, multi-block
    const QByteArray bytes = BuildSolutionFile(SSolFileVariant{code}, {MakeSolBlock(code, 4, 4, 4, 5)});
    const QString path = Write(QStringLiteral("changed-%1.q").arg(change), bytes);
    // Detection runs on the intact file and leaves its code in the cache, so the changed file is
    // read under that code and not detected afresh.
    QCOMPARE(DetectSolutionFormat(path), code);
    IVector3D dims(4, 4, 4);
    if (change == QLatin1String("truncate")) {
        // Reading the dimensions caches the header as well. The later failure then comes from
        // reading the data, not from the header.
        QCOMPARE(ReadSolutionDimensions(path).size(), 1);
        // The file loses just its last 8 bytes, one double, and the load asks for variable 0. It
        // must still fail before storage is requested.
        QVERIFY(WriteBytes(path, bytes.left(bytes.size() - 8)));
    } else if (change == QLatin1String("remove")) {
        QCOMPARE(ReadSolutionDimensions(path).size(), 1);
        QVERIFY(QFile::remove(path));
    } else {
        // Same size, new header: 32000^3 points, or a dimension of 40000.
        const bool huge = change == QLatin1String("huge");
        // The request repeats the rewritten dimensions, so the dimension check cannot be what
        // stops the load. 32000 cubed is about 3.3e13 points, far beyond 32 bits; 40000 x 1 x 1 is
        // a small count with one axis too long.
        dims = huge ? IVector3D(32000, 32000, 32000) : IVector3D(40000, 1, 1);
        CP3dBytes header(SP3dVariant{});
        // Block count and three dimensions make four 4-byte integers, exactly the 16 bytes
        // replaced below, so the file keeps its size and its data stays where it was.
        header.Int(1, 4);
        header.Int(dims.x, 4);
        header.Int(dims.y, 4);
        header.Int(dims.z, 4);
        QByteArray rewritten = bytes;
        rewritten.replace(0, 16, header.Bytes());
        QVERIFY(WriteBytes(path, rewritten));
    }
    CNoStorageSolution solution;
    solution.SetReaderFactory(MakeSolutionFileReaderFactory());
    solution.Init(path, 0, 0, dims, IVector3D(1, 1, 1));
    QCOMPARE(solution.Load(), 3);
    QCOMPARE(solution.allocations, 0);
    QVERIFY2(TestLog::Logged(message), TestLog::All().constData());
}

// File and request are valid here, so the load reaches the storage request. Status 2 sets a
// refused allocation apart from the 3 of a failed read, and the count of 1 shows there is no
// second try.
void TestSolutionFileRead::storageThatCannotBeHad()
{
    const int code = 52;
    const QString path = Write(QStringLiteral("nomemory.q"), BuildSolutionFile(SSolFileVariant{code},
                                                                              {MakeSolBlock(code, 2, 2, 2, 6)}));
    CNoStorageSolution solution;
    solution.SetReaderFactory(MakeSolutionFileReaderFactory());
    solution.Init(path, 0, 1, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
    QCOMPARE(solution.Load(), 2);
    QCOMPARE(solution.allocations, 1);
}

// A hundred equal bytes fit no known format. The load fails with the same status 3 as a bad file,
// but without a log line, unlike the checks in messages().
void TestSolutionFileRead::unknownFileIsAQuietFailure()
{
    const QString path = Write(QStringLiteral("unknown.q"), QByteArray(100, 'x'));
    const auto solution = MakeFileSolution(path, true, 0, 0, IVector3D(1, 1, 1));
    QCOMPARE(solution->Load(), 3);
    QVERIFY(TestLog::Messages().isEmpty());
}

// The solution side of the data-file descriptor and of the function-file
// variable names.
void TestSolutionFileRead::describesSolutionFiles()
{
    const int code = 71; // 3-D single function file, no markers, multi-block
    const QString path = Write(QStringLiteral("flow.f"), BuildSolutionFile(SSolFileVariant{code},
                                                                          {MakeSolBlock(code, 7, 5, 3, 7, 4),
                                                                           MakeSolBlock(code, 3, 11, 2, 8, 4)}));
    // The grid-side functions learn about solution files through this probe, which is passed to
    // both calls below.
    const CSolutionFileProbe probe;
    const CDataPack pack = DescribeDataFile(path, &probe);
    QCOMPARE(pack.GetInt64("FileType", 999999), qint64(code));
    QCOMPARE(pack.GetBool("IsValid", true), true);
    // The dimensions of both blocks are laid end to end, three numbers for each block in file
    // order.
    QCOMPARE(pack.GetInt64List("GridDimList", {}), (QVector<qint64>{7, 5, 3, 3, 11, 2}));
    // Names are built from the file's base name and a number from 1, up to the 4 values per point
    // that the blocks hold.
    QCOMPARE(GetFunctionVariableNames(path, {}, &probe, {}),
             (QStringList{"flow-F1", "flow-F2", "flow-F3", "flow-F4"}));
}

QTEST_GUILESS_MAIN(TestSolutionFileRead)
#include "tst_solutionfileread.moc"
