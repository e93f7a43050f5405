/*
 * Compiles small formulas, runs them against known gradients and compares the results with numbers
 * that can be worked out by hand. In the operator tests Run() compiles a formula, assigns it to a
 * fresh SFieldExprInstance and evaluates it with a source that answers the compiled gradient
 * requests. Later tests drive the instance directly to see when a compilation goes stale, what
 * reads as NaN and which register writes count. The last four use CFieldExprCore as the gradient
 * source. Tensors are row-major: component i differentiated by coordinate j sits at index 3 * i +
 * j.
 */
#include "fieldexprtestnames.h"

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprcore.h"
#include "solution/formula/fieldexprinstance.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Tensor = std::array<double, 9>;

// The same gradients at every node: `velocity` for a vector variable (nine
// values), zeros for a scalar one (three).
class CFixedGradients : public IFieldExprGradientSource
{
public:
    // Not owned. It must be the formula held by the instance being evaluated, because the request
    // numbers passed to GetGradient() index that formula's own GradientRequests().
    const CFieldExpr *formula = nullptr;
    Tensor velocity{};
    void GetGradient(int request, qint64, double *out) const override
    {
        // The shape recorded at compile time decides the width: nine values for a vector's
        // gradient, three for a scalar's. Writing nine for a scalar request would overrun the
        // three values it stands for.
        const bool vector = formula->GradientRequests()[size_t(request)].shape == FIELD_EXPR_VECTOR;
        for (int k = 0; k < (vector ? 9 : 3); ++k)
            out[k] = vector ? velocity[size_t(k)] : 0.0;
    }
};

// A formula that fails to compile is still returned, after a warning that names it. It then
// evaluates to NaN, so a comparison with a finite number fails and the log tells why.
std::shared_ptr<CFieldExpr> Compiled(const QString &formula)
{
    static const CTestNames names;
    auto expr = std::make_shared<CFieldExpr>();
    if (!expr->Compile(formula, &names))
        qWarning("%s: %s", qPrintable(formula), qPrintable(expr->ErrorMessage()));
    return expr;
}

// Runs the formula once with grad(<U>) = velocity and reads the result as a
// scalar and, when asked, as a vector.
double Run(const QString &formula, const Tensor &velocity, DVector3D *vector = nullptr)
{
    SFieldExprInstance instance;
    instance.Assign(Compiled(formula));
    // Declared after instance, so it is destroyed first and its raw formula pointer never outlives
    // the formula.
    CFixedGradients source;
    source.formula = instance.formula.get();
    source.velocity = velocity;
    // The vector is read by a call of its own, with the same source and node; the scalar is
    // returned in either case, even when the caller wants only the vector.
    if (vector)
        instance.EvaluateVector(*vector, &source, 0);
    return instance.EvaluateScalar(&source, 0);
}

DVector3D VectorOf(const QString &formula, const Tensor &velocity)
{
    DVector3D out;
    Run(formula, velocity, &out);
    return out;
}

double ScalarOf(const QString &formula, const Tensor &velocity) { return Run(formula, velocity); }

// A tensor result, read component by component with x(A * vec(...)).
Tensor TensorOf(const QString &formula, const Tensor &velocity)
{
    Tensor out{};
    // Multiplying a tensor by the j-th basis vector picks out its j-th column, which is how nine
    // components are read although the instance offers only scalar and vector readers.
    const char *const basis[3] = {"vec(1,0,0)", "vec(0,1,0)", "vec(0,0,1)"};
    for (int j = 0; j < 3; ++j) {
        // The formula is put in parentheses so that the product applies to all of it, not just to
        // the last term of a sum.
        const DVector3D column = VectorOf(QStringLiteral("(%1) * %2").arg(formula, QLatin1String(basis[j])), velocity);
        // A column goes to every third slot: for j = 1 the values land in out[1], out[4] and
        // out[7].
        out[size_t(j)] = column.x;
        out[size_t(3 + j)] = column.y;
        out[size_t(6 + j)] = column.z;
    }
    return out;
}

