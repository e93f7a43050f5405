/*
 * Integrates streamlines through a velocity field, on structured zones with the classical
 * fourth-order Runge-Kutta method. TraceSeed joins a backward and a forward run, and
 * TraceOneDirection picks the unstructured or the structured trace. In TraceStructured each round
 * records the point, samples the velocity, derives a step from the cell's size and relocates for
 * every stage. RelocatePoint tries the cell at hand, then a neighbour, then the locked zone
 * search, and an accepted cell test hands its coordinates on to the sampling. The place is saved
 * before a step and restored when an attempt fails. GetZoneEntry fills the shared context until it
 * is frozen.
 */
#include "selectables/streamline/streamlinetracer.h"

#include "core/datapack.h"
#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "selectables/streamline/zonenodevalues.h"
#include "selectables/streamline/zonepointlocation.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSearchHalfWidth = 5;
constexpr double kCellTestTolerance = 1e-6;
// A failed attempt halves the step, so the seventh and last one runs at 1/64 of the chosen step or
// less.
constexpr int kStepAttempts = 7;
constexpr double kSmallestStep = 1e-8;
// Compared with a determinant in the grid's own units, a volume in 3D and an area in a planar
// zone. A cube with edges of 5e-5 has 1.25e-13 and counts as degenerate, while a square with the
// same edges has 2.5e-9 and does not.
constexpr double kDegenerate = 1e-12;

qint64 StepsPerCell(const CDataPack &record)
{
    // At least 1, because h0 and the steps of ChooseStep are divided by it.
    return std::max<qint64>(record.GetInt64(QStringLiteral("StepsPerCell"), 5), 1);
}

qint64 MaxSteps(const CDataPack &record)
{
    // At least 1, so that a seed that was placed yields a point whatever the record holds.
    return std::max<qint64>(record.GetInt64(QStringLiteral("MaxSteps"), 20000), 1);
}

