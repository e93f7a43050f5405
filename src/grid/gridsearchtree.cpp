#include "grid/gridsearchtree.h"

#include "grid/gridaxis.h"
#include "grid/igrid.h"
#include "grid/structuredblock.h"

#include "core/parallelranges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace {

qint64 Component(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetComponent(IVector3D &v, int axis, qint64 value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// Makes node a leaf, or splits it as BuildGridSearchTree describes and gives
// it its two children without boxes.
void SplitNode(SGridSearchNode &node)
{
    int axis = 0;
    qint64 extent = node.hi.x - node.lo.x;
    for (int a = 1; a < 3; ++a) {
        const qint64 e = Component(node.hi, a) - Component(node.lo, a);
        if (e > extent) {
            extent = e;
            axis = a;
        }
    }
    if (extent < 5)
        return;
    node.kind = axis;
    const qint64 middle = (Component(node.lo, axis) + Component(node.hi, axis)) / 2;
    IVector3D lowerHi = node.hi;
    SetComponent(lowerHi, axis, middle);
    IVector3D upperLo = node.lo;
    SetComponent(upperLo, axis, middle);
    node.children[0] = std::make_unique<SGridSearchNode>();
    node.children[0]->lo = node.lo;
    node.children[0]->hi = lowerHi;
    node.children[1] = std::make_unique<SGridSearchNode>();
    node.children[1]->lo = upperLo;
    node.children[1]->hi = node.hi;
}

void BuildThroughGrid(IGrid *grid, SGridSearchNode &node)
{
    grid->GetBoundingBox(node.lo, node.hi, node.boxMin, node.boxMax, 0.0);
    SplitNode(node);
    for (const auto &child : node.children)
        if (child)
            BuildThroughGrid(grid, *child);
}

// The boxes of a node's six faces, low and high side per axis, with the
// accessor path's arithmetic: low sides c - 0, high sides c + 0.
struct SFaceBoxes
{
    double lo[6][3];
    double hi[6][3];
};

// Boxes of nodes from a plain block's arrays, equal to the bit to those
// CGrid::GetBoundingBox makes through the accessors for nodes inside the
// block. A box is the smallest and largest of its face points, so a parent's
// faces are its children's faces joined. Only a low side of 0 can depend on
// the order the points come in (-0 and +0 compare equal and the first one
// stays); such nodes are boxed again in the accessor's order. A high side is
// c + 0, never -0.
template <typename T>
class CBlockFaceBoxes
{
public:
    CBlockFaceBoxes(const CGridBlock<T> &block, const T *const coordinates[3])
        : m_first(block.GetMinIndex()), m_dims(block.GetDimensions())
    {
        for (int a = 0; a < 3; ++a)
            m_coordinates[a] = coordinates[a];
    }

    // Boxes node and its subtree, returning node's face boxes; subtrees down
    // to parallelDepth levels below run on the pool.
    void BoxSubtree(SGridSearchNode &node, SFaceBoxes &faces, int parallelDepth) const
    {
        SplitNode(node);
        if (!node.children[0]) {
            LeafFaces(node, faces);
        } else {
            SFaceBoxes childFaces[2];
            if (parallelDepth > 0) {
                ForEachRange(2, 1, [&](qint64 begin, qint64 end) {
                    for (qint64 c = begin; c < end; ++c)
                        BoxSubtree(*node.children[c], childFaces[c], parallelDepth - 1);
                });
            } else {
                BoxSubtree(*node.children[0], childFaces[0], 0);
                BoxSubtree(*node.children[1], childFaces[1], 0);
            }
            JoinFaces(childFaces, node.kind, faces);
        }
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = faces.lo[0][a];
            hi[a] = faces.hi[0][a];
            for (int f = 1; f < 6; ++f) {
                if (faces.lo[f][a] < lo[a])
                    lo[a] = faces.lo[f][a];
                if (faces.hi[f][a] > hi[a])
                    hi[a] = faces.hi[f][a];
            }
        }
        node.boxMin = DVector3D(lo[0], lo[1], lo[2]);
        node.boxMax = DVector3D(hi[0], hi[1], hi[2]);
        if (lo[0] == 0.0 || lo[1] == 0.0 || lo[2] == 0.0)
            BoxInScanOrder(node);
    }

private:
    qint64 Index(qint64 i, qint64 j, qint64 k) const
    {
        return ((k - m_first.z) * m_dims.y + (j - m_first.y)) * m_dims.x + (i - m_first.x);
    }

    void LeafFaces(const SGridSearchNode &node, SFaceBoxes &faces) const
    {
        const double big = std::numeric_limits<double>::max();
        const double margin = 0.0;
        for (int f = 0; f < 6; ++f) {
            IVector3D lo = node.lo, hi = node.hi;
            const int axis = f / 2;
            if (f % 2)
                AxisOf(lo, axis) = AxisOf(hi, axis);
            else
                AxisOf(hi, axis) = AxisOf(lo, axis);
            double *fl = faces.lo[f], *fh = faces.hi[f];
            fl[0] = fl[1] = fl[2] = big;
            fh[0] = fh[1] = fh[2] = -big;
            for (qint64 k = lo.z; k <= hi.z; ++k)
                for (qint64 j = lo.y; j <= hi.y; ++j)
                    for (qint64 i = lo.x, n = Index(lo.x, j, k); i <= hi.x; ++i, ++n)
                        for (int a = 0; a < 3; ++a) {
                            const double c = double(m_coordinates[a][n]);
                            if (c - margin < fl[a])
                                fl[a] = c - margin;
                            if (c + margin > fh[a])
                                fh[a] = c + margin;
                        }
        }
    }

    // A parent's faces from its children's, split along axis.
    static void JoinFaces(const SFaceBoxes children[2], int axis, SFaceBoxes &faces)
    {
        for (int f = 0; f < 6; ++f) {
            if (f / 2 == axis) {
                // The low side is the lower child's, the high side the upper's.
                const SFaceBoxes &side = children[f % 2];
                std::copy(side.lo[f], side.lo[f] + 3, faces.lo[f]);
                std::copy(side.hi[f], side.hi[f] + 3, faces.hi[f]);
                continue;
            }
            for (int a = 0; a < 3; ++a) {
                const double lo0 = children[0].lo[f][a], lo1 = children[1].lo[f][a];
                const double hi0 = children[0].hi[f][a], hi1 = children[1].hi[f][a];
                faces.lo[f][a] = lo1 < lo0 ? lo1 : lo0;
                faces.hi[f][a] = hi1 > hi0 ? hi1 : hi0;
            }
        }
    }

    // As CGrid::GetBoundingBox with margin 0: the same points in the same order.
    void BoxInScanOrder(SGridSearchNode &node) const
    {
        const double big = std::numeric_limits<double>::max();
        const double margin = 0.0;
        double lo[3] = {big, big, big};
        double hi[3] = {-big, -big, -big};
        ScanBoxFaces(node.lo, node.hi, [&](const IVector3D &p) {
            const qint64 n = Index(p.x, p.y, p.z);
            for (int a = 0; a < 3; ++a) {
                const double c = double(m_coordinates[a][n]);
                if (c - margin < lo[a])
                    lo[a] = c - margin;
                if (c + margin > hi[a])
                    hi[a] = c + margin;
            }
        });
        node.boxMin = DVector3D(lo[0], lo[1], lo[2]);
        node.boxMax = DVector3D(hi[0], hi[1], hi[2]);
    }

    IVector3D m_first;
    IVector3D m_dims;
    const T *m_coordinates[3];
};

// Whether [lo, hi] is a box of the block's nodes: then every node of the
// tree is inside, as the accessor path checks node by node.
bool InBlock(const CGrid &block, const IVector3D &lo, const IVector3D &hi)
{
    const IVector3D first = block.GetMinIndex();
    const IVector3D last = first + block.GetDimensions() - IVector3D(1, 1, 1);
    return lo.x >= first.x && lo.y >= first.y && lo.z >= first.z && lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z
        && hi.x <= last.x && hi.y <= last.y && hi.z <= last.z;
}

// The block's own arrays when grid is exactly a plain block (no view that
// could change a point, an index or which points are inside), loaded, and
// the index box lies in the block.
template <typename T, typename Block>
bool BuildOnBlock(IGrid *grid, SGridSearchNode &root)
{
    if (typeid(*grid) != typeid(Block))
        return false;
    auto *block = static_cast<CGridBlock<T> *>(static_cast<Block *>(grid));
    if (!InBlock(*block, root.lo, root.hi))
        return false;
    if (block->GetLoadedPointCount() == 0) {
        DVector3D loaded;
        block->GetCoordinates(0, loaded);
    }
    if (block->GetLoadedPointCount() != block->GetPointCount())
        return false;
    const T *coordinates[3];
    for (int a = 0; a < 3; ++a) {
        if constexpr (std::is_same<T, double>::value)
            coordinates[a] = block->GetDoubleCoordinates(a);
        else
            coordinates[a] = block->GetFloatCoordinates(a);
        if (!coordinates[a])
            return false;
    }
    const CBlockFaceBoxes<T> boxes(*block, coordinates);
    SFaceBoxes faces;
    // 64 subtrees on the pool.
    boxes.BoxSubtree(root, faces, 6);
    return true;
}

} // namespace

