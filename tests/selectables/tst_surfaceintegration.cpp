// Scalar, flux and force integration over surface selectables of small real
// blocks with analytic fields: the unit cube's faces, slabs, the face walk,
// blanking, cell values at a surface, the pressure force on a cylinder
// under refinement, fluxes through a closed block, the viscous force on a
// flat wall, block faces of left-handed blocks (a box, a sphere shell under
// refinement), interior surfaces that keep their normal, and the zero
// answers of the base.
#include "../drawables/surfaceblockfixture.h"
#include "selectabledoubles.h"
#include "surfaceselectabledoubles.h"

#include "frame/framedocumenthost.h"

#include <QtTest>

#include <cmath>

namespace
{
// The fixture is built for this viewer id and the selectables are made with the same one, so the
// surfaces and the block data belong to one viewer.
const qint64 kSurfaceIntegrationViewer = 61;
// Default item id of the test block. leftHandedBlockFaces also takes kBlock + 1, and
// nothingToIntegrate relies on item 5 not being added there, so a change of this value must keep
// clear of both.
const qint64 kBlock = 1;
const qint64 kSurfaceIntegrationMask = 8;

// Node indices start at 1, so node (1, 1, 1) lies at the origin and each cell is a unit cube. A
// block of 3 x 3 x 3 nodes spans 0 to 2 on each axis and has faces of area 4.
DVector3D SurfaceIntegrationUnit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// The value is captured by copy, so the returned function stays valid after this call has ended,
// whatever the argument was.
FieldFunction Constant(double value)
{
    return [value](qint64, qint64, qint64) { return value; };
}

// A rotation about (1, 2, 3) after a shear: planar faces, right-handed.
DVector3D Skewed(qint64 i, qint64 j, qint64 k)
{
    // An affine map of the indices, so every cell is the same parallelepiped. The steps along i, j
    // and k are (0.7, 0, 0.2), (0.3, 0.5, 0) and (0, 0, 0.4), whose determinant is 0.7 x 0.5 x 0.4
    // = 0.14. It is positive, which is what makes the block right-handed; the rigid motion below
    // does not change it.
    const DVector3D p(0.7 * double(i - 1) + 0.3 * double(j - 1), 0.5 * double(j - 1), 0.4 * double(k - 1) + 0.2 * double(i - 1));
    DMatrix4x4 rotation;
    rotation.Rotate(0.9, DVector3D(1.0, 2.0, 3.0).Normalized());
    rotation.Translate(DVector3D(-4.0, 1.0, 2.5));
    return rotation.Map(p);
}

// The tolerance is an absolute length and the bound itself still passes. If a component is NaN the
// comparison is false, so a broken result fails the check instead of slipping through.
bool SurfaceIntegrationNear(const DVector3D &a, const DVector3D &b, double tolerance)
{
    return (a - b).Length() <= tolerance;
}

// Within a relative 1e-12 of the larger length.
bool Same(const DVector3D &a, const DVector3D &b)
{
    // The floor of 1.0 turns the test into an absolute 1e-12 for vectors shorter than 1. That
    // keeps near-zero vectors comparable, but small ones are held less tightly: a force of length
    // 1e-5 is compared to about 1e-7 of its size.
    return SurfaceIntegrationNear(a, b, 1e-12 * std::max(1.0, std::max(a.Length(), b.Length())));
}

// (i, j, k) of a dims block counted from the far end in direction reversed
// (0, 1 or 2; -1 none): one reversed direction makes a right-handed block
// left-handed.
IVector3D Reversed(qint64 i, qint64 j, qint64 k, const IVector3D &dims, int reversed)
{
    // Indices run from 1 to dims, so the mirror of i is dims + 1 - i: with dims.x = 3, the nodes
    // 1, 2, 3 become 3, 2, 1. Applying it twice gives the index back, and with reversed = -1 none
    // of the three tests match and the node is unchanged.
    return IVector3D(reversed == 0 ? dims.x + 1 - i : i, reversed == 1 ? dims.y + 1 - j : j,
                     reversed == 2 ? dims.z + 1 - k : k);
}

// The face of the reversed block that lies where face lies on the original.
int FaceOfReversed(int face, int reversed)
{
    // face / 2 is the direction (0 for I, 1 for J, 2 for K) and the lowest bit tells min from max,
    // so face ^ 1 swaps the two ends. With J reversed, face 2 becomes 3 and 3 becomes 2, while
    // face 4 stays 4. With reversed = -1 no face is swapped.
    return face / 2 == reversed ? face ^ 1 : face;
}

// A field given at the points of a block, sampled at its nodes.
using SpaceFunction = std::function<double(const DVector3D &)>;
// Pass the same point function that built the grid. The field then depends on the place in space
// and not on the index, so a block and its mirrored twin carry equal values at equal points. Both
// functions are captured by copy.
FieldFunction AtNodes(const PointFunction &point, const SpaceFunction &value)
{
    return [point, value](qint64 i, qint64 j, qint64 k) { return value(point(i, j, k)); };
}

// Gives a failed check its message. The array owns the characters, so callers take constData()
// within the same check expression, while the temporary is still alive.
QByteArray Text(const DVector3D &v)
{
    return FormatDVector3D(v, QStringLiteral(", ")).toLatin1();
}
} // namespace

