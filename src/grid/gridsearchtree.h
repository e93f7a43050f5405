#pragma once
// A binary tree of index boxes over a structured grid, each node holding the
// model-space bounding box of its box's points; used to find the cells that
// may contain a point.

#include "core/geometry.h"

#include <QVector>

#include <memory>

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

// Appends, depth first (lower half first), every leaf whose box contains the
// point (inclusive bounds).
void QueryGridSearchTree(const SGridSearchNode *node, const DVector3D &point,
                         QVector<const SGridSearchNode *> &leaves);
