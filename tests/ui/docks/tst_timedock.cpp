// The time dock on the real main window: binding to a pane's simulation with
// three saved times (0, 0.5 and 2 at time steps 100, 200 and 400), the three
// Apply operations through the edits, the slider, the unit, interpolation,
// "Disable transient data", stepping and playback ticks (called, never
// waited for) and recording a movie through a scripted dialog, frame source
// and writer.
#include "docksfixture.h"

#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "ui/docks/timedock.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

namespace
{
struct STimeMovieScript
{
    bool accept = true;
    QSize requestedSize{64, 48};
    // One size per grab; the last repeats. An empty size grabs a null image.
    QList<QSize> grabSizes{QSize(64, 48)};
    bool writerOpens = true;
    bool writerFails = false;
    // The grab at which the user presses Cancel; -1 never.
    int cancelAtGrab = -1;
    // What the grabs saw: the pair's time and whether playback ran.
    QList<double> grabbedTimes;
    QList<bool> playingAtGrab;
    QSize writerSize;
    QByteArray writerFile;
    int framesWritten = 0;
    bool finished = false;
    int grabs = 0;
};

STimeMovieScript *g_script = nullptr;
CTimeDock *g_dock = nullptr;
qint64 g_simulationId = -1;

class CTimeMovieDialog : public QDialog, public IMovieDialog
{
public:
    void SetFormats(const QStringList &, const QStringList &) override {}
    void SetDisplayedSizes(const QSize &, const QSize &) override {}
    void SetMovieMode(bool) override {}
    bool Run() override { return g_script->accept; }
    SMovieSettings Settings() const override
    {
        SMovieSettings settings;
        // The name holds letters outside ASCII on purpose, so that recordingFrames can tell
        // whether the dock turned it into bytes with QFile::encodeName on the way to the writer.
        settings.fileName = QStringLiteral("zeit\u00e9\u4e2d.mp4");
        settings.imageSize = g_script->requestedSize;
        return settings;
    }
};

class CTimeFrameSource : public IMovieFrameSource
{
public:
    QSize WindowSize() const override { return QSize(800, 600); }
    QSize ActiveViewSize() const override { return QSize(400, 300); }
    QImage GrabFrame(const SMovieSettings &) override
    {
        // The index is held at the last entry. With three sizes, grab 3 gives min(3, 2) = 2; with
        // the one default size, the index stays 0. The list must not be empty, since the index
        // would then be -1.
        const QSize size = g_script->grabSizes.at(std::min(g_script->grabs, int(g_script->grabSizes.size()) - 1));
        // The comparison comes before the counter goes up, so cancelAtGrab counts from 0 and a
        // value of 2 means the third grab. Cancelling from inside the grab imitates a user who
        // presses the button while a frame is being taken. The progress dialog is found as a child
        // of the dock.
        if (g_script->grabs == g_script->cancelAtGrab) {
            if (QProgressDialog *progress = g_dock->findChild<QProgressDialog *>())
                progress->cancel();
        }
        ++g_script->grabs;
        // The time is read from the simulation manager at the moment of the grab, not from the
        // dock's edits. This shows that the dock had moved the pair's time before it asked for the
        // picture.
        g_script->grabbedTimes.append(
            CSimulationManager::Instance()->GetSimulationTime(CDocksBench::kFirstViewer, g_simulationId, true));
        g_script->playingAtGrab.append(g_dock->IsPlaying());
        // An invalid QSize(), as the "null grab" row uses, counts as empty too and gives the dock
        // a null image to deal with.
        if (size.isEmpty())
            return QImage();
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
};

class CTimeMovieWriter : public IMovieWriter
{
public:
    bool IsOpen() const override { return g_script->writerOpens; }
    bool WriteFrame(const uchar *) override
    {
        // A refused frame returns before the counter, so framesWritten holds the number of
        // accepted frames and not the number of attempts.
        if (g_script->writerFails)
            return false;
        ++g_script->framesWritten;
        return true;
    }
    bool Finish() override
    {
        g_script->finished = true;
        return true;
    }
};

// Installs the scripted recording services for as long as it lives.
class CTimeMovieServices
{
public:
    CTimeMovieServices(STimeMovieScript &script, CTimeDock &dock, qint64 simulationId)
    {
        g_script = &script;
        g_dock = &dock;
        g_simulationId = simulationId;
        m_previous = DialogFactories::Register(QLatin1String(kScreenshotDialogName),
                                               [](QWidget *) { return std::make_unique<CTimeMovieDialog>(); });
        SetMovieFrameSourceFactory([] { return std::make_unique<CTimeFrameSource>(); });
        // The factory notes the file name and the size that the dock asks for. They are later
        // compared with the dialog's file name and with the grab size after the dock's rounding.
        SetSweepMovieWriterFactory([](const QByteArray &file, int, int width, int height, double, int) {
            g_script->writerFile = file;
            g_script->writerSize = QSize(width, height);
            return std::make_unique<CTimeMovieWriter>();
        });
    }
    // The writer and the frame source go back to empty factories, the dialog to the one kept in
    // m_previous. Tests declare the services after the bench, so they are destroyed first, while
    // the dock that g_dock points to still exists. Copying is deleted because a second destructor
    // run would undo the registration twice.
    ~CTimeMovieServices()
    {
        SetSweepMovieWriterFactory(MovieWriterFactory());
        SetMovieFrameSourceFactory(MovieFrameSourceFactory());
        DialogFactories::Register(QLatin1String(kScreenshotDialogName), m_previous);
        g_script = nullptr;
        g_dock = nullptr;
    }
    CTimeMovieServices(const CTimeMovieServices &) = delete;
    CTimeMovieServices &operator=(const CTimeMovieServices &) = delete;

private:
    DialogFactory m_previous;
};

// The bench with the time series and the time dock bound to the first pane.
class CTimeBench
{
public:
    // The times go into the simulation before the dock is bound, so the first binding already
    // finds the whole series. Passing a shorter list gives the cases with no time or one time.
    explicit CTimeBench(const QList<QPair<double, qint64>> &times = {{0.0, 100}, {0.5, 200}, {2.0, 400}})
    {
        for (const auto &time : times)
            bench.Simulation().AddTimeStep(time.first, time.second);
        Bind();
    }
    // Binds the dock to the same pane and simulation again. Tests use it to return from another
    // pane and to make the dock read state that was changed behind its back in the manager.
    void Bind() const { Dock().SetActiveSimulation(CDocksBench::kFirstViewer, bench.SimulationId()); }
    CTimeDock &Dock() const { return *static_cast<CTimeDock *>(&bench.MainDock(CMainWindow::Dock_Time)); }
    CLineEdit *Edit(const char *name) const { return Dock().findChild<CLineEdit *>(QLatin1String(name)); }
    QStringList Column(const char *index, const char *step, const char *time) const
    {
        return {Edit(index)->text(), Edit(step)->text(), Edit(time)->text()};
    }
    QStringList Current() const { return Column("m_pIndexCurE", "m_pStepCurE", "m_pTimeCurE"); }
    QStringList Start() const { return Column("m_pIndexMinE", "m_pStepMinE", "m_pTimeMinE"); }
    QStringList End() const { return Column("m_pIndexMaxE", "m_pStepMaxE", "m_pTimeMaxE"); }
    CRangeCurrentSlider *Slider() const { return Dock().findChild<CRangeCurrentSlider *>("m_pTimeSlider"); }
    QComboBox *Unit() const { return Dock().findChild<QComboBox *>("m_pSkipCB"); }
    QCheckBox *Box(const char *name) const { return Dock().findChild<QCheckBox *>(QLatin1String(name)); }
    QPushButton *Button(const char *name) const { return Dock().findChild<QPushButton *>(QLatin1String(name)); }
    double Time() const
    {
        return CSimulationManager::Instance()->GetSimulationTime(CDocksBench::kFirstViewer, bench.SimulationId(),
                                                                 true);
    }
    // The time is written straight to the manager, past the dock. The new binding afterwards
    // brings the dock's edits and slider in line with it, so a test can start from a known
    // position.
    void SetTime(double time) const
    {
        CSimulationManager::Instance()->SetSimulationTime(CDocksBench::kFirstViewer, bench.SimulationId(), time);
        Bind();
    }
    // Setting the text from code does not emit editingFinished, which a real user's Return or loss
    // of focus would. It is emitted by hand so that the dock applies the value.
    void Type(const char *name, const QString &text) const
    {
        Edit(name)->setText(text);
        emit Edit(name)->editingFinished();
    }
    // A click toggles the box, so it is sent when the state differs. Clicking rather than calling
    // setChecked also emits clicked, as a user's press would.
    void SetInterpolation(bool on) const
    {
        if (Box("m_pInterpCB")->isChecked() != on)
            Box("m_pInterpCB")->click();
    }
    // The text is set without editingFinished. pairSettingsReturn still reads 0.25 back from
    // GetSkip, so the skip needs no separate Apply.
    void SetSkip(double skip) const { Dock().findChild<CLineEdit *>("m_pSkipE")->setText(QString::number(skip)); }
    // The cast holds because the tests run with the scripted prompt service. The transcript lists
    // the messages shown so far, which lets a test check both their number and their wording.
    const QList<CScriptedPromptService::SAsked> &Asked() const
    {
        return static_cast<CScriptedPromptService *>(Prompt::Service())->Transcript();
    }

