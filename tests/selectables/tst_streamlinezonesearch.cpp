// The zone search of structured simulations on real zones from the managers:
// where the hinted cell, its window and the zones are searched, which cell a
// point on a shared face or just outside a cell gets, thin and planar zones,
// holes, zones without grids, the grid's search tree against a plain
// bisection, and the zones' grids a trace lends to a module's own search.
#include "../grid/gridtestutil.h"
#include "tst_streamlinefixture.h"
#include "zonecellbruteforce.h"

#include "core/parallelranges.h"
#include "grid/gridmanager.h"
#include "selectables/streamline/zonepointlocation.h"
#include "solution/solutionmanager.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace
{
const VelocityField kStill = [](const DVector3D &) { return DVector3D(1, 0, 0); };

SZoneSetup Cube(qint64 itemId, qint64 cells, const DVector3D &origin, double size)
{
    SZoneSetup setup;
    setup.itemId = itemId;
    setup.dims = IVector3D(cells + 1, cells + 1, cells + 1);
    setup.point = Lattice(origin, size / double(cells));
    return setup;
}

qint64 Flat(qint64 i, qint64 j, qint64 k, qint64 n)
{
    return i + n * (j + n * k);
}

// What the module search below saw of the grids lent to it.
struct SLendingRecord
{
    const SStructuredTraceContext *context = nullptr;
    int searches = 0;
    int lentTheContextsGrids = 0;
};
SLendingRecord g_lending;

// A module's own search (a whole-zone search per zone, in item order) that
// checks, for every zone, that what is lent at the search's time is the
// context's grid, and nothing at another time.
CItem *SearchCheckingLentGrids(ISimulation *simulation, qint64, double x, double y, double z, CItem *, qint64 &cell,
                               double time, const IZoneGridSource *held)
{
    ++g_lending.searches;
    bool lent = held != nullptr && g_lending.context != nullptr;
    for (CItem *zone : simulation->GetItemsOfKind(0)) {
        if (!lent)
            break;
        const auto found = g_lending.context->zones.find(zone->GetItemId());
        IGrid *expected = found != g_lending.context->zones.end() ? found->second->grid : nullptr;
        lent = held->HeldGrid(zone, time) == expected && !held->HeldGrid(zone, time + 1.0);
        IStructredSolution *hole = nullptr;
        const bool holesLent = held->HeldHoles(zone, time, hole);
        lent = lent && holesLent == (expected != nullptr)
               && hole == (holesLent ? found->second->hole : nullptr);
    }
    g_lending.lentTheContextsGrids += lent ? 1 : 0;
    for (CItem *zone : simulation->GetItemsOfKind(0)) {
        const IVector3D n = zone->GetDimensions();
        cell = CZoneCellSearch::FindCell(zone, x, y, z, SZoneIndexBox{0, n.x - 1, 0, n.y - 1, 0, n.z - 1}, time);
        if (cell < kNoCell)
            return zone;
    }
    cell = kNoCell;
    return nullptr;
}

// Zones generated for the comparison with a plain search over every cell.
enum EGeneratedShape
{
    StreamlineZoneSearchCurvilinear,
    Sheared,
    TwoNodesInK,
    OneNodeInK,
    OneNodeInJ,
    OneNodeInI,
    CollapsedFirstLayer
};

SZoneSetup GeneratedZone(int shape)
{
    SZoneSetup setup;
    setup.itemId = 1;
    switch (shape) {
    case StreamlineZoneSearchCurvilinear:
        setup.dims = IVector3D(9, 8, 7);
        setup.point = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(i + 0.25 * std::sin(0.7 * j), j + 0.25 * std::sin(0.6 * k), k + 0.25 * std::sin(0.8 * i))
                   * 0.1;
        };
        break;
    case Sheared:
        setup.dims = IVector3D(8, 7, 6);
        setup.point = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(i + 0.6 * j + 0.3 * k, j + 0.4 * k, k) * 0.1;
        };
        break;
    case TwoNodesInK:
        setup.dims = IVector3D(9, 8, 2);
        setup.point = [](qint64 i, qint64 j, qint64 k) { return DVector3D(0.1 * i + 0.01 * j, 0.1 * j, 0.05 * k); };
        break;
    case OneNodeInK:
        setup.dims = IVector3D(9, 8, 1);
        setup.point = [](qint64 i, qint64 j, qint64) {
            return DVector3D(0.1 * i + 0.02 * std::sin(double(j)), 0.1 * j + 0.01 * i, 0.5);
        };
        break;
    case OneNodeInJ:
        setup.dims = IVector3D(9, 1, 7);
        setup.point = [](qint64 i, qint64, qint64 k) {
            return DVector3D(0.1 * i + 0.01 * k, 0.5, 0.1 * k + 0.015 * i);
        };
        break;
    case OneNodeInI:
        setup.dims = IVector3D(1, 8, 7);
        setup.point = [](qint64, qint64 j, qint64 k) { return DVector3D(0.5, 0.1 * j + 0.01 * k, 0.1 * k + 0.02 * j); };
        break;
    default:
        // Layers k = 0 and k = 1 coincide: the cells between have no volume.
        setup.dims = IVector3D(7, 6, 5);
        setup.point = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(0.1 * i, 0.1 * j, 0.1 * double(std::max<qint64>(k - 1, 0)));
        };
        break;
    }
    return setup;
}

// 0: no "Hole" variable; 1: scattered holes; 2: a block of holes.
HoleField GeneratedHoles(int pattern)
{
    if (pattern == 1)
        return [](int, qint64 i, qint64 j, qint64 k) { return (i + 2 * j + 3 * k) % 5 == 0 ? 0.0 : 1.0; };
    if (pattern == 2)
        return [](int, qint64 i, qint64 j, qint64) { return i < 4 && j < 3 ? 0.0 : 1.0; };
    return nullptr;
}

// Lends chosen grids and hole fields for every zone, whatever the time.
class CLendingEverything final : public IZoneGridSource
{
public:
    IGrid *HeldGrid(const CItem *, double) const override { return grid; }
    bool HeldHoles(const CItem *, double, IStructredSolution *&lent) const override
    {
        lent = hole;
        return lendHoles;
    }
    IGrid *grid = nullptr;
    IStructredSolution *hole = nullptr;
    bool lendHoles = false;
};

