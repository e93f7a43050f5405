// Sweeping from the surface and coordinate-surface docks on the real main
// window: the ticks of the 33 ms timer, the transport buttons under both
// scopes, the sweep bounds, closing the dock, the seamless-loop form and the
// targets a recording collects. The timer is never waited for: the tests
// call the tick slot and read the timer.
#include "docksfixture.h"

#include "core/prompt.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace
{
// Every sweep list empty, whatever a failed test left.
void ClearSweepLists()
{
    // The lists are reached through the classes, not through a bench, so entries would carry over
    // from one test to the next.
    CSurfaceSelectable::SweepingSurfaces().clear();
    CCoordinateSurfaceSelectable::AnimatingSurfaces().clear();
}

// The screenshot dialog in movie mode, accepted with fixed settings; what
// happens while it is open is the caller's.
class CSweepMovieDialog : public QDialog, public IMovieDialog
{
public:
    CSweepMovieDialog() = default;
    explicit CSweepMovieDialog(const std::function<void()> &whileOpen) : m_whileOpen(whileOpen) {}
    void SetFormats(const QStringList &, const QStringList &) override {}
    void SetDisplayedSizes(const QSize &, const QSize &) override {}
    void SetMovieMode(bool) override {}
    // Calls the hook and accepts at once, with no event loop of its own, so a click on Record runs
    // to its end before the test goes on.
    bool Run() override
    {
        // The dialog made without a hook holds an empty function, and calling that would throw.
        if (m_whileOpen)
            m_whileOpen();
        return true;
    }
    SMovieSettings Settings() const override
    {
        SMovieSettings settings;
        settings.fileName = QStringLiteral("sweep.mp4");
        settings.imageSize = QSize(64, 48);
        settings.activeViewOnly = false;
        return settings;
    }

private:
    std::function<void()> m_whileOpen;
};

// Keeps no bytes; at each frame looks at the dock as the user would.
class CDockWatchingWriter : public IMovieWriter
{
public:
    explicit CDockWatchingWriter(const std::function<void()> &atFrame) : m_atFrame(atFrame) {}
    bool IsOpen() const override { return true; }
    // Runs the test's look at the dock in the middle of the recording, between two frames. True
    // lets the recording go on.
    bool WriteFrame(const uchar *) override
    {
        m_atFrame();
        return true;
    }
    bool Finish() override { return true; }

private:
    // Called without a check, so a test with nothing to watch passes an empty lambda.
    std::function<void()> m_atFrame;
};

// A block 101 nodes long in I, so that an I sweep spans 1..101.
struct SSurfaceSweepBench
{
    CDocksBench bench{IVector3D(101, 3, 3)};
    CSurfaceSelectable *surface = nullptr;

    // Makes a surface at I = 1 and opens it in the dock, which takes over its sweep range; the
    // tests find 101 in the upper bound's box.
    SSurfaceSweepBench()
    {
        surface = bench.MakeSurface(CDocksBench::kFirstViewer, 0, 1);
        bench.Dock().SlotSelectableDoubleClicked(surface);
    }
    CSweepDockControls &Sweep() const { return bench.Dock().GetSweepControls(); }
    qint64 Index() const { return surface->GetPosition(0); }
};

// The plane x = 5 through a block spanning x 0..10.
struct SSectionSweepBench
{
    CDocksBench bench{IVector3D(11, 5, 3)};
    CCoordinateSurfaceSelectable *surface = nullptr;

    // The simulation returns only an id, so the object is fetched from the manager. A constructor
    // can't report failure: the pointer stays null if the id or class doesn't fit, and the tests
    // check it first.
    SSectionSweepBench()
    {
        const qint64 id = bench.Simulation().CreateCoordinateSurface(CDocksBench::kFirstViewer, true);
        surface = dynamic_cast<CCoordinateSurfaceSelectable *>(
            CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
        if (surface)
            Dock().SlotSelectableDoubleClicked(surface);
    }
    CCoordinateSurfaceDataDock &Dock() const
    {
        // The cast isn't checked at run time; it rests on the window keeping this class of dock
        // under that number.
        return *static_cast<CCoordinateSurfaceDataDock *>(
            bench.Window().GetMainDock(CMainWindow::Dock_CoordinateSurface));
    }
    CSweepDockControls &Sweep() const { return Dock().GetSweepControls(); }
    // Read from the intersector rather than from the dock, so the tests see the real plane and not
    // what is displayed.
    double Distance() const { return surface->GetIntersector()->GetOffset(); }
};
} // namespace

// Each test builds its own bench as a local, so the bench is already gone when cleanup() runs.
// Only the static sweep lists have to be emptied around it.
class TestDockSweeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void surfaceTicks_data();
    void surfaceTicks();
    void sectionTicks_data();
    void sectionTicks();
    void oneRedrawPerViewer();
    void pauseAndPlay_data();
    void pauseAndPlay();
    void backKeepsComboOnSurface();
    void backRefreshesSection();
    void surfaceBoundsRefused();
    void sectionBounds_data();
    void sectionBounds();
    void directionResetsBoundsAtOnce();
    void sectionBoundsFollowPlaneRange_data();
    void sectionBoundsFollowPlaneRange();
    void closing_data();
    void closing();
    void deletedSurfaceStopsTimer();
    void seamlessLoopDisablesFrames();
    void recordTargets_data();
    void recordTargets();
    void recordingHoldsTheTimer();
    void sectionRecordScope_data();
    void sectionRecordScope();
    void recordWarnsWhenNothingCanSweep_data();
    void recordWarnsWhenNothingCanSweep();

private:
    QTemporaryDir m_settingsDir;
};

