// The force-distribution filter over a real surface selectable: the wall
// of an O-grid cylinder under p = x, cut along its span, against the
// force-integration filter on the same wall.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/surfaceselectabledoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "frame/drawable.h"
#include "frame/framedocumenthost.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
const qint64 kSpanViewer = 74;
const qint64 kSpanMask = 8;
const qint64 kRingItem = 1;
// Cells around and along the span.
const qint64 kRingCells = 24;
const qint64 kSpanCells = 10;
} // namespace

class TestForceDistributionAnalytic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void segmentsShareTheCylinderForce_data();
    void segmentsShareTheCylinderForce();
    void channelFloorBoundsWithoutDrawables_data();
    void channelFloorBoundsWithoutDrawables();

private:
    qint64 Simulation() const { return m_block->SimulationId(); }

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::unique_ptr<CTestSurfaceSelectable> m_wall;
};

void TestForceDistributionAnalytic::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestForceDistributionAnalytic::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    m_block = std::make_unique<CSurfaceBlockFixture>(kSpanViewer);
    QVERIFY(m_block->IsValid());
    CSimulationManager::Instance()->SetSimulationTime(kSpanViewer, Simulation(), 0.0);
}

void TestForceDistributionAnalytic::cleanup()
{
    m_manager.reset();
    m_wall.reset();
    m_block.reset();
}

void TestForceDistributionAnalytic::segmentsShareTheCylinderForce_data()
{
    QTest::addColumn<int>("segments");
    QTest::newRow("5 segments") << 5;
    QTest::newRow("2 segments") << 2;
}

// A ring of radius 1 and span 1 along z, p = x on the wall: every slab of
// the span carries the same share of the pressure force, and the slabs add
// up to what the force-integration filter finds over the whole wall.
void TestForceDistributionAnalytic::segmentsShareTheCylinderForce()
{
    QFETCH(int, segments);
    const IVector3D dims(2, int(kRingCells + 1), int(kSpanCells + 1));
    m_block->Simulation()->AddBlockItem(kRingItem, dims, QStringLiteral("ring"));
    m_block->AddGrid(kRingItem, dims, [](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + 0.5 * double(i - 1);
        const double angle = 2.0 * M_PI * double(j % (kRingCells + 1) == 0 ? 0 : j - 1) / double(kRingCells);
        return DVector3D(r * std::cos(angle), r * std::sin(angle), double(k - 1) / double(kSpanCells));
    });
    const QVector<qint64> pressure = m_block->AddFields(
        kRingItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64 j, qint64) {
                               return std::cos(2.0 * M_PI * double(j - 1) / double(kRingCells));
                           }}});
    m_wall = std::make_unique<CTestSurfaceSelectable>(kSpanMask, Simulation(), kSpanViewer, kRingItem, 0, true);
    const qint64 wall = m_wall->GetSelectableId();

    auto *whole = new CForceIntegrationDataFilter(Simulation(), kSpanViewer, true);
    whole->AddEvaluatedItem(wall);
    whole->SetInputVariables({pressure.value(0, -1)});
    QCOMPARE(whole->GetTotalSamples(), qint64(1));
    const double totalX = whole->GetValue(0, 7);
    const double totalY = whole->GetValue(0, 8);
    // The coarse ring is near the exact -pi.
    QVERIFY2(std::fabs(totalX + M_PI) < 0.1, QByteArray::number(totalX).constData());

    auto *spanwise = new CForceDistributionDataFilter(Simulation(), kSpanViewer, true);
    spanwise->SetPropertyValue(QStringLiteral("SegmentCount"), QString::number(segments));
    spanwise->SetPropertyValue(QStringLiteral("DistributionDirection"), QStringLiteral("2"));
    spanwise->SetPropertyValue(QStringLiteral("SegmentZStart"), QStringLiteral("0"));
    spanwise->SetPropertyValue(QStringLiteral("SegmentZEnd"), QStringLiteral("1"));
    spanwise->SetInputVariables({pressure.value(0, -1)});
    spanwise->SetEvaluatedItems({wall});
    QCOMPARE(spanwise->GetTotalSamples(), qint64(segments));

    const QVector<double> forceX = spanwise->GetColumnValues(7, false);
    const QVector<double> area = spanwise->GetColumnValues(-12, false);
    const QVector<double> centroidZ = spanwise->GetColumnValues(-7, false);
    QCOMPARE(forceX.size(), segments);
    double sum = 0.0;
    double areaSum = 0.0;
    for (int r = 0; r < segments; ++r) {
        QVERIFY2(std::fabs(forceX.at(r) - totalX / segments) < 1e-12,
                 qPrintable(QStringLiteral("segment %1: %2").arg(r).arg(forceX.at(r))));
        // Segment 0 is at the end of the line, the top of the span.
        const double middle = 1.0 - (r + 0.5) / segments;
        QVERIFY2(std::fabs(centroidZ.at(r) - middle) < 1e-12,
                 qPrintable(QStringLiteral("segment %1: z %2").arg(r).arg(centroidZ.at(r))));
        sum += forceX.at(r);
        areaSum += area.at(r);
    }
    QVERIFY2(std::fabs(sum - totalX) < 1e-12, QByteArray::number(sum - totalX).constData());
    QVERIFY2(std::fabs(areaSum - whole->GetValue(0, -12)) < 1e-12, QByteArray::number(areaSum).constData());

    // Read along y instead: the side force, also shared out.
    spanwise->SetPropertyValue(QStringLiteral("ProjectDirection"), QStringLiteral("0, 1, 0"));
    double side = 0.0;
    for (double value : spanwise->GetColumnValues(7, false))
        side += value;
    QVERIFY2(std::fabs(side - totalY) < 1e-12, QByteArray::number(side - totalY).constData());
}

