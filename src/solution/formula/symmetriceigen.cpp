/*
 * Solves the symmetric 3 x 3 eigenproblem in closed form. SymmetricEigenvalues3x3 scales the
 * matrix, uses the trigonometric solution of the cubic and sorts the values.
 * SymmetricEigenpairs3x3 expects these sorted values, asks SymmetricEigenvector3x3 for the vector
 * of the most isolated one and solves a 2 x 2 problem for the rest. The functions share no state,
 * and a caller has to test the returned flag before using the output.
 */
#include "solution/formula/symmetriceigen.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double kEigenNaN = std::numeric_limits<double>::quiet_NaN();

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// u^T A v
double Form(const double *a, const double *u, const double *v)
{
    double av[3];
    for (int i = 0; i < 3; ++i)
        av[i] = a[3 * i] * v[0] + a[3 * i + 1] * v[1] + a[3 * i + 2] * v[2];
    return Dot(u, av);
}

void SortDescending(double *v, int i, int j)
{
    if (v[i] < v[j]) {
        const double t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
}

} // namespace

bool SymmetricEigenvalues3x3(const double *matrix, double *values)
{
    // Scaling by a power of two is exact, so wherever the unscaled sums stay
    // in range the values are bit for bit those of the unscaled matrix; past
    // about 1e154 the squares below would overflow and an infinite p1 would
    // pass the diagonal test.
    double largest = 0.0;
    for (int k = 0; k < 9; ++k) {
        const double m = std::fabs(matrix[k]);
        // Written as a negated comparison so that NaN is caught along with infinity.
        if (!(m <= DBL_MAX)) {
            values[0] = values[1] = values[2] = kEigenNaN;
            return false;
        }
        if (m > largest)
            largest = m;
    }
    int exponent = 0;
    // frexp gives largest = f * 2^exponent with f in [0.5, 1), so after the scaling below the
    // largest element lies in that range. A zero matrix keeps exponent 0.
    if (largest > 0.0)
        std::frexp(largest, &exponent);
    double a[9];
    for (int k = 0; k < 9; ++k)
        a[k] = std::ldexp(matrix[k], -exponent);

    const double p1 = a[1] * a[1] + a[2] * a[2] + a[5] * a[5];
    const double epsilon = 1e-16 * 1e-16;
    double v[3];
    // Off-diagonal elements below about 1e-16 of the matrix norm count as zero. The >= matters: a
    // zero matrix compares 0 >= 0 and comes in here, while the other branch is left with p1 > 0,
    // hence p > 0 and no division by zero.
    if ((a[0] * a[0] + a[4] * a[4] + a[8] * a[8] + 2.0 * p1) * epsilon >= p1) {
        v[0] = a[0];
        v[1] = a[4];
        v[2] = a[8];
    } else {
        // q is the mean of the eigenvalues and p their spread, so b = (A - qI) / p has values 2
        // cos(phi + 2 pi k / 3). For rows (2, 1, 0), (1, 2, 0), (0, 0, 2), leaving out the
        // scaling, q = 2, p = 0.577, r = 0 and phi = 30 degrees, which gives v = 3, 2, 1.
        const double q = (a[0] + a[4] + a[8]) / 3.0;
        const double p2 = (a[0] - q) * (a[0] - q) + (a[4] - q) * (a[4] - q) + (a[8] - q) * (a[8] - q) + 2.0 * p1;
        const double p = std::sqrt(p2 / 6.0);
        double b[9];
        for (int k = 0; k < 9; ++k)
            b[k] = (a[k] - (k % 4 == 0 ? q : 0.0)) / p;
        double r = (b[0] * (b[4] * b[8] - b[5] * b[7]) - b[1] * (b[3] * b[8] - b[5] * b[6])
                    + b[2] * (b[3] * b[7] - b[4] * b[6]))
                   / 2.0;
        // In exact arithmetic r lies in [-1, 1]; rounding can push it just outside, where acos
        // would return NaN.
        if (r < -1.0)
            r = -1.0;
        else if (r > 1.0)
            r = 1.0;
        const double phi = std::acos(r) / 3.0;
        v[0] = q + 2.0 * p * std::cos(phi);
        v[2] = q + 2.0 * p * std::cos(phi + 2.0943951023931953);
        // The trace equals the sum of the eigenvalues, which saves a third cosine.
        v[1] = 3.0 * q - v[0] - v[2];
    }
    // Three compare-and-swap steps sort any order of three. The diagonal branch needs them, and in
    // the other one rounding can swap nearly equal values.
    SortDescending(v, 0, 1);
    SortDescending(v, 1, 2);
    SortDescending(v, 0, 1);
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
        // Undoing the scale can overflow although every element was finite: a matrix filled with
        // DBL_MAX has the eigenvalue 3 * DBL_MAX. The result is then false.
        values[k] = std::ldexp(v[k], exponent);
        finite = finite && std::isfinite(values[k]);
    }
    return finite;
}

