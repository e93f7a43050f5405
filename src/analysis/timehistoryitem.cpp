/*
 * Runs a chart fed by a single time-history filter. A drop is decoded into the ids of usable
 * surfaces; AddData takes the first one, checks that its simulation has several time steps, clears
 * the present source, makes a new filter and adds a source listing that filter's columns. It then
 * names the item after the surface. The chart settings are properties, built in the constructor
 * before the item registers. While old sources are removed, the item stops listening for deleted
 * filters, so that it outlives the exchange.
 */
#include "analysis/timehistoryitem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "core/namelists.h"
#include "core/numbertext.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QColor>
#include <QMimeData>

namespace
{
constexpr qint64 kHistoryHeaderColumn = 999999;
constexpr qint64 kKelvoModule = 0;
constexpr qint64 kKelvoHiddenMaskBit = 128;

CDataProperty HistoryBound(const QString &category, const QString &key, const QString &text, const QString &value)
{
    return CDataProperty::CreateText(category, key, text, false, QString(), value, NumberText_Real);
}

CDataProperty HistoryCheck(const QString &category, const QString &key, const QString &text, const QString &value)
{
    return CDataProperty(category, key, text, DataPropertyCheckBox, value);
}

// Null when there is no simulation manager as well as when the manager does not give a simulation
// for the id; the surface test refuses both.
const ISimulation *HistorySimulation(const ISelectable &selectable)
{
    const CSimulationManager *simulations = CSimulationManager::Instance();
    return simulations ? simulations->GetSimulation(selectable.GetSimulationId()) : nullptr;
}

QVector<qint64> HistoryColumns(const CDataFilter &filter)
{
    QVector<qint64> columns = filter.GetColumnIds();
    // The marker id is dropped only at the end of the list: {1, 2, 999999} becomes {1, 2}. The
    // empty test has to come first, because last() needs at least one element.
    if (!columns.isEmpty() && columns.last() == kHistoryHeaderColumn)
        columns.removeLast();
    return columns;
}

// Whether a dropped selectable can feed a time history.
bool IsHistorySurface(const ISelectable &selectable)
{
    const ISimulation *simulation = HistorySimulation(selectable);
    // AddData makes the same test and warns the user; here the surface is just left out of the
    // drop.
    if (!simulation || simulation->GetTimeStepCount() <= 1)
        return false;
    // Only the low byte of the mask counts, and only for module 0: mask 0x180 keeps 0x80 and is
    // refused, mask 0x100 keeps 0 and goes on to the tests below.
    if (simulation->GetModuleId() == kKelvoModule && (selectable.GetMask() & 0xff & kKelvoHiddenMaskBit))
        return false;
    // A coordinate surface is judged by whether its intersector has items. The answer is final, so
    // its drawables are not asked.
    if (const auto *section = dynamic_cast<const CCoordinateSurfaceSelectable *>(&selectable)) {
        const CPlaneIntersector *intersector = section->GetIntersector();
        return intersector && !intersector->GetItems().isEmpty();
    }
    return !selectable.GetDrawables(false).isEmpty();
}
} // namespace

CTimeHistoryItem::CTimeHistoryItem(bool registerNow)
{
    SetType(AnalyzeItem_TimeHistory);
    SetSupportedDataFilterTypes({DataFilter_TimeHistory});
    // Virtual dispatch stops at this class during construction. A derived chart that passes false
    // for registerNow must therefore add its own settings and call Register itself.
    BuildGraphicsProperties();
    if (registerNow)
        Register();
}

CTimeHistoryItem::~CTimeHistoryItem() = default;

