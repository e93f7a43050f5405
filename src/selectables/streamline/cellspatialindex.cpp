/*
 * Computes a bounding box for each cell of an unstructured grid, sorts the cells along a Morton
 * curve and packs them into a tree of boxes, so that a point search can drop whole branches whose
 * box misses the point. FindUnstructuredGridItem puts a grid into the index, Build then fills the
 * boxes and calls BuildTree, and until that has run a search finds nothing. The loops over cells
 * and leaves run in parallel on fixed ranges that write separate slots, so they take no lock. The
 * index keeps the grid until its destructor hands it back.
 */
#include "selectables/streamline/cellspatialindex.h"

#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgrid.h"
#include "core/parallelranges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Both the cells in a leaf and the children of an inner node.
constexpr quint32 kFanOut = 16;
constexpr qint64 kLargest32 = 0xFFFFFFFFLL;

// Inside out, so that growing it by a real box gives exactly that box, and no point passes the
// bounds test while it is still empty.
const SCellBox kEmptyBox{{1e30, 1e30, 1e30, -1e30, -1e30, -1e30}};

void Grow(SCellBox &box, const SCellBox &other)
{
    for (int a = 0; a < 3; ++a) {
        box.bounds[a] = std::min(box.bounds[a], other.bounds[a]);
        box.bounds[a + 3] = std::max(box.bounds[a + 3], other.bounds[a + 3]);
    }
}

// Spreads the low 21 bits of v to every third bit.
quint64 Spread(quint64 v)
{
    // Each step halves the groups of bits and moves them apart, until two zero bits follow each
    // one: 5 (binary 101) has bits 0 and 2, which land on 0 and 6, giving 65.
    v &= 0x1FFFFF;
    v = (v | v << 32) & 0x1F00000000FFFFULL;
    v = (v | v << 16) & 0x1F0000FF0000FFULL;
    v = (v | v << 8) & 0x100F00F00F00F00FULL;
    v = (v | v << 4) & 0x10C30C30C30C30C3ULL;
    v = (v | v << 2) & 0x1249249249249249ULL;
    return v;
}

// Truncated towards zero; only the low 21 bits count. Values no integer holds give 0.
quint32 Quantize(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0
    // instead of reaching the integer cast.
    if (!(std::fabs(v) < 4.0e18))
        return 0;
    return quint32(quint64(qint64(v)) & 0x1FFFFF);
}

// Cells a worker takes at a time: large enough to hide the hand-out,
// small enough to balance a loaded core.
constexpr qint64 kChunk = qint64(1) << 16;

struct SCodedCell
{
    quint64 code;
    quint32 cell;
};

// Sorts by code, unsigned and stable, eight bits a pass; each pass counts
// and scatters chunk by chunk in parallel, every chunk writing behind the
// chunks before it.
void SortByCode(TLargeVector<SCodedCell> &coded)
{
    const qint64 n = qint64(coded.size());
    const qint64 chunks = (n + kChunk - 1) / kChunk;
    TLargeVector<SCodedCell> scratch;
    scratch.resize(size_t(n));
    std::vector<std::array<qint64, 256>> offsets(static_cast<size_t>(chunks));
    for (int shift = 0; shift < 64; shift += 8) {
        // The chunk's table is found from begin / kChunk, so ranges must start at multiples of
        // kChunk here and in the scatter below.
        ForEachRange(n, kChunk, [&](qint64 begin, qint64 end) {
            std::array<qint64, 256> &counts = offsets[size_t(begin / kChunk)];
            counts.fill(0);
            for (qint64 p = begin; p < end; ++p)
                ++counts[(coded[size_t(p)].code >> shift) & 0xFF];
        });
        // Turns the counts into start positions, byte value first and chunk second. If two chunks
        // hold byte 0 three and two times and byte 1 once and four times, byte 0 starts at 0 and
        // 3, byte 1 at 5 and 6.
        qint64 running = 0;
        bool constant = false;
        for (int b = 0; b < 256 && !constant; ++b) {
            const qint64 first = running;
            for (std::array<qint64, 256> &counts : offsets) {
                const qint64 count = counts[size_t(b)];
                counts[size_t(b)] = running;
                running += count;
            }
            constant = running - first == n;
        }
        // A byte that is the same in every code changes nothing.
        if (constant)
            continue;
        // The start positions give each chunk its own slots for each byte value, so the chunks can
        // write at once. Reading a chunk front to back keeps equal bytes in their former order,
        // which the later passes rely on.
        ForEachRange(n, kChunk, [&](qint64 begin, qint64 end) {
            std::array<qint64, 256> &next = offsets[size_t(begin / kChunk)];
            for (qint64 p = begin; p < end; ++p) {
                const SCodedCell &c = coded[size_t(p)];
                scratch[size_t(next[(c.code >> shift) & 0xFF]++)] = c;
            }
        });
        // Swapping only after a real scatter leaves the latest order in coded, however many passes
        // were skipped.
        coded.swap(scratch);
    }
}

