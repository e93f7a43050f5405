// The solution filter over a point cloud on a row of block nodes: its
// samples along the line, times, columns, picks, view aids and saved bytes.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/selectabledoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/solutiondatafilter.h"
#include "core/services/preferences.h"
#include "drawables/linedrawable.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "selectables/coordinatesurfaceselectable.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// The tests that need a second view take this id plus 1 or plus 2, so their simulations and
// selectables stay apart from those of the fixture.
const qint64 kSolutionViewer = 91;
const qint64 kSolutionItem = 1;
// Five nodes along i and one in each other direction, so the row runs from x = 0 to x = 4 and five
// default samples between its ends land one on each node.
const IVector3D kSolutionDims(5, 1, 1);

// p = 10 (i - 1) + 100 t at node i of the row x = i - 1.
double RowField(qint64 i, double time)
{
    // Both terms can be read back from one value: node 3 at time 2 gives 10 * 2 + 100 * 2 = 220,
    // so a wrong node shows in the tens and a wrong time in the hundreds.
    return 10.0 * double(i - 1) + 100.0 * time;
}

QString PointText(const DVector3D &p)
{
    // A double passed to arg() is written with at most six significant digits. The points used
    // here are short enough to come back from the text unchanged; a longer one would be rounded on
    // the way.
    return QStringLiteral("%1, %2, %3").arg(p.x).arg(p.y).arg(p.z);
}
} // namespace

// Drives a solution filter mainly through its properties, the way a property sheet would, and
// reads the outcome back as samples, column values, signals and drawables. Before each test init()
// builds a fresh manager, simulation and source selectable, and AddRow() fills them with a field
// whose value tells node and time apart. A test then makes a filter, gives it two points and
// checks what was sampled; until both points are set there are no samples. Special answers recur
// throughout: 999999 for a value that cannot be read, -1 for no pick in progress, and NaN for an
// unset point.
class TestSolutionDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noSamplesUntilBothPointsAreSet();
    void twoSamplesAreTheEndPoints();
    void samplesOnNodesReadTheField();
    void unboundStepsCopyTheSamples();
    void storedSampleCountIsBounded();
    void filterTypeColumnReadsSeven();
    void columns();
    void timeColumnsOnlyWithSeveralSteps();
    void picks_data();
    void picks();
    void pickButtonTwiceEndsIdle();
    void anotherPropertyEndsThePick();
    void typedPointResamples();
    void viewAidsFollowVisibility();
    void selectedSampleMarker();
    void rangeFiltersAreCountedNotApplied();
    void loadShowsTheItemGrid();
    void corruptedBytesDoNotLoad();
    void intersectionChoiceLists();
    void encodedColumnsRoundTrip_data();
    void encodedColumnsRoundTrip();

private:
    // Goes through m_block, so it can be called only between init() and cleanup().
    qint64 Simulation() const { return m_block->SimulationId(); }
    // The row at times 1 to 4 (steps 1 to 4) with a field "p" and fields
    // named as coordinates; the source selectable draws the nodes.
    void AddRow();
    // The tests do not delete the returned filter themselves. Where one has to go early, it is
    // removed by its id through m_manager.
    CSolutionDataFilter *MakeFilter();
    void SetLine(CSolutionDataFilter &filter, const DVector3D &a, const DVector3D &b);

    // Its address is handed out once in initTestCase(), so it is a plain member that lives as long
    // as the test object instead of being rebuilt for each test.
    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::unique_ptr<CTestSelectable> m_source;
    // Id of the field "p", set anew by AddRow() for each test.
    qint64 m_field = -1;
    // Ids of the fields "X", "R" and "R (arc length)", whose names collide with coordinate names;
    // columns() checks that they are left out.
    QVector<qint64> m_coordinateFields;
};

void TestSolutionDataFilter::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSolutionDataFilter::init()
{
    // The manager has to exist before any filter is made, and the block before AddRow(), which
    // adds its item, grid and fields to it. If the block is not valid, QVERIFY returns from here
    // and AddRow() does not run on it.
    m_manager = std::make_unique<CDataFilterManager>();
    m_block = std::make_unique<CSurfaceBlockFixture>(kSolutionViewer);
    QVERIFY(m_block->IsValid());
    AddRow();
}

void TestSolutionDataFilter::cleanup()
{
    // The order matters: the manager goes first, then the source selectable and its cloud, and
    // last the block with the simulation they refer to.
    m_manager.reset();
    m_source.reset();
    m_block.reset();
}

