#pragma once
// Running a compiled formula over ranges of nodes: each instruction runs over
// a block of consecutive nodes before the next one starts, so the dispatch is
// paid once per block and the arithmetic loops vectorise. Same arithmetic,
// hence the same bits, as SFieldExprInstance at each node.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprinstance.h"

#include "core/geometry.h"

#include <memory>
#include <vector>

// One evaluator per thread; it allocates in Assign only, never per node.
class CFieldExprBlock
{
public:
    // Nodes per block: long enough runs through each input array for the
    // memory prefetchers, short enough that a typical formula's working
    // registers stay in the second-level cache.
    static constexpr int kLanes = 2048;

    // lanes: nodes per block, at least 1 (kLanes unless a smaller
    // footprint matters more than the dispatch saved).
    explicit CFieldExprBlock(int lanes = kLanes);
    int Lanes() const { return m_lanes; }

    // Takes the formula and sizes the block registers when it is compiled;
    // forgets every binding.
    void Assign(std::shared_ptr<const CFieldExpr> formula);
    // False once the formula was compiled again since Assign.
    bool IsCurrent() const;

    // Component c (0 for a scalar) of name i is read from
    // values[(node - origin) * stride] (stride 0 repeats values[0]). Without a
    // binding it reads 0.0. The array must outlive the runs; an out-of-range
    // name or component is ignored.
    void BindVariable(int name, int component, const double *values, qint64 stride = 1);
    // The node that the bound arrays start at (0 unless set): a caller that
    // gathers a run of nodes into scratch arrays binds them once and moves
    // the origin to each run's first node.
    void SetBindingOrigin(qint64 node) { m_origin = node; }

    // The formula at nodes first .. first + count - 1, written to out[0 ..
    // count - 1]: a scalar as it is, a vector as its length; NaN for a tensor
    // or a stale formula. Without a source the gradients read NaN.
    void EvaluateScalars(const IFieldExprGradientSource *source, qint64 first, qint64 count, double *out);
    // As above, a vector as it is, a scalar s as (s, s, s).
    void EvaluateVectors(const IFieldExprGradientSource *source, qint64 first, qint64 count, DVector3D *out);

private:
    struct SBinding
    {
        const double *values = nullptr;
        qint64 stride = 0;
    };

    void RunBlock(const IFieldExprGradientSource *source, qint64 first, int count);
    const double *Result(int component) const;

    std::shared_ptr<const CFieldExpr> m_formula;
    qint64 m_serial = -1;
    int m_lanes = kLanes;
    qint64 m_origin = 0;
    std::vector<double> m_storage;     // the lanes of the registers in use
    std::vector<const double *> m_in;  // where each register is read
    std::vector<double *> m_out;       // where each register is written
    std::vector<SBinding> m_bindings;  // one per variable register
};
