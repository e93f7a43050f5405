/*
 * Drives the main window's pane tree through its slots and signals and checks the tree after each
 * step. A leaf splitter holds one pane; a split turns that leaf into a branch with two child
 * splitters, and closing a pane folds the branch back. Each test gets a new window from init(),
 * while the simulation manager, the preferences and the scripted prompts are shared, so cleanup()
 * empties the viewers. Split() and Close() also run the deferred deletions, and CheckInvariants()
 * compares the tree with the window's own lists of panes.
 */
#include "tst_mainwindowdoubles.h"

#include "../analysis/analyzeitemdoubles.h"
#include "analysis/filters/datafiltermanager.h"

#include "core/prompt.h"
#include "frame/mouseclickreceiver.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QGridLayout>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
// Counts the control refreshes the window asks for and lets the test hold
// the threshold guard.
class CCountingWindow : public CMainWindow
{
public:
    CCountingWindow() : CMainWindow(nullptr, RecordingServices()) {}
    // Counts without calling the base class, so the real refresh does not run in these tests.
    void UpdateControls() override { ++controlRefreshes; }
    void SetThresholdGuard(bool on) { m_thresholdGuard = on; }
    int controlRefreshes = 0;
};

class CRecordingReceiver : public IMouseClickReceiver
{
public:
    // Keeps just the x value, which is enough to tell which point arrived.
    void PointPicked(DVector3D point, IVector3D) override { picks.append(point.x); }
    QVector<double> picks;
};

// Objects given to deleteLater() wait for the event loop, and a test that calls slots directly
// does not return to it. Sending the posted deletions here, for all objects, makes them happen at
// a known point.
void PaneTreeFlush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each camera is recognised by its centre: 4.0 gives (4, -4). The opposite signs would also reveal
// swapped coordinates. The other fields keep their defaults.
SViewState PaneTreeCamera(double centre)
{
    SViewState state;
    state.centre = QPointF(centre, -centre);
    return state;
}

qint64 PaneIdOf(QWidget *widget)
{
    if (auto *analysis = qobject_cast<CAnalyzeItemViewer *>(widget))
        return analysis->GetPaneId();
    // What is not an analysis pane is cast without a check, so pass only widgets that came out of
    // the pane tree.
    return static_cast<CRecordingPane *>(widget)->GetPaneId();
}
} // namespace

class TestPaneTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void split_data();
    void split();
    void copySplitShowsSameSimulations();
    void expandAndRestore();
    void closeActiveMiddlePane();
    void closeInstancePaneAsksNothing();
    void closeLastPaneOfViewerRenumbers();
    void onlyOglPaneStays();
    void closeMaximisedPane();
    void cancelledCloseChangesNothing_data();
    void cancelledCloseChangesNothing();
    void foldRestoresSiblingCameras();
    void linkedViewers();
    void expandedKind();
    void findParentSplitter();
    void collectPanesDepthFirst();
    void updateViewer();
    void suspendedUpdates();
    void activation();
    void analysisPaneActivation();
    void analyzeItemLoaded();
    void connections();
    void splitterHandleWidth();
    void deleteSplitterTree();

private:
    // Checks the tree's rules after an operation.
    void CheckInvariants();
    // Finds the pane that has this number now. Closing a pane renumbers those after it, so a test
    // that follows one pane across Close() has to keep the pointer from before.
    CRecordingPane *Pane(qint64 paneId) const { return AsRecording(m_window->GetOglViewer(paneId)); }
    // Runs the window's split slot and then the pending deletions. The type matters for a plotter
    // split, where the new analysis pane reports it as its requested item type.
    void Split(qint64 paneId, ViewSplit_e kind, Qt::Orientation orientation = Qt::Horizontal, qint64 type = 0)
    {
        m_window->SlotViewerSplit(paneId, orientation, kind, type);
        PaneTreeFlush();
    }
    void Close(qint64 paneId)
    {
        m_window->SlotViewerClose(paneId);
        PaneTreeFlush();
    }

    // Holds the settings of the test windows and also serves as the folder of simulations that
    // need one.
    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CCountingWindow> m_window;
    // The pane the window starts with. CheckInvariants() requires it to stay first in the list
    // through all splits and closes.
    IOglPane *m_first = nullptr;
};

void TestPaneTree::initTestCase()
{
    InitializeUiResources();
    // The path applies to settings objects created later, so it has to be set before init() builds
    // the first window. Otherwise the windows would use the settings of whoever runs the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // From here on questions are answered from the queue and recorded in the transcript, so no
    // dialog waits for a user.
    Prompt::Install(&m_prompts);
}

