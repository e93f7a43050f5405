// The force-integration filter over real surface selectables of small
// blocks with analytic pressure fields: a face of the unit cube with the
// reference values applied, the pressure drag of a cylinder under
// refinement, and the zero net force of a closed set of block faces.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/selectabledoubles.h"
#include "../selectables/surfaceselectabledoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forcecolumns.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
const qint64 kAnalyticViewer = 73;
const qint64 kAnalyticMask = 8;
const qint64 kCubeItem = 1;

// Columns read in these tests.
const qint64 kDragPressure = 7;
const qint64 kSidePressure = 8;
const qint64 kLiftPressure = 9;
// A moment column lies 20 above the force column of the same part and axis: 8 is the side force
// from pressure and 28 the pitch moment from pressure, 9 is lift and 29 yaw.
const qint64 kPitchPressure = 28;
const qint64 kYawPressure = 29;

// A sheared block, right-handed, so that no face is axis-aligned.
DVector3D Sheared(qint64 i, qint64 j, qint64 k)
{
    const double x = double(i - 1);
    const double y = double(j - 1);
    const double z = double(k - 1);
    // Node (2, 3, 1) has x = 1, y = 2, z = 0 and lands on (1.6, 1, 0.2). The edge vectors (1, 0,
    // 0.2), (0.3, 0.5, 0) and (0, 0.1, 0.4) have the triple product 0.206, which must stay
    // positive or the block turns left-handed.
    return DVector3D(x + 0.3 * y, 0.5 * y + 0.1 * z, 0.4 * z + 0.2 * x);
}

// The tolerance is absolute, so it also works for an expected zero. A NaN on either side compares
// false and fails the check.
bool Close(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}
} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each test and each data row,
// so a run starts with a new manager, a new block and no faces. A failing check returns from the
// test at once, so what has to be undone after a failure belongs in cleanup().
class TestForceIntegrationAnalytic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unitCubeFace_data();
    void unitCubeFace();
    void cylinderDragConvergesAtSecondOrder();
    void closedBlockUnderUniformPressure_data();
    void closedBlockUnderUniformPressure();
    void planeCutWithoutPressure_data();
    void planeCutWithoutPressure();

private:
    qint64 Simulation() const { return m_block->SimulationId(); }
    CTestSurfaceSelectable *AddFace(qint64 itemId, int face);
    CForceIntegrationDataFilter *MakeFilter(const QVector<qint64> &inputs);

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::vector<std::unique_ptr<CTestSurfaceSelectable>> m_faces;
};

void TestForceIntegrationAnalytic::initTestCase()
{
    // The host is handed over by address, so it is a member that lives through all the tests and
    // not a local.
    DocumentHost::Install(&m_host);
}

void TestForceIntegrationAnalytic::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    m_block = std::make_unique<CSurfaceBlockFixture>(kAnalyticViewer);
    QVERIFY(m_block->IsValid());
    // The grids and fields are stored at time 0.
    CSimulationManager::Instance()->SetSimulationTime(kAnalyticViewer, Simulation(), 0.0);
}

void TestForceIntegrationAnalytic::cleanup()
{
    // The manager is dropped while the surfaces still exist, then the faces go, and the block
    // whose simulation they were made for goes last.
    m_manager.reset();
    m_faces.clear();
    m_block.reset();
}

// The vector holds pointers, so a face returned earlier keeps its address while the vector grows;
// it dies in cleanup(). The order of the calls is the order of the filter's samples: in the
// cylinder test the ring of 16 cells is sample 0 and the ring of 32 is sample 1.
CTestSurfaceSelectable *TestForceIntegrationAnalytic::AddFace(qint64 itemId, int face)
{
    m_faces.push_back(
        std::make_unique<CTestSurfaceSelectable>(kAnalyticMask, Simulation(), kAnalyticViewer, itemId, face, true));
    return m_faces.back().get();
}

// Call this after AddFace(), since only the faces present now are listed. The inputs go by
// position with the pressure first, so a list of one id sets the pressure and leaves the other
// inputs unset.
CForceIntegrationDataFilter *TestForceIntegrationAnalytic::MakeFilter(const QVector<qint64> &inputs)
{
    auto *filter = new CForceIntegrationDataFilter(Simulation(), kAnalyticViewer, true);
    for (const auto &face : m_faces)
        filter->AddEvaluatedItem(face->GetSelectableId());
    filter->SetInputVariables(inputs);
    return filter;
}

