/*
 * Maps between a hexahedral cell's local coordinates, -1 to 1 per axis, and space, and decides
 * whether a point lies in the cell. Set has to run first: it stores the corners and derives the
 * polynomial coefficients from them; Evaluate works from the corners, Newton from the
 * coefficients. Contains inverts the map with Newton, then calls Evaluate for the image and the
 * corner weights, and again at clamped coordinates when the solution falls outside the cube. The
 * caller's local coordinates are both the starting guess and the place for the result.
 */
#include "grid/cellhexahedron.h"

#include <algorithm>
#include <cmath>

namespace {

// Local coordinates of each corner.
constexpr double kHexahedronSignXi[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
constexpr double kHexahedronSignEta[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
constexpr double kHexahedronSignZeta[8] = {-1, -1, -1, -1, 1, 1, 1, 1};

// Newton stops once the squared correction is at most 5 * 2^-45.
constexpr double kHexahedronConverged = 1.4210854715202004e-13;
// Allows at most 15 applied corrections, since the one from the last solve is handed back
// unapplied.
constexpr int kHexahedronMaxSolves = 16;
// An absolute bound on the determinant, which grows with the cube of the cell size: a cube of edge
// h has (h/2)^3, so an edge of 2e-10 sits at the bound.
constexpr double kHexahedronSingular = 1e-30;

double HexahedronAxis(const DVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

double HexahedronClamp(double v)
{
    return std::min(1.0, std::max(-1.0, v));
}

double HexahedronSquaredDistance(const DVector3D &a, const DVector3D &b)
{
    const DVector3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

void SCellHexahedron::Set(const DVector3D cellCorners[8])
{
    for (int c = 0; c < 8; ++c)
        corners[c] = cellCorners[c];
    for (int axis = 0; axis < 3; ++axis) {
        double *a = coefficients[axis];
        std::fill(a, a + 8, 0.0);
        // Sums the corner values times the matching sign products; the division by 8 follows. For
        // a unit cube's x values 0, 1, 1, 0, 0, 1, 1, 0 this gives a0 = 4/8 and a1 = 4/8 with the
        // rest 0, so x = 0.5 + 0.5 xi.
        for (int c = 0; c < 8; ++c) {
            const double v = HexahedronAxis(corners[c], axis);
            const double sx = kHexahedronSignXi[c], sy = kHexahedronSignEta[c], sz = kHexahedronSignZeta[c];
            a[0] += v;
            a[1] += sx * v;
            a[2] += sy * v;
            a[3] += sz * v;
            a[4] += sx * sy * v;
            a[5] += sx * sz * v;
            a[6] += sy * sz * v;
            a[7] += sx * sy * sz * v;
        }
        for (int n = 0; n < 8; ++n)
            a[n] *= 0.125;
    }
}

void SCellHexahedron::Evaluate(double xi, double eta, double zeta, DVector3D &point, double weights[8]) const
{
    point = DVector3D();
    for (int c = 0; c < 8; ++c) {
        // At its own corner each factor is 2, giving 8 * 0.125 = 1; at another corner at least one
        // factor is 0.
        weights[c] = (1.0 + kHexahedronSignXi[c] * xi) * (1.0 + kHexahedronSignEta[c] * eta) * (1.0 + kHexahedronSignZeta[c] * zeta) * 0.125;
        point += corners[c] * weights[c];
    }
}

void SCellHexahedron::Weights(const DVector3D &local, double weights[8])
{
    for (int c = 0; c < 8; ++c)
        weights[c] = (1.0 + kHexahedronSignXi[c] * local.x) * (1.0 + kHexahedronSignEta[c] * local.y) * (1.0 + kHexahedronSignZeta[c] * local.z)
                     * 0.125;
}

// Both outputs are written only on success, so a failed solve leaves them as they were.
bool SCellHexahedron::Newton(const DVector3D &point, DVector3D &local, DVector3D &correction) const
{
    double xi = local.x, eta = local.y, zeta = local.z;
    double delta[3] = {0.0, 0.0, 0.0};
    double deltaSquared = 0.0;
    for (int solve = 0; solve < kHexahedronMaxSolves; ++solve) {
        // The correction of the previous solve is applied only when another follows.
        xi += delta[0];
        eta += delta[1];
        zeta += delta[2];
        double residual[3];
        double jacobian[3][3];
        for (int axis = 0; axis < 3; ++axis) {
            const double *a = coefficients[axis];
            residual[axis] = a[0] + a[1] * xi + a[2] * eta + a[3] * zeta + a[4] * xi * eta + a[5] * xi * zeta
                             + a[6] * eta * zeta + a[7] * xi * eta * zeta - HexahedronAxis(point, axis);
            jacobian[axis][0] = a[1] + a[4] * eta + a[5] * zeta + a[7] * eta * zeta;
            jacobian[axis][1] = a[2] + a[4] * xi + a[6] * zeta + a[7] * xi * zeta;
            jacobian[axis][2] = a[3] + a[5] * xi + a[6] * eta + a[7] * xi * eta;
        }
        const double (&m)[3][3] = jacobian;
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        // A collapsed cell has no local coordinates for the point: never inside.
        if (std::fabs(det) < kHexahedronSingular)
            return false;
        const double r0 = -residual[0], r1 = -residual[1], r2 = -residual[2];
        // Cramer's rule: each component puts the negated residual in place of its own Jacobian
        // column.
        delta[0] = (r0 * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (r1 * m[2][2] - m[1][2] * r2)
                    + m[0][2] * (r1 * m[2][1] - m[1][1] * r2))
                   / det;
        delta[1] = (m[0][0] * (r1 * m[2][2] - m[1][2] * r2) - r0 * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                    + m[0][2] * (m[1][0] * r2 - r1 * m[2][0]))
                   / det;
        delta[2] = (m[0][0] * (m[1][1] * r2 - r1 * m[2][1]) - m[0][1] * (m[1][0] * r2 - r1 * m[2][0])
                    + r0 * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
                   / det;
        deltaSquared = delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2];
        if (deltaSquared <= kHexahedronConverged)
            break;
    }
    // Also false for NaN corrections.
    if (!(deltaSquared < kHexahedronConverged))
        return false;
    local = DVector3D(xi, eta, zeta);
    correction = DVector3D(delta[0], delta[1], delta[2]);
    return true;
}

bool SCellHexahedron::Contains(double tolerance, const DVector3D &point, DVector3D &local, double weights[8],
                               DVector3D *exact) const
{
    // Iterates on a copy, so the caller's starting guess survives a failed solve.
    DVector3D found = local, correction;
    if (!Newton(point, found, correction))
        return false;
    local = found;
    if (exact)
        *exact = found + correction;
    const double xi = found.x, eta = found.y, zeta = found.z;
    DVector3D image;
    Evaluate(xi, eta, zeta, image, weights);
    // Inside the cube the point is accepted without a distance test, and the weights just computed
    // stand.
    if (xi >= -1.0 && xi <= 1.0 && eta >= -1.0 && eta <= 1.0 && zeta >= -1.0 && zeta <= 1.0)
        return true;
    DVector3D clamped;
    // Overwrites the weights with those of the nearest local coordinates in the cube.
    Evaluate(HexahedronClamp(xi), HexahedronClamp(eta), HexahedronClamp(zeta), clamped, weights);
    // Both distances are squared, like tolerance: the clamped image must be near the point and
    // near the unclamped image.
    return HexahedronSquaredDistance(clamped, point) <= tolerance && HexahedronSquaredDistance(clamped, image) <= tolerance;
}
