/*
 * Turns the properties of the sheet into parallel lists of index triples and times, one entry per
 * sample. The constructors set the ids, build the sheet and connect the signals; the one for a
 * selectable then overwrites the defaults from a surface. UpdateSamples does the central work: it
 * takes the bounds from ComputeIndexBounds, remembers the old selection in a lookup, rewrites the
 * lists and flags, and ends with a recount and a signal. Loading and a change of the simulation
 * time lead there too, so the lists are derived state that is rebuilt, not edited.
 */
#include "analysis/filters/coordinatelinedatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/variablecolumn.h"
#include "core/dataproperty.h"
#include "core/item.h"
#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/surfaceselectable.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const QString kLineSourceCategory = QStringLiteral("Sample Source");
const QString kLineSampleOn = QStringLiteral("SampleOn");
const QString kLineDirection = QStringLiteral("LineDirection");
const QString kLineRangeDirection = QStringLiteral("RangeDirection");
const QString kLineDataPosition = QStringLiteral("DataPosition");
const QString kLineBindToCurrentTime = QStringLiteral("BindToCurrentTime");
const QPointF kLineUnsetPair(999999.0, 999999.0);
const qint64 kLineUnset = 999999;
const char *const kLineLetters[] = {"I", "J", "K"};

// Far below what a QVector of index triples can hold.
const qint64 kMaxLineSamples = std::numeric_limits<int>::max() / qint64(sizeof(IVector3D));

// The numbers are the choice indexes held by "SampleOn", so they have to follow the order of the
// choices in the sheet.
enum LineSampleOn : qint64
{
    LineSampleOn_Point = 0,
    LineSampleOn_Line = 1,
    LineSampleOn_Patch = 2
};

// Fills the letter into a pattern: "%1RangeSlider" with 0 gives "IRangeSlider". The direction
// indexes the letters unchecked, so it has to be 0, 1 or 2.
QString LineName(const char *pattern, int direction)
{
    return QString::fromLatin1(pattern).arg(QLatin1String(kLineLetters[direction]));
}

qint64 &LineComponent(IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}

qint64 LineComponent(const IVector3D &v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}

// Truncates toward zero; values beyond any index (a corrupted file)
// stay far outside instead of overflowing.
qint64 TruncatedIndex(double value)
{
    // Converting a double beyond the range of qint64 is undefined, hence the bound first: 7.9
    // becomes 7, and 1e300 becomes 1e15, which ComputeIndexBounds later cuts to the dimensions.
    return qint64(qBound(-1.0e15, value, 1.0e15));
}

// One sample: its index triple and its time, compared exactly.
struct SLineSampleKey
{
    IVector3D index;
    double time;
    bool operator==(const SLineSampleKey &o) const { return index == o.index && time == o.time; }
};

// Has to agree with operator==: equal keys must hash alike, or the lookup would miss them. Each
// part seeds the next, so the order of I, J and K counts. The global qHash needs its :: because
// this overload hides it inside the namespace.
uint qHash(const SLineSampleKey &key, uint seed)
{
    // 0.0 and -0.0 are the same time.
    const double time = key.time == 0.0 ? 0.0 : key.time;
    quint64 bits = 0;
    std::memcpy(&bits, &time, sizeof bits);
    seed = ::qHash(key.index.x, seed);
    seed = ::qHash(key.index.y, seed * 31u);
    seed = ::qHash(key.index.z, seed * 31u);
    return ::qHash(bits, seed * 31u);
}

