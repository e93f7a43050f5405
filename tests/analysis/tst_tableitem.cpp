// The custom table item: its column count and headers follow the sources'
// column lists, its column properties show and hide with them, and the
// sources' "SelectData" and "UnifyData" buttons change the lists.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/tableitem.h"
#include "analyzeitemdoubles.h"
#include "datafilterdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// A filter with the columns 10, 11 and 12 named "a", "b" and "c".
CTableDataFilter *NamedColumnsFilter(qint64 simulationId, DataFilterType_e type)
{
    // The columns hold two values each, the same number that goes to SetTable. Callers pick type
    // and simulation, which is what the UnifyData test varies.
    auto *filter = new CTableDataFilter(simulationId, type, true);
    filter->AddColumn(10, QStringLiteral("a"), {1.0, 2.0});
    filter->AddColumn(11, QStringLiteral("b"), {3.0, 4.0});
    filter->AddColumn(12, QStringLiteral("c"), {5.0, 6.0});
    filter->SetTable(2);
    return filter;
}

// Links the source to its filter by id alone and puts the columns in list 0, the list the tests
// read back with GetIdLists().value(0). The list is set before the item receives the source.
void AddSource(CAnalyzeItem &item, const CDataFilter &filter, const QVector<qint64> &columns)
{
    CDataSource source(-1, filter.GetId());
    source.SetIdList(columns, 0);
    item.AddDataSource(source);
}

// Works on items and sources alike, since both are read as property packs. The fallback is true,
// so a false in the result has to come from a stored IsVisible, not from an absent one.
QVector<bool> ColumnVisibility(const CDataPropertyPack &pack, int count)
{
    QVector<bool> visible;
    for (int c = 0; c < count; ++c)
        visible.append(pack.GetPropertyConst(CTableItem::ColumnPropertyName(c)).GetBool(QStringLiteral("IsVisible"), true));
    return visible;
}
} // namespace

// Qt Test runs init before and cleanup after each test function, and once per data row for
// headers, so no test sees items, filters or queued answers of another.
class TestTableItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setUpAndProperties();
    void noSourcesHidesEveryColumn();
    void longestListSetsTheColumns();
    // Qt Test finds the rows for headers through the _data suffix, so the two names must change
    // together.
    void headers_data();
    void headers();
    void selectDataCancelledChangesNothing();
    void selectDataStoresTheChoice();
    void unifyDataOnlySameTypeAndSimulation();

private:
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedFilterDialogs> m_dialogs;
};

void TestTableItem::init()
{
    // The key source comes first and is new for each test; setUpAndProperties relies on that when
    // it expects id 1 for its first item.
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // Must be registered before a test calls CreateAnalyzeItem with this type, as the tests use
    // the result as a CTableItem.
    m_items->SetItemMaker(AnalyzeItem_CustomTable, [] { return new CTableItem(true); });
    m_dialogs = std::make_unique<CScriptedFilterDialogs>();
}

void TestTableItem::cleanup()
{
    // Pending deletions run while the managers and the key source still exist. The resets then go
    // in the reverse order of init, so the item manager goes before the filter manager whose
    // pointer it was given.
    FlushDeferredDeletes();
    m_dialogs.reset();
    m_items.reset();
    m_filters.reset();
    m_keys.reset();
}

void TestTableItem::setUpAndProperties()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    // qobject_cast gives null for a missing or differently typed item, and QVERIFY then leaves the
    // test before the pointer is used.
    QVERIFY(item);
    QCOMPARE(item->GetType(), int(AnalyzeItem_CustomTable));
    QCOMPARE(item->GetId(), qint64(1));
    QCOMPARE(item->GetMaximumColumnCount(), qint64(50));
    QCOMPARE(item->GetSupportedDataFilterTypes(), (QVector<qint64>{0, 1, 4, 6}));
    // The point is a range: x is the least and y the greatest coordinate count, the latter equal
    // to the maximum column count.
    QCOMPARE(item->GetCoordinateCountRange(), QPoint(1, 50));
    QVERIFY(!item->IsNumericDataOnly());
    QVERIFY(!item->IsChartItem());

    // The item's settings in their order, after the hidden name and the
    // fifty column headers.
    const QVector<CDataProperty> &properties = item->GetProperties();
    // Index 0 is the name, 1 to 50 are the headers and 51 to 56 the settings, 57 in total.
    // Property names count from zero but shown texts from one, so index 50 is "Column49" with the
    // text "Column 50".
    QCOMPARE(properties.size(), 1 + 50 + 6);
    QCOMPARE(properties.at(1).GetString(QStringLiteral("Name"), QString()), QStringLiteral("Column0"));
    QCOMPARE(properties.at(50).GetString(QStringLiteral("Name"), QString()), QStringLiteral("Column49"));
    QCOMPARE(properties.at(50).GetString(QStringLiteral("Text"), QString()), QStringLiteral("Column 50"));
    QStringList names;
    for (int i = 51; i < properties.size(); ++i)
        names << properties.at(i).GetString(QStringLiteral("Name"), QString());
    QCOMPARE(names, (QStringList{"BackgroundColor", "ForegroundColor", "Font", "Format", "Digits",
                                 "AutoScrollToSelection"}));
    // The fallbacks here and below differ from the expected values, so an absent property fails
    // the comparison.
    QCOMPARE(item->GetPropertyColor(QStringLiteral("BackgroundColor"), Qt::black), QColor(Qt::white));
    QCOMPARE(item->GetPropertyInt(QStringLiteral("Format"), -1), qint64(0));
    QCOMPARE(item->GetPropertyInt(QStringLiteral("Digits"), -1), qint64(5));
    QVERIFY(item->GetPropertyBool(QStringLiteral("AutoScrollToSelection"), false));
    // Attached after creation, so the count covers just the one change of Format.
    QSignalSpy changed(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged);
    item->SetPropertyInt(QStringLiteral("Format"), 2);
    QCOMPARE(item->GetPropertyInt(QStringLiteral("Format"), -1), qint64(2));
    QCOMPARE(changed.count(), 1);
}

