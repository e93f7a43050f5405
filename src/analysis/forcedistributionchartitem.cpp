/*
 * Turns dropped surfaces into force distribution plots. AddData first notes the view, simulation,
 * columns and input variables of the filters already plotted, then gives each accepted surface a
 * filter and a data source, borrowing noted settings where view and simulation match and asking
 * the user otherwise. Because the question and the simulation's preparation can run other code,
 * filters are kept by id and looked up again after each. Evaluation waits until all surfaces have
 * been handled.
 */
#include "analysis/forcedistributionchartitem.h"

#include "analysis/analyzeitemtype.h"
#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/surfacedrop.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
// What a filter the chart already uses lends a new one of its view and
// simulation.
struct SNotedDistribution
{
    qint64 viewerId = -1;
    qint64 simulationId = -1;
    QVector<qint64> columns;
    QVector<qint64> inputVariables;
};

// The cast gives null for a filter of another kind as well as for a null pointer, so callers need
// just one test.
CForceDistributionDataFilter *DistributionFilterById(qint64 id)
{
    return dynamic_cast<CForceDistributionDataFilter *>(AnalysisFilterById(id));
}
} // namespace

CForceDistributionChartItem::CForceDistributionChartItem()
    : CScatter2DItem(false)
{
    // The base was constructed with false and so left registration to this constructor. Register
    // comes last, when the base's own type and filter list have been replaced.
    SetType(AnalyzeItem_ForceDistributionChart);
    SetSupportedDataFilterTypes({});
    BuildGraphicsProperties();
    Register();
}

CForceDistributionChartItem::~CForceDistributionChartItem() = default;

QVector<qint64> CForceDistributionChartItem::DecodeDropData(const QMimeData *mimeData) const
{
    return DecodeIntegrableSurfaces(mimeData);
}

bool CForceDistributionChartItem::CanAcceptDrop(const QMimeData *mimeData) const
{
    return AcceptsIntegrableSurfaces(mimeData);
}

void CForceDistributionChartItem::AddData(const QVector<qint64> &selectableIds, int filterType)
{
    Q_UNUSED(filterType)
    const CSelectableManager *selectables = CSelectableManager::Instance();
    IDataFilterRegistry *registry = GetDataFilterRegistry();
    // Without a registry a new filter would have no owner.
    if (selectableIds.isEmpty() || !selectables || !registry)
        return;

    QVector<SNotedDistribution> noted;
    QVector<qint64> seenFilters;
    for (int i = 0; i < GetDataSourceCount(); ++i) {
        const CDataSource source = GetDataSource(i);
        const qint64 id = source.GetDataFilterId();
        const CForceDistributionDataFilter *filter = DistributionFilterById(id);
        // A filter shared by several sources is noted once, with the columns of the first of them.
        if (!filter || seenFilters.contains(id))
            continue;
        seenFilters.append(id);
        // A source without id lists yields an empty column list here, which later leads to the
        // question being asked.
        noted.append({filter->GetViewerId(), filter->GetSimulationId(), source.GetIdLists().value(0),
                      filter->GetInputVariables()});
    }

    QVector<qint64> created;
    for (const qint64 selectableId : selectableIds) {
        const ISelectable *selectable = selectables->GetSelectable(-1, -1, selectableId);
        if (!selectable || !selectable->CanIntegrateForce())
            continue;
        // Everything needed from the selectable is copied out now, because the pointer is not to
        // be relied on after the question or the preparation.
        const qint64 simulationId = selectable->GetSimulationId();
        const qint64 viewerId = selectable->GetViewerId();
        const qint64 surfaceId = selectable->GetSelectableId();
        const QString name = QStringLiteral("%1 %2").arg(selectable->GetColumnText(0), selectable->GetColumnText(1));

        QVector<qint64> columns;
        QVector<qint64> inputVariables;
        bool takenOver = false;
        // Searching from the back makes the latest entry win, so an answer given earlier in this
        // drop comes before what the chart showed already.
        for (int n = noted.size() - 1; n >= 0; --n) {
            if (noted.at(n).viewerId == viewerId && noted.at(n).simulationId == simulationId) {
                columns = noted.at(n).columns;
                inputVariables = noted.at(n).inputVariables;
                takenOver = true;
                break;
            }
        }

        auto *filter = new CForceDistributionDataFilter(simulationId, viewerId, true);
        const qint64 filterId = filter->GetId();
        if (columns.isEmpty()) {
            SDataSourceQuestion question;
            question.title = QStringLiteral("Select data coordinates");
            question.dataFilterId = filterId;
            question.numericOnly = IsNumericDataOnly();
            question.itemId = GetId();
            QVector<qint64> chosen;
            if (AskDataSourceColumns(question, chosen) && !chosen.isEmpty()) {
                columns = chosen;
                // With three surfaces of one new view and simulation, an answer for the first is
                // noted here and found for the other two, so the question appears once.
                noted.append({viewerId, simulationId, columns, {}});
            }
        }
        // The question may have let anything run: the filter is looked up again.
        filter = DistributionFilterById(filterId);
        if (columns.isEmpty()) {
            // No data source refers to the filter yet, so it is removed here instead of being left
            // in the registry unused.
            if (filter)
                registry->DeleteDataFilter(filterId);
            continue;
        }
        if (!filter)
            continue;

        if (const CSimulationManager *simulations = CSimulationManager::Instance()) {
            if (ISimulation *simulation = simulations->GetSimulation(simulationId))
                simulation->PrepareDataFilter(filter);
        }
        // The preparation was handed the raw pointer and may have led to the filter's removal, so
        // the id is resolved once more.
        filter = DistributionFilterById(filterId);
        if (!filter)
            continue;
        // Borrowed input variables are set after the preparation, so that it cannot overwrite
        // them.
        if (takenOver && !inputVariables.isEmpty())
            filter->SetInputVariables(inputVariables);
        CDataSource source(GetId(), filterId);
        source.SetIdList(columns, 0);
        AddDataSource(source);
        filter->AddEvaluatedItem(surfaceId);
        filter->SetPropertyValue(QStringLiteral("Name"), name);
        created.append(filterId);
    }
    // Ids whose filter went away while later surfaces were handled no longer resolve and are
    // passed over.
    for (const qint64 id : created) {
        if (CForceDistributionDataFilter *filter = DistributionFilterById(id)) {
            filter->Evaluate();
            filter->UpdateBoundaryDisplay();
        }
    }
}
