/*
 * Turns a filter's series into chart lines and keeps three ranges in step: what the axes show,
 * what the data spans and what the item's properties store. SetDataFilter clears the old curves,
 * builds new ones and ends in FitAxes, which sets the ranges from the points and stores them
 * through WriteRangesBack. Wheel, pan and band zoom change the axes directly and then store them
 * the same way, while ApplyStoredRanges goes from properties to axes. Both directions share
 * m_rangeGuard, so neither runs inside the other. Without an item id the chart still draws, but no
 * range is loaded or stored.
 */
#include "ui/analysis/timehistorychart.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/analysis/chartvalueaxis.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPen>
#include <QWheelEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
// SetDataFilter leaves out points whose y equals this exactly, and the line then joins the
// neighbours: y values 1, 999999, 3 give two points.
constexpr double kHistoryUnsetValue = 999999.0;

// The item is looked up at each use and may be null, as it is for the initial id -1, so callers
// must check the result.
CAnalyzeItem *HistoryChartItem(qint64 id)
{
    if (id < 0)
        return nullptr;
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    return items ? items->GetAnalyzeItem(id) : nullptr;
}

QString HistoryVariableTitle(qint64 id)
{
    if (id < 0)
        return QStringLiteral("Value");
    const IVariable *variable = CVariableManager::Instance()->GetVariable(id);
    return variable ? variable->GetName() : QStringLiteral("Value");
}

// The padded range of values from low to high; false when there are none.
bool PaddedValueRange(double low, double high, double &from, double &to)
{
    if (low > high)
        return false;
    // Values 10 to 30 get 5 % of their span on each side, so d is 1 and the range 9 to 31. A flat
    // curve has no span, so its padding comes from its size: 5 gives 4.5 to 5.5, and 0 gives
    // -0.001 to 0.001, which keeps the axis from collapsing to zero length.
    if (high > low) {
        const double d = 0.05 * (high - low);
        from = low - d, to = high + d;
    } else {
        const double d = std::max(0.001, 0.1 * std::fabs(low));
        from = low - d, to = low + d;
    }
    return true;
}

// Succeeds only when both texts parse as numbers and high is above low. The outputs are
// overwritten even on failure, so use them only after true.
bool ReadRange(const CAnalyzeItem &item, const char *lowKey, const char *highKey, double &low, double &high)
{
    bool lowOk = false, highOk = false;
    low = item.GetPropertyString(QLatin1String(lowKey), QString()).toDouble(&lowOk);
    high = item.GetPropertyString(QLatin1String(highKey), QString()).toDouble(&highOk);
    return lowOk && highOk && high > low;
}
} // namespace

CTimeHistoryChart::CTimeHistoryChart(QWidget *parent) : QtCharts::QChartView(parent)
{
    m_chart = new QtCharts::QChart;
    m_chart->setAnimationOptions(QtCharts::QChart::NoAnimation);
    // The view lets go of the chart it made for itself.
    std::unique_ptr<QtCharts::QChart> made(chart());
    // setChart does not delete the chart it replaces, so the old pointer has to be fetched before
    // this call; it is freed when the constructor returns.
    setChart(m_chart);
    m_xAxis = new CChartValueAxis;
    m_xAxis->setTitleText(QStringLiteral("Time"));
    m_xAxis->setLabelFormat(QStringLiteral("%g"));
    m_yAxis = new CChartValueAxis;
    m_yAxis->setTitleText(QStringLiteral("Value"));
    m_yAxis->setLabelFormat(QStringLiteral("%g"));
    m_rightAxis = new CChartValueAxis;
    m_rightAxis->setLabelFormat(QStringLiteral("%g"));
    // addAxis hands each axis to the chart, which deletes it; the members only point at them.
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_chart->addAxis(m_rightAxis, Qt::AlignRight);
    m_rightAxis->setVisible(false);

    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    // A right click shows no menu.
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_notice = new QLabel(this);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(255, 220, 150, 200); color: #8B4513; "
                                           "padding: 5px; border-radius: 3px; font-weight: bold; }"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->hide();
}

CTimeHistoryChart::~CTimeHistoryChart()
{
    // Runs while the chart and the notice label still exist, since the base classes destroy them
    // only after this body; ClearCurves uses both.
    ClearCurves();
}

// Builds a printf-style pattern: format 1 with 3 digits gives "%.3f", format 2 gives "%.3e". Any
// other format gives "%g" and ignores digits.
QString CTimeHistoryChart::LabelFormat(int format, int digits)
{
    if (format == 1)
        return QStringLiteral("%.%1f").arg(digits);
    if (format == 2)
        return QStringLiteral("%.%1e").arg(digits);
    return QStringLiteral("%g");
}

void CTimeHistoryChart::SetTitle(const QString &title)
{
    m_chart->setTitle(title);
}

void CTimeHistoryChart::SetXTitle(const QString &title)
{
    m_xAxis->setTitleText(title);
}

void CTimeHistoryChart::SetYTitle(const QString &title)
{
    m_yAxis->setTitleText(title);
}

