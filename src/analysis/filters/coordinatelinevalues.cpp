// The coordinate-line filter's columns, values, arc lengths, recount (hole
// filter and range filters) and the point cloud of its remaining samples.
// Values are read from the grid and solution managers on request; a whole
// column fetches each sampled time's grid or solution once.

#include "analysis/filters/arclengths.h"
#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/releasedisposables.h"
#include "core/dataproperty.h"
#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "selectables/pointcloudselectable.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <memory>

namespace
{
namespace LineValueColumn
{
// The ids are negative so that they cannot meet a variable id, which GetColumnName and
// GetColumnIcon recognise by column >= 0. -1 stays unused because the value readers take it as no
// column at all.
constexpr qint64 X = -5;
constexpr qint64 Y = -6;
constexpr qint64 Z = -7;
constexpr qint64 I = -2;
constexpr qint64 J = -3;
constexpr qint64 K = -4;
constexpr qint64 R = -18;
} // namespace LineValueColumn

const QString kLineValuesDataPosition = QStringLiteral("DataPosition");
// GetValue and FetchSolutions ask for solutions with this same index box, 1 to 32000 on each axis,
// instead of the extent of the sampled line.
const IVector3D kLineValuesWholeMin(1, 1, 1);
const IVector3D kLineValuesWholeMax(32000, 32000, 32000);
// Stands in for a position that cannot be read. All three components are kDataFilterNoValue, so X,
// Y and Z read as no value and a range filter on them drops the sample.
const DVector3D kLineValuesNoPoint(kDataFilterNoValue, kDataFilterNoValue, kDataFilterNoValue);

// The kind decides what a column read has to fetch: grids for positions and arc lengths, solutions
// for variables, and nothing for the header and the indices.
enum LineColumnKind
{
    LineColumnKind_Header,
    LineColumnKind_Index,
    LineColumnKind_Time,
    LineColumnKind_Position,
    LineColumnKind_ArcLength,
    LineColumnKind_Variable
};

// An id that matches no case counts as a variable, even a negative one. A column read then gets
// only null solutions from FetchSolutions and yields kDataFilterNoValue.
LineColumnKind KindOfLineColumn(qint64 column)
{
    switch (column) {
    case DataFilterColumn::FilterType:
        return LineColumnKind_Header;
    case LineValueColumn::I:
    case LineValueColumn::J:
    case LineValueColumn::K:
        return LineColumnKind_Index;
    case DataFilterColumn::TimeIndex:
    case DataFilterColumn::TimeStep:
    case DataFilterColumn::PhysicalTime:
        return LineColumnKind_Time;
    case LineValueColumn::X:
    case LineValueColumn::Y:
    case LineValueColumn::Z:
        return LineColumnKind_Position;
    case LineValueColumn::R:
        return LineColumnKind_ArcLength;
    default:
        return LineColumnKind_Variable;
    }
}

// A column other than X or Y reads z, so callers must first make sure that the kind is
// LineColumnKind_Position.
double LineComponentOf(const DVector3D &p, qint64 column)
{
    return column == LineValueColumn::X ? p.x : (column == LineValueColumn::Y ? p.y : p.z);
}

double LineIndexOf(const IVector3D &index, qint64 column)
{
    return double(column == LineValueColumn::I ? index.x : (column == LineValueColumn::J ? index.y : index.z));
}

// Time index and time step are looked up in the simulation, while physical time is the sampled
// time itself. A sample without a stored time arrives here as -1.0.
double LineTimeValue(const ISimulation &simulation, qint64 column, double time)
{
    if (column == DataFilterColumn::TimeIndex)
        return simulation.GetStepAtTime(time);
    if (column == DataFilterColumn::TimeStep)
        return double(simulation.GetTimeCodeAtTime(time));
    return time;
}

// Samples come grouped by time: the slot of the previous lookup mostly
// answers the next one.
class CLineTimeSlots
{
public:
    // Keeps a reference, not a copy: the sampled times must outlive this object and stay unchanged
    // while it is used, or the remembered slot would point at another time.
    explicit CLineTimeSlots(const QVector<double> &sampled) : m_sampled(sampled) {}
    int SlotOf(double time)
    {
        // The test on m_last matters for a first lookup of 0.0, which equals the initial
        // m_lastTime and would otherwise be answered with -1. For sample times 0.0, 0.0, 0.5 only
        // the first and third lookups search the list.
        if (m_last >= 0 && time == m_lastTime)
            return m_last;
        // The match is exact, without tolerance, so a sample's time has to be the very value
        // stored in the sampled times. A time that is not listed gives -1, which callers must
        // check before indexing.
        m_last = m_sampled.indexOf(time);
        m_lastTime = time;
        return m_last;
    }

private:
    const QVector<double> &m_sampled;
    int m_last = -1;
    double m_lastTime = 0.0;
};
} // namespace

