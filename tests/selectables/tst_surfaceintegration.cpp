// Scalar, flux and force integration over surface selectables of small real
// blocks with analytic fields: the unit cube's faces, slabs, the face walk,
// blanking, cell values at a surface, the pressure force on a cylinder
// under refinement, fluxes through a closed block, the viscous force on a
// flat wall, and the zero answers of the base.
#include "../drawables/surfaceblockfixture.h"
#include "selectabledoubles.h"
#include "surfaceselectabledoubles.h"

#include "frame/framedocumenthost.h"

#include <QtTest>

#include <cmath>

namespace
{
const qint64 kViewer = 61;
const qint64 kBlock = 1;
const qint64 kMask = 8;

DVector3D Unit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

FieldFunction Constant(double value)
{
    return [value](qint64, qint64, qint64) { return value; };
}

// A rotation about (1, 2, 3) after a shear: planar faces, right-handed.
DVector3D Skewed(qint64 i, qint64 j, qint64 k)
{
    const DVector3D p(0.7 * double(i - 1) + 0.3 * double(j - 1), 0.5 * double(j - 1), 0.4 * double(k - 1) + 0.2 * double(i - 1));
    DMatrix4x4 rotation;
    rotation.Rotate(0.9, DVector3D(1.0, 2.0, 3.0).Normalized());
    rotation.Translate(DVector3D(-4.0, 1.0, 2.5));
    return rotation.Map(p);
}

bool Near(const DVector3D &a, const DVector3D &b, double tolerance)
{
    return (a - b).Length() <= tolerance;
}

QByteArray Text(const DVector3D &v)
{
    return FormatDVector3D(v, QStringLiteral(", ")).toLatin1();
}
} // namespace

class TestSurfaceIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unitCubeScalar_data();
    void unitCubeScalar();
    void unitCubeForce_data();
    void unitCubeForce();
    void slabsSplitTheFace();
    void faceWalk_data();
    void faceWalk();
    void nothingToIntegrate();
    void blanking_data();
    void blanking();
    void cellValuesAtAnInteriorSurface_data();
    void cellValuesAtAnInteriorSurface();
    void cylinderPressureConvergesAtSecondOrder();
    void uniformFlowThroughClosedBlock();
    void constantPressureOnClosedBlock();
    void viscousForceOnFlatWall_data();
    void viscousForceOnFlatWall();
    void baseAnswersZero();

private:
    qint64 Id() const { return m_block->SimulationId(); }
    // Uses of the grids and solutions handed out and not given back.
    qint64 OutstandingUses() const;
    // A unit cube with the vertex fields s = 2, U = 3, V = W = 0, p = 3.
    void MakeUnitCube();
    // The pressure force on the wall of a ring of n cells around the z axis.
    double CylinderForce(qint64 n);

    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    QVector<qint64> m_gridIds;
    QVector<qint64> m_ids;
};

void TestSurfaceIntegration::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSurfaceIntegration::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kViewer);
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
    m_ids.clear();
}

void TestSurfaceIntegration::cleanup()
{
    m_block.reset();
}

qint64 TestSurfaceIntegration::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

void TestSurfaceIntegration::MakeUnitCube()
{
    const IVector3D dims(2, 2, 2);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("cube"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Unit);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("s"), VariableLocation_Vertex, false, Constant(2.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false, Constant(3.0)},
                                {QStringLiteral("V"), VariableLocation_Vertex, false, Constant(0.0)},
                                {QStringLiteral("W"), VariableLocation_Vertex, false, Constant(0.0)},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(3.0)}});
    QCOMPARE(m_ids.size(), 5);
}

void TestSurfaceIntegration::unitCubeScalar_data()
{
    QTest::addColumn<int>("face");
    QTest::newRow("I-min") << 0;
    QTest::newRow("I-max") << 1;
}

