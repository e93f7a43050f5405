// The saved array of every analysis item: its layout against a hand-laid
// fixture, restores in place and into an empty manager, the companions of
// charts, sources whose filters are gone, and arrays that are cut off,
// forged or name unknown kinds, which must change nothing.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analyzeitemdoubles.h"
#include "bytelayout.h"
#include "core/analysisstate.h"
#include "datafilterdoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// The 16 bytes by which saved arrays name an item or a filter: its type, then its random key,
// eight bytes each.
QByteArray Reference(qint64 type, qint64 key)
{
    return CByteLayout().I64(type).I64(key).Bytes();
}

// Each item as id, type, key, name and its sources' filter ids and columns.
QStringList ItemListing(const CAnalyzeItemManager &manager)
{
    // Tests take this listing before and after a load and compare the two, so a changed id, key,
    // name, column order or owner shows up as text. The custom table of BuildItems() reads "1 0
    // key Loads [a:1,0:1 b:1:1]", with its own key and the filters' ids in place of key, a and b.
    QStringList lines;
    for (CAnalyzeItem *item : manager.GetAnalyzeItems()) {
        QStringList sources;
        for (qint64 i = 0; i < item->GetDataSourceCount(); ++i) {
            const CDataSource &source = item->GetDataSourceRef(int(i));
            QStringList columns;
            for (qint64 c : source.GetIdLists().value(0))
                columns << QString::number(c);
            sources << QStringLiteral("%1:%2:%3")
                           .arg(source.GetDataFilterId())
                           .arg(columns.join(QLatin1Char(',')))
                           .arg(source.GetOwnerId());
        }
        // Name and sources go into one arg() call, which fills both places at once; with chained
        // calls a name holding "%5" would be taken for the sources' place.
        lines << QStringLiteral("%1 %2 %3 %4 [%5]")
                     .arg(item->GetId())
                     .arg(item->GetType())
                     .arg(item->GetRandomKey())
                     .arg(item->GetDisplayName(), sources.join(QLatin1Char(' ')));
    }
    return lines;
}
} // namespace

// Each test function, and each row of its data, starts from the fresh managers of init(). Ids
// therefore count from 1, which is why the tests can ask for items 1, 2 and 3 by number.
class TestAnalyzeItemBlob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyManager();
    void oneItemMatchesTheFixture();
    void twoRestoresInARowUpdateInPlace();
    void restoreIntoAnEmptyManager();
    void chartWithoutItsWorkTableRecordLosesIt();
    void sourceWhoseFilterIsGoneIsDropped();
    void recordThatDoesNotLoadDeletesItsItem_data();
    void recordThatDoesNotLoadDeletesItsItem();
    void itemLoadOfBadBytesChangesNothing_data();
    void itemLoadOfBadBytesChangesNothing();
    void everyCutPointChangesNothing();
    void forgedArraysChangeNothing_data();
    void forgedArraysChangeNothing();
    void unknownTypesAreSkipped_data();
    void unknownTypesAreSkipped();
    void reloadsReachTheManager();

private:
    CTableDataFilter *AddFilter(const QString &first, const QString &second);
    // A custom table on filters a and b, and a chart with its work table on a.
    void BuildItems();

    // Declared in the order they are built: the item manager holds a plain pointer to the filter
    // manager and so has to go before it.
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    // Guarded pointers, which turn null once a filter is deleted; tests read that to tell whether
    // the last use of a filter has gone.
    QPointer<CTableDataFilter> m_a;
    QPointer<CTableDataFilter> m_b;
};

void TestAnalyzeItemBlob::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // Needed before any item is created or loaded: items are made by type through the makers
    // registered here, and one test casts an item to the test class they produce.
    RegisterTestKinds(*m_items);
}

void TestAnalyzeItemBlob::cleanup()
{
    // Objects waiting for deletion go first, while both managers still exist.
    FlushDeferredDeletes();
    m_items.reset();
    m_filters.reset();
    m_keys.reset();
}

// Makes a filter with columns 0 and 1, the ids that the sources' lists refer to. Callers never
// delete it: it disappears with its last use, so a test that needs it after its items are gone
// takes a use of its own.
CTableDataFilter *TestAnalyzeItemBlob::AddFilter(const QString &first, const QString &second)
{
    auto *filter = new CTableDataFilter(1, DataFilter_Flux, true);
    filter->AddColumn(0, first, {1.0, 2.0});
    filter->AddColumn(1, second, {3.0, 4.0});
    filter->SetTable(2);
    return filter;
}

