// The work table that accompanies a chart: made with the chart, named after
// it, taking its number format and digits, mirroring its sources and their
// columns, rebuilding what a chart change touches, found again by its
// chart's key on a restore, and deleted with the chart.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/scatter2ditem.h"
#include "analysis/worktableitem.h"
#include "analyzeitemdoubles.h"
#include "datafilterdoubles.h"
#include "dropdoubles.h"
#include "frame/itempanelpayload.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// Builds a filter with three columns of three rows each. The caller does not delete it: once used
// by items, it goes when its last use is given up, as sourcesFollowTheChart checks.
CTableDataFilter *WorkTableFilter(qint64 simulationId = 1)
{
    auto *filter = new CTableDataFilter(simulationId, DataFilter_Tabular, true);
    filter->AddColumn(10, QStringLiteral("x"), {1.0, 2.0, 3.0});
    filter->AddColumn(11, QStringLiteral("p"), {4.0, 5.0, 6.0});
    filter->AddColumn(12, QStringLiteral("q"), {7.0, 8.0, 9.0});
    filter->SetTable(3);
    return filter;
}

// The columns go into list 0 before the source is added, so the chart and its table see a complete
// source at once. The first id is the x column and the second the y column: {10, 11} is named "p
// vs x".
void AddChartColumns(CAnalyzeItem &chart, const CDataFilter &filter, const QVector<qint64> &columns)
{
    CDataSource source(chart.GetId(), filter.GetId());
    source.SetIdList(columns, 0);
    chart.AddDataSource(source);
}

// Lays out the expected reference by hand: two 64-bit integers written by QDataStream, 16 bytes in
// all, the type in the first 8 and the key in the last 8.
QByteArray ReferenceBytes(qint64 type, qint64 key)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << type << key;
    return bytes;
}

// Lists the filters in source order, so comparing two items checks the order of their sources as
// well as the filters themselves.
QVector<qint64> FilterIds(const CAnalyzeItem &item)
{
    QVector<qint64> ids;
    for (qint64 i = 0; i < item.GetDataSourceCount(); ++i)
        ids.append(item.GetDataSourceFilterId(i));
    return ids;
}
} // namespace

// Each test starts with fresh managers and an empty widget log. Charts normally come from
// NewChart, which also brings the table into being, and WorkTableOf then follows the link from
// chart to table.
class TestWorkTableItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void madeRightAfterItsChart();
    void namedAfterItsChart();
    void formatAtConstruction_data();
    void formatAtConstruction();
    void formatFollowsTheChart_data();
    void formatFollowsTheChart();
    void otherChartPropertyRebuildsEveryBlock();
    void sourcesFollowTheChart();
    void columnChoiceFollowsTheChart();
    void sourceChangeRebuildsOnlyThatFilter();
    void linkDataCopiesEveryColumnList();
    void deletedWithItsChart();
    void takesNoDrops();
    void reference_data();
    void reference();
    void restoredWithItsChart();

private:
    CScatter2DItem *NewChart();
    CWorkTableItem *WorkTableOf(const CAnalyzeItem *chart) const;

    // Made first and released last, so it is there for the whole life of the managers and items.
    std::unique_ptr<CCountingKeySource> m_keys;
    // The item manager holds a plain pointer to this one, so it has to be created before m_items
    // and destroyed after it.
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    // Answers the column dialog from a queue, so the tests can choose columns without a user.
    std::unique_ptr<CScriptedFilterDialogs> m_dialogs;
    // Recording widgets append to this through a plain pointer. A line such as "w0 changed 1"
    // stands for widget 0 being told that block 1 changed.
    QStringList m_widgetLog;
};

void TestWorkTableItem::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_items->SetItemMaker(AnalyzeItem_Custom2D, [] { return new CScatter2DItem(true); });
    // Lets the manager make the companion itself when a chart is created. It is set before the
    // first NewChart, since a chart gets its table at creation.
    m_items->SetWorkTableMaker([](qint64 chartId) { return new CWorkTableItem(chartId); });
    m_dialogs = std::make_unique<CScriptedFilterDialogs>();
    m_widgetLog.clear();
    QStringList *log = &m_widgetLog;
    // The widget maker is registered globally rather than in a manager, so it outlasts m_items and
    // must be taken back in cleanup.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_WorkTable, [log](CAnalyzeItem *item, int index) -> CAnalyzeItemWidget * {
        return new CRecordingItemWidget(item->GetId(), index, log);
    });
}

