// The plane-intersect filter over real curvilinear blocks: the sample layout
// per time slot and cut item, the arc length, the values at the cut points,
// the hole filter, the reuse of cuts, the sampleSlots, and the saved bytes.

#include "analysis/analyzeitemdata.h"
#include "analysis/filters/datafiltermanager.h"
#include "frame/framedocumenthost.h"
#include "planeintersectfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
// The fixture, the filters and the simulation manager calls share this viewer id. Tests that need
// a different viewer derive it as this value plus 1 or plus 5, so those neighbouring ids have to
// stay unused by the fixture.
const qint64 kPlaneFilterViewer = 93;

// A simulation whose new plane intersections cut a fixed list.
class CDefaultItemsSimulation : public CBlockSimulation
{
public:
    // Stands in for the simulation's own choice of items. It notes which viewer asked before it
    // answers, so a test can check both that the filter asked and that it passed its own viewer
    // id.
    QVector<qint64> GetDefaultIntersectedItems(qint64 viewerId) const override
    {
        askedViewer = viewerId;
        return defaults;
    }
    QVector<qint64> defaults;
    // Mutable because the const override writes it. The start value -1 is no viewer id used here,
    // so a filter that never asked shows up in the comparison.
    mutable qint64 askedViewer = -1;
};
} // namespace

// Each test works on a fresh manager and fresh blocks: it adds blocks with their times, builds a
// filter over them with MakeFilter, moves the plane through filter properties, and then reads
// samples back. Blocks have to be added before the filter, since their selectable ids go into its
// constructor. The filter is reached through a raw pointer that the tests don't delete.
class TestPlaneIntersectDataFilter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, but init and cleanup around every test function and again for
    // each row of a _data slot, so no row sees blocks or filters left by the row before.
    void initTestCase();
    void init();
    void cleanup();

    void boundToCurrentTime();
    void unboundStepsMakeSlots();
    void arcLengthAcrossCutItems();
    void valuesOfLinearField();
    void emptyItemList_data();
    void emptyItemList();
    void holeFilter_data();
    void holeFilter();
    void rangeOutsideSamplesIsClamped_data();
    void rangeOutsideSamplesIsClamped();
    void cutsAreReused();
    void deletedItemLeavesList();
    void updatedItemIsCutAgain();
    void timeChangeFollowedWhenBound_data();
    void timeChangeFollowedWhenBound();
    void saveAndLoad();
    void cutBytesRefused();
    void defaultItemsOfSimulation();
    void registersWhenWhole();
    void madeForDroppedSelectables();
    void simulationGone();
    void closedSimulationLeavesNoSubjects();

private:
    CPlaneIntersectDataFilter *MakeFilter(const QVector<qint64> &items);
    // "X Plane" at x = value.
    static void CutAtX(CPlaneIntersectDataFilter &filter, double value);

    // Its address is handed to DocumentHost::Install, so it has to live as long as the tests run.
    // Being a member of the test object gives it that lifetime.
    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    // Left to the destructor, this would go before m_manager, as members are destroyed in reverse
    // order. The cleanup slot therefore resets both by hand in the order it needs.
    std::unique_ptr<CPlaneBlocks> m_blocks;
};

void TestPlaneIntersectDataFilter::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestPlaneIntersectDataFilter::init()
{
    // The manager has to be there before a test calls MakeFilter, because those filters register
    // with it.
    m_manager = std::make_unique<CDataFilterManager>();
    m_blocks = std::make_unique<CPlaneBlocks>(kPlaneFilterViewer);
    // A failed check in init makes Qt Test skip the test function, so no test goes on with a
    // fixture that could not be built.
    QVERIFY(m_blocks->IsValid());
}

void TestPlaneIntersectDataFilter::cleanup()
{
    // The manager goes first, while the simulation and the selectables that its filters refer to
    // still exist.
    m_manager.reset();
    m_blocks.reset();
}

CPlaneIntersectDataFilter *TestPlaneIntersectDataFilter::MakeFilter(const QVector<qint64> &items)
{
    // The last argument registers the filter: registersWhenWhole finds a filter made here in the
    // manager by its id. Tests that build a filter on the stack pass false instead.
    return new CPlaneIntersectDataFilter(m_blocks->SimulationId(), kPlaneFilterViewer, items, true);
}