// The normal is never flipped: both faces count along +x.
void TestSurfaceIntegration::unitCubeScalar()
{
    QFETCH(int, face);
    MakeUnitCube();
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, face, false);
    const SScalarIntegral result = surface.IntegrateScalar(m_ids[0], m_ids[1], m_ids[2], m_ids[3], 0.25);
    QCOMPARE(result.area, 1.0);
    QCOMPARE(result.integral, DVector3D(2.0, 0.0, 0.0));
    QCOMPARE(result.flux, 2.0 * 3.0);
    QCOMPARE(result.time, 0.25);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::unitCubeForce_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<DVector3D>("areaVector");
    QTest::addColumn<DVector3D>("force");
    QTest::addColumn<DVector3D>("moment");
    QTest::addColumn<DVector3D>("centroid");
    QTest::newRow("I-min") << 0 << DVector3D(1, 0, 0) << DVector3D(-3, 0, 0) << DVector3D(0, -1.5, 1.5)
                           << DVector3D(0, 0.5, 0.5);
    // r = (1, 0.5, 0.5), F = (3, 0, 0).
    QTest::newRow("I-max") << 1 << DVector3D(-1, 0, 0) << DVector3D(3, 0, 0) << DVector3D(0, 1.5, -1.5)
                           << DVector3D(1, 0.5, 0.5);
}

// N points into the block at both faces.
void TestSurfaceIntegration::unitCubeForce()
{
    QFETCH(int, face);
    MakeUnitCube();
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, face, false);
    surface.SetSelectableId(77);
    const QVector<SForceRecord> records =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 1);
    const SForceRecord &record = records.first();
    QCOMPARE(record.area, 1.0);
    QTEST(record.areaVector, "areaVector");
    QTEST(record.pressureForce, "force");
    QTEST(record.pressureMoment, "moment");
    QTEST(record.centroid, "centroid");
    QCOMPARE(record.viscousForce, DVector3D());
    QCOMPARE(record.viscousMoment, DVector3D());
    QCOMPARE(record.spareVector, DVector3D());
    QCOMPARE(record.spare, qint64(0));
    QCOMPARE(record.selectableId, qint64(77));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Planes x = 1, 0.5 and 0 over the face y = 0: two halves, each with the
