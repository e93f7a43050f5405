#pragma once
// Draws a polyline as a lit tube of triangles in immediate mode (into the
// display list being compiled, or straight to the frame), with the frames
// carried along the line by parallel transport.

#include "core/geometry.h"

#include <QVector>

class CShaderProgram;
class IGLFunctions;

// Unit tangent, normal and binormal at each of count points: the first
// normal from the axis least along the first tangent, each next one the
// previous projected off the tangent. Nothing for fewer than two points.
void ComputeTubeFrames(const DVector3D *positions, int count, QVector<DVector3D> &tangents,
                       QVector<DVector3D> &normals, QVector<DVector3D> &binormals);

// count points with their values (null: none), radius and sides around:
// one batch of triangles, two per side and segment, each vertex with its
// value (sent when it changes), its normal and its position. Nothing for
// fewer than two points, a radius not above 0, fewer than one side or no
// program. GUI thread only: the scratch lists are shared.
void DrawTube(IGLFunctions &gl, CShaderProgram *program, const DVector3D *positions, const float *values,
              int count, double radius, int sides);
