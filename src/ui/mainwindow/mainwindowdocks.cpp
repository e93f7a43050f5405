#include "ui/mainwindow/mainwindow.h"

#include "frame/selectablemanager.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/docks/extremedatadock.h"
#include "ui/docks/isosurfacedatadock.h"
#include "ui/docks/mirrordatadock.h"
#include "ui/docks/rotatedatadock.h"
#include "ui/docks/scaledatadock.h"
#include "ui/docks/streamlinedatadock.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/docks/terminaldockwidget.h"
#include "ui/docks/timedock.h"
#include "ui/docks/translatedatadock.h"
#include "ui/analysis/analyzeitempropertydock.h"


void CMainWindow::CreateDockWidgets()
{
    const auto add = [this](MainDock_e which, CDockWidget *dock) {
        m_mainDocks[which] = dock;
        RegisterDockWidget(dock);
        m_ownedWidgets.append(dock);
    };
    add(Dock_Translate, new CTranslateDataDock(this));
    add(Dock_Rotate, new CRotateDataDock(this));
    add(Dock_Scale, new CScaleDataDock(this));
    add(Dock_Mirror, new CMirrorDataDock(this));
    add(Dock_Time, new CTimeDock(this));
    add(Dock_AnalyzeItemProperty, new CAnalyzeItemPropertyDock(this));
    add(Dock_Surface, new CSurfaceDataDock(this));
    add(Dock_CoordinateSurface, new CCoordinateSurfaceDataDock(this));
    add(Dock_Streamline, new CStreamlineDataDock(this));
    add(Dock_Extreme, new CExtremeDataDock(this));
    add(Dock_ISOSurface, new CISOSurfaceDataDock(this));
    add(Dock_Terminal, new CTerminalDockWidget(this));
}

void CMainWindow::RegisterDockWidget(CDockWidget *dock)
{
    if (!dock)
        return;
    const bool known = m_registeredDocks.contains(dock);
    if (!known)
        m_registeredDocks.append(dock);
    addDockWidget(static_cast<Qt::DockWidgetArea>(dock->GetDockArea()), dock);
    dock->hide();
    // Connected once: a second set of connections would deliver every
    // broadcast twice.
    if (!known)
        ConnectDock(dock, this, CSelectableManager::Instance());
}
