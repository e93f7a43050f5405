/*
 * Lets each data source of a table pick filter columns by position and keeps headers and column
 * texts in step with the picks. The picks are the source's id list 0: entry c is the filter column
 * id shown in table column c. New picks, from the dialog or copied from a similar source, are
 * written to that list first, and the column properties, headers and rows are then refreshed from
 * it. If the item's display name differs afterwards, the manager announces it.
 */
#include "analysis/tableitem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterdialogs.h"

#include <QStringList>

namespace
{
const QString kTableValue = QStringLiteral("Value");
const QString kTableIsVisible = QStringLiteral("IsVisible");

void HideProperty(CDataProperty &property)
{
    property.SetBool(kTableIsVisible, false, true);
}

// The caller must read the old name ahead of its change, because the two texts are compared here;
// equal names emit nothing.
void AnnounceTableNameChange(qint64 id, const QString &before, const QString &now)
{
    if (before == now)
        return;
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        manager->EmitAnalyzeItemNameChanged(id);
}
} // namespace

CTableItem::CTableItem(bool registerNow)
{
    SetType(AnalyzeItem_CustomTable);
    SetSupportedDataFilterTypes({DataFilter_CoordinateLine, DataFilter_PlaneIntersect, DataFilter_ForceDistribution,
                                 DataFilter_Tabular});
    // During construction this call reaches this class's version even when a derived table is
    // being built, so a derived constructor has to apply its own settings itself.
    BuildGraphicsProperties();
    if (registerNow)
        Register();
}

CTableItem::~CTableItem() = default;

QString CTableItem::ColumnPropertyName(qint64 column)
{
    return QStringLiteral("Column%1").arg(column);
}

qint64 CTableItem::ColumnIdOfSource(const CDataSource &source, qint64 column)
{
    // A source without id lists gives an empty list here, so the size test below answers NoColumn.
    // With the list {4, 7}, column 1 gives 7 and column 2 gives NoColumn.
    const QVector<qint64> columns = source.GetIdLists().value(0);
    return column >= 0 && column < columns.size() ? columns.at(int(column)) : NoColumn;
}

QString CTableItem::SourceColumnName(const CDataSource &source, qint64 column)
{
    const qint64 id = ColumnIdOfSource(source, column);
    // A NoColumn entry inside the list and a position past its end both stop here, so a gap in the
    // picks reads like a short list.
    if (id == NoColumn)
        return QString();
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    return filter ? filter->GetColumnName(id) : QString();
}

qint64 CTableItem::GetColumnCount() const
{
    qint64 count = 0;
    for (qint64 i = 0; i < GetDataSourceCount(); ++i)
        count = qMax(count, qint64(GetDataSource(int(i)).GetIdLists().value(0).size()));
    return count;
}

QString CTableItem::GetColumnHeader(qint64 column) const
{
    const QString custom = GetPropertyString(ColumnPropertyName(column), QString());
    if (!custom.isEmpty())
        return custom;
    for (qint64 i = 0; i < GetDataSourceCount(); ++i) {
        const CDataSource source = GetDataSource(int(i));
        const qint64 id = ColumnIdOfSource(source, column);
        if (id == NoColumn)
            continue;
        // The first source that has a pick here and an existing filter decides the header; a
        // source whose filter is gone is passed over.
        if (const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId()))
            return filter->GetColumnName(id);
    }
    return QStringLiteral("Column %1").arg(column + 1);
}

void CTableItem::BuildGraphicsProperties()
{
    CAnalyzeItem::BuildGraphicsProperties();
    // All the header properties are created up front, so a later change in the column count only
    // has to switch their visibility.
    for (qint64 c = 0; c < MaximumColumnCount; ++c) {
        CDataProperty header =
            CDataProperty::CreateText(QStringLiteral("Columns"), ColumnPropertyName(c),
                                      QStringLiteral("Column %1").arg(c + 1), false, QStringLiteral("Default"),
                                      QString(), 0);
        // Stays hidden until OnDataSourcesChanged finds the column below the current count.
        HideProperty(header);
        SetProperty(header);
    }
    SetProperty(CDataProperty(QStringLiteral("Color"), QStringLiteral("BackgroundColor"), QStringLiteral("Background"),
                              DataPropertyColor, QStringLiteral("#ffffff")));
    SetProperty(CDataProperty(QStringLiteral("Color"), QStringLiteral("ForegroundColor"), QStringLiteral("Text"),
                              DataPropertyColor, QStringLiteral("#000000")));
    SetProperty(CDataProperty(QStringLiteral("Display"), QStringLiteral("Font"), QStringLiteral("Font"),
                              DataPropertyFont, QString()));
    SetProperty(CDataProperty::CreateChoice(
        QStringLiteral("Display"), QStringLiteral("Format"), QStringLiteral("Format"),
        {QStringLiteral("Concise"), QStringLiteral("Numerical"), QStringLiteral("Scientific")}, QStringLiteral("0")));
    SetProperty(CDataProperty::CreateSpinBox(QStringLiteral("Display"), QStringLiteral("Digits"),
                                             QStringLiteral("# Of Digits"), QPoint(0, 10), QString(),
                                             QStringLiteral("5"), false));
    SetProperty(CDataProperty(QStringLiteral("Display"), QStringLiteral("AutoScrollToSelection"),
                              QStringLiteral("AutoScroll"), DataPropertyCheckBox, QStringLiteral("1")));
}

