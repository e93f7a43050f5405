/*
 * Files picking primitives in a tree that halves a box along one axis at a time, and finds one
 * that meets a rectangle in view coordinates. Insert leads an item down to a leaf by the sign of
 * its SplitDistance, where zero means that it touches or crosses the plane. On the way it records
 * type bits and hidden state in the nodes passed. Query and QueryAny use these records and the
 * projected box to drop whole subtrees before testing items. The records are taken at insertion
 * and start afresh in Clear.
 */
#include "view/picking/glpicknode.h"

#include <array>

namespace
{
double Coord(const DVector3D &v, qint64 axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetCoord(DVector3D &v, qint64 axis, double value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// 2D cross product of (p - start) and edge.
double Cross2D(const DVector3D &p, const DVector3D &start, const DVector3D &end)
{
    // Positive when p lies to the right of the edge seen from start to end with y upwards, zero
    // when it is on the line.
    return (p.x - start.x) * (end.y - start.y) - (p.y - start.y) * (end.x - start.x);
}

// Whether a segment crosses the line coordinate u = u0 at a v between v0 and
// v1; u and v are x and y or y and x. A segment lying on the line counts
// only through its ends, which the callers test themselves.
bool CrossesSide(double ua, double va, double ub, double vb, double u0, double v0, double v1)
{
    const double da = ua - u0;
    const double db = ub - u0;
    // A positive product puts both ends on the same side of the line. Equal distances mean a
    // parallel segment, which would divide by zero below.
    if (da * db > 0.0 || db == da)
        return false;
    // From ua = 1 to ub = 5 with u0 = 2, da is -1 and db is 3, so the crossing is at t = 1/4.
    const double t = -da / (db - da);
    const double v = (1.0 - t) * va + t * vb;
    return v >= v0 && v <= v1;
}

double DistanceSquared2D(const DVector3D &a, const DVector3D &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool SegmentNearPoint(const DVector3D &a, const DVector3D &b, const DVector3D &c, double radiusSquared)
{
    const DVector3D ab = b - a;
    const double lengthSquared = DotProduct(ab, ab);
    // A segment of no length is a point; dividing by its length would give no usable t.
    if (lengthSquared == 0.0)
        return DistanceSquared2D(a, c) <= radiusSquared;
    double t = DotProduct(c - a, ab) / lengthSquared;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return DistanceSquared2D(a + ab * t, c) <= radiusSquared;
}

// Whether the type bits of item lie within a non-negative mask and it may be
// seen with hidden ones excluded.
bool IsEligible(const CGLItem *item, int mask, bool includeHidden)
{
    if (!includeHidden && item->IsHidden())
        return false;
    // A negative mask takes any type. Otherwise no type bit may fall outside it: type 6 passes
    // mask 7 but fails mask 4.
    return mask < 0 || (item->GetType() & ~mask) == 0;
}
} // namespace

// ---------------------------------------------------------------- 2D tests

bool PickGeometry::PointInRect(const DVector3D &p, const DVector3D &min, const DVector3D &max)
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

bool PickGeometry::SegmentMeetsRect(const DVector3D &a, const DVector3D &b, const DVector3D &min,
                                    const DVector3D &max)
{
    if (PointInRect(a, min, max) || PointInRect(b, min, max))
        return true;
    // The left and right sides are tested with x as u, the bottom and top with the coordinates
    // swapped. A segment running along one side and past its ends is found by the sides at right
    // angles to it.
    return CrossesSide(a.x, a.y, b.x, b.y, min.x, min.y, max.y) ||
           CrossesSide(a.x, a.y, b.x, b.y, max.x, min.y, max.y) ||
           CrossesSide(a.y, a.x, b.y, b.x, min.y, min.x, max.x) ||
           CrossesSide(a.y, a.x, b.y, b.x, max.y, min.x, max.x);
}

bool PickGeometry::PointInTriangle(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c)
{
    // With two corners in one place the sign test below would accept points anywhere on the line
    // through them, however far away.
    if ((a.x == b.x && a.y == b.y) || (b.x == c.x && b.y == c.y) || (c.x == a.x && c.y == a.y))
        return false;
    const double d0 = Cross2D(p, a, b);
    const double d1 = Cross2D(p, b, c);
    const double d2 = Cross2D(p, c, a);
    const bool negative = d0 < 0.0 || d1 < 0.0 || d2 < 0.0;
    const bool positive = d0 > 0.0 || d1 > 0.0 || d2 > 0.0;
    // Corners may run either way round, so only mixed signs mean outside. For (0,0), (4,0), (0,4)
    // and p = (1,1) the values are -4, -8 and -4: inside. A zero, as on an edge, does not count
    // against p.
    return !(negative && positive);
}

bool PickGeometry::TriangleMeetsRect(const DVector3D &a, const DVector3D &b, const DVector3D &c,
                                     const DVector3D &min, const DVector3D &max)
{
    const std::array<DVector3D, 4> corners = {
        {DVector3D(min.x, min.y, 0.0), DVector3D(max.x, min.y, 0.0), DVector3D(max.x, max.y, 0.0),
         DVector3D(min.x, max.y, 0.0)}};
    // Finds a rectangle lying wholly within the triangle, where no edge comes near it. The edge
    // tests after the loop find the rest, including a triangle wholly within the rectangle.
    for (const DVector3D &corner : corners) {
        if (PointInTriangle(corner, a, b, c))
            return true;
    }
    return SegmentMeetsRect(a, b, min, max) || SegmentMeetsRect(b, c, min, max) || SegmentMeetsRect(c, a, min, max);
}

bool PickGeometry::TriangleWeights(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c,
                                   double weights[3])
{
    // Solves p = a + weights[1] * ab + weights[2] * ac by dot products. A point a quarter of the
    // way from a to b gets the weights 0.75, 0.25 and 0; one beyond an edge gets a negative
    // weight, not a failure.
    const DVector3D ab = b - a;
    const DVector3D ac = c - a;
    const DVector3D ap = p - a;
    const double abab = DotProduct(ab, ab);
    const double abac = DotProduct(ab, ac);
    const double acac = DotProduct(ac, ac);
    const double apab = DotProduct(ap, ab);
    const double apac = DotProduct(ap, ac);
    const double denominator = abab * acac - abac * abac;
    // Zero when the corners lie on one line. Written as a negation so that NaN fails too; weights
    // is then left untouched.
    if (!(denominator > 0.0))
        return false;
    weights[1] = (acac * apab - abac * apac) / denominator;
    weights[2] = (abab * apac - abac * apab) / denominator;
    weights[0] = 1.0 - weights[1] - weights[2];
    return true;
}

// Returns 0 when the projected box misses the rectangle, 2 when it lies wholly inside and 1 when
// they partly overlap.
int PickGeometry::TestBox(const DMatrix4x4 &view, const DVector3D &boxMin, const DVector3D &boxMax,
                          const DVector3D &min, const DVector3D &max)
{
    std::array<DVector3D, 8> q;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose minimum or maximum per axis: corner 5 is 1 + 4, so maximum x,
        // minimum y and maximum z. The face table below relies on this numbering.
        q[i] = view.Map(DVector3D((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                                  (i & 4) ? boxMax.z : boxMin.z));
    }
    DVector3D lo = q[0];
    DVector3D hi = q[0];
    for (const DVector3D &p : q) {
        lo.x = qMin(lo.x, p.x);
        lo.y = qMin(lo.y, p.y);
        hi.x = qMax(hi.x, p.x);
        hi.y = qMax(hi.y, p.y);
    }
    if (hi.x < min.x || lo.x > max.x || hi.y < min.y || lo.y > max.y)
        return 0;
    if (lo.x >= min.x && hi.x <= max.x && lo.y >= min.y && hi.y <= max.y)
        return 2;
    // The six faces in cyclic corner order.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Overlapping bounds are not enough: a turned box leaves the corners of its bounds empty, and
    // the rectangle may lie there. So each face is tested as two triangles sharing the diagonal q0
    // to q2.
    for (const auto &face : kFaces) {
        const DVector3D &q0 = q[face[0]];
        const DVector3D &q1 = q[face[1]];
        const DVector3D &q2 = q[face[2]];
        const DVector3D &q3 = q[face[3]];
        if (TriangleMeetsRect(q0, q1, q2, min, max) || TriangleMeetsRect(q2, q3, q0, min, max))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- primitives

double CGLPoint::SplitDistance(int axis, double value) const
{
    return Coord(m_position, axis) - value;
}

bool CGLPoint::HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const
{
    return PickGeometry::PointInRect(view.Map(m_position), min, max);
}

bool CGLPoint::IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const
{
    return DistanceSquared2D(view.Map(m_position), centre) <= radiusSquared;
}

double CGLLine::SplitDistance(int axis, double value) const
{
    const double da = Coord(m_a, axis) - value;
    const double db = Coord(m_b, axis) - value;
    // With the plane at 2, ends at 1 and 5 give -1 * 3, so the line goes to the plane's own child;
    // ends at 3 and 5 give 1, so it goes above. An end exactly on the plane also gives 0.
    return da * db <= 0.0 ? 0.0 : da;
}

bool CGLLine::HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const
{
    return PickGeometry::SegmentMeetsRect(view.Map(m_a), view.Map(m_b), min, max);
}

bool CGLLine::IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const
{
    return SegmentNearPoint(view.Map(m_a), view.Map(m_b), centre, radiusSquared);
}

double CGLTriangle::SplitDistance(int axis, double value) const
{
    const double da = Coord(m_a, axis) - value;
    const double db = Coord(m_b, axis) - value;
    const double dc = Coord(m_c, axis) - value;
    // When all corners lie strictly on one side, da has the sign they share, and the sign is what
    // picks the child.
    if ((da < 0.0 && db < 0.0 && dc < 0.0) || (da > 0.0 && db > 0.0 && dc > 0.0))
        return da;
    return 0.0;
}

bool CGLTriangle::HitsPickRect(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max) const
{
    return PickGeometry::TriangleMeetsRect(view.Map(m_a), view.Map(m_b), view.Map(m_c), min, max);
}

bool CGLTriangle::IsNearPoint(const DMatrix4x4 &view, const DVector3D &centre, double radiusSquared) const
{
    const DVector3D a = view.Map(m_a);
    const DVector3D b = view.Map(m_b);
    const DVector3D c = view.Map(m_c);
    // The edges matter when the centre is outside but within the radius; inside, the first test
    // settles it.
    return PickGeometry::PointInTriangle(centre, a, b, c) || SegmentNearPoint(a, b, centre, radiusSquared) ||
           SegmentNearPoint(b, c, centre, radiusSquared) || SegmentNearPoint(c, a, centre, radiusSquared);
}

// ---------------------------------------------------------------- the tree

SGLPickNode::~SGLPickNode()
{
    Clear();
}

qint64 SGLPickNode::SetBounds(const DVector3D &min, const DVector3D &max)
{
    boxMin = min;
    boxMax = max;
    const DVector3D d = max - min;
    qint64 axis = 0;
    // Picks the longest axis that may still be split; ties keep the earlier one. Extents 4, 9, 6
    // give y, or z once y is barred. With all barred the result is 0, which does no harm because
    // such a node is a leaf.
    if (maySplit[1] == 1 && (d.y > d.x || maySplit[0] == 0))
        axis = 1;
    if (maySplit[2] == 1 && (d.z > Coord(d, axis) || maySplit[axis] == 0))
        axis = 2;
    splitAxis = axis;
    splitValue = (Coord(min, axis) + Coord(max, axis)) / 2.0;
    return axis;
}

void SGLPickNode::Insert(CGLItem *item)
{
    SGLPickNode *node = this;
    for (;;) {
        // Done before the leaf test, so the leaf and all nodes above it know of the item. Query
        // depends on this when it skips a subtree.
        node->allHidden = node->allHidden && item->IsHidden();
        node->typeMask |= item->GetType();
        if (node->IsLeaf())
            break;
        node = node->Child(item->SplitDistance(int(node->splitAxis), node->splitValue));
    }
    node->items.append(item);
    ++node->itemCount;
    // Counts the items that Clear has to delete; pooled ones go with their blocks.
    if (!item->IsPooled())
        ++node->heapItemCount;
}

bool SGLPickNode::IsLeaf() const
{
    // The depth does not grow on the way to a plane's own child, but an axis is barred there
    // instead, so every path ends.
    return depth >= kDepthLimit || (maySplit[0] == 0 && maySplit[1] == 0 && maySplit[2] == 0);
}

SGLPickNode *SGLPickNode::Child(double splitDistance)
{
    const double s = splitDistance;
    const qint64 axis = splitAxis;
    SGLPickNode *&child = s < 0.0 ? below : (s > 0.0 ? above : on);
    if (!child) {
        // NaN also counts as on the plane, in agreement with the choice of child above.
        const bool onPlane = !(s < 0.0) && !(s > 0.0);
        child = new SGLPickNode(onPlane ? depth : depth + 1);
        for (int i = 0; i < 3; ++i)
            child->maySplit[i] = maySplit[i];
        DVector3D min = boxMin;
        DVector3D max = boxMax;
        // The child keeps the full box, since its items reach across the plane. Were the axis not
        // barred, it could pick the same plane again, and items on it would descend without end.
        if (onPlane)
            child->maySplit[axis] = 0;
        else if (s < 0.0)
            SetCoord(max, axis, splitValue);
        else
            SetCoord(min, axis, splitValue);
        // Comes after maySplit and the halved box are set, because it chooses the child's own
        // split from both. A box from 0 to 8 split at 4 gives a lower child from 0 to 4.
        child->SetBounds(min, max);
    }
    return child;
}

void SGLPickNode::Clear()
{
    // Deleting a child clears its own subtree.
    for (SGLPickNode **child : {&below, &on, &above}) {
        delete *child;
        *child = nullptr;
    }
    // Spares a walk over the items when all are pooled.
    if (heapItemCount > 0) {
        for (CGLItem *item : qAsConst(items)) {
            if (!item->IsPooled())
                delete item;
        }
    }
    items.clear();
    itemCount = 0;
    heapItemCount = 0;
    allHidden = true;
    typeMask = 0;
    // Has to come last: the children and the loop above still ask items in these blocks whether
    // they are pooled.
    if (arena)
        arena->Reset();
}

CGLItemArena &SGLPickNode::Arena()
{
    // Made on first use and without a lock, so this first call must be over before threads share
    // the arena.
    if (!arena)
        arena = std::make_unique<CGLItemArena>();
    return *arena;
}

CGLItem *SGLPickNode::FirstEligible(int mask, bool includeHidden) const
{
    // No geometry is tested, as the caller has found the whole box inside the rectangle. The
    // node's own items come first, then below, on and above.
    for (CGLItem *item : items) {
        if (IsEligible(item, mask, includeHidden))
            return item;
    }
    for (const SGLPickNode *child : {below, on, above}) {
        if (child) {
            if (CGLItem *found = child->FirstEligible(mask, includeHidden))
                return found;
        }
    }
    return nullptr;
}

CGLItem *SGLPickNode::Query(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max, int mask,
                            bool includeHidden) const
{
    // typeMask 0: nothing was inserted through this node. Its box alone
    // must not answer a query.
    if (typeMask == 0 || (!includeHidden && allHidden))
        return nullptr;
    // A quick rejection only: one shared bit lets the node through, while IsEligible still demands
    // that all bits of an item fit.
    if (mask >= 0 && (typeMask & mask) == 0)
        return nullptr;
    const int box = PickGeometry::TestBox(view, boxMin, boxMax, min, max);
    if (box == 0)
        return nullptr;
    if (box == 2)
        return FirstEligible(mask, includeHidden);
    for (CGLItem *item : items) {
        if (IsEligible(item, mask, includeHidden) && item->HitsPickRect(view, min, max))
            return item;
    }
    // The first hit in tree order wins; depth in the view is not compared, so it need not be the
    // nearest item.
    for (const SGLPickNode *child : {below, on, above}) {
        if (child) {
            if (CGLItem *found = child->Query(view, min, max, mask, includeHidden))
                return found;
        }
    }
    return nullptr;
}

bool SGLPickNode::QueryAny(const DMatrix4x4 &view, const DVector3D &min, const DVector3D &max, int mask,
                           bool includeHidden) const
{
    if (typeMask == 0 || (!includeHidden && allHidden))
        return false;
    if (mask >= 0 && (typeMask & mask) == 0)
        return false;
    const int box = PickGeometry::TestBox(view, boxMin, boxMax, min, max);
    if (box == 0)
        return false;
    if (box == 2)
        return true;
    // Reached when the box is only partly covered, so each item has to prove its own hit.
    for (const CGLItem *item : items) {
        if (IsEligible(item, mask, includeHidden) && item->HitsPickRect(view, min, max))
            return true;
    }
    for (const SGLPickNode *child : {below, on, above}) {
        if (child && child->QueryAny(view, min, max, mask, includeHidden))
            return true;
    }
    // The box overlapped the rectangle but no item did, which is common as a box also spans empty
    // space.
    return false;
}
