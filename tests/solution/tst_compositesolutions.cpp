// The solutions that forward their reads: the file-backed mask, packs of
// blocks, grid coordinates as a solution and the blend of two levels.

#include "../grid/gridtestutil.h"
#include "solution/compositesolutions.h"
#include "solution/storedsolution.h"
#include "solutionfiletestutil.h"
#include "solutiontestutil.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A field solution that records the linear indices it is read at.
class CRecordingSolution : public CFieldSolution
{
public:
    using CFieldSolution::CFieldSolution;
    // Records the index before answering, so a test can see which linear index a forwarding
    // solution passed on. Reads by (i, j, k) and vector reads go straight to the field function in
    // the base class and leave no trace here.
    double GetValue(const qint64 &index) override
    {
        readAt.append(index);
        return CFieldSolution::GetValue(index);
    }
    QVector<qint64> readAt;
};

// All three components carry v, so scalar and vector reads of the result agree. Both the index and
// the start are ignored, which lets a test tell parts apart by value alone.
std::unique_ptr<CFieldSolution> Constant(const IVector3D &dims, const IVector3D &start, double v)
{
    return std::make_unique<CFieldSolution>(dims, start, [v](qint64, qint64, qint64) { return DVector3D(v, v, v); });
}

} // namespace

class TestCompositeSolutions : public QObject
{
    Q_OBJECT

private slots:
    // Until MakeReady runs, the mask has no storage behind it and answers fixed defaults. Even the
    // dimensions read as zero although Init was given 2 x 2 x 2, and the base solution is the mask
    // itself. The path points to no file, so these answers cannot depend on reading one.
    void maskBeforeMakeReadyAnswersDefaults()
    {
        CSolutionMask mask;
        mask.Init(QStringLiteral("/nonexistent/q.sol"), 0, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
        QVERIFY(!mask.IsReady());
        QCOMPARE(mask.GetValue(0), 0.0);
        QCOMPARE(mask.GetValueAt(1, 1, 1), 0.0);
        QCOMPARE(mask.GetRange(0, true), QPointF(0.0, 1.0));
        QVERIFY(mask.GetSourceSolutions().isEmpty());
        QCOMPARE(mask.GetMemoryItemId(), qint64(-1));
        QCOMPARE(mask.GetDimensions(), IVector3D(0, 0, 0));
        QVERIFY(!mask.HasValueAt(1, 1, 1));
        QCOMPARE(mask.GetBaseSolution(), static_cast<ISolution *>(&mask));
    }

    // The rows cross two choices: whether a double-precision file can be detected, and whether
    // byte data was asked for. With nothing to detect, single precision is the expected fallback.
    void maskMakesStorageAfterTheFileAndFlag_data()
    {
        QTest::addColumn<bool>("doubleFile");
        QTest::addColumn<bool>("byteData");
        QTest::addColumn<QString>("kind");
        QTest::newRow("double") << true << false << "double";
        QTest::newRow("double bytes") << true << true << "byte double";
        QTest::newRow("undetected") << false << false << "single";
        QTest::newRow("undetected bytes") << false << true << "byte single";
    }

    void maskMakesStorageAfterTheFileAndFlag()
    {
        QFETCH(bool, doubleFile);
        QFETCH(bool, byteData);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // Nothing is written at this path, so the rows without a double file leave the mask with
        // no file to detect a precision from.
        QString path = dir.filePath(QStringLiteral("missing.q"));
        if (doubleFile) {
            path = dir.filePath(QStringLiteral("double.q"));
            SSolFileVariant variant;
            // Code 49 is the base of the scheme: 49 - 49 = 0 makes every part zero, which means
            // 3-D, double precision, a Q file, and the multi-block layout with record markers.
            variant.code = 49;
            QVERIFY(WriteBytes(path, BuildSolutionFile(variant, {MakeSolBlock(49, 2, 2, 2, 7)})));
        }
        CSolutionMask mask;
        // The byte flag and the id are both set before MakeReady, because that call makes the
        // storage and the checks below expect it to carry both.
        mask.SetByteData(byteData);
        mask.Init(path, 0, 1, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
        mask.SetId(42);
        mask.MakeReady();
        QVERIFY(mask.IsReady());
        ISolution *base = mask.GetBaseSolution();
        QVERIFY(base != &mask);
        QCOMPARE(base->GetId(), qint64(42));
        QCOMPARE(mask.GetMemoryItemId(), base->GetMemoryItemId());
        QVERIFY(base->GetMemoryItemId() > 0);
        QCOMPARE(mask.GetSourceSolutions(), QVector<ISolution *>{base});
        // The plain kinds below also require the byte cast to fail, since a cast to a plain class
        // would succeed as well for a byte class derived from it.
        const bool isByteDouble = dynamic_cast<CSolutionByteDoublePrecision *>(base) != nullptr;
        const bool isByteSingle = dynamic_cast<CSolutionByteSinglePrecision *>(base) != nullptr;
        const bool isDouble = dynamic_cast<CSolutionDoublePrecision *>(base) != nullptr;
        const bool isSingle = dynamic_cast<CSolutionSinglePrecision *>(base) != nullptr;
        if (kind == "double")
            QVERIFY(isDouble && !isByteDouble);
        else if (kind == "byte double")
            QVERIFY(isByteDouble);
        else if (kind == "single")
            QVERIFY(isSingle && !isByteSingle);
        else
            QVERIFY(isByteSingle);
        // Precision follows the file and not the byte flag: byte storage over a double file still
        // reports 1.
        QCOMPARE(mask.GetPrecision(), doubleFile ? 1 : 0);
        QCOMPARE(mask.GetDimensions(), IVector3D(2, 2, 2));
    }

    // A mask keeps a reader factory only when one is given: without one, or
    // with an empty one, its storage reads the file.
    void maskReadsThroughTheFactoryItWasGiven_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::newRow("none") << "none";
        QTest::newRow("empty") << "empty";
        QTest::newRow("given") << "given";
    }

    // The two sources give different numbers: the memory reader serves m + 1 (1 to 8), while the
    // file holds pseudo-random values between -1000 and 1000. The value read therefore shows which
    // source was used. Variable 1 is the block's second stored array.
    void maskReadsThroughTheFactoryItWasGiven()
    {
        QFETCH(QString, factory);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("double.q"));
        SSolFileVariant variant;
        variant.code = 49;
        const SSolBlock block = MakeSolBlock(49, 2, 2, 2, 7);
        QVERIFY(WriteBytes(path, BuildSolutionFile(variant, {block})));
        CMemorySolutionReader reader;
        CSolutionMask mask;
        if (factory == "empty")
            mask.SetReaderFactory(SolutionReaderFactory());
        else if (factory == "given")
            mask.SetReaderFactory(reader.Factory());
        // The factory has to be in place before MakeReady, which makes the storage that will read
        // through it.
        mask.Init(path, 0, 1, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
        mask.MakeReady();
        const std::vector<double> inFile = ExpectedVariable(49, block, 1);
        for (qint64 m = 0; m < 8; ++m)
            QCOMPARE(mask.GetValue(m), factory == "given" ? reader.Expected(m) : inFile[size_t(m)]);
        // Eight values were read above but one call is expected, so the storage must load once and
        // keep what it loaded. With no factory or an empty one, the memory reader must stay
        // unused.
        QCOMPARE(reader.calls.loadRelaxed(), factory == "given" ? 1 : 0);
    }

    // Two 4 x 4 x 5 parts stacked in k make a pack of 4 x 4 x 10. Pack index 112 is 7 full layers
    // of 16, so it is point (1, 1, 8) with value 800 + 10 + 1 = 811. The second part starts at k =
    // 6, so the same point is its own index 2 * 16 = 32.
    void packSpansItsPartsAndReadsThePartAtItsOwnIndex()
    {
        auto first = Constant(IVector3D(4, 4, 5), IVector3D(1, 1, 1), 1.0);
        auto second = std::make_unique<CRecordingSolution>(
            IVector3D(4, 4, 5), IVector3D(1, 1, 6), [](qint64 i, qint64 j, qint64 k) {
                const double v = double(100 * k + 10 * j + i);
                return DVector3D(v, v, v);
            });
        // The pack is made with new and let go through Dispose. It gets plain pointers to parts
        // that the unique_ptrs here still own, so the parts have to outlive it.
        CSolutionPack *pack = new CSolutionPack({first.get(), second.get()});
        QCOMPARE(pack->GetDimensions(), IVector3D(4, 4, 10));
        QCOMPARE(pack->GetStartIndex(), IVector3D(1, 1, 1));
        QCOMPARE(pack->IndexToIJK(112), IVector3D(1, 1, 8));
        QCOMPARE(pack->GetValue(112), 811.0);
        QCOMPARE(second->readAt, QVector<qint64>{32});
        QCOMPARE(pack->GetValueAt(IVector3D(2, 3, 4)), 1.0);
        QCOMPARE(pack->GetVectorAt(4, 4, 10), DVector3D(1044, 1044, 1044));
        // Outside every part: zero, and an out-parameter left as it was.
        QCOMPARE(pack->GetValueAt(5, 1, 1), 0.0);
        // The sevens are a marker value: a read outside every part must leave the out-parameter
        // alone, unlike the returning form, which gives zero.
        DVector3D out(7, 7, 7);
        pack->GetVectorAt(5, 1, 1, out);
        QCOMPARE(out, DVector3D(7, 7, 7));
        pack->Dispose();
    }

    // List order decides and not position: b comes first in the list, so it answers at (2, 2, 2)
    // and (3, 3, 3) although a covers both. Point (5, 1, 1) lies inside the pack's bounds but in
    // none of the parts, so it reads zero.
    void packLetsTheFirstOverlappingPartAnswer()
    {
        auto a = Constant(IVector3D(3, 3, 3), IVector3D(1, 1, 1), 1.0);
        auto b = Constant(IVector3D(3, 3, 3), IVector3D(2, 2, 2), 2.0);
        auto c = Constant(IVector3D(3, 3, 3), IVector3D(3, 3, 3), 3.0);
        CSolutionPack *pack = new CSolutionPack({b.get(), a.get(), c.get()});
        QCOMPARE(pack->GetValueAt(2, 2, 2), 2.0);
        QCOMPARE(pack->GetValueAt(1, 1, 1), 1.0);
        QCOMPARE(pack->GetValueAt(3, 3, 3), 2.0);
        QCOMPARE(pack->GetValueAt(5, 5, 5), 3.0);
        QCOMPARE(pack->GetValueAt(5, 1, 1), 0.0);
        pack->Dispose();
    }

    void packOfManyPartsFindsEveryPointLikeAListScan()
    {
        // Parts in a 4 x 3 x 5 arrangement with some overlap; every point of
        // the pack must come from the first part in list order holding it.
        std::vector<std::unique_ptr<CFieldSolution>> parts;
        QVector<IStructredSolution *> list;
        int n = 0;
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i) {
                    // Starts step by 2 while parts are 3 points wide, so neighbours share a layer.
                    // The running number gives the 60 parts distinct values from 1 to 60, which
                    // exposes an answer from the wrong part.
                    parts.push_back(Constant(IVector3D(3, 3, 3), IVector3D(1 + 2 * i, 1 + 2 * j, 1 + 2 * k), ++n));
                    list.append(parts.back().get());
                }
        CSolutionPack *pack = new CSolutionPack(list);
        // The parts reach 9 x 7 x 11 points; the loops run from 0 to one past that on each axis,
        // so points outside the pack are compared too and must read zero.
        for (qint64 k = 0; k <= 12; ++k)
            for (qint64 j = 0; j <= 8; ++j)
                for (qint64 i = 0; i <= 10; ++i) {
                    double expected = 0.0;
                    for (IStructredSolution *p : list) {
                        if (p->HasValueAt(i, j, k)) {
                            expected = p->GetValueAt(i, j, k);
                            break;
                        }
                    }
                    QCOMPARE(pack->GetValueAt(i, j, k), expected);
                }
        pack->Dispose();
    }

