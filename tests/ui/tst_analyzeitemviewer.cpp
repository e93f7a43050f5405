// The analysis pane in the real main window with recording 3-D panes, over
// the real item and filter managers: its form, the split menus and the
// splits they make, drops of items and selectables, close with its
// question, swap, maximise, export, restart files, the window's grab, and
// the item's widget outliving the pane.

#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/datafilterdoubles.h"
#include "tst_mainwindowdoubles.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/tableitem.h"
#include "core/filequestion.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "frame/itempanelpayload.h"
#include "frame/restartfile.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace
{
// Two steps, because processEvents alone does not deliver deferred deletes while a test function
// runs outside an event loop. Objects given to deleteLater are destroyed first, then the events
// that remain or that the deletion posted are handled.
void FlushViewerEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The action reached through the menu's entries by their texts.
QAction *ActionAt(QMenu &menu, const QStringList &path)
{
    // One level of the path is matched per menu: {"Analyze", "Plot", name} looks for "Analyze" in
    // the menu itself, "Plot" in its submenu and the name one level further down. The search has
    // no early exit, so of two entries with the same text the later one is taken.
    QMenu *current = &menu;
    for (int depth = 0; depth < path.size(); ++depth) {
        QAction *found = nullptr;
        for (QAction *action : current->actions()) {
            if (action->text() == path.at(depth))
                found = action;
        }
        // Any missing step gives null, and so does an entry without a submenu in the middle of the
        // path.
        if (!found)
            return nullptr;
        if (depth == path.size() - 1)
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    // Reached only with an empty path, since every other way through the loop returns inside it.
    return nullptr;
}

// A null menu gives an empty list, so a missing submenu shows up as a failed comparison and not as
// a crash. Separators are actions too and would appear as empty texts, so an exact comparison also
// notices those.
QStringList EntryTexts(const QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// Null goes in and out: a lookup can be chained onto one that failed, as splitMenus does with the
// "Analyze" submenu. An entry that exists but has no submenu also gives null.
QMenu *SubMenu(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action->menu();
    }
    return nullptr;
}

// Uses the same MIME type as SelectablesDrag, so a pane can tell the two drags apart by the
// payload's bytes alone. The caller keeps the data; the events sent with it hold a bare pointer,
// so it has to live until the last of them is delivered.
std::unique_ptr<QMimeData> AnalysisItemsDrag(const QVector<qint64> &itemIds)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteAnalysisItemsPayload(itemIds));
    return mime;
}

// The smallest selectables payload: one item, one mask and one selectable id, in lists of equal
// length. The ids need not exist anywhere, because the item that receives the drop only stores the
// bytes.
std::unique_ptr<QMimeData> SelectablesDrag()
{
    SItemPanelPayload payload;
    payload.viewerId = 1;
    payload.simulationId = 1;
    payload.itemIds = {3};
    payload.masks = {0};
    payload.selectableIds = {11};
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    return mime;
}

// Delivered to the pane itself, past the application's drag bookkeeping,
// which would hand a drop only to a target that took the drag's entry.
bool SendDragEnter(QWidget *target, const QMimeData *mime)
{
    QDragEnterEvent event(QPoint(5, 40), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so that a true result can come only from the pane accepting the event.
    event.setAccepted(false);
    // QWidget::event is protected but QObject::event is public, and it is virtual. Calling through
    // the base class therefore reaches the pane's own handler.
    static_cast<QObject *>(target)->event(&event);
    return event.isAccepted();
}

// Works like SendDragEnter and does not need it to have run: a drop sent alone tests the checks
// the pane makes in the drop itself.
bool SendDrop(QWidget *target, const QMimeData *mime)
{
    QDropEvent event(QPointF(5, 40), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    static_cast<QObject *>(target)->event(&event);
    return event.isAccepted();
}

// Takes every drop it is offered and writes down that it did.
class CDropTakingItem : public CTestAnalyzeItem
{
public:
    CDropTakingItem() : CTestAnalyzeItem(AnalyzeItem_Custom2D) {}
    bool CanAcceptDrop(const QMimeData *) const override { return true; }
    void DropMimeData(const QMimeData *mimeData) override
    {
        // Keeps the raw bytes and not the pointer, since the MIME data belongs to the drag and may
        // be gone when the test looks.
        dropped.append(mimeData->data(QString::fromLatin1(kItemPanelMimeType)));
    }
    QList<QByteArray> dropped;
};
} // namespace

// QtTest runs init and cleanup around each test function, and around each data row of those that
// have a _data partner, so every row starts with new managers and a new window. Tests that need
// the window's reactions make their pane with SplitPlotter; those that look at the pane alone
// build one on the stack. The members are declared in order of dependency: the window, which uses
// the managers, comes last.
class TestAnalyzeItemViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_data();
    void form();
    void emptyPane();
    void typedPaneShowsNewItem();
    void workTableTypeStaysEmpty();
    void splitMenus();
    void splitByMenu_data();
    void splitByMenu();
    void timeHistoryFollowsTheViewer_data();
    void timeHistoryFollowsTheViewer();
    void dropMovesTheItemHere();
    void dropOfTheShownItemStillAnnounces();
    void dragEnter_data();
    void dragEnter();
    void selectablesGoToTheShownItem();
    void close_data();
    void close();
    void closeWorkTableDeletesItsChart();
    void swapAlternates();
    void swapHiddenOnPaneMadeEmpty();
    void maximiseAndDoubleClick();
    void deletedItemEmptiesPane();
    void renamedItemRelabels();
    void exportWritesUtf8();
    void exportAsksNothing_data();
    void exportAsksNothing();
    void exportFailureKeepsTarget();
    void completeRestartBindsItem();
    void grabMaximisedPane();
    void destroyedPaneLetsWidgetLive();

private:
    CAnalyzeItemViewer *SplitPlotter(qint64 paneId, qint64 type);
    CTableItem *NewTable();
    // A table with one source whose column name carries a non-ASCII sign.
    CTableItem *FilledTable();

    QTemporaryDir m_settingsDir;
    // Shared by all tests of the run and not emptied between them, so each test has to use a file
    // name of its own.
    QTemporaryDir m_files;
    // Held by value because Prompt gets its address. init replaces the contents by assignment,
    // which leaves that address valid.
    CScriptedPromptService m_prompts;
    // No test calls it; it is held for its lifetime. It is made before the managers and released
    // after them, and a change to init or cleanup has to keep that order.
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    // The scope below is given this object as a bare pointer, so the runner has to outlive the
    // scope; cleanup resets them in that order.
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<CMainWindow> m_window;
};

