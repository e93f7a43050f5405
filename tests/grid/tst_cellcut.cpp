// Plane cuts of single unstructured cells of every type and of boundary polygons.
#include "core/services/memorymanager.h"
#include "grid/celltypes.h"
#include "grid/cgnsunsgrid.h"
#include "grid/unstructuredcut.h"

#include "unstructuredreaderdouble.h"

#include <QMap>
#include <QSet>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <cstring>

// Qt Test columns hold their values as QVariant, so a type without built-in support must be
// declared before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QVector<DVector3D>)
Q_DECLARE_METATYPE(STestGridData)

namespace {

// What one cut hands back. points, first, second and weights run in parallel, one element a
// vertex; triangles, polygons and owned hold indices into them.
struct SCut
{
    QVector<DVector3D> points;
    // The end nodes of the edge a vertex lies on. For these unstructured grids the node number is
    // in x, and the tests read nothing else of the vector.
    QVector<IVector3D> first, second, triangles;
    QVector<double> weights;
    CPolygonList polygons;
    QVector<qint64> owned;
    // A finished cut reports counts of zero or more, so a count still at -1 shows up as a mismatch
    // against the expected cut.
    qint64 capacity = -1, count = -1, ownedCapacity = 0, ownedCount = -1;
};

// A CGNS grid loaded through the memory manager from in-memory data.
class CLoadedGrid
{
public:
    // The reader factory gives the grid the in-memory data in place of a file. The grid is
    // registered with the memory manager before Init, and its size is passed as the number of
    // points along x by 1 by 1.
    explicit CLoadedGrid(const STestGridData &data) : grid(TestReaderFactory(data))
    {
        CMemoryManager::Instance()->RegisterItem(&grid);
        grid.Init(QStringLiteral("cells.cgns"), 1, IVector3D(data.points.size(), 1, 1), IVector3D(1, 1, 1), false);
    }
    // Fills a fresh SCut on each call while the grid object stays the same. Two calls in a row
    // therefore differ only in what the grid itself kept from the first, which the repeated-cut
    // tests rely on.
    SCut Cut(const double plane[4])
    {
        SCut c;
        // The last argument names another grid to take coordinates from; it is null here, and
        // otherSourceGrid passes one.
        grid.IntersectPlane(plane, &c.points, &c.first, &c.second, &c.weights, &c.triangles, &c.polygons, &c.owned,
                            IVector3D(), IVector3D(), IVector3D(), &c.capacity, &c.count, &c.ownedCapacity,
                            &c.ownedCount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return c;
    }
    // The grid's own arrays for a cut made directly, keeping nothing between cuts.
    SCutPointSource PointSource()
    {
        // The geometry stamp is left at its default, which turns kept boxes off; tests that want
        // them set it from GetGeometryStamp. The source only refers to the grid, so it must not
        // outlive this object.
        SCutPointSource source;
        source.x = grid.GetDoubleCoordinates(0);
        source.y = grid.GetDoubleCoordinates(1);
        source.z = grid.GetDoubleCoordinates(2);
        source.count = grid.GetPointCount();
        source.grid = &grid;
        return source;
    }
    CGridCGNS grid;
};

// Adds up the fan triangles of all polygons. The hexahedron cut at its middle gives two triangles
// of 0.5 each, hence 1.0. The triangles must index this cut's own points.
double FanArea(const SCut &cut)
{
    double area = 0.0;
    for (const IVector3D &t : cut.triangles)
        area += TriangleArea(cut.points[int(t.x)], cut.points[int(t.y)], cut.points[int(t.z)]);
    return area;
}

// Equal to the last bit, -0.0 and NaN payloads included.
template <typename T>
bool SameBits(const QVector<T> &a, const QVector<T> &b)
{
    // The sizes are compared first, so memcmp never reads past the shorter list. Comparing bytes
    // is meaningful only for element types without padding.
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(T)) == 0;
}

// Polygons hold integer indices, so plain equality is already exact for them. ownedCapacity is
// left out of the comparison, here and in SameCut.
bool SameBits(const SCut &a, const SCut &b)
{
    return SameBits(a.points, b.points) && SameBits(a.first, b.first) && SameBits(a.second, b.second)
        && SameBits(a.weights, b.weights) && SameBits(a.triangles, b.triangles) && a.polygons == b.polygons
        && SameBits(a.owned, b.owned) && a.capacity == b.capacity && a.count == b.count
        && a.ownedCount == b.ownedCount;
}

// Compares by value, so weights of 0.0 and -0.0 agree here though SameBits tells them apart. Order
// counts: the same polygons listed in another cell order are a different cut.
bool SameCut(const SCut &a, const SCut &b)
{
    return a.points == b.points && a.first == b.first && a.second == b.second && a.weights == b.weights
        && a.triangles == b.triangles && a.polygons == b.polygons && a.owned == b.owned && a.capacity == b.capacity
        && a.count == b.count && a.ownedCount == b.ownedCount;
}

// The order of the corners matters, because the edge table names a cell's edges by local node
// number. This is the corner tetrahedron, with node 0 at the origin and one node along each axis.
const QVector<DVector3D> kTet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Nodes 0 to 3 run around the base and node 4 is the apex, above the base's centre.
const QVector<DVector3D> kPyramid = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
// Nodes 0 to 2 are the lower triangle and 3 to 5 the upper one, each above the node three below it
// in number.
const QVector<DVector3D> kPrism = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
// Nodes 0 to 3 run around the bottom and 4 to 7 lie above them in the same order. MixedLattice
// lists its block corners the same way, and the first four alone serve as a quadrilateral.
const QVector<DVector3D> kHex = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// A lattice of n^3 hexahedra cut up into every kind of cell in turn (whole,
// two prisms, six tetrahedra, a pyramid), followed by degenerate cells: a
// tetrahedron with a repeated node, a flat one, a prism record too short for
// its type, a tetrahedron through a point with a NaN coordinate, a hexahedron
// numbered from an offset, and a 27-node hexahedron (a type the cut does not
// section, whose nodes are still read to classify it). Jittered lattices keep x exact on the middle
// layer, so planes x = 0.5 still pass through nodes.
STestGridData MixedLattice(int n, bool jitter)
{
    STestGridData data;
    const int m = n + 1;
    quint32 seed = 12345;
    // The seed wraps modulo 2^32, so a lattice is the same on each run. The upper 24 bits give a
    // number in [0, 1), and so a shift in [-0.15, 0.15) of a block side. Neighbouring nodes stay
    // at least about 0.7 of a side apart and cannot change places.
    auto shake = [&seed, jitter]() {
        seed = seed * 1664525u + 1013904223u;
        return jitter ? (double(seed >> 8) / double(1u << 24) - 0.5) * 0.3 : 0.0;
    };
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                // The middle layer exists only for even n: with n = 8 it is i = 4. Its x is set to
                // 0.5 without a shake, so the value of x - 0.5 is exactly zero there even on a
                // jittered lattice.
                const double x = 2 * i == n ? 0.5 : (i + shake()) / n;
                data.points.append(DVector3D(x, (j + shake()) / n, (k + shake()) / n));
            }
    // Each row orders two axes and leaves the third as 3 - a[0] - a[1]. The six orders give six
    // tetrahedra that walk from the block's lowest corner to its highest along the three axes, and
    // together they fill the block.
    static const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    // Points were appended with i fastest and k slowest, so one step along x, y or z changes the
    // node number by 1, m or m * m.
    const qint64 step[3] = {1, m, qint64(m) * m};
    int kind = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i, ++kind) {
                // The node number of the block's lowest corner. With n = 8 there are m = 9 nodes a
                // side, and block (1, 2, 3) starts at node (3 * 9 + 2) * 9 + 1 = 262.
                const qint64 b = (qint64(k) * m + j) * m + i;
                const qint64 c[8] = {b, b + 1, b + 1 + m, b + m, b + m * m, b + 1 + m * m, b + 1 + m + m * m,
                                     b + m + m * m};
                // Blocks take the four kinds in turn, so neighbours of different kinds meet, and a
                // pyramid leaves part of its block empty. With n = 8 the 512 blocks give 128
                // hexahedra, 256 prisms, 768 tetrahedra and 128 pyramids, 1280 cells before the
                // degenerate ones.
                switch (kind % 4) {
                case 0: data.cells.append({17, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]}, 0}); break;
                case 1:
                    // The block is split along the diagonal face through c[0], c[2], c[6] and
                    // c[4], which both prisms share.
                    data.cells.append({14, {c[0], c[1], c[2], c[4], c[5], c[6]}, 0});
                    data.cells.append({14, {c[0], c[2], c[3], c[4], c[6], c[7]}, 0});
                    break;
                case 2:
                    for (const auto &a : axes) {
                        // For the row {0, 2} the nodes are b, b + 1, b + 1 + m * m and b + 1 + m *
                        // m + m: along x, then z, then y.
                        const qint64 p1 = b + step[a[0]];
                        const qint64 p2 = p1 + step[a[1]];
                        data.cells.append({10, {b, p1, p2, p2 + step[3 - a[0] - a[1]]}, 0});
                    }
                    break;
                default: data.cells.append({12, {c[0], c[1], c[2], c[3], c[6]}, 0}); break;
                }
            }
    // Taken before the append, so it is the new point's number. The point comes last of all, which
    // keptRunBoxesGiveThePlainCut counts on when it leaves points off the end of the arrays.
    const qint64 nan = data.points.size();
    data.points.append(DVector3D(std::nan(""), 0.5, 0.5));
    // The node in the middle of the lattice, node 364 for n = 8. For even n it lies on x = 0.5, so
    // planes through the middle layer meet the degenerate cells built on it.
    const qint64 mid = (qint64(n / 2) * m + n / 2) * m + n / 2;
    data.cells.append({10, {mid, mid + 1, mid + 1, mid + m}, 0});
    // Nodes 0 to 3 are the first four of the lowest row along x, so without jitter they lie on one
    // line. This needs n of at least 3.
    data.cells.append({10, {0, 1, 2, 3}, 0});
    // Four nodes under a prism's code, where six are needed. If the plane crosses them, the record
    // still counts towards the capacity but gives no polygon.
    data.cells.append({14, {mid, mid + 1, mid + m, mid + m * m}, 0});
    data.cells.append({10, {mid, mid + 1, nan, mid + m * m}, 0});
    // The nodes are those of the block at node 0; the offset moves each by mid - m, so the cell
    // lies on the block starting at node mid - m.
    data.cells.append({17, {0, 1, 1 + m, m, m * m, 1 + m * m, 1 + m + m * m, m + m * m}, mid - m});
    STestCell quadratic{19, {}, 0};
    // Takes the 3 by 3 by 3 nodes around mid, from one step below it to one step above it along
    // each axis, so n must be at least 2.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                quadratic.nodes.append(mid - 1 + i + (j - 1) * m + (k - 1) * qint64(m) * m);
    data.cells.append(quadratic);
    return data;
}

