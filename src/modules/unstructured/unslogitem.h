#pragma once
// CUnsLogItem: one log file of an unstructured solver's run in the
// simulation's item tree: its table (column names, which columns are
// numeric, the cell texts and values per row), read when asked and kept in
// memory only. Each solver's log item is one of these.

#include "core/logtableitem.h"

#include <QList>
#include <QStringList>

class CUnsLogItem : public CLogTableItem
{
public:
    // The log items' selectable mask.
    static constexpr qint64 kLogMask = 32;

    CUnsLogItem();

    // Reads "FileName" and replaces the whole table; false, the table kept,
    // when the file is missing or holds no table.
    bool ReadLogFile();

    int GetLogRowCount() const override { return m_rowTexts.size(); }
    // The cells as the file spells them.
    QList<QStringList> GetLogRows() const override { return m_rowTexts; }

private:
    QList<QStringList> m_rowTexts;
};
