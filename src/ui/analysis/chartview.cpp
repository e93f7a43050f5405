/*
 * Shows one chart and turns mouse, wheel and key input into panning, zooming and scrolling. An
 * input handler first offers its event to a chart that asks for events and then does the view's
 * own work, whatever the hook did. A press with Shift and the left button is kept from Qt's rubber
 * band, and m_lastPanPosition carries the pan from that press through the moves. While
 * m_paintingSuspended is set, paint events draw nothing.
 */
#include "ui/analysis/chartview.h"

#include "ui/analysis/chart.h"
#include "ui/analysis/scatter2dchart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QtCharts/QValueAxis>

CChartView::CChartView(QWidget *parent)
    : QtCharts::QChartView(parent)
{
    setRubberBand(QtCharts::QChartView::RectangleRubberBand);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

CChartView::~CChartView() = default;

void CChartView::SetChart(CChart *chart)
{
    // Read before setChart replaces it; the comparison below keeps a chart that is set twice from
    // being deleted.
    QtCharts::QChart *previous = QtCharts::QChartView::chart();
    m_chart = chart;
    setChart(chart);
    // The view owned the chart it showed (at first, one of its own making);
    // setChart only lets go of it.
    if (previous != chart)
        delete previous;
    // Null leaves the view without a chart; the handlers test m_chart before they use it.
    if (!chart)
        return;
    chart->setAnimationOptions(QtCharts::QChart::NoAnimation);
    chart->SetChartView(this);
}

bool CChartView::ForwardsEvents() const
{
    return m_chart && m_chart->HandlesViewEvents();
}

bool CChartView::IsPanning(const QMouseEvent *event)
{
    // buttons() tells what is held down during the event, so the test also works for moves, where
    // button() names none.
    return (event->buttons() & Qt::LeftButton) && (QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void CChartView::mousePressEvent(QMouseEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewMousePress(event);
    if (IsPanning(event)) {
        // Kept from QChartView, so that no rubber band starts.
        viewport()->setCursor(Qt::ClosedHandCursor);
        m_lastPanPosition = event->pos();
        return;
    }
    QtCharts::QChartView::mousePressEvent(event);
}

void CChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewMouseMove(event);
    if (IsPanning(event)) {
        const QPoint position = event->pos();
        // scroll counts y upwards, the widget downwards: a drag from (100, 100) to (110, 105)
        // gives scroll(-10, 5), and on unreversed axes the data follows the cursor.
        if (m_chart)
            m_chart->scroll(m_lastPanPosition.x() - position.x(), position.y() - m_lastPanPosition.y());
        m_lastPanPosition = position;
        return;
    }
    QtCharts::QChartView::mouseMoveEvent(event);
}

void CChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewMouseRelease(event);
    viewport()->unsetCursor();
    if (event->button() == Qt::MiddleButton) {
        // Only the scatter chart knows its data.
        if (auto *scatter = qobject_cast<CScatter2DChart *>(m_chart))
            scatter->FitAxes();
    }
    QtCharts::QChartView::mouseReleaseEvent(event);
}

void CChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewMouseDoubleClick(event);
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CChartView::wheelEvent(QWheelEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewWheel(event);
    if (m_chart) {
        const QPointF position = event->position();
        const QRectF area = m_chart->plotArea();
        // Only the direction counts, not the size of the step.
        const double factor = event->angleDelta().y() >= 0 ? m_wheelZoomFactor : 1.0 / m_wheelZoomFactor;
        // value(0) gives null when the chart has no such axis; the wheel event then goes to the
        // base class.
        auto *xAxis = qobject_cast<QtCharts::QValueAxis *>(m_chart->axes(Qt::Horizontal).value(0));
        auto *yAxis = qobject_cast<QtCharts::QValueAxis *>(m_chart->axes(Qt::Vertical).value(0));
        if (area.contains(position) && xAxis && yAxis) {
            // Fractions of the plot area from its left and bottom edges; y is turned over because
            // widget y grows downwards.
            const double fx = (position.x() - area.left()) / (area.right() - area.left());
            const double fy = 1.0 - (position.y() - area.top()) / (area.bottom() - area.top());
            // The data under the cursor keeps its place on both axes.
            const auto zoom = [factor](QtCharts::QValueAxis *axis, double fraction) {
                const double width = axis->max() - axis->min();
                const double newWidth = width * factor;
                // With factor 0.9, a range of 0 to 10 and the cursor at fraction 0.25, the new
                // width is 9 and the new minimum 0.25, so 2.5 stays a quarter of the way along.
                const double newMin = axis->min() + fraction * (width - newWidth);
                axis->setRange(newMin, newMin + newWidth);
            };
            zoom(xAxis, fx);
            zoom(yAxis, fy);
            event->accept();
            return;
        }
    }
    QGraphicsView::wheelEvent(event);
}

void CChartView::keyPressEvent(QKeyEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewKeyPress(event);
    if (!m_chart) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
        m_chart->zoomIn();
        break;
    case Qt::Key_Minus:
        m_chart->zoomOut();
        break;
    case Qt::Key_Left:
        m_chart->scroll(-10, 0);
        break;
    case Qt::Key_Right:
        m_chart->scroll(10, 0);
        break;
    case Qt::Key_Up:
        m_chart->scroll(0, 10);
        break;
    case Qt::Key_Down:
        m_chart->scroll(0, -10);
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        break;
    }
}

void CChartView::keyReleaseEvent(QKeyEvent *event)
{
    if (ForwardsEvents())
        m_chart->OnViewKeyRelease(event);
}

void CChartView::paintEvent(QPaintEvent *event)
{
    if (m_paintingSuspended) {
        // The skipped paint is made up for later: CScatter2DChart asks for an update when it
        // clears the flag.
        event->ignore();
        return;
    }
    QGraphicsView::paintEvent(event);
}
