/*
 * Keeps three numbers per file name and pair of integers, and gives them back only while the file
 * still has the size and modification time recorded when they were stored. GetZoneCountCache()
 * picks the installed cache or the built-in one. In the built-in one a mutex guards the table, and
 * the file system is queried outside the lock.
 */
#include "grid/gridio/unscgnscountcache.h"

#include <QDateTime>
#include <QFileInfo>

#include <atomic>

namespace {

void FileStamp(const QString &fileName, qint64 *size, qint64 *modified)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        *size = -1;
        *modified = -1;
        return;
    }
    *size = info.size();
    *modified = info.lastModified().toMSecsSinceEpoch();
}

CStampedFileCache &DefaultCache()
{
    static CStampedFileCache cache;
    return cache;
}

// Not owned: an installed cache must stay alive until it is replaced and no caller still uses a
// reference to it.
std::atomic<IStampedFileCache *> g_installed{nullptr};

} // namespace

QString CStampedFileCache::MakeStampedKey(const QString &fileName, qint64 first, qint64 second)
{
    // The separator keeps the numbers apart: without it 1 and 23 would give the same key as 12 and
    // 3.
    const QChar unit(0x1f);
    return fileName + unit + QString::number(first) + unit + QString::number(second);
}

bool CStampedFileCache::FindStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 *value1,
                                         qint64 *value2, int *value3)
{
    const QString key = MakeStampedKey(fileName, first, second);
    SStampedRecord record;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_records.constFind(key);
        if (it == m_records.constEnd())
            return false;
        record = it.value();
    }
    qint64 size = -1;
    qint64 modified = -1;
    FileStamp(fileName, &size, &modified);
    // A missing file has size -1 and never matches, not even an entry stored while it was missing.
    if (size < 0 || size != record.size || modified != record.modified)
        return false;
    *value1 = record.value1;
    *value2 = record.value2;
    *value3 = record.value3;
    return true;
}

void CStampedFileCache::StoreStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 value1,
                                          qint64 value2, int value3)
{
    SStampedRecord record;
    record.value1 = value1;
    record.value2 = value2;
    record.value3 = value3;
    FileStamp(fileName, &record.size, &record.modified);
    QMutexLocker lock(&m_mutex);
    m_records.insert(MakeStampedKey(fileName, first, second), record);
}

void CStampedFileCache::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}

IStampedFileCache &GetZoneCountCache()
{
    IStampedFileCache *installed = g_installed.load();
    return installed ? *installed : DefaultCache();
}

void SetZoneCountCache(IStampedFileCache *cache)
{
    g_installed.store(cache);
}