    CDocksBench bench;
};
} // namespace

class TestTimeDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hiddenWithoutSeveralTimes_data();
    void hiddenWithoutSeveralTimes();
    void newPairStartsInIndex();
    void pairSettingsReturn();
    void typedCurrent_data();
    void typedCurrent();
    void outOfRangeKeepsText();
    void startAndEndMoveTheCurrent();
    void endAtLastFollowsNewTimes();
    void unitRescalesSliderOnly();
    void draggingUpdatesAtRelease();
    void disableTransientData();
    void stepping_data();
    void stepping();
    void singlePositionDoesNothing();
    void tinySkipEnds();
    void fullPrecisionCodes();
    void recordingFrames_data();
    void recordingFrames();
    void recordingSizes();
    void recordingFailures_data();
    void recordingFailures();
    void recordingPausesPlayback();
    void recordingCancelKeepsFrames();
    void recordingWriteFailureReported();
    void recordingFrameCountBound();

private:
    QTemporaryDir m_settingsDir;
};

void TestTimeDock::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestTimeDock::hiddenWithoutSeveralTimes_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("three") << 3 << true;
}

void TestTimeDock::hiddenWithoutSeveralTimes()
{
    QFETCH(int, times);
    QFETCH(bool, shown);
    const QList<QPair<double, qint64>> all{{0.0, 100}, {0.5, 200}, {2.0, 400}};
    CTimeBench b(all.mid(0, times));
    QCOMPARE(b.Dock().isVisible(), shown);
    QCOMPARE(b.Dock().isEnabled(), shown);
    if (shown) {
        // Handle -1 is the lower end of the slider and handle 3 the upper one. In index units
        // three saved times give the range 1 to 3, so positions are counted from 1, not from 0.
        QCOMPARE(b.Slider()->GetHandleValue(-1), 1.0);
        QCOMPARE(b.Slider()->GetHandleValue(3), 3.0);
    }
}