void TestPaneTree::init()
{
    m_window = std::make_unique<CCountingWindow>();
    m_window->ShowRestored();
    m_first = m_window->GetOglViewers().first();
    // Drops whatever the start of the window asked, so that transcript sizes count the test's own
    // questions.
    m_prompts.ClearTranscript();
}

void TestPaneTree::cleanup()
{
    // The window and its deferred objects go first, so no pane still shows a viewer when the
    // shared manager removes it. Viewers left behind would shift the viewer ids that the next test
    // expects.
    m_window.reset();
    PaneTreeFlush();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

// Walks the splitters from the root, then checks the numbering and the active pane. A failed check
// leaves just this helper: the test is marked as failed, but the caller carries on with its next
// line.
void TestPaneTree::CheckInvariants()
{
    QSplitter *root = m_window->GetRootSplitter();
    QList<QSplitter *> pending{root};
    while (!pending.isEmpty()) {
        QSplitter *splitter = pending.takeFirst();
        QVERIFY(!splitter->opaqueResize());
        // A maximised pane's splitter waits empty for it.
        if (splitter->count() == 0 && m_window->GetExpandedViewerKind() != CMainWindow::Expanded_None)
            continue;
        // One child means a leaf, and its child must be a pane. A splitter holding a single
        // splitter would be a branch that was not folded.
        if (splitter->count() == 1) {
            QVERIFY(!qobject_cast<QSplitter *>(splitter->widget(0)));
            continue;
        }
        // Anything else must be a branch with exactly two children, both of them splitters. Panes
        // are thus found in leaves and not next to a splitter.
        QCOMPARE(splitter->count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto *child = qobject_cast<QSplitter *>(splitter->widget(i));
            QVERIFY(child);
            pending.append(child);
        }
    }
    QVector<qint64> ids;
    for (const IOglPane *pane : m_window->GetOglViewers())
        ids.append(pane->GetPaneId());
    for (const CAnalyzeItemViewer *pane : m_window->GetAnalyzeItemViewers())
        ids.append(pane->GetPaneId());
    // The numbers of both kinds of pane together must run from 1 without gaps or repeats. Three
    // panes have 1, 2 and 3, and the next number is 4.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ids.at(i), qint64(i + 1));
    QCOMPARE(m_window->GetNextPaneId(), qint64(ids.size() + 1));
    // The active pane must be found among the OGL panes, so an analysis pane can't be the active
    // one.
    QVERIFY(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QCOMPARE(m_window->GetOglViewers().first(), m_first);
    // A maximised pane has left its splitter, so the count of panes in the tree matches only while
    // none is maximised.
    if (m_window->GetExpandedViewerKind() == CMainWindow::Expanded_None)
        QCOMPARE(m_window->CollectPanes(root).size(), ids.size());
}

void TestPaneTree::split_data()
{
    QTest::addColumn<bool>("fromAnalysis");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<qint64>("viewerId");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("sourceCamera");
    QTest::addColumn<bool>("newActive");

    // An instance stays on the source's viewer with the same view number; the copy and empty rows
    // below expect a viewer and a view number of their own.
    QTest::newRow("instance right") << false << int(ViewSplit_Instance) << int(Qt::Horizontal) << qint64(1)
                                    << qint64(1) << true << true;
    QTest::newRow("copy below") << false << int(ViewSplit_Copy) << int(Qt::Vertical) << qint64(2) << qint64(2)
                                << true << true;
    QTest::newRow("empty right") << false << int(ViewSplit_Empty) << int(Qt::Horizontal) << qint64(2)
                                 << qint64(2) << false << true;
    // The number and camera columns are not read in this row, because split() returns after
    // checking the analysis pane. The active pane stays 1.
    QTest::newRow("plotter below") << false << int(ViewSplit_Plotter) << int(Qt::Vertical) << qint64(2)
                                   << qint64(-1) << false << false;
    // The source is pane 2 here, so the new pane is 3 although its viewer is 2 and its view number
    // 0. Pane number, viewer id and view number are separate values.
    QTest::newRow("empty from an analysis pane")
        << true << int(ViewSplit_Empty) << int(Qt::Vertical) << qint64(2) << qint64(0) << false << true;
}

void TestPaneTree::split()
{
    QFETCH(bool, fromAnalysis);
    QFETCH(int, kind);
    QFETCH(int, orientation);
    QFETCH(qint64, viewerId);
    QFETCH(qint64, number);
    QFETCH(bool, sourceCamera);
    QFETCH(bool, newActive);

    CRecordingPane *first = Pane(1);
    // A camera that differs from the default shows whether the new pane took over the source's
    // view.
    first->SetCamera(PaneTreeCamera(4.0));
    qint64 sourceId = 1;
    if (fromAnalysis) {
        Split(1, ViewSplit_Plotter);
        sourceId = 2;
    }
    QWidget *source = fromAnalysis ? static_cast<QWidget *>(m_window->GetAnalyzeItemViewer(2)) : first;
    // Looked up before the split, because this same splitter must then become the branch, with the
    // source in its first child and the new pane in its second.
    QSplitter *leaf = m_window->FindParentSplitter(m_window->GetRootSplitter(), source);
    const int fitsBefore = first->fits.size();

    Split(sourceId, ViewSplit_e(kind), Qt::Orientation(orientation), 5);
    CheckInvariants();
    const qint64 newId = sourceId + 1;
    QCOMPARE(m_window->GetNextPaneId(), newId + 1);
    QCOMPARE(leaf->orientation(), Qt::Orientation(orientation));
    QCOMPARE(m_window->CollectPanes(qobject_cast<QSplitter *>(leaf->widget(0))), QList<QWidget *>{source});
    const QList<QWidget *> second = m_window->CollectPanes(qobject_cast<QSplitter *>(leaf->widget(1)));
    QCOMPARE(second.size(), 1);
    QCOMPARE(PaneIdOf(second.first()), newId);
    // A new OGL pane becomes active, even when it was split off an analysis pane. A new analysis
    // pane leaves pane 1 active.
    QCOMPARE(m_window->GetActivePaneId(), newActive ? newId : qint64(1));

    if (kind == ViewSplit_Plotter) {
        CAnalyzeItemViewer *analysis = m_window->GetAnalyzeItemViewer(newId);
        QVERIFY(analysis);
        QCOMPARE(analysis->GetViewerId(), viewerId);
        QCOMPARE(analysis->GetRequestedItemType(), qint64(5));
        return;
    }
    CRecordingPane *created = Pane(newId);
    QVERIFY(created);
    QCOMPARE(created->GetViewerId(), viewerId);
    QCOMPARE(created->GetViewNumber(), number);
    QCOMPARE(first->GetViewNumber(), qint64(1));
    // Compared as a bool, so that an empty view is also checked for not having the source's
    // camera.
    QCOMPARE(created->GetViewState() == PaneTreeCamera(4.0), sourceCamera);
    QCOMPARE(created->IsActive(), newActive);
    QVERIFY(!first->IsActive());
    if (!fromAnalysis) {
        // The source keeps its camera, applied again with the new fit.
        QCOMPARE(first->fits.size(), fitsBefore + 1);
        // The pane is told the direction of the split as its fit.
        QCOMPARE(first->fits.last(), qint64(orientation));
        QCOMPARE(first->GetViewState(), PaneTreeCamera(4.0));
    }
}

void TestPaneTree::copySplitShowsSameSimulations()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 a = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("A")), 1);
    const qint64 b = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("B")), 1);
    // The active simulation is set by hand, so the copy has to take over this choice as well as
    // the list and its order.
    simulations->SetActiveSimulation(1, b);
    Split(1, ViewSplit_Copy);
    QCOMPARE(Pane(2)->GetViewerId(), qint64(2));
    QCOMPARE(simulations->GetSimulationsInViewer(2), QList<qint64>({a, b}));
    QCOMPARE(simulations->GetActiveSimulationId(2), b);
    QCOMPARE(m_window->GetActiveSimulationId(-1), b);
}

