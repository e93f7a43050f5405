// Node adjacency of unstructured grids: symmetric, ascending, free of
// repeats and equal to the edge set the cell edge tables give.
#include "core/services/memorymanager.h"
#include "grid/celltypes.h"
#include "solution/gradient/nodeadjacency.h"

#include "../grid/unstructuredreaderdouble.h"

#include <QtTest>

#include <set>
#include <utility>

// Lets a QVector of cells travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(STestCell)

namespace {

// The grid is a local variable of the test, so each call needs a matching UnregisterItem before
// the grid goes out of scope.
void Register(IGrid &grid, qint64 points)
{
    CMemoryManager::Instance()->RegisterItem(&grid);
    grid.Init(QStringLiteral("zone.cgns"), 1, IVector3D(points, 1, 1), IVector3D(1, 1, 1), false);
}

// The edge set straight from the edge tables, node pair by node pair.
std::set<std::pair<qint64, qint64>> BruteForceEdges(const STestGridData &data, qint64 nodes)
{
    // Holds each edge in both directions. Being a set, it drops the repeats that cells with a
    // common edge produce.
    std::set<std::pair<qint64, qint64>> edges;
    for (const STestCell &cell : data.cells) {
        const qint64 type = CellTypeOfCgnsCode(cell.code);
        if (!GetCgnsCellTypeMap().contains(cell.code))
            continue;
        // A flat list of local node numbers, two for each edge, hence the step of 2.
        const QVector<qint64> &pairs = GetCellEdgeTable().at(int(type));
        for (int e = 0; e + 1 < pairs.size(); e += 2) {
            // A cell with fewer nodes than its edge table refers to loses just the edges that it
            // cannot supply.
            if (pairs[e] >= cell.nodes.size() || pairs[e + 1] >= cell.nodes.size())
                continue;
            // Cell nodes count from the start of their own file and the offset shifts them into
            // the whole grid: nodes 0 to 3 with offset 12 become 12 to 15.
            const qint64 g = cell.nodes[int(pairs[e])] + cell.offset;
            const qint64 h = cell.nodes[int(pairs[e + 1])] + cell.offset;
            if (g == h || g < 0 || h < 0 || g >= nodes || h >= nodes)
                continue;
            edges.insert({g, h});
            edges.insert({h, g});
        }
    }
    return edges;
}

// The points only have to exist in the right number; the expected edges follow from the cells
// alone.
QVector<DVector3D> Points(int count)
{
    QVector<DVector3D> points;
    for (int n = 0; n < count; ++n)
        points.append(DVector3D(n, n * n, 1));
    return points;
}

} // namespace

class TestNodeAdjacency : public QObject
{
    Q_OBJECT

private slots:
    void matchesEdgeTables_data();
    void matchesEdgeTables();
    void noEdgesGivesNothing_data();
    void noEdgesGivesNothing();
};

// In the first row each tetrahedron has 6 edges and the common face 1, 2, 3 has 3, so 6 + 6 - 3 =
// 9 edges remain, or 18 neighbour entries.
void TestNodeAdjacency::matchesEdgeTables_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QVector<STestCell>>("cells");
    // Shared edges between neighbouring cells must appear once.
    QTest::newRow("two tetrahedra") << 5 << QVector<STestCell>{{10, {0, 1, 2, 3}, 0}, {10, {1, 2, 3, 4}, 0}};
    // Node 9 is used by no edge (only by a NODE cell); node 10 by nothing.
    QTest::newRow("mixed") << 17
                           << QVector<STestCell>{{17, {0, 1, 2, 3, 4, 5, 6, 7}, 0},  // hexahedron
                                                 {12, {4, 5, 6, 7, 8}, 0},           // pyramid on its top
                                                 {14, {0, 1, 2, 11, 12, 13}, 0},     // prism
                                                 {5, {11, 12, 13}, 0},               // triangle on the prism
                                                 {7, {0, 1, 5, 4}, 0},               // quad on the hexahedron
                                                 {3, {13, 14}, 0},                   // bar
                                                 {2, {9}, 0},                        // node
                                                 {10, {0, 1, 2, 3}, 12}};            // tetrahedron of a later file
    // A repeated node gives no edge to itself; an element kind without an
    // edge table (TETRA_10) counts for nothing.
    QTest::newRow("repeated nodes") << 6
                                    << QVector<STestCell>{{10, {0, 0, 1, 2}, 0},
                                                          {10, {3, 4, 5, 2}, 0},
                                                          {11, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3}, 0}};
}