// The end of a new pair is held as kUnsetEnd while the edits show the last saved time, 3 / 400 /
// 2. The marker is what lets the end move along when times are added later, as
// endAtLastFollowsNewTimes checks.
void TestTimeDock::newPairStartsInIndex()
{
    CTimeBench b;
    QCOMPARE(b.Dock().GetUnit(), qint64(CTimeDock::Unit_Index));
    QCOMPARE(b.Dock().GetSkip(), 1.0);
    QCOMPARE(b.Dock().GetStart(), 1.0);
    QCOMPARE(b.Dock().GetEnd(), CTimeDock::kUnsetEnd);
    QVERIFY(!b.Box("m_pInterpCB")->isChecked());
    QCOMPARE(b.Start(), QStringList({"1", "100", "0"}));
    QCOMPARE(b.End(), QStringList({"3", "400", "2"}));
    // No time stored for the pair yet.
    QCOMPARE(b.Current(), QStringList({"1", "100", "-1"}));
}

// Unit, skip and start belong to the pair of pane and simulation. The second pane with the same
// simulation begins with the defaults, and going back to the first pane brings its own values
// back.
void TestTimeDock::pairSettingsReturn()
{
    CTimeBench b;
    b.Unit()->setCurrentIndex(CTimeDock::Unit_PhysicalTime);
    b.SetSkip(0.25);
    b.Type("m_pIndexMinE", "2");
    b.Dock().SetActiveSimulation(CDocksBench::kSecondViewer, b.bench.SimulationId());
    QCOMPARE(b.Dock().GetUnit(), qint64(CTimeDock::Unit_Index));
    QCOMPARE(b.Dock().GetStart(), 1.0);
    b.Bind();
    QCOMPARE(b.Dock().GetUnit(), qint64(CTimeDock::Unit_PhysicalTime));
    QCOMPARE(b.Dock().GetSkip(), 0.25);
    QCOMPARE(b.Start(), QStringList({"2", "200", "0.5"}));
}

