/*
 * Cuts a list of items with one plane at one or more times and flattens the cut points into a
 * table of samples. UpdateSamples reads the plane and the times from the sheet, brings one
 * intersector per time up to date, and fills three parallel lists that give each sample's slot,
 * item and point. Item and time changes lead to that method: new or updated items first move the
 * plane to the middle of their extent, while a deletion or a time change leaves it in place. The
 * constructor needs its first intersector before the sheet is built, because the sheet starts from
 * that plane.
 */
#include "analysis/filters/planeintersectdatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/variablecolumn.h"
#include "core/boundedread.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/planeintersector.h"

#include <QDataStream>
#include <QIODevice>

#include <limits>

namespace
{
const double kPlaneSheetUnset = 999999.0;

// Far below what the per-sample lists can hold.
const qint64 kMaxPlaneSamples = std::numeric_limits<int>::max() / qint64(sizeof(qint64));
} // namespace

// ---- Construction -----------------------------------------------------------------

CPlaneIntersectDataFilter::CPlaneIntersectDataFilter(qint64 simulationId, qint64 viewerId,
                                                     const QVector<qint64> &itemIds, bool registerWithManager)
    : CDataFilter(DataFilter_PlaneIntersect, simulationId, false)
{
    SetViewerId(viewerId);
    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *simulation = simulations->GetSimulation(simulationId);
    auto first = std::make_unique<CPlaneIntersector>(simulationId, viewerId, -1);
    // An empty list is replaced by the simulation's defaults. If the simulation is not found
    // either, the filter starts with an intersector that has no subjects.
    QVector<qint64> items = itemIds;
    if (items.isEmpty() && simulation)
        items = simulation->GetDefaultIntersectedItems(viewerId);
    first->SetSubjects(items);
    first->ResetPlane();
    // One time for the one intersector. UpdateSamples replaces it when the simulation is open;
    // otherwise it stays.
    m_sampleTimes = {simulations->GetSimulationTime(viewerId, simulationId, false)};
    m_intersectors.push_back(std::move(first));

    // Virtual dispatch does not reach derived classes during construction, and the qualified name
    // makes that plain. The call ends in the first sampling, so the intersector above must already
    // be in place: without it the sheet would start from normal (1, 0, 0), offset 0 and range 0 to
    // 1.
    CPlaneIntersectDataFilter::BuildInfoProperties();

    CSelectableManager *selectables = CSelectableManager::Instance();
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CPlaneIntersectDataFilter::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CPlaneIntersectDataFilter::SlotSelectableUpdated);
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CPlaneIntersectDataFilter::SlotSimulationTimeChanged);
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);

    // Last: the filter has its id only once it is whole.
    if (registerWithManager) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CPlaneIntersectDataFilter::~CPlaneIntersectDataFilter()
{
    if (m_sampleCloudId != -1) {
        // The cloud is looked up by id, not through a stored pointer, because the manager owns it
        // and may no longer have it. In that case there is nothing to delete.
        CSelectableManager *selectables = CSelectableManager::Instance();
        if (ISelectable *cloud = selectables->GetSelectable(-1, -1, m_sampleCloudId))
            selectables->DeleteSelectable(cloud, true);
        m_sampleCloudId = -1;
    }
    m_intersectors.clear();
}

bool CPlaneIntersectDataFilter::SupportsVisibility() const
{
    return true;
}

const CPlaneIntersector *CPlaneIntersectDataFilter::GetIntersector(int slot) const
{
    return slot >= 0 && slot < GetIntersectorCount() ? m_intersectors.at(size_t(slot)).get() : nullptr;
}

// ---- Items --------------------------------------------------------------------------

QVector<qint64> CPlaneIntersectDataFilter::GetIntersectedItems() const
{
    return m_intersectors.empty() ? QVector<qint64>() : m_intersectors.front()->GetSubjects();
}

void CPlaneIntersectDataFilter::SetIntersectedItems(const QVector<qint64> &itemIds)
{
    if (m_intersectors.empty())
        return;
    // The items go in before the plane moves, since the new range is computed from the subjects
    // the intersectors hold.
    TakeIntersectedItems(itemIds);
    SampleOnceAtItsPlane();
}

