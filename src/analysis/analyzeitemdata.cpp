/*
 * Turns selectables into data sources of an item and writes an item's sources out as text. A drop
 * is decoded into usable ids, and AddData then makes a filter for each id or one for a whole plane
 * group, settles its columns and adds a source tied to it. Columns are preset from the selectable,
 * and the user is asked when they are too few for the item. Filters come from replaceable makers
 * kept in function-local statics, so a changed maker affects the additions that follow. Export
 * goes the other way, reading columns back through each source's filter.
 */
#include "analysis/analyzeitemdata.h"

#include "analysis/analyzeitem.h"
#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/planeintersectdatafilter.h"
#include "analysis/filters/solutiondatafilter.h"
#include "analysis/filters/tabulardatafilter.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "core/selectableinterface.h"
#include "frame/itempanelpayload.h"
#include "frame/selectablemanager.h"

#include <QMap>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <limits>

namespace
{
constexpr int kAnyFilterType = 9;
// The fallback for a filter without a line direction. Being neither 1 nor 2, it ends at column -2
// in AddData.
constexpr qint64 kNoLineDirection = 999999;

// Built on first use, so a maker can be set even while other static objects are being initialised.
// The reference lets the setter change this one table.
QMap<int, AddDataFilterMaker> &AddDataMakers()
{
    static QMap<int, AddDataFilterMaker> makers{
        {DataFilter_CoordinateLine,
         [](qint64 selectableId) -> CDataFilter * { return new CCoordinateLineDataFilter(selectableId, true); }},
        {DataFilter_Tabular,
         [](qint64 selectableId) -> CDataFilter * { return new CTabularDataFilter(selectableId, true); }},
        {DataFilter_Solution,
         [](qint64 selectableId) -> CDataFilter * { return new CSolutionDataFilter(selectableId, true); }},
        {DataFilter_TimeHistory,
         [](qint64 selectableId) -> CDataFilter * { return new CTimeHistoryDataFilter(selectableId, true); }},
        {DataFilter_PlaneIntersect, [](qint64 selectableId) -> CDataFilter * {
             // This kind of filter is made from a simulation, a viewer and a list of ids, so the
             // selectable has to be looked up first. A null result makes AddData skip the id.
             const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId);
             if (!selectable)
                 return nullptr;
             return new CPlaneIntersectDataFilter(selectable->GetSimulationId(), selectable->GetViewerId(),
                                                  {selectableId}, true);
         }},
    };
    return makers;
}

// Holds the one maker for groups. The single-id plane filter has its own entry in AddDataMakers,
// so replacing one leaves the other as it was.
PlaneIntersectionFilterMaker &PlaneMaker()
{
    static PlaneIntersectionFilterMaker maker = [](qint64 simulationId, qint64 viewerId,
                                                   const QVector<qint64> &selectableIds) -> CDataFilter * {
        return new CPlaneIntersectDataFilter(simulationId, viewerId, selectableIds, true);
    };
    return maker;
}

ISelectable *AddDataSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId)
{
    const CSelectableManager *manager = CSelectableManager::Instance();
    return manager ? manager->GetSelectable(viewerId, simulationId, selectableId) : nullptr;
}

// The filter made for the item is handed back to the registry, which owns it.
void DeleteAddedFilter(const CDataFilter *filter)
{
    if (IDataFilterRegistry *registry = GetDataFilterRegistry())
        registry->DeleteDataFilter(filter->GetId());
}

// The user's columns when the preset ones are fewer than the item needs; an
// empty list when the dialog is cancelled.
QVector<qint64> CompleteColumns(const CAnalyzeItem &item, const CDataFilter &filter, const QVector<qint64> &columns)
{
    // With a minimum of 2, a preset of {-5, 7} passes without a question, while {-5} opens the
    // dialog with -5 preselected.
    if (columns.size() >= item.GetCoordinateCountRange().x())
        return columns;
    SDataSourceQuestion question;
    question.title = QStringLiteral("Select data coordinates");
    question.dataFilterId = filter.GetId();
    question.numericOnly = item.IsNumericDataOnly();
    question.itemId = item.GetId();
    question.preselection = columns;
    // Starts as the preset, so an accepted question that leaves the list alone keeps those
    // columns.
    QVector<qint64> chosen = columns;
    if (!AskDataSourceColumns(question, chosen))
        return {};
    return chosen;
}

