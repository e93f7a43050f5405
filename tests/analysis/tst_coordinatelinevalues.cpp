// The coordinate-line filter's columns and values over a real curvilinear
// block in the grid and solution managers: positions and variables per
// sample and time, the arc length, the hole filter, the recount's flags and
// signals, and the point cloud of the remaining samples.

#include "../drawables/surfaceblockfixture.h"
#include "stepgridlayouts.h"
#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/datafiltermanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "drawables/pointdrawable.h"
#include "selectables/pointcloudselectable.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// The ids are arbitrary but must stay apart from their neighbours: tests use kValuesBlock + 1 for
// a block that holds the data instead, and kValuesBlock + 7 for an item that is not there.
const qint64 kValuesViewer = 87;
const qint64 kValuesBlock = 4;
// Sizes differ per direction, so swapped indices show in counts: the whole I-J patch at one K has
// 5 * 4 = 20 nodes.
const IVector3D kValuesDims(5, 4, 3);

// Indices start at 1, so node (1, 1, 1) is the origin. Each coordinate depends on more than one
// index, which makes a swapped index change the result: (3, 2, 2) has a = 2, b = 1, c = 1 and
// gives (2.25, 1.6, 1.6).
DVector3D CurvedBlockPoint(qint64 i, qint64 j, qint64 k)
{
    const double a = double(i - 1), b = double(j - 1), c = double(k - 1);
    return DVector3D(a * (1.0 + 0.1 * b) + 0.05 * c * c, b * (1.0 + 0.2 * c) + 0.1 * a * a, c + 0.3 * a);
}

// Points along I at 0, 1, 3, 5 (steps 1, 2, 2), whatever J and K.
DVector3D SpacedAlongI(qint64 i, qint64 j, qint64 k)
{
    const double x[] = {0.0, 1.0, 3.0, 5.0, 6.0};
    // The index is clamped to 1..5 before the lookup, so a call outside the block cannot read past
    // the five entries.
    return DVector3D(x[qBound<qint64>(1, i, 5) - 1], double(j), double(k));
}

// A switch of the sheet, as its editor writes it.
void SetSwitch(CCoordinateLineDataFilter &filter, const QString &name, bool on)
{
    // Writing the value alone does not run the filter's reaction; the call that follows does.
    // Tests that need the value without the reaction call SetBool directly.
    filter.GetProperty(name).SetBool(QStringLiteral("Value"), on, !on);
    filter.OnPropertyParameterChanged(name, QStringLiteral("Value"));
}

bool NearlyEqual(double a, double b)
{
    // The tolerance is relative for large values and absolute below 1: for b = 1000 it is 1e-6,
    // for b = 0 still 1e-9, where a purely relative test would demand exact equality. A NaN on
    // either side compares false and so fails the check.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}
} // namespace

// Qt Test runs init() before and cleanup() after each test function and each of its data rows, so
// no row sees another's filters, grids or solutions. Only the document host is shared by all of
// them.
class TestCoordinateLineValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columns_data();
    void columns();
    void valuesFollowTheField_data();
    void valuesFollowTheField();
    void positionsTakeTheShownGrid_data();
    void positionsTakeTheShownGrid();
    void missingDataReadsNoValue();
    void arcLengths_data();
    void arcLengths();
    void arcLengthsFollowGridsRegisteredLater();
    void holeFilter_data();
    void holeFilter();
    void rangeFilterDropsNoValue();
    void recountWithoutSamples();
    void recountSignals_data();
    void recountSignals();
    void pointCloudFollowsSamples();
    void visibilitySwitchMakesCloud();

private:
    qint64 Simulation() const { return m_block->SimulationId(); }
    // The block with node field f = 2x + 3y - z and, when asked, a hole
    // marker that is 0 at (2, 1, 1) and 1 elsewhere.
    QVector<qint64> AddBlock(const PointFunction &points, bool withHoles, const QVector<double> &times,
                             qint64 itemId = kValuesBlock);
    // Gives four samples, (1, 1, 1) to (4, 1, 1), so sample s lies at I = s + 1. The filter
    // manager owns the result; a test must not delete it.
    CCoordinateLineDataFilter *MakeLineAlongI();

    CFrameDocumentHost m_host;
    // Left to the destructor, the block would go first, as members are destroyed in reverse order.
    // cleanup() therefore resets both by hand, manager first.
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
};

