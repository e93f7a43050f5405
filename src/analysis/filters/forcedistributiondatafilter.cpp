/*
 * Cuts the evaluated surfaces into segments along a line and tabulates the force, moment, area and
 * centroid of each segment at each sample time. Evaluate fixes the line's end points, has each
 * surface integrated between evenly counted planes, and adds the cached records up into m_results,
 * either per surface or over all surfaces. Readers go from sample number to stored record and
 * apply static pressure, projection and normalization on the way out. The number of samples per
 * time links the two sides: it sizes the table and splits a sample number, and zero means that
 * there is no table. Load checks the whole byte layout before it touches the filter.
 */
#include "analysis/filters/forcedistributiondatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/forcecolumns.h"
#include "core/boundedread.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/planeintersector.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const QString kDistributionSegmentCount = QStringLiteral("SegmentCount");
const QString kDistributionIndividually = QStringLiteral("EvaluateIndividually");
const QString kDistributionNormalize = QStringLiteral("NormalizeByArea");
const QString kDistributionStaticPressure = QStringLiteral("StaticPressure");
const QString kDistributionProjectDirection = QStringLiteral("ProjectDirection");
const QString kDistributionPivot = QStringLiteral("PivotPoint");
const QString kDistributionDirection = QStringLiteral("DistributionDirection");

// A coordinate with this value is a request to take it from the surfaces' bounds. It is compared
// exactly, which works because it is stored as such and not computed.
constexpr double kDistributionAutomatic = 999999.0;
constexpr qint64 kDistributionSegmentIndex = 1;
constexpr qint64 kDistributionX = -5;
constexpr qint64 kDistributionY = -6;
constexpr qint64 kDistributionZ = -7;

// Listed after the time columns, which only transient simulations have.
const qint64 kDistributionColumns[] = {kDistributionSegmentIndex,
                                       kDistributionX,
                                       kDistributionY,
                                       kDistributionZ,
                                       ForceColumn::TotalForce,
                                       ForceColumn::PressureForce,
                                       ForceColumn::ViscousForce,
                                       ForceColumn::TotalMoment,
                                       ForceColumn::PressureMoment,
                                       ForceColumn::ViscousMoment,
                                       ForceColumn::Area};

// Accepts more than the listed columns: each of the four positions of a force or moment group can
// be read, while the list names only the first id of each group.
bool IsDistributionColumn(qint64 column)
{
    if (column == DataFilterColumn::TimeIndex || column == DataFilterColumn::TimeStep
        || column == DataFilterColumn::PhysicalTime)
        return true;
    qint64 group = 0;
    qint64 position = 0;
    if (SplitForceColumn(column, group, position))
        return true;
    for (qint64 listed : kDistributionColumns) {
        if (listed == column)
            return true;
    }
    return false;
}

// Returns a reference so that loops over the axes can write as well as read. An axis other than 0
// or 1 means z.
double &DistributionComponent(DVector3D &v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The box of the selectables' grid points at the time, axis by axis, so
// that it needs no drawable built; a selectable without grid points of its
// own (a plane cut) gives the box of its drawables. lower.x > upper.x when
// nothing has any.
void DistributionBounds(const QVector<qint64> &selectableIds, double time, DVector3D &lower, DVector3D &upper)
{
    // The box starts inverted, so the first real bounds replace it through min and max, and ids
    // that are not found leave it as it is.
    lower = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    upper = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    const CSelectableManager *selectables = CSelectableManager::Instance();
    for (const qint64 id : selectableIds) {
        const ISelectable *selectable = selectables->GetSelectable(-1, -1, id);
        if (!selectable)
            continue;
        DVector3D low;
        DVector3D high;
        for (int axis = 0; axis < 3; ++axis) {
            DVector3D unit(0.0, 0.0, 0.0);
            DistributionComponent(unit, axis) = 1.0;
            // With a unit vector along an axis, the range along the normal is the extent on that
            // axis, so three calls give the box.
            const QPair<double, double> range = selectable->GetRangeAlongNormal(unit, time);
            DistributionComponent(low, axis) = range.first;
            DistributionComponent(high, axis) = range.second;
        }
        // An inverted range on x is the sign that no grid points were found.
        if (low.x > high.x) {
            selectable->GetBoundingBoxMin(low);
            selectable->GetBoundingBoxMax(high);
        }
        for (int axis = 0; axis < 3; ++axis) {
            double &least = DistributionComponent(lower, axis);
            double &most = DistributionComponent(upper, axis);
            least = std::min(least, DistributionComponent(low, axis));
            most = std::max(most, DistributionComponent(high, axis));
        }
    }
}

// Adds a part to a running sum. The centroid is summed weighted by area and must be divided by the
// total area afterwards: areas 1 and 3 with centroids at x = 0 and x = 4 sum to 12, and 12 / 4
// gives x = 3. One part that lacks pressure marks the whole sum. The time is not touched.
void AddDistributionRecord(SForceRecord &sum, const SForceRecord &part)
{
    sum.lacksPressure = sum.lacksPressure || part.lacksPressure;
    sum.area += part.area;
    sum.areaVector += part.areaVector;
    sum.areaMoment += part.areaMoment;
    sum.pressureForce += part.pressureForce;
    sum.pressureMoment += part.pressureMoment;
    sum.viscousForce += part.viscousForce;
    sum.viscousMoment += part.viscousMoment;
    sum.centroid += part.centroid * part.area;
}
} // namespace