// A block whose search tree has no binned leaves, so that whole-zone
// searches walk the tree.
class CBlockWithoutBins final : public CGridDoublePrecision
{
public:
    const CGridLeafBins *GetCellSearchBins() const override { return nullptr; }
};

// The warped zone of the bins-against-walk comparison, at 0-based fractional
// indices; nodes i <= 3 and j <= 3 are holes.
constexpr qint64 kWarpedNi = 23, kWarpedNj = 17, kWarpedNk = 19;
DVector3D WarpedNode(double i, double j, double k)
{
    return DVector3D(i + 0.2 * std::sin(0.3 * j), j + 0.2 * std::sin(0.3 * k), k + 0.2 * std::sin(0.3 * i)) * 0.1;
}

// The point at fractional indices of the zone's trilinear cells (the cells
// at the sides carried on outside), so that an integer index puts it on a
// face.
DVector3D WarpedPoint(double i, double j, double k)
{
    const auto cell = [](double at, qint64 n) {
        return std::min<qint64>(std::max<qint64>(qint64(std::floor(at)), 0), n - 2);
    };
    const qint64 ci = cell(i, kWarpedNi), cj = cell(j, kWarpedNj), ck = cell(k, kWarpedNk);
    const double u = i - double(ci), v = j - double(cj), w = k - double(ck);
    DVector3D p;
    for (int c = 0; c < 8; ++c) {
        const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
        const double weight = (di ? u : 1.0 - u) * (dj ? v : 1.0 - v) * (dk ? w : 1.0 - w);
        p = p + WarpedNode(double(ci + di), double(cj + dj), double(ck + dk)) * weight;
    }
    return p;
}

// The trilinear cell test written out plainly, one axis at a time: the
// coefficients as signed corner sums, Newton from the centre with Cramer's
// rule, at most 30 steps or until every correction is at most 1e-10.
bool PlainTrilinearTest(const DVector3D &p, const DVector3D corners[8], double ti, double tj, double tk)
{
    double a[3][8] = {};
    for (int axis = 0; axis < 3; ++axis) {
        for (int c = 0; c < 8; ++c) {
            const double v = axis == 0 ? corners[c].x : axis == 1 ? corners[c].y : corners[c].z;
            const double sx = (c & 1) ? 1.0 : -1.0, sy = (c & 2) ? 1.0 : -1.0, sz = (c & 4) ? 1.0 : -1.0;
            const double signs[8] = {1.0, sx, sy, sz, sx * sy, sx * sz, sy * sz, sx * sy * sz};
            for (int n = 0; n < 8; ++n)
                a[axis][n] += signs[n] * v;
        }
        for (double &coefficient : a[axis])
            coefficient *= 0.125;
    }
    const double target[3] = {p.x, p.y, p.z};
    double u = 0.0, v = 0.0, w = 0.0;
    for (int step = 0; step < 30; ++step) {
        double f[3], m[3][3];
        for (int axis = 0; axis < 3; ++axis) {
            const double *c = a[axis];
            f[axis] = c[0] + c[1] * u + c[2] * v + c[3] * w + c[4] * u * v + c[5] * u * w + c[6] * v * w
                      + c[7] * u * v * w - target[axis];
            m[axis][0] = c[1] + c[4] * v + c[5] * w + c[7] * v * w;
            m[axis][1] = c[2] + c[4] * u + c[6] * w + c[7] * u * w;
            m[axis][2] = c[3] + c[5] * u + c[6] * v + c[7] * u * v;
        }
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (det == 0.0)
            return false;
        const double du = (f[0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (f[1] * m[2][2] - m[1][2] * f[2])
                           + m[0][2] * (f[1] * m[2][1] - m[1][1] * f[2]))
                          / det;
        const double dv = (m[0][0] * (f[1] * m[2][2] - m[1][2] * f[2]) - f[0] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                           + m[0][2] * (m[1][0] * f[2] - f[1] * m[2][0]))
                          / det;
        const double dw = (m[0][0] * (m[1][1] * f[2] - f[1] * m[2][1]) - m[0][1] * (m[1][0] * f[2] - f[1] * m[2][0])
                           + f[0] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
                          / det;
        u -= du, v -= dv, w -= dw;
        if (std::fabs(du) <= 1e-10 && std::fabs(dv) <= 1e-10 && std::fabs(dw) <= 1e-10)
            break;
    }
    return u >= -(1.0 + ti) && u <= 1.0 + ti && v >= -(1.0 + tj) && v <= 1.0 + tj && w >= -(1.0 + tk)
           && w <= 1.0 + tk;
}
} // namespace

class TestStreamlineZoneSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallDocumentHost(); }
    void cleanup() { RegisterModuleZoneSearch(0, nullptr); }
    void locate_data();
    void locate();
    void hintedCellWinsOnItsFaces_data();
    void hintedCellWinsOnItsFaces();
    void hintedCellTolerance();
    void thinAndPlanarZones();
    void holeCells_data();
    void holeCells();
    void treeMatchesBisection();
    void binsMatchTreeWalk_data();
    void binsMatchTreeWalk();
    void boundsFromInnerNodes_data();
    void boundsFromInnerNodes();
    void boxesOutsideTheGrid();
    void traceLendsItsZoneGrids();
    void cellTestMatchesPlainNewton_data();
    void cellTestMatchesPlainNewton();
    void cellTestOnEdgeValues_data();
    void cellTestOnEdgeValues();
    void matchesEveryCellTried_data();
    void matchesEveryCellTried();
    void movingGridCellAtEitherTime_data();
    void movingGridCellAtEitherTime();
    void searchReadsWhatIsLent();
    void tracesOnThePoolMatchOneThread();
};

