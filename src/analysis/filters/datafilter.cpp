/*
 * Holds the state of a table's samples, which of them remain and which are selected, together with
 * the properties, saved bytes and signals that go with it. Kept samples and column ranges are the
 * inputs: changing them calls RecountSamples, and FilterSamples then marks what remains and
 * rewrites both flag vectors and the counts. Selecting or clearing the whole table only records
 * m_whole and m_wholeCount, so code that edits the raw selection flags must write that shortcut
 * out first. Loading reads everything into an SBaseBytes before applying it, so cut-off bytes
 * leave the filter as it was.
 */
#include "analysis/filters/datafilter.h"

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/randomkey.h"
#include "core/boundedread.h"
#include "core/dataproperty.h"
#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

#include <algorithm>

namespace
{
const QString kGeneralCategory = QStringLiteral("General Information");
const QString kFilterCategory = QStringLiteral("Filter");
const QString kHiddenCategory = QStringLiteral("Hidden");
const QString kExcludedSamples = QStringLiteral("ExcludedSamples");
const QString kRangeFiltering = QStringLiteral("RangeFiltering");
const QString kRemainingSamples = QStringLiteral("RemainingSamples");
const QString kFilteredSamples = QStringLiteral("FilteredSamples");
const QString kSelectedSamples = QStringLiteral("SelectedSamples");
const QString kFilterHiddenData = QStringLiteral("IsHiddenData");
const QColor kFilterDefaultColor(0, 170, 255);
// A column without a range filter reads as this empty range.
const QPointF kNoRange(1.0, 0.0);
// The series properties are created up front in this fixed number, from SeriesName0 and
// SeriesColor0 to SeriesName99 and SeriesColor99.
const int kSeriesSlots = 100;

void RegisterFilterMetaTypes()
{
    // The static local makes the registration run once, however many filters are constructed. Qt
    // needs these types registered to carry them as arguments through queued connections.
    static const bool registered = [] {
        qRegisterMetaType<IMouseClickReceiver *>();
        qRegisterMetaType<QVector<qint64>>();
        return true;
    }();
    Q_UNUSED(registered)
}

// Reads a qint32 count, then that many elements, each at least minBytes of
// the stream; the count is checked against the bytes left first.
template <typename T>
bool ReadCountedList(QDataStream &in, qint64 minBytes, QVector<T> &list)
{
    int count = 0;
    if (!BoundedRead::Count(in, minBytes, count))
        return false;
    // Allocated only after the count has passed the check. The elements go into a local list and
    // are swapped in at the end, so a failed read leaves the caller's list unchanged.
    QVector<T> read(count);
    for (T &element : read)
        in >> element;
    if (in.status() != QDataStream::Ok)
        return false;
    list.swap(read);
    return true;
}

// Qt's fuzzy compare, with a zero on either side compared absolutely.
bool IsSameNumber(double a, double b)
{
    // qFuzzyCompare is relative and practically never matches against zero. With the absolute
    // test, 0.0 and 1e-13 are the same number, while 0.0 and 0.001 are not.
    if (a == 0.0 || b == 0.0)
        return qFuzzyIsNull(a - b);
    return qFuzzyCompare(a, b);
}
} // namespace

CDataFilter::CDataFilter(DataFilterType_e type, qint64 simulationId, bool registerNow)
    : m_randomKey(DrawRandomKey())
    , m_simulationId(simulationId)
    , m_type(type)
{
    RegisterFilterMetaTypes();
    // Named with its class because a virtual call in a constructor would not reach a derived
    // override anyway. A derived kind has to build its own extra properties in its own
    // constructor.
    CDataFilter::BuildInfoProperties();

    // The main window is known here only as a QObject, so its slot is connected by name. Without a
    // main window the pick signal has no receiver from here.
    if (QObject *mainWindow = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)) {
        connect(this, SIGNAL(SignalMouseClickReceiver(IMouseClickReceiver *)), mainWindow,
                SLOT(SlotMouseClickReceiver(IMouseClickReceiver *)));
    }
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted, this,
            &CDataFilter::SlotSelectableDeleted);

    // The derived constructor has not run yet at this point, so with registerNow the registry
    // receives an object whose derived part is not built.
    if (registerNow) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CDataFilter::~CDataFilter() = default;

// ---- Identity --------------------------------------------------------------

QString CDataFilter::GetDisplayName() const
{
    // A name set by the user wins. Otherwise the name is composed as "simulation: type", and it is
    // empty when the simulation cannot be found.
    const QString name = GetPropertyString(QStringLiteral("Name"), QString());
    if (!name.isEmpty())
        return name;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation)
        return QString();
    return QStringLiteral("%1: %2").arg(simulation->GetName(), GetDataFilterTypeNames().value(m_type));
}

