/*
 * Fills tables with what filters integrate over dropped surfaces. AddData groups the surfaces by
 * simulation and view: it reuses a matching filter the table already shows or has CreateFilter
 * make one, hands over the surface through AddSurface, and evaluates each filter it touched once
 * at the end. The derived kinds supply just those two steps, which must agree on the filter class.
 * BuildDataProperties keeps a source's column list equal to the columns of its filter.
 */
#include "analysis/integrationtableitems.h"

#include "analysis/analyzeitemtype.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/fluxdatafilter.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "analysis/surfacedrop.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <vector>

namespace
{
const QString kIntegrationHidden = QStringLiteral("IsHiddenData");

void HideFromDock(CDataPropertyPack &pack, const QString &name)
{
    // Names the pack does not hold are passed over, so callers can run through all column names up
    // to MaximumColumnCount without knowing which of them exist.
    if (pack.IndexOfProperty(name) >= 0)
        pack.GetProperty(name).SetBool(kIntegrationHidden, true, false);
}

// The simulation prepares a filter it is handed once, when the filter is new.
void PrepareWithSimulation(CDataFilter &filter, qint64 simulationId)
{
    // Without a simulation manager, or when the id finds no simulation, the filter is left as it
    // was created.
    const CSimulationManager *simulations = CSimulationManager::Instance();
    if (ISimulation *simulation = simulations ? simulations->GetSimulation(simulationId) : nullptr)
        simulation->PrepareDataFilter(&filter);
}
} // namespace

CIntegrationTableItem::CIntegrationTableItem(int type)
    : CTableItem(false)
{
    // Registration waits until type and properties are set, hence the false given to the base. The
    // virtual BuildGraphicsProperties resolves to this class's version during construction, so an
    // override in a derived kind would not be reached from here.
    SetType(type);
    SetSupportedDataFilterTypes({});
    BuildGraphicsProperties();
    Register();
}

CIntegrationTableItem::~CIntegrationTableItem() = default;

void CIntegrationTableItem::BuildGraphicsProperties()
{
    // The base has to run first, since HideFromDock acts only on properties that already exist.
    CTableItem::BuildGraphicsProperties();
    for (qint64 c = 0; c < MaximumColumnCount; ++c)
        HideFromDock(*this, ColumnPropertyName(c));
}

bool CIntegrationTableItem::BuildDataProperties(CDataSource &source)
{
    // The column list first, so that the column properties the base builds
    // name the filter's columns.
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    // Whatever list the source carried is replaced; if its filter cannot be found, the list
    // becomes empty.
    source.SetIdList(filter ? filter->GetColumnIds() : QVector<qint64>(), 0);
    const bool built = CTableItem::BuildDataProperties(source);
    // Hiding follows the base call for the same reason as in BuildGraphicsProperties: a property
    // added afterwards would stay visible.
    HideFromDock(source, QStringLiteral("SelectData"));
    HideFromDock(source, QStringLiteral("UnifyData"));
    for (qint64 c = 0; c < MaximumColumnCount; ++c)
        HideFromDock(source, ColumnPropertyName(c));
    return built;
}

QVector<qint64> CIntegrationTableItem::DecodeDropData(const QMimeData *mimeData) const
{
    return DecodeIntegrableSurfaces(mimeData);
}

bool CIntegrationTableItem::CanAcceptDrop(const QMimeData *mimeData) const
{
    return AcceptsIntegrableSurfaces(mimeData);
}

