// The saved array of every filter: its layout against hand-laid fixtures, a
// restore into a manager that holds the same, other or no filters, how a
// record's viewer, simulation and item are found again, the restore of the
// tabular filter, and arrays that are cut off or forged, which must change
// nothing.

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/tabulardatafilter.h"
#include "bytelayout.h"
#include "core/analysisstate.h"
#include "core/dataproperty.h"
#include "cutprefixes.h"
#include "datafilterdoubles.h"
#include "logitemdoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
const qint64 kBlobViewer = 7;
// The expected listings below spell this id as a literal 4, so a change here has to be made there
// too. kBlobItem + 1 serves oneFilter() as an id under which the simulation holds no item, so
// init() must not add a log there.
const qint64 kBlobItem = 4;
// The key that the fixed source value gives.
const quint32 kKeyValue = 0x80000000u;
// 0x80000000 is half of 2^32, so the key is half of 0x7FFFFFFF: 1073741823.5, rounded down to
// 1073741823.
const qint64 kKey = 0x3FFFFFFF;

// The name counts in the lookup: a reference with the right id 4 but the name "Forces" finds no
// item in unresolvedRecordsAreSkipped().
QByteArray ItemReference(qint64 itemId, const QString &name)
{
    return CByteLayout().I64(itemId).I64(7).Text(name).Bytes();
}

// These 16 bytes tie a record to a live filter. If no live filter has this type and key, the load
// tries to build a new one, which the tests provoke with made-up keys such as 5.
QByteArray FilterReference(qint64 type, qint64 key)
{
    return CByteLayout().I64(type).I64(key).Bytes();
}

// The manager's filters, each as id, type, viewer, simulation and item.
QStringList Listing(const CDataFilterManager &manager)
{
    // Lines keep the order of the manager's list, so comparing two listings checks the order as
    // well. State inside a filter, such as its ranges or name, does not show here and needs a
    // check of its own.
    QStringList lines;
    for (const CDataFilter *filter : manager.GetDataFilters()) {
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(filter->GetId())
                     .arg(filter->GetType())
                     .arg(filter->GetViewerId())
                     .arg(filter->GetSimulationId())
                     .arg(filter->GetItemId());
    }
    return lines;
}

// A record of the container around the filter's own bytes.
CByteLayout &Record(CByteLayout &layout, qint64 type, qint64 viewer, const QByteArray &simulation,
                    const QByteArray &item, const QByteArray &reference, const QByteArray &data)
{
    // The order of these calls is the stored layout: two 64-bit numbers, then four blocks, each
    // led by its 32-bit length. The shortest record, with four empty blocks, therefore takes 8 + 8
    // + 4 * 4 = 32 bytes. The layout passed in is extended and returned, so a caller that starts
    // from a temporary has to take Bytes() in the same statement.
    return layout.I64(type).I64(viewer).Block(simulation).Block(item).Block(reference).Block(data);
}

// Makes filters of the test kind again from records whose simulation and
// viewer were found.
SDataFilterRestorer TableRestorer()
{
    // The false means that no item is needed, so a record with an empty item reference still
    // reaches the maker. The maker sets only the simulation and the viewer, which leaves the item
    // id of the new filter at -1.
    return {false, [](const SDataFilterSource &source) -> CDataFilter * {
                auto *filter = new CTableDataFilter(source.simulationId, DataFilter_Flux, true);
                filter->SetViewerId(source.viewerId);
                return filter;
            }};
}
} // namespace

// Tests create filters with plain new, after which they appear in the list of m_manager and are
// deleted by it. A typical test saves the array, changes or deletes filters, loads the array again
// and then compares listings, pointers and deletion signals. Ids start at 1 and are given out
// again after a deletion, which the expected listings rely on.
class TestDataFilterBlob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyManager();
    void oneFilter_data();
    void oneFilter();
    void saveIndexesFollowTheList();
    void reloadInPlace();
    void tabularFilterIsRestored();
    void tabularFilterFollowsAReopenedSimulation();
    void unresolvedRecordsAreSkipped_data();
    void unresolvedRecordsAreSkipped();
    void viewerIdsAreMapped();
    void kindsWithoutRestorerAreSkipped();
    void restorerConditions_data();
    void restorerConditions();
    void filtersNotNamedAreDeleted();
    void dataThatDoesNotLoadDeletesTheFilter();
    void everyCutPointChangesNothing();
    void forgedArraysChangeNothing_data();
    void forgedArraysChangeNothing();
    void unknownTypesAreSkipped_data();
    void unknownTypesAreSkipped();
    void reloadsReachTheManager();

