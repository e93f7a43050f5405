/*
 * Hosts analysis items as sub-windows of an MDI area and keeps that area in step with the analysis
 * item manager. The manager's signals drive it: activation opens or restores a sub-window,
 * selection raises one, renaming retitles it, deletion removes it. In the other direction, a
 * sub-window the user activates is reported through its item's SignalItemSelected. m_subWindows
 * and m_itemIds must change together, since lookups go from an index in one to the same index in
 * the other. The items own the widgets shown, so a widget is taken out before its sub-window is
 * destroyed.
 */
#include "ui/mainwindow/analysiswindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "analysis/analyzeitemwidget.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/analysis/analysisdatadock.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/analysis/mdisubwindow.h"
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

CAnalysisWindow::CAnalysisWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // BuildForm comes first: the connection to m_pMdiArea and FillCreateMenu below use the area
    // and the menu it creates.
    BuildForm();
    setWindowFlags(windowFlags() | Qt::Window);

    m_dataDock = new CAnalysisDataDock(this);
    m_dataDock->setObjectName(QStringLiteral("AnalysisDataDock"));
    addDockWidget(Qt::LeftDockWidgetArea, m_dataDock);
    m_dataDock->show();

    m_propertyDock = new CAnalyzeItemPropertyDock(this);
    m_propertyDock->setObjectName(QStringLiteral("ItemPropertyDock"));
    addDockWidget(Qt::RightDockWidgetArea, m_propertyDock);
    m_propertyDock->hide();

    // The manager is looked up once, here: a window built before a manager is installed gets none
    // of these four signals.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemSelected, this,
                &CAnalysisWindow::SlotAnalyzeItemSelected);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
                &CAnalysisWindow::SlotAnalyzeItemDeleted);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemActivated, this,
                &CAnalysisWindow::SlotAnalyzeItemActivated);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
                &CAnalysisWindow::SlotAnalyzeItemNameChanged);
    }
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CAnalysisWindow::SlotSubWindowActivated);
    CWidgetManager::Instance()->RegisterWidget(this, CWidgetManager::Widget_AnalysisWindow);
    m_activating = false;

    FillCreateMenu();
    hide();
}

CAnalysisWindow::~CAnalysisWindow()
{
    // Qt destroys the child widgets before it drops the connections of the base QObject, so a
    // signal sent while the area is torn down would otherwise reach slots of a half destroyed
    // window.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        disconnect(manager, nullptr, this, nullptr);
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    // The items own their widgets: take them out before the sub-windows go.
    for (CMdiSubWindow *subWindow : qAsConst(m_subWindows)) {
        if (subWindow) {
            subWindow->SetItemId(-1);
            subWindow->setWidget(nullptr);
        }
    }
}

void CAnalysisWindow::BuildForm()
{
    setObjectName(QStringLiteral("CAnalysisWindow"));
    resize(800, 600);
    setWindowTitle(tr("Analysis Window"));

    m_actionTile = new QAction(tr("Tile"), this);
    m_actionTile->setObjectName(QStringLiteral("actionTile"));
    m_actionCascade = new QAction(tr("Cascade"), this);
    m_actionCascade->setObjectName(QStringLiteral("actionCascade"));
    m_actionDelete = new QAction(QIcon(QStringLiteral(":/Icons/Delete.png")), tr("Delete"), this);
    m_actionDelete->setObjectName(QStringLiteral("actionDelete"));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QGridLayout(central);
    layout->setObjectName(QStringLiteral("gridLayout"));
    m_pMdiArea = new QMdiArea(central);
    m_pMdiArea->setObjectName(QStringLiteral("m_pMdiArea"));
    layout->addWidget(m_pMdiArea, 0, 0);
    setCentralWidget(central);

    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setGeometry(0, 0, 800, 21);
    m_menuEdit = new QMenu(tr("Edit"), bar);
    m_menuEdit->setObjectName(QStringLiteral("menuEdit"));
    m_menuCreate = new QMenu(tr("Create"), bar);
    m_menuCreate->setObjectName(QStringLiteral("menuCreate"));
    m_menuWindow = new QMenu(tr("Window"), bar);
    m_menuWindow->setObjectName(QStringLiteral("menuWindow"));
    bar->addMenu(m_menuEdit);
    bar->addMenu(m_menuCreate);
    bar->addMenu(m_menuWindow);
    m_menuEdit->addAction(m_actionDelete);
    m_menuWindow->addAction(m_actionTile);
    m_menuWindow->addAction(m_actionCascade);
    setMenuBar(bar);

    // These slots are connected by hand. Their names also fit Qt's on_object_signal pattern, so a
    // call to QMetaObject::connectSlotsByName for this window would connect them a second time and
    // run each twice per click.
    connect(m_actionTile, &QAction::triggered, this, &CAnalysisWindow::on_actionTile_triggered);
    connect(m_actionCascade, &QAction::triggered, this, &CAnalysisWindow::on_actionCascade_triggered);
    connect(m_actionDelete, &QAction::triggered, this, &CAnalysisWindow::on_actionDelete_triggered);
}