void TestDockSweeps::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestDockSweeps::init()
{
    ClearSweepLists();
}

void TestDockSweeps::cleanup()
{
    ClearSweepLists();
}

void TestDockSweeps::surfaceTicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("animateShown");

    // 1, 5, 9, 13.
    QTest::newRow("loop adds four a tick") << 0 << 1 << 3 << 13 << 1;
    // 97, 101, then 105, which is 4 past the end. It goes on as 5, because both ends count as the
    // same place in a loop.
    QTest::newRow("loop goes on from the start") << 0 << 97 << 2 << 5 << 1;
    // 97, 101 and back to 97. The combo box then shows entry 2, backwards.
    QTest::newRow("ping-pong turns at the end") << 1 << 97 << 2 << 97 << 2;
}

void TestDockSweeps::surfaceTicks()
{
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, ticks);
    QFETCH(int, index);
    QFETCH(int, animateShown);

    SSurfaceSweepBench sweep;
    QVERIFY(sweep.bench.IsValid());
    QCOMPARE(sweep.bench.Dock().AnimMaxEdit()->value(), 101);
    // Set before the sweep is started, so the first tick counts from here.
    sweep.surface->SetPosition(0, start);
    sweep.Sweep().m_pAnimSweepModeCB->setCurrentIndex(mode);
    // Choosing the forward entry puts the surface in the sweep list and starts the timer.
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    QVERIFY(sweep.Sweep().Timer().isActive());
    QCOMPARE(sweep.Sweep().Timer().interval(), 33);
    for (int i = 0; i < ticks; ++i)
        sweep.bench.Dock().SlotAnimTimerUpdate();
    QCOMPARE(sweep.Index(), qint64(index));
    // Refreshed by hand before the combo box is read; on the section dock the tick does this
    // itself.
    sweep.bench.Dock().SlotRefreshAll();
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), animateShown);
}

void TestDockSweeps::sectionTicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("animateShown");

    // A tick moves the plane by 0.4: 9.8 becomes 10.2, which is 0.2 past the end and so 0.2 from
    // the start.
    QTest::newRow("loop wraps") << 0 << 0.0 << 10.0 << 0.2 << 1;
    // The same 10.2 is mirrored at 10 to 9.8, and the direction turns.
    QTest::newRow("ping-pong reflects") << 1 << 0.0 << 10.0 << 9.8 << 2;
    // With equal bounds there is nothing to sweep. The plane stays at 9.8, though that lies
    // outside them, and the direction is kept.
    QTest::newRow("no range no move") << 0 << 4.0 << 4.0 << 9.8 << 1;
}

void TestDockSweeps::sectionTicks()
{
    QFETCH(int, mode);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, distance);
    QFETCH(int, animateShown);

    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    QCOMPARE(sweep.surface->Sweep().lowerBound, 0.0);
    QCOMPARE(sweep.surface->Sweep().upperBound, 10.0);
    // The plane and its bounds are set on the surface, past the dock, so that each row starts from
    // exact values.
    sweep.surface->GetIntersector()->SetOffset(9.8);
    sweep.surface->Sweep().lowerBound = min;
    sweep.surface->Sweep().upperBound = max;
    sweep.Sweep().m_pAnimSweepModeCB->setCurrentIndex(mode);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    sweep.Dock().SlotAnimTimerUpdate();
    // Wrapping and mirroring leave rounding errors in the last digits, hence the tolerance.
    QVERIFY(qAbs(sweep.Distance() - distance) < 1e-9);
    // The move refreshed the dock: combo box and distance edit follow.
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), animateShown);
    QCOMPARE(sweep.Dock().findChild<QLineEdit *>(QStringLiteral("m_pPlaneCurE"))->text().toDouble(), distance);
}