void TestCoordinateLineValues::initTestCase()
{
    // The host is installed by address, so it is a member that lives as long as the test object
    // rather than a local of this function.
    DocumentHost::Install(&m_host);
}

void TestCoordinateLineValues::init()
{
    // The manager has to exist before a test creates its filter, since it is the one that deletes
    // it.
    m_manager = std::make_unique<CDataFilterManager>();
    m_block = std::make_unique<CSurfaceBlockFixture>(kValuesViewer);
    QVERIFY(m_block->IsValid());
    // Starts each test at time 0, so filters bound to the current time begin from a known one.
    CSimulationManager::Instance()->SetSimulationTime(kValuesViewer, Simulation(), 0.0);
}

void TestCoordinateLineValues::cleanup()
{
    // Filters go while the simulation they were made for still exists. A test may have reset the
    // manager already; a second reset does nothing.
    m_manager.reset();
    m_block.reset();
}

// Registers the item first, then one grid and one set of fields per entry of times. Returns the
// variable ids from the last entry, with f first; callers use that one id to read f at all times.
QVector<qint64> TestCoordinateLineValues::AddBlock(const PointFunction &points, bool withHoles,
                                                   const QVector<double> &times, qint64 itemId)
{
    m_block->Simulation()->AddBlockItem(itemId, kValuesDims, QStringLiteral("block"))->SetGridType(1);
    QVector<qint64> ids;
    for (int t = 0; t < times.size(); ++t) {
        // A single time adds no time step, which leaves the block steady. This decides whether the
        // filter offers its time columns.
        if (times.size() > 1)
            m_block->Simulation()->AddTimeStep(times.at(t), 100 * (t + 1));
        // Each time moves the block along x, so that a value read at the
        // wrong time shows.
        const DVector3D shift(double(t), 0.0, 0.0);
        // Captures by value, because shift is a local of this loop pass and the next lambda copies
        // this one in turn.
        const PointFunction moved = [points, shift](qint64 i, qint64 j, qint64 k) { return points(i, j, k) + shift; };
        m_block->AddGrid(itemId, kValuesDims, moved, 0, times.at(t));
        // The field is computed from the moved point, so f changes with time too: at node (1, 1,
        // 1) of CurvedBlockPoint it is 0 for t = 0, 2 for t = 1 and 4 for t = 2.
        const FieldFunction linear = [moved](qint64 i, qint64 j, qint64 k) {
            const DVector3D p = moved(i, j, k);
            return 2.0 * p.x + 3.0 * p.y - p.z;
        };
        // f must stay the first entry, because callers pick it with first().
        QVector<SBlockField> fields{{QStringLiteral("f"), VariableLocation_Vertex, false, linear}};
        if (withHoles)
            fields.append({QStringLiteral("Hole"), VariableLocation_Vertex, true,
                           [](qint64 i, qint64 j, qint64 k) { return i == 2 && j == 1 && k == 1 ? 0.0 : 1.0; }});
        ids = m_block->AddFields(itemId, kValuesDims, fields, times.at(t));
    }
    return ids;
}

CCoordinateLineDataFilter *TestCoordinateLineValues::MakeLineAlongI()
{
    auto *filter = new CCoordinateLineDataFilter(kValuesViewer, Simulation(), kValuesBlock, true);
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, 4));
    return filter;
}

// ---- Columns ---------------------------------------------------------------------------

void TestCoordinateLineValues::columns_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("dataPosition");
    QTest::addColumn<QString>("positionIcon");
    QTest::newRow("steady, nodes") << 1 << 0 << QStringLiteral(":/Icons/nodes.png");
    QTest::newRow("transient, cell centres") << 3 << 1 << QStringLiteral(":/Icons/cellcenter.png");
}

