// The force distribution chart fed by dropped surfaces: a filter and source
// per surface, the columns asked once per view and simulation and taken over
// from a source the chart already has, a cancelled question that leaves
// nothing behind, surfaces that cannot integrate force, the filters' names,
// their evaluation and the drags the chart takes.

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/forcedistributionchartitem.h"
#include "datafilterdoubles.h"
#include "frame/framedocumenthost.h"
#include "integrationdropdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Drops surface ids on a force distribution chart and checks the filters and data sources that
// come out of it. For a surface that can integrate force the chart makes a filter, asks for the
// columns through the scripted dialogs, and adds a source that refers to the filter by id. A
// surface whose view and simulation the chart already has is not asked about; its columns and
// input variables come from the earlier source. Dialog answers are queued before the drop, since a
// question met by an empty queue counts as cancelled.
const qint64 kChartViewer = 51;
} // namespace

class TestForceDistributionChartItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threeSurfacesAskOnce();
    void knownViewAndSimulationTakesOver();
    void cancelledQuestionLeavesNothing();
    void surfaceWithoutForceIsSkipped();
    void drags_data();
    void drags();

private:
    // With force false the surface reports that it cannot integrate force, which is how a test
    // gets a surface the chart must pass over.
    CCountingSurface *AddSurface(qint64 itemId, bool force = true);
    // Gives null when the source's filter id is unknown to the manager or belongs to another kind
    // of filter, so callers check the result or rely on an earlier count.
    CForceDistributionDataFilter *FilterOfSource(const CAnalyzeItem &item, int index) const;

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_filters;
    // Built on the raw pointer of m_filters, so it has to be destroyed first; being declared later
    // gives that order by default.
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedFilterDialogs> m_dialogs;
    std::unique_ptr<COpenPreparingSimulation> m_wing;
    // Held by pointer so that the addresses AddSurface hands out stay good while the vector grows.
    std::vector<std::unique_ptr<CCountingSurface>> m_surfaces;
};

void TestForceDistributionChartItem::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestForceDistributionChartItem::init()
{
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_dialogs = std::make_unique<CScriptedFilterDialogs>();
    m_wing = std::make_unique<COpenPreparingSimulation>("wing", kChartViewer);
}

void TestForceDistributionChartItem::cleanup()
{
    // The items go before the filter manager they point to, and the surfaces only after both, so
    // that no chart or filter is left holding a destroyed surface.
    m_items.reset();
    m_filters.reset();
    m_surfaces.clear();
    m_wing.reset();
    m_dialogs.reset();
}

CCountingSurface *TestForceDistributionChartItem::AddSurface(qint64 itemId, bool force)
{
    m_surfaces.push_back(std::make_unique<CCountingSurface>(m_wing->id, kChartViewer, itemId, true, force));
    // The filter's name is these texts joined by a blank: item 2 gives "wall zone 2".
    m_surfaces.back()->texts = QStringList{QStringLiteral("wall"), QStringLiteral("zone %1").arg(itemId)};
    return m_surfaces.back().get();
}

CForceDistributionDataFilter *TestForceDistributionChartItem::FilterOfSource(const CAnalyzeItem &item,
                                                                             int index) const
{
    return dynamic_cast<CForceDistributionDataFilter *>(m_filters->GetDataFilter(item.GetDataSourceFilterId(index)));
}

void TestForceDistributionChartItem::threeSurfacesAskOnce()
{
    // The manager owns what registers with it.
    auto &chart = *new CForceDistributionChartItem;
    QCOMPARE(chart.GetType(), int(AnalyzeItem_ForceDistributionChart));
    QVERIFY(chart.GetSupportedDataFilterTypes().isEmpty());
    const QVector<qint64> columns{-2, 7};
    // A single answer for three surfaces. A second question would find the queue empty and count
    // as cancelled, leaving fewer than three sources.
    m_dialogs->columnAnswers.enqueue(columns);
    QVector<CCountingSurface *> surfaces{AddSurface(1), AddSurface(2), AddSurface(3)};
    QSignalSpy evaluations(m_filters.get(), &CDataFilterManager::SignalSampleDataChanged);

    chart.AddData({surfaces[0]->GetSelectableId(), surfaces[1]->GetSelectableId(), surfaces[2]->GetSelectableId()},
                  9);
    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 1);
    const SDataSourceQuestion question = m_dialogs->dataSourceQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Select data coordinates"));
    QCOMPARE(question.itemId, chart.GetId());
    QVERIFY(question.preselection.isEmpty());

    QCOMPARE(chart.GetDataSourceCount(), qint64(3));
    QVector<qint64> filterIds;
    for (int i = 0; i < 3; ++i) {
        CForceDistributionDataFilter *filter = FilterOfSource(chart, i);
        QVERIFY(filter);
        QVERIFY(!filterIds.contains(filter->GetId()));
        filterIds.append(filter->GetId());
        QCOMPARE(filter->GetEvaluatedItems(), QVector<qint64>{surfaces[i]->GetSelectableId()});
        QCOMPARE(chart.GetDataSource(i).GetIdLists().value(0), columns);
        QCOMPARE(filter->GetPropertyString(QStringLiteral("Name"), QString()),
                 QStringLiteral("wall zone %1").arg(i + 1));
        // One integration per surface, although the new filter is given its item, its name and its
        // columns in several steps.
        QCOMPARE(surfaces[i]->integrations, 1);
    }
    // The question was put with the first surface's filter, and that same filter is the one kept
    // for source 0.
    QCOMPARE(question.dataFilterId, filterIds.first());
    QCOMPARE(m_wing->simulation->prepared.size(), 3);
    for (const qint64 id : filterIds) {
        // Counts the signals whose first argument is this filter's id. At least one is asked for,
        // not exactly one, because further announcements do no harm here.
        const auto announced = std::count_if(evaluations.cbegin(), evaluations.cend(),
                                             [id](const QList<QVariant> &a) { return a.at(0).toLongLong() == id; });
        QVERIFY(announced >= 1);
    }
}

