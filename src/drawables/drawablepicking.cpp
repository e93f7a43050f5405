// The drawable's picking primitives, made from the vertices of its drawing
// order.

#include "drawables/drawable.h"

namespace
{
// Turns a stream of vertices into points, lines and triangles in the pick tree, each tagged with
// the drawable's id. Vertices arrive one at a time and wait in a small ring of slots, shared
// between calls, until the current mode has enough for a primitive. A change of mode or a reset
// drops what is waiting, so two strips of the same mode need a reset between them or they join.
constexpr qint64 kPoints = 0;
constexpr qint64 kLines = 1;
constexpr qint64 kLineStrip = 3;
constexpr qint64 kTriangles = 4;
constexpr qint64 kTriangleStrip = 5;
constexpr double kNoValue = 999999.0;

DVector3D PickPlaced(const DVector3D &point, const STransform &transform)
{
    return transform.isIdentity ? point : transform.matrix.Map(point);
}
} // namespace

void CDrawable::ResetPickVertices()
{
    m_pickMode = -1;
    m_pickSlot = 0;
    m_pickStripCount = 0;
}

// Leaves the ring and mode alone, so it can be called in the middle of a strip.
void CDrawable::AddPickPoint(const DVector3D &point, const IVector3D &ijk, const STransform &transform, double value,
                             bool hidden)
{
    m_pickTree.Insert(new CGLPoint(m_id, hidden, PickPlaced(point, transform), ijk, value));
}

void CDrawable::AddPickVertex(const DVector3D &point, const IVector3D &ijk, qint64 mode, const STransform &transform,
                              bool hidden)
{
    // A new mode starts a new primitive, whatever the ring held.
    if (mode != m_pickMode) {
        m_pickStripCount = 0;
        m_pickSlot = 0;
    }
    // Recorded even for a mode ignored below, so such a vertex also breaks a running strip.
    m_pickMode = mode;
    const DVector3D placed = PickPlaced(point, transform);
    if (mode == kPoints) {
        m_pickTree.Insert(new CGLPoint(m_id, hidden, placed, ijk, kNoValue));
        return;
    }
    if (mode != kLines && mode != kLineStrip && mode != kTriangles && mode != kTriangleStrip)
        return;

    const qint64 s = m_pickSlot;
    m_pickPoints[s] = placed;
    m_pickIJK[s] = ijk;
    m_pickHidden[s] = hidden;
    const auto line = [this](qint64 a, qint64 b) {
        // One hidden end hides the whole line.
        m_pickTree.Insert(new CGLLine(m_id, m_pickHidden[a] || m_pickHidden[b], m_pickPoints[a], m_pickPoints[b],
                                      m_pickIJK[a], m_pickIJK[b]));
    };
    const auto triangle = [this](qint64 a, qint64 b, qint64 c) {
        m_pickTree.Insert(new CGLTriangle(m_id, m_pickHidden[a] || m_pickHidden[b] || m_pickHidden[c],
                                          m_pickPoints[a], m_pickPoints[b], m_pickPoints[c], m_pickIJK[a],
                                          m_pickIJK[b], m_pickIJK[c]));
    };
    switch (mode) {
    case kLines:
        if (s == 1)
            line(0, 1);
        m_pickSlot = (s + 1) % 2;
        break;
    case kLineStrip:
        // The previous vertex sits one slot back in the ring: for s = 0 that is (0 + 2) % 3 = 2.
        if (++m_pickStripCount >= 2)
            line((s + 2) % 3, s);
        m_pickSlot = (s + 1) % 3;
        break;
    case kTriangles:
        if (s == 2)
            triangle(0, 1, 2);
        m_pickSlot = (s + 1) % 3;
        break;
    default:
        // Triangle strip: the newest vertex first, then the two before it
        // in ring order.
        if (++m_pickStripCount >= 3)
            triangle(s, (s + 1) % 3, (s + 2) % 3);
        // The fourth vertex overwrites slot 0, leaving the second and third in slots 1 and 2 for
        // its triangle.
        m_pickSlot = (s + 1) % 3;
        break;
    }
}
