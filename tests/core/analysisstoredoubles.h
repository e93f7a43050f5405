#pragma once
// Data filters and analysis items as a data reload keeps them, without the
// managers: fixed bytes given out, and what comes back recorded. Installed
// for the double's life.

#include "core/analysisstate.h"

#include <QByteArray>
#include <QList>

class CRecordingAnalysisStoreDouble : public IDataFilterStore, public IAnalyzeItemBytesStore
{
public:
    CRecordingAnalysisStoreDouble(const QByteArray &filterBytes, const QByteArray &itemBytes)
        : m_filterBytes(filterBytes), m_itemBytes(itemBytes)
    {
        SetDataFilterStore(this);
        SetAnalyzeItemBytesStore(this);
    }
    ~CRecordingAnalysisStoreDouble() override
    {
        SetDataFilterStore(nullptr);
        SetAnalyzeItemBytesStore(nullptr);
    }
    CRecordingAnalysisStoreDouble(const CRecordingAnalysisStoreDouble &) = delete;
    CRecordingAnalysisStoreDouble &operator=(const CRecordingAnalysisStoreDouble &) = delete;

    QByteArray SaveDataFilters() override { return m_filterBytes; }
    void LoadDataFilters(const QByteArray &bytes, const QList<qint64> &oldViewerIds,
                         const QList<qint64> &newViewerIds, double version) override
    {
        filters = bytes;
        oldViewers = oldViewerIds;
        newViewers = newViewerIds;
        filterVersion = version;
    }
    QByteArray SaveAnalyzeItems() override { return m_itemBytes; }
    void LoadAnalyzeItems(const QByteArray &bytes, double version) override
    {
        items = bytes;
        itemVersion = version;
    }

    // What came back; null until a restore.
    QByteArray filters;
    QByteArray items;
    QList<qint64> oldViewers;
    QList<qint64> newViewers;
    double filterVersion = 0.0;
    double itemVersion = 0.0;

private:
    QByteArray m_filterBytes;
    QByteArray m_itemBytes;
};
