// The force-distribution filter over surfaces that answer canned records
// per segment: the segment line and what the surfaces are asked, the
// sample layout of individual and summed surfaces over times, the columns,
// the empty segments, the sheet and what each edit integrates again, gone
// and changed surfaces, the boundary point cloud, and the saved bytes.

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "datafilterdoubles.h"
#include "forcedistributiondoubles.h"
#include "forceintegrationdoubles.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "logitemdoubles.h"
#include "selectables/pointcloudselectable.h"
#include "drawables/pointdrawable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Runs the force-distribution filter over surfaces that return canned records and write a line to
// a shared log when they integrate. The filter turns its sheet into a segment line, asks its
// listed surfaces for one record per segment and time, and computes the columns from the stored
// records when they are read. The tests therefore check two things: the numbers read, and whether
// the log grew, which tells an edit that needs new records from one that only changes the reading.
// Fixtures are built with the manager first and torn down with it first, so filters go before the
// surfaces they list.
const qint64 kDistributionViewer = 72;
const qint64 kDistributionItem = 4;

// A record whose every sum differs, so that a column reading the wrong one
// shows.
SForceRecord DistinctRecord(double area)
{
    SForceRecord record;
    // With a static pressure of 100 the x part adds 100 * 0.5 = 50 to the pressure force, so the
    // total along x goes from -2.75 to 47.25.
    record.areaVector = DVector3D(0.5, -0.25, 2.0);
    // Does for the moments what the area vector does for the forces: 100 * 1.0 lifts the total
    // moment along x from 6.5 to 106.5.
    record.areaMoment = DVector3D(1.0, 3.0, -2.0);
    record.pressureForce = DVector3D(-3.0, 4.0, 5.0);
    record.pressureMoment = DVector3D(7.0, -1.0, 0.5);
    // Added to the pressure force this gives the total (-2.75, 4.5, 4.25) that the expected values
    // are worked out from.
    record.viscousForce = DVector3D(0.25, 0.5, -0.75);
    record.viscousMoment = DVector3D(-0.5, 2.0, 1.5);
    record.centroid = DVector3D(0.1, 0.2, 0.3);
    // Left to the caller so that a test can pass a negative area and tell the two ways of dividing
    // apart.
    record.area = area;
    return record;
}

// A segment of the given area and centroid pushed along x by force.
SForceRecord SegmentRecord(double area, const DVector3D &centroid, double force)
{
    SForceRecord record;
    record.area = area;
    record.centroid = centroid;
    record.pressureForce = DVector3D(force, 0.0, 0.0);
    // Directed along y, across the default reading direction x: the viscous column then reads 0
    // and the pressure column reads force alone.
    record.viscousForce = DVector3D(0.0, force, 0.0);
    return record;
}

bool CloseValue(double a, double b)
{
    // The tolerance is relative above 1 and absolute below it: 100 may be off by 1e-10, while 0.3
    // may be off by 1e-12. A NaN on either side makes the comparison false.
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// "name=value" pairs, applied in order.
using SheetEdits = QStringList;

// Applies the pairs as separate sheet edits, so the filter may evaluate after each one and passes
// through the states in between.
void ApplyEdits(CDataFilter *filter, const SheetEdits &edits)
{
    for (const QString &edit : edits) {
        // Splits at the first equals sign. Nothing after it is a valid edit: "SegmentYEnd=" hands
        // over an empty text, which clears the field. The sign itself must be there.
        const int at = edit.indexOf(QLatin1Char('='));
        filter->SetPropertyValue(edit.left(at), edit.mid(at + 1));
    }
}

bool ForceDistributionDataFilterIsShown(const CDataFilter &filter, const QString &name)
{
    // A property that carries no visibility attribute counts as shown.
    return filter.GetPropertyConst(name).GetBool(QStringLiteral("IsVisible"), true);
}
} // namespace

class TestForceDistributionDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineAlongTheItemsExtent();
    void individualAndSummedSurfaces();
    void summedSegmentsOverSteps();
    void emptySegmentIsFilteredOut();
    void values_data();
    void values();
    void columnNames_data();
    void columnNames();
    void columnIds_data();
    void columnIds();
    void startEqualToEndGivesNoSamples();
    void newSheet();
    void edits_data();
    void edits();
    void picks_data();
    void picks();
    void evaluatedItemsDialog();
    void selectDataDialog();
    void missingSurfaceAddsNothing();
    void updatedSurfaceIntegratesAgain();
    void deletedSurfaceLeaves();
    void boundToTheViewersTime();
    void closedSimulation();
    void boundaryDisplay();
    void saveThenLoad();
    void managerRestoresTheFilter();
    void loadRefusesImpossibleSheet_data();
    void loadRefusesImpossibleSheet();
    void cutBytesChangeNothing();

private:
    // n time steps 0.5, 1.5, ... with codes 10, 20, ...
    void AddSteps(int n);
    // The pointer is good until m_surfaces drops the surface; tests that pop or clear the vector
    // must read the selectable id before that.
    CSegmentedForceSurface *AddSurface();
    // Leaves the filter with no surfaces and no evaluation done, so that a test can fill in the
    // sheet first. Tests do not delete the result; it goes with m_manager.
    CForceDistributionDataFilter *MakeFilter();
    qint64 Simulation() const { return m_wing->id; }
    // Remembers the id in m_variables, because the variable manager is shared by the whole process
    // and cleanup has to take the variable out again.
    qint64 AddVariable(const QString &name);

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_wing;
    std::vector<std::unique_ptr<CSegmentedForceSurface>> m_surfaces;
    QVector<qint64> m_variables;
    // Written to by the surfaces through a pointer, one "id@time" entry per integration. Tests
    // note its size before a step and compare afterwards.
    QStringList m_log;
};

void TestForceDistributionDataFilter::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestForceDistributionDataFilter::init()
{
    // The manager has to be there before MakeFilter is called, and it is made anew for each test
    // so that no filter carries over.
    m_manager = std::make_unique<CDataFilterManager>();
    m_wing = std::make_unique<COpenLogSimulation>(QStringLiteral("wing"), "wing run", kDistributionViewer);
    m_wing->simulation->AddItem(new CTestLogItem(kDistributionItem, QStringLiteral("wall")));
    // Cleanup does not empty the log, so entries of the last test are dropped here.
    m_log.clear();
}

void TestForceDistributionDataFilter::cleanup()
{
    // Filters go while their surfaces, variables and simulation still exist, so nothing they refer
    // to vanishes under them.
    m_manager.reset();
    // Objects given to deleteLater are normally freed by the event loop, which is not running
    // between tests. A null receiver flushes the pending deletions of every object before the
    // surfaces are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_surfaces.clear();
    for (qint64 id : m_variables)
        CVariableManager::Instance()->RemoveVariable(id);
    m_variables.clear();
    m_wing.reset();
}

void TestForceDistributionDataFilter::AddSteps(int n)
{
    // Index, time and code differ for a step, so that a column reading the wrong one shows: the
    // third step has index 3, time 2.5 and code 30.
    for (int i = 0; i < n; ++i)
        m_wing->simulation->AddTimeStep(0.5 + i, 10 * (i + 1));
}

CSegmentedForceSurface *TestForceDistributionDataFilter::AddSurface()
{
    // The surfaces share simulation, viewer and block item and differ only by selectable id, which
    // is what the filter and the log tell them apart by.
    m_surfaces.push_back(
        std::make_unique<CSegmentedForceSurface>(Simulation(), kDistributionViewer, kDistributionItem, &m_log));
    return m_surfaces.back().get();
}

CForceDistributionDataFilter *TestForceDistributionDataFilter::MakeFilter()
{
    return new CForceDistributionDataFilter(Simulation(), kDistributionViewer, true);
}