// Qt Test runs the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, and init and cleanup run around each row. Each row therefore builds its own
// blocks in a fresh fixture, and the tests do not depend on one another. Nearly all end by
// checking that no grid or solution use is left open.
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
    void uniformFlowThroughClosedBlock_data();
    void uniformFlowThroughClosedBlock();
    void constantPressureOnClosedBlock_data();
    void constantPressureOnClosedBlock();
    void viscousForceOnFlatWall_data();
    void viscousForceOnFlatWall();
    void leftHandedBlockFaces_data();
    void leftHandedBlockFaces();
    void sphereShellUnderLinearPressure_data();
    void sphereShellUnderLinearPressure();
    void interiorSurfaceKeepsItsNormal_data();
    void interiorSurfaceKeepsItsNormal();
    void baseAnswersZero();

private:
    qint64 Id() const { return m_block->SimulationId(); }
    // Uses of the grids and solutions handed out and not given back.
    qint64 OutstandingUses() const;
    // A unit cube with the vertex fields s = 2, U = 3, V = W = 0, p = 3.
    void MakeUnitCube();
    // The pressure force on the wall of a ring of n cells around the z axis.
    double CylinderForce(qint64 n);
    // The pressure forces on the inner and the outer wall of a sphere shell
    // of n cells from pole to pole under p = 2 + G . x.
    QPair<DVector3D, DVector3D> SphereShellForces(qint64 n, bool leftHanded, const DVector3D &G);

    // Installed by address for the whole run, so it has to outlive the fixture. Members are
    // destroyed in reverse order of declaration, which is why it stands before m_block.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // OutstandingUses asks the grid manager only about the ids listed here, so a test must append
    // the id of each grid it adds. A grid left out would not be checked for uses that were not
    // given back.
    QVector<qint64> m_gridIds;
    // Field ids in the order in which the fields were passed to AddFields. The tests address them
    // by position, so inserting a field in a list shifts the indices used further down.
    QVector<qint64> m_ids;
};

void TestSurfaceIntegration::initTestCase()
{
    DocumentHost::Install(&m_host);
}

// Ids left from the previous row refer to a fixture that is gone, so both lists are emptied
// together with the new fixture.
void TestSurfaceIntegration::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceIntegrationViewer);
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
    m_ids.clear();
}

// Destroys the fixture here and not at the next init, so the blocks of one row are gone before the
// next row sets up its own.
void TestSurfaceIntegration::cleanup()
{
    m_block.reset();
}

qint64 TestSurfaceIntegration::OutstandingUses() const
{
    // The solution manager gives a single count, while the grid manager is asked once per grid.
    // The tests expect the sum to be 0 after integrating, which means that every grid and solution
    // counted here was given back, including on the early ways out such as a missing scalar.
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

void TestSurfaceIntegration::MakeUnitCube()
{
    const IVector3D dims(2, 2, 2);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("cube"));
    m_gridIds << m_block->AddGrid(kBlock, dims, SurfaceIntegrationUnit);
    // This order fixes the positions used by the callers: 0 is s, 1 to 3 are U, V and W, and 4 is
    // p.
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

// On a right-handed block both faces count along +x.
void TestSurfaceIntegration::unitCubeScalar()
{
    QFETCH(int, face);
    MakeUnitCube();
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, face, false);
    // The arguments are the scalar, the three velocity components and the time. The integral is s
    // times the area vector, 2 x (1, 0, 0). The flux weights the normal velocity with the scalar,
    // 2 x 3 x 1 = 6. The time is handed through to the result unchanged.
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
    // The expected columns follow from one another with p = 3. The force is -p times the area
    // vector, and the moment is r x F about the origin. For I-min, (0, 0.5, 0.5) x (-3, 0, 0) =
    // (0, -1.5, 1.5). The area moment is r x N dA, so the moment is also -3 times it.
    QTest::addColumn<DVector3D>("force");
    QTest::addColumn<DVector3D>("moment");
    QTest::addColumn<DVector3D>("areaMoment");
    QTest::addColumn<DVector3D>("centroid");
    // r = (0, 0.5, 0.5), N dA = (1, 0, 0).
    QTest::newRow("I-min") << 0 << DVector3D(1, 0, 0) << DVector3D(-3, 0, 0) << DVector3D(0, -1.5, 1.5)
                           << DVector3D(0, 0.5, -0.5) << DVector3D(0, 0.5, 0.5);
    // r = (1, 0.5, 0.5), F = (3, 0, 0), N dA = (-1, 0, 0).
    QTest::newRow("I-max") << 1 << DVector3D(-1, 0, 0) << DVector3D(3, 0, 0) << DVector3D(0, 1.5, -1.5)
                           << DVector3D(0, -0.5, 0.5) << DVector3D(1, 0.5, 0.5);
}

