// The data filters' and analysis items' questions answered by the real
// dialogs through the dialog runner: a filter's range filtering, a flux
// filter's coordinates, a force filter's evaluated items, an item's export
// and columns, and nobody to ask.

#include "../analysis/fluxdoubles.h"
#include "../analysis/forceintegrationdoubles.h"
#include "../analysis/logitemdoubles.h"
#include "datasourcedialogdoubles.h"

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/fluxdatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/widgetdatafilterdialogs.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace DialogDriving;

namespace
{
const qint64 kSeamViewer = 63;
const qint64 kSeamItem = 4;
// Column ids of the test filters. They are neither consecutive nor starting at 0, so an id mixed
// up with a column's position shows in the results.
const qint64 kWidgetDataFilterDialogsPressure = 5;
const qint64 kWidgetDataFilterDialogsDensity = 9;

// Travels through the test data as int, so the enum needs no metatype of its own.
enum RangeEdit_e
{
    RangeEdit_None,
    RangeEdit_OneBound,
    RangeEdit_RemoveAll,
    RangeEdit_Cancel
};

// Returns the rows that can be ticked: a top item without children counts itself, one with
// children only stands for its group. It looks one level deep and gives an empty list when the
// dialog has no such tree. The items belong to the tree, so use them only while the dialog is
// there.
QList<QTreeWidgetItem *> CheckListRows(const QDialog &dialog)
{
    QList<QTreeWidgetItem *> rows;
    const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (top->childCount() == 0)
            rows.append(top);
        for (int c = 0; c < top->childCount(); ++c)
            rows.append(top->child(c));
    }
    return rows;
}

// An absent label gives an empty string, so the comparison fails instead of crashing.
QString Headline(const QDialog &dialog)
{
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"));
    return label ? label->text() : QString();
}
} // namespace

class TestWidgetDataFilterDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rangeFilteringButton_data();
    void rangeFilteringButton();
    void fluxCoordinates();
    void forceEvaluatedItems();
    void exportOffersTheSources();
    void dataSourceColumns();
    void unknownItemRunsNothing();
    void nobodyToAsk_data();
    void nobodyToAsk();

private:
    qint64 AddVariable(const QString &name);
    void Queue(const std::function<void(QDialog &)> &drive);

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    std::unique_ptr<CScriptedDialogRunner> m_runnerOwner;
    // The same object as m_runnerOwner holds, kept for short access; cleanup clears both together.
    CScriptedDialogRunner *m_runner = nullptr;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    CScriptedPromptService m_prompts;
    CWidgetDataFilterDialogs m_dialogs;
    std::unique_ptr<CDataFilterDialogsScope> m_dialogsScope;
    std::unique_ptr<CDataFilterManager> m_filters;
    // Built on the filter manager of the line above, so it has to be released before it.
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<COpenLogSimulation> m_run;
    // Variables live in a manager shared by the whole program, so their ids are noted here for
    // cleanup to remove.
    QVector<qint64> m_variables;
    // Not deleted by the tests; cleanup drops the pointer once the filter manager is gone.
    CIconColumnsFilter *m_filter = nullptr;
};

void TestWidgetDataFilterDialogs::initTestCase()
{
    // The check list keeps its geometry in the settings store.
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    InitializeUiResources();
    // The document host and the prompts stay installed for the whole run, while the runner and the
    // dialogs are installed anew for every test.
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompts);
}

void TestWidgetDataFilterDialogs::cleanupTestCase()
{
    // Runs the event loop for half a second, so that events and timers still waiting are handled
    // while the test's members exist.
    QTest::qWait(500);
    Prompt::Install(nullptr);
    m_runnerScope.reset();
}

