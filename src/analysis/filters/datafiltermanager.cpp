/*
 * Owns the list of live data filters and turns it into bytes and back. A new filter enters through
 * AddDataFilter, which numbers it and relays its signals, and leaves through DeleteDataFilter,
 * which undoes both before the object is destroyed. Saving writes one record per filter in list
 * order. Loading parses all records first, then matches each to a listed filter or makes one
 * through the restore table, lets the filter load its own bytes, and finally deletes what was not
 * loaded. The constructor installs the manager in three process-wide slots, which the destructor
 * clears again.
 */
#include "analysis/filters/datafiltermanager.h"

#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/fluxdatafilter.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "analysis/filters/planeintersectdatafilter.h"
#include "analysis/filters/solutiondatafilter.h"
#include "analysis/filters/tabulardatafilter.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "core/boundedread.h"
#include "core/item.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <climits>

namespace
{
// The least a saved record takes: type and viewer id, and four array
// lengths.
const qint64 kLeastRecordBytes = 8 + 8 + 4 * 4;

// An absent reference is stored as an empty array, not a null one.
QByteArray StoredReference(const QByteArray &reference)
{
    // QDataStream writes a null array with a special length marker but an empty one with length 0,
    // so the two would differ in the saved bytes.
    return reference.isNull() ? QByteArray("") : reference;
}
} // namespace

CDataFilterManager *CDataFilterManager::Instance()
{
    // Built at the first call, which is also when the filters' registry, lookup and store become
    // available, and destroyed at program exit.
    static CDataFilterManager manager;
    return &manager;
}

// Fills the three slots and the restore table. A manager created later takes the slots over from
// an earlier one. Mind the argument order in the makers: the tabular and coordinate line filters
// take the viewer id before the simulation id, the others the simulation id first. All are qint64,
// so a swap would compile.
CDataFilterManager::CDataFilterManager()
{
    SetDataFilterRegistry(this);
    SetDataFilterLookup(this);
    SetDataFilterStore(&m_reloadStore);

    // A log item's table is read again at every call, so a tabular filter
    // restored onto the reopened item shows its rows as before.
    SetRestorer(DataFilter_Tabular, {true, [](const SDataFilterSource &source) -> CDataFilter * {
                                         return new CTabularDataFilter(source.viewerId, source.simulationId,
                                                                       source.itemId);
                                     }});
    // The block it samples must be open; the load that follows samples.
    SetRestorer(DataFilter_CoordinateLine, {true, [](const SDataFilterSource &source) -> CDataFilter * {
                                                return new CCoordinateLineDataFilter(
                                                    source.viewerId, source.simulationId, source.itemId, true);
                                            }});
    // The load that follows restores the surfaces and evaluates.
    SetRestorer(DataFilter_Flux, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                      return new CFluxDataFilter(source.simulationId, source.viewerId, true);
                                  }});
    SetRestorer(DataFilter_ForceIntegration, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                                  return new CForceIntegrationDataFilter(source.simulationId,
                                                                                         source.viewerId, true);
                                              }});
    // The load that follows shows the item's grid as samples.
    SetRestorer(DataFilter_Solution, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                          return new CSolutionDataFilter(source.simulationId, source.viewerId,
                                                                         source.itemId, true);
                                      }});
    // The load that follows restores the items and samples.
    SetRestorer(DataFilter_PlaneIntersect, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                                return new CPlaneIntersectDataFilter(
                                                    source.simulationId, source.viewerId, {}, true);
                                            }});
    SetRestorer(DataFilter_ForceDistribution, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                                   return new CForceDistributionDataFilter(source.simulationId,
                                                                                           source.viewerId, true);
                                               }});
    // The load that follows finds the surface again and locates the points.
    SetRestorer(DataFilter_TimeHistory, {false, [](const SDataFilterSource &source) -> CDataFilter * {
                                             return new CTimeHistoryDataFilter(source.simulationId, source.viewerId);
                                         }});
}

CDataFilterManager::~CDataFilterManager()
{
    // ListedIds returns a copy, which is needed because each deletion shortens m_filters. The
    // slots are still installed at this point, so what reacts to a deletion can still reach the
    // manager.
    for (qint64 id : ListedIds())
        DeleteDataFilter(id);
    // Each slot is cleared only if it still points here; one taken over by another manager keeps
    // its new content.
    if (GetDataFilterRegistry() == this)
        SetDataFilterRegistry(nullptr);
    if (GetDataFilterLookup() == this)
        SetDataFilterLookup(nullptr);
    if (GetDataFilterStore() == &m_reloadStore)
        SetDataFilterStore(nullptr);
}

