#pragma once
// Geometric routines on polygons and slabs: the share of a triangle's area
// in each slab between parallel planes, and the triangulation of planar
// polygons given in 3-D.

#include "core/geometry.h"

#include <QVector>

// Adds the area of triangle (a, b, c) that lies between consecutive planes
// d . x + offsets[i] = 0 (offsets sorted either way, n of them) into
// areas[0 .. n-2]; parts before the first or beyond the last plane are
// dropped. The caller zeroes areas once and calls this for every triangle.
void AccumulateAreaPerSlab(qint64 n, const DVector3D &d, const double *offsets, double *areas,
                           const DVector3D &a, const DVector3D &b, const DVector3D &c);

// 2-D coordinates (z = 0) of each point in the plane of the first three:
// p0 is the origin and the first edge the x axis.
QVector<DVector3D> ProjectToPolygonPlane(const QVector<DVector3D> &points);

// True when every turn of the 2-D polygon (z ignored) has the same sense.
bool IsConvexPolygon(const QVector<DVector3D> &points);

// Cuts a simple 2-D polygon into triangles along diagonals and returns
// three entries of indices per triangle, in the polygon's orientation.
// indices may be shorter than points (or empty): a missing entry stands for
// the point's own position.
QVector<qint64> TriangulatePolygon(const QVector<DVector3D> &points, QVector<qint64> indices);
