// The plane-intersect filter's columns, values, arc lengths and recount
// (hole filter and range filters). Positions are the intersectors' cut
// points; variables are interpolated at them by the intersectors, a whole
// time slot at a time for a column.

#include "analysis/filters/arclengths.h"
#include "analysis/filters/planeintersectdatafilter.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "selectables/planeintersector.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

namespace
{
namespace PlaneColumn
{
// Answers the filter's table for samples held in three parallel lists: time slot, cut item and
// point on that item. A column is told apart by its id alone: once the filter-type id is ruled
// out, ids of zero and above are variables, and the negative ids here are position and arc length.
// GetValue reads one cell and GetColumnValuesInRange a stretch of a column, both through the
// intersector of the sample's time slot. RecountSamples reads a whole variable column to decide
// which samples stay, and arc lengths are worked out on demand and kept in m_arcLengths.
constexpr qint64 X = -5;
constexpr qint64 Y = -6;
constexpr qint64 Z = -7;
constexpr qint64 R = -18;
} // namespace PlaneColumn

// Whatever is neither X nor Y yields z, so both value readers test IsPlanePositionColumn before
// they call this.
double PlaneComponentOf(const DVector3D &p, qint64 column)
{
    return column == PlaneColumn::X ? p.x : (column == PlaneColumn::Y ? p.y : p.z);
}

bool IsPlanePositionColumn(qint64 column)
{
    return column == PlaneColumn::X || column == PlaneColumn::Y || column == PlaneColumn::Z;
}

bool IsPlaneTimeColumn(qint64 column)
{
    return column == DataFilterColumn::TimeIndex || column == DataFilterColumn::TimeStep
           || column == DataFilterColumn::PhysicalTime;
}

// Converts a sample's stored time into its step or its time code. Every other column gets the time
// back unchanged, so callers check IsPlaneTimeColumn first.
double PlaneTimeValue(const ISimulation &simulation, qint64 column, double time)
{
    if (column == DataFilterColumn::TimeIndex)
        return simulation.GetStepAtTime(time);
    if (column == DataFilterColumn::TimeStep)
        return double(simulation.GetTimeCodeAtTime(time));
    return time;
}
} // namespace

// ---- Columns ---------------------------------------------------------------------------

QVector<qint64> CPlaneIntersectDataFilter::GetColumnIds() const
{
    QVector<qint64> ids{PlaneColumn::X, PlaneColumn::Y, PlaneColumn::Z, PlaneColumn::R};
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // A simulation that is not found or has a single step goes without the time columns.
    if (simulation && simulation->GetTimeStepCount() > 1)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    ids += GetVariableIds();
    ids << DataFilterColumn::FilterType;
    return ids;
}

QString CPlaneIntersectDataFilter::GetColumnName(qint64 column) const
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
    case PlaneColumn::X:
        return QStringLiteral("X");
    case PlaneColumn::Y:
        return QStringLiteral("Y");
    case PlaneColumn::Z:
        return QStringLiteral("Z");
    case PlaneColumn::R:
        return QStringLiteral("R (arc length)");
    default:
        // A negative id without a case above gets an empty name instead of a variable lookup.
        return column >= 0 ? GetVariableName(column) : QString();
    }
}

QIcon CPlaneIntersectDataFilter::GetColumnIcon(qint64 column) const
{
    if (column == DataFilterColumn::FilterType)
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    if (IsPlaneTimeColumn(column))
        return QIcon(QStringLiteral(":/Icons/time.png"));
    if (column >= 0) {
        const IVariable *variable = CVariableManager::Instance()->GetVariable(column);
        // An id the variable manager does not know falls back to the vertex icon.
        return GetDataLocationIcon(variable ? variable->GetLocation() : VariableLocation_Vertex);
    }
    return GetDataLocationIcon(VariableLocation_Vertex);
}

// ---- Values ----------------------------------------------------------------------------