double Dot(const DVector3D &a, const DVector3D &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

DVector3D Cross(const DVector3D &a, const DVector3D &b)
{
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The flat nodes of a cell's corners, in the cell hexahedron's corner order.
void CellCornerNodes(qint64 c, qint64 si, qint64 sj, qint64 sk, qint64 flat[8])
{
    // The corners run round the lower k face and then round the upper one. With ni=4, nj=3 and
    // c=17 the strides are 1, 4 and 12, and the nodes are 17, 18, 22, 21, 29, 30, 34, 33. The
    // sampling pairs weights with velocities by this order, so it must not change on one side
    // alone.
    const qint64 nodes[8] = {c, c + si, c + si + sj, c + sj, c + sk, c + si + sk, c + si + sj + sk, c + sj + sk};
    std::copy(nodes, nodes + 8, flat);
}

DVector3D NodeOf(const SStreamlineZone &entry, qint64 flat)
{
    return DVector3D(entry.x[flat], entry.y[flat], entry.z[flat]);
}

// The solution of a variable, or null for a variable the context lacks.
IStructredSolution *BorrowSolution(qint64 variableId, const SStructuredTraceContext &context, qint64 zoneId,
                                   bool &missing)
{
    // A variable that the whole context lacks does not set missing: its component stays zero and
    // the zone remains usable.
    if (variableId == -1)
        return nullptr;
    ISolution *solution = CSolutionManager::Instance()->GetSolution(
        variableId, context.simulationId, zoneId, context.time, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
    auto *structured = dynamic_cast<IStructredSolution *>(solution);
    if (!structured) {
        // A solution of another kind has been borrowed all the same, so it is given back before
        // the variable is reported as missing.
        if (solution)
            solution->Dispose();
        missing = true;
        return nullptr;
    }
    // Loads the values here, so that no trace job makes the memory manager load them.
    structured->GetValueAt(structured->GetIndexMin());
    return structured;
}

} // namespace

// Where a trace stands; the part that a failed step attempt restores.
struct SStructuredPlace
{
    DVector3D point;
    CItem *zone = nullptr;
    // Goes with entry rather than with zone: after a search that finds nothing, zone is null while
    // this and entry still name the last zone. Callers therefore test zone first.
    qint64 zoneId = -1;
    SStreamlineZone *entry = nullptr;
    // The flat index of the cell's lowest corner node; values from kNoCell upwards mean that there
    // is no cell.
    qint64 cell = kNoCell;
    qint64 strides[3] = {1, 0, 0};
    // The hexahedron below may be used only while this is set and both cachedZoneId and cachedCell
    // match the current place.
    bool cached = false;
    qint64 cachedZoneId = -1;
    qint64 cachedCell = kNoCell;
    SCellHexahedron hexahedron;
    // Left by the last cell test, also by one that refused the point. RelocatePoint reads from it
    // which face the point went through.
    DVector3D local;
    // The own local coordinates of exactPoint in the cached cell, from the
    // last cell test that accepted it.
    bool exactValid = false;
    DVector3D exactPoint;
    DVector3D exactLocal;
};

namespace {

// Keeps the point a cell test accepted, so that its sample reuses the test's coordinates.
bool Accept(SStructuredPlace &place, const DVector3D &point, bool inside)
{
    // A refused point is stored too, but SampleAt ignores it while exactValid is false.
    place.exactValid = inside;
    place.exactPoint = point;
    return inside;
}

} // namespace

// Lives for one run in one direction. A failed attempt restores place only, so the counters, the
// reason and globalOnly outlast it.
struct CStreamlineTracer::SStructuredState
{
    SStructuredTraceContext *context = nullptr;
    qint64 seedId = -1;
    QString label;
    SStructuredPlace place;
    // Makes RelocatePoint skip its cell shortcuts and go straight to the zone search. Set after a
    // failed attempt and in a degenerate cell, and cleared when ChooseStep next finds a regular
    // cell with a velocity.
    bool globalOnly = false;
    qint64 steps = 0;
    // Counts the zone searches of RelocatePoint; the one that places the seed is not included.
    qint64 fallbacks = 0;
    // This text doubles as a marker: if it is still here after the loop, no failure was noted and
    // the reason is derived from the state.
    QString reason = QStringLiteral("not_started");

    QString Location() const { return FormatTraceLocation(place.zone, place.entry, place.cell); }
    void Debug(const QString &message) const { WriteStreamlineDebug(seedId, label, message); }
    void SetEntry(SStreamlineZone *entry)
    {
        place.entry = entry;
        if (entry) {
            // The strides follow the flat index i + ni * (j + nj * k), so ni=4 and nj=3 give 1, 4
            // and 12. A null entry leaves the old strides in place, and TryCurrentCell returns
            // before it reads them.
            place.strides[0] = 1;
            place.strides[1] = entry->dimensions.x;
            place.strides[2] = entry->dimensions.x * entry->dimensions.y;
        }
    }
};

CStreamlineTracer::CStreamlineTracer(const CDataPack &record) : m_record(record) {}

StreamlineTrace CStreamlineTracer::TraceSeed(qint64 seedId, const DVector3D &seed, int direction,
                                             const SStreamlineTraceContexts &contexts) const
{
    // 0 asks for both ways, 1 for forward, and any other value traces backward.
    if (direction != 0)
        return TraceOneDirection(seedId, seed, direction == 1, contexts);
    const StreamlineTrace backward = TraceOneDirection(seedId, seed, false, contexts);
    const StreamlineTrace forward = TraceOneDirection(seedId, seed, true, contexts);
    StreamlineTrace result;
    // An empty forward run would give -1 here, hence the lower bound of 0.
    result.reserve(backward.size() + std::max(forward.size() - 1, 0));
    // Both runs begin with the seed. Backward points s, b1, b2 and forward points s, f1 join to
    // b2, b1, s, f1, so the line runs with the flow and holds the seed once.
    for (auto it = backward.crbegin(); it != backward.crend(); ++it)
        result.append(*it);
    for (int n = 1; n < forward.size(); ++n)
        result.append(forward[n]);
    return result;
}

StreamlineTrace CStreamlineTracer::TraceOneDirection(qint64 seedId, const DVector3D &seed, bool forward,
                                                     const SStreamlineTraceContexts &contexts) const
{
    // A ready unstructured context wins even if a structured one is given as well; with neither,
    // the line is empty.
    if (contexts.unstructured && contexts.unstructured->ready)
        return TraceUnstructured(seed, forward, *contexts.unstructured);
    if (!contexts.structured)
        return StreamlineTrace();
    return TraceStructured(seedId, seed, forward, *contexts.structured);
}

SStreamlineZone *CStreamlineTracer::GetZoneEntry(SStructuredTraceContext &context, CItem *zone)
{
    if (!zone)
        return nullptr;
    const qint64 zoneId = zone->GetItemId();
    const auto found = context.zones.find(zoneId);
    if (found != context.zones.end())
        return found->second.get();
    // The jobs share the table and look zones up without a lock, so from here on a lookup may not
    // insert. A zone that is not in the table then counts as one without an entry.
    if (context.frozen)
        return nullptr;

    // Until it is stored in the table the entry belongs to this function, so each early return
    // below hands back, through the destructor, whatever was borrowed so far. A zone that fails is
    // not remembered and is tried again on the next lookup while the context is not frozen.
    auto entry = std::make_unique<SStreamlineZone>();
    // The zone as shown, so that a trace follows a moved zone; its values stay.
    entry->grid = CGridManager::Instance()->GetItemGrid(context.simulationId, zoneId, context.time);
    if (!entry->grid)
        return nullptr;
    // Reading one point loads the grid.
    entry->grid->GetPoint(qint64(0));
    entry->x = entry->grid->GetDoubleCoordinates(0);
    entry->y = entry->grid->GetDoubleCoordinates(1);
    entry->z = entry->grid->GetDoubleCoordinates(2);
    if (!entry->x || !entry->y || !entry->z)
        return nullptr;
    entry->dimensions = zone->GetDimensions();
    // The flat indices of the zone must stay inside the grid's arrays.
    const IVector3D &n = entry->dimensions;
    if (n.x < 1 || n.y < 1 || n.z < 1 || n.x * n.y * n.z > entry->grid->GetPointCount())
        return nullptr;
    bool missing = false;
    entry->u = BorrowSolution(context.variableIds.a, context, zoneId, missing);
    entry->v = BorrowSolution(context.variableIds.b, context, zoneId, missing);
    entry->w = BorrowSolution(context.variableIds.c, context, zoneId, missing);
    // The context knows the variable but this zone has no structured solution for it. Refusing the
    // zone keeps a trace from running on with that component read as zero.
    if (missing)
        return nullptr;
    // A zone without a hole field has no holes.
    bool holeMissing = false;
    entry->hole = BorrowSolution(context.variableIds.d, context, zoneId, holeMissing);
    entry->values = std::make_unique<CZoneNodeValues>(entry->u, entry->v, entry->w, entry->hole, n);
    if (!entry->values->IsValid())
        return nullptr;
    // The address is taken before the move. The table owns the entry through a pointer, so the
    // entry itself stays where it is when the table grows, and a place may keep the address.
    SStreamlineZone *result = entry.get();
    context.zones[zoneId] = std::move(entry);
    return result;
}

// Works trilinearly from the cell's eight corners or, failing that, by inverse distance from the
// nodes around. The trilinear flag tells the caller which it was, because ChooseStep keeps the
// step short for the second. Pass local and cellCorners together, from a cell test that accepted
// this point, or leave both null. False means an unusable cell or, in a zone with a hole field, no
// node to average.
bool CStreamlineTracer::SampleStructuredVelocity(const DVector3D &point, const SStreamlineZone &entry, qint64 cell,
                                                 double &u, double &v, double &w, const DVector3D *local,
                                                 const DVector3D *cellCorners, bool *trilinear)
{
    // A component without a variable is not written further down, so it keeps this zero.
    u = v = w = 0.0;
    if (trilinear)
        *trilinear = false;
    const qint64 ni = entry.dimensions.x, nj = entry.dimensions.y, nk = entry.dimensions.z;
    if (ni <= 0 || nj <= 0 || cell < 0 || cell >= kNoCell || !entry.values)
        return false;
    CZoneNodeValues &values = *entry.values;
    // Undoes the flat index: with ni=10 and nj=5, cell 123 gives i0=3, j0=23/10=2 and k0=2, and 3
    // + 10 * (2 + 5 * 2) is 123 again.
    const qint64 i0 = cell % ni, j0 = (cell % (ni * nj)) / ni, k0 = cell / (ni * nj);
    const bool present[3] = {entry.u != nullptr, entry.v != nullptr, entry.w != nullptr};
    double *out[3] = {&u, &v, &w};

    // Inside a whole cell of field nodes: trilinear, which is continuous
    // across faces and reproduces linear fields.
    if (ni >= 2 && nj >= 2 && nk >= 2 && i0 <= ni - 2 && j0 <= nj - 2 && k0 <= nk - 2) {
        const qint64 sj = ni, sk = ni * nj;
        qint64 flat[8];
        CellCornerNodes(cell, 1, sj, sk, flat);
        DVector3D read[8];
        // Corners handed in come from TryCurrentCell, which turns down cells with a hole corner
        // before it caches them, so the activity check is needed only when the corners are read
        // here.
        const DVector3D *corners = local ? cellCorners : nullptr;
        bool whole = true;
        if (!corners) {
            if (entry.hole)
                for (qint64 node : flat)
                    whole = whole && values.IsActive(node);
            if (whole)
                for (int c = 0; c < 8; ++c)
                    read[c] = NodeOf(entry, flat[c]);
            corners = read;
        }
        if (whole) {
            for (int c = 0; c < 8; ++c) {
                // A point on a node takes that node's value, unweighted.
                if (corners[c] == point) {
                    const double *velocity = values.Velocity(flat[c]);
                    for (int n = 0; n < 3; ++n)
                        if (present[n])
                            *out[n] = velocity[n];
                    if (trilinear)
                        *trilinear = true;
                    return true;
                }
            }
            DVector3D at;
            bool located = local != nullptr;
            if (located) {
                at = *local;
            } else {
                // A cell the zone search found: its own coordinates, when
                // it holds the point as the cell test would accept it.
                SCellHexahedron hexahedron;
                hexahedron.Set(corners);
                DVector3D start;
                double clamped[8];
                located = hexahedron.Contains(kCellTestTolerance, point, start, clamped, &at);
            }
            // If the cell test refuses the point, control drops to inverse distance below with
            // trilinear still false.
            if (located) {
                double weights[8];
                SCellHexahedron::Weights(at, weights);
                double sums[3] = {0.0, 0.0, 0.0};
                for (int c = 0; c < 8; ++c) {
                    const double *velocity = values.Velocity(flat[c]);
                    for (int n = 0; n < 3; ++n)
                        sums[n] += weights[c] * velocity[n];
                }
                for (int n = 0; n < 3; ++n)
                    if (present[n])
                        *out[n] = sums[n];
                if (trilinear)
                    *trilinear = true;
                return true;
            }
        }
    }

    // No cell shape (a planar zone, a cell with a hole corner, a collapsed
    // cell): inverse distance over the 3x3x3 nodes around the cell's base.
    const qint64 I = i0 + 1, J = j0 + 1, K = k0 + 1;
    double weightSums[3] = {0.0, 0.0, 0.0};
    double valueSums[3] = {0.0, 0.0, 0.0};
    // The block is cut off at the zone's edges: a base at I=1 reads only i=1 and i=2, and a zone
    // with nk=1 reads a single layer of at most nine nodes.
    for (qint64 k = std::max<qint64>(K - 1, 1); k <= std::min(K + 1, nk); ++k)
        for (qint64 j = std::max<qint64>(J - 1, 1); j <= std::min(J + 1, nj); ++j)
            for (qint64 i = std::max<qint64>(I - 1, 1); i <= std::min(I + 1, ni); ++i) {
                // Turns the 1-based node indices back into the zero-based flat index that the
                // coordinates and the values use.
                const qint64 flat = (i - 1) + ni * ((j - 1) + nj * (k - 1));
                if (entry.hole && !values.IsActive(flat))
                    continue;
                const DVector3D node = NodeOf(entry, flat);
                const double d = (node - point).Length();
                const double *velocity = values.Velocity(flat);
                // A point on a node takes that node's value, whichever node of the block it is.
                if (d <= 0.0) {
                    for (int c = 0; c < 3; ++c)
                        if (present[c])
                            *out[c] = velocity[c];
                    return true;
                }
                for (int c = 0; c < 3; ++c)
                    if (present[c]) {
                        // Each node weighs 1/d. Nodes at distances 1 and 3 with values 4 and 8
                        // give (4 + 8/3) / (1 + 1/3) = 5, closer to the nearer node's value.
                        // Distance zero has already returned above, so the division is defined.
                        weightSums[c] += 1.0 / d;
                        valueSums[c] += velocity[c] / d;
                    }
            }
    // Empty sums in a zone with a hole field count as a failure, which ends the trace or fails the
    // stage. A zone without a hole field goes on with zeros instead.
    if (entry.hole && weightSums[0] <= 0.0 && weightSums[1] <= 0.0 && weightSums[2] <= 0.0)
        return false;
    for (int c = 0; c < 3; ++c)
        if (weightSums[c] > 0.0)
            *out[c] = valueSums[c] / weightSums[c];
    return true;
}

// Samples in the cell that place holds, so the point must have been located first, by
// RelocatePoint or by the search for the seed. After a zone search no coordinates are known, and
// the sampling reads the corners and works them out itself.
bool CStreamlineTracer::SampleAt(const SStructuredState &state, const DVector3D &point, DVector3D &velocity,
                                 bool *trilinear)
{
    const SStructuredPlace &place = state.place;
    if (!place.entry)
        return false;
    // The coordinates the last cell test found, when it tested this point in this cell.
    const bool known = place.exactValid && place.cached && place.cachedZoneId == place.zoneId
                       && place.cachedCell == place.cell && place.exactPoint == point;
    // The cell test read its corners and found them all field nodes.
    return SampleStructuredVelocity(point, *place.entry, place.cell, velocity.x, velocity.y, velocity.z,
                                    known ? &place.exactLocal : nullptr, known ? place.hexahedron.corners : nullptr,
                                    trilinear);
}

// Stops at the first failure it cannot step around and returns the points recorded so far, so a
// line that leaves the zones is an ordinary result. An empty trace means that the seed could not
// be placed in a cell of a known zone.
StreamlineTrace CStreamlineTracer::TraceStructured(qint64 seedId, const DVector3D &start, bool forward,
                                                   SStructuredTraceContext &context) const
{
    const qint64 S = StepsPerCell(m_record);
    const qint64 N = MaxSteps(m_record);
    SStructuredState state;
    state.context = &context;
    state.seedId = seedId;
    state.label = forward ? QStringLiteral("fwd") : QStringLiteral("bwd");
    SStructuredPlace &place = state.place;
    place.point = start;
    // Asked before the texts are put together, since formatting them costs time even if nothing is
    // written.
    const bool debug = IsStreamlineDebugEnabled();

    QString startLine;
    if (debug) {
        qint64 hintZone = -1;
        IVector3D hintIJK(-1, -1, -1);
        if (seedId >= 0) {
            hintZone = m_record.GetInt64(QStringLiteral("Seed.%1.ZoneId").arg(seedId), -1);
            hintIJK = m_record.GetIVector3D(QStringLiteral("Seed.%1.IJK").arg(seedId), IVector3D(-1, -1, -1));
        }
        startLine = QStringLiteral("start=%1 storedHintZone=%2 storedHintIJK=(%3, %4, %5)")
                        .arg(FormatTracePoint(start))
                        .arg(hintZone)
                        .arg(hintIJK.x)
                        .arg(hintIJK.y)
                        .arg(hintIJK.z);
    }

    {
        // The lock covers the search alone and is released before the entry is looked up, so other
        // jobs wait no longer than needed.
        QMutexLocker lock(&StreamlineLocateMutex());
        place.cell = kNoCell;
        // The searches read the zones' grids the context holds.
        const CTraceZoneGrids grids(context);
        place.zone = LocatePointNearHint(context.simulation, kSearchHalfWidth, start.x, start.y, start.z, nullptr,
                                         place.cell, context.time, &grids);
    }
    // A zone that a frozen context does not hold yields a null entry, which the checks below turn
    // into an empty trace.
    state.SetEntry(place.zone ? GetZoneEntry(context, place.zone) : nullptr);
    place.zoneId = place.zone ? place.zone->GetItemId() : -1;

    QString failure;
    if (!place.zone)
        failure = QStringLiteral("initial allHitTest miss");
    else if (!(place.cell < kNoCell))
        failure = QStringLiteral("initial cell offset invalid");
    else if (!place.entry)
        failure = QStringLiteral("initial zone entry missing for zone %1").arg(place.zoneId);
    if (!failure.isEmpty()) {
        if (debug)
            state.Debug(startLine + QLatin1Char(' ') + failure);
        return StreamlineTrace();
    }
    if (debug)
        state.Debug(startLine + QStringLiteral(" resolved=") + state.Location());

    place.local = DVector3D();
    // With StepsPerCell at 5 this is 0.01. It is the longest step allowed wherever the sampling is
    // not trilinear.
    const double h0 = 0.05 / double(S);
    StreamlineTrace result;
    ReserveTracePoints(result, N);
    // A reference, so it shows the new point as soon as a step writes place.point.
    const DVector3D &P = place.point;

    while (place.cell < kNoCell && state.steps < N && place.entry) {
        // Recorded before the step is tried, so the last good point stays in the line when the
        // step fails. A run records at most N points.
        result.append(qMakePair(P, qMakePair(place.zoneId, place.cell)));
        DVector3D k1;
        bool trilinear = false;
        if (!SampleAt(state, P, k1, &trilinear)) {
            state.reason = QStringLiteral("velocity sampling failed (all-holes stencil) at %1").arg(state.Location());
            break;
        }
        double h = 0.0;
        if (!ChooseStep(state, k1, S, h0, trilinear, h))
            break;
        // ChooseStep gives a positive step. Going backward uses the same field with negative time,
        // which is why the tests on h below take its absolute value.
        if (!forward)
            h = -h;

        // The whole place is kept, not just the point: zone, entry, cell and cached hexahedron
        // belong together, and restoring some of them would leave the rest at odds.
        const SStructuredPlace saved = place;
        const DVector3D origin = P;
        bool stepped = false;
        QString attemptReason;
        for (int attempt = 0; attempt < kStepAttempts && !stepped; ++attempt) {
            bool trilinearStages = true;
            // One Runge-Kutta stage: relocate, then sample the slope there.
            const auto stage = [&](const DVector3D &at, DVector3D &slope, const char *name) {
                // This moves place, so each stage looks first in the cell where the stage before
                // it ended, not in the origin's cell.
                RelocatePoint(state, at);
                bool sampledTrilinear = false;
                if (place.zone && place.cell < kNoCell && place.entry
                    && SampleAt(state, at, slope, &sampledTrilinear)) {
                    // One stage by inverse distance is enough to mark the whole step as not
                    // trilinear.
                    trilinearStages = trilinearStages && sampledTrilinear;
                    return true;
                }
                attemptReason = QStringLiteral("%1 locate/slope failed at point=%2")
                                    .arg(QLatin1String(name))
                                    .arg(FormatTracePoint(at));
                return false;
            };
            DVector3D k2, k3, k4;
            // The chain stops at the first stage that fails, so no later stage is built on a slope
            // that was not sampled.
            bool ok = stage(origin + k1 * (h / 2.0), k2, "k2") && stage(origin + k2 * (h / 2.0), k3, "k3")
                      && stage(origin + k3 * h, k4, "k4");
            if (ok && !trilinearStages && std::fabs(h) > h0) {
                // A long step that reaches inverse distance is taken again as short as a step there.
                place = saved;
                // Taking the step again does not use up an attempt, as the decrement cancels the
                // loop's increment. It happens at most once per step: the size of h is now h0,
                // later halvings only lower it, and the test above asks for more than h0.
                h = forward ? h0 : -h0;
                --attempt;
                continue;
            }
            if (ok) {
                // The weights 1, 2, 2, 1 add up to 6: with a constant velocity of 2 and h=0.3 the
                // sum is 12, and 12 * 0.05 moves the point by 0.6, which is velocity times h.
                const DVector3D next = origin + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (h / 6.0);
                // Four good stages do not make a step yet. The new point needs a cell of its own,
                // because the next round records that cell and samples in it.
                RelocatePoint(state, next);
                if (!place.zone) {
                    attemptReason = QStringLiteral("post-step relocate failed at point=%1").arg(FormatTracePoint(next));
                    ok = false;
                } else if (!(place.cell < kNoCell)) {
                    attemptReason = QStringLiteral("post-step invalid cell offset at point=%1 zone=%2")
                                        .arg(FormatTracePoint(next))
                                        .arg(place.zone->GetItemId());
                    ok = false;
                } else if (!place.entry) {
                    attemptReason = QStringLiteral("post-step missing zone entry for zone=%1 at point=%2")
                                        .arg(place.zone->GetItemId())
                                        .arg(FormatTracePoint(next));
                    ok = false;
                } else {
                    ++state.steps;
                    place.point = next;
                    stepped = true;
                }
            }
            if (stepped)
                break;
            place = saved;
            // The remaining attempts relocate by zone search alone, so that they do not depend on
            // the cell shortcuts used in the failed one.
            state.globalOnly = true;
            h /= 2.0;
            // Starting from 0.01, the attempts run at 0.01, 0.005 and so on down to 0.01/64 =
            // 0.00015625, and then the trace ends. The size limit cuts this short only for steps
            // that were tiny to begin with.
            if (std::fabs(h) < kSmallestStep || attempt == kStepAttempts - 1) {
                state.reason = QStringLiteral("%1 (after dt retries)").arg(attemptReason);
                break;
            }
        }
        if (!stepped)
            break;
    }

    // The loop ended by its own condition, so the state tells why. The step count is tested first
    // because a run that used all its steps still has a valid place.
    if (state.reason == QLatin1String("not_started")) {
        if (state.steps >= N)
            state.reason = QStringLiteral("reached MaxSteps=%1").arg(N);
        else if (!place.zone)
            state.reason = QStringLiteral("loop ended with null zone");
        else if (!(place.cell < kNoCell))
            state.reason = QStringLiteral("loop ended with invalid cell offset");
        else if (!place.entry)
            state.reason = QStringLiteral("loop ended with null zone entry");
        else
            state.reason = QStringLiteral("loop exited normally");
    }
    if (debug)
        state.Debug(QStringLiteral("stop=%1 points=%2 steps=%3 fallbacks=%4 end=%5 %6")
                        .arg(state.reason)
                        .arg(result.size())
                        .arg(state.steps)
                        .arg(state.fallbacks)
                        .arg(FormatTracePoint(P))
                        .arg(state.Location()));
    return result;
}

// Expresses the velocity in the cell's edge vectors, which makes its components cells per unit of
// time, and picks the time in which the fastest of them covers 1/stepsPerCell of a cell. The
// result is positive for both directions. False means that there is no motion to follow; the
// reason is then set and the trace ends.
bool CStreamlineTracer::ChooseStep(SStructuredState &state, const DVector3D &velocity, qint64 stepsPerCell,
                                   double h0, bool trilinear, double &h) const
{
    const SStructuredPlace &place = state.place;
    const SStreamlineZone &entry = *place.entry;
    const qint64 c = place.cell;
    const qint64 ni = entry.dimensions.x, nj = entry.dimensions.y, nk = entry.dimensions.z;
    const IVector4D &ids = state.context->variableIds;
    const DVector3D base = NodeOf(entry, c);
    const auto edge = [&](qint64 offset) { return NodeOf(entry, c + offset) - base; };

    DVector3D computational;
    bool degenerate = false;
    double L = 0.0;
    if (nk > 1 && nj > 1 && ni > 1 && ids.a != -1 && ids.b != -1 && ids.c != -1) {
        const DVector3D ei = edge(1), ej = edge(ni), ek = edge(ni * nj);
        const double det = Dot(ei, Cross(ej, ek));
        if (std::fabs(det) < kDegenerate) {
            degenerate = true;
            L = std::max(ei.Length(), std::max(ej.Length(), ek.Length()));
        } else {
            // Solves a * ei + b * ej + c * ek = velocity by Cramer's rule. Edges of length 2 along
            // x, y and z give det=8, and velocity (4, 1, 0) becomes (2, 0.5, 0): two cells per
            // unit of time along i and half a cell along j.
            computational = DVector3D(Dot(Cross(ej, ek), velocity), Dot(Cross(ek, ei), velocity),
                                      Dot(Cross(ei, ej), velocity)) * (1.0 / det);
        }
    } else if (nk == 1 || nj == 1 || ni == 1) {
        // The plane of the first dimension of one node, in the order k, j, i.
        DVector3D first, second;
        double a1, a2, b1, b2, p, q;
        // Each case keeps two coordinates, x-y, x-z or y-z, and drops the third. The offsets are
        // the usual strides with the single dimension put in: for nj=1 the k stride ni * nj is ni,
        // and for ni=1 the j stride is 1 and the k stride is nj.
        if (nk == 1) {
            first = edge(1), second = edge(ni);
            a1 = first.x, a2 = first.y, b1 = second.x, b2 = second.y, p = velocity.x, q = velocity.y;
        } else if (nj == 1) {
            first = edge(1), second = edge(ni);
            a1 = first.x, a2 = first.z, b1 = second.x, b2 = second.z, p = velocity.x, q = velocity.z;
        } else {
            first = edge(1), second = edge(nj);
            a1 = first.y, a2 = first.z, b1 = second.y, b2 = second.z, p = velocity.y, q = velocity.z;
        }
        const double det = a1 * b2 - b1 * a2;
        if (std::fabs(det) < kDegenerate) {
            degenerate = true;
            L = std::max(std::hypot(a1, a2), std::hypot(b1, b2));
        } else {
            // Cramer's rule in two dimensions. Edges (2, 0) and (0, 4) with velocity (1, 2) give
            // det=8, one = 4/8 = 0.5 and two = 4/8 = 0.5.
            const double one = (p * b2 - q * b1) / det;
            const double two = (q * a1 - p * a2) / det;
            if (nk == 1)
                computational = DVector3D(one, two, 0.0);
            else if (nj == 1)
                computational = DVector3D(one, 0.0, two);
            else
                computational = DVector3D(0.0, one, two);
        }
    }

    double dt = 0.0;
    if (!degenerate) {
        const double m = std::max(std::fabs(computational.x), std::max(std::fabs(computational.y),
                                                                       std::fabs(computational.z)));
        // Checked before the division below, which would otherwise give an infinite step.
        if (m == 0.0) {
            state.reason = QStringLiteral("zero computational velocity at %1").arg(state.Location());
            return false;
        }
        // For components (2, 0.5, 0) and 5 steps per cell this is 1/2/5 = 0.1. At a velocity of 4
        // that covers 0.4, a fifth of an edge of length 2.
        dt = 1.0 / m / double(stepsPerCell);
        state.globalOnly = false;
    } else {
        // Without three independent edges the cell gives no usable local coordinates, so the
        // stages of this step go straight to the zone search.
        state.globalOnly = true;
        const double s = velocity.Length();
        if (s <= 0.0) {
            state.reason = QStringLiteral("zero physical velocity in degenerate cell at %1").arg(state.Location());
            return false;
        }
        // A cell whose edges all have length zero still needs some length to derive a step from.
        if (L <= 0.0)
            L = 1e-4;
        // Uses the longest edge over the speed in place of cell components. L=1, s=10 and 5 steps
        // per cell give 0.02, which is cut to 0.0005; only a fast flow or a small cell gets below
        // that.
        dt = std::min(std::min(0.0005, h0), L / s / double(stepsPerCell));
    }
    // A cell sampled trilinearly is stepped by its own size alone: a cap in
    // time units would make the steps per cell depend on the velocity's
    // units and, in slow flow or large cells, multiply the points without
    // making the line any more accurate than its sampling. Inverse distance
    // (around holes, in planar zones) is not smooth inside the cell, so the
    // step stays short there.
    h = degenerate || !trilinear ? std::min(h0, std::max(1e-5, dt)) : std::max(1e-5, dt);
    return true;
}

// Moves place to the cell that holds the point, trying the cheap ways first: the current cell,
// then one neighbour, both without the lock, and then the zone search. On failure zone is null or
// cell is not below kNoCell; nothing is returned, so the caller has to check both, and entry too.
void CStreamlineTracer::RelocatePoint(SStructuredState &state, const DVector3D &point) const
{
    SStructuredPlace &place = state.place;
    if (!state.globalOnly) {
        if (TryCurrentCell(state, point))
            return;
        // Across the face the last local coordinates point through.
        const SStreamlineZone *entry = place.entry;
        if (entry && place.zone && place.cell < kNoCell && place.cell >= 0 && entry->dimensions.x >= 2
            && entry->dimensions.y >= 2 && entry->dimensions.z >= 2) {
            // Inside a cell the local coordinates run from -1 to 1. Coordinates (1.3, 0.2, -1.1)
            // give (1, 0, -1), the neighbour one up in i and one down in k. Just one cell is
            // crossed, however far out the point lies.
            const auto side = [](double v) { return v > 1.0 ? 1 : (v < -1.0 ? -1 : 0); };
            const int di = side(place.local.x), dj = side(place.local.y), dk = side(place.local.z);
            if (di != 0 || dj != 0 || dk != 0) {
                const qint64 ni = entry->dimensions.x, nj = entry->dimensions.y, nk = entry->dimensions.z;
                const qint64 i = place.cell % ni + di, j = (place.cell % (ni * nj)) / ni + dj,
                             k = place.cell / (ni * nj) + dk;
                // Cell bases end at ni - 2, nj - 2 and nk - 2. Past them the point may lie in
                // another zone, which only the search can tell.
                if (i >= 0 && i <= ni - 2 && j >= 0 && j <= nj - 2 && k >= 0 && k <= nk - 2) {
                    // The move is kept even if the neighbour refuses the point, so the search
                    // below then gets this cell as its hint and not the one before.
                    place.cell = i + ni * (j + nj * k);
                    place.cached = false;
                    if (TryCurrentCell(state, point))
                        return;
                }
            }
        }
    }

    // The search finds a cell but no local coordinates, so an earlier acceptance must not reach
    // SampleAt.
    place.exactValid = false;
    const QString before = IsStreamlineDebugEnabled() ? state.Location() : QString();
    const qint64 zoneBefore = place.zone ? place.zone->GetItemId() : -1;
    // Taken after the neighbour was tried, so the debug line compares the result with the cell
    // that the search started from.
    const qint64 cellBefore = place.cell;
    {
        QMutexLocker lock(&StreamlineLocateMutex());
        const CTraceZoneGrids grids(*state.context);
        place.zone = LocatePointNearHint(state.context->simulation, kSearchHalfWidth, point.x, point.y, point.z,
                                         place.zone, place.cell, state.context->time, &grids);
    }
    // The table is consulted only when the zone changes or no entry is set. Entry, strides and
    // zoneId have to change together, since the cache is checked by zoneId while nodes are read
    // through entry.
    if (place.zone && (place.zone->GetItemId() != place.zoneId || !place.entry)) {
        state.SetEntry(GetZoneEntry(*state.context, place.zone));
        place.zoneId = place.zone->GetItemId();
    }
    ++state.fallbacks;
    if (IsStreamlineDebugEnabled()) {
        if (!place.zone)
            state.Debug(QStringLiteral("fallback #%1 point=%2 failed after %3")
                            .arg(state.fallbacks)
                            .arg(FormatTracePoint(point))
                            .arg(before));
        else if (place.zone->GetItemId() != zoneBefore || place.cell != cellBefore)
            state.Debug(QStringLiteral("fallback #%1 point=%2 %3 -> %4")
                            .arg(state.fallbacks)
                            .arg(FormatTracePoint(point))
                            .arg(before)
                            .arg(state.Location()));
    }
}

// Tests the point against the cell in place without taking the lock. False says only that this
// shortcut does not settle it, as for a planar zone, a hole corner or a point outside the cell,
// and the caller looks further.
bool CStreamlineTracer::TryCurrentCell(SStructuredState &state, const DVector3D &point) const
{
    SStructuredPlace &place = state.place;
    const SStreamlineZone *entry = place.entry;
    if (!entry || !place.zone || !(place.cell < kNoCell) || place.cell < 0 || entry->dimensions.x < 2
        || entry->dimensions.y < 2 || entry->dimensions.z < 2)
        return false;
    double weights[8];
    // Cleared first, because the returns below may leave without testing the point.
    place.exactValid = false;
    // The stages of a step often stay in one cell, and then neither the corners nor the hole flags
    // are read again. The zone is part of the check because different zones use the same cell
    // numbers.
    if (place.cached && place.cachedZoneId == place.zoneId && place.cachedCell == place.cell)
        return Accept(place, point, place.hexahedron.Contains(kCellTestTolerance, point, place.local, weights,
                                                              &place.exactLocal));

    const qint64 ni = entry->dimensions.x, nj = entry->dimensions.y, nk = entry->dimensions.z;
    const qint64 c = place.cell;
    const qint64 i = c % ni, j = (c % (ni * nj)) / ni, k = c / (ni * nj);
    // A node in the last layer is the base of no cell: with ni=4 the bases have i from 0 to 2.
    // Without this check the corner indices would run into the next row or past the arrays.
    if (i > ni - 2 || j > nj - 2 || k > nk - 2)
        return false;
    const qint64 si = place.strides[0], sj = place.strides[1], sk = place.strides[2];
    qint64 flat[8];
    CellCornerNodes(c, si, sj, sk, flat);
    if (entry->hole) {
        if (!entry->values)
            return false;
        // A cell with a hole corner must not get into the cache, because SampleAt passes cached
        // corners on as field nodes without checking them again.
        for (qint64 node : flat)
            if (!entry->values->IsActive(node))
                return false;
    }
    DVector3D corners[8];
    for (int n = 0; n < 8; ++n)
        corners[n] = NodeOf(*entry, flat[n]);
    place.hexahedron.Set(corners);
    // The cache describes the cell and not the point, so it stays valid even if the test below
    // refuses this point.
    place.cached = true;
    place.cachedZoneId = place.zoneId;
    place.cachedCell = c;
    // Coordinates found in the former cell mean nothing in this one, so the cell test starts
    // afresh.
    place.local = DVector3D();
    return Accept(place, point,
                  place.hexahedron.Contains(kCellTestTolerance, point, place.local, weights, &place.exactLocal));
}