void TestSolutionDataFilter::AddRow()
{
    m_block->Simulation()->AddBlockItem(kSolutionItem, kSolutionDims, QStringLiteral("row"))->SetGridType(1);
    // Node indices start at 1 while x starts at 0, hence i - 1: node 1 lies at x = 0 and node 5 at
    // x = 4.
    const auto row = [](qint64 i, qint64, qint64) { return DVector3D(double(i - 1), 0.0, 0.0); };
    m_block->AddGrid(kSolutionItem, kSolutionDims, row);
    for (int step = 1; step <= 4; ++step) {
        const double time = double(step);
        // The second number is ten times the step, so that column -9, which reads it, can be told
        // from columns -8 and -10, which both read 3 at the third step.
        m_block->Simulation()->AddTimeStep(time, 10 * step);
        // The three constant fields carry the names of coordinate columns but values unlike the
        // coordinates, so a mix-up by name would show. The field "p" captures the time by value,
        // so each step keeps its own numbers.
        const QVector<qint64> ids = m_block->AddFields(
            kSolutionItem, kSolutionDims,
            {{QStringLiteral("p"), VariableLocation_Vertex, false,
              [time](qint64 i, qint64, qint64) { return RowField(i, time); }},
             {QStringLiteral("X"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 1.0; }},
             {QStringLiteral("R"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 2.0; }},
             {QStringLiteral("R (arc length)"), VariableLocation_Vertex, false,
              [](qint64, qint64, qint64) { return 3.0; }}},
            time);
        // Each step overwrites the ids, so those of step 4 remain. The tests read m_field at all
        // four times and therefore rely on a field having the same id at each step.
        m_field = ids.value(0);
        m_coordinateFields = ids.mid(1);
    }
    // Back to the first time after the steps were added, since a filter bound to the view's time
    // is expected to start with the values of time 1.
    CSimulationManager::Instance()->SetSimulationTime(kSolutionViewer, Simulation(), 1.0);

    m_source = std::make_unique<CTestSelectable>(1, Simulation(), kSolutionViewer, kSolutionItem, true);
    QVector<DVector3D> nodes;
    for (qint64 i = 1; i <= kSolutionDims.x; ++i)
        nodes << row(i, 1, 1);
    // The cloud holds just the five nodes, which gives the source an extent of 4 in x and none in
    // y or z. The pick limits in picks() are measured against that extent.
    auto *cloud = new CPointCloudDrawable(nodes, Simulation(), kSolutionViewer, kSolutionItem);
    cloud->SetVisible(true);
    cloud->Prepare();
    m_source->AddOwnDrawable(cloud);
}

CSolutionDataFilter *TestSolutionDataFilter::MakeFilter()
{
    // Made from a selectable, the filter takes over its simulation and item. The other
    // constructor, used for loading, names simulation, viewer and item directly and leaves the
    // filter without a selectable.
    return new CSolutionDataFilter(m_source->GetSelectableId(), true);
}

void TestSolutionDataFilter::SetLine(CSolutionDataFilter &filter, const DVector3D &a, const DVector3D &b)
{
    // The points go in as text, as if typed. On a new filter the first call yields no samples and
    // the second creates them; on a filter that already has both points each call resamples.
    filter.SetPropertyValue(QStringLiteral("Point1"), PointText(a));
    filter.SetPropertyValue(QStringLiteral("Point2"), PointText(b));
}

void TestSolutionDataFilter::noSamplesUntilBothPointsAreSet()
{
    CSolutionDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetSimulationId(), Simulation());
    QCOMPARE(filter->GetItemId(), kSolutionItem);
    // A NaN in x marks a point that has not been set, so the origin remains a usable point, as the
    // next step shows.
    QVERIFY(std::isnan(filter->GetPoint1().x));
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("0, 0, 0"));
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QVERIFY(filter->IsPoint1Set());
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("4, 0, 0"));
    // The sample count was not touched, so five is the default of NumSamples.
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    // The fallback of -1 cannot be mistaken for a count, so a missing property fails here.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(5));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(5));
}

void TestSolutionDataFilter::twoSamplesAreTheEndPoints()
{
    CSolutionDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 2);
    // Neither point lies on the row, so the end points have to come from the line itself and not
    // from the nearest nodes.
    const DVector3D a(0.3, 0.1, -0.2);
    const DVector3D b(3.7, -0.4, 0.9);
    SetLine(*filter, a, b);
    QCOMPARE(filter->GetSamplePoints(), QVector<DVector3D>({a, b}));
    // Sample 1 is the last of two. Columns -5, -6 and -7 read its x, y and z.
    QCOMPARE(filter->GetValue(1, -5), b.x);
    QCOMPARE(filter->GetValue(1, -7), b.z);
    // Column -18 is the distance along the line from the first point: here the root of 3.4² + 0.5²
    // + 1.1² = 13.02, about 3.608.
    QVERIFY(std::fabs(filter->GetValue(1, -18) - (b - a).Length()) < 1e-12);
}