// Compares the full list of column ids, order included, then names, icons and the numeric flag of
// the columns.
void TestCoordinateLineValues::columns()
{
    QFETCH(int, steps);
    QFETCH(int, dataPosition);
    QFETCH(QString, positionIcon);
    QVector<double> times;
    for (int t = 0; t < steps; ++t)
        times << double(t);
    const QVector<qint64> variables = AddBlock(CurvedBlockPoint, true, times);
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    filter->SetPropertyInt(QStringLiteral("DataPosition"), dataPosition);

    QVector<qint64> expected;
    // The three time columns come first and exist only for a block with more than one time step.
    if (steps > 1)
        expected << -8 << -9 << -10;
    expected << -5 << -6 << -7 << -2 << -3 << -4 << -18 << variables << 999999;
    QCOMPARE(filter->GetColumnIds(), expected);
    QCOMPARE(filter->GetColumnName(-5), QStringLiteral("X"));
    QCOMPARE(filter->GetColumnName(-18), QStringLiteral("R (arc length)"));
    QCOMPARE(filter->GetColumnName(999999), QStringLiteral("Filter Type"));
    QCOMPARE(filter->GetColumnName(variables.first()), QStringLiteral("f"));
    // A null QIcon has cache key 0, so this checks that each fixed column has an icon at all.
    for (qint64 column : {-5, -6, -7, -2, -3, -4, -18})
        QCOMPARE(filter->GetColumnIcon(column).cacheKey() == 0, false);
    // QIcon has no equality operator, so both icons are rendered at 16 pixels and the images
    // compared.
    QCOMPARE(filter->GetColumnIcon(-5).pixmap(16).toImage(),
             QIcon(positionIcon).pixmap(16).toImage());
    // The icon of f follows where the variable is stored, not the DataPosition switch: it remains
    // the nodes icon in the cell-centre row as well.
    QCOMPARE(filter->GetColumnIcon(variables.first()).pixmap(16).toImage(),
             QIcon(QStringLiteral(":/Icons/nodes.png")).pixmap(16).toImage());
    // Here 999999 is the id of the text column "Filter Type". The same number is what the value
    // tests read where there is no data.
    for (qint64 column : expected)
        QCOMPARE(filter->IsNumericColumn(column), column != 999999);
    // Column -16 is not in the list above, yet it must still count as numeric.
    QVERIFY(filter->IsNumericColumn(-16));
}

// ---- Values ----------------------------------------------------------------------------

void TestCoordinateLineValues::valuesFollowTheField_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("one time") << 1;
    QTest::newRow("three times") << 3;
}

