// Plane sections of blocks large enough to be sectioned in parallel: the
// result is the same for any number of threads, comes in the order of one
// recursive pass over the index box, and follows the growth rule of the
// output lists.

#include "grid/gridpack.h"
#include "grid/structuredblock.h"

#include "gridtestutil.h"

#include <QThreadPool>
#include <QtTest>

#include <cmath>

// Cuts test blocks by planes through IntersectPlane and compares the complete output sets exactly.
// CutWithThreads sets the size of the global thread pool, runs SSection::Cut on a copy of a
// starting section and puts the old size back, so results for several thread counts can be set
// side by side. CellOrder is a separate serial reference that works from the grid's points alone
// and tells which cells must appear and in which order. The tests vary the plane, the index box,
// the memory a grid has kept and the content the output lists start with.
Q_DECLARE_METATYPE(DVector4D)

namespace {

// A warped block: no two cells alike, no node on the test planes.
DVector3D Warped(qint64 i, qint64 j, qint64 k)
{
    // Each offset leaves out the coordinate's own index, so x grows by one node spacing along i
    // while rows shift against each other. Node (1, 1, 1) lands near (1.144, 1.241, 1.161).
    const double x = double(i), y = double(j), z = double(k);
    return DVector3D(x + 0.3 * std::sin(0.4 * y + 0.1 * z), y + 0.2 * std::cos(0.3 * x) + 0.05 * z,
                     z + 0.25 * std::sin(0.2 * x + 0.5 * y));
}

// Node counts, which also serve as the highest node since indices start at 1. The block has 40 x
// 36 x 28 = 40,320 cells.
const IVector3D kDims(41, 37, 29); // 43,993 nodes

// The lists and counters of IntersectPlane kept together. They are in-out arguments, so a section
// that already holds data can be cut into again and is then appended to.
struct SSection
{
    // Parallel to firstEnds, secondEnds and weights. Only the first count entries are results; the
    // lists may be longer because they grow ahead of need.
    QVector<DVector3D> points;
    QVector<IVector3D> firstEnds;
    QVector<IVector3D> secondEnds;
    QVector<double> weights;
    QVector<IVector3D> triangles;
    CPolygonList polygons;
    QVector<qint64> owned;
    qint64 capacity = 0;
    qint64 count = 0;
    qint64 ownedCapacity = 0;
    qint64 ownedCount = 0;

    // A failed QVERIFY leaves just this method, so the caller still runs on and restores the
    // thread limit; the failure itself is recorded by Qt Test.
    void Cut(IGrid *grid, const DVector4D &plane, const IVector3D &from, const IVector3D &to)
    {
        // Coefficients of a*x + b*y + c*z + d, the same sign convention that CellOrder evaluates.
        const double p[4] = {plane.a, plane.b, plane.c, plane.d};
        DVector3D *pointStorage = nullptr;
        IVector3D *firstStorage = nullptr;
        IVector3D *secondStorage = nullptr;
        double *weightStorage = nullptr;
        qint64 *ownedStorage = nullptr;
        grid->IntersectPlane(p, &points, &firstEnds, &secondEnds, &weights, &triangles, &polygons, &owned, from,
                             from, to, &capacity, &count, &ownedCapacity, &ownedCount, &pointStorage,
                             &firstStorage, &secondStorage, &weightStorage, &ownedStorage, nullptr);
        // Growing a list can move its storage, so the pointers handed back must be those after the
        // last growth. Calling data() on a shared, non-empty list would copy it first, so equality
        // also shows that no other list shares the memory.
        QVERIFY(pointStorage == points.data() && firstStorage == firstEnds.data());
        QVERIFY(secondStorage == secondEnds.data() && weightStorage == weights.data());
        QVERIFY(ownedStorage == owned.data());
        QVERIFY(points.size() >= capacity && owned.size() >= ownedCapacity);
    }

