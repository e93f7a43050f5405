#pragma once
// The questions data filters put to the user through dialogs: a check list
// of selectables, a pick among named columns or variables, and the range
// filters of a filter. The user interface installs the answering side; tests
// install a scripted one; batch runs install none, and then every question
// is answered "cancelled" at once.

#include <QIcon>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// Which selectables to tick ("Evaluated Items", "Intersecting Items").
struct SSelectableQuestion
{
    QString title;    // window title
    QString headline; // the list's headline
    qint64 simulationId = -1;
    qint64 viewerId = -1;
    // The rows: the selectables named here, or, with byMasks, the
    // selectables of the viewer and simulation that each mask selects.
    QVector<qint64> selectableIds;
    bool byMasks = false;
    QVector<qint64> masks;
    QVector<qint64> checkedIds;  // ticked beforehand
    QVector<qint64> disabledIds; // shown but not changeable
};

// Which entries take named roles ("Select flux coordinates": a scalar and
// the velocity components): ids with names and icons to pick from.
struct SColumnQuestion
{
    QString title;
    QVector<qint64> ids;
    QStringList names;         // parallel to ids
    QVector<QIcon> icons;      // parallel to ids
    QStringList coordinateNames; // the named roles, in pick order
    int minimumPicks = 0;
    int maximumPicks = 0;
    QVector<qint64> preselection;
};

// Which columns of a filter feed a new data source of an analysis item
// ("Select data coordinates").
struct SDataSourceQuestion
{
    QString title;
    qint64 dataFilterId = -1;
    bool numericOnly = false;
    qint64 itemId = -1;
    QVector<qint64> preselection;
};

// Which rows of a list to keep ("Export Data"): every row starts as checked
// says.
struct SCheckListQuestion
{
    QString title;
    QString iconPath;
    QString headline;
    QStringList rows;
    QVector<bool> checked; // parallel to rows
};

class IDataFilterDialogs
{
public:
    virtual ~IDataFilterDialogs() = default;
    // Each answers true when the user accepted, with the answer filled in;
    // false (cancelled) leaves the answer as it was.
    virtual bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds) = 0;
    // The entries picked for the roles, in pick order.
    virtual bool AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds) = 0;
    // The range filters the user set for the filter with that id: column ids
    // and the parallel {minimum, maximum} ranges.
    virtual bool AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds, QVector<QPointF> &ranges) = 0;
    // The chosen columns, in order. Cancelled unless the dialogs answer it.
    virtual bool AskDataSourceColumns(const SDataSourceQuestion &, QVector<qint64> &) { return false; }
    // The check state of every row, parallel to the question's rows.
    virtual bool AskCheckList(const SCheckListQuestion &, QVector<bool> &) { return false; }
};

// Not owned; null removes the installed one.
void SetDataFilterDialogs(IDataFilterDialogs *dialogs);
IDataFilterDialogs *GetDataFilterDialogs();

// The questions through the installed dialogs; false without any.
bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds);
bool AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds);
bool AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds, QVector<QPointF> &ranges);
bool AskDataSourceColumns(const SDataSourceQuestion &question, QVector<qint64> &columns);
bool AskCheckList(const SCheckListQuestion &question, QVector<bool> &checked);
