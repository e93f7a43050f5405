/*
 * Builds the main window's fixed widgets from the outside in and keeps their pointers in the form.
 * Qt's parent tree owns the widgets, so the form deletes nothing. setupUi() is meant for one call
 * per form, since another would build a second set and overwrite the pointers.
 */
#include "ui/mainwindow/mainwindowform.h"

#include "ui/widgets/tabwidget.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>

void Ui_CMainWindow::setupUi(QMainWindow *window, QWidget *emptyPanel)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("CMainWindow"));
    window->resize(1093, 659);
    window->setIconSize(QSize(24, 24));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout_4 = new QGridLayout(centralwidget);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    m_pGridLayout = new QGridLayout();
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    // addLayout() makes the inner grid a child of the outer one, which is why it was created
    // without a parent.
    gridLayout_4->addLayout(m_pGridLayout, 0, 0, 1, 1);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1093, 21));
    window->setMenuBar(menubar);
    m_pStatusBar = new QStatusBar(window);
    m_pStatusBar->setObjectName(QStringLiteral("m_pStatusBar"));
    window->setStatusBar(m_pStatusBar);

    m_pSimulationItemPanel = new QDockWidget(window);
    // QMainWindow::saveState() and restoreState() recognise a dock by its object name, so a new
    // name would not match a layout saved under the old one.
    m_pSimulationItemPanel->setObjectName(QStringLiteral("m_pSimulationItemPanel"));
    m_pSimulationItemPanel->setMinimumSize(QSize(259, 114));
    m_pSimulationItemPanel->setWindowTitle(QStringLiteral("Simulations' Items"));
    // It has no parent yet; setWidget() below hands it to the dock.
    dockWidgetContents = new QWidget();
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    gridLayout_5 = new QGridLayout(dockWidgetContents);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    m_pSimulationTabList = new CTabWidget(dockWidgetContents);
    m_pSimulationTabList->setObjectName(QStringLiteral("m_pSimulationTabList"));
    m_pSimulationTabList->setMinimumSize(QSize(230, 0));
    m_pSimulationTabList->setTabShape(QTabWidget::Rounded);
    m_pSimulationTabList->setDocumentMode(false);
    m_pSimulationTabList->setTabsClosable(true);
    m_pSimulationTabList->setMovable(false);
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    gridLayout_3 = new QGridLayout(tab);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    m_pEmptyItemPanel = emptyPanel ? emptyPanel : new QWidget();
    // A panel passed in by the caller changes hands here: the tab now owns it and deletes it,
    // unless it is moved elsewhere first.
    m_pEmptyItemPanel->setParent(tab);
    m_pEmptyItemPanel->setObjectName(QStringLiteral("m_pEmptyItemPanel"));
    gridLayout_3->addWidget(m_pEmptyItemPanel, 0, 1, 1, 1);
    m_pSimulationTabList->addTab(tab, QStringLiteral("No Simulation"));
    gridLayout_5->addWidget(m_pSimulationTabList, 0, 0, 1, 1);
    m_pSimulationItemPanel->setWidget(dockWidgetContents);
    window->addDockWidget(Qt::LeftDockWidgetArea, m_pSimulationItemPanel);

    window->setWindowTitle(QStringLiteral("MainWindow"));
    m_pSimulationTabList->setCurrentIndex(0);
    // This comes last because it searches the children that exist now, by the object names set
    // above, for slots named on_, object name, signal name. A child created later would be missed.
    QMetaObject::connectSlotsByName(window);
}
