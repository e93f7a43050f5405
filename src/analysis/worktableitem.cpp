/*
 * Keeps a table in step with one chart, which it knows only by id. The constructor takes over the
 * chart's number format, registers the table and then connects to the manager's signals. Each slot
 * first checks that the signal concerns this chart, then updates the matching part: name, sources,
 * column picks, format and digits, or the rows. The chart is looked up again on each use, so no
 * pointer to it is kept, and its deletion deletes the table as well.
 */
#include "analysis/worktableitem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
const QString kWorkTableValue = QStringLiteral("Value");
const QString kWorkTableFormat = QStringLiteral("Format");
const QString kWorkTableDigits = QStringLiteral("Digits");
// Used by rule B when the chart sets neither axis.
constexpr qint64 kWorkTableUnsetFormat = 0;
constexpr qint64 kWorkTableUnsetDigits = 5;
} // namespace

CWorkTableItem::CWorkTableItem(qint64 chartId)
    : CTableItem(false)
    , m_chartId(chartId)
{
    SetType(AnalyzeItem_WorkTable);
    SetSupportedDataFilterTypes({});
    // The base constructor has already built the settings, but with its own
    // BuildGraphicsProperties, as the override below is not reached at that stage. The chart's
    // format therefore has to be taken here.
    TakeChartFormat();
    Register();
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
                &CWorkTableItem::SlotAnalyzeItemDeleted);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
                &CWorkTableItem::SlotAnalyzeItemNameChanged);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged, this,
                &CWorkTableItem::SlotAnalyzeItemDataSourceCountChanged);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged, this,
                &CWorkTableItem::SlotDataSourceDataIdChanged);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
                &CWorkTableItem::SlotAnalyzeItemPropertyParameterChanged);
        connect(manager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
                &CWorkTableItem::SlotDataSourcePropertyParameterChanged);
    }
    UpdateName();
}

CWorkTableItem::~CWorkTableItem() = default;

CAnalyzeItem *CWorkTableItem::Chart() const
{
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_chartId) : nullptr;
}

void CWorkTableItem::UpdateName()
{
    const CAnalyzeItem *chart = Chart();
    SetName(QStringLiteral("Work Table: %1").arg(chart ? chart->GetDisplayName() : QStringLiteral("None")));
}

bool CWorkTableItem::ChartSetting(const CAnalyzeItem &chart, const QString &setting, qint64 &value)
{
    // Y is asked first and wins when both axes are set: XFormat "1" with YFormat "2" gives 2. An
    // empty text counts as unset, while "0" is a real setting. When neither is set, value is left
    // alone.
    for (const char *axis : {"Y", "X"}) {
        const QString name = QLatin1String(axis) + setting;
        if (chart.GetPropertyString(name, QString()).isEmpty())
            continue;
        value = chart.GetPropertyInt(name, 0);
        return true;
    }
    return false;
}

void CWorkTableItem::TakeChartFormat()
{
    const CAnalyzeItem *chart = Chart();
    if (!chart)
        return;
    qint64 value = 0;
    // A setting the chart has on neither axis leaves the table's own value in place.
    if (ChartSetting(*chart, kWorkTableFormat, value))
        SetPropertyInt(kWorkTableFormat, value);
    if (ChartSetting(*chart, kWorkTableDigits, value))
        SetPropertyInt(kWorkTableDigits, value);
}

void CWorkTableItem::BuildGraphicsProperties()
{
    CTableItem::BuildGraphicsProperties();
    // Must follow the base call, which puts the format back to 0 and the digits to 5.
    TakeChartFormat();
}

QByteArray CWorkTableItem::GetReference() const
{
    const CAnalyzeItem *chart = Chart();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // IsReference reads the two values back in this order. The key is the chart's, not the
    // table's, and is -1 when the chart is gone.
    out << qint64(AnalyzeItem_WorkTable) << (chart ? chart->GetRandomKey() : qint64(-1));
    return bytes;
}