qint64 TestForceDistributionDataFilter::AddVariable(const QString &name)
{
    auto *variable = new IVariable(Simulation(), true);
    variable->SetName(name);
    variable->SetLocation(VariableLocation_Vertex);
    m_variables.append(variable->GetId());
    return variable->GetId();
}

// ---- Segment line and sample layout ---------------------------------------------------

// y in [-1, 3], direction Y, both ends automatic, five segments: segment 0
// is the one at the end point (y = 3), read as sample 0.
void TestForceDistributionDataFilter::lineAlongTheItemsExtent()
{
    CSegmentedForceSurface *surface = AddSurface();
    // Five segments over a length of 4 are 0.8 wide. Counting down from y = 3 puts the middles at
    // 2.6 for r = 0 and at -0.6 for r = 4.
    for (int r = 0; r < 5; ++r)
        surface->segments.append(SegmentRecord(1.0 + r, DVector3D(0.0, 3.0 - 0.8 * (r + 0.5), 0.0), 1.0));
    CForceDistributionDataFilter *filter = MakeFilter();
    // Both ends are automatic and no surface is listed yet, so there is no extent to take them
    // from.
    QVERIFY(!filter->IsLineValid());
    filter->AddEvaluatedItem(surface->GetSelectableId());
    filter->Evaluate();

    QVERIFY(filter->IsLineValid());
    QCOMPARE(filter->GetResolvedStart(), DVector3D(0.0, -1.0, 0.0));
    QCOMPARE(filter->GetResolvedEnd(), DVector3D(0.0, 3.0, 0.0));
    // The surface is handed the unit vector from start to end, not the difference (0, 4, 0).
    QCOMPARE(surface->lastDirection, DVector3D(0.0, 1.0, 0.0));
    // The range is measured against the direction: y = 3 becomes -3 and y = -1 becomes 1. Running
    // upwards through it starts at the end point, which is why segment 0 lies there.
    QCOMPARE(surface->lastRange, qMakePair(-3.0, 1.0));
    // The surface is told the number of boundary planes, one more than the five segments.
    QCOMPARE(surface->lastCount, 6);
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(5));
    QCOMPARE(filter->GetColumnValues(1, false), (QVector<double>{0, 1, 2, 3, 4}));
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{1, 2, 3, 4, 5}));
    QVERIFY(CloseValue(filter->GetValue(0, -6), 2.6));
    QVERIFY(CloseValue(filter->GetValue(4, -6), -0.6));
}

void TestForceDistributionDataFilter::individualAndSummedSurfaces()
{
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    a->segments = {SegmentRecord(1.0, DVector3D(1.0, 0.0, 0.0), 2.0), SegmentRecord(2.0, DVector3D(2.0, 0.0, 0.0), 3.0),
                   SegmentRecord(3.0, DVector3D(3.0, 0.0, 0.0), 4.0)};
    b->segments = {SegmentRecord(3.0, DVector3D(5.0, 1.0, 0.0), 10.0),
                   SegmentRecord(2.0, DVector3D(6.0, 1.0, 0.0), 20.0),
                   SegmentRecord(1.0, DVector3D(7.0, 1.0, 0.0), 30.0)};
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("3"));
    filter->SetPropertyValue(QStringLiteral("EvaluateIndividually"), QStringLiteral("1"));
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});

    // Two surfaces of three segments. The samples run through the segments of the first surface
    // and then those of the second, so the segment index starts over at sample 3.
    QCOMPARE(filter->GetTotalSamples(), qint64(6));
    QCOMPARE(filter->GetColumnValues(1, false), (QVector<double>{0, 1, 2, 0, 1, 2}));
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{1, 2, 3, 3, 2, 1}));
    QCOMPARE(filter->GetColumnValues(7, false), (QVector<double>{2, 3, 4, 10, 20, 30}));
    QCOMPARE(filter->GetColumnValues(-5, false), (QVector<double>{1, 2, 3, 5, 6, 7}));

    // Joining the surfaces into one sum needs no new records: the ones kept per surface are added
    // up when the columns are read.
    const int before = m_log.size();
    filter->SetPropertyValue(QStringLiteral("EvaluateIndividually"), QStringLiteral("0"));
    QCOMPARE(m_log.size(), before);
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    QCOMPARE(filter->GetColumnValues(1, false), (QVector<double>{0, 1, 2}));
    // The areas are chosen to add up to the same value: 1 + 3, 2 + 2 and 3 + 1.
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{4, 4, 4}));
    // Forces are plain sums, segment by segment: 2 + 10, 3 + 20 and 4 + 30.
    QCOMPARE(filter->GetColumnValues(7, false), (QVector<double>{12, 23, 34}));
    QCOMPARE(filter->GetColumnValues(11, false), (QVector<double>{0, 0, 0}));
    // Centroids weighted by area.
    QCOMPARE(filter->GetColumnValues(-5, false), (QVector<double>{4.0, 4.0, 4.0}));
    // The y centroids are 0 and 1, so the result is the second surface's share of the area: 3/4,
    // 2/4 and 1/4. A plain mean would give 0.5 throughout.
    QCOMPARE(filter->GetColumnValues(-6, false), (QVector<double>{0.75, 0.5, 0.25}));
}

// Steps 2 to 3, four segments, summed: time by time, so sample 5 is
// segment 1 at step 3.
void TestForceDistributionDataFilter::summedSegmentsOverSteps()
{
    AddSteps(4);
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    // The step range counts only while the filter is not bound to the current time. Its indices
    // start at 1, so 2 to 3 are the times 1.5 and 2.5.
    ApplyEdits(filter, {QStringLiteral("SegmentCount=4"), QStringLiteral("BindToCurrentTime=0"),
                        QStringLiteral("TimeIndexMin=2"), QStringLiteral("TimeIndexMax=3")});
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5, 2.5}));
    QCOMPARE(filter->GetTotalSamples(), qint64(8));
    // Sample 5 is 1 * 4 + 1: the second time, segment 1.
    QCOMPARE(filter->GetValue(5, 1), 1.0);
    QCOMPARE(filter->GetValue(5, -10), 2.5);
    QCOMPARE(filter->GetValue(5, -8), 3.0);
    QCOMPARE(filter->GetValue(5, -9), 30.0);
    // The last sample of the first time; one further belongs to the next time.
    QCOMPARE(filter->GetValue(3, -10), 1.5);
    // The eight samples are numbered 0 to 7. A read past the end gives the no-value mark and does
    // not fail.
    QCOMPARE(filter->GetValue(8, 1), kDataFilterNoValue);
}

// A segment no surface reaches: zero area and centroid, kept out of the
// remaining samples by the constructor's area range, and not divided by
// its area.
void TestForceDistributionDataFilter::emptySegmentIsFilteredOut()
{
    CSegmentedForceSurface *a = AddSurface();
    SForceRecord untouched;
    // A force on a segment without area: divided by that area it would turn infinite, so this
    // value shows whether the division is left out.
    untouched.viscousForce = DVector3D(1.5, 0.0, 0.0);
    a->segments = {SegmentRecord(2.0, DVector3D(0.0, 2.0, 1.0), 4.0), untouched,
                   SegmentRecord(4.0, DVector3D(0.0, 0.0, 1.0), 8.0)};
    CForceDistributionDataFilter *filter = MakeFilter();
    // The range on the area column is there before any edit, since the constructor sets it.
    QCOMPARE(filter->GetRangeFilterColumnIds(), (QVector<qint64>{-12}));
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("3"));
    filter->SetPropertyValue(QStringLiteral("NormalizeByArea"), QStringLiteral("1"));
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();

    // The range filter hides samples but does not remove them; the total still counts the empty
    // segment, and its values can still be read by index.
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    QCOMPARE(filter->GetValue(1, -12), 0.0);
    for (qint64 column : {qint64(-5), qint64(-6), qint64(-7)})
        QCOMPARE(filter->GetValue(1, column), 0.0);
    QVERIFY(filter->IsSampleVisible(0));
    QVERIFY(!filter->IsSampleVisible(1));
    QVERIFY(filter->IsSampleVisible(2));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("FilteredSamples"), -1), qint64(1));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(2));
    // The undivided 1.5, even though dividing by area is switched on.
    QCOMPARE(filter->GetValue(1, 11), 1.5);
    QCOMPARE(filter->GetColumnValues(11, false), (QVector<double>{0.0, 1.5, 0.0}));
    // With true only visible samples are returned, so the middle one drops out, and both others
    // come to the same force per area: 4 / 2 and 8 / 4.
    QCOMPARE(filter->GetColumnValues(7, true), (QVector<double>{2.0, 2.0}));
}