void TestForceDistributionChartItem::knownViewAndSimulationTakesOver()
{
    auto &chart = *new CForceDistributionChartItem;
    // These ids share nothing with the ones chosen below, so finding the chosen ones on the second
    // filter shows that they came from the first filter and not from the simulation.
    m_wing->simulation->inputVariables = {11, 12, 13, 14, 15, 16};
    m_dialogs->columnAnswers.enqueue({-2, 7});
    chart.AddData({AddSurface(1)->GetSelectableId()}, 9);
    QCOMPARE(chart.GetDataSourceCount(), qint64(1));
    // The user picks other variables on the charted filter.
    const QVector<qint64> chosen{21, 22, 23, 24, 25, 26};
    FilterOfSource(chart, 0)->SetInputVariables(chosen);

    chart.AddData({AddSurface(2)->GetSelectableId()}, 9);
    // Still the one question of the first drop: the second surface has the same view and
    // simulation.
    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 1);
    QCOMPARE(chart.GetDataSourceCount(), qint64(2));
    QCOMPARE(chart.GetDataSource(1).GetIdLists().value(0), (QVector<qint64>{-2, 7}));
    QCOMPARE(FilterOfSource(chart, 1)->GetInputVariables(), chosen);
}

void TestForceDistributionChartItem::cancelledQuestionLeavesNothing()
{
    auto &chart = *new CForceDistributionChartItem;
    chart.AddData({AddSurface(1)->GetSelectableId(), AddSurface(2)->GetSelectableId()}, 9);
    // Each surface is asked for again: nothing was chosen for the first.
    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 2);
    QCOMPARE(chart.GetDataSourceCount(), qint64(0));
    // A filter already exists while its question is open, since the question carries its id, so
    // cancelling has to take it away again.
    QVERIFY(m_filters->GetDataFilters().isEmpty());
    QVERIFY(m_wing->simulation->prepared.isEmpty());
}

void TestForceDistributionChartItem::surfaceWithoutForceIsSkipped()
{
    auto &chart = *new CForceDistributionChartItem;
    m_dialogs->columnAnswers.enqueue({-2, 7});
    CCountingSurface *noForce = AddSurface(1, false);
    CCountingSurface *wall = AddSurface(2);
    // A surface without force, an id that names no selectable, and a good one last: the first two
    // must not end the loop over the drop.
    chart.AddData({noForce->GetSelectableId(), 999, wall->GetSelectableId()}, 9);
    QCOMPARE(chart.GetDataSourceCount(), qint64(1));
    QCOMPARE(FilterOfSource(chart, 0)->GetEvaluatedItems(), QVector<qint64>{wall->GetSelectableId()});
    QCOMPARE(m_filters->GetDataFilters().size(), 1);
}

void TestForceDistributionChartItem::drags_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("surfaces") << true << true;
    QTest::newRow("no selectable named") << false << false;
}

void TestForceDistributionChartItem::drags()
{
    QFETCH(bool, named);
    QFETCH(bool, accepted);
    const CForceDistributionChartItem &chart = *new CForceDistributionChartItem;
    // Ids 998 and 999 are never registered, while the viewer and simulation in the mime data are
    // right, so the ids alone decide the refusal.
    const QVector<qint64> ids = named ? QVector<qint64>{AddSurface(1)->GetSelectableId(), AddSurface(2)->GetSelectableId()}
                                      : QVector<qint64>{998, 999};
    std::unique_ptr<QMimeData> mime(SurfacesMime(kChartViewer, m_wing->id, ids));
    QCOMPARE(chart.CanAcceptDrop(mime.get()), accepted);
    // When no id can be found the decoded list is empty; the unknown ids are not passed on.
    QCOMPARE(chart.DecodeDropData(mime.get()), named ? ids : QVector<qint64>());
}

QTEST_MAIN(TestForceDistributionChartItem)
#include "tst_forcedistributionchartitem.moc"
