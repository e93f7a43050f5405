/*
 * Registers file-backed grid blocks as chains of wrapped views and hands them out by simulation,
 * item and time. The records, under m_recordLock, turn a request into grid ids; the registry,
 * under m_chainMutex, turns an id into a chain. A lookup goes through the thread's memo or the
 * records, pins each chain, creates its concrete grid on first need and returns a view, an
 * interpolation of two or a pack of several. DisposeGrid takes counted uses back, and a chain
 * released while in use waits in m_retired for the last of them. The two locks are taken in turn,
 * not nested.
 */
#include "grid/gridmanager.h"

#include "core/debuglog.h"
#include "grid/flippedgrid.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmask.h"
#include "grid/gridpack.h"
#include "grid/interpgrid.h"
#include "grid/transformgrid.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <cstring>
#include <new>

// One registered block: the file-backed grid and its two views. Destroyed
// view first, so that nothing outlives what it wraps.
struct SGridChain
{
    // Members are destroyed in reverse order of declaration, so this order is what takes transform
    // down first, then flip, then mask.
    std::unique_ptr<CGridMask> mask;
    std::unique_ptr<CFlippedGrid> flip;
    std::unique_ptr<CTransformGrid> transform;
    // Uses handed out by the manager and not yet given back. Changed under
    // the manager's chain mutex, or without it by a thread that pins or hands
    // back a chain it remembers; such a thread reads unregistered after its
    // change and the release reads the count after setting unregistered, so
    // a use taken while the chain is still registered is always seen.
    std::atomic<qint64> uses{0};
    // Set, under the chain mutex, when the chain leaves the registry.
    std::atomic<bool> unregistered{false};
    // Handed out while the file gave no concrete grid: such a grid's
    // hand-back never reaches the manager, so the chain must stay to the end.
    bool handedOutUncounted = false;
    // Creating the concrete grid is not guarded by the grid itself.
    QMutex readyMutex;
};

namespace {

// The debug level from which grid lookups that found nothing are written.
constexpr int kLookupTraceLevel = 1;

QString ShortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Serials start at 1 because 0 marks an empty memo slot. The thread memos can outlive a manager,
// and a serial, unlike an address, is not reused by the next one.
quint64 NextManagerSerial()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1);
}

// A lookup answered by the records at a generation of one manager.
struct SLookupMemo
{
    quint64 manager = 0; // 0: empty
    quint64 generation = 0;
    qint64 simulationId = 0;
    qint64 itemId = 0;
    qint64 subId = 0;
    quint64 timeBits = 0;
    int simulationCount = 0;
    GridEntryList entries;
};

// Per thread, so that repeated lookups (a point search fetches a block's
// grid per query) take no lock at all; a few slots for searches that go
// through several blocks.
struct SThreadLookupMemo
{
    static constexpr int kSlots = 4;
    SLookupMemo memos[kSlots];
    // The slot to overwrite next, in turn. Outdated slots are not erased; their generation stops
    // matching and they wait here to be replaced.
    int next = 0;
};

thread_local SThreadLookupMemo t_lookupMemo;

// Chains this thread pinned lately, by manager and grid id: pinning one
// again and handing it back need not find it in the registry.
struct SRememberedChain
{
    quint64 manager = 0;
    qint64 gridId = 0;
    // Weak, so that a thread's memory of a chain does not delay the destruction of its grids.
    std::weak_ptr<SGridChain> chain;
    // The same chain, for a hand-back: a use held keeps it alive.
    SGridChain *held = nullptr;
};

struct SThreadChainMemo
{
    static constexpr int kSize = 8;
    SRememberedChain chains[kSize];
    int next = 0;
};

thread_local SThreadChainMemo t_chainMemo;

// Times are matched by bit pattern, so a NaN finds its own memo again, while 0.0 and -0.0 count as
// different times and cost one more lookup in the records.
quint64 TimeBits(double time)
{
    quint64 bits = 0;
    std::memcpy(&bits, &time, sizeof bits);
    return bits;
}

} // namespace

CGridManager::CGridManager(QObject *parent)
    : QObject(parent), m_serial(NextManagerSerial())
{
    CMemoryManager::Instance()->AddCacheOwner(this);
    CGrid::SetGridReleaser(&m_releaser);
}