bool CWorkTableItem::IsReference(const QByteArray &reference) const
{
    QDataStream in(reference);
    qint64 type = -1;
    qint64 key = -1;
    in >> type >> key;
    // Bytes too short for both values leave the stream in an error state and are refused here.
    if (in.status() != QDataStream::Ok || type != AnalyzeItem_WorkTable)
        return false;
    const CAnalyzeItem *chart = Chart();
    // Without a chart the answer is false, even for a reference written with the key -1.
    return chart && key == chart->GetRandomKey();
}

qint64 CWorkTableItem::GetLinkedItemId() const
{
    return m_chartId;
}

void CWorkTableItem::FillContextMenu()
{
}

bool CWorkTableItem::HasFixedDataSources() const
{
    return true;
}

void CWorkTableItem::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // Switching "LinkData" on copies the chart's column picks again, and an item without that
    // property counts as linked. Switching it off copies nothing and keeps the present picks.
    if (name == QLatin1String("LinkData") && parameter == kWorkTableValue
        && (IndexOfProperty(name) < 0 || GetPropertyBool(name, false)))
        CopyColumnSelectionFrom(m_chartId, -1);
    CTableItem::OnPropertyParameterChanged(name, parameter);
}

void CWorkTableItem::SlotAnalyzeItemDeleted(qint64 id)
{
    if (id != m_chartId)
        return;
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        manager->DeleteAnalyzeItem(GetId());
}

void CWorkTableItem::SlotAnalyzeItemNameChanged(qint64 id)
{
    if (id == m_chartId)
        UpdateName();
}

void CWorkTableItem::SlotAnalyzeItemDataSourceCountChanged(qint64 id)
{
    if (id == m_chartId)
        SyncDataSourcesWith(m_chartId);
}

void CWorkTableItem::SlotDataSourceDataIdChanged(qint64 id, qint64 index)
{
    if (id == m_chartId)
        CopyColumnSelectionFrom(m_chartId, index);
}

void CWorkTableItem::SlotAnalyzeItemPropertyParameterChanged(qint64 id, const QString &name,
                                                             const QString &parameter)
{
    if (id != m_chartId || parameter != kWorkTableValue)
        return;
    const CAnalyzeItem *chart = Chart();
    if (!chart)
        return;
    qint64 value = 0;
    // Both axes are read again instead of just the changed one, so a new XFormat has no effect
    // while YFormat is set. If both are empty, the table returns to the unset values, 0 for the
    // format and 5 for the digits.
    if (name == QLatin1String("XFormat") || name == QLatin1String("YFormat")) {
        SetPropertyInt(kWorkTableFormat,
                       ChartSetting(*chart, kWorkTableFormat, value) ? value : kWorkTableUnsetFormat);
    } else if (name == QLatin1String("XDigits") || name == QLatin1String("YDigits")) {
        SetPropertyInt(kWorkTableDigits,
                       ChartSetting(*chart, kWorkTableDigits, value) ? value : kWorkTableUnsetDigits);
    } else if (chart->IndexOfProperty(name) >= 0) {
        for (qint64 i = 0; i < GetDataSourceCount(); ++i)
            RebuildSourceInWidgets(i);
    }
}

void CWorkTableItem::SlotDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &,
                                                            const QString &)
{
    if (id != m_chartId)
        return;
    const CAnalyzeItem *chart = Chart();
    // The index arrives with the signal, so it is checked against the chart's present source count
    // before it is used.
    if (!chart || index < 0 || index >= chart->GetDataSourceCount())
        return;
    // The index counts the chart's sources, so it is translated through the filter id into this
    // table's own. If the table has that filter at 2 and 5, the list is {5, 2} and source 2 is
    // rebuilt.
    const QVector<qint64> ours = GetDataSourceIndexesOfFilter(chart->GetDataSourceFilterId(index));
    // Listed from the last source down: the first one fed is at the end.
    if (!ours.isEmpty())
        RebuildSourceInWidgets(ours.last());
}
