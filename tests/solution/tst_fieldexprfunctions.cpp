/*
 * Checks the functions a formula may call, both by their results and by the tables that describe
 * them. Each row of scalarFunctions_data() is a formula of constants that FieldExprFunctionsRun()
 * compiles, assigns and evaluates without names or gradients, and scalarFunctions() compares the
 * result with the expected number, NaN or infinity. The other tests read the tables directly:
 * their order, the lookup by name, and the signatures, catalogue and descriptions offered to
 * callers. Scalar functions sit in one table, functions with vector or tensor shapes in a second
 * and the differential operators in a third.
 */
#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprfunctions.h"
#include "solution/formula/fieldexprinstance.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const double kFieldExprFunctionsNaN = std::numeric_limits<double>::quiet_NaN();
const double kFieldExprFunctionsInf = std::numeric_limits<double>::infinity();

double FieldExprFunctionsRun(const QString &formula)
{
    auto expr = std::make_shared<CFieldExpr>();
    // No name table is needed because the formulas contain no variables.
    if (!expr->Compile(formula, nullptr))
        return -12345.0;
    SFieldExprInstance instance;
    instance.Assign(expr);
    return instance.EvaluateScalar(nullptr, 0);
}

} // namespace

class TestFieldExprFunctions : public QObject
{
    Q_OBJECT

private slots:
    void scalarFunctions_data();
    void scalarFunctions();
    void scalarTableOrderIsBinding();
    void tablesSortedForBinarySearch();
    void signatures();
    void catalogue();
    void descriptions();
};

void TestFieldExprFunctions::scalarFunctions_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("expected");

    const double pi = 3.141592653589793;
    // Factorials are limited to 32 bits: 12! = 479001600 fits, while 13! = 6227020800 exceeds 2^32
    // = 4294967296 and gives infinity, although a double could hold it.
    QTest::newRow("fac(12)") << "fac(12)" << 479001600.0;
    QTest::newRow("fac(13) overflows 32 bits") << "fac(13)" << kFieldExprFunctionsInf;
    QTest::newRow("fac(-1)") << "fac(-1)" << kFieldExprFunctionsNaN;
    // The argument is truncated before use, so 0.5 becomes 0 and 0! = 1.
    QTest::newRow("fac(0.5)") << "fac(0.5)" << 1.0;
    // Also shows that a function accepts a single argument without parentheses, as does the row
    // for ln(0).
    QTest::newRow("fac(0)") << "fac 0" << 1.0;
    QTest::newRow("fac(2.7) truncates") << "fac(2.7)" << 2.0;
    QTest::newRow("fac(1e10)") << "fac(1e10)" << kFieldExprFunctionsInf;
    QTest::newRow("fac(NaN)") << "fac(0/0)" << kFieldExprFunctionsNaN;
    QTest::newRow("ncr(5,2)") << "ncr(5,2)" << 10.0;
    // Choosing more items than there are is NaN, not 0.
    QTest::newRow("ncr(2,5)") << "ncr(2,5)" << kFieldExprFunctionsNaN;
    QTest::newRow("ncr(5,0)") << "ncr(5,0)" << 1.0;
    QTest::newRow("ncr(30,15)") << "ncr(30,15)" << 155117520.0;
    // The answer, 2333606220, is itself below 2^32; it is the product on the way there that grows
    // too large.
    QTest::newRow("ncr(34,17): the running product passes 32 bits") << "ncr(34,17)" << kFieldExprFunctionsInf;
    // Here the argument alone is beyond 32 bits, so the result is infinity and not 5e9.
    QTest::newRow("ncr(5e9,1)") << "ncr(5e9,1)" << kFieldExprFunctionsInf;
    QTest::newRow("ncr(NaN,2)") << "ncr(0/0,2)" << kFieldExprFunctionsNaN;
    QTest::newRow("ncr(5,NaN)") << "ncr(5,0/0)" << kFieldExprFunctionsNaN;
    QTest::newRow("npr(5,2)") << "npr(5,2)" << 20.0;
    // 20 * 19 * ... * 8 is about 4.8e14, far beyond 32 bits.
    QTest::newRow("npr(20,13)") << "npr(20,13)" << kFieldExprFunctionsInf;
    QTest::newRow("npr(NaN,1)") << "npr(0/0,1)" << kFieldExprFunctionsNaN;
    QTest::newRow("npr(5,NaN)") << "npr(5,0/0)" << kFieldExprFunctionsNaN;
    // In formulas log is the base-10 logarithm, the same as log10; the natural one is ln.
    QTest::newRow("log(100)") << "log(100)" << 2.0;
    QTest::newRow("log10(100)") << "log10(100)" << 2.0;
    QTest::newRow("ln(e)") << "ln(e)" << 1.0;
    QTest::newRow("ln(0)") << "ln 0" << -kFieldExprFunctionsInf;
    QTest::newRow("sqrt(-1)") << "sqrt(-1)" << kFieldExprFunctionsNaN;
    // max and min depend on the order of their arguments when one is NaN. The results match a > b
    // ? a : b: a comparison with NaN is false, so the second argument wins. std::fmax would return
    // 1 in both cases.
    QTest::newRow("max(NaN,1)") << "max(0/0,1)" << 1.0;
    QTest::newRow("max(1,NaN)") << "max(1,0/0)" << kFieldExprFunctionsNaN;
    QTest::newRow("min(NaN,1)") << "min(0/0,1)" << 1.0;
    QTest::newRow("min(1,NaN)") << "min(1,0/0)" << kFieldExprFunctionsNaN;
    QTest::newRow("min") << "min(2,-3)" << -3.0;
    // Halves are rounded away from zero, not to the nearest even number, which would give 2 and
    // -2.
    QTest::newRow("round(2.5)") << "round(2.5)" << 3.0;
    QTest::newRow("round(-2.5)") << "round(-2.5)" << -3.0;
    QTest::newRow("atan2 takes y first") << "atan2(1,0)" << pi / 2;
    QTest::newRow("pow") << "pow(2,10)" << 1024.0;
    QTest::newRow("abs") << "abs(-3)" << 3.0;
    QTest::newRow("ceil") << "ceil(1.2)" << 2.0;
    QTest::newRow("floor") << "floor(-1.2)" << -2.0;
    QTest::newRow("acos") << "acos(-1)" << pi;
    QTest::newRow("asin") << "asin(1)" << pi / 2;
    QTest::newRow("atan") << "atan(1)" << pi / 4;
    QTest::newRow("cos") << "cos(pi)" << -1.0;
    QTest::newRow("cosh") << "cosh(1)" << std::cosh(1.0);
    QTest::newRow("sinh") << "sinh(1)" << std::sinh(1.0);
    QTest::newRow("tanh of a large value") << "tanh(1000)" << 1.0;
    QTest::newRow("exp") << "exp(1)" << 2.718281828459045;
    QTest::newRow("tan") << "tan(0)" << 0.0;
    QTest::newRow("sin") << "sin(pi/2)" << 1.0;
}

