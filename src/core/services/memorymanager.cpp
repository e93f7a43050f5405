#include "core/services/memorymanager.h"

#include "core/debuglog.h"
#include "core/services/preferences.h"
#include "core/services/systemmemory.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <deque>
#include <numeric>

namespace
{
// Constructed before main like the other process-wide managers.
CMemoryManager *const s_instance = CMemoryManager::Instance();

void Trace(const QString &message)
{
    CDebugLog::Instance()->Log(message, 2, true, true);
}

// Counts, for every position, the earlier elements with a strictly greater value.
QVector<qint64> GreaterBefore(const QVector<qint64> &values)
{
    QVector<qint64> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const int ranks = sorted.size();
    QVector<qint64> tree(ranks + 1, 0); // Fenwick tree of counts per rank
    QVector<qint64> result(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const int rank = int(std::lower_bound(sorted.begin(), sorted.end(), values[i]) - sorted.begin()) + 1;
        qint64 atMost = 0;
        for (int r = rank; r > 0; r -= r & -r)
            atMost += tree[r];
        result[i] = i - atMost;
        for (int r = rank; r <= ranks; r += r & -r)
            ++tree[r];
    }
    return result;
}
} // namespace

CMemoryManager::CMemoryManager(qint64 renumberLimit, QObject *parent)
    : QObject(parent), m_renumberLimit(renumberLimit)
{
}

CMemoryManager::~CMemoryManager() = default;

CMemoryManager *CMemoryManager::Instance()
{
    static CMemoryManager manager;
    return &manager;
}

IMemoryItem *CMemoryManager::ItemOf(qint64 id) const
{
    IMemoryItem *const *item = m_items.Find(id);
    return item ? *item : nullptr;
}

void CMemoryManager::RegisterItem(IMemoryItem *item)
{
    if (!item)
        return;
    QMutexLocker locker(&m_mutex);
    const qint64 id = m_nextId++;
    m_items.Insert(id, item);
    item->SetId(id);
}

void CMemoryManager::UnregisterItem(IMemoryItem *item)
{
    if (!item)
        return;
    QMutexLocker locker(&m_mutex);
    IMemoryItem *const *registered = m_items.Find(item->GetId());
    // Only a registered item's bytes are in the total; a second unregister
    // must not subtract them again.
    if (!registered || *registered != item)
        return;
    m_items.Erase(item->GetId());
    m_total -= item->GetMemorySize();
}

IMemoryItem *CMemoryManager::GetItem(qint64 id, bool acquire)
{
    QMutexLocker locker(&m_mutex);
    IMemoryItem *item = ItemOf(id);
    if (item && acquire) {
        item->UseState().count.fetch_add(1);
        item->SetUseStamp(m_stampCounter++);
    }
    return item;
}

void CMemoryManager::AcquireItem(qint64 id)
{
    {
        QMutexLocker locker(&m_mutex);
        IMemoryItem *item = ItemOf(id);
        if (!item)
            return;
        item->UseState().count.fetch_add(1);
        item->SetUseStamp(m_stampCounter++);
    }
    RenumberIfDue();
}

void CMemoryManager::AcquireHeldItem(IMemoryItem *item)
{
    if (!item)
        return;
    SMemoryItemUse &use = item->UseState();
    // Count first, then look at the mark; an unloading pass marks first, then
    // reads the count. So either the pass sees this use, or this sees the mark.
    use.count.fetch_add(1);
    if (use.unloadMark.load()) {
        // The pass may have read the count before this use: it holds the
        // mutex until it is done with the item.
        QMutexLocker locker(&m_mutex);
    }
    StampUse(item);
    RenumberIfDue();
}

void CMemoryManager::StampUse(IMemoryItem *item)
{
    const quint64 before = m_renumbering.load();
    if (before % 2 == 0) {
        // Stamps are only compared under the mutex: no ordering needed.
        item->UseState().stamp.store(m_stampCounter++, std::memory_order_relaxed);
        if (m_renumbering.load() == before)
            return;
    }
    // A renumbering overlapped: a stamp from before it would make the item
    // look newer than every other. Take one after it.
    QMutexLocker locker(&m_mutex);
    item->SetUseStamp(m_stampCounter++);
}

void CMemoryManager::RenumberIfDue()
{
    if (m_stampCounter.load() < m_renumberLimit)
        return;
    QMutexLocker locker(&m_mutex);
    // Another thread may have renumbered while this one waited.
    if (m_stampCounter.load() < m_renumberLimit)
        return;
    ++m_renumbering;
    m_items.ForEach([](qint64, IMemoryItem *item) {
        if (item)
            item->SetUseStamp(1);
    });
    m_stampCounter = 2;
    ++m_renumbering;
}

void CMemoryManager::ReleaseItem(qint64 id)
{
    QMutexLocker locker(&m_mutex);
    if (IMemoryItem *item = ItemOf(id))
        item->UseState().count.fetch_sub(1);
}

