#include "grid/gridsearchtree.h"

#include "grid/igrid.h"

namespace {

qint64 Component(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetComponent(IVector3D &v, int axis, qint64 value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

} // namespace

std::unique_ptr<SGridSearchNode> BuildGridSearchTree(IGrid *grid, const IVector3D &lo, const IVector3D &hi)
{
    auto node = std::make_unique<SGridSearchNode>();
    node->lo = lo;
    node->hi = hi;
    grid->GetBoundingBox(lo, hi, node->boxMin, node->boxMax, 0.0);

    int axis = 0;
    qint64 extent = hi.x - lo.x;
    for (int a = 1; a < 3; ++a) {
        const qint64 e = Component(hi, a) - Component(lo, a);
        if (e > extent) {
            extent = e;
            axis = a;
        }
    }
    if (extent < 5)
        return node;

    node->kind = axis;
    const qint64 middle = (Component(lo, axis) + Component(hi, axis)) / 2;
    IVector3D lowerHi = hi;
    SetComponent(lowerHi, axis, middle);
    IVector3D upperLo = lo;
    SetComponent(upperLo, axis, middle);
    node->children[0] = BuildGridSearchTree(grid, lo, lowerHi);
    node->children[1] = BuildGridSearchTree(grid, upperLo, hi);
    return node;
}

void FreeGridTreeChildren(SGridSearchNode *node)
{
    if (!node)
        return;
    node->children[0].reset();
    node->children[1].reset();
}

void QueryGridSearchTree(const SGridSearchNode *node, const DVector3D &point,
                         QVector<const SGridSearchNode *> &leaves)
{
    VisitGridSearchLeaves(node, point, [&leaves](const SGridSearchNode &leaf) {
        leaves.append(&leaf);
        return false;
    });
}

CFlatGridSearchTree::CFlatGridSearchTree(const SGridSearchNode *root)
{
    Append(root);
}

void CFlatGridSearchTree::Append(const SGridSearchNode *node)
{
    if (!node)
        return;
    const size_t at = m_nodes.size();
    const bool leaf = !node->children[0] && !node->children[1];
    m_nodes.push_back(SNode{{node->boxMin.x, node->boxMin.y, node->boxMin.z},
                            {node->boxMax.x, node->boxMax.y, node->boxMax.z},
                            leaf ? node : nullptr,
                            0});
    Append(node->children[0].get());
    Append(node->children[1].get());
    m_nodes[at].next = qint32(m_nodes.size());
}
