// The analysis window and its data dock in the real main window, over the
// real item manager: rows by kind, the selection mirror, activation, the
// context menu, the drag payload, the "Create" menu, sub-windows with their
// close question, closing the window and the items' widgets outliving it.

#include "../analysis/analyzeitemdoubles.h"
#include "../frame/doubles/managerdoubles.h"
#include "tst_mainwindowdoubles.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "frame/itempanelpayload.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/analysis/analysisdatadock.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/analysis/mdisubwindow.h"
#include "ui/mainwindow/analysiswindow.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/treewidget.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Deferred deletes are sent explicitly because processEvents does not deliver them on its own
// here; the remaining events, including those the deletions posted, follow.
void FlushWindowEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// First-column texts of the category rows in display order, so one comparison checks both their
// presence and their sorting.
QStringList TopLevelTexts(const QTreeWidget &tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts << tree.topLevelItem(i)->text(0);
    return texts;
}
} // namespace

// Every test gets its own managers, runner and main window from init(), and cleanup() takes them
// down in a fixed order. The prompt service and the settings directory live as long as the test
// object.
class TestAnalysisWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void categoriesSortByKind_data();
    void categoriesSortByKind();
    void categoryGoesWithLastItem();
    void rowsFollowRenames();
    void selectionMirror();
    void activation();
    void contextMenu();
    void dragPayload();
    void createMenu();
    void timeHistoryEnabled_data();
    void timeHistoryEnabled();
    void subWindowPerItem();
    void minimisedComesBackMaximised();
    void pressSelectsItem();
    void closeSubWindow_data();
    void closeSubWindow();
    void closeWorkTableDeletesChart();
    void deleteAction_data();
    void deleteAction();
    void closingHidesWindow();
    void closesWithoutMainWindow();
    void destroyingKeepsWidgets();

private:
    // Looked up through the main window on each call, so neither this nor Dock() may be used once
    // m_window has been reset.
    CAnalysisWindow *Window() const { return m_window->GetAnalysisWindow(); }
    CAnalysisDataDock *Dock() const { return Window()->GetDataDock(); }
    // The item belongs to the manager; the returned pointer is good until the item is deleted, so
    // take its id first if it is needed afterwards.
    CAnalyzeItem *Create(int type) { return m_items->CreateAnalyzeItem(type); }

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<CMainWindow> m_window;
};

void TestAnalysisWindow::initTestCase()
{
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestAnalysisWindow::init()
{
    // The installed pointer stays valid because the fresh service is assigned into the same
    // object. That drops answers and transcript entries left over from the previous test.
    Prompt::Install(&m_prompts);
    m_prompts = CScriptedPromptService();
    // The filter manager comes before the item manager that takes its pointer, and the test kinds
    // are registered before anything creates an item. The main window is built last, over managers
    // that already exist.
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->resize(900, 700);
    m_window->ShowRestored();
    // A failed check in init() makes QtTest skip the test function, so the tests can use Window()
    // without testing it for null.
    QVERIFY(Window());
}

void TestAnalysisWindow::cleanup()
{
    // The window goes first, while the items whose widgets it shows still exist. Pending deletions
    // are flushed after each stage, so that no object is destroyed late, after the manager it
    // refers to. The runner scope likewise ends before the runner it points to.
    m_window.reset();
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_runnerScope.reset();
    m_runner.reset();
    m_keys.reset();
    // The simulation manager is shared by the whole process, so a viewer left here would still be
    // present in the next test.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    Prompt::Install(nullptr);
}

void TestAnalysisWindow::form()
{
    // The analysis window exists and is registered from the start, though hidden. The data dock
    // cannot be closed, while the property dock begins hidden on the other side.
    CAnalysisWindow *window = Window();
    QVERIFY(window->isHidden());
    QCOMPARE(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_AnalysisWindow), window);
    QCOMPARE(Dock()->objectName(), QStringLiteral("AnalysisDataDock"));
    QCOMPARE(window->dockWidgetArea(Dock()), Qt::LeftDockWidgetArea);
    QVERIFY(!Dock()->isHidden());
    QVERIFY(!(Dock()->features() & QDockWidget::DockWidgetClosable));
    CAnalyzeItemPropertyDock *property = window->GetPropertyDock();
    QCOMPARE(property->objectName(), QStringLiteral("ItemPropertyDock"));
    QCOMPARE(window->dockWidgetArea(property), Qt::RightDockWidgetArea);
    QVERIFY(property->isHidden());
    QCOMPARE(Dock()->GetExplorerTree()->topLevelItemCount(), 0);
}