void TestPlaneIntersectDataFilter::CutAtX(CPlaneIntersectDataFilter &filter, double value)
{
    // The normal is chosen first and the value set last, so that the value counts along x and is
    // the final word on where the plane lies.
    EditPlaneProperty(filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    // Properties are edited as text. Seventeen significant digits bring any double back unchanged:
    // 3.6 travels as 3.6000000000000001 and reads back as the same number.
    EditPlaneProperty(filter, QStringLiteral("PlaneValue"), QString::number(value, 'g', 17));
}

// ---- Layout ------------------------------------------------------------------------------

void TestPlaneIntersectDataFilter::boundToCurrentTime()
{
    m_blocks->AddBlocks(2, {0.0, 1.0, 2.0}, false);
    // The time is set before the filter is built, so the filter has to pick up time 1 by itself
    // rather than follow a change.
    CSimulationManager::Instance()->SetSimulationTime(kPlaneFilterViewer, m_blocks->SimulationId(), 1.0);
    // SelectableId counts from 1, while the cut item stored with a sample is a position in this
    // list and counts from 0. Samples of SelectableId(2) therefore carry cut item 1.
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    CutAtX(*filter, 2.5);
    // Three time steps exist, but a filter bound to the current time cuts at that one time only.
    QCOMPARE(filter->GetIntersectorCount(), 1);
    QCOMPARE(filter->GetSampleTimes(), QVector<double>{1.0});
    const CPlaneIntersector *intersector = filter->GetIntersector(0);
    QCOMPARE(intersector->GetTime(), 1.0);
    // Both blocks must give several points, or the loop below could pass with little or nothing to
    // compare.
    QVERIFY(intersector->GetPoints().at(0).size() > 3 && intersector->GetPoints().at(1).size() > 3);
    QCOMPARE(filter->GetTotalSamples(), intersector->GetTotalPointCount());
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), filter->GetTotalSamples());
    // Cut item by cut item, each in its point order.
    int s = 0;
    // The sample index s is not reset between items. If the first block gives 6 points, they are
    // samples 0 to 5, and point 0 of the second block is sample 6.
    for (int item = 0; item < 2; ++item) {
        for (int p = 0; p < intersector->GetPoints().at(item).size(); ++p, ++s) {
            QCOMPARE(filter->GetSampleTimeSlots().at(s), qint64(0));
            QCOMPARE(filter->GetSampleCutItems().at(s), qint64(item));
            QCOMPARE(filter->GetSamplePointIndices().at(s), qint64(p));
            // Column -5 is the x coordinate, read here for one sample at a time and compared with
            // the point the intersector holds.
            QCOMPARE(filter->GetValue(s, -5), intersector->GetPoints().at(item).at(p).x);
        }
    }
    // At time 1 the blocks moved 1 along x: the cut meets the moved nodes.
    for (const double x : filter->GetColumnValues(-5, false))
        QVERIFY(PlaneNear(x, 2.5));
}

void TestPlaneIntersectDataFilter::unboundStepsMakeSlots()
{
    m_blocks->AddBlocks(1, {0.0, 0.5, 1.0, 1.5}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    CutAtX(*filter, 3.5);
    // Unbinding makes the filter use its range of time indices in place of the current time.
    EditPlaneProperty(*filter, QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    EditPlaneProperty(*filter, QStringLiteral("TimeIndexMin"), QStringLiteral("2"));
    // Time indices count from 1 and both ends are included. Of the times 0, 0.5, 1 and 1.5, the
    // range 2 to 4 picks the last three, which become slots 0, 1 and 2.
    EditPlaneProperty(*filter, QStringLiteral("TimeIndexMax"), QStringLiteral("4"));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5, 1.0, 1.5}));
    QCOMPARE(filter->GetIntersectorCount(), 3);
    qint64 total = 0;
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(filter->GetIntersector(slot)->GetTime(), filter->GetSampleTimes().at(slot));
        total += filter->GetIntersector(slot)->GetTotalPointCount();
    }
    QCOMPARE(filter->GetTotalSamples(), total);

    const QVector<qint64> &sampleSlots = filter->GetSampleTimeSlots();
    const QVector<double> arcs = filter->GetArcLengths();
    // Columns -8, -9 and -10 describe the time of a sample: the time index, the step's code and
    // the time itself. The fixture's codes are 100 times the index.
    const QVector<double> steps = filter->GetColumnValues(-8, false);
    const QVector<double> codes = filter->GetColumnValues(-9, false);
    const QVector<double> times = filter->GetColumnValues(-10, false);
    QCOMPARE(sampleSlots.first(), qint64(0));
    for (int s = 0; s < sampleSlots.size(); ++s) {
        const int slot = int(sampleSlots.at(s));
        // Slots never step back along the samples, so the samples of one time lie together in one
        // run.
        QVERIFY(s == 0 || sampleSlots.at(s - 1) <= slot);
        // The arc length starts again at 0 with the first sample of a slot and can only grow or
        // stay level within it. Without the restart, the distance would run on from one time to
        // the next.
        if (s == 0 || sampleSlots.at(s - 1) != slot)
            QCOMPARE(arcs.at(s), 0.0);
        else
            QVERIFY(arcs.at(s) >= arcs.at(s - 1));
        // Slot 0 is time index 2 because the range starts there. It expects index 2, code 200 and
        // time 0.5, and slot 2 expects 4, 400 and 1.5.
        QCOMPARE(steps.at(s), double(slot + 2));
        QCOMPARE(codes.at(s), double(100 * (slot + 2)));
        QCOMPARE(times.at(s), 0.5 * (slot + 1));
        // Reading one value and reading the whole column have to agree.
        QCOMPARE(filter->GetValue(s, -8), steps.at(s));
    }
    // Every time slot is there.
    QCOMPARE(sampleSlots.last(), qint64(2));
}