void CIntegrationTableItem::AddData(const QVector<qint64> &selectableIds, int filterType)
{
    Q_UNUSED(filterType)
    const CSelectableManager *selectables = CSelectableManager::Instance();
    // Without a registry a new filter would have no owner.
    if (selectableIds.isEmpty() || !selectables || !GetDataFilterRegistry())
        return;

    // Filters are held by id: a simulation's preparation may run anything.
    QVector<qint64> filterIds;
    // Several sources can share a filter, so each id is collected once, and filters that do not
    // integrate are left out by the cast.
    for (int i = 0; i < GetDataSourceCount(); ++i) {
        const qint64 id = GetDataSourceFilterId(i);
        if (!filterIds.contains(id) && dynamic_cast<CIntegratingDataFilter *>(AnalysisFilterById(id)))
            filterIds.append(id);
    }

    QVector<qint64> touched;
    for (const qint64 selectableId : selectableIds) {
        const ISelectable *selectable = selectables->GetSelectable(-1, -1, selectableId);
        // An unsuitable id is skipped alone; the rest of the drop is still handled.
        if (!selectable || !selectable->CanIntegrateScalar())
            continue;
        const qint64 simulationId = selectable->GetSimulationId();
        const qint64 viewerId = selectable->GetViewerId();
        const qint64 surfaceId = selectable->GetSelectableId();

        CIntegratingDataFilter *filter = nullptr;
        // Surfaces 4 and 5 of simulation 1 in view 2 and surface 6 of simulation 1 in view 3 end
        // up in two filters: the one made for 4 is found here for 5, but its view does not match
        // for 6.
        for (const qint64 id : filterIds) {
            auto *candidate = dynamic_cast<CIntegratingDataFilter *>(AnalysisFilterById(id));
            if (candidate && candidate->GetViewerId() == viewerId && candidate->GetSimulationId() == simulationId) {
                filter = candidate;
                break;
            }
        }
        if (!filter) {
            CIntegratingDataFilter *created = CreateFilter(simulationId, viewerId);
            if (!created)
                continue;
            const qint64 createdId = created->GetId();
            CDataSource source(GetId(), createdId);
            source.SetIdList(created->GetColumnIds(), 0);
            AddDataSource(source);
            // Recording the new id lets the following surfaces of the same drop find this filter
            // instead of making another.
            filterIds.append(createdId);
            PrepareWithSimulation(*created, simulationId);
            // If the preparation led to the filter's removal, this surface is skipped. The id
            // stays in filterIds without harm to the search above, which ignores ids that no
            // longer resolve.
            filter = dynamic_cast<CIntegratingDataFilter *>(AnalysisFilterById(createdId));
            if (!filter)
                continue;
        }
        AddSurface(*filter, surfaceId);
        // However many surfaces a filter received, it is listed once and so evaluated once.
        if (!touched.contains(filter->GetId()))
            touched.append(filter->GetId());
    }
    // The lookup by id skips filters that disappeared after they were touched.
    for (const qint64 id : touched) {
        if (auto *filter = dynamic_cast<CIntegratingDataFilter *>(AnalysisFilterById(id)))
            filter->Evaluate();
    }
}

// ---- The three kinds ---------------------------------------------------------------------

CFluxItem::CFluxItem()
    : CIntegrationTableItem(AnalyzeItem_FluxIntegration)
{
}

CFluxItem::~CFluxItem() = default;

CIntegratingDataFilter *CFluxItem::CreateFilter(qint64 simulationId, qint64 viewerId) const
{
    return new CFluxDataFilter(simulationId, viewerId, true);
}

void CFluxItem::AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const
{
    // The cast is unchecked, so the filter passed in must be one of the class that CreateFilter
    // above makes.
    static_cast<CFluxDataFilter &>(filter).AddEvaluatedItem(selectableId);
}

CForceIntegrationItem::CForceIntegrationItem()
    : CIntegrationTableItem(AnalyzeItem_ForceIntegration)
{
}

CForceIntegrationItem::~CForceIntegrationItem() = default;

CIntegratingDataFilter *CForceIntegrationItem::CreateFilter(qint64 simulationId, qint64 viewerId) const
{
    // AddSurface below casts to this same class; changing one of the two means changing the other.
    return new CForceIntegrationDataFilter(simulationId, viewerId, true);
}

void CForceIntegrationItem::AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const
{
    static_cast<CForceIntegrationDataFilter &>(filter).AddEvaluatedItem(selectableId);
}

CForceDistributionTableItem::CForceDistributionTableItem()
    : CIntegrationTableItem(AnalyzeItem_ForceDistributionTable)
{
}

CForceDistributionTableItem::~CForceDistributionTableItem() = default;

CIntegratingDataFilter *CForceDistributionTableItem::CreateFilter(qint64 simulationId, qint64 viewerId) const
{
    return new CForceDistributionDataFilter(simulationId, viewerId, true);
}

void CForceDistributionTableItem::AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const
{
    // Five surfaces of one view and simulation mean five calls on the same filter, all before
    // AddData evaluates it.
    static_cast<CForceDistributionDataFilter &>(filter).AddEvaluatedItem(selectableId);
}
