/*
 * Parses the log file on each ReadLogFile call and splits the result: names, numeric flags and
 * values go to the base class, the cell texts stay here.
 */
#include "modules/unstructured/unslogitem.h"

#include "modules/unstructured/results/columntable.h"

CUnsLogItem::CUnsLogItem()
{
    SetKind(1);
    SetSelectableType(kLogMask);
    SetSecondaryKey(0);
}

bool CUnsLogItem::ReadLogFile()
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
    // Replaced in the same call as the values, because GetLogRowCount counts these texts.
    m_rowTexts = table.textRows;
    return true;
}
