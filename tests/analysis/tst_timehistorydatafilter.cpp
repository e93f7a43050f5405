// The time-history filter on real grids, solutions and variables: points
// tied to a structured face or a point cloud, read at every stored time,
// following a moving grid, its series, editing, markers and saved bytes.

#include "../drawables/surfaceblockfixture.h"
#include "../drawables/unsbcfixture.h"
#include "../selectables/selectabledoubles.h"
#include "datafilterdoubles.h"
#include "planeintersectfixture.h"

#include "analysis/filters/timehistorydatafilter.h"
#include "drawables/pointdrawable.h"
#include "drawables/surfacedrawable.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QtTest>

#include <memory>

namespace
{
constexpr qint64 kHistoryViewer = 7301;
constexpr qint64 kHistoryItem = 1;
// Nodes count from 1, so i and j run from 1 to 3 and k from 1 to 2. On the plain grid the block
// fills the box from (0, 0, 0) to (2, 2, 1).
const IVector3D kHistoryDims(3, 3, 2);

// A surface selectable with a chosen box.
class CHistorySurface : public CTestSelectable
{
public:
    // The box is passed in and not worked out from the drawables. The picking test depends on it,
    // because picks are checked against this box.
    CHistorySurface(qint64 simulationId, qint64 itemId, const DVector3D &lower, const DVector3D &upper)
        : CTestSelectable(1, simulationId, kHistoryViewer, itemId, true), m_lower(lower), m_upper(upper)
    {
    }
    void GetBoundingBoxMin(DVector3D &lower) const override { lower = m_lower; }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = m_upper; }
    // Fixed bytes that let a surface be recognised: LoadDisplayState changes nothing and only
    // tells whether the bytes are these. The reopened filter has to find its surface again after a
    // load.
    QByteArray SaveDisplayState() const override { return QByteArrayLiteral("history surface"); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }

private:
    DVector3D m_lower;
    DVector3D m_upper;
};

// Node indexes start at 1 and coordinates at 0, so node (2, 3, 1) lies at (1, 2, 0).
DVector3D HistoryGridPoint(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// The grid of the second step of a moving block: stretched and shifted.
DVector3D MovedHistoryGridPoint(qint64 i, qint64 j, qint64 k)
{
    // Node (1, 1, 1) moves to (5, 0, 0) and node (2, 2, 1) to (7, 3, 0). All x values are at least
    // 5 while the first grid ends at 2, so a point left on the wrong grid is easy to tell.
    return DVector3D(2.0 * double(i - 1) + 5.0, double(j - 1) * 3.0, double(k - 1));
}

// Steps at times 0 and 1, the grid at time 0 and the moved one at time 1.
void AddMovingHistoryBlock(CSurfaceBlockFixture &fixture)
{
    fixture.Simulation()->AddBlockItem(kHistoryItem, kHistoryDims, QStringLiteral("block"));
    fixture.Simulation()->AddTimeStep(0.0, 1);
    fixture.Simulation()->AddTimeStep(1.0, 2);
    // Both grids belong to the same item and differ only in their time. No field is added, so this
    // block serves tests of positions and not of values.
    fixture.AddGrid(kHistoryItem, kHistoryDims, HistoryGridPoint, 0, 0.0);
    fixture.AddGrid(kHistoryItem, kHistoryDims, MovedHistoryGridPoint, 0, 1.0);
}

// A block of three steps (times 0, 1, 2) whose field "P" stores
// step + 10 i + 100 j + 1000 k at node (i, j, k).
class CHistoryBlock
{
public:
    // Gives each step its own grid and its own field. The grid does not move, so a value that
    // changes over time can only come from the solution.
    CHistoryBlock() : fixture(kHistoryViewer)
    {
        fixture.Simulation()->AddBlockItem(kHistoryItem, kHistoryDims, QStringLiteral("block"));
        for (int s = 0; s < 3; ++s) {
            fixture.Simulation()->AddTimeStep(double(s), s + 1);
            fixture.AddGrid(kHistoryItem, kHistoryDims, HistoryGridPoint, 0, double(s));
            // Each pass overwrites the id, and the one from the last step stays. The tests use it
            // to read the values of all three steps.
            pressure = fixture
                           .AddFields(kHistoryItem, kHistoryDims,
                                      {{QStringLiteral("P"), VariableLocation_Vertex, false,
                                        [s](qint64 i, qint64 j, qint64 k) {
                                            // The step is captured by value and shifted by one, so
                                            // the field at time 0 is step 1, as P() counts it.
                                            return double(s + 1) + 10.0 * double(i) + 100.0 * double(j)
                                                   + 1000.0 * double(k);
                                        }}},
                                      double(s))
                           .value(0, -1);
        }
    }
    // The step counts from 1 here. Each index has its own decimal place: step 1 at node (2, 3, 1)
    // gives 1 + 20 + 300 + 1000 = 1321, so a wrong value shows which index went astray.
    static double P(int step, qint64 i, qint64 j, qint64 k)
    {
        return double(step) + 10.0 * double(i) + 100.0 * double(j) + 1000.0 * double(k);
    }
    qint64 Id() const { return fixture.SimulationId(); }

    CSurfaceBlockFixture fixture;
    // Stays -1 when no field could be added.
    qint64 pressure = -1;
};

// A selectable showing face (normal, first .. last) of the block.
std::unique_ptr<CHistorySurface> MakeFace(qint64 simulationId, int normal, const IVector3D &first,
                                          const IVector3D &last)
{
    // The box is that of the whole block, whichever face is shown.
    auto surface = std::make_unique<CHistorySurface>(simulationId, kHistoryItem, DVector3D(0, 0, 0),
                                                     DVector3D(2, 2, 1));
    // The normal names the index that stays constant: 1 for J and 2 for K in the calls below.
    // Since first and last bound the face, they must agree in that index.
    surface->AddOwnDrawable(
        new CSurfaceDrawable(simulationId, kHistoryViewer, kHistoryItem, normal, first, first, last));
    return surface;
}

// The points need not be nodes of any grid, which lets the weight tests place candidates freely.
std::unique_ptr<CHistorySurface> MakeCloud(qint64 simulationId, const QVector<DVector3D> &points)
{
    auto surface = std::make_unique<CHistorySurface>(simulationId, kHistoryItem, DVector3D(-5, -5, -5),
                                                     DVector3D(5, 5, 5));
    surface->AddOwnDrawable(new CPointCloudDrawable(points, simulationId, kHistoryViewer, kHistoryItem));
    return surface;
}

// A cut item laid by hand: its points, and for point j the edge from
// (1 + j, 1 + row, 1) to (1 + j, 1 + row, 2) of the history block with the
// first node's weight firstWeight.
class CHandCutSelectable : public CTestSelectable
{
public:
    // The row picks the j index of the edges, so two of these items read different nodes even for
    // the same point number.
    CHandCutSelectable(qint64 simulationId, const QVector<DVector3D> &points, qint64 row, double firstWeight)
        : CTestSelectable(1, simulationId, kHistoryViewer, kHistoryItem, true), m_points(points), m_row(row),
          m_firstWeight(firstWeight)
    {
        // Marks the item as one that can be cut by a plane, so that the intersector of the section
        // can use it.
        SetCanCalculatePlaneIntersection(true);
    }
    // A wide box around the hand-laid points, so that the plane x = 1 used below passes through
    // it.
    void GetBoundingBoxMin(DVector3D &lower) const override { lower = DVector3D(-10, -10, -10); }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = DVector3D(10, 10, 10); }
    // The plane is ignored and the stored points are returned as they are. Nodes and weights run
    // parallel to the points, one entry each. The outputs without names are left as they came.
    void CutWithPlane(double, const DVector4D &, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &,
                      CPolygonList &, QVector<qint64> &) const override
    {
        points = m_points;
        for (int j = 0; j < m_points.size(); ++j) {
            nodesA.append(FirstNode(j));
            nodesB.append(SecondNode(j));
            weights.append(m_firstWeight);
        }
    }
    // The i index is 1 + j and the block has three nodes along i, so an item may hold at most
    // three points. A row above 2 would leave the block as well.
    IVector3D FirstNode(int j) const { return IVector3D(1 + j, 1 + m_row, 1); }
    IVector3D SecondNode(int j) const { return IVector3D(1 + j, 1 + m_row, 2); }
    double FirstWeight() const { return m_firstWeight; }

private:
    QVector<DVector3D> m_points;
    qint64 m_row = 0;
    // The first node's share of the value; the second node gets the rest, 1 - w.
    double m_firstWeight = 0.0;
};

