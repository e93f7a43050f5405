/*
 * Reads the log file into a column table and hands the item its numbers and row texts. An invalid
 * table returns false before anything is stored, so the item keeps what it held.
 */
#include "modules/dorva/dorvalogitem.h"

#include "modules/unstructured/results/columntable.h"

CDorvaLogItem::CDorvaLogItem()
{
    SetKind(1);
    SetSelectableType(kLogMask);
    SetSecondaryKey(0);
}

bool CDorvaLogItem::ReadLogFile()
{
    const SLogFileData table = ReadColumnTableFile(GetLogFileName());
    if (!table.isValid)
        return false;
    QVector<QVector<double>> rows;
    rows.reserve(table.valueRows.size());
    for (const QList<double> &row : table.valueRows)
        rows.append(QVector<double>(row.begin(), row.end()));
    SetLogTable(table.columnNames, QVector<bool>(table.isNumericColumn.begin(), table.isNumericColumn.end()),
                rows);
    m_rowTexts = table.textRows;
    return true;
}
