/*
 * Connects the PLOT3D module to the main window, so that its commands need not know the window
 * classes. Pane and rotation point calls pass straight to SimulationFile, while fitting and
 * notifying look the window up on each call and do nothing when there is none.
 */
#include "modules/plot3d/plot3dmodulewindow.h"

#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/mainwindow/simulationfile.h"
#include "view/opengldrawer.h"

namespace
{
CMainWindow *MainWindow()
{
    // Null when no main window is registered or the widget is of another class.
    return qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
}

// The real pane's view; panes of tests have none.
COpenGLDrawer *ViewOf(IOglPane *pane)
{
    const auto *viewer = dynamic_cast<COglViewer *>(pane);
    return viewer ? viewer->GetView() : nullptr;
}
} // namespace

namespace Plot3DModuleWindow
{
IOglPane *ActivePane()
{
    return SimulationFile::ActivePane();
}

DVector3D RotationPoint(IOglPane *pane)
{
    return SimulationFile::RotationPoint(pane);
}

void SetRotationPoint(IOglPane *pane, const DVector3D &point)
{
    SimulationFile::SetRotationPoint(pane, point);
}

void FitViewersOfSimulation(qint64 simulationId, qint64 mask)
{
    const CMainWindow *window = MainWindow();
    if (!window)
        return;
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(simulationId);
    for (IOglPane *pane : window->GetOglViewers()) {
        if (!pane || !viewers.contains(pane->GetViewerId()))
            continue;
        // A mask of -1 fits the whole pane through its interface. Any other mask needs the real
        // view, so a pane without one is left as it is.
        if (mask == -1)
            pane->FitAll();
        else if (COpenGLDrawer *view = ViewOf(pane))
            view->FitSimulation(simulationId, mask);
    }
}

void NotifyActiveSimulationChanged()
{
    if (CMainWindow *window = MainWindow())
        window->SlotActiveSimulationChanged();
}
} // namespace Plot3DModuleWindow
