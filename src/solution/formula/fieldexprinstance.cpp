/*
 * Runs a shared compiled formula on a private register array. Assign takes the formula and a copy
 * of its registers, the setters fill in the names' values, and Evaluate writes the gradients and
 * then executes the instructions in their stored order. The two result readers call Evaluate
 * themselves, so a caller needs only the setters before them. The serial ties the copy to one
 * compilation: after another one, runs stop until the next Assign.
 */
#include "solution/formula/fieldexprinstance.h"

#include "solution/formula/fieldexprkernels.h"

#include <type_traits>

namespace {

// The register file of one node: every register is a single lane.
struct SNodeView
{
    // Not owned: it points into the instance's vector, which must not be resized while the view is
    // in use.
    double *registers;
    const double *In(int reg) const { return registers + reg; }
    double *Out(int reg) const { return registers + reg; }
};

} // namespace

void SFieldExprInstance::Assign(std::shared_ptr<const CFieldExpr> newFormula)
{
    formula = std::move(newFormula);
    if (formula && formula->IsCompiled()) {
        registers = formula->Registers();
        serial = formula->Serial();
    } else {
        // Without registers HasName is false for every index, so later setter calls are ignored.
        registers.clear();
        serial = -1;
    }
}

bool SFieldExprInstance::IsCurrent() const
{
    return formula && formula->IsCompiled() && formula->Serial() == serial;
}

namespace {

// True when name i has its three registers in the copy: constants and
// results follow the names, so a bad index must not reach them.
bool HasName(const SFieldExprInstance &instance, int name)
{
    return instance.formula && name >= 0 && name < instance.formula->NameCount()
           && 3 * size_t(name) + 2 < instance.registers.size();
}

} // namespace

void SFieldExprInstance::SetScalar(int name, double value)
{
    if (HasName(*this, name))
        registers[size_t(3 * name)] = value;
}

void SFieldExprInstance::SetVector(int name, const DVector3D &value)
{
    if (!HasName(*this, name))
        return;
    registers[size_t(3 * name)] = value.x;
    registers[size_t(3 * name + 1)] = value.y;
    registers[size_t(3 * name + 2)] = value.z;
}

void SFieldExprInstance::Evaluate(const IFieldExprGradientSource *source, qint64 node)
{
    if (!IsCurrent())
        return;
    const std::vector<SFieldExprGradientRequest> &requests = formula->GradientRequests();
    const std::vector<qint32> &first = formula->GradientRegisters();
    for (size_t k = 0; k < requests.size(); ++k) {
        // The gradients go in before the first instruction, because instructions read them like
        // any other register.
        double *out = registers.data() + first[k];
        if (source) {
            source->GetGradient(int(k), node, out);
        } else {
            // A vector has 3 x 3 derivatives; the other shapes are filled as a scalar with three.
            const int width = requests[k].shape == FIELD_EXPR_VECTOR ? 9 : 3;
            for (int j = 0; j < width; ++j)
                out[j] = FieldExprKernels::kNaN;
        }
    }
    const SNodeView view{registers.data()};
    for (const SFieldExprInstruction &instruction : formula->Instructions())
        FieldExprKernels::RunInstruction(instruction, view, std::integral_constant<int, 1>());
}

double SFieldExprInstance::EvaluateScalar(const IFieldExprGradientSource *source, qint64 node)
{
    Evaluate(source, node);
    // Evaluate does not report a refused run, so the state is tested again; otherwise a value left
    // from an earlier run would be returned as the result.
    if (!IsCurrent() || formula->ResultRegister() < 0)
        return FieldExprKernels::kNaN;
    const double *r = registers.data() + formula->ResultRegister();
    switch (formula->ResultShape()) {
    case FIELD_EXPR_SCALAR:
        return r[0];
    case FIELD_EXPR_VECTOR:
        return FieldExprKernels::Length3(r[0], r[1], r[2]);
    default:
        return FieldExprKernels::kNaN;
    }
}

void SFieldExprInstance::EvaluateVector(DVector3D &out, const IFieldExprGradientSource *source, qint64 node)
{
    Evaluate(source, node);
    const double nan = FieldExprKernels::kNaN;
    // Set to NaN first, so that a refused run, a missing result register and a shape other than
    // scalar or vector all end the same way.
    out = DVector3D(nan, nan, nan);
    if (!IsCurrent() || formula->ResultRegister() < 0)
        return;
    const double *r = registers.data() + formula->ResultRegister();
    if (formula->ResultShape() == FIELD_EXPR_SCALAR)
        out = DVector3D(r[0], r[0], r[0]);
    else if (formula->ResultShape() == FIELD_EXPR_VECTOR)
        out = DVector3D(r[0], r[1], r[2]);
}
