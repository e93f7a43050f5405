// The custom 2D chart item: its display settings as a new item shows them,
// the sources' column and marker properties, what it does to the filters
// that feed it, and the sources' "Select Data" and "Unify Data" buttons.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/solutiondatafilter.h"
#include "analysis/scatter2ditem.h"
#include "analyzeitemdoubles.h"
#include "core/numbertext.h"
#include "datafilterdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// A filter with the columns 10, 11 and 12 named "a", "b" and "c".
CTableDataFilter *ChartColumnsFilter(qint64 simulationId, DataFilterType_e type)
{
    auto *filter = new CTableDataFilter(simulationId, type, true);
    filter->AddColumn(10, QStringLiteral("a"), {1.0, 2.0});
    filter->AddColumn(11, QStringLiteral("b"), {3.0, 4.0});
    filter->AddColumn(12, QStringLiteral("c"), {5.0, 6.0});
    // Two rows, matching the two values given for each column above.
    filter->SetTable(2);
    return filter;
}

// Links the filter to the item. The order of the columns matters: the first id becomes X and the
// second Y, so {12, 10} plots "a" against "c".
void AddChartSource(CAnalyzeItem &item, const CDataFilter &filter, const QVector<qint64> &columns)
{
    CDataSource source(item.GetId(), filter.GetId());
    // Set before the source is added, so the item already finds the chosen columns when it takes
    // the source in.
    source.SetIdList(columns, 0);
    item.AddDataSource(source);
}

// Reads a text property of one held source. A missing property and an empty one both give an empty
// string, so tests that need to tell them apart use IndexOfProperty.
QString SourceText(const CAnalyzeItem &item, int index, const char *key)
{
    return item.GetDataSource(index).GetPropertyString(QString::fromLatin1(key), QString());
}
} // namespace

// Each test makes a chart through the item manager, feeds it from table filters and presses the
// source buttons by calling OnDataSourceButtonClicked. The outcome is read from the source's
// column ids and property texts, the chart's display name, the manager's signals and the log that
// the recording widgets write. The scripted dialogs stand in for the user, so nothing here waits
// for input.
class TestScatter2DItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kindAnswers();
    void newItemSettings_data();
    void newItemSettings();
    void emptyChoicesReadAsFirst();
    void sourceProperties();
    void filterDefaults_data();
    void filterDefaults();
    void foreignSourceReachesNoFilter();
    void selectDataCancelledChangesNothing();
    void selectDataStoresTheChoice();
    void selectDataOutOfRangeAsksNothing();
    void unifyDataOnlySameTypeAndSimulation();
    void unifyDataWithoutFilterDoesNothing();

private:
    CScatter2DItem *NewChart();

    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedFilterDialogs> m_dialogs;
    // The recording widgets write here through a pointer, so it is a member and is cleared rather
    // than replaced between tests.
    QStringList m_widgetLog;
};

// Builds the parts in the order they depend on each other: the key source, then the filters, then
// the item manager, which is given the filter manager's raw pointer.
void TestScatter2DItem::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // Without a maker for this type the manager couldn't create the chart that NewChart asks for.
    m_items->SetItemMaker(AnalyzeItem_Custom2D, [] { return new CScatter2DItem(true); });
    m_dialogs = std::make_unique<CScriptedFilterDialogs>();
    m_widgetLog.clear();
    // The lambda captures this pointer by value, not a reference to the local variable, which is
    // gone when a widget is made later.
    QStringList *log = &m_widgetLog;
    // The widget maker is registered globally, not with the manager, so it outlives a test unless
    // cleanup takes it out.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, [log](CAnalyzeItem *item, int index) -> CAnalyzeItemWidget * {
        return new CRecordingItemWidget(item->GetId(), index, log);
    });
}

// Takes everything down in the reverse order of init, with the pending deletes run in between
// while the objects they may need still exist.
void TestScatter2DItem::cleanup()
{
    // An empty maker replaces the one that points to this object's log.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, AnalyzeItemWidgetMaker());
    // Widgets and items may be waiting for deleteLater, which needs an event loop to run; this
    // handles them before the managers go.
    FlushDeferredDeletes();
    m_dialogs.reset();
    m_items.reset();
    // Run again for whatever the item manager's own teardown has put off, while the filters and
    // keys are still there.
    FlushDeferredDeletes();
    // After the items, because their manager holds a raw pointer to this one.
    m_filters.reset();
    m_keys.reset();
}

