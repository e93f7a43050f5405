// The 3-D view beside the docks: at the window sizes users have, with the
// surface, streamline and time docks open, the view keeps a usable width,
// and opening a dock beside another takes its room from that side.

#include "../frame/doubles/managerdoubles.h"
#include "dockreach.h"
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
void DockWidthsSettle(QWidget &window)
{
    // Dock areas are laid out in posted layout requests.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    window.layout()->activate();
}

// Qt lays a tab behind another outside the window, still visible.
bool DockInFront(const QMainWindow &window, const QDockWidget &dock)
{
    return dock.isVisible() && window.rect().contains(dock.geometry());
}

// Where the dock's tab is and whether the whole of it is in sight; false
// when the dock is no tab.
bool DockTabInSight(const QMainWindow &window, const QDockWidget &dock)
{
    for (const QTabBar *bar : window.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == dock.windowTitle())
                return bar->rect().contains(bar->tabRect(i));
        }
    }
    return false;
}

// Clicks the dock's tab as the user does; false when it has none in sight.
bool ClickDockTab(const QMainWindow &window, const QDockWidget &dock)
{
    for (QTabBar *bar : window.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i) {
            if (bar->tabText(i) == dock.windowTitle()) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                return true;
            }
        }
    }
    return false;
}

// Opens the dock as its command does: an item dock closes the others and
// shows, a transform dock is shown and raised by the window.
CDockWidget *OpenDockAsItsCommand(CMainWindow &window, CMainWindow::MainDock_e which)
{
    CDockWidget *dock = window.GetMainDock(which);
    if (which == CMainWindow::Dock_Rotate) {
        window.SlotRotate();
    } else {
        emit dock->SignalCloseExcept(dock);
        dock->show();
    }
    DockWidthsSettle(window);
    DockWidthsSettle(window);
    return dock;
}

// The docks in front, for a failure message.
QString DockFronts(const QMainWindow &window)
{
    QStringList fronts;
    for (const QDockWidget *dock : window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (DockInFront(window, *dock))
            fronts.append(dock->windowTitle());
    }
    return fronts.join(QStringLiteral(", "));
}
} // namespace

class TestMainWindowDockWidths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewWidthBesideDocks_data();
    void viewWidthBesideDocks();
    void openingADockTakesRoomFromItsSide();
    void dockContentsScroll();
    void twoDocksKeepViewAndControls_data();
    void twoDocksKeepViewAndControls();
    void docksTakeWidthBackWhenTheWindowGrows();
    void formsFitBesideAnotherDock_data();
    void formsFitBesideAnotherDock();
    void openedDockStaysInFront_data();
    void openedDockStaysInFront();
    void tabBroughtForwardStaysInFront();
    void docksOpenedInTurnStayInFront();

private:
    std::unique_ptr<CMainWindow> MakeWindow(const QSize &size);
    static int ViewWidth(const CMainWindow &window) { return window.centralWidget()->width(); }

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
};

void TestMainWindowDockWidths::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
}

void TestMainWindowDockWidths::cleanupTestCase()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogRunner::Install(nullptr);
    Prompt::Install(nullptr);
}

std::unique_ptr<CMainWindow> TestMainWindowDockWidths::MakeWindow(const QSize &size)
{
    auto window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    window->resize(size);
    window->show();
    DockWidthsSettle(*window);
    return window;
}

void TestMainWindowDockWidths::viewWidthBesideDocks_data()
{
    QTest::addColumn<QSize>("size");
    // The smallest share of the window's width the view keeps.
    QTest::addColumn<double>("share");
    // The docks of both sides tab together into one column before the view
    // goes below half the window (37.5 % at 800 px, where the widest forms
    // need more); forms wider than the rest scroll sideways before the window
    // grows.
    QTest::newRow("800 x 600") << QSize(800, 600) << 0.375;
    QTest::newRow("1000 x 800") << QSize(1000, 800) << 0.5;
    QTest::newRow("1280 x 800") << QSize(1280, 800) << 0.5;
    QTest::newRow("1600 x 1000") << QSize(1600, 1000) << 0.5;
}