void CAnalysisWindow::FillCreateMenu()
{
    const QStringList kindNames = GetAnalyzeViewKindNames();
    QMenu *tables = m_menuCreate->addMenu(QIcon(QStringLiteral(":/Icons/table.png")), kindNames.value(0));
    QMenu *plots = m_menuCreate->addMenu(QIcon(QStringLiteral(":/Icons/scatter.png")), kindNames.value(1));
    const QStringList typeNames = GetAnalyzeItemTypeNames();
    // The position of an action in m_createActions doubles as its type: SlotCreateAnalyzeItem gets
    // the type from indexOf, SlotUpdateTimeHistoryEnabled indexes by type. That holds only while
    // the first type is 0 and no type in the range is skipped.
    for (int type = AnalyzeItem_CustomTable; type <= AnalyzeItem_WorkTable; ++type) {
        QMenu *menu = GetAnalyzeItemViewKind(type) == 0 ? tables : plots;
        QAction *action = menu->addAction(GetAnalyzeItemTypeIcon(type), typeNames.value(type));
        connect(action, &QAction::triggered, this, &CAnalysisWindow::SlotCreateAnalyzeItem);
        m_createActions.append(action);
    }
    connect(m_menuCreate, &QMenu::aboutToShow, this, &CAnalysisWindow::SlotUpdateTimeHistoryEnabled);
}

CMdiSubWindow *CAnalysisWindow::FindSubWindow(qint64 itemId) const
{
    const int index = m_itemIds.indexOf(itemId);
    return index < 0 ? nullptr : m_subWindows.at(index);
}

void CAnalysisWindow::RaiseSubWindow(CMdiSubWindow *subWindow)
{
    subWindow->show();
    // setActiveSubWindow emits subWindowActivated before it returns. The flag makes
    // SlotSubWindowActivated ignore that signal, so raising a window from code does not select its
    // item again.
    m_activating = true;
    m_pMdiArea->setActiveSubWindow(subWindow);
    m_activating = false;
}

void CAnalysisWindow::SlotSubWindowActivated(QMdiSubWindow *subWindow)
{
    if (m_activating)
        return;
    // The cast pointer serves only as a search key. Qt sends null when the last active sub-window
    // is deactivated, and a sub-window already dropped from the list gives -1; both end here.
    const int index = m_subWindows.indexOf(static_cast<CMdiSubWindow *>(subWindow));
    if (!subWindow || index < 0)
        return;
    CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    const qint64 id = m_itemIds.at(index);
    // An item that is already the selected one is not reported again, which stops the selection
    // from bouncing between manager and window.
    if (!manager || manager->GetSelectedItemId() == id)
        return;
    if (CAnalyzeItem *item = manager->GetAnalyzeItem(id))
        emit item->SignalItemSelected(id);
}

void CAnalysisWindow::SlotCreateAnalyzeItem()
{
    const int type = m_createActions.indexOf(qobject_cast<QAction *>(sender()));
    // A work table exists only as a chart's companion.
    if (type < 0 || type == AnalyzeItem_WorkTable)
        return;
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        manager->CreateAnalyzeItem(type);
}

void CAnalysisWindow::SlotUpdateTimeHistoryEnabled()
{
    const qint64 simulationId = CWidgetManager::Instance()->GetActiveSimulationId();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    // A time history needs at least two time steps: a missing simulation or one with 1 step
    // disables the action, 2 steps enable it.
    m_createActions.at(AnalyzeItem_TimeHistory)->setEnabled(simulation && simulation->GetTimeStepCount() > 1);
}