void TestForceDistributionDataFilter::values_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<SheetEdits>("edits");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<double>("value");
    // What a range read gives, where it differs from the single value.
    QTest::addColumn<double>("rangeValue");

    // Length of the total force, the sum of pressure and viscous parts: (-3 + 0.25, 4 + 0.5, 5 -
    // 0.75).
    const double total = std::sqrt(2.75 * 2.75 + 4.5 * 4.5 + 4.25 * 4.25);
    // Length of the viscous moment (-0.5, 2, 1.5), taken from its squares.
    const double viscousMoment = std::sqrt(0.25 + 4.0 + 2.25);
    // Force and moment ids come in groups of four that start at 3, 7, 11, 23, 27 and 31. The
    // offset inside a group picks the reading: even gives the projection on the reading direction,
    // odd gives the magnitude.
    QTest::newRow("total force") << 2.5 << SheetEdits() << qint64(3) << -2.75 << -2.75;
    QTest::newRow("pressure force") << 2.5 << SheetEdits() << qint64(7) << -3.0 << -3.0;
    QTest::newRow("viscous force") << 2.5 << SheetEdits() << qint64(11) << 0.25 << 0.25;
    QTest::newRow("total moment") << 2.5 << SheetEdits() << qint64(23) << 6.5 << 6.5;
    QTest::newRow("pressure moment") << 2.5 << SheetEdits() << qint64(27) << 7.0 << 7.0;
    QTest::newRow("viscous moment") << 2.5 << SheetEdits() << qint64(31) << -0.5 << -0.5;
    QTest::newRow("odd offset: magnitude") << 2.5 << SheetEdits() << qint64(4) << total << total;
    QTest::newRow("last of a group: magnitude") << 2.5 << SheetEdits() << qint64(34) << viscousMoment
                                                << viscousMoment;
    // Offset 2 in the group that starts at 3 reads the same projection as offset 0.
    QTest::newRow("even offset: projection") << 2.5 << SheetEdits() << qint64(5) << -2.75 << -2.75;
    QTest::newRow("segment index") << 2.5 << SheetEdits() << qint64(1) << 0.0 << 0.0;
    QTest::newRow("centroid z") << 2.5 << SheetEdits() << qint64(-7) << 0.3 << 0.3;
    QTest::newRow("area") << 2.5 << SheetEdits() << qint64(-12) << 2.5 << 2.5;

    // The static pressure acts on the area sums of the total and pressure
    // columns only.
    const SheetEdits ps{QStringLiteral("StaticPressure=100")};
    // -2.75 plus 100 times the x area sum 0.5.
    QTest::newRow("Ps: total force") << 2.5 << ps << qint64(3) << 47.25 << 47.25;
    QTest::newRow("Ps: pressure force") << 2.5 << ps << qint64(7) << 47.0 << 47.0;
    QTest::newRow("Ps: viscous force") << 2.5 << ps << qint64(11) << 0.25 << 0.25;
    // 6.5 plus 100 times the x area moment 1.0.
    QTest::newRow("Ps: total moment") << 2.5 << ps << qint64(23) << 106.5 << 106.5;
    QTest::newRow("Ps: pressure moment") << 2.5 << ps << qint64(27) << 107.0 << 107.0;
    QTest::newRow("Ps: viscous moment") << 2.5 << ps << qint64(31) << -0.5 << -0.5;

    // The length of the direction must not matter: with (0, 0, 2) the total force reads 5 - 0.75 =
    // 4.25, not twice that.
    const SheetEdits z{QStringLiteral("ProjectDirection=0, 0, 2")};
    QTest::newRow("along z: total force") << 2.5 << z << qint64(3) << 4.25 << 4.25;
    QTest::newRow("along z: total moment") << 2.5 << z << qint64(23) << 2.0 << 2.0;
    QTest::newRow("along z: magnitude unchanged") << 2.5 << z << qint64(4) << total << total;
    // One component that is not finite discards the whole vector, and the reading falls back to
    // the x axis. A zero vector is not replaced in this way and projects everything to 0.
    const SheetEdits notFinite{QStringLiteral("ProjectDirection=nan, 0, 1")};
    QTest::newRow("not finite: along x") << 2.5 << notFinite << qint64(3) << -2.75 << -2.75;
    QTest::newRow("zero direction") << 2.5 << SheetEdits{QStringLiteral("ProjectDirection=0, 0, 0")} << qint64(3)
                                    << 0.0 << 0.0;

    const SheetEdits perArea{QStringLiteral("NormalizeByArea=1")};
    // The sum is divided, -2.75 / 2.5 = -1.1. Area and centroid are left as they are, as the rows
    // below check.
    QTest::newRow("per area: total force") << 2.5 << perArea << qint64(3) << -1.1 << -1.1;
    QTest::newRow("per area: magnitude") << 2.5 << perArea << qint64(4) << total / 2.5 << total / 2.5;
    QTest::newRow("per area: area undivided") << 2.5 << perArea << qint64(-12) << 2.5 << 2.5;
    QTest::newRow("per area: centroid undivided") << 2.5 << perArea << qint64(-5) << 0.1 << 0.1;
    // A single value divides by any area but 0, a range only by a positive
    // one.
    QTest::newRow("per negative area") << -2.0 << perArea << qint64(3) << 1.375 << -2.75;

    // Ids 11 to 14 and 23 to 26 are groups, and 15 lies between them, so it belongs to no column.
    QTest::newRow("unlisted id") << 2.5 << SheetEdits() << qint64(15) << kDataFilterNoValue << kDataFilterNoValue;
    QTest::newRow("subject not listed") << 2.5 << SheetEdits() << qint64(-16) << kDataFilterNoValue
                                        << kDataFilterNoValue;
    QTest::newRow("column -1") << 2.5 << SheetEdits() << qint64(-1) << kDataFilterNoValue << kDataFilterNoValue;
}

// Integrates one canned segment, applies the edits of the row, and reads the column both as a
// single value and as a range.
void TestForceDistributionDataFilter::values()
{
    QFETCH(double, area);
    QFETCH(SheetEdits, edits);
    QFETCH(qint64, column);
    QFETCH(double, value);
    QFETCH(double, rangeValue);
    CSegmentedForceSurface *a = AddSurface();
    a->segments = {DistinctRecord(area)};
    CForceDistributionDataFilter *filter = MakeFilter();
    // One segment makes the canned record sample 0, with no other segment beside it.
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("1"));
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    const int before = m_log.size();
    ApplyEdits(filter, edits);
    // The edits in these rows change only how stored records are read, so the surface must not be
    // asked again.
    QCOMPARE(m_log.size(), before);

    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    const double got = filter->GetValue(0, column);
    QVERIFY2(CloseValue(got, value), QByteArray::number(got, 'g', 17).constData());
    // The range reaches past both ends of the single sample and has to be cut down to it, not
    // answered with padding.
    const QVector<double> values = filter->GetColumnValuesInRange(column, QPoint(-1, 3), false);
    // A column without values gives an empty list in a range read, while the single read gives the
    // no-value mark.
    if (rangeValue == kDataFilterNoValue) {
        QVERIFY(values.isEmpty());
    } else {
        QCOMPARE(values.size(), 1);
        QVERIFY2(CloseValue(values.at(0), rangeValue), QByteArray::number(values.at(0), 'g', 17).constData());
    }
    QCOMPARE(filter->GetValue(1, column), kDataFilterNoValue);
}

