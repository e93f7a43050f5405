// Sweeps of sections and index surfaces: the shared tick walk, the sections'
// plane offset and the surfaces' index position under ticks, starting and
// stopping (back to the start), and the two lists of animating objects.
#include "../drawables/surfaceblockfixture.h"
#include "../frame/doubles/mainwindowdoubles.h"
#include "surfaceselectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/sweep/sweepanimation.h"

#include <QtTest>

namespace
{
const qint64 kSweepAnimationViewer = 31;
// The sections are planes normal to z, so a sweep changes nothing but the offset along that axis;
// sectionTicks checks that the normal is untouched.
const DVector3D kNormal(0.0, 0.0, 1.0);
} // namespace

// The lists of animating sections and sweeping surfaces are reached through static functions and
// so are shared by the tests. Each test's objects are locals that die before cleanup, which then
// demands empty lists; an entry left behind shows up at the test that caused it.
class TestSweepAnimation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tickWalk_data();
    void tickWalk();

    void initialStateDoesNotMove();
    void sectionTicks_data();
    void sectionTicks();
    void sectionStopRestoresOffset();
    void sectionWithoutRangeStaysPut();

    void surfaceTicks_data();
    void surfaceTicks();
    void surfacePositionChangedElsewhere();
    void surfaceStopRestoresPosition();

    void destroyedObjectsLeaveTheirLists();

private:
    // Needs m_block, so MakeSection and MakeSurface, which call it, work only after init.
    qint64 Id() const { return m_block->SimulationId(); }
    std::unique_ptr<CCoordinateSurfaceSelectable> MakeSection(double offset);
    // A K surface at position over an index range as large as the sweeps.
    std::unique_ptr<CTestSurfaceSelectable> MakeSurface(qint64 position);

    CFrameDocumentHost m_host;
    // Registered by address as the main window, so it has to outlive the tests; as a member it
    // does.
    CUpdateLogWindow m_window;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
};

void TestSweepAnimation::initTestCase()
{
    DocumentHost::Install(&m_host);
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
}

void TestSweepAnimation::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSweepAnimationViewer);
    QVERIFY(m_block->IsValid());
}

void TestSweepAnimation::cleanup()
{
    // The lists are checked after the simulation is gone, so entries surviving both the
    // selectables and the fixture would be caught.
    m_block.reset();
    QVERIFY(CCoordinateSurfaceSelectable::AnimatingSurfaces().isEmpty());
    QVERIFY(CSurfaceSelectable::SweepingSurfaces().isEmpty());
}

std::unique_ptr<CCoordinateSurfaceSelectable> TestSweepAnimation::MakeSection(double offset)
{
    auto section = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK, Id(),
                                                                  kSweepAnimationViewer, -1, true);
    // The plane is set on the intersector after construction; its offset is the value a section
    // sweep moves.
    section->GetIntersector()->SetPlane(kNormal, offset);
    return section;
}

std::unique_ptr<CTestSurfaceSelectable> TestSweepAnimation::MakeSurface(qint64 position)
{
    // This file adds no block item, so the range up to 101 is passed in explicitly. The surface
    // has direction 2, which is why the tests read its position with GetPosition(2).
    return std::make_unique<CTestSurfaceSelectable>(1, Id(), kSweepAnimationViewer, 1, 2, position, IVector3D(1, 1, 1),
                                                    IVector3D(101, 101, 101), true);
}