void TestAnalysisWindow::categoriesSortByKind_data()
{
    // Types in order of creation. Each row contains both kinds, and the expected category order is
    // the same however they are mixed.
    QTest::addColumn<QVector<int>>("types");
    QTest::newRow("table first") << QVector<int>{AnalyzeItem_CustomTable, AnalyzeItem_Custom2D};
    QTest::newRow("plot first") << QVector<int>{AnalyzeItem_Custom2D, AnalyzeItem_FluxIntegration};
    QTest::newRow("plot, plot, table") << QVector<int>{AnalyzeItem_TimeHistory, AnalyzeItem_Custom2D,
                                                       AnalyzeItem_ForceIntegration};
}

void TestAnalysisWindow::categoriesSortByKind()
{
    QFETCH(QVector<int>, types);
    for (const int type : types)
        QVERIFY(Create(type));
    QCOMPARE(TopLevelTexts(*Dock()->GetExplorerTree()), QStringList({QStringLiteral("Table"), QStringLiteral("Plot")}));
    // Every item has its row under the category of its kind.
    for (CAnalyzeItem *item : m_items->GetAnalyzeItems()) {
        // Goes over the manager's items rather than the requested types, so items created as a
        // side effect, such as the work table of a Custom2D chart, are checked as well.
        QTreeWidgetItem *row = Dock()->FindItemRow(item->GetId());
        QVERIFY(row);
        QCOMPARE(row->parent(), Dock()->FindCategoryRow(GetAnalyzeItemViewKind(item->GetType())));
        QCOMPARE(row->text(0), item->GetDisplayName());
        QVERIFY(row->parent()->isExpanded());
    }
    // An exact comparison: a category row is enabled and nothing more, so it can be neither
    // selected nor dragged.
    QCOMPARE(Dock()->FindCategoryRow(0)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
}

void TestAnalysisWindow::categoryGoesWithLastItem()
{
    CAnalyzeItem *first = Create(AnalyzeItem_CustomTable);
    CAnalyzeItem *second = Create(AnalyzeItem_FluxIntegration);
    // Ids are copied now because the item pointers must not be used after the deletions below.
    const qint64 firstId = first->GetId();
    const qint64 secondId = second->GetId();
    // A second announcement of the same item adds nothing.
    emit m_items->SignalAnalyzeItemCreated(firstId);
    QCOMPARE(Dock()->FindCategoryRow(0)->childCount(), 2);

    // The category has two rows; deleting one leaves it standing with the other, and deleting the
    // second removes it from both the tree and the lookup.
    m_items->DeleteAnalyzeItem(firstId);
    FlushWindowEvents();
    QVERIFY(!Dock()->FindItemRow(firstId));
    QCOMPARE(TopLevelTexts(*Dock()->GetExplorerTree()), QStringList{QStringLiteral("Table")});
    m_items->DeleteAnalyzeItem(secondId);
    FlushWindowEvents();
    QCOMPARE(Dock()->GetExplorerTree()->topLevelItemCount(), 0);
    QVERIFY(!Dock()->FindCategoryRow(0));
    // A category comes back with a new item.
    Create(AnalyzeItem_CustomTable);
    QCOMPARE(TopLevelTexts(*Dock()->GetExplorerTree()), QStringList{QStringLiteral("Table")});
}

void TestAnalysisWindow::rowsFollowRenames()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    const CAnalyzeItem *other = Create(AnalyzeItem_CustomTable);
    // A second item of the same kind guards against a rename that rewrites more than its own row.
    const QString otherText = Dock()->FindItemRow(other->GetId())->text(0);
    item->SetName(QStringLiteral("Lift table"));
    QCOMPARE(Dock()->FindItemRow(item->GetId())->text(0), QStringLiteral("Lift table"));
    QCOMPARE(Dock()->FindItemRow(other->GetId())->text(0), otherText);
    // A cache key of 0 belongs to a null icon, so this checks that the row has one.
    QCOMPARE(Dock()->FindItemRow(item->GetId())->icon(0).cacheKey() != 0, true);

    // The sub-window opens under the first new name and must then follow the second rename while
    // it is open.
    Window()->SlotAnalyzeItemActivated(item->GetId());
    item->SetName(QStringLiteral("Drag table"));
    QCOMPARE(Window()->FindSubWindow(item->GetId())->windowTitle(), QStringLiteral("Drag table"));
}