// An unstructured zone whose boundary "wall" is four quads on z = 0 around
// node 5 at (1, 1, 0); node 3 is the apex of the zone's one cell. The field
// "Q" stores 100 + n * n at node n, so no mean of neighbours gives node 5's
// value.
class CHistoryBoundary
{
public:
    // Counts from 0, as the indexes into the point list do.
    static constexpr qint64 kSharedNode = 5;

    CHistoryBoundary() : zone(kHistoryViewer)
    {
        // The order matters, since a point's position in the list is its node number. Index 5 has
        // to be the centre (1, 1, 0) that the four faces share.
        const QVector<DVector3D> points{DVector3D(0, 0, 0), DVector3D(1, 0, 0),   DVector3D(0, 1, 0),
                                        DVector3D(0.5, 0.5, 1), DVector3D(2, 0, 0), DVector3D(1, 1, 0),
                                        DVector3D(2, 1, 0), DVector3D(0, 2, 0),   DVector3D(1, 2, 0),
                                        DVector3D(2, 2, 0)};
        QVector<double> values;
        // Node 5 gets 100 + 25 = 125, while its neighbours 1, 2, 6 and 8 have 101, 104, 136 and
        // 164, with a mean of 126.25.
        for (int n = 0; n < points.size(); ++n)
            values << Q(n);
        // Node 5 appears in each of the four quads, so the flat list of 16 face nodes has it four
        // times.
        const QVector<QVector<qint64>> faces{{0, 1, 5, 2}, {1, 4, 6, 5}, {2, 5, 8, 7}, {5, 6, 9, 8}};
        // A constructor cannot use QVERIFY to stop the test, so the result is kept and each test
        // checks it first.
        created = zone.Create(points, {SUnsBoundary{"wall", faces}}, {SUnsField{QStringLiteral("Q"), values}});
        surface = std::make_unique<CHistorySurface>(zone.SimulationId(), CUnsZoneFixture::kItem, DVector3D(0, 0, 0),
                                                    DVector3D(2, 2, 1));
        // The pointer is kept besides being handed to the surface, so that tests can replace the
        // faces after construction.
        boundary = new CTestBoundary(zone.SimulationId(), kHistoryViewer, CUnsZoneFixture::kItem,
                                     QStringLiteral("wall"));
        surface->AddOwnDrawable(boundary);
    }
    static double Q(qint64 n) { return 100.0 + double(n * n); }
    // Gives -1 when the zone has no variable.
    qint64 Variable() const { return zone.variableIds.value(0, -1); }

    // Declared before the surface, so C++ destroys it after the surface and the boundary drawable
    // that refers to it.
    CUnsZoneFixture zone;
    bool created = false;
    std::unique_ptr<CHistorySurface> surface;
    // Owned by the surface.
    CTestBoundary *boundary = nullptr;
};
} // namespace

// Each test builds its own block, surface and filter as locals, with the data ahead of the filter,
// so the filter is destroyed first.
class TestTimeHistoryDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void newFilterCountsTimes();
    void withoutTimes();
    void locationWeights_data();
    void locationWeights();
    void faceCandidatesKeepTheirNodes();
    void valuesAtNodeFollowTheSteps();
    void valuesBetweenNodes();
    void everyTimeHandsItsSolutionBack();
    void coordinateSurfaceCutPoint();
    void cutTieGoesToTheEarlier_data();
    void cutTieGoesToTheEarlier();
    void boundaryNodeOfFourFaces_data();
    void boundaryNodeOfFourFaces();
    void noUsableCandidateHasNoValue_data();
    void noUsableCandidateHasNoValue();
    void unusableCandidatesLeaveTheWeights_data();
    void unusableCandidatesLeaveTheWeights();
    void movingGridMovesPoints();
    void newFilterLocatesOnTheShownGrid_data();
    void newFilterLocatesOnTheShownGrid();
    void pointsKeepTheirNodesWhenTheFaceMoves();
    void seriesIdsAndNames();
    void seriesColors();
    void scalarEditing();
    void selectedScalarFallback();
    void timeVariableKeepsSelection();
    void specialColumns();
    void picking();
    void markers();
    void savedBytesLayout();
    void oldRecordLoadsPhysicalTime();
    void reopenedFilterHasValues();
    void corruptedBytesDoNotCrash_data();
    void corruptedBytesDoNotCrash();

private:
    CFrameDocumentHost m_host;
};

void TestTimeHistoryDataFilter::initTestCase()
{
    // The host is installed once for all tests, before any filter or drawable is made.
    DocumentHost::Install(&m_host);
}

void TestTimeHistoryDataFilter::cleanupTestCase()
{
    // The host is a member of the test object and ends with it, so the installed pointer has to be
    // cleared first.
    DocumentHost::Install(nullptr);
}

void TestTimeHistoryDataFilter::newFilterCountsTimes()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    QCOMPARE(filter.GetPropertyString(QStringLiteral("TimeInfo"), QString()), QStringLiteral("3 time steps"));
    // A new filter knows the times but has no point, so it has no series and reports no samples.
    QCOMPARE(filter.GetSeriesCount(), qint64(0));
    QCOMPARE(filter.GetTotalSamples(), qint64(0));
    // One candidate for each node of the 3 by 3 face at K = 1.
    QCOMPARE(filter.GetCandidatePositions().size(), 9);
    filter.AddPoint(DVector3D(0, 0, 0));
    // The samples are the stored times, one for each of the three steps, and they appear with the
    // first series.
    QCOMPARE(filter.GetTotalSamples(), qint64(3));
    QCOMPARE(filter.GetSeriesCount(), qint64(1));
    QCOMPARE(filter.GetPropertyString(QStringLiteral("PointCount"), QString()), QStringLiteral("1"));
}

