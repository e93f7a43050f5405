#include "ui/widgets/tabwidget.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "ui/runner/standarddialogs.h"

#include <QMouseEvent>

qint64 CTabBar::GetTabSimulationId(int index) const
{
    return (index >= 0 && index < m_tabIds.size()) ? m_tabIds.at(index) : -1;
}

void CTabBar::SetSimulationTabText(qint64 simulationId, const QString &text)
{
    const int tabs = qMin(count(), m_tabIds.size());
    for (int index = 0; index < tabs; ++index) {
        if (m_tabIds.at(index) == simulationId)
            setTabText(index, text);
    }
}

void CTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTabBar::mouseDoubleClickEvent(event);
        return;
    }
    const int index = currentIndex();
    const qint64 simulationId = GetTabSimulationId(index);
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    const std::optional<QString> name = StandardDialogs::AskText(
        this, QStringLiteral("Rename Simulation"), QStringLiteral("Name"), tabText(index));
    if (!name || name->isEmpty())
        return;
    // The simulation may have closed while the dialog was open.
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId))
        simulation->SetName(*name);
}

CTabWidget::CTabWidget(QWidget *parent) : QTabWidget(parent), m_tabBar(new CTabBar(this))
{
    setTabBar(m_tabBar);
}