std::unique_ptr<SGridSearchNode> BuildGridSearchTree(IGrid *grid, const IVector3D &lo, const IVector3D &hi)
{
    auto root = std::make_unique<SGridSearchNode>();
    root->lo = lo;
    root->hi = hi;
    if (!BuildOnBlock<double, CGridDoublePrecision>(grid, *root)
        && !BuildOnBlock<float, CGridSinglePrecision>(grid, *root))
        BuildThroughGrid(grid, *root);
    return root;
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

namespace {

// Entries allowed per non-empty leaf before the bins are made coarser, so
// that folded grids with huge leaf boxes stay within a few bytes a cell.
constexpr double kMaxEntriesPerLeaf = 16.0;

} // namespace

std::unique_ptr<const CGridLeafBins> CGridLeafBins::Build(const SGridSearchNode *root)
{
    std::unique_ptr<CGridLeafBins> bins(new CGridLeafBins());
    const double inf = std::numeric_limits<double>::infinity();
    const double whole[2][3] = {{-inf, -inf, -inf}, {inf, inf, inf}};
    if (root && !bins->CollectLeaves(root, whole[0], whole[1]))
        return nullptr;
    if (bins->m_leaves.size() > size_t(std::numeric_limits<qint32>::max()))
        return nullptr;
    static_assert(offsetof(SLeaf, boxMax) == offsetof(SLeaf, boxMin) + 3 * sizeof(double), "sides in a row");
    bins->m_bins.Build(bins->m_leaves.empty() ? nullptr : bins->m_leaves.front().boxMin, sizeof(SLeaf),
                       qint64(bins->m_leaves.size()), kMaxEntriesPerLeaf, std::numeric_limits<qint64>::max());
    return std::unique_ptr<const CGridLeafBins>(bins.release());
}

bool CGridLeafBins::CollectLeaves(const SGridSearchNode *node, const double boxMin[3], const double boxMax[3])
{
    // The walk's tests reject nothing on a NaN side, so neither does the cut.
    const double lo[3] = {node->boxMin.x > boxMin[0] ? node->boxMin.x : boxMin[0],
                          node->boxMin.y > boxMin[1] ? node->boxMin.y : boxMin[1],
                          node->boxMin.z > boxMin[2] ? node->boxMin.z : boxMin[2]};
    const double hi[3] = {node->boxMax.x < boxMax[0] ? node->boxMax.x : boxMax[0],
                          node->boxMax.y < boxMax[1] ? node->boxMax.y : boxMax[1],
                          node->boxMax.z < boxMax[2] ? node->boxMax.z : boxMax[2]};
    if (node->children[0] || node->children[1]) {
        for (const auto &child : node->children)
            if (child && !CollectLeaves(child.get(), lo, hi))
                return false;
        return true;
    }
    SLeaf leaf;
    for (int a = 0; a < 3; ++a) {
        leaf.boxMin[a] = lo[a];
        leaf.boxMax[a] = hi[a];
        const qint64 first = AxisOf(node->lo, a);
        const qint64 extent = AxisOf(node->hi, a) - first;
        if (first < std::numeric_limits<qint32>::min() || first > std::numeric_limits<qint32>::max() || extent < 0
            || extent > 0xff)
            return false;
        leaf.lo[a] = qint32(first);
        leaf.extent[a] = quint8(extent);
    }
    m_leaves.push_back(leaf);
    return true;
}