CAnalyzeItemWidget *CTableItem::GetWidget(int index)
{
    return MakeWidget(index);
}

QPoint CTableItem::GetCoordinateCountRange() const
{
    return QPoint(1, int(MaximumColumnCount));
}

bool CTableItem::IsChartItem() const
{
    return false;
}

bool CTableItem::IsNumericDataOnly() const
{
    return false;
}

void CTableItem::OnDataSourcesChanged()
{
    const qint64 count = GetColumnCount();
    const QVector<CDataSource *> sources = GetDataSourcePointers();
    for (qint64 c = 0; c < MaximumColumnCount; ++c) {
        const QString name = ColumnPropertyName(c);
        SetPropertyVisible(name, c < count);
        // The count is that of the longest list, so a source with fewer picks still shows a
        // property for each column in use, with an empty text where it picks nothing.
        for (CDataSource *source : sources) {
            source->SetPropertyValue(name, SourceColumnName(*source, c));
            source->SetPropertyVisible(name, c < count);
        }
    }
    for (int index = 0; index < 2; ++index) {
        // Either index may have no widget yet, so the pointer is tested first.
        if (CAnalyzeItemWidget *widget = ExistingWidget(index))
            widget->RefreshHeaders();
    }
}

bool CTableItem::BuildDataProperties(CDataSource &source)
{
    if (!CAnalyzeItem::BuildDataProperties(source))
        return false;
    for (qint64 c = 0; c < MaximumColumnCount; ++c) {
        CDataProperty column = CDataProperty::CreateText(QStringLiteral("Data"), ColumnPropertyName(c),
                                                         QStringLiteral("Column %1").arg(c + 1), true,
                                                         QStringLiteral("Not Set"), SourceColumnName(source, c), 0);
        HideProperty(column);
        source.SetProperty(column);
    }
    return true;
}

void CTableItem::OnDataSourceButtonClicked(qint64 index, const QString &key)
{
    // SelectData and UnifyData use the index without testing it, so the range check here must stay
    // ahead of both.
    if (index < 0 || index >= GetDataSourceCount())
        return;
    if (key == QLatin1String("SelectData"))
        SelectData(index);
    else if (key == QLatin1String("UnifyData"))
        UnifyData(index);
}

void CTableItem::SelectData(qint64 index)
{
    QVector<qint64> columns;
    if (!AskSourceColumns(index, columns))
        return;
    // Read before the list is replaced, so that the comparison at the end still has the old name.
    const QString before = GetDisplayName();
    GetDataSourceRef(int(index)).SetIdList(columns, 0);
    // One source's new picks can widen or narrow the whole table, so the properties of all sources
    // are refreshed, not just this one's.
    OnDataSourcesChanged();
    RebuildSourceInWidgets(index);
    AnnounceTableNameChange(GetId(), before, GetDisplayName());
}

void CTableItem::UnifyData(qint64 index)
{
    const QString before = GetDisplayName();
    // The picks are held by value, so writing to the other sources in the loop cannot alter what
    // is being copied.
    const QVector<qint64> columns = GetDataSource(int(index)).GetIdLists().value(0);
    for (qint64 other : SourcesLikeSource(index)) {
        GetDataSourceRef(int(other)).SetIdList(columns, 0);
        RebuildSourceInWidgets(other);
        AnnounceTableNameChange(GetId(), before, GetDisplayName());
    }
    // Runs once after the loop, since it already walks all sources and columns by itself.
    OnDataSourcesChanged();
    AnnounceTableNameChange(GetId(), before, GetDisplayName());
}
