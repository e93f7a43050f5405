// The frame's document host: items and simulation documents reach the real
// simulation, selectable and widget managers through it.

#include "doubles/managerdoubles.h"
#include "doubles/plaindrawable.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/services/process.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace
{

// Opens the owning-simulation lookup to the test.
class CLookupItem : public CItem
{
public:
    using CItem::FindSimulation;
};

// A simulation whose factory makes plain items of every kind.
class CItemSimulation : public CFakeSimulation
{
public:
    explicit CItemSimulation(const QString &name) : CFakeSimulation(name) {}

    // Makes the same class for any kind. The ids and the simulation are set before the insertion,
    // and selectables are asked for only once the item is in the list.
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        auto *item = new CLookupItem;
        item->SetKind(kind);
        item->SetSubKind(subKind);
        // An itemId of -1 asks for the next free id; other values are taken as given, which lets a
        // test fix its items at 1 and 2.
        item->SetItemId(itemId == -1 ? GetNextItemId() : itemId);
        item->SetSecondaryKey(secondaryKey);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, listIndex);
        if (createSelectables)
            item->CreateSelectables(-1);
        return item->GetItemId();
    }

    // The document's own redraw of its viewers, not the double's journal entry.
    void RefreshItems() override { ISimulation::RefreshItems(); }

    // The static cast holds because CreateItem makes nothing but CLookupItem. Another way of
    // adding items to this simulation would break it.
    CLookupItem *Item(qint64 itemId) const { return static_cast<CLookupItem *>(GetItem(itemId, -1)); }
};

// Records what the documents ask of the main window.
class CJournalMainWindow : public QWidget, public IMainWindow
{
public:
    // Reports no active pane and no active simulation, so what the tests see cannot depend on one.
    qint64 GetActiveViewerId() const override { return -1; }
    qint64 GetActiveSimulationId(qint64) const override { return -1; }
    // Flags are written as 1 or 0, so a call for viewer 2 with both flags set becomes "update 2 1
    // 1".
    void UpdateViewer(qint64 viewerId, bool flag, bool controls) override
    {
        Journal().append(QStringLiteral("update %1 %2 %3").arg(viewerId).arg(flag).arg(controls));
    }
    // The calls with empty bodies leave no trace in the journal, so the exact journal comparisons
    // below do not cover them.
    void SetViewerUpdatesSuspended(qint64, bool) override {}
    void NotifyViewerChanged(qint64) override {}
    void NotifyViewerItemsChanged(qint64, qint64, qint64) override {}
    void ShowStatusMessage(const QString &) override {}
    void SlotTerminalRun() override {}
    void EmitRefreshDockWidgets() override {}
    void SetActivePaneMouseMode(OglMouseMode_e) override {}
    // Shares the journal with UpdateViewer, which lets a test check the order of the two calls.
    void UpdateUndoRedoActions() override { Journal().append(QStringLiteral("undo actions")); }
    void Shutdown() override {}
};

CSimulationManager *Simulations()
{
    return CSimulationManager::Instance();
}

// Opens a simulation in the first viewer and adds it to the others.
qint64 Open(CItemSimulation *simulation, const QList<qint64> &viewers)
{
    // The list must not be empty, because its first viewer is the one that yields the id. For {7,
    // 3} the simulation is opened in 7 and then added to 3.
    const qint64 id = Simulations()->AddSimulation(simulation, viewers.first());
    for (int i = 1; i < viewers.size(); ++i)
        Simulations()->AddSimulationToViewer(id, viewers.at(i), -1);
    return id;
}

} // namespace

// One host and one window serve the whole run. Each test opens its own simulations, and cleanup
// takes them away again, so a test that installs another host has to put m_host back.
class TestFrameDocumentHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lookupsFollowTheSimulationManager_data();
    void lookupsFollowTheSimulationManager();
    void itemSelectablesGoThroughTheSelectableManager();
    void documentChangesReachTheWindow();
    void drawablesAnswerForTheirVariables();
    void finalCloseRemovesTheSimulationsVariables();
    void destroyedHostIsRemoved_data();
    void destroyedHostIsRemoved();

private:
    // A member and not a local, because DocumentHost keeps its address from one test to the next.
    CFrameDocumentHost m_host;
    // The widget manager keeps the first window of a kind: one for the run.
    CJournalMainWindow m_window;
};

// Runs once before the first test. Items find their simulation through the installed host, and
// documents find the window through the widget manager, so both must be in place before a
// simulation is opened.
void TestFrameDocumentHost::initTestCase()
{
    DocumentHost::Install(&m_host);
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
}