void TestTimeHistoryDataFilter::withoutTimes()
{
    CSurfaceBlockFixture fixture(kHistoryViewer);
    fixture.Simulation()->AddBlockItem(kHistoryItem, kHistoryDims, QStringLiteral("block"));
    // No time step is added to this simulation, so the point added below has nothing to be read
    // at.
    auto cloud = MakeCloud(fixture.SimulationId(), {DVector3D(0, 0, 0)});
    CTimeHistoryDataFilter filter(cloud->GetSelectableId(), false);
    QCOMPARE(filter.GetPropertyString(QStringLiteral("TimeInfo"), QString()), QStringLiteral("No transient data"));
    filter.AddPoint(DVector3D(0, 0, 0));
    // A point alone makes no samples: with no stored times the count stays 0 and a read gives the
    // missing value.
    QCOMPARE(filter.GetTotalSamples(), qint64(0));
    QCOMPARE(filter.GetValue(0, -10000), kDataFilterNoValue);
}

void TestTimeHistoryDataFilter::locationWeights_data()
{
    QTest::addColumn<QVector<DVector3D>>("candidates");
    QTest::addColumn<DVector3D>("pick");
    QTest::addColumn<QVector<qint64>>("indexes");
    QTest::addColumn<QVector<double>>("weights");
    QTest::addColumn<bool>("exact");

    // Only the four nearest candidates count, so the fifth one at distance 9 must be absent from
    // the result.
    const QVector<DVector3D> four{DVector3D(0, 2, 0), DVector3D(1, 0, 0), DVector3D(0, -2, 0), DVector3D(-1, 0, 0),
                                  DVector3D(0, 0, 9)};
    // Weights go with the inverse of the distance: 1, 1, 1/2 and 1/2 add up to 3, which gives 1/3,
    // 1/3, 1/6 and 1/6.
    QTest::newRow("distances 1, 1, 2, 2") << four << DVector3D(0, 0, 0) << QVector<qint64>{1, 3, 0, 2}
                                          << QVector<double>{1.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 6} << false;
    // The pick misses the candidate by 1e-7 and still counts as on it. That candidate then has the
    // whole weight, and no division by a tiny distance takes place.
    QTest::newRow("on a candidate") << four << DVector3D(1, 0, 1e-7) << QVector<qint64>{1}
                                    << QVector<double>{1.0} << true;
    // A lone candidate takes the full weight at any distance, here about 8.2, and the location is
    // reported as exact.
    QTest::newRow("single candidate far away") << QVector<DVector3D>{DVector3D(3, 3, 3)} << DVector3D(-4, 0, 0)
                                               << QVector<qint64>{0} << QVector<double>{1.0} << true;
    // Distances 1 and 3 give inverses 1 and 1/3, and so the weights 0.75 and 0.25. Fewer than four
    // candidates is a normal case.
    QTest::newRow("two candidates") << QVector<DVector3D>{DVector3D(1, 0, 0), DVector3D(-3, 0, 0)}
                                    << DVector3D(0, 0, 0) << QVector<qint64>{0, 1}
                                    << QVector<double>{0.75, 0.25} << false;
    // Nothing to tie to: both lists are empty and the location is not exact.
    QTest::newRow("no candidates") << QVector<DVector3D>{} << DVector3D(0, 0, 0) << QVector<qint64>{}
                                   << QVector<double>{} << false;
}

void TestTimeHistoryDataFilter::locationWeights()
{
    QFETCH(QVector<DVector3D>, candidates);
    QFETCH(DVector3D, pick);
    QFETCH(QVector<qint64>, indexes);
    QFETCH(QVector<double>, weights);
    QFETCH(bool, exact);

    CHistoryBlock block;
    auto cloud = MakeCloud(block.Id(), candidates);
    CTimeHistoryDataFilter filter(cloud->GetSelectableId(), false);
    const STimeHistoryPointLocation location = filter.LocatePoint(pick);
    QCOMPARE(location.exact, exact);
    // Equal distances may come in either order: compare as sets of pairs.
    QCOMPARE(location.candidates.size(), indexes.size());
    QCOMPARE(location.weights.size(), weights.size());
    for (int r = 0; r < indexes.size(); ++r) {
        // The position of the expected candidate in the result, used to read the weight at the
        // same place. Candidates and weights are parallel lists.
        const int at = int(location.candidates.indexOf(indexes.at(r)));
        QVERIFY2(at >= 0, qPrintable(QString::number(indexes.at(r))));
        QVERIFY(qAbs(location.weights.at(at) - weights.at(r)) < 1e-12);
    }
}

void TestTimeHistoryDataFilter::faceCandidatesKeepTheirNodes()
{
    CHistoryBlock block;
    // J constant at 2: the face runs along K (first) and I (second).
    auto face = MakeFace(block.Id(), 1, IVector3D(1, 2, 1), IVector3D(3, 2, 2));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    QVERIFY(filter.IsStructuredFaceSource());
    const QVector<IVector3D> &nodes = filter.GetCandidateIJK();
    QCOMPARE(nodes.size(), 6);
    // The number of nodes along K, the direction that runs fastest in the candidate list.
    const qint64 nK = 2;
    for (int c = 0; c < nodes.size(); ++c) {
        QCOMPARE(nodes.at(c).y, qint64(2));
        // With K first, candidate 3 has k = 1 + 3 % 2 = 2 and i = 1 + 3 / 2 = 2, which is node (2,
        // 2, 2).
        QCOMPARE(nodes.at(c).z, 1 + c % nK);
        QCOMPARE(nodes.at(c).x, 1 + c / nK);
        // Ties the two parallel lists together: the position of a candidate must be that of its
        // own node, with x = i - 1.
        QCOMPARE(filter.GetCandidatePositions().at(c).x, double(nodes.at(c).x - 1));
    }
}

void TestTimeHistoryDataFilter::valuesAtNodeFollowTheSteps()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.SetSelectedScalar(block.pressure);
    // Node (2, 3, 1).
    filter.AddPoint(DVector3D(1, 2, 0));
    // The pick lies on the node, so the values can be compared as equal, without the rounding of a
    // weighted mean.
    QVERIFY(filter.GetLocations().first().exact);
    QVector<double> x;
    QVector<double> y;
    filter.GetSeriesData(0, x, y);
    QCOMPARE(x, (QVector<double>{0.0, 1.0, 2.0}));
    // The node stays and only the step changes: 1321, 1322 and 1323.
    QCOMPARE(y, (QVector<double>{CHistoryBlock::P(1, 2, 3, 1), CHistoryBlock::P(2, 2, 3, 1),
                                 CHistoryBlock::P(3, 2, 3, 1)}));
    // The table column of the first series must agree with the plotted series.
    for (int s = 0; s < 3; ++s)
        QCOMPARE(filter.GetValue(s, -10000), CHistoryBlock::P(s + 1, 2, 3, 1));
    // Each solution taken for reading has to be given back, or it would still be counted as in use
    // here.
    QCOMPARE(CSolutionManager::Instance()->GetOutstandingUses(), qint64(0));
}

void TestTimeHistoryDataFilter::valuesBetweenNodes()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.SetSelectedScalar(block.pressure);
    // The centre of the cell (1..2, 1..2): four nodes at one distance.
    filter.AddPoint(DVector3D(0.5, 0.5, 0));
    // Equal distances give each node a quarter: the mean of 1111, 1121, 1211 and 1221 is 1166.
    const double expected = 0.25
                            * (CHistoryBlock::P(1, 1, 1, 1) + CHistoryBlock::P(1, 2, 1, 1)
                               + CHistoryBlock::P(1, 1, 2, 1) + CHistoryBlock::P(1, 2, 2, 1));
    QVERIFY(qAbs(filter.GetValue(0, -10000) - expected) < 1e-9);
    // A point index past the list and a variable id of 0 both give the missing value.
    QCOMPARE(filter.GetPointValue(5, block.pressure, 0.0), kDataFilterNoValue);
    QCOMPARE(filter.GetPointValue(0, 0, 0.0), kDataFilterNoValue);
}

