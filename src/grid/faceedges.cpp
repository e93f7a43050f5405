// The boundary edges of the six faces of a structured block, and whether a
// face of one block continues a face of another across a common edge.

#include "grid/grid.h"
#include "grid/gridaxis.h"

#include "core/services/preferences.h"

#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

const double kBig = std::numeric_limits<double>::max();

// In radians, because the result is compared with an acos value; the default is 30 degrees.
double AngleLimit()
{
    return CPreferences::Instance()->GetDouble(QStringLiteral("Data.AngleLimit"), 0.5235987755982988);
}

// Face normal from the two diagonals of a face cell, in single precision.
DVector3D DiagonalNormal(const DVector3D &a, const DVector3D &b, const DVector3D &c, const DVector3D &d)
{
    const float u[3] = {float(a.x) - float(b.x), float(a.y) - float(b.y), float(a.z) - float(b.z)};
    const float v[3] = {float(c.x) - float(d.x), float(c.y) - float(d.y), float(c.z) - float(d.z)};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A collapsed cell keeps a zero normal instead of dividing by zero. Its cosine with any other
    // normal is 0, so the match sees an angle of 90 degrees.
    if (length > 0.0f) {
        for (float &component : n)
            component /= length;
    }
    return DVector3D::FromFloats(n[0], n[1], n[2]);
}

// Single-precision normals put an angle a few 1e-8 rad off its true value;
// an angle on the limit itself should pass.
const double kAngleAllowance = 1e-6;

} // namespace

// Returns the cache entry itself, built on first use, or null for a face outside 0..5 or an edge
// outside 0..3. Entries lie at face * 4 + edge, so face 5, edge 3 is number 23, the last.
CGrid::SFaceEdge *CGrid::FaceEdge(int face, qint64 edge)
{
    if (face < 0 || face > 5 || edge < 0 || edge > 3)
        return nullptr;
    // BuildFaceEdge takes the cache lock itself and reads points without it, so it has to run
    // before the lock below.
    BuildFaceEdge(face, edge);
    QMutexLocker lock(&m_cacheMutex);
    return &FaceEdgesLocked()[size_t(face * 4 + edge)];
}

// The caller must hold m_cacheMutex, since the first call creates the array.
std::array<CGrid::SFaceEdge, 24> &CGrid::FaceEdgesLocked()
{
    if (!m_faceEdges)
        m_faceEdges = std::make_unique<std::array<SFaceEdge, 24>>();
    return *m_faceEdges;
}

// Only the flags are lowered. The array stays, so pointers given out earlier still lead to the
// same entries, whose contents change when the edge is next built.
void CGrid::ClearFaceFlags()
{
    QMutexLocker lock(&m_cacheMutex);
    if (!m_faceEdges)
        return;
    for (SFaceEdge &e : *m_faceEdges)
        e.built = false;
}

QVector<DVector3D> *CGrid::GetFaceEdgePoints(int face, qint64 edge)
{
    SFaceEdge *e = FaceEdge(face, edge);
    return e ? &e->points : nullptr;
}

QVector<DVector3D> *CGrid::GetFaceEdgeNormals(int face, qint64 edge)
{
    SFaceEdge *e = FaceEdge(face, edge);
    return e ? &e->normals : nullptr;
}

QVector<DVector3D> *CGrid::GetFaceEdgeInwardVectors(int face, qint64 edge)
{
    SFaceEdge *e = FaceEdge(face, edge);
    return e ? &e->inward : nullptr;
}

DVector3D *CGrid::GetFaceEdgeBoxMin(int face, qint64 edge)
{
    SFaceEdge *e = FaceEdge(face, edge);
    return e ? &e->boxMin : nullptr;
}

DVector3D *CGrid::GetFaceEdgeBoxMax(int face, qint64 edge)
{
    SFaceEdge *e = FaceEdge(face, edge);
    return e ? &e->boxMax : nullptr;
}

bool CGrid::FaceEdgeBoxesOverlap(int face, qint64 edge, DVector3D otherMin, DVector3D otherMax)
{
    SFaceEdge *e = FaceEdge(face, edge);
    if (!e)
        return false;
    // The boxes may be up to 1e-9 apart on each axis. The negated test also turns a NaN bound into
    // no overlap.
    for (int a = 0; a < 3; ++a) {
        if (!(AxisOf(e->boxMin, a) - 1e-9 <= AxisOf(otherMax, a) && AxisOf(otherMin, a) <= AxisOf(e->boxMax, a) + 1e-9))
            return false;
    }
    return true;
}

