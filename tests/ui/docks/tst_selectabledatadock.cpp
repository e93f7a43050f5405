/*
 * Drives a dock that keeps one binding per view pane, by selectable id, through a probe subclass
 * registered with a bench window. A double-click on a selectable carrying the probe's mask reaches
 * the probe through the window, which binds it to the active pane; Refresh then resolves that id
 * again, and the tests read the outcome from the probe's counters. Switching panes, deleting a
 * selectable, closing the dock and changing the simulation each alter the current binding. Picks
 * take another route: the window passes selected points to whichever dock is its mouse click
 * receiver.
 */
#include "docksfixture.h"

#include <QPointer>
#include <QtTest>

namespace
{
// A kind no dock of the window takes.
constexpr qint64 kProbeMask = 99;

// An editor that binds by id and takes the common double-click and
// deletion; it notes its refreshes and the picks it is handed.
class CProbeDock : public CSelectableDataDock
{
    Q_OBJECT

public:
    CProbeDock() : CSelectableDataDock(kProbeMask, Binding_ById, nullptr)
    {
        // The object name is set before the dock is handed to the window in AddProbe.
        setObjectName(QStringLiteral("ProbeDock"));
        setWidget(new QWidget(this));
    }

    void PointPicked(DVector3D point, IVector3D indices) override
    {
        Q_UNUSED(indices)
        picks.append(point);
    }
    using CSelectableDataDock::BeginPicks;
    using CSelectableDataDock::EndPicks;

    // Whether an inner refresh leaves the outer one's flag set.
    bool RefreshingAfterNestedScope()
    {
        // Both scopes act on the same dock. If the inner one cleared the flag at its end instead
        // of putting back what it found, the return below would be false while the outer scope is
        // still open.
        const CRefreshScope outer(*this);
        {
            const CRefreshScope inner(*this);
        }
        return IsRefreshing();
    }

    int refreshes = 0;
    qint64 shownId = -1;
    QVector<DVector3D> picks;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable) { OpenSelectable(selectable); }
    void SlotSelectableDeleted(ISelectable *selectable) { ForgetSelectable(selectable); }

protected:
    void Refresh() override
    {
        ++refreshes;
        // The id is looked up afresh at each refresh, so a selectable that is gone, or a pane with
        // no binding, gives null and is noted as -1.
        const ISelectable *shown = ResolveCurrent();
        shownId = shown ? shown->GetSelectableId() : -1;
    }
};

// Deletes a dock the window did not take with it.
struct SDockGuard
{
    // The QPointer turns null when the window deletes the dock as its child, and deleting null
    // does nothing, so the dock is freed once whether or not the window took it.
    ~SDockGuard() { delete dock.data(); }
    QPointer<CDockWidget> dock;
};
} // namespace

class TestSelectableDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bindsByIdPerPair();
    void deletion_data();
    void deletion();
    void closeForgetsCurrentPair();
    void missingSimulationCloses();
    void picks();
    void picksTakenByAnotherStayThere();
    void nestedRefreshKeepsFlag();

private:
    // A probe registered with the bench's window.
    CProbeDock *AddProbe(CDocksBench &bench, SDockGuard &guard)
    {
        auto *probe = new CProbeDock;
        guard.dock = probe;
        bench.Window().RegisterDockWidget(probe);
        return probe;
    }
    CSurfaceSelectable *MakeProbed(CDocksBench &bench, qint64 viewerId)
    {
        CSurfaceSelectable *surface = bench.MakeSurface(viewerId, 1, 3);
        // The mask has to match the one given to the probe's constructor; it is what sends a
        // double-click on this surface to the probe and not to the bench's own dock.
        surface->SetBaseDataDockMask(kProbeMask);
        return surface;
    }

    QTemporaryDir m_settingsDir;
};

