#include "streamlinedockfixture.h"

#include "frame/moviecapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace
{
// Every streamline here starts from this one seed, so those within a test differ only in their
// pane and animation state.
const DVector3D kAnimationSeed(1.5, 2.5, 3.5);

// Answers at once with the result and settings it was built with; what the dock offers through the
// setters is ignored.
class CStreamlineMovieDialog : public IMovieDialog
{
public:
    CStreamlineMovieDialog(bool accept, const SMovieSettings &settings) : m_accept(accept), m_settings(settings) {}
    void SetFormats(const QStringList &, const QStringList &) override {}
    void SetDisplayedSizes(const QSize &, const QSize &) override {}
    void SetMovieMode(bool) override {}
    bool Run() override { return m_accept; }
    SMovieSettings Settings() const override { return m_settings; }

private:
    bool m_accept;
    SMovieSettings m_settings;
};

// Grabs of the size asked, each a different picture; records the frame
// counter of the watched drawable at every grab.
class CStreamlineFrames : public IMovieFrameSource
{
public:
    QSize WindowSize() const override { return QSize(1000, 800); }
    QSize ActiveViewSize() const override { return QSize(801, 601); }
    // The counter goes up before anything else, so grabs are numbered from 1. The step is noted
    // before the null check, so a failed grab adds to steps but not to grabbed. The blue channel
    // depends on the grab number, 31 for the first and 62 for the second, so frames written twice
    // or out of order would not match.
    QImage GrabFrame(const SMovieSettings &settings) override
    {
        ++grabs;
        if (watched)
            steps.append(watched->GetAnimationStep());
        if (grabs == nullAt)
            return QImage();
        QImage image(settings.imageSize, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, (y * 7) % 256, (grabs * 31) % 256));
        grabbed.append(image);
        return image;
    }

    int grabs = 0;
    // Number of the grab that fails, counted from 1; the default of -1 matches none.
    int nullAt = -1;
    // Not owned and may stay null, in which case steps stays empty.
    const CMultiLineDrawable *watched = nullptr;
    QVector<qint64> steps;
    QVector<QImage> grabbed;
};

// Kept by the test and outlives the writer, which is handed over in a unique_ptr and may be gone
// when the results are read.
struct SStreamlineWriterLog
{
    QByteArray fileName;
    QSize size;
    QVector<QByteArray> frames;
    int finishes = 0;
};

class CStreamlineWriter : public IMovieWriter
{
public:
    // The size of a frame is worked out here because WriteFrame gets a bare pointer: three bytes a
    // pixel with no padding between rows, so 800 x 600 gives 1440000 bytes.
    CStreamlineWriter(SStreamlineWriterLog &log, int width, int height) : m_log(log), m_bytes(width * height * 3) {}
    bool IsOpen() const override { return true; }
    bool WriteFrame(const uchar *rgb) override
    {
        // The bytes are copied, since the caller's buffer need not last beyond this call.
        m_log.frames.append(QByteArray(reinterpret_cast<const char *>(rgb), m_bytes));
        return true;
    }
    bool Finish() override
    {
        // Counted and not just flagged, so that a second finish would show.
        ++m_log.finishes;
        return true;
    }

private:
    SStreamlineWriterLog &m_log;
    int m_bytes;
};

// Cancels once the step given is reported.
class CStreamlineCancel : public IProgress
{
public:
    explicit CStreamlineCancel(qint64 at) : m_at(at) {}
    void SetLabelText(const QString &) override {}
    void SetMaximum(qint64) override {}
    // Once set, the cancelled state stays. With 10 given, step 9 returns true and step 10 returns
    // false, as do all later ones; a negative value never cancels.
    bool SetStep(qint64 step) override
    {
        if (m_at >= 0 && step >= m_at)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool IsCanceled() const override { return m_cancelled; }

private:
    qint64 m_at;
    bool m_cancelled = false;
};

// Every test leaves the process-wide list of animated drawables empty.
void StopEveryAnimation()
{
    // A list of its own is walked, because stopping a drawable changes the process-wide one.
    const QList<CMultiLineDrawable *> animated = CMultiLineDrawable::AnimatedDrawables();
    for (CMultiLineDrawable *lines : animated)
        lines->SetAnimated(false);
}
} // namespace