// N points into the block at both faces.
void TestSurfaceIntegration::unitCubeForce()
{
    QFETCH(int, face);
    MakeUnitCube();
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, face, false);
    surface.SetSelectableId(77);
    // A zero direction with two planes asks for one undivided record. In general n planes bound n
    // - 1 slabs, one record each. The field ids run p, U, V, W, T and one more, with -1 for a
    // field that is not given; here only the pressure is, so the viscous part must come out as
    // exactly zero.
    const QVector<SForceRecord> records =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 1);
    const SForceRecord &record = records.first();
    QCOMPARE(record.area, 1.0);
    QTEST(record.areaVector, "areaVector");
    QTEST(record.pressureForce, "force");
    QTEST(record.pressureMoment, "moment");
    QTEST(record.areaMoment, "areaMoment");
    QTEST(record.centroid, "centroid");
    QCOMPARE(record.viscousForce, DVector3D());
    QCOMPARE(record.viscousMoment, DVector3D());
    QCOMPARE(record.time, 0.0);
    QCOMPARE(record.selectableId, qint64(77));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Planes x = 1, 0.5 and 0 over the face y = 0: two halves, each with the
// whole face's centre as centroid.
void TestSurfaceIntegration::slabsSplitTheFace()
{
    MakeUnitCube();
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 2, false);
    // The range holds plane constants d with x + d = 0, so it has the opposite sign of the
    // positions: three values from -1 to 0 are -1, -0.5 and 0, that is x = 1, 0.5 and 0. Face 2 is
    // J-min, with N = (0, 1, 0) into the block.
    const QVector<SForceRecord> records = surface.IntegrateForce(DVector3D(1, 0, 0), qMakePair(-1.0, 0.0), 3,
                                                                 DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 2);
    // Both halves have the same expected values, so one set of checks serves for both and the
    // order of the records does not matter.
    for (const SForceRecord &record : records) {
        QVERIFY(std::fabs(record.area - 0.5) < 1e-12);
        QVERIFY2(SurfaceIntegrationNear(record.areaVector, DVector3D(0, 0.5, 0), 1e-12), Text(record.areaVector).constData());
        QVERIFY2(SurfaceIntegrationNear(record.pressureForce, DVector3D(0, -1.5, 0), 1e-12), Text(record.pressureForce).constData());
        // r = (0.5, 0, 0.5) x F = (0, -3, 0), halved.
        QVERIFY2(SurfaceIntegrationNear(record.pressureMoment, DVector3D(0.75, 0, -0.75), 1e-12), Text(record.pressureMoment).constData());
        // The strips themselves would be centred at x = 0.75 and 0.25. The single cell face is
        // shared out by area only, and each share keeps the centre of the whole cell face, which
        // also fixes the arm of the moment above.
        QVERIFY2(SurfaceIntegrationNear(record.centroid, DVector3D(0.5, 0, 0.5), 1e-12), Text(record.centroid).constData());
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
    // From j = 2 to 3 there is one row of cells in j and two in k. Their mean y is 1.5 each, so
    // the area is 2 and the integral 2 x 1.5 = 3. On the whole face the sum is 2 x 0.5 + 2 x 1.5 =
    // 4.
    QTest::newRow("upper j half") << IVector3D(1, 2, 1) << IVector3D(3, 3, 3) << 2.0 << 3.0;
    // The bounds are node indices, both included, so equal bounds in a direction across the face
    // hold one line of nodes and no cell. The answer is then a plain zero area.
    QTest::newRow("start = end in j") << IVector3D(1, 2, 1) << IVector3D(3, 2, 3) << 0.0 << 0.0;
    QTest::newRow("start = end in k") << IVector3D(1, 1, 3) << IVector3D(3, 3, 3) << 0.0 << 0.0;
}

void TestSurfaceIntegration::faceWalk()
{
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, SurfaceIntegrationUnit);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("y"), VariableLocation_Vertex, false,
                                 [](qint64, qint64 j, qint64) { return double(j - 1); }},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.0)}});
    // This constructor takes the fixed index and the node range in place of a whole face. Face 0
    // with index 1 is the plane i = 1, so only j and k of the range count: the rows run i from 1
    // to 3 and still get the area of one plane.
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 0, qint64(1), start, end, false);
    const SScalarIntegral scalar = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    QTEST(scalar.area, "area");
    QTEST(scalar.integral.x, "integral");
    QCOMPARE(scalar.flux, 0.0);
    // The force integration is given the same range, and its area must match the same column, so
    // both integrals have to walk the same cell faces.
    const QVector<SForceRecord> records =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[1], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 1);
    QTEST(records[0].area, "area");
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::nothingToIntegrate()
{
    MakeUnitCube();
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 0, false);
    surface.SetSelectableId(12);
    // One id marks a field that is not given and the other belongs to no field of this block. Both
    // must give a zero area while still returning the time that was asked for.
    for (qint64 scalar : {qint64(-1), qint64(987654)}) {
        const SScalarIntegral result = surface.IntegrateScalar(scalar, m_ids[1], -1, -1, 0.5);
        QCOMPARE(result.area, 0.0);
        QCOMPARE(result.time, 0.5);
    }
    // One plane bounds no slab, so there is no record at all. This differs from the item without a
    // grid below, which still returns one zero record per slab.
    QVERIFY(surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 1, DVector3D(), m_ids[4], -1, -1, -1, -1, -1,
                                   0.0)
                .isEmpty());
    // Missing components count as zero; area and integral are still summed.
    const SScalarIntegral partial = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    QCOMPARE(partial.area, 1.0);
    QCOMPARE(partial.flux, 0.0);

    // An item without a grid: zero records that carry the selectable's id.
    CTestSurfaceSelectable gridless(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, 5, 0, qint64(1), IVector3D(1, 1, 1), IVector3D(2, 2, 2),
                                    false);
    gridless.SetSelectableId(13);
    const QVector<SForceRecord> records =
        gridless.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 4, DVector3D(), m_ids[4], -1, -1, -1, -1, -1, 2.5);
    // Four planes make three slabs, and the number of records does not depend on there being data.
    // Id and time must be filled in even here, so a caller can still tell which surface and time
    // the zeros belong to.
    QCOMPARE(records.size(), 3);
    for (const SForceRecord &record : records) {
        QCOMPARE(record.selectableId, qint64(13));
        QCOMPARE(record.time, 2.5);
        QCOMPARE(record.area, 0.0);
        QCOMPARE(record.areaMoment, DVector3D());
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
    // The two integrals differ here. A vertex scalar is integrated over all four cell faces
    // although the cell behind one of them is blanked, while the force drops that face and keeps
    // 3.
    QTest::newRow("adjacent cell blanked") << int(VariableLocation_CellCentre) << 4.0 << 3.0;
}