void CTimeHistoryChart::SetXFormat(int format, int digits)
{
    m_xFormat = format;
    m_xDigits = digits;
    m_xAxis->setLabelFormat(LabelFormat(format, digits));
}

void CTimeHistoryChart::SetYFormat(int format, int digits)
{
    m_yFormat = format;
    m_yDigits = digits;
    m_yAxis->setLabelFormat(LabelFormat(format, digits));
}

void CTimeHistoryChart::SetShowLegend(bool show)
{
    m_showLegend = show;
    m_chart->legend()->setVisible(show);
}

void CTimeHistoryChart::SetShowGrid(bool show)
{
    m_showGrid = show;
    for (QtCharts::QValueAxis *axis : {m_xAxis, m_yAxis, m_rightAxis})
        axis->setGridLineVisible(show);
}

void CTimeHistoryChart::SetLineWidth(int width)
{
    // Kept for the curves SetDataFilter builds later; the loop changes the existing ones, editing
    // a copy of each pen so that the colour stays.
    m_lineWidth = width;
    for (QtCharts::QLineSeries *series : qAsConst(m_series)) {
        QPen pen = series->pen();
        pen.setWidth(width);
        series->setPen(pen);
    }
}

void CTimeHistoryChart::SetTheme(int index)
{
    if (index < 0 || index > 7)
        return;
    // Qt lets a new theme overwrite the look of series already in the chart, so set the theme
    // before the curves are built if the filter's colours and the line width are to hold.
    m_chart->setTheme(QtCharts::QChart::ChartTheme(index));
}

void CTimeHistoryChart::ClearCurves()
{
    for (QtCharts::QLineSeries *series : qAsConst(m_series)) {
        // removeSeries gives ownership back to the caller, hence the delete that follows.
        m_chart->removeSeries(series);
        delete series;
    }
    m_series.clear();
    m_notice->hide();
}

void CTimeHistoryChart::SetDataFilter(const CTimeHistoryDataFilter *filter)
{
    if (!filter)
        return;
    ClearCurves();
    m_xAxis->setTitleText(filter->GetTimeVariableName());

    m_dualAxis = false;
    const QVector<qint64> &scalars = filter->GetScalars();
    // Only plot mode 1 with exactly two scalars uses the right axis. Mode 1 with another number of
    // scalars titles the left axis after the first one, or "Value" when there is none.
    if (filter->GetPlotMode() != 1) {
        m_yAxis->setTitleText(HistoryVariableTitle(filter->GetSelectedScalar()));
    } else if (scalars.size() == 2) {
        m_dualAxis = true;
        m_yAxis->setTitleText(HistoryVariableTitle(scalars.at(0)));
        m_rightAxis->setTitleText(HistoryVariableTitle(scalars.at(1)));
    } else {
        m_yAxis->setTitleText(HistoryVariableTitle(scalars.isEmpty() ? -1 : scalars.first()));
    }
    m_rightAxis->setVisible(m_dualAxis);

    const qint64 count = filter->GetSeriesCount();
    // With no series the old curves are gone and the titles are set, but the axis ranges and the
    // stored properties stay as they were.
    if (count <= 0)
        return;
    QStringList noData;
    for (qint64 i = 0; i < count; ++i) {
        auto *series = new QtCharts::QLineSeries;
        series->setName(filter->GetSeriesName(i));
        QPen pen(filter->GetSeriesColor(i));
        pen.setWidth(m_lineWidth);
        series->setPen(pen);
        QVector<double> x, y;
        filter->GetSeriesData(i, x, y);
        const int n = std::min(x.size(), y.size());
        double low = DBL_MAX, high = -DBL_MAX;
        int added = 0;
        for (int k = 0; k < n; ++k) {
            if (y.at(k) == kHistoryUnsetValue)
                continue;
            series->append(x.at(k), y.at(k));
            low = std::min(low, y.at(k));
            high = std::max(high, y.at(k));
            ++added;
        }
        // A curve counts as without data when no point was added or when all its values lie within
        // 1e-15 of zero.
        if (added == 0 || (std::fabs(low) < 1e-15 && std::fabs(high) < 1e-15))
            noData.append(series->name());
        // The series must be in the chart before axes can be attached to it. Curves without data
        // are added too, so that positions in m_series match the filter's indexes; FitAxes relies
        // on this to find the right-hand curve at index 1.
        m_chart->addSeries(series);
        series->attachAxis(m_xAxis);
        series->attachAxis(m_dualAxis && i == 1 ? m_rightAxis : m_yAxis);
        m_series.append(series);
    }
    if (!noData.isEmpty()) {
        m_notice->setText(QStringLiteral("No data available for: %1").arg(noData.join(QStringLiteral(", "))));
        // Polishing applies the style sheet first, so that adjustSize counts its padding and bold
        // font; PlaceNotice needs the final width to centre the label.
        m_notice->ensurePolished();
        m_notice->adjustSize();
        PlaceNotice();
        m_notice->show();
    }
    FitAxes();
    m_chart->legend()->setVisible(m_showLegend);
}