// whole face's centre as centroid.
void TestSurfaceIntegration::slabsSplitTheFace()
{
    MakeUnitCube();
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, 2, false);
    const QVector<SForceRecord> records = surface.IntegrateForce(DVector3D(1, 0, 0), qMakePair(-1.0, 0.0), 3,
                                                                 DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 2);
    for (const SForceRecord &record : records) {
        QVERIFY(std::fabs(record.area - 0.5) < 1e-12);
        QVERIFY2(Near(record.areaVector, DVector3D(0, 0.5, 0), 1e-12), Text(record.areaVector).constData());
        QVERIFY2(Near(record.pressureForce, DVector3D(0, -1.5, 0), 1e-12), Text(record.pressureForce).constData());
        // r = (0.5, 0, 0.5) x F = (0, -3, 0), halved.
        QVERIFY2(Near(record.pressureMoment, DVector3D(0.75, 0, -0.75), 1e-12), Text(record.pressureMoment).constData());
        QVERIFY2(Near(record.centroid, DVector3D(0.5, 0, 0.5), 1e-12), Text(record.centroid).constData());
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::faceWalk_data()
{
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("integral"); // of s = j - 1 (the face's y)
    // Faces (j, k) in {1, 2} x {2, 3}: face means of y are 0.5 and 1.5.
    QTest::newRow("whole face") << IVector3D(1, 1, 1) << IVector3D(3, 3, 3) << 4.0 << 4.0;
    QTest::newRow("upper j half") << IVector3D(1, 2, 1) << IVector3D(3, 3, 3) << 2.0 << 3.0;
    QTest::newRow("start = end in j") << IVector3D(1, 2, 1) << IVector3D(3, 2, 3) << 0.0 << 0.0;
    QTest::newRow("start = end in k") << IVector3D(1, 1, 3) << IVector3D(3, 3, 3) << 0.0 << 0.0;
}

void TestSurfaceIntegration::faceWalk()
{
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Unit);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("y"), VariableLocation_Vertex, false,
                                 [](qint64, qint64 j, qint64) { return double(j - 1); }},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.0)}});
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, 0, qint64(1), start, end, false);
    const SScalarIntegral scalar = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    QTEST(scalar.area, "area");
    QTEST(scalar.integral.x, "integral");
    QCOMPARE(scalar.flux, 0.0);
    const QVector<SForceRecord> records =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[1], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 1);
    QTEST(records[0].area, "area");
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::nothingToIntegrate()
{
    MakeUnitCube();
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, 0, false);
    surface.SetSelectableId(12);
    for (qint64 scalar : {qint64(-1), qint64(987654)}) {
        const SScalarIntegral result = surface.IntegrateScalar(scalar, m_ids[1], -1, -1, 0.5);
        QCOMPARE(result.area, 0.0);
        QCOMPARE(result.time, 0.5);
    }
    QVERIFY(surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 1, DVector3D(), m_ids[4], -1, -1, -1, -1, -1,
                                   0.0)
                .isEmpty());
    // Missing components count as zero; area and integral are still summed.
    const SScalarIntegral partial = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    QCOMPARE(partial.area, 1.0);
    QCOMPARE(partial.flux, 0.0);

    // An item without a grid: zero records that carry the selectable's id.
    CTestSurfaceSelectable gridless(kMask, Id(), kViewer, 5, 0, qint64(1), IVector3D(1, 1, 1), IVector3D(2, 2, 2),
                                    false);
    gridless.SetSelectableId(13);
    const QVector<SForceRecord> records =
        gridless.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 4, DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 3);
    for (const SForceRecord &record : records) {
        QCOMPARE(record.selectableId, qint64(13));
        QCOMPARE(record.area, 0.0);
    }
    QCOMPARE(gridless.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0).area, 0.0);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::blanking_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<double>("scalarArea");
    QTest::addColumn<double>("forceArea");
    // Face I-min of a 3 x 3 x 3 block has four cell faces; the blanked
    // corner node (1, 1, 1) and cell (1, 1, 1) touch one of them.
    QTest::newRow("node blanked") << int(VariableLocation_Vertex) << 3.0 << 3.0;
    QTest::newRow("adjacent cell blanked") << int(VariableLocation_CellCentre) << 4.0 << 3.0;
}

void TestSurfaceIntegration::blanking()
{
    QFETCH(int, location);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Unit);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("s"), VariableLocation_Vertex, false, Constant(1.0)},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.0)}});
    const bool cells = location == VariableLocation_CellCentre;
    m_block->AddFields(kBlock, cells ? IVector3D(2, 2, 2) : dims,
                       {{QStringLiteral("blank"), location, true, [](qint64 i, qint64 j, qint64 k) {
                             return i == 1 && j == 1 && k == 1 ? 0.0 : 1.0;
                         }}});
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, 0, false);
    QTEST(surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0).area, "scalarArea");
    const QVector<SForceRecord> records =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[1], -1, -1, -1, -1, -1, 0.0);
    QTEST(records[0].area, "forceArea");
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::cellValuesAtAnInteriorSurface_data()
{
    QTest::addColumn<qint64>("holeCell"); // 0: none
    QTest::addColumn<double>("value");
    QTest::newRow("both cells") << qint64(0) << 15.0;
    QTest::newRow("cell p a hole") << qint64(2) << 10.0;
    QTest::newRow("cell p - 1 a hole") << qint64(1) << 20.0;
}