    // The minimum and the maximum sit in different parts, so both parts must be combined.
    // Positions are in the pack's indices: -2.0 is the second point of b, which starts at i = 3,
    // hence (4, 1, 1).
    void packRangesComeFromTheParts()
    {
        auto a = MakeListSolution(IVector3D(2, 1, 1), {0.0, 1.0});
        auto b = std::make_unique<CFieldSolution>(IVector3D(2, 1, 1), IVector3D(3, 1, 1), [](qint64 i, qint64, qint64) {
            const double v = i == 3 ? 0.5 : -2.0;
            return DVector3D(v, v, v);
        });
        CSolutionPack *pack = new CSolutionPack({a.get(), b.get()});
        QCOMPARE(pack->GetRange(0, true), QPointF(-2.0, 1.0));
        QCOMPARE(pack->GetMinPosition(0), IVector3D(4, 1, 1));
        QCOMPARE(pack->GetMaxPosition(0), IVector3D(2, 1, 1));
        pack->Dispose();
    }

    // The factor is the weight of the first solution: 0.25 * 2 + 0.75 * 6 = 5. Swapped weights
    // would give 3, so the test also fixes the order of the arguments.
    void blendWeighsBothSolutions()
    {
        auto a = Constant(IVector3D(2, 2, 2), IVector3D(1, 1, 1), 2.0);
        auto b = Constant(IVector3D(2, 2, 2), IVector3D(1, 1, 1), 6.0);
        CInterpSolution *blend = new CInterpSolution(a.get(), b.get(), 0.25);
        QCOMPARE(blend->GetValue(3), 5.0);
        QCOMPARE(blend->GetValueAt(2, 2, 2), 5.0);
        QCOMPARE(blend->GetVectorAt(IVector3D(1, 1, 1)), DVector3D(5, 5, 5));
        QCOMPARE(blend->GetDimensions(), IVector3D(2, 2, 2));
        QCOMPARE(blend->GetSourceSolutions().size(), 2);
        blend->Dispose();
    }

    // Each grid point stores its own (i, j, k), so a scalar read shows the first coordinate, 3 at
    // (3, 4, 5), and range 1 is that of the second, 1 to 5. The memory item is the grid's own, so
    // the coordinates are not counted as a second item.
    void gridSolutionReadsThePoint()
    {
        auto grid = MakeBlock(IVector3D(4, 5, 6), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        });
        CSolutionGrid *solution = new CSolutionGrid(grid.get());
        QCOMPARE(solution->GetValueAt(3, 4, 5), 3.0);
        QCOMPARE(solution->GetVectorAt(IVector3D(3, 4, 5)), DVector3D(3, 4, 5));
        QCOMPARE(solution->GetDimensions(), IVector3D(4, 5, 6));
        QCOMPARE(solution->GetRange(1, true), QPointF(1.0, 5.0));
        QCOMPARE(solution->GetMemoryItemId(), grid->GetMemoryItemId());
        solution->Dispose();
    }
};

QTEST_GUILESS_MAIN(TestCompositeSolutions)
#include "tst_compositesolutions.moc"
