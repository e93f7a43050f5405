// Real 3-D panes in the main window's pane tree: a split makes a second
// working view, both redraw, and the active one shows it in its headline.

#include "../view/gltestsupport.h"
#include "core/services/preferences.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QLabel>
#include "view/shadermanager.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
constexpr int kTimeoutMs = 60000;

COglViewerPane *GlPaneTreeRealPane(IOglPane *pane)
{
    return dynamic_cast<COglViewerPane *>(pane);
}

// The colour just right of the headline's number.
QColor HeadlineColour(COglViewerPane *pane)
{
    const QImage image = pane->grab().toImage();
    const QWidget *label = pane->Form().m_pViewName;
    return image.pixelColor(label->mapTo(pane, QPoint(label->width() + 2, label->height() / 2)));
}
} // namespace

class TestGlPaneTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitRedrawAndClose();

private:
    QTemporaryDir m_settingsDir;
};

void TestGlPaneTree::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestGlPaneTree::splitRedrawAndClose()
{
    auto window = std::make_unique<CMainWindow>();
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    COglViewerPane *first = GlPaneTreeRealPane(window->GetOglViewers().first());
    QVERIFY(first);
    QVERIFY(QTest::qWaitFor([first] { return first->GetView()->isValid(); }, kTimeoutMs));

    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Copy, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    COglViewerPane *second = GlPaneTreeRealPane(window->GetOglViewer(2));
    QVERIFY(second);
    QCOMPARE(second->GetViewerId(), qint64(2));
    QVERIFY(QTest::qWaitFor([second] { return second->GetView()->isValid(); }, kTimeoutMs));
    QVERIFY(second->GetView()->width() > 0);

    // The preference colours reach the shared programs from a context of
    // their own; both views then redraw.
    window->SlotUpdatePreferences();
    window->UpdateViewer(-1, true, false);
    const QImage left = first->GetView()->grabFramebuffer();
    const QImage right = second->GetView()->grabFramebuffer();
    QVERIFY(!left.isNull() && !right.isNull());
    // Two empty views of the same scene show the same background.
    QCOMPARE(left.pixelColor(left.width() / 2, left.height() / 2),
             right.pixelColor(right.width() / 2, right.height() / 2));

    // The demotion commands reach the drawer of every real pane.
    window->SlotDemotionBoundingBox();
    QCOMPARE(first->GetView()->GetDemotionMode(), DemotionMode_BoundingBox);
    QCOMPARE(second->GetView()->GetDemotionMode(), DemotionMode_BoundingBox);
    window->SlotDemotionWireframe();
    QCOMPARE(second->GetView()->GetDemotionMode(), DemotionMode_Wireframe);

    // The active headline differs from the inactive one.
    QVERIFY(second->IsActive());
    QVERIFY(!first->IsActive());
    QVERIFY(HeadlineColour(first) != HeadlineColour(second));
    window->SlotViewerActivated(1);
    QVERIFY(first->IsActive());

    window->SlotViewerClose(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->GetOglViewers().size(), 1);
    QVERIFY(first->GetView()->isValid());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VORNA_GL_TEST_MAIN(TestGlPaneTree)
#include "tst_gl_panetree.moc"
