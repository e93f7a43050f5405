/*
 * Ties the borrowed grids and solutions of a computation's zones to the life of their entries, and
 * lends them to zone searches. A search asks HeldGrid and HeldHoles, which answer only for the
 * context's own simulation and time. The search lock and the debug switch are process-wide.
 */
#include "selectables/streamline/streamlinetracecontext.h"

#include "core/item.h"
#include "grid/igrid.h"
#include "selectables/streamline/zonenodevalues.h"
#include "selectables/streamline/zonepointlocation.h"
#include "solution/solution.h"

#include <QDebug>

#include <atomic>

namespace {

std::atomic<bool> g_debugEnabled{false};

} // namespace

// Defined here, where CZoneNodeValues is a complete type, because the unique_ptr member needs that
// to destroy it.
SStreamlineZone::SStreamlineZone() = default;

SStreamlineZone::~SStreamlineZone()
{
    // Members are destroyed after this body, so the values, built from the solutions, are dropped
    // by hand before those are disposed.
    values.reset();
    for (IStructredSolution *solution : {u, v, w, hole})
        if (solution)
            solution->Dispose();
    if (grid)
        grid->Dispose();
}

IGrid *CTraceZoneGrids::HeldGrid(const CItem *zone, double time) const
{
    if (!zone || zone->GetSimulationId() != m_context.simulationId || time != m_context.time)
        return nullptr;
    const auto found = m_context.zones.find(zone->GetItemId());
    return found != m_context.zones.end() ? found->second->grid : nullptr;
}

bool CTraceZoneGrids::HeldHoles(const CItem *zone, double time, IStructredSolution *&hole) const
{
    hole = nullptr;
    if (!zone || zone->GetSimulationId() != m_context.simulationId || time != m_context.time)
        return false;
    const auto found = m_context.zones.find(zone->GetItemId());
    if (found == m_context.zones.end())
        return false;
    hole = found->second->hole;
    // True with a null hole says that the zone has no holes; false says that the context cannot
    // answer.
    return true;
}

QMutex &StreamlineLocateMutex()
{
    static QMutex mutex;
    return mutex;
}

void SetStreamlineDebugEnabled(bool enabled)
{
    // Relaxed order is enough, because the flag guards no other data.
    g_debugEnabled.store(enabled, std::memory_order_relaxed);
}

bool IsStreamlineDebugEnabled()
{
    return g_debugEnabled.load(std::memory_order_relaxed);
}

void WriteStreamlineDebug(qint64 seedId, const QString &directionLabel, const QString &message)
{
    if (!IsStreamlineDebugEnabled())
        return;
    qDebug().noquote() << QStringLiteral("[StreamlineDebug seed=%1 dir=%2]").arg(seedId).arg(directionLabel)
                       << message;
}

QString FormatTracePoint(const DVector3D &point)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(point.x, 0, 'g', 12)
        .arg(point.y, 0, 'g', 12)
        .arg(point.z, 0, 'g', 12);
}

QString FormatTraceLocation(const CItem *zone, const SStreamlineZone *entry, qint64 cell)
{
    if (!zone)
        return QStringLiteral("zone=NULL cell=%1").arg(cell);
    if (!entry || !(cell < kNoCell) || cell < 0)
        return QStringLiteral("zone=%1 cell=%2").arg(zone->GetItemId()).arg(cell);
    const qint64 ni = entry->dimensions.x;
    const qint64 plane = ni * entry->dimensions.y;
    if (ni <= 0 || plane <= 0)
        return QStringLiteral("zone=%1 cell=%2").arg(zone->GetItemId()).arg(cell);
    // A cell is numbered by the flat index of its lowest corner node: with ni=4 and nj=3, cell 17
    // gives (1, 1, 1).
    return QStringLiteral("zone=%1 cell=%2 ijk=(%3, %4, %5)")
        .arg(zone->GetItemId())
        .arg(cell)
        .arg(cell % ni)
        .arg((cell % plane) / ni)
        .arg(cell / plane);
}