// The columns go into list 0, the list ExportData reads. The filter must exist before this call
// because the source refers to it by id.
void AddSourceOf(CAnalyzeItem &item, const CDataFilter &filter, const QVector<qint64> &columns)
{
    CDataSource source(item.GetId(), filter.GetId());
    source.SetIdList(columns, 0);
    item.AddDataSource(source);
}

// Works on its own copy. Names go into the one-line export header, where a tab would look like a
// column separator and a line break would end the header early.
QString BlankedName(QString name)
{
    for (QChar &c : name) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return name;
}
} // namespace

// An empty maker removes the entry, and AddData then skips selectables that resolve to that type.
void SetAddDataFilterMaker(int filterType, const AddDataFilterMaker &maker)
{
    if (maker)
        AddDataMakers().insert(filterType, maker);
    else
        AddDataMakers().remove(filterType);
}

// An unknown type gives an empty function, so test the result before calling it.
AddDataFilterMaker GetAddDataFilterMaker(int filterType)
{
    return AddDataMakers().value(filterType);
}

// An empty maker turns grouping off: plane-cuttable selectables are then added one by one like the
// others.
void SetPlaneIntersectionFilterMaker(const PlaneIntersectionFilterMaker &maker)
{
    PlaneMaker() = maker;
}

PlaneIntersectionFilterMaker GetPlaneIntersectionFilterMaker()
{
    return PlaneMaker();
}

// Picks the axis with the second largest extent and returns -5, -6 or -7 for x, y or z. Extents
// 10, 4, 7 give largest 0; of the other two, z with 7 beats y with 4, so the result is -7.
// Comparisons are strict, so three equal extents give largest 0, then axis 1, and -6.
qint64 PlaneIntersectionXColumn(double extentX, double extentY, double extentZ)
{
    const double extent[3] = {extentX, extentY, extentZ};
    int largest = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > extent[largest])
        largest = 2;
    // Stepping by 1 and 2 modulo 3 reaches the two axes other than the largest, whichever that is.
    int axis = (largest + 1) % 3;
    const int other = (largest + 2) % 3;
    if (extent[other] > extent[axis])
        axis = other;
    return -5 - axis;
}