CGridManager::~CGridManager()
{
    // Works on a copy of the ids, because RemoveItemGrids takes the record lock for writing and
    // could not run while this thread held it for reading.
    const QVector<qint64> simulations = GetSimulationIds();
    for (int i = simulations.size() - 1; i >= 0; --i)
        RemoveItemGrids(simulations[i], -1, -1);

    // Left: chains outside every record and chains still held by callers.
    QMap<qint64, ChainPtr> remaining;
    QMap<qint64, ChainPtr> retired;
    {
        // The maps are emptied by swapping under the mutex and cleared after it is dropped, so no
        // chain is destroyed while the mutex is held.
        QMutexLocker lock(&m_chainMutex);
        remaining.swap(m_chains);
        retired.swap(m_retired);
    }
    for (auto it = retired.cbegin(); it != retired.cend(); ++it) {
        if (it.value()->uses.load() > 0)
            CDebugLog::Instance()->Log(QStringLiteral("CGridManager: grid %1 still held by %2 user(s) at shut-down")
                                           .arg(it.key())
                                           .arg(it.value()->uses.load()),
                                       0);
    }
    remaining.clear();
    retired.clear();

    // The releaser and the cache owner stay in place until the chains cleared above are gone.
    CGrid::SetGridReleaser(nullptr);
    CMemoryManager::Instance()->RemoveCacheOwner(this);
}

CGridManager *CGridManager::Instance()
{
    // Made on the first call. The calling thread becomes the QObject's thread, which
    // CountWorkerLookup compares against to tell worker lookups from the others.
    static CGridManager manager;
    return &manager;
}

// ------------------------------------------------------------- registration

qint64 CGridManager::AddStructuredGridFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                                           const QString &fileName, const qint64 &blockIndex, const double &time,
                                           const IVector3D &dims, const IVector3D &minIndex)
{
    return AddGridChain(simulationId, itemId, subId, fileName, blockIndex, time, dims, minIndex, true);
}

// Registers the file under block index 0. AddGridFileBlock takes the same unstructured path but
// with the caller's zone index.
qint64 CGridManager::AddUnstructuredGridFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                                             const QString &fileName, const IVector3D &dims,
                                             const IVector3D &minIndex, const double &time)
{
    return AddGridChain(simulationId, itemId, subId, fileName, 0, time, dims, minIndex, false);
}

qint64 CGridManager::AddGridFileBlock(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                                      const QString &fileName, const qint64 &zoneIndex, const IVector3D &dims,
                                      const IVector3D &minIndex, const double &time)
{
    return AddGridChain(simulationId, itemId, subId, fileName, zoneIndex, time, dims, minIndex, false);
}

// Builds the chain from the inside out, registers it, enters its id in the records and then
// releases the ids that entry displaced. Returns the new id, or -1 when the chain or its mask
// cannot be allocated.
qint64 CGridManager::AddGridChain(qint64 simulationId, qint64 itemId, qint64 subId, const QString &fileName,
                                  qint64 blockIndex, double time, const IVector3D &dims, const IVector3D &minIndex,
                                  bool structured)
{
    ChainPtr chain;
    try {
        chain = std::make_shared<SGridChain>();
        chain->mask = std::make_unique<CGridMask>();
    } catch (const std::bad_alloc &) {
        return -1;
    }

    CGridFileCaches::Instance()->ClearBlockDimensions();
    chain->mask->Init(fileName, blockIndex, dims, minIndex, structured);
    // The views copy the file-backed grid's dimensions when they are made.
    chain->flip = std::make_unique<CFlippedGrid>(chain->mask.get());
    // Starts with the default transform, the same value GetGridTransform gives for an unknown id,
    // until SetItemTransform replaces it.
    chain->transform = std::make_unique<CTransformGrid>(chain->flip.get(), STransform());
    // Registered before the records name the id, so a lookup that finds the id there can already
    // find its chain.
    const qint64 id = RegisterGrid(chain);

    QVector<qint64> released;
    {
        QWriteLocker lock(&m_recordLock);
        // m_simulationIds and m_simulations are parallel lists: the index of an id in the first is
        // the index of its record in the second, so both must grow together under the write lock.
        int s = m_simulationIds.indexOf(simulationId);
        if (s < 0) {
            m_simulationIds.append(simulationId);
            m_simulations.append(CSimulationGrid());
            s = m_simulationIds.size() - 1;
        }
        m_simulations[s].addGrid(itemId, subId, dims, minIndex, id, time, &released);
        // Bumped while the write lock is still held. EntriesOf reads the generation under the read
        // lock, so the number it reports belongs to the entries it copied.
        BumpGeneration();
    }
    // Done after the record lock is dropped, because a release takes the chain mutex and may
    // destroy grids, which should not hold up lookups.
    ReleaseGrids(released);
    return id;
}

qint64 CGridManager::RegisterGrid(const ChainPtr &chain)
{
    QMutexLocker lock(&m_chainMutex);
    // Ids advance by two and the odd one out is the registration key. With m_nextGridId at 10,
    // this chain gets id 10 and key 11 and the next gets 12 and 13, so ids and keys do not
    // collide.
    const qint64 id = m_nextGridId;
    m_nextGridId += 2;
    // The three layers share one id, so whichever of them reports its id on a hand-back leads to
    // the same chain.
    chain->mask->SetId(id);
    chain->flip->SetId(id);
    chain->transform->SetId(id);
    m_chains.insert(id, chain);
    m_registrationKeys.insert(id, id + 1);
    m_registrationCounts.insert(id + 1, 1);
    return id;
}