void CDataFilterManager::AddDataFilter(CDataFilter *filter)
{
    if (!filter || m_filters.contains(filter))
        return;
    // Appending with the last id plus one keeps the list in ascending id. Ids are unique among the
    // listed filters but not over time: after 1, 2, 5 comes 6, yet if 5 is deleted first, the next
    // filter gets 3. The id must be set before the append, while last() is still the previous
    // filter.
    filter->SetId(m_filters.isEmpty() ? 1 : m_filters.last()->GetId() + 1);
    m_filters.append(filter);
    ConnectDataFilter(filter, true);
}

void CDataFilterManager::ConnectDataFilter(CDataFilter *filter, bool connect)
{
    using Count = void (CDataFilter::*)(qint64, qint64);
    using CountRelay = void (CDataFilterManager::*)(qint64, qint64);
    using Visible = void (CDataFilter::*)(qint64, const QVector<qint64> &);
    using VisibleRelay = void (CDataFilterManager::*)(qint64, const QVector<qint64> &);
    // One lambda serves both directions, so the signals connected and those disconnected cannot
    // drift apart. Connecting the same filter twice would relay each signal twice; AddDataFilter
    // prevents that by turning away listed filters.
    const auto link = [this, filter, connect](auto signal, auto relay) {
        if (connect)
            QObject::connect(filter, signal, this, relay);
        else
            QObject::disconnect(filter, signal, this, relay);
    };
    link(&CDataFilter::SignalSampleCountChanged, &CDataFilterManager::SignalSampleCountChanged);
    link(&CDataFilter::SignalSampleDataChanged, &CDataFilterManager::SignalSampleDataChanged);
    link(&CDataFilter::SignalSampleSelectionChanged, &CDataFilterManager::SignalSampleSelectionChanged);
    link(&CDataFilter::SignalSampleSelected, &CDataFilterManager::SignalSampleSelected);
    // SignalSampleVisibleChanged has two overloads, so the casts through the aliases pick which
    // one is linked to which relay.
    link(Count(&CDataFilter::SignalSampleVisibleChanged), CountRelay(&CDataFilterManager::SignalSampleVisibleChanged));
    link(Visible(&CDataFilter::SignalSampleVisibleChanged),
         VisibleRelay(&CDataFilterManager::SignalSampleVisibleChanged));
    link(&CDataFilter::SignalPropertyParameterChanged, &CDataFilterManager::SignalPropertyParameterChanged);
}

CDataFilter *CDataFilterManager::GetDataFilter(qint64 id) const
{
    for (CDataFilter *filter : m_filters) {
        if (filter->GetId() == id)
            return filter;
    }
    return nullptr;
}

CDataFilter *CDataFilterManager::FindDataFilterByReference(const QByteArray &reference) const
{
    for (CDataFilter *filter : m_filters) {
        if (filter->IsReference(reference))
            return filter;
    }
    return nullptr;
}

void CDataFilterManager::DeleteDataFilter(qint64 id)
{
    for (int i = 0; i < m_filters.size(); ++i) {
        CDataFilter *filter = m_filters.at(i);
        if (filter->GetId() != id)
            continue;
        // The filter leaves the list and loses its relays before it is destroyed, so no lookup
        // finds it half destroyed and nothing it emits while dying is passed on.
        m_filters.removeAt(i);
        ConnectDataFilter(filter, false);
        delete filter;
        break;
    }
    // Emitted only after the loop is left and the list is consistent again, so a receiver may look
    // up or delete other filters from here.
    emit SignalDataFilterDeleted(id);
}

QVector<qint64> CDataFilterManager::ListedIds() const
{
    QVector<qint64> ids;
    ids.reserve(m_filters.size());
    for (const CDataFilter *filter : m_filters)
        ids.append(filter->GetId());
    return ids;
}

void CDataFilterManager::SetRestorer(int type, const SDataFilterRestorer &restorer)
{
    if (restorer.make)
        m_restorers.insert(type, restorer);
    else
        m_restorers.remove(type);
}

// ---- Saved bytes --------------------------------------------------------------

QByteArray CDataFilterManager::SaveDataFilters()
{
    // The layout is a count, then for each filter its type, viewer id, simulation reference, item
    // reference, own reference and data. ReadRecords reads the same fields in the same order, so
    // the two must change together.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(m_filters.size());
    const CSimulationManager *simulations = CSimulationManager::Instance();
    qint64 position = 0;
    for (CDataFilter *filter : qAsConst(m_filters)) {
        const ISimulation *simulation = simulations->GetSimulation(filter->GetSimulationId());
        // A filter whose simulation or item is not found is still written, with an empty reference
        // in that place.
        const CItem *item = simulation ? simulation->GetItem(filter->GetItemId(), -1) : nullptr;
        out << qint64(filter->GetType()) << filter->GetViewerId();
        out << StoredReference(simulation ? simulation->WriteDataReference() : QByteArray());
        out << StoredReference(item ? item->GetReference() : QByteArray());
        // The position, counted from 0, is set before the filter is asked for its reference and
        // bytes.
        filter->SetSaveIndex(position++);
        out << filter->GetReference() << filter->Save();
    }
    return bytes;
}

