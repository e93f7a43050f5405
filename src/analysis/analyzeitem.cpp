/*
 * Holds one analysis item: its list of data sources, each naming a data filter and the columns
 * taken from it, the widgets that show them, and the property sheet saved with them. Adding or
 * removing a source keeps four things in step: the list, the filter's use count, the widgets and
 * the announced name. News from a filter arrives with the filter's id, is turned into the indexes
 * of the sources that use it, and goes on to the widgets by index. Filters and the item manager
 * are looked up at each use and may be absent, so the results are tested before they are used.
 */
#include "analysis/analyzeitem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterdialogs.h"
#include "analysis/randomkey.h"
#include "core/boundedread.h"
#include "core/colormaps/colormap.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/services/preferences.h"

#include <QCursor>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <climits>

namespace
{
// The colour and visibility names are shared between sources and filters:
// OnDataSourcePropertyChanged looks up the same name on both sides.
const QString kSupportedTypesKey = QStringLiteral("SupportedDataFilterTypeList");
const QString kItemValue = QStringLiteral("Value");
const QString kItemColor = QStringLiteral("Color");
const QString kItemIsVisible = QStringLiteral("IsVisible");

// Where each new source takes its colour on the default colormap; the tenth
// starts over.
const double kSourceColorStops[] = {0.0, 1.0, 0.5, 0.25, 0.75, 0.125, 0.875, 0.375, 0.625};

CAnalyzeItemManager *InstalledItemManager()
{
    return CAnalyzeItemManager::Installed();
}
} // namespace

// Gives null without a lookup service, and also when the filter found is not a CDataFilter, so the
// result must be tested before use.
CDataFilter *AnalysisFilterById(qint64 filterId)
{
    const IDataFilterLookup *lookup = GetDataFilterLookup();
    return lookup ? dynamic_cast<CDataFilter *>(lookup->GetDataFilter(filterId)) : nullptr;
}

CAnalyzeItem::CAnalyzeItem()
    : m_randomKey(DrawRandomKey())
{
    SetTextMode(true);
}

CAnalyzeItem::~CAnalyzeItem()
{
    // Once detached from its parent the widget leaves the window at once, while the deletion waits
    // for the event loop. A widget whose own event handler led here is therefore not deleted under
    // its feet.
    for (QPointer<CAnalyzeItemWidget> &widget : m_widgets) {
        if (widget) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
    }
    // The ids are copied and the list emptied before any release. A last release deletes the
    // filter, and if word of that comes back to this item it finds no source left to remove. Two
    // sources on one filter release it twice, matching the two counts taken when they were added.
    QVector<qint64> filterIds;
    for (const CDataSource &source : m_sources)
        filterIds.append(source.GetDataFilterId());
    m_sources.clear();
    for (qint64 filterId : filterIds) {
        if (CDataFilter *filter = AnalysisFilterById(filterId))
            filter->Release();
    }
}

// ---- Identity ------------------------------------------------------------------

void CAnalyzeItem::SetId(qint64 id)
{
    // Each source carries the id of its owner, so sources added before the item got its id are
    // brought up to date here.
    m_id = id;
    for (CDataSource &source : m_sources)
        source.SetOwnerId(id);
}

void CAnalyzeItem::SetName(const QString &name)
{
    if (name == m_name)
        return;
    // The name is kept twice: the member is what gets displayed, while the property travels with
    // the saved sheet and is what Load reads back.
    m_name = name;
    SetPropertyValue(QStringLiteral("Name"), name);
    if (CAnalyzeItemManager *manager = InstalledItemManager())
        manager->EmitAnalyzeItemNameChanged(m_id);
}

