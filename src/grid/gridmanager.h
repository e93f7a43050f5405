#pragma once
// CGridManager: the process-wide registry of grid blocks. Each registered
// block is a chain (file-backed grid, flip view, transform view) under one
// grid id, filed per simulation, item, inner block and time; lookups hand
// out grids, blends and packs that their users give back with Dispose.

#include "core/services/memorymanager.h"
#include "core/transform.h"
#include "grid/grid.h"
#include "grid/gridrecords.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class CFlippedGrid;
class CTransformGrid;
struct SGridChain;

// A value the unstructured CGNS readers keep per file, base and zone, valid
// while the file keeps its size and modification time.
struct SStampedEntry
{
    qint64 first = 0;
    qint64 second = 0;
    int third = 0;
    qint64 fileSize = -1;
    qint64 modified = -1;
};

class CGridManager : public QObject, public IDataCacheOwner
{
    Q_OBJECT

public:
    // Installs itself as the receiver of grid hand-backs and as a cache owner
    // of the memory manager; the process uses the one from Instance.
    explicit CGridManager(QObject *parent = nullptr);
    // Releases every registered grid.
    ~CGridManager() override;

    static CGridManager *Instance();

    CGridManager(const CGridManager &) = delete;
    CGridManager &operator=(const CGridManager &) = delete;

    // Registration; each returns the new grid id, -1 when the chain could
    // not be created.
    qint64 AddStructuredGridFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                                 const QString &fileName, const qint64 &blockIndex, const double &time,
                                 const IVector3D &dims, const IVector3D &minIndex);
    qint64 AddUnstructuredGridFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                                   const QString &fileName, const IVector3D &dims, const IVector3D &minIndex,
                                   const double &time);
    qint64 AddGridFileBlock(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                            const QString &fileName, const qint64 &zoneIndex, const IVector3D &dims,
                            const IVector3D &minIndex, const double &time);

    // Unregisters the id. A chain still held by a caller lives on until its
    // last hand-back.
    void ReleaseGrid(qint64 gridId);
    // The end of every hand-back of a chain grid: releases one use.
    void DisposeGrid(IGrid *grid);

    // Lookup by time. The result carries one use of every chain in it.
    IGrid *GetGrid(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId, const double &time);
    IGrid *GetItemGrid(const qint64 &simulationId, const qint64 &itemId, const double &time);
    bool HaveSameTransform(const GridEntryList &entries) const;
    STransform GetGridTransform(qint64 gridId) const;
    // The ready effective grid of the id's flip (transform) view with one use
    // taken; null for an unregistered id.
    IGrid *AcquireFlippedGrid(qint64 gridId);
    IGrid *AcquireTransformedGrid(qint64 gridId);

    // Item-wide operations; item id -1 means every item.
    void SetItemTransform(const qint64 &simulationId, const qint64 &itemId, const STransform &transform);
    STransform GetItemTransform(const qint64 &simulationId, const qint64 &itemId, const double &time);
    void ToggleItemFlip(const qint64 &simulationId, const qint64 &itemId, int axis);
    void RemoveItemGrids(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId);
    QStringList GetItemGridNames(const qint64 &simulationId, const qint64 &itemId);
    void RetimeGrids(const qint64 &simulationId, const QStringList &fileNames, const QVector<qint64> &timeCodes);

    // Stamped file cache.
    static QString MakeStampedKey(const QString &fileName, qint64 first, qint64 second);
    bool FindStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 &firstValue,
                          qint64 &secondValue, int &thirdValue) const;
    void StoreStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 firstValue,
                           qint64 secondValue, int thirdValue);

    // Empties the format-code, block-dimension, descriptor and stamped caches.
    void ClearCaches();
    void ClearDataCaches() override { ClearCaches(); }

    // Inspection, for tests and diagnostics.
    bool IsRegistered(qint64 gridId) const;
    CFlippedGrid *GetFlippedView(qint64 gridId) const;
    CTransformGrid *GetTransformView(qint64 gridId) const;
    // Chains released while still held by callers.
    int GetRetiredChainCount() const;
    // Uses handed out and not yet given back, registered or retired.
    qint64 GetOutstandingUses(qint64 gridId) const;
    // Lookups by time asked for from threads other than the manager's own:
    // jobs read what they were lent instead.
    qint64 GetWorkerLookupCount() const { return m_workerLookups.load(std::memory_order_relaxed); }
    QVector<qint64> GetSimulationIds() const;
    // A copy of the simulation's record; an empty one when unknown.
    CSimulationGrid GetSimulationRecord(qint64 simulationId) const;

    // Changes whenever a grid is registered, removed, released or retimed:
    // what was measured on the registered grids is stale once it moved on.
    quint64 GetRecordGeneration() const { return m_generation.load(); }