void TestTableItem::noSourcesHidesEveryColumn()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    CTableDataFilter *filter = NamedColumnsFilter(1, DataFilter_Tabular);
    AddSource(*item, *filter, {10, 11});
    // Two columns show first, so the hidden state checked after the removal is a real change.
    QCOMPARE(ColumnVisibility(*item, 3), (QVector<bool>{true, true, false}));
    item->RemoveDataSource(0);
    QCOMPARE(item->GetColumnCount(), qint64(0));
    QCOMPARE(ColumnVisibility(*item, 50), QVector<bool>(50, false));
}

void TestTableItem::longestListSetsTheColumns()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    CTableDataFilter *first = NamedColumnsFilter(1, DataFilter_Tabular);
    CTableDataFilter *second = NamedColumnsFilter(1, DataFilter_Tabular);
    AddSource(*item, *first, {10, 11});
    // Entries count, not distinct columns: 12 appears twice and the list still has length 4. The
    // table width is the longer of 2 and 4.
    AddSource(*item, *second, {12, 11, 10, 12});
    QCOMPARE(item->GetColumnCount(), qint64(4));

    const CDataSource shortSource = item->GetDataSource(0);
    // The shorter source is widened as well: adding the second source made four columns visible in
    // the first.
    QCOMPARE(ColumnVisibility(shortSource, 5), (QVector<bool>{true, true, true, true, false}));
    QCOMPARE(shortSource.GetPropertyString(QStringLiteral("Column1"), QStringLiteral("?")), QStringLiteral("b"));
    // The first list ends at index 1, so positions 2 and 3 hold no text and the fallback comes
    // back.
    QCOMPARE(shortSource.GetPropertyString(QStringLiteral("Column2"), QStringLiteral("?")), QStringLiteral("?"));
    QCOMPARE(shortSource.GetPropertyString(QStringLiteral("Column3"), QStringLiteral("?")), QStringLiteral("?"));
    const CDataProperty &shown = shortSource.GetPropertyConst(QStringLiteral("Column0"));
    QVERIFY(shown.GetBool(QStringLiteral("IsReadOnly"), true));
    // A header can be edited on the item but not on a source, where it mirrors the filter's column
    // name.
    QVERIFY(!item->GetPropertyConst(QStringLiteral("Column0")).GetBool(QStringLiteral("IsReadOnly"), true));
    QCOMPARE(shown.GetString(QStringLiteral("Category"), QString()), QStringLiteral("Data"));
    QCOMPARE(item->GetDataSource(1).GetPropertyString(QStringLiteral("Column3"), QString()), QStringLiteral("c"));
    QCOMPARE(ColumnVisibility(*item, 5), (QVector<bool>{true, true, true, true, false}));
}