// Moves three surfaces with one tick, two of them in the first viewer. The redraw has to be made
// once per viewer after the moves, not once per surface.
void TestDockSweeps::oneRedrawPerViewer()
{
    SSurfaceSweepBench sweep;
    CSurfaceSelectable *second = sweep.bench.MakeSurface(CDocksBench::kFirstViewer, 0, 1);
    CSurfaceSelectable *other = sweep.bench.MakeSurface(CDocksBench::kSecondViewer, 0, 1);
    for (CSurfaceSelectable *surface : {second, other}) {
        // These two are never opened in the dock, so their upper bound is given by hand.
        surface->Sweep().upperBound = 101;
        surface->SetAnimating(true);
    }
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    // Read after the sweep has started, so redraws from the preparation don't count.
    const int first = sweep.bench.Redraws(0);
    const int secondPane = sweep.bench.Redraws(1);
    sweep.bench.Dock().SlotAnimTimerUpdate();
    QCOMPARE(sweep.bench.Redraws(0) - first, 1);
    QCOMPARE(sweep.bench.Redraws(1) - secondPane, 1);
    // The tick moves the whole list, from 1 to 5, and not only the surface the dock shows.
    QCOMPARE(second->GetPosition(0), qint64(5));
    QCOMPARE(other->GetPosition(0), qint64(5));
}

void TestDockSweeps::pauseAndPlay_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("animating");
    QTest::addColumn<qint64>("afterPause");
    QTest::addColumn<bool>("stillListed");

    // Scope this surface: back to the start, out of the list.
    QTest::newRow("this surface") << 0 << true << qint64(1) << false;
    // Scope all: everything stays where it stood.
    QTest::newRow("all animating") << 1 << true << qint64(9) << true;
}

// Pauses after two ticks and plays again, under either scope. In both cases the timer stops and
// the combo box goes to its first entry; the scope decides the surface's place and whether it
// stays in the list.
void TestDockSweeps::pauseAndPlay()
{
    QFETCH(int, scope);
    QFETCH(bool, animating);
    QFETCH(qint64, afterPause);
    QFETCH(bool, stillListed);

    SSurfaceSweepBench sweep;
    sweep.Sweep().m_pAnimRecScopeCB->setCurrentIndex(scope);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(animating ? 1 : 0);
    sweep.bench.Dock().SlotAnimTimerUpdate();
    sweep.bench.Dock().SlotAnimTimerUpdate();
    QTest::mouseClick(sweep.Sweep().m_pAnimPauseB, Qt::LeftButton);
    QCOMPARE(sweep.Index(), afterPause);
    QCOMPARE(sweep.surface->Sweep().sweeping, stillListed);
    QVERIFY(!sweep.Sweep().Timer().isActive());
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), 0);
    // The combo box no longer tells the direction, so the last choice is kept apart for Play to
    // take up.
    QCOMPARE(sweep.Sweep().LastAnimateChoice(), 1);

    QTest::mouseClick(sweep.Sweep().m_pAnimPlayB, Qt::LeftButton);
    QVERIFY(sweep.Sweep().Timer().isActive());
    // Play puts the surface back if Pause took it out of the list.
    QVERIFY(sweep.surface->Sweep().sweeping);
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), 1);
    sweep.bench.Dock().SlotAnimTimerUpdate();
    // Play resumes where the sweep stood.
    QCOMPARE(sweep.Index(), afterPause + 4);
}

void TestDockSweeps::backKeepsComboOnSurface()
{
    SSurfaceSweepBench sweep;
    sweep.surface->SetPosition(0, 50);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    sweep.Sweep().m_pAnimRecSkipSB->setValue(2);
    QTest::mouseClick(sweep.Sweep().m_pAnimBackB, Qt::LeftButton);
    // The skip multiplies the step: 50 less 2 times 4.
    QCOMPARE(sweep.Index(), qint64(42));
    QVERIFY(!sweep.surface->Sweep().forward);
    QVERIFY(!sweep.Sweep().Timer().isActive());
    // Only the stored direction has turned. This dock isn't refreshed by the move, so its combo
    // box still shows forwards and the timer stays stopped.
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), 1);
}

