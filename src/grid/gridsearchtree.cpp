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
    if (!node)
        return;
    if (point.x < node->boxMin.x || point.x > node->boxMax.x || point.y < node->boxMin.y
        || point.y > node->boxMax.y || point.z < node->boxMin.z || point.z > node->boxMax.z)
        return;
    if (node->children[0] || node->children[1]) {
        QueryGridSearchTree(node->children[0].get(), point, leaves);
        QueryGridSearchTree(node->children[1].get(), point, leaves);
        return;
    }
    leaves.append(node);
}