QVector<CDataSource *> CDataFilter::GetDataSources() const
{
    QVector<CDataSource *> sources;
    const IDataSourceDirectory *directory = GetDataSourceDirectory();
    if (!directory)
        return sources;
    // The filter keeps no list of its sources; they are found by comparing filter ids over the
    // whole directory, at the cost of a full scan per call.
    for (CDataSource *source : directory->GetAllDataSources()) {
        if (source && source->GetDataFilterId() == m_id)
            sources.append(source);
    }
    return sources;
}

void CDataFilter::Release()
{
    // The count before the decrement decides: only the step from 1 to 0 deletes the filter. A
    // release at 0 makes the count negative and deletes nothing. After the deletion no member may
    // be touched, so nothing follows it.
    const qint64 count = m_useCount--;
    if (count != 1)
        return;
    if (IDataFilterRegistry *registry = GetDataFilterRegistry())
        registry->DeleteDataFilter(m_id);
}

// ---- Virtual operations ------------------------------------------------------

void CDataFilter::BuildInfoProperties()
{
    AddCategory(kGeneralCategory, QStringLiteral(":/Icons/Info.png"));
    SetProperty(CDataProperty::CreateText(kGeneralCategory, QStringLiteral("TypeText"), QStringLiteral("Type"), true,
                                          QString(), GetDataFilterTypeNames().value(m_type), 0));
    // This count and the ones after it start as empty texts; FilterSamples fills the filtered,
    // remaining and selected numbers on a recount.
    SetProperty(CDataProperty::CreateText(kGeneralCategory, QStringLiteral("TotalSamples"),
                                          QStringLiteral("Total Samples"), true, QString(), QString(), 0));
    SetProperty(CDataProperty::CreateText(kGeneralCategory, kFilteredSamples, QStringLiteral("Filtered Samples"),
                                          true, QString(), QString(), 0));
    SetProperty(CDataProperty::CreateText(kGeneralCategory, kRemainingSamples, QStringLiteral("Remaining Samples"),
                                          true, QString(), QString(), 0));
    SetProperty(CDataProperty::CreateText(kGeneralCategory, kSelectedSamples, QStringLiteral("Selected Samples"),
                                          true, QString(), QString(), 0));
    SetProperty(CDataProperty::CreateTextWithButton(kFilterCategory, kExcludedSamples,
                                                    QStringLiteral("Excluded Samples"), QString(),
                                                    QStringLiteral(":/Icons/Delete.png"), QStringLiteral("0"), true, 0));
    SetProperty(CDataProperty::CreateTextWithButton(kFilterCategory, kRangeFiltering, QStringLiteral("Range Filtering"),
                                                    QString(), QStringLiteral(":/Icons/preferences.png"),
                                                    QStringLiteral("0"), true, 0));

    // The hidden properties below hold settings that code reads by name, such as "Name" in
    // GetDisplayName and "Color" in RefreshDataSources.
    const QString colorName = kFilterDefaultColor.name();
    SetProperty(CDataProperty(kHiddenCategory, QStringLiteral("Name"), QStringLiteral("Name"), DataPropertyLineEdit,
                              QString()));
    SetProperty(CDataProperty(kHiddenCategory, QStringLiteral("Color"), QStringLiteral("Color"), DataPropertyColor,
                              colorName));
    SetProperty(CDataProperty(kHiddenCategory, QStringLiteral("IsVisible"), QStringLiteral("IsVisible"),
                              DataPropertyCheckBox, QStringLiteral("0")));
    SetProperty(CDataProperty(kHiddenCategory, QStringLiteral("SeriesCount"), QStringLiteral("SeriesCount"),
                              DataPropertyLineEdit, QStringLiteral("1")));
    // Adds two properties per slot, 200 in all, each marked as hidden data. They exist whatever
    // "SeriesCount" says.
    for (int i = 0; i < kSeriesSlots; ++i) {
        const QString seriesName = QStringLiteral("SeriesName%1").arg(i);
        const QString seriesColor = QStringLiteral("SeriesColor%1").arg(i);
        SetProperty(CDataProperty(kHiddenCategory, seriesName, seriesName, DataPropertyLineEdit, QString()));
        SetProperty(CDataProperty(kHiddenCategory, seriesColor, seriesColor, DataPropertyColor, colorName));
        GetProperty(seriesName).SetBool(kFilterHiddenData, true, false);
        GetProperty(seriesColor).SetBool(kFilterHiddenData, true, false);
    }
    for (const char *name : {"Name", "Color", "IsVisible", "SeriesCount"})
        GetProperty(QLatin1String(name)).SetBool(kFilterHiddenData, true, false);
}

void CDataFilter::RefreshPropertyChoices()
{
}

QByteArray CDataFilter::GetReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // IsReference reads these two values back in the same order. The random key is part of the
    // saved bytes, so a reference still matches the filter after it has been saved and loaded.
    out << qint64(m_type) << m_randomKey;
    return bytes;
}

