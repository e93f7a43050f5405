// Gradient fields: index-space differences through the inverse metric on
// structured blocks and plates, weighted least squares on unstructured
// neighbourhoods, and the storage rules of the field.
#include "solution/gradient/gradientfield.h"

#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <vector>

namespace {

using Mapping = std::function<DVector3D(double i, double j, double k)>;

// Node coordinates as three parallel arrays with i running fastest, then j, then k: node (i, j, k)
// sits at i + ni * (j + nj * k). They go to Compute as raw pointers, so each must hold Count()
// values.
struct SBlock
{
    qint64 ni = 0, nj = 0, nk = 0;
    std::vector<double> x, y, z;
    qint64 Count() const { return ni * nj * nk; }
};

SBlock GradientFieldMakeBlock(qint64 ni, qint64 nj, qint64 nk, const Mapping &map)
{
    SBlock b;
    b.ni = ni, b.nj = nj, b.nk = nk;
    // Nodes are appended, so the nesting order is the storage order: with ni = 4 and nj = 3, node
    // (1, 2, 1) becomes number 1 + 4 * (2 + 3 * 1) = 21.
    for (qint64 k = 0; k < nk; ++k)
        for (qint64 j = 0; j < nj; ++j)
            for (qint64 i = 0; i < ni; ++i) {
                const DVector3D p = map(double(i), double(j), double(k));
                b.x.push_back(p.x), b.y.push_back(p.y), b.z.push_back(p.z);
            }
    return b;
}

// The gradient of a*x + c*y + d*z is (a, c, d) at every node, however the grid is bent, so tests
// can compare with constants. Values come from the stored coordinates: call it after nodes have
// been moved.
std::vector<double> Linear(const SBlock &b, double a, double c, double d)
{
    std::vector<double> f(size_t(b.Count()));
    for (size_t n = 0; n < f.size(); ++n)
        f[n] = a * b.x[n] + c * b.y[n] + d * b.z[n];
    return f;
}

// A sheared, bent block: no grid line is straight or axis-aligned.
DVector3D Curvilinear(double i, double j, double k)
{
    // Each coordinate depends on all three indices, so the cross terms of the metric matter.
    // Dropping them would go unnoticed on a rectangular grid but not here.
    return DVector3D(i + 0.3 * std::sin(0.7 * j) + 0.1 * k * k, 0.8 * j + 0.2 * i + 0.15 * std::cos(k + i),
                     1.1 * k + 0.05 * i * j);
}

// Absolute tolerance per component, which suits expected values of order one. A NaN in either
// vector gives false, since comparisons with NaN are false.
bool Near(const DVector3D &a, const DVector3D &b, double tolerance = 1e-9)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Seventeen significant digits identify a double uniquely, so a failure message shows errors just
// above the tolerance.
QString Text(const DVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.z, 0, 'g', 17);
}

} // namespace

class TestGradientField : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void linearFieldIsExactEverywhere_data();
    void linearFieldIsExactEverywhere();
    void degenerateCellsGiveZero();
    void nullComponentGivesZero();
    void refusesBadInput();
    void storageRules();
    void allocationFailureIsFalse();
    void resultDoesNotDependOnThreads();
    void leastSquaresIsExactForLinearFields();
    void collinearNeighboursGiveDirectionalDerivative();
    void isolatedAndCoincidentNeighbours();
    void unstructuredRefusesBadInput();
};

// A plate's nodes say nothing about change across it, so the expected gradient is (2, 3, -1) with
// the constant coordinate's component set to zero. Lines and single points are expected to give
// zero altogether.
void TestGradientField::linearFieldIsExactEverywhere_data()
{
    QTest::addColumn<qint64>("ni");
    QTest::addColumn<qint64>("nj");
    QTest::addColumn<qint64>("nk");
    QTest::addColumn<int>("plane"); // 3: volume; else the constant coordinate of the plate
    QTest::addColumn<DVector3D>("expected");
    QTest::newRow("curvilinear volume") << qint64(6) << qint64(5) << qint64(4) << 3 << DVector3D(2, 3, -1);
    // With two nodes per direction every node is an end node, so the result rests on one-sided
    // differences alone.
    QTest::newRow("two-node volume") << qint64(2) << qint64(2) << qint64(2) << 3 << DVector3D(2, 3, -1);
    QTest::newRow("plate z = const") << qint64(6) << qint64(5) << qint64(1) << 2 << DVector3D(2, 3, 0);
    QTest::newRow("plate y = const") << qint64(6) << qint64(1) << qint64(5) << 1 << DVector3D(2, 0, -1);
    QTest::newRow("plate x = const") << qint64(1) << qint64(6) << qint64(5) << 0 << DVector3D(0, 3, -1);
    // Structured lines give zero, not the derivative along the line; the least-squares field
    // differs here, see collinearNeighboursGiveDirectionalDerivative.
    QTest::newRow("line along i") << qint64(7) << qint64(1) << qint64(1) << 3 << DVector3D(0, 0, 0);
    QTest::newRow("line along k") << qint64(1) << qint64(1) << qint64(7) << 3 << DVector3D(0, 0, 0);
    QTest::newRow("single point") << qint64(1) << qint64(1) << qint64(1) << 3 << DVector3D(0, 0, 0);
}

