// The sweep recorder as the docks start it, on a real main window: the
// movie dialog registered under the screenshot dialog's name (a double, and
// the program's own dialog driven as a user does), the window's grab, the
// window-modal progress dialog and the video file.
#include "screenshotdialogdriver.h"
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
// Stands in for the movie dialog and accepts at once. RecordSweepMovie() gets it from the factory,
// so the tests never hold the object; its answers and what it was told are static for that reason.
class CMovieDialog : public QDialog, public IMovieDialog
{
public:
    void SetFormats(const QStringList &filters, const QStringList &) override { formats = filters; }
    void SetDisplayedSizes(const QSize &window, const QSize &) override { windowSize = window; }
    void SetMovieMode(bool) override {}
    bool Run() override { return true; }
    SMovieSettings Settings() const override { return settings; }

    // The answer handed to the recorder, filled by init() before each test. The two members below
    // take what the recorder passed in.
    static SMovieSettings settings;
    static QStringList formats;
    static QSize windowSize;
};
SMovieSettings CMovieDialog::settings;
QStringList CMovieDialog::formats;
QSize CMovieDialog::windowSize;

// Counts its steps and looks at the progress dialog of the dock.
class CWatchingTarget : public ISweepRecordTarget
{
public:
    // The dock is kept by reference and must outlive the target.
    explicit CWatchingTarget(QWidget &dock) : m_dock(dock) {}
    bool IsValid() const override { return true; }
    qint64 GetSpeed() const override { return 8; }
    bool IsPingPong() const override { return false; }
    void SaveAnimationState() override {}
    void RestoreAnimationState() override { ++restores; }
    void SetAnimating(bool) override {}
    void Rewind() override {}
    void Advance(qint64) override
    {
        ++advances;
        // Looked up during the step because that is when the recording is under way. The step
        // counts as seen only if the dialog is a visible, window-modal child of the dock with the
        // right title.
        const QProgressDialog *progress = m_dock.findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && progress->windowModality() == Qt::WindowModal
            && progress->windowTitle() == QStringLiteral("Recording"))
            ++progressSeen;
    }

    // Static because the recorder takes over the targets, while the tests read the counts after it
    // has returned.
    static int advances;
    static int restores;
    static int progressSeen;

private:
    QWidget &m_dock;
};
int CWatchingTarget::advances = 0;
int CWatchingTarget::restores = 0;
int CWatchingTarget::progressSeen = 0;

// The video stream as ffprobe reads it: codec, size, frames and rate joined
// by spaces, or what went wrong.
QString ProbeMovie(const QString &path)
{
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // Failures come back as text, so the comparison in the test prints the reason in place of the
    // expected stream.
    if (ffprobe.isEmpty())
        return QStringLiteral("ffprobe (Debian package ffmpeg) is not installed");
    QProcess process;
    // -count_frames makes ffprobe read the stream and count its frames, rather than rely on what
    // the file's header says.
    process.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                            QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=codec_name,width,height,nb_read_frames,avg_frame_rate"),
                            QStringLiteral("-of"), QStringLiteral("json"), path});
    // waitForFinished() is also false when the program did not start or took longer than a minute.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("ffprobe failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    const QJsonArray streams =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
    if (streams.size() != 1)
        return QStringLiteral("%1 video streams").arg(streams.size());
    const QJsonObject stream = streams.first().toObject();
    // ffprobe writes width and height as JSON numbers but the frame count as a string, and the
    // rate as a fraction such as 12/1, hence the different conversions.
    return QStringLiteral("%1 %2x%3 %4 frames at %5")
        .arg(stream.value(QStringLiteral("codec_name")).toString())
        .arg(stream.value(QStringLiteral("width")).toInt())
        .arg(stream.value(QStringLiteral("height")).toInt())
        .arg(stream.value(QStringLiteral("nb_read_frames")).toString(),
             stream.value(QStringLiteral("avg_frame_rate")).toString());
}
} // namespace