// Gives null if the manager makes no item or one of another class, so a wrong maker shows at the
// first use of the chart.
CScatter2DItem *TestScatter2DItem::NewChart()
{
    return qobject_cast<CScatter2DItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D));
}

void TestScatter2DItem::kindAnswers()
{
    CScatter2DItem *chart = NewChart();
    QVERIFY(chart);
    QCOMPARE(chart->GetType(), int(AnalyzeItem_Custom2D));
    QCOMPARE(chart->GetSupportedDataFilterTypes(), (QVector<qint64>{0, 1, 4, 6, 7}));
    QCOMPARE(chart->GetCoordinateNames(), (QStringList{"X", "Y"}));
    // The least and the greatest number of coordinates are both 2: X and Y are both needed and
    // there is no third.
    QCOMPARE(chart->GetCoordinateCountRange(), QPoint(2, 2));
    QVERIFY(chart->IsNumericDataOnly());
    QVERIFY(chart->IsChartItem());
    QCOMPARE(chart->GetDisplayName(), QStringLiteral("Plot: No Data [0 Items]"));
    // The widget slot is filled once, by the registered maker.
    CAnalyzeItemWidget *widget = chart->GetWidget(0);
    QVERIFY(widget);
    // Asking twice for the same slot returns the same widget, so a second call doesn't make a new
    // one.
    QCOMPARE(chart->GetWidget(0), widget);
    QVERIFY(chart->GetWidget(1) != widget);
}

// One row for each setting, with the property key as the row name, so a failure names the setting.
// "YFormat" and "Theme" start out empty while "XFormat" starts at "0"; the next test shows that
// empty still reads as the first choice.
void TestScatter2DItem::newItemSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");

    const struct
    {
        const char *key;
        const char *category;
        const char *text;
        const char *value;
    } rows[] = {
        {"Title", "Labels", "Title", ""},
        {"XLabel", "Labels", "X Label", ""},
        {"YLabel", "Labels", "Y Label", ""},
        {"XMin", "X Axis", "X[min]", "0"},
        {"XMax", "X Axis", "X[max]", "1"},
        {"XFormat", "X Axis", "Format", "0"},
        {"XDigits", "X Axis", "# Of Digits", "3"},
        {"NormalizeX", "X Axis", "Normalize Values", "0"},
        {"LockX", "X Axis", "Lock Range", "0"},
        {"FlipX", "X Axis", "Flip Direction", "0"},
        {"YMin", "Y Axis", "Y[min]", "0"},
        {"YMax", "Y Axis", "Y[max]", "1"},
        {"YFormat", "Y Axis", "Format", ""},
        {"YDigits", "Y Axis", "# Of Digits", "3"},
        {"NormalizeY", "Y Axis", "Normalize Values", "0"},
        {"LockY", "Y Axis", "Lock Range", "0"},
        {"FlipY", "Y Axis", "Flip Direction", "0"},
        {"Theme", "Display", "Theme", ""},
        {"SelectColor", "Display", "Selection Color", "#ff0000"},
    };
    // The table holds plain literals and is turned into QStrings here, since the fetched columns
    // are declared as QString.
    for (const auto &row : rows) {
        QTest::newRow(row.key) << QString::fromLatin1(row.key) << QString::fromLatin1(row.category)
                               << QString::fromLatin1(row.text) << QString::fromLatin1(row.value);
    }
}

void TestScatter2DItem::newItemSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QString, value);

    CScatter2DItem *chart = NewChart();
    const CDataProperty &property = chart->GetPropertyConst(key);
    // Greater than 0 and not just found: index 0 belongs to "Name", which comes before the
    // settings.
    QVERIFY(chart->IndexOfProperty(key) > 0);
    QCOMPARE(property.GetString(QStringLiteral("Category"), QString()), category);
    QCOMPARE(property.GetString(QStringLiteral("Text"), QString()), text);
    QCOMPARE(chart->GetPropertyString(key, QString()), value);
}