void TestGradientField::linearFieldIsExactEverywhere()
{
    QFETCH(qint64, ni);
    QFETCH(qint64, nj);
    QFETCH(qint64, nk);
    QFETCH(int, plane);
    QFETCH(DVector3D, expected);
    // A plate keeps the curvilinear in-plane layout and lies in its plane.
    const SBlock b = GradientFieldMakeBlock(ni, nj, nk, [plane](double i, double j, double k) {
        // Plates x = const and y = const feed their two running indices to Curvilinear as i and j,
        // which keeps them bent within the plane. The constant coordinate only adds a fixed offset
        // to f, for example 2 * 4 = 8 at x = 4, and so leaves the gradient alone.
        DVector3D p = Curvilinear(i, j, k);
        if (plane == 0) // (j, k) -> (y, z)
            p = DVector3D(4.0, Curvilinear(j, k, 0).x, Curvilinear(j, k, 0).y);
        else if (plane == 1) // (i, k) -> (x, z)
            p = DVector3D(Curvilinear(i, k, 0).x, -2.0, Curvilinear(i, k, 0).y);
        else if (plane == 2)
            p.z = 0.5;
        return p;
    });
    const std::vector<double> f = Linear(b, 2, 3, -1);
    const double *components[] = {f.data()};
    CStructuredGradientField field;
    QVERIFY(field.Compute(ni, nj, nk, b.x.data(), b.y.data(), b.z.data(), components, 1));
    QCOMPARE(field.GetDimensions(), IVector3D(ni, nj, nk));
    QCOMPARE(field.GetNodeCount(), b.Count());
    for (qint64 n = 0; n < b.Count(); ++n) {
        DVector3D g;
        field.GetGradient(n, 0, g);
        QVERIFY2(Near(g, expected), qPrintable(QStringLiteral("node %1: %2").arg(n).arg(Text(g))));
    }
}

// A collapsed cell has no usable metric. The nodes that depend on it must read zero rather than
// infinity or NaN, while their neighbours stay exact.
void TestGradientField::degenerateCellsGiveZero()
{
    // Grid lines j = 1 and j = 2 (the last) coincide: the one-sided
    // difference at j = 2 has zero length, the central one at j = 1 not.
    SBlock b = GradientFieldMakeBlock(4, 3, 3, Curvilinear);
    for (qint64 k = 0; k < 3; ++k)
        for (qint64 i = 0; i < 4; ++i) {
            // The storage formula with ni = 4 and nj = 3: for i = 0, k = 0 node 8 is moved onto
            // node 4.
            const size_t from = size_t(i + 4 * (1 + 3 * k)), to = size_t(i + 4 * (2 + 3 * k));
            b.x[to] = b.x[from], b.y[to] = b.y[from], b.z[to] = b.z[from];
        }
    // Evaluated after the move, so the values are linear in the final coordinates and coincident
    // nodes carry equal values.
    const std::vector<double> f = Linear(b, 2, 3, -1);
    const double *components[] = {f.data()};
    CStructuredGradientField field;
    QVERIFY(field.Compute(4, 3, 3, b.x.data(), b.y.data(), b.z.data(), components, 1));
    for (qint64 n = 0; n < b.Count(); ++n) {
        DVector3D g;
        field.GetGradient(n, 0, g);
        // Undoes the storage formula: node 20 gives 20 / 4 = 5 and 5 % 3 = 2, a node on the
        // collapsed line.
        const qint64 j = (n / 4) % 3;
        if (j == 2)
            QCOMPARE(g, DVector3D());
        else
            QVERIFY2(Near(g, DVector3D(2, 3, -1)), qPrintable(QStringLiteral("node %1: %2").arg(n).arg(Text(g))));
    }

    // A plate whose i lines 0 and 1 coincide: i = 0 uses the zero-length
    // one-sided difference.
    SBlock plate = GradientFieldMakeBlock(3, 3, 1, [](double i, double j, double) { return DVector3D(i, j, 0); });
    // Each row ends up with x = 0, 0, 2. At j = 0 the values are 0, 0, 4, so both the central
    // difference at i = 1 and the one-sided one at i = 2 give 4 / 2 = 2, while i = 0 spans no
    // length.
    for (qint64 j = 0; j < 3; ++j) {
        const size_t a = size_t(0 + 3 * j), c = size_t(1 + 3 * j);
        plate.x[c] = plate.x[a], plate.y[c] = plate.y[a];
    }
    const std::vector<double> pf = Linear(plate, 2, 3, -1);
    const double *plateComponents[] = {pf.data()};
    CStructuredGradientField plateField;
    QVERIFY(plateField.Compute(3, 3, 1, plate.x.data(), plate.y.data(), plate.z.data(), plateComponents, 1));
    for (qint64 j = 0; j < 3; ++j) {
        DVector3D g;
        plateField.GetGradient(0 + 3 * j, 0, g); // one-sided to the coincident node
        QCOMPARE(g, DVector3D());
        plateField.GetGradient(1 + 3 * j, 0, g); // central: spans a real cell
        QVERIFY2(Near(g, DVector3D(2, 3, 0)), qPrintable(Text(g)));
        plateField.GetGradient(2 + 3 * j, 0, g);
        QVERIFY2(Near(g, DVector3D(2, 3, 0)), qPrintable(Text(g)));
    }
}