// The box around every box of [begin, end).
template <typename BoxOf>
SCellBox BoundsOf(qint64 begin, qint64 end, const BoxOf &boxOf)
{
    SCellBox bounds = kEmptyBox;
    for (qint64 p = begin; p < end; ++p)
        Grow(bounds, boxOf(p));
    return bounds;
}

} // namespace

quint64 MortonCode(quint32 qx, quint32 qy, quint32 qz)
{
    // Bits interleave with x lowest and z highest: (3, 0, 1) gives 9 for x and 4 for z, so 13. The
    // 21 bits per axis fill bits 0 to 62.
    return Spread(qx) | Spread(qy) << 1 | Spread(qz) << 2;
}

CUnstructuredGrid *AsUnstructuredGrid(IGrid *grid)
{
    if (!grid)
        return nullptr;
    if (auto *unstructured = dynamic_cast<CUnstructuredGrid *>(grid))
        return unstructured;
    return dynamic_cast<CUnstructuredGrid *>(grid->GetBaseGrid());
}

int ReadCellNodes(const CUnstructuredGrid &grid, qint64 cell, qint64 *nodes, int max)
{
    const SCellRecord *records = grid.GetCellRecords();
    // The smaller of the two counts is the limit, so a cell that is counted but has no allocated
    // record reads as having no nodes.
    if (!records || cell < 0 || cell >= std::min(grid.GetCellCount(), grid.GetAllocatedCellCount()))
        return 0;
    const SCellRecord &record = records[cell];
    if (!record.nodes)
        return 0;
    const int count = std::min(int(record.nodeCount), max);
    for (int n = 0; n < count; ++n)
        nodes[n] = record.nodes[n] + record.nodeOffset;
    return std::max(count, 0);
}

SCellSpatialIndex::~SCellSpatialIndex()
{
    if (grid)
        grid->Dispose();
}

void SCellSpatialIndex::Build()
{
    if (!grid)
        return;
    cellBoxes.clear();
    const qint64 cells = grid->GetCellCount();
    const qint64 points = grid->GetPointCount();
    // Positions and node numbers are 32-bit: such a grid gets no boxes rather than wrapped ones.
    if (cells <= 0 || cells > kLargest32 || points > kLargest32) {
        // With no boxes this only clears the tree of an earlier build, so searches find nothing
        // instead of old cells.
        BuildTree();
        return;
    }
    // Every cell's box is written once below (empty for a cell without nodes).
    cellBoxes.resize(size_t(cells));
    const CUnstructuredGrid *unstructured = AsUnstructuredGrid(grid);
    const double *xyz[3] = {grid->GetDoubleCoordinates(0), grid->GetDoubleCoordinates(1),
                            grid->GetDoubleCoordinates(2)};
    const SCellRecord *records = unstructured ? unstructured->GetCellRecords() : nullptr;
    // Cells past the allocated records still get a slot, which keeps the empty box, so that box
    // numbers and cell numbers stay the same.
    const qint64 recorded = unstructured ? std::min(cells, unstructured->GetAllocatedCellCount()) : 0;
    const bool haveCoordinates = xyz[0] && xyz[1] && xyz[2];
    ForEachRange(cells, kChunk, [&](qint64 begin, qint64 end) {
        for (qint64 c = begin; c < end; ++c) {
            SCellBox box = kEmptyBox;
            if (c < recorded && records[c].nodes && haveCoordinates) {
                const SCellRecord &record = records[c];
                for (qint32 n = 0; n < record.nodeCount; ++n) {
                    const qint64 node = record.nodes[n] + record.nodeOffset;
                    // A node number outside the grid is left out, since it would read past the
                    // coordinates; the cell's other nodes still shape its box.
                    if (node < 0 || node >= points)
                        continue;
                    for (int a = 0; a < 3; ++a) {
                        const double v = xyz[a][node];
                        box.bounds[a] = std::min(box.bounds[a], v);
                        box.bounds[a + 3] = std::max(box.bounds[a + 3], v);
                    }
                }
            }
            cellBoxes[size_t(c)] = box;
        }
    });
    BuildTree();
}

