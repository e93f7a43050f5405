// The column operations that CDataFilter derives from a kind's column ids,
// names, icons and values.

#include "analysis/filters/datafilter.h"

#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"

#include <cfloat>
#include <cmath>

namespace
{
// The range of every sample of a table with that many samples; a table of
// none gives (0, -1).
QPoint WholeTableRange(qint64 total)
{
    // Both ends are inclusive, so a table of 5 samples gives (0, 4).
    return QPoint(0, qint32(total) - 1);
}
} // namespace

// Filters the ids of GetColumnIds through IsNumericColumn and keeps their order. GetTextColumnIds
// takes the complement, so an id lands in exactly one of the two lists.
QVector<qint64> CDataFilter::GetNumericColumnIds() const
{
    QVector<qint64> numeric;
    for (qint64 column : GetColumnIds()) {
        if (IsNumericColumn(column))
            numeric.append(column);
    }
    return numeric;
}

QVector<qint64> CDataFilter::GetTextColumnIds() const
{
    QVector<qint64> texts;
    for (qint64 column : GetColumnIds()) {
        if (!IsNumericColumn(column))
            texts.append(column);
    }
    return texts;
}

bool CDataFilter::IsNumericColumn(qint64 column) const
{
    // Numeric is the default: an id other than these two counts as a number, so a new text column
    // has to be excluded here or it will be offered as numeric.
    return column != DataFilterColumn::FilterType && column != DataFilterColumn::Subject;
}

QStringList CDataFilter::GetColumnNames() const
{
    QStringList names;
    for (qint64 column : GetColumnIds())
        names.append(GetColumnName(column));
    return names;
}

QVector<QIcon> CDataFilter::GetColumnIcons() const
{
    QVector<QIcon> icons;
    for (qint64 column : GetColumnIds())
        icons.append(GetColumnIcon(column));
    return icons;
}

QVector<double> CDataFilter::GetColumnValues(qint64 column, bool onlyRemaining) const
{
    return GetColumnValuesInRange(column, WholeTableRange(m_totalSamples), onlyRemaining);
}

QPointF CDataFilter::GetColumnRange(qint64 column, bool onlyRemaining) const
{
    // The limits start inverted, so the first usable value replaces both of them: a lone 5 gives
    // (5, 5).
    double minimum = DBL_MAX;
    double maximum = -DBL_MAX;
    for (double value : GetColumnValues(column, onlyRemaining)) {
        // Placeholders would stretch the range. With them skipped, the values 3, no value and 7
        // give (3, 7).
        if (value == kDataFilterNoValue || value == DBL_MAX)
            continue;
        if (value < minimum)
            minimum = value;
        if (value > maximum)
            maximum = value;
    }
    // Without a usable value the limits are still inverted, and the caller gets (0, 1) rather than
    // an inverted range.
    return maximum >= minimum ? QPointF(minimum, maximum) : QPointF(0.0, 1.0);
}

QStringList CDataFilter::GetColumnTexts(qint64 column, bool onlyRemaining) const
{
    return GetColumnTextsInRange(column, WholeTableRange(m_totalSamples), onlyRemaining);
}

QStringList CDataFilter::GetColumnTextsInRange(qint64 column, const QPoint &range, bool onlyRemaining) const
{
    QStringList texts;
    for (double value : GetColumnValuesInRange(column, range, onlyRemaining))
        texts.append(ValueText(column, value));
    return texts;
}

QString CDataFilter::GetText(qint64 sample, qint64 column) const
{
    // The type belongs to the whole filter, so the answer comes from m_type and no sample value is
    // read.
    if (column == DataFilterColumn::FilterType) {
        const QStringList names = GetDataFilterTypeNames();
        return m_type >= 0 && m_type < names.size() ? names.at(m_type) : QStringLiteral("-");
    }
    return ValueText(column, GetValue(sample, column));
}

QString CDataFilter::ValueText(qint64 column, double value) const
{
    if (column == DataFilterColumn::Subject) {
        // A value that is no whole number within qint64 names no selectable.
        const double id = std::trunc(value);
        // The test is written negated so that NaN fails it too. The bounds lie just inside the
        // limits of qint64, about 9.22e18, because casting a double beyond them is undefined.
        if (!(id >= -9.2e18 && id <= 9.2e18))
            return QStringLiteral("-");
        const ISelectable *selectable =
            CSelectableManager::Instance()->GetSelectable(m_viewerId, m_simulationId, qint64(id));
        if (!selectable)
            return QStringLiteral("-");
        // Both texts go in through one arg call, so a "%2" inside the first text is not taken for
        // a placeholder.
        return QStringLiteral("%1 %2").arg(selectable->GetColumnText(0), selectable->GetColumnText(1));
    }
    if (value == kDataFilterNoValue)
        return QStringLiteral("-");
    // Six significant digits: 1234567 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}
