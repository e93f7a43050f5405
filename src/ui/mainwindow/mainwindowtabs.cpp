#include "ui/mainwindow/mainwindow.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/widgets/tabwidget.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QScopedValueRollback>

namespace
{
// The (viewer, simulation) pair a tab page belongs to; the empty page has
// none.
IItemPanel *PanelOf(QWidget *page)
{
    return qobject_cast<IItemPanel *>(page);
}
} // namespace

void CMainWindow::RebuildSimulationTabs()
{
    if (!m_form)
        return;
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 viewerId = GetActiveViewerId();
    const qint64 activeId = simulations->GetActiveSimulationId(viewerId);

    QVector<QWidget *> pages;
    for (const qint64 simulationId : simulations->GetSimulationsInViewer(viewerId)) {
        if (IItemPanel *panel = simulations->GetItemPanel(viewerId, simulationId))
            pages.append(panel);
    }
    CTabWidget *tabs = m_form->m_pSimulationTabList;
    tabs->setTabsClosable(!pages.isEmpty());
    if (pages.isEmpty())
        pages.append(m_form->tab);

    // Removing and adding tabs makes the tab list report changes of its own.
    QScopedValueRollback<bool> guard(m_tabGuard, true);
    while (tabs->count() > 0)
        tabs->removeTab(0);

    QVector<qint64> ids;
    for (QWidget *page : qAsConst(pages)) {
        const IItemPanel *panel = PanelOf(page);
        const qint64 simulationId = panel ? panel->GetSimulationId() : -1;
        ids.append(simulationId);
        const ISimulation *simulation = simulations->GetSimulation(simulationId);
        const QString text = simulation ? simulation->GetName() : tr("No Simulation");
        const int index =
            tabs->addTab(page, simulation ? simulation->GetIcon() : QIcon(), text);
        tabs->setTabToolTip(index, simulation ? simulation->GetToolTip() : text);
        if (simulation && simulationId == activeId)
            tabs->setCurrentIndex(index);
    }
    tabs->SetTabIds(ids);
    WidenItemDockToPages();
}

void CMainWindow::WidenItemDockToPages()
{
    // The tab list's and the dock's own minimum widths let them be narrower
    // than a simulation's panel needs; its row of labels and buttons would be
    // cut off. A dock narrower than its pages is widened when they change;
    // the user may narrow it again.
    QDockWidget *dock = m_form->m_pSimulationItemPanel;
    const QWidget *contents = m_form->dockWidgetContents;
    if (!dock || !contents || dock->isFloating())
        return;
    const QMargins margins = m_form->gridLayout_5->contentsMargins();
    const int needed = m_form->m_pSimulationTabList->QTabWidget::minimumSizeHint().width() + margins.left() +
                       margins.right() + (dock->width() - contents->width());
    if (dock->width() < needed)
        resizeDocks({dock}, {needed}, Qt::Horizontal);
}

void CMainWindow::on_m_pSimulationTabList_currentChanged(int index)
{
    if (m_tabGuard || index < 0 || !m_form)
        return;
    const IItemPanel *panel = PanelOf(m_form->m_pSimulationTabList->widget(index));
    if (!panel)
        return;
    QScopedValueRollback<bool> guard(m_tabGuard, true);
    CSimulationManager::Instance()->SetActiveSimulation(panel->GetViewerId(), panel->GetSimulationId());
    SlotActiveSimulationChanged();
}

void CMainWindow::on_m_pSimulationTabList_tabCloseRequested(int index)
{
    if (m_tabGuard || !m_form)
        return;
    CTabWidget *tabs = m_form->m_pSimulationTabList;
    const IItemPanel *panel = PanelOf(tabs->widget(index));
    if (!panel)
        return;
    const qint64 viewerId = panel->GetViewerId();
    const qint64 simulationId = panel->GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    if (!simulations->GetSimulation(simulationId))
        return;

    // The simulation's own question (unsaved changes, a running solver)
    // comes first; the display-file question may then pick a new name.
    if (!ConfirmCloseSimulations({simulationId}) || !simulations->AskSaveDisplayFile(simulationId))
        return;

    QScopedValueRollback<bool> guard(m_tabGuard, true);
    // The panel, and with it the tab, goes with the pair.
    simulations->CloseSimulationInViewer(simulationId, viewerId);
    // The file the simulation just wrote, copied over a name the user chose.
    simulations->CopyChosenDisplayFiles();

    qint64 nextId = -1;
    if (tabs->count() > 0) {
        if (const IItemPanel *next = PanelOf(tabs->widget(qMax(index - 1, 0))))
            nextId = next->GetSimulationId();
    }
    QVector<qint64> ids = tabs->GetTabBar()->GetTabIds();
    if (index < ids.size()) {
        ids.removeAt(index);
        tabs->SetTabIds(ids);
    }
    simulations->SetActiveSimulation(viewerId, nextId);
    SlotActiveSimulationChanged();
}

void CMainWindow::SlotSimulationNameChanged(qlonglong simulationId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation || !m_form)
        return;
    m_form->m_pSimulationTabList->GetTabBar()->SetSimulationTabText(simulationId, simulation->GetName());
}
