// The 3-D view beside the docks: at the window sizes users have, with the
// surface, streamline and time docks open, the view keeps a usable width,
// and opening a dock beside another takes its room from that side.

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
    QTest::newRow("800 x 600") << QSize(800, 600) << 0.35;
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
    window->GetMainDock(CMainWindow::Dock_Time)->show();
    DockWidthsSettle(*window);
    const int besideTime = ViewWidth(*window);
    window->GetMainDock(CMainWindow::Dock_Streamline)->show();
    DockWidthsSettle(*window);
    // The streamline dock shares the right side with the time dock.
    QCOMPARE(ViewWidth(*window), besideTime);
    window->GetMainDock(CMainWindow::Dock_Surface)->show();
    DockWidthsSettle(*window);
    QCOMPARE(ViewWidth(*window), besideTime);
}

void TestMainWindowDockWidths::dockContentsScroll()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow(QSize(800, 600));
    for (const CMainWindow::MainDock_e which :
         {CMainWindow::Dock_Time, CMainWindow::Dock_Surface, CMainWindow::Dock_Streamline,
          CMainWindow::Dock_CoordinateSurface, CMainWindow::Dock_ISOSurface, CMainWindow::Dock_Extreme}) {
        CDockWidget *dock = window->GetMainDock(which);
        // A dock's contents scroll rather than widen the dock past a third
        // of a small window.
        const int needed = std::max(dock->minimumWidth(), dock->minimumSizeHint().width());
        QVERIFY2(needed <= 800 / 3, qPrintable(QStringLiteral("%1 needs %2 px").arg(dock->objectName()).arg(needed)));
    }
}

QTEST_MAIN(TestMainWindowDockWidths)
#include "tst_mainwindowdockwidths.moc"
