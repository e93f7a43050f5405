#pragma once
// A binary tree of index boxes over a structured grid, each node holding the
// model-space bounding box of its box's points, and its leaves filed in bins;
// used to find the cells that may contain a point.

#include "core/geometry.h"
#include "core/largepages.h"
#include "grid/boxbins.h"

#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

class IGrid;

struct SGridSearchNode
{
    DVector3D boxMin;
    DVector3D boxMax;
    IVector3D lo;
    IVector3D hi;
    std::unique_ptr<SGridSearchNode> children[2];
    // The axis the node is split on, or -1 for a leaf.
    int kind = -1;
};

// Builds the tree over [lo, hi]: a node whose largest index extent (ties: i,
// then j, then k) is below 5 is a leaf; otherwise it splits at the middle of
// that extent, both halves keeping the middle layer. Boxes are those
// grid->GetBoundingBox(lo, hi, min, max, 0) gives; a plain block's are read
// from its arrays on the pool.
std::unique_ptr<SGridSearchNode> BuildGridSearchTree(IGrid *grid, const IVector3D &lo, const IVector3D &hi);

// Frees the node's children and their subtrees.
void FreeGridTreeChildren(SGridSearchNode *node);

// Calls visit(leaf), depth first (lower half first), for every leaf whose box
// contains the point (inclusive bounds), until visit returns true; whether
// one did.
template <typename Visit>
bool VisitGridSearchLeaves(const SGridSearchNode *node, const DVector3D &point, Visit &&visit)
{
    if (!node)
        return false;
    if (point.x < node->boxMin.x || point.x > node->boxMax.x || point.y < node->boxMin.y
        || point.y > node->boxMax.y || point.z < node->boxMin.z || point.z > node->boxMax.z)
        return false;
    if (node->children[0] || node->children[1])
        return VisitGridSearchLeaves(node->children[0].get(), point, visit)
            || VisitGridSearchLeaves(node->children[1].get(), point, visit);
    return visit(*node);
}

// Appends every leaf VisitGridSearchLeaves would visit.
void QueryGridSearchTree(const SGridSearchNode *node, const DVector3D &point,
                         QVector<const SGridSearchNode *> &leaves);

// The leaves of a tree filed in a uniform grid of bins over the leaves' boxes,
// so that the leaves holding a point come in the walk's order after one bin
// look-up instead of a walk.
class CGridLeafBins
{
public:
    struct SLeaf
    {
        // The leaf's box cut by every ancestor's box: the walk reaches the
        // leaf exactly for the points this box holds.
        double boxMin[3];
        double boxMax[3];
        qint32 lo[3];     // the leaf's first index
        quint8 extent[3]; // hi - lo; leaves are at most 4 cells a side
    };

    // Null when a leaf's indices do not fit 32 bits; the index keeps no
    // pointer into the tree.
    static std::unique_ptr<const CGridLeafBins> Build(const SGridSearchNode *root);

    qint32 LeafCount() const { return qint32(m_leaves.size()); }
    const SLeaf &Leaf(qint32 number) const { return m_leaves[size_t(number)]; }
    // Bins along each axis and leaf entries in all bins, for sizing checks.
    IVector3D BinCounts() const { return IVector3D(m_bins.BinCount(0), m_bins.BinCount(1), m_bins.BinCount(2)); }
    qint64 EntryCount() const { return m_bins.EntryCount(); }

    // As VisitGridSearchLeaves on the tree it was built from, calling
    // visit(number, leaf) with the leaf's depth-first position.
    template <typename Visit>
    bool VisitLeaves(const DVector3D &point, Visit &&visit) const
    {
        if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z)) {
            // The walk's box tests pass a NaN coordinate everywhere, even in
            // leaves no other point reaches; bins cannot file that.
            for (qint32 n = 0; n < LeafCount(); ++n)
                if (Holds(m_leaves[size_t(n)], point) && visit(n, m_leaves[size_t(n)]))
                    return true;
            return false;
        }
        quint32 e, end;
        m_bins.EntriesAt(point.x, point.y, point.z, e, end);
        for (; e < end; ++e) {
            const qint32 n = m_bins.Item(e);
            const SLeaf &leaf = m_leaves[size_t(n)];
            if (Holds(leaf, point) && visit(n, leaf))
                return true;
        }
        return false;
    }

    // The bin of coordinate value along axis; never decreasing in value, so
    // a box's bins run from its low side's to its high side's.
    qint32 Bin(int axis, double value) const { return m_bins.Bin(axis, value); }

private:
    CGridLeafBins() = default;
    static bool Holds(const SLeaf &leaf, const DVector3D &point)
    {
        return !(point.x < leaf.boxMin[0] || point.x > leaf.boxMax[0] || point.y < leaf.boxMin[1]
                 || point.y > leaf.boxMax[1] || point.z < leaf.boxMin[2] || point.z > leaf.boxMax[2]);
    }
    // Appends the leaves under node with their boxes cut by [boxMin, boxMax];
    // false when a leaf's indices do not fit the record.
    bool CollectLeaves(const SGridSearchNode *node, const double boxMin[3], const double boxMax[3]);

    // Large pages: queries land anywhere in these.
    TLargeVector<SLeaf> m_leaves; // depth-first order
    CBoxBins m_bins; // over the leaves' boxes
};
