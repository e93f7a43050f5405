// Finding the cell that holds a point in structured blocks from the grid
// manager: which cell a point on a shared face or corner gets, points
// outside, flat blocks, collapsed cells, the inside limit of the cell test,
// the order of the searches from a hint, blocks no split can shrink, the
// grid at the caller's time, the cached tree against the plain bisection
// (also for points within a float step of its boxes, through its bins, and
// for points walking from hint to hint), the hinted cell's kept
// coefficients (keyed by exact corner values, across grid times and threads;
// the kept first Newton step against the plain steps), every face node seen
// by the face scans, grids held across a caller's searches (same answers,
// handed back once, kept loaded meanwhile), and the zone search of the
// PLOT3D simulations.
#include "blockfixture.h"

#include "core/services/memorymanager.h"
#include "modules/plot3d/blockpointlocation.h"
#include "modules/plot3d/heldblockgrids.h"
#include "selectables/streamline/zonepointlocation.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <atomic>
#include <functional>
#include <random>
#include <thread>

Q_DECLARE_METATYPE(SBlockRange)
Q_DECLARE_METATYPE(std::function<DVector3D(qint64, qint64, qint64)>)
Q_DECLARE_METATYPE(std::function<DVector3D(int)>)

namespace
{
const qint64 kBlockPointLocationViewer = 61;
const qint64 kNone = CBlock::kNotFound;

// A sheared lattice: every cell is the same parallelepiped.
DVector3D Sheared(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(i + 0.3 * j, j, k + 0.2 * i);
}

// The sheared lattice at fractional indices.
DVector3D ShearedAt(double i, double j, double k)
{
    return DVector3D(i + 0.3 * j, j, k + 0.2 * i);
}

qint64 Flat(qint64 i, qint64 j, qint64 k, const IVector3D &dims)
{
    return (k * dims.y + j) * dims.x + i;
}

qint64 Flat11(qint64 i, qint64 j, qint64 k)
{
    return Flat(i, j, k, IVector3D(11, 11, 11));
}

// A smooth warp that keeps every cell convex.
DVector3D Warped(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(i + 0.2 * std::sin(0.3 * j), j + 0.2 * std::sin(0.3 * k), k + 0.2 * std::sin(0.3 * i));
}

SBlockCoordinates CoordinatesOf(IGrid *grid)
{
    grid->GetPoint(qint64(0));
    SBlockCoordinates c;
    c.x = grid->GetDoubleCoordinates(0);
    c.y = grid->GetDoubleCoordinates(1);
    c.z = grid->GetDoubleCoordinates(2);
    const IVector3D dims = grid->GetDimensions();
    c.ni = dims.x, c.nj = dims.y, c.nk = dims.z;
    return c;
}
} // namespace

class TestBlockPointLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shearedBlock_data();
    void shearedBlock();
    void flatBlocks_data();
    void flatBlocks();
    void collapsedCells();
    void insideLimit_data();
    void insideLimit();
    void rangesOutsideTheBlock_data();
    void rangesOutsideTheBlock();
    void locate_data();
    void locate();
    void blocksNoSplitShrinks_data();
    void blocksNoSplitShrinks();
    void gridAtTheCallersTime();
    void treeMatchesPlainSearch();
    void treeBoxesNearTheirSides_data();
    void treeBoxesNearTheirSides();
    void settledBoxesMatchBuiltBoxes_data();
    void settledBoxesMatchBuiltBoxes();
    void faceScanSeesEveryFaceNode_data();
    void faceScanSeesEveryFaceNode();
    void treeFollowsNewCoordinates();
    void binsMatchPlainSearch_data();
    void binsMatchPlainSearch();
    void hintedWalkMatchesPlainSearch_data();
    void hintedWalkMatchesPlainSearch();
    void hexahedronMemoKeys();
    void hexahedronMemoInThreads();
    void preparedCellMatchesPlainNewton_data();
    void preparedCellMatchesPlainNewton();
    void hintCellFollowsTheGrid_data();
    void hintCellFollowsTheGrid();
    void hintedWalksInThreads();
    void hintSplitsIntoItsCell_data();
    void hintSplitsIntoItsCell();
    void heldGridsMatchPerCall_data();
    void heldGridsMatchPerCall();
    void heldWalkAcrossBlocks_data();
    void heldWalkAcrossBlocks();
    void heldGridsKeepTheirTime();
    void heldGridStaysLoaded();
    void heldGridsWithinTheirKeep_data();
    void heldGridsWithinTheirKeep();
    void zoneSearchOfTheModules_data();
    void zoneSearchOfTheModules();
    void zoneSearchReadsLentGrids();
    void movedBlock_data();
    void movedBlock();

private:
    CBlockTestHost m_host;
};

void TestBlockPointLocation::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestBlockPointLocation::cleanup()
{
    RegisterModuleZoneSearch(1, nullptr);
    RegisterModuleZoneSearch(7, nullptr);
}

void TestBlockPointLocation::shearedBlock_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<qint64>("cell");
    const IVector3D dims(6, 5, 4);
    QTest::newRow("inside a cell") << ShearedAt(2.5, 1.5, 1.5) << Flat(2, 1, 1, dims);
    QTest::newRow("last cell") << ShearedAt(4.9, 3.9, 2.9) << Flat(4, 3, 2, dims);
    QTest::newRow("shared i face: lower i") << ShearedAt(3.0, 1.5, 1.5) << Flat(2, 1, 1, dims);
    QTest::newRow("shared j face: lower j") << ShearedAt(2.5, 2.0, 1.5) << Flat(2, 1, 1, dims);
    QTest::newRow("shared k face: lower k") << ShearedAt(2.5, 1.5, 2.0) << Flat(2, 1, 1, dims);
    QTest::newRow("shared corner: lowest cell") << ShearedAt(3.0, 2.0, 2.0) << Flat(2, 1, 1, dims);
    QTest::newRow("block corner node") << ShearedAt(0.0, 0.0, 0.0) << Flat(0, 0, 0, dims);
    QTest::newRow("outside in i") << ShearedAt(5.5, 1.5, 1.5) << kNone;
    QTest::newRow("outside in k") << ShearedAt(2.5, 1.5, -0.5) << kNone;
    QTest::newRow("inside the box, outside the cells") << DVector3D(0.1, 3.9, 0.5) << kNone;
    QTest::newRow("not a number") << DVector3D(std::nan(""), 1.0, 1.0) << kNone;
}

void TestBlockPointLocation::shearedBlock()
{
    QFETCH(DVector3D, point);
    QFETCH(qint64, cell);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, IVector3D(6, 5, 4), Sheared);
    const qint64 found = block->FindCellInRange(point.x, point.y, point.z, 0, 5, 0, 4, 0, 3, -1.0);
    QCOMPARE(found, cell);
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(fixture.GridIds().first()), qint64(0));
}

void TestBlockPointLocation::flatBlocks_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<int>("flatDirection");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<qint64>("wholeCell");
    QTest::addColumn<qint64>("leafCell");

    // The flat direction's coordinate is 7; in a leaf it is not looked at.
    QTest::newRow("nk = 1: (x, y)") << IVector3D(5, 4, 1) << 2 << DVector3D(2.5 + 0.3 * 1.5, 1.5, 7.0)
                                    << Flat(2, 1, 0, IVector3D(5, 4, 1)) << Flat(2, 1, 0, IVector3D(5, 4, 1));
    QTest::newRow("nk = 1, off the plane") << IVector3D(5, 4, 1) << 2 << DVector3D(2.5 + 0.3 * 1.5, 1.5, 99.0)
                                           << kNone << Flat(2, 1, 0, IVector3D(5, 4, 1));
    QTest::newRow("nj = 1: (x, z)") << IVector3D(5, 1, 4) << 1 << DVector3D(2.5, 7.0, 1.5 + 0.2 * 2.5)
                                    << Flat(2, 0, 1, IVector3D(5, 1, 4)) << Flat(2, 0, 1, IVector3D(5, 1, 4));
    QTest::newRow("nj = 1, off the plane") << IVector3D(5, 1, 4) << 1 << DVector3D(2.5, -3.0, 1.5 + 0.2 * 2.5)
                                           << kNone << Flat(2, 0, 1, IVector3D(5, 1, 4));
    QTest::newRow("ni = 1: (y, z)") << IVector3D(1, 5, 4) << 0 << DVector3D(7.0, 2.5, 1.5)
                                    << Flat(0, 2, 1, IVector3D(1, 5, 4)) << Flat(0, 2, 1, IVector3D(1, 5, 4));
    QTest::newRow("nk = 1, outside the quads") << IVector3D(5, 4, 1) << 2 << DVector3D(-1.0, 1.5, 7.0) << kNone
                                               << kNone;
}

void TestBlockPointLocation::flatBlocks()
{
    QFETCH(IVector3D, dims);
    QFETCH(int, flatDirection);
    QFETCH(DVector3D, point);
    QFETCH(qint64, wholeCell);
    QFETCH(qint64, leafCell);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const NodeFunction node = [flatDirection](qint64 i, qint64 j, qint64 k) {
        DVector3D p = Sheared(i, j, k);
        (flatDirection == 0 ? p.x : (flatDirection == 1 ? p.y : p.z)) = 7.0;
        return p;
    };
    CBlock *block = fixture.AddBlock(1, dims, node);
    const SBlockRange whole = BlockPointLocation::WholeRange(dims.x, dims.y, dims.z);
    QCOMPARE(block->FindCellInRange(point.x, point.y, point.z, whole.i0, whole.i1, whole.j0, whole.j1, whole.k0,
                                    whole.k1, -1.0),
             wholeCell);
    // The one quadrilateral (2, 1) of the flat block as a range of its own.
    const qint64 i0 = dims.x == 1 ? 0 : 2, j0 = dims.y == 1 ? 0 : (dims.x == 1 ? 2 : 1);
    const qint64 k0 = dims.z == 1 ? 0 : 1;
    QCOMPARE(block->FindCellInRange(point.x, point.y, point.z, i0, dims.x == 1 ? 0 : i0 + 1, j0,
                                    dims.y == 1 ? 0 : j0 + 1, k0, dims.z == 1 ? 0 : k0 + 1, -1.0),
             leafCell);
}