// ------------------------------------------------------------ chain life

void CGridManager::ReleaseGrid(qint64 gridId)
{
    ChainPtr doomed;
    {
        QMutexLocker lock(&m_chainMutex);
        // Taking the chain out makes a second release of the same id a no-op, and PinChain can no
        // longer find it in the registry.
        ChainPtr chain = m_chains.take(gridId);
        if (!chain)
            return;
        // Makes the memoized lookups of all threads miss, so that they go back to the records
        // instead of returning this id from memory.
        BumpGeneration();
        // Must come before uses is read below. In the other order a thread could pin the chain
        // between the two steps, still see it as registered, and have it destroyed under its use.
        chain->unregistered.store(true);
        const qint64 key = m_registrationKeys.take(gridId);
        const qint64 count = m_registrationCounts.value(key) - 1;
        if (count > 0) {
            m_registrationCounts.insert(key, count);
            return;
        }
        m_registrationCounts.remove(key);
        if (chain->uses.load() > 0 || chain->handedOutUncounted)
            m_retired.insert(gridId, chain); // the last hand-back destroys it
        else
            doomed = chain;
    }
    // Destroyed outside the lock: the concrete grid unregisters itself from
    // the memory manager.
    doomed.reset();
}

// The mutex is taken anew for each id, so each chain is destroyed with it free.
void CGridManager::ReleaseGrids(const QVector<qint64> &gridIds)
{
    for (qint64 id : gridIds)
        ReleaseGrid(id);
}

// Gives back one chain use and one memory use. A thread that remembers the chain does so by
// atomics alone; otherwise the chain is sought under the mutex, first among the registered and
// then among the retired. A null grid or an unknown id is ignored.
void CGridManager::DisposeGrid(IGrid *grid)
{
    if (!grid)
        return;
    const qint64 gridId = grid->GetId();
    // The caller's use keeps the chain registered or retired, and so alive,
    // until it is given back here; the memory use goes back first because
    // the chain and its concrete grid may go with the chain use.
    if (SGridChain *chain = HeldChain(gridId)) {
        qint64 uses = chain->uses.load();
        if (uses > 0) {
            IMemoryItem *memoryItem = MemoryItemOf(*chain);
            CMemoryManager::Instance()->ReleaseHeldItem(memoryItem);
            // A failed exchange reloads uses, so the loop ends either with the count this call
            // lowered or with 0 when there was nothing left to take.
            while (uses > 0 && !chain->uses.compare_exchange_weak(uses, uses - 1)) {
            }
            if (uses > 0) {
                // A release that counted this use had already set the flag, so it is seen here and
                // this thread checks whether the retired chain can go. If the chain is still
                // registered, its end is left to a later ReleaseGrid.
                if (chain->unregistered.load())
                    FinishRetired(chain, gridId);
                return;
            }
            // Another hand-back took the last use meanwhile: this one was one
            // too many, so its memory use is put back before it is logged.
            CMemoryManager::Instance()->AcquireHeldItem(memoryItem);
        }
        // Given back more often than handed out: logged below.
    }
    qint64 memoryItemId = -1;
    ChainPtr doomed;
    {
        QMutexLocker lock(&m_chainMutex);
        ChainPtr chain = m_chains.value(gridId);
        const bool retired = !chain;
        if (retired)
            chain = m_retired.value(gridId);
        if (!chain)
            return;
        if (!TakeUseBack(*chain)) {
            // Unlocked first so that the message is not written while other threads wait for the
            // chain mutex.
            lock.unlock();
            CDebugLog::Instance()->Log(
                QStringLiteral("CGridManager::DisposeGrid: grid %1 given back more often than handed out").arg(gridId),
                0);
            return;
        }
        // Read while the chain is at hand: once the mutex is dropped, another thread may end a
        // chain that has no uses left.
        memoryItemId = chain->mask->GetMemoryItemId();
        if (retired && chain->uses.load() == 0 && !chain->handedOutUncounted)
            doomed = m_retired.take(gridId);
    }
    // The memory use goes back while doomed still holds a retired chain, so its concrete grid
    // exists until the memory manager has let go of it.
    CMemoryManager::Instance()->ReleaseItem(memoryItemId);
    doomed.reset();
}