void TestForceIntegrationAnalytic::unitCubeFace_data()
{
    QTest::addColumn<QString>("staticPressure");
    QTest::addColumn<QString>("dynamicPressure");
    QTest::addColumn<QString>("area");
    QTest::addColumn<double>("drag");
    // The moments are r x F about the origin: (0, 0.5, 0.5) x (-3, 0, 0) = (0, -1.5, 1.5).
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("yaw");
    // p = 3 on x = 0, normal +x into the cube, r = (0, 0.5, 0.5).
    QTest::newRow("defaults") << QString() << QString() << QString() << -3.0 << -1.5 << 1.5;
    // The columns hold the load of p - Ps. Ps = 3 leaves nothing, and Ps = 1 leaves -(3 - 1) = -2
    // with moments of half that size.
    QTest::newRow("static pressure 3") << QStringLiteral("3") << QString() << QString() << 0.0 << 0.0 << 0.0;
    QTest::newRow("static pressure 1") << QStringLiteral("1") << QString() << QString() << -2.0 << -1.0 << 1.0;
    // Forces and moments share the divisor q A = 2 * 3 = 6, so -3 becomes -0.5 and 1.5 becomes
    // 0.25.
    QTest::newRow("q 2, A 3") << QString() << QStringLiteral("2") << QStringLiteral("3") << -0.5 << -0.25 << 0.25;
}

void TestForceIntegrationAnalytic::unitCubeFace()
{
    QFETCH(QString, staticPressure);
    QFETCH(QString, dynamicPressure);
    QFETCH(QString, area);
    QFETCH(double, drag);
    QFETCH(double, pitch);
    QFETCH(double, yaw);
    const IVector3D dims(2, 2, 2);
    m_block->Simulation()->AddBlockItem(kCubeItem, dims, QStringLiteral("cube"));
    // Two nodes each way make a single cell, so face 0 is one unit quad and the expected values
    // are exact up to rounding.
    m_block->AddGrid(kCubeItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1), double(k - 1));
    });
    const QVector<qint64> ids = m_block->AddFields(
        kCubeItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                               return 3.0;
                           }}});
    AddFace(kCubeItem, 0);
    CForceIntegrationDataFilter *filter = MakeFilter({ids[0]});
    filter->SetPropertyValue(QStringLiteral("StaticPressure"), staticPressure);
    filter->SetPropertyValue(QStringLiteral("DynamicPressure"), dynamicPressure);
    filter->SetPropertyValue(QStringLiteral("RefArea"), area);
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    // This is the area of the face itself, which stays 1 in the row with a reference area of 3
    // too.
    QCOMPARE(filter->GetValue(0, -12), 1.0);
    QVERIFY2(Close(filter->GetValue(0, kDragPressure), drag, 1e-12),
             QByteArray::number(filter->GetValue(0, kDragPressure)).constData());
    QVERIFY2(Close(filter->GetValue(0, kPitchPressure), pitch, 1e-12),
             QByteArray::number(filter->GetValue(0, kPitchPressure)).constData());
    QVERIFY2(Close(filter->GetValue(0, kYawPressure), yaw, 1e-12),
             QByteArray::number(filter->GetValue(0, kYawPressure)).constData());
    // No shear without a temperature: the totals are the pressure parts.
    QCOMPARE(filter->GetValue(0, 3), filter->GetValue(0, kDragPressure));
    QCOMPARE(filter->GetValue(0, 11), 0.0);
}

// A ring of n cells of radius 1 and span 1 around the z axis under p = x:
// the pressure drag is -pi R^2 L, with the wall's normal pointing away from
// the axis; the error falls by four when n doubles.
void TestForceIntegrationAnalytic::cylinderDragConvergesAtSecondOrder()
{
    QVector<qint64> pressure;
    for (const qint64 n : {qint64(16), qint64(32)}) {
        // It takes n + 1 nodes to go round n cells. The wall of radius 1 is i = 1, which is the
        // side that face 0 picks; i = 2 is at radius 1.5.
        const IVector3D dims(2, int(n + 1), 2);
        m_block->Simulation()->AddBlockItem(n, dims, QStringLiteral("ring"));
        m_block->AddGrid(n, dims, [n](qint64 i, qint64 j, qint64 k) {
            const double r = 1.0 + 0.5 * double(i - 1);
            // The seam node j = n + 1 gets the angle 0 instead of 2 pi, so it coincides exactly
            // with j = 1 and the ring closes without a rounding gap.
            const double angle = 2.0 * M_PI * double(j % (n + 1) == 0 ? 0 : j - 1) / double(n);
            return DVector3D(r * std::cos(angle), r * std::sin(angle), double(k - 1));
        });
        pressure = m_block->AddFields(
            n, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [n](qint64, qint64 j, qint64) {
                           // The cosine equals x only on the wall, where r is 1. The outer nodes
                           // get the same value, which does no harm because only the wall is
                           // integrated.
                           return std::cos(2.0 * M_PI * double(j - 1) / double(n));
                       }}});
        AddFace(n, 0);
    }
    // One filter covers both rings with the id returned for the second, so both AddFields() calls
    // have to yield the same variable for p.
    CForceIntegrationDataFilter *filter = MakeFilter({pressure.value(0, -1)});
    QCOMPARE(filter->GetTotalSamples(), qint64(2));
    const double coarse = filter->GetValue(0, kDragPressure) + M_PI;
    const double fine = filter->GetValue(1, kDragPressure) + M_PI;
    // With the pressure linear between the corners of flat cells, the drag is -(n / 2) sin(2 pi /
    // n), about -3.0615 for 16 cells and -3.1214 for 32. The errors are then 0.080 and 0.020, and
    // their ratio of 3.98 falls in the band below.
    QVERIFY2(std::fabs(coarse) < 0.1, QByteArray::number(coarse).constData());
    const double ratio = coarse / fine;
    QVERIFY2(ratio > 3.6 && ratio < 4.4, QByteArray::number(ratio).constData());
    for (qint64 sample : {qint64(0), qint64(1)}) {
        // The side force cancels because the pressure is symmetric about the x axis, and the lift
        // is zero because the wall's normal has no z part.
        QVERIFY(Close(filter->GetValue(sample, kSidePressure), 0.0, 1e-12));
        QVERIFY(Close(filter->GetValue(sample, kLiftPressure), 0.0, 1e-12));
    }
}

