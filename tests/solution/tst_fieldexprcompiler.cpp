/*
 * Pins down what the formula compiler accepts, what it reports and what program it emits. Two
 * table-driven tests cover most of the language: one compiles a formula and runs it on fixed
 * inputs, the other expects a failure with an exact message, position and token. The remaining
 * tests look inside the compiled record, at its registers, instructions, gradient requests and
 * serial number. Those layout checks use literal register numbers, so a change in allocation order
 * shows up here even when the computed values stay right.
 */
#include "fieldexprtestnames.h"

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprinstance.h"

#include <QSet>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const double kFieldExprCompilerNaN = std::numeric_limits<double>::quiet_NaN();
const double kFieldExprCompilerInf = std::numeric_limits<double>::infinity();

// Compiles against the test names and runs once with P = 2, U = (1, 2, 3),
// V = (4, 5, 6); no gradient source.
double Value(const std::shared_ptr<CFieldExpr> &expr)
{
    // The indices follow the resolver: 0 is P, 1 is U and 2 is V. A formula with a vector result
    // comes back as the vector's length.
    SFieldExprInstance instance;
    instance.Assign(expr);
    instance.SetScalar(0, 2.0);
    instance.SetVector(1, DVector3D(1, 2, 3));
    instance.SetVector(2, DVector3D(4, 5, 6));
    return instance.EvaluateScalar(nullptr, 0);
}

// The tolerance is absolute for expected values up to 1 in size and relative above that: 2000
// allows a difference of 2e-9.
bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Infinities need their own branch. The difference of two equal ones is NaN and would fail,
    // while a finite value against an expected infinity would compare infinity with infinity and
    // pass.
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

// Nested(2) gives ((1)), so the number sits at offset `depth`.
QString Nested(int depth)
{
    return QString(depth, QLatin1Char('(')) + QLatin1Char('1') + QString(depth, QLatin1Char(')'));
}

// A resolver whose count grows after the compiler sized the register file.
class CGrowingNames : public IFieldExprNames
{
public:
    // The first call answers 1 and later calls answer 5. The counter is mutable because the
    // interface method is const.
    int GetCount() const override { return m_calls++ == 0 ? 1 : 5; }
    // Index 4 for "late" is valid against the later count of 5 but not against the first count of
    // 1. Any other unknown name gives -1.
    int Resolve(const QString &name, int &shape) const override
    {
        shape = 0;
        return name == QLatin1String("late") ? 4 : name == QLatin1String("early") ? 0 : -1;
    }

private:
    mutable int m_calls = 0;
};

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, and Qt Test then runs
// that slot once per row.
class TestFieldExprCompiler : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void errors_data();
    void errors();
    void negativeZeroFromNegate();
    void doubleMinusEmitsNothing();
    void gradientRequestsAreShared();
    void registerLayout();
    void freshRecord();
    void failureLeavesNoProgram();
    void recompileTakesNewSerial();
    void serialsUniqueAcrossThreads();
    void withoutResolverEveryVariableIsUnknown();
    void namesAddedAfterSizingAreUnknown();
};

