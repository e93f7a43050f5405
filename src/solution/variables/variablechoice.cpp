#include "solution/variables/variablechoice.h"

#include "solution/variables/variablemanager.h"

namespace
{

bool Offered(const IVariable *variable, int shape)
{
    return variable && variable->IsListed() && (shape == -1 || variable->GetShape() == shape);
}

} // namespace

VariableIdList GetChooserVariableIds(qint64 simulationId, int shape)
{
    const CVariableManager *manager = CVariableManager::Instance();
    VariableIdList ids;
    for (const qint64 id : manager->GetVariables(simulationId, false)) {
        if (Offered(manager->GetVariable(id), shape))
            ids.append(id);
    }
    if (simulationId == -1)
        return ids;
    for (const qint64 id : manager->GetVariables(-1, false)) {
        const IVariable *variable = manager->GetVariable(id);
        if (!Offered(variable, shape))
            continue;
        const VariableIdList users = variable->GetSimulationIds();
        if (users.isEmpty() || users.contains(simulationId))
            ids.append(id);
    }
    return ids;
}

qint64 FindChooserVariableByName(qint64 simulationId, int shape, const QString &name)
{
    if (name.isEmpty())
        return -1;
    const QString wanted = name.toUpper();
    const CVariableManager *manager = CVariableManager::Instance();
    for (const qint64 id : GetChooserVariableIds(simulationId, shape)) {
        if (manager->GetVariable(id)->GetName().toUpper() == wanted)
            return id;
    }
    return -1;
}
