/*
 * Keeps a list of seed points in the selectable's record and traces each one through the velocity
 * field into a line. Seed edits go to the record first, then SeedsChanged redraws the points and
 * announces the change, without tracing anew. ComputeStreamlines gathers variables, grids and
 * solutions in SContexts, traces the seeds in parallel and returns the lines, which
 * ApplyStreamlines gives to the drawable; ComputeWhenReady waits for the data before it does both.
 * A line belongs to the seed at the same position in the list, so whatever removes or replaces one
 * must keep the two lists in step.
 */
#include "selectables/streamline/streamlineselectable.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/cellspatialindex.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "solution/workersolutions.h"

#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// Slices of an integration with progress: enough seeds that every worker
// stays busy to the slice's end, and few enough that the display moves.
constexpr qint64 kSeedsPerProgressSlice = 64;
// 6400 seeds give slices of 320, so twenty of them; 500 seeds would give 25, so the minimum of 64
// applies and there are eight.
constexpr qint64 kProgressSlices = 20;
const QString kIntegratorDirection = QStringLiteral("IntegratorDirection");
const QString kMaxSteps = QStringLiteral("MaxSteps");
const QString kStepsPerCell = QStringLiteral("StepsPerCell");
const QString kSeedGroup = QStringLiteral("Seed");

// Stands for a missing point: it is the default in reads and writes of a seed's position, so an
// unknown seed id reads back as this point.
const DVector3D kNoSeedPoint(999999.0, 999999.0, 999999.0);
const IVector3D kNoCellTriple(-1, -1, -1);
constexpr double kNoJunk = 999999.0;
constexpr int kComputeRetries = 20;
constexpr int kRetryDelayMs = 50;

// The seed's position is stored under this key itself, while its zone, cell and junk value use
// longer keys that begin with it; for seed 7 these are Seed.7 and, for example, Seed.7.ZoneId.
QString SeedKey(qint64 seedId)
{
    return QStringLiteral("Seed.%1").arg(seedId);
}

QString SeedJunkKey(qint64 seedId)
{
    return QStringLiteral("Seed.%1.Junk").arg(seedId);
}

QString SeedZoneKey(qint64 seedId)
{
    return QStringLiteral("Seed.%1.ZoneId").arg(seedId);
}

QString SeedIJKKey(qint64 seedId)
{
    return QStringLiteral("Seed.%1.IJK").arg(seedId);
}

// Each component's names, tried in order; every name is compared exactly.
const QStringList &VelocityNames(int component)
{
    // Indexed without a check, so component must be 0, 1 or 2.
    static const QStringList names[3] = {
        {QStringLiteral("U"), QStringLiteral("U[Q]"), QStringLiteral("u@meanflow; velocity")},
        {QStringLiteral("V"), QStringLiteral("V[Q]"), QStringLiteral("v@meanflow")},
        {QStringLiteral("W"), QStringLiteral("W[Q]"), QStringLiteral("w@meanflow")}};
    return names[component];
}

qint64 FindNodeVariable(qint64 simulationId, const QStringList &names)
{
    // The first name that exists wins, so a plain U is taken before U[Q]. Only variables stored at
    // vertices count.
    for (const QString &name : names) {
        const qint64 id = CVariableManager::Instance()->FindVariable(simulationId, name, VariableLocation_Vertex);
        if (id != -1)
            return id;
    }
    return -1;
}

// Whether the grid of some item (any kind, in order, taken at time -1.0)
// passes test; every grid is handed back.
bool AnyItemGrid(const ISimulation &simulation, qint64 simulationId, const std::function<bool(IGrid &)> &test)
{
    for (const CItem *item : simulation.GetItemsOfKind(-1)) {
        IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, item->GetItemId(), -1, -1.0);
        if (!grid)
            continue;
        // The grid goes back right after the test, passed or not, so test must not keep a
        // reference to it.
        const bool passed = test(*grid);
        grid->Dispose();
        if (passed)
            return true;
    }
    return false;
}