void TestFieldExprCompiler::values_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("expected");

    const double pi = 3.141592653589793;
    // The sign is applied first, so this is (-2)^2; the usual mathematical reading would give -4.
    QTest::newRow("unary minus binds tighter than ^") << "-2^2" << 4.0;
    // (2^3)^2 is 64, while grouping from the right would give 2^9 = 512.
    QTest::newRow("^ is left-associative") << "2^3^2" << 64.0;
    QTest::newRow("sign after ^") << "2^-1" << 0.5;
    QTest::newRow("double minus") << "--3" << 3.0;
    QTest::newRow("plus signs") << "+-+3" << -3.0;
    // A comma evaluates both sides and keeps the last, at the top level as well as inside plain
    // brackets.
    QTest::newRow("commas: last value") << "1,2" << 2.0;
    QTest::newRow("commas inside brackets") << "(1,2)*3" << 6.0;
    // A call without brackets takes only the next operand, so the power applies to the sine and
    // not to its argument.
    QTest::newRow("sin x^2 is (sin x)^2") << "sin 1^2" << std::sin(1.0) * std::sin(1.0);
    QTest::newRow("sin(x)^2") << "sin(1)^2" << std::sin(1.0) * std::sin(1.0);
    QTest::newRow("nested calls without brackets") << "sin sin 0" << 0.0;
    QTest::newRow("pi") << "pi" << pi;
    QTest::newRow("pi()") << "pi()" << pi;
    QTest::newRow("e") << "e" << 2.718281828459045;
    QTest::newRow("exponent") << "2e3" << 2000.0;
    QTest::newRow("exponent upper case, signed") << "1.5E-2" << 0.015;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("overflow is infinity") << "1e999" << kFieldExprCompilerInf;
    QTest::newRow("blanks of all four kinds") << " \t1\r\n+ 2 " << 3.0;
    QTest::newRow("precedence") << "1+2*3-4/2" << 5.0;
    // -7 is -2 * 3 - 1, so the remainder is -1 and not 2.
    QTest::newRow("remainder keeps the sign of a") << "-7%3" << -1.0;
    QTest::newRow("division by zero") << "1/0" << kFieldExprCompilerInf;
    QTest::newRow("zero over zero") << "0/0" << kFieldExprCompilerNaN;
    QTest::newRow("remainder by zero") << "5%0" << kFieldExprCompilerNaN;
    QTest::newRow("scalar variable") << "<P>*<P>" << 4.0;
    // The length of (1, 2, 3) is the root of 1 + 4 + 9 = 14. Several rows below lean on the same
    // reduction from vector to scalar.
    QTest::newRow("vector read as its length") << "<U>" << std::sqrt(14.0);
    QTest::newRow("scalar times vector") << "<P>*<U>" << 2.0 * std::sqrt(14.0);
    QTest::newRow("vector over scalar") << "<U>/<P>" << std::sqrt(14.0) / 2.0;
    QTest::newRow("vector sum") << "x(<U>+<V>)" << 5.0;
    QTest::newRow("mag without brackets") << "mag <U>" << std::sqrt(14.0);
    // 1*4 + 2*5 + 3*6 = 32.
    QTest::newRow("dot") << "dot(<U>,<V>)" << 32.0;
    // 2*6 - 3*5 = -3 for x; the y row is 3*4 - 1*6 = 6. Swapped arguments would flip both signs.
    QTest::newRow("cross x") << "x(cross(<U>,<V>))" << -3.0;
    QTest::newRow("cross y") << "y(cross(<U>,<V>))" << 6.0;
    QTest::newRow("z component") << "z <V>" << 6.0;
    QTest::newRow("vec") << "vec(3,4,0)" << 5.0;
    QTest::newRow("two-argument call of expressions") << "max(<P>*3, 1+1)" << 6.0;
    // The outer product times U is U scaled by dot(V, U) = 32, so x is 1 * 32.
    QTest::newRow("tensor times vector") << "x(outer(<U>,<V>)*<U>)" << 32.0;
    // From the left, the result is V scaled by dot(U, U) = 14, so x is 4 * 14 = 56. Together with
    // the row above it fixes which index each side contracts.
    QTest::newRow("vector times tensor") << "x(<U>*outer(<U>,<V>))" << 56.0;
    // The trace is dot(V, V) times dot(U, U), which is 77 * 14.
    QTest::newRow("tensor times tensor") << "trace(outer(<U>,<V>)*outer(<V>,<U>))" << 77.0 * 14.0;
    // The deepest bracket nesting that still compiles; the error table holds the matching row with
    // one level more.
    QTest::newRow("255 brackets") << Nested(255) << 1.0;
}

void TestFieldExprCompiler::values()
{
    QFETCH(QString, formula);
    QFETCH(double, expected);
    CTestNames names;
    auto expr = std::make_shared<CFieldExpr>();
    // Names are needed only while compiling, and the failure text carries the compiler's own
    // message.
    QVERIFY2(expr->Compile(formula, &names), qPrintable(expr->ErrorMessage()));
    const double value = Value(expr);
    // 17 significant digits are enough to tell any two doubles apart.
    QVERIFY2(SameValue(value, expected), qPrintable(QStringLiteral("%1 gave %2").arg(formula).arg(value, 0, 'g', 17)));
}

