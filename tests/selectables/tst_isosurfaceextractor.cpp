// ISO-surface extraction on structured blocks and unstructured cells: single
// cells whose triangles are known, the index rules of blocks and cell-centred
// values, and the analytic sphere converging under refinement.

#include "core/services/memorymanager.h"
#include "selectables/iso/isosurfaceextractor.h"
#include "solution/derivedsolutions.h"
#include "solution/storedsolution.h"
#include "solution/variables/expressionvariable.h"

#include "../grid/gridtestutil.h"
#include "../grid/unstructuredreaderdouble.h"
#include "../solution/solutiontestutil.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <functional>

// Lets test data columns carry QVector<double>. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<double>)

namespace {

using ValueFunction = std::function<double(qint64 i, qint64 j, qint64 k)>;

// A double solution of dims values from first, value (i, j, k) = f(i, j, k).
std::unique_ptr<CSolutionDoublePrecision> MakeValues(const IVector3D &dims, const IVector3D &first,
                                                     const ValueFunction &f)
{
    auto solution = std::make_unique<CSolutionDoublePrecision>();
    solution->Init(QStringLiteral("memory"), 0, 0, dims, first);
    solution->Allocate(dims.x * dims.y * dims.z);
    double *values = solution->GetDoubleData();
    // The storage order is i fastest, then j, then k. With dims (2, 2, 2) from (1, 1, 1), node (2,
    // 1, 1) lands at 1, (1, 2, 1) at 2 and (1, 1, 2) at 4.
    qint64 m = 0;
    for (qint64 k = first.z; k < first.z + dims.z; ++k)
        for (qint64 j = first.y; j < first.y + dims.y; ++j)
            for (qint64 i = first.x; i < first.x + dims.x; ++i)
                values[m++] = f(i, j, k);
    return solution;
}

// A one-dimensional value array for unstructured nodes.
std::unique_ptr<CSolutionDoublePrecision> MakeNodeValues(const QVector<double> &values)
{
    // Nodes lie along i and count from 1, hence i - 1. Capturing by reference is enough because
    // MakeValues calls the function before it returns and does not keep it.
    return MakeValues(IVector3D(values.size(), 1, 1), IVector3D(1, 1, 1),
                      [&values](qint64 i, qint64, qint64) { return values[int(i - 1)]; });
}

// A CGNS-kind unstructured grid filled from memory through the memory manager.
class CLoadedGrid
{
public:
    explicit CLoadedGrid(const STestGridData &data) : grid(TestReaderFactory(data))
    {
        // The steps run in this order: the grid gets its reader factory, is registered, learns its
        // size, one node per point of the data, and is then made ready for extraction.
        CMemoryManager::Instance()->RegisterItem(&grid);
        grid.Init(QStringLiteral("cells.cgns"), 1, IVector3D(data.points.size(), 1, 1), IVector3D(1, 1, 1), false);
        grid.MakeReady();
    }
    CGridCGNS grid;
};

const QVector<DVector3D> kTet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Nodes run round each face, so node 2 is (1, 1, 0) and node 3 is (0, 1, 0). This differs from the
// cube corner order x + 2y + 4z, where corner 2 is (0, 1, 0).
const QVector<DVector3D> kHex = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Three consecutive vertices form a triangle, with no sharing between triangles. An empty output
// has area 0, and a triangle collapsed to a point adds nothing.
double Area(const SIsoSurfaceOutput &out)
{
    double area = 0.0;
    for (int v = 0; v + 2 < out.VertexCount(); v += 3)
        area += TriangleArea(out.positions[v], out.positions[v + 1], out.positions[v + 2]);
    return area;
}

// The comparison is exact and depends on order: the same triangles in another sequence, or a
// difference in the last digit, count as different.
bool SameOutput(const SIsoSurfaceOutput &a, const SIsoSurfaceOutput &b)
{
    return a.positions == b.positions && a.fromNodes == b.fromNodes && a.toNodes == b.toNodes
        && a.weights == b.weights;
}

// A smooth, well-shaped curvilinear block over about [0, 1]^3 with n cells per direction.
PointFunction Curvilinear(int n)
{
    // n is captured by value because the returned function outlives this call. Indices start at 1,
    // so node 1 maps to 0 and node n + 1 to 1. With n = 12, node 4 gives u = 0.25.
    return [n](qint64 i, qint64 j, qint64 k) {
        const double u = double(i - 1) / n;
        const double v = double(j - 1) / n;
        const double w = double(k - 1) / n;
        const double a = 0.04;
        return DVector3D(u + a * std::sin(2 * M_PI * v), v + a * std::sin(2 * M_PI * w), w + a * std::sin(2 * M_PI * u));
    };
}

const DVector3D kCentre(0.5, 0.5, 0.5);
const double kRadius = 0.3;

struct SSphereErrors
{
    double area;     // relative error of the area
    double distance; // largest |distance from the centre - R|
};

// Distance is measured at the vertices only, and stays absolute, while the area error is relative
// to 4 pi R^2, about 1.131. An empty output would give distance 0 but area error 1, so callers
// check for vertices first.
SSphereErrors SphereErrors(const SIsoSurfaceOutput &out)
{
    double distance = 0.0;
    for (const DVector3D &p : out.positions)
        distance = qMax(distance, std::abs((p - kCentre).Length() - kRadius));
    const double exact = 4.0 * M_PI * kRadius * kRadius;
    return {std::abs(Area(out) - exact) / exact, distance};
}

// n cells need n + 1 nodes per direction. The values are the distances of the very points the
// block is built from, so cutting at kRadius yields the sphere up to interpolation error.
SIsoSurfaceOutput StructuredSphere(int n)
{
    auto grid = MakeBlock(IVector3D(n + 1, n + 1, n + 1), Curvilinear(n));
    const PointFunction at = Curvilinear(n);
    auto values = MakeValues(IVector3D(n + 1, n + 1, n + 1), IVector3D(1, 1, 1),
                             [&at](qint64 i, qint64 j, qint64 k) { return (at(i, j, k) - kCentre).Length(); });
    SIsoSurfaceOutput out;
    CIsoSurfaceExtractor().Extract({grid.get(), values.get(), 0, kRadius, false, 0.0}, out);
    return out;
}

// Node values are appended in the order of data.points, which is also the grid's node order. The
// third field of the subject is 2 here, where the block version passes 0.
SIsoSurfaceOutput TetrahedralSphere(int n)
{
    const STestGridData data = TetrahedralCube(n);
    CLoadedGrid loaded(data);
    QVector<double> nodeValues;
    for (const DVector3D &p : data.points)
        nodeValues.append((p - kCentre).Length());
    auto values = MakeNodeValues(nodeValues);
    SIsoSurfaceOutput out;
    CIsoSurfaceExtractor().Extract({&loaded.grid, values.get(), 2, kRadius, false, 0.0}, out);
    return out;
}

// Values read through one scratch per object: two reads at once would mix
// their values, so it notes any overlap.
class CScratchSolution : public CFieldSolution
{
public:
    CScratchSolution(const IVector3D &dims, VectorFieldFunction f) : CFieldSolution(dims, IVector3D(1, 1, 1), std::move(f)) {}
    // Both read paths are overridden, so linear and (i, j, k) reads share one scratch and one
    // overlap count. Each value travels through m_scratch between Enter and Leave.
    double GetValue(const qint64 &index) override
    {
        Enter();
        m_scratch = CFieldSolution::GetValue(index);
        return Leave();
    }
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override
    {
        Enter();
        m_scratch = CFieldSolution::GetValueAt(i, j, k);
        return Leave();
    }
    bool Overlapped() const { return m_overlapped; }

private:
    void Enter()
    {
        // fetch_add returns the count before adding: a lone reader sees 0, while a second one
        // arriving before the first has left sees 1 and sets the flag. The flag is never cleared,
        // so it can be checked once extraction is over.
        if (m_inside.fetch_add(1) > 0)
            m_overlapped = true;
    }
    double Leave()
    {
        // Room for another thread to come in.
        QThread::yieldCurrentThread();
        // The scratch is read back after the yield and before the count drops, so the whole time
        // in which another read could overwrite it is covered by the count.
        const double value = m_scratch;
        m_inside.fetch_sub(1);
        return value;
    }