private:
    CTabularDataFilter *AddTabular();
    // Two filters whose whole array the cut and forged tests start from.
    QByteArray TwoFilterArray();

    // Members are destroyed in reverse order of declaration, which would take the simulation away
    // first. cleanup() resets both by hand to get the opposite order.
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_wing;
};

// Qt Test runs this before each test function and each data row, so ids start at 1 again every
// time. The manager has to exist before a test creates its first filter.
void TestDataFilterBlob::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    m_wing = std::make_unique<COpenLogSimulation>(QStringLiteral("Wing"), "wing run", kBlobViewer);
    m_wing->AddLog(kBlobItem, QStringLiteral("Convergence"));
}

// The manager goes first and takes its filters with it while the simulation they refer to is still
// there.
void TestDataFilterBlob::cleanup()
{
    m_manager.reset();
    m_wing.reset();
}

// Nothing here passes the filter to the manager, yet the manager lists and deletes it, so the
// caller must not delete the result. A caller whose filter may vanish in a load should hold it in
// a QPointer, because a plain pointer would dangle.
CTabularDataFilter *TestDataFilterBlob::AddTabular()
{
    return new CTabularDataFilter(kBlobViewer, m_wing->id, kBlobItem);
}

// Besides returning the bytes, this leaves both filters live and a restorer set for the second
// kind. The tabular filter is record 0 and the table filter record 1. With both kinds restorable,
// a refusal of altered bytes comes from the bytes themselves.
QByteArray TestDataFilterBlob::TwoFilterArray()
{
    CTabularDataFilter *tabular = AddTabular();
    tabular->SetColumnRange(1, QPointF(0.0, 1.0));
    tabular->KeepSamples({0, 2}, false);
    CTableDataFilter *table = new CTableDataFilter(m_wing->id, DataFilter_Flux, true);
    table->SetViewerId(kBlobViewer);
    m_manager->SetRestorer(DataFilter_Flux, TableRestorer());
    return m_manager->SaveDataFilters();
}

void TestDataFilterBlob::emptyManager()
{
    // An array starts with a 64-bit record count, so no filters give eight zero bytes and nothing
    // after them.
    QCOMPARE(m_manager->SaveDataFilters(), QByteArray(8, '\0'));
    // Loading it into a manager with filters deletes them all.
    QPointer<CTabularDataFilter> filter = AddTabular();
    QVERIFY(m_manager->LoadDataFilters(QByteArray(8, '\0'), {kBlobViewer}, {kBlobViewer}, 1.7));
    // QPointer turns null when its object is destroyed, so this proves the deletion and not just
    // the removal from the list.
    QVERIFY(!filter);
    QVERIFY(m_manager->GetDataFilters().isEmpty());
}

void TestDataFilterBlob::oneFilter_data()
{
    QTest::addColumn<bool>("tabular");
    QTest::addColumn<bool>("open");

    QTest::newRow("log table of an open simulation") << true << true;
    QTest::newRow("no open simulation") << false << false;
    QTest::newRow("simulation without such an item") << false << true;
}