// The selected flags of the previous samples by index triple and time; the
// first of equal samples answers. Samples are mostly one box of triples at
// a few distinct times, looked up in a bit per box cell; other layouts go
// through a hash.
class CLineSelectionLookup
{
public:
    // Ends in one of three states: empty when nothing was selected, a bit per cell of the box
    // around the selected samples, or a hash when times repeat or the box is too sparse. It copies
    // what it needs, so the caller may overwrite the source lists afterwards.
    CLineSelectionLookup(const QVector<IVector3D> &indices, const QVector<double> &times,
                         const QVector<bool> &selected, const QVector<double> &sampledTimes)
    {
        const int count = qMin(qMin(indices.size(), times.size()), selected.size());
        if (!selected.mid(0, count).contains(true))
            return;
        m_empty = false;
        QVector<double> sorted = sampledTimes;
        // A NaN time equals no time, so its samples never carry a selection;
        // it would only upset the sorting.
        const bool anyNaN = std::any_of(sorted.cbegin(), sorted.cend(), [](double t) { return std::isnan(t); });
        std::sort(sorted.begin(), sorted.end());
        const bool distinctTimes = !anyNaN && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        if (!distinctTimes) {
            // Equal samples can repeat: walked backwards, the first wins.
            m_hash.reserve(count);
            for (int s = count - 1; s >= 0; --s)
                m_hash.insert(SLineSampleKey{indices.at(s), times.at(s)}, selected.at(s));
            return;
        }
        // The inverted extremes let the first selected sample set both corners; the early return
        // above guarantees that there is one.
        IVector3D lo(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
                     std::numeric_limits<qint64>::max());
        IVector3D hi(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(),
                     std::numeric_limits<qint64>::min());
        int selectedCount = 0;
        for (int s = 0; s < count; ++s) {
            if (!selected.at(s))
                continue;
            ++selectedCount;
            const IVector3D &index = indices.at(s);
            lo = IVector3D(qMin(lo.x, index.x), qMin(lo.y, index.y), qMin(lo.z, index.z));
            hi = IVector3D(qMax(hi.x, index.x), qMax(hi.y, index.y), qMax(hi.z, index.z));
        }
        for (int t = 0; t < sampledTimes.size(); ++t)
            m_timeSlots.insert(sampledTimes.at(t) == 0.0 ? 0.0 : sampledTimes.at(t), t);
        const double cells = (double(hi.x - lo.x) + 1.0) * (double(hi.y - lo.y) + 1.0) * (double(hi.z - lo.z) + 1.0)
                             * double(sampledTimes.size());
        // Keeps the bits in proportion to the samples. With 100 samples at one time, from index 1
        // to 991 in steps of 10 and both ends selected, the box has 991 cells against a limit of
        // 464, so the hash is used and holds just those two.
        if (cells > 4.0 * double(count) + 64.0) {
            m_hash.reserve(selectedCount);
            for (int s = 0; s < count; ++s) {
                if (selected.at(s))
                    m_hash.insert(SLineSampleKey{indices.at(s), times.at(s)}, true);
            }
            return;
        }
        m_dense = true;
        m_lo = lo;
        m_hi = hi;
        m_extent = IVector3D(hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1);
        m_bits.assign(size_t(cells), false);
        for (int s = 0; s < count; ++s) {
            const int slot = TimeSlot(times.at(s));
            if (selected.at(s) && slot >= 0)
                m_bits[size_t(Cell(indices.at(s), slot))] = true;
        }
    }

    bool IsEmpty() const { return m_empty; }
    // -1 for a time that was not sampled.
    int TimeSlot(double time) const { return m_timeSlots.value(time == 0.0 ? 0.0 : time, -1); }
    // The bits go by slot and the hash by time, so the caller passes both. When the times repeat,
    // no slots are filled and the slot is -1, which the hash branch ignores.
    bool IsSelected(const IVector3D &index, double time, int slot) const
    {
        if (m_empty)
            return false;
        if (!m_dense)
            return m_hash.value(SLineSampleKey{index, time}, false);
        if (slot < 0 || index.x < m_lo.x || index.x > m_hi.x || index.y < m_lo.y || index.y > m_hi.y
            || index.z < m_lo.z || index.z > m_hi.z)
            return false;
        return m_bits[size_t(Cell(index, slot))];
    }

private:
    // Numbers the cells with the slot slowest and K fastest: extent (2, 3, 4), slot 1 and offsets
    // (1, 0, 2) give ((1 * 2 + 1) * 3 + 0) * 4 + 2 = 38. An index outside the box would name
    // another cell or none, so callers check first.
    qint64 Cell(const IVector3D &index, int slot) const
    {
        return ((qint64(slot) * m_extent.x + (index.x - m_lo.x)) * m_extent.y + (index.y - m_lo.y)) * m_extent.z
               + (index.z - m_lo.z);
    }

    bool m_empty = true;
    bool m_dense = false;
    QHash<SLineSampleKey, bool> m_hash;
    QHash<double, int> m_timeSlots;
    IVector3D m_lo;
    IVector3D m_hi;
    IVector3D m_extent;
    std::vector<bool> m_bits;
};
} // namespace

// ---- Construction ---------------------------------------------------------------

CCoordinateLineDataFilter::CCoordinateLineDataFilter(qint64 selectableId, bool registerWithManager)
    : CDataFilter(DataFilter_CoordinateLine, 0, true)
{
    // The ids have to be in place before the sheet is built, since BuildInfoProperties finds the
    // item by them and takes its index ranges from it.
    if (const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId)) {
        SetViewerId(selectable->GetViewerId());
        SetSimulationId(selectable->GetSimulationId());
        SetItemId(selectable->GetItemId());
    }
    CCoordinateLineDataFilter::BuildInfoProperties();
    ConnectSimulationSignals();
    if (registerWithManager) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
    // Comes after the sheet is built, because it overwrites values of properties that must already
    // exist.
    TakeDefaultsFromSelectable(selectableId);
}