void TestSolutionDataFilter::samplesOnNodesReadTheField()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    QVector<double> expected;
    for (qint64 s = 0; s < 5; ++s) {
        // A sample that falls on a node is flagged exact and takes the node's value without
        // blending. Samples count from 0 and nodes from 1, so sample s sits on node s + 1 and the
        // values run 100, 110 and so on to 140.
        QVERIFY(filter->GetStencils().exact.at(int(s)));
        expected << RowField(s + 1, 1.0);
        QCOMPARE(filter->GetValue(s, m_field), RowField(s + 1, 1.0));
    }
    // The range includes both ends, so 0 to 4 gives five values.
    QCOMPARE(filter->GetColumnValuesInRange(m_field, QPoint(0, 4), false), expected);
    // A sample index past the end or below zero is answered with 999999 and does not fail.
    QCOMPARE(filter->GetValue(5, m_field), 999999.0);
    QCOMPARE(filter->GetValue(-1, m_field), 999999.0);

    // Following the view's time.
    CSimulationManager::Instance()->SetSimulationTime(kSolutionViewer, Simulation(), 3.0);
    // The filter itself was not touched: while it is bound to the current time, changing the
    // view's time is enough to move its samples to that time.
    QCOMPARE(filter->GetSampleTimes(), QVector<double>({3.0}));
    QCOMPARE(filter->GetValue(2, m_field), RowField(3, 3.0));

    // Between nodes 1 and 2 (x = 0.5 and 1.5 from the sample) and two more.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 9);
    // Nine samples lie 0.5 apart, so sample 3 is at x = 1.5: 0.5 away from nodes 2 and 3, 1.5 from
    // node 1 and 2.5 from node 5. Each node counts by the inverse of its distance, so the weights
    // 2, 2, 0.667 and 0.4 add up to 5.067. With the values 310, 320, 300 and 340 the weighted sum
    // is 1596, which gives 315.
    const double w = 1.0 / 0.5 + 1.0 / 0.5 + 1.0 / 1.5 + 1.0 / 2.5;
    const double between = (2.0 * RowField(2, 3.0) + 2.0 * RowField(3, 3.0) + RowField(1, 3.0) / 1.5
                            + RowField(5, 3.0) / 2.5) / w;
    QVERIFY2(std::fabs(filter->GetValue(3, m_field) - between) < 1e-9,
             qPrintable(QString::number(filter->GetValue(3, m_field))));
}