void TestAnalyzeItemViewer::initTestCase()
{
    InitializeUiResources();
    // QSignalSpy can store an argument only if its type is registered. Without these two lines,
    // splitByMenu could not read the direction and the split kind back from SignalSplit.
    qRegisterMetaType<Qt::Orientation>();
    qRegisterMetaType<ViewSplit_e>();
    // Sends user settings to a temporary directory, so that a window layout saved earlier does not
    // leak into the tests. It has to come before the first QSettings object is made, because
    // setPath does not affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestAnalyzeItemViewer::init()
{
    Prompt::Install(&m_prompts);
    // Drops the answers and the transcript left by the previous test; a queued answer that was
    // never asked for would otherwise serve the next one.
    m_prompts = CScriptedPromptService();
    FileQuestion::ResetFirstQuestion();
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
    // Set after RegisterTestKinds, so that this maker is the one in force for custom tables.
    // NewTable casts to CTableItem and the export tests need real table data, so both depend on
    // it.
    m_items->SetItemMaker(AnalyzeItem_CustomTable, [] { return new CTableItem(true); });
    RegisterTableItemWidgetMakers();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    // The window is made last, when the managers, the prompts and the dialog runner it may call
    // are all in place.
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->resize(900, 700);
    // The window has to be shown, because isVisible on a pane's widget is true only when all its
    // parents are visible too.
    m_window->ShowRestored();
}

// Takes the fixture down in the reverse of init's order. The window goes first, because its panes
// show widgets that belong to the items; the items go before the filters their manager was built
// on. The flushes between the steps let deferred deletes finish while the objects they may touch
// still exist.
void TestAnalyzeItemViewer::cleanup()
{
    m_window.reset();
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    // The widget makers are kept outside this fixture, so the one registered in init is replaced
    // by an empty one here.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_CustomTable, AnalyzeItemWidgetMaker());
    m_runnerScope.reset();
    m_runner.reset();
    m_keys.reset();
    // The simulation manager is a singleton and survives the test. Viewers such as the number 40
    // used by timeHistoryFollowsTheViewer are removed here, or the next data row would find the
    // old simulation.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    Prompt::Install(nullptr);
}

// Splits through the window's own slot, so that the new pane is connected to the window as in real
// use. The result is null unless the number of analysis panes grew by exactly one, and callers
// check it with QVERIFY. It relies on the window appending new panes at the end of its list. The
// tests pass pane 1, which a new window already has.
CAnalyzeItemViewer *TestAnalyzeItemViewer::SplitPlotter(qint64 paneId, qint64 type)
{
    const qint64 before = m_window->GetAnalyzeItemViewers().size();
    m_window->SlotViewerSplit(paneId, Qt::Horizontal, ViewSplit_Plotter, type);
    // Flushed before counting, so that work the window has put off is included in the count.
    FlushViewerEvents();
    if (m_window->GetAnalyzeItemViewers().size() != before + 1)
        return nullptr;
    return m_window->GetAnalyzeItemViewers().last();
}

// Makes an item that no pane is asked to show. The cast gives null if the maker set in init no
// longer builds a CTableItem.
CTableItem *TestAnalyzeItemViewer::NewTable()
{
    return qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
}

// The source finds its values in two steps: the filter's id picks the table, and column id 10
// picks the column holding 1.5 and 2.5. The id passed to AddColumn and the one in SetIdList have
// to agree, or the item would have nothing to export.
CTableItem *TestAnalyzeItemViewer::FilledTable()
{
    CTableItem *item = NewTable();
    auto *filter = new CTableDataFilter(1, DataFilter_Tabular, true);
    filter->AddColumn(10, QStringLiteral("T \u00b0C"), {1.5, 2.5});
    filter->SetTable(2);
    CDataSource source(-1, filter->GetId());
    source.SetIdList({10}, 0);
    item->AddDataSource(source);
    return item;
}

// ---- Form ----

void TestAnalyzeItemViewer::form_data()
{
    // The first column holds object names, which form looks up with findChild, so renaming a
    // button in the form breaks its row. The tips are compared character for character.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");
    QTest::newRow("split vertically") << "m_pSplitVB" << "Split vertically" << "Split window vertically";
    QTest::newRow("split horizontally") << "m_pSplitHB" << "Split horizontally" << "Split window horizontally";
    QTest::newRow("maximise") << "m_pExpandViewB" << "Maximize" << "Maximze window";
    QTest::newRow("swap") << "m_pSwapB" << "Switch between plot and table view" << "Swap";
    QTest::newRow("export") << "m_pExportB" << "Export data to file" << "Export";
    QTest::newRow("close") << "m_pCloseViewB" << "Close" << "Close window";
}

void TestAnalyzeItemViewer::form()
{
    QFETCH(QString, button);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);
    // The viewer id and the pane id differ on purpose: with equal numbers, swapped constructor
    // arguments would go unnoticed.
    CAnalyzeItemViewer pane(5, 6);
    QCOMPARE(pane.objectName(), QStringLiteral("CAnalyzeItemViewer"));
    QCOMPARE(pane.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(pane.GetViewerType(), 1);
    QCOMPARE(pane.GetViewerId(), qint64(5));
    QCOMPARE(pane.GetPaneId(), qint64(6));
    QVERIFY(!pane.IsExpanded());
    QVERIFY(pane.acceptDrops());
    QCOMPARE(pane.Form().m_pFrame->lineWidth(), 0);
    // Looked up by the common base class, because the split buttons are QToolButtons while others,
    // such as swap and maximise, are QPushButtons.
    auto *widget = pane.findChild<QAbstractButton *>(button);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), toolTip);
    QCOMPARE(widget->statusTip(), statusTip);
    QVERIFY(widget->text().isEmpty());
    QCOMPARE(widget->size(), QSize(24, 24));
    QVERIFY(!widget->icon().isNull());
}

