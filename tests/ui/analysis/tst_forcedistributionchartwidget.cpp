// The wall of an O-grid cylinder under p = x dropped on a force
// distribution chart: the chart plots one point per segment, and the
// points' forces add up to what the force integration finds over the wall.

#include "../../analysis/datafilterdoubles.h"
#include "../../drawables/surfaceblockfixture.h"
#include "../../selectables/surfaceselectabledoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "analysis/forcedistributionchartitem.h"
#include "frame/framedocumenthost.h"
#include "frame/itempanelpayload.h"
#include "ui/analysis/scatter2dchart.h"
#include "ui/analysis/scatter2dwidget.h"

#include <QMimeData>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Links the fixture, the simulation time, the wall, the integration and the dropped payload; they
// must name the same viewer to meet on the same data.
const qint64 kRingChartViewer = 78;
const qint64 kRingChartItem = 1;
// Cells and not vertices: 24 cells around the ring take 25 vertices, the last lying on the first,
// and the 10 along the span take 11.
const qint64 kRingChartCells = 24;
const qint64 kRingChartSpan = 10;
} // namespace

class TestForceDistributionChartWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void droppedWallPlotsItsSegments();
};

void TestForceDistributionChartWidget::initTestCase()
{
    // Static because Install() is given its address and the test functions run after this one has
    // returned.
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
    RegisterChartItemWidgetMakers();
}

void TestForceDistributionChartWidget::droppedWallPlotsItsSegments()
{
    // Declared before the item manager, which is given its address, so the filters are still there
    // when the items go.
    CDataFilterManager filters;
    auto items = std::make_unique<CAnalyzeItemManager>(&filters);
    CScriptedFilterDialogs dialogs;
    CSurfaceBlockFixture block(kRingChartViewer);
    QVERIFY(block.IsValid());
    CSimulationManager::Instance()->SetSimulationTime(kRingChartViewer, block.SimulationId(), 0.0);
    // Vertex counts: 2 across the radius, 25 around and 11 along the span.
    const IVector3D dims(2, int(kRingChartCells + 1), int(kRingChartSpan + 1));
    block.Simulation()->AddBlockItem(kRingChartItem, dims, QStringLiteral("ring"));
    block.AddGrid(kRingChartItem, dims, [](qint64 i, qint64 j, qint64 k) {
        // Indices start at 1, so the first layer has radius 1 and the second 1.5.
        const double r = 1.0 + 0.5 * double(i - 1);
        const double angle =
            2.0 * M_PI * double(j % (kRingChartCells + 1) == 0 ? 0 : j - 1) / double(kRingChartCells);
        return DVector3D(r * std::cos(angle), r * std::sin(angle), double(k - 1) / double(kRingChartSpan));
    });
    // The pressure is the cosine of the angle, which equals x where the radius is 1. It ignores i,
    // so the outer layer carries the same values.
    const QVector<qint64> pressure = block.AddFields(
        kRingChartItem, dims, {{QStringLiteral("p"), VariableLocation_Vertex, false, [](qint64, qint64 j, qint64) {
                                    return std::cos(2.0 * M_PI * double(j - 1) / double(kRingChartCells));
                                }}});
    CTestSurfaceSelectable wall(8, block.SimulationId(), kRingChartViewer, kRingChartItem, 0, true);

    // The reference: one integration over the whole wall, using the same pressure variable that
    // the segments get later.
    auto *whole = new CForceIntegrationDataFilter(block.SimulationId(), kRingChartViewer, true);
    whole->AddEvaluatedItem(wall.GetSelectableId());
    whole->SetInputVariables({pressure.value(0, -1)});
    whole->Evaluate();
    const double total = whole->GetValue(0, 7);
    // Rules out a match between two zeros. The integral of the squared cosine around a unit circle
    // is pi, so a span of 1 gives a force well above this limit in size.
    QVERIFY(std::fabs(total) > 1.0);

    auto *chart = new CForceDistributionChartItem;
    auto *widget = qobject_cast<CScatter2DWidget *>(chart->GetWidget(0));
    QVERIFY(widget);
    chart->InitializeWidget(0);

    // Centroid z against the pressure drag.
    dialogs.columnAnswers.enqueue({-7, 7});
    // Describes the wall as a drag from the item panel would. The three lists hold one entry
    // apiece for the same surface, and the mask 8 repeats the first argument of the wall above.
    SItemPanelPayload payload;
    payload.viewerId = kRingChartViewer;
    payload.simulationId = block.SimulationId();
    payload.itemIds = {kRingChartItem};
    payload.masks = {8};
    payload.selectableIds = {wall.GetSelectableId()};
    QMimeData mime;
    mime.setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    QVERIFY(chart->CanAcceptDrop(&mime));
    chart->DropMimeData(&mime);
    // The drop must add exactly one source; its filter is looked up below by the id the chart
    // keeps for source 0.
    QCOMPARE(chart->GetDataSourceCount(), qint64(1));

    auto *spanwise =
        qobject_cast<CForceDistributionDataFilter *>(filters.GetDataFilter(chart->GetDataSourceFilterId(0)));
    QVERIFY(spanwise);
    // The filter was made by the drop, so this shows that the wall's selectable id survived the
    // trip through the mime data.
    QCOMPARE(spanwise->GetEvaluatedItems(), QVector<qint64>{wall.GetSelectableId()});
    // This simulation presets nothing: the user sets the cut and the pressure.
    spanwise->SetPropertyValue(QStringLiteral("SegmentCount"), QStringLiteral("5"));
    // The cut runs along z, whose start and end are set next. From 0 to 1 it covers the full span,
    // so five segments are 0.2 long and take two of the ten cells apiece; a shorter cut would lose
    // force from the sum.
    spanwise->SetPropertyValue(QStringLiteral("DistributionDirection"), QStringLiteral("2"));
    spanwise->SetPropertyValue(QStringLiteral("SegmentZStart"), QStringLiteral("0"));
    spanwise->SetPropertyValue(QStringLiteral("SegmentZEnd"), QStringLiteral("1"));
    spanwise->SetInputVariables({pressure.value(0, -1)});
    // Run after the last setting, so the points read below belong to the new cut and pressure.
    spanwise->Evaluate();

    const QtCharts::QScatterSeries *series = widget->GetChart()->GetDataSeries(0);
    QVERIFY(series);
    const QVector<QPointF> points = series->pointsVector();
    QCOMPARE(points.size(), 5);
    // The y of a point is its segment's pressure drag. The segments split the wall without gap or
    // overlap, so their sum must equal the single integration up to rounding.
    double sum = 0.0;
    for (const QPointF &point : points)
        sum += point.y();
    QVERIFY2(std::fabs(sum - total) < 1e-9, QByteArray::number(sum - total).constData());

    // The items go first, while the filter manager and the block fixture still exist. Deletions
    // posted with deleteLater() normally wait for an event loop, so they are flushed here by hand
    // before the locals are destroyed.
    items.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestForceDistributionChartWidget)
#include "tst_forcedistributionchartwidget.moc"
