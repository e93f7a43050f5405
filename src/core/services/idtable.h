#pragma once
// Values under positive 64-bit ids that are mostly handed out in increasing
// order (the memory manager's items, the solution manager's solutions): one
// array sorted by id, searched by halving. A large run registers tens of
// thousands of entries; an array costs the id and the value per entry where
// a tree costs a heap node each. A removed entry keeps its place, marked by
// its negated id, until removed ones make up half of the array.

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

template <typename V>
class TIdTable
{
public:
    // Adds the value under id, or replaces the value the id has.
    void Insert(qint64 id, V value)
    {
        Q_ASSERT(id > 0);
        if (m_entries.empty() || Live(m_entries.back().id) < id) {
            m_entries.push_back({id, std::move(value)});
            return;
        }
        const auto it = LowerBound(id);
        if (it != m_entries.end() && Live(it->id) == id) {
            if (it->id < 0) {
                it->id = id;
                --m_removed;
            }
            it->value = std::move(value);
            return;
        }
        m_entries.insert(it, {id, std::move(value)});
    }

    // The value of the id; null when it has none.
    V *Find(qint64 id)
    {
        if (id <= 0)
            return nullptr;
        const auto it = LowerBound(id);
        return it != m_entries.end() && it->id == id ? &it->value : nullptr;
    }
    const V *Find(qint64 id) const { return const_cast<TIdTable *>(this)->Find(id); }

    // False when the id has no value.
    bool Erase(qint64 id)
    {
        if (id <= 0)
            return false;
        const auto it = LowerBound(id);
        if (it == m_entries.end() || it->id != id)
            return false;
        it->id = -id;
        it->value = V();
        ++m_removed;
        if (m_removed == qint64(m_entries.size())) {
            Clear();
        } else if (2 * m_removed > qint64(m_entries.size())) {
            m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                           [](const SEntry &e) { return e.id < 0; }),
                            m_entries.end());
            m_removed = 0;
        }
        return true;
    }

    qint64 Size() const { return qint64(m_entries.size()) - m_removed; }
    bool IsEmpty() const { return Size() == 0; }
    // Frees the array too.
    void Clear()
    {
        std::vector<SEntry>().swap(m_entries);
        m_removed = 0;
    }
    void Swap(TIdTable &other) noexcept
    {
        m_entries.swap(other.m_entries);
        std::swap(m_removed, other.m_removed);
    }

    // Calls f(id, value) for every entry in increasing id order. f must not
    // insert or erase.
    template <typename F>
    void ForEach(F f)
    {
        for (SEntry &e : m_entries) {
            if (e.id > 0)
                f(e.id, e.value);
        }
    }
    template <typename F>
    void ForEach(F f) const
    {
        for (const SEntry &e : m_entries) {
            if (e.id > 0)
                f(e.id, e.value);
        }
    }

private:
    struct SEntry
    {
        qint64 id;
        V value;
    };
    static qint64 Live(qint64 id) { return id < 0 ? -id : id; }
    typename std::vector<SEntry>::iterator LowerBound(qint64 id)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                [](const SEntry &e, qint64 key) { return Live(e.id) < key; });
    }

    std::vector<SEntry> m_entries;
    qint64 m_removed = 0;
};