// The counterpart of the surface test above: here the step back refreshes the dock, and so both
// the timer and the combo box end differently.
void TestDockSweeps::backRefreshesSection()
{
    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    QTest::mouseClick(sweep.Sweep().m_pAnimBackB, Qt::LeftButton);
    // 5 less one step of 0.4.
    QVERIFY(qAbs(sweep.Distance() - 4.6) < 1e-9);
    // The move refreshed the dock, which restarts the timer.
    QVERIFY(sweep.Sweep().Timer().isActive());
    QCOMPARE(sweep.Sweep().m_pAnimateCB->currentIndex(), 2);
}

void TestDockSweeps::surfaceBoundsRefused()
{
    SSurfaceSweepBench sweep;
    QSpinBox *min = sweep.bench.Dock().AnimMinEdit();
    QSpinBox *max = sweep.bench.Dock().AnimMaxEdit();
    // The upper bound goes first; each change is checked against the other bound as it stands at
    // that moment.
    max->setValue(40);
    min->setValue(30);
    QCOMPARE(sweep.surface->Sweep().lowerBound, qint64(30));
    QCOMPARE(sweep.surface->Sweep().upperBound, qint64(40));
    min->setValue(41);
    QCOMPARE(sweep.surface->Sweep().lowerBound, qint64(30));
    // A refused value is replaced by the stored bound, so the box never goes on showing a number
    // that isn't in force.
    QCOMPARE(min->value(), 30);
    QCOMPARE(max->value(), 40);
    // The same from the other side: 29 is below the lower bound of 30.
    max->setValue(29);
    QCOMPARE(sweep.surface->Sweep().upperBound, qint64(40));
    QCOMPARE(max->value(), 40);
}

// The first two columns are put on the surface beforehand, the third picks the field to type in,
// and the last two are the bounds expected afterwards.
void TestDockSweeps::sectionBounds_data()
{
    QTest::addColumn<double>("presetLower");
    QTest::addColumn<double>("presetUpper");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upperBound");

    // A value outside the plane's range 0..10 is cut to it, so 25 gives 10.
    QTest::newRow("max beyond the slider") << 0.0 << 10.0 << true << "25" << 0.0 << 10.0;
    QTest::newRow("max inside") << 0.0 << 10.0 << true << "7.5" << 0.0 << 7.5;
    // 2 lies inside the range but below the other bound; it is refused and not moved up to 3.
    QTest::newRow("max below min refused") << 3.0 << 10.0 << true << "2" << 3.0 << 10.0;
    QTest::newRow("unreadable max") << 0.0 << 10.0 << true << "abc" << 0.0 << 10.0;
    // Refused in the same way: 8 isn't cut down to the upper bound of 6.
    QTest::newRow("min above max refused") << 0.0 << 6.0 << false << "8" << 0.0 << 6.0;
    // Cut to 0 first and then compared with 6, so it is accepted.
    QTest::newRow("min below the slider") << 0.0 << 6.0 << false << "-4" << 0.0 << 6.0;
    QTest::newRow("min inside") << 0.0 << 6.0 << false << "2" << 2.0 << 6.0;
}

void TestDockSweeps::sectionBounds()
{
    QFETCH(double, presetLower);
    QFETCH(double, presetUpper);
    QFETCH(bool, upper);
    QFETCH(QString, typed);
    QFETCH(double, lower);
    QFETCH(double, upperBound);

    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    // Set past the dock, whose fields still show 0 and 10 until the edit ends.
    sweep.surface->Sweep().lowerBound = presetLower;
    sweep.surface->Sweep().upperBound = presetUpper;
    QLineEdit *edit = upper ? sweep.Dock().AnimMaxEdit() : sweep.Dock().AnimMinEdit();
    edit->setText(typed);
    emit edit->editingFinished();
    QCOMPARE(sweep.surface->Sweep().lowerBound, lower);
    QCOMPARE(sweep.surface->Sweep().upperBound, upperBound);
    // Both fields are written anew, the one not typed in as well: in the row with a lower bound of
    // 3 it has to show 3, though the dock was never told.
    QCOMPARE(sweep.Dock().AnimMinEdit()->text(), QString::number(lower, 'g', 6));
    QCOMPARE(sweep.Dock().AnimMaxEdit()->text(), QString::number(upperBound, 'g', 6));
}