    // Doubles are compared without tolerance and the capacities take part, so a different order of
    // summing or of growing the lists counts as a difference.
    bool operator==(const SSection &o) const
    {
        return points == o.points && firstEnds == o.firstEnds && secondEnds == o.secondEnds && weights == o.weights
               && triangles == o.triangles && polygons == o.polygons && owned == o.owned && capacity == o.capacity
               && count == o.count && ownedCapacity == o.ownedCapacity && ownedCount == o.ownedCount;
    }
};

// The cells that one recursive pass over the box sections, in its order:
// boxes whose face nodes lie strictly on one side are skipped, others are
// halved at the middle of their largest extent until one cell thick.
void CellOrder(IGrid &grid, const DVector4D &plane, const IVector3D &from, const IVector3D &to,
               QVector<IVector3D> &cells)
{
    // Sign tells the side of the plane. The value is a distance only when (a, b, c) has length
    // one, which the callers do not need.
    auto value = [&](qint64 i, qint64 j, qint64 k) {
        const DVector3D p = grid.GetPoint(i, j, k);
        return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
    };
    // Extents count cells, because from and to are both nodes of the box.
    const IVector3D e = to - from;
    // In a box one cell thick all nodes lie on faces, so the face test below could add nothing and
    // the cells are tested directly. This also ends the recursion: halving 4..5 gives 4 and would
    // return the same box.
    if (e.x == 1 || e.y == 1 || e.z == 1) {
        // An axis of zero extent gets step 0, so the corners fall together in pairs, and the qMax
        // in the loops still lets it run once.
        const IVector3D s(e.x ? 1 : 0, e.y ? 1 : 0, e.z ? 1 : 0);
        for (qint64 i = from.x; i <= qMax(to.x - 1, from.x); ++i)
            for (qint64 j = from.y; j <= qMax(to.y - 1, from.y); ++j)
                for (qint64 k = from.z; k <= qMax(to.z - 1, from.z); ++k) {
                    int below = 0, above = 0;
                    for (int c = 0; c < 8; ++c) {
                        // The bits of c choose the corner: bit 2 steps i, bit 1 steps j, bit 0
                        // steps k. For c = 5 that is (i + 1, j, k + 1).
                        const double v = value(i + (c >> 2) * s.x, j + ((c >> 1) & 1) * s.y, k + (c & 1) * s.z);
                        below += v < 0.0, above += v > 0.0;
                    }
                    // A node exactly on the plane counts for neither side, so a cell that merely
                    // touches the plane is not listed.
                    if (below > 0 && above > 0)
                        cells.append(IVector3D(i, j, k));
                }
        return;
    }
    bool below = false, above = false;
    for (qint64 i = from.x; i <= to.x; ++i)
        for (qint64 j = from.y; j <= to.y; ++j)
            for (qint64 k = from.z; k <= to.z; ++k) {
                const bool face = i == from.x || i == to.x || j == from.y || j == to.y || k == from.z || k == to.z;
                // Inner nodes are left out on purpose: a dip that stays inside the box must not
                // make the reference cut it.
                if (!face)
                    continue;
                const double v = value(i, j, k);
                below = below || v < 0.0;
                above = above || v > 0.0;
            }
    if (!(below && above))
        return;
    const qint64 extents[3] = {e.x, e.y, e.z};
    // Strict comparisons give ties to the earlier axis. Extents (40, 36, 28) choose i, (20, 36,
    // 28) choose j, and (5, 9, 9) choose j as well.
    const int axis = extents[1] > extents[0] ? (extents[2] > extents[1] ? 2 : 1) : (extents[2] > extents[0] ? 2 : 0);
    IVector3D lowerTo = to, upperFrom = from;
    // Both pointers reach into the copies, so one assignment ends the lower box and starts the
    // upper box at the same node. The middle rounds down: 1..41 splits at 21, and 1..6 at 3 into
    // two and three cells.
    qint64 *upper = axis == 0 ? &lowerTo.x : (axis == 1 ? &lowerTo.y : &lowerTo.z);
    qint64 *lower = axis == 0 ? &upperFrom.x : (axis == 1 ? &upperFrom.y : &upperFrom.z);
    *upper = *lower = ((axis == 0 ? from.x : (axis == 1 ? from.y : from.z)) + (axis == 0 ? to.x : (axis == 1 ? to.y : to.z))) / 2;
    // Lower half before upper half: this order, applied at each level, is the order the polygons
    // are checked against.
    CellOrder(grid, plane, from, lowerTo, cells);
    CellOrder(grid, plane, upperFrom, to, cells);
}

// Sections with the global pool limited to threads.
SSection CutWithThreads(IGrid *grid, const DVector4D &plane, const IVector3D &from, const IVector3D &to,
                        int threads, const SSection &start = SSection())
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // The global pool belongs to the whole process, so its limit must be put back or later cuts
    // would run under the wrong count.
    const int saved = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    SSection s = start;
    s.Cut(grid, plane, from, to);
    pool->setMaxThreadCount(saved);
    return s;
}

} // namespace