void TestTimeHistoryDataFilter::everyTimeHandsItsSolutionBack()
{
    CSurfaceBlockFixture fixture(kHistoryViewer);
    // The smallest face, one cell of four nodes, keeps the 500 solutions small.
    const IVector3D dims(2, 2, 1);
    fixture.Simulation()->AddBlockItem(kHistoryItem, dims, QStringLiteral("block"));
    // A single grid, added before the steps and without a time, serves all the solutions.
    fixture.AddGrid(kHistoryItem, dims, HistoryGridPoint);
    constexpr int kTimes = 500;
    qint64 variable = -1;
    for (int s = 0; s < kTimes; ++s) {
        fixture.Simulation()->AddTimeStep(double(s), s + 1);
        // The value is the same at each node and depends only on the step, so the result does not
        // hang on where the point is tied. Halves are exact in binary, which allows comparing for
        // equality.
        variable = fixture
                       .AddFields(kHistoryItem, dims,
                                  {{QStringLiteral("Q"), VariableLocation_Vertex, false,
                                    [s](qint64, qint64, qint64) { return double(s) * 0.5; }}},
                                  double(s))
                       .value(0, -1);
    }
    auto cloud = MakeCloud(fixture.SimulationId(), {DVector3D(0, 0, 0), DVector3D(1, 0, 0)});
    CTimeHistoryDataFilter filter(cloud->GetSelectableId(), false);
    filter.SetSelectedScalar(variable);
    filter.AddPoint(DVector3D(0, 0, 0));
    QVector<double> x;
    QVector<double> y;
    filter.GetSeriesData(0, x, y);
    QCOMPARE(y.size(), kTimes);
    for (int s = 0; s < kTimes; ++s)
        QCOMPARE(y.at(s), double(s) * 0.5);
    // One use left open per time would add up to hundreds here, so a missing release on the path
    // of each step cannot hide.
    QCOMPARE(CSolutionManager::Instance()->GetOutstandingUses(), qint64(0));
}

void TestTimeHistoryDataFilter::coordinateSurfaceCutPoint()
{
    CPlaneBlocks blocks(kHistoryViewer);
    blocks.AddBlocks(1, {0.0, 1.0}, false);
    CCoordinateSurfaceSelectable section(CCoordinateSurfaceSelectable::KIND_MASK, blocks.SimulationId(),
                                         kHistoryViewer, -1, true);
    CPlaneIntersector *cut = section.GetIntersector();
    // The order counts: the item and the plane are set before the pending items are cut. The
    // filter is made after that, because it ties its points to the cut points.
    cut->AddSubject(blocks.SelectableId(1));
    cut->SetPlane(DVector3D(1, 0, 0), 1.5);
    cut->IntersectPendingItems();
    QVERIFY(!cut->GetPoints().value(0).isEmpty());

    CTimeHistoryDataFilter filter(section.GetSelectableId(), false);
    QVERIFY(filter.IsCoordinateSurfaceSource());
    filter.SetSelectedScalar(blocks.fieldId);
    // Any cut point would do, but the section must have at least four of them in its first item.
    const DVector3D target = cut->GetPoints().at(0).at(3);
    // Picked a little off the cut point. On a section the point ties to the nearest cut point
    // alone, so the location is still exact.
    filter.AddPoint(target + DVector3D(0, 0, 1e-4));
    const STimeHistoryPointLocation location = filter.GetLocations().first();
    QVERIFY(location.exact);
    QCOMPARE(location.cutItem, qint64(0));
    QCOMPARE(cut->GetPoints().at(0).at(int(location.cutPoint)), target);
    // A point on a section is described by its cut item and cut point, so it has no weighted
    // candidates.
    QVERIFY(location.candidates.isEmpty());
    // The field is linear, so the edge interpolation gives it exactly.
    QVERIFY(qAbs(filter.GetValue(0, -10000) - PlaneLinearField(target)) < 1e-9);

    // After a time change the point sits on its cut point again.
    filter.RemovePoint(0);
    // The offset is picked again so that the time change has something to correct: the stored
    // point must move by 1e-4 onto the cut point. The same pick gives the same cut point, so the
    // earlier location still names it.
    filter.AddPoint(target + DVector3D(0, 0, 1e-4));
    filter.SlotSimulationTimeChanged(kHistoryViewer, blocks.SimulationId());
    QCOMPARE(filter.GetPoints().first(), cut->GetPoints().at(0).at(int(location.cutPoint)));
}

void TestTimeHistoryDataFilter::cutTieGoesToTheEarlier_data()
{
    QTest::addColumn<QVector<DVector3D>>("firstItem");
    QTest::addColumn<QVector<DVector3D>>("secondItem");
    QTest::addColumn<DVector3D>("pick");
    QTest::addColumn<qint64>("item");
    QTest::addColumn<qint64>("point");

    // The pick is equally far, sqrt(1.25), from both points, so the lower point number must win.
    QTest::newRow("two points of one item")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(2, 0, 0)} << QVector<DVector3D>{DVector3D(9, 9, 9)}
        << DVector3D(1, 0, 0.5) << qint64(0) << qint64(0);
    // Both items have a point at distance 1. The earlier item wins, although the point's number
    // within it is the higher one.
    QTest::newRow("a point of each item")
        << QVector<DVector3D>{DVector3D(5, 5, 5), DVector3D(0, 0, 0)} << QVector<DVector3D>{DVector3D(2, 0, 0)}
        << DVector3D(1, 0, 0) << qint64(0) << qint64(1);
    // The distances are 2.6, 0.6 and 0.4. Being earlier helps only in a tie, so the last point
    // wins.
    QTest::newRow("later point nearer")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0)}
        << QVector<DVector3D>{DVector3D(9, 9, 9)} << DVector3D(2.6, 0, 0) << qint64(0) << qint64(2);
    // The second item's second point is only 0.1 away, against 1 for the others, so a later item
    // can still win.
    QTest::newRow("later item nearer")
        << QVector<DVector3D>{DVector3D(0, 0, 0)} << QVector<DVector3D>{DVector3D(2, 0, 0), DVector3D(1.1, 0, 0)}
        << DVector3D(1, 0, 0) << qint64(1) << qint64(1);
}

