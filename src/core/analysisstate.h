#pragma once
// The seam through which a data reload keeps the application's data filters
// and analysis items: their bytes are taken before the data are replaced and
// restored after. The data-filter and analysis-item managers install their
// stores when they are created; until then nothing is saved or restored.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class IDataFilterStore
{
public:
    virtual ~IDataFilterStore() = default;
    virtual QByteArray SaveDataFilters() = 0;
    // Maps each filter's viewer from the old id list to the new one.
    virtual void LoadDataFilters(const QByteArray &bytes, const QList<qint64> &oldViewerIds,
                                 const QList<qint64> &newViewerIds, double version) = 0;
};

class IAnalyzeItemBytesStore
{
public:
    virtual ~IAnalyzeItemBytesStore() = default;
    virtual QByteArray SaveAnalyzeItems() = 0;
    virtual void LoadAnalyzeItems(const QByteArray &bytes, double version) = 0;
};

// The stores are not owned; pass null to remove one.
void SetDataFilterStore(IDataFilterStore *store);
IDataFilterStore *GetDataFilterStore();
void SetAnalyzeItemBytesStore(IAnalyzeItemBytesStore *store);
IAnalyzeItemBytesStore *GetAnalyzeItemBytesStore();

// The bytes of every filter and every analysis item; empty without a store.
QByteArray SaveDataFilterBytes();
QByteArray SaveAnalyzeItemBytes();
// Empty bytes or a missing store do nothing.
void RestoreDataFilterBytes(const QByteArray &bytes, const QList<qint64> &viewerIds, double version);
void RestoreAnalyzeItemBytes(const QByteArray &bytes, double version);
