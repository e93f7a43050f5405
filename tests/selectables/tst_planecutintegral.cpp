// Integrals and extremes over a plane cut through small real blocks: the
// analytic section of a curvilinear block, right- or left-handed (area,
// flux, force, moment, centroid, slabs), the factor, blanking, unusable ids,
// a deleted subject among three, and every grid and solution handed back.
#include "../drawables/surfaceblockfixture.h"
#include "selectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "selectables/planeintersector.h"

#include <QtTest>

#include <limits>

namespace
{
const qint64 kPlaneCutIntegralViewer = 73;
const qint64 kOwner = 999;
const IVector3D kPlaneCutIntegralDims(3, 3, 3);
const IVector3D kCube(2, 2, 2);
const double kTolerance = 1e-12;

// Curved along i, the layers in (j, k) a trapezoid: the plane x = 0.5 cuts
// every i-edge where (y, z) is that of its nodes, so the section is the
// trapezoid 0 <= z <= 2, 0 <= y <= 2 (1 + z / 4) of area 5.
DVector3D PlaneCutIntegralCurvilinear(qint64 i, qint64 j, qint64 k)
{
    const double a = double(i - 1), b = double(j - 1), c = double(k - 1);
    return DVector3D(a * (1.0 + 0.1 * b + 0.05 * c * c), b * (1.0 + 0.25 * c), c);
}
const double kSectionArea = 5.0;
// Its area centroid: y = (1/A) int w^2 / 2 dz, z = (1/A) int z w dz, w = 2 + z / 2.
const DVector3D kSectionCentroid(0.5, 2.0 * (1.5 * 1.5 * 1.5 - 1.0) / 0.75 / kSectionArea,
                                 (4.0 + 0.5 * 8.0 / 3.0) / kSectionArea);

FieldFunction PlaneCutIntegralConstant(double value)
{
    return [value](qint64, qint64, qint64) { return value; };
}

double PlaneCutIntegralLinear(qint64 i, qint64 j, qint64 k)
{
    return double(i) + 10.0 * double(j) + 100.0 * double(k);
}

bool Near(const DVector3D &a, const DVector3D &b)
{
    return (a - b).Length() <= 1e-9;
}

QByteArray PlaneCutIntegralText(const DVector3D &v)
{
    return FormatDVector3D(v, QStringLiteral(", ")).toLatin1();
}

// A cuttable main selectable of an item, registered in the viewer.
std::unique_ptr<CTestSelectable> MakeSubject(qint64 simulationId, qint64 itemId)
{
    auto subject = std::make_unique<CTestSelectable>(1, simulationId, kPlaneCutIntegralViewer, itemId, true);
    subject->SetMainSelectable(true);
    subject->SetCanCalculatePlaneIntersection(true);
    return subject;
}

// Fields of every block, in this order.
enum Field_e
{
    F_S,
    F_U,
    F_V,
    F_W,
    F_P,
    F_FACTOR,
    F_LINEAR,
    F_COUNT
};
} // namespace

class TestPlaneCutIntegral : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void analyticScalar_data();
    void analyticScalar();
    void analyticForce_data();
    void analyticForce();
    void slabsSplitTheSection();
    void zeroDirectionAndEmptySlab();
    void factorWeighsVectorsOnly_data();
    void factorWeighsVectorsOnly();
    void unusableScalarOrCount();
    void timeSetsTheCut();
    void blankedNodeDropsTriangle();
    void extremesOfLinearField();
    void deletedSubjectIsSkipped();

private:
    qint64 Id() const { return m_block->SimulationId(); }
    qint64 OutstandingUses() const;
    // Block item with the curvilinear grid and all fields; one subject
    // selectable for it. A left-handed block lays the same points out with
    // j counted from the far end.
    void AddBlock(qint64 itemId, bool leftHanded = false);
    // The intersector over the subjects with the plane x = 0.5.
    std::unique_ptr<CPlaneIntersector> MakeIntersector();

    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::vector<std::unique_ptr<CTestSelectable>> m_subjects;
    QVector<qint64> m_gridIds;
    QVector<qint64> m_ids;
};

void TestPlaneCutIntegral::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestPlaneCutIntegral::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kPlaneCutIntegralViewer);
    QVERIFY(m_block->IsValid());
}

void TestPlaneCutIntegral::cleanup()
{
    m_subjects.clear();
    m_gridIds.clear();
    m_ids.clear();
    m_block.reset();
}

qint64 TestPlaneCutIntegral::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

