#pragma once
// Memory items: objects whose bulk data the memory manager loads on demand
// and may unload again when memory runs short.

#include <QVector>
#include <QtGlobal>

#include <atomic>
#include <memory>

// Hands an object back to the manager that handed it out.
class IDisposable
{
public:
    virtual void Dispose() = 0;

protected:
    ~IDisposable() = default;
};

// Disposes every non-null element and empties the list. The walk runs over a
// copy, so a Dispose that removes its own object from the list is safe.
template <typename T>
void DisposeAll(QVector<T *> &list)
{
    const QVector<T *> elements = list;
    for (T *element : elements) {
        if (element)
            element->Dispose();
    }
    list.clear();
}

// Load status of memory items and of their readers.
enum LoadStatus_e : int
{
    LoadStatusLoaded = 0,      // loaded, already loaded, or nothing to load
    LoadStatusOutOfMemory = 2, // allocation failed; worth retrying after freeing memory
    LoadStatusFailed = 3,      // unreadable or mismatching data; never retried
};

// Load state of an item: whether loading is still worth trying.
enum ItemState_e : int
{
    ItemStateFailed = 3,   // a load failed; the item is never loaded again
    ItemStateUsable = 6,   // no load has failed
};

// An item's use count and use stamp, and the mark the memory manager sets
// while it decides whether to unload the item. Atomic, so that a holder of a
// registered item can take and give back uses without the manager's lock. A
// cache line of its own: threads that count uses there would otherwise slow
// down every call on the item (its virtual table pointers share the line).
// Items keep it apart from themselves, so that the alignment does not pad
// every item.
struct alignas(64) SMemoryItemUse
{
    std::atomic<qint64> count{0};
    std::atomic<qint64> stamp{0};
    std::atomic<bool> unloadMark{false};

    SMemoryItemUse() = default;
    // Copies the values; a copied item is not being unloaded.
    SMemoryItemUse(const SMemoryItemUse &other) : count(other.count.load()), stamp(other.stamp.load()) {}
    SMemoryItemUse &operator=(const SMemoryItemUse &other)
    {
        count.store(other.count.load());
        stamp.store(other.stamp.load());
        return *this;
    }
};

// What the memory manager needs of an item. Items are never deleted through
// this interface; their owners delete them through their own class.
class IMemoryItem
{
public:
    virtual qint64 GetId() const = 0;
    virtual void SetId(qint64 id) = 0;
    virtual void SetLoadedOnce(bool loadedOnce) = 0;
    virtual bool WasLoadedOnce() const = 0;
    virtual int GetState() const = 0;
    virtual void SetState(int state) = 0;
    // Bytes the item's data hold now.
    virtual qint64 GetMemorySize() const = 0;
    // Bytes the item's data hold when fully loaded.
    virtual qint64 GetFullSize() const = 0;
    // Loads the data; returns a LoadStatus_e.
    virtual int Load() = 0;
    virtual void Unload() = 0;
    // Taking a use changes the bookkeeping, not the item: const items too.
    virtual SMemoryItemUse &UseState() const = 0;
    void SetUseCount(qint64 count) { UseState().count.store(count); }
    qint64 GetUseCount() const { return UseState().count.load(); }
    void SetUseStamp(qint64 stamp) { UseState().stamp.store(stamp); }
    qint64 GetUseStamp() const { return UseState().stamp.load(); }

protected:
    ~IMemoryItem() = default;
};

// Base implementation: the bookkeeping fields and a Load that fails. Derived
// classes compute their sizes and load and unload their own arrays.
class CMemoryItem : public IMemoryItem
{
public:
    qint64 GetId() const override { return m_id; }
    void SetId(qint64 id) override { m_id = id; }
    void SetLoadedOnce(bool loadedOnce) override { m_loadedOnce = loadedOnce; }
    bool WasLoadedOnce() const override { return m_loadedOnce; }
    int GetState() const override { return m_state; }
    void SetState(int state) override { m_state = state; }
    // Nothing sets the sizes of the base: items that hold data compute theirs.
    qint64 GetMemorySize() const override { return 0; }
    qint64 GetFullSize() const override { return 0; }
    int Load() override { return LoadStatusFailed; }
    void Unload() override {}
    // Made on first use: most items (file-backed proxies, views) are never
    // counted, and a large run has tens of thousands of them.
    SMemoryItemUse &UseState() const override
    {
        SMemoryItemUse *use = m_use.load(std::memory_order_acquire);
        if (use)
            return *use;
        auto made = std::make_unique<SMemoryItemUse>();
        if (m_use.compare_exchange_strong(use, made.get(), std::memory_order_acq_rel))
            return *made.release();
        return *use;
    }

protected:
    CMemoryItem() = default;
    ~CMemoryItem() { delete m_use.load(); }
    // Copies the values and the use values; a copied item is not being unloaded.
    CMemoryItem(const CMemoryItem &other)
        : m_id(other.m_id), m_loadedOnce(other.m_loadedOnce), m_state(other.m_state)
    {
        if (const SMemoryItemUse *use = other.m_use.load(std::memory_order_acquire))
            m_use.store(new SMemoryItemUse(*use));
    }
    CMemoryItem &operator=(const CMemoryItem &other)
    {
        if (this == &other)
            return *this;
        m_id = other.m_id;
        m_loadedOnce = other.m_loadedOnce;
        m_state = other.m_state;
        if (const SMemoryItemUse *use = other.m_use.load(std::memory_order_acquire))
            UseState() = *use;
        else if (SMemoryItemUse *own = m_use.load(std::memory_order_acquire))
            *own = SMemoryItemUse();
        return *this;
    }

private:
    qint64 m_id = -1;
    bool m_loadedOnce = false;
    int m_state = ItemStateUsable;
    // Owned; published once, freed with the item.
    mutable std::atomic<SMemoryItemUse *> m_use{nullptr};
};