// The cut taken cell by cell in cell order, straight from the rules: what
// the parallel cut, with its ranges, kept boxes and shared key set, must give.
// With lists, also each polygon as a list of its own, as cuts gave them
// before polygons were kept end to end.
SCut PlainCut(const STestGridData &data, const double plane[4], QVector<QVector<qint64>> *lists = nullptr)
{
    // Codes absent from the map fall back to CELL_NODE.
    const QHash<int, qint64> typeOf = GetCgnsCellTypeMap();
    auto value = [plane](const DVector3D &p) { return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3]; };
    // The tolerance is absolute and applies to the plane's value, which is a distance only when
    // the plane's normal has unit length.
    auto on = [](double v) { return std::fabs(v) <= 1e-9; };
    SCut cut;
    cut.capacity = 0;
    QMap<QPair<qint64, qint64>, qint64> firstOfKey;
    for (const STestCell &cell : data.cells) {
        // A value of exactly zero sets both flags, so a cell that only touches the plane at a node
        // counts as crossed. A NaN value fails both comparisons and sets neither. The tolerance
        // plays no part here, only in the edge tests below.
        bool negative = false, positive = false;
        for (qint64 node : cell.nodes) {
            const double v = value(data.points[int(node + cell.offset)]);
            negative |= v <= 0.0;
            positive |= v >= 0.0;
        }
        if (!negative || !positive)
            continue;
        const qint64 type = typeOf.value(cell.code, CELL_NODE);
        // Room is counted as three places an edge for each crossed cell, before anything is known
        // of its polygon: a crossed tetrahedron adds 18 even if it yields no vertex. The order of
        // this line and the next check matters, as short records count too.
        cut.capacity += 3 * GetCellEdgeCounts()[int(type)];
        // The edge table names local nodes up to the type's full count, so a shorter record would
        // be read past its end.
        if (cell.nodes.size() < GetCellNodeCounts()[int(type)])
            continue;
        QVector<SEdgeCrossing> crossings;
        // Nodes already used as a vertex of this cell. Several edges meet at a node on the plane,
        // and without this set each could add the same vertex again.
        QSet<qint64> claimed;
        const QVector<qint64> &edges = GetCellEdgeTable()[int(type)];
        // The table is a flat list of local node pairs, two entries an edge.
        for (int e = 0; e + 1 < edges.size(); e += 2) {
            const qint64 A = cell.nodes[int(edges[e])] + cell.offset, B = cell.nodes[int(edges[e + 1])] + cell.offset;
            const DVector3D pa = data.points[int(A)], pb = data.points[int(B)];
            const double va = value(pa), vb = value(pb);
            SEdgeCrossing x;
            x.nodeA = A;
            x.nodeB = B;
            // An edge lying in the plane adds nothing; its nodes come in through the edges that
            // leave the plane. For the unit tetrahedron cut at z = 0, the three base edges are
            // skipped, and the edges to node 3 give nodes 0, 1 and 2.
            if (on(va) && on(vb))
                continue;
            // A node exactly on the plane is taken only along an edge to the positive side, as 0 *
            // vb is never below zero. A face in the plane thus yields a polygon for the cell above
            // it and none for the cell below, so two cells sharing it do not both draw it. The
            // product test takes a node a hair off the plane when the other end is on the opposite
            // side.
            if (on(va) && (va * vb < 0.0 || vb > 1e-9)) {
                if (claimed.contains(A))
                    continue;
                claimed.insert(A);
                x.point = pa;
                x.weight = 1.0;
            } else if (on(vb) && (va * vb < 0.0 || va > 1e-9)) {
                if (claimed.contains(B))
                    continue;
                claimed.insert(B);
                x.point = pb;
                x.weight = 0.0;
            } else if (va * vb < 0.0) {
                // The weight is node A's share of the point: va = -0.25 and vb = 0.75 give -0.25 /
                // 1 + 1 = 0.75, nearer to A. It equals vb / (vb - va) on paper, but that form can
                // round differently, and SameCut compares the weights exactly.
                x.weight = va / (vb - va) + 1.0;
                x.point = pa * x.weight + pb * (1.0 - x.weight);
            } else {
                // Reached when both ends are on one side, when a node on the plane has its other
                // end on the negative side, or when a value is NaN, since each comparison with NaN
                // is false.
                continue;
            }
            crossings.append(x);
        }
        // One or two crossings span no area: the plane touches a node or an edge, or the cell is
        // flat, such as a quadrilateral. The capacity counted above stays.
        if (crossings.size() < 3)
            continue;
        // Crossings are ordered by angle about the first one, seen along the plane normal, which
        // makes the polygon run once around in the normal's sense.
        const SEdgeCrossingContext order{crossings[0].point, DVector3D(plane[0], plane[1], plane[2])};
        // An insertion sort over the entries from 1 on. Crossing 0 is the pivot of the angles and
        // must stay in front, hence j > 1. Only a strictly smaller angle moves an entry, so equal
        // ones keep their edge order.
        for (int i = 2; i < crossings.size(); ++i)
            for (int j = i; j > 1 && EdgeCrossingAngleLess(order, crossings[j], crossings[j - 1]); --j)
                std::swap(crossings[j], crossings[j - 1]);
        QVector<qint64> loop;
        for (const SEdgeCrossing &x : qAsConst(crossings)) {
            // Each polygon gets vertices of its own, numbered by their place in cut.points, even
            // where a neighbouring cell has the same point.
            const qint64 v = cut.points.size();
            // Names the point whichever cell finds it: a node on the plane by its number twice, a
            // point inside an edge by its end nodes, smaller first. An edge met as 7-3 in one cell
            // and 3-7 in the next gives the key (3, 7) both times.
            const QPair<qint64, qint64> key = x.weight == 1.0 ? qMakePair(x.nodeA, x.nodeA)
                : x.weight == 0.0 ? qMakePair(x.nodeB, x.nodeB)
                                  : qMakePair(qMin(x.nodeA, x.nodeB), qMax(x.nodeA, x.nodeB));
            // Only the first vertex with a key is owned. Vertices are numbered as they are met, so
            // the owned list comes out in rising order.
            if (!firstOfKey.contains(key)) {
                firstOfKey.insert(key, v);
                cut.owned.append(v);
            }
            cut.points.append(x.point);
            cut.first.append(IVector3D(x.nodeA, 0, 0));
            cut.second.append(IVector3D(x.nodeB, 0, 0));
            cut.weights.append(x.weight);
            loop.append(v);
        }
        // A loop of v vertices gives v - 2 triangles, using the same vertex numbers as the
        // polygon.
        FanTriangulate(loop, cut.triangles);
        cut.polygons.Append(loop);
        if (lists)
            lists->append(loop);
    }
    cut.count = cut.points.size();
    cut.ownedCount = cut.owned.size();
    return cut;
}

} // namespace