void TestNodeAdjacency::matchesEdgeTables()
{
    QFETCH(int, points);
    QFETCH(QVector<STestCell>, cells);
    STestGridData data;
    data.points = Points(points);
    data.cells = cells;
    CGridCGNS grid(TestReaderFactory(data));
    Register(grid, points);
    QCOMPARE(grid.GetPointCount(), qint64(points));

    std::vector<qint64> offsets, neighbours;
    QCOMPARE(BuildNodeAdjacency(grid, points, offsets, neighbours), NodeAdjacencyBuilt);
    // One offset more than there are points: the neighbours of node n lie from offsets[n] up to,
    // but not including, offsets[n + 1], so the last offset equals the total.
    QCOMPARE(qint64(offsets.size()), qint64(points) + 1);
    QCOMPARE(offsets.front(), qint64(0));
    QCOMPARE(offsets.back(), qint64(neighbours.size()));

    std::set<std::pair<qint64, qint64>> built;
    for (qint64 n = 0; n < points; ++n) {
        for (qint64 e = offsets[size_t(n)]; e < offsets[size_t(n) + 1]; ++e) {
            // The first neighbour of a node has no predecessor within its own list. The strict
            // comparison rules out repeats as well as a wrong order.
            if (e > offsets[size_t(n)])
                QVERIFY2(neighbours[size_t(e - 1)] < neighbours[size_t(e)], "ascending, no repeats");
            built.insert({n, neighbours[size_t(e)]});
        }
    }
    QCOMPARE(qint64(built.size()), qint64(neighbours.size()));
    const auto expected = BruteForceEdges(data, points);
    QVERIFY(built == expected);
    // Symmetry is checked on its own, without relying on the reference set: every pair must also
    // be there reversed.
    for (const auto &edge : built)
        QVERIFY(built.count({edge.second, edge.first}) == 1);
    // Only the "mixed" row has 17 points. Equal neighbouring offsets mean an empty list, so nodes
    // without edges still keep their place in the offsets.
    if (points == 17) {
        QCOMPARE(offsets[10], offsets[9]); // node 9: no edge
        QCOMPARE(offsets[11], offsets[10]); // node 10: no cell
    }
    CMemoryManager::Instance()->UnregisterItem(&grid);
}

// Three ways to end up without edges: no cells at all, cells of a single node, and a kind that has
// no edge table.
void TestNodeAdjacency::noEdgesGivesNothing_data()
{
    QTest::addColumn<QVector<STestCell>>("cells");
    QTest::newRow("no cells") << QVector<STestCell>{};
    QTest::newRow("nodes only") << QVector<STestCell>{{2, {0}, 0}, {2, {1}, 0}};
    QTest::newRow("kinds without edge tables") << QVector<STestCell>{{11, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, 0}};
}

void TestNodeAdjacency::noEdgesGivesNothing()
{
    QFETCH(QVector<STestCell>, cells);
    STestGridData data;
    data.points = Points(4);
    data.cells = cells;
    CGridCGNS grid(TestReaderFactory(data));
    Register(grid, 4);
    QCOMPARE(grid.GetPointCount(), qint64(4));
    // Filled with leftovers beforehand, so the checks below show that the call empties both
    // vectors instead of leaving them as they were.
    std::vector<qint64> offsets{1, 2}, neighbours{3};
    QCOMPARE(BuildNodeAdjacency(grid, 4, offsets, neighbours), NodeAdjacencyNoEdges);
    QVERIFY(offsets.empty());
    QVERIFY(neighbours.empty());
    CMemoryManager::Instance()->UnregisterItem(&grid);
}

QTEST_GUILESS_MAIN(TestNodeAdjacency)
#include "tst_nodeadjacency.moc"
