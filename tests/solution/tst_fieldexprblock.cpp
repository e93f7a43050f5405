/*
 * Checks that evaluating a compiled formula over blocks of nodes gives the same bits as evaluating
 * it node by node. SInputs owns one set of arrays and hands it out two ways: Bind gives a block
 * pointers and strides, while Fill copies a single node into an instance. CNodeGradients supplies
 * gradients that depend only on request, node and component, so both paths see equal input. A
 * block needs Assign first, then its bindings, then the evaluation, since Assign drops earlier
 * bindings. The remaining tests cover recompiled formulas, unbound or rejected bindings, and
 * blocks running in parallel.
 */
#include "fieldexprtestnames.h"

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprblock.h"
#include "solution/formula/fieldexprinstance.h"

#include <QRandomGenerator>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kNodes = 1000;   // not a multiple of the block size

// A different gradient at every node, the width the formula's request asks.
class CNodeGradients : public IFieldExprGradientSource
{
public:
    explicit CNodeGradients(const CFieldExpr *formula) : m_formula(formula) {}
    // Writes 9 values for a vector variable and 3 for a scalar one, so out must have room for the
    // shape of that request. The result depends on nothing but the arguments and the formula,
    // which lets several threads share one source.
    void GetGradient(int request, qint64 node, double *out) const override
    {
        const bool vector = m_formula->GradientRequests()[size_t(request)].shape == FIELD_EXPR_VECTOR;
        // Components 0, 4 and 8 are doubled, which are the diagonal of a 3x3 gradient, so swapped
        // or transposed components change the result.
        for (int k = 0; k < (vector ? 9 : 3); ++k)
            out[k] = std::sin(0.37 * double(node) + 1.3 * k + request) * (k % 4 == 0 ? 2.0 : 1.0);
    }

private:
    // Borrowed: the formula must outlive this source, and recompiling it changes which requests
    // are valid.
    const CFieldExpr *m_formula;
};

// Inputs laid out three ways: P contiguous, U interleaved x, y, z, V with a
// contiguous x, a constant y and no z at all.
struct SInputs
{
    std::vector<double> p;
    std::vector<double> uxyz;
    std::vector<double> vx;
    double vy = 0.75;

    SInputs()
    {
        // The fixed seed gives the same inputs on every run, so a failing node can be reproduced.
        // Values lie from -4 up to but not including 4.
        QRandomGenerator random(20240917);
        auto next = [&random] { return random.generateDouble() * 8.0 - 4.0; };
        for (qint64 n = 0; n < kNodes; ++n) {
            // Exact zeros at nodes 0, 97, 194 and so on drive divisions and remainders into their
            // infinite and NaN results.
            p.push_back(n % 97 == 0 ? 0.0 : next());
            for (int c = 0; c < 3; ++c)
                uxyz.push_back(n % 89 == 0 ? 0.0 : next());
            // One NaN at node 500 shows whether it stays in its own lane or spreads to
            // neighbouring nodes.
            vx.push_back(n == 500 ? std::numeric_limits<double>::quiet_NaN() : next());
        }
    }

    // The arrays bound from node `from` on.
    void Bind(CFieldExprBlock &block, qint64 from = 0) const
    {
        block.BindVariable(0, 0, p.data() + from);
        // Each component starts c doubles into the interleaved array and steps by 3. With from =
        // 5, y starts at element 16.
        for (int c = 0; c < 3; ++c)
            block.BindVariable(1, c, uxyz.data() + 3 * from + c, 3);
        block.BindVariable(2, 0, vx.data() + from);
        // Stride 0 makes every node read the same double.
        block.BindVariable(2, 1, &vy, 0);
        // Tells the block that the first element of the arrays belongs to node `from`; without it,
        // node 5 would read element 5 of arrays that already start at node 5.
        block.SetBindingOrigin(from);
    }

    // Must describe the same node values as Bind. The z of V is passed as 0.0 because Bind leaves
    // that component unbound and an unbound component reads zero.
    void Fill(SFieldExprInstance &instance, qint64 n) const
    {
        instance.SetScalar(0, p[size_t(n)]);
        instance.SetVector(1, DVector3D(uxyz[size_t(3 * n)], uxyz[size_t(3 * n + 1)], uxyz[size_t(3 * n + 2)]));
        instance.SetVector(2, DVector3D(vx[size_t(n)], vy, 0.0));
    }
};

// Stricter than ==, since memcmp tells 0.0 from -0.0. NaNs count as equal whatever their payload.
bool SameBits(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A formula that fails to compile is still returned, with only a warning, so callers that depend
// on it should check IsCompiled.
std::shared_ptr<CFieldExpr> FieldExprBlockCompiled(const QString &formula)
{
    CTestNames names;
    auto expr = std::make_shared<CFieldExpr>();
    if (!expr->Compile(formula, &names))
        qWarning("%s: %s", qPrintable(formula), qPrintable(expr->ErrorMessage()));
    return expr;
}

} // namespace

