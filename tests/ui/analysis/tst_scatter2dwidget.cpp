// The custom 2D chart's widget over a real item, filters and chart: its
// form, the menu it does not show, the refresh that keeps the ranges the
// item stores, what it passes on to the chart, the work table's widget the
// same makers give, and the axis bounds typed into a property editor.

#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/scatter2ditem.h"
#include "analysis/worktableitem.h"
#include "ui/analysis/chartview.h"
#include "ui/analysis/scatter2dchart.h"
#include "ui/analysis/scatter2dwidget.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/widgets/propertyeditor.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

namespace
{
// Builds a table of four samples with two columns, x under id 0 and Cp under id 1. The row count
// of 4 comes back in the tests as the number of points in a series and the number of rows in a
// table block. The x values run from -10 to 30, wider than the ranges the tests store, so an axis
// fitted to the data would show.
CTableDataFilter *WidgetFilter()
{
    auto *filter = new CTableDataFilter(1, DataFilter_Tabular, true);
    filter->AddColumn(0, QStringLiteral("x"), {-10.0, 0.0, 10.0, 30.0});
    filter->AddColumn(1, QStringLiteral("Cp"), {-50.0, 1.0, 2.0, 50.0});
    filter->SetTable(4);
    return filter;
}

// Ties the filter to the item by their ids alone, so both must exist before the call. The id list
// {0, 1} names the two columns WidgetFilter adds.
void AddWidgetSource(CAnalyzeItem &item, const CDataFilter &filter)
{
    CDataSource source(item.GetId(), filter.GetId());
    source.SetIdList({0, 1}, 0);
    item.AddDataSource(source);
}

// Packs the axis minimum into x and the maximum into y, so one comparison checks both bounds.
QPointF XRangeOf(const CScatter2DChart &chart)
{
    return {chart.GetXAxis()->min(), chart.GetXAxis()->max()};
}
} // namespace

// Q_OBJECT stands in a .cpp here, so the .moc include at the end of the file is needed to supply
// the meta-object code. Qt Test runs init and cleanup around each test function and each data row,
// so no managers or items carry over.
class TestScatter2DWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void rightClickShowsNoMenu();
    void refreshKeepsStoredRanges();
    void refreshWithoutItem();
    void passesChangesToTheChart();
    void workTableShowsAsTable();
    void typedBounds_data();
    void typedBounds();

private:
    // Declared outside the slots section, as Qt Test would run a private slot as a test.
    CScatter2DItem *NewChart();

    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
};

// The filter manager is made first because the item manager is built on a pointer to it. The two
// makers let the item manager create the chart and the work table linked to it, which is handed
// the chart's id. The last call registers the widget makers that GetWidget relies on in these
// tests.
void TestScatter2DWidget::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_items->SetItemMaker(AnalyzeItem_Custom2D, [] { return new CScatter2DItem(true); });
    m_items->SetWorkTableMaker([](qint64 chartId) { return new CWorkTableItem(chartId); });
    RegisterChartItemWidgetMakers();
}

// Takes things down in the reverse order of init. Deferred deletes are flushed before the item
// manager goes and again after it, so that objects queued by the test or by the items' own end are
// gone while the filter manager still exists.
void TestScatter2DWidget::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    // The widget makers are set through free functions and outlive the managers, so empty ones are
    // put back here. The next init registers them again.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, AnalyzeItemWidgetMaker());
    SetAnalyzeItemWidgetMaker(AnalyzeItem_WorkTable, AnalyzeItemWidgetMaker());
    m_keys.reset();
}

// The cast gives null if the manager made nothing or another type. The tests use the result
// unchecked, so the maker set in init must stay in step with this type.
CScatter2DItem *TestScatter2DWidget::NewChart()
{
    return qobject_cast<CScatter2DItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D));
}

// Checks the widget as GetWidget hands it over: without a parent, with fixed names, size and
// margins, and with the view in the grid's first cell. The object names matter, since the layout
// and the view are looked up by them.
void TestScatter2DWidget::form()
{
    CScatter2DItem *item = NewChart();
    auto *widget = qobject_cast<CScatter2DWidget *>(item->GetWidget(0));
    QVERIFY(widget);
    QVERIFY(!widget->parentWidget());
    QCOMPARE(widget->objectName(), QStringLiteral("CScatter2DWidget"));
    QCOMPARE(widget->size(), QSize(979, 513));
    QCOMPARE(widget->windowTitle(), QStringLiteral("Form"));
    auto *grid = widget->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(grid->columnStretch(0), 1);
    auto *view = widget->findChild<CChartView *>(QStringLiteral("m_pChartView"));
    QVERIFY(view);
    QCOMPARE(view, widget->GetChartView());
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), view);
    QCOMPARE(view->GetChart(), widget->GetChart());
    QCOMPARE(widget->GetChart()->GetItemId(), item->GetId());

    // A new id given to the widget must reach the chart inside it too, or the two would speak for
    // different items.
    widget->SetItemId(42);
    QCOMPARE(widget->GetItemId(), qint64(42));
    QCOMPARE(widget->GetChart()->GetItemId(), qint64(42));
}

