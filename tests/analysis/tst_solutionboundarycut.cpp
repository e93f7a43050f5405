// The solution filter's curve where a boundary of an unstructured zone meets
// a coordinate surface: a cylinder wall written with the CGNS library and
// read back through its boundary drawable, and a flat strip.

#include "../drawables/unsbcfixture.h"
#include "../selectables/selectabledoubles.h"
#include "stepgridlayouts.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/solutiondatafilter.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "grid/gridmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace
{
// The zone fixture, the boundary selectables and drawables, the coordinate surface and the time
// calls share this one viewer id. Tests that make a filter from a boundary pass only that
// boundary's id, yet the filter finds the surface of the same viewer.
const qint64 kCutViewer = 93;

// Runs a step while the message is up, as an event loop would, then
// answers like the scripted service.
class CReentrantPromptService : public CScriptedPromptService
{
public:
    // Runs between taking the scripted answer and returning it; an empty function is skipped.
    std::function<void()> whileAsking;
    // Tested after whileAsking has run, so a test may set both and still get its step done before
    // the exception.
    bool throwAfter = false;

    PromptButton_e AskMessage(const SPromptMessage &message) override
    {
        // The scripted answer is taken before the step runs, so the message has been handled by
        // then and nothing the step does can change this answer.
        const PromptButton_e answer = CScriptedPromptService::AskMessage(message);
        if (whileAsking)
            whileAsking();
        if (throwAfter)
            throw std::runtime_error("prompt failed");
        return answer;
    }
};

// Ring k of the wall at height k / rings, node j at angle 2πj / around.
QVector<DVector3D> CylinderPoints(int around, int rings)
{
    // Node (k, j) has index k * around + j, the numbering CylinderFaces relies on. There are rings
    // + 1 rings, so 24 around and 3 rings give 96 points. Since j stops before around, the seam
    // has no duplicate nodes.
    QVector<DVector3D> points;
    for (int k = 0; k <= rings; ++k) {
        for (int j = 0; j < around; ++j) {
            const double a = 2.0 * M_PI * double(j) / double(around);
            points.append(DVector3D(std::cos(a), std::sin(a), double(k) / double(rings)));
        }
    }
    return points;
}

// Splits each quad of the wall into two triangles along the diagonal from a to b + around, giving
// 2 * around * rings faces with node indices counted from 0.
QVector<QVector<qint64>> CylinderFaces(int around, int rings)
{
    QVector<QVector<qint64>> faces;
    for (int k = 0; k < rings; ++k) {
        for (int j = 0; j < around; ++j) {
            // The modulo joins the last column to the first. With around = 24, k = 0 and j = 23, a
            // is 23 and b is 0, so the faces are {23, 0, 24} and {23, 24, 47}.
            const qint64 a = k * around + j, b = k * around + (j + 1) % around;
            faces.append({a, b, b + around});
            faces.append({a, b + around, a + around});
        }
    }
    return faces;
}

// A flat strip of triangles in y = 0 rising from z = 0 to z = 1, each
// triangle reaching both edges: `count` triangles, so a cut at mid height
// gives count + 1 points.
QVector<QVector<qint64>> StripFaces(int count)
{
    // Even node numbers lie on the lower edge and odd ones on the upper, as StripPoints lays them
    // out. Neighbouring triangles share a side running from one edge to the other, and those sides
    // are what a cut crosses.
    QVector<QVector<qint64>> faces;
    for (int t = 0; t < count; ++t) {
        const qint64 k = t / 2;
        // Even triangles have two nodes on the lower edge, odd ones two on the upper: t = 0 gives
        // {0, 2, 1}, t = 1 gives {2, 3, 1} and t = 2 gives {2, 4, 3}.
        if (t % 2 == 0)
            faces.append({2 * k, 2 * k + 2, 2 * k + 1});
        else
            faces.append({2 * k + 2, 2 * k + 3, 2 * k + 1});
    }
    return faces;
}

QVector<DVector3D> StripPoints(int count)
{
    QVector<DVector3D> points;
    for (int k = 0; k <= count / 2 + 1; ++k) {
        points.append(DVector3D(double(k), 0.0, 0.0));
        points.append(DVector3D(double(k) + 0.5, 0.0, 1.0));
    }
    return points;
}
} // namespace

