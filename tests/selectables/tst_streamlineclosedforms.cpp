// Structured streamlines against flows whose lines are known in closed
// form, on multi-block PLOT3D grids written by the test: uniform flow and a
// linear shear (straight and parabolic lines), solid-body rotation on warped
// boxes and across the blocks of an O-grid; and the values a line is
// coloured by, sampled along it.
#include "tst_streamlinefixture.h"

#include "solution/solution.h"

#include <QSet>
#include <QtTest>

#include <cmath>

namespace
{
enum ClosedFormField_e
{
    ClosedFormUniform,
    ClosedFormRotation,
    ClosedFormShear
};

enum ClosedFormGrid_e
{
    ClosedFormWarpedBox,
    ClosedFormOGrid
};

const DVector3D kClosedFormUniform(1.0, 0.3, 0.2);

DVector3D ClosedFormVelocity(ClosedFormField_e field, const DVector3D &p)
{
    switch (field) {
    case ClosedFormUniform:
        return kClosedFormUniform;
    case ClosedFormRotation:
        return DVector3D(-p.y, p.x, 0.0);
    case ClosedFormShear:
        return DVector3D(1.0 + 0.5 * p.y, 0.2, 0.0);
    }
    return DVector3D();
}

// How far p lies from the exact streamline through seed.
double ClosedFormError(ClosedFormField_e field, const DVector3D &seed, const DVector3D &p)
{
    switch (field) {
    case ClosedFormUniform: {
        const DVector3D direction = kClosedFormUniform * (1.0 / kClosedFormUniform.Length());
        const DVector3D off = p - seed;
        const double along = off.x * direction.x + off.y * direction.y + off.z * direction.z;
        return (off - direction * along).Length();
    }
    case ClosedFormRotation:
        return std::max(std::fabs(std::hypot(p.x, p.y) - std::hypot(seed.x, seed.y)), std::fabs(p.z - seed.z));
    case ClosedFormShear: {
        // y = y0 + 0.2 t, x = x0 + t + 0.5 (y0 t + 0.1 t^2).
        const double t = (p.y - seed.y) / 0.2;
        const double x = seed.x + t + 0.5 * (seed.y * t + 0.1 * t * t);
        return std::max(std::fabs(p.x - x), std::fabs(p.z - seed.z));
    }
    }
    return 0.0;
}

// A box of cells a side over [-1.2, 1.2]^2 x [-h, h], each node moved by up
// to 0.3 of a cell in every direction, so that no cell is a parallelepiped.
SZoneSetup ClosedFormBox(qint64 cells)
{
    SZoneSetup setup;
    setup.itemId = 1;
    setup.dims = IVector3D(cells + 1, cells + 1, 3);
    const double h = 2.4 / double(cells);
    setup.point = [h](qint64 i, qint64 j, qint64 k) {
        const double a = 0.3 * h;
        return DVector3D(-1.2 + h * i + a * std::sin(1.7 * i + 2.3 * j + 0.9 * k),
                         -1.2 + h * j + a * std::sin(0.8 * i - 1.9 * j + 2.9 * k + 1.0),
                         h * (k - 1) + a * std::sin(2.1 * i + 1.3 * j - 0.7 * k + 2.0));
    };
    return setup;
}

// An annulus 0.5 <= r <= 1.5, |z| <= 0.1, as blocks of equal angle whose
// end nodes coincide with the next block's first ones.
QVector<SZoneSetup> ClosedFormAnnulus(int blocks)
{
    QVector<SZoneSetup> zones;
    const qint64 arc = 24, radial = 8;
    for (int b = 0; b < blocks; ++b) {
        SZoneSetup setup;
        setup.itemId = b + 1;
        setup.dims = IVector3D(arc + 1, radial + 1, 3);
        const double from = 2.0 * M_PI * b / blocks, span = 2.0 * M_PI / blocks;
        setup.point = [from, span, arc, radial](qint64 i, qint64 j, qint64 k) {
            const double angle = from + span * double(i) / double(arc);
            const double r = 0.5 + double(j) / double(radial);
            return DVector3D(r * std::cos(angle), r * std::sin(angle), 0.1 * (k - 1));
        };
        zones.append(setup);
    }
    return zones;
}

QVector<SZoneSetup> ClosedFormZones(ClosedFormGrid_e grid, qint64 size)
{
    return grid == ClosedFormOGrid ? ClosedFormAnnulus(int(size)) : QVector<SZoneSetup>{ClosedFormBox(size)};
}
} // namespace
Q_DECLARE_METATYPE(ClosedFormField_e)
Q_DECLARE_METATYPE(ClosedFormGrid_e)

class TestStreamlineClosedForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallDocumentHost(); }
    void followsTheFlow_data();
    void followsTheFlow();
    void lineValuesAreExactForLinearFields();
};