// The expected array is laid by hand around the filter's own bytes. The row without a simulation
// and the row without a matching item differ in one block only: the simulation reference is empty
// in the first and "wing run" in the second, while the item reference is empty in both.
void TestDataFilterBlob::oneFilter()
{
    QFETCH(bool, tabular);
    QFETCH(bool, open);

    // A filter draws its key while it is constructed, so the fixed source has to be in place
    // before either filter is created.
    CFixedKeySource source(kKeyValue);
    CDataFilter *filter = nullptr;
    CByteLayout expected;
    expected.I64(1);
    if (tabular) {
        filter = AddTabular();
        filter->SetColumnRange(0, QPointF(1.0, 2.0));
        // The save writes the position first; the filter's bytes carry it.
        filter->SetSaveIndex(0);
        const QByteArray data = filter->Save();
        Record(expected, 6, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
               FilterReference(6, kKey), data);
    } else {
        // No open simulation has the id 99, and the open one holds no item 5. Saving still
        // succeeds in both cases and writes an empty block for what was not found.
        auto *table = new CTableDataFilter(open ? m_wing->id : 99, DataFilter_ForceIntegration, true);
        table->SetViewerId(2);
        table->SetItemId(kBlobItem + 1);
        filter = table;
        filter->SetSaveIndex(0);
        Record(expected, 5, 2, open ? QByteArray("wing run") : QByteArray(""), "", FilterReference(5, kKey),
               filter->Save());
    }
    // Index 0 was set only to build the expected bytes. Going back to -1 makes the last check
    // prove that SaveDataFilters() assigns the index itself.
    filter->SetSaveIndex(-1);
    QCOMPARE(m_manager->SaveDataFilters(), expected.Bytes());
    QCOMPARE(filter->GetSaveIndex(), qint64(0));
}

// The index is the position in the list at the time of saving and not derived from the id: once
// the first of three filters is gone, those with ids 2 and 3 get 0 and 1.
void TestDataFilterBlob::saveIndexesFollowTheList()
{
    CTabularDataFilter *first = AddTabular();
    CTabularDataFilter *second = AddTabular();
    CTabularDataFilter *third = AddTabular();
    m_manager->DeleteDataFilter(first->GetId());
    m_manager->SaveDataFilters();
    QCOMPARE(second->GetSaveIndex(), qint64(0));
    QCOMPARE(third->GetSaveIndex(), qint64(1));
}

// A record whose reference matches a live filter is loaded into that same object, so pointers and
// ids held elsewhere stay valid.
void TestDataFilterBlob::reloadInPlace()
{
    // This filter is only there so that the one under test is second in the list and has id 2.
    AddTabular();
    CTabularDataFilter *filter = AddTabular();
    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Saved"));
    filter->SetColumnRange(1, QPointF(0.0, 1.0));
    const QByteArray saved = m_manager->SaveDataFilters();

    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Edited"));
    filter->SetColumnRange(1, QPointF(2.0, 1.0));
    // The count goes to 1 here so that the 0 at the end can only come from the load.
    filter->IncrementUseCount();
    const QStringList before = Listing(*m_manager);
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));

    QVERIFY(deleted.isEmpty());
    QCOMPARE(Listing(*m_manager), before);
    QCOMPARE(m_manager->GetDataFilter(2), filter);
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Saved"));
    QCOMPARE(filter->GetRangeFilterColumnIds(), (QVector<qint64>{1}));
    // The analysis items count their uses again when they load.
    QCOMPARE(filter->GetUseCount(), qint64(0));
}

// The key outlives the id. The saved filter had id 1, which the filter added after the deletion
// takes over; the restored one is made while that filter still lives and gets id 2. The data
// source saved against id 1 must then resolve to id 2.
void TestDataFilterBlob::tabularFilterIsRestored()
{
    CTabularDataFilter *filter = AddTabular();
    filter->SetColumnRange(1, QPointF(0.0, 1.0));
    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Residuals"));
    const QByteArray reference = filter->GetReference();
    // The source is saved while the filter is still live, and its bytes are kept until the
    // restored filter can be looked up.
    CDataSource source(-1, filter->GetId());
    source.SetIdList({1}, 0);
    const QByteArray sourceBytes = source.Save();
    const QByteArray saved = m_manager->SaveDataFilters();
    m_manager->DeleteDataFilter(filter->GetId());
    AddTabular();

    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    // The filter that was not named went; the saved one came back anew.
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("2 6 %1 %2 4").arg(kBlobViewer).arg(m_wing->id)}));
    auto *restored = qobject_cast<CTabularDataFilter *>(m_manager->GetDataFilter(2));
    QVERIFY(restored);
    QCOMPARE(restored->GetReference(), reference);
    QCOMPARE(restored->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Residuals"));
    QCOMPARE(restored->GetPropertyString(QStringLiteral("ItemName"), QString()), QStringLiteral("Convergence"));
    QCOMPARE(restored->GetRangeFilterColumnIds(), (QVector<qint64>{1}));
    QCOMPARE(restored->GetColumnValues(-17, true), (QVector<double>{1, 3}));

    // A table that read the filter finds it again.
    CDataSource reloaded(-1, -1);
    QVERIFY(reloaded.Load(sourceBytes, 1.7));
    QCOMPARE(reloaded.GetDataFilterId(), qint64(2));
    QCOMPARE(reloaded.GetIdLists(), (QVector<QVector<qint64>>{{1}}));
}