// Positions are zero-based offsets into the formula text. The token is the text being complained
// about, and it is empty where there is nothing to quote.
void TestFieldExprCompiler::errors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("message");

    // Shared by every row where the argument of grad is not one bracketed variable.
    const QString gradUsage = QStringLiteral("grad() needs a single variable, as in grad(<P>) - for an expression, "
                                             "define an intermediate variable first");
    QTest::newRow("empty") << "" << 0 << "" << "the formula is empty";
    QTest::newRow("blanks only") << "   " << 0 << "" << "the formula is empty";
    QTest::newRow("pi with an argument") << "pi(1)" << 0 << "pi" << "'pi' takes no arguments";
    // Too few and too many arguments have different wording, "needs 2" against "needs exactly 2".
    QTest::newRow("max, one argument") << "max(1)" << 0 << "max" << "'max' needs 2 arguments";
    QTest::newRow("max, three arguments") << "max(1,2,3)" << 0 << "max" << "'max' needs exactly 2 arguments";
    QTest::newRow("max without brackets") << "max 1,2" << 0 << "max" << "'max' needs its arguments in brackets";
    // An error about two operands points at the operator: offset 3 is the '*' after the three
    // characters of <U>.
    QTest::newRow("vector times vector")
        << "<U>*<U>" << 3 << "*" << "'*' between a vector and a vector is ambiguous - use dot(), cross() or outer()";
    QTest::newRow("divide by a vector")
        << "<U>/<U>" << 3 << "/" << "cannot divide by a vector - divide by mag() or norm() instead";
    QTest::newRow("mag of a tensor")
        << "mag(grad(<U>))" << 0 << "mag" << "mag() needs a vector, got a tensor - use norm() for a tensor";
    // An error about an argument's shape points at the function name, here at offset 2 after "1+".
    QTest::newRow("trace of a vector")
        << "1+trace(<U>)" << 2 << "trace" << "trace() needs a tensor, got a vector - use mag() for a vector";
    QTest::newRow("dot of scalars") << "dot(1,<U>)" << 0 << "dot" << "dot() needs a vector, got a scalar";
    QTest::newRow("div of a scalar") << "div(<P>)" << 0 << "div" << "div() needs a vector variable, got a scalar";
    QTest::newRow("curl of a scalar") << "curl(<P>)" << 0 << "curl" << "curl() needs a vector variable, got a scalar";
    QTest::newRow("grad of an expression") << "grad(<U>+<V>)" << 0 << "grad" << gradUsage;
    // A number inside grad is reported at the number itself, while an expression such as <U>+<V>
    // is reported at grad.
    QTest::newRow("grad of a number") << "grad(2)" << 5 << "2" << gradUsage;
    QTest::newRow("grad without brackets") << "grad <U>" << 0 << "grad" << gradUsage;
    QTest::newRow("grad of a shapeless variable")
        << "grad(<T>)" << 5 << "<T>" << "'<T>' has a shape grad() cannot differentiate";
    QTest::newRow("grad of an unknown variable") << "grad(<W>)" << 5 << "<W>" << "unknown variable '<W>'";
    // The number ends after the 2 because no digit follows the e, which leaves the e behind as
    // unread text.
    QTest::newRow("exponent needs a digit") << "2e" << 1 << "e" << "this is left over at the end of the formula";
    // The token is the bare name although the position is that of the '<'. The unknown-variable
    // rows keep the angle brackets in the token.
    QTest::newRow("no implicit multiplication") << "2<P>" << 1 << "P" << "this is left over at the end of the formula";
    QTest::newRow("two numbers") << "1 2" << 2 << "2" << "this is left over at the end of the formula";
    QTest::newRow("stray bracket") << "1)" << 1 << ")" << "this is left over at the end of the formula";
    QTest::newRow("lone point") << "." << 0 << "" << "this is not a number";
    QTest::newRow("point after a number") << "1+.e5" << 2 << "" << "this is not a number";
    QTest::newRow("upper case") << "Sin(x)" << 0 << "S" << "'S' cannot be used here";
    QTest::newRow("dollar") << "1+$" << 2 << "$" << "'$' cannot be used here";
    // Only space, tab, carriage return and line feed count as blanks, as the value table shows;
    // other control characters are rejected.
    QTest::newRow("form feed is no blank") << "1+\f2" << 2 << "\f" << "'\f' cannot be used here";
    QTest::newRow("unclosed variable") << "1+<P" << 2 << "<P" << "missing '>' after a variable name";
    QTest::newRow("unknown function") << "foo(1)" << 0 << "foo" << "unknown function 'foo'";
    // At the end of the text the position equals the formula's length and the token is empty.
    QTest::newRow("operand missing at the end") << "1+" << 2 << "" << "something is missing here";
    QTest::newRow("operand missing before an operator") << "1+*2" << 2 << "*" << "something is missing here";
    // A lone x is the component function and not a variable, so its operand is what is missing.
    QTest::newRow("component function without argument") << "x" << 1 << "" << "something is missing here";
    QTest::newRow("unclosed bracket") << "(1" << 2 << "" << "missing ')'";
    QTest::newRow("unknown variable") << "<W>" << 0 << "<W>" << "unknown variable '<W>'";
    QTest::newRow("empty variable name") << "<>" << 0 << "<>" << "unknown variable '<>'";
    // The resolver knows this name but gives a shape the compiler rejects, so the message differs
    // from that for an unknown variable.
    QTest::newRow("shapeless variable") << "<T>" << 0 << "<T>" << "'<T>' has a shape this formula cannot use";
    QTest::newRow("sum of shapes")
        << "<P>+<U>" << 3 << "+" << "'+' needs both sides to be the same shape, got a scalar and a vector";
    QTest::newRow("difference of shapes")
        << "<U>-grad(<U>)" << 3 << "-" << "'-' needs both sides to be the same shape, got a vector and a tensor";
    QTest::newRow("remainder of a vector") << "<U>%2" << 3 << "%" << "'%' needs scalars on both sides";
    QTest::newRow("power of a vector") << "2^<U>" << 1 << "^" << "'^' needs scalars on both sides";
    // The advice depends on the shape: mag for a vector, and norm for a tensor in the next row.
    QTest::newRow("sin of a vector") << "sin(<U>)" << 0 << "sin" << "sin() needs a scalar, got a vector - reduce it with mag() first";
    QTest::newRow("sin of a tensor")
        << "sin grad(<U>)" << 0 << "sin" << "sin() needs a scalar, got a tensor - reduce it with norm() first";
    // The second argument is at fault, yet the position is still that of the function name.
    QTest::newRow("max of a vector, second argument")
        << "max(1,<U>)" << 0 << "max" << "max() needs a scalar, got a vector - reduce it with mag() first";
    QTest::newRow("cross, one argument") << "cross(<U>)" << 0 << "cross" << "'cross' needs 2 arguments";
    QTest::newRow("vec, four arguments") << "vec(1,2,3,4)" << 0 << "vec" << "'vec' needs exactly 3 arguments";
    QTest::newRow("cross without brackets") << "cross <U>,<V>" << 0 << "cross" << "'cross' needs its arguments in brackets";
    // An unclosed call is reported as an argument problem of that function, unlike a plain open
    // bracket, which gives "missing ')'".
    QTest::newRow("mag not closed") << "mag(<U>" << 0 << "mag" << "'mag' takes exactly 1 argument";
    // One bracket more than the value table allows. The error lands on the number, right after the
    // 256 opening brackets.
    QTest::newRow("256 brackets") << Nested(256) << 256 << "1" << "the formula is nested more than 256 levels deep";
    // Calls without brackets count towards the same limit. Each "sin " is 4 characters long, so
    // the number sits at 4 * 256 = 1024.
    QTest::newRow("256 calls") << QString(QStringLiteral("sin ")).repeated(256) + QLatin1Char('1') << 1024 << "1"
                               << "the formula is nested more than 256 levels deep";
    // The product of two vectors at offset 7 is an error too, but compiling reports the earlier
    // one.
    QTest::newRow("first error wins") << "<W>+<U>*<U>" << 0 << "<W>" << "unknown variable '<W>'";
}