void TestSelectableDataDock::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestSelectableDataDock::bindsByIdPerPair()
{
    // Declared before the bench, here and in the other tests, so it is destroyed after it. By then
    // the window has deleted the docks it owns and the guard sees what is left.
    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    CSurfaceSelectable *first = MakeProbed(bench, CDocksBench::kFirstViewer);
    CSurfaceSelectable *second = MakeProbed(bench, CDocksBench::kFirstViewer);
    CSurfaceSelectable *other = MakeProbed(bench, CDocksBench::kSecondViewer);
    CSurfaceSelectable *surface = bench.MakeSurface(CDocksBench::kFirstViewer, 1, 5);
    // A surface without the probe's mask opens the bench's own dock first, so there is an open
    // dock for the probe to close.
    surface->NotifyDoubleClicked();
    QVERIFY(bench.Dock().isVisible());

    // Opening closes the other docks.
    first->NotifyDoubleClicked();
    QVERIFY(probe->isVisible());
    QVERIFY(!bench.Dock().isVisible());
    QCOMPARE(probe->GetBindings().size(), 1);
    QCOMPARE(probe->GetBindings().first().selectableId, first->GetSelectableId());
    // Binding by id stores no object pointer, so a binding cannot dangle when its selectable is
    // deleted.
    QVERIFY(!probe->GetBindings().first().object);
    QCOMPARE(probe->shownId, first->GetSelectableId());
    QCOMPARE(probe->refreshes, 1);
    // The same one again: nothing to refresh.
    first->NotifyDoubleClicked();
    QCOMPARE(probe->refreshes, 1);
    // A second selectable in the same pane replaces the first: the count stays at 1 and only the
    // id changes.
    second->NotifyDoubleClicked();
    QCOMPARE(probe->GetBindings().size(), 1);
    QCOMPARE(probe->shownId, second->GetSelectableId());

    // Nothing is bound in the second pane yet, so the refresh resolves null and shows -1, yet the
    // dock stays open.
    bench.ActivatePane(1);
    QCOMPARE(probe->shownId, qint64(-1));
    QVERIFY(probe->isVisible());
    other->NotifyDoubleClicked();
    QCOMPARE(probe->GetBindings().size(), 2);
    // Going back finds the first pane's own binding again, which the double-click in the second
    // pane left alone.
    bench.ActivatePane(0);
    QCOMPARE(probe->shownId, second->GetSelectableId());
    QCOMPARE(probe->ResolveCurrent(), static_cast<ISelectable *>(second));
}

void TestSelectableDataDock::deletion_data()
{
    QTest::addColumn<bool>("deleteShown");

    QTest::newRow("the shown selectable") << true;
    QTest::newRow("one bound in another pane") << false;
}

void TestSelectableDataDock::deletion()
{
    QFETCH(bool, deleteShown);

    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    CSurfaceSelectable *shown = MakeProbed(bench, CDocksBench::kFirstViewer);
    CSurfaceSelectable *other = MakeProbed(bench, CDocksBench::kSecondViewer);
    // The other pane is bound first, so that the first pane is active at the end and its
    // selectable is the shown one.
    bench.ActivatePane(1);
    other->NotifyDoubleClicked();
    bench.ActivatePane(0);
    shown->NotifyDoubleClicked();
    // Taken after the setup, whose double-clicks and pane switches refresh the probe too.
    const int refreshes = probe->refreshes;

    CSelectableManager::Instance()->DeleteSelectable(deleteShown ? shown : other, true);
    // Objects released with deleteLater are destroyed by the event loop, which does not run here,
    // so their deferred deletions are sent by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dock stays open either way; only the shown one's loss refreshes it.
    QVERIFY(probe->isVisible());
    QCOMPARE(probe->GetBindings().size(), 1);
    QCOMPARE(probe->GetCurrent().IsSet(), !deleteShown);
    QCOMPARE(probe->refreshes, refreshes + (deleteShown ? 1 : 0));
    QCOMPARE(probe->shownId, deleteShown ? qint64(-1) : probe->GetCurrent().selectableId);
}