void TestForceDistributionDataFilter::columnNames_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QString>("name");
    // The id 999999 stands for the heading of the column names, not for a column with values.
    QTest::newRow("header") << qint64(999999) << QStringLiteral("Filter Type");
    QTest::newRow("segment") << qint64(1) << QStringLiteral("Segment Index");
    QTest::newRow("x") << qint64(-5) << QStringLiteral("X");
    QTest::newRow("z") << qint64(-7) << QStringLiteral("Z");
    QTest::newRow("3") << qint64(3) << QStringLiteral("Force [Total]");
    // The last id of the group that starts at 7: the four share one name, and projection and
    // magnitude are not told apart in it.
    QTest::newRow("10") << qint64(10) << QStringLiteral("Force [Pressure]");
    QTest::newRow("12") << qint64(12) << QStringLiteral("Force [Viscous]");
    QTest::newRow("26") << qint64(26) << QStringLiteral("Moment [Total]");
    QTest::newRow("27") << qint64(27) << QStringLiteral("Moment [Pressure]");
    QTest::newRow("31") << qint64(31) << QStringLiteral("Moment [Viscous]");
    QTest::newRow("area") << qint64(-12) << QStringLiteral("Area");
    QTest::newRow("time index") << qint64(-8) << QStringLiteral("Time Index");
    QTest::newRow("physical time") << qint64(-10) << QStringLiteral("Physical Time");
    // Ids that are no column of this filter have an empty name, which the two rows below repeat
    // for a gap between groups and for the id after the last group.
    QTest::newRow("subject") << qint64(-16) << QString();
    QTest::newRow("15") << qint64(15) << QString();
    QTest::newRow("35") << qint64(35) << QString();
}

void TestForceDistributionDataFilter::columnNames()
{
    QFETCH(qint64, column);
    QFETCH(QString, name);
    CForceDistributionDataFilter *filter = MakeFilter();
    // Names depend on the id alone: the filter has no surface here and has not been evaluated.
    QCOMPARE(filter->GetColumnName(column), name);
}

void TestForceDistributionDataFilter::columnIds_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("timeColumns");
    // A single time step counts as steady, and then time index, code and physical time are not
    // offered as columns.
    QTest::newRow("steady") << 1 << false;
    QTest::newRow("transient") << 2 << true;
}

void TestForceDistributionDataFilter::columnIds()
{
    QFETCH(int, steps);
    QFETCH(bool, timeColumns);
    AddSteps(steps);
    CForceDistributionDataFilter *filter = MakeFilter();
    // The first id stands in for its group of four; the other three can be read but are not
    // listed.
    QVector<qint64> expected{1, -5, -6, -7, 3, 7, 11, 23, 27, 31, -12};
    if (timeColumns)
        expected = QVector<qint64>{-8, -9, -10} + expected;
    QCOMPARE(filter->GetColumnIds(), expected);
    QVERIFY(filter->SupportsVisibility());
}

void TestForceDistributionDataFilter::startEqualToEndGivesNoSamples()
{
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    // After the first edit the line still runs from y = 2 to the automatic end at 3. The second
    // edit shrinks it to a point, which leaves no direction to cut along.
    ApplyEdits(filter, {QStringLiteral("SegmentYStart=2"), QStringLiteral("SegmentYEnd=2")});
    QCOMPARE(filter->GetStoredStart(), DVector3D(0.0, 2.0, 0.0));
    QCOMPARE(filter->GetStoredEnd(), DVector3D(0.0, 2.0, 0.0));
    QVERIFY(!filter->IsLineValid());
    // The samples counted before are given up too: reading must not fall back on records of the
    // earlier line.
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QCOMPARE(filter->GetValue(0, 3), kDataFilterNoValue);
    QVERIFY(filter->GetColumnValues(3, false).isEmpty());
}

// ---- Sheet and edits ----------------------------------------------------------------