void TestSurfaceIntegration::blanking()
{
    QFETCH(int, location);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, SurfaceIntegrationUnit);
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("s"), VariableLocation_Vertex, false, Constant(1.0)},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.0)}});
    const bool cells = location == VariableLocation_CellCentre;
    // Cell data has one entry fewer than the nodes in each direction, hence 2 x 2 x 2 for a 3 x 3
    // x 3 block. The returned id is not kept, because the integrals are never told about the
    // blanking field: they have to find it through the block.
    m_block->AddFields(kBlock, cells ? IVector3D(2, 2, 2) : dims,
                       {{QStringLiteral("blank"), location, true, [](qint64 i, qint64 j, qint64 k) {
                             // Zero blanks and one keeps. Only the entry (1, 1, 1) is zero, so
                             // exactly one of the four cell faces at I-min is affected.
                             return i == 1 && j == 1 && k == 1 ? 0.0 : 1.0;
                         }}});
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 0, false);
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
    // Here p is the surface index 2, so cell p - 1 holds 10 and cell p holds 20. With both present
    // the value is their mean, 15. If one of them is a hole, the other is taken alone instead of
    // being averaged with the hole's value.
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
    m_gridIds << m_block->AddGrid(kBlock, dims, SurfaceIntegrationUnit);
    m_ids = m_block->AddFields(kBlock, cells,
                               {{QStringLiteral("c"), VariableLocation_CellCentre, false,
                                 [](qint64 i, qint64, qint64) { return 10.0 * double(i); }},
                                {QStringLiteral("blank"), VariableLocation_CellCentre, true,
                                 [holeCell](qint64 i, qint64, qint64) { return i == holeCell ? 0.0 : 1.0; }}});
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 0, qint64(2), IVector3D(1, 1, 1), dims, false);
    const SScalarIntegral result = surface.IntegrateScalar(m_ids[0], -1, -1, -1, 0.0);
    // The area stays 4 in every row: a hole on one side only changes the value and does not remove
    // the cell face. The integral is then 4 x 15 = 60 with both cells present.
    QCOMPARE(result.area, 4.0);
    QCOMPARE(result.integral, DVector3D(4.0 * value, 0.0, 0.0));
    QCOMPARE(OutstandingUses(), qint64(0));
}

double TestSurfaceIntegration::CylinderForce(qint64 n)
{
    // Radius 1 at i = 1, span 1 along k; j runs once around and closes.
    const IVector3D dims(2, n + 1, 2);
    // The test builds two rings in the same fixture, so the cell count doubles as the item id and
    // keeps 16 and 32 apart.
    const qint64 itemId = n;
    m_block->Simulation()->AddBlockItem(itemId, dims, QStringLiteral("ring"));
    m_gridIds << m_block->AddGrid(itemId, dims, [n](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + 0.5 * double(i - 1);
        // The last node, j = n + 1, gets the angle 0 and not 2 pi, so it falls exactly on the
        // first one and the ring closes without a rounding gap. Without that the seam would leave
        // a small force in y.
        const double angle = 2.0 * M_PI * double(j % (n + 1) == 0 ? 0 : j - 1) / double(n);
        return DVector3D(r * std::cos(angle), r * std::sin(angle), double(k - 1));
    });
    const QVector<qint64> ids = m_block->AddFields(
        itemId, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [n](qint64, qint64 j, qint64) {
                            return std::cos(2.0 * M_PI * double(j - 1) / double(n));
                        }}});
    CTestSurfaceSelectable wall(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, itemId, 0, false);
    const QVector<SForceRecord> records =
        wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), ids[0], -1, -1, -1, -1, -1, 0.0);
    // By symmetry y and z must vanish. Returning 0 instead of the force makes a failure visible in
    // the test: the error becomes 0 + pi, far above the limit of 0.1.
    if (records.size() != 1 || std::fabs(records[0].pressureForce.y) > 1e-12
        || std::fabs(records[0].pressureForce.z) > 1e-12)
        return 0.0;
    return records[0].pressureForce.x;
}

