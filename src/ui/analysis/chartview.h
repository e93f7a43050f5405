#pragma once
// CChartView: shows a CChart in a chart item's widget. Beside the rubber-band
// zoom it pans with Shift and the left button, zooms with the wheel about
// the cursor and with + and -, scrolls with the arrow keys, fits the data on
// a middle-button release, and paints nothing while its chart rebuilds.

#include <QPoint>
#include <QtCharts/QChartView>

class CChart;

class CChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit CChartView(QWidget *parent = nullptr);
    ~CChartView() override;

    CChartView(const CChartView &) = delete;
    CChartView &operator=(const CChartView &) = delete;

    // The view owns the chart from here on; the one it showed goes.
    void SetChart(CChart *chart);
    CChart *GetChart() const { return m_chart; }

    // Set by the chart while it rebuilds or updates its series.
    bool m_paintingSuspended = false;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool ForwardsEvents() const;
    static bool IsPanning(const QMouseEvent *event);

    QPoint m_lastPanPosition;
    CChart *m_chart = nullptr;
    double m_wheelZoomFactor = 0.9;
};
