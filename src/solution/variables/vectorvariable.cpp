/*
 * Builds a vector out of up to three scalar variables and evaluates it. The constructor packs the
 * ids that are present into the input list and notes each axis's position there. The evaluations
 * without arguments look the inputs up through the manager on every call, while those given values
 * work from the array alone.
 */
#include "solution/variables/vectorvariable.h"

#include "solution/variables/variablemanager.h"

CVectorVariable::CVectorVariable(qint64 simulationId, qint64 xId, qint64 yId, qint64 zId, bool registerVariable)
    : IVariable(simulationId, false)
{
    SetShape(FIELD_EXPR_VECTOR);
    SetFileVariable(false);
    const qint64 ids[3] = {xId, yId, zId};
    bool present[3];
    SetComponentInputs(ids, present);
    // With y absent the indices become 0, -1, 1 and index ends at 2; with no component it stays 0
    // and the variable is invalid.
    qint64 index = 0;
    for (int k = 0; k < 3; ++k)
        m_componentInputIndex[k] = present[k] ? index++ : -1;
    SetValid(index > 0);
    if (registerVariable)
        Register();
}

bool CVectorVariable::IsVector() const
{
    return true;
}

qint64 CVectorVariable::GetComponentInputIndex(int component) const
{
    return component >= 0 && component < 3 ? m_componentInputIndex[component] : -1;
}

double CVectorVariable::EvaluateScalar(const double *values, int count, bool)
{
    return count > 0 && values ? values[0] : 0.0;
}

double CVectorVariable::EvaluateScalar()
{
    const VariableInputList inputs = GetInputs();
    IVariable *first = inputs.isEmpty() ? nullptr : CVariableManager::Lookup(inputs.first().VariableId());
    return first ? first->EvaluateScalar() : 0.0;
}

void CVectorVariable::EvaluateVectorInto(const double *values, int count, bool vectorInputs, DVector3D &out)
{
    double component[3] = {0.0, 0.0, 0.0};
    if (values) {
        // count is in inputs, not doubles: for vector inputs with count 2, values[0] and values[3]
        // are read and z stays 0.0.
        for (int k = 0; k < 3 && k < count; ++k)
            component[k] = values[vectorInputs ? 3 * k : k];
    }
    out = DVector3D(component[0], component[1], component[2]);
}

void CVectorVariable::EvaluateVectorInto(DVector3D &out)
{
    const VariableInputList inputs = GetInputs();
    double component[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        const qint64 index = m_componentInputIndex[k];
        if (index < 0 || index >= inputs.size())
            continue;
        // An input no longer listed leaves its component at 0.0.
        if (IVariable *variable = CVariableManager::Lookup(inputs.at(static_cast<int>(index)).VariableId()))
            component[k] = variable->EvaluateScalar();
    }
    out = DVector3D(component[0], component[1], component[2]);
}
