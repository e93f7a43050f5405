// The screenshot and movie dialog offscreen, beside a real main window whose
// panes record what they render: the image size that keeps the displayed
// aspect ratio, the suggested bit rate, the file question with its filters,
// the movie settings, the screenshot saved through the window's grab, the
// failures that leave an older file alone, the custom background and the
// maximised pane.
#include "screenshotdialogdriver.h"
#include "tst_mainwindowdoubles.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/framedocumenthost.h"
#include "selectables/sweep/sweeprecorder.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/screenshotdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace ScreenshotDialogDriver;

namespace
{
// Compared whole with the text of the warning, so a change of wording in the dialog has to be made
// here too.
const QString kWarningText =
    QStringLiteral("Could not save the screenshot.\nCheck that a view is open and that the image size is not too large.");

// A file that cannot be opened reads as empty. Callers should therefore compare with bytes that
// are not empty, as failuresKeepTheOldFile does, or a lost file would look like a match.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed when the function returns, so the dialog
// finds the bytes on disk.
bool ScreenshotDialogWriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestScreenshotDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void checkBoxesFollowThePreferences();
    void suggestion_data();
    void suggestion();
    void bitRateFollowsSizeAndSpeed();
    void typedBitRateStays();
    void aspectRatioOfTheTarget_data();
    void aspectRatioOfTheTarget();
    void nothingDisplayedYet();
    void movieSettings_data();
    void movieSettings();
    void cancelledFileQuestion();
    void screenshotCommandSavesTheGrab();
    void failuresKeepTheOldFile_data();
    void failuresKeepTheOldFile();
    void customBackground();
    void maximisedPaneUsesTheActiveView();
    void registeredForCommands();

private:
    std::unique_ptr<CMainWindow> MakeWindow();
    QString Path(const QString &name) const { return m_files.filePath(name); }

    // Receives the settings that the tests store, apart from the user's own.
    QTemporaryDir m_settingsDir;
    // Shared by the tests of one run, so the names saved into it must not clash where a test
    // checks that a file is missing.
    QTemporaryDir m_files;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
    // Declared after m_runner, which it points to, and so destroyed before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestScreenshotDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_files.isValid());
    // QSettings applies a new path only to objects made afterwards, so this must come before the
    // first use of the preferences.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    DocumentHost::Install(&m_host);
}

// Runs before each test and each data row. New scripted services start with empty queues and
// transcripts, which is why tests can compare the transcript's size with a fixed number.
void TestScreenshotDialog::init()
{
    m_prompts = CScriptedPromptService();
    Prompt::Install(&m_prompts);
    m_runner = CScriptedDialogRunner();
    // cleanup has emptied the pointer by now. Otherwise the new scope would be made before the old
    // one is destroyed, and the two would overlap.
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

// Undoes what outlives a single test: the installed services, the dialog registration and the
// shared preferences. It runs after failed tests as well, so resets belong here and not at the end
// of a test body.
void TestScreenshotDialog::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    // An empty factory takes the registration back. registeredForCommands starts by expecting
    // none, although an earlier test has registered the dialogs.
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), DialogFactory());
    CPreferences *preferences = CPreferences::Instance();
    // The preferences are one shared object. Without these three values put back, customBackground
    // would not start on white, and the scaling and axes boxes of later dialogs would start in the
    // state left by checkBoxesFollowThePreferences.
    preferences->SetColor(QStringLiteral("Color.BG.3"), QColor(Qt::white), QColor(Qt::white));
    preferences->SetBool(QStringLiteral("Display.ShowScaling"), false, false);
    preferences->SetBool(QStringLiteral("Display.ShowAxes"), true, true);
    preferences->ApplyDisplayPreferences();
    // Objects given to deleteLater() wait for an event loop that does not run between tests.
    // Asking for this event type deletes them now, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The recording services give the window panes that AsRecording can reach. It is shown so that the
// layout gives the panes real sizes, which the tests then read; the caller owns it.
std::unique_ptr<CMainWindow> TestScreenshotDialog::MakeWindow()
{
    auto window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    window->resize(640, 480);
    window->show();
    return window;
}