bool IsUnstructured(const ISimulation &simulation, qint64 simulationId)
{
    // One unstructured grid among the items is enough to have the whole simulation traced as
    // unstructured.
    return AnyItemGrid(simulation, simulationId, [](IGrid &grid) { return grid.GetGridType() == 2; });
}

// Loads a solution's values here, so that no trace job asks the memory
// manager; solutions keeps it for the jobs.
ISolution *BorrowLoadedSolution(CWorkerSolutions &solutions, qint64 variableId, qint64 simulationId, qint64 itemId,
                                double time)
{
    if (variableId == -1)
        return nullptr;
    ISolution *solution = solutions.Fetch(SSolutionRequest{variableId, simulationId, itemId, time, IVector3D(1, 1, 1),
                                                           IVector3D(32000, 32000, 32000)});
    if (solution)
        solution->GetValue(0);
    return solution;
}
} // namespace

// The contexts of one computation; they hand their grids and solutions back
// when they go. The spatial index is only lent to the unstructured one, and
// the velocities it reads are kept by solutions. The structured zones read
// theirs through their node values, filled under a lock of their own.
struct CStreamlineSelectable::SContexts
{
    // Declared first and therefore destroyed last: the contexts below point to solutions it holds
    // and must be gone before it.
    CWorkerSolutions solutions;
    std::unique_ptr<SStructuredTraceContext> structured;
    std::unique_ptr<SUnstructuredTraceContext> unstructured;

    // The contexts as one worker reads them: the unstructured velocities its
    // own where they may not be shared, own standing for the unstructured
    // context.
    SStreamlineTraceContexts Pointers(CWorkerSolutions::CReader &reader, SUnstructuredTraceContext &own)
    {
        // The result points to own, so own has to live as long as the result is in use, and each
        // worker needs one of its own. The structured context is shared by all workers as it is.
        SStreamlineTraceContexts pointers;
        pointers.structured = structured.get();
        if (unstructured) {
            own.simulation = unstructured->simulation;
            own.variableIds = unstructured->variableIds;
            own.ready = unstructured->ready;
            own.index = unstructured->index;
            own.time = unstructured->time;
            own.u = reader.Own(unstructured->u);
            own.v = reader.Own(unstructured->v);
            own.w = reader.Own(unstructured->w);
            pointers.unstructured = &own;
        }
        return pointers;
    }
};

// The base is told not to register, whatever registerNow says; registration happens in the body,
// once both drawables are in place and set up.
CStreamlineSelectable::CStreamlineSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                             bool registerNow, CMultiLineDrawable *streamlineDrawable,
                                             CPointCloudDrawable *seedDrawable)
    : CSelectable(mask, simulationId, viewerId, itemId, false), m_seedDrawable(seedDrawable),
      m_streamlineDrawable(streamlineDrawable), m_spatialIndex(simulationId),
      m_planeIntersector(std::make_unique<CPlaneIntersector>(simulationId, viewerId, -1))
{
    SetColumnCount(2);
    SetBaseMask(BASE_MASK);
    SetBaseDataDockMask(BASE_MASK);
    SetSupportAnnotationColormap(true);

    // First in the list, so that the selectable's visibility is the lines'.
    AddOwnDrawable(m_streamlineDrawable);
    m_streamlineDrawable->SetIgnoreSelection(true);
    m_streamlineDrawable->SetWireframeColor(QColor(Qt::gray));
    m_seedDrawable->SetPoints(QVector<DVector3D>());
    AddOwnDrawable(m_seedDrawable);

    ApplyDrawableSettings();
    m_showSeeds = true;

    CSelectableManager *selectables = CSelectableManager::Instance();
    if (registerNow)
        selectables->AddSelectable(this);
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CStreamlineSelectable::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CStreamlineSelectable::SlotSelectableChanged);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CStreamlineSelectable::SlotSimulationTimeChanged);
}