void TestPlaneIntersectDataFilter::arcLengthAcrossCutItems()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    CutAtX(*filter, 2.5);
    const CPlaneIntersector *intersector = filter->GetIntersector(0);
    const QVector<DVector3D> &first = intersector->GetPoints().at(0);
    const QVector<DVector3D> &second = intersector->GetPoints().at(1);
    // The first block needs two points to have a length at all, and the second needs one point to
    // jump to.
    QVERIFY(first.size() > 1 && !second.isEmpty());
    const QVector<double> arcs = filter->GetColumnValues(-18, false);
    QCOMPARE(arcs.size(), first.size() + second.size());
    double expected = 0.0;
    // The length is summed again from the points themselves: p starts at 1 because a segment needs
    // a point before it.
    for (int p = 1; p < first.size(); ++p)
        expected += (first.at(p) - first.at(p - 1)).Length();
    // The index of the first block's last sample. With 5 points it is 4, and the second block
    // begins at sample 5, which is last + 1.
    const int last = first.size() - 1;
    QVERIFY(PlaneNear(arcs.at(last), expected));
    // Blocks 10 apart along z: the jump is the straight distance.
    const double jump = (second.first() - first.last()).Length();
    // The gap between the blocks has to be long enough to notice; with a jump near 0 the next
    // check would hold even if the jump were left out of the arc length.
    QVERIFY(jump > 5.0);
    QVERIFY(PlaneNear(arcs.at(last + 1), arcs.at(last) + jump));
    QCOMPARE(filter->GetValue(last + 1, -18), arcs.at(last + 1));
    // An index beyond the last sample gives 999999.0 rather than an error.
    QCOMPARE(filter->GetValue(arcs.size() + 3, -18), 999999.0);
}

// ---- Values ----------------------------------------------------------------------------

void TestPlaneIntersectDataFilter::valuesOfLinearField()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    // Oblique, so that the cut crosses edges of every direction.
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("3"));
    EditPlaneProperty(*filter, QStringLiteral("NormalX"), QStringLiteral("1"));
    EditPlaneProperty(*filter, QStringLiteral("NormalY"), QStringLiteral("0.5"));
    EditPlaneProperty(*filter, QStringLiteral("NormalZ"), QStringLiteral("0.1"));
    const qint64 n = filter->GetTotalSamples();
    // Guards against a plane that misses the blocks, which would leave the loop with nothing to
    // check.
    QVERIFY(n > 10);
    const qint64 f = m_blocks->fieldId;
    const QVector<double> x = filter->GetColumnValues(-5, false);
    const QVector<double> y = filter->GetColumnValues(-6, false);
    const QVector<double> z = filter->GetColumnValues(-7, false);
    const QVector<double> values = filter->GetColumnValues(f, false);
    QCOMPARE(values.size(), int(n));
    for (int s = 0; s < n; ++s) {
        // The field is 2x + 3y - z, so at (2, 1, 4) it is 4 + 3 - 4 = 3. Linear interpolation
        // along an edge reproduces a linear function, which is why a cut point's value can be
        // worked out from its coordinates alone.
        const double expected = 2.0 * x.at(s) + 3.0 * y.at(s) - z.at(s);
        // The tolerance leaves room for rounding only. It grows with the size of the value and
        // stays above 0 near 0: an expected value of 9 allows 1e-11.
        QVERIFY2(std::fabs(values.at(s) - expected) <= 1e-12 * (1.0 + std::fabs(expected)),
                 qPrintable(QString::number(s)));
        QCOMPARE(filter->GetValue(s, f), values.at(s));
        // As a column id, 999999 is a real column that holds 1 for each sample. As a returned
        // value, 999999.0 means there was nothing to read, so the two must not be mixed up.
        QCOMPARE(filter->GetValue(s, 999999), 1.0);
    }
    QCOMPARE(filter->GetColumnValues(999999, false), QVector<double>(int(n), 1.0));
    // Column -1 is no column, and index n in the next line is one past the last sample. Both give
    // 999999.0.
    QCOMPARE(filter->GetValue(0, -1), 999999.0);
    QCOMPARE(filter->GetValue(n, -5), 999999.0);
    // A whole column with the id -1 comes back empty, while the unknown variable id below gives a
    // full-length column of 999999.0. Callers can't rely on the length alone to tell a good column
    // from a bad one.
    QVERIFY(filter->GetColumnValues(-1, false).isEmpty());
    // A variable that does not exist.
    QCOMPARE(filter->GetColumnValues(f + 1000, false), QVector<double>(int(n), 999999.0));
}