// Quotes inside a quoted cell are doubled: a cell of a quote followed by x becomes three quotes, x
// and a closing quote. A quote further inside a cell without tabs or line breaks needs no quoting,
// since only a leading one marks a quoted cell.
void AppendExportCell(QString &text, const QString &cell)
{
    bool quote = cell.startsWith(QLatin1Char('"'));
    for (int i = 0; !quote && i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        quote = c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    if (!quote) {
        text += cell;
        return;
    }
    text += QLatin1Char('"');
    for (const QChar c : cell) {
        if (c == QLatin1Char('"'))
            text += QLatin1Char('"');
        text += c;
    }
    text += QLatin1Char('"');
}

void CAnalyzeItem::AddData(const QVector<qint64> &selectableIds, int filterType)
{
    if (selectableIds.isEmpty())
        return;
    const QVector<qint64> supported = GetSupportedDataFilterTypes();

    QVector<qint64> planeIds;
    // Only ids whose selectable was found are collected, and the group code below relies on that
    // when it uses the looked-up pointers without testing them.
    if (filterType == kAnyFilterType) {
        for (const qint64 id : selectableIds) {
            const ISelectable *selectable = AddDataSelectable(-1, -1, id);
            if (selectable && selectable->CanCalculatePlaneIntersection())
                planeIds.append(id);
        }
    }

    QSet<qint64> done;
    const PlaneIntersectionFilterMaker makePlane = PlaneMaker();
    // A single plane-cuttable selectable gains nothing from grouping and goes through the loop
    // below. So does the whole group when the maker returns null, because the done set then stays
    // empty.
    if (planeIds.size() >= 2 && makePlane) {
        const ISelectable *first = AddDataSelectable(-1, -1, planeIds.first());
        if (CDataFilter *filter = makePlane(first->GetSimulationId(), first->GetViewerId(), planeIds)) {
            DVector3D lower, upper;
            bool haveBox = false;
            qint64 variableId = -1;
            for (const qint64 id : planeIds) {
                const ISelectable *selectable = AddDataSelectable(-1, -1, id);
                DVector3D low, high;
                selectable->GetBoundingBoxMin(low);
                selectable->GetBoundingBoxMax(high);
                // The first box is taken as it is, because merging it with the initial vectors
                // could stretch the union to a point outside the group.
                if (!haveBox) {
                    lower = low;
                    upper = high;
                    haveBox = true;
                } else {
                    lower = DVector3D(std::min(lower.x, low.x), std::min(lower.y, low.y), std::min(lower.z, low.z));
                    upper = DVector3D(std::max(upper.x, high.x), std::max(upper.y, high.y), std::max(upper.z, high.z));
                }
                // The first variable id of 1 or more in the group wins; later selectables don't
                // replace it.
                if (variableId < 1 && selectable->GetScalarVariableId() >= 1)
                    variableId = selectable->GetScalarVariableId();
            }
            QVector<qint64> columns{
                PlaneIntersectionXColumn(upper.x - lower.x, upper.y - lower.y, upper.z - lower.z)};
            if (variableId >= 1)
                columns.append(variableId);
            columns = CompleteColumns(*this, *filter, columns);
            if (columns.isEmpty()) {
                // The user gave up on the group: the rest of the drop goes too.
                DeleteAddedFilter(filter);
                return;
            }
            AddSourceOf(*this, *filter, columns);
            // Keeps the loop below from adding the group's members a second time.
            done = QSet<qint64>(planeIds.cbegin(), planeIds.cend());
        }
    }

    // Columns settled for the first selectable of a type are reused for later ones, so a drop of
    // many asks once per type. An empty list records a cancelled question.
    QMap<qint64, QVector<qint64>> notedColumns;
    for (const qint64 id : selectableIds) {
        if (done.contains(id))
            continue;
        const ISelectable *selectable = AddDataSelectable(-1, -1, id);
        if (!selectable)
            continue;
        qint64 type = -1;
        // The order of the selectable's own list decides: the first type in it that the item
        // supports is used, whatever the order of the supported list.
        for (const qint64 candidate : selectable->GetAnalyzeDataFilterList()) {
            if (supported.contains(candidate)) {
                type = candidate;
                break;
            }
        }
        if (type < 0)
            continue;
        const bool noted = notedColumns.contains(type);
        // After a cancel, the remaining selectables of that type are skipped here, before a filter
        // is made that would have to be deleted again.
        if (noted && notedColumns.value(type).isEmpty())
            continue;
        QVector<qint64> columns = notedColumns.value(type);
        const AddDataFilterMaker make = AddDataMakers().value(int(type));
        CDataFilter *filter = make ? make(id) : nullptr;
        if (!filter)
            continue;

        // Each line can run in a different direction, so the first column is set anew even when
        // noted columns are reused; the rest of the list is kept. For example, noted {-2, 7}
        // becomes {-3, 7} for a line of direction 1.
        if (type == DataFilter_CoordinateLine) {
            const qint64 direction = filter->GetPropertyInt(QStringLiteral("LineDirection"), kNoLineDirection);
            const qint64 xColumn = direction == 1 ? -3 : direction == 2 ? -4 : -2;
            if (columns.isEmpty())
                columns.append(xColumn);
            else
                columns[0] = xColumn;
        }
        // Fills up a short list with the selectable's scalar variable, -1 standing for none. Noted
        // lists of two or more columns keep the variable of the selectable they came from.
        if (columns.size() < 2 && selectable->GetScalarVariableId() != -1)
            columns.append(selectable->GetScalarVariableId());
        columns = CompleteColumns(*this, *filter, columns);
        // Tabular choices are not noted, so each such selectable settles its own columns, and a
        // cancel there drops just that one. For other types the list is noted even when empty,
        // which must happen before the test below leaves this round.
        if (!noted && type != DataFilter_Tabular)
            notedColumns.insert(type, columns);
        if (columns.isEmpty()) {
            DeleteAddedFilter(filter);
            continue;
        }
        filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("%1 %2").arg(selectable->GetColumnText(0),
                                                                                     selectable->GetColumnText(1)));
        AddSourceOf(*this, *filter, columns);
    }
}

