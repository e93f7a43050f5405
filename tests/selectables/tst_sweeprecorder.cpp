// Recording sweeps to a movie through a scripted dialog, a scripted grab and
// a writer that keeps the frames: how many frames a recording plans, what the
// frames hold, every way a recording ends and its one message, and what is
// put back afterwards.
#include "../drawables/surfaceblockfixture.h"
#include "../frame/doubles/mainwindowdoubles.h"
#include "surfaceselectabledoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/sweep/sweeprecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace
{
// The tests drive RecordSweepMovie() with every outside service scripted, then read back what
// those services were told. init() builds two sweepable surfaces and a context, a test changes one
// or two switches, and Record() wires the doubles into the services and runs the recording to its
// end. The dialog, writer and progress doubles are handed over as owned pointers, so what they
// learn goes into members of the test object that outlive them. The grab double works as the
// clock: its onGrab callback runs inside the recording, where a test can look at live state or
// delete the surfaces.
const qint64 kSweepRecorderViewer = 44;
// init() puts this in the context as the frame count, and the rows of endings_data() are worked
// out against it, so changing it changes which grab numbers and label numbers can occur.
const qint64 kFrames = 10;

class CScriptedMovieDialog : public IMovieDialog
{
public:
    // Lives in the test object and is only referenced by the dialog, because the recorder owns the
    // dialog and may destroy it before the test reads the answers.
    struct SState
    {
        bool accept = true;
        SMovieSettings settings;
        QStringList filters;
        QStringList extensions;
        QSize windowSize;
        QSize viewSize;
        bool movieMode = false;
        int runs = 0;
    };

    explicit CScriptedMovieDialog(SState &state) : m_state(state) {}
    void SetFormats(const QStringList &filters, const QStringList &extensions) override
    {
        m_state.filters = filters;
        m_state.extensions = extensions;
    }
    void SetDisplayedSizes(const QSize &window, const QSize &view) override
    {
        m_state.windowSize = window;
        m_state.viewSize = view;
    }
    void SetMovieMode(bool movie) override { m_state.movieMode = movie; }
    bool Run() override
    {
        ++m_state.runs;
        // False plays a user who cancels. The run is counted first, so a cancelled dialog still
        // shows up in runs.
        return m_state.accept;
    }
    SMovieSettings Settings() const override { return m_state.settings; }

private:
    SState &m_state;
};

// Grabs numbered from 1; each picture differs from the last.
class CScriptedFrames : public IMovieFrameSource
{
public:
    QSize WindowSize() const override { return QSize(1200, 900); }
    QSize ActiveViewSize() const override { return QSize(801, 601); }
    // The order of steps matters: the grab is counted, then onGrab sees the surfaces as they stand
    // for this frame, and only then may the grab fail. A callback therefore also runs for the grab
    // that returns a null image, which lets endings() check the recording state even when the very
    // first grab fails.
    QImage GrabFrame(const SMovieSettings &settings) override
    {
        ++grabs;
        if (onGrab)
            onGrab(grabs);
        if (grabs == nullAt)
            return QImage();
        QSize size = settings.imageSize;
        // Four columns fewer keep the width even, 64 becoming 60, so rounding to even movie
        // dimensions cannot hide the change of size.
        if (grabs == smallerAt)
            size -= QSize(4, 0);
        QImage image(size, QImage::Format_ARGB32);
        // Red repeats every 256 columns, so blue also carries x / 256 to tell such columns apart.
        // In grab 1 the pixel at x 300, y 100 is red 44, green 44 and blue 41; at x 44 it has the
        // same red and green but blue 40. A shifted or wrongly padded row, or swapped channels,
        // then shows in the bytes.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (grabs * 40 + x / 256) % 256));
        grabbed.append(image);
        return image;
    }

    int grabs = 0;
    // Grab numbers start at 1, so -1 matches none and leaves the fault switched off. The same
    // holds for smallerAt.
    int nullAt = -1;
    int smallerAt = -1;
    std::function<void(int)> onGrab;
    // Null grabs are not kept, so an index here matches the index of a written frame as long as no
    // grab or write has failed.
    QVector<QImage> grabbed;
};

// Holds both the script for the fake writer (opens, failAt) and its record. It stays with the test
// because the writer itself belongs to the recorder.
struct SWriterLog
{
    bool opens = true;
    int failAt = -1;
    QByteArray fileName;
    int format = -1;
    QSize size;
    // Counts attempts, including the refused one, whereas frames holds only what was accepted.
    // With failAt 6 this reaches 6 while frames stops at 5.
    int writes = 0;
    QVector<QByteArray> frames;
    int finishes = 0;
};

class CFakeWriter : public IMovieWriter
{
public:
    explicit CFakeWriter(SWriterLog &log) : m_log(log) {}
    bool IsOpen() const override { return m_log.opens; }
    bool WriteFrame(const uchar *rgb) override
    {
        if (++m_log.writes == m_log.failAt)
            return false;
        // The bytes are copied, so the caller may reuse its buffer for the next frame. The length
        // comes from the size noted when the writer was opened, with three bytes a pixel and no
        // row padding: 64 x 48 gives 9216 bytes. The caller must supply at least that many.
        m_log.frames.append(QByteArray(reinterpret_cast<const char *>(rgb),
                                       m_log.size.width() * m_log.size.height() * 3));
        return true;
    }
    bool Finish() override
    {
        ++m_log.finishes;
        return true;
    }

private:
    SWriterLog &m_log;
};

// Cancels as the label of one frame is shown.
class CCancellingProgress : public IProgress
{
public:
    CCancellingProgress(qint64 cancelFrame, qint64 &maximum) : m_cancelFrame(cancelFrame), m_maximum(maximum) {}
    void SetLabelText(const QString &text) override
    {
        if (text == QStringLiteral("Create Frame: %1 / %2").arg(m_cancelFrame).arg(m_maximum))
            m_canceled = true;
    }
    void SetMaximum(qint64 steps) override { m_maximum = steps; }
    bool SetStep(qint64) override { return !m_canceled; }
    bool IsCanceled() const override { return m_canceled; }

private:
    qint64 m_cancelFrame;
    // Refers to the test's m_plannedFrames, so a maximum set later reaches both the label
    // comparison and the test.
    qint64 &m_maximum;
    bool m_canceled = false;
};

// The packed rows a movie frame must hold, read pixel by pixel.
QByteArray ExpectedRgb(const QImage &image, int width, int height)
{
    QByteArray bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            bytes.append(char(qRed(pixel)));
            bytes.append(char(qGreen(pixel)));
            bytes.append(char(qBlue(pixel)));
        }
    return bytes;
}