// Covers the dialog as it opens, with no sizes or formats given, then the switch to movie mode and
// back. It has to be shown first, since isVisible() is false for every child of a hidden dialog
// and the checks for hidden fields would prove nothing.
void TestScreenshotDialog::form()
{
    CScreenshotDialog dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Screenshot"));
    QVERIFY(!dialog.IsMovieMode());
    QCOMPARE(dialog.NameFilters(), QStringList{QStringLiteral("PNG Files (*.png)")});
    QCOMPARE(dialog.Extensions(), QStringList{QStringLiteral("png")});
    QCOMPARE(dialog.Settings().formatIndex, qint64(0));
    QCOMPARE(Combo(dialog, "m_pScreenshotTargetCB")->currentText(), QStringLiteral("Active View"));
    QVERIFY(Combo(dialog, "m_pScreenshotTargetCB")->isVisible());
    QCOMPARE(Combo(dialog, "m_pBackgroundCB")->currentText(), QStringLiteral("Displayed"));
    QVERIFY(!Button(dialog, "m_pBackgroundB")->isVisible());
    // No displayed size is known yet, so the image size rests at its smallest value.
    QCOMPARE(ImageSize(dialog), QSize(1, 1));
    QCOMPARE(DoubleSpin(dialog, "m_pPlaybackSpeedE")->value(), 1.0);
    // The same bounds as the floor and ceiling of SuggestVideoBitRate, so a suggestion always fits
    // the field.
    QCOMPARE(DoubleSpin(dialog, "m_pBitRateE")->minimum(), 0.001);
    QCOMPARE(DoubleSpin(dialog, "m_pBitRateE")->maximum(), 250.0);
    QCOMPARE(DoubleSpin(dialog, "m_pBitRateE")->suffix(), QStringLiteral("  [Mbit/s]"));
    QCOMPARE(Spin(dialog, "m_pImageWidthE")->suffix(), QStringLiteral("  [px]"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_pScreenshotTargetT"))->text(),
             QStringLiteral("Screenshot\nTarget"));

    QAbstractButton *save = Button(dialog, "m_pSaveImageB");
    const QWidget *speed = DoubleSpin(dialog, "m_pPlaybackSpeedE");
    const QWidget *bitRate = DoubleSpin(dialog, "m_pBitRateE");
    const QWidget *speedLabel = dialog.findChild<QLabel *>(QStringLiteral("m_pPlaybackSpeedT"));
    QCOMPARE(save->text(), QStringLiteral("Save Image"));
    QVERIFY(!speed->isVisible() && !bitRate->isVisible() && !speedLabel->isVisible());
    // Switched there and back, to show that leaving movie mode also hides the fields and restores
    // the button text.
    dialog.SetMovieMode(true);
    QVERIFY(dialog.IsMovieMode());
    QCOMPARE(save->text(), QStringLiteral("Save Movie"));
    QVERIFY(speed->isVisible() && bitRate->isVisible() && speedLabel->isVisible());
    QVERIFY(!save->icon().isNull());
    dialog.SetMovieMode(false);
    QCOMPARE(save->text(), QStringLiteral("Save Image"));
    QVERIFY(!speed->isVisible() && !bitRate->isVisible());

    // Close rejects.
    m_runner.QueueDialog([](QDialog &shown) {
        Button(shown, "m_pCloseB")->click();
        return int(QDialog::Accepted);
    });
    // The outcome follows the button, not the script: the script returns Accepted, but Close was
    // clicked, so Run answers false. typedBitRateStays has the reverse, a script that returns
    // Rejected after a successful save.
    QVERIFY(!dialog.Run());
}

void TestScreenshotDialog::checkBoxesFollowThePreferences()
{
    CPreferences *preferences = CPreferences::Instance();
    // Scaling and axes get opposite values in each round, so a dialog that swapped the two
    // preferences would fail.
    for (const bool on : {false, true}) {
        preferences->SetBool(QStringLiteral("Display.ShowScaling"), on, false);
        preferences->SetBool(QStringLiteral("Display.ShowAxes"), !on, true);
        preferences->ApplyDisplayPreferences();
        // Made after the preferences are applied, because the boxes are expected to take their
        // state at construction.
        CScreenshotDialog dialog;
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("m_pScalingCB"))->isChecked(), on);
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("m_pAxesCB"))->isChecked(), !on);
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("m_pAnnotationCB"))->isChecked());
    }
}