// Each test builds its own grids, so nothing that a grid keeps between cuts passes from one test
// to the next.
class TestPlaneSectionParallel : public QObject
{
    Q_OBJECT

private slots:
    void sameForAnyThreadCount_data()
    {
        QTest::addColumn<DVector4D>("plane");
        QTest::addColumn<IVector3D>("from");
        QTest::addColumn<IVector3D>("to");
        QTest::addColumn<bool>("singlePrecision");

        const DVector3D n = DVector3D(0.3, 0.1, 1.0).Normalized();
        // Without the warp the plane meets the column i = j = 1 near z = 14.6 and drops below the
        // block before (41, 37), so part of the block is crossed and part is not.
        const DVector4D oblique(n.x, n.y, n.z, -14.3);
        QTest::newRow("oblique, whole block") << oblique << IVector3D(1, 1, 1) << kDims << false;
        QTest::newRow("oblique, single precision") << oblique << IVector3D(1, 1, 1) << kDims << true;
        QTest::newRow("oblique, inner box") << oblique << IVector3D(3, 2, 5) << IVector3D(39, 30, 27) << false;
        // The normal has no z part, so the plane runs through all k layers, from about x = 9.5 at
        // y = 1 to x = 26.9 at y = 37.
        QTest::newRow("steep") << DVector4D(0.9, -0.43588989435406733, 0.0, -8.1) << IVector3D(1, 1, 1) << kDims
                               << false;
        // All nodes have values above 100 here, so the empty result must agree between thread
        // counts too.
        QTest::newRow("misses") << DVector4D(0, 0, 1, 100.0) << IVector3D(1, 1, 1) << kDims << false;
    }

    void sameForAnyThreadCount()
    {
        QFETCH(DVector4D, plane);
        QFETCH(IVector3D, from);
        QFETCH(IVector3D, to);
        QFETCH(bool, singlePrecision);
        std::unique_ptr<IGrid> grid;
        if (singlePrecision)
            grid = MakeBlock<CGridSinglePrecision>(kDims, Warped);
        else
            grid = MakeBlock(kDims, Warped);
        // The one-thread result is the reference. Sections are compared within one grid only, so
        // single precision is never measured against double.
        const SSection one = CutWithThreads(grid.get(), plane, from, to, 1);
        for (int threads : {2, 3, 8}) {
            const SSection many = CutWithThreads(grid.get(), plane, from, to, threads);
            QVERIFY2(many == one, qPrintable(QString::number(threads)));
            // A repeat on kept memory gives the same again.
            QVERIFY(CutWithThreads(grid.get(), plane, from, to, threads) == one);
        }
    }