// A finished recording says only that the movie was saved, naming its file.
bool SweepRecorderOnlyConfirmed(const QList<CScriptedPromptService::SAsked> &asked, const QString &fileName)
{
    // The size is tested first, so an empty list gives false instead of reading a missing entry.
    // It also makes any second message a failure.
    return asked.size() == 1 && asked[0].title == QStringLiteral("Recording Finished") &&
           asked[0].icon == PromptIcon_Information && asked[0].text.contains(fileName);
}
} // namespace

// Each test starts from the same scene, rebuilt by init(): one section that is already animating
// and one surface that is at rest. Having both lets a single recording show that animation is
// switched back on where it was on and off where it was off.
class TestSweepRecorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void frameCounts_data();
    void frameCounts();
    void hugeCycleIsCapped();
    void resultTexts_data();
    void resultTexts();
    void questionsGoThroughPrompts();

    void offersTheVideoFormats();
    void wholeCycle_data();
    void wholeCycle();
    void oddGrabGivesEvenMovie();
    void endings_data();
    void endings();
    void stoppedTimerStaysStopped();
    void singleFrameShowsNothing();
    void batchModeAsksNobody();
    void nothingWithoutWindowDialogOrTargets_data();
    void nothingWithoutWindowDialogOrTargets();
    void nonAsciiFileName();

private:
    qint64 Id() const { return m_block->SimulationId(); }
    SweepTargetList Targets() const;
    void Record(const SweepTargetCollector &collector, bool withFrames = true);
    void Record() { Record([this] { return Targets(); }); }

    CFrameDocumentHost m_host;
    CUpdateLogWindow m_window;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::unique_ptr<CCoordinateSurfaceSelectable> m_section;
    std::unique_ptr<CTestSurfaceSelectable> m_surface;

    CScriptedMovieDialog::SState m_dialog;
    CScriptedFrames m_frames;
    SWriterLog m_writer;
    // When true, Record() leaves openWriter unset, so the recorder writes a real file with its own
    // writer.
    bool m_realWriter = false;
    // Frame number whose label cancels the recording; -1 lets it run on.
    qint64 m_cancelFrame = -1;
    // First takes the maximum given to makeProgress, then follows every SetMaximum() call through
    // the reference held by the progress double.
    qint64 m_plannedFrames = 0;
    QTimer m_timer;
    QWidget m_control;
    bool m_recording = false;
    SSweepRecordContext m_context;
};