void TestTimeDock::typedCurrent_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("interpolate");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<double>("time");
    // The typed time 1.0 lies between the saved times 0.5 and 2. Without interpolation the dock
    // takes the saved time below it, so index, step and time become those of position 2.
    QTest::newRow("time snaps down") << QByteArray("m_pTimeCurE") << "1.0" << false
                                     << QStringList({"2", "200", "0.5"}) << 0.5;
    // With interpolation 1.0 is kept. It lies (1.0 - 0.5) / (2.0 - 0.5) = 1/3 of the way from
    // position 2 to 3, which gives index 2.33333 and time step 200 + 200 / 3 = 266.667.
    QTest::newRow("time interpolated") << QByteArray("m_pTimeCurE") << "1.0" << true
                                       << QStringList({"2.33333", "266.667", "1"}) << 1.0;
    QTest::newRow("index") << QByteArray("m_pIndexCurE") << "3" << false << QStringList({"3", "400", "2"}) << 2.0;
    // 2.9 goes down to position 2 although 3 is nearer: the snap is downwards and not a rounding.
    QTest::newRow("fractional index snaps") << QByteArray("m_pIndexCurE") << "2.9" << false
                                            << QStringList({"2", "200", "0.5"}) << 0.5;
}

void TestTimeDock::typedCurrent()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, text);
    QFETCH(bool, interpolate);
    QFETCH(QStringList, current);
    QFETCH(double, time);
    CTimeBench b;
    b.SetInterpolation(interpolate);
    b.Type(edit.constData(), text);
    QCOMPARE(b.Current(), current);
    QCOMPARE(b.Time(), time);
}

// Index 4 is beyond the three saved times and "abc" is no number. In both cases the time in the
// manager must stay at 0.5. The refused 4 is left in the edit, so the user can correct it.
void TestTimeDock::outOfRangeKeepsText()
{
    CTimeBench b;
    b.SetTime(0.5);
    b.Type("m_pIndexCurE", "4");
    QCOMPARE(b.Edit("m_pIndexCurE")->text(), QStringLiteral("4"));
    QCOMPARE(b.Time(), 0.5);
    b.Type("m_pIndexCurE", "abc");
    QCOMPARE(b.Time(), 0.5);
}