// Pressure p = x on the wall of radius 1 and span 1: F = (-pi, 0, 0).
void TestSurfaceIntegration::cylinderPressureConvergesAtSecondOrder()
{
    // Adding pi subtracts the exact force of -pi. With mean values on flat panels the sum is -(n /
    // 2) sin(2 pi / n): -3.0615 for n = 16 and -3.1214 for n = 32, so the errors are about 0.080
    // and 0.020.
    const double coarse = CylinderForce(16) + M_PI;
    const double fine = CylinderForce(32) + M_PI;
    QVERIFY2(std::fabs(coarse) < 0.1, QByteArray::number(coarse).constData());
    QVERIFY2(std::fabs(fine) < std::fabs(coarse), QByteArray::number(fine).constData());
    // Halving the panel width divides a second-order error by about 4; the numbers above give
    // 3.98. The errors keep their sign here, so a change of sign between the two rings fails as
    // well.
    const double ratio = coarse / fine;
    QVERIFY2(ratio > 3.6 && ratio < 4.4, QByteArray::number(ratio).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::uniformFlowThroughClosedBlock_data()
{
    QTest::addColumn<int>("reversed");
    QTest::newRow("right-handed") << -1;
    QTest::newRow("I reversed") << 0;
    QTest::newRow("J reversed") << 1;
    QTest::newRow("K reversed") << 2;
}

// What enters through the min faces leaves through the max faces: each face
// counts toward increasing index on either kind of block.
void TestSurfaceIntegration::uniformFlowThroughClosedBlock()
{
    QFETCH(int, reversed);
    const IVector3D dims(3, 4, 5);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    // Reversing an index moves no node to a new place: the set of points is the same skewed box in
    // each row, and only the numbering and therefore the handedness change.
    m_gridIds << m_block->AddGrid(kBlock, dims, [dims, reversed](qint64 i, qint64 j, qint64 k) {
        const IVector3D n = Reversed(i, j, k, dims, reversed);
        return Skewed(n.x, n.y, n.z);
    });
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("one"), VariableLocation_Vertex, false, Constant(1.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false, Constant(1.3)},
                                {QStringLiteral("V"), VariableLocation_Vertex, false, Constant(-0.7)},
                                {QStringLiteral("W"), VariableLocation_Vertex, false, Constant(2.1)}});
    double net = 0.0;
    double largest = 0.0;
    for (int face = 0; face < 6; ++face) {
        CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, face, false);
        const double flux = surface.IntegrateScalar(m_ids[0], m_ids[1], m_ids[2], m_ids[3], 0.0).flux;
        // Odd faces are the max ends. Flux toward increasing index leaves the box there and enters
        // it at the min ends, so the signs turn the six fluxes into a net outflow, which is zero
        // for a uniform velocity.
        net += face % 2 == 1 ? flux : -flux;
        largest = std::max(largest, std::fabs(flux));
    }
    // Guards against an empty success: if all the fluxes were zero, the net would be zero too and
    // the next check would prove nothing.
    QVERIFY2(largest > 0.1, QByteArray::number(largest).constData());
    QVERIFY2(std::fabs(net) < 1e-12, QByteArray::number(net).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::constantPressureOnClosedBlock_data()
{
    // Reuses the four rows of the flux test, so the column has to keep the name that this test
    // fetches.
    uniformFlowThroughClosedBlock_data();
}

void TestSurfaceIntegration::constantPressureOnClosedBlock()
{
    QFETCH(int, reversed);
    const IVector3D dims(3, 4, 5);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, [dims, reversed](qint64 i, qint64 j, qint64 k) {
        const IVector3D n = Reversed(i, j, k, dims, reversed);
        return Skewed(n.x, n.y, n.z);
    });
    m_ids = m_block->AddFields(kBlock, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, Constant(2.5)}});
    DVector3D force;
    DVector3D moment;
    DVector3D areaVector;
    double largest = 0.0;
    for (int face = 0; face < 6; ++face) {
        CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, face, false);
        // The pivot is an arbitrary point away from the origin. With no net force the moment of a
        // uniform pressure on a closed surface is zero about any point, so the choice must not
        // matter. value(0) gives a default record when the list is empty, so indexing cannot run
        // out of bounds.
        const SForceRecord record = surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2,
                                                           DVector3D(0.3, -1.0, 2.0), m_ids[0], -1, -1, -1, -1, -1,
                                                           0.0)
                                        .value(0);
        force += record.pressureForce;
        moment += record.pressureMoment;
        // N points into the block on each of the six faces, so the area vectors can be added
        // without signs and must close to zero. One face pointing the wrong way would leave twice
        // its own area vector.
        areaVector += record.areaVector;
        largest = std::max(largest, record.pressureForce.Length());
    }
    QVERIFY2(largest > 0.1, QByteArray::number(largest).constData());
    QVERIFY2(force.Length() < 1e-12, Text(force).constData());
    QVERIFY2(moment.Length() < 1e-12, Text(moment).constData());
    QVERIFY2(areaVector.Length() < 1e-12, Text(areaVector).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::viscousForceOnFlatWall_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<DVector3D>("viscous");
    // mu(300) = sqrt(300) 300 1.458e-6 / 410.3 = 1.8465e-5.
    const double mu = std::sqrt(300.0) * 300.0 * 1.458e-06 / 410.3;
    // The velocity rises by 2 over the height 0.5, so the shear stress is mu x 2 / 0.5 = 4 mu. On
    // the unit wall this gives 7.386e-5 along +x, the direction of the flow.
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
    // Only the layer k = 2 moves with the height. At height 0 it falls onto the wall, so the cell
    // has no thickness and no velocity gradient can be formed, but the wall face keeps its area of
    // 1.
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
    CTestSurfaceSelectable wall(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 4, false);
    // The moment is taken about the centre of the wall face. The arm is then zero, so the viscous
    // moment must be exactly zero although the viscous force is not.
    const QVector<SForceRecord> records = wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2,
                                                              DVector3D(0.5, 0.5, 0.0), m_ids[0], m_ids[1], m_ids[2],
                                                              m_ids[3], m_ids[4], -1, 0.0);
    QCOMPARE(records.size(), 1);
    const SForceRecord &record = records[0];
    // The tolerance is absolute and has to be far below the force itself, which is only about
    // 7e-5; a limit such as 1e-12 would be much looser here than it looks.
    QVERIFY2(SurfaceIntegrationNear(record.viscousForce, viscous, 1e-15), Text(record.viscousForce).constData());
    QCOMPARE(record.viscousMoment, DVector3D());
    // The pressure part stays: N = +z at the K-min wall.
    QCOMPARE(record.pressureForce, DVector3D(0.0, 0.0, -1.0));
    QCOMPARE(record.area, 1.0);
    // The expected column is computed from the same formula for mu, so this literal pins the size
    // of the result on its own. The condition skips the rows whose viscous force is zero.
    if (temperature > 0.0 && height > 0.0)
        QVERIFY(std::fabs(record.viscousForce.x - 7.386e-5) < 1e-8);
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::leftHandedBlockFaces_data()
{
    QTest::addColumn<bool>("linearPressure");
    QTest::addColumn<int>("reversed");
    for (const bool linear : {false, true}) {
        const char *pressure = linear ? "linear pressure" : "uniform pressure";
        QTest::addRow("%s, I reversed", pressure) << linear << 0;
        QTest::addRow("%s, J reversed", pressure) << linear << 1;
        QTest::addRow("%s, K reversed", pressure) << linear << 2;
    }
}

