// The surface stages run their loops on the thread pool: whatever the number
// of threads, every array, the bounds, the extremes with their tie rule and
// the picking tree must come out as from one pass in order.
#include "surfaceblockfixture.h"

#include "../view/picktreecompare.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"

#include <QThreadPool>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
const qint64 kSurfaceParallelViewer = 43;
const qint64 kSurfaceParallelItem = 1;
// Enough points and primitives for every loop to be shared out.
const IVector3D kSurfaceParallelDims(181, 167, 1);

// Over the full dims x and y each run from 0 to 1 before the shear: i = 181 gives 180 / 180 and j
// = 167 gives 166 / 166. The shear moves the far corner to x = 1.1. k is ignored, so the sheet
// serves a grid one layer deep.
DVector3D Sheet(qint64 i, qint64 j, qint64)
{
    const double x = double(i - 1) / 180.0;
    const double y = double(j - 1) / 166.0;
    return DVector3D(x + 0.1 * y, y, 0.1 * std::sin(6.0 * x) * std::cos(5.0 * y));
}

// Few distinct values: the smallest and the largest occur many times, and
// the first of each in u-outer, v-inner order lies in a hole.
double Value(qint64 i, qint64 j, qint64)
{
    // The wave below stays between -4 and 4 after the floor, so -5 and 7 are sure to be the
    // extremes. Their places tell loop orders apart: with i outside, (2, 150) comes before (3, 2),
    // while with j outside (3, 2) would come first. (170, 100) and (175, 1) do the same for the
    // largest.
    if ((i == 2 && j == 2) || (i == 2 && j == 150) || (i == 3 && j == 2))
        return -5.0;
    if ((i == 170 && j == 1) || (i == 170 && j == 100) || (i == 175 && j == 1))
        return 7.0;
    return std::floor(4.0 * std::sin(0.05 * double(i)) * std::cos(0.04 * double(j)));
}

bool InHole(qint64 i, qint64 j)
{
    // Two single points take the first smallest and the first largest value out of play. The disc
    // round (90, 80) has a radius of about 17.3 and stays clear of the border and of the other
    // planted extremes.
    return (i == 2 && j == 2) || (i == 170 && j == 1) || ((i - 90) * (i - 90) + (j - 80) * (j - 80) < 300);
}

class CStagedSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
};

// Owns the surface, so two builds can be alive together and be compared array by array. The
// extremes are stored beside it because they are asked for at build time.
struct SBuilt
{
    std::unique_ptr<CStagedSurface> surface;
    DVector3D minPoint, maxPoint;
    double minValue = 0.0, maxValue = 0.0;
};
} // namespace

class TestSurfaceParallel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void threadsGiveTheOnePassResult_data();
    void threadsGiveTheOnePassResult();

private:
    SBuilt Build(int threads, int displayType, bool wireframe);

    // Declared before the block, so it is destroyed after it.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // In the order of the AddFields call: the value field at 0, IBLANK at 1.
    QVector<qint64> m_fields;
    int m_threads = 1;
};

void TestSurfaceParallel::initTestCase()
{
    DocumentHost::Install(&m_host);
    // Read before the first Build changes the global pool; cleanupTestCase puts this number back.
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceParallelViewer);
    QVERIFY(m_block->IsValid());
    QVERIFY(m_block->AddGrid(kSurfaceParallelItem, kSurfaceParallelDims, Sheet) > 0);
    m_fields = m_block->AddFields(
        kSurfaceParallelItem, kSurfaceParallelDims,
        {{QStringLiteral("value"), VariableLocation_Vertex, false, Value},
         {QStringLiteral("IBLANK"), VariableLocation_Vertex, true,
          [](qint64 i, qint64 j, qint64) { return InHole(i, j) ? 0.0 : 1.0; }}});
    // Build indexes this list without a check. A failure here keeps QtTest from running the test
    // functions at all.
    QCOMPARE(m_fields.size(), 2);
}

void TestSurfaceParallel::cleanupTestCase()
{
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    m_block.reset();
}

// Makes a fresh surface on the shared block, so two calls with the same display settings differ in
// nothing but the thread count.
SBuilt TestSurfaceParallel::Build(int threads, int displayType, bool wireframe)
{
    // Set before Prepare, whose loops run on this pool. The count stays in force after the return,
    // so every call sets its own.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    SBuilt built;
    // Constant k: u along i, v along j.
    built.surface = std::make_unique<CStagedSurface>(m_block->SimulationId(), kSurfaceParallelViewer, kSurfaceParallelItem, 2, IVector3D(1, 1, 1),
                                                     IVector3D(1, 1, 1), kSurfaceParallelDims);
    CStagedSurface &surface = *built.surface;
    surface.SetDisplayType(displayType);
    surface.SetDrawWireframe(wireframe);
    surface.SetScalarVariableId(m_fields[0]);
    surface.SetThresholdEnable(true);
    // The same field feeds values and thresholds, so both arrays have known contents to compare.
    surface.SetThresholdVariableId(m_fields[0]);
    surface.SetShowHoles(true);
    surface.Prepare();
    // The point is the return value, and the value itself comes back through the argument.
    built.minPoint = surface.GetMinimum(built.minValue);
    built.maxPoint = surface.GetMaximum(built.maxValue);
    return built;
}