// Lowers the count without letting it fall below zero and tells whether a use was taken. With uses
// at 1 and two threads here, one exchanges 1 for 0 and returns true; the other's exchange fails,
// reloads 0 and returns false.
bool CGridManager::TakeUseBack(SGridChain &chain)
{
    qint64 uses = chain.uses.load();
    while (uses > 0 && !chain.uses.compare_exchange_weak(uses, uses - 1)) {
    }
    return uses > 0;
}

// Destroys a retired chain once nothing holds it. Several threads may arrive for the same chain,
// so the conditions are tested again under the mutex, and the one that still finds it in m_retired
// takes it; for the rest value() gives null and nothing happens.
void CGridManager::FinishRetired(const SGridChain *chain, qint64 gridId)
{
    ChainPtr doomed;
    {
        QMutexLocker lock(&m_chainMutex);
        if (chain->uses.load() == 0 && !chain->handedOutUncounted && m_retired.value(gridId).get() == chain)
            doomed = m_retired.take(gridId);
    }
    doomed.reset();
}

// Returns null both when this thread has no slot for the grid and when the slot's chain has been
// destroyed. An empty slot cannot match, because its manager is 0 and serials start at 1.
CGridManager::ChainPtr CGridManager::RememberedChain(qint64 gridId) const
{
    for (const SRememberedChain &remembered : t_chainMemo.chains) {
        if (remembered.gridId == gridId && remembered.manager == m_serial)
            return remembered.chain.lock();
    }
    return nullptr;
}

// Leaves the shared reference count alone, which RememberedChain has to touch. The pointer may be
// followed only while the caller holds a use of the grid.
SGridChain *CGridManager::HeldChain(qint64 gridId) const
{
    for (const SRememberedChain &remembered : t_chainMemo.chains) {
        if (remembered.gridId == gridId && remembered.manager == m_serial)
            return remembered.held;
    }
    return nullptr;
}

// Reuses the grid's own slot if there is one, so a grid has at most one and the searches above may
// stop at the first match. Otherwise slots are replaced in turn: with eight of them, a ninth grid
// takes the place of the first.
void CGridManager::RememberChain(qint64 gridId, const ChainPtr &chain) const
{
    SThreadChainMemo &memo = t_chainMemo;
    for (SRememberedChain &remembered : memo.chains) {
        if (remembered.gridId == gridId && remembered.manager == m_serial) {
            remembered.chain = chain;
            remembered.held = chain.get();
            return;
        }
    }
    SRememberedChain &slot = memo.chains[memo.next];
    memo.next = (memo.next + 1) % SThreadChainMemo::kSize;
    slot.manager = m_serial;
    slot.gridId = gridId;
    slot.chain = chain;
    slot.held = chain.get();
}

// Takes one use of a registered chain, or returns null. The caller owes a DropUse or a DisposeGrid
// for it. A chain this thread remembers is pinned without the mutex.
CGridManager::ChainPtr CGridManager::PinChain(qint64 gridId)
{
    if (ChainPtr chain = RememberedChain(gridId)) {
        // Counted first and checked after: the reverse would let a release slip in between and
        // miss this use.
        ++chain->uses;
        if (!chain->unregistered.load())
            return chain;
        // Released meanwhile: as if it had not been found.
        --chain->uses;
        // The brief use may have caused a release to retire the chain, or kept the real last
        // hand-back from destroying it, so the check has to be made again here.
        FinishRetired(chain.get(), gridId);
        return nullptr;
    }
    QMutexLocker lock(&m_chainMutex);
    ChainPtr chain = m_chains.value(gridId);
    if (chain) {
        // No look at unregistered is needed on this path, because ReleaseGrid removes a chain from
        // m_chains under this same mutex.
        ++chain->uses;
        RememberChain(gridId, chain);
    }
    return chain;
}

// Gives back a use taken by PinChain, without touching the memory manager. The count is lowered
// unconditionally, so the caller must really hold a use. Passing uncounted marks the chain for
// good, and it is then kept until the manager is destroyed.
void CGridManager::DropUse(qint64 gridId, bool uncounted)
{
    ChainPtr doomed;
    {
        QMutexLocker lock(&m_chainMutex);
        ChainPtr chain = m_chains.value(gridId);
        const bool retired = !chain;
        if (retired)
            chain = m_retired.value(gridId);
        if (!chain)
            return;
        --chain->uses;
        if (uncounted)
            chain->handedOutUncounted = true;
        if (retired && chain->uses.load() == 0 && !chain->handedOutUncounted)
            doomed = m_retired.take(gridId);
    }
    doomed.reset();
}

// Creates the concrete grid once per chain. The first test lets later calls pass without locking;
// the second, under the lock, lets threads that waited for the first creation leave without
// repeating it. The lock is the chain's own, so other chains can be made ready meanwhile. The
// caller must have the chain pinned.
void CGridManager::MakeChainReady(SGridChain &chain)
{
    // A concrete grid, once made, stays with the chain to its end.
    if (chain.mask->GetConcreteGrid())
        return;
    QMutexLocker lock(&chain.readyMutex);
    if (!chain.transform->IsReady())
        chain.transform->MakeReady();
}