const Tensor kRotation = {0, -1, 0, 1, 0, 0, 0, 0, 0};   // grad of (-y, x, 0)
// Symmetric with trace 1 - 1 = 0: pure stretching, without rotation or volume change.
const Tensor kStrain = {1, 0, 0, 0, -1, 0, 0, 0, 0};
// The last entry is 10 because 9 would make the rows linearly dependent and the determinant 0.
// Mirrored entries add up to even numbers (2 + 4, 3 + 7, 6 + 8), so the halves taken by sym and
// skew are whole and the exact comparison of arrays holds.
const Tensor kGeneral = {1, 2, 3, 4, 5, 6, 7, 8, 10};

} // namespace

// Each private slot is run by Qt Test as a test of its own. They share no members, so their order
// does not matter.
class TestFieldExprEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void vorticityOfRotation();
    void tensorOpcodes();
    void eigenvalues();
    void criteria();
    void cosangleOfZeroVector();
    void staleUntilAssigned();
    void gradientsWithoutSourceAreNaN();
    void readersConvertShapes();
    void uncompiledFormulaReadsNaN();
    void instanceRegisterWrites();
    void coreGradientWidths();
    void coreGradientMissingData();
    void coreReleasesHandles();
    void coreFeedsTheFormula();
};

void TestFieldExprEvaluation::vorticityOfRotation()
{
    // The z component is dv/dx - du/dy = 1 - (-1) = 2, twice the rate of rotation. Swapping rows
    // and columns of the gradient would give -2.
    QCOMPARE(VectorOf(QStringLiteral("vort(grad(<U>))"), kRotation), DVector3D(0, 0, 2));
    QCOMPARE(VectorOf(QStringLiteral("curl(<U>)"), kRotation), DVector3D(0, 0, 2));
    // The trace, 1 + 5 + 10 = 16.
    QCOMPARE(ScalarOf(QStringLiteral("div(<U>)"), kGeneral), 16.0);
    // <P> is a scalar, so its gradient has three values, which CFixedGradients sets to zero
    // whatever tensor is passed in.
    QCOMPARE(VectorOf(QStringLiteral("grad(<P>)"), kGeneral), DVector3D(0, 0, 0));
}

void TestFieldExprEvaluation::tensorOpcodes()
{
    // Along the first row: 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    QCOMPARE(ScalarOf(QStringLiteral("det(grad(<U>))"), kGeneral), -3.0);
    QCOMPARE(ScalarOf(QStringLiteral("trace(grad(<U>))"), kGeneral), 16.0);
    // The root of the sum of all nine squares: 1 + 4 + 9 + 16 + 25 + 36 + 49 + 64 + 100 = 304.
    QCOMPARE(ScalarOf(QStringLiteral("norm(grad(<U>))"), kGeneral), std::sqrt(304.0));
    QCOMPARE(TensorOf(QStringLiteral("transpose(grad(<U>))"), kGeneral), (Tensor{1, 4, 7, 2, 5, 8, 3, 6, 10}));
    QCOMPARE(TensorOf(QStringLiteral("sym(grad(<U>))"), kGeneral), (Tensor{1, 3, 5, 3, 5, 7, 5, 7, 10}));
    // Half the difference from the transpose: entry (0,1) is (2 - 4) / 2 = -1 and entry (1,0) is
    // +1. Together with the sym result above it adds up to the gradient again.
    QCOMPARE(TensorOf(QStringLiteral("skew(grad(<U>))"), kGeneral), (Tensor{0, -1, -2, 1, 0, -1, 2, 1, 0}));
    // A matrix product, not one entry by entry: the first value is 1 * 1 + 2 * 4 + 3 * 7 = 30.
    QCOMPARE(TensorOf(QStringLiteral("grad(<U>) * grad(<U>)"), kGeneral),
             (Tensor{30, 36, 45, 66, 81, 102, 109, 134, 169}));
    // The side of the vector matters. On the right it is a column, and the first row gives 1 - 3 =
    // -2; on the left, in the next check, it is a row, and the first column gives 1 - 7 = -6.
    QCOMPARE(VectorOf(QStringLiteral("grad(<U>) * vec(1,0,-1)"), kGeneral), DVector3D(-2, -2, -3));
    QCOMPARE(VectorOf(QStringLiteral("vec(1,0,-1) * grad(<U>)"), kGeneral), DVector3D(-6, -6, -7));
    // Row i is the i-th component of the first vector times the whole second vector, so swapping
    // the arguments would transpose the result.
    QCOMPARE(TensorOf(QStringLiteral("outer(vec(1,2,3), vec(4,5,6))"), kGeneral), (Tensor{4, 5, 6, 8, 10, 12, 12, 15, 18}));
    QCOMPARE(TensorOf(QStringLiteral("-grad(<U>)"), kRotation), (Tensor{0, 1, 0, -1, 0, 0, 0, 0, 0}));
}