void TestScreenshotDialog::suggestion_data()
{
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("megabits");
    // One bit for each pixel of each frame: 1920 x 1080 x 24 = 49766400 bits per second, or
    // 49.7664 Mbit/s.
    QTest::newRow("full HD at 24") << qint64(1920 * 1080) << 24.0 << 49.7664;
    QTest::newRow("800 x 600 at 12") << qint64(800 * 600) << 12.0 << 5.76;
    // One pixel at 24 frames is 0.000024 Mbit/s and is raised to 0.001.
    QTest::newRow("a pixel: the floor") << qint64(1) << 24.0 << 0.001;
    // 100000000 pixels at 48 frames make 4800 Mbit/s, cut to 250. The product 4800000000 does not
    // fit 32 bits.
    QTest::newRow("huge: the ceiling") << qint64(10000) * 10000 << 48.0 << 250.0;
    QTest::newRow("no pixels") << qint64(0) << 24.0 << 0.001;
    QTest::newRow("negative pixels") << qint64(-4) << 24.0 << 0.001;
    QTest::newRow("no rate") << qint64(1000) << 0.0 << 0.001;
    // NaN fails every comparison, so clamping alone would not bring it into range; it needs a test
    // of its own.
    QTest::newRow("rate not a number") << qint64(1000) << std::nan("") << 0.001;
    // An infinite rate gives the floor and not the ceiling: it counts as no usable rate, not as a
    // very high one.
    QTest::newRow("infinite rate") << qint64(1000) << HUGE_VAL << 0.001;
}

void TestScreenshotDialog::suggestion()
{
    QFETCH(qint64, pixels);
    QFETCH(double, fps);
    QFETCH(double, megabits);
    QCOMPARE(CScreenshotDialog::SuggestVideoBitRate(pixels, fps), megabits);
}

// Follows the suggestion through each input that changes it. At playback speed 1 the rate is 24
// frames per second, and the speed multiplies it.
void TestScreenshotDialog::bitRateFollowsSizeAndSpeed()
{
    CScreenshotDialog dialog;
    dialog.SetMovieMode(true);
    dialog.show();
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(1920, 1080));
    QCOMPARE(ImageSize(dialog), QSize(1920, 1080));
    // The suggestion is 49.7664, but the field keeps three decimals.
    QCOMPARE(BitRate(dialog), 49.766);

    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    QCOMPARE(ImageSize(dialog), QSize(800, 600));
    // The view is 4 to 3, so a width of 1600 brings the height to 1200, and 1920000 pixels x 24
    // give 46.08.
    TypeWidth(dialog, 1600);
    QCOMPARE(ImageSize(dialog), QSize(1600, 1200));
    QCOMPARE(BitRate(dialog), 46.08);
    Type(DoubleSpin(dialog, "m_pPlaybackSpeedE"), QStringLiteral("0.50"));
    QCOMPARE(DoubleSpin(dialog, "m_pPlaybackSpeedE")->value(), 0.5);
    // Half speed means 12 frames per second, which halves the 46.08.
    QCOMPARE(BitRate(dialog), 23.04);
    // The whole window as target.
    Combo(dialog, "m_pScreenshotTargetCB")->setCurrentIndex(0);
    // A new target replaces the typed size with that target's displayed size, while the speed of
    // 0.5 stays: 700000 pixels x 12 = 8.4.
    QCOMPARE(ImageSize(dialog), QSize(1000, 700));
    QCOMPARE(BitRate(dialog), 8.4);
}

