/*
 * Forwards what happens to an item and its data sources to a scatter chart held by a chart view.
 * The base class's notifications and the manager's property signals come in here, and each becomes
 * a call on m_chart with the same source index, made while a CUpdatesOff guard is alive. The
 * chart's series must stay in step with the item's sources, so sources are added and removed by
 * index and Refresh rebuilds the whole list. The makers at the end tie item types to the widgets
 * that show them.
 */
#include "ui/analysis/scatter2dwidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "ui/analysis/chartview.h"
#include "ui/analysis/scatter2dchart.h"
#include "ui/analysis/tableitemwidget.h"

#include "ui_scatter2dwidget.h"

// Turns the widget's updates off for as long as it lives and back on after.
class CScatter2DWidget::CUpdatesOff
{
public:
    explicit CUpdatesOff(QWidget &widget) : m_widget(widget) { m_widget.setUpdatesEnabled(false); }
    ~CUpdatesOff() { m_widget.setUpdatesEnabled(true); }
    CUpdatesOff(const CUpdatesOff &) = delete;
    CUpdatesOff &operator=(const CUpdatesOff &) = delete;

private:
    QWidget &m_widget;
};

CScatter2DWidget::CScatter2DWidget(qint64 itemId, QWidget *parent)
    : CAnalyzeItemWidget(itemId, parent)
    , m_form(std::make_unique<Ui::CScatter2DWidget>())
{
    // The form has to be set up first, because m_pChartView exists only after setupUi and the
    // chart is handed to it next.
    m_form->setupUi(this);
    m_chart = new CScatter2DChart(itemId);
    m_form->m_pChartView->SetChart(m_chart);

    setContextMenuPolicy(Qt::CustomContextMenu);
    m_form->m_pChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both the widget and the chart view send their requests to one slot with an empty body, so a
    // right click opens nothing.
    connect(this, &QWidget::customContextMenuRequested, this, &CScatter2DWidget::SlotCustomContextMenuRequested);
    connect(m_form->m_pChartView, &QWidget::customContextMenuRequested, this,
            &CScatter2DWidget::SlotCustomContextMenuRequested);

    // Without an installed manager the widget still works, but property changes do not reach the
    // chart.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
                &CScatter2DWidget::SlotAnalyzeItemPropertyParameterChanged);
        connect(manager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
                &CScatter2DWidget::SlotDataSourcePropertyParameterChanged);
    }
}

// Defined here and not in the header, because unique_ptr needs the complete Ui class to delete it
// and the header only declares it.
CScatter2DWidget::~CScatter2DWidget() = default;

CChartView *CScatter2DWidget::GetChartView() const
{
    return m_form->m_pChartView;
}

void CScatter2DWidget::SetItemId(qint64 itemId)
{
    // The widget and the chart each keep the id, so both have to change together.
    CAnalyzeItemWidget::SetItemId(itemId);
    m_chart->SetItemId(itemId);
}

void CScatter2DWidget::Refresh()
{
    CUpdatesOff off(*this);
    m_chart->ApplySettings();
    // Fitting stays off while series go and come, and is switched on again at the end even when
    // there is no item. Series are removed from the last index down, so that no removal shifts one
    // still to be removed: three series go as 2, 1, 0.
    m_chart->SetFitEnabled(false);
    // A second refresh starts over: the chart's lists follow the item's
    // sources index for index.
    for (qint64 i = m_chart->GetSourceListCount() - 1; i >= 0; --i)
        m_chart->RemoveSourceSeries(i);
    if (const CAnalyzeItem *item = GetItem()) {
        for (qint64 i = 0; i < item->GetDataSourceCount(); ++i)
            m_chart->AddSourceSeries(i);
    }
    m_chart->SetFitEnabled(true);
}

void CScatter2DWidget::OnDataSourceAdded(qint64 index)
{
    CUpdatesOff off(*this);
    m_chart->AddSourceSeries(index);
}

void CScatter2DWidget::OnDataSourceRemoved(qint64 index)
{
    CUpdatesOff off(*this);
    m_chart->RemoveSourceSeries(index);
}

void CScatter2DWidget::OnDataSourceChanged(qint64 index)
{
    CUpdatesOff off(*this);
    m_chart->RebuildSourceSeries(index, true);
}

void CScatter2DWidget::OnSampleCountChanged(qint64 index, qint64 count)
{
    CUpdatesOff off(*this);
    m_chart->AppendSourceSamples(index, count);
}

void CScatter2DWidget::OnSampleDataChanged(qint64 index)
{
    // Changed values need the same rebuild as a changed source; the guard is taken there.
    OnDataSourceChanged(index);
}

void CScatter2DWidget::OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64)
{
    CUpdatesOff off(*this);
    m_chart->OnSourceSamplesSelected(index, samples);
}

void CScatter2DWidget::OnSampleSelectionChanged(qint64 index, qint64 sample, qint64)
{
    CUpdatesOff off(*this);
    m_chart->UpdateSourceSelection(index, sample);
}

void CScatter2DWidget::OnSampleVisibleChanged(qint64 index, qint64 sample)
{
    CUpdatesOff off(*this);
    m_chart->UpdateSourceVisibility(index, sample);
}

void CScatter2DWidget::OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples)
{
    CUpdatesOff off(*this);
    m_chart->OnSourceVisibilityChanged(index, samples);
}

void CScatter2DWidget::SlotCustomContextMenuRequested(const QPoint &)
{
}

void CScatter2DWidget::SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key,
                                                               const QString &parameter)
{
    // The item id is passed on unchecked, as the manager's signal is not filtered by item here.
    CUpdatesOff off(*this);
    m_chart->SlotAnalyzeItemPropertyParameterChanged(itemId, key, parameter);
}

void CScatter2DWidget::SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64 index, const QString &key,
                                                              const QString &parameter)
{
    CUpdatesOff off(*this);
    m_chart->SlotDataSourcePropertyParameterChanged(itemId, index, key, parameter);
}

// ---- Makers ----------------------------------------------------------------------------

void RegisterChartItemWidgetMakers()
{
    // A maker gives null for a null item. Otherwise the new widget receives only the id, so it
    // does not depend on the item's pointer staying valid.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
        return item ? new CScatter2DWidget(item->GetId()) : nullptr;
    });
    SetAnalyzeItemWidgetMaker(AnalyzeItem_ForceDistributionChart, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
        return item ? new CScatter2DWidget(item->GetId()) : nullptr;
    });
    // The work table is a table like any other.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_WorkTable, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
        return item ? new CTableItemWidget(item->GetId()) : nullptr;
    });
}