// The order matters: items use the filters, so they go first, and the filter manager follows only
// after the deletions they left queued have run.
void TestWorkTableItem::cleanup()
{
    // An empty maker replaces the lambda, which holds a pointer to this object's log.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_WorkTable, AnalyzeItemWidgetMaker());
    FlushDeferredDeletes();
    m_dialogs.reset();
    m_items.reset();
    // Deleting the items can queue further deletions. They run here, while the filter manager
    // still exists.
    FlushDeferredDeletes();
    m_filters.reset();
    m_keys.reset();
}

// Goes through the manager rather than calling new, because only that way is the work table
// created along with the chart.
CScatter2DItem *TestWorkTableItem::NewChart()
{
    return qobject_cast<CScatter2DItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D));
}

// Looks the table up by the chart's linked id on each call. The result is null for a null chart,
// for an id that is gone, or for an item of another kind.
CWorkTableItem *TestWorkTableItem::WorkTableOf(const CAnalyzeItem *chart) const
{
    return chart ? qobject_cast<CWorkTableItem *>(m_items->GetAnalyzeItem(chart->GetLinkedItemId())) : nullptr;
}

// Two charts are made to show that each gets its own table directly after itself: four items, with
// each table's id one above its chart's.
void TestWorkTableItem::madeRightAfterItsChart()
{
    CScatter2DItem *chart = NewChart();
    CScatter2DItem *second = NewChart();
    QCOMPARE(m_items->GetAnalyzeItems().size(), 4);
    CWorkTableItem *table = WorkTableOf(chart);
    QVERIFY(table);
    QCOMPARE(table->GetType(), int(AnalyzeItem_WorkTable));
    QCOMPARE(table->GetId(), chart->GetId() + 1);
    QCOMPARE(table->GetChartId(), chart->GetId());
    // The link runs both ways: the chart's linked id led to the table, and the table's leads back
    // to the chart.
    QCOMPARE(table->GetLinkedItemId(), chart->GetId());
    QCOMPARE(WorkTableOf(second)->GetId(), second->GetId() + 1);
    QVERIFY(table->HasFixedDataSources());
    QVERIFY(!table->IsChartItem());
}

// The table's name is the chart's current display name behind a fixed prefix, so it has to follow
// both generated and explicit chart names.
void TestWorkTableItem::namedAfterItsChart()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    QCOMPARE(table->GetDisplayName(), QStringLiteral("Work Table: Plot: No Data [0 Items]"));
    // The stored Name property is kept in step with the displayed name, not just computed when
    // asked for.
    QCOMPARE(table->GetPropertyString(QStringLiteral("Name"), QString()), table->GetDisplayName());

    // A source changes the chart's generated name; an explicit one replaces it.
    CTableDataFilter *filter = WorkTableFilter();
    AddChartColumns(*chart, *filter, {10, 11});
    QCOMPARE(table->GetDisplayName(), QStringLiteral("Work Table: Plot: p vs x [1 Items]"));
    chart->SetName(QStringLiteral("Pressure"));
    QCOMPARE(table->GetDisplayName(), QStringLiteral("Work Table: Pressure"));

    // Without its chart it names none.
    const auto *orphan = new CWorkTableItem(12345);
    QCOMPARE(orphan->GetDisplayName(), QStringLiteral("Work Table: None"));
    // No item has the id 12345, so the reference keeps its type 7 but carries -1 in place of a
    // chart key.
    QCOMPARE(orphan->GetReference(), ReferenceBytes(7, -1));
}

// Y takes precedence over X, for the format as for the digits. An empty string counts as not set,
// so X is used next, and with both empty the table keeps its own 0 and 5.
void TestWorkTableItem::formatAtConstruction_data()
{
    QTest::addColumn<QString>("yFormat");
    QTest::addColumn<QString>("xFormat");
    QTest::addColumn<QString>("yDigits");
    QTest::addColumn<QString>("xDigits");
    QTest::addColumn<qint64>("format");
    QTest::addColumn<qint64>("digits");

    QTest::newRow("Y set") << "2" << "1" << "7" << "4" << qint64(2) << qint64(7);
    QTest::newRow("only X set") << "" << "1" << "" << "4" << qint64(1) << qint64(4);
    QTest::newRow("neither set keeps the table's") << "" << "" << "" << "" << qint64(0) << qint64(5);
}

