/*
 * Inverts a 4x4 matrix by turning a working copy into the identity while applying the same row
 * operations to a second matrix, which ends as the inverse. The input is copied first and the
 * output assigned last, so both arguments may be the same object. A pivot that is zero or not
 * finite ends the work early.
 */
#include "core/matrixinverse.h"

#include <algorithm>
#include <cmath>

bool InvertMatrix(const DMatrix4x4 &matrix, DMatrix4x4 &inverse)
{
    // Gauss-Jordan elimination with partial pivoting on [matrix | identity].
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = matrix.m[i];
    // The right half of the pair; the method depends on it starting as the identity.
    DMatrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::fabs(a[4 * row + col]) > std::fabs(a[4 * pivot + col]))
                pivot = row;
        }
        const double p = a[4 * pivot + col];
        if (p == 0.0 || !std::isfinite(p))
            return false;
        if (pivot != col) {
            for (int k = 0; k < 4; ++k) {
                std::swap(a[4 * pivot + k], a[4 * col + k]);
                std::swap(r.m[4 * pivot + k], r.m[4 * col + k]);
            }
        }
        for (int k = 0; k < 4; ++k) {
            a[4 * col + k] /= p;
            r.m[4 * col + k] /= p;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col)
                continue;
            // Copied because the loop below overwrites this element with 0 when k reaches col.
            const double f = a[4 * row + col];
            if (f == 0.0)
                continue;
            for (int k = 0; k < 4; ++k) {
                a[4 * row + k] -= f * a[4 * col + k];
                r.m[4 * row + k] -= f * r.m[4 * col + k];
            }
        }
    }
    // A tiny but nonzero pivot passes the test above and can still overflow the result.
    for (double v : r.m) {
        if (!std::isfinite(v))
            return false;
    }
    inverse = r;
    return true;
}