void TestFieldExprCompiler::errors()
{
    QFETCH(QString, formula);
    QFETCH(int, position);
    QFETCH(QString, token);
    QFETCH(QString, message);
    CTestNames names;
    // No instance is needed, since a failed compile is judged only by its error record.
    CFieldExpr expr;
    QVERIFY(!expr.Compile(formula, &names));
    QCOMPARE(expr.ErrorMessage(), message);
    QCOMPARE(expr.ErrorPosition(), position);
    QCOMPARE(expr.ErrorToken(), token);
}

void TestFieldExprCompiler::negativeZeroFromNegate()
{
    auto expr = std::make_shared<CFieldExpr>();
    // The formula has no variables, so a null resolver is enough.
    QVERIFY(expr->Compile(QStringLiteral("-0"), nullptr));
    const double value = Value(expr);
    QCOMPARE(value, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit proves a real negation; computing 0 - 0
    // would give +0.
    QVERIFY(std::signbit(value));
}

void TestFieldExprCompiler::doubleMinusEmitsNothing()
{
    CFieldExpr expr;
    QVERIFY(expr.Compile(QStringLiteral("--3"), nullptr));
    // Two signs cancel while compiling and the result is the constant's own register, so there is
    // nothing to run.
    QVERIFY(expr.Instructions().empty());
    QVERIFY(expr.Compile(QStringLiteral("---3"), nullptr));
    QCOMPARE(int(expr.Instructions().size()), 1);
    // Of three signs one remains, and it costs a single negate instruction.
    QCOMPARE(int(expr.Instructions()[0].opcode), int(FIELD_OP_NEGATE));
}

void TestFieldExprCompiler::gradientRequestsAreShared()
{
    CTestNames names;
    CFieldExpr expr;
    // norm(grad), curl and div all read the gradient of U and share one request. Only the gradient
    // of P adds a second, and requests are listed in order of first use.
    QVERIFY(expr.Compile(QStringLiteral("norm(grad(<U>)) + mag(curl(<U>)) + div(<U>) + x(grad(<P>))"), &names));
    QCOMPARE(int(expr.GradientRequests().size()), 2);
    QCOMPARE(expr.GradientRequests()[0].variableIndex, 1);
    QCOMPARE(expr.GradientRequests()[0].shape, int(FIELD_EXPR_VECTOR));
    QCOMPARE(expr.GradientRequests()[1].variableIndex, 0);
    QCOMPARE(expr.GradientRequests()[1].shape, int(FIELD_EXPR_SCALAR));
    // The vector's block (9 registers) follows the 12 variable registers;
    // the scalar's (3) comes after the intermediate results made before it.
    QCOMPARE(expr.GradientRegisters()[0], 12);
    const int scalarBlock = expr.GradientRegisters()[1];
    // The vector block takes registers 12 to 20. Results of the first three terms start at 21 and
    // push the scalar block further out, hence the strict comparison.
    QVERIFY(scalarBlock > 12 + 9);
    // No instruction may write into either gradient block, or a later read of that gradient would
    // see an intermediate result.
    for (const SFieldExprInstruction &ins : expr.Instructions()) {
        QVERIFY(ins.destination >= 12 + 9);
        QVERIFY(ins.destination < scalarBlock || ins.destination >= scalarBlock + 3);
    }

    // Both operands read the same block at register 12. The file holds 12 variable registers, 9
    // for the gradient and 9 for the summed tensor.
    QVERIFY(expr.Compile(QStringLiteral("grad(<U>) + grad(<U>)"), &names));
    QCOMPARE(int(expr.GradientRequests().size()), 1);
    QCOMPARE(int(expr.Instructions().size()), 1);
    QCOMPARE(expr.Instructions()[0].source1, 12);
    QCOMPARE(expr.Instructions()[0].source2, 12);
    QCOMPARE(int(expr.Registers().size()), 12 + 9 + 9);
}

void TestFieldExprCompiler::registerLayout()
{
    CTestNames names;
    CFieldExpr expr;
    QVERIFY(expr.Compile(QStringLiteral("<U> * (1.5 + <P>)"), &names));
    // Each of the four names takes three registers whatever its shape, so variable i starts at 3 *
    // i: P at 0 and U at 3.
    QCOMPARE(expr.NameCount(), 4);
    // 12 variable registers, then the constant, then the results in the
    // order the parser made them.
    QCOMPARE(int(expr.Registers().size()), 12 + 1 + 1 + 3);
    QCOMPARE(expr.Registers()[12], 1.5);
    QCOMPARE(int(expr.Instructions().size()), 2);
    const SFieldExprInstruction &add = expr.Instructions()[0];
    QCOMPARE(int(add.opcode), int(FIELD_OP_ADD));
    QCOMPARE(int(add.width), 1);
    QCOMPARE(add.source1, 12);
    QCOMPARE(add.source2, 0);
    QCOMPARE(add.destination, 13);
    const SFieldExprInstruction &scale = expr.Instructions()[1];
    // The scaled vector fills registers 14 to 16, which ends the file at 17 registers. An unused
    // source is marked -1.
    QCOMPARE(int(scale.opcode), int(FIELD_OP_SCALE));
    QCOMPARE(int(scale.width), 3);
    QCOMPARE(scale.source1, 3);   // the vector side first
    QCOMPARE(scale.source2, 13);
    QCOMPARE(scale.source3, -1);
    QCOMPARE(scale.destination, 14);
    QCOMPARE(expr.ResultRegister(), 14);
    QCOMPARE(expr.ResultShape(), int(FIELD_EXPR_VECTOR));

    QVERIFY(expr.Compile(QStringLiteral("<P> % 2 + sin <P>"), &names));
    // Read only until the next Compile on this expression, which replaces the program.
    const auto &ins = expr.Instructions();
    QCOMPARE(int(ins.size()), 3);
    QCOMPARE(int(ins[0].opcode), int(FIELD_OP_REMAINDER));
    QCOMPARE(int(ins[1].opcode), int(FIELD_OP_CALL1));
    QCOMPARE(ins[1].extra, 22);   // sin's row
    QCOMPARE(int(ins[2].opcode), int(FIELD_OP_ADD));
    QCOMPARE(expr.ResultRegister(), ins[2].destination);
    QCOMPARE(expr.ResultShape(), int(FIELD_EXPR_SCALAR));
    QVERIFY(expr.Compile(QStringLiteral("y <U>"), &names));
    QCOMPARE(int(expr.Instructions()[0].opcode), int(FIELD_OP_COMPONENT));
    // Components count from zero, so y is 1.
    QCOMPARE(expr.Instructions()[0].extra, 1);
    QVERIFY(expr.Compile(QStringLiteral("<U>"), &names));
    // A formula that is just a variable needs no copy: its result register is the variable's own
    // first register.
    QVERIFY(expr.Instructions().empty());
    QCOMPARE(expr.ResultRegister(), 3);
    QCOMPARE(expr.ResultShape(), int(FIELD_EXPR_VECTOR));
}

// A record that was never compiled is empty, holds -1 for the error position and result register,
// and still has a serial of its own.
void TestFieldExprCompiler::freshRecord()
{
    CFieldExpr a;
    CFieldExpr b;
    QVERIFY(a.Instructions().empty());
    QVERIFY(a.Registers().empty());
    QVERIFY(a.GradientRequests().empty());
    QVERIFY(a.GradientRegisters().empty());
    QCOMPARE(a.ErrorPosition(), -1);
    QVERIFY(a.ErrorToken().isEmpty());
    QVERIFY(a.ErrorMessage().isEmpty());
    QCOMPARE(a.ResultRegister(), -1);
    QCOMPARE(a.NameCount(), 0);
    QCOMPARE(a.ResultShape(), 0);
    QVERIFY(!a.IsCompiled());
    QVERIFY(a.Serial() >= 1);
    // Serials grow in order of construction.
    QVERIFY(b.Serial() > a.Serial());
}

void TestFieldExprCompiler::failureLeavesNoProgram()
{
    CTestNames names;
    CFieldExpr expr;
    // div(<U>) is compiled before the error and may already have asked for a gradient, so the
    // empty lists below show that a failure discards partial work. The faulty '*' is at offset 14.
    QVERIFY(!expr.Compile(QStringLiteral("div(<U>) + <U>*<U>"), &names));
    QVERIFY(expr.Instructions().empty());
    QVERIFY(expr.GradientRequests().empty());
    QVERIFY(expr.GradientRegisters().empty());
    QVERIFY(!expr.IsCompiled());
    QCOMPARE(expr.ResultRegister(), -1);
    QCOMPARE(expr.ErrorPosition(), 14);
    // A later success clears the error record.
    QVERIFY(expr.Compile(QStringLiteral("div(<U>)"), &names));
    QCOMPARE(expr.ErrorPosition(), -1);
    QVERIFY(expr.ErrorMessage().isEmpty());
    QVERIFY(expr.ErrorToken().isEmpty());
    QVERIFY(expr.IsCompiled());
}

// Every call to Compile takes a new serial, whether it fails or repeats the same text, so a holder
// can notice a change by comparing serials alone.
void TestFieldExprCompiler::recompileTakesNewSerial()
{
    CFieldExpr expr;
    const qint64 created = expr.Serial();
    QVERIFY(expr.Compile(QStringLiteral("1"), nullptr));
    const qint64 first = expr.Serial();
    QVERIFY(!expr.Compile(QStringLiteral("1+"), nullptr));
    const qint64 failed = expr.Serial();
    QVERIFY(expr.Compile(QStringLiteral("1"), nullptr));
    QVERIFY(created < first && first < failed && failed < expr.Serial());
}

void TestFieldExprCompiler::serialsUniqueAcrossThreads()
{
    // One list per task, filled in place by reference, so tasks share nothing but the source of
    // serials.
    QVector<QVector<qint64>> perThread(8);
    QtConcurrent::blockingMap(perThread, [](QVector<qint64> &serials) {
        CFieldExpr expr;
        for (int i = 0; i < 500; ++i) {
            expr.Compile(QStringLiteral("1+2"), nullptr);
            serials.append(expr.Serial());
        }
    });
    QSet<qint64> all;
    for (const QVector<qint64> &serials : perThread) {
        for (qint64 s : serials)
            all.insert(s);
    }
    // A set drops duplicates, so it reaches 8 * 500 = 4000 entries only if no serial was handed
    // out twice.
    QCOMPARE(all.size(), 8 * 500);
}

// A null resolver is allowed: names then fail as ordinary unknown variables, and the name count
// stays 0.
void TestFieldExprCompiler::withoutResolverEveryVariableIsUnknown()
{
    CFieldExpr expr;
    QVERIFY(!expr.Compile(QStringLiteral("<P>"), nullptr));
    QCOMPARE(expr.ErrorMessage(), QStringLiteral("unknown variable '<P>'"));
    QCOMPARE(expr.NameCount(), 0);
}

void TestFieldExprCompiler::namesAddedAfterSizingAreUnknown()
{
    // The register file was sized for one name; a fifth one would read past it.
    CGrowingNames names;
    CFieldExpr expr;
    QVERIFY(!expr.Compile(QStringLiteral("<early> + <late>"), &names));
    QCOMPARE(expr.ErrorMessage(), QStringLiteral("unknown variable '<late>'"));
    // "<early> + " is 10 characters long, so the error is at <late> and the first name was
    // accepted.
    QCOMPARE(expr.ErrorPosition(), 10);
    // A new resolver is needed because the used one has moved past its first answer and would
    // report 5 names from the start.
    CGrowingNames again;
    QVERIFY(expr.Compile(QStringLiteral("<early>"), &again));
    // One name gives three registers and no more, so the size comes from the first count.
    QCOMPARE(int(expr.Registers().size()), 3);
}

QTEST_GUILESS_MAIN(TestFieldExprCompiler)
#include "tst_fieldexprcompiler.moc"