void CMemoryManager::ReleaseHeldItem(IMemoryItem *item)
{
    if (item)
        item->UseState().count.fetch_sub(1);
}

qint64 CMemoryManager::GetUseCount(qint64 id)
{
    QMutexLocker locker(&m_mutex);
    IMemoryItem *item = ItemOf(id);
    return item ? item->GetUseCount() : 0;
}

void CMemoryManager::AddToTotal(qint64 delta)
{
    if (delta == 0)
        return;
    QMutexLocker locker(&m_mutex);
    m_total = std::max<qint64>(0, m_total.load() + delta);
}

qint64 CMemoryManager::MemoryLimit()
{
    return CPreferences::Instance()->GetInt64(QStringLiteral("Data.MemoryLimitByte"), 0);
}

bool CMemoryManager::IsLoading(const IMemoryItem *item) const
{
    const std::lock_guard<std::mutex> locker(m_loadingMutex);
    return m_loading.contains(item);
}

int CMemoryManager::LoadItem(IMemoryItem *item)
{
    if (!item)
        return LoadStatusFailed;

    // One load of an item at a time: a second caller waits and then finds
    // the data loaded, so the bytes are counted once. The item enters the
    // loading set under the manager's mutex too: an unloading pass checks
    // the set and unloads under that mutex, so it never unloads an item
    // between a load's first look at its size and the load's count.
    for (;;) {
        {
            std::unique_lock<std::mutex> waiting(m_loadingMutex);
            m_loadingDone.wait(waiting, [this, item] { return !m_loading.contains(item); });
        }
        QMutexLocker locker(&m_mutex);
        const std::lock_guard<std::mutex> loading(m_loadingMutex);
        if (!m_loading.contains(item)) {
            m_loading.insert(item);
            break;
        }
    }
    struct SLoadingGuard
    {
        CMemoryManager *manager;
        IMemoryItem *item;
        ~SLoadingGuard()
        {
            {
                const std::lock_guard<std::mutex> locker(manager->m_loadingMutex);
                manager->m_loading.remove(item);
            }
            manager->m_loadingDone.notify_all();
        }
    } guard{this, item};

    if (item->GetState() == ItemStateFailed)
        return LoadStatusFailed;
    qint64 full = item->GetFullSize();
    if (full == 0)
        return LoadStatusLoaded;

    const qint64 limit = MemoryLimit();
    if (limit != 0 && m_total.load() > limit) {
        Trace(QStringLiteral("Memory Manager - Memory exceeded capacity"));
        QMutexLocker locker(&m_mutex);
        FreeMemoryLocked(m_total.load() - limit);
    }

    const qint64 sizeBefore = item->GetMemorySize();
    int status = item->Load();

    if (status == LoadStatusOutOfMemory) {
        Trace(QStringLiteral("Memory Manager - Try to free memory0"));
        QMutexLocker locker(&m_mutex);
        full = item->GetFullSize();
        Trace(QStringLiteral("Memory Manager - Try to free memory1 %1").arg(full));
        do {
            if (FreeMemoryLocked(full) <= 0)
                break;
            status = item->Load();
        } while (status == LoadStatusOutOfMemory);
        Trace(QStringLiteral("Memory Manager - Try to free memory2"));
        if (status == LoadStatusLoaded)
            FreeMemoryLocked(full);
        Trace(QStringLiteral("Memory Manager - Try to free memory3"));
    }

    if (!item->WasLoadedOnce()) {
        item->SetLoadedOnce(true);
        emit MemoryItemLoaded(item, status);
    }
    if (status == LoadStatusFailed)
        item->SetState(ItemStateFailed);

    // Count what this load added, not the item's whole size: the data may
    // have been partly there before.
    QMutexLocker locker(&m_mutex);
    m_total += item->GetMemorySize() - sizeBefore;
    return status;
}

bool CMemoryManager::FreeMemory(qint64 bytes, bool lock)
{
    if (lock)
        m_mutex.lock();
    const qint64 freed = FreeMemoryLocked(bytes);
    if (lock)
        m_mutex.unlock();
    return freed > 0;
}

qint64 CMemoryManager::FreeMemoryLocked(qint64 bytes)
{
    if (bytes <= 0)
        return 0;

    struct SCandidate
    {
        qint64 id;
        IMemoryItem *item;
    };
    QVector<SCandidate> candidates;
    QVector<qint64> stamps;
    m_items.ForEach([&](qint64 id, IMemoryItem *item) {
        if (!item || item->GetUseCount() != 0 || item->GetMemorySize() == 0 || IsLoading(item))
            return;
        candidates.append({id, item});
        stamps.append(item->GetUseStamp());
    });
    if (candidates.isEmpty())
        return 0;

    // Ordering many candidates takes a while; other threads may use the
    // manager meanwhile, so each candidate is checked again before unloading.
    m_mutex.unlock();
    const QVector<int> order = UnloadOrder(stamps);
    m_mutex.lock();

    qint64 freed = 0;
    for (int position : order) {
        if (freed >= bytes)
            break;
        const SCandidate &candidate = candidates.at(position);
        IMemoryItem *item = candidate.item;
        // Ids are never reused, so an id still mapped to the same pointer is
        // the same live item.
        if (ItemOf(candidate.id) != item || IsLoading(item))
            continue;
        qint64 size = 0;
        UnloadIfIdle(item, false, &size);
        freed += size;
    }
    m_total -= freed;
    return freed;
}

