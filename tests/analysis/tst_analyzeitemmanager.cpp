// The analysis item manager: ids, the factory of kinds, look-ups, deferred
// deletion, the relays of the items' signals, the selected item, and the
// filters' sample signals that reach the items through it.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/seriescolors.h"
#include "analyzeitemdoubles.h"
#include "datafilterdoubles.h"
#include "frame/widgetmanager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// Gives the ids in the manager's list order, so a comparison checks both which items are there and
// how they are ordered.
QVector<qint64> ItemIds(const CAnalyzeItemManager &manager)
{
    QVector<qint64> ids;
    for (const CAnalyzeItem *item : manager.GetAnalyzeItems())
        ids.append(item->GetId());
    return ids;
}
} // namespace

// Each test starts with an empty manager, so ids count up from 1. The literal ids in the tests
// rest on that and on the order in which the items are created.
class TestAnalyzeItemManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsFillFromTheLargest_data();
    void idsFillFromTheLargest();
    void factoryMakesChartsWithWorkTables_data();
    void factoryMakesChartsWithWorkTables();
    void kindWithoutMakerGivesNull();
    void lookUps();
    void deletionIsDeferredAndSignalled();
    void deleteAllGoesFirstToLast();
    void quitReachesTheManager();
    void relaysCarryTheItemId();
    void selectionSignalsOnlyChanges();
    void sampleSignalsReachItemsInRegistrationOrder();
    void linkedItemIsTheWorkTableOfTheChart();
    void seriesPalette_data();
    void seriesPalette();

private:
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
};

// The item manager takes the filter manager's pointer, so the filters come first. Test items made
// with a plain new afterwards appear in this manager without an explicit call to add them.
void TestAnalyzeItemManager::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
}

// Pending deletes run while both managers are alive, and the items go before the filters.
// quitReachesTheManager has already reset m_items by then; resetting an empty unique_ptr does
// nothing.
void TestAnalyzeItemManager::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    m_filters.reset();
    m_keys.reset();
}

// The next id is the largest one in the list plus 1, or 1 when the list is empty. Gaps are not
// filled: 1, 2 and 5 lead to 6. Deleting the largest frees its id, so 6 is given out again.
void TestAnalyzeItemManager::idsFillFromTheLargest_data()
{
    QTest::addColumn<QVector<qint64>>("forcedIds");
    QTest::addColumn<qint64>("deleted");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("first item") << QVector<qint64>{} << qint64(-1) << qint64(1);
    QTest::newRow("after 1, 2 and 5") << QVector<qint64>{1, 2, 5} << qint64(-1) << qint64(6);
    QTest::newRow("6 deleted again") << QVector<qint64>{1, 2, 5, 6} << qint64(6) << qint64(6);
    QTest::newRow("a gap below stays") << QVector<qint64>{3} << qint64(-1) << qint64(4);
    QTest::newRow("every item deleted") << QVector<qint64>{4} << qint64(4) << qint64(1);
}

void TestAnalyzeItemManager::idsFillFromTheLargest()
{
    QFETCH(QVector<qint64>, forcedIds);
    QFETCH(qint64, deleted);
    QFETCH(qint64, expected);

    // Registered items take their ids from the list; SetId forces the gaps.
    for (qint64 id : forcedIds) {
        // For {1, 2, 5} the third item first gets 3 by itself and is then moved to 5, which leaves
        // the gap that the next id must skip.
        auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
        item->SetId(id);
    }
    // A value of -1 matches no item and deletes nothing. For a real id the item leaves the list at
    // once, although the object lives on, so its number is free for the item made next.
    m_items->DeleteAnalyzeItem(deleted);
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    QCOMPARE(item->GetId(), expected);
    QCOMPARE(m_items->GetAnalyzeItem(expected), item);
}