void TestGradientField::nullComponentGivesZero()
{
    const SBlock b = GradientFieldMakeBlock(4, 3, 3, Curvilinear);
    const std::vector<double> f = Linear(b, 2, 3, -1);
    const std::vector<double> h = Linear(b, -1, 0.5, 4);
    // A null entry is accepted and keeps its slot, so the component after it is still number 2.
    // The third field has its own coefficients, which exposes a mix-up between slots.
    const double *components[] = {f.data(), nullptr, h.data()};
    CStructuredGradientField field;
    QVERIFY(field.Compute(4, 3, 3, b.x.data(), b.y.data(), b.z.data(), components, 3));
    QCOMPARE(field.GetComponentCount(), 3);
    for (qint64 n = 0; n < b.Count(); ++n) {
        DVector3D g;
        field.GetGradient(n, 0, g);
        QVERIFY(Near(g, DVector3D(2, 3, -1)));
        field.GetGradient(n, 1, g);
        QCOMPARE(g, DVector3D());
        field.GetGradient(n, 2, g);
        QVERIFY(Near(g, DVector3D(-1, 0.5, 4)));
        // Array 3c + d holds component c's derivative along d.
        QCOMPARE(field.GetDerivativeArray(2, 1)[n], g.y);
    }
}

void TestGradientField::refusesBadInput()
{
    const SBlock b = GradientFieldMakeBlock(3, 3, 3, Curvilinear);
    const std::vector<double> f = Linear(b, 1, 1, 1);
    const double *components[] = {f.data()};
    CStructuredGradientField field;
    // A successful run comes first so that the refusal after it has something to clear.
    QVERIFY(field.Compute(3, 3, 3, b.x.data(), b.y.data(), b.z.data(), components, 1));
    QVERIFY(field.IsReady());
    // Each refusal clears what was there.
    QVERIFY(!field.Compute(0, 3, 3, b.x.data(), b.y.data(), b.z.data(), components, 1));
    QVERIFY(!field.IsReady());
    QVERIFY(!field.Compute(3, 3, 3, nullptr, b.y.data(), b.z.data(), components, 1));
    QVERIFY(!field.Compute(3, 3, 3, b.x.data(), b.y.data(), b.z.data(), nullptr, 1));
    QVERIFY(!field.Compute(3, 3, 3, b.x.data(), b.y.data(), b.z.data(), components, 0));
    // The node count would be 2^82, which does not fit in qint64. Compute has to notice this
    // before it trusts the product or reads the arrays, which hold just 27 nodes.
    QVERIFY(!field.Compute(qint64(1) << 40, qint64(1) << 40, 4, b.x.data(), b.y.data(), b.z.data(), components, 1));
    QCOMPARE(field.GetNodeCount(), qint64(0));
    QCOMPARE(field.GetMemorySize(), qint64(0));
}