void TestStreamlineZoneSearch::locate_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<int>("hintZone"); // position in the zone list, -1 for none
    QTest::addColumn<qint64>("hintCell");
    QTest::addColumn<qint64>("zone"); // item id, -1 for none
    QTest::addColumn<qint64>("cell");

    // Zone 3 (first in item order): [0, 1]^3 in cells of 0.1; zone 5: [0.8, 1.8] x [0, 1]^2 in cells of 0.1;
    // zone 9 has no grid.
    QTest::newRow("no hint: first zone in item order") << DVector3D(0.85, 0.15, 0.25) << -1 << kNoCell << qint64(3)
                                                       << Flat(8, 1, 2, 11);
    QTest::newRow("no hint: the zone that holds it") << DVector3D(1.55, 0.15, 0.25) << -1 << kNoCell << qint64(5)
                                                     << Flat(7, 1, 2, 11);
    QTest::newRow("hint zone searched first") << DVector3D(0.85, 0.15, 0.25) << 1 << kNoCell << qint64(5)
                                              << Flat(0, 1, 2, 11);
    QTest::newRow("hinted cell") << DVector3D(0.85, 0.15, 0.25) << 0 << Flat(8, 1, 2, 11) << qint64(3)
                                 << Flat(8, 1, 2, 11);
    QTest::newRow("window around the hint") << DVector3D(0.35, 0.15, 0.25) << 0 << Flat(8, 1, 2, 11) << qint64(3)
                                            << Flat(3, 1, 2, 11);
    QTest::newRow("beyond the window, whole hint zone") << DVector3D(0.05, 0.95, 0.95) << 0 << Flat(8, 1, 2, 11)
                                                        << qint64(3) << Flat(0, 9, 9, 11);
    QTest::newRow("from the hint zone to another") << DVector3D(1.65, 0.55, 0.55) << 0 << Flat(8, 1, 2, 11)
                                                   << qint64(5) << Flat(8, 5, 5, 11);
    QTest::newRow("shared face: the lower cell") << DVector3D(0.3, 0.45, 0.45) << -1 << kNoCell << qint64(3)
                                                 << Flat(2, 4, 4, 11);
    QTest::newRow("shared node: the lowest cell") << DVector3D(0.5, 0.5, 0.5) << -1 << kNoCell << qint64(3)
                                                  << Flat(4, 4, 4, 11);
    QTest::newRow("outside every zone") << DVector3D(2.5, 0.5, 0.5) << -1 << qint64(17) << qint64(-1) << kNoCell;
    QTest::newRow("outside, with a hint") << DVector3D(0.5, 1.5, 0.5) << 0 << Flat(8, 1, 2, 11) << qint64(-1)
                                          << kNoCell;
    QTest::newRow("gridless hint zone is skipped") << DVector3D(0.5, 0.5, 0.05) << 2 << kNoCell << qint64(3)
                                                   << Flat(4, 4, 0, 11);
    QTest::newRow("negative hint cell: no cell") << DVector3D(0.85, 0.15, 0.25) << 1 << qint64(-12) << qint64(5)
                                                 << Flat(0, 1, 2, 11);
    QTest::newRow("hint cell past the zone: no cell") << DVector3D(0.85, 0.15, 0.25) << 1 << qint64(11 * 11 * 11 + 3)
                                                      << qint64(5) << Flat(0, 1, 2, 11);
}

void TestStreamlineZoneSearch::locate()
{
    QFETCH(DVector3D, point);
    QFETCH(int, hintZone);
    QFETCH(qint64, hintCell);
    QFETCH(qint64, zone);
    QFETCH(qint64, cell);
    SZoneSetup gridless = Cube(9, 10, DVector3D(), 1.0);
    gridless.withGrid = false;
    CStreamlineFixture fixture({Cube(3, 10, DVector3D(), 1.0), Cube(5, 10, DVector3D(0.8, 0, 0), 1.0), gridless},
                               kStill, HoleField());
    QVERIFY(fixture.IsValid());
    qint64 found = hintCell;
    CItem *result = LocatePointNearHint(fixture.Simulation(), 5, point.x, point.y, point.z,
                                        hintZone >= 0 ? fixture.Zone(hintZone) : nullptr, found, 0.0);
    QCOMPARE(result ? result->GetItemId() : qint64(-1), zone);
    QCOMPARE(found, cell);
}

void TestStreamlineZoneSearch::hintedCellWinsOnItsFaces_data()
{
    QTest::addColumn<IVector3D>("cell");
    QTest::addColumn<int>("axis");

    // Cells all over a zone of 7 x 5 x 4 nodes, on each low face.
    QTest::newRow("i face, first layer") << IVector3D(3, 2, 0) << 0;
    QTest::newRow("i face, middle layer") << IVector3D(3, 2, 1) << 0;
    QTest::newRow("j face, last layer") << IVector3D(1, 3, 2) << 1;
    QTest::newRow("j face, last row") << IVector3D(5, 3, 1) << 1;
    QTest::newRow("k face, last cell") << IVector3D(5, 3, 2) << 2;
    QTest::newRow("k face, first row") << IVector3D(2, 0, 2) << 2;
}

void TestStreamlineZoneSearch::hintedCellWinsOnItsFaces()
{
    // A point on a face the hinted cell shares with the cell below it: a
    // search without a hint finds the lower cell, the hinted search the
    // hinted one, wherever the hint lies in a zone whose sides differ.
    QFETCH(IVector3D, cell);
    QFETCH(int, axis);
    SZoneSetup box;
    box.itemId = 1;
    box.dims = IVector3D(7, 5, 4);
    box.point = Lattice(DVector3D(), 0.1);
    CStreamlineFixture fixture({box}, kStill, HoleField());
    QVERIFY(fixture.IsValid());
    const auto flat = [](const IVector3D &c) { return c.x + 7 * (c.y + 5 * c.z); };
    const DVector3D p((cell.x + (axis == 0 ? 0.0 : 0.5)) * 0.1, (cell.y + (axis == 1 ? 0.0 : 0.5)) * 0.1,
                      (cell.z + (axis == 2 ? 0.0 : 0.5)) * 0.1);
    const IVector3D below(cell.x - (axis == 0), cell.y - (axis == 1), cell.z - (axis == 2));
    qint64 found = kNoCell;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 2, p.x, p.y, p.z, nullptr, found, 0.0), fixture.Zone(0));
    QCOMPARE(found, flat(below));
    found = flat(cell);
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 2, p.x, p.y, p.z, fixture.Zone(0), found, 0.0),
             fixture.Zone(0));
    QCOMPARE(found, flat(cell));
}

