/*
 * Checks how the widget manager finds the registered main window, passes calls on to it and tears
 * everything down on quitting. A fake window and a fake analysis store append entries to a shared
 * journal, and the tests compare that journal with an exact list, so order and arguments are
 * checked together. The widget and simulation managers are singletons that keep their state from
 * one test to the next. Each test therefore starts with an empty journal and ends by quitting the
 * widget manager, which drops the simulations and registrations still left.
 */
#include "doubles/managerdoubles.h"

#include "frame/widgetmanager.h"

#include <QTimer>
#include <QtTest>

namespace
{

class CFakeMainWindow : public QWidget, public IMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    qint64 GetActiveSimulationId(qint64 viewerId) const override
    {
        // Passing the question on lets a simulation made active for a viewer in the simulation
        // manager come back through the window.
        return CSimulationManager::Instance()->GetActiveSimulationId(viewerId);
    }
    void UpdateViewer(qint64 viewerId, bool flag, bool controls) override
    {
        // The flags are written as numbers, so UpdateViewer(3, true, false) is recorded as "update
        // 3 1 0".
        Journal().append(QStringLiteral("update %1 %2 %3").arg(viewerId).arg(flag).arg(controls));
    }
    void SetViewerUpdatesSuspended(qint64 viewerId, bool suspend) override
    {
        Journal().append(QStringLiteral("suspend %1 %2").arg(viewerId).arg(suspend));
    }
    void NotifyViewerChanged(qint64 viewerId) override { Journal().append(QStringLiteral("changed %1").arg(viewerId)); }
    void NotifyViewerItemsChanged(qint64 viewerId, qint64 simulationId, qint64 itemId) override
    {
        Journal().append(QStringLiteral("items %1 %2 %3").arg(viewerId).arg(simulationId).arg(itemId));
    }
    void ShowStatusMessage(const QString &message) override { Journal().append("status " + message); }
    void SlotTerminalRun() override { Journal().append("terminal"); }
    void EmitRefreshDockWidgets() override { Journal().append("docks"); }
    void SetActivePaneMouseMode(OglMouseMode_e mode) override { Journal().append(QStringLiteral("mode %1").arg(mode)); }
    void UpdateUndoRedoActions() override {}
    // Like the real window: every pane's viewer first, then the tabs.
    void Shutdown() override
    {
        // This entry and the one after the loop bracket the removal of the viewers, so a test can
        // see which simulations are written and destroyed in between.
        Journal().append("shutdown");
        for (const qint64 viewerId : CSimulationManager::Instance()->GetViewerIds())
            CSimulationManager::Instance()->RemoveViewer(viewerId);
        Journal().append("tabs removed");
    }

    // Stays -1, the answer the manager also gives without a main window, until a test sets it.
    qint64 activeViewer = -1;
};

class CFakeAnalyzeItems : public IAnalyzeItemStore
{
public:
    void RemoveAllItems() override { Journal().append("analysis items removed"); }
};

CWidgetManager *Widgets()
{
    return CWidgetManager::Instance();
}

} // namespace

class TestWidgetManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutMainWindowEverythingIsHarmless();
    void registeringTwiceKeepsFirstKind();
    void forwardsToMainWindow();
    void destroyedWindowReadsAsNull();
    void laterWindowAnswersOnceFirstHasGone();
    void overlaysSkipSimulationsWithDisplayFile();
    void quitWithoutMainWindowClosesEveryViewer();
    void quitShutsDownInOrder();
};

void TestWidgetManager::init()
{
    Journal().clear();
}

void TestWidgetManager::cleanup()
{
    // The store a test sets is a local that is already destroyed when cleanup runs, and Quit calls
    // the store, so it has to be detached first.
    Widgets()->SetAnalyzeItemStore(nullptr);
    Widgets()->Quit(false);
    // Objects handed to deleteLater normally wait for the event loop; this deletes them now, so
    // none is left over for the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWidgetManager::withoutMainWindowEverythingIsHarmless()
{
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_MainWindow), nullptr);
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(-1));
    QCOMPARE(Widgets()->GetActiveSimulationId(), qint64(-1));
    QCOMPARE(Widgets()->GetActiveDefaultMask(), qint64(0));
    Widgets()->UpdateViewer(-1, true, true);
    Widgets()->SuspendViewerUpdates(-1, true);
    Widgets()->SuspendSimulationViewerUpdates(1, true);
    Widgets()->RefreshDockWidgets();
    Widgets()->SetMouseMode(OglMouseMode_ZoomBox);
    Widgets()->ShowStatusMessage("x");
    Widgets()->UpdateTerminalDock();
    Widgets()->UpdateViewerOverlays(1);
    Widgets()->UpdateViewerLegends(1, 2);
    Widgets()->NotifyViewerChanged(1);
    // A window of another kind is no main window.
    QWidget analysis;
    Widgets()->RegisterWidget(&analysis, CWidgetManager::Widget_AnalysisWindow);
    Widgets()->UpdateViewer(-1, true, true);
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(-1));
    QVERIFY(Journal().isEmpty());
}

void TestWidgetManager::registeringTwiceKeepsFirstKind()
{
    CFakeMainWindow window;
    Widgets()->RegisterWidget(&window, CWidgetManager::Widget_AnalysisWindow);
    // The second call leaves the first kind in place, so a lookup for a main window finds nothing
    // and the message below is dropped.
    Widgets()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_AnalysisWindow), &window);
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_MainWindow), nullptr);
    Widgets()->ShowStatusMessage("hidden");
    QVERIFY(Journal().isEmpty());
}