// Leaves three items: the table as 1, the chart as 2 and its work table as 3. Filter a ends up
// with three uses and filter b with one.
void TestAnalyzeItemBlob::BuildItems()
{
    m_a = AddFilter(QStringLiteral("x"), QStringLiteral("p"));
    m_b = AddFilter(QStringLiteral("y"), QStringLiteral("q"));
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    CDataSource first(table->GetId(), m_a->GetId());
    // The columns are not in ascending order, so a save or load that sorted them would change the
    // listing.
    first.SetIdList({1, 0}, 0);
    table->AddDataSource(first);
    CDataSource second(table->GetId(), m_b->GetId());
    second.SetIdList({1}, 0);
    table->AddDataSource(second);
    table->SetName(QStringLiteral("Loads"));

    // Creating the chart also creates its work table, under the next id.
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
    CDataSource curve(chart->GetId(), m_a->GetId());
    curve.SetIdList({0, 1}, 0);
    chart->AddDataSource(curve);
    // Gives the work table the chart's curve as well, which is the third use of filter a.
    m_items->GetAnalyzeItem(chart->GetId() + 1)->SyncDataSourcesWith(chart->GetId());
}

void TestAnalyzeItemBlob::emptyManager()
{
    // An empty array is still eight bytes long: the count alone, with no records after it.
    QCOMPARE(m_items->SaveAnalyzeItems(), CByteLayout().I64(0).Bytes());

    BuildItems();
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    // A count of zero is a valid array and not a failure. Listed items without a record are
    // deleted, here all three.
    QVERIFY(m_items->LoadAnalyzeItems(CByteLayout().I64(0).Bytes(), 1.7));
    QVERIFY(m_items->GetAnalyzeItems().isEmpty());
    QCOMPARE(deleted.count(), 3);
    // The filters' deletion is deferred, so the guarded pointers are checked only after this.
    FlushDeferredDeletes();
    // Their uses of the filters went with them, and the filters too.
    QVERIFY(!m_a && !m_b);
}

void TestAnalyzeItemBlob::oneItemMatchesTheFixture()
{
    CTableDataFilter *filter = AddFilter(QStringLiteral("x"), QStringLiteral("p"));
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    CDataSource source(table->GetId(), filter->GetId());
    source.SetIdList({1, 0}, 0);
    table->AddDataSource(source);
    // The sheet is taken from the item's own copy of the source, since that is the one being
    // saved.
    const CDataSource &stored = table->GetDataSourceRef(0);

    const QByteArray itemReference = Reference(0, table->GetRandomKey());
    // A source is its property sheet, its owner's reference and its filter's reference, then the
    // numbers 1 and 2 and the columns in the order they were set. Each column has a block of its
    // own: a four-byte length and eight bytes of value, 12 bytes in all.
    const QByteArray sourceBytes = CByteLayout()
                                       .Block(stored.CDataPropertyPack::Save())
                                       .Block(itemReference)
                                       .Block(Reference(DataFilter_Flux, filter->GetRandomKey()))
                                       .I64(1)
                                       .I64(2)
                                       .Block(CByteLayout().I64(1).Bytes())
                                       .Block(CByteLayout().I64(0).Bytes())
                                       .Bytes();
    // An item is its sheet, key, type and number of sources, then one block for each source.
    const QByteArray itemBytes = CByteLayout()
                                     .Block(table->CDataPropertyPack::Save())
                                     .I64(table->GetRandomKey())
                                     .I64(0)
                                     .I64(1)
                                     .Block(sourceBytes)
                                     .Bytes();
    // The array is a count, then type, reference block and data block for each item. The type
    // stands in front of the reference although the reference holds it too.
    const QByteArray expected = CByteLayout().I64(1).I64(0).Block(itemReference).Block(itemBytes).Bytes();
    QCOMPARE(m_items->SaveAnalyzeItems(), expected);

    // The fixture loads back onto the same item.
    QVERIFY(m_items->LoadAnalyzeItems(expected, 1.7));
    // Compares pointers, so an equal item made anew would not pass.
    QCOMPARE(m_items->GetAnalyzeItems(), QVector<CAnalyzeItem *>{table});
    QCOMPARE(table->GetDataSourceRef(0).GetIdLists().value(0), QVector<qint64>({1, 0}));
}