void TestStreamlineZoneSearch::hintedCellTolerance()
{
    CStreamlineFixture fixture({Cube(1, 10, DVector3D(), 1.0)}, kStill, HoleField());
    QVERIFY(fixture.IsValid());
    // Cells are 0.1 wide: 1e-4 in local coordinates is 5e-6 in length.
    const qint64 hinted = Flat(2, 3, 4, 11);
    qint64 cell = hinted;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 0.3 + 4e-6, 0.35, 0.45, fixture.Zone(0), cell, 0.0),
             fixture.Zone(0));
    QCOMPARE(cell, hinted);
    cell = hinted;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 0.3 + 6e-6, 0.35, 0.45, fixture.Zone(0), cell, 0.0),
             fixture.Zone(0));
    QCOMPARE(cell, Flat(3, 3, 4, 11));
    // Without the hint the box bounds, which have no tolerance, leave the
    // lower cell out before its cell test: the point gets the cell it lies in.
    cell = kNoCell;
    LocatePointNearHint(fixture.Simulation(), 5, 0.3 + 4e-6, 0.35, 0.45, nullptr, cell, 0.0);
    QCOMPARE(cell, Flat(3, 3, 4, 11));
}

void TestStreamlineZoneSearch::thinAndPlanarZones()
{
    // Zone 1: two nodes in k, at z = 0 and 0.1; zone 2: one node in k, a
    // tilted plane z = 0.05 (x - 2) + 2 over x in [2, 3].
    SZoneSetup thin;
    thin.itemId = 1;
    thin.dims = IVector3D(11, 11, 2);
    thin.point = Lattice(DVector3D(), 0.1);
    SZoneSetup planar;
    planar.itemId = 2;
    planar.dims = IVector3D(11, 11, 1);
    planar.point = [](qint64 i, qint64 j, qint64) { return DVector3D(2.0 + 0.1 * i, 0.1 * j, 2.0 + 0.005 * i); };
    CStreamlineFixture fixture({thin, planar}, kStill, HoleField());
    QVERIFY(fixture.IsValid());
    // Above the single layer: the cell below (the k direction is ignored).
    qint64 cell = kNoCell;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 0.45, 0.55, 0.7, nullptr, cell, 0.0), fixture.Zone(0));
    QCOMPARE(cell, qint64(4 + 11 * 5));
    // Within the z range of its cell but off the plane (z = 2.036 there): found by x and y.
    cell = kNoCell;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 2.72, 0.33, 2.0365, nullptr, cell, 0.0), fixture.Zone(1));
    QCOMPARE(cell, qint64(7 + 11 * 3));
    // And from the hinted cell alone.
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 2.75, 0.35, 2.0365, fixture.Zone(1), cell, 0.0),
             fixture.Zone(1));
    QCOMPARE(cell, qint64(7 + 11 * 3));
    // Outside its z range the bounds reject it.
    cell = kNoCell;
    QVERIFY(!LocatePointNearHint(fixture.Simulation(), 5, 2.72, 0.33, 2.2, nullptr, cell, 0.0));
    QCOMPARE(cell, kNoCell);
}

void TestStreamlineZoneSearch::holeCells_data()
{
    QTest::addColumn<int>("activeCorners");
    QTest::addColumn<bool>("found");
    QTest::newRow("all corners holes") << 0 << false;
    QTest::newRow("one field corner suffices") << 1 << true;
}

void TestStreamlineZoneSearch::holeCells()
{
    QFETCH(int, activeCorners);
    QFETCH(bool, found);
    // Every node is a hole but, optionally, node (3, 3, 3): only the cells
    // around it have a field corner.
    CStreamlineFixture fixture({Cube(1, 6, DVector3D(), 0.6)}, kStill,
                               [activeCorners](int, qint64 i, qint64 j, qint64 k) {
                                   return activeCorners && i == 3 && j == 3 && k == 3 ? 1.0 : 0.0;
                               });
    QVERIFY(fixture.IsValid());
    qint64 cell = kNoCell;
    CItem *zone = LocatePointNearHint(fixture.Simulation(), 5, 0.25, 0.25, 0.25, nullptr, cell, 0.0);
    QCOMPARE(zone != nullptr, found);
    QCOMPARE(cell, found ? Flat(2, 2, 2, 7) : kNoCell);
    // A cell with no field corner is never found, hinted or not.
    cell = Flat(0, 0, 0, 7);
    QVERIFY(!LocatePointNearHint(fixture.Simulation(), 5, 0.05, 0.05, 0.05, fixture.Zone(0), cell, 0.0));
    QCOMPARE(cell, kNoCell);
}

void TestStreamlineZoneSearch::treeMatchesBisection()
{
    // A warped zone: the whole-zone search through the grid's tree finds
    // exactly what the plain bisection of the whole box finds.
    SZoneSetup warped;
    warped.itemId = 1;
    warped.dims = IVector3D(23, 17, 19);
    warped.point = [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(i + 0.2 * std::sin(0.3 * j), j + 0.2 * std::sin(0.3 * k), k + 0.2 * std::sin(0.3 * i)) * 0.1;
    };
    CStreamlineFixture fixture({warped}, kStill, [](int, qint64 i, qint64 j, qint64) {
        return (i + j) % 7 == 0 ? 0.0 : 1.0;
    });
    QVERIFY(fixture.IsValid());
    IGrid *grid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, 0.0);
    QVERIFY(grid);
    const SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(fixture.Context(), fixture.Zone(0));
    QVERIFY(entry && entry->hole);
    SZoneSearchData data;
    data.x = grid->GetDoubleCoordinates(0);
    data.y = grid->GetDoubleCoordinates(1);
    data.z = grid->GetDoubleCoordinates(2);
    data.hole = entry->hole;
    data.ni = 23, data.nj = 17, data.nk = 19;
    const SZoneIndexBox whole{0, 22, 0, 16, 0, 18};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-0.1, 2.3);
    int hits = 0;
    for (int n = 0; n < 400; ++n) {
        const double x = coordinate(random), y = coordinate(random) * 0.75, z = coordinate(random) * 0.85;
        const qint64 plain = CZoneCellSearch::FindCellInBox(x, y, z, whole, data);
        QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), x, y, z, whole, 0.0), plain);
        hits += plain < kNoCell;
    }
    QVERIFY(hits > 100);
    // The tree is built once and kept with the grid.
    QVERIFY(grid->GetCellSearchTree());
    grid->Dispose();
}

