#pragma once
// Draws a polyline as a lit tube of triangles in immediate mode, into the
// display list being compiled.

#include "core/geometry.h"

class CShaderProgram;
class IGLFunctions;

// count points with their values (null: none), radius and sides around.
// Nothing for fewer than two points or a radius not above 0.
void DrawPolylineTube(IGLFunctions &gl, CShaderProgram &program, const DVector3D *positions, const float *values,
                      int count, double radius, int sides);