void CGrid::BuildFaceEdge(int face, qint64 edge)
{
    if (face < 0 || face > 5 || edge < 0 || edge > 3)
        return;
    const size_t index = size_t(face * 4 + edge);
    {
        QMutexLocker lock(&m_cacheMutex);
        if (FaceEdgesLocked()[index].built)
            return;
    }

    // Faces 0 and 1 are the first and last layer of i, 2 and 3 of j, 4 and 5 of k. The edge runs
    // along r and is fixed in q, at 1 for edges 0 and 1 and at the last index for 2 and 3. Face 3,
    // edge 2 gives a = 1, q = 0 and r = 2: the line along k at the last j and the last i.
    const int a = face / 2;
    const int side = face % 2;
    const bool even = edge % 2 == 0;
    const int q = even ? (a + 2) % 3 : (a + 1) % 3;
    const int r = even ? (a + 1) % 3 : (a + 2) % 3;
    const IVector3D d = GetDimensions();
    const qint64 dr = AxisOf(d, r);
    const qint64 dq = AxisOf(d, q);
    const qint64 baseQ = edge < 2 ? 1 : dq;

    // Built into locals: reading the points may load the block, which must
    // not happen under the cache lock.
    SFaceEdge built;
    // Inverted bounds let the first point set both corners; an edge without points keeps a box
    // that overlaps no ordinary one.
    built.boxMin = DVector3D(kBig, kBig, kBig);
    built.boxMax = DVector3D(-kBig, -kBig, -kBig);
    built.points.resize(int(std::max<qint64>(dr, 0)));
    built.normals.resize(built.points.size());
    built.inward.resize(built.points.size());

    auto at = [&](qint64 ir, qint64 iq) {
        IVector3D p;
        AxisOf(p, a) = side == 0 ? 1 : AxisOf(d, a);
        AxisOf(p, r) = ir;
        AxisOf(p, q) = iq;
        return GetPoint(p);
    };

    for (qint64 t = 1; t <= dr; ++t) {
        // Each point takes the normal of the face cell that starts at it. The last point has no
        // such cell and uses the one before: with dr = 5, both t = 4 and t = 5 use the cell at 4.
        // In q, the cell likewise steps back when the edge lies at the far end.
        const qint64 r0 = t == dr ? t - 1 : t;
        const qint64 q0 = baseQ == dq ? baseQ - 1 : baseQ;
        const DVector3D pa = at(r0, q0);
        const DVector3D pb = at(r0 + 1, q0 + 1);
        const DVector3D pc = at(r0 + 1, q0);
        const DVector3D pd = at(r0, q0 + 1);
        // The neighbour one row into the face; its offset from the edge point tells on which side
        // of the edge the face lies.
        const DVector3D pe = at(t, baseQ == 1 ? baseQ + 1 : baseQ - 1);
        const DVector3D p0 = at(t, baseQ);
        const int n = int(t - 1);
        built.points[n] = p0;
        built.normals[n] = DiagonalNormal(pa, pb, pc, pd);
        built.inward[n] = pe - p0;
        for (int c = 0; c < 3; ++c) {
            AxisOf(built.boxMin, c) = std::min(AxisOf(built.boxMin, c), AxisOf(p0, c));
            AxisOf(built.boxMax, c) = std::max(AxisOf(built.boxMax, c), AxisOf(p0, c));
        }
    }
    built.built = true;

    QMutexLocker lock(&m_cacheMutex);
    SFaceEdge &slot = FaceEdgesLocked()[index];
    // If another thread finished first, its entry stays, because its lists may already be in use
    // by a caller.
    if (!slot.built)
        slot = std::move(built);
}

// Finds the segment on which the point lies and returns the index of its first node, or -1 when
// the polyline is 1e-9 or more away. On the nodes x = 0, 1, 2 the point 1.5 gives 1. Ties keep the
// earlier segment, so the point 1 gives 0. A single node has no segments and is judged by the
// last-node test alone.
qint64 CGrid::FindPolylineIndex(const DVector3D &point, const QVector<DVector3D> &polyline) const
{
    const int n = polyline.size();
    if (n == 0)
        return -1;
    double best = kBig;
    qint64 result = -1;
    for (int s = 0; s + 1 < n; ++s) {
        const DVector3D toPoint = point - polyline[s];
        const double dd = DotProduct(toPoint, toPoint);
        if (dd < best) {
            best = dd;
            result = s;
        }
        const DVector3D segment = polyline[s + 1] - polyline[s];
        const DVector3D u = segment.Normalized();
        const double t = DotProduct(u, toPoint);
        // t is the distance along the segment to the foot of the perpendicular, and dd - t * t the
        // squared distance from the line. The foot counts only between the segment's ends, within
        // a small tolerance.
        if (t + 1e-9 >= 0.0 && t * t - 1e-9 <= DotProduct(segment, segment) && dd - t * t < best) {
            best = dd - t * t;
            result = s;
        }
    }
    const DVector3D toLast = point - polyline[n - 1];
    const double dl = DotProduct(toLast, toLast);
    if (std::min(best, dl) < 1e-18)
        return dl < best ? n - 1 : result;
    return -1;
}