void TestSweepRecorder::initTestCase()
{
    DocumentHost::Install(&m_host);
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
    Prompt::Install(&m_prompts);
}

void TestSweepRecorder::cleanupTestCase()
{
    // The installed service is a member of this object, so it is taken out before the object is
    // destroyed.
    Prompt::Install(nullptr);
}

void TestSweepRecorder::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSweepRecorderViewer);
    QVERIFY(m_block->IsValid());
    m_section = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK, Id(), kSweepRecorderViewer,
                                                               -1, true);
    // Three different offsets are in play: 4.0 when the section starts animating, 2.5 when a
    // recording begins, and 0.0, the lower bound, where the recording rewinds to. Each can be told
    // from the others when endings() checks what was restored.
    m_section->GetIntersector()->SetPlane(DVector3D(1, 0, 0), 4.0);
    m_section->Sweep().lowerBound = 0.0;
    m_section->Sweep().upperBound = 10.0;
    // The section was animating and moving backwards when the recording began.
    m_section->SetAnimating(true);
    // Must come after SetAnimating(true), which remembers the offset to return to. Set earlier,
    // 2.5 would be remembered and the final check for 4.0 in endings() would fail.
    m_section->GetIntersector()->SetOffset(2.5);
    m_section->Sweep().forward = false;
    m_surface = std::make_unique<CTestSurfaceSelectable>(1, Id(), kSweepRecorderViewer, 1, 0, 7, IVector3D(1, 1, 1),
                                                         IVector3D(41, 41, 41), true);
    m_surface->Sweep().lowerBound = 1;
    m_surface->Sweep().upperBound = 41;
    m_surface->Sweep().mode = 1;

    m_dialog = CScriptedMovieDialog::SState();
    m_dialog.settings.fileName = QStringLiteral("/movies/sweep.mp4");
    m_dialog.settings.formatIndex = 1;
    m_dialog.settings.imageSize = QSize(64, 48);
    m_dialog.settings.playbackSpeed = 0.5;
    m_dialog.settings.bitRate = 4000000;
    // Clears the grab count, the fault numbers and the callback. A callback left over from an
    // earlier test would refer to that test's local variables.
    m_frames = CScriptedFrames();
    m_writer = SWriterLog();
    m_realWriter = false;
    m_cancelFrame = -1;
    m_prompts.ClearTranscript();
    // An interval unlike the 33 that endings() expects afterwards, so the check shows that the
    // timer was really started again by the recorder.
    m_timer.start(500);
    m_control.setEnabled(true);
    m_recording = false;
    m_context = SSweepRecordContext();
    m_context.animationTimer = &m_timer;
    m_context.recordingFlag = &m_recording;
    m_context.recordControl = &m_control;
    m_context.viewerId = kSweepRecorderViewer;
    m_context.stepCount = 1;
    m_context.frameCount = kFrames;
}

void TestSweepRecorder::cleanup()
{
    m_surface.reset();
    // A test may already have deleted the section. Otherwise it stops animating before it goes,
    // since the list of animating surfaces is shared and endings() expects to find its own section
    // alone in it.
    if (m_section)
        m_section->SetAnimating(false);
    m_section.reset();
    // Goes last because both surfaces were built on this block's simulation.
    m_block.reset();
    m_timer.stop();
}

SweepTargetList TestSweepRecorder::Targets() const
{
    // Built anew on each call from whichever surfaces still exist, so resetting one beforehand, as
    // wholeCycle() does, narrows the recording to the other.
    SweepTargetList targets;
    if (m_section)
        targets.push_back(std::make_unique<CCoordinateSurfaceSweepTarget>(*m_section));
    if (m_surface)
        targets.push_back(std::make_unique<CSurfaceSweepTarget>(*m_surface));
    return targets;
}

