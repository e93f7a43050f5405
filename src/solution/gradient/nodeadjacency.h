#pragma once
// The node-to-node adjacency of unstructured grids (the least-squares
// gradients' neighbours) and its process-wide cache, one adjacency per
// (simulation, item) kept across time steps and variable sets.

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QtGlobal>

#include <memory>
#include <vector>

class CUnstructuredGrid;

struct SNodeAdjacency
{
    qint64 simulationId = -1;
    qint64 nodeCount = 0;
    // nodeCount + 1 entries, the first 0.
    std::vector<qint64> offsets;
    // Node n's neighbours: offsets[n] .. offsets[n + 1] - 1, ascending, no duplicates.
    std::vector<qint64> neighbours;
};

enum NodeAdjacencyBuild_e
{
    NodeAdjacencyBuilt,
    NodeAdjacencyNoEdges,     // no cells, no usable cell records or no edge inside 0 .. N - 1
    NodeAdjacencyOutOfMemory,
};

// Builds the symmetric adjacency over the edges of the grid's cells.
NodeAdjacencyBuild_e BuildNodeAdjacency(const CUnstructuredGrid &grid, qint64 nodeCount,
                                        std::vector<qint64> &offsets, std::vector<qint64> &neighbours);

class CNodeAdjacencyCache
{
public:
    static CNodeAdjacencyCache *Instance();

    struct SResult
    {
        std::shared_ptr<const SNodeAdjacency> adjacency;
        const qint64 *offsets = nullptr;
        const qint64 *neighbours = nullptr;
    };

    // The item's adjacency for nodeCount nodes, built from the item's grid
    // at time when none of that node count is kept; empty when the grid is
    // missing, not unstructured or has no edges.
    SResult Get(qint64 simulationId, qint64 itemId, double time, qint64 nodeCount);
    void RemoveSimulation(qint64 simulationId);
    bool Contains(qint64 simulationId, qint64 itemId) const;

private:
    CNodeAdjacencyCache() = default;

    mutable QMutex m_mutex;
    QHash<QPair<qint64, qint64>, std::shared_ptr<const SNodeAdjacency>> m_adjacencies;
};