void TestAnalyzeItemViewer::emptyPane()
{
    CAnalyzeItemViewer pane(1, 2);
    QCOMPARE(pane.GetAnalyzeItemId(), qint64(-1));
    QCOMPARE(pane.Form().m_pViewName->text(), QStringLiteral("Not Data"));
    QVERIFY(!pane.GetItemWidget());
    QVERIFY(pane.Form().m_pSwapB->isHidden());
    QVERIFY(!pane.Form().m_pSwapB->isEnabled());
    // Building a pane must not create an item; only a split with an item type does that.
    QCOMPARE(m_items->GetAnalyzeItems().size(), 0);
}

void TestAnalyzeItemViewer::typedPaneShowsNewItem()
{
    // The spy is set before the split, since the manager announces the new item while the split is
    // being carried out.
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane);
    QCOMPARE(m_items->GetAnalyzeItems().size(), 1);
    CAnalyzeItem *item = m_items->GetAnalyzeItems().first();
    QCOMPARE(item->GetType(), int(AnalyzeItem_CustomTable));
    QCOMPARE(pane->GetAnalyzeItemId(), item->GetId());
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().at(0).toLongLong(), item->GetId());
    QCOMPARE(pane->Form().m_pViewName->text(), item->GetDisplayName());

    // The item's widget 0 sits in the frame's cell (0, 0) under the headline.
    QWidget *widget = pane->GetItemWidget();
    QVERIFY(qobject_cast<CTableItemWidget *>(widget));
    // The pane shows the item's own widget 0 and not a copy. The drop, close and lifetime tests
    // rest on this identity.
    QCOMPARE(widget, static_cast<QWidget *>(item->GetWidget(0)));
    QCOMPARE(widget->parentWidget(), pane->Form().m_pFrame);
    QVERIFY(widget->isVisible());
    int row = -1, column = -1, rows = 0, columns = 0;
    QGridLayout *layout = pane->Form().m_pFrameGridLayout;
    layout->getItemPosition(layout->indexOf(widget), &row, &column, &rows, &columns);
    QCOMPARE(QPoint(column, row), QPoint(0, 0));
    // The headline is put in the same cell as the item's widget, so the two overlap and their
    // stacking order decides which one is seen.
    layout->getItemPosition(layout->indexOf(pane->Form().m_pHeadlineFrame), &row, &column, &rows, &columns);
    QCOMPARE(QPoint(column, row), QPoint(0, 0));
    QFrame *headline = pane->Form().m_pHeadlineFrame;
    // childAt returns the topmost visible child at a point. The centre of the headline must give
    // the headline or something inside it; if the item's widget had been placed above, it would be
    // found here instead.
    QWidget *top = pane->Form().m_pFrame->childAt(headline->geometry().center());
    QVERIFY(top == headline || headline->isAncestorOf(top));
    // A table shows no swap button.
    QVERIFY(pane->Form().m_pSwapB->isHidden());
}

// A split of this type makes a pane but no item. The close and restart tests use that to get an
// empty analysis pane inside the real window.
void TestAnalyzeItemViewer::workTableTypeStaysEmpty()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_WorkTable);
    QVERIFY(pane);
    QCOMPARE(pane->GetAnalyzeItemId(), qint64(-1));
    QCOMPARE(pane->Form().m_pViewName->text(), QStringLiteral("Not Data"));
    QCOMPARE(m_items->GetAnalyzeItems().size(), 0);
}

// ---- Split menus ----

void TestAnalyzeItemViewer::splitMenus()
{
    CAnalyzeItemViewer pane(1, 2);
    const QStringList names = GetAnalyzeItemTypeNames();
    for (QMenu *menu : {pane.GetHorizontalSplitMenu(), pane.GetVerticalSplitMenu()}) {
        QVERIFY(menu);
        QCOMPARE(EntryTexts(menu), QStringList({QStringLiteral("Empty"), QStringLiteral("Analyze")}));
        QMenu *analyze = SubMenu(menu, QStringLiteral("Analyze"));
        QCOMPARE(EntryTexts(analyze), QStringList({QStringLiteral("Table"), QStringLiteral("Plot")}));
        // The position in the names list is the type number. The submenus do not follow it in one
        // run: types 0 to 3 and 7 are tables, 4 to 6 are plots.
        const QStringList tables = {names.at(0), names.at(1), names.at(2), names.at(3), names.at(7)};
        const QStringList plots = {names.at(4), names.at(5), names.at(6)};
        QCOMPARE(EntryTexts(SubMenu(analyze, QStringLiteral("Table"))), tables);
        QCOMPARE(EntryTexts(SubMenu(analyze, QStringLiteral("Plot"))), plots);
    }
    QCOMPARE(pane.GetHorizontalSplitMenu()->actions().first(), pane.Form().actionHEmpty);
    QCOMPARE(pane.GetVerticalSplitMenu()->actions().first(), pane.Form().actionVEmpty);
    // These lists are flat and indexed by type, whatever submenu an action sits in: at(7) is the
    // last entry under "Table". Other tests use at(6) in the same way.
    for (const QList<QAction *> *actions : {&pane.GetHorizontalTypeActions(), &pane.GetVerticalTypeActions()}) {
        QCOMPARE(actions->size(), 8);
        for (int type = 0; type < 8; ++type) {
            QCOMPARE(actions->at(type)->text(), names.at(type));
            // A null QIcon has cache key 0, so this checks that an entry has an icon exactly when
            // its type has one. It does not compare the pictures.
            QCOMPARE(actions->at(type)->icon().cacheKey() == 0, GetAnalyzeItemTypeIcon(type).isNull());
        }
    }
    // Each menu has its own set of actions. With shared ones, a triggered action could not tell
    // which direction was picked.
    QVERIFY(pane.GetHorizontalTypeActions().first() != pane.GetVerticalTypeActions().first());
}