void TestTimeHistoryDataFilter::cutTieGoesToTheEarlier()
{
    QFETCH(QVector<DVector3D>, firstItem);
    QFETCH(QVector<DVector3D>, secondItem);
    QFETCH(DVector3D, pick);
    QFETCH(qint64, item);
    QFETCH(qint64, point);

    CHistoryBlock block;
    // The two items differ in row and weight, so the value alone tells which of them was used.
    CHandCutSelectable first(block.Id(), firstItem, 0, 0.25);
    CHandCutSelectable second(block.Id(), secondItem, 1, 0.75);
    CCoordinateSurfaceSelectable section(CCoordinateSurfaceSelectable::KIND_MASK, block.Id(), kHistoryViewer, -1,
                                         true);
    CPlaneIntersector *cut = section.GetIntersector();
    cut->AddSubject(first.GetSelectableId());
    cut->AddSubject(second.GetSelectableId());
    cut->SetPlane(DVector3D(1, 0, 0), 1.0);
    cut->IntersectPendingItems();
    // The cut results come in the order in which the subjects were added, so index 1 is the second
    // item. The expected item numbers depend on that.
    QCOMPARE(cut->GetPoints().value(1), secondItem);

    CTimeHistoryDataFilter filter(section.GetSelectableId(), false);
    QVERIFY(filter.IsCoordinateSurfaceSource());
    filter.AddPoint(pick);
    const STimeHistoryPointLocation location = filter.GetLocations().first();
    QCOMPARE(location.cutItem, item);
    QCOMPARE(location.cutPoint, point);

    // The value comes from the winner's own edge: w f(first) + (1 - w) f(second).
    const CHandCutSelectable &winner = item == 0 ? first : second;
    const IVector3D a = winner.FirstNode(int(point));
    const IVector3D b = winner.SecondNode(int(point));
    const double w = winner.FirstWeight();
    for (int s = 0; s < 3; ++s) {
        // For point 0 of the first item at step 1 this is 0.25 * 1111 + 0.75 * 2111 = 1861.
        // Swapping the two weights would give 1361.
        const double expected = w * CHistoryBlock::P(s + 1, a.x, a.y, a.z)
                                + (1.0 - w) * CHistoryBlock::P(s + 1, b.x, b.y, b.z);
        QVERIFY2(qAbs(filter.GetPointValue(0, block.pressure, double(s)) - expected) < 1e-9,
                 qPrintable(QString::number(s)));
    }
}

void TestTimeHistoryDataFilter::boundaryNodeOfFourFaces_data()
{
    QTest::addColumn<DVector3D>("pick");
    QTest::addColumn<bool>("exact");

    QTest::newRow("on the node") << DVector3D(1, 1, 0) << true;
    // The pick is about 0.0011 from the node, so it is not exact, and weights are worked out for
    // the four nearest entries.
    QTest::newRow("beside the node") << DVector3D(1.001, 0.9995, 0) << false;
    QTest::newRow("above the node") << DVector3D(1, 1, 0.01) << false;
}

void TestTimeHistoryDataFilter::boundaryNodeOfFourFaces()
{
    QFETCH(DVector3D, pick);
    QFETCH(bool, exact);

    CHistoryBoundary boundary;
    QVERIFY(boundary.created);
    CTimeHistoryDataFilter filter(boundary.surface->GetSelectableId(), false);
    // Each face lists its nodes: the shared one comes once per face.
    QCOMPARE(filter.GetCandidateNodes().size(), 16);
    // The repeats stay in the list. They take all four places among the nearest candidates when a
    // pick is close to the node.
    QCOMPARE(filter.GetCandidateNodes().count(CHistoryBoundary::kSharedNode), 4);

    filter.AddPoint(pick);
    const STimeHistoryPointLocation location = filter.GetLocations().first();
    QCOMPARE(location.exact, exact);
    // All chosen entries must be the shared node. Its weights then add up to 1 and the value is
    // the node's own.
    for (qint64 c : location.candidates)
        QCOMPARE(filter.GetCandidateNodes().at(int(c)), CHistoryBoundary::kSharedNode);
    const double value = filter.GetPointValue(0, boundary.Variable(), 0.0);
    // Expected is 125. A tolerance is needed because four weights of one value are summed up.
    QVERIFY2(qAbs(value - CHistoryBoundary::Q(CHistoryBoundary::kSharedNode)) < 1e-9,
             qPrintable(QString::number(value)));
}

void TestTimeHistoryDataFilter::noUsableCandidateHasNoValue_data()
{
    QTest::addColumn<DVector3D>("pick");

    // Faces whose nodes are all unknown sit at the origin.
    QTest::newRow("on a candidate") << DVector3D(0, 0, 0);
    // This pick is away from the candidates, so it takes the weighted path instead of the exact
    // one. Neither may make up a value from unknown nodes.
    QTest::newRow("between candidates") << DVector3D(0.5, 0.5, 0);
}

void TestTimeHistoryDataFilter::noUsableCandidateHasNoValue()
{
    QFETCH(DVector3D, pick);

    CHistoryBoundary boundary;
    QVERIFY(boundary.created);
    // Negative numbers are unknown nodes. The faces are replaced before the filter is made,
    // because it collects its candidates when constructed.
    boundary.boundary->OverrideFaces({{-1, -1, -1}, {-3, -1, -2}});
    CTimeHistoryDataFilter filter(boundary.surface->GetSelectableId(), false);
    QCOMPARE(filter.GetCandidateNodes().size(), 6);
    filter.AddPoint(pick);
    // The location does have candidates, so the missing value comes from their nodes being unknown
    // and not from an empty tie.
    QVERIFY(!filter.GetLocations().first().candidates.isEmpty());
    // With no usable node left there is no weight to divide by, and the answer has to be the
    // missing value and not 0.
    QCOMPARE(filter.GetPointValue(0, boundary.Variable(), 0.0), kDataFilterNoValue);
}

void TestTimeHistoryDataFilter::unusableCandidatesLeaveTheWeights_data()
{
    QTest::addColumn<QVector<qint64>>("face");
    QTest::addColumn<DVector3D>("pick");
    QTest::addColumn<double>("value");

    // Nodes 5 at (1, 1, 0) and 6 at (2, 1, 0); an unknown node sits at the
    // origin, near enough to be a candidate of the pick between them.
    const double between = 0.5 * (CHistoryBoundary::Q(5) + CHistoryBoundary::Q(6));
    // Nodes 5 and 6 are 0.5 away and the unknown one about 1.8, so the inverses are 2, 2 and 0.55.
    // Without rescaling by the usable share, 4 / 4.55, the value would come out near 114.6.
    QTest::newRow("one unknown of three") << QVector<qint64>{5, -1, 6} << DVector3D(1.5, 1, 0) << between;
    // Four candidates, half of them unknown, check the same with the list of nearest ones full.
    QTest::newRow("two unknown of four") << QVector<qint64>{5, -1, 6, -2} << DVector3D(1.5, 1, 0) << between;
}

