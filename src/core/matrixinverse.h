#pragma once
// The inverse of a placement matrix, for taking world coordinates back into
// the frame a shape is stored in.

#include "core/geometry.h"

// The inverse of matrix in inverse. False, with inverse untouched, when the
// matrix is singular or the result would not be finite.
bool InvertMatrix(const DMatrix4x4 &matrix, DMatrix4x4 &inverse);
