/*
 * Turns the edges of an unstructured grid's cells into sorted neighbour lists and keeps one set
 * per simulation and item. The build walks the cells twice, to count and then to fill, holding an
 * edge at its lower end until repeats are gone and then mirroring it to both ends. The cache
 * builds outside its mutex and publishes the result under it. Callers get shared ownership along
 * with raw pointers into the arrays, so an entry can leave the cache while it is still being read.
 */
#include "solution/gradient/nodeadjacency.h"

#include "core/debuglog.h"
#include "grid/celltypes.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgrid.h"

#include <algorithm>
#include <new>

namespace
{
// Calls edge(g, h) for every edge of every usable cell whose ends are
// distinct nodes inside 0 .. N - 1.
template <typename Edge>
void ForEachCellEdge(const SCellRecord *records, qint64 cells, qint64 nodeCount, const Edge &edge)
{
    const QHash<int, qint64> cellTypes = GetCgnsCellTypeMap();
    const QVector<QVector<qint64>> &edgeTable = GetCellEdgeTable();
    for (qint64 c = 0; c < cells; ++c) {
        const SCellRecord &cell = records[c];
        if (!cell.nodes || cell.nodeCount < 1)
            continue;
        const auto type = cellTypes.constFind(cell.elementType);
        if (type == cellTypes.constEnd() || type.value() < 0 || type.value() >= edgeTable.size())
            continue;
        const QVector<qint64> &pairs = edgeTable.at(int(type.value()));
        for (int e = 0; e + 1 < pairs.size(); e += 2) {
            const qint64 a = pairs.at(e), b = pairs.at(e + 1);
            // Corner numbers index the cell's own node list, so a cell with fewer nodes than its
            // type expects loses just the edges that reach past its end.
            if (a >= cell.nodeCount || b >= cell.nodeCount)
                continue;
            const qint64 g = cell.nodes[a] + cell.nodeOffset;
            const qint64 h = cell.nodes[b] + cell.nodeOffset;
            if (g == h || g < 0 || h < 0 || g >= nodeCount || h >= nodeCount)
                continue;
            // Ordering the ends makes an edge look the same from each cell that shares it, which
            // lets the later sort and unique find repeats.
            edge(std::min(g, h), std::max(g, h));
        }
    }
}
} // namespace

// Triangles 0-1-2 and 1-2-3 give lower-end lists {1,2}, {2,2,3}, {3}, {}. The repeat at node 1
// goes, and the result is offsets 0, 2, 5, 8, 10 with neighbours {1,2}, {0,2,3}, {0,1,3}, {1,2}.
// Both outputs are emptied first and stay empty when there are no edges.
NodeAdjacencyBuild_e BuildNodeAdjacency(const CUnstructuredGrid &grid, qint64 nodeCount,
                                        std::vector<qint64> &offsets, std::vector<qint64> &neighbours)
{
    offsets.clear();
    neighbours.clear();
    const SCellRecord *records = grid.GetCellRecords();
    const qint64 cells = std::min(grid.GetCellCount(), grid.GetAllocatedCellCount());
    if (cells < 1 || !records || nodeCount < 1)
        return NodeAdjacencyNoEdges;
    try {
        // Half edges, each stored once at its lower end.
        std::vector<qint64> lowerStart(size_t(nodeCount) + 1, 0);
        // Counting one slot higher lets the prefix sum turn counts into starts in place: counts 2,
        // 3, 1, 0 become 0, 2, 5, 6, 6.
        ForEachCellEdge(records, cells, nodeCount, [&](qint64 g, qint64) { ++lowerStart[size_t(g) + 1]; });
        for (qint64 n = 0; n < nodeCount; ++n)
            lowerStart[size_t(n) + 1] += lowerStart[size_t(n)];
        const qint64 total = lowerStart[size_t(nodeCount)];
        if (total < 1)
            return NodeAdjacencyNoEdges;
        std::vector<qint64> upper(static_cast<size_t>(total));
        {
            // A moving write position per node, copied so that lowerStart keeps the list bounds.
            // This pass must meet the same edges as the counting pass, or one list would run into
            // the next.
            std::vector<qint64> fill(lowerStart.begin(), lowerStart.end() - 1);
            ForEachCellEdge(records, cells, nodeCount, [&](qint64 g, qint64 h) { upper[size_t(fill[size_t(g)]++)] = h; });
        }
        // Sort each list, drop repeats and compact in place.
        qint64 write = 0;
        for (qint64 n = 0; n < nodeCount; ++n) {
            const auto first = upper.begin() + lowerStart[size_t(n)];
            const auto last = upper.begin() + lowerStart[size_t(n) + 1];
            std::sort(first, last);
            const auto unique = std::unique(first, last);
            // The next entry still holds its old start, which the following round needs. write
            // cannot pass the list being read, because lists only shrink.
            lowerStart[size_t(n)] = write;
            write = std::copy(first, unique, upper.begin() + write) - upper.begin();
        }
        lowerStart[size_t(nodeCount)] = write;

        // Degree = own list + the lists naming the node.
        offsets.assign(size_t(nodeCount) + 1, 0);
        for (qint64 n = 0; n < nodeCount; ++n) {
            offsets[size_t(n) + 1] += lowerStart[size_t(n) + 1] - lowerStart[size_t(n)];
            for (qint64 e = lowerStart[size_t(n)]; e < lowerStart[size_t(n) + 1]; ++e)
                ++offsets[size_t(upper[size_t(e)]) + 1];
        }
        for (qint64 n = 0; n < nodeCount; ++n)
            offsets[size_t(n) + 1] += offsets[size_t(n)];
        neighbours.resize(size_t(offsets[size_t(nodeCount)]));
        std::vector<qint64> fill(offsets.begin(), offsets.end() - 1);
        // Visiting n ascending and each list ascending appends in ascending
        // order to both ends' lists: lower neighbours of m arrive (as n)
        // before m's own upper list is appended.
        for (qint64 n = 0; n < nodeCount; ++n) {
            for (qint64 e = lowerStart[size_t(n)]; e < lowerStart[size_t(n) + 1]; ++e) {
                const qint64 m = upper[size_t(e)];
                neighbours[size_t(fill[size_t(n)]++)] = m;
                neighbours[size_t(fill[size_t(m)]++)] = n;
            }
        }
    } catch (const std::bad_alloc &) {
        offsets.clear();
        neighbours.clear();
        // clear keeps the capacity; swapping with an empty vector gives the memory back.
        std::vector<qint64>().swap(offsets);
        std::vector<qint64>().swap(neighbours);
        return NodeAdjacencyOutOfMemory;
    }
    return NodeAdjacencyBuilt;
}