class TestStreamlineAnimation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void animateChoosesStreaklines_data();
    void animateChoosesStreaklines();
    void typeNoneStopsTheAnimation_data();
    void typeNoneStopsTheAnimation();
    void tickAdvancesEveryAnimatedStreamline();
    void pauseThenPlay_data();
    void pauseThenPlay();
    void forwardAndBackStep_data();
    void forwardAndBackStep();
    void seamlessFrameCount_data();
    void seamlessFrameCount();
    void recording_data();
    void recording();
    void recordScopeQuestion_data();
    void recordScopeQuestion();
    void failedGrabIsReported();

private:
    QTemporaryDir m_settingsDir;
};

void TestStreamlineAnimation::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

// Qt Test runs this after each data row, also after a failed one, so a test that returns early
// cannot leave animated drawables to the next.
void TestStreamlineAnimation::cleanup()
{
    StopEveryAnimation();
    QVERIFY(CMultiLineDrawable::AnimatedDrawables().isEmpty());
}

void TestStreamlineAnimation::animateChoosesStreaklines_data()
{
    // A negative value means that no type is chosen by hand while the animation runs.
    QTest::addColumn<int>("handChosen");
    QTest::addColumn<int>("typeAfterOff");
    QTest::newRow("Off unchooses the streaklines") << -1 << 0;
    QTest::newRow("chosen by hand between") << 2 << 2;
}

void TestStreamlineAnimation::animateChoosesStreaklines()
{
    QFETCH(int, handChosen);
    QFETCH(int, typeAfterOff);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    auto *animate = bench.Find<QComboBox>("m_pAnimateCB");
    auto *type = bench.Find<QComboBox>("m_pAnimDisplayTypeCB");
    QCOMPARE(type->currentIndex(), 0);
    // A step other than 0, so that the return to 0 on starting the animation can be seen.
    lines->SetAnimationStep(33);

    // Entry 1 animates downstream; entry 2, used in other tests, animates the other way. With no
    // type chosen yet, starting also picks the streaklines.
    animate->setCurrentIndex(1);
    QVERIFY(lines->IsAnimated());
    QVERIFY(lines->IsDownstream());
    QCOMPARE(lines->GetAnimationStyle(), int(CMultiLineDrawable::AnimationStyle_Streaks));
    QCOMPARE(type->currentIndex(), 1);
    QCOMPARE(lines->GetAnimationStep(), qint64(0));
    QVERIFY(dock.GetAnimationTimer()->isActive());
    QCOMPARE(dock.GetAnimationTimer()->interval(), 2);

    if (handChosen >= 0)
        type->setCurrentIndex(handChosen);
    animate->setCurrentIndex(0);
    QVERIFY(!lines->IsAnimated());
    QVERIFY(!dock.GetAnimationTimer()->isActive());
    // The style and the type box share their numbering. Streaklines picked by the dock go back to
    // 0 when the animation is turned off, but a type chosen by hand is kept.
    QCOMPARE(lines->GetAnimationStyle(), typeAfterOff);
    QCOMPARE(type->currentIndex(), typeAfterOff);
}

void TestStreamlineAnimation::typeNoneStopsTheAnimation_data()
{
    QTest::addColumn<bool>("otherAnimates");
    QTest::newRow("alone") << false;
    QTest::newRow("another streamline animates") << true;
}

void TestStreamlineAnimation::typeNoneStopsTheAnimation()
{
    QFETCH(bool, otherAnimates);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    CStreamlineSelectable *other = bench.MakeStreamline(CDocksBench::kSecondViewer, {kAnimationSeed});
    // Animated directly on the drawable, in the other pane, so the dock's own controls know it
    // only through the process-wide list.
    other->GetStreamlineDrawable()->SetAnimated(otherAnimates);
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    bench.Find<QComboBox>("m_pAnimDisplayTypeCB")->setCurrentIndex(3);
    bench.Find<QComboBox>("m_pAnimateCB")->setCurrentIndex(2);
    QVERIFY(streamline->GetStreamlineDrawable()->IsAnimated());

    // Choosing type 0 acts like turning the animation off: the drawable stops and the animate box
    // follows.
    bench.Find<QComboBox>("m_pAnimDisplayTypeCB")->setCurrentIndex(0);
    QVERIFY(!streamline->GetStreamlineDrawable()->IsAnimated());
    QCOMPARE(bench.Find<QComboBox>("m_pAnimateCB")->currentIndex(), 0);
    // One timer serves all streamlines, so it may stop only when no other one is animated.
    QCOMPARE(dock.GetAnimationTimer()->isActive(), otherAnimates);
}

