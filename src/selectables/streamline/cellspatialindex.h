#pragma once
// SCellSpatialIndex: the bounding box of every cell of an unstructured grid
// and a 16-ary box tree over them in Morton order, which finds the cells
// whose boxes hold a point.

#include "core/geometry.h"
#include "core/largepages.h"

#include <QtGlobal>
#include <QVector>

#include <vector>

class CUnstructuredGrid;
class IGrid;
class ISimulation;

// min x, min y, min z, max x, max y, max z.
struct SCellBox
{
    double bounds[6];
};

struct SCellIndexNode
{
    SCellBox box;
    // A leaf: positions [first, end) of the cell order; an inner node: its
    // children's node indices.
    quint32 first = 0;
    quint32 end = 0;
    static constexpr quint32 kLeaf = 1;
    quint32 flags = 0;
};

struct SCellSpatialIndex
{
    // Borrowed from the grid manager, handed back with the index.
    IGrid *grid = nullptr;
    qint64 itemId = -1;
    TLargeVector<SCellBox> cellBoxes;
    TLargeVector<SCellIndexNode> nodes;
    TLargeVector<qint64> cellOrder;
    TLargeVector<SCellBox> treeBoxes;
    quint32 root = 0;

    SCellSpatialIndex() = default;
    SCellSpatialIndex(const SCellSpatialIndex &) = delete;
    SCellSpatialIndex &operator=(const SCellSpatialIndex &) = delete;
    ~SCellSpatialIndex();

    // The per-cell boxes from the grid, then the tree; nothing without a
    // grid, and no boxes for a grid whose cells or points 32 bits cannot number.
    void Build();
    // The cell order, tree-order boxes, nodes and root from the per-cell boxes.
    void BuildTree();
    // The cells whose boxes hold point (bounds included), in traversal order.
    QVector<qint64> FindCandidateCells(const DVector3D &point) const;
    // Calls visit(cell) for the same cells in the same order, without
    // allocating, until it returns true; whether one did.
    template <typename Visit>
    bool VisitCandidateCells(const DVector3D &point, Visit &&visit) const;

private:
    static bool Holds(const SCellBox &box, const DVector3D &p)
    {
        // Bounds included; a NaN coordinate is in no box.
        return p.x >= box.bounds[0] && p.x <= box.bounds[3] && p.y >= box.bounds[1] && p.y <= box.bounds[4]
               && p.z >= box.bounds[2] && p.z <= box.bounds[5];
    }
};

template <typename Visit>
bool SCellSpatialIndex::VisitCandidateCells(const DVector3D &point, Visit &&visit) const
{
    if (nodes.empty())
        return false;
    // Eight inner levels of sixteen children at most.
    constexpr int kStackSize = 128;
    quint32 stack[kStackSize];
    int top = 0;
    stack[top++] = root;
    while (top > 0) {
        const SCellIndexNode &node = nodes[stack[--top]];
        if (!Holds(node.box, point))
            continue;
        if (node.flags & SCellIndexNode::kLeaf) {
            for (quint32 q = node.first; q < node.end; ++q)
                if (Holds(treeBoxes[q], point) && visit(cellOrder[q]))
                    return true;
            continue;
        }
        for (quint32 child = node.first; child < node.end && top < kStackSize; ++child)
            stack[top++] = child;
    }
    return false;
}

// Stores the first item's grid that is unstructured (taken at time -1.0,
// made ready) and that item's id in index; every other grid is handed back.
// Whether the index now has a grid and an item.
bool FindUnstructuredGridItem(SCellSpatialIndex &index, ISimulation *simulation, qint64 simulationId);

// The concrete unstructured grid behind grid (itself or its base), or null.
CUnstructuredGrid *AsUnstructuredGrid(IGrid *grid);
// The cell's grid-wide node indices in the cell's own order, without
// allocating; at most max are written. The count, 0 for no such cell.
int ReadCellNodes(const CUnstructuredGrid &grid, qint64 cell, qint64 *nodes, int max);
// The Morton code of a box centre already scaled to [0, 2097151] per axis.
quint64 MortonCode(quint32 qx, quint32 qy, quint32 qz);