void CTimeHistoryItem::BuildGraphicsProperties()
{
    CAnalyzeItem::BuildGraphicsProperties();
    const QString labels = QStringLiteral("Labels");
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("Title"), QStringLiteral("Title"), false,
                                          QStringLiteral("Time History"), QString(), 0));
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("XLabel"), QStringLiteral("X Label"), false,
                                          QStringLiteral("Physical Time"), QString(), 0));
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("YLabel"), QStringLiteral("Y Label"), false,
                                          QStringLiteral("Value"), QString(), 0));
    const QStringList formats{QStringLiteral("Concise"), QStringLiteral("Numerical"), QStringLiteral("Scientific")};
    // Builds "XMin", "XMax", "XFormat", "XDigits" and "LockX", then the same set for Y; the lock
    // key alone has the axis at the end. A work table looks up its chart's format and digits by
    // these axis-first names, so renaming them would break that link.
    for (const char *axisName : {"X", "Y"}) {
        const QString axis = QLatin1String(axisName);
        const QString category = axis + QStringLiteral(" Axis");
        SetProperty(HistoryBound(category, axis + QStringLiteral("Min"), axis + QStringLiteral("[min]"),
                                 QStringLiteral("0")));
        SetProperty(HistoryBound(category, axis + QStringLiteral("Max"), axis + QStringLiteral("[max]"),
                                 QStringLiteral("1")));
        SetProperty(CDataProperty::CreateChoice(category, axis + QStringLiteral("Format"), QStringLiteral("Format"),
                                                formats, QStringLiteral("0")));
        SetProperty(CDataProperty::CreateSpinBox(category, axis + QStringLiteral("Digits"),
                                                 QStringLiteral("# Of Digits"), QPoint(0, 10), QString(),
                                                 QStringLiteral("3"), false));
        SetProperty(HistoryCheck(category, QStringLiteral("Lock") + axis, QStringLiteral("Lock Range"),
                                 QStringLiteral("0")));
    }
    const QString display = QStringLiteral("Display");
    SetProperty(CDataProperty::CreateChoice(display, QStringLiteral("Theme"), QStringLiteral("Theme"),
                                            GetChartThemeNames(), QString()));
    SetProperty(HistoryCheck(display, QStringLiteral("ShowLegend"), QStringLiteral("Show Legend"),
                             QStringLiteral("1")));
    SetProperty(HistoryCheck(display, QStringLiteral("ShowGrid"), QStringLiteral("Show Grid"), QStringLiteral("1")));
    SetProperty(CDataProperty::CreateSpinBox(display, QStringLiteral("LineWidth"), QStringLiteral("Line Width"),
                                             QPoint(1, 10), QString(), QStringLiteral("2"), false));
}

CAnalyzeItemWidget *CTimeHistoryItem::GetWidget(int index)
{
    return MakeWidget(index);
}

void CTimeHistoryItem::FillContextMenu()
{
}

void CTimeHistoryItem::RemoveAllDataSources()
{
    // The old filter's release must not delete this single-source item.
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    CDataFilterManager *filters = items ? items->GetDataFilterManager() : nullptr;
    // disconnect returns true only if the connection existed. The result is kept so that the end
    // of the method restores just what was cut and does not connect an item that was not listening
    // before.
    const bool wasConnected =
        filters && QObject::disconnect(filters, &CDataFilterManager::SignalDataFilterDeleted, this,
                            &CAnalyzeItem::SlotDataFilterDeleted);
    while (GetDataSourceCount() > 0)
        RemoveDataSource(0);
    // Restored once the sources are gone, so that a later deletion of the new filter reaches the
    // item again.
    if (wasConnected)
        QObject::connect(filters, &CDataFilterManager::SignalDataFilterDeleted, this,
                         &CAnalyzeItem::SlotDataFilterDeleted);
}

// The filter type is ignored: a time-history filter is made whatever the caller passes. All the
// checks come before the old source is removed, so a refused call leaves the present chart as it
// was.
void CTimeHistoryItem::AddData(const QVector<qint64> &selectableIds, int)
{
    if (selectableIds.isEmpty())
        return;
    const CSelectableManager *selectables = CSelectableManager::Instance();
    // The lookup passes -1 for both view and simulation; the simulation is then taken from the
    // selectable that was found.
    ISelectable *selectable = selectables ? selectables->GetSelectable(-1, -1, selectableIds.first()) : nullptr;
    if (!selectable)
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(selectable->GetSimulationId());
    if (!simulation)
        return;
    // Needed for callers that pass ids directly, since the drop decoder already leaves such
    // surfaces out.
    if (simulation->GetTimeStepCount() <= 1) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = QStringLiteral("Time History Plot");
        message.text = QStringLiteral("This simulation does not have transient data.\n"
                                      "Time History Plot requires multiple time steps.");
        Prompt::Message(nullptr, message);
        return;
    }

    RemoveAllDataSources();

    // The source refers to the filter by id, not by pointer. Id and column list are both set
    // before AddDataSource, so whatever reacts to the new source finds it complete.
    auto *filter = new CTimeHistoryDataFilter(selectableIds.first(), true);
    CDataSource source(-1, -1);
    source.SetDataFilterId(filter->GetId());
    source.SetIdList(HistoryColumns(*filter), 0);
    AddDataSource(source);

    // Stays empty without a registry or a matching module, and the item name then drops that part:
    // "Time History - pipe" instead of "Time History - Walls - pipe".
    QString maskName;
    if (const CModuleRegistry *modules = CModuleRegistry::Instance()) {
        if (IModuleInterface *module = FindModuleById(*modules, simulation->GetModuleId()))
            maskName = module->GetCategoryName(selectable->GetMask());
    }
    const QString text = selectable->GetColumnText(0);
    SetName(maskName.isEmpty() ? QStringLiteral("Time History - %1").arg(text)
                               : QStringLiteral("Time History - %1 - %2").arg(maskName, text));
    simulation->RefreshItems();
}

