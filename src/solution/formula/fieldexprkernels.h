/*
 * Executes one instruction per call of RunInstruction, which switches on the opcode and picks a
 * loop. ElementWise goes register by register where components do not mix; MapLanes collects all
 * operands of a lane, calls a small function on them and stores its result. Tensors are nine
 * registers with element (i, j) at 3i + j, the layout in which gradient sources write component i
 * and direction j. No error is returned: a missing function or a failed eigenvalue solution
 * appears as NaN in the result.
 */
#pragma once
// The arithmetic of the formula instructions, written once for any register
// layout: a view maps a register number to the address of its first lane, and
// every instruction runs over `count` lanes. A single node is the layout with
// one lane, a block of nodes the layout with one array per register, so the
// two evaluators compute the same bits. The count is an int or, for full
// blocks, a std::integral_constant, whose fixed trip count lets the compiler
// vectorise even at -O2. Internal to the formula engine.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprfunctions.h"
#include "solution/formula/symmetriceigen.h"

#include <array>
#include <cmath>
#include <limits>

namespace FieldExprKernels {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The squares are summed without scaling, so components beyond about 1e154 give infinity; a NaN
// component gives NaN.
inline double Length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// s must not be the same array as a: element (j, i) of a is still read after element (i, j) of s
// was written.
inline void SymmetricPart(const double *a, double *s)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[3 * i + j] = 0.5 * (a[3 * i + j] + a[3 * j + i]);
}

// The diagonal comes out as zero for finite input, and w(j, i) = -w(i, j). As in SymmetricPart, w
// and a must be separate arrays. The two parts add up to a.
inline void SkewPart(const double *a, double *w)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            w[3 * i + j] = 0.5 * (a[3 * i + j] - a[3 * j + i]);
}

// Row i of a times column j of b. The result must not share storage with a or b, since both are
// read again after the first element of d is written; passing the same matrix as a and b is fine,
// as Lambda2 does.
inline void Product(const double *a, const double *b, double *d)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}