// The index member then waits for its build and hands its grid back.
CStreamlineSelectable::~CStreamlineSelectable()
{
    // The base's destructor announces the deletion; this kind's slots must not hear it.
    CSelectableManager::Instance()->disconnect(this);
    CSimulationManager::Instance()->disconnect(this);
}

// ---------------------------------------------------------------- settings

int CStreamlineSelectable::GetIntegratorDirection() const
{
    return int(Record().GetInt64(kIntegratorDirection, 0));
}

qint64 CStreamlineSelectable::GetMaxSteps() const
{
    // The default of 20000 is repeated in the setter, as are the defaults of the other two
    // settings; the two places must be changed together.
    return Record().GetInt64(kMaxSteps, 20000);
}

qint64 CStreamlineSelectable::GetStepsPerCell() const
{
    return Record().GetInt64(kStepsPerCell, 5);
}

void CStreamlineSelectable::SetIntegratorDirection(int direction)
{
    Record().SetInt64(kIntegratorDirection, direction, 0);
}

void CStreamlineSelectable::SetMaxSteps(qint64 steps)
{
    Record().SetInt64(kMaxSteps, steps, 20000);
}

void CStreamlineSelectable::SetStepsPerCell(qint64 steps)
{
    Record().SetInt64(kStepsPerCell, steps, 5);
}

// ---------------------------------------------------------------- seeds

int CStreamlineSelectable::GetSeedCount() const
{
    return Record().GetSubPackIds(kSeedGroup).size();
}

qint64 CStreamlineSelectable::GetSeedId(int index) const
{
    const QVector<qint64> ids = Record().GetSubPackIds(kSeedGroup);
    // A position outside the list gives -1 rather than a failed access.
    return index >= 0 && index < ids.size() ? ids.at(index) : -1;
}

QVector<qint64> CStreamlineSelectable::GetSeedIds() const
{
    return Record().GetSubPackIds(kSeedGroup);
}

DVector3D CStreamlineSelectable::GetSeedPoint(qint64 seedId) const
{
    return Record().GetDVector3D(SeedKey(seedId), kNoSeedPoint);
}

qint64 CStreamlineSelectable::GetSeedZoneId(qint64 seedId) const
{
    return Record().GetInt64(SeedZoneKey(seedId), -1);
}

IVector3D CStreamlineSelectable::GetSeedIJK(qint64 seedId) const
{
    return Record().GetIVector3D(SeedIJKKey(seedId), kNoCellTriple);
}

QVector<DVector3D> CStreamlineSelectable::GetSeeds() const
{
    QVector<DVector3D> points;
    for (qint64 id : Record().GetSubPackIds(kSeedGroup))
        points.append(GetSeedPoint(id));
    return points;
}

int CStreamlineSelectable::GetSeedIndex(qint64 seedId) const
{
    return Record().GetSubPackIds(kSeedGroup).indexOf(seedId);
}

void CStreamlineSelectable::AddSeed(const DVector3D &point)
{
    AddSeeds(QVector<DVector3D>{point});
}

void CStreamlineSelectable::AddSeedInZone(const DVector3D &point, qint64 zoneId, const IVector3D &ijk)
{
    // Zone and cell are written before the change is announced, so that listeners see the seed
    // complete. AppendSeeds returns the first new id, here the only one.
    SetSeedLocation(AppendSeeds(QVector<DVector3D>{point}), zoneId, ijk);
    SeedsChanged();
}

void CStreamlineSelectable::AddSeeds(const QVector<DVector3D> &points)
{
    // Nothing to add means no announcement and no redraw either.
    if (points.isEmpty())
        return;
    AppendSeeds(points);
    SeedsChanged();
}