void TestPlaneIntersectDataFilter::emptyItemList_data()
{
    // The number of time steps matters because it decides which columns the filter offers, even
    // with nothing to cut.
    QTest::addColumn<int>("steps");
    QTest::newRow("steady") << 1;
    QTest::newRow("transient") << 3;
}

void TestPlaneIntersectDataFilter::emptyItemList()
{
    QFETCH(int, steps);
    QVector<double> times;
    for (int t = 0; t < steps; ++t)
        times << double(t);
    m_blocks->AddBlocks(1, times, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({});
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QVERIFY(filter->GetIntersectedItems().isEmpty());
    QVector<qint64> expected{-5, -6, -7, -18};
    // The three time columns are listed only when there is more than one step. The order counts in
    // the comparison: with 3 steps they stand after the arc length and before the field.
    if (steps > 1)
        expected << -8 << -9 << -10;
    expected << m_blocks->fieldId << 999999;
    QCOMPARE(filter->GetColumnIds(), expected);
    QCOMPARE(filter->GetColumnName(-18), QStringLiteral("R (arc length)"));
    QCOMPARE(filter->GetColumnName(-7), QStringLiteral("Z"));
    QCOMPARE(filter->GetColumnName(m_blocks->fieldId), QStringLiteral("f"));
    // An unknown id has an empty name.
    QCOMPARE(filter->GetColumnName(-42), QString());
    QVERIFY(filter->GetColumnValues(-5, false).isEmpty());
    QVERIFY(filter->GetArcLengths().isEmpty());
}

// ---- Recount -----------------------------------------------------------------------------

void TestPlaneIntersectDataFilter::holeFilter_data()
{
    QTest::addColumn<bool>("withHoles");
    QTest::addColumn<bool>("ignoreHoles");
    QTest::addColumn<bool>("removes");
    // Samples are removed only when the blocks have a hole variable and the filter is told to
    // ignore holes. The other two rows take away one of these conditions, and nothing may be
    // removed.
    QTest::newRow("holes ignored") << true << true << true;
    QTest::newRow("holes shown") << true << false << false;
    QTest::newRow("no hole variable") << false << true << false;
}

void TestPlaneIntersectDataFilter::holeFilter()
{
    QFETCH(bool, withHoles);
    QFETCH(bool, ignoreHoles);
    QFETCH(bool, removes);
    m_blocks->AddBlocks(1, {0.0}, withHoles);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // Between the nodes of i = 4 and i = 5 for some rows, below them for others.
    CutAtX(*filter, 3.6);
    EditPlaneProperty(*filter, QStringLiteral("IgnoreHoles"), ignoreHoles ? QStringLiteral("1") : QStringLiteral("0"));
    const int n = int(filter->GetTotalSamples());
    QVERIFY(n > 0);
    // The second argument asks for visible samples only. With false, in the next line, the column
    // keeps its full length whatever the filters hide.
    const QVector<double> remaining = filter->GetColumnValues(-5, true);
    QCOMPARE(filter->GetColumnValues(-5, false).size(), n);
    if (!removes) {
        QCOMPARE(remaining.size(), n);
        return;
    }
    // Some samples must go and some must stay, so a filter that hides all or none of them fails
    // here.
    QVERIFY(remaining.size() < n);
    QVERIFY(!remaining.isEmpty());
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(remaining.size()));
    const QVector<double> holes = filter->GetColumnValues(m_blocks->holeId, false);
    // A hole value of 1 marks a sample that stays visible; one with another value is hidden.
    for (int s = 0; s < n; ++s)
        QCOMPARE(filter->IsSampleVisible(s), holes.at(s) == 1.0);

    // The hole filter works on what the kept list leaves, and range filters
    // apply after it.
    filter->KeepSamples({0, 1, 2, 3, 4, 5, 6, 7}, false);
    // Samples outside the kept list are hidden even where their hole value is 1.
    for (int s = 8; s < n; ++s)
        QVERIFY(!filter->IsSampleVisible(s));
    // The kept list names 8 samples, but the cut may give fewer, so the loop stops at whichever
    // end comes first.
    for (int s = 0; s < qMin(8, n); ++s)
        QCOMPARE(filter->IsSampleVisible(s), holes.at(s) == 1.0);
    // A range on y that lies far below the blocks hides all that was left. The values read next
    // are x, which shows that a range on one column hides the sample as a whole and not just that
    // column's value.
    filter->SetColumnRange(-6, QPointF(-1.0e9, -1.0e8));
    QCOMPARE(filter->GetColumnValues(-5, true).size(), 0);
}