void TestDockSweeps::sectionBoundsFollowPlaneRange_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("shownLower");
    QTest::addColumn<double>("shownUpper");

    QTest::newRow("inside kept") << true << 2.0 << 7.0 << 2.0 << 7.0;
    QTest::newRow("narrowed into the range") << true << -4.0 << 25.0 << 0.0 << 10.0;
    // 12 is cut to 10 and -3 to 0, which leaves the bounds the wrong way round; they are then
    // exchanged.
    QTest::newRow("clamped then ordered") << true << 12.0 << -3.0 << 0.0 << 10.0;
    // While boundsSet is false the stored numbers mean nothing, so 3 and 4 give way to the whole
    // range.
    QTest::newRow("first time the whole range") << false << 3.0 << 4.0 << 0.0 << 10.0;
}

void TestDockSweeps::sectionBoundsFollowPlaneRange()
{
    QFETCH(bool, set);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, shownLower);
    QFETCH(double, shownUpper);

    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    sweep.surface->Sweep().boundsSet = set;
    sweep.surface->Sweep().lowerBound = lower;
    sweep.surface->Sweep().upperBound = upper;
    sweep.Dock().RefreshPlaneRange();
    // Set from now on, so that the next refresh keeps the user's bounds instead of taking the
    // whole range again.
    QVERIFY(sweep.surface->Sweep().boundsSet);
    QCOMPARE(sweep.surface->Sweep().lowerBound, shownLower);
    QCOMPARE(sweep.surface->Sweep().upperBound, shownUpper);
    QCOMPARE(sweep.Dock().AnimMaxEdit()->text(), QString::number(shownUpper, 'g', 6));
}

void TestDockSweeps::directionResetsBoundsAtOnce()
{
    SSurfaceSweepBench sweep;
    sweep.bench.Dock().AnimMaxEdit()->setValue(50);
    sweep.bench.Dock().AnimDirectionBox()->setCurrentIndex(2);
    QCOMPARE(sweep.surface->GetDirection(), 2);
    QCOMPARE(sweep.surface->Sweep().lowerBound, qint64(1));
    // The block has 3 nodes in that direction. The bounds are new without a tick or a refresh in
    // between.
    QCOMPARE(sweep.surface->Sweep().upperBound, qint64(3));
    QCOMPARE(sweep.bench.Dock().AnimMaxEdit()->value(), 3);
}

// The last two columns are what is expected after closing: whether the dock's own surface still
// sweeps, and whether the timer runs.
void TestDockSweeps::closing_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("otherSweeps");
    QTest::addColumn<bool>("sweeping");
    QTest::addColumn<bool>("timer");

    QTest::newRow("kept") << true << false << true << true;
    QTest::newRow("stopped, nothing else") << false << false << false << false;
    QTest::newRow("stopped, another sweeps") << false << true << false << true;
}

void TestDockSweeps::closing()
{
    QFETCH(bool, keep);
    QFETCH(bool, otherSweeps);
    QFETCH(bool, sweeping);
    QFETCH(bool, timer);

    SSurfaceSweepBench sweep;
    if (otherSweeps) {
        CSurfaceSelectable *other = sweep.bench.MakeSurface(CDocksBench::kSecondViewer, 0, 1);
        // Another viewer's surface keeps the timer alive too, because the timer serves the whole
        // list.
        other->Sweep().upperBound = 101;
        other->SetAnimating(true);
    }
    sweep.Sweep().m_pKeepAnimOnCloseCB->setChecked(keep);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    sweep.bench.Dock().SlotAnimTimerUpdate();
    sweep.bench.Dock().CloseDock();
    QCOMPARE(sweep.surface->Sweep().sweeping, sweeping);
    // The tick has moved the surface to 5. Kept, it stays there; stopped, it goes back to 1, where
    // the sweep began.
    QCOMPARE(sweep.Index(), qint64(sweeping ? 5 : 1));
    QCOMPARE(sweep.Sweep().Timer().isActive(), timer);
    if (keep) {
        // The closed dock still moves the surface on, from 5 to 9.
        sweep.bench.Dock().SlotAnimTimerUpdate();
        QCOMPARE(sweep.Index(), qint64(9));
    }
}