QStringList CTimeHistoryItem::GetCoordinateNames() const
{
    return {QStringLiteral("Time"), QStringLiteral("Value")};
}

QPoint CTimeHistoryItem::GetCoordinateCountRange() const
{
    // x is the minimum and y the maximum, so exactly two coordinates are taken, the ones
    // GetCoordinateNames lists.
    return QPoint(2, 2);
}

bool CTimeHistoryItem::IsSingleDataSource() const
{
    return true;
}

bool CTimeHistoryItem::IsChartItem() const
{
    return true;
}

bool CTimeHistoryItem::HasFixedDataSources() const
{
    return false;
}

bool CTimeHistoryItem::IsNumericDataOnly() const
{
    return true;
}

// The item's own properties do not depend on the source's columns, unlike a table's headers, so
// there is nothing to update.
void CTimeHistoryItem::OnDataSourcesChanged()
{
}

bool CTimeHistoryItem::BuildDataProperties(CDataSource &source)
{
    // The base's answer is kept for the return value and does not end the method: the filter
    // settings below are applied even when it is false.
    const bool accepted = CAnalyzeItem::BuildDataProperties(source);
    // The cast gives null for a missing filter and for one of another kind; in both cases the
    // base's result stands alone.
    auto *filter = qobject_cast<CTimeHistoryDataFilter *>(AnalysisFilterById(source.GetDataFilterId()));
    if (!filter)
        return accepted;
    // The two buttons would do nothing in this chart, as OnDataSourceButtonClicked is empty, so
    // they are flagged as hidden together with the name. Keys the source does not have are
    // skipped.
    for (const char *key : {"Name", "SelectData", "UnifyData"}) {
        const QString name = QLatin1String(key);
        if (source.IndexOfProperty(name) >= 0)
            source.GetProperty(name).SetBool(QStringLiteral("IsHiddenData"), true, false);
    }
    // The source and the filter each hold their own "IsVisible", so both are set.
    source.SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    // name() turns the colour into the text "#00aaff", the form in which the property stores it.
    filter->SetPropertyValue(QStringLiteral("Color"), QColor(0, 170, 255).name());
    filter->SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));
    return accepted;
}

void CTimeHistoryItem::OnDataSourcePropertyChanged(CDataSource *source, const QString &name,
                                                   const QString &parameter)
{
    // A change from a source that is not in this item stops here and does not reach the base.
    if (IndexOfDataSource(source) != -1)
        CAnalyzeItem::OnDataSourcePropertyChanged(source, name, parameter);
}

void CTimeHistoryItem::OnDataSourceButtonClicked(qint64, const QString &)
{
}

bool CTimeHistoryItem::CanAcceptDrop(const QMimeData *mimeData) const
{
    // Uses the same decoder as DropMimeData, so a drag is accepted only when dropping it would
    // give AddData at least one id.
    return !DecodeDropData(mimeData).isEmpty();
}

void CTimeHistoryItem::DropMimeData(const QMimeData *mimeData)
{
    const QVector<qint64> ids = DecodeDropData(mimeData);
    // If the drag holds 7, 9 and 12 and surface 7 is refused by the decoder, the list is {9, 12}
    // and the chart shows 9.
    if (!ids.isEmpty())
        AddData(ids, DataFilter_TimeHistory);
}

QVector<qint64> CTimeHistoryItem::DecodeDropData(const QMimeData *mimeData) const
{
    if (!mimeData)
        return {};
    const QByteArray bytes = mimeData->data(QString::fromLatin1(kItemPanelMimeType));
    if (bytes.isEmpty())
        return {};
    SItemPanelPayload payload;
    qint64 marker = 0;
    // Unlike DecodeIntegrableSurfaces, this accepts a payload that has no item ids.
    if (!ReadSelectablesPayload(bytes, payload, marker))
        return {};
    const CSelectableManager *selectables = CSelectableManager::Instance();
    if (!selectables)
        return {};
    QVector<qint64> ids;
    for (const qint64 id : payload.selectableIds) {
        // An id with no selectable in the payload's view and simulation is skipped without ending
        // the loop, so the remaining ids still count.
        const ISelectable *selectable = selectables->GetSelectable(payload.viewerId, payload.simulationId, id);
        if (selectable && IsHistorySurface(*selectable))
            ids.append(id);
    }
    return ids;
}