void TestPlaneIntersectDataFilter::rangeOutsideSamplesIsClamped_data()
{
    QTest::addColumn<int>("first"); // from the end when negative
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("expected"); // -1: every sample
    // The start is moved up to sample 0 and the end down to the last sample, so the whole column
    // comes back. The test needs -1 here because the number of samples is known only after the
    // cut.
    QTest::newRow("before and beyond") << -5 << 1000000 << -1;
    // A range wholly past the end gives nothing and is not moved back onto the last sample.
    QTest::newRow("beyond only") << 1000000 << 1000005 << 0;
    QTest::newRow("reversed") << 3 << 1 << 0;
    // Both ends are included: -100 becomes 0, which leaves samples 0, 1 and 2, hence 3 values.
    QTest::newRow("start before") << -100 << 2 << 3;
}

void TestPlaneIntersectDataFilter::rangeOutsideSamplesIsClamped()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, expected);
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    CutAtX(*filter, 2.5);
    const int n = int(filter->GetTotalSamples());
    // The rows name sample indices up to 3, so there must be at least 4 samples for the expected
    // counts to hold.
    QVERIFY(n > 3);
    // Columns of different kinds have to clamp alike: a coordinate, the arc length, the time, a
    // variable and the constant. The time column answers here too, although a steady simulation
    // doesn't list it.
    for (qint64 column : {qint64(-5), qint64(-18), qint64(-10), m_blocks->fieldId, qint64(999999)}) {
        const QVector<double> values = filter->GetColumnValuesInRange(column, QPoint(first, last), false);
        QCOMPARE(values.size(), expected < 0 ? n : expected);
    }
}

// ---- Reuse of cuts -------------------------------------------------------------------

void TestPlaneIntersectDataFilter::cutsAreReused()
{
    m_blocks->AddBlocks(1, {0.0, 1.0, 2.0, 3.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    CutAtX(*filter, 3.5);
    EditPlaneProperty(*filter, QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    EditPlaneProperty(*filter, QStringLiteral("TimeIndexMax"), QStringLiteral("3"));
    QCOMPARE(filter->GetIntersectorCount(), 3);
    // The address is kept to show later that the same intersector object still serves slot 0, not
    // a new one that happens to hold equal points.
    const CPlaneIntersector *firstSlot = filter->GetIntersector(0);
    // Taken after the setup edits, which cut as well, so that later differences count only what
    // the steps below cause.
    const int cuts = m_blocks->Cuts();
    const qint64 total = filter->GetTotalSamples();

    // A range filter and the visibility change what is shown, not where the plane lies, so the cut
    // count has to stay the same.
    filter->SetColumnRange(-5, QPointF(0.0, 1.0));
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("1"));
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("0"));
    QCOMPARE(m_blocks->Cuts(), cuts);
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(filter->GetIntersector(slot)->CountPendingItems(), qint64(0));
        // There is one flag for the single cut item, and it is set in all three slots.
        QCOMPARE(filter->GetIntersector(slot)->GetDoneFlags(), QVector<bool>{true});
    }

    // One time more: one slot more, cut there only.
    EditPlaneProperty(*filter, QStringLiteral("TimeIndexMax"), QStringLiteral("4"));
    QCOMPARE(filter->GetIntersectorCount(), 4);
    QCOMPARE(filter->GetIntersector(0), firstSlot);
    // The three earlier slots keep their cuts. Making them all again would raise the count by 4
    // instead of 1.
    QCOMPARE(m_blocks->Cuts(), cuts + 1);
    QCOMPARE(filter->GetIntersector(3)->GetTime(), 3.0);
    QVERIFY(filter->GetTotalSamples() > total);
}

// ---- Slots --------------------------------------------------------------------------------

void TestPlaneIntersectDataFilter::deletedItemLeavesList()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    // The id is read while the selectable still exists, as it is gone further down.
    const qint64 second = m_blocks->SelectableId(2);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), second});
    // A plane across both blocks, away from the middle of either.
    CutAtX(*filter, 1.25);
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    // This is the only trigger: the test makes no call on the filter, which has to learn of the
    // deletion and drop the item by itself.
    m_blocks->selectables.pop_back();
    QCOMPARE(filter->GetIntersectedItems(), QVector<qint64>{m_blocks->SelectableId(1)});
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("IntersectedItems"), -1), qint64(1));
    QVERIFY(data.count() >= 1);
    // The plane stays where it was; the block left is cut there.
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 1.25);
    QVERIFY(filter->GetTotalSamples() > 0);
    // Cut items are positions in the list, so once the second entry is gone only 0 may remain. A
    // leftover 1 would point past the end of the list.
    for (const qint64 item : filter->GetSampleCutItems())
        QCOMPARE(item, qint64(0));
}

