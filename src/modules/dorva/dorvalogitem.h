#pragma once
// CDorvaLogItem: one log file of a Dorva run in the simulation's item tree:
// its table (column names, which columns are numeric, the cell texts and
// values per row), read when asked and kept in memory only.

#include "core/item.h"

#include <QList>
#include <QStringList>
#include <QVector>

class CDorvaLogItem : public CItem
{
public:
    // The log items' selectable mask and the data filter that may analyse them.
    static constexpr qint64 kLogMask = 32;
    static constexpr qint64 kTabularDataFilter = 6;

    CDorvaLogItem();

    // Reads "FileName" and replaces the whole table; false, the table kept,
    // when the file is missing or holds no table.
    bool ReadLogFile();

    bool IsLogItem() const override { return true; }
    // "FileName".
    QString GetLogFileName() const override;
    QStringList GetLogColumnNames() const override { return m_columnNames; }
    int GetLogRowCount() const override { return m_rowTexts.size(); }
    QList<QStringList> GetLogRows() const override { return m_rowTexts; }
    QVector<QVector<double>> GetLogColumnValues() const override { return m_rows; }
    // False outside the columns.
    bool IsLogColumnNumeric(int column) const override;
    // The item's selectable, main, analysable by the tabular data filter.
    void CreateSelectables(qint64 viewerId) override;

private:
    QStringList m_columnNames;
    QList<bool> m_columnShown;
    QList<QStringList> m_rowTexts;
    QVector<QVector<double>> m_rows;
};
