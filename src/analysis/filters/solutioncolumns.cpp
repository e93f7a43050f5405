// The solution filter's columns, values, counts and saved bytes.

#include "analysis/filters/solutiondatafilter.h"

#include "analysis/filters/arclengths.h"
#include "analysis/filters/solutionreadcache.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// Serves the solution filter's columns by id, keeps its sample counts and turns column references
// and settings into bytes and back. Samples lie one sampled time after another, m_samplesPerTime
// to each, so dividing a sample number by that count gives its time. Fixed columns are answered
// from the stored points, ids and times, while variables go through a CSolutionReadCache. Load
// restores the properties first, then the members derived from them, and samples last.
constexpr qint64 kSolutionColumnX = -5;
constexpr qint64 kSolutionColumnY = -6;
constexpr qint64 kSolutionColumnZ = -7;
constexpr qint64 kSolutionColumnR = -18;
constexpr qint64 kSolutionColumnIndex = -2;

// The match is exact and case-sensitive: a variable named "X" is recognised, one named "x" is not.
bool IsCoordinateName(const QString &name)
{
    static const QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("R"),
                                   QStringLiteral("R (arc length)")};
    return names.contains(name);
}
} // namespace

QVector<qint64> CSolutionDataFilter::GetColumnIds() const
{
    QVector<qint64> ids{kSolutionColumnX, kSolutionColumnY, kSolutionColumnZ, kSolutionColumnR};
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (simulation && simulation->GetTimeStepCount() > 1)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    for (qint64 id : GetVariableIds()) {
        // Variables named like a coordinate are left out, because the fixed columns at the head of
        // the list already carry those names.
        if (!IsCoordinateName(GetVariableName(id)))
            ids.append(id);
    }
    ids.append(DataFilterColumn::FilterType);
    return ids;
}

bool CSolutionDataFilter::IsNumericColumn(qint64) const
{
    return true;
}

QString CSolutionDataFilter::GetColumnName(qint64 column) const
{
    switch (column) {
    case kSolutionColumnX:
        return QStringLiteral("X");
    case kSolutionColumnY:
        return QStringLiteral("Y");
    case kSolutionColumnZ:
        return QStringLiteral("Z");
    case kSolutionColumnR:
        return QStringLiteral("R (arc length)");
    case kSolutionColumnIndex:
        return QStringLiteral("Index");
    case DataFilterColumn::TimeIndex:
        return QStringLiteral("Time Index");
    case DataFilterColumn::TimeStep:
        return QStringLiteral("Time Step");
    case DataFilterColumn::PhysicalTime:
        return QStringLiteral("Physical Time");
    case DataFilterColumn::FilterType:
        return QStringLiteral("Filter Type");
    default:
        return GetVariableName(column);
    }
}

QIcon CSolutionDataFilter::GetColumnIcon(qint64 column) const
{
    if (column == DataFilterColumn::TimeIndex || column == DataFilterColumn::TimeStep
        || column == DataFilterColumn::PhysicalTime)
        return QIcon(QStringLiteral(":/Icons/time.png"));
    if (column == DataFilterColumn::FilterType)
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    // The icon follows the filter's Data Position choice and not the variable's own location:
    // "Nodes" (0) gives 1, "Cell Center" (1) gives 2.
    return GetDataLocationIcon(GetPropertyInt(QStringLiteral("DataPosition"), 0) != 0 ? 2 : 1);
}

double CSolutionDataFilter::GetSampleTime(qint64 sample) const
{
    // Also guards the division below against zero.
    if (m_samplesPerTime < 1)
        return -1.0;
    // With 100 samples per time, sample 250 belongs to time index 2. GetValue has refused negative
    // samples before it calls this.
    const qint64 index = sample / m_samplesPerTime;
    if (index < 0 || index >= m_sampleTimes.size())
        return -1.0;
    return m_sampleTimes.at(int(index));
}

const QVector<double> &CSolutionDataFilter::GetArcLengths() const
{
    // The stored lengths are reused while their number equals the number of points, so a change of
    // points that keeps the count needs m_arcLengths cleared.
    if (!m_arcLengths.isEmpty() && m_arcLengths.size() == m_samplePoints.size())
        return m_arcLengths;
    QVector<qint64> groups;
    if (m_samplesPerTime >= 1 && !m_samplePoints.isEmpty()) {
        groups.resize(m_samplePoints.size());
        // Each sampled time forms its own group: with 5 samples per time, samples 0 to 4 get group
        // 0 and 5 to 9 get group 1. Without a valid count the groups stay empty.
        for (int s = 0; s < groups.size(); ++s)
            groups[s] = s / m_samplesPerTime;
    }
    m_arcLengths = ComputeArcLengths(m_samplePoints, groups);
    return m_arcLengths;
}

