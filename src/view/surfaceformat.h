#pragma once
// The surface format every view's context is made with.

#include <QSurfaceFormat>

// Double-buffered desktop OpenGL, compatibility profile with the deprecated
// functions, debug context, 24-bit depth, 8-bit stencil, 8 samples.
QSurfaceFormat ViewSurfaceFormat();
