#pragma once
// The names a formula may write between "<" and ">": the list offered to a
// compilation, the parse of a formula's references, the canonical text of a
// reference, the resolver the formula compiler asks (CExpressionNames) and a
// trial compilation for editors (AnalyseFormula).
//
// A reference is a name, optionally preceded by a simulation prefix
// ("2@Pressure", to compare simulations) and followed by a time suffix
// ("Pressure@2", a fixed time instead of the one shown). Which of the two a
// formula may use is fixed per compilation by two flags.

#include "solution/formula/fieldexpr.h"
#include "solution/variables/variable.h"

#include <QString>
#include <QStringList>

// The names offered to one compilation and the variable each stands for.
// Two entries may bear the same name; the first wins.
struct SFormulaNameList
{
    QStringList names;
    VariableIdList variableIds;
};

// What a trial compilation found.
struct SFormulaAnalysis
{
    int errorPosition = -1; // -1 when the formula compiles
    QString errorToken;
    QString errorMessage;
    FieldExprShape_e resultShape = FIELD_EXPR_SCALAR;
    bool usesGradients = false;
    // Per curl, div or grad in the formula, the variable it differentiates;
    // -1 where the request names no reference.
    VariableIdList gradientVariableIds;
    // The variable of the first reference, which decides a formula
    // variable's location; -1 when there is none.
    qint64 firstReferenceId = -1;
};

// The number written before "@" for a variable: its own simulation id, or 0
// for a variable that compares simulations or belongs to none.
qint64 FormulaSimulationPrefix(const IVariable &variable);

// The offered ids the manager lists, in order, each under its name (with
// withSimulation preceded by its simulation prefix and "@").
SFormulaNameList BuildFormulaNameList(const VariableIdList &variableIds, bool withSimulation);

// The canonical "<...>" text of the reference with the variable's current
// name; empty for a variable the manager does not list. The shown time (-1)
// has no suffix; other times are written with 6 significant digits.
QString FormatVariableReference(const SVariableInput &reference, bool withSimulation, bool withTime);

// Resolves the text between the brackets against the names. False for a name
// not in the list, or with withTime for an empty or non-numeric time.
bool ResolveFormulaReference(const QString &text, bool withSimulation, bool withTime, const SFormulaNameList &names,
                             SVariableInput &reference);

// The distinct references that resolve, in the order of first appearance.
// Those that do not resolve are left for the compiler to report.
VariableInputList ParseFormulaReferences(const QString &formula, const SFormulaNameList &names, bool withSimulation,
                                         bool withTime);

// Resolves a formula's names to positions among the inputs of one
// compilation. It keeps references to the name list and the inputs, so it
// is made as a local beside them and dropped with the compilation; it can
// be built from neither a temporary list nor temporary inputs.
class CExpressionNames : public IFieldExprNames
{
public:
    CExpressionNames(const SFormulaNameList &names, const VariableInputList &inputs, bool withSimulation,
                     bool withTime);
    CExpressionNames(SFormulaNameList &&, const VariableInputList &, bool, bool) = delete;
    CExpressionNames(const SFormulaNameList &, VariableInputList &&, bool, bool) = delete;
    CExpressionNames(SFormulaNameList &&, VariableInputList &&, bool, bool) = delete;
    CExpressionNames(const CExpressionNames &) = delete;
    CExpressionNames &operator=(const CExpressionNames &) = delete;

    // The number of inputs.
    int GetCount() const override;
    // The input the text resolves to, or -1; shape 1 for a vector variable,
    // else 0. A tensor is never reported.
    int Resolve(const QString &name, int &shape) const override;

private:
    const SFormulaNameList &m_names;
    const VariableInputList &m_inputs;
    const bool m_withSimulation;
    const bool m_withTime;
};

// Compiles the formula into a scratch program against the names, without
// touching any variable.
SFormulaAnalysis AnalyseFormula(const QString &formula, const SFormulaNameList &names, bool withSimulation,
                                bool withTime);