// Sends a context menu event to the view's viewport and one to the widget itself. Both must end as
// a customContextMenuRequested signal, with no popup following.
void TestScatter2DWidget::rightClickShowsNoMenu()
{
    CScatter2DItem *item = NewChart();
    auto *widget = qobject_cast<CScatter2DWidget *>(item->GetWidget(0));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget, 60000));
    QSignalSpy viewAsked(widget->GetChartView(), &QWidget::customContextMenuRequested);
    QSignalSpy widgetAsked(widget, &QWidget::customContextMenuRequested);
    const QPoint at(100, 100);

    // The event carries the position twice, in the receiver's coordinates and in global ones, so
    // the global one is mapped from the same widget that gets the event.
    QContextMenuEvent onView(QContextMenuEvent::Mouse, at, widget->GetChartView()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(widget->GetChartView()->viewport(), &onView);
    QContextMenuEvent onWidget(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &onWidget);
    // Lets anything the two events queued run first, so that a menu opened late would still be
    // caught below.
    QCoreApplication::processEvents();

    QCOMPARE(viewAsked.count(), 1);
    // One signal after both events also shows that the view's event did not travel on to its
    // parent, which would have made it two.
    QCOMPARE(widgetAsked.count(), 1);
    QVERIFY(!QApplication::activePopupWidget());
    // Nor does the item offer one.
    item->FillContextMenu();
    QVERIFY(!QApplication::activePopupWidget());
}

void TestScatter2DWidget::refreshKeepsStoredRanges()
{
    CScatter2DItem *item = NewChart();
    // As a restored chart: ranges stored, sources there before the widget.
    item->SetPropertyValue(QStringLiteral("XMin"), QStringLiteral("-2"));
    item->SetPropertyValue(QStringLiteral("XMax"), QStringLiteral("5"));
    AddWidgetSource(*item, *WidgetFilter());
    AddWidgetSource(*item, *WidgetFilter());
    auto *widget = qobject_cast<CScatter2DWidget *>(item->GetWidget(0));
    CScatter2DChart *chart = widget->GetChart();
    // Getting the widget does not fill the chart. The sources already in the item arrive only with
    // InitializeWidget.
    QCOMPARE(chart->GetSourceListCount(), qint64(0));

    item->InitializeWidget(0);
    QCOMPARE(chart->GetSourceListCount(), qint64(2));
    QVERIFY(chart->GetDataSeries(1));
    QCOMPARE(chart->GetDataSeries(1)->count(), 4);
    // The samples reach from -10 to 30 in x, so a refresh that fitted the axis would lose the
    // stored -2 to 5. Fitting must nevertheless be enabled once the refresh is over, and so must
    // painting.
    QCOMPARE(XRangeOf(*chart), QPointF(-2, 5));
    QVERIFY(chart->IsFitEnabled());
    QVERIFY(widget->updatesEnabled());

    // A second refresh rebuilds the same lists, not a second set.
    const int series = chart->series().size();
    widget->Refresh();
    QCOMPARE(chart->GetSourceListCount(), qint64(2));
    QCOMPARE(chart->series().size(), series);
    QCOMPARE(XRangeOf(*chart), QPointF(-2, 5));
}

// No item is created, so the id leads nowhere. Refresh must then add no lists and, on this path
// too, leave the widget's updates enabled.
void TestScatter2DWidget::refreshWithoutItem()
{
    CScatter2DWidget widget(12345);
    widget.Refresh();
    QCOMPARE(widget.GetChart()->GetSourceListCount(), qint64(0));
    QVERIFY(widget.updatesEnabled());
}

