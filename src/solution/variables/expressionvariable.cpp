/*
 * Binds a formula to the variables it names, keeps the compiled program and evaluates it at single
 * points. Compile resolves the references, compiles, swaps the program in under m_lock and then
 * stores the text with a token in place of each reference found in canonical form. Showing,
 * describing and recompiling the formula turn the tokens back into text, which works only while
 * the tokens match the input list, so a change of an input's id must reach both. Evaluations load
 * registers and run the program under the same lock.
 */
#include "solution/variables/expressionvariable.h"

#include "solution/variables/descriptionreader.h"
#include "solution/variables/expressionnames.h"
#include "solution/variables/variablemanager.h"

#include "core/debuglog.h"

#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace
{

// What an evaluation of a variable that cannot be evaluated gives.
constexpr double kUnsetValue = 999999.0;

// Replaces, in one pass from the left, each occurrence of from[i] by to[i];
// where two could start at one place the earlier entry wins. One pass keeps
// a replacement (a variable's name) from being taken for another text.
QString ReplaceEach(const QString &text, const QStringList &from, const QStringList &to)
{
    QString result;
    result.reserve(text.size());
    int at = 0;
    while (at < text.size()) {
        int matched = -1;
        for (int i = 0; i < from.size() && matched < 0; ++i) {
            // An empty entry would match at any place without moving at forward, and the loop
            // would not end.
            if (!from.at(i).isEmpty() && text.midRef(at).startsWith(from.at(i)))
                matched = i;
        }
        if (matched < 0) {
            result += text.at(at++);
            continue;
        }
        result += to.at(matched);
        at += from.at(matched).size();
    }
    return result;
}

} // namespace

CExpressionVariable::CExpressionVariable(qint64 simulationId, bool registerVariable)
    : IVariable(simulationId, false), m_formula(std::make_shared<CFieldExpr>())
{
    // The variable stays invalid until a Compile succeeds. The base is told not to register, so
    // that the manager gets the variable only after these flags are set.
    SetValid(false);
    SetFileVariable(false);
    if (registerVariable)
        Register();
}

CExpressionVariable::~CExpressionVariable() = default;

bool CExpressionVariable::IsExpression() const
{
    return true;
}

bool CExpressionVariable::UsesGradients() const
{
    QMutexLocker locker(&m_lock);
    return m_formula && !m_formula->GradientRequests().empty();
}

QString CExpressionVariable::ReferenceToken(const SVariableInput &input)
{
    // Six significant digits would write ids from one million up as 1e+06
    // and make neighbours share a token, so those are written in full;
    // smaller ids read the same either way.
    const QString id = std::abs(input.id) < 1e6 ? QString::number(input.id, 'g', 6)
                                                 : QString::number(input.VariableId());
    // The letters behind each number keep one token from being the start of another, which
    // ReplaceEach would mistake for a match: "ab1ba" and "ab12ba" part at the fourth character,
    // "p1ab" and "p10ab" at the third.
    return QStringLiteral("ab%1ba%2%3ab")
        .arg(id, input.time < 0 ? QStringLiteral("m") : QStringLiteral("p"),
             QString::number(std::abs(input.time), 'g', 6));
}

