#pragma once
// A binary tree of index boxes over a structured grid, each node holding the
// model-space bounding box of its box's points; used to find the cells that
// may contain a point.

#include "core/geometry.h"

#include <QVector>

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
// that extent, both halves keeping the middle layer.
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

// The same tree laid out in one array in depth-first order, each node with
// the position after its subtree: queries walk it without pointer chasing.
class CFlatGridSearchTree
{
public:
    explicit CFlatGridSearchTree(const SGridSearchNode *root);

    // As VisitGridSearchLeaves on the tree it was made from (which must outlive it).
    template <typename Visit>
    bool VisitLeaves(const DVector3D &point, Visit &&visit) const
    {
        const qint32 count = qint32(m_nodes.size());
        for (qint32 n = 0; n < count;) {
            const SNode &node = m_nodes[size_t(n)];
            if (point.x < node.boxMin[0] || point.x > node.boxMax[0] || point.y < node.boxMin[1]
                || point.y > node.boxMax[1] || point.z < node.boxMin[2] || point.z > node.boxMax[2]) {
                n = node.next;
                continue;
            }
            if (node.leaf && visit(*node.leaf))
                return true;
            ++n;
        }
        return false;
    }

private:
    struct SNode
    {
        double boxMin[3];
        double boxMax[3];
        const SGridSearchNode *leaf; // null for an inner node
        qint32 next;                 // the first position after this node's subtree
    };
    void Append(const SGridSearchNode *node);

    std::vector<SNode> m_nodes;
};
