// The screenshot dialog on a screen with two device pixels per logical one:
// the movie holds device pixels, so they are what the bit rate is suggested
// for.
#include "screenshotdialogdriver.h"

#include "ui/dialogs/screenshotdialog.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace ScreenshotDialogDriver;

class TestScreenshotDialogScaled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devicePixelsEnterTheSuggestion();
    void typedWidthKeepsTheRatio();

private:
    QTemporaryDir m_settingsDir;
};

void TestScreenshotDialogScaled::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestScreenshotDialogScaled::devicePixelsEnterTheSuggestion()
{
    CScreenshotDialog dialog;
    dialog.SetMovieMode(true);
    dialog.show();
    QCOMPARE(dialog.devicePixelRatioF(), 2.0);
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    // 1600 x 1200 device pixels at 24 frames per second.
    QCOMPARE(ImageSize(dialog), QSize(800, 600));
    QCOMPARE(BitRate(dialog), 46.08);
    Type(DoubleSpin(dialog, "m_pPlaybackSpeedE"), QStringLiteral("0.5"));
    QCOMPARE(BitRate(dialog), 23.04);
}

void TestScreenshotDialogScaled::typedWidthKeepsTheRatio()
{
    CScreenshotDialog dialog;
    dialog.SetMovieMode(true);
    dialog.show();
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    // Sizes stay logical; only the suggestion counts device pixels.
    TypeWidth(dialog, 400);
    QCOMPARE(ImageSize(dialog), QSize(400, 300));
    QCOMPARE(BitRate(dialog), 11.52);
}

static int runScreenshotDialogScaledTest(int argc, char **argv)
{
    // Set before the application reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestScreenshotDialogScaled test;
    return QTest::qExec(&test, argc, argv);
}
VORNA_TEST_ENTRY(runScreenshotDialogScaledTest);

#include "tst_screenshotdialogscaled.moc"