// Moving a bound past the current time drags the time along: a start at index 2 lifts it from 0 to
// 0.5, and an end at 0.5 pulls it down from 2 to 0.5.
void TestTimeDock::startAndEndMoveTheCurrent()
{
    CTimeBench b;
    b.SetTime(0.0);
    b.Type("m_pIndexMinE", "2");
    QCOMPARE(b.Time(), 0.5);
    QCOMPARE(b.Current(), QStringList({"2", "200", "0.5"}));
    b.SetTime(2.0);
    b.Type("m_pTimeMaxE", "0.5");
    QCOMPARE(b.Time(), 0.5);
    QCOMPARE(b.End(), QStringList({"2", "200", "0.5"}));
    // The end was typed as time 0.5 but is held as its index, so 2.0 here means the second
    // position and not the time 2.0.
    QCOMPARE(b.Dock().GetEnd(), 2.0);
}

// The end is first moved to 2 so that it is really set, then typed back to the last index. That
// must return it to kUnsetEnd instead of storing a fixed 3, or the new fourth time would stay
// outside the range.
void TestTimeDock::endAtLastFollowsNewTimes()
{
    CTimeBench b;
    b.Type("m_pIndexMaxE", "2");
    b.Type("m_pIndexMaxE", "3");
    QCOMPARE(b.Dock().GetEnd(), CTimeDock::kUnsetEnd);
    b.bench.Simulation().AddTimeStep(3.0, 800);
    // The step was added directly to the simulation, so the change signal is sent by hand for the
    // dock to refresh its edits.
    emit CSimulationManager::Instance()->SignalSimulationTransientChanged(b.bench.SimulationId());
    QCOMPARE(b.End(), QStringList({"4", "800", "3"}));
}

// Changing the unit gives the slider a new scale, here time steps 100 to 400 with the current
// handle, number 1, at 200. The position itself must not move: the edits and the manager's time
// stay as they were.
void TestTimeDock::unitRescalesSliderOnly()
{
    CTimeBench b;
    b.SetTime(0.5);
    const QStringList current = b.Current();
    b.Unit()->setCurrentIndex(CTimeDock::Unit_TimeStep);
    QCOMPARE(b.Slider()->GetHandleValue(-1), 100.0);
    QCOMPARE(b.Slider()->GetHandleValue(3), 400.0);
    QCOMPARE(b.Slider()->GetHandleValue(1), 200.0);
    QCOMPARE(b.Current(), current);
    QCOMPARE(b.Time(), 0.5);
}

// While the handle is dragged the edits follow, but the manager keeps the old time 0. The
// simulation is moved at the release of handle 1, the current one, which spares the view an update
// for each step of the drag.
void TestTimeDock::draggingUpdatesAtRelease()
{
    CTimeBench b;
    b.SetTime(0.0);
    emit b.Slider()->CurValueChanged(3.0);
    QCOMPARE(b.Current(), QStringList({"3", "400", "2"}));
    QCOMPARE(b.Time(), 0.0);
    emit b.Slider()->HandleReleased(1);
    QCOMPARE(b.Time(), 2.0);
}

void TestTimeDock::disableTransientData()
{
    CTimeBench b;
    b.Button("m_pPlayB")->click();
    QVERIFY(b.Dock().IsPlaying());
    b.Box("m_pTransientCB")->click();
    QVERIFY(!CSimulationManager::Instance()->IsTimeFollowed(CDocksBench::kFirstViewer, b.bench.SimulationId()));
    QVERIFY(!b.Edit("m_pTimeCurE")->isEnabled());
    QVERIFY(!b.Slider()->isEnabled());
    // The tick is called directly in place of the timer. With the pair no longer following time,
    // playback must have ended once the tick has run.
    b.Dock().SlotTimerUpdate();
    QVERIFY(!b.Dock().IsPlaying());
    // The flag shows again at the next binding.
    b.Bind();
    QVERIFY(b.Box("m_pTransientCB")->isChecked());
    QVERIFY(!b.Edit("m_pIndexCurE")->isEnabled());
}