void TestBlockPointLocation::collapsedCells()
{
    // Nodes i = 1 and i = 2 coincide: the cells of i = 1 have no volume.
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, IVector3D(4, 2, 2), [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i < 2 ? i : i - 1), double(j), double(k));
    });
    QCOMPARE(block->FindCellInRange(1.0, 0.5, 0.5, 1, 2, 0, 1, 0, 1, -1.0), kNone);
    // Its neighbours still hold the points on their shared faces.
    QCOMPARE(block->FindCellInRange(1.0, 0.5, 0.5, 0, 3, 0, 1, 0, 1, -1.0), qint64(0));
    QCOMPARE(block->FindCellInRange(1.5, 0.5, 0.5, 0, 3, 0, 1, 0, 1, -1.0), qint64(2));

    // Eight corners in one point: nothing, not even that point.
    const double xs[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const qint64 corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    QVERIFY(!BlockPointLocation::IsPointInHexahedron(1.0, 1.0, 1.0, corners, xs, xs, xs));
    // The block's own cell test on the collapsed cell (1, 0, 0) and on its neighbour.
    const auto cornersOf = [](qint64 i, qint64 out[8]) {
        for (int c = 0; c < 8; ++c)
            out[c] = Flat(i + (c & 1), (c >> 1) & 1, (c >> 2) & 1, IVector3D(4, 2, 2));
    };
    qint64 cell[8];
    cornersOf(1, cell);
    QVERIFY(!block->IsPointInCell(1.0, 0.5, 0.5, cell, -1.0));
    cornersOf(2, cell);
    QVERIFY(block->IsPointInCell(1.5, 0.5, 0.5, cell, -1.0));
}

void TestBlockPointLocation::insideLimit_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("inside");
    // On the cube [-1, 1]^3 the local coordinates are the point's own.
    QTest::newRow("on the face") << 1.0 << true;
    QTest::newRow("1000 ulp beyond") << 1.0 + 1000.0 * DBL_EPSILON << true;
    QTest::newRow("1001 ulp beyond") << 1.0 + 1001.0 * DBL_EPSILON << false;
    QTest::newRow("1000 ulp beyond the low face") << -(1.0 + 1000.0 * DBL_EPSILON) << true;
    QTest::newRow("1e-12 beyond") << 1.0 + 1e-12 << false;
}

void TestBlockPointLocation::insideLimit()
{
    QFETCH(double, x);
    QFETCH(bool, inside);
    double xs[8], ys[8], zs[8];
    for (int c = 0; c < 8; ++c) {
        xs[c] = (c & 1) ? 1.0 : -1.0;
        ys[c] = (c & 2) ? 1.0 : -1.0;
        zs[c] = (c & 4) ? 1.0 : -1.0;
    }
    const qint64 corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    QCOMPARE(BlockPointLocation::IsPointInHexahedron(x, 0.25, -0.5, corners, xs, ys, zs), inside);
}

void TestBlockPointLocation::rangesOutsideTheBlock_data()
{
    QTest::addColumn<SBlockRange>("range");
    const auto range = [](qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1) {
        SBlockRange r;
        r.i0 = i0, r.i1 = i1, r.j0 = j0, r.j1 = j1, r.k0 = k0, r.k1 = k1;
        return r;
    };
    QTest::newRow("past the last node") << range(0, 6, 0, 4, 0, 3);
    QTest::newRow("negative start") << range(-1, 5, 0, 4, 0, 3);
    QTest::newRow("reversed") << range(3, 2, 0, 4, 0, 3);
    QTest::newRow("far beyond") << range(0, 5, 0, 4, 0, qint64(1) << 40);
}

void TestBlockPointLocation::rangesOutsideTheBlock()
{
    QFETCH(SBlockRange, range);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, IVector3D(6, 5, 4), Sheared);
    const DVector3D p = ShearedAt(2.5, 1.5, 1.5);
    QCOMPARE(block->FindCellInRange(p.x, p.y, p.z, range.i0, range.i1, range.j0, range.j1, range.k0, range.k1,
                                    -1.0),
             kNone);
    // A block without a grid finds nothing either.
    CBlock *gridless = fixture.AddBlock(2, IVector3D(6, 5, 4));
    QCOMPARE(gridless->FindCellInRange(p.x, p.y, p.z, 0, 5, 0, 4, 0, 3, -1.0), kNone);
}

void TestBlockPointLocation::locate_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<int>("hint"); // 0 block 3, 1 block 5, 2 the gridless block 9, -1 none
    QTest::addColumn<qint64>("hintCell");
    QTest::addColumn<qint64>("block"); // item id, -1 for none
    QTest::addColumn<qint64>("cell");

    // Block 3 (first in item order): [0, 1]^3 in cells of 0.1; block 5: [0.8, 1.8] x [0, 1]^2.
    QTest::newRow("no hint: first block in item order") << DVector3D(0.85, 0.15, 0.25) << -1 << kNone << qint64(3)
                                                        << Flat11(8, 1, 2);
    QTest::newRow("no hint: the block that holds it") << DVector3D(1.55, 0.15, 0.25) << -1 << kNone << qint64(5)
                                                      << Flat11(7, 1, 2);
    QTest::newRow("no hint cell: whole hint block first") << DVector3D(0.85, 0.15, 0.25) << 1 << kNone << qint64(5)
                                                          << Flat11(0, 1, 2);
    QTest::newRow("the hinted cell") << DVector3D(0.85, 0.15, 0.25) << 0 << Flat11(8, 1, 2) << qint64(3)
                                     << Flat11(8, 1, 2);
    QTest::newRow("neighbourhood of the hint") << DVector3D(0.35, 0.15, 0.25) << 0 << Flat11(8, 1, 2) << qint64(3)
                                               << Flat11(3, 1, 2);
    QTest::newRow("neighbourhood cut at 0") << DVector3D(0.05, 0.05, 0.05) << 0 << Flat11(2, 1, 0) << qint64(3)
                                            << Flat11(0, 0, 0);
    QTest::newRow("neighbourhood cut at n - 1") << DVector3D(0.95, 0.95, 0.95) << 0 << Flat11(8, 9, 7)
                                                << qint64(3) << Flat11(9, 9, 9);
    QTest::newRow("beyond the neighbourhood: whole hint block") << DVector3D(0.05, 0.95, 0.95) << 0
                                                                << Flat11(8, 1, 2) << qint64(3) << Flat11(0, 9, 9);
    QTest::newRow("from the hint block to another") << DVector3D(1.65, 0.55, 0.55) << 0 << Flat11(8, 1, 2)
                                                    << qint64(5) << Flat11(8, 5, 5);
    QTest::newRow("outside every block") << DVector3D(2.5, 0.5, 0.5) << -1 << qint64(17) << qint64(-1) << kNone;
    QTest::newRow("outside, with a hint") << DVector3D(0.5, 1.5, 0.5) << 0 << Flat11(8, 1, 2) << qint64(-1)
                                          << kNone;
    QTest::newRow("gridless hint block") << DVector3D(0.5, 0.5, 0.05) << 2 << kNone << qint64(3) << Flat11(4, 4, 0);
    QTest::newRow("negative hint cell") << DVector3D(0.85, 0.15, 0.25) << 1 << qint64(-12) << qint64(5)
                                        << Flat11(0, 1, 2);
    QTest::newRow("hint cell past the block") << DVector3D(0.85, 0.15, 0.25) << 1 << qint64(11 * 11 * 11 + 3)
                                              << qint64(5) << Flat11(0, 1, 2);
}

void TestBlockPointLocation::locate()
{
    QFETCH(DVector3D, point);
    QFETCH(int, hint);
    QFETCH(qint64, hintCell);
    QFETCH(qint64, block);
    QFETCH(qint64, cell);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(11, 11, 11);
    QVector<CBlock *> blocks{fixture.AddBlock(3, dims, Lattice(0.1)),
                             fixture.AddBlock(5, dims,
                                              [](qint64 i, qint64 j, qint64 k) {
                                                  return DVector3D(0.8 + i * 0.1, j * 0.1, k * 0.1);
                                              }),
                             fixture.AddBlock(9, dims)};
    qint64 found = hintCell;
    CBlock *result = CBlock::LocatePoint(*fixture.Simulation(), 5, point.x, point.y, point.z,
                                         hint >= 0 ? blocks[hint] : nullptr, found, -1.0);
    QCOMPARE(result ? result->GetItemId() : qint64(-1), block);
    QCOMPARE(found, cell);
    for (qint64 gridId : fixture.GridIds())
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridId), qint64(0));
}

void TestBlockPointLocation::blocksNoSplitShrinks_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<qint64>("hintCell");
    // Two node counts of 1: no range of such a block is a cell.
    QTest::newRow("5 x 1 x 1") << IVector3D(5, 1, 1) << kNone;
    QTest::newRow("1 x 5 x 1, hinted") << IVector3D(1, 5, 1) << qint64(2);
    QTest::newRow("1 x 1 x 5") << IVector3D(1, 1, 5) << kNone;
    QTest::newRow("1 x 1 x 1") << IVector3D(1, 1, 1) << qint64(0);
}