void TestGradientField::storageRules()
{
    const SBlock b = GradientFieldMakeBlock(10, 10, 10, Curvilinear);
    const std::vector<double> f = Linear(b, 2, 3, -1);
    const double *components[] = {f.data(), f.data(), f.data()};
    CStructuredGradientField field;
    QVERIFY(field.Compute(10, 10, 10, b.x.data(), b.y.data(), b.z.data(), components, 3));
    // 1000 nodes * 3 components * 3 directions * 8 bytes per double = 72000.
    QCOMPARE(field.GetMemorySize(), qint64(72000));
    // Non-zero starting values show that an index out of range writes zero to the output instead
    // of leaving it untouched. Node 1000 and component 3 are the first ones past the end; node 999
    // of component 2, read below, is the last valid one.
    DVector3D g(9, 9, 9);
    field.GetGradient(-1, 0, g);
    QCOMPARE(g, DVector3D());
    g = DVector3D(9, 9, 9);
    field.GetGradient(1000, 0, g);
    QCOMPARE(g, DVector3D());
    g = DVector3D(9, 9, 9);
    field.GetGradient(0, 3, g);
    QCOMPARE(g, DVector3D());
    field.GetGradient(999, 2, g);
    QVERIFY(Near(g, DVector3D(2, 3, -1)));
    QVERIFY(!field.GetDerivativeArray(3, 0));
    QVERIFY(!field.GetDerivativeArray(0, 3));
    QVERIFY(!field.GetDerivativeArray(-1, 0));
    QVERIFY(field.GetDerivativeArray(2, 2));
    field.Clear();
    QVERIFY(!field.IsReady());
    QVERIFY(!field.GetDerivativeArray(0, 0));
    field.GetGradient(0, 0, g);
    QCOMPARE(g, DVector3D());
}

void TestGradientField::allocationFailureIsFalse()
{
    CStructuredGradientField field;
    QVERIFY(!field.Allocate(0, 1));
    QVERIFY(!field.Allocate(1, 0));
    QVERIFY(field.Allocate(4, 2));
    // Two components need 2 * 3 = 6 arrays of 4 doubles, 192 bytes.
    QCOMPARE(field.GetMemorySize(), qint64(8 * 6 * 4));
    // Far beyond any address space: refused without an exception, and the
    // field is left empty.
    QVERIFY(!field.Allocate(qint64(1) << 55, 3));
    // The field held arrays from Allocate(4, 2) until now, so these checks show that a failed
    // allocation drops the old contents too.
    QVERIFY(!field.IsReady());
    QCOMPARE(field.GetComponentCount(), 0);
    // Here even the byte count, 24 times the largest qint64, overflows, so it cannot be found by
    // plain multiplication.
    QVERIFY(!field.Allocate(std::numeric_limits<qint64>::max(), 1));
}

void TestGradientField::resultDoesNotDependOnThreads()
{
    // Rows are shared out to threads; every node must come out identical.
    const SBlock b = GradientFieldMakeBlock(37, 61, 29, Curvilinear);
    // A curved field gives different gradients from node to node, so a row written to the wrong
    // place shows up. With a linear field the rows would look alike.
    std::vector<double> f(size_t(b.Count()));
    for (size_t n = 0; n < f.size(); ++n)
        f[n] = std::sin(b.x[n]) * std::cos(0.3 * b.y[n]) + b.z[n] * b.z[n];
    const double *components[] = {f.data()};
    QThreadPool *pool = QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its thread limit is put back after the
    // two runs.
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    CStructuredGradientField one;
    QVERIFY(one.Compute(b.ni, b.nj, b.nk, b.x.data(), b.y.data(), b.z.data(), components, 1));
    pool->setMaxThreadCount(6);
    CStructuredGradientField many;
    QVERIFY(many.Compute(b.ni, b.nj, b.nk, b.x.data(), b.y.data(), b.z.data(), components, 1));
    pool->setMaxThreadCount(before);
    // Compares bits, with no tolerance: the arithmetic for a node must not depend on how the rows
    // were split, as a sum carried from row to row would.
    for (int d = 0; d < 3; ++d)
        QVERIFY(std::memcmp(one.GetDerivativeArray(0, d), many.GetDerivativeArray(0, d),
                            size_t(b.Count()) * sizeof(double)) == 0);
}

