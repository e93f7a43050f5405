/*
 * Fills a log table from one convergence history, either handed over directly or read again from
 * the item's stored file name and index, and turns the kept numbers into display texts on request.
 * Both ways meet in SetHistory, so a reload replaces column names, shown flags and rows together.
 */
#include "modules/cgns/cgnsconvergenceitem.h"

#include "grid/gridio/cgnsmetadata.h"

#include <cmath>

CCgnsConvergenceItem::CCgnsConvergenceItem(qint64 kind, qint64 selectableType)
{
    SetKind(kind);
    SetSelectableType(selectableType);
}

void CCgnsConvergenceItem::SetHistory(const SCgnsConvergenceHistory &history)
{
    SetLogTable(history.columnNames, history.columnShown, history.rows);
}

bool CCgnsConvergenceItem::LoadHistory()
{
    const QString fileName = GetString(QStringLiteral("FileName"), QString());
    if (fileName.isEmpty())
        return false;
    const QVector<SCgnsConvergenceHistory> histories = GetCgnsConvergenceHistories(fileName);
    const qint64 index = GetInt64(QStringLiteral("HistoryIndex"), kNoHistoryIndex);
    // The unset index 999999 lies beyond any shorter list, so it is refused here without a test of
    // its own.
    if (index < 0 || index >= histories.size())
        return false;
    SetHistory(histories.at(int(index)));
    return true;
}

QList<QStringList> CCgnsConvergenceItem::GetLogRows() const
{
    QList<QStringList> texts;
    const QVector<QVector<double>> &rows = LogValues();
    texts.reserve(rows.size());
    for (const QVector<double> &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (int i = 0; i < row.size(); ++i) {
            const double value = row.at(i);
            // Tested before the cast below, because converting NaN to an integer is undefined.
            if (std::isnan(value))
                cells.append(QString());
            else if (i == 0)
                cells.append(QString::number(qint64(value)));
            else
                cells.append(QString::number(value, 'g', 6));
        }
        texts.append(cells);
    }
    return texts;
}