// The column is found again by what it is and not by its number: the range was set on column 1 and
// comes back on column 0.
void TestDataFilterBlob::tabularFilterFollowsAReopenedSimulation()
{
    CTabularDataFilter *filter = AddTabular();
    filter->SetColumnRange(1, QPointF(0.0, 0.2));
    const QByteArray saved = m_manager->SaveDataFilters();
    m_manager->DeleteDataFilter(filter->GetId());

    // Reopened: another simulation id, the log under another item id and
    // with its columns moved.
    m_wing.reset();
    COpenLogSimulation other(QStringLiteral("Other"), "other run", kBlobViewer);
    COpenLogSimulation wing(QStringLiteral("Wing"), "wing run", kBlobViewer);
    CTestLogItem *log = wing.AddLog(kBlobItem, QStringLiteral("Convergence"));
    // Each inner list is a row. Of the residuals 0.5 and 0.1 only the second lies in the range 0
    // to 0.2, so column 1 gives the single value 2.
    log->SetTable({"Residual", "Iteration"}, {{"0.5", "1"}, {"0.1", "2"}});
    QVERIFY(other.id != wing.id);

    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("1 6 %1 %2 4").arg(kBlobViewer).arg(wing.id)}));
    const CDataFilter *restored = m_manager->GetDataFilter(1);
    QCOMPARE(restored->GetRangeFilterColumnIds(), (QVector<qint64>{0}));
    QCOMPARE(restored->GetColumnValues(1, true), (QVector<double>{2}));
}

// Each row breaks one link of an otherwise complete record. Viewers are matched by position: in
// the second row viewer 7 sits at index 1 of the old list, but the new list ends after index 0.
void TestDataFilterBlob::unresolvedRecordsAreSkipped_data()
{
    QTest::addColumn<QVector<qint64>>("oldViewers");
    QTest::addColumn<QVector<qint64>>("newViewers");
    QTest::addColumn<QByteArray>("simulation");
    QTest::addColumn<QByteArray>("item");

    const QByteArray wing("wing run");
    const QByteArray log = ItemReference(kBlobItem, QStringLiteral("Convergence"));
    const QVector<qint64> viewers{kBlobViewer};
    QTest::newRow("viewer not listed") << QVector<qint64>{3} << QVector<qint64>{3} << wing << log;
    QTest::newRow("no new viewer at its place")
        << QVector<qint64>{3, kBlobViewer} << QVector<qint64>{3} << wing << log;
    QTest::newRow("new viewer -1") << viewers << QVector<qint64>{-1} << wing << log;
    QTest::newRow("simulation not open") << viewers << viewers << QByteArray("tail run") << log;
    QTest::newRow("no simulation reference") << viewers << viewers << QByteArray() << log;
    QTest::newRow("no such item") << viewers << viewers << wing
                                  << ItemReference(kBlobItem, QStringLiteral("Forces"));
    QTest::newRow("no item reference") << viewers << viewers << wing << QByteArray();
}