void TestStreamlineZoneSearch::binsMatchTreeWalk_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<bool>("found");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    // The tree's first split is the layer i = 11, shared by both halves.
    QTest::newRow("inside a cell") << WarpedPoint(3.3, 4.6, 5.2) << true;
    QTest::newRow("on the first split's layer") << WarpedPoint(11.0, 4.5, 5.5) << true;
    QTest::newRow("on a node shared by leaves") << WarpedPoint(11.0, 8.0, 9.0) << true;
    QTest::newRow("on a leaf edge") << WarpedPoint(4.0, 8.0, 13.5) << true;
    QTest::newRow("on the first node") << WarpedPoint(0.0, 0.0, 0.0) << false;
    QTest::newRow("on the last node") << WarpedPoint(22.0, 16.0, 18.0) << true;
    QTest::newRow("on a boundary face") << WarpedPoint(22.0, 7.5, 3.5) << true;
    QTest::newRow("on a face beside hole cells") << WarpedPoint(3.0, 1.5, 5.5) << true;
    QTest::newRow("in a hole cell") << WarpedPoint(1.5, 1.5, 5.5) << false;
    QTest::newRow("within the tolerance outside a side") << WarpedPoint(-0.00002, 7.5, 3.5) << true;
    QTest::newRow("just outside a side") << WarpedPoint(-0.01, 7.5, 3.5) << false;
    QTest::newRow("far outside") << DVector3D(100.0, 100.0, 100.0) << false;
    QTest::newRow("NaN in x") << DVector3D(nan, 0.5, 0.5) << false;
    QTest::newRow("NaN everywhere") << DVector3D(nan, nan, nan) << false;
    QTest::newRow("infinite y") << DVector3D(0.5, inf, 0.5) << false;
    QTest::newRow("largest double in z") << DVector3D(0.5, 0.5, big) << false;
}

void TestStreamlineZoneSearch::binsMatchTreeWalk()
{
    // The same warped block searched whole through its binned leaves and
    // through its tree walk: both find the plain bisection's cell, and a
    // cell found holds the point.
    QFETCH(DVector3D, point);
    QFETCH(bool, found);
    SZoneSetup setup;
    setup.itemId = 1;
    setup.dims = IVector3D(kWarpedNi, kWarpedNj, kWarpedNk);
    setup.point = [](qint64 i, qint64 j, qint64 k) { return WarpedNode(double(i), double(j), double(k)); };
    CStreamlineFixture fixture({setup}, kStill,
                               [](int, qint64 i, qint64 j, qint64) { return i <= 3 && j <= 3 ? 0.0 : 1.0; });
    QVERIFY(fixture.IsValid());
    const SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(fixture.Context(), fixture.Zone(0));
    QVERIFY(entry && entry->hole);
    // Blocks indexed from 1: the search's indices are the zone's, from 0.
    const auto node = [](qint64 i, qint64 j, qint64 k) {
        return WarpedNode(double(i - 1), double(j - 1), double(k - 1));
    };
    const std::unique_ptr<CGridDoublePrecision> binned = MakeBlock(setup.dims, node);
    const std::unique_ptr<CBlockWithoutBins> walked = MakeBlock<CBlockWithoutBins>(setup.dims, node);

    SZoneSearchData data;
    data.x = binned->GetDoubleCoordinates(0);
    data.y = binned->GetDoubleCoordinates(1);
    data.z = binned->GetDoubleCoordinates(2);
    data.hole = entry->hole;
    data.ni = kWarpedNi, data.nj = kWarpedNj, data.nk = kWarpedNk;
    const SZoneIndexBox whole{0, kWarpedNi - 1, 0, kWarpedNj - 1, 0, kWarpedNk - 1};
    const qint64 plain = CZoneCellSearch::FindCellInBox(point.x, point.y, point.z, whole, data);
    QCOMPARE(plain < kNoCell, found);
    if (found)
        QVERIFY(CellsHolding(point, data).contains(plain));

    CLendingEverything lender;
    lender.hole = entry->hole;
    lender.lendHoles = true;
    lender.grid = binned.get();
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), point.x, point.y, point.z, whole, 0.0, &lender), plain);
    QVERIFY(binned->GetCellSearchBins());
    lender.grid = walked.get();
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), point.x, point.y, point.z, whole, 0.0, &lender), plain);
    QVERIFY(walked->GetCellSearchTree());
}

void TestStreamlineZoneSearch::boundsFromInnerNodes_data()
{
    QTest::addColumn<int>("ni");
    QTest::addColumn<int>("bulge");
    QTest::addColumn<double>("side");

    // Rows of odd and even length, the pushed node first, inside and last
    // but one in its row; the lattice as laid out (pushed up, beyond the
    // box's other nodes) and mirrored in y (pushed down, below them).
    QTest::newRow("5 nodes, second") << 5 << 1 << 1.0;
    QTest::newRow("5 nodes, fourth") << 5 << 3 << 1.0;
    QTest::newRow("6 nodes, third") << 6 << 2 << 1.0;
    QTest::newRow("6 nodes, fifth") << 6 << 4 << 1.0;
    QTest::newRow("9 nodes, fifth") << 9 << 4 << 1.0;
    QTest::newRow("9 nodes, eighth") << 9 << 7 << 1.0;
    QTest::newRow("5 nodes, second, mirrored") << 5 << 1 << -1.0;
    QTest::newRow("6 nodes, fifth, mirrored") << 6 << 4 << -1.0;
    QTest::newRow("9 nodes, eighth, mirrored") << 9 << 7 << -1.0;
}

void TestStreamlineZoneSearch::boundsFromInnerNodes()
{
    // A unit lattice with one node of its top face pushed far up: only that
    // node, never a box corner, reaches the points above the other nodes,
    // so a box's bounds must come from all its nodes. Every box holding the
    // pushed node's cells finds the single cell that holds the point.
    QFETCH(int, ni);
    QFETCH(int, bulge);
    QFETCH(double, side);
    const qint64 nj = 4, nk = 5;
    std::vector<double> xs, ys, zs;
    for (qint64 k = 0; k < nk; ++k)
        for (qint64 j = 0; j < nj; ++j)
            for (qint64 i = 0; i < ni; ++i) {
                xs.push_back(double(i));
                ys.push_back(side * (double(j) + (i == bulge && j == nj - 1 && k == 2 ? 2.0 : 0.0)));
                zs.push_back(double(k));
            }
    SZoneSearchData data;
    data.x = xs.data(), data.y = ys.data(), data.z = zs.data();
    data.ni = ni, data.nj = nj, data.nk = nk;
    const QVector<DVector3D> points{DVector3D(bulge - 0.1, side * 3.4, 1.9), DVector3D(bulge + 0.1, side * 3.4, 1.9),
                                    DVector3D(bulge - 0.1, side * 3.4, 2.1),
                                    DVector3D(bulge + 0.05, side * 4.2, 2.02)};
    for (const DVector3D &p : points) {
        const QVector<qint64> holding = CellsHolding(p, data);
        QCOMPARE(holding.size(), 1);
        QVERIFY(side * p.y > 3.0);
        for (qint64 i0 = 0; i0 <= std::max<qint64>(bulge - 1, 0); ++i0)
            for (qint64 i1 = bulge + 1; i1 < ni; ++i1)
                for (qint64 k0 = 0; k0 <= 1; ++k0) {
                    const SZoneIndexBox box{i0, i1, 0, nj - 1, k0, nk - 1};
                    QCOMPARE(CZoneCellSearch::FindCellInBox(p.x, p.y, p.z, box, data), holding.first());
                }
    }
}

