/*
 * Lets a table cell sort by a number kept beside its text. SetNumber clears the text flag, so
 * SetTextCell calls it first and sets the flag afterwards. The comparison uses texts, kept numbers
 * or role data, depending on the kinds of the two cells.
 */
#include "ui/analysis/numbertablewidgetitem.h"

#include <cmath>

namespace
{
constexpr double kTextCellNumber = 999999.0;

// NaN after every number, so that a sort still sees one order.
bool NumberLess(double a, double b)
{
    // By plain < NaN is neither below nor above 5 and would pass as equal to every number.
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return !aNan && bNan;
    return a < b;
}
} // namespace

CNumberTableWidgetItem::CNumberTableWidgetItem() : QTableWidgetItem(Type)
{
}

CNumberTableWidgetItem::~CNumberTableWidgetItem() = default;

void CNumberTableWidgetItem::SetNumber(double number)
{
    m_number = number;
    m_isText = false;
    const QVariant value(number);
    setData(Qt::UserRole, value);
    setData(Qt::InitialSortOrderRole, value);
    setData(Qt::StatusTipRole, value);
}

void CNumberTableWidgetItem::SetNumber(qint64 number)
{
    m_number = double(number);
    m_isText = false;
    const QVariant value(number);
    setData(Qt::UserRole, value);
    setData(Qt::InitialSortOrderRole, value);
    setData(Qt::StatusTipRole, value);
}

void CNumberTableWidgetItem::SetTextCell(const QString &text)
{
    SetNumber(kTextCellNumber);
    m_isText = true;
    setText(text);
}

bool CNumberTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    // Another item type has no m_number, so both sides are read from their role data.
    if (other.type() != Type)
        return NumberLess(data(Qt::UserRole).toDouble(), other.data(Qt::UserRole).toDouble());
    const auto &that = static_cast<const CNumberTableWidgetItem &>(other);
    if (m_isText && that.m_isText)
        return text() < that.text();
    return NumberLess(m_number, that.m_number);
}