void TestAnalyzeItemViewer::splitByMenu_data()
{
    // The "Empty" rows carry type 0, which is also the number of the custom table, so the type
    // means something only when the kind is ViewSplit_Plotter.
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("type");
    const QStringList names = GetAnalyzeItemTypeNames();
    QTest::newRow("empty, horizontal") << true << QStringList{"Empty"} << int(ViewSplit_Empty) << qint64(0);
    QTest::newRow("empty, vertical") << false << QStringList{"Empty"} << int(ViewSplit_Empty) << qint64(0);
    QTest::newRow("custom table, horizontal")
        << true << QStringList{"Analyze", "Table", names.at(0)} << int(ViewSplit_Plotter) << qint64(0);
    QTest::newRow("distribution table, vertical")
        << false << QStringList{"Analyze", "Table", names.at(3)} << int(ViewSplit_Plotter) << qint64(3);
    QTest::newRow("work table, vertical")
        << false << QStringList{"Analyze", "Table", names.at(7)} << int(ViewSplit_Plotter) << qint64(7);
    QTest::newRow("custom chart, horizontal")
        << true << QStringList{"Analyze", "Plot", names.at(4)} << int(ViewSplit_Plotter) << qint64(4);
    QTest::newRow("distribution chart, vertical")
        << false << QStringList{"Analyze", "Plot", names.at(5)} << int(ViewSplit_Plotter) << qint64(5);
}

void TestAnalyzeItemViewer::splitByMenu()
{
    QFETCH(bool, horizontal);
    QFETCH(QStringList, path);
    QFETCH(int, kind);
    QFETCH(qint64, type);
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane);
    const qint64 paneId = pane->GetPaneId();
    const int oglBefore = m_window->GetOglViewers().size();
    QSignalSpy split(pane, &CAnalyzeItemViewer::SignalSplit);
    // Queued before the click, because the menu opens and is answered inside it. The path is
    // captured by value, so the step does not depend on the test's locals.
    m_runner->QueueMenu([path](QMenu &menu) { return ActionAt(menu, path); });
    QToolButton *button = horizontal ? pane->Form().m_pSplitHB : pane->Form().m_pSplitVB;
    QTest::mouseClick(button, Qt::LeftButton);
    FlushViewerEvents();
    // Zero pending steps proves that the click really opened a menu; otherwise the queued step
    // would still be waiting.
    QCOMPARE(m_runner->PendingSteps(), 0);

    QCOMPARE(split.size(), 1);
    QCOMPARE(split.first().at(0).toLongLong(), paneId);
    QCOMPARE(split.first().at(1).value<Qt::Orientation>(), horizontal ? Qt::Horizontal : Qt::Vertical);
    QCOMPARE(int(split.first().at(2).value<ViewSplit_e>()), kind);
    QCOMPARE(split.first().at(3).toLongLong(), type);

    // The window made the new pane beside this one.
    if (kind == ViewSplit_Empty) {
        // An empty split adds a 3-D pane and not an analysis pane, so the other count is checked
        // and the item checks below do not apply.
        QCOMPARE(m_window->GetOglViewers().size(), oglBefore + 1);
        return;
    }
    CAnalyzeItemViewer *made = m_window->GetAnalyzeItemViewers().last();
    // Guards the use of last(): if no pane had been added, the list would end with the pane that
    // was split.
    QVERIFY(made != pane);
    const CAnalyzeItem *item = m_items->GetAnalyzeItem(made->GetAnalyzeItemId());
    if (type == AnalyzeItem_WorkTable) {
        QVERIFY(!item);
    } else {
        QVERIFY(item);
        QCOMPARE(qint64(item->GetType()), type);
    }
}

void TestAnalyzeItemViewer::timeHistoryFollowsTheViewer_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("enabled");
    // The value -1 stands for no simulation at all; 0 or more would create one with that many time
    // steps.
    QTest::newRow("no simulation") << -1 << false;
    QTest::newRow("one time step") << 1 << false;
    QTest::newRow("two time steps") << 2 << true;
}

void TestAnalyzeItemViewer::timeHistoryFollowsTheViewer()
{
    QFETCH(int, steps);
    QFETCH(bool, enabled);
    // A viewer number of its own, so that the simulation added here is the only one this pane can
    // find.
    const qint64 viewerId = 40;
    CAnalyzeItemViewer pane(viewerId, 2);
    CFakeSimulation *simulation = nullptr;
    if (steps >= 0) {
        simulation = new CFakeSimulation(QStringLiteral("transient"));
        for (int step = 0; step < steps; ++step)
            simulation->AddTimeStep(double(step), step);
        CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
        // The simulation is added to the viewer and then also made its active one, so the enabled
        // state is tested with a current simulation in place.
        CSimulationManager::Instance()->SetActiveSimulation(viewerId, simulation->GetSimulationId());
    }
    QList<bool> seen;
    // Runs while the menu is open and looks at type 6 in both menus, then picks nothing by
    // returning null. Opening either menu therefore has to refresh the entries of both.
    const auto look = [&pane, &seen](QMenu &) -> QAction * {
        seen << pane.GetHorizontalTypeActions().at(6)->isEnabled() << pane.GetVerticalTypeActions().at(6)->isEnabled();
        return nullptr;
    };
    m_runner->QueueMenu(look);
    QTest::mouseClick(pane.Form().m_pSplitHB, Qt::LeftButton);
    m_runner->QueueMenu(look);
    QTest::mouseClick(pane.Form().m_pSplitVB, Qt::LeftButton);
    // Two menus were opened and each look adds two values, which makes four, all equal to the
    // row's expectation.
    QCOMPARE(seen, QList<bool>({enabled, enabled, enabled, enabled}));

    // A disabled entry splits nothing.
    if (!enabled) {
        // ActionAt does not look at the enabled state and returns the entry even when it is
        // disabled, so the test does pick it and still expects no split.
        QSignalSpy split(&pane, &CAnalyzeItemViewer::SignalSplit);
        const QStringList path = {QStringLiteral("Analyze"), QStringLiteral("Plot"), GetAnalyzeItemTypeNames().at(6)};
        m_runner->QueueMenu([path](QMenu &menu) { return ActionAt(menu, path); });
        QTest::mouseClick(pane.Form().m_pSplitHB, Qt::LeftButton);
        QCOMPARE(split.size(), 0);
    }
    // Checked again each time a menu opens.
    if (simulation) {
        // Two more steps bring the row with one step to three and the row with two to four, so
        // both must now be enabled. The row without a simulation has nothing to extend and skips
        // this part.
        simulation->AddTimeStep(100.0, 100);
        simulation->AddTimeStep(200.0, 200);
        seen.clear();
        m_runner->QueueMenu(look);
        QTest::mouseClick(pane.Form().m_pSplitVB, Qt::LeftButton);
        QCOMPARE(seen, QList<bool>({true, true}));
    }
}