// Prompts, document host and dock are set up once and shared by the tests; init() resets the
// counters, the timer, the context and the double's settings. The members include a QWidget, so
// the application must exist before this object does.
class TestSweepMovieRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingWithoutMainWindow();
    void nothingWithoutMovieDialog();
    void recordsTheWindow();
    void recordsWhatTheScreenshotDialogSets();

private:
    SweepTargetCollector Collector();

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_movies;
    CScriptedPromptService m_prompts;
    CFrameDocumentHost m_host;
    QWidget m_dock;
    QTimer m_timer;
    SSweepRecordContext m_context;
    // How often the recorder asked for targets; 0 means it stopped before that point.
    int m_collected = 0;
};

void TestSweepMovieRecording::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Redirected before any QSettings object is made, since setPath() has no effect on existing
    // ones. This keeps the user's own settings out of the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DocumentHost::Install(&m_host);
    m_dock.show();
}

void TestSweepMovieRecording::init()
{
    m_collected = 0;
    CWatchingTarget::advances = 0;
    CWatchingTarget::restores = 0;
    CWatchingTarget::progressSeen = 0;
    m_prompts.ClearTranscript();
    // The tests compare this interval afterwards to see whether the recorder touched the timer.
    m_timer.start(200);
    m_context = SSweepRecordContext();
    m_context.parent = &m_dock;
    m_context.animationTimer = &m_timer;
    // Four frames have three steps between them, so the tests expect three Advance() calls.
    m_context.frameCount = 4;
    CMovieDialog::settings = SMovieSettings();
    CMovieDialog::settings.fileName = m_movies.filePath(QStringLiteral("sweep.mp4"));
    CMovieDialog::settings.formatIndex = 1;
    // Smaller than the 640 x 480 window, so the size the user picked differs from the size on
    // screen.
    CMovieDialog::settings.imageSize = QSize(320, 240);
    CMovieDialog::settings.activeViewOnly = false;
}

void TestSweepMovieRecording::cleanup()
{
    // An empty factory replaces the one the test registered, so no screenshot dialog carries over
    // into the next test.
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), DialogFactory());
    m_timer.stop();
    // Objects given to deleteLater() would otherwise wait for an event loop and could still hang
    // on the shared dock in the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The count rises when the recorder calls the returned function, not when Collector() is called.
// Each call makes a new target and gives its ownership away.
SweepTargetCollector TestSweepMovieRecording::Collector()
{
    return [this] {
        ++m_collected;
        SweepTargetList targets;
        targets.push_back(std::make_unique<CWatchingTarget>(m_dock));
        return targets;
    };
}

void TestSweepMovieRecording::nothingWithoutMainWindow()
{
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"),
                              [](QWidget *) { return std::make_unique<CMovieDialog>(); });
    // The movie dialog is available here, so the absent main window alone must stop the recording,
    // with the timer left as it was.
    RecordSweepMovie(m_context, Collector());
    QCOMPARE(m_collected, 0);
    QVERIFY(m_timer.isActive());
    QCOMPARE(m_timer.interval(), 200);
}

void TestSweepMovieRecording::nothingWithoutMovieDialog()
{
    // The window is not passed to the recorder; it only has to exist for the recorder to find it.
    CMainWindow window(nullptr, RecordingServices());
    // A screenshot dialog without movie mode records nothing.
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"),
                              [](QWidget *) { return std::make_unique<QDialog>(); });
    RecordSweepMovie(m_context, Collector());
    QCOMPARE(m_collected, 0);
    QVERIFY(m_timer.isActive());
    // With a main window the recorder gets further: the interval has gone from 200 to 33, yet the
    // timer must still be running after the recording is given up.
    QCOMPARE(m_timer.interval(), 33);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestSweepMovieRecording::recordsTheWindow()
{
    CMainWindow window(nullptr, RecordingServices());
    window.resize(640, 480);
    window.show();
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"),
                              [](QWidget *) { return std::make_unique<CMovieDialog>(); });
    RecordSweepMovie(m_context, Collector());
    QCOMPARE(m_collected, 1);
    QCOMPARE(CMovieDialog::windowSize, window.size());
    QCOMPARE(CMovieDialog::formats.size(), 5);
    QCOMPARE(CWatchingTarget::advances, 3);
    // Equal to the number of steps, so the progress dialog was up during each of them.
    QCOMPARE(CWatchingTarget::progressSeen, 3);
    QCOMPARE(CWatchingTarget::restores, 1);
    // The finished movie is confirmed with its file.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Recording Finished"));
    QVERIFY(m_prompts.Transcript().first().text.contains(CMovieDialog::settings.fileName));
    QVERIFY(QFileInfo(CMovieDialog::settings.fileName).size() > 0);
    // Checked before cleanup() delivers pending deletions, so the dialog must already be destroyed
    // when the recorder returns.
    QVERIFY(!m_dock.findChild<QProgressDialog *>());
}

