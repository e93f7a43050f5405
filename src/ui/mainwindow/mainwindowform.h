#pragma once
// The main window's form: central grid, menu bar, status bar and the
// "Simulations' Items" dock with the simulation tab list.

#include <QString>

class CTabWidget;
class QDockWidget;
class QGridLayout;
class QMainWindow;
class QMenuBar;
class QStatusBar;
class QWidget;

struct Ui_CMainWindow
{
    QWidget *centralwidget = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QMenuBar *menubar = nullptr;
    QStatusBar *m_pStatusBar = nullptr;
    QDockWidget *m_pSimulationItemPanel = nullptr;
    QWidget *dockWidgetContents = nullptr;
    QGridLayout *gridLayout_5 = nullptr;
    CTabWidget *m_pSimulationTabList = nullptr;
    QWidget *tab = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    // The panel shown while no simulation is open; the window places it.
    QWidget *m_pEmptyItemPanel = nullptr;

    // emptyPanel goes into the first tab (null: a plain placeholder).
    void setupUi(QMainWindow *window, QWidget *emptyPanel);
};