double CSolutionDataFilter::GetValue(qint64 sample, qint64 column) const
{
    if (column == DataFilterColumn::FilterType)
        return double(GetType());
    // The filter type above is the one column that also answers for samples out of range.
    if (sample < 0 || sample >= GetTotalSamples())
        return kDataFilterNoValue;
    const int s = int(sample);
    switch (column) {
    case DataFilterColumn::TimeIndex:
    case DataFilterColumn::TimeStep:
    case DataFilterColumn::PhysicalTime: {
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
        if (!simulation)
            return kDataFilterNoValue;
        const double t = GetSampleTime(sample);
        if (column == DataFilterColumn::TimeIndex)
            return simulation->GetStepAtTime(t);
        if (column == DataFilterColumn::TimeStep)
            return simulation->GetTimeCodeAtTime(t);
        return t;
    }
    case kSolutionColumnX:
        // The total may exceed the stored points; a coordinate without a point reads as 0.0.
        return s < m_samplePoints.size() ? m_samplePoints.at(s).x : 0.0;
    case kSolutionColumnY:
        return s < m_samplePoints.size() ? m_samplePoints.at(s).y : 0.0;
    case kSolutionColumnZ:
        return s < m_samplePoints.size() ? m_samplePoints.at(s).z : 0.0;
    case kSolutionColumnR: {
        const QVector<double> &lengths = GetArcLengths();
        return s < lengths.size() ? lengths.at(s) : 0.0;
    }
    // GetColumnIds does not list this column, but a caller that knows the id gets the stored
    // sample id, or -1 where there is none.
    case kSolutionColumnIndex:
        return s < m_sampleIds.size() ? double(m_sampleIds.at(s)) : -1.0;
    default:
        break;
    }
    // Variable ids start at 1 here, so 0 and the negative ids not handled above have no value.
    if (column < 1)
        return kDataFilterNoValue;
    // This cache lives for a single value. Reading many samples one by one repeats the fetches
    // that GetColumnValuesInRange shares.
    CSolutionReadCache cache(GetSimulationId());
    return SampleValue(sample, column, cache);
}

QVector<double> CSolutionDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                            bool onlyRemaining) const
{
    QVector<double> values;
    const auto skipped = [&](qint64 s) { return onlyRemaining && !IsSampleVisible(int(s)); };
    const bool variable = column >= 1 && column != DataFilterColumn::FilterType;
    if (!variable) {
        // The range is not cut to the samples. Without onlyRemaining, a range of 8 to 12 over 10
        // samples gives five entries, and the last three have no value unless the column is the
        // filter type.
        for (qint64 s = range.x(); s <= range.y(); ++s) {
            if (!skipped(s))
                values.append(GetValue(s, column));
        }
        return values;
    }
    // One solution per item and sampled time for the whole read.
    CSolutionReadCache cache(GetSimulationId());
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (skipped(s))
            continue;
        // Checked here because this path calls SampleValue directly and so bypasses the range
        // check in GetValue.
        if (s < 0 || s >= GetTotalSamples()) {
            values.append(kDataFilterNoValue);
            continue;
        }
        values.append(SampleValue(s, column, cache));
    }
    return values;
}

// ---- Counts -------------------------------------------------------------------------

void CSolutionDataFilter::RecountSamples(qint64 limit, bool notify)
{
    // m_busy marks updates made by the filter itself; a recount asked for meanwhile is dropped,
    // not postponed.
    if (m_busy)
        return;
    SFilterSteps steps;
    steps.applyRanges = false;
    FilterSamples(limit, notify, steps);
    if (m_sampleType == 1 && m_samplesPerTime > 0) {
        // For the intersection type the counts are set from the layout, after FilterSamples so
        // that they replace its result. With 4 samples per time and 3 times both become 12; with
        // no times recorded the factor is 1 and both become 4.
        const qint64 total = m_samplesPerTime * std::max(1, m_sampleTimes.size());
        SetPropertyInt(QStringLiteral("TotalSamples"), total);
        SetPropertyInt(QStringLiteral("RemainingSamples"), total);
    }
}

// ---- Column references and saved bytes ----------------------------------------------

QByteArray CSolutionDataFilter::EncodeColumnId(qint64 column) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Ids from -100 downwards stand for positions in m_variableNames: -100 is entry 0 and -103 is
    // entry 3. The name is written next to the id because the position can differ when the bytes
    // are read again.
    const qint64 index = -100 - column;
    const QString name = column <= -100 && index < m_variableNames.size() ? m_variableNames.at(int(index)) : QString();
    out << column << name;
    return bytes;
}

qint64 CSolutionDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    QDataStream in(encoded);
    qint64 column = -1;
    QString name;
    in >> column >> name;
    if (in.status() != QDataStream::Ok)
        return -1;
    // Ids above -100 do not depend on the name list and are returned as stored.
    if (column > -100)
        return column;
    // The stored number is ignored here and the name looked up afresh: a name saved at entry 3
    // that now stands at entry 5 decodes to -105. A name not in the list gives -1, which GetValue
    // answers with "no value".
    const int index = m_variableNames.indexOf(name);
    return index < 0 ? -1 : -100 - index;
}

QByteArray CSolutionDataFilter::Save() const
{
    return SaveWithRangeColumns();
}

bool CSolutionDataFilter::Load(const QByteArray &bytes, double version)
{
    if (!LoadWithRangeColumns(bytes, version))
        return false;
    m_sampleType = int(GetPropertyInt(QStringLiteral("Type"), 0));
    if (m_sampleType == 1) {
        // Filling the lists writes to the choice properties. While m_busy is set,
        // OnPropertyParameterChanged only passes such changes to the base class and does not
        // sample.
        m_busy = true;
        populateBCComboBox();
        populateCoordSurfComboBox();
        m_busy = false;
        const qint64 bc = GetPropertyInt(QStringLiteral("BCSelection"), 0);
        const qint64 surface = GetPropertyInt(QStringLiteral("CoordSurfSelection"), 0);
        m_bcSelectableId = bc >= 0 && bc < m_bcChoices.size() ? m_bcChoices.at(int(bc)) : -1;
        m_coordSurfSelectableId =
            surface >= 0 && surface < m_coordSurfChoices.size() ? m_coordSurfChoices.at(int(surface)) : -1;
    }
    // Reads m_sampleType, so it has to follow the assignment above.
    UpdatePropertyVisibility();
    SampleWholeItem();
    return true;
}