void TestSelectableDataDock::closeForgetsCurrentPair()
{
    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    CSurfaceSelectable *shown = MakeProbed(bench, CDocksBench::kFirstViewer);
    CSurfaceSelectable *other = MakeProbed(bench, CDocksBench::kSecondViewer);
    bench.ActivatePane(1);
    other->NotifyDoubleClicked();
    bench.ActivatePane(0);
    shown->NotifyDoubleClicked();

    probe->CloseDock();
    QVERIFY(!probe->isVisible());
    QVERIFY(!probe->GetCurrent().IsSet());
    // Closing drops only the active pane's binding; of the two, the one made in the second pane is
    // left.
    QCOMPARE(probe->GetBindings().size(), 1);
    QCOMPARE(probe->GetBindings().first().selectableId, other->GetSelectableId());
    bench.ActivatePane(1);
    // The hidden dock still follows the pane and refreshes to the binding kept there, but it is
    // not shown again.
    QVERIFY(!probe->isVisible());
    QCOMPARE(probe->shownId, other->GetSelectableId());
}

void TestSelectableDataDock::missingSimulationCloses()
{
    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    MakeProbed(bench, CDocksBench::kFirstViewer)->NotifyDoubleClicked();
    QVERIFY(probe->IsSimulationAvailable());

    // An id the bench does not use stands for a simulation that cannot be found. The dock then
    // closes and forgets its pair, just as a close by hand does.
    probe->SetActiveSimulation(CDocksBench::kFirstViewer, bench.SimulationId() + 100);
    QVERIFY(!probe->IsSimulationAvailable());
    QVERIFY(!probe->isVisible());
    QVERIFY(!probe->GetCurrent().IsSet());

    probe->SetActiveSimulation(CDocksBench::kFirstViewer, bench.SimulationId());
    QVERIFY(probe->IsSimulationAvailable());
    // Following the pane never shows a hidden dock.
    QVERIFY(!probe->isVisible());
}

void TestSelectableDataDock::picks()
{
    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    MakeProbed(bench, CDocksBench::kFirstViewer)->NotifyDoubleClicked();
    QVERIFY(!probe->IsPicking());

    // Beginning picks makes the probe the window's receiver and puts the pane into point picking;
    // both are undone when it closes.
    probe->BeginPicks();
    QVERIFY(probe->IsPicking());
    QCOMPARE(bench.Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(probe));
    QCOMPARE(bench.Pane(0).GetMouseMode(), OglMouseMode_PointPick);
    bench.Window().SlotPointSelected(DVector3D(1.0, 2.0, 3.0), IVector3D(4, 5, 6));
    QCOMPARE(probe->picks.size(), 1);
    QCOMPARE(probe->picks.first(), DVector3D(1.0, 2.0, 3.0));

    // Closing while picking gives the picks back.
    probe->CloseDock();
    QVERIFY(!probe->IsPicking());
    QVERIFY(!bench.Window().GetMouseClickReceiver());
    QCOMPARE(bench.Pane(0).GetMouseMode(), OglMouseMode_Normal);
    // With no receiver left the point goes nowhere, so the count stays at the one pick made
    // before.
    bench.Window().SlotPointSelected(DVector3D(7.0, 8.0, 9.0), IVector3D());
    QCOMPARE(probe->picks.size(), 1);
}

void TestSelectableDataDock::picksTakenByAnotherStayThere()
{
    SDockGuard guard;
    SDockGuard otherGuard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    auto *other = new CCountingDock(QStringLiteral("Other"));
    otherGuard.dock = other;
    bench.Window().RegisterDockWidget(other);

    probe->BeginPicks();
    // The other dock claims the clicks while the probe is still picking. After that, neither
    // EndPicks nor closing the probe may reset the receiver or the mouse mode, since both now
    // serve the other dock.
    emit other->SignalMouseClickReceiver(other);
    QVERIFY(!probe->IsPicking());
    probe->EndPicks();
    probe->CloseDock();
    QCOMPARE(bench.Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(other));
    QCOMPARE(bench.Pane(0).GetMouseMode(), OglMouseMode_PointPick);
}

void TestSelectableDataDock::nestedRefreshKeepsFlag()
{
    SDockGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    CProbeDock *probe = AddProbe(bench, guard);
    QVERIFY(!probe->IsRefreshing());
    QVERIFY(probe->RefreshingAfterNestedScope());
    QVERIFY(!probe->IsRefreshing());
}

// The moc output is included at the end because classes with Q_OBJECT are defined in this source
// file itself.
QTEST_MAIN(TestSelectableDataDock)
#include "tst_selectabledatadock.moc"