void TestSweepAnimation::tickWalk_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("pingPong");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("forwardAfter");

    // Range [0, 10] throughout; speed 8 is 0.4 per tick.
    QTest::newRow("loop one tick") << 0.4 << false << 0.0 << true << qint64(1) << 0.4 << true;
    // 9.8 + 0.4 = 10.2 is past the top, and taking off the span of 10 gives 0.2. The overshoot is
    // carried over instead of restarting at the lower bound.
    QTest::newRow("loop wraps past the top") << 0.4 << false << 9.8 << true << qint64(1) << 0.2 << true;
    QTest::newRow("loop wraps past the bottom") << 0.4 << false << 0.2 << false << qint64(1) << 9.8 << false;
    // Landing exactly on the bound is not past it: 9.5 + 0.5 = 10.0 stays there and does not
    // become 0.
    QTest::newRow("loop stays at the top bound") << 0.5 << false << 9.5 << true << qint64(1) << 10.0 << true;
    QTest::newRow("loop many ticks") << 0.5 << false << 0.0 << true << qint64(30) << 5.0 << true;
    // The overshoot of 0.2 is folded back, 10 - 0.2 = 9.8, so the value ends where it started and
    // only the direction shows that a tick happened.
    QTest::newRow("ping-pong reflects at the top") << 0.4 << true << 9.8 << true << qint64(1) << 9.8 << false;
    // Differs from the loop in that touching the bound exactly already turns the walk round.
    QTest::newRow("ping-pong turns on the top bound") << 0.5 << true << 9.5 << true << qint64(1) << 10.0 << false;
    QTest::newRow("ping-pong reflects at the bottom") << 0.4 << true << 0.2 << false << qint64(1) << 0.2 << true;
    // Twenty ticks of 0.5 reach 10 and turn; the other ten come back down to 5.
    QTest::newRow("ping-pong there and back") << 0.5 << true << 0.0 << true << qint64(30) << 5.0 << false;
    // Three ticks back are 5.0 - 3 * 0.4 = 3.8. A negative count reverses the walk for good, not
    // just for this call: forward is false afterwards, and a backward walk, as in the next row,
    // becomes a forward one.
    QTest::newRow("negative ticks move back") << 0.4 << false << 5.0 << true << qint64(-3) << 3.8 << false;
    QTest::newRow("negative ticks on a backward walk") << 0.4 << false << 5.0 << false << qint64(-3) << 6.2 << true;
    QTest::newRow("no ticks") << 0.4 << true << 5.0 << false << qint64(0) << 5.0 << false;
}

void TestSweepAnimation::tickWalk()
{
    QFETCH(double, step);
    QFETCH(bool, pingPong);
    QFETCH(double, start);
    QFETCH(bool, forward);
    QFETCH(qint64, ticks);
    SSweepWalk walk;
    walk.lower = 0.0;
    walk.upper = 10.0;
    walk.step = step;
    walk.pingPong = pingPong;
    // The walk takes forward by reference and updates it, so the same variable is input here and
    // result two lines down.
    const double end = WalkSweep(walk, start, ticks, forward);
    // For doubles this is Qt's fuzzy comparison, needed because 9.8 + 0.4 - 10 is not exactly 0.2.
    // Its tolerance is relative to the values, so a row ending at 0 would not get the same leeway.
    QTEST(end, "end");
    QTEST(forward, "forwardAfter");
}

void TestSweepAnimation::initialStateDoesNotMove()
{
    const auto section = MakeSection(3.0);
    const auto surface = MakeSurface(4);
    // Neither object has been given bounds, so the ticks find no range to walk in. The direction
    // keeps its initial value, forward.
    section->AdvanceAnimation(5);
    surface->AdvanceAnimation(5);
    QCOMPARE(section->GetIntersector()->GetOffset(), 3.0);
    QCOMPARE(surface->GetPosition(2), qint64(4));
    QVERIFY(section->Sweep().forward);
    QVERIFY(surface->Sweep().forward);
}

void TestSweepAnimation::sectionTicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("start");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("forwardAfter");
    // Mode 0 loops and mode 1 is ping-pong. The speed is left at its initial value, which over a
    // span of 10 gives the 0.4 per tick of the walk table.
    QTest::newRow("loop wraps") << 0 << 9.8 << qint64(1) << 0.2 << true;
    QTest::newRow("ping-pong reflects") << 1 << 9.8 << qint64(1) << 9.8 << false;
    QTest::newRow("three back") << 0 << 5.0 << qint64(-3) << 3.8 << false;
    // An offset outside the bounds is pulled onto them.
    QTest::newRow("below the range") << 0 << -4.0 << qint64(1) << 6.4 << true;
}

