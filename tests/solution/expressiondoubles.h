#pragma once
// Helpers for the formula-variable tests: registered formula variables
// offered every variable, and vectors made of new components.

#include "solution/variables/expressionnames.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/vectorvariable.h"
#include "variabledoubles.h"

// The ids of every registered variable, in the manager's order.
inline VariableIdList AllVariableIds()
{
    VariableIdList ids;
    for (int i = 0; i < Variables()->GetVariableCount(); ++i)
        ids.append(Variables()->GetVariableAt(i)->GetId());
    return ids;
}

// A registered formula variable offered every variable there is, compiled
// with the flags.
inline CExpressionVariable *AddFormula(qint64 simulationId, const QString &name, const QString &formula,
                                       bool withSimulation = false, bool withTime = false)
{
    auto *variable = new CExpressionVariable(simulationId, true);
    variable->SetName(name);
    variable->SetOfferedVariableIds(AllVariableIds());
    variable->Compile(formula, withSimulation, withTime);
    return variable;
}

// A registered vector variable of three new file variables name_x, name_y
// and name_z.
inline CVectorVariable *AddVector(qint64 simulationId, const QString &name)
{
    const qint64 x = AddFileVariable(simulationId, name + QStringLiteral("_x"))->GetId();
    const qint64 y = AddFileVariable(simulationId, name + QStringLiteral("_y"))->GetId();
    const qint64 z = AddFileVariable(simulationId, name + QStringLiteral("_z"))->GetId();
    auto *vector = new CVectorVariable(simulationId, x, y, z, true);
    vector->SetName(name);
    return vector;
}

// An input of the variable at the time.
inline SVariableInput InputOf(const IVariable *variable, double time = -1.0)
{
    return SVariableInput(double(variable->GetId()), time);
}