const DVector3D *CPlaneIntersectDataFilter::SamplePoint(int sample) const
{
    // Only the time-slot list is checked for length here; the cut-item and point lists are read
    // with the same index, so the three must be filled and cleared together.
    if (sample < 0 || sample >= m_sampleTimeSlots.size())
        return nullptr;
    const CPlaneIntersector *intersector = GetIntersector(int(m_sampleTimeSlots.at(sample)));
    if (!intersector)
        return nullptr;
    const qint64 item = m_sampleCutItems.at(sample);
    const qint64 point = m_samplePoints.at(sample);
    const QVector<QVector<DVector3D>> &points = intersector->GetPoints();
    // Both indices are checked against the intersector's current points, since the sample lists
    // and the cut are held apart and may disagree. The null returned then becomes "no value" in a
    // position column.
    if (item < 0 || item >= points.size() || point < 0 || point >= points.at(int(item)).size())
        return nullptr;
    // The pointer reaches into the list of the intersector, so callers copy what they need at once
    // and do not keep it.
    return &points.at(int(item)).at(int(point));
}

double CPlaneIntersectDataFilter::GetValue(qint64 sample, qint64 column) const
{
    // Answered before the sample is checked, so even a sample number out of range gets the filter
    // type.
    if (column == DataFilterColumn::FilterType)
        return double(GetType());
    if (column == -1 || sample < 0 || sample >= m_sampleTimeSlots.size())
        return kDataFilterNoValue;
    const int s = int(sample);
    const int slot = int(m_sampleTimeSlots.at(s));
    if (IsPlaneTimeColumn(column)) {
        // A slot without a recorded time reads as -1.0, and the step and time-code columns are
        // then looked up for that -1.0.
        const double time = m_sampleTimes.value(slot, -1.0);
        if (column == DataFilterColumn::PhysicalTime)
            return time;
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
        return simulation ? PlaneTimeValue(*simulation, column, time) : kDataFilterNoValue;
    }
    if (column >= 0) {
        const CPlaneIntersector *intersector = GetIntersector(slot);
        return intersector ? intersector->GetValueAt(column, int(m_sampleCutItems.at(s)), m_samplePoints.at(s))
                           : kDataFilterNoValue;
    }
    if (column == PlaneColumn::R) {
        const QVector<double> &arcs = GetArcLengths();
        // A sample without an arc length reads as 0.0, not as "no value"; the range read below
        // does the same.
        return s < arcs.size() ? arcs.at(s) : 0.0;
    }
    if (IsPlanePositionColumn(column)) {
        const DVector3D *point = SamplePoint(s);
        return point ? PlaneComponentOf(*point, column) : kDataFilterNoValue;
    }
    return kDataFilterNoValue;
}

