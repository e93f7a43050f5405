/*
 * Checks that a whole-window grab counts in device pixels when the screen has two of them per
 * logical pixel. The entry function sets the scale factor, creates the application and then runs
 * the test, an order that matters because Qt reads the factor at start-up.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QTemporaryDir>
#include <QtTest>

// The grab on a screen with two device pixels per logical one.
class TestMainWindowGrabScaled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowWidthGivesTwiceThePixels();

private:
    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
};

void TestMainWindowGrabScaled::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    DocumentHost::Install(&m_host);
}

void TestMainWindowGrabScaled::windowWidthGivesTwiceThePixels()
{
    CMainWindow window(nullptr, RecordingServices());
    window.resize(500, 400);
    window.show();
    // Makes sure the scale factor took effect; the doubled sizes below depend on it.
    QCOMPARE(window.devicePixelRatioF(), 2.0);
    CRecordingPane *pane = AsRecording(window.GetOglViewers().first());
    const QImage image = window.GrabImage(window.width(), window.height(), 0, false, false, false, false);
    // A request for the logical width of 500 has ratio 1, yet the image is 1000 x 800 pixels.
    QCOMPARE(image.size(), 2 * window.size());
    QCOMPARE(image.devicePixelRatio(), 1.0);
    // The view is asked for ratio 1, not 2: the screen's own factor is not part of the ratio.
    QCOMPARE(pane->renders, QStringList({QStringLiteral("1 0")}));
    // The view's picture fills the view's place in device pixels.
    const QRect view(pane->ViewWidget()->mapTo(&window, QPoint(0, 0)) * 2, pane->ViewWidget()->size() * 2);
    QCOMPARE(image.pixelColor(view.topLeft()), QColor(Qt::red));
    QCOMPARE(image.pixelColor(view.bottomRight()), QColor(Qt::red));
}

static int runGrabScaledTest(int argc, char **argv)
{
    // Set before the application reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestMainWindowGrabScaled test;
    return QTest::qExec(&test, argc, argv);
}
// QTEST_MAIN is not used, because the main function it generates creates the application without
// setting the scale factor first.
VORNA_TEST_ENTRY(runGrabScaledTest);

#include "tst_mainwindowgrabscaled.moc"