// ------------------------------------------------------------ lookups

IGrid *CGridManager::AcquireFlippedGrid(qint64 gridId)
{
    return AcquireChainGrid(gridId, false);
}

IGrid *CGridManager::AcquireTransformedGrid(qint64 gridId)
{
    return AcquireChainGrid(gridId, true);
}

// Pins the chain, makes it ready and adds a memory use, so a counted grid holds two uses that
// DisposeGrid gives back together. From idle, uses goes from 0 to 1 here and back to 0 there. Null
// when the id is not registered.
IGrid *CGridManager::AcquireChainGrid(qint64 gridId, bool transformed)
{
    const ChainPtr chain = PinChain(gridId);
    if (!chain)
        return nullptr;
    MakeChainReady(*chain);
    IGrid *view = transformed ? static_cast<IGrid *>(chain->transform.get()) : chain->flip.get();
    IGrid *grid = view->GetBaseGrid();
    IMemoryItem *memoryItem = MemoryItemOf(*chain);
    if (!memoryItem) {
        // No concrete grid: the hand-back ends in the file-backed grid.
        DropUse(gridId, true);
        return grid;
    }
    // Pinned, the chain keeps its concrete grid alive.
    CMemoryManager::Instance()->AcquireHeldItem(memoryItem);
    return grid;
}

IMemoryItem *CGridManager::MemoryItemOf(const SGridChain &chain)
{
    // Registered with the memory manager before it is published.
    IGrid *concrete = chain.mask->GetConcreteGrid();
    // A concrete grid with a negative memory id is treated like a missing one, so AcquireChainGrid
    // hands it out uncounted.
    return concrete && concrete->GetMemoryItemId() >= 0 ? concrete : nullptr;
}

// Copies the entries together with the generation and the number of simulations under one read
// lock, so the three belong together. An unknown simulation and a known one without matches both
// give an empty list; found tells them apart.
GridEntryList CGridManager::EntriesOf(qint64 simulationId, qint64 itemId, qint64 subId, double time, bool exact,
                                      bool *found, int *simulationCount, quint64 *generation) const
{
    QReadLocker lock(&m_recordLock);
    if (generation)
        *generation = m_generation.load();
    const int s = m_simulationIds.indexOf(simulationId);
    if (found)
        *found = s >= 0;
    if (simulationCount)
        *simulationCount = m_simulationIds.size();
    return s < 0 ? GridEntryList() : m_simulations[s].getGridEntries(itemId, subId, time, exact);
}

// Returns the entries from this thread's memo or, after reading the records, from storage; null
// means the simulation is unknown, which is not memoized, while an empty list is. A pointer into
// the memo holds only until a later lookup on this thread overwrites the slot.
const GridEntryList *CGridManager::LookUp(qint64 simulationId, qint64 itemId, qint64 subId, double time,
                                          GridEntryList *storage, int *simulationCount)
{
    SThreadLookupMemo &memo = t_lookupMemo;
    const quint64 generation = m_generation.load();
    const quint64 timeBits = TimeBits(time);
    for (const SLookupMemo &slot : memo.memos) {
        if (slot.manager == m_serial && slot.generation == generation && slot.simulationId == simulationId
            && slot.itemId == itemId && slot.subId == subId && slot.timeBits == timeBits) {
            *simulationCount = slot.simulationCount;
            return &slot.entries;
        }
    }
    bool found = false;
    quint64 seen = 0;
    *storage = EntriesOf(simulationId, itemId, subId, time, false, &found, simulationCount, &seen);
    if (!found)
        return nullptr;
    SLookupMemo &slot = memo.memos[memo.next];
    memo.next = (memo.next + 1) % SThreadLookupMemo::kSlots;
    slot.manager = m_serial;
    // Stored with the generation read alongside the entries, not the one loaded at the start. If
    // the records changed in between, say from 7 to 8, the entries belong to 8 and must be filed
    // under it.
    slot.generation = seen;
    slot.simulationId = simulationId;
    slot.itemId = itemId;
    slot.subId = subId;
    slot.timeBits = timeBits;
    slot.simulationCount = *simulationCount;
    slot.entries = *storage;
    return storage;
}

STransform CGridManager::GetGridTransform(qint64 gridId) const
{
    // The shared pointer keeps the chain alive while its transform is read outside the mutex,
    // without counting as a use.
    ChainPtr chain;
    {
        QMutexLocker lock(&m_chainMutex);
        chain = m_chains.value(gridId);
    }
    return chain ? chain->transform->GetTransform() : STransform();
}