void TestTimeHistoryDataFilter::unusableCandidatesLeaveTheWeights()
{
    QFETCH(QVector<qint64>, face);
    QFETCH(DVector3D, pick);
    QFETCH(double, value);

    CHistoryBoundary boundary;
    QVERIFY(boundary.created);
    boundary.boundary->OverrideFaces({face});
    CTimeHistoryDataFilter filter(boundary.surface->GetSelectableId(), false);
    filter.AddPoint(pick);
    // Makes sure that an unknown node really is among the candidates; otherwise the checks below
    // would pass without testing anything.
    QVERIFY(filter.GetLocations().first().candidates.size() >= 3);
    // The usable candidates' weights count as a whole: the value lies
    // between their values, not pulled towards 0.
    const double read = filter.GetPointValue(0, boundary.Variable(), 0.0);
    QVERIFY2(qAbs(read - value) < 1e-9, qPrintable(QString::number(read)));
    // The point follows its usable candidates on the grid: it stays put.
    filter.SlotSimulationTimeChanged(kHistoryViewer, boundary.zone.SimulationId());
    const DVector3D point = filter.GetPoints().first();
    QVERIFY2(qAbs(point.x - pick.x) < 1e-9 && qAbs(point.y - pick.y) < 1e-9 && qAbs(point.z - pick.z) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3").arg(point.x).arg(point.y).arg(point.z)));
}

void TestTimeHistoryDataFilter::movingGridMovesPoints()
{
    CSurfaceBlockFixture fixture(kHistoryViewer);
    AddMovingHistoryBlock(fixture);
    const auto moved = MovedHistoryGridPoint;
    auto face = MakeFace(fixture.SimulationId(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.AddPoint(DVector3D(0.3, 0.6, 0.0));
    // A copy from before the move, so that the expected position is worked out with the old
    // candidates and weights.
    const STimeHistoryPointLocation location = filter.GetLocations().first();
    QCOMPARE(location.candidates.size(), 4);

    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetTimeFollowed(kHistoryViewer, fixture.SimulationId(), true);
    // The view has to follow the time for its grid to change. The filter hears of the new time
    // through the manager, as the test does not call its slot.
    simulations->SetSimulationTime(kHistoryViewer, fixture.SimulationId(), 1.0);

    DVector3D expected(0, 0, 0);
    for (int r = 0; r < location.candidates.size(); ++r) {
        const IVector3D ijk = filter.GetCandidateIJK().at(int(location.candidates.at(r)));
        // The point goes to the weighted mean of its nodes on the moved grid, with the weights
        // from the first one. They are not worked out again.
        expected = expected + moved(ijk.x, ijk.y, ijk.z) * location.weights.at(r);
    }
    const DVector3D point = filter.GetPoints().first();
    QVERIFY(qAbs(point.x - expected.x) < 1e-9);
    QVERIFY(qAbs(point.y - expected.y) < 1e-9);
    // Guards against a point that did not move at all: the moved grid starts at x = 5.
    QVERIFY(qAbs(point.x - 0.3) > 1.0);
    // The candidates moved with the grid; the tie did not change.
    QCOMPARE(filter.GetCandidatePositions().first().x, 5.0);
    // The nodes now have other distances, but a tie is made only once, when the point is added.
    QCOMPARE(filter.GetLocations().first().candidates, location.candidates);
    // One sample for each of the two stored times, whichever of them the view shows.
    QCOMPARE(filter.GetTotalSamples(), qint64(2));
}

void TestTimeHistoryDataFilter::newFilterLocatesOnTheShownGrid_data()
{
    // The grid at time 0 and a stretched, shifted one at time 1; the view
    // shows viewTime (-1: it does not follow the time, the first grid).
    QTest::addColumn<double>("viewTime");
    QTest::addColumn<bool>("onMovedGrid");
    QTest::newRow("first step shown") << 0.0 << false;
    QTest::newRow("moved step shown") << 1.0 << true;
    QTest::newRow("time not followed") << -1.0 << false;
}

void TestTimeHistoryDataFilter::newFilterLocatesOnTheShownGrid()
{
    QFETCH(double, viewTime);
    QFETCH(bool, onMovedGrid);
    CSurfaceBlockFixture fixture(kHistoryViewer);
    AddMovingHistoryBlock(fixture);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The time is set before the filter is made, because the filter reads its candidate positions
    // from the grid shown at construction.
    simulations->SetTimeFollowed(kHistoryViewer, fixture.SimulationId(), viewTime != -1.0);
    if (viewTime != -1.0)
        simulations->SetSimulationTime(kHistoryViewer, fixture.SimulationId(), viewTime);
    auto face = MakeFace(fixture.SimulationId(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);

    // A pick on node (2, 2, 1) where the view shows it ties to that node alone.
    const DVector3D node = onMovedGrid ? MovedHistoryGridPoint(2, 2, 1) : HistoryGridPoint(2, 2, 1);
    // Node (2, 2, 1) is at (1, 1, 0) on the first grid and at (7, 3, 0) on the moved one. Located
    // on the wrong grid, the moved pick would be far from any node and not exact.
    filter.AddPoint(node);
    const STimeHistoryPointLocation location = filter.GetLocations().first();
    QVERIFY(location.exact);
    QCOMPARE(location.candidates.size(), 1);
    QCOMPARE(filter.GetCandidateIJK().at(int(location.candidates.first())), IVector3D(2, 2, 1));
    QCOMPARE(filter.GetCandidatePositions().at(int(location.candidates.first())), node);
}

void TestTimeHistoryDataFilter::pointsKeepTheirNodesWhenTheFaceMoves()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.SetSelectedScalar(block.pressure);
    filter.AddPoint(DVector3D(1, 1, 0));
    // The user moves the face to K = 2 after picking.
    auto *surface = dynamic_cast<CSurfaceDrawable *>(face->GetDrawables(false).value(0));
    QVERIFY(surface);
    // All three index triples must have K = 2, the plane position as well as both corners, or the
    // face would not lie in one plane.
    surface->SetIndexSpace(kHistoryItem, IVector3D(1, 1, 2), IVector3D(1, 1, 2), IVector3D(3, 3, 2));
    filter.SlotSimulationTimeChanged(kHistoryViewer, block.Id());
    // The point keeps the node it was tied to. Had it followed the face, its z would now be 1.
    QCOMPARE(filter.GetPoints().first(), DVector3D(1, 1, 0));
    // Node (2, 2, 1) at the second step gives 1222, while the same place on the moved face would
    // give 2222.
    QCOMPARE(filter.GetValue(1, -10000), CHistoryBlock::P(2, 2, 2, 1));
}

void TestTimeHistoryDataFilter::seriesIdsAndNames()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.SetSelectedScalar(block.pressure);
    filter.AddPoint(DVector3D(0, 0, 0));
    filter.AddPoint(DVector3D(1.25, 2, 0));
    // Column -100 is the time. In this mode each further point lowers the column id by 1000, so
    // the second point is -11000.
    QCOMPARE(filter.GetColumnIds(), (QVector<qint64>{-100, -10000, -11000, 999999}));
    QCOMPARE(filter.GetColumnName(-11000), QStringLiteral("P Point 2"));
    // Points are numbered from 1 in names, and their coordinates are written with three decimals.
    QCOMPARE(filter.GetSeriesName(1), QStringLiteral("Point 2 (1.250, 2.000, 0.000)"));
    QCOMPARE(filter.GetSeriesName(2), QString());

    // In mode 1 the series are the listed scalars and no longer the points. There are none until
    // one is added, even though two points exist.
    filter.SetPlotMode(1);
    QCOMPARE(filter.GetSeriesCount(), qint64(0));
    filter.AddScalar(block.pressure);
    // An id that no variable has is still accepted, which gives a series without a name of its
    // own.
    filter.AddScalar(987654);
    // Each further scalar lowers the id by 1 and not by 1000, so the second series of the first
    // point is -10001.
    QCOMPARE(filter.GetColumnIds(), (QVector<qint64>{-100, -10000, -10001, 999999}));
    QCOMPARE(filter.GetColumnName(-10000), QStringLiteral("P Point 1"));
    // An unknown variable is named after its place in the list, counted from 0, while the point is
    // counted from 1.
    QCOMPARE(filter.GetColumnName(-10001), QStringLiteral("Scalar 1 Point 1"));
    // No scalar is listed at place 5, so the name falls back to "Data".
    QCOMPARE(filter.GetColumnName(-10005), QStringLiteral("Data Point 1"));
    QCOMPARE(filter.GetSeriesName(0), QStringLiteral("P"));
    QCOMPARE(filter.GetSeriesName(1), QStringLiteral("Scalar 1"));
    // Still the first point's values, at each time.
    QCOMPARE(filter.GetValue(2, -10000), CHistoryBlock::P(3, 1, 1, 1));
}

void TestTimeHistoryDataFilter::seriesColors()
{
    CTimeHistoryDataFilter filter(-1, false);
    // An index of 12 still gets a colour, and a negative one gets plain blue.
    QCOMPARE(filter.GetSeriesColor(12), QColor(237, 177, 32));
    QCOMPARE(filter.GetSeriesColor(0), QColor(0, 114, 189));
    QCOMPARE(filter.GetSeriesColor(-1), QColor(Qt::blue));
}

void TestTimeHistoryDataFilter::scalarEditing()
{
    // Editing the list of scalars needs no source, so the filter is made with an id that names no
    // selectable.
    CTimeHistoryDataFilter filter(-1, false);
    QSignalSpy changed(&filter, &CDataFilter::SignalSampleDataChanged);
    filter.AddScalar(11);
    filter.AddScalar(12);
    filter.AddScalar(11);
    filter.AddScalar(13);
    // The second 11 is a duplicate, and 13 comes when the list already holds two, which is its
    // limit. Both are ignored without a signal, so the count stays 2.
    QCOMPARE(filter.GetScalars(), (QVector<qint64>{11, 12}));
    QCOMPARE(changed.count(), 2);
    // Removing a scalar that is not listed must not announce a change.
    filter.RemoveScalar(99);
    QCOMPARE(changed.count(), 2);
    filter.RemoveScalar(11);
    QCOMPARE(filter.GetScalars(), (QVector<qint64>{12}));
    QCOMPARE(changed.count(), 3);
}

void TestTimeHistoryDataFilter::selectedScalarFallback()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.AddPoint(DVector3D(0, 0, 0));
    // Adding a point does not choose a variable. The table column then has no value, while the
    // plotted series falls back to a variable and shows P at node (1, 1, 1), which is 1111.
    QCOMPARE(filter.GetSelectedScalar(), qint64(-1));
    QCOMPARE(filter.GetValue(0, -10000), kDataFilterNoValue);
    QVector<double> x;
    QVector<double> y;
    filter.GetSeriesData(0, x, y);
    QCOMPARE(y.value(0), CHistoryBlock::P(1, 1, 1, 1));

    // The first choice keeps the selected scalar.
    filter.SetPropertyValue(QStringLiteral("SelectedScalar"), QStringLiteral("1"));
    // Choice 1 is the first variable, because choice 0 is an entry that leaves the selection as it
    // is.
    QCOMPARE(filter.GetSelectedScalar(), block.pressure);
    filter.SetPropertyValue(QStringLiteral("SelectedScalar"), QStringLiteral("0"));
    QCOMPARE(filter.GetSelectedScalar(), block.pressure);
}

void TestTimeHistoryDataFilter::timeVariableKeepsSelection()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.AddPoint(DVector3D(0, 0, 0));
    filter.SetSampleSelected(1, true, -1);
    filter.SetTimeVariable(0);
    // Changing the time variable only relabels the samples, so the selection still means the same
    // steps.
    QVERIFY(filter.IsSampleSelected(1));
    QCOMPARE(filter.GetTimeVariableName(), QStringLiteral("Time Index"));
    // The time index counts from 1, so sample 2 reads 3.
    QCOMPARE(filter.GetValue(2, -100), 3.0);
    QCOMPARE(filter.GetPropertyInt(QStringLiteral("TimeVariable"), -1), qint64(0));
    filter.SetPlotMode(1);
    // Changing the plot mode replaces the series themselves, and here the selection is dropped.
    QVERIFY(!filter.IsSampleSelected(1));
    QCOMPARE(filter.GetPropertyInt(QStringLiteral("PlotMode"), -1), qint64(1));
}