// Checks whole-column reads against single reads, and both against the block's formula, then that
// the reads keep no hold on grids or solutions, and last the switch to cell centres.
void TestCoordinateLineValues::valuesFollowTheField()
{
    QFETCH(int, steps);
    QVector<double> times;
    // Times 0, 0.5 and 1 differ from the step numbers 0, 1 and 2, so an index used as a time
    // shows.
    for (int t = 0; t < steps; ++t)
        times << 0.5 * t;
    const qint64 f = AddBlock(CurvedBlockPoint, false, times).first();
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    if (steps > 1) {
        // Unbound from the current time, the filter samples the whole step range; step indices
        // start at 1.
        filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
        filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 1);
        filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), steps);
    }
    // A patch over I and J at K = 2.
    filter->SetPropertyInt(QStringLiteral("RangeDirection"), 2);
    filter->SetPropertyInt(QStringLiteral("KValue"), 2);
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, 5));
    filter->SetPropertyPointF(QStringLiteral("JRangeSlider"), QPointF(1, 4));
    filter->SetPropertyInt(QStringLiteral("SampleOn"), 2);
    const qint64 n = filter->GetTotalSamples();
    QCOMPARE(n, qint64(20 * steps));
    // Held here, so that the uses the reads take show on the same objects.
    std::unique_ptr<IGrid, void (*)(IGrid *)> heldGrid(
        CGridManager::Instance()->GetItemGrid(Simulation(), kValuesBlock, 0.0), [](IGrid *g) { g->Dispose(); });
    // Grids and solutions are use-counted, so the deleter gives the hold back with Dispose()
    // instead of deleting the object.
    std::unique_ptr<ISolution, void (*)(ISolution *)> heldField(
        CSolutionManager::Instance()->GetSolution(f, Simulation(), kValuesBlock, 0.0, IVector3D(1, 1, 1),
                                                  IVector3D(32000, 32000, 32000)),
        [](ISolution *solution) { solution->Dispose(); });
    QVERIFY(heldGrid && heldField);
    // Taken after this test's own holds and before any column is read; the counts must be back at
    // these numbers after the reads.
    const qint64 gridUses = heldGrid->GetUseCount();
    const qint64 fieldUses = heldField->GetUseCount();
    {
        // Proves that the count reacts at all: a second fetch must raise it by exactly one on the
        // same object. The inner scope returns that hold before the reads begin.
        std::unique_ptr<IGrid, void (*)(IGrid *)> again(
            CGridManager::Instance()->GetItemGrid(Simulation(), kValuesBlock, 0.0), [](IGrid *g) { g->Dispose(); });
        QCOMPARE(again->GetUseCount(), gridUses + 1);
    }

    const QVector<double> x = filter->GetColumnValues(-5, false);
    const QVector<double> y = filter->GetColumnValues(-6, false);
    const QVector<double> z = filter->GetColumnValues(-7, false);
    const QVector<double> values = filter->GetColumnValues(f, false);
    QCOMPARE(values.size(), int(n));
    for (int s = 0; s < n; ++s) {
        const IVector3D index = filter->GetSampleIndices().at(s);
        // Times 0, 0.5, 1 moved the block by 0, 1, 2 along x.
        const double shift = 2.0 * filter->GetSampleTimeOfEach().at(s);
        const DVector3D p = CurvedBlockPoint(index.x, index.y, index.z) + DVector3D(shift, 0.0, 0.0);
        QVERIFY(NearlyEqual(x.at(s), p.x) && NearlyEqual(y.at(s), p.y) && NearlyEqual(z.at(s), p.z));
        // Uses the positions just read, not the formula, so it holds only if position and field
        // come from the same node and the same time.
        QVERIFY2(NearlyEqual(values.at(s), 2.0 * x.at(s) + 3.0 * y.at(s) - z.at(s)), qPrintable(QString::number(s)));
        QCOMPARE(filter->GetValue(s, f), values.at(s));
        QCOMPARE(filter->GetValue(s, -6), y.at(s));
    }
    // Id -1 is no column: a single read gives 999999.0, a whole-column read gives an empty vector
    // rather than one full of such values.
    QCOMPARE(filter->GetValue(0, -1), 999999.0);
    QVERIFY(filter->GetColumnValues(-1, false).isEmpty());
    // Every grid and solution the reads fetched was handed back.
    QCOMPARE(heldGrid->GetUseCount(), gridUses);
    QCOMPARE(heldField->GetUseCount(), fieldUses);

    // Cell centres: the grid's own centre of each sample's cell.
    filter->SetPropertyInt(QStringLiteral("DataPosition"), 1);
    const QVector<double> cx = filter->GetColumnValues(-5, false);
    std::unique_ptr<IGrid, void (*)(IGrid *)> grid(
        CGridManager::Instance()->GetItemGrid(Simulation(), kValuesBlock, 0.0), [](IGrid *g) {
            if (g)
                g->Dispose();
        });
    QVERIFY(grid);
    bool differsFromNodes = false;
    for (int s = 0; s < filter->GetTotalSamples(); ++s) {
        const IVector3D index = filter->GetSampleIndices().at(s);
        // The grid fetched above is the one for time 0, so only samples of that time can be
        // compared with its centres.
        if (filter->GetSampleTimeOfEach().at(s) != 0.0)
            continue;
        QCOMPARE(cx.at(s), grid->GetCellCentre(index.x, index.y, index.z, 0.0).x);
        differsFromNodes |= !NearlyEqual(cx.at(s), CurvedBlockPoint(index.x, index.y, index.z).x);
    }
    // Guards the loop itself: if centres and nodes coincided, a filter that ignored the switch
    // would pass.
    QVERIFY(differsFromNodes);
}

void TestCoordinateLineValues::positionsTakeTheShownGrid_data()
{
    // Each step with a solution of its own.
    AddStepGridLayoutRows();
}

