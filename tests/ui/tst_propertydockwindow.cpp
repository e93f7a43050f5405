/*
 * Drives the analyze item property dock inside a real main window: closing it while a pick is
 * pending, adding data sources through its menu, and opening it at a fitting width. A test makes
 * an item, activates it in the dock by id, clicks the dock's buttons and then checks the item, the
 * filters or the window. Menus and dialogs are answered by steps queued on a scripted runner,
 * which must be queued before the click that opens them. The managers, window and runner are made
 * afresh around each test, while the simulation manager is shared and is emptied afterwards.
 */
#include "dockreach.h"
#include "tst_mainwindowdoubles.h"

#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/scatter2ditem.h"
#include "analysis/filters/datafiltermanager.h"
#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "datasourcedialogdoubles.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Writes down which filters it was asked to prepare.
class CPreparingSimulation : public CFakeSimulation
{
public:
    // The list belongs to the caller and must outlive the simulation, which writes to it through
    // the pointer.
    explicit CPreparingSimulation(QVector<qint64> *prepared)
        : CFakeSimulation(QStringLiteral("Wing"))
        , m_prepared(prepared)
    {
    }
    void PrepareDataFilter(IForceDataFilter *filter) override
    {
        // Filters that are not a CDataFilter have no id to note here and are passed over.
        if (auto *dataFilter = dynamic_cast<CDataFilter *>(filter))
            m_prepared->append(dataFilter->GetId());
    }

private:
    QVector<qint64> *m_prepared;
};

// An item that writes down what AddData was handed.
class CAddDataItem : public CTestAnalyzeItem
{
public:
    explicit CAddDataItem(const QVector<qint64> &supported)
        : CTestAnalyzeItem(AnalyzeItem_Custom2D, supported)
    {
    }
    // Replaces the adding of data with a note of the call and does not pass it on to the base
    // class. That is why tests with this item look at added and not at new data sources.
    void AddData(const QVector<qint64> &selectableIds, int filterType) override
    {
        QStringList ids;
        for (qint64 id : selectableIds)
            ids << QString::number(id);
        // Gives the filter type, a colon and the ids joined by commas: type 6 with ids 1 and 2
        // becomes "6: 1,2", and with no ids "6: ", where the trailing space stays.
        added.append(QStringLiteral("%1: %2").arg(filterType).arg(ids.join(QLatin1Char(','))));
    }
    QStringList added;
};
} // namespace

class TestPropertyDockWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closingReleasesPick_data();
    void closingReleasesPick();
    void menuListsSupportedKinds();
    void kindsWithoutAction();
    void selectablesKinds_data();
    void selectablesKinds();
    void newFilterCancelled();
    void newFilterAccepted();
    void opensAsWideAsItsRows_data();
    void opensAsWideAsItsRows();

private:
    CAnalyzeItemPropertyDock *Dock() const
    {
        // The cast is unchecked, so the dock registered under this id must be of this class. The
        // pointer is fetched anew on each call because init() builds a new window for every test.
        return static_cast<CAnalyzeItemPropertyDock *>(m_window->GetMainDock(CMainWindow::Dock_AnalyzeItemProperty));
    }
    CRecordingPane *ActivePane() const
    {
        return static_cast<CRecordingPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
    }
    // An active simulation in the active pane's viewer.
    qint64 OpenSimulation()
    {
        const qint64 viewerId = m_window->GetActiveViewerId();
        CSimulationManager *simulations = CSimulationManager::Instance();
        const qint64 simulationId = simulations->AddSimulation(new CPreparingSimulation(&m_prepared), viewerId);
        simulations->SetActiveSimulation(viewerId, simulationId);
        return simulationId;
    }

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CMainWindow> m_window;
    CScriptedDialogRunner m_runner;
    // Holds the address of m_runner, so cleanup() drops it first, and init() makes it after the
    // runner has been replaced.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    QVector<qint64> m_prepared;
};