QVector<double> CPlaneIntersectDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                                  bool onlyRemaining) const
{
    QVector<double> values;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (column == -1 || !simulation)
        return values;
    // Analysis views pass their own ranges: anything beyond the samples is
    // left out rather than read past the lists.
    const qint64 total = qMin<qint64>(GetTotalSamples(), m_sampleTimeSlots.size());
    // Both ends of the range are included. With 10 samples, a range of -3 to 50 becomes 0 to 9 and
    // reserves 10 values; with no samples last is -1, below first, and the list comes back empty.
    const int first = qMax(range.x(), 0);
    const int last = int(qMin<qint64>(range.y(), total - 1));
    if (last < first)
        return values;
    values.reserve(last - first + 1);

    const bool variable = column >= 0 && column != DataFilterColumn::FilterType;
    // Fetched once ahead of the loop and only for the arc-length column, as other columns would
    // pay for the computation without using it.
    const QVector<double> arcs = column == PlaneColumn::R ? GetArcLengths() : QVector<double>();
    int fetchedSlot = -1;
    QVector<QVector<double>> slotValues;
    for (int s = first; s <= last; ++s) {
        // Hidden samples leave no gap, so with onlyRemaining the position in the result is no
        // longer the sample number.
        if (onlyRemaining && !IsSampleVisible(s))
            continue;
        if (column == DataFilterColumn::FilterType) {
            values.append(double(GetType()));
        } else if (column == PlaneColumn::R) {
            values.append(s < arcs.size() ? arcs.at(s) : 0.0);
        } else if (variable) {
            const int slot = int(m_sampleTimeSlots.at(s));
            // The values of a slot are fetched when the slot changes and reused while it stays the
            // same. Samples in slots 0, 0, 1, 1 cost two fetches, while the order 0, 1, 0, 1 would
            // cost four, so samples are best kept grouped by slot. A missing intersector leaves an
            // empty list, which is remembered in the same way.
            if (slot != fetchedSlot) {
                const CPlaneIntersector *intersector = GetIntersector(slot);
                slotValues = intersector ? intersector->GetValues(column) : QVector<QVector<double>>();
                fetchedSlot = slot;
            }
            const qint64 item = m_sampleCutItems.at(s);
            const qint64 point = m_samplePoints.at(s);
            // A sample whose item or point lies beyond the fetched values still adds an entry,
            // which keeps the result in step with the samples read.
            const bool has = item >= 0 && item < slotValues.size() && point >= 0
                             && point < slotValues.at(int(item)).size();
            values.append(has ? slotValues.at(int(item)).at(int(point)) : kDataFilterNoValue);
        } else if (IsPlaneTimeColumn(column)) {
            const double time = m_sampleTimes.value(int(m_sampleTimeSlots.at(s)), -1.0);
            values.append(PlaneTimeValue(*simulation, column, time));
        } else if (IsPlanePositionColumn(column)) {
            const DVector3D *point = SamplePoint(s);
            values.append(point ? PlaneComponentOf(*point, column) : kDataFilterNoValue);
        } else {
            values.append(kDataFilterNoValue);
        }
    }
    return values;
}

const QVector<double> &CPlaneIntersectDataFilter::GetArcLengths() const
{
    const int n = m_sampleTimeSlots.size();
    if (n == 0) {
        m_arcLengths.clear();
        return m_arcLengths;
    }
    // The size is the only sign that the kept lengths are still valid. Code that moves samples
    // without changing their number has to clear m_arcLengths itself.
    if (m_arcLengths.size() == n)
        return m_arcLengths;
    QVector<DVector3D> points(n);
    for (int s = 0; s < n; ++s) {
        const DVector3D *point = SamplePoint(s);
        // A sample without a point takes the origin as its place, so that points, slots and
        // lengths all keep one entry per sample.
        points[s] = point ? *point : DVector3D(0.0, 0.0, 0.0);
    }
    // The time slots go along as the groups of the samples.
    m_arcLengths = ComputeArcLengths(points, m_sampleTimeSlots);
    return m_arcLengths;
}

// ---- Recount ---------------------------------------------------------------------------

void CPlaneIntersectDataFilter::RecountSamples(qint64 limit, bool notify)
{
    SFilterSteps steps;
    QVector<double> holes;
    // The hole column is read only when there are samples and IgnoreHoles is on, which it is by
    // default. Otherwise holes stays empty and no keep test is installed.
    if (GetTotalSamples() > 0 && GetPropertyBool(QStringLiteral("IgnoreHoles"), true)) {
        const IVariable *hole =
            CVariableManager::Instance()->FindVariableByLocation(GetSimulationId(), VariableLocation_Vertex);
        if (hole && hole->GetId() != -1)
            holes = GetColumnValues(hole->GetId(), false);
    }
    if (!holes.isEmpty()) {
        // Runs on the samples the kept list leaves; the range filters follow.
        steps.keeps = [&holes](qint64 sample) {
            // Samples beyond the list have no hole value to judge by and are kept.
            if (sample >= holes.size())
                return true;
            const double value = holes.at(int(sample));
            // Only exactly 1.0 or a missing value passes, so a value interpolated between 1 and 0,
            // such as 0.5, drops the sample.
            return value == 1.0 || value == kDataFilterNoValue;
        };
    }
    FilterSamples(limit, notify, steps);
    // Comes after the filtering, so the cloud is updated from the new result.
    UpdateSampleCloud();
}