    void cellsInOrderOfOneRecursivePass()
    {
        auto grid = MakeBlock(kDims, Warped);
        const DVector3D n = DVector3D(0.3, 0.1, 1.0).Normalized();
        const DVector4D plane(n.x, n.y, n.z, -14.3);
        QVector<IVector3D> cells;
        CellOrder(*grid, plane, IVector3D(1, 1, 1), kDims, cells);
        const SSection s = CutWithThreads(grid.get(), plane, IVector3D(1, 1, 1), kDims, 8);
        // Guards against an empty comparison: with few cells the order across parallel pieces
        // would hardly be tested.
        QVERIFY(cells.size() > 1000);
        QCOMPARE(s.polygons.Count(), qint64(cells.size()));
        for (int c = 0; c < cells.size(); ++c) {
            // The cell of a polygon: the lowest edge end of its points.
            IVector3D lowest(kDims.x, kDims.y, kDims.z);
            for (qint64 p : s.polygons.Polygon(c)) {
                // The minimum is taken for each index apart. A polygon around the top corner has
                // first ends (i, j+1, k+1), (i+1, j, k+1) and (i+1, j+1, k), none of them the
                // cell's lowest node, yet together they give (i, j, k).
                const IVector3D &a = s.firstEnds[int(p)];
                lowest = IVector3D(qMin(lowest.x, a.x), qMin(lowest.y, a.y), qMin(lowest.z, a.z));
            }
            QVERIFY2(lowest == cells[c], qPrintable(QString::number(c)));
        }
    }