void TestPaneTree::expandAndRestore()
{
    Split(1, ViewSplit_Empty);
    CRecordingPane *pane = Pane(2);
    // The leaf is remembered while the pane is still in it. After restoring, the pane must be back
    // in this very splitter.
    QSplitter *leaf = m_window->FindParentSplitter(m_window->GetRootSplitter(), pane);
    QGridLayout *grid = m_window->Form().m_pGridLayout;

    pane->ClickExpand();
    // The maximised pane takes the grid cell of the root splitter, which is hidden meanwhile.
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), static_cast<QWidget *>(pane));
    QVERIFY(!m_window->GetRootSplitter()->isVisible());
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_OglViewer);
    CheckInvariants();

    // A split is ignored while a pane is maximised: the next number is still 3.
    Split(2, ViewSplit_Empty);
    QCOMPARE(m_window->GetNextPaneId(), qint64(3));

    // The second click restores the tree.
    pane->ClickExpand();
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), static_cast<QWidget *>(m_window->GetRootSplitter()));
    QVERIFY(m_window->GetRootSplitter()->isVisible());
    QCOMPARE(leaf->widget(0), static_cast<QWidget *>(pane));
    CheckInvariants();
}

void TestPaneTree::closeActiveMiddlePane()
{
    Split(1, ViewSplit_Empty);
    Split(2, ViewSplit_Empty);
    CRecordingPane *third = Pane(3);
    // The last split left pane 3 active, so pane 2 has to be activated to test closing the active
    // one.
    m_window->SlotViewerActivated(2);
    QCOMPARE(m_window->GetNextPaneId(), qint64(4));

    Close(2);
    CheckInvariants();
    QCOMPARE(m_window->GetNextPaneId(), qint64(3));
    // Pane 3 moves up to number 2. The active number therefore reads 2 before and after the close
    // but means another pane, which is why the pointer is checked too.
    QCOMPARE(third->GetPaneId(), qint64(2));
    QCOMPARE(m_window->GetActivePaneId(), qint64(2));
    QVERIFY(third->IsActive());
    QVERIFY(!Pane(1)->IsActive());
}