void TestBlockPointLocation::blocksNoSplitShrinks()
{
    QFETCH(IVector3D, dims);
    QFETCH(qint64, hintCell);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, dims, Lattice(1.0));
    qint64 cell = hintCell;
    // Searched whole, such a block used to recurse without end.
    QCOMPARE(CBlock::LocatePoint(*fixture.Simulation(), 5, 0.0, 0.0, 0.0, block, cell, -1.0),
             static_cast<CBlock *>(nullptr));
    QCOMPARE(cell, kNone);
}

void TestBlockPointLocation::gridAtTheCallersTime()
{
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(4, 4, 4);
    CBlock *block = fixture.AddBlock(1, dims);
    // At time 1 the block spans [0, 3]^3, at time 2 it has moved by 10 in x.
    QVERIFY(fixture.AddGrid(1, dims, Lattice(1.0), 1.0) > 0);
    QVERIFY(fixture.AddGrid(1, dims, [](qint64 i, qint64 j, qint64 k) { return DVector3D(10.0 + i, j, k); }, 2.0)
            > 0);
    QCOMPARE(block->FindCellInRange(1.5, 1.5, 1.5, 0, 3, 0, 3, 0, 3, 1.0), Flat(1, 1, 1, dims));
    QCOMPARE(block->FindCellInRange(1.5, 1.5, 1.5, 0, 3, 0, 3, 0, 3, 2.0), kNone);
    QCOMPARE(block->FindCellInRange(11.5, 1.5, 1.5, 0, 3, 0, 3, 0, 3, 2.0), Flat(1, 1, 1, dims));
    // The single-cell test reads the same grid as the boxes.
    QCOMPARE(block->FindCellInRange(11.5, 1.5, 1.5, 1, 2, 1, 2, 1, 2, 2.0), Flat(1, 1, 1, dims));
    QCOMPARE(block->FindCellInRange(11.5, 1.5, 1.5, 1, 2, 1, 2, 1, 2, 1.0), kNone);
}

void TestBlockPointLocation::treeMatchesPlainSearch()
{
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(23, 17, 19);
    CBlock *block = fixture.AddBlock(1, dims, Warped);
    IGrid *grid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, -1.0);
    QVERIFY(grid);
    const SBlockCoordinates c = CoordinatesOf(grid);
    const SBlockRange whole = BlockPointLocation::WholeRange(dims.x, dims.y, dims.z);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int found = 0;
    for (int n = 0; n < 2000; ++n) {
        // Inside the block and a margin around it; every fifth point on a node.
        DVector3D p(u(random) * 12 + 11, u(random) * 9 + 8, u(random) * 10 + 9);
        if (n % 5 == 0)
            p = Warped(qint64(p.x) % dims.x, qint64(std::fabs(p.y)) % dims.y, qint64(std::fabs(p.z)) % dims.z);
        const qint64 plain = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, whole, c);
        QCOMPARE(block->FindCellInRange(p.x, p.y, p.z, whole.i0, whole.i1, whole.j0, whole.j1, whole.k0, whole.k1,
                                        -1.0),
                 plain);
        found += plain < kNone ? 1 : 0;
    }
    QVERIFY(found > 500);
    grid->Dispose();
}

void TestBlockPointLocation::treeBoxesNearTheirSides_data()
{
    // A ni x 7 x 7 lattice of step 0.1 (bounds no float holds exactly), x
    // shifted by shiftX, with node (3, 3, 3) pulled along x by pullX: the
    // cells around it fold beyond the face box of the range [0, 6] in i.
    QTest::addColumn<qint64>("ni");
    QTest::addColumn<double>("shiftX");
    QTest::addColumn<double>("pullX");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<SBlockRange>("reaching"); // a half of the block whose search finds the point
    QTest::addColumn<bool>("foundWhole");

    const double high = 6 * 0.1;
    QTest::newRow("a double step beyond the high side")
        << qint64(7) << 0.0 << 1.4 << DVector3D(std::nextafter(high, 1.0), 0.28, 0.28) << SBlockRange{3, 6, 0, 6, 0, 6} << false;
    QTest::newRow("a double step beyond the low side")
        << qint64(7) << 0.1 << -1.4 << DVector3D(std::nextafter(0.1, 0.0), 0.28, 0.28) << SBlockRange{0, 3, 0, 6, 0, 6} << false;
    QTest::newRow("on the high side") << qint64(7) << 0.0 << 1.4 << DVector3D(high, 0.28, 0.28) << SBlockRange{3, 6, 0, 6, 0, 6}
                                      << true;
    // [0, 6] is now the lower half of the block, beyond the parts the bins
    // list: the point lies in the upper half's first cells, and within a
    // float step of the side of the box shared by the part [3, 6]'s path.
    QTest::newRow("a double step beyond a larger range's side")
        << qint64(13) << 0.0 << 1.4 << DVector3D(std::nextafter(high, 1.0), 0.28, 0.28) << SBlockRange{3, 6, 0, 6, 0, 6}
        << true;
}

void TestBlockPointLocation::treeBoxesNearTheirSides()
{
    QFETCH(qint64, ni);
    QFETCH(double, shiftX);
    QFETCH(double, pullX);
    QFETCH(DVector3D, point);
    QFETCH(SBlockRange, reaching);
    QFETCH(bool, foundWhole);
    const qint64 n = 7;
    std::vector<double> xyz[3];
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < ni; ++i) {
                xyz[0].push_back(i * 0.1 + shiftX + (i == 3 && j == 3 && k == 3 ? pullX : 0.0));
                xyz[1].push_back(j * 0.1);
                xyz[2].push_back(k * 0.1);
            }
    SBlockCoordinates c;
    c.x = xyz[0].data(), c.y = xyz[1].data(), c.z = xyz[2].data();
    c.ni = ni, c.nj = c.nk = n;
    const SBlockRange whole = BlockPointLocation::WholeRange(ni, n, n);
    // Searched without the whole block's box, the folded cells hold the point.
    QVERIFY(BlockPointLocation::FindCellPlain(point.x, point.y, point.z, reaching, c) < kNone);
    const qint64 plain = BlockPointLocation::FindCellPlain(point.x, point.y, point.z, whole, c);
    QCOMPARE(plain < kNone, foundWhole);
    const CBlockSearchTree tree(c);
    QVERIFY(tree.GetNodeCount() > 0);
    QVERIFY(tree.HasBins());
    QCOMPARE(tree.FindCell(point.x, point.y, point.z, whole, c), plain);
}

void TestBlockPointLocation::settledBoxesMatchBuiltBoxes_data()
{
    QTest::addColumn<IVector3D>("moved"); // a node pulled off the unit lattice of 7 x 7 x 7, or (-1, 0, 0)
    QTest::addColumn<DVector3D>("offset");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<bool>("foundWhole"); // whether the whole block's search finds the point

    // Only a face node between the corners reaches the point: the corners
    // alone would leave it out of the box.
    QTest::newRow("face node pulled out") << IVector3D(3, 6, 3) << DVector3D(0.0, 4.0, 0.0)
                                          << DVector3D(2.9, 7.0, 3.1) << true;
    // The same for the far end of a row inside the j and k faces, below the
    // lowest other node: a scan that looked at rows' first ends only would miss it.
    QTest::newRow("row's far end pulled out") << IVector3D(6, 3, 3) << DVector3D(0.0, -3.2, 0.0)
                                              << DVector3D(5.99, -0.1, 2.99) << true;
    // An interior node stretches its cells beyond the face box, which prunes them.
    QTest::newRow("interior node pulled out") << IVector3D(3, 3, 3) << DVector3D(14.0, 0.0, 0.0)
                                              << DVector3D(12.0, 3.0, 3.0) << false;
    QTest::newRow("plain lattice, on a node") << IVector3D(-1, 0, 0) << DVector3D() << DVector3D(3.0, 4.0, 5.0)
                                              << true;
}

void TestBlockPointLocation::settledBoxesMatchBuiltBoxes()
{
    QFETCH(IVector3D, moved);
    QFETCH(DVector3D, offset);
    QFETCH(DVector3D, point);
    QFETCH(bool, foundWhole);
    const qint64 n = 7;
    std::vector<double> xyz[3];
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < n; ++i) {
                const bool pulled = i == moved.x && j == moved.y && k == moved.z;
                xyz[0].push_back(double(i) + (pulled ? offset.x : 0.0));
                xyz[1].push_back(double(j) + (pulled ? offset.y : 0.0));
                xyz[2].push_back(double(k) + (pulled ? offset.z : 0.0));
            }
    SBlockCoordinates c;
    c.x = xyz[0].data(), c.y = xyz[1].data(), c.z = xyz[2].data();
    c.ni = c.nj = c.nk = n;
    const SBlockRange whole = BlockPointLocation::WholeRange(n, n, n);
    const qint64 plain = BlockPointLocation::FindCellPlain(point.x, point.y, point.z, whole, c);
    QCOMPARE(plain < kNone, foundWhole);
    QCOMPARE(BlockPointLocation::FindCell(point.x, point.y, point.z, whole, c), plain);
    // Every kind of sub-range, around the pulled node and away from it.
    std::mt19937 random(11);
    std::uniform_int_distribution<qint64> index(0, n - 1);
    std::uniform_real_distribution<double> u(-1.0, 8.0);
    for (int r = 0; r < 400; ++r) {
        qint64 a[6];
        for (qint64 &v : a)
            v = index(random);
        const SBlockRange range{std::min(a[0], a[1]), std::max(a[0], a[1]), std::min(a[2], a[3]),
                                std::max(a[2], a[3]), std::min(a[4], a[5]), std::max(a[4], a[5])};
        for (int q = 0; q < 10; ++q) {
            const DVector3D p = q == 0 ? point : DVector3D(u(random), u(random), u(random));
            QCOMPARE(BlockPointLocation::FindCell(p.x, p.y, p.z, range, c),
                     BlockPointLocation::FindCellPlain(p.x, p.y, p.z, range, c));
        }
    }
}