void TestSolutionDataFilter::unboundStepsCopyTheSamples()
{
    CSolutionDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 3);
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    // The step range below decides the times once this binding is off.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 2);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 4);
    // Both limits belong to the range and steps count from 1, so 2 to 4 means three times.
    QCOMPARE(filter->GetSampleTimes(), QVector<double>({2.0, 3.0, 4.0}));
    QCOMPARE(filter->GetSamplesPerTime(), qint64(3));
    QCOMPARE(filter->GetTotalSamples(), qint64(9));
    // Samples are stored time after time: sample s is point s % 3 at the (s / 3)-th chosen time.
    // Distance and index therefore start over with each time, while the time column stays the same
    // for three samples.
    QCOMPARE(filter->GetColumnValuesInRange(-18, QPoint(0, 8), false),
             QVector<double>({0, 2, 4, 0, 2, 4, 0, 2, 4}));
    QCOMPARE(filter->GetColumnValuesInRange(-2, QPoint(0, 8), false),
             QVector<double>({0, 1, 2, 0, 1, 2, 0, 1, 2}));
    QCOMPARE(filter->GetColumnValuesInRange(-10, QPoint(0, 8), false),
             QVector<double>({2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // Sample 4 is point 1 of the second chosen time, which has time 3 and the number 30 given to
    // AddTimeStep.
    QCOMPARE(filter->GetValue(4, -8), 3.0);
    QCOMPARE(filter->GetValue(4, -9), 30.0);
    QVector<double> expected;
    // Three samples between x = 0 and x = 4 sit on nodes 1, 3 and 5, giving 200, 220, 240, then
    // 300, 320, 340, then 400, 420, 440.
    for (double time : {2.0, 3.0, 4.0})
        expected << RowField(1, time) << RowField(3, time) << RowField(5, time);
    QCOMPARE(filter->GetColumnValuesInRange(m_field, QPoint(0, 8), false), expected);
    // Single values and whole ranges are read by different calls, and both have to agree for
    // samples at different times.
    for (int s = 0; s < 9; ++s)
        QCOMPARE(filter->GetValue(s, m_field), expected.at(s));
    // The view's time no longer moves the samples.
    CSimulationManager::Instance()->SetSimulationTime(kSolutionViewer, Simulation(), 1.0);
    QCOMPARE(filter->GetTotalSamples(), qint64(9));
}

// A count from a damaged file is held to the sheet's largest.
void TestSolutionDataFilter::storedSampleCountIsBounded()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    // The number does not fit into 32 bits, so it would be mangled before the limit applied if it
    // were narrowed on the way.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 4000000000LL);
    QCOMPARE(filter->GetTotalSamples(), qint64(10000));
    // The limit changes the spacing and not the line: the last of the 10000 samples is still the
    // second point.
    QCOMPARE(filter->GetSamplePoints().last(), DVector3D(4, 0, 0));
    // A negative count gives an empty table.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), -7);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
}

void TestSolutionDataFilter::filterTypeColumnReadsSeven()
{
    CSolutionDataFilter *filter = MakeFilter();
    // No points are set, so none of these samples exists; an ordinary column would answer 999999.
    // This one gives 7 whatever the sample.
    for (qint64 sample : {qint64(-3), qint64(0), qint64(12345)})
        QCOMPARE(filter->GetValue(sample, 999999), 7.0);
    QVERIFY(filter->IsNumericColumn(999999));
    QCOMPARE(filter->GetColumnName(999999), QStringLiteral("Filter Type"));
}

void TestSolutionDataFilter::columns()
{
    CSolutionDataFilter *filter = MakeFilter();
    const QVector<qint64> ids = filter->GetColumnIds();
    // The column order counts here: x, y, z and the distance come first, and the filter type
    // closes the list.
    QCOMPARE(ids.mid(0, 4), QVector<qint64>({-5, -6, -7, -18}));
    QVERIFY(ids.contains(m_field));
    // Fields named like a coordinate are dropped from the list, because the built-in columns
    // already use those names.
    for (qint64 coordinate : m_coordinateFields)
        QVERIFY(!ids.contains(coordinate));
    // The index column is not offered in the list, yet it can be named and read through its id, as
    // the checks below do.
    QVERIFY(!ids.contains(-2));
    QCOMPARE(ids.last(), qint64(999999));
    QCOMPARE(filter->GetColumnName(-2), QStringLiteral("Index"));
    QCOMPARE(filter->GetColumnName(-18), QStringLiteral("R (arc length)"));
    QCOMPARE(filter->GetColumnName(m_field), QStringLiteral("p"));
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    QCOMPARE(filter->GetValue(3, -2), 3.0);
    // The sample exists, but -3 is not a column that can be read, so the answer is the same 999999
    // as for a missing sample.
    QCOMPARE(filter->GetValue(3, -3), 999999.0);
}

void TestSolutionDataFilter::timeColumnsOnlyWithSeveralSteps()
{
    CSolutionDataFilter *several = MakeFilter();
    QVERIFY(several->GetColumnIds().contains(-10));
    // The row has four steps, so the time binding is offered to the user.
    QVERIFY(!several->GetPropertyConst(QStringLiteral("BindToCurrentTime")).GetBool(QStringLiteral("IsHiddenData"),
                                                                                      false));

    // A simulation with a single step needs no choice of time. It gets a view of its own, so that
    // removing that view at the end leaves the fixture's simulation alone.
    CBlockSimulation *steady = new CBlockSimulation;
    const qint64 steadyViewer = kSolutionViewer + 1;
    const qint64 steadyId = CSimulationManager::Instance()->AddSimulation(steady, steadyViewer);
    steady->AddTimeStep(0.0, 0);
    // No item was added to this simulation; the columns must still be listed without one.
    auto *filter = new CSolutionDataFilter(steadyId, steadyViewer, 1, true);
    QVERIFY(!filter->GetColumnIds().contains(-8));
    QVERIFY(!filter->GetColumnIds().contains(-10));
    // The fallback is false, so the property has to carry the hidden flag itself to pass.
    QVERIFY(filter->GetPropertyConst(QStringLiteral("TimeIndexMax")).GetBool(QStringLiteral("IsHiddenData"), false));
    // The filter goes before the view whose simulation it refers to.
    m_manager->DeleteDataFilter(filter->GetId());
    CSimulationManager::Instance()->RemoveViewer(steadyViewer);
}

void TestSolutionDataFilter::picks_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<bool>("accepted");
    // The row spans 4 in x: 1 % is 0.04.
    QTest::newRow("2 % beyond x max") << DVector3D(4.08, 0, 0) << false;
    QTest::newRow("0.5 % beyond x max") << DVector3D(4.02, 0, 0) << true;
    // The row has no thickness in y or z, so a limit taken per axis would refuse any offset there.
    // The limit comes from the span of 4 instead: 0.08 beside the row is refused and 0.02 is
    // accepted.
    QTest::newRow("2 % beside in y") << DVector3D(2, -0.08, 0) << false;
    QTest::newRow("0.5 % beside in z") << DVector3D(2, 0, 0.02) << true;
    QTest::newRow("inside") << DVector3D(1.25, 0, 0) << true;
}