void TestPaneTree::closeInstancePaneAsksNothing()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 a = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("A")), 1);
    // Panes 1 and 2 now share viewer 1. Closing pane 2 leaves the viewer on screen in pane 1, so
    // its simulation stays loaded and nothing needs to be asked.
    Split(1, ViewSplit_Instance);
    Split(2, ViewSplit_Empty);
    Close(2);
    CheckInvariants();
    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(simulations->GetSimulationsInViewer(1), QList<qint64>{a});
    QCOMPARE(Pane(1)->GetViewNumber(), qint64(1));
    QCOMPARE(Pane(2)->GetViewNumber(), qint64(2));
}

void TestPaneTree::closeLastPaneOfViewerRenumbers()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    Split(1, ViewSplit_Empty);
    Split(2, ViewSplit_Empty);
    // With a folder for its display file, which the close asks about.
    auto *simulation = new CFakeSimulation(QStringLiteral("A"));
    simulation->SetDirectory(m_settingsDir.path());
    simulations->AddSimulation(simulation, 2);
    CRecordingPane *third = Pane(3);
    QCOMPARE(third->GetViewNumber(), qint64(3));
    // Queued beforehand, because the question is asked and answered inside the call to Close().
    m_prompts.QueueButton(PromptButton_Close);

    Close(2);
    CheckInvariants();
    QCOMPARE(m_prompts.Transcript().size(), 1);
    // Closing viewer 2 moves the later view number from 3 to 2, while the viewer id stays 3. Ids
    // are kept because the simulation manager is addressed by them.
    QCOMPARE(third->GetViewNumber(), qint64(2));
    QCOMPARE(third->GetViewerId(), qint64(3));
    QVERIFY(!simulations->GetViewerIds().contains(2));
    // Every remaining pane is redrawn at once.
    QVERIFY(third->immediateRedraws > 0);
}

void TestPaneTree::onlyOglPaneStays()
{
    Split(1, ViewSplit_Plotter);
    // Refused, because pane 1 is the only OGL pane; the analysis pane does not count as a
    // replacement.
    Close(1);
    QCOMPARE(m_window->GetOglViewers().size(), 1);
    QCOMPARE(m_window->GetAnalyzeItemViewers().size(), 1);
    CheckInvariants();

    Close(2);
    CheckInvariants();
    QVERIFY(m_window->GetAnalyzeItemViewers().isEmpty());
    // Closing the analysis pane folds the tree completely: the root is a leaf again and holds the
    // first pane itself.
    QCOMPARE(m_window->GetRootSplitter()->count(), 1);
    QCOMPARE(m_window->GetRootSplitter()->widget(0), m_first->Widget());
}

void TestPaneTree::closeMaximisedPane()
{
    Split(1, ViewSplit_Empty);
    Pane(2)->ClickExpand();
    // The pane sits in the grid and not in its splitter at this point. The close has to put the
    // root splitter back and show it before the tree is whole again.
    Close(2);
    CheckInvariants();
    QCOMPARE(m_window->GetOglViewers().size(), 1);
    QCOMPARE(m_window->Form().m_pGridLayout->itemAtPosition(0, 0)->widget(),
             static_cast<QWidget *>(m_window->GetRootSplitter()));
    QVERIFY(m_window->GetRootSplitter()->isVisible());
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_None);
}

void TestPaneTree::cancelledCloseChangesNothing_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");

    // Two places can stop a close: the question about the display file, answered with Cancel, and
    // the simulation's own question, answered with No.
    QTest::newRow("cancel at the display file") << QString() << int(PromptButton_Cancel);
    QTest::newRow("no to the simulation's question") << QStringLiteral("Unsaved changes. Close?")
                                                     << int(PromptButton_No);
}