void TestTimeHistoryDataFilter::specialColumns()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.AddPoint(DVector3D(0, 0, 0));
    QCOMPARE(filter.GetValue(0, -101), 0.0);
    QCOMPARE(filter.GetValue(0, -102), 0.0);
    // This column holds one constant and ignores the sample, so even sample -1 gives it. The time
    // column below does check the sample: 3 is already past the last one.
    QCOMPARE(filter.GetValue(0, 999999), 8.0);
    QCOMPARE(filter.GetValue(-1, 999999), 8.0);
    // A column id that belongs to neither a series nor a special column gives the missing value.
    QCOMPARE(filter.GetValue(0, 5), kDataFilterNoValue);
    QCOMPARE(filter.GetValue(3, -100), kDataFilterNoValue);
    QVERIFY(filter.IsNumericColumn(999999));
}

void TestTimeHistoryDataFilter::picking()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    QSignalSpy receiver(&filter, &CDataFilter::SignalMouseClickReceiver);
    // Clicks are ignored until the button has armed the picking.
    filter.PointPicked(DVector3D(1, 1, 0), IVector3D());
    QCOMPARE(filter.GetPoints().size(), 0);

    filter.OnPropertyButtonClicked(QStringLiteral("AddPoint"));
    QVERIFY(filter.IsPickingArmed());
    // Beyond the box widened by 1 % of its largest extent.
    filter.PointPicked(DVector3D(2.05, 1, 0), IVector3D());
    // A click outside the box does not use up the picking, so the user can try again. The largest
    // extent is 2 and the margin 0.02, so x = 2.05 is outside.
    QVERIFY(filter.IsPickingArmed());
    // x = 2.01 lies within the margin up to 2.02. The click is taken and picking ends after this
    // one point.
    filter.PointPicked(DVector3D(2.01, 1, 0), IVector3D());
    QVERIFY(!filter.IsPickingArmed());
    QCOMPARE(filter.GetPoints().size(), 1);
    // One signal when picking was armed and one when it ended. The last carries a null receiver,
    // which gives the clicks up again; the ignored click sent none.
    QCOMPARE(receiver.count(), 2);
    QCOMPARE(receiver.last().first().value<IMouseClickReceiver *>(), nullptr);

    filter.SetPlotMode(1);
    filter.OnPropertyButtonClicked(QStringLiteral("AddPoint"));
    filter.PointPicked(DVector3D(1, 1, 0), IVector3D());
    QVERIFY(!filter.IsPickingArmed());
    // In mode 1 another pick leaves the number of points at one, unlike mode 0, where points add
    // up.
    QCOMPARE(filter.GetPoints().size(), 1);

    filter.OnPropertyButtonClicked(QStringLiteral("ClearPoints"));
    QCOMPARE(filter.GetPoints().size(), 0);
    // The locations run parallel to the points and have to be cleared with them.
    QCOMPARE(filter.GetLocations().size(), 0);
}

