#pragma once
// Stencils that express a value at a sample point as a weighted sum of
// values at the points of a source surface: the barycentric weights of the
// triangle that holds (or lies nearest to) the sample, or, without
// triangles, inverse-distance weights of the sample's nearest points. Built
// once per sampling; a value is then read at any time from its stencil.
// Shared by the filters that sample along a line or a curve on a surface.

#include "core/geometry.h"

#include <QVector>

#include <memory>
#include <utility>
#include <vector>

struct TriangleStencil
{
    qint64 triangle = -1;
    double wb = 0.0;
    double wc = 0.0;
    double wa = 0.0;
    bool found = false;
};

// Indices into the source points; subject: the part of a sectioned surface
// the triangle came from, -1 for a boundary surface.
struct SSourceTriangle
{
    qint64 a = 0;
    qint64 b = 0;
    qint64 c = 0;
    qint64 subject = -1;
};

struct SPointWeight
{
    qint64 point = 0;
    double weight = 0.0;
};

// The weights (wb, wc, wa) of P's projection into the plane of A, B, C;
// true when the projection lies inside (with a tolerance of 1e-6). A
// triangle without area gives all-zero weights and false.
bool ComputeBarycentric(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c, double &wb,
                        double &wc, double &wa);
// Clamps weights outside the triangle onto an edge (wa tested first, then wb,
// then wc) and answers the squared distance from P to the weighted point.
// Not the true closest point of the triangle: an edge is chosen by the first
// negative weight, not by distance.
double ClosestPointOnTriangle(const DVector3D &p, const DVector3D &a, const DVector3D &b, const DVector3D &c,
                              double &wb, double &wc, double &wa);

struct SSampleStencils
{
    QVector<TriangleStencil> triangles;
    QVector<QVector<SPointWeight>> points;
    // The point stencil is a single coincident source point.
    QVector<bool> exact;
};

class CSurfaceStencilBuilder
{
public:
    CSurfaceStencilBuilder(const QVector<DVector3D> &sourcePoints, const QVector<SSourceTriangle> &triangles,
                           qint64 nearestCount = 4);
    ~CSurfaceStencilBuilder();
    CSurfaceStencilBuilder(const CSurfaceStencilBuilder &) = delete;
    CSurfaceStencilBuilder &operator=(const CSurfaceStencilBuilder &) = delete;

    // One stencil per sample, in order. A sample tries the triangle of the
    // sample before it first, then every triangle in index order: the first
    // that holds it wins, else the nearest after clamping (the lowest index
    // on a tie). Without a triangle it takes its nearest source points (the
    // lower index on a tie).
    SSampleStencils Build(const QVector<DVector3D> &samples) const;

private:
    // What the weights of a triangle need that does not depend on the
    // sample, computed as ComputeBarycentric computes it (on the fly: held
    // for millions of triangles they would cost more than they save).
    struct STriangleFrame
    {
        DVector3D a, b, c, e0, e1;
        double d00 = 0.0, d01 = 0.0, d11 = 0.0, det = 0.0;
        bool usable = false;
    };
    class CPointIndex;
    class CTriangleTree;
    // A box around samples, for choosing the triangles the nearest search
    // needs.
    struct SRegion
    {
        DVector3D lo, hi;
    };
    // The chord from the first to the last sample that is a number, and how
    // far the samples stray from it.
    struct SChord
    {
        int first = -1;
        int last = -1;
        int finite = 0;
        DVector3D origin, direction, end, stray;
        double span = 1.0;
        double strayLength = 0.0;
    };

    // False when a corner index lies outside the points.
    bool Frame(qint64 j, STriangleFrame &frame) const;
    bool Inside(const STriangleFrame &frame, const DVector3D &p, double &wb, double &wc, double &wa) const;
    // For every sample, the lowest-index triangle that holds its projection
    // (found false when none does), in one pass over the triangles shared
    // among the pool's threads.
    std::vector<TriangleStencil> HoldingTriangles(const QVector<DVector3D> &samples) const;
    // HoldingTriangles over the triangles [begin, end): (sample, stencil)
    // for each sample one of them holds, the lowest index winning.
    void HoldInRun(const QVector<DVector3D> &samples, const SChord &chord, qint64 begin, qint64 end,
                   std::vector<std::pair<int, TriangleStencil>> &held) const;
    // Boxes that hold, for every sample no triangle holds, every triangle
    // that can be its nearest; false when no sample needs them or when that
    // cannot be bounded (then the search takes every triangle).
    bool MissRegions(const QVector<DVector3D> &samples, const std::vector<TriangleStencil> &holding,
                     std::vector<SRegion> &regions) const;
    // For every sample no triangle holds, the nearest triangle after
    // clamping (found false for the others, or when there is none).
    std::vector<TriangleStencil> NearestTriangles(const QVector<DVector3D> &samples,
                                                  const std::vector<TriangleStencil> &holding) const;
    bool TryTriangle(const DVector3D &sample, qint64 previous, const TriangleStencil &holding,
                     const TriangleStencil &nearest, TriangleStencil &stencil) const;
    QVector<SPointWeight> NearestPoints(const DVector3D &sample, bool &exact) const;

    const QVector<DVector3D> &m_points;
    const QVector<SSourceTriangle> &m_triangles;
    qint64 m_nearestCount;
    // Built on the first sample without a triangle.
    mutable std::unique_ptr<CPointIndex> m_index;
    // Built for each Build's samples that no triangle holds.
    mutable std::unique_ptr<CTriangleTree> m_tree;
};