// A name that was set wins. Otherwise one is put together from the view kind, the columns in use
// and the number of sources, so it can change whenever the sources do; AnnounceNameChange exists
// for that case.
QString CAnalyzeItem::GetDisplayName() const
{
    if (!m_name.isEmpty())
        return m_name;
    const QString kind = GetAnalyzeViewKindNames().value(int(GetAnalyzeItemViewKind(m_type)));
    const QString count = QString::number(m_sources.size());
    const QString pattern = QStringLiteral("%1: %2 [%3 Items]");
    if (GetSupportedDataFilterTypes().isEmpty())
        return pattern.arg(kind, GetAnalyzeItemTypeNames().value(m_type), count);

    // Position p is named by the first source that has a column there.
    QStringList names;
    for (const CDataSource &source : m_sources) {
        if (source.GetIdLists().isEmpty())
            continue;
        const QVector<qint64> &columns = source.GetIdLists().first();
        const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
        // Counting starts where the names so far end. If the first source has two columns and the
        // second has three, only the third name comes from the second source. A source whose
        // filter is gone contributes a dash.
        for (int p = names.size(); p < columns.size(); ++p)
            names.append(filter ? filter->GetColumnName(columns.at(p)) : QStringLiteral("-"));
    }
    // Two columns are named in reverse: first column Time and second column Drag read "Drag vs
    // Time". Three or more are listed in their own order.
    QString description;
    if (names.isEmpty())
        description = QStringLiteral("No Data");
    else if (names.size() == 1)
        description = names.first();
    else if (names.size() == 2)
        description = QStringLiteral("%2 vs %1").arg(names.at(0), names.at(1));
    else
        description = names.join(QStringLiteral(", "));
    // All three texts are put in with one call, so a percent sign and digit inside a column name
    // is not taken for another placeholder.
    return pattern.arg(kind, description, count);
}

// Indexes come highest first, for instance 3 and then 1. SlotDataFilterDeleted relies on this:
// removing source 3 leaves source 1 where it was, while the opposite order would shift the later
// ones.
QVector<qint64> CAnalyzeItem::GetDataSourceIndexesOfFilter(qint64 filterId) const
{
    QVector<qint64> indexes;
    for (qint64 i = qint64(m_sources.size()) - 1; i >= 0; --i) {
        if (m_sources.at(size_t(i)).GetDataFilterId() == filterId)
            indexes.append(i);
    }
    return indexes;
}

void CAnalyzeItem::EmitDataSourceDataIdChanged(qint64 value)
{
    emit SignalDataSourceDataIdChanged(m_id, value);
}

void CAnalyzeItem::Register()
{
    if (CAnalyzeItemManager *manager = InstalledItemManager())
        manager->AddAnalyzeItem(this);
}

void CAnalyzeItem::SetWidget(int index, CAnalyzeItemWidget *widget)
{
    if (index < 0 || index >= int(m_widgets.size()))
        return;
    // A widget being replaced is deleted through the event loop; setting the same widget again
    // must not delete it.
    if (m_widgets[size_t(index)] && m_widgets[size_t(index)] != widget)
        m_widgets[size_t(index)]->deleteLater();
    m_widgets[size_t(index)] = widget;
    // Cleared so that the next InitializeWidget fills the new widget, even if its predecessor had
    // already been filled.
    m_initialized[size_t(index)] = false;
}

// Makes the widget on first demand with the maker for the item's type, so the type must be set
// beforehand. The stored pointer turns null when a widget is deleted elsewhere, and the next call
// then makes a new one. The result is null for a bad index or a type without a maker.
CAnalyzeItemWidget *CAnalyzeItem::MakeWidget(int index)
{
    if (index < 0 || index >= int(m_widgets.size()))
        return nullptr;
    if (!m_widgets[size_t(index)]) {
        if (const AnalyzeItemWidgetMaker maker = GetAnalyzeItemWidgetMaker(m_type))
            SetWidget(index, maker(this, index));
    }
    return m_widgets[size_t(index)];
}

CAnalyzeItemWidget *CAnalyzeItem::ExistingWidget(int index) const
{
    if (index < 0 || index >= int(m_widgets.size()))
        return nullptr;
    return m_widgets[size_t(index)];
}

void CAnalyzeItem::RebuildSourceInWidgets(qint64 index)
{
    for (int view = 0; view < 2; ++view) {
        if (CAnalyzeItemWidget *widget = ExistingWidget(view))
            widget->OnDataSourceChanged(index);
    }
}