// ---- Drops ----

void TestAnalyzeItemViewer::dropMovesTheItemHere()
{
    CAnalyzeItemViewer *from = SplitPlotter(1, AnalyzeItem_CustomTable);
    CAnalyzeItemViewer *to = SplitPlotter(1, AnalyzeItem_Custom2D);
    QVERIFY(from && to);
    const qint64 tableId = from->GetAnalyzeItemId();
    CAnalyzeItem *table = m_items->GetAnalyzeItem(tableId);
    // QPointer turns null when the widget is deleted, so the later checks can tell a widget that
    // moved from one that was destroyed and made again.
    QPointer<QWidget> widget = from->GetItemWidget();
    QVERIFY(widget);
    QPointer<QWidget> chartWidget = to->GetItemWidget();
    QVERIFY(chartWidget);

    QSignalSpy loaded(to, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);
    // Kept in a variable because the enter event and the drop both point to the same data.
    const auto mime = AnalysisItemsDrag({tableId});
    QVERIFY(SendDragEnter(to, mime.get()));
    QVERIFY(SendDrop(to, mime.get()));
    FlushViewerEvents();

    QCOMPARE(loaded.size(), 1);
    // The signal carries the pane's id first and the item's id second. The pane only announces the
    // drop; taking the item out of the other pane is the window's part.
    QCOMPARE(loaded.first().at(0).toLongLong(), to->GetPaneId());
    QCOMPARE(loaded.first().at(1).toLongLong(), tableId);
    QCOMPARE(to->GetAnalyzeItemId(), tableId);
    QCOMPARE(to->GetItemWidget(), widget.data());
    QCOMPARE(widget->parentWidget(), to->Form().m_pFrame);
    QVERIFY(widget->isVisible());
    QCOMPARE(to->Form().m_pViewName->text(), table->GetDisplayName());
    // The window emptied the other pane and left the widget where it went.
    QCOMPARE(from->GetAnalyzeItemId(), qint64(-1));
    QVERIFY(!from->GetItemWidget());
    QCOMPARE(from->Form().m_pViewName->text(), QStringLiteral("Not Data"));
    // The chart's widget left this pane's frame and lives on.
    QVERIFY(chartWidget);
    QVERIFY(!chartWidget->parentWidget());
    // Two splits but three items: the table, the chart and the work table that is created together
    // with the chart.
    QCOMPARE(m_items->GetAnalyzeItems().size(), 3);
}

void TestAnalyzeItemViewer::dropOfTheShownItemStillAnnounces()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane);
    QWidget *widget = pane->GetItemWidget();
    QSignalSpy loaded(pane, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);
    const auto mime = AnalysisItemsDrag({pane->GetAnalyzeItemId()});
    // Sent without a drag enter. The item is already here, so nothing moves and the widget must
    // keep its parent, but the signal is still expected once.
    QVERIFY(SendDrop(pane, mime.get()));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(pane->GetItemWidget(), widget);
    QCOMPARE(widget->parentWidget(), pane->Form().m_pFrame);
}

void TestAnalyzeItemViewer::dragEnter_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<bool>("showsItem");
    QTest::addColumn<bool>("accepted");
    // For analysis items the count decides: exactly one is taken, none or two are refused,
    // whatever the pane shows. For selectables the shown item decides, which is why the same drag
    // appears twice with opposite results.
    QTest::newRow("one analysis item") << "one" << false << true;
    QTest::newRow("two analysis items") << "two" << true << false;
    QTest::newRow("no analysis item") << "none" << true << false;
    QTest::newRow("analysis payload cut short") << "short" << true << false;
    QTest::newRow("other format") << "text" << true << false;
    QTest::newRow("selectables on an item that takes them") << "selectables" << true << true;
    QTest::newRow("selectables on an empty pane") << "selectables" << false << false;
}

void TestAnalyzeItemViewer::dragEnter()
{
    QFETCH(QString, drag);
    QFETCH(bool, showsItem);
    QFETCH(bool, accepted);
    // The item is not handed to the manager here. The pane gets only its id, so the item has to be
    // findable by that id as soon as it is constructed.
    auto *item = new CDropTakingItem;
    CAnalyzeItemViewer pane(1, 2);
    if (showsItem)
        pane.SetAnalyzeItem(item->GetId(), true, true);
    // The "two" drag names the same item twice, so it is refused for the length of its list and
    // not for an unknown id. The "short" and "text" drags start from empty MIME data and are
    // filled in below.
    std::unique_ptr<QMimeData> mime;
    if (drag == QLatin1String("one"))
        mime = AnalysisItemsDrag({item->GetId()});
    else if (drag == QLatin1String("two"))
        mime = AnalysisItemsDrag({item->GetId(), item->GetId()});
    else if (drag == QLatin1String("none"))
        mime = AnalysisItemsDrag({});
    else if (drag == QLatin1String("selectables"))
        mime = SelectablesDrag();
    else
        mime = std::make_unique<QMimeData>();
    // Cuts a valid payload after 12 bytes. The format name still matches, so the refusal has to
    // come from reading the payload.
    if (drag == QLatin1String("short"))
        mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteAnalysisItemsPayload({7}).left(12));
    if (drag == QLatin1String("text"))
        mime->setText(QStringLiteral("1"));
    QCOMPARE(SendDragEnter(&pane, mime.get()), accepted);

    // A refused analysis drag changes nothing when dropped anyway.
    if (drag != QLatin1String("selectables") && !accepted) {
        // A drop can arrive without an accepted enter event, so the drop handler has to repeat the
        // checks. The pane keeps its item, sends no signal and passes nothing on to the item.
        QSignalSpy loaded(&pane, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);
        const qint64 before = pane.GetAnalyzeItemId();
        SendDrop(&pane, mime.get());
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(pane.GetAnalyzeItemId(), before);
        QVERIFY(item->dropped.isEmpty());
    }
}