void TestMainWindowDockWidths::viewWidthBesideDocks()
{
    QFETCH(QSize, size);
    QFETCH(double, share);
    const std::unique_ptr<CMainWindow> window = MakeWindow(size);
    QCOMPARE(window->size(), size);
    for (const CMainWindow::MainDock_e which :
         {CMainWindow::Dock_Time, CMainWindow::Dock_Surface, CMainWindow::Dock_Streamline}) {
        window->GetMainDock(which)->show();
        DockWidthsSettle(*window);
    }
    for (const CMainWindow::MainDock_e which :
         {CMainWindow::Dock_Time, CMainWindow::Dock_Surface, CMainWindow::Dock_Streamline}) {
        const CDockWidget *dock = window->GetMainDock(which);
        QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        // The areas the docks ask for stay theirs.
        QCOMPARE(window->dockWidgetArea(const_cast<CDockWidget *>(dock)), Qt::RightDockWidgetArea);
    }
    // The window did not grow to make room.
    QCOMPARE(window->size(), size);
    const int view = ViewWidth(*window);
    QVERIFY2(view >= share * size.width(),
             qPrintable(QStringLiteral("view %1 px of %2 px").arg(view).arg(size.width())));
}

void TestMainWindowDockWidths::openingADockTakesRoomFromItsSide()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(1280, 800));
    CDockWidget *time = window->GetMainDock(CMainWindow::Dock_Time);
    time->show();
    DockWidthsSettle(*window);
    int widest = std::max(time->width(), time->OpeningWidth());
    for (const CMainWindow::MainDock_e which : {CMainWindow::Dock_Streamline, CMainWindow::Dock_Surface}) {
        CDockWidget *dock = window->GetMainDock(which);
        dock->show();
        DockWidthsSettle(*window);
        // The side widens only as far as the docks on it need.
        widest = std::max(widest, dock->OpeningWidth());
        QVERIFY2(dock->width() <= widest, qPrintable(QStringLiteral("%1 px").arg(dock->width())));
        QVERIFY(ViewWidth(*window) >= 0.5 * window->width());
    }
}

void TestMainWindowDockWidths::dockContentsScroll()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(800, 600));
    for (const CMainWindow::MainDock_e which :
         {CMainWindow::Dock_Time, CMainWindow::Dock_Surface, CMainWindow::Dock_Streamline,
          CMainWindow::Dock_CoordinateSurface, CMainWindow::Dock_ISOSurface, CMainWindow::Dock_Extreme}) {
        CDockWidget *dock = window->GetMainDock(which);
        // A dock's contents scroll rather than widen the dock past what the
        // view's 37.5 % of a small window leaves.
        const int needed = std::max(dock->minimumWidth(), dock->minimumSizeHint().width());
        QVERIFY2(needed <= 0.625 * 800, qPrintable(QStringLiteral("%1 needs %2 px").arg(dock->objectName()).arg(needed)));
    }
}

void TestMainWindowDockWidths::twoDocksKeepViewAndControls_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // The smallest share of the window's width the view keeps.
    QTest::addColumn<double>("share");
    const QSize large(1000, 800);
    const QSize small(800, 600);
    const struct
    {
        const char *name;
        CMainWindow::MainDock_e first;
        CMainWindow::MainDock_e second;
    } pairs[] = {
        {"time and surface", CMainWindow::Dock_Time, CMainWindow::Dock_Surface},
        {"time and streamline", CMainWindow::Dock_Time, CMainWindow::Dock_Streamline},
        {"time and coordinate surface", CMainWindow::Dock_Time, CMainWindow::Dock_CoordinateSurface},
        {"ISO surface and extreme point", CMainWindow::Dock_ISOSurface, CMainWindow::Dock_Extreme},
        {"translate and rotate", CMainWindow::Dock_Translate, CMainWindow::Dock_Rotate},
    };
    for (const auto &pair : pairs) {
        QTest::addRow("1000 x 800, %s", pair.name) << large << int(pair.first) << int(pair.second) << 0.5;
        QTest::addRow("800 x 600, %s", pair.name) << small << int(pair.first) << int(pair.second) << 0.375;
    }
}