// Covers what the row-by-row test can't see: the order of the whole list, and how the stored texts
// read as numbers, colours and choices.
void TestScatter2DItem::emptyChoicesReadAsFirst()
{
    CScatter2DItem *chart = NewChart();
    // The settings follow the name, in the order the dock lists them.
    QStringList names;
    // Collects the names as the item holds them, so a setting that is added, lost or moved changes
    // the comparison.
    for (const CDataProperty &property : chart->GetProperties())
        names << property.GetString(QStringLiteral("Name"), QString());
    QCOMPARE(names, (QStringList{"Name",    "Title",      "XLabel", "YLabel", "XMin",  "XMax",
                                 "XFormat", "XDigits",    "NormalizeX", "LockX",  "FlipX", "YMin",
                                 "YMax",    "YFormat",    "YDigits", "NormalizeY", "LockY", "FlipY",
                                 "Theme",   "SelectColor"}));
    // The stored text is empty here, yet as a number it gives 0, the index of the first entry in
    // the list of choices.
    QCOMPARE(chart->GetPropertyInt(QStringLiteral("YFormat"), 0), qint64(0));
    QCOMPARE(chart->GetPropertyInt(QStringLiteral("Theme"), 0), qint64(0));
    // The fallback is black, so red can only come from the stored "#ff0000".
    QCOMPARE(chart->GetPropertyColor(QStringLiteral("SelectColor"), Qt::black), QColor(Qt::red));
    // The bounds take any real number as typed.
    for (const char *key : {"XMin", "XMax", "YMin", "YMax"}) {
        QCOMPARE(chart->GetPropertyConst(QString::fromLatin1(key)).GetInt64(QStringLiteral("Validator"), -1),
                 qint64(NumberText_Real));
    }
    const CDataProperty &theme = chart->GetPropertyConst(QStringLiteral("Theme"));
    // value(0) gives an empty string on an empty list, so a missing list fails the comparison and
    // doesn't crash.
    QCOMPARE(theme.GetStringList(QStringLiteral("PossibleValues"), QStringList()).value(0), QStringLiteral("Light"));
    const CDataProperty &format = chart->GetPropertyConst(QStringLiteral("YFormat"));
    QCOMPARE(format.GetStringList(QStringLiteral("PossibleValues"), QStringList()),
             (QStringList{"Concise", "Numerical", "Scientific"}));
}

// The names shown for a source are looked up in its filter from the chosen column ids, so they
// depend on both the ids and the filter being there.
void TestScatter2DItem::sourceProperties()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = ChartColumnsFilter(1, DataFilter_Tabular);
    // Chosen against the order of the columns in the filter, so the check tells the order of the
    // choice from that of the table.
    AddChartSource(*chart, *filter, {12, 10});
    QCOMPARE(SourceText(*chart, 0, "X"), QStringLiteral("c"));
    QCOMPARE(SourceText(*chart, 0, "Y"), QStringLiteral("a"));
    QCOMPARE(SourceText(*chart, 0, "MarkerSize"), QStringLiteral("7"));
    const CDataSource source = chart->GetDataSource(0);
    QVERIFY(source.GetPropertyConst(QStringLiteral("X")).GetBool(QStringLiteral("IsReadOnly"), true));
    QCOMPARE(source.GetPropertyConst(QStringLiteral("X")).GetString(QStringLiteral("PlaceHolder"), QString()),
             QStringLiteral("Not Set"));
    QVERIFY(source.IndexOfProperty(QStringLiteral("SelectData")) >= 0);
    QVERIFY(source.IndexOfProperty(QStringLiteral("UnifyData")) >= 0);
    // The name reads Y against X: column 10, "a", was chosen second and so comes first.
    QCOMPARE(chart->GetDisplayName(), QStringLiteral("Plot: a vs c [1 Items]"));

    // One column chosen, or a filter that is gone: the names stay empty.
    AddChartSource(*chart, *filter, {11});
    QCOMPARE(SourceText(*chart, 1, "X"), QStringLiteral("b"));
    // With a single id there is nothing for Y, and X is still filled.
    QCOMPARE(SourceText(*chart, 1, "Y"), QString());
    // No filter has the id 999, which stands for one that was deleted while a source still
    // referred to it.
    CDataSource orphan(chart->GetId(), 999);
    orphan.SetIdList({10, 11}, 0);
    // Succeeds without the filter: the X property is created, but no name can be looked up for it.
    QVERIFY(chart->BuildDataProperties(orphan));
    QVERIFY(orphan.IndexOfProperty(QStringLiteral("X")) >= 0);
    QCOMPARE(orphan.GetPropertyString(QStringLiteral("X"), QString()), QString());
}