// ---- Columns ---------------------------------------------------------------------------

QVector<qint64> CCoordinateLineDataFilter::GetColumnIds() const
{
    QVector<qint64> ids;
    // The three time columns appear only when there is more than one time step; with a single step
    // they would hold one constant value.
    if (TimeStepCountOrOne() > 1)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    ids << LineValueColumn::X << LineValueColumn::Y << LineValueColumn::Z << LineValueColumn::I << LineValueColumn::J
        << LineValueColumn::K << LineValueColumn::R;
    ids += GetVariableIds();
    ids << DataFilterColumn::FilterType;
    return ids;
}

bool CCoordinateLineDataFilter::IsNumericColumn(qint64 column) const
{
    return column != DataFilterColumn::FilterType;
}

QString CCoordinateLineDataFilter::GetColumnName(qint64 column) const
{
    switch (column) {
    case DataFilterColumn::FilterType:
        return QStringLiteral("Filter Type");
    case DataFilterColumn::TimeIndex:
        return QStringLiteral("Time Index");
    case DataFilterColumn::TimeStep:
        return QStringLiteral("Time Step");
    case DataFilterColumn::PhysicalTime:
        return QStringLiteral("Physical Time");
    case LineValueColumn::X:
        return QStringLiteral("X");
    case LineValueColumn::Y:
        return QStringLiteral("Y");
    case LineValueColumn::Z:
        return QStringLiteral("Z");
    case LineValueColumn::I:
        return QStringLiteral("I");
    case LineValueColumn::J:
        return QStringLiteral("J");
    case LineValueColumn::K:
        return QStringLiteral("K");
    case LineValueColumn::R:
        return QStringLiteral("R (arc length)");
    default:
        // A negative id that no case covers gets an empty name instead of a variable lookup.
        return column >= 0 ? GetVariableName(column) : QString();
    }
}

QIcon CCoordinateLineDataFilter::GetColumnIcon(qint64 column) const
{
    switch (column) {
    case DataFilterColumn::FilterType:
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    case DataFilterColumn::TimeIndex:
    case DataFilterColumn::TimeStep:
    case DataFilterColumn::PhysicalTime:
        return QIcon(QStringLiteral(":/Icons/time.png"));
    default:
        break;
    }
    if (column >= 0) {
        const IVariable *variable = CVariableManager::Instance()->GetVariable(column);
        // An id whose variable is no longer found still gets an icon, the one for vertex data.
        return GetDataLocationIcon(variable ? variable->GetLocation() : VariableLocation_Vertex);
    }
    return GetDataLocationIcon(GetPropertyInt(kLineValuesDataPosition, 0) != 0 ? VariableLocation_CellCentre
                                                                               : VariableLocation_Vertex);
}

// ---- Fetches ---------------------------------------------------------------------------

QVector<IGrid *> CCoordinateLineDataFilter::FetchGrids(ReleaseDisposables &held) const
{
    // The result runs parallel to m_sampleTimes, so a slot from CLineTimeSlots indexes it
    // directly. A time without a grid keeps its place as a null entry. The grids are also handed
    // to held, which callers keep in scope for as long as they use the pointers.
    QVector<IGrid *> grids;
    grids.reserve(m_sampleTimes.size());
    CGridManager *manager = CGridManager::Instance();
    for (double time : m_sampleTimes) {
        IGrid *grid = manager->GetItemGrid(GetSimulationId(), GetItemId(), time);
        held.Add(grid);
        grids.append(grid);
    }
    return grids;
}