    void facesDecideWhichBoxesAreCut_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<IVector3D>("node");
        QTest::addColumn<double>("z");
        QTest::addColumn<bool>("cut");
        // Every node lies above the plane z = 0 but one. A box is cut when
        // its faces reach the plane; a dip inside it alone is not seen.
        const IVector3D small(7, 6, 5);
        QTest::newRow("low i face") << kDims << IVector3D(1, 19, 15) << -1.0 << true;
        QTest::newRow("high i face") << kDims << IVector3D(41, 19, 15) << -1.0 << true;
        QTest::newRow("low j face") << kDims << IVector3D(20, 1, 15) << -1.0 << true;
        QTest::newRow("high k face") << kDims << IVector3D(20, 19, 29) << -1.0 << true;
        // The eight cells around this node do change sign, but the faces of the whole box lie
        // above the plane, so nothing may come out.
        QTest::newRow("inside") << kDims << IVector3D(20, 19, 15) << -1.0 << false;
        QTest::newRow("on the plane, i face") << kDims << IVector3D(1, 19, 15) << 0.0 << true;
        QTest::newRow("small, high i face") << small << IVector3D(7, 3, 3) << -1.0 << true;
        QTest::newRow("small, inside") << small << IVector3D(4, 3, 3) << -1.0 << false;
    }

    void facesDecideWhichBoxesAreCut()
    {
        QFETCH(IVector3D, dims);
        QFETCH(IVector3D, node);
        QFETCH(double, z);
        QFETCH(bool, cut);
        // The other nodes stand at 10 + k, at least 11, so the chosen node alone decides the
        // result.
        auto grid = MakeBlock(dims, [&](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), IVector3D(i, j, k) == node ? z : 10.0 + double(k));
        });
        const DVector4D plane(0.0, 0.0, 1.0, 0.0);
        const SSection one = CutWithThreads(grid.get(), plane, IVector3D(1, 1, 1), dims, 1);
        QCOMPARE(CutWithThreads(grid.get(), plane, IVector3D(1, 1, 1), dims, 8), one);
        QCOMPARE(one.count > 0, cut);
        if (z == 0.0) {
            // The node itself, once for each of the four cells around it on
            // the face, and no area.
            QCOMPARE(one.count, qint64(4));
            for (int n = 0; n < 4; ++n)
                QCOMPARE(one.firstEnds[n], node);
            QVERIFY(one.triangles.isEmpty());
            // CellOrder asks for nodes strictly on both sides and would find no cell here, so the
            // count below cannot be used for this row.
            return;
        }
        QVector<IVector3D> cells;
        CellOrder(*grid, plane, IVector3D(1, 1, 1), dims, cells);
        // Four cells meet at a node within a face, so the rows that are cut expect four polygons
        // and the inside rows none.
        QCOMPARE(one.polygons.Count(), qint64(cells.size()));
    }

    void keptMemoryGivesTheSameSections()
    {
        // One grid cut by one plane and then by others, its earlier results
        // kept or let go, against each plane on a grid of its own.
        auto grid = MakeBlock(kDims, Warped);
        const DVector3D n = DVector3D(0.3, 0.1, 1.0).Normalized();
        const QVector<DVector4D> planes{DVector4D(n.x, n.y, n.z, -14.3), DVector4D(0.0, 0.0, 1.0, -3.5),
                                        DVector4D(n.x, n.y, n.z, -20.1), DVector4D(1.0, 0.0, 0.0, -7.7)};
        SSection kept = CutWithThreads(grid.get(), planes[0], IVector3D(1, 1, 1), kDims, 8);
        // The temporary block lives until the end of the full expression, which covers the whole
        // cut.
        const SSection first = CutWithThreads(MakeBlock(kDims, Warped).get(), planes[0], IVector3D(1, 1, 1), kDims, 8);
        for (int p = 1; p < planes.size(); ++p) {
            auto fresh = MakeBlock(kDims, Warped);
            const SSection expected = CutWithThreads(fresh.get(), planes[p], IVector3D(1, 1, 1), kDims, 8);
            // By now the grid has made one further cut while kept was still held. Releasing it
            // here makes the last two cuts run with the first result let go.
            if (p == 2) {
                // What the first cut handed out is untouched by the next.
                QVERIFY(kept == first);
                kept = SSection();
            }
            const SSection again = CutWithThreads(grid.get(), planes[p], IVector3D(1, 1, 1), kDims, 8);
            QVERIFY2(again == expected, qPrintable(QString::number(p)));
        }
    }

    void appendsAfterWhatTheListsHold()
    {
        auto grid = MakeBlock(kDims, Warped);
        const DVector3D n = DVector3D(0.3, 0.1, 1.0).Normalized();
        const DVector4D plane(n.x, n.y, n.z, -14.3);
        const SSection alone = CutWithThreads(grid.get(), plane, IVector3D(1, 1, 1), kDims, 8);

        // Three points, one triangle and polygon, one owned point already there.
        SSection start;
        start.points = {DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(0, 0, 1)};
        start.firstEnds = start.secondEnds = QVector<IVector3D>(3);
        start.weights = QVector<double>(3, 1.0);
        start.triangles = {IVector3D(0, 1, 2)};
        start.polygons.Append({0, 1, 2});
        start.owned = {1};
        // Capacity equals count, so the very first new point already forces a growth.
        start.capacity = start.count = 3;
        start.ownedCapacity = start.ownedCount = 1;
        const SSection after = CutWithThreads(grid.get(), plane, IVector3D(1, 1, 1), kDims, 8, start);

        QCOMPARE(after.count, alone.count + 3);
        QCOMPARE(after.ownedCount, alone.ownedCount + 1);
        QCOMPARE(after.points.mid(0, 3), start.points);
        QCOMPARE(after.points.mid(3, int(alone.count)), alone.points.mid(0, int(alone.count)));
        QCOMPARE(after.triangles.size(), alone.triangles.size() + 1);
        // Triangles, polygons and owned entries hold point indices, so each must move up by the
        // three points that were there before.
        QCOMPARE(after.triangles[1], alone.triangles[0] + IVector3D(3, 3, 3));
        QCOMPARE(after.polygons.Count(), alone.polygons.Count() + 1);
        // The last polygon is checked because the shift must hold to the end of the list, not just
        // for its first entries.
        const QVector<qint64> last = after.polygons.Polygon(after.polygons.Count() - 1);
        const QVector<qint64> aloneLast = alone.polygons.Polygon(alone.polygons.Count() - 1);
        QCOMPARE(last.size(), aloneLast.size());
        for (int m = 0; m < last.size(); ++m)
            QCOMPARE(last[m], aloneLast[m] + 3);
        QCOMPARE(after.owned[0], qint64(1));
        QCOMPARE(after.owned[1], alone.owned[0] + 3);
        // 3 grows to 6, 12, ... until the points fit.
        qint64 expected = 3;
        // Doubling starts from the capacity passed in: a count of 1203 would end at 3 x 512 =
        // 1536.
        while (expected < after.count)
            expected *= 2;
        QCOMPARE(after.capacity, expected);
    }
};

QTEST_GUILESS_MAIN(TestPlaneSectionParallel)
#include "tst_planesectionparallel.moc"
