/*
 * Describes a quantity derived from the gradient of a vector given by up to three source
 * variables; it holds no computation of values. SetInputs stores the kind and sources and derives
 * inputs, shape and validity from them. For the formula text a single vector name is needed, so a
 * variable built from the same sources is searched for and its id remembered for the next call.
 */
#include "solution/variables/gradientscalarvariable.h"

#include "solution/variables/variablemanager.h"

namespace
{

struct SKindText
{
    const char *name;
    // %1 and %2 both stand for the source vector's reference.
    const char *formula;
};

// The index is the GradientScalarKind_e value, so the order of the rows must follow the enum.
const SKindText kKindTexts[] = {
    {"Q-criterion[Q]", "q(grad(%1))"},
    {"Lambda2[Q]", "lambda2(grad(%1))"},
    {"Vorticity", "curl(%1)"},
    {"VorticityMag[Q]", "mag(curl(%1))"},
    {"Helicity[Q]", "dot(%1, curl(%2))"},
    {"HelicityNorm[Q]", "cosangle(%1, curl(%2))"},
};

const SKindText *KindText(int kind)
{
    constexpr int count = static_cast<int>(sizeof(kKindTexts) / sizeof(kKindTexts[0]));
    return kind >= 0 && kind < count ? &kKindTexts[kind] : nullptr;
}

} // namespace

QString GetGradientScalarKindName(int kind)
{
    const SKindText *text = KindText(kind);
    return text ? QString::fromLatin1(text->name) : QString();
}

CGradientScalarVariable::CGradientScalarVariable(qint64 simulationId, int kind, qint64 xSourceId,
                                                 qint64 ySourceId, qint64 zSourceId, bool registerVariable)
    : IVariable(simulationId, false)
{
    SetFileVariable(false);
    SetInputs(kind, xSourceId, ySourceId, zSourceId);
    if (registerVariable)
        Register();
}

void CGradientScalarVariable::SetInputs(int kind, qint64 xSourceId, qint64 ySourceId, qint64 zSourceId)
{
    m_kind = kind;
    m_sourceIds[0] = xSourceId;
    m_sourceIds[1] = ySourceId;
    m_sourceIds[2] = zSourceId;
    const int shape = kind == GradientScalarKind_Vorticity ? FIELD_EXPR_VECTOR : FIELD_EXPR_SCALAR;
    SetShape(shape);
    SetGradientShape(shape);

    bool exists[3];
    // Missing sources are left out of the inputs and reported in exists. Sources 5 and 6 without a
    // z give two inputs and a valid variable; 5 and 7 without a y also give two inputs, but an
    // invalid one.
    SetComponentInputs(m_sourceIds, exists);
    // The gradient of a vector needs at least its x and y components.
    SetValid(exists[0] && exists[1]);
}

qint64 CGradientScalarVariable::GetSourceId(int component) const
{
    return component >= 0 && component < 3 ? m_sourceIds[component] : -1;
}

bool CGradientScalarVariable::IsGradientScalar() const
{
    return true;
}

QString CGradientScalarVariable::GetFormulaText(bool, bool) const
{
    const QString name = FindSourceVectorName();
    const SKindText *text = KindText(m_kind);
    if (name.isEmpty() || !text)
        return QString();
    // Both markers stand for the same reference; one pass of arg leaves a
    // name that holds a marker as it is.
    QString formula = QString::fromLatin1(text->formula);
    formula.replace(QLatin1String("%2"), QLatin1String("%1"));
    // For helicity and a vector named Velocity this gives "dot(<Velocity>, curl(<Velocity>))".
    return formula.arg(QStringLiteral("<%1>").arg(name));
}

void CGradientScalarVariable::ReplaceInputId(qint64 oldId, qint64 newId)
{
    IVariable::ReplaceInputId(oldId, newId);
    // The sources are kept apart from the input list, and the search for the source vector
    // compares against them, so both must change.
    for (qint64 &source : m_sourceIds) {
        if (source == oldId)
            source = newId;
    }
}

QString CGradientScalarVariable::FindSourceVectorName() const
{
    VariableIdList wanted;
    for (const qint64 id : m_sourceIds) {
        if (id != -1)
            wanted.append(id);
    }
    if (const IVariable *cached = CVariableManager::Lookup(m_sourceVectorId)) {
        // The remembered variable may have got other inputs since, so it is tested again before
        // its name is used.
        if (IsSourceVector(cached, wanted))
            return cached->GetName();
    }
    const CVariableManager *manager = CVariableManager::Existing();
    if (!manager)
        return QString();
    for (const qint64 id : manager->GetVariables(GetSimulationId(), false)) {
        const IVariable *candidate = manager->GetVariable(id);
        if (IsSourceVector(candidate, wanted)) {
            m_sourceVectorId = id;
            return candidate->GetName();
        }
    }
    return QString();
}

bool CGradientScalarVariable::IsSourceVector(const IVariable *variable, const VariableIdList &wanted) const
{
    // Vorticity is itself a vector over the same sources and would match here, so this variable
    // and other gradient scalars are ruled out. The comparison includes the order: inputs 6, 5 do
    // not match sources 5, 6.
    return variable && variable->GetShape() == FIELD_EXPR_VECTOR && variable != this && !variable->IsGradientScalar() &&
           variable->GetInputVariableIds(false) == wanted;
}
