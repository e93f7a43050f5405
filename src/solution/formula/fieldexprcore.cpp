/*
 * Keeps a formula's gradient accesses and their shapes in two parallel vectors and answers
 * gradient requests from them. AddGradientAccess and ClearGradientAccesses change both vectors
 * together, so one index serves access and shape alike. Lookups outside the list return null or
 * the scalar shape instead of reading past the end.
 */
#include "solution/formula/fieldexprcore.h"

void CFieldExprCore::GetGradient(int request, qint64 node, double *out) const
{
    if (request < 0 || request >= int(m_accesses.size()))
        return;
    const SGradientFieldAccess &access = *m_accesses[size_t(request)];
    const bool inside = node >= 0 && node < access.nodeCount;
    double values[9];
    for (int k = 0; k < 9; ++k) {
        const double *array = access.derivatives[k];
        values[k] = inside && array ? array[node] : 0.0;
    }
    // For a scalar variable only out[0] to out[2] are written; the caller's remaining entries keep
    // their old contents.
    const int width = m_accessShapes[size_t(request)] == FIELD_EXPR_VECTOR ? 9 : 3;
    for (int k = 0; k < width; ++k)
        out[k] = values[k];
}

void CFieldExprCore::SetVariable(IVariable *variable, CExpressionVariable *expressionVariable)
{
    m_variable = variable;
    m_expressionVariable = expressionVariable;
}

SGradientFieldAccess *CFieldExprCore::GradientAccess(int k) const
{
    return k >= 0 && k < int(m_accesses.size()) ? m_accesses[size_t(k)].get() : nullptr;
}

int CFieldExprCore::GradientAccessShape(int k) const
{
    return k >= 0 && k < int(m_accessShapes.size()) ? m_accessShapes[size_t(k)] : FIELD_EXPR_SCALAR;
}

void CFieldExprCore::AddGradientAccess(std::unique_ptr<SGradientFieldAccess> access, int shape)
{
    if (!access)
        return;
    m_accesses.push_back(std::move(access));
    m_accessShapes.push_back(shape);
}

void CFieldExprCore::ClearGradientAccesses()
{
    m_accesses.clear();
    m_accessShapes.clear();
}