bool CDataFilterManager::ReadRecords(const QByteArray &bytes, QVector<SRecord> &records)
{
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    // The count is checked against the bytes that are left before it sizes the vector, so a
    // corrupt number cannot cause a huge allocation. A record takes at least 32 bytes: with 64
    // bytes left, a count of 2 passes and 3 is refused.
    if (in.status() != QDataStream::Ok || count < 0 || count > in.device()->bytesAvailable() / kLeastRecordBytes)
        return false;
    QVector<SRecord> read(static_cast<int>(count));
    for (SRecord &record : read) {
        in >> record.type >> record.viewerId;
        if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, record.simulationReference)
            || !BoundedRead::Bytes(in, record.itemReference) || !BoundedRead::Bytes(in, record.filterReference)
            || !BoundedRead::Bytes(in, record.data))
            return false;
    }
    // The caller's vector changes only here, after the last record was read whole; each failure
    // above leaves it as it was.
    records.swap(read);
    return true;
}

// Resolves in steps, viewer first, then simulation, then item, and stops at the first that cannot
// be found, leaving the rest at -1. With old ids {4, 7} and new ids {11, 12}, a stored viewer 7
// becomes 12.
SDataFilterSource CDataFilterManager::ResolveSource(const SRecord &record, const QVector<qint64> &oldViewerIds,
                                                    const QVector<qint64> &newViewerIds) const
{
    SDataFilterSource source;
    const int position = oldViewerIds.indexOf(record.viewerId);
    // The new list may be shorter than the old one, so the position is checked against it as well.
    if (position < 0 || position >= newViewerIds.size())
        return source;
    // The new id may itself be -1, which counts as no viewer and ends the search.
    source.viewerId = newViewerIds.at(position);
    if (source.viewerId == -1)
        return source;
    const CSimulationManager *simulations = CSimulationManager::Instance();
    source.simulationId = simulations->FindSimulationByReference(record.simulationReference);
    const ISimulation *simulation = simulations->GetSimulation(source.simulationId);
    if (simulation && !record.itemReference.isEmpty())
        source.itemId = simulation->FindItemByReference(record.itemReference);
    return source;
}

CDataFilter *CDataFilterManager::Restore(const SRecord &record, const SDataFilterSource &source)
{
    // The type is stored with 64 bits but the table is keyed by int. Without this check a value
    // such as 4294967297 would be narrowed to 1 and could pick the maker of another kind.
    if (record.type < 0 || record.type > INT_MAX)
        return nullptr;
    const auto found = m_restorers.constFind(int(record.type));
    if (found == m_restorers.constEnd())
        return nullptr;
    const SDataFilterRestorer &restorer = found.value();
    // Testing the item alone is enough for the kinds that need one, because ResolveSource sets an
    // item id only after it has found the viewer and the simulation.
    const bool resolved =
        restorer.needsItem ? source.itemId != -1 : source.simulationId != -1 && source.viewerId != -1;
    if (!resolved)
        return nullptr;
    CDataFilter *filter = restorer.make(source);
    // A maker hands back a registered filter; one it left out is listed here.
    AddDataFilter(filter);
    // May be null if the maker returned null, which AddDataFilter ignores. The filter is not
    // complete yet: the caller still has to load its data.
    return filter;
}

bool CDataFilterManager::LoadDataFilters(const QByteArray &bytes, const QVector<qint64> &oldViewerIds,
                                         const QVector<qint64> &newViewerIds, double version)
{
    // The whole array is read first: bytes that are cut off or corrupted
    // change nothing, where a partial restore would delete live filters.
    QVector<SRecord> records;
    if (!ReadRecords(bytes, records))
        return false;

    // By id: a deletion is signalled, and what reacts to it may delete more.
    QSet<qint64> handled;
    for (const SRecord &record : qAsConst(records)) {
        const SDataFilterSource source = ResolveSource(record, oldViewerIds, newViewerIds);
        // Live filters are searched before anything is made, so a filter that still exists keeps
        // its id and object, and the resolved source goes unused for it.
        CDataFilter *filter = FindDataFilterByReference(record.filterReference);
        if (!filter)
            filter = Restore(record, source);
        if (!filter)
            continue;
        // Only a successful load protects a filter from the sweep below. A failed one is deleted
        // at once, whether it was made just now or existed before.
        if (filter->Load(record.data, version))
            handled.insert(filter->GetId());
        else
            DeleteDataFilter(filter->GetId());
    }

    // Walks a copy of the ids, since deletions change the list. If a reaction to one deletion
    // already removed a later filter, DeleteDataFilter finds nothing for its id and merely signals
    // it again.
    for (qint64 id : ListedIds()) {
        if (!handled.contains(id))
            DeleteDataFilter(id);
    }
    // True means that the bytes were readable, not that each record was restored: those without a
    // maker, a resolved source or loadable data were passed over.
    return true;
}