void TestSweepRecorder::Record(const SweepTargetCollector &collector, bool withFrames)
{
    SSweepRecordServices services;
    // A null frame source stands for having no main window to grab from.
    services.frames = withFrames ? &m_frames : nullptr;
    services.makeDialog = [this] { return std::make_unique<CScriptedMovieDialog>(m_dialog); };
    if (!m_realWriter)
        services.openWriter = [this](const QByteArray &fileName, int format, int width, int height, double, int) {
            // The size has to be noted before the first WriteFrame(), which uses it to know how
            // many bytes to copy.
            m_writer.fileName = fileName;
            m_writer.format = format;
            m_writer.size = QSize(width, height);
            return std::make_unique<CFakeWriter>(m_writer);
        };
    services.makeProgress = [this](const QString &, const QString &, qint64 maximum) {
        m_plannedFrames = maximum;
        return std::make_unique<CCancellingProgress>(m_cancelFrame, m_plannedFrames);
    };
    RecordSweepMovie(m_context, collector, services);
}

void TestSweepRecorder::frameCounts_data()
{
    QTest::addColumn<QVector<qint64>>("speeds");
    QTest::addColumn<QVector<bool>>("pingPongs");
    QTest::addColumn<qint64>("stepCount");
    QTest::addColumn<qint64>("frames");
    // The expected counts fit a cycle of 200 / speed ticks, rounded up, and twice that for
    // ping-pong: 200 / 8 is 25, and there and back is 50.
    QTest::newRow("loop, speed 8") << QVector<qint64>{8} << QVector<bool>{false} << qint64(1) << qint64(25);
    QTest::newRow("ping-pong, speed 8") << QVector<qint64>{8} << QVector<bool>{true} << qint64(1) << qint64(50);
    // Speed 3 in ping-pong takes 134 ticks. 25 and 134 share no factor, so both surfaces are back
    // at their start together only after 25 * 134 = 3350 ticks.
    QTest::newRow("periods 25 and 134") << QVector<qint64>{8, 3} << QVector<bool>{false, true} << qint64(1)
                                        << qint64(3350);
    // Two ticks a frame divide 3350 evenly, which halves the count.
    QTest::newRow("periods 25 and 134, step 2") << QVector<qint64>{8, 3} << QVector<bool>{false, true} << qint64(2)
                                                << qint64(1675);
    // With 3 ticks a frame and a cycle of 25, the start is only met again after 75 ticks, which is
    // 25 frames.
    QTest::newRow("step shares nothing with the cycle") << QVector<qint64>{8} << QVector<bool>{false} << qint64(3)
                                                        << qint64(25);
    // A cycle of one tick would give a single frame, and the count is held at no less than 2.
    QTest::newRow("speed 200 loops in one tick") << QVector<qint64>{200} << QVector<bool>{false} << qint64(1)
                                                 << qint64(2);
    QTest::newRow("speed 5000") << QVector<qint64>{5000} << QVector<bool>{true} << qint64(1) << qint64(2);
    QTest::newRow("speed 0 counts as 1") << QVector<qint64>{0} << QVector<bool>{false} << qint64(1) << qint64(200);
    QTest::newRow("step 0 counts as 1") << QVector<qint64>{8} << QVector<bool>{false} << qint64(0) << qint64(25);
    // 50 ticks are exactly two cycles of 25, so every frame would show the same position; again
    // the lower limit of 2 applies.
    QTest::newRow("step longer than the cycle") << QVector<qint64>{8} << QVector<bool>{false} << qint64(50)
                                                << qint64(2);
}

void TestSweepRecorder::frameCounts()
{
    QFETCH(QVector<qint64>, speeds);
    QFETCH(QVector<bool>, pingPongs);
    QFETCH(qint64, stepCount);
    QVector<qint64> periods;
    for (int i = 0; i < speeds.size(); ++i)
        periods << SweepCyclePeriod(speeds[i], pingPongs[i]);
    QTEST(WholeCycleFrameCount(periods, stepCount), "frames");
}

