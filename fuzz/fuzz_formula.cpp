// Fuzzes the formula compiler with arbitrary text, then runs what compiles
// node by node and by blocks: every register an instruction names must lie in
// the register file, memory must stay linear in the text, and both
// evaluators must agree bit for bit.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprblock.h"
#include "solution/formula/fieldexprinstance.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// P scalar, U and V vectors, T and X shapes no formula can use.
class CFuzzNames : public IFieldExprNames
{
public:
    int GetCount() const override { return 5; }
    // An unknown name returns -1 and leaves shape untouched, so the index, not shape, tells
    // whether the name was found.
    int Resolve(const QString &name, int &shape) const override
    {
        static const QStringList names = {QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("V"),
                                          QStringLiteral("T"), QStringLiteral("X")};
        static const int shapes[] = {0, 1, 1, 2, -1};
        const int index = names.indexOf(name);
        if (index >= 0)
            shape = shapes[index];
        return index;
    }
};

class CFuzzGradients : public IFieldExprGradientSource
{
public:
    explicit CFuzzGradients(const CFieldExpr &formula) : m_formula(formula) {}
    void GetGradient(int request, qint64 node, double *out) const override
    {
        // The gradient of a vector has nine components, that of a scalar three. The values depend
        // on node, request and component, so reading the wrong one tends to show: request 1 at
        // node 2 starts 3 * (0 - 4) + 1 = -11, then -8, -5.
        const bool vector = m_formula.GradientRequests()[size_t(request)].shape == 1;
        for (int k = 0; k < (vector ? 9 : 3); ++k)
            out[k] = double(node + 1) * (k - 4) + request;
    }

private:
    // Held by reference, so the formula must outlive this source.
    const CFieldExpr &m_formula;
};

bool SameBits(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckProgram(const CFieldExpr &expr, int length)
{
    const qint64 registers = qint64(expr.Registers().size());
    // The sum is taken in 64 bits, so a huge register number cannot wrap round and pass.
    auto inside = [registers](qint64 first, qint64 width) { return first >= 0 && first + width <= registers; };
    // Each character adds at most one instruction and nine registers.
    Check(qint64(expr.Instructions().size()) <= length);
    // The first term leaves three registers for each of the five names; for a text of one
    // character the limit is 15 + 18 = 33.
    Check(registers <= 3 * 5 + 9 * qint64(length + 1));
    for (const SFieldExprInstruction &ins : expr.Instructions()) {
        Check(ins.opcode < FIELD_OP_COUNT);
        Check(inside(ins.destination, ins.width));
        // Operands were made before the result, so they end before it.
        for (qint32 source : {ins.source1, ins.source2, ins.source3})
            Check(source == -1 || (inside(source, 1) && source < ins.destination));
        // -1 marks an absent operand, which the loop above lets pass; the first operand must be
        // present.
        Check(ins.source1 != -1);
    }
    // The two lists run in parallel, and the loop below indexes both by the same k.
    Check(expr.GradientRequests().size() == expr.GradientRegisters().size());
    for (size_t k = 0; k < expr.GradientRequests().size(); ++k)
        Check(inside(expr.GradientRegisters()[k], expr.GradientRequests()[k].shape == 1 ? 9 : 3));
    Check(inside(expr.ResultRegister(), FieldExprShapeWidth(expr.ResultShape())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString formula = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    CFuzzNames names;
    auto expr = std::make_shared<CFieldExpr>();
    if (!expr->Compile(formula, &names)) {
        // The position may equal the text's length, for an error found at its end.
        Check(expr->ErrorPosition() >= 0 && expr->ErrorPosition() <= formula.size());
        Check(!expr->ErrorMessage().isEmpty());
        Check(expr->Instructions().empty() && expr->GradientRequests().empty());
        return 0;
    }
    CheckProgram(*expr, formula.size());

    const CFuzzGradients gradients(*expr);
    const double p[3] = {0.5, -2.0, 0.0};
    // The extreme values drive arithmetic out of range: 1e300 squared overflows to infinity,
    // 1e-300 squared underflows to zero.
    const double u[9] = {1, 2, 3, -4, 0, 6, 1e300, -1e-300, 7};
    CFieldExprBlock block;
    block.Assign(expr);
    block.BindVariable(0, 0, p);
    for (int c = 0; c < 3; ++c) {
        // With stride 3, node n reads u[3n + c], so node 1 sees (-4, 0, 6).
        block.BindVariable(1, c, u + c, 3);
        // Stride 0 gives every node the same vector, taken backwards from the end of u: (7,
        // -1e-300, 1e300).
        block.BindVariable(2, c, u + 8 - c, 0);
    }
    // The second pass has no gradient source; the evaluators must agree there too.
    for (const IFieldExprGradientSource *source : {static_cast<const IFieldExprGradientSource *>(&gradients),
                                                   static_cast<const IFieldExprGradientSource *>(nullptr)}) {
        double scalars[3];
        block.EvaluateScalars(source, 0, 3, scalars);
        SFieldExprInstance instance;
        instance.Assign(expr);
        for (int n = 0; n < 3; ++n) {
            // These must mirror the block's bindings above, or the comparison would fail on inputs
            // rather than on evaluation.
            instance.SetScalar(0, p[n]);
            instance.SetVector(1, DVector3D(u[3 * n], u[3 * n + 1], u[3 * n + 2]));
            instance.SetVector(2, DVector3D(u[8], u[7], u[6]));
            Check(SameBits(instance.EvaluateScalar(source, n), scalars[n]));
        }
    }
    return 0;
}
