#include "analysis/analyzeitemwidget.h"

#include <QMap>

namespace
{
QMap<int, AnalyzeItemWidgetMaker> &WidgetMakers()
{
    static QMap<int, AnalyzeItemWidgetMaker> makers;
    return makers;
}
} // namespace

void SetAnalyzeItemWidgetMaker(int type, const AnalyzeItemWidgetMaker &maker)
{
    if (maker)
        WidgetMakers().insert(type, maker);
    else
        WidgetMakers().remove(type);
}

AnalyzeItemWidgetMaker GetAnalyzeItemWidgetMaker(int type)
{
    return WidgetMakers().value(type);
}

CAnalyzeItemWidget::CAnalyzeItemWidget(qint64 itemId, QWidget *parent)
    : QWidget(parent)
    , m_itemId(itemId)
{
}

CAnalyzeItemWidget::~CAnalyzeItemWidget() = default;

void CAnalyzeItemWidget::Refresh()
{
}

void CAnalyzeItemWidget::OnDataSourceAdded(qint64)
{
}

void CAnalyzeItemWidget::OnDataSourceRemoved(qint64)
{
}

void CAnalyzeItemWidget::OnDataSourceChanged(qint64)
{
}

void CAnalyzeItemWidget::OnSampleCountChanged(qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleDataChanged(qint64)
{
}

void CAnalyzeItemWidget::OnSampleSelected(qint64, const QVector<qint64> &, qint64)
{
}

void CAnalyzeItemWidget::OnSampleSelectionChanged(qint64, qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleVisibleChanged(qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleVisibleChanged(qint64, const QVector<qint64> &)
{
}
