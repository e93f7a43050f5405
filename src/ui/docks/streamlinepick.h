#pragma once
// Which streamline a click in the 3-D view lands nearest to: every vertex is
// projected into the view widget's pixels as the orthographic view shows it,
// in single precision, and the first line to reach the smallest distance
// wins.

#include "drawables/linedrawables.h"
#include "ui/mainwindow/oglpane.h"

#include <QPointF>

#include <limits>

struct SNearestLine
{
    // -1 when there is no vertex.
    int line = -1;
    // Squared pixel distance of its nearest vertex.
    double distance2 = std::numeric_limits<double>::infinity();
};

namespace StreamlinePick
{
// The widget pixel of a model point; (-1, -1) when the homogeneous w is
// within 1e-5 of zero.
QPointF ProjectToPixel(const DVector3D &point, const SPaneProjection &projection);
// The line whose vertex lies nearest to pixel; a later vertex replaces the
// best only when strictly nearer.
SNearestLine FindNearestLine(const LineList &lines, const SPaneProjection &projection, const QPointF &pixel);
// The unit direction the view looks into the scene along; false when the
// matrix has no depth row.
bool ViewDirection(const SPaneProjection &projection, DVector3D &direction);
} // namespace StreamlinePick

// Where the ray origin + t direction meets the triangle (p0, p1, p2); edges
// count as inside within a small tolerance, a ray in the triangle's plane
// never hits.
bool IntersectRayTriangle(const DVector3D &direction, const DVector3D &origin, const DVector3D &p0,
                          const DVector3D &p1, const DVector3D &p2, double &t);
