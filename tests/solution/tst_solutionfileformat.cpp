// Solution format codes: the descriptor each code implies, the predicates,
// the byte positions of variables and conditions, and the header readers
// with their caches.

#include "solutionfiletestutil.h"

#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSolutionFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        CSolutionFileCaches::Instance()->ClearCaches();
        CGridFileCaches::Instance()->ClearCaches();
    }

    void descriptorOfCode_data();
    void descriptorOfCode();
    void predicates_data();
    void predicates();
    void everyCodeDecodesToItsParts();
    void qFileVariablePosition();
    void gridKindsSeekByWhatIsStored_data();
    void gridKindsSeekByWhatIsStored();
    void functionValuesAreCachedUntilCleared();
    void conditionsOfQFilesOnly();
    void headersOfUnknownFilesAreEmpty();
    void rewrittenHeadersBeyondTheBounds_data();
    void rewrittenHeadersBeyondTheBounds();

private:
    QTemporaryDir m_dir;
};

void TestSolutionFileFormat::descriptorOfCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("realSize");
    QTest::addColumn<int>("markerSize");
    QTest::addColumn<bool>("multiBlock");
    QTest::addColumn<bool>("is3D");
    QTest::addColumn<bool>("iblank");
    QTest::newRow("49") << 49 << 8 << 4 << true << true << false;
    QTest::newRow("52") << 52 << 8 << 0 << false << true << false;
    QTest::newRow("57") << 57 << 8 << 4 << true << true << true;
    QTest::newRow("66") << 66 << 4 << 4 << false << true << false;
    QTest::newRow("83") << 83 << 8 << 0 << true << false << false;
    QTest::newRow("106") << 106 << 4 << 4 << false << false << true;
    QTest::newRow("112") << 112 << 4 << 0 << false << false << false;
    // The 2-D double multi-block marker layouts carry their flags too.
    QTest::newRow("81") << 81 << 8 << 4 << true << false << false;
    QTest::newRow("89") << 89 << 8 << 4 << true << false << true;
}

void TestSolutionFileFormat::descriptorOfCode()
{
    QFETCH(int, code);
    const SGridFileFormat f = MakeSolutionFileFormat(code);
    QCOMPARE(int(f.valid), 1);
    QCOMPARE(int(f.ascii), 0);
    QCOMPARE(int(f.byteSwap), 0);
    QCOMPARE(int(f.intSize), 4);
    QTEST(int(f.realSize), "realSize");
    QTEST(int(f.recordMarkerSize), "markerSize");
    QTEST(f.multiBlock != 0, "multiBlock");
    QTEST(f.is3D != 0, "is3D");
    QTEST(f.iblank != 0, "iblank");
}

void TestSolutionFileFormat::predicates_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("is3D");
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<bool>("isQ");
    QTest::addColumn<bool>("isFunction");
    QTest::newRow("0") << 0 << false << false << false << false;
    QTest::newRow("42 structured CGNS") << 42 << false << false << false << false;
    QTest::newRow("48") << 48 << false << false << false << false;
    QTest::newRow("49") << 49 << true << true << true << false;
    QTest::newRow("56") << 56 << true << true << false << true;
    QTest::newRow("64") << 64 << true << true << false << false;
    QTest::newRow("65") << 65 << true << false << true << false;
    QTest::newRow("80") << 80 << true << false << false << false;
    // 81 and 85 are the 2-D double marker multi-block Q and function codes.
    QTest::newRow("81") << 81 << false << true << true << false;
    QTest::newRow("85") << 85 << false << true << false << true;
    QTest::newRow("86") << 86 << false << true << false << true;
    QTest::newRow("96") << 96 << false << true << false << false;
    QTest::newRow("97") << 97 << false << false << true << false;
    QTest::newRow("104") << 104 << false << false << false << true;
    QTest::newRow("112") << 112 << false << false << false << false;
    QTest::newRow("113") << 113 << false << false << false << false;
}

void TestSolutionFileFormat::predicates()
{
    QFETCH(int, code);
    QTEST(IsSolution3DFormat(code), "is3D");
    QTEST(IsDoublePrecisionSolutionFormat(code), "isDouble");
    QTEST(IsQFileFormat(code), "isQ");
    QTEST(IsFunctionFileFormat(code), "isFunction");
}

