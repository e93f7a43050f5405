/*
 * Defines the name tables of the formula language, with the lookups, integer arithmetic and
 * function catalogue built on them. A lookup turns a name into a row index by binary search, so
 * the three searched tables must stay in byte order. GetFieldExprSignatures flattens operators and
 * shape functions into one list; GetFieldExprFunctionCatalogue walks that list once per group and
 * attaches the descriptions. Scalar functions take no part in the catalogue. The tables are
 * constant, and nothing is kept between calls.
 */
#include "solution/formula/fieldexprfunctions.h"

#include "solution/formula/fieldexpr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr double kUInt32Max = 4294967295.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
// A NaN first argument yields the second; a NaN second argument yields NaN.
double Max(double a, double b) { return a > b ? a : b; }
// Treats NaN as Max does: the comparison is false, so b is returned whichever argument is NaN.
double Min(double a, double b) { return a < b ? a : b; }
double Pow(double a, double b) { return std::pow(a, b); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double Round(double x) { return std::round(x); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }

// The arity decides which of the last three columns is in use; the others are 0.0 or null. Both
// log and log10 are base 10, while ln is the natural logarithm. A name that is the beginning of
// another sorts first, as log before log10.
const SFieldExprFunction kFunctions[] = {
    {"abs", 1, 0.0, Abs, nullptr},
    {"acos", 1, 0.0, Acos, nullptr},
    {"asin", 1, 0.0, Asin, nullptr},
    {"atan", 1, 0.0, Atan, nullptr},
    {"atan2", 2, 0.0, nullptr, Atan2},
    {"ceil", 1, 0.0, Ceil, nullptr},
    {"cos", 1, 0.0, Cos, nullptr},
    {"cosh", 1, 0.0, Cosh, nullptr},
    {"e", 0, 2.718281828459045, nullptr, nullptr},
    {"exp", 1, 0.0, Exp, nullptr},
    {"fac", 1, 0.0, FactorialOf, nullptr},
    {"floor", 1, 0.0, Floor, nullptr},
    {"ln", 1, 0.0, Ln, nullptr},
    {"log", 1, 0.0, Log10, nullptr},
    {"log10", 1, 0.0, Log10, nullptr},
    {"max", 2, 0.0, nullptr, Max},
    {"min", 2, 0.0, nullptr, Min},
    {"ncr", 2, 0.0, nullptr, CombinationsOf},
    {"npr", 2, 0.0, nullptr, PermutationsOf},
    {"pi", 0, 3.141592653589793, nullptr, nullptr},
    {"pow", 2, 0.0, nullptr, Pow},
    {"round", 1, 0.0, Round, nullptr},
    {"sin", 1, 0.0, Sin, nullptr},
    {"sinh", 1, 0.0, Sinh, nullptr},
    {"sqrt", 1, 0.0, Sqrt, nullptr},
    {"tan", 1, 0.0, Tan, nullptr},
    {"tanh", 1, 0.0, Tanh, nullptr},
};

constexpr quint8 S = FIELD_EXPR_SCALAR;
constexpr quint8 V = FIELD_EXPR_VECTOR;
constexpr quint8 T = FIELD_EXPR_TENSOR;

// x, y and z share one opcode, so the opcode alone does not tell which component is meant; that
// follows from the matched row. The last column refers to a group number in kGroups.
const SFieldExprShapeFunction kShapeFunctions[] = {
    {"cosangle", 2, FIELD_OP_COSANGLE, {V, V, 0}, S, 1},
    {"cross", 2, FIELD_OP_CROSS, {V, V, 0}, V, 1},
    {"det", 1, FIELD_OP_DET, {T, 0, 0}, S, 3},
    {"dot", 2, FIELD_OP_DOT, {V, V, 0}, S, 1},
    {"eig", 1, FIELD_OP_EIG, {T, 0, 0}, V, 3},
    {"lambda2", 1, FIELD_OP_LAMBDA2, {T, 0, 0}, S, 2},
    {"mag", 1, FIELD_OP_MAG, {V, 0, 0}, S, 1},
    {"norm", 1, FIELD_OP_NORM, {T, 0, 0}, S, 3},
    {"outer", 2, FIELD_OP_OUTER, {V, V, 0}, T, 1},
    {"q", 1, FIELD_OP_Q, {T, 0, 0}, S, 2},
    {"skew", 1, FIELD_OP_SKEW, {T, 0, 0}, T, 3},
    {"sym", 1, FIELD_OP_SYM, {T, 0, 0}, T, 3},
    {"trace", 1, FIELD_OP_TRACE, {T, 0, 0}, S, 3},
    {"transpose", 1, FIELD_OP_TRANSPOSE, {T, 0, 0}, T, 3},
    {"vec", 3, FIELD_OP_VEC, {S, S, S}, V, 1},
    {"vort", 1, FIELD_OP_VORT, {T, 0, 0}, V, 2},
    {"x", 1, FIELD_OP_COMPONENT, {V, 0, 0}, S, 1},
    {"y", 1, FIELD_OP_COMPONENT, {V, 0, 0}, S, 1},
    {"z", 1, FIELD_OP_COMPONENT, {V, 0, 0}, S, 1},
};

const SFieldExprOperator kOperators[] = {
    {"curl", FIELD_OPERATOR_CURL},
    {"div", FIELD_OPERATOR_DIV},
    {"grad", FIELD_OPERATOR_GRAD},
};

// Row order is the order of the groups in the catalogue.
const SFieldExprGroup kGroups[] = {
    {0, "Differential", 0},
    {1, "Vector", 0},
    {2, "Turbulence", 0},
    {3, "Tensor", 1},
};

struct SDescription
{
    const char *name;
    const char *text;
};

// Searched from the top, so this table needs no sorting. An operator or shape function without a
// row here is left out of the catalogue.
const SDescription kDescriptions[] = {
    {"curl", "Curl (vorticity) of a vector variable -> vector"},
    {"div", "Divergence of a vector variable -> scalar"},
    {"grad", "Gradient of a variable: scalar -> vector, vector -> tensor"},
    {"cosangle", "Cosine of the angle between two vectors, -1 to 1; 0 where either vanishes. "
                 "For velocity and vorticity this is normalized helicity"},
    {"cross", "Cross product of two vectors -> vector"},
    {"dot", "Dot product of two vectors -> scalar"},
    {"mag", "Length of a vector -> scalar"},
    {"outer", "Outer product of two vectors -> tensor"},
    {"vec", "Build a vector from three scalars"},
    {"x", "X component of a vector"},
    {"y", "Y component of a vector"},
    {"z", "Z component of a vector"},
    {"lambda2", "Lambda2 of a velocity-gradient tensor -> scalar"},
    {"q", "Q-criterion of a velocity-gradient tensor -> scalar"},
    {"vort", "Vorticity from a velocity-gradient tensor -> vector"},
    {"det", "Determinant of a tensor -> scalar"},
    {"eig", "Eigenvalues of a tensor's SYMMETRIC part, largest first -> vector"},
    {"norm", "Frobenius norm of a tensor -> scalar"},
    {"skew", "Antisymmetric part (spin) of a tensor -> tensor"},
    {"sym", "Symmetric part (strain rate) of a tensor -> tensor"},
    {"trace", "Trace of a tensor -> scalar"},
    {"transpose", "Transpose of a tensor -> tensor"},
};

// Binary search by byte order over a table sorted by name.
template <typename Row, int N>
int FindByName(const Row (&table)[N], const QByteArray &name)
{
    const char *key = name.constData();
    const Row *end = table + N;
    // lower_bound stops at the first row not below the key, which need not be a match: "sig" stops
    // at "sin", so the name is compared once more. The comparison is case-sensitive, and an empty
    // name gives -1.
    const Row *it = std::lower_bound(table, end, key,
                                     [](const Row &row, const char *k) { return std::strcmp(row.name, k) < 0; });
    return it != end && std::strcmp(it->name, key) == 0 ? int(it - table) : -1;
}

// Truncates a finite value in 0 to 4294967295 to an unsigned 32-bit integer.
quint32 ToUInt32(double x) { return quint32(x); }

} // namespace