qint64 CStreamlineSelectable::AppendSeeds(const QVector<DVector3D> &points)
{
    const QVector<qint64> ids = Record().GetSubPackIds(kSeedGroup);
    // Relies on the last id being the largest. Ids 1, 2, 4 are followed by 5; after removing 4 the
    // next one is 3, so an id may return once the last seed is gone.
    const qint64 first = ids.isEmpty() ? 1 : ids.last() + 1;
    qint64 next = first;
    for (const DVector3D &point : points) {
        // The junk value is what makes the seed's sub-pack exist.
        Record().SetDouble(SeedJunkKey(next), 1.0, kNoJunk);
        Record().SetDVector3D(SeedKey(next), point, kNoSeedPoint);
        ++next;
    }
    return first;
}

void CStreamlineSelectable::MoveSeed(qint64 seedId, const DVector3D &point)
{
    // A move without a known zone resets zone and cell to -1, because the stored ones describe the
    // old position.
    MoveSeedInZone(seedId, point, -1, kNoCellTriple);
}

void CStreamlineSelectable::MoveSeedInZone(qint64 seedId, const DVector3D &point, qint64 zoneId,
                                           const IVector3D &ijk)
{
    // Writing under an unknown id would leave values that belong to no listed seed.
    if (GetSeedIndex(seedId) < 0)
        return;
    Record().SetDVector3D(SeedKey(seedId), point, kNoSeedPoint);
    SetSeedLocation(seedId, zoneId, ijk);
    SeedsChanged();
}

void CStreamlineSelectable::RemoveSeed(qint64 seedId)
{
    // Taken before the removal, since afterwards the seed has no position from which to find its
    // line.
    const int index = GetSeedIndex(seedId);
    if (index < 0)
        return;
    // The position is a value named like the sub-pack that holds the seed's other values, so
    // resetting one and removing the other are both needed.
    Record().SetDVector3D(SeedKey(seedId), kNoSeedPoint, kNoSeedPoint);
    Record().RemoveSubPack(SeedKey(seedId));
    // Seeds added since the last computation have no line yet, and then there is nothing to
    // remove. Otherwise the later lines move up together with the later seeds, which keeps the
    // pairs intact.
    if (index < m_streamlineDrawable->GetLines().size()) {
        m_streamlineDrawable->RemoveLineAt(index);
        // Removing a line alone leaves the drawn geometry as it was.
        m_streamlineDrawable->InvalidateAll();
    }
    SeedsChanged();
}

void CStreamlineSelectable::SetSeedLocation(qint64 seedId, qint64 zoneId, const IVector3D &ijk)
{
    Record().SetInt64(SeedZoneKey(seedId), zoneId, -1);
    Record().SetIVector3D(SeedIJKKey(seedId), ijk, kNoCellTriple);
}

void CStreamlineSelectable::SeedsChanged()
{
    // The points are redrawn before the announcement, so that listeners find the drawable up to
    // date. The lines stay as last computed until a caller asks for a new computation.
    RefreshSeedDrawable();
    CSelectableManager::Instance()->UpdateSelectable(this);
    RefreshSimulation();
}

// ---------------------------------------------------------------- display

void CStreamlineSelectable::ApplyDrawableSettings()
{
    // Also called after a record has been read, so that these fixed settings and the two sphere
    // scales replace whatever the drawables took from it.
    m_seedDrawable->SetWireframeColor(QColor(255, 50, 0, 255));
    m_seedDrawable->SetPointSize(8.0);
    m_seedDrawable->SetDrawSpheres(true);
    m_seedDrawable->SetIgnoreSelection(true);
    m_seedDrawable->SetSphereScale(m_seedSphereScale);
    m_streamlineDrawable->SetSphereScale(m_animSphereScale);
}

void CStreamlineSelectable::RefreshSeedDrawable()
{
    m_seedDrawable->SetPoints(GetSeeds());
    // Seeds show only while the selectable itself is visible, whatever m_showSeeds says.
    m_seedDrawable->SetVisible(m_showSeeds && IsVisible(false));
    RefreshSimulation();
}

