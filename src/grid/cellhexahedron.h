#pragma once
// SCellHexahedron: one cell as a trilinear hexahedron, with the point-in-cell
// test by Newton's method that the streamline tracers use and the trilinear
// weights that sample nodal values inside the cell.

#include "core/geometry.h"

// Corners in cyclic order: offsets (0,0,0), (1,0,0), (1,1,0), (0,1,0),
// (0,0,1), (1,0,1), (1,1,1), (0,1,1) in i, j, k. Corner (a,b,c) sits at the
// local coordinates (2a-1, 2b-1, 2c-1).
struct SCellHexahedron
{
    DVector3D corners[8];
    // Per axis x, y, z: the coefficients a0..a7 of
    // a0 + a1 xi + a2 eta + a3 zeta + a4 xi eta + a5 xi zeta + a6 eta zeta + a7 xi eta zeta.
    double coefficients[3][8];

    // Stores the corners and computes the coefficients.
    void Set(const DVector3D cellCorners[8]);
    // Whether point lies in the cell. Newton starts from local and, unless it
    // fails to converge, leaves the solution there; a point within tolerance
    // (squared distance) of the clamped image still counts. weights receives
    // the corner weights of the accepted (clamped) local coordinates. A
    // singular Jacobian fails the test. exact, when given, receives the
    // point's own local coordinates (the last correction applied, never
    // clamped) whenever Newton converged, whether or not the point is inside.
    bool Contains(double tolerance, const DVector3D &point, DVector3D &local, double weights[8],
                  DVector3D *exact = nullptr) const;
    // The image of (xi, eta, zeta) and the eight corner weights there.
    void Evaluate(double xi, double eta, double zeta, DVector3D &point, double weights[8]) const;
    // The eight corner weights at (xi, eta, zeta); they sum to 1 and
    // reproduce any field linear in x, y, z at the image of the coordinates.
    static void Weights(const DVector3D &local, double weights[8]);

private:
    // Newton from local; on convergence local holds the last iterate and
    // correction the solve not yet applied to it.
    bool Newton(const DVector3D &point, DVector3D &local, DVector3D &correction) const;
};
