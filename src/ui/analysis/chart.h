#pragma once
// CChart: the base of the analysis charts, a cartesian QChart that can take
// part in the input of the view that shows it. The view offers every mouse,
// key and wheel event to a chart that asks for them; the base takes none.

#include <QtCharts/QChart>

class CChartView;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class CChart : public QtCharts::QChart
{
    Q_OBJECT

public:
    explicit CChart(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CChart() override;

    CChart(const CChart &) = delete;
    CChart &operator=(const CChart &) = delete;

    // Whether the view hands its input events to the chart first.
    virtual bool HandlesViewEvents() const;
    virtual void OnViewMousePress(QMouseEvent *event);
    virtual void OnViewMouseDoubleClick(QMouseEvent *event);
    virtual void OnViewMouseMove(QMouseEvent *event);
    virtual void OnViewMouseRelease(QMouseEvent *event);
    virtual void OnViewKeyPress(QKeyEvent *event);
    virtual void OnViewKeyRelease(QKeyEvent *event);
    virtual void OnViewWheel(QWheelEvent *event);
    // Not owned; the view calls this when it takes the chart.
    virtual void SetChartView(CChartView *view);

    CChartView *GetChartView() const { return m_chartView; }

private:
    CChartView *m_chartView = nullptr;
};