void TestScreenshotDialog::typedBitRateStays()
{
    CScreenshotDialog dialog;
    dialog.SetMovieMode(true);
    dialog.show();
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    // From here on the rate belongs to the user. Width, speed, target and displayed sizes all
    // change below, and each would have moved a suggested rate.
    Type(DoubleSpin(dialog, "m_pBitRateE"), QStringLiteral("8"));
    QCOMPARE(BitRate(dialog), 8.0);
    TypeWidth(dialog, 1600);
    QCOMPARE(ImageSize(dialog), QSize(1600, 1200));
    Type(DoubleSpin(dialog, "m_pPlaybackSpeedE"), QStringLiteral("2"));
    Combo(dialog, "m_pScreenshotTargetCB")->setCurrentIndex(0);
    dialog.SetDisplayedSizes(QSize(1920, 1080), QSize(800, 600));
    QCOMPARE(BitRate(dialog), 8.0);

    m_prompts.QueueFiles({Path(QStringLiteral("typed.png"))});
    m_runner.QueueDialog([](QDialog &shown) {
        Button(shown, "m_pSaveImageB")->click();
        return int(QDialog::Rejected);
    });
    QVERIFY(dialog.Run());
    // The field counts in Mbit/s, the settings in bit/s: 8 becomes 8000000.
    QCOMPARE(dialog.Settings().bitRate, qint64(8000000));
    QCOMPARE(dialog.Settings().playbackSpeed, 2.0);
}

void TestScreenshotDialog::aspectRatioOfTheTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("typeWidth");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QSize>("result");
    // Window 1000 x 700, active view 800 x 600.
    QTest::newRow("view, width") << 1 << true << 1600 << QSize(1600, 1200);
    // 300 x 800 / 600 = 400: the typed side stays and the other one follows.
    QTest::newRow("view, height") << 1 << false << 300 << QSize(400, 300);
    // 2 x 600 / 800 = 1.5, which rounds to 2; cutting it off would give 1.
    QTest::newRow("view, width rounds half up") << 1 << true << 2 << QSize(2, 2);
    QTest::newRow("window, width") << 0 << true << 500 << QSize(500, 350);
    QTest::newRow("window, height") << 0 << false << 1400 << QSize(2000, 1400);
    // The typed width is 10000 and the height follows to 10000 x 700 / 1000 = 7000.
    QTest::newRow("window, width up to the limit") << 0 << true << 10000 << QSize(10000, 7000);
}

void TestScreenshotDialog::aspectRatioOfTheTarget()
{
    QFETCH(int, target);
    QFETCH(bool, typeWidth);
    QFETCH(int, typed);
    QFETCH(QSize, result);
    CScreenshotDialog dialog;
    dialog.show();
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    Combo(dialog, "m_pScreenshotTargetCB")->setCurrentIndex(target);
    // Choosing the target loads its displayed size. That gives the ratio for the typing below, so
    // the target has to be set first.
    QCOMPARE(ImageSize(dialog), target == 0 ? QSize(1000, 700) : QSize(800, 600));
    if (typeWidth)
        TypeWidth(dialog, typed);
    else
        TypeHeight(dialog, typed);
    QCOMPARE(ImageSize(dialog), result);
}

// Without a displayed size there is no ratio to keep, so width and height change independently and
// the suggested bit rate does not move.
void TestScreenshotDialog::nothingDisplayedYet()
{
    CScreenshotDialog dialog;
    dialog.SetMovieMode(true);
    dialog.show();
    QCOMPARE(ImageSize(dialog), QSize(1, 1));
    const double bitRate = BitRate(dialog);
    QCOMPARE(bitRate, 0.001);
    TypeWidth(dialog, 500);
    QCOMPARE(ImageSize(dialog), QSize(500, 1));
    // 500 pixels x 24 would be 0.012 Mbit/s, above the floor. The rate staying at 0.001 shows that
    // no new suggestion was made.
    QCOMPARE(BitRate(dialog), bitRate);
    TypeHeight(dialog, 40);
    QCOMPARE(ImageSize(dialog), QSize(500, 40));
    QCOMPARE(BitRate(dialog), bitRate);
    // No active view: an invalid size gives nothing to follow either.
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize());
    // The window's size is valid, but the active view is the chosen target and has none, so the
    // fields fall back to 1 x 1.
    QCOMPARE(ImageSize(dialog), QSize(1, 1));
    TypeWidth(dialog, 300);
    QCOMPARE(ImageSize(dialog), QSize(300, 1));
}