void TestAnalyzeItemViewer::selectablesGoToTheShownItem()
{
    auto *item = new CDropTakingItem;
    CAnalyzeItemViewer pane(1, 2);
    pane.SetAnalyzeItem(item->GetId(), true, true);
    QSignalSpy loaded(&pane, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);
    const auto mime = SelectablesDrag();
    QVERIFY(SendDrop(&pane, mime.get()));
    // The item gets the payload byte for byte as it was dragged; the pane does not rewrite it.
    QCOMPARE(item->dropped, QList<QByteArray>{mime->data(QString::fromLatin1(kItemPanelMimeType))});
    // The pane goes on showing the same item, so a drop of selectables is not announced as a
    // loaded item.
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(pane.GetAnalyzeItemId(), item->GetId());
}

// ---- Close ----

void TestAnalyzeItemViewer::close_data()
{
    // An answer is queued in every row, even where no question is expected. In the batch row it is
    // Yes and the item must still be kept, which shows that the answer was not used.
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("empty pane") << false << int(PromptButton_Yes) << false << false << false;
    QTest::newRow("yes") << true << int(PromptButton_Yes) << false << true << true;
    QTest::newRow("no") << true << int(PromptButton_No) << false << true << false;
    QTest::newRow("batch mode answers no") << true << int(PromptButton_Yes) << true << false << false;
}

void TestAnalyzeItemViewer::close()
{
    QFETCH(bool, withItem);
    QFETCH(int, answer);
    QFETCH(bool, batch);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);
    CAnalyzeItemViewer *pane = withItem ? SplitPlotter(1, AnalyzeItem_CustomTable) : nullptr;
    if (!withItem) {
        // SplitPlotter is used only for the rows with an item. Here the work table type gives an
        // empty pane, and value(0) returns null if the window has none.
        m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Plotter, AnalyzeItem_WorkTable);
        FlushViewerEvents();
        pane = m_window->GetAnalyzeItemViewers().value(0);
    }
    QVERIFY(pane);
    // The ids are copied before the click, because the window removes the pane and the pointer
    // must not be used after that.
    const qint64 paneId = pane->GetPaneId();
    const qint64 itemId = pane->GetAnalyzeItemId();
    QPointer<QWidget> widget = pane->GetItemWidget();
    if (batch)
        m_items->GetAnalyzeItem(itemId)->SetBool(QStringLiteral("IsBatchMode"), true, false);
    m_prompts.QueueButton(PromptButton_e(answer));
    // Clears what was asked while the pane was being set up, so that the transcript holds only the
    // question about closing. It is a separate call from the queue, and the answer queued before
    // it is still used.
    m_prompts.ClearTranscript();
    QSignalSpy closed(pane, &CAnalyzeItemViewer::SignalClose);

    QTest::mouseClick(pane->Form().m_pCloseViewB, Qt::LeftButton);
    FlushViewerEvents();

    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().at(0).toLongLong(), paneId);
    QCOMPARE(m_prompts.Transcript().size(), asked ? 1 : 0);
    if (asked) {
        const CScriptedPromptService::SAsked &question = m_prompts.Transcript().first();
        QCOMPARE(question.icon, PromptIcon_Warning);
        QCOMPARE(question.title, QStringLiteral("Delete Analyze Item"));
        QCOMPARE(question.text, QStringLiteral("Would you like to delete the analyze item"));
    }
    // The window removed the pane in every case.
    QVERIFY(m_window->GetAnalyzeItemViewers().isEmpty());
    if (!withItem)
        return;
    // Compared with the expected flag in both directions: the item must be gone after Yes and must
    // still exist after No or in batch mode.
    QCOMPARE(m_items->GetAnalyzeItem(itemId) == nullptr, deleted);
    if (!deleted) {
        // The kept item's widget outlived the pane, unparented.
        QVERIFY(widget);
        QVERIFY(!widget->parentWidget());
        QCOMPARE(static_cast<QWidget *>(m_items->GetAnalyzeItem(itemId)->GetWidget(0)), widget.data());
    }
}

void TestAnalyzeItemViewer::closeWorkTableDeletesItsChart()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_Custom2D);
    QVERIFY(pane);
    const qint64 chartId = pane->GetAnalyzeItemId();
    // Creating a chart also creates its work table, and the chart's linked id leads to it.
    const qint64 tableId = m_items->GetAnalyzeItem(chartId)->GetLinkedItemId();
    QVERIFY(tableId != -1);
    QTest::mouseClick(pane->Form().m_pSwapB, Qt::LeftButton);
    QCOMPARE(pane->GetAnalyzeItemId(), tableId);
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    m_prompts.QueueButton(PromptButton_Yes);
    QTest::mouseClick(pane->Form().m_pCloseViewB, Qt::LeftButton);
    // The pane shows the table when it is closed, yet the single deletion announced is that of the
    // chart.
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().at(0).toLongLong(), chartId);
    QVERIFY(!m_items->GetAnalyzeItem(chartId));
}

// ---- Swap ----

void TestAnalyzeItemViewer::swapAlternates()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_Custom2D);
    QVERIFY(pane);
    QPushButton *swap = pane->Form().m_pSwapB;
    QVERIFY(!swap->isHidden());
    QVERIFY(swap->isEnabled());
    const qint64 chartId = pane->GetAnalyzeItemId();
    CAnalyzeItem *chart = m_items->GetAnalyzeItem(chartId);
    const qint64 tableId = chart->GetLinkedItemId();
    CAnalyzeItem *table = m_items->GetAnalyzeItem(tableId);
    // Swapping must stay silent. The signal means that an item was brought in from outside, as
    // after a drop.
    QSignalSpy anything(pane, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);

    // The pane starts on the chart, so the first click shows the table. The third click shows that
    // the way back did not use up the link.
    const QList<qint64> expected = {tableId, chartId, tableId};
    for (const qint64 shown : expected) {
        QTest::mouseClick(swap, Qt::LeftButton);
        CAnalyzeItem *item = shown == chartId ? chart : table;
        QCOMPARE(pane->GetAnalyzeItemId(), shown);
        QCOMPARE(pane->GetItemWidget(), static_cast<QWidget *>(item->GetWidget(0)));
        QCOMPARE(pane->GetItemWidget()->parentWidget(), pane->Form().m_pFrame);
        // The widget it left is unparented, not deleted.
        CAnalyzeItem *other = shown == chartId ? table : chart;
        QVERIFY(!other->GetWidget(0)->parentWidget());
        QCOMPARE(pane->Form().m_pViewName->text(), item->GetDisplayName());
        QVERIFY(swap->isEnabled());
    }
    QCOMPARE(anything.size(), 0);

    // The shown item going leaves the pane empty and the button disabled.
    m_items->DeleteAnalyzeItem(tableId);
    // The last swap left the table on display, so deleting it empties this pane. This is checked
    // without a flush: the pane has to react during the deletion.
    QCOMPARE(pane->GetAnalyzeItemId(), qint64(-1));
    QVERIFY(!swap->isEnabled());
}

