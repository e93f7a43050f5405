#pragma once
// Block storage for the picking primitives of one tree: a prepare files
// hundreds of thousands of them, and placing them in large blocks that are
// released together costs a fraction of one heap object each.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class CGLItem;
class CGLPoint;
class CGLLine;
class CGLTriangle;

class CGLItemArena
{
public:
    CGLItemArena() = default;
    CGLItemArena(const CGLItemArena &) = delete;
    CGLItemArena &operator=(const CGLItemArena &) = delete;

    // Places items for one thread; each thread making items has its own.
    class CWriter
    {
    public:
        explicit CWriter(CGLItemArena &arena) : m_arena(arena) {}

        template <class Item, class... Args>
        Item *New(Args &&...args)
        {
            // Items are dropped with their blocks, never destroyed one by
            // one: only the kinds that hold plain values may live here.
            static_assert(std::is_same<Item, CGLPoint>::value || std::is_same<Item, CGLLine>::value ||
                              std::is_same<Item, CGLTriangle>::value,
                          "only the plain picking primitives live in an arena");
            Item *item = new (Allocate(sizeof(Item))) Item(std::forward<Args>(args)...);
            MarkPooled(item);
            return item;
        }

    private:
        void *Allocate(std::size_t size);
        static void MarkPooled(CGLItem *item);

        CGLItemArena &m_arena;
        char *m_next = nullptr;
        char *m_end = nullptr;
    };

    // Forgets every item. The blocks the last fill used are kept for the
    // next one, which then writes to memory already mapped (fresh pages
    // cost more than the items); any beyond that are freed, so a shrinking
    // surface gives its memory back.
    void Reset();

    // A list of count item pointers for a bulk fill to write and file, kept
    // from one fill to the next like the blocks, so a refill neither clears
    // nor maps it afresh. Its contents are undefined; one fill at a time.
    CGLItem **ItemList(std::size_t count);

private:
    static constexpr std::size_t kBlockSize = 256 * 1024;

    char *TakeBlock();

    std::mutex m_mutex;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::unique_ptr<CGLItem *[]> m_itemList;
    std::size_t m_itemListSize = 0;
};