void TestForceIntegrationAnalytic::closedBlockUnderUniformPressure_data()
{
    QTest::addColumn<QString>("staticPressure");
    // Whether each face on its own feels a force (not when Ps is p).
    QTest::addColumn<bool>("facesPush");
    QTest::newRow("no static pressure") << QString() << true;
    // 2.5 is the field's own value, so p - Ps vanishes on all six faces; with -7 the difference is
    // 9.5.
    QTest::newRow("static pressure as p") << QStringLiteral("2.5") << false;
    QTest::newRow("another static pressure") << QStringLiteral("-7") << true;
}

// Every face pushes, the faces together do not, whatever the static
// pressure; the moments about an off-centre pivot cancel as well.
void TestForceIntegrationAnalytic::closedBlockUnderUniformPressure()
{
    QFETCH(QString, staticPressure);
    QFETCH(bool, facesPush);
    const IVector3D dims(3, 4, 5);
    m_block->Simulation()->AddBlockItem(kCubeItem, dims, QStringLiteral("block"));
    m_block->AddGrid(kCubeItem, dims, Sheared);
    const QVector<qint64> ids = m_block->AddFields(
        kCubeItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                               return 2.5;
                           }}});
    for (int face = 0; face < 6; ++face)
        AddFace(kCubeItem, face);
    CForceIntegrationDataFilter *filter = MakeFilter({ids[0]});
    filter->SetPropertyValue(QStringLiteral("PivotPoint"), QStringLiteral("0.3, -1, 2"));
    filter->SetPropertyValue(QStringLiteral("StaticPressure"), staticPressure);
    QCOMPARE(filter->GetTotalSamples(), qint64(6));

    double largest = 0.0;
    // These are the totals and pressure parts of the forces (3 to 5, 7 to 9) and of the moments
    // (23 to 25, 27 to 29). Each column holds one value per face.
    for (qint64 column : {qint64(3), qint64(4), qint64(5), qint64(7), qint64(8), qint64(9), qint64(23), qint64(24),
                          qint64(25), qint64(27), qint64(28), qint64(29)}) {
        const QVector<double> values = filter->GetColumnValues(column, false);
        QCOMPARE(values.size(), 6);
        double sum = 0.0;
        for (double value : values) {
            sum += value;
            largest = std::max(largest, std::fabs(value));
        }
        QVERIFY2(Close(sum, 0.0, 1e-12), qPrintable(QStringLiteral("%1: %2").arg(column).arg(sum)));
    }
    // The zero sums alone would also pass if the faces answered nothing but zeros. The largest
    // value over all these columns rules that out.
    if (facesPush)
        QVERIFY2(largest > 0.1, QByteArray::number(largest).constData());
    else
        QVERIFY2(largest < 1e-12, QByteArray::number(largest).constData());
}

void TestForceIntegrationAnalytic::planeCutWithoutPressure_data()
{
    QTest::addColumn<int>("pressure");
    // 0: the field p; 1: no pressure variable chosen; 2: an id no variable has.
    QTest::newRow("with pressure") << 0;
    QTest::newRow("no pressure variable") << 1;
    QTest::newRow("variable that is gone") << 2;
}