bool CDataFilter::IsReference(const QByteArray &reference) const
{
    QDataStream in(reference);
    qint64 type = 0;
    in >> type;
    // Too few bytes or another type means the reference is not this filter's. The key is read only
    // after that, and bytes following it are ignored.
    if (in.status() != QDataStream::Ok || type != qint64(m_type))
        return false;
    qint64 key = 0;
    in >> key;
    return in.status() == QDataStream::Ok && key == m_randomKey;
}

bool CDataFilter::SupportsVisibility() const
{
    return false;
}

qint64 CDataFilter::GetSampleTag(int index) const
{
    // The cast turns a negative index into a huge one, -1 into 4294967295, so one comparison
    // rejects both ends. An index without a tag gives 0.
    return uint(index) < uint(m_sampleTags.size()) ? m_sampleTags.at(index) : 0;
}

// ---- Saved bytes ------------------------------------------------------------

QByteArray CDataFilter::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CDataPropertyPack::Save();
    // The order of the fields is the format: ReadBaseBytes reads them back in exactly this
    // sequence, so a change here needs the same change there.
    out << m_saveIndex << m_randomKey << m_totalSamples;
    QVector<bool> selected = m_selectedFlags;
    // Save is const and cannot write out the whole-table shortcut in place, so it does so in the
    // copy. The saved flags are then complete, and Load can start in Flags mode.
    if (m_whole != EWholeSelection::Flags)
        std::fill(selected.begin(), selected.begin() + qMin(m_wholeCount, selected.size()),
                  m_whole == EWholeSelection::Every);
    out << selected << m_remainingFlags << m_sampleTags << m_keptSamples << m_rangeColumnIds << m_ranges;
    return bytes;
}

bool CDataFilter::Load(const QByteArray &bytes, double version)
{
    // Everything is read and checked before anything changes.
    SBaseBytes base;
    return ReadBaseBytes(bytes, base) && ApplyBaseBytes(base, version);
}

bool CDataFilter::ReadBaseBytes(const QByteArray &bytes, SBaseBytes &base)
{
    QDataStream in(bytes);
    // Only the bytes of the property record are taken here. CDataPropertyPack parses them later,
    // in ApplyBaseBytes.
    if (!BoundedRead::Slice(in, bytes, base.record))
        return false;
    in >> base.saveIndex >> base.randomKey >> base.total;
    // The second argument is the least space one element takes in the stream: 1 byte for a flag, 8
    // for a tag, sample or column id, 16 for the two doubles of a range.
    if (in.status() != QDataStream::Ok || !ReadCountedList(in, 1, base.selected)
        || !ReadCountedList(in, 1, base.remaining) || !ReadCountedList(in, 8, base.tags)
        || !ReadCountedList(in, 8, base.kept) || !ReadCountedList(in, 8, base.rangeColumnIds)
        || !ReadCountedList(in, 16, base.ranges))
        return false;
    // Every kind sizes both flag vectors whenever it sets the total, so a
    // total beyond them is corrupt; a range without its column (or the other
    // way round) would break every recount.
    return base.total >= 0 && base.total <= base.selected.size() && base.total <= base.remaining.size()
           && base.ranges.size() == base.rangeColumnIds.size();
}

bool CDataFilter::ApplyBaseBytes(SBaseBytes &base, double version)
{
    // The one step that can still fail comes first, so a refused property record leaves the
    // members below untouched.
    if (!CDataPropertyPack::Load(base.record, version))
        return false;
    // Use counts are not saved; a loaded filter starts without users. The swaps that follow empty
    // the read values into the members, so base must not be used again.
    m_useCount = 0;
    m_saveIndex = base.saveIndex;
    m_randomKey = base.randomKey;
    m_totalSamples = base.total;
    m_selectedFlags.swap(base.selected);
    // The loaded flags already contain a written-out whole selection, so no shortcut applies. The
    // count of remaining samples is set to -1, meaning not yet counted.
    m_whole = EWholeSelection::Flags;
    m_remainingFlags.swap(base.remaining);
    m_remainingCount = -1;
    m_sampleTags.swap(base.tags);
    m_keptSamples.swap(base.kept);
    m_rangeColumnIds.swap(base.rangeColumnIds);
    m_ranges.swap(base.ranges);
    return true;
}

QByteArray CDataFilter::SaveWithRangeColumns() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The base bytes go in as one block, followed by one encoded id per range column. No count is
    // written for them, since the number of range columns is already inside the block.
    out << CDataFilter::Save();
    for (qint64 column : m_rangeColumnIds)
        out << EncodeColumnId(column);
    return bytes;
}

bool CDataFilter::LoadWithRangeColumns(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    return LoadWithRangeColumns(in, version);
}