QVector<IStructredSolution *> CCoordinateLineDataFilter::FetchSolutions(qint64 variableId,
                                                                       ReleaseDisposables &held) const
{
    // Starts with one null per sampled time, so that even the early return for a negative id gives
    // a list that a time slot can index.
    QVector<IStructredSolution *> solutions(m_sampleTimes.size(), nullptr);
    if (variableId < 0)
        return solutions;
    CSolutionManager *manager = CSolutionManager::Instance();
    for (int t = 0; t < m_sampleTimes.size(); ++t) {
        ISolution *solution = manager->GetSolution(variableId, GetSimulationId(), GetItemId(), m_sampleTimes.at(t),
                                                   kLineValuesWholeMin, kLineValuesWholeMax);
        held.Add(solution);
        // A solution that is not structured becomes null here and reads as no value, or as not a
        // hole in IsNotHole. The uncast pointer has already gone to held, so it is looked after
        // either way.
        solutions[t] = dynamic_cast<IStructredSolution *>(solution);
    }
    return solutions;
}

DVector3D CCoordinateLineDataFilter::SamplePosition(IGrid *grid, const IVector3D &index) const
{
    if (!grid)
        return kLineValuesNoPoint;
    // A non-zero "DataPosition" places samples at cell centres, zero at grid points. The property
    // is read on each call, which is why the column loop looks it up once and does this choice
    // itself.
    if (GetPropertyInt(kLineValuesDataPosition, 0) != 0)
        return grid->GetCellCentre(index.x, index.y, index.z, 0.0);
    return grid->GetPoint(index.x, index.y, index.z);
}

// ---- Values ----------------------------------------------------------------------------

QVector<double> CCoordinateLineDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                                 bool onlyRemaining) const
{
    QVector<double> values;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // Without a simulation the whole column is empty, even for kinds that do not need one.
    // GetValue differs: it still answers header, index and arc length.
    if (column == -1 || !simulation)
        return values;

    const LineColumnKind kind = KindOfLineColumn(column);
    ReleaseDisposables held;
    QVector<IGrid *> grids;
    QVector<IStructredSolution *> solutions;
    // Points at the member cache to avoid copying the column. It holds as long as nothing in the
    // loop below rebuilds the arc lengths.
    const QVector<double> *arcs = nullptr;
    if (kind == LineColumnKind_Position)
        grids = FetchGrids(held);
    else if (kind == LineColumnKind_ArcLength)
        arcs = &GetArcLengths();
    else if (kind == LineColumnKind_Variable)
        solutions = FetchSolutions(column, held);
    // One "DataPosition" lookup for the whole column.
    const bool atCells = GetPropertyInt(kLineValuesDataPosition, 0) != 0;

    CLineTimeSlots timeSlots(m_sampleTimes);
    const int first = qMax(range.x(), 0);
    // The range includes both ends and is cut to the table: with 10 samples, (-3, 20) becomes 0 to
    // 9. With no samples last is -1 and the loop does not run.
    const int last = int(qMin<qint64>(range.y(), GetTotalSamples() - 1));
    if (last >= first)
        values.reserve(last - first + 1);
    for (int s = first; s <= last; ++s) {
        // Skipped samples leave no gap, so with onlyRemaining the position in the result is no
        // longer the sample number.
        if (onlyRemaining && !IsSampleVisible(s))
            continue;
        // A sample beyond the stored triples or times gets index -1 and time -1.0. Such a time
        // normally has no slot, and positions and variables then read as no value.
        const IVector3D index = s < m_sampleIndices.size() ? m_sampleIndices.at(s) : IVector3D(-1, -1, -1);
        const double time = s < m_sampleTimeOfEach.size() ? m_sampleTimeOfEach.at(s) : -1.0;
        switch (kind) {
        case LineColumnKind_Header:
            values.append(double(GetType()));
            break;
        case LineColumnKind_Index:
            values.append(LineIndexOf(index, column));
            break;
        case LineColumnKind_Time:
            values.append(LineTimeValue(*simulation, column, time));
            break;
        case LineColumnKind_Position: {
            const int slot = timeSlots.SlotOf(time);
            IGrid *grid = slot >= 0 ? grids.at(slot) : nullptr;
            DVector3D p = kLineValuesNoPoint;
            if (grid)
                p = atCells ? grid->GetCellCentre(index.x, index.y, index.z, 0.0)
                            : grid->GetPoint(index.x, index.y, index.z);
            values.append(LineComponentOf(p, column));
            break;
        }
        case LineColumnKind_ArcLength:
            // A sample past the end of the arc lengths reads as 0.0, not as no value; GetValue
            // does the same.
            values.append(s < arcs->size() ? arcs->at(s) : 0.0);
            break;
        case LineColumnKind_Variable: {
            const int slot = timeSlots.SlotOf(time);
            IStructredSolution *solution = slot >= 0 ? solutions.at(slot) : nullptr;
            values.append(solution ? solution->GetValueAt(index.x, index.y, index.z) : kDataFilterNoValue);
            break;
        }
        }
    }
    return values;
}