void TestAnalysisWindow::selectionMirror()
{
    CAnalyzeItem *first = Create(AnalyzeItem_CustomTable);
    CAnalyzeItem *second = Create(AnalyzeItem_Custom2D);
    QSignalSpy firstSelected(first, &CAnalyzeItem::SignalItemSelected);
    QSignalSpy secondSelected(second, &CAnalyzeItem::SignalItemSelected);

    // The manager's signal must select the row without making the item announce itself again; such
    // an echo would show up in the spy.
    emit m_items->SignalAnalyzeItemSelected(second->GetId());
    QVERIFY(Dock()->FindItemRow(second->GetId())->isSelected());
    QVERIFY(!Dock()->FindItemRow(first->GetId())->isSelected());
    QCOMPARE(secondSelected.size(), 0);

    // A row the user selects has its item announce it once.
    CTreeWidget *tree = Dock()->GetExplorerTree();
    // Changes the selection through the tree, as a click would. Exactly one announcement is
    // expected: two would mean that the mirrored selection was sent back as a new one.
    tree->setCurrentItem(Dock()->FindItemRow(first->GetId()), 0, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(firstSelected.size(), 1);
    QCOMPARE(firstSelected.first().at(0).toLongLong(), first->GetId());
    QCOMPARE(m_items->GetSelectedItemId(), first->GetId());
    QCOMPARE(secondSelected.size(), 0);
    QVERIFY(Dock()->FindItemRow(first->GetId())->isSelected());
}

void TestAnalysisWindow::activation()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    CTreeWidget *tree = Dock()->GetExplorerTree();
    // A category row has no item behind it, so activating it must reach the manager as nothing at
    // all.
    emit tree->itemActivated(Dock()->FindCategoryRow(0), 0);
    QCOMPARE(activated.size(), 0);
    emit tree->itemActivated(Dock()->FindItemRow(item->GetId()), 0);
    QCOMPARE(activated.size(), 1);
    // One activation serves several listeners: the property dock takes the id, and the window
    // opens a sub-window for it.
    QCOMPARE(activated.first().at(0).toLongLong(), item->GetId());
    // The property dock heard it too.
    QCOMPARE(Window()->GetPropertyDock()->GetAnalyzeItemId(), item->GetId());
    QVERIFY(Window()->FindSubWindow(item->GetId()));
}

void TestAnalysisWindow::contextMenu()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    const qint64 id = item->GetId();
    m_prompts.ClearTranscript();
    // With no item selected there is no menu to show, hence an empty transcript.
    Dock()->SlotCustomContextMenuRequested(QPoint(3, 3));
    QCOMPARE(m_prompts.Transcript().size(), 0);

    emit m_items->SignalAnalyzeItemSelected(id);
    // Picks the first entry, which deletes the item. The transcript then holds the menu alone, so
    // this way of deleting asks no question.
    m_prompts.QueueMenu(0);
    Dock()->SlotCustomContextMenuRequested(QPoint(3, 3));
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().kind, QStringLiteral("menu"));
    FlushWindowEvents();
    QVERIFY(!m_items->GetAnalyzeItem(id));
    QVERIFY(!Dock()->FindItemRow(id));
}