void TestScatter2DItem::filterDefaults_data()
{
    QTest::addColumn<bool>("solution");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("visible");

    // A solution filter takes on the chart's colour and is made visible; a tabular filter keeps
    // both settings.
    QTest::newRow("solution filter shown in the chart's colour") << true << "#00aaff" << true;
    QTest::newRow("tabular filter left alone") << false << "#123456" << false;
}

// Building the properties of a source also writes to its filter, but only for the kind of filter
// that the rows mark as a solution.
void TestScatter2DItem::filterDefaults()
{
    QFETCH(bool, solution);
    QFETCH(QString, color);
    QFETCH(bool, visible);

    CScatter2DItem *chart = NewChart();
    // The cast gives both branches of the conditional a common type, the base class pointer.
    CDataFilter *filter = solution ? static_cast<CDataFilter *>(new CSolutionDataFilter(1, 1, 1, true))
                                   : ChartColumnsFilter(1, DataFilter_Tabular);
    // The filter starts hidden and in a colour of its own, so both effects of the build can be
    // seen, and so can their absence.
    filter->SetPropertyValue(QStringLiteral("Color"), QStringLiteral("#123456"));
    filter->GetProperty(QStringLiteral("IsVisible")).SetBool(QStringLiteral("Value"), false, true);

    CDataSource source(chart->GetId(), filter->GetId());
    // The source is never added to the chart; building its properties is enough to reach the
    // filter.
    QVERIFY(chart->BuildDataProperties(source));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()), color);
    QCOMPARE(filter->GetPropertyBool(QStringLiteral("IsVisible"), true), visible);
}

// The chart passes a change on only if the source is one it holds. This test calls the handler
// with a local source first and then repeats the change on a held one.
void TestScatter2DItem::foreignSourceReachesNoFilter()
{
    CScatter2DItem *chart = NewChart();
    auto *filter = new CSolutionDataFilter(1, 1, 1, true);
    CDataSource source(chart->GetId(), filter->GetId());
    // This still reaches the filter and gives it the chart's colour, which is the value the later
    // check expects to find unchanged.
    QVERIFY(chart->BuildDataProperties(source));
    // Created after the build, so only the handler calls below are counted.
    QSignalSpy changed(m_items.get(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);
    // A source the item does not hold changes neither the filter nor the
    // item's listeners.
    chart->OnDataSourcePropertyChanged(&source, QStringLiteral("Color"), QStringLiteral("Value"));
    // Now the local source really differs from the filter, so a handler that didn't check for
    // ownership would carry the colour over.
    source.SetPropertyValue(QStringLiteral("Color"), QStringLiteral("#010203"));
    chart->OnDataSourcePropertyChanged(&source, QStringLiteral("Color"), QStringLiteral("Value"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()), QStringLiteral("#00aaff"));
    QCOMPARE(changed.count(), 0);

    // The same change on a held source reaches both.
    chart->AddDataSource(source);
    // The edit goes through the reference to the chart's own source, and no handler has to be
    // called by hand: the change reaches the filter by itself.
    chart->GetDataSourceRef(0).SetPropertyValue(QStringLiteral("Color"), QStringLiteral("#010203"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()), QStringLiteral("#010203"));
    QVERIFY(changed.count() > 0);
}

// A cancelled dialog must leave no trace: same columns, same names, no signals and no word to the
// widgets.
void TestScatter2DItem::selectDataCancelledChangesNothing()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = ChartColumnsFilter(1, DataFilter_Tabular);
    AddChartSource(*chart, *filter, {10, 11});
    // A widget has to exist, or the log would stay empty whatever the chart did.
    chart->GetWidget(0);
    // Drops whatever adding the source and making the widget have logged.
    m_widgetLog.clear();
    QSignalSpy names(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);
    QSignalSpy ids(chart, &CAnalyzeItem::SignalDataSourceDataIdChanged);
    QSignalSpy sourceProperties(m_items.get(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);

    chart->OnDataSourceButtonClicked(0, QStringLiteral("SelectData"));

    // The question was asked even though no answer is queued, so the rest of the test really
    // covers a cancel.
    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 1);
    const SDataSourceQuestion question = m_dialogs->dataSourceQuestions.at(0);
    QCOMPARE(question.title, QStringLiteral("Select data coordinates"));
    QCOMPARE(question.dataFilterId, filter->GetId());
    QVERIFY(question.numericOnly);
    // The current columns are offered as the starting choice, in their X, Y order.
    QCOMPARE(question.preselection, (QVector<qint64>{10, 11}));
    QCOMPARE(chart->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{10, 11}));
    QCOMPARE(SourceText(*chart, 0, "X"), QStringLiteral("a"));
    QCOMPARE(m_widgetLog, QStringList());
    QCOMPARE(names.count(), 0);
    QCOMPARE(ids.count(), 0);
    QCOMPARE(sourceProperties.count(), 0);
}