// Each test builds a zone with MakeZone or MakeMovingStrip, makes a filter on it and compares the
// filter's samples with positions known from the strip or cylinder. Qt Test calls init before and
// cleanup after each test function and each data row, so the manager, zone, selectables and prompt
// script are not carried over; the document host alone is installed once for the whole run.
class TestSolutionBoundaryCut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cylinderSamplesReadTheirOwnX();
    void cylinderLengthConvergesAtSecondOrder();
    void countsCoverEveryTime();
    void samplesStandOnEachStepsGrid_data();
    void samplesStandOnEachStepsGrid();
    void restoredSamplesStandOnTheShownGrid_data();
    void restoredSamplesStandOnTheShownGrid();
    void fewerSamplesAreEvenlySpaced();
    void anotherBoundaryResetsTheCount();
    void noIntersectionAsksOrLogs_data();
    void noIntersectionAsksOrLogs();
    void changesWhileTheMessageRunsAreIgnored();
    void failedPromptStillClearsTheGuard();
    void timeChangeWaitsForAnalyzedResults();
    void missingSurfaceLeavesTheCounts();

private:
    // The zone with the boundaries given, "f" = x at its nodes, a BC
    // selectable per boundary and a coordinate surface on z = height;
    // returns the field's id, -1 on failure.
    qint64 MakeZone(const QVector<DVector3D> &points, const QVector<SUnsBoundary> &boundaries, double height);
    // The strip of `triangles` triangles cut at z = 0.5, with grids at
    // gridTimes (-1: untimed) moved along x by gridShifts, and steps at times
    // 0, 1, ... each with a solution "f" = x where stepShifts puts that
    // step's nodes; returns f's id, -1 on failure.
    qint64 MakeMovingStrip(int triangles, const QVector<double> &gridTimes, const QVector<double> &gridShifts,
                           const QVector<double> &stepShifts);
    // A filter made from the first BC selectable, switched to the
    // intersection.
    CSolutionDataFilter *MakeCutFilter();
    // Dereferences m_section, so it may be called only after MakeZone has created the surface and
    // before something resets it.
    CPlaneIntersector *Cut() const { return m_section->GetIntersector(); }

    // Stays installed for the whole run, so it is a member of the test object rather than a local
    // of initTestCase.
    CFrameDocumentHost m_host;
    // Has to exist before a test makes its filter. The tests do not delete the filters they create
    // with new, and pass true as the last constructor argument for them; the one temporary filter
    // passes false.
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CUnsZoneFixture> m_zone;
    // One entry per boundary, in the order given to MakeZone. MakeCutFilter uses the first, so a
    // second MakeZone without cleanup between would append behind the old entries and the filter
    // would still be made on the old boundary.
    std::vector<std::unique_ptr<CTestSelectable>> m_boundaries;
    // Held apart from the zone so that missingSurfaceLeavesTheCounts can destroy the surface while
    // the boundary and the filter live on.
    std::unique_ptr<CCoordinateSurfaceSelectable> m_section;
    // Prompt::Install receives its address, so cleanup uninstalls it while the object still
    // exists.
    CReentrantPromptService m_prompts;
};

void TestSolutionBoundaryCut::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSolutionBoundaryCut::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    // A fresh object drops the transcript, the throwAfter flag and any whileAsking step of the
    // previous test; such a step may hold a pointer to that test's filter.
    m_prompts = CReentrantPromptService();
    Prompt::Install(&m_prompts);
}

// Takes things down roughly in reverse order of creation: the manager goes while the surface,
// boundaries and zone still exist, and the zone, whose simulation id they use, goes last. Qt Test
// calls this after a failed check too, so the members may be empty here.
void TestSolutionBoundaryCut::cleanup()
{
    Prompt::Install(nullptr);
    m_manager.reset();
    m_section.reset();
    m_boundaries.clear();
    m_zone.reset();
}

// Writes the points, boundaries and field through the fixture, then gives each boundary a
// selectable with a visible drawable and adds the coordinate surface. Expects empty members, as
// init and cleanup leave them.
qint64 TestSolutionBoundaryCut::MakeZone(const QVector<DVector3D> &points, const QVector<SUnsBoundary> &boundaries,
                                         double height)
{
    m_zone = std::make_unique<CUnsZoneFixture>(kCutViewer);
    // A field equal to x is linear, so interpolating it along a cut edge gives the x of the cut
    // point itself. That lets the tests compare values with positions to rounding error.
    QVector<double> x;
    for (const DVector3D &p : points)
        x << p.x;
    if (!m_zone->Create(points, boundaries, {SUnsField{QStringLiteral("f"), x}}))
        return -1;
    for (const SUnsBoundary &boundary : boundaries) {
        auto selectable = std::make_unique<CTestSelectable>(2, m_zone->SimulationId(), kCutViewer,
                                                            CUnsZoneFixture::kItem, true);
        // The drawable is told the boundary's name and not its faces, so the name has to be the
        // one passed to Create.
        auto *drawable = new CUnsBCDrawable(m_zone->SimulationId(), kCutViewer, CUnsZoneFixture::kItem,
                                            QString::fromLatin1(boundary.name));
        drawable->SetVisible(true);
        selectable->AddOwnDrawable(drawable);
        m_boundaries.push_back(std::move(selectable));
    }
    // The height is a distance along the normal whatever the normal's length: for 0.37,
    // cylinderSamplesReadTheirOwnX expects the cut at z = 0.37 and not at 0.185.
    m_section = std::make_unique<CCoordinateSurfaceSelectable>(4, m_zone->SimulationId(), kCutViewer, -1, true);
    // The plane's normal need not be unit.
    Cut()->SetPlane(DVector3D(0.0, 0.0, 2.0), height);
    return m_zone->variableIds.value(0, -1);
}