void TestTimeHistoryDataFilter::markers()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    // Held by pointer so that the filter can be destroyed in the middle of the test.
    auto filter = std::make_unique<CTimeHistoryDataFilter>(face->GetSelectableId(), false);
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("0"));
    filter->AddPoint(DVector3D(0, 0, 0));
    // A hidden filter makes no markers, although it has a point.
    QVERIFY(!filter->GetMarkers());
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    filter->AddPoint(DVector3D(1, 0, 0));
    CPointCloudDrawable *markers = filter->GetMarkers();
    QVERIFY(markers);
    QCOMPARE(markers->GetShadeColor(), QColor(Qt::red));
    // Both points are marked, including the one added while the filter was hidden.
    QCOMPARE(markers->GetPoints().size(), 2);
    // The id is kept because the marker pointer must not be used after the filter is gone.
    const qint64 id = markers->GetId();
    QVERIFY(CDrawableManager::Instance()->FindDrawable(id));
    filter->RemovePoint(0);
    // The same drawable is brought up to date when a point is removed, so the pointer from above
    // still holds.
    QCOMPARE(markers->GetPoints().size(), 1);
    filter.reset();
    // The filter takes its markers with it, and the manager no longer finds them.
    QVERIFY(!CDrawableManager::Instance()->FindDrawable(id));
}

void TestTimeHistoryDataFilter::savedBytesLayout()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.AddPoint(DVector3D(1, 2, 0));
    filter.SetSelectedScalar(block.pressure);
    // The mode is changed before the scalar is added, so the record has an entry in each of its
    // lists.
    filter.SetPlotMode(1);
    filter.AddScalar(block.pressure);
    filter.SetTimeVariable(1);

    // The fields are read back one by one, so their order and widths are checked too. Counts and
    // ids are 64-bit; reading one with another type would shift everything after it.
    QDataStream in(filter.Save());
    QByteArray base;
    qint64 n = 0;
    double x = 0, y = 0, z = 0;
    qint64 mode = 0, selected = 0, m = 0, scalar = 0, timeVariable = 0;
    // Each variable is stored as its id followed by its encoded form, and the bytes that describe
    // the source surface come last.
    QByteArray selectedBytes, scalarBytes, source;
    in >> base >> n >> x >> y >> z >> mode >> selected >> selectedBytes >> m >> scalar >> scalarBytes
        >> timeVariable >> source;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Nothing may follow the source bytes. A field added to the record makes this fail and has to
    // be read here as well.
    QVERIFY(in.atEnd());
    QCOMPARE(n, qint64(1));
    QCOMPARE(DVector3D(x, y, z), DVector3D(1, 2, 0));
    QCOMPARE(mode, qint64(1));
    QCOMPARE(selected, block.pressure);
    // The encoded form alone must lead back to the variable, without the id stored beside it.
    QCOMPARE(filter.DecodeColumnId(selectedBytes), block.pressure);
    QCOMPARE(m, qint64(1));
    QCOMPARE(scalar, block.pressure);
    QCOMPARE(timeVariable, qint64(1));
    QVERIFY(!source.isEmpty());
}

void TestTimeHistoryDataFilter::oldRecordLoadsPhysicalTime()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    // Set to something other than the expected 2, so that the result below cannot simply be this
    // filter's setting carried over.
    filter.SetTimeVariable(0);
    filter.AddPoint(DVector3D(0, 1, 0));

    // Written by hand, as a record from before the time variable was kept.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The hand-written record has two points, mode 1, no selected scalar and an empty scalar list.
    // It stops before the time variable and the source. The qualified call writes only the common
    // part, not the whole record.
    out << static_cast<const CDataFilter &>(filter).CDataFilter::Save() << qint64(2) << 0.0 << 0.0 << 0.0 << 1.0
        << 1.0 << 0.0 << qint64(1) << qint64(-1) << filter.EncodeColumnId(-1) << qint64(0);

    // Made from the simulation and the viewer, with no selectable, as nothing is known about the
    // source before the load.
    CTimeHistoryDataFilter restored(block.Id(), kHistoryViewer);
    QVERIFY(restored.Load(bytes, 1.0));
    // A record that ends early takes 2 for the missing time variable and is still a valid load.
    QCOMPARE(restored.GetTimeVariable(), 2);
    QCOMPARE(restored.GetPlotMode(), 1);
    QCOMPARE(restored.GetPoints().size(), 2);
    QCOMPARE(restored.GetPropertyString(QStringLiteral("PointCount"), QString()), QStringLiteral("2"));
    // Without the surface the points have no tie, so no values.
    QCOMPARE(restored.GetLocations().first().candidates.size(), 0);
    // The points come back with their coordinates but without nodes to read from.
    QCOMPARE(restored.GetPointValue(0, block.pressure, 0.0), kDataFilterNoValue);
}

void TestTimeHistoryDataFilter::reopenedFilterHasValues()
{
    CHistoryBlock block;
    auto face = MakeFace(block.Id(), 2, IVector3D(1, 1, 1), IVector3D(3, 3, 1));
    CTimeHistoryDataFilter filter(face->GetSelectableId(), false);
    filter.SetSelectedScalar(block.pressure);
    // The pick (2, 1, 0) is node (3, 2, 1), whose value at step 1 is 1231.
    filter.AddPoint(DVector3D(2, 1, 0));
    const QByteArray bytes = filter.Save();

    CTimeHistoryDataFilter restored(block.Id(), kHistoryViewer);
    QVERIFY(restored.Load(bytes, 1.0));
    // The surface is found again from the saved bytes alone, so it must still exist while the
    // filter is loaded.
    QCOMPARE(restored.GetSourceSelectableId(), face->GetSelectableId());
    // The samples are there right after the load, with no time change or further call needed to
    // tie the points again.
    QCOMPARE(restored.GetTotalSamples(), qint64(3));
    QCOMPARE(restored.GetSelectedScalar(), block.pressure);
    QCOMPARE(restored.GetPropertyString(QStringLiteral("TimeInfo"), QString()), QStringLiteral("3 time steps"));
    for (int s = 0; s < 3; ++s)
        QCOMPARE(restored.GetValue(s, -10000), CHistoryBlock::P(s + 1, 3, 2, 1));
}

void TestTimeHistoryDataFilter::corruptedBytesDoNotCrash_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("loads");
    // The common part is enough for a load; whatever is missing behind it keeps its default.
    QTest::newRow("base only") << 0 << true;
    QTest::newRow("inside the base") << -1 << false;
    // A count of 2^60 with a single double behind it. The load must not reserve room for the count
    // or keep a half-read point.
    QTest::newRow("huge point count") << -2 << true;
}

void TestTimeHistoryDataFilter::corruptedBytesDoNotCrash()
{
    QFETCH(int, cut);
    QFETCH(bool, loads);
    CTimeHistoryDataFilter filter(-1, false);
    // The qualified call takes just the common part, so each row decides what follows it.
    const QByteArray base = static_cast<const CDataFilter &>(filter).CDataFilter::Save();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << base;
    // Half of the bytes are cut off, which ends the record inside the common part. This is the one
    // row whose load has to fail.
    if (cut == -1)
        bytes.chop(bytes.size() / 2);
    if (cut == -2)
        out << qint64(1LL << 60) << 1.0;
    CTimeHistoryDataFilter restored(-1, kHistoryViewer);
    QCOMPARE(restored.Load(bytes, 1.0), loads);
    // Holds for all three rows, whether the load succeeds or fails.
    QCOMPARE(restored.GetPoints().size(), 0);
}

// Makes the program's main function, which runs the private slots in the order of their
// declaration. The moc include must follow, as the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestTimeHistoryDataFilter)
#include "tst_timehistorydatafilter.moc"