void TestPaneTree::cancelledCloseChangesNothing()
{
    QFETCH(QString, question);
    QFETCH(int, answer);

    class CAskingSimulation : public CFakeSimulation
    {
    public:
        using CFakeSimulation::CFakeSimulation;
        QString ConfirmClose() const override { return question; }
        // A local class can't use the variables of the function around it, so the fetched text is
        // copied into this member below.
        QString question;
    };
    CSimulationManager *simulations = CSimulationManager::Instance();
    Split(1, ViewSplit_Empty);
    auto *simulation = new CAskingSimulation(QStringLiteral("A"));
    simulation->question = question;
    simulation->SetDirectory(m_settingsDir.path());
    const qint64 id = simulations->AddSimulation(simulation, 2);
    QSplitter *root = m_window->GetRootSplitter();
    // Comparing this list afterwards checks that the same widgets are still there in the same
    // order, not just as many.
    const QList<QWidget *> before = m_window->CollectPanes(root);
    m_prompts.QueueButton(PromptButton_e(answer));

    Close(2);
    CheckInvariants();
    // One question and no second: the first refusal ends the close.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_window->CollectPanes(root), before);
    QCOMPARE(m_window->GetActivePaneId(), qint64(2));
    QCOMPARE(Pane(2)->GetViewerId(), qint64(2));
    QCOMPARE(simulations->GetSimulationsInViewer(2), QList<qint64>{id});
}

void TestPaneTree::foldRestoresSiblingCameras()
{
    // 1 | (2 | (3 / 4)): closing 2 lifts the vertical pair into its place.
    Split(1, ViewSplit_Empty, Qt::Horizontal);
    Split(2, ViewSplit_Empty, Qt::Horizontal);
    Split(3, ViewSplit_Empty, Qt::Vertical);
    CRecordingPane *third = Pane(3);
    CRecordingPane *fourth = Pane(4);
    // Set after the last split, since splitting applies a new fit to the source pane.
    third->SetCamera(PaneTreeCamera(3.0));
    fourth->SetCamera(PaneTreeCamera(4.0));
    // The leaf of pane 2 is one child of this splitter, and the vertical pair is the other. After
    // the close this splitter itself must take over the vertical direction and the two panes.
    QSplitter *grand = m_window->FindParentSplitter(m_window->GetRootSplitter(),
                                                    m_window->FindParentSplitter(m_window->GetRootSplitter(), Pane(2)));

    Close(2);
    CheckInvariants();
    QCOMPARE(grand->orientation(), Qt::Vertical);
    QCOMPARE(m_window->CollectPanes(grand), QList<QWidget *>({third, fourth}));
    QCOMPARE(third->GetPaneId(), qint64(2));
    QCOMPARE(fourth->GetPaneId(), qint64(3));
    QCOMPARE(third->GetViewState(), PaneTreeCamera(3.0));
    QCOMPARE(fourth->GetViewState(), PaneTreeCamera(4.0));
    // The fit names the direction of the split that went away, horizontal, and not that of the
    // pair, which is still vertical. The cameras must survive it.
    QCOMPARE(third->fits.last(), qint64(Qt::Horizontal));
    QCOMPARE(fourth->fits.last(), qint64(Qt::Horizontal));
}

void TestPaneTree::linkedViewers()
{
    Split(1, ViewSplit_Empty);
    Split(2, ViewSplit_Empty);
    // Panes start out linked, so the click takes pane 3 out of the group. It is then linked with
    // itself alone, while asking for pane 2 gives panes 1 and 2.
    Pane(3)->ClickLink();
    QVERIFY(m_window->GetLinkedOglViewers(nullptr).isEmpty());
    QCOMPARE(m_window->GetLinkedOglViewers(m_window->GetOglViewer(3)),
             QVector<IOglPane *>{m_window->GetOglViewer(3)});
    QCOMPARE(m_window->GetLinkedOglViewers(m_window->GetOglViewer(2)),
             QVector<IOglPane *>({m_window->GetOglViewer(1), m_window->GetOglViewer(2)}));
}

void TestPaneTree::expandedKind()
{
    Split(1, ViewSplit_Plotter);
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_None);
    m_window->GetAnalyzeItemViewer(2)->SlotExpandClicked();
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_AnalyzeItemViewer);
    // A second click restores the analysis pane, so that the OGL pane can be maximised next.
    m_window->GetAnalyzeItemViewer(2)->SlotExpandClicked();
    Pane(1)->ClickExpand();
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_OglViewer);
}