// Compares the grids at both ends of each entry with the first grid of the first entry. Fewer than
// two entries count as the same without looking at any transform.
bool CGridManager::HaveSameTransform(const GridEntryList &entries) const
{
    if (entries.size() < 2)
        return true;
    const STransform reference = GetGridTransform(qint64(entries[0].x));
    QString referenceDigest;
    // Equal matrices have equal digests; only differing ones need hashing.
    auto same = [&](qint64 id) {
        const STransform t = GetGridTransform(id);
        if (t.matrix == reference.matrix)
            return true;
        if (referenceDigest.isEmpty())
            referenceDigest = reference.ToHashString();
        return t.ToHashString() == referenceDigest;
    };
    // For entries (10, 12) and (14, 14) the reference is 10, so 12 is compared in the first round
    // and 14 once in the second.
    for (int e = 0; e < entries.size(); ++e) {
        const qint64 first = qint64(entries[e].x);
        const qint64 second = qint64(entries[e].y);
        if (e > 0 && !same(first))
            return false;
        if (second != first && !same(second))
            return false;
    }
    return true;
}

// An entry carries two grid ids in x and y, and z is passed on to CInterpGrid. Equal ids need a
// single grid. If the second grid has been released, the first is returned alone; if the first
// has, there is no result.
IGrid *CGridManager::AcquireEntryGrid(const DVector3D &entry, bool transformed)
{
    const qint64 a = qint64(entry.x);
    const qint64 b = qint64(entry.y);
    IGrid *first = AcquireChainGrid(a, transformed);
    if (!first)
        return nullptr;
    IGrid *second = a == b ? nullptr : AcquireChainGrid(b, transformed);
    if (!second)
        return first;
    return new CInterpGrid(first, second, entry.z);
}

// Entries whose grid is gone are left out, so positions in a pack need not match those in the
// list. With three entries, one lost gives a pack of two, two lost give the bare grid and three
// lost give null.
IGrid *CGridManager::BuildResult(const GridEntryList &entries, bool transformed)
{
    // A single block, the common case, needs no list.
    if (entries.size() == 1)
        return AcquireEntryGrid(entries.first(), transformed);
    QVector<IGrid *> result;
    result.reserve(entries.size());
    for (const DVector3D &entry : entries) {
        if (IGrid *grid = AcquireEntryGrid(entry, transformed))
            result.append(grid);
    }
    if (result.isEmpty())
        return nullptr;
    if (result.size() == 1)
        return result.first();
    return new CGridPack(result);
}

void CGridManager::CountWorkerLookup()
{
    // Relaxed is enough for a plain tally, since no other data is read on the strength of it.
    if (QThread::currentThread() != thread())
        m_workerLookups.fetch_add(1, std::memory_order_relaxed);
}

// Returns untransformed views while the blocks share one transform and transformed ones when they
// differ. For the same entries GetItemTransform complements this: it reports the shared transform
// in the first case and the default one in the second.
IGrid *CGridManager::GetGrid(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId,
                             const double &time)
{
    CountWorkerLookup();
    GridEntryList storage;
    int simulationCount = 0;
    const GridEntryList *found = LookUp(simulationId, itemId, subId, time, &storage, &simulationCount);
    // Lookups that find nothing happen in normal use (a view asking before a
    // load, a closed simulation): traces, not errors.
    if (!found) {
        CDebugLog::Instance()->Log(
            QStringLiteral("getGrid: simulation %1 NOT FOUND in list of %2").arg(simulationId).arg(simulationCount),
            kLookupTraceLevel);
        return nullptr;
    }
    if (found->isEmpty() && itemId == 1) {
        CDebugLog::Instance()->Log(QStringLiteral("getGrid: gridIdList EMPTY for simId=%1 itemId=%2 subId=%3 "
                                                  "time=%4, simListSize=%5")
                                       .arg(simulationId)
                                       .arg(itemId)
                                       .arg(subId)
                                       .arg(ShortestNumber(time))
                                       .arg(simulationCount),
                                   kLookupTraceLevel);
    }
    // A single block needs no copy of the list (nor a transform check).
    if (found->size() == 1) {
        // Copied because found may point into the thread's memo, where a later lookup could
        // overwrite it while the grid is being made ready.
        const DVector3D entry = found->first();
        return AcquireEntryGrid(entry, false);
    }
    const GridEntryList entries = *found;
    return BuildResult(entries, !HaveSameTransform(entries));
}

