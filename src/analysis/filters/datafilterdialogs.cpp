/*
 * Forwards each question of a data filter to the one installed dialogs object and hands its answer
 * back through the caller's vector. The pointer is shared by the whole process and is read anew at
 * each question, so installing another object takes effect from the next question on.
 */
#include "analysis/filters/datafilterdialogs.h"

namespace
{
IDataFilterDialogs *g_dataFilterDialogs = nullptr;
} // namespace

void SetDataFilterDialogs(IDataFilterDialogs *dialogs)
{
    g_dataFilterDialogs = dialogs;
}

IDataFilterDialogs *GetDataFilterDialogs()
{
    return g_dataFilterDialogs;
}

bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds)
{
    // The null test comes first, so without dialogs the result is false and tickedIds stays
    // untouched.
    return g_dataFilterDialogs && g_dataFilterDialogs->AskSelectables(question, tickedIds);
}

bool AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds)
{
    return g_dataFilterDialogs && g_dataFilterDialogs->AskColumns(question, pickedIds);
}

bool AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds, QVector<QPointF> &ranges)
{
    return g_dataFilterDialogs && g_dataFilterDialogs->AskRangeFilters(dataFilterId, columnIds, ranges);
}

bool AskDataSourceColumns(const SDataSourceQuestion &question, QVector<qint64> &columns)
{
    return g_dataFilterDialogs && g_dataFilterDialogs->AskDataSourceColumns(question, columns);
}

bool AskCheckList(const SCheckListQuestion &question, QVector<bool> &checked)
{
    return g_dataFilterDialogs && g_dataFilterDialogs->AskCheckList(question, checked);
}