// The journal is emptied last because tearing down simulations writes to it too, for example
// "destroy sim".
void TestFrameDocumentHost::cleanup()
{
    for (const qint64 viewerId : Simulations()->GetViewerIds())
        Simulations()->RemoveViewer(viewerId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Journal().clear();
}

void TestFrameDocumentHost::lookupsFollowTheSimulationManager_data()
{
    QTest::addColumn<QList<qint64>>("openIn");
    QTest::addColumn<QList<qint64>>("closeIn");
    QTest::addColumn<QList<qint64>>("expectedViewers");

    // The viewers come back in ascending order and not in the order of opening: opened in 7 and
    // then 3, the answer is 3, 7.
    QTest::newRow("open in two viewers") << QList<qint64>{7, 3} << QList<qint64>{} << QList<qint64>{3, 7};
    QTest::newRow("closed in one of two") << QList<qint64>{7, 3} << QList<qint64>{3} << QList<qint64>{7};
    QTest::newRow("closed everywhere") << QList<qint64>{7, 3} << QList<qint64>{7, 3} << QList<qint64>{};
    // Closing the only viewer must have the same effect as closing the last of several.
    QTest::newRow("only viewer closed") << QList<qint64>{4} << QList<qint64>{4} << QList<qint64>{};
}

void TestFrameDocumentHost::lookupsFollowTheSimulationManager()
{
    QFETCH(QList<qint64>, openIn);
    QFETCH(QList<qint64>, closeIn);
    QFETCH(QList<qint64>, expectedViewers);

    // A second simulation keeps the first one's id from being reused.
    auto *other = new CItemSimulation(QStringLiteral("other"));
    // Viewer 99 appears in no row, so the closing below cannot reach this simulation.
    const qint64 otherId = Open(other, {99});
    auto *simulation = new CItemSimulation(QStringLiteral("sim"));
    const qint64 id = Open(simulation, openIn);
    const qint64 itemId = simulation->CreateItem(0, 0, false, -1, -1, 0);
    // The item stores just the simulation's id, so finding the simulation exercises the lookup by
    // id before anything is closed.
    QCOMPARE(simulation->Item(itemId)->FindSimulation(), static_cast<ISimulation *>(simulation));

    IDocumentHost *host = DocumentHost::Get();
    QCOMPARE(host, static_cast<IDocumentHost *>(&m_host));
    for (const qint64 viewerId : closeIn)
        Simulations()->CloseSimulationInViewer(id, viewerId);

    // A simulation lives as long as some viewer shows it, so an empty expected list also means
    // that it has been destroyed.
    const bool open = !expectedViewers.isEmpty();
    QCOMPARE(host->GetViewersOfSimulation(id), expectedViewers);
    // After the last close the local pointer dangles. The conditional uses it only while the
    // simulation is open and otherwise expects null.
    QCOMPARE(host->GetSimulation(id), open ? static_cast<ISimulation *>(simulation) : nullptr);
    QCOMPARE(host->GetProcess(id), open ? static_cast<ISolverProcess *>(Simulations()->GetProcess(id)) : nullptr);
    if (open) {
        QVERIFY(host->GetProcess(id));
        // A process exists for an open simulation even though nothing has been run on it.
        QCOMPARE(host->GetProcess(id)->GetProcessState(), 0);
        QCOMPARE(simulation->Item(itemId)->FindSimulation(), static_cast<ISimulation *>(simulation));
    } else {
        // Checks that the simulation was really destroyed, not just dropped from the lookups.
        QVERIFY(Journal().contains(QStringLiteral("destroy sim")));
    }
    // The other simulation is untouched.
    QCOMPARE(host->GetSimulation(otherId), static_cast<ISimulation *>(other));
    QCOMPARE(host->GetViewersOfSimulation(otherId), QList<qint64>{99});
}

// Follows the selectables of item 1 from marking and updating to deletion, with item 2 and the
// second viewer as controls that must stay as they are.
void TestFrameDocumentHost::itemSelectablesGoThroughTheSelectableManager()
{
    CSelectableManager *selectables = CSelectableManager::Instance();
    auto *simulation = new CItemSimulation(QStringLiteral("sim"));
    // The simulation builds one selectable for each of the items 1 and 2 in
    // every viewer it is shown in.
    const qint64 id = Open(simulation, {5, 6});
    // The ids are given explicitly so that the items match the selectables built for 1 and 2.
    QCOMPARE(simulation->CreateItem(0, 0, false, -1, 1, 0), qint64(1));
    QCOMPARE(simulation->CreateItem(0, 0, false, -1, 2, 0), qint64(2));
    CLookupItem *item = simulation->Item(1);

    // A viewer of -1 matches any viewer, so item 1 yields two selectables, one in viewer 5 and one
    // in viewer 6.
    const SelectableList ofItem = selectables->GetSelectablesOfSubItem(-1, id, 1, -1);
    QCOMPARE(ofItem.size(), 2);
    // Picks the selectable by its viewer, so the test does not lean on the order of the list.
    ISelectable *inFive = ofItem.at(0)->GetViewerId() == 5 ? ofItem.at(0) : ofItem.at(1);
    // The item answers null for a viewer until one of its selectables there is marked as the main
    // one. Marking the one in viewer 5 leaves viewer 6 without an answer.
    QVERIFY(!item->GetSelectable(5));
    inFive->SetMainSelectable(true);
    QCOMPARE(item->GetSelectable(5), inFive);
    QVERIFY(!item->GetSelectable(6));

    // The spy has to exist before the update. The signal then comes once for each of the item's
    // two selectables.
    QSignalSpy updated(selectables, &CSelectableManager::SignalUpdateSelectable);
    item->UpdateSelectables(-1);
    QCOMPARE(updated.count(), 2);

    // No selectable can be made yet: the item keeps what it has.
    item->CreateSelectables(6);
    QCOMPARE(selectables->GetSelectablesOfSubItem(-1, id, 1, -1).size(), 2);

    // ISelectable has to be cast across to QObject for a QPointer, which turns null on its own
    // once the object is destroyed.
    QPointer<QObject> doomed = dynamic_cast<QObject *>(inFive);
    item->DeleteSelectables(5);
    // The selectable leaves the registry at once, while the object itself may wait for the
    // deferred deletion flushed below.
    QVERIFY(!selectables->ContainsSelectable(inFive));
    QCOMPARE(selectables->GetSelectablesOfSubItem(5, id, 1, -1).size(), 0);
    // Only the pair of viewer 5 and item 1 is affected: the same item in viewer 6 and item 2 in
    // viewer 5 keep theirs.
    QCOMPARE(selectables->GetSelectablesOfSubItem(6, id, 1, -1).size(), 1);
    QCOMPARE(selectables->GetSelectablesOfSubItem(5, id, 2, -1).size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(doomed.isNull());

    // Deleting the item takes its remaining selectables with it.
    simulation->RemoveItem(1, 0);
    QCOMPARE(selectables->GetSelectablesOfSubItem(-1, id, 1, -1).size(), 0);
    QCOMPARE(selectables->GetSelectablesOfSubItem(-1, id, 2, -1).size(), 2);
}

void TestFrameDocumentHost::documentChangesReachTheWindow()
{
    auto *simulation = new CItemSimulation(QStringLiteral("sim"));
    const qint64 id = Open(simulation, {8, 2});
    // Drops whatever opening the simulation wrote, so that the comparisons below can name the full
    // journal.
    Journal().clear();

    QSignalSpy renamed(Simulations(), &CSimulationManager::SignalSimulationNameChanged);
    simulation->SetName(QStringLiteral("renamed"));
    QCOMPARE(renamed.count(), 1);
    // The first argument of the signal is the id of the renamed simulation.
    QCOMPARE(renamed.first().first().toLongLong(), id);

    simulation->RefreshItems();
    // The viewers are redrawn in ascending order, 2 before 8, although the simulation was opened
    // in 8 first.
    QCOMPARE(Journal(), (QStringList{"update 2 1 1", "update 8 1 1"}));

    // A change that leaves the simulation as it was pushes no undo step.
    Journal().clear();
    // A change is bracketed by BeginChange and EndChange, and whether anything differs is settled
    // at the end. This first bracket changes nothing and so must stay silent.
    simulation->BeginChange();
    simulation->EndChange(false);
    QVERIFY(Journal().isEmpty());
    simulation->BeginChange();
    simulation->SetString(QStringLiteral("Comment"), QStringLiteral("changed"), QString());
    simulation->EndChange(false);
    // The undo actions follow, and both views repaint at once.
    QCOMPARE(Journal(), (QStringList{"undo actions", "update 2 0 0", "update 8 0 0"}));
    // Two brackets were closed but just one changed something, so there is one undo step.
    QCOMPARE(simulation->GetUndoCount(), 1);
}

void TestFrameDocumentHost::drawablesAnswerForTheirVariables()
{
    CDrawableManager *drawables = CDrawableManager::Instance();
    // After id, viewer and simulation come the scalar, vector and threshold variables, with -1 for
    // none. Here 7 is both scalar and threshold variable.
    CPlainDrawable colours(501, 3, 1, 7, -1, 7);
    CPlainDrawable arrows(502, 4, 1, 8, 7, 8);
    CPlainDrawable thresholdOnly(503, 3, 1, -1, -1, 7);
    for (CPlainDrawable *d : {&colours, &arrows, &thresholdOnly})
        drawables->AddDrawable(d->GetViewerId(), d->GetSimulationId(), d);

    // Use as scalar or vector variable counts, but a threshold alone does not: 501 and 502 are
    // found and 503 is left out.
    const QList<SDrawableUse> uses = m_host.GetDrawablesUsingVariable(7);
    QCOMPARE(uses.size(), 2);
    QCOMPARE(uses.at(0).drawableId, qint64(501));
    QCOMPARE(uses.at(0).viewerId, qint64(3));
    QCOMPARE(uses.at(1).drawableId, qint64(502));
    QCOMPARE(uses.at(1).viewerId, qint64(4));

    // Releasing clears just the slots that hold the given variable. Drawable 501 loses scalar and
    // threshold, 502 loses its vector and keeps 8 in the other two, and the unknown id 999 changes
    // nothing.
    m_host.ReleaseDrawableVariable(501, 7);
    m_host.ReleaseDrawableVariable(502, 7);
    m_host.ReleaseDrawableVariable(999, 7);
    QCOMPARE(colours.GetScalarVariable(), qint64(-1));
    QCOMPARE(colours.GetThresholdVariable(), qint64(-1));
    QCOMPARE(arrows.GetVectorVariable(), qint64(-1));
    QCOMPARE(arrows.GetScalarVariable(), qint64(8));
    QCOMPARE(arrows.GetThresholdVariable(), qint64(8));

    m_host.InvalidateDrawable(503);
    m_host.InvalidateDrawable(999);
    // The count for 501 also shows that releasing its variables did not invalidate it through this
    // call.
    QCOMPARE(thresholdOnly.m_invalidations, 1);
    QCOMPARE(colours.m_invalidations, 0);
    // The manager holds plain pointers to these locals, so they must be taken out before the
    // function ends.
    for (CPlainDrawable *d : {&colours, &arrows, &thresholdOnly})
        drawables->RemoveDrawable(d);
}

void TestFrameDocumentHost::finalCloseRemovesTheSimulationsVariables()
{
    const qint64 id = Open(new CItemSimulation(QStringLiteral("sim")), {5, 6});
    const qint64 otherId = Open(new CItemSimulation(QStringLiteral("other")), {5});
    CVariableManager *variables = CVariableManager::Instance();
    // Constructing a variable is enough to enter it in the manager; no further call is needed
    // before GetVariable finds it.
    auto *own = new IVariable(id, true);
    auto *other = new IVariable(otherId, true);
    // Taken now, because the variable must not be touched through its pointer after the final
    // close.
    const qint64 ownId = own->GetId();
    // Belongs to the other simulation but shows this one's variable, so the release has to reach
    // across simulations.
    CPlainDrawable shown(601, 5, otherId, ownId);
    CDrawableManager::Instance()->AddDrawable(5, otherId, &shown);

    // Viewer 6 still shows the simulation, so its variable has to survive this close.
    Simulations()->CloseSimulationInViewer(id, 5);
    QCOMPARE(variables->GetVariable(ownId), own);

    // Removed while the simulation is still open, so the variable still
    // belongs to it; the drawable lets go of it.
    Simulations()->CloseSimulationInViewer(id, 6);
    QCOMPARE(variables->GetVariable(ownId), nullptr);
    QCOMPARE(variables->GetVariable(other->GetId()), other);
    QCOMPARE(shown.GetScalarVariable(), qint64(-1));
    CDrawableManager::Instance()->RemoveDrawable(&shown);

    Simulations()->CloseSimulationInViewer(otherId, 5);
    // The second simulation's variable goes with its own last viewer, which leaves the manager
    // empty.
    QCOMPARE(variables->GetVariableCount(), 0);
}

void TestFrameDocumentHost::destroyedHostIsRemoved_data()
{
    QTest::addColumn<bool>("replaced");

    QTest::newRow("still installed") << false;
    QTest::newRow("replaced by another") << true;
}

// A host that dies must uninstall itself, but only while it is still the installed one; otherwise
// it would throw out its successor.
void TestFrameDocumentHost::destroyedHostIsRemoved()
{
    QFETCH(bool, replaced);
    // Declared outside the block so that it outlives the host it replaces.
    CFrameDocumentHost replacement;
    {
        CFrameDocumentHost host;
        DocumentHost::Install(&host);
        QCOMPARE(DocumentHost::Get(), static_cast<IDocumentHost *>(&host));
        if (replaced)
            DocumentHost::Install(&replacement);
    }
    QCOMPARE(DocumentHost::Get(), replaced ? static_cast<IDocumentHost *>(&replacement) : nullptr);
    // Later rows and tests rely on m_host, and the replacement is about to be destroyed.
    DocumentHost::Install(&m_host);
}

QTEST_MAIN(TestFrameDocumentHost)
#include "tst_framedocumenthost.moc"
