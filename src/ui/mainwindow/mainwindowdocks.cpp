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

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QScopedValueRollback>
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

    // A dock its command opens again while it is a tab behind another comes
    // forward.
    connect(this, &CMainWindow::SignalCloseExcept, this, [this](QWidget *keep) {
        auto *dock = qobject_cast<QDockWidget *>(keep);
        if (!dock || dock->parentWidget() != this)
            return;
        m_frontDock = dock;
        QueueSideDockRefit();
    });
    // A tab the user clicked, the items' tab among them, or a dock a command
    // raised.
    connect(this, &QMainWindow::tabifiedDockWidgetActivated, this, &CMainWindow::NoteFrontDock);
}

namespace
{
// The most of the window's height the docks of the top or bottom take when
// a dock opens there alone.
constexpr double kDockSideShare = 0.25;

bool IsSideArea(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

// What a dock needs across before its form scrolls sideways.
int NarrowestDockWidth(const QDockWidget &dock)
{
    if (const auto *ours = qobject_cast<const CDockWidget *>(&dock))
        return ours->NarrowestWidth();
    return dock.minimumSizeHint().width();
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
        // Checked when the dock is shown after being closed, not when its
        // tab comes forward or the layout moves it.
        connect(dock->toggleViewAction(), &QAction::toggled, this, [this, dock](bool open) {
            if (open)
                NoteFrontDock(dock);
        });
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
            // The window lays the dock out after it is shown; the dock may be
            // gone by then.
            const QPointer<QDockWidget> shown(dock);
            if (visible)
                QTimer::singleShot(0, this, [this, shown] {
                    if (shown)
                        FitOpenedDock(shown);
                });
            // A closed dock may leave room for the others' own sides; a tab
            // put behind another is not closed.
            else if (dock->isHidden())
                QueueSideDockRefit();
        });
    }
}