// Chart and table are made by hand here, because NewChart would create the table before the
// chart's properties could be set, and the constructor is what reads them.
void TestWorkTableItem::formatAtConstruction()
{
    QFETCH(QString, yFormat);
    QFETCH(QString, xFormat);
    QFETCH(QString, yDigits);
    QFETCH(QString, xDigits);
    QFETCH(qint64, format);
    QFETCH(qint64, digits);

    auto *chart = new CScatter2DItem(true);
    chart->SetPropertyValue(QStringLiteral("YFormat"), yFormat);
    chart->SetPropertyValue(QStringLiteral("XFormat"), xFormat);
    chart->SetPropertyValue(QStringLiteral("YDigits"), yDigits);
    chart->SetPropertyValue(QStringLiteral("XDigits"), xDigits);
    auto *table = new CWorkTableItem(chart->GetId());
    QCOMPARE(table->GetPropertyInt(QStringLiteral("Format"), -1), format);
    QCOMPARE(table->GetPropertyInt(QStringLiteral("Digits"), -1), digits);

    // Building the settings again takes them from the chart again.
    table->SetPropertyInt(QStringLiteral("Format"), 1);
    table->SetPropertyInt(QStringLiteral("Digits"), 9);
    // The 1 and 9 set just above are overwritten: building the settings starts again from the
    // chart and does not preserve values changed on the table.
    table->BuildGraphicsProperties();
    QCOMPARE(table->GetPropertyInt(QStringLiteral("Format"), -1), format);
    QCOMPARE(table->GetPropertyInt(QStringLiteral("Digits"), -1), digits);
}

// The key is the chart property changed last, and the setting is the table property expected to
// follow it. In the rows with an empty Y the result comes from X, or from the table's own default
// when X is empty too.
void TestWorkTableItem::formatFollowsTheChart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("yValue");
    QTest::addColumn<QString>("xValue");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("Y format") << "YFormat" << "2" << "1" << "Format" << qint64(2);
    QTest::newRow("X format under an empty Y") << "XFormat" << "" << "1" << "Format" << qint64(1);
    QTest::newRow("neither format") << "XFormat" << "" << "" << "Format" << qint64(0);
    QTest::newRow("Y digits") << "YDigits" << "8" << "2" << "Digits" << qint64(8);
    QTest::newRow("X digits under an empty Y") << "XDigits" << "" << "2" << "Digits" << qint64(2);
    QTest::newRow("neither digits") << "YDigits" << "" << "" << "Digits" << qint64(5);
}

// Here the table already exists when the chart changes, so the value must arrive through the
// chart's change signal rather than through the constructor.
void TestWorkTableItem::formatFollowsTheChart()
{
    QFETCH(QString, key);
    QFETCH(QString, yValue);
    QFETCH(QString, xValue);
    QFETCH(QString, setting);
    QFETCH(qint64, expected);

    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    // Starts from 1, which differs from the expected value in all rows but one, so the setting has
    // to move to pass.
    table->SetPropertyInt(setting, 1);
    QSignalSpy tableChanges(table, &CAnalyzeItem::SignalItemPropertyParameterChanged);
    // The other axis first, then the one the row changes last.
    const QString other = key.startsWith(QLatin1Char('Y')) ? QStringLiteral("X") + key.mid(1)
                                                            : QStringLiteral("Y") + key.mid(1);
    // Swapping the first letter gives the other axis. For the row "Y digits", XDigits is set to 2
    // first and YDigits to 8 after it, and the table must end at 8.
    chart->SetPropertyValue(other, key.startsWith(QLatin1Char('Y')) ? xValue : yValue);
    chart->SetPropertyValue(key, key.startsWith(QLatin1Char('Y')) ? yValue : xValue);
    QCOMPARE(table->GetPropertyInt(setting, -1), expected);
    // The table's own change reaches its widgets as any setting does.
    if (expected != 1)
        QVERIFY(tableChanges.count() > 0);
}