void TestBlockPointLocation::faceScanSeesEveryFaceNode_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<SBlockRange>("range");
    // Rows of odd and even length, the shortest ones, and the flat block's
    // rows of one node; ranges inside the block and reaching its sides.
    QTest::newRow("rows of 7") << IVector3D(9, 8, 9) << SBlockRange{1, 7, 1, 6, 2, 8};
    QTest::newRow("rows of 6") << IVector3D(9, 8, 9) << SBlockRange{0, 5, 0, 7, 1, 5};
    QTest::newRow("rows of 3") << IVector3D(9, 8, 9) << SBlockRange{2, 4, 1, 6, 0, 6};
    QTest::newRow("rows of 2") << IVector3D(9, 8, 9) << SBlockRange{3, 4, 2, 7, 1, 7};
    QTest::newRow("two planes") << IVector3D(9, 8, 9) << SBlockRange{1, 7, 0, 5, 4, 5};
    QTest::newRow("flat block, rows of 1") << IVector3D(1, 7, 6) << SBlockRange{0, 0, 0, 6, 0, 5};
}

void TestBlockPointLocation::faceScanSeesEveryFaceNode()
{
    // Each face node of the range in turn is pulled out along a side it lies
    // on, and a point is put in a cell next to it, beyond every other face
    // node along that axis: only that node lets the range's box hold the
    // point, so a scan that skips it (a row's last value, an inner row's far
    // end, a plane's last row...) loses a point the plain search finds.
    QFETCH(IVector3D, dims);
    QFETCH(SBlockRange, range);
    const qint64 lo[3] = {range.i0, range.j0, range.k0}, hi[3] = {range.i1, range.j1, range.k1};
    const qint64 count[3] = {dims.x, dims.y, dims.z};
    int tested = 0;
    for (qint64 k = range.k0; k <= range.k1; ++k)
        for (qint64 j = range.j0; j <= range.j1; ++j)
            for (qint64 i = range.i0; i <= range.i1; ++i) {
                const qint64 at[3] = {i, j, k};
                int axis = -1;
                for (int a = 0; a < 3 && axis < 0; ++a)
                    if (hi[a] > lo[a] && (at[a] == lo[a] || at[a] == hi[a]))
                        axis = a;
                if (axis < 0)
                    continue; // an inner node
                const double outward = at[axis] == lo[axis] ? -3.0 : 3.0;
                std::vector<double> xyz[3];
                for (qint64 kk = 0; kk < dims.z; ++kk)
                    for (qint64 jj = 0; jj < dims.y; ++jj)
                        for (qint64 ii = 0; ii < dims.x; ++ii) {
                            double p[3] = {double(ii), double(jj), double(kk)};
                            if (ii == i && jj == j && kk == k)
                                p[axis] += outward;
                            for (int a = 0; a < 3; ++a)
                                xyz[a].push_back(p[a]);
                        }
                SBlockCoordinates c;
                c.x = xyz[0].data(), c.y = xyz[1].data(), c.z = xyz[2].data();
                c.ni = dims.x, c.nj = dims.y, c.nk = dims.z;
                // The cell inside the range with the node as a corner, and a
                // point near that corner (weights 0.9 and 0.1 per direction).
                qint64 cellLow[3];
                double towards[3];
                for (int a = 0; a < 3; ++a) {
                    cellLow[a] = count[a] == 1 ? 0 : (at[a] < hi[a] ? at[a] : at[a] - 1);
                    towards[a] = count[a] == 1 ? 1.0 : (at[a] == cellLow[a] ? 0.1 : 0.9);
                }
                DVector3D point;
                for (int corner = 0; corner < 8; ++corner) {
                    qint64 node[3];
                    double weight = 1.0;
                    for (int a = 0; a < 3; ++a) {
                        const bool up = (corner >> a & 1) != 0;
                        if (count[a] == 1 && up) {
                            weight = 0.0;
                            break;
                        }
                        node[a] = cellLow[a] + (up ? 1 : 0);
                        weight *= count[a] == 1 ? 1.0 : (up ? towards[a] : 1.0 - towards[a]);
                    }
                    if (weight == 0.0)
                        continue;
                    const qint64 n = Flat(node[0], node[1], node[2], dims);
                    point = point + DVector3D(c.x[n], c.y[n], c.z[n]) * weight;
                }
                const qint64 plain = BlockPointLocation::FindCellPlain(point.x, point.y, point.z, range, c);
                const QString where = QStringLiteral("node (%1, %2, %3)").arg(i).arg(j).arg(k);
                QVERIFY2(plain < kNone, qPrintable(where));
                QCOMPARE(BlockPointLocation::FindCell(point.x, point.y, point.z, range, c), plain);
                ++tested;
            }
    QVERIFY(tested > 0);
}

void TestBlockPointLocation::treeFollowsNewCoordinates()
{
    // A tree built on one set of arrays is not used for others.
    std::vector<double> xs(27), ys(27), zs(27);
    for (qint64 k = 0; k < 3; ++k)
        for (qint64 j = 0; j < 3; ++j)
            for (qint64 i = 0; i < 3; ++i) {
                const qint64 at = (k * 3 + j) * 3 + i;
                xs[size_t(at)] = double(i), ys[size_t(at)] = double(j), zs[size_t(at)] = double(k);
            }
    SBlockCoordinates c;
    c.x = xs.data(), c.y = ys.data(), c.z = zs.data();
    c.ni = c.nj = c.nk = 3;
    const CBlockSearchTree tree(c);
    QVERIFY(tree.Matches(c));
    xs[26] = 5.0;
    QVERIFY(!tree.Matches(c));
    std::vector<double> copy = ys;
    SBlockCoordinates other = c;
    other.y = copy.data();
    QVERIFY(!tree.Matches(other));
}

namespace
{
// A block's nodes as arrays, made from a function of the node indices.
struct SArrayBlock
{
    std::vector<double> xyz[3];
    SBlockCoordinates coordinates;

    SArrayBlock(const IVector3D &dims, const std::function<DVector3D(qint64, qint64, qint64)> &node)
    {
        for (qint64 k = 0; k < dims.z; ++k)
            for (qint64 j = 0; j < dims.y; ++j)
                for (qint64 i = 0; i < dims.x; ++i) {
                    const DVector3D p = node(i, j, k);
                    xyz[0].push_back(p.x), xyz[1].push_back(p.y), xyz[2].push_back(p.z);
                }
        coordinates.x = xyz[0].data(), coordinates.y = xyz[1].data(), coordinates.z = xyz[2].data();
        coordinates.ni = dims.x, coordinates.nj = dims.y, coordinates.nk = dims.z;
    }
    DVector3D Node(qint64 at) const
    {
        return DVector3D(xyz[0][size_t(at)], xyz[1][size_t(at)], xyz[2][size_t(at)]);
    }
};

using NodeOf = std::function<DVector3D(qint64, qint64, qint64)>;
} // namespace

void TestBlockPointLocation::binsMatchPlainSearch_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<NodeOf>("node");
    QTest::addColumn<int>("minimumFound");
    QTest::addColumn<IVector3D>("focus"); // a node half the points lie near, or (-1, 0, 0)
    const IVector3D none(-1, 0, 0);

    QTest::newRow("warped") << IVector3D(23, 17, 19) << NodeOf(Warped) << 300 << none;
    // Points on nodes and edge midpoints lie on faces shared by several cells.
    QTest::newRow("sheared") << IVector3D(20, 18, 16) << NodeOf(Sheared) << 300 << none;
    // A node pulled across its neighbours: its cells overlap others and reach
    // beyond the boxes of the larger ranges that hold it inside, though not of
    // the smaller ones that have it on a face.
    QTest::newRow("folded forward") << IVector3D(24, 24, 24) << NodeOf([](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i) + (i == 5 && j == 5 && k == 5 ? 8.0 : 0.0), double(j), double(k));
    }) << 300 << IVector3D(5, 5, 5);
    QTest::newRow("folded backward") << IVector3D(24, 24, 24) << NodeOf([](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i) - (i == 8 && j == 8 && k == 8 ? 7.5 : 0.0), double(j), double(k));
    }) << 300 << IVector3D(8, 8, 8);
    QTest::newRow("flat, nk = 1") << IVector3D(40, 30, 1) << NodeOf([](qint64 i, qint64 j, qint64) {
        return DVector3D(i + 0.3 * j, j + 0.1 * std::sin(0.5 * i), 2.0);
    }) << 300 << none;
    QTest::newRow("flat, nj = 1") << IVector3D(40, 1, 30) << NodeOf([](qint64 i, qint64, qint64 k) {
        return DVector3D(i + 0.2 * k, -1.0, k);
    }) << 300 << none;
    // No cell at all: every answer is "not found".
    QTest::newRow("300 x 1 x 1") << IVector3D(300, 1, 1) << NodeOf([](qint64 i, qint64, qint64) {
        return DVector3D(0.5 * i, 0.0, 0.0);
    }) << 0 << none;
}