double FactorialOf(double x)
{
    if (std::isnan(x) || x < 0.0)
        return kNaN;
    // Checked before the conversion, because converting a double outside the range of quint32 is
    // undefined.
    if (x > kUInt32Max)
        return kInfinity;
    const quint32 n = ToUInt32(x);
    quint32 r = 1;
    for (quint32 i = 1; i <= n; ++i) {
        // Dividing first detects the overflow without causing it. At i = 13, r is 479001600 and
        // 4294967295 / r is 8, so the result is infinity. 12 is thus the largest argument with a
        // finite result, and a huge n still ends after 13 passes.
        if (i > 4294967295u / r)
            return kInfinity;
        r *= i;
    }
    return double(r);
}

double CombinationsOf(double n, double r)
{
    // Compared before truncation, so n = 5.2 with r = 5.5 is NaN although both truncate to 5.
    if (std::isnan(n) || std::isnan(r) || n < 0.0 || r < 0.0 || r > n)
        return kNaN;
    if (n > kUInt32Max || r > kUInt32Max)
        return kInfinity;
    const quint32 bigN = ToUInt32(n);
    quint32 bigR = ToUInt32(r);
    // Choosing r or n - r items gives the same count, so the smaller one is used to shorten the
    // loop.
    if (bigR > bigN / 2)
        bigR = bigN - bigR;
    quint32 result = 1;
    for (quint32 i = 1; i <= bigR; ++i) {
        const quint32 factor = bigN - bigR + i;
        if (result > 4294967295u / factor)
            return kInfinity;
        // After step i the result is itself a binomial coefficient, so the division leaves no
        // remainder. For n = 10 and r = 8, bigR becomes 2 and the steps give 1 * 9 / 1 = 9, then 9
        // * 10 / 2 = 45. The limit above is tested on the product before this division.
        result = result * factor / i;
    }
    return double(result);
}

