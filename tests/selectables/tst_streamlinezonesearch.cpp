// The zone search of structured simulations on real zones from the managers:
// where the hinted cell, its window and the zones are searched, which cell a
// point on a shared face or just outside a cell gets, thin and planar zones,
// holes, zones without grids, the grid's search tree against a plain
// bisection, and the zones' grids a trace lends to a module's own search.
#include "tst_streamlinefixture.h"

#include "selectables/streamline/zonepointlocation.h"

#include <QtTest>

#include <cmath>
#include <random>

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
} // namespace

class TestStreamlineZoneSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallDocumentHost(); }
    void cleanup() { RegisterModuleZoneSearch(0, nullptr); }
    void locate_data();
    void locate();
    void hintedCellTolerance();
    void thinAndPlanarZones();
    void holeCells_data();
    void holeCells();
    void treeMatchesBisection();
    void boxesOutsideTheGrid();
    void traceLendsItsZoneGrids();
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
    data.x = data.cellX = grid->GetDoubleCoordinates(0);
    data.y = data.cellY = grid->GetDoubleCoordinates(1);
    data.z = data.cellZ = grid->GetDoubleCoordinates(2);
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

QTEST_MAIN(TestStreamlineZoneSearch)
#include "tst_streamlinezonesearch.moc"