// Qt Test runs the slots in the order declared, and a slot ending in _data supplies the rows of
// its namesake. The global thread pool is shared by the whole process, so slots that set its
// thread count put the old one back at the end.
class TestCellCut : public QObject
{
    Q_OBJECT

private slots:
    void singleCell_data();
    void singleCell();
    void sharedFaceKeepsSeparateVertices();
    void boundaryQuadGivesSegment();
    void otherSourceGrid();
    void cubeCutAnyPartition_data();
    void cubeCutAnyPartition();
    void keptCellBoxesGiveTheSameCut();
    void keptRunBoxesGiveThePlainCut_data();
    void keptRunBoxesGiveThePlainCut();
    void mixedCellsMatchThePlainCut_data();
    void mixedCellsMatchThePlainCut();
    void listsWithRoomKeepNoStaleElements_data();
    void listsWithRoomKeepNoStaleElements();
    void flatPolygonsEqualTheLists_data();
    void flatPolygonsEqualTheLists();
    void repeatedCutReusesTheFlatList_data();
    void repeatedCutReusesTheFlatList();
    void keySetKeptBetweenCuts_data();
    void keySetKeptBetweenCuts();
};

void TestCellCut::singleCell_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVector<DVector3D>>("corners");
    QTest::addColumn<QVector<double>>("plane");
    QTest::addColumn<int>("vertices");   // polygon size, 0 for none
    QTest::addColumn<int>("edges");      // edges counted for the output room, 0 when not crossed
    QTest::addColumn<double>("area");
    QTest::addColumn<int>("kind"); // 1: every vertex a cell node (weight 1 or 0); 0: every vertex inside an edge; 2: both

    // Dividing (1, 1, 1) by this makes a unit normal.
    const double s = std::sqrt(3.0);
    // Node 0 has value 0 and the others 1, so the cell counts as crossed with its 6 edges, but the
    // single vertex found makes no polygon.
    QTest::newRow("tetrahedron, one node on the plane") << 10 << kTet << QVector<double>{1, 1, 1, 0} << 0 << 6 << 0.0 << 1;
    QTest::newRow("tetrahedron, three nodes on the plane") << 10 << kTet << QVector<double>{0, 0, 1, 0} << 3 << 6 << 0.5 << 1;
    // The same plane as the row above, turned over. The other node is now on the negative side, so
    // the face in the plane is not taken, though the edges are still counted.
    QTest::newRow("tetrahedron, three nodes on the plane, rest below") << 10 << kTet << QVector<double>{0, 0, -1, 0} << 0 << 6 << 0.0 << 1;
    // The section at z = 0.5 is a right triangle with legs of 0.5, so its area is 0.125.
    QTest::newRow("tetrahedron, middle") << 10 << kTet << QVector<double>{0, 0, 1, -0.5} << 3 << 6 << 0.125 << 0;
    QTest::newRow("tetrahedron, missed") << 10 << kTet << QVector<double>{0, 0, 1, -2} << 0 << 0 << 0.0 << 0;
    QTest::newRow("pyramid, middle") << 12 << kPyramid << QVector<double>{0, 0, 1, -0.5} << 4 << 8 << 0.25 << 0;
    // The plane x = 0.5 cuts two base edges at their middles and passes through the apex. That
    // gives a triangle of base 1 and height 1, with one vertex at a node and two inside edges.
    QTest::newRow("pyramid, through the apex") << 12 << kPyramid << QVector<double>{1, 0, 0, -0.5} << 3 << 8 << 0.5 << 2;
    QTest::newRow("prism, across") << 14 << kPrism << QVector<double>{0, 0, 1, -0.5} << 3 << 9 << 0.5 << 0;
    QTest::newRow("prism, along") << 14 << kPrism << QVector<double>{1, 0, 0, -0.5} << 4 << 9 << 0.5 << 0;
    QTest::newRow("hexahedron, middle") << 17 << kHex << QVector<double>{0, 0, 1, -0.5} << 4 << 12 << 1.0 << 0;
    // Nodes 0, 2, 4 and 6 lie on the plane, and the section is a rectangle of 1 by the face
    // diagonal.
    QTest::newRow("hexahedron, diagonal through four nodes") << 17 << kHex << QVector<double>{1, -1, 0, 0} << 4 << 12 << std::sqrt(2.0) << 1;
    // The plane x + y + z = 1.5 cuts six edges at their middles. The regular hexagon has sides of
    // sqrt(0.5), so its area is 0.75 * sqrt(3), about 1.299.
    QTest::newRow("hexahedron, hexagon") << 17 << kHex << QVector<double>{1 / s, 1 / s, 1 / s, -1.5 / s} << 6 << 12 << 0.75 * s << 0;
    QTest::newRow("hexahedron, bottom face") << 17 << kHex << QVector<double>{0, 0, 1, 0} << 4 << 12 << 1.0 << 1;
    // A flat cell is cut along a line only, so its four edges count for the room but no polygon
    // comes out. The triangle and the bar below behave alike.
    QTest::newRow("quadrilateral, crossed") << 7 << kHex.mid(0, 4) << QVector<double>{1, 0, 0, -0.5} << 0 << 4 << 0.0 << 0;
    QTest::newRow("triangle, crossed") << 5 << kTet.mid(0, 3) << QVector<double>{1, 0, 0, -0.5} << 0 << 3 << 0.0 << 0;
    QTest::newRow("bar, crossed") << 3 << kTet.mid(0, 2) << QVector<double>{1, 0, 0, -0.5} << 0 << 1 << 0.0 << 0;
    QTest::newRow("node on the plane") << 2 << kTet.mid(0, 1) << QVector<double>{1, 0, 0, 0} << 0 << 0 << 0.0 << 0;
    // The corners are repeated just to reach ten nodes, 4 + 4 + 2. The cell has nodes on both
    // sides of the plane, yet as a node type it has no edges to count.
    QTest::newRow("second-order tetrahedron is a node") << 11 << (kTet + kTet + kTet.mid(0, 2)) << QVector<double>{0, 0, 1, -0.5} << 0 << 0 << 0.0 << 0;
}

