// The flux, force integration and force distribution tables fed by dropped
// surfaces: one filter and source per simulation and view, every column of
// the filter, one evaluation per drop, the simulation's preparation of each
// new filter, the refused drags and the properties hidden from the dock.

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/integratingdatafilter.h"
#include "analysis/integrationtableitems.h"
#include "frame/framedocumenthost.h"
#include "integrationdropdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{
// The two viewer ids differ, so m_wing and m_tail are unlike each other in both simulation and
// view.
const qint64 kIntegrationTableItemsTableViewer = 41;
const qint64 kOtherTableViewer = 42;

// Returns a bare pointer the caller must not delete: the new table registers with the
// CAnalyzeItemManager, which owns it. Call it only between init() and cleanup(), while that
// manager exists. Any type other than the first two cases yields the force distribution table.
CTableItem *MakeIntegrationTable(int type)
{
    switch (type) {
    case AnalyzeItem_FluxIntegration:
        return new CFluxItem;
    case AnalyzeItem_ForceIntegration:
        return new CForceIntegrationItem;
    default:
        return new CForceDistributionTableItem;
    }
}

bool HiddenFromDock(const CDataProperty &property)
{
    // The false is the fallback, so a property without the flag counts as visible and fails the
    // checks that use this.
    return property.GetBool(QStringLiteral("IsHiddenData"), false);
}
} // namespace

class TestIntegrationTableItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kinds_data();
    void kinds();
    void oneFilterPerSimulationAndView_data();
    void oneFilterPerSimulationAndView();
    void surfaceDroppedTwiceIsEvaluatedOnce();
    void drags_data();
    void drags();
    void dockSeesNoColumnSettings();
    void goneFilterGivesEmptyColumns();

private:
    // The returned pointer is not owned by the caller. It stays valid until cleanup(), even when
    // m_surfaces grows, because the vector holds unique_ptrs and only those move.
    CCountingSurface *AddSurface(const COpenPreparingSimulation &simulation, qint64 itemId, bool scalar = true);
    // Gives null when the source's filter is not an integrating one, so callers verify the result
    // before using it.
    CIntegratingDataFilter *FilterOfSource(const CAnalyzeItem &item, int index) const;

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<COpenPreparingSimulation> m_wing;
    std::unique_ptr<COpenPreparingSimulation> m_tail;
    std::vector<std::unique_ptr<CCountingSurface>> m_surfaces;
};

void TestIntegrationTableItems::initTestCase()
{
    // The host is a member installed by address, once for the whole run, so it outlives each test
    // function and data row.
    DocumentHost::Install(&m_host);
}

// Qt Test runs this before every data row, so filters, tables and the lists of prepared filters
// start empty each time. The filter manager comes first because the item manager is built on its
// pointer.
void TestIntegrationTableItems::init()
{
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_wing = std::make_unique<COpenPreparingSimulation>("wing", kIntegrationTableItemsTableViewer);
    m_tail = std::make_unique<COpenPreparingSimulation>("tail", kOtherTableViewer);
}

void TestIntegrationTableItems::cleanup()
{
    // The order matters: the item manager goes before the filter manager whose pointer it was
    // given, and surfaces and simulations outlast both. Tables made by a test are deleted here.
    m_items.reset();
    m_filters.reset();
    m_surfaces.clear();
    m_tail.reset();
    m_wing.reset();
}

CCountingSurface *TestIntegrationTableItems::AddSurface(const COpenPreparingSimulation &simulation, qint64 itemId,
                                                        bool scalar)
{
    // The surface takes simulation id and viewer from the simulation passed in, which decides the
    // filter a drop of it leads to.
    m_surfaces.push_back(std::make_unique<CCountingSurface>(simulation.id, simulation.viewer, itemId, scalar, true));
    return m_surfaces.back().get();
}

CIntegratingDataFilter *TestIntegrationTableItems::FilterOfSource(const CAnalyzeItem &item, int index) const
{
    return dynamic_cast<CIntegratingDataFilter *>(m_filters->GetDataFilter(item.GetDataSourceFilterId(index)));
}