void TestBlockPointLocation::binsMatchPlainSearch()
{
    QFETCH(IVector3D, dims);
    QFETCH(NodeOf, node);
    QFETCH(int, minimumFound);
    QFETCH(IVector3D, focus);
    const SArrayBlock block(dims, node);
    const SBlockCoordinates &c = block.coordinates;
    const CBlockSearchTree tree(c);
    QVERIFY(tree.HasBins());
    const SBlockRange whole = BlockPointLocation::WholeRange(dims.x, dims.y, dims.z);
    const qint64 count = dims.x * dims.y * dims.z;
    DVector3D lo = block.Node(0), hi = lo;
    for (qint64 at = 0; at < count; ++at) {
        const DVector3D p = block.Node(at);
        lo = DVector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = DVector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-0.1, 1.1);
    std::uniform_int_distribution<qint64> anyNode(0, count - 1);
    std::uniform_int_distribution<int> anyStep(0, 5);
    std::uniform_real_distribution<double> weight(0.5, 1.0);
    const qint64 focusNode = focus.x < 0 ? -1 : Flat(focus.x, focus.y, focus.z, dims);
    int found = 0;
    for (int n = 0; n < 1500; ++n) {
        // Scattered over the block's box and beyond it, on nodes, halfway
        // between a node and its neighbour, and near the focus node.
        DVector3D p(lo.x + u(random) * (hi.x - lo.x), lo.y + u(random) * (hi.y - lo.y),
                    lo.z + u(random) * (hi.z - lo.z));
        const qint64 steps[6] = {1, -1, dims.x, -dims.x, dims.x * dims.y, -dims.x * dims.y};
        const qint64 step = steps[anyStep(random)];
        const qint64 at = focusNode >= 0 && n % 2 == 0 ? focusNode : anyNode(random);
        const bool hasNeighbour = at + step >= 0 && at + step < count;
        if (focusNode >= 0 && n % 2 == 0 && hasNeighbour) {
            const double w = weight(random);
            p = block.Node(at) * w + block.Node(at + step) * (1.0 - w);
        } else if (n % 3 == 1) {
            p = block.Node(at);
        } else if (n % 3 == 2 && hasNeighbour) {
            p = (block.Node(at) + block.Node(at + step)) * 0.5;
        }
        const qint64 plain = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, whole, c);
        QCOMPARE(tree.FindCell(p.x, p.y, p.z, whole, c), plain);
        found += plain < kNone ? 1 : 0;
    }
    QVERIFY2(found >= minimumFound, qPrintable(QString::number(found)));
    if (minimumFound == 0)
        QCOMPARE(found, 0);
}

namespace
{
// 1 along the axes the block's nodes spread over, 0 along those where a flat
// block's box is one value (a point off it lies outside every box).
DVector3D SpreadAxes(const SArrayBlock &block)
{
    double spread[3];
    for (int a = 0; a < 3; ++a) {
        const auto range = std::minmax_element(block.xyz[a].begin(), block.xyz[a].end());
        spread[a] = *range.first < *range.second ? 1.0 : 0.0;
    }
    return DVector3D(spread[0], spread[1], spread[2]);
}

// A range around the cell (i, j, k) as LocatePoint takes it, radius cells each way.
SBlockRange AroundRange(const IVector3D &dims, qint64 i, qint64 j, qint64 k, qint64 radius)
{
    const auto side = [radius](qint64 count, qint64 at, qint64 &lo, qint64 &hi) {
        lo = count == 1 ? 0 : std::max<qint64>(at - radius, 0);
        hi = count == 1 ? 0 : std::min(at + radius + 1, count - 1);
    };
    SBlockRange r;
    side(dims.x, i, r.i0, r.i1);
    side(dims.y, j, r.j0, r.j1);
    side(dims.z, k, r.k0, r.k1);
    return r;
}

// The plain search from a hint as LocatePoint orders it: the cell, the
// neighbourhood of the given radius, the whole block.
qint64 PlainFromHint(const DVector3D &p, qint64 hint, qint64 radius, const IVector3D &dims,
                     const SBlockCoordinates &c)
{
    if (hint < kNone) {
        const qint64 i = hint % dims.x, j = (hint / dims.x) % dims.y, k = hint / (dims.x * dims.y);
        const SBlockRange own = AroundRange(dims, i, j, k, 0);
        qint64 cell = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, own, c);
        if (cell < kNone)
            return cell;
        cell = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, AroundRange(dims, i, j, k, radius), c);
        if (cell < kNone)
            return cell;
    }
    return BlockPointLocation::FindCellPlain(p.x, p.y, p.z, BlockPointLocation::WholeRange(dims.x, dims.y, dims.z),
                                             c);
}
} // namespace

void TestBlockPointLocation::hintedWalkMatchesPlainSearch_data()
{
    binsMatchPlainSearch_data();
}

void TestBlockPointLocation::hintedWalkMatchesPlainSearch()
{
    // Points walking through the block in short steps, each hinted by the
    // previous answer, through LocatePoint once a whole search built the tree.
    QFETCH(IVector3D, dims);
    QFETCH(NodeOf, node);
    QFETCH(int, minimumFound);
    QFETCH(IVector3D, focus);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, dims, node);
    IGrid *grid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, -1.0);
    QVERIFY(grid);
    const SBlockCoordinates c = CoordinatesOf(grid);
    const SArrayBlock nodes(dims, node);
    const qint64 count = dims.x * dims.y * dims.z;
    const qint64 radius = 3;
    std::mt19937 random(13);
    std::uniform_real_distribution<double> step(-0.45, 0.45);
    std::uniform_int_distribution<qint64> anyNode(0, count - 1);
    const qint64 focusNode = focus.x < 0 ? -1 : Flat(focus.x, focus.y, focus.z, dims);
    const DVector3D spread = SpreadAxes(nodes);
    DVector3D p = nodes.Node(focusNode >= 0 ? focusNode : count / 2);
    qint64 cell = kNone, plainCell = kNone;
    int found = 0;
    for (int n = 0; n < 1500; ++n) {
        // Now and then a jump to a node (near the focus every other time).
        if (n % 150 == 0)
            p = nodes.Node(focusNode >= 0 && n % 300 == 0 ? focusNode : anyNode(random));
        p = p + DVector3D(step(random) * spread.x, step(random) * spread.y, step(random) * spread.z);
        const qint64 plain = PlainFromHint(p, plainCell, radius, dims, c);
        CBlock *result = CBlock::LocatePoint(*fixture.Simulation(), radius, p.x, p.y, p.z,
                                             n == 0 ? nullptr : block, cell, -1.0);
        QCOMPARE(result ? cell : kNone, plain);
        plainCell = plain;
        if (!result)
            cell = kNone;
        found += plain < kNone ? 1 : 0;
    }
    QVERIFY2(found >= minimumFound, qPrintable(QString::number(found)));
    grid->Dispose();
}

void TestBlockPointLocation::hexahedronMemoKeys()
{
    // A warped cell's corner values (x, then y, then z, i fastest).
    double values[24];
    for (int c = 0; c < 8; ++c) {
        const DVector3D p = Warped(3 + (c & 1), 5 + (c >> 1 & 1), 7 + (c >> 2 & 1));
        values[c] = p.x, values[8 + c] = p.y, values[16 + c] = p.z;
    }
    STrilinearCell expected, found;
    BlockPointLocation::PrepareTrilinearCell(values, expected);
    CHexahedronMemo memo;
    QVERIFY(!memo.Find(values, found));
    memo.Remember(values, expected);
    QVERIFY(memo.Find(values, found));
    QCOMPARE(std::memcmp(&found, &expected, sizeof found), 0);
    // One value one step off, in any place, is another cell.
    for (int n = 0; n < 24; ++n) {
        double other[24];
        std::copy(values, values + 24, other);
        other[n] = std::nextafter(other[n], HUGE_VAL);
        QVERIFY2(!memo.Find(other, found), qPrintable(QString::number(n)));
        STrilinearCell otherCell;
        BlockPointLocation::PrepareTrilinearCell(other, otherCell);
        memo.Remember(other, otherCell);
        QVERIFY(!memo.Find(values, found));
        QVERIFY(memo.Find(other, found));
        QCOMPARE(std::memcmp(&found, &otherCell, sizeof found), 0);
        memo.Remember(values, expected);
    }
}

void TestBlockPointLocation::hexahedronMemoInThreads()
{
    // Threads remember their own cells in one memo and look them up at
    // once: a lookup that answers must answer with the caller's own
    // cell, never a mix with another thread's.
    const int threadCount = 4;
    double values[threadCount][24];
    STrilinearCell cells[threadCount];
    for (int t = 0; t < threadCount; ++t) {
        for (int c = 0; c < 8; ++c) {
            const DVector3D p = Warped(3 * t + (c & 1), 5 + (c >> 1 & 1), 7 + (c >> 2 & 1));
            values[t][c] = p.x, values[t][8 + c] = p.y, values[t][16 + c] = p.z;
        }
        BlockPointLocation::PrepareTrilinearCell(values[t], cells[t]);
    }
    CHexahedronMemo memo;
    std::atomic<int> found{0}, mixed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 100000; ++n) {
                memo.Remember(values[t], cells[t]);
                STrilinearCell answer;
                if (memo.Find(values[t], answer)) {
                    found.fetch_add(1, std::memory_order_relaxed);
                    if (std::memcmp(&answer, &cells[t], sizeof answer) != 0)
                        mixed.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mixed.load(), 0);
    QVERIFY(found.load() > 0);
}