void TestSolutionDataFilter::picks()
{
    QFETCH(DVector3D, point);
    QFETCH(bool, accepted);
    CSolutionDataFilter *filter = MakeFilter();
    // The second point is set beforehand, so that an accepted pick of the first completes the line
    // and samples appear at once.
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("4, 0, 0"));
    // The listener goes with the test; a pick still pending ends later.
    QObject listener;
    // Records each receiver announced by the filter: the filter itself when it starts waiting for
    // a click, and null when it stops.
    QVector<IMouseClickReceiver *> receivers;
    connect(filter, &CDataFilter::SignalMouseClickReceiver, &listener,
            [&receivers](IMouseClickReceiver *receiver) { receivers << receiver; });

    filter->OnPropertyButtonClicked(QStringLiteral("Point1"));
    // The pick mode is 0 while waiting for Point1, 1 for Point2 and -1 when idle.
    QCOMPARE(filter->GetPickMode(), qint64(0));
    QCOMPARE(receivers, QVector<IMouseClickReceiver *>({filter}));
    filter->PointPicked(point, IVector3D());
    if (!accepted) {
        // A refused point changes nothing: the filter keeps waiting for Point1, sends no further
        // signal and has no samples, so the user can click again.
        QCOMPARE(filter->GetPickMode(), qint64(0));
        QCOMPARE(receivers.size(), 1);
        QVERIFY(!filter->IsPoint1Set());
        QCOMPARE(filter->GetTotalSamples(), qint64(0));
        return;
    }
    QCOMPARE(filter->GetPickMode(), qint64(-1));
    QCOMPARE(receivers.last(), nullptr);
    // The point keeps the picked coordinates as they are; the property text beside it is written
    // with five decimals, such as "1.25000, 0.00000, 0.00000".
    QCOMPARE(filter->GetPoint1(), point);
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Point1"), QString()),
             QStringLiteral("%1, %2, %3").arg(point.x, 0, 'f', 5).arg(point.y, 0, 'f', 5).arg(point.z, 0, 'f', 5));
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    QCOMPARE(filter->GetSamplePoints().first(), point);

    // A second pick of the same point replaces it.
    filter->OnPropertyButtonClicked(QStringLiteral("Point1"));
    // The earlier pick ended the waiting, so the button has to be clicked again before another
    // point is taken.
    filter->PointPicked(DVector3D(0, 0, 0), IVector3D());
    QCOMPARE(filter->GetSamplePoints().first(), DVector3D(0, 0, 0));
}

void TestSolutionDataFilter::pickButtonTwiceEndsIdle()
{
    CSolutionDataFilter *filter = MakeFilter();
    // The listener goes with the test; a pick still pending ends later.
    QObject listener;
    QVector<IMouseClickReceiver *> receivers;
    connect(filter, &CDataFilter::SignalMouseClickReceiver, &listener,
            [&receivers](IMouseClickReceiver *receiver) { receivers << receiver; });
    filter->OnPropertyButtonClicked(QStringLiteral("Point1"));
    // A second click on the same button cancels the pick, which announces null and leaves the mode
    // idle.
    filter->OnPropertyButtonClicked(QStringLiteral("Point1"));
    QCOMPARE(filter->GetPickMode(), qint64(-1));
    QCOMPARE(receivers, QVector<IMouseClickReceiver *>({filter, nullptr}));
    // The other button switches the target; a pick then fills Point2.
    filter->OnPropertyButtonClicked(QStringLiteral("Point1"));
    filter->OnPropertyButtonClicked(QStringLiteral("Point2"));
    QCOMPARE(filter->GetPickMode(), qint64(1));
    filter->PointPicked(DVector3D(3, 0, 0), IVector3D());
    // The pick belongs to the button clicked last, so Point1 keeps neither a point nor a text from
    // the abandoned pick.
    QVERIFY(filter->IsPoint2Set());
    QVERIFY(!filter->IsPoint1Set());
    QVERIFY(filter->GetPropertyString(QStringLiteral("Point1"), QString()).isEmpty());
}

