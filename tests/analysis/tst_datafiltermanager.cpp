// The filter manager as the owner of every filter: the ids it gives, the
// lookups, deletion and its signal, the relays of the filters' signals, and
// the seams it installs for the filters, the data sources and reloads.

#include "analysis/filters/datafiltermanager.h"
#include "core/analysisstate.h"
#include "core/dataproperty.h"
#include "datafilterdoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// A registered filter of the test kind.
CTableDataFilter *AddFilter(DataFilterType_e type = DataFilter_Flux)
{
    // The last argument makes the constructor register the filter with the installed registry, so
    // a manager must exist by then. The returned pointer is only borrowed: the manager deletes the
    // filter.
    return new CTableDataFilter(1, type, true);
}

QVector<qint64> Ids(const CDataFilterManager &manager)
{
    // The ids are copied into a separate vector, which lets ids() delete filters while it loops
    // over the result.
    QVector<qint64> ids;
    for (const CDataFilter *filter : manager.GetDataFilters())
        ids.append(filter->GetId());
    return ids;
}

QVector<qint64> DeletedIds(const QSignalSpy &spy)
{
    // Reads the first argument of each recorded emission, in the order of emission; for the
    // deletion signal that is the filter's id.
    QVector<qint64> ids;
    for (const QList<QVariant> &arguments : spy)
        ids.append(arguments.at(0).toLongLong());
    return ids;
}
} // namespace

class TestDataFilterManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ids();
    void addingAListedFilterChangesNothing();
    void deletion();
    void deletingAnUnknownIdStillSignals();
    void lookups();
    void relays();
    void relaysEndWithTheFilter();
    void lastReleaseDeletes();
    void destructionDeletesEveryFilter();
    void installsItsSeams();
    void dataSourcesFindTheirFilter();

private:
    // Made anew for each test, so ids start at 1 every time and no filter is carried over from one
    // test to the next.
    std::unique_ptr<CDataFilterManager> m_manager;
};

void TestDataFilterManager::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
}

void TestDataFilterManager::cleanup()
{
    // Resetting an empty pointer does nothing, so tests that already destroyed the manager
    // themselves need no special case.
    m_manager.reset();
}

void TestDataFilterManager::ids()
{
    for (int i = 0; i < 3; ++i)
        AddFilter();
    QCOMPARE(Ids(*m_manager), (QVector<qint64>{1, 2, 3}));
    m_manager->DeleteDataFilter(3);
    // A new id is one more than the highest id listed. With 3 deleted the highest is 2, so 3 is
    // given out again.
    QCOMPARE(AddFilter()->GetId(), qint64(3));
    m_manager->DeleteDataFilter(2);
    // Now 1 and 3 are listed, so the next id is 4: the gap at 2 is not filled.
    QCOMPARE(AddFilter()->GetId(), qint64(4));
    QCOMPARE(Ids(*m_manager), (QVector<qint64>{1, 3, 4}));
    // An empty list starts at 1 again.
    for (qint64 id : Ids(*m_manager))
        m_manager->DeleteDataFilter(id);
    QCOMPARE(AddFilter()->GetId(), qint64(1));
}

void TestDataFilterManager::addingAListedFilterChangesNothing()
{
    AddFilter();
    CTableDataFilter *filter = AddFilter();
    // The constructor already added this filter. A second add must neither renumber nor list it
    // twice, and a null pointer is ignored.
    m_manager->AddDataFilter(filter);
    m_manager->AddDataFilter(nullptr);
    QCOMPARE(filter->GetId(), qint64(2));
    QCOMPARE(Ids(*m_manager), (QVector<qint64>{1, 2}));

    // Still one relay per signal.
    QSignalSpy relayed(m_manager.get(), &CDataFilterManager::SignalSampleDataChanged);
    emit filter->SignalSampleDataChanged(2);
    // A repeated connection would deliver the one emission twice.
    QCOMPARE(relayed.size(), 1);
}

void TestDataFilterManager::deletion()
{
    // A QPointer turns null when its object is destroyed, which lets the checks below tell a real
    // deletion from a mere removal from the list.
    QPointer<CTableDataFilter> first = AddFilter();
    QPointer<CTableDataFilter> second = AddFilter();
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    m_manager->DeleteDataFilter(1);
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(DeletedIds(deleted), (QVector<qint64>{1}));
    QCOMPARE(m_manager->GetDataFilter(1), nullptr);
    QCOMPARE(Ids(*m_manager), (QVector<qint64>{2}));
}

void TestDataFilterManager::deletingAnUnknownIdStillSignals()
{
    QPointer<CTableDataFilter> filter = AddFilter();
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    m_manager->DeleteDataFilter(42);
    // The signal carries the id that was asked for even though no filter had it, so a receiver
    // must cope with ids it does not know.
    QCOMPARE(DeletedIds(deleted), (QVector<qint64>{42}));
    QVERIFY(filter);
    QCOMPARE(Ids(*m_manager), (QVector<qint64>{1}));
}