void TestDockSweeps::deletedSurfaceStopsTimer()
{
    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    QVERIFY(sweep.Sweep().Timer().isActive());
    CCoordinateSurfaceSelectable *surface = sweep.surface;
    // Dropped before the deletion, so the bench keeps no pointer to a deleted object.
    sweep.surface = nullptr;
    CSelectableManager::Instance()->DeleteSelectable(surface, true);
    // No event loop runs here, so a deletion put off with deleteLater() has to be carried out by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(CCoordinateSurfaceSelectable::AnimatingSurfaces().isEmpty());
    sweep.Dock().SlotAnimTimerUpdate();
    // The tick finds the list empty, so there is nothing left for the timer to move.
    QVERIFY(!sweep.Sweep().Timer().isActive());
}

// The length of a seamless loop follows from the bounds and the step, so a frame count has no say
// while the box is ticked.
void TestDockSweeps::seamlessLoopDisablesFrames()
{
    SSurfaceSweepBench sweep;
    QWidget *frames = sweep.Sweep().m_pAnimRecFramesSB;
    QWidget *label = sweep.Sweep().m_pAnimRecFramesT;
    sweep.Sweep().m_pAnimRecLoopCB->setChecked(true);
    QVERIFY(!frames->isEnabled());
    QVERIFY(!label->isEnabled());
    sweep.Sweep().m_pAnimRecLoopCB->setChecked(false);
    QVERIFY(frames->isEnabled());
    QVERIFY(label->isEnabled());
}

void TestDockSweeps::recordTargets_data()
{
    QTest::addColumn<bool>("allInView");
    QTest::addColumn<bool>("othersAnimate");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("targets");
    QTest::addColumn<QStringList>("titles");

    // Others are sweeping, but this scope takes the dock's surface alone and asks nothing.
    QTest::newRow("this surface") << false << true << int(PromptButton_Yes) << 1 << QStringList();
    // Two of the three sweeping surfaces are in the first viewer. The third is in another one, and
    // the dock's own surface isn't animating.
    QTest::newRow("all in view") << true << true << int(PromptButton_Yes) << 2 << QStringList();
    // An empty scope leads to a question instead of an empty movie: Yes falls back to the dock's
    // surface, No leaves the list empty.
    QTest::newRow("none animating, yes") << true << false << int(PromptButton_Yes) << 1
                                         << QStringList{QStringLiteral("Record Scope")};
    QTest::newRow("none animating, no") << true << false << int(PromptButton_No) << 0
                                        << QStringList{QStringLiteral("Record Scope")};
}

// Calls the collecting function directly, without dialog or recording, and compares the number of
// targets and the questions asked.
void TestDockSweeps::recordTargets()
{
    QFETCH(bool, allInView);
    QFETCH(bool, othersAnimate);
    QFETCH(int, answer);
    QFETCH(int, targets);
    QFETCH(QStringList, titles);

    SSurfaceSweepBench sweep;
    if (othersAnimate) {
        for (qint64 viewer : {CDocksBench::kFirstViewer, CDocksBench::kFirstViewer, CDocksBench::kSecondViewer}) {
            CSurfaceSelectable *other = sweep.bench.MakeSurface(viewer, 0, 1);
            other->Sweep().upperBound = 101;
            other->SetAnimating(true);
        }
    }
    CScriptedPromptService prompts;
    IPromptService *previous = Prompt::Install(&prompts);
    // Queued in every row; where nothing is asked it simply stays unused in the local service.
    prompts.QueueButton(PromptButton_e(answer));
    SSweepRecordContext context;
    context.viewerId = CDocksBench::kFirstViewer;
    context.allInView = allInView;
    const SweepTargetList list = BuildSurfaceSweepTargets(context, CDocksBench::kFirstViewer,
                                                          sweep.bench.SimulationId(),
                                                          sweep.surface->GetSelectableId());
    Prompt::Install(previous);
    QCOMPARE(int(list.size()), targets);
    QStringList asked;
    for (const CScriptedPromptService::SAsked &question : prompts.Transcript())
        asked.append(question.title);
    QCOMPARE(asked, titles);
}