void TestForceDistributionDataFilter::newSheet()
{
    AddSteps(3);
    CForceDistributionDataFilter *filter = MakeFilter();
    // 999999 marks an end that is taken from the surfaces' extent. Only the component along the
    // chosen axis carries it; the others are plain zeros.
    QCOMPARE(filter->GetStoredStart(), DVector3D(0.0, 999999.0, 0.0));
    QCOMPARE(filter->GetStoredEnd(), DVector3D(0.0, 999999.0, 0.0));
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    for (const char *shown : {"SegmentYStart", "SegmentYEnd", "SegmentCount", "DistributionDirection",
                              "EvaluatedItems", "PivotPoint", "StaticPressure", "BindToCurrentTime"})
        QVERIFY2(ForceDistributionDataFilterIsShown(*filter, QLatin1String(shown)), shown);
    // What is hidden follows from the defaults: the direction is Y, so the X, Z and custom fields
    // are not needed, and the step range has no effect while the filter is bound to the current
    // time.
    for (const char *hidden : {"SegmentXStart", "SegmentXEnd", "SegmentZStart", "SegmentZEnd", "SegmentStart",
                               "SegmentEnd", "EvaluateIndividually", "TimeIndexMin", "TimeIndexMax"})
        QVERIFY2(!ForceDistributionDataFilterIsShown(*filter, QLatin1String(hidden)), hidden);
    const CDataProperty &count = filter->GetPropertyConst(QStringLiteral("SegmentCount"));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("SegmentCount"), -1), qint64(5));
    // The lowest and highest segment count the sheet offers. The tests of damaged files step
    // outside these limits.
    QCOMPARE(count.GetPoint(QStringLiteral("Range"), QPoint()), QPoint(1, 300));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("DistributionDirection"), -1), qint64(1));
    QCOMPARE(filter->GetPropertyConst(QStringLiteral("DistributionDirection"))
                 .GetStringList(QStringLiteral("PossibleValues"), QStringList()),
             (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Custom")}));
    // The fallback passed is the opposite of the expected value, so a property that is missing
    // altogether fails the check as well.
    QVERIFY(!filter->GetPropertyBool(QStringLiteral("EvaluateIndividually"), true));
    QVERIFY(!filter->GetPropertyBool(QStringLiteral("NormalizeByArea"), true));
    // The upper step starts at the last of the three steps, so unbinding the filter covers them
    // all at first.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TimeIndexMax"), -1), qint64(3));
    const QStringList names = filter->GetCategoryNames();
    QVERIFY(!names.contains(QStringLiteral("Sample Options")));
    // Names and icons are parallel lists. If the category were missing, the index would be -1 and
    // the icon an empty text.
    QCOMPARE(filter->GetCategoryIcons().value(names.indexOf(QStringLiteral("Sample Time"))),
             QStringLiteral(":/Icons/time.png"));
    // Hidden and switched off: no point cloud yet.
    QCOMPARE(filter->GetBoundaryPointCloudId(), qint64(-1));
}

void TestForceDistributionDataFilter::edits_data()
{
    QTest::addColumn<SheetEdits>("edits");
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    // Whether the last edit integrated the surface again.
    QTest::addColumn<bool>("integrates");
    // The segment properties shown afterwards.
    QTest::addColumn<QStringList>("shown");

    const double automatic = 999999.0;
    // Nothing entered for Y: both ends automatic. Rows whose edits do not touch the line expect
    // this for start and end.
    const DVector3D yAutomatic(0.0, automatic, 0.0);
    const QStringList yPair{QStringLiteral("SegmentYStart"), QStringLiteral("SegmentYEnd")};
    const QStringList xPair{QStringLiteral("SegmentXStart"), QStringLiteral("SegmentXEnd")};
    const QStringList custom{QStringLiteral("SegmentStart"), QStringLiteral("SegmentEnd")};

    QTest::newRow("Y start") << SheetEdits{QStringLiteral("SegmentYStart=2.5")} << DVector3D(0.0, 2.5, 0.0)
                             << yAutomatic << true << yPair;
    // The second text differs but stands for the same number, so the line stays as it is and
    // nothing is integrated.
    QTest::newRow("same Y start again")
        << SheetEdits{QStringLiteral("SegmentYStart=2.5"), QStringLiteral("SegmentYStart=2.50")}
        << DVector3D(0.0, 2.5, 0.0) << yAutomatic << false << yPair;
    // An empty field goes back to the automatic end; it is not read as 0.
    QTest::newRow("Y end cleared") << SheetEdits{QStringLiteral("SegmentYEnd=2"), QStringLiteral("SegmentYEnd=")}
                                   << yAutomatic << yAutomatic << true << yPair;
    QTest::newRow("X with empty fields")
        << SheetEdits{QStringLiteral("DistributionDirection=0")} << DVector3D(automatic, 0.0, 0.0)
        << DVector3D(automatic, 0.0, 0.0) << true << xPair;
    // Values entered for Y and Z must not leak into a line along X: the stored points are built
    // from the fields of the current axis alone.
    QTest::newRow("X drops the other axes")
        << SheetEdits{QStringLiteral("SegmentYStart=0.5"), QStringLiteral("DistributionDirection=2"),
                      QStringLiteral("SegmentZEnd=1.5"), QStringLiteral("DistributionDirection=0")}
        << DVector3D(automatic, 0.0, 0.0) << DVector3D(automatic, 0.0, 0.0) << true << xPair;
    // Changing the direction hides the Y fields without clearing them, so the 0.5 is in force
    // again on return.
    QTest::newRow("back to Y keeps its fields")
        << SheetEdits{QStringLiteral("SegmentYStart=0.5"), QStringLiteral("DistributionDirection=2"),
                      QStringLiteral("DistributionDirection=1")}
        << DVector3D(0.0, 0.5, 0.0) << yAutomatic << true << yPair;
    // A custom line has no automatic ends. Empty points stand for the line from the origin to (1,
    // 0, 0), so it is valid at once.
    QTest::newRow("custom with empty points") << SheetEdits{QStringLiteral("DistributionDirection=3")}
                                              << DVector3D(0.0, 0.0, 0.0) << DVector3D(1.0, 0.0, 0.0) << true
                                              << custom;
    QTest::newRow("custom along z")
        << SheetEdits{QStringLiteral("DistributionDirection=3"), QStringLiteral("SegmentStart=0, 0, -1"),
                      QStringLiteral("SegmentEnd=0, 0, 1")}
        << DVector3D(0.0, 0.0, -1.0) << DVector3D(0.0, 0.0, 1.0) << true << custom;
    QTest::newRow("custom end cleared")
        << SheetEdits{QStringLiteral("DistributionDirection=3"), QStringLiteral("SegmentEnd=0, 0, 1"),
                      QStringLiteral("SegmentEnd=")}
        << DVector3D(0.0, 0.0, 0.0) << DVector3D(1.0, 0.0, 0.0) << true << custom;
    QTest::newRow("segment count") << SheetEdits{QStringLiteral("SegmentCount=2")} << yAutomatic << yAutomatic
                                   << true << yPair;
    // The pivot enters the moments the surface sums up, so it cannot be applied to stored records
    // and the surface is integrated again.
    QTest::newRow("pivot") << SheetEdits{QStringLiteral("PivotPoint=1, 2, 3")} << yAutomatic << yAutomatic << true
                           << yPair;
    // From here on the edits act when the columns are read. Their records stay good, and the line
    // is not touched.
    QTest::newRow("static pressure") << SheetEdits{QStringLiteral("StaticPressure=100")} << yAutomatic
                                     << yAutomatic << false << yPair;
    QTest::newRow("project direction") << SheetEdits{QStringLiteral("ProjectDirection=0, 1, 0")} << yAutomatic
                                       << yAutomatic << false << yPair;
    QTest::newRow("normalize") << SheetEdits{QStringLiteral("NormalizeByArea=1")} << yAutomatic << yAutomatic
                               << false << yPair;
    QTest::newRow("individually") << SheetEdits{QStringLiteral("EvaluateIndividually=1")} << yAutomatic
                                  << yAutomatic << false << yPair;
}

void TestForceDistributionDataFilter::edits()
{
    QFETCH(SheetEdits, edits);
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    QFETCH(bool, integrates);
    QFETCH(QStringList, shown);
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    // Everything but the last edit is applied before the log size is taken, so the counts below
    // belong to the last edit alone.
    ApplyEdits(filter, edits.mid(0, edits.size() - 1));
    const int before = m_log.size();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    ApplyEdits(filter, {edits.last()});

    QCOMPARE(filter->GetStoredStart(), start);
    QCOMPARE(filter->GetStoredEnd(), end);
    QCOMPARE(m_log.size() - before, integrates ? 1 : 0);
    if (integrates)
        QVERIFY(data.count() >= 1);
    // Goes through all eight segment fields, so a field that wrongly stays visible fails the row
    // just like one that is missing.
    for (const char *name : {"SegmentXStart", "SegmentXEnd", "SegmentYStart", "SegmentYEnd", "SegmentZStart",
                             "SegmentZEnd", "SegmentStart", "SegmentEnd"}) {
        const QString property = QLatin1String(name);
        QVERIFY2(ForceDistributionDataFilterIsShown(*filter, property) == shown.contains(property), name);
    }
}

void TestForceDistributionDataFilter::picks_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("button");
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    const double automatic = 999999.0;
    // The picked point is (0.5, -1, 2).
    QTest::newRow("Y start") << 1 << QStringLiteral("SegmentYStart") << DVector3D(0.0, -1.0, 0.0)
                             << DVector3D(0.0, automatic, 0.0);
    // A pick on a field of one axis takes that coordinate alone, here y = -1, and leaves the other
    // end automatic.
    QTest::newRow("Y end") << 1 << QStringLiteral("SegmentYEnd") << DVector3D(0.0, automatic, 0.0)
                           << DVector3D(0.0, -1.0, 0.0);
    QTest::newRow("Z start") << 2 << QStringLiteral("SegmentZStart") << DVector3D(0.0, 0.0, 2.0)
                             << DVector3D(0.0, 0.0, automatic);
    QTest::newRow("X end") << 0 << QStringLiteral("SegmentXEnd") << DVector3D(automatic, 0.0, 0.0)
                           << DVector3D(0.5, 0.0, 0.0);
    // With the custom direction a pick fills the whole point, while the other end keeps its
    // default (1, 0, 0).
    QTest::newRow("whole start") << 3 << QStringLiteral("SegmentStart") << DVector3D(0.5, -1.0, 2.0)
                                 << DVector3D(1.0, 0.0, 0.0);
    QTest::newRow("whole end") << 3 << QStringLiteral("SegmentEnd") << DVector3D(0.0, 0.0, 0.0)
                               << DVector3D(0.5, -1.0, 2.0);
}

void TestForceDistributionDataFilter::picks()
{
    QFETCH(int, direction);
    QFETCH(QString, button);
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetPropertyValue(QStringLiteral("DistributionDirection"), QString::number(direction));
    QSignalSpy receivers(filter, &CDataFilter::SignalMouseClickReceiver);
    // The button does not set anything by itself. It makes the filter announce itself as the
    // receiver of the next mouse click and remember which field was asked for.
    filter->OnPropertyButtonClicked(button);
    QCOMPARE(receivers.count(), 1);
    QCOMPARE(receivers.at(0).at(0).value<IMouseClickReceiver *>(), static_cast<IMouseClickReceiver *>(filter));
    // Stands in for the click in the view: the filter puts the point into the field whose button
    // was pressed last.
    filter->PointPicked(DVector3D(0.5, -1.0, 2.0), IVector3D());
    QCOMPARE(filter->GetStoredStart(), start);
    QCOMPARE(filter->GetStoredEnd(), end);
}