void TestDataFilterManager::lookups()
{
    CTableDataFilter *flux = nullptr;
    CTableDataFilter *force = nullptr;
    {
        // The same key: only the type tells them apart.
        CFixedKeySource source(0x80000000u);
        // Both filters are made while the fixed key source is alive, so their references can
        // differ only by type. A lookup that compared the key alone would confuse them.
        flux = AddFilter(DataFilter_Flux);
        force = AddFilter(DataFilter_ForceIntegration);
    }
    QCOMPARE(m_manager->GetDataFilter(1), flux);
    QCOMPARE(m_manager->GetDataFilter(2), force);
    QCOMPARE(m_manager->GetDataFilter(3), nullptr);
    QCOMPARE(m_manager->GetDataFilter(-1), nullptr);
    QCOMPARE(m_manager->FindDataFilterByReference(force->GetReference()), force);
    QCOMPARE(m_manager->FindDataFilterByReference(flux->GetReference()), flux);
    // A reference has to match in full: its first twelve bytes find nothing, and neither does an
    // empty one.
    QCOMPARE(m_manager->FindDataFilterByReference(flux->GetReference().left(12)), nullptr);
    QCOMPARE(m_manager->FindDataFilterByReference(QByteArray()), nullptr);
}

void TestDataFilterManager::relays()
{
    AddFilter();
    // The second filter has id 2, the id written by hand into the emissions below.
    CTableDataFilter *filter = AddFilter();
    CDataFilterManager *manager = m_manager.get();
    using CountSignal = void (CDataFilterManager::*)(qint64, qint64);
    using ListSignal = void (CDataFilterManager::*)(qint64, const QVector<qint64> &);
    QSignalSpy count(manager, &CDataFilterManager::SignalSampleCountChanged);
    QSignalSpy data(manager, &CDataFilterManager::SignalSampleDataChanged);
    QSignalSpy selection(manager, &CDataFilterManager::SignalSampleSelectionChanged);
    QSignalSpy selected(manager, &CDataFilterManager::SignalSampleSelected);
    // The signal has two overloads, one for a single sample and one for a list, so the cast is
    // needed to pick which one the spy records.
    QSignalSpy visibleOne(manager, CountSignal(&CDataFilterManager::SignalSampleVisibleChanged));
    QSignalSpy visibleList(manager, ListSignal(&CDataFilterManager::SignalSampleVisibleChanged));
    QSignalSpy parameter(manager, &CDataFilterManager::SignalPropertyParameterChanged);

    // The signals are emitted directly, without changing the filter, so each count below reflects
    // the relay alone.
    emit filter->SignalSampleCountChanged(2, 9);
    emit filter->SignalSampleDataChanged(2);
    emit filter->SignalSampleSelectionChanged(2, 4, 11);
    emit filter->SignalSampleSelected(2, {1, 3}, 12);
    emit filter->SignalSampleVisibleChanged(2, qint64(5));
    emit filter->SignalSampleVisibleChanged(2, QVector<qint64>{0, 6});
    emit filter->SignalPropertyParameterChanged(2, QStringLiteral("Color"), QStringLiteral("Value"));
    emit filter->SignalMouseClickReceiver(filter);

    QCOMPARE(count.size(), 1);
    QCOMPARE(count.at(0), (QList<QVariant>{qint64(2), qint64(9)}));
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.at(0), (QList<QVariant>{qint64(2)}));
    QCOMPARE(selection.size(), 1);
    QCOMPARE(selection.at(0), (QList<QVariant>{qint64(2), qint64(4), qint64(11)}));
    QCOMPARE(selected.size(), 1);
    // The list argument is taken out of its QVariant by type before it is compared with the
    // samples.
    QCOMPARE(selected.at(0).at(1).value<QVector<qint64>>(), (QVector<qint64>{1, 3}));
    QCOMPARE(selected.at(0).at(2).toLongLong(), qint64(12));
    QCOMPARE(visibleOne.size(), 1);
    // Each overload reaches only its own counterpart: the single sample 5 lands here and the list
    // of 0 and 6 in the other spy.
    QCOMPARE(visibleOne.at(0), (QList<QVariant>{qint64(2), qint64(5)}));
    QCOMPARE(visibleList.size(), 1);
    QCOMPARE(visibleList.at(0).at(1).value<QVector<qint64>>(), (QVector<qint64>{0, 6}));
    QCOMPARE(parameter.size(), 1);
    QCOMPARE(parameter.at(0), (QList<QVariant>{qint64(2), QStringLiteral("Color"), QStringLiteral("Value")}));
    // The pick request goes to the main window only.
    QCOMPARE(manager->metaObject()->indexOfSignal("SignalMouseClickReceiver(IMouseClickReceiver*)"), -1);

    // A filter's own operations reach the relays too.
    filter->AddColumn(0, QStringLiteral("A"), {1, 2});
    // The table needs two samples so that sample 1, selected next, exists.
    filter->SetTable(2);
    filter->SetSampleSelected(1, true, 8);
    QCOMPARE(selection.size(), 2);
    // The arguments are the filter's id, the sample and the 8 handed to SetSampleSelected, which
    // passes through unchanged.
    QCOMPARE(selection.at(1), (QList<QVariant>{qint64(2), qint64(1), qint64(8)}));
}

