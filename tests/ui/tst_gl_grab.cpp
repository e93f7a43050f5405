// The whole-window grab with real views showing different scenes: each
// view's place in the picture holds what that view renders off screen, its
// own scene, and around them the window's painting.

#include "../view/gltestsupport.h"
#include "../view/squaredrawable.h"
#include "core/services/preferences.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{
constexpr int kGlGrabTimeoutMs = 60000;

COglViewerPane *RealPane(IOglPane *pane)
{
    return dynamic_cast<COglViewerPane *>(pane);
}

// One viewer's scene: a square of one colour across the middle of the view.
struct SSquareScene
{
    SSquareScene(qint64 viewerId, const QColor &colour) : scene(viewerId), colour(colour)
    {
        square = std::make_unique<CSquareDrawable>(QStringLiteral("square"), viewerId, scene.AddSimulation(),
                                                   nullptr, QRectF(-0.5, -0.5, 1.0, 1.0), 0.0f, colour);
    }

    CViewScene scene;
    QColor colour;
    std::unique_ptr<CSquareDrawable> square;
};
} // namespace

class TestGlGrab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeWindowHoldsEachViewsOwnScene();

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

void TestGlGrab::wholeWindowHoldsEachViewsOwnScene()
{
    auto window = std::make_unique<CMainWindow>();
    window->resize(800, 600);
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QVector<IOglPane *> panes = window->GetOglViewers();
    QCOMPARE(panes.size(), 2);
    QVERIFY(panes.at(0)->GetViewerId() != panes.at(1)->GetViewerId());
    for (IOglPane *pane : panes)
        QVERIFY(QTest::qWaitFor([pane] { return RealPane(pane)->GetView()->isValid(); }, kGlGrabTimeoutMs));

    // Different scenes: a red square in the first viewer, a blue one in the
    // second.
    std::vector<std::unique_ptr<SSquareScene>> scenes;
    scenes.push_back(std::make_unique<SSquareScene>(panes.at(0)->GetViewerId(), QColor(220, 30, 30)));
    scenes.push_back(std::make_unique<SSquareScene>(panes.at(1)->GetViewerId(), QColor(30, 30, 220)));
    window->UpdateViewer(-1, true, false);

    constexpr double kRatio = 1.5;
    const int width = int(window->width() * kRatio);
    const QImage grab = window->GrabImage(width, int(window->height() * kRatio), 0, true, false, false, false);
    QVERIFY(!grab.isNull());
    QCOMPARE(grab.width(), width);
    QCOMPARE(grab.devicePixelRatio(), 1.0);
    QCOMPARE(grab.format(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < panes.size(); ++i) {
        COpenGLDrawer *view = RealPane(panes.at(i))->GetView();
        QImage own;
        view->RenderImage(own, kRatio, 0, true, false, false);
        own.setDevicePixelRatio(1.0);
        const QPoint corner = QPointF(QPointF(view->mapTo(window.get(), QPoint(0, 0))) * kRatio).toPoint();
        const QImage placed = grab.copy(QRect(corner, own.size())).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(placed, own.convertToFormat(QImage::Format_ARGB32));
        // The view's own square, read back from GL: not an unread buffer and
        // not the other view's scene.
        QVERIFY(PixelIs(placed, placed.width() / 2, placed.height() / 2, scenes.at(size_t(i))->colour, 3));
    }
    // The menu bar is the window's own painting.
    QMenuBar *menus = window->menuBar();
    const QPoint inMenus = QPointF(QPointF(menus->mapTo(window.get(), QPoint(2, 2))) * kRatio).toPoint();
    QCOMPARE(grab.pixelColor(inMenus), menus->grab().toImage().pixelColor(2, 2));

    // Each square's buffers go with its own view's context current.
    for (int i = 0; i < panes.size(); ++i) {
        RealPane(panes.at(i))->GetView()->makeCurrent();
        scenes.at(size_t(i)).reset();
    }
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VORNA_GL_TEST_MAIN(TestGlGrab)
#include "tst_gl_grab.moc"