void TestForceDistributionDataFilter::evaluatedItemsDialog()
{
    CScriptedForceDialogs dialogs;
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    CSegmentedForceSurface *solid = AddSurface();
    // Registered like the other two but unable to integrate force, so the question below must not
    // offer it.
    solid->SetCanIntegrateForce(false);
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId()});
    QCOMPARE(filter->GetTotalSamples(), qint64(5));

    // Accepted with the same items: nothing is integrated or recounted.
    dialogs.selectableAnswers.enqueue({a->GetSelectableId()});
    const int before = m_log.size();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(dialogs.selectableQuestions.size(), 1);
    const SSelectableQuestion &question = dialogs.selectableQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Evaluated Items"));
    QCOMPARE(question.headline, QStringLiteral("Selected examined items"));
    // The candidates are the surfaces that can integrate force; those already listed are passed as
    // checked.
    QCOMPARE(question.selectableIds, (QVector<qint64>{a->GetSelectableId(), b->GetSelectableId()}));
    QCOMPARE(question.checkedIds, (QVector<qint64>{a->GetSelectableId()}));
    QCOMPARE(m_log.size(), before);
    QCOMPARE(data.count(), 0);

    // Cancelled: nothing changes either.
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{a->GetSelectableId()}));

    // The answer names b first, yet the list below is a, b: the filter does not take over the
    // order of the answer.
    dialogs.selectableAnswers.enqueue({b->GetSelectableId(), a->GetSelectableId()});
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{a->GetSelectableId(), b->GetSelectableId()}));
    // Only b is integrated. The records of a are still good and are used again.
    QCOMPARE(m_log.size() - before, 1);
    QVERIFY(m_log.last().startsWith(QStringLiteral("%1@").arg(b->GetSelectableId())));
    // The sheet shows how many surfaces are listed, not their names.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("2"));
}

void TestForceDistributionDataFilter::selectDataDialog()
{
    CScriptedForceDialogs dialogs;
    const qint64 p = AddVariable(QStringLiteral("p"));
    const qint64 u = AddVariable(QStringLiteral("u"));
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    // A single input, which takes the first place; the dialog has to show it as already picked.
    filter->SetInputVariables({u});
    const int before = m_log.size();

    // No answer is queued, so this first round is cancelled: the question can be looked at, and
    // neither inputs nor records may change.
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(dialogs.columnQuestions.size(), 1);
    const SColumnQuestion &question = dialogs.columnQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Select force coordinates"));
    QCOMPARE(question.ids, (QVector<qint64>{p, u}));
    // From one pick up to six, matching the six inputs that a surface is handed.
    QCOMPARE(question.minimumPicks, 1);
    QCOMPARE(question.maximumPicks, 6);
    QCOMPARE(question.preselection, (QVector<qint64>{u}));
    QCOMPARE(m_log.size(), before);

    dialogs.columnAnswers.enqueue({p, u});
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(filter->GetInputVariables(), (QVector<qint64>{p, u}));
    // Two variables are filled up with -1 to the six places the surface expects, where -1 means no
    // variable.
    QCOMPARE(a->lastInputs, (QVector<qint64>{p, u, -1, -1, -1, -1}));
    // The place in the list decides the role: the first variable is shown as Pressure, the second
    // as U.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Pressure"), QString()), QStringLiteral("p"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("U"), QString()), QStringLiteral("u"));
    QCOMPARE(m_log.size() - before, 1);
}

// ---- Surfaces that go or change -------------------------------------------------------

// A listed surface whose selectable is not found while evaluating adds
// nothing at the current times: the records it left at other times are not
// summed in their place.
void TestForceDistributionDataFilter::missingSurfaceAddsNothing()
{
    AddSteps(2);
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    a->segments = {SegmentRecord(1.0, DVector3D(), 1.0)};
    b->segments = {SegmentRecord(5.0, DVector3D(), 7.0)};
    CForceDistributionDataFilter *filter = MakeFilter();
    // Both ends are fixed so that losing a surface cannot move the line, which would discard the
    // records this test is about. Step 1 alone is evaluated at first.
    ApplyEdits(filter, {QStringLiteral("SegmentCount=1"), QStringLiteral("SegmentYStart=-1"),
                        QStringLiteral("SegmentYEnd=3"), QStringLiteral("BindToCurrentTime=0"),
                        QStringLiteral("TimeIndexMax=1")});
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{6.0}));

    // Gone without the filter hearing of it.
    QVERIFY(QObject::disconnect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted, filter,
                                &CForceDistributionDataFilter::SlotSelectableDeleted));
    // Takes b out of the manager without destroying it. m_surfaces still owns it, so it can be
    // registered again further down.
    CSelectableManager::Instance()->DeleteSelectable(b, false);
    filter->SetPropertyValue(QStringLiteral("TimeIndexMin"), QStringLiteral("2"));
    // After this edit the range is step 2 alone. For b there is a record at step 1 and none at
    // this time.
    filter->SetPropertyValue(QStringLiteral("TimeIndexMax"), QStringLiteral("2"));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5}));
    // The filter did not hear of the removal, so b is still listed and has to be dealt with while
    // evaluating.
    QCOMPARE(filter->GetEvaluatedItems().size(), 2);
    // Only the area 1 of the first surface. A sum of 6 would mean that the step 1 record of b had
    // been used for step 2.
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{1.0}));
    QCOMPARE(filter->GetColumnValues(7, false), (QVector<double>{1.0}));
    filter->Evaluate();
    // Evaluating once more must not bring the old record back either.
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{1.0}));

    // Back again, it is integrated afresh.
    CSelectableManager::Instance()->AddSelectable(b);
    const int before = m_log.size();
    filter->Evaluate();
    // Exactly one entry: b at time 1.5. The first surface keeps its record, and step 1 is outside
    // the range.
    QCOMPARE(m_log.mid(before), (QStringList{QStringLiteral("%1@1.5").arg(b->GetSelectableId())}));
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{6.0}));
}

// An updated surface is integrated again: its old records no longer hold.
void TestForceDistributionDataFilter::updatedSurfaceIntegratesAgain()
{
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    a->segments = {SegmentRecord(1.0, DVector3D(), 1.0)};
    b->segments = {SegmentRecord(2.0, DVector3D(), 2.0)};
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("1"));
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    QCOMPARE(filter->GetColumnValues(7, false), (QVector<double>{3.0}));

    // Changes what the surface will answer next. The filter goes on with its old records until the
    // signal tells it otherwise.
    a->segments = {SegmentRecord(1.0, DVector3D(), 10.0)};
    const int before = m_log.size();
    emit CSelectableManager::Instance()->SignalUpdateSelectable(a);
    // Only the updated surface is asked; the other one's record is added in again: 10 + 2 = 12.
    QCOMPARE(m_log.size() - before, 1);
    QVERIFY(m_log.last().startsWith(QStringLiteral("%1@").arg(a->GetSelectableId())));
    QCOMPARE(filter->GetColumnValues(7, false), (QVector<double>{12.0}));

    // Another viewer's selectable of the same simulation is not ours.
    CSegmentedForceSurface foreign(Simulation(), kDistributionViewer + 1, kDistributionItem, &m_log);
    emit CSelectableManager::Instance()->SignalUpdateSelectable(&foreign);
    // Matching the simulation is not enough; the viewer has to match as well before the filter
    // reacts.
    QCOMPARE(m_log.size(), before + 1);
}

