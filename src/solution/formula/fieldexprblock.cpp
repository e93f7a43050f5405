/*
 * Runs a compiled formula over a range of nodes, one block at a time. Assign lays out a run of
 * lanes for the registers in use, BindVariable notes where the variables come from, and the two
 * Evaluate methods cut the range into blocks. For each block RunBlock first supplies variables and
 * gradients, then runs the instructions in program order. The pointer tables m_in and m_out
 * connect these steps, so Assign must come before binding and evaluation.
 */
#include "solution/formula/fieldexprblock.h"

#include "solution/formula/fieldexprkernels.h"

#include <algorithm>
#include <type_traits>

namespace {

// Registers sit a cache line more than their lanes apart: at a multiple of
// 4 KiB, a store to one register and a load from the next at the same lane
// would look dependent to the processor and stall it.
constexpr size_t kRegisterPadding = 8;

// Register r of a block: one double per lane, one lane per node.
struct SBlockView
{
    // Two tables, because a contiguous input is read from the caller's const array while results
    // go to the block's own lanes.
    const double *const *in;
    double *const *out;
    const double *In(int reg) const { return in[reg]; }
    double *Out(int reg) const { return out[reg]; }
};

} // namespace

// At least one lane, since the evaluation loops advance by m_lanes and would not end with zero.
CFieldExprBlock::CFieldExprBlock(int lanes) : m_lanes(std::max(lanes, 1)) {}

void CFieldExprBlock::Assign(std::shared_ptr<const CFieldExpr> formula)
{
    m_formula = std::move(formula);
    m_storage.clear();
    m_in.clear();
    m_out.clear();
    m_bindings.clear();
    // Serials start at 1, so -1 matches no formula.
    m_serial = -1;
    if (!m_formula || !m_formula->IsCompiled())
        return;
    m_serial = m_formula->Serial();
    const std::vector<double> &initial = m_formula->Registers();
    const size_t count = initial.size();
    const size_t variables = std::min(count, size_t(m_formula->NameCount()) * 3);

    // Lanes for the names the program reads and for everything after them; a
    // resolver may offer many more names than one formula uses.
    std::vector<bool> used(count, false);
    // Marks all three registers of a name, because an operand gives just its first register:
    // source 6 stands for 6, 7 and 8 when it is a vector. Registers past the variables are skipped
    // here and marked together below.
    auto markName = [&](qint32 reg) {
        if (reg >= 0 && size_t(reg) < variables) {
            const size_t name = size_t(reg) / 3 * 3;
            used[name] = used[name + 1] = used[name + 2] = true;
        }
    };
    for (const SFieldExprInstruction &ins : m_formula->Instructions()) {
        markName(ins.source1);
        markName(ins.source2);
        markName(ins.source3);
    }
    // A formula that is just a variable has no instructions, so its name is found only through the
    // result register.
    markName(m_formula->ResultRegister());
    std::fill(used.begin() + qint64(variables), used.end(), true);

    // With 2048 lanes the stride is 2056 doubles, 16448 bytes instead of 16384, which is four
    // times 4 KiB.
    const size_t stride = size_t(m_lanes) + kRegisterPadding;
    // Sized once before pointers are taken into it; a later resize could leave m_in and m_out
    // dangling.
    m_storage.resize(size_t(std::count(used.begin(), used.end(), true)) * stride);
    m_in.assign(count, nullptr);
    m_out.assign(count, nullptr);
    double *next = m_storage.data();
    for (size_t r = 0; r < count; ++r) {
        if (!used[r])
            continue;
        // Constants are written here once and not again per block, which works because no
        // instruction has a constant's register as destination.
        std::fill(next, next + m_lanes, initial[r]);
        // Both tables start at the same lanes, so an instruction reads what earlier ones wrote. A
        // contiguous binding redirects the read side alone.
        m_in[r] = next;
        m_out[r] = next;
        next += stride;
    }
    m_bindings.resize(variables);
}

bool CFieldExprBlock::IsCurrent() const
{
    return m_formula && m_formula->IsCompiled() && m_formula->Serial() == m_serial;
}

void CFieldExprBlock::BindVariable(int name, int component, const double *values, qint64 stride)
{
    const qint64 reg = 3 * qint64(name) + component;
    if (name < 0 || component < 0 || component > 2 || reg >= qint64(m_bindings.size()) || stride < 0)
        return;
    // A name the program never reads has no lanes to bind.
    if (!m_out[size_t(reg)])
        return;
    m_bindings[size_t(reg)] = SBinding{values, stride};
    // Undoes the redirection of an earlier contiguous binding, so that a strided one is read from
    // the lanes it is gathered into.
    m_in[size_t(reg)] = m_out[size_t(reg)];
}