// The first column is an index into the offered formats and -1 stands for a filter outside them.
// The chosen filter decides which extension is added when the name does not already end in it.
void TestScreenshotDialog::movieSettings_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("third filter, no extension") << 2 << QStringLiteral("clip") << QStringLiteral("clip.wmv");
    QTest::newRow("first filter, extension given") << 0 << QStringLiteral("clip.mp4") << QStringLiteral("clip.mp4");
    QTest::newRow("second filter") << 1 << QStringLiteral("clip") << QStringLiteral("clip.mp4");
    // The comparison of endings respects case: ".MOV" is not ".mov", so the extension is added
    // once more.
    QTest::newRow("last filter, other case") << 4 << QStringLiteral("clip.MOV") << QStringLiteral("clip.MOV.mov");
    // With no known format there is no extension to add; the name stays as typed and the format
    // index is -1.
    QTest::newRow("a filter not offered") << -1 << QStringLiteral("clip.avi") << QStringLiteral("clip.avi");
}

void TestScreenshotDialog::movieSettings()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    CScreenshotDialog dialog;
    dialog.SetFormats(MovieNameFilters(), MovieExtensions());
    dialog.SetDisplayedSizes(QSize(1000, 700), QSize(800, 600));
    dialog.SetMovieMode(true);
    const QString chosenFilter =
        filter >= 0 ? MovieNameFilters().at(filter) : QStringLiteral("All Files (*)");
    // The scripted answer carries the chosen filter along with the name, as a real file dialog
    // would report both.
    m_prompts.QueueFiles({Path(typed)}, chosenFilter);
    m_runner.QueueDialog([](QDialog &shown) {
        // Typed before the width and the speed, so the 8 also has to survive those two changes.
        Type(DoubleSpin(shown, "m_pBitRateE"), QStringLiteral("8"));
        Combo(shown, "m_pBackgroundCB")->setCurrentIndex(2);
        // The three boxes are set against their starting state, so a setting that ignored its box
        // would be noticed.
        shown.findChild<QCheckBox *>(QStringLiteral("m_pAxesCB"))->setChecked(false);
        shown.findChild<QCheckBox *>(QStringLiteral("m_pAnnotationCB"))->setChecked(false);
        shown.findChild<QCheckBox *>(QStringLiteral("m_pScalingCB"))->setChecked(true);
        TypeWidth(shown, 400);
        Type(DoubleSpin(shown, "m_pPlaybackSpeedE"), QStringLiteral("0.25"));
        Button(shown, "m_pSaveImageB")->click();
        return int(QDialog::Rejected);
    });
    QVERIFY(dialog.Run());
    QVERIFY(!dialog.isVisible());
    // The question offered the formats, in order.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    // One question with the formats joined by ";;", the separator Qt file dialogs use. The index
    // found in this list becomes formatIndex.
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Choose file name"));
    QCOMPARE(m_prompts.Transcript().first().text, MovieNameFilters().join(QStringLiteral(";;")));
    const SMovieSettings settings = dialog.Settings();
    QCOMPARE(settings.fileName, Path(saved));
    QCOMPARE(settings.formatIndex, qint64(filter));
    // A width of 400 on the 800 x 600 view gives a height of 300.
    QCOMPARE(settings.imageSize, QSize(400, 300));
    QCOMPARE(settings.playbackSpeed, 0.25);
    QCOMPARE(settings.bitRate, qint64(8000000));
    QCOMPARE(settings.backgroundMode, qint64(2));
    QVERIFY(!settings.drawAxes);
    QVERIFY(!settings.drawAnnotations);
    QVERIFY(settings.drawScaling);
    QVERIFY(settings.activeViewOnly);
    // Nothing was written by the dialog itself.
    QVERIFY(!QFileInfo::exists(Path(saved)));
}

