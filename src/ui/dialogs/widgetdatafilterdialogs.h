#pragma once
// The data filters' and analysis items' questions as the interactive program
// asks them: the check list, the data source dialog and the range filter
// dialog, each run through the dialog runner. Without a runner every
// question is answered "cancelled" at once.

#include "analysis/filters/datafilterdialogs.h"

class CWidgetDataFilterDialogs : public IDataFilterDialogs
{
public:
    bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds) override;
    bool AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds) override;
    bool AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds, QVector<QPointF> &ranges) override;
    bool AskDataSourceColumns(const SDataSourceQuestion &question, QVector<qint64> &columns) override;
    bool AskCheckList(const SCheckListQuestion &question, QVector<bool> &checked) override;
};

// Installs the dialogs for the scope's life and then puts the previous ones
// back.
class CDataFilterDialogsScope
{
public:
    explicit CDataFilterDialogsScope(IDataFilterDialogs *dialogs) : m_previous(GetDataFilterDialogs())
    {
        SetDataFilterDialogs(dialogs);
    }
    ~CDataFilterDialogsScope() { SetDataFilterDialogs(m_previous); }
    CDataFilterDialogsScope(const CDataFilterDialogsScope &) = delete;
    CDataFilterDialogsScope &operator=(const CDataFilterDialogsScope &) = delete;

private:
    IDataFilterDialogs *m_previous;
};