void TestDataFilterManager::relaysEndWithTheFilter()
{
    CTableDataFilter *filter = AddFilter();
    QSignalSpy data(m_manager.get(), &CDataFilterManager::SignalSampleDataChanged);
    // False takes the relays of this filter away while the filter itself stays listed.
    m_manager->ConnectDataFilter(filter, false);
    emit filter->SignalSampleDataChanged(1);
    QVERIFY(data.isEmpty());
    m_manager->ConnectDataFilter(filter, true);
    emit filter->SignalSampleDataChanged(1);
    // Only the emission after reconnecting arrives; the one sent in between is not made up for.
    QCOMPARE(data.size(), 1);
}

void TestDataFilterManager::lastReleaseDeletes()
{
    QPointer<CTableDataFilter> filter = AddFilter();
    filter->IncrementUseCount();
    filter->IncrementUseCount();
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    filter->Release();
    // One of the two uses is left, so the filter must survive the first release.
    QVERIFY(filter);
    filter->Release();
    QVERIFY(!filter);
    // The last release goes through the manager, which is why its deletion signal is seen with id
    // 1.
    QCOMPARE(DeletedIds(deleted), (QVector<qint64>{1}));
}

void TestDataFilterManager::destructionDeletesEveryFilter()
{
    QPointer<CTableDataFilter> first = AddFilter();
    QPointer<CTableDataFilter> second = AddFilter();
    QSignalSpy deleted(m_manager.get(), &CDataFilterManager::SignalDataFilterDeleted);
    m_manager.reset();
    QVERIFY(!first);
    QVERIFY(!second);
    // The signals are sent while the manager is being destroyed, so the deletions must run in its
    // own destructor, where its connections still exist. The filters go in the order of the list.
    QCOMPARE(DeletedIds(deleted), (QVector<qint64>{1, 2}));
}

void TestDataFilterManager::installsItsSeams()
{
    // The cast turns the manager into the interface pointer the getter returns, so that both sides
    // compare as the same type.
    QCOMPARE(GetDataFilterRegistry(), static_cast<IDataFilterRegistry *>(m_manager.get()));
    QCOMPARE(GetDataFilterLookup(), static_cast<IDataFilterLookup *>(m_manager.get()));
    QVERIFY(GetDataFilterStore());
    AddFilter();
    // The free function reaches the manager through the installed store, so both ways must yield
    // the same bytes.
    QCOMPARE(SaveDataFilterBytes(), m_manager->SaveDataFilters());
    QCOMPARE(GetDataFilterLookup()->GetDataFilter(1), m_manager->GetDataFilter(1));

    m_manager.reset();
    // The manager takes its seams back when it goes; a seam left behind would point to a destroyed
    // object.
    QCOMPARE(GetDataFilterRegistry(), nullptr);
    QCOMPARE(GetDataFilterLookup(), nullptr);
    QCOMPARE(GetDataFilterStore(), nullptr);
    // Filters made now register nowhere.
    CTableDataFilter loose(1, DataFilter_Flux, true);
    QCOMPARE(loose.GetId(), qint64(-1));
}

void TestDataFilterManager::dataSourcesFindTheirFilter()
{
    AddFilter();
    // The second filter gets id 2, so a source that kept its initial -1 or took the first filter
    // would be caught.
    CTableDataFilter *filter = AddFilter();
    filter->AddColumn(3, QStringLiteral("C"), {});
    CDataSource source(-1, filter->GetId());
    source.SetIdList({3}, 0);
    const QByteArray saved = source.Save();

    CDataSource reloaded(-1, -1);
    QVERIFY(reloaded.Load(saved, 1.7));
    // The source was created without a filter; loading takes the id from the bytes and finds
    // filter 2 through the installed lookup.
    QCOMPARE(reloaded.GetDataFilterId(), qint64(2));
    QCOMPARE(reloaded.GetIdLists(), (QVector<QVector<qint64>>{{3}}));

    m_manager->DeleteDataFilter(2);
    CDataSource orphan(-1, 5);
    // The same bytes now name a filter that is gone. Loading fails and also clears the 5 the
    // source began with, so it does not keep pointing to an unrelated filter.
    QVERIFY(!orphan.Load(saved, 1.7));
    QCOMPARE(orphan.GetDataFilterId(), qint64(-1));
}

QTEST_MAIN(TestDataFilterManager)
#include "tst_datafiltermanager.moc"
