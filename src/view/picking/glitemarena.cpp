/*
 * Writers take whole blocks under the lock and cut aligned slots from them without it, so threads
 * filling one tree meet only when a block runs out. Reset rewinds to the first block, after which
 * earlier items must not be used.
 */
#include "view/picking/glitemarena.h"

#include "view/picking/glpicknode.h"

namespace
{
constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t Aligned(std::size_t size)
{
    // Rounds up to a multiple of a power of two: with 16, 40 becomes 55 & ~15 = 48.
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}
} // namespace

void *CGLItemArena::CWriter::Allocate(std::size_t size)
{
    const std::size_t needed = Aligned(size);
    if (m_next == nullptr || std::size_t(m_end - m_next) < needed) {
        m_next = m_arena.TakeBlock();
        m_end = m_next + kBlockSize;
    }
    void *slot = m_next;
    m_next += needed;
    return slot;
}

void CGLItemArena::CWriter::MarkPooled(CGLItem *item)
{
    // The tree's Clear deletes items without this mark, which would be fatal for a slot inside a
    // block.
    item->m_pooled = true;
}

char *CGLItemArena::TakeBlock()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_used == m_blocks.size())
        m_blocks.emplace_back(new char[kBlockSize]);
    return m_blocks[m_used++].get();
}

void CGLItemArena::Reset()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A clear of an already empty tree keeps what the last fill needed.
    if (m_used > 0)
        m_blocks.resize(m_used);
    m_used = 0;
}

CGLItem **CGLItemArena::ItemList(std::size_t count)
{
    // Much smaller fills give the memory back, as the blocks do.
    if (count > m_itemListSize || count < m_itemListSize / 4) {
        // Freed first, so the old and new lists never take memory together.
        m_itemList.reset();
        m_itemList.reset(new CGLItem *[count > 0 ? count : 1]);
        m_itemListSize = count;
    }
    return m_itemList.get();
}
