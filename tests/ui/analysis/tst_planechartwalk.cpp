// A new user's walk through a chart of a plane cut, offscreen: a custom 2D
// chart over a plane-intersect filter on two real blocks (plane X = 0, X
// against a field), then "Intersected Items" answered with both blocks. Every
// sample of an X plane has the same x: the chart must get a finite range it
// can show with a handful of ticks, and build the source once per change.

#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/planeintersectfixture.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/scatter2ditem.h"
#include "frame/framedocumenthost.h"
#include "ui/analysis/scatter2dchart.h"
#include "ui/analysis/scatter2dwidget.h"

#include <QSignalSpy>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
const qint64 kPlaneWalkViewer = 57;
// The position column X of a plane-intersect filter.
constexpr qint64 kPlaneWalkXColumn = -5;
} // namespace

class TestPlaneChartWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void planeOfOneXChartsAtOnce();

private:
    CFrameDocumentHost m_host;
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CPlaneBlocks> m_blocks;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
};

void TestPlaneChartWalk::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestPlaneChartWalk::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_blocks = std::make_unique<CPlaneBlocks>(kPlaneWalkViewer);
    QVERIFY(m_blocks->IsValid());
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_items->SetItemMaker(AnalyzeItem_Custom2D, [] { return new CScatter2DItem(true); });
    RegisterChartItemWidgetMakers();
}

void TestPlaneChartWalk::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_blocks.reset();
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, AnalyzeItemWidgetMaker());
    SetAnalyzeItemWidgetMaker(AnalyzeItem_WorkTable, AnalyzeItemWidgetMaker());
    m_keys.reset();
}

void TestPlaneChartWalk::planeOfOneXChartsAtOnce()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CScriptedItemDialogs dialogs;

    // A custom 2D plot whose source is a plane at X = 0, X against the field.
    auto *item = qobject_cast<CScatter2DItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D));
    QVERIFY(item);
    auto *filter = new CPlaneIntersectDataFilter(m_blocks->SimulationId(), kPlaneWalkViewer,
                                                 {m_blocks->SelectableId(1)}, true);
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    EditPlaneProperty(*filter, QStringLiteral("PlaneValue"), QStringLiteral("0"));
    CDataSource source(item->GetId(), filter->GetId());
    source.SetIdList({kPlaneWalkXColumn, m_blocks->fieldId}, 0);
    item->AddDataSource(source);
    auto *widget = qobject_cast<CScatter2DWidget *>(item->GetWidget(0));
    QVERIFY(widget);
    item->InitializeWidget(0);
    widget->resize(640, 480);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget, 60000));
    CScatter2DChart *chart = widget->GetChart();

    // "Intersected Items": both blocks, OK. The plane moves to the middle of
    // the two and is sampled there, once: the chart rebuilds once.
    QSignalSpy samplings(filter, &CDataFilter::SignalSampleDataChanged);
    dialogs.answers.enqueue({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    filter->OnPropertyButtonClicked(QStringLiteral("IntersectedItems"));
    QCOMPARE(samplings.size(), 1);
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(filter->GetIntersectedItems(), (QVector<qint64>{m_blocks->SelectableId(1), m_blocks->SelectableId(2)}));
    QVERIFY(filter->GetTotalSamples() > 4);

    // Every sample shares one x; the chart shows them all.
    const QVector<QPointF> points = chart->GetDataSeries(0)->pointsVector();
    QCOMPARE(qint64(points.size()), filter->GetTotalSamples());
    const double x = points.first().x();
    for (const QPointF &p : points)
        QCOMPARE(p.x(), x);
    for (QtCharts::QValueAxis *axis : {chart->GetXAxis(), chart->GetYAxis()}) {
        QVERIFY(CScatter2DChart::HasShowableWidth(axis->min(), axis->max()));
        const double ticks = (axis->max() - axis->min()) / axis->tickInterval();
        QVERIFY2(ticks >= 1.0 && ticks <= 20.0, qPrintable(QString::number(ticks)));
    }
    QVERIFY(chart->GetXAxis()->min() < x && x < chart->GetXAxis()->max());
}

QTEST_MAIN(TestPlaneChartWalk)
#include "tst_planechartwalk.moc"