void TestPlaneIntersectDataFilter::updatedItemIsCutAgain()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    // Already in the middle: the recentring that follows an update moves
    // nothing, so only the update itself can ask for a cut.
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    // The cuts are counted per block, as a total could not show which of the two was cut again.
    const int firstCuts = m_blocks->selectables.at(0)->cuts;
    const int secondCuts = m_blocks->selectables.at(1)->cuts;
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    CSelectableManager::Instance()->UpdateSelectable(m_blocks->selectables.at(1).get());
    // One update has to bring exactly one data change; the recentring must not add a second.
    QCOMPARE(data.count(), 1);
    QCOMPARE(m_blocks->selectables.at(1)->cuts, secondCuts + 1);
    // The block that was not updated keeps its cut.
    QCOMPARE(m_blocks->selectables.at(0)->cuts, firstCuts);
    // The extent of the cut items along x as a lowest and a highest value. An extent of 0 to 5
    // would put the middle, and so the plane, at 2.5.
    const QPair<double, double> range = filter->GetIntersector(0)->GetPlaneRange(DVector3D(1, 0, 0));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (range.first + range.second)));

    // A selectable the filter does not cut changes nothing.
    CCountingCutSelectable other(m_blocks->SimulationId(), kPlaneFilterViewer, 1, DVector3D(), DVector3D());
    // The spy still holds the signal from the update above, which would hide whether the next call
    // adds one.
    data.clear();
    CSelectableManager::Instance()->UpdateSelectable(&other);
    QCOMPARE(data.count(), 0);
}

void TestPlaneIntersectDataFilter::timeChangeFollowedWhenBound_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<qint64>("viewer");
    QTest::addColumn<bool>("follows");
    QTest::newRow("bound, own viewer") << true << kPlaneFilterViewer << true;
    // The simulation's time does change in this row as well, but the signal names another viewer,
    // so the filter has to leave its samples alone.
    QTest::newRow("bound, other viewer") << true << kPlaneFilterViewer + 1 << false;
    QTest::newRow("unbound") << false << kPlaneFilterViewer << false;
}

void TestPlaneIntersectDataFilter::timeChangeFollowedWhenBound()
{
    QFETCH(bool, bound);
    QFETCH(qint64, viewer);
    QFETCH(bool, follows);
    m_blocks->AddBlocks(1, {0.0, 1.0, 2.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    CutAtX(*filter, 2.5);
    if (!bound) {
        EditPlaneProperty(*filter, QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
        // Limits the unbound filter to the first step, so that it starts with the single time 0
        // just as the bound one does and all rows share the same check.
        EditPlaneProperty(*filter, QStringLiteral("TimeIndexMax"), QStringLiteral("1"));
    }
    const QVector<double> before = filter->GetSampleTimes();
    QCOMPARE(before, QVector<double>{0.0});
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    {
        // Only the signal below tells of the change.
        const QSignalBlocker quiet(CSimulationManager::Instance());
        // The new time is in place before the signal goes out, because the filter reads the time
        // from the simulation when the signal reaches it.
        CSimulationManager::Instance()->SetSimulationTime(kPlaneFilterViewer, m_blocks->SimulationId(), 2.0);
    }
    // Sent by hand once the blocker's scope has ended; inside it the signal would have been
    // swallowed.
    emit CSimulationManager::Instance()->SignalSimulationTimeChanged(viewer, m_blocks->SimulationId());
    QCOMPARE(data.count() > 0, follows);
    // A filter that follows takes the new time 2, and the others keep the time they had.
    QCOMPARE(filter->GetSampleTimes(), follows ? QVector<double>{2.0} : before);
}

// ---- Saved bytes ------------------------------------------------------------------------

void TestPlaneIntersectDataFilter::saveAndLoad()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    // A second variable, gone before the load.
    const QVector<qint64> extra = m_blocks->Fixture().AddFields(
        1, CPlaneBlocks::Dims(), {{QStringLiteral("g"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                                       return 1.0;
                                   }}});
    // The items are given in reverse, so the check after loading proves that their order is kept
    // and not sorted again by id.
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(2), m_blocks->SelectableId(1)});
    CutAtX(*filter, 2.5);
    filter->SetColumnRange(-18, QPointF(0.0, 100.0));
    // The range on the variable that is about to go sits between two others, so the load has to
    // take it out of the middle and keep the rest in order.
    filter->SetColumnRange(extra.first(), QPointF(0.0, 2.0));
    filter->SetColumnRange(-6, QPointF(-5.0, 50.0));
    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("section"));
    const QByteArray bytes = filter->Save();
    // Removed only after saving, so the bytes still name a variable that no longer exists when
    // they are loaded.
    CVariableManager::Instance()->RemoveVariable(extra.first());

    // It starts with an empty item list, so the items found after loading can only come from the
    // bytes.
    auto *loaded = new CPlaneIntersectDataFilter(m_blocks->SimulationId(), kPlaneFilterViewer, {}, true);
    QVERIFY(loaded->Load(bytes, 1.0));
    QCOMPARE(loaded->GetIntersectedItems(), (QVector<qint64>{m_blocks->SelectableId(2), m_blocks->SelectableId(1)}));
    QCOMPARE(loaded->GetPropertyInt(QStringLiteral("IntersectedItems"), -1), qint64(2));
    // The range on the removed variable is dropped along with its limits. The two lists stay in
    // step: -18 with 0 to 100, and -6 with -5 to 50.
    QCOMPARE(loaded->GetRangeFilterColumnIds(), (QVector<qint64>{-18, -6}));
    QCOMPARE(loaded->GetRangeFilterRanges(), (QVector<QPointF>{QPointF(0.0, 100.0), QPointF(-5.0, 50.0)}));
    QCOMPARE(loaded->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("section"));
    QCOMPARE(loaded->GetRandomKey(), filter->GetRandomKey());
    QCOMPARE(loaded->GetPropertyInt(QStringLiteral("PlaneNormalCB"), -1), qint64(0));
    // The plane value moved to the middle of the items' extent along x.
    const QPair<double, double> range = loaded->GetIntersector(0)->GetPlaneRange(DVector3D(1, 0, 0));
    QVERIFY(PlaneNear(loaded->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (range.first + range.second)));
    // The intersector has to have moved as well. A property that shows the middle while the cut
    // stays elsewhere would pass the check before this one.
    QVERIFY(PlaneNear(loaded->GetIntersector(0)->GetOffset(), 0.5 * (range.first + range.second)));
    QVERIFY(loaded->GetTotalSamples() > 0);
    QCOMPARE(loaded->GetSampleTimeSlots().size(), int(loaded->GetTotalSamples()));
}