void TestFieldExprEvaluation::eigenvalues()
{
    QCOMPARE(VectorOf(QStringLiteral("eig(grad(<U>))"), Tensor{}), DVector3D(0, 0, 0));
    // The diagonal is given out of order (1, 3, 2) to show that the eigenvalues come back sorted,
    // largest first.
    QCOMPARE(VectorOf(QStringLiteral("eig(grad(<U>))"), (Tensor{1, 0, 0, 0, 3, 0, 0, 0, 2})), DVector3D(3, 2, 1));
    // Only the symmetric part counts: a rotation has none.
    QCOMPARE(VectorOf(QStringLiteral("eig(grad(<U>))"), kRotation), DVector3D(0, 0, 0));
    // 0/0 turns the tensor into NaN, and all three eigenvalues must say so rather than pass for
    // real numbers.
    const DVector3D nan = VectorOf(QStringLiteral("eig(grad(<U>) * (0/0))"), kGeneral);
    QVERIFY(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
}

void TestFieldExprEvaluation::criteria()
{
    QVERIFY(ScalarOf(QStringLiteral("q(grad(<U>))"), kRotation) > 0.0);
    // For a field without divergence q is -0.5 times the trace of the squared gradient. Here the
    // square is diag(-1, -1, 0), so q = -0.5 * -2 = 1; for kStrain it is diag(1, 1, 0), which
    // gives -1.
    QCOMPARE(ScalarOf(QStringLiteral("q(grad(<U>))"), kRotation), 1.0);
    QVERIFY(ScalarOf(QStringLiteral("q(grad(<U>))"), kStrain) < 0.0);
    // Solid rotation: S.S + W.W = diag(-1, -1, 0), middle eigenvalue -1.
    QCOMPARE(ScalarOf(QStringLiteral("lambda2(grad(<U>))"), kRotation), -1.0);
    // Simple shear: S.S and W.W cancel.
    QCOMPARE(ScalarOf(QStringLiteral("lambda2(grad(<U>))"), (Tensor{0, 1, 0, 0, 0, 0, 0, 0, 0})), 0.0);
    // kGeneral has no zero entry, so the division makes every entry infinite; the result must be
    // NaN, not a finite value.
    QVERIFY(std::isnan(ScalarOf(QStringLiteral("lambda2(grad(<U>) / 0)"), kGeneral)));
}

void TestFieldExprEvaluation::cosangleOfZeroVector()
{
    // The cosine would be 0/0 where a vector has no length. It is defined as 0 there, whichever
    // argument vanishes.
    QCOMPARE(ScalarOf(QStringLiteral("cosangle(vec(0,0,0), vec(1,2,3))"), kGeneral), 0.0);
    QCOMPARE(ScalarOf(QStringLiteral("cosangle(vec(1,2,3), vec(0,0,0))"), kGeneral), 0.0);
    // The lengths divide out: -2 / (1 * 2) = -1.
    QCOMPARE(ScalarOf(QStringLiteral("cosangle(vec(1,0,0), vec(-2,0,0))"), kGeneral), -1.0);
    QCOMPARE(ScalarOf(QStringLiteral("cosangle(vec(1,0,0), vec(0,3,0))"), kGeneral), 0.0);
}

void TestFieldExprEvaluation::staleUntilAssigned()
{
    CTestNames names;
    auto expr = std::make_shared<CFieldExpr>();
    QVERIFY(expr->Compile(QStringLiteral("<P> + 1"), &names));
    SFieldExprInstance instance;
    instance.Assign(expr);
    QVERIFY(instance.IsCurrent());
    instance.SetScalar(0, 2.0);
    QCOMPARE(instance.EvaluateScalar(nullptr, 0), 3.0);
    // The same program again: still a new compilation.
    QVERIFY(expr->Compile(QStringLiteral("<P> + 1"), &names));
    // Assign() notes the serial of the compilation it saw, and a later Compile() moves the formula
    // on even for identical text. The instance then reads NaN until it is assigned again.
    QVERIFY(!instance.IsCurrent());
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
    DVector3D v;
    instance.EvaluateVector(v, nullptr, 0);
    QVERIFY(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
    instance.Assign(expr);
    QCOMPARE(instance.serial, expr->Serial());
    // The input is set after Assign(), since the value given to the earlier compilation is not to
    // be relied on.
    instance.SetScalar(0, 4.0);
    QCOMPARE(instance.EvaluateScalar(nullptr, 0), 5.0);
    // A failed compilation leaves the formula uncompiled.
    QVERIFY(!expr->Compile(QStringLiteral("<P> +"), &names));
    QVERIFY(!instance.IsCurrent());
    // Assigning an uncompiled formula is allowed: the instance drops its registers and takes
    // serial -1, so it stays out of date and keeps reading NaN.
    instance.Assign(expr);
    QCOMPARE(instance.serial, qint64(-1));
    QVERIFY(instance.registers.empty());
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
}

void TestFieldExprEvaluation::gradientsWithoutSourceAreNaN()
{
    SFieldExprInstance instance;
    instance.Assign(Compiled(QStringLiteral("mag(curl(<U>))")));
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
    // First of nine consecutive registers that receive the gradient of <U>. Without a source they
    // must hold NaN instead of values left from another run.
    const int first = instance.formula->GradientRegisters()[0];
    for (int k = 0; k < 9; ++k)
        QVERIFY(std::isnan(instance.registers[size_t(first + k)]));
    // The same for a three-value gradient, and the NaN has to survive the arithmetic that follows
    // it.
    instance.Assign(Compiled(QStringLiteral("x(grad(<P>)) + 1")));
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
}

void TestFieldExprEvaluation::readersConvertShapes()
{
    SFieldExprInstance instance;
    instance.Assign(Compiled(QStringLiteral("2")));
    DVector3D v;
    instance.EvaluateVector(v, nullptr, 0);
    // A scalar read as a vector is repeated in all three components.
    QCOMPARE(v, DVector3D(2, 2, 2));
    instance.Assign(Compiled(QStringLiteral("vec(3,4,0)")));
    // A vector read as a scalar gives its length, sqrt(9 + 16) = 5.
    QCOMPARE(instance.EvaluateScalar(nullptr, 0), 5.0);
    instance.EvaluateVector(v, nullptr, 0);
    QCOMPARE(v, DVector3D(3, 4, 0));
    // A tensor has no scalar or vector reading. The instance is current, so the NaN comes from the
    // shape and not from a stale compilation.
    instance.Assign(Compiled(QStringLiteral("outer(<U>,<U>)")));
    QVERIFY(instance.IsCurrent());
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
    instance.EvaluateVector(v, nullptr, 0);
    QVERIFY(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

void TestFieldExprEvaluation::uncompiledFormulaReadsNaN()
{
    SFieldExprInstance instance;
    // Three ways to have nothing to run: never assigned, assigned a formula that was never
    // compiled, and assigned null. All of them must evaluate to NaN without failing.
    QCOMPARE(instance.serial, qint64(-1));
    QVERIFY(!instance.IsCurrent());
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
    instance.Assign(std::make_shared<CFieldExpr>());
    QVERIFY(!instance.IsCurrent());
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
    instance.Assign(nullptr);
    QVERIFY(std::isnan(instance.EvaluateScalar(nullptr, 0)));
}

void TestFieldExprEvaluation::instanceRegisterWrites()
{
    SFieldExprInstance instance;
    instance.Assign(Compiled(QStringLiteral("dot(<U>, <V>) + <P> + 0.25")));
    QCOMPARE(instance.RegisterCount(), int(instance.formula->Registers().size()));
    instance.SetVector(1, DVector3D(1, 2, 3));
    // Registers() gives access to the live values; the number is read back on the next line and
    // passed on as V.x.
    instance.Registers()[6] = 4.0;   // V.x written directly
    instance.SetVector(2, DVector3D(instance.Registers()[6], 5, 6));
    instance.SetScalar(0, 0.5);
    instance.SetScalar(-1, 99.0);    // ignored
    // Indices outside the formula's names must leave the registers alone. A stray write could
    // overwrite a constant or another input and change the sum below.
    instance.SetVector(100, DVector3D(9, 9, 9));
    instance.SetScalar(4, 99.0);     // past the names: the constant stays
    instance.SetVector(4, DVector3D(9, 9, 9));
    // 1 * 4 + 2 * 5 + 3 * 6 = 32 for the dot product, then 0.5 for <P> and 0.25 for the constant.
    QCOMPARE(instance.EvaluateScalar(nullptr, 0), 32.75);
    // The result stays in its register until the next run.
    QCOMPARE(instance.registers[size_t(instance.formula->ResultRegister())], 32.75);
}

void TestFieldExprEvaluation::coreGradientWidths()
{
    std::vector<double> arrays[9];
    auto access = std::make_unique<SGradientFieldAccess>();
    auto scalarAccess = std::make_unique<SGradientFieldAccess>();
    access->nodeCount = scalarAccess->nodeCount = 4;
    for (int k = 0; k < 9; ++k) {
        // The tens give the derivative and the units the node, so a value read from the wrong
        // place shows at once: derivative 4 at node 2 is 42.
        arrays[k] = {10.0 * k, 10.0 * k + 1, 10.0 * k + 2, 10.0 * k + 3};
        access->derivatives[k] = scalarAccess->derivatives[k] = arrays[k].data();
    }
    CFieldExprCore core;
    // The order of these calls sets the request numbers: 0 is the vector access, 1 the scalar one.
    // Both see the same arrays, so only the shape can make the widths differ.
    core.AddGradientAccess(std::move(access), FIELD_EXPR_VECTOR);
    core.AddGradientAccess(std::move(scalarAccess), FIELD_EXPR_SCALAR);
    QCOMPARE(core.GradientAccessCount(), 2);
    QCOMPARE(core.GradientAccessShape(0), 1);
    QCOMPARE(core.GradientAccessShape(1), 0);

    // One element more than a tensor needs. The -7 filled in beforehand reveals any write past the
    // proper width.
    double out[10];
    std::fill(out, out + 10, -7.0);
    core.GetGradient(0, 2, out);
    for (int k = 0; k < 9; ++k)
        QCOMPARE(out[k], 10.0 * k + 2);
    QCOMPARE(out[9], -7.0);

    std::fill(out, out + 10, -7.0);
    core.GetGradient(1, 3, out);
    QCOMPARE(out[0], 3.0);
    QCOMPARE(out[1], 13.0);
    QCOMPARE(out[2], 23.0);
    for (int k = 3; k < 10; ++k)
        QCOMPARE(out[k], -7.0);   // exactly three written

    std::fill(out, out + 10, -7.0);
    core.GetGradient(2, 0, out);
    core.GetGradient(-1, 0, out);
    for (double v : out)
        QCOMPARE(v, -7.0);        // no such request: nothing written
}

void TestFieldExprEvaluation::coreGradientMissingData()
{
    std::vector<double> dx = {1.0, 2.0};
    auto access = std::make_unique<SGradientFieldAccess>();
    access->nodeCount = 2;
    // The other eight derivatives are left without an array and must read as 0.
    access->derivatives[0] = dx.data();
    CFieldExprCore core;
    core.AddGradientAccess(std::move(access), FIELD_EXPR_VECTOR);
    double out[9];
    core.GetGradient(0, 1, out);
    QCOMPARE(out[0], 2.0);
    for (int k = 1; k < 9; ++k)
        QCOMPARE(out[k], 0.0);
    // Just before the first node, just past the last, and a number whose low 32 bits are zero: cut
    // to 32 bits it would become the valid node 0 and return 1 instead of 0.
    for (qint64 node : {qint64(-1), qint64(2), qint64(1) << 40}) {
        std::fill(out, out + 9, -7.0);
        core.GetGradient(0, node, out);
        for (double v : out)
            QCOMPARE(v, 0.0);
    }
}

namespace {
QVector<SGradientFieldHandle *> g_released;
// Stands in for the real release function and only notes the pointer, so the test can see when
// each handle is given up.
void RecordRelease(SGradientFieldHandle *handle) { g_released.append(handle); }
} // namespace

void TestFieldExprEvaluation::coreReleasesHandles()
{
    int holds[2] = {0, 0};
    // The handles are addresses of two plain ints, used for their identity alone; nothing here
    // reads through them.
    auto *first = reinterpret_cast<SGradientFieldHandle *>(&holds[0]);
    auto *second = reinterpret_cast<SGradientFieldHandle *>(&holds[1]);
    g_released.clear();
    {
        CFieldExprCore core;
        for (SGradientFieldHandle *h : {first, second}) {
            auto access = std::make_unique<SGradientFieldAccess>();
            access->handle = GradientFieldHandlePtr(h, SGradientFieldHandleRelease{RecordRelease});
            core.AddGradientAccess(std::move(access), FIELD_EXPR_SCALAR);
        }
        // An access without a handle adds nothing to the releases expected below.
        auto unheld = std::make_unique<SGradientFieldAccess>();
        core.AddGradientAccess(std::move(unheld), FIELD_EXPR_SCALAR);
        QVERIFY(g_released.isEmpty());
    }
    // Leaving the block destroyed the core, which gives up both handles, each once. Their order is
    // not checked.
    QCOMPARE(g_released.size(), 2);
    QVERIFY(g_released.contains(first) && g_released.contains(second));

    g_released.clear();
    CFieldExprCore core;
    auto access = std::make_unique<SGradientFieldAccess>();
    access->handle = GradientFieldHandlePtr(first, SGradientFieldHandleRelease{RecordRelease});
    core.AddGradientAccess(std::move(access), FIELD_EXPR_SCALAR);
    // Clearing must release at once, while the core is still alive, and not wait for its
    // destructor.
    core.ClearGradientAccesses();
    QCOMPARE(g_released.size(), 1);
    QCOMPARE(core.GradientAccessCount(), 0);
}

void TestFieldExprEvaluation::coreFeedsTheFormula()
{
    // div(<U>) and grad(<P>) read through the core's accesses, node by node.
    std::vector<double> ux = {1, 2, 3}, vy = {10, 20, 30}, wz = {100, 200, 300}, px = {5, 6, 7};
    auto velocity = std::make_unique<SGradientFieldAccess>();
    velocity->nodeCount = 3;
    // Only the diagonal entries 0, 4 and 8 are supplied, which is all that div needs; the
    // remaining six read as 0.
    velocity->derivatives[0] = ux.data();
    velocity->derivatives[4] = vy.data();
    velocity->derivatives[8] = wz.data();
    auto pressure = std::make_unique<SGradientFieldAccess>();
    pressure->nodeCount = 3;
    pressure->derivatives[0] = px.data();

    CFieldExprCore core;
    core.SetTag(QStringLiteral("CSolutionVariable"));
    QCOMPARE(core.Tag(), QStringLiteral("CSolutionVariable"));
    QVERIFY(!core.Variable() && !core.ExpressionVariable());
    QCOMPARE(core.GradientNodeCount(), qint64(0));
    QVERIFY(!core.IsGradientOk() && !core.IsWarned());
    core.SetFormula(Compiled(QStringLiteral("div(<U>) + x(grad(<P>))")));
    core.Instance().Assign(core.Formula());
    // Velocity goes first because div(<U>) stands first in the formula and so makes request 0;
    // grad(<P>) makes request 1.
    core.AddGradientAccess(std::move(velocity), FIELD_EXPR_VECTOR);
    core.AddGradientAccess(std::move(pressure), FIELD_EXPR_SCALAR);
    // The core serves as gradient source for its own instance. Node 0 gives 1 + 10 + 100 from the
    // divergence and 5 from the pressure.
    QCOMPARE(core.Instance().EvaluateScalar(&core, 0), 111.0 + 5.0);
    QCOMPARE(core.Instance().EvaluateScalar(&core, 2), 333.0 + 7.0);
    // Node 3 lies past the three nodes, so every derivative reads as 0, unlike a missing source,
    // which gives NaN.
    QCOMPARE(core.Instance().EvaluateScalar(&core, 3), 0.0);
}

// Supplies main() without needing a GUI. The moc file has to be included below, because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFieldExprEvaluation)
#include "tst_fieldexprevaluation.moc"