class TestFieldExprBlock : public QObject
{
    Q_OBJECT

private slots:
    void sameBitsAsEachNode_data();
    void sameBitsAsEachNode();
    void staleFormulaReadsNaN();
    void unboundVariablesReadZero();
    void badBindingsAreIgnored();
    void blocksOnSeveralThreads();
};

void TestFieldExprBlock::sameBitsAsEachNode_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("withSource");

    const char *const formulas[] = {
        "<P> + 1", "<P> - <P>*2", "-<U>", "<U>*<P>", "<P>*<U>", "<U>/<P>", "<P> % 0.7", "abs(<P>)^1.5",
        "sin <P>", "atan2(<P>, x(<V>))", "max(<P>, y <U>)", "fac(abs <P> * 3)", "ncr(9, abs <P>)",
        "mag <U>", "dot(<U>,<V>)", "cross(<U>,<V>)", "outer(<U>,<V>) * <U>", "vec(<P>, 1, z <U>)",
        "trace(grad(<U>))", "det(grad(<U>))", "norm(grad(<U>))", "transpose(grad(<U>)) * <V>",
        "sym(grad(<U>)) * <V>", "skew(grad(<U>)) * <V>", "eig(grad(<U>))", "q(grad(<U>))",
        "lambda2(grad(<U>))", "curl(<U>)", "cosangle(<U>, curl(<U>))", "<U> * grad(<U>)",
        "grad(<U>) * grad(<U>) * <V>", "div(<U>) + x(grad(<P>))", "<P>", "<U>", "<V>", "2", "pi",
        "outer(<U>,<V>)", "1, <P>*3", "(<P> - 1) * (<P> - 0.5 * dot(<U>,<U>) / <P>)",
    };
    for (const char *formula : formulas) {
        // The formula goes in as an argument, not as the format string, because some formulas
        // contain a percent sign.
        QTest::addRow("%s", formula) << QString::fromLatin1(formula) << false;
        QTest::addRow("%s, with gradients", formula) << QString::fromLatin1(formula) << true;
    }
}

void TestFieldExprBlock::sameBitsAsEachNode()
{
    QFETCH(QString, formula);
    QFETCH(bool, withSource);
    const std::shared_ptr<CFieldExpr> expr = FieldExprBlockCompiled(formula);
    QVERIFY(expr->IsCompiled());
    const SInputs inputs;
    const CNodeGradients gradients(expr.get());
    // A null source is a case of its own: formulas with grad, div or curl must then agree between
    // both paths as well.
    const IFieldExprGradientSource *source = withSource ? &gradients : nullptr;

    CFieldExprBlock block;
    block.Assign(expr);
    QVERIFY(block.IsCurrent());
    inputs.Bind(block);
    std::vector<double> scalars(kNodes);
    std::vector<DVector3D> vectors(kNodes);
    block.EvaluateScalars(source, 0, kNodes, scalars.data());
    block.EvaluateVectors(source, 0, kNodes, vectors.data());
    // A range that starts inside a block.
    std::vector<double> shifted(300);
    block.EvaluateScalars(source, 5, 300, shifted.data());
    // Few lanes, so that the range spans many blocks and ends inside one,
    // over arrays that start at the range's first node.
    CFieldExprBlock narrow(7);
    narrow.Assign(expr);
    inputs.Bind(narrow, 5);
    std::vector<double> narrowed(300);
    narrow.EvaluateScalars(source, 5, 300, narrowed.data());

    SFieldExprInstance instance;
    instance.Assign(expr);
    // The instance is the reference: it is refilled for each node and compared with every block
    // result that covers that node.
    for (qint64 n = 0; n < kNodes; ++n) {
        inputs.Fill(instance, n);
        const double scalar = instance.EvaluateScalar(source, n);
        DVector3D vector;
        instance.EvaluateVector(vector, source, n);
        QVERIFY2(SameBits(scalars[size_t(n)], scalar), qPrintable(QStringLiteral("scalar at node %1").arg(n)));
        QVERIFY2(SameBits(vectors[size_t(n)].x, vector.x) && SameBits(vectors[size_t(n)].y, vector.y)
                     && SameBits(vectors[size_t(n)].z, vector.z),
                 qPrintable(QStringLiteral("vector at node %1").arg(n)));
        // The shifted and narrow runs cover nodes 5 to 304, so node n sits at index n - 5.
        if (n >= 5 && n < 305) {
            QVERIFY(SameBits(shifted[size_t(n - 5)], scalar));
            QVERIFY2(SameBits(narrowed[size_t(n - 5)], scalar), qPrintable(QStringLiteral("narrow at %1").arg(n)));
        }
    }
}