bool CMemoryManager::UnloadIfIdle(IMemoryItem *item, bool evenIfEmpty, qint64 *freed)
{
    SMemoryItemUse &use = item->UseState();
    // Mark first, then read the count (see AcquireHeldItem).
    use.unloadMark.store(true);
    const bool idle = use.count.load() == 0;
    if (idle) {
        *freed = item->GetMemorySize();
        if (*freed != 0 || evenIfEmpty)
            item->Unload();
    }
    use.unloadMark.store(false);
    return idle;
}

bool CMemoryManager::UnloadFromTotalIfIdle(IMemoryItem *item, bool evenIfEmpty)
{
    if (IsLoading(item))
        return true;
    qint64 freed = 0;
    if (!UnloadIfIdle(item, evenIfEmpty, &freed))
        return false;
    m_total -= freed;
    return true;
}

void CMemoryManager::UnloadUnused()
{
    QMutexLocker locker(&m_mutex);
    m_items.ForEach([this](qint64, IMemoryItem *item) {
        if (item && !UnloadFromTotalIfIdle(item, true))
            qDebug() << static_cast<const void *>(item) << item->GetUseCount();
    });
    for (IDataCacheOwner *owner : qAsConst(m_cacheOwners))
        owner->ClearDataCaches();
}

void CMemoryManager::UnloadIdleItems(const QVector<qint64> &ids)
{
    QMutexLocker locker(&m_mutex);
    for (const qint64 id : ids) {
        if (IMemoryItem *item = ItemOf(id))
            UnloadFromTotalIfIdle(item, false);
    }
}

IVector3D CMemoryManager::GetMemoryStatus() const
{
    const SSystemMemory machine = SystemMemory::Query();
    return IVector3D(machine.total, machine.available, m_total.load());
}

void CMemoryManager::ClearDataCaches()
{
    QVector<IDataCacheOwner *> owners;
    {
        QMutexLocker locker(&m_mutex);
        owners = m_cacheOwners;
    }
    for (IDataCacheOwner *owner : qAsConst(owners))
        owner->ClearDataCaches();
}

void CMemoryManager::AddCacheOwner(IDataCacheOwner *owner)
{
    QMutexLocker locker(&m_mutex);
    if (owner && !m_cacheOwners.contains(owner))
        m_cacheOwners.append(owner);
}

void CMemoryManager::RemoveCacheOwner(IDataCacheOwner *owner)
{
    QMutexLocker locker(&m_mutex);
    m_cacheOwners.removeAll(owner);
}

QVector<int> CMemoryManager::UnloadOrder(const QVector<qint64> &stamps)
{
    // The order is that of n passes of an exchange sort which swaps
    // neighbours when the later stamp is less than or equal to the earlier
    // one, computed in O(n log n) for the usual case. Two facts make that
    // possible: equal stamps end up sorted together, and inside a group of
    // equal stamps each pass only moves the group's first element behind the
    // group members that precede the group's first larger element. The number
    // of those members before pass t is the number of group members before
    // the (t+1)-th larger element of the input (all of them from then on).
    const int n = stamps.size();
    QVector<int> byValue(n);
    std::iota(byValue.begin(), byValue.end(), 0);
    std::stable_sort(byValue.begin(), byValue.end(),
                     [&stamps](int a, int b) { return stamps[a] < stamps[b]; });

    QVector<qint64> greaterBefore;
    QVector<int> order;
    order.reserve(n);
    std::deque<int> group;
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && stamps[byValue[end]] == stamps[byValue[start]])
            ++end;
        const int size = end - start;
        if (size == 1) {
            order.append(byValue[start]);
            start = end;
            continue;
        }
        if (greaterBefore.isEmpty())
            greaterBefore = GreaterBefore(stamps);
        const qint64 greater = n - end; // elements with a larger stamp
        group.clear();
        for (int j = 0; j < size; ++j) {
            const int member = byValue[start + j];
            group.push_back(member);
            const qint64 next = j + 1 < size ? greaterBefore[byValue[start + j + 1]] : greater;
            qint64 turns = (next - greaterBefore[member]) % (j + 1);
            for (; turns > 0; --turns) {
                group.push_back(group.front());
                group.pop_front();
            }
        }
        for (qint64 turns = (n - greater) % size; turns > 0; --turns) {
            group.push_back(group.front());
            group.pop_front();
        }
        for (int member : group)
            order.append(member);
        start = end;
    }
    return order;
}