void TestTableItem::headers_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QVector<qint64>>("firstColumns");
    QTest::addColumn<QVector<qint64>>("secondColumns");
    QTest::addColumn<QString>("header");

    // The expected header is for position 1, the second column. A custom text beats the name "b"
    // that column 11 would give.
    QTest::newRow("custom wins") << "Lift" << QVector<qint64>{10, 11} << QVector<qint64>{12, 12} << "Lift";
    QTest::newRow("filter names it") << "" << QVector<qint64>{10, 11} << QVector<qint64>{12, 12} << "b";
    // The filter has no column 999999, so the search moves on to the second source, whose entry 1
    // is column 12, "c".
    QTest::newRow("first shows nothing there") << "" << QVector<qint64>{10, 999999} << QVector<qint64>{12, 12}
                                               << "c";
    QTest::newRow("first list too short") << "" << QVector<qint64>{10} << QVector<qint64>{12, 10} << "a";
    // The second list has no entry 1 either, which leaves the default text, numbered from one.
    QTest::newRow("nobody shows it") << "" << QVector<qint64>{10, 999999} << QVector<qint64>{12} << "Column 2";
}

void TestTableItem::headers()
{
    QFETCH(QString, custom);
    QFETCH(QVector<qint64>, firstColumns);
    QFETCH(QVector<qint64>, secondColumns);
    QFETCH(QString, header);

    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    AddSource(*item, *NamedColumnsFilter(1, DataFilter_Tabular), firstColumns);
    AddSource(*item, *NamedColumnsFilter(1, DataFilter_Tabular), secondColumns);
    // Setting a text first makes the empty custom value a real clearing, so those rows also show
    // that an erased header returns to the derived one.
    item->SetPropertyValue(QStringLiteral("Column1"), QStringLiteral("Drag"));
    item->SetPropertyValue(QStringLiteral("Column1"), custom);
    QCOMPARE(item->GetColumnHeader(1), header);
}

void TestTableItem::selectDataCancelledChangesNothing()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    CTableDataFilter *filter = NamedColumnsFilter(4, DataFilter_Tabular);
    AddSource(*item, *filter, {10, 11});
    const QByteArray before = item->Save();
    // Created after AddSource, so just signals caused by the button click count.
    QSignalSpy properties(m_items.get(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);

    // No answer was queued in columnAnswers, which the scripted dialog treats as a cancel.
    item->GetDataSourceRef(0).OnPropertyButtonClicked(QStringLiteral("SelectData"));

    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 1);
    const SDataSourceQuestion question = m_dialogs->dataSourceQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Select data coordinates"));
    QCOMPARE(question.dataFilterId, filter->GetId());
    QVERIFY(!question.numericOnly);
    QCOMPARE(question.preselection, (QVector<qint64>{10, 11}));
    QCOMPARE(item->Save(), before);
    QCOMPARE(properties.count(), 0);
}

void TestTableItem::selectDataStoresTheChoice()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    CTableDataFilter *filter = NamedColumnsFilter(4, DataFilter_Tabular);
    AddSource(*item, *filter, {10});
    QSignalSpy renamed(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);
    // Queued before the click, because the dialog is answered while the click is handled.
    m_dialogs->columnAnswers.enqueue({12, 10, 11});

    item->GetDataSourceRef(0).OnPropertyButtonClicked(QStringLiteral("SelectData"));

    // The chosen order is kept, not sorted: 12 comes first, so Column0 reads "c".
    QCOMPARE(item->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{12, 10, 11}));
    QCOMPARE(item->GetColumnCount(), qint64(3));
    QCOMPARE(item->GetDataSource(0).GetPropertyString(QStringLiteral("Column0"), QString()), QStringLiteral("c"));
    QCOMPARE(ColumnVisibility(*item, 4), (QVector<bool>{true, true, true, false}));
    // Going from one column to three announces a single name change, carrying the item's id.
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first().first().toLongLong(), item->GetId());
}

void TestTableItem::unifyDataOnlySameTypeAndSimulation()
{
    auto *item = qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
    // Each source has its own filter, so a shared filter is not what matches them. Source 1 agrees
    // with source 0 in type and simulation, source 2 differs in type and source 3 in simulation.
    AddSource(*item, *NamedColumnsFilter(1, DataFilter_Tabular), {12, 11});
    AddSource(*item, *NamedColumnsFilter(1, DataFilter_Tabular), {10});
    AddSource(*item, *NamedColumnsFilter(1, DataFilter_CoordinateLine), {10});
    AddSource(*item, *NamedColumnsFilter(2, DataFilter_Tabular), {10});

    item->GetDataSourceRef(0).OnPropertyButtonClicked(QStringLiteral("UnifyData"));

    QCOMPARE(item->GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{12, 11}));
    QCOMPARE(item->GetDataSource(2).GetIdLists().value(0), (QVector<qint64>{10}));
    QCOMPARE(item->GetDataSource(3).GetIdLists().value(0), (QVector<qint64>{10}));
    // The header texts follow the copied list: entry 1 is now column 11, "b".
    QCOMPARE(item->GetDataSource(1).GetPropertyString(QStringLiteral("Column1"), QString()), QStringLiteral("b"));
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTableItem)
#include "tst_tableitem.moc"