// Reuses MakeZone for the boundary, the surface and the field id, then replaces the grid and adds
// one solution per step under that id. gridShifts needs an entry for each of gridTimes, while
// stepShifts sets the number of steps.
qint64 TestSolutionBoundaryCut::MakeMovingStrip(int triangles, const QVector<double> &gridTimes,
                                                const QVector<double> &gridShifts, const QVector<double> &stepShifts)
{
    const QVector<SUnsBoundary> boundaries{SUnsBoundary{"strip", StripFaces(triangles)}};
    const qint64 field = MakeZone(StripPoints(triangles), boundaries, 0.5);
    if (field == -1)
        return -1;
    const qint64 simulationId = m_zone->SimulationId();
    // Shifts the nodes along x only, so y, z and distances along the strip are the same at every
    // step.
    const auto moved = [triangles](double shift) {
        QVector<DVector3D> points = StripPoints(triangles);
        for (DVector3D &p : points)
            p.x += shift;
        return points;
    };
    const IVector3D dims(StripPoints(triangles).size(), 1, 1);
    // The unshifted grid loaded by MakeZone is dropped first; left in place, it could stand in for
    // one of the timed grids and hide a wrong choice.
    CGridManager::Instance()->RemoveItemGrids(simulationId, CUnsZoneFixture::kItem, -1);
    for (int g = 0; g < gridTimes.size(); ++g) {
        // Grid files are written without fields and the solutions go to files of their own, so
        // grid times need not match step times.
        const QString path = m_zone->WriteZoneFile(moved(gridShifts.at(g)), boundaries, {});
        if (path.isEmpty()
            || CGridManager::Instance()->AddUnstructuredGridFile(simulationId, CUnsZoneFixture::kItem, 0, path, dims,
                                                                 IVector3D(1, 1, 1), gridTimes.at(g)) <= 0)
            return -1;
    }
    for (int t = 0; t < stepShifts.size(); ++t) {
        m_zone->block.Simulation()->AddTimeStep(double(t), 10 * (t + 1));
        // Since f holds the shifted x of its own step, a sample's f equals its x only if position
        // and solution were read for the same step.
        const QVector<DVector3D> points = moved(stepShifts.at(t));
        QVector<double> x;
        for (const DVector3D &p : points)
            x << p.x;
        const QString path = m_zone->WriteZoneFile(points, boundaries, {SUnsField{QStringLiteral("f"), x}});
        if (path.isEmpty())
            return -1;
        CSolutionManager::Instance()->AddUnstructuredSolutionFile(simulationId, CUnsZoneFixture::kItem, field, {path},
                                                                  path, 0, 0, double(t), dims, IVector3D(1, 1, 1));
    }
    return field;
}

// Needs MakeZone to have run. Setting the type computes the intersection at once, so the plane and
// the view's time must be set beforehand. Tests that watch the first computation create the filter
// themselves.
CSolutionDataFilter *TestSolutionBoundaryCut::MakeCutFilter()
{
    auto *filter = new CSolutionDataFilter(m_boundaries.front()->GetSelectableId(), true);
    filter->SetPropertyInt(QStringLiteral("Type"), 1);
    return filter;
}