void TestTimeDock::stepping_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("interpolate");
    QTest::addColumn<double>("skip");
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("to");
    QTest::newRow("next") << 0 << false << 1.0 << 0.0 << true << 0.5;
    // The range is a ring for stepping: forward from the last saved time 2 leads to the first, 0,
    // and the next row goes the other way round.
    QTest::newRow("next at the end wraps") << 0 << false << 1.0 << 2.0 << true << 0.0;
    QTest::newRow("last at the start wraps") << 0 << false << 1.0 << 0.0 << false << 2.0;
    // 0.5 + 0.1 = 0.6 would snap down to 0.5 again without interpolation, and the button would
    // seem dead. The step therefore goes on to the neighbouring saved time, 2. The tiny index skip
    // below needs the same rule.
    QTest::newRow("small skip reaches the neighbour") << 2 << false << 0.1 << 0.5 << true << 2.0;
    QTest::newRow("small skip backwards") << 2 << false << 0.1 << 2.0 << false << 0.5;
    QTest::newRow("interpolated by the skip") << 2 << true << 0.25 << 0.5 << true << 0.75;
    QTest::newRow("tiny index skip") << 0 << false << 1e-7 << 0.0 << true << 0.5;
}

void TestTimeDock::stepping()
{
    QFETCH(int, unit);
    QFETCH(bool, interpolate);
    QFETCH(double, skip);
    QFETCH(double, from);
    QFETCH(bool, forward);
    QFETCH(double, to);
    CTimeBench b;
    b.SetInterpolation(interpolate);
    b.Unit()->setCurrentIndex(unit);
    b.SetSkip(skip);
    // SetTime binds the dock again, so the press that follows also relies on interpolation, unit
    // and skip being kept for the pair.
    b.SetTime(from);
    b.Button(forward ? "m_pForwardB" : "m_pBackB")->click();
    QCOMPARE(b.Time(), to);
}

// With start and end both at index 2 there is nowhere to go. Stepping leaves the time alone,
// playback ends by the first tick, and recording takes no picture.
void TestTimeDock::singlePositionDoesNothing()
{
    CTimeBench b;
    b.SetTime(0.5);
    b.Type("m_pIndexMinE", "2");
    b.Type("m_pIndexMaxE", "2");
    b.Button("m_pForwardB")->click();
    b.Button("m_pBackB")->click();
    QCOMPARE(b.Time(), 0.5);
    b.Button("m_pPlayB")->click();
    b.Dock().SlotTimerUpdate();
    QVERIFY(!b.Dock().IsPlaying());
    STimeMovieScript script;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.grabs, 0);
}

void TestTimeDock::tinySkipEnds()
{
    // Adding the skip to the time changes nothing in floating point.
    CTimeBench b({{1000.0, 1}, {1001.0, 2}});
    b.SetInterpolation(true);
    b.Unit()->setCurrentIndex(CTimeDock::Unit_PhysicalTime);
    b.SetSkip(1e-20);
    b.SetTime(1000.0);
    // Neighbouring doubles near 1000 lie about 1e-13 apart, so 1000 + 1e-20 is 1000 again. StepBy
    // must notice that it got nowhere and return false. It is called directly because a button
    // press would hide the result.
    QVERIFY(!b.Dock().StepBy(1e-20));
    QCOMPARE(b.Time(), 1000.0);
}

// With six significant digits the three times all read "1000" and the steps "1e+06". Stepping and
// bounds must therefore work on the saved numbers; a value read back from an edit's text would
// land on the wrong step.
void TestTimeDock::fullPrecisionCodes()
{
    CTimeBench b({{1000.001, 1000001}, {1000.002, 1000002}, {1000.003, 1000003}});
    b.SetTime(1000.001);
    b.Unit()->setCurrentIndex(CTimeDock::Unit_TimeStep);
    b.Button("m_pForwardB")->click();
    QCOMPARE(b.Time(), 1000.002);
    // Leaving the read-only Time Step edit keeps the view where it is.
    emit b.Edit("m_pStepCurE")->editingFinished();
    QCOMPARE(b.Time(), 1000.002);
    b.Type("m_pIndexMinE", "2");
    QCOMPARE(b.Start().at(2), QStringLiteral("1000"));
    // The start is held as an index even while the unit is the time step. Going back from 1000.003
    // then stops at 1000.002, which is still inside the range.
    QCOMPARE(b.Dock().GetStart(), 2.0);
    b.SetTime(1000.003);
    b.Button("m_pBackB")->click();
    QCOMPARE(b.Time(), 1000.002);
}