// Chart properties other than format and digits have no counterpart in the table, so it answers a
// change by rebuilding all its blocks, one per source and in source order.
void TestWorkTableItem::otherChartPropertyRebuildsEveryBlock()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    AddChartColumns(*chart, *WorkTableFilter(), {10, 11});
    AddChartColumns(*chart, *WorkTableFilter(), {10, 12});
    // The widget must exist before the change, since the log is written by widgets alone. Clearing
    // the log afterwards drops whatever was recorded while it was set up.
    table->GetWidget(0);
    m_widgetLog.clear();

    chart->SetPropertyValue(QStringLiteral("Title"), QStringLiteral("Lift"));
    QCOMPARE(m_widgetLog, (QStringList{"w0 changed 0", "w0 changed 1"}));

    // A name the chart has no property for does nothing; nor does another
    // parameter than the value.
    m_widgetLog.clear();
    // The slot is called directly, because the chart cannot itself announce a property it does not
    // have.
    chart->OnPropertyParameterChanged(QStringLiteral("NoSuchSetting"), QStringLiteral("Value"));
    chart->OnPropertyParameterChanged(QStringLiteral("Title"), QStringLiteral("IsVisible"));
    QCOMPARE(m_widgetLog, QStringList());
}

// Adding or removing a chart source does the same to the table, at the same position and with the
// same columns.
void TestWorkTableItem::sourcesFollowTheChart()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    CTableDataFilter *first = WorkTableFilter();
    CTableDataFilter *second = WorkTableFilter();
    AddChartColumns(*chart, *first, {10, 11});
    AddChartColumns(*chart, *second, {12, 10});
    QCOMPARE(FilterIds(*table), FilterIds(*chart));
    QCOMPARE(table->GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{12, 10}));
    // The table's first header is x, the first column of the first source.
    QCOMPARE(table->GetColumnHeader(0), QStringLiteral("x"));
    // Each source holds a use of its filter for the chart and the table.
    QCOMPARE(first->GetUseCount(), qint64(2));

    // Both uses gone, the filter goes too.
    const qint64 firstId = first->GetId();
    chart->RemoveDataSource(0);
    // One removal on the chart takes away the table's source too, which brings the use count from
    // 2 to 0.
    QCOMPARE(FilterIds(*table), (QVector<qint64>{second->GetId()}));
    // The filter is deleted later through the event loop, so the queue is flushed before it is
    // looked up.
    FlushDeferredDeletes();
    QVERIFY(!m_filters->GetDataFilter(firstId));
}

// The user's choice of columns on the chart has to reach the table's list, its widgets and its
// name.
void TestWorkTableItem::columnChoiceFollowsTheChart()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    CTableDataFilter *filter = WorkTableFilter();
    AddChartColumns(*chart, *filter, {10, 11});
    table->GetWidget(0);
    m_widgetLog.clear();

    // The answer is queued before the click, because the click asks for it at once.
    m_dialogs->columnAnswers.enqueue({12, 11});
    chart->OnDataSourceButtonClicked(0, QStringLiteral("SelectData"));
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{12, 11}));
    // Only the presence of this line is checked, so other notices sent for the same choice do not
    // matter.
    QVERIFY(m_widgetLog.contains(QStringLiteral("w0 changed 0")));
    // The new list {12, 11} puts q on the x axis and p on the y axis, hence "p vs q".
    QCOMPARE(table->GetDisplayName(), QStringLiteral("Work Table: Plot: p vs q [1 Items]"));
}

// A change to one source names its filter, and the table rebuilds only the block fed by it. The
// two sources use separate filters, so block 0 must stay out of the log.
void TestWorkTableItem::sourceChangeRebuildsOnlyThatFilter()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    CTableDataFilter *first = WorkTableFilter();
    CTableDataFilter *second = WorkTableFilter();
    AddChartColumns(*chart, *first, {10, 11});
    AddChartColumns(*chart, *second, {10, 11});
    table->GetWidget(0);
    // A second widget shows that each open widget is told, not just the first.
    table->GetWidget(1);
    m_widgetLog.clear();

    chart->GetDataSourceRef(1).SetPropertyColor(QStringLiteral("Color"), QColor(1, 2, 3));
    QCOMPARE(m_widgetLog, (QStringList{"w0 changed 1", "w1 changed 1"}));

    // A chart source whose filter feeds nothing here touches nothing.
    m_widgetLog.clear();
    // Only the table loses its source. The chart keeps both, so its source 0 now has a filter
    // without a block in the table. The removal itself may be logged, so the log is cleared once
    // more.
    table->RemoveDataSource(0);
    m_widgetLog.clear();
    chart->GetDataSourceRef(0).SetPropertyColor(QStringLiteral("Color"), QColor(4, 5, 6));
    QCOMPARE(m_widgetLog, QStringList());
}