void TestSolutionFileFormat::everyCodeDecodesToItsParts()
{
    for (int code = SolutionFormat_Plot3DFirst; code <= SolutionFormat_Plot3DLast; ++code) {
        const SSolFileCode expected{code};
        const SSolutionCode parts = DecodeSolutionFormat(code);
        QCOMPARE(parts.is3D, expected.Is3D());
        QCOMPARE(parts.isDouble, expected.IsDouble());
        QCOMPARE(int(parts.kind), expected.K());
        QCOMPARE(parts.markers, expected.HasMarkers());
        QCOMPARE(parts.multiBlock, expected.IsMultiBlock());
        QCOMPARE(EncodeSolutionFormat(parts), code);
        // Exactly one kind per code, and the predicates agree with the descriptor.
        const int kinds = int(IsQFileFormat(code)) + int(IsFunctionFileFormat(code))
                          + int(IsGridIblankSolutionFormat(code)) + int(IsGridSolutionFormat(code));
        QCOMPARE(kinds, 1);
        const SGridFileFormat f = MakeSolutionFileFormat(code);
        QCOMPARE(f.realSize == 8, IsDoublePrecisionSolutionFormat(code));
        QCOMPARE(f.is3D != 0, IsSolution3DFormat(code));
        QCOMPARE(f.iblank != 0, IsGridIblankSolutionFormat(code));
        QCOMPARE(SolutionHeaderIntegers(code), expected.HeaderIntegers());
    }
}

// A 3-D double Q file with 4-byte markers and integers and two blocks of
// 2x3x4 and 5x1x1 points.
void TestSolutionFileFormat::qFileVariablePosition()
{
    SSolutionFileLayout layout;
    layout.code = 49;
    layout.format = MakeSolutionFileFormat(49);
    layout.dims = {IVector3D(2, 3, 4), IVector3D(5, 1, 1)};
    QCOMPARE(layout.VariableOffset(1, 2), qint64(1176));
    QCOMPARE(layout.VariableOffset(0, 0), qint64(12 + 32 + 40 + 4));
    QCOMPARE(layout.ConditionsOffset(1), qint64(12 + 32 + 40 + 968 + 4));
    QCOMPARE(layout.VariableOffset(2, 0), qint64(-1));
    QCOMPARE(layout.VariableOffset(1, 6), qint64(-1));

    // The same positions in a file laid out by the test writer: variable 2
    // of block 1 starts with the writer's first value of that array.
    const QVector<SSolBlock> blocks{MakeSolBlock(49, 2, 3, 4, 1), MakeSolBlock(49, 5, 1, 1, 2)};
    const QByteArray bytes = BuildSolutionFile(SSolFileVariant{49}, blocks);
    QCOMPARE(layout.FileSize(), qint64(bytes.size()));
    double first = 0.0;
    std::memcpy(&first, bytes.constData() + 1176, 8);
    QCOMPARE(first, blocks[1].arrays[2][0]);
}

void TestSolutionFileFormat::gridKindsSeekByWhatIsStored_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("2-D double grid with IBLANK, markers") << 89;
    QTest::newRow("2-D single grid, plain") << 111;
    QTest::newRow("3-D double grid with IBLANK, plain") << 59;
}

// Two blocks of a grid kind: the second block's arrays and IBLANK start
// where the writer put them, and the numbering keeps x 0, y 1, IBLANK 3.
void TestSolutionFileFormat::gridKindsSeekByWhatIsStored()
{
    QFETCH(int, code);
    const SSolFileCode c{code};
    const QVector<SSolBlock> blocks{MakeSolBlock(code, 3, 2, 2, 5), MakeSolBlock(code, 2, 4, 3, 6)};
    const QString path = m_dir.filePath(QStringLiteral("grid-%1.q").arg(code));
    QVERIFY(WriteBytes(path, BuildSolutionFile(SSolFileVariant{code}, blocks)));
    QCOMPARE(DetectSolutionFormat(path), code);
    QCOMPARE(GetSolutionVariableCount(path), qint64(c.HasIblank() ? 4 : 3));

    for (int b = 0; b < 2; ++b) {
        const IVector3D dims(blocks[b].i, blocks[b].j, blocks[b].k);
        for (int v = 0; v < 4; ++v) {
            const auto solution = MakeFileSolution(path, c.IsDouble(), b, v, dims);
            QCOMPARE(solution->Load(), 0);
            QCOMPARE(HeldValues(*solution), ExpectedVariable(code, blocks[b], v));
        }
    }
}