QVector<qint64> CAnalyzeItem::DecodeDropData(const QMimeData *mimeData) const
{
    if (!mimeData)
        return {};
    const QByteArray bytes = mimeData->data(QString::fromLatin1(kItemPanelMimeType));
    if (bytes.isEmpty())
        return {};
    SItemPanelPayload payload;
    qint64 marker = 0;
    // A payload without item ids is refused even if it lists selectables, although the result is
    // built from the selectables alone.
    if (!ReadSelectablesPayload(bytes, payload, marker) || payload.itemIds.isEmpty())
        return {};
    const QVector<qint64> supported = GetSupportedDataFilterTypes();
    QVector<qint64> ids;
    for (const qint64 id : payload.selectableIds) {
        // Looks up within the payload's viewer and simulation, where AddData passes -1 for both.
        const ISelectable *selectable = AddDataSelectable(payload.viewerId, payload.simulationId, id);
        if (!selectable || ids.contains(id))
            continue;
        const QVector<qint64> types = selectable->GetAnalyzeDataFilterList();
        if (std::any_of(types.cbegin(), types.cend(), [&](qint64 type) { return supported.contains(type); }))
            ids.append(id);
    }
    return ids;
}

// Counts usable ids, not dropped ones: a single-source item accepts three dropped selectables if
// just one of them decodes. It adds nothing and asks nothing.
bool CAnalyzeItem::CanAcceptDrop(const QMimeData *mimeData) const
{
    const QVector<qint64> ids = DecodeDropData(mimeData);
    if (ids.size() > 1 && IsSingleDataSource())
        return false;
    return !ids.isEmpty();
}

void CAnalyzeItem::DropMimeData(const QMimeData *mimeData)
{
    AddData(DecodeDropData(mimeData), kAnyFilterType);
}

QString CAnalyzeItem::ExportData() const
{
    const qint64 count = GetDataSourceCount();
    if (count <= 0)
        return {};
    QVector<int> chosen;
    if (count == 1) {
        chosen.append(0);
    } else {
        SCheckListQuestion question;
        question.title = QStringLiteral("Export Data");
        question.iconPath = QStringLiteral(":/Icons/Export.png");
        question.headline = QStringLiteral("Select datasource to export");
        for (int i = 0; i < count; ++i) {
            const CDataFilter *filter = AnalysisFilterById(GetDataSourceFilterId(i));
            question.rows.append(filter ? filter->GetDisplayName() : QStringLiteral("-"));
        }
        // Every source starts out checked, so accepting the dialog at once exports them all.
        question.checked.fill(true, int(count));
        QVector<bool> checked = question.checked;
        if (!AskCheckList(question, checked))
            return {};
        for (int i = 0; i < count; ++i) {
            // An answer shorter than the source count leaves the remaining sources out, as a
            // missing entry reads as false.
            if (checked.value(i))
                chosen.append(i);
        }
    }

    QString text;
    for (const int index : chosen) {
        // A source whose filter is gone, or which has no columns, is passed over without a header.
        // The dialog still lists one with a missing filter, as a dash.
        const CDataFilter *filter = AnalysisFilterById(GetDataSourceFilterId(index));
        const QVector<qint64> columns = GetDataSource(index).GetIdLists().value(0);
        if (!filter || columns.isEmpty())
            continue;
        QVector<QStringList> cells;
        QStringList names;
        qint64 size = 0;
        for (const qint64 column : columns) {
            cells.append(filter->GetColumnTexts(column, true));
            names.append(BlankedName(filter->GetColumnName(column)));
            for (const QString &cell : cells.last())
                size += cell.size() + 1;
        }
        // The first column sets the number of rows. Shorter columns are filled up with a dash, and
        // longer ones are cut at that length.
        const int rows = cells.first().size();
        // The sum already holds each cell plus one separator; this adds two quotes per cell and
        // room for the header. Three rows of two 4-character columns give 30 + 12 + 256 = 298.
        size += qint64(rows) * columns.size() * 2 + 256;
        // One growth for the whole table: the text is appended many millions
        // of times for a large filter.
        text.reserve(int(std::min<qint64>(text.size() + size, std::numeric_limits<int>::max() / 2)));
        // Rows are written without a line break after the last one, so this break ends the
        // previous table before the next header begins.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        // The three texts are filled in by one call, so a percent sign with a digit inside a name
        // is not taken for a placeholder.
        text += QStringLiteral("# %1 | %2 : %3\n")
                    .arg(BlankedName(GetName()), BlankedName(filter->GetDisplayName()), names.join(QLatin1Char('\t')));
        for (int row = 0; row < rows; ++row) {
            if (row > 0)
                text += QLatin1Char('\n');
            for (int column = 0; column < cells.size(); ++column) {
                if (column > 0)
                    text += QLatin1Char('\t');
                const QStringList &texts = cells.at(column);
                if (row < texts.size())
                    AppendExportCell(text, texts.at(row));
                else
                    text += QLatin1Char('-');
            }
        }
    }
    return text;
}
