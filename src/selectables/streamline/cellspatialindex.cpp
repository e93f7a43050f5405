#include "selectables/streamline/cellspatialindex.h"

#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgrid.h"
#include "selectables/streamline/largepages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr quint32 kFanOut = 16;
constexpr qint64 kLargest32 = 0xFFFFFFFFLL;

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
    if (!(std::fabs(v) < 4.0e18))
        return 0;
    return quint32(quint64(qint64(v)) & 0x1FFFFF);
}

// Room for count entries in an empty vector, in large pages where they fit.
template <typename T>
void ReserveLarge(std::vector<T> &values, size_t count)
{
    values.reserve(count);
    AdviseLargePages(values.data(), values.capacity() * sizeof(T));
}

// Sorts (code, cell) pairs by code, unsigned, eight bits a pass.
void SortByCode(std::vector<std::pair<quint64, quint32>> &pairs)
{
    std::vector<std::pair<quint64, quint32>> scratch;
    ReserveLarge(scratch, pairs.size());
    scratch.resize(pairs.size());
    for (int shift = 0; shift < 64; shift += 8) {
        size_t counts[257] = {};
        bool sorted = true;
        for (const auto &p : pairs)
            ++counts[((p.first >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256 && sorted; ++b)
            sorted = counts[b + 1] == 0 || counts[b + 1] == pairs.size();
        // A byte that is the same in every code changes nothing.
        if (sorted)
            continue;
        for (int b = 0; b < 256; ++b)
            counts[b + 1] += counts[b];
        for (const auto &p : pairs)
            scratch[counts[(p.first >> shift) & 0xFF]++] = p;
        pairs.swap(scratch);
    }
}

} // namespace

quint64 MortonCode(quint32 qx, quint32 qy, quint32 qz)
{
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
        BuildTree();
        return;
    }
    // Every cell's box is written once below (empty for a cell without nodes).
    ReserveLarge(cellBoxes, size_t(cells));
    const CUnstructuredGrid *unstructured = AsUnstructuredGrid(grid);
    const double *xyz[3] = {grid->GetDoubleCoordinates(0), grid->GetDoubleCoordinates(1),
                            grid->GetDoubleCoordinates(2)};
    const SCellRecord *records = unstructured ? unstructured->GetCellRecords() : nullptr;
    const qint64 recorded = unstructured ? std::min(cells, unstructured->GetAllocatedCellCount()) : 0;
    for (qint64 c = 0; c < cells; ++c) {
        SCellBox box = kEmptyBox;
        if (c < recorded && records[c].nodes && xyz[0] && xyz[1] && xyz[2]) {
            const SCellRecord &record = records[c];
            for (qint32 n = 0; n < record.nodeCount; ++n) {
                const qint64 node = record.nodes[n] + record.nodeOffset;
                if (node < 0 || node >= points)
                    continue;
                for (int a = 0; a < 3; ++a) {
                    const double v = xyz[a][node];
                    box.bounds[a] = std::min(box.bounds[a], v);
                    box.bounds[a + 3] = std::max(box.bounds[a + 3], v);
                }
            }
        }
        cellBoxes.push_back(box);
    }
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

    SCellBox bounds = kEmptyBox;
    for (const SCellBox &box : cellBoxes)
        Grow(bounds, box);
    double extent[3];
    for (int a = 0; a < 3; ++a)
        extent[a] = std::max(bounds.bounds[a + 3] - bounds.bounds[a], std::ldexp(1.0, -52));

    std::vector<std::pair<quint64, quint32>> codes;
    ReserveLarge(codes, n);
    codes.resize(n);
    for (size_t c = 0; c < n; ++c) {
        quint32 q[3];
        for (int a = 0; a < 3; ++a) {
            const double centre = (cellBoxes[c].bounds[a] + cellBoxes[c].bounds[a + 3]) * 0.5;
            q[a] = Quantize((centre - bounds.bounds[a]) / extent[a] * 2097151.0);
        }
        codes[c] = {MortonCode(q[0], q[1], q[2]), quint32(c)};
    }
    SortByCode(codes);
    ReserveLarge(cellOrder, n);
    ReserveLarge(treeBoxes, n);
    for (size_t p = 0; p < n; ++p) {
        cellOrder.push_back(codes[p].second);
        treeBoxes.push_back(cellBoxes[codes[p].second]);
    }
    codes = std::vector<std::pair<quint64, quint32>>();

    const size_t leaves = (n + kFanOut - 1) / kFanOut;
    // Every level's nodes: the estimate leaves * 16 / 15 falls a few short
    // (one per level rounded up), and growing the list would copy it.
    size_t total = leaves;
    for (size_t width = leaves; width > 1; width = (width + kFanOut - 1) / kFanOut)
        total += (width + kFanOut - 1) / kFanOut;
    ReserveLarge(nodes, total);
    std::vector<quint32> level;
    level.reserve(leaves);
    for (size_t p = 0; p < n; p += kFanOut) {
        SCellIndexNode leaf;
        leaf.first = quint32(p);
        leaf.end = quint32(std::min(n, p + kFanOut));
        leaf.flags = SCellIndexNode::kLeaf;
        leaf.box = kEmptyBox;
        for (size_t q = p; q < leaf.end; ++q)
            Grow(leaf.box, treeBoxes[q]);
        level.push_back(quint32(nodes.size()));
        nodes.push_back(leaf);
    }
    std::vector<quint32> next;
    next.reserve(leaves);
    while (level.size() > 1) {
        next.clear();
        for (size_t r = 0; r < level.size(); r += kFanOut) {
            const size_t last = std::min(level.size(), r + kFanOut) - 1;
            SCellIndexNode inner;
            inner.first = level[r];
            inner.end = level[last] + 1;
            inner.box = kEmptyBox;
            for (size_t e = r; e <= last; ++e)
                Grow(inner.box, nodes[level[e]].box);
            next.push_back(quint32(nodes.size()));
            nodes.push_back(inner);
        }
        level.swap(next);
    }
    root = level.front();
}

QVector<qint64> SCellSpatialIndex::FindCandidateCells(const DVector3D &point) const
{
    QVector<qint64> candidates;
    VisitCandidateCells(point, [&candidates](qint64 cell) {
        candidates.append(cell);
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
        index.grid = grid;
        index.itemId = item->GetItemId();
        break;
    }
    return index.grid && index.itemId != -1;
}