bool CDataFilter::LoadWithRangeColumns(QDataStream &in, double version)
{
    // Works on the caller's stream and leaves it behind the last column id, so that the caller can
    // go on reading data of its own.
    QByteArray baseBytes;
    SBaseBytes base;
    if (!BoundedRead::Bytes(in, baseBytes) || !ReadBaseBytes(baseBytes, base))
        return false;
    // The columns are found again before anything changes: a cut-off tail
    // refuses the whole load.
    QVector<qint64> decoded(base.rangeColumnIds.size());
    for (qint64 &column : decoded) {
        QByteArray encoded;
        if (!BoundedRead::Bytes(in, encoded))
            return false;
        column = DecodeColumnId(encoded);
    }
    // Goes backwards so that a removal does not shift the entries still to be visited. A column
    // decoded as -1 loses its range too: decoded ids 7, -1, 9 leave columns 7 and 9 with their own
    // ranges.
    for (int i = decoded.size() - 1; i >= 0; --i) {
        if (decoded.at(i) == -1) {
            base.rangeColumnIds.removeAt(i);
            base.ranges.removeAt(i);
        } else {
            base.rangeColumnIds[i] = decoded.at(i);
        }
    }
    return ApplyBaseBytes(base, version);
}

bool CDataFilter::ReplaceRangeColumnIds(const QVector<qint64> &ids)
{
    // Ids and ranges are paired by position, so a list of another length is refused.
    if (ids.size() != m_ranges.size())
        return false;
    m_rangeColumnIds = ids;
    return true;
}

// ---- Property reactions -------------------------------------------------------

void CDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name == kExcludedSamples) {
        // An empty kept list already means that no sample is excluded, so there is nothing to
        // recount.
        if (m_keptSamples.isEmpty())
            return;
        m_keptSamples.clear();
        RecountSamples(-1, true);
        return;
    }
    if (name != kRangeFiltering)
        return;

    QVector<qint64> columnIds;
    QVector<QPointF> ranges;
    // When the question is not answered with true, the present ranges stay as they are.
    if (!AskRangeFilters(m_id, columnIds, ranges))
        return;
    // A column missing from the answer reads as kNoRange, and so differs from a stored range.
    const auto answeredRange = [&columnIds, &ranges](qint64 column) {
        const int index = columnIds.indexOf(column);
        return index >= 0 ? ranges.value(index, kNoRange) : kNoRange;
    };
    // Columns are compared by id, not by position, so an answer that only lists them in another
    // order causes no recount.
    bool same = columnIds.size() == m_rangeColumnIds.size();
    for (int i = m_rangeColumnIds.size() - 1; same && i >= 0; --i)
        same = IsSameRange(m_ranges.at(i), answeredRange(m_rangeColumnIds.at(i)));
    if (same)
        return;

    m_rangeColumnIds.clear();
    m_ranges.clear();
    for (int i = 0; i < columnIds.size(); ++i) {
        const QPointF range = ranges.value(i, kNoRange);
        // A minimum above the maximum is the sign for no filter, so such a column is left out of
        // the stored list.
        if (range.x() > range.y())
            continue;
        m_rangeColumnIds.append(columnIds.at(i));
        m_ranges.append(range);
    }
    RecountSamples(-1, true);
}

void CDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // The data sources are updated before the signal goes out, so its receivers already find them
    // with the new name or colour.
    if (name == QLatin1String("Color") || name == QLatin1String("Name"))
        RefreshDataSources(name);
    emit SignalPropertyParameterChanged(m_id, name, parameter);
}

void CDataFilter::RefreshDataSources(const QString &name)
{
    const QVector<CDataSource *> sources = GetDataSources();
    if (name == QLatin1String("Color")) {
        const QColor color = GetPropertyColor(name, kFilterDefaultColor);
        for (CDataSource *source : sources)
            source->SetPropertyColor(name, color);
        return;
    }
    // The sources get the display name, not the raw property: clearing the name gives them the
    // composed "simulation: type" text instead of an empty one.
    const QString displayName = GetDisplayName();
    for (CDataSource *source : sources)
        source->SetPropertyValue(name, displayName);
}

void CDataFilter::SetInputVariables(const QVector<qint64> &)
{
}

// ---- Variables of the simulation ------------------------------------------------

QVector<qint64> CDataFilter::GetVariableIds() const
{
    return CVariableManager::Instance()->GetVariables(m_simulationId, false);
}

QStringList CDataFilter::GetVariableNames() const
{
    QStringList names;
    // A variable that cannot be found contributes an empty name instead of being skipped, so names
    // stay aligned with GetVariableIds. GetVariableIcons keeps the same alignment with the vertex
    // icon.
    for (qint64 id : GetVariableIds())
        names.append(GetVariableName(id));
    return names;
}

QVector<QIcon> CDataFilter::GetVariableIcons() const
{
    QVector<QIcon> icons;
    for (qint64 id : GetVariableIds()) {
        const IVariable *variable = id == -1 ? nullptr : CVariableManager::Instance()->GetVariable(id);
        icons.append(GetDataLocationIcon(variable ? variable->GetLocation() : VariableLocation_Vertex));
    }
    return icons;
}

