#pragma once
// The seams through which a data source reaches its data filter and its
// owning analysis item. The data-filter and analysis-item managers implement
// the lookups and install them when they are created; until then every lookup
// finds nothing.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CDataSource;

// A data filter as its data sources see it.
class IDataSourceFilter
{
public:
    virtual ~IDataSourceFilter() = default;
    virtual qint64 GetId() const = 0;
    // Identifies the filter across a save and a reload.
    virtual QByteArray GetReference() const = 0;
    // Names a column in the filter's own terms so it can be found after a reload.
    virtual QByteArray EncodeColumnId(qint64 columnId) const = 0;
    virtual qint64 DecodeColumnId(const QByteArray &encoded) const = 0;
};

// An analysis item as the data sources it holds see it.
class IDataSourceOwner
{
public:
    virtual ~IDataSourceOwner() = default;
    virtual qint64 GetId() const = 0;
    // Identifies the item across a save and a reload.
    virtual QByteArray GetReference() const = 0;
    // Index of that very object among the item's data sources, or -1.
    virtual qint64 IndexOfDataSource(const CDataSource *source) const = 0;
    virtual void OnDataSourceButtonClicked(qint64 index, const QString &key) = 0;
    virtual void OnDataSourcePropertyChanged(CDataSource *source, const QString &key, const QString &parameter) = 0;
};

class IDataFilterLookup
{
public:
    virtual ~IDataFilterLookup() = default;
    virtual IDataSourceFilter *GetDataFilter(qint64 id) const = 0;
    virtual IDataSourceFilter *FindDataFilterByReference(const QByteArray &reference) const = 0;
};

class IAnalyzeItemLookup
{
public:
    virtual ~IAnalyzeItemLookup() = default;
    virtual IDataSourceOwner *GetAnalyzeItem(qint64 id) const = 0;
    virtual IDataSourceOwner *FindAnalyzeItemByReference(const QByteArray &reference) const = 0;
};

// The lookups are not owned; pass null to remove one.
void SetDataFilterLookup(IDataFilterLookup *lookup);
IDataFilterLookup *GetDataFilterLookup();
void SetAnalyzeItemLookup(IAnalyzeItemLookup *lookup);
IAnalyzeItemLookup *GetAnalyzeItemLookup();