namespace
{
using CornerOf = std::function<DVector3D(int)>; // corner c at (c & 1, c >> 1 & 1, c >> 2 & 1)

// The trilinear map of the corners at local coordinates in [-1, 1].
DVector3D TrilinearAt(const CornerOf &corner, double u, double v, double w)
{
    DVector3D p;
    for (int c = 0; c < 8; ++c) {
        const double weight = 0.125 * ((c & 1) ? 1.0 + u : 1.0 - u) * ((c & 2) ? 1.0 + v : 1.0 - v)
                              * ((c & 4) ? 1.0 + w : 1.0 - w);
        p = p + corner(c) * weight;
    }
    return p;
}
} // namespace

void TestBlockPointLocation::preparedCellMatchesPlainNewton_data()
{
    QTest::addColumn<CornerOf>("corner");
    QTest::addColumn<bool>("holdsSome"); // whether some test point is inside
    QTest::newRow("warped") << CornerOf([](int c) { return Warped(3 + (c & 1), 5 + (c >> 1 & 1), 7 + (c >> 2 & 1)); })
                            << true;
    QTest::newRow("sheared") << CornerOf([](int c) { return Sheared(c & 1, c >> 1 & 1, c >> 2 & 1); }) << true;
    // A twisted top face: the map is far from affine, Newton takes many steps.
    QTest::newRow("twisted") << CornerOf([](int c) {
        const double i = c & 1, j = c >> 1 & 1, k = c >> 2 & 1;
        const double turn = k * 1.2;
        const double x = i - 0.5, y = j - 0.5;
        return DVector3D(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn), k * 0.7);
    }) << true;
    // Tiny and far from the origin: the map's terms differ by many orders.
    QTest::newRow("small and far") << CornerOf([](int c) {
        return DVector3D(1e6 + 1e-3 * (c & 1), -3e5 + 1e-3 * (c >> 1 & 1) + 2e-4 * (c & 1), 7e4 + 1e-3 * (c >> 2 & 1));
    }) << true;
    QTest::newRow("collapsed") << CornerOf([](int c) { return DVector3D(c & 1, c >> 1 & 1, 0.0); }) << false;
    QTest::newRow("a corner not a number") << CornerOf([](int c) {
        return c == 5 ? DVector3D(std::nan(""), 0.0, 1.0) : DVector3D(c & 1, c >> 1 & 1, c >> 2 & 1);
    }) << false;
}

void TestBlockPointLocation::preparedCellMatchesPlainNewton()
{
    // The kept first step must leave every verdict as the plain steps give
    // it: points whose last iterate lands within a few ulps of the inside
    // limit tell any change in the rounding, others far away run all steps.
    QFETCH(CornerOf, corner);
    QFETCH(bool, holdsSome);
    double values[24];
    for (int c = 0; c < 8; ++c) {
        const DVector3D p = corner(c);
        values[c] = p.x, values[8 + c] = p.y, values[16 + c] = p.z;
    }
    double coefficients[24];
    BlockPointLocation::TrilinearCoefficients(values, coefficients);
    STrilinearCell cell;
    BlockPointLocation::PrepareTrilinearCell(values, cell);
    QCOMPARE(std::memcmp(cell.coefficients, coefficients, sizeof coefficients), 0);
    const double limit = 1.0 + 1000.0 * DBL_EPSILON;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> inside(-1.0, 1.0), anywhere(-40.0, 40.0);
    int checked = 0, held = 0;
    const auto check = [&](const DVector3D &p) {
        const bool plain = BlockPointLocation::IsPointInTrilinearCell(p.x, p.y, p.z, coefficients);
        const bool prepared = BlockPointLocation::IsPointInTrilinearCell(p.x, p.y, p.z, cell);
        if (plain != prepared)
            QFAIL(qPrintable(QStringLiteral("(%1, %2, %3): plain %4")
                                 .arg(p.x, 0, 'g', 17)
                                 .arg(p.y, 0, 'g', 17)
                                 .arg(p.z, 0, 'g', 17)
                                 .arg(plain)));
        ++checked;
        held += plain ? 1 : 0;
    };
    for (int n = 0; n < 3000; ++n) {
        // One local coordinate at the limit, a few ulps either way.
        double local[3] = {inside(random), inside(random), inside(random)};
        const int axis = n % 3;
        local[axis] = (n % 2 ? limit : -limit) + double(n % 13 - 6) * DBL_EPSILON;
        check(TrilinearAt(corner, local[0], local[1], local[2]));
        if (QTest::currentTestFailed())
            return;
    }
    for (int n = 0; n < 500; ++n) {
        check(TrilinearAt(corner, inside(random), inside(random), inside(random)));
        check(TrilinearAt(corner, anywhere(random), anywhere(random), anywhere(random)));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(held > 0, holdsSome);
    QVERIFY(held < checked);
}

void TestBlockPointLocation::hintCellFollowsTheGrid_data()
{
    QTest::addColumn<int>("axis");
    QTest::newRow("x") << 0;
    QTest::newRow("y") << 1;
    QTest::newRow("z") << 2;
}

void TestBlockPointLocation::hintCellFollowsTheGrid()
{
    // At time 2 the nodes at index 2 along one axis move to 1.6, so the
    // point 1.8 leaves the hinted cell (1, 1, 1) for its upper neighbour;
    // only that axis' corner values of the cell differ from time 1.
    QFETCH(int, axis);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(4, 4, 4);
    CBlock *block = fixture.AddBlock(1, dims);
    QVERIFY(fixture.AddGrid(1, dims, Lattice(1.0), 1.0) > 0);
    QVERIFY(fixture.AddGrid(1, dims,
                            [axis](qint64 i, qint64 j, qint64 k) {
                                double p[3] = {double(i), double(j), double(k)};
                                if (p[axis] == 2.0)
                                    p[axis] = 1.6;
                                return DVector3D(p[0], p[1], p[2]);
                            },
                            2.0)
            > 0);
    double at[3] = {1.5, 1.5, 1.5};
    at[axis] = 1.8;
    qint64 upper[3] = {1, 1, 1};
    upper[axis] = 2;
    qint64 cell = Flat(1, 1, 1, dims);
    QCOMPARE(CBlock::LocatePoint(*fixture.Simulation(), 5, at[0], at[1], at[2], block, cell, 1.0), block);
    QCOMPARE(cell, Flat(1, 1, 1, dims));
    // The same hint, the same point, the later grid.
    QCOMPARE(CBlock::LocatePoint(*fixture.Simulation(), 5, at[0], at[1], at[2], block, cell, 2.0), block);
    QCOMPARE(cell, Flat(upper[0], upper[1], upper[2], dims));
    // And back.
    cell = Flat(1, 1, 1, dims);
    QCOMPARE(CBlock::LocatePoint(*fixture.Simulation(), 5, at[0], at[1], at[2], block, cell, 1.0), block);
    QCOMPARE(cell, Flat(1, 1, 1, dims));
}

void TestBlockPointLocation::hintedWalksInThreads()
{
    // Threads take turns in one block's kept coefficients: each hints a
    // cell with a point on its lower face, which the cell holds within the
    // inside limit; a wrong "outside" would hand the point to the lower
    // neighbour, a wrong "inside" keeps a cell that does not hold it.
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(12, 12, 12);
    CBlock *block = fixture.AddBlock(1, dims, NodeOf(Warped));
    IGrid *grid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, -1.0);
    QVERIFY(grid);
    const SBlockCoordinates c = CoordinatesOf(grid);
    const SArrayBlock nodes(dims, NodeOf(Warped));
    struct SQuery
    {
        DVector3D point;
        qint64 hint;
        qint64 plain;
    };
    const int threadCount = 4;
    std::vector<std::vector<SQuery>> queries(threadCount);
    std::mt19937 random(17);
    std::uniform_int_distribution<qint64> index(1, 9);
    std::uniform_real_distribution<double> weight(0.2, 0.8);
    for (auto &list : queries) {
        for (int n = 0; n < 400; ++n) {
            const qint64 i = index(random), j = index(random), k = index(random);
            const qint64 hint = Flat(i, j, k, dims);
            // On the face i = i of the cell, between four of its nodes, or inside it.
            const double a = weight(random), b = weight(random), d = weight(random);
            const DVector3D onFace = (nodes.Node(Flat(i, j, k, dims)) * (1 - a) + nodes.Node(Flat(i, j + 1, k, dims)) * a)
                                         * (1 - b)
                                     + (nodes.Node(Flat(i, j, k + 1, dims)) * (1 - a)
                                        + nodes.Node(Flat(i, j + 1, k + 1, dims)) * a)
                                           * b;
            const DVector3D inside = onFace * (1 - d) + nodes.Node(Flat(i + 1, j + 1, k + 1, dims)) * d;
            for (const DVector3D &p : {onFace, inside})
                list.push_back({p, hint, PlainFromHint(p, hint, 5, dims, c)});
        }
    }
    int onOwnCell = 0;
    for (const SQuery &q : queries[0])
        onOwnCell += q.plain == q.hint ? 1 : 0;
    QVERIFY2(onOwnCell > 700, qPrintable(QString::number(onOwnCell)));
    std::atomic<int> differ{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                for (const SQuery &q : queries[size_t(t)]) {
                    qint64 cell = q.hint;
                    CBlock *found = CBlock::LocatePoint(*fixture.Simulation(), 5, q.point.x, q.point.y, q.point.z,
                                                        block, cell, -1.0);
                    if ((found ? cell : kNone) != q.plain)
                        differ.fetch_add(1);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(differ.load(), 0);
    grid->Dispose();
}

void TestBlockPointLocation::hintSplitsIntoItsCell_data()
{
    QTest::addColumn<IVector3D>("dims");
    // Three different sizes, in each order: a split that mixes up two of
    // them hints another cell.
    QTest::newRow("7 x 5 x 4") << IVector3D(7, 5, 4);
    QTest::newRow("4 x 7 x 5") << IVector3D(4, 7, 5);
    QTest::newRow("5 x 4 x 7") << IVector3D(5, 4, 7);
}

void TestBlockPointLocation::hintSplitsIntoItsCell()
{
    // Every cell with a lower neighbour along an axis hints a point on the
    // face they share: the hinted cell holds it, while a search away from
    // the hint answers the lower neighbour first.
    QFETCH(IVector3D, dims);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, dims, Sheared);
    IGrid *grid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, -1.0);
    QVERIFY(grid);
    const SBlockCoordinates c = CoordinatesOf(grid);
    const qint64 radius = 1;
    int checked = 0;
    for (qint64 k = 0; k + 1 < dims.z; ++k)
        for (qint64 j = 0; j + 1 < dims.y; ++j)
            for (qint64 i = 0; i + 1 < dims.x; ++i) {
                const qint64 hint = Flat(i, j, k, dims);
                const double at[3] = {double(i), double(j), double(k)};
                for (int axis = 0; axis < 3; ++axis) {
                    if (at[axis] == 0.0)
                        continue;
                    double p[3] = {at[0] + 0.4, at[1] + 0.6, at[2] + 0.3};
                    p[axis] = at[axis];
                    const DVector3D point = ShearedAt(p[0], p[1], p[2]);
                    qint64 cell = hint;
                    CBlock *found = CBlock::LocatePoint(*fixture.Simulation(), radius, point.x, point.y, point.z,
                                                        block, cell, -1.0);
                    QCOMPARE(found, block);
                    QCOMPARE(cell, PlainFromHint(point, hint, radius, dims, c));
                    QCOMPARE(cell, hint);
                    ++checked;
                }
            }
    QVERIFY(checked > 100);
    grid->Dispose();
}