void TestMainWindowDockWidths::twoDocksKeepViewAndControls()
{
    QFETCH(QSize, size);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(double, share);
    const std::unique_ptr<CMainWindow> window = MakeWindow(size);
    QList<CDockWidget *> docks;
    for (const int which : {first, second}) {
        CDockWidget *dock = window->GetMainDock(CMainWindow::MainDock_e(which));
        dock->show();
        DockWidthsSettle(*window);
        docks.append(dock);
    }
    QCOMPARE(window->size(), size);
    const int view = ViewWidth(*window);
    QVERIFY2(view >= share * size.width(),
             qPrintable(QStringLiteral("view %1 px of %2 px").arg(view).arg(size.width())));
    for (const CDockWidget *dock : qAsConst(docks)) {
        QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        // A form within the share a dock may take scrolls up and down only.
        if (!DockReach::FormScrollsSideways(*dock)) {
            const QStringList out = DockReach::ControlsOutOfReach(*dock);
            QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
        }
    }
}

void TestMainWindowDockWidths::docksTakeWidthBackWhenTheWindowGrows()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(1000, 800));
    CDockWidget *time = window->GetMainDock(CMainWindow::Dock_Time);
    CDockWidget *surface = window->GetMainDock(CMainWindow::Dock_Surface);
    for (CDockWidget *dock : {time, surface}) {
        dock->show();
        DockWidthsSettle(*window);
    }
    const int opened = surface->width();
    const int view = ViewWidth(*window);
    QVERIFY2(view >= 0.5 * window->width(), qPrintable(QStringLiteral("view %1 px").arg(view)));
    window->resize(800, 600);
    DockWidthsSettle(*window);
    DockWidthsSettle(*window);
    QVERIFY2(surface->width() <= opened, qPrintable(QStringLiteral("%1 px, opened %2 px").arg(surface->width()).arg(opened)));
    // As when the docks open at this size, the view keeps its 37.5 %.
    QVERIFY2(ViewWidth(*window) >= 0.375 * window->width(),
             qPrintable(QStringLiteral("view %1 px of %2 px").arg(ViewWidth(*window)).arg(window->width())));
    window->resize(1000, 800);
    DockWidthsSettle(*window);
    DockWidthsSettle(*window);
    // The docks are as wide as they opened, the view as wide as before.
    QCOMPARE(surface->width(), opened);
    QCOMPARE(ViewWidth(*window), view);
    for (const CDockWidget *dock : {time, surface}) {
        if (!DockReach::FormScrollsSideways(*dock)) {
            const QStringList out = DockReach::ControlsOutOfReach(*dock);
            QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
        }
    }
}

void TestMainWindowDockWidths::formsFitBesideAnotherDock_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("beside");
    const struct
    {
        const char *name;
        CMainWindow::MainDock_e which;
    } docks[] = {
        {"translate", CMainWindow::Dock_Translate},
        {"rotate", CMainWindow::Dock_Rotate},
        {"scale", CMainWindow::Dock_Scale},
        {"mirror", CMainWindow::Dock_Mirror},
        {"surface", CMainWindow::Dock_Surface},
        {"coordinate surface", CMainWindow::Dock_CoordinateSurface},
        {"streamline", CMainWindow::Dock_Streamline},
        {"extreme point", CMainWindow::Dock_Extreme},
        {"ISO surface", CMainWindow::Dock_ISOSurface},
        {"analysis item", CMainWindow::Dock_AnalyzeItemProperty},
    };
    const struct
    {
        QSize size;
        double share;
    } sizes[] = {{QSize(1000, 800), 0.5}, {QSize(800, 600), 0.375}};
    for (const auto &size : sizes) {
        const int w = size.size.width();
        const int h = size.size.height();
        for (const auto &dock : docks) {
            QTest::addRow("%d x %d, %s beside time", w, h, dock.name)
                << size.size << size.share << int(dock.which) << int(CMainWindow::Dock_Time);
        }
        QTest::addRow("%d x %d, time beside surface", w, h)
            << size.size << size.share << int(CMainWindow::Dock_Time) << int(CMainWindow::Dock_Surface);
    }
}

