#pragma once
// The curve where a triangulated boundary surface meets a plane: each
// triangle's edges are cut at the zero of the signed distance, the cut
// segments are stitched into the one polyline that holds the first segment,
// and the polyline can be resampled evenly. Every curve point keeps the two
// surface nodes of its edge and the factor between them, so a value at the
// point is read by interpolating along that edge.

#include "core/geometry.h"

#include <QVector>

// One crossing of a triangle edge; node 2 equals node 1 (factor 0) when a
// vertex lies on the plane.
struct EdgeCrossing
{
    DVector3D point;
    qint64 node1 = -1;
    qint64 node2 = -1;
    double factor = 0.0;
};

// The cut of one triangle.
struct CurveSegment
{
    DVector3D first;
    DVector3D second;
    qint64 firstNode1 = -1;
    qint64 firstNode2 = -1;
    double firstFactor = 0.0;
    qint64 secondNode1 = -1;
    qint64 secondNode2 = -1;
    double secondFactor = 0.0;
};

struct CurvePoint
{
    DVector3D point;
    qint64 node1 = -1;
    qint64 node2 = -1;
    double factor = 0.0;
    double arc = 0.0; // distance along the curve from its first point
};

// What the edge cuts of one surface read: its points, their node ids (empty:
// a point's index is its node id) and their signed distances to the plane.
struct SIntersectionContext
{
    const QVector<DVector3D> *points = nullptr;
    const QVector<qint64> *nodeIds = nullptr;
    QVector<double> distances;
    // The crossings of the triangle being cut.
    QVector<EdgeCrossing> crossings;
};

namespace IntersectionCurve
{
// Below this a distance counts as on the plane.
constexpr double kOnPlane = 1e-12;
// Two points match below this squared distance.
constexpr double kMatchSquared = 1e-8;

// Appends at most one crossing of edge (i, j) with signed distances di, dj.
void AddEdgeCrossing(SIntersectionContext &context, qint64 i, qint64 j, double di, double dj);

// N·p − offset for every point; normal is made unit here (a zero normal
// gives no distances).
QVector<double> SignedDistances(const QVector<DVector3D> &points, const DVector3D &normal, double offset);

// One segment per triangle (index triples) cut in exactly two crossings, in
// triangle order; triangles with an index outside the points are skipped.
QVector<CurveSegment> CutTriangles(const QVector<DVector3D> &points, const QVector<qint64> &nodeIds,
                                   const QVector<qint64> &triangles, const QVector<double> &distances);

// The polyline through segment 0 with its arc lengths; empty without
// segments. At either end the lowest-numbered unused segment with a
// matching end extends it, its first point tested before its second.
QVector<CurvePoint> Stitch(const QVector<CurveSegment> &segments);

// Arc lengths from the first point on.
void ComputeArcs(QVector<CurvePoint> &curve);

// count points equally spaced over the curve's length, each with the nodes
// and factor of the nearer point of the given curve. A curve shorter than
// two points or of no length comes back unchanged.
QVector<CurvePoint> Resample(const QVector<CurvePoint> &curve, qint64 count);
} // namespace IntersectionCurve
