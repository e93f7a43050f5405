#pragma once
// CExpressionVariable: a variable defined by a formula over other variables
// (a user's calculated variable, a simulation's derived quantity or seeded
// constant). Compiling resolves the formula's names to inputs and keeps the
// formula in a token form bound to variable ids, so that a renamed input
// shows its new name; the variable evaluates itself at single points, and
// derived solutions share its compiled formula for whole fields.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprinstance.h"
#include "solution/variables/variable.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class CExpressionVariable : public IVariable
{
public:
    CExpressionVariable(qint64 simulationId, bool registerVariable);
    ~CExpressionVariable() override;

    // The variables whose names the formula may use; set before compiling.
    void SetOfferedVariableIds(const VariableIdList &variableIds) { m_offeredIds = variableIds; }
    VariableIdList GetOfferedVariableIds() const { return m_offeredIds; }

    bool IsExpression() const override;
    // Whether the formula has a curl, div or grad.
    bool UsesGradients() const override;

    // Resolves the references among the offered variables, compiles, and
    // recompiles the formula variables that depend on this one. False when
    // the formula does not compile or yields a tensor; the compiled
    // formula's error record tells why.
    bool Compile(const QString &formula, bool withSimulation, bool withTime) override;
    // The stored formula with each input's current reference text, in the
    // form the flags ask for; a vanished input's reference reads empty.
    QString GetFormulaText(bool withSimulation, bool withTime) const override;
    bool Recompile() override;
    // The formula in token form.
    QString GetStoredFormula() const { return m_storedFormula; }
    bool IsCompiledWithSimulation() const { return m_withSimulation; }
    bool IsCompiledWithTime() const { return m_withTime; }
    // The inputs and their tokens in the stored formula.
    void ReplaceInputId(qint64 oldId, qint64 newId) override;

    // The text standing for an input in the stored formula: variable 12 at
    // the shown time is "ab12bam1ab", variable 7 at time 0.5 "ab7bap0.5ab".
    static QString ReferenceToken(const SVariableInput &input);

    // The compiled formula of the last compilation (a failed one keeps its
    // error record), for derived solutions to share.
    std::shared_ptr<CFieldExpr> GetFormula() const;
    // The variables whose gradient fields a curl, div or grad needs: the
    // input itself for a scalar request; a vector variable's components for
    // a vector request; none when the input or a component is missing.
    VariableIdList GetGradientSourceIds(const SFieldExprGradientRequest &request) const;

    // Evaluations at one point, serialised by the formula lock; 999999.0 in
    // every component while the variable is not valid.
    double EvaluateScalar(const double *values, int count, bool vectorInputs) override;
    double EvaluateScalar() override;
    void EvaluateVectorInto(const double *values, int count, bool vectorInputs, DVector3D &out) override;
    void EvaluateVectorInto(DVector3D &out) override;
    // Input i's value (or three values with vectorInputs) into its
    // registers, for at most as many inputs as the formula names.
    void LoadInputValues(const double *values, int count, bool vectorInputs);

protected:
    // The base description followed by the stored formula with each input
    // written by its position ("<0>", "<1>").
    QByteArray Describe(VariableIdList &path) const override;
    bool MatchesDescription(const QByteArray &description, VariableIdList &path) const override;

private:
    void LoadInputValuesLocked(const double *values, int count, bool vectorInputs);
    // The stored formula with the token of input i replaced by texts[i].
    QString ReplaceTokens(const QStringList &texts) const;
    // The stored formula with every input written by its position.
    QString PositionalFormula() const;

    VariableIdList m_offeredIds;
    // Guards the formula pointer, the instance and the evaluable flag.
    mutable QMutex m_lock;
    std::shared_ptr<CFieldExpr> m_formula;
    SFieldExprInstance m_instance;
    // The valid flag as the evaluations see it: changed only together with
    // the formula, so no evaluation sees a half-finished compilation.
    bool m_evaluable = false;
    QString m_storedFormula;
    bool m_withSimulation = false;
    bool m_withTime = false;
};