bool CAnalyzeItem::AskSourceColumns(qint64 index, QVector<qint64> &columns)
{
    // Taken as a copy because the list may change while the question is open, which would leave a
    // reference dangling. The index must be valid on entry.
    const CDataSource source = GetDataSource(int(index));
    SDataSourceQuestion question;
    question.title = QStringLiteral("Select data coordinates");
    question.dataFilterId = source.GetDataFilterId();
    question.numericOnly = IsNumericDataOnly();
    question.itemId = GetId();
    // A source that has no column list yet gives an empty preselection.
    question.preselection = source.GetIdLists().value(0);
    if (!AskDataSourceColumns(question, columns))
        return false;
    // The question may have let anything run: the source is looked up again.
    return index < GetDataSourceCount();
}

// Alike means the same filter type and the same simulation. The source itself is left out, but
// another source on the very same filter counts.
QVector<qint64> CAnalyzeItem::SourcesLikeSource(qint64 index) const
{
    QVector<qint64> alike;
    const CDataFilter *filter = AnalysisFilterById(GetDataSourceFilterId(index));
    if (!filter)
        return alike;
    for (qint64 other = 0; other < GetDataSourceCount(); ++other) {
        if (other == index)
            continue;
        const CDataFilter *theirs = AnalysisFilterById(GetDataSourceFilterId(other));
        if (theirs && theirs->GetType() == filter->GetType() && theirs->GetSimulationId() == filter->GetSimulationId())
            alike.append(other);
    }
    return alike;
}

// Runs the callback on each widget still alive, and has finished with it on return, so callbacks
// may capture the caller's locals by reference.
template <typename Notify>
void CAnalyzeItem::NotifyWidgets(Notify notify)
{
    for (const QPointer<CAnalyzeItemWidget> &widget : m_widgets) {
        if (widget)
            notify(widget.data());
    }
}

// The caller must fetch the old name before it touches the sources, since a generated name is
// worked out afresh on every call. An item with a set name stays the same and causes no
// announcement.
void CAnalyzeItem::AnnounceNameChange(const QString &before)
{
    if (GetDisplayName() == before)
        return;
    if (CAnalyzeItemManager *manager = InstalledItemManager())
        manager->EmitAnalyzeItemNameChanged(m_id);
}

// ---- Virtual operations ----------------------------------------------------------

void CAnalyzeItem::BuildGraphicsProperties()
{
    CDataProperty name = CDataProperty::CreateText(QString(), QStringLiteral("Name"), QStringLiteral("Name"), false,
                                                   QStringLiteral("Default"), QString(), 0);
    name.SetBool(QStringLiteral("IsHiddenData"), true, false);
    SetProperty(name);
}

// The reference is built from the type and the random key, not from the id. Save and Load carry
// both, so a reference taken before saving still matches the item after it is loaded.
QByteArray CAnalyzeItem::GetReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(m_type) << m_randomKey;
    return bytes;
}

bool CAnalyzeItem::IsReference(const QByteArray &reference) const
{
    QDataStream in(reference);
    qint64 type = -1;
    qint64 key = -1;
    in >> type >> key;
    // Bytes that are too short fail the status check instead of being compared as -1.
    return in.status() == QDataStream::Ok && type == m_type && key == m_randomKey;
}

qint64 CAnalyzeItem::GetLinkedItemId() const
{
    // A work table names its chart in its own override; asking the others
    // from one would go round in circles.
    const CAnalyzeItemManager *manager = InstalledItemManager();
    if (!manager || m_type == AnalyzeItem_WorkTable)
        return -1;
    // The first work table that names this item wins.
    for (const CAnalyzeItem *item : manager->GetAnalyzeItems()) {
        if (item != this && item->GetType() == AnalyzeItem_WorkTable && item->GetLinkedItemId() == m_id)
            return item->GetId();
    }
    return -1;
}

CAnalyzeItemWidget *CAnalyzeItem::GetWidget(int)
{
    return nullptr;
}