// An unresolved record is no error: the load returns true and goes on without it. The live filter
// is deleted as well, because the record carries the key 12345 and so does not name it.
void TestDataFilterBlob::unresolvedRecordsAreSkipped()
{
    QFETCH(QVector<qint64>, oldViewers);
    QFETCH(QVector<qint64>, newViewers);
    QFETCH(QByteArray, simulation);
    QFETCH(QByteArray, item);

    CTabularDataFilter *filter = AddTabular();
    CByteLayout array;
    // The data block is a real filter's bytes, so the skip can only come from the reference under
    // test.
    Record(array.I64(1), 6, kBlobViewer, simulation, item, FilterReference(6, 12345), filter->Save());
    QPointer<CTabularDataFilter> live = filter;
    QVERIFY(m_manager->LoadDataFilters(array.Bytes(), oldViewers, newViewers, 1.7));
    QVERIFY(m_manager->GetDataFilters().isEmpty());
    QVERIFY(!live);
}

// Viewer 7 is also present in the new list, at index 0. A load that kept the stored id would
// therefore list 7 where 9 is expected.
void TestDataFilterBlob::viewerIdsAreMapped()
{
    AddTabular();
    const QByteArray saved = m_manager->SaveDataFilters();
    m_manager->DeleteDataFilter(1);
    // The stored viewer sits second in the old list: the restored filter
    // takes the second new id.
    QVERIFY(m_manager->LoadDataFilters(saved, {2, kBlobViewer}, {kBlobViewer, 9}, 1.7));
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("1 6 9 %1 4").arg(m_wing->id)}));
}

// Whether a kind can be restored is decided at load time, so the same saved bytes give nothing,
// then a filter, then nothing again as the restorer is set and taken away. Tabular filters come
// back in these tests without any SetRestorer() call.
void TestDataFilterBlob::kindsWithoutRestorerAreSkipped()
{
    auto *table = new CTableDataFilter(m_wing->id, DataFilter_Flux, true);
    table->SetViewerId(kBlobViewer);
    const QByteArray saved = m_manager->SaveDataFilters();
    // This second filter gets its own key, so the saved record of the first does not name it.
    QPointer<CTableDataFilter> live = new CTableDataFilter(m_wing->id, DataFilter_Flux, true);
    m_manager->DeleteDataFilter(1);

    // No maker of the kind: the record is skipped, and the live filter of
    // that kind that it does not name goes.
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QVERIFY(m_manager->GetDataFilters().isEmpty());
    QVERIFY(!live);

    m_manager->SetRestorer(DataFilter_Flux, TableRestorer());
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("1 3 %1 %2 -1").arg(kBlobViewer).arg(m_wing->id)}));

    // An empty maker takes the kind out again.
    m_manager->DeleteDataFilter(1);
    m_manager->SetRestorer(DataFilter_Flux, SDataFilterRestorer());
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QVERIFY(m_manager->GetDataFilters().isEmpty());
}

void TestDataFilterBlob::restorerConditions_data()
{
    QTest::addColumn<bool>("needsItem");
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<bool>("made");

    QTest::newRow("item needed and found") << true << true << true;
    QTest::newRow("item needed, none") << true << false << false;
    QTest::newRow("simulation enough, no item") << false << false << true;
}

// The maker runs once when its conditions are met and not at all otherwise. Where the item is
// optional and missing, it receives the item id -1.
void TestDataFilterBlob::restorerConditions()
{
    QFETCH(bool, needsItem);
    QFETCH(bool, withItem);
    QFETCH(bool, made);

    auto *table = new CTableDataFilter(m_wing->id, DataFilter_Flux, true);
    table->SetViewerId(kBlobViewer);
    table->SetItemId(withItem ? kBlobItem : -1);
    const QByteArray saved = m_manager->SaveDataFilters();
    m_manager->DeleteDataFilter(1);

    QVector<qint64> items;
    // The maker stays in the manager and refers to a local list, so no load may follow once this
    // function has returned; cleanup() destroys the manager next.
    m_manager->SetRestorer(DataFilter_Flux, {needsItem, [&items](const SDataFilterSource &source) -> CDataFilter * {
                                                 items.append(source.itemId);
                                                 return new CTableDataFilter(source.simulationId, DataFilter_Flux,
                                                                             true);
                                             }});
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QCOMPARE(m_manager->GetDataFilters().size(), made ? 1 : 0);
    QCOMPARE(items, made ? QVector<qint64>{withItem ? kBlobItem : -1} : QVector<qint64>());
}

