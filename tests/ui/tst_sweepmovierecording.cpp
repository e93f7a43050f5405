// The sweep recorder as the docks start it, on a real main window: the
// movie dialog registered under the screenshot dialog's name, the window's
// grab, the window-modal progress dialog and the video file.
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
class CMovieDialog : public QDialog, public IMovieDialog
{
public:
    void SetFormats(const QStringList &filters, const QStringList &) override { formats = filters; }
    void SetDisplayedSizes(const QSize &window, const QSize &) override { windowSize = window; }
    void SetMovieMode(bool) override {}
    bool Run() override { return true; }
    SMovieSettings Settings() const override { return settings; }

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
        const QProgressDialog *progress = m_dock.findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && progress->windowModality() == Qt::WindowModal
            && progress->windowTitle() == QStringLiteral("Recording"))
            ++progressSeen;
    }

    static int advances;
    static int restores;
    static int progressSeen;

private:
    QWidget &m_dock;
};
int CWatchingTarget::advances = 0;
int CWatchingTarget::restores = 0;
int CWatchingTarget::progressSeen = 0;
} // namespace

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

private:
    SweepTargetCollector Collector();

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_movies;
    CScriptedPromptService m_prompts;
    CFrameDocumentHost m_host;
    QWidget m_dock;
    QTimer m_timer;
    SSweepRecordContext m_context;
    int m_collected = 0;
};

void TestSweepMovieRecording::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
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
    m_timer.start(200);
    m_context = SSweepRecordContext();
    m_context.parent = &m_dock;
    m_context.animationTimer = &m_timer;
    m_context.frameCount = 4;
    CMovieDialog::settings = SMovieSettings();
    CMovieDialog::settings.fileName = m_movies.filePath(QStringLiteral("sweep.mp4"));
    CMovieDialog::settings.formatIndex = 1;
    CMovieDialog::settings.imageSize = QSize(320, 240);
    CMovieDialog::settings.activeViewOnly = false;
}

void TestSweepMovieRecording::cleanup()
{
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"), DialogFactory());
    m_timer.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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
    RecordSweepMovie(m_context, Collector());
    QCOMPARE(m_collected, 0);
    QVERIFY(m_timer.isActive());
    QCOMPARE(m_timer.interval(), 200);
}

void TestSweepMovieRecording::nothingWithoutMovieDialog()
{
    CMainWindow window(nullptr, RecordingServices());
    // A screenshot dialog without movie mode records nothing.
    DialogFactories::Register(QStringLiteral("CScreenshotDialog"),
                              [](QWidget *) { return std::make_unique<QDialog>(); });
    RecordSweepMovie(m_context, Collector());
    QCOMPARE(m_collected, 0);
    QVERIFY(m_timer.isActive());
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
    QCOMPARE(CWatchingTarget::progressSeen, 3);
    QCOMPARE(CWatchingTarget::restores, 1);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(QFileInfo(CMovieDialog::settings.fileName).size() > 0);
    QVERIFY(!m_dock.findChild<QProgressDialog *>());
}

QTEST_MAIN(TestSweepMovieRecording)
#include "tst_sweepmovierecording.moc"