// Expansion along the first row.
inline double Determinant(const double *a)
{
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// Half the difference of the squared norms of the skew and symmetric parts, so it is positive
// where rotation outweighs strain. A pure rotation with a[1] = -1 and a[3] = 1 has sumW = 2 and
// sumS = 0 and gives 1; a simple shear with only a[1] = 2 has both sums equal to 2 and gives 0.
inline double QCriterion(const double *a)
{
    double s[9];
    double w[9];
    SymmetricPart(a, s);
    SkewPart(a, w);
    double sumW = 0.0;
    double sumS = 0.0;
    for (int k = 0; k < 9; ++k) {
        sumW += w[k] * w[k];
        sumS += s[k] * s[k];
    }
    return 0.5 * (sumW - sumS);
}

// The middle eigenvalue of S S + W W, where S and W are the symmetric and skew parts. Both squares
// are symmetric, so the symmetric solver applies to their sum. For the rotation a[1] = -1, a[3] =
// 1 the sum is diag(-1, -1, 0), the sorted values are 0, -1, -1 and the result is -1.
inline double Lambda2(const double *a)
{
    double s[9];
    double w[9];
    double ss[9];
    double ww[9];
    SymmetricPart(a, s);
    SkewPart(a, w);
    Product(s, s, ss);
    Product(w, w, ww);
    double m[9];
    for (int k = 0; k < 9; ++k)
        m[k] = ss[k] + ww[k];
    double values[3];
    // values[1] is the middle one only because the solver sorts them largest first.
    return SymmetricEigenvalues3x3(m, values) ? values[1] : kNaN;
}

// Solves for the symmetric part only, so the values are real for any finite tensor; a skew part in
// a has no influence on them. They are written largest first.
inline void Eigenvalues(const double *a, double *d)
{
    double s[9];
    SymmetricPart(a, s);
    // The solver may return false with some values finite and others infinite; all three are
    // replaced, so a partial result is not passed on.
    if (!SymmetricEigenvalues3x3(s, d))
        d[0] = d[1] = d[2] = kNaN;
}

// Gathers the operands of one lane into small arrays, applies f and scatters
// the result: for the instructions that mix components.
template <int WA, int WB, int WC, int WD, class View, class Count, class F>
inline void MapLanes(const SFieldExprInstruction &ins, const View &view, Count count, F f)
{
    // An unused operand has width 0. std::array allows that size where a plain array would not,
    // and the loops over it then do nothing; f must not read through the pointer it gets for such
    // an operand.
    std::array<const double *, WA> pa;
    std::array<const double *, WB> pb;
    std::array<const double *, WC> pc;
    std::array<double *, WD> pd;
    for (int j = 0; j < WA; ++j)
        pa[j] = view.In(ins.source1 + j);
    for (int j = 0; j < WB; ++j)
        pb[j] = view.In(ins.source2 + j);
    for (int j = 0; j < WC; ++j)
        pc[j] = view.In(ins.source3 + j);
    for (int j = 0; j < WD; ++j)
        pd[j] = view.Out(ins.destination + j);
    // A lane is read completely before its result is stored, so the destination registers may
    // overlap the sources here, unlike in ElementWise.
    for (int i = 0; i < int(count); ++i) {
        std::array<double, WA> a;
        std::array<double, WB> b;
        std::array<double, WC> c;
        std::array<double, WD> d;
        for (int j = 0; j < WA; ++j)
            a[j] = pa[j][i];
        for (int j = 0; j < WB; ++j)
            b[j] = pb[j][i];
        for (int j = 0; j < WC; ++j)
            c[j] = pc[j][i];
        f(a.data(), b.data(), c.data(), d.data());
        for (int j = 0; j < WD; ++j)
            pd[j][i] = d[j];
    }
}

// d[k][i] = op(a[k][i], b[0][i]) (scalar second operand) or op(a[k][i], b[k][i]).
template <bool ScalarB, class View, class Count, class Op>
inline void ElementWise(const SFieldExprInstruction &ins, const View &view, Count count, Op op)
{
    // ins.width registers are processed one after another, so the same opcode serves a scalar, a
    // vector or a tensor.
    for (int k = 0; k < ins.width; ++k) {
        // __restrict promises the compiler that the destination shares no storage with the
        // operands. An instruction that wrote onto its own source would break that promise, and
        // with a scalar second operand it could also change b before the later components use it.
        const double *__restrict a = view.In(ins.source1 + k);
        const double *__restrict b = view.In(ins.source2 + (ScalarB ? 0 : k));
        double *__restrict d = view.Out(ins.destination + k);
        for (int i = 0; i < int(count); ++i)
            d[i] = op(a[i], b[i]);
    }
}

// Runs one instruction over all lanes. Operands are found by register number, and a wider operand
// takes consecutive registers from its first one. The caller must keep the instructions in order,
// since the sources of one may be the destination of an earlier one.
template <class View, class Count>
inline void RunInstruction(const SFieldExprInstruction &ins, const View &view, Count count)
{
    switch (ins.opcode) {
    case FIELD_OP_ADD:
        ElementWise<false>(ins, view, count, [](double a, double b) { return a + b; });
        break;
    case FIELD_OP_SUBTRACT:
        ElementWise<false>(ins, view, count, [](double a, double b) { return a - b; });
        break;
    case FIELD_OP_NEGATE:
        for (int k = 0; k < ins.width; ++k) {
            const double *__restrict a = view.In(ins.source1 + k);
            double *__restrict d = view.Out(ins.destination + k);
            for (int i = 0; i < int(count); ++i)
                d[i] = -a[i];
        }
        break;
    // Here and in the next three cases the second operand is one scalar applied to every
    // component: (2, 4, 6) divided by 2 reads register source2 three times and gives (1, 2, 3).
    // Division by zero follows floating-point rules and gives infinity or NaN.
    case FIELD_OP_SCALE:
        ElementWise<true>(ins, view, count, [](double a, double b) { return a * b; });
        break;
    case FIELD_OP_DIVIDE:
        ElementWise<true>(ins, view, count, [](double a, double b) { return a / b; });
        break;
    case FIELD_OP_REMAINDER:
        ElementWise<true>(ins, view, count, [](double a, double b) { return std::fmod(a, b); });
        break;
    case FIELD_OP_POWER:
        ElementWise<true>(ins, view, count, [](double a, double b) { return std::pow(a, b); });
        break;
    case FIELD_OP_CALL1:
    case FIELD_OP_CALL2: {
        // The table is looked up once per instruction, not per lane. An index outside it, or a row
        // without a function of the needed argument count, makes every lane NaN.
        int rows = 0;
        const SFieldExprFunction *table = FieldExprFunctions(&rows);
        const SFieldExprFunction *row = ins.extra >= 0 && ins.extra < rows ? table + ins.extra : nullptr;
        if (ins.opcode == FIELD_OP_CALL1) {
            double (*fn)(double) = row ? row->one : nullptr;
            MapLanes<1, 0, 0, 1>(ins, view, count, [fn](const double *a, const double *, const double *, double *d) {
                d[0] = fn ? fn(a[0]) : kNaN;
            });
        } else {
            double (*fn)(double, double) = row ? row->two : nullptr;
            MapLanes<1, 1, 0, 1>(ins, view, count, [fn](const double *a, const double *b, const double *, double *d) {
                d[0] = fn ? fn(a[0], b[0]) : kNaN;
            });
        }
        break;
    }
    case FIELD_OP_MAG:
        MapLanes<3, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            d[0] = Length3(a[0], a[1], a[2]);
        });
        break;
    case FIELD_OP_DOT:
        MapLanes<3, 3, 0, 1>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            d[0] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        });
        break;
    case FIELD_OP_CROSS:
        MapLanes<3, 3, 0, 3>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            // Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
            d[0] = a[1] * b[2] - a[2] * b[1];
            d[1] = a[2] * b[0] - a[0] * b[2];
            d[2] = a[0] * b[1] - a[1] * b[0];
        });
        break;
    case FIELD_OP_OUTER:
        MapLanes<3, 3, 0, 9>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    d[3 * i + j] = a[i] * b[j];
        });
        break;
    case FIELD_OP_VEC:
        MapLanes<1, 1, 1, 3>(ins, view, count, [](const double *a, const double *b, const double *c, double *d) {
            d[0] = a[0];
            d[1] = b[0];
            d[2] = c[0];
        });
        break;
    case FIELD_OP_COMPONENT:
        // The component number is part of the instruction, so this is a plain copy of one
        // register; a number outside 0 to 2 leaves the destination as it was.
        if (ins.extra >= 0 && ins.extra < 3) {
            const double *__restrict a = view.In(ins.source1 + ins.extra);
            double *__restrict d = view.Out(ins.destination);
            for (int i = 0; i < int(count); ++i)
                d[i] = a[i];
        }
        break;
    case FIELD_OP_TRACE:
        MapLanes<9, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            d[0] = a[0] + a[4] + a[8];
        });
        break;
    case FIELD_OP_DET:
        MapLanes<9, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            d[0] = Determinant(a);
        });
        break;
    case FIELD_OP_NORM:
        // The Frobenius norm, the root of the sum of all nine squares.
        MapLanes<9, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            double sum = 0.0;
            for (int k = 0; k < 9; ++k)
                sum += a[k] * a[k];
            d[0] = std::sqrt(sum);
        });
        break;
    case FIELD_OP_TRANSPOSE:
        MapLanes<9, 0, 0, 9>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    d[3 * i + j] = a[3 * j + i];
        });
        break;
    case FIELD_OP_SYM:
        MapLanes<9, 0, 0, 9>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            SymmetricPart(a, d);
        });
        break;
    case FIELD_OP_SKEW:
        MapLanes<9, 0, 0, 9>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            SkewPart(a, d);
        });
        break;
    case FIELD_OP_EIG:
        MapLanes<9, 0, 0, 3>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            Eigenvalues(a, d);
        });
        break;
    case FIELD_OP_Q:
        MapLanes<9, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            d[0] = QCriterion(a);
        });
        break;
    case FIELD_OP_LAMBDA2:
        MapLanes<9, 0, 0, 1>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            d[0] = Lambda2(a);
        });
        break;
    case FIELD_OP_VORT:
        MapLanes<9, 0, 0, 3>(ins, view, count, [](const double *a, const double *, const double *, double *d) {
            // The curl of a gradient tensor. With component c and direction d at 3c + d, a[7] is
            // the y derivative of the z component and a[5] the z derivative of the y component.
            // For the rotation a[1] = -1, a[3] = 1 the result is (0, 0, 2).
            d[0] = a[7] - a[5];
            d[1] = a[2] - a[6];
            d[2] = a[3] - a[1];
        });
        break;
    case FIELD_OP_COSANGLE:
        MapLanes<3, 3, 0, 1>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            const double la = Length3(a[0], a[1], a[2]);
            const double lb = Length3(b[0], b[1], b[2]);
            // A vector shorter than 1e-30 has no usable direction, so the result is 0 and not the
            // NaN of 0 / 0. A NaN component fails both comparisons and still reaches the result.
            d[0] = la < 1e-30 || lb < 1e-30 ? 0.0 : (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
        });
        break;
    case FIELD_OP_TENSOR_VECTOR:
        MapLanes<9, 3, 0, 3>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            // The vector is contracted with the second index. For a gradient tensor that is the
            // direction, so the result is the change of each component along b.
            for (int i = 0; i < 3; ++i)
                d[i] = a[3 * i] * b[0] + a[3 * i + 1] * b[1] + a[3 * i + 2] * b[2];
        });
        break;
    case FIELD_OP_VECTOR_TENSOR:
        MapLanes<3, 9, 0, 3>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            // The vector is contracted with the first index, which equals multiplying the
            // transposed tensor by it.
            for (int j = 0; j < 3; ++j)
                d[j] = a[0] * b[j] + a[1] * b[3 + j] + a[2] * b[6 + j];
        });
        break;
    case FIELD_OP_TENSOR_TENSOR:
        MapLanes<9, 9, 0, 9>(ins, view, count, [](const double *a, const double *b, const double *, double *d) {
            Product(a, b, d);
        });
        break;
    default:
        break;   // unknown opcodes do nothing
    }
}

} // namespace FieldExprKernels