// Runs the dialog on the second source and then on the first, to separate what each accepted
// choice does from what only the naming source does.
void TestScatter2DItem::selectDataStoresTheChoice()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = ChartColumnsFilter(1, DataFilter_Tabular);
    AddChartSource(*chart, *filter, {10, 11});
    AddChartSource(*chart, *filter, {10, 11});
    chart->GetWidget(0);
    chart->GetWidget(1);
    m_widgetLog.clear();
    QSignalSpy names(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);
    QSignalSpy ids(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged);

    // The second source: the display name takes its names from the first.
    m_dialogs->columnAnswers.enqueue({12, 10});
    chart->OnDataSourceButtonClicked(1, QStringLiteral("SelectData"));
    QCOMPARE(chart->GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{12, 10}));
    QCOMPARE(SourceText(*chart, 1, "X"), QStringLiteral("c"));
    QCOMPARE(SourceText(*chart, 1, "Y"), QStringLiteral("a"));
    // Both widgets are told, each with the index of the changed source: the number after "w" is
    // the widget's, the last one the source's.
    QCOMPARE(m_widgetLog, (QStringList{"w0 changed 1", "w1 changed 1"}));
    // The chart's name uses the first source only, so a change to the second sends no name signal.
    QCOMPARE(names.count(), 0);
    QCOMPARE(ids.count(), 1);
    // The manager's signal carries the item id first and the source index second.
    QCOMPARE(ids.at(0).at(0).toLongLong(), chart->GetId());
    QCOMPARE(ids.at(0).at(1).toLongLong(), qint64(1));

    // The first source names the chart: its name changes.
    m_widgetLog.clear();
    m_dialogs->columnAnswers.enqueue({11, 12});
    chart->OnDataSourceButtonClicked(0, QStringLiteral("SelectData"));
    // The answer {11, 12} makes X "b" and Y "c", and the name puts Y first.
    QCOMPARE(chart->GetDisplayName(), QStringLiteral("Plot: c vs b [2 Items]"));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0).at(0).toLongLong(), chart->GetId());
    // The spy was not cleared, so this is the total of both choices, and the new entry is the one
    // at index 1.
    QCOMPARE(ids.count(), 2);
    QCOMPARE(ids.at(1).at(1).toLongLong(), qint64(0));
}

void TestScatter2DItem::selectDataOutOfRangeAsksNothing()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = ChartColumnsFilter(1, DataFilter_Tabular);
    AddChartSource(*chart, *filter, {10, 11});
    // An answer is waiting, so a dialog opened by mistake would change the columns and not pass as
    // a cancel.
    m_dialogs->columnAnswers.enqueue({12, 10});
    // With one source, index 1 is just past the end. This call, the one with -1 and the one with
    // an unknown key must all return before a dialog is opened.
    chart->OnDataSourceButtonClicked(1, QStringLiteral("SelectData"));
    chart->OnDataSourceButtonClicked(-1, QStringLiteral("SelectData"));
    chart->OnDataSourceButtonClicked(0, QStringLiteral("Other"));
    QVERIFY(m_dialogs->asked.isEmpty());
    QCOMPARE(chart->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{10, 11}));
}

