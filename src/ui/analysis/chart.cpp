/*
 * Gives the view hooks empty bodies and answers false to HandlesViewEvents, so a chart joins the
 * view's input only by overriding that answer; SetChartView merely keeps the pointer.
 */
#include "ui/analysis/chart.h"

CChart::CChart(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QtCharts::QChart(parent, flags)
{
}

CChart::~CChart() = default;

bool CChart::HandlesViewEvents() const
{
    return false;
}

void CChart::OnViewMousePress(QMouseEvent *)
{
}

void CChart::OnViewMouseDoubleClick(QMouseEvent *)
{
}

void CChart::OnViewMouseMove(QMouseEvent *)
{
}

void CChart::OnViewMouseRelease(QMouseEvent *)
{
}

void CChart::OnViewKeyPress(QKeyEvent *)
{
}

void CChart::OnViewKeyRelease(QKeyEvent *)
{
}

void CChart::OnViewWheel(QWheelEvent *)
{
}

void CChart::SetChartView(CChartView *view)
{
    m_chartView = view;
}