void TestCellCut::singleCell()
{
    QFETCH(int, code);
    QFETCH(QVector<DVector3D>, corners);
    QFETCH(QVector<double>, plane);
    QFETCH(int, vertices);
    QFETCH(int, edges);
    QFETCH(double, area);
    QFETCH(int, kind);

    CLoadedGrid loaded(OneCell(code, corners));
    const SCut cut = loaded.Cut(plane.constData());

    // Three places an edge: 18 for a crossed tetrahedron, 36 for a crossed hexahedron, 0 for a
    // cell that is missed.
    QCOMPARE(cut.capacity, qint64(3 * edges));
    QCOMPARE(cut.points.size(), vertices);
    QCOMPARE(cut.weights.size(), vertices);
    QCOMPARE(cut.count, qint64(vertices));
    QCOMPARE(cut.polygons.Count(), qint64(vertices ? 1 : 0));
    // qMax keeps the expected number at zero when there is no polygon.
    QCOMPARE(cut.triangles.size(), qMax(0, vertices - 2));
    // Within one cell no point occurs twice, so each vertex is the first of its kind and is owned.
    QCOMPARE(cut.ownedCount, qint64(vertices));
    QCOMPARE(cut.owned.size(), vertices);
    QVERIFY(std::fabs(FanArea(cut) - area) < 1e-12);

    const DVector3D normal(plane[0], plane[1], plane[2]);
    for (int v = 0; v < vertices; ++v) {
        // There is one polygon at most, and its vertices are numbered in the order it runs.
        // Without a polygon the loop body is not entered, so polygon 0 is not asked for.
        QCOMPARE(cut.polygons.At(0, v), qint64(v));
        const DVector3D &p = cut.points[v];
        QVERIFY(std::fabs(DotProduct(p, normal) + plane[3]) < 1e-12);
        const double w = cut.weights[v];
        // The end nodes and the weight must rebuild the point by themselves: the first end counts
        // w and the second 1 - w. Node numbers index corners directly.
        const DVector3D expected = corners[int(cut.first[v].x)] * w + corners[int(cut.second[v].x)] * (1.0 - w);
        QVERIFY((p - expected).Length() < 1e-12);
        // Rows of kind 2 have vertices of both sorts and pass through unchecked here.
        if (kind == 1)
            QVERIFY(w == 1.0 || w == 0.0);
        else if (kind == 0)
            QVERIFY(w > 0.0 && w < 1.0);
    }
    // The polygon runs once around: every fan triangle turns the same way as the plane normal.
    for (const IVector3D &t : cut.triangles) {
        // The cross product of two sides points the way the triangle turns. A zero result would
        // also fail, so triangles without area are not accepted.
        const DVector3D n = CrossProduct(cut.points[int(t.y)] - cut.points[int(t.x)],
                                         cut.points[int(t.z)] - cut.points[int(t.x)]);
        QVERIFY(DotProduct(n, normal) > 0.0);
    }
}

void TestCellCut::sharedFaceKeepsSeparateVertices()
{
    STestGridData data;
    // The fifth point lies beyond the slanted face (1, 2, 3), so the second tetrahedron stands on
    // the first one's face.
    data.points = kTet + QVector<DVector3D>{{1, 1, 1}};
    data.cells = {{10, {0, 1, 2, 3}, 0}, {10, {1, 2, 3, 4}, 0}};
    CLoadedGrid loaded(data);
    // At x = 0.25 only nodes 1 and 4 are on the positive side. The first cell is cut on three
    // edges and the second on four: 7 vertices, of which 5 are distinct.
    const double plane[4] = {1, 0, 0, -0.25};
    const SCut cut = loaded.Cut(plane);

    QCOMPARE(cut.polygons.Count(), qint64(2));
    QCOMPARE(cut.count, cut.polygons.Size(0) + cut.polygons.Size(1));
    // The shared face (1, 2, 3) is crossed on edges 1-2 and 1-3: two points common to both cells.
    QSet<QPair<qint64, qint64>> keys;
    // Here each vertex lies inside an edge, so the pair of end nodes, smaller first, is enough to
    // name a point. Vertices at nodes would need a key of their own, as in PlainCut.
    for (int v = 0; v < cut.count; ++v)
        keys.insert(qMakePair(qMin(cut.first[v].x, cut.second[v].x), qMax(cut.first[v].x, cut.second[v].x)));
    QCOMPARE(qint64(keys.size()), cut.ownedCount);
    QCOMPARE(cut.ownedCount, cut.count - 2);
    for (qint64 v : cut.owned)
        QVERIFY(v >= 0 && v < cut.count);
}

void TestCellCut::boundaryQuadGivesSegment()
{
    STestGridData data = OneCell(17, kHex);
    CLoadedGrid loaded(data);
    const double plane[4] = {1, 0, 0, -0.5};
    // Each face lists nodes of the grid: the bottom, the top and the side at x = 0.
    QVector<QVector<qint64>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}};
    SCut c;
    loaded.grid.IntersectPolygons(plane, &c.points, &c.first, &c.second, &c.weights, &c.triangles, &c.polygons,
                                  &c.owned, &faces, &c.capacity, &c.count, &c.ownedCapacity, &c.ownedCount,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Two crossed quadrilaterals, two section points each; the face at x = 0 is not crossed.
    QCOMPARE(c.capacity, qint64(3 * 8));
    QCOMPARE(c.count, qint64(4));
    // A face is cut in a segment, so each polygon has two vertices. That is too few for a
    // triangle, and no owned vertices are reported.
    QCOMPARE(c.polygons.ToLists(), (QVector<QVector<qint64>>{{0, 1}, {2, 3}}));
    QVERIFY(c.triangles.isEmpty());
    QVERIFY(c.owned.isEmpty());
    for (int v = 0; v < 4; ++v)
        QCOMPARE(c.points[v].x, 0.5);
}

void TestCellCut::otherSourceGrid()
{
    // Coordinates come from the source grid by node number; here it is twice as large.
    CLoadedGrid loaded(OneCell(17, kHex));
    QVector<DVector3D> doubled;
    for (const DVector3D &p : kHex)
        doubled.append(p * 2.0);
    CLoadedGrid source(OneCell(17, doubled));
    // On the doubled cube z = 1 is the middle, a square of 2 by 2. On the unit cube it would be
    // the top face with the cell below it, which gives no polygon, so coordinates from the wrong
    // grid would show as a count of 0.
    const double plane[4] = {0, 0, 1, -1};
    SCut c;
    loaded.grid.IntersectPlane(plane, &c.points, &c.first, &c.second, &c.weights, &c.triangles, &c.polygons,
                               &c.owned, IVector3D(), IVector3D(), IVector3D(), &c.capacity, &c.count,
                               &c.ownedCapacity, &c.ownedCount, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &source.grid);
    QCOMPARE(c.count, qint64(4));
    QVERIFY(std::fabs(FanArea(c) - 4.0) < 1e-12);
}

void TestCellCut::cubeCutAnyPartition_data()
{
    QTest::addColumn<QVector<double>>("plane");
    QTest::addColumn<double>("area");
    // The length of (1, 0.5, 0.25). The plane x + 0.5y + 0.25z = 0.875 goes through the cube's
    // centre, and its x stays within 0.125 to 0.875 over the whole y-z square. The section covers
    // that square at a slant, so its area is 1 over the normal's x part, which is this length
    // again.
    const double oblique = std::sqrt(1.0 + 0.25 + 0.0625);
    QTest::newRow("between node layers") << QVector<double>{1, 0, 0, -0.37} << 1.0;
    QTest::newRow("through a node layer") << QVector<double>{0, 1, 0, -0.4} << 1.0;
    // The plane x + y = 1 cuts the unit cube in a rectangle of 1 by sqrt(2).
    QTest::newRow("diagonal through nodes") << QVector<double>{1, 1, 0, -1} << std::sqrt(2.0);
    QTest::newRow("oblique") << QVector<double>{1 / oblique, 0.5 / oblique, 0.25 / oblique, -0.875 / oblique}
                             << oblique;
}

