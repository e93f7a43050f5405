/*
 * Serves the rows of a log item's table as samples to the data filter base class and computes the
 * line number and filter type itself. Table access starts at FindItem, which goes from the stored
 * simulation and item ids to the live item, and ends in CellValue or CellText, which turn a
 * missing row or cell into a placeholder. RefreshFromItem sizes the per-row flags, so it has to
 * run again whenever the item's row count may have changed. Columns are plain indices in memory
 * but are saved together with their name.
 */
#include "analysis/filters/tabulardatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "core/boundedread.h"
#include "core/dataproperty.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QIODevice>

#include <climits>

namespace
{
const QString kSourceCategory = QStringLiteral("Sample Source");
const QString kTabularNoText = QStringLiteral("-");

// The cell of a row; absent when the row or the cell is missing.
template <typename Rows>
const typename Rows::value_type::value_type *TableCell(const Rows &rows, qint64 row, qint64 column)
{
    // The bounds are tested on the 64-bit index, before it is narrowed to int: row 4294967296 is
    // refused here, whereas as an int it would wrap to 0 and answer the first row.
    if (row < 0 || row >= rows.size())
        return nullptr;
    const auto &cells = rows.at(int(row));
    if (column < 0 || column >= cells.size())
        return nullptr;
    return &cells.at(int(column));
}

double CellValue(const QVector<QVector<double>> &rows, qint64 row, qint64 column)
{
    const double *cell = TableCell(rows, row, column);
    return cell ? *cell : kDataFilterNoValue;
}

QString CellText(const QList<QStringList> &rows, qint64 row, qint64 column)
{
    const QString *cell = TableCell(rows, row, column);
    return cell ? *cell : kTabularNoText;
}
} // namespace

CTabularDataFilter::CTabularDataFilter(qint64 selectableId, bool registerNow)
    : CDataFilter(DataFilter_Tabular, 0, true)
{
    // The source ids come first, because BuildInfoProperties finds the simulation and the item
    // through them. An unknown selectable leaves them as the base constructor set them.
    if (const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId)) {
        SetViewerId(selectable->GetViewerId());
        SetSimulationId(selectable->GetSimulationId());
        SetItemId(selectable->GetItemId());
    }
    CTabularDataFilter::BuildInfoProperties();
    if (registerNow) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
    // BuildInfoProperties has refreshed once already; this second run lets the data change signal
    // go out after the registry has the filter.
    RefreshFromItem();
}

CTabularDataFilter::CTabularDataFilter(qint64 viewerId, qint64 simulationId, qint64 itemId)
    : CDataFilter(DataFilter_Tabular, simulationId, true)
{
    SetViewerId(viewerId);
    SetItemId(itemId);
    CTabularDataFilter::BuildInfoProperties();
}

CTabularDataFilter::~CTabularDataFilter() = default;

const CItem *CTabularDataFilter::FindItem() const
{
    // Looked up at each call and not kept, so a closed simulation or a removed item shows up as
    // null instead of a stale pointer. Callers have to test the result.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    return simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
}

void CTabularDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = FindItem();
    AddCategory(kSourceCategory, QStringLiteral(":/Icons/surface.png"));
    SetProperty(CDataProperty::CreateText(kSourceCategory, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateText(kSourceCategory, QStringLiteral("ItemName"), QStringLiteral("Item"), true,
                                          QStringLiteral("Not Set"), item ? item->GetFullName() : QString(), 0));
    SetProperty(CDataProperty::CreateText(kSourceCategory, QStringLiteral("FileName"), QStringLiteral("File Name"),
                                          true, QStringLiteral("Not Set"), item ? item->GetLogFileName() : QString(),
                                          0));
    RefreshFromItem();
}

void CTabularDataFilter::RefreshFromItem()
{
    const CItem *item = FindItem();
    // Without an item, the flags and the sample count of the last refresh stay as they are, and no
    // signal goes out.
    if (!item)
        return;
    const int rows = qMax(0, item->GetLogRowCount());
    SelectedFlags() = QVector<bool>(rows, false);
    RemainingFlags().resize(rows);
    SetTotalSamples(rows);
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), rows);
    RecountSamples(0, true);
    // Sent last, when the flags, the total and the kept samples describe the same table.
    emit SignalSampleDataChanged(GetId());
}

void CTabularDataFilter::RecountSamples(qint64 limit, bool notify)
{
    FilterSamples(limit, notify);
}

// ---- Columns ------------------------------------------------------------------

QVector<qint64> CTabularDataFilter::GetColumnIds() const
{
    // The order of the ids is the line number, the table's columns from 0, then the filter type. A
    // table with two columns gives -17, 0, 1 and the filter type; a missing item leaves just the
    // first and the last.
    QVector<qint64> ids{LineColumn};
    if (const CItem *item = FindItem()) {
        const int count = item->GetLogColumnNames().size();
        for (int column = 0; column < count; ++column)
            ids.append(column);
    }
    ids.append(DataFilterColumn::FilterType);
    return ids;
}