// The same skewed box, fields and wall temperature written as a
// right-handed block and, with one direction reversed, as a left-handed
// one: every face carries the same area vector, force and moment, pressure
// and viscous, on both. The flux counts toward increasing index in the
// face's direction on either block, so it is the same where that direction
// was kept and opposite on the two faces of the reversed direction.
void TestSurfaceIntegration::leftHandedBlockFaces()
{
    QFETCH(bool, linearPressure);
    QFETCH(int, reversed);
    const IVector3D dims(3, 4, 5);
    const qint64 right = kBlock;
    const qint64 left = kBlock + 1;
    const DVector3D G(0.4, -1.1, 0.7);
    const SpaceFunction pressure = [linearPressure, G](const DVector3D &x) {
        return 2.5 + (linearPressure ? DotProduct(G, x) : 0.0);
    };
    // Overwritten by the second block on purpose: the ids name variables shared by both blocks, so
    // the last set is used below for a as well as for b.
    QVector<qint64> ids;
    for (const qint64 item : {right, left}) {
        const int mirror = item == right ? -1 : reversed;
        const PointFunction point = [dims, mirror](qint64 i, qint64 j, qint64 k) {
            const IVector3D n = Reversed(i, j, k, dims, mirror);
            return Skewed(n.x, n.y, n.z);
        };
        m_block->Simulation()->AddBlockItem(item, dims, QStringLiteral("box"));
        m_gridIds << m_block->AddGrid(item, dims, point);
        // Both blocks' fields are the same variables, as in one simulation.
        ids = m_block->AddFields(
            item, dims,
            {{QStringLiteral("rho"), VariableLocation_Vertex, false,
              AtNodes(point, [](const DVector3D &x) { return 1.2 + 0.1 * x.z; })},
             {QStringLiteral("U"), VariableLocation_Vertex, false,
              AtNodes(point, [](const DVector3D &x) { return 1.3 + 0.2 * x.y; })},
             {QStringLiteral("V"), VariableLocation_Vertex, false,
              AtNodes(point, [](const DVector3D &x) { return -0.7 + 0.5 * x.z; })},
             {QStringLiteral("W"), VariableLocation_Vertex, false,
              AtNodes(point, [](const DVector3D &x) { return 2.1 - 0.3 * x.x; })},
             {QStringLiteral("p"), VariableLocation_Vertex, false, AtNodes(point, pressure)},
             {QStringLiteral("T"), VariableLocation_Vertex, false, Constant(300.0)}});
        QCOMPARE(ids.size(), 6);
    }
    // Inside the box, for the direction the right-handed block gives.
    const DVector3D inside = Skewed(2, 2, 3);

    const DVector3D pivot(0.3, -1.0, 2.0);
    for (int face = 0; face < 6; ++face) {
        const QByteArray where = QByteArrayLiteral("face ") + QByteArray::number(face);
        // The explicit QByteArray makes the lambda return an array that owns its text, also where
        // Qt is set up so that + yields a lazy expression holding references to its operands.
        const auto say = [&where](const QByteArray &what) { return QByteArray(where + ": " + what); };
        CTestSurfaceSelectable a(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, right, face, false);
        CTestSurfaceSelectable b(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, left, FaceOfReversed(face, reversed), false);
        const auto integrate = [&](CTestSurfaceSelectable &surface) {
            return surface
                .IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, pivot, ids[4], ids[1], ids[2], ids[3], ids[5],
                                -1, 0.0)
                .value(0);
        };
        const SForceRecord ra = integrate(a);
        const SForceRecord rb = integrate(b);
        // The right-handed block's area vector points into the box.
        QVERIFY2(DotProduct(ra.areaVector, inside - ra.centroid) > 0.0, where.constData());
        // Both parts must be clearly nonzero, otherwise the comparisons below would also pass
        // between two empty results. The limit for the viscous part is much lower because the
        // viscosity at this temperature is of the order of 1e-5.
        QVERIFY2(ra.pressureForce.Length() > 0.1 && ra.viscousForce.Length() > 1e-6, where.constData());
        QVERIFY2(std::fabs(ra.area - rb.area) < 1e-12, where.constData());
        QVERIFY2(Same(ra.areaVector, rb.areaVector), say(Text(rb.areaVector)).constData());
        QVERIFY2(Same(ra.pressureForce, rb.pressureForce), say(Text(rb.pressureForce)).constData());
        QVERIFY2(Same(ra.pressureMoment, rb.pressureMoment), say(Text(rb.pressureMoment)).constData());
        QVERIFY2(Same(ra.viscousForce, rb.viscousForce), say(Text(rb.viscousForce)).constData());
        QVERIFY2(Same(ra.viscousMoment, rb.viscousMoment), say(Text(rb.viscousMoment)).constData());
        QVERIFY2(Same(ra.centroid, rb.centroid), say(Text(rb.centroid)).constData());

        const SScalarIntegral sa = a.IntegrateScalar(ids[0], ids[1], ids[2], ids[3], 0.0);
        const SScalarIntegral sb = b.IntegrateScalar(ids[0], ids[1], ids[2], ids[3], 0.0);
        // On the reversed direction the same place is the min face of one block and the max face
        // of the other, and increasing index points opposite ways in space. Flux and integral then
        // change sign, while the area does not.
        const double sign = face / 2 == reversed ? -1.0 : 1.0;
        QVERIFY2(std::fabs(sa.flux) > 0.1, where.constData());
        QVERIFY2(std::fabs(sa.flux - sign * sb.flux) < 1e-12 * std::fabs(sa.flux),
                 say(QByteArray::number(sa.flux) + " " + QByteArray::number(sb.flux)).constData());
        QVERIFY2(Same(sa.integral, sb.integral * sign), say(Text(sb.integral)).constData());
        QVERIFY2(std::fabs(sa.area - sb.area) < 1e-12, where.constData());
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

QPair<DVector3D, DVector3D> TestSurfaceIntegration::SphereShellForces(qint64 n, bool leftHanded, const DVector3D &G)
{
    // Radii 1 and 2 along i, the polar angle along j (reversed on the
    // left-handed block), the azimuth along k, closed at phi = 2 pi. Every
    // cell at a pole is a wedge.
    const IVector3D dims(2, n + 1, 2 * n + 1);
    // Leaves room for the handedness in the last digit: 116 and 117 for n = 8, 132 and 133 for n =
    // 16. The two refinements of one row therefore never share an item.
    const qint64 itemId = 100 + 2 * n + (leftHanded ? 1 : 0);
    const PointFunction point = [n, leftHanded](qint64 i, qint64 j, qint64 k) {
        const double r = double(i);
        // Radius, polar angle and azimuth in this order are right-handed. Counting the polar angle
        // from the other pole makes the block left-handed without moving the sphere, so the same
        // exact forces apply to both rows.
        const double theta = M_PI * double(leftHanded ? n + 1 - j : j - 1) / double(n);
        // The last node in k takes the angle 0 again, so the seam closes exactly, as on the
        // cylinder's ring.
        const double phi = 2.0 * M_PI * double(k == 2 * n + 1 ? 0 : k - 1) / double(2 * n);
        return DVector3D(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                         r * std::cos(theta));
    };
    m_block->Simulation()->AddBlockItem(itemId, dims, QStringLiteral("shell"));
    m_gridIds << m_block->AddGrid(itemId, dims, point);
    const QVector<qint64> ids = m_block->AddFields(
        itemId, dims,
        {{QStringLiteral("p"), VariableLocation_Vertex, false,
          AtNodes(point, [G](const DVector3D &x) { return 2.0 + DotProduct(G, x); })}});
    DVector3D forces[2];
    for (int face = 0; face < 2; ++face) {
        CTestSurfaceSelectable wall(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, itemId, face, false);
        // Face 0 is the inner wall at radius 1 and face 1 the outer wall at radius 2, so the pair
        // is returned as inner, outer.
        forces[face] = wall.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), ids.value(0), -1, -1,
                                           -1, -1, -1, 0.0)
                           .value(0)
                           .pressureForce;
    }
    return qMakePair(forces[0], forces[1]);
}