void TestPropertyDockWindow::initTestCase()
{
    InitializeUiResources();
    // Where the platform honours this path for native settings, user settings go to the temporary
    // folder, away from those of the person running the tests. It has to be set before the first
    // window reads any settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
}

void TestPropertyDockWindow::init()
{
    // The dock follows the managers that exist when the window makes it.
    m_filters = std::make_unique<CDataFilterManager>();
    // The item manager is given the filter manager, so the filters are made first and, in
    // cleanup(), released last.
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->ShowRestored();
    // A fresh runner drops the steps and transcript a previous test may have left, so counts such
    // as Transcript().size() start from zero.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    m_prepared.clear();
}

// Takes things down in the reverse order of init(). Deferred deletes are flushed after the window
// and again after the items, so objects waiting for deletion are gone before the managers they may
// refer to.
void TestPropertyDockWindow::cleanup()
{
    m_runnerScope.reset();
    m_window.reset();
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    // The simulation manager is a shared instance that init() does not rebuild. Its viewers are
    // removed here, or simulations of one test would still be there in the next.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

void TestPropertyDockWindow::closingReleasesPick_data()
{
    QTest::addColumn<bool>("removeFilter");
    QTest::newRow("filter kept") << false;
    QTest::newRow("filter removed first") << true;
}

// A pick leaves two traces in the window: the receiver of the next click and the mouse mode of the
// pane. Closing the dock has to clear both, also when the filter that asked for the pick was
// removed before.
void TestPropertyDockWindow::closingReleasesPick()
{
    QFETCH(bool, removeFilter);
    auto *filter = new CTableDataFilter(1, DataFilter_PlaneIntersect, true);
    filter->SetProperty(CDataProperty(QStringLiteral("Plane"), QStringLiteral("Origin"), QStringLiteral("Origin"),
                                      DataPropertyLineEdit, QStringLiteral("0")));
    const qint64 filterId = filter->GetId();
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {1});
    CDataSource source(item->GetId(), filterId);
    source.SetIdList({1}, 0);
    item->AddDataSource(source);
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    QVERIFY(Dock()->isVisible());
    // Makes the row of the filter current, so that the dock shows this filter and Remove acts on
    // it.
    Dock()->GetDataSourceTable()->setCurrentCell(0, 2);

    // A pick button of the filter shown in the dock asks for a point.
    filter->RequestPick(QStringLiteral("Origin"), 0);
    QCOMPARE(m_window->GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(filter));
    QCOMPARE(ActivePane()->GetMouseMode(), OglMouseMode_PointPick);
    if (removeFilter) {
        Dock()->GetRemoveButton()->click();
        QVERIFY(!AnalysisFilterById(filterId));
    }

    Dock()->GetCloseButton()->click();

    QVERIFY(!Dock()->isVisible());
    QCOMPARE(m_window->GetMouseClickReceiver(), nullptr);
    QCOMPARE(ActivePane()->GetMouseMode(), OglMouseMode_Normal);
    // A click that arrives after closing must reach nobody. Origin started at 0, so a point of 7,
    // 8, 9 that still got through would show in the property.
    m_window->SlotPointSelected(DVector3D(7, 8, 9), IVector3D());
    // After a removal the pointer is not touched again, since the filter can no longer be found by
    // its id.
    if (!removeFilter)
        QCOMPARE(filter->GetPropertyDouble(QStringLiteral("Origin"), -1), 0.0);
}

void TestPropertyDockWindow::menuListsSupportedKinds()
{
    OpenSimulation();
    // The kinds are given out of numeric order on purpose of the check: the expected menu text
    // follows 6, 3, 0, 8, not 0, 3, 6, 8.
    auto *item = new CAddDataItem({6, 3, 0, 8});
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    // Returning no action is how the script closes the menu without a choice.
    m_runner.QueueMenu([](QMenu &) -> QAction * { return nullptr; });

    Dock()->GetAddButton()->click();

    QCOMPARE(m_runner.Transcript(),
             QStringList{QStringLiteral("menu: Tabular Data|Flux Calculator|Computational Line|Time History")});
}