void CFieldExprBlock::RunBlock(const IFieldExprGradientSource *source, qint64 first, int count)
{
    // Contiguous inputs are read where they are; others are gathered.
    for (size_t r = 0; r < m_bindings.size(); ++r) {
        const SBinding &binding = m_bindings[r];
        if (!binding.values)
            continue;
        // Index into the bound array: with origin 1000, a block at node 3000 starts at element
        // 2000.
        const qint64 at = first - m_origin;
        if (binding.stride == 1) {
            m_in[r] = binding.values + at;
            continue;
        }
        double *lanes = m_out[r];
        for (int l = 0; l < count; ++l)
            lanes[l] = binding.values[(at + l) * binding.stride];
    }

    const std::vector<SFieldExprGradientRequest> &requests = m_formula->GradientRequests();
    const std::vector<qint32> &firstRegisters = m_formula->GradientRegisters();
    for (size_t k = 0; k < requests.size(); ++k) {
        // A vector variable has a 3 by 3 gradient, a scalar one three derivatives.
        const int width = requests[k].shape == FIELD_EXPR_VECTOR ? 9 : 3;
        double *const *lanes = m_out.data() + firstRegisters[k];
        if (!source) {
            for (int j = 0; j < width; ++j)
                std::fill(lanes[j], lanes[j] + count, FieldExprKernels::kNaN);
            continue;
        }
        for (int l = 0; l < count; ++l) {
            // A source that writes nothing leaves the registers as they were,
            // as it does at a single node.
            double gradient[9];
            for (int j = 0; j < width; ++j)
                gradient[j] = lanes[j][l];
            source->GetGradient(int(k), first + l, gradient);
            for (int j = 0; j < width; ++j)
                lanes[j][l] = gradient[j];
        }
    }

    const SBlockView view{m_in.data(), m_out.data()};
    for (const SFieldExprInstruction &instruction : m_formula->Instructions()) {
        // A full block passes its length as a compile-time constant, so the loops can be compiled
        // for a fixed count; shorter blocks take the run-time count.
        if (count == kLanes)
            FieldExprKernels::RunInstruction(instruction, view, std::integral_constant<int, kLanes>());
        else
            FieldExprKernels::RunInstruction(instruction, view, count);
    }
}

const double *CFieldExprBlock::Result(int component) const
{
    return m_in[size_t(m_formula->ResultRegister() + component)];
}

void CFieldExprBlock::EvaluateScalars(const IFieldExprGradientSource *source, qint64 first, qint64 count, double *out)
{
    // IsCurrent comes first: it is false without a formula, which keeps the later tests from
    // following a null pointer. After a recompilation the tables may no longer fit the program.
    const bool readable = IsCurrent() && m_formula->ResultRegister() >= 0
                          && m_formula->ResultShape() != FIELD_EXPR_TENSOR;
    if (!readable) {
        std::fill(out, out + std::max<qint64>(count, 0), FieldExprKernels::kNaN);
        return;
    }
    const bool vector = m_formula->ResultShape() == FIELD_EXPR_VECTOR;
    // 5000 nodes at 2048 lanes run as blocks of 2048, 2048 and 904.
    for (qint64 done = 0; done < count; done += m_lanes) {
        const int n = int(std::min<qint64>(m_lanes, count - done));
        RunBlock(source, first + done, n);
        double *target = out + done;
        if (vector) {
            const double *x = Result(0);
            const double *y = Result(1);
            const double *z = Result(2);
            for (int l = 0; l < n; ++l)
                target[l] = FieldExprKernels::Length3(x[l], y[l], z[l]);
        } else {
            std::copy(Result(0), Result(0) + n, target);
        }
    }
}

void CFieldExprBlock::EvaluateVectors(const IFieldExprGradientSource *source, qint64 first, qint64 count,
                                      DVector3D *out)
{
    const double nan = FieldExprKernels::kNaN;
    const bool readable = IsCurrent() && m_formula->ResultRegister() >= 0
                          && m_formula->ResultShape() != FIELD_EXPR_TENSOR;
    if (!readable) {
        std::fill(out, out + std::max<qint64>(count, 0), DVector3D(nan, nan, nan));
        return;
    }
    const bool scalar = m_formula->ResultShape() == FIELD_EXPR_SCALAR;
    for (qint64 done = 0; done < count; done += m_lanes) {
        const int n = int(std::min<qint64>(m_lanes, count - done));
        RunBlock(source, first + done, n);
        const double *x = Result(0);
        // A scalar result has one register, so all three components read it.
        const double *y = scalar ? x : Result(1);
        const double *z = scalar ? x : Result(2);
        for (int l = 0; l < n; ++l)
            out[done + l] = DVector3D(x[l], y[l], z[l]);
    }
}