void TestSweepAnimation::sectionTicks()
{
    QFETCH(int, mode);
    QFETCH(double, start);
    QFETCH(qint64, ticks);
    const auto section = MakeSection(start);
    section->Sweep().lowerBound = 0.0;
    section->Sweep().upperBound = 10.0;
    section->Sweep().mode = mode;
    // The row starting at -4.0 shows how an outside offset is brought in: it is shifted by the
    // span, not clamped. -4 + 10 + 0.4 = 6.4, whereas clamping to the lower bound would give 0.4.
    section->AdvanceAnimation(ticks);
    QTEST(section->GetIntersector()->GetOffset(), "end");
    QTEST(section->Sweep().forward, "forwardAfter");
    QCOMPARE(section->GetIntersector()->GetNormal(), kNormal);
}

void TestSweepAnimation::sectionStopRestoresOffset()
{
    // A reference to the live list, so the later comparisons see the entries come and go.
    QList<CCoordinateSurfaceSelectable *> &list = CCoordinateSurfaceSelectable::AnimatingSurfaces();
    const auto first = MakeSection(2.5);
    const auto second = MakeSection(7.0);
    for (CCoordinateSurfaceSelectable *section : {first.get(), second.get()}) {
        section->Sweep().lowerBound = 0.0;
        section->Sweep().upperBound = 10.0;
    }
    // Started before first, to show that the list follows the order of starting rather than that
    // of creation.
    second->SetAnimating(true);
    first->SetAnimating(true);
    QCOMPARE(list, (QList<CCoordinateSurfaceSelectable *>{second.get(), first.get()}));
    first->AdvanceAnimation(4);
    // Starting again stores nothing new and lists nothing twice.
    first->SetAnimating(true);
    // By now first has moved from 2.5 to 2.5 + 4 * 0.4 = 4.1. Had the second start saved that
    // offset, the stop below would restore 4.1.
    QCOMPARE(list.size(), 2);
    // That makes 101 ticks, a way of 40.4 or four spans and 0.4, so the section stands near 2.9
    // and the restored 2.5 can't come from the walk itself.
    first->AdvanceAnimation(97);
    QVERIFY(first->GetIntersector()->GetOffset() != 2.5);

    first->SetAnimating(false);
    QCOMPARE(first->GetIntersector()->GetOffset(), 2.5);
    QVERIFY(!first->Sweep().animating && !first->Sweep().saved);
    QCOMPARE(list, QList<CCoordinateSurfaceSelectable *>{second.get()});
    // Stopping a stopped section changes nothing.
    first->GetIntersector()->SetOffset(4.0);
    // The saved offset was used up by the first stop. If it were still applied, this call would
    // put 2.5 back over the 4.0.
    first->SetAnimating(false);
    QCOMPARE(first->GetIntersector()->GetOffset(), 4.0);
    second->SetAnimating(false);
}

void TestSweepAnimation::sectionWithoutRangeStaysPut()
{
    const auto section = MakeSection(1.0);
    section->Sweep().lowerBound = 5.0;
    section->Sweep().upperBound = 5.0;
    // Equal bounds leave no span to walk, so the call does nothing at all; the offset of 1.0 is
    // not even pulled to 5.0.
    section->AdvanceAnimation(3);
    QCOMPARE(section->GetIntersector()->GetOffset(), 1.0);
}

void TestSweepAnimation::surfaceTicks_data()
{
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QVector<qint64>>("positions");
    // Indices 1 to 101: speed 8 moves 4 indices a tick, speed 1 half an index.
    QTest::newRow("speed 8") << qint64(8) << 0 << qint64(1) << QVector<qint64>{5, 9, 13};
    // Half an index per tick gives 1.5, 2.0, 2.5, 3.0, 3.5, and halves round up, so the shown
    // index changes on every second tick. The fraction must be kept between ticks, or the surface
    // would advance on each one.
    QTest::newRow("speed 1 every second tick") << qint64(1) << 0 << qint64(1) << QVector<qint64>{2, 2, 3, 3, 4};
    // 99 + 4 = 103 is past 101 and loses the span of 100, giving 3.
    QTest::newRow("loop wraps") << qint64(8) << 0 << qint64(99) << QVector<qint64>{3, 7};
    // 103 is folded back to 101 - 2 = 99, so the first tick shows no movement; the second goes
    // down to 95.
    QTest::newRow("ping-pong turns") << qint64(8) << 1 << qint64(99) << QVector<qint64>{99, 95};
}

