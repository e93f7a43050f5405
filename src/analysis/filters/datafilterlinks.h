#pragma once
// The seams through which a data filter reaches what owns and reads it: the
// filter manager, which gives ids and deletes filters, and the analysis
// items, whose data sources show a filter's output. The managers install
// themselves when they are created; until then a filter registers nowhere,
// is deleted by nobody but its creator, and feeds no data source.

#include <QVector>
#include <QtGlobal>

class CDataFilter;
class CDataSource;

// The filter manager as its filters see it.
class IDataFilterRegistry
{
public:
    virtual ~IDataFilterRegistry() = default;
    // Gives the filter its id (CDataFilter::SetId) and takes it over; a
    // filter already listed is left as it is.
    virtual void AddDataFilter(CDataFilter *filter) = 0;
    // Deletes the listed filter with that id, if there is one.
    virtual void DeleteDataFilter(qint64 id) = 0;
};

// The analysis items' data sources as the filters walk them.
class IDataSourceDirectory
{
public:
    virtual ~IDataSourceDirectory() = default;
    // Every data source of every analysis item: the items in the manager's
    // order, each item's sources in index order.
    virtual QVector<CDataSource *> GetAllDataSources() const = 0;
};

// Not owned; null removes the installed one.
void SetDataFilterRegistry(IDataFilterRegistry *registry);
IDataFilterRegistry *GetDataFilterRegistry();
void SetDataSourceDirectory(IDataSourceDirectory *directory);
IDataSourceDirectory *GetDataSourceDirectory();