void CAnalyzeItem::FillContextMenu()
{
    SPromptMenu menu;
    menu.entries = QStringList{QStringLiteral("Delete")};
    menu.position = QCursor::pos();
    // Delete is entry 0; any other answer leaves the item alone.
    if (Prompt::Menu(nullptr, menu) != 0)
        return;
    if (CAnalyzeItemManager *manager = InstalledItemManager())
        manager->DeleteAnalyzeItem(m_id);
}

void CAnalyzeItem::InitializeWidget(int index)
{
    CAnalyzeItemWidget *widget = ExistingWidget(index);
    // ExistingWidget also rejects an index out of range, so the flag is only looked up with a
    // valid one.
    if (!widget || m_initialized[size_t(index)])
        return;
    // Set before the refresh, so a refresh that leads back here does not start a second one.
    m_initialized[size_t(index)] = true;
    widget->Refresh();
}

void CAnalyzeItem::SetSupportedDataFilterTypes(const QVector<qint64> &types)
{
    SetInt64List(kSupportedTypesKey, types, QVector<qint64>());
}

QVector<qint64> CAnalyzeItem::GetSupportedDataFilterTypes() const
{
    return GetInt64List(kSupportedTypesKey, QVector<qint64>());
}

QStringList CAnalyzeItem::GetCoordinateNames() const
{
    return QStringList();
}

qint64 CAnalyzeItem::GetIdListCount() const
{
    return 1;
}

QStringList CAnalyzeItem::GetIdListNames() const
{
    return QStringList();
}

QPoint CAnalyzeItem::GetCoordinateCountRange() const
{
    return QPoint(2, -1);
}

// When this is true, the item goes away together with the filter that fed all its sources, as
// SlotDataFilterDeleted shows.
bool CAnalyzeItem::IsSingleDataSource() const
{
    return false;
}

bool CAnalyzeItem::IsChartItem() const
{
    return true;
}

bool CAnalyzeItem::HasFixedDataSources() const
{
    return false;
}

bool CAnalyzeItem::IsNumericDataOnly() const
{
    return true;
}

// ---- Following another item -------------------------------------------------------

void CAnalyzeItem::SyncDataSourcesWith(qint64 itemId)
{
    const CAnalyzeItemManager *manager = InstalledItemManager();
    const CAnalyzeItem *other = manager ? manager->GetAnalyzeItem(itemId) : nullptr;
    // Both lists are copied first, because adding and removing below notify widgets and emit
    // signals that could alter either item.
    QVector<CDataSource> theirs;
    QVector<qint64> theirFilters;
    if (other) {
        for (const CDataSource &source : other->m_sources) {
            theirs.append(source);
            theirFilters.append(source.GetDataFilterId());
        }
    }
    QVector<qint64> ourFilters;
    for (const CDataSource &source : m_sources)
        ourFilters.append(source.GetDataFilterId());

    // Only filters this item lacks are added, and of their columns just the first list. A source
    // already here keeps its own columns and properties.
    for (const CDataSource &source : qAsConst(theirs)) {
        if (ourFilters.contains(source.GetDataFilterId()))
            continue;
        CDataSource added(m_id, source.GetDataFilterId());
        added.SetIdList(source.GetIdLists().value(0), 0);
        AddDataSource(added);
    }
    // New sources went to the end, so the old indexes still hold, and going backwards keeps them
    // valid during removal. With filters 5 and 7 here and 7 and 9 there, adding gives 5, 7, 9 and
    // removing index 0 leaves 7, 9. If the other item does not exist, all old sources go.
    for (int i = ourFilters.size() - 1; i >= 0; --i) {
        if (!theirFilters.contains(ourFilters.at(i)))
            RemoveDataSource(i);
    }
}