// Unlike GetGrid, uses the transformed views whether or not the blocks agree, and asks with a sub
// id of -1.
IGrid *CGridManager::GetItemGrid(const qint64 &simulationId, const qint64 &itemId, const double &time)
{
    CountWorkerLookup();
    GridEntryList storage;
    int simulationCount = 0;
    const GridEntryList *found = LookUp(simulationId, itemId, -1, time, &storage, &simulationCount);
    if (!found)
        return nullptr;
    if (found->size() == 1) {
        const DVector3D entry = found->first();
        return AcquireEntryGrid(entry, true);
    }
    const GridEntryList entries = *found;
    return BuildResult(entries, true);
}

// ------------------------------------------------------- item operations

void CGridManager::ForEachItemChain(qint64 simulationId, qint64 itemId, const std::function<void(SGridChain &)> &act)
{
    // The ids are copied under the record lock and visited without it. A chain released since then
    // is skipped, and the use held around act keeps the others from being destroyed while they are
    // changed. The chains are not made ready for this.
    const GridEntryList entries = EntriesOf(simulationId, itemId, -1, 0.0, true, nullptr, nullptr);
    for (const DVector3D &entry : entries) {
        if (const ChainPtr chain = PinChain(qint64(entry.x))) {
            act(*chain);
            DropUse(qint64(entry.x), false);
        }
    }
}

// No generation bump is needed: the memos keep grid ids, and the transforms are read from the
// chains on each call. Chains registered later start with the default transform again.
void CGridManager::SetItemTransform(const qint64 &simulationId, const qint64 &itemId, const STransform &transform)
{
    ForEachItemChain(simulationId, itemId,
                     [&transform](SGridChain &chain) { chain.transform->SetTransform(transform); });
}

STransform CGridManager::GetItemTransform(const qint64 &simulationId, const qint64 &itemId, const double &time)
{
    const GridEntryList entries = EntriesOf(simulationId, itemId, -1, time, false, nullptr, nullptr);
    if (entries.isEmpty() || !HaveSameTransform(entries))
        return STransform();
    return GetGridTransform(qint64(entries[0].x));
}

void CGridManager::ToggleItemFlip(const qint64 &simulationId, const qint64 &itemId, int axis)
{
    if (axis < 0 || axis > 2)
        return;
    ForEachItemChain(simulationId, itemId, [axis](SGridChain &chain) { chain.flip->ToggleMirror(axis); });
}