void TestCellCut::cubeCutAnyPartition()
{
    QFETCH(QVector<double>, plane);
    QFETCH(double, area);

    CLoadedGrid loaded(TetrahedralCube(5));
    const SCut whole = loaded.Cut(plane.constData());
    QVERIFY(std::fabs(FanArea(whole) - area) < 1e-12);
    QCOMPARE(whole.points.size(), int(whole.count));

    // Polygons follow the cell order, each turning with the normal; the
    // owned indices name the first vertex of every distinct point.
    const DVector3D normal(plane[0], plane[1], plane[2]);
    // Read one after another, the polygons must name the vertices 0, 1, 2 and so on without a gap
    // or a repeat.
    qint64 next = 0;
    for (const QVector<qint64> &polygon : whole.polygons.ToLists())
        for (qint64 v : polygon)
            QCOMPARE(v, next++);
    QCOMPARE(next, whole.count);
    for (const IVector3D &t : whole.triangles) {
        const DVector3D n = CrossProduct(whole.points[int(t.y)] - whole.points[int(t.x)],
                                         whole.points[int(t.z)] - whole.points[int(t.x)]);
        QVERIFY(DotProduct(n, normal) > 0.0);
    }
    // Vertices are visited in rising order and a key already present is left alone, so each key
    // keeps its lowest vertex.
    QMap<QPair<qint64, qint64>, qint64> firstOfKey;
    for (int v = 0; v < whole.count; ++v) {
        const qint64 a = whole.first[v].x, b = whole.second[v].x;
        const QPair<qint64, qint64> key = whole.weights[v] == 1.0 ? qMakePair(a, a)
            : whole.weights[v] == 0.0                              ? qMakePair(b, b)
                                                                   : qMakePair(qMin(a, b), qMax(a, b));
        if (!firstOfKey.contains(key))
            firstOfKey.insert(key, v);
    }
    // QMap returns its values in the order of the keys, so they are sorted to get the rising
    // vertex order that the owned list has.
    QVector<qint64> expectedOwned = firstOfKey.values().toVector();
    std::sort(expectedOwned.begin(), expectedOwned.end());
    QCOMPARE(whole.owned, expectedOwned);
    QCOMPARE(whole.ownedCount, qint64(expectedOwned.size()));

    // Cutting range by range gives the same lists, whatever the ranges.
    const SCutPointSource source = loaded.PointSource();
    // One workspace serves all four range sizes, so each cut after the first starts with scratch
    // laid out for other ranges.
    CUnstructuredCutWorkspace work;
    // From one cell a range to more than the grid holds, which leaves a single range.
    for (qint64 rangeCells : {1, 7, 64, 100000}) {
        const CUnstructuredPlaneCut cut(loaded.grid, plane.constData(), source, rangeCells);
        SCut ranged;
        SCutOutput out;
        out.points = &ranged.points;
        out.firstEnds = &ranged.first;
        out.secondEnds = &ranged.second;
        out.weights = &ranged.weights;
        out.triangles = &ranged.triangles;
        out.polygons = &ranged.polygons;
        out.ownedIndices = &ranged.owned;
        cut.CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, out);
        ranged.capacity = out.capacity;
        ranged.count = out.count;
        ranged.ownedCount = out.ownedCount;
        QVERIFY2(SameCut(ranged, whole), qPrintable(QStringLiteral("%1 cells per range").arg(rangeCells)));
    }

    // The grid's scratch kept from a different cut leaves no trace in the next.
    const double other[4] = {0.2, 0.3, 1.0, -0.9};
    // The grid cut this plane's sections into its own scratch last; the repeat must still equal
    // the very first cut.
    loaded.Cut(other);
    QVERIFY(SameCut(loaded.Cut(plane.constData()), whole));
}

// The first cut of a geometry classifies cells by their points' sides, the
// second bounds runs of cells and later ones pass over runs by those bounds;
// each must give exactly what a full scan gives, on any thread count, also
// after a point moved across the plane (stale bounds would skip its cells).
void TestCellCut::keptCellBoxesGiveTheSameCut()
{
    CLoadedGrid loaded(TetrahedralCube(6));
    // Uses a new workspace and no kept bounds, so its result cannot depend on the cuts made before
    // it. It reads the coordinates anew on each call, which brings in the moved point.
    auto fullScan = [&loaded](const double plane[4]) {
        const SCutPointSource source = loaded.PointSource(); // no geometry stamp: no boxes
        CUnstructuredCutWorkspace work;
        SCut c;
        SCutOutput out{&c.points, &c.first, &c.second, &c.weights, &c.triangles, &c.polygons, &c.owned};
        CUnstructuredPlaneCut(loaded.grid, plane, source).CutCells(loaded.grid.GetCellRecords(),
                                                                   loaded.grid.GetCellCount(), work, out);
        c.capacity = out.capacity;
        c.count = out.count;
        c.ownedCount = out.ownedCount;
        return c;
    };
    // The fourth plane clips only the corner at (1, 1, 1), where the sum is 3 against 2.9. The
    // last one, y = 2, misses the cube until the point is moved.
    const double planes[][4] = {{1, 0, 0, -0.37}, {0, 0, 1, -0.5}, {0.6, 0.48, 0.64, -0.9}, {1, 1, 1, -2.9},
                                {0, 1, 0, -2.0}};
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The first round runs on the cube as built, the second after the point has moved, with
    // whatever bounds the grid kept from the first.
    for (int round = 0; round < 2; ++round) {
        for (int threadCount : {1, 4, 8}) {
            pool->setMaxThreadCount(threadCount);
            for (const auto &plane : planes) {
                const SCut expected = fullScan(plane);
                // Each plane is cut twice in a row, so a result that depends on what the previous
                // cut left behind would differ in one of the two.
                QVERIFY(SameCut(loaded.Cut(plane), expected));
                QVERIFY(SameCut(loaded.Cut(plane), expected));
            }
        }
        // A corner node far over the last plane: its cells now cross it.
        loaded.grid.SetPoint(0, DVector3D(3.5, 3.5, 3.5));
        // The moved node has y - 2 = 1.5 while the others stay below the plane. Without this check
        // the next round could compare empty cuts and miss bounds that are out of date.
        QVERIFY(fullScan(planes[4]).count > 0);
    }
    pool->setMaxThreadCount(threads);
}

void TestCellCut::keptRunBoxesGiveThePlainCut_data()
{
    QTest::addColumn<bool>("jitter");
    QTest::addColumn<QVector<double>>("plane");
    // How many points at the end of the numbering are withheld from the coordinate arrays.
    QTest::addColumn<int>("leftOut");
    struct SPlaneRow
    {
        const char *name;
        bool jitter;
        QVector<double> plane;
    };
    const double s = std::sqrt(3.0);
    // With 12 blocks a side, the diagonal plane x + y + z = 2.25 goes through the nodes with i + j
    // + k = 27. The plane z = 0.96 passes between the last two node layers, which jitter keeps
    // below 0.93 and above 0.98, so it cuts the blocks on top. The last plane, y = -2, misses
    // everything.
    const QVector<SPlaneRow> planes = {{"near a corner, jittered", true, {1, 1, 1, -0.4}},
                                       {"oblique, jittered", true, {0.6, 0.48, 0.64, -0.83}},
                                       {"node layer", false, {1, 0, 0, -0.5}},
                                       {"diagonal through nodes", false, {1 / s, 1 / s, 1 / s, -0.75 * s}},
                                       {"through the top layer, jittered", true, {0, 0, 1, -0.96}},
                                       {"beside the grid", true, {0, 1, 0, 2}}};
    // The top layer's points and the lattice's extra point: cells on them
    // read them through the grid, and their runs have no bounds.
    const int topLayer = 13 * 13 + 1;
    // Each plane gives two rows, one with all points in the arrays and one without the top layer.
    for (const SPlaneRow &row : planes) {
        QTest::newRow(row.name) << row.jitter << row.plane << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1, top layer outside the arrays").arg(row.name)))
            << row.jitter << row.plane << topLayer;
    }
}