// The second column lists the types expected in the manager afterwards. The charts 4, 5 and 6
// bring a work table of type 7 with them. A work table cannot be requested alone, and types out of
// range make nothing.
void TestAnalyzeItemManager::factoryMakesChartsWithWorkTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<int>>("types");

    QTest::newRow("custom table") << 0 << QVector<int>{0};
    QTest::newRow("distribution table") << 3 << QVector<int>{3};
    QTest::newRow("custom 2D") << 4 << QVector<int>{4, 7};
    QTest::newRow("distribution chart") << 5 << QVector<int>{5, 7};
    QTest::newRow("time history") << 6 << QVector<int>{6, 7};
    QTest::newRow("work table alone") << 7 << QVector<int>{};
    QTest::newRow("unset type") << 8 << QVector<int>{};
    QTest::newRow("negative") << -1 << QVector<int>{};
}

void TestAnalyzeItemManager::factoryMakesChartsWithWorkTables()
{
    QFETCH(int, type);
    QFETCH(QVector<int>, types);

    CAnalyzeItem *item = m_items->CreateAnalyzeItem(type);
    QVector<int> made;
    for (const CAnalyzeItem *listed : m_items->GetAnalyzeItems())
        made.append(listed->GetType());
    QCOMPARE(made, types);
    if (types.isEmpty()) {
        QVERIFY(!item);
        return;
    }
    // The chart is listed before its work table, so it gets id 1 and the table 2, and the table's
    // link points back to the chart.
    QCOMPARE(item, m_items->GetAnalyzeItems().first());
    QCOMPARE(item->GetId(), qint64(1));
    if (types.size() == 2) {
        const CAnalyzeItem *workTable = m_items->GetAnalyzeItems().at(1);
        QCOMPARE(workTable->GetId(), qint64(2));
        QCOMPARE(workTable->GetLinkedItemId(), qint64(1));
    }
}

// An empty function as maker switches a kind off. The failed call must leave no item behind and
// use up no id, which is why the chart made next still gets 1.
void TestAnalyzeItemManager::kindWithoutMakerGivesNull()
{
    m_items->SetItemMaker(AnalyzeItem_FluxIntegration, CAnalyzeItemManager::ItemMaker());
    QVERIFY(!m_items->CreateAnalyzeItem(AnalyzeItem_FluxIntegration));
    // A chart without a work-table maker comes alone.
    m_items->SetWorkTableMaker(CAnalyzeItemManager::WorkTableMaker());
    QVERIFY(m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D));
    QCOMPARE(ItemIds(*m_items), QVector<qint64>{1});
}

void TestAnalyzeItemManager::lookUps()
{
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    QVERIFY(table && chart);

    QVERIFY(!m_items->GetAnalyzeItem(-1));
    QVERIFY(!m_items->GetAnalyzeItem(99));
    QCOMPARE(m_items->GetAnalyzeItem(chart->GetId()), chart);
    QCOMPARE(m_items->FindAnalyzeItemByReference(table->GetReference()), table);
    QCOMPARE(m_items->FindAnalyzeItemByReference(chart->GetReference()), chart);
    // The same key under another type is not the item.
    QByteArray otherType;
    // A reference is the type as a 64-bit integer followed by the item's random key. The unnamed
    // stream is gone at the end of the statement, when the bytes are complete.
    QDataStream(&otherType, QIODevice::WriteOnly) << qint64(AnalyzeItem_FluxIntegration) << table->GetRandomKey();
    QVERIFY(!m_items->FindAnalyzeItemByReference(otherType));
    // The length is passed explicitly because the literal consists of zero bytes, at which a plain
    // C string would end. Two bytes are too few for the type, so the look-up must give null.
    QVERIFY(!m_items->FindAnalyzeItemByReference(QByteArray("\x00\x00", 2)));
    // The data sources' seam finds the same items.
    QCOMPARE(GetAnalyzeItemLookup()->GetAnalyzeItem(table->GetId()), table);
}