void TestFieldExprFunctions::scalarFunctions()
{
    QFETCH(QString, formula);
    QFETCH(double, expected);
    const double value = FieldExprFunctionsRun(formula);
    // NaN equals nothing, not even itself, so it needs its own check. Infinity needs one too, as
    // inf - inf is NaN and would fail the tolerance test below.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(value), qPrintable(QString::number(value)));
    else if (std::isinf(expected))
        QCOMPARE(value, expected);
    else
        QVERIFY2(std::fabs(value - expected) <= 1e-15 * std::max(1.0, std::fabs(expected)),
                 qPrintable(QString::number(value, 'g', 17)));
}

void TestFieldExprFunctions::scalarTableOrderIsBinding()
{
    // Compiled programs store these indices; the order may never change.
    const char *const order[] = {"abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "cosh", "e",
                                 "exp", "fac", "floor", "ln", "log", "log10", "max", "min", "ncr",
                                 "npr", "pi", "pow", "round", "sin", "sinh", "sqrt", "tan", "tanh"};
    int count = 0;
    // The names e and pi are in this table too, among the functions.
    const SFieldExprFunction *table = FieldExprFunctions(&count);
    QCOMPARE(count, 27);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(table[i].name, order[i]);
        // The lookup must return the position in the table, since that is the number a program
        // stores.
        QCOMPARE(FindFieldExprFunction(QByteArray(order[i])), i);
    }
    // A name that merely starts with a known one is not a match, and mag belongs to the shape
    // functions, so both give -1.
    QCOMPARE(FindFieldExprFunction("sinx"), -1);
    QCOMPARE(FindFieldExprFunction("mag"), -1);
}

void TestFieldExprFunctions::tablesSortedForBinarySearch()
{
    auto sorted = [](auto *rows, int count) {
        for (int i = 1; i < count; ++i) {
            // Equal neighbours fail as well: with a duplicate name, a binary search could return
            // either row.
            if (std::strcmp(rows[i - 1].name, rows[i].name) >= 0)
                return false;
        }
        return true;
    };
    int count = 0;
    const SFieldExprShapeFunction *shapes = FieldExprShapeFunctions(&count);
    QCOMPARE(count, 19);
    QVERIFY(sorted(shapes, count));
    for (int i = 0; i < count; ++i)
        QCOMPARE(FindFieldExprShapeFunction(QByteArray(shapes[i].name)), i);
    const SFieldExprOperator *ops = FieldExprOperators(&count);
    QCOMPARE(count, 3);
    QVERIFY(sorted(ops, count));
    QCOMPARE(FindFieldExprOperator("curl"), 0);
    QCOMPARE(FindFieldExprOperator("div"), 1);
    QCOMPARE(FindFieldExprOperator("grad"), 2);
    int groups = 0;
    const SFieldExprGroup *g = FieldExprGroups(&groups);
    QCOMPARE(groups, 4);
    QCOMPARE(g[3].title, "Tensor");
    QCOMPARE(g[3].flag, 1);
}