QList<QDockWidget *> CMainWindow::DocksShownAt(Qt::DockWidgetArea area) const
{
    QList<QDockWidget *> shown;
    for (QDockWidget *dock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A tab behind another is laid outside the window, still visible.
        if (dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == area &&
            rect().intersects(dock->geometry()))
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
    const int room = side + centralWidget()->width() - CDockWidget::KeptViewWidth(width());
    int need = 0;
    int narrowest = 0;
    for (QDockWidget *dock : shown) {
        if (const auto *ours = qobject_cast<const CDockWidget *>(dock)) {
            need = std::max(need, ours->OpeningWidth(room));
            narrowest = std::max(narrowest, ours->NarrowestWidth());
        } else {
            // A dock of Qt's own asks for its contents' natural width: a
            // minimum set on it lets Qt squeeze the contents below theirs.
            need = std::max(need, dock->sizeHint().width());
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

QDockWidget *CMainWindow::FrontDock() const
{
    QDockWidget *front = m_frontDock;
    return front && !front->isHidden() && !front->isFloating() ? front : nullptr;
}

void CMainWindow::NoteFrontDock(QDockWidget *dock)
{
    // A tab the window put in front while arranging was not the user's
    // choice, nor is the time dock that opens for a loaded series.
    if (m_arrangingDocks)
        return;
    if (const auto *time = qobject_cast<const CTimeDock *>(dock); time && time->IsShowingItself())
        return;
    m_frontDock = dock;
}

void CMainWindow::ArrangeSideDocks()
{
    const QScopedValueRollback<bool> arranging(m_arrangingDocks, true);
    QDockWidget *front = FrontDock();
    // A new tab group gets its tab bar when the layout runs; only then can
    // the front dock's tab be raised in it.
    const auto settle = [this, front] {
        layout()->activate();
        if (front && !tabifiedDockWidgets(front).isEmpty()) {
            front->raise();
            layout()->activate();
        }
    };
    QList<QDockWidget *> open;
    for (QDockWidget *dock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A tab behind another is open, though not visible.
        if (!dock->isHidden() && !dock->isFloating() && IsSideArea(dockWidgetArea(dock)))
            open.append(dock);
    }
    const auto home = [this](QDockWidget *dock) {
        for (const SMovedDock &moved : qAsConst(m_movedDocks)) {
            if (moved.dock == dock)
                return moved.home;
        }
        return dockWidgetArea(dock);
    };
    int left = 0;
    int right = 0;
    for (QDockWidget *dock : qAsConst(open)) {
        int &side = home(dock) == Qt::LeftDockWidgetArea ? left : right;
        side = std::max(side, NarrowestDockWidth(*dock));
    }
    // What the window takes across besides the view and the docks
    // (separators, frames), as it is laid out now.
    int shownSides = 0;
    for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
        int side = 0;
        for (const QDockWidget *dock : DocksShownAt(area))
            side = std::max(side, dock->width());
        shownSides += side;
    }
    const int besides = centralWidget() ? std::max(width() - centralWidget()->width() - shownSides, 0) : 0;
    const int room = width() - CDockWidget::KeptViewWidth(width()) - besides;
    if (left == 0 || right == 0 || left + right <= room) {
        // Both sides fit beside the view: moved docks go home, closed ones
        // too, so that they open there next time.
        for (const SMovedDock &moved : qAsConst(m_movedDocks)) {
            if (!moved.dock || moved.dock->isFloating() || dockWidgetArea(moved.dock) == moved.home)
                continue;
            const bool hidden = moved.dock->isHidden();
            addDockWidget(moved.home, moved.dock);
            moved.dock->setHidden(hidden);
        }
        m_movedDocks.clear();
        // The widths fitted next read the new arrangement.
        settle();
        return;
    }
    // The side that needs the more width takes the other's docks: the
    // column is then as narrow as its widest form.
    Qt::DockWidgetArea target = right > left ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    if (right == left)
        target = front && IsSideArea(home(front)) ? home(front) : Qt::RightDockWidgetArea;
    // The newcomers become tabs of a dock other than the front one, so that
    // it keeps its place in front, and of the tallest, so that the column
    // needs no more height.
    QDockWidget *anchor = nullptr;
    for (QDockWidget *dock : qAsConst(open)) {
        if (dockWidgetArea(dock) != target)
            continue;
        if (!anchor || anchor == front ||
            (dock != front && dock->minimumSizeHint().height() > anchor->minimumSizeHint().height()))
            anchor = dock;
    }
    if (!anchor) {
        settle();
        return;
    }
    // Three docks stacked there already leave no height for a tab bar: all
    // of the column then shares one tab group.
    const bool oneGroup = std::count_if(open.cbegin(), open.cend(), [this, target](QDockWidget *dock) {
                              return dockWidgetArea(dock) == target;
                          }) > 2;
    for (QDockWidget *dock : qAsConst(open)) {
        if (dock == anchor || (dockWidgetArea(dock) == target && (!oneGroup || tabifiedDockWidgets(anchor).contains(dock))))
            continue;
        if (home(dock) == dockWidgetArea(dock))
            m_movedDocks.append({dock, dockWidgetArea(dock)});
        tabifyDockWidget(anchor, dock);
    }
    settle();
}

void CMainWindow::QueueSideDockRefit()
{
    if (m_dockRefitPending)
        return;
    m_dockRefitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_dockRefitPending = false;
        ArrangeSideDocks();
        FitSideDocks(Qt::LeftDockWidgetArea, nullptr);
        FitSideDocks(Qt::RightDockWidgetArea, nullptr);
    });
}

void CMainWindow::FitOpenedDock(QDockWidget *dock)
{
    if (!dock->isVisible() || dock->isFloating() || !isVisible())
        return;
    if (IsSideArea(dockWidgetArea(dock)))
        ArrangeSideDocks();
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
    // width back to the view when it shrinks, tabbing together when the two
    // sides no longer fit, and take back what they need when it grows.
    QueueSideDockRefit();
}