void TestAnalyzeItemBlob::twoRestoresInARowUpdateInPlace()
{
    BuildItems();
    // The filters are saved too, because the items' bytes hold only references to them.
    const QByteArray filters = m_filters->SaveDataFilters();
    const QByteArray items = m_items->SaveAnalyzeItems();
    const QStringList before = ItemListing(*m_items);
    const QVector<CAnalyzeItem *> objects = m_items->GetAnalyzeItems();
    QSignalSpy created(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);

    for (int round = 0; round < 2; ++round) {
        // Filters are restored before items: an item's sources look up their filters by reference
        // while loading, and a source that finds none is dropped.
        QVERIFY(m_filters->LoadDataFilters(filters, {1}, {1}, 1.7));
        QVERIFY(m_items->LoadAnalyzeItems(items, 1.7));
        QCOMPARE(ItemListing(*m_items), before);
        QCOMPARE(m_items->GetAnalyzeItems(), objects);
        // Table, chart and work table read a: one use each; b feeds the table.
        QCOMPARE(m_a->GetUseCount(), qint64(3));
        // The counts are checked in both rounds. A load that took new uses without giving back the
        // old ones would leave a at 6 instead of 3 after the first.
        QCOMPARE(m_b->GetUseCount(), qint64(1));
    }
    QCOMPARE(created.count(), 0);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(m_items->GetAnalyzeItem(1)->GetName(), QStringLiteral("Loads"));
}

void TestAnalyzeItemBlob::restoreIntoAnEmptyManager()
{
    BuildItems();
    const QByteArray items = m_items->SaveAnalyzeItems();
    const QStringList before = ItemListing(*m_items);
    // The filters stay in use while the items are away.
    m_a->IncrementUseCount();
    // Without a use of the test's own, both filters would go with the items and the restored
    // sources would find nothing to refer to.
    m_b->IncrementUseCount();
    m_items->DeleteAllAnalyzeItems();
    FlushDeferredDeletes();
    QCOMPARE(m_a->GetUseCount(), qint64(1));

    QVERIFY(m_items->LoadAnalyzeItems(items, 1.7));
    FlushDeferredDeletes();
    // Made anew by type, with the same ids (none was left), keys and the
    // names the user gave; an item without one shows its generated name.
    QCOMPARE(ItemListing(*m_items), before);
    QCOMPARE(m_items->GetAnalyzeItem(1)->GetName(), QStringLiteral("Loads"));
    QCOMPARE(m_items->GetAnalyzeItem(1)->GetPropertyString(QStringLiteral("Name"), QString()),
             QStringLiteral("Loads"));
    QVERIFY(m_items->GetAnalyzeItem(2)->GetName().isEmpty());
    QCOMPARE(m_items->GetAnalyzeItem(3)->GetLinkedItemId(), qint64(2));
    // Three uses by the restored items and the one taken above.
    QCOMPARE(m_a->GetUseCount(), qint64(4));
}

void TestAnalyzeItemBlob::chartWithoutItsWorkTableRecordLosesIt()
{
    m_a = AddFilter(QStringLiteral("x"), QStringLiteral("p"));
    CAnalyzeItem *chart = m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory);
    CDataSource curve(chart->GetId(), m_a->GetId());
    curve.SetIdList({0, 1}, 0);
    chart->AddDataSource(curve);
    // Keeps the filter alive while the chart is deleted, so the curve can find it again on
    // loading.
    m_a->IncrementUseCount();
    // The array of the chart alone.
    const QByteArray items = CByteLayout()
                                 .I64(1)
                                 .I64(AnalyzeItem_TimeHistory)
                                 .Block(chart->GetReference())
                                 .Block(chart->Save())
                                 .Bytes();
    m_items->DeleteAllAnalyzeItems();
    FlushDeferredDeletes();

    QSignalSpy created(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
    QVERIFY(m_items->LoadAnalyzeItems(items, 1.7));
    // Making the chart brings its work table along, hence two signals. The array holds no record
    // for that work table, so it is deleted again and the chart's link falls back to -1.
    QCOMPARE(created.count(), 2);
    QCOMPARE(m_items->GetAnalyzeItems().size(), 1);
    QCOMPARE(m_items->GetAnalyzeItems().first()->GetType(), int(AnalyzeItem_TimeHistory));
    QCOMPARE(m_items->GetAnalyzeItems().first()->GetLinkedItemId(), qint64(-1));
}

void TestAnalyzeItemBlob::sourceWhoseFilterIsGoneIsDropped()
{
    BuildItems();
    const QByteArray items = m_items->SaveAnalyzeItems();
    // Only a is held; b had its single use in the table and goes with it.
    m_a->IncrementUseCount();
    m_items->DeleteAllAnalyzeItems();
    FlushDeferredDeletes();
    QVERIFY(!m_b);

    // A missing filter costs the source and not the item or the load, so this succeeds and the
    // table keeps its first source.
    QVERIFY(m_items->LoadAnalyzeItems(items, 1.7));
    const CAnalyzeItem *table = m_items->GetAnalyzeItem(1);
    QCOMPARE(table->GetDataSourceCount(), qint64(1));
    QCOMPARE(table->GetDataSource(0).GetDataFilterId(), m_a->GetId());
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), QVector<qint64>({1, 0}));
}