void TestMainWindowDockWidths::formsFitBesideAnotherDock()
{
    QFETCH(QSize, size);
    QFETCH(double, share);
    QFETCH(int, which);
    QFETCH(int, beside);
    const std::unique_ptr<CMainWindow> window = MakeWindow(size);
    for (const int shown : {beside, which}) {
        window->GetMainDock(CMainWindow::MainDock_e(shown))->show();
        DockWidthsSettle(*window);
    }
    const CDockWidget *dock = window->GetMainDock(CMainWindow::MainDock_e(which));
    QVERIFY(dock->isVisible());
    const int view = ViewWidth(*window);
    QVERIFY2(view >= share * window->width(), qPrintable(QStringLiteral("view %1 px").arg(view)));
    // The whole form fits the column: no sideways scrolling, every button
    // and field in sight.
    QVERIFY2(!DockReach::FormScrollsSideways(*dock),
             qPrintable(QStringLiteral("%1 px wide, its form needs %2 px")
                            .arg(dock->width())
                            .arg(std::max(dock->Form()->minimumWidth(), dock->Form()->minimumSizeHint().width()))));
    const QStringList out = DockReach::ControlsOutOfReach(*dock);
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
}

void TestMainWindowDockWidths::openedDockStaysInFront_data()
{
    QTest::addColumn<QSize>("size");
    // A time series loaded before the dock opens, not only while it is open.
    QTest::addColumn<bool>("series");
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("resized");
    const struct
    {
        const char *name;
        CMainWindow::MainDock_e which;
    } docks[] = {
        {"coordinate surface", CMainWindow::Dock_CoordinateSurface},
        {"surface", CMainWindow::Dock_Surface},
        {"streamline", CMainWindow::Dock_Streamline},
        {"rotate", CMainWindow::Dock_Rotate},
    };
    for (const auto &dock : docks) {
        QTest::addRow("800 x 600, %s", dock.name) << QSize(800, 600) << false << int(dock.which) << QSize(1000, 800);
        QTest::addRow("800 x 600, %s beside time", dock.name)
            << QSize(800, 600) << true << int(dock.which) << QSize(1000, 800);
        QTest::addRow("1600 x 1000, %s beside time", dock.name)
            << QSize(1600, 1000) << true << int(dock.which) << QSize(1000, 800);
        QTest::addRow("1000 x 800, %s beside time", dock.name)
            << QSize(1000, 800) << true << int(dock.which) << QSize(800, 600);
    }
}

void TestMainWindowDockWidths::openedDockStaysInFront()
{
    QFETCH(QSize, size);
    QFETCH(bool, series);
    QFETCH(int, which);
    QFETCH(QSize, resized);
    const std::unique_ptr<CMainWindow> window = MakeWindow(size);
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 viewerId = window->GetActiveViewerId();
    QVERIFY(viewerId != -1);
    auto *simulation = new CFakeSimulation(QStringLiteral("series"));
    const qint64 simulationId = simulations->AddSimulation(simulation, viewerId);
    simulations->SetActiveSimulation(viewerId, simulationId);
    window->SlotActiveSimulationChanged();
    DockWidthsSettle(*window);
    CDockWidget *time = window->GetMainDock(CMainWindow::Dock_Time);
    QVERIFY(time->isHidden());
    // Saved times read in, as a reader tells when it loaded a series: the
    // time dock shows itself.
    int steps = 0;
    const auto loadSeries = [&] {
        for (const int last = steps + 3; steps < last;) {
            ++steps;
            simulation->AddTimeStep(double(steps), steps);
        }
        simulations->SlotSimulationTransientChanged(simulationId);
        DockWidthsSettle(*window);
        DockWidthsSettle(*window);
    };
    if (series) {
        loadSeries();
        QVERIFY(time->isVisible());
    }
    const CDockWidget *dock = OpenDockAsItsCommand(*window, CMainWindow::MainDock_e(which));
    QVERIFY2(DockInFront(*window, *dock), qPrintable(DockFronts(*window)));
    const auto tabsInSight = [&] {
        // A dock moved or tabbed to make room shows where it went.
        for (QDockWidget *other : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other->isHidden() || other->isFloating() || window->tabifiedDockWidgets(other).isEmpty())
                continue;
            if (!DockTabInSight(*window, *other))
                return other->windowTitle();
        }
        return QString();
    };
    QCOMPARE(tabsInSight(), QString());

    // A series loaded while the dock is open: the time dock, shown first or
    // again, stays behind it.
    loadSeries();
    QVERIFY(time->isVisible());
    QVERIFY2(DockInFront(*window, *dock), qPrintable(DockFronts(*window)));
    QCOMPARE(tabsInSight(), QString());
    for (const QSize &to : {resized, size}) {
        window->resize(to);
        DockWidthsSettle(*window);
        DockWidthsSettle(*window);
        QVERIFY2(DockInFront(*window, *dock),
                 qPrintable(QStringLiteral("%1 x %2: %3").arg(to.width()).arg(to.height()).arg(DockFronts(*window))));
        QCOMPARE(tabsInSight(), QString());
    }
    simulations->CloseSimulationInViewer(simulationId, viewerId);
    window->SlotActiveSimulationChanged();
}