void TestSweepRecorder::hugeCycleIsCapped()
{
    // The periods of speeds 1 to 199 have a multiple far beyond 64 bits.
    QVector<qint64> periods;
    for (qint64 speed = 1; speed < 200; ++speed)
        periods << SweepCyclePeriod(speed, speed % 2 == 0);
    QCOMPARE(WholeCycleFrameCount(periods, 1), kMaxMovieFrames);
    // Just below the cap the multiple is exact.
    QCOMPARE(WholeCycleFrameCount({46340, 46341}, 1), qint64(46340) * 46341);
}

void TestSweepRecorder::resultTexts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<QString>("text");
    const QString tail = QStringLiteral("\n\n3 of 25 frames were written to:\n/m/a.mp4");
    const QString none = QStringLiteral("\n\nNo frames were written.");
    QTest::newRow("done") << 0 << qint64(25) << QString();
    QTest::newRow("cancelled") << 1 << qint64(3) << QStringLiteral("Recording was cancelled.") + tail;
    QTest::newRow("cancelled at once") << 1 << qint64(0) << QStringLiteral("Recording was cancelled.") + none;
    QTest::newRow("grab") << 2 << qint64(3)
                          << QStringLiteral("The view could not be captured. The 3D view may be hidden, detached or "
                                            "too large for the available graphics memory.")
            + tail;
    // The only failure text without a line about frames, since a writer that never opened cannot
    // have written one.
    QTest::newRow("encoder") << 3 << qint64(0)
                             << QStringLiteral("The video encoder could not be initialised for the selected format "
                                               "and frame size.");
    QTest::newRow("frame") << 4 << qint64(0)
                           << QStringLiteral("A frame could not be encoded. The output file may be unwritable or the "
                                             "disk may be full.")
            + none;
    QTest::newRow("resized") << 5 << qint64(3)
                             << QStringLiteral("The 3D view changed size during recording, so later frames no longer "
                                               "matched the movie dimensions.")
            + tail;
    QTest::newRow("removed") << 6 << qint64(3)
                             << QStringLiteral("The recorded surfaces were removed during recording.") + tail;
    // A result code outside the known ones still gives a sentence and the count.
    QTest::newRow("other") << 9 << qint64(3) << QStringLiteral("Recording stopped unexpectedly.") + tail;
}

void TestSweepRecorder::resultTexts()
{
    QFETCH(int, result);
    QFETCH(qint64, written);
    QTEST(RecordingResultText(result, written, 25, QStringLiteral("/m/a.mp4")), "text");
}

void TestSweepRecorder::questionsGoThroughPrompts()
{
    // Answers are queued before the question is asked, since the scripted service replies at once.
    // The transcript keeps the order of the calls: two questions, the warning, the cancelled
    // recording, the finished one.
    m_prompts.QueueButton(PromptButton_No);
    QVERIFY(!AskRecordSurfaceOnly(nullptr));
    m_prompts.QueueButton(PromptButton_Yes);
    QVERIFY(AskRecordSurfaceOnly(nullptr));
    ShowRecordWarning(nullptr, QStringLiteral("Nothing to record."));
    ReportRecordingResult(nullptr, 1, 2, 5, QStringLiteral("f.mov"));
    ReportRecordingResult(nullptr, 0, 5, 5, QStringLiteral("f.mov"));
    const QList<CScriptedPromptService::SAsked> &asked = m_prompts.Transcript();
    // A finished movie is confirmed, with its file, as failures are told.
    QCOMPARE(asked.size(), 5);
    QCOMPARE(asked[4].title, QStringLiteral("Recording Finished"));
    QCOMPARE(asked[4].icon, PromptIcon_Information);
    QCOMPARE(asked[4].text, QStringLiteral("The movie was saved to:\nf.mov\n\n5 frames were written."));
    QCOMPARE(asked[0].title, QStringLiteral("Record Scope"));
    QCOMPARE(asked[0].icon, PromptIcon_Question);
    QCOMPARE(asked[0].text, QStringLiteral("No surfaces are currently animating in this view.\n\nRecord this surface only?"));
    QCOMPARE(asked[2].title, QStringLiteral("Record"));
    QCOMPARE(asked[2].icon, PromptIcon_Warning);
    QCOMPARE(asked[2].text, QStringLiteral("Nothing to record."));
    QCOMPARE(asked[3].title, QStringLiteral("Recording Stopped"));
    QCOMPARE(asked[3].icon, PromptIcon_Information);

    // In batch mode nobody is asked and the default, Yes, is taken.
    m_prompts.ClearTranscript();
    m_block->Simulation()->SetBool(QStringLiteral("IsBatchMode"), true, false);
    // No button is queued here, so the Yes comes from the batch mode default.
    QVERIFY(AskRecordSurfaceOnly(m_block->Simulation()));
    ReportRecordingResult(m_block->Simulation(), 2, 0, 5, QStringLiteral("f.mov"));
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestSweepRecorder::offersTheVideoFormats()
{
    // Cancelling is enough, because the formats, sizes and mode must all be set before the dialog
    // runs.
    m_dialog.accept = false;
    Record();
    QCOMPARE(m_dialog.runs, 1);
    QVERIFY(m_dialog.movieMode);
    QCOMPARE(m_dialog.filters,
             (QStringList{QStringLiteral("H264 movie (*.mp4)"), QStringLiteral("MPEG4 movie (*.mp4)"),
                          QStringLiteral("WMV2 movie (*.wmv)"), QStringLiteral("MSMPEG4 movie (*.wmv)"),
                          QStringLiteral("QTRLE movie (*.mov)")}));
    QCOMPARE(m_dialog.extensions, (QStringList{QStringLiteral("mp4"), QStringLiteral("mp4"), QStringLiteral("wmv"),
                                               QStringLiteral("wmv"), QStringLiteral("mov")}));
    QCOMPARE(m_dialog.windowSize, QSize(1200, 900));
    QCOMPARE(m_dialog.viewSize, QSize(801, 601));
}

void TestSweepRecorder::wholeCycle_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("loop") << 0 << qint64(25);
    QTest::newRow("ping-pong") << 1 << qint64(50);
}