void TestAnalyzeItemBlob::recordThatDoesNotLoadDeletesItsItem_data()
{
    QTest::addColumn<bool>("ofTheExistingItem");
    QTest::newRow("record of a listed item") << true;
    QTest::newRow("record of a new item") << false;
}

void TestAnalyzeItemBlob::recordThatDoesNotLoadDeletesItsItem()
{
    QFETCH(bool, ofTheExistingItem);
    CAnalyzeItem *table = m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable);
    // The first reference matches the listed table, so its record is loaded onto that item. Key
    // 555 is meant to match nothing, so a new item is made for the record.
    const QByteArray reference = ofTheExistingItem ? table->GetReference() : Reference(0, 555);
    // The data of an item whose sheet is one byte long.
    const QByteArray data = CByteLayout().Block("x").I64(1).I64(0).I64(0).Bytes();
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    const QByteArray items = CByteLayout().I64(1).I64(0).Block(reference).Block(data).Bytes();
    // The array as a whole is well formed, so the load succeeds; unreadable data inside one record
    // costs only that record's item.
    QVERIFY(m_items->LoadAnalyzeItems(items, 1.7));
    QVERIFY(m_items->GetAnalyzeItems().isEmpty());
    // With a matching record only the table is deleted. Otherwise there are two: the table, which
    // has no record, and the new item, whose data did not load.
    QCOMPARE(deleted.count(), ofTheExistingItem ? 1 : 2);
}

void TestAnalyzeItemBlob::itemLoadOfBadBytesChangesNothing_data()
{
    QTest::addColumn<int>("cut"); // bytes kept of the item's own bytes; -1: a bad sheet

    QTest::newRow("bad sheet") << -1;
    QTest::newRow("sheet only") << 0;
    // Five bytes are the four-byte length of the first source's block and one byte of its content.
    QTest::newRow("within the sources") << 5;
}

void TestAnalyzeItemBlob::itemLoadOfBadBytesChangesNothing()
{
    QFETCH(int, cut);
    BuildItems();
    CAnalyzeItem *table = m_items->GetAnalyzeItem(1);
    // The widget is made before the load, so that a failed load has one it could wrongly touch;
    // the log is expected to be empty at the end.
    table->GetWidget(0);
    const QByteArray bytes = table->Save();
    const QByteArray sheet = table->CDataPropertyPack::Save();
    QByteArray bad;
    if (cut < 0) {
        // The shortened sheet gets a new, matching length and the rest of the item follows
        // unchanged. The framing is therefore sound, and only the sheet's content is three bytes
        // short.
        bad = CByteLayout().Block(sheet.left(sheet.size() - 3)).Bytes() + bytes.mid(4 + sheet.size());
    } else {
        // After the sheet, key, type and count: cut bytes of the sources.
        bad = bytes.left(4 + sheet.size() + 24 + cut);
    }
    const QStringList before = ItemListing(*m_items);
    QVERIFY(!table->Load(bad, 1.7));
    QCOMPARE(table->Save(), bytes);
    QCOMPARE(ItemListing(*m_items), before);
    QVERIFY(static_cast<CTestAnalyzeItem *>(table)->widgetLog.isEmpty());
}

