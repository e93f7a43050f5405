#pragma once
// CLogTableItem: the part every log item shares: an item that shows one
// table of per-iteration values (column names, which columns are numeric,
// one vector of values per row) to the log dock and the tabular data
// filter. How rows become texts and where the table comes from is each
// kind's own.

#include "core/item.h"

#include <QStringList>
#include <QVector>

class CLogTableItem : public CItem
{
public:
    // The data filter that may analyse a log item's selectable.
    static constexpr qint64 kTabularDataFilter = 6;

    bool IsLogItem() const override { return true; }
    // "FileName".
    QString GetLogFileName() const override;
    QStringList GetLogColumnNames() const override { return m_columnNames; }
    QVector<QVector<double>> GetLogColumnValues() const override { return m_rows; }
    // False outside the columns.
    bool IsLogColumnNumeric(int column) const override;
    // Viewer -1: every viewer of the simulation. A viewer that has the item's
    // selectable refreshes and re-attaches it; otherwise a new main
    // selectable, analysable by the tabular data filter.
    void CreateSelectables(qint64 viewerId) override;

protected:
    // Replaces the whole table.
    void SetLogTable(const QStringList &columnNames, const QVector<bool> &numericColumns,
                     const QVector<QVector<double>> &rows);
    const QVector<QVector<double>> &LogValues() const { return m_rows; }

private:
    QStringList m_columnNames;
    QVector<bool> m_numericColumns;
    QVector<QVector<double>> m_rows;
};
