/*
 * Holds two process-wide store pointers and routes saving and restoring of data filters and
 * analyze items through them. Without a store, saving gives empty bytes and restoring does
 * nothing.
 */
#include "core/analysisstate.h"

namespace
{
// Neither pointer is owned: a store must be replaced or set to null here before it is destroyed.
IDataFilterStore *g_dataFilterStore = nullptr;
IAnalyzeItemBytesStore *g_analyzeItemStore = nullptr;
} // namespace

void SetDataFilterStore(IDataFilterStore *store)
{
    g_dataFilterStore = store;
}

IDataFilterStore *GetDataFilterStore()
{
    return g_dataFilterStore;
}

void SetAnalyzeItemBytesStore(IAnalyzeItemBytesStore *store)
{
    g_analyzeItemStore = store;
}

IAnalyzeItemBytesStore *GetAnalyzeItemBytesStore()
{
    return g_analyzeItemStore;
}

QByteArray SaveDataFilterBytes()
{
    return g_dataFilterStore ? g_dataFilterStore->SaveDataFilters() : QByteArray();
}

QByteArray SaveAnalyzeItemBytes()
{
    return g_analyzeItemStore ? g_analyzeItemStore->SaveAnalyzeItems() : QByteArray();
}

void RestoreDataFilterBytes(const QByteArray &bytes, const QList<qint64> &viewerIds, double version)
{
    // Empty bytes, as saved without a store, are not loaded. The one viewer list fills both id
    // parameters.
    if (g_dataFilterStore && !bytes.isEmpty())
        g_dataFilterStore->LoadDataFilters(bytes, viewerIds, viewerIds, version);
}

void RestoreAnalyzeItemBytes(const QByteArray &bytes, double version)
{
    if (g_analyzeItemStore && !bytes.isEmpty())
        g_analyzeItemStore->LoadAnalyzeItems(bytes, version);
}