namespace {

// Symmetric adjacency lists from undirected edges.
struct SAdjacency
{
    // The neighbours of node n are neighbours[offsets[n]] up to but not including
    // neighbours[offsets[n + 1]]. There is one more offset than nodes; the first is 0 and the last
    // is the length of the neighbour list.
    std::vector<qint64> offsets, neighbours;
};

// Enters each edge at both ends. Three nodes with edges {0, 1} and {0, 2} give offsets 0, 2, 3, 4
// and neighbours 1, 2, 0, 0. Edge ends must lie below the node count, and repeated edges stay
// repeated.
SAdjacency FromEdges(qint64 nodes, const std::vector<std::pair<qint64, qint64>> &edges)
{
    // Written as static_cast because lists(size_t(nodes)) would declare a function with a
    // parameter called nodes.
    std::vector<std::vector<qint64>> lists(static_cast<size_t>(nodes));
    for (const auto &e : edges) {
        lists[size_t(e.first)].push_back(e.second);
        lists[size_t(e.second)].push_back(e.first);
    }
    SAdjacency a;
    a.offsets.push_back(0);
    for (auto &list : lists) {
        std::sort(list.begin(), list.end());
        a.neighbours.insert(a.neighbours.end(), list.begin(), list.end());
        a.offsets.push_back(qint64(a.neighbours.size()));
    }
    return a;
}

} // namespace

void TestGradientField::leastSquaresIsExactForLinearFields()
{
    // Irregular points; each joined to its next few in a ring, which gives
    // every node neighbours in three independent directions.
    const qint64 nodes = 40;
    std::vector<double> x, y, z;
    for (qint64 n = 0; n < nodes; ++n) {
        x.push_back(std::cos(0.7 * n) * (1 + 0.1 * n));
        y.push_back(std::sin(1.3 * n) + 0.05 * n);
        z.push_back(std::cos(0.37 * n * n));
    }
    std::vector<std::pair<qint64, qint64>> edges;
    // Adding steps of 1 to 3 forward is enough, since FromEdges mirrors them: every node gets the
    // six neighbours n - 3 to n + 3 around the ring, without repeats because 40 nodes exceed that
    // span.
    for (qint64 n = 0; n < nodes; ++n)
        for (qint64 s = 1; s <= 3; ++s)
            edges.push_back({n, (n + s) % nodes});
    const SAdjacency adjacency = FromEdges(nodes, edges);
    std::vector<double> f(static_cast<size_t>(nodes)), h(static_cast<size_t>(nodes));
    for (size_t n = 0; n < f.size(); ++n) {
        // The constant 7 must drop out, as a gradient depends on differences between nodes.
        f[n] = 2 * x[n] + 3 * y[n] - z[n] + 7;
        h[n] = -x[n] + 0.25 * z[n];
    }
    const double *components[] = {f.data(), nullptr, h.data()};
    CUnstructuredGradientField field;
    QVERIFY(field.Compute(nodes, x.data(), y.data(), z.data(), components, 3, adjacency.offsets.data(),
                          adjacency.neighbours.data()));
    for (qint64 n = 0; n < nodes; ++n) {
        DVector3D g;
        field.GetGradient(n, 0, g);
        QVERIFY2(Near(g, DVector3D(2, 3, -1), 1e-8), qPrintable(Text(g)));
        field.GetGradient(n, 1, g);
        QCOMPARE(g, DVector3D());
        field.GetGradient(n, 2, g);
        QVERIFY2(Near(g, DVector3D(-1, 0, 0.25), 1e-8), qPrintable(Text(g)));
    }
}