// Switching LinkData on brings the lists of all sources up to date at once, for changes that
// reached the table through no signal.
void TestWorkTableItem::linkDataCopiesEveryColumnList()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    AddChartColumns(*chart, *WorkTableFilter(), {10, 11});
    AddChartColumns(*chart, *WorkTableFilter(), {10, 11});
    // Changed behind the table's back: no signal carries it.
    chart->GetDataSourceRef(0).SetIdList({11, 12}, 0);
    chart->GetDataSourceRef(1).SetIdList({12, 10}, 0);
    // Proves that the silent change did not get through, so the match after the next call must
    // come from the LinkData handling.
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{10, 11}));

    table->OnPropertyParameterChanged(QStringLiteral("LinkData"), QStringLiteral("Value"));
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{11, 12}));
    QCOMPARE(table->GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{12, 10}));

    // A "LinkData" switched off keeps the table's lists.
    table->SetProperty(CDataProperty(QStringLiteral("Display"), QStringLiteral("LinkData"), QStringLiteral("Link"),
                                     DataPropertyCheckBox, QStringLiteral("0")));
    // {10, 10} differs from the list the table holds, so a copy made in spite of the switch would
    // show.
    chart->GetDataSourceRef(0).SetIdList({10, 10}, 0);
    table->OnPropertyParameterChanged(QStringLiteral("LinkData"), QStringLiteral("Value"));
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{11, 12}));
}

// Deleting a chart takes its own table with it and leaves the other pair alone.
void TestWorkTableItem::deletedWithItsChart()
{
    CScatter2DItem *chart = NewChart();
    CScatter2DItem *other = NewChart();
    // The ids are noted first, because the items can no longer be asked once they are deleted.
    const qint64 tableId = WorkTableOf(chart)->GetId();
    const qint64 otherTableId = WorkTableOf(other)->GetId();
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    m_items->DeleteAnalyzeItem(chart->GetId());
    FlushDeferredDeletes();
    QVERIFY(!m_items->GetAnalyzeItem(tableId));
    // The manager announces two deletions, one for the chart and one for its table.
    QCOMPARE(deleted.count(), 2);
    QVERIFY(m_items->GetAnalyzeItem(otherTableId));
    QCOMPARE(m_items->GetAnalyzeItems().size(), 2);
}

// The table gets its sources from the chart alone, so it supports no filter types and a drop must
// leave it without a source.
void TestWorkTableItem::takesNoDrops()
{
    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    QVERIFY(table->GetSupportedDataFilterTypes().isEmpty());
    // A surface every chart filter can sample: the chart takes it, the
    // table does not.
    CDropSurface surface(31, 4, 3, {0, 1, 6, 7});
    SItemPanelPayload payload;
    payload.viewerId = 3;
    payload.simulationId = 4;
    // The ids repeat those of the surface above: item 31 in simulation 4 and viewer 3. Otherwise
    // the payload would not lead to it.
    payload.itemIds.append(31);
    payload.masks.append(8);
    payload.selectableIds.append(31);
    QMimeData mime;
    mime.setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    // The chart's acceptance shows that the payload is well formed, so the table's refusal is its
    // own decision.
    QVERIFY(chart->CanAcceptDrop(&mime));
    QVERIFY(!table->CanAcceptDrop(&mime));
    QVERIFY(table->DecodeDropData(&mime).isEmpty());
    // Dropping in spite of the refusal must also do nothing, for a caller that did not ask
    // CanAcceptDrop first.
    table->DropMimeData(&mime);
    QCOMPARE(table->GetDataSourceCount(), qint64(0));
}