// The rows give grids and steps separately: gridTimes and gridShifts run in parallel, while
// stepShifts holds, for each step, the shift of the grid that step must show.
void TestCoordinateLineValues::positionsTakeTheShownGrid()
{
    QFETCH(QVector<double>, gridTimes);
    QFETCH(QVector<double>, gridShifts);
    QFETCH(QVector<double>, stepShifts);
    const auto shifted = [](double shift) {
        return [shift](qint64 i, qint64 j, qint64 k) { return CurvedBlockPoint(i, j, k) + DVector3D(shift, 0, 0); };
    };
    m_block->Simulation()->AddBlockItem(kValuesBlock, kValuesDims, QStringLiteral("block"))->SetGridType(1);
    for (int g = 0; g < gridTimes.size(); ++g)
        QVERIFY(m_block->AddGrid(kValuesBlock, kValuesDims, shifted(gridShifts.at(g)), 0, gridTimes.at(g)) > 0);
    qint64 f = -1;
    for (int t = 0; t < stepShifts.size(); ++t) {
        m_block->Simulation()->AddTimeStep(double(t), 100 * (t + 1));
        // Each step's solution holds x where that step's grid puts the node.
        const PointFunction point = shifted(stepShifts.at(t));
        // The solution stores the expected x itself, so comparing f with the position column tells
        // whether both came from the same step. The id of the last step is kept and used for all
        // of them.
        f = m_block
                ->AddFields(kValuesBlock, kValuesDims,
                            {{QStringLiteral("f"), VariableLocation_Vertex, false,
                              [point](qint64 i, qint64 j, qint64 k) { return point(i, j, k).x; }}},
                            double(t))
                .first();
    }
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 1);
    // The upper bound is fixed, while the count below expects 4 samples per entry of stepShifts:
    // three steps give 12. A layout with more steps needs a higher bound.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 3);
    const qint64 n = filter->GetTotalSamples();
    QCOMPARE(n, qint64(4 * stepShifts.size()));

    QVector<DVector3D> expected;
    for (int s = 0; s < n; ++s) {
        const IVector3D index = filter->GetSampleIndices().at(s);
        // The time can serve as an index because the steps were added at times 0, 1, 2 and so on.
        const double shift = stepShifts.at(int(filter->GetSampleTimeOfEach().at(s)));
        expected << CurvedBlockPoint(index.x, index.y, index.z) + DVector3D(shift, 0.0, 0.0);
    }
    const QVector<double> x = filter->GetColumnValues(-5, false);
    const QVector<double> z = filter->GetColumnValues(-7, false);
    const QVector<double> values = filter->GetColumnValues(f, false);
    // Positions are reached in three ways, as a column, as a single value and as the point list,
    // and all must choose the same grid.
    const QVector<DVector3D> cloud = filter->GetSamplePoints();
    QCOMPARE(cloud.size(), int(n));
    for (int s = 0; s < n; ++s) {
        const double single = filter->GetValue(s, -5);
        const QString where =
            QStringLiteral("sample %1: x %2 (alone %3), expected %4").arg(s).arg(x.at(s)).arg(single).arg(expected.at(s).x);
        QVERIFY2(NearlyEqual(x.at(s), expected.at(s).x), qPrintable(where));
        QVERIFY2(NearlyEqual(single, expected.at(s).x), qPrintable(where));
        QVERIFY2(NearlyEqual(z.at(s), expected.at(s).z), qPrintable(where));
        QVERIFY2(NearlyEqual(cloud.at(s).x, expected.at(s).x), qPrintable(where));
        // The row's position and its solution belong to the same step.
        QVERIFY2(NearlyEqual(values.at(s), x.at(s)), qPrintable(where));
    }
}

// A block item with dimensions but no grid or solution still yields samples; only what has to be
// read from the missing data turns into 999999.0.
void TestCoordinateLineValues::missingDataReadsNoValue()
{
    // The grid and f exist for another block only.
    const qint64 f = AddBlock(CurvedBlockPoint, false, {0.0}, kValuesBlock + 1).first();
    m_block->Simulation()->AddBlockItem(kValuesBlock, kValuesDims, QStringLiteral("bare"))->SetGridType(1);
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    // The samples come from the item's dimensions, so there are four even without a grid.
    QCOMPARE(filter->GetTotalSamples(), qint64(4));
    for (qint64 column : {qint64(-5), qint64(-7), f}) {
        QCOMPARE(filter->GetColumnValues(column, false), QVector<double>(4, 999999.0));
        QCOMPARE(filter->GetValue(2, column), 999999.0);
    }
    // Sample 2 is at (3, 1, 1). This column comes from the sample's index and needs no grid, so it
    // reads 1 and not 999999.0.
    QCOMPARE(filter->GetValue(2, -3), 1.0);
    // Points without a grid count as the origin in the arc length.
    QCOMPARE(filter->GetArcLengths(), QVector<double>(4, 0.0));
}