void TestPaneTree::findParentSplitter()
{
    Split(1, ViewSplit_Empty);
    QSplitter *root = m_window->GetRootSplitter();
    QSplitter *leafOne = m_window->FindParentSplitter(root, Pane(1));
    QSplitter *leafTwo = m_window->FindParentSplitter(root, Pane(2));
    QVERIFY(leafOne && leafTwo && leafOne != leafTwo);
    QCOMPARE(leafOne->widget(0), static_cast<QWidget *>(Pane(1)));
    // The search also finds splitters, and it returns the direct parent: the leaf for a pane, the
    // root for that leaf.
    QCOMPARE(m_window->FindParentSplitter(root, leafOne), root);
    // Only the part of the tree below the given splitter is searched.
    QVERIFY(!m_window->FindParentSplitter(leafOne, Pane(2)));
    QVERIFY(!m_window->FindParentSplitter(root, nullptr));
}

void TestPaneTree::collectPanesDepthFirst()
{
    Split(1, ViewSplit_Empty, Qt::Horizontal);
    Split(2, ViewSplit_Plotter, Qt::Vertical);
    Split(1, ViewSplit_Empty, Qt::Vertical);
    // The splits lead from 1 | 2 to 1 | (2 / 3) and then to (1 / 4) | (2 / 3). The list follows
    // the tree, so pane 4 comes second although it was created last.
    QCOMPARE(m_window->CollectPanes(m_window->GetRootSplitter()),
             QList<QWidget *>({Pane(1), Pane(4), Pane(2), m_window->GetAnalyzeItemViewer(3)}));
    QVERIFY(m_window->CollectPanes(nullptr).isEmpty());
    QSplitter empty;
    QVERIFY(m_window->CollectPanes(&empty).isEmpty());
}

void TestPaneTree::updateViewer()
{
    // Panes 1 and 2 show viewer 1 and pane 3 shows viewer 2, so one call can reach two panes or
    // just one.
    Split(1, ViewSplit_Instance);
    Split(2, ViewSplit_Empty);
    m_window->SlotViewerActivated(1);
    CRecordingPane *one = Pane(1);
    CRecordingPane *two = Pane(2);
    CRecordingPane *three = Pane(3);
    // Each activation refreshed the controls: count from here.
    m_window->controlRefreshes = 0;

    // Schedules a redraw in both panes of viewer 1. The controls are refreshed as asked, because
    // the active pane shows that viewer.
    m_window->UpdateViewer(1, false, true);
    QCOMPARE(one->scheduledRedraws, 1);
    QCOMPARE(two->scheduledRedraws, 1);
    QCOMPARE(three->scheduledRedraws, 0);
    QCOMPARE(m_window->controlRefreshes, 1);

    // Viewer 2 is redrawn at once, but the controls stay as they are even though a refresh was
    // requested: they belong to the active pane, which shows viewer 1.
    m_window->UpdateViewer(2, true, true);
    QCOMPARE(three->immediateRedraws, 1);
    QCOMPARE(m_window->controlRefreshes, 1);

    m_window->SetThresholdGuard(true);
    // The guard holds back the refresh of the controls, not the redraw, which is counted further
    // down.
    m_window->UpdateViewer(1, false, true);
    QCOMPARE(m_window->controlRefreshes, 1);
    m_window->SetThresholdGuard(false);

    // -1 addresses all viewers. Pane 1 reaches three scheduled redraws: the first call, the
    // guarded one and this one. Pane 3 has its first, since its earlier redraw was immediate.
    m_window->UpdateViewer(-1, false, false);
    QCOMPARE(one->scheduledRedraws, 3);
    QCOMPARE(three->scheduledRedraws, 1);

    m_window->NotifyViewerChanged(2);
    QCOMPARE(three->fitAlls, 1);
    QCOMPARE(one->fitAlls, 0);
    m_window->NotifyViewerItemsChanged(-1, 4, 9);
    QCOMPARE(one->fitItems, (QVector<QPair<qint64, qint64>>{{4, 9}}));
    QCOMPARE(three->fitItems.size(), 1);
}

void TestPaneTree::suspendedUpdates()
{
    Split(1, ViewSplit_Empty);
    CRecordingPane *one = Pane(1);
    CRecordingPane *two = Pane(2);
    m_window->controlRefreshes = 0;
    // After the shutdown the window must pass no redraw and no fit to its panes, even with -1 and
    // an immediate redraw.
    m_window->Shutdown();
    m_window->UpdateViewer(-1, true, true);
    m_window->NotifyViewerChanged(-1);
    m_window->NotifyViewerItemsChanged(-1, 1, 1);
    QCOMPARE(one->immediateRedraws + one->scheduledRedraws + one->fitAlls + one->fitItems.size(), 0);
    QCOMPARE(m_window->controlRefreshes, 0);
    // Suspending still reaches the panes after the shutdown. Viewer 2 is shown by the second pane
    // alone, and -1 lifts the suspension everywhere.
    m_window->SetViewerUpdatesSuspended(2, true);
    QVERIFY(one->viewUpdatesEnabled);
    QVERIFY(!two->viewUpdatesEnabled);
    m_window->SetViewerUpdatesSuspended(-1, false);
    QVERIFY(two->viewUpdatesEnabled);
}

