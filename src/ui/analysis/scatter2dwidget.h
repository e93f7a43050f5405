#pragma once
// CScatter2DWidget: shows a chart item as a scatter chart in a chart view.
// It passes the item's notifications and the property changes of the item
// and its sources on to the chart, with its own updates off meanwhile so
// that a rebuild paints once. Like every item widget it keeps the item's
// id, never a pointer.

#include "analysis/analyzeitemwidget.h"

#include <QPoint>
#include <QString>
#include <QVector>

#include <memory>

class CChartView;
class CScatter2DChart;
namespace Ui
{
class CScatter2DWidget;
}

class CScatter2DWidget : public CAnalyzeItemWidget
{
    Q_OBJECT

public:
    explicit CScatter2DWidget(qint64 itemId, QWidget *parent = nullptr);
    ~CScatter2DWidget() override;

    CChartView *GetChartView() const;
    // Owned by the chart view.
    CScatter2DChart *GetChart() const { return m_chart; }

    // The chart follows the widget's item.
    void SetItemId(qint64 itemId);

    // Settings first, then every source without fitting, so that the ranges
    // stored in the item stay.
    void Refresh() override;
    void OnDataSourceAdded(qint64 index) override;
    void OnDataSourceRemoved(qint64 index) override;
    void OnDataSourceChanged(qint64 index) override;
    void OnSampleCountChanged(qint64 index, qint64 count) override;
    void OnSampleDataChanged(qint64 index) override;
    void OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64 sender) override;
    void OnSampleSelectionChanged(qint64 index, qint64 sample, qint64 sender) override;
    void OnSampleVisibleChanged(qint64 index, qint64 sample) override;
    void OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples) override;

public slots:
    // The chart has no menu.
    void SlotCustomContextMenuRequested(const QPoint &position);
    void SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64 index, const QString &key,
                                                const QString &parameter);

private:
    class CUpdatesOff;

    std::unique_ptr<Ui::CScatter2DWidget> m_form;
    CScatter2DChart *m_chart = nullptr;
};

// Registers the widget makers of the custom 2D chart and of the work table
// that accompanies every chart.
void RegisterChartItemWidgetMakers();