void TestSolutionBoundaryCut::cylinderSamplesReadTheirOwnX()
{
    // With 3 rings this height lies between the rings at 1/3 and 2/3 and touches no node. The
    // plane crosses 24 upright edges and 24 diagonals, and repeating the first point to close the
    // loop makes 49.
    const double height = 0.37;
    const qint64 field = MakeZone(CylinderPoints(24, 3), {SUnsBoundary{"wall", CylinderFaces(24, 3)}}, height);
    QVERIFY(field != -1);
    CSolutionDataFilter *filter = MakeCutFilter();
    QCOMPARE(filter->GetBCSelectableId(), m_boundaries.front()->GetSelectableId());
    QCOMPARE(filter->GetCoordinateSurfaceSelectableId(), m_section->GetSelectableId());
    const QVector<CurvePoint> &curve = filter->GetIntersectionCurve();
    // Two triangles per quad of the band, closed back on the first point.
    QCOMPARE(curve.size(), 2 * 24 + 1);
    QCOMPARE(filter->GetTotalSamples(), qint64(curve.size()));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("NumSamples"), 0), qint64(curve.size()));
    QCOMPARE(filter->GetPropertyConst(QStringLiteral("NumSamples")).GetPoint(QStringLiteral("Range"), QPoint()),
             QPoint(2, curve.size()));
    // Both ends of the range are included, hence size - 1.
    const QVector<double> column = filter->GetColumnValuesInRange(field, QPoint(0, curve.size() - 1), false);
    for (int s = 0; s < curve.size(); ++s) {
        const DVector3D &p = filter->GetSamplePoints().at(s);
        QVERIFY(std::fabs(p.z - height) < 1e-14);
        // Cut points lie on chords between nodes 15 degrees apart, so the radius falls to
        // cos(7.5°) = 0.9914 at most, well within the 0.02 allowed.
        QVERIFY(std::fabs(std::hypot(p.x, p.y) - 1.0) < 0.02);
        const double value = filter->GetValue(s, field);
        QVERIFY2(std::fabs(value - p.x) < 1e-13, qPrintable(QStringLiteral("%1: %2 vs %3").arg(s).arg(value).arg(p.x)));
        QCOMPARE(column.at(s), value);
    }
    // R ends at the curve's length.
    QVERIFY(std::fabs(filter->GetValue(curve.size() - 1, -18) - curve.last().arc) < 1e-12);
}

// The cut is a regular polygon inscribed in the unit circle, with length 2n sin(π / n). Its error
// against 2π shrinks with 1 / n²: about 0.0715 for n = 12 and 0.0179 for n = 24, a ratio of 3.99.
void TestSolutionBoundaryCut::cylinderLengthConvergesAtSecondOrder()
{
    QVector<double> errors;
    for (const int around : {12, 24, 48}) {
        const qint64 field = MakeZone(CylinderPoints(around, 2), {SUnsBoundary{"wall", CylinderFaces(around, 2)}}, 0.3);
        QVERIFY(field != -1);
        CSolutionDataFilter *filter = MakeCutFilter();
        QVERIFY(!filter->GetIntersectionCurve().isEmpty());
        errors << std::fabs(filter->GetIntersectionCurve().last().arc - 2.0 * M_PI);
        // Qt Test calls cleanup and init only around the whole function, so each cylinder needs
        // them by hand. Otherwise front() in MakeCutFilter would still be the first cylinder's
        // boundary.
        cleanup();
        init();
    }
    for (int k = 1; k < errors.size(); ++k) {
        const double ratio = errors.at(k - 1) / errors.at(k);
        QVERIFY2(ratio > 3.8 && ratio < 4.2, qPrintable(QString::number(ratio)));
    }
}

// With the current time unbound, the curve's 12 points are repeated for the steps at times 1, 2
// and 3, which makes 36 samples.
void TestSolutionBoundaryCut::countsCoverEveryTime()
{
    const qint64 field = MakeZone(StripPoints(11), {SUnsBoundary{"strip", StripFaces(11)}}, 0.5);
    QVERIFY(field != -1);
    for (int step = 1; step <= 3; ++step)
        m_zone->block.Simulation()->AddTimeStep(double(step), 10 * step);
    CSolutionDataFilter *filter = MakeCutFilter();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    QCOMPARE(filter->GetIntersectionCurve().size(), 12);
    QCOMPARE(filter->GetSamplesPerTime(), qint64(12));
    QCOMPARE(filter->GetSampleTimes().size(), 3);
    QCOMPARE(filter->GetTotalSamples(), qint64(36));
    // Samples are grouped by time and their ids start again in each group, so row 12, the first of
    // the second step, has id 0. Row 35 is the last of the third step and shows time 3.
    QCOMPARE(filter->GetSampleIds().at(12), qint64(0));
    QCOMPARE(filter->GetValue(35, -10), 3.0);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), 0), qint64(36));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), 0), qint64(36));
    // Whatever the selection did to the counts, the recount has to bring both back to all 36
    // samples and not to one step's 12.
    filter->KeepSamples({0, 1, 2, 3}, false);
    filter->RecountSamples(-1, true);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), 0), qint64(36));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), 0), qint64(36));
}