// No answer is queued for the first click, so the file question counts as cancelled. The dialog
// must then stay open and Run must report that nothing was chosen.
void TestScreenshotDialog::cancelledFileQuestion()
{
    CScreenshotDialog dialog;
    dialog.SetFormats(MovieNameFilters(), MovieExtensions());
    dialog.SetMovieMode(true);
    bool stayedOpen = false;
    m_runner.QueueDialog([&stayedOpen](QDialog &shown) {
        Button(shown, "m_pSaveImageB")->click();
        // Read inside the script, while the dialog is still running; after Run it would be closed
        // in either case.
        stayedOpen = shown.isVisible();
        return int(QDialog::Rejected);
    });
    QVERIFY(!dialog.Run());
    QVERIFY(stayedOpen);
    // The question was really asked, so the result comes from the cancelled answer and not from a
    // click that did nothing.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QVERIFY(dialog.Settings().fileName.isEmpty());

    // An empty name is no answer either.
    m_prompts.QueueFiles({QString()});
    m_runner.QueueDialog([&stayedOpen](QDialog &shown) {
        Button(shown, "m_pSaveImageB")->click();
        stayedOpen = shown.isVisible();
        return int(QDialog::Rejected);
    });
    QVERIFY(!dialog.Run());
    QVERIFY(stayedOpen);
}

// Takes the whole path of the command: the window creates the dialog by its registered name, the
// script saves two images in one session, and each file is compared with a grab made directly from
// the window.
void TestScreenshotDialog::screenshotCommandSavesTheGrab()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    CRecordingPane *pane = AsRecording(window->GetOglViewers().first());
    // A colour of its own lets the last check recognise the pane's picture in the saved file.
    pane->pictureColour = QColor(20, 140, 60);
    // The command finds the dialog through its factory, and cleanup has cleared that since any
    // earlier test.
    UiDialogRegistration::RegisterDialogs();
    // Answers are used in the order they are queued: "shot" for the first save, which gains
    // ".png", then "second.png".
    m_prompts.QueueFiles({Path(QStringLiteral("shot"))});
    m_prompts.QueueFiles({Path(QStringLiteral("second.png"))});
    QSize offered;
    bool stayedOpen = false;
    m_runner.QueueDialog([&](QDialog &shown) {
        Combo(shown, "m_pScreenshotTargetCB")->setCurrentIndex(0);
        offered = ImageSize(shown);
        // The window is 640 x 480, so a width of 320 brings the height to 240.
        TypeWidth(shown, 320);
        Combo(shown, "m_pBackgroundCB")->setCurrentIndex(2);
        Button(shown, "m_pSaveImageB")->click();
        // Several images in a row: it stays open.
        stayedOpen = shown.isVisible();
        // Changing the target also replaces the 320 x 240 with the size of the active view, so the
        // second image has the pane's size.
        Combo(shown, "m_pScreenshotTargetCB")->setCurrentIndex(1);
        Button(shown, "m_pSaveImageB")->click();
        Button(shown, "m_pCloseB")->click();
        return int(QDialog::Accepted);
    });
    window->SlotExportScreenshot();
    QCOMPARE(m_runner.Transcript(), QStringList{QStringLiteral("dialog: Screenshot")});
    QCOMPARE(offered, window->size());
    QVERIFY(stayedOpen);
    // Each saved image is confirmed with its file, as failures are told.
    QStringList confirmations;
    for (const CScriptedPromptService::SAsked &asked : m_prompts.Transcript()) {
        // The transcript also holds the two file questions, so messages are picked out by kind,
        // icon and title.
        if (asked.kind == QLatin1String("message") && asked.icon == PromptIcon_Information &&
            asked.title == QLatin1String("Save Image"))
            confirmations << asked.text;
    }
    QCOMPARE(confirmations.size(), 2);
    QCOMPARE(confirmations.first(),
             QStringLiteral("The screenshot was saved to %1").arg(Path(QStringLiteral("shot.png"))));

    // The picture the window grabs for these settings, pixel for pixel.
    const QImage saved(Path(QStringLiteral("shot.png")));
    QVERIFY(!saved.isNull());
    // The arguments repeat the dialog's state: background 2, axes and annotations on, scaling off.
    // The last one is false for the whole window and true for the active view, as in the second
    // image below.
    const QImage expected = window->GrabImage(320, 240, 2, true, true, false, false);
    QCOMPARE(saved.size(), QSize(320, 240));
    // QImage equality takes the format into account, and a PNG read back may have another one than
    // the grab. Converting both leaves the pixels to decide.
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // The transparent background reached the view.
    QVERIFY(pane->renders.first().endsWith(QLatin1String(" 2")));

    // The active view alone, at the pane's size.
    const QImage view(Path(QStringLiteral("second.png")));
    const QSize paneSize = pane->size();
    QCOMPARE(view.convertToFormat(QImage::Format_ARGB32),
             window->GrabImage(paneSize.width(), paneSize.height(), 2, true, true, false, true)
                 .convertToFormat(QImage::Format_ARGB32));
    // Two blank images would also be equal, so this checks that the pane's own colour is in the
    // file.
    QCOMPARE(view.pixelColor(view.width() / 2, view.height() / 2), QColor(20, 140, 60));
}