void TestSurfaceParallel::threadsGiveTheOnePassResult_data()
{
    // Column names and types must match the QFETCH lines of the test, hence the int casts of the
    // display type below.
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("wireframe");
    QTest::addColumn<int>("threads");
    QTest::newRow("shaded with wireframe, 3 threads") << int(DisplayType_Shaded) << true << 3;
    QTest::newRow("shaded with wireframe, 8 threads") << int(DisplayType_Shaded) << true << 8;
    QTest::newRow("outlines, 8 threads") << int(DisplayType_Outline) << false << 8;
}

void TestSurfaceParallel::threadsGiveTheOnePassResult()
{
    QFETCH(int, displayType);
    QFETCH(bool, wireframe);
    QFETCH(int, threads);
    // The reference build with one thread. Both results must stay in scope to the end, since the
    // references and the picking trees below belong to their surfaces.
    const SBuilt one = Build(1, displayType, wireframe);
    const SBuilt many = Build(threads, displayType, wireframe);
    const CStagedSurface &a = *one.surface;
    const CStagedSurface &b = *many.surface;

    QCOMPARE(b.GetPositions(), a.GetPositions());
    QCOMPARE(b.GetNormals(), a.GetNormals());
    QCOMPARE(b.GetSurfaceCoords(), a.GetSurfaceCoords());
    QCOMPARE(b.GetBorderFlags(), a.GetBorderFlags());
    QCOMPARE(b.GetValues(), a.GetValues());
    QCOMPARE(b.GetThresholds(), a.GetThresholds());
    QCOMPARE(b.GetTriangleIndices(), a.GetTriangleIndices());
    QCOMPARE(b.GetWireIndices(), a.GetWireIndices());
    QCOMPARE(b.GetOutlineIndices(), a.GetOutlineIndices());
    QCOMPARE(b.GetBoundsMin(), a.GetBoundsMin());
    QCOMPARE(b.GetBoundsMax(), a.GetBoundsMax());
    QCOMPARE(many.minValue, one.minValue);
    QCOMPARE(many.maxValue, one.maxValue);
    QCOMPARE(many.minPoint, one.minPoint);
    QCOMPARE(many.maxPoint, one.maxPoint);
    const QString difference =
        PickTreeCompare::Difference(one.surface->GetPickTree(), many.surface->GetPickTree(), false);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The one pass's answers, found here independently: holes grow neither
    // the box nor the extremes; the first extreme in u-outer, v-inner order
    // outside the holes stays on ties.
    const bool outlines = displayType == int(DisplayType_Outline);
    // Inverted start values let the first point that counts set both corners, whatever its sign.
    DVector3D lower(DBL_MAX, DBL_MAX, DBL_MAX), upper(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    double smallest = DBL_MAX, largest = -DBL_MAX;
    DVector3D smallestAt, largestAt;
    // i must be the outer loop: the tie rule depends on the order in which equal values are met.
    for (qint64 i = 1; i <= kSurfaceParallelDims.x; ++i)
        for (qint64 j = 1; j <= kSurfaceParallelDims.y; ++j) {
            // With outlines only border points count, so the planted points off the border, such
            // as (2, 150) and (170, 100), drop out as well.
            if (InHole(i, j) || (outlines && i > 1 && i < kSurfaceParallelDims.x && j > 1 && j < kSurfaceParallelDims.y))
                continue;
            const DVector3D p = Sheet(i, j, 1);
            lower = DVector3D(std::min(lower.x, p.x), std::min(lower.y, p.y), std::min(lower.z, p.z));
            upper = DVector3D(std::max(upper.x, p.x), std::max(upper.y, p.y), std::max(upper.z, p.z));
            const double value = Value(i, j, 1);
            // Strict comparisons keep the first of equal values. With <= the smallest would move
            // from (2, 150) to (3, 2), and with >= the largest from (170, 100) to (175, 1).
            if (value < smallest)
                smallest = value, smallestAt = p;
            if (value > largest)
                largest = value, largestAt = p;
        }
    QCOMPARE(b.GetBoundsMin(), lower);
    QCOMPARE(b.GetBoundsMax(), upper);
    QCOMPARE(many.minValue, smallest);
    QCOMPARE(many.minPoint, smallestAt);
    QCOMPARE(many.maxValue, largest);
    QCOMPARE(many.maxPoint, largestAt);
    // Guards the reference loop itself by naming the expected points. It can't hold for outlines:
    // all the -5 points are interior, and the 7 that remains is at (175, 1), as (170, 1) is a
    // hole.
    if (!outlines) {
        QCOMPARE(smallest, -5.0);
        QCOMPARE(smallestAt, Sheet(2, 150, 1));
        QCOMPARE(largestAt, Sheet(170, 100, 1));
    }
}

// Runs under QCoreApplication, without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSurfaceParallel)
#include "tst_surfaceparallel.moc"