// Pressure 0, 2, 3 filtered to [1, 3]; Density -2, 4, 0.5 filtered to
// [-1, 5]; an open simulation with one item.
void TestWidgetDataFilterDialogs::init()
{
    // A fresh runner per test: its transcript tells what this test showed.
    m_runnerOwner = std::make_unique<CScriptedDialogRunner>();
    m_runner = m_runnerOwner.get();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner);
    // Makes the filters' questions reach the real dialogs. nobodyToAsk puts a null in its place
    // for one of its cases.
    m_dialogsScope = std::make_unique<CDataFilterDialogsScope>(&m_dialogs);
    // The managers come before the filter and the items, which the tests create without passing
    // them a filter manager.
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_run = std::make_unique<COpenLogSimulation>(QStringLiteral("duct"), "duct run", kSeamViewer);
    m_run->simulation->AddItem(new CTestLogItem(kSeamItem, QStringLiteral("inlet")));
    m_filter = new CIconColumnsFilter();
    m_filter->AddIconColumn(kWidgetDataFilterDialogsPressure, QStringLiteral("Pressure"), Qt::red, {0.0, 2.0, 3.0});
    m_filter->AddIconColumn(kWidgetDataFilterDialogsDensity, QStringLiteral("Density"), Qt::green, {-2.0, 4.0, 0.5});
    // A range is a point whose x is the lower and y the upper bound. Pressure gets 1 to 3 and
    // Density -1 to 5.
    m_filter->SetColumnRange(kWidgetDataFilterDialogsPressure, QPointF(1.0, 3.0));
    m_filter->SetColumnRange(kWidgetDataFilterDialogsDensity, QPointF(-1.0, 5.0));
    // The prompt service is shared by all tests, so its transcript is emptied here;
    // fluxCoordinates counts on a single entry.
    m_prompts.ClearTranscript();
}

void TestWidgetDataFilterDialogs::cleanup()
{
    // Read now because the runner is destroyed next, but compared only at the end: QCOMPARE
    // returns on failure and would skip the rest of the clean-up. A step left over means that an
    // expected dialog never came up.
    const int pending = m_runner->PendingSteps();
    m_runnerScope.reset();
    m_runnerOwner.reset();
    m_runner = nullptr;
    m_items.reset();
    // Items released with deleteLater are destroyed here, while the filter manager they were built
    // on still exists.
    FlushDeferredDeletes();
    m_filters.reset();
    m_filter = nullptr;
    for (const qint64 id : qAsConst(m_variables))
        CVariableManager::Instance()->RemoveVariable(id);
    m_variables.clear();
    // The variables were created with this simulation's id, so it goes only after they have been
    // removed.
    m_run.reset();
    m_dialogsScope.reset();
    QCOMPARE(pending, 0);
}

// Each call creates one vertex variable of the open simulation. The order of the calls is the
// order in which the flux dialog lists them.
qint64 TestWidgetDataFilterDialogs::AddVariable(const QString &name)
{
    auto *variable = new IVariable(m_run->id, true);
    variable->SetName(name);
    variable->SetLocation(VariableLocation_Vertex);
    m_variables.append(variable->GetId());
    return variable->GetId();
}

// Queue before the call that opens the dialog, since that call returns only when the dialog is
// done. The step returns nothing, which lets it use QVERIFY and QCOMPARE: on failure these leave
// the step, not the test.
void TestWidgetDataFilterDialogs::Queue(const std::function<void(QDialog &)> &drive)
{
    m_runner->QueueDialog(Driving(drive));
}

void TestWidgetDataFilterDialogs::rangeFilteringButton_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("recounts");
    QTest::addColumn<QVector<qint64>>("columns");
    QTest::addColumn<QVector<QPointF>>("ranges");
    const QVector<qint64> both{kWidgetDataFilterDialogsPressure, kWidgetDataFilterDialogsDensity};
    // OK without an edit is no change, so the filter must not count its rows again.
    QTest::newRow("accepted unchanged") << int(RangeEdit_None) << 0 << both
                                        << QVector<QPointF>{QPointF(1.0, 3.0), QPointF(-1.0, 5.0)};
    // Only the upper bound of Density moves, from 5 to 4.5; the other three bounds have to come
    // back as they were.
    QTest::newRow("one bound changed") << int(RangeEdit_OneBound) << 1 << both
                                       << QVector<QPointF>{QPointF(1.0, 3.0), QPointF(-1.0, 4.5)};
    // Two rows go at once, but the filter recounts once for the whole answer and not once per
    // column.
    QTest::newRow("every row removed") << int(RangeEdit_RemoveAll) << 1 << QVector<qint64>{} << QVector<QPointF>{};
    QTest::newRow("cancelled") << int(RangeEdit_Cancel) << 0 << both
                               << QVector<QPointF>{QPointF(1.0, 3.0), QPointF(-1.0, 5.0)};
}