void CStreamlineSelectable::SetSeedSphereScale(double scale)
{
    // An unchanged scale returns early, which spares a redraw of the simulation's items.
    if (scale == m_seedSphereScale)
        return;
    m_seedSphereScale = scale;
    m_seedDrawable->SetSphereScale(scale);
    RefreshSimulation();
}

void CStreamlineSelectable::SetAnimSphereScale(double scale)
{
    if (scale == m_animSphereScale)
        return;
    m_animSphereScale = scale;
    m_streamlineDrawable->SetSphereScale(scale);
    RefreshSimulation();
}

void CStreamlineSelectable::SetVisible(bool visible, bool includeSubItems)
{
    Q_UNUSED(includeSubItems)
    m_streamlineDrawable->SetVisible(visible);
    // m_showSeeds itself is left alone, so hiding and showing the selectable brings the seeds back
    // only if they were wanted before.
    m_seedDrawable->SetVisible(visible && m_showSeeds);
}

void CStreamlineSelectable::GetValueRange(QPair<double, double> &range, bool flag) const
{
    // Starts as a reversed range, maximum first, which means no values: taking minimum and maximum
    // with another range leaves that one unchanged. It stays so for hidden lines and for lines
    // without a scalar variable.
    range = qMakePair(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest());
    IDrawable *lines = m_streamlineDrawable;
    if (!lines || !lines->IsVisible() || lines->GetScalarVariable() == -1)
        return;
    range = flag ? lines->GetValueRange() : lines->GetEffectiveColormapRange();
}

void CStreamlineSelectable::RefreshSimulation() const
{
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        simulation->RefreshItems();
}

// ---------------------------------------------------------------- computation

bool CStreamlineSelectable::FindVelocityVariables(IVector4D &ids) const
{
    const qint64 simulationId = GetSimulationId();
    ids = IVector4D(FindNodeVariable(simulationId, VelocityNames(0)), FindNodeVariable(simulationId, VelocityNames(1)),
                    FindNodeVariable(simulationId, VelocityNames(2)),
                    FindNodeVariable(simulationId, QStringList{QStringLiteral("Hole")}));
    // Hole is looked up too but not required: without it ids.d is -1 and tracing goes ahead, while
    // a missing velocity component stops it.
    return ids.a != -1 && ids.b != -1 && ids.c != -1;
}

bool CStreamlineSelectable::BuildContexts(ISimulation *simulation, const IVector4D &variableIds,
                                          SContexts &contexts)
{
    const qint64 simulationId = GetSimulationId();
    const bool unstructured = IsUnstructured(*simulation, simulationId);
    // The index must exist before the context borrows it below. A failure here is the only one
    // this method reports.
    if (unstructured && !EnsureSpatialIndex())
        return false;
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), simulationId, false);
    if (unstructured) {
        contexts.unstructured = std::make_unique<SUnstructuredTraceContext>();
        SUnstructuredTraceContext &context = *contexts.unstructured;
        context.simulation = simulation;
        context.variableIds = variableIds;
        context.ready = true;
        context.index = m_spatialIndex.GetIndex();
        context.time = time;
        const qint64 itemId = context.index->itemId;
        // Velocities are fetched for the item whose grid the index was built from, so that values
        // and cells belong together.
        if (itemId != -1) {
            context.u = BorrowLoadedSolution(contexts.solutions, variableIds.a, simulationId, itemId, time);
            context.v = BorrowLoadedSolution(contexts.solutions, variableIds.b, simulationId, itemId, time);
            context.w = BorrowLoadedSolution(contexts.solutions, variableIds.c, simulationId, itemId, time);
        }
        return true;
    }
    contexts.structured = std::make_unique<SStructuredTraceContext>();
    SStructuredTraceContext &context = *contexts.structured;
    context.simulation = simulation;
    context.simulationId = simulationId;
    context.time = time;
    context.variableIds = variableIds;
    // Every zone's grid and velocity are loaded here, before any job runs.
    for (CItem *zone : simulation->GetItemsOfKind(0))
        CStreamlineTracer::GetZoneEntry(context, zone);
    // Set only after the last zone has its entry; from then on the jobs share this context.
    context.frozen = true;
    return true;
}