void TestSweepAnimation::surfaceTicks()
{
    QFETCH(qint64, speed);
    QFETCH(int, mode);
    QFETCH(qint64, start);
    QFETCH(QVector<qint64>, positions);
    const auto surface = MakeSurface(start);
    surface->Sweep().lowerBound = 1;
    surface->Sweep().upperBound = 101;
    surface->Sweep().speed = speed;
    surface->Sweep().mode = mode;
    // Saves the start position, which the stop at the end of the row must bring back.
    surface->SetAnimating(true);
    QVector<qint64> seen;
    for (int tick = 0; tick < positions.size(); ++tick) {
        surface->AdvanceAnimation(1);
        seen << surface->GetPosition(2);
    }
    QCOMPARE(seen, positions);
    surface->SetAnimating(false);
    QCOMPARE(surface->GetPosition(2), start);
}

void TestSweepAnimation::surfacePositionChangedElsewhere()
{
    const auto surface = MakeSurface(1);
    surface->Sweep().lowerBound = 1;
    surface->Sweep().upperBound = 101;
    // Ticks work without SetAnimating, which only handles the list and the saved position. The
    // initial speed moves 4 indices per tick here, 1 to 5.
    surface->AdvanceAnimation(1);
    QCOMPARE(surface->GetPosition(2), qint64(5));
    surface->SetPosition(2, 50);
    // The sweep's own value is still 5, far from the 50 set from outside, so it takes up the new
    // position first: 50 + 4 = 54.
    surface->AdvanceAnimation(1);
    QCOMPARE(surface->GetPosition(2), qint64(54));
    // Within 1.5 of the position the fraction carries on.
    surface->Sweep().speed = 1;
    surface->AdvanceAnimation(1);
    // The sweep value stays fractional while the surface takes the rounded index, 55. The two
    // differ by 0.5 now, which is why a small gap must not count as a change from elsewhere.
    QCOMPARE(surface->Sweep().current, 54.5);
    QCOMPARE(surface->GetPosition(2), qint64(55));
}

void TestSweepAnimation::surfaceStopRestoresPosition()
{
    QList<CSurfaceSelectable *> &list = CSurfaceSelectable::SweepingSurfaces();
    const auto surface = MakeSurface(7);
    surface->Sweep().lowerBound = 1;
    surface->Sweep().upperBound = 101;
    surface->Sweep().mode = 1;
    surface->SetAnimating(true);
    QCOMPARE(list, QList<CSurfaceSelectable *>{surface.get()});
    surface->AdvanceAnimation(3);
    surface->SetAnimating(true);
    QCOMPARE(list.size(), 1);
    // The 116 ticks cover 464 indices. Folded between 1 and 101 from a start at 7 that ends at 71,
    // so the return to 7 below is the work of the stop.
    surface->AdvanceAnimation(113);
    QVERIFY(surface->GetPosition(2) != 7);

    surface->SetAnimating(false);
    QCOMPARE(surface->GetPosition(2), qint64(7));
    // The fractional value is reset along with the index, so a later sweep does not resume from
    // where this one broke off.
    QCOMPARE(surface->Sweep().current, 7.0);
    QVERIFY(!surface->Sweep().sweeping && !surface->Sweep().saved);
    QVERIFY(list.isEmpty());
}

void TestSweepAnimation::destroyedObjectsLeaveTheirLists()
{
    auto section = MakeSection(1.0);
    auto surface = MakeSurface(2);
    // Keeps sweeping while the other two are destroyed, to show that a destructor removes its own
    // entry and no other.
    const auto stays = MakeSurface(3);
    section->SetAnimating(true);
    surface->SetAnimating(true);
    stays->SetAnimating(true);
    // Destroyed while still listed. The lists hold plain pointers, so without removal in the
    // destructor they would be left dangling.
    section.reset();
    surface.reset();
    QVERIFY(CCoordinateSurfaceSelectable::AnimatingSurfaces().isEmpty());
    QCOMPARE(CSurfaceSelectable::SweepingSurfaces(), QList<CSurfaceSelectable *>{stays.get()});
    stays->SetAnimating(false);
}

// Defines main a second time beside the surface selectable tests, so the two sources have to be
// built as separate programs.
QTEST_MAIN(TestSweepAnimation)
#include "tst_sweepanimation.moc"