double CCoordinateLineDataFilter::GetValue(qint64 sample, qint64 column) const
{
    if (column == -1 || sample < 0 || sample >= GetTotalSamples())
        return kDataFilterNoValue;
    // Reads one cell of the table. A position or variable is fetched from its manager on each
    // call, so reading many samples this way costs one fetch per sample where
    // GetColumnValuesInRange needs one per sampled time.
    const int s = int(sample);
    const IVector3D index = s < m_sampleIndices.size() ? m_sampleIndices.at(s) : IVector3D(-1, -1, -1);
    const double time = s < m_sampleTimeOfEach.size() ? m_sampleTimeOfEach.at(s) : -1.0;
    const LineColumnKind kind = KindOfLineColumn(column);
    if (kind == LineColumnKind_Header)
        return double(GetType());
    if (kind == LineColumnKind_Index)
        return LineIndexOf(index, column);
    if (kind == LineColumnKind_ArcLength) {
        const QVector<double> &arcs = GetArcLengths();
        return s < arcs.size() ? arcs.at(s) : 0.0;
    }
    // Header, index and arc length were answered above because they need no simulation; the kinds
    // below do.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return kDataFilterNoValue;
    if (kind == LineColumnKind_Time)
        return LineTimeValue(*simulation, column, time);
    ReleaseDisposables held;
    if (kind == LineColumnKind_Position) {
        IGrid *grid = CGridManager::Instance()->GetItemGrid(GetSimulationId(), GetItemId(), time);
        held.Add(grid);
        return LineComponentOf(SamplePosition(grid, index), column);
    }
    ISolution *solution = CSolutionManager::Instance()->GetSolution(column, GetSimulationId(), GetItemId(), time,
                                                                    kLineValuesWholeMin, kLineValuesWholeMax);
    held.Add(solution);
    auto *structured = dynamic_cast<IStructredSolution *>(solution);
    return structured ? structured->GetValueAt(index.x, index.y, index.z) : kDataFilterNoValue;
}

const QVector<double> &CCoordinateLineDataFilter::GetArcLengths() const
{
    // Computes the arc lengths on first use and keeps them until the number of samples or the grid
    // record generation changes. The caller gets a reference to the cache, so a later call may
    // replace its contents.
    const int n = m_sampleIndices.size();
    if (n == 0) {
        m_arcLengths.clear();
        return m_arcLengths;
    }
    // A grid registered or re-timed since can change what a time shows.
    const quint64 generation = CGridManager::Instance()->GetRecordGeneration();
    if (m_arcLengths.size() == n && m_arcGridGeneration == generation)
        return m_arcLengths;

    ReleaseDisposables held;
    const QVector<IGrid *> grids = FetchGrids(held);
    CLineTimeSlots timeSlots(m_sampleTimes);
    QVector<qint64> keys(n);
    QVector<DVector3D> points(n);
    for (int s = 0; s < n; ++s) {
        const double time = s < m_sampleTimeOfEach.size() ? m_sampleTimeOfEach.at(s) : -1.0;
        const int slot = timeSlots.SlotOf(time);
        // The key groups samples by time slot. A time without a slot is put under key 0, and its
        // point becomes the origin.
        keys[s] = qMax(slot, 0);
        IGrid *grid = slot >= 0 ? grids.at(slot) : nullptr;
        // A time without a grid counts as the origin here.
        points[s] = grid ? SamplePosition(grid, m_sampleIndices.at(s)) : DVector3D(0.0, 0.0, 0.0);
    }
    m_arcLengths = ComputeArcLengths(points, keys);
    m_arcGridGeneration = generation;
    return m_arcLengths;
}

// ---- Recount ---------------------------------------------------------------------------

bool CCoordinateLineDataFilter::IsNotHole(IStructredSolution *holes, const IVector3D &index)
{
    // Only a value of exactly 1.0 keeps the sample; 0.0, 0.5 and NaN all count as holes. Without a
    // solution for the time nothing can be judged, so the sample stays.
    return !holes || holes->GetValueAt(index.x, index.y, index.z) == 1.0;
}