void CStreamlineSelectable::ShowError(const ISimulation *simulation, const QString &text) const
{
    // Through the prompt service, so that a batch run logs it instead of blocking.
    Prompt::Critical(simulation, tr("Error"), text);
}

QVector<StreamlineTrace> CStreamlineSelectable::ComputeStreamlines(int direction)
{
    bool cancelled = false;
    // An empty progress function means no slices and no cancelling, so the flag is not looked at.
    return ComputeStreamlines(direction, SeedProgress(), cancelled);
}

QVector<StreamlineTrace> CStreamlineSelectable::ComputeStreamlines(int direction, const SeedProgress &progress,
                                                                    bool &cancelled)
{
    // Reset first, so that an empty result with cancelled still false tells the caller of a
    // failure or of no seeds, not of a cancel.
    cancelled = false;
    const QVector<DVector3D> seeds = GetSeeds();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return {};
    IVector4D variableIds;
    if (!FindVelocityVariables(variableIds)) {
        ShowError(simulation,
                  QStringLiteral("Streamline integration requires velocity values (U, V, W) at grid nodes."));
        return {};
    }
    SContexts contexts;
    if (!BuildContexts(simulation, variableIds, contexts)) {
        ShowError(simulation, QStringLiteral("Failed to build spatial index for unstructured streamlines."));
        return {};
    }

    // Read from the same group as the seeds above, so that position i means the same seed in both
    // lists.
    const QVector<qint64> ids = Record().GetSubPackIds(kSeedGroup);
    const CStreamlineTracer tracer(Record());
    // With no seeds and no listener the slice is 0, but the loop below is then never entered, so a
    // step of 0 does no harm.
    const qint64 total = seeds.size();
    // Without a listener one slice.
    const qint64 slice = progress ? std::max<qint64>(kSeedsPerProgressSlice, total / kProgressSlices) : total;
    // One seed per job, each line in its seed's place whatever order the
    // jobs end in.
    QVector<StreamlineTrace> traces(seeds.size());
    for (qint64 first = 0; first < total; first += slice) {
        // Called between slices, when no job is running. For 150 seeds the slices are 64, 64 and
        // 22, and it hears 0, 64 and 128 here, then 150 after the loop. A cancel drops the lines
        // already traced.
        if (progress && !progress(first, total)) {
            cancelled = true;
            return {};
        }
        const qint64 count = std::min(slice, total - first);
        ForEachRangeReading(contexts.solutions, count, 1,
                            [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
                                // Made anew for each range because it holds the velocities of this
                                // worker's reader; pointers refers to it until the loop ends.
                                SUnstructuredTraceContext own;
                                const SStreamlineTraceContexts pointers = contexts.Pointers(reader, own);
                                // begin and end count from the start of the slice, so first is
                                // added to get the position in the whole list.
                                for (qint64 i = first + begin; i < first + end; ++i) {
                                    const qint64 seedId = i < ids.size() ? ids.at(int(i)) : -1;
                                    traces[int(i)] = tracer.TraceSeed(seedId, seeds.at(int(i)), direction, pointers);
                                }
                            });
    }
    // A cancel is honoured even here, after the last line is done, and returns nothing.
    if (progress && !progress(total, total)) {
        cancelled = true;
        return {};
    }
    return traces;
}

void CStreamlineSelectable::ApplyStreamlines(const QVector<StreamlineTrace> &traces)
{
    // The whole list is replaced, so lines without a counterpart in traces disappear, and an empty
    // traces clears the display.
    LineList lines;
    lines.reserve(traces.size());
    for (const StreamlineTrace &trace : traces)
        lines.append(trace);
    m_streamlineDrawable->SetLines(lines);
    CSelectableManager::Instance()->UpdateSelectable(this);
    RefreshSimulation();
}