namespace
{
// Blocks 3 ([0, 1]^3), 5 ([0.8, 1.8] x [0, 1]^2), both in cells of 0.1, and 9 without grid.
QVector<CBlock *> AddLocateBlocks(CBlockFixture &fixture)
{
    const IVector3D dims(11, 11, 11);
    return {fixture.AddBlock(3, dims, Lattice(0.1)),
            fixture.AddBlock(5, dims,
                             [](qint64 i, qint64 j, qint64 k) { return DVector3D(0.8 + i * 0.1, j * 0.1, k * 0.1); }),
            fixture.AddBlock(9, dims)};
}

bool EveryGridUsedTimes(const CBlockFixture &fixture, qint64 uses)
{
    for (qint64 gridId : fixture.GridIds()) {
        if (CGridManager::Instance()->GetOutstandingUses(gridId) != uses)
            return false;
    }
    return true;
}
} // namespace

void TestBlockPointLocation::heldGridsMatchPerCall_data()
{
    locate_data();
}

void TestBlockPointLocation::heldGridsMatchPerCall()
{
    // locate's cases through a holder whose earlier searches went through
    // every block: the answers of the per-call form, every grid held once.
    QFETCH(DVector3D, point);
    QFETCH(int, hint);
    QFETCH(qint64, hintCell);
    QFETCH(qint64, block);
    QFETCH(qint64, cell);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const QVector<CBlock *> blocks = AddLocateBlocks(fixture);
    CBlock *hintBlock = hint >= 0 ? blocks[hint] : nullptr;
    {
        CHeldBlockGrids grids(-1.0);
        // Inside block 3, inside block 5 only, outside every block.
        for (const DVector3D &p : {DVector3D(0.5, 0.5, 0.5), DVector3D(1.5, 0.5, 0.5), DVector3D(5.0, 5.0, 5.0)}) {
            qint64 ignored = kNone;
            CBlock::LocatePoint(grids, *fixture.Simulation(), 5, p.x, p.y, p.z, nullptr, ignored);
        }
        QVERIFY(EveryGridUsedTimes(fixture, 1));
        qint64 held = hintCell, perCall = hintCell;
        CBlock *heldResult = CBlock::LocatePoint(grids, *fixture.Simulation(), 5, point.x, point.y, point.z,
                                                 hintBlock, held);
        CBlock *perCallResult = CBlock::LocatePoint(*fixture.Simulation(), 5, point.x, point.y, point.z, hintBlock,
                                                    perCall, -1.0);
        QCOMPARE(heldResult, perCallResult);
        QCOMPARE(held, perCall);
        QCOMPARE(heldResult ? heldResult->GetItemId() : qint64(-1), block);
        QCOMPARE(held, cell);
        QVERIFY(EveryGridUsedTimes(fixture, 1));
    }
    QVERIFY(EveryGridUsedTimes(fixture, 0));
}

void TestBlockPointLocation::heldWalkAcrossBlocks_data()
{
    QTest::addColumn<qint64>("radius");
    QTest::addColumn<DVector3D>("from");
    QTest::addColumn<DVector3D>("to");
    // Steps of about 1/3 of a cell, so the hinted cell, its neighbourhood,
    // the whole hint block and the other blocks each answer some points.
    QTest::newRow("through both blocks and out") << qint64(5) << DVector3D(0.02, 0.47, 0.51)
                                                 << DVector3D(2.1, 0.53, 0.46);
    QTest::newRow("radius 0: the whole block after the cell") << qint64(0) << DVector3D(1.75, 0.95, 0.03)
                                                              << DVector3D(0.03, 0.04, 0.97);
    QTest::newRow("from outside in") << qint64(1) << DVector3D(-0.5, -0.3, 0.5) << DVector3D(1.7, 1.2, 0.45);
}

void TestBlockPointLocation::heldWalkAcrossBlocks()
{
    // Points along a line there and back, each hinted by the previous answer
    // (block and cell); held and per call side by side.
    QFETCH(qint64, radius);
    QFETCH(DVector3D, from);
    QFETCH(DVector3D, to);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    AddLocateBlocks(fixture);
    QSet<qint64> foundIn;
    {
        CHeldBlockGrids grids(-1.0);
        CBlock *heldBlock = nullptr, *perCallBlock = nullptr;
        qint64 held = kNone, perCall = kNone;
        const int steps = 300;
        for (int n = 0; n <= 2 * steps; ++n) {
            const double t = double(n <= steps ? n : 2 * steps - n) / steps;
            const DVector3D p = from * (1.0 - t) + to * t;
            heldBlock = CBlock::LocatePoint(grids, *fixture.Simulation(), radius, p.x, p.y, p.z, heldBlock, held);
            perCallBlock = CBlock::LocatePoint(*fixture.Simulation(), radius, p.x, p.y, p.z, perCallBlock, perCall,
                                               -1.0);
            QCOMPARE(heldBlock, perCallBlock);
            QCOMPARE(held, perCall);
            foundIn.insert(heldBlock ? heldBlock->GetItemId() : -1);
        }
        QVERIFY(CGridManager::Instance()->GetOutstandingUses(fixture.GridIds().first()) == 1);
    }
    QVERIFY(foundIn.contains(3) && foundIn.contains(5));
    QVERIFY(EveryGridUsedTimes(fixture, 0));
}

void TestBlockPointLocation::heldGridsKeepTheirTime()
{
    // Two holders at two times, used in turns on one block: each reads its
    // own time's grid, whatever the other holds.
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(4, 4, 4);
    CBlock *block = fixture.AddBlock(1, dims);
    const qint64 first = fixture.AddGrid(1, dims, Lattice(1.0), 1.0);
    const qint64 second =
        fixture.AddGrid(1, dims, [](qint64 i, qint64 j, qint64 k) { return DVector3D(10.0 + i, j, k); }, 2.0);
    QVERIFY(first > 0 && second > 0);
    {
        CHeldBlockGrids atOne(1.0), atTwo(2.0);
        for (int round = 0; round < 2; ++round) {
            qint64 cell = kNone;
            QCOMPARE(CBlock::LocatePoint(atOne, *fixture.Simulation(), 5, 1.5, 1.5, 1.5, block, cell), block);
            QCOMPARE(cell, Flat(1, 1, 1, dims));
            QCOMPARE(CBlock::LocatePoint(atTwo, *fixture.Simulation(), 5, 1.5, 1.5, 1.5, block, cell),
                     static_cast<CBlock *>(nullptr));
            cell = Flat(1, 1, 1, dims);
            QCOMPARE(CBlock::LocatePoint(atTwo, *fixture.Simulation(), 5, 11.5, 1.5, 1.5, block, cell), block);
            QCOMPARE(cell, Flat(1, 1, 1, dims));
        }
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(first), qint64(1));
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(second), qint64(1));
    }
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(first), qint64(0));
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(second), qint64(0));
}