void TestSolutionDataFilter::anotherPropertyEndsThePick()
{
    CSolutionDataFilter *filter = MakeFilter();
    // The listener goes with the test; a pick still pending ends later.
    QObject listener;
    QVector<IMouseClickReceiver *> receivers;
    connect(filter, &CDataFilter::SignalMouseClickReceiver, &listener,
            [&receivers](IMouseClickReceiver *receiver) { receivers << receiver; });
    filter->OnPropertyButtonClicked(QStringLiteral("Point2"));
    // A sample count leaves it waiting; the sample count property does not.
    filter->SetPropertyInt(QStringLiteral("TotalSamples"), 3);
    // TotalSamples is a result shown to the user and not an input, so writing it does not disturb
    // the pick.
    QCOMPARE(filter->GetPickMode(), qint64(1));
    // An edit of an input property ends the pick and takes the click receiver back.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 7);
    QCOMPARE(filter->GetPickMode(), qint64(-1));
    QCOMPARE(receivers.last(), nullptr);
}

void TestSolutionDataFilter::typedPointResamples()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    // The spy starts after the line is set, so it counts only what the later edits send out.
    QSignalSpy changed(filter, &CDataFilter::SignalSampleDataChanged);
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("2, 0, 0"));
    QCOMPARE(filter->GetPoint2(), DVector3D(2, 0, 0));
    QCOMPARE(filter->GetSamplePoints().last(), DVector3D(2, 0, 0));
    QVERIFY(!changed.isEmpty());
    // Cleared so that the last check concerns the empty text alone.
    changed.clear();
    // An empty text is no point: the old point and samples stay, and no change is announced.
    filter->SetPropertyValue(QStringLiteral("Point2"), QString());
    QCOMPARE(filter->GetPoint2(), DVector3D(2, 0, 0));
    QCOMPARE(filter->GetSamplePoints().last(), DVector3D(2, 0, 0));
    QVERIFY(changed.isEmpty());
}

void TestSolutionDataFilter::viewAidsFollowVisibility()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    QVERIFY(!filter->GetSampleCloud());
    QVERIFY(!filter->GetLineDrawable());
    // Showing the filter does not build the drawables by itself; they appear with the next change
    // of the samples, here the new first point.
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    QVERIFY(!filter->GetSampleCloud());
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("1, 0, 0"));
    QVERIFY(filter->GetSampleCloud());
    // The cloud shows the samples, while the line and the second cloud use the two end points.
    QCOMPARE(filter->GetSampleCloud()->GetPoints(), filter->GetSamplePoints());
    QCOMPARE(filter->GetSampleCloud()->GetWireframeColor(), QColor(0x00, 0xAA, 0xFF));
    QVERIFY(filter->GetLineDrawable());
    QCOMPARE(filter->GetLineDrawable()->GetPoints(), QVector<DVector3D>({DVector3D(1, 0, 0), DVector3D(4, 0, 0)}));
    QCOMPARE(filter->GetLineDrawable()->GetWireframeColor(), QColor(Qt::green));
    QCOMPARE(filter->GetLineDrawable()->GetLineThickness(), 3.0);
    QCOMPARE(filter->GetEndPointCloud()->GetPoints(),
             QVector<DVector3D>({DVector3D(1, 0, 0), DVector3D(4, 0, 0)}));
    QCOMPARE(filter->GetEndPointCloud()->GetWireframeColor(), QColor(Qt::red));
    // Listed in the view's drawables, and gone with the filter.
    const IDrawable *cloud = filter->GetSampleCloud();
    QVERIFY(CDrawableManager::Instance()->GetDrawables(kSolutionViewer, Simulation()).contains(
        const_cast<IDrawable *>(cloud)));

    // With the aids already built, a moved point has to reach both the line and the sample cloud.
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("3, 0, 0"));
    QCOMPARE(filter->GetLineDrawable()->GetPoints().last(), DVector3D(3, 0, 0));
    QCOMPARE(filter->GetSampleCloud()->GetPoints(), filter->GetSamplePoints());

    m_manager->DeleteDataFilter(filter->GetId());
    QVERIFY(!CDrawableManager::Instance()->GetDrawables(kSolutionViewer, Simulation()).contains(
        const_cast<IDrawable *>(cloud)));
}