// Records one loop while the sweep is running. At every frame the dock is refreshed, which would
// normally start the timer again, and its state is noted.
void TestDockSweeps::recordingHoldsTheTimer()
{
    SSurfaceSweepBench sweep;
    CSurfaceDataDock &dock = sweep.bench.Dock();
    // Away from the lower bound, to show that the recording starts at 1 nevertheless and brings
    // the surface back afterwards.
    sweep.surface->SetPosition(0, 21);
    sweep.Sweep().m_pAnimateCB->setCurrentIndex(1);
    sweep.Sweep().m_pAnimRecLoopCB->setChecked(true);
    const DialogFactory previous = DialogFactories::Register(
        QLatin1String(kScreenshotDialogName), [](QWidget *) { return std::make_unique<CSweepMovieDialog>(); });
    int frames = 0;
    int timerRestarted = 0;
    int recordEnabled = 0;
    QList<qint64> indices;
    // The lambdas hold references to locals of this test, so the factory has to be replaced again
    // before the test returns.
    SetSweepMovieWriterFactory([&](const QByteArray &, int, int, int, double, int) {
        return std::make_unique<CDockWatchingWriter>([&] {
            ++frames;
            indices.append(sweep.Index());
            // The refresh a user could cause while recording. A timer running again here would
            // move the surface between frames.
            dock.SlotRefreshAll();
            timerRestarted += sweep.Sweep().Timer().isActive() ? 1 : 0;
            recordEnabled += sweep.Sweep().m_pAnimRecordB->isEnabled() ? 1 : 0;
        });
    });
    // The whole recording happens inside this click.
    QTest::mouseClick(sweep.Sweep().m_pAnimRecordB, Qt::LeftButton);
    SetSweepMovieWriterFactory(MovieWriterFactory());
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), previous);

    // One Loop pass at speed 8 with frame skip 1, from the lower bound.
    QCOMPARE(frames, 25);
    QCOMPARE(indices.first(), qint64(1));
    QCOMPARE(indices.at(1), qint64(5));
    QCOMPARE(timerRestarted, 0);
    QCOMPARE(recordEnabled, 0);
    // Afterwards the timer runs again, as it ran, and the surface is back.
    QVERIFY(sweep.Sweep().Timer().isActive());
    QVERIFY(sweep.Sweep().m_pAnimRecordB->isEnabled());
    QVERIFY(!sweep.Sweep().IsRecording());
    QCOMPARE(sweep.Index(), qint64(21));
    QVERIFY(sweep.surface->Sweep().sweeping);
}

void TestDockSweeps::sectionRecordScope_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("frames");

    QTest::newRow("yes records the dock's section") << int(PromptButton_Yes) << 3;
    QTest::newRow("no ends without a message") << int(PromptButton_No) << 0;
}

// Scope all is chosen while nothing sweeps, so Record first asks whether to take the dock's
// section alone.
void TestDockSweeps::sectionRecordScope()
{
    QFETCH(int, answer);
    QFETCH(int, frames);

    SSectionSweepBench sweep;
    QVERIFY(sweep.surface);
    sweep.Sweep().m_pAnimRecScopeCB->setCurrentIndex(1);
    sweep.Sweep().m_pAnimRecFramesSB->setValue(3);
    CScriptedPromptService prompts;
    IPromptService *previousPrompts = Prompt::Install(&prompts);
    // Answers the scope question, the first box to appear.
    prompts.QueueButton(PromptButton_e(answer));
    const DialogFactory previous = DialogFactories::Register(
        QLatin1String(kScreenshotDialogName), [](QWidget *) { return std::make_unique<CSweepMovieDialog>(); });
    int written = 0;
    QList<double> distances;
    SetSweepMovieWriterFactory([&](const QByteArray &, int, int, int, double, int) {
        return std::make_unique<CDockWatchingWriter>([&] {
            ++written;
            // The plane's distance at each frame, for the check of the steps below.
            distances.append(sweep.Distance());
        });
    });
    QTest::mouseClick(sweep.Sweep().m_pAnimRecordB, Qt::LeftButton);
    SetSweepMovieWriterFactory(MovieWriterFactory());
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), previous);
    Prompt::Install(previousPrompts);

    QCOMPARE(written, frames);
    QStringList asked;
    for (const CScriptedPromptService::SAsked &question : prompts.Transcript())
        asked.append(question.title);
    // A recorded movie is confirmed.
    QStringList expected{QStringLiteral("Record Scope")};
    if (frames > 0)
        expected << QStringLiteral("Recording Finished");
    QCOMPARE(asked, expected);
    if (frames > 0) {
        // From the lower bound, 0.4 a frame.
        QVERIFY(qAbs(distances.at(0) - 0.0) < 1e-9);
        // The third frame, two steps after 0.
        QVERIFY(qAbs(distances.at(2) - 0.8) < 1e-9);
    }
    // Put back where it stood, not animating, the timer still.
    QVERIFY(qAbs(sweep.Distance() - 5.0) < 1e-9);
    // The recording moved the plane, but must not leave it animating: it was still before.
    QVERIFY(!sweep.surface->Sweep().animating);
    QVERIFY(!sweep.Sweep().Timer().isActive());
}