// The index counts in the other item's list, and -1 stands for all of its sources. Sources are
// paired by filter, so their positions in the two items may differ.
void CAnalyzeItem::CopyColumnSelectionFrom(qint64 itemId, qint64 sourceIndex)
{
    const CAnalyzeItemManager *manager = InstalledItemManager();
    const CAnalyzeItem *other = manager ? manager->GetAnalyzeItem(itemId) : nullptr;
    if (!other)
        return;
    for (qint64 k = 0; k < qint64(other->m_sources.size()); ++k) {
        if (sourceIndex != -1 && k != sourceIndex)
            continue;
        const CDataSource &theirs = other->m_sources.at(size_t(k));
        const auto ours = std::find_if(m_sources.begin(), m_sources.end(), [&theirs](const CDataSource &s) {
            return s.GetDataFilterId() == theirs.GetDataFilterId();
        });
        if (ours == m_sources.end())
            continue;
        ours->SetIdList(theirs.GetIdLists().value(0), 0);
        const qint64 index = qint64(ours - m_sources.begin());
        NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceChanged(index); });
    }
}

// ---- Data sources ------------------------------------------------------------------

qint64 CAnalyzeItem::GetDataSourceCount() const
{
    return qint64(m_sources.size());
}

void CAnalyzeItem::AddDataSource(CDataSource source)
{
    // An override can turn a source away here, before the list, the use count or a widget has been
    // touched.
    if (!BuildDataProperties(source))
        return;
    const QString before = GetDisplayName();

    // The owner first, so that a filter that shows itself in the views hears
    // of the colour too.
    source.SetOwnerId(m_id);
    SColormap colormap;
    colormap.index = qint32(CPreferences::Instance()->GetInt64(QStringLiteral("Display.DefaultColormap"),
                                                               SColormap::DefaultIndex));
    const size_t stops = sizeof(kSourceColorStops) / sizeof(kSourceColorStops[0]);
    // The size before the push is the new source's index, so the fourth source takes stop 3, which
    // is 0.25. A colour the source brought along is replaced.
    source.SetPropertyColor(kItemColor, colormap.GetColor(kSourceColorStops[m_sources.size() % stops]));

    m_sources.push_back(source);
    const qint64 index = qint64(m_sources.size()) - 1;
    // This count is given back by one Release, either in RemoveDataSource or in the destructor.
    if (CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId()))
        filter->IncrementUseCount();
    NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceAdded(index); });
    OnDataSourcesChanged();
    emit SignalItemDataSourceCountChanged(m_id);
    AnnounceNameChange(before);
}

void CAnalyzeItem::RemoveDataSource(qint64 index)
{
    if (index < 0 || index >= qint64(m_sources.size()))
        return;
    const QString before = GetDisplayName();
    // Widgets are told while the source is still in the list, so they can read it under this
    // index; additions are announced the other way round, after the push.
    NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceRemoved(index); });
    const qint64 filterId = m_sources.at(size_t(index)).GetDataFilterId();
    // The source leaves the list before its filter is released. Otherwise a filter deleted by that
    // release would still find the source here and have it removed a second time.
    m_sources.erase(m_sources.begin() + index);
    // The last release deletes the filter, which tells every item again.
    if (CDataFilter *filter = AnalysisFilterById(filterId))
        filter->Release();
    OnDataSourcesChanged();
    emit SignalItemDataSourceCountChanged(m_id);
    AnnounceNameChange(before);
}

bool CAnalyzeItem::BuildDataProperties(CDataSource &source)
{
    const QString category = QStringLiteral("Data");
    source.SetProperty(CDataProperty::CreateButton(category, QStringLiteral("SelectData"),
                                                   QStringLiteral("Select Data"), QString()));
    source.SetProperty(CDataProperty::CreateButton(category, QStringLiteral("UnifyData"), QStringLiteral("Unify Data"),
                                                   QStringLiteral(":/Icons/unify.png")));
    return true;
}

CDataSource CAnalyzeItem::GetDataSource(int index) const
{
    return m_sources.at(size_t(index));
}

// Changes made through the reference tell no widget; RebuildSourceInWidgets does that for a given
// index.
CDataSource &CAnalyzeItem::GetDataSourceRef(int index)
{
    return m_sources.at(size_t(index));
}

void CAnalyzeItem::SetDataSource(qint64 index, const CDataSource &source)
{
    if (index < 0 || index >= qint64(m_sources.size()))
        return;
    m_sources[size_t(index)] = source;
    NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceChanged(index); });
}