// The surface i = 2 between cells i = 1 and i = 2 of a cell scalar 10 i.
void TestSurfaceIntegration::cellValuesAtAnInteriorSurface()
{
    QFETCH(qint64, holeCell);
    QFETCH(double, value);
    const IVector3D dims(3, 3, 3);
    const IVector3D cells(2, 2, 2);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Unit);
    m_ids = m_block->AddFields(kBlock, cells,
                               {{QStringLiteral("c"), VariableLocation_CellCentre, false,
                                 [](qint64 i, qint64, qint64) { return 10.0 * double(i); }},
                                {QStringLiteral("blank"), VariableLocation_CellCentre, true,
                                 [holeCell](qint64 i, qint64, qint64) { return i == holeCell ? 0.0 : 1.0; }}});
    CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, 0, qint64(2), IVector3D(1, 1, 1), dims, false);
    const SScalarIntegral result = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    QCOMPARE(result.area, 4.0);
    QCOMPARE(result.integral, DVector3D(4.0 * value, 0.0, 0.0));
    QCOMPARE(OutstandingUses(), qint64(0));
}

double TestSurfaceIntegration::CylinderForce(qint64 n)
{
    // Radius 1 at i = 1, span 1 along k; j runs once around and closes.
    const IVector3D dims(2, n + 1, 2);
    const qint64 itemId = n;
    m_block->Simulation()->AddBlockItem(itemId, dims, QStringLiteral("ring"));
    m_gridIds << m_block->AddGrid(itemId, dims, [n](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + 0.5 * double(i - 1);
        const double angle = 2.0 * M_PI * double(j % (n + 1) == 0 ? 0 : j - 1) / double(n);
        return DVector3D(r * std::cos(angle), r * std::sin(angle), double(k - 1));
    });
    const QVector<qint64> ids = m_block->AddFields(
        itemId, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [n](qint64, qint64 j, qint64) {
                            return std::cos(2.0 * M_PI * double(j - 1) / double(n));
                        }}});
    CTestSurfaceSelectable wall(kMask, Id(), kViewer, itemId, 0, false);
    const QVector<SForceRecord> records =
        wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), ids[0], -1, -1, -1, -1, -1, 0.0);
    if (records.size() != 1 || std::fabs(records[0].pressureForce.y) > 1e-12
        || std::fabs(records[0].pressureForce.z) > 1e-12)
        return 0.0;
    return records[0].pressureForce.x;
}

// Pressure p = x on the wall of radius 1 and span 1: F = (-pi, 0, 0).
void TestSurfaceIntegration::cylinderPressureConvergesAtSecondOrder()
{
    const double coarse = CylinderForce(16) + M_PI;
    const double fine = CylinderForce(32) + M_PI;
    QVERIFY2(std::fabs(coarse) < 0.1, QByteArray::number(coarse).constData());
    QVERIFY2(std::fabs(fine) < std::fabs(coarse), QByteArray::number(fine).constData());
    const double ratio = coarse / fine;
    QVERIFY2(ratio > 3.6 && ratio < 4.4, QByteArray::number(ratio).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

// What enters through the min faces leaves through the max faces.
void TestSurfaceIntegration::uniformFlowThroughClosedBlock()
{
    const IVector3D dims(3, 4, 5);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Skewed);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("one"), VariableLocation_Vertex, false, Constant(1.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false, Constant(1.3)},
                                {QStringLiteral("V"), VariableLocation_Vertex, false, Constant(-0.7)},
                                {QStringLiteral("W"), VariableLocation_Vertex, false, Constant(2.1)}});
    double net = 0.0;
    double largest = 0.0;
    for (int face = 0; face < 6; ++face) {
        CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, face, false);
        const double flux = surface.IntegrateScalar(m_ids[0], m_ids[1], m_ids[2], m_ids[3], 0.0).flux;
        net += face % 2 == 1 ? flux : -flux;
        largest = std::max(largest, std::fabs(flux));
    }
    QVERIFY2(largest > 0.1, QByteArray::number(largest).constData());
    QVERIFY2(std::fabs(net) < 1e-12, QByteArray::number(net).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::constantPressureOnClosedBlock()
{
    const IVector3D dims(3, 4, 5);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, Skewed);
    m_ids = m_block->AddFields(kBlock, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, Constant(2.5)}});
    DVector3D force;
    DVector3D moment;
    double largest = 0.0;
    for (int face = 0; face < 6; ++face) {
        CTestSurfaceSelectable surface(kMask, Id(), kViewer, kBlock, face, false);
        const SForceRecord record = surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2,
                                                           DVector3D(0.3, -1.0, 2.0), m_ids[0], -1, -1, -1, -1, -1,
                                                           0.0)
                                        .value(0);
        force += record.pressureForce;
        moment += record.pressureMoment;
        largest = std::max(largest, record.pressureForce.Length());
    }
    QVERIFY2(largest > 0.1, QByteArray::number(largest).constData());
    QVERIFY2(force.Length() < 1e-12, Text(force).constData());
    QVERIFY2(moment.Length() < 1e-12, Text(moment).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::viscousForceOnFlatWall_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<DVector3D>("viscous");
    // mu(300) = sqrt(300) 300 1.458e-6 / 410.3 = 1.8465e-5.
    const double mu = std::sqrt(300.0) * 300.0 * 1.458e-06 / 410.3;
    QTest::newRow("h = 0.5, T = 300") << 0.5 << 300.0 << DVector3D(2.0 * mu / 0.5, 0.0, 0.0);
    // Without guard these give inf and NaN.
    QTest::newRow("collapsed off-wall layer") << 0.0 << 300.0 << DVector3D();
    QTest::newRow("temperature below zero") << 0.5 << -5.0 << DVector3D();
}