void CCoordinateLineDataFilter::RecountSamples(qint64 limit, bool notify)
{
    if (m_busy)
        return;
    {
        // The inner block ends the hold on the hole solutions before the point cloud fetches its
        // own grids. Both held and holes must live through FilterSamples, because the test below
        // uses them by reference.
        ReleaseDisposables held;
        SFilterSteps steps;
        QVector<IStructredSolution *> holes;
        if (GetTotalSamples() > 0 && GetPropertyBool(QStringLiteral("IgnoreHoles"), true)) {
            const int location =
                GetPropertyInt(kLineValuesDataPosition, 0) != 0 ? VariableLocation_CellCentre : VariableLocation_Vertex;
            // The hole variable is looked up at the location the samples use, so that a sample's
            // I, J, K triple addresses the same kind of place in it. If none is found, steps.keeps
            // stays empty and the hole test is skipped.
            const IVariable *hole = CVariableManager::Instance()->FindVariableByLocation(GetSimulationId(), location);
            if (hole)
                holes = FetchSolutions(hole->GetId(), held);
        }
        if (!holes.isEmpty()) {
            // Shared rather than captured by value: SlotOf changes the remembered slot, which the
            // lambda could not do to its own const copy.
            auto timeSlots = std::make_shared<CLineTimeSlots>(m_sampleTimes);
            steps.keeps = [this, &holes, timeSlots](qint64 sample) {
                const int s = int(sample);
                // A sample without a triple or time cannot be looked up: it stays.
                if (s >= m_sampleIndices.size() || s >= m_sampleTimeOfEach.size())
                    return true;
                const int slot = timeSlots->SlotOf(m_sampleTimeOfEach.at(s));
                return slot < 0 || IsNotHole(holes.at(slot), m_sampleIndices.at(s));
            };
        }
        FilterSamples(limit, notify, steps);
    }
    if (GetTotalSamples() <= 0)
        return;
    // A hidden filter neither creates nor refreshes its cloud; an existing one keeps its old
    // points until a recount while visible.
    if (GetPropertyBool(QStringLiteral("IsVisible"), true))
        FollowSamplesWithPointCloud();
}

// ---- Point cloud -----------------------------------------------------------------------

QVector<DVector3D> CCoordinateLineDataFilter::GetSamplePoints() const
{
    // Returns points for the remaining samples only, in sample order. The k-th point therefore
    // belongs to the k-th visible sample, not to sample k.
    QVector<DVector3D> points;
    ReleaseDisposables held;
    const QVector<IGrid *> grids = FetchGrids(held);
    CLineTimeSlots timeSlots(m_sampleTimes);
    const int n = int(GetTotalSamples());
    for (int s = 0; s < n; ++s) {
        if (!IsSampleVisible(s))
            continue;
        if (s >= m_sampleIndices.size() || s >= m_sampleTimeOfEach.size()) {
            // A placeholder is added instead of skipping the sample, so the number of points still
            // equals the number of visible samples.
            points.append(kLineValuesNoPoint);
            continue;
        }
        const int slot = timeSlots.SlotOf(m_sampleTimeOfEach.at(s));
        points.append(SamplePosition(slot >= 0 ? grids.at(slot) : nullptr, m_sampleIndices.at(s)));
    }
    return points;
}

void CCoordinateLineDataFilter::CreatePointCloud()
{
    if (m_pointCloudId != -1)
        return;
    // The selectable manager owns the cloud; the destructor deletes it there.
    auto *cloud = new CPointCloudSelectable(0, GetSimulationId(), GetViewerId(), GetItemId(), GetSamplePoints(), true);
    cloud->SetWireframeColor(GetPropertyColor(QStringLiteral("Color"), QColor(0, 0, 0, 255)), false);
    cloud->SetVisible(true, false);
    // Only the id is kept, not the pointer. The cloud is looked up again before each update, so
    // one that was deleted in between shows up as null there.
    m_pointCloudId = cloud->GetSelectableId();
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

void CCoordinateLineDataFilter::FollowSamplesWithPointCloud()
{
    // A new cloud is built from the current samples already, so it needs no SetPoints afterwards.
    if (m_pointCloudId == -1) {
        CreatePointCloud();
        return;
    }
    auto *cloud =
        dynamic_cast<CPointCloudSelectable *>(CSelectableManager::Instance()->GetSelectable(-1, -1, m_pointCloudId));
    if (!cloud)
        return;
    cloud->SetPoints(GetSamplePoints());
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}