// ---- Arc length ------------------------------------------------------------------------

void TestCoordinateLineValues::arcLengths_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QVector<double>>("expected");
    // Running sums of the steps 1, 2, 2 give 0, 1, 3, 5. With two times the sum starts again at 0,
    // so the jump from the last point of one time back to the first of the next is not counted.
    QTest::newRow("one time") << 1 << QVector<double>{0, 1, 3, 5};
    QTest::newRow("two times") << 2 << QVector<double>{0, 1, 3, 5, 0, 1, 3, 5};
}

void TestCoordinateLineValues::arcLengths()
{
    QFETCH(int, steps);
    QFETCH(QVector<double>, expected);
    QVector<double> times;
    for (int t = 0; t < steps; ++t)
        times << double(t);
    AddBlock(SpacedAlongI, true, times);
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    if (steps > 1) {
        filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
        filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 1);
        filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), steps);
    }
    // The hole at (2, 1, 1) leaves the sample out, not its length.
    QVERIFY(!filter->IsSampleVisible(1));
    QCOMPARE(filter->GetArcLengths(), expected);
    QCOMPARE(filter->GetColumnValues(-18, false), expected);
    QCOMPARE(filter->GetValue(3, -18), 5.0);
}

// Lengths that were already asked for must change when a step gets its own grid, without any
// property of the filter being touched.
void TestCoordinateLineValues::arcLengthsFollowGridsRegisteredLater()
{
    // Two steps on one grid, as before a running job writes its next grid.
    m_block->Simulation()->AddBlockItem(kValuesBlock, kValuesDims, QStringLiteral("block"))->SetGridType(1);
    QVERIFY(m_block->AddGrid(kValuesBlock, kValuesDims, SpacedAlongI, 0, 0.0) > 0);
    m_block->Simulation()->AddTimeStep(0.0, 100);
    m_block->Simulation()->AddTimeStep(1.0, 200);
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 1);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 2);
    // This first read matters: it gives the filter a chance to keep lengths that the new grid then
    // makes out of date. Until then the second step shows the grid of time 0.
    QCOMPARE(filter->GetArcLengths(), (QVector<double>{0, 1, 3, 5, 0, 1, 3, 5}));
    // The second step gets a grid of its own, twice as long along I.
    QVERIFY(m_block->AddGrid(kValuesBlock, kValuesDims,
                             [](qint64 i, qint64 j, qint64 k) {
                                 const DVector3D p = SpacedAlongI(i, j, k);
                                 return DVector3D(2.0 * p.x, p.y, p.z);
                             },
                             0, 1.0) > 0);
    // Positions are checked before the lengths, so a failure tells a wrong grid from lengths that
    // were not recomputed. Doubling 0, 1, 3, 5 gives 0, 2, 6, 10.
    QCOMPARE(filter->GetColumnValues(-5, false), (QVector<double>{0, 1, 3, 5, 0, 2, 6, 10}));
    const QVector<double> expected{0, 1, 3, 5, 0, 2, 6, 10};
    QCOMPARE(filter->GetArcLengths(), expected);
    QCOMPARE(filter->GetColumnValues(-18, false), expected);
    // Sample 7 is the last of the second step: 4 samples of the first step, then index 3.
    QCOMPARE(filter->GetValue(7, -18), 10.0);
}

// ---- Recount ---------------------------------------------------------------------------

void TestCoordinateLineValues::holeFilter_data()
{
    QTest::addColumn<bool>("withHoles");
    QTest::addColumn<bool>("ignoreHoles");
    QTest::addColumn<int>("dataPosition");
    QTest::addColumn<bool>("removed");
    QTest::newRow("hole ignored") << true << true << 0 << true;
    QTest::newRow("holes shown") << true << false << 0 << false;
    QTest::newRow("no hole variable") << false << true << 0 << false;
    // The marker is at the nodes; cell centres look for one at the cells.
    QTest::newRow("no hole variable at the cells") << true << true << 1 << false;
}