CCoordinateLineDataFilter::CCoordinateLineDataFilter(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                     bool registerWithManager)
    : CDataFilter(DataFilter_CoordinateLine, 0, true)
{
    SetViewerId(viewerId);
    SetSimulationId(simulationId);
    SetItemId(itemId);
    CCoordinateLineDataFilter::BuildInfoProperties();
    ConnectSimulationSignals();
    if (registerWithManager) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CCoordinateLineDataFilter::~CCoordinateLineDataFilter()
{
    if (m_pointCloudId != -1) {
        CSelectableManager *selectables = CSelectableManager::Instance();
        if (ISelectable *cloud = selectables->GetSelectable(-1, -1, m_pointCloudId))
            selectables->DeleteSelectable(cloud, true);
        m_pointCloudId = -1;
    }
}

void CCoordinateLineDataFilter::ConnectSimulationSignals()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CCoordinateLineDataFilter::SlotSimulationTimeChanged);
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);
}

void CCoordinateLineDataFilter::TakeDefaultsFromSelectable(qint64 selectableId)
{
    const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId);
    const auto *surface = dynamic_cast<const CSurfaceSelectable *>(selectable);
    if (!selectable || selectable->GetBaseMask() != 1 || !surface)
        return;

    // Keeps UpdateSamples from running on half-written defaults after each property; the call at
    // the end samples once with the complete set.
    m_busy = true;
    SetPropertyInt(kLineDataPosition, surface->IsDisplayOnNodes() ? 0 : 1);
    const int d = qBound(0, surface->GetDirection(), 2);
    const IVector3D lo = surface->GetRangeStart();
    const IVector3D hi = surface->GetRangeEnd();
    const int a = (d + 1) % 3;
    const int b = (d + 2) % 3;
    const bool alongA = LineComponent(hi, a) - LineComponent(lo, a) > LineComponent(hi, b) - LineComponent(lo, b);
    const int line = alongA ? a : b;
    const int other = alongA ? b : a;

    SetPropertyInt(kLineDirection, line);
    SetPropertyInt(kLineRangeDirection, d);
    SetPropertyInt(LineName("%1Value", d), surface->GetPosition(d));
    SetPropertyInt(LineName("%1Value", line), LineComponent(lo, line));
    SetPropertyInt(LineName("%1Value", other), (LineComponent(hi, other) + LineComponent(lo, other)) / 2);
    // Both in-plane directions get their range, not just the line's, so a patch over the same
    // surface covers it as well.
    for (int c : {a, b}) {
        const QPointF pair(double(LineComponent(lo, c)), double(LineComponent(hi, c)));
        SetPropertyPointF(LineName("%1RangeSpin", c), pair);
        SetPropertyPointF(LineName("%1RangeSlider", c), pair);
    }
    m_busy = false;
    UpdateSamples();
}

bool CCoordinateLineDataFilter::SupportsVisibility() const
{
    return true;
}

// ---- Sampling ---------------------------------------------------------------------

void CCoordinateLineDataFilter::ComputeIndexBounds(const IVector3D &dimensions, IVector3D &lo, IVector3D &hi) const
{
    const qint64 sampleOn = GetPropertyInt(kLineSampleOn, kLineUnset);
    const auto value = [this](int c) { return GetPropertyInt(LineName("%1Value", c), kLineUnset); };
    // Only the slider's pair is read; an edit of the spin pair counts once MirrorRangePair has
    // copied it over.
    const auto span = [this, &lo, &hi](int c) {
        const QPointF pair = GetPropertyPointF(LineName("%1RangeSlider", c), kLineUnsetPair);
        LineComponent(lo, c) = TruncatedIndex(pair.x());
        LineComponent(hi, c) = TruncatedIndex(pair.y());
    };
    const auto fixed = [&lo, &hi, &value](int c) { LineComponent(lo, c) = LineComponent(hi, c) = value(c); };

    if (sampleOn == LineSampleOn_Point) {
        for (int c = 0; c < 3; ++c)
            fixed(c);
    } else if (sampleOn == LineSampleOn_Line) {
        const qint64 line = GetPropertyInt(kLineDirection, kLineUnset);
        for (int c = 0; c < 3; ++c)
            c == line ? span(c) : fixed(c);
    } else if (sampleOn == LineSampleOn_Patch) {
        const qint64 constant = GetPropertyInt(kLineRangeDirection, kLineUnset);
        for (int c = 0; c < 3; ++c)
            c == constant ? fixed(c) : span(c);
    } else {
        // An unknown mode from a file: a lone point, clamped below.
        for (int c = 0; c < 3; ++c)
            fixed(c);
    }

    // Indexes are 1-based: one below 1 (from a file) would reach the grid
    // as an invalid index.
    for (int c = 0; c < 3; ++c) {
        // Forces 1 <= low <= high <= dimension. With 50 points, a pair (60, 80) becomes 50..50,
        // and a reversed pair (10, 4) becomes 4..4. A dimension of 0 leaves 0..0, which
        // UpdateSamples counts as no samples.
        qint64 &low = LineComponent(lo, c);
        qint64 &high = LineComponent(hi, c);
        low = qMax<qint64>(low, 1);
        high = qMin(qMax<qint64>(high, 1), LineComponent(dimensions, c));
        low = qMin(low, high);
    }
}

