#pragma once
// CDorvaLogItem: one log file of a Dorva run in the simulation's item tree:
// its table (column names, which columns are numeric, the cell texts and
// values per row), read when asked and kept in memory only.

#include "core/logtableitem.h"

#include <QList>
#include <QStringList>

class CDorvaLogItem : public CLogTableItem
{
public:
    // The log items' selectable mask.
    static constexpr qint64 kLogMask = 32;

    CDorvaLogItem();

    // Reads "FileName" and replaces the whole table; false, the table kept,
    // when the file is missing or holds no table.
    bool ReadLogFile();

    int GetLogRowCount() const override { return m_rowTexts.size(); }
    // The cells as the file spells them.
    QList<QStringList> GetLogRows() const override { return m_rowTexts; }

private:
    QList<QStringList> m_rowTexts;
};