void TestWidgetManager::forwardsToMainWindow()
{
    CFakeMainWindow window;
    Widgets()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(new CFakeSimulation("w"), 4);
    // The simulation is now shown in viewers 4 and 2, so calls made for the simulation reach the
    // window once for each, viewer 2 first.
    CSimulationManager::Instance()->AddSimulationToViewer(id, 2, -1);
    CSimulationManager::Instance()->SetActiveSimulation(4, id);
    window.activeViewer = 4;
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(4));
    QCOMPARE(Widgets()->GetActiveSimulationId(), id);
    QCOMPARE(Widgets()->GetActiveDefaultMask(), qint64(0)); // module 9 is not registered

    Journal().clear();
    Widgets()->UpdateViewer(3, true, false);
    Widgets()->SuspendSimulationViewerUpdates(id, true);
    Widgets()->SetMouseMode(OglMouseMode_PointPick);
    Widgets()->ShowStatusMessage("hello");
    Widgets()->UpdateTerminalDock();
    Widgets()->RefreshDockWidgets();
    Widgets()->UpdateViewerLegends(id, 7);
    // A call that names a viewer goes straight through, so viewer 3 appears although 4 is active.
    // The 1 in the items entries is the simulation id, which has to be 1 here.
    QCOMPARE(Journal(), (QStringList{"update 3 1 0", "suspend 2 1", "suspend 4 1", "mode 1", "status hello",
                                     "terminal", "docks", "items 2 1 7", "items 4 1 7"}));
}

void TestWidgetManager::destroyedWindowReadsAsNull()
{
    auto *window = new CFakeMainWindow;
    Widgets()->RegisterWidget(window, CWidgetManager::Widget_MainWindow);
    window->activeViewer = 8;
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(8));
    // The window is deleted without telling the manager; the lookup must then give null and the
    // active viewer fall back from 8 to -1.
    delete window;
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_MainWindow), nullptr);
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(-1));
    Widgets()->ShowStatusMessage("gone");
    QVERIFY(Journal().isEmpty());
}

void TestWidgetManager::laterWindowAnswersOnceFirstHasGone()
{
    auto *first = new CFakeMainWindow;
    Widgets()->RegisterWidget(first, CWidgetManager::Widget_MainWindow);
    delete first;
    CFakeMainWindow second;
    Widgets()->RegisterWidget(&second, CWidgetManager::Widget_MainWindow);
    second.activeViewer = 6;
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_MainWindow), &second);
    QCOMPARE(Widgets()->GetActiveViewerId(), qint64(6));
}

void TestWidgetManager::overlaysSkipSimulationsWithDisplayFile()
{
    CFakeMainWindow window;
    Widgets()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    auto *simulation = new CFakeSimulation("o");
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, 5);
    Journal().clear();
    Widgets()->UpdateViewerOverlays(id);
    QCOMPARE(Journal(), QStringList{"changed 5"});
    // With a display file set, neither call below may add to the journal, which is not cleared
    // here and so still holds the one entry from before.
    simulation->SetDisplayFilePath("/somewhere/x~analyze.disp");
    Widgets()->UpdateViewerOverlays(id);
    Widgets()->UpdateViewerLegends(id, 1);
    QCOMPARE(Journal(), QStringList{"changed 5"});
}

void TestWidgetManager::quitWithoutMainWindowClosesEveryViewer()
{
    CFakeAnalyzeItems analysis;
    Widgets()->SetAnalyzeItemStore(&analysis);
    CSimulationManager::Instance()->AddSimulation(new CFakeSimulation("a"), 1);
    const qint64 b = CSimulationManager::Instance()->AddSimulation(new CFakeSimulation("b"), 2);
    CSimulationManager::Instance()->AddSimulationToViewer(b, 3, -1);
    QWidget other;
    Widgets()->RegisterWidget(&other, CWidgetManager::Widget_AnalysisWindow);

    bool exited = false;
    // Queued before Quit, this timer fires only when events are processed afterwards, which the
    // wait at the end of the test relies on.
    QTimer::singleShot(0, [&exited]() { exited = true; });
    Journal().clear();
    Widgets()->Quit(false);
    // Simulation b is shown in viewers 2 and 3, yet it is written and destroyed just once.
    QCOMPARE(Journal(), (QStringList{"analysis items removed", "write a", "destroy a", "write b", "destroy b"}));
    QVERIFY(CSimulationManager::Instance()->GetViewerIds().isEmpty());
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    QCOMPARE(Widgets()->GetWidget(CWidgetManager::Widget_AnalysisWindow), nullptr);
    // The event loop keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(exited, 60000);
}

void TestWidgetManager::quitShutsDownInOrder()
{
    CFakeAnalyzeItems analysis;
    Widgets()->SetAnalyzeItemStore(&analysis);
    CFakeMainWindow window;
    Widgets()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    CSimulationManager::Instance()->AddSimulation(new CFakeSimulation("m"), 1);
    Journal().clear();
    Widgets()->Quit(false);
    // The fake removes viewer 1 inside Shutdown, so m is written and destroyed between the
    // window's two entries; the analysis items are gone before that.
    QCOMPARE(Journal(), (QStringList{"analysis items removed", "shutdown", "write m", "destroy m", "tabs removed"}));
    // After the teardown nothing reaches the window any more.
    Widgets()->ShowStatusMessage("late");
    QCOMPARE(Journal().size(), 5);
}

QTEST_MAIN(TestWidgetManager)
#include "tst_widgetmanager.moc"