void TestSweepMovieRecording::recordsWhatTheScreenshotDialogSets()
{
    CMainWindow window(nullptr, RecordingServices());
    window.resize(640, 480);
    window.show();
    // Puts the program's own dialog in place of the double.
    UiDialogRegistration::RegisterDialogs();
    CScriptedDialogRunner runner;
    const CDialogRunnerScope runnerScope(&runner);
    const QString typed = m_movies.filePath(QStringLiteral("from dialog"));
    QString saveText;
    // Queued before the recording starts, because the click on the save button below asks for the
    // file while the dialog is still running. The name has no suffix, so the chosen filter has to
    // supply it.
    m_prompts.QueueFiles({typed}, MovieNameFilters().at(1));
    runner.QueueDialog([&](QDialog &shown) {
        using namespace ScreenshotDialogDriver;
        Combo(shown, "m_pScreenshotTargetCB")->setCurrentIndex(0);
        // Only the width is typed. The height follows the window's ratio: 320 * 480 / 640 = 240.
        TypeWidth(shown, 320);
        Type(DoubleSpin(shown, "m_pPlaybackSpeedE"), QStringLiteral("0.5"));
        // Read inside the script, as the dialog exists only while the recorder runs.
        saveText = Button(shown, "m_pSaveImageB")->text();
        Button(shown, "m_pSaveImageB")->click();
        // The recording goes ahead in spite of this value, so it is the click that accepts the
        // dialog.
        return int(QDialog::Rejected);
    });
    RecordSweepMovie(m_context, Collector());
    // Just one dialog went through the runner; the progress dialog does not.
    QCOMPARE(runner.Transcript(), QStringList{QStringLiteral("dialog: Screenshot")});
    QCOMPARE(saveText, QStringLiteral("Save Movie"));
    QCOMPARE(m_collected, 1);
    QCOMPARE(CWatchingTarget::advances, 3);
    // The question, then the confirmation of the completed recording.
    QCOMPARE(m_prompts.Transcript().size(), 2);
    // The file question offers all formats in one string, joined by ";;" as Qt's file dialogs
    // expect.
    QCOMPARE(m_prompts.Transcript().first().text, MovieNameFilters().join(QStringLiteral(";;")));
    QCOMPARE(m_prompts.Transcript().last().title, QStringLiteral("Recording Finished"));
    // The second format (not the first, so the choice is seen to arrive),
    // its container added to the name; the size, the speed and the frames
    // the dialog and the sweep asked for. MP4 keeps the exact rate, where
    // ASF's millisecond stamps leave a reader to estimate it.
    const QString movie = typed + QStringLiteral(".mp4");
    QVERIFY(QFileInfo::exists(movie));
    // Half speed turns 24 frames per second into 12, and the frame count stays at the 4 set in
    // init().
    QCOMPARE(ProbeMovie(movie), QStringLiteral("mpeg4 320x240 4 frames at 12/1"));
}

// Creates the QApplication before the test object, which the QWidget member needs.
QTEST_MAIN(TestSweepMovieRecording)
#include "tst_sweepmovierecording.moc"