bool CTabularDataFilter::IsNumericColumn(qint64 column) const
{
    if (column == DataFilterColumn::FilterType || column == DataFilterColumn::Subject)
        return false;
    const CItem *item = FindItem();
    if (!item)
        return false;
    // An id beyond the int range names no table column.
    return item->IsLogColumnNumeric(column >= INT_MIN && column <= INT_MAX ? int(column) : -1);
}

QString CTabularDataFilter::GetColumnName(qint64 column) const
{
    if (column == DataFilterColumn::FilterType)
        return QStringLiteral("Filter Type");
    if (column == LineColumn)
        return QStringLiteral("Line #");
    const CItem *item = FindItem();
    if (!item || column < 0)
        return QString();
    const QStringList names = item->GetLogColumnNames();
    return column < names.size() ? names.at(int(column)) : QString();
}

QIcon CTabularDataFilter::GetColumnIcon(qint64 column) const
{
    return QIcon(column == DataFilterColumn::FilterType ? QStringLiteral(":/Icons/Filter.png")
                                                        : QStringLiteral(":/Icons/log.png"));
}

// ---- Values and texts ---------------------------------------------------------

QVector<double> CTabularDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                           bool onlyRemaining) const
{
    QVector<double> values;
    if (column == -1)
        return values;
    const CItem *item = FindItem();
    if (!item || !item->IsLogItem())
        return values;
    // Fetched once before the loop, not per sample as in GetValue, which makes this the cheaper
    // way to read many rows.
    const QVector<QVector<double>> rows = item->GetLogColumnValues();
    // Both ends of the range are included, and it is not cut to the table: in a table column, rows
    // past the end give kDataFilterNoValue, so without onlyRemaining the result has one value per
    // position of the range.
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        if (column == DataFilterColumn::FilterType)
            values.append(double(DataFilter_Tabular));
        else if (column == LineColumn)
            values.append(double(s + 1));
        else
            values.append(CellValue(rows, s, column));
    }
    return values;
}

double CTabularDataFilter::GetValue(qint64 sample, qint64 column) const
{
    if (column == DataFilterColumn::FilterType)
        return double(DataFilter_Tabular);
    if (column == LineColumn)
        return double(sample + 1);
    if (column == -1)
        return kDataFilterNoValue;
    const CItem *item = FindItem();
    return item ? CellValue(item->GetLogColumnValues(), sample, column) : kDataFilterNoValue;
}

QStringList CTabularDataFilter::GetColumnTextsInRange(qint64 column, const QPoint &range, bool onlyRemaining) const
{
    if (column < 0)
        return CDataFilter::GetColumnTextsInRange(column, range, onlyRemaining);
    QStringList texts;
    const CItem *item = FindItem();
    if (!item || !item->IsLogItem())
        return texts;
    const QList<QStringList> rows = item->GetLogRows();
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        texts.append(CellText(rows, s, column));
    }
    return texts;
}

QString CTabularDataFilter::GetText(qint64 sample, qint64 column) const
{
    if (column < 0)
        return CDataFilter::GetText(sample, column);
    const CItem *item = FindItem();
    return item ? CellText(item->GetLogRows(), sample, column) : kTabularNoText;
}

// ---- Saved bytes ----------------------------------------------------------------

QByteArray CTabularDataFilter::EncodeColumnId(qint64 column) const
{
    QString name(QLatin1String(""));
    if (const CItem *item = FindItem()) {
        const QStringList names = item->GetLogColumnNames();
        // Ids that are not table columns have no name to save and are identified by the number
        // alone.
        if (column >= 0 && column < names.size())
            name = names.at(int(column));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << column << name;
    return bytes;
}

qint64 CTabularDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    QDataStream in(encoded);
    qint64 column = -1;
    in >> column;
    QString name;
    if (in.status() != QDataStream::Ok || !BoundedRead::String(in, name))
        return -1;
    // Negative ids are fixed, so they come back unchanged and need no item.
    if (column < 0)
        return column;
    const CItem *item = FindItem();
    // The saved index gives way to the name: a column saved as 2 with the name "Cd" comes back as
    // 1 when the names now are "Iter" and "Cd".
    return item ? item->GetLogColumnNames().indexOf(name) : -1;
}

QByteArray CTabularDataFilter::Save() const
{
    return SaveWithRangeColumns();
}

bool CTabularDataFilter::Load(const QByteArray &bytes, double version)
{
    if (!LoadWithRangeColumns(bytes, version))
        return false;
    // Runs after the saved state is in, so that flags and counts fit the rows the item has now,
    // not those at the time of saving. A missing item is no failure: the refresh does nothing and
    // Load still answers true.
    RefreshFromItem();
    return true;
}
