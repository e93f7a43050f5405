// Geometric queries of a structured block: cell centres, samples,
// handedness, ranges and boxes, revolution, normals and point location.

#include "grid/gridsearchtree.h"
#include "grid/structuredblock.h"

#include "gridtestutil.h"
#include "searchtestgrids.h"

#include "grid/gridaxis.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A quarter annulus: r from 1 to 2 along i, angle 0 to 90 degrees along j,
// z from 0 to 1 along k.
PointFunction QuarterAnnulus(const IVector3D &dims)
{
    return [dims](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + double(i - 1) / double(dims.x - 1);
        const double t = M_PI / 2.0 * double(j - 1) / double(dims.y - 1);
        const double z = double(k - 1) / double(dims.z - 1);
        return DVector3D(r * std::cos(t), r * std::sin(t), z + 0.1 * r * r);
    };
}

// The trilinear image of natural coordinates in [-1, 1]^3 of cell (i, j, k).
DVector3D Trilinear(IGrid *grid, qint64 i, qint64 j, qint64 k, double xi, double eta, double zeta)
{
    DVector3D p;
    for (int c = 0; c < 8; ++c) {
        const double wx = (c & 1) ? (1 + xi) : (1 - xi);
        const double wy = (c & 2) ? (1 + eta) : (1 - eta);
        const double wz = (c & 4) ? (1 + zeta) : (1 - zeta);
        p += grid->GetPoint(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1)) * (wx * wy * wz / 8.0);
    }
    return p;
}

// A block FindCell reads through the accessors, as for any view.
class CAccessorBlock : public CGridDoublePrecision
{
};

// The cells' corner bounds widened by 1e-9 of their extent plus 1e-12 of
// their magnitude, worked out once per block: FindCell skips a cell whose
// bounds do not hold the point, which matters only where the cell test
// accepts a point without converging. The walk below asks for them for
// every point, most of a row's time when they were read from the corners
// each time.
class CGridGeometryCornerBounds
{
public:
    explicit CGridGeometryCornerBounds(IGrid *grid) : m_grid(grid), m_dims(grid->GetDimensions())
    {
        // Cells run from 1 to dims - 1 along each axis, a flat side holding one.
        for (int a = 0; a < 3; ++a)
            m_cells[a] = std::max<qint64>(AxisOf(m_dims, a) - 1, 1);
        m_bounds.resize(size_t(m_cells[0] * m_cells[1] * m_cells[2]));
        for (qint64 k = 1; k <= m_cells[2]; ++k)
            for (qint64 j = 1; j <= m_cells[1]; ++j)
                for (qint64 i = 1; i <= m_cells[0]; ++i)
                    m_bounds[size_t(Index(i, j, k))] = Widened(i, j, k);
    }

    // Whether p is beyond the cell's widened bounds.
    bool Outside(const DVector3D &p, qint64 i, qint64 j, qint64 k) const
    {
        const qint64 index = Index(i, j, k);
        const SBounds bounds = index >= 0 ? m_bounds[size_t(index)] : Widened(i, j, k);
        for (int a = 0; a < 3; ++a)
            if (AxisOf(p, a) < bounds.lo[a] || AxisOf(p, a) > bounds.hi[a])
                return true;
        return false;
    }

private:
    struct SBounds
    {
        double lo[3];
        double hi[3];
    };

    // -1 for a cell outside the block.
    qint64 Index(qint64 i, qint64 j, qint64 k) const
    {
        if (i < 1 || j < 1 || k < 1 || i > m_cells[0] || j > m_cells[1] || k > m_cells[2])
            return -1;
        return ((k - 1) * m_cells[1] + (j - 1)) * m_cells[0] + (i - 1);
    }

    SBounds Widened(qint64 i, qint64 j, qint64 k) const
    {
        SBounds bounds;
        for (int a = 0; a < 3; ++a) {
            double lo = AxisOf(m_grid->GetPoint(i, j, k), a), hi = lo;
            for (int c = 1; c < 8; ++c) {
                const double v =
                    AxisOf(m_grid->GetPoint(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1)), a);
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            const double margin = 1e-9 * (hi - lo) + 1e-12 * std::max(std::fabs(lo), std::fabs(hi));
            bounds.lo[a] = lo - margin;
            bounds.hi[a] = hi + margin;
        }
        return bounds;
    }

