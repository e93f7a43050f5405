// Handedness of a block from the sign of its cells' Jacobians: each single
// reversed direction, coordinates mirrored, a collapsed layer, a shell
// collapsed at its poles, a few folded cells, a shifted minimum index, and
// the blocks that have no cell with a volume.

#include "grid/gridhandedness.h"

#include "gridtestutil.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(PointFunction)

namespace
{
const IVector3D kGridHandednessDims(5, 4, 3);

// (i, j, k) with the directions flagged in reversed counted from the far end.
IVector3D Reversed(qint64 i, qint64 j, qint64 k, const IVector3D &dims, int reversed)
{
    return IVector3D(reversed & 1 ? dims.x + 1 - i : i, reversed & 2 ? dims.y + 1 - j : j,
                     reversed & 4 ? dims.z + 1 - k : k);
}

// A sheared, stretched lattice: right-handed as it stands.
DVector3D Sheared(const IVector3D &n)
{
    const double i = double(n.x - 1), j = double(n.y - 1), k = double(n.z - 1);
    return DVector3D(2.0 * i + 0.3 * j, 0.5 * j + 0.1 * k * k, 0.01 * k + 0.2 * i);
}

// A shell r in [1, 2], polar angle along j from pole to pole, azimuth along
// k; every cell at a pole is a wedge and the corner node (1, 1, 1) sees a
// zero-length edge in k. (r, polar, azimuth) is right-handed; reversing the
// polar direction makes it left-handed.
PointFunction SphereShell(const IVector3D &dims, bool polarReversed)
{
    return [dims, polarReversed](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + double(i - 1) / double(dims.x - 1);
        const qint64 polar = polarReversed ? dims.y - j : j - 1;
        const double theta = M_PI * double(polar) / double(dims.y - 1);
        const double phi = 2.0 * M_PI * double(k - 1) / double(dims.z - 1);
        return DVector3D(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                         r * std::cos(theta));
    };
}
} // namespace

class TestGridHandedness : public QObject
{
    Q_OBJECT

private slots:
    void reversedDirections_data()
    {
        QTest::addColumn<int>("reversed");
        QTest::addColumn<int>("handedness");
        QTest::newRow("none") << 0 << int(GridHandedness_Right);
        QTest::newRow("I") << 1 << int(GridHandedness_Left);
        QTest::newRow("J") << 2 << int(GridHandedness_Left);
        QTest::newRow("K") << 4 << int(GridHandedness_Left);
        QTest::newRow("I and J") << 3 << int(GridHandedness_Right);
        QTest::newRow("all three") << 7 << int(GridHandedness_Left);
    }

    void reversedDirections()
    {
        QFETCH(int, reversed);
        auto grid = MakeBlock(kGridHandednessDims, [reversed](qint64 i, qint64 j, qint64 k) {
            return Sheared(Reversed(i, j, k, kGridHandednessDims, reversed));
        });
        QTEST(int(FindGridHandedness(*grid)), "handedness");
    }

    void shapes_data()
    {
        QTest::addColumn<IVector3D>("dims");
        QTest::addColumn<PointFunction>("points");
        QTest::addColumn<int>("handedness");
        QTest::newRow("mirrored in x")
            << kGridHandednessDims << PointFunction([](qint64 i, qint64 j, qint64 k) { return DVector3D(-double(i), j, k); })
            << int(GridHandedness_Left);
        // The whole first cell layer in K has no volume; the corner cell
        // alone would tell nothing.
        QTest::newRow("left-handed, first K layer collapsed")
            << kGridHandednessDims << PointFunction([](qint64 i, qint64 j, qint64 k) {
                   return DVector3D(double(i), double(j), -double(std::max<qint64>(k, 2)));
               })
            << int(GridHandedness_Left);
        const IVector3D shell(3, 7, 9);
        QTest::newRow("shell, right-handed") << shell << SphereShell(shell, false) << int(GridHandedness_Right);
        QTest::newRow("shell, left-handed") << shell << SphereShell(shell, true) << int(GridHandedness_Left);
        // Node (2, 2, 2) pushed through its neighbours folds some of the
        // eight cells around it; the other 56 carry the block.
        QTest::newRow("a few folded cells") << IVector3D(5, 5, 5) << PointFunction([](qint64 i, qint64 j, qint64 k) {
            const DVector3D p(static_cast<double>(i), static_cast<double>(j), static_cast<double>(k));
            return i == 2 && j == 2 && k == 2 ? p + DVector3D(1.6, 1.6, 1.6) : p;
        }) << int(GridHandedness_Right);
        QTest::newRow("flat") << IVector3D(5, 4, 1)
                              << PointFunction([](qint64 i, qint64 j, qint64) { return DVector3D(i, j, 0.0); })
                              << int(GridHandedness_Unknown);
        QTest::newRow("every point the same") << kGridHandednessDims << PointFunction([](qint64, qint64, qint64) {
            return DVector3D(1.0, 2.0, 3.0);
        }) << int(GridHandedness_Unknown);
        QTest::newRow("all points on a plane") << kGridHandednessDims << PointFunction([](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i) + double(k), double(j), 0.5 * double(i + j + k));
        }) << int(GridHandedness_Unknown);
        QTest::newRow("NaN coordinates") << kGridHandednessDims << PointFunction([](qint64, qint64, qint64) {
            return DVector3D(std::nan(""), 0.0, 0.0);
        }) << int(GridHandedness_Unknown);
    }

    void shapes()
    {
        QFETCH(IVector3D, dims);
        QFETCH(PointFunction, points);
        auto grid = MakeBlock(dims, points);
        QTEST(int(FindGridHandedness(*grid)), "handedness");
    }

    // Indices are absolute: a block whose minimum index is not (1, 1, 1) is
    // read where its points are.
    void shiftedMinimumIndex()
    {
        auto grid = MakeBlock(kGridHandednessDims, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, -double(k)); });
        grid->SetMinIndex(IVector3D(0, 3, -2));
        QCOMPARE(grid->GetFirstIndex(), IVector3D(0, 3, -2));
        QCOMPARE(int(FindGridHandedness(*grid)), int(GridHandedness_Left));
    }
};

QTEST_GUILESS_MAIN(TestGridHandedness)
#include "tst_gridhandedness.moc"
