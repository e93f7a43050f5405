/*
 * Holds a run log as a table in memory: LoadFile fills it from disk and the log getters hand out
 * its parts, so a load has to come first.
 */
#include "modules/kelvo/items/kelvologitem.h"

CLogItem::CLogItem()
{
    SetKind(kLogKind);
    SetSelectableType(kLogType);
}

bool CLogItem::LoadFile()
{
    return KelvoLogTable::ReadFile(GetLogFileName(), m_table);
}

void CLogItem::AddSubject(qint64 subjectId, const QString &parameterName)
{
    // The two lists are parallel: entry n of one belongs to entry n of the other, so they must
    // grow together.
    m_subjectIds.append(subjectId);
    m_subjectParameters.append(parameterName);
}

bool CLogItem::IsLogItem() const
{
    return true;
}

QString CLogItem::GetLogFileName() const
{
    return GetString(QStringLiteral("FileName"), QString());
}

QStringList CLogItem::GetLogColumnNames() const
{
    return m_table.columnNames;
}

int CLogItem::GetLogRowCount() const
{
    return m_table.textRows.size();
}

QList<QStringList> CLogItem::GetLogRows() const
{
    return m_table.textRows;
}

QVector<QVector<double>> CLogItem::GetLogColumnValues() const
{
    return m_table.valueRows;
}

bool CLogItem::IsLogColumnNumeric(int column) const
{
    // The range test comes first, so a negative column is answered too.
    return column >= 0 && column < m_table.numeric.size() && m_table.numeric.at(column);
}