void TestPropertyDockWindow::kindsWithoutAction()
{
    OpenSimulation();
    auto *item = new CAddDataItem({2, 8});
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    const int filters = m_filters->GetDataFilters().size();

    for (const QString &entry : {QStringLiteral("Intersecting Line"), QStringLiteral("Time History")}) {
        m_runner.QueueMenuEntry(entry);
        Dock()->GetAddButton()->click();
    }

    // Dialogs are written to the transcript as well, so two entries for two clicks mean that just
    // the two menus opened.
    QCOMPARE(m_runner.Transcript().size(), 2);
    QCOMPARE(m_filters->GetDataFilters().size(), filters);
    QVERIFY(item->added.isEmpty());
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
}

void TestPropertyDockWindow::selectablesKinds_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("added");

    // The scripted dialog selects nothing, so an accepted one calls AddData() with an empty id
    // list and leaves "6: ". A cancelled one must not call it at all, hence the empty list in the
    // next row.
    QTest::newRow("tabular accepted") << "Tabular Data" << true << QStringList{QStringLiteral("6: ")};
    QTest::newRow("tabular cancelled") << "Tabular Data" << false << QStringList();
    QTest::newRow("line accepted") << "Computational Line" << true << QStringList{QStringLiteral("0: ")};
}

void TestPropertyDockWindow::selectablesKinds()
{
    QFETCH(QString, entry);
    QFETCH(bool, accept);
    QFETCH(QStringList, added);
    OpenSimulation();
    auto *item = new CAddDataItem({0, 6});
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    QString headline;
    m_runner.QueueMenuEntry(entry);
    m_runner.QueueDialog([&](QDialog &dialog) {
        // The label is found by object name and read through its "text" property, so the test need
        // not know its class. If it is not found, headline stays empty and the comparison below
        // fails.
        if (const QObject *shown = dialog.findChild<QObject *>(QStringLiteral("m_pHeadlineT")))
            headline = shown->property("text").toString();
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });

    Dock()->GetAddButton()->click();

    // No steps left over means that both the menu and the dialog were really opened.
    QCOMPARE(m_runner.PendingSteps(), 0);
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: Create %1").arg(entry));
    QCOMPARE(headline, QStringLiteral("Select desired items"));
    QCOMPARE(item->added, added);
}

void TestPropertyDockWindow::newFilterCancelled()
{
    OpenSimulation();
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {3});
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    // The whole list is kept, not just its size, so a filter swapped for another would be noticed
    // too.
    const QVector<CDataFilter *> before = m_filters->GetDataFilters();
    m_runner.QueueMenuEntry(QStringLiteral("Flux Calculator"));
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });

    Dock()->GetAddButton()->click();

    QVERIFY(m_runner.Transcript().last().startsWith(QStringLiteral("dialog: Select data coordinates")));
    QCOMPARE(m_filters->GetDataFilters(), before);
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
    // Cancelling must also leave the simulation alone: no filter was handed to it for preparing.
    QVERIFY(m_prepared.isEmpty());
}