void TestPlaneIntersectDataFilter::cutBytesRefused()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // A range on a variable puts a column entry into the saved bytes, so the shortened copies
    // below cut into it too.
    filter->SetColumnRange(m_blocks->fieldId, QPointF(-100.0, 100.0));
    const QByteArray bytes = filter->Save();
    auto *loaded = new CPlaneIntersectDataFilter(m_blocks->SimulationId(), kPlaneFilterViewer, {}, true);
    // The last bytes: the item list and the range-filter column.
    for (int cut = bytes.size() - 200; cut < bytes.size(); ++cut)
        QVERIFY2(!loaded->Load(bytes.left(cut), 1.0), qPrintable(QString::number(cut)));
    // The length is given so that only these four bytes are passed, without the literal's closing
    // zero.
    QVERIFY(!loaded->Load(QByteArray("\xff\xff\xff\xf0", 4), 1.0));
    // The same filter loads the full bytes after all the refusals, so a failed load must not leave
    // it unable to load again.
    QVERIFY(loaded->Load(bytes, 1.0));
}

void TestPlaneIntersectDataFilter::defaultItemsOfSimulation()
{
    auto *simulation = new CDefaultItemsSimulation;
    const qint64 viewer = kPlaneFilterViewer + 5;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    simulation->defaults = {41, 42};
    {
        // The inner scope ends both filters before the viewer is removed. They are unregistered
        // because they live on the stack.
        CPlaneIntersectDataFilter withDefaults(simulationId, viewer, {}, false);
        QCOMPARE(simulation->askedViewer, viewer);
        // No selectables exist for 41 and 42 in this test: the list is taken over as the
        // simulation gives it.
        QCOMPARE(withDefaults.GetIntersectedItems(), (QVector<qint64>{41, 42}));
        // A list passed in by the caller wins over the simulation's defaults, which step in only
        // when the list is empty.
        CPlaneIntersectDataFilter given(simulationId, viewer, {7}, false);
        QCOMPARE(given.GetIntersectedItems(), QVector<qint64>{7});
    }
    CSimulationManager::Instance()->RemoveViewer(viewer);
}

void TestPlaneIntersectDataFilter::registersWhenWhole()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    QVector<qint64> ids;
    // Connected before the filter is made, so that a signal sent during construction would be
    // caught.
    QMetaObject::Connection link = connect(m_manager.get(), &CDataFilterManager::SignalSampleDataChanged, this,
                                           [&ids](qint64 id) { ids.append(id); });
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // The lambda holds a reference to the local list of ids, so the link has to be cut before that
    // list goes out of scope.
    disconnect(link);
    // Built unregistered: nothing of the build reached the manager.
    QVERIFY(ids.isEmpty());
    QVERIFY(filter->GetId() > 0);
    QCOMPARE(m_manager->GetDataFilter(filter->GetId()), filter);
}