void TestPaneTree::activation()
{
    Split(1, ViewSplit_Empty);
    QAction *zoomBox = m_window->GetZoomBoxAction();
    // Pane 2 is active here and goes into zoom box mode. The action follows the active pane, so it
    // is unchecked with pane 1 and checked again on the way back.
    emit Pane(2)->SignalModeIn(OglMouseMode_ZoomBox);
    // Another pane may show another simulation: its activation runs the
    // refresh of a changed active simulation.
    const int refreshes = m_window->controlRefreshes;
    m_window->SlotViewerActivated(1);
    QCOMPARE(m_window->controlRefreshes, refreshes + 1);
    QVERIFY(Pane(1)->IsActive());
    QVERIFY(!Pane(2)->IsActive());
    QVERIFY(!Pane(1)->activeFrameOnly);
    QVERIFY(!zoomBox->isChecked());

    m_window->SlotViewerActivated(2);
    QVERIFY(Pane(2)->IsActive());
    QVERIFY(zoomBox->isChecked());

    // The same pane again does nothing unless forced.
    emit Pane(2)->SignalModeIn(OglMouseMode_Normal);
    const int sameRefreshes = m_window->controlRefreshes;
    m_window->SlotViewerActivated(2);
    // The new mode of the pane has not reached the action yet. A repeated activation leaves it
    // checked; the forced one below brings it up to date.
    QVERIFY(zoomBox->isChecked());
    QCOMPARE(m_window->controlRefreshes, sameRefreshes);
    m_window->SlotViewerActivated(2, true);
    QVERIFY(!zoomBox->isChecked());

    // A number without a pane is ignored, and the active pane stays.
    m_window->SlotViewerActivated(99);
    QCOMPARE(m_window->GetActivePaneId(), qint64(2));
}

void TestPaneTree::analysisPaneActivation()
{
    // The dock shows only items the manager knows.
    CDataFilterManager filters;
    // Declared after the filters it is given, so it is destroyed before them.
    CAnalyzeItemManager items(&filters);
    const qint64 itemId = (new CTestAnalyzeItem(AnalyzeItem_CustomTable))->GetId();
    Split(1, ViewSplit_Plotter);
    CAnalyzeItemViewer *analysis = m_window->GetAnalyzeItemViewer(2);
    analysis->SetAnalyzeItem(itemId, false, false);
    auto *dock = static_cast<CAnalyzeItemPropertyDock *>(
        m_window->GetMainDock(CMainWindow::Dock_AnalyzeItemProperty));
    emit analysis->SignalActivated(2);
    // Clicking an analysis pane opens its item in the dock but leaves the OGL pane active.
    QCOMPARE(m_window->GetActivePaneId(), qint64(1));
    QVERIFY(Pane(1)->IsActive());
    QCOMPARE(dock->GetAnalyzeItemId(), itemId);
    QVERIFY(dock->isVisible());
    // The window lives until cleanup(), longer than the local managers. Closing the dock here ends
    // its display of the item before they go.
    dock->CloseDock();
}

void TestPaneTree::analyzeItemLoaded()
{
    Split(1, ViewSplit_Plotter);
    Split(2, ViewSplit_Plotter);
    Split(3, ViewSplit_Plotter);
    CAnalyzeItemViewer *a = m_window->GetAnalyzeItemViewer(2);
    CAnalyzeItemViewer *b = m_window->GetAnalyzeItemViewer(3);
    CAnalyzeItemViewer *c = m_window->GetAnalyzeItemViewer(4);
    b->SetAnalyzeItem(6, false, false);
    c->SetAnalyzeItem(8, false, false);
    a->SetAnalyzeItem(6, false, false);
    // Once pane 2 reports item 6 as loaded, the window clears it from pane 3, which falls back to
    // -1. Item 8 in pane 4 is a different item and stays.
    emit a->SignalAnalyzeItemLoaded(2, 6);
    QCOMPARE(a->GetAnalyzeItemId(), qint64(6));
    QCOMPARE(b->GetAnalyzeItemId(), qint64(-1));
    QCOMPARE(c->GetAnalyzeItemId(), qint64(8));
}