void TestFieldExprFunctions::signatures()
{
    const QVector<SFieldExprSignature> s = GetFieldExprSignatures();
    // The 3 operators come first, then the 19 shape functions in table order. That is why the
    // indices below are written as 3 plus a table position.
    QCOMPARE(s.size(), 22);
    QCOMPARE(s[0].name, QStringLiteral("curl"));
    QCOMPARE(s[2].name, QStringLiteral("grad"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s[i].arity, 1);
        // -1 marks a shape that is not fixed. For instance, grad of a scalar is a vector, while
        // grad of a vector is a tensor.
        QCOMPARE(s[i].argumentShapes[0], -1);
        // Argument slots beyond the arity hold 0, the same code as a scalar, so arity has to be
        // read first.
        QCOMPARE(s[i].argumentShapes[1], 0);
        QCOMPARE(s[i].resultShape, -1);
        QCOMPARE(s[i].group, 0);
    }
    QCOMPARE(s[3].name, QStringLiteral("cosangle"));
    const SFieldExprSignature &vec = s[3 + 14];
    QCOMPARE(vec.name, QStringLiteral("vec"));
    QCOMPARE(vec.arity, 3);
    QCOMPARE(vec.resultShape, 1);
    const SFieldExprSignature &eig = s[3 + 4];
    QCOMPARE(eig.name, QStringLiteral("eig"));
    // Shape codes are 0 for scalar, 1 for vector and 2 for tensor: eig takes a tensor and returns
    // its three eigenvalues as a vector.
    QCOMPARE(eig.argumentShapes[0], 2);
    QCOMPARE(eig.argumentShapes[1], 0);
    QCOMPARE(eig.resultShape, 1);
    QCOMPARE(eig.group, 3);
}

void TestFieldExprFunctions::catalogue()
{
    const QVector<SFieldExprFunctionInfo> c = GetFieldExprFunctionCatalogue();
    // Unlike the signatures, the catalogue is sorted by group and by name only within a group: 3
    // differential, 9 vector, 3 turbulence and 7 tensor entries, 22 in all.
    const QStringList names = {"curl", "div", "grad", "cosangle", "cross", "dot", "mag", "outer", "vec", "x", "y",
                               "z", "lambda2", "q", "vort", "det", "eig", "norm", "skew", "sym", "trace", "transpose"};
    QCOMPARE(c.size(), names.size());
    for (int i = 0; i < c.size(); ++i)
        QCOMPARE(c[i].name, names[i]);
    QCOMPARE(c[0].signature, QStringLiteral("curl()"));
    QCOMPARE(c[0].groupTitle, QStringLiteral("Differential"));
    // The signature is a template to fill in: the name and one comma fewer than there are
    // arguments, so two arguments leave a single comma.
    QCOMPARE(c[4].signature, QStringLiteral("cross(,)"));
    QCOMPARE(c[4].groupTitle, QStringLiteral("Vector"));
    QCOMPARE(c[4].group, 1);
    QCOMPARE(c[8].signature, QStringLiteral("vec(,,)"));
    QCOMPARE(c[13].groupTitle, QStringLiteral("Turbulence"));
    QCOMPARE(int(c[13].groupFlag), 0);
    QCOMPARE(c[15].groupTitle, QStringLiteral("Tensor"));
    QCOMPARE(int(c[15].groupFlag), 1);
    QCOMPARE(c[15].group, 3);
    QCOMPARE(c[16].description, QStringLiteral("Eigenvalues of a tensor's SYMMETRIC part, largest first -> vector"));
}

void TestFieldExprFunctions::descriptions()
{
    QCOMPARE(GetFieldExprFunctionDescription(QStringLiteral("q")),
             QStringLiteral("Q-criterion of a velocity-gradient tensor -> scalar"));
    QCOMPARE(GetFieldExprFunctionDescription(QStringLiteral("cosangle")),
             QStringLiteral("Cosine of the angle between two vectors, -1 to 1; 0 where either vanishes. "
                            "For velocity and vorticity this is normalized helicity"));
    // Scalar functions and constants have no description here; the answer is an empty string.
    QVERIFY(GetFieldExprFunctionDescription(QStringLiteral("sin")).isEmpty());
    QVERIFY(GetFieldExprFunctionDescription(QStringLiteral("pi")).isEmpty());
}

QTEST_GUILESS_MAIN(TestFieldExprFunctions)
#include "tst_fieldexprfunctions.moc"