// The shared rows have to supply the columns gridTimes, gridShifts and stepShifts, which the test
// fetches by name.
void TestSolutionBoundaryCut::samplesStandOnEachStepsGrid_data()
{
    // Each step with a solution "f" = x where the step shows the strip's
    // nodes; the view shows step 1.
    AddStepGridLayoutRows();
}

// The curve is cut once, but its samples are repeated for three steps whose grids may have moved.
// Each row must follow its own step's grid while keeping the curve point it came from.
void TestSolutionBoundaryCut::samplesStandOnEachStepsGrid()
{
    QFETCH(QVector<double>, gridTimes);
    QFETCH(QVector<double>, gridShifts);
    QFETCH(QVector<double>, stepShifts);
    const int triangles = 11;
    const qint64 field = MakeMovingStrip(triangles, gridTimes, gridShifts, stepShifts);
    QVERIFY(field != -1);
    // Comes before MakeCutFilter because the curve is cut on the grid shown when the type is set.
    CSimulationManager::Instance()->SetSimulationTime(kCutViewer, m_zone->SimulationId(), 1.0);

    CSolutionDataFilter *filter = MakeCutFilter();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.0, 1.0, 2.0}));
    // Copied, not bound by reference, because setting NumSamples further down changes the filter's
    // curve.
    const QVector<CurvePoint> curve = filter->GetIntersectionCurve();
    const int perTime = curve.size();
    QCOMPARE(perTime, triangles + 1);
    QCOMPARE(filter->GetSamplesPerTime(), qint64(perTime));
    // The comparisons below treat -5, -6 and -7 as the x, y and z columns and -18 as the arc
    // length.
    const QVector<double> x = filter->GetColumnValues(-5, false);
    const QVector<double> values = filter->GetColumnValues(field, false);
    QCOMPARE(x.size(), 3 * perTime);
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < perTime; ++k) {
            // Rows run through the whole curve for one step before the next: with 12 points, step
            // 2 and point 3 are row 27.
            const int s = t * perTime + k;
            // The curve was cut where the view shows it, at step 1.
            const double expected = curve.at(k).point.x + stepShifts.at(t) - stepShifts.at(1);
            const QString where =
                QStringLiteral("step %1, point %2: x %3, f %4, expected %5").arg(t).arg(k).arg(x.at(s)).arg(values.at(s)).arg(expected);
            QVERIFY2(std::fabs(x.at(s) - expected) < 1e-12, qPrintable(where));
            QVERIFY2(std::fabs(filter->GetValue(s, -5) - expected) < 1e-12, qPrintable(where));
            QCOMPARE(filter->GetValue(s, -6), curve.at(k).point.y);
            QCOMPARE(filter->GetValue(s, -7), curve.at(k).point.z);
            // The row's position and its solution belong to the same step.
            QVERIFY2(std::fabs(values.at(s) - x.at(s)) < 1e-12, qPrintable(where));
            // Shifting the whole strip leaves its lengths alone, so the arc is the same at each
            // step.
            QVERIFY2(std::fabs(filter->GetValue(s, -18) - curve.at(k).arc) < 1e-12, qPrintable(where));
            // Where the grid is the one the curve was cut from, the samples
            // are the curve's own points.
            if (stepShifts.at(t) == stepShifts.at(1))
                QCOMPARE(filter->GetSamplePoints().at(s), curve.at(k).point);
        }
    }
    // Fewer samples than the curve's points: each keeps its place beside the
    // edge it reads and moves with it.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), perTime - 3);
    // Nine samples on a length of 5.5 stand 0.6875 apart, so most fall between the original
    // points. Only x is checked here, because f then comes from the nearer original point and
    // differs from the sample's own x.
    const QVector<CurvePoint> fewer = filter->GetIntersectionCurve();
    QCOMPARE(fewer.size(), perTime - 3);
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < fewer.size(); ++k) {
            const int s = t * fewer.size() + k;
            const double expected = fewer.at(k).point.x + stepShifts.at(t) - stepShifts.at(1);
            QVERIFY2(std::fabs(filter->GetValue(s, -5) - expected) < 1e-12,
                     qPrintable(QStringLiteral("step %1, point %2").arg(t).arg(k)));
        }
    }
}