void CTimeHistoryChart::FitAxes()
{
    if (m_series.isEmpty())
        return;
    // Starting with low above high marks a range as empty: if no point is seen, the checks below
    // fail and that axis keeps its range.
    double xLow = DBL_MAX, xHigh = -DBL_MAX;
    double yLow = DBL_MAX, yHigh = -DBL_MAX;
    double rLow = DBL_MAX, rHigh = -DBL_MAX;
    for (int i = 0; i < m_series.size(); ++i) {
        const bool right = m_dualAxis && i == 1;
        for (const QPointF &p : m_series.at(i)->pointsVector()) {
            xLow = std::min(xLow, p.x());
            xHigh = std::max(xHigh, p.x());
            double &low = right ? rLow : yLow;
            double &high = right ? rHigh : yHigh;
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    if (!m_lockX && xLow <= xHigh) {
        const double pad = xHigh > xLow ? 0.05 * (xHigh - xLow) : std::max(1.0, 0.1 * std::fabs(xHigh));
        // The time axis starts at 0 whatever the lowest x is; xLow only sets the padding. Times 2
        // to 10 give a pad of 0.4 and the range 0 to 10.4.
        m_xAxis->setRange(0.0, xHigh + pad);
    }
    double from = 0.0, to = 0.0;
    if (!m_lockY && PaddedValueRange(yLow, yHigh, from, to))
        m_yAxis->setRange(from, to);
    // The Y lock does not hold the right axis, and its range is not stored in the item.
    if (m_rightAxis->isVisible() && PaddedValueRange(rLow, rHigh, from, to))
        m_rightAxis->setRange(from, to);
    WriteRangesBack();
}

void CTimeHistoryChart::WriteRangesBack()
{
    if (m_rangeGuard)
        return;
    CAnalyzeItem *item = HistoryChartItem(m_itemId);
    if (!item)
        return;
    // The properties are written one by one. Should a write lead back into ApplyStoredRanges, the
    // guard stops it from applying a half-updated set of limits.
    m_rangeGuard = true;
    if (!m_lockX) {
        // Ten significant digits are stored, so a range read back can differ slightly from the one
        // shown: 1234567.891234 becomes 1234567.891.
        item->SetPropertyValue(QStringLiteral("XMin"), QString::number(m_xAxis->min(), 'g', 10));
        item->SetPropertyValue(QStringLiteral("XMax"), QString::number(m_xAxis->max(), 'g', 10));
    }
    if (!m_lockY) {
        item->SetPropertyValue(QStringLiteral("YMin"), QString::number(m_yAxis->min(), 'g', 10));
        item->SetPropertyValue(QStringLiteral("YMax"), QString::number(m_yAxis->max(), 'g', 10));
    }
    m_rangeGuard = false;
}

void CTimeHistoryChart::ApplyStoredRanges()
{
    if (m_rangeGuard)
        return;
    const CAnalyzeItem *item = HistoryChartItem(m_itemId);
    if (!item)
        return;
    m_rangeGuard = true;
    double low = 0.0, high = 0.0;
    // The locks are not consulted here: a stored range is applied to a locked axis too. A pair
    // that ReadRange rejects leaves its axis alone.
    if (ReadRange(*item, "XMin", "XMax", low, high))
        m_xAxis->setRange(low, high);
    if (ReadRange(*item, "YMin", "YMax", low, high))
        m_yAxis->setRange(low, high);
    m_rangeGuard = false;
}

void CTimeHistoryChart::PlaceNotice()
{
    m_notice->move((width() - m_notice->width()) / 2, 10);
}

void CTimeHistoryChart::wheelEvent(QWheelEvent *event)
{
    // A factor above 1 zooms in, one below 1 zooms out.
    m_chart->zoom(event->angleDelta().y() >= 1 ? 1.1 : 0.9);
    WriteRangesBack();
    event->accept();
}

void CTimeHistoryChart::mousePressEvent(QMouseEvent *event)
{
    // The middle button is kept from the base class, so a pan never starts the rubber band.
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_lastPanPosition = event->pos();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void CTimeHistoryChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint step = event->pos() - m_lastPanPosition;
        // The content follows the pointer: dragging 10 pixels right moves the visible area 10
        // left. The y sign differs because widget y grows downwards while the chart scrolls
        // upwards for positive values.
        m_chart->scroll(-step.x(), step.y());
        m_lastPanPosition = event->pos();
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void CTimeHistoryChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning && event->button() == Qt::MiddleButton) {
        m_panning = false;
        setCursor(Qt::ArrowCursor);
        // Ranges are stored once at the end of a pan, not on each move.
        WriteRangesBack();
        event->accept();
        return;
    }
    // The base class applies the rubber band zoom on release, so the ranges are read only after
    // it.
    QChartView::mouseReleaseEvent(event);
    WriteRangesBack();
}

void CTimeHistoryChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // isHidden rather than isVisible, since a notice shown before the view itself is on screen is
    // not yet visible but still has to be centred.
    if (!m_notice->isHidden())
        PlaceNotice();
}