QString CDataFilter::GetVariableName(qint64 variableId)
{
    const IVariable *variable = variableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(variableId);
    return variable ? variable->GetName() : QString();
}

// ---- Picks ------------------------------------------------------------------

void CDataFilter::RequestPick(const QString &target, qint64 component)
{
    // Remembers where the next picked point goes, then offers this filter as click receiver. A
    // second request replaces the first, since there is room for one target only.
    m_pickTarget = target;
    m_pickComponent = component;
    emit SignalMouseClickReceiver(this);
}

void CDataFilter::CancelPick()
{
    m_pickTarget.clear();
    m_pickComponent = -1;
    emit SignalMouseClickReceiver(nullptr);
}

void CDataFilter::PointPicked(DVector3D point, IVector3D)
{
    const QString target = m_pickTarget;
    // Emptied first: a reaction to the stored value may ask for a new pick.
    m_pickTarget.clear();
    if (!target.isEmpty()) {
        // Component -1 stores the whole point, 0 to 2 a single coordinate: with component 1, the
        // point (3, 4, 5) stores 4. Any other component stores nothing.
        if (m_pickComponent == -1)
            SetPropertyDVector3D(target, point);
        else if (m_pickComponent >= 0 && m_pickComponent <= 2)
            SetPropertyDouble(target, m_pickComponent == 0 ? point.x : m_pickComponent == 1 ? point.y : point.z);
    }
    emit SignalMouseClickReceiver(nullptr);
}

// ---- Slots ------------------------------------------------------------------

void CDataFilter::SlotSelectableDeleted(ISelectable *selectable)
{
    // An item id of -1 means the filter is tied to no item, so no deletion can concern it.
    if (!selectable || m_itemId == -1)
        return;
    // Simulation, viewer and item must all match, and only the item's main selectable counts.
    // Deleting a secondary selectable of the same item leaves the filter alive.
    if (selectable->GetSimulationId() != m_simulationId || selectable->GetViewerId() != m_viewerId
        || selectable->GetItemId() != m_itemId || !selectable->IsMainSelectable())
        return;
    // The registry deletes this filter: nothing of it is touched after.
    if (IDataFilterRegistry *registry = GetDataFilterRegistry())
        registry->DeleteDataFilter(m_id);
}

void CDataFilter::SlotSimulationNameChanged(qlonglong simulationId)
{
    if (simulationId != m_simulationId)
        return;
    if (const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId))
        SetPropertyValue(QStringLiteral("SimulationName"), simulation->GetName());
}

// ---- Selection, kept samples and range filters ------------------------------

QVector<qint64> CDataFilter::GetSelectedSamples() const
{
    QVector<qint64> samples;
    // The total and the two flag vectors may differ in length, so the loop ends at the shortest.
    // The result is ascending and leaves out samples that are selected but filtered away.
    const qint64 end = qMin(m_totalSamples, qint64(qMin(m_selectedFlags.size(), m_remainingFlags.size())));
    for (qint64 s = 0; s < end; ++s) {
        if (SelectedAt(int(s)) && m_remainingFlags.at(int(s)))
            samples.append(s);
    }
    return samples;
}

bool CDataFilter::SelectedAt(int sample) const
{
    // The caller must have checked the bounds. Samples below m_wholeCount are answered by the
    // shortcut, later ones by their own flag: with Every and a count of 4, sample 3 is selected
    // and sample 5 depends on m_selectedFlags.
    switch (m_whole) {
    case EWholeSelection::Every:
        return sample < m_wholeCount || m_selectedFlags.at(sample);
    case EWholeSelection::None:
        return sample >= m_wholeCount && m_selectedFlags.at(sample);
    case EWholeSelection::Flags:
        break;
    }
    return m_selectedFlags.at(sample);
}

bool CDataFilter::IsSampleSelected(int sample) const
{
    return uint(sample) < uint(m_selectedFlags.size()) && SelectedAt(sample);
}

bool CDataFilter::IsSampleVisible(int sample) const
{
    return uint(sample) < uint(m_remainingFlags.size()) && m_remainingFlags.at(sample);
}

QVector<bool> &CDataFilter::SelectedFlags()
{
    // The caller is about to change flags directly, so they must hold the real selection first.
    // Such changes update neither the selected count nor any signal.
    WriteWholeSelection();
    return m_selectedFlags;
}

QVector<bool> &CDataFilter::RemainingFlags()
{
    // The cached count is dropped when the reference is handed out, not when it is written
    // through. Do not keep the reference across a call that counts again, or the new count would
    // miss later writes.
    m_remainingCount = -1;
    return m_remainingFlags;
}

void CDataFilter::WriteWholeSelection()
{
    if (m_whole == EWholeSelection::Flags)
        return;
    // Only the first m_wholeCount flags are overwritten; the ones after them were never covered by
    // the shortcut and are already right.
    const int end = qMin(m_wholeCount, m_selectedFlags.size());
    std::fill(m_selectedFlags.begin(), m_selectedFlags.begin() + end, m_whole == EWholeSelection::Every);
    m_whole = EWholeSelection::Flags;
}