void TestSolutionDataFilter::selectedSampleMarker()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    // The marker is created by the first selection and not together with the samples.
    QVERIFY(!filter->GetSelectedMarker());
    filter->SelectSamples({3, 1}, -1);
    CPointDrawable *marker = filter->GetSelectedMarker();
    QVERIFY(marker);
    // Of samples 3 and 1 the marker takes 1, at x = 1, and further down it takes 2 out of 4 and 2.
    // The order in the list alone does not put the first entry under the marker.
    QCOMPARE(marker->GetPoint(), DVector3D(1, 0, 0));
    QCOMPARE(marker->GetWireframeColor(), QColor(Qt::yellow));
    QCOMPARE(marker->GetShadeColor(), QColor(Qt::yellow));
    // Five larger than the preferred point size, so that the marker stands out over the sample
    // below it; with the fallback of 8 that makes 13.
    QCOMPARE(marker->GetPointSize(),
             double(CPreferences::Instance()->GetInt64(QStringLiteral("Display.PointSize"), 8) + 5));
    QVERIFY(marker->IsVisible());
    filter->SelectSamples({4, 2}, -1);
    // A new selection moves the existing marker, so a pointer to it stays good between selections.
    QCOMPARE(filter->GetSelectedMarker(), marker);
    QCOMPARE(marker->GetPoint(), DVector3D(2, 0, 0));
    // A sample beyond the table selects nothing: the marker hides.
    filter->SelectSamples({9}, -1);
    QVERIFY(!marker->IsVisible());
}

void TestSolutionDataFilter::rangeFiltersAreCountedNotApplied()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    // The range 0 to 1 in x covers just the samples at x = 0 and x = 1, so applying it would leave
    // two of the five.
    filter->SetColumnRange(-5, QPointF(0.0, 1.0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RangeFiltering"), -1), qint64(1));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(5));
    for (int s = 0; s < 5; ++s)
        QVERIFY(filter->IsSampleVisible(s));
    // Even the call with its last argument set to true returns all five values.
    QCOMPARE(filter->GetColumnValuesInRange(-5, QPoint(0, 4), true).size(), 5);
}

void TestSolutionDataFilter::loadShowsTheItemGrid()
{
    CSolutionDataFilter *filter = MakeFilter();
    // Five samples between these points lie at x = 0.5, 1.25, 2, 2.75 and 3.5. Except for the
    // middle one they miss the nodes, so the samples after loading can be told from the saved
    // ones.
    SetLine(*filter, DVector3D(0.5, 0, 0), DVector3D(3.5, 0, 0));
    filter->SetColumnRange(m_field, QPointF(0.0, 50.0));
    const QByteArray bytes = filter->Save();

    auto *restored = new CSolutionDataFilter(Simulation(), kSolutionViewer, kSolutionItem, true);
    QVERIFY(restored->Load(bytes, 1.7));
    // The link to the selectable is not restored; the filter works from the simulation, viewer and
    // item given to its constructor.
    QCOMPARE(restored->GetSelectableId(), qint64(-1));
    QCOMPARE(restored->GetTotalSamples(), qint64(5));
    QVector<DVector3D> nodes;
    for (int i = 0; i < 5; ++i)
        nodes << DVector3D(i, 0, 0);
    // The loaded filter samples the five nodes of the item and not the saved line.
    QCOMPARE(restored->GetSamplePoints(), nodes);
    QCOMPARE(restored->GetValue(2, -2), 2.0);
    // The point texts come back for display, but the points count as unset and hold NaN until they
    // are given again.
    QVERIFY(!restored->IsPoint1Set() && !restored->IsPoint2Set());
    QVERIFY(std::isnan(restored->GetPoint1().x));
    QCOMPARE(restored->GetPropertyString(QStringLiteral("Point1"), QString()), QStringLiteral("0.5, 0, 0"));
    QCOMPARE(restored->GetRangeFilterColumnIds(), QVector<qint64>({m_field}));
    // Until both points are picked or typed again, a change leaves no sample.
    restored->SetPropertyInt(QStringLiteral("NumSamples"), 3);
    // Any resampling now starts from two unset points, so the node samples disappear and values
    // read 999999.
    QCOMPARE(restored->GetTotalSamples(), qint64(0));
    QCOMPARE(restored->GetValue(0, -5), 999999.0);
    QVERIFY(restored->GetSelectedSamples().isEmpty());
    // A restored filter takes any picked point.
    restored->OnPropertyButtonClicked(QStringLiteral("Point1"));
    // The point lies far outside the row, where the filter in picks() would refuse it; without a
    // selectable that limit does not apply.
    restored->PointPicked(DVector3D(100, 0, 0), IVector3D());
    QVERIFY(restored->IsPoint1Set());
}

void TestSolutionDataFilter::corruptedBytesDoNotLoad()
{
    CSolutionDataFilter *filter = MakeFilter();
    SetLine(*filter, DVector3D(0, 0, 0), DVector3D(4, 0, 0));
    filter->SetColumnRange(-5, QPointF(0.0, 1.0));
    const QByteArray bytes = filter->Save();
    auto *restored = new CSolutionDataFilter(Simulation(), kSolutionViewer, kSolutionItem, true);
    // Nothing at all, a few bytes, and half of the data. The same filter takes all three in turn,
    // so a refused load must leave it empty and able to try again.
    for (int cut : {0, 3, bytes.size() / 2}) {
        QVERIFY(!restored->Load(bytes.left(cut), 1.7));
        QCOMPARE(restored->GetTotalSamples(), qint64(0));
    }
}

void TestSolutionDataFilter::intersectionChoiceLists()
{
    CSolutionDataFilter *filter = MakeFilter();
    // Both kinds only in another view: the lists fall back to every view.
    const qint64 otherViewer = kSolutionViewer + 2;
    // Lives on the stack, so it is gone when the test returns, before cleanup() removes the
    // simulation.
    CTestSelectable bc(2, Simulation(), otherViewer, kSolutionItem, true);
    CCoordinateSurfaceSelectable section(4, Simulation(), otherViewer, -1, true);
    // Expected messages have to be announced before the change that causes them, and they must
    // match to the letter. Each carries the number found in the other views, here one.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("CSolutionDataFilter::populateBCComboBox: no BCs in "
                                                                 "view %1 for sim %2 - falling back to all views "
                                                                 "( 1 found)")
                                                      .arg(kSolutionViewer)
                                                      .arg(Simulation())));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("CSolutionDataFilter::populateCoordSurfComboBox: no coord surfaces "
                                                   "in view %1 for sim %2 - falling back to all views ( 1 found)")
                                        .arg(kSolutionViewer)
                                        .arg(Simulation())));
    filter->SetPropertyInt(QStringLiteral("Type"), 1);
    QCOMPARE(filter->GetBCChoices(), QVector<qint64>({bc.GetSelectableId()}));
    // The first entry of the list becomes the selection without any further step.
    QCOMPARE(filter->GetBCSelectableId(), bc.GetSelectableId());
    QCOMPARE(filter->GetCoordinateSurfaceChoices(), QVector<qint64>({section.GetSelectableId()}));
    const QStringList entries =
        filter->GetPropertyConst(QStringLiteral("BCSelection")).GetStringList(QStringLiteral("PossibleValues"), {});
    const QString text = bc.GetColumnText(0);
    // A selectable without a text of its own is listed as "BC" and its id, so no entry is blank.
    QCOMPARE(entries, QStringList({text.isEmpty() ? QStringLiteral("BC %1").arg(bc.GetSelectableId()) : text}));
    // The fallback is true, so a property without the flag would fail here. Changing the type
    // hides the inputs of the line and shows those of the cut.
    QVERIFY(!filter->GetPropertyConst(QStringLiteral("Point1")).GetBool(QStringLiteral("IsVisible"), true));
    QVERIFY(filter->GetPropertyConst(QStringLiteral("BCSelection")).GetBool(QStringLiteral("IsVisible"), true));

    // Back to the line: its points show again.
    filter->SetPropertyInt(QStringLiteral("Type"), 0);
    QVERIFY(filter->GetPropertyConst(QStringLiteral("Point1")).GetBool(QStringLiteral("IsVisible"), true));
}

