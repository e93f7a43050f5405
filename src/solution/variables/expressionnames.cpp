/*
 * Translates between variable ids and the bracketed names that a formula writes. An offered id
 * list becomes two parallel lists of names and ids; the parser cuts the text between brackets out
 * of a formula and looks it up there, and CExpressionNames repeats that lookup for the formula
 * compiler, answering with a position in the input list. The simulation and time flags must be the
 * same when the list is built and when a text is resolved, because they decide how names are
 * spelled and where a text is split.
 */
#include "solution/variables/expressionnames.h"

#include "solution/variables/variablemanager.h"

qint64 FormulaSimulationPrefix(const IVariable &variable)
{
    if (variable.GetSimulationId() == -1 || variable.GetSimulationIds().size() >= 2)
        return 0;
    return variable.GetSimulationId();
}

namespace
{

QString PrefixedName(const IVariable &variable, bool withSimulation)
{
    if (!withSimulation)
        return variable.GetName();
    // The number goes in first and the name last, so a name that itself holds a marker such as %1
    // stays as it is.
    return QStringLiteral("%1@%2").arg(FormulaSimulationPrefix(variable)).arg(variable.GetName());
}

} // namespace

SFormulaNameList BuildFormulaNameList(const VariableIdList &variableIds, bool withSimulation)
{
    SFormulaNameList list;
    for (const qint64 id : variableIds) {
        const IVariable *variable = CVariableManager::Lookup(id);
        // A skipped id adds to neither list, so names[i] and variableIds[i] keep describing the
        // same variable.
        if (!variable)
            continue;
        list.names.append(PrefixedName(*variable, withSimulation));
        list.variableIds.append(id);
    }
    return list;
}

QString FormatVariableReference(const SVariableInput &reference, bool withSimulation, bool withTime)
{
    const IVariable *variable = CVariableManager::Lookup(reference.VariableId());
    if (!variable)
        return QString();
    QString text = QLatin1Char('<') + PrefixedName(*variable, withSimulation);
    if (withTime && reference.time != -1.0)
        text += QLatin1Char('@') + QString::number(reference.time, 'g', 6);
    return text + QLatin1Char('>');
}

bool ResolveFormulaReference(const QString &text, bool withSimulation, bool withTime, const SFormulaNameList &names,
                             SVariableInput &reference)
{
    int split = -1;
    if (withTime) {
        split = text.indexOf(QLatin1Char('@'));
        // The first "@" then closes the simulation prefix, part of the names.
        if (withSimulation && split != -1)
            split = text.indexOf(QLatin1Char('@'), split + 1);
    }
    const QString key = split == -1 ? text : text.left(split);
    // A missing suffix becomes the text of the shown time and takes the same path as a written
    // one.
    const QString timeText = split == -1 ? QStringLiteral("-1") : text.mid(split + 1);
    if (timeText.isEmpty())
        return false;
    bool ok = false;
    // Always the C locale.
    const double time = timeText.toDouble(&ok);
    if (!ok)
        return false;
    const int index = names.names.indexOf(key);
    if (index < 0 || index >= names.variableIds.size())
        return false;
    reference = SVariableInput(static_cast<double>(names.variableIds.at(index)), time);
    return true;
}

VariableInputList ParseFormulaReferences(const QString &formula, const SFormulaNameList &names, bool withSimulation,
                                         bool withTime)
{
    VariableInputList references;
    int start = formula.indexOf(QLatin1Char('<'));
    while (start != -1) {
        const int end = formula.indexOf(QLatin1Char('>'), start + 1);
        if (end == -1)
            break;
        SVariableInput reference;
        // The first test skips "<>", which has no text to resolve.
        if (end > start + 1 &&
            ResolveFormulaReference(formula.mid(start + 1, end - start - 1), withSimulation, withTime, names,
                                    reference) &&
            !references.contains(reference))
            references.append(reference);
        // In "<a> + <b>" the first pair closes at 2, so the next search starts at 3 and finds 6.
        start = formula.indexOf(QLatin1Char('<'), end + 1);
    }
    return references;
}

CExpressionNames::CExpressionNames(const SFormulaNameList &names, const VariableInputList &inputs,
                                   bool withSimulation, bool withTime)
    : m_names(names), m_inputs(inputs), m_withSimulation(withSimulation), m_withTime(withTime)
{
}

int CExpressionNames::GetCount() const
{
    return m_inputs.size();
}

int CExpressionNames::Resolve(const QString &name, int &shape) const
{
    // Set before the first return, so the caller has a defined shape even with -1.
    shape = FIELD_EXPR_SCALAR;
    SVariableInput reference;
    if (!ResolveFormulaReference(name, m_withSimulation, m_withTime, m_names, reference))
        return -1;
    // A name can be offered and yet not be an input of this compilation, so a second lookup is
    // needed; its position is what the compiled formula refers to.
    const int index = m_inputs.indexOf(reference);
    if (index < 0)
        return -1;
    const IVariable *variable = CVariableManager::Lookup(reference.VariableId());
    if (variable && variable->GetShape() == FIELD_EXPR_VECTOR)
        shape = FIELD_EXPR_VECTOR;
    return index;
}

SFormulaAnalysis AnalyseFormula(const QString &formula, const SFormulaNameList &names, bool withSimulation,
                                bool withTime)
{
    const VariableInputList references = ParseFormulaReferences(formula, names, withSimulation, withTime);
    const CExpressionNames resolver(names, references, withSimulation, withTime);
    CFieldExpr program;
    program.Compile(formula, &resolver);

    SFormulaAnalysis analysis;
    analysis.errorPosition = program.ErrorPosition();
    analysis.errorToken = program.ErrorToken();
    analysis.errorMessage = program.ErrorMessage();
    analysis.resultShape = static_cast<FieldExprShape_e>(program.ResultShape());
    analysis.usesGradients = !program.GradientRequests().empty();
    analysis.firstReferenceId = references.isEmpty() ? -1 : references.first().VariableId();
    for (const SFieldExprGradientRequest &request : program.GradientRequests()) {
        // The compiler got its indices from the resolver, so they are positions in references.
        const int index = request.variableIndex;
        analysis.gradientVariableIds.append(index >= 0 && index < references.size()
                                                ? references.at(index).VariableId()
                                                : qint64(-1));
    }
    return analysis;
}
