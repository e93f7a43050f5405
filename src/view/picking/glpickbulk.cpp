// Filing and clearing many picking primitives at once on the global thread
// pool. The first levels below a node are made up front; each item is routed
// through them to the subtree it falls into, the items are sorted stably by
// subtree, and the subtrees, which share nothing, are filled side by side.
// Every node ends with the same items in the same order as one Insert after
// another would leave, so picking answers alike for any number of threads.

#include "view/picking/glpicknode.h"

#include "core/parallelranges.h"

#include <vector>

namespace
{
// Levels shared out as subtrees: up to 3^5 of them (a byte names one), 2^5
// of any size.
constexpr int kSharedLevels = 5;
constexpr int kPaths = 243;
// Below this many items one Insert after another is quicker.
constexpr int kParallelItems = 65536;
constexpr qint64 kRouteChunk = 16384;

SGLPickNode *&Slot(SGLPickNode *node, int side)
{
    return side < 0 ? node->below : (side > 0 ? node->above : node->on);
}

int SideOf(double splitDistance)
{
    return splitDistance < 0.0 ? 0 : (splitDistance > 0.0 ? 2 : 1);
}
} // namespace

void SGLPickNode::InsertInOrder(const QVector<CGLItem *> &items)
{
    const qint64 count = items.size();
    if (count < kParallelItems || IsLeaf()) {
        for (CGLItem *item : items)
            Insert(item);
        return;
    }
    FileInOrder(items.constData(), Arena().ItemList(size_t(count)), count);
}

void SGLPickNode::FileInOrder(CGLItem *const *items, CGLItem **grouped, qint64 count)
{
    if (count < kParallelItems || IsLeaf()) {
        for (qint64 n = 0; n < count; ++n)
            Insert(items[n]);
        return;
    }

    // The shared levels, breadth first. A path is the sides taken (0 below,
    // 1 on, 2 above) in base 3, padded with 0 when it ends early at a leaf:
    // a leaf has no children, so no longer path shares its number.
    struct SMade
    {
        SGLPickNode *parent;
        SGLPickNode *node;
    };
    std::vector<SMade> made;
    std::vector<SGLPickNode *> upper;
    std::vector<SGLPickNode *> frontier;
    std::vector<int> frontierOfPath(kPaths, -1);
    std::vector<std::pair<SGLPickNode *, int>> level{{this, 0}};
    for (int l = 0; l < kSharedLevels; ++l) {
        std::vector<std::pair<SGLPickNode *, int>> next;
        int pad = 1;
        for (int m = l; m < kSharedLevels; ++m)
            pad *= 3;
        for (const auto &entry : level) {
            SGLPickNode *node = entry.first;
            if (node->IsLeaf()) {
                frontierOfPath[size_t(entry.second * pad)] = int(frontier.size());
                frontier.push_back(node);
                continue;
            }
            upper.push_back(node);
            for (int side = -1; side <= 1; ++side) {
                const bool existed = Slot(node, side) != nullptr;
                SGLPickNode *child = node->Child(double(side));
                if (!existed)
                    made.push_back({node, child});
                next.push_back({child, 3 * entry.second + side + 1});
            }
        }
        level.swap(next);
    }
    for (const auto &entry : level) {
        frontierOfPath[size_t(entry.second)] = int(frontier.size());
        frontier.push_back(entry.first);
    }
    const int subtrees = int(frontier.size());

    // Each chunk groups its items by subtree, keeping their order, in its
    // own stretch of grouped; starts holds where each group begins in the
    // chunk (subtrees + 1 entries per chunk). Chunks copy their items first,
    // so grouped may be items itself.
    const qint64 chunks = (count + kRouteChunk - 1) / kRouteChunk;
    const size_t stride = size_t(subtrees) + 1;
    std::vector<qint64> starts(size_t(chunks) * stride, 0);
    ForEachRange(count, kRouteChunk, [&](qint64 begin, qint64 end) {
        const std::vector<CGLItem *> chunkItems(items + begin, items + end);
        std::vector<quint8> subtreeOf(chunkItems.size());
        qint64 *start = starts.data() + size_t(begin / kRouteChunk) * stride;
        for (size_t k = 0; k < chunkItems.size(); ++k) {
            const CGLItem *item = chunkItems[k];
            const SGLPickNode *node = this;
            int path = 0;
            int l = 0;
            for (; l < kSharedLevels && !node->IsLeaf(); ++l) {
                const int side = SideOf(item->SplitDistance(int(node->splitAxis), node->splitValue));
                path = 3 * path + side;
                node = side == 0 ? node->below : (side == 2 ? node->above : node->on);
            }
            for (; l < kSharedLevels; ++l)
                path *= 3;
            const int subtree = frontierOfPath[size_t(path)];
            subtreeOf[k] = quint8(subtree);
            ++start[subtree + 1];
        }
        for (int s = 0; s < subtrees; ++s)
            start[s + 1] += start[s];
        std::vector<qint64> at(start, start + subtrees);
        for (size_t k = 0; k < chunkItems.size(); ++k)
            grouped[begin + at[subtreeOf[k]]++] = chunkItems[k];
    });

    std::vector<int> filled;
    for (int s = 0; s < subtrees; ++s) {
        for (qint64 c = 0; c < chunks; ++c) {
            const qint64 *start = starts.data() + size_t(c) * stride;
            if (start[s + 1] > start[s]) {
                filled.push_back(s);
                break;
            }
        }
    }
    ForEachRange(qint64(filled.size()), 1, [&](qint64 begin, qint64 end) {
        for (qint64 f = begin; f < end; ++f) {
            const int s = filled[size_t(f)];
            SGLPickNode *root = frontier[size_t(s)];
            for (qint64 c = 0; c < chunks; ++c) {
                const qint64 *start = starts.data() + size_t(c) * stride;
                CGLItem *const *chunkItems = grouped + c * kRouteChunk;
                for (qint64 n = start[s]; n < start[s + 1]; ++n)
                    root->Insert(chunkItems[n]);
            }
        }
    });

    // The shared levels learn what passed through them from their children,
    // deepest first; what no item reached goes again.
    for (auto node = upper.rbegin(); node != upper.rend(); ++node) {
        for (const SGLPickNode *child : {(*node)->below, (*node)->on, (*node)->above}) {
            if (!child)
                continue;
            (*node)->allHidden = (*node)->allHidden && child->allHidden;
            (*node)->typeMask |= child->typeMask;
        }
    }
    for (auto entry = made.rbegin(); entry != made.rend(); ++entry) {
        if (entry->node->typeMask != 0)
            continue;
        for (int side = -1; side <= 1; ++side) {
            if (Slot(entry->parent, side) == entry->node)
                Slot(entry->parent, side) = nullptr;
        }
        delete entry->node;
    }
}

void SGLPickNode::ClearInParallel()
{
    // Subtrees a few levels down are deleted side by side, the rest here.
    std::vector<SGLPickNode *> level{this};
    std::vector<SGLPickNode *> detached;
    for (int l = 0; l < 3 && !level.empty(); ++l) {
        std::vector<SGLPickNode *> next;
        for (SGLPickNode *node : level) {
            for (int side = -1; side <= 1; ++side) {
                SGLPickNode *&child = Slot(node, side);
                if (!child)
                    continue;
                if (l == 2) {
                    detached.push_back(child);
                    child = nullptr;
                } else {
                    next.push_back(child);
                }
            }
        }
        level.swap(next);
    }
    ForEachRange(qint64(detached.size()), 1, [&](qint64 begin, qint64 end) {
        for (qint64 n = begin; n < end; ++n)
            delete detached[size_t(n)];
    });
    Clear();
}