void TestBlockPointLocation::heldGridStaysLoaded()
{
    // Unloading everything idle while a holder holds the grid leaves its
    // arrays in place (ASan would see a search read freed ones); once the
    // holder is gone the memory manager counts no use and may unload it.
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(6, 5, 4);
    CBlock *block = fixture.AddBlock(1, dims, Sheared);
    IGrid *probe = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, -1.0);
    QVERIFY(probe);
    const IMemoryItem *item = dynamic_cast<IMemoryItem *>(probe);
    QVERIFY(item);
    const qint64 itemId = item->GetId();
    probe->Dispose();
    CMemoryManager *memory = CMemoryManager::Instance();
    QCOMPARE(memory->GetUseCount(itemId), qint64(0));
    {
        CHeldBlockGrids grids(-1.0);
        qint64 cell = kNone;
        const DVector3D start = ShearedAt(2.5, 1.5, 1.5);
        QCOMPARE(CBlock::LocatePoint(grids, *fixture.Simulation(), 5, start.x, start.y, start.z, nullptr, cell), block);
        QCOMPARE(cell, Flat(2, 1, 1, dims));
        QCOMPARE(memory->GetUseCount(itemId), qint64(1));
        QVERIFY(item->GetFullSize() > 0);
        memory->UnloadUnused();
        memory->FreeMemory(qint64(1) << 40, true);
        QCOMPARE(item->GetMemorySize(), item->GetFullSize());
        // The hinted cell, its neighbourhood and the whole block, on the held arrays.
        const DVector3D points[] = {ShearedAt(2.7, 1.2, 1.9), ShearedAt(3.5, 2.5, 1.5), ShearedAt(0.5, 0.5, 2.5)};
        const qint64 cells[] = {Flat(2, 1, 1, dims), Flat(3, 2, 1, dims), Flat(0, 0, 2, dims)};
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(CBlock::LocatePoint(grids, *fixture.Simulation(), 1, points[n].x, points[n].y, points[n].z, block,
                                         cell),
                     block);
            QCOMPARE(cell, cells[n]);
        }
        QCOMPARE(memory->GetUseCount(itemId), qint64(1));
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(fixture.GridIds().first()), qint64(1));
    }
    QCOMPARE(memory->GetUseCount(itemId), qint64(0));
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(fixture.GridIds().first()), qint64(0));
    memory->UnloadUnused();
    QCOMPARE(item->GetMemorySize(), qint64(0));
}

void TestBlockPointLocation::heldGridsWithinTheirKeep_data()
{
    // Blocks 3, 5, 3 asked for in turn; the uses of their grids after each.
    QTest::addColumn<int>("keep");
    QTest::addColumn<QVector<qint64>>("uses");
    QTest::newRow("all") << int(CHeldBlockGrids::kKeepAll) << QVector<qint64>{1, 0, 1, 1, 1, 1};
    QTest::newRow("one") << 1 << QVector<qint64>{1, 0, 0, 1, 1, 0};
    QTest::newRow("two") << 2 << QVector<qint64>{1, 0, 1, 1, 1, 1};
}

void TestBlockPointLocation::heldGridsWithinTheirKeep()
{
    // Past its keep a holder hands back its oldest grid before it fetches
    // another, and fetches a handed-back block again when asked.
    QFETCH(int, keep);
    QFETCH(QVector<qint64>, uses);
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const QVector<CBlock *> blocks = AddLocateBlocks(fixture);
    const QVector<qint64> gridIds = fixture.GridIds();
    QCOMPARE(gridIds.size(), 2);
    {
        CHeldBlockGrids grids(-1.0, nullptr, keep);
        const CBlock *asked[] = {blocks[0], blocks[1], blocks[0]};
        for (int step = 0; step < 3; ++step) {
            SBlockCoordinates c;
            QVERIFY(grids.CoordinatesOf(*asked[step], c));
            QCOMPARE(c.ni, qint64(11));
            // The arrays just handed out are the block's own.
            QCOMPARE(c.x[0], asked[step] == blocks[0] ? 0.0 : 0.8);
            for (int g = 0; g < 2; ++g)
                QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridIds[g]), uses[2 * step + g]);
        }
    }
    QVERIFY(EveryGridUsedTimes(fixture, 0));
}

void TestBlockPointLocation::zoneSearchOfTheModules_data()
{
    QTest::addColumn<qint64>("moduleId");
    QTest::addColumn<qint64>("cell");
    // 4e-6 beyond the hinted cell: the overset search's tolerance keeps the
    // hinted cell, the block search moves on to the neighbour.
    QTest::newRow("PLOT3D") << qint64(1) << Flat11(3, 3, 4);
    QTest::newRow("structured CGNS") << qint64(7) << Flat11(3, 3, 4);
    QTest::newRow("another module") << qint64(0) << Flat11(2, 3, 4);
}

void TestBlockPointLocation::zoneSearchOfTheModules()
{
    QFETCH(qint64, moduleId);
    QFETCH(qint64, cell);
    CBlock::RegisterZoneSearch();
    CBlockFixture fixture(kBlockPointLocationViewer, moduleId);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(1, IVector3D(11, 11, 11), Lattice(0.1));
    qint64 found = Flat11(2, 3, 4);
    CItem *zone = LocatePointNearHint(fixture.Simulation(), 5, 0.3 + 4e-6, 0.35, 0.45, block, found, -1.0);
    QCOMPARE(zone, static_cast<CItem *>(block));
    QCOMPARE(found, cell);
}

namespace
{
// Lends one grid for one zone, whatever the time.
class CLentGrid final : public IZoneGridSource
{
public:
    CLentGrid(const CItem *zone, IGrid *grid) : m_zone(zone), m_grid(grid) {}
    IGrid *HeldGrid(const CItem *zone, double) const override { return zone == m_zone ? m_grid : nullptr; }

private:
    const CItem *m_zone;
    IGrid *m_grid;
};
} // namespace

void TestBlockPointLocation::zoneSearchReadsLentGrids()
{
    // The caller lends the block's grid of time 2 for a search at time 1:
    // the search reads the lent grid and fetches none of the block's.
    CBlock::RegisterZoneSearch();
    CBlockFixture fixture(kBlockPointLocationViewer);
    QVERIFY(fixture.IsValid());
    const IVector3D dims(4, 4, 4);
    CBlock *block = fixture.AddBlock(1, dims);
    const qint64 first = fixture.AddGrid(1, dims, Lattice(1.0), 1.0);
    const qint64 second =
        fixture.AddGrid(1, dims, [](qint64 i, qint64 j, qint64 k) { return DVector3D(10.0 + i, j, k); }, 2.0);
    QVERIFY(first > 0 && second > 0);
    IGrid *lentGrid = CGridManager::Instance()->GetGrid(fixture.SimulationId(), 1, -1, 2.0);
    QVERIFY(lentGrid);
    lentGrid->GetPoint(qint64(0));
    const CLentGrid lent(block, lentGrid);
    qint64 cell = Flat(1, 1, 1, dims);
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 11.5, 1.5, 1.5, block, cell, 1.0, &lent),
             static_cast<CItem *>(block));
    QCOMPARE(cell, Flat(1, 1, 1, dims));
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(first), qint64(0));
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(second), qint64(1));
    // Not lent: the grid of the search's time.
    cell = Flat(1, 1, 1, dims);
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, 11.5, 1.5, 1.5, block, cell, 1.0),
             static_cast<CItem *>(nullptr));
    QCOMPARE(cell, kNone);
    lentGrid->Dispose();
}

void TestBlockPointLocation::movedBlock_data()
{
    QTest::addColumn<qint64>("moduleId");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<qint64>("cell");
    // The block spans [0, 1]^3 in cells of 0.1; moved by (0, 0.5, 0).
    // PLOT3D has the block search, another module the zone search.
    for (qint64 moduleId : {qint64(1), qint64(0)}) {
        const char *module = moduleId == 1 ? "PLOT3D" : "another module";
        QTest::addRow("%s, moved: in its moved part", module)
            << moduleId << DVector3D(0.35, 1.25, 0.45) << true << Flat11(3, 7, 4);
        QTest::addRow("%s, moved: where it stood", module)
            << moduleId << DVector3D(0.35, 0.25, 0.45) << true << kNone;
        QTest::addRow("%s, in place: where it would move to", module)
            << moduleId << DVector3D(0.35, 1.25, 0.45) << false << kNone;
        QTest::addRow("%s, in place: where it stands", module)
            << moduleId << DVector3D(0.35, 0.25, 0.45) << false << Flat11(3, 2, 4);
    }
}

// A block moved in the view is searched where it is shown, also after it
// was searched where it stood.
void TestBlockPointLocation::movedBlock()
{
    QFETCH(qint64, moduleId);
    QFETCH(DVector3D, point);
    QFETCH(bool, moved);
    QFETCH(qint64, cell);
    CBlock::RegisterZoneSearch();
    CBlockFixture fixture(kBlockPointLocationViewer, moduleId);
    QVERIFY(fixture.IsValid());
    CBlock *block = fixture.AddBlock(3, IVector3D(11, 11, 11), Lattice(0.1));
    qint64 found = kNone;
    const DVector3D before(0.35, 0.25, 0.45);
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, before.x, before.y, before.z, nullptr, found, -1.0),
             static_cast<CItem *>(block));
    if (moved) {
        STransform shift;
        shift.PreTranslate(DVector3D(0.0, 0.5, 0.0));
        block->ApplyToTree(shift, true);
    }
    CItem *expected = cell == kNone ? nullptr : block;
    QCOMPARE(block->FindCellInRange(point.x, point.y, point.z, 0, 10, 0, 10, 0, 10, -1.0), cell);
    found = kNone;
    QCOMPARE(static_cast<CItem *>(
                 CBlock::LocatePoint(*fixture.Simulation(), 5, point.x, point.y, point.z, nullptr, found, -1.0)),
             expected);
    QCOMPARE(found, cell);
    found = kNone;
    QCOMPARE(LocatePointNearHint(fixture.Simulation(), 5, point.x, point.y, point.z, nullptr, found, -1.0),
             expected);
    QCOMPARE(found, cell);
    for (qint64 gridId : fixture.GridIds())
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridId), qint64(0));
}

QTEST_GUILESS_MAIN(TestBlockPointLocation)
#include "tst_blockpointlocation.moc"