void TestStreamlineAnimation::tickAdvancesEveryAnimatedStreamline()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CMultiLineDrawable *first = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed})->GetStreamlineDrawable();
    CMultiLineDrawable *second =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed})->GetStreamlineDrawable();
    CMultiLineDrawable *elsewhere =
        bench.MakeStreamline(CDocksBench::kSecondViewer, {kAnimationSeed})->GetStreamlineDrawable();
    CMultiLineDrawable *still = bench.MakeStreamline(CDocksBench::kSecondViewer, {kAnimationSeed})->GetStreamlineDrawable();
    first->SetAnimationStep(4);
    // A negative counter is moved on like any other, from -3 to -2.
    second->SetAnimationStep(-3);
    elsewhere->SetAnimationStep(10);
    still->SetAnimationStep(7);
    // The fourth drawable is left out and has to keep its step of 7.
    for (CMultiLineDrawable *lines : {first, second, elsewhere})
        lines->SetAnimated(true);
    CStreamlineDataDock &dock = bench.StreamlineDock();
    // Redraws are counted from here, as the setup may already have caused some.
    const int redrawsFirst = bench.Redraws(0);
    const int redrawsSecond = bench.Redraws(1);

    dock.SlotAnimTimerUpdate();
    QCOMPARE(first->GetAnimationStep(), qint64(5));
    QCOMPARE(second->GetAnimationStep(), qint64(-2));
    QCOMPARE(elsewhere->GetAnimationStep(), qint64(11));
    QCOMPARE(still->GetAnimationStep(), qint64(7));
    // Two drawables advance in the first pane, yet it is redrawn once per tick and not once per
    // drawable.
    QCOMPARE(bench.Redraws(0) - redrawsFirst, 1);
    QCOMPARE(bench.Redraws(1) - redrawsSecond, 1);

    // Nothing animated: the tick stops the timer.
    StopEveryAnimation();
    // Started by hand, since otherwise the check below could pass on a timer that was already
    // stopped.
    dock.GetAnimationTimer()->start();
    dock.SlotAnimTimerUpdate();
    QVERIFY(!dock.GetAnimationTimer()->isActive());
}

void TestStreamlineAnimation::pauseThenPlay_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("animatedWhilePaused");
    QTest::addColumn<qint64>("stepAfterPlay");
    // With scope 1 a pause halts only the timer, so the streamline stays animated and goes on from
    // step 12. With scope 0 it is switched off, and playing starts it again from 0.
    QTest::newRow("all animating streamlines") << 1 << true << qint64(12);
    QTest::newRow("this streamline only") << 0 << false << qint64(0);
}

void TestStreamlineAnimation::pauseThenPlay()
{
    QFETCH(int, scope);
    QFETCH(bool, animatedWhilePaused);
    QFETCH(qint64, stepAfterPlay);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    auto *animate = bench.Find<QComboBox>("m_pAnimateCB");
    bench.Find<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(scope);
    animate->setCurrentIndex(2);
    // Starting the animation sets the counter to 0, so twelve direct ticks bring it to 12 whatever
    // the timer does.
    for (int i = 0; i < 12; ++i)
        dock.SlotAnimTimerUpdate();

    bench.Find<QPushButton>("m_pAnimPauseB")->click();
    QVERIFY(!dock.GetAnimationTimer()->isActive());
    QCOMPARE(animate->currentIndex(), 0);
    // The animate box shows 0 during the pause; the choice is stored apart so that Play can bring
    // back entry 2 and its direction.
    QCOMPARE(dock.GetStoredAnimateChoice(), qint64(2));
    QCOMPARE(lines->IsAnimated(), animatedWhilePaused);
    QCOMPARE(lines->GetAnimationStep(), qint64(12));

    bench.Find<QPushButton>("m_pAnimPlayB")->click();
    QVERIFY(dock.GetAnimationTimer()->isActive());
    QVERIFY(lines->IsAnimated());
    QVERIFY(!lines->IsDownstream());
    QCOMPARE(animate->currentIndex(), 2);
    QCOMPARE(lines->GetAnimationStep(), stepAfterPlay);
}