void TestSolutionBoundaryCut::restoredSamplesStandOnTheShownGrid_data()
{
    // Steps at times 0, 1 and 2 as in samplesStandOnEachStepsGrid; the view
    // shows viewStep, or no particular time when it does not follow the
    // simulation's time (step -1: the first grid and the first solution).
    QTest::addColumn<QVector<double>>("gridTimes");
    QTest::addColumn<QVector<double>>("gridShifts");
    QTest::addColumn<QVector<double>>("stepShifts");
    QTest::addColumn<int>("viewStep");
    // The x offset expected of the restored nodes. In the second row the view is at time 1,
    // halfway between grids shifted by 0 and 4, so the offset is 2.
    QTest::addColumn<double>("shift");
    QTest::newRow("grid at every step, last shown") << QVector<double>{0, 1, 2} << QVector<double>{0, 1, 2}
                                                    << QVector<double>{0, 1, 2} << 2 << 2.0;
    QTest::newRow("step between two grids shown") << QVector<double>{0, 2} << QVector<double>{0, 4}
                                                  << QVector<double>{0, 2, 4} << 1 << 2.0;
    QTest::newRow("static grid") << QVector<double>{-1} << QVector<double>{3} << QVector<double>{3, 3, 3} << 1
                                 << 3.0;
    QTest::newRow("time not followed") << QVector<double>{0, 1, 2} << QVector<double>{0, 1, 2}
                                       << QVector<double>{0, 1, 2} << -1 << 0.0;
}

// Saves an item filter and loads it into a new one, then checks that the samples are placed from
// the grid the view shows. This filter is made on the item and not on a boundary, so it has one
// sample per node, 8 for 5 triangles.
void TestSolutionBoundaryCut::restoredSamplesStandOnTheShownGrid()
{
    QFETCH(QVector<double>, gridTimes);
    QFETCH(QVector<double>, gridShifts);
    QFETCH(QVector<double>, stepShifts);
    QFETCH(int, viewStep);
    QFETCH(double, shift);
    const int triangles = 5;
    const qint64 field = MakeMovingStrip(triangles, gridTimes, gridShifts, stepShifts);
    QVERIFY(field != -1);
    const qint64 simulationId = m_zone->SimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The view's time is settled before the filters are made, as the restored samples are expected
    // at the time shown.
    if (viewStep < 0)
        simulations->SetTimeFollowed(kCutViewer, simulationId, false);
    else
        simulations->SetSimulationTime(kCutViewer, simulationId, double(viewStep));
    const QByteArray bytes = CSolutionDataFilter(simulationId, kCutViewer, CUnsZoneFixture::kItem, false).Save();
    auto *restored = new CSolutionDataFilter(simulationId, kCutViewer, CUnsZoneFixture::kItem, true);
    QVERIFY(restored->Load(bytes, 1.7));

    // The item's nodes where the view shows them, at the time shown.
    const QVector<DVector3D> nodes = StripPoints(triangles);
    QCOMPARE(restored->GetTotalSamples(), qint64(nodes.size()));
    const QVector<double> x = restored->GetColumnValues(-5, false);
    for (int s = 0; s < nodes.size(); ++s) {
        const QString where = QStringLiteral("node %1: x %2").arg(s).arg(x.at(s));
        QVERIFY2(std::fabs(x.at(s) - (nodes.at(s).x + shift)) < 1e-12, qPrintable(where));
        QCOMPARE(restored->GetValue(s, -7), nodes.at(s).z);
        // Column -10 is compared with the time and -8 with the step counted from 1: viewStep 2
        // gives 2 and 3. When time is not followed they are -1 and 1.
        QCOMPARE(restored->GetValue(s, -10), viewStep < 0 ? -1.0 : double(viewStep));
        QCOMPARE(restored->GetValue(s, -8), viewStep < 0 ? 1.0 : double(viewStep + 1));
    }
}