void TestGradientField::collinearNeighboursGiveDirectionalDerivative()
{
    // Node 0 at (1, 1, 1) with neighbours on the line through it along
    // (1, 2, 2)/3; node 1 in a plane (neighbours in the x-y plane only).
    const std::vector<double> x = {1, 2, 0, 4, 10, 11, 10, 9};
    const std::vector<double> y = {1, 3, -1, 7, 10, 10, 12, 9};
    const std::vector<double> z = {1, 3, -1, 7, 5, 5, 5, 5};
    // Two separate stars, centred on nodes 0 and 4. The offsets from node 0 are 1, -1 and 3 times
    // (1, 2, 2); those from node 4 are (1, 0, 0), (0, 2, 0) and (-1, -1, 0).
    const SAdjacency adjacency = FromEdges(8, {{0, 1}, {0, 2}, {0, 3}, {4, 5}, {4, 6}, {4, 7}});
    std::vector<double> f(8);
    for (size_t n = 0; n < 8; ++n)
        f[n] = 2 * x[n] + 3 * y[n] - z[n];
    const double *components[] = {f.data()};
    CUnstructuredGradientField field;
    QVERIFY(field.Compute(8, x.data(), y.data(), z.data(), components, 1, adjacency.offsets.data(),
                          adjacency.neighbours.data()));
    // Along u = (1, 2, 2)/3 the derivative is (2 + 6 - 2)/3 = 2, so g = 2u.
    DVector3D g;
    // The neighbours fix the slope along the line and leave the rest open. The expected answer is
    // the smallest vector that fits, with nothing across the line.
    field.GetGradient(0, 0, g);
    QVERIFY2(Near(g, DVector3D(2.0 / 3, 4.0 / 3, 4.0 / 3), 1e-9), qPrintable(Text(g)));
    // In the plane z = 5 the in-plane part (2, 3) is found and 0 across it.
    field.GetGradient(4, 0, g);
    QVERIFY2(Near(g, DVector3D(2, 3, 0), 1e-9), qPrintable(Text(g)));
}

void TestGradientField::isolatedAndCoincidentNeighbours()
{
    // Node 0 has no neighbours; node 1's only neighbour sits on top of it;
    // node 3 lists itself, one out of range and a normal neighbour.
    const std::vector<double> x = {0, 1, 1, 5, 6};
    const std::vector<double> y = {0, 1, 1, 5, 5};
    const std::vector<double> z = {0, 1, 1, 5, 5};
    // Node 0 owns the empty range 0 to 0, node 1 the entry 2, node 2 the entry 1, node 3 the
    // entries 3, 99, 4 and node 4 the entry 3. With five nodes, 99 has to be skipped before its
    // coordinates are read.
    const std::vector<qint64> offsets = {0, 0, 1, 2, 5, 6};
    const std::vector<qint64> neighbours = {2, 1, 3, 99, 4, 3};
    // Coincident nodes 1 and 2 differ in value, 2 against 3, yet must give zero instead of
    // dividing by zero distance. Node 3 is left with node 4, one unit away in x: (6 - 4) / 1 = 2.
    std::vector<double> f = {1, 2, 3, 4, 6};
    const double *components[] = {f.data()};
    CUnstructuredGradientField field;
    QVERIFY(field.Compute(5, x.data(), y.data(), z.data(), components, 1, offsets.data(), neighbours.data()));
    DVector3D g;
    for (qint64 n : {0, 1, 2}) {
        field.GetGradient(n, 0, g);
        QCOMPARE(g, DVector3D());
    }
    field.GetGradient(3, 0, g);
    QVERIFY2(Near(g, DVector3D(2, 0, 0)), qPrintable(Text(g)));
}

void TestGradientField::unstructuredRefusesBadInput()
{
    const std::vector<double> p = {0, 1};
    const std::vector<qint64> offsets = {0, 1, 2};
    // The last offset is the total number of neighbours. It is 0 here, so a null list is
    // acceptable, whereas offsets ends in 2 and a null list is refused.
    const std::vector<qint64> noEdges = {0, 0, 0};
    const std::vector<qint64> neighbours = {1, 0};
    const double *components[] = {p.data()};
    CUnstructuredGradientField field;
    QVERIFY(!field.Compute(0, p.data(), p.data(), p.data(), components, 1, offsets.data(), neighbours.data()));
    QVERIFY(!field.Compute(2, p.data(), nullptr, p.data(), components, 1, offsets.data(), neighbours.data()));
    QVERIFY(!field.Compute(2, p.data(), p.data(), p.data(), components, 1, nullptr, neighbours.data()));
    QVERIFY(!field.Compute(2, p.data(), p.data(), p.data(), components, 0, offsets.data(), neighbours.data()));
    QVERIFY(!field.Compute(2, p.data(), p.data(), p.data(), nullptr, 1, offsets.data(), neighbours.data()));
    QVERIFY(!field.Compute(2, p.data(), p.data(), p.data(), components, 1, offsets.data(), nullptr));
    // No edges at all needs no neighbour list: every gradient is zero.
    QVERIFY(field.Compute(2, p.data(), p.data(), p.data(), components, 1, noEdges.data(), nullptr));
    DVector3D g(1, 1, 1);
    field.GetGradient(1, 0, g);
    QCOMPARE(g, DVector3D());
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in a source file and moc's output needs its full
// definition.
QTEST_GUILESS_MAIN(TestGradientField)
#include "tst_gradientfield.moc"