// Runs of cells are bounded in steps of their group's frame, and whole groups
// are passed over by it: cut after cut (the first by point sides, the second
// building the bounds, the later ones using them, one of them for another
// plane) must give the plain cut, with groups whole in their ranges or split
// between them, with runs that have no bounds, on one thread and on eight.
void TestCellCut::keptRunBoxesGiveThePlainCut()
{
    QFETCH(bool, jitter);
    QFETCH(QVector<double>, plane);
    QFETCH(int, leftOut);
    const STestGridData data = MixedLattice(12, jitter);
    const double other[4] = {0.3, -0.2, 1.0, -0.45};
    const SCut expected = PlainCut(data, plane.constData());
    const SCut expectedOther = PlainCut(data, other);
    // The lattice must fill more than eight groups of runs, or passing over whole groups would
    // hardly be tried. Raising BoxCells or GroupRuns may call for a larger lattice.
    QVERIFY(data.cells.size() > 8 * CUnstructuredCutWorkspace::BoxCells * CUnstructuredCutWorkspace::GroupRuns);
    CLoadedGrid loaded(data);
    QVERIFY(SameCut(loaded.Cut(other), expectedOther)); // loads the grid's arrays
    SCutPointSource source = loaded.PointSource();
    QVERIFY(source.x && source.count == data.points.size());
    // Node numbers rise with z, so cutting the count short by 13 * 13 + 1 drops the top layer and
    // the NaN point appended after it.
    source.count -= leftOut;
    // The stamp lets the workspace tell that the geometry is still the one its bounds were made
    // for; without it each cut would be a full scan.
    source.geometryStamp = loaded.grid.GetGeometryStamp();

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    for (int threadCount : {1, 8}) {
        pool->setMaxThreadCount(threadCount);
        for (qint64 rangeCells : {CUnstructuredPlaneCut::DefaultRangeCells, qint64(300)}) {
            // A new workspace for each thread count and range size, so each series of four cuts
            // starts with no bounds kept.
            CUnstructuredCutWorkspace work;
            const double *planes[] = {plane.constData(), plane.constData(), other, plane.constData()};
            for (int c = 0; c < 4; ++c) {
                SCut cut;
                SCutOutput out{&cut.points, &cut.first, &cut.second, &cut.weights, &cut.triangles, &cut.polygons,
                               &cut.owned};
                CUnstructuredPlaneCut(loaded.grid, planes[c], source, rangeCells)
                    .CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, out);
                cut.capacity = out.capacity;
                cut.count = out.count;
                cut.ownedCount = out.ownedCount;
                // Compares addresses, not planes: the entries of planes point at either plane or
                // other.
                QVERIFY2(SameCut(cut, planes[c] == other ? expectedOther : expected),
                         qPrintable(QStringLiteral("%1 threads, %2 cells per range, cut %3")
                                        .arg(threadCount)
                                        .arg(rangeCells)
                                        .arg(c + 1)));
            }
        }
    }
    pool->setMaxThreadCount(threads);
}

void TestCellCut::mixedCellsMatchThePlainCut_data()
{
    QTest::addColumn<bool>("jitter");
    QTest::addColumn<QVector<double>>("plane");
    const double s = std::sqrt(3.0);
    QTest::newRow("node layer") << false << QVector<double>{1, 0, 0, -0.5};
    QTest::newRow("node layer, jittered") << true << QVector<double>{1, 0, 0, -0.5};
    // With 8 blocks a side, x + y + z = 2.25 holds at the nodes with i + j + k = 18.
    QTest::newRow("diagonal through nodes and edges") << false << QVector<double>{1 / s, 1 / s, 1 / s, -0.75 * s};
    QTest::newRow("oblique, jittered") << true << QVector<double>{0.6, 0.48, 0.64, -0.83};
    // The lattice lies on the positive side of z = 0, so the cells resting on the plane give their
    // bottom faces as polygons.
    QTest::newRow("the bottom face") << false << QVector<double>{0, 0, 1, 0};
    QTest::newRow("beside the grid") << true << QVector<double>{0, 1, 0, 2};
}

// Every way the fast cut can run, against the plain one: 1 and 8 threads,
// kept cell boxes on the repeated cut, ranges that split box runs, and a
// scratch left by a different cut.
void TestCellCut::mixedCellsMatchThePlainCut()
{
    QFETCH(bool, jitter);
    QFETCH(QVector<double>, plane);
    const STestGridData data = MixedLattice(8, jitter);
    const SCut expected = PlainCut(data, plane.constData());
    CLoadedGrid loaded(data);

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const double other[4] = {0.3, -0.2, 1.0, -0.45};
    for (int threadCount : {1, 8}) {
        pool->setMaxThreadCount(threadCount);
        // The second pass comes after a cut by the other plane, so it meets both the bounds kept
        // for this geometry and scratch that belongs to another section.
        for (int repeat = 0; repeat < 2; ++repeat) {
            QVERIFY2(SameCut(loaded.Cut(plane.constData()), expected),
                     qPrintable(QStringLiteral("%1 threads, cut %2").arg(threadCount).arg(repeat + 1)));
            loaded.Cut(other);
        }
        SCutPointSource source = loaded.PointSource();
        source.geometryStamp = loaded.grid.GetGeometryStamp();
        // The second of three cuts asks for no owned points, which leaves the
        // key set alone: the third must find it as the first left it.
        SCut withoutOwned = expected;
        // Dropping the owned list must change nothing else, so the expected cut differs from the
        // full one in these two members only.
        withoutOwned.owned.clear();
        withoutOwned.ownedCount = 0;
        for (qint64 rangeCells : {1, 7, 16, 100}) {
            // Kept over the three repeats and new for each range size, so the third cut finds the
            // key set as the first filled it, with the second in between.
            CUnstructuredCutWorkspace work;
            for (int repeat = 0; repeat < 3; ++repeat) {
                const bool wantOwned = repeat != 1;
                SCut ranged;
                SCutOutput out{&ranged.points, &ranged.first, &ranged.second, &ranged.weights, &ranged.triangles,
                               &ranged.polygons, wantOwned ? &ranged.owned : nullptr};
                CUnstructuredPlaneCut(loaded.grid, plane.constData(), source, rangeCells)
                    .CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, out);
                ranged.capacity = out.capacity;
                ranged.count = out.count;
                ranged.ownedCount = out.ownedCount;
                QVERIFY2(SameCut(ranged, wantOwned ? expected : withoutOwned),
                         qPrintable(QStringLiteral("%1 threads, %2 cells per range, cut %3")
                                        .arg(threadCount)
                                        .arg(rangeCells)
                                        .arg(repeat + 1)));
            }
        }
    }
    pool->setMaxThreadCount(threads);
    // Only the plane beside the grid has 2.0 as its last number. For the others a fair number of
    // polygons is required, so that the comparisons above are not between empty cuts.
    if (plane[3] != 2.0)
        QVERIFY(expected.polygons.Count() > 50);
}

void TestCellCut::listsWithRoomKeepNoStaleElements_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("rangeCells");
    QTest::newRow("1 thread") << 1 << qint64(7);
    QTest::newRow("8 threads, 7 cells per range") << 8 << qint64(7);
    // The lattice has fewer than 1300 cells, so all of them fall into one range.
    QTest::newRow("8 threads, one range") << 8 << qint64(100000);
}