void TestIntegrationTableItems::kinds_data()
{
    // Both columns are plain int, hence the casts in the rows: QFETCH needs exactly the type given
    // to addColumn.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("filterType");
    QTest::newRow("flux") << int(AnalyzeItem_FluxIntegration) << int(DataFilter_Flux);
    QTest::newRow("force integration") << int(AnalyzeItem_ForceIntegration) << int(DataFilter_ForceIntegration);
    QTest::newRow("force distribution") << int(AnalyzeItem_ForceDistributionTable)
                                        << int(DataFilter_ForceDistribution);
}

void TestIntegrationTableItems::kinds()
{
    QFETCH(int, type);
    QFETCH(int, filterType);
    CTableItem *item = MakeIntegrationTable(type);
    QCOMPARE(item->GetType(), type);
    QVERIFY(m_items->GetAnalyzeItem(item->GetId()) == item);
    // The table offers no filter types to choose from; its filter comes from the drop below.
    QVERIFY(item->GetSupportedDataFilterTypes().isEmpty());

    CCountingSurface *surface = AddSurface(*m_wing, 1);
    item->AddData({surface->GetSelectableId()}, 9);
    QCOMPARE(item->GetDataSourceCount(), qint64(1));
    CIntegratingDataFilter *filter = FilterOfSource(*item, 0);
    QVERIFY(filter);
    QCOMPARE(int(filter->GetType()), filterType);
    QCOMPARE(filter->GetSimulationId(), m_wing->id);
    QCOMPARE(filter->GetViewerId(), kIntegrationTableItemsTableViewer);
}

void TestIntegrationTableItems::oneFilterPerSimulationAndView_data()
{
    kinds_data();
}

void TestIntegrationTableItems::oneFilterPerSimulationAndView()
{
    QFETCH(int, type);
    // What a new filter announces when one surface is dropped on a table.
    QSignalSpy evaluations(m_filters.get(), &CDataFilterManager::SignalSampleDataChanged);
    // A throwaway table measures how many announcements one surface causes, so no fixed number is
    // assumed. If one surface gave 3, the two dropped together below must also give 3, not 6.
    MakeIntegrationTable(type)->AddData({AddSurface(*m_wing, 9)->GetSelectableId()}, 9);
    const int oneSurface = evaluations.count();
    QVERIFY(oneSurface >= 1);
    // Spy and prepared list are emptied so that what follows counts only the second table's
    // filter, not the one made for the measurement.
    evaluations.clear();
    m_wing->simulation->prepared.clear();

    CTableItem *item = MakeIntegrationTable(type);
    CCountingSurface *a = AddSurface(*m_wing, 1);
    CCountingSurface *b = AddSurface(*m_wing, 2);
    item->AddData({a->GetSelectableId(), b->GetSelectableId()}, 9);
    QCOMPARE(item->GetDataSourceCount(), qint64(1));
    CIntegratingDataFilter *first = FilterOfSource(*item, 0);
    QVERIFY(first);
    // Two surfaces, one evaluation: no more announcements than for one.
    QCOMPARE(evaluations.count(), oneSurface);
    QCOMPARE(a->integrations, 1);
    QCOMPARE(b->integrations, 1);
    // The source must list all the filter's columns. The next check keeps two empty lists from
    // passing as equal.
    QCOMPARE(item->GetDataSource(0).GetIdLists().value(0), first->GetColumnIds());
    QVERIFY(!first->GetColumnIds().isEmpty());
    QCOMPARE(item->GetColumnCount(), qint64(first->GetColumnIds().size()));
    QCOMPARE(m_wing->simulation->prepared, QVector<IForceDataFilter *>{first});

    // Another simulation: a second source and filter; the first stays as it is.
    CCountingSurface *c = AddSurface(*m_tail, 1);
    // Clearing again isolates the second drop. Surface c reuses item id 1, so only its simulation
    // and view set it apart from a.
    evaluations.clear();
    item->AddData({c->GetSelectableId()}, 9);
    QCOMPARE(item->GetDataSourceCount(), qint64(2));
    CIntegratingDataFilter *second = FilterOfSource(*item, 1);
    QVERIFY(second && second != first);
    QCOMPARE(second->GetSimulationId(), m_tail->id);
    QCOMPARE(evaluations.count(), oneSurface);
    // Every announcement must carry the second filter's id, which shows that the first was not
    // evaluated again. The loop cannot pass by being empty, as the count above equals oneSurface,
    // at least 1.
    for (const QList<QVariant> &announcement : evaluations)
        QCOMPARE(announcement.at(0).toLongLong(), second->GetId());
    QCOMPARE(m_wing->simulation->prepared.size(), 1);
    QCOMPARE(m_tail->simulation->prepared, QVector<IForceDataFilter *>{second});
}

