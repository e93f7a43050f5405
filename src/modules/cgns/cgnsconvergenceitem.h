#pragma once
// CCgnsConvergenceItem: one convergence history of a CGNS result file in a
// CGNS simulation's item tree, shown through the log interface. The values
// are kept; cell texts are made from them when asked.

#include "core/logtableitem.h"

struct SCgnsConvergenceHistory;

class CCgnsConvergenceItem : public CLogTableItem
{
public:
    // "HistoryIndex" while unset.
    static constexpr qint64 kNoHistoryIndex = 999999;

    // kind 1000 with selectable type 256 (structured), 1001 with 32
    // (unstructured).
    CCgnsConvergenceItem(qint64 kind, qint64 selectableType);

    // Shows the history's table.
    void SetHistory(const SCgnsConvergenceHistory &history);
    // Reads history "HistoryIndex" of "FileName" again through the metadata
    // cache; false, the table kept, when there is no such history.
    bool LoadHistory();

    int GetLogRowCount() const override { return LogValues().size(); }
    // NaN: empty; the iteration as an integer; the rest 'g' with 6 digits.
    QList<QStringList> GetLogRows() const override;
};