void TestScreenshotDialog::failuresKeepTheOldFile_data()
{
    QTest::addColumn<bool>("viewGone");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    // The name already has the right ending; with its view removed, the window has no picture to
    // give.
    QTest::newRow("no view to grab") << true << QString() << QStringLiteral("old.png");
    // No format of the name's suffix can be written.
    QTest::newRow("write refused") << false << QStringLiteral("All Files (*)") << QStringLiteral("old.xyz");
}

// Both ways to fail, no picture and a picture that cannot be written, must end alike: one warning,
// the dialog still open and the older file untouched.
void TestScreenshotDialog::failuresKeepTheOldFile()
{
    QFETCH(bool, viewGone);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    if (viewGone)
        AsRecording(window->GetOglViewers().first())->RemoveView();
    // A directory for each row, so that the listing at the end shows the older file and anything
    // left beside it, but nothing from other tests.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old("an older file of the same name");
    QVERIFY(ScreenshotDialogWriteBytes(path, old));
    CScreenshotDialog dialog;
    dialog.SetDisplayedSizes(window->size(), window->GetOglViewers().first()->Widget()->size());
    dialog.show();
    // "All Files (*)" is not an offered format, so "old.xyz" gets no ".png" and reaches the image
    // writer with a suffix it does not know. The empty filter of the other row changes nothing, as
    // that name already ends in ".png".
    m_prompts.QueueFiles({path}, filter);
    Button(dialog, "m_pSaveImageB")->click();
    QVERIFY(dialog.isVisible());
    // The name stays in the settings even though the save failed.
    QCOMPARE(dialog.Settings().fileName, path);
    // The file question and the warning, with no confirmation between or after them.
    QCOMPARE(m_prompts.Transcript().size(), 2);
    const CScriptedPromptService::SAsked warning = m_prompts.Transcript().last();
    QCOMPARE(warning.kind, QStringLiteral("message"));
    QCOMPARE(warning.icon, PromptIcon_Warning);
    QCOMPARE(warning.title, QStringLiteral("Save Image"));
    QCOMPARE(warning.text, kWarningText);
    // The older file as it was, and no temporary left beside it.
    QCOMPARE(ReadBytes(path), old);
    // A save that goes through a temporary file has to remove it on failure; any extra name here
    // would be such a leftover.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
}