// Asks for 11 samples on a curve of 12 points. The new samples are 5.5 / 10 = 0.55 apart against
// 0.5 originally, so most of them miss the original points.
void TestSolutionBoundaryCut::fewerSamplesAreEvenlySpaced()
{
    const qint64 field = MakeZone(StripPoints(11), {SUnsBoundary{"strip", StripFaces(11)}}, 0.5);
    QVERIFY(field != -1);
    CSolutionDataFilter *filter = MakeCutFilter();
    const QVector<CurvePoint> before = filter->GetIntersectionCurve();
    QCOMPARE(before.size(), 12);
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 11);
    const QVector<CurvePoint> &after = filter->GetIntersectionCurve();
    QCOMPARE(after.size(), 11);
    QCOMPARE(filter->GetTotalSamples(), qint64(11));
    const double length = before.last().arc;
    for (int k = 0; k < after.size(); ++k) {
        QVERIFY(std::fabs(after.at(k).arc - k * length / 10.0) < 1e-12);
        // The nodes are those of the nearer original point, so the value is
        // that point's x rather than the sample's own.
        int nearest = 0;
        // Sample 5 shows why the comparison uses <=: it lies at 2.75, halfway between points 5 and
        // 6 at 2.5 and 3.0, and point 6 is expected.
        for (int i = 1; i < before.size(); ++i) {
            // Halfway between two points the later one is nearer.
            if (std::fabs(before.at(i).arc - after.at(k).arc) <= std::fabs(before.at(nearest).arc - after.at(k).arc))
                nearest = i;
        }
        QCOMPARE(after.at(k).node1, before.at(nearest).node1);
        QCOMPARE(after.at(k).node2, before.at(nearest).node2);
        QVERIFY(std::fabs(filter->GetValue(k, field) - before.at(nearest).point.x) < 1e-13);
    }
    // The range stays that of the full curve.
    QCOMPARE(filter->GetPropertyConst(QStringLiteral("NumSamples")).GetPoint(QStringLiteral("Range"), QPoint()),
             QPoint(2, 12));
}

// A count of 7 chosen for the long strip must not carry over to the short one, whose 5 triangles
// give 6 points. The filter is expected to go back to the new curve's full size.
void TestSolutionBoundaryCut::anotherBoundaryResetsTheCount()
{
    QVector<DVector3D> points = StripPoints(11);
    const int offset = points.size();
    // The second strip is moved by 3 in y so that the two boundaries share no nodes or positions.
    for (const DVector3D &p : StripPoints(5))
        points.append(p + DVector3D(0, 3, 0));
    QVector<QVector<qint64>> second = StripFaces(5);
    // Face indices refer to the joined node list, so the second strip's start after the first's 14
    // nodes: its node 0 becomes 14.
    for (QVector<qint64> &face : second)
        for (qint64 &node : face)
            node += offset;
    QVERIFY(MakeZone(points, {SUnsBoundary{"long", StripFaces(11)}, SUnsBoundary{"short", second}}, 0.5) != -1);
    CSolutionDataFilter *filter = MakeCutFilter();
    QCOMPARE(filter->GetBCChoices().size(), 2);
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 7);
    QCOMPARE(filter->GetTotalSamples(), qint64(7));
    filter->SetPropertyInt(QStringLiteral("BCSelection"), 1);
    QCOMPARE(filter->GetBCSelectableId(), m_boundaries.at(1)->GetSelectableId());
    QCOMPARE(filter->GetIntersectionCurve().size(), 6);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("NumSamples"), 0), qint64(6));
    QCOMPARE(filter->GetTotalSamples(), qint64(6));
}

void TestSolutionBoundaryCut::noIntersectionAsksOrLogs_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("interactive") << false;
    QTest::newRow("batch") << true;
}

// The strip ends at z = 1 and the plane stands at z = 4, so nothing can be cut. In both modes the
// curve and the sample count end up empty; only the way of reporting differs.
void TestSolutionBoundaryCut::noIntersectionAsksOrLogs()
{
    QFETCH(bool, batch);
    QVERIFY(MakeZone(StripPoints(5), {SUnsBoundary{"strip", StripFaces(5)}}, 4.0) != -1);
    // Set before the filter's type, since the report is made during that call. The expected
    // warning is registered beforehand for the same reason, and the batch row fails if it does not
    // arrive.
    m_zone->block.Simulation()->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    // A batch run logs the message instead of asking.
    if (batch)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("No Intersection.*No intersection found between the "
                                                               "selected BC surface and coordinate surface")));
    // Made directly and not with MakeCutFilter, so that the spy is connected before the type
    // change sends its signals.
    auto *filter = new CSolutionDataFilter(m_boundaries.front()->GetSelectableId(), true);
    QSignalSpy changed(filter, &CDataFilter::SignalSampleDataChanged);
    filter->SetPropertyInt(QStringLiteral("Type"), 1);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QVERIFY(filter->GetIntersectionCurve().isEmpty());
    // Once from the intersection, once from the type change.
    QCOMPARE(changed.count(), 2);
    if (batch) {
        QVERIFY(m_prompts.Transcript().isEmpty());
        return;
    }
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("No Intersection"));
    QCOMPARE(m_prompts.Transcript().first().text,
             QStringLiteral("No intersection found between the selected BC surface and coordinate surface."));
}