CForceDistributionDataFilter::CForceDistributionDataFilter(qint64 simulationId, qint64 viewerId,
                                                           bool registerWithManager)
    : CIntegratingDataFilter(DataFilter_ForceDistribution, simulationId, viewerId),
      m_storedStart(0.0, kDistributionAutomatic, 0.0),
      m_storedEnd(0.0, kDistributionAutomatic, 0.0)
{
    CForceDistributionDataFilter::BuildInfoProperties();
    CSelectableManager *selectables = CSelectableManager::Instance();
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CForceDistributionDataFilter::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CForceDistributionDataFilter::SlotSelectableUpdated);
    CSimulationManager *simulations = CSimulationManager::Instance();
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CForceDistributionDataFilter::SlotSimulationTimeChanged);
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);
    // Segments no surface reaches stay out of the remaining samples.
    SetColumnRange(ForceColumn::Area, QPointF(1e-20, DBL_MAX));
    // Done last, when the properties, connections and area range are set, so the registry receives
    // a filter that is already set up.
    if (registerWithManager) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CForceDistributionDataFilter::~CForceDistributionDataFilter()
{
    // The filter holds the cloud by id and not by pointer, so a cloud that has been deleted
    // elsewhere is simply not found here. An id of -1 means that none was made.
    if (m_pointCloudId != -1) {
        CSelectableManager *selectables = CSelectableManager::Instance();
        if (ISelectable *cloud = selectables->GetSelectable(-1, -1, m_pointCloudId))
            selectables->DeleteSelectable(cloud, true);
        m_pointCloudId = -1;
    }
    m_intersectors.clear();
}

// ---- Evaluated items and inputs --------------------------------------------------

void CForceDistributionDataFilter::AddEvaluatedItem(qint64 selectableId)
{
    // Changes the list only. The table still describes the old list until the caller evaluates,
    // which lets Load add many surfaces at the cost of one evaluation.
    m_items.Add(selectableId);
}

void CForceDistributionDataFilter::RemoveEvaluatedItem(qint64 selectableId)
{
    m_items.Remove(selectableId);
}

void CForceDistributionDataFilter::SetEvaluatedItems(const QVector<qint64> &selectableIds)
{
    // An unchanged set stops here and leaves the intersectors, the table and the display alone.
    if (!m_items.SetIds(selectableIds))
        return;
    // The intersectors keep their own list of subjects, which has to follow the evaluated
    // surfaces. Entries can be null.
    for (const auto &intersector : m_intersectors) {
        if (intersector)
            intersector->SetSubjects(m_items.GetIds());
    }
    Evaluate();
    UpdateBoundaryDisplay();
}

void CForceDistributionDataFilter::SetInputVariables(const QVector<qint64> &variableIds)
{
    // The comparison includes the order, because each position has its own meaning in the call to
    // IntegrateForce.
    if (variableIds == m_inputVariables)
        return;
    m_inputVariables = variableIds;
    ShowInputVariableNames();
    // Has to come before Evaluate: records are looked up by time only, so those of the previous
    // variables would be taken for the new ones.
    EmptyCaches();
    Evaluate();
}

DVector3D CForceDistributionDataFilter::GetProjectDirection() const
{
    const DVector3D direction = GetPropertyDVector3D(kDistributionProjectDirection, DVector3D(1.0, 0.0, 0.0));
    // A NaN or infinite component would spread into each projected value through the dot product,
    // so the default x axis is used instead.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z))
        return DVector3D(1.0, 0.0, 0.0);
    return direction.Normalized();
}

