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

#include <QPointer>
#include <QTimer>

#include <algorithm>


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

namespace
{
// The share of the window's width the 3-D view keeps while docks open
// beside it; a dock takes less than its opening width before the view goes
// below it, never less than its form needs.
constexpr double kViewShare = 0.5;
// The most of the window's height the docks of the top or bottom take when
// a dock opens there alone.
constexpr double kDockSideShare = 0.25;

bool IsSideArea(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}
} // namespace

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
    if (!known) {
        ConnectDock(dock, this, CSelectableManager::Instance());
        dock->FitFormInScrollArea();
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
            // The window lays the dock out after it is shown; the dock may be
            // gone by then.
            const QPointer<QDockWidget> shown(dock);
            if (visible)
                QTimer::singleShot(0, this, [this, shown] {
                    if (shown)
                        FitOpenedDock(shown);
                });
        });
    }
}

QList<QDockWidget *> CMainWindow::DocksShownAt(Qt::DockWidgetArea area) const
{
    QList<QDockWidget *> shown;
    for (QDockWidget *dock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == area)
            shown.append(dock);
    }
    return shown;
}

void CMainWindow::FitSideDocks(Qt::DockWidgetArea area, QDockWidget *opened)
{
    const QList<QDockWidget *> shown = DocksShownAt(area);
    if (shown.isEmpty() || !centralWidget())
        return;
    int side = 0;
    bool alone = true;
    for (QDockWidget *dock : shown) {
        side = std::max(side, dock->width());
        if (opened && dock != opened && !tabifiedDockWidgets(dock).contains(opened))
            alone = false;
    }
    // What the side may take while the view keeps its share.
    const int room = side + centralWidget()->width() - int(kViewShare * width());
    int need = 0;
    int narrowest = 0;
    for (QDockWidget *dock : shown) {
        if (const auto *ours = qobject_cast<const CDockWidget *>(dock)) {
            need = std::max(need, ours->OpeningWidth(room));
            narrowest = std::max(narrowest, ours->NarrowestWidth());
        } else {
            narrowest = std::max(narrowest, dock->minimumSizeHint().width());
        }
    }
    // A dock opening alone takes what it needs; otherwise the side keeps the
    // width it has (the user's), within what its docks need and the view's
    // share: it gives width back when the window shrinks and takes it back
    // when the window grows.
    const int lowest = std::min(need, room);
    int wanted = opened && alone ? lowest : std::clamp(side, lowest, std::max(room, lowest));
    wanted = std::max(wanted, narrowest);
    if (wanted != side)
        resizeDocks({shown.first()}, {wanted}, Qt::Horizontal);
}

void CMainWindow::FitOpenedDock(QDockWidget *dock)
{
    if (!dock->isVisible() || dock->isFloating() || !isVisible())
        return;
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    if (area == Qt::NoDockWidgetArea)
        return;
    if (IsSideArea(area)) {
        FitSideDocks(area, dock);
        // The other side gives back what the view lacks of its share.
        FitSideDocks(area == Qt::LeftDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, nullptr);
        return;
    }
    int wanted = -1;
    for (QDockWidget *other : DocksShownAt(area)) {
        if (other != dock && !tabifiedDockWidgets(other).contains(dock))
            wanted = std::max(wanted, other->height());
    }
    if (wanted < 0)
        wanted = std::min(dock->sizeHint().height(), int(kDockSideShare * height()));
    resizeDocks({dock}, {std::max(wanted, dock->minimumSizeHint().height())}, Qt::Vertical);
}

void CMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The docks follow once the window has laid out its new size: they give
    // width back to the view when it shrinks and take back what they need
    // when it grows.
    if (!m_dockRefitPending) {
        m_dockRefitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_dockRefitPending = false;
            FitSideDocks(Qt::LeftDockWidgetArea, nullptr);
            FitSideDocks(Qt::RightDockWidgetArea, nullptr);
        });
    }
}