void TestPlaneIntersectDataFilter::madeForDroppedSelectables()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    const AddDataFilterMaker makeOne = GetAddDataFilterMaker(DataFilter_PlaneIntersect);
    // Checked before the call, since calling an empty maker would fail.
    QVERIFY(makeOne);
    // The maker gets just a selectable id. The filter's simulation and viewer have to be found
    // from it, which the next checks confirm.
    auto *one = qobject_cast<CPlaneIntersectDataFilter *>(makeOne(m_blocks->SelectableId(2)));
    QVERIFY(one);
    QCOMPARE(one->GetSimulationId(), m_blocks->SimulationId());
    QCOMPARE(one->GetViewerId(), kPlaneFilterViewer);
    QCOMPARE(one->GetIntersectedItems(), QVector<qint64>{m_blocks->SelectableId(2)});
    QCOMPARE(m_manager->GetDataFilter(one->GetId()), one);
    // An id that belongs to no selectable makes no filter, and the caller gets null.
    QVERIFY(!makeOne(-5));

    const PlaneIntersectionFilterMaker makeGroup = GetPlaneIntersectionFilterMaker();
    QVERIFY(makeGroup);
    // The group maker is told the simulation and viewer outright and has to keep the items in the
    // order given.
    const QVector<qint64> both{m_blocks->SelectableId(1), m_blocks->SelectableId(2)};
    auto *group =
        qobject_cast<CPlaneIntersectDataFilter *>(makeGroup(m_blocks->SimulationId(), kPlaneFilterViewer, both));
    QVERIFY(group);
    QCOMPARE(group->GetIntersectedItems(), both);
    QCOMPARE(m_manager->GetDataFilter(group->GetId()), group);
}

void TestPlaneIntersectDataFilter::simulationGone()
{
    m_blocks->AddBlocks(1, {0.0, 1.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    CutAtX(*filter, 2.5);
    const qint64 total = filter->GetTotalSamples();
    QVERIFY(total > 0);
    // Read while the simulation exists, to be compared with what the filter still returns
    // afterwards.
    const double x = filter->GetValue(0, -5);
    {
        // The simulation goes without a word to the filter.
        const QSignalBlocker quietSimulations(CSimulationManager::Instance());
        const QSignalBlocker quietSelectables(CSelectableManager::Instance());
        CSimulationManager::Instance()->RemoveViewer(kPlaneFilterViewer);
    }
    // Makes sure the simulation is really gone, or the checks below would prove nothing.
    QVERIFY(!CSimulationManager::Instance()->GetSimulation(m_blocks->SimulationId()));
    // An update without a simulation leaves the earlier samples in place instead of clearing them.
    filter->UpdateSamples();
    QCOMPARE(filter->GetTotalSamples(), total);
    QVERIFY(filter->GetColumnValues(-5, false).isEmpty());
    // Time index and code can no longer be had and give 999999.0. The time of the slot and the x
    // of the point still come back, so the filter holds these itself. A whole column, as read
    // above, is empty even for x.
    QCOMPARE(filter->GetValue(0, -8), 999999.0);
    QCOMPARE(filter->GetValue(0, -9), 999999.0);
    QCOMPARE(filter->GetValue(0, -10), 0.0);
    QCOMPARE(filter->GetValue(0, -5), x);
}

void TestPlaneIntersectDataFilter::closedSimulationLeavesNoSubjects()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    CutAtX(*filter, 1.25);
    // Read before the blocks go, to show that there were samples to lose.
    const qint64 total = filter->GetTotalSamples();
    QVERIFY(total > 0);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), total);

    // A closing simulation deletes its selectables one by one before it
    // goes, the filter told of each.
    m_blocks->selectables.pop_back();
    // After the first deletion one block is still cut; only this one empties the list, the case in
    // which stale samples could stay behind.
    m_blocks->selectables.pop_back();
    QVERIFY(filter->GetIntersectedItems().isEmpty());
    // With no items left the property holds the text None, where it otherwise gives their number.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("IntersectedItems"), QString()), QStringLiteral("None"));
    // The plane the user set is kept for when items come back.
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 1.25);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("NormalX"), -1.0), 1.0);
    // The counts agree: no sample, none remaining, none selected.
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("SelectedSamples"), -1), qint64(0));
}

// The test class is declared in this source file, so the moc output has to be included after it;
// without that the class's signal and slot code would be missing at link time.
QTEST_MAIN(TestPlaneIntersectDataFilter)
#include "tst_planeintersectdatafilter.moc"