void TestWidgetDataFilterDialogs::rangeFilteringButton()
{
    QFETCH(int, edit);
    QFETCH(int, recounts);
    QFETCH(QVector<qint64>, columns);
    QFETCH(QVector<QPointF>, ranges);
    // The ranges set in init may have caused recounts already, so only the difference counts.
    const int before = m_filter->recounts;
    Queue([edit](QDialog &shown) {
        auto *table = shown.findChild<QTableWidget *>(QStringLiteral("m_pRangeTable"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        if (edit == RangeEdit_Cancel) {
            ClickButton(shown, "m_pCancelB");
            return;
        }
        // Row 1 is Density, the second filtered column, and column 2 holds the upper bound.
        if (edit == RangeEdit_OneBound)
            table->item(1, 2)->setText(QStringLiteral("4.5"));
        // Removing works on the selected rows. The step then goes on to OK, which is what hands
        // the empty table to the filter.
        if (edit == RangeEdit_RemoveAll) {
            table->selectAll();
            ClickButton(shown, "m_pRemoveB");
        }
        ClickButton(shown, "m_pOKB");
    });
    m_filter->OnPropertyButtonClicked(QStringLiteral("RangeFiltering"));
    // The runner is new for each test, so the transcript can be compared as a whole: exactly one
    // dialog, and no second question.
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Set Range Filter")});
    QCOMPARE(m_filter->recounts - before, recounts);
    QCOMPARE(m_filter->GetRangeFilterColumnIds(), columns);
    QCOMPARE(m_filter->GetRangeFilterRanges(), ranges);
}

void TestWidgetDataFilterDialogs::fluxCoordinates()
{
    const qint64 rho = AddVariable(QStringLiteral("rho"));
    const qint64 u = AddVariable(QStringLiteral("u"));
    const qint64 k = AddVariable(QStringLiteral("k"));
    auto *filter = new CFluxDataFilter(m_run->id, kSeamViewer, true);
    // Picked before the dialog opens, so u is ticked and holds the first role, Scalar.
    filter->SetFluxVariables({u});
    Queue([](QDialog &shown) {
        QCOMPARE(shown.windowTitle(), QStringLiteral("Select flux coordinates"));
        // TreeRows marks a ticked row with a plus and puts its role in brackets. The rows stay in
        // the order of the variables whatever the order of the picks.
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("rho"), QStringLiteral("+u (Scalar)"),
                                               QStringLiteral("k")}));
        ClickRow(shown, QStringLiteral("k"));
        ClickRow(shown, QStringLiteral("rho"));
        // The picks are now u, k, rho and take up Scalar, U and V, so the title asks for the next
        // role, W.
        QCOMPARE(shown.windowTitle(), QStringLiteral("Select flux coordinates - W"));
        // Unticked and ticked again, u moves to the end.
        ClickRow(shown, QStringLiteral("u"));
        ClickRow(shown, QStringLiteral("u"));
        // Unticking u leaves k, rho, and ticking it again gives k, rho, u. The roles follow that
        // order: k is Scalar, rho is U and u is V.
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("+rho (U)"), QStringLiteral("+u (V)"),
                                               QStringLiteral("+k (Scalar)")}));
        ClickButton(shown, "m_pOKB");
    });
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    // The filter gets the ids in the order of the picks, not in that of the rows.
    QCOMPARE(filter->GetFluxVariables(), (QVector<qint64>{k, rho, u}));

    // At least one pick: an empty choice is refused and the filter keeps its
    // variables.
    Queue([](QDialog &shown) {
        ClickRow(shown, QStringLiteral("k"));
        ClickRow(shown, QStringLiteral("rho"));
        ClickRow(shown, QStringLiteral("u"));
        ClickButton(shown, "m_pOKB");
        // OK with nothing ticked must leave the dialog open, so the user can still pick something.
        QVERIFY(shown.isVisible());
    });
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(filter->GetFluxVariables(), (QVector<qint64>{k, rho, u}));
    // Neither the first round nor any step before the refusal may have raised a prompt.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("No Selection"));
}