void TestPropertyDockWindow::newFilterAccepted()
{
    OpenSimulation();
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {3});
    // An existing source takes index 0, so the new one has to come out at index 1. This tells
    // selecting the new row apart from merely staying on the first.
    auto *other = new CTableDataFilter(1, DataFilter_Flux, true);
    CDataSource first(item->GetId(), other->GetId());
    first.SetIdList({1}, 0);
    item->AddDataSource(first);
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    m_runner.QueueMenuEntry(QStringLiteral("Flux Calculator"));
    QVector<qint64> chosen;
    // The item takes two columns at least: the second and the first.
    m_runner.QueueDialog(DialogDriving::Driving([&chosen](QDialog &dialog) {
        const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
        QVERIFY(tree && tree->topLevelItemCount() > 1);
        // Clicking the second row before the first makes the order matter: chosen must reach the
        // new source unchanged, not sorted by row.
        for (const int row : {1, 0})
            DialogDriving::ClickRow(dialog, tree->topLevelItem(row)->data(0, Qt::StatusTipRole).toString());
        // The selection is read before OK is clicked, while the dialog is still open.
        chosen = static_cast<CDataSourceDialog &>(dialog).GetSelection(0);
        DialogDriving::ClickButton(dialog, "m_pOKB");
    }));

    Dock()->GetAddButton()->click();

    QCOMPARE(item->GetDataSourceCount(), qint64(2));
    const qint64 added = item->GetDataSourceFilterId(1);
    const CDataFilter *filter = AnalysisFilterById(added);
    QVERIFY(filter);
    QCOMPARE(filter->GetType(), DataFilter_Flux);
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(item->GetDataSource(1).GetIdLists().value(0), chosen);
    // One entry with the new id: the filter was prepared once, and the existing one was not
    // prepared again.
    QCOMPARE(m_prepared, QVector<qint64>{added});
    const QList<QTableWidgetItem *> selected = Dock()->GetDataSourceTable()->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->row(), 1);
    // The selected row and the dock's own index must agree on the new source.
    QCOMPARE(Dock()->GetCurrentSourceIndex(), qint64(1));
}

void TestPropertyDockWindow::opensAsWideAsItsRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 x 900") << QSize(1280, 900);
    QTest::newRow("1000 x 800") << QSize(1000, 800);
}

// A Custom 2D item's settings in the main window's dock: the dock opens wide
// enough for every row of both tabs, whose trees never scroll sideways.
void TestPropertyDockWindow::opensAsWideAsItsRows()
{
    QFETCH(QSize, size);
    m_window->resize(size);
    auto *filter = new CTableDataFilter(1, DataFilter_PlaneIntersect, true);
    filter->SetProperty(CDataProperty(QStringLiteral("Plane"), QStringLiteral("Origin"),
                                      QStringLiteral("Origin of the cutting plane"), DataPropertyLineEdit,
                                      QStringLiteral("0")));
    auto *item = new CScatter2DItem;
    CDataSource source(item->GetId(), filter->GetId());
    source.SetIdList({1}, 0);
    item->AddDataSource(source);
    Dock()->SlotAnalyzeItemActivated(item->GetId());
    QVERIFY(Dock()->isVisible());
    // The window fits a dock it has just shown once the event loop runs.
    const auto settle = [] {
        // Handling one event can post another, such as a new layout request, so a single pass may
        // stop before the width has settled.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    settle();
    // The width reached on opening is the reference. Changing tabs must not alter it, so a dock
    // that grows only when a wider tab is shown fails.
    const int opened = Dock()->width();
    for (QTreeWidget *tree : {Dock()->GetItemTree(), Dock()->GetDataTree()}) {
        // Only the current tab page is laid out and visible, so each tree's page is brought to the
        // front before it is measured.
        Dock()->GetTabWidget()->setCurrentWidget(tree->parentWidget());
        settle();
        QCOMPARE(Dock()->width(), opened);
        QVERIFY2(!DockReach::FormScrollsSideways(*Dock()), qPrintable(QString::number(opened)));
        // An empty tree would pass the width checks without testing anything.
        QVERIFY(tree->topLevelItemCount() > 0);
        // A scroll bar with a maximum of 0 has nowhere to go, so the rows fit the tree's width.
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QWidget *editor = tree->itemWidget(*it, 0);
            // Rows without an editor widget, and editors that are not visible, for instance under
            // a collapsed parent, have no width worth checking.
            if (!editor || !editor->isVisible())
                continue;
            const QLabel *label = editor->findChild<QLabel *>();
            // An editor narrower than its size hint would be cut off even where the tree itself
            // does not scroll. The message gives the row's label with the actual and the wanted
            // width.
            QVERIFY2(editor->width() >= editor->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 of %3 px")
                                    .arg(label ? label->text() : QString())
                                    .arg(editor->width())
                                    .arg(editor->sizeHint().width())));
        }
        const QStringList out = DockReach::ControlsOutOfReach(*Dock());
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
    }
}

QTEST_MAIN(TestPropertyDockWindow)
#include "tst_propertydockwindow.moc"
