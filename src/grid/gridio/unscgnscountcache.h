#pragma once
// The stamped file cache in which the unstructured CGNS readers keep each
// zone's vertex, cell and coordinate counts, keyed by file, base and zone and
// valid while the file's size and modification time are unchanged. The grid
// manager may install its own store; until then a process-wide one serves.

#include <QHash>
#include <QMutex>
#include <QString>

class IStampedFileCache
{
public:
    virtual ~IStampedFileCache() = default;
    // False when there is no entry or the file's size or modification time
    // differ from those stored with it.
    virtual bool FindStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 *value1,
                                  qint64 *value2, int *value3) = 0;
    // Stores the values with the file's size and modification time now.
    virtual void StoreStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 value1,
                                   qint64 value2, int value3) = 0;
};

class CStampedFileCache : public IStampedFileCache
{
public:
    bool FindStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 *value1, qint64 *value2,
                          int *value3) override;
    void StoreStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 value1, qint64 value2,
                           int value3) override;
    void Clear();

    static QString MakeStampedKey(const QString &fileName, qint64 first, qint64 second);

private:
    struct SStampedRecord
    {
        qint64 value1 = 0;
        qint64 value2 = 0;
        int value3 = 0;
        qint64 size = -1;
        qint64 modified = -1;
    };
    QMutex m_mutex;
    QHash<QString, SStampedRecord> m_records;
};

// The cache the readers use: the installed one, else a process-wide
// CStampedFileCache.
IStampedFileCache &GetZoneCountCache();
// Installs the grid manager's cache (null restores the process-wide one).
void SetZoneCountCache(IStampedFileCache *cache);