    std::atomic<int> m_inside{0};
    std::atomic<bool> m_overlapped{false};
    volatile double m_scratch = 0.0;
};

} // namespace

class TestIsoSurfaceExtractor : public QObject
{
    Q_OBJECT

private slots:
    // One lattice cell (1, 1, 1)-(2, 2, 2) of side 1 with corner values given
    // in corner order (corner c = x + 2y + 4z).
    void knownCell_data()
    {
        QTest::addColumn<QVector<double>>("corners");
        QTest::addColumn<double>("isoValue");
        QTest::addColumn<QVector<DVector3D>>("positions");
        QTest::addColumn<QVector<IVector3D>>("from");
        QTest::addColumn<QVector<IVector3D>>("to");
        QTest::addColumn<QVector<double>>("weights");
        // Corners below the ISO value set their bits, so this is case 1 with edges 0-1, 0-4 and
        // 0-2. Here t = (0.25 - 0) / (1 - 0) = 0.25, which puts the vertex a quarter along, and
        // the weight 1 - t = 0.75 belongs to the "from" node.
        QTest::newRow("corner 0 below: case 1")
            << QVector<double>{0, 1, 1, 1, 1, 1, 1, 1} << 0.25
            << QVector<DVector3D>{{0.25, 0, 0}, {0, 0, 0.25}, {0, 0.25, 0}}
            << QVector<IVector3D>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}
            << QVector<IVector3D>{{2, 1, 1}, {1, 1, 2}, {1, 2, 1}} << QVector<double>{0.75, 0.75, 0.75};
        // The value equals corner 0's: t = 0 puts every vertex on it, weight 1.
        QTest::newRow("on corner 0: case 254")
            << QVector<double>{0.5, 0, 0, 0, 0, 0, 0, 0} << 0.5
            << QVector<DVector3D>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}
            << QVector<IVector3D>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}
            << QVector<IVector3D>{{2, 1, 1}, {1, 1, 2}, {1, 2, 1}} << QVector<double>{1, 1, 1};
        // Corners 0 to 6 are below, giving 127, and the edges start at corner 7. t = (1 - 4) / (0
        // - 4) = 0.75, so the weight of corner 7 is 0.25 and the vertex sits at coordinate 0.25 on
        // the edge.
        QTest::newRow("corner 7 above the rest: case 127")
            << QVector<double>{0, 0, 0, 0, 0, 0, 0, 4} << 1.0
            << QVector<DVector3D>{{0.25, 1, 1}, {1, 1, 0.25}, {1, 0.25, 1}}
            << QVector<IVector3D>{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}
            << QVector<IVector3D>{{1, 2, 2}, {2, 2, 1}, {2, 1, 2}} << QVector<double>{0.25, 0.25, 0.25};
        QTest::newRow("all above: case 0") << QVector<double>{1, 1, 1, 1, 1, 1, 1, 1} << 0.5
                                           << QVector<DVector3D>() << QVector<IVector3D>() << QVector<IVector3D>()
                                           << QVector<double>();
        QTest::newRow("all below: case 255") << QVector<double>{0, 0, 0, 0, 0, 0, 0, 0} << 0.5
                                             << QVector<DVector3D>() << QVector<IVector3D>()
                                             << QVector<IVector3D>() << QVector<double>();
    }

    void knownCell()
    {
        QFETCH(QVector<double>, corners);
        QFETCH(double, isoValue);
        auto grid = MakeBlock(IVector3D(2, 2, 2), Lattice());
        auto values = MakeValues(IVector3D(2, 2, 2), IVector3D(1, 1, 1), [&corners](qint64 i, qint64 j, qint64 k) {
            // Node indices start at 1: node (2, 1, 2) reads corner 1 + 0 + 4 = 5.
            return corners[int((i - 1) + 2 * (j - 1) + 4 * (k - 1))];
        });
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({grid.get(), values.get(), 0, isoValue, false, 0.0}, out);
        // The rows use quarters and halves, which a double holds exactly, so the results need no
        // tolerance. The order of the vertices is checked as well.
        QTEST(out.positions, "positions");
        QTEST(out.fromNodes, "from");
        QTEST(out.toNodes, "to");
        QTEST(out.weights, "weights");
    }

    // Every vertex is the stored blend of its two nodes.
    void verticesAreTheBlendOfTheirNodes()
    {
        const int n = 12;
        // StructuredSphere keeps its grid to itself, so an equal block is built here to look up
        // the nodes. It needs the same n and the same mapping.
        auto grid = MakeBlock(IVector3D(n + 1, n + 1, n + 1), Curvilinear(n));
        const SIsoSurfaceOutput out = StructuredSphere(n);
        // Without any vertices the loop below would pass without checking anything.
        QVERIFY(out.VertexCount() > 0);
        QCOMPARE(out.VertexCount() % 3, 0);
        QCOMPARE(out.fromNodes.size(), out.VertexCount());
        QCOMPARE(out.toNodes.size(), out.VertexCount());
        QCOMPARE(out.weights.size(), out.VertexCount());
        for (int v = 0; v < out.VertexCount(); ++v) {
            // The weight belongs to the "from" node and 1 - w to the "to" node. Swapping them
            // would mirror each vertex about the middle of its edge.
            const double w = out.weights[v];
            QVERIFY(w >= 0.0 && w <= 1.0);
            const DVector3D blend =
                grid->GetPoint(out.fromNodes[v]) * w + grid->GetPoint(out.toNodes[v]) * (1.0 - w);
            QVERIFY((blend - out.positions[v]).Length() < 1e-12);
        }
    }

    // The values' linear index comes from the solution's own first index and
    // dimensions, not from the grid's.
    void solutionOverPartOfTheGrid()
    {
        auto grid = MakeBlock(IVector3D(4, 4, 4), Lattice());
        // The values cover nodes 2 and 3 only, one cell in the middle of the grid. Node i lies at
        // x = i - 1, so the value equals x and the cut at 1.5 is the plane x = 1.5: two triangles,
        // six vertices.
        auto values = MakeValues(IVector3D(2, 2, 2), IVector3D(2, 2, 2),
                                 [](qint64 i, qint64, qint64) { return double(i - 1); });
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({grid.get(), values.get(), 0, 1.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 6);
        for (int v = 0; v < out.VertexCount(); ++v) {
            QCOMPARE(out.positions[v].x, 1.5);
            // Each cut edge joins i = 2 and i = 3 in either direction, hence the sum 5. The nodes
            // are reported in the grid's numbering, not counted from the solution's first node.
            QCOMPARE(out.fromNodes[v].x + out.toNodes[v].x, qint64(5));
            for (const IVector3D &node : {out.fromNodes[v], out.toNodes[v]}) {
                QVERIFY(node.y >= 2 && node.y <= 3);
                QVERIFY(node.z >= 2 && node.z <= 3);
            }
        }
    }

    // Cell-centred values are placed at the cell centres; their cells are the
    // nodes of the cut.
    void cellCentredValues()
    {
        auto grid = MakeBlock(IVector3D(3, 3, 3), Lattice());
        // Three nodes per direction make two cells, with centres at 0.5 and 1.5. The value i - 0.5
        // equals the centre's x, so the cut at 1.0 lies midway with weight 0.5. Read as node
        // values, the same numbers would be cut at x = 0.5.
        auto values = MakeValues(IVector3D(2, 2, 2), IVector3D(1, 1, 1),
                                 [](qint64 i, qint64, qint64) { return double(i) - 0.5; });
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({grid.get(), values.get(), 0, 1.0, true, 0.0}, out);
        QCOMPARE(out.VertexCount(), 6);
        for (int v = 0; v < out.VertexCount(); ++v) {
            QCOMPARE(out.positions[v].x, 1.0);
            QVERIFY(out.positions[v].y == 0.5 || out.positions[v].y == 1.5);
            QVERIFY(out.positions[v].z == 0.5 || out.positions[v].z == 1.5);
            QCOMPARE(out.weights[v], 0.5);
        }
    }

    // The value blocks leave 999999.0 out of their ranges: a block whose only
    // other value lies below the ISO value is never cut.
    void unsetValuesDoNotCount()
    {
        auto grid = MakeBlock(IVector3D(3, 3, 3), Lattice());
        // Taken cell by cell, 500000 lies between 0 and 999999 and would cut the first cell. The
        // block's range is just [0, 0], so the block is passed over before its cells are looked
        // at.
        auto values = MakeValues(IVector3D(3, 3, 3), IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64 k) {
            return i == 1 && j == 1 && k == 1 ? 0.0 : 999999.0;
        });
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor extractor;
        extractor.Extract({grid.get(), values.get(), 0, 500000.0, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 0);
        // Here the range is [0, 1] and 0.5 falls inside, so the block is cut. Node (1, 1, 1) is a
        // corner of one cell only, which gives one triangle; cells touching i = 3 have all corners
        // above 0.5.
        auto mixed = MakeValues(IVector3D(3, 3, 3), IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64 k) {
            return i == 1 && j == 1 && k == 1 ? 0.0 : (i == 3 ? 999999.0 : 1.0);
        });
        extractor.Extract({grid.get(), mixed.get(), 0, 0.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 3);
    }

    void subjectsThatCannotBeCut()
    {
        auto grid = MakeBlock(IVector3D(3, 3, 3), Lattice());
        auto values = MakeValues(IVector3D(3, 3, 3), IVector3D(1, 1, 1),
                                 [](qint64 i, qint64, qint64) { return double(i); });
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor extractor;
        extractor.Extract({grid.get(), values.get(), 0, 1.5, false, 0.0}, out);
        // The same output is used throughout, and it must hold vertices here so that the following
        // zero counts show that Extract empties it even when there is nothing to cut.
        QVERIFY(out.VertexCount() > 0);
        // An unstructured item whose grid is structured.
        extractor.Extract({grid.get(), values.get(), 2, 1.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 0);
        extractor.Extract({grid.get(), nullptr, 0, 1.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 0);
        extractor.Extract({nullptr, values.get(), 0, 1.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 0);
        // A block flat in i has no cells to cut.
        auto flat = MakeBlock(IVector3D(1, 3, 3), Lattice());
        // The values do cross 1.5 along j, so it is the missing cells, not the range, that leave
        // the result empty.
        auto flatValues = MakeValues(IVector3D(1, 3, 3), IVector3D(1, 1, 1),
                                     [](qint64, qint64 j, qint64) { return double(j); });
        extractor.Extract({flat.get(), flatValues.get(), 0, 1.5, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 0);
    }

    // Threads share the value blocks out in fixed pieces; the joined result
    // is the serial one, element for element.
    void parallelResultEqualsSerial()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // A pool limited to one thread gives the serial reference. The limit is global to the
        // process, so the old value is kept for restoring.
        pool->setMaxThreadCount(1);
        const SIsoSurfaceOutput serial = StructuredSphere(40);
        const SIsoSurfaceOutput tetSerial = TetrahedralSphere(24);
        // At least four threads, so the work can be shared out even where the default is one.
        pool->setMaxThreadCount(qMax(threads, 4));
        const SIsoSurfaceOutput parallel = StructuredSphere(40);
        const SIsoSurfaceOutput tetParallel = TetrahedralSphere(24);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the changed limit to the tests that follow.
        pool->setMaxThreadCount(threads);
        QVERIFY(serial.VertexCount() > 3000);
        QVERIFY(SameOutput(serial, parallel));
        QVERIFY(tetSerial.VertexCount() > 300);
        QVERIFY(SameOutput(tetSerial, tetParallel));
    }

    // A derived solution (one scratch per object) is read on one thread,
    // with the result its values give when stored. Its input notes reads
    // that overlap.
    void derivedSolutionReadOnOneThread()
    {
        auto *input = new IVariable(1, true);
        input->SetName(QStringLiteral("A"));
        auto *same = new CExpressionVariable(1, true);
        // The expression is the input itself, so the derived values must equal the stored
        // distances exactly. A's id is offered before Compile, since the expression refers to A by
        // name.
        same->SetName(QStringLiteral("F"));
        same->SetOfferedVariableIds({input->GetId()});
        same->Compile(QStringLiteral("<A>"), false, false);
        QVERIFY(same->IsValid());
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With several threads available, only the extractor's own choice keeps the reads of the
        // derived solution from overlapping.
        pool->setMaxThreadCount(qMax(threads, 4));
        const int n = 24;
        const IVector3D dims(n + 1, n + 1, n + 1);
        auto grid = MakeBlock(dims, Curvilinear(n));
        const PointFunction at = Curvilinear(n);
        const auto distance = [&at](qint64 i, qint64 j, qint64 k) { return (at(i, j, k) - kCentre).Length(); };
        // All three components carry the same distance, so the result does not depend on which one
        // is read. The function refers to distance and at, which are declared earlier and
        // therefore outlive the scratch solution.
        CScratchSolution scratch(dims, [&distance](qint64 i, qint64 j, qint64 k) {
            const double d = distance(i, j, k);
            return DVector3D(d, d, d);
        });
        CSolutionVariable derived({&scratch}, same->GetId(), 1, 1, 0.0, {{1, 1, 0.0}});
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({grid.get(), &derived, 0, kRadius, false, 0.0}, out);

        const STestGridData data = TetrahedralCube(12);
        CLoadedGrid loaded(data);
        QVector<double> nodeValues;
        for (const DVector3D &p : data.points)
            nodeValues.append((p - kCentre).Length());
        // The lambda reads nodeValues on each call, so that vector must stay alive and unchanged
        // until the extraction is done.
        CScratchSolution nodes(IVector3D(nodeValues.size(), 1, 1), [&nodeValues](qint64 i, qint64, qint64) {
            const double v = nodeValues[int(i - 1)];
            return DVector3D(v, v, v);
        });
        CUnstructredSolutionVariable derivedNodes({&nodes}, same->GetId(), 1, 1, 0.0, {{1, 1, 0.0}});
        SIsoSurfaceOutput tetOut;
        CIsoSurfaceExtractor().Extract({&loaded.grid, &derivedNodes, 2, kRadius, false, 0.0}, tetOut);
        pool->setMaxThreadCount(threads);

        // The overlap flags are checked apart from the results: overlapping reads may still happen
        // to return the right values, and then the comparison below would not show them.
        QVERIFY(!scratch.Overlapped());
        QVERIFY(!nodes.Overlapped());
        QVERIFY(out.VertexCount() > 1000);
        auto stored = MakeValues(dims, IVector3D(1, 1, 1), distance);
        SIsoSurfaceOutput expected;
        CIsoSurfaceExtractor().Extract({grid.get(), stored.get(), 0, kRadius, false, 0.0}, expected);
        QVERIFY(SameOutput(out, expected));
        QVERIFY(tetOut.VertexCount() > 100);
        auto storedNodes = MakeNodeValues(nodeValues);
        // expected is used again; the extraction replaces the block's result with that of the
        // tetrahedra.
        CIsoSurfaceExtractor().Extract({&loaded.grid, storedNodes.get(), 2, kRadius, false, 0.0}, expected);
        QVERIFY(SameOutput(tetOut, expected));
    }

    // A repeated extraction reuses the memory of the last one.
    void repeatedExtractionKeepsItsMemory()
    {
        const int n = 24;
        auto grid = MakeBlock(IVector3D(n + 1, n + 1, n + 1), Curvilinear(n));
        const PointFunction at = Curvilinear(n);
        auto values = MakeValues(IVector3D(n + 1, n + 1, n + 1), IVector3D(1, 1, 1),
                                 [&at](qint64 i, qint64 j, qint64 k) { return (at(i, j, k) - kCentre).Length(); });
        CIsoSurfaceExtractor extractor;
        SIsoSurfaceOutput out;
        // The larger sphere comes first, so the second, smaller result fits into the memory
        // already held. In the reverse order the output would have to grow and the address could
        // change.
        extractor.Extract({grid.get(), values.get(), 0, 0.35, false, 0.0}, out);
        const int first = out.VertexCount();
        // constData does not detach, so taking the address leaves the storage alone.
        const DVector3D *storage = out.positions.constData();
        extractor.Extract({grid.get(), values.get(), 0, 0.3, false, 0.0}, out);
        QVERIFY(out.VertexCount() > 0 && out.VertexCount() < first);
        QCOMPARE(out.positions.constData(), storage);
        // A new extractor and a new output show that nothing of the first, larger surface stays
        // behind in the reused ones.
        SIsoSurfaceOutput fresh;
        CIsoSurfaceExtractor().Extract({grid.get(), values.get(), 0, 0.3, false, 0.0}, fresh);
        QVERIFY(SameOutput(out, fresh));
    }

    void unstructuredCells_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVector<DVector3D>>("corners");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("isoValue");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<double>("area");
        // The cut meets the three axes at 0.5, an equilateral triangle with side sqrt(0.5). Its
        // area is sqrt(3) / 4 * 0.5 = sqrt(3) / 8, about 0.217.
        QTest::newRow("tetrahedron, one node below") << 10 << kTet << QVector<double>{0, 1, 1, 1} << 0.5 << 1
                                                     << std::sqrt(3.0) / 8.0;
        QTest::newRow("tetrahedron, all above") << 10 << kTet << QVector<double>{1, 1, 1, 1} << 0.5 << 0 << 0.0;
        // Cut through the four edges along z: a square, two fan triangles.
        QTest::newRow("hexahedron, four parallel edges")
            << 17 << kHex << QVector<double>{0, 0, 0, 0, 1, 1, 1, 1} << 0.25 << 2 << 1.0;
        // The same hexahedron with a ninth node: too many nodes, never cut.
        QTest::newRow("nine nodes") << 17 << (kHex + QVector<DVector3D>{{0.5, 0.5, 0.5}})
                                    << QVector<double>{0, 0, 0, 0, 1, 1, 1, 1, 0.5} << 0.25 << 0 << 0.0;
        // A record shorter than its type has no nodes for the type's edges.
        QTest::newRow("hexahedron record of four nodes")
            << 17 << kTet << QVector<double>{0, 1, 1, 1} << 0.5 << 0 << 0.0;
        // The values do straddle 0.5, so the empty result comes from the cell's type and not from
        // its values.
        QTest::newRow("triangle face is no volume cell")
            << 5 << QVector<DVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}} << QVector<double>{0, 1, 1} << 0.5 << 0
            << 0.0;
    }

    void unstructuredCells()
    {
        QFETCH(int, code);
        QFETCH(QVector<DVector3D>, corners);
        QFETCH(QVector<double>, values);
        QFETCH(double, isoValue);
        QFETCH(int, triangles);
        QFETCH(double, area);
        CLoadedGrid loaded(OneCell(code, corners));
        auto solution = MakeNodeValues(values);
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({&loaded.grid, solution.get(), 2, isoValue, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 3 * triangles);
        // The area catches what the count cannot: two triangles of a square that overlap, or leave
        // a gap, would not add up to 1.
        QVERIFY(std::abs(Area(out) - area) < 1e-12);
        for (int v = 0; v < out.VertexCount(); ++v) {
            // Nodes as (n, 0, 0); the vertex is the stored blend of the two.
            QCOMPARE(out.fromNodes[v].y, qint64(0));
            QCOMPARE(out.toNodes[v].z, qint64(0));
            // Node numbers start at 0 here and index corners and values directly, although the
            // solution itself counts its nodes from 1.
            const double w = out.weights[v];
            const DVector3D blend =
                corners[int(out.fromNodes[v].x)] * w + corners[int(out.toNodes[v].x)] * (1.0 - w);
            QVERIFY((blend - out.positions[v]).Length() < 1e-12);
            // The weight that places the vertex must also blend the node values to the ISO value:
            // with values 0 and 1 and a cut at 0.25, w = 0.75 gives 0 * 0.75 + 1 * 0.25.
            QVERIFY(std::abs(values[int(out.fromNodes[v].x)] * w + values[int(out.toNodes[v].x)] * (1.0 - w)
                             - isoValue) < 1e-12);
        }
    }

    // The tetrahedron's one triangle: its three vertices on the edges from node 0.
    void tetrahedronTriangleFromTheFirstNode()
    {
        CLoadedGrid loaded(OneCell(10, kTet));
        auto solution = MakeNodeValues({0, 1, 1, 1});
        SIsoSurfaceOutput out;
        CIsoSurfaceExtractor().Extract({&loaded.grid, solution.get(), 2, 0.25, false, 0.0}, out);
        QCOMPARE(out.VertexCount(), 3);
        QSet<qint64> others;
        for (int v = 0; v < 3; ++v) {
            // An edge may be stored in either direction, so node 0 is looked for as the smaller
            // end and the other node as the larger.
            QCOMPARE(qMin(out.fromNodes[v].x, out.toNodes[v].x), qint64(0));
            others.insert(qMax(out.fromNodes[v].x, out.toNodes[v].x));
            // The three edges from node 0 have length 1 and values from 0 to 1, so each vertex
            // lies 0.25 from the origin.
            QCOMPARE(out.positions[v].Length(), 0.25);
        }
        // A set of all three far nodes proves that the vertices lie on three different edges.
        QCOMPARE(others, QSet<qint64>({1, 2, 3}));
    }

    // f = |x - c| cut at R: area and distance from c converge at second order.
    void analyticSphere_data()
    {
        QTest::addColumn<bool>("structured");
        QTest::newRow("curvilinear block") << true;
        QTest::newRow("tetrahedral mesh") << false;
    }

    void analyticSphere()
    {
        QFETCH(bool, structured);
        // Each size doubles the one before, which halves the cell width. The log2 of the error
        // ratio is then the order of convergence: a quarter of the error means order 2.
        const QVector<int> sizes = structured ? QVector<int>{16, 32, 64} : QVector<int>{12, 24, 48};
        QVector<SSphereErrors> errors;
        for (int n : sizes) {
            const SIsoSurfaceOutput out = structured ? StructuredSphere(n) : TetrahedralSphere(n);
            QVERIFY(out.VertexCount() > 0);
            errors.append(SphereErrors(out));
        }
        // Starts at 1 because each order compares a mesh with the next coarser one.
        for (int r = 1; r < errors.size(); ++r) {
            const double areaOrder = std::log2(errors[r - 1].area / errors[r].area);
            const double distanceOrder = std::log2(errors[r - 1].distance / errors[r].distance);
            qInfo("n %d: area error %.3g (order %.2f), distance error %.3g (order %.2f)", sizes[r], errors[r].area,
                  areaOrder, errors[r].distance, distanceOrder);
            // Per doubling, the distance error must shrink by more than 2^1.7, about 3.2, and the
            // area error by more than 2^1.5, about 2.8. Both limits lie below the ideal factor of
            // 4, which finite meshes need not reach.
            QVERIFY2(distanceOrder > 1.7, qPrintable(QString::number(distanceOrder)));
            QVERIFY2(areaOrder > 1.5, qPrintable(QString::number(areaOrder)));
        }
        // A good order alone could still go with large errors, so the finest mesh must also meet
        // absolute limits.
        QVERIFY(errors.last().area < 0.01);
        QVERIFY(errors.last().distance < 1e-3);
    }
};

// The tests need no windows, so the main function creates a QCoreApplication. The moc file is
// included after the class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestIsoSurfaceExtractor)
#include "tst_isosurfaceextractor.moc"
