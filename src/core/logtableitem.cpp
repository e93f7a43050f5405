/*
 * Keeps a log item's table as the copies SetLogTable receives and marks newly made selectables for
 * the tabular data filter.
 */
#include "core/logtableitem.h"

#include "core/documenthost.h"
#include "core/selectableinterface.h"

QString CLogTableItem::GetLogFileName() const
{
    return GetString(QStringLiteral("FileName"), QString());
}

bool CLogTableItem::IsLogColumnNumeric(int column) const
{
    return column >= 0 && column < m_numericColumns.size() && m_numericColumns.at(column);
}

void CLogTableItem::CreateSelectables(qint64 viewerId)
{
    // Read before the base call, since afterwards a refreshed selectable can't be told from one
    // just made, and an existing one keeps its filter list.
    const bool existed = viewerId != -1 && GetSelectable(viewerId);
    CItem::CreateSelectables(viewerId);
    if (viewerId == -1 || existed)
        return;
    if (ISelectable *s = GetSelectable(viewerId))
        s->SetAnalyzeDataFilterList({kTabularDataFilter});
}

void CLogTableItem::SetLogTable(const QStringList &columnNames, const QVector<bool> &numericColumns,
                                const QVector<QVector<double>> &rows)
{
    m_columnNames = columnNames;
    m_numericColumns = numericColumns;
    m_rows = rows;
}
