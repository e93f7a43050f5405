#pragma once
// The spatial index a drawable keeps of its own geometry for picking: a
// tree of axis-aligned boxes holding nodes, edges and triangles in model
// coordinates, queried with a rectangle in eye x, y.

#include "core/geometry.h"
#include "core/parallelranges.h"
#include "view/picking/glitemarena.h"

#include <QVector>
#include <QtGlobal>

#include <memory>

// Kinds of picking primitives; also the bits of a kind mask.
enum GLItemType_e
{
    GLItemType_Point = 1,
    GLItemType_Line = 2,
    GLItemType_Triangle = 4
};

// A picking primitive, owned by the tree node that stores it. The
// attributes of an edge or triangle are integer triples (grid indices or
// ids), so 64-bit ids come back exactly.
class CGLItem
{
public:
    CGLItem(int type, qint64 ownerKey, bool hidden) : m_ownerKey(ownerKey), m_type(type), m_hidden(hidden) {}
    virtual ~CGLItem() = default;
    CGLItem(const CGLItem &) = delete;
    CGLItem &operator=(const CGLItem &) = delete;

    // Signed position relative to the plane coordinate[axis] = value; 0 when
    // the primitive touches or crosses it.
    virtual double SplitDistance(int axis, double value) const = 0;
    // Whether the primitive, mapped by view, meets the eye rectangle
    // min..max (x and y only, bounds inclusive).
    virtual bool HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const = 0;
    // Whether the primitive, mapped by view, lies within sqrt(radiusSquared)
    // of centre in eye x, y.
    virtual bool IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const = 0;

    // Set by the building drawable, read back when it resolves a pick.
    qint64 GetOwnerKey() const { return m_ownerKey; }
    int GetType() const { return m_type; }
    // The primitive lies in a hole.
    bool IsHidden() const { return m_hidden; }
    // Made in a tree's arena, which owns it, rather than on the heap.
    bool IsPooled() const { return m_pooled; }

private:
    friend class CGLItemArena::CWriter;

    qint64 m_ownerKey;
    int m_type;
    bool m_hidden;
    bool m_pooled = false;
};

class CGLPoint : public CGLItem
{
public:
    CGLPoint(qint64 ownerKey, bool hidden, const DVector3D &position, const IVector3D &ijk, double value)
        : CGLItem(GLItemType_Point, ownerKey, hidden), m_position(position), m_ijk(ijk), m_value(value)
    {
    }

    double SplitDistance(int axis, double value) const override;
    bool HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const override;
    bool IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const override;

    const DVector3D &GetPosition() const { return m_position; }
    const IVector3D &GetIJK() const { return m_ijk; }
    double GetValue() const { return m_value; }

private:
    DVector3D m_position;
    IVector3D m_ijk;
    double m_value;
};

class CGLLine : public CGLItem
{
public:
    CGLLine(qint64 ownerKey, bool hidden, const DVector3D &a, const DVector3D &b, const IVector3D &attributeA = {},
            const IVector3D &attributeB = {})
        : CGLItem(GLItemType_Line, ownerKey, hidden), m_a(a), m_b(b), m_attributeA(attributeA),
          m_attributeB(attributeB)
    {
    }

    double SplitDistance(int axis, double value) const override;
    bool HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const override;
    bool IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const override;

    const DVector3D &GetA() const { return m_a; }
    const DVector3D &GetB() const { return m_b; }
    const IVector3D &GetAttributeA() const { return m_attributeA; }
    const IVector3D &GetAttributeB() const { return m_attributeB; }

private:
    DVector3D m_a;
    DVector3D m_b;
    IVector3D m_attributeA;
    IVector3D m_attributeB;
};

class CGLTriangle : public CGLItem
{
public:
    CGLTriangle(qint64 ownerKey, bool hidden, const DVector3D &a, const DVector3D &b, const DVector3D &c,
                const IVector3D &attributeA = {}, const IVector3D &attributeB = {},
                const IVector3D &attributeC = {})
        : CGLItem(GLItemType_Triangle, ownerKey, hidden), m_a(a), m_b(b), m_c(c), m_attributeA(attributeA),
          m_attributeB(attributeB), m_attributeC(attributeC)
    {
    }

    double SplitDistance(int axis, double value) const override;
    bool HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const override;
    bool IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const override;

    const DVector3D &GetA() const { return m_a; }
    const DVector3D &GetB() const { return m_b; }
    const DVector3D &GetC() const { return m_c; }
    const IVector3D &GetAttributeA() const { return m_attributeA; }
    const IVector3D &GetAttributeB() const { return m_attributeB; }
    const IVector3D &GetAttributeC() const { return m_attributeC; }

private:
    DVector3D m_a;
    DVector3D m_b;
    DVector3D m_c;
    IVector3D m_attributeA;
    IVector3D m_attributeB;
    IVector3D m_attributeC;
};