void SCellSpatialIndex::BuildTree()
{
    nodes.clear();
    cellOrder.clear();
    treeBoxes.clear();
    root = 0;
    const size_t n = cellBoxes.size();
    if (n == 0 || n > size_t(kLargest32))
        return;

    const qint64 count = qint64(n);
    const qint64 chunks = (count + kChunk - 1) / kChunk;
    std::vector<SCellBox> chunkBounds(static_cast<size_t>(chunks));
    // Each chunk finds its own bounds and the few results are joined afterwards, so the workers
    // share no running total.
    ForEachRange(count, kChunk, [&](qint64 begin, qint64 end) {
        chunkBounds[size_t(begin / kChunk)] = BoundsOf(begin, end, [&](qint64 c) { return cellBoxes[size_t(c)]; });
    });
    const SCellBox bounds = BoundsOf(0, chunks, [&](qint64 c) { return chunkBounds[size_t(c)]; });
    double extent[3];
    // The lower limit of 2^-52 keeps a flat grid, with no extent along an axis, from dividing by
    // zero below.
    for (int a = 0; a < 3; ++a)
        extent[a] = std::max(bounds.bounds[a + 3] - bounds.bounds[a], std::ldexp(1.0, -52));

    TLargeVector<SCodedCell> coded;
    coded.resize(n);
    ForEachRange(count, kChunk, [&](qint64 begin, qint64 end) {
        for (qint64 c = begin; c < end; ++c) {
            const SCellBox &box = cellBoxes[size_t(c)];
            quint32 q[3];
            for (int a = 0; a < 3; ++a) {
                const double centre = (box.bounds[a] + box.bounds[a + 3]) * 0.5;
                // A centre halfway along an axis gives 0.5 * 2097151 = 1048575.5, truncated to
                // 1048575. The code only decides the order of the cells; whether a cell is found
                // depends on its full box.
                q[a] = Quantize((centre - bounds.bounds[a]) / extent[a] * 2097151.0);
            }
            coded[size_t(c)] = {MortonCode(q[0], q[1], q[2]), quint32(c)};
        }
    });
    SortByCode(coded);
    cellOrder.resize(n);
    treeBoxes.resize(n);
    ForEachRange(count, kChunk, [&](qint64 begin, qint64 end) {
        for (qint64 p = begin; p < end; ++p) {
            const quint32 cell = coded[size_t(p)].cell;
            cellOrder[size_t(p)] = cell;
            // A second copy of the boxes in tree order, so that scanning a leaf reads neighbouring
            // memory.
            treeBoxes[size_t(p)] = cellBoxes[cell];
        }
    });
    // Assigning an empty list gives up the sort's memory before the nodes are allocated.
    coded = TLargeVector<SCodedCell>();

    const size_t leaves = (n + kFanOut - 1) / kFanOut;
    // Every level's nodes: the estimate leaves * 16 / 15 falls a few short
    // (one per level rounded up), and growing the list would copy it.
    size_t total = leaves;
    // For 1000 cells there are 63 leaves, then 4 nodes, then 1, so 68 in total.
    for (size_t width = leaves; width > 1; width = (width + kFanOut - 1) / kFanOut)
        total += (width + kFanOut - 1) / kFanOut;
    nodes.reserve(total);
    nodes.resize(leaves);
    ForEachRange(qint64(leaves), kChunk / kFanOut, [&](qint64 begin, qint64 end) {
        for (qint64 l = begin; l < end; ++l) {
            SCellIndexNode &leaf = nodes[size_t(l)];
            leaf.first = quint32(size_t(l) * kFanOut);
            leaf.end = quint32(std::min(n, size_t(leaf.first) + kFanOut));
            leaf.flags = SCellIndexNode::kLeaf;
            leaf.box = BoundsOf(leaf.first, leaf.end, [&](qint64 q) { return treeBoxes[size_t(q)]; });
        }
    });
    std::vector<quint32> level(leaves);
    for (size_t l = 0; l < leaves; ++l)
        level[l] = quint32(l);
    std::vector<quint32> next;
    next.reserve(leaves);
    while (level.size() > 1) {
        next.clear();
        for (size_t r = 0; r < level.size(); r += kFanOut) {
            const size_t last = std::min(level.size(), r + kFanOut) - 1;
            SCellIndexNode inner;
            inner.first = level[r];
            // A level's nodes are appended one after another, so their indices are consecutive and
            // a first and an end describe all children. With 63 leaves, the first inner node is
            // number 63 and covers 0 to 15.
            inner.end = level[last] + 1;
            inner.box = kEmptyBox;
            for (size_t e = r; e <= last; ++e)
                Grow(inner.box, nodes[level[e]].box);
            next.push_back(quint32(nodes.size()));
            nodes.push_back(inner);
        }
        level.swap(next);
    }
    // The last node left; with sixteen cells or fewer this is the single leaf, number 0.
    root = level.front();
}

QVector<qint64> SCellSpatialIndex::FindCandidateCells(const DVector3D &point) const
{
    QVector<qint64> candidates;
    VisitCandidateCells(point, [&candidates](qint64 cell) {
        candidates.append(cell);
        // False keeps the visit going, so that all matching cells are collected.
        return false;
    });
    return candidates;
}

bool FindUnstructuredGridItem(SCellSpatialIndex &index, ISimulation *simulation, qint64 simulationId)
{
    if (!simulation)
        return false;
    for (CItem *item : simulation->GetItemsOfKind(-1)) {
        IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, item->GetItemId(), -1, -1.0);
        if (!grid)
            continue;
        if (grid->GetGridType() != 2) {
            grid->Dispose();
            continue;
        }
        if (!grid->IsReady())
            grid->MakeReady();
        // Reading a point loads the points and cells here rather than in the background build.
        grid->GetPoint(qint64(0));
        // This grid is not disposed here: the index now owns the duty to hand it back.
        index.grid = grid;
        index.itemId = item->GetItemId();
        break;
    }
    return index.grid && index.itemId != -1;
}