// Lists a caller cuts into again have room left from the last cut and stale
// values in it; the cut fills its part without zeroing it first, so every
// element must be written. Triangles and polygons are appended to what the
// lists hold; a copy sharing the lists keeps what it had.
void TestCellCut::listsWithRoomKeepNoStaleElements()
{
    QFETCH(int, threads);
    QFETCH(qint64, rangeCells);
    const double plane[4] = {0.6, 0.48, 0.64, -0.83};
    const STestGridData data = MixedLattice(8, true);
    const SCut expected = PlainCut(data, plane);
    CLoadedGrid loaded(data);

    // Fills the list to room with one value, then shortens it to kept elements. The memory past
    // the end still holds that value, so an element the cut sizes but does not write would show
    // it.
    auto stale = [](auto &list, int room, int kept, auto value) {
        list.reserve(room);
        while (list.size() < room)
            list.append(value);
        list.resize(kept); // keeps the room and the stale values past the end
    };
    // More than the cut needs, so the lists can take it without growing and stale values remain
    // beyond its end too.
    const int room = int(expected.count) + 50;
    const IVector3D staleTriangle(-7, -7, -7);
    SCut cut;
    // Three old points are left in the list, and two weights below. Unlike triangles and polygons,
    // these lists are overwritten from the start, so the old elements must be gone afterwards.
    stale(cut.points, room, 3, DVector3D(123.0, 456.0, 789.0));
    stale(cut.first, room, 0, staleTriangle);
    stale(cut.second, room, 0, staleTriangle);
    stale(cut.weights, room, 2, 0.375);
    stale(cut.triangles, room + 2, 2, staleTriangle);
    stale(cut.owned, room, 0, qint64(-3));
    cut.polygons.Append({5, 6, 7});
    // QVector copies share their data until one of them is written. The cut must therefore detach
    // its own list first, or these copies would change with it.
    const QVector<IVector3D> trianglesBefore = cut.triangles;
    const QVector<double> weightsBefore = cut.weights;

    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    CUnstructuredCutWorkspace work;
    SCutOutput out{&cut.points, &cut.first, &cut.second, &cut.weights, &cut.triangles, &cut.polygons, &cut.owned};
    CUnstructuredPlaneCut(loaded.grid, plane, loaded.PointSource(), rangeCells)
        .CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, out);
    pool->setMaxThreadCount(poolThreads);

    QCOMPARE(trianglesBefore.size(), 2);
    QCOMPARE(trianglesBefore[1], staleTriangle);
    QCOMPARE(weightsBefore, QVector<double>(2, 0.375));
    QCOMPARE(cut.triangles.mid(0, 2), trianglesBefore);
    // The two old triangles and the old polygon are taken off again, so that what the cut added
    // can be compared whole. Vertex numbers need no shift, as the points start from 0.
    cut.triangles.remove(0, 2);
    QVector<QVector<qint64>> polygons = cut.polygons.ToLists();
    QCOMPARE(polygons.first(), (QVector<qint64>{5, 6, 7}));
    polygons.removeFirst();
    QCOMPARE(polygons, expected.polygons.ToLists());
    cut.polygons = CPolygonList::FromLists(polygons);
    cut.capacity = out.capacity;
    cut.count = out.count;
    cut.ownedCount = out.ownedCount;
    QVERIFY(expected.count > 100);
    QCOMPARE(cut.points, expected.points);
    QCOMPARE(cut.weights, expected.weights);
    QCOMPARE(cut.owned, expected.owned);
    QVERIFY(SameCut(cut, expected));

    // New lists get the capacity resize gives them.
    SCut fresh;
    SCutOutput freshOut{&fresh.points, &fresh.first, &fresh.second, &fresh.weights, &fresh.triangles,
                        &fresh.polygons, &fresh.owned};
    CUnstructuredPlaneCut(loaded.grid, plane, loaded.PointSource(), rangeCells)
        .CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, freshOut);
    // The capacity a plain resize gives is measured rather than written down, since it depends on
    // Qt's growth rule. A list of doubles also stands for the owned list, whose qint64 elements
    // have the same size of 8 bytes.
    auto resizedCapacity = [](int size) {
        QVector<double> list;
        list.resize(size);
        return list.capacity();
    };
    QCOMPARE(fresh.weights.size(), int(expected.count));
    QCOMPARE(fresh.weights.capacity(), resizedCapacity(fresh.weights.size()));
    QCOMPARE(fresh.owned.capacity(), resizedCapacity(fresh.owned.size()));
    QCOMPARE(fresh.weights, expected.weights);
}

void TestCellCut::flatPolygonsEqualTheLists_data()
{
    QTest::addColumn<STestGridData>("data");
    QTest::addColumn<QVector<double>>("plane");
    QTest::addColumn<bool>("crossed");
    const double s = std::sqrt(3.0);
    QTest::newRow("tetrahedron, through a node") << OneCell(10, kTet) << QVector<double>{1, 1, -1, 0} << true;
    QTest::newRow("tetrahedron, along a face") << OneCell(10, kTet) << QVector<double>{0, 0, 1, 0} << true;
    // Nodes 1, 2 and 3 lie on the plane x + y + z = 1, so the section is a triangle with all its
    // corners at nodes.
    QTest::newRow("prism, through a node") << OneCell(14, kPrism) << QVector<double>{1, 1, 1, -1} << true;
    QTest::newRow("prism, along a face") << OneCell(14, kPrism) << QVector<double>{0, 0, 1, 0} << true;
    QTest::newRow("pyramid, through the apex") << OneCell(12, kPyramid) << QVector<double>{0, 1, 0, -0.5} << true;
    QTest::newRow("pyramid, along the base") << OneCell(12, kPyramid) << QVector<double>{0, 0, 1, 0} << true;
    // Here too the plane x + y + z = 1 goes through three nodes, 1, 3 and 4, and cuts off the
    // corner at the origin.
    QTest::newRow("hexahedron, through a node") << OneCell(17, kHex) << QVector<double>{1 / s, 1 / s, 1 / s, -1 / s} << true;
    QTest::newRow("hexahedron, along a face") << OneCell(17, kHex) << QVector<double>{1, 0, 0, 0} << true;
    QTest::newRow("hexahedron, missed") << OneCell(17, kHex) << QVector<double>{1, 0, 0, 3} << false;
    QTest::newRow("mixed grid, through nodes") << MixedLattice(6, false) << QVector<double>{1 / s, 1 / s, 1 / s, -0.75 * s} << true;
    QTest::newRow("mixed grid, along faces") << MixedLattice(6, false) << QVector<double>{0, 1, 0, -0.5} << true;
    QTest::newRow("mixed grid, oblique") << MixedLattice(6, true) << QVector<double>{0.6, 0.48, 0.64, -0.83} << true;
    QTest::newRow("mixed grid, missed") << MixedLattice(6, true) << QVector<double>{0, 0, 1, -4} << false;
}

// The grid's cut hands polygons back end to end: each equals, list by list,
// the polygon a cell-by-cell cut makes, on one thread and on eight, and the
// two thread counts agree to the bit.
void TestCellCut::flatPolygonsEqualTheLists()
{
    QFETCH(STestGridData, data);
    QFETCH(QVector<double>, plane);
    QFETCH(bool, crossed);
    QVector<QVector<qint64>> lists;
    const SCut expected = PlainCut(data, plane.constData(), &lists);
    // Guards the row itself: a plane meant to cross must give polygons, and one meant to miss must
    // give none.
    QCOMPARE(!lists.isEmpty(), crossed);

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QVector<SCut> cuts;
    for (int threadCount : {1, 8}) {
        pool->setMaxThreadCount(threadCount);
        // A new grid for each thread count, so both cuts are first cuts and neither uses bounds
        // kept from the other.
        CLoadedGrid loaded(data);
        cuts.append(loaded.Cut(plane.constData()));
    }
    pool->setMaxThreadCount(threads);

    for (const SCut &cut : qAsConst(cuts)) {
        QCOMPARE(cut.polygons.ToLists(), lists);
        QCOMPARE(cut.polygons.Count(), qint64(lists.size()));
        // The offsets have one entry more than there are polygons: polygon p covers the indices
        // from entry p up to entry p + 1. The first entry is therefore 0 and the last the number
        // of indices. Each vertex belongs to one polygon, so that number is also the vertex count.
        QCOMPARE(cut.polygons.Offsets()[0], qint64(0));
        QCOMPARE(cut.polygons.Offsets()[cut.polygons.Count()], cut.polygons.IndexCount());
        QCOMPARE(cut.polygons.IndexCount(), cut.count);
        QVERIFY(SameCut(cut, expected));
    }
    QVERIFY(SameBits(cuts[0], cuts[1]));
}

