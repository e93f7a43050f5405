#pragma once
// What one streamline computation shares between its trace jobs: the trace
// result type, the zones of a structured simulation with their grids and
// velocity fields, the process-wide zone-search lock and the diagnostic trace.

#include "core/geometry.h"
#include "selectables/streamline/zonepointlocation.h"

#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <algorithm>
#include <memory>
#include <unordered_map>

class CItem;
class IGrid;
class ISimulation;
class ISolution;
class IStructredSolution;
class CZoneNodeValues;
struct SCellSpatialIndex;

// The points of one line in trace order, each with (zone item id, cell index).
using StreamlineTrace = QVector<QPair<DVector3D, QPair<qint64, qint64>>>;

// Room for a whole trace up front (capped): grown point by point, a line is
// copied again at every doubling into fresh pages, which costs more than the
// trace itself. Untouched reserved pages are never faulted in.
inline void ReserveTracePoints(StreamlineTrace &trace, qint64 maxSteps)
{
    constexpr qint64 kMostReservedPoints = qint64(1) << 15;
    trace.reserve(int(std::min(maxSteps + 1, kMostReservedPoints)));
}

// One zone of a structured computation, borrowed from the managers for the
// context's lifetime.
struct SStreamlineZone
{
    IGrid *grid = nullptr;
    // The grid's node coordinates by flat index i + ni * (j + nj * k).
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    IVector3D dimensions;
    // Null when the context has no such variable; Hole may also be missing
    // from the zone. Read at 1-based node indices.
    IStructredSolution *u = nullptr;
    IStructredSolution *v = nullptr;
    IStructredSolution *w = nullptr;
    IStructredSolution *hole = nullptr;
    // What the jobs read of u, v, w and hole.
    std::unique_ptr<CZoneNodeValues> values;

    SStreamlineZone();
    SStreamlineZone(const SStreamlineZone &) = delete;
    SStreamlineZone &operator=(const SStreamlineZone &) = delete;
    // Hands the grid and the solutions back.
    ~SStreamlineZone();
};

// Built on the GUI thread before the jobs start, then only read by them.
struct SStructuredTraceContext
{
    ISimulation *simulation = nullptr;
    qint64 simulationId = -1;
    double time = 0.0;
    // Ids of U, V, W and "Hole"; -1 for a variable that is missing.
    IVector4D variableIds{-1, -1, -1, -1};
    // Zone item id -> entry.
    std::unordered_map<qint64, std::unique_ptr<SStreamlineZone>> zones;
    // Once set, a lookup that misses the table adds nothing.
    bool frozen = false;
};

// Lends a trace's zone searches the grids its context holds, so that a
// search reads them instead of fetching them from the grid manager.
class CTraceZoneGrids final : public IZoneGridSource
{
public:
    explicit CTraceZoneGrids(const SStructuredTraceContext &context) : m_context(context) {}
    // The entry's grid for a zone of the context's simulation at its time.
    IGrid *HeldGrid(const CItem *zone, double time) const override;
    // The entry's hole field (null: the zone has none) for such a zone.
    bool HeldHoles(const CItem *zone, double time, IStructredSolution *&hole) const override;

private:
    const SStructuredTraceContext &m_context;
};

// The first unstructured zone of a computation: the selectable's cell index
// (lent for the computation, never released here) and the zone's velocity.
struct SUnstructuredTraceContext
{
    ISimulation *simulation = nullptr;
    IVector4D variableIds{-1, -1, -1, -1};
    bool ready = false;
    const SCellSpatialIndex *index = nullptr;
    double time = 0.0;
    // Read by the grid's node numbers; lent by whoever made the context,
    // and read by one trace at a time unless ReadsFromSeveralThreads allows
    // more.
    ISolution *u = nullptr;
    ISolution *v = nullptr;
    ISolution *w = nullptr;

    SUnstructuredTraceContext() = default;
    SUnstructuredTraceContext(const SUnstructuredTraceContext &) = delete;
    SUnstructuredTraceContext &operator=(const SUnstructuredTraceContext &) = delete;
};

// Held by every zone search a trace job makes.
QMutex &StreamlineLocateMutex();

// The diagnostic trace: silent unless switched on.
void SetStreamlineDebugEnabled(bool enabled);
bool IsStreamlineDebugEnabled();
// "[StreamlineDebug seed=<id> dir=<label>] <message>" to the debug output.
void WriteStreamlineDebug(qint64 seedId, const QString &directionLabel, const QString &message);
// "(x, y, z)" with 12 significant digits.
QString FormatTracePoint(const DVector3D &point);
// The zone item id and cell, with (i, j, k) once both name a cell of an entry.
QString FormatTraceLocation(const CItem *zone, const SStreamlineZone *entry, qint64 cell);
