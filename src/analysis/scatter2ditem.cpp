/*
 * Implements a 2D chart item whose data sources each plot two columns of a filter, the first id of
 * the list as X and the second as Y. The constructor builds the chart-wide settings, while
 * BuildDataProperties adds those of a single source and switches its filter visible. Buttons on a
 * source lead to SelectData, which asks for new columns, or to UnifyData, which copies one
 * source's columns to the sources like it. Both update the stored sources before they announce a
 * changed name or changed data ids.
 */
#include "analysis/scatter2ditem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterdialogs.h"
#include "core/namelists.h"
#include "core/numbertext.h"

#include <QColor>

namespace
{
const QString kScatterItemValue = QStringLiteral("Value");
const QString kScatterItemX = QStringLiteral("X");
const QString kScatterItemY = QStringLiteral("Y");
const QString kScatterItemVisible = QStringLiteral("IsVisible");

// An axis bound typed as a text: any real number.
CDataProperty BoundProperty(const QString &category, const QString &key, const QString &text, const QString &value)
{
    return CDataProperty::CreateText(category, key, text, false, QString(), value, NumberText_Real);
}

CDataProperty CheckProperty(const QString &category, const QString &key, const QString &text)
{
    return CDataProperty(category, key, text, DataPropertyCheckBox, QStringLiteral("0"));
}

CDataProperty CoordinateProperty(const QString &key, const QString &text, const QString &value)
{
    // The value is empty when CoordinateName finds no column or filter, which is the case the "Not
    // Set" text is for.
    return CDataProperty::CreateText(QStringLiteral("Data"), key, text, true, QStringLiteral("Not Set"), value, 0);
}

void AnnounceScatterNameChange(qint64 id, const QString &before, const QString &now)
{
    // Callers take the display name before they touch a source and again afterwards, so a change
    // of columns that leaves the name alone emits nothing.
    if (before == now)
        return;
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        manager->EmitAnalyzeItemNameChanged(id);
}
} // namespace

CScatter2DItem::CScatter2DItem(bool registerNow)
{
    // A derived kind passes false, sets its own type and properties, and then registers itself.
    // Virtual calls made here reach this class's versions and not a derived one's, so a kind that
    // overrides BuildGraphicsProperties has to call it again in its own constructor.
    SetType(AnalyzeItem_Custom2D);
    SetSupportedDataFilterTypes({DataFilter_CoordinateLine, DataFilter_PlaneIntersect, DataFilter_ForceDistribution,
                                 DataFilter_Tabular, DataFilter_Solution});
    BuildGraphicsProperties();
    if (registerNow)
        Register();
}

CScatter2DItem::~CScatter2DItem() = default;

QStringList CScatter2DItem::FormatNames()
{
    return {QStringLiteral("Concise"), QStringLiteral("Numerical"), QStringLiteral("Scientific")};
}

void CScatter2DItem::BuildGraphicsProperties()
{
    CAnalyzeItem::BuildGraphicsProperties();
    const QString labels = QStringLiteral("Labels");
    const QString placeholder = QStringLiteral("Default");
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("Title"), QStringLiteral("Title"), false, placeholder,
                                          QString(), 0));
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("XLabel"), QStringLiteral("X Label"), false,
                                          placeholder, QString(), 0));
    SetProperty(CDataProperty::CreateText(labels, QStringLiteral("YLabel"), QStringLiteral("Y Label"), false,
                                          placeholder, QString(), 0));

    // Both axes carry the same settings; only Y's format starts unset.
    for (const char *axisName : {"X", "Y"}) {
        // Property keys are put together from the axis letter: X gives XMin, XMax, XFormat,
        // XDigits, NormalizeX, LockX and FlipX, all in the category "X Axis". Code that reads
        // these settings depends on that spelling.
        const QString axis = QLatin1String(axisName);
        const QString category = axis + QStringLiteral(" Axis");
        SetProperty(BoundProperty(category, axis + QStringLiteral("Min"), axis + QStringLiteral("[min]"),
                                  QStringLiteral("0")));
        SetProperty(BoundProperty(category, axis + QStringLiteral("Max"), axis + QStringLiteral("[max]"),
                                  QStringLiteral("1")));
        SetProperty(CDataProperty::CreateChoice(category, axis + QStringLiteral("Format"), QStringLiteral("Format"),
                                                FormatNames(), axis == QLatin1String("X") ? QStringLiteral("0")
                                                                                          : QString()));
        SetProperty(CDataProperty::CreateSpinBox(category, axis + QStringLiteral("Digits"),
                                                 QStringLiteral("# Of Digits"), QPoint(0, 10), QString(),
                                                 QStringLiteral("3"), false));
        SetProperty(CheckProperty(category, QStringLiteral("Normalize") + axis, QStringLiteral("Normalize Values")));
        SetProperty(CheckProperty(category, QStringLiteral("Lock") + axis, QStringLiteral("Lock Range")));
        SetProperty(CheckProperty(category, QStringLiteral("Flip") + axis, QStringLiteral("Flip Direction")));
    }

    const QString display = QStringLiteral("Display");
    SetProperty(CDataProperty::CreateChoice(display, QStringLiteral("Theme"), QStringLiteral("Theme"),
                                            GetChartThemeNames(), QString()));
    SetProperty(CDataProperty(display, QStringLiteral("SelectColor"), QStringLiteral("Selection Color"),
                              DataPropertyColor, QColor(Qt::red).name()));
}

CAnalyzeItemWidget *CScatter2DItem::GetWidget(int index)
{
    return MakeWidget(index);
}

void CScatter2DItem::FillContextMenu()
{
}

