// The binding of CFieldExprCore to a variable, its formula and its gradient
// fields, and the evaluations the derived solutions run through it.
#include "core/debuglog.h"
#include "solution/formula/fieldexprcore.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/solutionmanager.h"
#include "solution/variables/expressionvariable.h"

#include <algorithm>

namespace {

// What a formula that cannot run reads at every node.
constexpr double kUnusableValue = 999999.0;

} // namespace

// Drops the borrowed pointers before the hold is released, so the access never points into a field
// it no longer holds. The handle object itself stays and serves the next Bind.
void SGradientFieldAccess::Clear()
{
    field = nullptr;
    nodeCount = 0;
    std::fill(std::begin(derivatives), std::end(derivatives), nullptr);
    if (handle)
        ReleaseGradientFieldHandle(*handle);
}

bool SGradientFieldAccess::Bind(SGradientFieldAccess &access, const SGradientFieldKey &key)
{
    if (!access.handle)
        access.handle = MakeGradientFieldHandle();
    // Emptied before the acquire, so that a failed bind leaves a node count of 0 and GetGradient
    // then yields zeros instead of values from the former field.
    access.field = nullptr;
    access.nodeCount = 0;
    std::fill(std::begin(access.derivatives), std::end(access.derivatives), nullptr);
    const IGradientField *field = CGradientFieldCache::Instance()->Acquire(*access.handle, key);
    if (!field)
        return false;
    access.field = field;
    access.nodeCount = field->GetNodeCount();
    // The nine slots hold three components of three directions, so further components are ignored.
    // Component 1 in direction 2 lands in slot 3 * 1 + 2 = 5; a one-component field fills slots 0
    // to 2 and leaves the others null.
    const int components = std::min<int>(field->GetComponentCount(), 3);
    for (int c = 0; c < components; ++c)
        for (int d = 0; d < 3; ++d)
            access.derivatives[3 * c + d] = field->GetDerivativeArray(c, d);
    return true;
}

// Gradient accesses are not touched here. BindGradients appends to the list, so an object that is
// bound again needs ClearGradientAccesses in between, or the request numbers would still lead to
// the old accesses.
void CFieldExprCore::BindVariable(const QString &name, IVariable *variable)
{
    m_tag = name;
    m_variable = variable;
    m_expressionVariable = nullptr;
    m_formula.reset();
    if (variable && variable->IsExpression())
        m_expressionVariable = dynamic_cast<CExpressionVariable *>(variable);
    // An invalid expression keeps m_expressionVariable but gets no formula. Evaluation therefore
    // still takes the formula path with its IsUsable test and does not fall back to the variable's
    // own evaluation.
    if (m_expressionVariable && variable->IsValid())
        m_formula = m_expressionVariable->GetFormula();
    m_instance.Assign(m_formula);
}

// Needs BindVariable first, since it reads the formula set there. Without an expression, a formula
// or a request it returns early and leaves the gradient node count and the ok flag as they were.
void CFieldExprCore::BindGradients(qint64 simulationId, qint64 itemId, double time,
                                   const QVector<SSolutionInputKey> &inputKeys)
{
    if (!m_expressionVariable || !m_formula || m_formula->GradientRequests().empty())
        return;
    bool ok = true;
    // -1 means that no field is bound yet, so the first bound count is taken as it is. Counts of
    // 500 and 480 end as 480, the range that every bound field covers; with none bound the stored
    // count becomes 0.
    qint64 nodeCount = -1;
    int r = 0;
    for (const SFieldExprGradientRequest &request : m_formula->GradientRequests()) {
        const VariableIdList ids = m_expressionVariable->GetGradientSourceIds(request);
        SGradientFieldKey key;
        key.simulationId = simulationId;
        key.itemId = itemId;
        key.time = time;
        // The input key at the variable's index overrides the simulation, item and time passed in,
        // so an input taken from another place gets its gradient from there too. An index outside
        // the list keeps the passed values.
        if (request.variableIndex >= 0 && request.variableIndex < inputKeys.size()) {
            const SSolutionInputKey &place = inputKeys[request.variableIndex];
            key.simulationId = place.simulationId;
            key.itemId = place.itemId;
            key.time = place.time;
        }
        key.variableIds = ids;
        auto access = std::make_unique<SGradientFieldAccess>();
        const bool bound = !ids.isEmpty() && SGradientFieldAccess::Bind(*access, key);
        if (bound)
            nodeCount = nodeCount < 0 ? access->nodeCount : std::min(nodeCount, access->nodeCount);
        // A failed access is appended as well, because the evaluator finds an access by its
        // request number and a gap would shift the later ones.
        AddGradientAccess(std::move(access), request.shape);
        if (!bound) {
            CDebugLog::Instance()->Log(QStringLiteral("%1: no gradient field for request %2 of item %3 at time %4 - "
                                                      "formula unavailable")
                                           .arg(m_tag)
                                           .arg(r)
                                           .arg(key.itemId)
                                           .arg(key.time, 0, 'g'),
                                       0);
            ok = false;
        }
        ++r;
    }
    m_gradientNodeCount = std::max<qint64>(nodeCount, 0);
    m_gradientOk = ok;
}