qint64 CDataFilter::RemainingCountBelow(int end)
{
    const int covered = qMin(end, m_remainingFlags.size());
    // Only the count over the whole vector is cached. A shorter part is counted anew and does not
    // touch the cache.
    if (covered == m_remainingFlags.size()) {
        if (m_remainingCount < 0)
            m_remainingCount = std::count(m_remainingFlags.cbegin(), m_remainingFlags.cend(), true);
        return m_remainingCount;
    }
    return std::count(m_remainingFlags.cbegin(), m_remainingFlags.cbegin() + covered, true);
}

void CDataFilter::SelectSamples(const QVector<qint64> &samples, qint64 sender)
{
    if (m_totalSamples < 1)
        return;
    // Samples at or beyond this bound are ignored, and any flags there keep their values.
    const int total = int(qMin(m_totalSamples, qint64(m_selectedFlags.size())));
    if (samples.isEmpty()) {
        SelectWhole(false, total, samples, sender);
        return;
    }
    // The comparison below reads the raw flags, which may be stale while a whole selection is
    // recorded.
    WriteWholeSelection();
    QVector<bool> listed(total, false);
    for (qint64 s : samples) {
        if (s >= 0 && s < total)
            listed[int(s)] = true;
    }
    bool same = true;
    for (int s = 0; same && s < total; ++s)
        same = listed.at(s) == m_selectedFlags.at(s);
    // An unchanged selection sends no signal, so views that answer a selection by selecting the
    // same samples do not go round in circles.
    if (same)
        return;

    // The property counts only selected samples that also remain: selecting 3, 4 and 5 while 4 is
    // filtered out shows 2.
    qint64 shown = 0;
    const int visibleEnd = qMin(total, m_remainingFlags.size());
    for (int s = 0; s < visibleEnd; ++s)
        shown += listed.at(s) && m_remainingFlags.at(s);
    // With equal sizes the vectors just change places. Otherwise a swap would cut off the flags
    // beyond total, so the new ones are copied over the front.
    if (total == m_selectedFlags.size())
        m_selectedFlags.swap(listed);
    else
        std::copy(listed.cbegin(), listed.cend(), m_selectedFlags.begin());
    SetPropertyInt(kSelectedSamples, shown);
    emit SignalSampleSelected(m_id, samples, sender);
}

void CDataFilter::SelectSampleRanges(const QVector<QPoint> &ranges, qint64 sender)
{
    if (m_totalSamples < 1)
        return;
    const int total = int(qMin(m_totalSamples, qint64(m_selectedFlags.size())));
    QVector<QPoint> runs;
    runs.reserve(ranges.size());
    for (const QPoint &range : ranges) {
        // Ranges include both ends and are cut to the table. With 10 samples, (8, 15) becomes (8,
        // 9), while (12, 15) comes out reversed and is dropped.
        const QPoint run(qMax(range.x(), 0), qMin(range.y(), total - 1));
        if (run.x() <= run.y())
            runs.append(run);
    }
    if (runs.isEmpty()) {
        SelectWhole(false, total, QVector<qint64>(), sender);
        return;
    }
    // A single run over the whole table takes the shortcut, without touching the flags. Several
    // ranges that only together cover the table go the longer way below.
    if (runs.size() == 1 && runs.first() == QPoint(0, total - 1)) {
        // The full descending list is kept and rebuilt only when the total changes; for 4 samples
        // it is 3, 2, 1, 0.
        if (m_everySampleDown.size() != total) {
            m_everySampleDown.resize(total);
            for (int s = 0; s < total; ++s)
                m_everySampleDown[s] = total - 1 - s;
        }
        SelectWhole(true, total, m_everySampleDown, sender);
        return;
    }
    // Overlapping ranges list their common samples once.
    std::sort(runs.begin(), runs.end(), [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); });
    QVector<QPoint> merged;
    for (const QPoint &run : qAsConst(runs)) {
        // Touching runs are joined as well as overlapping ones: (0, 3), (4, 6) and (5, 9) become
        // (0, 9). It relies on the sort by start above, and the 64-bit sum cannot overflow at the
        // largest int.
        if (!merged.isEmpty() && qint64(run.x()) <= qint64(merged.last().y()) + 1)
            merged.last().setY(qMax(merged.last().y(), run.y()));
        else
            merged.append(run);
    }
    int count = 0;
    for (const QPoint &run : qAsConst(merged))
        count += run.y() - run.x() + 1;
    QVector<qint64> samples(count);
    qint64 *sample = samples.data();
    // Lists the samples from the highest down, like the whole-table list: runs (0, 2) and (5, 6)
    // give 6, 5, 2, 1, 0.
    for (int r = merged.size() - 1; r >= 0; --r) {
        for (int s = merged.at(r).y(); s >= merged.at(r).x(); --s)
            *sample++ = s;
    }
    SelectSamples(samples, sender);
}