void CPlaneIntersectDataFilter::TakeIntersectedItems(const QVector<qint64> &itemIds)
{
    ShowIntersectedItemCount(itemIds.size());
    // Each intersector gets the list, not just the first, because UpdatePlaneValueRange may take
    // its range from a later one before UpdateSamples hands the items out again.
    for (const std::unique_ptr<CPlaneIntersector> &intersector : m_intersectors)
        intersector->SetSubjects(itemIds);
}

void CPlaneIntersectDataFilter::SampleOnceAtItsPlane()
{
    // Moving the plane samples anew; where it stays, that is done here. The
    // charts of the filter rebuild once per sampling.
    const quint64 before = m_samplings;
    // A moved slider writes PlaneValue, and that change calls UpdateSamples, which raises the
    // counter, say from 4 to 5. If no valid range exists or the value stays the same, it is still
    // 4 and the call below does the sampling.
    UpdatePlaneValueRange();
    if (m_samplings == before)
        UpdateSamples();
}

// ---- Sampling -------------------------------------------------------------------------

DVector3D CPlaneIntersectDataFilter::SheetNormal() const
{
    const DVector3D normal(GetPropertyDouble(QStringLiteral("NormalX"), kPlaneSheetUnset),
                           GetPropertyDouble(QStringLiteral("NormalY"), kPlaneSheetUnset),
                           GetPropertyDouble(QStringLiteral("NormalZ"), kPlaneSheetUnset));
    // The sheet accepts a normal of any length; (3, 0, 4) becomes (0.6, 0, 0.8), so the offset
    // goes with a unit normal.
    return normal.Normalized();
}

void CPlaneIntersectDataFilter::UpdateSamples()
{
    // Counted before the early return, so a call without an open simulation also registers as a
    // sampling and SampleOnceAtItsPlane does not repeat it.
    ++m_samplings;
    m_arcLengths.clear();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *simulation = simulations->GetSimulation(GetSimulationId());
    if (!simulation)
        return;
    const DVector3D normal = SheetNormal();
    const double offset = GetPropertyDouble(QStringLiteral("PlaneValue"), 0.0);
    // Taken as a separate value from the first intersector, then handed to each one below,
    // including those newly made.
    const QVector<qint64> items = GetIntersectedItems();

    m_sampleTimes = ComputeSampleTimes(*simulation);
    // The first intersector holds the item list, so it stays even while no
    // time is sampled.
    const size_t wanted = size_t(qMax(m_sampleTimes.size(), 1));
    // Working at the end keeps slot k on the same intersector. Going from 5 times to 3 drops slots
    // 3 and 4, while slots 0 to 2 can reuse their cuts where time and plane are unchanged.
    while (m_intersectors.size() > wanted)
        m_intersectors.pop_back();
    while (m_intersectors.size() < wanted)
        m_intersectors.push_back(std::make_unique<CPlaneIntersector>(GetSimulationId(), GetViewerId(), -1));

    m_sampleTimeSlots.clear();
    m_sampleCutItems.clear();
    m_samplePoints.clear();
    for (int slot = 0; slot < m_sampleTimes.size(); ++slot) {
        CPlaneIntersector &intersector = *m_intersectors.at(size_t(slot));
        // These are set on every pass because a new intersector has none of them yet. They must
        // precede IntersectPendingItems, which makes the cuts that are due.
        intersector.SetSubjects(items);
        intersector.SetTime(m_sampleTimes.at(slot));
        intersector.SetPlane(normal, offset);
        intersector.IntersectPendingItems();
        const qint64 count = intersector.GetTotalPointCount();
        // The sum is formed in 64 bits, so it cannot wrap before the comparison. The limit is
        // 2147483647 / 8 = 268435455 samples. A slot that would pass it is left out whole, so the
        // earlier slots stay complete.
        if (m_sampleTimeSlots.size() + count > kMaxPlaneSamples) {
            qWarning("Plane intersection: too many cut points; the later times are left out");
            break;
        }
        // Slots are appended one after another. If slot 0 has items with 3 and 2 points, it fills
        // samples 0 to 4, sample 4 being item 1, point 1, and slot 1 starts at base 5. The lists
        // are sized from GetTotalPointCount but filled from GetPoints, so the two must agree.
        const int base = m_sampleTimeSlots.size();
        const int total = base + int(count);
        m_sampleTimeSlots.resize(total);
        m_sampleCutItems.resize(total);
        m_samplePoints.resize(total);
        int s = base;
        const QVector<QVector<DVector3D>> &points = intersector.GetPoints();
        for (int item = 0; item < points.size(); ++item) {
            for (int p = 0; p < points.at(item).size(); ++p, ++s) {
                m_sampleTimeSlots[s] = slot;
                m_sampleCutItems[s] = item;
                m_samplePoints[s] = p;
            }
        }
    }

    const int n = m_sampleTimeSlots.size();
    // The flags get their new size before the total is set and the recount runs. Old selections
    // and kept indices are dropped because they refer to samples of the previous cut.
    RemainingFlags().resize(n);
    SelectedFlags().fill(false, n);
    SetTotalSamples(n);
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), n);
    RecountSamples(0, true);
    emit SignalSampleDataChanged(GetId());
}