// Must log before the reset below, as the message reports the old node count. The accesses are
// emptied but stay in the list, so a later request finds its entry and reads zeros.
void CFieldExprCore::DisableGradients(qint64 itemId, qint64 span)
{
    CDebugLog::Instance()->Log(QStringLiteral("%1: gradient field has %2 nodes but the solution spans %3 - formula "
                                              "disabled for item %4")
                                   .arg(m_tag)
                                   .arg(m_gradientNodeCount)
                                   .arg(span)
                                   .arg(itemId),
                               0);
    for (const std::unique_ptr<SGradientFieldAccess> &access : m_accesses)
        access->Clear();
    m_gradientNodeCount = 0;
    m_gradientOk = false;
}

// Logs on the first failure only, since evaluation calls this for each node. m_warned stays set
// until SetWarned(false).
bool CFieldExprCore::IsUsable()
{
    if (m_instance.IsCurrent())
        return true;
    if (!m_warned) {
        m_warned = true;
        CDebugLog::Instance()->Log(QStringLiteral("%1: variable %2 has no usable compiled formula - it reads "
                                                  "DEFAULT_VALUE at every node")
                                       .arg(m_tag)
                                       .arg(m_variable ? m_variable->GetId() : qint64(-1)),
                                   0);
    }
    return false;
}

void CFieldExprCore::LoadInputs(const double *gathered, int count)
{
    if (m_instance.RegisterCount() == 0 || !m_instance.formula)
        return;
    // Each variable takes three doubles at the start of the registers, and the smallest limit
    // wins. With 4 gathered, 3 names and 12 registers, n is min(4, 3, 12 / 3) = 3 and nine doubles
    // are copied.
    const int n = std::min(std::min(count, m_instance.formula->NameCount()), m_instance.RegisterCount() / 3);
    std::copy(gathered, gathered + 3 * n, m_instance.Registers());
}

// Inputs go into the registers of m_instance, so one object must not evaluate on two threads at
// once. The object passes itself as the gradient source, which brings the formula's gradient
// requests back to GetGradient.
double CFieldExprCore::EvaluateScalar(const double *gathered, int count, qint64 node)
{
    if (!m_expressionVariable)
        return m_variable ? m_variable->EvaluateScalar(gathered, count, true) : 0.0;
    if (!IsUsable())
        return kUnusableValue;
    LoadInputs(gathered, count);
    return m_instance.EvaluateScalar(this, node);
}

void CFieldExprCore::EvaluateVector(const double *gathered, int count, qint64 node, DVector3D &out)
{
    if (!m_expressionVariable) {
        if (m_variable)
            m_variable->EvaluateVectorInto(gathered, count, true, out);
        else
            out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    if (!IsUsable()) {
        out = DVector3D(kUnusableValue, kUnusableValue, kUnusableValue);
        return;
    }
    LoadInputs(gathered, count);
    m_instance.EvaluateVector(out, this, node);
}