void TestStreamlineZoneSearch::boxesOutsideTheGrid()
{
    CStreamlineFixture fixture({Cube(1, 4, DVector3D(), 1.0)}, kStill, HoleField());
    QVERIFY(fixture.IsValid());
    const QVector<SZoneIndexBox> boxes{{3, 5, 0, 1, 0, 1}, {-1, 0, 0, 1, 0, 1}, {2, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 4, 5}};
    for (const SZoneIndexBox &box : boxes)
        QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), 0.9, 0.1, 0.1, box, 0.0), kNoCell);
    QCOMPARE(CZoneCellSearch::FindCell(nullptr, 0.9, 0.1, 0.1, boxes[0], 0.0), kNoCell);
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), 0.9, 0.1, 0.1, SZoneIndexBox{3, 4, 0, 1, 0, 1}, 0.0),
             qint64(3));
}

void TestStreamlineZoneSearch::traceLendsItsZoneGrids()
{
    // A trace from zone 3 into zone 5 searches at its start and where it
    // leaves zone 3; each search is lent the grids the trace's context holds
    // (none for the gridless zone 9) and nothing at another time.
    SZoneSetup gridless = Cube(9, 10, DVector3D(), 1.0);
    gridless.withGrid = false;
    CStreamlineFixture fixture({Cube(3, 10, DVector3D(), 1.0), Cube(5, 10, DVector3D(0.8, 0, 0), 1.0), gridless},
                               kStill, HoleField());
    QVERIFY(fixture.IsValid());
    SStructuredTraceContext &context = fixture.Context();
    QCOMPARE(int(context.zones.size()), 2);
    g_lending = SLendingRecord();
    g_lending.context = &context;
    RegisterModuleZoneSearch(fixture.Simulation()->GetModuleId(), &SearchCheckingLentGrids);
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(0, DVector3D(0.45, 0.55, 0.5), 1, fixture.Contexts());
    QVERIFY(!line.isEmpty());
    QCOMPARE(line.last().second.first, qint64(5));
    QVERIFY2(g_lending.searches >= 2, qPrintable(QString::number(g_lending.searches)));
    QCOMPARE(g_lending.lentTheContextsGrids, g_lending.searches);
}

void TestStreamlineZoneSearch::cellTestMatchesPlainNewton_data()
{
    QTest::addColumn<double>("jitter");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<double>("tj");
    QTest::newRow("unit cube") << 0.0 << false << 1e-4;
    QTest::newRow("warped") << 0.2 << false << 1e-4;
    QTest::newRow("strongly warped") << 0.5 << false << 1e-4;
    QTest::newRow("tangled") << 1.5 << false << 1e-4;
    QTest::newRow("j ignored") << 0.3 << false << 1e30;
    QTest::newRow("flat in i") << 0.2 << true << 1e-4;
}

void TestStreamlineZoneSearch::cellTestMatchesPlainNewton()
{
    // The search's cell test gives the verdict of the plain test on cells of
    // every shape, for points anywhere and just inside and outside the
    // tolerance of a face.
    QFETCH(double, jitter);
    QFETCH(bool, collapsed);
    QFETCH(double, tj);
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double xs[8], ys[8], zs[8];
    SZoneSearchData data;
    data.x = xs, data.y = ys, data.z = zs;
    data.ni = data.nj = data.nk = 2;
    const qint64 corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int inside = 0, outside = 0;
    for (int n = 0; n < 20000; ++n) {
        DVector3D cell[8];
        for (int c = 0; c < 8; ++c) {
            const int ci = (collapsed ? 0 : c & 1);
            cell[c] = DVector3D(ci + jitter * unit(random), ((c >> 1) & 1) + jitter * unit(random),
                                ((c >> 2) & 1) + jitter * unit(random));
            if (collapsed && (c & 1))
                cell[c] = cell[c - 1];
            xs[c] = cell[c].x, ys[c] = cell[c].y, zs[c] = cell[c].z;
        }
        DVector3D p(0.5 + 1.5 * unit(random), 0.5 + 1.5 * unit(random), 0.5 + 1.5 * unit(random));
        if (n % 2 == 0) {
            // Mapped from local coordinates a hair from the tolerance of an i face.
            const double local[3] = {(n % 4 == 0 ? 1.0001 : -1.0001) + 1e-9 * unit(random), unit(random), unit(random)};
            p = DVector3D();
            for (int c = 0; c < 8; ++c) {
                double weight = 0.125;
                for (int axis = 0; axis < 3; ++axis)
                    weight *= 1.0 + ((c >> axis) & 1 ? local[axis] : -local[axis]);
                p = p + cell[c] * weight;
            }
        }
        const bool plain = PlainTrilinearTest(p, cell, 1e-4, tj, 1e-4);
        QCOMPARE(CZoneCellSearch::IsPointInCell(p.x, p.y, p.z, corners, data, 1e-4, tj, 1e-4), plain);
        (plain ? inside : outside) += 1;
    }
    // Both verdicts occur, or the rows would prove little.
    QVERIFY(collapsed || inside > 1000);
    QVERIFY(outside > 1000);
}