void TestAnalyzeItemManager::deletionIsDeferredAndSignalled()
{
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    // A QPointer turns null when its object is destroyed, so it can tell an item that has only
    // left the list from one that is really gone.
    QPointer<CAnalyzeItem> watched(table);
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    // Selected before the deletion, so that the last check can show that deleting an item does not
    // reset the selected id.
    m_items->SlotAnalyzeItemSelected(table->GetId());

    // An unknown id is ignored and sends no signal.
    m_items->DeleteAnalyzeItem(42);
    QCOMPARE(deleted.count(), 0);
    m_items->DeleteAnalyzeItem(table->GetId());
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toLongLong(), qint64(1));
    QVERIFY(m_items->GetAnalyzeItems().isEmpty());
    // Still there for slots that run on, gone once the loop runs.
    QVERIFY(watched);
    FlushDeferredDeletes();
    QVERIFY(!watched);
    QCOMPARE(m_items->GetSelectedItemId(), qint64(1));
}

// The table takes id 1, the time history 2 and its work table 3. Three separate signals in that
// order show that the work table is reported as well.
void TestAnalyzeItemManager::deleteAllGoesFirstToLast()
{
    m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory);
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    m_items->DeleteAllAnalyzeItems();
    QStringList order;
    for (const QList<QVariant> &call : qAsConst(deleted))
        order << call.at(0).toString();
    QCOMPARE(order, QStringList({"1", "2", "3"}));
    QVERIFY(m_items->GetAnalyzeItems().isEmpty());
}

void TestAnalyzeItemManager::quitReachesTheManager()
{
    m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    // The cast makes both sides the same interface type, so the addresses can be compared.
    QCOMPARE(CWidgetManager::Instance()->GetAnalyzeItemStore(), static_cast<IAnalyzeItemStore *>(m_items.get()));
    CWidgetManager::Instance()->Quit(false);
    QVERIFY(m_items->GetAnalyzeItems().isEmpty());
    // A manager that goes leaves no store behind.
    m_items.reset();
    QVERIFY(!CWidgetManager::Instance()->GetAnalyzeItemStore());
    QVERIFY(!GetAnalyzeItemLookup());
    QVERIFY(!GetAnalyzeItemBytesStore());
    QVERIFY(!GetDataSourceDirectory());
}

void TestAnalyzeItemManager::relaysCarryTheItemId()
{
    // Takes id 1, so the item under test gets 2. Its id then differs from its source index 0, and
    // a relay that mixed the two up would fail.
    auto *first = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    QSignalSpy count(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged);
    QSignalSpy dataId(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged);
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    QSignalSpy property(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged);
    QSignalSpy sourceProperty(m_items.get(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);

    item->AddDataSource(CDataSource(item->GetId(), -1));
    item->EmitDataSourceDataIdChanged(7);
    emit item->SignalItemActivated(item->GetId());
    item->SetName(QStringLiteral("Loads"));
    item->GetDataSourceRef(0).SetPropertyValue(QStringLiteral("Name"), QStringLiteral("cut"));

    QCOMPARE(count.count(), 1);
    QCOMPARE(count.at(0).at(0).toLongLong(), qint64(2));
    QCOMPARE(dataId.at(0).at(1).toLongLong(), qint64(7));
    QCOMPARE(activated.count(), 1);
    // Only SetName counts here. Renaming the data source goes out through its own signal, with the
    // item id, the source index and the property name.
    QCOMPARE(property.count(), 1);
    QCOMPARE(property.at(0).at(1).toString(), QStringLiteral("Name"));
    QCOMPARE(sourceProperty.count(), 1);
    QCOMPARE(sourceProperty.at(0).at(0).toLongLong(), qint64(2));
    QCOMPARE(sourceProperty.at(0).at(1).toLongLong(), qint64(0));
    QCOMPARE(sourceProperty.at(0).at(2).toString(), QStringLiteral("Name"));

    // A deleted item is no longer relayed.
    m_items->DeleteAnalyzeItem(item->GetId());
    emit item->SignalItemActivated(item->GetId());
    QCOMPARE(activated.count(), 1);
    Q_UNUSED(first);
}

void TestAnalyzeItemManager::selectionSignalsOnlyChanges()
{
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    QSignalSpy selected(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemSelected);
    // The second emit repeats the selected id and is swallowed. Going to -1, which means no
    // selection, is a change and is signalled, so two signals arrive from three calls.
    emit item->SignalItemSelected(item->GetId());
    emit item->SignalItemSelected(item->GetId());
    m_items->SlotAnalyzeItemSelected(-1);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(0).at(0).toLongLong(), item->GetId());
    QCOMPARE(m_items->GetSelectedItemId(), qint64(-1));
}

