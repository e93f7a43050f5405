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
#include <QScrollArea>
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
// The most of the window's width (or height) the docks of one side take when
// a dock opens there alone.
constexpr double kDockSideShare = 0.25;

// A dock's form keeps its own minimum width inside a scroll area, so that the
// dock can be narrower than its form without squeezing the 3-D view.
void PutContentsInScrollArea(QDockWidget *dock)
{
    QWidget *contents = dock->widget();
    if (!contents)
        return;
    // The width a form asks of its dock becomes its own inside the scroll
    // area: a narrower dock scrolls instead of taking the view's room.
    auto *own = qobject_cast<QScrollArea *>(contents);
    QWidget *form = own && own->widget() ? own->widget() : contents;
    form->setMinimumWidth(std::max(form->minimumWidth(), dock->minimumWidth()));
    dock->setMinimumWidth(0);
    if (own)
        return;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("m_pDockScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents);
    dock->setWidget(scroll);
}

// What the dock's form would like, scroll bars not counted.
QSize DockContentsHint(const QDockWidget *dock)
{
    const auto *scroll = qobject_cast<const QScrollArea *>(dock->widget());
    const QWidget *contents = scroll && scroll->widget() ? scroll->widget() : dock->widget();
    return contents ? contents->sizeHint() : dock->sizeHint();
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
        PutContentsInScrollArea(dock);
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

void CMainWindow::FitOpenedDock(QDockWidget *dock)
{
    if (!dock->isVisible() || dock->isFloating() || !isVisible())
        return;
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    if (area == Qt::NoDockWidgetArea)
        return;
    const Qt::Orientation across =
        area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal : Qt::Vertical;
    const auto extent = [across](const QSize &size) { return across == Qt::Horizontal ? size.width() : size.height(); };

    int wanted = -1;
    for (QDockWidget *other : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != dock && other->isVisible() && !other->isFloating() && dockWidgetArea(other) == area &&
            !tabifiedDockWidgets(other).contains(dock))
            wanted = std::max(wanted, extent(other->size()));
    }
    if (wanted < 0) {
        const int room = int(kDockSideShare * extent(size()));
        wanted = std::min(extent(DockContentsHint(dock)) + extent(dock->size() - dock->widget()->size()), room);
    }
    wanted = std::max(wanted, extent(dock->minimumSizeHint()));
    resizeDocks({dock}, {wanted}, across);
}