void TestSolutionDataFilter::encodedColumnsRoundTrip_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("decoded");
    // Built-in columns, the filter type and plain variable ids come back as they went in; only ids
    // of -100 and below are looked up in the name list.
    QTest::newRow("x") << qint64(-5) << qint64(-5);
    QTest::newRow("header") << qint64(999999) << qint64(999999);
    QTest::newRow("variable") << qint64(12) << qint64(12);
    // -100 - k names entry k of the name list: "Y" is entry 1.
    QTest::newRow("listed name") << qint64(-101) << qint64(-101);
    // This stands for entry 99900, which the list does not have, so decoding gives -1 and no
    // column.
    QTest::newRow("beyond the list") << qint64(-100000) << qint64(-1);
}

void TestSolutionDataFilter::encodedColumnsRoundTrip()
{
    QFETCH(qint64, column);
    QFETCH(qint64, decoded);
    CSolutionDataFilter *filter = MakeFilter();
    // The coordinate names lead the list in fixed places, which is why the row for -101 can count
    // on "Y" being there.
    QCOMPARE(filter->GetVariableNameList().mid(0, 3), QStringList({"X", "Y", "Z"}));
    QVERIFY(filter->GetVariableNameList().contains(QStringLiteral("p")));
    // The row has a field "X" as well, and the name must still be listed once.
    QCOMPARE(filter->GetVariableNameList().count(QStringLiteral("X")), 1);
    QCOMPARE(filter->DecodeColumnId(filter->EncodeColumnId(column)), decoded);
    // A single byte is too short for an encoded column and decodes to -1.
    QCOMPARE(filter->DecodeColumnId(QByteArray("\x01", 1)), qint64(-1));
}

QTEST_MAIN(TestSolutionDataFilter)
#include "tst_solutiondatafilter.moc"