void TestSweepRecorder::wholeCycle()
{
    QFETCH(int, mode);
    QFETCH(qint64, frames);
    // With the other surface gone the cycle depends on the section alone; otherwise the two
    // periods would be combined. The planned length then replaces the frame count of 10 set in
    // init().
    m_surface.reset();
    m_section->Sweep().mode = mode;
    m_context.wholeCycle = true;
    QVector<double> offsets;
    // Reads the offset at the moment of the grab, so the list holds the positions the frames show.
    m_frames.onGrab = [&](int) { offsets << m_section->GetIntersector()->GetOffset(); };
    Record();
    QCOMPARE(qint64(m_writer.frames.size()), frames);
    QCOMPARE(m_plannedFrames, frames);
    QVERIFY(SweepRecorderOnlyConfirmed(m_prompts.Transcript(), QStringLiteral("/movies/sweep.mp4")));
    // Rewound, moving forwards, 0.4 a tick.
    QCOMPARE(offsets.value(0), 0.0);
    // The range of 10 spread over 25 ticks gives 0.4 a tick. value() yields 0.0 past the end of
    // the list, so a recording that is too short fails the comparison instead of asserting.
    QCOMPARE(offsets.value(1), 0.4);
    QCOMPARE(offsets.value(2), 0.8);
}

void TestSweepRecorder::oddGrabGivesEvenMovie()
{
    m_dialog.settings.imageSize = QSize(801, 601);
    m_context.frameCount = 3;
    Record();
    QCOMPARE(m_writer.size, QSize(800, 600));
    QCOMPARE(m_writer.format, 1);
    QCOMPARE(m_writer.frames.size(), 3);
    QCOMPARE(m_frames.grabbed.size(), 3);
    for (int frame = 0; frame < 3; ++frame) {
        QCOMPARE(m_writer.frames[frame].size(), 800 * 600 * 3);
        QVERIFY(m_writer.frames[frame] == ExpectedRgb(m_frames.grabbed[frame], 800, 600));
    }
    QVERIFY(m_writer.frames[0] != m_writer.frames[1]);
    QCOMPARE(m_writer.finishes, 1);
}