// A sample goes only if holes are ignored and a marker exists at the chosen data position; the
// other rows each lack one of these.
void TestCoordinateLineValues::holeFilter()
{
    QFETCH(bool, withHoles);
    QFETCH(bool, ignoreHoles);
    QFETCH(int, dataPosition);
    QFETCH(bool, removed);
    AddBlock(CurvedBlockPoint, withHoles, {0.0});
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    filter->SetPropertyInt(QStringLiteral("DataPosition"), dataPosition);
    // Turned off first so that all four samples are visible when the next line selects them; the
    // row's own setting is applied after that.
    SetSwitch(*filter, QStringLiteral("IgnoreHoles"), false);
    filter->SetSampleSelected(-1, true, -1);
    SetSwitch(*filter, QStringLiteral("IgnoreHoles"), ignoreHoles);
    QCOMPARE(filter->IsSampleVisible(1), !removed);
    // Being filtered out also takes the selection away, which the last check shows is not given
    // back.
    QCOMPARE(filter->IsSampleSelected(1), !removed);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), removed ? 3 : 4);
    // With true, the column holds only the remaining samples; with false, as in the other tests,
    // it holds all of them.
    QCOMPARE(filter->GetColumnValues(-2, true).size(), removed ? 3 : 4);
    // Lifting the filter brings the sample back, not its selection.
    SetSwitch(*filter, QStringLiteral("IgnoreHoles"), false);
    QVERIFY(filter->IsSampleVisible(1));
    QCOMPARE(filter->IsSampleSelected(1), !removed);
}

void TestCoordinateLineValues::rangeFilterDropsNoValue()
{
    AddBlock(CurvedBlockPoint, false, {0.0}, kValuesBlock + 1);
    m_block->Simulation()->AddBlockItem(kValuesBlock, kValuesDims, QStringLiteral("bare"))->SetGridType(1);
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    // Keeps 0, 1 and 3, so sample 2 is excluded by hand. It stays out below although its value
    // lies inside the range.
    filter->KeepSamples({0, 1, 3}, false);
    filter->SetColumnRange(-2, QPointF(-1.0e7, 1.0e7));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), 3);
    // The range holds 999999.0, yet positions without a grid do not remain.
    filter->SetColumnRange(-5, QPointF(-1.0e7, 1.0e7));
    for (int s = 0; s < 4; ++s)
        QVERIFY(!filter->IsSampleVisible(s));
    // The counts overlap: the excluded sample is also among the 4 filtered ones, so excluded,
    // remaining and filtered do not add up to the total.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("ExcludedSamples"), -1), 1);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), 0);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("FilteredSamples"), -1), 4);
    // Ranges were set on two columns; recountWithoutSamples sets one and reads 1.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RangeFiltering"), -1), 2);
}