void CAnalysisWindow::SlotAnalyzeItemDeleted(qint64 id)
{
    const int index = m_itemIds.indexOf(id);
    if (index < 0)
        return;
    CMdiSubWindow *subWindow = m_subWindows.at(index);
    // Both entries go before the sub-window is touched, so an activation signal sent during its
    // removal finds no index and SlotSubWindowActivated returns.
    m_subWindows.remove(index);
    m_itemIds.remove(index);
    // The item goes later than its signal: its widget must not go with the
    // sub-window.
    subWindow->SetItemId(-1);
    subWindow->setWidget(nullptr);
    // removeSubWindow takes the sub-window out of the area without deleting it, so it has to be
    // deleted here. deleteLater waits for the event loop, which lets a handler of this sub-window
    // that is still running finish.
    m_pMdiArea->removeSubWindow(subWindow);
    subWindow->deleteLater();
}

void CAnalysisWindow::SlotAnalyzeItemSelected(qint64 id)
{
    if (CMdiSubWindow *subWindow = FindSubWindow(id))
        RaiseSubWindow(subWindow);
}

void CAnalysisWindow::SlotAnalyzeItemActivated(qint64 id)
{
    m_propertyDock->SlotAnalyzeItemActivated(id);

    if (CMdiSubWindow *subWindow = FindSubWindow(id)) {
        RaiseSubWindow(subWindow);
        // A minimized sub-window returns to the state it last had on screen: one that was
        // maximized comes back maximized, and a state not listed below becomes normal.
        if (subWindow->isMinimized()) {
            switch (subWindow->GetLastShownState()) {
            case CMdiSubWindow::Shown_Maximized:
                subWindow->showMaximized();
                break;
            case CMdiSubWindow::Shown_FullScreen:
                subWindow->showFullScreen();
                break;
            default:
                subWindow->showNormal();
                break;
            }
        }
        return;
    }

    CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    CAnalyzeItem *item = manager ? manager->GetAnalyzeItem(id) : nullptr;
    // This window asks for widget 1, the panes of CAnalyzeItemViewer for widget 0;
    // InitializeWidget below must get the same number as GetWidget.
    CAnalyzeItemWidget *widget = item ? item->GetWidget(1) : nullptr;
    if (!widget)
        return;
    auto *subWindow = new CMdiSubWindow(m_pMdiArea);
    if (!m_pMdiArea->subWindowList().contains(subWindow))
        m_pMdiArea->addSubWindow(subWindow);
    subWindow->resize(300, 300);
    subWindow->setWidget(widget);
    // A widget taken out of an earlier sub-window was left hidden.
    widget->show();
    subWindow->SetItemId(id);
    subWindow->setWindowTitle(item->GetDisplayName());
    subWindow->setWindowIcon(GetAnalyzeItemTypeIcon(item->GetType()));
    // The entries are added before the sub-window is shown, so an activation signal sent by
    // showing it already finds the item's id, and SlotAnalyzeItemSelected below finds the
    // sub-window.
    m_subWindows.append(subWindow);
    m_itemIds.append(id);
    subWindow->showNormal();
    item->InitializeWidget(1);
    m_activating = false;
    SlotAnalyzeItemSelected(id);
}

void CAnalysisWindow::SlotAnalyzeItemNameChanged(qint64 id)
{
    CMdiSubWindow *subWindow = FindSubWindow(id);
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    const CAnalyzeItem *item = subWindow && manager ? manager->GetAnalyzeItem(id) : nullptr;
    if (item)
        subWindow->setWindowTitle(item->GetDisplayName());
}

void CAnalysisWindow::on_actionTile_triggered()
{
    m_pMdiArea->tileSubWindows();
}

void CAnalysisWindow::on_actionCascade_triggered()
{
    m_pMdiArea->cascadeSubWindows();
}

void CAnalysisWindow::on_actionDelete_triggered()
{
    CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    const qint64 id = manager ? manager->GetSelectedItemId() : -1;
    const CAnalyzeItem *item = manager ? manager->GetAnalyzeItem(id) : nullptr;
    if (!item || !CMdiSubWindow::AskDeleteItem(*item))
        return;
    // The question let the event loop run: the item may have gone.
    manager = CAnalyzeItemManager::Installed();
    if ((item = manager ? manager->GetAnalyzeItem(id) : nullptr))
        CMdiSubWindow::DeleteItemOrChart(*item);
}

void CAnalysisWindow::closeEvent(QCloseEvent *event)
{
    // While a main window is registered, closing is refused and left to its
    // SlotShowAnalyzeWindow(false). Without one, the ordinary close applies.
    auto *mainWindow = qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    if (!mainWindow) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    mainWindow->SlotShowAnalyzeWindow(false);
}