// Compares the edges at the nodes of whichever one lies wholly on the other, or of this one's
// shared stretch when they overlap in part. A single failing node rejects the match.
bool CGrid::FaceEdgesMatch(int face, qint64 edge, IGrid *other, int otherFace, qint64 otherEdge)
{
    if (!other)
        return false;
    const DVector3D *otherMin = other->GetFaceEdgeBoxMin(otherFace, otherEdge);
    const DVector3D *otherMax = other->GetFaceEdgeBoxMax(otherFace, otherEdge);
    if (!otherMin || !otherMax || !FaceEdgeBoxesOverlap(face, edge, *otherMin, *otherMax))
        return false;

    const QVector<DVector3D> *tp = GetFaceEdgePoints(face, edge);
    const QVector<DVector3D> *tn = GetFaceEdgeNormals(face, edge);
    const QVector<DVector3D> *ti = GetFaceEdgeInwardVectors(face, edge);
    const QVector<DVector3D> *op = other->GetFaceEdgePoints(otherFace, otherEdge);
    const QVector<DVector3D> *on = other->GetFaceEdgeNormals(otherFace, otherEdge);
    const QVector<DVector3D> *oi = other->GetFaceEdgeInwardVectors(otherFace, otherEdge);
    if (!tp || !tn || !ti || !op || !on || !oi || tp->isEmpty() || op->isEmpty())
        return false;
    const QVector<DVector3D> &T = *tp;
    const QVector<DVector3D> &O = *op;

    // a and b place this edge's ends on the other edge, c and d the other's ends on this one; -1
    // means the end lies off it.
    const qint64 a = FindPolylineIndex(T.first(), O);
    const qint64 b = FindPolylineIndex(T.last(), O);
    const qint64 c = FindPolylineIndex(O.first(), T);
    const qint64 d = FindPolylineIndex(O.last(), T);
    if (a == -1 && b == -1 && c == -1 && d == -1)
        return false;

    const double limit = AngleLimit();
    // x indexes this edge's lists, y the other's.
    auto pairPasses = [&](qint64 x, qint64 y) {
        // A node that lies off the other edge arrives here as -1 and fails.
        if (x < 0 || y < 0 || x >= ti->size() || y >= oi->size())
            return false;
        // Inward vectors pointing the same way mean that both faces lie on the same side of the
        // edge, so one folds back over the other instead of continuing it.
        if (DotProduct((*ti)[int(x)], (*oi)[int(y)]) > 0.0)
            return false;
        // Single-precision normals of parallel faces can give |cos| = 1 + eps.
        const double cosine = qBound(-1.0, -DotProduct((*on)[int(y)], (*tn)[int(x)]), 1.0);
        const double phi = std::fabs(std::acos(cosine));
        // Angles near 0 and near pi both pass, so the sense of either normal does not matter: two
        // equal normals give cosine -1 and phi = pi.
        return phi <= limit + kAngleAllowance || std::fabs(M_PI - phi) <= limit + kAngleAllowance;
    };

    if (a != -1 && b != -1) {
        for (int x = 0; x < T.size(); ++x) {
            if (!pairPasses(x, FindPolylineIndex(T[x], O)))
                return false;
        }
        return true;
    }
    if (c != -1 && d != -1) {
        for (int y = 0; y < O.size(); ++y) {
            if (!pairPasses(FindPolylineIndex(O[y], T), y))
                return false;
        }
        return true;
    }
    // A partial overlap needs one end of each edge on the other.
    if ((a == -1 && b == -1) || (c == -1 && d == -1))
        return false;
    // With this edge's nodes at x = 0, 1, 2, 3 and the other's at 2, 3, 4, 5, a is -1 and c is 1,
    // so start is 2; b is found, so end is 4 and nodes 2 and 3 are tested.
    const qint64 start = a != -1 ? 0 : (c != -1 ? c + 1 : d + 1);
    // The other edge ends inside segment c (or d) of this one, so this
    // edge's points up to and including that segment's first lie on it.
    const qint64 end = b != -1 ? T.size() : (c != -1 ? c : d) + 1;
    if (start >= end)
        return false;
    for (qint64 x = start; x < end; ++x) {
        if (!pairPasses(x, FindPolylineIndex(T[int(x)], O)))
            return false;
    }
    return true;
}