void TestStreamlineZoneSearch::cellTestOnEdgeValues_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("someInside");

    // A unit cube centred on the origin (coefficients and residuals of zero,
    // either sign) with one corner's x moved to value.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("centred cube") << 0 << -0.5 << true;
    QTest::newRow("negative zero corner") << 3 << -0.0 << true;
    QTest::newRow("huge corner") << 5 << 1e300 << true;
    QTest::newRow("infinite corner") << 6 << inf << false;
    QTest::newRow("negative infinite corner") << 1 << -inf << false;
    QTest::newRow("NaN corner") << 7 << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestStreamlineZoneSearch::cellTestOnEdgeValues()
{
    // Points on the cube's centre, axes, faces and just beyond its tolerance:
    // the search's cell test gives the plain test's verdict, whatever zeros,
    // infinities or NaN the corners make of the cell's coefficients.
    QFETCH(int, corner);
    QFETCH(double, value);
    QFETCH(bool, someInside);
    double xs[8], ys[8], zs[8];
    DVector3D cell[8];
    for (int c = 0; c < 8; ++c) {
        cell[c] = DVector3D((c & 1) - 0.5, ((c >> 1) & 1) - 0.5, ((c >> 2) & 1) - 0.5);
        if (c == corner)
            cell[c].x = value;
        xs[c] = cell[c].x, ys[c] = cell[c].y, zs[c] = cell[c].z;
    }
    SZoneSearchData data;
    data.x = xs, data.y = ys, data.z = zs;
    data.ni = data.nj = data.nk = 3;
    const qint64 corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const double along[] = {0.0, -0.0, 0.25, -0.25, 0.5, -0.5, 0.50004, -0.50006, 0.7};
    int inside = 0;
    for (double u : along)
        for (double v : along)
            for (double w : {0.0, -0.0, 0.5, -0.50006}) {
                const DVector3D p(u, v, w);
                const bool plain = PlainTrilinearTest(p, cell, 1e-4, 1e-4, 1e-4);
                QCOMPARE(CZoneCellSearch::IsPointInCell(p.x, p.y, p.z, corners, data, 1e-4, 1e-4, 1e-4), plain);
                inside += plain;
            }
    QCOMPARE(inside > 0, someInside);
}

void TestStreamlineZoneSearch::matchesEveryCellTried_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("holes");

    QTest::newRow("curvilinear") << int(StreamlineZoneSearchCurvilinear) << 0;
    QTest::newRow("curvilinear, scattered holes") << int(StreamlineZoneSearchCurvilinear) << 1;
    QTest::newRow("sheared, a block of holes") << int(Sheared) << 2;
    QTest::newRow("two nodes in k, scattered holes") << int(TwoNodesInK) << 1;
    QTest::newRow("one node in k, a block of holes") << int(OneNodeInK) << 2;
    QTest::newRow("one node in j, scattered holes") << int(OneNodeInJ) << 1;
    QTest::newRow("one node in i") << int(OneNodeInI) << 0;
    QTest::newRow("collapsed first layer") << int(CollapsedFirstLayer) << 0;
}

void TestStreamlineZoneSearch::matchesEveryCellTried()
{
    QFETCH(int, shape);
    QFETCH(int, holes);
    const SZoneSetup setup = GeneratedZone(shape);
    CStreamlineFixture fixture({setup}, kStill, GeneratedHoles(holes));
    QVERIFY(fixture.IsValid());
    SStructuredTraceContext &context = fixture.Context();
    const SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(context, fixture.Zone(0));
    QVERIFY(entry && entry->x);
    QCOMPARE(entry->hole != nullptr, holes != 0);
    SZoneSearchData data;
    data.x = entry->x, data.y = entry->y, data.z = entry->z;
    data.hole = entry->hole;
    data.ni = setup.dims.x, data.nj = setup.dims.y, data.nk = setup.dims.z;

    DVector3D lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (qint64 n = 0; n < data.ni * data.nj * data.nk; ++n) {
        lo = DVector3D(std::min(lo.x, data.x[n]), std::min(lo.y, data.y[n]), std::min(lo.z, data.z[n]));
        hi = DVector3D(std::max(hi.x, data.x[n]), std::max(hi.y, data.y[n]), std::max(hi.z, data.z[n]));
    }
    std::mt19937 random(11 + shape * 3 + holes);
    std::uniform_real_distribution<double> unit(-0.05, 1.05);
    const CTraceZoneGrids lent(context);
    qint64 previous = kNoCell;
    int found = 0;
    for (int n = 0; n < 600; ++n) {
        // Planar zones are sampled on their plane, thin ones far off it too.
        DVector3D p(lo.x + unit(random) * (hi.x - lo.x), lo.y + unit(random) * (hi.y - lo.y),
                    lo.z + unit(random) * (hi.z - lo.z));
        if (shape == TwoNodesInK)
            p.z = -0.5 + unit(random);
        const QVector<qint64> holding = CellsHolding(p, data);
        const QString where =
            QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);

        qint64 cell = kNoCell;
        CItem *zone = LocatePointNearHint(fixture.Simulation(), 5, p.x, p.y, p.z, nullptr, cell, 0.0);
        QVERIFY2(holding.isEmpty() ? cell == kNoCell : holding.contains(cell), qPrintable(where));
        QCOMPARE(zone != nullptr, cell < kNoCell);
        if (shape == CollapsedFirstLayer)
            QVERIFY2(cell == kNoCell || cell >= data.ni * data.nj, qPrintable(where));

        // With the trace's grids lent: the same cell.
        qint64 lentCell = kNoCell;
        LocatePointNearHint(fixture.Simulation(), 5, p.x, p.y, p.z, nullptr, lentCell, 0.0, &lent);
        QCOMPARE(lentCell, cell);

        // Hinted by the previous answer: a cell that holds it too.
        qint64 hinted = previous;
        LocatePointNearHint(fixture.Simulation(), 5, p.x, p.y, p.z, fixture.Zone(0), hinted, 0.0, &lent);
        QVERIFY2(holding.isEmpty() ? hinted == kNoCell : holding.contains(hinted), qPrintable(where));
        if (cell < kNoCell)
            previous = cell;
        found += cell < kNoCell;
    }
    // The sampling reaches the zone's cells, not only the space around it.
    QVERIFY2(found > 100, qPrintable(QString::number(found)));
}

void TestStreamlineZoneSearch::movingGridCellAtEitherTime_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<qint64>("cell");
    // The second level is the first moved 0.35 along x.
    QTest::newRow("first level") << 0.0 << Flat(5, 5, 5, 11);
    QTest::newRow("moved level") << 1.0 << Flat(2, 5, 5, 11);
}