void TestTimeDock::recordingFrames_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("interpolate");
    QTest::addColumn<double>("skip");
    QTest::addColumn<QList<double>>("times");
    QTest::newRow("every saved time") << 0 << false << 1.0 << QList<double>{0.0, 0.5, 2.0};
    // A skip larger than the range still gives two frames, the start and the end.
    QTest::newRow("skip beyond the range") << 0 << false << 5.0 << QList<double>{0.0, 2.0};
    // The frames lie at 0, 0.75 and 1.5. The next would be 2.25, past the end, so the movie stops
    // short of 2 and no extra frame is added for it.
    QTest::newRow("interpolated time") << 2 << true << 0.75 << QList<double>{0.0, 0.75, 1.5};
    // 2 / 0.3 is about 6.7, which makes seven frames at 0, 0.3, 0.6 up to 1.8. Without
    // interpolation they snap down: two to 0 and five to 0.5. The repeats are kept so that the
    // movie runs at an even pace.
    QTest::newRow("small skip repeats saved times") << 2 << false << 0.3 << QList<double>{0.0, 0.0, 0.5, 0.5, 0.5,
                                                                                          0.5, 0.5};
}

void TestTimeDock::recordingFrames()
{
    QFETCH(int, unit);
    QFETCH(bool, interpolate);
    QFETCH(double, skip);
    QFETCH(QList<double>, times);
    CTimeBench b;
    b.SetInterpolation(interpolate);
    b.Unit()->setCurrentIndex(unit);
    b.SetSkip(skip);
    STimeMovieScript script;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.grabbedTimes.size(), times.size());
    // qFuzzyCompare is of no use when one side is 0, as the first frame's time is, so 1 is added
    // to both sides.
    for (int frame = 0; frame < times.size(); ++frame)
        QVERIFY2(qFuzzyCompare(1.0 + script.grabbedTimes.at(frame), 1.0 + times.at(frame)),
                 qPrintable(QString::number(script.grabbedTimes.at(frame), 'g', 17)));
    QCOMPARE(script.framesWritten, times.size());
    QVERIFY(script.finished);
    QCOMPARE(script.writerFile, QFile::encodeName(QStringLiteral("zeit\u00e9\u4e2d.mp4")));
    // The finished movie is confirmed.
    QCOMPARE(b.Asked().size(), 1);
    QCOMPARE(b.Asked().first().title, QStringLiteral("Recording Finished"));
}

// An odd first grab of 65 x 47 is rounded down to even sides, 64 x 46, for the writer. The 40 x 40
// grab is too small for that and is left out, but the recording goes on and the third frame is
// written.
void TestTimeDock::recordingSizes()
{
    CTimeBench b;
    STimeMovieScript script;
    script.grabSizes = {QSize(65, 47), QSize(40, 40), QSize(65, 47)};
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.writerSize, QSize(64, 46));
    QCOMPARE(script.framesWritten, 2);
    QVERIFY(script.finished);
}

void TestTimeDock::recordingFailures_data()
{
    QTest::addColumn<QSize>("grab");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QString>("message");
    QTest::newRow("null grab") << QSize() << true << QSize(64, 48) << "Could not capture the view for recording.";
    // A width of 1 rounds down to 0 even pixels, so this grab counts as a failed capture just like
    // the null one.
    QTest::newRow("tiny grab") << QSize(1, 48) << true << QSize(64, 48)
                               << "Could not capture the view for recording.";
    QTest::newRow("encoder") << QSize(64, 48) << false << QSize(64, 48)
                             << "Could not initialize the video encoder for the chosen format.";
    // A size whose buffer the image code refuses; the grab itself stays small.
    QTest::newRow("buffer") << QSize(64, 48) << true << QSize(0x20000000, 2)
                            << "Could not allocate memory for the recording buffer.\nTry a smaller image size.";
}