    IGrid *m_grid;
    IVector3D m_dims;
    qint64 m_cells[3];
    std::vector<SBounds> m_bounds;
};

// The plain search FindCell must agree with: the tree walk, then every cell
// of each leaf in i, j, k order (a flat side holding one layer) by its
// corner bounds and the full cell test.
IVector3D FindCellByWalk(IGrid *grid, const CGridGeometryCornerBounds &bounds, const DVector3D &p)
{
    IVector3D found(-1, -1, -1);
    VisitGridSearchLeaves(grid->GetCellSearchTree(), p, [&](const SGridSearchNode &leaf) {
        for (qint64 i = leaf.lo.x; i < qMax(leaf.hi.x, leaf.lo.x + 1); ++i)
            for (qint64 j = leaf.lo.y; j < qMax(leaf.hi.y, leaf.lo.y + 1); ++j)
                for (qint64 k = leaf.lo.z; k < qMax(leaf.hi.z, leaf.lo.z + 1); ++k)
                    if (!bounds.Outside(p, i, j, k) && grid->IsPointInCell(p, i, j, k)) {
                        found = IVector3D(i, j, k);
                        return true;
                    }
        return false;
    });
    return found;
}

bool Near(const DVector3D &a, const DVector3D &b, double eps = 1e-12)
{
    return (a - b).Length() <= eps;
}

} // namespace