void TestDockSweeps::recordWarnsWhenNothingCanSweep_data()
{
    QTest::addColumn<bool>("section");
    QTest::addColumn<bool>("scopeAll");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("warning");

    const QString surfaces = QStringLiteral("None of the selected surfaces can be animated.");
    const QString sections = QStringLiteral("None of the selected surfaces have a plane to animate.");
    // The titles expected in order; the scope question comes before the warning, and only under
    // scope all.
    const QStringList warned{QStringLiteral("Record")};
    const QStringList askedThenWarned{QStringLiteral("Record Scope"), QStringLiteral("Record")};
    QTest::newRow("surface, this surface only") << false << false << warned << surfaces;
    QTest::newRow("surface, all animating, yes") << false << true << askedThenWarned << surfaces;
    QTest::newRow("section, this surface only") << true << false << warned << sections;
    QTest::newRow("section, all animating, yes") << true << true << askedThenWarned << sections;
}

// The dock's own object goes while the movie dialog is open: the targets
// are collected after it closes and find nothing to move.
void TestDockSweeps::recordWarnsWhenNothingCanSweep()
{
    QFETCH(bool, section);
    QFETCH(bool, scopeAll);
    QFETCH(QStringList, titles);
    QFETCH(QString, warning);

    // Only the bench for the row's dock is built; the other pointer stays null.
    std::unique_ptr<SSurfaceSweepBench> surfaceBench;
    std::unique_ptr<SSectionSweepBench> sectionBench;
    CSweepDockControls *sweep = nullptr;
    ISelectable *own = nullptr;
    if (section) {
        sectionBench = std::make_unique<SSectionSweepBench>();
        QVERIFY(sectionBench->surface);
        sweep = &sectionBench->Sweep();
        own = sectionBench->surface;
    } else {
        surfaceBench = std::make_unique<SSurfaceSweepBench>();
        QVERIFY(surfaceBench->bench.IsValid());
        sweep = &surfaceBench->Sweep();
        own = surfaceBench->surface;
    }
    sweep->m_pAnimRecScopeCB->setCurrentIndex(scopeAll ? 1 : 0);
    sweep->m_pAnimRecFramesSB->setValue(3);
    CScriptedPromptService prompts;
    IPromptService *previousPrompts = Prompt::Install(&prompts);
    prompts.QueueButton(PromptButton_Yes);
    const DialogFactory previous =
        DialogFactories::Register(QLatin1String(kScreenshotDialogName), [&own](QWidget *) {
            // Takes the pointer by reference, because the hook both deletes the object and clears
            // the pointer. The hook runs while the dock waits for the dialog's answer.
            return std::make_unique<CSweepMovieDialog>([&own] {
                CSelectableManager::Instance()->DeleteSelectable(own, true);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Lets the test see afterwards that the hook really ran.
                own = nullptr;
            });
        });
    int opened = 0;
    SetSweepMovieWriterFactory([&](const QByteArray &, int, int, int, double, int) {
        // Counts writers made; with no targets not even one may be opened.
        ++opened;
        return std::make_unique<CDockWatchingWriter>([] {});
    });
    QTest::mouseClick(sweep->m_pAnimRecordB, Qt::LeftButton);
    SetSweepMovieWriterFactory(MovieWriterFactory());
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), previous);
    Prompt::Install(previousPrompts);
    if (sectionBench)
        sectionBench->surface = nullptr;
    if (surfaceBench)
        surfaceBench->surface = nullptr;

    QVERIFY(!own);
    QCOMPARE(opened, 0);
    QStringList asked;
    for (const CScriptedPromptService::SAsked &question : prompts.Transcript())
        asked.append(question.title);
    QCOMPARE(asked, titles);
    // The warning is the last message in every row, whether or not a question came first.
    QCOMPARE(prompts.Transcript().last().text, warning);
    QCOMPARE(int(prompts.Transcript().last().icon), int(PromptIcon_Warning));
    // Nothing recorded; Record is given back (the panel itself is disabled
    // now that the dock shows nothing).
    QVERIFY(!sweep->IsRecording());
    // isEnabled() would be false because of the disabled parent alone. This attribute is set only
    // when the button itself was disabled, so it tells whether the recording has released it.
    QVERIFY(!sweep->m_pAnimRecordB->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(!sweep->Timer().isActive());
}

QTEST_MAIN(TestDockSweeps)
#include "tst_docksweeps.moc"