void TestForceDistributionDataFilter::deletedSurfaceLeaves()
{
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    ApplyEdits(filter, {QStringLiteral("SegmentCount=2"), QStringLiteral("EvaluateIndividually=1")});
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    QCOMPARE(filter->GetTotalSamples(), qint64(4));
    // Read while the surface is certain to be there, to compare with what is left of the list.
    const qint64 ida = a->GetSelectableId();
    // Destroys b. Its selectable is reported as deleted, and the filter takes it off the list
    // without an explicit call here.
    m_surfaces.pop_back();
    QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{ida}));
    // One surface with two segments is left, read individually.
    QCOMPARE(filter->GetTotalSamples(), qint64(2));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("1"));
}

void TestForceDistributionDataFilter::boundToTheViewersTime()
{
    AddSteps(3);
    // Set before the filter exists, so that its first evaluation already finds the viewer at time
    // 0.5.
    CSimulationManager::Instance()->SetSimulationTime(kDistributionViewer, Simulation(), 0.5);
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5}));

    CSimulationManager::Instance()->SetSimulationTime(kDistributionViewer, Simulation(), 1.5);
    // No call to the filter in between: it follows the change of the viewer's time and evaluates
    // by itself.
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5}));
    QCOMPARE(m_log.last(), QStringLiteral("%1@1.5").arg(a->GetSelectableId()));
    QCOMPARE(filter->GetColumnValues(-10, false), (QVector<double>(5, 1.5)));

    // Another viewer's time, or the steps while not bound, leave it alone.
    const int before = m_log.size();
    CSimulationManager::Instance()->SetSimulationTime(kDistributionViewer + 1, Simulation(), 2.5);
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5, 1.5, 2.5}));
    const int stepped = m_log.size();
    // Three times are shown but two integrations are enough, since one of them is served by
    // records the filter already holds.
    QCOMPARE(stepped - before, 2);
    CSimulationManager::Instance()->SetSimulationTime(kDistributionViewer, Simulation(), 2.5);
    QCOMPARE(m_log.size(), stepped);
    // Three times with the five default segments.
    QCOMPARE(filter->GetTotalSamples(), qint64(15));
}

// With the simulation closed nothing is evaluated or read.
void TestForceDistributionDataFilter::closedSimulation()
{
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    // With no surface left there is no extent for automatic ends, so both are fixed to keep the
    // line valid.
    ApplyEdits(filter, {QStringLiteral("SegmentYStart=-1"), QStringLiteral("SegmentYEnd=3")});
    const qint64 id = a->GetSelectableId();
    // The id was copied first; the pointer must not be used after this.
    m_surfaces.clear();
    // Listed though gone: its segments are there, empty.
    filter->AddEvaluatedItem(id);
    filter->Evaluate();
    // The number of samples follows from the line and the segment count, not from whether a
    // surface was found.
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    QCOMPARE(filter->GetValue(0, 7), 0.0);
    m_wing->Close();

    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(5));
    // Before the simulation was closed this value was 0.0. The sample count stays, but the values
    // are no longer given out, not even the segment index.
    QCOMPARE(filter->GetValue(0, 7), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(0, 1), kDataFilterNoValue);
    QVERIFY(filter->GetColumnValues(7, false).isEmpty());
    QVERIFY(filter->GetColumnValues(1, false).isEmpty());
}

// ---- Boundary display -----------------------------------------------------------------

// The cloud holds the surface's cut with every boundary plane, from the
// start point on; each plane keeps its intersector.
void TestForceDistributionDataFilter::boundaryDisplay()
{
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("3"));
    filter->SetEvaluatedItems({a->GetSelectableId()});
    // The point cloud is made when the display is first switched on, so there is no id and no
    // intersector before that.
    QCOMPARE(filter->GetBoundaryPointCloudId(), qint64(-1));
    QCOMPARE(filter->GetBoundaryIntersectorCount(), 0);

    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    const qint64 id = filter->GetBoundaryPointCloudId();
    QVERIFY(id != -1);
    // Found by its id alone, with -1 passed for viewer and simulation; the cloud carries its real
    // viewer and simulation, as checked below.
    auto *cloud = dynamic_cast<CPointCloudSelectable *>(CSelectableManager::Instance()->GetSelectable(-1, -1, id));
    QVERIFY(cloud);
    QCOMPARE(cloud->GetViewerId(), kDistributionViewer);
    QCOMPARE(cloud->GetSimulationId(), Simulation());
    QVERIFY(cloud->IsVisible(false));
    const QVector<DVector3D> four = cloud->GetPointCloudDrawable()->GetPoints();
    QCOMPARE(four.size(), 4);
    // Three segments have four boundary planes, 4/3 apart from y = -1 to y = 3. The points start
    // at the start of the line, whereas the samples start at its end.
    const double y[] = {-1.0, 1.0 / 3.0, 5.0 / 3.0, 3.0};
    for (int j = 0; j < 4; ++j) {
        QVERIFY2(CloseValue(four.at(j).y, y[j]), QByteArray::number(four.at(j).y).constData());
        QCOMPARE(four.at(j).x, 0.0);
    }
    QCOMPARE(filter->GetBoundaryIntersectorCount(), 4);

    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("2"));
    // Fewer planes leave no spare intersector behind: two segments need three.
    QCOMPARE(filter->GetBoundaryIntersectorCount(), 3);
    // The same cloud is refilled, so the pointer taken above stays good through the edit.
    const QVector<DVector3D> three = cloud->GetPointCloudDrawable()->GetPoints();
    QCOMPARE(three.size(), 3);
    // With two segments the middle plane lies halfway between -1 and 3.
    QVERIFY(CloseValue(three.at(1).y, 1.0));

    filter->SetPropertyValue(QStringLiteral("Color"), QStringLiteral("#ff0000"));
    QCOMPARE(cloud->GetWireframeColor(), QColor(255, 0, 0));
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("0"));
    QVERIFY(!cloud->IsVisible(false));
    // Hiding keeps the cloud and its id, so that showing it again needs no new selectable.
    QCOMPARE(filter->GetBoundaryPointCloudId(), id);
    // Hidden, the cloud is not refreshed.
    filter->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("4"));
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints().size(), 3);
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    QVERIFY(cloud->IsVisible(false));
    QCOMPARE(filter->GetBoundaryPointCloudId(), id);

    // The cloud belongs to the filter and has to leave the selectable manager together with it.
    m_manager->DeleteDataFilter(filter->GetId());
    QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, id));
    // Runs any deletion still pending now, while the surface and the simulation are there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- Saved bytes ------------------------------------------------------------------------