void TestAnalyzeItemManager::sampleSignalsReachItemsInRegistrationOrder()
{
    auto *filter = new CTableDataFilter(1, DataFilter_Flux, true);
    filter->AddColumn(0, QStringLiteral("x"), {1, 2, 3});
    filter->SetTable(3);

    // Both items log into the first item's log, so the order shows.
    auto *first = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    auto *second = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    // Makes the first item's own widget, which logs as w0. The second item gets a widget numbered
    // 9 that writes into the same log, so its lines read w9 and the order between the items can be
    // seen.
    first->GetWidget(0);
    second->SetWidget(0, new CRecordingItemWidget(second->GetId(), 9, &first->widgetLog));
    first->AddDataSource(CDataSource(first->GetId(), filter->GetId()));
    second->AddDataSource(CDataSource(second->GetId(), filter->GetId()));
    // Drops whatever was logged during the setup, so that the comparison covers only the two
    // sample signals.
    first->widgetLog.clear();

    filter->SelectSamples({2}, 5);
    emit filter->SignalSampleCountChanged(filter->GetId(), 3);
    // Each line gives the widget, the event, the source index and the signal's values, so "w0
    // selected 0 2 5" is sample 2 of source 0 with the 5 passed above. One signal reaches both
    // items before the next is sent.
    QCOMPARE(first->widgetLog, QStringList({"w0 selected 0 2 5", "w9 selected 0 2 5", "w0 count 0 3", "w9 count 0 3"}));
}

// The table is 1, the chart 2 and its work table 3. Chart and work table point at each other,
// while an item without a partner reports -1.
void TestAnalyzeItemManager::linkedItemIsTheWorkTableOfTheChart()
{
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory);
    QCOMPARE(chart->GetLinkedItemId(), qint64(3));
    QCOMPARE(m_items->GetAnalyzeItem(3)->GetLinkedItemId(), chart->GetId());
    QCOMPARE(table->GetLinkedItemId(), qint64(-1));
}

// The palette has ten colours and the index wraps around: 10 gives the first colour again and 12
// the third. A negative index has no place in the palette and gives plain blue.
void TestAnalyzeItemManager::seriesPalette_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QColor>("color");

    QTest::newRow("first") << qint64(0) << QColor(0, 114, 189);
    QTest::newRow("third") << qint64(2) << QColor(237, 177, 32);
    QTest::newRow("tenth") << qint64(9) << QColor(100, 149, 237);
    QTest::newRow("eleventh wraps") << qint64(10) << QColor(0, 114, 189);
    QTest::newRow("thirteenth") << qint64(12) << QColor(237, 177, 32);
    QTest::newRow("negative") << qint64(-1) << QColor(Qt::blue);
}

void TestAnalyzeItemManager::seriesPalette()
{
    QFETCH(qint64, index);
    QFETCH(QColor, color);
    QCOMPARE(SeriesColor(index), color);
    // The length is checked next to the wrapped rows because they depend on it: with another
    // count, index 10 would no longer land on the first colour.
    QCOMPARE(SeriesColorList().size(), 10);
    QCOMPARE(SeriesColorList().at(7), QColor(0, 128, 128));
}

// As the test class is defined in this source file, its moc file must be included below it.
QTEST_MAIN(TestAnalyzeItemManager)
#include "tst_analyzeitemmanager.moc"