void TestMainWindowDockWidths::tabBroughtForwardStaysInFront()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(800, 600));
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 viewerId = window->GetActiveViewerId();
    auto *simulation = new CFakeSimulation(QStringLiteral("series"));
    for (int step = 1; step <= 3; ++step)
        simulation->AddTimeStep(double(step), step);
    const qint64 simulationId = simulations->AddSimulation(simulation, viewerId);
    simulations->SetActiveSimulation(viewerId, simulationId);
    window->SlotActiveSimulationChanged();
    DockWidthsSettle(*window);
    CDockWidget *time = window->GetMainDock(CMainWindow::Dock_Time);
    QVERIFY(time->isVisible());
    const CDockWidget *surface = OpenDockAsItsCommand(*window, CMainWindow::Dock_Surface);
    QVERIFY2(DockInFront(*window, *surface), qPrintable(DockFronts(*window)));

    // The user brings the time dock's tab forward: it stays there while the
    // window changes size.
    QVERIFY2(ClickDockTab(*window, *time), qPrintable(DockFronts(*window)));
    DockWidthsSettle(*window);
    QVERIFY2(DockInFront(*window, *time), qPrintable(DockFronts(*window)));
    for (const QSize &to : {QSize(1000, 800), QSize(800, 600)}) {
        window->resize(to);
        DockWidthsSettle(*window);
        DockWidthsSettle(*window);
        QVERIFY2(DockInFront(*window, *time),
                 qPrintable(QStringLiteral("%1 x %2: %3").arg(to.width()).arg(to.height()).arg(DockFronts(*window))));
    }
    // Opened again by its command, the surface dock comes forward.
    OpenDockAsItsCommand(*window, CMainWindow::Dock_Surface);
    QVERIFY2(DockInFront(*window, *surface), qPrintable(DockFronts(*window)));
    simulations->CloseSimulationInViewer(simulationId, viewerId);
    window->SlotActiveSimulationChanged();
}

void TestMainWindowDockWidths::docksOpenedInTurnStayInFront()
{
    // A user's session: a series analysed at 800 x 600, a coordinate
    // surface made, the window enlarged, a surface made, the window made
    // smaller in two steps.
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(800, 600));
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 viewerId = window->GetActiveViewerId();
    auto *simulation = new CFakeSimulation(QStringLiteral("series"));
    for (int step = 1; step <= 3; ++step)
        simulation->AddTimeStep(double(step), step);
    const qint64 simulationId = simulations->AddSimulation(simulation, viewerId);
    simulations->SetActiveSimulation(viewerId, simulationId);
    window->SlotActiveSimulationChanged();
    DockWidthsSettle(*window);
    QVERIFY(window->GetMainDock(CMainWindow::Dock_Time)->isVisible());
    const auto resize = [&](const QSize &size) {
        window->resize(size);
        DockWidthsSettle(*window);
        DockWidthsSettle(*window);
    };
    const CDockWidget *section = OpenDockAsItsCommand(*window, CMainWindow::Dock_CoordinateSurface);
    QVERIFY2(DockInFront(*window, *section), qPrintable(DockFronts(*window)));
    resize(QSize(1600, 1000));
    QVERIFY2(DockInFront(*window, *section), qPrintable(DockFronts(*window)));
    const CDockWidget *surface = OpenDockAsItsCommand(*window, CMainWindow::Dock_Surface);
    QVERIFY(section->isHidden());
    for (const QSize &size : {QSize(1600, 1000), QSize(1000, 800), QSize(800, 600)}) {
        resize(size);
        const QString fronts = DockFronts(*window);
        QVERIFY2(DockInFront(*window, *surface),
                 qPrintable(QStringLiteral("%1 x %2: %3").arg(size.width()).arg(size.height()).arg(fronts)));
    }
    simulations->CloseSimulationInViewer(simulationId, viewerId);
    window->SlotActiveSimulationChanged();
}

QTEST_MAIN(TestMainWindowDockWidths)
#include "tst_mainwindowdockwidths.moc"