// The kind picks a case in the switch of the test. Bytes cannot be given here, as the chart's key
// is known only once the test has made the chart.
void TestWorkTableItem::reference_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("matches");

    QTest::newRow("type 7 and the chart's key") << 0 << true;
    QTest::newRow("another key") << 1 << false;
    QTest::newRow("another type") << 2 << false;
    QTest::newRow("cut off") << 3 << false;
    QTest::newRow("the table's own key") << 4 << false;
}

// A table is recognized by its chart's key, so both the type and the key must match, and the bytes
// must be complete.
void TestWorkTableItem::reference()
{
    QFETCH(int, kind);
    QFETCH(bool, matches);

    CScatter2DItem *chart = NewChart();
    CWorkTableItem *table = WorkTableOf(chart);
    const qint64 key = chart->GetRandomKey();
    QCOMPARE(table->GetReference(), ReferenceBytes(7, key));
    QByteArray bytes;
    switch (kind) {
    case 0:
        bytes = ReferenceBytes(7, key);
        break;
    case 1:
        bytes = ReferenceBytes(7, key + 1);
        break;
    case 2:
        bytes = ReferenceBytes(4, key);
        break;
    case 3:
        // 12 of the 16 bytes leave the type whole and the key cut in half, so a reader that
        // checked the type alone would accept them.
        bytes = ReferenceBytes(7, key).left(12);
        break;
    default:
        // The table has a random key of its own, but its reference is built from the chart's, so
        // its own key must not match.
        bytes = ReferenceBytes(7, table->GetRandomKey());
        break;
    }
    QCOMPARE(table->IsReference(bytes), matches);
}

// Saves a chart with its table, deletes both and loads them again. The risk is a doubled table:
// the chart creates a companion when it is restored, and the saved one must be recognized as that
// same item.
void TestWorkTableItem::restoredWithItsChart()
{
    CScatter2DItem *chart = NewChart();
    CTableDataFilter *filter = WorkTableFilter();
    AddChartColumns(*chart, *filter, {10, 11});
    chart->SetPropertyValue(QStringLiteral("XMin"), QStringLiteral("-2"));
    CWorkTableItem *table = WorkTableOf(chart);
    // 9 is neither the table's default 5 nor taken from the chart, so finding it later proves that
    // the table's saved settings were loaded.
    table->SetPropertyInt(QStringLiteral("Digits"), 9);
    // Noted before the deletion. The key is saved with the chart, unlike its id, which need not be
    // the same after a restore.
    const qint64 chartKey = chart->GetRandomKey();
    const QByteArray saved = m_items->SaveAnalyzeItems();
    // The restored filters hold the items' uses again before the items load.
    filter->IncrementUseCount();

    // Deleting the items gives up the uses held by the chart and the table. The extra use taken
    // above keeps the filter alive, so the saved sources still find it.
    m_items->DeleteAllAnalyzeItems();
    FlushDeferredDeletes();
    QVERIFY(m_items->LoadAnalyzeItems(saved, 1.0));

    // The chart made a fresh companion; the saved table loaded into it.
    QCOMPARE(m_items->GetAnalyzeItems().size(), 2);
    auto *restoredChart = qobject_cast<CScatter2DItem *>(m_items->GetAnalyzeItems().at(0));
    QVERIFY(restoredChart);
    QCOMPARE(restoredChart->GetRandomKey(), chartKey);
    QCOMPARE(restoredChart->GetPropertyString(QStringLiteral("XMin"), QString()), QStringLiteral("-2"));
    CWorkTableItem *restored = WorkTableOf(restoredChart);
    QVERIFY(restored);
    // The table must point at the restored chart by its present id.
    QCOMPARE(restored->GetChartId(), restoredChart->GetId());
    QCOMPARE(restored->GetPropertyInt(QStringLiteral("Digits"), -1), qint64(9));
    QCOMPARE(FilterIds(*restored), (QVector<qint64>{filter->GetId()}));
    // The columns arrive once in a single source, not twice from both the chart's update and the
    // table's saved data.
    QCOMPARE(restored->GetDataSource(0).GetIdLists().value(0), (QVector<qint64>{10, 11}));
}

QTEST_MAIN(TestWorkTableItem)
#include "tst_worktableitem.moc"