// Enabled and hidden are separate states of the swap button. On this pane, which was built without
// an item type, setting a chart enables the button but leaves it hidden, and the id -1 disables it
// again.
void TestAnalyzeItemViewer::swapHiddenOnPaneMadeEmpty()
{
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    QVERIFY(chart);
    CAnalyzeItemViewer pane(1, 2);
    QVERIFY(!pane.Form().m_pSwapB->isEnabled());
    pane.SetAnalyzeItem(chart->GetId(), true, true);
    QVERIFY(pane.Form().m_pSwapB->isHidden());
    QVERIFY(pane.Form().m_pSwapB->isEnabled());
    pane.SetAnalyzeItem(-1, true, true);
    QVERIFY(!pane.Form().m_pSwapB->isEnabled());
}

// ---- Maximise, activation, item changes ----

void TestAnalyzeItemViewer::maximiseAndDoubleClick()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane);
    QSignalSpy expand(pane, &CAnalyzeItemViewer::SignalExpand);
    QSignalSpy activated(pane, &CAnalyzeItemViewer::SignalActivated);
    QPushButton *button = pane->Form().m_pExpandViewB;
    // The icon's name is kept as a property on the button, which lets the test tell the two
    // pictures apart without comparing pixels.
    QCOMPARE(button->property("iconName").toString(), QStringLiteral("expandwindow"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(pane->IsExpanded());
    QCOMPARE(button->property("iconName").toString(), QStringLiteral("collapsewindow"));
    // The window has to follow as well: the pane changes its own state and icon, and the window
    // records which kind of viewer is expanded.
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_AnalyzeItemViewer);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!pane->IsExpanded());
    QCOMPARE(button->property("iconName").toString(), QStringLiteral("expandwindow"));
    QCOMPARE(expand.size(), 2);
    // The second argument is the new state: true for the first click, false for the second.
    QCOMPARE(expand.at(0).at(1).toBool(), true);
    QCOMPARE(expand.at(1).at(1).toBool(), false);
    // Using the button does not count as activating the pane; the double click on the name below
    // does.
    QCOMPARE(activated.size(), 0);

    QTest::mouseDClick(pane->Form().m_pViewName, Qt::LeftButton);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().at(0).toLongLong(), pane->GetPaneId());
}

void TestAnalyzeItemViewer::deletedItemEmptiesPane()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    CAnalyzeItemViewer *other = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane && other);
    const qint64 otherItem = other->GetAnalyzeItemId();
    m_items->DeleteAnalyzeItem(pane->GetAnalyzeItemId());
    // Checked before any flush, since the pane must not keep the id of a deleted item until the
    // next event.
    QCOMPARE(pane->GetAnalyzeItemId(), qint64(-1));
    QVERIFY(!pane->GetItemWidget());
    QCOMPARE(pane->Form().m_pViewName->text(), QStringLiteral("Not Data"));
    FlushViewerEvents();
    // Both panes hear about every deletion, so each has to compare the id with its own. The second
    // pane is checked after the flush, so that late events are covered too.
    QCOMPARE(other->GetAnalyzeItemId(), otherItem);
    QVERIFY(other->GetItemWidget());
}

void TestAnalyzeItemViewer::renamedItemRelabels()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    CAnalyzeItemViewer *other = SplitPlotter(1, AnalyzeItem_CustomTable);
    QVERIFY(pane && other);
    // Both panes show the same kind of item, so a pane that relabelled itself on any rename would
    // be caught by this saved text.
    const QString otherLabel = other->Form().m_pViewName->text();
    m_items->GetAnalyzeItem(pane->GetAnalyzeItemId())->SetName(QStringLiteral("Pressure table"));
    QCOMPARE(pane->Form().m_pViewName->text(), QStringLiteral("Pressure table"));
    QCOMPARE(other->Form().m_pViewName->text(), otherLabel);
}

// ---- Export ----

void TestAnalyzeItemViewer::exportWritesUtf8()
{
    CTableItem *item = FilledTable();
    CAnalyzeItemViewer pane(1, 2);
    pane.SetAnalyzeItem(item->GetId(), true, true);
    const QString text = item->ExportData();
    // Makes sure the degree sign is in the text at all, or the comparison of bytes below would
    // pass for plain ASCII in any encoding.
    QVERIFY(text.contains(QStringLiteral("T \u00b0C")));
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("export.txt"));
    m_prompts.QueueFiles({path});
    m_prompts.ClearTranscript();
    QTest::mouseClick(pane.Form().m_pExportB, Qt::LeftButton);

    // One entry, the file question: an export that succeeds shows no message.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Export Data"));
    QFile file(path);
    // Opened without the text flag, so the bytes are compared as they lie on the disk, line ends
    // included.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written, text.toUtf8());
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and C
    // is one. The degree sign U+00B0 is the two bytes C2 B0 in UTF-8.
    QVERIFY(written.contains("T \xc2\xb0" "C"));
}

void TestAnalyzeItemViewer::exportAsksNothing_data()
{
    QTest::addColumn<QString>("pane");
    QTest::newRow("empty pane") << "empty";
    QTest::newRow("item without sources") << "bare";
}