void TestStreamlineAnimation::forwardAndBackStep_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<qint64>("otherStep");
    // The shown streamline starts at 20 and the other at 7, with a skip of 5. Forward gives 20 + 5
    // = 25 and back 20 - 5 = 15; the other moves only with scope 1, to 12 or 2.
    QTest::newRow("forward, this streamline") << 0 << true << qint64(25) << qint64(7);
    QTest::newRow("back, this streamline") << 0 << false << qint64(15) << qint64(7);
    QTest::newRow("forward, all animating") << 1 << true << qint64(25) << qint64(12);
    QTest::newRow("back below zero, all animating") << 1 << false << qint64(15) << qint64(2);
}

void TestStreamlineAnimation::forwardAndBackStep()
{
    QFETCH(int, scope);
    QFETCH(bool, forward);
    QFETCH(qint64, step);
    QFETCH(qint64, otherStep);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    CMultiLineDrawable *other =
        bench.MakeStreamline(CDocksBench::kSecondViewer, {kAnimationSeed})->GetStreamlineDrawable();
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    bench.Find<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(scope);
    bench.Find<QComboBox>("m_pAnimateCB")->setCurrentIndex(1);
    other->SetAnimated(true);
    // Set after the animation is chosen, because that choice resets the counter to 0.
    lines->SetAnimationStep(20);
    other->SetAnimationStep(7);
    bench.Find<QSpinBox>("m_pAnimRecSkipSB")->setValue(5);

    bench.Find<QPushButton>(forward ? "m_pAnimForwardB" : "m_pAnimBackB")->click();
    QCOMPARE(lines->GetAnimationStep(), step);
    QCOMPARE(other->GetAnimationStep(), otherStep);
    // A single step stops playback but leaves the streamline animated, so its new position stays
    // on view.
    QVERIFY(!dock.GetAnimationTimer()->isActive());
    QVERIFY(lines->IsAnimated());
}

void TestStreamlineAnimation::seamlessFrameCount_data()
{
    QTest::addColumn<QVector<qint64>>("speeds");
    QTest::addColumn<qint64>("skip");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("speed 8, skip 1") << QVector<qint64>{8} << qint64(1) << qint64(19);
    // At two ticks a frame, 95 frames cover 190 ticks, which is ten whole cycles of 19, so the
    // streamline of speed 8 is back where it began.
    QTest::newRow("speeds 8 and 17, skip 2") << QVector<qint64>{8, 17} << qint64(2) << qint64(95);
    QTest::newRow("speed 25: a cycle of 2") << QVector<qint64>{25} << qint64(1) << qint64(2);
    // One frame of two ticks would already cover the cycle of 2, but the count is held at 2.
    QTest::newRow("speed 25, skip 2: never below 2") << QVector<qint64>{25} << qint64(2) << qint64(2);
}

void TestStreamlineAnimation::seamlessFrameCount()
{
    QFETCH(QVector<qint64>, speeds);
    QFETCH(qint64, skip);
    QFETCH(qint64, frames);
    QCOMPARE(CStreamlineDataDock::SeamlessFrameCount(speeds, skip), frames);
}

void TestStreamlineAnimation::recording_data()
{
    QTest::addColumn<bool>("seamless");
    QTest::addColumn<qint64>("cancelAt");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("titles");
    // A finished movie is confirmed.
    QTest::newRow("twelve frames") << false << qint64(-1) << 12 << QStringList{"Recording Finished"};
    // Cancelling keeps the ten frames written so far, and the movie is still finished once.
    QTest::newRow("cancelled after 10") << false << qint64(10) << 10 << QStringList{"Recording Stopped"};
    // Speed 8 with Frame Skip 3: a cycle of 19 ticks, 19 frames.
    QTest::newRow("seamless loop") << true << qint64(-1) << 19 << QStringList{"Recording Finished"};
}

