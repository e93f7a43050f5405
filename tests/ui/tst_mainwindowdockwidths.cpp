// The 3-D view beside the docks: at the window sizes users have, with the
// surface, streamline and time docks open, the view keeps a usable width,
// and opening a dock beside another takes its room from that side.

#include "dockreach.h"
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QScrollArea>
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

QTEST_MAIN(TestMainWindowDockWidths)
#include "tst_mainwindowdockwidths.moc"