bool CStreamlineSelectable::RecomputeSeed(qint64 seedId)
{
    const int index = GetSeedIndex(seedId);
    // Only a line that is already there can be replaced. A seed added after the last computation
    // has none, so false tells the caller that a full computation is needed.
    if (index < 0 || index >= m_streamlineDrawable->GetLines().size())
        return false;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return false;
    // Missing variables stay -1; the tracers give no line for them.
    IVector4D variableIds;
    FindVelocityVariables(variableIds);
    SContexts contexts;
    if (!BuildContexts(simulation, variableIds, contexts))
        return false;
    CWorkerSolutions::CReader reader(contexts.solutions, 1);
    SUnstructuredTraceContext own;
    // Runs on the calling thread with the stored direction; own and reader are locals, so they
    // outlive this call as the pointers need.
    const StreamlineTrace trace = CStreamlineTracer(Record()).TraceSeed(
        seedId, GetSeedPoint(seedId), GetIntegratorDirection(), contexts.Pointers(reader, own));
    // Works on a copy of the list and sets it back whole, which leaves the other seeds' lines as
    // they were.
    LineList lines = m_streamlineDrawable->GetLines();
    lines[index] = trace;
    m_streamlineDrawable->SetLines(lines);
    CSelectableManager::Instance()->UpdateSelectable(this);
    simulation->RefreshItems();
    return true;
}

void CStreamlineSelectable::ComputeWhenReady(int retries)
{
    if (GetSeedCount() == 0)
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return;
    IVector4D variableIds;
    // Velocity variables may simply not be loaded yet, so this waits quietly instead of going on
    // to ComputeStreamlines, which would show an error at once.
    if (!FindVelocityVariables(variableIds)) {
        RetryComputeLater(retries);
        return;
    }
    // The first item with a grid decides; an unstructured grid without cells is still loading.
    const bool ready = AnyItemGrid(*simulation, GetSimulationId(), [](IGrid &grid) {
        return grid.GetGridType() != 2 || grid.GetCellCount() > 0;
    });
    if (!ready) {
        RetryComputeLater(retries);
        return;
    }
    // Traces all seeds in one go, without progress or cancel, and returns only when the lines are
    // in the drawable.
    ApplyStreamlines(ComputeStreamlines(GetIntegratorDirection()));
}

void CStreamlineSelectable::RetryComputeLater(int retries)
{
    // Ends the waiting without a message. Starting from 20 there is one first attempt and up to 20
    // more, 50 ms apart, so about a second in all.
    if (retries <= 0)
        return;
    // The selectable as context: its deletion ends the chain.
    QTimer::singleShot(kRetryDelayMs, this, [this, retries] { ComputeWhenReady(retries - 1); });
}

void CStreamlineSelectable::ScheduleCompute()
{
    if (GetSeedCount() == 0)
        return;
    // A delay of 0 runs the computation once control is back in the event loop, so the caller,
    // such as the reading of a record, finishes its own work first.
    QTimer::singleShot(0, this, [this] { ComputeWhenReady(kComputeRetries); });
}

// ---------------------------------------------------------------- slots

void CStreamlineSelectable::SlotSelectableDeleted(ISelectable *s)
{
    // Another selectable's deletion redraws this viewer; the selectable's own is left out by
    // comparing ids.
    if (s && s->GetSelectableId() != GetSelectableId())
        CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

// Redraws on any announced change, including those this selectable announces itself through
// UpdateSelectable.
void CStreamlineSelectable::SlotSelectableChanged(ISelectable *s)
{
    Q_UNUSED(s)
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

void CStreamlineSelectable::SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId)
{
    // Lines that were never computed are not computed by a time change.
    if (viewerId != GetViewerId() || simulationId != GetSimulationId() || m_streamlineDrawable->GetLines().isEmpty())
        return;
    // The new time is not passed on: BuildContexts asks the simulation manager for it, and all
    // lines are traced again at that time.
    ApplyStreamlines(ComputeStreamlines(GetIntegratorDirection()));
}