void TestStreamlineAnimation::recording()
{
    QFETCH(bool, seamless);
    QFETCH(qint64, cancelAt);
    QFETCH(int, frames);
    QFETCH(QStringList, titles);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    lines->SetAnimationSpeed(8);
    // Differs from 0 so that the first recorded step can show that a recording starts from the
    // beginning.
    lines->SetAnimationStep(50);
    bench.Find<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(0);
    bench.Find<QSpinBox>("m_pAnimRecSkipSB")->setValue(3);
    bench.Find<QSpinBox>("m_pAnimRecFramesSB")->setValue(12);
    // A seamless loop derives its own length, so the box holding 12 is disabled and 19 frames are
    // recorded in that row.
    bench.Find<QCheckBox>("m_pAnimRecLoopCB")->setChecked(seamless);
    QCOMPARE(bench.Find<QSpinBox>("m_pAnimRecFramesSB")->isEnabled(), !seamless);
    // The recording animates the drawable with streaklines for its own duration; both values are
    // kept to check that they are put back.
    const bool animatedBefore = lines->IsAnimated();
    const int typeBefore = lines->GetAnimationStyle();

    SMovieSettings settings;
    // The characters outside ASCII show that the writer receives the path as QFile::encodeName
    // encodes it.
    settings.fileName = QStringLiteral("/tmp/strömung ☃.mp4");
    // Both sides are odd, and the writer is expected to be opened with the even size below, 800 x
    // 600.
    settings.imageSize = QSize(801, 601);
    CStreamlineFrames source;
    source.watched = lines;
    SStreamlineWriterLog log;
    SSweepRecordServices services;
    services.frames = &source;
    services.makeDialog = [settings] { return std::make_unique<CStreamlineMovieDialog>(true, settings); };
    bool recordDisabledWhileRecording = false;
    QPushButton *record = bench.Find<QPushButton>("m_pAnimRecordB");
    // The log and the flag are captured by reference, so the recording has to run while they are
    // in scope.
    services.openWriter = [&log, record, &recordDisabledWhileRecording](const QByteArray &fileName, int, int width,
                                                                         int height, double, int) {
        log.fileName = fileName;
        log.size = QSize(width, height);
        // The click returns only when the recording is over, so the disabled button can be
        // observed only from inside a callback such as this one.
        recordDisabledWhileRecording = !record->isEnabled();
        return std::unique_ptr<IMovieWriter>(std::make_unique<CStreamlineWriter>(log, width, height));
    };
    services.makeProgress = [cancelAt](const QString &, const QString &, qint64) {
        return std::unique_ptr<IProgress>(std::make_unique<CStreamlineCancel>(cancelAt));
    };
    dock.SetRecordServices(services);
    // Prompts from the setup are dropped, so the titles checked later belong to this recording
    // alone.
    bench.Prompts().ClearTranscript();

    record->click();

    QCOMPARE(log.fileName, QFile::encodeName(settings.fileName));
    QCOMPARE(log.size, QSize(800, 600));
    QCOMPARE(log.frames.size(), frames);
    QCOMPARE(log.finishes, 1);
    QVERIFY(recordDisabledWhileRecording);
    // Each frame is its grab's top-left 800 x 600, row by row.
    for (int f = 0; f < log.frames.size(); ++f) {
        // No grab fails here, so frame f and grab f belong together.
        const QImage rgb = source.grabbed.at(f).convertToFormat(QImage::Format_RGB888);
        // Rows are compared one at a time because the layouts differ: a written row takes 2400
        // bytes, while the grab is 801 pixels wide and QImage pads its scan lines to a multiple of
        // four bytes.
        for (int y = 0; y < 600; ++y)
            QVERIFY(memcmp(log.frames.at(f).constData() + y * 800 * 3, rgb.constScanLine(y), 800 * 3) == 0);
    }
    // Streaklines from frame 0, three ticks a frame.
    QCOMPARE(source.steps.first(), qint64(0));
    QCOMPARE(source.steps.at(1), qint64(3));
    QCOMPARE(bench.AskedTitles(), titles);
    QCOMPARE(lines->IsAnimated(), animatedBefore);
    QCOMPARE(lines->GetAnimationStyle(), typeBefore);
    // It was not running before the recording, so it must not run afterwards.
    QVERIFY(!dock.GetAnimationTimer()->isActive());
    QVERIFY(record->isEnabled());
    // The counter stays where the recording left it.
    QCOMPARE(lines->GetAnimationStep(), source.steps.last());
}

void TestStreamlineAnimation::recordScopeQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("titles");
    // All animating streamlines are asked for, but none is animated in the active view, so the
    // dock asks whether to record the shown one instead.
    QTest::newRow("Yes records this streamline") << true << 4 << QStringList{"Record Scope", "Recording Finished"};
    QTest::newRow("No records nothing") << false << 0 << QStringList{"Record Scope"};
}