void TestWidgetDataFilterDialogs::forceEvaluatedItems()
{
    // Both surfaces belong to the same item and viewer, so only their selectable ids tell them
    // apart in the filter.
    CCannedForceSurface a(m_run->id, kSeamViewer, kSeamItem, nullptr);
    CCannedForceSurface b(m_run->id, kSeamViewer, kSeamItem, nullptr);
    auto *filter = new CForceIntegrationDataFilter(m_run->id, kSeamViewer, true);
    filter->AddEvaluatedItem(a.GetSelectableId());
    Queue([](QDialog &shown) {
        QCOMPARE(shown.windowTitle(), QStringLiteral("Evaluated Items"));
        QCOMPARE(Headline(shown), QStringLiteral("Selected examined items"));
        const QList<QTreeWidgetItem *> rows = CheckListRows(shown);
        QCOMPARE(rows.size(), 2);
        // The tick comes from the filter's present evaluated items, which hold only a.
        QCOMPARE(rows.at(0)->checkState(0), Qt::Checked);
        QCOMPARE(rows.at(1)->checkState(0), Qt::Unchecked);
        // Swaps the ticks, so the answer has to replace the old list: adding to it would leave a
        // in place.
        rows.at(0)->setCheckState(0, Qt::Unchecked);
        rows.at(1)->setCheckState(0, Qt::Checked);
        ClickButton(shown, "m_pOKB");
    });
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(filter->GetEvaluatedItems(), QVector<qint64>{b.GetSelectableId()});
    // a and b are locals and end with this function. The filter is deleted here, before them;
    // cleanup would get to it only afterwards.
    m_filters->DeleteDataFilter(filter->GetId());
}

void TestWidgetDataFilterDialogs::exportOffersTheSources()
{
    auto *second = new CIconColumnsFilter();
    // Same column id and name as in the first filter but other values, so the export can be told
    // apart by filter name and data.
    second->AddIconColumn(kWidgetDataFilterDialogsPressure, QStringLiteral("Pressure"), Qt::red, {10.0, 20.0});
    // The check list shows each source under its filter's name, so the two need different ones.
    m_filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("first filter"));
    second->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("second filter"));
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    for (const CDataFilter *filter : {static_cast<CDataFilter *>(m_filter), static_cast<CDataFilter *>(second)}) {
        CDataSource source(item->GetId(), filter->GetId());
        source.SetIdList({kWidgetDataFilterDialogsPressure}, 0);
        item->AddDataSource(source);
    }
    Queue([](QDialog &shown) {
        QCOMPARE(shown.windowTitle(), QStringLiteral("Export Data"));
        QCOMPARE(Headline(shown), QStringLiteral("Select datasource to export"));
        QVERIFY(!shown.windowIcon().isNull());
        const QList<QTreeWidgetItem *> rows = CheckListRows(shown);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->text(0), QStringLiteral("first filter"));
        QCOMPARE(rows.at(1)->text(0), QStringLiteral("second filter"));
        // Unticking the first row is enough. The second is exported without being touched, so the
        // rows start out ticked.
        rows.at(0)->setCheckState(0, Qt::Unchecked);
        ClickButton(shown, "m_pOKB");
    });
    const QString text = item->ExportData();
    QVERIFY2(text.contains(QStringLiteral("second filter")) && !text.contains(QStringLiteral("first filter")),
             qPrintable(text));
    // 20 is a value of the second filter's column, so the export holds its data and not just its
    // name.
    QVERIFY(text.contains(QStringLiteral("20")));
}

void TestWidgetDataFilterDialogs::dataSourceColumns()
{
    auto *item = new CRoleAnalyzeItem({QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2));
    SDataSourceQuestion question;
    question.title = QStringLiteral("Select data coordinates");
    question.dataFilterId = m_filter->GetId();
    question.numericOnly = true;
    question.itemId = item->GetId();
    // Density is the second column of the filter but the only one picked beforehand, so it holds
    // the first role, X.
    question.preselection = {kWidgetDataFilterDialogsDensity};
    Queue([](QDialog &shown) {
        QCOMPARE(shown.windowTitle(), QStringLiteral("Select data coordinates"));
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("Pressure"), QStringLiteral("+Density (X)")}));
        // The second pick takes the role Y and is added after Density in the answer, although its
        // row stands above.
        ClickRow(shown, QStringLiteral("Pressure"));
        ClickButton(shown, "m_pOKB");
    });
    // The 77 is no column of the filter. It has to be gone afterwards, which shows that the answer
    // replaces the list.
    QVector<qint64> columns{77};
    QVERIFY(AskDataSourceColumns(question, columns));
    QCOMPARE(columns, (QVector<qint64>{kWidgetDataFilterDialogsDensity, kWidgetDataFilterDialogsPressure}));

    // Cancelled: the answer stays as it was.
    Queue([](QDialog &shown) { ClickButton(shown, "m_pCancelB"); });
    QVERIFY(!AskDataSourceColumns(question, columns));
    QCOMPARE(columns, (QVector<qint64>{kWidgetDataFilterDialogsDensity, kWidgetDataFilterDialogsPressure}));
}