void TestForceDistributionDataFilter::saveThenLoad()
{
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    a->segments = {SegmentRecord(1.0, DVector3D(), 1.0), SegmentRecord(2.0, DVector3D(), 2.0)};
    b->segments = {SegmentRecord(3.0, DVector3D(), 4.0)};
    const qint64 p = AddVariable(QStringLiteral("p"));
    CForceDistributionDataFilter *filter = MakeFilter();
    // Fills in the Y, Z and custom fields but ends on custom, so the saved sheet also holds
    // entries that must not decide the restored line.
    ApplyEdits(filter, {QStringLiteral("SegmentCount=2"), QStringLiteral("SegmentYStart=0.5"),
                        QStringLiteral("DistributionDirection=2"), QStringLiteral("SegmentZEnd=1.5"),
                        QStringLiteral("DistributionDirection=3"), QStringLiteral("SegmentStart=0, 0.5, 0"),
                        QStringLiteral("SegmentEnd=0, 2, 1.5"), QStringLiteral("IsVisible=1")});
    // Listed against the order of creation, so that a load which sorts the surfaces would show.
    filter->SetEvaluatedItems({b->GetSelectableId(), a->GetSelectableId()});
    filter->SetInputVariables({p});
    // A second range next to the one on the area, which the constructor of the restored filter has
    // already set; loading must not double that one.
    filter->SetColumnRange(7, QPointF(-10.0, 10.0));
    const QByteArray bytes = filter->Save();

    CForceDistributionDataFilter *restored = MakeFilter();
    QSignalSpy data(restored, &CDataFilter::SignalSampleDataChanged);
    const int before = m_log.size();
    QVERIFY(restored->Load(bytes, 1.0));
    QCOMPARE(restored->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId(), a->GetSelectableId()}));
    QCOMPARE(restored->GetInputVariables(), (QVector<qint64>{p}));
    QCOMPARE(restored->GetRangeFilterColumnIds(), (QVector<qint64>{-12, 7}));
    QCOMPARE(restored->GetStoredStart(), DVector3D(0.0, 0.5, 0.0));
    QCOMPARE(restored->GetStoredEnd(), DVector3D(0.0, 2.0, 1.5));
    // One announcement for the whole load, not one per restored property.
    QCOMPARE(data.count(), 1);
    // Each of the two surfaces is integrated once for the restored filter, which does not share
    // records with the saved one.
    QCOMPARE(m_log.size() - before, 2);
    // End minus start is (0, 1.5, 1.5): the line comes from the custom points, not from the saved
    // Y and Z fields.
    QCOMPARE(a->lastDirection, DVector3D(0.0, 1.5, 1.5).Normalized());
    QCOMPARE(restored->GetColumnValues(7, false), filter->GetColumnValues(7, false));
    // Segment 0 is 4 + 1. The surface b has no record for segment 1, so only the 2 of a is left
    // there.
    QCOMPARE(restored->GetColumnValues(7, false), (QVector<double>{5.0, 2.0}));
    // Switched visible in the saved sheet: the cloud is shown again.
    QVERIFY(restored->GetBoundaryPointCloudId() != -1);
    // The restored filter gets a cloud of its own; the saved id is not taken over, as it still
    // belongs to the first filter.
    QVERIFY(restored->GetBoundaryPointCloudId() != filter->GetBoundaryPointCloudId());
}

// Saved with every filter and opened again: the manager makes the filter
// anew for its simulation and viewer, which finds its surfaces and line.
void TestForceDistributionDataFilter::managerRestoresTheFilter()
{
    CSegmentedForceSurface *a = AddSurface();
    a->segments = {SegmentRecord(2.0, DVector3D(), 3.0)};
    CForceDistributionDataFilter *filter = MakeFilter();
    ApplyEdits(filter, {QStringLiteral("SegmentCount=3"), QStringLiteral("SegmentYEnd=2")});
    filter->SetEvaluatedItems({a->GetSelectableId()});
    const QByteArray saved = m_manager->SaveDataFilters();
    // The old manager goes before the new one is made, so the filter found later can only come
    // from the saved bytes.
    m_manager.reset();
    m_manager = std::make_unique<CDataFilterManager>();

    // The two viewer lists pair the saved viewers with those they are opened in. Here they are the
    // same, so the filter has to come back with this viewer.
    QVERIFY(m_manager->LoadDataFilters(saved, {kDistributionViewer}, {kDistributionViewer}, 1.7));
    QCOMPARE(m_manager->GetDataFilters().size(), 1);
    auto *restored = qobject_cast<CForceDistributionDataFilter *>(m_manager->GetDataFilters().first());
    QVERIFY(restored);
    QCOMPARE(restored->GetViewerId(), kDistributionViewer);
    QCOMPARE(restored->GetSimulationId(), Simulation());
    QCOMPARE(restored->GetEvaluatedItems(), (QVector<qint64>{a->GetSelectableId()}));
    QCOMPARE(restored->GetStoredEnd(), DVector3D(0.0, 2.0, 0.0));
    QCOMPARE(restored->GetTotalSamples(), qint64(3));
    // Only the first of the three segments has a canned record; the others count as empty and read
    // 0.
    QCOMPARE(restored->GetColumnValues(7, false), (QVector<double>{3.0, 0.0, 0.0}));
}

void TestForceDistributionDataFilter::loadRefusesImpossibleSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("no segment") << QStringLiteral("SegmentCount") << QStringLiteral("0");
    QTest::newRow("negative count") << QStringLiteral("SegmentCount") << QStringLiteral("-4");
    // Without a check this count would size the records of a surface. The upper limit of the sheet
    // is 300.
    QTest::newRow("huge count") << QStringLiteral("SegmentCount") << QStringLiteral("2000000000");
    // The directions run from 0 for X to 3 for custom, so 4 is the first number past the list.
    QTest::newRow("direction 4") << QStringLiteral("DistributionDirection") << QStringLiteral("4");
    QTest::newRow("direction -1") << QStringLiteral("DistributionDirection") << QStringLiteral("-1");
}

// A segment count or direction that the sheet cannot hold, as a damaged
// file may: refused before anything is sized or looked up by it, and the
// filter stays as it was.
void TestForceDistributionDataFilter::loadRefusesImpossibleSheet()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    CSegmentedForceSurface *a = AddSurface();
    CForceDistributionDataFilter *source = MakeFilter();
    source->AddEvaluatedItem(a->GetSelectableId());
    // The sheet keeps a value outside its range when it is set as text, which is how such a value
    // gets into the saved bytes.
    source->SetPropertyValue(name, value);
    const QByteArray bytes = source->Save();

    CForceDistributionDataFilter *target = MakeFilter();
    target->AddEvaluatedItem(a->GetSelectableId());
    target->Evaluate();
    // Taken after an evaluation, so that the comparison covers a filter in use and not a blank
    // one.
    const QString state = FilterState(*target);
    const int before = m_log.size();
    QVERIFY(!target->Load(bytes, 1.0));
    QCOMPARE(FilterState(*target), state);
    QCOMPARE(target->GetPropertyInt(QStringLiteral("SegmentCount"), -1), qint64(5));
    QCOMPARE(target->GetPropertyInt(QStringLiteral("DistributionDirection"), -1), qint64(1));
    // The load is refused before the surface is asked for anything.
    QCOMPARE(m_log.size(), before);
    QCOMPARE(target->GetTotalSamples(), qint64(5));
}

void TestForceDistributionDataFilter::cutBytesChangeNothing()
{
    CSegmentedForceSurface *a = AddSurface();
    CSegmentedForceSurface *b = AddSurface();
    CForceDistributionDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    filter->SetInputVariables({AddVariable(QStringLiteral("p"))});
    filter->SetPropertyValue(QStringLiteral("SegmentYStart"), QStringLiteral("0.25"));
    const QByteArray bytes = filter->Save();

    CForceDistributionDataFilter *target = MakeFilter();
    target->AddEvaluatedItem(b->GetSelectableId());
    target->Evaluate();
    const QString state = FilterState(*target);
    // Tries prefixes of many lengths, so the bytes end within different parts of what was saved.
    for (int cut : CutPoints(bytes.size(), 8, 400, 97)) {
        QVERIFY2(!target->Load(bytes.left(cut), 1.0), QByteArray::number(cut).constData());
        // Compared after each cut, because a load that fails late must not leave the parts it had
        // already read in the filter.
        QCOMPARE(FilterState(*target), state);
        QCOMPARE(target->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId()}));
        QCOMPARE(target->GetStoredStart(), DVector3D(0.0, 999999.0, 0.0));
        QVERIFY(target->GetInputVariables().isEmpty());
    }
    // The same filter takes the complete bytes after all the refusals, so none of them left it in
    // a state that blocks a load.
    QVERIFY(target->Load(bytes, 1.0));
    // Saved as a, b but found as b, a: the target already lists b, which keeps its place and is
    // not added twice, and a is appended.
    QCOMPARE(target->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId(), a->GetSelectableId()}));
    QCOMPARE(target->GetStoredStart(), DVector3D(0.0, 0.25, 0.0));
}

QTEST_MAIN(TestForceDistributionDataFilter)
#include "tst_forcedistributiondatafilter.moc"