void TestAnalysisWindow::dragPayload()
{
    const qint64 first = Create(AnalyzeItem_CustomTable)->GetId();
    const qint64 second = Create(AnalyzeItem_Custom2D)->GetId();
    // Deliberately out of display order and with a category in the middle. The payload keeps the
    // given order and writes -1 for the category, giving second, -1, first.
    const QList<QTreeWidgetItem *> rows = {Dock()->FindItemRow(second), Dock()->FindCategoryRow(0),
                                           Dock()->FindItemRow(first)};
    // The test owns the returned data; in a real drag the drag object would take it over.
    std::unique_ptr<QMimeData> data(Dock()->CreateMimeData(Dock()->GetExplorerTree()->GetTreeId(), rows));
    QVector<qint64> ids;
    QVERIFY(ReadAnalysisItemsPayload(data->data(QString::fromLatin1(kItemPanelMimeType)), ids));
    QCOMPARE(ids, QVector<qint64>({second, -1, first}));
    // Through the tree's own drag hook as well.
    std::unique_ptr<QMimeData> cells(Dock()->CreateMimeData(0, QList<QTableWidgetItem *>()));
    // The table-cell overload still returns an object, but one without formats, so there is
    // nothing to drop.
    QVERIFY(cells->formats().isEmpty());
}

void TestAnalysisWindow::createMenu()
{
    QMenu *create = Window()->GetCreateMenu();
    QCOMPARE(create->title(), QStringLiteral("Create"));
    const QStringList names = GetAnalyzeItemTypeNames();
    const QVector<QAction *> &actions = Window()->GetCreateActions();
    QCOMPARE(actions.size(), 8);
    // The position in the action list is the item type, so the same index selects the action, its
    // name and its kind.
    for (int type = 0; type < actions.size(); ++type) {
        QCOMPARE(actions.at(type)->text(), names.at(type));
        QCOMPARE(actions.at(type)->icon().cacheKey() != 0, true);
        // Finds the submenu named after the type's kind and requires the very same action object
        // in it, not just one with equal text.
        bool inKindMenu = false;
        for (QAction *entry : create->actions()) {
            if (entry->menu() && entry->text() == GetAnalyzeViewKindNames().at(int(GetAnalyzeItemViewKind(type))))
                inKindMenu = entry->menu()->actions().contains(actions.at(type));
        }
        QVERIFY2(inKindMenu, qPrintable(names.at(type)));
    }

    actions.at(AnalyzeItem_Custom2D)->trigger();
    // The chart and its work table.
    QCOMPARE(m_items->GetAnalyzeItems().size(), 2);
    QCOMPARE(m_items->GetAnalyzeItems().first()->GetType(), int(AnalyzeItem_Custom2D));
    // The work table action adds no item here, so the count stays at the 2 made by the chart; the
    // force integration then brings it to 3.
    actions.at(AnalyzeItem_WorkTable)->trigger();
    QCOMPARE(m_items->GetAnalyzeItems().size(), 2);
    actions.at(AnalyzeItem_ForceIntegration)->trigger();
    QCOMPARE(m_items->GetAnalyzeItems().size(), 3);
}

void TestAnalysisWindow::timeHistoryEnabled_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("enabled");
    // -1 stands for adding no simulation at all. A single step is not enough for a history, so the
    // action becomes available from the second one.
    QTest::newRow("no simulation") << -1 << false;
    QTest::newRow("one step") << 1 << false;
    QTest::newRow("two steps") << 2 << true;
}