class TestGridGeometry : public QObject
{
    Q_OBJECT

private slots:
    void cellCentre_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<DVector3D>("centre");
        // shape 0: unit lattice; 1: the i-high face of cell (1,1,1) collapsed
        // to (1, 0.5, 0.5); 2: the same but its corners differ by 1e-7.
        QTest::newRow("cube") << IVector3D(3, 3, 3) << 0 << 0.0 << DVector3D(0.5, 0.5, 0.5);
        QTest::newRow("collapsed face, tolerance 0")
            << IVector3D(2, 2, 2) << 1 << 0.0 << DVector3D((4 * 0.0 + 1.0) / 5, (2 * 1.0 + 0.5) / 5, (2 * 1.0 + 0.5) / 5);
        QTest::newRow("nearly collapsed face merged by tolerance")
            << IVector3D(2, 2, 2) << 2 << 1e-6 << DVector3D((4 * 0.0 + 1.0) / 5, (2 * 1.0 + 0.5) / 5, (2 * 1.0 + 0.5) / 5);
        QTest::newRow("flat block") << IVector3D(3, 3, 1) << 0 << 0.0 << DVector3D(0.5, 0.5, 0.0);
    }

    void cellCentre()
    {
        QFETCH(IVector3D, dims);
        QFETCH(int, shape);
        QFETCH(double, tolerance);
        QFETCH(DVector3D, centre);
        auto grid = MakeBlock(dims, [shape](qint64 i, qint64 j, qint64 k) {
            if (shape > 0 && i == 2) {
                const double jitter = shape == 2 ? 1e-7 * double(j + k) : 0.0;
                return DVector3D(1.0, 0.5 + jitter, 0.5);
            }
            return DVector3D(i - 1, j - 1, k - 1);
        });
        QVERIFY(Near(grid->GetCellCentre(1, 1, 1, tolerance), centre, 1e-7));
        DVector3D out;
        grid->GetCellCentre(IVector3D(1, 1, 1), out, tolerance);
        QCOMPARE(out, grid->GetCellCentre(IVector3D(1, 1, 1), tolerance));
        grid->GetCellCentre(1, 1, 1, out, tolerance);
        QCOMPARE(out, grid->GetCellCentre(1, 1, 1, tolerance));
    }

    void sampleIndicesOfThinBlock()
    {
        CGridDoublePrecision grid;
        grid.Init(QString(), 1, IVector3D(9, 5, 1), IVector3D(1, 1, 1), true);
        QVector<IVector3D> expected = {IVector3D(1, 2, 1), IVector3D(9, 1, 1), IVector3D(1, 5, 1),
                                       IVector3D(1, 1, 1), IVector3D(9, 5, 1)};
        for (qint64 i : {1, 4, 7})
            for (qint64 j : {1, 3, 5})
                expected.append(IVector3D(i, j, 1));
        QCOMPARE(grid.GetSampleIndices(), expected);
    }

    void samplePoints()
    {
        auto grid = MakeBlock(IVector3D(9, 5, 8), [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        QCOMPARE(grid->GetSamplePoint(0), DVector3D(1, 1, 1));
        QCOMPARE(grid->GetSamplePoint(1), DVector3D(5, 3, 5));
        QCOMPARE(grid->GetSamplePoint(2), DVector3D(9, 5, 8));
        QCOMPARE(grid->GetSamplePoint(3), DVector3D(3, 3, 7));
        QCOMPARE(grid->GetSamplePoint(5), DVector3D(0, 0, 0));
        QCOMPARE(grid->GetSamplePoints(), (QVector<DVector3D>{DVector3D(1, 1, 1), DVector3D(5, 3, 5),
                                                              DVector3D(9, 5, 8), DVector3D(3, 3, 7)}));
    }

    void handedness_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<double>("kSign");
        QTest::addColumn<IVector3D>("minIndex");
        QTest::addColumn<bool>("right");
        QTest::newRow("lattice") << IVector3D(6, 5, 4) << 1.0 << IVector3D(1, 1, 1) << true;
        QTest::newRow("k mirrored") << IVector3D(6, 5, 4) << -1.0 << IVector3D(1, 1, 1) << false;
        QTest::newRow("flat, k mirrored") << IVector3D(6, 5, 1) << -1.0 << IVector3D(1, 1, 1) << true;
        QTest::newRow("shifted minimum") << IVector3D(6, 5, 4) << -1.0 << IVector3D(0, 0, 0) << true;
    }

    void handedness()
    {
        QFETCH(IVector3D, dims);
        QFETCH(double, kSign);
        auto grid = MakeBlock(dims, [kSign](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j * j, kSign * k); });
        QFETCH(IVector3D, minIndex);
        grid->SetMinIndex(minIndex);
        QTEST(grid->IsRightHanded(), "right");
    }

    void coordinateRanges()
    {
        const IVector3D dims(7, 6, 5);
        auto grid = MakeBlock(dims, QuarterAnnulus(dims));
        const double big = std::numeric_limits<double>::max();
        QCOMPARE(grid->GetCoordinateRange(0, false), QPointF(big, -big));
        const QPointF x = grid->GetCoordinateRange(0, true);
        QVERIFY(qAbs(x.x() - 0.0) < 1e-12); // r cos 90 degrees
        QCOMPARE(x.y(), 2.0);
        // x is largest at r = 2, angle 0: the first such point is k = 1.
        QCOMPARE(grid->GetMaximumIJK(0), IVector3D(7, 1, 1));
        QCOMPARE(grid->GetMinimumIJK(2), IVector3D(1, 1, 1));
        QCOMPARE(grid->GetMaximumIJK(2), IVector3D(7, 1, 5));
        QCOMPARE(grid->GetCoordinateRange(2, false), QPointF(0.1, 1.4));

        // The face scan of CGrid finds the same extremes from the surface.
        std::array<QPointF, 3> linear;
        for (int a = 0; a < 3; ++a)
            linear[a] = grid->GetCoordinateRange(a, false);
        grid->CGrid::ComputeCoordinateRanges();
        for (int a = 0; a < 3; ++a)
            QCOMPARE(grid->GetCoordinateRange(a, false), linear[a]);

        grid->SetCoordinateRange(1, QPointF(-5, 5));
        QCOMPARE(grid->GetCoordinateRange(1, true), QPointF(-5, 5));
    }

    void boundingBox()
    {
        auto point = MakeBlock(IVector3D(1, 1, 1), [](qint64, qint64, qint64) { return DVector3D(1, 2, 3); });
        DVector3D lo, hi;
        point->GetBoundingBox(IVector3D(1, 1, 1), IVector3D(1, 1, 1), lo, hi, 0.5);
        QCOMPARE(lo, DVector3D(0.5, 1.5, 2.5));
        QCOMPARE(hi, DVector3D(1.5, 2.5, 3.5));

        const IVector3D dims(7, 6, 5);
        auto grid = MakeBlock(dims, QuarterAnnulus(dims));
        grid->GetBoundingBox(IVector3D(1, 1, 1), IVector3D(7, 6, 5), lo, hi, 0.0);
        QVERIFY(Near(lo, DVector3D(0, 0, 0.1)));
        QVERIFY(Near(hi, DVector3D(2, 2, 1.4)));
        const QPointF along = grid->GetProjectedRange(DVector3D(0, 0, 1), IVector3D(1, 1, 1), IVector3D(7, 6, 5));
        QCOMPARE(along, QPointF(0.1, 1.4));
    }

    void revolution_data()
    {
        QTest::addColumn<bool>("asDouble");
        QTest::newRow("double") << true;
        QTest::newRow("float") << false;
    }

    void revolution()
    {
        QFETCH(bool, asDouble);
        const IVector3D dims(5, 3, 1);
        auto grid = MakeBlock(dims, [](qint64 i, qint64 j, qint64) { return DVector3D(i, 1.0 + j, 0); });
        QVERIFY(grid->BuildRevolvedCoordinates(0, 8, asDouble));
        const IVector3D n(5, 3, 9);
        auto read = [&](qint64 i, qint64 j, qint64 k) {
            const qint64 at = ((k - 1) * n.y + (j - 1)) * n.x + (i - 1);
            if (asDouble)
                return DVector3D(grid->GetRevolvedDoubleCoordinates(0)[at], grid->GetRevolvedDoubleCoordinates(1)[at],
                                 grid->GetRevolvedDoubleCoordinates(2)[at]);
            return DVector3D(grid->GetRevolvedFloatCoordinates(0)[at], grid->GetRevolvedFloatCoordinates(1)[at],
                             grid->GetRevolvedFloatCoordinates(2)[at]);
        };
        QVERIFY(asDouble ? grid->GetRevolvedFloatCoordinates(0) == nullptr
                         : grid->GetRevolvedDoubleCoordinates(0) == nullptr);
        for (qint64 j = 1; j <= 3; ++j) {
            for (qint64 i = 1; i <= 5; ++i) {
                const double r = 1.0 + j;
                QCOMPARE(read(i, j, 1), DVector3D(i, r, 0));
                QCOMPARE(read(i, j, 9), read(i, j, 1));
                QCOMPARE(read(i, j, 3), DVector3D(i, 0, r));  // 90 degrees
                QCOMPARE(read(i, j, 5), DVector3D(i, -r, 0)); // 180 degrees
                const double c = r * std::cos(M_PI / 4);
                QVERIFY(Near(read(i, j, 2), DVector3D(i, c, c), asDouble ? 1e-12 : 1e-5)); // 45 degrees
                QVERIFY(Near(read(i, j, 8), DVector3D(i, c, -c), asDouble ? 1e-12 : 1e-5)); // 315 degrees
            }
        }
        grid->ReleaseDerivedArrays();
        QVERIFY(!grid->GetRevolvedDoubleCoordinates(0) && !grid->GetRevolvedFloatCoordinates(0));

        grid->SetMinIndex(IVector3D(0, 0, 0));
        QVERIFY(!grid->BuildRevolvedCoordinates(0, 8, asDouble));
    }

    void pointNormals()
    {
        auto grid = MakeBlock(IVector3D(4, 4, 1), Lattice(1.0));
        const QVector<DVector3D> inner = grid->GetPointNormals(IVector3D(2, 2, 1), 2);
        QCOMPARE(inner.size(), 4);
        for (const DVector3D &n : inner)
            QCOMPARE(n, DVector3D(0, 0, -1));
        QCOMPARE(grid->GetPointNormals(IVector3D(1, 1, 1), 2).size(), 1);
        QCOMPARE(grid->GetPointNormals(IVector3D(4, 2, 1), 2).size(), 2);
        QVERIFY(grid->GetPointNormals(IVector3D(5, 1, 1), 2).isEmpty());
        // Around the i axis of a flat k block only one side of each exists.
        QVERIFY(grid->GetPointNormals(IVector3D(2, 2, 1), 0).isEmpty());
    }

    void findCellOnCurvilinearBlock_data()
    {
        QTest::addColumn<IVector3D>("cell");
        QTest::addColumn<DVector3D>("natural");
        QTest::newRow("first cell centre") << IVector3D(1, 1, 1) << DVector3D(0, 0, 0);
        QTest::newRow("last cell near a corner") << IVector3D(8, 11, 5) << DVector3D(0.95, 0.9, 0.97);
        QTest::newRow("middle cell off centre") << IVector3D(4, 6, 3) << DVector3D(-0.8, 0.7, -0.6);
        QTest::newRow("split layer") << IVector3D(5, 6, 2) << DVector3D(-0.9, -0.9, 0.1);
    }

    void findCellOnCurvilinearBlock()
    {
        QFETCH(IVector3D, cell);
        QFETCH(DVector3D, natural);
        const IVector3D dims(9, 12, 6);
        auto grid = MakeBlock(dims, QuarterAnnulus(dims));
        const DVector3D p = Trilinear(grid.get(), cell.x, cell.y, cell.z, natural.x, natural.y, natural.z);
        QCOMPARE(grid->FindCell(p), IVector3D(-1, -1, -1)); // no tree yet
        grid->BuildCellSearchTree();
        QVERIFY(grid->GetCellSearchTree());
        QCOMPARE(grid->FindCell(p), cell);
        // Inside the annulus' hole and above the block: no cell.
        QCOMPARE(grid->FindCell(DVector3D(0.5, 0.5, 0.5)), IVector3D(-1, -1, -1));
        QCOMPARE(grid->FindCell(DVector3D(1.0, 1.0, 3.0)), IVector3D(-1, -1, -1));
    }

    // The quick rejection of cells by their corners' bounds must never drop
    // a cell the full test accepts: on nodes, faces and edges shared by
    // several cells, and just inside and outside cells, FindCell gives the
    // first cell of a plain scan of the leaves in the same order.
    void findCellMatchesFullScan()
    {
        const IVector3D dims(9, 12, 6);
        auto grid = MakeBlock(dims, QuarterAnnulus(dims));
        grid->BuildCellSearchTree();
        auto fullScan = [&grid](const DVector3D &p) {
            QVector<const SGridSearchNode *> leaves;
            QueryGridSearchTree(grid->GetCellSearchTree(), p, leaves);
            for (const SGridSearchNode *leaf : leaves)
                for (qint64 i = leaf->lo.x; i < qMax(leaf->hi.x, leaf->lo.x + 1); ++i)
                    for (qint64 j = leaf->lo.y; j < qMax(leaf->hi.y, leaf->lo.y + 1); ++j)
                        for (qint64 k = leaf->lo.z; k < qMax(leaf->hi.z, leaf->lo.z + 1); ++k)
                            if (grid->IsPointInCell(p, i, j, k))
                                return IVector3D(i, j, k);
            return IVector3D(-1, -1, -1);
        };
        const double naturals[] = {-1.0, -1.0 - 1e-13, -1.0 - 1e-9, -0.5, 0.0, 1.0, 1.0 + 1e-13, 1.0 + 1e-9};
        int found = 0, checked = 0;
        for (qint64 i = 1; i < dims.x; i += 3)
            for (qint64 j = 1; j < dims.y; j += 2)
                for (qint64 k = 1; k < dims.z; k += 2)
                    for (double xi : naturals)
                        for (double eta : {-1.0, 0.3, 1.0 + 1e-13})
                            for (double zeta : {-1.0 - 1e-13, 0.0, 1.0}) {
                                const DVector3D p = Trilinear(grid.get(), i, j, k, xi, eta, zeta);
                                const IVector3D expected = fullScan(p);
                                QCOMPARE(grid->FindCell(p), expected);
                                found += expected.x >= 0 ? 1 : 0;
                                ++checked;
                            }
        // Most points lie in some cell; those beyond the block's faces do not.
        QVERIFY(found > checked / 2 && found < checked);
    }

    void findCellMatchesTheWalk_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("kind"); // 0 double block, 1 float block, 2 read through the accessors
        const QVector<SSearchTestGrid> grids = SearchTestGrids();
        for (int g = 0; g < grids.size(); ++g) {
            QTest::newRow(qPrintable(grids[g].name + " double")) << g << 0;
            QTest::newRow(qPrintable(grids[g].name + " float")) << g << 1;
            QTest::newRow(qPrintable(grids[g].name + " accessor")) << g << 2;
        }
        QTest::newRow("large warped double") << -1 << 0;
    }

    // FindCell's bins and layer bounds give the cell of the plain walk:
    // where cells overlap (the first in order wins), on shared nodes, faces
    // and edges, just beyond cells, outside, at NaN and infinite points and
    // nodes, on flat and tiny blocks.
    void findCellMatchesTheWalk()
    {
        QFETCH(int, grid);
        QFETCH(int, kind);
        const SSearchTestGrid g = grid >= 0 ? SearchTestGrids()[grid] : LargeSearchTestGrid();
        std::unique_ptr<IGrid> block;
        if (kind == 0)
            block = MakeBlock<CGridDoublePrecision>(g.dims, g.points);
        else if (kind == 1)
            block = MakeBlock<CGridSinglePrecision>(g.dims, g.points);
        else
            block = MakeBlock<CAccessorBlock>(g.dims, g.points);
        block->BuildCellSearchTree();
        const CGridGeometryCornerBounds bounds(block.get());
        int found = 0;
        const QVector<DVector3D> points = SearchTestPoints(block.get(), grid >= 0 ? 1 : 7);
        for (const DVector3D &p : points) {
            const IVector3D expected = FindCellByWalk(block.get(), bounds, p);
            const IVector3D cell = block->FindCell(p);
            if (cell != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2, %3): cell (%4, %5, %6), the walk's (%7, %8, %9)")
                                     .arg(p.x, 0, 'g', 17)
                                     .arg(p.y, 0, 'g', 17)
                                     .arg(p.z, 0, 'g', 17)
                                     .arg(cell.x)
                                     .arg(cell.y)
                                     .arg(cell.z)
                                     .arg(expected.x)
                                     .arg(expected.y)
                                     .arg(expected.z)));
            found += expected.x >= 0 ? 1 : 0;
        }
        // Only the flat blocks' cells hold nothing (they have no volume).
        QVERIFY(g.dims.x == 1 || g.dims.z == 1 || found > points.size() / 4);
    }

    void pointInCell()
    {
        const IVector3D dims(4, 4, 4);
        auto grid = MakeBlock(dims, QuarterAnnulus(dims));
        QVERIFY(grid->IsPointInCell(grid->GetPoint(IVector3D(2, 2, 2)), 2, 2, 2));
        QVERIFY(grid->IsPointInCell(grid->GetPoint(IVector3D(3, 3, 3)), 2, 2, 2));
        QVERIFY(grid->IsPointInCell(Trilinear(grid.get(), 2, 2, 2, 1.0, 0.3, -0.2), 2, 2, 2));
        QVERIFY(!grid->IsPointInCell(Trilinear(grid.get(), 2, 2, 2, 1.0 + 1e-9, 0.3, -0.2), 2, 2, 2));
        // A degenerate cell holds nothing.
        auto flat = MakeBlock(IVector3D(2, 2, 2), [](qint64 i, qint64 j, qint64) { return DVector3D(i, j, 0); });
        QVERIFY(!flat->IsPointInCell(DVector3D(1.5, 1.5, 0), 1, 1, 1));
    }
};

QTEST_GUILESS_MAIN(TestGridGeometry)
#include "tst_gridgeometry.moc"