void TestCellCut::repeatedCutReusesTheFlatList_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("1 thread, lists left at their size") << 1 << false;
    QTest::newRow("1 thread, lists emptied") << 1 << true;
    QTest::newRow("8 threads, lists left at their size") << 8 << false;
    QTest::newRow("8 threads, lists emptied") << 8 << true;
}

// A caller cutting again and again into the same lists, left at the last
// cut's size or emptied with their room kept: once they have held the
// largest cut, nothing grows or moves, and every cut reads as a fresh one.
void TestCellCut::repeatedCutReusesTheFlatList()
{
    QFETCH(int, threads);
    QFETCH(bool, emptied);
    const STestGridData data = MixedLattice(8, true);
    const double wide[4] = {0.6, 0.48, 0.64, -0.83};
    const double narrow[4] = {1, 0, 0, -0.93};
    QVector<QVector<qint64>> wideLists, narrowLists;
    PlainCut(data, wide, &wideLists);
    PlainCut(data, narrow, &narrowLists);
    // The narrow plane must give fewer polygons, so that wide is the largest cut and its room is
    // enough for both.
    QVERIFY(narrowLists.size() < wideLists.size());
    CLoadedGrid loaded(data);

    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    SCut kept;
    // Polygons and triangles are appended to, so they are emptied before each cut. The other lists
    // are overwritten and may keep their old size, which is the case with emptied false.
    auto cutAgain = [&](const double plane[4]) {
        kept.polygons.Clear();
        kept.triangles.resize(0);
        if (emptied) {
            kept.points.clear();
            kept.first.clear();
            kept.second.clear();
            kept.weights.clear();
            kept.owned.clear();
        }
        // The room handed in is the size the lists have now, which is zero when they were emptied.
        // The cut replaces these numbers with its own.
        kept.capacity = kept.points.size();
        kept.ownedCapacity = kept.owned.size();
        kept.count = kept.ownedCount = 0;
        loaded.grid.IntersectPlane(plane, &kept.points, &kept.first, &kept.second, &kept.weights, &kept.triangles,
                                   &kept.polygons, &kept.owned, IVector3D(), IVector3D(), IVector3D(), &kept.capacity,
                                   &kept.count, &kept.ownedCapacity, &kept.ownedCount, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    };
    cutAgain(wide);
    QCOMPARE(kept.polygons.ToLists(), wideLists);
    // Capacities and addresses are noted after the wide cut has set the room. A later change in
    // one of them would mean that a list was allocated again.
    const qint64 indexCapacity = kept.polygons.IndexCapacity();
    const qint64 polygonCapacity = kept.polygons.PolygonCapacity();
    const qint64 *indices = kept.polygons.Indices();
    const qint64 *offsets = kept.polygons.Offsets();
    // Made into lists of its own, so it leaves the kept ones alone and serves as the fresh cut to
    // compare with.
    const SCut wideCut = loaded.Cut(wide);
    const DVector3D *points = kept.points.constData();
    const IVector3D *firstEnds = kept.first.constData();
    const double *weights = kept.weights.constData();
    const IVector3D *triangles = kept.triangles.constData();
    for (int round = 0; round < 3; ++round) {
        for (const double *plane : {narrow, wide}) {
            cutAgain(plane);
            QCOMPARE(kept.polygons.ToLists(), plane == wide ? wideLists : narrowLists);
            QCOMPARE(kept.polygons.IndexCapacity(), indexCapacity);
            QCOMPARE(kept.polygons.PolygonCapacity(), polygonCapacity);
            QVERIFY(kept.polygons.Indices() == indices && kept.polygons.Offsets() == offsets);
            QCOMPARE(kept.points.size(), int(kept.count));
            QVERIFY(kept.points.constData() == points && kept.first.constData() == firstEnds
                    && kept.weights.constData() == weights && kept.triangles.constData() == triangles);
        }
        // Each round ends with the wide plane, so the kept lists must now equal the fresh wide cut
        // to the bit, with nothing left of the narrow one.
        QVERIFY(SameBits(kept, wideCut));
    }
    pool->setMaxThreadCount(poolThreads);
}

void TestCellCut::keySetKeptBetweenCuts_data()
{
    QTest::addColumn<QVector<int>>("planes"); // into CarriedPlanes()
    QTest::addColumn<qint64>("rangeCells");
    QTest::addColumn<int>("threads");
    // Index into planes, counted from 0, or -1 when no cut after the first may need more room.
    QTest::addColumn<int>("growsAt"); // the cut that finds the set too small, after the first
    const QVector<int> growing = {0, 1};
    const QVector<int> shrinking = {1, 0, 1};
    // The plane that misses comes second. The wide cut after it still has only the narrow cut's
    // room and must grow the set, and its repeat must not.
    const QVector<int> pastAMiss = {0, 2, 1, 1};
    for (int threads : {1, 8}) {
        for (qint64 rangeCells : {qint64(64), qint64(1000)}) {
            const QString where = QStringLiteral("%1 cells per range, %2 threads").arg(rangeCells).arg(threads);
            QTest::newRow(qPrintable(QStringLiteral("narrow then wide, %1").arg(where)))
                << growing << rangeCells << threads << 1;
            QTest::newRow(qPrintable(QStringLiteral("wide, narrow, wide, %1").arg(where)))
                << shrinking << rangeCells << threads << -1;
            QTest::newRow(qPrintable(QStringLiteral("past a cut missing the grid, %1").arg(where)))
                << pastAMiss << rangeCells << threads << 2;
        }
    }
}

// The shared set of distinct-point keys is kept from cut to cut; a cut that
// finds it clear enters its ranges' keys as they are scanned, and one that
// fills it past its room grows it and enters them all again. Each cut's
// owned vertices must be the plain cut's, whatever the set held before.
void TestCellCut::keySetKeptBetweenCuts()
{
    QFETCH(QVector<int>, planes);
    QFETCH(qint64, rangeCells);
    QFETCH(int, threads);
    QFETCH(int, growsAt);
    const STestGridData data = MixedLattice(12, true);
    // Plane 0 clips the lattice near x = 1 and gives few points, plane 1 crosses it through the
    // middle and gives many, and plane 2 misses it.
    const double planeOf[3][4] = {{1, 0, 0, -0.93}, {0.6, 0.48, 0.64, -0.83}, {0, 1, 0, 2}};
    CLoadedGrid loaded(data);
    // This cut uses the grid's own scratch, so the workspace below still starts empty.
    loaded.Cut(planeOf[2]); // loads the grid's arrays
    const SCutPointSource source = loaded.PointSource();

    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    // Shared by all cuts of the row, as the key set kept inside it is what is being tested.
    CUnstructuredCutWorkspace work;
    qint64 slotsBefore = 0;
    for (int c = 0; c < planes.size(); ++c) {
        const double *plane = planeOf[planes[c]];
        SCut cut;
        SCutOutput out{&cut.points, &cut.first, &cut.second, &cut.weights, &cut.triangles, &cut.polygons, &cut.owned};
        CUnstructuredPlaneCut(loaded.grid, plane, source, rangeCells)
            .CutCells(loaded.grid.GetCellRecords(), loaded.grid.GetCellCount(), work, out);
        cut.capacity = out.capacity;
        cut.count = out.count;
        cut.ownedCount = out.ownedCount;
        QVERIFY2(SameCut(cut, PlainCut(data, plane)), qPrintable(QStringLiteral("cut %1").arg(c + 1)));
        // The first cut is passed over because it has to make room in an empty set. After that the
        // slots may increase only at the named cut. In the wide, narrow, wide rows this also shows
        // that a small cut does not give the room back.
        if (c > 0)
            QCOMPARE(work.keySlots.size() > slotsBefore, c == growsAt);
        slotsBefore = work.keySlots.size();
    }
    pool->setMaxThreadCount(poolThreads);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file comes last
// because the moc code for a Q_OBJECT class in a .cpp file needs the class defined before it.
QTEST_GUILESS_MAIN(TestCellCut)
#include "tst_cellcut.moc"