void CDataFilter::SelectWhole(bool every, int total, const QVector<qint64> &samples, qint64 sender)
{
    const EWholeSelection wanted = every ? EWholeSelection::Every : EWholeSelection::None;
    // A shortcut recorded for another total cannot simply be relabelled; it is written into the
    // flags first, and the call continues in Flags mode.
    if (m_whole != EWholeSelection::Flags && m_wholeCount != total)
        WriteWholeSelection();
    if (m_whole == wanted)
        return;
    if (m_whole == EWholeSelection::Flags) {
        const auto first = m_selectedFlags.cbegin();
        // Looks for a single flag that differs from the wanted state. If there is none, the
        // selection is already as asked, and no signal is sent.
        if (std::find(first, first + total, !every) == first + total)
            return;
    }
    // The flags keep their old contents from here on; SelectedAt answers from these two members
    // until WriteWholeSelection runs.
    m_whole = wanted;
    m_wholeCount = total;
    SetPropertyInt(kSelectedSamples, every ? RemainingCountBelow(total) : 0);
    emit SignalSampleSelected(m_id, samples, sender);
}

void CDataFilter::SetSampleSelected(qint64 sample, bool selected, qint64 sender)
{
    WriteWholeSelection();
    // Sample -1 stands for all samples. The signal then also carries -1, and nothing is sent if no
    // flag would change.
    if (sample == -1) {
        if (!m_selectedFlags.contains(!selected))
            return;
        m_selectedFlags.fill(selected);
        SetPropertyInt(kSelectedSamples, selected ? qint64(m_remainingFlags.count(true)) : 0);
        emit SignalSampleSelectionChanged(m_id, -1, sender);
        return;
    }
    if (sample < 0 || sample >= m_totalSamples || sample >= m_selectedFlags.size())
        return;
    if (m_selectedFlags.at(int(sample)) == selected)
        return;
    m_selectedFlags[int(sample)] = selected;
    // The shown count is moved by one instead of being counted again. A filtered-out sample was
    // never part of it, so its flag changes without touching the count.
    if (IsSampleVisible(int(sample)))
        SetPropertyInt(kSelectedSamples, GetPropertyInt(kSelectedSamples, 999999) + (selected ? 1 : -1));
    emit SignalSampleSelectionChanged(m_id, sample, sender);
}

void CDataFilter::KeepSamples(const QVector<qint64> &samples, bool append)
{
    // An empty list means that everything is kept, so appending to it has to narrow the table to
    // the given samples, the same as replacing it. Samples listed twice do no harm, since
    // MarkKeptSamples marks them once.
    if (append && !m_keptSamples.isEmpty())
        m_keptSamples += samples;
    else
        m_keptSamples = samples;
    RecountSamples(-1, true);
}

void CDataFilter::SetColumnRange(qint64 column, const QPointF &range)
{
    const int index = m_rangeColumnIds.indexOf(column);
    // A column without a filter compares as kNoRange, so passing that range for it ends here
    // without a recount.
    if (IsSameRange(index >= 0 ? m_ranges.at(index) : kNoRange, range))
        return;
    if (index >= 0) {
        // A reversed range removes the filter, and id and range go together to stay paired. A
        // bound that is NaN fails both comparisons, so the stored range stays as it was.
        if (range.x() > range.y()) {
            m_rangeColumnIds.removeAt(index);
            m_ranges.removeAt(index);
        } else if (range.y() >= range.x()) {
            m_ranges[index] = range;
        }
    } else if (range.y() >= range.x()) {
        m_rangeColumnIds.append(column);
        m_ranges.append(range);
    }
    RecountSamples(-1, true);
}

bool CDataFilter::IsSameRange(const QPointF &a, const QPointF &b)
{
    return IsSameNumber(a.x(), b.x()) && IsSameNumber(a.y(), b.y());
}

// ---- The filtering step -------------------------------------------------------

QVector<bool> CDataFilter::MarkKeptSamples(qint64 total) const
{
    // A -1 anywhere in the list means that no sample is kept, whatever else it holds. It must be
    // tested before the marks are made, which would skip -1 as out of range.
    if (m_keptSamples.contains(-1))
        return QVector<bool>(int(total), false);
    if (m_keptSamples.isEmpty())
        return QVector<bool>(int(total), true);
    // A mark per sample: a sample listed twice, or no longer in the table,
    // would otherwise count as a sample that remains.
    QVector<bool> marks(int(total), false);
    for (qint64 s : m_keptSamples) {
        if (s >= 0 && s < total)
            marks[int(s)] = true;
    }
    return marks;
}

void CDataFilter::ClearSampleCounts()
{
    // Only the counts are reset, not the flags. The cached 0 is right only if no flag is left set,
    // which is up to the caller.
    m_remainingCount = 0;
    for (const QString &count : {kExcludedSamples, kFilteredSamples, kRemainingSamples, kSelectedSamples})
        SetPropertyInt(count, 0);
}