void TestForceDistributionAnalytic::channelFloorBoundsWithoutDrawables_data()
{
    QTest::addColumn<int>("segments");
    QTest::newRow("5 segments") << 5;
    QTest::newRow("2 segments") << 2;
}

// The floor z = 0 of a channel 10 long (x) and 3 wide (y) under p = 1 + x,
// cut along x between automatic bounds. Nothing is drawn, so no drawable
// has bounds: the segment line comes from the floor's grid points.
void TestForceDistributionAnalytic::channelFloorBoundsWithoutDrawables()
{
    QFETCH(int, segments);
    const qint64 floorItem = 2;
    const IVector3D dims(11, 4, 3);
    m_block->Simulation()->AddBlockItem(floorItem, dims, QStringLiteral("channel"));
    m_block->AddGrid(floorItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1), 0.5 * double(k - 1));
    });
    const QVector<qint64> pressure = m_block->AddFields(
        floorItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) {
                               return 1.0 + double(i - 1);
                           }}});
    // Face 4: the K-minimum face, the floor.
    m_wall = std::make_unique<CTestSurfaceSelectable>(kSpanMask, Simulation(), kSpanViewer, floorItem, 4, true);
    const qint64 floor = m_wall->GetSelectableId();

    auto *whole = new CForceIntegrationDataFilter(Simulation(), kSpanViewer, true);
    whole->AddEvaluatedItem(floor);
    whole->SetInputVariables({pressure.value(0, -1)});
    const double totalZ = whole->GetValue(0, 9);
    // 3 wide, the integral of 1 + x over 0..10 is 60.
    QVERIFY2(std::fabs(std::fabs(totalZ) - 180.0) < 1e-9, QByteArray::number(totalZ).constData());

    auto *alongX = new CForceDistributionDataFilter(Simulation(), kSpanViewer, true);
    alongX->SetPropertyValue(QStringLiteral("SegmentCount"), QString::number(segments));
    alongX->SetPropertyValue(QStringLiteral("ProjectDirection"), QStringLiteral("0, 0, 1"));
    alongX->SetPropertyValue(QStringLiteral("DistributionDirection"), QStringLiteral("0"));
    alongX->SetInputVariables({pressure.value(0, -1)});
    alongX->SetEvaluatedItems({floor});
    for (const IDrawable *drawable : m_wall->GetDrawables(false))
        QVERIFY(drawable->GetBoundsMin() == drawable->GetBoundsMax());
    QCOMPARE(alongX->GetTotalSamples(), qint64(segments));
    // No segment is empty: the area filter keeps them all.
    QCOMPARE(alongX->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(segments));

    const QVector<double> force = alongX->GetColumnValues(7, false);
    const QVector<double> area = alongX->GetColumnValues(-12, false);
    QCOMPARE(force.size(), segments);
    const double width = 10.0 / segments;
    double sum = 0.0;
    for (int r = 0; r < segments; ++r) {
        // Segment 0 lies at the end of the line, x = 10.
        const double a = 10.0 - width * (r + 1);
        const double b = a + width;
        const double expected = 3.0 * ((b - a) + 0.5 * (b * b - a * a));
        QVERIFY2(std::fabs(std::fabs(force.at(r)) - expected) < 1e-9,
                 qPrintable(QStringLiteral("segment %1: %2, expected %3").arg(r).arg(force.at(r)).arg(expected)));
        QVERIFY2(std::fabs(area.at(r) - 3.0 * width) < 1e-9,
                 qPrintable(QStringLiteral("segment %1: area %2").arg(r).arg(area.at(r))));
        sum += force.at(r);
    }
    QVERIFY2(std::fabs(sum - totalZ) < 1e-9, QByteArray::number(sum - totalZ).constData());
}

QTEST_MAIN(TestForceDistributionAnalytic)
#include "tst_forcedistributionanalytic.moc"