// Ordered choices are the unordered ones times the orders of r items: 5 and 2 give 10 * 2 = 20.
// The final product is a double, so the 32-bit limit acts on each factor. A NaN from r > n carries
// through, and r of 13 or more gives infinity when n is at least r.
double PermutationsOf(double n, double r)
{
    return CombinationsOf(n, r) * FactorialOf(r);
}

// The count is written without a null test, so a valid pointer is required. The returned table is
// static and must not be freed; the same holds for the three functions below.
const SFieldExprFunction *FieldExprFunctions(int *count)
{
    *count = int(std::size(kFunctions));
    return kFunctions;
}

const SFieldExprShapeFunction *FieldExprShapeFunctions(int *count)
{
    *count = int(std::size(kShapeFunctions));
    return kShapeFunctions;
}

const SFieldExprOperator *FieldExprOperators(int *count)
{
    *count = int(std::size(kOperators));
    return kOperators;
}

const SFieldExprGroup *FieldExprGroups(int *count)
{
    *count = int(std::size(kGroups));
    return kGroups;
}

int FindFieldExprFunction(const QByteArray &name) { return FindByName(kFunctions, name); }
int FindFieldExprShapeFunction(const QByteArray &name) { return FindByName(kShapeFunctions, name); }
int FindFieldExprOperator(const QByteArray &name) { return FindByName(kOperators, name); }

QVector<SFieldExprSignature> GetFieldExprSignatures()
{
    QVector<SFieldExprSignature> out;
    out.reserve(int(std::size(kOperators) + std::size(kShapeFunctions)));
    for (const SFieldExprOperator &op : kOperators) {
        SFieldExprSignature s;
        s.name = QString::fromLatin1(op.name);
        s.arity = 1;
        // The shapes depend on the variable given, as grad turns a scalar into a vector but a
        // vector into a tensor, so no fixed shape fits.
        s.argumentShapes[0] = -1;
        s.resultShape = -1;
        s.group = 0;
        out.append(s);
    }
    for (const SFieldExprShapeFunction &f : kShapeFunctions) {
        SFieldExprSignature s;
        s.name = QString::fromLatin1(f.name);
        s.arity = f.arity;
        for (int i = 0; i < 3; ++i)
            s.argumentShapes[i] = i < f.arity ? f.argumentShapes[i] : 0;
        s.resultShape = f.resultShape;
        s.group = f.group;
        out.append(s);
    }
    return out;
}

QString GetFieldExprFunctionDescription(const QString &name)
{
    for (const SDescription &d : kDescriptions) {
        if (name == QLatin1String(d.name))
            return QString::fromLatin1(d.text);
    }
    return QString();
}

// The group loop is the outer one, so entries come out group by group and keep the signature order
// within each. The Vector group, for example, starts with cosangle, cross and dot.
QVector<SFieldExprFunctionInfo> GetFieldExprFunctionCatalogue()
{
    const QVector<SFieldExprSignature> signatures = GetFieldExprSignatures();
    QVector<SFieldExprFunctionInfo> out;
    for (const SFieldExprGroup &g : kGroups) {
        for (const SFieldExprSignature &s : signatures) {
            if (s.group != g.group)
                continue;
            const QString description = GetFieldExprFunctionDescription(s.name);
            if (description.isEmpty())
                continue;
            SFieldExprFunctionInfo info;
            info.name = s.name;
            // One comma fewer than arguments: arity 3 gives two, arity 1 none. qMax keeps the
            // length from going negative at arity 0.
            info.signature = QStringLiteral("%1(%2)").arg(s.name, QString(qMax(0, s.arity - 1), QLatin1Char(',')));
            info.description = description;
            info.groupTitle = QString::fromLatin1(g.title);
            info.groupFlag = quint8(g.flag);
            info.group = g.group;
            out.append(info);
        }
    }
    return out;
}
