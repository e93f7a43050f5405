// The whole-window grab with real views: each view's place in the picture
// holds what that view renders off screen, around it the window's painting.

#include "../view/gltestsupport.h"
#include "core/services/preferences.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
constexpr int kTimeoutMs = 30000;

COglViewerPane *RealPane(IOglPane *pane)
{
    return dynamic_cast<COglViewerPane *>(pane);
}
} // namespace

class TestGlGrab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeWindowHoldsEachViewsRender();

private:
    QTemporaryDir m_settingsDir;
};

void TestGlGrab::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestGlGrab::wholeWindowHoldsEachViewsRender()
{
    auto window = std::make_unique<CMainWindow>();
    window->resize(800, 600);
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Copy, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->GetOglViewers().size(), 2);
    for (IOglPane *pane : window->GetOglViewers())
        QVERIFY(QTest::qWaitFor([pane] { return RealPane(pane)->GetView()->isValid(); }, kTimeoutMs));

    constexpr double kRatio = 1.5;
    const int width = int(window->width() * kRatio);
    const QImage grab = window->GrabImage(width, int(window->height() * kRatio), 0, true, false, false, false);
    QVERIFY(!grab.isNull());
    QCOMPARE(grab.width(), width);
    for (IOglPane *pane : window->GetOglViewers()) {
        COpenGLDrawer *view = RealPane(pane)->GetView();
        QImage own;
        view->RenderImage(own, kRatio, 0, true, false, false);
        own.setDevicePixelRatio(1.0);
        const QPoint corner = QPointF(QPointF(view->mapTo(window.get(), QPoint(0, 0))) * kRatio).toPoint();
        const QImage placed = grab.copy(QRect(corner, own.size())).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(placed, own.convertToFormat(QImage::Format_ARGB32));
        // A real picture, not an unread frame buffer.
        const QColor middle = placed.pixelColor(placed.width() / 2, placed.height() / 2);
        QVERIFY(middle != QColor(Qt::black));
    }
    // The menu bar is the window's own painting.
    QMenuBar *menus = window->menuBar();
    const QPoint inMenus = QPointF(QPointF(menus->mapTo(window.get(), QPoint(2, 2))) * kRatio).toPoint();
    QCOMPARE(grab.pixelColor(inMenus), menus->grab().toImage().pixelColor(2, 2));
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VORNA_GL_TEST_MAIN(TestGlGrab)
#include "tst_gl_grab.moc"