void TestPaneTree::connections()
{
    emit Pane(1)->SignalSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    PaneTreeFlush();
    QCOMPARE(m_window->GetOglViewers().size(), 2);
    CRecordingPane *one = Pane(1);
    CRecordingPane *two = Pane(2);

    emit one->SignalActivated(1);
    QCOMPARE(m_window->GetActivePaneId(), qint64(1));

    emit one->SignalCameraChangeOut(1, CameraOperator_e(6), SCameraOperator());
    // The change goes to the other linked panes and not back to the sender.
    QVERIFY(one->cameraOps.isEmpty());
    QCOMPARE(two->cameraOps, QVector<int>{6});
    two->ClickLink();
    emit one->SignalCameraChangeOut(1, CameraOperator_e(5), SCameraOperator());
    // Unlinked by the click, the second pane did not get operation 5; its list still holds the 6
    // from before.
    QCOMPARE(two->cameraOps, QVector<int>{6});

    emit m_window->SignalMouseMode(OglMouseMode_ZoomBox);
    QCOMPARE(two->GetMouseMode(), OglMouseMode_ZoomBox);
    emit one->SignalModeIn(OglMouseMode_ZoomBox);
    emit one->SignalModeOut(OglMouseMode_ZoomBox);
    QVERIFY(m_window->GetZoomBoxAction()->isChecked());

    CRecordingReceiver receiver;
    // Setting a receiver puts the panes into point picking, and a picked point is passed on to it.
    // Passing null returns them to normal mode, which also lets go of the receiver before it
    // leaves scope.
    m_window->SlotMouseClickReceiver(&receiver);
    QCOMPARE(one->GetMouseMode(), OglMouseMode_PointPick);
    emit one->SignalPointSelected(DVector3D(2.5, 0.0, 0.0), IVector3D());
    QCOMPARE(receiver.picks, QVector<double>{2.5});
    m_window->SlotMouseClickReceiver(nullptr);
    QCOMPARE(one->GetMouseMode(), OglMouseMode_Normal);

    two->ClickExpand();
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_OglViewer);
    two->ClickExpand();

    // A closed pane is disconnected before it goes.
    emit two->SignalClose(2);
    QCOMPARE(m_window->GetOglViewers().size(), 1);
    emit two->SignalActivated(2);
    emit two->SignalSplit(2, Qt::Vertical, ViewSplit_Empty, 0);
    // Had the split been carried out, the next number would be 3.
    QCOMPARE(m_window->GetNextPaneId(), qint64(2));
    QCOMPARE(m_window->GetActivePaneId(), qint64(1));
    PaneTreeFlush();
    CheckInvariants();
}

void TestPaneTree::splitterHandleWidth()
{
    // The width is taken when a splitter is created. The split happens at 5, and changing the
    // preference to 2 afterwards must leave the existing splitters at 5.
    CPreferences::Instance()->SetInt64(QStringLiteral("GUI.SplitterWidth"), 5, 2);
    Split(1, ViewSplit_Empty);
    CPreferences::Instance()->SetInt64(QStringLiteral("GUI.SplitterWidth"), 2, 2);
    QSplitter *root = m_window->GetRootSplitter();
    for (int i = 0; i < 2; ++i) {
        auto *child = qobject_cast<QSplitter *>(root->widget(i));
        QCOMPARE(child->handleWidth(), 5);
        QVERIFY(!child->opaqueResize());
    }
}

void TestPaneTree::deleteSplitterTree()
{
    // (a / (b | c)) under a root that stays.
    QSplitter root;
    auto *leafA = new QSplitter;
    leafA->addWidget(new QWidget);
    auto *inner = new QSplitter;
    auto *leafB = new QSplitter;
    leafB->addWidget(new QWidget);
    auto *leafC = new QSplitter;
    leafC->addWidget(new QWidget);
    inner->addWidget(leafB);
    inner->addWidget(leafC);
    root.addWidget(leafA);
    root.addWidget(inner);
    // These pointers turn null when their widget is destroyed, which makes it visible when the
    // deletion really happens.
    const QList<QPointer<QWidget>> gone{leafA, inner, leafB, leafC};

    // Called on a leaf it removes nothing, so the pane in it survives.
    m_window->DeleteSplitterTree(leafA);
    QCOMPARE(leafA->count(), 1);
    m_window->DeleteSplitterTree(&root);
    // The root is emptied at once, but its former children live until the pending deletions run.
    // The root itself is on the stack and must not be deleted.
    QCOMPARE(root.count(), 0);
    for (const QPointer<QWidget> &widget : gone)
        QVERIFY(widget);
    PaneTreeFlush();
    for (const QPointer<QWidget> &widget : gone)
        QVERIFY(!widget);
}

QTEST_MAIN(TestPaneTree)
#include "tst_panetree.moc"