bool SymmetricEigenvector3x3(const double *a, double lambda, double *vector)
{
    const double r0[3] = {a[0] - lambda, a[1], a[2]};
    const double r1[3] = {a[3], a[4] - lambda, a[5]};
    const double r2[3] = {a[6], a[7], a[8] - lambda};
    double c[3][3];
    // The eigenvector is normal to all rows of A - lambda I, so the cross product of two
    // independent rows points along it. The longest of the three products is the least affected by
    // rounding.
    Cross(r0, r1, c[0]);
    Cross(r1, r2, c[1]);
    Cross(r2, r0, c[2]);
    int best = -1;
    double bestLength = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double length = Dot(c[k], c[k]);
        if (length > bestLength) {
            best = k;
            bestLength = length;
        }
    }
    // All products vanish when the rows are parallel or zero, as for an exactly repeated
    // eigenvalue; vector is left untouched.
    if (best < 0)
        return false;
    const double norm = std::sqrt(bestLength);
    for (int i = 0; i < 3; ++i)
        vector[i] = c[best][i] / norm;
    return true;
}

bool SymmetricEigenpairs3x3(const double *a, const double *sorted, double *values, double *vectors)
{
    // The value farthest from the other two has a well-defined vector; the
    // other two are found in the plane normal to it.
    const double picked = sorted[0] - sorted[1] >= sorted[1] - sorted[2] ? sorted[0] : sorted[2];
    double e[3];
    if (!SymmetricEigenvector3x3(a, picked, e))
        return false;
    // An axis well away from e, so that the cross product is not close to zero: the x axis, or the
    // y axis when e lies nearly along x.
    const double helper[3] = {std::fabs(e[0]) > 0.9 ? 0.0 : 1.0, std::fabs(e[0]) > 0.9 ? 1.0 : 0.0, 0.0};
    double u[3];
    Cross(e, helper, u);
    const double uLength = std::sqrt(Dot(u, u));
    if (!(uLength > 0.0))
        return false;
    for (double &x : u)
        x /= uLength;
    double w[3];
    Cross(e, u, w);

    // The matrix restricted to the plane of u and w is [fa fb; fb fc]; plus and minus are its two
    // eigenvalues.
    const double fa = Form(a, u, u);
    const double fb = Form(a, u, w);
    const double fc = Form(a, w, w);
    const double root = std::sqrt(std::fmax(0.0, (fa - fc) * (fa - fc) + 4.0 * fb * fb));
    const double plus = ((fa + fc) + root) / 2.0;
    const double minus = ((fa + fc) - root) / 2.0;
    // Either row of the 2 x 2 problem yields the vector of plus, as q along u and p along w: (fb,
    // plus - fa) or (plus - fc, fb). The longer one is taken, since the other may vanish. With fa
    // = 1, fb = 0, fc = 3 the first is (0, 2) and the vector is w.
    const double bigP = plus - fa;
    const double bigQ = plus - fc;
    double p = bigP;
    double q = fb;
    if (bigP * bigP + fb * fb < bigQ * bigQ + fb * fb) {
        p = fb;
        q = bigQ;
    }
    const double pqLength = std::sqrt(p * p + q * q);
    if (pqLength > 0.0) {
        p /= pqLength;
        q /= pqLength;
    } else {
        // Both candidates are zero when the plane has a double eigenvalue; any direction in it is
        // then an eigenvector, and u and w are used as they are.
        p = 0.0;
        q = 1.0;
    }

    values[0] = picked;
    values[1] = plus;
    values[2] = minus;
    for (int i = 0; i < 3; ++i) {
        vectors[i] = e[i];
        vectors[3 + i] = u[i] * q + w[i] * p;
        vectors[6 + i] = w[i] * q - u[i] * p;
    }
    return true;
}