qint64 CForceDistributionDataFilter::SegmentCount() const
{
    return GetPropertyInt(kDistributionSegmentCount, 1);
}

qint64 CForceDistributionDataFilter::SamplesPerTime() const
{
    const qint64 c = SegmentCount();
    // A count the sheet cannot give (set by code) leaves no segment rather
    // than sizing lists by it.
    if (c < 1 || c > CForceDistributionDataFilter::kMaxSegmentCount)
        return 0;
    // With 3 surfaces and 10 segments there are 30 samples per time when evaluated individually
    // and 10 when the surfaces are added up. Callers must test for zero before they divide by the
    // result.
    return GetPropertyBool(kDistributionIndividually, true) ? qint64(m_items.Count()) * c : c;
}

// ---- Segment line and evaluation ---------------------------------------------------

void CForceDistributionDataFilter::ResolveSegmentLine()
{
    // Reset on each call, so a line that was unusable earlier can become valid again; the checks
    // below only ever clear it.
    m_lineValid = true;
    // The stored points keep their automatic markers and only the copies are filled in, so
    // automatic coordinates are worked out afresh at each evaluation.
    m_resolvedStart = m_storedStart;
    m_resolvedEnd = m_storedEnd;
    bool haveBounds = false;
    DVector3D lower;
    DVector3D upper;
    // Asking the surfaces for their bounds is put off until an automatic coordinate needs them,
    // and done at most once per call. The bounds are those at the viewer's current time, so one
    // line serves all sample times.
    const auto bounds = [&]() {
        if (!haveBounds) {
            const double time =
                CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
            DistributionBounds(m_items.GetIds(), time, lower, upper);
            haveBounds = true;
        }
    };
    for (int axis = 0; axis < 3; ++axis) {
        double &start = DistributionComponent(m_resolvedStart, axis);
        // Each coordinate is decided by itself, so an end point can mix fixed and automatic ones.
        // A start takes the lower bound, an end the upper.
        if (start == kDistributionAutomatic) {
            bounds();
            start = DistributionComponent(lower, axis);
            // The bound still has its initial extreme value, so no surface supplied an extent and
            // there is nowhere to place the line.
            if (start == DBL_MAX || start == -DBL_MAX)
                m_lineValid = false;
        }
        double &end = DistributionComponent(m_resolvedEnd, axis);
        if (end == kDistributionAutomatic) {
            bounds();
            end = DistributionComponent(upper, axis);
            if (end == DBL_MAX || end == -DBL_MAX)
                m_lineValid = false;
        }
    }
    // Coinciding end points give no direction to normalize and no length to divide into segments.
    // An automatic axis on which the surfaces are flat can lead here.
    if (m_resolvedStart.x == m_resolvedEnd.x && m_resolvedStart.y == m_resolvedEnd.y
        && m_resolvedStart.z == m_resolvedEnd.z)
        m_lineValid = false;
}

QVector<SForceRecord> CForceDistributionDataFilter::IntegrateItem(ISelectable *selectable,
                                                                  const DVector3D &direction,
                                                                  const QPair<double, double> &range, int planes,
                                                                  const DVector3D &pivot, double time) const
{
    // Inputs missing from the list are passed as -1. The surface pointer is used without a test,
    // so the caller has to rule out null first.
    return selectable->IntegrateForce(direction, range, planes, pivot, m_inputVariables.value(0, -1),
                                      m_inputVariables.value(1, -1), m_inputVariables.value(2, -1),
                                      m_inputVariables.value(3, -1), m_inputVariables.value(4, -1),
                                      m_inputVariables.value(5, -1), time);
}