bool CExpressionVariable::Compile(const QString &formula, bool withSimulation, bool withTime)
{
    SetValid(false);
    m_storedFormula = formula;
    m_withSimulation = withSimulation;
    m_withTime = withTime;
    // The stored text now holds names instead of tokens, so the old inputs no longer belong to it.
    SetInputList(VariableInputList());

    const SFormulaNameList names = BuildFormulaNameList(m_offeredIds, withSimulation);
    VariableInputList inputs;
    QStringList canonicalTexts;
    QStringList tokens;
    for (const SVariableInput &reference : ParseFormulaReferences(formula, names, withSimulation, withTime)) {
        // The three lists grow together, so entry i in each describes input i.
        if (!CVariableManager::Lookup(reference.VariableId()))
            continue;
        inputs.append(reference);
        canonicalTexts.append(FormatVariableReference(reference, withSimulation, withTime));
        tokens.append(ReferenceToken(reference));
    }
    // Set even if the compilation below fails, so that a formula with an error still shows its
    // inputs under their current names.
    SetInputList(inputs);

    // A new program is made instead of reusing the old one, which derived solutions may still
    // share through GetFormula.
    const auto compiled = std::make_shared<CFieldExpr>();
    const CExpressionNames resolver(names, inputs, withSimulation, withTime);
    bool compiledOk = compiled->Compile(formula, &resolver);
    // The formula engine works with tensors, but a variable holds at most a
    // vector per point.
    if (compiledOk && compiled->ResultShape() == FIELD_EXPR_TENSOR) {
        CDebugLog::Instance()->Log(QStringLiteral("CExpressionVariable %1: the formula yields a tensor, which cannot "
                                                  "be stored as a variable - reduce it with "
                                                  "norm()/trace()/q()/lambda2()")
                                       .arg(GetId()),
                                   0);
        compiledOk = false;
    }
    {
        // Only the swap is locked. Evaluations that run during the compilation above still use the
        // previous formula and its m_evaluable.
        QMutexLocker locker(&m_lock);
        m_formula = compiled;
        m_instance.Assign(compiled);
        m_evaluable = compiledOk;
    }
    SetValid(compiledOk);

    // A reference written other than canonically (0.50 for 0.5) is not
    // found and stays as written.
    m_storedFormula = ReplaceEach(formula, canonicalTexts, tokens);

    // Only the first input decides the location; a formula without inputs, such as "2*3", is
    // constant.
    const IVariable *first = inputs.isEmpty() ? nullptr : CVariableManager::Lookup(inputs.first().VariableId());
    SetLocation(first ? first->GetLocation() : VariableLocation_Constant);

    // After a failure the old shape stays and no drawable is released.
    if (compiledOk) {
        const int shape = compiled->ResultShape() == FIELD_EXPR_VECTOR ? FIELD_EXPR_VECTOR : FIELD_EXPR_SCALAR;
        if (shape != GetShape()) {
            // Drawables drop the variable before it changes shape under them.
            ReleaseUsers();
            SetShape(shape);
        }
    }
    ClearValueRanges();
    // Comes last because dependents read this variable's shape and location while they compile.
    CVariableManager::Instance()->RecompileDependents(GetId());
    return compiledOk;
}

QString CExpressionVariable::ReplaceTokens(const QStringList &texts) const
{
    // Tokens are rebuilt from the current inputs in input order, so texts needs an entry for each
    // input at the same position.
    QStringList tokens;
    for (const SVariableInput &input : GetInputs())
        tokens.append(ReferenceToken(input));
    return ReplaceEach(m_storedFormula, tokens, texts);
}

QString CExpressionVariable::GetFormulaText(bool withSimulation, bool withTime) const
{
    QStringList references;
    for (const SVariableInput &input : GetInputs())
        references.append(FormatVariableReference(input, withSimulation, withTime));
    return ReplaceTokens(references);
}

QString CExpressionVariable::PositionalFormula() const
{
    QStringList positions;
    for (int i = 0; i < GetInputs().size(); ++i)
        positions.append(QStringLiteral("<%1>").arg(i));
    return ReplaceTokens(positions);
}

bool CExpressionVariable::Recompile()
{
    // Goes through the text: tokens become current names, which are resolved again among the
    // offered variables. The reference of a vanished input drops out, so "ab12bam1ab * 2" is
    // compiled as " * 2".
    return Compile(GetFormulaText(m_withSimulation, m_withTime), m_withSimulation, m_withTime);
}

void CExpressionVariable::ReplaceInputId(qint64 oldId, qint64 newId)
{
    QStringList oldTokens;
    QStringList newTokens;
    for (const SVariableInput &input : GetInputs()) {
        if (input.id != static_cast<double>(oldId))
            continue;
        // Old tokens are built from the inputs, so this must happen before the base method changes
        // their ids. The time is kept, and the compiled formula needs no change because it refers
        // to inputs by position.
        oldTokens.append(ReferenceToken(input));
        newTokens.append(ReferenceToken(SVariableInput(static_cast<double>(newId), input.time)));
    }
    m_storedFormula = ReplaceEach(m_storedFormula, oldTokens, newTokens);
    IVariable::ReplaceInputId(oldId, newId);
}