// ---- Column ids ---------------------------------------------------------------------

QByteArray CPlaneIntersectDataFilter::EncodeColumnId(qint64 column) const
{
    return EncodeVariableColumnId(column);
}

qint64 CPlaneIntersectDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    return DecodeVariableColumnId(encoded);
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CPlaneIntersectDataFilter::Save() const
{
    QByteArray bytes = SaveWithRangeColumns();
    // Append places the items behind the base part. Without it the stream would start at position
    // 0 and overwrite those bytes.
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out << CSelectableManager::Instance()->WriteSelectableList(GetIntersectedItems());
    return bytes;
}

bool CPlaneIntersectDataFilter::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    // The base part is read from the same stream, which leaves it at the item block that Save
    // appended.
    if (!LoadWithRangeColumns(in, version))
        return false;
    QByteArray itemBytes;
    if (!BoundedRead::Bytes(in, itemBytes))
        return false;
    SetIntersectedItems(
        CSelectableManager::Instance()->ReadSelectableList(itemBytes, GetViewerId(), GetSimulationId()));
    UpdateSamples();
    return true;
}

// ---- Slots ---------------------------------------------------------------------------

void CPlaneIntersectDataFilter::MarkItemsPending(qint64 selectableId)
{
    for (const std::unique_ptr<CPlaneIntersector> &intersector : m_intersectors) {
        const QVector<qint64> &cutItems = intersector->GetItems();
        // A subject that stands for its children's surfaces is no item of
        // its own: its change may reach every item.
        const bool expanded = !cutItems.contains(selectableId);
        // If subject 7 stands for items 71 and 72, it is not in the list itself and both are
        // marked. If 71 is a direct subject, only its own entry is marked.
        for (int item = 0; item < cutItems.size(); ++item) {
            if (expanded || cutItems.at(item) == selectableId)
                intersector->SetItemPending(item);
        }
    }
}

void CPlaneIntersectDataFilter::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    QVector<qint64> items = GetIntersectedItems();
    if (!items.contains(selectable->GetSelectableId()) || m_intersectors.empty())
        return;
    items.removeAll(selectable->GetSelectableId());
    // The plane stays where it was (a closing simulation takes its items
    // one by one): what is left is cut there, and none left is no sample.
    TakeIntersectedItems(items);
    // Runs after the items were handed over, because it reads the list back from the first
    // intersector.
    UpdateSamples();
    // UpdateSamples returns early when the simulation is no longer found and would leave the old
    // total standing, so the counts are cleared explicitly.
    if (items.isEmpty())
        ClearSampleCounts();
}

void CPlaneIntersectDataFilter::SlotSelectableUpdated(ISelectable *selectable)
{
    if (!selectable || !GetIntersectedItems().contains(selectable->GetSelectableId()))
        return;
    // The intersectors only see time and plane changes: a changed subject
    // would keep its old cut.
    MarkItemsPending(selectable->GetSelectableId());
    // An updated surface may have a new extent, so the plane is centred again here, unlike on a
    // deletion.
    SampleOnceAtItsPlane();
}

void CPlaneIntersectDataFilter::SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId)
{
    if (FollowsTimeOf(viewerId, simulationId))
        UpdateSamples();
}