void CForceDistributionDataFilter::Evaluate()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return;
    // Must precede the reading of m_lineValid and of the resolved points below.
    ResolveSegmentLine();
    m_sampleTimes = ComputeSampleTimes(*simulation);
    const qint64 c = SegmentCount();
    const bool individually = GetPropertyBool(kDistributionIndividually, true);
    const qint64 n = SamplesPerTime();
    const DVector3D pivot = GetPropertyDVector3D(kDistributionPivot, DVector3D());
    // An invalid line or a count of zero skips both the integration and the summation and ends in
    // an empty table, so the old results do not linger.
    const bool valid = m_lineValid && n > 0;

    DVector3D direction(1.0, 0.0, 0.0);
    QPair<double, double> range(0.0, 1.0);
    if (m_lineValid) {
        direction = (m_resolvedEnd - m_resolvedStart).Normalized();
        // The range is given as plane offsets, the negated projections of the end points. A line
        // from y = 0 to y = 10 has direction (0, 1, 0), a = -10 and b = 0, so the range is -10 to
        // 0.
        const double a = -DotProduct(direction, m_resolvedEnd);
        const double b = -DotProduct(direction, m_resolvedStart);
        range = a <= b ? qMakePair(a, b) : qMakePair(b, a);
    }

    const CSelectableManager *selectables = CSelectableManager::Instance();
    for (int k = 0; valid && k < m_items.Count(); ++k) {
        ISelectable *selectable = selectables->GetSelectable(GetViewerId(), GetSimulationId(), m_items.GetIds().at(k));
        if (!selectable) {
            // A surface that is gone adds nothing at these times, and is
            // integrated afresh should it come back.
            m_items.Refresh(k, m_sampleTimes, [](double) { return QVector<SForceRecord>(); });
            m_items.Invalidate(k);
            continue;
        }
        m_items.Refresh(k, m_sampleTimes, [&](double time) {
            // Segments lie between neighbouring planes, so c segments need c + 1 planes: 4
            // segments take 5.
            return IntegrateItem(selectable, direction, range, int(c + 1), pivot, time);
        });
    }

    m_results.clear();
    bool lacking = false;
    // Results are stored by time first and then by segment, the order in which SampleRecord takes
    // a sample number apart.
    for (int t = 0; valid && t < m_sampleTimes.size(); ++t) {
        // Each entry starts as a default record with its time set, so a segment to which no
        // surface contributes still has a row with the right time.
        QVector<SForceRecord> out(static_cast<int>(n));
        for (SForceRecord &record : out)
            record.time = m_sampleTimes.at(t);
        for (int k = 0; k < m_items.Count(); ++k) {
            const QVector<SForceRecord> *records = m_items.Find(k, t);
            for (qint64 r = 0; r < c; ++r) {
                // A surface can have no records, or fewer than c of them; what is missing counts
                // as a default record and adds nothing.
                const SForceRecord source =
                    records && r < records->size() ? records->at(int(r)) : SForceRecord();
                // With 10 segments, segment 3 of surface 2 goes to entry 2 * 10 + 3 = 23 when
                // evaluated individually. Otherwise it goes to entry 3, where the surfaces add up.
                SForceRecord &target = out[int(individually ? qint64(k) * c + r : r)];
                AddDistributionRecord(target, source);
            }
        }
        for (SForceRecord &record : out) {
            // Turns the area-weighted sum into the mean position. Segments without area skip the
            // division by zero.
            if (record.area != 0.0)
                record.centroid = record.centroid * (1.0 / record.area);
            lacking = lacking || record.lacksPressure;
        }
        m_results.append(out);
    }

    const qint64 total = valid ? qint64(m_sampleTimes.size()) * n : 0;
    // The flags are brought to the new size before the total is set and the samples are recounted,
    // so there is one flag for each sample by then.
    RemainingFlags().resize(int(total));
    // Sample numbers can stand for other segments after an evaluation, so the selection starts
    // empty, and the kept samples are dropped as well.
    SelectedFlags() = QVector<bool>(int(total), false);
    SetTotalSamples(total);
    if (!KeptSamples().isEmpty())
        KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), total);
    SetPropertyValue(QStringLiteral("EvaluatedItems"), QString::number(m_items.Count()));
    RecountSamples(0, true);
    // Sent once the results, flags and counts agree, so that listeners can read the new table at
    // once.
    emit SignalSampleDataChanged(GetId());
    // Called last, so the table is complete and announced before any prompt appears. It is also
    // called when nothing lacks pressure, which rearms the notice.
    NoticeCutsWithoutPressure(GetSimulationId(), lacking, m_cutsWithoutPressureShown);
}

// ---- Columns and values -------------------------------------------------------------

QVector<qint64> CForceDistributionDataFilter::GetColumnIds() const
{
    QVector<qint64> ids;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (simulation && simulation->GetTimeStepCount() >= 2)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    for (qint64 column : kDistributionColumns)
        ids.append(column);
    return ids;
}