std::shared_ptr<CFieldExpr> CExpressionVariable::GetFormula() const
{
    QMutexLocker locker(&m_lock);
    return m_formula;
}

VariableIdList CExpressionVariable::GetGradientSourceIds(const SFieldExprGradientRequest &request) const
{
    const VariableInputList inputs = GetInputs();
    if (request.variableIndex < 0 || request.variableIndex >= inputs.size())
        return VariableIdList();
    const IVariable *input = CVariableManager::Lookup(inputs.at(request.variableIndex).VariableId());
    if (!input)
        return VariableIdList();
    if (request.shape != FIELD_EXPR_VECTOR)
        return VariableIdList{input->GetId()};
    // A vector-shaped variable need not be made of component variables: a formula that yields a
    // vector has none to offer.
    if (!input->IsVector())
        return VariableIdList();
    VariableIdList components;
    for (const SVariableInput &component : input->GetInputs()) {
        // One negative component id empties the whole result instead of shortening it.
        if (component.VariableId() < 0)
            return VariableIdList();
        components.append(component.VariableId());
    }
    return components;
}

void CExpressionVariable::LoadInputValues(const double *values, int count, bool vectorInputs)
{
    QMutexLocker locker(&m_lock);
    LoadInputValuesLocked(values, count, vectorInputs);
}

void CExpressionVariable::LoadInputValuesLocked(const double *values, int count, bool vectorInputs)
{
    // The caller holds m_lock, which is not recursive, so locked methods call this one and not
    // LoadInputValues. Without values the registers stay untouched.
    if (!values || count <= 0 || m_instance.RegisterCount() == 0 || !m_instance.formula)
        return;
    const int names = std::min(count, m_instance.formula->NameCount());
    double *registers = m_instance.Registers();
    for (int i = 0; i < names; ++i) {
        // Each input owns three registers, and a scalar fills all of them: for i = 1 the registers
        // 3 to 5 get values[1], or values[3] to values[5] with vectorInputs. So count is a number
        // of inputs, and values then holds three times as many numbers.
        for (int k = 0; k < 3; ++k)
            registers[3 * i + k] = values[vectorInputs ? 3 * i + k : i];
    }
}

double CExpressionVariable::EvaluateScalar(const double *values, int count, bool vectorInputs)
{
    QMutexLocker locker(&m_lock);
    if (!m_evaluable)
        return kUnsetValue;
    // Loading and running share one lock, so another thread's values cannot come between them.
    LoadInputValuesLocked(values, count, vectorInputs);
    return m_instance.EvaluateScalar(nullptr, 0);
}

double CExpressionVariable::EvaluateScalar()
{
    // No values: the registers keep what was loaded last.
    return EvaluateScalar(nullptr, 0, false);
}

void CExpressionVariable::EvaluateVectorInto(const double *values, int count, bool vectorInputs, DVector3D &out)
{
    QMutexLocker locker(&m_lock);
    if (!m_evaluable) {
        out = DVector3D(kUnsetValue, kUnsetValue, kUnsetValue);
        return;
    }
    LoadInputValuesLocked(values, count, vectorInputs);
    m_instance.EvaluateVector(out, nullptr, 0);
}

void CExpressionVariable::EvaluateVectorInto(DVector3D &out)
{
    EvaluateVectorInto(nullptr, 0, false, out);
}

QByteArray CExpressionVariable::Describe(VariableIdList &path) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << IVariable::Describe(path) << PositionalFormula();
    return bytes;
}

bool CExpressionVariable::MatchesDescription(const QByteArray &description, VariableIdList &path) const
{
    CDescriptionReader in(description);
    QByteArray base;
    QString formula;
    // Reads in the order Describe writes; the formula is compared only once the base description
    // matches.
    return in.ReadBytes(base) && in.ReadString(formula) && IVariable::MatchesDescription(base, path) &&
           formula == PositionalFormula();
}