void TestSolutionFileFormat::functionValuesAreCachedUntilCleared()
{
    const int code = 55; // 3-D double function file without markers, multi-block
    QVector<SSolBlock> blocks{MakeSolBlock(code, 2, 2, 2, 7, 3), MakeSolBlock(code, 2, 2, 1, 8, 3)};
    const QString path = m_dir.filePath(QStringLiteral("cached.f"));
    QVERIFY(WriteBytes(path, BuildSolutionFile(SSolFileVariant{code}, blocks)));
    QCOMPARE(GetSolutionVariableCount(path), qint64(3));

    // Rewritten in place with the same size: two values per point and
    // blocks one point longer; the caches still answer for the old file.
    blocks = {MakeSolBlock(code, 3, 2, 2, 7, 2), MakeSolBlock(code, 3, 2, 1, 8, 2)};
    const QByteArray rewritten = BuildSolutionFile(SSolFileVariant{code}, blocks);
    QCOMPARE(qint64(rewritten.size()), QFileInfo(path).size());
    QVERIFY(WriteBytes(path, rewritten));
    QCOMPARE(GetSolutionVariableCount(path), qint64(3));
    QCOMPARE(ReadSolutionDimensions(path), (QVector<IVector3D>{IVector3D(2, 2, 2), IVector3D(2, 2, 1)}));

    CSolutionFileCaches::Instance()->ClearCaches();
    CGridFileCaches::Instance()->ClearCaches();
    QCOMPARE(GetSolutionVariableCount(path), qint64(2));
    QCOMPARE(ReadSolutionDimensions(path), (QVector<IVector3D>{IVector3D(3, 2, 2), IVector3D(3, 2, 1)}));
}

void TestSolutionFileFormat::conditionsOfQFilesOnly()
{
    // Single precision, big-endian, 8-byte integers and markers: the
    // conditions come back widened.
    const int q = 65;
    const QVector<SSolBlock> blocks{MakeSolBlock(q, 2, 1, 3, 9), MakeSolBlock(q, 1, 2, 2, 10)};
    const QString qPath = m_dir.filePath(QStringLiteral("conditions.q"));
    SSolFileVariant v{q, 8, 8, true};
    QVERIFY(WriteBytes(qPath, BuildSolutionFile(v, blocks)));
    double conditions[4];
    for (int b = 0; b < 2; ++b) {
        QVERIFY(ReadQFileConditions(qPath, b, conditions));
        for (int n = 0; n < 4; ++n)
            QCOMPARE(conditions[n], blocks[b].conditions[n]);
    }
    QVERIFY(!ReadQFileConditions(qPath, 2, conditions));
    QVERIFY(!ReadQFileConditions(qPath, -1, conditions));

    const int function = 53;
    const QString fPath = m_dir.filePath(QStringLiteral("conditions.f"));
    QVERIFY(WriteBytes(fPath, BuildSolutionFile(SSolFileVariant{function}, {MakeSolBlock(function, 2, 2, 2, 11)})));
    std::fill(conditions, conditions + 4, 7.0);
    QVERIFY(!ReadQFileConditions(fPath, 0, conditions));
    for (double value : conditions)
        QCOMPARE(value, 0.0);
}

void TestSolutionFileFormat::headersOfUnknownFilesAreEmpty()
{
    const QString path = m_dir.filePath(QStringLiteral("unknown.q"));
    QVERIFY(WriteBytes(path, QByteArray("not a solution file")));
    QVERIFY(ReadSolutionDimensions(path).isEmpty());
    QCOMPARE(GetSolutionVariableCount(path), qint64(0));
    double conditions[4];
    QVERIFY(!ReadQFileConditions(path, 0, conditions));
    QVERIFY(ReadSolutionDimensions(m_dir.filePath(QStringLiteral("missing.q"))).isEmpty());
    QCOMPARE(CSolutionFileCaches::Instance()->FindFormatCode(path), 0);
}

void TestSolutionFileFormat::rewrittenHeadersBeyondTheBounds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position"); // header integer to change
    QTest::addColumn<qint64>("value");
    // 3-D double function file, 8-byte integers, plain multi-block: the
    // block count, then i, j, k and the value count.
    QTest::newRow("i of 2^33") << 55 << 1 << (qint64(1) << 33);
    QTest::newRow("negative j") << 55 << 2 << qint64(-2);
    QTest::newRow("1000 values per point") << 55 << 4 << qint64(1000);
}

// A file detected and then rewritten in place with a header detection
// would refuse: the header readers report no blocks and no values rather
// than dimensions whose point counts do not fit an integer.
void TestSolutionFileFormat::rewrittenHeadersBeyondTheBounds()
{
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(qint64, value);
    SSolFileVariant v{code};
    v.intSize = 8;
    QByteArray bytes = BuildSolutionFile(v, {MakeSolBlock(code, 3, 2, 2, 12, 2)});
    const QString path = m_dir.filePath(QStringLiteral("rewritten-%1.f").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(DetectSolutionFormat(path), code);
    std::memcpy(bytes.data() + 8 * position, &value, 8);
    QVERIFY(WriteBytes(path, bytes));
    QVERIFY(ReadSolutionDimensions(path).isEmpty());
    QCOMPARE(GetSolutionVariableCount(path), qint64(0));
}

QTEST_GUILESS_MAIN(TestSolutionFileFormat)
#include "tst_solutionfileformat.moc"