QString CForceDistributionDataFilter::GetColumnName(qint64 column) const
{
    qint64 group = 0;
    qint64 position = 0;
    // All four positions of a group share one name.
    if (SplitForceColumn(column, group, position)) {
        switch (group) {
        case ForceColumn::TotalForce:
            return QStringLiteral("Force [Total]");
        case ForceColumn::PressureForce:
            return QStringLiteral("Force [Pressure]");
        case ForceColumn::ViscousForce:
            return QStringLiteral("Force [Viscous]");
        case ForceColumn::TotalMoment:
            return QStringLiteral("Moment [Total]");
        case ForceColumn::PressureMoment:
            return QStringLiteral("Moment [Pressure]");
        // SplitForceColumn yields six groups only, so what remains here is the viscous moment.
        default:
            return QStringLiteral("Moment [Viscous]");
        }
    }
    switch (column) {
    case DataFilterColumn::FilterType:
        return QStringLiteral("Filter Type");
    case DataFilterColumn::TimeIndex:
        return QStringLiteral("Time Index");
    case DataFilterColumn::TimeStep:
        return QStringLiteral("Time Step");
    case DataFilterColumn::PhysicalTime:
        return QStringLiteral("Physical Time");
    case kDistributionSegmentIndex:
        return QStringLiteral("Segment Index");
    case kDistributionX:
        return QStringLiteral("X");
    case kDistributionY:
        return QStringLiteral("Y");
    case kDistributionZ:
        return QStringLiteral("Z");
    case ForceColumn::Area:
        return QStringLiteral("Area");
    default:
        return QString();
    }
}

QIcon CForceDistributionDataFilter::GetColumnIcon(qint64 column) const
{
    return ForceFilterColumnIcon(column);
}

SForceRecord CForceDistributionDataFilter::SampleRecord(qint64 sample, qint64 perTime) const
{
    // With 30 samples per time, sample 65 is entry 5 at time position 2. perTime must not be zero.
    const qint64 t = sample / perTime;
    const qint64 k = sample % perTime;
    // perTime comes from the current properties while m_results dates from the last evaluation. If
    // the two disagree, a position outside the lists gives a default record instead of reading
    // past the end.
    if (t >= m_results.size() || k >= m_results.at(int(t)).size())
        return SForceRecord();
    return m_results.at(int(t)).at(int(k));
}

double CForceDistributionDataFilter::SampleValue(qint64 sample, qint64 column, qint64 perTime,
                                                 double staticPressure, const DVector3D &direction, bool normalize,
                                                 bool divideWhenPositive) const
{
    const SForceRecord record = SampleRecord(sample, perTime);
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return kDataFilterNoValue;
    // Times and the segment index do not depend on pressure, so they are answered ahead of the
    // check below and stay readable for a cut without pressure.
    switch (column) {
    case DataFilterColumn::TimeIndex:
        return simulation->GetStepAtTime(record.time);
    case DataFilterColumn::TimeStep:
        return simulation->GetTimeCodeAtTime(record.time);
    case DataFilterColumn::PhysicalTime:
        return record.time;
    case kDistributionSegmentIndex:
        // Entries of one time are whole runs of segments, so the remainder gives the zero-based
        // segment in both modes: with 10 segments, sample 65 is segment 5.
        return double(sample % SegmentCount());
    default:
        break;
    }
    // A plane cut without pressure has no numbers to show, not zeros.
    if (record.lacksPressure)
        return kDataFilterNoValue;
    switch (column) {
    case kDistributionX:
        return record.centroid.x;
    case kDistributionY:
        return record.centroid.y;
    case kDistributionZ:
        return record.centroid.z;
    case ForceColumn::Area:
        return record.area;
    default:
        break;
    }
    qint64 group = 0;
    qint64 position = 0;
    if (!SplitForceColumn(column, group, position))
        return kDataFilterNoValue;
    const DVector3D v = ForceGroupVector(record, group, staticPressure);
    // Even positions project the vector on the direction, odd ones take its length: (3, 4, 0) with
    // direction x reads 3 in column 3 and 5 in column 4.
    double value = position % 2 == 0 ? DotProduct(v, direction) : v.Length();
    // The caller chooses the test that guards the division: either the area must be positive, or
    // it only has to differ from zero. Only forces and moments are divided; area and centroid were
    // returned above.
    const bool divide = divideWhenPositive ? record.area > 0.0 : record.area != 0.0;
    if (normalize && divide)
        value /= record.area;
    return value;
}