void TestIntegrationTableItems::surfaceDroppedTwiceIsEvaluatedOnce()
{
    // The manager owns what registers with it.
    CFluxItem &item = *new CFluxItem;
    CCountingSurface *a = AddSurface(*m_wing, 1);
    // Repeats are tried both ways: the same id twice within one drop, then again in a later drop.
    // All three mentions must end in one source and one integration.
    item.AddData({a->GetSelectableId(), a->GetSelectableId()}, 9);
    item.AddData({a->GetSelectableId()}, 9);
    QCOMPARE(item.GetDataSourceCount(), qint64(1));
    QCOMPARE(a->integrations, 1);
}

void TestIntegrationTableItems::drags_data()
{
    QTest::addColumn<bool>("scalar");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("surface") << true << true << true;
    QTest::newRow("no scalar integration") << false << true << false;
    QTest::newRow("no selectable named") << true << false << false;
}

void TestIntegrationTableItems::drags()
{
    QFETCH(bool, scalar);
    QFETCH(bool, named);
    QFETCH(bool, accepted);
    CCountingSurface *surface = AddSurface(*m_wing, 1, scalar);
    // In the unnamed case the surface still exists, but the drag carries 999 instead of its id.
    const QVector<qint64> ids = named ? QVector<qint64>{surface->GetSelectableId()} : QVector<qint64>{999};
    std::unique_ptr<QMimeData> mime(SurfacesMime(kIntegrationTableItemsTableViewer, m_wing->id, ids));

    CForceIntegrationItem &item = *new CForceIntegrationItem;
    QCOMPARE(item.CanAcceptDrop(mime.get()), accepted);
    QCOMPARE(item.DecodeDropData(mime.get()).isEmpty(), !accepted);
    // The drop is made even when the drag was refused, since it must then add neither a source nor
    // a filter by itself.
    item.DropMimeData(mime.get());
    QCOMPARE(item.GetDataSourceCount(), qint64(accepted ? 1 : 0));
    QCOMPARE(m_filters->GetDataFilters().isEmpty(), !accepted);
}

void TestIntegrationTableItems::dockSeesNoColumnSettings()
{
    CForceDistributionTableItem &item = *new CForceDistributionTableItem;
    // Checked before any drop, so the table's own column properties are hidden even while it is
    // empty.
    for (qint64 c = 0; c < CTableItem::MaximumColumnCount; ++c)
        QVERIFY(HiddenFromDock(item.GetPropertyConst(CTableItem::ColumnPropertyName(c))));
    item.AddData({AddSurface(*m_wing, 1)->GetSelectableId()}, 9);
    const CDataSource source = item.GetDataSource(0);
    for (const char *key : {"SelectData", "UnifyData", "Column0", "Column49"}) {
        const QString name = QLatin1String(key);
        // Presence is checked first, so a missing property is told apart from one that is there
        // but visible.
        QVERIFY2(source.IndexOfProperty(name) >= 0, key);
        QVERIFY2(HiddenFromDock(source.GetPropertyConst(name)), key);
    }
}

void TestIntegrationTableItems::goneFilterGivesEmptyColumns()
{
    // The manager owns what registers with it.
    CFluxItem &item = *new CFluxItem;
    CDataSource source(item.GetId(), 12345);
    // The list starts with two columns, so an empty result can only come from BuildDataProperties.
    // No filter was made in this test, so 12345 matches none.
    source.SetIdList({1, 2}, 0);
    item.BuildDataProperties(source);
    QVERIFY(source.GetIdLists().value(0).isEmpty());
}

QTEST_MAIN(TestIntegrationTableItems)
#include "tst_integrationtableitems.moc"