void CAnalyzeItem::SetDataSourceFilterId(qint64 index, qint64 filterId)
{
    if (index < 0 || index >= qint64(m_sources.size()))
        return;
    m_sources[size_t(index)].SetDataFilterId(filterId);
    NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceChanged(index); });
}

qint64 CAnalyzeItem::GetDataSourceFilterId(qint64 index) const
{
    if (index < 0 || index >= qint64(m_sources.size()))
        return -1;
    return m_sources.at(size_t(index)).GetDataFilterId();
}

// Compares addresses, not contents, so a copy of a source gives -1.
qint64 CAnalyzeItem::IndexOfDataSource(const CDataSource *source) const
{
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (&m_sources[i] == source)
            return qint64(i);
    }
    return -1;
}

// The pointers lead into the list itself and must not be kept once a source is added or removed.
QVector<CDataSource *> CAnalyzeItem::GetDataSourcePointers()
{
    QVector<CDataSource *> sources;
    sources.reserve(int(m_sources.size()));
    for (CDataSource &source : m_sources)
        sources.append(&source);
    return sources;
}

void CAnalyzeItem::OnDataSourcePropertyChanged(CDataSource *source, const QString &name, const QString &parameter)
{
    if (!source)
        return;
    if (parameter == kItemValue && (name == kItemColor || name == kItemIsVisible)) {
        CDataFilter *filter = AnalysisFilterById(source->GetDataFilterId());
        // Colour and visibility are handed on only to a filter that supports visibility and has
        // the property itself.
        if (filter && filter->SupportsVisibility() && filter->IndexOfProperty(name) >= 0) {
            if (name == kItemColor) {
                filter->SetPropertyValue(kItemColor, source->GetPropertyColor(kItemColor, Qt::black).name());
            } else {
                const bool visible = source->GetPropertyBool(kItemIsVisible, true);
                CDataProperty &property = filter->GetProperty(kItemIsVisible);
                // Writing only a real difference keeps a filter that already agrees from
                // announcing a change that did not happen.
                if (property.GetBool(kItemValue, true) != visible) {
                    property.SetBool(kItemValue, visible, true);
                    filter->OnPropertyParameterChanged(kItemIsVisible, kItemValue);
                }
            }
        }
    }
    const qint64 index = IndexOfDataSource(source);
    // Listeners know a source by its index, so one that is not in the list causes no signal.
    if (index != -1)
        emit SignalDataSourcePropertyParameterChanged(m_id, index, name, parameter);
}

void CAnalyzeItem::OnDataSourceButtonClicked(qint64, const QString &)
{
}

void CAnalyzeItem::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    emit SignalItemPropertyParameterChanged(m_id, name, parameter);
}

// ---- Saved bytes -------------------------------------------------------------------

QByteArray CAnalyzeItem::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Load reads in exactly this order: property sheet, random key, type, number of sources, then
    // one byte array per source.
    out << CDataPropertyPack::Save() << m_randomKey << qint64(m_type) << qint64(m_sources.size());
    for (const CDataSource &source : m_sources)
        out << source.Save();
    return bytes;
}