void TestSurfaceIntegration::sphereShellUnderLinearPressure_data()
{
    QTest::addColumn<bool>("leftHanded");
    QTest::newRow("right-handed") << false;
    QTest::newRow("left-handed") << true;
}

// By the gradient theorem the fluid pushes the inner wall with -G V1 and the
// outer wall with +G V2, V the volume each encloses; the error of the faceted
// sphere falls as h^2.
void TestSurfaceIntegration::sphereShellUnderLinearPressure()
{
    QFETCH(bool, leftHanded);
    const DVector3D G(0.3, -0.2, 0.5);
    // The constant part of the pressure drops out, since it exerts no net force on a closed
    // surface. The walls have opposite signs because N points into the fluid: outward from the
    // inner sphere, inward from the outer one. The factor 8 is the cube of the outer radius, 2.
    const DVector3D inner = G * (-4.0 / 3.0 * M_PI);
    const DVector3D outer = G * (4.0 / 3.0 * M_PI * 8.0);
    // The first index is the refinement step, the second the wall, 0 for inner and 1 for outer.
    double errors[2][2];
    const qint64 steps[2] = {8, 16};
    for (int s = 0; s < 2; ++s) {
        const QPair<DVector3D, DVector3D> forces = SphereShellForces(steps[s], leftHanded, G);
        // Relative errors let both walls share one limit, although the outer force is eight times
        // the inner one.
        errors[s][0] = (forces.first - inner).Length() / inner.Length();
        errors[s][1] = (forces.second - outer).Length() / outer.Length();
    }
    for (int wall = 0; wall < 2; ++wall) {
        const QByteArray text = QByteArray::number(errors[0][wall]) + " " + QByteArray::number(errors[1][wall]);
        QVERIFY2(errors[0][wall] < 0.1, text.constData());
        // Both grid steps are halved from 8 to 16, so a second-order error falls by about 4. The
        // errors are lengths here, without a sign, so the ratio shows the rate but not the side
        // from which the result converges.
        const double ratio = errors[0][wall] / errors[1][wall];
        QVERIFY2(ratio > 3.6 && ratio < 4.4, text.constData());
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::interiorSurfaceKeepsItsNormal_data()
{
    QTest::addColumn<int>("reversed");
    QTest::addColumn<double>("normal");
    // The surface i = 2 of a 3 x 3 x 3 unit lattice, x = 1 on each: there
    // is no outside, so n stays (P1 - P3) x (P2 - P0), whichever way it
    // turns, and the force takes -n as before.
    QTest::newRow("right-handed") << -1 << 1.0;
    QTest::newRow("I reversed") << 0 << 1.0;
    QTest::newRow("J reversed") << 1 << -1.0;
    QTest::newRow("K reversed") << 2 << -1.0;
}

void TestSurfaceIntegration::interiorSurfaceKeepsItsNormal()
{
    QFETCH(int, reversed);
    QFETCH(double, normal);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kBlock, dims, QStringLiteral("block"));
    m_gridIds << m_block->AddGrid(kBlock, dims, [dims, reversed](qint64 i, qint64 j, qint64 k) {
        const IVector3D n = Reversed(i, j, k, dims, reversed);
        return SurfaceIntegrationUnit(n.x, n.y, n.z);
    });
    m_ids = m_block->AddFields(kBlock, dims,
                               {{QStringLiteral("s"), VariableLocation_Vertex, false, Constant(2.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false, Constant(3.0)},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, Constant(1.5)}});
    // Index 2 is the middle one of three, and its mirror is 3 + 1 - 2 = 2. The surface therefore
    // stays on the plane x = 1 in each row, and only the sign of the normal can differ.
    CTestSurfaceSelectable surface(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, 0, qint64(2), IVector3D(1, 1, 1), dims, false);
    const SScalarIntegral scalar = surface.IntegrateScalar(m_ids[0], m_ids[1], -1, -1, 0.0);
    QCOMPARE(scalar.area, 4.0);
    // With s = 2, U = 3 and area 4 the integral is 2 x 4 = 8 and the flux 2 x 3 x 4 = 24, both
    // along n.
    QCOMPARE(scalar.integral, DVector3D(8.0 * normal, 0.0, 0.0));
    QCOMPARE(scalar.flux, 24.0 * normal);
    const SForceRecord record =
        surface.IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(), m_ids[2], -1, -1, -1, -1, -1, 0.0)
            .value(0);
    // The area vector is -n times the area, so it is opposite to the scalar integral. The force is
    // -p times it, which brings the sign back: -1.5 x -4 = 6 along n.
    QCOMPARE(record.areaVector, DVector3D(-4.0 * normal, 0.0, 0.0));
    QCOMPARE(record.pressureForce, DVector3D(6.0 * normal, 0.0, 0.0));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceIntegration::baseAnswersZero()
{
    // The ids and the time are deliberately not zero, so zeros in the answer cannot come from the
    // arguments. The base returns time 0 where a surface returns the time asked for, and no
    // records where three planes would give a surface two.
    CTestSelectable plain(kSurfaceIntegrationMask, Id(), kSurfaceIntegrationViewer, kBlock, false);
    const SScalarIntegral result = plain.IntegrateScalar(1, 2, 3, 4, 9.5);
    QCOMPARE(result.area, 0.0);
    QCOMPARE(result.integral, DVector3D());
    QCOMPARE(result.flux, 0.0);
    QCOMPARE(result.time, 0.0);
    QVERIFY(plain.IntegrateForce(DVector3D(1, 0, 0), qMakePair(0.0, 1.0), 3, DVector3D(), 1, 2, 3, 4, 5, 6, 0.0)
                .isEmpty());
}

// Supplies main, which creates the application object and runs the slots. The class is declared in
// this source file, so its generated moc code has to be included below, after the class
// definition.
QTEST_MAIN(TestSurfaceIntegration)
#include "tst_surfaceintegration.moc"