void TestSurfaceIntegration::viscousForceOnFlatWall()
{
    QFETCH(double, height);
    QFETCH(double, temperature);
    QFETCH(DVector3D, viscous);
    const IVector3D dims(2, 2, 2);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("plate"));
    m_gridIds << m_block->AddGrid(kBlock, dims, [height](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1), k == 1 ? 0.0 : height);
    });
    // u = 2 on the off-wall layer, nothing at the wall.
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false,
                                 [](qint64, qint64, qint64 k) { return k == 2 ? 2.0 : 0.0; }},
                                {QStringLiteral("V"), VariableLocation_Vertex, false, Constant(0.0)},
                                {QStringLiteral("W"), VariableLocation_Vertex, false, Constant(0.0)},
                                {QStringLiteral("T"), VariableLocation_Vertex, false, Constant(temperature)}});
    CTestSurfaceSelectable wall(kMask, Id(), kViewer, kBlock, 4, false);
    const QVector<SForceRecord> records = wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2,
                                                              DVector3D(0.5, 0.5, 0.0), m_ids[0], m_ids[1], m_ids[2],
                                                              m_ids[3], m_ids[4], -1, 0.0);
    QCOMPARE(records.size(), 1);
    const SForceRecord &record = records[0];
    QVERIFY2(Near(record.viscousForce, viscous, 1e-15), Text(record.viscousForce).constData());
    QCOMPARE(record.viscousMoment, DVector3D());
    // The pressure part stays: N = +z at the K-min wall.
    QCOMPARE(record.pressureForce, DVector3D(0.0, 0.0, -1.0));
    QCOMPARE(record.area, 1.0);
    if (temperature > 0.0 && height > 0.0)
        QVERIFY(std::fabs(record.viscousForce.x - 7.386e-5) < 1e-8);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::baseAnswersZero()
{
    CTestSelectable plain(kMask, Id(), kViewer, kBlock, false);
    const SScalarIntegral result = plain.IntegrateScalar(1, 2, 3, 4, 9.5);
    QCOMPARE(result.area, 0.0);
    QCOMPARE(result.integral, DVector3D());
    QCOMPARE(result.flux, 0.0);
    QCOMPARE(result.time, 0.0);
    QVERIFY(plain.IntegrateForce(DVector3D(1, 0, 0), qMakePair(0.0, 1.0), 3, DVector3D(), 1, 2, 3, 4, 5, 6, 0.0)
                .isEmpty());
}

QTEST_MAIN(TestSurfaceIntegration)
#include "tst_surfaceintegration.moc"