// With nothing sampled, setting a range still updates RangeFiltering, but the sample counts stay
// untouched and no cloud is made, even for a visible filter.
void TestCoordinateLineValues::recountWithoutSamples()
{
    AddBlock(CurvedBlockPoint, true, {0.0});
    // An item the simulation does not have: nothing is sampled.
    auto *filter = new CCoordinateLineDataFilter(kValuesViewer, Simulation(), kValuesBlock + 7, true);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    filter->GetProperty(QStringLiteral("IsVisible")).SetBool(QStringLiteral("Value"), true, false);
    // A number no recount here could produce, so that any write to the property would show.
    filter->SetPropertyInt(QStringLiteral("RemainingSamples"), 42);
    filter->SetColumnRange(-2, QPointF(0.0, 5.0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RangeFiltering"), -1), 1);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), 42);
    QCOMPARE(filter->GetPointCloudId(), qint64(-1));
    QCOMPARE(filter->GetArcLengths(), QVector<double>());
}

// The limit governs only the signal: 0 sends none, -1 sends one that names the changed sample. The
// sample is hidden in both rows.
void TestCoordinateLineValues::recountSignals_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QVector<qint64>>("signalled");
    QTest::newRow("limit 0") << qint64(0) << QVector<qint64>{};
    QTest::newRow("limit -1") << qint64(-1) << QVector<qint64>{1};
}

void TestCoordinateLineValues::recountSignals()
{
    QFETCH(qint64, limit);
    QFETCH(QVector<qint64>, signalled);
    AddBlock(CurvedBlockPoint, true, {0.0});
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    // Sample 1 must be visible first, otherwise the recount would find no change to report.
    SetSwitch(*filter, QStringLiteral("IgnoreHoles"), false);
    QVERIFY(filter->IsSampleVisible(1));
    // The signal is overloaded, so the variant with the sample list is picked explicitly. The spy
    // starts after the setup, which keeps earlier signals out of the count.
    QSignalSpy spy(filter, qOverload<qint64, const QVector<qint64> &>(&CDataFilter::SignalSampleVisibleChanged));
    // Set without the sheet's own recount.
    filter->GetProperty(QStringLiteral("IgnoreHoles")).SetBool(QStringLiteral("Value"), true, false);
    filter->RecountSamples(limit, true);
    QVERIFY(!filter->IsSampleVisible(1));
    QCOMPARE(spy.count(), signalled.isEmpty() ? 0 : 1);
    // In the limit 0 row the spy is empty and has no first entry to look at. Argument 1 is the
    // list of samples, counted from 0, so 1 means node (2, 1, 1).
    if (!signalled.isEmpty())
        QCOMPARE(spy.first().at(1).value<QVector<qint64>>(), signalled);
}

// ---- Point cloud -----------------------------------------------------------------------

void TestCoordinateLineValues::pointCloudFollowsSamples()
{
    AddBlock(CurvedBlockPoint, true, {0.0});
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    QCOMPARE(filter->GetPointCloudId(), qint64(-1));
    // Set while there is no cloud yet; the cloud must take the colour over when it is made.
    filter->SetPropertyColor(QStringLiteral("Color"), QColor(200, 10, 20));
    // Shown without the sheet's reaction: the next recount makes the cloud.
    filter->GetProperty(QStringLiteral("IsVisible")).SetBool(QStringLiteral("Value"), true, false);
    filter->RecountSamples(-1, true);
    const qint64 id = filter->GetPointCloudId();
    QVERIFY(id != -1);
    // The cast gives null both for an unknown id and for a selectable of another type, so one
    // check covers the two.
    auto *cloud = dynamic_cast<CPointCloudSelectable *>(CSelectableManager::Instance()->GetSelectable(-1, -1, id));
    QVERIFY(cloud);
    QVERIFY(cloud->IsVisible(false));
    QCOMPARE(cloud->GetWireframeColor(), QColor(200, 10, 20));
    // The hole at (2, 1, 1) is not shown.
    QVector<DVector3D> expected{CurvedBlockPoint(1, 1, 1), CurvedBlockPoint(3, 1, 1), CurvedBlockPoint(4, 1, 1)};
    QCOMPARE(filter->GetSamplePoints(), expected);
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), expected);

    // No explicit recount follows: changing the range alone must refresh the points. The id stays
    // the same, so the existing cloud is refilled rather than replaced and the pointer taken above
    // remains usable.
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(3, 5));
    QCOMPARE(filter->GetPointCloudId(), id);
    expected = {CurvedBlockPoint(3, 1, 1), CurvedBlockPoint(4, 1, 1), CurvedBlockPoint(5, 1, 1)};
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), expected);

    // Hidden, the cloud stays where it was.
    SetSwitch(*filter, QStringLiteral("IsVisible"), false);
    QVERIFY(!cloud->IsVisible(false));
    // The range now covers nodes 1 and 2, but the hidden cloud must still hold nodes 3 to 5.
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, 2));
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), expected);
    QCOMPARE(filter->GetPointCloudId(), id);

    // The manager deletes its filters, and each filter its cloud.
    m_manager.reset();
    // The cloud pointer is no longer valid here, so the check goes by id.
    QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, id));
}

// Unlike pointCloudFollowsSamples, which writes the value alone and recounts by hand, this goes
// through the switch's reaction, which must make the cloud at once.
void TestCoordinateLineValues::visibilitySwitchMakesCloud()
{
    AddBlock(CurvedBlockPoint, false, {0.0});
    CCoordinateLineDataFilter *filter = MakeLineAlongI();
    QCOMPARE(filter->GetPointCloudId(), qint64(-1));
    SetSwitch(*filter, QStringLiteral("IsVisible"), true);
    const ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, filter->GetPointCloudId());
    QVERIFY(cloud);
    QVERIFY(cloud->IsVisible(false));
    // The cloud carries the id of the sampled block.
    QCOMPARE(cloud->GetItemId(), kValuesBlock);
}

// Creates the application object that the icons and pixmaps in columns() need, then runs the
// tests. The moc include below is required because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(TestCoordinateLineValues)
#include "tst_coordinatelinevalues.moc"