void TestStreamlineZoneSearch::movingGridCellAtEitherTime()
{
    QFETCH(double, time);
    QFETCH(qint64, cell);
    CStreamlineFixture fixture({Cube(1, 10, DVector3D(), 1.0)}, kStill, HoleField());
    QVERIFY(fixture.IsValid());
    QTemporaryDir dir;
    SP3dBlock moved;
    moved.i = moved.j = moved.k = 11;
    for (qint64 k = 0; k < 11; ++k)
        for (qint64 j = 0; j < 11; ++j)
            for (qint64 i = 0; i < 11; ++i) {
                moved.xyz[0].push_back(0.35 + 0.1 * i);
                moved.xyz[1].push_back(0.1 * j);
                moved.xyz[2].push_back(0.1 * k);
            }
    SP3dVariant variant;
    variant.marker = 4;
    const QString file = dir.filePath(QStringLiteral("moved.x"));
    QVERIFY(WriteBytes(file, BuildPlot3D(variant, {moved})));
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(fixture.SimulationId(), 1, 0, file, 0, 1.0,
                                                            IVector3D(11, 11, 11), IVector3D(1, 1, 1))
            > 0);

    const DVector3D p(0.57, 0.55, 0.55);
    const SZoneIndexBox whole{0, 10, 0, 10, 0, 10};
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), p.x, p.y, p.z, whole, time), cell);
    qint64 found = kNoCell;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, p.x, p.y, p.z, nullptr, found, time), fixture.Zone(0));
    QCOMPARE(found, cell);
    // The hinted cell alone is tested at the search's time as well.
    found = cell;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 0, p.x, p.y, p.z, fixture.Zone(0), found, time),
             fixture.Zone(0));
    QCOMPARE(found, cell);
}

void TestStreamlineZoneSearch::searchReadsWhatIsLent()
{
    // The managers hold a zone whose every node is a hole; the lender holds
    // the grid of another place and says the zone has no holes.
    CStreamlineFixture fixture({Cube(1, 4, DVector3D(), 1.0)}, kStill, [](int, qint64, qint64, qint64) { return 0.0; });
    CStreamlineFixture elsewhere({Cube(1, 4, DVector3D(10, 0, 0), 1.0)}, kStill, HoleField(), 42);
    QVERIFY(fixture.IsValid() && elsewhere.IsValid());
    const SStreamlineZone *other = CStreamlineTracer::GetZoneEntry(elsewhere.Context(), elsewhere.Zone(0));
    QVERIFY(other && other->grid);
    CLendingEverything lender;
    lender.grid = other->grid;
    lender.lendHoles = true;

    const SZoneIndexBox whole{0, 4, 0, 4, 0, 4};
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), 0.3, 0.3, 0.3, whole, 0.0), kNoCell);
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), 10.3, 0.3, 0.3, whole, 0.0, &lender), Flat(1, 1, 1, 5));
    qint64 cell = Flat(1, 1, 1, 5);
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 10.3, 0.3, 0.3, fixture.Zone(0), cell, 0.0, &lender),
             fixture.Zone(0));
    QCOMPARE(cell, Flat(1, 1, 1, 5));
    // Lent holes count as well: the lent zone's every node is a hole here.
    const SStreamlineZone *own = CStreamlineTracer::GetZoneEntry(fixture.Context(), fixture.Zone(0));
    QVERIFY(own && own->hole);
    lender.hole = own->hole;
    cell = kNoCell;
    QVERIFY(!LocatePointNearHint(fixture.Simulation(), 5, 10.3, 0.3, 0.3, nullptr, cell, 0.0, &lender));
    QCOMPARE(cell, kNoCell);
    // Grids lent but holes not: the zone's own hole field is fetched.
    lender.lendHoles = false;
    QCOMPARE(CZoneCellSearch::FindCell(fixture.Zone(0), 10.3, 0.3, 0.3, whole, 0.0, &lender), kNoCell);
}

void TestStreamlineZoneSearch::tracesOnThePoolMatchOneThread()
{
    // Two overlapping zones, the first with a hole band where they overlap:
    // lines start in the first and cross into the second.
    CStreamlineFixture fixture({Cube(3, 10, DVector3D(), 1.0), Cube(5, 10, DVector3D(0.8, 0, 0), 1.0)}, kStill,
                               [](int zone, qint64 i, qint64, qint64) { return zone == 0 && i >= 9 ? 0.0 : 1.0; });
    QVERIFY(fixture.IsValid());
    const SStreamlineTraceContexts contexts = fixture.Contexts();
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    QVector<DVector3D> seeds;
    for (int n = 0; n < 100; ++n)
        seeds.append(DVector3D(unit(random) * 0.8, unit(random), unit(random)));
    const auto trace = [&fixture, &contexts, &seeds](int n) {
        return CStreamlineTracer(fixture.record).TraceSeed(n, seeds.at(n), 1, contexts);
    };
    QVector<int> order(seeds.size());
    std::iota(order.begin(), order.end(), 0);
    QVector<StreamlineTrace> alone;
    for (int n : order)
        alone.append(trace(n));
    // Each job writes its own slot, reading only what the frozen context
    // lends: no job asks a manager for a grid or a hole field.
    const qint64 gridLookups = CGridManager::Instance()->GetWorkerLookupCount();
    const qint64 solutionLookups = CSolutionManager::Instance()->GetWorkerLookupCount();
    std::vector<StreamlineTrace> pooled(size_t(order.size()));
    ForEachRange(order.size(), 1, [&pooled, &trace](qint64 begin, qint64 end) {
        for (qint64 n = begin; n < end; ++n)
            pooled[size_t(n)] = trace(int(n));
    });
    QCOMPARE(CGridManager::Instance()->GetWorkerLookupCount(), gridLookups);
    QCOMPARE(CSolutionManager::Instance()->GetWorkerLookupCount(), solutionLookups);
    QCOMPARE(int(pooled.size()), alone.size());
    int crossed = 0;
    for (int n = 0; n < alone.size(); ++n) {
        const StreamlineTrace &line = pooled.at(size_t(n));
        QCOMPARE(line.size(), alone.at(n).size());
        for (int p = 0; p < alone.at(n).size(); ++p) {
            const auto &a = alone.at(n).at(p);
            const auto &b = line.at(p);
            QVERIFY(a.first.x == b.first.x && a.first.y == b.first.y && a.first.z == b.first.z);
            QCOMPARE(b.second, a.second);
        }
        crossed += !alone.at(n).isEmpty() && alone.at(n).last().second.first == 5;
    }
    QVERIFY2(crossed > 50, qPrintable(QString::number(crossed)));
}

QTEST_MAIN(TestStreamlineZoneSearch)
#include "tst_streamlinezonesearch.moc"