void TestWidgetDataFilterDialogs::unknownItemRunsNothing()
{
    SDataSourceQuestion question;
    question.title = QStringLiteral("Select data coordinates");
    question.dataFilterId = m_filter->GetId();
    // No item has this id, while the filter does exist, so the item alone makes the question fail.
    question.itemId = 4242;
    QVector<qint64> columns{kWidgetDataFilterDialogsPressure};
    QVERIFY(!AskDataSourceColumns(question, columns));
    QCOMPARE(columns, QVector<qint64>{kWidgetDataFilterDialogsPressure});
    // No dialog step is queued in this test: the question has to be turned down before a dialog is
    // run.
    QVERIFY(m_runner->Transcript().isEmpty());
}

void TestWidgetDataFilterDialogs::nobodyToAsk_data()
{
    QTest::addColumn<bool>("withRunner");
    QTest::addColumn<bool>("withDialogs");
    // Each row takes away one of the two things a question needs, so either one missing has to be
    // enough to cancel it.
    QTest::newRow("batch: no runner") << false << true;
    QTest::newRow("no dialogs installed") << true << false;
}

// Every question is cancelled at once, its answer untouched, nothing shown.
void TestWidgetDataFilterDialogs::nobodyToAsk()
{
    QFETCH(bool, withRunner);
    QFETCH(bool, withDialogs);
    // These take the place of what init installed and end with this function, before cleanup
    // releases the outer scopes.
    const CDialogRunnerScope runner(withRunner ? m_runner : nullptr);
    const CDataFilterDialogsScope dialogs(withDialogs ? &m_dialogs : nullptr);
    auto *item = new CRoleAnalyzeItem({QStringLiteral("X")}, QPoint(1, 1));

    // Shared by four of the questions. The 1 is none of the filter's column ids, so an answer
    // written by mistake would be noticed.
    QVector<qint64> ids{1};
    SSelectableQuestion selectables;
    selectables.title = QStringLiteral("Evaluated Items");
    QVERIFY(!AskSelectables(selectables, ids));
    SColumnQuestion columns;
    columns.ids = {kWidgetDataFilterDialogsPressure};
    columns.names = QStringList{QStringLiteral("Pressure")};
    // One pick is required, so the question could not be answered by an empty choice either.
    columns.minimumPicks = 1;
    columns.maximumPicks = 1;
    QVERIFY(!AskColumns(columns, ids));
    SDataSourceQuestion source;
    source.dataFilterId = m_filter->GetId();
    source.itemId = item->GetId();
    QVERIFY(!AskDataSourceColumns(source, ids));
    QCOMPARE(ids, QVector<qint64>{1});
    // Differs from both ranges set on the filter, so copying the filter's present ranges into the
    // answer would show.
    QVector<QPointF> ranges{QPointF(2.0, 3.0)};
    QVERIFY(!AskRangeFilters(m_filter->GetId(), ids, ranges));
    QCOMPARE(ids, QVector<qint64>{1});
    QCOMPARE(ranges, QVector<QPointF>{QPointF(2.0, 3.0)});
    SCheckListQuestion list;
    list.rows = QStringList{QStringLiteral("a")};
    list.checked = {true};
    // The opposite of the tick in the question, so handing back the question's own state would
    // fail the comparison.
    QVector<bool> checked{false};
    QVERIFY(!AskCheckList(list, checked));
    QCOMPARE(checked, QVector<bool>{false});
    // Holds for both rows: with dialogs but no runner, and with a runner but no dialogs, nothing
    // may have been shown.
    QVERIFY(m_runner->Transcript().isEmpty());
}

QTEST_MAIN(TestWidgetDataFilterDialogs)
#include "tst_widgetdatafilterdialogs.moc"