// The prompt is raised inside the type change, so calls made while it is up re-enter the filter.
// They must leave the samples empty and raise no second message.
void TestSolutionBoundaryCut::changesWhileTheMessageRunsAreIgnored()
{
    QVERIFY(MakeZone(StripPoints(5), {SUnsBoundary{"strip", StripFaces(5)}}, 4.0) != -1);
    auto *filter = new CSolutionDataFilter(m_boundaries.front()->GetSelectableId(), true);
    // While the box is up the plane moves onto the strip and a time change
    // and an edit arrive: neither computes, nor asks again.
    m_prompts.whileAsking = [this, filter] {
        // This plane would give 6 points, so the zero count checked at the end of the step shows
        // that neither call recomputed.
        Cut()->SetPlane(DVector3D(0, 0, 1), 0.5);
        filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
        filter->SetPropertyInt(QStringLiteral("NumSamples"), 3);
        QCOMPARE(filter->GetTotalSamples(), qint64(0));
    };
    // Without analysed results a time change does not recompute anyway, and the call inside the
    // step would prove nothing about the guard.
    m_zone->block.Simulation()->analyzedResults = true;
    filter->SetPropertyInt(QStringLiteral("Type"), 1);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QVERIFY(filter->GetIntersectionCurve().isEmpty());
    // Afterwards the guard is down again.
    m_prompts.whileAsking = nullptr;
    // The same call that was ignored during the message now computes the cut at the plane's new
    // height.
    filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
    QCOMPARE(filter->GetIntersectionCurve().size(), 6);
}

// The exception passes out through SetPropertyInt, so the guard has to be released on that path as
// well. Were it still up, the later time change would be ignored and the curve would stay empty.
void TestSolutionBoundaryCut::failedPromptStillClearsTheGuard()
{
    QVERIFY(MakeZone(StripPoints(5), {SUnsBoundary{"strip", StripFaces(5)}}, 4.0) != -1);
    auto *filter = new CSolutionDataFilter(m_boundaries.front()->GetSelectableId(), true);
    m_prompts.throwAfter = true;
    bool thrown = false;
    try {
        filter->SetPropertyInt(QStringLiteral("Type"), 1);
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    m_prompts.throwAfter = false;
    // The plane is put across the strip so that a working recompute shows as 6 points and does not
    // ask again.
    Cut()->SetPlane(DVector3D(0, 0, 1), 0.5);
    m_zone->block.Simulation()->analyzedResults = true;
    filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
    QCOMPARE(filter->GetIntersectionCurve().size(), 6);
}

// Sends the same time change twice with the plane already off the strip. The first, without
// analysed results, sends one signal and keeps the old 6 points; the second recomputes, empties
// the curve and asks.
void TestSolutionBoundaryCut::timeChangeWaitsForAnalyzedResults()
{
    QVERIFY(MakeZone(StripPoints(5), {SUnsBoundary{"strip", StripFaces(5)}}, 0.5) != -1);
    CSolutionDataFilter *filter = MakeCutFilter();
    QCOMPARE(filter->GetIntersectionCurve().size(), 6);
    // The cut moves off the strip; without analysed results a time change
    // only tells the tables.
    Cut()->SetPlane(DVector3D(0, 0, 1), 4.0);
    QSignalSpy changed(filter, &CDataFilter::SignalSampleDataChanged);
    filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter->GetIntersectionCurve().size(), 6);
    QVERIFY(m_prompts.Transcript().isEmpty());
    m_zone->block.Simulation()->analyzedResults = true;
    filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
    QVERIFY(filter->GetIntersectionCurve().isEmpty());
    QCOMPARE(m_prompts.Transcript().size(), 1);
}

// With the surface gone there is nothing to intersect, which is handled differently from a cut
// that finds nothing: the curve is emptied, but no message and no signal follow.
void TestSolutionBoundaryCut::missingSurfaceLeavesTheCounts()
{
    QVERIFY(MakeZone(StripPoints(5), {SUnsBoundary{"strip", StripFaces(5)}}, 0.5) != -1);
    CSolutionDataFilter *filter = MakeCutFilter();
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), 0), qint64(6));
    QSignalSpy changed(filter, &CDataFilter::SignalSampleDataChanged);
    // Destroyed after the filter has computed its 6 points, so the next time change meets a
    // surface that no longer exists.
    m_section.reset();
    m_zone->block.Simulation()->analyzedResults = true;
    filter->SlotSimulationTimeChanged(kCutViewer, m_zone->SimulationId());
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QVERIFY(filter->GetIntersectionCurve().isEmpty());
    QCOMPARE(changed.count(), 0);
    // GetTotalSamples has dropped to 0 with the curve, while the TotalSamples property keeps the 6
    // from the last completed count.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), 0), qint64(6));
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestSolutionBoundaryCut)
#include "tst_solutionboundarycut.moc"