void TestDataFilterBlob::filtersNotNamedAreDeleted()
{
    CTabularDataFilter *kept = AddTabular();
    QPointer<CTabularDataFilter> dropped = AddTabular();
    // The second filter is deleted before the save, so the array names only the first one.
    m_manager->DeleteDataFilter(dropped->GetId());
    const QByteArray saved = m_manager->SaveDataFilters();
    dropped = AddTabular();
    QPointer<CTabularDataFilter> another = AddTabular();

    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    QVERIFY(m_manager->LoadDataFilters(saved, {kBlobViewer}, {kBlobViewer}, 1.7));
    QVERIFY(!dropped);
    QVERIFY(!another);
    QCOMPARE(m_manager->GetDataFilters(), (QVector<CDataFilter *>{kept}));
    // The spy was created after the earlier deletion, so the two signals belong to the two filters
    // that the array does not name.
    QCOMPARE(deleted.size(), 2);
}

// A record that is laid out correctly but holds unusable filter bytes costs only its own filter;
// the load still returns true and the first record takes effect. This differs from a broken array,
// which is refused as a whole.
void TestDataFilterBlob::dataThatDoesNotLoadDeletesTheFilter()
{
    CTabularDataFilter *first = AddTabular();
    QPointer<CTabularDataFilter> second = AddTabular();
    CByteLayout array;
    array.I64(3);
    Record(array, 6, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
           first->GetReference(), first->Save());
    Record(array, 6, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
           second->GetReference(), "not a filter");
    // A new filter whose bytes do not load goes as well.
    Record(array, 6, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
           FilterReference(6, 5), first->Save().left(20));
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    QVERIFY(m_manager->LoadDataFilters(array.Bytes(), {kBlobViewer}, {kBlobViewer}, 1.7));
    QVERIFY(!second);
    QCOMPARE(m_manager->GetDataFilters(), (QVector<CDataFilter *>{first}));
    // One signal is for the second filter and one for the filter that was made for key 5 and
    // dropped when its 20 bytes did not load.
    QCOMPARE(deleted.size(), 2);
}

// Some cuts leave the first record complete, and even then nothing of it may be applied. The load
// therefore has to check the whole array before it touches the first filter.
void TestDataFilterBlob::everyCutPointChangesNothing()
{
    const QByteArray saved = TwoFilterArray();
    const QStringList listing = Listing(*m_manager);
    const QByteArray before = m_manager->SaveDataFilters();
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    CCutPrefixes cuts(saved);
    // The loop stops one byte short of the full size, since the complete array would load.
    for (int size = 0; size < saved.size(); ++size) {
        QVERIFY2(!m_manager->LoadDataFilters(cuts.Prefix(size), {kBlobViewer}, {kBlobViewer}, 1.7),
                 qPrintable(QString::number(size)));
        // The listing is checked after each cut to show where a change began; the inner state of
        // the filters is compared once, through the saved bytes at the end.
        QCOMPARE(Listing(*m_manager), listing);
    }
    QVERIFY(deleted.isEmpty());
    QCOMPARE(m_manager->SaveDataFilters(), before);
}

void TestDataFilterBlob::forgedArraysChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray reference = FilterReference(6, 5);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("count beyond the bytes") << CByteLayout().I64(qint64(1) << 40).Bytes();
    // With 32 bytes for the shortest record, 2^59 records would need 2^64 bytes, which wraps to 0
    // in 64 bits. A size check that multiplies would let this count pass, so the count must be
    // compared in another way.
    QTest::newRow("huge count, one record")
        << Record(CByteLayout().I64(qint64(1) << 59), 6, kBlobViewer, "wing run", "", reference, "").Bytes();
    QTest::newRow("negative count") << CByteLayout().I64(-1).Bytes();
    QTest::newRow("two records promised, one there")
        << Record(CByteLayout().I64(2), 6, kBlobViewer, "wing run", "", reference, "").Bytes();
    // The length ends at offset 28, and 0x7FFFFFF0 + 28 exceeds the largest signed 32-bit number.
    // An end position computed in 32 bits would turn negative and look as if it were within the
    // array.
    QTest::newRow("array length beyond the bytes")
        << CByteLayout().I64(1).I64(6).I64(kBlobViewer).U32(0x7FFFFFF0u).Bytes();
    // The length says 5 while four bytes follow, the smallest possible overrun.
    QTest::newRow("data length one too many")
        << CByteLayout().I64(1).I64(6).I64(kBlobViewer).Block("").Block("").Block(reference).U32(5).Bytes() + "abcd";
}