// Unlike the refresh test, the widget is initialised before the source exists, so each change has
// to reach the chart through the item while the widget is live.
void TestScatter2DWidget::passesChangesToTheChart()
{
    CScatter2DItem *item = NewChart();
    auto *widget = qobject_cast<CScatter2DWidget *>(item->GetWidget(0));
    item->InitializeWidget(0);
    CScatter2DChart *chart = widget->GetChart();

    CTableDataFilter *filter = WidgetFilter();
    AddWidgetSource(*item, *filter);
    QCOMPARE(chart->GetSourceListCount(), qint64(1));
    QCOMPARE(chart->GetDataSeries(0)->count(), 4);

    // The chart changes its axis while the widget paints nothing.
    QVector<bool> updatesDuringChange;
    // Records the update state at the moment the axis changes. Looking after SetPropertyValue
    // returns would be too late, as updates are enabled again by then.
    connect(chart->GetXAxis(), &QtCharts::QValueAxis::rangeChanged, widget,
            [&updatesDuringChange, widget] { updatesDuringChange.append(widget->updatesEnabled()); });
    item->SetPropertyValue(QStringLiteral("XMax"), QStringLiteral("20"));
    QCOMPARE(chart->GetXAxis()->max(), 20.0);
    // Without this check the next one would pass on an empty list, that is, if the signal had
    // never come.
    QVERIFY(!updatesDuringChange.isEmpty());
    QVERIFY(!updatesDuringChange.contains(true));
    item->GetDataSourceRef(0).SetPropertyInt(QStringLiteral("MarkerSize"), 12);
    QCOMPARE(chart->GetDataSeries(0)->markerSize(), 12.0);
    QVERIFY(widget->updatesEnabled());

    // A sample the filter stops showing leaves the plot, by way of the item.
    filter->KeepSamples({0, 1, 2}, false);
    // Sample 3 is the one left out of the kept list, so three of the four rows remain plotted.
    QCOMPARE(chart->GetPlottedSamples(0), (QVector<qint64>{0, 1, 2}));

    item->RemoveDataSource(0);
    QCOMPARE(chart->GetSourceListCount(), qint64(0));
    QVERIFY(widget->updatesEnabled());
}

// The table is found through the chart's linked item id. The source is added to the chart, not to
// the table, and must still turn up in the table's widget as one block of four rows.
void TestScatter2DWidget::workTableShowsAsTable()
{
    CScatter2DItem *item = NewChart();
    auto *table = qobject_cast<CWorkTableItem *>(m_items->GetAnalyzeItem(item->GetLinkedItemId()));
    QVERIFY(table);
    auto *widget = qobject_cast<CTableItemWidget *>(table->GetWidget(0));
    QVERIFY(widget);
    table->InitializeWidget(0);
    AddWidgetSource(*item, *WidgetFilter());
    QCOMPARE(widget->GetBlockCount(), qint64(1));
    QCOMPARE(widget->GetBlockRowCount(0), qint64(4));

    // The chart's Y format reaches the table's cells.
    item->SetPropertyValue(QStringLiteral("YFormat"), QStringLiteral("2"));
    // The fallback of -1 makes a missing property fail instead of passing for a value.
    QCOMPARE(table->GetPropertyInt(QStringLiteral("Format"), -1), qint64(2));
}

// Accepted text must be stored just as typed, so -1e-3 is not rewritten as -0.001. The row "1 2"
// starts with a valid number and must still be refused as a whole.
void TestScatter2DWidget::typedBounds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("decimal") << "0.5" << true;
    QTest::newRow("negative exponent") << "-1e-3" << true;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("two numbers") << "1 2" << false;
}

void TestScatter2DWidget::typedBounds()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    CScatter2DItem *item = NewChart();
    CCustomDataWidget editor;
    // Only one property is added, so the search for a line edit below needs no name.
    editor.AddProperty(item->GetPropertyConst(QStringLiteral("XMin")));
    // Stores what the editor reports, as the property dock does.
    connect(&editor, &CCustomDataWidget::SignalTextChanged, item,
            [item](QPoint, const QString &text) { item->SetPropertyValue(QStringLiteral("XMin"), text); });
    auto *edit = editor.findChild<QLineEdit *>();
    QVERIFY(edit);
    // Emptied first, so that the typed keys make up the whole text.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    // Refused text must leave the item at 0, the value XMin has in a new chart.
    QCOMPARE(item->GetPropertyString(QStringLiteral("XMin"), QString()), accepted ? typed : QStringLiteral("0"));
    // Red text marks a refusal. Comparing with the negated flag covers both directions: refused
    // text must be red and accepted text must not be.
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red), !accepted);
}

QTEST_MAIN(TestScatter2DWidget)
#include "tst_scatter2dwidget.moc"