// The ids leave the records first and the registry second. A reader with an older list may still
// pin a chain in between, and ReleaseGrid then retires it instead of destroying it.
void CGridManager::RemoveItemGrids(const qint64 &simulationId, const qint64 &itemId, const qint64 &subId)
{
    QVector<qint64> released;
    {
        QWriteLocker lock(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        m_simulations[s].removeItemGrids(itemId, subId, &released);
        BumpGeneration();
    }
    ReleaseGrids(released);
}

// Reads the name from the base grid, which may mean creating the concrete grid first. False when
// the chain is no longer registered, leaving name untouched.
bool CGridManager::ResolveName(qint64 gridId, QString *name)
{
    const ChainPtr chain = PinChain(gridId);
    if (!chain)
        return false;
    MakeChainReady(*chain);
    *name = chain->flip->GetBaseGrid()->GetName();
    DropUse(gridId, false);
    return true;
}

QStringList CGridManager::GetItemGridNames(const qint64 &simulationId, const qint64 &itemId)
{
    // The ids in name order first; the names need the grids made ready,
    // which must not happen under the record lock.
    QVector<qint64> ids;
    {
        QReadLocker lock(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return {};
        // The callback gathers ids and leaves the names unset, since resolving them here would
        // create grids under the lock.
        m_simulations[s].getItemGridNames(itemId, [&ids](qint64 id, QString *) {
            ids.append(id);
            return true;
        });
    }
    QStringList names;
    for (qint64 id : qAsConst(ids)) {
        QString name;
        // A grid released since the ids were gathered yields an empty string, so the list keeps
        // one name per id in the same order.
        names.append(ResolveName(id, &name) ? name : QString());
    }
    return names;
}

// Runs in three steps: gather the ids under the read lock, read the names without a lock, because
// that may create grids, then retime under the write lock. Grids that retiming drops are released
// at the end.
void CGridManager::RetimeGrids(const qint64 &simulationId, const QStringList &fileNames,
                               const QVector<qint64> &timeCodes)
{
    QVector<qint64> ids;
    {
        QReadLocker lock(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        ids = m_simulations[s].allGridIds();
    }
    // Names are read with a use held, as any user would.
    QMap<qint64, QString> names;
    for (qint64 id : qAsConst(ids)) {
        if (IGrid *grid = AcquireFlippedGrid(id)) {
            names.insert(id, grid->GetName());
            grid->Dispose();
        }
    }

    QVector<qint64> released;
    {
        QWriteLocker lock(&m_recordLock);
        // Looked up again because the simulation may have moved or gone while the names were read.
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        m_simulations[s].retimeGrids(fileNames, timeCodes,
                                     [&names](qint64 id, QString *name) {
                                         const auto it = names.constFind(id);
                                         // A grid added after the ids were gathered, or released
                                         // before its name was read, has no name here and is
                                         // reported as unresolved.
                                         if (it == names.cend())
                                             return false;
                                         *name = it.value();
                                         return true;
                                     },
                                     &released);
        BumpGeneration();
    }
    ReleaseGrids(released);
}

// ------------------------------------------------------------ file caches

QString CGridManager::MakeStampedKey(const QString &fileName, qint64 first, qint64 second)
{
    // The separator keeps neighbouring parts apart: without it, numbers 1 and 23 would give the
    // same key as 12 and 3.
    const QChar separator(0x1F);
    return fileName + separator + QString::number(first) + separator + QString::number(second);
}

// Answers from the cache if the file still has the size and modification time noted when the entry
// was stored. On a miss the three outputs stay as they were, and an outdated entry remains until
// it is stored again or the caches are cleared.
bool CGridManager::FindStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 &firstValue,
                                    qint64 &secondValue, int &thirdValue) const
{
    SStampedEntry entry;
    {
        QMutexLocker lock(&m_stampedMutex);
        const auto it = m_stamped.constFind(MakeStampedKey(fileName, first, second));
        if (it == m_stamped.cend())
            return false;
        entry = it.value();
    }
    // The entry was copied out, so the disk is asked with the mutex free and a slow file system
    // does not block other threads.
    const QFileInfo info(fileName);
    if (!info.exists() || info.size() != entry.fileSize
        || info.lastModified().toMSecsSinceEpoch() != entry.modified)
        return false;
    firstValue = entry.first;
    secondValue = entry.second;
    thirdValue = entry.third;
    return true;
}

void CGridManager::StoreStampedEntry(const QString &fileName, qint64 first, qint64 second, qint64 firstValue,
                                     qint64 secondValue, int thirdValue)
{
    SStampedEntry entry;
    entry.first = firstValue;
    entry.second = secondValue;
    entry.third = thirdValue;
    const QFileInfo info(fileName);
    if (info.exists()) {
        entry.fileSize = info.size();
        entry.modified = info.lastModified().toMSecsSinceEpoch();
    }
    // Locked after the file has been examined, for the same reason as in FindStampedEntry.
    // Inserting replaces an earlier entry with the same key.
    QMutexLocker lock(&m_stampedMutex);
    m_stamped.insert(MakeStampedKey(fileName, first, second), entry);
}

// Drops cached file facts; registered and retired chains are not touched.
void CGridManager::ClearCaches()
{
    CGridFileCaches::Instance()->ClearCaches();
    QMutexLocker lock(&m_stampedMutex);
    m_stamped.clear();
}

// ------------------------------------------------------------ inspection

bool CGridManager::IsRegistered(qint64 gridId) const
{
    QMutexLocker lock(&m_chainMutex);
    return m_chains.contains(gridId);
}

// The pointer comes without a use, so it is good only while something else keeps the chain alive.
// GetTransformView works the same way.
CFlippedGrid *CGridManager::GetFlippedView(qint64 gridId) const
{
    QMutexLocker lock(&m_chainMutex);
    const ChainPtr chain = m_chains.value(gridId);
    return chain ? chain->flip.get() : nullptr;
}

CTransformGrid *CGridManager::GetTransformView(qint64 gridId) const
{
    QMutexLocker lock(&m_chainMutex);
    const ChainPtr chain = m_chains.value(gridId);
    return chain ? chain->transform.get() : nullptr;
}

int CGridManager::GetRetiredChainCount() const
{
    QMutexLocker lock(&m_chainMutex);
    // Includes chains with no uses left that were handed out uncounted, since those stay retired
    // until the manager is destroyed.
    return m_retired.size();
}

// Covers retired chains as well as registered ones. An unknown id gives 0, the same as an idle
// chain.
qint64 CGridManager::GetOutstandingUses(qint64 gridId) const
{
    QMutexLocker lock(&m_chainMutex);
    ChainPtr chain = m_chains.value(gridId);
    if (!chain)
        chain = m_retired.value(gridId);
    return chain ? chain->uses.load() : 0;
}

QVector<qint64> CGridManager::GetSimulationIds() const
{
    QReadLocker lock(&m_recordLock);
    return m_simulationIds;
}

// Returns a copy, so the caller can read it without the lock but does not see later changes. An
// unknown simulation gives an empty record.
CSimulationGrid CGridManager::GetSimulationRecord(qint64 simulationId) const
{
    QReadLocker lock(&m_recordLock);
    const int s = m_simulationIds.indexOf(simulationId);
    return s < 0 ? CSimulationGrid() : m_simulations[s];
}