void TestAnalyzeItemViewer::exportAsksNothing()
{
    QFETCH(QString, pane);
    CAnalyzeItemViewer viewer(1, 2);
    if (pane == QLatin1String("bare"))
        viewer.SetAnalyzeItem(NewTable()->GetId(), true, true);
    // No file answer is queued, as the pane must stop before asking when there is nothing to
    // export.
    m_prompts.ClearTranscript();
    QTest::mouseClick(viewer.Form().m_pExportB, Qt::LeftButton);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestAnalyzeItemViewer::exportFailureKeepsTarget()
{
    CTableItem *item = FilledTable();
    CAnalyzeItemViewer pane(1, 2);
    pane.SetAnalyzeItem(item->GetId(), true, true);
    // A directory in the way: nothing can be written there.
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("taken"));
    // The inner directory keeps the target from being empty, so it also cannot simply be removed
    // and replaced by a file.
    QVERIFY(QDir().mkpath(QDir(path).filePath(QStringLiteral("inner"))));
    m_prompts.QueueFiles({path});
    m_prompts.ClearTranscript();
    QTest::mouseClick(pane.Form().m_pExportB, Qt::LeftButton);

    // The file question comes first and the error message second, which is why the message is read
    // at index 1.
    QCOMPARE(m_prompts.Transcript().size(), 2);
    const CScriptedPromptService::SAsked &message = m_prompts.Transcript().at(1);
    QCOMPARE(message.kind, QStringLiteral("message"));
    QCOMPARE(message.icon, PromptIcon_Critical);
    QCOMPARE(message.title, QStringLiteral("Export Data"));
    QCOMPARE(message.text, QStringLiteral("Failed to open the selected file for writing"));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QFileInfo(QDir(path).filePath(QStringLiteral("inner"))).isDir());

    // A cancelled answer writes nothing and says nothing.
    m_prompts.ClearTranscript();
    // The one queued path was used by the first export, so this time the question comes back
    // without a file.
    QTest::mouseClick(pane.Form().m_pExportB, Qt::LeftButton);
    QCOMPARE(m_prompts.Transcript().size(), 1);
}

// ---- Restart files ----

void TestAnalyzeItemViewer::completeRestartBindsItem()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_CustomTable);
    // The empty pane belongs to the test: its place in the layout has to be saved and restored as
    // well, without an item.
    CAnalyzeItemViewer *empty = SplitPlotter(1, AnalyzeItem_WorkTable);
    QVERIFY(pane && empty);
    const qint64 paneId = pane->GetPaneId();
    const qint64 emptyId = empty->GetPaneId();
    const qint64 itemId = pane->GetAnalyzeItemId();
    CAnalyzeItem *item = m_items->GetAnalyzeItem(itemId);
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("layout.crst"));
    m_prompts.QueueFiles({path});
    m_window->SlotExportCompleteRestart();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    SCompleteRestart restart;
    QString reason;
    QCOMPARE(RestartFile::ReadComplete(file.readAll(), restart, reason), RestartRead_Ok);
    // One reference is stored for each of the two analysis panes, and the empty pane is stored
    // with an empty reference instead of being left out.
    QCOMPARE(restart.analysisReferences.size(), 2);
    QVERIFY(restart.analysisReferences.contains(item->GetReference()));
    QVERIFY(restart.analysisReferences.contains(QByteArray()));

    // The export used up the first answer, so the path has to be queued again for the import.
    m_prompts.QueueFiles({path});
    m_window->SlotImportCompleteRestart();
    FlushViewerEvents();
    CAnalyzeItemViewer *bound = m_window->GetAnalyzeItemViewer(paneId);
    QVERIFY(bound);
    // The import builds new panes under the old pane ids. From here on the old pointer is only
    // compared as an address and must not be followed.
    QVERIFY(bound != pane);
    QCOMPARE(bound->GetAnalyzeItemId(), itemId);
    QWidget *widget = m_items->GetAnalyzeItem(itemId)->GetWidget(0);
    // The item lived through the import, so the new pane has to take over its existing widget from
    // the old one.
    QCOMPARE(bound->GetItemWidget(), widget);
    QCOMPARE(widget->parentWidget(), bound->Form().m_pFrame);
    QCOMPARE(m_window->GetAnalyzeItemViewer(emptyId)->GetAnalyzeItemId(), qint64(-1));
}

// ---- Grab ----

void TestAnalyzeItemViewer::grabMaximisedPane()
{
    CAnalyzeItemViewer *pane = SplitPlotter(1, AnalyzeItem_Custom2D);
    QVERIFY(pane);
    QWidget *widget = pane->GetItemWidget();
    QVERIFY(widget);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    widget->setPalette(palette);
    // A plain widget does not fill its own background by default, and without this the palette
    // colour would not be painted.
    widget->setAutoFillBackground(true);
    QTest::mouseClick(pane->Form().m_pExpandViewB, Qt::LeftButton);
    FlushViewerEvents();
    // Makes the widget large enough for the sampled pixel, five rows above the bottom edge, to lie
    // inside it.
    QVERIFY(widget->width() > 40 && widget->height() > 40);

    // Asked for in the widget's own size, so that a position in the image is the same position in
    // the widget.
    const QImage image = m_window->GrabImage(widget->width(), widget->height(), 0, false, false, false, false);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), widget->width());
    // Sampled near the bottom, because the headline covers the top of the same cell. For an image
    // of 400 by 300 this is the pixel (200, 295).
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 5), QColor(10, 200, 30));
}

// ---- Lifetime ----

void TestAnalyzeItemViewer::destroyedPaneLetsWidgetLive()
{
    CTableItem *item = NewTable();
    QPointer<CAnalyzeItem> guard(item);
    // Held by pointer so that the test can destroy the pane while the item stays.
    auto pane = std::make_unique<CAnalyzeItemViewer>(1, 2);
    pane->SetAnalyzeItem(item->GetId(), true, true);
    QPointer<QWidget> widget = pane->GetItemWidget();
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), pane->Form().m_pFrame);
    // A QWidget deletes its children when it is destroyed, so the pane has to take the item's
    // widget out of its frame before that happens.
    pane.reset();
    // If the pane had only scheduled the widget for deletion, the flush would carry that out here
    // and the checks below would see it.
    FlushViewerEvents();
    QVERIFY(guard);
    QVERIFY(widget);
    QVERIFY(!widget->parentWidget());
    QCOMPARE(static_cast<QWidget *>(item->GetWidget(0)), widget.data());
    // The item can be shown again elsewhere.
    CAnalyzeItemViewer again(1, 3);
    again.SetAnalyzeItem(item->GetId(), true, true);
    QCOMPARE(again.GetItemWidget(), widget.data());
}

// The macro provides the application object and runs all private slots of the class. The moc file
// is included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestAnalyzeItemViewer)
#include "tst_analyzeitemviewer.moc"
