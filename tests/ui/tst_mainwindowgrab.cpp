/*
 * Checks how the main window grabs itself into an image, along with the size and ratio helpers for
 * it. A grab turns the requested width into a ratio against what is shown, renders each view at
 * that ratio and either returns a single pane's picture or composes the views over the window's
 * own painting. The panes are recording doubles that fill their picture with one colour and log
 * each render, so a test can tell where a picture landed and how often it was made. Analysis
 * widgets are looked up through a map held by the test object, which a test may change between
 * grabs.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "core/services/progress.h"
#include "frame/framedocumenthost.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/mainwindow/imagesize.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The screenshot dialog as the command sees it: takes the sizes, and grabs
// through the window while it runs.
class CGrabbingDialog : public QDialog, public IScreenshotDialog
{
public:
    CGrabbingDialog() { setWindowTitle(QStringLiteral("Screenshot")); }
    void SetDisplayedSizes(const QSize &windowSize, const QSize &paneSize) override
    {
        shownWindow = windowSize;
        shownPane = paneSize;
    }
    // Static because the dialog is created by a registered factory inside the command, and the
    // test keeps no pointer to it. The values can still be read after the dialog is gone.
    static QSize shownWindow;
    static QSize shownPane;
};
QSize CGrabbingDialog::shownWindow;
QSize CGrabbingDialog::shownPane;

void MainWindowGrabFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMainWindowGrab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void imageSizeValid_data();
    void imageSizeValid();
    void sizeRatio_data();
    void sizeRatio();
    void maximisedPaneForBothTargets();
    void activeViewOnly();
    void wholeWindowComposesViews();
    void wholeWindowFailures();
    void cancelGivesNull();
    void analysisPanes();
    void screenshotCommand();

private:
    std::unique_ptr<CMainWindow> MakeWindow();

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
    // Item id to widget, without ownership. The lookup happens when a grab needs it, so removing
    // an entry makes the item disappear for the next grab.
    QHash<qint64, QWidget *> m_analysisWidgets;
};

void TestMainWindowGrab::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    DocumentHost::Install(&m_host);
}

void TestMainWindowGrab::cleanup()
{
    // The widgets belonged to a window or a stack frame that has ended, so the pointers must not
    // reach the next test.
    m_analysisWidgets.clear();
    // An empty factory replaces the one from cancelGivesNull(), which holds a reference to a local
    // list. Doing it here covers a test that fails halfway too.
    Progress::InstallFactory(ProgressFactory());
    MainWindowGrabFlushDeferredDeletes();
}

std::unique_ptr<CMainWindow> TestMainWindowGrab::MakeWindow()
{
    SMainWindowServices services = RecordingServices();
    QHash<qint64, QWidget *> *widgets = &m_analysisWidgets;
    // An id missing from the map gives null, which stands for an item that no longer exists.
    services.analyzeItemWidget = [widgets](qint64 itemId) { return widgets->value(itemId, nullptr); };
    auto window = std::make_unique<CMainWindow>(nullptr, services);
    window->resize(640, 480);
    // The window has to be shown for its layout to give the panes the real sizes that the grabs
    // and expected ratios are computed from.
    window->show();
    return window;
}

void TestMainWindowGrab::imageSizeValid_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("valid");
    // The limit is on bytes at four per pixel: 536870911 * 4 = 2147483644 still fits a signed
    // 32-bit integer, while one pixel more gives 2147483648 and does not.
    QTest::newRow("widest") << qint64(536870911) << qint64(1) << true;
    QTest::newRow("one wider") << qint64(536870912) << qint64(1) << false;
    QTest::newRow("8192 x 65535") << qint64(8192) << qint64(65535) << true;
    // 8192 * 65536 * 4 is exactly 2147483648, one more than the largest signed 32-bit integer. One
    // row less stays below it.
    QTest::newRow("8192 x 65536") << qint64(8192) << qint64(65536) << false;
    QTest::newRow("no width") << qint64(0) << qint64(10) << false;
    QTest::newRow("no height") << qint64(10) << qint64(0) << false;
    QTest::newRow("negative") << qint64(-5) << qint64(10) << false;
}

void TestMainWindowGrab::imageSizeValid()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(bool, valid);
    QCOMPARE(IsImageSizeValid(width, height), valid);
}

void TestMainWindowGrab::sizeRatio_data()
{
    QTest::addColumn<qint64>("requested");
    QTest::addColumn<int>("actual");
    QTest::addColumn<double>("ratio");
    QTest::newRow("twice") << qint64(1920) << 960 << 2.0;
    // A ratio of 0 is the answer whenever none can be formed, including a division by an actual
    // width of 0.
    QTest::newRow("nothing requested") << qint64(0) << 960 << 0.0;
    QTest::newRow("no width") << qint64(1920) << 0 << 0.0;
    QTest::newRow("a third") << qint64(1) << 3 << 1.0 / 3.0;
}

void TestMainWindowGrab::sizeRatio()
{
    QFETCH(qint64, requested);
    QFETCH(int, actual);
    QFETCH(double, ratio);
    QCOMPARE(ComputeSizeRatio(requested, actual), ratio);
    // Zero is the "no ratio" value, so it has to be refused along with infinity and NaN before
    // anything is scaled by it.
    QCOMPARE(IsFinitePositive(ratio), ratio > 0.0);
    QVERIFY(!IsFinitePositive(std::numeric_limits<double>::infinity()));
    QVERIFY(!IsFinitePositive(std::numeric_limits<double>::quiet_NaN()));
    QCOMPARE(RoundHalfUp(2.5), qint64(3));
    QCOMPARE(RoundHalfUp(2.49), qint64(2));
}

// A maximised pane is grabbed alone, whether the whole window or only the active view is asked
// for.
void TestMainWindowGrab::maximisedPaneForBothTargets()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    CRecordingPane *second = AsRecording(window->GetOglViewers().at(1));
    second->pictureColour = Qt::blue;
    second->ClickExpand();
    // Lets the layout settle after expanding. The ratio is computed from the pane's width, so a
    // stale width here would give the wrong expectation.
    QCoreApplication::processEvents();
    const int paneWidth = second->width();
    QVERIFY(paneWidth > 0);

    for (const bool activeViewOnly : {false, true}) {
        second->renders.clear();
        // The ratio is 2 * paneWidth / paneWidth = 2, and the height of 77 has no influence on a
        // single pane. The log entry "2 1" is this ratio followed by the third argument.
        const QImage image = window->GrabImage(2 * paneWidth, 77, 1, true, false, true, activeViewOnly);
        QCOMPARE(second->renders, QStringList({QStringLiteral("2 1")}));
        QCOMPARE(image.width(), 2 * second->ViewWidget()->width());
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(image.devicePixelRatio(), 1.0);
    }
    // A width of 0 gives no ratio.
    QVERIFY(window->GrabImage(0, 10, 0, false, false, false, false).isNull());
}

void TestMainWindowGrab::activeViewOnly()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    // A split leaves the new pane active, so the first one has to be activated again before the
    // grab.
    window->SlotViewerActivated(1);
    CRecordingPane *first = AsRecording(window->GetOglViewers().at(0));
    CRecordingPane *second = AsRecording(window->GetOglViewers().at(1));
    // The requested width equals the pane's width, so the ratio is 1 and the picture keeps the
    // view's size despite the requested height of 10.
    const QImage image = window->GrabImage(first->width(), 10, 2, false, false, false, true);
    QCOMPARE(first->renders, QStringList({QStringLiteral("1 2")}));
    QVERIFY(second->renders.isEmpty());
    QCOMPARE(image.size(), first->ViewWidget()->size());

    // An active pane without a view gives nothing.
    first->RemoveView();
    QVERIFY(window->GrabImage(first->width(), 10, 2, false, false, false, true).isNull());
}

void TestMainWindowGrab::wholeWindowComposesViews()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    QCoreApplication::processEvents();
    CRecordingPane *first = AsRecording(window->GetOglViewers().at(0));
    CRecordingPane *second = AsRecording(window->GetOglViewers().at(1));
    second->pictureColour = Qt::blue;
    // Read back instead of assuming 640 x 480, since a window's minimum size can make it larger
    // than asked.
    const QSize windowSize = window->size();

    const QImage image = window->GrabImage(2 * windowSize.width(), 2 * windowSize.height(), 0, false, false,
                                           false, false);
    QCOMPARE(image.size(), 2 * windowSize);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.devicePixelRatio(), 1.0);
    QCOMPARE(first->renders, QStringList({QStringLiteral("2 0")}));
    QCOMPARE(second->renders, QStringList({QStringLiteral("2 0")}));
    // Each view's picture sits in the view's place, scaled with the window.
    for (CRecordingPane *pane : {first, second}) {
        // Position and size are both doubled: a view at (10, 50) in the window starts at (20, 100)
        // in the image. Checking the two corners as well as the centre catches a picture that is
        // shifted or a pixel short.
        const QRect view(pane->ViewWidget()->mapTo(window.get(), QPoint(0, 0)) * 2, pane->ViewWidget()->size() * 2);
        QCOMPARE(image.pixelColor(view.center()), pane->pictureColour);
        QCOMPARE(image.pixelColor(view.topLeft()), pane->pictureColour);
        QCOMPARE(image.pixelColor(view.bottomRight()), pane->pictureColour);
        // The pane's headline above the view is the window's own painting.
        QVERIFY(image.pixelColor(view.left() + 4, view.top() - 4) != pane->pictureColour);
    }
    // The menu bar is painted, not a view.
    QVERIFY(image.pixelColor(4, 4) != QColor(Qt::red) && image.pixelColor(4, 4) != QColor(Qt::blue));
}

void TestMainWindowGrab::wholeWindowFailures()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // Refused before any allocation: a canvas whose bytes overflow.
    QVERIFY(window->GrabImage(65536, 65536, 0, false, false, false, false).isNull());
    // The height counts here, unlike in a single-pane grab, because it sets the size of the
    // canvas.
    QVERIFY(window->GrabImage(640, 0, 0, false, false, false, false).isNull());
    QVERIFY(window->GrabImage(-1, 480, 0, false, false, false, false).isNull());
    // A pane without a view is left to the window's painting.
    CRecordingPane *pane = AsRecording(window->GetOglViewers().first());
    pane->RemoveView();
    const QImage image = window->GrabImage(320, 240, 0, false, false, false, false);
    QCOMPARE(image.size(), QSize(320, 240));
    QVERIFY(pane->renders.isEmpty());
}

void TestMainWindowGrab::cancelGivesNull()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    QStringList labels;
    Progress::InstallFactory([&labels](const QString &, const QString &label, qint64 maximum) {
        labels << QStringLiteral("%1 of %2").arg(label).arg(maximum);
        // Built with 1, the scripted progress ends the grab after one view, leaving the second
        // pane without a render.
        return std::make_unique<CScriptedProgress>(1);
    });
    QVERIFY(window->GrabImage(640, 480, 0, false, false, false, false).isNull());
    // One progress covers the whole grab, and its maximum of 2 is the number of views to render.
    QCOMPARE(labels, QStringList({QStringLiteral("Rendering views... of 2")}));
    // Only the first view was rendered before the cancel.
    QCOMPARE(AsRecording(window->GetOglViewers().at(0))->renders.size(), 1);
    QVERIFY(AsRecording(window->GetOglViewers().at(1))->renders.isEmpty());
}

void TestMainWindowGrab::analysisPanes()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Plotter, 0);
    QCOMPARE(window->GetAnalyzeItemViewers().size(), 1);
    CAnalyzeItemViewer *analysis = window->GetAnalyzeItemViewers().first();
    analysis->SetAnalyzeItem(5, false, false);
    // Being a child of the analysis pane makes the label part of the window and leaves its
    // deletion to the pane.
    auto *plot = new QLabel(analysis);
    // Without this a child widget does not fill itself with its palette's background, and the
    // green would not appear in the picture.
    plot->setAutoFillBackground(true);
    QPalette green = plot->palette();
    green.setColor(plot->backgroundRole(), Qt::green);
    plot->setPalette(green);
    plot->setGeometry(0, 20, 100, 50);
    plot->show();
    m_analysisWidgets.insert(5, plot);

    // Whole window: the item's widget is drawn anew in its place.
    const QImage whole = window->GrabImage(2 * window->width(), 2 * window->height(), 0, false, false, false, false);
    // The 100 x 50 widget takes up 200 x 100 pixels at ratio 2, so the offset (100, 50) used below
    // is its centre.
    const QPoint corner = plot->mapTo(window.get(), QPoint(0, 0)) * 2;
    QCOMPARE(whole.pixelColor(corner + QPoint(100, 50)), QColor(Qt::green));

    // Maximised: the widget alone at the requested width.
    analysis->SlotExpandClicked();
    // The ratio is 300 / 100 = 3, which makes the height 50 * 3 = 150. The requested height of 10
    // is not used.
    const QImage alone = window->GrabImage(300, 10, 0, false, false, false, false);
    QCOMPARE(alone.size(), QSize(300, 150));
    QCOMPARE(alone.pixelColor(150, 75), QColor(Qt::green));
    QCOMPARE(alone.devicePixelRatio(), 1.0);

    // An item that is gone is left out: the grab falls through to the window.
    m_analysisWidgets.remove(5);
    const QImage without = window->GrabImage(2 * window->width(), 2 * window->height(), 0, false, false, false, false);
    QCOMPARE(without.size(), whole.size());
    // A widget outside the window (the analysis window's) is not drawn into it.
    QLabel outside;
    outside.resize(100, 50);
    m_analysisWidgets.insert(5, &outside);
    // A second click leaves the maximised state, so the next grab composes the whole window again.
    analysis->SlotExpandClicked();
    const QImage skipped = window->GrabImage(2 * window->width(), 2 * window->height(), 0, false, false, false, false);
    QCOMPARE(skipped.size(), whole.size());
}

void TestMainWindowGrab::screenshotCommand()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // Without the dialog the command does nothing.
    window->SlotExportScreenshot();

    DialogFactories::Register(QStringLiteral("CScreenshotDialog"),
                              [](QWidget *) { return std::make_unique<CGrabbingDialog>(); });
    CMainWindow *target = window.get();
    QImage grabbed;
    // Runs in place of the user while the dialog is open, which shows that a grab works from
    // inside the command.
    m_runner.QueueDialog([target, &grabbed](QDialog &) {
        grabbed = target->GrabImage(320, 240, 0, false, false, false, false);
        return int(QDialog::Accepted);
    });
    window->SlotExportScreenshot();
    QCOMPARE(CGrabbingDialog::shownWindow, window->size());
    // The size shown is that of the whole pane widget, headline included, not of the view inside
    // it.
    QCOMPARE(CGrabbingDialog::shownPane, window->GetOglViewers().first()->Widget()->size());
    QCOMPARE(grabbed.size(), QSize(320, 240));
    // The registration is process-wide, so an empty factory takes the dialog away again.
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"), DialogFactory());
}

QTEST_MAIN(TestMainWindowGrab)
#include "tst_mainwindowgrab.moc"