void TestAnalyzeItemBlob::everyCutPointChangesNothing()
{
    BuildItems();
    const QByteArray items = m_items->SaveAnalyzeItems();
    const QByteArray filters = m_filters->SaveDataFilters();
    const QStringList before = ItemListing(*m_items);
    QSignalSpy created(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
    QSignalSpy deleted(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    // Cuts must stay below the full size, because the whole array loads and would fail the check.
    for (int cut : CutPoints(items.size(), 200, 200, 7)) {
        QVERIFY2(!m_items->LoadAnalyzeItems(items.left(cut), 1.7), qPrintable(QString::number(cut)));
        // Checked at each cut: a load that made items and took them back on failure would leave
        // the same listing but not silent signals.
        QCOMPARE(created.count() + deleted.count(), 0);
    }
    QCOMPARE(ItemListing(*m_items), before);
    QCOMPARE(m_items->SaveAnalyzeItems(), items);
    QCOMPARE(m_filters->SaveDataFilters(), filters);
}

void TestAnalyzeItemBlob::forgedArraysChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A complete record of 32 bytes: type 8, reference block 20, and the four-byte length of an
    // empty data block.
    const QByteArray record = CByteLayout().I64(0).Block(Reference(0, 1)).Block(QByteArray()).Bytes();
    QTest::newRow("negative count") << CByteLayout().I64(-1).Bytes();
    // A size check that multiplied count by record size would wrap: 2^62 times 32 is 2^67, which
    // is 0 in 64 bits.
    QTest::newRow("count of 2^62") << CByteLayout().I64(qint64(1) << 62).Bytes();
    // The first record is whole, so nothing may be applied before the entire array has been read.
    QTest::newRow("count beyond the records") << (CByteLayout().I64(2).Bytes() + record);
    // The length is 15 below the largest 32-bit int, so adding it to the 20 bytes already read
    // would overflow one.
    QTest::newRow("reference length beyond the bytes")
        << CByteLayout().I64(1).I64(0).U32(0x7FFFFFF0).Bytes();
    // Read as a signed 32-bit number this length is -16, which a plain "greater than what is left"
    // test would let through.
    QTest::newRow("data length beyond the bytes")
        << CByteLayout().I64(1).I64(0).Block(Reference(0, 1)).U32(0xFFFFFFF0).Bytes();
    // The size is given explicitly, since the text starts with a zero byte and would otherwise
    // count as empty.
    QTest::newRow("no count") << QByteArray("\x00\x00\x00", 3);
}

void TestAnalyzeItemBlob::forgedArraysChangeNothing()
{
    QFETCH(QByteArray, bytes);
    // The load needs listed items to lose; in an empty manager, clearing before checking would go
    // unnoticed.
    BuildItems();
    const QByteArray items = m_items->SaveAnalyzeItems();
    QSignalSpy created(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
    QVERIFY(!m_items->LoadAnalyzeItems(bytes, 1.7));
    QCOMPARE(m_items->SaveAnalyzeItems(), items);
    QCOMPARE(created.count(), 0);
}

void TestAnalyzeItemBlob::unknownTypesAreSkipped_data()
{
    QTest::addColumn<qint64>("type");
    QTest::newRow("work table alone") << qint64(7);
    QTest::newRow("unset") << qint64(8);
    QTest::newRow("negative") << qint64(-3);
    // Cut down to a 32-bit int, 2^40 is 0, the type of a custom table, so narrowing before the
    // range check would make an item.
    QTest::newRow("beyond int") << (qint64(1) << 40);
    QTest::newRow("kind without maker") << qint64(1);
}

void TestAnalyzeItemBlob::unknownTypesAreSkipped()
{
    QFETCH(qint64, type);
    // An empty maker leaves this kind with nothing to create it, which the last data row depends
    // on.
    m_items->SetItemMaker(AnalyzeItem_FluxIntegration, CAnalyzeItemManager::ItemMaker());
    BuildItems();
    const QByteArray items = m_items->SaveAnalyzeItems();
    const QStringList before = ItemListing(*m_items);
    // The listed items' records and one of a kind nothing can make.
    QByteArray forged = CByteLayout().I64(m_items->GetAnalyzeItems().size() + 1).Bytes() + items.mid(8);
    forged += CByteLayout().I64(type).Block(Reference(type, 999)).Block(m_items->GetAnalyzeItem(1)->Save()).Bytes();
    QSignalSpy created(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
    // Skipping a record is not a failure: the other three still load onto their items.
    QVERIFY(m_items->LoadAnalyzeItems(forged, 1.7));
    QCOMPARE(created.count(), 0);
    QCOMPARE(ItemListing(*m_items), before);
}

void TestAnalyzeItemBlob::reloadsReachTheManager()
{
    BuildItems();
    // This function and the restoring one below take no manager, so the comparison shows that they
    // reach the one made in init().
    const QByteArray saved = SaveAnalyzeItemBytes();
    QCOMPARE(saved, m_items->SaveAnalyzeItems());
    const QStringList before = ItemListing(*m_items);
    // The chart and its work table stay listed, so the restore updates those two in place and has
    // to make only the table.
    m_items->DeleteAnalyzeItem(1);
    RestoreAnalyzeItemBytes(saved, 1.7);
    FlushDeferredDeletes();
    // The table comes back under a new id, after the chart and its table.
    QCOMPARE(ItemListing(*m_items).size(), 3);
    // Sections 1 and 2 of a line are type and key. The id in section 0 is left out because the
    // table gets a new one.
    QCOMPARE(ItemListing(*m_items).last().section(QLatin1Char(' '), 1, 2), before.first().section(QLatin1Char(' '), 1, 2));
}

QTEST_MAIN(TestAnalyzeItemBlob)
#include "tst_analyzeitemblob.moc"