// The plane x = 0.5 through a 2 x 2 x 2 block under p = 3: a cut of area 4
// and force (-12, 0, 0). Without a pressure variable the force filters show
// no numbers for it and say why, once.
void TestForceIntegrationAnalytic::planeCutWithoutPressure()
{
    QFETCH(int, pressure);
    const IVector3D dims(3, 3, 3);
    m_block->Simulation()->AddBlockItem(kCubeItem, dims, QStringLiteral("block"))->SetGridType(1);
    m_block->AddGrid(kCubeItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1), double(k - 1));
    });
    const QVector<qint64> ids = m_block->AddFields(
        kCubeItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                               return 3.0;
                           }}});
    CTestSelectable block(1, Simulation(), kAnalyticViewer, kCubeItem, true);
    block.SetMainSelectable(true);
    block.SetCanCalculatePlaneIntersection(true);
    CCoordinateSurfaceSelectable cut(CCoordinateSurfaceSelectable::KIND_MASK, Simulation(), kAnalyticViewer, -1, true);
    // The cut works on the block, so the block is declared first and outlives it. Both are locals
    // and die before cleanup() drops the manager.
    cut.GetIntersector()->SetSubjects({block.GetSelectableId()});
    cut.GetIntersector()->SetPlane(DVector3D(1, 0, 0), 0.5);
    const qint64 pressureId = pressure == 0 ? ids.value(0, -1) : (pressure == 1 ? -1 : 987654321);

    CScriptedPromptService prompts;
    // The service is installed before the filters are made, because setting inputs or surfaces
    // already evaluates and can raise the warning.
    IPromptService *previous = Prompt::Install(&prompts);
    auto *whole = new CForceIntegrationDataFilter(Simulation(), kAnalyticViewer, true);
    whole->AddEvaluatedItem(cut.GetSelectableId());
    whole->SetInputVariables({pressureId});
    auto *slabs = new CForceDistributionDataFilter(Simulation(), kAnalyticViewer, true);
    // One slab from z = 0 to z = 2 spans the whole block, so its drag has to equal the -12 of the
    // undivided cut. Normalising by area is turned off because that figure is a plain force.
    slabs->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("1"));
    slabs->SetPropertyValue(QStringLiteral("DistributionDirection"), QStringLiteral("3"));
    slabs->SetPropertyValue(QStringLiteral("SegmentStart"), QStringLiteral("0, 0, 0"));
    slabs->SetPropertyValue(QStringLiteral("SegmentEnd"), QStringLiteral("0, 0, 2"));
    slabs->SetPropertyValue(QStringLiteral("NormalizeByArea"), QStringLiteral("0"));
    slabs->SetInputVariables({pressureId});
    slabs->SetEvaluatedItems({cut.GetSelectableId()});
    // Evaluating again tells nothing new.
    whole->Evaluate();
    slabs->Evaluate();
    // The transcript is copied and the former service put back before the first check. A failing
    // check returns at once, and the installed service would then be a local that no longer
    // exists.
    const QList<CScriptedPromptService::SAsked> asked = prompts.Transcript();
    Prompt::Install(previous);

    QCOMPARE(whole->GetTotalSamples(), qint64(1));
    QCOMPARE(slabs->GetTotalSamples(), qint64(1));
    if (pressure == 0) {
        QVERIFY2(Close(whole->GetValue(0, ForceColumn::Area), 4.0, 1e-12), "area");
        QVERIFY2(Close(whole->GetValue(0, kDragPressure), -12.0, 1e-12), "drag");
        QVERIFY2(Close(slabs->GetColumnValues(kDragPressure, false).value(0), -12.0, 1e-12), "slab drag");
        QVERIFY(asked.isEmpty());
        return;
    }
    // The area is blank as well, although the plane still cuts the block: a cut without pressure
    // shows no partial result.
    for (const qint64 column : {ForceColumn::Area, qint64(3), kDragPressure, kPitchPressure})
        QCOMPARE(whole->GetValue(0, column), kDataFilterNoValue);
    QCOMPARE(whole->GetText(0, kDragPressure), QStringLiteral("-"));
    QCOMPARE(slabs->GetColumnValues(kDragPressure, false), QVector<double>{kDataFilterNoValue});
    QCOMPARE(slabs->GetColumnValues(ForceColumn::Area, false), QVector<double>{kDataFilterNoValue});
    // Each filter says why, once.
    QCOMPARE(asked.size(), 2);
    for (const CScriptedPromptService::SAsked &question : asked) {
        QCOMPARE(question.icon, PromptIcon_Warning);
        QCOMPARE(question.title, QStringLiteral("No Pressure Variable"));
    }
}

// The .moc include has to follow the class, because a class with Q_OBJECT is defined here in a
// .cpp file.
QTEST_MAIN(TestForceIntegrationAnalytic)
#include "tst_forceintegrationanalytic.moc"