void TestPlaneCutIntegral::AddBlock(qint64 itemId, bool leftHanded)
{
    m_block->Simulation()->AddBlockItem(itemId, kPlaneCutIntegralDims, QStringLiteral("block"))->SetGridType(1);
    m_gridIds << m_block->AddGrid(itemId, kPlaneCutIntegralDims, [leftHanded](qint64 i, qint64 j, qint64 k) {
        return PlaneCutIntegralCurvilinear(i, leftHanded ? kPlaneCutIntegralDims.y + 1 - j : j, k);
    });
    const QVector<SBlockField> fields{{QStringLiteral("s"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(2.0)},
                                {QStringLiteral("U"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(3.0)},
                                {QStringLiteral("V"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(1.0)},
                                {QStringLiteral("W"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(-1.0)},
                                {QStringLiteral("p"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(4.0)},
                                {QStringLiteral("factor"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(2.0)},
                                {QStringLiteral("linear"), VariableLocation_Vertex, false, PlaneCutIntegralLinear}};
    const QVector<qint64> ids = m_block->AddFields(itemId, kPlaneCutIntegralDims, fields);
    QCOMPARE(ids.size(), int(F_COUNT));
    if (m_ids.isEmpty())
        m_ids = ids;
    m_subjects.push_back(MakeSubject(Id(), itemId));
}

std::unique_ptr<CPlaneIntersector> TestPlaneCutIntegral::MakeIntersector()
{
    auto intersector = std::make_unique<CPlaneIntersector>(Id(), kPlaneCutIntegralViewer, kOwner);
    QVector<qint64> subjects;
    for (const auto &subject : m_subjects)
        subjects << subject->GetSelectableId();
    intersector->SetSubjects(subjects);
    intersector->SetPlane(DVector3D(2.0, 0.0, 0.0), 0.5);
    return intersector;
}

void TestPlaneCutIntegral::analyticScalar_data()
{
    QTest::addColumn<QVector<int>>("components");
    QTest::addColumn<bool>("leftHanded");
    QTest::addColumn<double>("flux");
    QTest::newRow("U, V, W") << QVector<int>{F_U, F_V, F_W} << false << 2.0 * kSectionArea * 3.0;
    // Only the normal component reaches the flux.
    QTest::newRow("no V") << QVector<int>{F_U, -1, F_W} << false << 2.0 * kSectionArea * 3.0;
    QTest::newRow("no U") << QVector<int>{-1, F_V, F_W} << false << 0.0;
    QTest::newRow("none") << QVector<int>{-1, -1, -1} << false << 0.0;
    // A plane has no outside: its own normal orients it on any block.
    QTest::newRow("U, V, W, left-handed block") << QVector<int>{F_U, F_V, F_W} << true << 2.0 * kSectionArea * 3.0;
}

// s = 2, U = (3, 1, -1) over the section of normal (1, 0, 0).
void TestPlaneCutIntegral::analyticScalar()
{
    QFETCH(QVector<int>, components);
    QFETCH(bool, leftHanded);
    AddBlock(1, leftHanded);
    const auto intersector = MakeIntersector();
    qint64 c[3];
    for (int n = 0; n < 3; ++n)
        c[n] = components[n] < 0 ? -1 : m_ids[components[n]];
    const SScalarIntegral result = intersector->IntegrateScalar(m_ids[F_S], c[0], c[1], c[2], 0.0);
    QVERIFY(qAbs(result.area - kSectionArea) < kTolerance);
    QVERIFY2(Near(result.integral, DVector3D(2.0 * kSectionArea, 0.0, 0.0)), PlaneCutIntegralText(result.integral).constData());
    QFETCH(double, flux);
    QVERIFY2(qAbs(result.flux - flux) < 1e-9, QByteArray::number(result.flux).constData());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestPlaneCutIntegral::analyticForce_data()
{
    QTest::addColumn<bool>("leftHanded");
    QTest::newRow("right-handed block") << false;
    QTest::newRow("left-handed block") << true;
}

// p = 4, factor 2; the moment about the origin is the centroid times F.
void TestPlaneCutIntegral::analyticForce()
{
    QFETCH(bool, leftHanded);
    AddBlock(1, leftHanded);
    const auto intersector = MakeIntersector();
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(), m_ids[F_P], -1, -1, -1, -1, m_ids[F_FACTOR], 0.0);
    QCOMPARE(records.size(), 1);
    const SForceRecord &r = records[0];
    const DVector3D force(-4.0 * kSectionArea * 2.0, 0.0, 0.0);
    QVERIFY(qAbs(r.area - kSectionArea) < kTolerance);
    QVERIFY2(Near(r.areaVector, DVector3D(2.0 * kSectionArea, 0.0, 0.0)), PlaneCutIntegralText(r.areaVector).constData());
    QVERIFY2(Near(r.pressureForce, force), PlaneCutIntegralText(r.pressureForce).constData());
    QVERIFY2(Near(r.pressureMoment, CrossProduct(kSectionCentroid, force)), PlaneCutIntegralText(r.pressureMoment).constData());
    QVERIFY2(Near(r.centroid, kSectionCentroid), PlaneCutIntegralText(r.centroid).constData());
    QCOMPARE(r.selectableId, kOwner);
    QCOMPARE(r.viscousForce, DVector3D());
    QCOMPARE(r.viscousMoment, DVector3D());
    QVERIFY2(Near(r.areaMoment, CrossProduct(kSectionCentroid, r.areaVector)), PlaneCutIntegralText(r.areaMoment).constData());
    QCOMPARE(r.time, 0.0);
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Planes z = 0, 1, 2 (d = (0, 0, 1), b = 0, -1, -2): the trapezoid's two
// strips have areas 2.25 and 2.75.
void TestPlaneCutIntegral::slabsSplitTheSection()
{
    AddBlock(1);
    const auto intersector = MakeIntersector();
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(0, 0, 1), qMakePair(0.0, -2.0), 3, DVector3D(), m_ids[F_P], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 2);
    const double areas[2] = {2.25, 2.75};
    for (int k = 0; k < 2; ++k) {
        QVERIFY2(qAbs(records[k].area - areas[k]) < 1e-9, QByteArray::number(records[k].area).constData());
        QVERIFY(Near(records[k].pressureForce, DVector3D(-4.0 * areas[k], 0.0, 0.0)));
        QVERIFY(records[k].centroid.z > double(k) && records[k].centroid.z < double(k + 1));
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestPlaneCutIntegral::zeroDirectionAndEmptySlab()
{
    AddBlock(1);
    const auto intersector = MakeIntersector();
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, -2.0), 3, DVector3D(), m_ids[F_P], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 2);
    QVERIFY(qAbs(records[0].area - kSectionArea) < kTolerance);
    QVERIFY(Near(records[0].centroid, kSectionCentroid));
    QCOMPARE(records[1].area, 0.0);
    QCOMPARE(records[1].centroid, DVector3D());
    QCOMPARE(records[1].pressureForce, DVector3D());
    QCOMPARE(records[1].selectableId, kOwner);
}

void TestPlaneCutIntegral::factorWeighsVectorsOnly_data()
{
    QTest::addColumn<bool>("withFactor");
    QTest::addColumn<bool>("viscousIds");
    QTest::addColumn<double>("weight");
    QTest::newRow("factor 2") << true << false << 2.0;
    QTest::newRow("factor 2, velocity and temperature given") << true << true << 2.0;
    QTest::newRow("no factor solution") << false << false << 1.0;
}

void TestPlaneCutIntegral::factorWeighsVectorsOnly()
{
    QFETCH(bool, withFactor);
    QFETCH(bool, viscousIds);
    QFETCH(double, weight);
    AddBlock(1);
    // A registered variable without a solution for the block.
    auto *unsolved = new IVariable(Id(), true);
    unsolved->SetName(QStringLiteral("unsolved"));
    const qint64 unsolvedId = unsolved->GetId();
    const qint64 factor = withFactor ? m_ids[F_FACTOR] : unsolvedId;
    const qint64 u = viscousIds ? m_ids[F_U] : -1;
    const auto intersector = MakeIntersector();
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(), m_ids[F_P], u, u, u, u, factor, 0.0);
    CVariableManager::Instance()->RemoveVariable(unsolvedId);
    QCOMPARE(records.size(), 1);
    QVERIFY(qAbs(records[0].area - kSectionArea) < kTolerance);
    QVERIFY(Near(records[0].centroid, kSectionCentroid));
    QVERIFY(Near(records[0].areaVector, DVector3D(weight * kSectionArea, 0.0, 0.0)));
    QVERIFY(Near(records[0].pressureForce, DVector3D(-4.0 * weight * kSectionArea, 0.0, 0.0)));
    QCOMPARE(records[0].viscousForce, DVector3D());
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestPlaneCutIntegral::unusableScalarOrCount()
{
    AddBlock(1);
    const auto intersector = MakeIntersector();
    for (qint64 scalar : {qint64(-1), m_ids[F_LINEAR] + 1000}) {
        const SScalarIntegral result = intersector->IntegrateScalar(scalar, m_ids[F_U], -1, -1, 0.75);
        QCOMPARE(result.area, 0.0);
        QCOMPARE(result.integral, DVector3D());
        QCOMPARE(result.flux, 0.0);
        QCOMPARE(result.time, 0.75);
    }
    for (int count : {1, 0, -3})
        QVERIFY(intersector
                    ->IntegrateForce(DVector3D(), qMakePair(0.0, 1.0), count, DVector3D(), m_ids[F_P], -1, -1, -1,
                                     -1, -1, 0.0)
                    .isEmpty());
    // No pressure variable: every slab says so and carries nothing, not even
    // the area that a pressure would have acted on.
    for (qint64 pressure : {qint64(-1), m_ids[F_LINEAR] + 1000}) {
        const QVector<SForceRecord> records = intersector->IntegrateForce(
            DVector3D(0, 0, 1), qMakePair(-2.0, 0.0), 3, DVector3D(), pressure, -1, -1, -1, -1, -1, 0.5);
        QCOMPARE(records.size(), 2);
        for (const SForceRecord &record : records) {
            QVERIFY(record.lacksPressure);
            QCOMPARE(record.area, 0.0);
            QCOMPARE(record.pressureForce, DVector3D());
            QCOMPARE(record.selectableId, kOwner);
            QCOMPARE(record.time, 0.5);
        }
    }
    const QVector<SForceRecord> withPressure = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(), m_ids[F_P], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(withPressure.size(), 1);
    QVERIFY(!withPressure[0].lacksPressure);
    QCOMPARE(OutstandingUses(), qint64(0));
}

// The integrations take the time they are given and cut what is pending;
// the block's grid stands for every time.
void TestPlaneCutIntegral::timeSetsTheCut()
{
    AddBlock(1);
    const auto intersector = MakeIntersector();
    QCOMPARE(intersector->CountPendingItems(), qint64(1));
    const SScalarIntegral now = intersector->IntegrateScalar(m_ids[F_S], -1, -1, -1, 0.0);
    QCOMPARE(intersector->CountPendingItems(), qint64(0));
    QVERIFY(now.area > 0.0);
    const SScalarIntegral later = intersector->IntegrateScalar(m_ids[F_S], -1, -1, -1, 5.0);
    QCOMPARE(intersector->GetTime(), 5.0);
    QCOMPARE(later.time, 5.0);
    QCOMPARE(intersector->CountPendingItems(), qint64(0));
    QCOMPARE(later.area, now.area);
    const QVector<SForceRecord> forces = intersector->IntegrateForce(DVector3D(), qMakePair(0.0, 0.0), 2, DVector3D(),
                                                                     m_ids[F_P], -1, -1, -1, -1, -1, 7.5);
    QCOMPARE(forces.size(), 1);
    QCOMPARE(forces[0].time, 7.5);
    QCOMPARE(OutstandingUses(), qint64(0));
}

// The single cell's section is the trapezoid of area 1.125; blanking node
// (1, 1, 1) removes the triangles with a point on its edge from both
// integrals.
void TestPlaneCutIntegral::blankedNodeDropsTriangle()
{
    m_block->Simulation()->AddBlockItem(1, kCube, QStringLiteral("cube"))->SetGridType(1);
    m_gridIds << m_block->AddGrid(1, kCube, PlaneCutIntegralCurvilinear);
    const QVector<qint64> ids = m_block->AddFields(
        1, kCube,
        {{QStringLiteral("s"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(2.0)},
         {QStringLiteral("p"), VariableLocation_Vertex, false, PlaneCutIntegralConstant(4.0)},
         {QStringLiteral("linear"), VariableLocation_Vertex, false, PlaneCutIntegralLinear},
         {QStringLiteral("iblank"), VariableLocation_Vertex, true,
          [](qint64 i, qint64 j, qint64 k) { return i == 1 && j == 1 && k == 1 ? 0.0 : 1.0; }}});
    m_subjects.push_back(MakeSubject(Id(), 1));
    const auto intersector = MakeIntersector();
    const SScalarIntegral scalar = intersector->IntegrateScalar(ids[0], -1, -1, -1, 0.0);

    // What is left: the triangles none of whose points lies on that edge.
    const QVector<DVector3D> &points = intersector->GetPoints()[0];
    const IVector3D blanked(1, 1, 1);
    const auto onBlankedEdge = [&](qint64 p) {
        return intersector->GetNodesA()[0][int(p)] == blanked || intersector->GetNodesB()[0][int(p)] == blanked;
    };
    double kept = 0.0;
    int dropped = 0;
    for (const IVector3D &t : intersector->GetTriangles()[0]) {
        if (onBlankedEdge(t.x) || onBlankedEdge(t.y) || onBlankedEdge(t.z))
            ++dropped;
        else
            kept += TriangleArea(points[int(t.x)], points[int(t.y)], points[int(t.z)]);
    }
    QVERIFY(dropped > 0);
    QVERIFY(kept < 1.125 - 1e-9);
    QVERIFY(qAbs(scalar.area - kept) < kTolerance);
    QVERIFY(Near(scalar.integral, DVector3D(2.0 * kept, 0.0, 0.0)));
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(), ids[1], -1, -1, -1, -1, -1, 0.0);
    QVERIFY(qAbs(records[0].area - kept) < kTolerance);

    // The three other cut points still count, those of dropped triangles too:
    // the smallest is on the edge j = 2, k = 1, the largest on j = 2, k = 2.
    const SExtremeInfo extremes = intersector->FindExtremes(ids[2]);
    QCOMPARE(extremes.minimumPosition.y, 1.0);
    QCOMPARE(extremes.minimumPosition.z, 0.0);
    QCOMPARE(extremes.maximumPosition.y, 1.25);
    QCOMPARE(extremes.maximumPosition.z, 1.0);
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Linear in the index: along an i-edge of x = a (1 + 0.1 b + 0.05 c^2) the
// value at x = 0.5 is i = 1 + 0.5 / (1 + 0.1 b + 0.05 c^2).
void TestPlaneCutIntegral::extremesOfLinearField()
{
    AddBlock(1);
    const auto intersector = MakeIntersector();
    const SExtremeInfo none = intersector->FindExtremes(-1);
    QCOMPARE(none.minimum, std::numeric_limits<double>::max());
    QCOMPARE(none.minimumSelectable, kOwner);
    QCOMPARE(none.maximumSelectable, kOwner);
    // The cut is used as it stands: nothing before it is made.
    QVERIFY(!intersector->FindExtremes(m_ids[F_LINEAR]).HasResult());
    intersector->IntersectPendingItems();
    const SExtremeInfo info = intersector->FindExtremes(m_ids[F_LINEAR]);
    const double iAt = 1.0 + 0.5 / (1.0 + 0.1 * 0.0 + 0.0);
    QVERIFY(qAbs(info.minimum - (iAt + 10.0 + 100.0)) < 1e-12);
    QVERIFY(Near(info.minimumPosition, DVector3D(0.5, 0.0, 0.0)));
    const double iFar = 1.0 + 0.5 / (1.0 + 0.1 * 2.0 + 0.05 * 4.0);
    QVERIFY(qAbs(info.maximum - (iFar + 30.0 + 300.0)) < 1e-12);
    QVERIFY(Near(info.maximumPosition, DVector3D(0.5, 3.0, 2.0)));
    const qint64 subject = m_subjects[0]->GetSelectableId();
    QCOMPARE(info.minimumSelectable, subject);
    QCOMPARE(info.maximumSelectable, subject);
    QVERIFY(info.minimumNode == IVector3D(1, 1, 1) || info.minimumNode == IVector3D(2, 1, 1));
    QCOMPARE(info.minimumNodeNumber, qint64(-1));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Deleting a subject's selectable while the intersector still holds its item
// must not zero the others' integrals.
void TestPlaneCutIntegral::deletedSubjectIsSkipped()
{
    for (qint64 item : {1, 2, 3})
        AddBlock(item);
    const auto intersector = MakeIntersector();
    QCOMPARE(intersector->GetItems().size(), 3);
    const SScalarIntegral all = intersector->IntegrateScalar(m_ids[F_S], -1, -1, -1, 0.0);
    QVERIFY(qAbs(all.area - 3.0 * kSectionArea) < 1e-9);

    m_subjects[1].reset();
    QCOMPARE(intersector->GetItems().size(), 3);
    const SScalarIntegral two = intersector->IntegrateScalar(m_ids[F_S], -1, -1, -1, 0.0);
    QVERIFY2(qAbs(two.area - 2.0 * kSectionArea) < 1e-9, QByteArray::number(two.area).constData());
    const QVector<SForceRecord> records = intersector->IntegrateForce(
        DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(), m_ids[F_P], -1, -1, -1, -1, -1, 0.0);
    QCOMPARE(records.size(), 1);
    QVERIFY(qAbs(records[0].area - 2.0 * kSectionArea) < 1e-9);
    const SExtremeInfo extremes = intersector->FindExtremes(m_ids[F_LINEAR]);
    QVERIFY(extremes.HasResult());
    QVERIFY(extremes.minimumSelectable != -1);
    QCOMPARE(OutstandingUses(), qint64(0));
}

QTEST_MAIN(TestPlaneCutIntegral)
#include "tst_planecutintegral.moc"