void TestAnalysisWindow::timeHistoryEnabled()
{
    QFETCH(int, steps);
    QFETCH(bool, enabled);
    const qint64 viewerId = m_window->GetActiveViewerId();
    QVERIFY(viewerId != -1);
    if (steps >= 0) {
        // Steps are numbered from 0 with times equal to their numbers, so two steps give times 0
        // and 1. The simulation is also made the active one of the active viewer.
        auto *simulation = new CFakeSimulation(QStringLiteral("transient"));
        for (int step = 0; step < steps; ++step)
            simulation->AddTimeStep(double(step), step);
        CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
        CSimulationManager::Instance()->SetActiveSimulation(viewerId, simulation->GetSimulationId());
    }
    QAction *timeHistory = Window()->GetCreateActions().at(AnalyzeItem_TimeHistory);
    // Checked afresh each time the menu opens.
    timeHistory->setEnabled(!enabled);
    emit Window()->GetCreateMenu()->aboutToShow();
    QCOMPARE(timeHistory->isEnabled(), enabled);
}

void TestAnalysisWindow::subWindowPerItem()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    CAnalyzeItem *other = Create(AnalyzeItem_Custom2D);
    const qint64 id = item->GetId();
    // Raised on the item itself, so the path through the manager to the window is covered too.
    emit item->SignalItemActivated(id);
    CMdiSubWindow *subWindow = Window()->FindSubWindow(id);
    QVERIFY(subWindow);
    QCOMPARE(subWindow->GetItemId(), id);
    QCOMPARE(subWindow->size(), QSize(300, 300));
    QCOMPARE(subWindow->windowTitle(), item->GetDisplayName());
    // The sub-window shows the item's own widget, the one GetWidget(1) returns, rather than a
    // copy.
    QCOMPARE(subWindow->widget(), static_cast<QWidget *>(item->GetWidget(1)));
    QCOMPARE(subWindow->mdiArea(), Window()->GetMdiArea());
    QCOMPARE(Window()->GetMdiArea()->activeSubWindow(), subWindow);

    emit other->SignalItemActivated(other->GetId());
    QCOMPARE(Window()->GetMdiArea()->subWindowList().size(), 2);
    QCOMPARE(Window()->GetMdiArea()->activeSubWindow(), Window()->FindSubWindow(other->GetId()));
    // Activating an item again reuses its sub-window: the count remains 2 and the pointer is
    // unchanged, but it becomes the active one.
    emit item->SignalItemActivated(id);
    QCOMPARE(Window()->GetMdiArea()->subWindowList().size(), 2);
    QCOMPARE(Window()->FindSubWindow(id), subWindow);
    QCOMPARE(Window()->GetMdiArea()->activeSubWindow(), subWindow);

    // A deleted item's sub-window goes; its widget stays with the item
    // until the item itself goes.
    QPointer<QWidget> widget = item->GetWidget(1);
    QPointer<CMdiSubWindow> gone = subWindow;
    // The sub-window leaves the area at once, though its object lives until the events are
    // flushed. The widget must have been taken out of it by then, or it would be destroyed along
    // with its parent.
    m_items->DeleteAnalyzeItem(id);
    QVERIFY(!Window()->FindSubWindow(id));
    QCOMPARE(Window()->GetMdiArea()->subWindowList().size(), 1);
    QVERIFY(widget);
    QVERIFY(widget->parent() != gone.data());
    FlushWindowEvents();
    QVERIFY(!gone);
}

void TestAnalysisWindow::minimisedComesBackMaximised()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    Window()->show();
    emit item->SignalItemActivated(item->GetId());
    CMdiSubWindow *subWindow = Window()->FindSubWindow(item->GetId());
    // Minimising is not recorded as a shown state. The sequence normal, maximised, minimised
    // therefore leaves Maximized remembered, and activating the item restores that state.
    QCOMPARE(subWindow->GetLastShownState(), int(CMdiSubWindow::Shown_Normal));
    subWindow->showMaximized();
    QCOMPARE(subWindow->GetLastShownState(), int(CMdiSubWindow::Shown_Maximized));
    subWindow->showMinimized();
    QCOMPARE(subWindow->GetLastShownState(), int(CMdiSubWindow::Shown_Maximized));
    emit item->SignalItemActivated(item->GetId());
    QVERIFY(subWindow->isMaximized());
    QVERIFY(!subWindow->isMinimized());
}