void TestTimeDock::recordingFailures()
{
    QFETCH(QSize, grab);
    QFETCH(bool, opens);
    QFETCH(QSize, requested);
    QFETCH(QString, message);
    CTimeBench b;
    STimeMovieScript script;
    script.grabSizes = {grab};
    script.writerOpens = opens;
    // The requested size reaches the dock through the dialog's settings, apart from the grab size.
    // In the "buffer" row a line of 536870912 pixels at four bytes each takes 2147483648 bytes,
    // one more than a 32-bit int can hold.
    script.requestedSize = requested;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.framesWritten, 0);
    QVERIFY(!script.finished);
    QCOMPARE(b.Asked().size(), 1);
    QCOMPARE(b.Asked().first().title, QStringLiteral("Recording"));
    QCOMPARE(b.Asked().first().text, message);
}

// Playback must stand still during the grabs, since a tick in between would move the time away
// from the frame being taken. Afterwards it has to run again as the user left it.
void TestTimeDock::recordingPausesPlayback()
{
    CTimeBench b;
    b.Button("m_pPlayB")->click();
    STimeMovieScript script;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.playingAtGrab, QList<bool>({false, false, false}));
    QVERIFY(b.Dock().IsPlaying());
}

void TestTimeDock::recordingCancelKeepsFrames()
{
    CTimeBench b;
    b.Unit()->setCurrentIndex(CTimeDock::Unit_PhysicalTime);
    b.SetSkip(0.25);
    STimeMovieScript script;
    // 0 to 2 by 0.25 would make nine frames; cancelling at grab 2 leaves three.
    script.cancelAtGrab = 2;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    // Frame 2 was grabbed as Cancel came; the loop ends before frame 3.
    QCOMPARE(script.grabs, 3);
    QCOMPARE(script.framesWritten, 3);
    QVERIFY(script.finished);
    // The frames kept make a movie, confirmed as any finished one.
    QCOMPARE(b.Asked().size(), 1);
    QCOMPARE(b.Asked().first().title, QStringLiteral("Recording Finished"));
}

void TestTimeDock::recordingWriteFailureReported()
{
    CTimeBench b;
    STimeMovieScript script;
    script.writerFails = true;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    // The first frame's failure ends the recording and is said.
    QCOMPARE(script.grabs, 1);
    // The writer is finished even after a refused frame, so it is closed properly. The message
    // title differs from the "Recording" used when no frame could be started.
    QVERIFY(script.finished);
    QCOMPARE(b.Asked().size(), 1);
    QCOMPARE(b.Asked().first().title, QStringLiteral("Recording Failed"));
}

// The count is the number of skips that fit in the range plus one, but at least two. A skip of
// 1e-12 would mean two million million frames; the answer -1 marks that as refused, and the dock
// then shows a message before any grab.
void TestTimeDock::recordingFrameCountBound()
{
    QCOMPARE(CTimeDock::RecordingFrameCount(0.0, 2.0, 1.0), qint64(3));
    QCOMPARE(CTimeDock::RecordingFrameCount(0.0, 2.0, 5.0), qint64(2));
    QCOMPARE(CTimeDock::RecordingFrameCount(0.0, 2.0, 1e-12), qint64(-1));
    CTimeBench b;
    b.SetSkip(1e-12);
    STimeMovieScript script;
    const CTimeMovieServices services(script, b.Dock(), b.bench.SimulationId());
    b.Button("m_pRecordB")->click();
    QCOMPARE(script.grabs, 0);
    QCOMPARE(b.Asked().size(), 1);
    QCOMPARE(b.Asked().first().title, QStringLiteral("Recording"));
}

// The test class is defined in this .cpp file, so the moc output has to be included at the end for
// its slots to be found.
QTEST_MAIN(TestTimeDock)
#include "tst_timedock.moc"