// "Unify Data" copies the clicked source's columns to the other sources whose filter has both the
// same type and the same simulation. The sources are laid out so that each condition fails once on
// its own.
void TestScatter2DItem::unifyDataOnlySameTypeAndSimulation()
{
    CScatter2DItem *chart = NewChart();
    // The model is used for source 1 and not 0, so that a copy from the first source instead of
    // the clicked one would be noticed.
    CTableDataFilter *model = ChartColumnsFilter(1, DataFilter_Tabular);
    CTableDataFilter *same = ChartColumnsFilter(1, DataFilter_Tabular);
    CTableDataFilter *otherSimulation = ChartColumnsFilter(2, DataFilter_Tabular);
    CTableDataFilter *otherType = ChartColumnsFilter(1, DataFilter_CoordinateLine);
    AddChartSource(*chart, *same, {10, 11});
    AddChartSource(*chart, *model, {12, 11});
    AddChartSource(*chart, *otherSimulation, {10, 11});
    AddChartSource(*chart, *otherType, {10, 11});
    // A second match that lies behind the ones to be skipped, so a loop that stopped at the first
    // mismatch would miss it.
    AddChartSource(*chart, *same, {11, 10});
    // A source whose filter is gone is passed over.
    CDataSource orphan(chart->GetId(), 999);
    orphan.SetIdList({10, 11}, 0);
    chart->AddDataSource(orphan);
    chart->GetWidget(0);
    m_widgetLog.clear();
    QSignalSpy ids(chart, &CAnalyzeItem::SignalDataSourceDataIdChanged);
    QSignalSpy names(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);

    chart->OnDataSourceButtonClicked(1, QStringLiteral("UnifyData"));

    // By source index: 0 and 4 take over {12, 11} from source 1, while 2 (other simulation), 3
    // (other type) and 5 (no filter) keep {10, 11}.
    const QVector<QVector<qint64>> expected{{12, 11}, {12, 11}, {10, 11}, {10, 11}, {12, 11}, {10, 11}};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(chart->GetDataSource(i).GetIdLists().value(0), expected.at(i));
    // The names shown follow the new ids; source 2 keeps "a", as its ids were not touched.
    QCOMPARE(SourceText(*chart, 0, "X"), QStringLiteral("c"));
    QCOMPARE(SourceText(*chart, 0, "Y"), QStringLiteral("b"));
    QCOMPARE(SourceText(*chart, 2, "X"), QStringLiteral("a"));
    QCOMPARE(SourceText(*chart, 4, "X"), QStringLiteral("c"));
    // Only the changed sources are reported, in index order. The clicked source already has these
    // columns and is not among them.
    QCOMPARE(m_widgetLog, (QStringList{"w0 changed 0", "w0 changed 4"}));
    QCOMPARE(ids.count(), 2);
    QCOMPARE(ids.at(0).at(1).toLongLong(), qint64(0));
    QCOMPARE(ids.at(1).at(1).toLongLong(), qint64(4));
    // Source 0 named the chart "a" against "b"; now "c" against "b".
    QCOMPARE(chart->GetDisplayName(), QStringLiteral("Plot: b vs c [6 Items]"));
    // Two sources changed, but only source 0 feeds the name, so there is one name signal.
    QCOMPARE(names.count(), 1);
}

// Here the clicked source itself has no filter, so there is no type or simulation to match against
// and source 1 keeps its columns.
void TestScatter2DItem::unifyDataWithoutFilterDoesNothing()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = ChartColumnsFilter(1, DataFilter_Tabular);
    CDataSource orphan(chart->GetId(), 999);
    // Differs from source 1's {10, 11}, so a copy made in spite of the missing filter would show.
    orphan.SetIdList({12, 10}, 0);
    chart->AddDataSource(orphan);
    AddChartSource(*chart, *filter, {10, 11});
    QSignalSpy ids(chart, &CAnalyzeItem::SignalDataSourceDataIdChanged);
    chart->OnDataSourceButtonClicked(0, QStringLiteral("UnifyData"));
    QCOMPARE(chart->GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{10, 11}));
    QCOMPARE(ids.count(), 0);
}

// This test makes widgets, so it needs the application object that QTEST_MAIN creates when the
// widgets module is used.
QTEST_MAIN(TestScatter2DItem)
#include "tst_scatter2ditem.moc"