void TestSweepRecorder::endings_data()
{
    QTest::addColumn<int>("nullGrabAt");
    QTest::addColumn<int>("smallerGrabAt");
    QTest::addColumn<bool>("writerOpens");
    QTest::addColumn<int>("writerFailsAt");
    QTest::addColumn<int>("deleteAtGrab");
    QTest::addColumn<int>("cancelAtFrame");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("written");

    QTest::newRow("all frames") << -1 << -1 << true << -1 << -1 << -1 << 0 << kFrames;
    QTest::newRow("first grab null") << 1 << -1 << true << -1 << -1 << -1 << 2 << qint64(0);
    QTest::newRow("grab null at 4") << 4 << -1 << true << -1 << -1 << -1 << 2 << qint64(3);
    QTest::newRow("smaller grab at 5") << -1 << 5 << true << -1 << -1 << -1 << 5 << qint64(4);
    QTest::newRow("encoder does not open") << -1 << -1 << false << -1 << -1 << -1 << 3 << qint64(0);
    QTest::newRow("first frame not encoded") << -1 << -1 << true << 1 << -1 << -1 << 4 << qint64(0);
    QTest::newRow("frame 6 not encoded") << -1 << -1 << true << 6 << -1 << -1 << 4 << qint64(5);
    // The grab that deletes the surfaces still returns its image and that frame is written, hence
    // 3 and not 2. The removal is noticed afterwards.
    QTest::newRow("surfaces deleted at grab 3") << -1 << -1 << true << -1 << 3 << -1 << 6 << qint64(3);
    // The label of frame 7 appears before its grab is written, so 6 frames remain. The next row
    // shows the same with 2 and 1.
    QTest::newRow("cancelled on frame 7") << -1 << -1 << true << -1 << -1 << 7 << 1 << qint64(6);
    QTest::newRow("cancelled on frame 2") << -1 << -1 << true << -1 << -1 << 2 << 1 << qint64(1);
}

void TestSweepRecorder::endings()
{
    QFETCH(int, nullGrabAt);
    QFETCH(int, smallerGrabAt);
    QFETCH(bool, writerOpens);
    QFETCH(int, writerFailsAt);
    QFETCH(int, deleteAtGrab);
    QFETCH(int, cancelAtFrame);
    QFETCH(int, result);
    QFETCH(qint64, written);
    m_frames.nullAt = nullGrabAt;
    m_frames.smallerAt = smallerGrabAt;
    m_writer.opens = writerOpens;
    m_writer.failAt = writerFailsAt;
    m_cancelFrame = cancelAtFrame;
    int checkedDuring = 0;
    m_frames.onGrab = [&](int grab) {
        // While recording: flag set, control off, timer stopped, both animating.
        if (m_recording && !m_control.isEnabled() && !m_timer.isActive() && m_section
            && m_section->Sweep().animating && m_surface && m_surface->Sweep().sweeping)
            ++checkedDuring;
        if (grab == deleteAtGrab) {
            m_section.reset();
            m_surface.reset();
        }
    };

    Record();

    QVERIFY(checkedDuring >= 1);
    QCOMPARE(qint64(m_writer.frames.size()), written);
    const QList<CScriptedPromptService::SAsked> &asked = m_prompts.Transcript();
    if (result == 0) {
        QVERIFY(SweepRecorderOnlyConfirmed(asked, QStringLiteral("/movies/sweep.mp4")));
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].icon, result == 1 ? PromptIcon_Information : PromptIcon_Warning);
        QCOMPARE(asked[0].title, result == 1 ? QStringLiteral("Recording Stopped") : QStringLiteral("Recording Failed"));
        QCOMPARE(asked[0].text, RecordingResultText(result, written, kFrames, QStringLiteral("/movies/sweep.mp4")));
    }
    // A writer that was opened is finished whatever happened.
    const bool opened = nullGrabAt != 1 && writerOpens;
    QCOMPARE(m_writer.finishes, opened ? 1 : 0);

    // Everything is back as it was.
    QVERIFY(!m_recording);
    QVERIFY(m_control.isEnabled());
    QVERIFY(m_timer.isActive());
    QCOMPARE(m_timer.interval(), 33);
    if (m_section) {
        QCOMPARE(m_section->GetIntersector()->GetOffset(), 2.5);
        QVERIFY(!m_section->Sweep().forward);
        QVERIFY(m_section->Sweep().animating);
        // The section was in the list before the recording and must be there exactly once after
        // it, neither dropped nor added twice.
        QCOMPARE(CCoordinateSurfaceSelectable::AnimatingSurfaces(),
                 QList<CCoordinateSurfaceSelectable *>{m_section.get()});
        // The offset the section's own animation started at survives too.
        m_section->SetAnimating(false);
        QCOMPARE(m_section->GetIntersector()->GetOffset(), 4.0);
    }
    if (m_surface) {
        QCOMPARE(m_surface->GetPosition(0), qint64(7));
        QVERIFY(m_surface->Sweep().forward);
        QVERIFY(!m_surface->Sweep().sweeping);
        QVERIFY(CSurfaceSelectable::SweepingSurfaces().isEmpty());
    }
}