QStringList CScatter2DItem::GetCoordinateNames() const
{
    return {kScatterItemX, kScatterItemY};
}

QPoint CScatter2DItem::GetCoordinateCountRange() const
{
    // Minimum and maximum are equal because a source needs exactly one X and one Y column.
    return QPoint(2, 2);
}

void CScatter2DItem::OnDataSourcesChanged()
{
}

QString CScatter2DItem::CoordinateName(const CDataSource &source, int position)
{
    // A source without lists yields an empty list here, so the size test covers it too. With the
    // columns {12}, position 0 looks up the name of column 12 and position 1 gives an empty text.
    // The position must not be negative, as only the upper end is tested.
    const QVector<qint64> columns = source.GetIdLists().value(0);
    if (position >= columns.size())
        return QString();
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    return filter ? filter->GetColumnName(columns.at(position)) : QString();
}

bool CScatter2DItem::BuildDataProperties(CDataSource &source)
{
    // The base's answer is kept for the return value; the properties below are added whichever way
    // it turns out.
    const bool accepted = CAnalyzeItem::BuildDataProperties(source);
    source.SetProperty(CoordinateProperty(kScatterItemX, QStringLiteral("X Coordinate"), CoordinateName(source, 0)));
    source.SetProperty(CoordinateProperty(kScatterItemY, QStringLiteral("Y Coordinate"), CoordinateName(source, 1)));
    source.SetProperty(CDataProperty::CreateSpinBox(QStringLiteral("Display"), QStringLiteral("MarkerSize"),
                                                    QStringLiteral("Marker Size"), QPoint(1, 100), QString(),
                                                    QStringLiteral("7"), false));
    // Only a kind that gives its sources a visibility switch has one to set.
    source.SetPropertyValue(kScatterItemVisible, QStringLiteral("1"));

    CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    if (filter && filter->SupportsVisibility()) {
        // Building a source's properties also resets the colour of its filter, replacing one that
        // was set earlier.
        filter->SetPropertyValue(QStringLiteral("Color"), QColor(0, 170, 255).name());
        CDataProperty &visible = filter->GetProperty(kScatterItemVisible);
        if (filter->IndexOfProperty(kScatterItemVisible) >= 0 && !visible.GetBool(kScatterItemValue, true)) {
            // The switch is set and the filter notified only if it was off. A missing parameter
            // counts as on, so a filter already shown gets no needless notification.
            visible.SetBool(kScatterItemValue, true, true);
            filter->OnPropertyParameterChanged(kScatterItemVisible, kScatterItemValue);
        }
    }
    return accepted;
}

void CScatter2DItem::OnDataSourcePropertyChanged(CDataSource *source, const QString &name, const QString &parameter)
{
    // Changes to a source that this item does not hold are ignored.
    if (IndexOfDataSource(source) != -1)
        CAnalyzeItem::OnDataSourcePropertyChanged(source, name, parameter);
}

void CScatter2DItem::OnDataSourceButtonClicked(qint64 index, const QString &key)
{
    // This test serves both handlers, which use the index and narrow it to int without checking
    // the range themselves.
    if (index < 0 || index >= GetDataSourceCount())
        return;
    if (key == QLatin1String("SelectData"))
        SelectData(index);
    else if (key == QLatin1String("UnifyData"))
        UnifyData(index);
}

void CScatter2DItem::SelectData(qint64 index)
{
    QVector<qint64> columns;
    if (!AskSourceColumns(index, columns))
        return;
    const QString before = GetDisplayName();
    // The reference is fetched only after the question has been answered, since a reference taken
    // earlier might not outlast a change to the sources made meanwhile.
    CDataSource &stored = GetDataSourceRef(int(index));
    stored.SetIdList(columns, 0);
    // The coordinate texts are derived from the id list, so the list has to be stored first; in
    // the other order they would name the old columns.
    stored.SetPropertyValue(kScatterItemX, CoordinateName(stored, 0));
    stored.SetPropertyValue(kScatterItemY, CoordinateName(stored, 1));
    RebuildSourceInWidgets(index);
    AnnounceScatterNameChange(GetId(), before, GetDisplayName());
    EmitDataSourceDataIdChanged(index);
}

void CScatter2DItem::UnifyData(qint64 index)
{
    // This is a copy, so the model's columns and texts stay fixed while the stored sources are
    // rewritten.
    const CDataSource model = GetDataSource(int(index));
    const QString before = GetDisplayName();
    const QVector<qint64> columns = model.GetIdLists().value(0);
    // The texts are taken from the model and not looked up per target, which relies on
    // SourcesLikeSource choosing sources whose filters name these columns alike.
    const QString x = model.GetPropertyString(kScatterItemX, QString());
    const QString y = model.GetPropertyString(kScatterItemY, QString());
    // The list is worked out before anything is written, so that changing one target cannot affect
    // which others are chosen, and it is used again for the signals at the end.
    const QVector<qint64> changed = SourcesLikeSource(index);
    for (qint64 other : changed) {
        CDataSource &target = GetDataSourceRef(int(other));
        target.SetIdList(columns, 0);
        target.SetPropertyValue(kScatterItemX, x);
        target.SetPropertyValue(kScatterItemY, y);
        RebuildSourceInWidgets(other);
    }
    // One comparison covers all targets, since every one of them has its new columns by now. For
    // the same reason the data id signals wait for a second loop: a listener to the first signal
    // finds no target still on its old columns.
    AnnounceScatterNameChange(GetId(), before, GetDisplayName());
    // The companion table follows each changed source's columns.
    for (qint64 other : qAsConst(changed))
        EmitDataSourceDataIdChanged(other);
}