bool CAnalyzeItem::Load(const QByteArray &bytes, double version)
{
    // Everything is read and checked before anything changes.
    QDataStream in(bytes);
    QByteArray sheet;
    qint64 randomKey = 0;
    qint64 type = 0;
    qint64 count = 0;
    if (!BoundedRead::Bytes(in, sheet))
        return false;
    in >> randomKey >> type >> count;
    // Each stored source takes at least its 32-bit length.
    if (in.status() != QDataStream::Ok || count < 0 || count > in.device()->bytesAvailable() / 4 || type < INT_MIN
        || type > INT_MAX)
        return false;
    // The count was checked against the bytes left, so this reserve is bounded by the input: with
    // 40 bytes remaining, at most 10 sources are accepted.
    QVector<QByteArray> stored;
    stored.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        QByteArray source;
        if (!BoundedRead::Bytes(in, source))
            return false;
        stored.append(source);
    }
    // The last step that can refuse; the item's key, type, name and sources are replaced only
    // after it succeeds.
    if (!CDataPropertyPack::Load(sheet, version))
        return false;

    m_randomKey = randomKey;
    m_type = int(type);
    // The sheet carries the name the user gave; empty shows the generated one.
    m_name = GetPropertyString(QStringLiteral("Name"), QString());
    // The filters' own restore started their use counts afresh.
    while (!m_sources.empty()) {
        // The front source is dropped each time, so the index told to the widgets is 0 for every
        // one, and they hear of it before the erase.
        NotifyWidgets([](CAnalyzeItemWidget *w) { w->OnDataSourceRemoved(0); });
        m_sources.erase(m_sources.begin());
    }
    for (const QByteArray &sourceBytes : qAsConst(stored)) {
        CDataSource source(-1, -1);
        // The standard properties are built first and the stored bytes are read over them. A
        // source that fails is skipped and the rest still load, so the item may end up with fewer
        // sources than were stored.
        if (!BuildDataProperties(source) || !source.Load(sourceBytes, version))
            continue;
        // Set after loading, so the source belongs to the item's present id whatever its bytes
        // held.
        source.SetOwnerId(m_id);
        m_sources.push_back(source);
        const qint64 index = qint64(m_sources.size()) - 1;
        if (CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId()))
            filter->IncrementUseCount();
        NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnDataSourceAdded(index); });
    }
    if (CAnalyzeItemManager *manager = InstalledItemManager())
        manager->EmitAnalyzeItemNameChanged(m_id);
    return true;
}

// ---- Reacting to the filters -----------------------------------------------------------

void CAnalyzeItem::SlotDataFilterDeleted(qint64 filterId)
{
    // Every source fed by the filter goes. If they were all the item had, an item with a single
    // data source is deleted whole, while other items stay behind empty.
    const QVector<qint64> indexes = GetDataSourceIndexesOfFilter(filterId);
    // Only a filter that fed the item can take its last source with it.
    if (!indexes.isEmpty() && indexes.size() == qint64(m_sources.size()) && IsSingleDataSource()) {
        if (CAnalyzeItemManager *manager = InstalledItemManager())
            manager->DeleteAnalyzeItem(m_id);
        return;
    }
    for (qint64 index : indexes)
        RemoveDataSource(index);
}

// As in the slots below, a filter used by several sources leads to one call per source on each
// live widget, and a filter this item does not use leads to none.
void CAnalyzeItem::SlotSampleCountChanged(qint64 filterId, qint64 count)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([index, count](CAnalyzeItemWidget *w) { w->OnSampleCountChanged(index, count); });
}

void CAnalyzeItem::SlotSampleDataChanged(qint64 filterId)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([index](CAnalyzeItemWidget *w) { w->OnSampleDataChanged(index); });
}

void CAnalyzeItem::SlotSampleSelectionChanged(qint64 filterId, qint64 sample, qint64 sender)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([=](CAnalyzeItemWidget *w) { w->OnSampleSelectionChanged(index, sample, sender); });
}

// The samples and the sender pass through unchanged; only the filter id is exchanged for a source
// index.
void CAnalyzeItem::SlotSampleSelected(qint64 filterId, const QVector<qint64> &samples, qint64 sender)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([&samples, index, sender](CAnalyzeItemWidget *w) { w->OnSampleSelected(index, samples, sender); });
}

void CAnalyzeItem::SlotSampleVisibleChanged(qint64 filterId, qint64 sample)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([index, sample](CAnalyzeItemWidget *w) { w->OnSampleVisibleChanged(index, sample); });
}

void CAnalyzeItem::SlotSampleVisibleChanged(qint64 filterId, const QVector<qint64> &samples)
{
    for (qint64 index : GetDataSourceIndexesOfFilter(filterId))
        NotifyWidgets([&samples, index](CAnalyzeItemWidget *w) { w->OnSampleVisibleChanged(index, samples); });
}