void TestSweepRecorder::stoppedTimerStaysStopped()
{
    // The timer is started again only if it was running when the recording began.
    m_timer.stop();
    m_context.frameCount = 2;
    Record();
    QCOMPARE(m_writer.frames.size(), 2);
    QVERIFY(!m_timer.isActive());
    QVERIFY(m_control.isEnabled());
}

void TestSweepRecorder::singleFrameShowsNothing()
{
    // The shortest recording still goes the full way: one grab, one write, the writer finished and
    // the movie confirmed.
    m_context.frameCount = 1;
    Record();
    QCOMPARE(m_writer.frames.size(), 1);
    QCOMPARE(m_frames.grabs, 1);
    QCOMPARE(m_writer.finishes, 1);
    QVERIFY(SweepRecorderOnlyConfirmed(m_prompts.Transcript(), QStringLiteral("/movies/sweep.mp4")));
}

void TestSweepRecorder::batchModeAsksNobody()
{
    // The view's active simulation decides; the failure is logged, not shown.
    CSimulationManager::Instance()->SetActiveSimulation(kSweepRecorderViewer, Id());
    m_block->Simulation()->SetBool(QStringLiteral("IsBatchMode"), true, false);
    m_frames.nullAt = 2;
    Record();
    QCOMPARE(m_writer.frames.size(), 1);
    QVERIFY(m_prompts.Transcript().isEmpty());
    m_block->Simulation()->SetBool(QStringLiteral("IsBatchMode"), false, false);
    // The first run left the count at 2, so without a fresh source the second run would begin at
    // grab 3 and never meet the null grab. The second run shows that the same failure does give a
    // message outside batch mode.
    m_frames = CScriptedFrames();
    m_frames.nullAt = 2;
    Record();
    QCOMPARE(m_prompts.Transcript().size(), 1);
}

void TestSweepRecorder::nothingWithoutWindowDialogOrTargets_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("targets");
    QTest::addColumn<int>("collected");
    // The collected column pins the order of the checks: the targets are asked for only once there
    // is a frame source and the dialog was accepted. An empty list then ends the recording without
    // a message.
    QTest::newRow("no main window") << false << true << true << 0;
    QTest::newRow("dialog cancelled") << true << false << true << 0;
    QTest::newRow("no targets") << true << true << false << 1;
}

void TestSweepRecorder::nothingWithoutWindowDialogOrTargets()
{
    QFETCH(bool, window);
    QFETCH(bool, accept);
    QFETCH(bool, targets);
    m_dialog.accept = accept;
    int collected = 0;
    Record(
        [&] {
            ++collected;
            return targets ? Targets() : SweepTargetList();
        },
        window);
    QTEST(collected, "collected");
    QCOMPARE(m_frames.grabs, 0);
    QCOMPARE(m_writer.finishes, 0);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(m_timer.isActive());
    QVERIFY(m_control.isEnabled());
    // Still the offset from init(), so the section was not rewound for a recording that never
    // started.
    QCOMPARE(m_section->GetIntersector()->GetOffset(), 2.5);
}

void TestSweepRecorder::nonAsciiFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Mixes letters from Latin-1, the euro sign and a Chinese character, so no single 8-bit
    // Western code page can hold the whole name.
    const QString name = dir.filePath(QStringLiteral("Schnitt \u00c4\u00df \u20ac \u6d41.mp4"));
    m_dialog.settings.fileName = name;
    m_dialog.settings.formatIndex = 0;
    m_context.frameCount = 3;
    m_realWriter = true;
    Record();
    QVERIFY(SweepRecorderOnlyConfirmed(m_prompts.Transcript(), name));
    QVERIFY(QFileInfo(name).isFile());
    QVERIFY(QFileInfo(name).size() > 0);
    // The new file must be the only one in the folder and carry exactly this name. A name garbled
    // on its way to the encoder would leave a differently named file here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
}

QTEST_MAIN(TestSweepRecorder)
#include "tst_sweeprecorder.moc"