void TestDataFilterBlob::forgedArraysChangeNothing()
{
    QFETCH(QByteArray, bytes);
    // Only the live filters are wanted here, so the returned array is dropped.
    TwoFilterArray();
    const QStringList listing = Listing(*m_manager);
    const QByteArray before = m_manager->SaveDataFilters();
    QVERIFY(!m_manager->LoadDataFilters(bytes, {kBlobViewer}, {kBlobViewer}, 1.7));
    QCOMPARE(Listing(*m_manager), listing);
    QCOMPARE(m_manager->SaveDataFilters(), before);
}

void TestDataFilterBlob::unknownTypesAreSkipped_data()
{
    QTest::addColumn<qint64>("type");

    QTest::newRow("intersecting line") << qint64(2);
    QTest::newRow("past the kinds") << qint64(9);
    QTest::newRow("negative") << qint64(-6);
    // The value is 2^32 + 6. Cut down to 32 bits it would read as 6, the tabular kind, and a
    // filter would be restored by mistake.
    QTest::newRow("beyond 32 bits, low bits a kind") << (qint64(1) << 32 | 6);
}

void TestDataFilterBlob::unknownTypesAreSkipped()
{
    QFETCH(qint64, type);
    CTabularDataFilter *filter = AddTabular();
    CByteLayout array;
    array.I64(2);
    // Viewer, simulation, item and data of this record are all good, so the type alone makes the
    // load skip it. The second record names the live filter and shows that reading goes on after
    // the skip.
    Record(array, type, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
           FilterReference(type, 5), filter->Save());
    Record(array, 6, kBlobViewer, "wing run", ItemReference(kBlobItem, QStringLiteral("Convergence")),
           filter->GetReference(), filter->Save());
    QVERIFY(m_manager->LoadDataFilters(array.Bytes(), {kBlobViewer}, {kBlobViewer}, 1.7));
    QCOMPARE(m_manager->GetDataFilters(), (QVector<CDataFilter *>{filter}));
}

// These free functions take no manager, yet they work on m_manager, so creating a manager is
// enough to make it the one they reach.
void TestDataFilterBlob::reloadsReachTheManager()
{
    CTabularDataFilter *filter = AddTabular();
    const QByteArray saved = SaveDataFilterBytes();
    QCOMPARE(saved, m_manager->SaveDataFilters());
    m_manager->DeleteDataFilter(filter->GetId());

    // The reload of a simulation hands the viewer list as old and new ids.
    RestoreDataFilterBytes(saved, QList<qint64>{kBlobViewer}, 1.7);
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("1 6 %1 %2 4").arg(kBlobViewer).arg(m_wing->id)}));
    // Nothing to restore: the filters stay.
    RestoreDataFilterBytes(QByteArray(), QList<qint64>{kBlobViewer}, 1.7);
    // An empty array means that there is nothing to restore and leaves the filter alone, unlike
    // the eight zero bytes of a saved empty manager, which delete all filters.
    QCOMPARE(m_manager->GetDataFilters().size(), 1);
    // Through the store directly, the viewer lists converted in order.
    m_manager->DeleteDataFilter(1);
    // Viewer 7 is at index 1 of the old list and so becomes 5. Had the order been lost in the
    // conversion, the listing would show another viewer.
    GetDataFilterStore()->LoadDataFilters(saved, QList<qint64>{2, kBlobViewer}, QList<qint64>{kBlobViewer, 5}, 1.7);
    QCOMPARE(Listing(*m_manager), (QStringList{QStringLiteral("1 6 5 %1 4").arg(m_wing->id)}));
}

QTEST_MAIN(TestDataFilterBlob)
#include "tst_datafilterblob.moc"