void TestStreamlineAnimation::recordScopeQuestion()
{
    QFETCH(bool, yes);
    QFETCH(int, frames);
    QFETCH(QStringList, titles);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    // Animating, but in the other view.
    CMultiLineDrawable *other =
        bench.MakeStreamline(CDocksBench::kSecondViewer, {kAnimationSeed})->GetStreamlineDrawable();
    other->SetAnimated(true);
    // Has to be the same afterwards, since the recording may not move a streamline of another
    // view.
    other->SetAnimationStep(9);
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    // Running beforehand, so that the check at the end covers a recording that has to leave the
    // timer running, as well as the case where No is answered.
    dock.GetAnimationTimer()->start();
    bench.Find<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(1);
    bench.Find<QSpinBox>("m_pAnimRecFramesSB")->setValue(4);

    SMovieSettings settings;
    settings.fileName = QStringLiteral("/tmp/scope.mp4");
    settings.imageSize = QSize(64, 48);
    CStreamlineFrames source;
    source.watched = streamline->GetStreamlineDrawable();
    SStreamlineWriterLog log;
    SSweepRecordServices services;
    services.frames = &source;
    services.makeDialog = [settings] { return std::make_unique<CStreamlineMovieDialog>(true, settings); };
    services.openWriter = [&log](const QByteArray &, int, int width, int height, double, int) {
        return std::unique_ptr<IMovieWriter>(std::make_unique<CStreamlineWriter>(log, width, height));
    };
    services.makeProgress = [](const QString &, const QString &, qint64) {
        return std::unique_ptr<IProgress>(std::make_unique<CStreamlineCancel>(-1));
    };
    dock.SetRecordServices(services);
    bench.Prompts().ClearTranscript();
    // Queued before the click, because the question comes up and is answered while the click is
    // still being handled.
    bench.Prompts().QueueButton(yes ? PromptButton_Yes : PromptButton_No);

    bench.Find<QPushButton>("m_pAnimRecordB")->click();

    QCOMPARE(bench.AskedTitles(), titles);
    QCOMPARE(log.frames.size(), frames);
    QCOMPARE(other->GetAnimationStep(), qint64(9));
    // The streamline was not animated before, and recording it must not leave it so.
    QVERIFY(!streamline->GetStreamlineDrawable()->IsAnimated());
    QVERIFY(dock.GetAnimationTimer()->isActive());
    QVERIFY(bench.Find<QPushButton>("m_pAnimRecordB")->isEnabled());
}

void TestStreamlineAnimation::failedGrabIsReported()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {kAnimationSeed});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    bench.Find<QSpinBox>("m_pAnimRecFramesSB")->setValue(6);

    SMovieSettings settings;
    settings.fileName = QStringLiteral("/tmp/failed.mp4");
    settings.imageSize = QSize(32, 32);
    CStreamlineFrames source;
    // The third grab returns a null image, so two frames are written before the recording gives
    // up.
    source.nullAt = 3;
    SStreamlineWriterLog log;
    SSweepRecordServices services;
    services.frames = &source;
    services.makeDialog = [settings] { return std::make_unique<CStreamlineMovieDialog>(true, settings); };
    services.openWriter = [&log](const QByteArray &, int, int width, int height, double, int) {
        return std::unique_ptr<IMovieWriter>(std::make_unique<CStreamlineWriter>(log, width, height));
    };
    services.makeProgress = [](const QString &, const QString &, qint64) {
        return std::unique_ptr<IProgress>(std::make_unique<CStreamlineCancel>(-1));
    };
    dock.SetRecordServices(services);
    bench.Prompts().ClearTranscript();

    bench.Find<QPushButton>("m_pAnimRecordB")->click();

    QCOMPARE(log.frames.size(), 2);
    // The writer is finished after a failure too, and exactly once.
    QCOMPARE(log.finishes, 1);
    QCOMPARE(bench.AskedTitles(), QStringList{"Recording Failed"});
    // The message names the frames written and the frames asked for, here 2 out of the 6 set in
    // the box.
    QVERIFY(bench.Prompts().Transcript().first().text.contains(QStringLiteral("2 of 6 frames")));
}

QTEST_MAIN(TestStreamlineAnimation)
#include "tst_streamlineanimation.moc"