// One box of the picking tree. Children are made on demand by Insert and
// owned by their parent. Items made on the heap are owned by the node that
// stores them; items made in the root's arena belong to the arena and go
// with the root's next Clear.
struct SGLPickNode
{
    static constexpr qint64 kDepthLimit = 10;

    explicit SGLPickNode(qint64 nodeDepth = 0) : depth(nodeDepth) {}
    ~SGLPickNode();
    SGLPickNode(const SGLPickNode &) = delete;
    SGLPickNode &operator=(const SGLPickNode &) = delete;

    // Stores the box and chooses the split: the longest axis still allowed,
    // ties keeping x before y before z. Returns the axis.
    qint64 SetBounds(const DVector3D &min, const DVector3D &max);
    // Takes ownership of item and files it below this node. The item comes
    // from the heap or from this tree's own arena.
    void Insert(CGLItem *item);
    // Files every item as Insert would, one after another in their order,
    // sharing the work out over the global thread pool; takes ownership.
    void InsertInOrder(const QVector<CGLItem *> &items);
    // Makes itemCount items in this tree's arena on the global thread pool,
    // then files them in order: fill(begin, end, writer, items) places the
    // items of tasks begin .. end - 1 (of taskCount, tasksPerRange at a
    // time) at their positions in items. Call it on the root.
    template <class Fill>
    void MakeInOrder(qint64 itemCount, qint64 taskCount, qint64 tasksPerRange, const Fill &fill);
    // Deletes children and items; the box and split stay until SetBounds.
    void Clear();
    // Where a tree's bulk builders make their items (see CGLItemArena);
    // call it on the root and file the items into this same tree.
    CGLItemArena &Arena();
    // Clear, with the subtrees deleted on the global thread pool.
    void ClearInParallel();
    void FreeChildren() { Clear(); }

    // The first primitive of a kind within mask (negative: every kind) that
    // meets the eye rectangle min..max under view; hidden ones only when
    // includeHidden. Null when none.
    CGLItem *Query(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max, int mask,
                   bool includeHidden) const;
    // Whether anything of those kinds meets the rectangle; a box wholly
    // inside it counts without looking at its items.
    bool QueryAny(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max, int mask,
                  bool includeHidden) const;

    qint64 depth = 0;
    qint64 maySplit[3] = {1, 1, 1};
    bool allHidden = true;
    int typeMask = 0;
    DVector3D boxMin;
    DVector3D boxMax;
    SGLPickNode *below = nullptr;
    SGLPickNode *on = nullptr;
    SGLPickNode *above = nullptr;
    qint64 splitAxis = 0;
    double splitValue = 0.0;
    QVector<CGLItem *> items;
    qint64 itemCount = 0;
    // How many of items came from the heap: a node without any is cleared
    // without touching its items.
    qint64 heapItemCount = 0;
    std::unique_ptr<CGLItemArena> arena;

private:
    // InsertInOrder over count items, grouping them in grouped (count
    // entries, which may be items itself) on the way.
    void FileInOrder(CGLItem *const *items, CGLItem **grouped, qint64 count);
    CGLItem *FirstEligible(int mask, bool includeHidden) const;
    // Items stop here: the depth limit is reached or no axis may split.
    bool IsLeaf() const;
    // The child an item at that split distance goes to, made when missing.
    SGLPickNode *Child(double splitDistance);
};

template <class Fill>
void SGLPickNode::MakeInOrder(qint64 itemCount, qint64 taskCount, qint64 tasksPerRange, const Fill &fill)
{
    CGLItemArena &itemArena = Arena();
    CGLItem **made = itemArena.ItemList(size_t(itemCount));
    ForEachRange(taskCount, tasksPerRange, [&](qint64 begin, qint64 end) {
        CGLItemArena::CWriter writer(itemArena);
        fill(begin, end, writer, made);
    });
    FileInOrder(made, made, itemCount);
}

namespace PickGeometry
{
// Box footprint against the rectangle: 0 outside, 1 partly, 2 wholly inside.
int TestBox(const DMatrix4x4 &view, const DVector3D &boxMin, const DVector3D &boxMax, const DVector3D &min,
            const DVector3D &max);
// 2D tests in eye x, y; bounds inclusive.
bool PointInRect(const DVector3D &p, const DVector3D &min, const DVector3D &max);
bool SegmentMeetsRect(const DVector3D &a, const DVector3D &b, const DVector3D &min, const DVector3D &max);
// False for a triangle with an edge of zero length.
bool PointInTriangle(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c);
bool TriangleMeetsRect(const DVector3D &a, const DVector3D &b, const DVector3D &c, const DVector3D &min,
                       const DVector3D &max);
// The barycentric weights of a, b and c at p projected onto their plane;
// false for a triangle without area.
bool TriangleWeights(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c,
                     double weights[3]);
} // namespace PickGeometry