void CDataFilter::FilterSamples(qint64 limit, bool notify)
{
    FilterSamples(limit, notify, SFilterSteps());
}

void CDataFilter::FilterSamples(qint64 limit, bool notify, const SFilterSteps &steps)
{
    // Set before the test for an empty table, so the number of range filters is shown even without
    // samples.
    SetPropertyInt(kRangeFiltering, m_rangeColumnIds.size());
    const qint64 total = m_totalSamples;
    if (total <= 0)
        return;
    // The limit restricts only which changes are reported, with -1 for all. With 10 samples and a
    // limit of 4, sample 7 is still filtered but does not appear in the signal.
    const qint64 changeLimit = limit == -1 ? total : limit;
    const int n = int(total);
    WriteWholeSelection();
    // The kinds size the flags with the total; a short vector is grown so
    // that every sample has its flags.
    if (m_selectedFlags.size() != n)
        m_selectedFlags.resize(n);
    // New flags start as false, so an added sample that passes the filter is reported as changed.
    if (m_remainingFlags.size() != n)
        m_remainingFlags.resize(n);

    QVector<bool> remains = MarkKeptSamples(total);
    qint64 kept = remains.count(true);
    SetPropertyInt(kExcludedSamples, total - kept);

    // The loops below run without branches on the sample data: a million
    // samples would otherwise pay a misprediction on every other one.
    bool *mark = remains.data();
    if (steps.keeps) {
        for (int s = 0; s < n; ++s) {
            // The test is asked only for samples still marked, so a costly check such as a hole
            // lookup is not spent on samples already excluded.
            if (mark[s] && !steps.keeps(s)) {
                mark[s] = false;
                --kept;
            }
        }
    }
    if (steps.applyRanges) {
        // The ranges combine: a sample must lie inside all of them. Once nothing is left, the
        // remaining columns are not read at all.
        for (int j = 0; j < m_rangeColumnIds.size() && kept > 0; ++j) {
            // All samples are requested, not only the remaining ones, because values[s] must
            // belong to sample s.
            const QVector<double> values = GetColumnValues(m_rangeColumnIds.at(j), false);
            const double minimum = m_ranges.at(j).x();
            const double maximum = m_ranges.at(j).y();
            const int covered = qMin(n, values.size());
            const double *value = values.constData();
            // NaN passes: it is neither below nor above the range.
            for (int s = 0; s < covered; ++s) {
                const double v = value[s];
                // Single bars evaluate all three tests without a jump. For the range (2, 5), 1.9
                // is dropped while 2 and 5 stay; kDataFilterNoValue is dropped even if it lies
                // within the range.
                const bool out = (v < minimum) | (v > maximum) | (v == kDataFilterNoValue);
                mark[s] = out ? false : mark[s];
            }
            // A sample without a value in the column does not remain.
            std::fill(mark + covered, mark + n, false);
            kept = std::count(mark, mark + n, true);
        }
    }
    SetPropertyInt(kRemainingSamples, kept);
    SetPropertyInt(kFilteredSamples, total - kept);

    // Taken after the resizing above, because a resize could move the data away from these
    // pointers.
    bool *selected = m_selectedFlags.data();
    bool *remaining = m_remainingFlags.data();
    // Keeps the reported part within the table, whatever limit was passed: a negative one other
    // than -1 gives 0 and a too large one gives the total.
    const int signalled = int(qBound<qint64>(0, changeLimit, total));
    int changeCount = 0;
    for (int s = 0; s < signalled; ++s)
        changeCount += mark[s] != remaining[s];
    // One slot more: the compaction writes before it knows whether to keep.
    QVector<qint64> changed(changeCount + 1);
    qint64 *change = changed.data();
    int k = 0;
    // The sample number is written first and the position moves on only if its state changed. With
    // changes at 1 and 3 of four samples, slot 0 receives 0, then 1, slot 1 receives 2, then 3,
    // and the list is 1, 3.
    for (int s = 0; s < signalled; ++s) {
        change[k] = s;
        k += mark[s] != remaining[s];
    }
    changed.resize(k);
    // Has to come after the changes are collected, since it overwrites the old remaining flags
    // they were compared with.
    qint64 selectedCount = 0;
    for (int s = 0; s < n; ++s) {
        const bool now = mark[s];
        selectedCount += now & selected[s];
        remaining[s] = now;
        // A sample that is filtered out also loses its selection, and does not get it back when a
        // later recount lets it through again.
        selected[s] = now ? selected[s] : false;
    }
    m_remainingCount = kept;
    SetPropertyInt(kSelectedSamples, selectedCount);
    // Sent last, when flags and counts already agree, so a receiver that reads them sees the new
    // state.
    if (notify && !changed.isEmpty())
        emit SignalSampleVisibleChanged(m_id, changed);
}