void TestAnalysisWindow::pressSelectsItem()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    CAnalyzeItem *other = Create(AnalyzeItem_FluxIntegration);
    emit item->SignalItemActivated(item->GetId());
    // The other item is selected first, so the press has a selection to change. It is sent to the
    // sub-window itself, not to the widget inside it.
    emit other->SignalItemSelected(other->GetId());
    QCOMPARE(m_items->GetSelectedItemId(), other->GetId());
    QTest::mousePress(Window()->FindSubWindow(item->GetId()), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(m_items->GetSelectedItemId(), item->GetId());
    QVERIFY(Dock()->FindItemRow(item->GetId())->isSelected());
    QVERIFY(!Dock()->FindItemRow(other->GetId())->isSelected());
}

void TestAnalysisWindow::closeSubWindow_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(PromptButton_Yes) << false << true;
    QTest::newRow("no") << int(PromptButton_No) << false << false;
    // A Yes is queued here as well, yet the item must survive: batch mode settles the question
    // without using that answer.
    QTest::newRow("batch answers no") << int(PromptButton_Yes) << true << false;
}

void TestAnalysisWindow::closeSubWindow()
{
    QFETCH(int, answer);
    QFETCH(bool, batch);
    QFETCH(bool, deleted);
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    const qint64 id = item->GetId();
    emit item->SignalItemActivated(id);
    // Guarded pointers turn null when their object dies, so the checks below can tell a deleted
    // sub-window from a surviving one.
    QPointer<CMdiSubWindow> subWindow = Window()->FindSubWindow(id);
    QPointer<QWidget> widget = item->GetWidget(1);
    if (batch)
        item->SetBool(QStringLiteral("IsBatchMode"), true, false);
    m_prompts.QueueButton(PromptButton_e(answer));
    // Clears the record but not the queued answer, which the "yes" row depends on; what is counted
    // afterwards comes from closing alone.
    m_prompts.ClearTranscript();

    subWindow->close();
    if (deleted)
        QVERIFY(widget); // still the item's, though the item is on its way out
    FlushWindowEvents();

    // The number of prompts is compared for the interactive rows alone.
    if (!batch) {
        QCOMPARE(m_prompts.Transcript().size(), 1);
        QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Delete Analyze Item"));
        QCOMPARE(m_prompts.Transcript().first().text, QStringLiteral("Would you like to delete the analyze item"));
    }
    QCOMPARE(!m_items->GetAnalyzeItem(id), deleted);
    QCOMPARE(!subWindow, deleted);
    QCOMPARE(!Window()->FindSubWindow(id), deleted);
    if (!deleted) {
        // After a No the sub-window keeps the item's widget. It can be visible only while the
        // analysis window is shown, so a hidden window is accepted too.
        QCOMPARE(subWindow->widget(), widget.data());
        QVERIFY(subWindow->isVisible() || Window()->isHidden());
    }
}

void TestAnalysisWindow::closeWorkTableDeletesChart()
{
    CAnalyzeItem *chart = Create(AnalyzeItem_Custom2D);
    const qint64 chartId = chart->GetId();
    // Creating the chart also created its work table, and the link gives the table's id. The
    // table's sub-window is the one opened and closed here.
    const qint64 tableId = chart->GetLinkedItemId();
    QVERIFY(tableId != -1);
    emit m_items->GetAnalyzeItem(tableId)->SignalItemActivated(tableId);
    QPointer<CMdiSubWindow> subWindow = Window()->FindSubWindow(tableId);
    QVERIFY(subWindow);
    m_prompts.QueueButton(PromptButton_Yes);
    subWindow->close();
    FlushWindowEvents();
    // The chart goes, not the work table itself: what becomes of the table
    // is the chart's business.
    QVERIFY(!m_items->GetAnalyzeItem(chartId));
}