CNodeAdjacencyCache *CNodeAdjacencyCache::Instance()
{
    static CNodeAdjacencyCache cache;
    return &cache;
}

CNodeAdjacencyCache::SResult CNodeAdjacencyCache::Get(qint64 simulationId, qint64 itemId, double time,
                                                      qint64 nodeCount)
{
    SResult result;
    if (nodeCount < 1)
        return result;
    const QPair<qint64, qint64> key(simulationId, itemId);
    QMutexLocker locker(&m_mutex);
    auto found = m_adjacencies.constFind(key);
    // A kept entry is used whatever the time, but one with another node count is rebuilt and
    // replaced.
    if (found == m_adjacencies.constEnd() || found.value()->nodeCount != nodeCount) {
        // Built without the lock: loading the grid may take long, and
        // RemoveSimulation waits for this lock while holding the field cache's.
        locker.unlock();
        IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, itemId, -1, time);
        if (!grid)
            return result;
        auto adjacency = std::make_shared<SNodeAdjacency>();
        NodeAdjacencyBuild_e status = NodeAdjacencyNoEdges;
        if (auto *unstructured = dynamic_cast<CUnstructuredGrid *>(grid->GetBaseGrid())) {
            // Counting the points loads the grid with its cells.
            unstructured->GetPointCount();
            status = BuildNodeAdjacency(*unstructured, nodeCount, adjacency->offsets, adjacency->neighbours);
        }
        // The grid can go now: the adjacency holds node numbers of its own and no pointers into
        // the cell records.
        grid->Dispose();
        if (status == NodeAdjacencyOutOfMemory)
            CDebugLog::Instance()->Log(QStringLiteral("CNodeAdjacencyCache: out of memory building the node adjacency "
                                                      "for %1 nodes - gradient scalars unavailable for item %2")
                                           .arg(nodeCount)
                                           .arg(itemId),
                                       0);
        // Failures are not cached, so the next call for this key tries the build again.
        if (status != NodeAdjacencyBuilt)
            return result;
        adjacency->simulationId = simulationId;
        adjacency->nodeCount = nodeCount;
        locker.relock();
        found = m_adjacencies.insert(key, std::move(adjacency));
    }
    // Taken under the lock on both paths. The shared pointer keeps the two raw pointers valid
    // after the entry is replaced or removed.
    result.adjacency = found.value();
    result.offsets = result.adjacency->offsets.data();
    result.neighbours = result.adjacency->neighbours.data();
    return result;
}

void CNodeAdjacencyCache::RemoveSimulation(qint64 simulationId)
{
    QMutexLocker locker(&m_mutex);
    // The simulation is only half of the key, so the whole table is scanned. Erasing drops the
    // cache's reference, not those held by callers.
    for (auto it = m_adjacencies.begin(); it != m_adjacencies.end();) {
        if (it.value()->simulationId == simulationId)
            it = m_adjacencies.erase(it);
        else
            ++it;
    }
}

bool CNodeAdjacencyCache::Contains(qint64 simulationId, qint64 itemId) const
{
    QMutexLocker locker(&m_mutex);
    return m_adjacencies.contains(qMakePair(simulationId, itemId));
}