private:
    void CountWorkerLookup();

    class CReleaser : public IGridReleaser
    {
    public:
        explicit CReleaser(CGridManager *manager) : m_manager(manager) {}
        void ReleaseGrid(IGrid *grid) override { m_manager->DisposeGrid(grid); }

    private:
        CGridManager *m_manager;
    };

    using ChainPtr = std::shared_ptr<SGridChain>;

    qint64 AddGridChain(qint64 simulationId, qint64 itemId, qint64 subId, const QString &fileName,
                        qint64 blockIndex, double time, const IVector3D &dims, const IVector3D &minIndex,
                        bool structured);
    qint64 RegisterGrid(const ChainPtr &chain);
    void ReleaseGrids(const QVector<qint64> &gridIds);
    IGrid *AcquireChainGrid(qint64 gridId, bool transformed);
    // The entry's grid, or the blend of its two; null when neither is registered.
    IGrid *AcquireEntryGrid(const DVector3D &entry, bool transformed);
    IGrid *BuildResult(const GridEntryList &entries, bool transformed);
    // Takes a use of the chain while the manager works on it; null when the
    // id is not registered.
    ChainPtr PinChain(qint64 gridId);
    // Gives back a use; destroys a retired chain whose last use this was.
    void DropUse(qint64 gridId, bool uncounted);
    // One use less unless none is held; false then.
    static bool TakeUseBack(SGridChain &chain);
    // Destroys the released chain if its last use is gone.
    void FinishRetired(const SGridChain *chain, qint64 gridId);
    // The chain of the id if this thread pinned it lately and it still lives.
    ChainPtr RememberedChain(qint64 gridId) const;
    // The same without taking a reference: only for a caller that holds a
    // use of the grid, which keeps the chain alive. Null when not remembered.
    SGridChain *HeldChain(qint64 gridId) const;
    void RememberChain(qint64 gridId, const ChainPtr &chain) const;
    static void MakeChainReady(SGridChain &chain);
    // The chain's concrete grid as a memory item; null before there is one.
    static IMemoryItem *MemoryItemOf(const SGridChain &chain);
    bool ResolveName(qint64 gridId, QString *name);
    GridEntryList EntriesOf(qint64 simulationId, qint64 itemId, qint64 subId, double time, bool exact,
                            bool *found, int *simulationCount, quint64 *generation = nullptr) const;
    // EntriesOf for a lookup by time, answered from this thread's memo while
    // nothing was registered, removed or retimed since; null when the
    // simulation is unknown. The list is the memo's or storage: read it (or
    // copy it) before the next lookup on this thread.
    const GridEntryList *LookUp(qint64 simulationId, qint64 itemId, qint64 subId, double time,
                                GridEntryList *storage, int *simulationCount);
    // Called with the record lock or the chain mutex held, on every change
    // of the records or of the registered chains.
    void BumpGeneration() { m_generation.fetch_add(1); }
    // Runs act on the chain of each of the item's grids, holding a use meanwhile.
    void ForEachItemChain(qint64 simulationId, qint64 itemId, const std::function<void(SGridChain &)> &act);

    CReleaser m_releaser{this};
    // Tells this manager's entries in a thread's lookup memo from those of
    // other (earlier) managers.
    const quint64 m_serial;
    std::atomic<quint64> m_generation{1};

    // Fields 5 and 6: simulation records.
    mutable QReadWriteLock m_recordLock;
    QVector<qint64> m_simulationIds;
    QVector<CSimulationGrid> m_simulations;

    // Fields 7 to 11 and the chains awaiting their last hand-back.
    mutable QMutex m_chainMutex;
    qint64 m_nextGridId = 1;
    QMap<qint64, ChainPtr> m_chains;
    QMap<qint64, qint64> m_registrationKeys;
    QMap<qint64, qint64> m_registrationCounts;
    QMap<qint64, ChainPtr> m_retired;

    // Field 4.
    mutable QMutex m_stampedMutex;
    QMap<QString, SStampedEntry> m_stamped;

    std::atomic<qint64> m_workerLookups{0};
};
