#pragma once
// What a derived solution embeds to compute one formula variable: the
// variable, its shared compiled formula, one instance to run it and the
// gradient fields its curl, div and grad read.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprinstance.h"
#include "solution/formula/gradientfieldaccess.h"

#include <QString>

#include <memory>
#include <vector>

class CExpressionVariable;
class IVariable;

class CFieldExprCore : public IFieldExprGradientSource
{
public:
    CFieldExprCore() = default;
    // Releases every gradient field hold.
    ~CFieldExprCore() override = default;
    CFieldExprCore(const CFieldExprCore &) = delete;
    CFieldExprCore &operator=(const CFieldExprCore &) = delete;

    // Gradient of request k at node n from the k-th access: nine values for
    // a vector variable, three (component 0) otherwise; 0.0 where an array is
    // missing, zeros for a node out of range, nothing for k out of range.
    void GetGradient(int request, qint64 node, double *out) const override;

    // The owner's name for its log lines.
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }

    // The variable computed (not owned) and, when it is defined by a formula,
    // the same variable as an expression variable (not owned), else null.
    IVariable *Variable() const { return m_variable; }
    CExpressionVariable *ExpressionVariable() const { return m_expressionVariable; }
    void SetVariable(IVariable *variable, CExpressionVariable *expressionVariable);

    const std::shared_ptr<CFieldExpr> &Formula() const { return m_formula; }
    void SetFormula(std::shared_ptr<CFieldExpr> formula) { m_formula = std::move(formula); }

    SFieldExprInstance &Instance() { return m_instance; }
    const SFieldExprInstance &Instance() const { return m_instance; }

    // One access per gradient request, in request order; shape 1 marks a
    // vector variable, anything else a scalar one.
    int GradientAccessCount() const { return int(m_accesses.size()); }
    SGradientFieldAccess *GradientAccess(int k) const;
    int GradientAccessShape(int k) const;
    void AddGradientAccess(std::unique_ptr<SGradientFieldAccess> access, int shape);
    // Releases every hold and forgets the accesses.
    void ClearGradientAccesses();

    // Preparation state kept for the owning solution.
    qint64 GradientNodeCount() const { return m_gradientNodeCount; }
    void SetGradientNodeCount(qint64 count) { m_gradientNodeCount = count; }
    bool IsGradientOk() const { return m_gradientOk; }
    void SetGradientOk(bool ok) { m_gradientOk = ok; }
    bool IsWarned() const { return m_warned; }
    void SetWarned(bool warned) { m_warned = warned; }

private:
    QString m_tag;
    IVariable *m_variable = nullptr;
    CExpressionVariable *m_expressionVariable = nullptr;
    std::shared_ptr<CFieldExpr> m_formula;
    SFieldExprInstance m_instance;
    std::vector<std::unique_ptr<SGradientFieldAccess>> m_accesses;
    std::vector<int> m_accessShapes;
    qint64 m_gradientNodeCount = 0;
    bool m_gradientOk = false;
    bool m_warned = false;
};