void TestFieldExprBlock::staleFormulaReadsNaN()
{
    const std::shared_ptr<CFieldExpr> expr = FieldExprBlockCompiled(QStringLiteral("<P> + 1"));
    CFieldExprBlock block;
    block.Assign(expr);
    const double p = 1.0;
    block.BindVariable(0, 0, &p, 0);
    double out[3];
    block.EvaluateScalars(nullptr, 0, 3, out);
    QCOMPARE(out[2], 2.0);
    CTestNames names;
    // The same text is compiled again in place, through the pointer the block shares. The block
    // still counts as stale, so it is the compilation that matters and not the wording.
    QVERIFY(expr->Compile(QStringLiteral("<P> + 1"), &names));
    QVERIFY(!block.IsCurrent());
    block.EvaluateScalars(nullptr, 0, 3, out);
    for (double v : out)
        QVERIFY(std::isnan(v));
    DVector3D vectors[2];
    block.EvaluateVectors(nullptr, 0, 2, vectors);
    QVERIFY(std::isnan(vectors[1].x) && std::isnan(vectors[1].z));
    block.Assign(expr);
    block.EvaluateScalars(nullptr, 0, 3, out);
    QCOMPARE(out[0], 1.0);   // Assign forgets the binding
    block.Assign(nullptr);
    block.EvaluateScalars(nullptr, 0, 3, out);
    QVERIFY(std::isnan(out[0]));
}

void TestFieldExprBlock::unboundVariablesReadZero()
{
    CFieldExprBlock block;
    block.Assign(FieldExprBlockCompiled(QStringLiteral("<P> + mag(<U>) + 3")));
    // Filled with -1 so that an element the evaluation skips fails the comparison.
    std::vector<double> out(300, -1.0);
    block.EvaluateScalars(nullptr, 0, 300, out.data());
    for (double v : out)
        QCOMPARE(v, 3.0);
}

void TestFieldExprBlock::badBindingsAreIgnored()
{
    CFieldExprBlock block;
    const double values[2] = {1.0, 2.0};
    block.BindVariable(0, 0, values);   // before any Assign
    block.Assign(FieldExprBlockCompiled(QStringLiteral("<P>")));
    // The test names number four, so index 4 is one past the last. The calls after it try a
    // negative index, a component outside 0 to 2 and a negative stride.
    block.BindVariable(4, 0, values);
    block.BindVariable(-1, 0, values);
    block.BindVariable(0, 3, values);
    block.BindVariable(0, -1, values);
    block.BindVariable(0, 0, values, -1);
    double out[2];
    block.EvaluateScalars(nullptr, 0, 2, out);
    QCOMPARE(out[0], 0.0);
    QCOMPARE(out[1], 0.0);
    block.BindVariable(0, 0, values);
    block.EvaluateScalars(nullptr, 0, 2, out);
    QCOMPARE(out[1], 2.0);
    // Zero and negative counts are accepted, and the earlier result stays in place.
    block.EvaluateScalars(nullptr, 0, 0, out);
    block.EvaluateScalars(nullptr, 0, -5, out);
    QCOMPARE(out[1], 2.0);
}

void TestFieldExprBlock::blocksOnSeveralThreads()
{
    const std::shared_ptr<CFieldExpr> expr = FieldExprBlockCompiled(QStringLiteral("q(grad(<U>)) + <P> * mag(<U>)"));
    const SInputs inputs;
    const CNodeGradients gradients(expr.get());
    std::vector<double> serial(kNodes);
    {
        CFieldExprBlock block;
        block.Assign(expr);
        inputs.Bind(block);
        block.EvaluateScalars(&gradients, 0, kNodes, serial.data());
    }
    std::vector<double> parallel(kNodes);
    QVector<qint64> starts;
    // Starts run 0, 130, up to 910, which makes eight ranges; the last holds only 90 nodes.
    for (qint64 s = 0; s < kNodes; s += 130)
        starts.append(s);
    // Each task builds its own block, because a block holds bindings and working state. The
    // formula, inputs and gradients are shared and only read, and each task writes a separate
    // slice of the presized output, so no lock is needed.
    QtConcurrent::blockingMap(starts, [&](qint64 first) {
        CFieldExprBlock block;
        block.Assign(expr);
        inputs.Bind(block);
        const qint64 count = std::min<qint64>(130, kNodes - first);
        block.EvaluateScalars(&gradients, first, count, parallel.data() + first);
    });
    for (qint64 n = 0; n < kNodes; ++n)
        QVERIFY(SameBits(serial[size_t(n)], parallel[size_t(n)]));
}

// Runs without a GUI application. The moc output has to be included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestFieldExprBlock)
#include "tst_fieldexprblock.moc"