// The colour button appears only for background entry 1. The picked colour must reach the button,
// the shared preferences and the stored settings, and a dialog made later must start with it.
void TestScreenshotDialog::customBackground()
{
    CScreenshotDialog dialog;
    dialog.show();
    QAbstractButton *colour = Button(dialog, "m_pBackgroundB");
    QCOMPARE(colour->styleSheet(), QStringLiteral("background-color: #ffffff"));
    Combo(dialog, "m_pBackgroundCB")->setCurrentIndex(1);
    QVERIFY(colour->isVisible());

    // Cancelled: nothing changes.
    colour->click();
    // No dialog script is queued, so the runner records the colour question and ends it as
    // cancelled.
    QCOMPARE(m_runner.Transcript().size(), 1);
    QCOMPARE(colour->styleSheet(), QStringLiteral("background-color: #ffffff"));

    QString offered;
    bool ownDialog = false;
    m_runner.QueueDialog([&](QDialog &shown) {
        auto *picker = qobject_cast<QColorDialog *>(&shown);
        // The dialog has to use Qt's own colour picker: a native one has no widget state that a
        // script could set.
        ownDialog = picker && picker->testOption(QColorDialog::DontUseNativeDialog);
        if (picker) {
            offered = picker->currentColor().name();
            // Set on the picker and taken over because the script then returns Accepted.
            picker->setCurrentColor(QColor(10, 20, 30));
        }
        return int(QDialog::Accepted);
    });
    colour->click();
    QVERIFY(ownDialog);
    QCOMPARE(offered, QStringLiteral("#ffffff"));
    // 10, 20 and 30 are 0a, 14 and 1e in hexadecimal.
    QCOMPARE(colour->styleSheet(), QStringLiteral("background-color: #0a141e"));
    QCOMPARE(CPreferences::Instance()->GetBackgroundColor(3), QColor(10, 20, 30));
    // Stored at once: a fresh record read from the store has it.
    CPreferences stored;
    stored.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    // The fallback is an invalid colour, so a missing entry cannot pass for the stored one.
    QCOMPARE(stored.GetColor(QStringLiteral("Color.BG.3"), QColor()), QColor(10, 20, 30));
    // The next dialog starts on it.
    CScreenshotDialog next;
    QCOMPARE(Button(next, "m_pBackgroundB")->styleSheet(), QStringLiteral("background-color: #0a141e"));

    Combo(dialog, "m_pBackgroundCB")->setCurrentIndex(2);
    QVERIFY(!colour->isVisible());
}

// With one pane expanded there is no choice between window and view, so the target field and its
// label disappear and the active view is used.
void TestScreenshotDialog::maximisedPaneUsesTheActiveView()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    {
        // First the ordinary case, in a scope of its own so that this dialog is gone before the
        // pane is expanded. It shows that the later absence of the field is due to the expansion.
        CScreenshotDialog dialog;
        dialog.show();
        QVERIFY(Combo(dialog, "m_pScreenshotTargetCB")->isVisible());
    }
    AsRecording(window->GetOglViewers().first())->ClickExpand();
    QVERIFY(window->GetExpandedViewerKind() != CMainWindow::Expanded_None);
    CScreenshotDialog dialog;
    dialog.SetFormats(MovieNameFilters(), MovieExtensions());
    // The pane's size is read after expanding; the size it had before would not be what is
    // displayed now.
    dialog.SetDisplayedSizes(window->size(), window->GetOglViewers().first()->Widget()->size());
    dialog.SetMovieMode(true);
    dialog.show();
    QVERIFY(!Combo(dialog, "m_pScreenshotTargetCB")->isVisible());
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("m_pScreenshotTargetT"))->isVisible());
    QCOMPARE(ImageSize(dialog), window->GetOglViewers().first()->Widget()->size());
    m_prompts.QueueFiles({Path(QStringLiteral("max.mp4"))});
    Button(dialog, "m_pSaveImageB")->click();
    QVERIFY(dialog.Settings().activeViewOnly);
    // The queued answer names no filter, and the format index is then 0, the first one offered.
    QCOMPARE(dialog.Settings().formatIndex, qint64(0));
}

void TestScreenshotDialog::registeredForCommands()
{
    // Holds because cleanup withdraws the registration after each test; without that, the outcome
    // would depend on the order of the tests.
    QVERIFY(!DialogFactories::IsRegistered(QLatin1String(kScreenshotDialogName)));
    UiDialogRegistration::RegisterDialogs();
    const std::unique_ptr<QDialog> made = DialogFactories::Create(QLatin1String(kScreenshotDialogName), nullptr);
    // A dynamic_cast to a wrong type gives null. One dialog has to serve both interfaces, since
    // screenshot and movie commands each ask for their own.
    QVERIFY(dynamic_cast<CScreenshotDialog *>(made.get()));
    QVERIFY(dynamic_cast<IScreenshotDialog *>(made.get()));
    QVERIFY(dynamic_cast<IMovieDialog *>(made.get()));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestScreenshotDialog)
#include "tst_screenshotdialog.moc"
