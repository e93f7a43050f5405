#pragma once
// The process-wide registry of memory items: ids, use counts and stamps, the
// running total of loaded bytes, loading within the user's memory limit and
// unloading of the least recently used idle items.

#include "core/geometry.h"
#include "core/services/idtable.h"
#include "core/services/memoryitem.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Something holding per-file caches that "unload everything idle" empties
// (the grid and solution managers).
class IDataCacheOwner
{
public:
    virtual void ClearDataCaches() = 0;

protected:
    ~IDataCacheOwner() = default;
};

class CMemoryManager : public QObject
{
    Q_OBJECT

public:
    // Use stamps are renumbered once the stamp counter reaches this value.
    static constexpr qint64 DefaultRenumberLimit = 10000000;

    explicit CMemoryManager(qint64 renumberLimit = DefaultRenumberLimit, QObject *parent = nullptr);
    ~CMemoryManager() override;

    static CMemoryManager *Instance();

    // Gives the item the next id (from 1, never reused) and registers it.
    void RegisterItem(IMemoryItem *item);
    // Removes the item and its bytes from the total.
    void UnregisterItem(IMemoryItem *item);
    // The item under the id or null; acquire also takes a use of it.
    IMemoryItem *GetItem(qint64 id, bool acquire);
    // Takes a use of the item: use count + 1 and a new use stamp.
    void AcquireItem(qint64 id);
    void ReleaseItem(qint64 id);
    // The same for a caller that keeps the registered item alive across the
    // call: no lookup and, unless an unloading pass is deciding about this
    // item at that moment, no lock.
    void AcquireHeldItem(IMemoryItem *item);
    void ReleaseHeldItem(IMemoryItem *item);
    // 0 for an unknown id.
    qint64 GetUseCount(qint64 id);
    // For items whose size changes outside LoadItem; the total never drops below 0.
    void AddToTotal(qint64 delta);
    // Loads the item's data within the memory limit; returns a LoadStatus_e.
    int LoadItem(IMemoryItem *item);
    // Unloads idle items, least recently used first, until at least bytes are
    // freed; true when anything was freed. lock false: the caller holds the
    // manager's mutex.
    bool FreeMemory(qint64 bytes, bool lock);
    // Unloads every idle item and empties the registered per-file caches.
    void UnloadUnused();
    // Unloads those of the items under ids that are idle, and no cache: for
    // data about to be replaced, which would otherwise stay beside its
    // successor until the manager runs short.
    void UnloadIdleItems(const QVector<qint64> &ids);
    // x total and y available physical memory of the machine, z the manager's total.
    IVector3D GetMemoryStatus() const;

    // Empties the registered per-file caches and unloads nothing.
    void ClearDataCaches();
    void AddCacheOwner(IDataCacheOwner *owner);
    void RemoveCacheOwner(IDataCacheOwner *owner);

    // The order, as positions into stamps, in which idle items are unloaded:
    // oldest first; equal stamps in the order a full exchange sort that swaps
    // equal neighbours leaves them in.
    static QVector<int> UnloadOrder(const QVector<qint64> &stamps);

signals:
    void MemoryItemLoaded(IMemoryItem *item, qlonglong status);

private:
    // Unloads idle items until bytes are freed; the mutex is held on entry
    // and exit and released only while the candidates are ordered.
    qint64 FreeMemoryLocked(qint64 bytes);
    // With the mutex held: unloads the item unless it is in use (and, unless
    // evenIfEmpty, unless it holds nothing); false when in use. Uses taken
    // without the lock are either seen here or wait for the mutex.
    bool UnloadIfIdle(IMemoryItem *item, bool evenIfEmpty, qint64 *freed);
    // UnloadIfIdle for a registered item, its bytes taken off the total; an
    // item being loaded is left alone. False when in use; with the mutex held.
    bool UnloadFromTotalIfIdle(IMemoryItem *item, bool evenIfEmpty);
    // The registered item of the id or null; with the mutex held.
    IMemoryItem *ItemOf(qint64 id) const;
    // Gives the item the next use stamp.
    void StampUse(IMemoryItem *item);
    // Renumbers the stamps once the counter reached the limit.
    void RenumberIfDue();
    static qint64 MemoryLimit();

    const qint64 m_renumberLimit;
    qint64 m_nextId = 1;
    std::atomic<qint64> m_stampCounter{1};
    // Odd while the stamps are being renumbered; a stamp taken without the
    // lock across a renumbering is taken again.
    std::atomic<quint64> m_renumbering{0};
    TIdTable<IMemoryItem *> m_items;
    std::atomic<qint64> m_total{0};
    QMutex m_mutex;

    // Items inside LoadItem: concurrent loads of one item wait for each other
    // and freeing leaves them alone. Standard primitives, not Qt's: the
    // thread checker sees their ordering, which Qt's slow paths hide.
    bool IsLoading(const IMemoryItem *item) const;
    QSet<const IMemoryItem *> m_loading;
    mutable std::mutex m_loadingMutex;
    std::condition_variable m_loadingDone;
    QVector<IDataCacheOwner *> m_cacheOwners;
};