double CForceDistributionDataFilter::GetValue(qint64 sample, qint64 column) const
{
    if (column == -1 || sample < 0 || sample >= GetTotalSamples())
        return kDataFilterNoValue;
    const qint64 perTime = SamplesPerTime();
    // Protects the division in SampleRecord.
    if (perTime == 0)
        return kDataFilterNoValue;
    return SampleValue(sample, column, perTime, GetPropertyDouble(kDistributionStaticPressure, 0.0),
                       GetProjectDirection(), GetPropertyBool(kDistributionNormalize, true), false);
}

QVector<double> CForceDistributionDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                                     bool onlyRemaining) const
{
    QVector<double> values;
    const qint64 perTime = SamplesPerTime();
    if (column == -1 || perTime == 0 || !CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        return values;
    // Ids outside the table give an empty list here, not a list filled with the no-value marker.
    if (!IsDistributionColumn(column))
        return values;
    // The settings are read once before the loop, so a long range does not look up the same
    // properties for each sample.
    const double staticPressure = GetPropertyDouble(kDistributionStaticPressure, 0.0);
    const DVector3D direction = GetProjectDirection();
    const bool normalize = GetPropertyBool(kDistributionNormalize, true);
    const qint64 total = GetTotalSamples();
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        if (s < 0 || s >= total)
            continue;
        // A sample without pressure still adds an entry, the no-value marker, whereas samples that
        // are filtered out or outside the table add none.
        values.append(SampleValue(s, column, perTime, staticPressure, direction, normalize, true));
    }
    return values;
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CForceDistributionDataFilter::Save() const
{
    QByteArray bytes = SaveIntegrationTail(m_inputVariables, m_items.GetIds());
    // Append keeps the shared tail and writes behind it. Load reads the six coordinates in this
    // same order.
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    // The stored points are written and not the resolved ones, so an automatic coordinate is still
    // automatic after loading.
    out << m_storedStart.x << m_storedStart.y << m_storedStart.z;
    out << m_storedEnd.x << m_storedEnd.y << m_storedEnd.z;
    return bytes;
}

bool CForceDistributionDataFilter::Load(const QByteArray &bytes, double version)
{
    // The points follow the shared tail: walk past it first, so that bytes
    // cut off anywhere change nothing.
    QDataStream in(bytes);
    QByteArray skipped;
    if (!BoundedRead::Bytes(in, skipped))
        return false;
    qint64 variableCount = 0;
    in >> variableCount;
    // Each variable entry takes at least the 4 bytes of its length, so 40 remaining bytes allow at
    // most 10. A corrupted count is refused here before it can drive the loop.
    if (in.status() != QDataStream::Ok || variableCount < 0 || variableCount > in.device()->bytesAvailable() / 4)
        return false;
    for (qint64 i = 0; i < variableCount; ++i) {
        if (!BoundedRead::Bytes(in, skipped))
            return false;
    }
    int columnCount = 0;
    if (!BoundedRead::Count(in, 8, columnCount))
        return false;
    for (int i = 0; i < columnCount; ++i) {
        qint64 column = 0;
        in >> column;
    }
    // The column ids are read without a test for each; the stream keeps its error status, so one
    // check after the loop covers them all.
    if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, skipped))
        return false;
    DVector3D start;
    DVector3D end;
    in >> start.x >> start.y >> start.z >> end.x >> end.y >> end.z;
    if (in.status() != QDataStream::Ok)
        return false;

    // The segment count and the axis can be checked only after the shared tail has been loaded
    // into the properties, so the base class's state is saved first to be put back on refusal.
    const QByteArray before = CDataFilter::Save();
    QVector<qint64> variables;
    QVector<qint64> selectables;
    if (!LoadIntegrationTail(bytes, version, variables, selectables))
        return false;
    // The count sizes every segment list and the direction picks the
    // properties of an axis: values the sheet cannot give are refused.
    const qint64 count = SegmentCount();
    const qint64 axis = GetPropertyInt(kDistributionDirection, -1);
    // A missing direction property reads as -1 and is refused as well.
    if (count < 1 || count > CForceDistributionDataFilter::kMaxSegmentCount || axis < 0 || axis > 3) {
        CDataFilter::Load(before, version);
        return false;
    }
    // The restored pivot and variables may differ from those the cached
    // records of a filter loaded in place were integrated with.
    m_inputVariables = variables;
    EmptyCaches();
    for (qint64 id : selectables)
        AddEvaluatedItem(id);
    // Set before Evaluate, because ResolveSegmentLine starts from the stored points.
    m_storedStart = start;
    m_storedEnd = end;
    Evaluate();
    UpdateBoundaryDisplay();
    return true;
}
