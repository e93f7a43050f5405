#pragma once
// CTimeHistoryChart: the chart of a time-history widget. One line per curve
// of a time-history filter over a time axis, a value axis on the left and,
// for two scalars of one point, a second value axis on the right. It zooms
// with the wheel and a dragged band, pans with the middle button, fits its
// axes to the data and keeps the item's "XMin" .. "YMax" in step with what
// it shows. A notice over the chart names the curves without data.

#include <QList>
#include <QPoint>
#include <QtCharts/QChartView>

class CTimeHistoryDataFilter;
class QLabel;

namespace QtCharts
{
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

class CTimeHistoryChart : public QtCharts::QChartView
{
public:
    explicit CTimeHistoryChart(QWidget *parent = nullptr);
    ~CTimeHistoryChart() override;

    CTimeHistoryChart(const CTimeHistoryChart &) = delete;
    CTimeHistoryChart &operator=(const CTimeHistoryChart &) = delete;

    void SetItemId(qint64 id) { m_itemId = id; }
    qint64 GetItemId() const { return m_itemId; }
    void SetLockX(bool lock) { m_lockX = lock; }
    void SetLockY(bool lock) { m_lockY = lock; }
    bool IsXLocked() const { return m_lockX; }
    bool IsYLocked() const { return m_lockY; }

    void SetTitle(const QString &title);
    void SetXTitle(const QString &title);
    void SetYTitle(const QString &title);
    // 0 concise, 1 fixed, 2 scientific, with that many digits.
    void SetXFormat(int format, int digits);
    void SetYFormat(int format, int digits);
    void SetShowLegend(bool show);
    void SetShowGrid(bool show);
    void SetLineWidth(int width);
    int GetLineWidth() const { return m_lineWidth; }
    // A chart theme number 0 to 7; any other leaves the theme.
    void SetTheme(int index);
    // Rebuilds the curves from the filter; null changes nothing. The filter
    // is read here only, never kept.
    void SetDataFilter(const CTimeHistoryDataFilter *filter);
    // Removes and deletes every curve and hides the notice.
    void ClearCurves();
    // The item's range properties onto the axes.
    void ApplyStoredRanges();

    QtCharts::QValueAxis *GetXAxis() const { return m_xAxis; }
    QtCharts::QValueAxis *GetYAxis() const { return m_yAxis; }
    QtCharts::QValueAxis *GetRightAxis() const { return m_rightAxis; }
    const QList<QtCharts::QLineSeries *> &GetSeries() const { return m_series; }
    QLabel *GetNoticeLabel() const { return m_notice; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitAxes();
    void WriteRangesBack();
    void PlaceNotice();
    static QString LabelFormat(int format, int digits);

    QtCharts::QChart *m_chart = nullptr;
    QtCharts::QValueAxis *m_xAxis = nullptr;
    QtCharts::QValueAxis *m_yAxis = nullptr;
    QtCharts::QValueAxis *m_rightAxis = nullptr;
    QList<QtCharts::QLineSeries *> m_series;
    qint64 m_itemId = -1;
    int m_lineWidth = 2;
    bool m_showLegend = true;
    bool m_showGrid = true;
    bool m_lockX = false;
    bool m_lockY = false;
    bool m_rangeGuard = false;
    bool m_dualAxis = false;
    int m_xFormat = 0;
    int m_xDigits = 3;
    int m_yFormat = 0;
    int m_yDigits = 3;
    bool m_panning = false;
    QPoint m_lastPanPosition;
    QLabel *m_notice = nullptr;
};