void TestStreamlineClosedForms::followsTheFlow_data()
{
    QTest::addColumn<ClosedFormGrid_e>("grid");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<ClosedFormField_e>("field");
    QTest::addColumn<DVector3D>("seed");
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<double>("tolerance");

    // Linear fields are reproduced exactly by trilinear sampling on any
    // hexahedron, and RK4 integrates these lines exactly or to far below the
    // tolerance: what is left is the sampling.
    QTest::newRow("uniform, warped box") << ClosedFormWarpedBox << qint64(12) << ClosedFormUniform
                                         << DVector3D(-0.9, -0.7, -0.05) << 300 << 1e-10;
    QTest::newRow("shear, warped box") << ClosedFormWarpedBox << qint64(12) << ClosedFormShear
                                       << DVector3D(-0.9, -0.8, 0.03) << 300 << 1e-10;
    // A turn or more at a fifth of a cell a step.
    for (const qint64 cells : {10, 20, 40})
        QTest::newRow(qPrintable(QStringLiteral("rotation, warped box of %1 cells").arg(cells)))
            << ClosedFormWarpedBox << cells << ClosedFormRotation << DVector3D(0.8, 0.0, 0.0) << 1400 << 1e-6;
    QTest::newRow("rotation, O-grid of two blocks") << ClosedFormOGrid << qint64(2) << ClosedFormRotation
                                                    << DVector3D(0.0, 1.03, 0.02) << 700 << 1e-6;
    QTest::newRow("rotation, O-grid of three blocks") << ClosedFormOGrid << qint64(3) << ClosedFormRotation
                                                      << DVector3D(-0.9, 0.6, -0.04) << 700 << 1e-6;
}

void TestStreamlineClosedForms::followsTheFlow()
{
    QFETCH(ClosedFormGrid_e, grid);
    QFETCH(qint64, size);
    QFETCH(ClosedFormField_e, field);
    QFETCH(DVector3D, seed);
    QFETCH(int, maxSteps);
    QFETCH(double, tolerance);
    // Every node a field node: the cells take the trilinear rule, not the holes' fallback.
    CStreamlineFixture fixture(ClosedFormZones(grid, size),
                               [field](const DVector3D &p) { return ClosedFormVelocity(field, p); },
                               [](int, qint64, qint64, qint64) { return 1.0; });
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), maxSteps, 20000);
    const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(1, seed, 1, fixture.Contexts());
    QVERIFY(line.size() > 50);
    double worst = 0.0, turned = 0.0;
    QSet<qint64> zones;
    for (int p = 0; p < line.size(); ++p) {
        const DVector3D &at = line[p].first;
        worst = std::max(worst, ClosedFormError(field, seed, at));
        zones.insert(line[p].second.first);
        if (p > 0)
            turned += std::remainder(std::atan2(at.y, at.x) - std::atan2(line[p - 1].first.y, line[p - 1].first.x),
                                     2.0 * M_PI);
    }
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("worst deviation %1").arg(worst, 0, 'g', 3)));
    if (field == ClosedFormRotation) {
        // The whole turn was traced, through every block of an O-grid.
        QCOMPARE(line.size(), maxSteps);
        QVERIFY(turned > 2.0 * M_PI);
        QCOMPARE(zones.size(), grid == ClosedFormOGrid ? int(size) : 1);
    }
}

void TestStreamlineClosedForms::lineValuesAreExactForLinearFields()
{
    // A line is coloured by the value at each of its points in the cell
    // recorded with it (base node to 1-based (i, j, k)), as the line drawable
    // asks for it: for a linear field that is the field's own value.
    CStreamlineFixture fixture({ClosedFormBox(12)},
                               [](const DVector3D &p) { return ClosedFormVelocity(ClosedFormShear, p); },
                               HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 200, 20000);
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(-0.9, -0.8, 0.03), 1, fixture.Contexts());
    QVERIFY(line.size() > 50);
    const SStreamlineZone &zone = *fixture.Context().zones.at(1);
    const qint64 ni = zone.dimensions.x, nj = zone.dimensions.y;
    for (const auto &point : line) {
        const qint64 cell = point.second.second;
        const IVector3D ijk(cell % ni + 1, (cell / ni) % nj + 1, cell / (ni * nj) + 1);
        const DVector3D exact = ClosedFormVelocity(ClosedFormShear, point.first);
        QVERIFY2(std::fabs(zone.u->InterpolateAt(point.first, ijk, zone.grid) - exact.x) < 1e-10,
                 qPrintable(FormatTracePoint(point.first)));
        QVERIFY(std::fabs(zone.v->InterpolateAt(point.first, ijk, zone.grid) - exact.y) < 1e-10);
    }
}

QTEST_MAIN(TestStreamlineClosedForms)
#include "tst_streamlineclosedforms.moc"