void TestAnalysisWindow::deleteAction_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // Yes is queued even without a selection, so the item surviving shows that nothing was asked,
    // not that the answer was No.
    QTest::newRow("no selection") << false << int(PromptButton_Yes) << false;
    QTest::newRow("yes") << true << int(PromptButton_Yes) << true;
    QTest::newRow("no") << true << int(PromptButton_No) << false;
}

void TestAnalysisWindow::deleteAction()
{
    QFETCH(bool, selected);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    const qint64 id = item->GetId();
    if (selected)
        emit item->SignalItemSelected(id);
    m_prompts.QueueButton(PromptButton_e(answer));
    // Clearing after the selection leaves just the prompts caused by the action: one with a
    // selected item, none without.
    m_prompts.ClearTranscript();
    QAction *action = Window()->GetDeleteAction();
    QCOMPARE(action->text(), QStringLiteral("Delete"));
    QVERIFY(Window()->GetEditMenu()->actions().contains(action));
    action->trigger();
    FlushWindowEvents();
    QCOMPARE(m_prompts.Transcript().size(), selected ? 1 : 0);
    QCOMPARE(!m_items->GetAnalyzeItem(id), deleted);
}

void TestAnalysisWindow::closingHidesWindow()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    QAction *show = m_window->GetAnalyzeWindowAction();
    // Opened through the main window's checkable action, because the test also follows its check
    // mark.
    show->trigger();
    QVERIFY(show->isChecked());
    QPointer<CAnalysisWindow> window = Window();
    QVERIFY(window->isVisible());
    emit item->SignalItemActivated(item->GetId());

    // close() returns false because the close is refused, yet the window is hidden and the action
    // unchecked. The window object and its sub-windows survive, ready to be shown again.
    QVERIFY(!window->close());
    FlushWindowEvents();
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QVERIFY(!show->isChecked());
    QVERIFY(window->FindSubWindow(item->GetId()));
}

void TestAnalysisWindow::closesWithoutMainWindow()
{
    // Without a main window the close is accepted instead of being turned into a hide. cleanup()
    // resets the same pointer again, which does nothing when it is already null.
    m_window.reset();
    FlushDeferredDeletes();
    CAnalysisWindow window;
    window.show();
    QVERIFY(window.close());
    QVERIFY(window.isHidden());
}

void TestAnalysisWindow::destroyingKeepsWidgets()
{
    CAnalyzeItem *item = Create(AnalyzeItem_CustomTable);
    emit item->SignalItemActivated(item->GetId());
    QVERIFY(Window()->FindSubWindow(item->GetId()));
    // A second analysis window activates the same item, so the item's widget is shown there when
    // that window is destroyed.
    auto second = std::make_unique<CAnalysisWindow>();
    second->SlotAnalyzeItemActivated(item->GetId());
    QVERIFY(second->FindSubWindow(item->GetId()));
    // Both of the item's widgets are watched, since destroying a window must take neither of them
    // along.
    QPointer<QWidget> windowWidget = item->GetWidget(1);
    QPointer<QWidget> paneWidget = item->GetWidget(0);
    second.reset();
    FlushWindowEvents();
    QVERIFY(windowWidget);
    QVERIFY(paneWidget);
    // The main window's own shut-down takes its analysis window down cleanly
    // and leaves the items to the item manager.
    QPointer<CAnalysisWindow> window = Window();
    // The guarded pointer was taken beforehand, as Window() cannot be called after this reset. The
    // item manager is still alive at this point and is taken down later by cleanup().
    m_window.reset();
    FlushWindowEvents();
    QVERIFY(!window);
}

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysiswindow.moc"