void CCoordinateLineDataFilter::UpdateSamples()
{
    if (m_busy)
        return;
    // Dropped before the early return below, so cached lengths do not survive even when the item
    // is not open; the sample lists then stay as they were.
    m_arcLengths.clear();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    if (!item)
        return;
    const IVector3D dimensions = item->GetDimensions();

    IVector3D lo;
    IVector3D hi;
    ComputeIndexBounds(dimensions, lo, hi);

    qint64 skip[3];
    qint64 count[3];
    for (int c = 0; c < 3; ++c) {
        // A step below 1 (from a file) would never reach the upper bound.
        skip[c] = qMax<qint64>(1, GetPropertyInt(LineName("%1SkipValue", c), 1));
        const qint64 low = LineComponent(lo, c);
        const qint64 high = LineComponent(hi, c);
        // Counts both ends when the step meets them: 1..10 with step 4 gives 9 / 4 + 1 = 3
        // samples, at 1, 5 and 9.
        count[c] = low >= 1 && high >= low ? (high - low) / skip[c] + 1 : 0;
    }

    // The previous selection, so that a sample taken again keeps it.
    const CLineSelectionLookup previous(m_sampleIndices, m_sampleTimeOfEach, SelectedFlags(), m_sampleTimes);

    // Replaced only now, because the lookup above needed the times of the previous sampling.
    m_sampleTimes = ComputeSampleTimes(*simulation);
    const qint64 perTime = count[0] * count[1] * count[2];
    // Divides instead of multiplying, so the test itself cannot overflow. Without times n becomes
    // 0 and the filter ends up with an empty list rather than a cut-off one; below the limit, n
    // fits an int.
    if (perTime > 0 && qint64(m_sampleTimes.size()) > kMaxLineSamples / perTime) {
        qWarning() << "Coordinate line: too many samples asked for;" << m_sampleTimes.size() << "times of"
                   << perTime << "points";
        m_sampleTimes.clear();
    }
    const int n = int(perTime * m_sampleTimes.size());

    // The lists are rewritten in place: the previous samples are no longer
    // needed, and a large patch is not allocated anew on every change.
    m_sampleIndices.resize(n);
    m_sampleTimeOfEach.resize(n);
    // The old flags may be overwritten here, since the lookup keeps its own record of them.
    QVector<bool> &selected = SelectedFlags();
    selected.fill(false, n);
    // The pointers are taken after the resizing, which may move the storage, and they spare a
    // detach check on every write.
    IVector3D *indices = m_sampleIndices.data();
    double *times = m_sampleTimeOfEach.data();
    int s = 0;
    for (double t : qAsConst(m_sampleTimes)) {
        const int slot = previous.TimeSlot(t);
        for (qint64 i = 0; i < count[0]; ++i) {
            for (qint64 j = 0; j < count[1]; ++j) {
                for (qint64 k = 0; k < count[2]; ++k, ++s) {
                    const IVector3D index(lo.x + i * skip[0], lo.y + j * skip[1], lo.z + k * skip[2]);
                    if (!previous.IsEmpty() && previous.IsSelected(index, t, slot))
                        selected[s] = true;
                    indices[s] = index;
                    times[s] = t;
                }
            }
        }
    }

    RemainingFlags().resize(n);
    SetTotalSamples(n);
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), n);
    RecountSamples(0, true);
    emit SignalSampleDataChanged(GetId());
}

// ---- Column ids ---------------------------------------------------------------------

QByteArray CCoordinateLineDataFilter::EncodeColumnId(qint64 column) const
{
    return EncodeVariableColumnId(column);
}

qint64 CCoordinateLineDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    return DecodeVariableColumnId(encoded);
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CCoordinateLineDataFilter::Save() const
{
    return SaveWithRangeColumns();
}

bool CCoordinateLineDataFilter::Load(const QByteArray &bytes, double version)
{
    if (!LoadWithRangeColumns(bytes, version))
        return false;
    // The lists follow from the restored properties. With the item not open this does nothing, and
    // Load still reports success.
    UpdateSamples();
    return true;
}

// ---- Slots ---------------------------------------------------------------------------

void CCoordinateLineDataFilter::SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId)
{
    // Samples are matched by triple and exact time, so a selected sample loses its mark once its
    // time is no longer among those sampled.
    if (FollowsTimeOf(viewerId, simulationId))
        UpdateSamples();
}
